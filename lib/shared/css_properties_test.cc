/*
 * Checks which style keys count as CSS properties and where the sorted table has its landmarks.
 */
#include "lib/shared/css_properties.h"

#include <string>

#include <gtest/gtest.h>

namespace korvo {
namespace {

// "--" alone already counts as a custom property, and "@" counts anywhere in a key, as in "a@b".
// "zoomx" and "colorx" make sure that a known name as a mere prefix is not enough.
TEST(IsCssProperty, KnownCustomNestedAndOther) {
  const struct {
    std::string_view name;
    bool known;
  } cases[] = {
      {"", false},
      {"-", false},
      {"--", true},
      {"--x", true},
      {"&:hover", true},
      {"& > p", true},
      {"@media (min-width: 1px)", true},
      {"a@b", true},
      {"x", true},
      {"y", true},
      {"d", true},
      {"all", true},
      {"X", false},
      {"backgroundColor", true},
      {"WebkitLineClamp", true},
      {"background-color", false},
      {"BackgroundColor", false},
      {"webkitLineClamp", false},
      {"WebkitAppearance", true},
      {"zoom", true},
      {"zoomx", false},
      {"zIndex", true},
      {"imageRendering", true},
      {"colorx", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_css_property(c.name), c.known) << c.name;
}

TEST(KnownCssProperties, TableOrder) {
  const auto table = known_css_properties();
  ASSERT_EQ(table.size(), 560u);
  EXPECT_EQ(table.front(), "WebkitAppearance");
  EXPECT_EQ(table[280], "imageRendering");
  EXPECT_EQ(table.back(), "zoom");
  // Entries 28 and 29 mark the border between the 29 "Webkit" names and the rest, as upper-case
  // letters sort first in byte order. Adding a name shifts these positions and the size.
  EXPECT_EQ(table[28], "WebkitUserSelect");
  EXPECT_EQ(table[29], "accentColor");
  for (std::string_view name : table) EXPECT_TRUE(is_css_property(name)) << name;
}

}  // namespace
}  // namespace korvo
