// Class expressions, what style lowering gives: class strings combined by
// conditions copied from the source. Hoisting the classes every branch
// shares, tidying, printing as JavaScript and listing the kept test ranges.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/transform/records.h"

namespace korvo::transform {

struct ClassExpr;

struct ClassText {
  std::string classes;  // space-separated, possibly empty
};
struct ClassCond {
  std::string test;  // the source text of the condition, byte for byte
  std::unique_ptr<ClassExpr> consequent;
  std::unique_ptr<ClassExpr> alternate;
};
struct ClassConcat {
  std::vector<ClassExpr> parts;
};

struct ClassExpr {
  std::variant<ClassText, ClassCond, ClassConcat> v;

  static ClassExpr text(std::string classes) { return ClassExpr{ClassText{std::move(classes)}}; }
  static ClassExpr concat(std::vector<ClassExpr> parts) { return ClassExpr{ClassConcat{std::move(parts)}}; }
  const ClassText* as_text() const { return std::get_if<ClassText>(&v); }
  const ClassCond* as_cond() const { return std::get_if<ClassCond>(&v); }
  const ClassConcat* as_concat() const { return std::get_if<ClassConcat>(&v); }
};

ClassExpr make_cond(std::string test, ClassExpr consequent, ClassExpr alternate);
ClassExpr clone_class_expr(const ClassExpr& e);

// Moves the class tokens that every leaf holds into a leading Text.
ClassExpr hoist_common_classes(std::vector<ClassExpr> parts);
// Drops empty texts from concatenations and unwraps single parts.
ClassExpr simplify_class_expr(ClassExpr e);

// A JavaScript expression that evaluates to the class string. A conditional
// or a concatenation that becomes an operand of a tighter expression needs
// parentheses around it (needs_parentheses).
std::string class_expr_to_js(const ClassExpr& e);
bool needs_parentheses(const ClassExpr& e);

// The test spans of a value, in the order its printed form repeats them.
void collect_test_spans(const EvalValue& value, std::vector<Span>& ranges);

}  // namespace korvo::transform
