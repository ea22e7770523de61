/*
 * Checks the token build from end to end: each test fills a user configuration, mostly from JSON
 * text, runs token_dictionary_from_config and looks at the dictionary, the error or the warnings.
 * Many tests compare a flat listing of the records, so they fix the order of tokens as well as
 * their content. Colour palettes are on by default and can add records of their own, so some tests
 * turn them off to keep the expected listing short.
 */
#include "lib/tokens/from_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/shared/text.h"
#include "lib/tokens/test_support.h"

namespace korvo::tokens {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using testing::semantic_tree;
using testing::tree;

// path, value, condition ("-" when none) of every record, in order.
std::vector<std::string> listing(const DesignTokenDictionary& d) {
  // A missing condition shows as "-", so a record without one can't be mistaken for one whose
  // condition is empty.
  std::vector<std::string> out;
  for (const DesignToken& t : d.tokens()) {
    out.push_back(t.path.str() + " = " + t.value.str() + " @ " + (t.condition ? t.condition->str() : "-"));
  }
  return out;
}

// Uses EXPECT, as the ASSERT macros need a function that returns void. The pointer can therefore
// be null after a failure, and callers assert it before they use it.
std::shared_ptr<const DesignTokenDictionary> build_ok(const config::UserConfig& config) {
  TokenBuildOutcome outcome = token_dictionary_from_config(config);
  EXPECT_FALSE(outcome.error) << (outcome.error ? outcome.error->display() : "");
  EXPECT_TRUE(outcome.dictionary);
  return outcome.dictionary;
}

TEST(TokenBuild, NoTokensGivesNoDictionary) {
  config::UserConfig config;
  // The base breakpoint makes no token, so a theme that has only this one counts as a theme
  // without tokens. That is no error and gives no warning.
  config.theme.breakpoints["base"] = "0px";
  const TokenBuildOutcome outcome = token_dictionary_from_config(config);
  EXPECT_FALSE(outcome.error);
  EXPECT_FALSE(outcome.dictionary);
  EXPECT_THAT(outcome.diagnostics, IsEmpty());
}

TEST(TokenBuild, PlainTokensInCategoryAndConfigurationOrder) {
  config::UserConfig config;
  config.theme.color_palette.enabled = false;
  // The categories are filled in a different order than they are listed below: zIndex is set third
  // and comes out first. The order comes from the category list, and only the custom categories
  // keep the order in which they were appended.
  auto& t = config.theme.tokens;
  t.colors = tree<std::string>(R"J({"red": {"500": {"value": "#f00"}, "DEFAULT": {"value": "#e00"}}})J");
  t.spacing = tree<config::StringOrNumber>(R"J({"4": {"value": 16}})J");
  t.z_index = tree<config::StringOrNumber>(R"J({"modal": {"value": 1000}})J");
  t.fonts = tree<config::FontValue>(R"J({"body": {"value": ["Inter", "sans-serif"]}})J");
  t.custom_categories.append("transitions", tree<config::StringOrNumber>(R"J({"fast": {"value": "1s"}})J"));
  t.custom_categories.append("motion", tree<config::StringOrNumber>(R"J({"slow": {"value": 2}})J"));
  t.container_names = tree<std::string>(R"J({"sidebar": {"value": "sidebar"}})J");
  const auto d = build_ok(config);
  ASSERT_TRUE(d);
  // The derived spacing.-4 stands at the very end, after the custom categories, because negative
  // tokens are added once all trees have been read. The DEFAULT key is gone from colors.red, and
  // the font list is joined with commas.
  EXPECT_THAT(listing(*d), ElementsAre("zIndex.modal = 1000 @ -", "colors.red.500 = #f00 @ -", "colors.red = #e00 @ -",
                                       "fonts.body = Inter, sans-serif @ -", "spacing.4 = 16 @ -",
                                       "containerNames.sidebar = sidebar @ -", "transitions.fast = 1s @ -",
                                       "motion.slow = 2 @ -", "spacing.-4 = calc(var(--spacing-4) * -1) @ -"));
  // The path no longer tells that the key was DEFAULT, so the extension is the only trace of it. A
  // token with an ordinary key has no such extension at all, rather than one that says false.
  EXPECT_EQ(token_extension(*d->token_at_path("colors.red"), kExtIsDefault), "true");
  EXPECT_FALSE(token_extension(*d->token_at_path("colors.red.500"), kExtIsDefault));
  // `transitions` was given as a custom category but has a fixed counterpart and gets that one.
  // containerNames goes the other way: it is a named member of the record and still ends up as a
  // custom category.
  EXPECT_EQ(d->token_at_path("transitions.fast")->category, TokenCategory(TokenCategoryId::kTransitions));
  EXPECT_EQ(d->token_at_path("motion.slow")->category, TokenCategory::custom("motion"));
  EXPECT_EQ(d->token_at_path("containerNames.sidebar")->category, TokenCategory::custom("containerNames"));
}

TEST(TokenBuild, DescriptionsAndDeprecations) {
  config::UserConfig config;
  // One token for each form a deprecation can take: absent, empty text, message, true and false.
  // Only the message and true mark the token.
  config.theme.tokens.colors = tree<std::string>(R"J({
    "a": {"value": "red", "description": "Alert", "type": "color", "extensions": {"x": 1}},
    "b": {"value": "red", "deprecated": ""},
    "c": {"value": "red", "deprecated": "use primary"},
    "d": {"value": "red", "deprecated": true},
    "e": {"value": "red", "deprecated": false}})J");
  const auto d = build_ok(config);
  ASSERT_TRUE(d);
  const DesignToken& a = *d->token_at_path("colors.a");
  EXPECT_EQ(a.description, SharedText("Alert"));
  // Extensions written in the configuration are not carried over to the token.
  EXPECT_FALSE(token_extension(a, "x"));
  EXPECT_FALSE(d->token_at_path("colors.b")->deprecated);
  EXPECT_TRUE(d->token_at_path("colors.c")->deprecated);
  EXPECT_EQ(d->token_at_path("colors.c")->deprecated_message, SharedText("use primary"));
  EXPECT_TRUE(d->token_at_path("colors.d")->deprecated);
  // A bare true marks the token without inventing a message, so the field stays unset.
  EXPECT_FALSE(d->token_at_path("colors.d")->deprecated_message);
  EXPECT_FALSE(d->token_at_path("colors.e")->deprecated);
  EXPECT_THAT(d->deprecated_paths(), ElementsAre("colors.c", "colors.d"));
}

TEST(TokenBuild, BreakpointsFollowTheThemeTokensInSizeOrder) {
  config::UserConfig config;
  config.theme.tokens.colors = tree<std::string>(R"J({"a": {"value": "red"}})J");
  config.theme.semantic_tokens.colors = semantic_tree<std::string>(R"J({"b": {"value": "blue"}})J");
  // The names are in alphabetical order here, while the tokens come out by size: 640px, 768px,
  // 1024px. `wide` has no size to sort by and goes last.
  config.theme.breakpoints = {{"base", "0px"}, {"lg", "1024px"}, {"md", "768px"}, {"sm", "640px"}, {"x", "wide"}};
  const auto d = build_ok(config);
  ASSERT_TRUE(d);
  // The breakpoints stand between the plain and the semantic colours, with each pair kept
  // together. The palette's virtual token follows everything that was read from the configuration.
  EXPECT_THAT(
      listing(*d),
      ElementsAre("colors.a = red @ -", "breakpoints.sm = 640px @ -", "sizes.breakpoint-sm = 640px @ -",
                  "breakpoints.md = 768px @ -", "sizes.breakpoint-md = 768px @ -", "breakpoints.lg = 1024px @ -",
                  "sizes.breakpoint-lg = 1024px @ -", "breakpoints.x = wide @ -", "sizes.breakpoint-x = wide @ -",
                  "colors.b = blue @ -", "colors.colorPalette = var(--colors-color-palette) @ -"));
  EXPECT_EQ(d->token_at_path("breakpoints.sm")->var_ref, "var(--breakpoints-sm)");
  EXPECT_EQ(d->token_at_path("sizes.breakpoint-sm")->var_ref, "var(--sizes-breakpoint-sm)");
  EXPECT_EQ(d->token_at_path("breakpoints.sm")->category, TokenCategory(TokenCategoryId::kBreakpoints));
  EXPECT_EQ(d->token_at_path("sizes.breakpoint-sm")->category, TokenCategory(TokenCategoryId::kSizes));
}

TEST(TokenBuild, SemanticConditionsAndThemeVariants) {
  config::UserConfig config;
  config.theme.color_palette.enabled = false;
  // Covers where a condition can sit: at the top, nested, below base, with base below it, without
  // any, and an empty map. The last one gives no record in either listing.
  const char* semantic = R"J({
    "fg": {"value": {"base": "#fff", "_osDark": "#000"}},
    "nested": {"value": {"_dark": {"_hover": "z"}}},
    "baseFirst": {"value": {"base": {"_hover": "z"}}},
    "baseBelow": {"value": {"_dark": {"base": "z"}}},
    "plain": {"value": "p"},
    "none": {"value": {}}})J";
  config.theme.semantic_tokens.colors = semantic_tree<std::string>(semantic);
  // The same tree under a variant shows that the theme condition goes in front of the semantic one
  // and changes nothing else.
  config.themes["dark"].semantic_tokens.colors = semantic_tree<std::string>(semantic);
  config.themes["dark"].tokens.colors = tree<std::string>(R"J({"bg": {"value": "black"}})J");
  // Added after dark yet listed before it, as the variants are kept sorted by name.
  config.themes["alt"].tokens.colors = tree<std::string>(R"J({"bg": {"value": "gray"}})J");
  const auto d = build_ok(config);
  ASSERT_TRUE(d);
  EXPECT_THAT(listing(*d),
              ElementsAre("colors.fg = #fff @ -", "colors.fg = #000 @ _osDark", "colors.nested = z @ _dark:_hover",
                          "colors.baseFirst = z @ _hover", "colors.baseBelow = z @ _dark:base", "colors.plain = p @ -",
                          // variants in name order: alt, then dark
                          "colors.bg = gray @ _themeAlt", "colors.bg = black @ _themeDark",
                          "colors.fg = #fff @ _themeDark", "colors.fg = #000 @ _themeDark:_osDark",
                          "colors.nested = z @ _themeDark:_dark:_hover", "colors.baseFirst = z @ _themeDark:_hover",
                          "colors.baseBelow = z @ _themeDark:_dark:base", "colors.plain = p @ _themeDark"));
  // All records of one semantic token share its variable.
  EXPECT_EQ(d->tokens()[0].var_ref, d->tokens()[1].var_ref);
  // Comparing the data pointers shows that the records share one buffer, which equal text alone
  // wouldn't prove.
  EXPECT_EQ(d->tokens()[0].var_ref.data(), d->tokens()[1].var_ref.data());
}

TEST(TokenBuild, ThemeNamesThatGiveOneConditionAreReported) {
  config::UserConfig config;
  // Capitalizing the first letter makes Dark and dark the same, so both give _themeDark. Uppercase
  // sorts before lowercase, which is why the message names `Dark` first. `light` has a condition
  // of its own and adds no warning.
  config.themes["Dark"].tokens.colors = tree<std::string>(R"J({"bg": {"value": "black"}})J");
  config.themes["dark"].tokens.colors = tree<std::string>(R"J({"bg": {"value": "#111"}})J");
  config.themes["light"].tokens.colors = tree<std::string>(R"J({"bg": {"value": "white"}})J");
  const TokenBuildOutcome outcome = token_dictionary_from_config(config);
  // A conflict is only a warning: the dictionary is built all the same, with the tokens of both
  // variants in it.
  ASSERT_TRUE(outcome.dictionary);
  ASSERT_EQ(outcome.diagnostics.size(), 1u);
  const Diagnostic& w = outcome.diagnostics[0];
  EXPECT_EQ(w.code, kThemeConditionConflict);
  EXPECT_EQ(w.severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(w.message,
            "Themes `Dark` and `dark` both give the condition `_themeDark`, so their tokens mix; rename one of them");
}

TEST(TokenBuild, NegativeSpacingTokens) {
  config::UserConfig config;
  // 0 and z1 to z5 are zero in different spellings and get no negative token. `0 1px` begins with
  // a zero but is more than one length, so it does get one. -2 is left out because its key is
  // negative already.
  config.theme.tokens.spacing = tree<config::StringOrNumber>(R"J({
    "0": {"value": 0}, "z1": {"value": "0px"}, "z2": {"value": "0.0rem"}, "z3": {"value": ".0"},
    "z4": {"value": "0%"}, "z5": {"value": " 0 "}, "auto": {"value": "auto"}, "4": {"value": "1rem"},
    "x": {"value": "0 1px"}, "-2": {"value": "-8px"}})J");
  config.theme.semantic_tokens.spacing =
      semantic_tree<config::StringOrNumber>(R"J({"gutter": {"value": {"base": "1rem", "_dark": "2rem"}}})J");
  const auto d = build_ok(config);
  ASSERT_TRUE(d);
  std::vector<std::string> negatives;
  for (const DesignToken& t : d->tokens()) {
    // A semantic token with two conditions shows up twice, since each of its records has its own
    // negative.
    if (token_flag(t, kExtIsNegative))
      negatives.push_back(t.path.str() + (t.condition ? "@" + t.condition->str() : ""));
  }
  // The negatives follow the order of their sources, and spacing.-gutter@_dark keeps the condition
  // of the record it came from.
  EXPECT_THAT(negatives,
              ElementsAre("spacing.-auto", "spacing.-4", "spacing.-x", "spacing.-gutter", "spacing.-gutter@_dark"));
  const DesignToken& n = *d->token_at_path("spacing.-4");
  EXPECT_EQ(n.value, "calc(var(--spacing-4) * -1)");
  // A negative token has no variable of its own; its value is computed from the variable of the
  // positive one. Looking up the variable of spacing.-4 therefore leads to spacing.4.
  EXPECT_EQ(n.var_ref, "");
  EXPECT_EQ(n.raw_value, SharedText("1rem"));
  EXPECT_EQ(token_extension(n, kExtProp), "-4");
  EXPECT_EQ(token_extension(n, kExtOriginalPath), "spacing.4");
  EXPECT_EQ(d->token_var_following_negative("spacing.-4", std::nullopt), "var(--spacing-4)");
  EXPECT_EQ(d->token_by_var_ref("var(--spacing-4)")->path, "spacing.4");
}

TEST(TokenBuild, NegativeTokensUsePrefixedAndHashedVariables) {
  config::UserConfig config;
  config.theme.tokens.spacing = tree<config::StringOrNumber>(R"J({"4": {"value": "1rem"}})J");
  config.theme.tokens.colors = tree<std::string>(R"J({"red": {"value": "red"}})J");
  config.theme.tokens.borders = tree<config::BorderValue>(R"J({"a": {"value": "1px solid {colors.red}"}})J");
  config.prefix = std::string("kv");
  auto d = build_ok(config);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->token_at_path("spacing.-4")->value, "calc(var(--kv-spacing-4) * -1)");
  // The border goes through the resolver and the spacing value is generated, so these two checks
  // show that both paths use the same prefixed variable names.
  EXPECT_EQ(d->token_at_path("borders.a")->value, "1px solid var(--kv-colors-red)");
  config.hash = true;
  d = build_ok(config);
  ASSERT_TRUE(d);
  // Only the name is hashed. The prefix stays readable in front, and the hash is that of
  // `spacing-4` without it.
  EXPECT_EQ(d->token_at_path("spacing.-4")->value, "calc(var(--kv-" + to_hash("spacing-4") + ") * -1)");
  EXPECT_EQ(d->token_at_path("borders.a")->value, "1px solid var(--kv-" + to_hash("colors-red") + ")");
  // In both option objects the part that is set isn't the one for CSS variables, so the variable
  // has to come out with no prefix and no hash.
  config.prefix = config::PrefixOptions{std::string("cls"), std::nullopt};
  config.hash = config::HashOptions{false, true};
  d = build_ok(config);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->token_at_path("colors.red")->var_ref, "var(--colors-red)");
}

// spacing.-4 copies the value of spacing.4 as written, "{spacing.2}",
// before references resolve; it must not pass for an alias of spacing.2.
TEST(TokenBuild, NegativeTokensAreNeverAliases) {
  config::UserConfig config;
  config.theme.tokens.spacing =
      tree<config::StringOrNumber>(R"J({"2": {"value": "8px"}, "4": {"value": "{spacing.2}"}})J");
  const auto d = build_ok(config);
  ASSERT_TRUE(d);
  const DesignToken& minus = *d->token_at_path("spacing.-4");
  EXPECT_EQ(minus.raw_value, SharedText("{spacing.2}"));
  EXPECT_EQ(minus.value, "calc(var(--spacing-4) * -1)");
  // The raw value alone looks just like a reference, so the alias check has to tell a negative
  // token apart in some other way.
  EXPECT_FALSE(d->token_is_alias("spacing.-4"));
  EXPECT_TRUE(d->token_is_alias("spacing.4"));
  std::vector<std::string> same;
  // spacing.4 is found by the value it reaches through its reference. spacing.-4 carries the same
  // raw text and must not appear here.
  for (const TokenSuggestion& s : d->tokens_with_value(TokenCategoryId::kSpacing, "8px")) same.push_back(s.token.str());
  EXPECT_THAT(same, ElementsAre("4", "2"));
}

// A null `expected` means that the build has to fail for this value.
struct ReferenceCase {
  const char* value;
  const char* expected;
};

TEST(TokenBuild, ReferencesBecomeVariablesAndColourMixes) {
  const ReferenceCase cases[] = {
      {"1px solid {colors.red.500}", "1px solid var(--colors-red-500)"},
      {"1px solid { colors.red.500 }", "1px solid var(--colors-red-500)"},
      {"{colors.red.500/50}", "color-mix(in oklab, var(--colors-red-500) 50%, transparent)"},
      {"{colors.red.500/half}", "color-mix(in oklab, var(--colors-red-500) 50%, transparent)"},
      {"{#ff0000/25}", "color-mix(in oklab, #ff0000 25%, transparent)"},
      {"{colors.red.500/a/b}", nullptr},
      {"{no.such.path}", "no.such.path"},
      {"a {b", "a {b"},
      {"}{a", "}{a"},
      {"x {colors.red.500} {y", "x var(--colors-red-500) {y"},
      {"{colors.red.500}{colors.red.500}", "var(--colors-red-500)var(--colors-red-500)"},
      {"{spacing.-4}", "calc(var(--spacing-4) * -1)"},
      {"{sizes.s}", "var(--sizes-s)"},
  };
  // A fresh configuration for each case, so that one case can't leave tokens behind for the next.
  for (const ReferenceCase& c : cases) {
    config::UserConfig config;
    config.theme.tokens.colors = tree<std::string>(R"J({"red": {"500": {"value": "#f00"}}})J");
    // half is 0.5 and so gives 50%, the same as a literal 50. The token named a is there for the
    // a/b case: the alpha is everything after the first slash, so opacity.a must not be picked up.
    config.theme.tokens.opacity = tree<config::StringOrNumber>(R"J({"half": {"value": 0.5}, "a": {"value": "x"}})J");
    config.theme.tokens.spacing = tree<config::StringOrNumber>(R"J({"4": {"value": "1rem"}})J");
    config.theme.tokens.sizes = tree<std::string>(R"J({"s": {"value": "1px"}})J");
    config::TokenMap<std::string> probe;
    // Built by hand instead of from JSON, so the text gets in exactly as the case spells it, stray
    // braces included.
    probe.append("probe", config::TokenNode<std::string>{config::TokenEntry<std::string>{c.value}});
    config.theme.tokens.shadows = {};
    config.theme.tokens.aspect_ratios = std::move(probe);
    const TokenBuildOutcome outcome = token_dictionary_from_config(config);
    if (c.expected == nullptr) {
      ASSERT_TRUE(outcome.error) << c.value;
      // The second part of the message is the colour, cut at the first slash. A cut at the last
      // one would give colors.red.500/a instead.
      EXPECT_EQ(outcome.error->message, "Invalid color mix at colors.red.500/a/b: colors.red.500") << c.value;
      continue;
    }
    ASSERT_TRUE(outcome.dictionary) << c.value;
    const DesignToken& t = *outcome.dictionary->token_at_path("aspectRatios.probe");
    EXPECT_EQ(t.value, c.expected) << c.value;
    // raw_value is set only when the value was rewritten. `a {b` and `}{a` hold no opening brace
    // with a closing one after it, so they keep their text and have no raw_value.
    if (t.value != c.value) EXPECT_EQ(t.raw_value, SharedText(c.value));
    else EXPECT_FALSE(t.raw_value) << c.value;
  }
}

TEST(TokenBuild, BadColourMixesFailTheBuild) {
  // When one side of the slash is empty, the message repeats the whole reference; otherwise it
  // names the colour. In the case with spaces the colour keeps its trailing space, because only
  // the reference as a whole is trimmed.
  const std::pair<const char*, const char*> cases[] = {
      {"{colors.red.500/}", "Invalid color mix at colors.red.500/: colors.red.500/"},
      {"{/50}", "Invalid color mix at /50: /50"},
      {"{colors.red.500/x}", "Invalid color mix at colors.red.500/x: colors.red.500"},
      {"{colors.red.500 / 50}", "Invalid color mix at colors.red.500 / 50: colors.red.500 "},
      {"{colors.red.500/word}", "Invalid color mix at colors.red.500/word: colors.red.500"},
  };
  for (const auto& [value, message] : cases) {
    config::UserConfig config;
    config.theme.tokens.colors = tree<std::string>(R"J({"red": {"500": {"value": "#f00"}}})J");
    // This opacity token exists but its value isn't a number. It must fail the build, not fall
    // back to reading `word` itself as a number.
    config.theme.tokens.opacity = tree<config::StringOrNumber>(R"J({"word": {"value": "half"}})J");
    config.theme.tokens.sizes.append("probe", config::TokenNode<std::string>{config::TokenEntry<std::string>{value}});
    const TokenBuildOutcome outcome = token_dictionary_from_config(config);
    ASSERT_TRUE(outcome.error) << value;
    // The colour token alone would have been enough for a dictionary, so this shows that an error
    // leaves none behind.
    EXPECT_FALSE(outcome.dictionary);
    EXPECT_EQ(outcome.error->message, message);
    EXPECT_EQ(outcome.error->display(), std::string("Token error: ") + message);
  }
}

TEST(TokenBuild, EmptyValuesAreDropped) {
  config::UserConfig config;
  // `b` is empty from the start, while `a` becomes empty only when its empty reference is
  // replaced. Both are gone, which shows that the clean-up runs after resolving.
  config.theme.tokens.sizes =
      tree<std::string>(R"J({"a": {"value": "{}"}, "b": {"value": ""}, "c": {"value": "1px"}})J");
  const auto d = build_ok(config);
  ASSERT_TRUE(d);
  EXPECT_THAT(listing(*d), ElementsAre("sizes.c = 1px @ -"));
}

// References name the first record without a condition, else the first one.
TEST(TokenBuild, ReferenceIndexPrefersUnconditionedRecords) {
  config::UserConfig config;
  config.theme.color_palette.enabled = false;
  // _dark is written before base on purpose: the first record of opacity.mid has a condition, and
  // the later one without must replace it. The mix then uses 0.6, thus 60%.
  config.theme.semantic_tokens.opacity =
      semantic_tree<config::StringOrNumber>(R"J({"mid": {"value": {"_dark": 0.8, "base": 0.6}}})J");
  // opacity.q exists only in the variants. Both of its records have a condition, so the first one
  // read counts, and alt is read before dark: 0.1 gives 10%.
  config.themes["dark"].tokens.opacity = tree<config::StringOrNumber>(R"J({"q": {"value": 0.25}})J");
  config.themes["alt"].tokens.opacity = tree<config::StringOrNumber>(R"J({"q": {"value": 0.1}})J");
  // `red` is no token path, so it goes into the mix as a plain colour name.
  config.theme.tokens.colors = tree<std::string>(R"J({"a": {"value": "{red/mid}"}, "b": {"value": "{red/q}"}})J");
  const auto d = build_ok(config);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->token_at_path("colors.a")->value, "color-mix(in oklab, red 60%, transparent)");
  EXPECT_EQ(d->token_at_path("colors.b")->value, "color-mix(in oklab, red 10%, transparent)");
  // A lookup by path chooses the same records as the references above.
  EXPECT_EQ(d->token_at_path("opacity.mid")->value, "0.6");
  EXPECT_EQ(d->token_at_path("opacity.q")->value, "0.1");
}

// A negative token's value is made from its source's variable; it is no
// reference even when the variable name holds escaped braces.
TEST(TokenBuild, GeneratedValuesAreNotTakenForReferences) {
  config::UserConfig config;
  config.theme.tokens.spacing = tree<config::StringOrNumber>(R"J({"a{b}": {"value": "1rem"}})J");
  config.theme.tokens.colors = tree<std::string>(R"J({"x{y}": {"1": {"value": "red"}}})J");
  const auto d = build_ok(config);
  ASSERT_TRUE(d);
  // Taken for a reference, the part between the braces would be replaced by its own text, the
  // braces would vanish, and the value would name a variable that doesn't exist.
  EXPECT_EQ(d->token_at_path("spacing.-a{b}")->value, "calc(var(--spacing-a\\{b\\}) * -1)");
  // The virtual palette token has the same problem, as the colour group's name holds braces too.
  // The palette keeps the raw name as its key and the escaped one in the variable.
  EXPECT_EQ(d->token_at_path("colors.colorPalette.1")->value, "var(--colors-color-palette-1)");
  EXPECT_THAT(d->color_palettes().at("x{y}"),
              ElementsAre(Pair("--colors-color-palette-1", "var(--colors-x\\{y\\}-1)")));
}

template <class V>
config::TokenMap<V> nested_tree(size_t depth, V leaf) {
  // Built from the inside out with a loop: each round puts the tree so far into a new parent under
  // `g`. Depth 0 gives the bare leaf, depth 2 gives g.g.leaf.
  config::TokenMap<V> node;
  node.append("leaf", config::TokenNode<V>{config::TokenEntry<V>{std::move(leaf)}});
  for (size_t i = 0; i < depth; ++i) {
    config::TokenMap<V> parent;
    parent.append("g", config::TokenNode<V>{std::move(node)});
    node = std::move(parent);
  }
  return node;
}

TEST(TokenBuild, DeepTreesEndInAnErrorNotAStackOverflow) {
  config::UserConfig config;
  // Five levels past the bound, so the walk has to stop before it gets to the leaf.
  config.theme.tokens.colors = nested_tree<std::string>(kMaxNestingDepth + 5, "red");
  TokenBuildOutcome outcome = token_dictionary_from_config(config);
  ASSERT_TRUE(outcome.error);
  // Four segments are shown, the category among them, and the ellipsis stands for the rest.
  EXPECT_EQ(outcome.error->message, "Token group `colors.g.g.g.…` is nested deeper than 1000 levels");

  config::UserConfig shallow;
  // Deep but well within the bound: ordinary nesting must not trip the guard.
  shallow.theme.tokens.colors = nested_tree<std::string>(200, "red");
  outcome = token_dictionary_from_config(shallow);
  ASSERT_TRUE(outcome.dictionary);

  // The depth here lies in the conditions of a single token and not in groups. Each round wraps
  // the value into another map under `_c`.
  config::SemanticValue<std::string> value{std::string("z")};
  for (size_t i = 0; i < kMaxNestingDepth + 5; ++i) {
    config::SemanticValue<std::string> parent;
    config::OrderedMap<config::SemanticValue<std::string>> conditions;
    conditions.append("_c", std::move(value));
    parent.value = std::move(conditions);
    value = std::move(parent);
  }
  config::UserConfig semantic;
  semantic.theme.semantic_tokens.colors.append(
      "deep", config::TokenNode<config::SemanticValue<std::string>>{
                  config::TokenEntry<config::SemanticValue<std::string>>{std::move(value)}});
  outcome = token_dictionary_from_config(semantic);
  ASSERT_TRUE(outcome.error);
  // The path has just two segments, so it is shown in full with no ellipsis, and the nested `_c`
  // keys don't appear in it.
  EXPECT_EQ(outcome.error->message, "Token group `colors.deep` is nested deeper than 1000 levels");
}

}  // namespace
}  // namespace korvo::tokens
