#include "lib/codegen/artifacts/jsx.h"

#include "lib/shared/text.h"

namespace korvo::codegen {

std::optional<CodeModule> generate_jsx_file(const CodegenContext& context, std::string_view stem, JsxBuilder builder) {
  constexpr std::string_view kFolder = "jsx/";
  if (css_virtualized(context) && !context.overlay->jsx.empty() && stem.starts_with(kFolder)) {
    return reexport_all_module(context.overlay->jsx + "/" + std::string(stem.substr(kFolder.size())));
  }
  return builder(context, stem);
}

std::optional<CodeModule> generate_jsx_helper(const CodegenContext& context, std::string_view stem) {
  return std::nullopt;
}
std::optional<CodeModule> generate_jsx_factory(const CodegenContext& context, std::string_view stem) {
  return std::nullopt;
}
std::optional<CodeModule> generate_is_valid_prop(const CodegenContext& context, std::string_view stem) {
  return std::nullopt;
}
std::optional<CodeModule> generate_create_recipe_context(const CodegenContext& context, std::string_view stem) {
  return std::nullopt;
}
std::optional<CodeModule> generate_create_slot_recipe_context(const CodegenContext& context, std::string_view stem) {
  return std::nullopt;
}

void generate_jsx_patterns(const CodegenContext& context, bool force_import_extension, OutExtension extension,
                           ChangeKeySet dependencies, ArtifactFiles& out) {}

std::string factory_component_name(const config::UserConfig& config) {
  return pascal_case(factory_name(config)) + "Component";
}

}  // namespace korvo::codegen
