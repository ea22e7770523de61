/*
 * Checks what parse_json keeps of a text and the exact message and position of its failures, then
 * the helpers that append a member and quote a string. Most messages are compared whole, so a
 * change of wording or of column counting shows up here. The nesting tests build their texts from
 * kMaxNestingDepth and follow it when it changes.
 */
#include "lib/shared/json.h"

#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvo {
namespace {

using ::testing::HasSubstr;

TEST(ParseJson, KeepsMemberOrderAndNumberKinds) {
  // 18446744073709551615 is the largest unsigned 64-bit number and fits no signed one, so reading
  // it through a signed integer or a double would lose it.
  auto r = parse_json(R"( {"b": 1, "a": [1.0, -2, 18446744073709551615, "x"], "c": null} )");
  ASSERT_TRUE(r.ok()) << r.error().message;
  const Json& j = *r;
  EXPECT_EQ(j.dump(), R"({"b":1,"a":[1.0,-2,18446744073709551615,"x"],"c":null})");
  EXPECT_TRUE(j["a"][0].is_number_float());
  EXPECT_TRUE(j["a"][1].is_number_integer());
  EXPECT_TRUE(j["a"][2].is_number_unsigned());
}

// The first "a" decides the position and the last one the value, so a:1, b:2, a:3 becomes a:3,
// b:2.
TEST(ParseJson, RepeatedMemberKeepsFirstPlaceAndLaterValue) {
  auto small = parse_json(R"({"a":1,"b":2,"a":3})");
  ASSERT_TRUE(small.ok());
  EXPECT_EQ(small->dump(), R"({"a":3,"b":2})");

  // Large enough to use the key index.
  std::string text = "{";
  // Each round leaves a trailing comma, which the next line continues with two repeats: 52 members
  // in the text, 50 distinct keys in the result.
  for (int i = 0; i < 50; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  text += R"("k3":"again","k49":"last"})";
  auto large = parse_json(text);
  ASSERT_TRUE(large.ok());
  EXPECT_EQ(large->size(), 50u);
  EXPECT_EQ((*large)["k3"], "again");
  EXPECT_EQ((*large)["k49"], "last");
  auto it = large->items().begin();
  EXPECT_EQ(it.key(), "k0");
  // Three steps from k0 reach k3, so the repeated key was not moved to the end.
  ++it, ++it, ++it;
  EXPECT_EQ(it.key(), "k3");
}

TEST(ParseJson, NestingUpToTheBoundIsAccepted) {
  std::string text = std::string(kMaxNestingDepth, '[') + std::string(kMaxNestingDepth, ']');
  auto r = parse_json(text);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->dump(), text);
}

TEST(ParseJson, NestingPastTheBoundIsRefusedWithItsPosition) {
  // The object is level 1 already, so the same number of brackets that passes alone is one too
  // many inside it.
  std::string text = "{\"a\":" + std::string(kMaxNestingDepth, '[') + "]";
  auto r = parse_json(text);
  ASSERT_FALSE(r.ok());
  // The 1000th '[' opens level 1001.
  EXPECT_EQ(r.error().message, "recursion limit exceeded at line 1 column " + std::to_string(5 + kMaxNestingDepth));

  // With a bound of 3, the outer object and the two arrays fill the levels and the inner `{` at
  // column 19 is the fourth. The bracket inside the string "[" counts for nothing.
  auto small = parse_json(R"({"x": "[", "y": [[{}]]})", 3);
  ASSERT_FALSE(small.ok());
  EXPECT_EQ(small.error().message, "recursion limit exceeded at line 1 column 19");
}

TEST(ParseJson, HugeNestingFailsWithoutExhaustingTheStack) {
  std::string text(10'000'000, '[');
  auto r = parse_json(text);
  ASSERT_FALSE(r.ok());
  EXPECT_THAT(r.error().message, HasSubstr("recursion limit exceeded"));
  // The same for nesting through member values, a million levels deep.
  std::string objects;
  for (int i = 0; i < 1'000'000; ++i) objects += "{\"a\":";
  EXPECT_FALSE(parse_json(objects).ok());
}

TEST(ParseJson, ErrorsSayWhatAndWhere) {
  using namespace std::string_view_literals;
  // The text is a view with its own length because some rows hold NUL bytes. Those rows need the
  // sv suffix: a plain literal would be measured only up to its first NUL.
  struct Case {
    std::string_view text;
    const char* message;
  };
  const Case cases[] = {
      {"",
       "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
       "literal at line 1 column 1"},
      {"[1] x", "trailing characters at line 1 column 5"},
      {"{} {}", "trailing characters at line 1 column 4"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{\n  \"a\": tru\n}", "syntax error while parsing value - invalid literal at line 2 column 11"},
      {"[1,]",
       "syntax error while parsing value - unexpected ']'; expected '[', '{', or a "
       "literal at line 1 column 4"},
      {"{\"a\" 1}",
       "syntax error while parsing object separator - unexpected number literal; "
       "expected ':' at line 1 column 6"},
      {"\"\xff\"",
       "syntax error while parsing value - invalid string: ill-formed UTF-8 byte at "
       "line 1 column 2"},
      {"[1] x]", "trailing characters at line 1 column 5"},
      // A NUL byte ends no text: what follows the value is still read.
      {"{\"prefix\":\"x\"}\0{\"prefix\":\"y\"}"sv, "trailing characters at line 1 column 15"},
      {"1\0"sv, "trailing characters at line 1 column 2"},
      {"[1]\n \0"sv, "trailing characters at line 2 column 2"},
      {"[1 2]",
       "syntax error while parsing array - unexpected number literal; expected ']' at "
       "line 1 column 4"},
      {"[1e400]", "number overflow parsing '1e400' at line 1 column 6"},
      // Columns count UTF-16 units, as editors do: "é" is one, "😀" two.
      {"[\"é😀\", x]", "syntax error while parsing value - invalid literal at line 1 column 9"},
  };
  for (const Case& c : cases) {
    auto r = parse_json(c.text);
    ASSERT_FALSE(r.ok()) << c.text;
    EXPECT_EQ(r.error().message, c.message) << c.text;
  }
}

TEST(ParseJson, LongTokensAreCutFromTheMessage) {
  // A string that is opened and not closed makes the whole 100,001 bytes one token.
  std::string text(1, '"');
  text.append(100'000, 'a');
  auto r = parse_json(text);
  ASSERT_FALSE(r.ok());
  EXPECT_LT(r.error().message.size(), 300u);
  EXPECT_THAT(r.error().message, HasSubstr("missing closing quote"));
}

TEST(ParseJson, WhiteSpaceAroundTheValueIsAllowed) {
  auto r = parse_json(" \t\r\n\"x\"\n\t ");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(*r, "x");
}

TEST(JsonPushMember, AppendsInOrder) {
  // Starts as null, not as an object: the first push makes it one.
  Json object;
  json_push_member(object, "b", 1);
  json_push_member(object, "a", Json::array());
  EXPECT_EQ(object.dump(), R"({"b":1,"a":[]})");
}

TEST(JsonQuote, EscapesAsJsonStringifyDoes) {
  EXPECT_EQ(json_quote("a\"b\\c\b\t\n\f\r\x01\x1f é \xe2\x80\xa8"),
            "\"a\\\"b\\\\c\\b\\t\\n\\f\\r\\u0001\\u001f é \xe2\x80\xa8\"");
  EXPECT_EQ(json_quote(""), "\"\"");
}

}  // namespace
}  // namespace korvo
