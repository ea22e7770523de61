// Compiles the small functions of a source file that evaluation can run into
// pure functions, and calls them where a style argument needs their value.
// Anything outside the supported subset refuses: the call then has no value.
#pragma once

#include <memory>
#include <optional>

#include "lib/extractor/pure_function.h"
#include "lib/js/ast.h"
#include "lib/literal/literal_value.h"

namespace korvo::extractor {

class ScopeTables;

// A function declaration or function expression; not async, not a generator, with a body.
std::optional<PureFunction> compile_function(const js::Function& function, ScopeTables* tables);
std::optional<PureFunction> compile_arrow_function(const js::ArrowFunctionExpression& arrow, ScopeTables* tables);
// An arrow function or function expression after the wrappers; nothing else.
std::optional<PureFunction> compile_function_value(const js::Node* expression, ScopeTables* tables);
// The function a callee names: a symbol's function or an inline function.
std::shared_ptr<const PureFunction> pure_function_of_expression(ScopeTables& tables, const js::Node* expression);
// A call met by the plain evaluator: arguments evaluated, then the function run.
std::optional<literal::LiteralValue> call_pure_function_literal(const js::CallExpression& call, ScopeTables& tables);
// A function value run with no arguments (getters, methods, function-valued props).
std::optional<literal::LiteralValue> call_pure_thunk(const js::Node* expression, ScopeTables* tables);

}  // namespace korvo::extractor
