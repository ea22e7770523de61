// Evaluation of compiled pure functions over static argument values.
#include <deque>
#include <utility>

#include "lib/extractor/nesting.h"
#include "lib/extractor/pure_function.h"
#include "lib/extractor/static_ops.h"
#include "lib/extractor/value_tree.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"

namespace korvo::extractor {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;

// Constants of the function replaced by one of their alternatives while an
// expansion tries the combinations; the function itself is never copied.
using Overrides = std::vector<std::pair<const PureExpr*, LiteralValue>>;

// Sticks at the maximum when the product does not fit, so a huge count cannot wrap to a small one
// and pass the budget check in expand. The test on a avoids a division by zero.
uint64_t saturating_mul(uint64_t a, uint64_t b) {
  if (a != 0 && b > UINT64_MAX / a) return UINT64_MAX;
  return a * b;
}
uint64_t saturating_add(uint64_t a, uint64_t b) { return b > UINT64_MAX - a ? UINT64_MAX : a + b; }

// Counts the plain values that value stands for: alternatives add up, while the parts of an object
// or array multiply. An object with a as 1|2 and b as 3|4|5 counts 2 * 3 = 6; as one alternative
// next to the number 7 it gives 6 + 1 = 7. Past the nesting bound the answer is the maximum, which
// expand reads as too many.
uint64_t count_at(const LiteralValue& value, uint32_t depth) {
  if (!value.has_conditional()) return 1;
  if (past_nesting_bound(depth)) return UINT64_MAX;
  if (value.is_conditional()) {
    uint64_t total = 0;
    for (const LiteralValue* leaf : literal::flatten_alternatives(value)) {
      total = saturating_add(total, count_at(*leaf, depth + 1));
    }
    return total;
  }
  uint64_t product = 1;
  if (value.is_object()) {
    for (const LiteralEntry& entry : value.entries())
      product = saturating_mul(product, count_at(entry.value, depth + 1));
  } else {
    for (const LiteralValue& item : value.items()) product = saturating_mul(product, count_at(item, depth + 1));
  }
  return product;
}

// Overrides match by the address of the node, so the function must stay in place while a list of
// them is in use. The returned reference points into that list or into the node.
const LiteralValue& effective_literal(const PureExpr& node, const Overrides* overrides) {
  if (overrides) {
    for (const auto& [target, value] : *overrides) {
      if (target == &node) return value;
    }
  }
  return node.literal;
}

// Depth-first search for a constant that still holds alternatives. An override without
// alternatives hides the original, so the next search moves on to another constant. Functions
// stored in call nodes are not entered, since a call expands its callee separately. Past the
// nesting bound the search reports nothing found.
const PureExpr* find_in(const PureExpr& node, const Overrides* overrides, uint32_t depth) {
  if (past_nesting_bound(depth)) return nullptr;
  if (node.kind == PureExpr::Kind::Literal) {
    return effective_literal(node, overrides).has_conditional() ? &node : nullptr;
  }
  for (const PureExpr& child : node.children) {
    if (const PureExpr* found = find_in(child, overrides, depth + 1)) return found;
  }
  for (const PureEntry& entry : node.entries) {
    for (const PureExpr& part : entry.parts) {
      if (const PureExpr* found = find_in(part, overrides, depth + 1)) return found;
    }
  }
  return nullptr;
}

// The first constant that holds alternatives: defaults, locals, then the body.
const PureExpr* find_conditional_literal(const PureFunction& function, const Overrides* overrides) {
  for (const std::optional<PureExpr>& d : function.param_defaults) {
    if (d) {
      if (const PureExpr* found = find_in(*d, overrides, 0)) return found;
    }
  }
  for (const PureExpr& local : function.locals) {
    if (const PureExpr* found = find_in(local, overrides, 0)) return found;
  }
  return find_in(function.body, overrides, 0);
}

// The slot values of one call: arguments stay where the caller keeps them;
// defaults and locals live in a deque, whose elements never move.
class Env {
 public:
  explicit Env(size_t reserve) { slots_.reserve(reserve); }
  size_t size() const { return slots_.size(); }
  // There is no range check here; peek and eval compare the slot with size() first.
  const LiteralValue& operator[](size_t i) const { return *slots_[i]; }
  // Keeps a pointer and no copy, so the argument vector must outlive the Env. In call it does, as
  // the Env is local to that call.
  void push_ref(const LiteralValue& v) { slots_.push_back(&v); }
  void push_owned(LiteralValue v) {
    owned_.push_back(std::move(v));
    slots_.push_back(&owned_.back());
  }

 private:
  std::vector<const LiteralValue*> slots_;
  std::deque<LiteralValue> owned_;
};

const LiteralValue& null_value() {
  static const LiteralValue kNull;
  return kNull;
}

// Walks the trees of one function call. An empty result covers two cases that look the same here,
// an unsupported operation and a choice left open by alternatives, so callers answer it by trying
// expansion. The budget is a reference shared with nested evaluators and with expand, so calls,
// depth and copied values are counted across the whole run.
class PureEvaluator {
 public:
  PureEvaluator(PureBudget& budget, const Overrides* overrides) : budget_(budget), overrides_(overrides) {}

  // Fills slots in the order the compiler numbered them, parameters and then locals, so each
  // expression can read the slots before its own. For (a, b = a + 1) => a + b called with 2, slot
  // 0 is 2, the default puts 3 in slot 1 and the body gives 5. Arguments beyond param_count are
  // not read.
  std::optional<LiteralValue> call(const PureFunction& function, const std::vector<LiteralValue>& arguments) {
    if (budget_.calls == 0) return std::nullopt;
    --budget_.calls;
    Env env(function.param_count + function.locals.size());
    for (uint64_t i = 0; i < function.param_count; ++i) {
      // An argument that is present is used even when it is null; the default applies to a missing
      // position. A missing argument without a default refuses the call, whether or not the body
      // uses it.
      if (i < arguments.size()) {
        env.push_ref(arguments[i]);
        continue;
      }
      if (i >= function.param_defaults.size() || !function.param_defaults[i]) return std::nullopt;
      std::optional<LiteralValue> d = eval(*function.param_defaults[i], env);
      if (!d) return std::nullopt;
      env.push_owned(std::move(*d));
    }
    // Locals are all evaluated, used or not, so one without a value ends the call.
    for (const PureExpr& local : function.locals) {
      std::optional<LiteralValue> v = eval(local, env);
      if (!v) return std::nullopt;
      env.push_owned(std::move(*v));
    }
    return eval(function.body, env);
  }

  // What a constant, a slot or a member chain of them holds, without a copy;
  // null when the node is anything else or has no value, and eval decides.
  const LiteralValue* peek(const PureExpr& node, const Env& env, uint32_t depth) const {
    if (depth > kMaxNestingDepth) return nullptr;
    switch (node.kind) {
      case PureExpr::Kind::Literal: return &effective_literal(node, overrides_);
      case PureExpr::Kind::Slot: return node.slot < env.size() ? &env[node.slot] : nullptr;
      case PureExpr::Kind::Member:
      case PureExpr::Kind::Property: {
        if (node.children.empty()) return nullptr;
        const LiteralValue* object = peek(node.children[0], env, depth + 1);
        if (!object) return nullptr;
        const LiteralValue* found = nullptr;
        if (object->is_object()) {
          found = object->find(node.name);
        } else if (object->is_array()) {
          std::optional<uint64_t> index = parse_array_index(node.name);
          if (index && *index < object->items().size()) found = &object->items()[*index];
        } else if (node.kind == PureExpr::Kind::Property && (object->is_null() || object->is_conditional())) {
          // Destructuring null or an undecided object differs from a missing property: this sends
          // the node to eval, which refuses it, and for an undecided object expansion can then try
          // each alternative.
          return nullptr;
        }
        // A name that a pattern asks for and the object lacks reads as null, so { size = 4 }
        // applied to an empty object yields 4 through Default.
        if (!found && node.kind == PureExpr::Kind::Property) return &null_value();
        return found;
      }
      default: return nullptr;
    }
  }

  // The guard counts in the shared budget, so nesting adds up through called functions as well as
  // through the tree of one function.
  std::optional<LiteralValue> eval(const PureExpr& node, const Env& env) {
    NestingGuard guard(budget_.depth);
    if (guard.exceeded()) return std::nullopt;
    using Kind = PureExpr::Kind;
    switch (node.kind) {
      case Kind::Literal: return copied(effective_literal(node, overrides_));
      case Kind::Slot:
        if (node.slot >= env.size()) return std::nullopt;
        return copied(env[node.slot]);
      case Kind::Template: {
        // Pieces and values alternate: with pieces a and b around a value 5 the text is a5b. The
        // text is charged after it is joined and before it is normalized.
        std::string text = node.quasis.empty() ? std::string() : node.quasis[0];
        for (size_t i = 0; i < node.children.size(); ++i) {
          std::optional<LiteralValue> v = eval(node.children[i], env);
          if (!v) return std::nullopt;
          std::optional<std::string> s = literal::to_js_string(*v);
          if (!s) return std::nullopt;
          text += *s;
          if (i + 1 < node.quasis.size()) text += node.quasis[i + 1];
        }
        if (!charge(text.size())) return std::nullopt;
        return LiteralValue::string(normalize_text(text));
      }
      case Kind::Add: {
        auto [a, b] = operands(node, env);
        if (!a || !b) return std::nullopt;
        std::optional<LiteralValue> sum = js_add(*a, *b, true);
        if (sum && sum->is_string() && !charge(sum->as_string().size())) return std::nullopt;
        return sum;
      }
      case Kind::Binary: {
        auto [a, b] = operands(node, env);
        if (!a || !b) return std::nullopt;
        return evaluate_pure_binary(static_cast<PureExpr::BinaryOp>(node.op), *a, *b);
      }
      case Kind::Unary: return unary(node, env);
      case Kind::Logical: return logical(node, env);
      case Kind::Conditional: {
        if (node.children.size() != 3) return std::nullopt;
        std::optional<LiteralValue> test = eval(node.children[0], env);
        if (!test) return std::nullopt;
        const Tristate t = literal::truthiness(*test);
        if (t == Tristate::Undecided) return std::nullopt;
        // The branch not chosen is left unevaluated, so a part of it that has no value does not
        // refuse the whole.
        return eval(node.children[t == Tristate::True ? 1 : 2], env);
      }
      case Kind::Object: return object(node, env);
      case Kind::Array: {
        std::vector<LiteralValue> items;
        items.reserve(node.children.size());
        for (const PureExpr& child : node.children) {
          std::optional<LiteralValue> v = eval(child, env);
          if (!v) return std::nullopt;
          items.push_back(std::move(*v));
        }
        return LiteralValue::array(std::move(items));
      }
      case Kind::Call: {
        if (!node.function) return std::nullopt;
        std::vector<LiteralValue> args;
        args.reserve(node.children.size());
        for (const PureExpr& child : node.children) {
          std::optional<LiteralValue> v = eval(child, env);
          if (!v) return std::nullopt;
          args.push_back(std::move(*v));
        }
        // The called function's constants are its own: no overrides there.
        PureEvaluator inner(budget_, nullptr);
        // The first try passes arguments with their alternatives in place, since a callee that
        // just stores or returns them needs no expansion. The second splits them up and draws on
        // what is left of the same budget.
        std::optional<LiteralValue> result = inner.call(*node.function, args);
        if (!result) result = call_pure_function_expanded(*node.function, args, budget_);
        return result;
      }
      case Kind::Member: {
        // Reading through peek charges and copies the property alone, where evaluating child 0
        // first would copy the whole object. The path below serves objects that have to be
        // computed, such as the result of a call.
        if (const LiteralValue* v = peek(node, env, 0)) return copied(*v);
        if (node.children.empty()) return std::nullopt;
        std::optional<LiteralValue> object_value = eval(node.children[0], env);
        if (!object_value) return std::nullopt;
        return literal::get_property(*object_value, node.name);
      }
      case Kind::Index: {
        auto [object_value, key] = operands(node, env);
        if (!object_value || !key) return std::nullopt;
        // Keys become text before the lookup, so x[0] and x["0"] ask for the same property.
        std::optional<std::string> text = literal::literal_scalar_to_string(*key);
        if (!text) return std::nullopt;
        return literal::get_property(*object_value, *text);
      }
      case Kind::Property: {
        if (const LiteralValue* v = peek(node, env, 0)) return copied(*v);
        if (node.children.empty()) return std::nullopt;
        std::optional<LiteralValue> object_value = eval(node.children[0], env);
        if (!object_value || object_value->is_null() || object_value->is_conditional()) return std::nullopt;
        std::optional<LiteralValue> v = literal::get_property(*object_value, node.name);
        return v ? std::move(*v) : LiteralValue::null();
      }
      case Kind::Default: {
        if (node.children.size() != 2) return std::nullopt;
        std::optional<LiteralValue> v = eval(node.children[0], env);
        if (!v) return std::nullopt;
        // Property turns an absent name into null, so null is what selects the fallback, and the
        // fallback is not evaluated otherwise.
        if (v->is_null()) return eval(node.children[1], env);
        return v;
      }
    }
    return std::nullopt;
  }

 private:
  // Copies and joined texts cost the file's value budget: a function that
  // doubles its argument, called on its own result, would grow without end.
  bool charge(uint64_t units) { return budget_.values == nullptr || budget_.values->charge(units); }
  // The charge comes before the copy, so a value the budget cannot cover is not built. Without a
  // value budget nothing is charged.
  std::optional<LiteralValue> copied(const LiteralValue& value) {
    if (budget_.values != nullptr && !budget_.values->charge(literal_units(value))) return std::nullopt;
    return value;
  }

  // If the left side has no value the right side is skipped and both come back empty; callers test
  // both before they use either.
  std::pair<std::optional<LiteralValue>, std::optional<LiteralValue>> operands(const PureExpr& node, const Env& env) {
    if (node.children.size() != 2) return {};
    std::optional<LiteralValue> a = eval(node.children[0], env);
    if (!a) return {};
    std::optional<LiteralValue> b = eval(node.children[1], env);
    return {std::move(a), std::move(b)};
  }

  std::optional<LiteralValue> unary(const PureExpr& node, const Env& env) {
    if (node.children.size() != 1) return std::nullopt;
    std::optional<LiteralValue> v = eval(node.children[0], env);
    if (!v) return std::nullopt;
    switch (static_cast<PureExpr::UnaryOp>(node.op)) {
      case PureExpr::UnaryOp::Not: return tristate_bool(literal::truthiness(*v), true);
      case PureExpr::UnaryOp::Minus:
        // Negation takes numbers alone, so -x refuses a string x, while unary plus converts
        // through to_number.
        if (!v->is_number()) return std::nullopt;
        return LiteralValue::number(-v->as_number());
      case PureExpr::UnaryOp::Plus: {
        std::optional<double> n = literal::to_number(*v);
        if (!n) return std::nullopt;
        return LiteralValue::number(*n);
      }
    }
    return std::nullopt;
  }

  std::optional<LiteralValue> logical(const PureExpr& node, const Env& env) {
    if (node.children.size() != 2) return std::nullopt;
    std::optional<LiteralValue> left = eval(node.children[0], env);
    if (!left) return std::nullopt;
    switch (static_cast<PureExpr::LogicalOp>(node.op)) {
      case PureExpr::LogicalOp::And: {
        const Tristate t = literal::truthiness(*left);
        if (t == Tristate::Undecided) return std::nullopt;
        return t == Tristate::True ? eval(node.children[1], env) : std::move(left);
      }
      case PureExpr::LogicalOp::Or: {
        const Tristate t = literal::truthiness(*left);
        if (t == Tristate::Undecided) return std::nullopt;
        return t == Tristate::False ? eval(node.children[1], env) : std::move(left);
      }
      case PureExpr::LogicalOp::Coalesce: {
        const Tristate t = literal::is_nullish(*left);
        if (t == Tristate::Undecided) return std::nullopt;
        return t == Tristate::True ? eval(node.children[1], env) : std::move(left);
      }
    }
    return std::nullopt;
  }

  // Reads the entry layout that the compiler wrote, in source order. A part without a value
  // refuses the whole object; no entry is dropped silently.
  std::optional<LiteralValue> object(const PureExpr& node, const Env& env) {
    std::vector<LiteralEntry> entries;
    for (const PureEntry& entry : node.entries) {
      if (entry.spread) {
        if (entry.parts.size() != 1) return std::nullopt;
        std::optional<LiteralValue> v = eval(entry.parts[0], env);
        if (!v) return std::nullopt;
        if (v->is_object()) {
          for (LiteralEntry& e : std::move(*v).take_entries()) {
            literal::literal_object_insert(entries, std::move(e.key), std::move(e.value));
          }
        } else if (!v->is_number() && !v->is_bool() && !v->is_null()) {
          // Spreading a number, a boolean or null adds no properties, as in JavaScript. Other
          // values that are not objects, such as strings and arrays, refuse.
          return std::nullopt;
        }
        continue;
      }
      std::string key;
      size_t value_at = 0;
      if (entry.key) {
        key = *entry.key;
      } else {
        if (entry.parts.size() != 2) return std::nullopt;
        std::optional<LiteralValue> k = eval(entry.parts[0], env);
        if (!k) return std::nullopt;
        std::optional<std::string> text = literal::literal_scalar_to_string(*k);
        if (!text) return std::nullopt;
        key = std::move(*text);
        value_at = 1;
      }
      if (value_at >= entry.parts.size()) return std::nullopt;
      std::optional<LiteralValue> v = eval(entry.parts[value_at], env);
      if (!v) return std::nullopt;
      literal::literal_object_insert(entries, std::move(key), std::move(*v));
    }
    return LiteralValue::object(std::move(entries));
  }

  PureBudget& budget_;
  const Overrides* overrides_;
};

// Resolves one source of alternatives per level of recursion: the first argument that has any or,
// when no argument does, a constant of the function. Distinct results are gathered into one value,
// and one failed combination ends everything, as a partial set would hide a possible outcome. For
// (a, b) => a ? b : 0 with a as true|false and b as 1|2, true returns b whole and adds 1 and 2,
// false adds 0, so the result is 1|2|0 and b is not split.
std::optional<LiteralValue> expand(const PureFunction& function, const std::vector<LiteralValue>& arguments,
                                   PureBudget& budget, const Overrides& overrides) {
  NestingGuard guard(budget.depth);
  if (guard.exceeded()) return std::nullopt;
  std::vector<LiteralValue> results;
  auto collect = [&](const std::vector<LiteralValue>& args, const Overrides& ov) -> bool {
    // Each combination tried costs one unit, at nested levels too. The plain call runs first, so
    // remaining alternatives are split when the call has no value without that.
    if (budget.combinations == 0) return false;
    --budget.combinations;
    std::optional<LiteralValue> r = PureEvaluator(budget, &ov).call(function, args);
    if (!r) r = expand(function, args, budget, ov);
    if (!r) return false;
    push_distinct_leaves(results, *r);
    return true;
  };

  size_t first = arguments.size();
  for (size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i].has_conditional()) {
      first = i;
      break;
    }
  }
  if (first < arguments.size()) {
    // Every combination of what is left costs one evaluation at least, so a
    // product above the budget could only end in nothing: stop before building it.
    uint64_t product = 1;
    // Arguments before first hold no alternatives and are left out. With 1|2, 5 and 3|4 the
    // product is 2 * 1 * 2 = 4.
    for (size_t j = first; j < arguments.size(); ++j) product = saturating_mul(product, count_at(arguments[j], 0));
    if (product > budget.combinations) return std::nullopt;
    std::optional<std::vector<LiteralValue>> combos = literal::expand_combinations(arguments[first]);
    if (!combos) return std::nullopt;
    std::vector<LiteralValue> args = arguments;
    for (LiteralValue& combo : *combos) {
      args[first] = std::move(combo);
      if (!collect(args, overrides)) return std::nullopt;
    }
  } else {
    const PureExpr* target = find_conditional_literal(function, &overrides);
    // With no alternatives left in arguments or constants, the earlier failure is final; this ends
    // the recursion.
    if (!target) return std::nullopt;
    const LiteralValue& current = effective_literal(*target, &overrides);
    if (count_at(current, 0) > budget.combinations) return std::nullopt;
    std::optional<std::vector<LiteralValue>> combos = literal::expand_combinations(current);
    if (!combos) return std::nullopt;
    Overrides next = overrides;
    // The size serves as not found. A constant that already has an entry gets it replaced, because
    // effective_literal stops at the first match and a second entry would not be read.
    size_t slot = next.size();
    for (size_t i = 0; i < next.size(); ++i) {
      if (next[i].first == target) slot = i;
    }
    if (slot == next.size()) next.emplace_back(target, LiteralValue());
    for (LiteralValue& combo : *combos) {
      next[slot].second = std::move(combo);
      if (!collect(arguments, next)) return std::nullopt;
    }
  }
  if (results.empty()) return std::nullopt;
  // Combinations that agree give a plain value and not a choice of one.
  if (results.size() == 1) return std::move(results[0]);
  return LiteralValue::conditional(std::move(results));
}

}  // namespace

PureExpr PureExpr::of_literal(literal::LiteralValue value) {
  PureExpr e;
  e.kind = Kind::Literal;
  e.literal = std::move(value);
  return e;
}

PureExpr PureExpr::of_slot(uint64_t slot) {
  PureExpr e;
  e.kind = Kind::Slot;
  e.slot = slot;
  return e;
}

// Fills kind, operator and children; name, quasis, entries and function are left for the caller to
// set.
PureExpr PureExpr::of(Kind kind, std::vector<PureExpr> children, uint8_t op) {
  PureExpr e;
  e.kind = kind;
  e.op = op;
  e.children = std::move(children);
  return e;
}

// Comparisons go through a three-way answer that tristate_bool turns into a value, negated when
// its second argument is true. Greater and GreaterEqual swap the operands, so 2 > 1 is evaluated
// as 1 < 2.
std::optional<LiteralValue> evaluate_pure_binary(PureExpr::BinaryOp op, const LiteralValue& a, const LiteralValue& b) {
  using Op = PureExpr::BinaryOp;
  switch (op) {
    case Op::Subtract: return js_numeric(NumericOp::Subtract, a, b, true);
    case Op::Multiply: return js_numeric(NumericOp::Multiply, a, b, true);
    case Op::Divide: return js_numeric(NumericOp::Divide, a, b, true);
    case Op::Remainder: return js_numeric(NumericOp::Remainder, a, b, true);
    case Op::Power: return js_numeric(NumericOp::Power, a, b, true);
    case Op::LooseEqual: return tristate_bool(tri_loose_equals(a, b));
    case Op::LooseNotEqual: return tristate_bool(tri_loose_equals(a, b), true);
    case Op::StrictEqual: return tristate_bool(tri_strict_equals(a, b));
    case Op::StrictNotEqual: return tristate_bool(tri_strict_equals(a, b), true);
    case Op::Less: return tristate_bool(tri_less_than(a, b));
    case Op::Greater: return tristate_bool(tri_less_than(b, a));
    // As in JavaScript (and unlike "not greater than"), NaN makes these false.
    case Op::LessEqual: return tristate_bool(tri_less_equal(a, b));
    case Op::GreaterEqual: return tristate_bool(tri_less_equal(b, a));
  }
  return std::nullopt;
}

std::optional<LiteralValue> call_pure_function(const PureFunction& function, const std::vector<LiteralValue>& arguments,
                                               PureBudget& budget) {
  return PureEvaluator(budget, nullptr).call(function, arguments);
}

std::optional<LiteralValue> call_pure_function_expanded(const PureFunction& function,
                                                        const std::vector<LiteralValue>& arguments,
                                                        PureBudget& budget) {
  return expand(function, arguments, budget, Overrides{});
}

// Both tries share one budget, so what the plain run spent is gone for the expansion. If neither
// the arguments nor the constants hold alternatives, the second try ends without evaluating
// anything.
std::optional<LiteralValue> evaluate_pure_call(const PureFunction& function, const std::vector<LiteralValue>& arguments,
                                               uint32_t start_depth, ValueBudget* values) {
  PureBudget budget;
  budget.depth = start_depth;
  budget.values = values;
  std::optional<LiteralValue> result = call_pure_function(function, arguments, budget);
  if (!result) result = call_pure_function_expanded(function, arguments, budget);
  return result;
}

uint64_t count_combinations(const LiteralValue& value) {
  StackAnchor anchor;
  return count_at(value, 0);
}

// Keeps the order of first appearance: results 1, 2 followed by a value 2|3 become 1, 2, 3. Each
// leaf is compared with the results so far, so the cost grows with the square of their number.
void push_distinct_leaves(std::vector<LiteralValue>& results, const LiteralValue& value) {
  for (const LiteralValue* leaf : literal::flatten_alternatives(value)) {
    bool seen = false;
    for (const LiteralValue& r : results) {
      if (literal::literal_value_eq(r, *leaf)) {
        seen = true;
        break;
      }
    }
    if (!seen) results.push_back(*leaf);
  }
}

}  // namespace korvo::extractor
