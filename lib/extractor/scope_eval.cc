// The plain evaluator: one expression to a static value or nothing.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "lib/extractor/destructure.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/nesting.h"
#include "lib/extractor/pure_function_compile.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/static_ops.h"
#include "lib/extractor/token_calls.h"
#include "lib/extractor/value_tree.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"

namespace korvo::extractor {
namespace {

using js::NodeKind;
using literal::LiteralEntry;
using literal::LiteralValue;
using Value = std::optional<LiteralValue>;

// Walks one expression recursively and answers with a value or nullopt. Nullopt means "not static"
// and is kept apart from a LiteralValue null, which is a real answer. Names are resolved through
// the tables, and that resolution can come back into a new evaluator on the same nesting count.
// Without tables, calls have no value, and neither do names other than `undefined`.
class ScopeEvaluator {
 public:
  ScopeEvaluator(ScopeTables* tables, uint32_t& depth) : tables_(tables), depth_(depth) {}

  Value eval(const js::Node* node) {
    node = js::skip_parens_and_type_wrappers(node);
    if (!node) return std::nullopt;
    // Held for the whole visit. The count is shared with the other walkers of the file, so it also
    // bounds a recursion that leaves through a symbol and comes back.
    NestingGuard guard(depth_);
    if (guard.exceeded()) return std::nullopt;
    switch (node->kind) {
      case NodeKind::BooleanLiteral: return LiteralValue::boolean(js::cast<js::BooleanLiteral>(node)->value);
      case NodeKind::NullLiteral: return LiteralValue::null();
      case NodeKind::NumericLiteral: return LiteralValue::number(js::cast<js::NumericLiteral>(node)->value);
      case NodeKind::StringLiteral: return string_literal(*js::cast<js::StringLiteral>(node));
      case NodeKind::TemplateLiteral: return tpl(*js::cast<js::TemplateLiteral>(node));
      // The tag is not looked at: the template gives the same text as it would without one.
      case NodeKind::TaggedTemplateExpression: {
        const auto* tagged = js::cast<js::TaggedTemplateExpression>(node);
        if (!tagged->quasi) return std::nullopt;
        return tpl(*tagged->quasi);
      }
      case NodeKind::IdentifierReference: return identifier(*js::cast<js::Identifier>(node));
      case NodeKind::ArrayExpression: return array(*js::cast<js::ArrayExpression>(node));
      case NodeKind::ObjectExpression: return object(*js::cast<js::ObjectExpression>(node));
      case NodeKind::BinaryExpression: return binary(*js::cast<js::BinaryExpression>(node));
      case NodeKind::UnaryExpression: return unary(*js::cast<js::UnaryExpression>(node));
      case NodeKind::LogicalExpression: return logical(*js::cast<js::LogicalExpression>(node));
      case NodeKind::ConditionalExpression: return conditional(*js::cast<js::ConditionalExpression>(node));
      case NodeKind::CallExpression: return call(*js::cast<js::CallExpression>(node));
      case NodeKind::StaticMemberExpression: return static_member(*js::cast<js::StaticMemberExpression>(node), false);
      case NodeKind::ComputedMemberExpression:
        return computed_member(*js::cast<js::ComputedMemberExpression>(node), false);
      case NodeKind::ChainExpression: return chain(js::cast<js::ChainExpression>(node)->expression);
      default: return std::nullopt;
    }
  }

  // Text is normalized here, in tpl() and for the string keys of constant_member_path, so that a
  // text reads the same whichever way it was reached.
  [[gnu::noinline]] static Value string_literal(const js::StringLiteral& s) {
    return LiteralValue::string(normalize_text(s.value));
  }

  // Quasis and expressions alternate, starting with a quasi, so `a${1}b` grows as "a", "a1",
  // "a1b". One hole that is not static, or that has no scalar text, leaves the whole template
  // without a value.
  [[gnu::noinline]] Value tpl(const js::TemplateLiteral& t) {
    std::string text;
    for (uint32_t i = 0; i < t.quasis.size(); ++i) {
      const js::TemplateElement* quasi = t.quasis[i];
      // A quasi has no cooked text when it holds an invalid escape, which JavaScript permits in
      // tagged templates.
      if (!quasi || !quasi->has_cooked) return std::nullopt;
      text += quasi->cooked;
      if (i < t.expressions.size()) {
        Value v = eval(t.expressions[i]);
        if (!v) return std::nullopt;
        std::optional<std::string> s = literal::literal_scalar_to_string(*v);
        if (!s) return std::nullopt;
        text += *s;
      }
    }
    return charged_text(LiteralValue::string(normalize_text(text)), t);
  }

  [[gnu::noinline]] Value computed_member(const js::ComputedMemberExpression& m, bool in_chain) {
    if (!in_chain) {
      // Two optionals are nested here. An empty outer one means the chain did not qualify and the
      // ordinary read below goes on; a filled outer one is the final answer, even when the value
      // inside it is none.
      if (std::optional<Value> v = member_in_place(&m)) return std::move(*v);
    }
    Value object = in_chain ? chain(m.object) : eval(m.object);
    if (!object) return std::nullopt;
    Value key = eval(m.expression);
    if (!key) return std::nullopt;
    // Keys are compared as text, so `a[1]` and `a["1"]` read the same property.
    std::optional<std::string> text = literal::literal_scalar_to_string(*key);
    if (!text) return std::nullopt;
    return literal::get_property(*object, *text);
  }

  // A plain key is taken as written, while a computed one is evaluated first: `[1 + 1]` gives the
  // key "2". In `{ k: 1 }` the key is "k" even if a variable `k` exists.
  [[gnu::noinline]] std::optional<std::string> key_text(const js::Node* key, bool computed) {
    if (!key) return std::nullopt;
    if (!computed) return written_key_text(key);
    Value v = eval(key);
    if (!v) return std::nullopt;
    return literal::literal_scalar_to_string(*v);
  }

 private:
  // A joined text costs its bytes: doubling a text line by line would grow
  // it past any memory.
  template <class NodeT>
  Value charged_text(Value v, const NodeT& node) {
    // Values that are not strings pass without charge: an addition may also give a number.
    if (v && v->is_string() && !charge_value(tables_, v->as_string().size(), span_of(&node))) return std::nullopt;
    return v;
  }

  [[gnu::noinline]] Value identifier(const js::Identifier& id) {
    if (tables_) {
      // The symbol comes first, so a local binding called `undefined` is honoured. Once a symbol
      // is found its answer is final, even when it is none.
      if (std::optional<uint32_t> symbol = tables_->symbol_of(&id)) return symbol_literal_value(*tables_, *symbol);
    }
    // There is no separate undefined value: it becomes null, just like a hole in an array.
    if (id.name == "undefined") return LiteralValue::null();
    return std::nullopt;
  }

  // An element without a static value becomes null instead of spoiling the array, so that later
  // elements keep their index: with `x` not static, `[1, x, , 3]` gives 1, null, null, 3.
  [[gnu::noinline]] Value array(const js::ArrayExpression& a) {
    std::vector<LiteralValue> items;
    items.reserve(a.elements.size());
    for (const js::Node* element : a.elements) {
      if (element->kind == NodeKind::Elision) {
        items.push_back(LiteralValue::null());
        continue;
      }
      if (element->kind == NodeKind::SpreadElement) {
        Value spread = eval(js::cast<js::SpreadElement>(element)->argument);
        // A spread of unknown length would shift every later index, so here the whole array is
        // given up.
        if (!spread || !spread->is_array()) return std::nullopt;
        for (LiteralValue& item : std::move(*spread).take_items()) items.push_back(std::move(item));
        continue;
      }
      Value v = eval(element);
      items.push_back(v ? std::move(*v) : LiteralValue::null());
    }
    LiteralValue result = LiteralValue::array(std::move(items));
    // The nesting guard bounds the syntax, not the value: with `b = [a]` and `c = [b]` each line
    // is shallow, yet each value is one level deeper than the last.
    if (result.depth() > kMaxNestingDepth) return std::nullopt;
    return result;
  }

  // Objects are read leniently: a member whose key or value is not static is left out and the rest
  // is kept. A caller therefore can't take a missing key as proof that the source has none.
  [[gnu::noinline]] Value object(const js::ObjectExpression& o) {
    LiteralObjectBuilder result;
    LiteralObjectBuilder alternatives;
    bool any_alternatives = false;
    for (const js::Node* member : o.properties) {
      if (member->kind == NodeKind::SpreadElement) {
        Value spread = eval(js::cast<js::SpreadElement>(member)->argument);
        if (!spread) continue;
        if (spread->is_object()) {
          for (LiteralEntry& e : std::move(*spread).take_entries()) result.insert(std::move(e.key), std::move(e.value));
        } else if (spread->is_conditional()) {
          // Which branch applies is not known, so the entries of every object branch are collected
          // as alternatives. Branches that are not objects add nothing.
          for (LiteralValue& branch : std::move(*spread).take_items()) {
            if (!branch.is_object()) continue;
            for (LiteralEntry& e : std::move(branch).take_entries()) {
              alternatives.insert_alternative(std::move(e.key), std::move(e.value));
              any_alternatives = true;
            }
          }
        }
        continue;
      }
      const auto* p = js::dyn_cast<js::ObjectProperty>(member);
      // Methods, getters and setters are left out, as they hold no static value.
      if (!p || p->method || p->property_kind != js::PropertyKind::Init) continue;
      std::optional<std::string> key = key_text(p->key, p->computed);
      if (!key) continue;
      Value v = eval(p->value);
      if (!v) continue;
      result.insert(std::move(*key), std::move(*v));
    }
    // Alternatives go in after the last plain entry, wherever their spread stood. If `...(c ? {a:
    // 1} : {b: 2})` comes out conditional in front of `d: 3`, then `d` is inserted first, and `a`
    // and `b` follow as alternatives.
    if (any_alternatives) {
      for (LiteralEntry& e : std::move(alternatives).take())
        result.insert_alternative(std::move(e.key), std::move(e.value));
    }
    // `{}` is a static empty object, but an object with members of which none gave an entry has no
    // value. That includes `{...{}}`.
    if (!o.properties.empty() && result.empty()) return std::nullopt;
    LiteralValue value = LiteralValue::object(std::move(result).take());
    if (value.depth() > kMaxNestingDepth) return std::nullopt;
    return value;
  }

  [[gnu::noinline]] Value binary(const js::BinaryExpression& b) {
    Value l = eval(b.left);
    if (!l) return std::nullopt;
    Value r = eval(b.right);
    if (!r) return std::nullopt;
    using Op = js::BinaryOperator;
    switch (b.binary_operator) {
      case Op::Equality: return tristate_bool(tri_loose_equals(*l, *r));
      case Op::Inequality: return tristate_bool(tri_loose_equals(*l, *r), true);
      case Op::StrictEquality: return tristate_bool(tri_strict_equals(*l, *r));
      case Op::StrictInequality: return tristate_bool(tri_strict_equals(*l, *r), true);
      case Op::LessThan: return tristate_bool(tri_less_than(*l, *r));
      // Greater-than swaps the operands: `3 > 2` is asked as `2 < 3`. Line order matters only here
      // and for `>=` below.
      case Op::GreaterThan: return tristate_bool(tri_less_than(*r, *l));
      case Op::LessEqual: return tristate_bool(tri_less_equal(*l, *r));
      case Op::GreaterEqual: return tristate_bool(tri_less_equal(*r, *l));
      // Addition is the one binary operator that can build a longer text, so it is the one that is
      // charged.
      case Op::Addition: return charged_text(js_add(*l, *r, false), b);
      case Op::Subtraction: return js_numeric(NumericOp::Subtract, *l, *r, false);
      case Op::Multiplication: return js_numeric(NumericOp::Multiply, *l, *r, false);
      case Op::Division: return js_numeric(NumericOp::Divide, *l, *r, false);
      case Op::Remainder: return js_numeric(NumericOp::Remainder, *l, *r, false);
      case Op::Exponential: return js_numeric(NumericOp::Power, *l, *r, false);
      default: return std::nullopt;
    }
  }

  [[gnu::noinline]] Value unary(const js::UnaryExpression& u) {
    using Op = js::UnaryOperator;
    // Turned away before the operand is evaluated, so `void 0` has no value although `undefined`
    // reads as null.
    if (u.unary_operator == Op::Typeof || u.unary_operator == Op::Void || u.unary_operator == Op::Delete) {
      return std::nullopt;
    }
    Value v = eval(u.argument);
    if (!v) return std::nullopt;
    switch (u.unary_operator) {
      case Op::Plus:
        // Deliberately narrower than JavaScript: `+"3"` stays dynamic.
        if (!v->is_number()) return std::nullopt;
        return v;
      case Op::Minus:
        if (!v->is_number()) return std::nullopt;
        return LiteralValue::number(-v->as_number());
      // Unlike the numeric operators, this takes a value of any kind and negates its truthiness.
      case Op::LogicalNot: return tristate_bool(literal::truthiness(*v), true);
      case Op::BitwiseNot:
        if (!v->is_number()) return std::nullopt;
        return LiteralValue::number(js_bitwise_not(v->as_number()));
      default: return std::nullopt;
    }
  }

  [[gnu::noinline]] Value logical(const js::LogicalExpression& l) {
    Value left = eval(l.left);
    if (!left) return std::nullopt;
    switch (l.logical_operator) {
      case js::LogicalOperator::Or: {
        const Tristate t = literal::truthiness(*left);
        if (t == Tristate::Undecided) return std::nullopt;
        return t == Tristate::False ? eval(l.right) : std::move(left);
      }
      case js::LogicalOperator::And: {
        const Tristate t = literal::truthiness(*left);
        if (t == Tristate::Undecided) return std::nullopt;
        return t == Tristate::True ? eval(l.right) : std::move(left);
      }
      case js::LogicalOperator::Coalesce: {
        const Tristate t = literal::is_nullish(*left);
        if (t == Tristate::Undecided) return std::nullopt;
        return t == Tristate::True ? eval(l.right) : std::move(left);
      }
    }
    return std::nullopt;
  }

  // A decided test evaluates only its own branch, so `true ? 1 : x` is 1 whatever `x` is. If the
  // test is unknown or undecided, both branches must be static, and they are merged as
  // alternatives.
  [[gnu::noinline]] Value conditional(const js::ConditionalExpression& c) {
    Value test = eval(c.test);
    if (test) {
      const Tristate t = literal::truthiness(*test);
      if (t != Tristate::Undecided) return eval(t == Tristate::True ? c.consequent : c.alternate);
    }
    Value a = eval(c.consequent);
    if (!a) return std::nullopt;
    Value b = eval(c.alternate);
    if (!b) return std::nullopt;
    return literal::merge_alternatives(std::move(a), std::move(b));
  }

  [[gnu::noinline]] Value call(const js::CallExpression& c) {
    if (!tables_) return std::nullopt;
    // The readings are tried in turn and the first value wins. A raw call that gives no value is
    // not an end: it falls through to the recipe and pure-function readings below.
    if (Value v = evaluate_engine_call(*tables_, c)) return v;
    if (std::optional<std::pair<std::string, MatchCategory>> raw = raw_style_function(*tables_, c)) {
      if (c.arguments.empty()) return LiteralValue::object({});
      const js::Node* first = c.arguments[0];
      if (first->kind != NodeKind::SpreadElement) {
        if (Value arg = eval(first)) {
          // Only a pattern's argument has to be transformed; for the other raw functions the first
          // argument is itself the result.
          if (raw->second != MatchCategory::Pattern) return arg;
          if (Value patterned = apply_pattern_raw(*tables_, raw->first, *arg)) return patterned;
        }
      }
    }
    if (Value v = imported_recipe_raw(*tables_, c)) return v;
    return call_pure_function_literal(c, *tables_);
  }

  // The value a constant member chain reaches; none when the chain does not
  // qualify and the member is read the ordinary way.
  [[gnu::noinline]] std::optional<Value> member_in_place(const js::Node* member) {
    if (!tables_) return std::nullopt;
    std::optional<ConstantMemberPath> path = constant_member_path(member);
    if (!path) return std::nullopt;
    std::optional<uint32_t> symbol = tables_->symbol_of(path->root);
    if (!symbol) return std::nullopt;
    // The pointer is borrowed from the cache and holds only until the next resolution. The walk
    // below resolves nothing, and the value is copied out at the end; a resolution added in
    // between could leave it dangling.
    const LiteralValue* at = resolved_symbol_literal(*tables_, *symbol);
    for (const std::string& key : path->keys) {
      if (!at) break;
      if (at->is_object()) {
        at = at->find(key);
      } else if (at->is_array()) {
        // An index past the end, or a key that is not an index, ends the walk without a value.
        std::optional<uint64_t> index = parse_array_index(key);
        at = index && *index < at->items().size() ? &at->items()[*index] : nullptr;
      } else {
        at = nullptr;
      }
    }
    // A filled optional around an empty value: the chain qualified and reached nothing, so the
    // caller must not try the ordinary read.
    if (!at) return Value();
    // Only the part that was reached is charged and copied, not the whole constant.
    if (!charge_value(tables_, literal_units(*at), span_of(member))) return Value();
    return Value(*at);
  }

  [[gnu::noinline]] Value static_member(const js::StaticMemberExpression& m, bool in_chain) {
    if (!in_chain) {
      if (std::optional<Value> v = member_in_place(&m)) return std::move(*v);
    }
    Value object = in_chain ? chain(m.object) : eval(m.object);
    if (!object || !m.property) return std::nullopt;
    return literal::get_property(*object, m.property->name);
  }

  // Inside an optional chain: member accesses as usual, `!` looked through,
  // calls and private fields without value.
  [[gnu::noinline]] Value chain(const js::Node* node) {
    // Members inside a chain recurse through here without passing eval(), so this level needs its
    // own guard. `a?.b.c` goes chain, static_member, chain, static_member, chain, and only then
    // eval() for `a`.
    NestingGuard guard(depth_);
    if (guard.exceeded()) return std::nullopt;
    while (node && node->kind == NodeKind::TSNonNullExpression)
      node = js::cast<js::TSNonNullExpression>(node)->expression;
    if (!node) return std::nullopt;
    switch (node->kind) {
      case NodeKind::StaticMemberExpression: return static_member(*js::cast<js::StaticMemberExpression>(node), true);
      case NodeKind::ComputedMemberExpression:
        return computed_member(*js::cast<js::ComputedMemberExpression>(node), true);
      case NodeKind::CallExpression:
      case NodeKind::PrivateFieldExpression: return std::nullopt;
      default: return eval(node);
    }
  }

  // Not owned, and null when an expression is evaluated without a file's context.
  ScopeTables* tables_;
  // Refers to the count in the tables, or to a local of with_nesting_count, so an evaluator must
  // not outlive the call that made it.
  uint32_t& depth_;
};

template <class F>
auto with_evaluator(ScopeTables* scope, F&& f) {
  return with_nesting_count(scope, [&](uint32_t& depth) {
    ScopeEvaluator e(scope, depth);
    return f(e);
  });
}

}  // namespace

// Never evaluates: an identifier gives its own name, not its value, so callers must rule out
// computed keys first. A number is formatted from its value, not its spelling: `0x10` becomes "16"
// by default.
std::optional<std::string> written_key_text(const js::Node* key, bool plain_decimal_numbers) {
  if (!key) return std::nullopt;
  switch (key->kind) {
    case NodeKind::IdentifierName:
    case NodeKind::IdentifierReference: return std::string(js::cast<js::Identifier>(key)->name);
    case NodeKind::StringLiteral: return std::string(js::cast<js::StringLiteral>(key)->value);
    case NodeKind::NumericLiteral: {
      const double n = js::cast<js::NumericLiteral>(key)->value;
      return plain_decimal_numbers ? plain_decimal(n) : number_to_string(n);
    }
    default: return std::nullopt;
  }
}

// Walks from the outermost member in to the root, resolving nothing. `a.b["c"][0]` collects "0",
// "c", "b", which is reversed to b, c, 0 under the root `a`. An optional link or a key that is not
// a literal, as in `a[k]`, disqualifies the whole chain.
std::optional<ConstantMemberPath> constant_member_path(const js::Node* member) {
  ConstantMemberPath path;
  const js::Node* at = member;
  for (;;) {
    if (const auto* s = js::dyn_cast<js::StaticMemberExpression>(at)) {
      if (s->optional || !s->property) return std::nullopt;
      path.keys.emplace_back(s->property->name);
      at = js::skip_parens_and_type_wrappers(s->object);
    } else if (const auto* c = js::dyn_cast<js::ComputedMemberExpression>(at)) {
      const js::Node* key = js::skip_parens_and_type_wrappers(c->expression);
      if (c->optional || !key) return std::nullopt;
      if (const auto* str = js::dyn_cast<js::StringLiteral>(key)) {
        path.keys.push_back(normalize_text(str->value));
      } else if (const auto* num = js::dyn_cast<js::NumericLiteral>(key)) {
        path.keys.push_back(number_to_string(num->value));
      } else {
        return std::nullopt;
      }
      at = js::skip_parens_and_type_wrappers(c->object);
    } else {
      break;
    }
  }
  const auto* root = js::dyn_cast<js::Identifier>(at);
  // A bare identifier has no keys and is no member path. Chains rooted in something else, such as
  // a call, are left to the ordinary read.
  if (!root || root->kind != NodeKind::IdentifierReference || path.keys.empty()) return std::nullopt;
  path.root = root;
  std::reverse(path.keys.begin(), path.keys.end());
  return path;
}

std::optional<LiteralValue> evaluate_in_scope(const js::Node* expression, ScopeTables* scope) {
  return with_evaluator(scope, [&](ScopeEvaluator& e) { return e.eval(expression); });
}

std::optional<std::string> property_key_text(const js::Node* key, bool computed, ScopeTables* scope) {
  return with_evaluator(scope, [&](ScopeEvaluator& e) { return e.key_text(key, computed); });
}

std::optional<LiteralValue> scope_computed_member(const js::ComputedMemberExpression& member, ScopeTables* scope) {
  return with_evaluator(scope, [&](ScopeEvaluator& e) { return e.computed_member(member, false); });
}

// Enters at the template itself, which takes no nesting level of its own; the expressions in its
// holes do.
std::optional<LiteralValue> evaluate_template(const js::TemplateLiteral& tpl, ScopeTables* scope) {
  return with_evaluator(scope, [&](ScopeEvaluator& e) { return e.tpl(tpl); });
}

}  // namespace korvo::extractor
