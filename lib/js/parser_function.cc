// Functions and arrow functions: heads, parameters, bodies and the arrow lookahead.
#include <algorithm>

#include "absl/container/inlined_vector.h"

#include "lib/js/parser_impl.h"

namespace korvo::js::detail {

// ---------------------------------------------------------------- arrows

Parser::Tri Parser::arrow_lookahead() {
  // The byte scan is const and moves nothing, so it can run first at no risk. When it cannot
  // settle the shape, the token version reads ahead and puts the lexer back.
  Tri quick;
  if (arrow_lookahead_from_bytes(quick)) return quick;
  return arrow_lookahead_from_tokens();
}

// Reads ahead into local tokens and leaves tok_ on the "(". Every branch falls through to the
// restore at the end, so an early return added here would leave the lexer past tokens the parser
// still has to read.
Parser::Tri Parser::arrow_lookahead_from_tokens() {
  // tok_ is "(".
  const Lexer::State s = lex_.save();
  // Reports added while looking ahead are cut off again below, because the same text is read a
  // second time by the real parse and would report twice.
  const size_t errors = errors_.size();
  Token t1, t2, t3;
  lex_.next(t1);
  Tri result = Tri::False;
  // Neither `()` nor `(...` can begin a parenthesized expression, so this is True even before `=>`
  // is seen. try_parse_arrow() then parses without a way back, and a missing `=>` becomes a syntax
  // error.
  if (t1.kind == Tok::RParen || t1.kind == Tok::Ellipsis) {
    result = Tri::True;
  } else if (t1.kind == Tok::LBrace) {
    result = object_pattern_lookahead();
  } else if (t1.kind == Tok::LBracket || t1.kind == Tok::At) {
    result = Tri::Unknown;
  } else if (may_name_arrow_parameter(t1.kind)) {
    lex_.next(t2);
    switch (t2.kind) {
      // In TypeScript `(a:` must be a typed parameter. In plain JavaScript a ":" cannot follow
      // there in either reading, and the text is left to the expression parser.
      case Tok::Colon: result = ts_ ? Tri::True : Tri::False; break;
      case Tok::Question:
        // An optional parameter's `?` comes before `:`, `,`, `)` or `=`;
        // anything else makes `(a ? b : c)` a conditional.
        if (ts_) {
          lex_.next(t3);
          const bool optional =
              t3.kind == Tok::Colon || t3.kind == Tok::Comma || t3.kind == Tok::RParen || t3.kind == Tok::Eq;
          result = optional ? Tri::Unknown : Tri::False;
        }
        break;
      case Tok::Comma:
      case Tok::Eq: result = Tri::Unknown; break;
      case Tok::RParen:
        lex_.next(t3);
        if (t3.kind == Tok::Arrow) {
          result = Tri::True;
        } else if (ts_ && t3.kind == Tok::Colon) {
          // `(a):` may begin a return type, as in `(a): T => b`, or end the middle part of a
          // conditional, as in `x ? (a) : b`. One token cannot tell these apart.
          result = Tri::Unknown;
        }
        break;
      default:
        // `(public x) =>` and other TypeScript parameter modifiers.
        if (ts_ && is_parameter_modifier(t1.kind) &&
            (t2.kind == Tok::Identifier || t2.kind == Tok::LBrace || t2.kind == Tok::LBracket)) {
          result = Tri::Unknown;
        }
        break;
    }
  }
  lex_.restore(s);
  errors_.resize(errors);
  return result;
}

namespace {

// The end of the plain ASCII name at `at` (no escape or non-ASCII letter goes
// on from it), or npos when none starts there: where the bytes show what the
// lexer would read.
size_t plain_name_end(std::string_view text, size_t at) {
  const size_t size = text.size();
  // The table holds 1 for bytes that may start a name and 2 for digits, so `9a` gives npos while
  // `a9)` gives 2, the index just past the name.
  if (at >= size || kAsciiName.of[static_cast<unsigned char>(text[at])] != 1) return std::string_view::npos;
  while (++at < size && kAsciiName.of[static_cast<unsigned char>(text[at])]) {
  }
  // A name that runs to the very end of the text also gives npos: callers need a byte after it to
  // decide anything.
  if (at >= size || static_cast<unsigned char>(text[at]) >= 0x80 || text[at] == '\\') return std::string_view::npos;
  return at;
}

}  // namespace

// Returning false means "not settled", and result is then not to be read. Each answer must agree
// with the token version, so a change to one of the two usually needs the same change in the
// other.
bool Parser::arrow_lookahead_from_bytes(Tri& result) const {
  // The answer arrow_lookahead_from_tokens() gives for `()`, `(<`, `(name)`, `(name,`,
  // `(name:` and their like, read from the bytes where no comment, escape or
  // other text can make the tokens differ from what the bytes show.
  const std::string_view text = lex_.text();
  const size_t size = text.size();
  // Token positions include base_offset while text is indexed from 0, so the base comes off here.
  // The scan starts just past the "(".
  size_t at = tok_.end - options_.base_offset;
  auto skip_spaces = [&] {
    while (at < size && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
    // The end of the text reads as a zero byte, which matches none of the shapes below and so ends
    // up as "not settled". A "/" that may open a comment is not skipped and ends the same way.
    return at < size ? text[at] : '\0';
  };
  auto byte_after = [&](size_t i) { return i + 1 < size ? text[i + 1] : '\0'; };
  const char first = skip_spaces();
  if (first == ')') {
    result = Tri::True;
    return true;
  }
  if (first == '<') {
    if (byte_after(at) == '!') return false;  // maybe `<!--`
    result = Tri::False;
    return true;
  }
  const size_t name = at;
  at = plain_name_end(text, name);
  // This also covers `{`, `[`, `...`, strings and numbers, which the token version sorts out.
  if (at == std::string_view::npos) return false;
  const Tok k = keyword_kind(text.substr(name, at - name));
  // A word such as `typeof` cannot name a parameter, so `(typeof x)` is an expression.
  if (!may_name_arrow_parameter(k)) {
    result = Tri::False;
    return true;
  }
  // `(public x) =>` and the other parameter modifiers take the long way.
  if (ts_ && is_parameter_modifier(k)) return false;
  switch (skip_spaces()) {
    case ':': result = ts_ ? Tri::True : Tri::False; return true;
    case ',': result = Tri::Unknown; return true;
    case '=': {
      const char c = byte_after(at);
      // `(a == b)` and `(a => b)` have a longer token here than a plain `=`, so the outer "("
      // holds an expression. `(a = 1)` may be a default value or an assignment, hence Unknown.
      result = c == '=' || c == '>' ? Tri::False : Tri::Unknown;
      return true;
    }
    case ')': {
      ++at;
      const char c = skip_spaces();
      if (c == '=' && byte_after(at) == '>') {
        result = Tri::True;
      } else if (c == ':') {
        result = ts_ ? Tri::Unknown : Tri::False;
      } else if (c == '.' || c == ',' || c == ';' || c == ')' || c == ']' || c == '}' || c == '?') {
        result = Tri::False;
      } else {
        return false;
      }
      return true;
    }
    default: return false;
  }
}

// Moves the lexer and relies on the caller to restore it. The answer is False or Unknown, never
// True: a first property that fits a pattern does not prove that the rest does.
Parser::Tri Parser::object_pattern_lookahead() {
  // After "({": whether the first property could belong to a binding pattern. `({ a: b.c })`
  // and `({ f() {} })` are object literals; `({ a, b })` and `({ a: { b } })` may be either.
  Token t;
  auto next_kind = [&] {
    lex_.next(t);
    return t.kind;
  };
  auto binding_start = [&](Tok k) {
    return k == Tok::LBrace || k == Tok::LBracket || is_identifier_kind(k) || k == Tok::Yield || k == Tok::Await;
  };
  Tok k = next_kind();
  // `{}` is valid both as a literal and as a pattern, and a computed key would need its whole
  // expression parsed before anything could be told.
  if (k == Tok::RBrace || k == Tok::LBracket) return Tri::Unknown;
  if (k == Tok::Ellipsis) {
    // A rest property ends a pattern.
    if (!binding_start(next_kind())) return Tri::False;
    return next_kind() == Tok::RBrace ? Tri::Unknown : Tri::False;
  }
  const bool name = k == Tok::String || k == Tok::Number || k == Tok::BigInt || is_identifier_token(t) ||
                    is_keyword(k) || k == Tok::Yield || k == Tok::Await || k == Tok::This;
  if (!name) return Tri::False;
  // Must be worked out before the next read overwrites t. A string, a number or a reserved word
  // can be a key but not a shorthand, so `({ "a" })` and `({ if })` give False.
  const bool shorthand_allowed = is_identifier_token(t) || k == Tok::Yield || k == Tok::Await;
  k = next_kind();
  if (k == Tok::Comma || k == Tok::RBrace || k == Tok::Eq) return shorthand_allowed ? Tri::Unknown : Tri::False;
  // A key followed by something else is a method or an accessor: in `({ get x() {} })` the token
  // after `get` is `x`, which no pattern allows.
  if (k != Tok::Colon) return Tri::False;
  k = next_kind();
  if (k == Tok::LBrace || k == Tok::LBracket) return Tri::Unknown;
  if (!binding_start(k)) return Tri::False;
  k = next_kind();
  // For `({ a: b.c })` the token after `b` is ".", giving False. For `({ a: b = 1 })` it is "=",
  // which may be a default value, giving Unknown.
  return k == Tok::Comma || k == Tok::RBrace || k == Tok::Eq ? Tri::Unknown : Tri::False;
}

// Returns the count, with 0 a valid answer for `()`, which is why failure has its own value. For
// `(a, b) =>` it returns 2. Nothing is consumed, so a refusal just sends the caller down the
// general path.
uint32_t Parser::plain_arrow_names_from_bytes() const {
  // `()`, `(a)` and `(a, b, ...)` of names that are no keyword, then `=>` on
  // the same line, with nothing but spaces between: no comment, escape or
  // other text can make the tokens differ from what the bytes show.
  const std::string_view text = lex_.text();
  const size_t size = text.size();
  size_t at = tok_.end - options_.base_offset;
  auto skip_spaces = [&](bool line_breaks) {
    for (; at < size; ++at) {
      const char c = text[at];
      if (c != ' ' && c != '\t' && !(line_breaks && (c == '\n' || c == '\r'))) break;
    }
    return at < size ? text[at] : '\0';
  };
  uint32_t names = 0;
  char c = skip_spaces(true);
  if (c != ')') {
    for (;;) {
      const size_t name = at;
      at = plain_name_end(text, name);
      // After a trailing comma, as in `(a,) =>`, the scan stands on ")" and no name starts there,
      // so that form is also left to the general path.
      if (at == std::string_view::npos || keyword_kind(text.substr(name, at - name)) != Tok::Identifier) {
        return kNotPlainArrow;
      }
      ++names;
      c = skip_spaces(true);
      if (c == ')') break;
      if (c != ',') return kNotPlainArrow;
      ++at;
      c = skip_spaces(true);
    }
  }
  ++at;
  // Line breaks are not skipped here: an arrow with `=>` on the next line is an error, and the
  // general path is the one that reports it.
  if (skip_spaces(false) != '=' || at + 1 >= size || text[at + 1] != '>') return kNotPlainArrow;
  return names;
}

// Precondition: names was just counted by plain_arrow_names_from_bytes() with tok_ on the same
// "(". The loop trusts that count and does not check the tokens it passes.
FormalParameters* Parser::parse_plain_arrow_parameters(uint32_t names) {
  // What parse_formal_parameters() makes of these names, without its general loop.
  auto* params = make<FormalParameters>(NodeKind::FormalParameters, tok_.start);
  // `()`, `(a)` and `(a, b)` mostly have no spaces before `,` and `)`.
  if (names == 0 && right_after_token(')')) {
    advance_onto(Tok::RParen);
  } else {
    advance();
  }
  const size_t m = mark();
  for (uint32_t i = 0; i < names; ++i) {
    // After the first name tok_ stands on the comma that the previous round moved onto, so one
    // more step reaches the next name.
    if (i) advance();
    auto* p = make<FormalParameter>(NodeKind::FormalParameter, tok_.start);
    // parse_binding_identifier() for a name that is no keyword.
    Identifier* id = make_identifier(NodeKind::BindingIdentifier, tok_);
    // Moving off the name comes after make_identifier(), which reads tok_, and before finish(),
    // which takes the end of the parameter from prev_end_.
    if (right_after_token(',')) {
      advance_onto(Tok::Comma);
    } else if (right_after_token(')')) {
      advance_onto(Tok::RParen);
    } else {
      advance();
    }
    check_binding_name(id);
    p->binding = id;
    scratch_.push_back(finish(p));
  }
  params->items = take_list<FormalParameter>(m);
  if (tokens_) {
    advance();
  } else {
    // The bytes showed `=>` past spaces and tabs: no other token can start there.
    const std::string_view text = lex_.text();
    // The search has no bound of its own. It ends because the earlier scan found `=>` after this
    // ")" with just spaces and tabs between.
    uint32_t at = tok_.end - options_.base_offset;
    while (text[at] != '=') ++at;
    // Does what advance() would do, so that finish(params) ends the list right after the ")". The
    // position handed to the lexer has the base added back.
    prev_end_ = tok_.end;
    lex_.take_punctuator(tok_, Tok::Arrow, at + options_.base_offset, 2);
  }
  return finish(params);
}

// Returns null when the text is not an arrow, with tok_ still on the "(" or "<". For an async
// arrow, start is the beginning of the whole expression while tok_ is already past `async`, so
// failures are stored by the position of tok_.
Expression* Parser::try_parse_arrow(bool is_async, uint32_t start) {
  const uint32_t key = tok_.start;
  // A failed outer try causes the inner parentheses to be parsed again. Without this record each
  // nesting level could double the work of the one inside it.
  if (arrow_failed_at(key)) return nullptr;
  // The shortcut is limited to cases where the general path would add nothing: async arrows need
  // other context flags for their parameters, a token list needs each token recorded, and a
  // conditional's middle part needs the check for a following ":".
  if (!is_async && !tokens_ && at(Tok::LParen) && !(ts_ && has(kConditionalConsequent))) {
    const uint32_t names = plain_arrow_names_from_bytes();
    if (names != kNotPlainArrow) {
      // Two names or more are tried as parameters first: keep the reports a try keeps.
      const bool was = in_speculation_;
      // Matches the general path, where `(a)` before `=>` is True and parsed outright, while `(a,
      // b)` is Unknown and goes through try_parse(), which sets this flag.
      if (names > 1) in_speculation_ = true;
      FormalParameters* params = parse_plain_arrow_parameters(names);
      in_speculation_ = was;
      return parse_arrow_rest(start, false, nullptr, params, nullptr);
    }
  }
  Tri tri = at(Tok::Less) ? Tri::Unknown : arrow_lookahead();
  if (tri == Tri::False) return nullptr;
  // `async()` may be a call of a function named async.
  if (is_async && tri == Tri::True) tri = Tri::Unknown;
  TSTypeParameterDeclaration* type_params = nullptr;
  FormalParameters* params = nullptr;
  TSTypeAnnotation* return_type = nullptr;
  // Parses up to the `=>` and leaves tok_ on it for parse_arrow_rest(). Type parameters and return
  // type go out through the captured variables. The context scope closes on return, so the
  // parameter flags do not reach the body.
  auto head = [&]() -> FormalParameters* {
    CtxScope c(*this, is_async ? uint32_t{kDisallowAwaitIdent | kAsyncArrowParams} : 0u, kConditionalConsequent);
    type_params = nullptr;
    return_type = nullptr;
    if (at(Tok::Less) || at(Tok::Shl)) type_params = parse_type_parameters();
    params = parse_formal_parameters(false, kFnArrow | (is_async ? uint32_t{kFnAsync} : 0u));
    if (ts_ && at(Tok::Colon)) return_type = parse_return_type(Tok::Colon);
    if (!at(Tok::Arrow)) return nullptr;
    if (tok_.newline_before) fail(tok_.start, tok_.end, "A line break is not allowed before `=>`");
    return params;
  };
  if (ts_ && has(kConditionalConsequent)) {
    // `a ? (b): c => d`: an arrow with a return type wins only when a ":" follows its body.
    auto whole = [&]() -> Expression* {
      if (!head()) return nullptr;
      Expression* arrow = parse_arrow_rest(start, is_async, type_params, params, return_type);
      // In `a ? (b): c => d` the head takes `c` as a return type and `d` as the body, but no ":"
      // follows. The null rewinds to the "(", so `(b)` becomes the middle part and `c => d` the
      // last.
      if (return_type && !at(Tok::Colon)) return nullptr;
      return arrow;
    };
    Expression* arrow = try_parse(whole);
    if (!arrow) not_arrow_.insert(key);
    return arrow;
  }
  if (tri == Tri::True) {
    // No try surrounds this call, so a syntax error in the parameters stays recorded and unwinds
    // to whoever recovers from it, instead of being taken as "not an arrow".
    if (!head()) fail_expected("`=>`");
  } else if (!try_parse(head)) {
    not_arrow_.insert(key);
    return nullptr;
  }
  // The head has settled that this is an arrow. Parsing the body outside the try lets its errors
  // be reported, and spares a second parse of a long body.
  return parse_arrow_rest(start, is_async, type_params, params, return_type);
}

Expression* Parser::parse_arrow_rest(uint32_t start, bool is_async, TSTypeParameterDeclaration* type_params,
                                     FormalParameters* params, TSTypeAnnotation* return_type) {
  auto* arrow = make<ArrowFunctionExpression>(NodeKind::ArrowFunctionExpression, start);
  // The arrow node is made after its children, so it has to move in front of them to keep order_
  // in pre-order. Type parameters come first in the source and are the first child when present.
  wrap(arrow, type_params ? static_cast<Node*>(type_params) : static_cast<Node*>(params));
  arrow->is_async = is_async;
  arrow->type_parameters = type_params;
  arrow->params = params;
  arrow->return_type = return_type;
  expect(Tok::Arrow);
  return parse_arrow_body(arrow, is_async);
}

// Unlike parse_function_rest(), this leaves the flags for `super`, `new.target`, class fields and
// static blocks alone, since an arrow takes those from the code around it.
Expression* Parser::parse_arrow_body(ArrowFunctionExpression* arrow, bool is_async) {
  const uint32_t set = kReturn | (is_async ? uint32_t{kAwait} : 0u);
  const uint32_t clear = kAwait | kYield | kIteration | kSwitch | kTopLevel | kConditionalConsequent |
                         kDisallowAwaitIdent | kAsyncArrowParams | kInDecorator;
  const uint32_t saved_base = label_base_;
  // Labels open at this point belong to the enclosing code, and no `break` or `continue` can jump
  // out of a function body.
  label_base_ = static_cast<uint32_t>(labels_.size());
  bool strict_body = false;
  {
    // A block body may use `in` freely. An expression body in a for head keeps the restriction,
    // since a bare `in` there belongs to the loop.
    CtxScope c(*this, set, clear | (at(Tok::LBrace) ? uint32_t{kNoIn} : 0u));
    if (at(Tok::LBrace)) {
      const bool was_strict = has(kStrict);
      arrow->body = parse_function_body(kFnArrow, arrow->params, arrow);
      strict_body = !was_strict && last_body_strict_;
    } else {
      arrow->expression = true;
      arrow->body = parse_assignment();
    }
  }
  label_base_ = saved_base;
  // Runs after the body because a "use strict" directive inside it also governs the parameters
  // written before it. Arrows reject duplicate names in sloppy code too, hence the false.
  check_parameters(arrow->params, has(kStrict) || strict_body, false);
  return finish(arrow);
}

// ---------------------------------------------------------------- functions

Expression* Parser::parse_function_expression(uint32_t start, bool is_async) {
  return parse_function(NodeKind::FunctionExpression, start, is_async, false, false, false);
}

// Expects tok_ on `function`, with `async` already consumed by the caller. Whether it is a
// generator is read from the `*` here.
Function* Parser::parse_function(NodeKind kind, uint32_t start, bool is_async, bool, bool require_name, bool declare) {
  Nest nest(*this);
  expect(Tok::Function);
  auto* fn = make<Function>(kind, start);
  fn->is_async = is_async;
  fn->generator = eat(Tok::Star);
  fn->declare = declare || has(kAmbient);
  if (!at(Tok::LParen) && !at(Tok::Less)) {
    if (kind == NodeKind::FunctionExpression) {
      // A function expression's name follows the function's own rules for yield and await.
      CtxScope c(*this, (fn->is_async ? uint32_t{kDisallowAwaitIdent} : 0u) | (fn->generator ? uint32_t{kYield} : 0u),
                 kYield | kAwait);
      fn->id = parse_binding_identifier();
    } else {
      // A declaration's name is bound in the surrounding scope, so it follows the yield and await
      // rules already in force there.
      fn->id = parse_binding_identifier();
    }
  } else if (require_name) {
    fail(tok_.start, tok_.end, "A function declaration needs a name");
  }
  uint32_t flags = 0;
  if (fn->is_async) flags |= kFnAsync;
  if (fn->generator) flags |= kFnGenerator;
  // TypeScript declarations may lack a body, as in the overload `function f(x: number): void;`.
  // Expressions may not.
  parse_function_rest(fn, flags, ts_ && kind == NodeKind::FunctionDeclaration);
  return finish(fn);
}

// The part that functions and methods share, from type parameters to body. The caller sets fn->id
// beforehand if there is a name, and finishes the node afterwards.
void Parser::parse_function_rest(Function* fn, uint32_t flags, bool body_optional) {
  const bool method = flags & kFnMethod;
  uint32_t set = kInFunction | kReturn;
  if (flags & kFnAsync) set |= kAwait;
  if (flags & kFnGenerator) set |= kYield;
  if (method) set |= kSuperProperty;
  if ((flags & kFnConstructor) && (flags & kFnDerived)) set |= kSuperCall;
  // CtxScope clears first and sets second, so a flag in both lists ends up set: an async method
  // inside a generator loses kYield and gets a fresh kAwait. kStrict and kAmbient are absent here
  // because inner functions inherit them.
  const uint32_t clear = kAwait | kYield | kIteration | kSwitch | kStaticBlock | kClassField | kTopLevel | kNoIn |
                         kConditionalConsequent | kSuperCall | kSuperProperty | kDisallowAwaitIdent |
                         kAsyncArrowParams | kInDecorator;
  CtxScope c(*this, set, clear);
  const uint32_t saved_base = label_base_;
  label_base_ = static_cast<uint32_t>(labels_.size());
  if (ts_ && (at(Tok::Less) || at(Tok::Shl))) fn->type_parameters = parse_type_parameters();
  fn->params = parse_formal_parameters(true, flags);
  // A TypeScript `this` parameter is kept in this_param and not in items, so `get x(this: T)`
  // passes, and `set x(this: T, v)` counts as having one parameter.
  if ((flags & kFnGetter) && !fn->params->items.empty()) report_node(fn->params, "A getter cannot have parameters");
  if (flags & kFnSetter) {
    if (fn->params->items.size() != 1 || fn->params->items[0]->rest) {
      report_node(fn->params, "A setter must have exactly one parameter");
    }
  }
  if (ts_ && at(Tok::Colon)) fn->return_type = parse_return_type(Tok::Colon);
  bool strict_body = false;
  if (at(Tok::LBrace)) {
    const bool was_strict = has(kStrict);
    fn->body = parse_function_body(flags, fn->params, fn);
    strict_body = !was_strict && last_body_strict_;
  } else if (ts_ && (body_optional || has(kAmbient))) {
    // For a method the end of the signature is left at tok_ for the caller to consume.
    if (!method) expect_semicolon();
  } else {
    fail_expected("`{`");
  }
  label_base_ = saved_base;
  const bool strict = has(kStrict) || strict_body;
  bool simple = true;
  for (FormalParameter* p : fn->params->items) {
    if (p->rest || p->initializer || p->binding->kind != NodeKind::BindingIdentifier) simple = false;
  }
  // Repeated names are allowed only in sloppy functions with plain parameters: `function f(a, a)
  // {}` passes, while adding a default, a rest or a pattern makes the repeat an error.
  check_parameters(fn->params, strict, !strict && simple && !method && !(flags & kFnArrow));
  // The name was first checked before the body's directive was known. This second check catches
  // `function eval() { "use strict" }`, and it works because the scope opened above is still in
  // force with kStrict set by the body.
  if (strict_body && fn->id) check_binding_name(fn->id);
}

FormalParameters* Parser::parse_formal_parameters(bool this_allowed, uint32_t flags) {
  (void)flags;
  auto* params = make<FormalParameters>(NodeKind::FormalParameters, tok_.start);
  expect(Tok::LParen);
  // Inside the parentheses `in` is an operator again, even when the function stands in a for head.
  CtxScope c(*this, 0, kNoIn);
  // A default value may hold functions with their own parameters, which use the same stack. Each
  // list takes back what lies above its own mark, so the outer items stay untouched.
  const size_t m = mark();
  bool first = true;
  while (!at(Tok::RParen)) {
    if (ts_ && first && at(Tok::This) && this_allowed) {
      // `this` counts as the special parameter only if one of these tokens follows. It goes into
      // this_param and not onto scratch_.
      const Ahead n = peek();
      if (n.kind == Tok::Colon || n.kind == Tok::Comma || n.kind == Tok::RParen) {
        auto* tp = make<TSThisParameter>(NodeKind::TSThisParameter, tok_.start);
        advance();
        tp->type_annotation = try_parse_type_annotation();
        params->this_param = finish(tp);
        first = false;
        if (!at(Tok::RParen)) expect(Tok::Comma);
        continue;
      }
    }
    first = false;
    FormalParameter* p = parse_formal_parameter();
    scratch_.push_back(p);
    if (p->rest) {
      // Reported without unwinding, so the remaining parameters are still parsed and the function
      // keeps its node.
      if (at(Tok::Comma)) report(tok_.start, tok_.end, "A rest parameter must be last in a parameter list");
      if (p->initializer) report_node(p, "A rest parameter cannot have a default value");
    }
    if (!at(Tok::RParen)) expect_separator(Tok::RParen);
  }
  params->items = take_list<FormalParameter>(m);
  expect(Tok::RParen);
  return finish(params);
}

FormalParameter* Parser::parse_formal_parameter() {
  auto* p = make<FormalParameter>(NodeKind::FormalParameter, tok_.start);
  if (at(Tok::At)) p->decorators = parse_decorators();
  if (ts_) {
    for (;;) {
      if (!(at(Tok::Public) || at(Tok::Private) || at(Tok::Protected) || at_contextual(Tok::Readonly) ||
            at_contextual(Tok::Override)) ||
          tok_.escaped) {
        break;
      }
      const Ahead n = peek();
      // A modifier word counts as one only if a parameter can follow on the same line. In
      // `(readonly, x)` the next token is a comma, so `readonly` stays the parameter's name.
      if (n.newline_before || !(is_identifier_name(n.kind) || n.kind == Tok::LBrace || n.kind == Tok::LBracket ||
                                n.kind == Tok::Ellipsis)) {
        break;
      }
      if (at(Tok::Public)) p->accessibility = Accessibility::Public;
      if (at(Tok::Private)) p->accessibility = Accessibility::Private;
      if (at(Tok::Protected)) p->accessibility = Accessibility::Protected;
      if (at(Tok::Readonly)) p->readonly = true;
      if (at(Tok::Override)) p->is_override = true;
      advance();
    }
  }
  if (eat(Tok::Ellipsis)) p->rest = true;
  p->binding = parse_binding_pattern();
  if (ts_ && at(Tok::Question)) {
    advance();
    p->optional = true;
  }
  if (ts_) p->type_annotation = try_parse_type_annotation();
  if (eat(Tok::Eq)) p->initializer = parse_assignment();
  return finish(p);
}

FunctionBody* Parser::parse_function_body(uint32_t flags, FormalParameters* params, const Node* function_node) {
  (void)flags;
  Nest nest(*this);
  auto* body = make<FunctionBody>(NodeKind::FunctionBody, tok_.start);
  expect(Tok::LBrace);
  const bool was_strict = has(kStrict);
  parse_body(body->directives, body->statements, Tok::RBrace, true, function_node);
  // Set after parse_body(), since functions nested in the body overwrite this field with their own
  // result. It is true only when this body itself made the code strict, not when it already was.
  last_body_strict_ = has(kStrict) && !was_strict;
  if (last_body_strict_ && params) {
    for (FormalParameter* p : params->items) {
      if (p->rest || p->initializer || p->binding->kind != NodeKind::BindingIdentifier) {
        report(body->directives.empty() ? body->start : body->directives[0]->start,
               body->directives.empty() ? body->start : body->directives[0]->end,
               "A function with non-simple parameters cannot contain a \"use strict\" directive");
        break;
      }
    }
  }
  const bool became_strict = last_body_strict_;
  expect(Tok::RBrace);
  last_body_strict_ = became_strict;
  return finish(body);
}

void Parser::check_parameters(FormalParameters* params, bool strict_rules, bool allow_duplicates) {
  if (!params) return;
  // Parameters in types and ambient declarations bind nothing at run time, so `eval` and
  // `arguments` are accepted there.
  const bool strict_names = strict_rules && !has(kInType) && !has(kAmbient);
  auto check_strict_name = [&](const Identifier* id) {
    if (id->name == "eval" || id->name == "arguments") {
      report_named(id->start, id->end, "`", id->name, "` cannot be a parameter name in strict mode");
    }
  };
  // No parameters, or one plain name (most arrows): nothing can be duplicated.
  if (params->items.empty()) return;
  if (params->items.size() == 1 && params->items[0]->binding->kind == NodeKind::BindingIdentifier) {
    if (strict_names) check_strict_name(cast<Identifier>(params->items[0]->binding));
    return;
  }
  // A few plain names, none of them repeated or reserved: nothing to report.
  auto plain_and_clean = [&] {
    // Comparing each pair costs at most six comparisons for four names. Longer lists go to the
    // full check.
    if (params->items.size() > 4) return false;
    for (uint32_t i = 0; i < params->items.size(); ++i) {
      const Node* b = params->items[i]->binding;
      if (b->kind != NodeKind::BindingIdentifier) return false;
      const std::string_view name = cast<Identifier>(b)->name;
      if (strict_names && (name == "eval" || name == "arguments")) return false;
      // The cast is valid because the earlier rounds of the outer loop have already shown these
      // bindings to be plain names.
      for (uint32_t j = 0; j < i; ++j) {
        // A repeat is not yet an error here; the full check knows whether duplicates are allowed.
        if (cast<Identifier>(params->items[j]->binding)->name == name) return false;
      }
    }
    return true;
  };
  if (plain_and_clean()) return;
  check_parameter_names(params, strict_names, allow_duplicates);
}

void Parser::check_parameter_names(FormalParameters* params, bool strict_names, bool allow_duplicates) {
  auto check_strict_name = [&](const Identifier* id) {
    if (id->name == "eval" || id->name == "arguments") {
      report_named(id->start, id->end, "`", id->name, "` cannot be a parameter name in strict mode");
    }
  };
  absl::InlinedVector<const Identifier*, 8> names;
  // An explicit stack walks nested patterns without recursion. It takes the last item first, so
  // names are not gathered in source order.
  absl::InlinedVector<const Node*, 8> stack;
  for (FormalParameter* p : params->items) stack.push_back(p->binding);
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    switch (n->kind) {
      case NodeKind::BindingIdentifier: names.push_back(cast<Identifier>(n)); break;
      case NodeKind::ObjectPattern: {
        auto* o = cast<ObjectPattern>(n);
        for (Node* prop : o->properties) {
          auto* bp = dyn_cast<BindingProperty>(prop);
          stack.push_back(bp ? bp->value : cast<RestElement>(prop)->argument);
        }
        if (o->rest) stack.push_back(o->rest->argument);
        break;
      }
      case NodeKind::ArrayPattern: {
        auto* a = cast<ArrayPattern>(n);
        for (Node* el : a->elements) {
          // Holes, as in `[, a]`, bind no name.
          if (el->kind != NodeKind::Elision) stack.push_back(el);
        }
        if (a->rest) stack.push_back(a->rest->argument);
        break;
      }
      // Only the target of a default binds a name; the value on the right is an ordinary
      // expression.
      case NodeKind::AssignmentPattern: stack.push_back(cast<AssignmentPattern>(n)->left); break;
      default: break;
    }
  }
  if (strict_names) {
    for (const Identifier* id : names) check_strict_name(id);
  }
  if (allow_duplicates || names.size() < 2) return;
  // A few names mostly differ: only a repeat needs the sorted report.
  if (names.size() <= 8) {
    bool repeated = false;
    for (size_t i = 1; i < names.size() && !repeated; ++i) {
      for (size_t j = 0; j < i; ++j) {
        if (names[i]->name == names[j]->name) {
          repeated = true;
          break;
        }
      }
    }
    if (!repeated) return;
  }
  // Equal names become neighbours in source order. For `(a, b, a, a) =>` the starts of `a` sort as
  // 1, 7, 10, so the loop below reports those at 7 and 10 and leaves the first one alone.
  std::sort(names.begin(), names.end(), [](const Identifier* a, const Identifier* b) {
    return a->name != b->name ? a->name < b->name : a->start < b->start;
  });
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i]->name == names[i - 1]->name) {
      report_named(names[i]->start, names[i]->end, "Duplicate parameter name `", names[i]->name, "`");
    }
  }
}

}  // namespace korvo::js::detail
