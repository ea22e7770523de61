// One generated module per pattern: the pattern function, its raw form and
// the types of its properties and styles.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lib/codegen/artifacts/module_names.h"
#include "lib/codegen/code_model.h"
#include "lib/codegen/context.h"

namespace korvo::codegen {

// The module of "patterns/{stem}"; none when there is nothing to write.
// `type_entry` is the pattern's record in the type data, when it has one;
// `codegen_source` its codegenSource text; `names` come from
// pattern_module_names.
std::optional<CodeModule> generate_pattern_module(const CodegenContext& context, std::string_view name,
                                                  const ModuleNames& names, const config::PatternConfig& pattern,
                                                  const config::PatternView* type_entry,
                                                  std::optional<std::string_view> codegen_source);

// The configuration object of a pattern module: the codegen source's one
// expression (parenthesised), or the identity transform with the default
// values; a problem when the source is not exactly one expression.
struct PatternConfigText {
  std::optional<std::string> text;
  std::optional<std::string> problem;
};
PatternConfigText pattern_config_text(std::string_view name, const std::optional<Json>& default_values,
                                      std::optional<std::string_view> source);

}  // namespace korvo::codegen
