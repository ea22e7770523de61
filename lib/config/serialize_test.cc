/*
 * Exercises the configuration writer from both ends: a configuration is parsed from JSON text or
 * filled in through its fields, written to JSON, then compared by key order, by value or by dumped
 * text. Most tests go through one helper that unwraps the writer's result, while a few call a
 * single field writer directly on a JSON object. Key order is checked by listing keys in iteration
 * order, and number form by dumping, since a dump tells 1.0 from 1. The round-trip tests at the
 * end feed the written form back to the reader and compare configurations, so they depend on
 * reader and writer together.
 */
#include "lib/config/serialize.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/config/config_test_support.h"

namespace korvo::config {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Set directly in the in-memory configuration, because JSON text has no spelling for NaN or the
// infinities and so a parsed configuration cannot supply them.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using testing_support::config_from_json;
using testing_support::parse;
using testing_support::read_fixture;

// Unwraps the writer's result for tests that expect success. A failure is recorded without ending
// the test, and a null value is returned in place of the output; a test about a failing write must
// call serialize_user_config itself.
Json write(const UserConfig& config) {
  auto r = serialize_user_config(config);
  EXPECT_TRUE(r.ok());
  return r.ok() ? std::move(r).value() : Json();
}

// Collects keys in iteration order, which for this JSON type is insertion order. Comparing the
// list with ElementsAre therefore fails on a misplaced key as well as on a missing or additional
// one.
std::vector<std::string> keys(const Json& object) {
  std::vector<std::string> out;
  for (auto it = object.begin(); it != object.end(); ++it) out.push_back(it.key());
  return out;
}

// Copies the shared category table into a vector so that a test can append custom names to it.
// Taking the names from that table keeps expectations in step when a category is added.
std::vector<std::string> category_keys() { return {kTokenCategoryKeys.begin(), kTokenCategoryKeys.end()}; }

// The list below has 31 keys: the 33 declared members less designSystem, which is unset, and
// jsxMatchTag, which is empty. A new member with a default value has to be added here at its
// declared position.
TEST(SerializeUserConfig, ADefaultConfigurationWritesEveryMemberButTheTwoLeftOut) {
  const Json out = write(UserConfig{});
  EXPECT_THAT(keys(out),
              ElementsAre("cwd", "outdir", "include", "exclude", "importMap", "jsxFramework", "jsxFactory",
                          "jsxStyleProps", "theme", "conditions", "utilities", "utilityGlobalVars", "patterns",
                          "prefix", "hash", "shorthands", "separator", "staticCss", "globalCss", "globalVars",
                          "cssVarRoot", "globalFontface", "themes", "layers", "preflight", "optimize", "outExtension",
                          "forceImportExtension", "strictTokens", "strictPropertyValues", "validation"));
  // The key list above has already shown these keys to be present, so a null here means an unset
  // value written under its key, not a key left out.
  for (const char* key : {"importMap", "jsxFramework", "jsxStyleProps", "prefix", "hash", "staticCss", "globalCss",
                          "globalVars", "globalFontface"}) {
    EXPECT_TRUE(out[key].is_null()) << key;
  }
  const Json& theme = out["theme"];
  // positionTry is missing from this list because it has no rules in a default theme, whereas the
  // equally empty viewTransitions is written as an empty object.
  EXPECT_THAT(keys(theme), ElementsAre("breakpoints", "containers", "containerNames", "keyframes", "tokens",
                                       "semanticTokens", "textStyles", "layerStyles", "animationStyles",
                                       "viewTransitions", "recipes", "slotRecipes", "colorPalette"));
  EXPECT_EQ(theme["viewTransitions"], Json::object());
  EXPECT_THAT(keys(theme["tokens"]), ElementsAreArray(category_keys()));
  EXPECT_THAT(keys(theme["semanticTokens"]), ElementsAreArray(category_keys()));
  // A category without tokens is an empty object and not null, so a consumer can walk the
  // categories without a null check.
  for (const auto& [key, tree] : theme["tokens"].items()) EXPECT_EQ(tree, Json::object()) << key;
  EXPECT_EQ(out["layers"], parse(R"({"reset": "reset", "base": "base", "tokens": "tokens", "recipes": "recipes",
                                     "utilities": "utilities"})"));
  EXPECT_EQ(out["optimize"].size(), 5u);
  EXPECT_EQ(out["preflight"], false);
  EXPECT_EQ(out["validation"], "warn");
  EXPECT_EQ(theme["colorPalette"], parse(R"({"enabled": null, "include": [], "exclude": []})"));
}

// Covers two orderings in one input: sorted maps lose the order of the text, while unrecognised
// top-level keys keep it.
TEST(SerializeUserConfig, SortedMapsAscendByBytesAndExtrasFollowInTheirOrder) {
  const Json out = write(config_from_json(R"({
    "utilities": {"b": {}, "B": {}, "ab": {}, "a": {}},
    "patterns": {"z": {}, "Z": {}},
    "conditions": {"y": "&:y", "x": {"b": "&", "a": {"d": "@slot", "c": "@slot"}}},
    "utilityGlobalVars": {"--z": "1", "--a": "2"},
    "theme": {"breakpoints": {"md": "2px", "lg": "3px", "sm": "1px"}, "containers": {"b": "1px", "a": "2px"}},
    "zeta": 1, "alpha": [2], "designSystem": "@acme/ds"
  })"));
  // Byte order puts uppercase first: B is 0x42 and a is 0x61. A shorter key comes before a longer
  // one that it begins, so a precedes ab.
  EXPECT_THAT(keys(out["utilities"]), ElementsAre("B", "a", "ab", "b"));
  EXPECT_THAT(keys(out["patterns"]), ElementsAre("Z", "z"));
  // Sorting applies at each nesting level of a condition, as the next two checks show for x and
  // for x.a.
  EXPECT_THAT(keys(out["conditions"]), ElementsAre("x", "y"));
  EXPECT_THAT(keys(out["conditions"]["x"]), ElementsAre("a", "b"));
  EXPECT_THAT(keys(out["conditions"]["x"]["a"]), ElementsAre("c", "d"));
  EXPECT_THAT(keys(out["utilityGlobalVars"]), ElementsAre("--a", "--z"));
  EXPECT_THAT(keys(out["theme"]["breakpoints"]), ElementsAre("lg", "md", "sm"));
  EXPECT_THAT(keys(out["theme"]["containers"]), ElementsAre("a", "b"));
  const auto top = keys(out);
  // zeta stays ahead of alpha, as in the input, because extras are not sorted. They come after
  // validation, the last declared member.
  EXPECT_THAT(std::vector<std::string>(top.end() - 3, top.end()), ElementsAre("validation", "zeta", "alpha"));
  // Index 5 follows cwd, outdir, include, exclude and importMap, so designSystem takes its
  // declared place when set even though the input names it last.
  EXPECT_EQ(top[5], "designSystem");
}

// Puts declared names into the extras by hand to pin what a collision does: the later write takes
// over the value, and the key stays where the declared member put it.
TEST(SerializeUserConfig, ExtraMembersNamedLikeDeclaredOnesReplaceThemInPlace) {
  UserConfig config;
  config.extra.append("zeta", 1);
  config.extra.append("cwd", "/elsewhere");
  UtilityConfig utility;
  utility.extra.append("layer", "x");
  config.utilities.emplace("u", utility);
  const Json out = write(config);
  EXPECT_EQ(keys(out).front(), "cwd");
  EXPECT_EQ(out["cwd"], "/elsewhere");
  // zeta was appended before cwd but is still last, because cwd reuses the existing first slot and
  // adds nothing at the end.
  EXPECT_EQ(keys(out).back(), "zeta");
  // A utility has seven declared members. The extra named layer overwrites one of them, so the
  // count stays at seven and does not become eight.
  EXPECT_EQ(keys(out["utilities"]["u"]).size(), 7u);
  EXPECT_EQ(out["utilities"]["u"]["layer"], "x");
}

// Members that accept several shapes must be written in the shape that was read: a plain prefix
// stays a string, an object stays an object.
TEST(SerializeUserConfig, UntaggedAlternativesWriteOnlyTheChosenOne) {
  // Pairs of input and the members expected from it. Unset parts differ by record: prefix fills
  // cssVar with null, hash fills it with false, and preflight leaves out an unset scope or level,
  // so an empty object stays empty.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"({"prefix": "ds"})", R"({"prefix": "ds"})"},
      {R"({"prefix": {"className": "c"}})", R"({"prefix": {"className": "c", "cssVar": null}})"},
      {R"({"hash": true})", R"({"hash": true})"},
      {R"({"hash": {"className": true}})", R"({"hash": {"cssVar": false, "className": true}})"},
      {R"({"preflight": {}})", R"({"preflight": {}})"},
      {R"({"preflight": {"level": "parent"}})", R"({"preflight": {"level": "parent"}})"},
      {R"({"preflight": {"level": "element", "scope": ".app"}})",
       R"({"preflight": {"scope": ".app", "level": "element"}})"},
      {R"({"jsxFramework": "qwik"})", R"({"jsxFramework": "qwik"})"},
      {R"({"jsxFramework": "vue"})", R"({"jsxFramework": "vue"})"},
      {R"({"jsxStyleProps": "none"})", R"({"jsxStyleProps": "none"})"},
      {R"({"outExtension": "ts"})", R"({"outExtension": "ts"})"},
      {R"({"importMap": {"css": ["a"]}})",
       R"({"importMap": {"css": ["a"], "recipe": [], "pattern": [], "jsx": [], "tokens": []}})"},
      {R"({"jsxMatchTag": [{"ignore": true}, {"tag": {"kind": "regex", "source": "^A", "flags": ""}, "from": "x", "props": []}]})",
       R"({"jsxMatchTag": [{"tag": null, "from": null, "props": null, "ignore": true},
                           {"tag": {"kind": "regex", "source": "^A", "flags": ""}, "from": "x", "props": [], "ignore": false}]})"},
  };
  for (const auto& [input, expected] : cases) {
    const Json out = write(config_from_json(input));
    const Json members = parse(expected);
    // Looks at just the top-level members named in the expectation, ignoring the many defaults
    // around them. A missing key yields null, which fails here because no expected top-level value
    // is null.
    for (const auto& [key, value] : members.items()) EXPECT_EQ(out.value(key, Json()), value) << input;
  }
}

TEST(SerializeUserConfig, UtilitiesPatternsAndRecipes) {
  const Json out = write(config_from_json(R"({
    "utilities": {
      "p": {"property": "padding"},
      "one": {"shorthand": ["o"], "values": {"b": 1, "B": {"x": 1}, "a": null}},
      "text": {"shorthand": "t", "values": ["a", "b"], "transform": {"kind": "js-callback"}, "group": 1}
    },
    "patterns": {"stack": {"properties": {"gap": {"type": "token", "extra": true}, "dir": {}},
                           "deprecated": "use flex", "strict": true}},
    "theme": {"recipes": {"btn": {
      "variants": {"size": {"sm": {"p": 1}, "lg": {}}, "a": {"x": {}}},
      "defaultVariants": {"size": "sm", "a": 1},
      "compoundVariants": [{"size": [1, "lg", true], "a": "x", "css": {"c": 1}}],
      "deprecated": false}}}
  })"));
  // A utility with one setting still gets its full set of members. An unset deprecated is false
  // here, while recipes and tokens keep false and null apart.
  EXPECT_EQ(out["utilities"]["p"], parse(R"({"className": null, "layer": null, "deprecated": false, "shorthand": null,
                                             "values": null, "transform": null, "property": "padding"})"));
  // A one-element list must stay a list. The text utility below gives its shorthand as a plain
  // string, and that must not turn into a list either.
  EXPECT_EQ(out["utilities"]["one"]["shorthand"], parse(R"(["o"])"));
  EXPECT_THAT(keys(out["utilities"]["one"]["values"]), ElementsAre("B", "a", "b"));
  EXPECT_EQ(out["utilities"]["text"]["shorthand"], "t");
  EXPECT_EQ(out["utilities"]["text"]["transform"], parse(R"({"kind": "js-callback", "id": null})"));
  // group is not a declared utility member, so it is kept as an extra and written after property,
  // the last declared one.
  EXPECT_EQ(keys(out["utilities"]["text"]).back(), "group");

  const Json& stack = out["patterns"]["stack"];
  EXPECT_THAT(keys(stack), ElementsAre("jsxName", "jsx", "properties", "defaultValues", "transform", "codegenSource",
                                       "strict", "blocklist", "deprecated"));
  // Pattern properties are a sorted map, so dir comes before gap although the input has them the
  // other way round.
  EXPECT_THAT(keys(stack["properties"]), ElementsAre("dir", "gap"));
  EXPECT_EQ(stack["properties"]["gap"], parse(R"({"type": "token", "value": null, "property": null,
                                                  "description": null, "extra": true})"));
  EXPECT_TRUE(stack["defaultValues"].is_null());
  EXPECT_EQ(stack["deprecated"], "use flex");

  const Json& btn = out["theme"]["recipes"]["btn"];
  EXPECT_THAT(keys(btn), ElementsAre("className", "jsx", "slots", "base", "variants", "defaultVariants",
                                     "compoundVariants", "deprecated", "staticCss"));
  // Variants and their options keep the authored order, size before a and sm before lg, while the
  // default selections two lines down are sorted, a before size. Changing either container type
  // would change this output.
  EXPECT_THAT(keys(btn["variants"]), ElementsAre("size", "a"));
  EXPECT_THAT(keys(btn["variants"]["size"]), ElementsAre("sm", "lg"));
  EXPECT_THAT(keys(btn["defaultVariants"]), ElementsAre("a", "size"));
  EXPECT_EQ(btn["deprecated"], false);
  EXPECT_TRUE(btn["base"].is_null());
  const Json& compound = btn["compoundVariants"][0];
  // The selecting keys follow css and className and are sorted among themselves, although the
  // input starts with size and ends with css.
  EXPECT_THAT(keys(compound), ElementsAre("css", "className", "a", "size"));
  // Selection numbers are floating point, whatever the configuration's text.
  EXPECT_EQ(btn["defaultVariants"].dump(), R"({"a":1.0,"size":"sm"})");
  // The 1 inside css stays an integer because it is a stored JSON value passed through as it is,
  // while the 1 in the size list is a selection number and becomes 1.0. The flag in that list
  // stays a boolean.
  EXPECT_EQ(compound.dump(), R"({"css":{"c":1},"className":null,"a":"x","size":[1.0,"lg",true]})");
}

// Calls the selection writer directly with a list built in memory. Null replaces a non-finite
// number in place, so four elements go in and four come out, with 2.5 still last.
TEST(SerializeVariantSelection, NonFiniteNumbersAreNullAlsoInLists) {
  VariantSelection list{std::vector<VariantSelection>{{kNaN}, {kInf}, {-kInf}, {2.5}}};
  EXPECT_EQ(serialize_variant_selection_json(list)->dump(), "[null,null,null,2.5]");
}

TEST(SerializeTokens, EntriesAlwaysHaveFiveMembers) {
  const Json out = write(config_from_json(R"json({"theme": {"tokens": {
      "colors": {"a": {"value": "#fff"}, "b": {"value": "#000", "deprecated": false, "extensions": {}},
                 "c": {"value": "red", "deprecated": "old", "description": "d", "type": "color",
                       "extensions": {"z": 1, "a": [2.5]}},
                 "brand": {"500": {"value": "x"}, "100": {"value": "y"}, "empty": {}}},
      "spacing": {"n": {"value": 4}, "t": {"value": "4px"}},
      "fontWeights": {"normal": {"value": 400}},
      "fonts": {"body": {"value": ["Inter", "sans-serif"]}},
      "shadows": {"a": {"value": {"offsetX": 0, "offsetY": 1, "blur": 2, "spread": 3, "color": "c"}},
                  "b": {"value": {"offsetX": 0, "offsetY": 1, "blur": 2, "spread": 3, "color": "c", "inset": false}}},
      "gradients": {"t": {"value": {"type": "linear", "placement": 90, "stops": ["a", "b"]}},
                    "o": {"value": {"type": "radial", "placement": "center", "stops": [{"color": "a", "position": 0}]}}},
      "assets": {"t": {"value": "url(x)"}, "o": {"value": {"type": "svg", "value": "<svg/>"}}},
      "borders": {"b": {"value": {"color": "c", "width": 1, "style": "dashed"}}},
      "easings": {"e": {"value": [0.4, 0, 1, 1]}},
      "transitions": {"fast": {"value": 150}}, "zz": {}
  }}})json"));
  const Json& tokens = out["theme"]["tokens"];
  // The whole text is compared, which pins the member order and shows the four unset members as
  // null.
  EXPECT_EQ(tokens["colors"]["a"].dump(),
            R"({"value":"#fff","description":null,"type":null,"deprecated":null,"extensions":null})");
  // An explicit false and an empty extensions object must survive as themselves; token a above
  // shows null for the same two members when they are unset.
  EXPECT_EQ(tokens["colors"]["b"]["deprecated"], false);
  EXPECT_EQ(tokens["colors"]["b"]["extensions"], Json::object());
  // Declared members come out in fixed order whatever the input order: deprecated is second in the
  // text and fourth here. Inside extensions the stored order holds, z before a.
  EXPECT_EQ(tokens["colors"]["c"].dump(),
            R"({"value":"red","description":"d","type":"color","deprecated":"old","extensions":{"z":1,"a":[2.5]}})");
  // Token groups keep the authored order, so 500 stays before 100, where a sorted map would swap
  // them. A group without tokens is kept as an empty object.
  EXPECT_THAT(keys(tokens["colors"]["brand"]), ElementsAre("500", "100", "empty"));
  EXPECT_EQ(tokens["colors"]["brand"]["empty"], Json::object());
  // A numeric token is written as floating point, 4 becoming 4.0, while the text 4px stays a
  // string; one category can hold both kinds.
  EXPECT_EQ(tokens["spacing"]["n"]["value"].dump(), "4.0");
  EXPECT_EQ(tokens["spacing"]["t"]["value"], "4px");
  EXPECT_EQ(tokens["fontWeights"]["normal"]["value"].dump(), "400.0");
  EXPECT_EQ(tokens["fonts"]["body"]["value"], parse(R"(["Inter", "sans-serif"])"));
  // The lengths become floating point, and an unset inset is null. Shadow b below sets it to
  // false, which must not be turned into null.
  EXPECT_EQ(tokens["shadows"]["a"]["value"].dump(),
            R"({"offsetX":0.0,"offsetY":1.0,"blur":2.0,"spread":3.0,"color":"c","inset":null})");
  EXPECT_EQ(tokens["shadows"]["b"]["value"]["inset"], false);
  // Stops may be plain strings or objects with a colour and a position. The list keeps the kind it
  // was read as, and positions are written as floating point like placement.
  EXPECT_EQ(tokens["gradients"]["t"]["value"].dump(), R"({"type":"linear","placement":90.0,"stops":["a","b"]})");
  EXPECT_EQ(tokens["gradients"]["o"]["value"]["stops"].dump(), R"([{"color":"a","position":0.0}])");
  EXPECT_EQ(tokens["assets"]["t"]["value"], "url(x)");
  EXPECT_EQ(tokens["assets"]["o"]["value"].dump(), R"({"type":"svg","value":"<svg/>"})");
  EXPECT_EQ(tokens["borders"]["b"]["value"].dump(), R"({"color":"c","width":1.0,"style":"dashed"})");
  EXPECT_EQ(tokens["easings"]["e"]["value"].dump(), "[0.4,0.0,1.0,1.0]");
  // Custom categories follow containerNames in their own order.
  std::vector<std::string> expected = category_keys();
  // zz holds no tokens but is still written, because a custom category appears as soon as the
  // configuration names it.
  expected.insert(expected.end(), {"transitions", "zz"});
  EXPECT_THAT(keys(tokens), ElementsAreArray(expected));
  EXPECT_EQ(tokens["transitions"]["fast"]["value"].dump(), "150.0");
}

TEST(SerializeTokens, SemanticValuesNestInStoredOrder) {
  const Json out = write(config_from_json(R"({"theme": {"semanticTokens": {
      "colors": {"fg": {"value": {"base": "red", "_dark": {"_hc": "#fff", "base": "blue"}, "_empty": {}}}},
      "spacing": {"page": {"value": {"base": 16, "_md": "2rem"}}},
      "sizes2": {"x": {"value": {"_a": 1}}}
  }}})"));
  const Json& semantic = out["theme"]["semanticTokens"];
  // Stored order differs from byte order here: sorting would move _dark and _empty ahead of base,
  // since an underscore is 0x5F and b is 0x62. The empty condition map stays an empty object.
  EXPECT_EQ(semantic["colors"]["fg"]["value"].dump(),
            R"({"base":"red","_dark":{"_hc":"#fff","base":"blue"},"_empty":{}})");
  // Leaves are written by their own kind, so one value can mix the number 16, written as 16.0,
  // with the text 2rem.
  EXPECT_EQ(semantic["spacing"]["page"]["value"].dump(), R"({"base":16.0,"_md":"2rem"})");
  EXPECT_EQ(semantic["sizes2"]["x"]["value"].dump(), R"({"_a":1.0})");
  EXPECT_EQ(keys(semantic).back(), "sizes2");
}

// Puts non-finite numbers at each depth where a token tree can hold one here: a plain value, a
// list element, a gradient's placement and stop position, and a leaf under a condition.
TEST(SerializeTokens, NonFiniteNumbersAreNull) {
  UserConfig config;
  config.theme.tokens.spacing.append("n", TokenNode<StringOrNumber>{TokenEntry<StringOrNumber>{kNaN}});
  config.theme.tokens.easings.append(
      "e", TokenNode<EasingValue>{TokenEntry<EasingValue>{std::vector<double>{1, kInf, -kInf}}});
  config.theme.tokens.gradients.append("g", TokenNode<GradientValue>{TokenEntry<GradientValue>{
                                                Gradient{"linear", kNaN, std::vector<GradientStop>{{"a", kNaN}}}}});
  SemanticValue<StringOrNumber> per_condition;
  // The per-condition map has to be made the active alternative first, since std::get on an
  // alternative that is not active throws.
  per_condition.value = OrderedMap<SemanticValue<StringOrNumber>>{};
  std::get<1>(per_condition.value).append("base", SemanticValue<StringOrNumber>{kInf});
  config.theme.semantic_tokens.spacing.append(
      "s", TokenNode<SemanticValue<StringOrNumber>>{TokenEntry<SemanticValue<StringOrNumber>>{per_condition}});
  const Json out = write(config);
  EXPECT_TRUE(out["theme"]["tokens"]["spacing"]["n"]["value"].is_null());
  // Null takes the place of each infinity, so the list keeps its length and positions, and the
  // finite 1 beside them is still written as 1.0.
  EXPECT_EQ(out["theme"]["tokens"]["easings"]["e"]["value"].dump(), "[1.0,null,null]");
  EXPECT_EQ(out["theme"]["tokens"]["gradients"]["g"]["value"].dump(),
            R"({"type":"linear","placement":null,"stops":[{"color":"a","position":null}]})");
  EXPECT_EQ(out["theme"]["semanticTokens"]["spacing"]["s"]["value"].dump(), R"({"base":null})");
}

TEST(SerializeThemes, ThemesAscendByBytesWithBothTreesAlways) {
  const Json out = write(config_from_json(
      R"({"themes": {"dark": {}, "Dark": {}, "darker": {}, "a": {"tokens": {"colors": {"x": {"value": "1"}}}}}})"));
  // The uppercase Dark sorts before a, and dark before darker because it is a prefix of it.
  EXPECT_THAT(keys(out["themes"]), ElementsAre("Dark", "a", "dark", "darker"));
  // A theme given as an empty object still gets both trees, each with its full set of empty
  // categories.
  EXPECT_THAT(keys(out["themes"]["dark"]), ElementsAre("tokens", "semanticTokens"));
  EXPECT_THAT(keys(out["themes"]["dark"]["semanticTokens"]), ElementsAreArray(category_keys()));
  EXPECT_EQ(out["themes"]["a"]["tokens"]["colors"]["x"]["value"], "1");
  // Without themes the member is an empty object, unlike optional members such as importMap, which
  // are null.
  EXPECT_EQ(write(UserConfig{})["themes"], Json::object());
}

TEST(SerializeTheme, PositionTryIsWrittenOnlyWhenItHasRules) {
  const Json out =
      write(config_from_json(R"({"theme": {"positionTry": {"b": 1, "a": null}, "viewTransitions": {"v": {}}}})"));
  // The rules are sorted, a before b, and a rule whose value is null is still written and counts
  // as a rule.
  EXPECT_EQ(out["theme"]["positionTry"].dump(), R"({"a":null,"b":1})");
  EXPECT_THAT(keys(out["theme"]), testing::Contains("positionTry"));
  EXPECT_EQ(out["theme"]["viewTransitions"].dump(), R"({"v":{}})");
}

// Starts from an object that already holds three of the written keys. Those change value in place,
// and importMap, which is new, goes to the end.
TEST(SharedWriters, MembersAlreadyPresentKeepTheirPlace) {
  Json object = parse(R"({"a": 1, "deprecated": 2, "jsx": 3, "kind": 4})");
  serialize_deprecated_field(object, Deprecated{true});
  serialize_jsx_field(object, {JsxSpecifier{"Box"}, JsxSpecifier{SerializedRegex{"regex", "^A", "g"}}});
  serialize_kind_tag(object, "conditional");
  serialize_import_map_field(object, std::nullopt);
  EXPECT_EQ(
      object.dump(),
      R"({"a":1,"deprecated":true,"jsx":["Box",{"kind":"regex","source":"^A","flags":"g"}],"kind":"conditional","importMap":null})");
  EXPECT_EQ(serialize_jsx_style_props(JsxStyleProps::kMinimal), "minimal");
  Json o = Json::object();
  serialize_deprecated_field(o, std::nullopt);
  // The second write to the same key replaces the null left by the first, so the object still has
  // one member.
  serialize_deprecated_field(o, Deprecated{std::string("msg")});
  EXPECT_EQ(o.dump(), R"({"deprecated":"msg"})");
}

TEST(SerializeUserConfig, NestingPastTheBoundFailsInsteadOfOverflowing) {
  UserConfig config;
  ConditionQuery query{std::string("&")};
  // Each pass wraps the query so far in a new one-entry map, giving 3000 levels around the
  // innermost text. Both steps move the query, because copying would duplicate the whole chain on
  // each pass.
  for (int i = 0; i < 3000; ++i) {
    ConditionQuery outer;
    outer.value = SortedMap<ConditionQuery>{};
    std::get<1>(outer.value).emplace("&", std::move(query));
    query = std::move(outer);
  }
  config.conditions.emplace("deep", std::move(query));
  auto written = serialize_user_config(config);
  ASSERT_FALSE(written.ok());
  // The writer reports the depth as an ordinary error result, so callers can handle it without the
  // call stack running out.
  EXPECT_EQ(written.error().message, "recursion limit exceeded");
  // Validation works on the written form. With no such form to inspect it returns an empty list,
  // so an empty list alone does not show that a configuration can be written.
  EXPECT_TRUE(validate_user_config(config).empty());
}

TEST(ValidateUserConfig, ValidatesTheWrittenFormUnlessModeIsNone) {
  UserConfig config = config_from_json(R"({"conditions": {"dark": ".dark"}, "themes": {"a b": {}}})");
  const Diagnostics found = validate_user_config(config);
  // Stops the test here on a wrong count, because the next lines index into the list. The
  // condition finding comes before the theme one.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].code, "config_condition_selector_invalid");
  EXPECT_EQ(found[1].code, "config_theme_name_invalid");
  config.validation = ValidationMode::kError;
  // Changing the mode from the default warn to error leaves the findings identical; the mode does
  // not alter their codes or order.
  EXPECT_EQ(validate_user_config(config), found);
  config.validation = ValidationMode::kNone;
  EXPECT_TRUE(validate_user_config(config).empty());
  // The written form of a clean configuration has nothing to report.
  EXPECT_TRUE(validate_user_config(UserConfig{}).empty());
}

TEST(RoundTrip, WritingAndReadingAgainGivesTheSameConfiguration) {
  const UserConfig original = config_from_json(read_fixture());
  const Json written = write(original);
  // Through the value, and through its pretty-printed text.
  auto again = read_user_config(written);
  // The assertion must come before the dereference below, since a failed read holds no
  // configuration to compare.
  ASSERT_TRUE(again.ok()) << again.error().message;
  EXPECT_TRUE(*again == original);
  // Going through text also checks that printing and parsing keep each number's kind, which
  // passing the value directly would not show.
  auto from_text = read_user_config(parse(written.dump(2)));
  ASSERT_TRUE(from_text.ok()) << from_text.error().message;
  EXPECT_TRUE(*from_text == original);
  // Writing is a fixed point: the written form of the read-back form is the same JSON.
  EXPECT_EQ(write(*again), written);

  // The substrings below rely on the indented form, which puts a space after the colon; the
  // compact dump used in other tests has none.
  const std::string text = written.dump(2);
  EXPECT_THAT(text, testing::HasSubstr(R"("value": 400.0)"));    // a token number
  EXPECT_THAT(text, testing::HasSubstr(R"("margin": 0)"));       // a stored JSON value keeps its kind
  EXPECT_THAT(text, testing::HasSubstr(R"("weight": 1.5)"));     // an unrecognised key, as stored
  EXPECT_THAT(text, testing::HasSubstr(R"("elevated": true)"));  // a selection flag
}

// Adds shapes that exclude one another within a single configuration, such as prefix as text and
// prefix as an object, hence the separate inputs.
TEST(RoundTrip, OtherAlternativesReadBackAlike) {
  for (
      const char* text : {
          R"({"designSystem": "@acme/ds", "jsxFramework": "qwik", "prefix": "p", "hash": true, "preflight": true,
               "importMap": {"css": ["c"]}, "validation": "none"})",
          R"({"prefix": {"cssVar": "v"}, "hash": {"cssVar": true}, "preflight": {"level": "parent"}})",
          R"({"theme": {"semanticTokens": {"colors": {"a": {"DEFAULT": {"value": {"base": "x", "_dark": {"_hc": "y"}}}}},
                                            "easings": {"e": {"value": {"base": [0.1, 2], "_x": "linear"}}},
                                            "assets": {"a": {"value": {"base": {"type": "url", "value": "u"}}}},
                                            "borders": {"b": {"value": {"base": "none", "_y": {"color": "c", "width": "1px", "style": "none"}}}}}},
               "themes": {"t": [{"spacing": {"s": {"value": 1}}}, {"colors": {"c": {"value": "d"}}}]}})",
      }) {
    // Configurations are compared, not texts, because the written form can differ from the input:
    // theme t is given as a two-element array but written as an object with both trees.
    const UserConfig original = config_from_json(text);
    auto again = read_user_config(write(original));
    ASSERT_TRUE(again.ok()) << again.error().message;
    EXPECT_TRUE(*again == original) << text;
  }
}

// An empty list has no element to show whether it held shadows or strings, so both alternatives
// are written as the same empty array and the reader settles on strings. Full equality would not
// hold here, and the test checks the chosen alternative instead.
TEST(RoundTrip, EmptyShadowListsReadBackAsEmptyTextLists) {
  UserConfig config;
  config.theme.tokens.shadows.append("s", TokenNode<ShadowValue>{TokenEntry<ShadowValue>{std::vector<Shadow>{}}});
  auto again = read_user_config(write(config));
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(std::holds_alternative<std::vector<std::string>>(again->theme.tokens.shadows[0].second.entry()->value));
}

}  // namespace
}  // namespace korvo::config
