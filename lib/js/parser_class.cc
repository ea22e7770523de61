// Classes and decorators: heads, bodies and members.
#include <algorithm>

#include "lib/js/parser_impl.h"

namespace korvo::js::detail {

// ---------------------------------------------------------------- classes

List<Decorator> Parser::parse_decorators() {
  // scratch_ is one stack shared by nested lists, so the mark notes where this list starts and
  // take_list collects only what was pushed after it. With no `@` ahead the result is an empty
  // list.
  const size_t m = mark();
  while (at(Tok::At)) scratch_.push_back(parse_decorator());
  return take_list<Decorator>(m);
}

List<Decorator> Parser::parse_decorators_after(List<Decorator> before) {
  if (before.empty()) return parse_decorators();
  // An arena list is not extended in place: the earlier decorators are pushed again ahead of the
  // new ones. `@a export @b class C {}` gives a, b, and this source order lets parse_class take
  // decorators[0] as the earliest.
  const size_t m = mark();
  for (Decorator* d : before) scratch_.push_back(d);
  while (at(Tok::At)) scratch_.push_back(parse_decorator());
  return take_list<Decorator>(m);
}

// Accepts a parenthesized expression or a dotted name, then optional type arguments and at most
// one call. `@a.b(1)` becomes a call whose callee is the member a.b; anything after that call is
// left for the caller.
Decorator* Parser::parse_decorator() {
  Nest nest(*this);
  auto* d = make<Decorator>(NodeKind::Decorator, tok_.start);
  advance();  // @
  // The inner expression starts after the `@`, while the Decorator node itself starts on it.
  const uint32_t start = tok_.start;
  CtxScope c(*this, kInDecorator, 0);
  Expression* e;
  if (at(Tok::LParen)) {
    e = parse_paren_expression();
  } else {
    e = parse_identifier_reference();
    uint32_t links = 0;
    while (at(Tok::Dot)) {
      // The loop adds a tree level per link without recursing, so Nest does not see the growth.
      // `a.b.c` is two members deep, and the count keeps a very long chain within the depth limit.
      check_depth(++links);
      advance();
      if (at(Tok::PrivateName)) {
        e = finish(parse_private_field(start, e));
        continue;
      }
      auto* m = make<StaticMemberExpression>(NodeKind::StaticMemberExpression, start);
      wrap(m, e);
      m->object = e;
      m->property = parse_identifier_name();
      e = finish(m);
    }
  }
  TSTypeParameterInstantiation* type_args = nullptr;
  // Type arguments are read before their owner is known: in `@f<T>(x)` they belong to the call, in
  // a bare `@f<T>` to an instantiation node.
  if (ts_ && at(Tok::Less)) type_args = try_parse_type_arguments_in_expression();
  if (at(Tok::LParen)) {
    auto* call = make<CallExpression>(NodeKind::CallExpression, start);
    wrap(call, e);
    call->callee = e;
    call->type_arguments = type_args;
    parse_arguments(call->arguments);
    e = finish(call);
  } else if (type_args) {
    auto* i = make<TSInstantiationExpression>(NodeKind::TSInstantiationExpression, start);
    wrap(i, e);
    i->expression = e;
    i->type_arguments = type_args;
    e = finish(i);
  }
  d->expression = e;
  return finish(d);
}

Class* Parser::parse_class(NodeKind kind, uint32_t start, List<Decorator> decorators, bool abstract, bool declare,
                           bool require_name) {
  Nest nest(*this);
  auto* cls = make<Class>(kind, start);
  if (!decorators.empty()) {
    wrap(cls, decorators[0]);
    // Decorators written before `export` are still the class's: its span holds them.
    cls->start = std::min(start, decorators[0]->start);
  }
  cls->decorators = decorators;
  cls->abstract = abstract;
  // Inside an ambient context a class counts as declared even without its own `declare`.
  cls->declare = declare || has(kAmbient);
  expect(Tok::Class);
  // Class code is strict from the name onward, heritage included. kInDecorator is cleared because
  // a class nested in a decorator's expression has ordinary code inside it.
  CtxScope c(*this, kStrict | kInClass, kInDecorator);
  // Keywords that are not reserved may name a class. In TypeScript `class implements B {}` is an
  // unnamed class with a heritage clause, so `implements` is not taken as the name.
  if ((at_identifier() || at(Tok::Yield) || at(Tok::Await) ||
       (is_keyword(tok_.kind) && !is_reserved_word(tok_.kind))) &&
      !(ts_ && at_contextual(Tok::Implements))) {
    cls->id = parse_binding_identifier();
  } else if (require_name) {
    fail(tok_.start, tok_.end, "A class declaration needs a name");
  }
  if (ts_ && (at(Tok::Less) || at(Tok::Shl))) cls->type_parameters = parse_type_parameters();
  bool derived = false;
  if (eat(Tok::Extends)) {
    derived = true;
    const uint32_t sstart = tok_.start;
    Expression* super_class;
    {
      // The heritage takes a `new` or primary expression plus its member and call tail, never a
      // binary operator, so the `{` that follows is left to open the body. A surrounding `for`
      // head's ban on `in` is lifted here.
      CtxScope s(*this, 0, kNoIn);
      if (at(Tok::New)) {
        super_class = parse_new();
      } else {
        super_class = parse_primary();
      }
      super_class = parse_call_tail(super_class, sstart, false);
    }
    // For `extends Base<T>` the tail yields an instantiation node, which is split into Base and
    // <T>. In `extends f<T>()` the outer node is a call, so T stays with that call.
    if (auto* inst = dyn_cast<TSInstantiationExpression>(super_class); inst && inst->expression) {
      // `extends Base<T>` reads as type arguments of the superclass.
      cls->super_type_arguments = inst->type_arguments;
      super_class = inst->expression;
      discard(inst);
    }
    cls->super_class = super_class;
    // Two adjacent `<` lex as a single Shl token, as when the first argument is a generic function
    // type: `<<U>(x: U) => U>`. Testing Less alone would miss it.
    if (ts_ && (at(Tok::Less) || at(Tok::Shl))) cls->super_type_arguments = parse_type_arguments();
  }
  if (ts_ && at_contextual(Tok::Implements)) {
    advance();
    cls->implements = parse_heritage_list(NodeKind::TSClassImplements);
  }
  cls->body = parse_class_body(derived);
  return finish(cls);
}

ClassBody* Parser::parse_class_body(bool derived) {
  auto* body = make<ClassBody>(NodeKind::ClassBody, tok_.start);
  expect(Tok::LBrace);
  const size_t m = mark();
  bool has_constructor = false;
  while (!at(Tok::RBrace)) {
    if (eat(Tok::Semicolon)) continue;
    Node* member = parse_class_member(derived);
    // Only constructors with a body count, so TypeScript overload signatures may precede the
    // implementation. A second body is reported at its key, and the member still joins the list.
    if (auto* md = dyn_cast<MethodDefinition>(member);
        md && md->method_kind == MethodKind::Constructor && md->value->body) {
      if (has_constructor) report_node(md->key, "A class can only have one constructor");
      has_constructor = true;
    }
    scratch_.push_back(member);
  }
  body->body = take_list<Node>(m);
  expect(Tok::RBrace);
  return finish(body);
}

// Reads decorators, modifiers, then `async`, `*`, `get` or `set`, then the key. What follows the
// key decides the node: `(` or `<` makes a method, anything else a field. The start is taken
// before the decorators, so the member's span covers them.
Node* Parser::parse_class_member(bool derived) {
  Nest nest(*this);
  const uint32_t start = tok_.start;
  List<Decorator> decorators;
  if (at(Tok::At)) decorators = parse_decorators();
  bool is_static = false, abstract = false, is_override = false, readonly = false, declare = false, accessor = false;
  Accessibility accessibility = Accessibility::None;
  // A modifier word is the member's name when what follows cannot continue a member.
  auto modifier_follows = [&](bool allow_newline) {
    // In `static = 1` or `readonly;` the next token cannot begin a key, so the word itself is the
    // key. For words that forbid a newline, `readonly` alone on a line is a field and the next
    // line starts another member.
    const Ahead n = peek();
    if (!allow_newline && n.newline_before) return false;
    return is_property_name_start(n) || n.kind == Tok::Star || n.kind == Tok::LBrace || n.kind == Tok::At;
  };
  // A modifier each member may write once; most are TypeScript's only.
  auto take_modifier = [&](Tok kind, bool typescript_only, bool& written) {
    // A repeated word falls through to become the key: `readonly readonly;` is a readonly field
    // named readonly.
    if ((typescript_only && !ts_) || !at(kind) || written || !modifier_follows(false)) return false;
    written = true;
    advance();
    return true;
  };
  for (;;) {
    // A word spelled with a Unicode escape cannot act as a modifier, so it is left to be the key.
    if (tok_.escaped) break;
    if (at(Tok::Static) && !is_static && modifier_follows(true)) {
      if (peek().kind == Tok::LBrace) {
        // A static block.
        advance();
        auto* block = make<StaticBlock>(NodeKind::StaticBlock, start);
        if (!decorators.empty()) wrap(block, decorators[0]);
        advance();  // {
        // Raising the base to the current label count hides labels around the class, so a `break
        // outer` in the block cannot reach them. The old base comes back after the body.
        const uint32_t saved_base = label_base_;
        label_base_ = static_cast<uint32_t>(labels_.size());
        {
          // A static block runs as its own function-like body: `super.x` is allowed, but `return`,
          // `await`, `yield`, `super()` and jumps to an outer loop or switch are not.
          CtxScope c(*this, kStaticBlock | kSuperProperty | kDisallowAwaitIdent,
                     kAwait | kYield | kReturn | kIteration | kSwitch | kTopLevel | kSuperCall | kInFunction);
          block->body = parse_statement_list(Tok::RBrace);
        }
        label_base_ = saved_base;
        expect(Tok::RBrace);
        if (!decorators.empty()) report(start, prev_end_, "Decorators cannot be applied to a static block");
        return finish(block);
      }
      is_static = true;
      advance();
      continue;
    }
    if (ts_ && (at(Tok::Public) || at(Tok::Private) || at(Tok::Protected)) && accessibility == Accessibility::None &&
        modifier_follows(false)) {
      accessibility = at(Tok::Public)    ? Accessibility::Public
                      : at(Tok::Private) ? Accessibility::Private
                                         : Accessibility::Protected;
      advance();
      continue;
    }
    if (take_modifier(Tok::Abstract, true, abstract) || take_modifier(Tok::Override, true, is_override) ||
        take_modifier(Tok::Readonly, true, readonly) || take_modifier(Tok::Declare, true, declare) ||
        take_modifier(Tok::Accessor, false, accessor)) {
      continue;
    }
    break;
  }
  if (ts_ && at(Tok::LBracket)) {
    // `[k: string]: T` and the computed key `[k]` both open with a bracket. When the attempt
    // yields null, parsing goes on to the key below.
    if (TSIndexSignature* sig = try_parse_index_signature(start, readonly, is_static)) {
      if (!decorators.empty()) report(start, sig->end, "Decorators cannot be applied to an index signature");
      expect_semicolon();
      return sig;
    }
  }
  bool is_async = false, generator = false;
  MethodKind kind = MethodKind::Method;
  if (at_contextual(Tok::Async) && !accessor) {
    const Ahead n = peek();
    // `async` followed by a newline is a field of that name, and `async()` is a method of that
    // name.
    if (!n.newline_before && (is_property_name_start(n) || n.kind == Tok::Star)) {
      is_async = true;
      advance();
    }
  }
  if (at(Tok::Star)) {
    generator = true;
    advance();
  }
  if (!is_async && !generator && !accessor && (at_contextual(Tok::Get) || at_contextual(Tok::Set))) {
    const Ahead n = peek();
    // No newline test here, unlike `async`: `get` on one line and `x() {}` on the next still form
    // a getter for x. `get() {}` is a plain method named get.
    if (is_property_name_start(n)) {
      kind = at(Tok::Get) ? MethodKind::Get : MethodKind::Set;
      advance();
    }
  }
  bool computed = false;
  const Token key_tok = tok_;
  Node* key = parse_property_key(computed, true);
  // The quoted "constructor" counts as well as the bare name, but the computed `["constructor"]`
  // is an ordinary key.
  const bool named_constructor =
      !computed && ((key->kind == NodeKind::IdentifierName && cast<Identifier>(key)->name == "constructor") ||
                    (key->kind == NodeKind::StringLiteral && cast<StringLiteral>(key)->value == "constructor"));
  const bool named_prototype =
      !computed && ((key->kind == NodeKind::IdentifierName && cast<Identifier>(key)->name == "prototype") ||
                    (key->kind == NodeKind::StringLiteral && cast<StringLiteral>(key)->value == "prototype"));
  (void)key_tok;
  bool optional = false;
  if (ts_ && at(Tok::Question)) {
    optional = true;
    advance();
  }
  if (at(Tok::LParen) || at(Tok::Less) || at(Tok::Shl)) {
    auto* md = make<MethodDefinition>(NodeKind::MethodDefinition, start);
    wrap(md, decorators.empty() ? key : decorators[0]);
    md->decorators = decorators;
    md->key = key;
    md->computed = computed;
    md->is_static = is_static;
    md->accessibility = accessibility;
    md->optional = optional;
    md->is_override = is_override;
    md->abstract = abstract;
    uint32_t flags = kFnMethod;
    if (is_async) flags |= kFnAsync;
    if (generator) flags |= kFnGenerator;
    if (kind == MethodKind::Get) flags |= kFnGetter;
    if (kind == MethodKind::Set) flags |= kFnSetter;
    // `static constructor() {}` stays an ordinary method. A `get constructor()` is reported yet
    // still recorded as the constructor, so it also counts in parse_class_body's duplicate check.
    if (named_constructor && !is_static) {
      if (kind != MethodKind::Method || is_async || generator) {
        report_node(key, "A constructor cannot be a getter, setter, async or generator method");
      }
      kind = MethodKind::Constructor;
      flags |= kFnConstructor;
      if (derived) flags |= kFnDerived;
    }
    // A class already has a fixed `prototype` property of its own, which a static member cannot
    // redefine.
    if (is_static && named_prototype) report_node(key, "A static method cannot be named `prototype`");
    md->method_kind = kind;
    // The function node starts at its type parameters or `(`, while the MethodDefinition covers
    // the key as well.
    auto* fn = make<Function>(NodeKind::FunctionExpression, tok_.start);
    fn->is_async = is_async;
    fn->generator = generator;
    fn->declare = declare;
    parse_function_rest(fn, flags, true);
    // Overload signatures and abstract methods have no body, so they end as a field does.
    if (!fn->body) expect_semicolon();
    md->value = finish(fn);
    return finish(md);
  }
  // From here on the member is a field, which cannot carry these prefixes: `get x;` fails for want
  // of a `(`.
  if (kind != MethodKind::Method || is_async || generator) {
    fail_expected("`(`");
  }
  auto* pd = make<PropertyDefinition>(accessor ? NodeKind::AccessorProperty : NodeKind::PropertyDefinition, start);
  wrap(pd, decorators.empty() ? key : decorators[0]);
  pd->decorators = decorators;
  pd->key = key;
  pd->computed = computed;
  pd->is_static = is_static;
  pd->declare = declare;
  pd->readonly = readonly;
  pd->optional = optional;
  pd->abstract = abstract;
  pd->is_override = is_override;
  pd->accessibility = accessibility;
  // Unlike for methods, `static` makes no difference here: `static constructor = 1` is reported
  // too.
  if (named_constructor) report_node(key, "A class field cannot be named `constructor`");
  if (is_static && named_prototype) report_node(key, "A static field cannot be named `prototype`");
  if (ts_ && at(Tok::Bang) && !tok_.newline_before) {
    pd->definite = true;
    advance();
  }
  if (ts_) pd->type_annotation = try_parse_type_annotation();
  if (eat(Tok::Eq)) {
    // An initializer is evaluated like a method body of its own, so outer labels, `await`, `yield`
    // and `super()` are out of reach while `super.x` works. Clearing kNoIn lets `a = b in c` parse
    // in a class inside a `for` head.
    const uint32_t saved_base = label_base_;
    label_base_ = static_cast<uint32_t>(labels_.size());
    CtxScope c(*this, kClassField | kSuperProperty | kDisallowAwaitIdent,
               kAwait | kYield | kReturn | kIteration | kSwitch | kTopLevel | kSuperCall | kNoIn);
    pd->value = parse_assignment();
    label_base_ = saved_base;
  }
  expect_semicolon();
  return finish(pd);
}

}  // namespace korvo::js::detail
