#include "lib/codegen/artifacts/pattern_modules.h"

namespace korvo::codegen {

std::optional<CodeModule> generate_pattern_module(const CodegenContext& context, std::string_view name,
                                                  const config::PatternConfig& pattern,
                                                  const config::PatternView* type_entry,
                                                  std::optional<std::string_view> codegen_source) {
  return std::nullopt;
}

}  // namespace korvo::codegen
