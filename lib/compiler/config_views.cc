/*
 * Describes a design system as JSON. spec_view gathers the type data, a sorted list of property
 * names, the JSX factory and the import map into a SpecView; spec_json then works from that view
 * alone, without the system or the configuration. One helper writes each larger section from the
 * bottom up: a child object is filled first and then moved into its parent, so it must be complete
 * by then. Optional strings that are absent are written as null, whereas a missing deprecation
 * leaves its member out. layer_names stands apart from this and reads only the configured layers.
 */
#include "lib/compiler/config_views.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <variant>

#include "lib/config/serialize.h"
#include "lib/stylesheet/sheet.h"
#include "lib/stylesheet/sort.h"

namespace korvo::compiler {
namespace {

using config::Deprecation;

// Starts from an array, so an empty list is written as an empty array and not as null.
Json string_array(const std::vector<std::string>& texts) {
  Json out = Json::array();
  for (const std::string& text : texts) out.push_back(text);
  return out;
}

// An absent text becomes null and its member stays in the object, so entries of one kind have the
// same members whether or not the text is set.
Json optional_string(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

template <class Variant>
Json flag_or_message(const Variant& value) {
  // The flag is tried first and returned as it is, true or false. Anything else must be a string,
  // because std::get throws on another alternative.
  if (const bool* flag = std::get_if<bool>(&value)) return *flag;
  return std::get<std::string>(value);
}

// Left out when there is none.
void push_deprecation(Json& object, const Deprecation& deprecation) {
  // The two tests look at the same field, so at most one member is written: true for a bare flag,
  // the text for a message. Any other kind writes nothing.
  if (deprecation.kind == Deprecation::Kind::kFlag) json_push_member(object, "deprecated", true);
  if (deprecation.kind == Deprecation::Kind::kMessage) json_push_member(object, "deprecated", deprecation.message);
}

std::string_view primitive_name(utility::PrimitiveType type) {
  // There is no default case, so a compiler can warn when an enumerator is added. The return after
  // the switch covers a value outside the three.
  switch (type) {
    case utility::PrimitiveType::String: return "string";
    case utility::PrimitiveType::Number: return "number";
    case utility::PrimitiveType::Boolean: return "boolean";
  }
  return "string";
}

Json options_json(const system::TypeData& data) {
  Json out = Json::object();
  json_push_member(out, "strictTokens", data.strict_tokens);
  json_push_member(out, "strictPropertyValues", data.strict_property_values);
  json_push_member(out, "jsxStyleProps", config::serialize_jsx_style_props(data.jsx_style_props));
  return out;
}

Json conditions_json(const config::ConditionsView& view) {
  Json out = Json::object();
  json_push_member(out, "keys", string_array(view.condition_names));
  json_push_member(out, "breakpoints", string_array(view.breakpoint_names));
  json_push_member(out, "containers", string_array(view.container_names));
  return out;
}

Json tokens_json(const tokens::TokenTypeData& data) {
  Json categories = Json::object();
  // The map key names the member, while the entry repeats the category's own name, so an entry can
  // be read without its key.
  for (const auto& [name, category] : data.categories) {
    Json entry = Json::object();
    json_push_member(entry, "name", category.name);
    json_push_member(entry, "typeName", category.type_name);
    json_push_member(entry, "values", string_array(category.values));
    json_push_member(categories, name, std::move(entry));
  }
  Json values = Json::object();
  for (const auto& [path, text] : data.values) json_push_member(values, path, text);
  Json deprecated = Json::object();
  // Maps a token path to true or to a message, so a reader has to accept both types.
  for (const auto& [path, value] : data.deprecated) json_push_member(deprecated, path, flag_or_message(value));
  Json out = Json::object();
  json_push_member(out, "categories", std::move(categories));
  json_push_member(out, "colorPalettes", string_array(data.color_palettes));
  json_push_member(out, "values", std::move(values));
  json_push_member(out, "deprecated", std::move(deprecated));
  return out;
}

Json property_json(const utility::PropertyTypeInfo& info) {
  Json out = Json::object();
  json_push_member(out, "name", info.name);
  json_push_member(out, "cssProperty", optional_string(info.property));
  json_push_member(out, "mappedCssProperty", optional_string(info.mapped_property));
  json_push_member(out, "tokenCategory", optional_string(info.token_category));
  json_push_member(out, "literals", string_array(info.values));
  // Stays null for a list, which has no single primitive to name. The switch lists that case by
  // name instead of using a default, so that a new kind is noticed.
  Json primitive = nullptr;
  switch (info.value_kind) {
    case utility::ValueKind::String: primitive = "string"; break;
    case utility::ValueKind::Number: primitive = "number"; break;
    case utility::ValueKind::Boolean: primitive = "boolean"; break;
    case utility::ValueKind::List: break;
  }
  json_push_member(out, "primitive", std::move(primitive));
  // Only the type's name goes here; utilities_json writes out lists of alternatives under
  // `aliases`.
  json_push_member(out, "alias", info.type_name);
  return out;
}

// The kind tells a reader whether to expect a value. A literal with the text `auto` gives kind
// `literal` and value `auto`, while CSS variables and the open string give a kind alone.
Json alias_part_json(const utility::TypeAlternative& part) {
  Json out = Json::object();
  const auto with_value = [&](std::string_view kind, std::string_view value) {
    json_push_member(out, "kind", kind);
    json_push_member(out, "value", value);
  };
  switch (part.kind) {
    case utility::TypeAlternativeKind::CategoryTokens: with_value("tokenCategory", part.text); break;
    case utility::TypeAlternativeKind::PropertyValues: with_value("cssProperty", part.text); break;
    case utility::TypeAlternativeKind::Literal: with_value("literal", part.text); break;
    // The one case with a value that is not taken from `text`: the primitive is an enumerator and
    // is turned into its name.
    case utility::TypeAlternativeKind::Primitive: with_value("primitive", primitive_name(part.primitive)); break;
    case utility::TypeAlternativeKind::CssVars: json_push_member(out, "kind", "cssVars"); break;
    case utility::TypeAlternativeKind::AnyString: json_push_member(out, "kind", "anyString"); break;
  }
  return out;
}

Json utilities_json(const utility::UtilityTypeData& data) {
  Json properties = Json::object();
  for (const auto& [name, info] : data.property_types) json_push_member(properties, name, property_json(info));
  Json shorthands = Json::object();
  for (const auto& [name, property] : data.shorthands) json_push_member(shorthands, name, property);
  Json deprecated = Json::object();
  for (const auto& [name, value] : data.deprecated) json_push_member(deprecated, name, flag_or_message(value));
  Json aliases = Json::object();
  for (const auto& [name, type] : data.value_types) {
    // An array and not an object, since alternatives have no names; it keeps them in the order of
    // the type data.
    Json parts = Json::array();
    for (const utility::TypeAlternative& part : type.alternatives) parts.push_back(alias_part_json(part));
    Json entry = Json::object();
    json_push_member(entry, "name", type.name);
    json_push_member(entry, "parts", std::move(parts));
    json_push_member(aliases, name, std::move(entry));
  }
  Json class_names = Json::object();
  for (const auto& [name, class_name] : data.class_names) json_push_member(class_names, name, class_name);
  Json out = Json::object();
  json_push_member(out, "properties", std::move(properties));
  json_push_member(out, "shorthands", std::move(shorthands));
  json_push_member(out, "deprecated", std::move(deprecated));
  json_push_member(out, "aliases", std::move(aliases));
  json_push_member(out, "classNames", std::move(class_names));
  return out;
}

// Writes a variant as an object whose `kind` says which further members follow. A token kind of
// category `spacing` without a property gives kind `token`, category `spacing` and property null.
Json pattern_property_kind_json(const config::PatternPropertyKind& kind) {
  Json out = Json::object();
  std::visit(
      [&](const auto& k) {
        using K = std::decay_t<decltype(k)>;
        // The tests run at compile time, because a branch uses fields that the other alternatives
        // need not have; a plain `if` would have to compile for all of them.
        if constexpr (std::is_same_v<K, config::EnumKind>) {
          json_push_member(out, "kind", "enum");
          json_push_member(out, "values", string_array(k.values));
        } else if constexpr (std::is_same_v<K, config::TokenKind>) {
          json_push_member(out, "kind", "token");
          json_push_member(out, "category", k.category);
          json_push_member(out, "property", optional_string(k.property));
        } else if constexpr (std::is_same_v<K, config::PropertyKind>) {
          json_push_member(out, "kind", "property");
          json_push_member(out, "property", optional_string(k.property));
        } else if constexpr (std::is_same_v<K, config::PrimitiveKind>) {
          json_push_member(out, "kind", "primitive");
          json_push_member(out, "primitive", config::primitive_type_name(k.type));
        } else {
          // Catches whatever alternative is not named above. A kind added to the variant would
          // still compile and be written as `unknown` until it gets a branch.
          json_push_member(out, "kind", "unknown");
        }
      },
      kind);
  return out;
}

Json patterns_json(const config::SortedMap<config::PatternView>& patterns) {
  Json out = Json::object();
  for (const auto& [name, pattern] : patterns) {
    Json properties = Json::object();
    for (const auto& [property_name, property] : pattern.properties) {
      Json entry = Json::object();
      json_push_member(entry, "name", property.name);
      // Null when the property has no description.
      json_push_member(entry, "description", optional_string(property.description));
      json_push_member(entry, "kind", pattern_property_kind_json(property.kind));
      json_push_member(properties, property_name, std::move(entry));
    }
    Json entry = Json::object();
    json_push_member(entry, "name", pattern.name);
    json_push_member(entry, "typeName", pattern.type_name);
    json_push_member(entry, "strict", pattern.strict);
    json_push_member(entry, "blocklist", string_array(pattern.blocklist));
    json_push_member(entry, "properties", std::move(properties));
    // Comes after the fixed members, so a deprecated pattern has one member more and the others
    // keep their places.
    push_deprecation(entry, pattern.deprecated);
    json_push_member(out, name, std::move(entry));
  }
  return out;
}

Json variants_json(const config::RecipeView& recipe) {
  Json out = Json::object();
  for (const auto& [name, variant] : recipe.variants) {
    Json entry = Json::object();
    json_push_member(entry, "values", string_array(variant.options));
    // Tells a reader that true and false are accepted too, next to the listed values. A variant
    // `size` with the options `sm` and `lg` and no boolean gives those two values and false here.
    json_push_member(entry, "allowsBoolean", variant.boolean);
    json_push_member(out, name, std::move(entry));
  }
  return out;
}

Json recipe_json(const config::RecipeView& recipe, const std::vector<std::string>* slots) {
  Json out = Json::object();
  json_push_member(out, "name", recipe.name);
  json_push_member(out, "typeName", recipe.type_name);
  // Null marks a plain recipe and leaves the member out. A slot recipe passes its list, and even
  // an empty one is written as an array, so the two sorts can be told apart. The list comes as a
  // separate argument because the recipe is seen here only as a RecipeView.
  if (slots != nullptr) json_push_member(out, "slots", string_array(*slots));
  json_push_member(out, "variants", variants_json(recipe));
  push_deprecation(out, recipe.deprecated);
  return out;
}

Json import_map_json(const std::optional<config::ImportMap>& import_map) {
  // The serializer writes a member into an object and does not return a value, so a temporary
  // object takes it and the value is moved out from under the same member name.
  Json holder = Json::object();
  config::serialize_import_map_field(holder, import_map);
  return std::move(holder["importMap"]);
}

}  // namespace

stylesheet::LayerNames layer_names(const config::UserConfig& config) {
  return stylesheet::configured_layer_names(config.layers);
}

SpecView spec_view(const system::System& system, const config::UserConfig& config) {
  SpecView view;
  // Has to be filled first, because the property order is drawn from it.
  view.type_data = system::type_data(system, config);
  view.property_order.reserve(view.type_data.utilities.property_types.size());
  // Copies the keys of the map that spec_json writes under `properties`, so the order list names
  // exactly the properties found there.
  for (const auto& [name, info] : view.type_data.utilities.property_types) view.property_order.push_back(name);
  // The names come in byte order, so a stable sort by the listing order is total.
  std::stable_sort(view.property_order.begin(), view.property_order.end(),
                   [](const std::string& a, const std::string& b) { return stylesheet::property_listing_less(a, b); });
  // An empty setting falls back to `styled`; a name such as `ui` is kept.
  view.jsx_factory = config.jsx_factory.empty() ? std::string("styled") : config.jsx_factory;
  view.import_map = config.import_map;
  return view;
}

Json spec_json(const SpecView& view) {
  // A reference into the view, which must live until the JSON is built. The result holds no
  // references back to it.
  const system::TypeData& data = view.type_data;
  Json selectors = Json::object();
  json_push_member(selectors, "selectors", string_array(data.selectors));
  json_push_member(selectors, "arbitrary", string_array(data.arbitrary));
  Json keyframes = Json::object();
  json_push_member(keyframes, "keys", string_array(data.keyframe_names));
  Json recipes = Json::object();
  for (const auto& [name, recipe] : data.recipes.recipes) json_push_member(recipes, name, recipe_json(recipe, nullptr));
  Json slot_recipes = Json::object();
  for (const auto& [name, recipe] : data.recipes.slot_recipes) {
    // Passes the address of the recipe's own slot list, which is what makes recipe_json write a
    // `slots` member; plain recipes pass null above.
    json_push_member(slot_recipes, name, recipe_json(recipe, &recipe.slots));
  }

  Json out = Json::object();
  json_push_member(out, "options", options_json(data));
  json_push_member(out, "conditions", conditions_json(data.conditions));
  json_push_member(out, "selectors", std::move(selectors));
  json_push_member(out, "tokens", tokens_json(data.tokens));
  json_push_member(out, "utilities", utilities_json(data.utilities));
  json_push_member(out, "keyframes", std::move(keyframes));
  json_push_member(out, "patterns", patterns_json(data.patterns));
  json_push_member(out, "recipes", std::move(recipes));
  json_push_member(out, "slotRecipes", std::move(slot_recipes));
  // The listing order needs an array of its own, because the `properties` object is filled in the
  // byte order of its map.
  json_push_member(out, "propertyOrder", string_array(view.property_order));
  json_push_member(out, "jsxFactory", view.jsx_factory);
  json_push_member(out, "importMap", import_map_json(view.import_map));
  return out;
}

}  // namespace korvo::compiler
