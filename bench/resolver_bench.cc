// Module resolution on a synthetic project: warm lookups of each specifier kind,
// and a cold pass over every import of 2,000 files after the caches are cleared.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/resolver/resolver.h"

namespace korvo::resolver {
namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 20;

class Project {
 public:
  Project() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvo-resolver-bench-XXXXXX").string();
    root_ = std::filesystem::canonical(mkdtemp(pattern.data())).string();
    write("tsconfig.json", R"({"extends": "./tsconfig.base.json", "compilerOptions": {"paths": {"@/*": ["./src/*"]}}})");
    write("tsconfig.base.json", R"({"compilerOptions": {"strict": true}})");
    write("package.json", R"({"name": "app", "imports": {"#theme": "./src/theme/index.ts"}})");
    write("src/theme/index.ts", "");
    write("src/tokens.ts", "");
    write("src/components/button.tsx", "");
    write("node_modules/lib/package.json", R"({"name": "lib", "exports": {".": {"import": "./dist/index.mjs",
      "default": "./dist/index.js"}, "./features/*": "./dist/features/*.js"}})");
    write("node_modules/lib/dist/index.js", "");
    write("node_modules/lib/dist/features/color.js", "");
    for (int f = 0; f < kFolders; ++f) {
      for (int i = 0; i < kFilesPerFolder; ++i) {
        write("src/pages/p" + std::to_string(f) + "/f" + std::to_string(i) + ".tsx", "");
      }
    }
  }
  ~Project() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

 private:
  void write(const std::string& relative, const std::string& text) {
    std::filesystem::path p = path(relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  std::string root_;
};

ResolveOptions host_options() {
  ResolveOptions options;
  options.extensions = {".tsx", ".ts", ".mts", ".cts", ".jsx", ".mjs", ".cjs", ".js", ".json"};
  options.extension_alias = {{".js", {".ts", ".tsx", ".js", ".jsx"}},
                             {".jsx", {".tsx", ".jsx"}},
                             {".mjs", {".mts", ".mjs"}},
                             {".cjs", {".cts", ".cjs"}}};
  options.tsconfig = TsconfigDiscovery::Auto;
  return options;
}

const Project& project() {
  static const Project p;
  return p;
}

void warm(benchmark::State& state, const char* specifier) {
  Resolver resolver(host_options());
  std::string from = project().path("src/pages/p7");
  if (!resolver.resolve(from, specifier)) state.SkipWithError("does not resolve");
  for (auto _ : state) benchmark::DoNotOptimize(resolver.resolve(from, specifier));
}
void BM_WarmRelative(benchmark::State& state) { warm(state, "../../tokens"); }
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
  Resolver resolver(host_options());
  const char* specifiers[] = {"../../tokens", "@/components/button", "lib", "#theme"};
  std::vector<std::string> folders;
  for (int f = 0; f < kFolders; ++f) folders.push_back(project().path("src/pages/p" + std::to_string(f)));
  for (auto _ : state) {
    resolver.clear_cache();
    for (const std::string& folder : folders) {
      for (int i = 0; i < kFilesPerFolder; ++i) {
        for (const char* specifier : specifiers) {
          if (!resolver.resolve(folder, specifier)) state.SkipWithError("does not resolve");
        }
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder * 4);
}
BENCHMARK(BM_ColdProject2000Files)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo::resolver

BENCHMARK_MAIN();
