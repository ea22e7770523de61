// The JavaScript text that replaces style calls: quoted strings, property
// keys, variant values, small object literals, and the recipe functions that
// stand in for cva and sva definitions with their runtime-helper wrappers.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/recipes/recipe.h"
#include "lib/system/system.h"
#include "lib/transform/records.h"
#include "lib/transform/style_lower.h"

namespace korvo::transform {

// "'" + text + "'" with the backslash, the quote and every line terminator
// escaped, so the literal is valid wherever it lands.
std::string single_quote(std::string_view text);

// The name bare when it is an ASCII identifier, else single-quoted.
std::string js_property_key(std::string_view name);

// Strings single-quoted, NaN and the infinities by their JavaScript names,
// other numbers and booleans as variant_value_to_string writes them.
std::string js_variant_value(const recipes::VariantValue& value);

// A static value as compact JSON: no spaces, numbers as JavaScript prints
// them (null when not finite), a token as its value text.
std::string static_object_text(const LiteralValue& value);

// "{}", or "{ " + entries joined by ", " + " }".
std::string js_object_from_entries(const std::vector<std::string>& entries);

// One operand of a recipe function's result.
struct ClassPart {
  std::string text;
  bool may_be_falsy = false;
};
struct JoinedClasses {
  std::string text;
  bool needs_cx = false;
};
// "''" for none, the part itself for one (guarded by "|| ''" when it may be
// falsy), a "__pcx" call for several.
JoinedClasses join_class_parts(const std::vector<ClassPart>& parts);

// The class names of a style joined by spaces: none for an empty object,
// nothing when the style does not encode.
std::optional<std::string> style_class_text(const system::System& system, const LiteralValue& style);

// A cva function over a parsed recipe. `base` is the base part (a quoted
// class string or a lowered expression), when there is one.
struct RecipeFunction {
  std::string text;
  bool needs_cx = false;
};
std::optional<RecipeFunction> emit_recipe_function(const system::System& system, const recipes::Recipe& recipe,
                                                   const std::optional<std::string>& base);

// Whether the classes of every selection of the recipe are the classes of
// its pieces (base, the selected options, the matching compounds) joined:
// no two pieces that can apply together touch a declaration or path in
// common. `base` holds the keys of the base, when it has one.
bool recipe_pieces_independent(const system::System& system, const recipes::Recipe& recipe,
                               std::optional<StyleKeys> base);

// Whether every string literal of the source span reads the same after the
// white-space normalisation that static values go through, so that variant
// option names compare as the runtime compares them.
bool recipe_texts_are_plain(std::string_view source, Span span);

// The variant names and their option names, as the helpers take them.
std::string emit_recipe_variant_map(const recipes::Recipe& recipe);
std::string emit_slot_recipe_variant_map(const recipes::SlotRecipe& recipe);

// The source of a recipe's configuration argument, a plain style wrapped as
// its base; "{}" when the span cuts a character.
std::string recipe_config_text(std::string_view source, Span span, const LiteralValue& first_argument);

std::string emit_memo_recipe_call(std::string_view function, std::string_view variant_map, bool has_compounds);
std::string emit_recipe_attach_call(std::string_view function, std::string_view configuration,
                                    const recipes::Recipe& recipe);

// How a recipe definition's binding is used: full metadata, memoised, bare.
enum class BindingKind : uint8_t { Attach = 0, Memo = 1, Bare = 2 };

// The whole rewrite of an sva call, or none when it cannot be built.
std::optional<Rewrite> emit_slot_recipe_function(const system::System& system, const LiteralValue* first_argument,
                                                 const std::vector<Span>& argument_spans, std::string_view source,
                                                 Span call, BindingKind kind);

}  // namespace korvo::transform
