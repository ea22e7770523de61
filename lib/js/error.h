// A syntax error found while parsing, with the spans it points at.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lib/js/ast.h"

namespace korvo::js {

// Past this many errors a parse stops, and the lexer records no more, so that
// a binary file cannot fill memory with one error per byte.
inline constexpr size_t kMaxParseErrors = 100;

struct ErrorLabel {
  Span span;
  std::string message;  // may be empty
};

struct ParseError {
  std::string message;
  std::vector<ErrorLabel> labels;  // the first is the primary place

  ParseError() = default;
  ParseError(std::string m, Span at) : message(std::move(m)) { labels.push_back({at, {}}); }
  // The primary span; empty at 0 when the error has no label.
  Span span() const { return labels.empty() ? Span{} : labels.front().span; }
};

}  // namespace korvo::js
