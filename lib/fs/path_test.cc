/*
 * Pins down the path and glob functions with tables of inputs and exact results, without touching
 * the disk. The glob tests cover finding the static base and then normalising it; the path tests
 * cover normalising, relative paths, conversion to slash text, joining, order and ancestry.
 * Conversion and ordering skip over plain or equal text eight bytes at a time, so their tests move
 * the deciding byte through many positions to reach both the word loops and the byte loops after
 * them.
 */
#include "lib/fs/path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace korvo::fs {
namespace {

struct Pair {
  const char* in;
  const char* out;
};

TEST(GlobText, StaticBaseAndRest) {
  struct Row {
    const char* glob;
    const char* base;
    const char* rest;
  };
  for (const Row& r : std::vector<Row>{{"./src/**/*.ts", "src", "**/*.ts"},
                                       {"src/*.{ts,tsx}", "src", "*.{ts,tsx}"},
                                       {"/abs/dir/*.ts", "/abs/dir", "*.ts"},
                                       {"**/*.ts", "", "**/*.ts"},
                                       {"src/index.ts", "src", "index.ts"},
                                       {"index.ts", "", "index.ts"},
                                       {"/*.ts", "", "/*.ts"},
                                       {"src//*.ts", "src/", "*.ts"},
                                       {"././src/*.ts", "./src", "*.ts"}}) {
    EXPECT_EQ(glob_static_base(r.glob), r.base) << r.glob;
    EXPECT_EQ(glob_pattern_rest(r.glob), r.rest) << r.glob;
  }
}

TEST(GlobText, NormalizeGlob) {
  for (const Pair& p : std::vector<Pair>{{"src/../lib/*.ts", "lib/*.ts"},
                                         {"./src/./ui/**", "src/ui/**"},
                                         {"./x/../*.ts", "*.ts"},
                                         {"./**/*.ts", "**/*.ts"},
                                         {"C:\\proj\\src\\**", "C:/proj/src/**"},
                                         {"../shared/**/*.ts", "../shared/**/*.ts"},
                                         {"src\\**", "src\\**"},
                                         {"/a/../../b/*.ts", "/b/*.ts"},
                                         {"./out/", "out/"},
                                         {"", ""}}) {
    EXPECT_EQ(normalize_glob(p.in), p.out) << p.in;
  }
}

TEST(PathText, NormalizePath) {
  // In the last row the backslash separates nothing: "C:\\x" is a single name, which ".." removes,
  // leaving "y".
  for (const Pair& p : std::vector<Pair>{{"/../a", "/a"},
                                         {"../a/../../b", "../../b"},
                                         {"a/./b/", "a/b"},
                                         {"", "."},
                                         {"/", "/"},
                                         {"a/..", "."},
                                         {"//a//b", "/a/b"},
                                         {"C:\\x/../y", "y"}}) {
    EXPECT_EQ(normalize_path(p.in), p.out) << p.in;
  }
}

TEST(PathText, NormalizePlatformPath) {
  // Differs from the table above where nothing is left: "." gives the empty string here. In
  // "../x/.." the second ".." cancels "x" and not the first "..", so ".." remains.
  for (const Pair& p : std::vector<Pair>{{"/a/b/../../..", "/"},
                                         {"../x/..", ".."},
                                         {"a/./b", "a/b"},
                                         {".", ""},
                                         {"/p/./src/", "/p/src"},
                                         {"../../a", "../../a"}}) {
    EXPECT_EQ(normalize_platform_path(p.in), p.out) << p.in;
  }
}

TEST(PathText, RelativePath) {
  EXPECT_EQ(relative_path("/p/src/a.ts", "/p"), "src/a.ts");
  // Nothing is shared past the root, so both names of the base are climbed before going down to
  // "q/x".
  EXPECT_EQ(relative_path("/q/x", "/p/src"), "../../q/x");
  EXPECT_EQ(relative_path("/p/src", "/p/src"), "");
  EXPECT_EQ(relative_path("/p", "/p/src/deep"), "../..");
  // The root has no names of its own, so the one name of the base gives one "..".
  EXPECT_EQ(relative_path("/", "/p"), "..");
}

TEST(PathText, SlashStringReplacesBackslashesAndMalformedUtf8) {
  EXPECT_EQ(to_slash_string("a\\b/c"), "a/b/c");
  EXPECT_EQ(to_slash_string("caf\xC3\xA9"), "caf\xC3\xA9");
  // The literal is split because a hex escape takes all the hex digits that follow, and "b" is
  // one.
  EXPECT_EQ(to_slash_string("a\xFF"
                            "b"),
            "a\xEF\xBF\xBD"
            "b");
  // A truncated sequence is one replacement, then the next byte is read anew.
  EXPECT_EQ(to_slash_string("\xE2\x82/"), "\xEF\xBF\xBD/");
  // The byte 0xED may not be followed by 0xA0 in UTF-8, so the three bytes form no common sequence
  // and are replaced one by one.
  EXPECT_EQ(to_slash_string("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // a surrogate
  EXPECT_EQ(to_slash_string("\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80");
  // Taking the text gives the same; only plain ASCII without "\\" is a slash text already.
  const std::pair<std::string, bool> cases[] = {{"/p/a.ts", true},      {"", true},       {"a\\b/c", false},
                                                {"caf\xC3\xA9", false}, {"a\xFF", false}, {"\xE2\x82/", false}};
  // Both functions are checked on the same texts, as `into_slash_string` uses `is_slash_string` to
  // decide whether to hand its argument straight back.
  for (const auto& [text, plain] : cases) {
    EXPECT_EQ(into_slash_string(text), to_slash_string(text)) << text;
    EXPECT_EQ(is_slash_string(text), plain) << text;
  }
  // Longer texts are read a word at a time: a "\\" or a non-ASCII byte counts
  // in any word and in the bytes after the last.
  const std::string plain_text = "/src/components/Component455.tsx";
  EXPECT_TRUE(is_slash_string(plain_text));
  // The text is 32 bytes, exactly four words, so the whole of it exercises the word loop alone.
  // The shortened view ends at the changed byte: at 9 it is 10 bytes long and the change falls in
  // the two bytes after the first word.
  for (size_t at = 0; at < plain_text.size(); ++at) {
    // 0x80 and 0xFF are the two ends of the non-ASCII range.
    for (const char c : {'\\', '\x80', '\xFF'}) {
      std::string text = plain_text;
      text[at] = c;
      EXPECT_FALSE(is_slash_string(text)) << at;
      EXPECT_FALSE(is_slash_string(std::string_view(text).substr(0, at + 1))) << at;
    }
  }
}

TEST(PathText, JoinPath) {
  EXPECT_EQ(join_path({"a", "", "b"}), "a/b");
  // An absolute segment discards what was joined before it.
  EXPECT_EQ(join_path({"a", "/p"}), "/p");
  EXPECT_EQ(join_path({"/root/", "x", "y.ts"}), "/root/x/y.ts");
  EXPECT_EQ(join_path({}), "");
  EXPECT_EQ(join_path({"a\\b", "c"}), "a\\b/c");  // no normalisation
  EXPECT_EQ(join_path({"a\xFF"}), "a\xEF\xBF\xBD");
}

TEST(PathText, PathOrderIsComponentWise) {
  std::vector<std::string> paths = {"/p/a.b", "/p/a/b", "/p/ab", "/p/a", "/p/a-b/c", "/o"};
  std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) { return path_less(a, b); });
  // Plain byte order would put "/p/a-b/c" and "/p/a.b" before "/p/a/b", as "-" (0x2D) and "."
  // (0x2E) are below "/" (0x2F); ranking the slash lowest keeps a folder's contents right behind
  // it.
  EXPECT_EQ(paths, (std::vector<std::string>{"/o", "/p/a", "/p/a/b", "/p/a-b/c", "/p/a.b", "/p/ab"}));
}

// Long shared prefixes are compared a word at a time: the first difference
// decides wherever it falls, a byte above 0x7F included, and a prefix comes first.
TEST(PathText, PathOrderPastLongSharedPrefixes) {
  const std::string base = "/work/project/src/components/";  // longer than several words
  // The base is 29 bytes, so the first difference falls at each offset within a word, with zero to
  // three equal words ahead of it.
  for (size_t cut = 0; cut <= base.size(); ++cut) {
    const std::string prefix = base.substr(0, cut);
    EXPECT_TRUE(path_less(prefix + "/x", prefix + "-x")) << cut;
    EXPECT_FALSE(path_less(prefix + "-x", prefix + "/x")) << cut;
    // Fails if bytes are compared as signed: 0xC3 would then be negative and sort before "a".
    EXPECT_TRUE(path_less(prefix + "a", prefix + "\xC3\xA9")) << cut;
    EXPECT_TRUE(path_less(prefix, prefix + "a")) << cut;
    EXPECT_FALSE(path_less(prefix + "a", prefix)) << cut;
    // `std::sort` requires that no element be less than itself.
    EXPECT_FALSE(path_less(prefix + "a", prefix + "a")) << cut;
  }
}

TEST(PathText, StartsWithComparesWholeComponents) {
  EXPECT_TRUE(path_starts_with("/p/src/a", "/p/src"));
  EXPECT_TRUE(path_starts_with("/p/src", "/p/src"));
  // The bytes of the ancestor match, but the next one is "x" and not a slash.
  EXPECT_FALSE(path_starts_with("/p/srcx", "/p/src"));
  EXPECT_TRUE(path_starts_with("/p", "/"));
  // The path is shorter than the ancestor; `substr` stops at the path's end, and the comparison
  // fails without reading past it.
  EXPECT_FALSE(path_starts_with("/p", "/p/src"));
}

}  // namespace
}  // namespace korvo::fs
