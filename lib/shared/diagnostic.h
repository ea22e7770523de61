// The one record in which every subsystem reports a problem that does not end
// the call; lists of them travel in result records to JavaScript.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

enum class DiagnosticSeverity : uint8_t { Info = 0, Warning = 1, Error = 2 };

std::string_view severity_text(DiagnosticSeverity severity);
// The severity named by "info", "warning" or "error"; any other text is none.
std::optional<DiagnosticSeverity> parse_severity(std::string_view text);

struct Span {
  uint32_t start = 0;
  uint32_t end = 0;
  bool operator==(const Span&) const = default;
};

// 1-based line; 1-based column in UTF-16 code units, as JavaScript indexes strings.
struct SourceLocation {
  uint32_t line = 1;
  uint32_t column = 1;
  bool operator==(const SourceLocation&) const = default;
};

struct SourceRange {
  SourceLocation start;
  SourceLocation end;
  bool operator==(const SourceRange&) const = default;
};

struct DiagnosticLabel {
  std::optional<std::string> message;
  std::optional<Span> span;
  std::optional<SourceRange> location;
  bool operator==(const DiagnosticLabel&) const = default;
};

struct Diagnostic {
  std::string code;
  std::string message;
  DiagnosticSeverity severity = DiagnosticSeverity::Error;
  std::optional<std::string> file;
  std::optional<std::string> category;
  std::optional<Span> span;
  std::optional<SourceRange> location;
  std::optional<std::vector<DiagnosticLabel>> labels;
  std::optional<std::vector<std::string>> help;

  static Diagnostic warning(std::string code, std::string message);
  static Diagnostic error(std::string code, std::string message);
  static Diagnostic info(std::string code, std::string message);

  bool operator==(const Diagnostic&) const = default;
};

using Diagnostics = std::vector<Diagnostic>;

}  // namespace korvo
