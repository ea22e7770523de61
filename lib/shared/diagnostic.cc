/*
 * Builds diagnostics of a given severity and translates severities to and from their text. The
 * three factories share one helper that sets only code, message and severity, so the optional
 * fields stay absent until a caller fills them in.
 */
#include "lib/shared/diagnostic.h"

#include <utility>

namespace korvo {

std::string_view severity_text(DiagnosticSeverity severity) {
  switch (severity) {
    case DiagnosticSeverity::Info: return "info";
    case DiagnosticSeverity::Warning: return "warning";
    case DiagnosticSeverity::Error: return "error";
  }
  // Reached only by a value outside the enumerators, such as one cast from a number, which then
  // reads as an error.
  return "error";
}

// The match is exact, so "Warning" gives none.
std::optional<DiagnosticSeverity> parse_severity(std::string_view text) {
  if (text == "info") return DiagnosticSeverity::Info;
  if (text == "warning") return DiagnosticSeverity::Warning;
  if (text == "error") return DiagnosticSeverity::Error;
  return std::nullopt;
}

static Diagnostic make(std::string code, std::string message, DiagnosticSeverity severity) {
  Diagnostic d;
  d.code = std::move(code);
  d.message = std::move(message);
  d.severity = severity;
  return d;
}

Diagnostic Diagnostic::warning(std::string code, std::string message) {
  return make(std::move(code), std::move(message), DiagnosticSeverity::Warning);
}
Diagnostic Diagnostic::error(std::string code, std::string message) {
  return make(std::move(code), std::move(message), DiagnosticSeverity::Error);
}
Diagnostic Diagnostic::info(std::string code, std::string message) {
  return make(std::move(code), std::move(message), DiagnosticSeverity::Info);
}

}  // namespace korvo
