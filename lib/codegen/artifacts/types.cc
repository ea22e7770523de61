/*
 * Builds the declaration modules under "types/" from the codegen context and appends them to the
 * caller's file list. The body builders supply the text, types_module wraps it with its imports,
 * and push emits it with the set of changes it depends on. Bodies are raw text, so the import
 * lists here must be kept in step with the names the bodies use. The index is built last because
 * its content depends on whether a JSX module was produced.
 */
#include "lib/codegen/artifacts/types.h"

#include "lib/codegen/artifacts/system_types.h"
#include "lib/codegen/artifacts/type_modules.h"
#include "lib/shared/text.h"

namespace korvo::codegen {
namespace {

using config::JsxFrameworkKind;

// The whole body becomes one raw item with types visibility, so it reaches the TypeScript and
// declaration outputs but not the JavaScript one.
CodeModule types_module(std::vector<CodeImport> imports, std::string body) {
  CodeModule module;
  module.imports = std::move(imports);
  module.items.push_back(CodeItem::raw(ItemVisibility::kTypes, std::move(body)));
  return module;
}

// The two extension keys are part of every set built here, so an empty list still gives a set of
// two.
ChangeKeySet keys(std::initializer_list<ChangeKey> more) {
  ChangeKeySet set = ChangeKeySet::of({ChangeKey::kOutExtension, ChangeKey::kForceImportExtension});
  for (ChangeKey key : more) set.insert(key);
  return set;
}

// Copies name, type name and values in the order the categories iterate, which is also the order
// the printed modules receive them in.
std::vector<TokenCategoryTypes> token_categories(const TypeData& data) {
  std::vector<TokenCategoryTypes> out;
  for (const auto& [name, category] : data.tokens.categories) {
    out.push_back({name, category.type_name, category.values});
  }
  return out;
}

// Gives nullopt when there is no module to write. Otherwise the names derive from the factory: a
// factory type of Styled gives StyledComponent and HTMLStyledProps.
std::optional<CodeModule> jsx_types_module(const config::UserConfig& config) {
  // This check has to come before the next line, which dereferences jsx_framework.
  if (!known_jsx_framework(config)) return std::nullopt;
  const JsxFrameworkKind framework = config.jsx_framework->kind;
  const std::string factory = pascal_case(factory_name(config));
  const std::string component = factory + "Component";
  const std::string html_props = "HTML" + factory + "Props";
  std::vector<CodeImport> imports;
  switch (framework) {
    case JsxFrameworkKind::kReact: imports.push_back(type_import_2("ElementType", "JSX", "react")); break;
    case JsxFrameworkKind::kPreact: imports.push_back(type_import_2("ComponentProps", "JSX", "preact")); break;
    case JsxFrameworkKind::kSolid:
      imports.push_back(type_import_4("Accessor", "Component", "ComponentProps", "JSX", "solid-js"));
      break;
    case JsxFrameworkKind::kVue:
      imports.push_back(type_import_3("Component", "FunctionalComponent", "NativeElements", "vue"));
      break;
    // The body for a custom framework is empty, so the module is dropped instead of being written
    // with imports alone.
    case JsxFrameworkKind::kCustom: return std::nullopt;
  }
  imports.push_back(type_import_3("RecipeDefinition", "RecipeSelection", "RecipeVariantRecord", "./recipe"));
  // The React body merges props with Assign alone, while the others also use DistributiveUnion and
  // Pretty. The five-name builder takes no source argument; its last argument is a name too.
  if (framework == JsxFrameworkKind::kReact) {
    imports.push_back(type_import_3("Assign", "JsxHTMLProps", "JsxStyleProps", "./system"));
  } else {
    imports.push_back(type_import_5("Assign", "DistributiveUnion", "JsxHTMLProps", "JsxStyleProps", "Pretty"));
  }
  return types_module(std::move(imports), jsx_types_body(framework, component, factory, html_props));
}

}  // namespace

void generate_types_artifact(const CodegenContext& context, bool force_import_extension, OutExtension extension,
                             ArtifactFiles& out) {
  const config::UserConfig& config = context.config;
  const TypeData& data = context.type_data;
  const auto push = [&](std::string_view stem, const CodeModule& module, ChangeKeySet set) {
    push_module_files(out, stem, module, extension, force_import_extension, set);
  };
  // Computed once for both the tokens and the register module, so the alias names one declares are
  // the names the other imports.
  const std::vector<TokenCategoryTypes> categories = token_categories(data);

  // This module and types/register import from each other. Both imports are type-only, so the
  // cycle does not exist at run time.
  push("types/tokens",
       types_module({type_import_1("Registered", "./register")},
                    tokens_types_body(categories, data.tokens.color_palettes)),
       keys({ChangeKey::kThemes, ChangeKey::kTokens}));

  // The names taken from "./tokens" vary with the categories, hence a list builder here instead of
  // one with a fixed number of names.
  push("types/register",
       types_module({type_import_4("Conditions", "Breakpoints", "ContainerName", "SystemProperties", "./system"),
                     type_import_list(register_token_imports(categories), "./tokens")},
                    register_types_body(categories, config.design_system)),
       keys({ChangeKey::kDesignSystem, ChangeKey::kTokens}));

  // The initializers are positional, so their order must follow the fields of SystemTypesInput.
  // The utilities are passed by pointer and stay owned by the context.
  const SystemTypesInput system{&data.utilities,
                                data.conditions.condition_names,
                                data.conditions.breakpoint_names,
                                data.conditions.container_names,
                                data.keyframe_names,
                                {data.strict_tokens, data.strict_property_values},
                                data.jsx_style_props};
  push("types/system",
       types_module({type_import_1("Registered", "./register"), type_import_1("TokenValue", "./tokens")},
                    system_types_body(system)),
       // The theme conditions and the style-prop setting reach it too.
       keys({ChangeKey::kConditions, ChangeKey::kJsxStyleProps, ChangeKey::kThemes, ChangeKey::kTokens,
             ChangeKey::kUtilities}));

  push("types/pattern",
       types_module({type_import_3("ConditionalValue", "SystemProperties", "SystemStyleObject", "./system")},
                    pattern_types_body()),
       keys({ChangeKey::kPatterns, ChangeKey::kTokens, ChangeKey::kUtilities}));

  // The recipe body takes no input, so the extension keys are its whole dependency set.
  push("types/recipe",
       types_module({type_import_4("ConditionalValue", "DistributiveOmit", "Pretty", "SystemStyleObject", "./system")},
                    recipe_types_body()),
       keys({}));

  const std::optional<CodeModule> jsx = jsx_types_module(config);
  if (jsx) push("types/jsx", *jsx, keys({ChangeKey::kJsxFactory, ChangeKey::kJsxFramework, ChangeKey::kJsxStyleProps}));

  CodeModule index;
  for (std::string_view source : {"./register", "./tokens", "./system", "./pattern", "./recipe", "./jsx"}) {
    // Without this skip the index would re-export a module that was not written.
    if (source == "./jsx" && !jsx) continue;
    index.items.push_back(CodeItem::reexport(ItemVisibility::kTypes, ReExportKind::kTypeAll, {}, std::string(source)));
  }
  push("types/index", index,
       keys({ChangeKey::kConditions, ChangeKey::kJsxFactory, ChangeKey::kJsxFramework, ChangeKey::kPatterns,
             ChangeKey::kRecipes, ChangeKey::kTokens, ChangeKey::kUtilities}));
}

}  // namespace korvo::codegen
