// The entry points of the JavaScript, TypeScript and JSX parser.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "lib/js/arena.h"
#include "lib/js/ast.h"
#include "lib/js/error.h"
#include "lib/js/source_type.h"
#include "lib/js/token.h"

namespace korvo::js {

// The tree and what went wrong. The tree lives in the arena and borrows the
// source text, which must outlive it. After an error the program still holds
// every statement that parsed (the parser resumes at the next statement).
struct ParseResult {
  std::unique_ptr<Arena> arena;
  Program* program = nullptr;  // never null
  std::vector<ParseError> errors;
  std::vector<Token> tokens;  // only with ParseOptions::collect_tokens

  bool ok() const { return errors.empty(); }
};

ParseResult parse(std::string_view text, SourceType type, const ParseOptions& options = {});

// Parses text that holds one expression (such as "(a, b)" or "{ a: 1 }", read
// as an object literal). The program's body is one ExpressionStatement.
ParseResult parse_expression(std::string_view text, SourceType type, const ParseOptions& options = {});

// The expression of a parse_expression result (null when nothing parsed).
Expression* snippet_expression(const ParseResult& result);

}  // namespace korvo::js
