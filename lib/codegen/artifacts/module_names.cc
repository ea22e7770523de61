/*
 * Gives patterns and recipes export names that stay unique within their set. Both builders walk
 * the configured maps in order and pass each name to one Namer, whose three sets remember what
 * earlier names took. The first name keeps its natural form and a later clash falls back to the
 * file stem, so the order of the walk decides who is renamed. Patterns get a second check, because
 * a component also shares its module with imports.
 */
#include "lib/codegen/artifacts/module_names.h"

#include <algorithm>
#include <array>

#include "lib/codegen/artifacts/names.h"
#include "lib/shared/text.h"
#include "lib/shared/unique_names.h"

namespace korvo::codegen {
namespace {

// Holds the names already given out, in separate sets, so a type may equal a binding without a
// clash. One instance must serve a whole set: a second one would know nothing of the first one's
// names.
class Namer {
 public:
  ModuleNames take(std::string_view name, std::string_view stem, std::string type, std::string component) {
    // The identifier has no reserved-word suffix: "delete" gives the binding delete_ but the
    // identifier delete, so companions read deleteRaw.
    ModuleNames names{safe_identifier(name), to_js_identifier(name), std::move(type), std::move(component)};
    // "my-box" and "my_box" both become my_box. The second takes its identifier from the stem, and
    // the binding is then derived again so that the two stay related.
    if (bindings_.contains(names.binding)) {
      names.identifier = first_free(bindings_, to_js_identifier(stem));
      names.binding = safe_identifier(names.identifier);
    }
    if (types_.contains(names.type)) names.type = first_free(types_, pascal_case(stem));
    // Recipes pass an empty component, which is neither checked nor reserved.
    if (!names.component.empty() && components_.contains(names.component)) {
      names.component = first_free(components_, safe_identifier(pascal_case(stem)));
    }
    bindings_.insert(names.binding);
    types_.insert(names.type);
    if (!names.component.empty()) components_.insert(names.component);
    return names;
  }

  // Gives up `taken` for the first free name from `wanted`.
  std::string rename_component(const std::string& taken, const std::string& wanted) {
    // Once released, the name can be taken by a later pattern, which then comes through this same
    // renaming and gets a number if the longer name is gone.
    components_.erase(taken);
    std::string out = first_free(components_, wanted);
    components_.insert(out);
    return out;
  }

 private:
  TakenNames bindings_, types_, components_;
};

}  // namespace

// What a JSX pattern module binds besides its component: the framework and
// helper functions and types that its templates import.
constexpr std::array<std::string_view, 14> kJsxPatternLocals = {
    "Component",     "DistributiveOmit", "FunctionComponent", "FunctionalComponent", "computed", "createComponent",
    "createElement", "createMemo",       "defineComponent",   "forwardRef",          "h",        "mergeCss",
    "mergeProps",    "splitProps",
};

ModuleNameTable pattern_module_names(const config::UserConfig& config, const StemTable& stems) {
  Namer namer;
  ModuleNameTable out;
  const std::string factory = safe_identifier(factory_name(config));
  for (const auto& [name, pattern] : config.patterns) {
    const std::string type = pascal_case(name);
    std::string component = safe_identifier(pattern.jsx_name ? *pattern.jsx_name : type);
    ModuleNames names = namer.take(name, stem_of(stems, name), type, std::move(component));
    // The component's module also binds these: a component named like one
    // of them takes "Component" after its name.
    const std::string& c = names.component;
    // A pattern called "component" has the component Component, which is in the list, and becomes
    // ComponentComponent. The list covers the frameworks together, so names don't depend on the
    // chosen one.
    if (c == names.binding || c == names.identifier + "Raw" || c == factory ||
        std::find(kJsxPatternLocals.begin(), kJsxPatternLocals.end(), c) != kJsxPatternLocals.end()) {
      names.component = namer.rename_component(c, c + "Component");
    }
    out.emplace(name, std::move(names));
  }
  return out;
}

RecipeNameTables recipe_module_names(const CodegenContext& context, const RecipeStems& stems) {
  // One Namer serves both calls below. With "button" in both maps, the recipe keeps button and the
  // slot recipe takes its name from its own stem.
  Namer namer;
  RecipeNameTables out;
  const auto each = [&](const config::SortedMap<config::RecipeConfig>& recipes, const auto& views,
                        const StemTable& table, ModuleNameTable& names) {
    for (const auto& [name, recipe] : recipes) {
      const auto view = views.find(name);
      // The type data's name wins, so the module agrees with the types written from that data; the
      // PascalCase form is for recipes without a view.
      std::string type = view != views.end() ? view->second.type_name : pascal_case(name);
      names.emplace(name, namer.take(name, stem_of(table, name), std::move(type), {}));
    }
  };
  const config::RecipesView& views = context.type_data.recipes;
  each(context.config.theme.recipes, views.recipes, stems.recipes, out.recipes);
  each(context.config.theme.slot_recipes, views.slot_recipes, stems.slot_recipes, out.slot_recipes);
  return out;
}

const ModuleNames& module_names_of(const ModuleNameTable& table, std::string_view name) {
  // The result of find is used without a test, so `name` must be a key of the table. The reference
  // lives as long as the entry does.
  return table.find(name)->second;
}

}  // namespace korvo::codegen
