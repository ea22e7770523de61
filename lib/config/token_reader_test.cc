#include "lib/config/token_reader.h"

#include <cmath>

#include <gtest/gtest.h>

#include "lib/config/token_value_json.h"

namespace korvo::config {
namespace {

Json parse(std::string_view text) { return Json::parse(text); }

// Renders read values as compact JSON, so that a table row states the whole
// result in one text; a failure renders as "error: <text>".
Json render(const std::string& v) { return v; }
Json render(const StringOrNumber& v) { return string_or_number_to_json(v); }
Json render(const FontValue& v) { return font_value_to_json(v); }
Json render(const ShadowValue& v) { return serialize_shadow_value(v); }
Json render(const BorderValue& v) { return serialize_border_value(v); }
Json render(const EasingValue& v) { return serialize_easing_value(v); }
Json render(const GradientValue& v) { return serialize_gradient_value(v); }
Json render(const AssetValue& v) { return serialize_asset_value(v); }

template <class T>
Json render(const SemanticValue<T>& v) {
  if (const T* plain = v.plain()) return Json::object({{"plain", render(*plain)}});
  Json out = Json::object();
  for (const auto& [k, c] : *v.conditions()) json_push_member(out, k, render(c));
  return Json::object({{"when", std::move(out)}});
}

template <class V>
Json render(const TokenMap<V>& map);

template <class V>
Json render(const TokenNode<V>& node) {
  if (const auto* e = node.entry()) {
    Json out = Json::object({{"value", render(e->value)}});
    if (e->description) json_push_member(out, "description", *e->description);
    if (e->type) json_push_member(out, "type", *e->type);
    if (e->deprecated) {
      json_push_member(out, "deprecated",
                       std::holds_alternative<bool>(*e->deprecated) ? Json(std::get<bool>(*e->deprecated))
                                                                    : Json(std::get<std::string>(*e->deprecated)));
    }
    if (e->extensions) {
      Json ext = Json::object();
      for (const auto& [k, x] : *e->extensions) json_push_member(ext, k, x);
      json_push_member(out, "extensions", std::move(ext));
    }
    return Json::object({{"token", std::move(out)}});
  }
  return Json::object({{"group", render(*node.group())}});
}

template <class V>
Json render(const TokenMap<V>& map) {
  Json out = Json::object();
  for (const auto& [k, n] : map) json_push_member(out, k, render(n));
  return out;
}

Json render(const SortedMap<ConditionQuery>& map) {
  Json out = Json::object();
  for (const auto& [k, q] : map) json_push_member(out, k, q.text() ? Json(*q.text()) : render(*q.block()));
  return out;
}

Json render(const JsxSpecifier& s) {
  if (const auto* name = std::get_if<std::string>(&s)) return *name;
  const auto& r = std::get<SerializedRegex>(s);
  return Json::array({r.kind, r.source, r.flags});
}

Json render(const UtilityValues& v) {
  if (v.index() == 0) return std::get<0>(v);
  if (v.index() == 1) return Json(std::get<1>(v));
  Json out = Json::object();
  for (const auto& [k, x] : std::get<2>(v)) json_push_member(out, k, x);
  return Json::object({{"map", std::move(out)}});
}

template <class T>
std::string show(const Result<T>& r) {
  if (!r.ok()) return "error: " + r.error().message;
  return render(*r).dump();
}

struct Case {
  const char* json;
  std::string expected;
};

template <class F>
void run(const Case* begin, const Case* end, F&& read) {
  for (const Case* c = begin; c != end; ++c) EXPECT_EQ(show(read(parse(c->json))), c->expected) << c->json;
}
#define RUN_TABLE(cases, reader) run(std::begin(cases), std::end(cases), [](const Json& v) { return reader(v); })

TEST(TokenValueShapes, TryTheirAlternativesInOrder) {
  const Case string_or_number[] = {
      {R"("")", R"("")"},
      {R"("16")", R"("16")"},
      {"16", "16.0"},
      {"-2.5", "-2.5"},
      {"true", "error: data did not match any variant of untagged enum StringOrNumber"},
      {"null", "error: data did not match any variant of untagged enum StringOrNumber"},
  };
  RUN_TABLE(string_or_number, read_string_or_number);

  const Case font[] = {
      {R"("Inter")", R"("Inter")"},
      {"[]", "[]"},
      {R"(["Inter", "sans-serif"])", R"(["Inter","sans-serif"])"},
      {R"(["Inter", 1])", "error: data did not match any variant of untagged enum FontValue"},
      {"{}", "error: data did not match any variant of untagged enum FontValue"},
  };
  RUN_TABLE(font, read_font_value);

  const Case easing[] = {
      {R"("ease-in")", R"("ease-in")"},
      {"[0.4, 0, 0.2, 1]", "[0.4,0.0,0.2,1.0]"},
      {"[]", "[]"},
      {R"([0.4, "0"])", "error: data did not match any variant of untagged enum EasingValue"},
      {"0.5", "error: data did not match any variant of untagged enum EasingValue"},
  };
  RUN_TABLE(easing, read_easing_value);

  const Case shadow[] = {
      {R"({"offsetX": 0, "offsetY": 1, "blur": 2, "spread": 0, "color": "red"})",
       R"({"offsetX":0.0,"offsetY":1.0,"blur":2.0,"spread":0.0,"color":"red","inset":null})"},
      {R"({"offsetX": "1px", "offsetY": 1, "blur": 2, "spread": 0, "color": "red", "inset": true, "note": 1})",
       R"({"offsetX":"1px","offsetY":1.0,"blur":2.0,"spread":0.0,"color":"red","inset":true})"},
      {R"([0, 1, 2, 0, "red"])", R"({"offsetX":0.0,"offsetY":1.0,"blur":2.0,"spread":0.0,"color":"red","inset":null})"},
      {R"([0, 1, 2, 0, "red", true])",
       R"({"offsetX":0.0,"offsetY":1.0,"blur":2.0,"spread":0.0,"color":"red","inset":true})"},
      {R"([0, 1, 2, 0, "red", true, 1])", "error: data did not match any variant of untagged enum ShadowValue"},
      {R"({"offsetX": 0, "offsetY": 1, "blur": 2, "color": "red"})",
       "error: data did not match any variant of untagged enum ShadowValue"},
      {R"({"offsetx": 0, "offsetY": 1, "blur": 2, "spread": 0, "color": "red"})",
       "error: data did not match any variant of untagged enum ShadowValue"},
      {R"({"offsetX": 0, "offsetY": 1, "blur": 2, "spread": 0, "color": "red", "inset": "yes"})",
       "error: data did not match any variant of untagged enum ShadowValue"},
      {"[]", "[]"},
      {R"(["0 1px red", "inset 0 0 2px blue"])", R"(["0 1px red","inset 0 0 2px blue"])"},
      {R"([[0, 1, 2, 0, "red"], {"offsetX": 3, "offsetY": 3, "blur": 3, "spread": 3, "color": "b"}])",
       R"([{"offsetX":0.0,"offsetY":1.0,"blur":2.0,"spread":0.0,"color":"red","inset":null},)"
       R"({"offsetX":3.0,"offsetY":3.0,"blur":3.0,"spread":3.0,"color":"b","inset":null}])"},
      {R"([{"offsetX": 0, "offsetY": 1, "blur": 2, "spread": 0, "color": "red"}, "x"])",
       "error: data did not match any variant of untagged enum ShadowValue"},
  };
  RUN_TABLE(shadow, read_shadow_value);

  const Case border[] = {
      {R"({"color": "red", "width": 1, "style": "solid"})", R"({"color":"red","width":1.0,"style":"solid"})"},
      {R"({"color": "red", "width": "1px", "style": {"dashed": null}, "x": 1})",
       R"({"color":"red","width":"1px","style":"dashed"})"},
      {R"(["red", 2, "double"])", R"({"color":"red","width":2.0,"style":"double"})"},
      {R"({"color": "red", "width": 1, "style": "Solid"})",
       "error: data did not match any variant of untagged enum BorderValue"},
      {R"({"color": "red", "width": 1})", "error: data did not match any variant of untagged enum BorderValue"},
      {R"(["red", 2])", "error: data did not match any variant of untagged enum BorderValue"},
  };
  RUN_TABLE(border, read_border_value);

  const Case gradient[] = {
      {R"({"type": "linear", "placement": 90, "stops": ["red", "blue"]})",
       R"({"type":"linear","placement":90.0,"stops":["red","blue"]})"},
      {R"({"type": "linear", "placement": "to right", "stops": [{"color": "red", "position": 0}, ["blue", 100]]})",
       R"({"type":"linear","placement":"to right","stops":[{"color":"red","position":0.0},{"color":"blue","position":100.0}]})"},
      {R"(["radial", 0, []])", R"({"type":"radial","placement":0.0,"stops":[]})"},
      {R"({"type": "linear", "stops": ["red"]})",
       "error: data did not match any variant of untagged enum GradientValue"},
      {R"({"type": "linear", "placement": 0, "stops": ["red", {"color": "blue", "position": 1}]})",
       "error: data did not match any variant of untagged enum GradientValue"},
      {R"({"type": "linear", "placement": 0, "stops": [{"color": "blue", "position": "1"}]})",
       "error: data did not match any variant of untagged enum GradientValue"},
  };
  RUN_TABLE(gradient, read_gradient_value);

  const Case asset[] = {
      {R"({"type": "svg", "value": "<svg/>"})", R"({"type":"svg","value":"<svg/>"})"},
      {R"(["url", "/a.png"])", R"({"type":"url","value":"/a.png"})"},
      {R"({"type": "SVG", "value": "<svg/>"})", "error: data did not match any variant of untagged enum AssetValue"},
      {R"(["url"])", "error: data did not match any variant of untagged enum AssetValue"},
      {"null", "error: data did not match any variant of untagged enum AssetValue"},
  };
  RUN_TABLE(asset, read_asset_value);
}

TEST(TokenValueShapes, InnerRecordsAndEnumerationsGiveTheirOwnTexts) {
  auto err = [](const auto& r) { return r.ok() ? std::string("ok") : r.error().message; };
  EXPECT_EQ(err(read_border_style(parse("9"))), "invalid type: integer `9`, expected string or map");
  EXPECT_EQ(err(read_border_style(parse(R"({"solid": true})"))), "invalid type: boolean `true`, expected unit");
  EXPECT_EQ(err(read_border_style(parse("{}"))), "invalid value: map, expected map with a single key");
  EXPECT_EQ(err(read_border_style(parse(R"("Solid")"))),
            "unknown variant `Solid`, expected one of `dashed`, `dotted`, `double`, `groove`, `hidden`, `inset`, "
            "`none`, `outset`, `ridge`, `solid`");
  EXPECT_EQ(*read_border_style(parse(R"({"solid": null})")), BorderStyle::kSolid);
  EXPECT_EQ(static_cast<int>(*read_border_style(parse(R"("solid")"))), 9);
  EXPECT_EQ(err(read_asset_kind(parse(R"("SVG")"))), "unknown variant `SVG`, expected `url` or `svg`");

  EXPECT_EQ(err(read_gradient_stop(parse("[]"))), "invalid length 0, expected struct GradientStop with 2 elements");
  EXPECT_EQ(err(read_gradient_stop(parse(R"(["red"])"))),
            "invalid length 1, expected struct GradientStop with 2 elements");
  EXPECT_EQ(err(read_gradient_stop(parse(R"(["red", 1, 2])"))), "invalid length 3, expected 2 elements in sequence");
  EXPECT_EQ(err(read_gradient_stop(parse(R"({"color": "red", "pos": 1})"))), "missing field `position`");
  EXPECT_EQ(err(read_gradient_stop(parse(R"({"position": 1})"))), "missing field `color`");
  EXPECT_EQ(err(read_gradient_stop(parse(R"({"color": "r", "position": "1"})"))),
            "invalid type: string \"1\", expected f64");
  EXPECT_EQ(err(read_gradient_stop(parse("1"))), "invalid type: integer `1`, expected struct GradientStop");
  EXPECT_EQ(err(read_shadow(parse("[0, 1, 2, 0]"))), "invalid length 4, expected struct Shadow with 6 elements");
  EXPECT_EQ(err(read_shadow(parse(R"({"offsetX": 0, "offsetY": 1, "blur": 2, "color": "red"})"))),
            "missing field `spread`");

  EXPECT_EQ(shadow_field_id("offsetX"), 0u);
  EXPECT_EQ(shadow_field_id("inset"), 5u);
  EXPECT_EQ(shadow_field_id("OffsetX"), 6u);
  EXPECT_EQ(gradient_field_id("stops"), 2u);
  EXPECT_EQ(gradient_field_id("Stops"), 3u);
  EXPECT_EQ(token_entry_field_id("extensions"), 4u);
  EXPECT_EQ(token_entry_field_id("Value"), 5u);
}

TEST(SemanticValues, ArePlainValuesElseConditionMaps) {
  const Case text[] = {
      {R"({"base": "white", "_dark": "black"})", R"({"when":{"base":{"plain":"white"},"_dark":{"plain":"black"}}})"},
      {R"({"base": {"_hover": "x"}})", R"({"when":{"base":{"when":{"_hover":{"plain":"x"}}}}})"},
      {"{}", R"({"when":{}})"},
      {"5", "error: data did not match any variant of untagged enum SemanticValue"},
      {"null", "error: data did not match any variant of untagged enum SemanticValue"},
      {R"({"base": null})", "error: data did not match any variant of untagged enum SemanticValue"},
      {"[]", "error: data did not match any variant of untagged enum SemanticValue"},
  };
  RUN_TABLE(text, read_semantic_value_map_string);

  const Case number[] = {
      {"5", R"({"plain":5.0})"},
      {R"({"a": 1, "b": "2"})", R"({"when":{"a":{"plain":1.0},"b":{"plain":"2"}}})"},
  };
  RUN_TABLE(number, read_semantic_value_map_number);

  const Case border[] = {
      {R"({"color": "red", "width": 1, "style": "solid", "_dark": "x"})",
       R"({"plain":{"color":"red","width":1.0,"style":"solid"}})"},
      {R"({"color": "red", "width": "2px"})", R"({"when":{"color":{"plain":"red"},"width":{"plain":"2px"}}})"},
      {R"({"color": "red", "width": 1})", "error: data did not match any variant of untagged enum SemanticValue"},
  };
  RUN_TABLE(border, read_semantic_value_map_border);

  // An empty array is a plain value only where the shape has a list form.
  EXPECT_EQ(show(read_semantic_value_map_font(parse("[]"))), R"({"plain":[]})");
  EXPECT_EQ(show(read_semantic_value_map_easing(parse("[]"))), R"({"plain":[]})");
  EXPECT_EQ(show(read_semantic_value_map_shadow(parse("[]"))), R"({"plain":[]})");
  for (auto r : {read_semantic_value_map_number(parse("[]")).ok(), read_semantic_value_map_gradient(parse("[]")).ok(),
                 read_semantic_value_map_asset(parse("[]")).ok(), read_semantic_value_map_border(parse("[]")).ok()}) {
    EXPECT_FALSE(r);
  }
}

TEST(TokenTrees, ReadEntriesElseGroups) {
  const Case colors[] = {
      {R"({"red": {"value": "#f00"}})", R"({"red":{"token":{"value":"#f00"}}})"},
      {R"({"red": "#f00"})", "error: data did not match any variant of untagged enum TokenNode"},
      {R"({"red": {"value": 5}})", "error: data did not match any variant of untagged enum TokenNode"},
      {R"({"red": {"900": {"value": "#900"}, "50": {"value": "#f55"}}})",
       R"({"red":{"group":{"900":{"token":{"value":"#900"}},"50":{"token":{"value":"#f55"}}}}})"},
      {R"({"red": {}})", R"({"red":{"group":{}}})"},
      {R"({"red": {"value": "#f00", "dark": {"value": "#000"}}})", R"({"red":{"token":{"value":"#f00"}}})"},
      {R"({"red": {"value": {"value": "red"}}})", R"({"red":{"group":{"value":{"token":{"value":"red"}}}}})"},
      {R"({"red": {"description": "no value"}})", "error: data did not match any variant of untagged enum TokenNode"},
      {R"({"red": ["#f00"]})", R"({"red":{"token":{"value":"#f00"}}})"},
      {R"({"red": []})", "error: data did not match any variant of untagged enum TokenNode"},
      {R"({"red": ["a", null, null, null, null, null]})",
       "error: data did not match any variant of untagged enum TokenNode"},
      {R"({"x": {"value": "x", "description": null, "type": null, "deprecated": null, "extensions": null}})",
       R"({"x":{"token":{"value":"x"}}})"},
      {R"({"x": {"value": "x", "type": "color", "deprecated": "use y", "extensions": {}}})",
       R"({"x":{"token":{"value":"x","type":"color","deprecated":"use y","extensions":{}}}})"},
      {R"({"x": {"value": "x", "extensions": {"b": 1.0, "a": [1]}, "Value": 3}})",
       R"({"x":{"token":{"value":"x","extensions":{"b":1.0,"a":[1]}}}})"},
      {R"({"x": {"value": "x", "deprecated": 1}})", "error: data did not match any variant of untagged enum TokenNode"},
      {R"({"x": {"value": null}})", "error: data did not match any variant of untagged enum TokenNode"},
      {R"({"lg": {"value": "1"}, "DEFAULT": {"value": "2"}, "sm": {"value": "3"}})",
       R"({"lg":{"token":{"value":"1"}},"DEFAULT":{"token":{"value":"2"}},"sm":{"token":{"value":"3"}}})"},
      {R"({"a": {"b": {"c": {"value": 1}}}})", "error: data did not match any variant of untagged enum TokenNode"},
      {"null", "error: invalid type: null, expected a map"},
      {"[]", "error: invalid type: sequence, expected a map"},
  };
  RUN_TABLE(colors, read_token_map_string);

  const Case spacing[] = {
      {R"({"modal": {"value": 5}})", R"({"modal":{"token":{"value":5.0}}})"},
      {R"({"sm": {"value": "4px", "description": "small"}})",
       R"({"sm":{"token":{"value":"4px","description":"small"}}})"},
  };
  RUN_TABLE(spacing, read_token_map_number);

  const Case fonts[] = {
      {R"({"body": ["Inter", "sans-serif"]})", R"({"body":{"token":{"value":"Inter","description":"sans-serif"}}})"},
      {R"({"body": {"value": ["Inter", "sans-serif"]}})", R"({"body":{"token":{"value":["Inter","sans-serif"]}}})"},
  };
  RUN_TABLE(fonts, read_token_map_font);

  const Case semantic_colors[] = {
      {R"({"bg": {"value": {"base": "white", "_dark": "black"}}})",
       R"({"bg":{"token":{"value":{"when":{"base":{"plain":"white"},"_dark":{"plain":"black"}}}}}})"},
      {R"({"red": {"value": {"value": "red"}}})", R"({"red":{"token":{"value":{"when":{"value":{"plain":"red"}}}}}})"},
      {R"({"bg": {"base": {"value": "red"}}})", R"({"bg":{"group":{"base":{"token":{"value":{"plain":"red"}}}}}})"},
  };
  RUN_TABLE(semantic_colors, read_semantic_token_map_string);
}

TEST(TokenTrees, RefuseNestingPastTheBoundWithOneText) {
  Json deep = parse(R"({"value": "x"})");
  for (int i = 0; i < 10000; ++i) deep = Json::object({{"g", std::move(deep)}});
  EXPECT_EQ(read_token_map_string(deep).error().message, "recursion limit exceeded");
  EXPECT_EQ(read_semantic_value_map_string(deep).error().message, "recursion limit exceeded");
  EXPECT_EQ(read_condition_query(deep).error().message, "recursion limit exceeded");
  Json ok = parse(R"({"value": "x"})");
  for (int i = 0; i < 900; ++i) ok = Json::object({{"g", std::move(ok)}});
  EXPECT_TRUE(read_token_map_string(ok).ok());
}

TEST(ConditionQueries, SortNamesAndNestBlocks) {
  const Case cases[] = {
      {R"({"hover": "&:hover", "dark": ".dark &"})", R"({"dark":".dark &","hover":"&:hover"})"},
      {R"({"z": "1", "B": "2", "_x": "3", "": ""})", R"({"":"","B":"2","_x":"3","z":"1"})"},
      {R"j({"group": {"@media (min-width: 40em)": {"&:hover": "@slot"}}, "e": {}})j",
       R"j({"e":{},"group":{"@media (min-width: 40em)":{"&:hover":"@slot"}}})j"},
      {R"({"sm": 640})", "error: data did not match any variant of untagged enum ConditionQuery"},
      {R"({"sm": ["a"]})", "error: data did not match any variant of untagged enum ConditionQuery"},
      {R"({"a": {"b": {"c": true}}})", "error: data did not match any variant of untagged enum ConditionQuery"},
      {"5", "error: invalid type: integer `5`, expected a map"},
  };
  RUN_TABLE(cases, read_condition_query);
}

TEST(JsxSpecifiers, AreNamesElseSerializedRegexes) {
  const Case cases[] = {
      {R"("Box")", R"("Box")"},
      {R"("")", R"("")"},
      {R"({"kind": "regex", "source": "^B"})", R"(["regex","^B",""])"},
      {R"({"kind": "regex", "source": "^B", "flags": "i", "extra": 1})", R"(["regex","^B","i"])"},
      {R"(["regex", "^B", "g"])", R"(["regex","^B","g"])"},
      {R"(["regex", "^B"])", R"(["regex","^B",""])"},
      {R"({"kind": "regex", "source": "^B", "flags": null})",
       "error: data did not match any variant of untagged enum JsxSpecifier"},
      {R"({"source": "^B"})", "error: data did not match any variant of untagged enum JsxSpecifier"},
      {R"(["regex"])", "error: data did not match any variant of untagged enum JsxSpecifier"},
      {R"(["a", "b", "c", "d"])", "error: data did not match any variant of untagged enum JsxSpecifier"},
      {"42", "error: data did not match any variant of untagged enum JsxSpecifier"},
      {"true", "error: data did not match any variant of untagged enum JsxSpecifier"},
      {"null", "error: data did not match any variant of untagged enum JsxSpecifier"},
  };
  RUN_TABLE(cases, read_jsx_specifier);
}

TEST(UtilityValuesReader, TakesTextListOrSortedMap) {
  const Case cases[] = {
      {R"("colors")", R"("colors")"},
      {R"(["sm", "md"])", R"(["sm","md"])"},
      {"[]", "[]"},
      {R"({"md": 1, "sm": null, "Lg": {"a": 1.5}})", R"({"map":{"Lg":{"a":1.5},"md":1,"sm":null}})"},
      {R"({"kind": "js-callback", "id": "spacing"})", R"({"map":{"id":"spacing","kind":"js-callback"}})"},
      {R"(["sm", 1])", "error: data did not match any variant of untagged enum UtilityValues"},
      {"42", "error: data did not match any variant of untagged enum UtilityValues"},
      {"true", "error: data did not match any variant of untagged enum UtilityValues"},
  };
  RUN_TABLE(cases, read_utility_values);
}

TEST(UtilityValuesReader, FindsValuesCallbackReferences) {
  auto id = [](const char* json) { return js_callback_id(*read_utility_values(parse(json))); };
  EXPECT_EQ(id(R"({"kind": "js-callback", "id": "spacing", "more": 1})"), "spacing");
  EXPECT_EQ(id(R"({"kind": "js-callback", "id": 3})"), std::nullopt);
  EXPECT_EQ(id(R"({"kind": "other", "id": "x"})"), std::nullopt);
  EXPECT_EQ(id(R"({"kind": "js-callback"})"), std::nullopt);
  EXPECT_EQ(id(R"("js-callback")"), std::nullopt);
}

TEST(TokenValueWriters, WriteShapesThatReadBack) {
  ShadowValue empty_shadows = std::vector<Shadow>{};
  EXPECT_EQ(serialize_shadow_value(empty_shadows).dump(), "[]");
  EXPECT_EQ(read_shadow_value(serialize_shadow_value(empty_shadows))->index(), 1u);  // a list of texts
  EXPECT_EQ(serialize_easing_value(EasingValue(std::vector<double>{0.5, std::nan(""), INFINITY})).dump(),
            "[0.5,null,null]");
  EXPECT_EQ(string_or_number_to_json(StringOrNumber(4.0)).dump(), "4.0");
  for (const char* json : {R"({"type":"linear","placement":"to right","stops":[{"color":"red","position":0.5}]})",
                           R"({"type":"conic","placement":1.0,"stops":["a","b"]})"}) {
    EXPECT_EQ(serialize_gradient_value(*read_gradient_value(parse(json))).dump(), json);
  }
  EXPECT_EQ(serialize_asset_value(*read_asset_value(parse(R"(["svg", "<svg/>"])"))).dump(),
            R"({"type":"svg","value":"<svg/>"})");
}

}  // namespace
}  // namespace korvo::config
