/*
 * Checks svg_to_data_uri by exact comparison on the three kinds of asset value, so quotes, spacing
 * and the letter case of every escape count as part of the result.
 */
#include "lib/tokens/svg.h"

#include <gtest/gtest.h>

namespace korvo::tokens {
namespace {

config::AssetValue svg(std::string text) { return config::Asset{config::AssetKind::kSvg, std::move(text)}; }
config::AssetValue url(std::string text) { return config::Asset{config::AssetKind::kUrl, std::move(text)}; }

TEST(SvgAssets, PlainAndUrlValues) {
  // Plain text comes back untouched, with no quotes added inside its url().
  EXPECT_EQ(svg_to_data_uri(config::AssetValue(std::string("url(/logo.png)"))), "url(/logo.png)");
  EXPECT_EQ(svg_to_data_uri(url("/logo.png")), "url(\"/logo.png\")");
}

// A URL can hold anything; nothing in it may end the CSS string.
TEST(SvgAssets, UrlTextIsEscapedInsideTheString) {
  EXPECT_EQ(svg_to_data_uri(url("/a\".png")), "url(\"/a\\\".png\")");
  EXPECT_EQ(svg_to_data_uri(url("a\\b")), "url(\"a\\\\b\")");
  // The space after each hex escape ends it: without it, \a followed by b would read as the single
  // code point AB.
  EXPECT_EQ(svg_to_data_uri(url("a\nb\rc\fd")), "url(\"a\\a b\\d c\\c d\")");
  EXPECT_EQ(svg_to_data_uri(url("x\"); color: red; --y: (\"")), "url(\"x\\\"); color: red; --y: (\\\"\")");
}

TEST(SvgAssets, DataUris) {
  // A colour is renamed only when the match ends cleanly: - may follow it, but _ or a further hex
  // digit may not, and an alpha of fe keeps the hex form. A byte order mark is dropped only at the
  // very start; after spaces it is encoded. In an escape, a letter is upper case as first digit
  // and lower case as second, as in %Ef.
  const std::pair<std::string, std::string_view> cases[] = {
      {R"J(<svg><path fill="#FF0000"/></svg>)J",
       "url(\"data:image/svg+xml,%3csvg%3e%3cpath fill='red'/%3e%3c/svg%3e\")"},
      {" a\n\t b ", "url(\"data:image/svg+xml,a b\")"},
      {"#00FFFF #0FF #0fff #00ffffff", "url(\"data:image/svg+xml,aqua aqua aqua aqua\")"},
      {"#000000ff #000f #000000fe", "url(\"data:image/svg+xml,black black %23000000fe\")"},
      {"#FFFA", "url(\"data:image/svg+xml,%23FFFA\")"},
      {"#fff_", "url(\"data:image/svg+xml,%23fff_\")"},
      {"#fff-x", "url(\"data:image/svg+xml,white-x\")"},
      {"#ffffffff0", "url(\"data:image/svg+xml,%23ffffffff0\")"},
      {"#abc", "url(\"data:image/svg+xml,%23abc\")"},
      {"a #", "url(\"data:image/svg+xml,a %23\")"},
      {"50%", "url(\"data:image/svg+xml,50%25\")"},
      {"a&b<c>;", "url(\"data:image/svg+xml,a%26b%3cc%3e%3b\")"},
      {"\xC3\xA9\xE2\x82\xAC", "url(\"data:image/svg+xml,%C3%A9%E2%82%Ac\")"},
      {"\xEF\xBB\xBFx", "url(\"data:image/svg+xml,x\")"},
      {"  \xEF\xBB\xBFx", "url(\"data:image/svg+xml,%Ef%Bb%Bfx\")"},
      {"", "url(\"data:image/svg+xml,\")"},
      {"\xEF\xBB\xBF \n ", "url(\"data:image/svg+xml,\")"},
      {"a\\b\"c", "url(\"data:image/svg+xml,a%5cb'c\")"},
      {"a\xC2\xA0\xE2\x80\xA8z", "url(\"data:image/svg+xml,a z\")"},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(svg_to_data_uri(svg(input)), expected) << input;
}

}  // namespace
}  // namespace korvo::tokens
