/*
 * Checks the tokenizer and the selector joins against small literal inputs. parts_of runs
 * next_selector_part to the end and prints each part as a string, so the tokenizer tests compare
 * readable lists. The other tests call the public functions directly, mostly over tables of cases,
 * and RuleScope's own equality compares selector, at-rules and plain flag together.
 */
#include "lib/stylesheet/selector_parts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvo::stylesheet {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// "Kind:text" for every part, with the name and argument of pseudo parts.
std::vector<std::string> parts_of(std::string_view text) {
  std::vector<std::string> out;
  SelectorParts parts(text);
  while (auto part = next_selector_part(parts)) {
    // Indexed by the enum's numeric value, so the names must stay in the order in which
    // SelectorPartKind declares them.
    static constexpr const char* kKinds[] = {"Comma", "Combinator", "Id", "Pseudo", "Simple"};
    std::string s = kKinds[static_cast<int>(part->kind)];
    s += ':';
    s += text.substr(part->start, part->end - part->start);
    if (part->kind == SelectorPartKind::Pseudo) {
      // Shows is_element, which the colons alone do not decide: ":first-line" prints "element"
      // too.
      s += part->is_element ? " element " : " class ";
      s += part->name;
      if (part->argument) {
        s += '(';
        s += *part->argument;
        s += ')';
      }
    }
    out.push_back(s);
  }
  return out;
}

TEST(SelectorParts, CutsCommasCombinatorsAndCompounds) {
  EXPECT_THAT(parts_of(".a > .b"), ElementsAre("Simple:.a", "Combinator: > ", "Simple:.b"));
  EXPECT_THAT(parts_of(".a .b, #c"), ElementsAre("Simple:.a", "Combinator: ", "Simple:.b", "Comma:,", "Id:#c"));
  // Outer white space gives no parts at all.
  EXPECT_THAT(parts_of("  .a  "), ElementsAre("Simple:.a"));
  EXPECT_THAT(parts_of("div.foo*"), ElementsAre("Simple:div", "Simple:.foo", "Simple:*"));
  // Two combinators in a row come out as two parts, with nothing in between.
  EXPECT_THAT(parts_of("&+~a"), ElementsAre("Simple:&", "Combinator:+", "Combinator:~", "Simple:a"));
  // A lone "#" is Simple. The space after the hex escape "\31" ends the escape and belongs to it,
  // so "x" is still part of the id.
  EXPECT_THAT(parts_of("# #\\31 x"), ElementsAre("Simple:#", "Combinator: ", "Id:#\\31 x"));
  // The escaped dot is part of the name and starts no class.
  EXPECT_THAT(parts_of("\\.a.b"), ElementsAre("Simple:\\.a", "Simple:.b"));
  // The two-byte letter stays whole at the front of the type name.
  EXPECT_THAT(parts_of("\xC3\xA9l.x"), ElementsAre("Simple:\xC3\xA9l", "Simple:.x"));
  EXPECT_THAT(parts_of(""), IsEmpty());
}

TEST(SelectorParts, PseudoPartsWithNamesAndArguments) {
  EXPECT_THAT(parts_of("::part(label)"), ElementsAre("Pseudo:::part(label) element part(label)"));
  EXPECT_THAT(parts_of(":not(:hover)"), ElementsAre("Pseudo::not(:hover) class not(:hover)"));
  EXPECT_THAT(parts_of(":first-line"), ElementsAre("Pseudo::first-line element first-line"));
  // One letter more than the legacy name and it is an ordinary pseudo-class.
  EXPECT_THAT(parts_of(":first-lines"), ElementsAre("Pseudo::first-lines class first-lines"));
  EXPECT_THAT(parts_of(":BEFORE"), ElementsAre("Pseudo::BEFORE element BEFORE"));
  // An unbalanced argument runs to the end of the text.
  EXPECT_THAT(parts_of(":is(.a"), ElementsAre("Pseudo::is(.a class is(.a)"));
}

TEST(SelectorParts, BracketGroupsAreOnePart) {
  // The "]" inside the quotes does not close the attribute.
  EXPECT_THAT(parts_of("[x=\"]\"].a"), ElementsAre("Simple:[x=\"]\"]", "Simple:.a"));
  EXPECT_THAT(parts_of("(a]b"), ElementsAre("Simple:(a]", "Simple:b"));
  EXPECT_THAT(parts_of("[x"), ElementsAre("Simple:[x"));
}

TEST(AncestorContextSelector, TakesTheFirstSelectorWithADetachedAmpersand) {
  using V = std::vector<std::string_view>;
  // The cases cover an attached "&", which is passed over for a later selector, several detached
  // ones in one selector, and an "&" inside a string, which does not count.
  struct Case {
    V selectors;
    std::optional<std::string> expected;
  } cases[] = {
      {{"&:hover", ".dark &"}, ".dark"}, {{"[data-mode=night] &", ".x"}, "[data-mode=night]"},
      {{".a &:hover"}, ".a:hover"},      {{".a & .b &"}, ".a .b"},
      {{"[x='a &'] .b"}, std::nullopt},  {{"  "}, std::nullopt},
      {{"&:hover"}, std::nullopt},       {{}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ancestor_context_selector(c.selectors), c.expected);
  }
}

TEST(ScopedSelectorVariants, AncestorSameElementAndDescendant) {
  std::vector<std::string_view> items = {"a"};
  // A class scope gives all three forms, in this order.
  EXPECT_THAT(scoped_selector_variants(".dark", items), ElementsAre(".dark a", "a.dark", "a .dark"));
  // The universal scope gives the ancestor form only.
  EXPECT_THAT(scoped_selector_variants("*", items), ElementsAre("* a"));
  // A type scope has no same-element form.
  EXPECT_THAT(scoped_selector_variants("html", items), ElementsAre("html a", "a html"));
}

TEST(StripReferenceSelector, RemovesOnlyWholeOccurrences) {
  using V = std::vector<std::string_view>;
  // Besides longer names, the cases cover a reference containing brackets and a comma, quoted
  // text, a doubled reference that leaves nothing, and the empty reference.
  struct Case {
    V items;
    std::string_view reference;
    std::vector<std::string> expected;
  } cases[] = {
      {{".x", ".x .y", " .y.x "}, ".x", {".y", ".y"}},
      // A longer class or type name that merely starts with the reference stays whole.
      {{".darker .y", ".dark-mode", ".dark .y"}, ".dark", {".darker .y", ".dark-mode", ".y"}},
      {{"xhtml .y", "html .y", ".html"}, "html", {"xhtml .y", ".y", ".html"}},
      {{":where(:root, :host) .a", ".b:where(:root, :host)"}, ":where(:root, :host)", {".a", ".b"}},
      {{"[data-x='.dark'] .dark"}, ".dark", {"[data-x='.dark']"}},
      {{".dark.dark", ".dark"}, ".dark", {}},
      {{".a"}, "", {".a"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(strip_reference_selector(c.items, c.reference), c.expected) << c.reference;
  }
}

TEST(ExpandRuleScopes, AppliesLevelsAsACartesianProduct) {
  RuleScope hover{"&:hover", {}, true};
  Condition dark = {{".dark"}};
  // ".dark" has no "&", so it goes in front, and the "&" of the base stays unresolved.
  EXPECT_EQ(expand_rule_scopes(hover, std::vector<Condition>{dark}),
            (std::vector<RuleScope>{{".dark &:hover", {}, true}}));
  Condition print = {{"@media print"}};
  EXPECT_EQ(expand_rule_scopes(hover, std::vector<Condition>{print}),
            (std::vector<RuleScope>{{"&:hover", {"@media print"}, true}}));

  RuleScope base{"&", {}, true};
  std::vector<Condition> levels = {{{"@media print"}}, {{"&:hover"}, {"&::before"}}};
  // The at-rule of the first level reaches both results. The pseudo-element makes only its own
  // scope not plain, since each alternative works on its own copy.
  EXPECT_EQ(expand_rule_scopes(base, levels),
            (std::vector<RuleScope>{{"&:hover", {"@media print"}, true}, {"&::before", {"@media print"}, false}}));

  std::vector<Condition> product = {{{".a &"}, {".b &"}}, {{"&:x"}, {"&:y"}}};
  std::vector<std::string> selectors;
  for (const RuleScope& s : expand_rule_scopes(RuleScope{".r", {}, true}, product)) {
    selectors.push_back(s.selector);
  }
  // The first level varies slowest: both ".a" results come before the ".b" ones.
  EXPECT_THAT(selectors, ElementsAre(".a .r:x", ".a .r:y", ".b .r:x", ".b .r:y"));

  // Two parts in one alternative apply in order; a level without alternatives empties the list.
  std::vector<Condition> two_parts = {{{"&:hover", "@media (x)", ".dark"}}};
  EXPECT_EQ(expand_rule_scopes(base, two_parts), (std::vector<RuleScope>{{".dark &:hover", {"@media (x)"}, true}}));
  EXPECT_THAT(expand_rule_scopes(base, std::vector<Condition>{Condition{}}), IsEmpty());
  // Without levels the base comes back unchanged.
  EXPECT_EQ(expand_rule_scopes(base, {}), std::vector<RuleScope>{base});
}

}  // namespace
}  // namespace korvo::stylesheet
