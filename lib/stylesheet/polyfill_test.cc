/*
 * Exercises the polyfill at two depths. Layer numbering, ID counting and suffix placement are
 * called directly with small inputs, while whole sheets go through emit_css and are checked by
 * fragments of their text. The sheet tests build their expected selectors with suffix(), so a
 * rule's rank shows as a count of escaped IDs, and a change in layer numbering shifts those counts
 * throughout.
 */
#include "lib/stylesheet/polyfill.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/stylesheet/css_validity_testing.h"
#include "lib/stylesheet/outputs.h"
#include "lib/stylesheet/sheet_testing.h"

namespace korvo::stylesheet {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::SheetFixture;
using testing::str_atom;

// Each "#\#" adds one ID to the specificity of the :not() around it, so suffix(3) outranks
// suffix(2) whatever classes the selectors hold.
std::string suffix(uint32_t n) {
  std::string s = ":not(";
  for (uint32_t i = 0; i < n; ++i) s += "#\\#";
  return s + ")";
}

TEST(LayerPolyfill, DefaultTableNumbersNestedLayersBeforeTheirParent) {
  Diagnostics diagnostics;
  LayerOrderTable table = build_layer_order({}, kDefaultLayerNames, diagnostics);
  const std::pair<std::string_view, uint32_t> expected[] = {{"reset", 0},
                                                            {"base", 1},
                                                            {"tokens", 2},
                                                            {"recipes.base", 3},
                                                            {"recipes.slots.base", 4},
                                                            {"recipes.slots.variants", 5},
                                                            {"recipes.slots.compound_variants", 6},
                                                            {"recipes.variants", 7},
                                                            {"recipes.compound_variants", 8},
                                                            {"utilities", 9}};
  for (const auto& [path, position] : expected) {
    auto it = table.positions.find(path);
    ASSERT_NE(it, table.positions.end()) << path;
    EXPECT_EQ(it->second, position) << path;
  }
  EXPECT_EQ(table.last, 9u);
  // With no IDs in the selectors one step of rank costs one escaped ID. The multiplier is the
  // largest ID count plus one, so a selector's own IDs can't lift it over the next layer.
  EXPECT_EQ(table.multiplier, 1u);

  PolyfillAnalysis nested;
  // The new child takes 9, the number `utilities` had, and pushes its parent to 10, because rules
  // placed directly in a layer beat those of its nested layers.
  nested.layer_paths.push_back({"utilities", "x"});
  LayerOrderTable with = build_layer_order(nested, kDefaultLayerNames, diagnostics);
  EXPECT_EQ(with.positions.find("utilities.x")->second, 9u);
  EXPECT_EQ(with.positions.find("utilities")->second, 10u);
  // A path the table has never seen still gets a rank, one past the highest number, 10 here.
  EXPECT_EQ(layer_rank(with, std::vector<std::string>{"utilities", "y", "z"}), 11u);
  EXPECT_TRUE(diagnostics.empty());
}

TEST(LayerPolyfill, SelectorIdCounts) {
  // The count is the maximum over the list, not the sum: "#a #b, #c" gives 2, not 3. An ID inside
  // :where() counts 0 because :where() has no specificity.
  const std::pair<std::string_view, uint32_t> cases[] = {
      {"#a #b, #c", 2},      {":is(#a, .b)", 1},   {":where(#a)", 0},       {":nth-child(2n of #a)", 1},
      {":nth-child(2n)", 0}, {"::slotted(#a)", 1}, {":not(:is(#a #b))", 2}, {"", 0}};
  for (const auto& [selector, count] : cases) EXPECT_EQ(selector_id_count(selector), count) << selector;
  // Five thousand open brackets must not exhaust the stack.
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += ":is(";
  deep += "#a";
  for (int i = 0; i < 5000; ++i) deep += ")";
  EXPECT_EQ(selector_id_count(deep), 0u);  // deeper than the nesting bound counts nothing
}

// A pseudo-element has to end its compound, so the suffix goes in front of it, while a
// pseudo-class such as :hover may be followed by :not(). A selector that starts with a combinator
// gets the suffix as a compound of its own in front.
TEST(LayerPolyfill, SuffixLandsAfterTheFirstCompoundOrBeforeAPseudoElement) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {".a .b", ".a:not(#\\#) .b"},       {"p::before", "p:not(#\\#)::before"},
      {".a:hover", ".a:hover:not(#\\#)"}, {"a, b::after", "a:not(#\\#), b:not(#\\#)::after"},
      {"> a", ":not(#\\#)> a"},
  };
  for (const auto& [selector, expected] : cases) EXPECT_EQ(polyfill_specificity_suffix(selector, 1), expected);
}

TEST(LayerPolyfill, SheetHasNoLayersAndLaterLayersOutrankEarlierOnes) {
  SheetFixture f(R"j({"preflight": true, "globalCss": {"body": {"color": "red"}},
    "theme": {"keyframes": {"fade": {"to": {"opacity": 1}}}}})j");
  f.atoms.push_back(str_atom("color", "blue"));
  f.atoms.push_back(str_atom("margin", "1px", {"@media print"}));
  f.atoms.push_back(str_atom("padding", "2px", {}, true));
  CssOutput out = emit_css(f.inputs(), testing::options(false, true, true));
  EXPECT_VALID_CSS(out.css);
  EXPECT_THAT(out.css, Not(HasSubstr("@layer")));
  // Rank 0 needs no suffix, so the first rule of the sheet keeps its bare selector.
  EXPECT_TRUE(out.css.starts_with("html, :host {\n  line-height: 1.5;\n")) << out.css.substr(0, 80);
  EXPECT_THAT(out.css, HasSubstr("body" + suffix(1) + " {\n  color: red;\n}\n"));
  EXPECT_THAT(out.css, HasSubstr(".color_blue" + suffix(9) + " {\n  color: blue;\n}\n"));
  EXPECT_THAT(out.css, HasSubstr("@media print {\n  .\\[\\@media_print\\]\\:margin_1px" + suffix(9)));
  // Important declarations rank the other way: earlier layers must win.
  EXPECT_THAT(out.css, HasSubstr(".padding_2px\\!" + suffix(1) + " {\n  padding: 2px !important;\n}\n"));
  // Keyframe steps aren't selectors; a suffix on "to" would make the step invalid.
  EXPECT_THAT(out.css, HasSubstr("  to {\n    opacity: 1;\n  }\n"));
  // An important rule gets 10 minus its layer's rank: 10 - 0 = 10 here against 10 - 9 = 1 for the
  // utility above.
  EXPECT_THAT(out.css, HasSubstr("[hidden]:where(:not([hidden='until-found']))" + suffix(10) +
                                 " {\n  display: none !important;\n}"));
  // With no "@layer" wrapper to point at, the range starts at the first rule of the layer.
  const auto& utilities = out.layer_ranges[static_cast<size_t>(CascadeLayer::Utilities)];
  ASSERT_TRUE(utilities.has_value());
  EXPECT_TRUE(std::string_view(out.css).substr(utilities->start).starts_with(".padding_2px"));
}

// One source selector with many IDs must not multiply every rule of the sheet.
TEST(LayerPolyfill, IdCountThatFeedsTheMultiplierIsCapped) {
  std::string selector = "&";
  for (int i = 0; i < 200; ++i) selector += " #i" + std::to_string(i);
  SheetFixture f(R"j({"globalCss": {"body": {"color": "red"}}})j");
  f.atoms.push_back(str_atom("color", "blue", {selector}));
  CssOutput out = emit_css(f.inputs(), testing::options(false, false, true));
  EXPECT_VALID_CSS(out.css);
  EXPECT_THAT(testing::codes(out.diagnostics), ::testing::Contains(std::string(kPolyfillIdsCapped)));
  // The 200 IDs count as 8, so the multiplier is 9 and rank 1 gets 1 × 9 escaped IDs. Uncapped,
  // this short body rule would carry 201.
  EXPECT_THAT(out.css, HasSubstr("body" + suffix(kMaxPolyfillIds + 1) + " {"));
  EXPECT_LT(out.css.size(), 20000u);
}

}  // namespace
}  // namespace korvo::stylesheet
