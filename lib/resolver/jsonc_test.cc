/*
 * Checks parse_json in both dialects: what is blanked, what strict mode refuses, key order, error
 * positions and the nesting bound.
 */
#include "lib/resolver/jsonc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace korvo::resolver {
namespace {

using ::testing::HasSubstr;

TEST(Jsonc, CommentsAndTrailingCommasAreBlankedOnlyOutsideStrings) {
  Result<nlohmann::ordered_json> json = parse_json(R"({
    // line comment
    "url": "http://x//y", /* block
       comment */ "glob": "src/**/*",
    "list": [1, 2, ],
    "esc": "a\"// not a comment",
  })",
                                                   JsonDialect::WithComments);
  ASSERT_TRUE(json) << json.error().message;
  EXPECT_EQ((*json)["url"], "http://x//y");
  EXPECT_EQ((*json)["glob"], "src/**/*");
  EXPECT_EQ((*json)["list"].size(), 2u);
  // The escaped quote must not end the string, or the "//" after it would be blanked as a comment.
  EXPECT_EQ((*json)["esc"], "a\"// not a comment");
}

TEST(Jsonc, StrictRejectsWhatTsconfigAllows) {
  EXPECT_FALSE(parse_json(R"({"a": 1,})", JsonDialect::Strict));
  EXPECT_FALSE(parse_json("{\"a\": 1 // c\n}", JsonDialect::Strict));
  // A byte order mark is accepted even in strict mode.
  EXPECT_TRUE(parse_json("\xEF\xBB\xBF{\"a\": 1}", JsonDialect::Strict));
}

TEST(Jsonc, KeepsKeyOrder) {
  Result<nlohmann::ordered_json> json = parse_json(R"({"z": 1, "a": 2, "m": 3})", JsonDialect::Strict);
  ASSERT_TRUE(json);
  std::string keys;
  for (const auto& item : json->items()) keys += item.key();
  // A map sorted by key would give "amz" here.
  EXPECT_EQ(keys, "zam");
}

TEST(Jsonc, ErrorsSayWhere) {
  Result<nlohmann::ordered_json> bad = parse_json("{\n  \"a\": 1\n  \"b\": 2\n}", JsonDialect::WithComments);
  ASSERT_FALSE(bad);
  EXPECT_THAT(bad.error().message, HasSubstr("line 3"));
  Result<nlohmann::ordered_json> open = parse_json("{\n /* never closed", JsonDialect::WithComments);
  ASSERT_FALSE(open);
  EXPECT_EQ(open.error().message, "line 2, column 2: unterminated comment");
  // The byte 0xFF never occurs in valid UTF-8, so the parser refuses the string.
  EXPECT_FALSE(parse_json("{\"a\": \"\xff\"}", JsonDialect::Strict));
}

TEST(Jsonc, RefusesNestingPastTheSharedBound) {
  // Only opening brackets: the depth error must come before the parser could complain of the
  // missing closers.
  std::string deep(100000, '[');
  Result<nlohmann::ordered_json> json = parse_json(deep, JsonDialect::Strict);
  ASSERT_FALSE(json);
  EXPECT_THAT(json.error().message, HasSubstr("nested deeper than 1000 levels"));
  // 900 levels stay under the bound of 1000 and must still parse.
  std::string fine = std::string(900, '[') + std::string(900, ']');
  EXPECT_TRUE(parse_json(fine, JsonDialect::Strict));
}

}  // namespace
}  // namespace korvo::resolver
