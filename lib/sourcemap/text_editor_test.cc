/*
 * Tests the editor by its output text, its error messages and its mappings, and also the number
 * encoding and the JSON wrapper. Mappings are not compared as strings: `decode()` turns them back
 * into absolute positions, so that an expected list reads as lines and columns. Offsets given to
 * the editor are bytes, while the columns in the expected segments are UTF-16 units.
 */
#include "lib/sourcemap/text_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/sourcemap/vlq.h"

namespace korvo::sourcemap {
namespace {

// One decoded segment with absolute fields: generated line and column,
// original line and column.
struct Segment {
  uint32_t line, column, original_line, original_column;
  bool operator==(const Segment&) const = default;
};

// Undoes the writer's differences by summing them up. Only the generated column restarts at ";".
// The source index is read to stay in step but is not reported. The input must be well formed, as
// nothing here checks for its end within a number.
std::vector<Segment> decode(std::string_view mappings) {
  std::vector<Segment> out;
  uint32_t line = 0;
  int64_t column = 0, source = 0, original_line = 0, original_column = 0;
  size_t i = 0;
  // Reads digits, lowest five bits first, until one lacks the continuation bit 32. "w+B" holds 16,
  // 30 and 1: 16 + 30 * 32 + 1 * 1024 = 2000, whose lowest bit is 0 for plus, so the value is
  // 1000.
  auto value = [&]() {
    int64_t result = 0;
    int shift = 0;
    while (true) {
      const char c = mappings[i++];
      const std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
      const auto d = static_cast<int64_t>(digits.find(c));
      result |= (d & 31) << shift;
      shift += 5;
      if ((d & 32) == 0) break;
    }
    return (result & 1) ? -(result >> 1) : (result >> 1);
  };
  while (i < mappings.size()) {
    if (mappings[i] == ';') {
      ++line;
      column = 0;
      ++i;
      continue;
    }
    if (mappings[i] == ',') {
      ++i;
      continue;
    }
    column += value();
    source += value();
    original_line += value();
    original_column += value();
    out.push_back({line, static_cast<uint32_t>(column), static_cast<uint32_t>(original_line),
                   static_cast<uint32_t>(original_column)});
  }
  return out;
}

// A failed edit is recorded as a test failure and gives an empty text, so the caller's comparison
// still runs.
std::string apply(const TextEditor& editor) {
  auto result = editor.apply();
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message);
  return result.ok() ? result->code : "";
}

TEST(TextEditor, EditsApplyToTheOriginalOffsets) {
  const std::string_view source = "let a = css({ color: 'red' });\nlet b = 1;\n";
  TextEditor editor(source);
  editor.overwrite(8, 29, "\"c_red\"");
  // 31..42 is the second line with its break, counted in the source; the line inserted at 0 does
  // not shift it.
  editor.remove(31, 42);
  editor.append_left(0, "import x;\n");
  EXPECT_EQ(apply(editor), "import x;\nlet a = \"c_red\";\n");
}

TEST(TextEditor, InsertionsAtOneOffsetKeepTheirOrderAroundReplacements) {
  const std::string_view source = "abcdef";
  TextEditor editor(source);
  editor.overwrite(2, 4, "XY");
  editor.append_left(2, "1");
  editor.append_left(4, "3");
  editor.append_left(2, "2");
  editor.append_left(6, "!");
  // Text inserted where a replaced span starts goes before the replacement,
  // where it ends after it.
  EXPECT_EQ(apply(editor), "ab12XY3ef!");
}

TEST(TextEditor, RemovingAnInsertionPointKeepsTheInsertion) {
  TextEditor editor("import a;\nrest");
  editor.remove(0, 10);
  // Offset 0 is the start of the removed span, not inside it, so the insertion is accepted.
  editor.append_left(0, "import b;\n");
  EXPECT_EQ(apply(editor), "import b;\nrest");
}

TEST(TextEditor, TheSameRemovalTwiceIsOneRemoval) {
  TextEditor editor("abcdef");
  editor.remove(1, 3);
  // Were it kept as a second span, it would start at 1, before the first one ends at 3, and be
  // refused as an overlap.
  editor.remove(1, 3);
  EXPECT_EQ(apply(editor), "adef");
}

TEST(TextEditor, RefusesEditsItCannotPlace) {
  struct Case {
    const char* name;
    void (*edit)(TextEditor&);
    std::string_view message;
  };
  const Case cases[] = {
      {"insertion inside a replaced span",
       [](TextEditor& e) {
         e.overwrite(1, 4, "x");
         e.append_left(2, "y");
       },
       "append_left: unexpected split error"},
      {"overlapping replacements",
       [](TextEditor& e) {
         e.overwrite(1, 4, "x");
         e.remove(3, 5);
       },
       "overwrite: edits at 1..4 and 3..5 overlap"},
      {"span past the end", [](TextEditor& e) { e.overwrite(2, 9, "x"); },
       "overwrite: span 2..9 lies outside the text"},
      {"reversed span", [](TextEditor& e) { e.remove(4, 2); }, "overwrite: span 4..2 lies outside the text"},
      {"insertion past the end", [](TextEditor& e) { e.append_left(7, "x"); },
       "append_left: position 7 lies outside the text"},
  };
  for (const Case& c : cases) {
    TextEditor editor("abcdef");
    c.edit(editor);
    auto result = editor.apply();
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
  }
}

TEST(TextEditor, MapsEveryLineAndReplacementBackToTheOriginal) {
  // "é" is one UTF-16 unit in two bytes, the emoji two units in four bytes.
  const std::string source = "const é = css({});\n\nconst 😀 = css({});\n";
  TextEditor editor(source);
  const uint32_t first = static_cast<uint32_t>(source.find("css"));
  const uint32_t second = static_cast<uint32_t>(source.find("css", first + 1));
  // "css({})" is seven bytes long. The first call lies at byte 11 of its line but at column 10,
  // because "é" takes two bytes and one unit.
  editor.overwrite(first, first + 7, "\"a\"");
  editor.overwrite(second, second + 7, "\"b\"\n+ \"c\"");
  editor.append_left(0, "import x;\n");
  auto result = editor.apply();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->code, "import x;\nconst é = \"a\";\n\nconst 😀 = \"b\"\n+ \"c\";\n");
  const std::vector<Segment> expected = {
      {1, 0, 0, 0},    // the first line, after the inserted line
      {1, 10, 0, 10},  // "a" at the first call
      {1, 13, 0, 17},  // ";" after it
      {3, 0, 2, 0},    // the third line
      {3, 11, 2, 11},  // "b" at the second call
      {4, 0, 2, 11},   // the replacement's second line leads to the same call
      {4, 5, 2, 18},   // ";" after it
  };
  EXPECT_EQ(decode(result->mappings), expected);
}

TEST(TextEditor, WithoutEditsTheTextComesBackWhole) {
  TextEditor editor("a\nb");
  EXPECT_TRUE(editor.empty());
  auto result = editor.apply();
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result->code, "a\nb");
  EXPECT_EQ(decode(result->mappings), (std::vector<Segment>{{0, 0, 0, 0}, {1, 0, 1, 0}}));
}

TEST(Vlq, EncodesSignedValues) {
  // 15 doubles to 30 and fits one digit; 16 doubles to 32 and needs a second. For -16 the sign bit
  // makes it 33, hence "hB".
  const std::pair<int64_t, std::string_view> cases[] = {{0, "A"},   {1, "C"},    {-1, "D"},    {15, "e"},
                                                        {16, "gB"}, {-16, "hB"}, {1000, "w+B"}};
  for (const auto& [value, text] : cases) {
    std::string out;
    append_vlq(out, value);
    EXPECT_EQ(out, text) << value;
  }
}

TEST(SourceMapJson, WritesOneSourceWithItsContent) {
  // The expected text is a raw string, so its backslashes are the escapes that the JSON itself
  // must contain.
  EXPECT_EQ(source_map_json("AAAA", "src/a\"b.tsx?x=1", "a\n\tb"),
            R"({"version":3,"sources":["src/a\"b.tsx?x=1"],"sourcesContent":["a\n\tb"],"names":[],"mappings":"AAAA"})");
}

}  // namespace
}  // namespace korvo::sourcemap
