#include "lib/shared/text_map.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace korvo {
namespace {

TEST(TextShapeFilter, NeverTurnsAwayATextItHolds) {
  // First bytes that share their low six bits ("_" and the unit separator,
  // "p" and "0"), lengths past the 31 the filter tells apart, the empty text.
  const std::vector<std::string> held = {"_hover", "p", "", std::string(40, 'x'), "\x1f" "abcde"};
  TextShapeFilter filter;
  for (const std::string& text : held) filter.add(text);
  for (const std::string& text : held) EXPECT_TRUE(filter.may_contain(text)) << text;
  // Same shape as a held text: let through for the real lookup to decide.
  EXPECT_TRUE(filter.may_contain("_focus"));
  EXPECT_TRUE(filter.may_contain("0"));
  EXPECT_TRUE(filter.may_contain(std::string(35, 'x')));
  // Another first byte or length: certainly absent.
  EXPECT_FALSE(filter.may_contain("color"));
  EXPECT_FALSE(filter.may_contain("px"));
  EXPECT_FALSE(filter.may_contain("_hov"));
  filter.clear();
  EXPECT_FALSE(filter.may_contain("_hover"));
}

TEST(FilteredTextMap, AnswersLikeItsMap) {
  FilteredTextMap<std::string> map;
  EXPECT_TRUE(map.empty());
  map.insert_or_assign("p", "padding");
  map.insert_or_assign(std::string("bg"), "backgroundColor");
  map.insert_or_assign("p", "paddingBlock");  // replaced, not added
  EXPECT_EQ(map.size(), 2u);
  ASSERT_NE(map.find("p"), map.end());
  EXPECT_EQ(map.find("p")->second, "paddingBlock");
  EXPECT_TRUE(map.contains("bg"));
  // Absent keys, turned away by the filter or let through to the map ("b1"
  // has the shape of "bg").
  for (const char* absent : {"q", "b1", "background", "", "pp"}) {
    EXPECT_EQ(map.find(absent), map.end()) << absent;
    EXPECT_FALSE(map.contains(absent)) << absent;
  }
  size_t seen = 0;
  for (const auto& [key, value] : map) seen += key.size();
  EXPECT_EQ(seen, 3u);
}

}  // namespace
}  // namespace korvo
