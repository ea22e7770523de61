/*
 * Turns one configured recipe or slot recipe into a generated module: type declarations, a JSON
 * configuration constant, and the exported recipe, made by passing that constant to createRecipe
 * or createSlotRecipe of "./runtime". Variants and their options are read from the context's type
 * data, while class name, defaults, slots and compounds are read from the recipe configuration.
 * Compound selections are reduced to text by one function, selection_text, which feeds both the
 * data the runtime matches on and the class names computed here, so the two must keep using it
 * together.
 */
#include "lib/codegen/artifacts/recipe_modules.h"

#include <algorithm>

#include "lib/codegen/artifacts/names.h"
#include "lib/codegen/artifacts/specs.h"
#include "lib/codegen/json_text.h"
#include "lib/codegen/placeholders.h"
#include "lib/shared/json.h"
#include "lib/shared/text.h"
#include "lib/system/recipe_index.h"

namespace korvo::codegen {
namespace {

// Recurses through lists, so a list of "sm" and true becomes "sm|true". An empty list gives an
// empty string, and a list inside a list is flattened into the same "|" sequence.
std::string selection_text(const config::VariantSelection& selection) {
  return std::visit(
      [](const auto& value) -> std::string {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return value;
        } else if constexpr (std::is_same_v<T, double>) {
          return number_to_string(value);
        } else if constexpr (std::is_same_v<T, bool>) {
          return value ? "true" : "false";
        } else {
          std::string out;
          for (size_t i = 0; i < value.size(); ++i) {
            if (i) out += '|';
            out += selection_text(value[i]);
          }
          return out;
        }
      },
      selection.value);
}

// A compound's selections as the texts the stylesheet and the transform match
// props by (a list as the list of its texts), so that the runtime compares
// texts too: option names are texts, and `1`, `"1"` and `1.0` pick one option.
Json selection_texts_json(const config::SortedMap<config::VariantSelection>& selections) {
  // A selection of size "sm" or "md" together with a boolean true becomes
  // {"size":["sm","md"],"on":"true"}: the outer list stays an array, while a list nested inside it
  // is joined by "|" into one text.
  Json out = Json::object();
  for (const auto& [name, selection] : selections) {
    if (const auto* list = std::get_if<std::vector<config::VariantSelection>>(&selection.value)) {
      Json texts = Json::array();
      for (const config::VariantSelection& item : *list) texts.push_back(selection_text(item));
      json_push_member(out, name, std::move(texts));
    } else {
      json_push_member(out, name, selection_text(selection));
    }
  }
  return out;
}

}  // namespace

std::string variant_selection_text(const config::VariantSelection& selection) { return selection_text(selection); }

std::string compound_variant_class_name(std::string_view base,
                                        const config::SortedMap<config::VariantSelection>& selections,
                                        const std::optional<std::string>& own, std::string_view separator,
                                        bool hashing) {
  // The pairs follow the iteration order of the map, and a list is one joined text here, unlike
  // the array that selection_texts_json writes.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const auto& [name, selection] : selections) pairs.emplace_back(name, selection_text(selection));
  return system::compound_variant_key(base, pairs, own, separator, hashing);
}

std::optional<CodeModule> generate_recipe_module(const CodegenContext& context, std::string_view name,
                                                 const ModuleNames& names, const config::RecipeConfig& recipe,
                                                 bool slot_recipe) {
  const TypeData& data = context.type_data;
  // Stays null when the type data has no recipe of this name; the variant type is then an empty
  // object and no variantMap is written.
  const config::RecipeView* entry = nullptr;
  if (slot_recipe) {
    if (auto it = data.recipes.slot_recipes.find(name); it != data.recipes.slot_recipes.end()) entry = &it->second;
  } else {
    if (auto it = data.recipes.recipes.find(name); it != data.recipes.recipes.end()) entry = &it->second;
  }
  const std::string& identifier = names.binding;
  const std::string config_name = names.identifier + "Config";
  const std::string& base = names.type;
  // With names.type "Button" the declarations are ButtonVariant, ButtonVariantProps,
  // ButtonVariantMap and ButtonRecipe, plus ButtonSlot for a slot recipe. Later declarations refer
  // to earlier ones by these names.
  const std::string variant_type = base + "Variant";
  const std::string props_type = base + "VariantProps";
  const std::string map_type = base + "VariantMap";

  // Type declarations.
  std::vector<std::string> decls;
  if (entry != nullptr && !entry->variants.empty()) {
    std::string text = "export type " + variant_type + " = {";
    for (const auto& [variant, view] : entry->variants) {
      std::vector<std::string> values;
      if (view.boolean) values.push_back("boolean");
      for (const std::string& option : view.options) {
        // "boolean" already covers both texts, so a boolean variant with the options "true",
        // "false" and "mixed" is typed as boolean | "mixed".
        if (view.boolean && (option == "true" || option == "false")) continue;
        values.push_back(jsgen::quote_js_string(option));
      }
      std::string joined;
      for (size_t i = 0; i < values.size(); ++i) joined += (i ? " | " : "") + values[i];
      // A variant without any option accepts any string, since an empty union would not be valid
      // TypeScript.
      text += "\n  " + member_key(variant) + "?: " + (joined.empty() ? "string" : joined);
    }
    decls.push_back(text + "\n}");
  } else {
    decls.push_back("export type " + variant_type + " = {}");
  }
  // createRecipe throws on an object as a variant's value once it has compounds, so the props type
  // offers ConditionalValue only to recipes without them. The type and that runtime check have to
  // change together.
  const bool has_compounds = !recipe.compound_variants.empty();
  decls.push_back("export type " + props_type + " = {\n  [K in keyof " + variant_type + "]?: " +
                  (has_compounds ? variant_type + "[K] | undefined" : "ConditionalValue<" + variant_type + "[K]>") +
                  "\n}");
  decls.push_back("export type " + map_type + " = RecipeVariantMap<" + variant_type + ">");
  if (slot_recipe) {
    decls.push_back("export type " + base + "Slot = " + string_literal_union(recipe.slots, "string"));
    decls.push_back("export type " + base + "Recipe = ConfigSlotRecipeRuntimeFn<" + base + "Slot, " + props_type +
                    ", " + map_type + ">");
  } else {
    decls.push_back("export type " + base + "Recipe = ConfigRecipeRuntimeFn<" + props_type + ", " + map_type + ">");
  }
  std::string types;
  for (size_t i = 0; i < decls.size(); ++i) types += (i ? "\n\n" : "") + decls[i];

  // The configuration the runtime reads.
  const std::string separator = class_separator(context.config);
  const bool hashing = class_hashing(context.config);
  const std::string base_class = system::recipe_class_name(recipe.class_name ? *recipe.class_name : name);
  Json object = Json::object();
  object["name"] = std::string(name);
  // Written only when it differs from the name, because the runtime's normalize falls back to the
  // name. The other optional members are left out when empty for the same reason: normalize
  // supplies empty defaults.
  if (recipe.class_name && *recipe.class_name != name) object["className"] = *recipe.class_name;
  if (slot_recipe && !recipe.slots.empty()) object["slots"] = recipe.slots;
  if (!recipe.default_variants.empty()) object["defaultVariants"] = variant_selections_to_json(recipe.default_variants);
  if (has_compounds) {
    Json list = Json::array();
    for (const config::CompoundVariantConfig& compound : recipe.compound_variants) {
      // The selections are direct members of the item, and the class names are added beside them.
      Json item = selection_texts_json(compound.selections);
      if (!slot_recipe) {
        item["className"] =
            compound_variant_class_name(base_class, compound.selections, compound.class_name, separator, hashing);
      } else if (compound.css.is_object() && !compound.css.empty()) {
        // A slot recipe gets one class name per slot that the compound styles, each built on that
        // slot's own class. A compound whose css is empty or not an object keeps its selections
        // but has no classNames.
        Json names = Json::object();
        for (const auto& [slot, style] : compound.css.items()) {
          json_push_member(names, slot,
                           compound_variant_class_name(system::slot_class_name(base_class, slot), compound.selections,
                                                       compound.class_name, separator, hashing));
        }
        item["classNames"] = std::move(names);
      }
      list.push_back(std::move(item));
    }
    object["compoundVariants"] = std::move(list);
  }
  if (entry != nullptr && !entry->variants.empty()) {
    Json map = Json::object();
    // The options are written unfiltered, so "true" and "false" stay in the map even where the
    // type says boolean. The runtime takes its variantKeys from the keys of this map.
    for (const auto& [variant, view] : entry->variants) json_push_member(map, variant, view.options);
    object["variantMap"] = std::move(map);
  }

  const std::string create = slot_recipe ? "createSlotRecipe" : "createRecipe";
  CodeModule module;
  module.imports.push_back(named_import_1(create, "./runtime"));
  module.imports.push_back(type_import_1("ConditionalValue", "../types/system"));
  module.imports.push_back(type_import_2(slot_recipe ? "ConfigSlotRecipeRuntimeFn" : "ConfigRecipeRuntimeFn",
                                         "RecipeVariantMap", "../types/recipe"));
  // The declarations are marked for the types alone and the configuration for the runtime alone;
  // only the recipe constant belongs to both.
  module.items.push_back(CodeItem::raw(ItemVisibility::kTypes, std::move(types)));
  module.items.push_back(
      {ItemVisibility::kRuntime, ConstItem{config_name, std::nullopt, {}, CodeExpr::raw(compact_json(object)), false}});
  // The annotation tells bundlers that the call has no side effects, so an unused recipe can be
  // dropped.
  module.items.push_back(
      {ItemVisibility::kBoth, ConstItem{identifier, std::nullopt, CodeType::raw(base + "Recipe"),
                                        CodeExpr::raw("/* @__PURE__ */ " + create + "(" + config_name + ")"), true}});
  return module;
}

}  // namespace korvo::codegen
