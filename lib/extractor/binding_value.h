// The symbolic value of a declaration's initialiser, independent of where the
// binding is used: structure, alternatives and calls still to be made are
// kept, so that a value known only in part can travel across declarations and
// modules and become a value tree where it is used.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/extractor/eval_value.h"
#include "lib/extractor/pure_function.h"
#include "lib/js/ast.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/diagnostic.h"

namespace korvo::extractor {

class ScopeTables;
struct BindingValue;

// One step from a destructuring pattern's initialiser to the bound name.
struct BindingPathStep {
  enum class Kind : uint8_t { Key = 0, ObjectRest = 1, ArrayRest = 2, Default = 3 };
  Kind kind = Kind::Key;
  std::string key;                                    // Key: a property name or a decimal index
  std::vector<std::string> keys;                      // ObjectRest: the keys taken before the rest
  uint64_t count = 0;                                 // ArrayRest: the elements before the rest
  std::shared_ptr<const BindingValue> default_value;  // Default
};

// A tagged record: the fields a kind does not use stay empty.
struct BindingValue {
  enum class Kind : uint8_t {
    Literal = 0,       // literal
    Object = 1,        // keys[i] (none for a spread) with items[i]
    Array = 2,         // items[i], spread[i]
    PatternCall = 3,   // name, items[0]: the argument
    FunctionCall = 4,  // function, items: the arguments
    Member = 5,        // items[0]: object, items[1]: property
    Path = 6,          // items[0]: base, steps
    Alternatives = 7,  // items
    Partial = 8,       // items[0]
    Unknown = 9,
  };

  Kind kind = Kind::Unknown;
  literal::LiteralValue literal;
  std::vector<std::optional<std::string>> keys;
  std::vector<uint8_t> spread;
  std::vector<BindingValue> items;
  std::string name;
  std::shared_ptr<const PureFunction> function;
  std::vector<BindingPathStep> steps;

  static BindingValue unknown() { return BindingValue(); }
  static BindingValue of_literal(literal::LiteralValue value);
  static BindingValue partial(BindingValue inner);
  static BindingValue alternatives(std::vector<BindingValue> items);
};

// Lowers an initialiser into its symbolic form (wrappers looked through).
BindingValue lower_binding_value(const js::Node* expression, ScopeTables& tables);
// The fallback for what lowering does not take apart: the evaluated value,
// `Partial` when it is not fully static.
BindingValue lower_by_evaluation(const js::Node* expression, ScopeTables& tables);
// `lower_binding_value` of the expression, or the fallback without one.
BindingValue lower_optional_or(const js::Node* expression, BindingValue fallback, ScopeTables& tables);

// The value tree of a symbolic value where it is used; every unknown part
// created here takes the span `at`.
EvalValue binding_value_to_eval(const BindingValue& value, ScopeTables& tables, Span at);

// Merges the entries of an object (or of each object alternative) into
// `object` as alternatives.
void merge_spread_alternatives(literal::LiteralValue value, std::vector<literal::LiteralEntry>& object);
// Replaces an existing key's value in place, else appends.
void eval_object_insert(EvalProperties& properties, std::string key, EvalValue value);

// Whether the value holds a pattern's raw call anywhere.
bool contains_pattern_raw_call(const BindingValue& value);

}  // namespace korvo::extractor
