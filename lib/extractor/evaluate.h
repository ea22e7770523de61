// Static evaluation of source expressions without running them: the plain
// evaluator gives a static value or nothing; the structure-keeping evaluator
// gives a value tree that keeps unknown parts, choices and dynamic object
// entries with their spans. Both run with or without the file's scope tables
// and never fail: what cannot be known is absent or Unknown.
//
// The four value models, and which evaluator owns which expressions:
// - LiteralValue (lib/literal), made by the plain evaluator (scope_eval.cc):
//   every expression with a static answer: literals, templates, unary,
//   binary, logical and conditional operators, member reads, arrays, objects,
//   identifiers through their declarations, and calls of `token()` and the
//   other engine functions, of pure functions and of `.raw` forms. A new
//   expression kind with a plain value goes here.
// - EvalValue (eval_value.h), made by the value-tree evaluator (eval.cc):
//   only identifiers, arrays, objects, conditional and logical operators,
//   member access, optional chains and `.raw` calls, the places where a part
//   may stay unknown or a choice must be kept with its span; it hands every
//   other expression to the plain evaluator. Extend it only for structure
//   that a plain value cannot carry.
// - BindingValue (binding_value.h), made from a declaration's initialiser
//   (binding_value.cc): arrays, objects, conditional and logical operators,
//   members, identifiers and calls, kept symbolic so that a value holding a
//   pattern's raw call can cross declarations and modules and become an
//   EvalValue where it is used. Everything else is lowered by evaluation.
// - PureExpr (pure_function.h), a small function of the user's code compiled
//   once (pure_function_compile.cc) and evaluated per call with static
//   arguments (pure_function_eval.cc): literals, templates, operators,
//   members, arrays, objects, calls of other pure functions and destructured
//   parameters with defaults. A kind that may appear in such a body goes
//   here as well as into the plain evaluator.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/extractor/ast_util.h"
#include "lib/extractor/eval_value.h"
#include "lib/js/ast.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/diagnostic.h"

namespace korvo::extractor {

class ScopeTables;

// ---------------------------------------------------------------- plain values

// JavaScript semantics with three-valued tests; conditional alternatives are
// kept as a conditional list. Without tables, identifiers other than
// `undefined` and all calls have no value.
std::optional<literal::LiteralValue> evaluate_in_scope(const js::Node* expression, ScopeTables* scope);

// The value of an expression written wholly as literals (strings, numbers,
// booleans, null, and objects of them under plain keys), as both evaluators
// would give it; none for anything else, which the evaluators then take.
std::optional<literal::LiteralValue> literal_only_value(const js::Node* expression);
// The same value built into `out`, which must be Null; false (with `out` left
// in some state) where there is none.
bool literal_only_value_into(const js::Node* expression, literal::LiteralValue& out);

// The static text of a property key: identifier names, string text as written,
// numbers by number_to_string, computed keys the evaluator folds.
std::optional<std::string> property_key_text(const js::Node* key, bool computed, ScopeTables* scope);
// The text of a key written as a name, a string or a number (no computed
// key); numbers by number_to_string, or in plain decimals when asked.
std::optional<std::string> written_key_text(const js::Node* key, bool plain_decimal_numbers = false);

std::optional<literal::LiteralValue> scope_computed_member(const js::ComputedMemberExpression& member,
                                                           ScopeTables* scope);
std::optional<literal::LiteralValue> evaluate_template(const js::TemplateLiteral& tpl, ScopeTables* scope);

// A member chain on a name whose keys are all written as names or literals
// (`a.b`, `a["b"]`, `a[0]`): the root identifier and the keys, root first.
// Such a chain is read inside the named constant's cached value, and only
// what it reaches is copied.
struct ConstantMemberPath {
  const js::Identifier* root = nullptr;
  std::vector<std::string> keys;
};
std::optional<ConstantMemberPath> constant_member_path(const js::Node* member);

// ---------------------------------------------------------------- value trees

std::optional<EvalValue> evaluate_expression(const js::Node* expression, ScopeTables* scope);
// As evaluate_expression, with an Unknown or Partial result re-spanned to the expression.
std::optional<EvalValue> evaluate_spanned(const js::Node* expression, ScopeTables* scope);
// Gives an Unknown or Partial value (the outermost node) the span `at`.
EvalValue respan_value(EvalValue value, Span at);

// Applies one `...argument` of an object literal (or a JSX spread attribute).
void spread_into_object(EvalProperties& properties, std::vector<DynamicEntry>& entries, const js::Node* argument,
                        ScopeTables* scope);
// Spreads the branch that a decided test chose.
void spread_decided_branch(EvalProperties& properties, std::vector<DynamicEntry>& entries, const js::Node* expression,
                           ScopeTables* scope);
// Member access inside optional chains.
std::optional<EvalValue> evaluate_static_member(const js::StaticMemberExpression& member, ScopeTables* scope);
std::optional<EvalValue> evaluate_computed_member(const js::ComputedMemberExpression& member, ScopeTables* scope);

}  // namespace korvo::extractor
