/*
 * Turns expressions into BindingValue trees and those trees into EvalValues, in two separate
 * passes. Lowering walks the syntax and keeps calls to pattern functions and pure functions, as
 * well as member reads, as nodes that are not yet carried out; what it has no node for goes
 * through the evaluator at once. Conversion later walks such a tree, runs the kept calls on static
 * arguments and merges spreads. Both passes take their nesting depth from the same ScopeTables,
 * and both answer with an unknown or partial value where something cannot be settled, rather than
 * failing as a whole.
 */
#include "lib/extractor/binding_value.h"

#include <utility>

#include "lib/extractor/evaluate.h"
#include "lib/extractor/nesting.h"
#include "lib/extractor/pure_function_compile.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/value_tree.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"

namespace korvo::extractor {
namespace {

using js::NodeKind;
using literal::LiteralValue;
using literal::Tristate;
using Kind = BindingValue::Kind;

BindingValue with_items(Kind kind, std::vector<BindingValue> items) {
  BindingValue v;
  v.kind = kind;
  v.items = std::move(items);
  return v;
}

// Rebuilds arrays, objects, choices and member reads node by node, so that a call kept inside them
// stays in the tree. Evaluating the outer expression straight away would reduce it to a literal
// and lose the call.
class Lowering {
 public:
  explicit Lowering(ScopeTables& tables) : tables_(tables) {}

  // The depth counter belongs to the tables, so a further Lowering started through
  // lower_optional_or counts against the same bound. A null node and one nested too deeply both
  // give unknown.
  BindingValue lower(const js::Node* node) {
    node = js::skip_parens_and_type_wrappers(node);
    if (!node) return BindingValue::unknown();
    NestingGuard guard(tables_.depth());
    if (guard.exceeded()) return BindingValue::unknown();
    switch (node->kind) {
      case NodeKind::IdentifierReference:
        // The value recorded for the symbol is tried first, as it may still hold kept calls;
        // evaluation is the fallback when there is no symbol or no such value.
        if (std::optional<uint32_t> symbol = tables_.symbol_of(node)) {
          if (std::optional<BindingValue> v = resolve_symbol_value(tables_, *symbol)) return std::move(*v);
        }
        return lower_by_evaluation(node, tables_);
      case NodeKind::ArrayExpression: {
        BindingValue v;
        v.kind = Kind::Array;
        for (const js::Node* element : js::cast<js::ArrayExpression>(node)->elements) {
          // A hole takes up a place, so later elements keep their index: in `[a, , b]` b stays at
          // 2. items and spread grow together, one flag for each item.
          if (element->kind == NodeKind::Elision) {
            v.items.push_back(BindingValue::of_literal(LiteralValue::null()));
            v.spread.push_back(0);
          } else if (element->kind == NodeKind::SpreadElement) {
            // The spread stays one flagged item, because its length may be known only after
            // conversion, which flattens it.
            v.items.push_back(lower(js::cast<js::SpreadElement>(element)->argument));
            v.spread.push_back(1);
          } else {
            v.items.push_back(lower(element));
            v.spread.push_back(0);
          }
        }
        return v;
      }
      case NodeKind::ObjectExpression: return object(*js::cast<js::ObjectExpression>(node));
      case NodeKind::CallExpression: return call(*js::cast<js::CallExpression>(node));
      case NodeKind::ConditionalExpression: {
        const auto* c = js::cast<js::ConditionalExpression>(node);
        // A decided test lowers the chosen branch alone, so the other one cannot make the result
        // unknown. Otherwise both are kept, the consequent first.
        if (std::optional<bool> test = static_truthiness(c->test)) return lower(*test ? c->consequent : c->alternate);
        std::vector<BindingValue> items;
        items.push_back(lower(c->consequent));
        items.push_back(lower(c->alternate));
        return BindingValue::alternatives(std::move(items));
      }
      case NodeKind::LogicalExpression: return logical(*js::cast<js::LogicalExpression>(node));
      case NodeKind::ComputedMemberExpression: {
        const auto* m = js::cast<js::ComputedMemberExpression>(node);
        std::vector<BindingValue> items;
        items.push_back(lower(m->object));
        // The key is lowered like any other expression, and the read itself waits for conversion,
        // when a call in the object or in the key can be run.
        items.push_back(lower(m->expression));
        return with_items(Kind::Member, std::move(items));
      }
      case NodeKind::StaticMemberExpression: {
        const auto* m = js::cast<js::StaticMemberExpression>(node);
        if (!m->property) return BindingValue::unknown();
        std::vector<BindingValue> items;
        items.push_back(lower(m->object));
        // The name becomes a string literal, so `a.b` and `a["b"]` take the same form and
        // conversion needs one case for both.
        items.push_back(BindingValue::of_literal(LiteralValue::string(std::string(m->property->name))));
        return with_items(Kind::Member, std::move(items));
      }
      default: return lower_by_evaluation(node, tables_);
    }
  }

 private:
  // The literal of a test whose value tree is fully static, or a choice
  // between fully static values, which the literal keeps as alternatives.
  std::optional<LiteralValue> static_literal(const js::Node* test) {
    std::optional<EvalValue> v = evaluate_expression(test, &tables_);
    if (!v || !is_static_choice(*v, 0)) return std::nullopt;
    return to_literal_value(*v);
  }

  // Choices may nest, but each leaf has to be fully static. A conditional lacking a branch, an
  // empty list of alternatives and a tree past the nesting bound are all refused, which makes the
  // test count as not static.
  static bool is_static_choice(const EvalValue& v, uint32_t depth) {
    if (past_nesting_bound(depth)) return false;
    if (const auto* c = v.get_if<EvalValue::Conditional>()) {
      return c->consequent && c->alternate && is_static_choice(*c->consequent, depth + 1) &&
             is_static_choice(*c->alternate, depth + 1);
    }
    if (const auto* a = v.get_if<EvalValue::Alternatives>()) {
      for (const EvalValue& item : a->values) {
        if (!is_static_choice(item, depth + 1)) return false;
      }
      return !a->values.empty();
    }
    return is_fully_static(v);
  }

  // Gives no answer both for a test that is not static and for one whose truthiness is undecided,
  // so callers handle the two alike.
  std::optional<bool> static_truthiness(const js::Node* test) {
    std::optional<LiteralValue> l = static_literal(test);
    if (!l) return std::nullopt;
    const Tristate t = literal::truthiness(*l);
    if (t == Tristate::Undecided) return std::nullopt;
    return t == Tristate::True;
  }

  // keys and items stay in step. An entry without a key is either a spread or a property whose
  // computed key is not known: `{ [k]: 1, a: 2 }` gives the keys none and a with the items unknown
  // and 2. Conversion treats the unknown item like a spread it cannot read and marks the object
  // partial.
  BindingValue object(const js::ObjectExpression& o) {
    BindingValue v;
    v.kind = Kind::Object;
    for (const js::Node* member : o.properties) {
      if (member->kind == NodeKind::SpreadElement) {
        v.keys.emplace_back();
        v.items.push_back(lower(js::cast<js::SpreadElement>(member)->argument));
        continue;
      }
      const auto* p = js::dyn_cast<js::ObjectProperty>(member);
      if (!p) continue;
      std::optional<std::string> key = property_key_text(p->key, p->computed, &tables_);
      if (!key) {
        v.keys.emplace_back();
        v.items.push_back(BindingValue::unknown());
        continue;
      }
      // A method, getter or setter keeps its key with an unknown value, so it still overrides an
      // earlier property: `{ a: 1, get a() { ... } }` must not leave a as 1.
      const bool accessor = p->method || p->property_kind != js::PropertyKind::Init;
      v.keys.push_back(std::move(*key));
      v.items.push_back(accessor ? BindingValue::unknown() : lower(p->value));
    }
    return v;
  }

  // Tries a raw style function first, then a pure function, and leaves other calls to the
  // evaluator. An optional call is unknown from the start, since it may give undefined without
  // calling anything.
  BindingValue call(const js::CallExpression& c) {
    if (c.optional) return BindingValue::unknown();
    if (std::optional<std::pair<std::string, MatchCategory>> raw = raw_style_function(tables_, c)) {
      if (c.arguments.size() > 1) return BindingValue::unknown();
      const js::Node* argument = c.arguments.empty() ? nullptr : c.arguments[0];
      // Clearing the pointer makes lower_optional_or return its unknown fallback for a spread. A
      // call with no arguments is a different case and stands for an empty object.
      if (argument && argument->kind == NodeKind::SpreadElement) argument = nullptr;
      BindingValue lowered = c.arguments.empty() ? BindingValue::of_literal(LiteralValue::object({}))
                                                 : lower_optional_or(argument, BindingValue::unknown(), tables_);
      // Outside the Pattern category the call stands for its argument. A pattern call is kept by
      // name, with the lowered argument as its one item, for conversion to apply.
      if (raw->second != MatchCategory::Pattern) return lowered;
      BindingValue v = with_items(Kind::PatternCall, {});
      v.items.push_back(std::move(lowered));
      v.name = std::move(raw->first);
      return v;
    }
    if (std::shared_ptr<const PureFunction> function = pure_function_of_expression(tables_, c.callee)) {
      BindingValue v;
      v.kind = Kind::FunctionCall;
      for (const js::Node* argument : c.arguments) {
        // One unknown item stands in for a spread argument, whatever number of values it would
        // supply.
        v.items.push_back(argument->kind == NodeKind::SpreadElement ? BindingValue::unknown() : lower(argument));
      }
      v.function = std::move(function);
      return v;
    }
    return lower_by_evaluation(&c, tables_);
  }

  BindingValue logical(const js::LogicalExpression& l) {
    std::optional<LiteralValue> left = static_literal(l.left);
    // Nothing is known of the left side, so just the right one is kept and marked partial: with a
    // dynamic p, `p || "red"` becomes a partial "red".
    if (!left) return BindingValue::partial(lower(l.right));
    const js::LogicalOperator op = l.logical_operator;
    if (op == js::LogicalOperator::And) {
      const Tristate t = literal::truthiness(*left);
      if (t == Tristate::True) return lower(l.right);
      if (t == Tristate::False) return BindingValue::of_literal(std::move(*left));
      return BindingValue::partial(lower(l.right));
    }
    const bool coalesce = op == js::LogicalOperator::Coalesce;
    const Tristate t = coalesce ? literal::is_nullish(*left) : literal::truthiness(*left);
    // `||` takes the left side when it is truthy, `??` when it is not nullish.
    const Tristate take_left =
        coalesce ? (t == Tristate::Undecided ? t : (t == Tristate::True ? Tristate::False : Tristate::True)) : t;
    if (take_left == Tristate::True) return BindingValue::of_literal(std::move(*left));
    if (take_left == Tristate::False) return lower(l.right);
    std::vector<BindingValue> items;
    // The left side is a choice that may go either way, so the leaves that the filter returns
    // become alternatives, followed by the right side.
    for (const LiteralValue* leaf : literal::literal_filter_alternatives(*left, coalesce)) {
      items.push_back(BindingValue::of_literal(*leaf));
    }
    items.push_back(lower(l.right));
    return BindingValue::alternatives(std::move(items));
  }

  ScopeTables& tables_;
};

// Where a step reads from a value that may be missing.
using Current = std::optional<EvalValue>;

// Carries out what Lowering kept. The unknown and partial values made here all bear at_, the span
// given by the caller, and not the place of the part that failed.
class Conversion {
 public:
  Conversion(ScopeTables& tables, Span at) : tables_(tables), at_(at) {}

  EvalValue convert(const BindingValue& v) {
    NestingGuard guard(tables_.depth());
    if (guard.exceeded()) return unknown();
    switch (v.kind) {
      case Kind::Literal: return from_literal_value(v.literal);
      case Kind::Object: return object(v);
      case Kind::Array: {
        std::vector<EvalValue> elements;
        for (size_t i = 0; i < v.items.size(); ++i) {
          EvalValue item = convert(v.items[i]);
          // A spread that does not convert to an array makes the whole array unknown, because the
          // positions after it would be uncertain. `[1, ...[2, 3], 4]` has the flags 0, 1, 0 and
          // gives 1, 2, 3, 4. The size check lets a value without flags pass as one without
          // spreads.
          if (i < v.spread.size() && v.spread[i]) {
            auto* array = item.get_if<EvalValue::Array>();
            if (!array) return unknown();
            for (EvalValue& e : array->elements) elements.push_back(std::move(e));
          } else {
            elements.push_back(std::move(item));
          }
        }
        return EvalValue::Array{std::move(elements)};
      }
      case Kind::PatternCall: {
        if (v.items.empty()) return unknown();
        // The pattern is applied only to a fully static argument; a partly known one gives unknown
        // and not a result built from the known part.
        std::optional<LiteralValue> argument = static_literal(convert(v.items[0]));
        if (!argument) return unknown();
        std::optional<LiteralValue> result = apply_pattern_raw(tables_, v.name, *argument);
        if (!result) return unknown();
        return from_literal_value(std::move(*result));
      }
      case Kind::FunctionCall: {
        if (!v.function) return unknown();
        std::vector<LiteralValue> args;
        for (const BindingValue& item : v.items) {
          std::optional<LiteralValue> a = static_literal(convert(item));
          if (!a) return unknown();
          args.push_back(std::move(*a));
        }
        // The budget comes from the tables and is not set up anew for each call. Without a result
        // the whole call is unknown, even if its arguments were static.
        std::optional<LiteralValue> result =
            evaluate_pure_call(*v.function, args, tables_.depth(), &tables_.value_budget());
        if (!result) {
          tables_.report_value_budget(at_);
          return unknown();
        }
        return from_literal_value(std::move(*result));
      }
      case Kind::Member: {
        if (v.items.size() != 2) return unknown();
        EvalValue object = convert(v.items[0]);
        std::optional<LiteralValue> key = static_literal(convert(v.items[1]));
        // Keys are compared as text, so the number 1 in `a[1]` becomes "1".
        std::optional<std::string> text = key ? literal::literal_scalar_to_string(*key) : std::nullopt;
        if (!text) return unknown();
        std::optional<EvalValue> found = property_of(object, *text);
        return found ? std::move(*found) : unknown();
      }
      case Kind::Path: return path(v);
      case Kind::Alternatives: {
        std::vector<EvalValue> values;
        values.reserve(v.items.size());
        for (const BindingValue& item : v.items) values.push_back(convert(item));
        return EvalValue::Alternatives{std::move(values)};
      }
      case Kind::Partial:
        if (v.items.empty()) return unknown();
        return EvalValue::Partial{at_, Box<EvalValue>(convert(v.items[0]))};
      case Kind::Unknown: return unknown();
    }
    return unknown();
  }

 private:
  EvalValue unknown() const { return EvalValue::unknown(at_); }

  // Checks for full staticness before converting, because to_literal_value may also give a literal
  // for a value that is only partly known.
  static std::optional<LiteralValue> static_literal(const EvalValue& v) {
    if (!is_fully_static(v)) return std::nullopt;
    return to_literal_value(v);
  }

  // Entries apply in source order, so later ones override earlier ones: `{ a: 1, ...{ a: 2, b: 3 }
  // }` gives a as 2 and b as 3.
  EvalValue object(const BindingValue& v) {
    EvalValue::Object result;
    bool partial = false;
    for (size_t i = 0; i < v.items.size(); ++i) {
      EvalValue value = convert(v.items[i]);
      if (i < v.keys.size() && v.keys[i]) {
        eval_object_insert(result.properties, *v.keys[i], std::move(value));
        continue;
      }
      const EvalValue::Kind kind = value.kind();
      // Spreading a number, a boolean or null adds no properties in JavaScript, so the object
      // stays complete.
      if (kind == EvalValue::Kind::Number || kind == EvalValue::Kind::Bool || kind == EvalValue::Kind::Null) continue;
      auto* spread = value.get_if<EvalValue::Object>();
      if (spread && spread->dynamic_entries.empty()) {
        for (EvalProperty& p : spread->properties) {
          eval_object_insert(result.properties, std::move(p.key), std::move(p.value));
        }
        continue;
      }
      // From here on the spread is not one plain known object, so the result is partial, but what
      // it may contribute is still merged. With c undecided, `{ a: 1, ...(c ? { a: 2 } : { b: 3 })
      // }` gathers a as 2 and b as 3, and a ends up as a choice of 1 or 2.
      partial = true;
      std::optional<LiteralValue> literal = to_literal_value(value);
      if (!literal) continue;
      std::vector<literal::LiteralEntry> gathered;
      merge_spread_alternatives(std::move(*literal), gathered);
      for (literal::LiteralEntry& entry : gathered) merge_alternative_key(result.properties, std::move(entry));
    }
    if (partial) return EvalValue::Partial{at_, Box<EvalValue>(EvalValue(std::move(result)))};
    return result;
  }

  // An existing value that differs becomes a choice of the old and the new, in that order. If it
  // is equal or has no literal form, the entry's value takes its place.
  static void merge_alternative_key(EvalProperties& properties, literal::LiteralEntry entry) {
    for (EvalProperty& p : properties) {
      if (p.key != entry.key) continue;
      std::optional<LiteralValue> existing = to_literal_value(p.value);
      if (existing && !literal::literal_value_eq(*existing, entry.value)) {
        p.value = from_literal_value(LiteralValue::conditional({std::move(*existing), std::move(entry.value)}));
      } else {
        p.value = from_literal_value(std::move(entry.value));
      }
      return;
    }
    properties.push_back({std::move(entry.key), from_literal_value(std::move(entry.value))});
  }

  // Applies the steps in order to the first item. An empty Current means that the value is
  // missing, which differs from unknown: a Default step fills in only a missing one. For `{ a = 1
  // }` read from `{}`, the key step finds nothing and the default gives 1. A value still missing
  // at the end becomes unknown.
  EvalValue path(const BindingValue& v) {
    if (v.items.empty()) return unknown();
    Current current = convert(v.items[0]);
    for (const BindingPathStep& step : v.steps) {
      switch (step.kind) {
        case BindingPathStep::Kind::Key: current = key_step(std::move(current), step.key); break;
        case BindingPathStep::Kind::ObjectRest: {
          if (!current) return unknown();
          auto* object = current->get_if<EvalValue::Object>();
          if (!object) return unknown();
          if (object->dynamic_entries.empty()) {
            // Drops the listed keys: with a listed, `{ a: 1, b: 2 }` leaves b alone.
            std::erase_if(object->properties, [&](const EvalProperty& p) {
              for (const std::string& k : step.keys) {
                if (k == p.key) return true;
              }
              return false;
            });
          }
          break;
        }
        case BindingPathStep::Kind::ArrayRest: {
          if (!current) return unknown();
          auto* array = current->get_if<EvalValue::Array>();
          if (!array) return unknown();
          // The count is capped at the array's size, so dropping 5 of 3 elements leaves an empty
          // array and does not erase past the end.
          const size_t drop = std::min<uint64_t>(step.count, array->elements.size());
          array->elements.erase(array->elements.begin(), array->elements.begin() + static_cast<ptrdiff_t>(drop));
          break;
        }
        case BindingPathStep::Kind::Default:
          if (!current && step.default_value) current = convert(*step.default_value);
          break;
      }
    }
    return current ? std::move(*current) : unknown();
  }

  // Reading a key from a missing value gives unknown, so a later default does not apply. Elements
  // and properties can be moved out because current is this function's own copy.
  Current key_step(Current current, const std::string& key) {
    if (!current) return unknown();
    if (auto* array = current->get_if<EvalValue::Array>()) {
      std::optional<uint64_t> index = parse_array_index(key);
      // An index at or past the end is missing, not unknown: for `[a, b = 2]` read from `[1]`, key
      // "1" meets size 1 and the default gives 2.
      if (!index || *index >= array->elements.size()) return std::nullopt;
      return std::move(array->elements[*index]);
    }
    if (auto* object = current->get_if<EvalValue::Object>(); object && object->dynamic_entries.empty()) {
      for (EvalProperty& p : object->properties) {
        if (p.key == key) return std::move(p.value);
      }
      return std::nullopt;
    }
    // For other values, a failed lookup does not prove that the key is absent, so it gives unknown
    // and leaves defaults unused.
    std::optional<EvalValue> found = property_of(*current, key);
    return found ? std::move(*found) : unknown();
  }

  ScopeTables& tables_;
  Span at_;
};

// Also looks into the default values of path steps, which are not among the items and may hold a
// pattern call of their own. Past the nesting bound the answer is false.
bool contains_at(const BindingValue& v, uint32_t depth) {
  if (past_nesting_bound(depth)) return false;
  if (v.kind == Kind::PatternCall) return true;
  if (v.kind == Kind::Literal || v.kind == Kind::Unknown) return false;
  for (const BindingValue& item : v.items) {
    if (contains_at(item, depth + 1)) return true;
  }
  for (const BindingPathStep& step : v.steps) {
    if (step.kind == BindingPathStep::Kind::Default && step.default_value &&
        contains_at(*step.default_value, depth + 1)) {
      return true;
    }
  }
  return false;
}

}  // namespace

BindingValue BindingValue::of_literal(literal::LiteralValue value) {
  BindingValue v;
  v.kind = Kind::Literal;
  v.literal = std::move(value);
  return v;
}

BindingValue BindingValue::partial(BindingValue inner) {
  std::vector<BindingValue> items;
  items.push_back(std::move(inner));
  return with_items(Kind::Partial, std::move(items));
}

BindingValue BindingValue::alternatives(std::vector<BindingValue> items) {
  return with_items(Kind::Alternatives, std::move(items));
}

BindingValue lower_binding_value(const js::Node* expression, ScopeTables& tables) {
  return Lowering(tables).lower(expression);
}

// A value with dynamic parts that still has a literal form becomes a partial around that literal;
// without such a form it is unknown.
BindingValue lower_by_evaluation(const js::Node* expression, ScopeTables& tables) {
  std::optional<EvalValue> v = evaluate_spanned(expression, &tables);
  if (!v) return BindingValue::unknown();
  // Must be read before the next statement, which moves the value away.
  const bool fully_static = is_fully_static(*v);
  std::optional<LiteralValue> literal = into_literal_value(std::move(*v));
  if (!literal) return BindingValue::unknown();
  BindingValue lowered = BindingValue::of_literal(std::move(*literal));
  return fully_static ? lowered : BindingValue::partial(std::move(lowered));
}

// The fallback serves only a null expression; one that is present but cannot be worked out gives
// unknown.
BindingValue lower_optional_or(const js::Node* expression, BindingValue fallback, ScopeTables& tables) {
  if (!expression) return fallback;
  return lower_binding_value(expression, tables);
}

// The tree is taken as const and left as it is, so one value can be converted again for another
// span.
EvalValue binding_value_to_eval(const BindingValue& value, ScopeTables& tables, Span at) {
  return Conversion(tables, at).convert(value);
}

void merge_spread_alternatives(literal::LiteralValue value, std::vector<literal::LiteralEntry>& object) {
  std::vector<LiteralValue> stack;
  stack.push_back(std::move(value));
  // Alternatives merge in order: walk the branches of nested conditionals
  // depth first without recursion.
  while (!stack.empty()) {
    LiteralValue v = std::move(stack.back());
    stack.pop_back();
    if (v.is_object()) {
      for (literal::LiteralEntry& e : std::move(v).take_entries()) {
        literal::literal_object_insert_alternative(object, std::move(e.key), std::move(e.value));
      }
    } else if (v.is_conditional()) {
      std::vector<LiteralValue> branches = std::move(v).take_items();
      // Pushed in reverse so that the first branch is popped first. The branches of a nested
      // conditional land on top and are finished before its siblings. A branch that is neither an
      // object nor a conditional adds nothing.
      for (size_t i = branches.size(); i-- > 0;) stack.push_back(std::move(branches[i]));
    }
  }
}

// Replaces in place, so a key keeps its first position as in JavaScript and occurs once: setting a
// to 3 in `{ a: 1, b: 2 }` gives a as 3, then b.
void eval_object_insert(EvalProperties& properties, std::string key, EvalValue value) {
  for (EvalProperty& p : properties) {
    if (p.key == key) {
      p.value = std::move(value);
      return;
    }
  }
  properties.push_back({std::move(key), std::move(value)});
}

bool contains_pattern_raw_call(const BindingValue& value) {
  // This walk has no tables to take a depth counter from, so it passes its own depth along,
  // starting at 0.
  StackAnchor anchor;
  return contains_at(value, 0);
}

}  // namespace korvo::extractor
