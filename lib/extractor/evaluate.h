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
#include <string_view>
#include <vector>

#include "lib/extractor/ast_util.h"
#include "lib/extractor/eval_value.h"
#include "lib/js/ast.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/text_map.h"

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

// An object value built member by member, as an object literal or a JSX
// element's attributes build one. Keys are found through an index once the
// object grows past a few, and the static keys that override each
// conditional or guarded spread are filled in once at the end rather than at
// every key, which keeps long objects linear; where spreads times keys would
// pass what an object can sensibly hold, those spreads count as opaque.
class EvalObjectBuilder {
 public:
  EvalObjectBuilder() = default;
  EvalObjectBuilder(const EvalObjectBuilder&) = delete;
  EvalObjectBuilder& operator=(const EvalObjectBuilder&) = delete;

  EvalProperties& properties() { return properties_; }
  std::vector<DynamicEntry>& entries() { return entries_; }
  EvalProperty* find(std::string_view key);
  // insert_property: an existing key's value is replaced in place.
  void insert(std::string key, EvalValue value);
  // A key that is not there yet.
  void append(std::string key, EvalValue value);
  // A static key written now overrides every spread before it.
  void note_key(std::string_view key);
  // The object, with each spread's overridden keys; the builder is left empty.
  EvalValue::Object finish();

 private:
  struct Written {
    size_t entries_before;
    std::string key;
  };
  void apply_overrides();

  EvalProperties properties_;
  std::vector<DynamicEntry> entries_;
  TextMap<size_t> index_;
  size_t indexed_ = 0;
  // Only keys written after some choice spread are kept; all are counted.
  std::vector<Written> written_;
  size_t keys_written_ = 0;
  bool has_choice_ = false;
  size_t checked_ = 0;
};

// Applies one `...argument` of an object literal (or a JSX spread attribute).
void spread_into_object(EvalObjectBuilder& object, const js::Node* argument, ScopeTables* scope);
// Spreads the branch that a decided test chose.
void spread_decided_branch(EvalObjectBuilder& object, const js::Node* expression, ScopeTables* scope);
// Member access inside optional chains.
std::optional<EvalValue> evaluate_static_member(const js::StaticMemberExpression& member, ScopeTables* scope);
std::optional<EvalValue> evaluate_computed_member(const js::ComputedMemberExpression& member, ScopeTables* scope);

}  // namespace korvo::extractor
