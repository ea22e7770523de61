// The configuration's share of the type data that code generation prints
// from: generated type names, and copied views of conditions, keyframes,
// patterns and recipes that no longer point into the configuration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/config/ordered_map.h"
#include "lib/config/user_config.h"

namespace korvo::config {

// "{Stem}Token": a fixed stem for the built-in categories (radii gives
// RadiusToken), else the PascalCase name without its trailing "s"s.
std::string token_category_type_name(std::string_view category);

// "{Pascal}Value", or "{Pascal}UtilityValue" where the first would clash with a
// value type that the generated code defines itself.
std::string utility_value_type_name(std::string_view name);

// A recipe's or pattern's deprecation: none, the bare flag, or a message.
struct Deprecation {
  enum class Kind : uint8_t { kNone, kFlag, kMessage };
  Kind kind = Kind::kNone;
  std::string message;
  bool operator==(const Deprecation&) const = default;
};

struct ConditionsView {
  std::vector<std::string> condition_names;
  std::vector<std::string> breakpoint_names;
  std::vector<std::string> container_names;
  bool operator==(const ConditionsView&) const = default;
};

struct VariantView {
  std::vector<std::string> options;
  // An option is named exactly "true" or "false".
  bool boolean = false;
  bool operator==(const VariantView&) const = default;
};

struct RecipeView {
  std::string name;
  std::string type_name;
  OrderedMap<VariantView> variants;
  Deprecation deprecated;
  bool operator==(const RecipeView&) const = default;
};

struct SlotRecipeView : RecipeView {
  std::vector<std::string> slots;
  bool operator==(const SlotRecipeView&) const = default;
};

struct RecipesView {
  SortedMap<RecipeView> recipes;
  SortedMap<SlotRecipeView> slot_recipes;
  bool operator==(const RecipesView&) const = default;
};

enum class PrimitiveType : uint8_t { kString, kNumber, kBoolean };
// "string", "number" or "boolean".
std::string_view primitive_type_name(PrimitiveType type);

// What values a pattern property takes.
struct EnumKind {
  std::vector<std::string> values;
  bool operator==(const EnumKind&) const = default;
};
struct TokenKind {
  std::string category;
  std::optional<std::string> property;
  bool operator==(const TokenKind&) const = default;
};
struct PropertyKind {
  std::optional<std::string> property;
  bool operator==(const PropertyKind&) const = default;
};
struct PrimitiveKind {
  PrimitiveType type = PrimitiveType::kString;
  bool operator==(const PrimitiveKind&) const = default;
};
struct UnspecifiedKind {
  bool operator==(const UnspecifiedKind&) const = default;
};
using PatternPropertyKind = std::variant<EnumKind, TokenKind, PropertyKind, PrimitiveKind, UnspecifiedKind>;

struct PatternPropertyView {
  std::string name;
  std::optional<std::string> description;
  PatternPropertyKind kind;
  bool operator==(const PatternPropertyView&) const = default;
};

struct PatternView {
  std::string name;
  std::string type_name;
  std::vector<std::string> blocklist;
  Deprecation deprecated;
  SortedMap<PatternPropertyView> properties;
  bool strict = false;
  bool operator==(const PatternView&) const = default;
};

ConditionsView view_conditions_data(const UserConfig& config);
// The names of the theme's keyframes, in configuration order.
std::vector<std::string> view_keyframe_names(const UserConfig& config);
SortedMap<PatternView> view_patterns_data(const UserConfig& config);
RecipesView view_recipes_data(const UserConfig& config);

PatternView view_pattern_entry(const PatternConfig& pattern, std::string_view name);
PatternPropertyView view_property_entry(const PatternPropertyConfig& property, std::string_view name);
RecipeView view_recipe_entry(const RecipeConfig& recipe, std::string_view name);
SlotRecipeView view_slot_recipe_entry(const RecipeConfig& recipe, std::string_view name);
OrderedMap<VariantView> view_recipe_variants(const OrderedMap<JsonMap>& variants);

}  // namespace korvo::config
