/*
 * Turns JavaScript or TypeScript text into an arena-allocated tree under a Program node, with a
 * list of errors beside it. The entry points at the end go through run(), which builds a Parser
 * and may parse unambiguous text twice, first as a module and then as a script. The statement
 * methods look at tok_ and the context bits in ctx_, collect list items on the scratch_ stack and
 * move them to the arena once a list is complete. New nodes are also entered in order_, a table
 * kept in pre-order, so a parent made after its first child has to be moved in front of it.
 * ParseAbort gives up one statement and the surrounding list resumes after recover(), while
 * ParseFatal ends the whole parse.
 */
#include "lib/js/parser.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "lib/js/children.h"
#include "lib/js/parser_impl.h"

namespace korvo::js {
namespace detail {
namespace {

// recover() uses this to choose a place to resume. It is a guess and not a grammar test:
// contextual words such as `type` or `let` are in the list although they can also be plain names.
bool is_statement_keyword(Tok k) {
  switch (k) {
    case Tok::Var:
    case Tok::Let:
    case Tok::Const:
    case Tok::Function:
    case Tok::Class:
    case Tok::If:
    case Tok::For:
    case Tok::While:
    case Tok::Do:
    case Tok::Return:
    case Tok::Switch:
    case Tok::Try:
    case Tok::Throw:
    case Tok::Break:
    case Tok::Continue:
    case Tok::Import:
    case Tok::Export:
    case Tok::Interface:
    case Tok::Type:
    case Tok::Enum:
    case Tok::Declare:
    case Tok::Namespace:
    case Tok::With:
    case Tok::Debugger:
    case Tok::At: return true;
    default: return false;
  }
}

}  // namespace

// No token is read here. parse_program and parse_expression_program each load tok_ themselves
// before calling any other parse method. A null tokens pointer means that the caller does not want
// a token list.
Parser::Parser(std::string_view text, SourceType type, const ParseOptions& options, Arena& arena,
               std::vector<ParseError>& errors, std::vector<Token>* tokens)
    : lex_(text, options.base_offset, arena, errors, options.nul_after_text),
      arena_(arena),
      errors_(errors),
      tokens_(tokens),
      type_(type),
      options_(options),
      ts_(type.is_typescript()),
      jsx_(type.jsx && type.language != Language::TypeScriptDeclaration),
      dts_(type.is_declaration()) {}

// Moves the top n entries of scratch_ into an arena array and cuts the stack back to `from`. The n
// entries must be the tail: with 5 entries and from = 2, n = 3, entries 2 to 4 are copied and two
// stay. Nested lists can share one stack because the inner list is taken before the outer one
// grows again.
Node** Parser::take_many(size_t from, size_t n) {
  Node** items = static_cast<Node**>(arena_.allocate(n * sizeof(Node*), alignof(Node*)));
  std::memcpy(items, scratch_.data() + from, n * sizeof(Node*));
  scratch_.truncate(from);
  return items;
}

// ---------------------------------------------------------------- tokens

Parser::Ahead Parser::peek_at(int n) {
  // Lookahead lexes again from a saved state and leaves tok_ and tokens_ alone. The result
  // describes the n-th token after tok_, and its newline_before concerns the gap just in front of
  // that token.
  const Lexer::State s = lex_.save();
  const size_t errors = errors_.size();
  Token t;
  for (int i = 0; i < n; ++i) lex_.next(t);
  lex_.restore(s);
  // Errors met while looking ahead are dropped here, because the same text is lexed again when the
  // tokens are really consumed and would otherwise be reported twice.
  errors_.resize(errors);
  return {t.kind, t.newline_before, t.escaped, t.start, t.end};
}

// Fills `out` with the next n kinds from a single pass over the lexer, which saves the repeated
// lexing that several peek_at calls would need.
void Parser::peek_kinds(Tok* out, int n) {
  const Lexer::State s = lex_.save();
  const size_t errors = errors_.size();
  Token t;
  for (int i = 0; i < n; ++i) {
    lex_.next(t);
    out[i] = t.kind;
    // A JSX tag's text is not tokens; what follows `>` or the end does not matter here.
    if (t.kind == Tok::EndOfFile || t.kind == Tok::Greater) {
      // The caller may read all n entries, so the rest is filled. For n = 4 and the text `a >`,
      // the result is Identifier, Greater, EndOfFile, EndOfFile.
      for (int j = i + 1; j < n; ++j) out[j] = Tok::EndOfFile;
      break;
    }
  }
  lex_.restore(s);
  errors_.resize(errors);
}

Parser::Ahead Parser::peek() { return peek_at(1); }
Parser::Ahead Parser::peek2() { return peek_at(2); }

// Gives the wording for "but found ..." messages. Literals with possibly long text are described
// by category, while names, keywords and numbers are quoted from the token.
std::string Parser::describe(const Token& t) const {
  switch (t.kind) {
    case Tok::EndOfFile: return "end of file";
    case Tok::String: return "string literal";
    case Tok::Number:
    case Tok::BigInt: return "number `" + std::string(t.value) + "`";
    case Tok::RegExp: return "regular expression";
    case Tok::NoSubstitutionTemplate:
    case Tok::TemplateHead:
    case Tok::TemplateMiddle:
    case Tok::TemplateTail: return "template literal";
    case Tok::JsxText: return "JSX text";
    case Tok::PrivateName: return "`#" + std::string(t.value) + "`";
    default:
      if (t.kind == Tok::Identifier || is_keyword(t.kind)) return "`" + std::string(t.value) + "`";
      return std::string(token_description(t.kind));
  }
}

// The temporary string lives until the end of the full expression, and fail_expected copies the
// text into its message before it throws, so passing c_str() holds.
void Parser::fail_separator(Tok close) {
  fail_expected(("`,` or " + std::string(token_description(close))).c_str());
}

// An explicit `;` is preferred over automatic insertion, so it becomes part of the statement. When
// neither applies the failure throws, and callers can rely on the statement being terminated after
// a normal return.
void Parser::expect_semicolon() {
  if (eat(Tok::Semicolon)) return;
  if (can_insert_semicolon()) return;
  fail_expected("`;`");
}

// fail_expected throws, so advance() is reached with tok_ at `>` only.
void Parser::expect_greater() {
  if (!at(Tok::Greater)) fail_expected("`>`");
  advance();
}

// Needed where a single `<` must open a list but the lexer has joined it with what follows. In
// `f<<T>(v: T) => T>(g)` the `<<` is two opening brackets, so the token is read again in place.
void Parser::split_less() {
  if (at(Tok::Shl) || at(Tok::LessEq) || at(Tok::ShlEq)) lex_.rescan_less(tok_);
}

// ---------------------------------------------------------------- errors

void Parser::report_string(uint32_t start, uint32_t end, std::string message) {
  // A span whose end lies before its start is clamped to zero length: start 10 with end 4 gives 10
  // to 10.
  errors_.emplace_back(std::move(message), Span{start, end < start ? start : end});
  // The error is stored before the limit is tested, so it is kept when the parse ends here. During
  // speculation the limit is not applied, since rewind() may still remove these errors.
  if (errors_.size() > kMaxParseErrors && !in_speculation_) throw ParseFatal{};
}

void Parser::report(uint32_t start, uint32_t end, const char* message) { report_string(start, end, message); }

void Parser::report_named(uint32_t start, uint32_t end, const char* before, std::string_view name, const char* after) {
  std::string message = before;
  message += name;
  message += after;
  report_string(start, end, std::move(message));
}

// Records the error first and then unwinds with ParseAbort. If this error exceeds the limit
// outside speculation, report_string throws ParseFatal instead and the statement-level handlers do
// not see it.
void Parser::fail_string(uint32_t start, uint32_t end, std::string message) {
  report_string(start, end, std::move(message));
  throw ParseAbort{};
}

void Parser::fail(uint32_t start, uint32_t end, const char* message) { fail_string(start, end, message); }

void Parser::fail_expected(const char* what) {
  fail_string(tok_.start, tok_.end, "Expected " + std::string(what) + " but found " + describe(tok_));
}

void Parser::fail_expected_token(Tok k) { fail_expected(std::string(token_description(k)).c_str()); }

// The end of file gets its own wording. fail() throws, so the second message is built for other
// tokens only.
void Parser::fail_unexpected() {
  if (at(Tok::EndOfFile)) fail(tok_.start, tok_.end, "Unexpected end of file");
  fail_string(tok_.start, tok_.end, "Unexpected token " + describe(tok_));
}

// Adds the error directly instead of through report_string and throws ParseFatal in speculation
// too. The handlers in the statement lists catch ParseAbort alone, so the unwinding goes on up to
// the program level, where the deep recursion is gone.
void Parser::too_deep() {
  errors_.emplace_back("Source text is too deeply nested (more than " + std::to_string(kMaxNestingDepth) + " levels)",
                       Span{tok_.start, tok_.end});
  throw ParseFatal{};
}

// Records lengths of the growing tables, not their contents, which keeps a speculative try cheap.
// What lies below these lengths has to stay unchanged until rewind().
Parser::Snapshot Parser::snapshot() const {
  return {lex_.save(),
          tok_,
          prev_end_,
          errors_.size(),
          scratch_.size(),
          tokens_ ? tokens_->size() : 0,
          ctx_,
          labels_.size(),
          cover_init_start_,
          cover_init_end_,
          order_.size(),
          calls_.size(),
          bindings_.size()};
}

// Brings the parser back to the snapshot by cutting each table to its old length. Nodes made in
// between keep their arena memory, but no table refers to them any more.
void Parser::rewind(const Snapshot& s) {
  lex_.restore(s.lex);
  tok_ = s.tok;
  prev_end_ = s.prev_end;
  errors_.resize(s.errors);
  scratch_.resize(s.scratch);
  if (tokens_) tokens_->resize(s.tokens);
  ctx_ = s.ctx;
  labels_.resize(s.labels);
  cover_init_start_ = s.cover_init_start;
  cover_init_end_ = s.cover_init_end;
  order_.resize(s.nodes);
  // What the try made is gone from the table.
  calls_.resize(s.calls);
  bindings_.resize(s.bindings);
}

// ---------------------------------------------------------------- nodes

Identifier* Parser::make_identifier(NodeKind kind, const Token& t) {
  // The node is built from the token passed in, which need not be tok_. The specifier parsers use
  // this to turn a token they stepped over earlier into a name once they know its role.
  auto* id = make<Identifier>(kind, t.start);
  id->end = t.end;
  id->name = t.value;
  // Binding names are also noted in creation order. list_bindings() turns this list into
  // program->bindings at the end and filters out names that recovery has removed from the tree.
  if (kind == NodeKind::BindingIdentifier) bindings_.push_back(id);
  return id;
}

StringLiteral* Parser::make_string(const Token& t) { return make_string_inline(t); }

// Keeps both the numeric value and the spelling from the source, and derives the base from the
// first two characters of that spelling.
NumericLiteral* Parser::make_number(const Token& t) {
  auto* n = make<NumericLiteral>(NodeKind::NumericLiteral, t.start);
  n->end = t.end;
  n->value = t.number;
  n->raw = t.value;
  // A lone `0` has length 1 and keeps the node's default base. For longer spellings that start
  // with `0` the second character decides.
  if (t.value.size() > 1 && t.value[0] == '0') {
    // Setting bit 0x20 folds letters to lower case, so `0X1F` and `0x1F` both give 'x'. For `0.5`
    // the character stays '.', matches no prefix and ends as Decimal, while `017` becomes
    // LegacyOctal through the token's flag.
    const char c = static_cast<char>(t.value[1] | 0x20);
    n->base = c == 'x'         ? NumberBase::Hex
              : c == 'o'       ? NumberBase::Octal
              : c == 'b'       ? NumberBase::Binary
              : t.legacy_octal ? NumberBase::LegacyOctal
                               : NumberBase::Decimal;
  }
  // This is reported and not thrown, so the literal still enters the tree and the statement goes
  // on.
  if (t.legacy_octal && has(kStrict)) {
    report(t.start, t.end, "Octal literals and decimals with a leading zero are not allowed in strict mode");
  }
  return n;
}

// ---------------------------------------------------------------- identifiers

bool Parser::is_reserved_identifier_kind(Tok kind) const {
  // True means that the keyword may serve as an identifier in the current context. `await` is
  // accepted in a plain script but not with any of the four await-related bits set, `yield` needs
  // both generator and strict bits off, and the group ending in Public is free only outside strict
  // mode.
  switch (kind) {
    case Tok::Yield: return !has(kYield) && !has(kStrict);
    case Tok::Await: return !has(kAwait) && !has(kModuleGoal) && !has(kStaticBlock) && !has(kDisallowAwaitIdent);
    case Tok::Let:
    case Tok::Static:
    case Tok::Implements:
    case Tok::Interface:
    case Tok::Package:
    case Tok::Private:
    case Tok::Protected:
    case Tok::Public: return !has(kStrict);
    default: return is_contextual_keyword(kind);
  }
}

// Returns at once for a usable identifier, and otherwise always throws. The tests run from the
// most specific message to the most general one, so their order decides what the user reads.
void Parser::check_keyword_identifier(const Token& t, bool binding) {
  if (is_identifier_token(t)) return;
  // With kModuleGoal alone, `await` is refused as well but does not match here, and it goes on to
  // the tests below.
  if (t.kind == Tok::Await && (has(kAwait) || has(kStaticBlock) || has(kDisallowAwaitIdent))) {
    fail(t.start, t.end, "`await` cannot be used as an identifier here");
  }
  if (t.kind == Tok::Yield && has(kYield))
    fail(t.start, t.end, "`yield` cannot be used as an identifier in a generator");
  if (is_keyword(t.kind)) {
    std::string message = "`";
    message += t.value;
    message += "` is a reserved word and cannot be used as ";
    message += binding ? "a binding name" : "an identifier";
    fail_string(t.start, t.end, std::move(message));
  }
  // Reached by tokens that are not words at all, such as an operator where a name was due.
  fail_unexpected();
}

void Parser::report_strict_binding_name(const Identifier* id) {
  report_named(id->start, id->end, "`", id->name, "` cannot be a binding name in strict mode");
}

Identifier* Parser::parse_identifier_reference() {
  Identifier* id = make_reference();
  advance();
  return id;
}

// The reserved-word check comes before the node is made, and the node before advance(), because
// advance() replaces the token that holds the name and the span.
Identifier* Parser::parse_binding_identifier() {
  check_identifier(tok_, true);
  Identifier* id = make_identifier(NodeKind::BindingIdentifier, tok_);
  advance();
  check_binding_name(id);
  return id;
}

// Name positions take reserved words too, which is what lets `export { x as default }` through.
// Callers that need a real binding or reference use the checking variants instead.
Identifier* Parser::parse_identifier_name(NodeKind kind) {
  if (!is_identifier_name(tok_.kind)) fail_expected("a name");
  Identifier* id = make_identifier(kind, tok_);
  advance();
  return id;
}

// Expects tok_ to be the private name already. The object was parsed before this node existed, so
// wrap() moves the new node in front of it in order_, and `start` is passed in to make the span
// begin at the object.
PrivateFieldExpression* Parser::parse_private_field(uint32_t start, Expression* object) {
  auto* m = make<PrivateFieldExpression>(NodeKind::PrivateFieldExpression, start);
  wrap(m, object);
  m->object = object;
  auto* f = make<PrivateIdentifier>(NodeKind::PrivateIdentifier, tok_.start);
  f->name = tok_.value;
  advance();
  m->field = finish(f);
  return m;
}

// ---------------------------------------------------------------- program

Program* Parser::parse_program(bool module_goal) {
  // This is the first node made and holds slot 0 of order_. The clean-up after a failed parse cuts
  // the table back but keeps this slot.
  auto* program = make<Program>(NodeKind::Program, options_.base_offset);
  program->source_type = type_;
  program->is_module = module_goal;
  program->source_text = lex_.text();
  program->base_offset = options_.base_offset;
  ctx_ = kTopLevel;
  // Module code is strict throughout and may use `await` at the top level, so the three bits are
  // set together.
  if (module_goal) ctx_ |= kModuleGoal | kStrict | kAwait;
  // CommonJS files are run inside a function wrapper, which makes a top-level `return` legal
  // there.
  if (options_.allow_return_outside_function || type_.module_kind == ModuleKind::CommonJS) ctx_ |= kReturn;
  if (dts_) ctx_ |= kAmbient;
  // HTML-like comments such as `<!--` belong to the script grammar of the web and are not part of
  // module code, so they are left off for modules and for TypeScript.
  lex_.set_html_comments(!module_goal && !ts_);

  // A hashbang line, after a byte-order mark at most.
  const std::string_view text = lex_.text();
  // The byte-order mark takes three bytes in UTF-8, and a hashbang counts only directly behind it
  // or at offset 0.
  size_t hb = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  if (text.substr(hb, 2) == "#!") {
    size_t end = hb + 2;
    // Stops at any of the four JavaScript line terminators. LF and CR are single bytes; U+2028 and
    // U+2029 are the sequences E2 80 A8 and E2 80 A9, hence the test that two more bytes exist
    // before they are read.
    while (
        end < text.size() && text[end] != '\n' && text[end] != '\r' &&
        !(static_cast<unsigned char>(text[end]) == 0xE2 && end + 2 < text.size() &&
          static_cast<unsigned char>(text[end + 1]) == 0x80 &&
          (static_cast<unsigned char>(text[end + 2]) == 0xA8 || static_cast<unsigned char>(text[end + 2]) == 0xA9))) {
      ++end;
    }
    auto* h = make<Hashbang>(NodeKind::Hashbang, static_cast<uint32_t>(hb) + options_.base_offset);
    h->end = static_cast<uint32_t>(end) + options_.base_offset;
    // The value leaves out the `#!`. For `#!/bin/node` followed by a line feed, hb is 0 and end is
    // 11, so the value is the 9 characters `/bin/node`.
    h->value = text.substr(hb + 2, end - hb - 2);
    program->hashbang = h;
    // Lexing resumes at the line terminator and not behind it. The lexer position is an offset
    // into the text, whereas the spans set above also include base_offset.
    lex_.restore({static_cast<uint32_t>(end), 0, 0, false, false});
  }

  // A fatal error before the first statement completes still keeps the program node.
  top_committed_nodes_ = order_.size();
  try {
    lex_.next(tok_);
    // EndOfFile as the end token is what makes parse_statement_list treat this as the top-level
    // list and record its progress for the handler below.
    parse_body(program->directives, program->body, Tok::EndOfFile, false, nullptr);
  } catch (ParseFatal&) {
    // Keep the top-level statements that were complete before the fatal error.
    if (top_committed_ > top_mark_ && top_committed_ <= scratch_.size()) {
      // Entries above top_committed_ belong to lists that were still open. With top_mark_ 0, three
      // finished statements and five leftovers from a nested block, the stack goes from 8 to 3 and
      // the body gets those three.
      scratch_.resize(top_committed_);
      program->body = take_list<Statement>(top_mark_);
    }
    // Drops the nodes of the unfinished statement. The count is taken after the program node was
    // made, so that node stays.
    order_.resize(top_committed_nodes_);
  } catch (ParseAbort&) {
  }
  // Read after the body, because a `"use strict"` directive turns the bit on while parsing.
  program->strict = has(kStrict);
  program->end = options_.base_offset + static_cast<uint32_t>(text.size());
  // Sets the parent links of the top-level children, so it has to wait until the directives and
  // the body are stored, after a fatal error as well.
  adopt(program);
  std::vector<Comment>& comments = lex_.comments();
  for (size_t i = 0; i < comments.size(); ++i) {
    // An attachment point before the comment's own end means that no later position was assigned,
    // as for a comment behind the last statement. Such comments are attached to the end of the
    // program.
    if (comments[i].attached_to < comments[i].end) comments[i].attached_to = program->end;
  }
  // The lexer's vector goes away with the parser, while the program needs the comments for as long
  // as the arena lives, so they are copied.
  Comment* stored = arena_.make_array<Comment>(comments.size());
  std::copy(comments.begin(), comments.end(), stored);
  program->comments = Array<Comment>(stored, static_cast<uint32_t>(comments.size()));
  number_nodes(program);
  return program;
}

// Parses one expression and wraps it in an ExpressionStatement, so that callers get the same
// Program shape as for a full parse. Unambiguous text is treated as a module here, without a
// second try as a script.
Program* Parser::parse_expression_program() {
  auto* program = make<Program>(NodeKind::Program, options_.base_offset);
  program->source_type = type_;
  program->is_module = type_.module_kind == ModuleKind::Module || type_.module_kind == ModuleKind::Unambiguous;
  program->source_text = lex_.text();
  program->base_offset = options_.base_offset;
  ctx_ = kTopLevel;
  if (program->is_module) ctx_ |= kModuleGoal | kStrict | kAwait;
  try {
    lex_.next(tok_);
    const uint32_t start = tok_.start;
    Expression* e = parse_expression();
    // parse_expression stops at the first token it cannot use. Without this test, text such as `a
    // b` would be accepted as `a`.
    if (!at(Tok::EndOfFile))
      fail_string(tok_.start, tok_.end, "Unexpected token " + describe(tok_) + " after the expression");
    auto* stmt = make<ExpressionStatement>(NodeKind::ExpressionStatement, start);
    // The statement is made after its expression, so it has to be moved in front of it in order_.
    wrap(stmt, e);
    stmt->expression = e;
    finish(stmt);
    // The body is assigned as the last step. After an earlier failure it is still empty, which
    // snippet_expression() reports as null.
    program->body = single_list<Statement>(stmt);
  } catch (ParseFatal&) {
    // Slot 0 is the program node; everything else came from the failed expression.
    order_.resize(1);
  } catch (ParseAbort&) {
    order_.resize(1);
  }
  program->end = options_.base_offset + static_cast<uint32_t>(lex_.text().size());
  adopt(program);
  std::vector<Comment>& comments = lex_.comments();
  Comment* stored = arena_.make_array<Comment>(comments.size());
  std::copy(comments.begin(), comments.end(), stored);
  program->comments = Array<Comment>(stored, static_cast<uint32_t>(comments.size()));
  number_nodes(program);
  return program;
}

// Sets the link for direct children only. When a child is handed to a different parent, that
// parent has to be adopted again, as parse_body does for directives.
void Parser::adopt(Node* n) {
  for_each_child(n, [n](Node* child) { child->parent = n; });
}

// Restores pre-order when a wrapper is made after the subtree it will contain. It takes the
// wrapper from the last slot, moves the subtree up by one and puts the wrapper where the subtree
// began: [P, a, b, W] with first = a becomes [P, W, a, b].
void Parser::wrap_subtree(Node* wrapper, const Node* first) {
  // Optional children may be absent, such as the label of a bare `break` or the init part of a
  // `for`. The wrapper then already stands in the right place.
  if (!first) return;
  const size_t to = first->node_id;
  const size_t from = order_.size() - 1;
  // Moves nothing unless the wrapper is the newest entry and `first` still sits in its recorded
  // slot below it. For an empty table the subtraction wraps round to a huge value, which the first
  // test catches.
  if (from >= order_.size() || order_[from] != wrapper || to >= from || order_[to] != first) return;
  // A discarded slot holds vacant_, whose id may be written: no test per node.
  // Chains such as `a.b.c(d).e()` shift their whole object at every link.
  Node** slots = order_.slots();
  // Runs from the top slot down, so each entry is moved before its slot is overwritten. Ids are
  // updated on the way because node_id has to equal the slot.
  for (size_t i = from; i > to; --i) {
    Node* n = slots[i - 1];
    slots[i] = n;
    n->node_id = static_cast<uint32_t>(i);
  }
  order_.set(to, wrapper);
  wrapper->node_id = static_cast<uint32_t>(to);
}

// Lets the newest node take over the slot of an earlier one: [P, es, str, d] becomes [P, d, str]
// when d replaces es. The children after that slot keep their places and ids. If the replacement
// is not the last entry, the table is left alone.
void Parser::replace(Node* original, Node* replacement) {
  const size_t at = original->node_id;
  if (at >= order_.size() || order_[at] != original || order_.size() == 0 || order_[order_.size() - 1] != replacement)
    return;
  order_.pop_back();
  order_.set(at, replacement);
  replacement->node_id = static_cast<uint32_t>(at);
}

void Parser::number_nodes(Program* program) {
  // Taken before the walk below, which can keep fewer nodes than this but not more, so it serves
  // as the array size.
  const uint32_t count = static_cast<uint32_t>(order_.size());
  program->parent = nullptr;
  if (discarded_ == 0 && errors_.empty()) {
    // A clean parse adopts every node it makes, and order_ is already numbered.
    program->nodes = List<Node>(order_.data(), count);
    list_calls(program, true);
    list_bindings(program, true);
    return;
  }
  Node** items = arena_.make_array<Node*>(count);
  // Recovery can leave nodes outside the tree, and whole subtrees below them:
  // number what the tree holds, in pre-order.
  PooledVector<Node*> stack_pool;
  PooledVector<Node*> children_pool;
  std::vector<Node*>& stack = *stack_pool;
  std::vector<Node*>& children = *children_pool;
  uint32_t kept = 0;
  stack.push_back(program);
  // The second test keeps the writes inside `items`, whose length is count.
  while (!stack.empty() && kept < count) {
    Node* n = stack.back();
    stack.pop_back();
    // Tree nodes get fresh ids here, and nodes outside the tree keep old ones. The two list
    // methods below use this mismatch to recognise the strays, so they have to run after the walk.
    n->node_id = kept;
    items[kept++] = n;
    children.clear();
    for_each_child(n, [&](Node* c) { children.push_back(c); });
    // Children are pushed in reverse so that the first one is popped next. For children a, b, c
    // the stack receives c, b, a, and a with its whole subtree is numbered before b.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  program->nodes = List<Node>(items, kept);
  list_calls(program, false);
  list_bindings(program, false);
}

void Parser::list_calls(Program* program, bool clean) {
  const List<Node>& nodes = program->nodes;
  // The table slots that hold a call made here, in table order without a sort.
  // A call taken out of the tree by a recovery names a slot that holds another node.
  const size_t words = (nodes.size() + 63) / 64;
  // One bit for each node, rounded up to whole words: 64 nodes need 1 word and 65 need 2.
  uint64_t* slots = arena_.make_array<uint64_t>(words);
  std::fill(slots, slots + words, 0);
  uint32_t count = 0;
  if (clean) {
    for (size_t i = 0; i < calls_.size(); ++i) {
      const uint32_t id = calls_[i]->node_id;
      // The node id chooses the bit: id 130 goes to word 2, bit 2. Reading the bits back in order
      // yields the calls in pre-order, whatever order they were made in.
      slots[id / 64] |= uint64_t{1} << (id % 64);
    }
    count = static_cast<uint32_t>(calls_.size());
  } else {
    for (size_t i = 0; i < calls_.size(); ++i) {
      const Node* call = calls_[i];
      const uint32_t id = call->node_id;
      // Skips a call that is no longer in the tree. Its old id is either past the end of the table
      // or names a slot that now holds a different node.
      if (id >= nodes.size() || nodes[id] != call) continue;
      slots[id / 64] |= uint64_t{1} << (id % 64);
      ++count;
    }
  }
  Node** calls = arena_.make_array<Node*>(count);
  uint32_t kept = 0;
  // The loop has no bound on w other than count, so count must equal the number of bits set above.
  // That holds because ids in the table are unique.
  for (size_t w = 0; kept < count; ++w) {
    // countr_zero gives the index of the lowest set bit and `bits & (bits - 1)` clears it. A word
    // of binary 1010 yields index 1 and then index 3.
    for (uint64_t bits = slots[w]; bits != 0; bits &= bits - 1) {
      calls[kept++] = nodes[static_cast<uint32_t>(w * 64 + std::countr_zero(bits))];
    }
  }
  // The array holds Node pointers and is viewed as CallExpression pointers, which requires both
  // pointer types to have the same address for a node.
  program->calls = List<CallExpression>(reinterpret_cast<CallExpression* const*>(calls), kept);
}

void Parser::list_bindings(Program* program, bool clean) {
  const List<Node>& nodes = program->nodes;
  // Sized for all recorded names. When recovery has removed some, the tail of the array stays
  // unused and the list is built with the smaller count.
  Node** kept = arena_.make_array<Node*>(bindings_.size());
  if (clean) {
    // The null test keeps memcpy from being called with a null destination when there are no
    // bindings.
    if (kept) std::memcpy(kept, bindings_.data(), bindings_.size() * sizeof(Node*));
    program->bindings =
        List<Identifier>(reinterpret_cast<Identifier* const*>(kept), static_cast<uint32_t>(bindings_.size()));
    return;
  }
  // A binding taken out of the tree by a recovery names a slot that holds
  // another node; the arena never hands out its memory again.
  uint32_t count = 0;
  for (size_t i = 0; i < bindings_.size(); ++i) {
    Node* binding = bindings_[i];
    const uint32_t id = binding->node_id;
    // Keeps creation order among the survivors, unlike the calls, which are brought into table
    // order.
    if (id < nodes.size() && nodes[id] == binding) kept[count++] = binding;
  }
  program->bindings = List<Identifier>(reinterpret_cast<Identifier* const*>(kept), count);
}

// ---------------------------------------------------------------- statement lists

void Parser::parse_body(List<Directive>& directives, List<Statement>& statements, Tok end, bool function_body,
                        const Node* function_node) {
  // The directive prologue: string-literal statements at the start.
  const size_t dmark = mark();
  // An octal escape is legal until strict mode is known, so the position of the latest such
  // directive is remembered. In `"\01"; "use strict";` the first string becomes an error when the
  // second one is read.
  bool octal_before = false;
  uint32_t octal_start = 0, octal_end = 0;
  while (at(Tok::String)) {
    // Copied because parsing the statement replaces tok_, and the legacy_octal flag is needed
    // afterwards.
    const Token str = tok_;
    const size_t before = scratch_.size();
    const size_t nodes_before = order_.size();
    const uint32_t start = tok_.start;
    Statement* stmt = nullptr;
    try {
      // The whole statement is parsed before deciding, because a leading string proves nothing:
      // `"a" + b` and `"a".length` start the same way.
      stmt = parse_statement_list_item();
    } catch (ParseAbort&) {
      // Inside a speculative try the failure belongs to whoever started it and will rewind, so no
      // recovery takes place here.
      if (in_speculation_) throw;
      // Not a directive: recover as the statement list would, without parsing it again.
      scratch_.resize(before);
      order_.resize(nodes_before);
      recover();
      // Makes sure the parse moves on: if recovery left tok_ at the start of the failed statement,
      // one token is skipped. The list's own closing token and the end of file are spared.
      if (tok_.start == start && !at(Tok::EndOfFile) && !(at(end) && end != Tok::EndOfFile)) advance();
      // The directives must come off scratch_ before the statements are parsed, since both lists
      // use the same stack.
      directives = take_list<Directive>(dmark);
      statements = parse_statement_list(end);
      return;
    }
    auto* es = dyn_cast<ExpressionStatement>(stmt);
    // For `"a" + b` the expression is not a plain string literal, so the prologue ends and stmt
    // goes on as an ordinary statement.
    if (!es || es->expression->kind != NodeKind::StringLiteral || es->expression->start != stmt->start) {
      // Not a directive: the prologue ends and this is the first statement.
      directives = take_list<Directive>(dmark);
      // The statement is passed along as the first list item, so it is not parsed again.
      statements = parse_statement_list(end, stmt);
      (void)function_body;
      (void)function_node;
      return;
    }
    auto* d = make<Directive>(NodeKind::Directive, stmt->start);
    d->end = stmt->end;
    d->expression = cast<StringLiteral>(es->expression);
    // The directive takes the table slot of the statement it stands for, and the string literal
    // behind that slot stays where it is.
    replace(es, d);
    // The literal was adopted by the replaced statement, so its parent link has to be set to the
    // directive.
    adopt(d);
    // Strips the quotes from the raw text: `"use strict"` has 12 characters and gives substr(1,
    // 10). Raw text is used because a directive written with escapes does not count as `use
    // strict`.
    d->directive = d->expression->raw.substr(1, d->expression->raw.size() >= 2 ? d->expression->raw.size() - 2 : 0);
    if (d->directive == "use strict") {
      if (!has(kStrict) && octal_before)
        report(octal_start, octal_end, "Octal escape sequences are not allowed in strict mode");
      // Applies to everything parsed after this point in the body, until the caller restores the
      // context.
      ctx_ |= kStrict;
    }
    // Tested after the strict check, so octal_before covers the directives that came before the
    // current one.
    if (str.legacy_octal) {
      octal_before = true;
      octal_start = str.start;
      octal_end = str.end;
    }
    scratch_.push_back(d);
  }
  directives = take_list<Directive>(dmark);
  statements = parse_statement_list(end);
}

// Parses items up to `end` without consuming it. A list ending at EndOfFile counts as the
// program's top level and records how far it got; `first` is an item that the caller has parsed
// already.
List<Statement> Parser::parse_statement_list(Tok end, Statement* first) {
  const size_t m = mark();
  const bool top = end == Tok::EndOfFile;
  if (top) top_mark_ = m;
  if (first) scratch_.push_back(first);
  if (top) {
    // Counts a statement passed in as `first` as complete, so a fatal error in the next one does
    // not lose it.
    top_committed_ = scratch_.size();
    top_committed_nodes_ = order_.size();
  }
  // The end of file also stops a nested list. The caller's expect() for the closing brace then
  // reports what is missing.
  while (!at(end) && !at(Tok::EndOfFile)) {
    const size_t before = scratch_.size();
    const size_t nodes_before = order_.size();
    const uint32_t start = tok_.start;
    try {
      Statement* s = parse_statement_list_item();
      if (s) scratch_.push_back(s);
      if (top) {
        // Both lengths are updated together after a statement is stored. parse_program cuts back
        // to them after ParseFatal, so the body and the node table have to describe the same set
        // of statements.
        top_committed_ = scratch_.size();
        top_committed_nodes_ = order_.size();
      }
    } catch (ParseAbort&) {
      if (in_speculation_) throw;
      // Removes items that the failed statement had pushed for its own unfinished lists. Without
      // this they would end up as members of this list.
      scratch_.resize(before);
      order_.resize(nodes_before);
      recover();
      (void)start;
      // Guards against an endless loop when recovery has not moved past the start of the failed
      // statement. A closing token that belongs to this list is left in place.
      if (tok_.start == start && !at(Tok::EndOfFile) && !(at(end) && end != Tok::EndOfFile)) advance();
    }
  }
  return take_list<Statement>(m);
}

// Runs after a ParseAbort, starting from the token where the failure was noticed. The errors that
// led here were stored earlier and survive, because they are counted in `keep`.
void Parser::recover() {
  // Skip to where a statement plausibly starts; errors met while skipping are noise.
  const size_t keep = errors_.size();
  const uint32_t start = tok_.start;
  // Counts only brackets opened during the skip. After a failure inside `foo(1 2` the open
  // parenthesis is already behind, so a statement on the next line is found at depth 0.
  int depth = 0;
  while (!at(Tok::EndOfFile)) {
    if (depth == 0) {
      if (at(Tok::Semicolon)) {
        advance();
        break;
      }
      if (at(Tok::RBrace)) {
        // A `}` on which the skip began is consumed so that the parse moves on. One met later is
        // taken as the end of the surrounding block and left for it.
        if (tok_.start == start) advance();
        break;
      }
      // A keyword or name counts as a new start only as the first token of a line and not at the
      // starting point, so words in the middle of a broken expression are skipped.
      if (tok_.newline_before && tok_.start != start && (is_statement_keyword(tok_.kind) || at(Tok::Identifier))) break;
    }
    if (at(Tok::LBrace) || at(Tok::LParen) || at(Tok::LBracket)) {
      ++depth;
    } else if ((at(Tok::RBrace) || at(Tok::RParen) || at(Tok::RBracket)) && depth > 0) {
      // Closers without an opener in the skipped part do not take the depth below zero, so later
      // statement starts can still be recognised.
      --depth;
    }
    advance();
  }
  errors_.resize(keep);
}

// ---------------------------------------------------------------- statements

bool Parser::at_let_declaration() {
  // `let` starts a declaration when a binding follows it.
  if (!at(Tok::Let) || tok_.escaped) return false;
  // Only the kind of the next token counts, not a line break: `let` followed by a name on the next
  // line is a declaration. In `let = 1` and `let(x)` the word is a plain identifier.
  const Ahead n = peek();
  if (n.kind == Tok::LBracket || n.kind == Tok::LBrace) return true;
  if (n.kind == Tok::Identifier || (is_keyword(n.kind) && !is_reserved_word(n.kind)) || n.kind == Tok::Yield ||
      n.kind == Tok::Await) {
    // `let` alone on a line followed by `in`/`instanceof` is an expression; names continue the declaration.
    return true;
  }
  return false;
}

bool Parser::at_using_declaration(bool in_for) {
  if (!at_contextual(Tok::Using)) return false;
  const Ahead n = peek();
  // `using` is an ordinary name in older code, so the binding has to follow on the same line.
  if (n.newline_before) return false;
  // `using (x)`, `using[0]` and `using = 1` stay expressions. `of` is excluded so that `for (using
  // of xs)` loops with a variable called `using`.
  if (n.kind == Tok::Identifier || (is_contextual_keyword(n.kind) && n.kind != Tok::Of) || n.kind == Tok::Yield ||
      n.kind == Tok::Await) {
    if (in_for && n.kind == Tok::Of) return false;
    return true;
  }
  return false;
}

// Needs two tokens of lookahead, since `await using` may also await a variable of that name, as in
// `await using.x`. A name after `using` on the same line settles it as a declaration.
bool Parser::at_await_using_declaration(bool in_for) {
  if (!at(Tok::Await) || !has(kAwait)) return false;
  const Ahead n = peek();
  if (n.kind != Tok::Using || n.escaped || n.newline_before) return false;
  const Ahead n2 = peek2();
  if (n2.newline_before) return false;
  (void)in_for;
  return n2.kind == Tok::Identifier || (is_contextual_keyword(n2.kind)) || n2.kind == Tok::Yield;
}

// Handles the forms that are allowed in a statement list but not as the lone body of an `if` or a
// loop, and passes the rest to parse_statement. `start` is kept so that leading words such as
// `async` or `const` fall inside the node's span.
Statement* Parser::parse_statement_list_item() {
  const uint32_t start = tok_.start;
  switch (tok_.kind) {
    case Tok::Function: return parse_function_declaration(start, false, false, false);
    case Tok::Class: {
      List<Decorator> none;
      return parse_class(NodeKind::ClassDeclaration, start, none, false, false, true);
    }
    case Tok::At: {
      List<Decorator> decorators = parse_decorators();
      // `@dec export class C {}` puts the decorators first, so they are handed to the export,
      // which passes them on to the class.
      if (at(Tok::Export)) {
        if (!has(kTopLevel))
          fail(tok_.start, tok_.end, "An export declaration can only be used at the top level of a module");
        return parse_export_declaration(start, decorators);
      }
      bool abstract = false;
      if (ts_ && at_contextual(Tok::Abstract)) {
        abstract = true;
        advance();
      }
      if (!at(Tok::Class)) fail(tok_.start, tok_.end, "Decorators must precede a class declaration or expression");
      return parse_class(NodeKind::ClassDeclaration, start, decorators, abstract, false, true);
    }
    case Tok::Const: {
      // Looks at one byte before paying for a full token peek. An 'e' could begin `enum` and 0
      // gives no answer, so both go on to peek(); plain JavaScript has no enums and uses 'x' to
      // skip the test.
      const unsigned char b = ts_ ? next_byte() : 'x';
      if ((b == 'e' || b == 0) && peek().kind == Tok::Enum) {
        advance();
        return parse_enum(start, true, has(kAmbient));
      }
      advance();
      return parse_variable_statement(VariableKind::Const, start, false);
    }
    case Tok::Let:
      if (at_let_declaration()) {
        advance();
        return parse_variable_statement(VariableKind::Let, start, false);
      }
      break;
    case Tok::Import: {
      const unsigned char b = next_byte();
      // `import(...)` and `import.meta` are expressions and are left to parse_statement.
      if (b == '(' || b == '.') break;
      if (b == 0) {
        const Ahead n = peek();
        if (n.kind == Tok::LParen || n.kind == Tok::Dot) break;
      }
      if (!has(kTopLevel))
        fail(tok_.start, tok_.end, "An import declaration can only be used at the top level of a module");
      return parse_import_declaration(start);
    }
    case Tok::Export: {
      if (!has(kTopLevel))
        fail(tok_.start, tok_.end, "An export declaration can only be used at the top level of a module");
      List<Decorator> none;
      return parse_export_declaration(start, none);
    }
    case Tok::Async:
      if (!tok_.escaped) {
        const Ahead n = peek();
        // With a line break between them, `async` is an expression statement of its own and the
        // function is a separate declaration.
        if (n.kind == Tok::Function && !n.newline_before) {
          advance();
          return parse_function_declaration(start, true, false, false);
        }
      }
      break;
    case Tok::Using:
      if (at_using_declaration(false)) {
        advance();
        return parse_variable_statement(VariableKind::Using, start, false);
      }
      break;
    case Tok::Await:
      if (at_await_using_declaration(false)) {
        advance();
        advance();
        return parse_variable_statement(VariableKind::AwaitUsing, start, false);
      }
      break;
    case Tok::Enum:
      if (ts_) return parse_enum(start, false, has(kAmbient));
      break;
    default:
      if (ts_ && (is_contextual_keyword(tok_.kind) || at(Tok::Interface)) && !tok_.escaped) {
        // A null result means that the word was used as an ordinary name, as in `type = 5`. The
        // code below then parses an expression statement from the same token.
        if (Statement* s = try_parse_ts_declaration(start, false)) return s;
      }
      break;
  }
  return parse_statement(false);
}

// single_statement marks a position that takes one statement without a block, where declarations
// are refused. function_allowed makes an exception for the body of an `if`.
Statement* Parser::parse_statement(bool single_statement, bool function_allowed) {
  Nest nest(*this);
  const uint32_t start = tok_.start;
  switch (tok_.kind) {
    case Tok::LBrace: return parse_block();
    case Tok::Semicolon: {
      advance();
      auto* s = make<EmptyStatement>(NodeKind::EmptyStatement, start);
      return finish(s);
    }
    case Tok::Var: advance(); return parse_variable_statement(VariableKind::Var, start, false);
    case Tok::If: return parse_if();
    case Tok::For: return parse_for();
    case Tok::While: return parse_while();
    case Tok::Do: return parse_do_while();
    case Tok::Continue: return parse_break_continue(false);
    case Tok::Break: return parse_break_continue(true);
    case Tok::Return: return parse_return();
    case Tok::With: return parse_with();
    case Tok::Switch: return parse_switch();
    case Tok::Throw: return parse_throw();
    case Tok::Try: return parse_try();
    case Tok::Debugger: {
      advance();
      expect_semicolon();
      auto* s = make<DebuggerStatement>(NodeKind::DebuggerStatement, start);
      return finish(s);
    }
    case Tok::Function: {
      // Annex B lets sloppy code declare a function as the body of an `if`.
      if (single_statement && (has(kStrict) || !function_allowed)) {
        fail(tok_.start, tok_.end,
             has(kStrict) ? "In strict mode code, functions can only be declared at top level or inside a block"
                          : "A function declaration can only be the body of an `if` statement here");
      }
      // The sloppy-mode exception covers plain functions only, so `if (x) function* g() {}` fails
      // here.
      if (single_statement && peek().kind == Tok::Star)
        fail(tok_.start, tok_.end, "A generator cannot be the body of a statement");
      return parse_function_declaration(start, false, false, false);
    }
    case Tok::Class:
      if (single_statement)
        fail(tok_.start, tok_.end, "A class declaration cannot stand alone as the body of a statement");
      break;
    case Tok::Const:
      if (single_statement)
        fail(tok_.start, tok_.end, "A lexical declaration cannot stand alone as the body of a statement");
      break;
    case Tok::Let:
      if (single_statement && !tok_.escaped) {
        const Ahead n = peek();
        // `let [` always reads as a declaration, even across a line break. With a name or `{` on
        // the next line, `let` is an identifier whose statement ends at the break, so that form is
        // let through.
        if (n.kind == Tok::LBracket || ((n.kind == Tok::Identifier || n.kind == Tok::LBrace) && !n.newline_before)) {
          fail(tok_.start, tok_.end, "A lexical declaration cannot stand alone as the body of a statement");
        }
      }
      break;
    case Tok::Import: {
      const Ahead n = peek();
      // Declarations in a statement list were handled earlier, so what remains valid here is
      // `import(` and `import.`.
      if (n.kind != Tok::LParen && n.kind != Tok::Dot) {
        fail(tok_.start, tok_.end, "An import declaration can only be used at the top level of a module");
      }
      break;
    }
    case Tok::Export: fail(tok_.start, tok_.end, "An export declaration can only be used at the top level of a module");
    default: break;
  }
  return parse_expression_or_labeled_statement();
}

BlockStatement* Parser::parse_block() {
  Nest nest(*this);
  auto* b = make<BlockStatement>(NodeKind::BlockStatement, tok_.start);
  expect(Tok::LBrace);
  {
    // Clears kTopLevel for the contents, which is what makes an import or export inside a block an
    // error. The inner braces restore the context before the `}` is consumed.
    CtxScope c(*this, 0, kTopLevel);
    b->body = parse_statement_list(Tok::RBrace);
  }
  expect(Tok::RBrace);
  return finish(b);
}

// The caller has already consumed the keyword, so its position arrives as `start`.
Statement* Parser::parse_variable_statement(VariableKind kind, uint32_t start, bool declare) {
  VariableDeclaration* d = parse_variable_declaration(kind, start, false, declare);
  expect_semicolon();
  // Its declarators are adopted already: only the `;` is added.
  d->end = prev_end_;
  return d;
}

VariableDeclaration* Parser::parse_variable_declaration(VariableKind kind, uint32_t start, bool in_for, bool declare) {
  auto* decl = make<VariableDeclaration>(NodeKind::VariableDeclaration, start);
  decl->declaration_kind = kind;
  decl->declare = declare;
  const bool lexical = kind != VariableKind::Var;
  // One mark serves the whole declaration: each finished declarator goes onto scratch_ and the
  // list is taken after the last comma.
  const size_t m = mark();
  do {
    auto* d = make<VariableDeclarator>(NodeKind::VariableDeclarator, tok_.start);
    d->declaration_kind = kind;
    // `using` declarations bind plain names only, so a destructuring pattern is rejected right
    // here.
    if (kind == VariableKind::Using || kind == VariableKind::AwaitUsing) {
      d->id = parse_binding_identifier();
    } else {
      d->id = parse_binding_pattern();
    }
    if (lexical) {
      // `let let = 1` is an error while `var let = 1` is not, hence the test on lexical kinds. It
      // is only reported, and the declarator is kept.
      if (auto* id = dyn_cast<Identifier>(d->id); id && id->name == "let") {
        report_node(id, "`let` cannot be the name of a lexical binding");
      }
    }
    // The TypeScript form `let x!: T`. The `!` must follow a plain name on the same line.
    if (ts_ && at(Tok::Bang) && !tok_.newline_before && d->id->kind == NodeKind::BindingIdentifier) {
      advance();
      d->definite = true;
    }
    if (ts_) d->type_annotation = try_parse_type_annotation();
    if (eat(Tok::Eq)) {
      // An assignment expression and not a full one, because a comma here starts the next
      // declarator.
      d->init = parse_assignment();
    } else if (!in_for && !declare && !has(kAmbient)) {
      // Loop heads are left out of this check, since `for (const x of xs)` rightly has no
      // initializer. parse_for makes up for it once it knows that the loop is a plain `for`.
      if (kind == VariableKind::Const || kind == VariableKind::Using || kind == VariableKind::AwaitUsing) {
        if (!ts_ || !d->definite)
          report_named(d->start, prev_end_, "A `", variable_kind_text(kind), "` declaration must be initialized");
      } else if (d->id->kind != NodeKind::BindingIdentifier) {
        report(d->start, prev_end_, "A destructuring declaration must be initialized");
      }
    }
    finish(d);
    scratch_.push_back(d);
  } while (eat(Tok::Comma));
  decl->declarations = take_list<VariableDeclarator>(m);
  return finish(decl);
}

Statement* Parser::parse_if() {
  auto* s = make<IfStatement>(NodeKind::IfStatement, tok_.start);
  advance();
  expect(Tok::LParen);
  s->test = parse_expression();
  expect(Tok::RParen);
  // The inner statement is parsed completely, including a following `else`, before this method
  // looks for one. In `if (a) if (b) x; else y;` the `else` therefore goes to the inner `if`.
  s->consequent = parse_statement(true, true);
  if (eat(Tok::Else)) s->alternate = parse_statement(true, true);
  return finish(s);
}

Statement* Parser::parse_for() {
  const uint32_t start = tok_.start;
  advance();
  bool is_await = false;
  if (at(Tok::Await)) {
    // This check fails outright, while a misplaced `return` is just reported.
    if (!has(kAwait)) fail(tok_.start, tok_.end, "`for await` is only allowed in async functions and modules");
    is_await = true;
    advance();
  }
  expect(Tok::LParen);
  Node* init = nullptr;
  const uint32_t init_start = tok_.start;
  bool declaration = false;
  {
    // Stops `in` from being read as an operator in the head, so `for (x in o)` leaves the `in` for
    // this method. The scope closes before the right side, where the operator is allowed again.
    CtxScope c(*this, kNoIn, 0);
    if (at(Tok::Semicolon)) {
      // no init
    } else if (at(Tok::Var) || at(Tok::Const) || (at(Tok::Let) && at_let_declaration()) || at_using_declaration(true) ||
               at_await_using_declaration(true)) {
      VariableKind kind = VariableKind::Var;
      if (at(Tok::Const)) kind = VariableKind::Const;
      if (at(Tok::Let)) kind = VariableKind::Let;
      if (at(Tok::Using)) kind = VariableKind::Using;
      // `await using` is two words: this branch skips the first and the common advance() below
      // skips the second.
      if (at(Tok::Await)) {
        kind = VariableKind::AwaitUsing;
        advance();
      }
      advance();
      init = parse_variable_declaration(kind, init_start, true, false);
      declaration = true;
    } else {
      // Both facts have to be taken from the tokens before the expression consumes them, since the
      // tree does not keep how the head started.
      const bool starts_with_let = at(Tok::Let);
      const bool starts_with_async = at_contextual(Tok::Async) && peek().kind == Tok::Of;
      // A shorthand with a default, as in `{ a = 1 }`, is valid only if the object turns out to be
      // a pattern. Its position is held in cover_init_start_ until that is known, so the outer
      // value is saved and the field cleared for this head.
      const uint32_t saved_cover = cover_init_start_;
      cover_init_start_ = kNoId;
      element_context_ = true;
      Expression* e = parse_assignment();
      if (at(Tok::In) || at_contextual(Tok::Of)) {
        // `for (let.x of xs)` is forbidden, and so is `for (async of xs)`, because `async of`
        // could begin an arrow function. With `for await` the second form is allowed.
        if (at_contextual(Tok::Of) && (starts_with_let || (starts_with_async && !is_await))) {
          report(e->start, e->end,
                 starts_with_let ? "The left side of a for-of loop may not start with `let`"
                                 : "The left side of a for-of loop may not be `async`");
        }
        if (e->kind == NodeKind::AssignmentExpression) {
          report_node(e, "Invalid left-hand side in a for loop head");
        }
        // The head was parsed as an expression and is now reinterpreted as an assignment target.
        // This makes `{ a = 1 }` legal, so the pending position is cleared.
        init = to_assignment_target(e, true);
        cover_init_start_ = kNoId;
      } else {
        // No `of` or `in` followed, so the expression stays one, and a shorthand default inside it
        // is an error.
        check_cover_init(init_start);
        if (at(Tok::Comma)) {
          const size_t m = mark();
          scratch_.push_back(e);
          while (eat(Tok::Comma)) scratch_.push_back(parse_assignment());
          auto* seq = make<SequenceExpression>(NodeKind::SequenceExpression, init_start);
          // The sequence is made after its first operand and has to go in front of it in order_.
          wrap(seq, e);
          seq->expressions = take_list<Expression>(m);
          e = finish(seq);
        }
        init = e;
      }
      // Gives the surrounding expression back its own pending position.
      cover_init_start_ = saved_cover;
    }
  }
  auto body = [&]() {
    // kIteration is what permits unlabelled `break` and `continue`; the scope ends with the body.
    CtxScope c(*this, kIteration, 0);
    return parse_statement();
  };
  if (at(Tok::In) || at_contextual(Tok::Of)) {
    const bool of = at_contextual(Tok::Of);
    if (declaration) {
      auto* decl = cast<VariableDeclaration>(init);
      // The declaration was parsed without knowing the loop kind, so `for (let a, b of xs)` is
      // caught here.
      if (decl->declarations.size() != 1) {
        report_named(decl->start, decl->end, "Only one variable can be declared in the head of a for-",
                     of ? "of" : "in", " loop");
      } else if (VariableDeclarator* d = decl->declarations[0]; d->init) {
        // Annex B allows `for (var x = 1 in o)` in sloppy code.
        if (of || has(kStrict) || decl->declaration_kind != VariableKind::Var ||
            d->id->kind != NodeKind::BindingIdentifier) {
          // Applies to `of` loops, strict code, lexical kinds and destructuring patterns alike;
          // just one old sloppy form escapes it.
          report_named(d->start, d->end, "The variable of a for-", of ? "of" : "in",
                       " loop cannot have an initializer");
        }
      }
    }
    if (is_await && !of) report(start, tok_.end, "`for await` needs an `of` loop");
    advance();
    if (of) {
      auto* s = make<ForOfStatement>(NodeKind::ForOfStatement, start);
      // The loop kind is known only after its left side, so the statement node comes late and is
      // moved in front of it. The for-in and plain `for` branches do the same.
      wrap(s, init);
      s->is_await = is_await;
      s->left = init;
      // `of` takes one assignment expression, so `for (x of a, b)` fails at the comma. The `in`
      // form below accepts a full comma expression.
      s->right = parse_assignment();
      expect(Tok::RParen);
      s->body = body();
      return finish(s);
    }
    auto* s = make<ForInStatement>(NodeKind::ForInStatement, start);
    wrap(s, init);
    s->left = init;
    s->right = parse_expression();
    expect(Tok::RParen);
    s->body = body();
    return finish(s);
  }
  if (is_await) report(start, tok_.end, "`for await` needs an `of` loop");
  if (declaration) {
    for (VariableDeclarator* d : cast<VariableDeclaration>(init)->declarations) {
      // Completes the check that parse_variable_declaration skipped for loop heads. `for (const x;
      // ; )` and `for (let [a]; ; )` are reported, while `for (let x; ; )` is fine.
      if (!d->init && (d->declaration_kind == VariableKind::Const || d->id->kind != NodeKind::BindingIdentifier) &&
          !has(kAmbient)) {
        report_node(d, "Missing initializer in a declaration");
      }
    }
  }
  auto* s = make<ForStatement>(NodeKind::ForStatement, start);
  wrap(s, init);
  s->init = init;
  expect(Tok::Semicolon);
  if (!at(Tok::Semicolon)) s->test = parse_expression();
  expect(Tok::Semicolon);
  if (!at(Tok::RParen)) s->update = parse_expression();
  expect(Tok::RParen);
  s->body = body();
  return finish(s);
}

Statement* Parser::parse_while() {
  auto* s = make<WhileStatement>(NodeKind::WhileStatement, tok_.start);
  advance();
  expect(Tok::LParen);
  s->test = parse_expression();
  expect(Tok::RParen);
  // Opened after the test, so that just the body counts as being inside the loop.
  CtxScope c(*this, kIteration, 0);
  s->body = parse_statement();
  return finish(s);
}

Statement* Parser::parse_do_while() {
  auto* s = make<DoWhileStatement>(NodeKind::DoWhileStatement, tok_.start);
  advance();
  {
    // Closed before the `while` part, so the test is parsed outside the iteration context.
    CtxScope c(*this, kIteration, 0);
    s->body = parse_statement();
  }
  expect(Tok::While);
  expect(Tok::LParen);
  s->test = parse_expression();
  expect(Tok::RParen);
  eat(Tok::Semicolon);  // a `;` after `do ... while (x)` is optional even on the same line
  return finish(s);
}

Statement* Parser::parse_break_continue(bool is_break) {
  const uint32_t start = tok_.start;
  advance();
  Identifier* label = nullptr;
  // A label must stand on the same line. In `break` followed by `foo` on the next line, the
  // `break` ends at the line end and `foo` is a separate statement.
  if (!can_insert_semicolon() && at_identifier()) {
    label = make_identifier(NodeKind::LabelIdentifier, tok_);
    advance();
    bool found = false;
    // Searches from the innermost label outwards and stops at label_base_. Labels below that index
    // exist on the stack but cannot be a target from here.
    for (size_t i = labels_.size(); i > label_base_; --i) {
      if (labels_[i - 1].name == label->name) {
        found = true;
        // `break` may leave any labelled statement, but `continue` needs a loop: `a: { continue a;
        // }` is reported even though the label is found.
        if (!is_break && !labels_[i - 1].loop) {
          report_node(label, "A `continue` statement can only jump to a label of an enclosing loop");
        }
        break;
      }
    }
    if (!found) report_named(label->start, label->end, "Undefined label `", label->name, "`");
  } else if (is_break ? !has(kIteration | kSwitch) : !has(kIteration)) {
    // Tested only without a label, because `a: { break a; }` is legal outside of loops. A switch
    // permits `break` but not `continue`.
    report(start, prev_end_,
           is_break ? "A `break` statement can only be used within a loop or a switch"
                    : "A `continue` statement can only be used within a loop");
  }
  expect_semicolon();
  if (is_break) {
    auto* s = make<BreakStatement>(NodeKind::BreakStatement, start);
    // Without a label the pointer is null and wrap() has nothing to move.
    wrap(s, label);
    s->label = label;
    return finish(s);
  }
  auto* s = make<ContinueStatement>(NodeKind::ContinueStatement, start);
  wrap(s, label);
  s->label = label;
  return finish(s);
}

Statement* Parser::parse_return() {
  auto* s = make<ReturnStatement>(NodeKind::ReturnStatement, tok_.start);
  // Reported and then parsed as usual, so a misplaced `return` still yields a complete node.
  if (!has(kReturn)) report(tok_.start, tok_.end, "A `return` statement can only be used within a function");
  advance();
  // A line break after `return` ends the statement, so a value on the next line is not attached to
  // it.
  if (!can_insert_semicolon()) s->argument = parse_expression();
  expect_semicolon();
  return finish(s);
}

Statement* Parser::parse_with() {
  auto* s = make<WithStatement>(NodeKind::WithStatement, tok_.start);
  if (has(kStrict)) report(tok_.start, tok_.end, "Strict mode code may not include a `with` statement");
  advance();
  expect(Tok::LParen);
  s->object = parse_expression();
  expect(Tok::RParen);
  s->body = parse_statement();
  return finish(s);
}

Statement* Parser::parse_switch() {
  auto* s = make<SwitchStatement>(NodeKind::SwitchStatement, tok_.start);
  advance();
  expect(Tok::LParen);
  s->discriminant = parse_expression();
  expect(Tok::RParen);
  expect(Tok::LBrace);
  // Stays in force until the method returns, so it covers all cases. It permits `break` and bars
  // imports and exports, and an outer loop's bit still lets `continue` through.
  CtxScope c(*this, kSwitch, kTopLevel);
  const size_t m = mark();
  bool has_default = false;
  while (!at(Tok::RBrace)) {
    auto* sc = make<SwitchCase>(NodeKind::SwitchCase, tok_.start);
    if (eat(Tok::Case)) {
      sc->test = parse_expression();
    } else if (at(Tok::Default)) {
      if (has_default) report(tok_.start, tok_.end, "A switch can have only one `default` clause");
      has_default = true;
      advance();
    } else {
      // Also the way out at the end of file: the loop tests for `}` alone, and this failure
      // throws.
      fail_expected("`case` or `default`");
    }
    expect(Tok::Colon);
    // The statements of a case are stacked above the cases collected so far, and they must be
    // taken off before the finished case itself is pushed.
    const size_t cm = mark();
    while (!at(Tok::Case) && !at(Tok::Default) && !at(Tok::RBrace) && !at(Tok::EndOfFile)) {
      const size_t before = scratch_.size();
      const size_t nodes_before = order_.size();
      const uint32_t at_start = tok_.start;
      try {
        scratch_.push_back(parse_statement_list_item());
      } catch (ParseAbort&) {
        // Recovery works as in parse_statement_list but within one case, so a broken statement
        // does not cost the whole switch.
        if (in_speculation_) throw;
        scratch_.resize(before);
        order_.resize(nodes_before);
        recover();
        if (tok_.start == at_start && !at(Tok::EndOfFile) && !at(Tok::RBrace)) advance();
      }
    }
    sc->consequent = take_list<Statement>(cm);
    finish(sc);
    scratch_.push_back(sc);
  }
  s->cases = take_list<SwitchCase>(m);
  expect(Tok::RBrace);
  return finish(s);
}

Statement* Parser::parse_throw() {
  auto* s = make<ThrowStatement>(NodeKind::ThrowStatement, tok_.start);
  advance();
  // `throw` needs an operand, so a line break cannot end the statement the way it does for
  // `return`. The reported span is the gap between the two tokens.
  if (tok_.newline_before) fail(prev_end_, tok_.start, "A line break is not allowed after `throw`");
  s->argument = parse_expression();
  expect_semicolon();
  return finish(s);
}

Statement* Parser::parse_try() {
  auto* s = make<TryStatement>(NodeKind::TryStatement, tok_.start);
  advance();
  s->block = parse_block();
  if (at(Tok::Catch)) {
    auto* c = make<CatchClause>(NodeKind::CatchClause, tok_.start);
    advance();
    // The parameter is optional, as in `try { } catch { }`, and then c->param is left unset.
    if (eat(Tok::LParen)) {
      auto* p = make<CatchParameter>(NodeKind::CatchParameter, tok_.start);
      p->binding = parse_binding_pattern();
      if (ts_) p->type_annotation = try_parse_type_annotation();
      finish(p);
      c->param = p;
      expect(Tok::RParen);
    }
    c->body = parse_block();
    s->handler = finish(c);
  }
  if (eat(Tok::Finally)) s->finalizer = parse_block();
  // Both parts may be present, but a bare `try { }` is refused. This has to wait until both have
  // been looked for.
  if (!s->handler && !s->finalizer) fail(tok_.start, tok_.end, "A `try` statement needs a `catch` or `finally` block");
  return finish(s);
}

Statement* Parser::parse_expression_or_labeled_statement() {
  const uint32_t start = tok_.start;
  if (at_contextual(Tok::Async)) {
    const Ahead n = peek();
    // Statement lists take `async function` before getting here, so this concerns a body position
    // such as `if (x) async function f() {}`.
    if (n.kind == Tok::Function && !n.newline_before) {
      fail(tok_.start, n.end, "An async function declaration cannot be the body of a statement");
    }
  }
  // Noted before parsing, to recognise afterwards an expression that was exactly this one token.
  // `a: x` qualifies; `(a): x` does not, because the expression starts at a different token.
  const uint32_t first_end = tok_.end;
  const bool maybe_label = at_identifier();
  const uint32_t saved_cover = cover_init_start_;
  // Made before its expression, so that the node order needs no shift of it:
  // one statement can hold a whole module wrapper or test suite.
  auto* s = make<ExpressionStatement>(NodeKind::ExpressionStatement, start);
  Expression* e = parse_expression();
  // Puts back the pending shorthand position of the surrounding expression after this one has been
  // parsed.
  cover_init_start_ = saved_cover;
  if (maybe_label && at(Tok::Colon) && e->kind == NodeKind::IdentifierReference && e->start == start &&
      e->end == first_end) {
    advance();
    auto* ls = make<LabeledStatement>(NodeKind::LabeledStatement, start);
    // The statement node prepared above turns out to be unnecessary, and the label statement takes
    // its slot, so the order is label statement, label, body.
    replace(s, ls);
    auto* label = cast<Identifier>(e);
    // The same node changes its role from reference to label; no new identifier is made.
    label->kind = NodeKind::LabelIdentifier;
    ls->label = label;
    // Looks for the same name among the enclosing labels down to label_base_. Labels of finished
    // statements have been popped, so `a: x; a: y;` is allowed.
    for (size_t i = labels_.size(); i > label_base_; --i) {
      if (labels_[i - 1].name == label->name) {
        report_named(label->start, label->end, "Label `", label->name, "` is already declared");
        break;
      }
    }
    const bool loop = at(Tok::For) || at(Tok::While) || at(Tok::Do);
    // `a: b: while (x) continue a;`: a label of a label of a loop is a loop label.
    const bool chained = label_body_start_ == start && labels_.size() > label_base_;
    // `chained` records that this label begins exactly where the body of the previous one began.
    labels_.push_back({label->name, loop, chained});
    if (loop) {
      // Passes the loop property outwards. For `a: b: while (x)`, b is pushed as a chained loop at
      // index 1 and the step sets labels_[0].loop for a. The bound label_base_ + 1 keeps the index
      // i - 2 from falling below the base.
      for (size_t i = labels_.size(); i > label_base_ + 1 && labels_[i - 1].chained; --i) labels_[i - 2].loop = true;
    }
    // Lets a label that follows directly recognise itself as part of the chain.
    label_body_start_ = tok_.start;
    if (at(Tok::Function)) {
      if (has(kStrict)) fail(tok_.start, tok_.end, "In strict mode code, functions cannot be labelled");
      if (peek().kind == Tok::Star) fail(tok_.start, tok_.end, "A generator cannot be labelled");
      // Called directly because labelled functions are a sloppy-mode exception with rules of their
      // own, checked just above.
      ls->body = parse_function_declaration(tok_.start, false, false, false);
    } else {
      ls->body = parse_statement();
    }
    labels_.pop_back();
    return finish(ls);
  }
  expect_semicolon();
  s->expression = e;
  return finish(s);
}

Statement* Parser::parse_function_declaration(uint32_t start, bool is_async, bool declare, bool default_export) {
  // `export default` is the form that may leave out the function's name, hence the negated flag.
  Function* fn = parse_function(NodeKind::FunctionDeclaration, start, is_async, false, !default_export, declare);
  return fn;
}

// ---------------------------------------------------------------- modules

StringLiteral* Parser::parse_module_source() {
  if (!at(Tok::String)) fail_expected("a module specifier string");
  StringLiteral* s = make_string(tok_);
  advance();
  return s;
}

List<ImportAttribute> Parser::parse_import_attributes(bool& present) {
  present = false;
  // `assert` is a plain name elsewhere, so it has to be on the same line; `with` is a reserved
  // word and may follow a line break.
  if (!(at(Tok::With) || (at_contextual(Tok::Assert) && !tok_.newline_before))) return {};
  // Tells `with {}` apart from no clause at all, since both give an empty list.
  present = true;
  advance();
  expect(Tok::LBrace);
  const size_t m = mark();
  while (!at(Tok::RBrace)) {
    auto* a = make<ImportAttribute>(NodeKind::ImportAttribute, tok_.start);
    if (at(Tok::String)) {
      a->key = make_string(tok_);
      advance();
    } else {
      a->key = parse_identifier_name();
    }
    expect(Tok::Colon);
    if (!at(Tok::String)) fail(tok_.start, tok_.end, "An import attribute value must be a string");
    a->value = make_string(tok_);
    advance();
    finish(a);
    // Compares with the attributes stacked since m; the new one is not pushed yet and so does not
    // match itself. The text is compared without regard to form, so `type` and `"type"` count as
    // duplicates.
    for (size_t i = m; i < scratch_.size(); ++i) {
      auto* other = cast<ImportAttribute>(scratch_[i]);
      auto key_text = [](const Node* k) {
        return k->kind == NodeKind::StringLiteral ? cast<StringLiteral>(k)->value : cast<Identifier>(k)->name;
      };
      if (key_text(other->key) == key_text(a->key)) report_node(a->key, "Duplicate import attribute");
    }
    scratch_.push_back(a);
    // A comma is required between attributes, and one before the closing brace is accepted.
    if (!at(Tok::RBrace)) expect(Tok::Comma);
  }
  expect(Tok::RBrace);
  return take_list<ImportAttribute>(m);
}

// A string is allowed as an export name if it is well-formed Unicode, so a lone surrogate is
// reported. Other names may be reserved words unless as_reference asks for a checked identifier.
Node* Parser::parse_module_export_name(bool as_reference) {
  if (at(Tok::String)) {
    StringLiteral* s = make_string(tok_);
    if (s->lone_surrogates) report_node(s, "A module export name cannot contain a lone surrogate");
    advance();
    return s;
  }
  if (as_reference) return parse_binding_identifier();
  return parse_identifier_name();
}

Node* Parser::parse_import_specifier() {
  const uint32_t start = tok_.start;
  auto* spec = make<ImportSpecifier>(NodeKind::ImportSpecifier, start);
  // `type` marks the specifier as type-only, except where it is the name itself:
  // { type }, { type as x } (a value named type), { type as as x }, { type as as }.
  if (ts_ && at_contextual(Tok::Type)) {
    const Token type_tok = tok_;
    const Ahead n = peek();
    // After `type as` the meaning depends on up to two more tokens, so these are consumed and kept
    // as copies, and the nodes are made once the role of each is clear.
    if (n.kind == Tok::As && !n.escaped) {
      advance();  // type
      const Token first_as = tok_;
      advance();  // as
      if (at_contextual(Tok::As)) {
        const Token second_as = tok_;
        advance();
        if (is_identifier_name(tok_.kind)) {
          // `{ type as as x }`: the first `as` is the imported name and the second is the keyword,
          // so this is a type-only import of `as` under the name x.
          spec->type_only = true;
          spec->imported = make_identifier(NodeKind::IdentifierName, first_as);
          spec->local = parse_binding_identifier();
        } else {
          // `{ type as as }`: nothing follows the second `as`, so it is the local name for an
          // ordinary import called `type`.
          spec->imported = make_identifier(NodeKind::IdentifierName, type_tok);
          spec->local = make_identifier(NodeKind::BindingIdentifier, second_as);
        }
      } else if (is_identifier_name(tok_.kind)) {
        spec->imported = make_identifier(NodeKind::IdentifierName, type_tok);
        spec->local = parse_binding_identifier();
      } else {
        // `{ type as }`: a type-only import of `as`, where the same token supplies the imported
        // and the local name.
        spec->type_only = true;
        spec->imported = make_identifier(NodeKind::IdentifierName, first_as);
        spec->local = make_identifier(NodeKind::BindingIdentifier, first_as);
      }
      return finish(spec);
    }
    if (is_identifier_name(n.kind) || n.kind == Tok::String) {
      advance();
      // `{ type x }`: only the modifier is consumed, and the name itself is handled by the general
      // code below. In `{ type }` nothing is consumed here and `type` is the name.
      spec->type_only = true;
    }
  }
  if (at(Tok::String)) {
    spec->imported = parse_module_export_name(false);
    // A string cannot be a local binding, so the renaming part is mandatory.
    if (!at_contextual(Tok::As)) fail(tok_.start, tok_.end, "A string import name must be followed by `as`");
    advance();
    spec->local = parse_binding_identifier();
  } else if (at(Tok::Identifier) && !tokens_ && (right_after_token(',') || right_after_token('}'))) {
    // `{ a, b }`: a plain name that its `,` or `}` follows at once.
    spec->imported = make_identifier_inline(NodeKind::IdentifierName, tok_);
    // Two nodes come from one token, as the imported name and the local binding are separate
    // children.
    spec->local = make_identifier_inline(NodeKind::BindingIdentifier, tok_);
    advance_onto(right_after_token(',') ? Tok::Comma : Tok::RBrace);
    check_binding_name(spec->local);
  } else {
    // Kept because whether the word must be a valid binding is known only after the next token: `{
    // default as x }` is fine and `{ default }` is not.
    const Token name = tok_;
    if (!is_identifier_name(tok_.kind)) fail_unexpected();
    advance();
    if (at_contextual(Tok::As)) {
      advance();
      spec->imported = make_identifier(NodeKind::IdentifierName, name);
      spec->local = parse_binding_identifier();
    } else {
      check_identifier(name, true);
      spec->imported = make_identifier(NodeKind::IdentifierName, name);
      spec->local = make_identifier(NodeKind::BindingIdentifier, name);
      check_binding_name(spec->local);
    }
  }
  return finish(spec);
}

// Leaves the specifiers on scratch_ for the caller, whose mark also covers a default import that
// was pushed before them.
void Parser::parse_import_specifiers(size_t& into) {
  (void)into;
  expect(Tok::LBrace);
  while (!at(Tok::RBrace)) {
    scratch_.push_back(parse_import_specifier());
    if (!at(Tok::RBrace)) expect(Tok::Comma);
  }
  expect(Tok::RBrace);
}

Statement* Parser::parse_import_equals(uint32_t start, Identifier* id, bool type_only) {
  auto* d = make<TSImportEqualsDeclaration>(NodeKind::TSImportEqualsDeclaration, start);
  // The name was parsed before the declaration node was made, so the node is moved in front of it.
  wrap(d, id);
  d->id = id;
  d->type_only = type_only;
  expect(Tok::Eq);
  // Without a parenthesis `require` is an ordinary name, as in `import x = require.y`, and is read
  // as an entity name.
  if (at_contextual(Tok::Require) && peek().kind == Tok::LParen) {
    auto* r = make<TSExternalModuleReference>(NodeKind::TSExternalModuleReference, tok_.start);
    advance();
    expect(Tok::LParen);
    r->expression = parse_module_source();
    expect(Tok::RParen);
    d->module_reference = finish(r);
  } else {
    d->module_reference = parse_entity_name(false);
  }
  expect_semicolon();
  return finish(d);
}

Statement* Parser::parse_import_declaration(uint32_t start) {
  advance();  // import
  // run() reads this flag to decide on a second parse as a script. It is set right after the
  // keyword, so a broken import counts as module syntax too.
  saw_module_syntax_ = true;
  // Not reported for TypeScript or CommonJS input, which may contain imports without being parsed
  // with the module goal.
  if (!has(kModuleGoal) && !ts_ && type_.module_kind != ModuleKind::CommonJS) {
    report(start, prev_end_, "An import declaration can only be used in a module");
  }
  auto* d = make<ImportDeclaration>(NodeKind::ImportDeclaration, start);
  // Phase and `type` modifiers, unless they are the default binding's name.
  auto modifier_applies = [&](Tok follows_star_or_name) {
    // Decides whether `type`, `source` or `defer` is a modifier or the default binding. `import
    // type { a }` and `import defer * as n` have modifiers; for `source` and `defer` a `{` does
    // not count, and a comma next makes any of them a plain name.
    const Ahead n = peek();
    if (n.kind == Tok::LBrace || n.kind == Tok::Star) return follows_star_or_name == Tok::Type || n.kind == Tok::Star;
    if (n.kind == Tok::Identifier || (is_keyword(n.kind) && n.kind != Tok::From && !is_reserved_word(n.kind))) {
      return true;
    }
    if (n.kind == Tok::From && !n.escaped) {
      // `import type from "x"` binds `type`; `import type from from "x"` is type-only.
      return peek2().kind == Tok::From;
    }
    return false;
  };
  if (ts_ && at_contextual(Tok::Type) && modifier_applies(Tok::Type)) {
    advance();
    d->type_only = true;
  } else if ((at_contextual(Tok::Source) || at_contextual(Tok::Defer)) && modifier_applies(Tok::Source)) {
    d->phase = at(Tok::Source) ? ImportPhase::Source : ImportPhase::Defer;
    advance();
  }
  if (at(Tok::String)) {
    if (d->type_only || d->phase != ImportPhase::None) fail(tok_.start, tok_.end, "Expected import bindings");
    d->source = parse_module_source();
  } else {
    d->has_specifiers = true;
    const size_t m = mark();
    if (!at(Tok::LBrace) && !at(Tok::Star)) {
      auto* def = make<ImportDefaultSpecifier>(NodeKind::ImportDefaultSpecifier, tok_.start);
      def->local = parse_binding_identifier();
      // `import x = ...` starts like a default import and shows itself only at the `=`.
      if (ts_ && at(Tok::Eq) && d->phase == ImportPhase::None) {
        scratch_.resize(m);
        // The two nodes prepared for a normal import are taken out again. The identifier remains
        // in the arena and becomes the name of the new declaration.
        discard(def);
        discard(d);
        return parse_import_equals(start, def->local, d->type_only);
      }
      finish(def);
      scratch_.push_back(def);
      if (d->phase == ImportPhase::Defer) report_node(def, "A deferred import must be a namespace import");
      // Without a comma the default binding stands alone, and the part for `*` and `{` is skipped.
      if (!eat(Tok::Comma)) goto from;
      if (d->type_only)
        report(prev_end_ - 1, prev_end_,
               "A type-only import can specify a default import or named bindings, but not both");
    }
    if (at(Tok::Star)) {
      auto* ns = make<ImportNamespaceSpecifier>(NodeKind::ImportNamespaceSpecifier, tok_.start);
      advance();
      if (!at_contextual(Tok::As)) fail_expected("`as` after `*`");
      advance();
      ns->local = parse_binding_identifier();
      finish(ns);
      scratch_.push_back(ns);
    } else if (at(Tok::LBrace)) {
      size_t into = m;
      parse_import_specifiers(into);
    } else {
      fail_expected("import bindings");
    }
  from:
    d->specifiers = take_list<Node>(m);
    if (!at_contextual(Tok::From)) fail_expected("`from`");
    advance();
    d->source = parse_module_source();
  }
  d->attributes = parse_import_attributes(d->has_attributes);
  expect_semicolon();
  return finish(d);
}

ExportSpecifier* Parser::parse_export_specifier() {
  auto* spec = make<ExportSpecifier>(NodeKind::ExportSpecifier, tok_.start);
  // Resolves `type` and `as` in the same way as the import specifier, with two differences: a
  // string is allowed as the exported name, and no binding identifiers are made.
  if (ts_ && at_contextual(Tok::Type)) {
    const Token type_tok = tok_;
    const Ahead n = peek();
    if (n.kind == Tok::As && !n.escaped) {
      advance();
      const Token first_as = tok_;
      advance();
      if (at_contextual(Tok::As)) {
        const Token second_as = tok_;
        advance();
        if (is_identifier_name(tok_.kind) || at(Tok::String)) {
          spec->type_only = true;
          spec->local = make_identifier(NodeKind::IdentifierName, first_as);
          spec->exported = parse_module_export_name(false);
        } else {
          spec->local = make_identifier(NodeKind::IdentifierName, type_tok);
          spec->exported = make_identifier(NodeKind::IdentifierName, second_as);
        }
      } else if (is_identifier_name(tok_.kind) || at(Tok::String)) {
        spec->local = make_identifier(NodeKind::IdentifierName, type_tok);
        spec->exported = parse_module_export_name(false);
      } else {
        spec->type_only = true;
        spec->local = make_identifier(NodeKind::IdentifierName, first_as);
        spec->exported = make_identifier(NodeKind::IdentifierName, first_as);
      }
      return finish(spec);
    }
    if (is_identifier_name(n.kind) || n.kind == Tok::String) {
      advance();
      spec->type_only = true;
    }
  }
  // Reserved words are accepted for now. Whether the local name must be a real reference depends
  // on a later `from`, which parse_export_declaration checks.
  spec->local = parse_module_export_name(false);
  if (at_contextual(Tok::As)) {
    advance();
    spec->exported = parse_module_export_name(false);
  } else if (spec->local->kind == NodeKind::StringLiteral) {
    // `{ a }` stands for `{ a as a }`. The second name has to be a node of its own, because each
    // node has one parent and the local one may later change its kind.
    spec->exported = clone(cast<StringLiteral>(spec->local));
  } else {
    spec->exported = clone(cast<Identifier>(spec->local));
  }
  return finish(spec);
}

Statement* Parser::parse_export_declaration(uint32_t start, List<Decorator> decorators) {
  advance();  // export
  saw_module_syntax_ = true;
  if (!decorators.empty()) {
    // Only a class takes the decorators written before `export`.
    const uint32_t dstart = decorators[0]->start, dend = decorators[decorators.size() - 1]->end;
    const Ahead n = peek();
    // `@a export @b class C {}` is reported here, but parsing goes on and the decorators on both
    // sides are handled further down.
    if (at(Tok::At) || (at(Tok::Default) && n.kind == Tok::At)) {
      report(dstart, dend, "Decorators cannot appear both before and after `export`");
    } else if (!(at(Tok::Class) || (ts_ && at_contextual(Tok::Abstract) && n.kind == Tok::Class) ||
                 (at(Tok::Default) && (n.kind == Tok::Class || (ts_ && n.kind == Tok::Abstract))))) {
      report(dstart, dend, "Decorators must precede a class declaration");
    }
  }
  if (!has(kModuleGoal) && !ts_ && type_.module_kind != ModuleKind::CommonJS) {
    report(start, prev_end_, "An export declaration can only be used in a module");
  }
  // export * [as name] from "m"
  if (at(Tok::Star) || (ts_ && at_contextual(Tok::Type) && peek().kind == Tok::Star)) {
    // The `export *` form. An earlier `type` is accepted for TypeScript, and a name after `as`
    // exports the whole namespace under that name.
    auto* d = make<ExportAllDeclaration>(NodeKind::ExportAllDeclaration, start);
    if (at(Tok::Type)) {
      d->type_only = true;
      advance();
    }
    advance();  // *
    if (at_contextual(Tok::As)) {
      advance();
      d->exported = parse_module_export_name(false);
    }
    if (!at_contextual(Tok::From)) fail_expected("`from`");
    advance();
    d->source = parse_module_source();
    bool present;
    d->attributes = parse_import_attributes(present);
    expect_semicolon();
    return finish(d);
  }
  if (ts_ && at(Tok::Eq)) {
    auto* d = make<TSExportAssignment>(NodeKind::TSExportAssignment, start);
    advance();
    d->expression = parse_expression();
    expect_semicolon();
    return finish(d);
  }
  if (ts_ && at_contextual(Tok::As)) {
    auto* d = make<TSNamespaceExportDeclaration>(NodeKind::TSNamespaceExportDeclaration, start);
    advance();
    if (!at_contextual(Tok::Namespace)) fail_expected("`namespace`");
    advance();
    d->id = parse_identifier_name();
    expect_semicolon();
    return finish(d);
  }
  if (ts_ && at(Tok::Import)) {
    auto* d = make<ExportNamedDeclaration>(NodeKind::ExportNamedDeclaration, start);
    const uint32_t istart = tok_.start;
    advance();
    bool type_only = false;
    // In `export import type = a.b` the word is the declared name; before anything other than `=`
    // it is the type-only modifier.
    if (at_contextual(Tok::Type) && peek().kind != Tok::Eq) {
      type_only = true;
      advance();
    }
    Identifier* id = parse_binding_identifier();
    d->declaration = parse_import_equals(istart, id, type_only);
    return finish(d);
  }
  if (at(Tok::Default)) {
    auto* d = make<ExportDefaultDeclaration>(NodeKind::ExportDefaultDeclaration, start);
    // The decorators before `export` are made already: the export goes in front of them.
    if (!decorators.empty()) wrap(d, decorators[0]);
    advance();
    // The inner declaration's span begins after `export default`, while the outer node begins at
    // `export`.
    const uint32_t dstart = tok_.start;
    if (at(Tok::Function)) {
      d->declaration = parse_function_declaration(dstart, false, false, true);
    } else if (at_contextual(Tok::Async) && peek().kind == Tok::Function && !peek().newline_before) {
      advance();
      d->declaration = parse_function_declaration(dstart, true, false, true);
    } else if (at(Tok::Class) || at(Tok::At) || (ts_ && at_contextual(Tok::Abstract) && peek().kind == Tok::Class)) {
      List<Decorator> decs = at(Tok::At) ? parse_decorators_after(decorators) : decorators;
      bool abstract = false;
      if (ts_ && at_contextual(Tok::Abstract)) {
        abstract = true;
        advance();
      }
      if (!at(Tok::Class)) fail(tok_.start, tok_.end, "Decorators must precede a class declaration");
      d->declaration = parse_class(NodeKind::ClassDeclaration, dstart, decs, abstract, false, false);
    } else if (ts_ && at_contextual(Tok::Interface) && !peek().newline_before) {
      d->declaration = parse_interface(dstart, false);
    } else {
      // Any other default export is a single assignment expression. This branch alone needs a `;`,
      // since the declarations above end by themselves.
      d->declaration = parse_assignment();
      expect_semicolon();
    }
    return finish(d);
  }
  auto* d = make<ExportNamedDeclaration>(NodeKind::ExportNamedDeclaration, start);
  // Decorators written before `export` were made earlier but end up below this node, through the
  // class. It has to stand ahead of them in order_.
  if (!decorators.empty()) wrap(d, decorators[0]);
  if (at(Tok::LBrace) || (ts_ && at_contextual(Tok::Type) && peek().kind == Tok::LBrace)) {
    if (at(Tok::Type)) {
      d->type_only = true;
      advance();
    }
    advance();  // {
    const size_t m = mark();
    while (!at(Tok::RBrace)) {
      scratch_.push_back(parse_export_specifier());
      // The comma may be left out only in front of the closing brace, so a trailing comma is
      // accepted.
      if (!at(Tok::RBrace)) expect(Tok::Comma);
    }
    expect(Tok::RBrace);
    d->specifiers = take_list<ExportSpecifier>(m);
    if (at_contextual(Tok::From)) {
      advance();
      d->source = parse_module_source();
      bool present;
      d->attributes = parse_import_attributes(present);
    } else {
      // Without a source the local names are references to this module's bindings.
      for (ExportSpecifier* spec : d->specifiers) {
        if (spec->local->kind == NodeKind::StringLiteral) {
          report_node(spec->local, "A string cannot name a local binding; export it from a module with `from`");
          continue;
        }
        auto* id = cast<Identifier>(spec->local);
        Token t;
        // The specifier kept only the text of the name, so the keyword kind is looked up again.
        // `export { default }` is refused here, while `export { default } from "m"` does not reach
        // this loop.
        t.kind = keyword_kind(id->name);
        if (is_reserved_word(t.kind) || (is_strict_reserved_word(t.kind) && has(kStrict))) {
          report_named(id->start, id->end, "`", id->name,
                       "` is a reserved word and cannot be exported as a local name");
        }
        // Turns the name into a use of the local binding. The exported name is a separate node and
        // keeps its kind.
        id->kind = NodeKind::IdentifierReference;
      }
    }
    expect_semicolon();
    return finish(d);
  }
  // export <declaration>
  const uint32_t dstart = tok_.start;
  switch (tok_.kind) {
    case Tok::Var:
      advance();
      d->declaration = parse_variable_statement(VariableKind::Var, dstart, false);
      break;
    case Tok::Let:
      advance();
      d->declaration = parse_variable_statement(VariableKind::Let, dstart, false);
      break;
    case Tok::Const:
      if (ts_ && peek().kind == Tok::Enum) {
        advance();
        d->declaration = parse_enum(dstart, true, has(kAmbient));
        break;
      }
      advance();
      d->declaration = parse_variable_statement(VariableKind::Const, dstart, false);
      break;
    case Tok::Function: d->declaration = parse_function_declaration(dstart, false, false, false); break;
    case Tok::Class:
      // The decorators that were written before `export` are attached to the class here.
      d->declaration = parse_class(NodeKind::ClassDeclaration, dstart, decorators, false, false, true);
      break;
    case Tok::At: {
      List<Decorator> decs = parse_decorators_after(decorators);
      bool abstract = false;
      if (ts_ && at_contextual(Tok::Abstract)) {
        abstract = true;
        advance();
      }
      if (!at(Tok::Class)) fail(tok_.start, tok_.end, "Decorators must precede a class declaration");
      d->declaration = parse_class(NodeKind::ClassDeclaration, dstart, decs, abstract, false, true);
      break;
    }
    case Tok::Enum:
      if (!ts_) fail_unexpected();
      d->declaration = parse_enum(dstart, false, has(kAmbient));
      break;
    case Tok::Async:
      if (peek().kind == Tok::Function) {
        advance();
        d->declaration = parse_function_declaration(dstart, true, false, false);
        break;
      }
      // Throws, so control does not run on into the next case.
      fail_unexpected();
    case Tok::Using:
      if (at_using_declaration(false)) {
        advance();
        d->declaration = parse_variable_statement(VariableKind::Using, dstart, false);
        break;
      }
      fail_unexpected();
    default:
      if (ts_ && (is_contextual_keyword(tok_.kind) || at(Tok::Interface))) {
        if (at_contextual(Tok::Abstract) && peek().kind == Tok::Class) {
          advance();
          d->declaration = parse_class(NodeKind::ClassDeclaration, dstart, decorators, true, false, true);
          break;
        }
        // A null result means that the contextual word did not begin a declaration; nothing else
        // can follow `export`, so the failure below reports it.
        if (Statement* s = try_parse_ts_declaration(dstart, false)) {
          d->declaration = s;
          break;
        }
      }
      fail_expected("a declaration after `export`");
  }
  return finish(d);
}

}  // namespace detail

// ---------------------------------------------------------------- entry points

namespace {

// Owns the choice of goal. The arena is created first and stored in the result, so the nodes live
// exactly as long as the ParseResult that refers to them.
ParseResult run(std::string_view text, SourceType type, const ParseOptions& options, bool expression) {
  ParseResult result;
  result.arena = std::make_unique<Arena>();
  std::vector<Token>* tokens = options.collect_tokens ? &result.tokens : nullptr;
  // Written as a subtraction because adding base_offset to the size in 32 bits could overflow. The
  // limit applies to the end offset, so a large base_offset lowers the permitted length.
  if (text.size() >= UINT32_MAX - options.base_offset) {
    // Spans are 32-bit; a larger text cannot be addressed.
    result.program = result.arena->make<Program>();
    result.program->kind = NodeKind::Program;
    result.program->source_type = type;
    result.program->source_text = text;
    result.errors.emplace_back("The source text is too large to parse (4 GiB or more)",
                               Span{options.base_offset, options.base_offset});
    return result;
  }
  if (expression) {
    detail::Parser p(text, type, options, *result.arena, result.errors, tokens);
    result.program = p.parse_expression_program();
    return result;
  }
  // Unambiguous text is tried as a module first, and the script goal is a fallback.
  const bool module_first = type.module_kind == ModuleKind::Module || type.module_kind == ModuleKind::Unambiguous;
  {
    detail::Parser p(text, type, options, *result.arena, result.errors, tokens);
    result.program = p.parse_program(module_first);
    // The module result stands if the kind was fixed, if there were no errors, or if an import or
    // export was seen, since a script could not contain those.
    if (type.module_kind != ModuleKind::Unambiguous || result.errors.empty() || p.saw_module_syntax()) return result;
  }
  // Unambiguous text without module syntax that fails as a module: try it as a script.
  ParseResult script;
  // The second parse has its own arena, error list and token list, so either result can be
  // returned whole without traces of the other.
  script.arena = std::make_unique<Arena>();
  std::vector<Token>* script_tokens = options.collect_tokens ? &script.tokens : nullptr;
  detail::Parser p(text, type, options, *script.arena, script.errors, script_tokens);
  script.program = p.parse_program(false);
  // The script wins only with strictly fewer errors. `with (o) x;` gives one error as a module and
  // none as a script, so the script is returned; on a tie the module result stays.
  if (script.errors.size() < result.errors.size()) return script;
  return result;
}

}  // namespace

ParseResult parse(std::string_view text, SourceType type, const ParseOptions& options) {
  return run(text, type, options, false);
}

ParseResult parse_expression(std::string_view text, SourceType type, const ParseOptions& options) {
  return run(text, type, options, true);
}

// Meant for results of parse_expression but works on any result by looking at its first statement.
// It gives null for an empty body or another kind of statement, and the pointer is valid only
// while the result keeps its arena.
Expression* snippet_expression(const ParseResult& result) {
  if (!result.program || result.program->body.empty()) return nullptr;
  auto* s = dyn_cast<ExpressionStatement>(result.program->body[0]);
  return s ? s->expression : nullptr;
}

}  // namespace korvo::js
