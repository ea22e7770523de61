/*
 * Parses a pattern's codegen source behind an export marker and cuts the one expression out of the
 * caller's own text. The diagnostic uses the same check, so a source is reported exactly when it
 * is not blank and extraction refuses it.
 */
#include "lib/system/pattern_source.h"

#include <string>

#include "lib/js/parser.h"
#include "lib/shared/text.h"

namespace korvo::system {

std::optional<std::string_view> pattern_source_expression(std::string_view source) {
  constexpr std::string_view kPrefix = "export default ";
  const std::string text = std::string(kPrefix) + std::string(source);
  const js::ParseResult parsed = js::parse(text, js::SourceType::javascript());
  if (!parsed.ok()) return std::nullopt;
  const js::Program& program = *parsed.program;
  if (program.body.size() != 1 || !program.body[0]->is(js::NodeKind::ExportDefaultDeclaration)) return std::nullopt;
  const js::Node* declaration = static_cast<const js::ExportDefaultDeclaration*>(program.body[0])->declaration;
  if (declaration == nullptr || !js::is_expression(declaration->kind)) return std::nullopt;
  const size_t start = declaration->start - program.base_offset;
  if (start < kPrefix.size()) return std::nullopt;
  // Offsets count the 15 characters of the marker: for " {a:1}" the node starts at 16, giving
  // substr(1, 5). The view points into `source` and must not outlive it.
  return source.substr(start - kPrefix.size(), declaration->end - declaration->start);
}

void push_pattern_source_diagnostic(Diagnostics& diagnostics, std::string_view name, std::string_view source) {
  if (trim(source).empty() || pattern_source_expression(source)) return;
  diagnostics.push_back(Diagnostic::warning(
      std::string(kPatternSourceInvalid),
      "`patterns." + std::string(name) +
          ".codegenSource` is not one JavaScript expression (the configuration object of the generated pattern); "
          "the generated pattern throws when it is called"));
}

}  // namespace korvo::system
