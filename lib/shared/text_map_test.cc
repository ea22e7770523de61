#include "lib/shared/text_map.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace korvo {
namespace {

TEST(UniqueTexts, KeepsTheFirstOfEachTextInOrderBeforeAndAfterItsIndex) {
  UniqueTexts texts;
  std::vector<std::string> expected;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 40; ++i) {
      const std::string text = "_c" + std::to_string(i % 25);
      EXPECT_EQ(texts.insert(text), round == 0 && i < 25) << text;
      if (round == 0 && i < 25) expected.push_back(text);
    }
  }
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.end()), expected);
  EXPECT_EQ(texts.take(), expected);
  EXPECT_TRUE(texts.empty());
  EXPECT_TRUE(texts.insert("_c3"));
  EXPECT_EQ(texts, (UniqueTexts{"_c3", "_c3"}));
}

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
  // find_value answers like find, long keys and short ones alike.
  map.insert_or_assign("paddingInline", "paddingInline");
  for (const char* key : {"p", "bg", "paddingInline", "q", "b1", "paddingInlin", "", "pp"}) {
    const auto it = map.find(key);
    const std::string* value = map.find_value(key);
    ASSERT_EQ(value != nullptr, it != map.end()) << key;
    if (value != nullptr) {
      EXPECT_EQ(*value, it->second) << key;
    }
  }
}

// Every text of up to eight bytes over a small alphabet, held with its own
// value, among the texts that differ from a held one in a single byte (the
// middle bytes the two word reads overlap on, the first, the last) or in
// length; then replaced values and a cleared table.
TEST(ShortTextTable, FindsExactlyTheTextsItHolds) {
  std::vector<std::string> held;
  for (size_t n = 0; n <= 8; ++n) {
    for (char a : {'a', 'b', '\0', '\xff'}) {
      std::string text(n, a);
      for (size_t i = 0; i < n; ++i) {
        if (i % 3 == 1) text[i] = 'z';
      }
      if (std::find(held.begin(), held.end(), text) == held.end()) held.push_back(text);
    }
  }
  ShortTextTable<size_t> table;
  EXPECT_EQ(table.find("a"), nullptr);
  for (size_t i = 0; i < held.size(); ++i) table.insert_or_assign(held[i], i);
  auto holds = [&](const std::string& text) {
    return std::find(held.begin(), held.end(), text) != held.end();
  };
  for (size_t i = 0; i < held.size(); ++i) {
    const size_t* found = table.find(held[i]);
    ASSERT_NE(found, nullptr) << i;
    EXPECT_EQ(*found, i);
    for (size_t at = 0; at < held[i].size(); ++at) {
      std::string near = held[i];
      near[at] = 'q';
      if (!holds(near)) {
        EXPECT_EQ(table.find(near), nullptr) << i << " " << at;
      }
    }
    if (held[i].size() < 8 && !holds(held[i] + "a")) {
      EXPECT_EQ(table.find(held[i] + "a"), nullptr) << i;
    }
  }
  table.insert_or_assign(held[3], 1000);
  EXPECT_EQ(*table.find(held[3]), 1000u);
  EXPECT_EQ(*table.find(held[4]), 4u);
  table.clear();
  EXPECT_EQ(table.find(held[3]), nullptr);
}

}  // namespace
}  // namespace korvo
