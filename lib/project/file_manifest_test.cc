#include "lib/project/file_manifest.h"

#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
}  // namespace korvo::project
