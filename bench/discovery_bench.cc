// File discovery against the floor of a plain listing: a tree of 20,000 files
// in 2,000 folders, scanned with include and exclude globs, beside a
// std::filesystem walk of the same tree.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/fs/scan.h"
#include "lib/glob/glob.h"
#include "lib/glob/walk.h"

namespace {

namespace stdfs = std::filesystem;

// Built once per process and removed at exit.
class Tree {
 public:
  // The first call writes the whole tree to disk, so callers fetch it before their loop. The
  // private constructor makes this the only way to get one.
  static const Tree& get() {
    static Tree tree;
    return tree;
  }
  const std::string& root() const { return root_; }

  // The error code overload keeps a failed removal from throwing out of a destructor at process
  // exit.
  ~Tree() {
    std::error_code ec;
    stdfs::remove_all(root_, ec);
  }

 private:
  Tree() {
    // mkdtemp replaces the X characters in place, so it needs a writable string that holds the
    // full path.
    std::string tmpl = (stdfs::temp_directory_path() / "korvo-discovery-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    // Resolves symbolic links, for instance where the temporary directory is itself a link, so the
    // root is a real path.
    root_ = stdfs::canonical(tmpl).string();
    static const char* kNames[] = {"index.ts", "button.tsx", "card.tsx", "types.d.ts", "styles.css",
                                   "utils.ts", "data.json",  "menu.jsx", "theme.js",   "README.md"};
    for (int group = 0; group < 40; ++group) {
      for (int dir = 0; dir < 50; ++dir) {
        std::string folder = root_ + "/src/g" + std::to_string(group) + "/d" + std::to_string(dir);
        stdfs::create_directories(folder);
        for (const char* name : kNames) std::ofstream(folder + "/" + name) << "x";
      }
    }
  }
  std::string root_;
};

// Must match the loops in the constructor: 40 groups * 50 folders * 10 names. The listing
// benchmarks compare their counts with it.
constexpr int64_t kFiles = 20000;

void BM_ListWithStdFilesystem(benchmark::State& state) {
  const Tree& tree = Tree::get();
  for (auto _ : state) {
    int64_t files = 0;
    for (const auto& entry : stdfs::recursive_directory_iterator(tree.root())) {
      // The iterator also yields the folders, which must stay out of the count.
      if (entry.is_regular_file()) ++files;
    }
    if (files != kFiles) state.SkipWithError("wrong file count");
    benchmark::DoNotOptimize(files);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListWithStdFilesystem)->Unit(benchmark::kMillisecond);

void BM_ListWithWalker(benchmark::State& state) {
  const Tree& tree = Tree::get();
  for (auto _ : state) {
    int64_t files = 0;
    // The entry callback lets the walk go on everywhere. The error callback drops the error
    // itself, so a missed file would show only in the count check below.
    korvo::glob::walk_directory(
        tree.root(),
        [&](const korvo::glob::WalkEntry& e) {
          if (e.type == korvo::glob::FileType::File) ++files;
          return korvo::glob::WalkControl::Continue;
        },
        [](const korvo::glob::WalkError&) { return true; });
    if (files != kFiles) state.SkipWithError("wrong file count");
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ListWithWalker)->Unit(benchmark::kMillisecond);

// Every file is tested against the globs; 12,000 of the 20,000 are kept.
void BM_ScanFiles(benchmark::State& state) {
  const Tree& tree = Tree::get();
  korvo::fs::ScanOptions options{tree.root(), {"./src/**/*.{ts,tsx,js,jsx}"}, {}};
  for (auto _ : state) {
    auto files = korvo::fs::scan_files(options);
    if (!files.ok() || files->size() != 12000) state.SkipWithError("wrong file count");
    benchmark::DoNotOptimize(files);
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ScanFiles)->Unit(benchmark::kMillisecond);

// A configuration's usual settings: several includes, excludes that prune.
void BM_ScanFilesWithExcludes(benchmark::State& state) {
  const Tree& tree = Tree::get();
  korvo::fs::ScanOptions options{tree.root(),
                                 {"src/**/*.{ts,tsx}", "src/**/*.{js,jsx}", "src/g1/**/*.css"},
                                 {"**/node_modules/**", "doduda-vezovi/**", "**/*.d.ts", "src/g3*/**"}};
  for (auto _ : state) {
    auto files = korvo::fs::scan_files(options);
    // Only success is checked here, not the number of files kept.
    if (!files.ok()) state.SkipWithError("scan failed");
    benchmark::DoNotOptimize(files);
  }
  // Counts all the files in the tree, including those in excluded folders, so the rate compares
  // directly with the other scans.
  state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ScanFilesWithExcludes)->Unit(benchmark::kMillisecond);

void BM_GlobSetMatch(benchmark::State& state) {
  // Compiled once outside the loop, so only matching is timed.
  auto set = korvo::glob::GlobSet::compile(std::vector<std::string>{"**/node_modules/**", "doduda-vezovi/**",
                                                                    "**/*.d.ts", "src/**/*.{ts,tsx}", "src/g3*/**"});
  // Fits the fourth pattern alone: the three before it do not match, and g17 lies outside g3*.
  std::string path = "src/g17/d42/components/button.tsx";
  for (auto _ : state) benchmark::DoNotOptimize(set->matches_any(path));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlobSetMatch);

}  // namespace

BENCHMARK_MAIN();
