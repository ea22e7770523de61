/*
 * Builds the views from a UserConfig that is only read. The view_*_data functions walk the
 * configuration's maps and hand each entry to its view_*_entry function, which copies names and
 * lists, derives the type name with pascal_case, and reduces loosely typed settings to a small
 * closed set through deprecation_of and property_kind. Since the results own their strings, they
 * stay usable after the configuration is gone.
 */
#include "lib/config/type_data.h"

#include <array>
#include <utility>

#include "lib/config/model_queries.h"
#include "lib/config/range_conditions.h"
#include "lib/shared/text.h"

namespace korvo::config {
namespace {

// Unset, false and the empty text all collapse to kNone, so callers need to test only the kind.
// True gives kFlag, and "use panel" gives kMessage with that text.
Deprecation deprecation_of(const std::optional<Deprecated>& value) {
  if (!value) return {};
  if (const bool* flag = std::get_if<bool>(&*value)) {
    return *flag ? Deprecation{Deprecation::Kind::kFlag, {}} : Deprecation{};
  }
  const auto& message = std::get<std::string>(*value);
  if (message.empty()) return {};
  return {Deprecation::Kind::kMessage, message};
}

// The pointer leads into the caller's Json, so it must not outlive that value. Null covers both an
// unset value and one that is not a string, such as 3.
const std::string* string_value(const std::optional<Json>& value) {
  return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// The type text decides first and is matched exactly, case included: "String" ends as
// UnspecifiedKind even if a property is named. Only an absent type lets the property name alone
// imply PropertyKind.
PatternPropertyKind property_kind(const PatternPropertyConfig& p) {
  if (!p.type) {
    if (p.property) return PropertyKind{*p.property};
    return UnspecifiedKind{};
  }
  const std::string& type = *p.type;
  if (type == "enum") return EnumKind{p.value ? collect_string_entries(*p.value) : std::vector<std::string>{}};
  if (type == "token") {
    const std::string* category = string_value(p.value);
    // A missing or non-string category still gives a TokenKind, with an empty category, rather
    // than falling back to UnspecifiedKind.
    return TokenKind{category ? *category : std::string(), p.property};
  }
  if (type == "string") return PrimitiveKind{PrimitiveType::kString};
  if (type == "number") return PrimitiveKind{PrimitiveType::kNumber};
  if (type == "boolean") return PrimitiveKind{PrimitiveType::kBoolean};
  if (type == "property") {
    // The value wins over the property field when both are given; with neither, the kind stays
    // PropertyKind with no name.
    if (const std::string* name = string_value(p.value)) return PropertyKind{*name};
    return PropertyKind{p.property};
  }
  return UnspecifiedKind{};
}

}  // namespace

std::string_view primitive_type_name(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::kString: return "string";
    case PrimitiveType::kNumber: return "number";
    case PrimitiveType::kBoolean: return "boolean";
  }
  // Reached only for a number outside the enumerators. Leaving default out of the switch lets
  // compilers warn when a new enumerator has no case.
  return "string";
}

std::string token_category_type_name(std::string_view category) {
  // The array size must equal the number of rows. A spare slot would hold an empty name, match the
  // category "" and yield "Token" instead of "_Token".
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kStems = {{
      {"radii", "Radius"},
      {"blurs", "Blur"},
      {"sizes", "Size"},
      {"fonts", "Font"},
      {"colors", "Color"},
      {"easings", "Easing"},
      {"shadows", "Shadow"},
      {"borders", "Border"},
      {"durations", "Duration"},
      {"fontSizes", "FontSize"},
      {"gradients", "Gradient"},
      {"animations", "Animation"},
      {"fontWeights", "FontWeight"},
      {"lineHeights", "LineHeight"},
      {"breakpoints", "Breakpoint"},
      {"borderWidths", "BorderWidth"},
      {"letterSpacings", "LetterSpacing"},
  }};
  for (const auto& [name, stem] : kStems) {
    if (name == category) return std::string(stem) + "Token";
  }
  // Strips every trailing "s", not just one: "glass" becomes "Glass", then "Gla", giving GlaToken.
  // The empty check keeps back() from being called on an empty string.
  std::string stem = pascal_case(category);
  while (!stem.empty() && stem.back() == 's') stem.pop_back();
  return stem + "Token";
}

std::string utility_value_type_name(std::string_view name) {
  static constexpr std::array<std::string_view, 5> kReserved = {"TokenValue", "CssVarValue", "ConditionalValue",
                                                                "PatternTokenValue", "PatternPropertyValue"};
  const std::string stem = pascal_case(name);
  std::string candidate = stem + "Value";
  // The comparison uses the finished name, so different spellings are caught alike: "cssVar" and
  // "css-var" both reach CssVarValue and become CssVarUtilityValue.
  for (std::string_view reserved : kReserved) {
    if (candidate == reserved) return stem + "UtilityValue";
  }
  return candidate;
}

ConditionsView view_conditions_data(const UserConfig& config) {
  // The three lists have the same type, so swapping them would still compile; they must follow the
  // field order of ConditionsView.
  return {condition_names(config), sorted_condition_names(config.theme), config.theme.container_names};
}

std::vector<std::string> view_keyframe_names(const UserConfig& config) {
  std::vector<std::string> names;
  const Json& keyframes = config.theme.keyframes;
  // Keyframes may hold any JSON, null by default. Only an object has keys to list, so an array or
  // null gives no names.
  if (!keyframes.is_object()) return names;
  names.reserve(keyframes.size());
  for (auto it = keyframes.begin(); it != keyframes.end(); ++it) names.push_back(it.key());
  return names;
}

OrderedMap<VariantView> view_recipe_variants(const OrderedMap<JsonMap>& variants) {
  OrderedMap<VariantView> out;
  out.reserve(variants.size());
  for (const auto& [name, options] : variants) {
    VariantView view;
    view.options.reserve(options.size());
    for (const auto& [option, style] : options) {
      // One matching option is enough, and later options cannot clear the flag: {"sm", "true"}
      // counts as boolean.
      view.boolean = view.boolean || option == "true" || option == "false";
      view.options.push_back(option);
    }
    out.insert_or_assign(name, std::move(view));
  }
  return out;
}

RecipeView view_recipe_entry(const RecipeConfig& recipe, std::string_view name) {
  return {std::string(name), pascal_case(name), view_recipe_variants(recipe.variants),
          deprecation_of(recipe.deprecated)};
}

SlotRecipeView view_slot_recipe_entry(const RecipeConfig& recipe, std::string_view name) {
  SlotRecipeView view;
  // Fills the inherited part through the plain recipe path, so both recipe sorts share one set of
  // rules; the slots are then added separately.
  static_cast<RecipeView&>(view) = view_recipe_entry(recipe, name);
  view.slots = recipe.slots;
  return view;
}

RecipesView view_recipes_data(const UserConfig& config) {
  RecipesView view;
  for (const auto& [name, recipe] : config.theme.recipes) view.recipes.emplace(name, view_recipe_entry(recipe, name));
  for (const auto& [name, recipe] : config.theme.slot_recipes) {
    view.slot_recipes.emplace(name, view_slot_recipe_entry(recipe, name));
  }
  return view;
}

PatternPropertyView view_property_entry(const PatternPropertyConfig& property, std::string_view name) {
  return {std::string(name), property.description, property_kind(property)};
}

PatternView view_pattern_entry(const PatternConfig& pattern, std::string_view name) {
  // The empty braces stand for the properties, which the loop below fills in.
  PatternView view{std::string(name), pascal_case(name), pattern.blocklist, deprecation_of(pattern.deprecated), {},
                   pattern.strict};
  for (const auto& [prop_name, property] : pattern.properties) {
    view.properties.emplace(prop_name, view_property_entry(property, prop_name));
  }
  return view;
}

SortedMap<PatternView> view_patterns_data(const UserConfig& config) {
  SortedMap<PatternView> out;
  for (const auto& [name, pattern] : config.patterns) out.emplace(name, view_pattern_entry(pattern, name));
  return out;
}

}  // namespace korvo::config
