// A code printer for JavaScript syntax trees: the program written again in
// one layout (two-space indentation, one statement per line, objects one
// property per line, strings in the chosen quote), keeping the leading
// comments of statements. Parentheses are the source's own (the parser keeps
// them), so the printed program means what the source meant. TypeScript
// types and JSX elements are copied from the source as written.
#pragma once

#include <string>

#include "lib/js/ast.h"

namespace korvo::jsgen {

struct PrintOptions {
  char quote = '\'';     // of string literals: ' or "
  bool comments = true;  // the comments that lead statements
};

// The program, ending with a line break when it has any statement.
std::string print_program(const js::Program& program, const PrintOptions& options = {});

}  // namespace korvo::jsgen
