/*
 * Checks the two passes over a theme's tokens: `validate_tokens` walks a tree, reports problems of
 * single tokens and fills a `TokenIndex`; `check_token_references` then looks at how the indexed
 * tokens refer to each other. Most tests hand a theme as JSON text to `check_theme` and compare
 * the whole list of findings, in which those of the walk come before those about references. Tests
 * about the index itself call `validate_tokens` with an index of their own and inspect its maps.
 * The index gathers entries across calls, so both trees have to be in it before references are
 * checked.
 */
#include "lib/config/validate_tokens.h"

#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/config/config_test_support.h"

namespace korvo::config {
namespace {

using testing::ElementsAre;
using testing_support::Found;
// Takes the theme object alone, with `tokens` and `semanticTokens` at its top level, not a whole
// configuration.
constexpr auto check_theme = testing_support::validate_theme;

// `path` starts with the name of the tree, as in `tokens.colors.red`, because the message puts
// only `theme.` before it.
std::pair<std::string, std::string> missing_value(std::string_view path) {
  return {"config_token_missing_value", "Token must contain 'value': `theme." + std::string(path) + "`"};
}
// The two arguments differ in form: `target` is the bare dotted path as written in the reference,
// while `used_in` also carries the name of the tree.
std::pair<std::string, std::string> missing_ref(std::string_view target, std::string_view used_in) {
  return {"config_token_missing_reference",
          "Missing token: `" + std::string(target) + "` used in `theme." + std::string(used_in) + "`"};
}
// `t` is the first token of the cycle by path, and `p` is the first token by path within the cycle
// that refers to `t`. For a token that refers only to itself both are the same.
std::pair<std::string, std::string> circular(std::string_view t, std::string_view p) {
  return {"config_token_circular_reference", "Circular token reference: `" + std::string(t) + "` -> `" +
                                                 std::string(p) + "` -> ... -> `" + std::string(t) + "`"};
}

// Bare values enter `values` before the missing `value` is reported, which is why `{colors.red}`
// and `{colors.n}` still resolve and add no second finding. The array counts as one token, and the
// empty group `sizes` holds none.
TEST(ValidateTokens, BareValuesMissTheirValueButStillCountAsTokens) {
  EXPECT_EQ(check_theme(R"({"tokens": {"colors": {"red": "#f00", "list": [1, 2], "n": 3,
                                                  "ref": {"value": "{colors.red} {colors.n}"}},
                                       "sizes": {}}})"),
            (Found{missing_value("tokens.colors.red"), missing_value("tokens.colors.list"),
                   missing_value("tokens.colors.n")}));
  // A bare string with braces is not scanned for references.
  EXPECT_EQ(check_theme(R"({"tokens": {"colors": {"a": "{colors.nope}"}}})"), Found{missing_value("tokens.colors.a")});
}

// The group key with the space stays on the path, so both tokens below it are reported. The check
// returns there: `a` gets no finding for its doubled `value` and its `{x}` is not recorded, and
// `b` is not reported for its missing value. Only the space character counts, so the key with a
// tab passes.
TEST(ValidateTokens, KeysWithSpacesStopEveryOtherCheckOfTheTokensBelow) {
  EXPECT_EQ(check_theme(R"({"semanticTokens": {"spacing": {"big gap": {"a": {"value": {"value": "{x}"}}, "b": 1},
                                                           "tab\tkey": {"value": "1px"}}}})"),
            (Found{{"config_token_key_contains_space",
                    "Token key must not contain spaces: `theme.semanticTokens.spacing.big gap.a`"},
                   {"config_token_key_contains_space",
                    "Token key must not contain spaces: `theme.semanticTokens.spacing.big gap.b`"}}));
}

// The search for a second `value` goes through arrays and objects at any depth, so the one in the
// list under `_dark` is found as well. The same doubled `value` in the `tokens` tree is accepted.
TEST(ValidateTokens, NestedValueOnlyInSemanticTokens) {
  const char* nested = "You used `value` twice resulting in an invalid token `theme.tokens.colors.bg.value.value`";
  EXPECT_EQ(check_theme(R"({"semanticTokens": {"colors": {"bg": {"value": {"value": "red"}}}}})"),
            (Found{{"config_token_nested_value", nested}}));
  EXPECT_EQ(
      check_theme(
          R"({"semanticTokens": {"colors": {"bg": {"value": {"base": "red", "_dark": [{"x": {"value": 1}}]}}}}})"),
      (Found{{"config_token_nested_value", nested}}));
  EXPECT_TRUE(check_theme(R"({"tokens": {"colors": {"bg": {"value": {"value": "red"}}}}})").empty());
  // The reference scan still runs for such a token.
  EXPECT_EQ(check_theme(R"({"semanticTokens": {"colors": {"bg": {"value": {"value": "{colors.x}"}}}}})"),
            (Found{{"config_token_nested_value", nested}, missing_ref("colors.x", "semanticTokens.colors.bg")}));
}

TEST(ValidateTokens, WhatCountsAsAReference) {
  struct Case {
    const char* value;
    std::vector<std::string> refs;
  };
  // Blanks are trimmed before the text is cut at the slash, so `{colors.red / 50}` keeps the blank
  // in front of the slash. `{/x}` is not empty when tested and becomes an empty path after the
  // cut. A reference runs from the first opening brace to the next closing one, which makes
  // `{a{b}` the path `a{b`, and an unclosed brace ends the search. Color texts with `#`, calls
  // with a parenthesis and blank braces, including a no-break space, are skipped. The result is a
  // sorted set, so the second `{b}` adds nothing.
  const Case cases[] = {
      {"{colors.red/50}", {"colors.red"}},
      {"{ colors.red }", {"colors.red"}},
      {"{colors.red / 50}", {"colors.red "}},
      {"{#fff} {calc(1px)} {} { } {\u00a0}", {}},
      {"a{b}c{d", {"b"}},
      {"{/x}", {""}},
      {"{a{b}", {"a{b"}},
      {"{b} {a} {b}", {"a", "b"}},
  };
  for (const auto& c : cases) {
    TokenIndex index;
    Diagnostics diagnostics;
    Json tree = Json::object({{"t", Json::object({{"value", c.value}})}});
    validate_tokens(tree, "tokens", index, diagnostics);
    // References that lead nowhere are not reported yet, because `check_token_references` is not
    // called here.
    EXPECT_TRUE(diagnostics.empty());
    std::vector<std::string> refs;
    // A token without references has no entry in the map, so a missing entry is read as an empty
    // list.
    if (auto it = index.references.find("t"); it != index.references.end())
      refs.assign(it->second.begin(), it->second.end());
    EXPECT_EQ(refs, c.refs) << c.value;
  }
}

TEST(ValidateTokens, ValueTextsOfArraysAndObjectsJoinTheirParts) {
  // The parts of one value are joined by spaces, so a reference may span them.
  TokenIndex index;
  Diagnostics diagnostics;
  Json tree = parse_json(R"({"a": {"value": ["{x", "y}", 1, null, true, {"k": "{z}"}]}})").value();
  validate_tokens(tree, "tokens", index, diagnostics);
  // The joined text is `{x y} 1 null true {z}`. The first two elements together form the path `x
  // y`, and the object contributes the text of its member without the key.
  EXPECT_THAT(index.references.at("a"), ElementsAre("x y", "z"));
}

// The message names the text of the brace string, not the token that refers to it, so the findings
// from `colors.a` and `colors.d` are identical. `colors.c` refers to `colors.a`, which has a
// proper value, and gives none.
TEST(ValidateTokens, UnknownReferencesToBraceStrings) {
  // colors.b is a bare string with braces: reported once from each token that refers to it.
  EXPECT_EQ(check_theme(R"({"tokens": {"colors": {"a": {"value": "{colors.b}"}, "b": "{colors.a}",
                                                   "c": {"value": "{colors.a}"}, "d": {"value": "{colors.b}"}}}})"),
            (Found{missing_value("tokens.colors.b"),
                   {"config_token_unknown_reference", "Unknown token reference: `colors.b` used in `{colors.a}`"},
                   {"config_token_unknown_reference", "Unknown token reference: `colors.b` used in `{colors.a}`"}}));
  // A brace string that is itself the path of a referring token is not reported.
  EXPECT_EQ(check_theme(R"({"tokens": {"colors": {"a": {"value": "{colors.b}"}, "b": "{k}"},
                                       "{k}": {"value": "{colors.a}"}}})"),
            (Found{missing_value("tokens.colors.b")}));
}

TEST(ValidateTokens, SelfAndCircularReferences) {
  // A self-reference is also a cycle of one token, so it gives two findings, the self-reference
  // first.
  EXPECT_EQ(
      check_theme(R"({"tokens": {"colors": {"a": {"value": "{colors.a}"}}}})"),
      (Found{{"config_token_self_reference", "Self token reference: `colors.a`"}, circular("colors.a", "colors.a")}));
  // A cycle is reported once, from its first token by path, naming the token that closes it.
  EXPECT_EQ(check_theme(R"({"tokens": {"colors": {"b": {"value": "{colors.a}"}, "a": {"value": "{colors.b}"}}}})"),
            (Found{circular("colors.a", "colors.b")}));
  // The chain is c.a, c.b, c.c and back to c.a. The message names c.c because it is the one that
  // refers to the first token, and the middle of the cycle is left out.
  EXPECT_EQ(
      check_theme(R"({"tokens": {"c": {"a": {"value": "{c.b}"}, "b": {"value": "{c.c}"}, "c": {"value": "{c.a}"}}}})"),
      (Found{circular("c.a", "c.c")}));
  // Two cycles, one entered from a token outside it, and one sharing a token with a
  // self-reference: each cycle once, the self-reference as well.
  EXPECT_EQ(
      check_theme(R"({"tokens": {"x": {"value": "{y}"}, "y": {"value": "{z}"}, "z": {"value": "{y} {z}"},
                                       "p": {"value": "{q}"}, "q": {"value": "{p}"}}})"),
      (Found{circular("p", "q"), circular("y", "z"), {"config_token_self_reference", "Self token reference: `z`"}}));
}

// `colors.brand` is a group, but it resolves because `colors.brand.DEFAULT` is also indexed
// without its `.DEFAULT`. `colors` has no such alias and is reported as missing.
TEST(ValidateTokens, MissingReferencesAndDefaults) {
  EXPECT_EQ(check_theme(R"({"tokens": {"colors": {"brand": {"DEFAULT": {"value": "#00f"}, "x": {"value": "#0f0"}},
                                                   "a": {"value": "{colors.brand} {colors.nope}"},
                                                   "g": {"value": "{colors}"}}}})"),
            (Found{missing_ref("colors.nope", "tokens.colors.a"), missing_ref("colors", "tokens.colors.g")}));
  // A reference into the other tree is found; a missing one names the referring token's tree.
  EXPECT_EQ(check_theme(R"({"tokens": {"colors": {"a": {"value": "{colors.s}"}, "q": {"value": "red"}}},
                           "semanticTokens": {"colors": {"s": {"value": {"base": "{colors.q}", "_dark": "{colors.z}"}}}}})"),
            (Found{missing_ref("colors.z", "semanticTokens.colors.s")}));
  // A missing token is reported from every token that refers to it, not from those that
  // only reach it through another token.
  EXPECT_EQ(
      check_theme(R"({"tokens": {"c": {"a": {"value": "{c.b}"}, "b": {"value": "{c.x}"}, "d": {"value": "{c.x}"}}}})"),
      (Found{missing_ref("c.x", "tokens.c.b"), missing_ref("c.x", "tokens.c.d")}));
}

// A token's own path keeps its slash, whereas a reference is cut there. `{sizes.3/4}` therefore
// asks for `sizes.3`, which does not exist, and is a missing token instead of a self-reference.
TEST(ValidateTokens, ATokenWhoseKeyHoldsASlashIsSearchedFromItself) {
  // Cutting "sizes.1/2" at its "/" would search from sizes.1 and miss the reference.
  EXPECT_EQ(check_theme(R"({"tokens": {"sizes": {"1": {"value": "1px"}, "1/2": {"value": "{colors.nope}"},
                                                  "3/4": {"value": "{sizes.3/4}"}}}})"),
            (Found{missing_ref("colors.nope", "tokens.sizes.1/2"), missing_ref("sizes.3", "tokens.sizes.3/4")}));
}

TEST(ValidateTokens, DefaultIsRemovedFromTheDottedTextNotPerKey) {
  TokenIndex index;
  Diagnostics diagnostics;
  Json tree = parse_json(R"({"colors": {"DEFAULTS": {"value": 1}, "DEFAULT": {"DEFAULT": {"value": 2}}}})").value();
  validate_tokens(tree, "tokens", index, diagnostics);
  std::vector<std::string> keys;
  for (const auto& [key, node] : index.values) keys.push_back(key);
  // `.DEFAULT` is removed wherever the text occurs: `colors.DEFAULTS` leaves `colorsS`, and
  // `colors.DEFAULT.DEFAULT` loses both parts and leaves `colors`.
  EXPECT_THAT(keys, ElementsAre("colors", "colors.DEFAULT.DEFAULT", "colors.DEFAULTS", "colorsS"));
  // Aliases go into `values` only, so the two real tokens have an origin and the two aliases have
  // none.
  EXPECT_EQ(index.origins.size(), 2u);
}

// The empty path leaves `tokens.` with nothing after the dot in the message. Trees made only of
// empty groups have no tokens and give no findings.
TEST(ValidateTokens, ARootWithAValueIsOneTokenWithAnEmptyPath) {
  EXPECT_EQ(check_theme(R"({"tokens": {"value": "{nope}"}})"), (Found{missing_ref("nope", "tokens.")}));
  EXPECT_TRUE(check_theme(R"({"tokens": {"colors": {}}, "semanticTokens": {}})").empty());
}

// The two trees share one namespace of paths. For `a` the later tree overwrites the text and the
// origin, but its references are added to the earlier ones, so `{b}` and `{c}` both remain.
TEST(ValidateTokens, ALaterTreeReplacesNodeAndOriginAndAddsReferences) {
  TokenIndex index;
  Diagnostics diagnostics;
  Json tokens = parse_json(R"({"a": {"value": "{b}"}})").value();
  Json semantic = parse_json(R"({"a": {"value": "{c}"}, "b": "{x}"})").value();
  validate_tokens(tokens, "tokens", index, diagnostics);
  validate_tokens(semantic, "semanticTokens", index, diagnostics);
  EXPECT_EQ(index.values.at("a"), std::nullopt);
  EXPECT_EQ(index.origins.at("a"), "semanticTokens");
  EXPECT_THAT(index.references.at("a"), ElementsAre("b", "c"));
  EXPECT_EQ(index.values.at("b"), "{x}");
}

TEST(ValidateTokens, LongReferenceChainsCyclesAndDeepTreesStayLinear) {
  // A 50,000-long chain ending in a missing token and a 50,000-long cycle: each
  // token searched the rest of its chain before, which took seconds.
  constexpr int kLength = 50000;
  Json colors = Json::object();
  Json sizes = Json::object();
  for (int i = 0; i < kLength; ++i) {
    json_push_member(colors, "c" + std::to_string(i),
                     Json::object({{"value", "{colors.c" + std::to_string(i + 1) + "}"}}));
    json_push_member(sizes, "s" + std::to_string(i),
                     Json::object({{"value", "{sizes.s" + std::to_string((i + 1) % kLength) + "}"}}));
  }
  Json deep = Json::object();
  Json* at = &deep;
  // Moves `at` down to the new child in each round, which leaves it at the innermost object, where
  // the token's `value` is set.
  for (int i = 0; i < 5000; ++i) at = &((*at)["g"] = Json::object());  // one member each: never regrown
  (*at)["value"] = "{colors.c0}";
  TokenIndex index;
  Diagnostics diagnostics;
  Json tree = Json::object();
  tree.get_ref<Json::object_t&>().reserve(3);  // a growing object copies its members
  tree["colors"] = std::move(colors);
  tree["sizes"] = std::move(sizes);
  tree["deep"] = std::move(deep);
  validate_tokens(tree, "tokens", index, diagnostics);
  check_token_references(index, diagnostics);
  // Just two findings for 100,001 tokens: the missing one is reported by its direct user alone,
  // not by the 49,999 tokens before it or by the deep token that refers to `colors.c0`, and the
  // cycle is reported once.
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].message, "Missing token: `colors.c50000` used in `theme.tokens.colors.c49999`");
  EXPECT_EQ(diagnostics[1].message, "Circular token reference: `sizes.s0` -> `sizes.s49999` -> ... -> `sizes.s0`");
}

}  // namespace
}  // namespace korvo::config
