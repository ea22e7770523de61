/*
 * Checks the expansion, listing and parsing of token references against one small dictionary that
 * the tests share and none of them changes. Most tests go through the helpers expand and
 * references, which turn results into plain strings that can be compared with literals. The colour
 * tests wrap the same dictionary in a registry, since those functions read their tokens from
 * there. nested_calls builds inputs around kMaxNestingDepth, so the depth tests follow that
 * constant if it changes.
 */
#include "lib/utility/token_references.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "lib/shared/limits.h"
#include "lib/tokens/token.h"

namespace korvo::utility {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct TokenFixture {
  const char* path;
  const char* value;
  const char* var_ref;  // empty for negative tokens
};

std::shared_ptr<const tokens::DesignTokenDictionary> dictionary(std::initializer_list<TokenFixture> fixtures) {
  std::vector<tokens::DesignToken> list;
  for (const TokenFixture& s : fixtures) {
    tokens::DesignToken t;
    const std::string_view path = s.path;
    // A path without a dot makes find return npos, and substr then takes it whole: "colors.red"
    // gives the category "colors", "plain" gives "plain".
    t.category = tokens::parse_token_category(path.substr(0, path.find('.')));
    t.path = path;
    t.value = s.value;
    t.var_ref = s.var_ref;
    // The view is there to test the characters; a bare const char* would compare as a pointer. The
    // negative mark is what makes normal mode write calc(var(--spacing-4) * -1) for spacing.-4
    // instead of a var().
    if (std::string_view(s.var_ref).empty()) tokens::set_token_extension(t, tokens::kExtIsNegative, "true");
    list.push_back(std::move(t));
  }
  return std::make_shared<const tokens::DesignTokenDictionary>(
      tokens::assemble_token_dictionary(std::move(list), tokens::ColorPalettes{}));
}

// Some entries exist for a single rule: colors.fancy has a var() that already holds a fallback,
// opacity.half gives a named alpha, and plain is a token path without a dot. Changing a value here
// changes the expected texts in many tests.
const auto kDictionary = dictionary({
    {"colors.red", "#f00", "var(--colors-red)"},
    {"colors.blue", "#00f", "var(--colors-blue)"},
    {"colors.fancy", "x", "var(--x, y)"},
    {"spacing.4", "1rem", "var(--spacing-4)"},
    {"spacing.-4", "calc(var(--spacing-4) * -1)", ""},
    {"opacity.half", "0.5", "var(--opacity-half)"},
    {"plain", "p", "var(--plain)"},
});

std::string expand(std::string_view text, bool raw = false) {
  return expand_token_references(text, *kDictionary, raw).str();
}

// In braces, spaces around the path are dropped, and a path that names no token comes out as an
// escaped identifier, so colors.nope becomes colors\.nope. An alpha may be a number or an opacity
// token: half has the value 0.5 and so gives 50%. An alpha that is neither, as in colors.red/abc,
// turns the whole content into escaped text. An unclosed brace stays as written.
TEST(ExpandTokenReferences, NormalMode) {
  struct Case {
    const char* in;
    const char* out;
  };
  // For calls, a known path puts the fallback inside its var(), unless that var() has one already
  // (colors.fancy) or the token is negative and has none. An unknown path yields the fallback
  // itself, at each level: token(a, token(b, c)) becomes token(a, c) and then c. A name that
  // merely ends in token, such as my-token, is not a call.
  const Case cases[] = {
      {"1px solid red", "1px solid red"},
      {"{colors.red}", "var(--colors-red)"},
      {"1px solid {colors.red}", "1px solid var(--colors-red)"},
      {"{ colors.red }", "var(--colors-red)"},
      {"{}", ""},
      {"a{ }b", "ab"},
      {"{foo}", "foo"},
      {"{colors.nope}", "colors\\.nope"},
      {"{", "{"},
      {"a {b", "a {b"},
      {"{a} {b", "a {b"},
      {"{{a}}", "{a}"},
      {"{spacing.-4}", "calc(var(--spacing-4) * -1)"},
      {"{colors.red/50}", "color-mix(in oklab, var(--colors-red) 50%, transparent)"},
      {"{colors.red/half}", "color-mix(in oklab, var(--colors-red) 50%, transparent)"},
      {"{x.y/50}", "color-mix(in oklab, x.y 50%, transparent)"},
      {"{colors.red/abc}", "colors\\.red\\/abc"},
      {"token(colors.red)", "var(--colors-red)"},
      {"token( colors.red , blue )", "var(--colors-red, blue)"},
      {"token(colors.nope, blue)", "blue"},
      {"token(colors.nope)", "colors\\.nope"},
      {"token(colors.fancy, z)", "var(--x, y)"},
      {"token(spacing.-4, 1px)", "calc(var(--spacing-4) * -1)"},
      {"token(colors.nope, colors.blue)", "var(--colors-blue)"},
      {"token(a, token(b, c))", "c"},
      {"token(a, token(colors.red, c))", "var(--colors-red, c)"},
      {"token(a, {colors.red})", "var(--colors-red)"},
      {"token(colors.red, calc(1px, 2px))", "var(--colors-red, calc(1px, 2px))"},
      {"mytoken(x)", "mytoken(x)"},
      {"my-token(x)", "my-token(x)"},
      {"my_token(x)", "my_token(x)"},
      {"(token(plain))", "(var(--plain))"},
      {"token(colors.red", "token(colors.red"},
      {"token(colors.red) token(colors.blue)", "var(--colors-red) var(--colors-blue)"},
      {"token(colors.red/50)", "color-mix(in oklab, var(--colors-red) 50%, transparent)"},
  };
  // The input is streamed into the message because every row fails at the same source line.
  for (const Case& c : cases) EXPECT_EQ(expand(c.in), c.out) << c.in;
}

TEST(ExpandTokenReferences, RawModeWritesValuesAndIgnoresModifiersAndFallbacks) {
  EXPECT_EQ(expand("{colors.red}", true), "#f00");
  EXPECT_EQ(expand("{colors.red/50}", true), "#f00");
  // The space before the slash belongs to neither part, so the lookup still finds colors.red.
  EXPECT_EQ(expand("{ colors.red /50}", true), "#f00");
  EXPECT_EQ(expand("token(colors.red, blue)", true), "#f00");
  EXPECT_EQ(expand("token(colors.nope, blue)", true), "blue");
  EXPECT_EQ(expand("{spacing.-4}", true), "calc(var(--spacing-4) * -1)");
  // CSS does not accept var() in a media condition, which is why the value itself has to be
  // written there.
  EXPECT_EQ(expand("@media (min-width: {spacing.4})", true), "@media (min-width: 1rem)");
}

TEST(ExpandTokenReferences, TextsWithoutReferencesAreBorrowed) {
  EXPECT_TRUE(expand_token_references("1px solid", *kDictionary, false).is_borrowed());
  // The brace gets this text past the quick scan, so only its content is checked here, not whether
  // it is borrowed.
  EXPECT_EQ(expand("a { b"), "a { b");
}

TEST(ExpandTokenReferences, CollectsTokensFirstUseFirstAndOnce) {
  // The input names colors.red twice, the second time with an alpha, and colors.nope once. The
  // repeat adds no second entry and the unknown path adds none at all, which leaves three tokens.
  TokenCollector collected;
  const std::string out =
      expand_token_references("{colors.red} token(colors.nope, token(colors.blue)) {colors.red/50} {spacing.4}",
                              *kDictionary, false, &collected)
          .str();
  std::vector<std::string> paths;
  for (const tokens::DesignToken* t : collected) paths.push_back(t->path.str());
  // Braces are expanded over the whole text before the calls.
  EXPECT_THAT(paths, ElementsAre("colors.red", "spacing.4", "colors.blue"));

  // The fallback is resolved before the path, so it is recorded first.
  TokenCollector order;
  expand_token_references("token(colors.red, colors.blue)", *kDictionary, false, &order);
  // Stops the test here on a wrong size, since the next lines index the vector.
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0]->path, "colors.blue");
  EXPECT_EQ(order[1]->path, "colors.red");
}

// A depth of 2 gives "token(a, token(a, blue))". The path a names no token, so a full expansion
// falls through every level to blue.
std::string nested_calls(size_t depth) {
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "token(a, ";
  text += "blue";
  for (size_t i = 0; i < depth; ++i) text += ")";
  return text;
}

// The trailing {colors.red} would expand by itself. That it stays, and that the collector is
// empty, shows that giving up applies to the whole text and leaves no tokens recorded from a
// partial expansion.
TEST(ExpandTokenReferences, FallbacksDeeperThanTheBoundLeaveTheValueAsWritten) {
  EXPECT_EQ(expand(nested_calls(kMaxNestingDepth - 1)), "blue");
  const std::string deep = nested_calls(kMaxNestingDepth + 1) + " {colors.red}";
  TokenCollector collected;
  EXPECT_EQ(expand_token_references(deep, *kDictionary, false, &collected).view(), deep);
  EXPECT_THAT(collected, IsEmpty());
}

// Gives each span as "path@start". The check inside the loop ties the offsets to the path, so the
// tests need only state where a path starts.
std::vector<std::string> references(std::string_view text) {
  std::vector<std::string> out;
  for (const TokenReferenceSpan& s : token_references_in(text, *kDictionary)) {
    EXPECT_EQ(text.substr(s.start, s.end - s.start), s.path);
    out.push_back(std::string(s.path) + "@" + std::to_string(s.start));
  }
  return out;
}

// Offsets point at the path itself, past the opening and any spaces, and leave out the modifier:
// in "{ colors.red / 50 }" the path starts at byte 2. In "token(a, token(b, c))" the inner path is
// at 9 + 6 = 15, and the plain fallback c is not listed. {nope} is skipped because it has no dot
// and names no token, while {plain} names one.
TEST(TokenReferencesIn, ListsPathsInPositionOrder) {
  EXPECT_THAT(references("1px solid red"), IsEmpty());
  EXPECT_THAT(references("{colors.nope}"), ElementsAre("colors.nope@1"));
  EXPECT_THAT(references("{nope}"), IsEmpty());
  EXPECT_THAT(references("{plain}"), ElementsAre("plain@1"));
  EXPECT_THAT(references("{ colors.red / 50 }"), ElementsAre("colors.red@2"));
  EXPECT_THAT(references("{}"), IsEmpty());
  EXPECT_THAT(references("token(a, token(b, c))"), ElementsAre("a@6", "b@15"));
  EXPECT_THAT(references("token(x) {colors.red} token(y"), ElementsAre("x@6", "colors.red@10"));
  EXPECT_THAT(references("{a.b} {c"), ElementsAre("a.b@1"));
  EXPECT_THAT(references("mytoken(x)"), IsEmpty());
  EXPECT_THAT(references("token(, x)"), IsEmpty());
}

// Unlike expansion, which gives up on the whole text, listing keeps the paths found down to the
// bound. Each level holds one path, so the count equals the number of levels visited.
TEST(TokenReferencesIn, DeepFallbacksStopAtTheBound) {
  const std::string deep = nested_calls(kMaxNestingDepth + 10);
  EXPECT_EQ(token_references_in(deep, *kDictionary).size(), kMaxNestingDepth);
}

// Every length around the word-sized loads, the character at every place,
// and bytes one off from either character, against a plain search.
TEST(MayHoldTokenReference, FindsABraceOrParenAtEveryPlace) {
  // Lengths below 8 take the short-text branch. Longer ones take the word loop and then a last
  // load that overlaps it unless the length is a multiple of 8.
  for (size_t n = 0; n <= 40; ++n) {
    const std::string plain(n, 'a');
    EXPECT_FALSE(may_hold_token_reference(plain)) << n;
    std::string near(n, '\0');
    // z and | are the neighbours of the brace, ' and ) those of the parenthesis. The last two
    // bytes have their high bit set, the bit the word test reads its answer from.
    for (size_t i = 0; i < n; ++i) near[i] = "z|'')*\x80\xff"[i % 8];
    EXPECT_FALSE(may_hold_token_reference(near)) << n;
    for (size_t at = 0; at < n; ++at) {
      for (const char c : {'{', '('}) {
        std::string text = plain;
        text[at] = c;
        EXPECT_TRUE(may_hold_token_reference(text)) << n << " " << at << " " << c;
        // Seen only through its own view: the byte after the view is not read.
        EXPECT_FALSE(may_hold_token_reference(std::string_view(text).substr(0, at))) << n << " " << at;
      }
    }
  }
}

// Only the first free slash splits, so the rest may hold more of them: "a/b/c" gives "a" and
// "b/c". A closing bracket with no opening one does not hide the slash after it.
TEST(SplitAlphaModifier, SkipsQuotesBracketsAndEscapes) {
  using Parts = std::optional<std::pair<std::string_view, std::string_view>>;
  EXPECT_EQ(split_alpha_modifier("red/50"), Parts({"red", "50"}));
  EXPECT_EQ(split_alpha_modifier("a/b/c"), Parts({"a", "b/c"}));
  EXPECT_EQ(split_alpha_modifier("calc(1/2)"), std::nullopt);
  EXPECT_EQ(split_alpha_modifier("[1/2]/3"), Parts({"[1/2]", "3"}));
  EXPECT_EQ(split_alpha_modifier("'a/b'"), std::nullopt);
  EXPECT_EQ(split_alpha_modifier("a\\/b"), std::nullopt);
  EXPECT_EQ(split_alpha_modifier(")/x"), Parts({")", "x"}));
  EXPECT_EQ(split_alpha_modifier("red"), std::nullopt);
}

// A segment may hold a hyphen but not end in one before the dot, and the path may not start with a
// digit or a dot. Outer spaces and a modifier are allowed.
TEST(LooksLikeTokenPath, NeedsADottedSegmentOfWordCharacters) {
  EXPECT_TRUE(looks_like_token_path("colors.red"));
  EXPECT_TRUE(looks_like_token_path("a.b-c"));
  EXPECT_TRUE(looks_like_token_path("_x.y"));
  EXPECT_TRUE(looks_like_token_path(" colors.red/50 "));
  EXPECT_FALSE(looks_like_token_path("red"));
  EXPECT_FALSE(looks_like_token_path("1.5"));
  EXPECT_FALSE(looks_like_token_path(".red"));
  EXPECT_FALSE(looks_like_token_path("a.b c"));
  EXPECT_FALSE(looks_like_token_path("a-.b"));
  EXPECT_FALSE(looks_like_token_path(""));
}

UtilityRegistry registry_with(std::shared_ptr<const tokens::DesignTokenDictionary> d) {
  UtilityRegistry r;
  r.tokens = std::move(d);
  return r;
}

// A short name is looked up among the colors, so red finds colors.red, while a full path is taken
// as it is. A plain CSS colour is mixed too but has no token to report. Without a dictionary there
// is no result.
TEST(ColorWithAlpha, ResolvesColorTokensPathsAndPlainColors) {
  const UtilityRegistry r = registry_with(kDictionary);
  const auto red = resolve_color_with_alpha(r, "red/50");
  ASSERT_TRUE(red);
  EXPECT_EQ(red->css, "color-mix(in oklab, var(--colors-red) 50%, transparent)");
  ASSERT_NE(red->token, nullptr);
  EXPECT_EQ(red->token->path, "colors.red");

  const auto path = resolve_color_with_alpha(r, "colors.blue/half");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->css, "color-mix(in oklab, var(--colors-blue) 50%, transparent)");
  EXPECT_EQ(path->token->path, "colors.blue");

  const auto hex = resolve_color_with_alpha(r, "#ff0000/50");
  ASSERT_TRUE(hex);
  EXPECT_EQ(hex->css, "color-mix(in oklab, #ff0000 50%, transparent)");
  EXPECT_EQ(hex->token, nullptr);

  EXPECT_FALSE(resolve_color_with_alpha(r, "brand.primary/50"));  // a path that names no token
  EXPECT_FALSE(resolve_color_with_alpha(r, "red/abc"));
  EXPECT_FALSE(resolve_color_with_alpha(r, "red"));
  EXPECT_FALSE(resolve_color_with_alpha(UtilityRegistry{}, "red/50"));
}

// The answer is about the modifier, not about whether the value names a token: red/50 gives false
// because it resolves, and red because it has no modifier.
TEST(IsTokenValue, TrueOnlyForModifiersThatDoNotResolve) {
  const UtilityRegistry r = registry_with(kDictionary);
  EXPECT_FALSE(is_token_value(r, "red/50"));
  EXPECT_FALSE(is_token_value(r, "green/50 !important"));  // the text green at 50%
  EXPECT_TRUE(is_token_value(r, "green/abc"));
  EXPECT_TRUE(is_token_value(r, "brand.primary/50"));
  EXPECT_FALSE(is_token_value(r, "red"));
  EXPECT_FALSE(is_token_value(UtilityRegistry{}, "green/abc"));
}

TEST(ResolveTokenPath, NormalAndRawLookups) {
  EXPECT_EQ(resolve_token_path("colors.red", *kDictionary, false)->view(), "var(--colors-red)");
  EXPECT_EQ(resolve_token_path("colors.red", *kDictionary, true)->view(), "#f00");
  EXPECT_EQ(resolve_token_path("spacing.-4", *kDictionary, false)->view(), "calc(var(--spacing-4) * -1)");
  // Normal mode needs a usable alpha and finds none in x; raw mode, on the next line, ignores the
  // modifier and returns the value.
  EXPECT_FALSE(resolve_token_path("colors.red/x", *kDictionary, false));
  EXPECT_EQ(resolve_token_path("colors.red /x", *kDictionary, true)->view(), "#f00");
  EXPECT_FALSE(resolve_token_path("nope", *kDictionary, false));
}

}  // namespace
}  // namespace korvo::utility
