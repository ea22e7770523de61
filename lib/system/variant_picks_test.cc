/*
 * Checks the path from call props to picks and from picks to compound matches. The cases run
 * against one small condition set and breakpoint list, with expected picks written through the
 * pick() helper. The compound test fills its map by hand, so it does not depend on the collecting
 * code.
 */
#include "lib/system/variant_picks.h"

#include <gtest/gtest.h>

#include "lib/system/test_support.h"

namespace korvo::system {
namespace {

using testing::alternatives;
using testing::condition_set;
using testing::lit;

// `_hover` is left out on purpose of the cases below, which need a key that is no known condition.
// The breakpoint `sm` is missing here too, as array items take their conditions from the
// breakpoint list without consulting this set.
const ConditionSet kConditions = condition_set({"base", "md", "_dark"});
const std::vector<std::string> kBreakpoints = {"base", "sm", "md"};

TextMap<std::string> defaults(std::initializer_list<std::pair<std::string_view, std::string_view>> pairs) {
  TextMap<std::string> out;
  for (const auto& [k, v] : pairs) out.emplace(k, v);
  return out;
}

// An absent variant reads as an empty list, so an expected `{}` below means that the default was
// removed.
std::vector<VariantPick> picks_of(const VariantPicks& picks, std::string_view variant) {
  auto it = picks.find(variant);
  return it == picks.end() ? std::vector<VariantPick>{} : it->second;
}

// Conditions are listed outermost first, as the walk stacks them.
VariantPick pick(std::string_view value, std::initializer_list<std::string_view> conditions = {}) {
  VariantPick p;
  p.value = value;
  for (auto c : conditions) p.conditions.emplace_back(c);
  return p;
}

TEST(VariantPicks, PropsReplaceDefaultsPerVariant) {
  struct Case {
    std::string_view props;
    std::vector<VariantPick> size;
  };
  // Each case starts from the default size `md`. Props that are null as a whole leave it in place,
  // while a null given for `size` removes it.
  const Case cases[] = {
      {"{}", {pick("md")}},
      {"null", {pick("md")}},
      {R"({"size": "lg"})", {pick("lg")}},
      {R"({"size": {"base": "sm", "md": "lg"}})", {pick("sm"), pick("lg", {"md"})}},
      // Not a condition name: the key and its value are skipped, the default is gone.
      {R"({"size": {"_hover": "lg"}})", {}},
      {R"({"size": {"@media print": "lg"}})", {pick("lg", {"@media print"})}},
      {R"({"size": {"&:hover": "lg"}})", {pick("lg", {"&:hover"})}},
      {R"({"size": ["sm", null, "lg", "xl"]})", {pick("sm"), pick("lg", {"md"})}},
      {R"({"size": null})", {}},
      {R"({"size": {"md": {"_dark": "lg"}}})", {pick("lg", {"md", "_dark"})}},
      {R"({"size": 2})", {pick("2")}},
      {R"({"size": 1.5})", {pick("1.5")}},
      {R"({"size": false})", {pick("false")}},
  };
  const auto defs = defaults({{"size", "md"}});
  for (const Case& c : cases) {
    EXPECT_EQ(picks_of(collect_variant_picks(defs, lit(c.props), kConditions, kBreakpoints), "size"), c.size)
        << c.props;
  }
}

// The token's second argument, its value text, becomes the pick; the path `colors.red` does not.
TEST(VariantPicks, TokenValuesPickTheirValueText) {
  std::vector<literal::LiteralEntry> entries;
  entries.push_back({"tone", literal::LiteralValue::token("colors.red", "var(--red)")});
  const auto picks =
      collect_variant_picks({}, literal::LiteralValue::object(std::move(entries)), kConditions, kBreakpoints);
  EXPECT_EQ(picks_of(picks, "tone"), std::vector<VariantPick>{pick("var(--red)")});
}

// Both branches contribute in order, the second with the condition from its own object.
TEST(VariantPicks, AlternativesYieldEveryBranch) {
  std::vector<literal::LiteralEntry> entries;
  entries.push_back({"size", alternatives({R"("sm")", R"({"md": "lg"})"})});
  const auto picks =
      collect_variant_picks({}, literal::LiteralValue::object(std::move(entries)), kConditions, kBreakpoints);
  EXPECT_EQ(picks_of(picks, "size"), (std::vector<VariantPick>{pick("sm"), pick("lg", {"md"})}));
}

TEST(VariantPicks, CompoundsNeedAnAcceptedPickPerVariant) {
  VariantPicks picks;
  picks["size"] = {pick("md", {"md"})};
  picks["color"] = {pick("blue"), pick("red", {"md", "_dark"})};
  picks["disabled"] = {pick("true")};
  const auto match = [&](std::vector<CompoundSelection> selections) { return match_compound_picks(selections, picks); };
  // `size` brings md. For `color`, blue is not accepted, so red decides; its md is already present
  // and only _dark is added.
  EXPECT_EQ(match({{"size", {"sm", "md"}}, {"color", {"red"}}}), (AtomConditions{"md", "_dark"}));
  EXPECT_EQ(match({{"disabled", {"true"}}}), AtomConditions{});
  // No requirements means the compound applies without conditions, which differs from no match.
  EXPECT_EQ(match({}), AtomConditions{});
  EXPECT_EQ(match({{"tone", {"x"}}}), std::nullopt);
  EXPECT_EQ(match({{"size", {"lg"}}}), std::nullopt);
  // An empty accepted list fails even though `size` has a pick.
  EXPECT_EQ(match({{"size", {}}}), std::nullopt);
}

TEST(VariantPicks, DeepPropsStopAtTheNestingBound) {
  literal::LiteralValue value = literal::LiteralValue::string("x");
  // Wraps the string from the inside out in 1500 one-item arrays. Each item falls on the `base`
  // breakpoint, so no condition piles up, and without a bound the walk would end in one pick of
  // "x".
  for (int i = 0; i < 1500; ++i) {
    std::vector<literal::LiteralValue> items;
    items.push_back(std::move(value));
    value = literal::LiteralValue::array(std::move(items));
  }
  std::vector<VariantPick> out;
  AtomConditions stack;
  collect_prop_picks(value, kConditions, kBreakpoints, stack, out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace korvo::system
