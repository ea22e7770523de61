// Small functions of the user's code compiled into expression trees over
// numbered slots, and their evaluation with static argument values, so that
// `size(2)` or `tone("red")` in a style argument gets a static value.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/extractor/value_budget.h"
#include "lib/literal/literal_value.h"

namespace korvo::extractor {

struct PureFunction;
struct PureEntry;

// One node of a compiled function body. A tagged record rather than a
// variant: the fields a kind does not use stay empty.
struct PureExpr {
  enum class Kind : uint8_t {
    Literal = 0,
    Slot = 1,
    Template = 2,     // quasis[0], children[0], quasis[1], ...
    Add = 3,          // children: left, right
    Binary = 4,       // op: BinaryOp; children: left, right
    Unary = 5,        // op: UnaryOp; children: argument
    Logical = 6,      // op: LogicalOp; children: left, right
    Conditional = 7,  // children: test, consequent, alternate
    Object = 8,       // entries
    Array = 9,        // children: elements (holes are Literal null)
    Call = 10,        // function, children: arguments
    Member = 11,      // children: object; name
    Index = 12,       // children: object, key
    Property = 13,    // children: object; name (one destructuring step)
    Default = 14,     // children: value, default
  };
  enum class BinaryOp : uint8_t {
    Subtract = 0,
    Multiply = 1,
    Divide = 2,
    Remainder = 3,
    Power = 4,
    LooseEqual = 5,
    LooseNotEqual = 6,
    StrictEqual = 7,
    StrictNotEqual = 8,
    Less = 9,
    LessEqual = 10,
    Greater = 11,
    GreaterEqual = 12,
  };
  enum class UnaryOp : uint8_t { Plus = 0, Minus = 1, Not = 2 };
  enum class LogicalOp : uint8_t { And = 0, Or = 1, Coalesce = 2 };

  Kind kind = Kind::Literal;
  uint8_t op = 0;
  uint64_t slot = 0;
  std::string name;
  literal::LiteralValue literal;
  std::vector<std::string> quasis;
  std::vector<PureExpr> children;
  std::vector<PureEntry> entries;
  std::shared_ptr<const PureFunction> function;

  static PureExpr of_literal(literal::LiteralValue value);
  static PureExpr of_slot(uint64_t slot);
  static PureExpr of(Kind kind, std::vector<PureExpr> children, uint8_t op = 0);
};

// An object literal entry: a spread, or a property with a static or computed key.
struct PureEntry {
  bool spread = false;
  std::optional<std::string> key;  // static key; none for a spread or a computed key
  std::vector<PureExpr> parts;     // spread: [expression]; property: [value] or [computed key, value]
};

struct PureFunction {
  std::vector<std::optional<PureExpr>> param_defaults;  // one per declared parameter
  std::vector<PureExpr> locals;                         // slots param_count, param_count + 1, ...
  PureExpr body;
  uint64_t param_count = 0;
  // How deep calls of other functions nest inside, bounded at compilation so
  // that a chain of functions can neither overflow the stack when it is
  // evaluated nor when it is freed.
  uint32_t call_depth = 0;
};

// What one top-level call may spend: conditional combinations tried (shared by
// every nested expansion and nested call) and function calls made, so that
// neither alternatives nor chains of calls can multiply the work.
struct PureBudget {
  uint32_t combinations = 64;
  uint32_t calls = 4096;
  uint32_t depth = 0;
  // The file's budget for copied and joined values, when the call has one.
  ValueBudget* values = nullptr;
};

// The call's value with these arguments, or nothing.
std::optional<literal::LiteralValue> call_pure_function(const PureFunction& function,
                                                        const std::vector<literal::LiteralValue>& arguments,
                                                        PureBudget& budget);
// The call tried once per combination of the alternatives its arguments (or
// its constants) hold, the distinct results joined into alternatives again.
std::optional<literal::LiteralValue> call_pure_function_expanded(const PureFunction& function,
                                                                 const std::vector<literal::LiteralValue>& arguments,
                                                                 PureBudget& budget);
// The direct call, then the expanded one, under one fresh budget whose
// nesting count starts at `start_depth` (where the caller's walk stands),
// copies charged to `values` when given.
std::optional<literal::LiteralValue> evaluate_pure_call(const PureFunction& function,
                                                        const std::vector<literal::LiteralValue>& arguments,
                                                        uint32_t start_depth = 0, ValueBudget* values = nullptr);

std::optional<literal::LiteralValue> evaluate_pure_binary(PureExpr::BinaryOp op, const literal::LiteralValue& a,
                                                          const literal::LiteralValue& b);

// How many argument combinations an expansion would try, saturated at
// UINT64_MAX: alternatives add up, independent conditionals multiply.
uint64_t count_combinations(const literal::LiteralValue& value);

// Appends the leaves of `value` that are not in `results` yet.
void push_distinct_leaves(std::vector<literal::LiteralValue>& results, const literal::LiteralValue& value);

}  // namespace korvo::extractor
