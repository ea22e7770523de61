// Cross-file extraction on a generated project: 2,000 files import colors,
// spacing and radii from one shared tokens module. With the module cache the
// tokens module is parsed once per content hash; without it, once per file.
// Counters give files/s and how many times the tokens module was analysed.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/extractor/extract.h"
#include "lib/extractor/resolver_host.h"
#include "lib/resolver/test_tree.h"

namespace korvo::extractor {
namespace {

// Times extraction over generated files whose styles depend on values from another module, under
// three ways of treating the module cache. The sources are written to a temporary tree once and
// also kept in memory; each pass hands them to the extractor together with a resolver host. The
// host owns the module cache, so how long it lives and whether an entry is erased decide what
// carries over between files. After each file the loop looks up the cached tokens record to count
// how often it was replaced.
constexpr int kFiles = 2000;
constexpr int kColors = 300;

// Two maps of string constants, a small map of radii and one arrow function. The function means
// that a style value can also depend on a call: rem(12) works out to 0.75rem.
std::string tokens_module() {
  std::string s = "export const colors = {\n";
  for (int i = 0; i < kColors; ++i) {
    s += "  c" + std::to_string(i) + ": '#" + std::to_string(100000 + i * 37) + "',\n";
  }
  s += "};\nexport const space = {\n";
  for (int i = 0; i < 40; ++i) s += "  s" + std::to_string(i) + ": '" + std::to_string(i * 4) + "px',\n";
  s += "};\nexport const radii = { sm: '2px', md: '4px', lg: '8px', full: '9999px' };\n";
  s += "export const rem = (px: number) => `${px / 16}rem`;\n";
  return s;
}

// Each file holds one css call, and the remainders keep every reference inside the tokens module.
// File 345 uses colors.c45, space.s25 and rem(13).
std::string app_file(int i) {
  const std::string n = std::to_string(i);
  return "import { css } from '../doduda-vezovi/css';\n"
         "import { colors, space, radii, rem } from './theme/tokens';\n\n"
         "export const card" +
         n + " = css({\n  color: colors.c" + std::to_string(i % kColors) + ",\n  padding: space.s" +
         std::to_string(i % 40) + ",\n  borderRadius: radii.md,\n  fontSize: rem(" + std::to_string(12 + i % 8) +
         "),\n});\n";
}

class Project {
 public:
  // The tokens module must lie at src/theme/tokens.ts, because the app files in src import it as
  // ./theme/tokens.
  Project() {
    tree_.file("src/theme/tokens.ts", tokens_module());
    for (int i = 0; i < kFiles; ++i) {
      const std::string relative = "src/f" + std::to_string(i) + ".ts";
      tree_.file(relative, app_file(i));
      // Keeping the source here lets the timed loop pass it in directly, without reading 2,000
      // files from disk. The path is the real one in the tree, since relative imports resolve
      // against it.
      files_.push_back({tree_.path(relative), app_file(i)});
    }
    config_.css = Matcher{{"doduda-vezovi/css"}, NameSet{"css", "cva", "sva", "cx"}};
    config_.recipe = Matcher{{"doduda-vezovi/recipes"}, std::nullopt};
    config_.pattern = Matcher{{"doduda-vezovi/patterns"}, std::nullopt};
    config_.tokens = Matcher{{"doduda-vezovi/tokens"}, NameSet{"token"}};
  }

  struct File {
    std::string path;
    std::string source;
  };
  const std::vector<File>& files() const { return files_; }
  // Has to be spelled as the module cache keys it, or the erasure and the lookup in the loop would
  // miss the entry.
  std::string tokens_path() const { return tree_.path("src/theme/tokens.ts"); }
  const ExtractorConfig& config() const { return config_; }

 private:
  resolver::testing::TempTree tree_;
  std::vector<File> files_;
  ExtractorConfig config_;
};

const Project& project() {
  static const Project p;
  return p;
}

// Kept uses one host for a whole pass; EmptiedPerFile keeps the host but drops the tokens record
// before each file; FreshHostPerFile carries nothing from one file to the next.
enum class Cache { Kept, EmptiedPerFile, FreshHostPerFile };

void run(benchmark::State& state, Cache cache) {
  const Project& p = project();
  size_t calls = 0;
  size_t analyses = 0;
  for (auto _ : state) {
    // Even the kept cache starts empty on each pass, so every pass includes one analysis of the
    // tokens module.
    auto host = std::make_shared<ResolverHost>();
    // Holds on to the last record. While it is alive a new record cannot get the same address, so
    // comparing pointers reliably tells a new analysis from a cached one.
    std::shared_ptr<const ModuleRecord> seen;
    for (const Project::File& file : p.files()) {
      if (cache == Cache::FreshHostPerFile) {
        host = std::make_shared<ResolverHost>();
      } else if (cache == Cache::EmptiedPerFile) {
        host->module_cache().erase(p.tokens_path());
      }
      FileExtraction out = extract(file.source, file.path, p.config(), {.host = host.get()});
      calls += out.calls.size();
      // Must come after the extraction, which is what fills the cache.
      std::shared_ptr<const ModuleRecord> record = host->module_cache().find(p.tokens_path());
      if (record != seen) ++analyses;
      seen = std::move(record);
      benchmark::DoNotOptimize(out);
    }
  }
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(kFiles) * state.iterations(), benchmark::Counter::kIsRate);
  // An average per pass: 1 when the record is kept, 2,000 when it is made again for each file.
  state.counters["tokens_analyses"] =
      benchmark::Counter(static_cast<double>(analyses) / static_cast<double>(state.iterations()));
  state.counters["calls"] = benchmark::Counter(static_cast<double>(calls) / static_cast<double>(state.iterations()));
}

void BM_CrossFile_ModuleCacheKept(benchmark::State& state) { run(state, Cache::Kept); }
void BM_CrossFile_ModuleCacheEmptiedPerFile(benchmark::State& state) { run(state, Cache::EmptiedPerFile); }
void BM_CrossFile_FreshHostPerFile(benchmark::State& state) { run(state, Cache::FreshHostPerFile); }

BENCHMARK(BM_CrossFile_ModuleCacheKept)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossFile_ModuleCacheEmptiedPerFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossFile_FreshHostPerFile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo::extractor

BENCHMARK_MAIN();
