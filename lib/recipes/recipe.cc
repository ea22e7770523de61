/*
 * Reads recipe definitions by consuming a static value: each reader checks the kind, takes the
 * object's entries or the array's items by move, and picks fields by key, dropping keys it does
 * not know. Both recipe parsers send conditions through the same scalar reader and compound items
 * through one shared template, and differ in how they read styles and which items they keep.
 * Because entries are handled in the order they come, anything that depends on several keys waits
 * until its loop has ended. Callers that need their value afterwards go through the cloned
 * variants.
 */
#include "lib/recipes/recipe.h"

#include "lib/shared/text.h"
#include "lib/tracing/tracing.h"

namespace korvo::recipes {
namespace {

using literal::LiteralEntry;

// A token contributes its value, not its path, so it compares like a plain string. Null, objects,
// arrays and conditionals give none.
std::optional<VariantValue> scalar_selection(const LiteralValue& v) {
  switch (v.kind()) {
    case LiteralValue::Kind::String: return VariantValue(std::string(v.as_string()));
    case LiteralValue::Kind::TokenValue: return VariantValue(std::string(v.token_value()));
    case LiteralValue::Kind::Number: return VariantValue(v.as_number());
    case LiteralValue::Kind::Bool: return VariantValue(v.as_bool());
    default: return std::nullopt;
  }
}

// Entries keep their order and duplicates are not merged. A non-object gives an empty list, so
// callers can pass a value of another kind without checking it first.
std::vector<VariantOption> options_of(LiteralValue v) {
  std::vector<VariantOption> out;
  if (!v.is_object()) return out;
  std::vector<LiteralEntry> entries = std::move(v).take_entries();
  out.reserve(entries.size());
  for (LiteralEntry& e : entries) out.emplace_back(std::move(e.key), std::move(e.value));
  return out;
}

// Works because a slot style and a variant option are the same pair type, a name with a literal
// value.
std::vector<SlotStyle> slot_styles_of(LiteralValue v) { return options_of(std::move(v)); }

// Reads a compound item's keys other than "css" and "className".
void add_selection(VariantSelections& selections, LiteralEntry& entry) {
  // An unusable value drops only this key, not the item: {"size": "sm", "color": null} is left
  // with the single condition on size.
  if (std::optional<std::vector<VariantValue>> values = parse_variant_selection(entry.value)) {
    selections.emplace_back(std::move(entry.key), std::move(*values));
  }
}

// The object items of a compoundVariants array: "css" read by `read_css`, a
// string "className", every other key a selection; `keep` decides the item.
template <class Compound, class ReadCss, class Keep>
std::vector<Compound> parse_compound_items(std::vector<LiteralValue> items, ReadCss read_css, Keep keep) {
  std::vector<Compound> out;
  for (LiteralValue& item : items) {
    if (!item.is_object()) continue;
    Compound compound;
    // Records that the key was present, whatever its value, so a recipe can keep an item whose css
    // is an empty object.
    bool has_css = false;
    std::vector<LiteralEntry> entries = std::move(item).take_entries();
    for (LiteralEntry& e : entries) {
      if (e.key == "css") {
        read_css(compound, std::move(e.value));
        has_css = true;
      } else if (e.key == "className") {
        if (e.value.is_string()) compound.class_name = std::string(e.value.as_string());
      } else {
        add_selection(compound.selections, e);
      }
    }
    // Asked only after all entries are read, since "css" may stand anywhere in the item.
    if (keep(compound, has_css)) out.push_back(std::move(compound));
  }
  return out;
}

std::vector<LiteralValue> items_of(LiteralValue v) {
  // Anything but an array counts as an array without items.
  if (!v.is_array()) return {};
  return std::move(v).take_items();
}

}  // namespace

std::optional<std::vector<VariantValue>> parse_variant_selection(const LiteralValue& value) {
  if (!value.is_array()) {
    // A lone scalar becomes a list of one, so "sm" and ["sm"] give the same selection.
    std::optional<VariantValue> one = scalar_selection(value);
    if (!one) return std::nullopt;
    return std::vector<VariantValue>{std::move(*one)};
  }
  const auto items = value.items();
  if (items.empty()) return std::nullopt;
  std::vector<VariantValue> out;
  out.reserve(items.size());
  for (const LiteralValue& item : items) {
    std::optional<VariantValue> one = scalar_selection(item);
    // One unusable item rejects the whole array: ["sm", null] gives none, not a selection narrowed
    // to "sm".
    if (!one) return std::nullopt;
    out.push_back(std::move(*one));
  }
  return out;
}

DefaultVariants parse_default_variants(const LiteralValue& value) {
  DefaultVariants out;
  if (!value.is_object()) return out;
  for (const LiteralEntry& e : value.entries()) {
    // A default is a single value, so an array is left out here even when it holds just one
    // scalar.
    if (std::optional<VariantValue> v = scalar_selection(e.value)) out.emplace_back(e.key, std::move(*v));
  }
  return out;
}

std::string variant_value_to_string(const VariantValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  // The number 2.0 becomes "2" and so can match a variant value named "2".
  if (const auto* n = std::get_if<double>(&value)) return number_to_string(*n);
  return std::get<bool>(value) ? "true" : "false";
}

std::vector<CompoundVariant> parse_compound_variants(std::vector<LiteralValue> items) {
  // Presence of "css" is enough here; the style itself is stored unread.
  return parse_compound_items<CompoundVariant>(
      std::move(items), [](CompoundVariant& c, LiteralValue css) { c.css = std::move(css); },
      [](const CompoundVariant&, bool has_css) { return has_css; });
}

std::vector<SlotCompoundVariant> parse_slot_compound_variants(std::vector<LiteralValue> items) {
  // A css that is empty or not an object yields no slot styles and the item is dropped, which
  // keeps the record's css list from ever being empty.
  return parse_compound_items<SlotCompoundVariant>(
      std::move(items), [](SlotCompoundVariant& c, LiteralValue css) { c.css = slot_styles_of(std::move(css)); },
      [](const SlotCompoundVariant& c, bool) { return !c.css.empty(); });
}

std::optional<Recipe> parse_recipe(LiteralValue value) {
  KORVO_SPAN(span, tracing::Level::Trace, "encode", "recipe_resolution", {"kind", "parse_recipe"});
  if (!value.is_object()) return std::nullopt;
  Recipe recipe;
  std::vector<LiteralEntry> entries = std::move(value).take_entries();
  for (LiteralEntry& e : entries) {
    if (e.key == "base") {
      recipe.base = std::move(e.value);
    } else if (e.key == "variants") {
      // Cleared before the kind check so that the last "variants" entry decides even when it is
      // not an object; otherwise the options of an earlier entry would remain.
      recipe.variants.clear();
      if (!e.value.is_object()) continue;
      std::vector<LiteralEntry> variants = std::move(e.value).take_entries();
      recipe.variants.reserve(variants.size());
      // A variant whose value is not an object keeps its name with no options.
      for (LiteralEntry& v : variants) recipe.variants.emplace_back(std::move(v.key), options_of(std::move(v.value)));
    } else if (e.key == "defaultVariants") {
      recipe.default_variants = parse_default_variants(e.value);
    } else if (e.key == "compoundVariants") {
      recipe.compound_variants = parse_compound_variants(items_of(std::move(e.value)));
    }
  }
  return recipe;
}

std::optional<SlotRecipe> parse_slot_recipe(LiteralValue value) {
  KORVO_SPAN(span, tracing::Level::Trace, "encode", "recipe_resolution", {"kind", "parse_slot_recipe"});
  if (!value.is_object()) return std::nullopt;
  SlotRecipe recipe;
  std::vector<LiteralEntry> entries = std::move(value).take_entries();
  for (LiteralEntry& e : entries) {
    if (e.key == "base") {
      recipe.base = slot_styles_of(std::move(e.value));
    } else if (e.key == "slots") {
      recipe.slots.clear();
      // Items that are not strings are skipped; names given here are taken as they stand, without
      // removing repeats.
      for (const LiteralValue& item : items_of(std::move(e.value))) {
        if (item.is_string()) recipe.slots.emplace_back(item.as_string());
      }
    } else if (e.key == "variants") {
      recipe.variants.clear();
      if (!e.value.is_object()) continue;
      std::vector<LiteralEntry> variants = std::move(e.value).take_entries();
      recipe.variants.reserve(variants.size());
      for (LiteralEntry& v : variants) {
        std::vector<SlotVariantOption> options;
        // One level deeper than in a plain recipe: variant, value name, slot, style. A value such
        // as "lg": 1 stays as an option with no slot styles.
        for (VariantOption& option : options_of(std::move(v.value))) {
          options.emplace_back(std::move(option.first), slot_styles_of(std::move(option.second)));
        }
        recipe.variants.emplace_back(std::move(v.key), std::move(options));
      }
    } else if (e.key == "className") {
      // An empty name is treated as no name, unlike in compound items, which store an empty
      // string.
      if (e.value.is_string() && !e.value.as_string().empty()) recipe.class_name = std::string(e.value.as_string());
    } else if (e.key == "defaultVariants") {
      recipe.default_variants = parse_default_variants(e.value);
    } else if (e.key == "compoundVariants") {
      recipe.compound_variants = parse_slot_compound_variants(items_of(std::move(e.value)));
    }
  }
  // Runs after the loop because the names come from three fields that may be read in any order. It
  // also applies when "slots" was given but held no string. One given name is enough to skip it,
  // and slots used only in styles are then not added.
  if (recipe.slots.empty()) recipe.slots = collect_slot_names(recipe.base, recipe.variants, recipe.compound_variants);
  return recipe;
}

std::optional<Recipe> parse_recipe_cloned(const LiteralValue& value) {
  // The parser takes its argument apart, so it gets a copy of its own.
  return parse_recipe(clone_literal_value(value));
}

std::optional<SlotRecipe> parse_slot_recipe_cloned(const LiteralValue& value) {
  return parse_slot_recipe(clone_literal_value(value));
}

void push_unique_slot_name(std::vector<std::string>& slots, absl::flat_hash_set<std::string_view>& seen,
                           std::string_view name) {
  if (seen.insert(name).second) slots.emplace_back(name);
}

std::vector<std::string> collect_slot_names(const std::vector<SlotStyle>& base,
                                            const std::vector<SlotRecipeVariant>& variants,
                                            const std::vector<SlotCompoundVariant>& compounds) {
  std::vector<std::string> slots;
  // The views point into the names held by the parameters, not into `slots`, whose strings may
  // move when the vector grows.
  absl::flat_hash_set<std::string_view> seen;
  for (const SlotStyle& s : base) push_unique_slot_name(slots, seen, s.first);
  for (const SlotRecipeVariant& variant : variants) {
    for (const SlotVariantOption& option : variant.second) {
      for (const SlotStyle& s : option.second) push_unique_slot_name(slots, seen, s.first);
    }
  }
  for (const SlotCompoundVariant& compound : compounds) {
    for (const SlotStyle& s : compound.css) push_unique_slot_name(slots, seen, s.first);
  }
  return slots;
}

}  // namespace korvo::recipes
