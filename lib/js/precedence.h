// How tightly each operator binds: one ordered scale that the parser reads
// expressions by and that code comparing or printing expressions asks.
#pragma once

#include <cstdint>

#include "lib/js/ast.h"

namespace korvo::js {

// Loosest first; an operand of an operator binds at least as tightly as the
// operator itself unless written in parentheses.
enum class Precedence : uint8_t {
  Sequence,        // `a, b`
  Assignment,      // `=` and its compound forms, `yield`, arrow functions, `? :`
  Coalesce,        // `??`
  LogicalOr,       // `||`
  LogicalAnd,      // `&&`
  BitwiseOr,       // `|`
  BitwiseXor,      // `^`
  BitwiseAnd,      // `&`
  Equality,        // `==`, `!=`, `===`, `!==`
  Relational,      // `<`, `>`, `<=`, `>=`, `instanceof`, `in`, `as`, `satisfies`
  Shift,           // `<<`, `>>`, `>>>`
  Additive,        // `+`, `-`
  Multiplicative,  // `*`, `/`, `%`
  Exponential,     // `**`, right-associative
  Unary,           // `!`, `~`, `-`, `+`, `typeof`, `void`, `delete`, `await`, `<T>x`
  Update,          // `++`, `--`
  LeftHandSide,    // calls, member access, `new`, tagged templates, `x!`
  Primary,         // names, literals, brackets and everything written whole
};

Precedence binary_precedence(BinaryOperator op);
Precedence logical_precedence(LogicalOperator op);
// The precedence of the operator at the top of the expression; parentheses
// count as written, so `(a + b)` is Primary.
Precedence expression_precedence(const Node& expression);

}  // namespace korvo::js
