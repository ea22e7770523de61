/*
 * Turns in-memory token values into Json by asking which alternative a variant holds. Plain text
 * goes out unchanged, records become objects built member by member, and lists become arrays in
 * their own order. The record functions lean on the small helpers for lists and for text-or-number
 * fields, so float_to_json is the one place that decides how a double is written. No state is kept
 * between calls.
 */
#include "lib/config/token_value_json.h"

#include <cmath>
#include <string>
#include <vector>

namespace korvo::config {
namespace {

// An empty list gives [] and a single entry stays a list: {"Inter"} becomes ["Inter"], so it
// cannot be mistaken for the plain text "Inter".
Json strings_to_json(const std::vector<std::string>& list) {
  Json out = Json::array();
  for (const auto& s : list) out.push_back(s);
  return out;
}

}  // namespace

// JSON has no NaN or infinity, hence the null. Passing the double itself keeps whole numbers
// floating-point, so 4 is held as 4.0 and not as an integer.
Json float_to_json(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }

Json string_or_number_to_json(const StringOrNumber& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return float_to_json(std::get<double>(value));
}

Json font_value_to_json(const FontValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return strings_to_json(std::get<std::vector<std::string>>(value));
}

Json serialize_shadow(const Shadow& shadow) {
  Json out = Json::object();
  json_push_member(out, "offsetX", string_or_number_to_json(shadow.offset_x));
  json_push_member(out, "offsetY", string_or_number_to_json(shadow.offset_y));
  json_push_member(out, "blur", string_or_number_to_json(shadow.blur));
  json_push_member(out, "spread", string_or_number_to_json(shadow.spread));
  json_push_member(out, "color", shadow.color);
  // Three states stay apart: an unset flag gives null, a set one gives true or false.
  json_push_member(out, "inset", shadow.inset ? Json(*shadow.inset) : Json(nullptr));
  return out;
}

Json serialize_shadow_value(const ShadowValue& value) {
  // Goes by position, so the case numbers must follow the order of ShadowValue's alternatives. The
  // last one, a list of shadow records, falls to default.
  switch (value.index()) {
    case 0: return std::get<0>(value);
    case 1: return strings_to_json(std::get<1>(value));
    case 2: return serialize_shadow(std::get<2>(value));
    default: {
      Json out = Json::array();
      for (const auto& s : std::get<3>(value)) out.push_back(serialize_shadow(s));
      return out;
    }
  }
}

Json serialize_border_value(const BorderValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const auto& border = std::get<Border>(value);
  Json out = Json::object();
  json_push_member(out, "color", border.color);
  json_push_member(out, "width", string_or_number_to_json(border.width));
  json_push_member(out, "style", std::string(border_style_name(border.style)));
  return out;
}

Json serialize_easing_value(const EasingValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  Json out = Json::array();
  // A non-finite entry becomes null in its place, so the array keeps its length: {0.4, NaN, 1}
  // gives [0.4, null, 1.0].
  for (double d : std::get<std::vector<double>>(value)) out.push_back(float_to_json(d));
  return out;
}

Json serialize_gradient_value(const GradientValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const auto& gradient = std::get<Gradient>(value);
  Json stops = Json::array();
  // The variant wraps the whole list, so stops are either all texts or all records, never a mix.
  if (const auto* texts = std::get_if<std::vector<std::string>>(&gradient.stops)) {
    stops = strings_to_json(*texts);
  } else {
    for (const auto& stop : std::get<std::vector<GradientStop>>(gradient.stops)) {
      Json s = Json::object();
      json_push_member(s, "color", stop.color);
      json_push_member(s, "position", float_to_json(stop.position));
      stops.push_back(std::move(s));
    }
  }
  Json out = Json::object();
  json_push_member(out, "type", gradient.type);
  json_push_member(out, "placement", string_or_number_to_json(gradient.placement));
  json_push_member(out, "stops", std::move(stops));
  return out;
}

Json serialize_asset_value(const AssetValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const auto& asset = std::get<Asset>(value);
  Json out = Json::object();
  json_push_member(out, "type", std::string(asset_kind_name(asset.type)));
  json_push_member(out, "value", asset.value);
  return out;
}

}  // namespace korvo::config
