// JSX elements, fragments and their parts.
#include <bit>
#include <cstring>

#include "lib/js/parser_impl.h"

namespace korvo::js::detail {

// A plain name token stops before a `-`, so the rescan widens the current token to take in a name
// such as `data-x` whole. It has to come before the node is made, as both the value and the end
// are taken from the widened token.
JSXIdentifier* Parser::parse_jsx_identifier() {
  if (!is_identifier_name(tok_.kind)) fail_expected("a JSX name");
  lex_.rescan_jsx_identifier(tok_);
  auto* id = make<JSXIdentifier>(NodeKind::JSXIdentifier, tok_.start);
  id->name = tok_.value;
  advance();
  return finish(id);
}

// The first name is read before its role is known: it may be a namespace (`svg:rect`), the root of
// a member chain (`Box.Item`), `this` or a plain name. The next token decides, and advancing to it
// overwrites tok_, so the name is copied into `first` and its node is made from that copy
// afterwards.
Node* Parser::parse_jsx_element_name() {
  const uint32_t start = tok_.start;
  if (!is_identifier_name(tok_.kind)) fail_expected("a JSX element name");
  const uint32_t name_end = tok_.end;
  lex_.rescan_jsx_identifier(tok_);
  struct {
    Tok kind;
    uint32_t start;
    uint32_t end;
    std::string_view value;
  } const first{tok_.kind, tok_.start, tok_.end, tok_.value};
  // Only the rescan takes in a `-`, or an escape that decodes to one.
  const bool has_dash =
      tok_.end != name_end || (tok_.escaped && first.value.find('-') != std::string_view::npos);
  advance_to_attribute_name();
  auto make_name_reference = [&] {
    auto* id = make<Identifier>(NodeKind::IdentifierReference, first.start);
    id->end = first.end;
    id->name = first.value;
    return id;
  };
  if (at(Tok::Colon)) {
    auto* ns = make<JSXNamespacedName>(NodeKind::JSXNamespacedName, start);
    auto* n = make<JSXIdentifier>(NodeKind::JSXIdentifier, first.start);
    n->end = first.end;
    n->name = first.value;
    ns->namespace_name = n;
    advance();
    ns->name = parse_jsx_identifier();
    return finish(ns);
  }
  if (at(Tok::Dot)) {
    // A dashed name may stand alone or be a namespace, but not the root of a member chain: `<a-b.c
    // />` stops here, with the whole first name as the error's span.
    if (has_dash) fail(first.start, first.end, "A JSX member name cannot contain `-`");
    Node* object;
    if (first.kind == Tok::This) {
      auto* t = make<ThisExpression>(NodeKind::ThisExpression, first.start);
      t->end = first.end;
      object = t;
    } else {
      object = make_name_reference();
    }
    uint32_t n = 0;
    while (eat(Tok::Dot)) {
      // Links are joined in a loop, `A.b.c` becoming (A.b).c, so no call nests per link. The tree
      // still grows one level deeper with each, which is why n is counted and checked against the
      // depth bound.
      check_depth(++n);
      auto* m = make<JSXMemberExpression>(NodeKind::JSXMemberExpression, start);
      wrap(m, object);
      m->object = object;
      m->property = parse_jsx_identifier();
      object = finish(m);
    }
    return object;
  }
  if (first.kind == Tok::This && !has_dash) {
    auto* t = make<ThisExpression>(NodeKind::ThisExpression, first.start);
    t->end = first.end;
    return t;
  }
  const unsigned char c0 = static_cast<unsigned char>(first.value.empty() ? 0 : first.value[0]);
  // A lower-case ASCII first letter or a dash makes a JSXIdentifier, as in `div`, `my-el` and
  // `A-b`. Other names, such as `Comp` or `$x`, become references to a variable, and so does an
  // empty value, whose c0 is 0.
  if ((c0 >= 'a' && c0 <= 'z') || has_dash) {
    auto* id = make<JSXIdentifier>(NodeKind::JSXIdentifier, first.start);
    id->end = first.end;
    id->name = first.value;
    return id;
  }
  return make_name_reference();
}

// Decides whether a closing tag matches its opening by comparing text, not spans. Namespaced and
// member names match only their own kind; the simple kinds are all reduced to a string by
// name_of(), with `this` standing for a ThisExpression. An empty simple name matches nothing, not
// even another empty one.
bool Parser::jsx_names_equal(const Node* a, const Node* b) const {
  if (!a || !b) return a == b;
  // Two plain names, the usual pair, first.
  if (a->kind == NodeKind::JSXIdentifier && b->kind == NodeKind::JSXIdentifier) {
    const std::string_view name = cast<JSXIdentifier>(a)->name;
    return name == cast<JSXIdentifier>(b)->name && !name.empty();
  }
  auto name_of = [](const Node* n) -> std::string_view {
    if (n->kind == NodeKind::JSXIdentifier) return cast<JSXIdentifier>(n)->name;
    if (n->kind == NodeKind::IdentifierReference) return cast<Identifier>(n)->name;
    if (n->kind == NodeKind::ThisExpression) return "this";
    return {};
  };
  if (a->kind == NodeKind::JSXNamespacedName || b->kind == NodeKind::JSXNamespacedName) {
    if (a->kind != b->kind) return false;
    auto* x = cast<JSXNamespacedName>(a);
    auto* y = cast<JSXNamespacedName>(b);
    return x->namespace_name->name == y->namespace_name->name && x->name->name == y->name->name;
  }
  if (a->kind == NodeKind::JSXMemberExpression || b->kind == NodeKind::JSXMemberExpression) {
    if (a->kind != b->kind) return false;
    // Compared iteratively: member names can be long chains.
    while (a->kind == NodeKind::JSXMemberExpression && b->kind == NodeKind::JSXMemberExpression) {
      // Works from the last property back to the root: for `A.b.c` against `A.x.c`, `c` agrees,
      // then `b` and `x` differ and the answer is false.
      auto* x = cast<JSXMemberExpression>(a);
      auto* y = cast<JSXMemberExpression>(b);
      if (x->property->name != y->property->name) return false;
      a = x->object;
      b = y->object;
    }
    // One chain ran out before the other: `a.b.c` against `b.c` agrees on `c`, then leaves `a.b`
    // facing `b`, so the names differ.
    if (a->kind == NodeKind::JSXMemberExpression || b->kind == NodeKind::JSXMemberExpression) return false;
  }
  return name_of(a) == name_of(b) && !name_of(a).empty();
}

Node* Parser::parse_jsx_attribute() {
  const uint32_t start = tok_.start;
  if (at(Tok::LBrace)) {
    auto* s = make<JSXSpreadAttribute>(NodeKind::JSXSpreadAttribute, start);
    advance();
    expect(Tok::Ellipsis);
    {
      // Inside the braces a fresh expression begins, so the no-`in` and in-type flags of the
      // surrounding code must not reach it; the block ends the scope before the `}` is looked at.
      CtxScope c(*this, 0, kNoIn | kInType);
      s->argument = parse_assignment();
    }
    if (!at(Tok::RBrace)) fail_expected("`}`");
    advance();
    return finish(s);
  }
  auto* a = make<JSXAttribute>(NodeKind::JSXAttribute, start);
  // `name={` and `name="`, the usual shapes: the `=` is read from the bytes.
  const std::string_view text = lex_.text();
  // Token offsets include base_offset while `text` is indexed from zero, hence the subtraction.
  // The index is that of the byte right after the name, so `data-x=` fails the test below at its
  // `-` and goes through the rescan instead. Collecting tokens also rules the short way out,
  // because it would skip recording the `=`.
  const size_t eq = tok_.end - options_.base_offset;
  if (is_identifier_name(tok_.kind) && !tokens_ && eq + 1 < text.size() && text[eq] == '=' &&
      (text[eq + 1] == '{' || text[eq + 1] == '"' || text[eq + 1] == '\'')) {
    const uint32_t name_end = tok_.end;
    auto* name = make<JSXIdentifier>(NodeKind::JSXIdentifier, start);
    name->end = name_end;
    name->name = tok_.value;
    a->name = name;
    if (text[eq + 1] == '{') {
      // Nothing joins a `{`: it is the value's first token.
      prev_end_ = name_end + 1;
      // Steps over the `=` without lexing it: for `b={` with the name ending at 4, the `=` is byte
      // 4, prev_end_ becomes 5 and the `{` token starts at 5.
      lex_.take_punctuator(tok_, Tok::LBrace, name_end + 1);
      return parse_jsx_container_value(a);
    }
    lex_.take_punctuator(tok_, Tok::Eq, name_end);
    return parse_jsx_attribute_value(a);
  }
  JSXIdentifier* name = parse_jsx_identifier();
  if (at(Tok::Colon)) {
    auto* ns = make<JSXNamespacedName>(NodeKind::JSXNamespacedName, start);
    wrap(ns, name);
    ns->namespace_name = name;
    advance();
    ns->name = parse_jsx_identifier();
    a->name = finish(ns);
  } else {
    a->name = name;
  }
  if (!at(Tok::Eq)) return finish(a);
  return parse_jsx_attribute_value(a);
}

// Expects tok_ to be the `=`. What follows is lexed by a call of its own, since a quoted attribute
// value follows other rules than a script string: `&lt;` is decoded in it. As advance() is
// bypassed, prev_end_ and the token list are updated by hand.
Node* Parser::parse_jsx_attribute_value(JSXAttribute* a) {
  prev_end_ = tok_.end;
  if (tokens_) record_token();
  lex_.next_jsx_attribute_value(tok_);
  return parse_jsx_attribute_rest(a);
}

// Expects tok_ to be the `{`. Finishing comes after the step past the `}`, because finish() ends a
// node at the last token consumed; that makes both the container and the attribute end with the
// brace.
inline Node* Parser::parse_jsx_container_value(JSXAttribute* a) {
  auto* c = make<JSXExpressionContainer>(NodeKind::JSXExpressionContainer, tok_.start);
  advance();
  if (at(Tok::RBrace)) fail(c->start, tok_.end, "A JSX attribute value cannot be an empty expression");
  {
    CtxScope scope(*this, 0, kNoIn | kInType);
    c->expression = parse_assignment();
  }
  if (!at(Tok::RBrace)) fail_expected("`}`");
  advance_to_attribute_name();
  a->value = finish(c);
  return finish(a);
}

Node* Parser::parse_jsx_attribute_rest(JSXAttribute* a) {
  switch (tok_.kind) {
    case Tok::String: {
      auto* s = make<StringLiteral>(NodeKind::StringLiteral, tok_.start);
      s->end = tok_.end;
      s->value = tok_.value;
      s->raw = lex_.text().substr(tok_.start - options_.base_offset, tok_.end - tok_.start);
      advance_to_attribute_name();
      a->value = s;
      break;
    }
    case Tok::LBrace: return parse_jsx_container_value(a);
    // The element is a value, not a child, so false makes its last `>` be followed by an ordinary
    // token: the next attribute or the end of the tag, rather than JSX text.
    case Tok::Less: a->value = parse_jsx(tok_.start, false); break;
    default:
      fail(tok_.start, tok_.end, "A JSX attribute value must be a string, an expression in braces or an element");
  }
  return finish(a);
}

Node* Parser::parse_jsx_text() {
  auto* t = make<JSXText>(NodeKind::JSXText, tok_.start);
  t->end = tok_.end;
  t->value = tok_.value;
  t->raw = tok_.raw;
  advance_jsx_child();
  return t;
}

Node* Parser::parse_jsx_expression_child() {
  const uint32_t start = tok_.start;
  // After the `{` ordinary tokens are read; after the matching `}` each path calls
  // advance_jsx_child(), so that white space and words behind the brace come back as text.
  advance();  // {
  if (at(Tok::Ellipsis)) {
    auto* s = make<JSXSpreadChild>(NodeKind::JSXSpreadChild, start);
    advance();
    {
      CtxScope c(*this, 0, kNoIn | kInType);
      s->expression = parse_expression();
    }
    if (!at(Tok::RBrace)) fail_expected("`}`");
    advance_jsx_child();
    return finish(s);
  }
  auto* c = make<JSXExpressionContainer>(NodeKind::JSXExpressionContainer, start);
  if (at(Tok::RBrace)) {
    auto* empty = make<JSXEmptyExpression>(NodeKind::JSXEmptyExpression, start + 1);
    empty->end = tok_.start;
    c->expression = empty;
  } else {
    CtxScope scope(*this, 0, kNoIn | kInType);
    c->expression = parse_expression();
  }
  if (!at(Tok::RBrace)) fail_expected("`}`");
  advance_jsx_child();
  return finish(c);
}

Node* Parser::parse_jsx_child() {
  switch (tok_.kind) {
    case Tok::JsxText: return parse_jsx_text();
    case Tok::LBrace: return parse_jsx_expression_child();
    case Tok::Less: return parse_jsx(tok_.start, true);
    case Tok::EndOfFile: fail(tok_.start, tok_.end, "Unexpected end of file inside a JSX element");
    default: fail_unexpected();
  }
}

bool Parser::at_jsx_closing_tag() {
  if (!at(Tok::Less)) return false;
  // Usually "</" is written together; anything else (space, comment) asks the lexer.
  const std::string_view text = lex_.text();
  const size_t i = tok_.end - options_.base_offset;
  // `</` at the very end of the text counts as a closing tag too, so the error then comes from the
  // closing tag's parser. The index test has to come first, since i + 1 may lie past the last
  // byte.
  if (i < text.size() && text[i] == '/') return i + 1 >= text.size() || (text[i + 1] != '/' && text[i + 1] != '*');
  // A child element's name or a fragment's `>` right after `<` is no `/`.
  if (i < text.size() && (kAsciiName.of[static_cast<unsigned char>(text[i])] == 1 || text[i] == '>')) return false;
  return peek().kind == Tok::Slash;
}

// True means that `<` surely opens an element; false means only that the bytes do not settle it.
// `<a>` and `<a b` are accepted, while `<T,`, `<T extends U>` and `<const T>` could start an arrow
// function's type parameters and are left to the tokens.
bool Parser::at_plain_jsx_tag() const {
  // Read from the bytes as the lexer would, for ASCII names only. A name
  // starting with a letter other than `e` cannot be `extends`, escaped or not.
  const std::string_view text = lex_.text();
  const size_t size = text.size();
  const size_t tag = tok_.end - options_.base_offset;
  if (tag >= size || kAsciiName.of[static_cast<unsigned char>(text[tag])] != 1) return false;
  size_t tag_end = tag + 1;
  while (tag_end < size && kAsciiName.of[static_cast<unsigned char>(text[tag_end])]) ++tag_end;
  if (tag_end >= size) return false;
  if (text[tag_end] == '>') return true;
  if (text[tag_end] != ' ' && text[tag_end] != '\t') return false;
  if (text.substr(tag, tag_end - tag) == "const") return false;
  size_t attribute = tag_end + 1;
  while (attribute < size && (text[attribute] == ' ' || text[attribute] == '\t')) ++attribute;
  return attribute < size && kAsciiName.of[static_cast<unsigned char>(text[attribute])] == 1 && text[attribute] != 'e';
}

void Parser::parse_jsx_children(List<Node>& out) {
  // scratch_ is shared by the lists being built at all levels. The mark remembers where this one
  // begins, so children of nested elements are taken off again before the next sibling is pushed.
  const size_t m = mark();
  while (!at_jsx_closing_tag()) scratch_.push_back(parse_jsx_child());
  out = take_list<Node>(m);
}

void Parser::finish_jsx_tag(bool in_children) {
  if (in_children) {
    advance_jsx_child();
  } else {
    advance();
  }
}

Expression* Parser::parse_jsx_fragment(uint32_t start, bool in_children) {
  auto* frag = make<JSXFragment>(NodeKind::JSXFragment, start);
  auto* open = make<JSXOpeningFragment>(NodeKind::JSXOpeningFragment, start);
  // tok_ is still the `>` of `<>`, so the end is read before advancing. The advance must be the
  // one for children, otherwise the text after `>` would be lexed as script.
  open->end = tok_.end;
  frag->opening_fragment = open;
  advance_jsx_child();
  parse_jsx_children(frag->children);
  auto* close = make<JSXClosingFragment>(NodeKind::JSXClosingFragment, tok_.start);
  advance();  // <
  advance();  // /
  if (!at(Tok::Greater)) fail(tok_.start, tok_.end, "Expected `</>` to close the JSX fragment");
  close->end = tok_.end;
  frag->closing_fragment = close;
  finish_jsx_tag(in_children);
  return finish(frag);
}

JSXOpeningElement* Parser::parse_jsx_opening_element(uint32_t start) { return jsx_opening_element(start); }

inline JSXOpeningElement* Parser::jsx_opening_element(uint32_t start) {
  auto* open = make<JSXOpeningElement>(NodeKind::JSXOpeningElement, start);
  open->name = parse_jsx_element_name();
  // `<<` is a single token when the first type argument itself starts with `<`, as a generic
  // function type does, so it has to be accepted here as well.
  if (ts_ && (at(Tok::Less) || at(Tok::Shl))) open->type_arguments = parse_type_arguments();
  const size_t am = mark();
  while (!at(Tok::Slash) && !at(Tok::Greater)) {
    if (at(Tok::EndOfFile)) fail(tok_.start, tok_.end, "Unexpected end of file inside a JSX tag");
    scratch_.push_back(parse_jsx_attribute());
  }
  open->attributes = take_list<Node>(am);
  if (at(Tok::Slash)) {
    advance();
    if (!at(Tok::Greater)) fail_expected("`>`");
    open->self_closing = true;
  }
  // Ends at the `>` still ahead; finish() ends it at the last token, then it takes the `>`.
  finish(open);
  open->end = tok_.end;
  return open;
}

// Reads `</name>` straight from the bytes when it repeats the opening name, sparing the tokens and
// the name comparison. A nullptr means nothing was consumed and the caller must take the token
// path. On success tok_ is the `>`, not yet stepped over, just as the token path leaves it.
JSXClosingElement* Parser::closing_element_from_bytes(const JSXOpeningElement* open) {
  const Node* name = open->name;
  std::string_view opening;
  if (name->kind == NodeKind::JSXIdentifier) {
    opening = cast<JSXIdentifier>(name)->name;
  } else if (name->kind == NodeKind::IdentifierReference) {
    opening = cast<Identifier>(name)->name;
  } else {
    return nullptr;
  }
  const std::string_view text = lex_.text();
  const size_t slash = tok_.end - options_.base_offset;
  const size_t length = opening.size();
  // The opening's name is its own bytes in the text (no escape decoded), which
  // the eight-byte read below relies on. A `\` left in it is an escape the
  // lexer reported: the token path reports it again for the closing name.
  if (tokens_ || opening.data() != text.data() + (name->start - options_.base_offset) ||
      length != name->end - name->start || slash + 1 + length >= text.size() || text[slash] != '/' ||
      text[slash + 1 + length] != '>')
    return nullptr;
  const char* const at = text.data() + slash + 1;
  // The opening comes first: where eight bytes follow the closing name's
  // start, eight follow the opening's too.
  if (length - 1 < 8 && text.size() - (slash + 1) >= 8) {
    uint64_t a, b;
    std::memcpy(&a, at, 8);
    std::memcpy(&b, opening.data(), 8);
    // Only the name's own bytes count.
    const unsigned rest = 8 * static_cast<unsigned>(8 - length);
    auto own = [rest](uint64_t w) { return std::endian::native == std::endian::little ? w << rest : w >> rest; };
    if (own(a ^ b)) return nullptr;
    // The bytes of the opening that are `\`: a borrow can only mark a byte
    // past a true one, which at worst sends a name the long way.
    const uint64_t x = b ^ 0x5C5C5C5C5C5C5C5Cull;
    if (own((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull)) return nullptr;
  } else if (std::memchr(opening.data(), '\\', length) != nullptr || std::memcmp(at, opening.data(), length) != 0) {
    return nullptr;
  }
  auto* close = make<JSXClosingElement>(NodeKind::JSXClosingElement, tok_.start);
  const uint32_t name_start = tok_.end + 1;
  const uint32_t name_end = name_start + static_cast<uint32_t>(length);
  Node* id;
  if (name->kind == NodeKind::JSXIdentifier) {
    auto* j = make<JSXIdentifier>(NodeKind::JSXIdentifier, name_start);
    j->name = std::string_view(at, length);
    id = j;
  } else {
    auto* r = make<Identifier>(NodeKind::IdentifierReference, name_start);
    r->name = std::string_view(at, length);
    id = r;
  }
  id->end = name_end;
  // No finish() or adopt() runs for this closing element, so the parent link, the name's end and
  // prev_end_ are all set by hand.
  id->parent = close;
  close->name = id;
  prev_end_ = name_end;
  lex_.take_punctuator(tok_, Tok::Greater, name_end);
  close->end = tok_.end;
  return close;
}

JSXClosingElement* Parser::parse_jsx_closing_element(const JSXOpeningElement* open) {
  if (JSXClosingElement* close = closing_element_from_bytes(open)) return close;
  auto* close = make<JSXClosingElement>(NodeKind::JSXClosingElement, tok_.start);
  advance();  // <
  advance();  // /
  if (at(Tok::Greater)) fail(tok_.start, tok_.end, "Expected a closing tag name but found `>`");
  close->name = parse_jsx_element_name();
  if (!at(Tok::Greater)) fail_expected("`>`");
  close->end = tok_.end;
  adopt(close);
  if (!jsx_names_equal(open->name, close->name)) {
    const std::string_view open_text =
        lex_.text().substr(open->name->start - options_.base_offset, open->name->end - open->name->start);
    // A mismatch is reported without stopping, so the element keeps its closing tag and parsing
    // goes on after it. The opening name is quoted from the source text, which keeps `Foo.Bar` as
    // written.
    report_named(close->start, close->end, "Expected the closing tag `</", open_text, ">`");
  }
  return close;
}

// `start` is the offset of the `<`, which is still the current token. Nest guards the recursion
// from elements to children and back. in_children is handed on to the end of the tag, because it
// decides whether the characters after the last `>` are text of a parent element or script.
Expression* Parser::parse_jsx(uint32_t start, bool in_children) {
  Nest nest(*this);
  advance();  // <
  if (at(Tok::Greater)) return parse_jsx_fragment(start, in_children);
  auto* el = make<JSXElement>(NodeKind::JSXElement, start);
  el->opening_element = jsx_opening_element(start);
  if (el->opening_element->self_closing) {
    finish_jsx_tag(in_children);
    return finish(el);
  }
  advance_jsx_child();
  parse_jsx_children(el->children);
  el->closing_element = parse_jsx_closing_element(el->opening_element);
  finish_jsx_tag(in_children);
  return finish(el);
}

}  // namespace korvo::js::detail
