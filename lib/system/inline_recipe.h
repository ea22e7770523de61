// Recipe calls evaluated without running code, for the source transform and
// the project: cva/sva calls with their definition written inline, configured
// recipes called by name, and JSX style elements, each into class names (or
// into the merged style object); "not static" when the call cannot be told.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "lib/extractor/records.h"
#include "lib/literal/literal_value.h"
#include "lib/recipes/recipe.h"
#include "lib/system/pattern_table.h"
#include "lib/system/recipe_index.h"
#include "lib/system/system.h"

namespace korvo::system {

struct InlineClasses {
  std::string classes;  // separated by single spaces
  bool operator==(const InlineClasses&) const = default;
};
struct InlineSlotClasses {
  std::vector<std::pair<std::string, std::string>> slots;  // (slot, classes), slot order
  bool operator==(const InlineSlotClasses&) const = default;
};
struct NotStatic {
  bool operator==(const NotStatic&) const = default;
};
using InlineRecipeResult = std::variant<InlineClasses, InlineSlotClasses, NotStatic>;

// "sva" evaluates a slot recipe, any other callee a cva recipe (or, when the
// definition is a plain style, that style alone).
InlineRecipeResult inline_recipe_call(const System& system, std::string_view callee,
                                      const literal::LiteralValue& definition, const literal::LiteralValue& props);

// The merged style of the call (per slot for "sva"); none when not static.
std::optional<literal::LiteralValue> inline_recipe_class_map(const System& system, std::string_view callee,
                                                             const literal::LiteralValue& definition,
                                                             const literal::LiteralValue& props);

// The class names of a configured recipe (per slot for a slot recipe), from
// the recipe index; conditional picks are not static.
std::optional<std::vector<std::string>> inline_recipe_by_name(const System& system, std::string_view name,
                                                              const std::optional<literal::LiteralValue>& props,
                                                              bool has_props);
std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>> inline_slot_recipe_by_name(
    const System& system, std::string_view name, const std::optional<literal::LiteralValue>& props, bool has_props);

// A JSX element matched as a factory, component, pattern or recipe.
std::optional<std::vector<std::string>> inline_jsx_style_element(const System& system,
                                                                 const extractor::ExtractedJsx& element,
                                                                 PatternTransformHost* host);

// An object with a base, variants, defaultVariants or compoundVariants key.
bool looks_like_recipe(const literal::LiteralValue& value);

// One argument of a recipe call as the source transform reads it.
struct CallArgumentProperty {
  std::optional<std::string> key;
  bool has_value = false;
  std::optional<std::string> string_value;  // a string literal's value
  std::optional<std::string> raw;           // the raw text of true, false and number literals
  bool has_extra_expression = false;        // a computed key, a getter, a method...
  bool flag = false;                        // a shorthand or a spread
};
struct CallArgument {
  bool present = false;
  bool object_literal = false;
  std::vector<CallArgumentProperty> properties;
};

// The props of a call with at most one object-literal argument of plain
// literal properties; none otherwise.
std::optional<literal::LiteralValue> static_variant_props(std::span<const CallArgument> arguments);

// The props of a JSX recipe element without the named recipes' variant props.
std::optional<literal::LiteralValue> strip_variant_props(const RecipeIndex& index,
                                                         std::span<const std::string_view> recipes,
                                                         const literal::LiteralValue& props);

// One slot of a slot recipe as a plain recipe.
recipes::Recipe project_slot_recipe(const recipes::SlotRecipe& recipe, std::string_view slot);

}  // namespace korvo::system
