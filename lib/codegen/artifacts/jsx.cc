#include "lib/codegen/artifacts/jsx.h"

#include <set>

#include "lib/codegen/artifacts/jsx_templates.h"
#include "lib/codegen/artifacts/module_names.h"
#include "lib/codegen/artifacts/names.h"
#include "lib/codegen/artifacts/pattern_jsx_templates.h"
#include "lib/codegen/artifacts/recipe_context_templates.h"
#include "lib/codegen/stems.h"
#include "lib/shared/css_properties.h"
#include "lib/shared/json.h"
#include "lib/shared/text.h"

namespace korvo::codegen {
namespace {

using config::JsxFrameworkKind;

JsxFrameworkKind framework_of(const config::UserConfig& config) {
  return config.jsx_framework ? config.jsx_framework->kind : JsxFrameworkKind::kCustom;
}

JsxSources sources_of(const CodegenContext& context) {
  JsxSources sources;
  if (css_virtualized(context)) sources.css = context.overlay->css;
  sources.helpers = helpers_source(context);
  return sources;
}

// The factory's binding name: the configured one when it can be one.
std::string factory_binding(const config::UserConfig& config) { return safe_identifier(factory_name(config)); }

JsxNames jsx_names(const config::UserConfig& config) {
  const std::string type = pascal_case(factory_name(config));
  return {factory_binding(config), type, type + "Component"};
}

CodeModule to_module(TemplateModule t) {
  CodeModule module;
  for (TemplateImport& i : t.imports) {
    module.imports.push_back(i.type_only ? type_import_list(i.names, std::move(i.source))
                                         : named_import_list(i.names, std::move(i.source)));
  }
  module.items.push_back(CodeItem::ts_source(ItemVisibility::kBoth, std::move(t.text)));
  module.directive = std::move(t.directive);
  return module;
}

std::optional<CodeModule> known(const CodegenContext& context, TemplateModule t) {
  if (!known_jsx_framework(context.config) || t.text.empty()) return std::nullopt;
  return to_module(std::move(t));
}

}  // namespace

std::optional<CodeModule> generate_jsx_file(const CodegenContext& context, std::string_view stem, JsxBuilder builder) {
  constexpr std::string_view kFolder = "jsx/";
  if (css_virtualized(context) && !context.overlay->jsx.empty() && stem.starts_with(kFolder)) {
    return reexport_all_module(context.overlay->jsx + "/" + std::string(stem.substr(kFolder.size())));
  }
  return builder(context, stem);
}

std::optional<CodeModule> generate_jsx_helper(const CodegenContext& context, std::string_view stem) {
  return known(context, jsx_helper_template(sources_of(context)));
}

std::optional<CodeModule> generate_jsx_factory(const CodegenContext& context, std::string_view stem) {
  return known(context,
               jsx_factory_template(framework_of(context.config), jsx_names(context.config), sources_of(context)));
}

std::optional<CodeModule> generate_is_valid_prop(const CodegenContext& context, std::string_view stem) {
  std::set<std::string> names = {"css"};
  if (context.type_data.jsx_style_props == config::JsxStyleProps::kAll) {
    for (std::string_view p : known_css_properties()) names.emplace(p);
    for (const auto& [name, entry] : context.type_data.utilities.property_types) names.insert(name);
    for (const std::string& c : context.type_data.conditions.condition_names) names.insert(c);
  }
  const std::vector<std::string> list(names.begin(), names.end());
  return known(context, is_valid_prop_template(sources_of(context), list));
}

std::optional<CodeModule> generate_create_recipe_context(const CodegenContext& context, std::string_view stem) {
  return known(context, recipe_context_template(framework_of(context.config), factory_binding(context.config)));
}

std::optional<CodeModule> generate_create_slot_recipe_context(const CodegenContext& context, std::string_view stem) {
  return known(context, slot_recipe_context_template(framework_of(context.config), factory_binding(context.config),
                                                     context.type_data.jsx_style_props, sources_of(context)));
}

PatternJsxNames pattern_jsx_names(const CodegenContext& context, std::string_view name, const ModuleNames& names,
                                  const config::PatternConfig& pattern, std::string_view stem) {
  PatternJsxNames n;
  const std::string& type = names.type;
  n.stem = std::string(stem);
  n.function_name = names.binding;
  n.raw_function = names.identifier + "Raw";
  n.component = names.component;
  n.element = "div";
  if (const auto it = pattern.extra.find("jsxElement"); it != pattern.extra.end() && it->second.is_string()) {
    n.element = it->second.get<std::string>();
  }
  n.properties_type = type + "Properties";
  n.props_type = type + "Props";
  n.html_props_type = "HTML" + pascal_case(factory_name(context.config)) + "Props";
  const auto entry = context.type_data.patterns.find(name);
  const std::vector<std::string>& blocklist =
      entry != context.type_data.patterns.end() ? entry->second.blocklist : pattern.blocklist;
  n.omitted_keys = "keyof " + n.properties_type;
  for (const std::string& blocked : blocklist) n.omitted_keys += " | " + jsgen::quote_js_string(blocked);
  Json keys = Json::array();
  for (const auto& [key, property] : pattern.properties) keys.push_back(key);
  n.property_keys = keys.dump(-1, ' ', false, Json::error_handler_t::replace);
  return n;
}

void generate_jsx_patterns(const CodegenContext& context, bool force_import_extension, OutExtension extension,
                           ChangeKeySet dependencies, ArtifactFiles& out) {
  if (!known_jsx_framework(context.config)) return;
  const StemTable stems = pattern_stems(context.config);
  const ModuleNameTable exported = pattern_module_names(context.config, stems);
  const JsxSources sources = sources_of(context);
  const std::string merge_source = css_virtualized(context) ? context.overlay->css + "/css" : "../css/css";
  for (const auto& [name, pattern] : context.config.patterns) {
    if (context.overlay != nullptr) {
      const auto& owned = context.overlay->owned_patterns;
      if (std::find(owned.begin(), owned.end(), name) != owned.end()) continue;
    }
    const std::string stem = stem_of(stems, name);
    const PatternJsxNames names = pattern_jsx_names(context, name, module_names_of(exported, name), pattern, stem);
    push_module_files(
        out, "jsx/" + stem,
        to_module(pattern_jsx_template(framework_of(context.config), names, factory_binding(context.config),
                                       context.type_data.jsx_style_props, sources, merge_source)),
        extension, force_import_extension, dependencies);
  }
}

std::string factory_component_name(const config::UserConfig& config) {
  return pascal_case(factory_name(config)) + "Component";
}

}  // namespace korvo::codegen
