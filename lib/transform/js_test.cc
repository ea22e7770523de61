/*
 * Pins the exact text of the JavaScript printing helpers, from quoting one string up to joining
 * the operands of a class expression. Every test calls a helper on fixed input and compares whole
 * results, so a change in spacing, quotes or escapes fails here. The tests share no state and can
 * run in any order.
 */
#include "lib/transform/js.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lib/system/test_support.h"

namespace korvo::transform {
namespace {

TEST(JsText, SingleQuotedStringsStayOnOneLine) {
  // The bytes E2 80 A8 and E2 80 A9 are U+2028 and U+2029 in UTF-8. Their literal is split before
  // "b" because a hex escape takes in every hex digit after it, and b is one.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"it's", R"('it\'s')"},
      {"a\\b", R"('a\\b')"},
      {"a\nb\rc", R"('a\nb\rc')"},
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       R"('a\u2028b\u2029')"},
      {"é\"", "'é\"'"},
  };
  for (const auto& [text, quoted] : cases) EXPECT_EQ(single_quote(text), quoted) << text;
}

TEST(JsText, PropertyKeysAreBareOnlyForAsciiIdentifiers) {
  // A reserved word such as true may stand bare as a property key, while a leading digit, a
  // hyphen, a non-ASCII letter or an empty name needs quotes.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"sm", "sm"},     {"$a_1", "$a_1"},     {"true", "true"}, {"2xl", "'2xl'"},
      {"a-b", "'a-b'"}, {"größe", "'größe'"}, {"", "''"},
  };
  for (const auto& [name, key] : cases) EXPECT_EQ(js_property_key(name), key) << name;
}

TEST(JsText, VariantValues) {
  EXPECT_EQ(js_variant_value(std::string("o'k")), R"('o\'k')");
  EXPECT_EQ(js_variant_value(true), "true");
  EXPECT_EQ(js_variant_value(2.5), "2.5");
  EXPECT_EQ(js_variant_value(std::nan("")), "NaN");
  EXPECT_EQ(js_variant_value(std::numeric_limits<double>::infinity()), "Infinity");
  EXPECT_EQ(js_variant_value(-std::numeric_limits<double>::infinity()), "-Infinity");
}

TEST(JsText, StaticObjectsAsCompactJson) {
  using system::testing::lit;
  EXPECT_EQ(static_object_text(lit(R"({"a": 1, "b": -2, "c": 0.5, "d": [true, null, "x\"y"], "e": {}})")),
            R"({"a":1,"b":-2,"c":0.5,"d":[true,null,"x\"y"],"e":{}})");
  std::vector<LiteralEntry> entries;
  // JSON has no infinity, so null takes its place.
  entries.push_back({"inf", LiteralValue::number(std::numeric_limits<double>::infinity())});
  entries.push_back({"t", LiteralValue::token("colors.red", "#f00")});
  EXPECT_EQ(static_object_text(LiteralValue::object(std::move(entries))), R"({"inf":null,"t":"#f00"})");
}

TEST(JsText, ClassPartsJoin) {
  EXPECT_EQ(join_class_parts({}).text, "''");
  EXPECT_EQ(join_class_parts({{"'a'", false}}).text, "'a'");
  // The parentheses make the fallback cover the whole operand, whatever operators it contains.
  EXPECT_EQ(join_class_parts({{"x[v0]", true}}).text, "(x[v0]) || ''");
  const JoinedClasses several = join_class_parts({{"'a'", false}, {"x[v0]", true}});
  EXPECT_EQ(several.text, "__pcx('a', x[v0])");
  EXPECT_TRUE(several.needs_cx);
}

}  // namespace
}  // namespace korvo::transform
