// Module resolution on a synthetic project: warm lookups of each specifier kind,
// and a cold pass over every import of 2,000 files after the caches are cleared.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lib/resolver/resolver.h"
#include "lib/resolver/test_tree.h"

namespace korvo::resolver {
namespace {

// With kFilesPerFolder this fixes the project at 100 * 20 = 2,000 files. `warm` resolves from
// folder p7, so the count has to stay above 7.
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 20;

// The tree: a tsconfig with `paths` and `extends`, package imports, a package
// with an `exports` map, and 100 folders of 20 files.
class Project {
 public:
  Project() {
    // `paths` sits in the extending config and the base has only `strict`. `@/components/button`
    // becomes `./src/components/button`, which button.tsx below satisfies once an extension is
    // tried.
    tree_.file("tsconfig.json",
               R"({"extends": "./tsconfig.base.json", "compilerOptions": {"paths": {"@/*": ["./src/*"]}}})");
    tree_.file("tsconfig.base.json", R"({"compilerOptions": {"strict": true}})");
    tree_.file("package.json", R"({"name": "app", "imports": {"#theme": "./src/theme/index.ts"}})");
    tree_.file("src/theme/index.ts");
    tree_.file("src/tokens.ts");
    tree_.file("src/components/button.tsx");
    tree_.file("node_modules/lib/package.json", R"({"name": "lib", "exports": {".": {"import": "./dist/index.mjs",
      "default": "./dist/index.js"}, "./features/*": "./dist/features/*.js"}})");
    tree_.file("node_modules/lib/dist/index.js");
    tree_.file("node_modules/lib/dist/features/color.js");
    for (int f = 0; f < kFolders; ++f) {
      for (int i = 0; i < kFilesPerFolder; ++i) {
        tree_.file("src/pages/p" + std::to_string(f) + "/f" + std::to_string(i) + ".tsx");
      }
    }
  }
  std::string path(const std::string& relative) const { return tree_.path(relative); }

 private:
  testing::TempTree tree_;
};

// The static local builds the tree on the first call and shares it from then on. Callers fetch it
// before their timed loop, so creating the 2,000 files is not measured.
const Project& project() {
  static const Project p;
  return p;
}

void warm(benchmark::State& state, const char* specifier) {
  Resolver resolver(testing::typescript_options());
  std::string from = project().path("src/pages/p7");
  // This call runs before the timed loop. It checks that the specifier resolves and also fills the
  // resolver's caches, without which the first iteration would include a cold lookup.
  if (!resolver.resolve(from, specifier)) state.SkipWithError("does not resolve");
  for (auto _ : state) benchmark::DoNotOptimize(resolver.resolve(from, specifier));
}
// The starting point is a folder, not a file: from src/pages/p7, `../../tokens` is src/tokens,
// found as src/tokens.ts.
void BM_WarmRelative(benchmark::State& state) { warm(state, "../../tokens"); }
// The tree has no tokens.js, so this resolves only if the `.js` ending is mapped to the TypeScript
// source.
void BM_WarmRelativeJsAlias(benchmark::State& state) { warm(state, "../../tokens.js"); }
void BM_WarmTsconfigPaths(benchmark::State& state) { warm(state, "@/components/button"); }
void BM_WarmPackageExports(benchmark::State& state) { warm(state, "lib/features/color"); }
void BM_WarmPackageImports(benchmark::State& state) { warm(state, "#theme"); }
BENCHMARK(BM_WarmRelative);
BENCHMARK(BM_WarmRelativeJsAlias);
BENCHMARK(BM_WarmTsconfigPaths);
BENCHMARK(BM_WarmPackageExports);
BENCHMARK(BM_WarmPackageImports);

// Every file imports four modules; the caches start empty each pass.
void BM_ColdProject2000Files(benchmark::State& state) {
  Resolver resolver(testing::typescript_options());
  const char* specifiers[] = {"../../tokens", "@/components/button", "lib", "#theme"};
  std::vector<std::string> folders;
  for (int f = 0; f < kFolders; ++f) folders.push_back(project().path("src/pages/p" + std::to_string(f)));
  for (auto _ : state) {
    // Clearing is inside the loop and therefore timed. Within a pass the 20 files of a folder ask
    // the same four questions, so 8,000 lookups cover only 400 distinct pairs of folder and
    // specifier.
    resolver.clear_cache();
    for (const std::string& folder : folders) {
      for (int i = 0; i < kFilesPerFolder; ++i) {
        for (const char* specifier : specifiers) {
          if (!resolver.resolve(folder, specifier)) state.SkipWithError("does not resolve");
        }
      }
    }
  }
  // One pass is 100 * 20 * 4 = 8,000 lookups. The literal 4 is the length of `specifiers` and has
  // to change with it.
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder * 4);
}
BENCHMARK(BM_ColdProject2000Files)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo::resolver

BENCHMARK_MAIN();
