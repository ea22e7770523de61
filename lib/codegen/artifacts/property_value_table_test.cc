/*
 * Checks the property value table through its public lookups, against pinned counts and sample
 * names. Rows are fetched by name or walked in full, the keyword-only list is crossed with
 * known_css_properties(), and the rules for shared lists and closed rows are tried on chosen
 * kinds. The tests share no state and run in any order, but their numbers are tied together:
 * adding a row moves both the total of 286 and the count of its kind.
 */
#include "lib/codegen/artifacts/property_value_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "lib/shared/css_properties.h"

namespace korvo::codegen {
namespace {

TEST(PropertyValueTable, FindsRowsByExactName) {
  struct Case {
    std::string_view name;
    bool found;
    PropertyValueKind kind;
  };
  // The misses rule out looser matching: "Color" would pass if case were folded, and "zoomz" if a
  // prefix were enough. "zoomz" also sorts after the last row, so it tries the end of the table.
  const Case cases[] = {
      {"accentColor", true, PropertyValueKind::kColor},  // first row
      {"zoom", true, PropertyValueKind::kNumeric},       // last row
      {"display", true, PropertyValueKind::kKeywords},
      {"borderStyle", true, PropertyValueKind::kLineStyle},
      {"overflowInline", true, PropertyValueKind::kOverflowShort},
      {"Color", false, {}},
      {"--brand", false, {}},
      {"", false, {}},
      {"zoomz", false, {}},
      {"boxSizing", false, {}},  // keyword-only, but without a row
  };
  for (const Case& c : cases) {
    const PropertyValueRow* row = strict_property_value_type(c.name);
    // A wrong hit or miss ends the test here, so the null check below only tells expected misses
    // from expected hits.
    ASSERT_EQ(row != nullptr, c.found) << c.name;
    if (row) {
      EXPECT_EQ(row->property, c.name);
      EXPECT_EQ(row->kind, c.kind) << c.name;
    }
  }
}

TEST(PropertyValueTable, RowsAreSortedKnownPropertiesWithTheDocumentedKinds) {
  const auto rows = property_value_rows();
  ASSERT_EQ(rows.size(), 286u);
  // operator[] starts a kind at zero. A kind without rows therefore stays out of the map and fails
  // the comparison with the expected counts.
  std::map<PropertyValueKind, int> by_kind;
  int open_keyword_rows = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const PropertyValueRow& row = rows[i];
    // The comparison is strict, so a duplicate name fails as well as a wrong order. The first row
    // has nothing before it to compare with.
    if (i > 0) {
      EXPECT_LT(rows[i - 1].property, row.property);
    }
    EXPECT_TRUE(is_css_property(row.property)) << row.property;
    EXPECT_TRUE(std::find(known_css_properties().begin(), known_css_properties().end(), row.property) !=
                known_css_properties().end())
        << row.property;
    ++by_kind[row.kind];
    if (row.kind == PropertyValueKind::kKeywords) {
      ASSERT_FALSE(row.keywords.empty()) << row.property;
      // The inverted comparison stops at the first pair that does not ascend: "a", "a" stops it,
      // "a", "b" does not. Reaching the end is the passing case.
      EXPECT_TRUE(std::adjacent_find(row.keywords.begin(), row.keywords.end(),
                                     [](auto a, auto b) { return !(a < b); }) == row.keywords.end())
          << row.property << " keywords must be sorted and distinct";
      open_keyword_rows += row.open;
    } else {
      EXPECT_TRUE(row.keywords.empty()) << row.property;
    }
    if (row.open) {
      EXPECT_TRUE(row.kind == PropertyValueKind::kKeywords || row.kind == PropertyValueKind::kLineStyle ||
                  row.kind == PropertyValueKind::kOverflow || row.kind == PropertyValueKind::kOverscrollBehavior)
          << row.property;
    }
  }
  // 71 of the 117 keyword rows are open, which leaves 46 closed. Open rows of other kinds are not
  // counted here.
  EXPECT_EQ(open_keyword_rows, 71);
  // The counts add up to 286, the size asserted above, so moving a row from one kind to another
  // changes two of them.
  const std::map<PropertyValueKind, int> expected = {
      {PropertyValueKind::kKeywords, 117},
      {PropertyValueKind::kLength, 88},
      {PropertyValueKind::kColor, 23},
      {PropertyValueKind::kNumeric, 8},
      {PropertyValueKind::kZIndex, 1},
      {PropertyValueKind::kBackgroundSize, 2},
      {PropertyValueKind::kFontSize, 1},
      {PropertyValueKind::kFontWeight, 1},
      {PropertyValueKind::kLineWidth, 13},
      {PropertyValueKind::kPosition, 7},
      {PropertyValueKind::kFontFamily, 1},
      {PropertyValueKind::kLineStyle, 12},
      {PropertyValueKind::kRepeatStyle, 2},
      {PropertyValueKind::kFontStretch, 2},
      {PropertyValueKind::kOverflow, 3},
      {PropertyValueKind::kOverflowShort, 2},
      {PropertyValueKind::kOverscrollBehavior, 3},
  };
  EXPECT_EQ(by_kind, expected);
}

TEST(PropertyValueTable, RowsWithOneKeywordListShareIt) {
  // Rows listed together share one list, so their PropertyValueMap entries can
  // refer to one another.
  const std::pair<std::string_view, std::string_view> pairs[] = {
      {"breakAfter", "breakBefore"},         {"alignContent", "placeContent"},  {"listStyleImage", "listStyleType"},
      {"pageBreakAfter", "pageBreakBefore"}, {"cornerShape", "cornerTopShape"},
  };
  for (const auto& [a, b] : pairs) {
    const PropertyValueRow* ra = strict_property_value_type(a);
    const PropertyValueRow* rb = strict_property_value_type(b);
    ASSERT_TRUE(ra && rb) << a << " " << b;
    // The four-iterator form compares lengths too, so a list that is merely a prefix of the other
    // fails. It compares text, not addresses.
    EXPECT_TRUE(std::equal(ra->keywords.begin(), ra->keywords.end(), rb->keywords.begin(), rb->keywords.end()));
  }
  EXPECT_EQ(strict_property_value_type("alignContent")->open, true);
  EXPECT_EQ(strict_property_value_type("breakAfter")->open, false);
  const auto scrollbar = strict_property_value_type("scrollbarGutter")->keywords;
  EXPECT_EQ(scrollbar.back(), "stable both-edges");  // keywords may hold a blank
}

TEST(PropertyValueTable, KeywordOnlyPropertiesAreExactNames) {
  const std::string_view listed[] = {"alignContent", "all",      "boxSizing",  "display",
                                     "overflowY",    "position", "visibility", "wordBreak"};
  for (std::string_view name : listed) EXPECT_TRUE(is_keyword_only_property(name)) << name;
  const std::string_view unlisted[] = {"color", "Display", "displays", "", "width", "textAlign"};
  for (std::string_view name : unlisted) EXPECT_FALSE(is_keyword_only_property(name)) << name;

  int listed_known = 0;
  int without_row = 0;
  for (std::string_view name : known_css_properties()) {
    if (!is_keyword_only_property(name)) continue;
    ++listed_known;
    without_row += strict_property_value_type(name) == nullptr;
  }
  // 62 is the whole keyword-only list, so each of its names is also a known property. Taking away
  // the 24 without a row leaves 38 that have one.
  EXPECT_EQ(listed_known, 62);
  EXPECT_EQ(without_row, 24);
}

TEST(PropertyValueTable, SharedListsAndClosedRows) {
  EXPECT_EQ(shared_keywords(PropertyValueKind::kLineStyle).size(), 10u);
  EXPECT_EQ(shared_keywords(PropertyValueKind::kRepeatStyle).size(), 6u);
  EXPECT_EQ(shared_keywords(PropertyValueKind::kFontStretch).size(), 9u);
  EXPECT_EQ(shared_keywords(PropertyValueKind::kOverflow).front(), "-moz-hidden-unscrollable");
  EXPECT_EQ(shared_keywords(PropertyValueKind::kOverflowShort).size(), 5u);
  EXPECT_EQ(shared_keywords(PropertyValueKind::kOverscrollBehavior).size(), 3u);
  EXPECT_TRUE(shared_keywords(PropertyValueKind::kLength).empty());
  EXPECT_TRUE(shared_keywords(PropertyValueKind::kKeywords).empty());

  // False comes about in two ways: the row is open, as borderStyle of kind kLineStyle must be, or
  // its kind has no closed form.
  const std::pair<std::string_view, bool> closed[] = {
      {"position", true},      {"display", false},       {"overflowX", true},         {"overflow", false},
      {"overflowBlock", true}, {"borderTopStyle", true}, {"borderStyle", false},      {"overscrollBehaviorX", true},
      {"width", false},        {"color", false},         {"backgroundRepeat", false},
  };
  // The lookup is dereferenced without a null check, so a name added to this list must have a row.
  for (const auto& [name, want] : closed) {
    EXPECT_EQ(is_closed_row(*strict_property_value_type(name)), want) << name;
  }
}

}  // namespace
}  // namespace korvo::codegen
