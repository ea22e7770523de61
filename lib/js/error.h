// A syntax error found while parsing, with the spans it points at.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "lib/js/ast.h"

namespace korvo::js {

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
