/*
 * Turns parsed recipe and slot-recipe definitions into JSON values and lists them with the file
 * and offset they were found at. Small helpers build the repeated shapes, the two definition
 * functions assemble them, and the list functions run those over the project's definition maps.
 * Keys appear in the dumped text in the order they are assigned, so moving an assignment changes
 * the output.
 */
#include "lib/compiler/recipe_json.h"

#include <cmath>
#include <string>
#include <variant>

namespace korvo::compiler {
namespace {

Json style_json(const literal::LiteralValue& style) { return literal::literal_to_json_value(style); }

// Pairs in a list, not an object, so a name that occurs twice keeps both entries. The accepted
// values are a list even when there is only one: a size of "sm" gives [["size",["sm"]]].
Json condition_pairs(const recipes::VariantSelections& selections) {
  Json out = Json::array();
  for (const auto& [name, values] : selections) {
    Json accepted = Json::array();
    for (const recipes::VariantValue& value : values) accepted.push_back(variant_value_json(value));
    out.push_back(Json::array({name, std::move(accepted)}));
  }
  return out;
}

// An empty list gives [], which the slot recipe leaves out for its base but writes for a variant
// option or a compound.
Json slot_style_pairs(const std::vector<recipes::SlotStyle>& styles) {
  Json out = Json::array();
  for (const auto& [slot, style] : styles) out.push_back(Json::array({slot, style_json(style)}));
  return out;
}

Json default_pairs(const recipes::DefaultVariants& defaults) {
  Json out = Json::array();
  for (const auto& [name, value] : defaults) out.push_back(Json::array({name, variant_value_json(value)}));
  return out;
}

// A template because both compound types carry an optional class name. Only its presence is
// tested, so a name that is set but empty is still written. The key is "class_name" here, while a
// slot recipe's own class goes out as "className".
template <class Compound>
void add_class_name(Json& object, const Compound& compound) {
  if (compound.class_name) object["class_name"] = *compound.class_name;
}

}  // namespace

// Tries text, then boolean; what is left must be the number, since std::get throws for any other
// alternative. A selection of 2 is therefore written as 2.0.
Json variant_value_json(const recipes::VariantValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* flag = std::get_if<bool>(&value)) return *flag;
  // A floating-point number even when integral; null when not finite.
  const double number = std::get<double>(value);
  // JSON has no NaN or infinity. Both arms are spelled as Json because the conditional needs one
  // common type.
  return std::isfinite(number) ? Json(number) : Json(nullptr);
}

Json recipe_definition_json(const recipes::Recipe& recipe) {
  Json out = Json::object();
  // Presence decides, not content: a base that is set but has no properties is still written.
  if (recipe.base) out["base"] = style_json(*recipe.base);
  if (!recipe.variants.empty()) {
    Json variants = Json::array();
    for (const auto& [name, options] : recipe.variants) {
      Json list = Json::array();
      for (const auto& [key, style] : options) list.push_back(Json{{"key", key}, {"style", style_json(style)}});
      variants.push_back(Json{{"name", name}, {"options", std::move(list)}});
    }
    out["variants"] = std::move(variants);
  }
  if (!recipe.compound_variants.empty()) {
    Json compounds = Json::array();
    for (const recipes::CompoundVariant& compound : recipe.compound_variants) {
      // Both keys are written even when empty, so a compound without styles has "css":{}.
      Json entry{{"conditions", condition_pairs(compound.selections)}, {"css", style_json(compound.css)}};
      add_class_name(entry, compound);
      compounds.push_back(std::move(entry));
    }
    out["compoundVariants"] = std::move(compounds);
  }
  if (!recipe.default_variants.empty()) out["defaultVariants"] = default_pairs(recipe.default_variants);
  return out;
}

Json slot_recipe_definition_json(const recipes::SlotRecipe& recipe) {
  Json out = Json::object();
  out["slots"] = recipe.slots;
  if (recipe.class_name) out["className"] = *recipe.class_name;
  if (!recipe.base.empty()) out["base"] = slot_style_pairs(recipe.base);
  if (!recipe.variants.empty()) {
    Json variants = Json::array();
    for (const auto& [name, options] : recipe.variants) {
      Json list = Json::array();
      for (const auto& [key, styles] : options)
        list.push_back(Json{{"key", key}, {"styles", slot_style_pairs(styles)}});
      variants.push_back(Json{{"name", name}, {"options", std::move(list)}});
    }
    out["variants"] = std::move(variants);
  }
  if (!recipe.compound_variants.empty()) {
    Json compounds = Json::array();
    for (const recipes::SlotCompoundVariant& compound : recipe.compound_variants) {
      Json entry{{"conditions", condition_pairs(compound.selections)}, {"css", slot_style_pairs(compound.css)}};
      add_class_name(entry, compound);
      compounds.push_back(std::move(entry));
    }
    out["compoundVariants"] = std::move(compounds);
  }
  if (!recipe.default_variants.empty()) out["defaultVariants"] = default_pairs(recipe.default_variants);
  return out;
}

namespace {

template <class Definition, class ToJson>
void append_usages(std::vector<RecipeUsage>& out, const project::DefinitionMap<Definition>& definitions,
                   ToJson to_json) {
  for (const auto& [key, definition] : definitions)
    out.push_back(RecipeUsage{key.first, key.second, to_json(definition)});
}

template <class Definition, class ToJson>
std::vector<RecipeUsage> usages_in_file(const project::DefinitionMap<Definition>& definitions, std::string_view path,
                                        ToJson to_json) {
  std::vector<RecipeUsage> out;
  // The map is ordered by (file, offset) and 0 is the lowest offset, so the search lands on the
  // file's first definition and the loop ends at the first key of another file. A path without
  // definitions gives an empty list.
  for (auto it = definitions.lower_bound(project::SourceKey{std::string(path), 0});
       it != definitions.end() && it->first.first == path; ++it) {
    out.push_back(RecipeUsage{it->first.first, it->first.second, to_json(it->second)});
  }
  return out;
}

}  // namespace

std::vector<RecipeUsage> list_recipes(const project::Project& project) {
  std::vector<RecipeUsage> out;
  // Two runs one after the other, each in its map's order; the joined list is not sorted again.
  append_usages(out, project.config_recipes, recipe_definition_json);
  append_usages(out, project.recipes.parsed().by_source(), recipe_definition_json);
  return out;
}

std::vector<RecipeUsage> list_slot_recipes(const project::Project& project) {
  std::vector<RecipeUsage> out;
  append_usages(out, project.config_slot_recipes, slot_recipe_definition_json);
  append_usages(out, project.slot_recipes.by_source(), slot_recipe_definition_json);
  return out;
}

std::vector<RecipeUsage> list_file_recipes(const project::DefinitionMap<recipes::Recipe>& definitions,
                                           std::string_view path) {
  return usages_in_file(definitions, path, recipe_definition_json);
}

std::vector<RecipeUsage> list_file_slot_recipes(const project::DefinitionMap<recipes::SlotRecipe>& definitions,
                                                std::string_view path) {
  return usages_in_file(definitions, path, slot_recipe_definition_json);
}

}  // namespace korvo::compiler
