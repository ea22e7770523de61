/*
 * Pins down what `read_user_config` returns for JSON text: the stored fields, the order in which
 * keys are kept, and the exact wording of errors. Input passes through `read`, which parses and
 * converts it. On top of that, `read_ok` hands over the configuration and `error_of` hands over
 * the message, mostly through tables given to `expect_errors`. The groups follow the parts of the
 * configuration, from top-level fields to tokens. The last two tests read a complete fixture from
 * disk, first as it stands and then with one value at a time replaced. Messages are compared as
 * whole strings in nearly all places, so rewording an error in the reader breaks many rows here.
 */
#include "lib/config/config_reader.h"

#include <fstream>
#include <limits>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/config/token_reader.h"

namespace korvo::config {
namespace {

// Parsing happens before the reader is entered, so the text must be well-formed JSON. The errors
// expected in this file concern kinds, shapes and lengths, not syntax.
Result<UserConfig> read(std::string_view json) { return read_user_config(Json::parse(json)); }

// A successful read gives the word "ok", which equals no expected error text. A row whose input is
// unexpectedly accepted therefore fails as an ordinary string mismatch instead of asking a
// successful result for its error.
std::string error_of(std::string_view json) {
  auto r = read(json);
  return r.ok() ? "ok" : r.error().message;
}

// Uses EXPECT because gtest's fatal ASSERT macros need a function returning void. After a failed
// read the caller receives a default `UserConfig` and carries on, so the first reported failure,
// which prints the JSON and the error, is the one to look at; later ones may only follow from the
// defaults.
UserConfig read_ok(std::string_view json) {
  auto r = read(json);
  EXPECT_TRUE(r.ok()) << json << "\n" << (r.ok() ? "" : r.error().message);
  return r.ok() ? std::move(r).value() : UserConfig{};
}

// Returns keys in iteration order without sorting them. The same helper thus shows that sorted
// maps come out by name and that lists of pairs keep the order of the input. Sorting the result
// here would make both kinds of check meaningless.
template <class M>
std::vector<std::string> keys_of(const M& map) {
  std::vector<std::string> out;
  for (const auto& [k, v] : map) out.push_back(k);
  return out;
}
using Keys = std::vector<std::string>;

// The input is a plain pointer, which suits string literals. Tests that assemble their JSON at run
// time declare their own case type with an owned string.
struct ErrorCase {
  const char* json;
  std::string error;
};

// Rows are checked with EXPECT, so one wrong row does not hide those after it. The input is
// printed with each mismatch because all rows share the same source line.
void expect_errors(std::initializer_list<ErrorCase> cases) {
  for (const auto& c : cases) EXPECT_EQ(error_of(c.json), c.error) << c.json;
}

// ---- Top level.

TEST(UserConfigReader, EmptyObjectGivesOnlyDefaults) {
  // Comparing with `UserConfig{}` shows that the reader adds nothing of its own, but it cannot
  // notice a changed default, since both sides would change together. The literal values below pin
  // the defaults themselves.
  UserConfig c = read_ok("{}");
  EXPECT_EQ(c, UserConfig{});
  EXPECT_EQ(c.outdir, "doduda-vezovi");
  EXPECT_EQ(c.jsx_factory, "styled");
  EXPECT_TRUE(c.shorthands);
  EXPECT_FALSE(c.import_map.has_value());
  EXPECT_TRUE(c.extra.empty());
  EXPECT_TRUE(c.theme.breakpoint_conditions.empty());
}

// For these fields null is a value of the wrong kind, not another way of leaving the key out. When
// two fields are wrong, the one listed first is reported: with `separator` 1 and `cwd` 2 the
// message shows 1.
TEST(UserConfigReader, PlainFieldsRefuseOtherKinds) {
  // Numbers keep their JSON kind in the message, so 1.0 is a floating point and 5 an integer. The
  // limit is that of unsigned 64 bits: 18446744073709551615 is still an integer, while one more no
  // longer fits and is reported as the floating point 1.8446744073709552e19.
  expect_errors({
      {"null", "invalid type: null, expected struct UserConfig"},
      {"[]", "invalid type: sequence, expected struct UserConfig"},
      {R"("x")", "invalid type: string \"x\", expected struct UserConfig"},
      {R"({"outdir": null})", "invalid type: null, expected a string"},
      {R"({"cwd": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"cssVarRoot": 1.0})", "invalid type: floating point `1.0`, expected a string"},
      {R"({"jsxFactory": 1e21})", "invalid type: floating point `1e21`, expected a string"},
      {R"({"shorthands": null})", "invalid type: null, expected a boolean"},
      {R"({"strictTokens": "true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"include": "src"})", "invalid type: string \"src\", expected a sequence"},
      {R"({"exclude": ["src", 3]})", "invalid type: integer `3`, expected a string"},
      {R"({"designSystem": 2})", "invalid type: integer `2`, expected a string"},
      {R"({"jsxFramework": 1})", "invalid type: integer `1`, expected a string"},
      {R"({"utilityGlobalVars": null})", "invalid type: null, expected a map"},
      {R"({"utilityGlobalVars": {"a": 1}})", "invalid type: integer `1`, expected a string"},
      {R"({"theme": null})", "invalid type: null, expected struct Theme"},
      {R"({"theme": []})", "invalid type: sequence, expected struct Theme"},
      {R"({"patterns": []})", "invalid type: sequence, expected a map"},
      {R"({"separator": 1, "cwd": 2})", "invalid type: integer `1`, expected a string"},
      {R"({"forceImportExtension": 18446744073709551615})",
       "invalid type: integer `18446744073709551615`, expected a boolean"},
      {R"({"strictPropertyValues": 18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected a boolean"},
      {R"({"cwd": -7})", "invalid type: integer `-7`, expected a string"},
  });
}

// An enumeration value has two spellings: its name as a string, or a map with that name as the
// single key and null as its value. Names are matched with their case, so `Minimal` is unknown.
// Null is refused where a mode is required, but leaves the optional `jsxStyleProps` empty.
TEST(UserConfigReader, SmallEnumerationsReadByName) {
  expect_errors({
      {R"({"validation": "strict"})", "unknown variant `strict`, expected one of `none`, `warn`, `error`"},
      {R"({"validation": null})", "invalid type: null, expected string or map"},
      {R"({"validation": {"error": 1}})", "invalid type: integer `1`, expected unit"},
      {R"({"validation": {}})", "invalid value: map, expected map with a single key"},
      {R"({"validation": ["warn"]})", "invalid type: sequence, expected string or map"},
      {R"({"outExtension": "cjs"})", "unknown variant `cjs`, expected one of `js`, `mjs`, `ts`"},
      {R"({"outExtension": null})", "invalid type: null, expected string or map"},
      {R"({"jsxStyleProps": "Minimal"})", "unknown variant `Minimal`, expected one of `all`, `minimal`, `none`"},
  });
  // The map spelling: the key picks the value and null stands for "no content". With 1 in place of
  // null the same key is refused above with "expected unit".
  EXPECT_EQ(read_ok(R"({"validation": {"error": null}})").validation, ValidationMode::kError);
  EXPECT_EQ(read_ok(R"({"outExtension": "ts"})").out_extension, OutExtension::kTs);
  EXPECT_FALSE(read_ok(R"({"jsxStyleProps": null})").jsx_style_props.has_value());
  EXPECT_EQ(read_ok(R"({"jsxStyleProps": "none"})").jsx_style_props, JsxStyleProps::kNone);
}

// A string outside the four exact names is no error here, unlike in the small enumerations.
// `React` with a capital and the empty string both become `kCustom`, and the name is stored
// unchanged in either case, so callers can still tell custom frameworks apart.
TEST(UserConfigReader, JsxFrameworkNamesOnlyTheFourExactly) {
  struct Case {
    const char* json;
    JsxFrameworkKind kind;
    std::string name;
  };
  for (const Case& c :
       {Case{R"("react")", JsxFrameworkKind::kReact, "react"}, Case{R"("vue")", JsxFrameworkKind::kVue, "vue"},
        Case{R"("solid")", JsxFrameworkKind::kSolid, "solid"}, Case{R"("preact")", JsxFrameworkKind::kPreact, "preact"},
        Case{R"("React")", JsxFrameworkKind::kCustom, "React"}, Case{R"("")", JsxFrameworkKind::kCustom, ""}}) {
    // `c.json` already contains its own quotation marks, so it is spliced in as a complete JSON
    // value.
    UserConfig u = read_ok(std::string(R"({"jsxFramework": )") + c.json + "}");
    // Has to be fatal, because the next lines dereference the optional.
    ASSERT_TRUE(u.jsx_framework.has_value()) << c.json;
    EXPECT_EQ(u.jsx_framework->kind, c.kind) << c.json;
    EXPECT_EQ(u.jsx_framework->name, c.name);
  }
  EXPECT_FALSE(read_ok(R"({"jsxFramework": null, "designSystem": null})").jsx_framework.has_value());
}

// Keys that match no field are collected in `extra` instead of being refused. Matching respects
// case, so `OutDir` lands there and leaves `outdir` at its default, and an empty key is kept like
// any other.
TEST(UserConfigReader, KeepsValuesAndUnknownKeysAsGiven) {
  UserConfig c = read_ok(
      R"({"minify": true, "zeta": {"b": 1.0, "a": [-1, 18446744073709551615]}, "": null, "OutDir": "x",
          "staticCss": 5, "globalCss": null, "globalVars": [1.5], "utilityGlobalVars": {"b": "2", "a": "1", "": "0"},
          "shorthands": false})");
  // `extra` holds pairs in input order, which is why the following lines can address them by
  // index.
  EXPECT_EQ(keys_of(c.extra), (Keys{"minify", "zeta", "", "OutDir"}));
  // The dump shows that nested values survive unchanged: `b` stays ahead of `a`, 1.0 does not
  // shrink to 1, and the largest unsigned 64-bit number does not pass through a double, which
  // could not hold it exactly.
  EXPECT_EQ(c.extra[1].second.dump(), R"({"b":1.0,"a":[-1,18446744073709551615]})");
  EXPECT_TRUE(c.extra[2].second.is_null());
  EXPECT_EQ(c.outdir, kDefaultOutdir);
  // The kind is checked apart from the value, since equality between JSON numbers would also
  // accept 5.0.
  EXPECT_TRUE(c.static_css.is_number_unsigned());
  EXPECT_EQ(c.static_css, Json(5));
  EXPECT_TRUE(c.global_css.is_null());
  EXPECT_EQ(c.global_vars.dump(), "[1.5]");
  // Unlike `extra`, this map is ordered by key. The input lists b, a and the empty key; the result
  // starts with the empty key, which sorts before any other string.
  EXPECT_EQ(keys_of(c.utility_global_vars), (Keys{"", "a", "b"}));
  EXPECT_FALSE(c.shorthands);
}

TEST(UserConfigReader, HostileInputGivesOneClearText) {
  // Nested far past the bound, in a field that takes any value.
  Json deep = Json::array();
  // Each step wraps the previous value in one more array. Moving it avoids copying the whole nest
  // every time, which would make the work grow with the square of the depth.
  for (int i = 0; i < 10000; ++i) deep = Json::array({std::move(deep)});
  Json config = Json::object();
  config["staticCss"] = std::move(deep);
  // `staticCss` takes a value of any kind, so no kind error can arise here and the depth limit
  // alone is what stops this input.
  EXPECT_EQ(read_user_config(std::move(config)).error().message, "recursion limit exceeded");

  // A 10 MB string is a fine text and a wrong boolean.
  const std::string big(10 * 1024 * 1024, 'x');
  Json ok = Json::object({{"cwd", big}});
  EXPECT_EQ(read_user_config(std::move(ok))->cwd.size(), big.size());
  Json bad = Json::object({{"shorthands", big}});
  const std::string text = read_user_config(std::move(bad)).error().message;
  // The message must quote the string in full. The fixed words around it take 43 characters, so
  // the expected length is 10485760 + 43 = 10485803; any shortening of long values would show up
  // as a smaller number.
  EXPECT_EQ(text.size(), big.size() + std::string("invalid type: string \"\", expected a boolean").size());
  EXPECT_THAT(text, ::testing::EndsWith("xx\", expected a boolean"));

  // Numbers that no JSON text holds.
  Json inf = Json::object({{"staticCss", std::numeric_limits<double>::infinity()},
                           {"separator", -std::numeric_limits<double>::infinity()}});
  // `staticCss` is listed first and holds plus infinity, yet it passes because the field takes any
  // value. The minus sign in the text proves that the error comes from `separator`.
  EXPECT_EQ(read_user_config(std::move(inf)).error().message, "invalid type: floating point `-inf`, expected a string");
  Json nan = Json::object({{"globalCss", Json::array({std::nan("")})}});
  // NaN is unequal even to itself, so the stored value cannot be compared directly. Its dump can
  // be, because serialising writes a non-finite number as null; the text does not mean that the
  // reader replaced the number.
  EXPECT_EQ(read_user_config(std::move(nan))->global_css.dump(), "[null]");
}

// ---- Import map and JSX match rules.

TEST(ImportMapReader, ReadsFiveListsFromObjectOrArray) {
  // Null means that no import map was given, while an empty object or an empty array gives a map
  // that is present with five empty lists. Code that asks `has_value()` sees the difference.
  EXPECT_FALSE(read_ok(R"({"importMap": null})").import_map.has_value());
  EXPECT_EQ(read_ok(R"({"importMap": {}})").import_map, ImportMap{});
  EXPECT_EQ(read_ok(R"({"importMap": []})").import_map, ImportMap{});
  // `recipes` is accepted as a second name for `recipe`, but `patterns` has no such link to
  // `pattern`. Its value 5 is therefore ignored as an unknown key instead of being refused as a
  // non-list, and `pattern` stays empty.
  auto m = read_ok(R"({"importMap": {"recipes": ["a", "b"], "patterns": 5, "foo": null, "css": ["", ""]}})").import_map;
  EXPECT_EQ(m->recipe, (Keys{"a", "b"}));
  EXPECT_EQ(m->css, (Keys{"", ""}));
  EXPECT_TRUE(m->pattern.empty());
  // In array form the position picks the list: the first is `css`, the second `recipe`. Positions
  // missing at the end leave their lists empty.
  m = read_ok(R"({"importMap": [["c"], ["r"]]})").import_map;
  EXPECT_EQ(m->css, Keys{"c"});
  EXPECT_EQ(m->recipe, Keys{"r"});
  EXPECT_TRUE(m->tokens.empty());
  // Both spellings of `recipe` count as one field, so giving the two together is a duplicate in
  // either order, and the message uses the short name. The array form takes five lists at most; a
  // sixth is a length error.
  expect_errors({
      {R"({"importMap": {"recipe": [], "recipes": []}})", "duplicate field `recipe`"},
      {R"({"importMap": {"recipes": [], "recipe": []}})", "duplicate field `recipe`"},
      {R"({"importMap": {"css": "x"}})", "invalid type: string \"x\", expected a sequence"},
      {R"({"importMap": {"css": null}})", "invalid type: null, expected a sequence"},
      {R"({"importMap": {"css": [1]}})", "invalid type: integer `1`, expected a string"},
      {R"({"importMap": [[], [], [], [], [], []]})", "invalid length 6, expected fewer elements in array"},
      {R"({"importMap": [null]})", "invalid type: null, expected a sequence"},
      {R"({"importMap": "x"})", "invalid type: string \"x\", expected struct ImportMap"},
      {R"({"importMap": true})", "invalid type: boolean `true`, expected struct ImportMap"},
  });
}

// A rule is either an object or an array in the order tag, from, props, ignore. Unknown keys in
// the object form are passed over. A regex written without flags gets empty ones.
TEST(JsxMatchTagReader, ReadsRulesFromObjectsOrArrays) {
  auto rules = read_ok(R"({"jsxMatchTag": [{}, {"tag": "Box", "from": {"kind": "regex", "source": "^ui"}},
      {"tag": null, "props": null}, {"props": []}, ["Box", null, ["p"], true], {"other": 1, "ignore": true}]})")
                   .jsx_match_tag;
  ASSERT_EQ(rules.size(), 6u);
  EXPECT_EQ(rules[0], JsxMatchTagRule{});
  EXPECT_EQ(std::get<std::string>(*rules[1].tag), "Box");
  EXPECT_EQ(std::get<SerializedRegex>(*rules[1].from), (SerializedRegex{"regex", "^ui", ""}));
  EXPECT_FALSE(rules[2].tag.has_value());
  // Null props count as absent, while an empty list, as in the next rule, is a present list with
  // no names. The two must stay distinguishable.
  EXPECT_FALSE(rules[2].props.has_value());
  EXPECT_EQ(rules[3].props, Keys{});
  EXPECT_EQ(std::get<std::string>(*rules[4].tag), "Box");
  EXPECT_FALSE(rules[4].from.has_value());
  EXPECT_EQ(rules[4].props, Keys{"p"});
  EXPECT_TRUE(rules[4].ignore);
  EXPECT_TRUE(rules[5].ignore);
  EXPECT_TRUE(read_ok(R"({"jsxMatchTag": []})").jsx_match_tag.empty());
  // Null is accepted for the optional parts of a rule but not for `ignore`, which is a plain
  // boolean. Where a specifier may be a string or a regex, the cause inside an alternative is
  // lost: a regex without `source` yields the general "did not match any variant" text, not a
  // missing field.
  expect_errors({
      {R"({"jsxMatchTag": null})", "invalid type: null, expected a sequence"},
      {R"({"jsxMatchTag": [{"ignore": null}]})", "invalid type: null, expected a boolean"},
      {R"({"jsxMatchTag": [["a", null, null, "yes"]]})", "invalid type: string \"yes\", expected a boolean"},
      {R"({"jsxMatchTag": [["a", null, null, true, 1]]})", "invalid length 5, expected fewer elements in array"},
      {R"({"jsxMatchTag": [null]})", "invalid type: null, expected struct JsxMatchTagRule"},
      {R"({"jsxMatchTag": ["Box"]})", "invalid type: string \"Box\", expected struct JsxMatchTagRule"},
      {R"({"jsxMatchTag": [{"tag": 5}]})", "data did not match any variant of untagged enum JsxSpecifier"},
      {R"({"jsxMatchTag": [{"from": {"kind": "regex"}}]})",
       "data did not match any variant of untagged enum JsxSpecifier"},
      {R"({"jsxMatchTag": [{"props": "p"}]})", "invalid type: string \"p\", expected a sequence"},
      {R"({"jsxMatchTag": [{"props": [1]}]})", "invalid type: integer `1`, expected a string"},
  });
}

// ---- Conditions.

TEST(ConditionsReader, SortsNamesAndNestsBlocks) {
  // A condition is either a text or a block of further conditions, to any depth used here. Names
  // are sorted on each level, so `a` comes before `b` inside `group` although the input has them
  // the other way round.
  auto c = read_ok(R"({"conditions": {"hover": "&:hover", "dark": ".dark &", "": "", "e": {},
      "group": {"b": "x", "a": {"&:hover": "@slot"}}}})")
               .conditions;
  EXPECT_EQ(keys_of(c), (Keys{"", "dark", "e", "group", "hover"}));
  // An empty text and an empty block are both kept as real conditions. Neither is dropped, nor
  // turned into the other kind.
  EXPECT_EQ(*c[""].text(), "");
  EXPECT_TRUE(c["e"].block()->empty());
  EXPECT_EQ(keys_of(*c["group"].block()), (Keys{"a", "b"}));
  EXPECT_EQ(*c["group"].block()->at("a").block()->at("&:hover").text(), "@slot");
  EXPECT_TRUE(read_ok(R"({"conditions": {}})").conditions.empty());
  // A mismatch deep inside a block makes the whole outer value fail. The list at a.b.c gives the
  // same text as a wrong value directly at `a`, so the message does not tell how deep the cause
  // lies.
  expect_errors({
      {R"({"conditions": null})", "invalid type: null, expected a map"},
      {R"({"conditions": []})", "invalid type: sequence, expected a map"},
      {R"({"conditions": {"a": true}})", "data did not match any variant of untagged enum ConditionQuery"},
      {R"({"conditions": {"a": 1}})", "data did not match any variant of untagged enum ConditionQuery"},
      {R"({"conditions": {"a": null}})", "data did not match any variant of untagged enum ConditionQuery"},
      {R"({"conditions": {"a": ["&:hover"]}})", "data did not match any variant of untagged enum ConditionQuery"},
      {R"({"conditions": {"a": {"b": {"c": [1]}}}})", "data did not match any variant of untagged enum ConditionQuery"},
  });
}

// ---- Output options.

TEST(OutputOptionsReader, PrefixAlternatives) {
  // Null is a valid choice for the prefix and selects the empty alternative, which differs from an
  // empty string. In array form the second position is `cssVar`, so `["a", null]` sets only the
  // first option, and a third element makes the array match no alternative.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(read_ok(R"({"prefix": null})").prefix));
  EXPECT_EQ(std::get<std::string>(read_ok(R"({"prefix": ""})").prefix), "");
  EXPECT_EQ(std::get<PrefixOptions>(read_ok(R"({"prefix": {"cssVar": "k", "x": 1}})").prefix),
            (PrefixOptions{std::nullopt, "k"}));
  EXPECT_EQ(std::get<PrefixOptions>(read_ok(R"({"prefix": {}})").prefix), PrefixOptions{});
  EXPECT_EQ(std::get<PrefixOptions>(read_ok(R"({"prefix": []})").prefix), PrefixOptions{});
  EXPECT_EQ(std::get<PrefixOptions>(read_ok(R"({"prefix": ["a", null]})").prefix), (PrefixOptions{"a", std::nullopt}));
  expect_errors({
      {R"({"prefix": ["a", "b", "c"]})", "data did not match any variant of untagged enum PrefixConfig"},
      {R"({"prefix": {"cssVar": 1}})", "data did not match any variant of untagged enum PrefixConfig"},
      {R"({"prefix": true})", "data did not match any variant of untagged enum PrefixConfig"},
      {R"({"prefix": 3})", "data did not match any variant of untagged enum PrefixConfig"},
  });
}

// Accepts null, a boolean, or options as an object or array. Nothing is converted to a boolean:
// the string "true" and the number 1 are both refused, at the top as well as inside the options.
// The array `[true]` sets the first option, `cssVar`, and leaves `className` false.
TEST(OutputOptionsReader, HashAlternatives) {
  EXPECT_TRUE(std::holds_alternative<std::monostate>(read_ok(R"({"hash": null})").hash));
  EXPECT_EQ(std::get<bool>(read_ok(R"({"hash": true})").hash), true);
  EXPECT_EQ(std::get<bool>(read_ok(R"({"hash": false})").hash), false);
  EXPECT_EQ(std::get<HashOptions>(read_ok(R"({"hash": {"className": true}})").hash), (HashOptions{false, true}));
  EXPECT_EQ(std::get<HashOptions>(read_ok(R"({"hash": {}})").hash), HashOptions{});
  EXPECT_EQ(std::get<HashOptions>(read_ok(R"({"hash": [true]})").hash), (HashOptions{true, false}));
  expect_errors({
      {R"({"hash": {"cssVar": null}})", "data did not match any variant of untagged enum HashConfig"},
      {R"({"hash": {"cssVar": "true"}})", "data did not match any variant of untagged enum HashConfig"},
      {R"({"hash": {"cssVar": 1}})", "data did not match any variant of untagged enum HashConfig"},
      {R"({"hash": [true, true, true]})", "data did not match any variant of untagged enum HashConfig"},
      {R"({"hash": "true"})", "data did not match any variant of untagged enum HashConfig"},
  });
}

// Leaving the key out gives false, yet an explicit null is an error, in contrast to `prefix` and
// `hash`. An empty object is not the same as true: it selects the options alternative with nothing
// set.
TEST(OutputOptionsReader, PreflightAlternatives) {
  EXPECT_EQ(std::get<bool>(read_ok("{}").preflight), false);
  EXPECT_EQ(std::get<bool>(read_ok(R"({"preflight": true})").preflight), true);
  EXPECT_EQ(std::get<PreflightOptions>(read_ok(R"({"preflight": {"scope": ".x", "level": "parent"}})").preflight),
            (PreflightOptions{".x", PreflightLevel::kParent}));
  // The level may use the single-key map spelling of enumerations, here nested inside an
  // alternative. `{"element": true}` and a map with two keys fail in the list below.
  EXPECT_EQ(std::get<PreflightOptions>(read_ok(R"({"preflight": {"level": {"element": null}}})").preflight).level,
            PreflightLevel::kElement);
  EXPECT_EQ(std::get<PreflightOptions>(read_ok(R"({"preflight": [null, "element"]})").preflight).level,
            PreflightLevel::kElement);
  EXPECT_EQ(std::get<PreflightOptions>(read_ok(R"({"preflight": {"level": null}})").preflight), PreflightOptions{});
  EXPECT_EQ(std::get<PreflightOptions>(read_ok(R"({"preflight": {}})").preflight), PreflightOptions{});
  // All failing shapes share one text, because errors inside an alternative only mean that the
  // next one is tried. Even a misspelled level does not get the "unknown variant" message it would
  // have as a field of its own.
  const std::string text = "data did not match any variant of untagged enum PreflightConfig";
  for (const char* bad :
       {"null", R"("x")", "1", R"({"level": "Parent"})", R"({"level": {"element": true}})",
        R"({"level": {"element": null, "parent": null}})", R"(["a", "parent", 1])", R"({"scope": 1})"}) {
    EXPECT_EQ(error_of(std::string(R"({"preflight": )") + bad + "}"), text) << bad;
  }
}

// A value that is not an object is ignored and leaves the defaults, even `true` or `[true]`;
// neither switches anything on. Once an object is given, its known fields are strict again, so a
// null or numeric flag is an error.
TEST(OutputOptionsReader, OptimizeReadsOnlyObjects) {
  for (const char* other : {"null", "true", "1", R"("x")", "[true]"}) {
    EXPECT_EQ(read_ok(std::string(R"({"optimize": )") + other + "}").optimize, OptimizeConfig{}) << other;
  }
  auto o = read_ok(R"({"optimize": {"removeUnusedTokens": true, "other": 5, "propertyFallback": false}})").optimize;
  EXPECT_TRUE(o.remove_unused_tokens);
  EXPECT_FALSE(o.property_fallback);
  expect_errors({
      {R"({"optimize": {"propertyFallback": null}})", "invalid type: null, expected a boolean"},
      {R"({"optimize": {"smartCompoundVariants": 1}})", "invalid type: integer `1`, expected a boolean"},
  });
}

// Layers left out keep their default names instead of becoming empty. An empty string that is
// given counts as given: `["r", ""]` sets `reset` to r and `base` to the empty string, while
// `utilities` keeps its default.
TEST(OutputOptionsReader, CascadeLayersFromObjectOrArray) {
  EXPECT_EQ(read_ok(R"({"layers": {}})").layers, default_cascade_layers());
  auto l = read_ok(R"({"layers": {"base": "my-base", "x": 1}})").layers;
  EXPECT_EQ(l.base, "my-base");
  EXPECT_EQ(l.reset, "reset");
  l = read_ok(R"({"layers": ["r", ""]})").layers;
  EXPECT_EQ(l.reset, "r");
  EXPECT_EQ(l.base, "");
  EXPECT_EQ(l.utilities, "utilities");
  expect_errors({
      {R"({"layers": ["a", "b", "c", "d", "e", "f"]})", "invalid length 6, expected fewer elements in array"},
      {R"({"layers": null})", "invalid type: null, expected struct CascadeLayers"},
      {R"({"layers": "x"})", "invalid type: string \"x\", expected struct CascadeLayers"},
      {R"({"layers": {"reset": null}})", "invalid type: null, expected a string"},
      {R"({"layers": {"reset": 1}})", "invalid type: integer `1`, expected a string"},
      {R"({"layers": [null]})", "invalid type: null, expected a string"},
  });
}

// ---- Utilities and callback references.

TEST(UtilitiesReader, ReadsRecordsSortedByName) {
  // The input lists b, a, ab and the result is ordered a, ab, b. Inside a utility, unknown keys go
  // to its own `extra` in input order, with the kinds of their numbers intact.
  auto u = read_ok(R"({"utilities": {"b": {}, "a": {"className": null, "layer": "l", "property": "color",
      "shorthand": "c", "values": ["x"], "zeta": 1.0, "": 2}, "ab": {"shorthand": [], "values": {},
      "deprecated": true}}})")
               .utilities;
  EXPECT_EQ(keys_of(u), (Keys{"a", "ab", "b"}));
  EXPECT_EQ(u["b"], UtilityConfig{});
  const auto& a = u["a"];
  EXPECT_FALSE(a.class_name.has_value());
  EXPECT_EQ(a.layer, "l");
  EXPECT_EQ(a.property, "color");
  EXPECT_EQ(std::get<std::string>(*a.shorthand), "c");
  // `values` has two shapes: an array becomes a list of strings and an object becomes a map of raw
  // JSON values. One element that is not a string, as in `["x", 1]`, makes the entire value match
  // neither.
  EXPECT_EQ(std::get<std::vector<std::string>>(*a.values), Keys{"x"});
  EXPECT_EQ(keys_of(a.extra), (Keys{"zeta", ""}));
  EXPECT_TRUE(a.extra[0].second.is_number_float());
  EXPECT_TRUE(a.extra[1].second.is_number_unsigned());
  EXPECT_EQ(std::get<std::vector<std::string>>(*u["ab"].shorthand), Keys{});
  EXPECT_TRUE(std::get<SortedMap<Json>>(*u["ab"].values).empty());
  EXPECT_TRUE(u["ab"].deprecated);
  // A callback object in `values` gets no type of its own. It is stored as an ordinary map with
  // the keys `id` and `kind`, and whoever uses the values must look for that shape;
  // `js_callback_id` does so in the fixture test.
  auto callback = read_ok(R"({"utilities": {"s": {"values": {"kind": "js-callback", "id": "scale"}}}})").utilities;
  EXPECT_EQ(keys_of(std::get<SortedMap<Json>>(*callback["s"].values)), (Keys{"id", "kind"}));
  // For utilities `deprecated` is only a boolean, so the text "old" is refused. Patterns and
  // recipes have a looser field of the same name.
  expect_errors({
      {R"({"utilities": null})", "invalid type: null, expected a map"},
      {R"({"utilities": {"a": []}})", "invalid type: sequence, expected struct UtilityConfig"},
      {R"({"utilities": {"a": null}})", "invalid type: null, expected struct UtilityConfig"},
      {R"({"utilities": {"a": {"deprecated": null}}})", "invalid type: null, expected a boolean"},
      {R"({"utilities": {"a": {"deprecated": "old"}}})", "invalid type: string \"old\", expected a boolean"},
      {R"({"utilities": {"a": {"className": 1}}})", "invalid type: integer `1`, expected a string"},
      {R"({"utilities": {"a": {"shorthand": [1]}}})",
       "data did not match any variant of untagged enum StringOrStringArray"},
      {R"({"utilities": {"a": {"values": ["x", 1]}}})",
       "data did not match any variant of untagged enum UtilityValues"},
      {R"({"utilities": {"a": {"values": true}}})", "data did not match any variant of untagged enum UtilityValues"},
  });
}

TEST(UtilitiesReader, CallbackReferencesFromObjectOrArray) {
  // Wraps one value in a full configuration, since the tests enter only through the top-level
  // reader. The deduced return type copies the optional out of the temporary configuration, so the
  // result outlives it.
  auto transform = [](const char* json) {
    return read_ok(std::string(R"({"utilities": {"u": {"transform": )") + json + "}}}").utilities["u"].transform;
  };
  EXPECT_FALSE(transform("null").has_value());
  // The second position is optional and null there means the same as leaving it out. The kind is
  // not compared with a list: `other` and `k` read as well as `js-callback`.
  EXPECT_EQ(transform(R"(["js-callback"])"), (CallbackRef{"js-callback", std::nullopt}));
  EXPECT_EQ(transform(R"(["js-callback", null])"), (CallbackRef{"js-callback", std::nullopt}));
  EXPECT_EQ(transform(R"(["k", "id"])"), (CallbackRef{"k", "id"}));
  EXPECT_EQ(transform(R"({"kind": "other", "id": "x", "more": [1]})"), (CallbackRef{"other", "x"}));
  EXPECT_EQ(transform(R"({"kind": "k", "id": null})"), (CallbackRef{"k", std::nullopt}));
  // Too many and too few elements have different texts. An empty array is refused because the kind
  // is required, and the message speaks of 2 elements although one is enough. A transform has a
  // single type, so the inner cause, such as the missing `kind`, reaches the caller unchanged.
  expect_errors({
      {R"({"utilities": {"u": {"transform": ["a", "b", "c"]}}})", "invalid length 3, expected fewer elements in array"},
      {R"({"utilities": {"u": {"transform": []}}})", "invalid length 0, expected struct CallbackRef with 2 elements"},
      {R"({"utilities": {"u": {"transform": {"id": "x"}}}})", "missing field `kind`"},
      {R"({"utilities": {"u": {"transform": {"kind": null}}}})", "invalid type: null, expected a string"},
      {R"({"utilities": {"u": {"transform": {"kind": "k", "id": 1}}}})",
       "invalid type: integer `1`, expected a string"},
      {R"({"utilities": {"u": {"transform": [1]}}})", "invalid type: integer `1`, expected a string"},
      {R"({"utilities": {"u": {"transform": "fn"}}})", "invalid type: string \"fn\", expected struct CallbackRef"},
  });
}

// ---- Patterns.

TEST(PatternsReader, ReadsPatternsAndPropertiesSortedByName) {
  // Patterns and their properties are both sorted by name, and each level keeps unknown keys in an
  // `extra` of its own: `group` for the pattern, `extra` for the property `gap`.
  auto p = read_ok(R"({"patterns": {"b": {}, "a": {"jsxName": "A", "jsx": ["A", ["regex", "^A"]],
      "properties": {"z": {}, "gap": {"type": "anything", "value": ["a"], "description": "d", "extra": 1}},
      "defaultValues": {"gap": 1}, "transform": {"kind": "js-callback", "id": "a"}, "codegenSource": "src",
      "strict": true, "blocklist": ["x"], "deprecated": "use b", "group": "layout"}, "ab": {"deprecated": true,
      "defaultValues": null, "jsx": []}}})")
               .patterns;
  EXPECT_EQ(keys_of(p), (Keys{"a", "ab", "b"}));
  EXPECT_EQ(p["b"], PatternConfig{});
  const auto& a = p["a"];
  EXPECT_EQ(a.jsx_name, "A");
  ASSERT_EQ(a.jsx.size(), 2u);
  // A regex may be written as an array too, in the order kind, source. That is why `["regex",
  // "^A"]` is one entry of `jsx` and not a list of two names.
  EXPECT_EQ(std::get<SerializedRegex>(a.jsx[1]).source, "^A");
  EXPECT_EQ(keys_of(a.properties), (Keys{"gap", "z"}));
  // The property type is stored as plain text without being checked against known names.
  EXPECT_EQ(a.properties.at("gap").type, "anything");
  EXPECT_EQ(a.properties.at("gap").value->dump(), R"(["a"])");
  EXPECT_EQ(keys_of(a.properties.at("gap").extra), Keys{"extra"});
  EXPECT_EQ(a.properties.at("z"), PatternPropertyConfig{});
  EXPECT_EQ(a.default_values->dump(), R"({"gap":1})");
  EXPECT_EQ(a.transform, (CallbackRef{"js-callback", "a"}));
  EXPECT_EQ(a.codegen_source, "src");
  EXPECT_TRUE(a.strict);
  EXPECT_EQ(a.blocklist, Keys{"x"});
  // For a pattern `deprecated` is a text or a boolean, kept as separate alternatives, so readers
  // of the field have to handle both. A number matches neither.
  EXPECT_EQ(std::get<std::string>(*a.deprecated), "use b");
  EXPECT_EQ(keys_of(a.extra), Keys{"group"});
  EXPECT_EQ(std::get<bool>(*p["ab"].deprecated), true);
  EXPECT_FALSE(p["ab"].default_values.has_value());
  expect_errors({
      {R"({"patterns": null})", "invalid type: null, expected a map"},
      {R"({"patterns": {"a": null}})", "invalid type: null, expected struct PatternConfig"},
      {R"({"patterns": {"a": []}})", "invalid type: sequence, expected struct PatternConfig"},
      {R"({"patterns": {"a": {"properties": null}}})", "invalid type: null, expected a map"},
      {R"({"patterns": {"a": {"properties": {"p": "x"}}}})",
       "invalid type: string \"x\", expected struct PatternPropertyConfig"},
      {R"({"patterns": {"a": {"jsx": null}}})", "invalid type: null, expected a sequence"},
      {R"({"patterns": {"a": {"jsx": [null]}}})", "data did not match any variant of untagged enum JsxSpecifier"},
      {R"({"patterns": {"a": {"strict": null}}})", "invalid type: null, expected a boolean"},
      {R"({"patterns": {"a": {"blocklist": "x"}}})", "invalid type: string \"x\", expected a sequence"},
      {R"({"patterns": {"a": {"blocklist": [1]}}})", "invalid type: integer `1`, expected a string"},
      {R"({"patterns": {"a": {"properties": {"p": {"type": 1}}}}})", "invalid type: integer `1`, expected a string"},
      {R"({"patterns": {"a": {"deprecated": 1}}})", "data did not match any variant of untagged enum Deprecated"},
      {R"({"patterns": {"a": {"transform": {"id": "x"}}}})", "missing field `kind`"},
  });
}

// ---- Recipes.

TEST(RecipesReader, ReadsVariantsSelectionsAndCompounds) {
  // Covers the recipe fields together, because keys compete for different destinations: known
  // fields, variant selections inside compounds, and `extra`.
  auto t = read_ok(R"({"theme": {"recipes": {"b": {}, "a": {
      "className": "btn", "jsx": ["Button", {"kind": "regex", "source": "^B", "flags": "i"}], "slots": ["root"],
      "base": {"color": "red"},
      "variants": {"size": {"sm": {"p": 1}, "lg": "not an object"}, "color": {}},
      "defaultVariants": {"size": "sm", "color": 1},
      "compoundVariants": [{"className": null, "tone": ["x", "y"], "intent": "i", "css": null}],
      "deprecated": null, "staticCss": [1], "description": "d", "": 0}}}})")
               .theme;
  EXPECT_EQ(keys_of(t.recipes), (Keys{"a", "b"}));
  EXPECT_EQ(t.recipes["b"], RecipeConfig{});
  const auto& r = t.recipes["a"];
  EXPECT_EQ(r.class_name, "btn");
  EXPECT_EQ(std::get<SerializedRegex>(r.jsx[1]), (SerializedRegex{"regex", "^B", "i"}));
  EXPECT_EQ(r.slots, Keys{"root"});
  EXPECT_EQ(r.base->dump(), R"({"color":"red"})");
  // Variants and their options keep the order of the input, whereas the default variants below are
  // sorted by name. The same two names thus appear as size, color here and as color, size there.
  EXPECT_EQ(keys_of(r.variants), (Keys{"size", "color"}));
  EXPECT_EQ(keys_of(r.variants[0].second), (Keys{"sm", "lg"}));
  // The content of an option is kept as raw JSON, so even a string where a style object would be
  // usual is stored without an error.
  EXPECT_EQ(r.variants[0].second[1].second, Json("not an object"));
  EXPECT_EQ(keys_of(r.default_variants), (Keys{"color", "size"}));
  EXPECT_EQ(std::get<double>(r.default_variants.at("color").value), 1.0);
  ASSERT_EQ(r.compound_variants.size(), 1u);
  // Only `css` and `className` are fields of a compound; each remaining key becomes a selection,
  // sorted by name. A null `css` counts as present and is stored as null, which is enough to meet
  // the requirement that the key exists.
  const auto& cv = r.compound_variants[0];
  EXPECT_TRUE(cv.css.is_null());
  EXPECT_FALSE(cv.class_name.has_value());
  EXPECT_EQ(keys_of(cv.selections), (Keys{"intent", "tone"}));
  EXPECT_FALSE(r.deprecated.has_value());
  EXPECT_EQ(r.static_css.dump(), "[1]");
  EXPECT_EQ(keys_of(r.extra), (Keys{"description", ""}));
}

// Selections are not normalised: the string "true" and the boolean true are different
// alternatives. Integers are stored as doubles, so 2 becomes 2.0. Lists may hold further lists.
TEST(RecipesReader, VariantSelectionShapes) {
  auto selection = [](const char* json) {
    return read_ok(std::string(R"({"theme": {"recipes": {"r": {"defaultVariants": {"v": )") + json + "}}}}}")
        .theme.recipes["r"]
        .default_variants["v"];
  };
  EXPECT_EQ(std::get<std::string>(selection(R"("true")").value), "true");
  EXPECT_EQ(std::get<bool>(selection("true").value), true);
  EXPECT_EQ(std::get<double>(selection("2").value), 2.0);
  EXPECT_TRUE(std::get<std::vector<VariantSelection>>(selection("[]").value).empty());
  // The input has two levels of brackets, so the outer list has one element, which is itself a
  // list holding the text a and the boolean false. The size is asserted before that element is
  // used.
  auto nested = std::get<std::vector<VariantSelection>>(selection(R"([["a", false]])").value);
  ASSERT_EQ(nested.size(), 1u);
  auto inner = std::get<std::vector<VariantSelection>>(nested[0].value);
  EXPECT_EQ(std::get<std::string>(inner[0].value), "a");
  EXPECT_EQ(std::get<bool>(inner[1].value), false);
}

TEST(RecipesReader, ErrorsAndTheirOrder) {
  const std::string selection = "data did not match any variant of untagged enum VariantSelection";
  auto recipe = [](const char* body) { return std::string(R"({"theme": {"recipes": {"r": )") + body + "}}}"; };
  // Holds the JSON as an owned string, because most rows are assembled by `recipe` at run time and
  // `ErrorCase` takes only a character pointer.
  struct Case {
    std::string json;
    std::string error;
  };
  // The rows with `size` set to null show the order inside a compound. Without `css` the missing
  // field is reported, although the selection is invalid as well; the selection error appears only
  // once `css` is there. A null selection is refused wherever it stands, even inside a nested
  // list.
  const Case cases[] = {
      {R"({"theme": {"recipes": null}})", "invalid type: null, expected a map"},
      {R"({"theme": {"slotRecipes": []}})", "invalid type: sequence, expected a map"},
      {recipe("[]"), "invalid type: sequence, expected struct RecipeConfig"},
      {recipe(R"("x")"), "invalid type: string \"x\", expected struct RecipeConfig"},
      {recipe(R"({"className": 1})"), "invalid type: integer `1`, expected a string"},
      {recipe(R"({"slots": null})"), "invalid type: null, expected a sequence"},
      {recipe(R"({"slots": [1]})"), "invalid type: integer `1`, expected a string"},
      {recipe(R"({"jsx": null})"), "invalid type: null, expected a sequence"},
      {recipe(R"({"compoundVariants": null})"), "invalid type: null, expected a sequence"},
      {recipe(R"({"compoundVariants": [[]]})"), "invalid type: sequence, expected struct CompoundVariantConfig"},
      {recipe(R"({"compoundVariants": [null]})"), "invalid type: null, expected struct CompoundVariantConfig"},
      {recipe(R"({"compoundVariants": [{"size": "sm"}]})"), "missing field `css`"},
      {recipe(R"({"compoundVariants": [{"size": null}]})"), "missing field `css`"},
      {recipe(R"({"compoundVariants": [{"size": null, "css": {}}]})"), selection},
      {recipe(R"({"compoundVariants": [{"css": {}, "className": 2}]})"),
       "invalid type: integer `2`, expected a string"},
      {recipe(R"({"variants": null})"), "invalid type: null, expected a map"},
      {recipe(R"({"variants": {"size": "x"}})"), "invalid type: string \"x\", expected a map"},
      {recipe(R"({"defaultVariants": null})"), "invalid type: null, expected a map"},
      {recipe(R"({"defaultVariants": {"v": null}})"), selection},
      {recipe(R"({"defaultVariants": {"v": {}}})"), selection},
      {recipe(R"({"defaultVariants": {"v": ["a", [null]]}})"), selection},
      {recipe(R"({"deprecated": 1})"), "data did not match any variant of untagged enum Deprecated"},
      {recipe(R"({"jsx": [1]})"), "data did not match any variant of untagged enum JsxSpecifier"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(c.json), c.error) << c.json;
}

// ---- Theme.

TEST(ThemeReader, DerivesBreakpointConditions) {
  // The rows stand in name order, because the loop below compares them by index with a sorted
  // list. Pixels are divided by 16: 640px is 40rem and 768px is 48rem. Two breakpoints give 2 × 3
  // + 1 = 7 conditions. As nothing is larger than `md`, `mdOnly` has no upper bound and equals
  // `md`.
  const char* expected[][2] = {
      {"md", "@media (width >= 48rem)"},
      {"mdDown", "@media (width < 48rem)"},
      {"mdOnly", "@media (width >= 48rem)"},
      {"sm", "@media (width >= 40rem)"},
      {"smDown", "@media (width < 40rem)"},
      {"smOnly", "@media (width >= 40rem) and (width < 48rem)"},
      {"smToMd", "@media (width >= 40rem) and (width < 48rem)"},
  };
  // The same breakpoints in both input orders must give identical conditions. Ranges such as
  // `smToMd` follow the sizes, neither the order of the keys nor their names, by which `md` would
  // come first.
  for (const char* json : {R"({"theme": {"breakpoints": {"sm": "640px", "md": "768px"}}})",
                           R"({"theme": {"breakpoints": {"md": "768px", "sm": "640px"}}})"}) {
    auto t = read_ok(json).theme;
    const SortedMap<std::string> listed = t.breakpoint_conditions.list();
    ASSERT_EQ(listed.size(), std::size(expected)) << json;
    size_t i = 0;
    for (const auto& [name, text] : listed) {
      EXPECT_EQ(name, expected[i][0]);
      EXPECT_EQ(text, expected[i][1]);
      ++i;
    }
    EXPECT_TRUE(t.container_query_conditions.empty());
  }
  // Here a breakpoint carries the name that would also be derived from another one. `smDown`
  // resolves to the breakpoint's own condition, 700 / 16 = 43.75rem, and not to the upper bound of
  // `sm`, which would read `(width < 40rem)`.
  auto t = read_ok(R"({"theme": {"breakpoints": {"sm": "640px", "smDown": "700px"}}})").theme;
  EXPECT_EQ(t.breakpoint_conditions.find("smDown"), "@media (width >= 43.75rem)");
  // Conversion depends on the unit: em is taken over as rem with the same number, 1000px becomes
  // 62.5rem, and rem stays as it is. A bare number or a text without a number goes into the
  // condition unchanged, without an error.
  t = read_ok(R"({"theme": {"breakpoints": {"a": "64em", "b": "1000px", "c": "80rem", "d": "1024", "e": "abc"}}})")
          .theme;
  EXPECT_EQ(t.breakpoint_conditions.find("a"), "@media (width >= 64rem)");
  EXPECT_EQ(t.breakpoint_conditions.find("b"), "@media (width >= 62.5rem)");
  EXPECT_EQ(t.breakpoint_conditions.find("c"), "@media (width >= 80rem)");
  EXPECT_EQ(t.breakpoint_conditions.find("d"), "@media (width >= 1024)");
  EXPECT_EQ(t.breakpoint_conditions.find("eDown"), "@media (width < abc)");
  EXPECT_TRUE(t.breakpoint_conditions.contains("dToE"));  // abc has no number and sorts last
  // Trimming applies when the size is converted but not when breakpoints are ordered. So `a` is
  // correctly written as 40rem and still ranks above the larger `b`, which yields `bToA` instead
  // of `aToB`.
  t = read_ok(R"({"theme": {"breakpoints": {"a": " 640px ", "b": "700px"}}})").theme;
  EXPECT_EQ(t.breakpoint_conditions.find("a"), "@media (width >= 40rem)");
  EXPECT_TRUE(t.breakpoint_conditions.contains("bToA"));  // the untrimmed size has no leading number
}

TEST(ThemeReader, DerivesContainerConditions) {
  // 384px / 16 gives 24rem. Conditions are built once without a container name and once for each
  // usable name: one size gives 3, times 2, so 6 entries. The empty name adds none, though it
  // stays in `container_names`.
  auto t = read_ok(R"({"theme": {"containers": {"sm": "384px"}, "containerNames": ["card", ""]}})").theme;
  const char* expected[][2] = {
      {"@/sm", "@container (inline-size >= 24rem)"},
      {"@/smDown", "@container (inline-size < 24rem)"},
      {"@/smOnly", "@container (inline-size >= 24rem)"},
      {"@card/sm", "@container card (inline-size >= 24rem)"},
      {"@card/smDown", "@container card (inline-size < 24rem)"},
      {"@card/smOnly", "@container card (inline-size >= 24rem)"},
  };
  // Fatal, because the loop indexes `expected` by position and more conditions than rows would run
  // past its end.
  ASSERT_EQ(t.container_query_conditions.size(), std::size(expected));
  size_t i = 0;
  for (const auto& [name, text] : t.container_query_conditions) {
    EXPECT_EQ(name, expected[i][0]);
    EXPECT_EQ(text, expected[i][1]);
    ++i;
  }
  EXPECT_EQ(t.container_names, (Keys{"card", ""}));
  // Names alone derive nothing; there must be at least one container size.
  EXPECT_TRUE(read_ok(R"({"theme": {"containerNames": ["card"]}})").theme.container_query_conditions.empty());
}

TEST(ThemeReader, FieldsDefaultsAndErrors) {
  // Keys that only resemble a theme field, by case or by a missing letter, are passed over
  // silently, whatever their value. A misspelled `breakpoints` therefore shows up as missing
  // conditions, not as an error.
  auto t = read_ok(R"({"theme": {"Breakpoints": {"a": 1}, "breakpoint": 2, "colors": 3, "keyframes": "spin",
      "viewTransitions": {"b": {}, "a": null}, "textStyles": null}})")
               .theme;
  EXPECT_TRUE(t.breakpoints.empty());
  EXPECT_EQ(t.keyframes, Json("spin"));
  EXPECT_TRUE(t.text_styles.is_null());
  // View transitions are sorted by name, but their contents stay raw JSON, so null is kept as a
  // value.
  EXPECT_EQ(keys_of(t.view_transitions), (Keys{"a", "b"}));
  EXPECT_TRUE(t.view_transitions.at("a").is_null());
  EXPECT_EQ(read_ok(R"({"theme": {}})").theme, Theme{});

  auto palette = [](const char* json) {
    return read_ok(std::string(R"({"theme": {"colorPalette": )") + json + "}}").theme.color_palette;
  };
  EXPECT_FALSE(palette(R"({"enabled": null})").enabled.has_value());
  EXPECT_EQ(palette(R"({"mode": 1, "enabled": false})").enabled, false);
  // The array form lists the switch first and then two lists, of which `include` comes first. A
  // shorter array leaves the rest empty, and an empty one equals the default.
  EXPECT_EQ(palette(R"([true, ["red"], ["gray"]])"), (ColorPaletteOptions{true, {"red"}, {"gray"}}));
  EXPECT_EQ(palette("[false]"), (ColorPaletteOptions{false, {}, {}}));
  EXPECT_EQ(palette("[]"), ColorPaletteOptions{});

  // A wrong `breakpoints` does not stop the reading at once: with `tokens` null as well, the
  // tokens error is the one reported, although it is listed later. Within an array the elements
  // are checked before its length, so `[1, [], [], 1]` complains about the first element, not
  // about the fourth.
  expect_errors({
      {R"({"theme": {"breakpoints": {"sm": 640}}})", "invalid type: integer `640`, expected a string"},
      {R"({"theme": {"breakpoints": null}})", "invalid type: null, expected a map"},
      {R"({"theme": {"containers": []}})", "invalid type: sequence, expected a map"},
      {R"({"theme": {"containerNames": "card"}})", "invalid type: string \"card\", expected a sequence"},
      {R"({"theme": {"containerNames": [1]}})", "invalid type: integer `1`, expected a string"},
      {R"({"theme": {"breakpoints": null, "tokens": null}})", "invalid type: null, expected struct Tokens"},
      {R"({"theme": {"containers": 1, "breakpoints": null}})", "invalid type: integer `1`, expected a map"},
      {R"({"theme": {"colorPalette": {"enabled": 1}}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"theme": {"colorPalette": {"include": 5}}})", "invalid type: integer `5`, expected a sequence"},
      {R"({"theme": {"colorPalette": [true, [], [], 1]}})", "invalid length 4, expected fewer elements in array"},
      {R"({"theme": {"colorPalette": [1, [], [], 1]}})", "invalid type: integer `1`, expected a boolean"},
      {R"({"theme": {"colorPalette": null}})", "invalid type: null, expected struct ColorPaletteOptions"},
      {R"({"theme": {"positionTry": null}})", "invalid type: null, expected a map"},
      {R"({"theme": {"semanticTokens": null}})", "invalid type: null, expected struct SemanticTokens"},
  });
}

// ---- Theme variants.

TEST(ThemesReader, ReadsVariantsSortedByName) {
  // Sorting compares characters, so the capital in `Dark` puts it before `dark`, and `dark` comes
  // before its extension `dark-hc`. The two spellings are separate themes. A variant given as an
  // array holds tokens first and semantic tokens second, and either may be left out.
  auto themes = read_ok(R"({"themes": {"light": {}, "dark-hc": [], "dark": [{"colors": {"a": {"value": "x"}}}],
      "Dark": {"tokens": {}, "semanticTokens": {"colors": {"b": {"value": "y"}}}, "Tokens": 1}}})")
                    .themes;
  EXPECT_EQ(keys_of(themes), (Keys{"Dark", "dark", "dark-hc", "light"}));
  EXPECT_EQ(themes["light"], ThemeVariant{});
  EXPECT_EQ(themes["dark-hc"], ThemeVariant{});
  EXPECT_EQ(keys_of(themes["dark"].tokens.colors), Keys{"a"});
  EXPECT_TRUE(themes["dark"].semantic_tokens.colors.empty());
  EXPECT_EQ(keys_of(themes["Dark"].semantic_tokens.colors), Keys{"b"});
  EXPECT_TRUE(read_ok(R"({"themes": {}})").themes.empty());
  // Sorting affects the result only. Reading follows the input, which the last row relies on.
  expect_errors({
      {R"({"themes": null})", "invalid type: null, expected a map"},
      {R"({"themes": []})", "invalid type: sequence, expected a map"},
      {R"({"themes": {"a": [{}, {}, {}]}})", "invalid length 3, expected fewer elements in array"},
      {R"({"themes": {"a": 5}})", "invalid type: integer `5`, expected struct ThemeVariant"},
      {R"({"themes": {"a": {"tokens": null}}})", "invalid type: null, expected struct Tokens"},
      {R"({"themes": {"a": [null]}})", "invalid type: null, expected struct Tokens"},
      {R"({"themes": {"a": {}, "b": {"semanticTokens": 1}}})",
       "invalid type: integer `1`, expected struct SemanticTokens"},
      // The first listed, not the first by name.
      {R"({"themes": {"z": {"tokens": 1}, "a": {"tokens": 2}}})", "invalid type: integer `1`, expected struct Tokens"},
  });
}

// ---- Token categories.

TEST(TokenCategoriesReader, NamedAndFurtherCategories) {
  // Categories outside the named ones are collected in `custom_categories` in input order. Near
  // misses such as `color` and `Colors` end up there too and are not merged into `colors`, and an
  // empty category is kept.
  auto t = read_ok(R"({"theme": {"tokens": {"spacing": {"1": {"value": 4}}, "colors": {"red": {"value": "#f00"}},
      "transitions": {"fast": {"value": "150ms"}, "slow": {"value": 300}}, "color": {}, "Colors": {}, "": {}}}})")
               .theme.tokens;
  EXPECT_EQ(keys_of(t.spacing), Keys{"1"});
  EXPECT_EQ(keys_of(t.colors), Keys{"red"});
  EXPECT_EQ(keys_of(t.custom_categories), (Keys{"transitions", "color", "Colors", ""}));
  const auto& transitions = t.custom_categories[0].second;
  // Index 1 is `slow`, the second entry in the input. Its integer 300 is stored as a double.
  EXPECT_EQ(std::get<double>(transitions[1].second.entry()->value), 300.0);
  auto s =
      read_ok(R"({"theme": {"semanticTokens": {"colors": {"bg": {"value": {"base": "white", "_dark": "black"}}}}}})")
          .theme.semantic_tokens;
  // Conditions of a semantic value keep the order of the input: `base` precedes `_dark`, while
  // sorting would put `_dark` first.
  EXPECT_EQ(keys_of(*s.colors[0].second.entry()->value.conditions()), (Keys{"base", "_dark"}));
  EXPECT_EQ(read_ok(R"({"theme": {"tokens": {}}})").theme.tokens, Tokens{});

  // Which values are allowed depends on the category and on the kind of token. The number 5 is
  // refused under `colors`, while 4 is accepted under `spacing` above. A value split by conditions
  // is refused among plain tokens and read among semantic ones.
  const std::string node = "data did not match any variant of untagged enum TokenNode";
  expect_errors({
      {R"({"theme": {"tokens": []}})", "invalid type: sequence, expected struct Tokens"},
      {R"({"theme": {"tokens": {"colors": null}}})", "invalid type: null, expected a map"},
      {R"({"theme": {"tokens": {"colors": []}}})", "invalid type: sequence, expected a map"},
      {R"({"theme": {"tokens": {"colors": {"red": "#f00"}}}})", node},
      {R"({"theme": {"tokens": {"colors": {"red": {"value": 5}}}}})", node},
      {R"({"theme": {"tokens": {"transitions": 1}}})", "invalid type: integer `1`, expected a map"},
      {R"({"theme": {"tokens": {"transitions": {"fast": {"value": {"duration": "1s"}}}}}})", node},
      // Named categories are read first, further ones after the last key.
      {R"({"theme": {"tokens": {"transitions": 1, "colors": {"red": "#f00"}}}})", node},
      {R"({"theme": {"tokens": {"colors": {"bg": {"value": {"base": "white"}}}}}})", node},
      {R"({"theme": {"semanticTokens": {"zIndex": {"a": {"value": {"base": true}}}}}})", node},
  });
}

// ---- A whole configuration.

std::string read_fixture() {
  // The path is built from a macro that the build has to define. A file that cannot be opened
  // produces an empty string here, and the failure appears only when that text is parsed as JSON.
  std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/lib/config/testdata/realistic_config.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Checks at least one value from each larger part of the fixture, so that fields which read
// correctly alone are also seen working side by side. The expected values mirror the JSON file and
// have to be changed together with it.
TEST(RealisticConfig, ReadsEveryPart) {
  UserConfig c = read_ok(read_fixture());
  EXPECT_EQ(c.cwd, "/projects/shop");
  EXPECT_EQ(c.outdir, "design-system");
  EXPECT_EQ(c.include.size(), 2u);
  EXPECT_EQ(c.import_map->recipe, Keys{"@shop/ds/recipes"});
  EXPECT_EQ(c.jsx_framework->kind, JsxFrameworkKind::kReact);
  EXPECT_EQ(c.jsx_factory, "ui");
  EXPECT_EQ(c.jsx_style_props, JsxStyleProps::kMinimal);
  ASSERT_EQ(c.jsx_match_tag.size(), 2u);
  EXPECT_EQ(std::get<SerializedRegex>(*c.jsx_match_tag[0].from).flags, "i");
  EXPECT_TRUE(c.jsx_match_tag[1].ignore);

  const Theme& t = c.theme;
  EXPECT_EQ(keys_of(t.breakpoints), (Keys{"lg", "md", "sm"}));
  // Three breakpoints give 3 × 3 conditions of their own and one range for each of the 3 pairs, so
  // 12 in all.
  EXPECT_EQ(t.breakpoint_conditions.list().size(), 3 * 3 + 3u);
  EXPECT_EQ(t.breakpoint_conditions.find("smToLg"), "@media (width >= 40rem) and (width < 64rem)");
  // Two container sizes give 2 × 3 + 1 = 7 conditions, and these are repeated for three prefixes:
  // the unnamed one and two container names.
  EXPECT_EQ(t.container_query_conditions.size(), 3 * 7u);
  EXPECT_EQ(t.container_query_conditions.at("@sidebar/smToLg"),
            "@container sidebar (inline-size >= 24rem) and (inline-size < 48rem)");
  // Token categories keep the order of the file, so the numeric indexes below depend on it. Moving
  // an entry in the fixture breaks these lines even if its content stays the same.
  EXPECT_EQ(keys_of(t.tokens.colors), (Keys{"brand", "black", "white"}));
  // `brand` is a group with tokens beneath it, while `black` and `white` are entries themselves. A
  // node offers `group()` or `entry()` accordingly, and the checks dereference the one they
  // expect.
  const auto& brand = *t.tokens.colors[0].second.group();
  EXPECT_EQ(keys_of(brand), (Keys{"50", "500"}));
  EXPECT_EQ(brand[1].second.entry()->description, "Primary brand");
  EXPECT_EQ(std::get<std::string>(*t.tokens.colors[1].second.entry()->deprecated), "use gray.900");
  EXPECT_EQ(t.tokens.colors[2].second.entry()->value, "#fff");
  EXPECT_EQ(std::get<double>(t.tokens.spacing[1].second.entry()->value), 8.0);
  EXPECT_EQ(t.tokens.spacing[2].second.entry()->extensions->size(), 1u);
  EXPECT_EQ(std::get<std::vector<std::string>>(t.tokens.fonts[0].second.entry()->value).size(), 3u);
  EXPECT_EQ(std::get<Shadow>(t.tokens.shadows[0].second.entry()->value).color, "rgb(0 0 0 / 0.05)");
  // One category may mix shapes: the first shadow is a single record, the second a list of two
  // layers.
  const auto& md = std::get<std::vector<Shadow>>(t.tokens.shadows[1].second.entry()->value);
  ASSERT_EQ(md.size(), 2u);
  EXPECT_EQ(std::get<double>(md[0].spread), -1.0);
  EXPECT_EQ(md[1].inset, true);
  EXPECT_EQ(std::get<Border>(t.tokens.borders[0].second.entry()->value).style, BorderStyle::kSolid);
  EXPECT_EQ(std::get<std::vector<double>>(t.tokens.easings[0].second.entry()->value).size(), 4u);
  const auto& hero = std::get<Gradient>(t.tokens.gradients[0].second.entry()->value);
  EXPECT_EQ(std::get<std::vector<GradientStop>>(hero.stops)[1].position, 100.0);
  EXPECT_EQ(std::get<Asset>(t.tokens.assets[0].second.entry()->value).type, AssetKind::kSvg);
  EXPECT_EQ(std::get<double>(t.tokens.z_index[0].second.entry()->value), 1000.0);
  EXPECT_EQ(t.tokens.container_names[0].second.entry()->value, "main");
  EXPECT_EQ(keys_of(t.tokens.custom_categories), Keys{"transitions"});

  const auto& fg = *t.semantic_tokens.colors[1].second.group();
  EXPECT_EQ(fg[0].first, "DEFAULT");
  const auto& fg_default = *fg[0].second.entry()->value.conditions();
  // Conditions can be nested: the second condition of the default colour holds conditions again
  // rather than a plain value.
  EXPECT_EQ(keys_of(*fg_default[1].second.conditions()), (Keys{"_highContrast", "base"}));
  const auto& card = *t.semantic_tokens.shadows[0].second.entry()->value.conditions();
  EXPECT_TRUE(std::holds_alternative<Shadow>(*card[1].second.plain()));
  // Unpacks from the inside out: the conditions of the entry, the first pair among them, its plain
  // value, and finally the number as a double.
  EXPECT_EQ(std::get<double>(*(*t.semantic_tokens.spacing[0].second.entry()->value.conditions())[0].second.plain()),
            16.0);

  EXPECT_EQ(keys_of(t.view_transitions), (Keys{"fade", "slide"}));
  const auto& button = t.recipes.at("button");
  EXPECT_EQ(keys_of(button.variants), (Keys{"size", "visual"}));
  EXPECT_EQ(keys_of(button.compound_variants[0].selections), (Keys{"size", "visual"}));
  EXPECT_EQ(keys_of(button.extra), Keys{"description"});
  const auto& card_recipe = t.slot_recipes.at("card");
  EXPECT_EQ(card_recipe.slots.size(), 3u);
  EXPECT_EQ(std::get<bool>(card_recipe.default_variants.at("elevated").value), true);
  EXPECT_EQ(t.color_palette, (ColorPaletteOptions{true, {"brand"}, {"black"}}));

  EXPECT_EQ(keys_of(c.conditions), (Keys{"dark", "highContrast", "hover"}));
  EXPECT_EQ(keys_of(c.utilities), (Keys{"mx", "spacingScale", "truncate"}));
  EXPECT_EQ(c.utilities.at("truncate").transform, (CallbackRef{"js-callback", "truncate"}));
  EXPECT_EQ(keys_of(c.utilities.at("truncate").extra), Keys{"group"});
  // Closes the path begun in the utilities tests: the callback was stored as an ordinary map, and
  // `js_callback_id` gets the id back out of it.
  EXPECT_EQ(js_callback_id(*c.utilities.at("spacingScale").values), "scale");
  EXPECT_EQ(keys_of(c.utility_global_vars), (Keys{"--brand", "--ring"}));
  const auto& stack = c.patterns.at("stack");
  EXPECT_EQ(stack.transform, (CallbackRef{"js-callback", "stack"}));
  EXPECT_EQ(keys_of(stack.properties), (Keys{"direction", "gap"}));
  EXPECT_EQ(std::get<PrefixOptions>(c.prefix), (PrefixOptions{"ds", std::nullopt}));
  EXPECT_EQ(std::get<HashOptions>(c.hash), (HashOptions{false, true}));
  EXPECT_FALSE(c.shorthands);
  EXPECT_EQ(c.separator, "-");
  EXPECT_EQ(c.css_var_root, ":root");
  EXPECT_EQ(keys_of(c.themes), (Keys{"brandB", "dark"}));
  EXPECT_EQ(keys_of(c.themes.at("brandB").tokens.colors), Keys{"brand"});
  EXPECT_EQ(c.layers.utilities, "ds-utilities");
  EXPECT_EQ(c.layers.base, "base");
  EXPECT_EQ(std::get<PreflightOptions>(c.preflight).level, PreflightLevel::kElement);
  EXPECT_TRUE(c.optimize.treeshake_design_system);
  EXPECT_EQ(c.out_extension, OutExtension::kMjs);
  EXPECT_TRUE(c.force_import_extension);
  EXPECT_EQ(c.validation, ValidationMode::kError);
  EXPECT_EQ(keys_of(c.extra), (Keys{"minify", "plugins"}));
}

// Replacing any value of the fixture by a value of another kind never
// crashes: it reads, or fails with one of the reader's fixed texts.
TEST(RealisticConfig, AWrongKindAtEveryPositionGivesOneKnownText) {
  // Stays unchanged throughout, because the walk keeps pointers into it and each trial starts from
  // a copy of it.
  const Json original = Json::parse(read_fixture());
  const Json::json_pointer root;
  std::vector<Json::json_pointer> positions;
  std::vector<std::pair<const Json*, Json::json_pointer>> stack{{&original, root}};
  while (!stack.empty()) {
    // Copies the pair before it is popped; references into the stack would dangle after
    // `pop_back`.
    auto [v, at] = stack.back();
    stack.pop_back();
    // The root is left out, since a configuration of the wrong kind as a whole is covered by the
    // top-level tests. Containers are recorded as well as leaves, so entire sections get replaced
    // too.
    if (at != root) positions.push_back(at);
    if (v->is_object()) {
      // A member is addressed by its key and an array element by its index. Children are visited
      // in no particular order, which does not matter because the trials are independent of each
      // other.
      for (auto it = v->begin(); it != v->end(); ++it) stack.emplace_back(&it.value(), at / it.key());
    } else if (v->is_array()) {
      for (size_t i = 0; i < v->size(); ++i) stack.emplace_back(&(*v)[i], at / i);
    }
  }
  // Keeps the test from passing emptily if the fixture shrinks or the walk stops too early.
  ASSERT_GT(positions.size(), 400u);
  // One value of each JSON kind, with both an integer and a fraction. Some will match the kind
  // already in place, which is why a successful read is allowed below.
  const Json replacements[] = {nullptr,   Json(7), Json(-1.5), Json("x"), Json::array({1}), Json::object({{"k", 1}}),
                               Json(true)};
  // Lists the beginnings of the messages a wrong value may cause. The depth limit is absent
  // because these replacements add only one level. A new form of error in the reader has to be
  // added here.
  const char* forms[] = {"invalid type: ",
                         "invalid value: ",
                         "invalid length ",
                         "missing field `",
                         "duplicate field `",
                         "unknown variant `",
                         "data did not match any variant of untagged enum "};
  size_t failures = 0;
  for (const auto& at : positions) {
    for (const auto& replacement : replacements) {
      // A fresh copy for each trial keeps replacements from piling up, and it is then moved into
      // the reader, which consumes its argument.
      Json changed = original;
      changed[at] = replacement;
      auto r = read_user_config(std::move(changed));
      if (r.ok()) continue;
      ++failures;
      const std::string& text = r.error().message;
      bool known = false;
      // Searching backwards from position 0 can match only at the very start, so this tests for a
      // prefix without scanning the rest of the message.
      for (const char* form : forms) known = known || text.rfind(form, 0) == 0;
      EXPECT_TRUE(known) << at.to_string() << ": " << text;
    }
  }
  // With seven replacements per position, more failures than positions means that on average over
  // one in seven is refused. A reader that accepted almost anything would satisfy the loop above
  // but not this line.
  EXPECT_GT(failures, positions.size());
}

}  // namespace
}  // namespace korvo::config
