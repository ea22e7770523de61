/*
 * Pins the results of selector_rank() and pseudo_class_weight() as literal numbers, so a change to
 * a weight or to a counting rule shows up as a changed figure. The first tests cover ordinary
 * selectors and single names. The later ones push at limits: a counter that is full, long padded
 * text, and arguments nested up to and past the bound.
 */
#include "lib/stylesheet/selector_rank.h"

#include <gtest/gtest.h>

#include <string>

namespace korvo::stylesheet {
namespace {

// Arguments follow the field order of SelectorRank, weight first and then specificity, because the
// braces fill the fields by position.
SelectorRank rank_of(uint16_t weight, uint16_t ids, uint16_t classes, uint16_t types, bool pseudo = false) {
  return SelectorRank{weight, ids, classes, types, pseudo};
}

TEST(SelectorRank, SpecificityWeightAndPseudoElements) {
  struct Case {
    std::string_view selector;
    SelectorRank expected;
  } cases[] = {
      {"", rank_of(0, 0, 0, 0)},
      {".a, #b", rank_of(0, 1, 0, 0)},
      {"&:hover", rank_of(140, 0, 2, 0)},
      {"&:focus", rank_of(150, 0, 2, 0)},
      {":where(.a:hover)", rank_of(180, 0, 0, 0)},
      {":has(.a:hover)", rank_of(45, 0, 2, 0)},
      {":is(#a, .b:hover)", rank_of(180, 1, 0, 0)},
      {":not(.a)", rank_of(40, 0, 1, 0)},
      {":host(.a)", rank_of(40, 0, 2, 0)},
      {":nth-child(2n+1 of .a)", rank_of(60, 0, 2, 0)},
      {":nth-child(2n+1)", rank_of(60, 0, 1, 0)},
      {":nth-last-child(2n OF #a)", rank_of(61, 1, 1, 0)},
      {":nth-child(2n of )", rank_of(60, 0, 1, 0)},
      {":-webkit-autofill", rank_of(110, 0, 1, 0)},
      {":-moz-focusring", rank_of(160, 0, 1, 0)},
      {":foo", rank_of(40, 0, 1, 0)},
      {":lang(en)", rank_of(51, 0, 1, 0)},
      {"::before", rank_of(0, 0, 0, 1, true)},
      {":before", rank_of(0, 0, 0, 1, true)},
      {"::slotted(.a)", rank_of(0, 0, 1, 1, true)},
      {"div > p ~ *", rank_of(0, 0, 0, 2)},
      {"[x] (y) \\61", rank_of(0, 0, 1, 1)},
      {".a:hover, .b::after", rank_of(140, 0, 2, 0, true)},
  };
  // Weight and specificity may come from different items: ":is(#a, .b:hover)" expects weight 180,
  // which is 40 for :is plus 140 from the hover item, together with one id from the other item.
  for (const Case& c : cases) {
    EXPECT_EQ(selector_rank(c.selector), c.expected) << c.selector;
  }
}

TEST(SelectorRank, PseudoClassWeightsMatchCaseInsensitively) {
  EXPECT_EQ(pseudo_class_weight("HOVER"), 140);
  EXPECT_EQ(pseudo_class_weight("focus-visible"), 160);
  EXPECT_EQ(pseudo_class_weight("picture-in-picture"), 120);
  EXPECT_EQ(pseudo_class_weight("active"), 170);
  EXPECT_EQ(pseudo_class_weight("where"), 40);
  EXPECT_EQ(pseudo_class_weight("hove"), 40);
  EXPECT_EQ(pseudo_class_weight(std::string(100, 'a')), 40);
}

TEST(SelectorRank, CountsSaturateInsteadOfWrapping) {
  std::string ids;
  // 70000 ids do not fit a uint16_t; a counter that wrapped would show 70000 - 65536 = 4464.
  for (int i = 0; i < 70000; ++i) ids += "#a";
  EXPECT_EQ(selector_rank(ids).ids, 65535);
}

// Long selectors have their brackets matched once up front; leading white space
// changes nothing in a rank, so padded and bare selectors must rank alike.
TEST(SelectorRank, LongSelectorsRankLikeShortOnes) {
  for (std::string_view s :
       {":is(.a, #b:hover)", ":is([x=\")\"], #b)", ":is(\")\" #a)", ":where(:is(a, (b]), :focus)", ":is(/* ) */ #a)",
        ":not(:is(#a", "::slotted(:nth-child(2n of #a, .b))", ":host(:is(a\\) #b))"}) {
    std::string padded = std::string(300, ' ') + std::string(s);
    EXPECT_EQ(selector_rank(padded), selector_rank(s)) << s;
  }
}

// Condition keys come from source files: nesting past the system bound ranks as
// zero instead of recursing until the stack runs out.
TEST(SelectorRank, DeepArgumentNestingIsBounded) {
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += ":is(";
    s += "#a";
    for (int i = 0; i < depth; ++i) s += ")";
    return s;
  };
  EXPECT_EQ(selector_rank(nested(10)).ids, 1);
  EXPECT_EQ(selector_rank(nested(1000)).ids, 1);
  EXPECT_EQ(selector_rank(nested(1001)).ids, 0);
  // Each of the 1001 :is() still adds its 40, giving 40040, which fits a uint16_t. Only the id
  // inside the innermost one is lost.
  EXPECT_EQ(selector_rank(nested(1001)).weight, 40 * 1001);
  std::string unbalanced;
  // Each round opens three brackets and closes none, so the text ends with 15000 of them
  // unmatched.
  for (int i = 0; i < 5000; ++i) unbalanced += "::slotted(:nth-child(n of :host(";
  EXPECT_TRUE(selector_rank(unbalanced).has_pseudo_element);
}

}  // namespace
}  // namespace korvo::stylesheet
