#include "lib/project/file_manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace korvo::project {
namespace {

std::vector<std::string> listed(const FileManifestIndex& index) {
  const FileManifest manifest = index.manifest();
  std::vector<std::string> out;
  for (size_t i = 0; i < manifest.size(); ++i) out.emplace_back(manifest.path(i));
  return out;
}

TEST(FileManifestIndex, ListsPathsInByteOrderWhateverTheyShare) {
  using namespace std::string_literals;
  const std::vector<std::vector<std::string>> cases = {
      {"/app/src/components/Component1.tsx", "/app/src/components/Component10.tsx",
       "/app/src/components/Component2.tsx", "/app/src/components/Component1", "/app/src/components/Component",
       "/app/src/components/Component1.tsx.bak", "/app/src/components/Component100000000.tsx"},
      // Shorter than the shared prefix plus a word, padded with what a NUL byte also reads as.
      {"/a/b", "/a/b\0"s, "/a/b\0\0"s, "/a/b\0x"s, "/a/bx", "/a/b\x01", "/a/b\xff", "/a/b\xc3\xa4"},
      {"", "a", "b", "ab", "a\xff", "aaaaaaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaaaaaab", "aaaaaaaab"},
      {"x/one.ts", "y/one.ts"},
  };
  std::mt19937 random(3);
  for (const std::vector<std::string>& paths : cases) {
    std::vector<std::string> expected = paths;
    std::sort(expected.begin(), expected.end());
    for (int round = 0; round < 4; ++round) {
      std::vector<std::string> shuffled = paths;
      std::shuffle(shuffled.begin(), shuffled.end(), random);
      FileManifestIndex index;
      // Half of them sorted in already, the rest waiting to be merged in.
      const size_t half = shuffled.size() / 2;
      for (size_t i = 0; i < half; ++i) index.set(shuffled[i], i, false);
      index.manifest();
      for (size_t i = half; i < shuffled.size(); ++i) index.set(shuffled[i], i, i % 2 == 0);
      EXPECT_EQ(listed(index), expected) << expected.front();
      const FileManifest manifest = index.manifest();
      for (size_t i = 0; i < manifest.size(); ++i) {
        const size_t given = std::find(shuffled.begin(), shuffled.end(), manifest.path(i)) - shuffled.begin();
        EXPECT_EQ(manifest.hash(i), given) << manifest.path(i);
      }
    }
  }
}

// New paths listed one after another, as a batch lists them: in order, or all
// but one or two in order, which must still be sorted.
TEST(FileManifestIndex, SortsNewPathsThatArriveNearlyInOrder) {
  std::vector<std::string> sorted;
  for (int i = 0; i < 12; ++i) sorted.push_back("/app/src/c" + std::to_string(100 + i) + ".tsx");
  const auto swapped = [&](size_t a, size_t b) {
    std::vector<std::string> out = sorted;
    std::swap(out[a], out[b]);
    return out;
  };
  std::vector<std::string> rotated = sorted;
  std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
  const std::vector<std::vector<std::string>> arrivals = {
      sorted, swapped(10, 11), swapped(0, 1), swapped(0, 11), swapped(5, 6), rotated, {sorted.rbegin(), sorted.rend()},
  };
  for (const std::vector<std::string>& arrival : arrivals) {
    FileManifestIndex index;
    for (size_t i = 0; i < arrival.size(); ++i) index.set(arrival[i], i, false, true);
    EXPECT_EQ(listed(index), sorted) << arrival.front() << " " << arrival.back();
    const FileManifest manifest = index.manifest();
    for (size_t i = 0; i < manifest.size(); ++i) {
      EXPECT_EQ(arrival[manifest.hash(i)], manifest.path(i));
    }
  }
}

// Stores, restores and removals in any order, new paths told apart as a file
// table tells them, against a plain sorted map; manifests are asked between
// steps at random, so paths wait listed, in the side table and merged.
TEST(FileManifestIndex, AgreesWithASortedMapThroughAnyEdits) {
  const std::vector<std::string> pool = {"/p/src/a.ts", "/p/src/b.ts", "/p/src/c/d.ts", "/p/src/c/e.ts",
                                         "/p/src/f.ts", "/p/x.ts",     "/p/src/a.tsx",  "/q.ts"};
  std::mt19937 random(11);
  for (int run = 0; run < 200; ++run) {
    FileManifestIndex index;
    std::map<std::string, std::pair<uint64_t, bool>> model;
    for (int step = 0; step < 40; ++step) {
      const std::string& path = pool[random() % pool.size()];
      const uint32_t op = random() % 8;
      if (op < 5) {
        const uint64_t hash = random();
        const bool diagnostics = random() % 3 == 0;
        index.set(path, hash, diagnostics, !model.contains(path));
        model[path] = {hash, diagnostics};
      } else if (op < 7) {
        index.erase(path);
        model.erase(path);
      } else {
        index.manifest();
      }
      ASSERT_EQ(index.size(), model.size()) << run << " " << step;
      if (random() % 4 != 0) continue;
      const FileManifest manifest = index.manifest();
      std::vector<std::string_view> with_diagnostics;
      size_t i = 0;
      for (const auto& [want, entry] : model) {
        ASSERT_LT(i, manifest.size());
        EXPECT_EQ(manifest.path(i), want);
        EXPECT_EQ(manifest.hash(i), entry.first);
        if (entry.second) with_diagnostics.push_back(want);
        ++i;
      }
      EXPECT_EQ(manifest.size(), model.size());
      EXPECT_EQ(index.paths_with_diagnostics(), with_diagnostics) << run << " " << step;
    }
  }
}

}  // namespace
}  // namespace korvo::project
