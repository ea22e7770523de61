/*
 * Tests the callback maps, the key budget, the expansion of conditional props and the two literal
 * relations on small hand-built values. Expansion results are compared as JSON text, mostly as
 * ordered lists, so the order of first appearance is part of what is checked. For sibling chains
 * the expected list comes from reference_expand, a second implementation without caps or a memory
 * of expanded values, which is practical for small inputs only. The larger inputs check the caps
 * and the result count instead.
 */
#include "lib/compiler/callback_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "lib/config/config_test_support.h"

namespace korvo::compiler {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;

// The text must be valid JSON, because the parse result is dereferenced unchecked.
LiteralValue lit(const char* json) { return literal::literal_from_json_value(*parse_json(json)); }
// An empty list gives a conditional without alternatives, a case the expansion treats specially.
LiteralValue either(std::vector<LiteralValue> branches) { return LiteralValue::conditional(std::move(branches)); }
LiteralValue str(const char* s) { return LiteralValue::string(s); }
LiteralValue obj(std::vector<LiteralEntry> entries) { return LiteralValue::object(std::move(entries)); }
std::string json_of(const LiteralValue& v) { return literal::literal_to_json_value(v).dump(); }

config::UserConfig config_of(const char* json) { return config::testing_support::config_from_json(json); }

TEST(CallbackIds, PatternsAreFoundUnderEveryNameTheyAreCalledBy) {
  const config::UserConfig config = config_of(R"({"patterns": {
    "box": {"jsxName": "Flex", "jsx": ["Box", {"kind": "regex", "source": "^B", "flags": ""}],
            "transform": {"kind": "js-callback", "id": "cb-box"}},
    "plain": {"transform": {"kind": "js-callback"}},
    "other": {"transform": {"kind": "native", "id": "x"}}
  }})");
  const CallbackIds ids = pattern_transform_callbacks(config.patterns);
  // The keys are "box", "Box" and "Flex". "Box" arises twice, from the capitalised name and from
  // the jsx list, and the regex entry adds none. "plain" has no id and "other" has a different
  // kind, so neither is mapped.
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
  // "gap2" has its callback under values, not under transform, and so stays out of the map.
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(ids.at("tint"), "t");
}

TEST(KeyBudget, ChargesNodesAndBytesAndStopsAtTheBudget) {
  // One object, one key byte, one string node and its bytes: 16384 units.
  const LiteralValue fits = obj({{"k", LiteralValue::string(std::string(16381, 'x'))}});
  // One byte more than the value above, 16385 units, which is the smallest overrun.
  const LiteralValue over = obj({{"k", LiteralValue::string(std::string(16382, 'x'))}});
  size_t budget = kPatternKeyBudget;
  ASSERT_TRUE(clone_value_within_budget(fits, budget).has_value());
  // A value may use up the budget completely; reaching zero is not a failure.
  EXPECT_EQ(budget, 0u);
  // The successful call spent the budget, so it has to be refilled.
  budget = kPatternKeyBudget;
  EXPECT_FALSE(clone_value_within_budget(over, budget).has_value());

  const LiteralValue mixed = lit(R"({"a": [1, true, null], "bc": "de"})");
  // object 1 + key a 1 + array 1 + three scalars 3 + key bc 2 + string 1 + 2 bytes.
  const size_t needed = 11;
  budget = needed;
  std::optional<LiteralValue> copy = clone_value_within_budget(mixed, budget);
  ASSERT_TRUE(copy.has_value());
  EXPECT_TRUE(literal::literal_value_eq(*copy, mixed));
  // One unit short must fail, which shows that 11 is the exact cost and not just enough.
  budget = needed - 1;
  EXPECT_FALSE(clone_value_within_budget(mixed, budget).has_value());

  const LiteralValue token = LiteralValue::token("colors.red", "#f00");
  // One for the node, ten bytes for "colors.red" and four for "#f00".
  budget = 1 + 10 + 4;
  EXPECT_TRUE(clone_value_within_budget(token, budget).has_value());
}

TEST(ConditionalProps, EachConditionalVariesAloneThenNestedOnesExpand) {
  // Four substitutions give three results. Choosing "x" for a and choosing "p" for b both lead to
  // x with p, which is kept once. The pair y with q never appears, because while one conditional
  // varies the other stays at its first alternative.
  const LiteralValue two = obj({{"a", either({str("x"), str("y")})}, {"b", either({str("p"), str("q")})}});
  std::vector<std::string> got;
  for (const LiteralValue& v : expand_conditional_props(two).combinations) got.push_back(json_of(v));
  EXPECT_EQ(got, (std::vector<std::string>{R"({"a":"x","b":"p"})", R"({"a":"y","b":"p"})", R"({"a":"x","b":"q"})"}));

  // An alternative holding a conditional is expanded again.
  const LiteralValue nested = obj({{"a", either({str("x"), obj({{"n", either({str("1"), str("2")})}})})}});
  got.clear();
  for (const LiteralValue& v : expand_conditional_props(nested).combinations) got.push_back(json_of(v));
  EXPECT_EQ(got, (std::vector<std::string>{R"({"a":"x"})", R"({"a":{"n":"1"}})", R"({"a":{"n":"2"}})"}));

  // Inside arrays, and an empty conditional becomes null beside another.
  const LiteralValue arrays =
      LiteralValue::array({either({}), either({LiteralValue::number(1), LiteralValue::number(2)})});
  got.clear();
  for (const LiteralValue& v : expand_conditional_props(arrays).combinations) got.push_back(json_of(v));
  // The empty conditional offers nothing to choose, so it starts no substitution of its own. It
  // turns to null when the second conditional is varied.
  EXPECT_EQ(got, (std::vector<std::string>{"[null,1]", "[null,2]"}));
}

TEST(ConditionalProps, PropsWithoutAlternativesStayAsTheyAre) {
  const LiteralValue plain = lit(R"({"gap": 2})");
  ASSERT_EQ(expand_conditional_props(plain).combinations.size(), 1u);
  // With no alternative anywhere, no substitution takes place. The conditional therefore comes
  // back as it was, unlike the empty one beside another above.
  const LiteralValue empty = obj({{"a", either({})}});
  const std::vector<LiteralValue> out = expand_conditional_props(empty).combinations;
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(literal::literal_value_eq(out[0], empty));
}

// The expansion as the definition reads, without any bound or memory: the
// reference the bounded one must agree with.
void reference_expand(const LiteralValue& value, std::vector<std::string>& out);

void reference_conditionals(const LiteralValue& value, std::vector<const LiteralValue*>& out) {
  // Stops at the conditional and leaves its alternatives to a later round, as the code under test
  // does.
  if (value.is_conditional()) return out.push_back(&value);
  if (value.is_object()) {
    for (const LiteralEntry& e : value.entries()) reference_conditionals(e.value, out);
  } else if (value.is_array()) {
    for (const LiteralValue& item : value.items()) reference_conditionals(item, out);
  }
}

LiteralValue reference_substitute(const LiteralValue& value, const LiteralValue* chosen, const LiteralValue& pick) {
  if (value.is_conditional()) {
    // Compared by address, so `chosen` has to point into this very `value`.
    if (&value == chosen) return pick;
    return value.branches().empty() ? LiteralValue::null() : value.branches().front();
  }
  if (value.is_object()) {
    std::vector<LiteralEntry> entries;
    for (const LiteralEntry& e : value.entries())
      entries.push_back({e.key, reference_substitute(e.value, chosen, pick)});
    return obj(std::move(entries));
  }
  if (value.is_array()) {
    std::vector<LiteralValue> items;
    for (const LiteralValue& item : value.items()) items.push_back(reference_substitute(item, chosen, pick));
    return LiteralValue::array(std::move(items));
  }
  return value;
}

// Expects an empty `out`: the last line appends without looking for duplicates.
void reference_expand(const LiteralValue& value, std::vector<std::string>& out) {
  std::vector<const LiteralValue*> conditionals;
  reference_conditionals(value, conditionals);
  bool any = false;
  for (const LiteralValue* c : conditionals) {
    for (const LiteralValue& pick : c->branches()) {
      any = true;
      // Results of the inner call are gathered apart and merged one by one, which drops repeats
      // and keeps the order of first appearance.
      std::vector<std::string> inner;
      reference_expand(reference_substitute(value, c, pick), inner);
      for (std::string& text : inner) {
        if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(std::move(text));
      }
    }
  }
  if (!any) out.push_back(json_of(value));
}

// A conditional `depth` levels deep whose first alternative holds the next
// one: {x: {x: ... "leaf"}} or "z" at every level.
LiteralValue chain(int depth) {
  // The end of the chain is a plain string, so chain(1) is a choice between {"x":"leaf"} and "z".
  // A chain of depth n has n + 1 outcomes by itself: "z" at each of n levels, or the leaf.
  if (depth == 0) return str("leaf");
  return either({obj({{"x", chain(depth - 1)}}), str("z")});
}

TEST(ConditionalProps, SiblingChainsAgreeWithTheDefinitionAndStayCheap) {
  // Two sibling chains: each choice in one moves the other to its first
  // alternative too, so the same props are reached again and again.
  const LiteralValue small = obj({{"a", chain(4)}, {"b", chain(4)}});
  std::vector<std::string> expected;
  reference_expand(small, expected);
  std::vector<std::string> got;
  for (const LiteralValue& v : expand_conditional_props(small).combinations) got.push_back(json_of(v));
  EXPECT_EQ(got, expected);

  // Ten nested conditionals under each of three props: far more paths than
  // results, each distinct value expanded once.
  const LiteralValue ten = obj({{"a", chain(10)}, {"b", chain(10)}, {"c", chain(10)}});
  // Following every path would mean up to six choices a round for ten rounds. Free combination of
  // three chains with 11 outcomes each would give 1331 results, above the limit of 1024, but
  // moving the siblings along keeps the reachable ones below it.
  const ConditionalExpansion expansion = expand_conditional_props(ten);
  ASSERT_FALSE(expansion.capped);
  EXPECT_GT(expansion.combinations.size(), 10u);
  EXPECT_LE(expansion.combinations.size(), kMaxConditionalCombinations);
}

TEST(ConditionalProps, MoreCombinationsThanTheBoundGiveNone) {
  // Ten props of ten nested conditionals each: far more than the bound.
  std::vector<LiteralEntry> props;
  for (int i = 0; i < 10; ++i) props.push_back({"p" + std::to_string(i), chain(10)});
  const ConditionalExpansion expansion = expand_conditional_props(obj(std::move(props)));
  EXPECT_TRUE(expansion.capped);
  // A capped expansion hands back nothing, not the combinations found before the cap.
  EXPECT_TRUE(expansion.combinations.empty());

  // Exactly at the bound is fine; one more is not.
  const LiteralValue three = obj({{"a", either({str("1"), str("2"), str("3")})}});
  // Each alternative is a plain string, so no intermediate values arise and only the count of
  // results is tested against the limit.
  EXPECT_EQ(expand_conditional_props(three, 3).combinations.size(), 3u);
  EXPECT_TRUE(expand_conditional_props(three, 2).capped);
}

TEST(LiteralKeys, NumbersCompareByBitsOrNumerically) {
  const LiteralValue zero = LiteralValue::number(0.0);
  const LiteralValue minus_zero = LiteralValue::number(-0.0);
  const LiteralValue nan = LiteralValue::number(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(literal_equal(zero, minus_zero, NumberEquality::Bits));
  EXPECT_TRUE(literal_equal(zero, minus_zero, NumberEquality::Numeric));
  // Values that are equal under a relation must hash alike under it, so the two zeros need one
  // hash here although their bits differ.
  EXPECT_EQ(literal_hash(zero, NumberEquality::Numeric, 1), literal_hash(minus_zero, NumberEquality::Numeric, 1));
  // The same NaN matches itself by its bits, so under this relation a key that contains NaN can be
  // found again.
  EXPECT_TRUE(literal_equal(nan, nan, NumberEquality::Bits));
  EXPECT_FALSE(literal_equal(nan, nan, NumberEquality::Numeric));
  // 1 written as 1 or 1.0 is the same number.
  EXPECT_TRUE(literal_equal(lit("1"), lit("1.0"), NumberEquality::Bits));

  // Entry order matters, and so does the kind of a text.
  EXPECT_FALSE(literal_equal(lit(R"({"a":1,"b":2})"), lit(R"({"b":2,"a":1})"), NumberEquality::Bits));
  // The token value carries the same text "red", yet a token and a plain string are different
  // kinds and never equal.
  EXPECT_FALSE(literal_equal(str("red"), LiteralValue::token("colors.red", "red"), NumberEquality::Bits));
  const LiteralValue deep = lit(R"({"a": [{"b": ["c", 1.5, false, null]}]})");
  // Compared against a copy, so the result has to come from the structure and not from a shared
  // address.
  EXPECT_TRUE(literal_equal(deep, LiteralValue(deep), NumberEquality::Bits));
  EXPECT_EQ(literal_hash(deep, NumberEquality::Bits, 7), literal_hash(LiteralValue(deep), NumberEquality::Bits, 7));
  // Both arrays join to "abc" and have two items, so the hash has to keep the boundary between the
  // texts.
  EXPECT_NE(literal_hash(lit(R"(["ab","c"])"), NumberEquality::Bits, 7),
            literal_hash(lit(R"(["a","bc"])"), NumberEquality::Bits, 7));
}

}  // namespace
}  // namespace korvo::compiler
