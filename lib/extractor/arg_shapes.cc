/*
 * Describes expressions as plain trees of kinds, texts, spans and insertion points, tells how an
 * expression sits in its parent, and lists the places whose value is not static. Shapes are built
 * by shape_at; sites come from walk_dynamic for evaluated values and from literal_sites for
 * syntax. These walks recurse from depth 0 and stop at a nesting bound. The caller's `path` and
 * `out` are shared by a whole walk: a step pushes its key, descends and pops it, so `path` is
 * unchanged on return while `out` only grows.
 */
#include "lib/extractor/arg_shapes.h"

#include <algorithm>
#include <utility>

#include "lib/extractor/destructure.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/nesting.h"
#include "lib/extractor/scope.h"
#include "lib/js/precedence.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"

namespace korvo::extractor {
namespace {

using js::NodeKind;

// The two binding tests: whether the expression binds more loosely than `+`
// and than `&&`, so that it needs parentheses beside them.
bool looser_than_add(const js::Node* e) { return js::expression_precedence(*e) < js::Precedence::Additive; }
// The comparisons are strict: `a && b` is looser than `+` but not than `&&`, `a || b` is looser
// than both, and `a + b` is looser than neither.
bool looser_than_and(const js::Node* e) { return js::expression_precedence(*e) < js::Precedence::LogicalAnd; }

// The text a constant expression would have as a string, so `1` and `"1"` both give "1". Names,
// `null`, regular expressions and big integers give none.
std::optional<std::string> shape_static_text(const js::Node* e) {
  switch (e->kind) {
    case NodeKind::BooleanLiteral: return std::string(js::cast<js::BooleanLiteral>(e)->value ? "true" : "false");
    case NodeKind::NumericLiteral: return number_to_string(js::cast<js::NumericLiteral>(e)->value);
    case NodeKind::StringLiteral: return std::string(js::cast<js::StringLiteral>(e)->value);
    case NodeKind::TemplateLiteral: {
      const auto* t = js::cast<js::TemplateLiteral>(e);
      // With no expressions there is a single quasi that holds the whole text. It has no cooked
      // form when it contains an invalid escape, which is allowed in a tagged template.
      if (!t->expressions.empty() || t->quasis.empty() || !t->quasis[0]->has_cooked) return std::nullopt;
      return std::string(t->quasis[0]->cooked);
    }
    case NodeKind::UnaryExpression: {
      // Covers signed numbers, which are a unary operator around a literal: `-4` gives "-4". A
      // result that is not a number gives no text.
      std::optional<literal::LiteralValue> v = evaluate_in_scope(e, nullptr);
      if (v && v->is_number()) return number_to_string(v->as_number());
      return std::nullopt;
    }
    default: return std::nullopt;
  }
}

std::optional<std::string> shape_key(const js::ObjectProperty& p) {
  // A computed key gives none even when it is a constant such as `["a"]`; literal_sites is the one
  // that resolves computed keys.
  if (p.computed || !p.key) return std::nullopt;
  switch (p.key->kind) {
    case NodeKind::IdentifierName: return std::string(js::cast<js::Identifier>(p.key)->name);
    case NodeKind::StringLiteral: return std::string(js::cast<js::StringLiteral>(p.key)->value);
    case NodeKind::BigIntLiteral: {
      std::string_view raw = js::cast<js::BigIntLiteral>(p.key)->raw;
      // The suffix is not part of the property's name: the key `1n` names the property "1".
      if (!raw.empty() && raw.back() == 'n') raw.remove_suffix(1);
      return std::string(raw);
    }
    case NodeKind::NumericLiteral: return plain_decimal(js::cast<js::NumericLiteral>(p.key)->value);
    default: return std::nullopt;
  }
}

// The span covers the expression as written, with its parentheses and type wrappers, while the
// rest describes what is inside them: `(a as T)` is an Identifier with text "a" and a span that
// includes the brackets. A null expression gives a default shape.
ExprShape shape_at(const js::Node* expression, uint32_t depth) {
  ExprShape shape;
  if (!expression) return shape;
  shape.span = span_of(expression);
  const js::Node* e = js::skip_parens_and_type_wrappers(expression);
  // Tested after the span is set, so an expression nested too deeply still tells where it is,
  // though nothing else about it.
  if (!e || past_nesting_bound(depth)) return shape;
  shape.static_text = shape_static_text(e);
  // Both flags speak of the unwrapped expression: `(a || b)` is reported as looser, although its
  // span already includes a pair of parentheses.
  shape.binds_looser_than_add = looser_than_add(e);
  shape.binds_looser_than_and = looser_than_and(e);
  switch (e->kind) {
    case NodeKind::IdentifierReference:
      shape.kind = ExprShapeKind::Identifier;
      shape.text = std::string(js::cast<js::Identifier>(e)->name);
      break;
    case NodeKind::StringLiteral:
      shape.kind = ExprShapeKind::StringLiteral;
      shape.text = std::string(js::cast<js::StringLiteral>(e)->value);
      break;
    case NodeKind::BooleanLiteral:
    case NodeKind::NullLiteral:
    case NodeKind::NumericLiteral:
    case NodeKind::BigIntLiteral:
    case NodeKind::RegExpLiteral: shape.kind = ExprShapeKind::OtherLiteral; break;
    case NodeKind::TemplateLiteral: {
      const auto* t = js::cast<js::TemplateLiteral>(e);
      // A template without expressions counts as a literal, and it is the only OtherLiteral that
      // also gets a `text`. One with expressions carries no text at all.
      if (!t->expressions.empty()) {
        shape.kind = ExprShapeKind::Template;
      } else {
        shape.kind = ExprShapeKind::OtherLiteral;
        if (!t->quasis.empty() && t->quasis[0]->has_cooked) shape.text = std::string(t->quasis[0]->cooked);
      }
      break;
    }
    case NodeKind::ArrayExpression: {
      const auto* a = js::cast<js::ArrayExpression>(e);
      shape.kind = ExprShapeKind::Array;
      if (!a->elements.empty()) {
        // New elements go right behind the last one, before a trailing comma if there is one: with
        // `b` ending at offset 12, the offset is 12. `has_elements` tells the caller that
        // something already stands in front of the insertion point.
        shape.insert_offset = a->elements.back()->end;
        shape.has_elements = true;
        shape.can_insert = true;
      } else {
        // In an empty array the point is just before the closing bracket: `[]` spanning 10 to 12
        // gives 11. An end of 0 has no such place, and subtracting from it would wrap around, so
        // insertion is switched off.
        shape.insert_offset = e->end == 0 ? 0 : e->end - 1;
        shape.can_insert = e->end != 0;
      }
      break;
    }
    case NodeKind::ObjectExpression:
      shape.kind = ExprShapeKind::Object;
      // Each member adds one entry, in source order and even if it is neither a spread nor a
      // property, so the indexes of `properties` match those of the literal.
      for (const js::Node* member : js::cast<js::ObjectExpression>(e)->properties) {
        ExprShapeProperty property;
        property.span = span_of(member);
        if (const auto* s = js::dyn_cast<js::SpreadElement>(member)) {
          property.spread = shape_at(s->argument, depth + 1);
        } else if (const auto* p = js::dyn_cast<js::ObjectProperty>(member)) {
          property.key = shape_key(*p);
          property.value = shape_at(p->value, depth + 1);
          // Methods are marked as accessors too, along with getters and setters. Their value is
          // still described.
          property.accessor = p->method || p->property_kind != js::PropertyKind::Init;
        }
        shape.properties.push_back(std::move(property));
      }
      break;
    case NodeKind::ConditionalExpression: {
      const auto* c = js::cast<js::ConditionalExpression>(e);
      shape.kind = ExprShapeKind::Conditional;
      // The order is fixed: test, consequent, alternate. Users of the shape can tell the operands
      // apart by index alone.
      shape.operands.push_back(shape_at(c->test, depth + 1));
      shape.operands.push_back(shape_at(c->consequent, depth + 1));
      shape.operands.push_back(shape_at(c->alternate, depth + 1));
      break;
    }
    case NodeKind::LogicalExpression: {
      const auto* l = js::cast<js::LogicalExpression>(e);
      shape.kind = ExprShapeKind::Logical;
      shape.operands.push_back(shape_at(l->left, depth + 1));
      shape.operands.push_back(shape_at(l->right, depth + 1));
      switch (l->logical_operator) {
        case js::LogicalOperator::And: shape.logical_operator = LogicalShapeOperator::And; break;
        case js::LogicalOperator::Or: shape.logical_operator = LogicalShapeOperator::Or; break;
        case js::LogicalOperator::Coalesce: shape.logical_operator = LogicalShapeOperator::Coalesce; break;
      }
      break;
    }
    case NodeKind::CallExpression: {
      shape.kind = ExprShapeKind::Call;
      // Only the last name of the callee is kept: `css()` and `a.b.css()` both give "css". A
      // computed callee such as `a["css"]()` leaves the text empty.
      const js::Node* callee = js::skip_parens_and_type_wrappers(js::cast<js::CallExpression>(e)->callee);
      if (const auto* id = js::dyn_cast<js::Identifier>(callee)) {
        shape.text = std::string(id->name);
      } else if (const auto* m = js::dyn_cast<js::StaticMemberExpression>(callee); m && m->property) {
        shape.text = std::string(m->property->name);
      }
      break;
    }
    default: shape.kind = ExprShapeKind::Other; break;
  }
  return shape;
}

// Whether `child` is the operand of `parent` that the parent's text begins with.
bool is_first_operand(const js::Node* parent, const js::Node* child) {
  // Only forms whose text starts with the operand belong here. A prefix operator or a parenthesis
  // puts its own character first, so `!f()` and `(f())` fall to the default.
  switch (parent->kind) {
    case NodeKind::StaticMemberExpression: return js::cast<js::StaticMemberExpression>(parent)->object == child;
    case NodeKind::ComputedMemberExpression: return js::cast<js::ComputedMemberExpression>(parent)->object == child;
    case NodeKind::PrivateFieldExpression: return js::cast<js::PrivateFieldExpression>(parent)->object == child;
    case NodeKind::CallExpression: return js::cast<js::CallExpression>(parent)->callee == child;
    case NodeKind::TaggedTemplateExpression: return js::cast<js::TaggedTemplateExpression>(parent)->tag == child;
    case NodeKind::BinaryExpression: return js::cast<js::BinaryExpression>(parent)->left == child;
    case NodeKind::LogicalExpression: return js::cast<js::LogicalExpression>(parent)->left == child;
    case NodeKind::ConditionalExpression: return js::cast<js::ConditionalExpression>(parent)->test == child;
    case NodeKind::AssignmentExpression: return js::cast<js::AssignmentExpression>(parent)->left == child;
    case NodeKind::TSAsExpression: return js::cast<js::TSAsExpression>(parent)->expression == child;
    case NodeKind::TSSatisfiesExpression: return js::cast<js::TSSatisfiesExpression>(parent)->expression == child;
    case NodeKind::TSNonNullExpression: return js::cast<js::TSNonNullExpression>(parent)->expression == child;
    case NodeKind::TSInstantiationExpression:
      return js::cast<js::TSInstantiationExpression>(parent)->expression == child;
    case NodeKind::SequenceExpression: {
      const auto* s = js::cast<js::SequenceExpression>(parent);
      return !s->expressions.empty() && s->expressions[0] == child;
    }
    default: return false;
  }
}

// Declared ahead because walk_entry and walk_dynamic call each other.
void walk_dynamic(const EvalValue& value, std::vector<std::string>& path, std::vector<DynamicSite>& out, bool spread,
                  uint32_t depth);

void walk_entry(const DynamicEntry& entry, std::vector<std::string>& path, std::vector<DynamicSite>& out,
                uint32_t depth) {
  // Spread entries are walked in spread mode and with the path unchanged, since the keys they
  // bring belong to the receiving object itself.
  if (const auto* c = entry.get_if<DynamicEntry::ConditionalSpread>()) {
    walk_dynamic(c->consequent, path, out, true, depth + 1);
    walk_dynamic(c->alternate, path, out, true, depth + 1);
  } else if (const auto* g = entry.get_if<DynamicEntry::GuardedSpread>()) {
    walk_dynamic(g->value, path, out, true, depth + 1);
  } else if (const auto* f = entry.get_if<DynamicEntry::FallbackSpread>()) {
    walk_dynamic(f->value, path, out, true, depth + 1);
  } else if (const auto* o = entry.get_if<DynamicEntry::OpaqueEntry>(); o && o->from_property) {
    // Filed under the path of the object, with no key added. An opaque entry without
    // `from_property` adds no site.
    push_dynamic_site(DynamicSiteKind::DynamicEntry, path, o->span.start, o->span.end, out);
  }
}

// In spread mode (a value merged into an object by a spread) a choice keeps
// the mode for its branches, and an unknown or partial value adds no site of
// its own: the keys it brings are what the receiving object reports.
void walk_dynamic(const EvalValue& value, std::vector<std::string>& path, std::vector<DynamicSite>& out, bool spread,
                  uint32_t depth) {
  // Values below the bound are dropped without a mark, so the list of sites covers only what lies
  // above it.
  if (past_nesting_bound(depth)) return;
  switch (value.kind()) {
    case EvalValue::Kind::Object: {
      const auto& object = *value.get_if<EvalValue::Object>();
      for (const EvalProperty& p : object.properties) {
        path.push_back(p.key);
        // Spread mode ends at a named key, because the value under it is no longer merged. For a
        // spread of `c ? {a: x} : y` with `x` and `y` unknown, `x` becomes a site under `a` while
        // `y` adds none.
        walk_dynamic(p.value, path, out, false, depth + 1);
        path.pop_back();
      }
      for (const DynamicEntry& entry : object.dynamic_entries) walk_entry(entry, path, out, depth);
      return;
    }
    case EvalValue::Kind::Array: {
      const auto& elements = value.get_if<EvalValue::Array>()->elements;
      for (size_t i = 0; i < elements.size(); ++i) {
        // Indexes become path steps as decimal text: an unknown third element under `m` is
        // reported at "m", "2".
        path.push_back(std::to_string(i));
        walk_dynamic(elements[i], path, out, false, depth + 1);
        path.pop_back();
      }
      return;
    }
    case EvalValue::Kind::Conditional: {
      const auto& c = *value.get_if<EvalValue::Conditional>();
      // Both branches are walked under the same path, so one path can turn up in several sites;
      // duplicates are kept.
      if (c.consequent) walk_dynamic(*c.consequent, path, out, spread, depth + 1);
      if (c.alternate) walk_dynamic(*c.alternate, path, out, spread, depth + 1);
      return;
    }
    case EvalValue::Kind::Guarded:
      if (const auto& v = value.get_if<EvalValue::Guarded>()->value) walk_dynamic(*v, path, out, spread, depth + 1);
      return;
    case EvalValue::Kind::Alternatives:
      for (const EvalValue& item : value.get_if<EvalValue::Alternatives>()->values) {
        walk_dynamic(item, path, out, spread, depth + 1);
      }
      return;
    case EvalValue::Kind::Unknown: {
      if (spread) return;
      const Span s = value.get_if<EvalValue::Unknown>()->span;
      push_dynamic_site(DynamicSiteKind::NotStatic, path, s.start, s.end, out);
      return;
    }
    case EvalValue::Kind::Partial: {
      const auto& p = *value.get_if<EvalValue::Partial>();
      // The site for the whole value comes before the sites inside its known part, so an outer
      // place precedes the inner ones in `out`.
      if (!spread) push_dynamic_site(DynamicSiteKind::PartlyKnown, path, p.span.start, p.span.end, out);
      if (p.value) walk_dynamic(*p.value, path, out, spread, depth + 1);
      return;
    }
    // The remaining kinds hold nothing that this walk reports.
    default: return;
  }
}

// Declared ahead because literal_value_site calls it for nested literals and is itself called from
// it.
void literal_sites(const js::Node* expression, ScopeTables* scope, std::vector<std::string>& path,
                   std::vector<DynamicSite>& out, uint32_t depth);

// A nested literal is walked; any other value without static value is a site.
void literal_value_site(const js::Node* value, ScopeTables* scope, std::vector<std::string>& path,
                        std::vector<DynamicSite>& out, uint32_t depth) {
  const js::Node* inner = js::skip_parens_and_type_wrappers(value);
  // Nested literals are entered without first evaluating them as a whole, which narrows the
  // report: for `{a: 1, b: x}` with `x` unknown, only `b` is a site.
  if (inner && (inner->kind == NodeKind::ArrayExpression || inner->kind == NodeKind::ObjectExpression)) {
    literal_sites(inner, scope, path, out, depth + 1);
  } else if (!evaluate_in_scope(value, scope)) {
    // The span is that of the value as written, including parentheses and type wrappers that
    // `inner` has lost.
    push_dynamic_site(DynamicSiteKind::NotStatic, path, value->start, value->end, out);
  }
}

void literal_sites(const js::Node* expression, ScopeTables* scope, std::vector<std::string>& path,
                   std::vector<DynamicSite>& out, uint32_t depth) {
  if (past_nesting_bound(depth)) return;
  const js::Node* e = js::skip_parens_and_type_wrappers(expression);
  if (const auto* a = js::dyn_cast<js::ArrayExpression>(e)) {
    for (uint32_t i = 0; i < a->elements.size(); ++i) {
      const js::Node* element = a->elements[i];
      // Spreads and holes add no site, but they still take up an index: in `[...a, x]` the `x` is
      // found under "1".
      if (element->kind == NodeKind::SpreadElement || element->kind == NodeKind::Elision) continue;
      path.push_back(std::to_string(i));
      literal_value_site(element, scope, path, out, depth);
      path.pop_back();
    }
    return;
  }
  const auto* o = js::dyn_cast<js::ObjectExpression>(e);
  if (!o) return;
  for (const js::Node* member : o->properties) {
    const auto* p = js::dyn_cast<js::ObjectProperty>(member);
    // Object spreads are passed over like array spreads.
    if (!p) continue;
    if (p->method || p->property_kind != js::PropertyKind::Init) {
      // Getters, setters and methods have no static value. The site covers the whole member and is
      // filed under the object's path, without the member's name.
      push_dynamic_site(DynamicSiteKind::DynamicEntry, path, p->start, p->end, out);
      continue;
    }
    // A computed key is resolved through the scope, so `[k]` works when `k` has a known value.
    // When it does not, the whole property becomes one site and its value is not walked, as there
    // is no key to put on the path.
    std::optional<std::string> key = property_key_text(p->key, p->computed, scope);
    if (!key) {
      push_dynamic_site(DynamicSiteKind::DynamicEntry, path, p->start, p->end, out);
      continue;
    }
    path.push_back(std::move(*key));
    literal_value_site(p->value, scope, path, out, depth);
    path.pop_back();
  }
}

}  // namespace

// Accepts null and then returns a default shape.
ExprShape describe_expr_shape(const js::Node* expression) {
  StackAnchor anchor;
  return shape_at(expression, 0);
}

// Tells whether the call's text opens a statement or the body of an arrow function, the places
// where a leading `{` is read as a block. It climbs while the current node is the first thing in
// its parent: `css({}).x = 1;` goes through the member and the assignment to the statement and is
// true, while in `y = css({});` the call is on the right, so it is false.
bool starts_expression_statement(const js::Node* call) {
  const js::Node* current = call;
  // The climb is capped too; running out of steps or of parents gives false.
  for (uint32_t steps = 0; current && steps <= kMaxNestingDepth * 4; ++steps) {
    const js::Node* parent = current->parent;
    if (!parent) return false;
    if (parent->kind == NodeKind::ExpressionStatement) return true;
    // Only the body counts. A call in the parameters, as in `(a = css()) => a`, gives false.
    if (const auto* arrow = js::dyn_cast<js::ArrowFunctionExpression>(parent)) return arrow->body == current;
    // A ChainExpression adds no text of its own before its operand, so it is climbed through
    // without a check.
    if (parent->kind != NodeKind::ChainExpression && !is_first_operand(parent, current)) return false;
    current = parent;
  }
  return false;
}

// Looks at the direct parent alone and tells whether the slot is bounded by the syntax around it,
// so that a conditional or a `||` placed there needs no parentheses. Operands of operators, as in
// `a + b`, fall to the default. The expression itself must not be null.
bool takes_any_expression(const js::Node* expression) {
  const js::Node* parent = expression->parent;
  if (!parent) return false;
  switch (parent->kind) {
    case NodeKind::ParenthesizedExpression:
    case NodeKind::ExpressionStatement:
    case NodeKind::ArrayExpression:
    case NodeKind::SpreadElement:
    case NodeKind::ReturnStatement:
    case NodeKind::ThrowStatement:
    case NodeKind::SequenceExpression:
    case NodeKind::TemplateLiteral:
    case NodeKind::JSXExpressionContainer:
    case NodeKind::JSXSpreadAttribute:
    case NodeKind::ExportDefaultDeclaration:
    case NodeKind::YieldExpression:
    case NodeKind::IfStatement:
    case NodeKind::WhileStatement:
    case NodeKind::DoWhileStatement:
    case NodeKind::ForStatement:
    case NodeKind::SwitchStatement:
    case NodeKind::SwitchCase: return true;
    // Arguments are closed in by commas and brackets, but the callee is not: `a || b` put in front
    // of `(x)` without parentheses would call only `b`.
    case NodeKind::CallExpression: return js::cast<js::CallExpression>(parent)->callee != expression;
    case NodeKind::NewExpression: return js::cast<js::NewExpression>(parent)->callee != expression;
    case NodeKind::VariableDeclarator: return js::cast<js::VariableDeclarator>(parent)->init == expression;
    // Only the value qualifies; an expression used as the key does not.
    case NodeKind::ObjectProperty: return js::cast<js::ObjectProperty>(parent)->value == expression;
    case NodeKind::PropertyDefinition: return js::cast<js::PropertyDefinition>(parent)->value == expression;
    case NodeKind::ArrowFunctionExpression: return js::cast<js::ArrowFunctionExpression>(parent)->body == expression;
    case NodeKind::AssignmentExpression: return js::cast<js::AssignmentExpression>(parent)->right == expression;
    case NodeKind::AssignmentPattern: return js::cast<js::AssignmentPattern>(parent)->right == expression;
    // The test is left out because a conditional placed there would regroup: `a ? b : c ? x : y`
    // reads as `a ? b : (c ? x : y)`.
    case NodeKind::ConditionalExpression: return js::cast<js::ConditionalExpression>(parent)->test != expression;
    default: return false;
  }
}

// For a value that stands at `path` itself: if it is unknown as a whole, that gives one NotStatic
// site there.
void collect_dynamic_sites(const EvalValue& value, std::vector<std::string>& path, std::vector<DynamicSite>& out) {
  StackAnchor anchor;
  walk_dynamic(value, path, out, false, 0);
}

// For a value merged into the object at `path`: if it is unknown as a whole, nothing is added, and
// only unknown values under its named keys are reported.
void collect_spread_dynamic_sites(const EvalValue& value, std::vector<std::string>& path,
                                  std::vector<DynamicSite>& out) {
  StackAnchor anchor;
  walk_dynamic(value, path, out, true, 0);
}

// Works on the syntax, not on an evaluated value. An expression that is neither an array nor an
// object literal, such as a bare name, adds nothing even if it is unknown.
void collect_literal_dynamic_sites(const js::Node* expression, ScopeTables* scope, std::vector<std::string>& path,
                                   std::vector<DynamicSite>& out) {
  StackAnchor anchor;
  literal_sites(expression, scope, path, out, 0);
}

void push_dynamic_site(DynamicSiteKind kind, const std::vector<std::string>& path, uint32_t start, uint32_t end,
                       std::vector<DynamicSite>& out) {
  out.push_back({path, start, end, kind});
}

// Reads `a.b.c` as the root `a` with the names "b" and "c"; a bare `a` is a chain with no names.
// The root and the names point into the syntax tree, so the result must not outlive it.
std::optional<MemberChain> static_member_chain(const js::Node* expression) {
  std::vector<std::string_view> names;
  const js::Node* e = expression;
  while (const auto* m = js::dyn_cast<js::StaticMemberExpression>(e)) {
    // One optional link anywhere rejects the whole chain: `a?.b.c` gives none.
    if (m->optional || !m->property) return std::nullopt;
    names.push_back(m->property->name);
    e = m->object;
  }
  const auto* root = js::dyn_cast<js::Identifier>(e);
  // The Identifier class serves other node kinds as well, such as property names, so the kind is
  // checked too. A chain that starts at `this`, a call or a computed access ends here without a
  // result.
  if (!root || root->kind != NodeKind::IdentifierReference) return std::nullopt;
  // The tree has the last name outermost, so the loop collected "c" before "b".
  std::reverse(names.begin(), names.end());
  return MemberChain{root, std::move(names)};
}

// "colors" with "red" and "500" gives "colors.red.500", and no names give the base alone. An empty
// base still gets the dot, so the result then starts with one. Dots inside a name are not escaped.
std::string join_dotted_path(std::string_view base, const std::vector<std::string>& names) {
  std::string out(base);
  for (const std::string& n : names) {
    out.push_back('.');
    out += n;
  }
  return out;
}

}  // namespace korvo::extractor
