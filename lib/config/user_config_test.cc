/*
 * Pins down defaults and orderings of the configuration records: what a default-constructed
 * `UserConfig` holds, how the two map types order their entries, and the sequence in which token
 * categories are visited.
 */
#include "lib/config/user_config.h"

#include <gtest/gtest.h>

namespace korvo::config {
namespace {

TEST(UserConfigRecords, DefaultConstructedRecordHoldsTheDefaultsOfAbsentKeys) {
  UserConfig c;
  EXPECT_EQ(c.cwd, "");
  EXPECT_EQ(c.outdir, kDefaultOutdir);
  EXPECT_EQ(c.jsx_factory, "styled");
  EXPECT_EQ(c.separator, "_");
  EXPECT_EQ(c.css_var_root, ":where(:root, :host)");
  EXPECT_TRUE(c.shorthands);
  EXPECT_EQ(c.out_extension, OutExtension::kJs);
  EXPECT_EQ(c.validation, ValidationMode::kWarn);
  EXPECT_EQ(c.layers, default_cascade_layers());
  EXPECT_EQ(c.layers.utilities, "utilities");
  // `std::get<bool>` throws if the variant holds another kind, so this checks the kind as well as
  // the value.
  EXPECT_EQ(std::get<bool>(c.preflight), false);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(c.prefix));
  EXPECT_TRUE(c.static_css.is_null());
  EXPECT_TRUE(c.theme.tokens.colors.empty());
}

TEST(UserConfigRecords, SortedMapsOrderNamesByBytes) {
  // Bytes compare as unsigned: "B" (0x42) precedes "a" (0x61), and "é" (0xC3 0xA9) comes last.
  SortedMap<int> m{{"b", 1}, {"a", 2}, {"ab", 3}, {"B", 4}, {"\xc3\xa9", 5}};
  std::vector<std::string> keys;
  for (const auto& [k, v] : m) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "ab", "b", "\xc3\xa9"}));
}

TEST(UserConfigRecords, OrderedMapKeepsFirstPlaceOnReplace) {
  OrderedMap<int> m;
  m.append("z", 1);
  m.append("a", 2);
  // Replacing "z" changes slot 0 in place; moving it to the end would put "a" first.
  m.insert_or_assign("z", 3);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].first, "z");
  EXPECT_EQ(m[0].second, 3);
  EXPECT_EQ(*m.get("a"), 2);
  EXPECT_EQ(m.get("q"), nullptr);
}

TEST(UserConfigRecords, CategoriesAreVisitedInDeclarationOrder) {
  Tokens t;
  std::vector<std::string_view> keys;
  for_each_category(t, [&](std::string_view key, auto&) { keys.push_back(key); });
  ASSERT_EQ(keys.size(), 23u);
  EXPECT_EQ(keys.front(), "cursor");
  EXPECT_EQ(keys[3], "colors");
  EXPECT_EQ(keys.back(), "containerNames");
}

}  // namespace
}  // namespace korvo::config
