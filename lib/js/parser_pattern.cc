// Binding patterns: names, array and object patterns, defaults.
#include "lib/js/parser_impl.h"

namespace korvo::js::detail {

// ---------------------------------------------------------------- binding patterns

Pattern* Parser::parse_binding_pattern() {
  switch (tok_.kind) {
    case Tok::LBracket: return parse_array_binding_pattern();
    case Tok::LBrace: return parse_object_binding_pattern();
    default: return parse_binding_identifier();
  }
}

// The `=` shows up only after the pattern, so the AssignmentPattern is made later than its own
// left side and wrap() has to put it around p. In the default `in` is an operator again, even
// inside a `for` head, as in `for (let [a = b in c] of d)`.
Pattern* Parser::parse_binding_element() {
  const uint32_t start = tok_.start;
  Pattern* p = parse_binding_pattern();
  if (!at(Tok::Eq)) return p;
  advance();
  auto* ap = make<AssignmentPattern>(NodeKind::AssignmentPattern, start);
  wrap(ap, p);
  ap->left = p;
  CtxScope c(*this, 0, kNoIn);
  ap->right = parse_assignment();
  return finish(ap);
}

Pattern* Parser::parse_array_binding_pattern() {
  Nest nest(*this);
  auto* p = make<ArrayPattern>(NodeKind::ArrayPattern, tok_.start);
  advance();
  const size_t m = mark();
  // An element consumes its own comma, so a comma met here is a hole: `[a, , b]` gives a, Elision,
  // b, while the trailing comma of `[a,]` adds nothing. A rest element goes to p->rest, not into
  // the list.
  while (!at(Tok::RBracket)) {
    if (at(Tok::Comma)) {
      scratch_.push_back(make<Elision>(NodeKind::Elision, tok_.start));
      advance();
      continue;
    }
    if (at(Tok::Ellipsis)) {
      auto* rest = make<RestElement>(NodeKind::RestElement, tok_.start);
      advance();
      rest->argument = parse_binding_pattern();
      p->rest = finish(rest);
      if (at(Tok::Eq)) fail(tok_.start, tok_.end, "A rest element cannot have a default value");
      if (!at(Tok::RBracket)) fail(tok_.start, tok_.end, "A rest element must be last in a destructuring pattern");
      break;
    }
    // A plain name right before its `,` or `]`, the usual element.
    if (at(Tok::Identifier) && !tokens_) {
      const bool comma = right_after_token(',');
      if (comma || right_after_token(']')) {
        // Has to read tok_ before advance_onto() replaces it with the punctuator.
        Identifier* id = make_identifier_inline(NodeKind::BindingIdentifier, tok_);
        advance_onto(comma ? Tok::Comma : Tok::RBracket);
        check_binding_name(id);
        scratch_.push_back(id);
        if (comma) advance();
        continue;
      }
    }
    scratch_.push_back(parse_binding_element());
    if (!at(Tok::RBracket)) expect(Tok::Comma);
  }
  p->elements = take_list<Node>(m);
  expect(Tok::RBracket);
  return finish(p);
}

Pattern* Parser::parse_object_binding_pattern() {
  Nest nest(*this);
  auto* p = make<ObjectPattern>(NodeKind::ObjectPattern, tok_.start);
  advance();
  const size_t m = mark();
  while (!at(Tok::RBrace)) {
    if (at(Tok::Ellipsis)) {
      auto* rest = make<RestElement>(NodeKind::RestElement, tok_.start);
      advance();
      rest->argument = parse_binding_identifier();
      p->rest = finish(rest);
      if (!at(Tok::RBrace)) fail(tok_.start, tok_.end, "A rest element must be last in a destructuring pattern");
      break;
    }
    auto* bp = make<BindingProperty>(NodeKind::BindingProperty, tok_.start);
    // parse_property_key() moves past the key, but a shorthand needs its token again for
    // check_identifier(): in `{ if: x }` the word is a mere key, in `{ if }` it would also be a
    // binding.
    const Token key_tok = tok_;
    bp->key = parse_property_key(bp->computed, false);
    if (eat(Tok::Colon)) {
      bp->value = parse_binding_element();
    } else {
      if (bp->computed || bp->key->kind != NodeKind::IdentifierName) {
        fail_expected("`:`");
      }
      check_identifier(key_tok, true);
      bp->shorthand = true;
      // Key and value are separate nodes with kinds of their own, so the key is cloned. The clone
      // does not come from parse_binding_identifier(), which is why it is entered in bindings_ and
      // checked here.
      Identifier* id = clone(cast<Identifier>(bp->key));
      id->kind = NodeKind::BindingIdentifier;
      bindings_.push_back(id);
      check_binding_name(id);
      if (at(Tok::Eq)) {
        advance();
        auto* ap = make<AssignmentPattern>(NodeKind::AssignmentPattern, bp->start);
        wrap(ap, id);
        ap->left = id;
        CtxScope c(*this, 0, kNoIn);
        ap->right = parse_assignment();
        bp->value = finish(ap);
      } else {
        bp->value = id;
      }
    }
    scratch_.push_back(finish(bp));
    if (!at(Tok::RBrace)) expect(Tok::Comma);
  }
  p->properties = take_list<Node>(m);
  expect(Tok::RBrace);
  return finish(p);
}

}  // namespace korvo::js::detail
