// Every configured recipe and slot recipe turned, once per configuration,
// into finished class names with their encoded atoms and order keys, and
// the JSX element names and expressions that stand for recipes.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/container/inlined_vector.h"
#include "lib/encoder/atom.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/text_map.h"
#include "lib/system/extraction_settings.h"
#include "lib/system/variant_picks.h"
#include "lib/utility/condition_set.h"
#include "lib/utility/registry.h"

namespace korvo::system {

// Orders one recipe class among the others: base (0, 0, slot), variant value
// (variant, value, slot), compound (compound, 0, slot).
struct RecipeOrderKey {
  uint32_t group = 0;
  uint32_t value = 0;
  uint32_t slot = 0;
  auto operator<=>(const RecipeOrderKey&) const = default;
};

inline constexpr uint32_t kUnknownSlotPosition = 4294967295u;

using OrderedAtomSet = absl::flat_hash_set<encoder::OrderedAtom>;

struct RecipeClassEntry {
  std::string class_name;
  OrderedAtomSet atoms;
  RecipeOrderKey order;
};

struct SlotClassEntry {
  std::string slot;
  RecipeClassEntry entry;
};

// Value name -> class entry (a recipe) or one entry per styled slot (a slot recipe).
template <class Value>
struct VariantClassTableOf {
  std::string name;
  TextMap<Value> values;
};
using VariantClassTable = VariantClassTableOf<RecipeClassEntry>;
using SlotVariantClassTable = VariantClassTableOf<std::vector<SlotClassEntry>>;

struct CompoundIndexEntry {
  std::vector<CompoundSelection> selections;
  RecipeClassEntry entry;
};

struct SlotCompoundIndexEntry {
  std::vector<CompoundSelection> selections;
  std::vector<SlotClassEntry> slots;  // one per slot its css names, in that order
};

struct RecipeIndexEntry {
  std::string name;
  // Named on every element, with a base style or without, as the runtime does.
  std::string class_name;
  TextSet variant_names;
  TextMap<std::string> default_texts;
  std::optional<RecipeClassEntry> base;
  std::vector<VariantClassTable> variants;
  std::vector<CompoundIndexEntry> compounds;
};

struct SlotRecipeIndexEntry {
  std::string name;
  std::string class_name;
  std::string separator;
  TextSet variant_names;
  std::vector<std::string> slots;
  TextMap<std::string> default_texts;
  TextMap<RecipeClassEntry> base;
  std::vector<SlotVariantClassTable> variants;
  std::vector<SlotCompoundIndexEntry> compounds;
};

struct RecipeIndex {
  std::string class_prefix;
  TextMap<RecipeIndexEntry> recipes;
  TextMap<SlotRecipeIndexEntry> slot_recipes;
  // JSX element name -> recipe names, in the order the recipes were added.
  TextMap<std::vector<std::string>> jsx_names;
  std::vector<std::string> regex_sources;
  std::vector<std::string> regex_recipes;  // the owner of each source
  // The compiled expressions one by one, for when the set is absent or
  // gives up on a search.
  std::vector<SharedRegex> regexes;
  extractor::SharedRegexSet regex_set;
  bool hash_class_names = false;
};

struct RecipeIndexContext {
  const utility::ConditionSet& conditions;
  std::span<const std::string> breakpoints;
  std::string_view separator;
  const utility::UtilityRegistry* registry = nullptr;
  bool hash = false;
};

RecipeIndex build_recipe_index(std::span<const PreparedRecipe> recipes,
                               std::span<const PreparedSlotRecipe> slot_recipes, const RecipeIndexContext& context,
                               std::string_view class_prefix);

// Recipe names an element stands for: its exact JSX names, then every
// matching expression's recipe in expression order (a recipe can repeat).
using RecipeNames = absl::InlinedVector<std::string_view, 2>;
RecipeNames match_recipe_names(const RecipeIndex& index, std::string_view element);

// The variant names of the named recipes (a recipe before a slot recipe of
// the same name); unknown names are skipped.
absl::flat_hash_set<std::string_view> recipe_index_entries(const RecipeIndex& index,
                                                           std::span<const std::string_view> names);

// The default variants of the named recipe or slot recipe; none for a name
// the index does not hold.
const TextMap<std::string>* recipe_default_texts(const RecipeIndex& index, std::string_view recipe);

// Whether a prop that may be undefined has a default of the named recipe or
// slot recipe: null stands for undefined too, so the call's classes are not
// known statically.
bool recipe_unset_meets_default(const RecipeIndex& index, std::string_view recipe, const literal::LiteralValue& props);

// Whether the props of a call of the named recipe or slot recipe, in every
// alternative, name only its variants: the runtime also names a class for
// any other key it is given (`button--title_x`), which no rule styles.
bool props_name_only_variants(const RecipeIndex& index, std::string_view recipe, const literal::LiteralValue& props);

// The slot a JSX element of a slot recipe stands for: the slot whose JSX
// names ("Card.Header", "CardHeader") it is, else the slot equal to its last
// "."-segment, else the slot that is the longest suffix of its name (all
// compared in ASCII lower case).
std::optional<std::string_view> lookup_slot_recipe_element(const RecipeIndex& index, std::string_view recipe,
                                                           std::string_view element);

// Hashes (when on) and prefixes each class name in place.
void finalize_class_names(const RecipeIndex& index, std::vector<std::string>& names);
std::string finalize_class_name(const RecipeIndex& index, std::string_view name);

// Recipe class names. A class list splits at white space, so every name
// that goes into one (the recipe's class name, a slot, a variant, an option)
// has its white space trimmed and its inner runs joined with "_", as the
// generated runtime's withoutWhitespace does. The base is a recipe class
// name already made by recipe_class_name (or a slot class made from one).
std::string recipe_class_name(std::string_view class_name);
// "{base}--{variant}{separator}{value}"
std::string variant_class_name(std::string_view base, std::string_view variant, std::string_view separator,
                               std::string_view value);
// "{base}__{slot}"
std::string slot_class_name(std::string_view base, std::string_view slot);

// Build steps, exposed for their tests.
TextMap<std::string> default_variant_texts(const recipes::DefaultVariants& defaults);
std::vector<CompoundSelection> compound_selection_texts(const recipes::VariantSelections& selections);
std::vector<std::pair<std::string, std::string>> sorted_compound_pairs(std::span<const CompoundSelection> texts);
std::string compound_variant_key(std::string_view class_name,
                                 std::span<const std::pair<std::string, std::string>> pairs,
                                 const std::optional<std::string>& own_class_name, std::string_view separator,
                                 bool hash);

}  // namespace korvo::system
