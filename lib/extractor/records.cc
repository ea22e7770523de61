#include "lib/extractor/records.h"

#include "lib/extractor/imports.h"

namespace korvo::extractor {

std::string_view extracted_arg_kind_name(ExtractedArgKind kind) {
  return kind == ExtractedArgKind::Value ? "value" : "missing";
}

ExtractedArg to_extracted_arg(const std::optional<literal::LiteralValue>& arg) {
  if (!arg) return ExtractedArg{};
  return ExtractedArg{ExtractedArgKind::Value, literal::literal_to_json_value(*arg)};
}

std::string_view import_kind_name(ImportKind kind) { return kind == ImportKind::Value ? "value" : "sideEffect"; }

std::string_view import_specifier_kind_name(ImportSpecifierKind kind) {
  switch (kind) {
    case ImportSpecifierKind::Named: return "named";
    case ImportSpecifierKind::Default: return "default";
    case ImportSpecifierKind::Namespace: return "namespace";
  }
  return "named";
}

}  // namespace korvo::extractor
