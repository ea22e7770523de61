/*
 * Turns small JavaScript functions into PureFunction trees and runs them on literal values. A
 * fresh FunctionCompiler walks one function's parameters and body, gives each bound name a
 * numbered slot and builds expressions that evaluation later reads by slot number. A call inside a
 * body leads back through callee_function to another compilation, so compiling and callee lookup
 * recurse into each other. The entry points at the end resolve a callee, collect its arguments and
 * hand both to run. An empty result at one step passes up through the callers and ends the
 * attempt.
 */
#include "lib/extractor/pure_function_compile.h"

#include <string_view>
#include <utility>
#include <vector>

#include "lib/extractor/evaluate.h"
#include "lib/extractor/nesting.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/static_ops.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"

namespace korvo::extractor {
namespace {

using js::NodeKind;
using literal::LiteralValue;
using Expr = std::optional<PureExpr>;

// Evaluation reads child 0 as the left operand, object or value, and child 1 as the right operand,
// key or fallback, so the order of a and b matters.
PureExpr two(PureExpr::Kind kind, PureExpr a, PureExpr b, uint8_t op = 0) {
  std::vector<PureExpr> children;
  children.reserve(2);
  children.push_back(std::move(a));
  children.push_back(std::move(b));
  return PureExpr::of(kind, std::move(children), op);
}

PureExpr one(PureExpr::Kind kind, PureExpr a, uint8_t op = 0) {
  std::vector<PureExpr> children;
  children.push_back(std::move(a));
  return PureExpr::of(kind, std::move(children), op);
}

// Addition has no entry because expr gives it a node kind of its own, whose evaluation can join
// strings as well as add numbers. An operator that is not listed refuses the function that uses
// it.
std::optional<PureExpr::BinaryOp> binary_op(js::BinaryOperator op) {
  using B = js::BinaryOperator;
  using P = PureExpr::BinaryOp;
  switch (op) {
    case B::Subtraction: return P::Subtract;
    case B::Multiplication: return P::Multiply;
    case B::Division: return P::Divide;
    case B::Remainder: return P::Remainder;
    case B::Exponential: return P::Power;
    case B::Equality: return P::LooseEqual;
    case B::Inequality: return P::LooseNotEqual;
    case B::StrictEquality: return P::StrictEqual;
    case B::StrictInequality: return P::StrictNotEqual;
    case B::LessThan: return P::Less;
    case B::LessEqual: return P::LessEqual;
    case B::GreaterThan: return P::Greater;
    case B::GreaterEqual: return P::GreaterEqual;
    default: return std::nullopt;
  }
}

// Object and pattern keys: a name, a string or a number; no reference, no computed key.
std::optional<std::string> static_key(const js::Node* key) {
  if (!key || key->kind == NodeKind::IdentifierReference) return std::nullopt;
  return written_key_text(key);
}

// Slot numbers tie this class to evaluation: parameters take slots 0 to param_count - 1, and
// locals_[k] takes slot param_count + k. For ({ size: s = 4 }, b) => { const c = b; return s; }
// the pattern holds slot 0 and b slot 1, then s becomes local 0 in slot 2 and c local 1 in slot 3,
// and the body is a read of slot 2. Since compile moves the locals out, one instance serves one
// function.
class FunctionCompiler {
 public:
  FunctionCompiler(ScopeTables* tables, uint32_t& depth) : tables_(tables), depth_(depth) {}

  // The steps must keep their order: give each parameter a slot, unpack the object patterns into
  // locals, then compile the body. A refusal returns no partial function.
  std::optional<PureFunction> compile(const js::FormalParameters* params, const js::Node* body, bool expression_body) {
    NestingGuard guard(depth_);
    if (guard.exceeded()) return std::nullopt;
    PureFunction result;
    std::vector<const js::Node*> patterns;
    if (params) {
      for (const js::FormalParameter* p : params->items) {
        if (!p || p->rest || !p->binding) return std::nullopt;
        const js::Node* binding = p->binding;
        if (binding->kind != NodeKind::BindingIdentifier && binding->kind != NodeKind::ObjectPattern) {
          return std::nullopt;
        }
        // A default sees the earlier parameters only.
        if (p->initializer) {
          Expr d = expr(p->initializer);
          if (!d) return std::nullopt;
          result.param_defaults.emplace_back(std::move(*d));
        } else {
          // An empty default keeps param_defaults aligned with the parameter positions; evaluation
          // refuses when such a parameter gets no argument.
          result.param_defaults.emplace_back();
        }
        names_.push_back(binding->kind == NodeKind::BindingIdentifier ? js::cast<js::Identifier>(binding)->name
                                                                      : std::string_view());
        patterns.push_back(binding);
      }
    }
    result.param_count = result.param_defaults.size();
    // Patterns wait until all parameters have slots. Unpacking ({ a }, b) at once would put a in
    // slot 1, while evaluation fills slot 1 with the second argument.
    for (size_t i = 0; i < patterns.size(); ++i) {
      if (patterns[i]->kind == NodeKind::ObjectPattern && !bind_object(*js::cast<js::ObjectPattern>(patterns[i]), i)) {
        return std::nullopt;
      }
    }
    Expr compiled_body;
    if (expression_body) {
      compiled_body = expr(body);
    } else {
      compiled_body = block(js::dyn_cast<js::FunctionBody>(body));
    }
    if (!compiled_body) return std::nullopt;
    result.locals = std::move(locals_);
    result.body = std::move(*compiled_body);
    result.call_depth = call_depth_;
    return result;
  }

 private:
  uint64_t next_slot() const { return names_.size(); }

  // Accepts const and let declarations followed by one return with a value. Every statement before
  // the last must be such a declaration, so an if, a loop or a bare expression refuses the
  // function.
  Expr block(const js::FunctionBody* body) {
    if (!body || body->statements.empty()) return std::nullopt;
    const uint32_t n = body->statements.size();
    for (uint32_t i = 0; i + 1 < n; ++i) {
      const auto* decl = js::dyn_cast<js::VariableDeclaration>(body->statements[i]);
      if (!decl ||
          (decl->declaration_kind != js::VariableKind::Const && decl->declaration_kind != js::VariableKind::Let)) {
        return std::nullopt;
      }
      for (const js::VariableDeclarator* d : decl->declarations) {
        if (!d || !d->init) return std::nullopt;
        // The initializer is compiled before its names are bound, in source order, so const a = 1,
        // b = a finds the slot of a when b is compiled.
        Expr init = expr(d->init);
        if (!init || !bind_pattern(d->id, std::move(*init))) return std::nullopt;
      }
    }
    const auto* ret = js::dyn_cast<js::ReturnStatement>(body->statements[n - 1]);
    if (!ret || !ret->argument) return std::nullopt;
    return expr(ret->argument);
  }

  // Binds the names of one pattern to value, an expression over the slots known so far. For { a: {
  // b } } on slot 0, property a goes into a hidden local and b is bound to property b of that
  // local.
  bool bind_pattern(const js::Node* pattern, PureExpr value) {
    NestingGuard guard(depth_);
    if (guard.exceeded() || !pattern) return false;
    switch (pattern->kind) {
      case NodeKind::BindingIdentifier:
        names_.push_back(js::cast<js::Identifier>(pattern)->name);
        locals_.push_back(std::move(value));
        return true;
      case NodeKind::ObjectPattern: {
        uint64_t slot = 0;
        // A value that is already a slot is read in place. Any other expression goes into a hidden
        // local first, so that const { a, b } = f() holds one call of f and not one for each
        // property.
        if (value.kind == PureExpr::Kind::Slot) {
          slot = value.slot;
        } else {
          slot = next_slot();
          names_.emplace_back();
          locals_.push_back(std::move(value));
        }
        return bind_object(*js::cast<js::ObjectPattern>(pattern), slot);
      }
      case NodeKind::AssignmentPattern: {
        const auto* a = js::cast<js::AssignmentPattern>(pattern);
        // The default is compiled before the names on the left are bound, then wraps the value: {
        // s = 4 } becomes Default(Property s, 4), whose second child is evaluated when the first
        // gives null.
        Expr d = expr(a->right);
        if (!d) return false;
        return bind_pattern(a->left, two(PureExpr::Kind::Default, std::move(value), std::move(*d)));
      }
      default: return false;  // array patterns are outside the subset
    }
  }

  bool bind_object(const js::ObjectPattern& pattern, uint64_t slot) {
    if (pattern.rest) return false;
    for (const js::Node* member : pattern.properties) {
      const auto* p = js::dyn_cast<js::BindingProperty>(member);
      if (!p || p->computed) return false;
      std::optional<std::string> key = static_key(p->key);
      if (!key) return false;
      // Kind::Property differs from the Kind::Member of a written a.b: when an object lacks the
      // name it gives null, which lets a surrounding Default choose its fallback.
      PureExpr step = one(PureExpr::Kind::Property, PureExpr::of_slot(slot));
      step.name = std::move(*key);
      if (!bind_pattern(p->value, std::move(step))) return false;
    }
    return true;
  }

  // Searches from the newest name back, so a local shadows a parameter of the same name: with
  // names a, b, a the result for a is 2. Empty names belong to hidden slots and are skipped.
  std::optional<uint64_t> slot_named(std::string_view name) const {
    for (size_t i = names_.size(); i-- > 0;) {
      if (!names_[i].empty() && names_[i] == name) return i;
    }
    return std::nullopt;
  }

  // Puts the value of a name from outside the function into the tree as a constant. That constant
  // may hold alternatives, which evaluation tries one by one when the plain run gives no value.
  Expr module_value(std::optional<uint32_t> symbol) {
    if (!tables_ || !symbol) return std::nullopt;
    std::optional<LiteralValue> v = symbol_literal_value(*tables_, *symbol);
    if (!v) return std::nullopt;
    return PureExpr::of_literal(std::move(*v));
  }

  Expr expr(const js::Node* node) {
    node = js::skip_parens_and_type_wrappers(node);
    if (!node) return std::nullopt;
    NestingGuard guard(depth_);
    if (guard.exceeded()) return std::nullopt;
    switch (node->kind) {
      case NodeKind::BooleanLiteral:
        return PureExpr::of_literal(LiteralValue::boolean(js::cast<js::BooleanLiteral>(node)->value));
      case NodeKind::NullLiteral: return PureExpr::of_literal(LiteralValue::null());
      case NodeKind::NumericLiteral:
        return PureExpr::of_literal(LiteralValue::number(js::cast<js::NumericLiteral>(node)->value));
      case NodeKind::StringLiteral:
        return PureExpr::of_literal(LiteralValue::string(normalize_text(js::cast<js::StringLiteral>(node)->value)));
      case NodeKind::TemplateLiteral: {
        const auto* t = js::cast<js::TemplateLiteral>(node);
        PureExpr e = PureExpr::of(PureExpr::Kind::Template, {});
        // A template with n expressions has n + 1 text pieces, which evaluation joins in turn. A
        // piece without a cooked form keeps its raw spelling.
        for (const js::TemplateElement* q : t->quasis) {
          e.quasis.emplace_back(q->has_cooked ? q->cooked : q->raw);
        }
        for (const js::Node* x : t->expressions) {
          Expr c = expr(x);
          if (!c) return std::nullopt;
          e.children.push_back(std::move(*c));
        }
        return e;
      }
      case NodeKind::IdentifierReference: {
        const auto* id = js::cast<js::Identifier>(node);
        if (std::optional<uint64_t> slot = slot_named(id->name)) return PureExpr::of_slot(*slot);
        return module_value(tables_ ? tables_->symbol_of(id) : std::nullopt);
      }
      case NodeKind::ArrayExpression: {
        PureExpr e = PureExpr::of(PureExpr::Kind::Array, {});
        for (const js::Node* element : js::cast<js::ArrayExpression>(node)->elements) {
          if (element->kind == NodeKind::SpreadElement) return std::nullopt;
          // A hole keeps its place as null, so [1, , 3] has three children and the 3 stays at
          // index 2.
          if (element->kind == NodeKind::Elision) {
            e.children.push_back(PureExpr::of_literal(LiteralValue::null()));
            continue;
          }
          Expr c = expr(element);
          if (!c) return std::nullopt;
          e.children.push_back(std::move(*c));
        }
        return e;
      }
      case NodeKind::BinaryExpression: {
        const auto* b = js::cast<js::BinaryExpression>(node);
        std::optional<PureExpr::BinaryOp> op;
        const bool add = b->binary_operator == js::BinaryOperator::Addition;
        if (!add) {
          op = binary_op(b->binary_operator);
          if (!op) return std::nullopt;
        }
        Expr l = expr(b->left);
        if (!l) return std::nullopt;
        Expr r = expr(b->right);
        if (!r) return std::nullopt;
        if (add) return two(PureExpr::Kind::Add, std::move(*l), std::move(*r));
        return two(PureExpr::Kind::Binary, std::move(*l), std::move(*r), static_cast<uint8_t>(*op));
      }
      case NodeKind::UnaryExpression: {
        const auto* u = js::cast<js::UnaryExpression>(node);
        PureExpr::UnaryOp op;
        switch (u->unary_operator) {
          case js::UnaryOperator::Plus: op = PureExpr::UnaryOp::Plus; break;
          case js::UnaryOperator::Minus: op = PureExpr::UnaryOp::Minus; break;
          case js::UnaryOperator::LogicalNot: op = PureExpr::UnaryOp::Not; break;
          default: return std::nullopt;
        }
        Expr a = expr(u->argument);
        if (!a) return std::nullopt;
        return one(PureExpr::Kind::Unary, std::move(*a), static_cast<uint8_t>(op));
      }
      case NodeKind::LogicalExpression: {
        const auto* l = js::cast<js::LogicalExpression>(node);
        PureExpr::LogicalOp op = PureExpr::LogicalOp::And;
        if (l->logical_operator == js::LogicalOperator::Or) op = PureExpr::LogicalOp::Or;
        if (l->logical_operator == js::LogicalOperator::Coalesce) op = PureExpr::LogicalOp::Coalesce;
        Expr a = expr(l->left);
        if (!a) return std::nullopt;
        Expr b = expr(l->right);
        if (!b) return std::nullopt;
        return two(PureExpr::Kind::Logical, std::move(*a), std::move(*b), static_cast<uint8_t>(op));
      }
      case NodeKind::ConditionalExpression: {
        const auto* c = js::cast<js::ConditionalExpression>(node);
        Expr t = expr(c->test);
        if (!t) return std::nullopt;
        Expr a = expr(c->consequent);
        if (!a) return std::nullopt;
        Expr b = expr(c->alternate);
        if (!b) return std::nullopt;
        // Evaluation picks child 1 for a true test and child 2 for a false one. Both branches must
        // compile even though one of them runs.
        std::vector<PureExpr> children;
        children.push_back(std::move(*t));
        children.push_back(std::move(*a));
        children.push_back(std::move(*b));
        return PureExpr::of(PureExpr::Kind::Conditional, std::move(children));
      }
      case NodeKind::CallExpression: return call(*js::cast<js::CallExpression>(node));
      case NodeKind::StaticMemberExpression: {
        const auto* m = js::cast<js::StaticMemberExpression>(node);
        if (m->optional || !m->property) return std::nullopt;
        Expr o = expr(m->object);
        if (!o) return std::nullopt;
        PureExpr e = one(PureExpr::Kind::Member, std::move(*o));
        e.name = std::string(m->property->name);
        return e;
      }
      case NodeKind::ComputedMemberExpression: {
        const auto* m = js::cast<js::ComputedMemberExpression>(node);
        if (m->optional) return std::nullopt;
        Expr o = expr(m->object);
        if (!o) return std::nullopt;
        Expr k = expr(m->expression);
        if (!k) return std::nullopt;
        return two(PureExpr::Kind::Index, std::move(*o), std::move(*k));
      }
      case NodeKind::ObjectExpression: return object(*js::cast<js::ObjectExpression>(node));
      default: return std::nullopt;
    }
  }

  // The callee is resolved here and stored in the node, so evaluation needs no name lookup.
  // Without tables a call refuses, even when the callee is an inline function.
  Expr call(const js::CallExpression& c) {
    if (c.optional || !tables_) return std::nullopt;
    std::shared_ptr<const PureFunction> function = pure_function_of_expression(*tables_, c.callee);
    // call_depth is 0 for a function without calls and otherwise one more than its deepest callee:
    // calling functions of depth 0 and 3 gives 4. Refusing a callee at kMaxNestingDepth keeps the
    // stored depth from passing that limit.
    if (!function || function->call_depth >= kMaxNestingDepth) return std::nullopt;
    PureExpr e = PureExpr::of(PureExpr::Kind::Call, {});
    for (const js::Node* argument : c.arguments) {
      if (argument->kind == NodeKind::SpreadElement) return std::nullopt;
      Expr a = expr(argument);
      if (!a) return std::nullopt;
      e.children.push_back(std::move(*a));
    }
    // This has to precede the move below, which leaves function empty.
    call_depth_ = std::max(call_depth_, function->call_depth + 1);
    e.function = std::move(function);
    return e;
  }

  // Each entry has a layout that evaluation relies on: a spread has one part, a fixed key has key
  // set and the value as its one part, and a computed key has the key expression in part 0 and the
  // value in part 1.
  Expr object(const js::ObjectExpression& o) {
    PureExpr e = PureExpr::of(PureExpr::Kind::Object, {});
    for (const js::Node* member : o.properties) {
      PureEntry entry;
      if (member->kind == NodeKind::SpreadElement) {
        Expr s = expr(js::cast<js::SpreadElement>(member)->argument);
        if (!s) return std::nullopt;
        entry.spread = true;
        entry.parts.push_back(std::move(*s));
        e.entries.push_back(std::move(entry));
        continue;
      }
      const auto* p = js::dyn_cast<js::ObjectProperty>(member);
      if (!p || p->method || p->property_kind != js::PropertyKind::Init) return std::nullopt;
      if (p->computed) {
        Expr k = expr(p->key);
        if (!k) return std::nullopt;
        entry.parts.push_back(std::move(*k));
      } else {
        entry.key = static_key(p->key);
        if (!entry.key) return std::nullopt;
      }
      Expr v;
      // In { a } the name is key and value at once. Slots are tried first; with no slot and no
      // tables v stays empty and the check below refuses.
      if (p->shorthand) {
        const auto* id = js::dyn_cast<js::Identifier>(p->value);
        if (!id) return std::nullopt;
        if (std::optional<uint64_t> slot = slot_named(id->name)) {
          v = PureExpr::of_slot(*slot);
        } else if (tables_) {
          v = module_value(tables_->root_binding(id->name));
        }
      } else {
        v = expr(p->value);
      }
      if (!v) return std::nullopt;
      entry.parts.push_back(std::move(*v));
      e.entries.push_back(std::move(entry));
    }
    return e;
  }

  // May be null; module constants and calls are then refused, and names resolve to slots alone.
  ScopeTables* tables_;
  uint32_t& depth_;
  std::vector<std::string_view> names_;
  std::vector<PureExpr> locals_;
  uint32_t call_depth_ = 0;
};

// Makes a new compiler for each function, so slots start at 0 and no slot of an enclosing
// compilation is visible. An arrow called inside a compiled body therefore cannot read the outer
// function's parameters through slots.
template <class F>
auto with_compiler(ScopeTables* tables, F&& f) {
  return with_nesting_count(tables, [&](uint32_t& depth) {
    FunctionCompiler e(tables, depth);
    return f(e);
  });
}

std::shared_ptr<const PureFunction> shared(std::optional<PureFunction> f) {
  if (!f) return nullptr;
  return std::make_shared<const PureFunction>(std::move(*f));
}

// An inline function, or with tables a name that holds one.
std::shared_ptr<const PureFunction> callee_function(const js::Node* expression, ScopeTables* tables) {
  const js::Node* e = js::skip_parens_and_type_wrappers(expression);
  if (!e) return nullptr;
  if (e->kind == NodeKind::ArrowFunctionExpression || e->kind == NodeKind::FunctionExpression) {
    return shared(compile_function_value(e, tables));
  }
  if (tables && e->kind == NodeKind::IdentifierReference) {
    if (std::optional<uint32_t> symbol = tables->symbol_of(e)) return symbol_pure_function(*tables, *symbol);
  }
  return nullptr;
}

// Evaluation goes on counting from where the file's walkers stand, and
// charges what it copies to the file's value budget.
std::optional<LiteralValue> run(const PureFunction& function, const std::vector<LiteralValue>& args,
                                ScopeTables* tables, Span at) {
  if (!tables) return evaluate_pure_call(function, args, 0);
  std::optional<LiteralValue> result = evaluate_pure_call(function, args, tables->depth(), &tables->value_budget());
  if (!result) tables->report_value_budget(at);
  return result;
}

}  // namespace

std::optional<PureFunction> compile_function(const js::Function& function, ScopeTables* tables) {
  // An async function or a generator hands its caller a promise or an iterator, so the value of
  // its return expression cannot stand for the call.
  if (function.is_async || function.generator || !function.body) return std::nullopt;
  return with_compiler(tables, [&](FunctionCompiler& c) { return c.compile(function.params, function.body, false); });
}

std::optional<PureFunction> compile_arrow_function(const js::ArrowFunctionExpression& arrow, ScopeTables* tables) {
  if (arrow.is_async || !arrow.body) return std::nullopt;
  return with_compiler(tables,
                       [&](FunctionCompiler& c) { return c.compile(arrow.params, arrow.body, arrow.expression); });
}

std::optional<PureFunction> compile_function_value(const js::Node* expression, ScopeTables* tables) {
  const js::Node* e = js::skip_parens_and_type_wrappers(expression);
  if (const auto* arrow = js::dyn_cast<js::ArrowFunctionExpression>(e)) return compile_arrow_function(*arrow, tables);
  // js::Function also covers declarations, so the kind test is what limits this branch to function
  // expressions.
  if (const auto* f = js::dyn_cast<js::Function>(e); f && f->kind == NodeKind::FunctionExpression) {
    return compile_function(*f, tables);
  }
  return std::nullopt;
}

std::shared_ptr<const PureFunction> pure_function_of_expression(ScopeTables& tables, const js::Node* expression) {
  return callee_function(expression, &tables);
}

// The callee is resolved first, so an unknown function costs no argument evaluation. A spread
// refuses because it would shift the positions after it by a number of places that is not known
// here.
std::optional<LiteralValue> call_pure_function_literal(const js::CallExpression& call, ScopeTables& tables) {
  if (call.optional) return std::nullopt;
  std::shared_ptr<const PureFunction> function = callee_function(call.callee, &tables);
  if (!function) return std::nullopt;
  std::vector<LiteralValue> args;
  args.reserve(call.arguments.size());
  for (const js::Node* argument : call.arguments) {
    if (argument->kind == NodeKind::SpreadElement) return std::nullopt;
    std::optional<LiteralValue> v = evaluate_in_scope(argument, &tables);
    if (!v) return std::nullopt;
    args.push_back(std::move(*v));
  }
  return run(*function, args, &tables, span_of(&call));
}

// With no arguments, each parameter needs a default: (x = 2) => x gives 2, while (x) => 1 gives
// nothing although x is unused. A null expression yields no function and so no value.
std::optional<LiteralValue> call_pure_thunk(const js::Node* expression, ScopeTables* tables) {
  std::shared_ptr<const PureFunction> function = callee_function(expression, tables);
  if (!function) return std::nullopt;
  return run(*function, {}, tables, expression ? span_of(expression) : Span{});
}

}  // namespace korvo::extractor
