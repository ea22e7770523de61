// The JSX artifacts of the configured framework: factory, helper, prop test,
// recipe contexts and pattern components, and the per-file dispatch that turns
// a file into a re-export when the caller's overlay provides the JSX modules.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/codegen/code_model.h"
#include "lib/codegen/context.h"
#include "lib/codegen/emit.h"

namespace korvo::codegen {

// A builder of one JSX file; none when it has nothing to write.
using JsxBuilder = std::optional<CodeModule> (*)(const CodegenContext& context, std::string_view stem);

// The overlay's re-export of the file when css is virtualized and the overlay
// names a jsx path; otherwise the builder's module.
std::optional<CodeModule> generate_jsx_file(const CodegenContext& context, std::string_view stem, JsxBuilder builder);

std::optional<CodeModule> generate_jsx_helper(const CodegenContext& context, std::string_view stem);
std::optional<CodeModule> generate_jsx_factory(const CodegenContext& context, std::string_view stem);
std::optional<CodeModule> generate_is_valid_prop(const CodegenContext& context, std::string_view stem);
std::optional<CodeModule> generate_create_recipe_context(const CodegenContext& context, std::string_view stem);
std::optional<CodeModule> generate_create_slot_recipe_context(const CodegenContext& context, std::string_view stem);

// Appends one printed module per pattern, stem "jsx/" and the pattern's stem
// (pattern_stems), each carrying `dependencies`.
void generate_jsx_patterns(const CodegenContext& context, bool force_import_extension, OutExtension extension,
                           ChangeKeySet dependencies, ArtifactFiles& out);

// The type name of the styled factory component: the Pascal factory name and "Component".
std::string factory_component_name(const config::UserConfig& config);

}  // namespace korvo::codegen
