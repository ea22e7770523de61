#include "lib/compiler/callback_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "lib/config/config_reader.h"

namespace korvo::compiler {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;

LiteralValue lit(const char* json) { return literal::literal_from_json_value(*parse_json(json)); }
LiteralValue either(std::vector<LiteralValue> branches) { return LiteralValue::conditional(std::move(branches)); }
LiteralValue str(const char* s) { return LiteralValue::string(s); }
LiteralValue obj(std::vector<LiteralEntry> entries) { return LiteralValue::object(std::move(entries)); }
std::string json_of(const LiteralValue& v) { return literal::literal_to_json_value(v).dump(); }

config::UserConfig config_of(const char* json) {
  Result<config::UserConfig> read = config::read_user_config(*parse_json(json));
  EXPECT_TRUE(read.ok()) << (read.ok() ? "" : read.error().message);
  return read.ok() ? std::move(read).value() : config::UserConfig{};
}

TEST(CallbackIds, PatternsAreFoundUnderEveryNameTheyAreCalledBy) {
  const config::UserConfig config = config_of(R"({"patterns": {
    "box": {"jsxName": "Flex", "jsx": ["Box", {"kind": "regex", "source": "^B", "flags": ""}],
            "transform": {"kind": "js-callback", "id": "cb-box"}},
    "plain": {"transform": {"kind": "js-callback"}},
    "other": {"transform": {"kind": "native", "id": "x"}}
  }})");
  const CallbackIds ids = pattern_transform_callbacks(config.patterns);
  EXPECT_EQ(ids.size(), 3u);
  for (const char* name : {"box", "Box", "Flex"}) {
    ASSERT_TRUE(ids.contains(name)) << name;
    EXPECT_EQ(ids.at(name), "cb-box");
  }
}

TEST(CallbackIds, UtilitiesAreFoundByName) {
  const config::UserConfig config = config_of(R"({"utilities": {
    "tint": {"transform": {"kind": "js-callback", "id": "t"}},
    "gap2": {"values": {"kind": "js-callback", "id": 7}}
  }})");
  const CallbackIds ids = utility_transform_callbacks(config.utilities);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids.at("tint"), "t");
}

TEST(KeyBudget, ChargesNodesAndBytesAndStopsAtTheBudget) {
  // One object, one key byte, one string node and its bytes: 16384 units.
  const LiteralValue fits = obj({{"k", LiteralValue::string(std::string(16381, 'x'))}});
  const LiteralValue over = obj({{"k", LiteralValue::string(std::string(16382, 'x'))}});
  size_t budget = kPatternKeyBudget;
  ASSERT_TRUE(clone_value_within_budget(fits, budget).has_value());
  EXPECT_EQ(budget, 0u);
  budget = kPatternKeyBudget;
  EXPECT_FALSE(clone_value_within_budget(over, budget).has_value());

  const LiteralValue mixed = lit(R"({"a": [1, true, null], "bc": "de"})");
  // object 1 + key a 1 + array 1 + three scalars 3 + key bc 2 + string 1 + 2 bytes.
  const size_t needed = 11;
  budget = needed;
  std::optional<LiteralValue> copy = clone_value_within_budget(mixed, budget);
  ASSERT_TRUE(copy.has_value());
  EXPECT_TRUE(literal::literal_value_eq(*copy, mixed));
  budget = needed - 1;
  EXPECT_FALSE(clone_value_within_budget(mixed, budget).has_value());

  const LiteralValue token = LiteralValue::token("colors.red", "#f00");
  budget = 1 + 10 + 4;
  EXPECT_TRUE(clone_value_within_budget(token, budget).has_value());
}

TEST(ConditionalProps, EachConditionalVariesAloneThenNestedOnesExpand) {
  const LiteralValue two = obj({{"a", either({str("x"), str("y")})}, {"b", either({str("p"), str("q")})}});
  std::vector<std::string> got;
  for (const LiteralValue& v : expand_conditional_props(two)) got.push_back(json_of(v));
  EXPECT_EQ(got, (std::vector<std::string>{R"({"a":"x","b":"p"})", R"({"a":"y","b":"p"})",
                                           R"({"a":"x","b":"q"})"}));

  // An alternative holding a conditional is expanded again.
  const LiteralValue nested = obj({{"a", either({str("x"), obj({{"n", either({str("1"), str("2")})}})})}});
  got.clear();
  for (const LiteralValue& v : expand_conditional_props(nested)) got.push_back(json_of(v));
  EXPECT_EQ(got, (std::vector<std::string>{R"({"a":"x"})", R"({"a":{"n":"1"}})", R"({"a":{"n":"2"}})"}));

  // Inside arrays, and an empty conditional becomes null beside another.
  const LiteralValue arrays =
      LiteralValue::array({either({}), either({LiteralValue::number(1), LiteralValue::number(2)})});
  got.clear();
  for (const LiteralValue& v : expand_conditional_props(arrays)) got.push_back(json_of(v));
  EXPECT_EQ(got, (std::vector<std::string>{"[null,1]", "[null,2]"}));
}

TEST(ConditionalProps, PropsWithoutAlternativesStayAsTheyAre) {
  const LiteralValue plain = lit(R"({"gap": 2})");
  ASSERT_EQ(expand_conditional_props(plain).size(), 1u);
  const LiteralValue empty = obj({{"a", either({})}});
  const std::vector<LiteralValue> out = expand_conditional_props(empty);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(literal::literal_value_eq(out[0], empty));
}

TEST(LiteralKeys, NumbersCompareByBitsOrNumerically) {
  const LiteralValue zero = LiteralValue::number(0.0);
  const LiteralValue minus_zero = LiteralValue::number(-0.0);
  const LiteralValue nan = LiteralValue::number(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(literal_equal(zero, minus_zero, NumberEquality::Bits));
  EXPECT_TRUE(literal_equal(zero, minus_zero, NumberEquality::Numeric));
  EXPECT_EQ(literal_hash(zero, NumberEquality::Numeric, 1), literal_hash(minus_zero, NumberEquality::Numeric, 1));
  EXPECT_TRUE(literal_equal(nan, nan, NumberEquality::Bits));
  EXPECT_FALSE(literal_equal(nan, nan, NumberEquality::Numeric));
  // 1 written as 1 or 1.0 is the same number.
  EXPECT_TRUE(literal_equal(lit("1"), lit("1.0"), NumberEquality::Bits));

  // Entry order matters, and so does the kind of a text.
  EXPECT_FALSE(literal_equal(lit(R"({"a":1,"b":2})"), lit(R"({"b":2,"a":1})"), NumberEquality::Bits));
  EXPECT_FALSE(literal_equal(str("red"), LiteralValue::token("colors.red", "red"), NumberEquality::Bits));
  const LiteralValue deep = lit(R"({"a": [{"b": ["c", 1.5, false, null]}]})");
  EXPECT_TRUE(literal_equal(deep, LiteralValue(deep), NumberEquality::Bits));
  EXPECT_EQ(literal_hash(deep, NumberEquality::Bits, 7), literal_hash(LiteralValue(deep), NumberEquality::Bits, 7));
  EXPECT_NE(literal_hash(lit(R"(["ab","c"])"), NumberEquality::Bits, 7),
            literal_hash(lit(R"(["a","bc"])"), NumberEquality::Bits, 7));
}

}  // namespace
}  // namespace korvo::compiler
