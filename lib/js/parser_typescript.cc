// TypeScript types and declarations.
#include <cctype>

#include "lib/js/parser_impl.h"

namespace korvo::js::detail {
namespace {

// A template because callers pass both the current token and the result of `peek()`; it needs
// nothing but a `kind` field. Reserved words such as `extends` fail the test, which is what lets
// callers tell `infer U` or `type T` from a plain use of the first word.
template <class T>
bool is_type_name_token(const T& t) {
  return t.kind == Tok::Identifier || is_contextual_keyword(t.kind) || is_strict_reserved_word(t.kind) ||
         t.kind == Tok::Yield || t.kind == Tok::Await;
}

// Writes `out` only when it returns true, so a caller that ignores the result must set a default
// first. `intrinsic` is left out on purpose of matching here: parse_type_alias accepts it in one
// position.
bool keyword_type(Tok k, TypeKeyword& out) {
  switch (k) {
    case Tok::Any: out = TypeKeyword::Any; return true;
    case Tok::Unknown: out = TypeKeyword::Unknown; return true;
    case Tok::NumberKw: out = TypeKeyword::Number; return true;
    case Tok::BigIntKw: out = TypeKeyword::BigInt; return true;
    case Tok::BooleanKw: out = TypeKeyword::Boolean; return true;
    case Tok::StringKw: out = TypeKeyword::String; return true;
    case Tok::SymbolKw: out = TypeKeyword::Symbol; return true;
    case Tok::ObjectKw: out = TypeKeyword::Object; return true;
    case Tok::Never: out = TypeKeyword::Never; return true;
    case Tok::Undefined: out = TypeKeyword::Undefined; return true;
    case Tok::Void: out = TypeKeyword::Void; return true;
    case Tok::Null: out = TypeKeyword::Null; return true;
    default: return false;
  }
}

// Bytes such as `|`, `&`, `[`, `.` and `<` are absent because each can continue a type. `=` also
// covers the start of `=>`, and `>` the start of `>>`.
bool ends_plain_type(unsigned char c) {
  return c == ';' || c == ',' || c == ')' || c == ']' || c == '}' || c == '=' || c == '>';
}

}  // namespace

// The first character after the current token, skipping spaces and tabs only.
static char char_after(const Parser& p) {
  // Token offsets include `base_offset`, while `text` is indexed from zero, so the offset is taken
  // off before indexing. A line break is returned as the character found, and the end of the text
  // gives `'\0'`.
  const std::string_view text = p.lex_.text();
  size_t i = p.tok_.end - p.options_.base_offset;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  return i < text.size() ? text[i] : '\0';
}

// The node is made while the `:` is still the current token, so its span includes the colon: in
// `x: T` the annotation starts at 1 and the type at 3.
TSTypeAnnotation* Parser::parse_type_annotation() {
  auto* a = make<TSTypeAnnotation>(NodeKind::TSTypeAnnotation, tok_.start);
  expect(Tok::Colon);
  a->type_annotation = parse_type();
  return finish(a);
}

// `intro` is `:` for signatures and `=>` for function types, and the span includes it. Predicates
// such as `x is T` are accepted through this path, while parse_type_annotation goes straight to
// parse_type.
TSTypeAnnotation* Parser::parse_return_type(Tok intro) {
  auto* a = make<TSTypeAnnotation>(NodeKind::TSTypeAnnotation, tok_.start);
  expect(intro);
  a->type_annotation = parse_type_predicate_or_type();
  return finish(a);
}

// Compares raw text and leaves the lexer where it is, so a failed test has nothing to undo. Spaces
// and tabs are skipped; a line break stops the match.
bool Parser::is_word_next_on_line(std::string_view word) const {
  const std::string_view text = lex_.text();
  size_t i = tok_.end - options_.base_offset;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i + word.size() > text.size() || text.compare(i, word.size(), word) != 0) return false;
  const size_t after = i + word.size();
  if (after == text.size()) return true;
  const unsigned char c = static_cast<unsigned char>(text[after]);
  // The word must end here: `is` matches in `x is T` but not in `x isFoo`. Bytes from 0x80 up
  // belong to non-ASCII characters and are treated as part of a longer name.
  return !(std::isalnum(c) || c == '_' || c == '$' || c >= 0x80);
}

// Handles `x is T`, `asserts x` and `asserts x is T`, with `this` allowed in place of `x`. When
// `asserts` is true, that word must be the current token, and `start` is its offset.
TSType* Parser::parse_type_predicate(uint32_t start, bool asserts) {
  auto* p = make<TSTypePredicate>(NodeKind::TSTypePredicate, start);
  p->asserts = asserts;
  if (asserts) advance();
  if (at(Tok::This)) {
    auto* t = make<TSThisType>(NodeKind::TSThisType, tok_.start);
    advance();
    p->parameter_name = finish(t);
  } else {
    p->parameter_name = parse_identifier_name();
  }
  if (at_contextual(Tok::Is) && !tok_.newline_before) {
    advance();
    // Made after `is` has been consumed, so this annotation spans just the type, unlike those that
    // begin at their `:` or `=>`.
    auto* ann = make<TSTypeAnnotation>(NodeKind::TSTypeAnnotation, tok_.start);
    ann->type_annotation = parse_type();
    p->type_annotation = finish(ann);
  } else if (!asserts) {
    // The type may be left out after `asserts x`, but without `asserts` the `is` is what makes
    // this a predicate, so its absence is an error.
    fail_expected("`is`");
  }
  return finish(p);
}

TSType* Parser::parse_type_predicate_or_type() {
  const uint32_t start = tok_.start;
  if (at_contextual(Tok::Asserts)) {
    // `asserts` is also a legal type name. It opens a predicate only if a name other than `is`
    // follows on the same line, so `asserts | T` goes on to parse_type.
    const Ahead n = peek();
    if (!n.newline_before && is_identifier_name(n.kind) && n.kind != Tok::Is) return parse_type_predicate(start, true);
  }
  // `x is T`: look for "is" on the same line without lexing ahead.
  if (is_identifier_name(tok_.kind) && tok_.kind != Tok::Asserts && is_word_next_on_line("is")) {
    return parse_type_predicate(start, false);
  }
  return parse_type();
}

// Tries the cheap cases first: a lone name or keyword, then a simple array. After those come
// function and constructor types, then a union, which may turn out to be the check type of a
// conditional. Precedence runs downwards from here: conditional, union, intersection, type
// operator, postfix, primary.
TSType* Parser::parse_type() {
  Nest nest(*this);
  CtxScope c(*this, kInType, 0);
  // A keyword type or a plain name right before `;` `,` `)` `]` `}` `=` or `>`
  // is the whole type: no suffix, operator or conditional can follow it.
  size_t next;
  // `next` receives the index in the text of the byte that was found, so comparing it with the end
  // of the token tells whether the two touch.
  const unsigned char b = next_byte(next);
  if (ends_plain_type(b)) {
    TypeKeyword kw;
    // Mostly `;` `,` `)` `]` or `}` comes right after the name.
    const bool onto = kNextByte.ends_operand[b] && next == tok_.end - options_.base_offset;
    // Since the next byte is neither `.` nor `<`, the name is neither qualified nor given type
    // arguments, and the reference can be built here from one token.
    if (at(Tok::Identifier)) {
      if (onto) {
        auto* r = make<TSTypeReference>(NodeKind::TSTypeReference, tok_.start);
        r->type_name = make_identifier(NodeKind::IdentifierReference, tok_);
        advance_onto(kNextByte.punctuator[b]);
        return finish(r);
      }
      return parse_type_reference();
    }
    // A keyword spelled with an escape does not count as a keyword type. It goes on to the general
    // path, where parse_primary_type reads it as a type reference.
    if (!tok_.escaped && keyword_type(tok_.kind, kw)) {
      if (onto) {
        auto* k = make<TSKeywordType>(NodeKind::TSKeywordType, tok_.start);
        k->keyword = kw;
        advance_onto(kNextByte.punctuator[b]);
        return finish(k);
      }
      return parse_keyword_type();
    }
  }
  // `T[]` or `string[]` right before one of those bytes: an array of a plain type.
  if (b == '[' && next == tok_.end - options_.base_offset && !tokens_) {
    // A null result means that no node was made and no token consumed, so the general path can
    // start from the same token.
    if (TSType* a = plain_array_type(next)) return a;
  }
  const uint32_t start = tok_.start;
  // `<<` is tested beside `<` because the lexer may join two opening brackets into one token;
  // parse_type_parameters splits it again.
  if (at(Tok::Less) || at(Tok::Shl)) return parse_function_type(start, false, false);
  if (at(Tok::New)) return parse_function_type(start, true, false);
  if (at_contextual(Tok::Abstract) && peek().kind == Tok::New) return parse_function_type(start, true, true);
  if (at(Tok::LParen)) {
    // A `(` can open a parameter list or a parenthesized type. When three tokens cannot settle it,
    // the function type is attempted, and on failure the same `(` is read by parse_union_type.
    switch (function_type_lookahead()) {
      case Tri::True: return parse_function_type(start, false, false);
      case Tri::Unknown:
        if (TSType* f = try_parse([&] { return parse_function_type(start, false, false); })) return f;
        break;
      case Tri::False: break;
    }
  }
  TSType* t = parse_union_type();
  // An `extends` on a new line does not continue the type. With kNoConditionalType set, the
  // `extends` is left for the caller, which is parsing an `extends` clause or an `infer`
  // constraint.
  if (!has(kNoConditionalType) && !tok_.newline_before && at(Tok::Extends)) {
    advance();
    auto* cond = make<TSConditionalType>(NodeKind::TSConditionalType, start);
    // The check type was made before its parent. wrap is given both, because the node table is
    // expected in pre-order with the parent first.
    wrap(cond, t);
    cond->check_type = t;
    {
      // The extends type may not itself be a bare conditional, so that the `?` that follows
      // belongs to this one. Parentheses, brackets and braces clear the flag again for the types
      // inside them.
      CtxScope no(*this, kNoConditionalType, 0);
      cond->extends_type = parse_type();
    }
    expect(Tok::Question);
    {
      // Both branches accept conditionals even when this one is nested. In `A extends B ? C : D
      // extends E ? F : G`, the false branch parses `D extends E ? F : G` as a second conditional.
      CtxScope yes(*this, 0, kNoConditionalType);
      cond->true_type = parse_type();
      expect(Tok::Colon);
      cond->false_type = parse_type();
    }
    return finish(cond);
  }
  return t;
}

// `bracket` is the index of `[` in the text, not a token offset. The tests all come before the
// first make, so returning null leaves nothing behind. `T[]` before `;` passes; `T[][]`, `T[K]`
// and `T[] | U` fail one of the byte tests and take the general path.
TSType* Parser::plain_array_type(size_t bracket) {
  const std::string_view text = lex_.text();
  if (bracket + 1 >= text.size() || text[bracket + 1] != ']') return nullptr;
  size_t after = bracket + 2;
  while (after < text.size() && (text[after] == ' ' || text[after] == '\t')) ++after;
  if (after >= text.size() || !ends_plain_type(static_cast<unsigned char>(text[after]))) return nullptr;
  TypeKeyword kw = TypeKeyword::Any;
  const bool name = at(Tok::Identifier);
  if (!name && (tok_.escaped || !keyword_type(tok_.kind, kw))) return nullptr;
  // Made in the order the general path leaves after wrapping the element.
  auto* a = make<TSArrayType>(NodeKind::TSArrayType, tok_.start);
  TSType* element;
  if (name) {
    auto* r = make<TSTypeReference>(NodeKind::TSTypeReference, tok_.start);
    r->type_name = make_identifier(NodeKind::IdentifierReference, tok_);
    element = r;
  } else {
    auto* k = make<TSKeywordType>(NodeKind::TSKeywordType, tok_.start);
    k->keyword = kw;
    element = k;
  }
  advance_onto(Tok::LBracket);
  // The element is finished once the current token is `[`, so its span ends with the name; the
  // array is finished after `]` has been passed.
  a->element_type = finish(element);
  advance_onto(Tok::RBracket);
  advance();
  return finish(a);
}

// Reads three tokens past the `(` and answers from them alone. True and False are final for
// parse_type; Unknown asks it to try the parse and fall back.
Parser::Tri Parser::function_type_lookahead() {
  // tok_ is "(": `(a: T) =>`, `(a) =>`, `() =>` and `(...a) =>` start function types, `(A | B)` does not.
  Tok k[3];
  peek_kinds(k, 3);
  if (k[0] == Tok::RParen || k[0] == Tok::Ellipsis) return Tri::True;
  // `({ a }: T) => U` and `({ a: T })` both begin this way, as do array patterns and tuples, and
  // telling them apart may take more than three tokens.
  if (k[0] == Tok::LBracket || k[0] == Tok::LBrace) return Tri::Unknown;
  // `this` is admitted because it can be a parameter name, as in `(this: T) => U`.
  if (!is_identifier_kind(k[0]) && k[0] != Tok::This) return Tri::False;
  switch (k[1]) {
    case Tok::Colon:
    case Tok::Comma:
    case Tok::Question:
    case Tok::Eq: return Tri::True;
    // `(a)` alone is a parenthesized type; with `=>` after it, it is a parameter list with one
    // untyped parameter.
    case Tok::RParen: return k[2] == Tok::Arrow ? Tri::True : Tri::False;
    default: return Tri::False;
  }
}

// Serves `(x: T) => U`, `new (x: T) => U` and `abstract new () => U`. `start` is the offset of the
// first of these tokens, and the current token must still be that one, since the keywords are
// consumed here.
TSType* Parser::parse_function_type(uint32_t start, bool constructor, bool abstract) {
  auto* f = make<TSFunctionType>(constructor ? NodeKind::TSConstructorType : NodeKind::TSFunctionType, start);
  f->abstract = abstract;
  if (abstract) advance();
  if (constructor) expect(Tok::New);
  // This scope lasts until the method returns, so the return type may be a conditional even when
  // the function type stands in an `extends` clause.
  CtxScope c(*this, 0, kNoConditionalType);
  if (at(Tok::Less) || at(Tok::Shl)) f->type_parameters = parse_type_parameters();
  f->params = parse_formal_parameters(true, 0);
  if (!at(Tok::Arrow)) fail_expected("`=>`");
  f->return_type = parse_return_type(Tok::Arrow);
  return finish(f);
}

// A single member is returned as it is, so `A` and `| A` both give the node for `A` with no union
// around it. `start` is taken before a leading `|`, so the span of a real union covers it.
TSType* Parser::parse_union_type() {
  const uint32_t start = tok_.start;
  const bool leading = eat(Tok::Pipe);
  TSType* first = parse_intersection_type();
  if (!at(Tok::Pipe)) {
    if (!leading) return first;
  }
  // scratch_ is a stack shared by the list parsers. Each notes its height first and takes back
  // what lies above it, so lists nested in a member do not disturb this one.
  const size_t m = mark();
  scratch_.push_back(first);
  while (eat(Tok::Pipe)) scratch_.push_back(parse_intersection_type());
  if (scratch_.size() - m == 1) {
    // The entry must be dropped by hand here, since take_list is not reached; left in place it
    // would end up in the list of an enclosing parser.
    scratch_.resize(m);
    return first;
  }
  auto* u = make<TSUnionType>(NodeKind::TSUnionType, start);
  // Only the first member is wrapped around, as it is the start of the children already parsed
  // when the union node is made.
  wrap(u, first);
  u->types = take_list<TSType>(m);
  return finish(u);
}

// Works like parse_union_type one level down, so `&` binds tighter: `A | B & C` is a union of `A`
// and the intersection `B & C`.
TSType* Parser::parse_intersection_type() {
  const uint32_t start = tok_.start;
  const bool leading = eat(Tok::Amp);
  TSType* first = parse_type_operator();
  if (!at(Tok::Amp) && !leading) return first;
  const size_t m = mark();
  scratch_.push_back(first);
  while (eat(Tok::Amp)) scratch_.push_back(parse_type_operator());
  if (scratch_.size() - m == 1) {
    scratch_.resize(m);
    return first;
  }
  auto* u = make<TSIntersectionType>(NodeKind::TSIntersectionType, start);
  wrap(u, first);
  u->types = take_list<TSType>(m);
  return finish(u);
}

// The operand is parsed by the same method, so operators stack from the right, and `[]` binds
// tighter: `keyof T[]` is `keyof` applied to `T[]`.
TSType* Parser::parse_type_operator() {
  const uint32_t start = tok_.start;
  if (!tok_.escaped && (at(Tok::Keyof) || at(Tok::Unique) || at(Tok::Readonly))) {
    const Ahead n = peek();
    // `keyof` alone (a type named keyof) does not take an operand.
    if (n.kind != Tok::RParen && n.kind != Tok::Comma && n.kind != Tok::Greater && n.kind != Tok::RBracket &&
        n.kind != Tok::Semicolon && n.kind != Tok::Eq && n.kind != Tok::Pipe && n.kind != Tok::Amp &&
        n.kind != Tok::EndOfFile && n.kind != Tok::Dot) {
      // Counts the recursion below, so a long run such as `keyof keyof keyof T` is subject to the
      // nesting limit.
      Nest nest(*this);
      auto* op = make<TSTypeOperator>(NodeKind::TSTypeOperator, start);
      op->type_operator = at(Tok::Keyof)    ? TypeOperator::Keyof
                          : at(Tok::Unique) ? TypeOperator::Unique
                                            : TypeOperator::Readonly;
      advance();
      op->type_annotation = parse_type_operator();
      return finish(op);
    }
  }
  if (at_contextual(Tok::Infer)) {
    const Ahead n = peek();
    // `infer` is an operator only in front of a name. Otherwise, as in `infer | T`, it is read as
    // a type name.
    if (is_type_name_token(n)) return parse_infer_type();
  }
  return parse_postfix_type();
}

TSType* Parser::parse_infer_type() {
  const uint32_t start = tok_.start;
  advance();  // infer
  auto* infer = make<TSInferType>(NodeKind::TSInferType, start);
  auto* tp = make<TSTypeParameter>(NodeKind::TSTypeParameter, tok_.start);
  tp->name = parse_binding_identifier();
  if (at(Tok::Extends) && !tok_.newline_before) {
    // `infer U extends C` unless the extends starts a conditional type: `infer U extends C ? X : Y`.
    const bool outer_no_conditional = has(kNoConditionalType);
    const Snapshot s = snapshot();
    advance();
    TSType* constraint;
    {
      CtxScope c(*this, kNoConditionalType, 0);
      constraint = parse_type();
    }
    // In `T extends infer U extends string ? X : Y` the outer `extends` clause has set the flag,
    // so `string` is the constraint and the `?` belongs to the outer conditional. In `(infer U
    // extends C ? X : Y)` the flag is clear and a `?` follows, so the parser returns to `extends`
    // and parse_type builds a conditional that checks `infer U`.
    if (outer_no_conditional || !at(Tok::Question)) {
      tp->constraint = constraint;
    } else {
      rewind(s);
    }
  }
  infer->type_parameter = finish(tp);
  return finish(infer);
}

// Builds from the left: `T[K][]` is an array of `T[K]`, and the nodes share the start of `T`. A
// `[` on a new line is left alone, because in a type body without semicolons it can open the next
// member.
TSType* Parser::parse_postfix_type() {
  const uint32_t start = tok_.start;
  TSType* t = parse_primary_type();
  uint32_t n = 0;
  while (!tok_.newline_before && at(Tok::LBracket)) {
    // The tree gets one level deeper per suffix although nothing recurses here, so the depth is
    // counted by hand.
    check_depth(++n);
    advance();
    if (eat(Tok::RBracket)) {
      auto* a = make<TSArrayType>(NodeKind::TSArrayType, start);
      wrap(a, t);
      a->element_type = t;
      t = finish(a);
      continue;
    }
    auto* ia = make<TSIndexedAccessType>(NodeKind::TSIndexedAccessType, start);
    wrap(ia, t);
    ia->object_type = t;
    {
      // The brackets delimit the index, so a conditional type inside cannot take the `?` of an
      // outer one.
      CtxScope c(*this, 0, kNoConditionalType);
      ia->index_type = parse_type();
    }
    expect(Tok::RBracket);
    t = finish(ia);
  }
  return t;
}

// The current token must be one that keyword_type accepts; both callers check this, so the initial
// `Any` serves merely as a starting value.
TSType* Parser::parse_keyword_type() {
  TypeKeyword kw = TypeKeyword::Any;
  keyword_type(tok_.kind, kw);
  auto* k = make<TSKeywordType>(NodeKind::TSKeywordType, tok_.start);
  k->keyword = kw;
  advance();
  return finish(k);
}

// `-1` becomes a unary minus over the number literal, and both that expression and the literal
// type start at the `-`.
TSType* Parser::parse_literal_type() {
  const uint32_t start = tok_.start;
  auto* lit = make<TSLiteralType>(NodeKind::TSLiteralType, start);
  if (at(Tok::Minus)) {
    auto* u = make<UnaryExpression>(NodeKind::UnaryExpression, start);
    u->unary_operator = UnaryOperator::Minus;
    advance();
    u->argument = parse_primary();
    lit->literal = finish(u);
  } else if (at(Tok::NoSubstitutionTemplate)) {
    lit->literal = parse_template(false);
  } else {
    lit->literal = parse_primary();
  }
  return finish(lit);
}

// Picks the form of the type from its first token. A case that breaks out of the switch falls to
// the name test below, and what fails that too is reported as a missing type.
TSType* Parser::parse_primary_type() {
  const uint32_t start = tok_.start;
  switch (tok_.kind) {
    case Tok::Any:
    case Tok::Unknown:
    case Tok::NumberKw:
    case Tok::BigIntKw:
    case Tok::BooleanKw:
    case Tok::StringKw:
    case Tok::SymbolKw:
    case Tok::ObjectKw:
    case Tok::Never:
    case Tok::Undefined:
    case Tok::Void:
    case Tok::Null:
      // A keyword with a `.` after it is the first part of a qualified name, so it breaks out and
      // becomes a type reference.
      if (!tok_.escaped && char_after(*this) != '.') return parse_keyword_type();
      break;
    case Tok::This: {
      advance();
      return finish(make<TSThisType>(NodeKind::TSThisType, start));
    }
    case Tok::Typeof: return parse_typeof_type();
    case Tok::Import: return parse_import_type(false, start);
    case Tok::String:
    case Tok::Number:
    case Tok::BigInt:
    case Tok::True:
    case Tok::False:
    case Tok::NoSubstitutionTemplate: return parse_literal_type();
    case Tok::Minus:
      // In a type, `-` has meaning only in front of a number or bigint; anything else ends in the
      // error below.
      if (peek().kind != Tok::Number && peek().kind != Tok::BigInt) break;
      return parse_literal_type();
    case Tok::TemplateHead: return parse_template_literal_type();
    case Tok::LBrace: return parse_type_literal_or_mapped();
    case Tok::LBracket: return parse_tuple_type();
    case Tok::LParen: return parse_parenthesized_type();
    // parse_type has already handled these tokens at the start of a type. They get here as later
    // operands, for example `new () => B` in `A | new () => B`.
    case Tok::Less:
    case Tok::Shl: return parse_function_type(start, false, false);
    case Tok::New: return parse_function_type(start, true, false);
    default: break;
  }
  // `void` and `null` are named separately for the cases that left the switch, such as a following
  // `.` or an escaped spelling.
  if (is_type_name_token(tok_) || at(Tok::Void) || at(Tok::Null)) return parse_type_reference();
  fail_expected("a type");
}

TSType* Parser::parse_parenthesized_type() {
  auto* p = make<TSParenthesizedType>(NodeKind::TSParenthesizedType, tok_.start);
  advance();
  {
    // The closing `)` ends the inner type, so `A extends (B extends C ? D : E) ? F : G` can hold a
    // conditional in its extends type.
    CtxScope c(*this, 0, kNoConditionalType);
    p->type_annotation = parse_type();
  }
  expect(Tok::RParen);
  return finish(p);
}

// Builds from the left: `A.B.C` has `A.B` as its left side and `C` as its right. The first name is
// an IdentifierReference and the later ones are plain names, so just the first refers to a
// binding.
Node* Parser::parse_entity_name(bool allow_reserved) {
  (void)allow_reserved;
  const uint32_t start = tok_.start;
  Node* left;
  if (at(Tok::This)) {
    auto* t = make<ThisExpression>(NodeKind::ThisExpression, start);
    advance();
    left = finish(t);
  } else {
    if (!is_identifier_name(tok_.kind)) fail_expected("a name");
    left = make_identifier(NodeKind::IdentifierReference, tok_);
    advance();
  }
  uint32_t n = 0;
  while (at(Tok::Dot)) {
    // A long dotted name deepens the tree without recursion, so the loop counts its own depth.
    check_depth(++n);
    advance();
    auto* q = make<TSQualifiedName>(NodeKind::TSQualifiedName, start);
    wrap(q, left);
    q->left = left;
    if (at(Tok::PrivateName)) {
      // `typeof this.#field`
      Token t = tok_;
      q->right = make_identifier(NodeKind::IdentifierName, t);
      advance();
    } else {
      q->right = parse_identifier_name();
    }
    left = finish(q);
  }
  return left;
}

TSType* Parser::parse_type_reference() {
  auto* r = make<TSTypeReference>(NodeKind::TSTypeReference, tok_.start);
  r->type_name = parse_entity_name(true);
  // A `<` on the next line is not taken as type arguments: in a type body it may open a call
  // signature such as `<T>(x: T): U`.
  if ((at(Tok::Less) || at(Tok::Shl)) && !tok_.newline_before) r->type_arguments = parse_type_arguments();
  return finish(r);
}

TSType* Parser::parse_typeof_type() {
  const uint32_t start = tok_.start;
  advance();  // typeof
  // For `typeof import("m")` the import type has to be parsed first; `start` is handed over so
  // that the query around it begins at `typeof`.
  if (at(Tok::Import)) return parse_import_type(true, start);
  auto* q = make<TSTypeQuery>(NodeKind::TSTypeQuery, start);
  q->expr_name = parse_entity_name(true);
  if ((at(Tok::Less) || at(Tok::Shl)) && !tok_.newline_before) q->type_arguments = parse_type_arguments();
  return finish(q);
}

// The import node starts at the `import` token, while `start` is used for the query that wraps it
// when `is_typeof` is true.
TSType* Parser::parse_import_type(bool is_typeof, uint32_t start) {
  auto* it = make<TSImportType>(NodeKind::TSImportType, tok_.start);
  advance();  // import
  expect(Tok::LParen);
  {
    CtxScope c(*this, 0, kNoConditionalType);
    it->argument = parse_type();
    // After the comma either an options object or the closing `)` may follow, so both
    // `import("m",)` and `import("m", { },)` are accepted.
    if (eat(Tok::Comma) && !at(Tok::RParen)) {
      it->options = cast<ObjectExpression>(parse_object_literal());
      eat(Tok::Comma);
    }
  }
  expect(Tok::RParen);
  if (eat(Tok::Dot)) {
    const uint32_t qstart = tok_.start;
    Node* left = parse_identifier_name();
    while (eat(Tok::Dot)) {
      auto* q = make<TSQualifiedName>(NodeKind::TSQualifiedName, qstart);
      wrap(q, left);
      q->left = left;
      q->right = parse_identifier_name();
      left = finish(q);
    }
    it->qualifier = left;
  }
  // Type arguments are stored on the import type even under `typeof`, where the query gets no
  // arguments of its own.
  if ((at(Tok::Less) || at(Tok::Shl)) && !tok_.newline_before) it->type_arguments = parse_type_arguments();
  finish(it);
  if (!is_typeof) return it;
  auto* q = make<TSTypeQuery>(NodeKind::TSTypeQuery, start);
  wrap(q, it);
  q->expr_name = it;
  return finish(q);
}

TSType* Parser::parse_template_literal_type() {
  auto* t = make<TSTemplateLiteralType>(NodeKind::TSTemplateLiteralType, tok_.start);
  // The shared template parser returns an expression node. Its two lists are moved to the type
  // node first, then the temporary node is discarded so that it does not stay in the node table.
  TemplateLiteral* lit = parse_template_parts(false, true);
  t->quasis = lit->quasis;
  t->types = lit->expressions;
  discard(lit);
  return finish(t);
}

TSType* Parser::parse_tuple_type() {
  auto* t = make<TSTupleType>(NodeKind::TSTupleType, tok_.start);
  advance();  // [
  CtxScope c(*this, 0, kNoConditionalType);
  const size_t m = mark();
  while (!at(Tok::RBracket)) {
    const uint32_t start = tok_.start;
    // A label needs a `:` after the name, or `?` and then `:`. So `[a?: T]` has a named member,
    // while `[a?]` holds the optional type `a`.
    auto named = [&]() -> bool {
      if (!is_identifier_name(tok_.kind)) return false;
      const Ahead n = peek();
      if (n.kind == Tok::Colon) return true;
      return n.kind == Tok::Question && peek2().kind == Tok::Colon;
    };
    if (at(Tok::Ellipsis)) {
      advance();
      auto* rest = make<TSRestType>(NodeKind::TSRestType, start);
      // In `...rest: T[]` the label belongs to a named member inside the rest type, and that
      // member starts at the label, not at the dots.
      if (named()) {
        auto* member = make<TSNamedTupleMember>(NodeKind::TSNamedTupleMember, tok_.start);
        member->label = parse_identifier_name();
        if (eat(Tok::Question)) member->optional = true;
        expect(Tok::Colon);
        member->element_type = parse_type();
        rest->type_annotation = finish(member);
      } else {
        rest->type_annotation = parse_type();
      }
      scratch_.push_back(finish(rest));
    } else if (named()) {
      auto* member = make<TSNamedTupleMember>(NodeKind::TSNamedTupleMember, start);
      member->label = parse_identifier_name();
      if (eat(Tok::Question)) member->optional = true;
      expect(Tok::Colon);
      member->element_type = parse_type();
      scratch_.push_back(finish(member));
    } else {
      TSType* type = parse_type();
      // parse_type leaves a `?` that follows a complete type, so the optional node is put around
      // the type afterwards.
      if (at(Tok::Question)) {
        advance();
        auto* opt = make<TSOptionalType>(NodeKind::TSOptionalType, start);
        wrap(opt, type);
        opt->type_annotation = type;
        type = finish(opt);
      }
      scratch_.push_back(type);
    }
    // The comma is required between elements and allowed after the last, since the loop tests for
    // `]` again before parsing more.
    if (!at(Tok::RBracket)) expect(Tok::Comma);
  }
  t->element_types = take_list<Node>(m);
  expect(Tok::RBracket);
  return finish(t);
}

TSType* Parser::parse_type_literal_or_mapped() {
  const uint32_t start = tok_.start;
  {
    // A mapped type starts `{ [+|-]readonly? [ K in`.
    const Lexer::State s = lex_.save();
    const size_t errors = errors_.size();
    Token t;
    lex_.next(t);
    if (t.kind == Tok::Plus || t.kind == Tok::Minus) lex_.next(t);
    if (t.kind == Tok::Readonly) lex_.next(t);
    bool mapped = false;
    if (t.kind == Tok::LBracket) {
      lex_.next(t);
      if (is_identifier_name(t.kind)) {
        lex_.next(t);
        mapped = t.kind == Tok::In;
      }
    }
    lex_.restore(s);
    // Errors recorded during the scan are dropped, because the same tokens are lexed again by the
    // real parse and would otherwise be reported twice.
    errors_.resize(errors);
    if (mapped) return parse_mapped_type(start);
  }
  auto* lit = make<TSTypeLiteral>(NodeKind::TSTypeLiteral, start);
  advance();  // {
  // kInType is cleared for the body itself; parse_type sets it again for the types of the members.
  CtxScope c(*this, 0, kNoConditionalType | kInType);
  parse_type_members(lit->members, Tok::RBrace);
  expect(Tok::RBrace);
  return finish(lit);
}

// Relies on the scan in parse_type_literal_or_mapped having seen `[`, a name and `in`. The key is
// stored as a type parameter whose constraint is the type after `in`.
TSType* Parser::parse_mapped_type(uint32_t start) {
  auto* m = make<TSMappedType>(NodeKind::TSMappedType, start);
  advance();  // {
  CtxScope c(*this, 0, kNoConditionalType);
  if (at(Tok::Plus) || at(Tok::Minus)) {
    // The sign is kept apart from the bare word: `+readonly` gives Plus, `-readonly` gives Minus
    // and `readonly` gives True. The `?` further down is recorded the same way.
    m->readonly = at(Tok::Plus) ? MappedModifier::Plus : MappedModifier::Minus;
    advance();
    if (!at_contextual(Tok::Readonly)) fail_expected("`readonly`");
    advance();
  } else if (at_contextual(Tok::Readonly)) {
    m->readonly = MappedModifier::True;
    advance();
  }
  expect(Tok::LBracket);
  auto* tp = make<TSTypeParameter>(NodeKind::TSTypeParameter, tok_.start);
  tp->name = make_identifier(NodeKind::BindingIdentifier, tok_);
  if (!is_identifier_name(tok_.kind)) fail_unexpected();
  advance();
  expect(Tok::In);
  tp->constraint = parse_type();
  m->type_parameter = finish(tp);
  if (at_contextual(Tok::As)) {
    advance();
    m->name_type = parse_type();
  }
  expect(Tok::RBracket);
  if (at(Tok::Plus) || at(Tok::Minus)) {
    m->optional = at(Tok::Plus) ? MappedModifier::Plus : MappedModifier::Minus;
    advance();
    expect(Tok::Question);
  } else if (eat(Tok::Question)) {
    m->optional = MappedModifier::True;
  }
  if (at(Tok::Colon)) {
    advance();
    // Stored as a bare type, without the TSTypeAnnotation node that members of a type literal have
    // around theirs.
    m->type_annotation = parse_type();
  }
  if (!eat(Tok::Semicolon)) eat(Tok::Comma);
  expect(Tok::RBrace);
  return finish(m);
}

// Members are separated by `,`, `;` or a line break, and the last needs none. The loop also stops
// at the end of the file, leaving the caller's check for the closing token to report it.
void Parser::parse_type_members(List<Node>& out, Tok end) {
  const size_t m = mark();
  while (!at(end) && !at(Tok::EndOfFile)) {
    scratch_.push_back(parse_type_member());
    if (eat(Tok::Comma) || eat(Tok::Semicolon)) continue;
    if (at(end)) break;
    if (!tok_.newline_before) fail_expected("`;` or `,`");
  }
  out = take_list<Node>(m);
}

// The order of the tests matters: signatures without a name come first, then modifiers, then index
// signatures, and last a key whose following token decides between method and property.
Node* Parser::parse_type_member() {
  Nest nest(*this);
  const uint32_t start = tok_.start;
  // `name: T`, the usual member: no modifier, signature or `?` can follow a
  // plain name that its `:` follows at once.
  if (at(Tok::Identifier) && !tokens_ && right_after_token(':')) {
    auto* ps = make<TSPropertySignature>(NodeKind::TSPropertySignature, start);
    ps->key = make_identifier_inline(NodeKind::IdentifierName, tok_);
    advance_onto(Tok::Colon);
    ps->type_annotation = parse_type_annotation();
    return finish(ps);
  }
  // Shared by call, construct and method signatures, which differ in what comes before the type
  // parameters. It also finishes the node it is given.
  auto signature = [&](auto* sig, bool construct) {
    if (construct) advance();  // new
    if (at(Tok::Less) || at(Tok::Shl)) sig->type_parameters = parse_type_parameters();
    sig->params = parse_formal_parameters(true, 0);
    if (at(Tok::Colon)) sig->return_type = parse_return_type(Tok::Colon);
    return finish(sig);
  };
  if (at(Tok::LParen) || at(Tok::Less) || at(Tok::Shl)) {
    return signature(make<TSCallSignatureDeclaration>(NodeKind::TSCallSignatureDeclaration, start), false);
  }
  if (at(Tok::New)) {
    // Without `(` or `<` after it, `new` is an ordinary property name, as in `{ new: T }`.
    const Ahead n = peek();
    if (n.kind == Tok::LParen || n.kind == Tok::Less) {
      return signature(make<TSCallSignatureDeclaration>(NodeKind::TSConstructSignatureDeclaration, start), true);
    }
  }
  // Tells a modifier from a member with that name: in `readonly x: T` a name follows, while in
  // `readonly: T` or `get(): T` the word itself is the key. A line break also makes it a key.
  auto name_follows = [&]() {
    const Ahead n = peek();
    return (is_identifier_name(n.kind) || n.kind == Tok::String || n.kind == Tok::Number || n.kind == Tok::LBracket ||
            n.kind == Tok::BigInt) &&
           !n.newline_before;
  };
  bool readonly = false;
  if (at_contextual(Tok::Readonly) && name_follows()) {
    readonly = true;
    advance();
  }
  MethodKind kind = MethodKind::Method;
  if ((at_contextual(Tok::Get) || at_contextual(Tok::Set)) && name_follows()) {
    kind = at(Tok::Get) ? MethodKind::Get : MethodKind::Set;
    advance();
  }
  if (at(Tok::LBracket)) {
    if (TSIndexSignature* sig = try_parse_index_signature(start, readonly, false)) return sig;
  }
  bool computed = false;
  Node* key = parse_property_key(computed, false);
  const bool optional = eat(Tok::Question);
  if (at(Tok::LParen) || at(Tok::Less) || at(Tok::Shl)) {
    auto* ms = make<TSMethodSignature>(NodeKind::TSMethodSignature, start);
    // The key had to be parsed before it was known whether a method or a property follows, so the
    // node is made late and wrapped around it.
    wrap(ms, key);
    ms->key = key;
    ms->computed = computed;
    ms->optional = optional;
    ms->method_kind = kind;
    return signature(ms, false);
  }
  auto* ps = make<TSPropertySignature>(NodeKind::TSPropertySignature, start);
  wrap(ps, key);
  ps->key = key;
  ps->computed = computed;
  ps->optional = optional;
  ps->readonly = readonly;
  ps->type_annotation = try_parse_type_annotation();
  return finish(ps);
}

TSIndexSignature* Parser::try_parse_index_signature(uint32_t start, bool readonly, bool is_static) {
  // `[name: T]`, told apart from a computed key by the ":" after the name.
  const Ahead n = peek();
  // Two tokens of lookahead are enough, and nothing has been consumed when null is returned, so
  // the caller can go on to parse `[` as a computed key.
  if (!is_identifier_name(n.kind) || peek2().kind != Tok::Colon) return nullptr;
  auto* sig = make<TSIndexSignature>(NodeKind::TSIndexSignature, start);
  sig->readonly = readonly;
  sig->is_static = is_static;
  advance();  // [
  const size_t m = mark();
  while (!at(Tok::RBracket)) {
    auto* p = make<TSIndexSignatureName>(NodeKind::TSIndexSignatureName, tok_.start);
    if (!is_identifier_name(tok_.kind)) fail_unexpected();
    p->name = tok_.value;
    advance();
    p->type_annotation = parse_type_annotation();
    scratch_.push_back(finish(p));
    if (!at(Tok::RBracket)) expect(Tok::Comma);
  }
  sig->parameters = take_list<TSIndexSignatureName>(m);
  expect(Tok::RBracket);
  sig->type_annotation = try_parse_type_annotation();
  return finish(sig);
}

TSTypeParameterDeclaration* Parser::parse_type_parameters() {
  // If the current token is `<<`, this leaves a single `<` to be consumed; the node is made
  // afterwards so that it starts at that bracket.
  split_less();
  auto* d = make<TSTypeParameterDeclaration>(NodeKind::TSTypeParameterDeclaration, tok_.start);
  expect(Tok::Less);
  CtxScope c(*this, kInType, kNoConditionalType);
  const size_t m = mark();
  while (!at(Tok::Greater)) {
    scratch_.push_back(parse_type_parameter());
    if (!at(Tok::Greater)) expect(Tok::Comma);
  }
  d->params = take_list<TSTypeParameter>(m);
  // An empty list is reported without giving up, so parsing goes on and the declaration still gets
  // its node.
  if (d->params.empty()) report(d->start, tok_.end, "A type parameter list cannot be empty");
  expect_greater();
  return finish(d);
}

TSTypeParameter* Parser::parse_type_parameter() {
  auto* p = make<TSTypeParameter>(NodeKind::TSTypeParameter, tok_.start);
  for (;;) {
    if (!(at(Tok::Const) || at(Tok::In) || at_contextual(Tok::Out))) break;
    const Ahead n = peek();
    // A word is a modifier only if another name or modifier follows. In `<in out T>` both words
    // are modifiers; in `<out>` and `<out extends X>` the word is the parameter's name.
    if (!(is_type_name_token(n) || n.kind == Tok::In || n.kind == Tok::Const)) break;
    if (at(Tok::Const)) p->is_const = true;
    if (at(Tok::In)) p->in = true;
    if (at(Tok::Out)) p->out = true;
    advance();
  }
  p->name = parse_binding_identifier();
  if (eat(Tok::Extends)) p->constraint = parse_type();
  if (eat(Tok::Eq)) p->default_type = parse_type();
  return finish(p);
}

// Splitting matters for `F<<T>(x: T) => T>`, where the argument is itself a generic function type.
// Each argument goes through parse_type with conditionals allowed, since the brackets delimit it.
TSTypeParameterInstantiation* Parser::parse_type_arguments() {
  split_less();
  auto* args = make<TSTypeParameterInstantiation>(NodeKind::TSTypeParameterInstantiation, tok_.start);
  expect(Tok::Less);
  CtxScope c(*this, kInType, kNoConditionalType);
  const size_t m = mark();
  while (!at(Tok::Greater)) {
    scratch_.push_back(parse_type());
    if (!at(Tok::Greater)) expect(Tok::Comma);
  }
  args->params = take_list<TSType>(m);
  expect_greater();
  return finish(args);
}

// Decides whether `<` in an expression opens type arguments, as in `f<T>(x)`, or compares. Null
// means it is an operator.
TSTypeParameterInstantiation* Parser::try_parse_type_arguments_in_expression() {
  if (!ts_) return nullptr;
  // `a << 8` shifts: type arguments cannot start with a number.
  if (at(Tok::Shl) && peek().kind == Tok::Number) return nullptr;
  const uint32_t key = tok_.start;
  // A position that failed once is remembered, so a later attempt, for instance after an outer
  // try_parse has gone back, does not repeat the work.
  if (not_type_arguments_.contains(key)) return nullptr;
  TSTypeParameterInstantiation* result = try_parse([&]() -> TSTypeParameterInstantiation* {
    split_less();
    auto* args = make<TSTypeParameterInstantiation>(NodeKind::TSTypeParameterInstantiation, tok_.start);
    advance();  // <
    {
      CtxScope c(*this, kInType, kNoConditionalType);
      const size_t m = mark();
      while (!at(Tok::Greater)) {
        scratch_.push_back(parse_type());
        // `i < n;` compares: give up without an error.
        if (!at(Tok::Greater) && !eat(Tok::Comma)) return nullptr;
      }
      // `a < b >= c` and `a < b >> c` compare; they close no type list.
      lex_.rescan_greater(tok_);
      // The rescan joins `>` with what follows it, so a token other than a plain `>` means an
      // operator and the attempt is given up.
      if (!at(Tok::Greater)) return nullptr;
      args->params = take_list<TSType>(m);
    }
    advance();
    finish(args);
    // `a < b > c` can get this far too, so the token after the `>` has the final say.
    if (!can_follow_type_arguments_in_expression()) return nullptr;
    return args;
  });
  // Recorded after try_parse has returned, under the offset taken before `<<` could be split,
  // which is the one the next attempt will look up.
  if (!result) not_type_arguments_.insert(key);
  return result;
}

// ---------------------------------------------------------------- declarations

Statement* Parser::try_parse_ts_declaration(uint32_t start, bool declare) {
  // These words are also valid identifiers, so null means that the statement should be read as
  // something else, as with `type = 1`. This first switch returns early for other tokens before
  // the cost of a peek.
  switch (tok_.kind) {
    case Tok::Interface:
    case Tok::Type:
    case Tok::Namespace:
    case Tok::Module:
    case Tok::Declare:
    case Tok::Abstract:
    case Tok::Global: break;
    default: return nullptr;
  }
  const Ahead n = peek();
  switch (tok_.kind) {
    case Tok::Interface:
      if (is_type_name_token(n) && !n.newline_before) return parse_interface(start, declare);
      return nullptr;
    case Tok::Type:
      if (is_type_name_token(n) && !n.newline_before) return parse_type_alias(start, declare);
      return nullptr;
    case Tok::Namespace:
      if (is_type_name_token(n) && !n.newline_before) return parse_module_declaration(start, declare);
      return nullptr;
    case Tok::Module:
      if ((is_type_name_token(n) || n.kind == Tok::String) && !n.newline_before)
        return parse_module_declaration(start, declare);
      return nullptr;
    case Tok::Global:
      // `global { }` is a declaration only in an ambient context; elsewhere `global` stays an
      // identifier.
      if (n.kind == Tok::LBrace && (declare || has(kAmbient))) return parse_module_declaration(start, declare);
      return nullptr;
    case Tok::Abstract:
      if (n.kind == Tok::Class && !n.newline_before) {
        // Steps over `abstract` so that parse_class starts at `class`, while `start` still points
        // at the beginning of the statement.
        advance();
        List<Decorator> none;
        return parse_class(NodeKind::ClassDeclaration, start, none, true, declare, true);
      }
      return nullptr;
    case Tok::Declare:
      // With `declare` already given, a second one is refused. parse_declare calls back with the
      // flag set, and the null turns into its error.
      if (declare || n.newline_before) return nullptr;
      switch (n.kind) {
        case Tok::Var:
        case Tok::Let:
        case Tok::Const:
        case Tok::Function:
        case Tok::Class:
        case Tok::Enum:
        case Tok::Interface:
        case Tok::Type:
        case Tok::Namespace:
        case Tok::Module:
        case Tok::Global:
        case Tok::Abstract:
        case Tok::Async:
        case Tok::Using: return parse_declare(start);
        default: return nullptr;
      }
    default: return nullptr;
  }
}

Statement* Parser::parse_declare(uint32_t start) {
  advance();  // declare
  // Lasts for the whole declaration, so declarations nested in a namespace body see kAmbient and
  // mark themselves as declared too.
  CtxScope c(*this, kAmbient, 0);
  switch (tok_.kind) {
    case Tok::Var: advance(); return parse_variable_statement(VariableKind::Var, start, true);
    case Tok::Let: advance(); return parse_variable_statement(VariableKind::Let, start, true);
    case Tok::Const:
      advance();
      // `const` is already consumed, so one more token separates `const enum E` from `const x`.
      if (at(Tok::Enum)) return parse_enum(start, true, true);
      return parse_variable_statement(VariableKind::Const, start, true);
    case Tok::Using: advance(); return parse_variable_statement(VariableKind::Using, start, true);
    case Tok::Function: return parse_function_declaration(start, false, true, false);
    case Tok::Async: advance(); return parse_function_declaration(start, true, true, false);
    case Tok::Class: {
      List<Decorator> none;
      return parse_class(NodeKind::ClassDeclaration, start, none, false, true, true);
    }
    case Tok::Enum: return parse_enum(start, false, true);
    default:
      // Takes the words not handled above, such as `interface`, `type` and `namespace`. The
      // lookahead in the caller tests the kind of the next word alone, so something like `declare
      // abstract x` still arrives here and fails.
      if (Statement* s = try_parse_ts_declaration(start, true)) return s;
      fail_expected("a declaration after `declare`");
  }
}

Statement* Parser::parse_interface(uint32_t start, bool declare) {
  advance();  // interface
  auto* d = make<TSInterfaceDeclaration>(NodeKind::TSInterfaceDeclaration, start);
  d->declare = declare || has(kAmbient);
  d->id = parse_binding_identifier();
  if (at(Tok::Less) || at(Tok::Shl)) d->type_parameters = parse_type_parameters();
  if (eat(Tok::Extends)) d->extends = parse_heritage_list(NodeKind::TSInterfaceHeritage);
  auto* body = make<TSInterfaceBody>(NodeKind::TSInterfaceBody, tok_.start);
  expect(Tok::LBrace);
  {
    // Starts after the heritage list and closes before the final `}` is consumed, so it covers
    // just the members.
    CtxScope c(*this, kInType, kNoConditionalType);
    parse_type_members(body->body, Tok::RBrace);
  }
  expect(Tok::RBrace);
  d->body = finish(body);
  return finish(d);
}

List<TSHeritage> Parser::parse_heritage_list(NodeKind kind) {
  const size_t m = mark();
  // At least one entry is required, so `extends` with nothing after it fails in parse_entity_name.
  do {
    auto* h = make<TSHeritage>(kind, tok_.start);
    h->expression = parse_entity_name(false);
    if (at(Tok::Less) || at(Tok::Shl)) h->type_arguments = parse_type_arguments();
    scratch_.push_back(finish(h));
  } while (eat(Tok::Comma));
  return take_list<TSHeritage>(m);
}

Statement* Parser::parse_type_alias(uint32_t start, bool declare) {
  advance();  // type
  auto* d = make<TSTypeAliasDeclaration>(NodeKind::TSTypeAliasDeclaration, start);
  d->declare = declare || has(kAmbient);
  d->id = parse_binding_identifier();
  if (at(Tok::Less) || at(Tok::Shl)) d->type_parameters = parse_type_parameters();
  expect(Tok::Eq);
  if (at_contextual(Tok::Intrinsic)) {
    const char after = char_after(*this);
    // `intrinsic` is the keyword only when it is the whole alias, as in `type Upper<S> =
    // intrinsic;`. With `intrinsic.X` or `intrinsic | T` it is an ordinary name and parse_type
    // handles it.
    if (after == ';' || after == '\n' || after == '\r' || after == '\0' || after == '}') {
      auto* k = make<TSKeywordType>(NodeKind::TSKeywordType, tok_.start);
      k->keyword = TypeKeyword::Intrinsic;
      advance();
      d->type_annotation = finish(k);
      expect_semicolon();
      return finish(d);
    }
  }
  d->type_annotation = parse_type();
  expect_semicolon();
  return finish(d);
}

// The current token must be `enum`: callers have consumed `declare` and `const`, and pass them on
// as flags with the offset where the statement began.
Statement* Parser::parse_enum(uint32_t start, bool is_const, bool declare) {
  expect(Tok::Enum);
  auto* e = make<TSEnumDeclaration>(NodeKind::TSEnumDeclaration, start);
  e->is_const = is_const;
  e->declare = declare || has(kAmbient);
  e->id = parse_binding_identifier();
  expect(Tok::LBrace);
  const size_t m = mark();
  while (!at(Tok::RBrace)) {
    auto* member = make<TSEnumMember>(NodeKind::TSEnumMember, tok_.start);
    if (at(Tok::String)) {
      member->id = make_string(tok_);
      advance();
    } else if (at(Tok::LBracket)) {
      member->computed = true;
      advance();
      member->id = parse_assignment();
      expect(Tok::RBracket);
    } else if (at(Tok::Number)) {
      // Reported rather than fatal: the number is kept as the member's name, so the rest of the
      // enum is still parsed.
      report(tok_.start, tok_.end, "An enum member cannot have a numeric name");
      member->id = make_number(tok_);
      advance();
    } else {
      member->id = parse_identifier_name();
      // A member named by an identifier counts as a binding, which the well-formedness check in
      // the tests compares against the tree. Members named by a string, a number or a computed key
      // are not added.
      bindings_.push_back(member->id);
    }
    if (eat(Tok::Eq)) member->initializer = parse_assignment();
    scratch_.push_back(finish(member));
    if (!at(Tok::RBrace)) expect(Tok::Comma);
  }
  e->members = take_list<TSEnumMember>(m);
  expect(Tok::RBrace);
  return finish(e);
}

Node* Parser::parse_module_body(uint32_t start, bool declare, ModuleDeclarationKind kind) {
  (void)start;
  (void)declare;
  (void)kind;
  auto* block = make<TSModuleBlock>(NodeKind::TSModuleBlock, tok_.start);
  expect(Tok::LBrace);
  {
    // The body is a new top level: `return`, `break`, `continue` and `yield` do not carry over
    // from the code around it.
    CtxScope c(*this, kTopLevel, kReturn | kIteration | kSwitch | kInFunction | kYield);
    const uint32_t saved_base = label_base_;
    // Raising the base to the current count hides the labels outside, so a jump in the body cannot
    // name them. The old base is put back once the statements are parsed.
    label_base_ = static_cast<uint32_t>(labels_.size());
    block->body = parse_statement_list(Tok::RBrace);
    label_base_ = saved_base;
  }
  expect(Tok::RBrace);
  return finish(block);
}

Statement* Parser::parse_module_declaration(uint32_t start, bool declare) {
  Nest nest(*this);
  auto* d = make<TSModuleDeclaration>(NodeKind::TSModuleDeclaration, start);
  d->declare = declare || has(kAmbient);
  if (at_contextual(Tok::Global)) {
    d->module_kind = ModuleDeclarationKind::Global;
    // `global` is both the keyword and the name here, so it is consumed as the id.
    d->id = parse_identifier_name();
    d->body = parse_module_body(start, declare, d->module_kind);
    return finish(d);
  }
  d->module_kind = at(Tok::Namespace) ? ModuleDeclarationKind::Namespace : ModuleDeclarationKind::Module;
  advance();
  if (d->module_kind == ModuleDeclarationKind::Module && at(Tok::String)) {
    d->id = make_string(tok_);
    advance();
    // The body is optional for a string name: `declare module "m";` declares the module and ends
    // there. If there is a body, it is parsed as ambient whether or not `declare` was written.
    if (at(Tok::LBrace)) {
      CtxScope c(*this, kAmbient, 0);
      d->body = parse_module_body(start, true, d->module_kind);
    } else {
      expect_semicolon();
    }
    return finish(d);
  }
  // `namespace A.B.C { }` becomes three declarations, where the body of `A` is `B`, the body of
  // `B` is `C`, and `C` holds the block. `current` is the innermost so far, and the method returns
  // the outermost.
  TSModuleDeclaration* current = d;
  current->id = parse_binding_identifier();
  uint32_t n = 0;
  while (at(Tok::Dot)) {
    check_depth(++n);
    advance();
    auto* inner = make<TSModuleDeclaration>(NodeKind::TSModuleDeclaration, tok_.start);
    // The inner declarations repeat the kind and the `declare` flag of the outer one, so they can
    // be read without going up the tree.
    inner->module_kind = d->module_kind;
    inner->declare = d->declare;
    inner->id = parse_binding_identifier();
    current->body = inner;
    current = inner;
  }
  current->body = parse_module_body(start, declare, d->module_kind);
  // Close the nested declarations from the inside out.
  for (Node* m = d; m && m->kind == NodeKind::TSModuleDeclaration; m = cast<TSModuleDeclaration>(m)->body) {
    // One `}` closes the whole chain, so the declarations share the same end. They could not be
    // finished as they were made, because their bodies were not known yet; the walk follows `body`
    // down from the outermost and stops at the block.
    m->end = prev_end_;
    adopt(m);
  }
  return d;
}

}  // namespace korvo::js::detail
