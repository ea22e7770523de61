/*
 * Pins down the order in which the stylesheet lists at-rules, condition chains, properties, atoms
 * and source refs. The first tests take the at-rule keys and the comparison of bounds on their
 * own. The tests on the ConditionKeys fixture then resolve names through one condition table and
 * check nesting order, rule order and whole sorted atom lists. Sorted atoms are rendered as short
 * strings, so a failure shows the order as text. The last test checks the list sort against the
 * pairwise comparison, because the two must agree.
 */
#include "lib/stylesheet/sort.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "lib/stylesheet/css_validity_testing.h"
#include "lib/stylesheet/selector.h"
#include "lib/stylesheet/writer.h"

namespace korvo::stylesheet {
namespace {

using ::testing::ElementsAre;

// Expected where a query has no usable number: positive for unbounded and min queries, negated for
// max queries.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Bounds are held in pixels, and those of max queries are negated, so that one ascending
// comparison lists max queries from the largest and min queries from the smallest. For example,
// 48rem is 48 * 16 = 768, and a max of 30em is 30 * 16 = 480, stored as -480.
TEST(AtRuleSortKey, KindAndBoundOfQueries) {
  // Units that depend on the viewport or container (10vw, 20%) keep their Min or Max class but get
  // an infinite bound, while a malformed number (1.2.3px, a lone "-" or a unit without digits)
  // makes the query Unbounded. The word `print` decides the kind even inside `@supports`. The
  // literal with the non-breaking space is split in two because "\xA0" followed directly by "5"
  // would be read as one longer hex escape.
  struct Case {
    std::string_view text;
    AtRuleKind kind;
    BoundClass bound_class;
    double bound;
  } cases[] = {
      {"@media (min-width: 48rem)", AtRuleKind::Media, BoundClass::Min, 768},
      {"@media (max-width: 30em)", AtRuleKind::Media, BoundClass::Max, -480},
      {"@media (width >= 600px)", AtRuleKind::Media, BoundClass::Min, 600},
      {"@media (width < 600px)", AtRuleKind::Media, BoundClass::Max, -600},
      {"@media screen and (MIN-WIDTH:  ( 10ch)", AtRuleKind::Media, BoundClass::Min, 88.984375},
      {"@media (min-height: 2ex)", AtRuleKind::Media, BoundClass::Min, 16.59375},
      {"@media (min-width:\xC2\xA0"
       "5)",
       AtRuleKind::Media, BoundClass::Min, 5},
      {"@media print", AtRuleKind::Print, BoundClass::Unbounded, kInf},
      {"@supports (display: grid) and print", AtRuleKind::Print, BoundClass::Unbounded, kInf},
      {"@supports (display: grid)", AtRuleKind::Supports, BoundClass::Unbounded, kInf},
      {"@container (min-width: 10vw)", AtRuleKind::Container, BoundClass::Min, kInf},
      {"@container card (max-inline-size: 20%)", AtRuleKind::Container, BoundClass::Max, -kInf},
      {"@layer x", AtRuleKind::Other, BoundClass::Unbounded, kInf},
      {"@media (min-width: 1.2.3px)", AtRuleKind::Media, BoundClass::Unbounded, kInf},
      {"@media (min-width: -)", AtRuleKind::Media, BoundClass::Unbounded, kInf},
      {"@media (min-width: px)", AtRuleKind::Media, BoundClass::Unbounded, kInf},
  };
  for (const Case& c : cases) {
    AtRuleKey key = at_rule_sort_key(c.text);
    EXPECT_EQ(key.kind, c.kind) << c.text;
    EXPECT_EQ(key.bound_class, c.bound_class) << c.text;
    // Exact comparison works here because the expected finite values, such as 88.984375 and
    // 16.59375, are sums of powers of two and so have exact doubles.
    EXPECT_EQ(key.bound, c.bound) << c.text;
  }
  // Only the outer spaces go; the letters keep their case, although feature names are matched
  // without regard to case.
  EXPECT_EQ(at_rule_sort_key("  @Media Print ").text, "@Media Print");
}

// Traced by key: the max queries hold -800 and -480, the min queries 480, 640 and 768, so
// ascending order gives the expected list. `@media screen` has no bound and follows the bounded
// media queries. Kind outranks bound: the container query comes after all media queries although
// its bound is only 1, and print comes last.
TEST(AtRuleOrder, MaxQueriesFromLargestThenMinQueriesFromSmallest) {
  std::vector<std::string_view> texts = {
      "@media (min-width: 48rem)",
      "@media (min-width: 640px)",
      "@container (min-width: 1px)",
      "@media (max-width: 30em)",
      "@media (min-width: 30em)",
      "@media (max-width: 800px)",
      "@supports (x: y)",
      "@media print",
      "@media screen",
  };
  std::stable_sort(texts.begin(), texts.end(), at_rule_text_less);
  EXPECT_THAT(texts, ElementsAre("@supports (x: y)", "@media (max-width: 800px)", "@media (max-width: 30em)",
                                 "@media (min-width: 30em)", "@media (min-width: 640px)", "@media (min-width: 48rem)",
                                 "@media screen", "@container (min-width: 1px)", "@media print"));
}

// A comparator that skipped NaN bounds would make 1 ~ NaN ~ 2 while 1 < 2, which is
// no strict weak ordering: sorts could then scramble or read out of bounds.
TEST(AtRuleOrder, NanBoundsHaveAFixedRankAfterEveryNumber) {
  double nan = std::nan("");
  EXPECT_TRUE(compare_bounds(1, nan) < 0);
  EXPECT_TRUE(compare_bounds(nan, kInf) > 0);
  EXPECT_TRUE(compare_bounds(nan, nan) == 0);
  // The two zeros must tie, whereas std::strong_order would rank -0.0 below 0.0.
  EXPECT_TRUE(compare_bounds(-0.0, 0.0) == 0);

  // The keys built from these differ in nothing but the bound, so the bound alone decides. Two
  // NaNs are needed to check that NaN ties with NaN inside a larger set.
  std::vector<double> bounds = {3, nan, -kInf, 1, nan, kInf, 2, -1};
  std::vector<AtRuleKey> keys;
  for (double b : bounds) keys.push_back(AtRuleKey{"@media x", b, BoundClass::Min, AtRuleKind::Media});
  auto less = [](const AtRuleKey& a, const AtRuleKey& b) { return compare_at_rule_keys(a, b) < 0; };
  // Irreflexive, and incomparability is transitive over every triple.
  for (const auto& a : keys) {
    EXPECT_FALSE(less(a, a));
    for (const auto& b : keys) {
      for (const auto& c : keys) {
        // `ab` and `bc` mean that neither side is less, which is how a sort sees two elements as
        // equivalent.
        bool ab = !less(a, b) && !less(b, a), bc = !less(b, c) && !less(c, b);
        if (ab && bc) {
          EXPECT_TRUE(!less(a, c) && !less(c, a));
        }
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c));
        }
      }
    }
  }
  std::sort(keys.begin(), keys.end(), less);
  std::vector<double> sorted;
  for (const auto& k : keys) sorted.push_back(k.bound);
  // NaN is unequal to itself, so ElementsAre could not match the last two entries; they are
  // checked with isnan instead.
  EXPECT_THAT(std::vector<double>(sorted.begin(), sorted.begin() + 6), ElementsAre(-kInf, -1, 1, 2, 3, kInf));
  EXPECT_TRUE(std::isnan(sorted[6]) && std::isnan(sorted[7]));
}

// Fills one table with each source a name can resolve through. Names given to set_condition are
// looked up with a leading "_", as in `_hover`, while condition and breakpoint values such as `md`
// go by their bare name.
class ConditionKeys : public ::testing::Test {
 protected:
  ConditionKeys() {
    table.set_condition("hover", ConditionQuery::of_text("&:hover"));
    table.set_condition("focus", ConditionQuery::of_text("&:focus"));
    table.set_condition("dark", ConditionQuery::of_text(".dark &"));
    table.set_condition("before", ConditionQuery::of_text("&::before"));
    table.set_condition("groupHover", ConditionQuery::of_text(".group:hover &"));
    table.set_condition_value("md", "@media screen and (min-width: 48rem)");
    table.set_condition_value("sm", "@media screen and (min-width: 40rem)");
    table.set_breakpoint_value("lgOnly", "@media (min-width: 64rem) and (max-width: 80rem)");
    // A block condition with two branches, one of them nested. Flattened, it gives two selectors
    // and one at-rule, and `&:focus` is put in first so that a key in insertion order would show.
    std::vector<ConditionEntry> block;
    block.push_back({"&:focus", ConditionQuery::of_text("@slot")});
    block.push_back(
        {"&:hover", ConditionQuery::of_block({{"@media (hover: hover)", ConditionQuery::of_text("@slot")}})});
    table.set_condition("hoverish", ConditionQuery::of_block(std::move(block)));
    table.add_theme("dark", "Dark");
    // This name begins with a digit and so is no CSS identifier, which the theme selector has to
    // cope with.
    table.add_theme("2024", "2024");
  }

  ConditionSortKey keys(std::vector<std::string_view> names) { return condition_sort_key(table, names); }
  // The names passed in are string literals, so views of them outlive the vector taken by value.
  std::vector<std::string_view> nest(std::vector<std::string_view> names) {
    return condition_nesting_order(table, names);
  }

  ConditionTable table;
};

TEST_F(ConditionKeys, NamesResolveThroughValuesConditionsThemesAndRawTexts) {
  auto k = keys({"md"});
  ASSERT_EQ(k.at_rule_keys.size(), 1u);
  EXPECT_EQ(k.at_rule_keys[0].bound, 768);

  k = keys({"lgOnly"});
  ASSERT_EQ(k.at_rule_keys.size(), 1u);
  // The query has both a min and a max part; the min part decides the class.
  EXPECT_EQ(k.at_rule_keys[0].bound_class, BoundClass::Min);

  // Named as configured or with one "_" in front; block leaves of "@slot" add nothing.
  EXPECT_TRUE(keys({"__hoverish"}).selector_keys.empty());
  k = keys({"_hoverish"});
  ASSERT_EQ(k.selector_keys.size(), 2u);
  EXPECT_EQ(k.selector_keys[0].text, "&:hover");  // sorted by weight
  EXPECT_EQ(k.selector_keys[1].text, "&:focus");
  ASSERT_EQ(k.at_rule_keys.size(), 1u);
  EXPECT_EQ(k.at_rule_keys[0].text, "@media (hover: hover)");

  // Raw selectors and raw at-rules count as conditions without being configured. The other three
  // names, the empty one included, add no key and cause no failure.
  k = keys({"&:hover", "@media print", "_unknown", "plain", ""});
  EXPECT_EQ(k.selector_keys.size(), 1u);
  EXPECT_EQ(k.at_rule_keys.size(), 1u);
  EXPECT_EQ(k.selector_keys[0].rank.weight, 140);

  // No condition of this name was set: it comes from the theme `dark`, registered with the suffix
  // `Dark`. The selector matches both the element that carries the theme attribute and its
  // descendants.
  k = keys({"_themeDark"});
  ASSERT_EQ(k.selector_keys.size(), 1u);
  EXPECT_EQ(k.selector_keys[0].text, "&:where([data-korvo-theme=\"dark\"], [data-korvo-theme=\"dark\"] *)");
  EXPECT_EQ(table.theme_for_condition("_themeDark"), "dark");
  EXPECT_EQ(table.theme_for_condition("_themeLight"), std::nullopt);
}

// A theme name that is not a CSS identifier must not make the theme's rules invalid.
TEST_F(ConditionKeys, ThemeSelectorsQuoteTheThemeName) {
  auto selector = table.theme_selector("_theme2024");
  ASSERT_TRUE(selector);
  SheetWriter w = SheetWriter::native(false);
  std::vector<DeclarationPair> vars = {{"--x", "1"}};
  w.write_plain_rule(nest_selector(*selector, ".a"), vars);
  std::string css = std::move(w).finish().value();
  EXPECT_EQ(css, ".a:where([data-korvo-theme=\"2024\"], [data-korvo-theme=\"2024\"] *) {\n  --x: 1;\n}\n");
  EXPECT_VALID_CSS(css);
  // A quote in the name is escaped with a backslash, so it does not end the attribute string
  // early.
  EXPECT_EQ(theme_condition_selector("a\"b"),
            "&:where([data-korvo-theme=\"a\\\"b\"], [data-korvo-theme=\"a\\\"b\"] *)");
}

// `_dark` is `.dark &`, which puts an ancestor in front, so sorting happens on either side of it
// but not across it. With `_focus`, `_dark`, `_hover` nothing moves; with `_focus`, `_hover`,
// `_dark` the first two share a side and swap. At-rules go to the end, ordered by their bounds (sm
// is 640, md is 768).
TEST_F(ConditionKeys, NestingOrderKeepsDescendantConditionsAsBarriers) {
  EXPECT_THAT(nest({"md", "_hover", "_dark", "_before"}), ElementsAre("_hover", "_dark", "_before", "md"));
  EXPECT_THAT(nest({"_focus", "_dark", "_hover"}), ElementsAre("_focus", "_dark", "_hover"));
  EXPECT_THAT(nest({"_focus", "_hover", "_dark"}), ElementsAre("_hover", "_focus", "_dark"));
  // Unknown names carry no key and land with the conditions without a selector.
  EXPECT_THAT(nest({"_unknown", "_hover", "md", "sm"}), ElementsAre("_hover", "_unknown", "sm", "md"));
  // A pseudo-element is the exception: `_before` moves to the end even across the `.group:hover &`
  // barrier.
  EXPECT_THAT(nest({"_before", "_groupHover", "_hover"}), ElementsAre("_groupHover", "_hover", "_before"));
  EXPECT_THAT(nest({"&:hover, &:focus", "&:hover"}), ElementsAre("&:hover", "&:hover, &:focus"));
}

// An order is returned only when both chains have equal at-rules and equally ranked selectors and
// differ in the selector texts, which are then compared. In the other cases the result is nullopt,
// which means "not decided here" rather than "equal"; even two identical chains give it.
TEST_F(ConditionKeys, RuleOrderOnlyForChainsThatDifferInSelectorTexts) {
  auto order = [&](std::vector<std::string_view> a, std::vector<std::string_view> b) {
    return compare_rule_order(table, a, b);
  };
  EXPECT_EQ(order({"md"}, {"sm"}), std::nullopt);                      // no selector conditions
  EXPECT_EQ(order({"_hover", "md"}, {"_hover", "sm"}), std::nullopt);  // at-rules differ
  EXPECT_EQ(order({"_hover"}, {"_focus"}), std::nullopt);              // weights differ
  EXPECT_EQ(order({".a &"}, {".b &"}), std::strong_ordering::less);
  EXPECT_EQ(order({".b &", "md"}, {".a &", "md"}), std::strong_ordering::greater);
  EXPECT_EQ(order({".a &"}, {"#a &"}), std::nullopt);  // specificity differs
  EXPECT_EQ(order({".a &"}, {".a &"}), std::nullopt);
  EXPECT_EQ(order({".a &"}, {".a &", ".b &"}), std::nullopt);
}

// A higher priority is listed later, so at equal specificity `marginLeft` (4000) overrides
// `margin` (1000). Names are matched in camel case and by exact letters: `Margin`, the empty name
// and a single "-" fall back to 3000. Any name that begins with "--" counts as a custom property,
// even "--" alone.
TEST(PropertyPriority, ShorthandsBeforeLonghands) {
  struct Case {
    std::string_view name;
    uint16_t priority;
  } cases[] = {
      {"all", 0},
      {"--x", 1},
      {"--", 1},
      {"-", 3000},
      {"", 3000},
      {"margin", 1000},
      {"scrollPadding", 1000},
      {"gap", 2000},
      {"textWrap", 2000},
      {"marginLeft", 4000},
      {"width", 4000},
      {"color", 3000},
      {"borderLeftColor", 4000},
      {"borderBlockStartColor", 3000},
      {"borderBlockEnd", 2000},
      {"Margin", 3000},
  };
  for (const Case& c : cases) EXPECT_EQ(property_priority(c.name), c.priority) << c.name;
}

// By name `paddingBlock` would precede `paddingInline`; the axis is compared before the name, and
// inline ranks before block. The name settles only what is left, here `accentColor` before
// `color`.
TEST(PropertyListing, PriorityThenAxisThenName) {
  std::vector<std::string_view> names = {"width", "color",         "paddingBlock", "margin",
                                         "--x",   "paddingInline", "all",          "accentColor"};
  std::stable_sort(names.begin(), names.end(), property_listing_less);
  EXPECT_THAT(names,
              ElementsAre("all", "--x", "margin", "paddingInline", "paddingBlock", "accentColor", "color", "width"));
}

// Hyphenated and camel-case spellings must give the same key, as `margin-inline` and
// `marginInline` do. The x and y of `overflow` map to the inline and block axis, whereas a side
// such as `margin-left` has neither. A custom property gets no axis even when its name contains
// one, as in `--inline`.
TEST(DeclarationOrderKey, CamelCasesHyphenatedNamesForPriorityAndAxis) {
  struct Case {
    std::string_view property;
    DeclarationOrderKey key;
  } cases[] = {
      {"margin-inline", {2000, Axis::Inline}}, {"overflow-y", {4000, Axis::Block}},
      {"overflow-x", {4000, Axis::Inline}},    {"padding-block-start", {3000, Axis::Block}},
      {"margin-left", {4000, Axis::Neither}},  {"--x", {1, Axis::Neither}},
      {"--inline", {1, Axis::Neither}},        {"-webkit-box-flex", {3000, Axis::Neither}},
      {"marginInline", {2000, Axis::Inline}},  {"", {3000, Axis::Neither}},
  };
  for (const Case& c : cases) EXPECT_EQ(declaration_order_key(c.property), c.key) << c.property;
  EXPECT_EQ(property_axis("scrollMarginInlineStart"), Axis::Inline);
  EXPECT_EQ(property_axis("insetBlockEnd"), Axis::Block);
}

SortAtom atom(std::string_view property, AtomValueKind kind, std::string_view value,
              std::vector<std::string_view> conditions = {}, bool important = false) {
  SortAtom a;
  a.property = property;
  a.value_kind = kind;
  a.value_text = value;
  a.conditions = std::move(conditions);
  a.important = important;
  return a;
}

std::vector<std::string> utility_order(const ConditionTable& table, const std::vector<SortAtom>& atoms) {
  std::vector<std::string> out;
  for (const UtilitySortRecord& r : sort_utility_atoms(table, atoms)) {
    std::string s(r.atom->property);
    s += '=';
    s += r.atom->value_text;
    for (std::string_view c : r.atom->conditions) {
      s += ':';
      s += c;
    }
    if (r.atom->important) s += '!';
    if (r.atom->value_kind == AtomValueKind::Token) {
      s += '@';
      s += r.atom->token_path;
    }
    out.push_back(s);
  }
  return out;
}

// Atoms without conditions come first, by property priority, axis and name, then by value, where
// false precedes true and null comes after both. Conditioned atoms follow: those with only a
// selector, then those with an at-rule in order of bound. The input starts with the `md` atom,
// which has to end up last.
TEST_F(ConditionKeys, UtilityOrder) {
  using K = AtomValueKind;
  std::vector<SortAtom> atoms = {
      atom("color", K::String, "red", {"md"}),
      atom("color", K::String, "red", {"_hover"}),
      atom("color", K::String, "red"),
      atom("marginLeft", K::Number, "1"),
      atom("margin", K::Number, "1"),
      atom("paddingInline", K::Number, "1"),
      atom("paddingBlock", K::Number, "1"),
      atom("zIndex", K::String, "2"),
      atom("zIndex", K::Number, "2"),
      atom("hidden", K::Boolean, "true"),
      atom("hidden", K::Boolean, "false"),
      atom("hidden", K::Null, ""),
      atom("color", K::String, "red", {"_focus"}),
      atom("color", K::String, "red", {"sm"}),
  };
  EXPECT_THAT(utility_order(table, atoms),
              ElementsAre("margin=1", "paddingInline=1", "paddingBlock=1", "color=red", "hidden=false", "hidden=true",
                          "hidden=", "zIndex=2", "zIndex=2", "marginLeft=1", "color=red:_hover", "color=red:_focus",
                          "color=red:sm", "color=red:md"));
  // The number sorts before the string of the same text.
  auto records = sort_utility_atoms(table, atoms);
  // Both atoms render as `zIndex=2`, so the list above cannot tell them apart. The string comes
  // first in the input, so finding the number first shows that the kind was compared.
  auto z = std::find_if(records.begin(), records.end(),
                        [](const UtilitySortRecord& r) { return r.atom->property == "zIndex"; });
  EXPECT_EQ(z->atom->value_kind, K::Number);
}

// Atoms reach the writer in whatever order the project holds them; an incremental and a
// fresh build must still write the same bytes, so distinct atoms never tie.
TEST_F(ConditionKeys, UtilityOrderDoesNotDependOnInputOrder) {
  using K = AtomValueKind;
  // Neighbouring atoms here differ in little: importance, value kind, token path, the order of the
  // conditions, or the letter case of an at-rule. Each such difference has to decide the order on
  // its own when nothing else does.
  std::vector<SortAtom> atoms = {
      atom("color", K::String, "red"),
      atom("color", K::String, "red", {}, true),
      atom("color", K::Token, "red"),
      atom("color", K::Token, "red"),
      atom("color", K::String, "red", {"_hover", "md"}),
      atom("color", K::String, "red", {"md", "_hover"}),
      atom("color", K::String, "blue", {"_hover"}),
      atom("color", K::String, "red", {"@media (min-width: 1px)"}),
      atom("color", K::String, "red", {"@media (min-width: 1PX)"}),
  };
  // Until their paths are set, these two atoms are equal in every field.
  atoms[2].token_path = "colors.red";
  atoms[3].token_path = "colors.danger";
  std::vector<std::string> expected = utility_order(table, atoms);
  // The fixed seed makes a failing shuffle repeat on the next run.
  std::mt19937 rng(7);
  for (int i = 0; i < 20; ++i) {
    std::shuffle(atoms.begin(), atoms.end(), rng);
    EXPECT_EQ(utility_order(table, atoms), expected);
  }
  // Agreement between the shuffles would also hold for a wrong but steady order, so the order
  // itself is spelled out. The bounds of `1PX` and `1px` are equal, and the upper-case text is the
  // smaller one bytewise. `_hover:md` and `md:_hover` contain the same conditions, yet they stay
  // two entries with a fixed order.
  EXPECT_THAT(expected, ElementsAre("color=red", "color=red@colors.danger", "color=red@colors.red", "color=red!",
                                    "color=blue:_hover", "color=red:@media (min-width: 1PX)",
                                    "color=red:@media (min-width: 1px)", "color=red:_hover:md", "color=red:md:_hover"));
}

// Within a group the order number outranks property priority: `d` (7) precedes `c` (8), although
// `width` would be listed after `color`. The group still comes first: `f` has the lowest number,
// 5, but stays in the `md` group, after `e` under `sm` and ahead of `a` (10).
TEST_F(ConditionKeys, StyleAtomOrderFollowsOrderNumbersWithinAGroup) {
  using K = AtomValueKind;
  std::vector<SortAtom> atoms = {
      atom("color", K::String, "a", {"md"}), atom("color", K::String, "b", {"_hover"}),
      atom("color", K::String, "c"),         atom("width", K::String, "d"),
      atom("color", K::String, "e", {"sm"}), atom("color", K::String, "f", {"_focus", "md"}),
  };
  // Numbers fall as the index rises, so input order and expected order disagree. With six atoms
  // the unsigned subtraction stays at 5 or above.
  for (size_t i = 0; i < atoms.size(); ++i) atoms[i].order = 10 - i;
  std::vector<std::string> out;
  for (const StyleAtomOrder& o : sort_style_atoms(table, atoms)) {
    // The result refers to atoms by their index in the input, so `atoms` must not be reordered
    // before this lookup.
    std::string s(atoms[o.index].value_text);
    for (std::string_view c : o.ordered_conditions) {
      s += ':';
      s += c;
    }
    out.push_back(s);
  }
  EXPECT_THAT(out, ElementsAre("d", "c", "b:_hover", "e:sm", "f:_focus:md", "a:md"));
}

// Kinds rank token, keyframe, utility here, and text is compared only within one kind.
TEST(SourceRefOrder, KindThenText) {
  std::vector<SourceRef> refs = {{SourceRefKind::Utility, "a"},
                                 {SourceRefKind::Token, "colors.red"},
                                 {SourceRefKind::Token, "colors.blue"},
                                 {SourceRefKind::Keyframe, "fade"}};
  std::stable_sort(refs.begin(), refs.end(), source_ref_less);
  EXPECT_EQ(refs, (std::vector<SourceRef>{{SourceRefKind::Token, "colors.blue"},
                                          {SourceRefKind::Token, "colors.red"},
                                          {SourceRefKind::Keyframe, "fade"},
                                          {SourceRefKind::Utility, "a"}}));
}

}  // namespace
}  // namespace korvo::stylesheet

namespace korvo::stylesheet {
namespace {

// The sort ranks condition chains once; its order must be the pairwise order.
TEST(UtilityOrder, SortedListAgreesWithThePairwiseOrder) {
  ConditionTable table;
  table.set_condition("hover", ConditionQuery::of_text("&:hover"));
  table.set_condition("dark", ConditionQuery::of_text(".dark &"));
  table.set_condition("before", ConditionQuery::of_text("&::before"));
  table.set_condition_value("md", "@media (min-width: 48rem)");
  table.set_condition_value("sm", "@media (min-width: 30rem)");
  const std::string_view conditions[] = {"_hover", "_dark", "_before", "md", "sm", "@media print", "&:focus", "_x"};
  const std::string_view properties[] = {"margin", "marginLeft", "color", "paddingInline", "--x", "all"};
  std::vector<std::string> texts;
  // All texts exist before the first atom takes its value from them, so no later growth of the
  // vector can move a string that an atom views.
  for (int i = 0; i < 400; ++i) texts.push_back(std::to_string(i % 13));
  std::vector<SortAtom> atoms;
  for (int i = 0; i < 400; ++i) {
    SortAtom a;
    // The strides 7, 5 and 3 share no factor with the lengths 6 and 8, so every property and every
    // condition is used.
    a.property = properties[(i * 7) % 6];
    a.value_kind = i % 5 == 0 ? AtomValueKind::Number : AtomValueKind::String;
    a.value_text = texts[i];
    if (i % 3 != 0) a.conditions.push_back(conditions[(i * 5) % 8]);
    // Chains get zero, one or two conditions. The two picks of one atom always differ: 5i and 3i
    // agree modulo 8 only when i is a multiple of 4, and this line needs i % 4 == 1.
    if (i % 4 == 1) a.conditions.push_back(conditions[(i * 3) % 8]);
    a.important = i % 11 == 0;
    atoms.push_back(std::move(a));
  }
  std::vector<UtilitySortRecord> sorted = sort_utility_atoms(table, atoms);
  ASSERT_EQ(sorted.size(), atoms.size());
  for (size_t i = 1; i < sorted.size(); ++i) {
    // Ties are allowed, since the input contains equal atoms: 1 and 313 match in every field set
    // above, being 312 = 6 * 52 = 8 * 39 = 13 * 24 apart. Only a neighbour that ranks strictly
    // before its predecessor fails.
    EXPECT_FALSE(utility_order_less(sorted[i], sorted[i - 1])) << i;
  }
}

}  // namespace
}  // namespace korvo::stylesheet
