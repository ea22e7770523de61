/*
 * Builds small rule trees and declaration lists by hand and compares the selectors, values, child
 * order or printed CSS they give with literals. The helpers shorten the set-up: one makes a
 * pending declaration, one reduces a list to short strings so that order, value and importance are
 * compared at once, and one prints a tree. insert_rule only adds to a tree, so the tests of
 * merging and sorting run those passes themselves before they look at the result.
 */
#include "lib/stylesheet/style_rules.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/stylesheet/css_validity_testing.h"
#include "lib/stylesheet/rule_cache.h"

namespace korvo::stylesheet {
namespace {

using ::testing::ElementsAre;

// sub_order stays 0, so two declarations made with the same order tie exactly, which is what the
// "unordered" merge case relies on.
PendingDeclaration decl(std::string property, std::string value, uint64_t order = 0, bool important = false) {
  return PendingDeclaration{std::move(property), std::move(value), order, 0, important};
}

// Order numbers are left out of the text, so an expectation says which declarations survived and
// where, not how they ranked. An important red color reads "color:red!".
std::vector<std::string> texts(const std::vector<PendingDeclaration>& list) {
  std::vector<std::string> out;
  for (const auto& d : list) out.push_back(d.property + ":" + d.value + (d.important ? "!" : ""));
  return out;
}

// The writer must be native because finish() returns an error in record mode, and finish() can
// only be called on an rvalue, hence the move.
std::string printed(const RuleGroup& group, bool minify = false) {
  SheetWriter w = SheetWriter::native(minify);
  write_rule_group(w, group);
  return std::move(w).finish().value();
}

// The direct path for a single rule must agree with inserting it into a tree and flattening that,
// down to the hash. The scopes cover no at-rules, two different ones, and one prelude nested in
// itself, where a difference in treating repeats would show.
TEST(SingleCachedRule, IsWhatTheGroupOfItsOneRuleFlattensTo) {
  const RuleScope scopes[] = {
      {".a", {}, true},
      {".b::before", {"@media a", "@supports b"}, false},
      {".c", {"@media a", "@media a"}, true},
  };
  const std::vector<PendingDeclaration> declarations = {decl("color", "red"), decl("margin", "1px", 1, true)};
  for (const RuleScope& scope : scopes) {
    RuleGroup group;
    insert_rule(group, scope, declarations);
    const std::vector<CachedRule> flat = flatten_rule_group(group);
    // Stops the test here if the count is off, since flat[0] is read below.
    ASSERT_EQ(flat.size(), 1u);
    const CachedRule single = single_cached_rule(scope, declarations);
    EXPECT_EQ(single.at_rules, flat[0].at_rules) << scope.selector;
    EXPECT_EQ(single.rule, flat[0].rule) << scope.selector;
    EXPECT_EQ(single.declarations_hash, flat[0].declarations_hash) << scope.selector;
  }
}

TEST(InsertRule, NestsUnderAtRulesInFirstInsertionOrder) {
  RuleGroup root;
  // An empty declaration list still creates the rule and its at-rule path; the result only echoes
  // the scope's plain flag.
  EXPECT_TRUE(insert_rule(root, RuleScope{".a", {"@media a", "@supports b"}, true}, {}));
  EXPECT_FALSE(insert_rule(root, RuleScope{".b::before", {"@media a"}, false},
                           std::vector<PendingDeclaration>{decl("color", "red", 3, true)}));
  insert_rule(root, RuleScope{".c", {}, true}, {});
  // Both scopes that start with "@media a" share one child, and .c adds none because it has no
  // at-rules.
  ASSERT_EQ(root.child_count(), 1u);
  const RuleGroup& media = root.child_at(0);
  EXPECT_EQ(root.child_prelude(0), "@media a");
  ASSERT_EQ(media.rules().size(), 1u);
  // The rank 3 served only to order declarations while building; the finished rule keeps property,
  // value and importance.
  EXPECT_EQ(media.rules()[0], (StyleRule{".b::before", {{"color", "red", true}}, false}));
  ASSERT_NE(media.find_child("@supports b"), nullptr);
  EXPECT_EQ(media.find_child("@supports b")->rules()[0].selector, ".a");
  EXPECT_EQ(root.rules()[0].selector, ".c");
  EXPECT_EQ(root.find_child("@media  a"), nullptr);  // at-rule texts compare exactly
}

TEST(MergeDeclarations, ImportanceThenLaterOrderWins) {
  using L = std::vector<PendingDeclaration>;
  // In the margin case the batch splits into three runs, and the last, with order 3 against 1,
  // takes over the place of the first, so margin stays ahead of padding. In the final case one
  // blue at order 6 replaces both colors of order 5 and lands where the first of them stood.
  struct Case {
    L list, batch;
    std::vector<std::string> expected;
  } cases[] = {
      // One run of consecutive declarations keeps both as fallbacks.
      {{}, {decl("color", "red"), decl("color", "blue")}, {"color:red", "color:blue"}},
      {{decl("color", "red", 1), decl("width", "1px")}, {decl("color", "blue", 2)}, {"color:blue", "width:1px"}},
      {{decl("color", "red", 1, true)}, {decl("color", "blue", 2)}, {"color:red!"}},
      {{decl("color", "red", 1, true)}, {decl("color", "blue", 2, true)}, {"color:blue!"}},
      {{decl("color", "red", 2)}, {decl("color", "blue", 1)}, {"color:red"}},
      {{decl("color", "red", 2)}, {decl("color", "blue", 1, true)}, {"color:blue!"}},
      {{decl("color", "red")}, {decl("color", "blue")}, {"color:blue"}},  // unordered: later wins
      {{}, {decl("margin", "1", 1), decl("padding", "2", 2), decl("margin", "3", 3)}, {"margin:3", "padding:2"}},
      {{decl("a", "1"), decl("color", "red", 5), decl("b", "2"), decl("color", "green", 5)},
       {decl("color", "blue", 6)},
       {"a:1", "color:blue", "b:2"}},
  };
  for (const Case& c : cases) {
    // The merge edits its list in place, so it works on a copy of the constant case.
    L list = c.list;
    merge_declarations(list, c.batch);
    EXPECT_EQ(texts(list), c.expected);
  }
}

TEST(MergeRuleGroup, JoinsAdjacentPlainRulesWithEqualDeclarations) {
  RuleGroup root;
  auto add = [&](std::string selector, bool plain, std::string value, std::vector<std::string> at = {}) {
    insert_rule(root, RuleScope{std::move(selector), std::move(at), plain},
                std::vector<PendingDeclaration>{decl("color", std::move(value))});
  };
  add(".a", true, "red");
  add(".b", true, "red");
  add(".c", true, "red");
  add(".d", true, "blue");
  add(".e", true, "red");
  add(".f::before", false, "red");
  add(".g", true, "red");
  add(".h", true, "red", {"@media x"});
  add(".i", true, "red", {"@media x"});
  merge_rule_group(root);
  std::vector<std::string> selectors;
  for (const StyleRule& r : root.rules()) selectors.push_back(r.selector);
  EXPECT_THAT(selectors, ElementsAre(".a, .b, .c", ".d", ".e", ".f::before", ".g"));
  // The pass also descends into at-rule children, where .h and .i join separately from the root's
  // rules.
  EXPECT_EQ(root.child_at(0).rules()[0].selector, ".h, .i");
}

TEST(RuleGroup, SortsChildrenByAtRuleOrderAndPrintsThemAfterRules) {
  RuleGroup root;
  std::vector<PendingDeclaration> d = {decl("color", "red")};
  // The insertion order is deliberately wrong: 48rem before 40rem, and print before the @supports
  // block inside 40rem, so both levels need sorting.
  insert_rule(root, RuleScope{".md", {"@media (min-width: 48rem)"}, true}, d);
  insert_rule(root, RuleScope{".sm-print", {"@media (min-width: 40rem)", "@media print"}, true}, d);
  insert_rule(root, RuleScope{".sm-sup", {"@media (min-width: 40rem)", "@supports (x: y)"}, true}, d);
  insert_rule(root, RuleScope{".base", {}, true}, d);
  insert_rule(root, RuleScope{".sup", {"@supports (x: y)"}, true}, d);
  sort_rule_group(root);
  EXPECT_EQ(root.child_prelude(0), "@supports (x: y)");
  EXPECT_EQ(root.child_prelude(1), "@media (min-width: 40rem)");
  EXPECT_EQ(root.child_prelude(2), "@media (min-width: 48rem)");
  ASSERT_NE(root.find_child("@media (min-width: 48rem)"), nullptr);  // the index follows the sort
  EXPECT_EQ(root.find_child("@media (min-width: 48rem)")->rules()[0].selector, ".md");
  EXPECT_EQ(root.child_at(1).child_prelude(0), "@supports (x: y)");

  // .base went in fourth but prints first, because a group's own rules come before its children.
  // Within each block the nesting depth sets the indentation.
  std::string css = printed(root);
  EXPECT_EQ(css,
            ".base {\n  color: red;\n}\n"
            "@supports (x: y) {\n  .sup {\n    color: red;\n  }\n}\n"
            "@media (min-width: 40rem) {\n"
            "  @supports (x: y) {\n    .sm-sup {\n      color: red;\n    }\n  }\n"
            "  @media print {\n    .sm-print {\n      color: red;\n    }\n  }\n"
            "}\n"
            "@media (min-width: 48rem) {\n  .md {\n    color: red;\n  }\n}\n");
  EXPECT_VALID_CSS(css);
  EXPECT_VALID_CSS(printed(root, true));
}

// Camel-case and hyphenated spellings must agree, as with lineHeight and line-height. The name is
// matched whole, so "zoomx" gets px although "zoom" does not, and an empty name counts as an
// ordinary property.
TEST(CssNumberValue, PxUnlessZeroCustomOrUnitless) {
  struct Case {
    std::string_view property, number, expected;
  } cases[] = {
      {"zIndex", "10", "10"},
      {"width", "10", "10px"},
      {"width", "0", "0"},
      {"width", "-1.5", "-1.5px"},
      {"--gap", "4", "4"},
      {"lineHeight", "1.5", "1.5"},
      {"line-height", "1.5", "1.5"},
      {"msGridRow", "2", "2"},  // hyphenated as -ms-grid-row
      {"WebkitLineClamp", "3", "3"},
      {"animationIterationCount", "2", "2"},
      {"zoom", "2", "2"},
      {"zoomx", "2", "2px"},
      {"", "1", "1px"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(css_number_value(c.property, c.number), c.expected) << c.property;
  }
}

// The child index is keyed by string views, so lookups after a move hold only if the text they
// view survives it.
TEST(RuleGroup, MovesKeepChildLookupsValid) {
  RuleGroup a;
  a.child("@media print").rules().push_back(StyleRule{".x", {}, true});
  RuleGroup b = std::move(a);
  ASSERT_NE(b.find_child("@media print"), nullptr);
  // Asking for an existing prelude must return the same child and not append a second one, which
  // the count then confirms.
  EXPECT_EQ(&b.child("@media print"), b.find_child("@media print"));
  EXPECT_EQ(b.child_count(), 1u);
}

}  // namespace
}  // namespace korvo::stylesheet
