/*
 * Walks a configured recipe and builds one nested object literal from the inside out: styles go
 * through the JSON converter, selections through a visitor, and each finished list is moved into
 * its parent. Sections the configuration leaves out add no key, so a recipe without content
 * becomes an empty object.
 */
#include "lib/system/recipe_literal.h"

#include <string>
#include <utility>
#include <vector>

namespace korvo::system {

using literal::literal_from_json_value;
using literal::LiteralEntry;
using literal::LiteralValue;

namespace {

// Turns the values of one variant into an object, in the map's own order. A variant without values
// becomes an empty object and so keeps its name in the result.
LiteralValue next_variant_literal(const config::JsonMap& values) {
  std::vector<LiteralEntry> entries;
  entries.reserve(values.size());
  for (const auto& [name, style] : values) entries.push_back({name, literal_from_json_value(style)});
  return LiteralValue::object(std::move(entries));
}

LiteralValue next_compound_variant_literal(const config::CompoundVariantConfig& compound) {
  std::vector<LiteralEntry> entries;
  // Leaves room for css and className on top of the selections.
  entries.reserve(compound.selections.size() + 2);
  for (const auto& [variant, selection] : compound.selections) {
    entries.push_back({variant, variant_selection_literal(selection)});
  }
  // The reader keeps these two apart from the selections, so neither key can repeat.
  entries.push_back({"css", literal_from_json_value(compound.css)});
  // css is written even when empty, but className only when configured.
  if (compound.class_name) entries.push_back({"className", LiteralValue::string(*compound.class_name)});
  return LiteralValue::object(std::move(entries));
}

}  // namespace

// Selections nest no deeper than the configuration reader allowed.
LiteralValue variant_selection_literal(const config::VariantSelection& selection) {
  struct Visitor {
    LiteralValue operator()(const std::string& text) const { return LiteralValue::string(text); }
    LiteralValue operator()(double number) const { return LiteralValue::number(number); }
    LiteralValue operator()(bool flag) const { return LiteralValue::boolean(flag); }
    // Lists recurse through the outer function, so ["x", true] becomes an array of a string and a
    // boolean, and a list inside a list stays nested.
    LiteralValue operator()(const std::vector<config::VariantSelection>& list) const {
      std::vector<LiteralValue> items;
      items.reserve(list.size());
      for (const auto& item : list) items.push_back(variant_selection_literal(item));
      return LiteralValue::array(std::move(items));
    }
  };
  // The visitor needs an overload for each type the variant can hold; adding a type there without
  // one here fails to compile.
  return std::visit(Visitor{}, selection.value);
}

// Other settings of the recipe, such as its class name, element names or static CSS, are not
// carried over.
LiteralValue recipe_config_to_literal(const config::RecipeConfig& recipe, bool slot_recipe) {
  std::vector<LiteralEntry> entries;
  // Slots configured on a plain recipe are dropped, as is an empty list on a slot recipe.
  if (slot_recipe && !recipe.slots.empty()) {
    std::vector<LiteralValue> slots;
    slots.reserve(recipe.slots.size());
    for (const std::string& slot : recipe.slots) slots.push_back(LiteralValue::string(slot));
    entries.push_back({"slots", LiteralValue::array(std::move(slots))});
  }
  // This tests for presence, not content: a base configured without styles is still written,
  // unlike the sections below, which are skipped when empty.
  if (recipe.base) entries.push_back({"base", literal_from_json_value(*recipe.base)});
  if (!recipe.variants.empty()) {
    std::vector<LiteralEntry> variants;
    variants.reserve(recipe.variants.size());
    for (const auto& [name, values] : recipe.variants) variants.push_back({name, next_variant_literal(values)});
    entries.push_back({"variants", LiteralValue::object(std::move(variants))});
  }
  if (!recipe.default_variants.empty()) {
    std::vector<LiteralEntry> defaults;
    defaults.reserve(recipe.default_variants.size());
    for (const auto& [name, selection] : recipe.default_variants) {
      defaults.push_back({name, variant_selection_literal(selection)});
    }
    entries.push_back({"defaultVariants", LiteralValue::object(std::move(defaults))});
  }
  if (!recipe.compound_variants.empty()) {
    std::vector<LiteralValue> compounds;
    compounds.reserve(recipe.compound_variants.size());
    for (const auto& compound : recipe.compound_variants) compounds.push_back(next_compound_variant_literal(compound));
    entries.push_back({"compoundVariants", LiteralValue::array(std::move(compounds))});
  }
  return LiteralValue::object(std::move(entries));
}

}  // namespace korvo::system
