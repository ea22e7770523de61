/*
 * Checks the ranges derived from size maps, their query texts, and the two types that answer
 * condition names without needing a full list, `BreakpointConditions` and `ConditionNameSet`. The
 * plain list from `range_conditions` serves as the reference: lookups by name must agree with a
 * map filled from it in generation order. Many inputs make names collide or leave sizes without a
 * number, since order and overwriting matter most there.
 */
#include "lib/config/range_conditions.h"

#include <algorithm>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "lib/config/condition_names.h"

namespace korvo::config {
namespace {

using Sizes = SortedMap<std::string>;
using Names = std::vector<std::string>;

Names entry_names(const Sizes& sizes) {
  Names out;
  for (const auto& [name, size] : sorted_size_entries(sizes)) out.push_back(name);
  return out;
}

TEST(RangeConditions, DeriveEveryRangeInSizeOrder) {
  const Sizes sizes{{"sm", "640px"}, {"md", "768px"}, {"lg", "1024px"}};
  // Compared as a list, so generation order is fixed too: the three own ranges of a size, then its
  // "To" ranges, before the next size starts. That order decides which text wins when names
  // repeat.
  const std::vector<RangeCondition> expected = {
      {"sm", "640px", std::nullopt},     {"smDown", std::nullopt, "640px"},  {"smOnly", "640px", "768px"},
      {"smToMd", "640px", "768px"},      {"smToLg", "640px", "1024px"},      {"md", "768px", std::nullopt},
      {"mdDown", std::nullopt, "768px"}, {"mdOnly", "768px", "1024px"},      {"mdToLg", "768px", "1024px"},
      {"lg", "1024px", std::nullopt},    {"lgDown", std::nullopt, "1024px"}, {"lgOnly", "1024px", std::nullopt},
  };
  EXPECT_EQ(range_conditions(sizes), expected);
  EXPECT_TRUE(range_conditions({}).empty());
}

TEST(RangeConditions, OrderSizesByTheirLeadingNumber) {
  // Units are ignored, so 40 sorts before 640 although both sizes are the same width.
  EXPECT_EQ(entry_names({{"a", "640px"}, {"b", "40rem"}}), (Names{"b", "a"}));
  // Only "1px" starts with a usable number. The minus sign, the second dot, the lone dot and the
  // plain word all rank as infinity, and those ties go by name.
  EXPECT_EQ(entry_names({{"z", "auto"}, {"y", "-10px"}, {"x", "1px"}, {"w", "1.2.3px"}, {"v", ".px"}}),
            (Names{"x", "v", "w", "y", "z"}));
  EXPECT_EQ(entry_names({{"b", "2em"}, {"a", "2px"}, {"c", ".5rem"}, {"d", "3."}}), (Names{"c", "a", "b", "d"}));
}

TEST(RangeConditions, QueriesConvertBoundsToRem) {
  // Pixels are divided by 16: 640 / 16 = 40 and 1024 / 16 = 64. The cases below show em taken one
  // to one as rem, surrounding spaces dropped and unreadable text passed through unchanged.
  EXPECT_EQ(range_query("width", "640px", "1024px"), "(width >= 40rem) and (width < 64rem)");
  EXPECT_EQ(range_query("width", "3em", std::nullopt), "(width >= 3rem)");
  EXPECT_EQ(range_query("inline-size", std::nullopt, " 20rem "), "(inline-size < 20rem)");
  EXPECT_EQ(range_query("width", std::nullopt, std::nullopt), "");
  EXPECT_EQ(range_query("width", "abc", std::nullopt), "(width >= abc)");
}

TEST(RangeConditions, ContainerConditionsKeyedByContainerAndRange) {
  const Sizes sizes{{"sm", "640px"}, {"md", "768px"}, {"lg", "1024px"}};
  Sizes conditions;
  container_conditions(conditions, "", sizes);
  container_conditions(conditions, "sidebar", sizes);
  // Three sizes give 12 ranges, and the container name in the key keeps the two sets apart: 2 * 12
  // = 24.
  EXPECT_EQ(conditions.size(), 24u);
  EXPECT_EQ(conditions.at("@/sm"), "@container (inline-size >= 40rem)");
  EXPECT_EQ(conditions.at("@/smDown"), "@container (inline-size < 40rem)");
  EXPECT_EQ(conditions.at("@/smOnly"), "@container (inline-size >= 40rem) and (inline-size < 48rem)");
  EXPECT_EQ(conditions.at("@/lgOnly"), "@container (inline-size >= 64rem)");
  EXPECT_EQ(conditions.at("@sidebar/mdToLg"), "@container sidebar (inline-size >= 48rem) and (inline-size < 64rem)");
  Sizes untouched;
  container_conditions(untouched, "card", {});
  EXPECT_TRUE(untouched.empty());
}

TEST(RangeConditions, NameGeneratedTwiceKeepsTheLastText) {
  Sizes conditions;
  // The size mdDown (30) sorts before md (48), so its own "30rem and up" text is written first and
  // then replaced by the "Down" range of md.
  container_conditions(conditions, "", {{"md", "48rem"}, {"mdDown", "30rem"}});
  EXPECT_EQ(conditions.at("@/mdDown"), "@container (inline-size < 48rem)");
  EXPECT_EQ(BreakpointConditions({{"md", "48rem"}, {"mdDown", "30rem"}}).find("mdDown"), "@media (width < 48rem)");
}

// Names that several ranges generate, names holding "To", two names with one
// capitalisation and sizes without a number: a lookup by name gives what a
// map filled in generation order holds.
TEST(BreakpointConditions, LookupsAgreeWithTheListedRanges) {
  // The first row has sizes named like ranges of md. The second mixes "To" inside names, an empty
  // name, and "b" with "B", which capitalize alike and so generate "aToB" repeatedly, next to a
  // size of that very name. In the third, "ß" and "SS" both capitalize to "SS", while "auto" and
  // "-1px" tie as sizes without a number.
  const Sizes cases[] = {
      {{"md", "48rem"}, {"mdDown", "30rem"}, {"mdOnly", "60rem"}, {"mdToLg", "1px"}, {"lg", "64rem"}},
      {{"aTo", "1px"}, {"b", "2px"}, {"aToB", "3px"}, {"B", "4px"}, {"To", "5px"}, {"", "6px"}},
      {{"x", "auto"}, {"y", "10px"}, {"\xc3\x9f", "2px"}, {"SS", "3px"}, {"xToY", "-1px"}},
  };
  for (const Sizes& sizes : cases) {
    const BreakpointConditions conditions(sizes);
    SortedMap<std::string> expected;
    for (const RangeCondition& range : range_conditions(sizes)) {
      expected.insert_or_assign(range.name, "@media " + range_query("width", range.min, range.max));
    }
    EXPECT_EQ(conditions.list(), expected);
    for (const auto& [name, text] : expected) EXPECT_EQ(conditions.find(name), text) << name;
    // The listed names are exactly those answered by name.
    const std::optional<Names> listed = conditions.names(1000);
    ASSERT_TRUE(listed.has_value());
    // Checked in both directions instead of as equal lists, so neither the order of `names` nor a
    // repeated name matters.
    for (const std::string& name : *listed) EXPECT_TRUE(expected.contains(name)) << name;
    for (const auto& [name, text] : expected) EXPECT_NE(std::find(listed->begin(), listed->end(), name), listed->end());
    EXPECT_EQ(conditions.names(4), std::nullopt);
    for (std::string_view other : {"mdTo", "ToB", "mdToMd", "lgToMd", "bToAto", "Down", "xy", "mdDownDown"}) {
      // Some of these are real names in one row, such as "Down" in the row with the empty name, so
      // the reference decides which must be absent.
      if (!expected.contains(other)) {
        EXPECT_FALSE(conditions.contains(other)) << other;
      }
    }
  }
  EXPECT_TRUE(BreakpointConditions(Sizes{}).empty());
  EXPECT_FALSE(BreakpointConditions(Sizes{}).contains(""));
}

// Held names, breakpoint ranges and edits in either order, for a theme whose
// ranges are listed and one with too many breakpoints to list.
TEST(ConditionNameSet, AnswersAlikeWhetherTheRangesAreListedOrNot) {
  Sizes many;
  // With md and lg added below there are 72 breakpoints, which make 3 * 72 + 72 * 71 / 2 = 2772
  // ranges.
  for (int i = 0; i < 70; ++i) many.insert_or_assign("b" + std::to_string(i), std::to_string(i) + "px");
  for (const bool listed : {true, false}) {
    Sizes sizes = listed ? Sizes{} : many;
    sizes.insert_or_assign("md", "48rem");
    sizes.insert_or_assign("lg", "64rem");
    ConditionNameSet set{"base", "_hover"};
    set.erase("mdDown");  // not yet a range: nothing to take out
    set.set_breakpoints(BreakpointConditions(sizes));
    set.erase("mdOnly");
    set.erase("_hover");
    // Inserted while it is already a range, then erased: the one erase must remove both the held
    // name and the range.
    set.insert("lgDown");
    set.erase("lgDown");
    set.insert("_focus");
    set.set_breakpoints(BreakpointConditions(sizes));  // the ranges taken out stay out
    // The "b" names exist only in the large theme, hence `!listed`. "lgToMd" is absent from both
    // because ranges run from a smaller size to a larger one.
    const std::pair<const char*, bool> cases[] = {
        {"base", true},    {"_focus", true},  {"_hover", false},   {"md", true},      {"mdDown", true},
        {"mdOnly", false}, {"lgDown", false}, {"mdToLg", true},    {"lgToMd", false}, {"mdx", false},
        {"", false},       {"b69", !listed},  {"b3ToB7", !listed},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(set.contains(name), expected) << name << " " << listed;
    // Inserting undoes the earlier erase and also makes the set hold the name itself, so it
    // outlives the breakpoints removed next, while "md" goes with them.
    set.insert("mdOnly");
    EXPECT_TRUE(set.contains("mdOnly"));
    set.set_breakpoints(BreakpointConditions());
    EXPECT_FALSE(set.contains("md"));
    EXPECT_TRUE(set.contains("mdOnly"));
  }
}

TEST(RangeConditions, CapitalizesTheLaterNameFully) {
  auto ranges = range_conditions({{"a", "1px"}, {"\xc3\x9f", "2px"}});  // ß
  // Index 3 follows "a", "aDown" and "aOnly".
  EXPECT_EQ(ranges[3].name, "aToSS");
}

TEST(RangeConditions, SortedConditionNamesStartWithBase) {
  Theme theme;
  EXPECT_EQ(sorted_condition_names(theme), Names{"base"});
  // The breakpoint "base" has the smallest size, so it comes right after the fixed first entry and
  // is kept as a second "base".
  theme.breakpoints = {{"lg", "64rem"}, {"sm", "40rem"}, {"md", "48rem"}, {"base", "1px"}};
  EXPECT_EQ(sorted_condition_names(theme), (Names{"base", "base", "sm", "md", "lg"}));
}

}  // namespace
}  // namespace korvo::config
