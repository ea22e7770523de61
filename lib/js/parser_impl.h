// The recursive-descent parser behind parse(); private to lib/js.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "lib/js/arena.h"
#include "lib/js/ast.h"
#include "lib/js/children.h"
#include "lib/js/error.h"
#include "lib/js/lexer.h"
#include "lib/js/pool.h"
#include "lib/js/source_type.h"
#include "lib/js/token.h"
#include "lib/shared/limits.h"

namespace korvo::js::detail {

// Thrown after a syntax error has been recorded: unwinds to the statement list
// (or the speculation) that recovers from it. Never leaves the parser.
struct ParseAbort {};
// Thrown when going on makes no sense (nesting bound, too many errors): unwinds
// to the top, keeping the statements parsed so far.
struct ParseFatal {};

enum Ctx : uint32_t {
  kStrict = 1u << 0,
  kModuleGoal = 1u << 1,
  kAwait = 1u << 2,                   // `await` is an operator
  kYield = 1u << 3,                   // `yield` is an operator
  kReturn = 1u << 4,                  // `return` is allowed
  kNoIn = 1u << 5,                    // `in` is not an operator (a for head)
  kAmbient = 1u << 6,                 // `declare` or a declaration file
  kStaticBlock = 1u << 7,             // a class static block
  kClassField = 1u << 8,              // a class field initializer
  kSuperCall = 1u << 9,               // `super()` is allowed
  kSuperProperty = 1u << 10,          // `super.x` is allowed
  kInFunction = 1u << 11,             // `new.target` is allowed
  kIteration = 1u << 12,              // `continue` and `break` are allowed
  kSwitch = 1u << 13,                 // `break` is allowed
  kNoConditionalType = 1u << 14,      // the extends type of a conditional type
  kConditionalConsequent = 1u << 15,  // an arrow's return type needs a following ":"
  kInType = 1u << 16,                 // parsing a type
  kDisallowAwaitIdent = 1u << 17,     // `await` may not be an identifier (parameters of async arrows, static blocks)
  kInClass = 1u << 18,
  kTopLevel = 1u << 19,
  kInDecorator = 1u << 20,
  kAsyncArrowParams = 1u << 21,
};

// What a function is: the rules for `await`, `yield`, `super`, parameters and
// bodies depend on it.
enum FnFlags : uint32_t {
  kFnAsync = 1u << 0,
  kFnGenerator = 1u << 1,
  kFnMethod = 1u << 2,
  kFnConstructor = 1u << 3,
  kFnDerived = 1u << 4,
  kFnGetter = 1u << 5,
  kFnSetter = 1u << 6,
  kFnArrow = 1u << 7,
};

// Whether a token can start a property name (in objects and classes).
template <class T>
bool is_property_name_start(const T& t) {
  return is_identifier_name(t.kind) || t.kind == Tok::String || t.kind == Tok::Number || t.kind == Tok::BigInt ||
         t.kind == Tok::LBracket || t.kind == Tok::PrivateName;
}

// What next_byte() makes of each byte: spaces and tabs are skipped, and what
// may start a comment or a line break, or is not ASCII, reads as 0.
struct NextByteTable {
  static constexpr unsigned char kSkip = 0xFF;
  unsigned char of[256] = {};
  // `,` `)` `]` `}` `;` and `:`, which no operator can start.
  bool ends_operand[256] = {};
  // The token each of those bytes is by itself.
  Tok punctuator[256] = {};
  constexpr NextByteTable() {
    for (int c = 0; c < 0x80; ++c) of[c] = c == '/' || c == '\n' || c == '\r' ? 0 : static_cast<unsigned char>(c);
    of[static_cast<unsigned char>(' ')] = kSkip;
    of[static_cast<unsigned char>('\t')] = kSkip;
    const struct {
      char c;
      Tok t;
    } ends[] = {{',', Tok::Comma},  {')', Tok::RParen},    {']', Tok::RBracket},
                {'}', Tok::RBrace}, {';', Tok::Semicolon}, {':', Tok::Colon}};
    for (const auto& e : ends) {
      ends_operand[static_cast<unsigned char>(e.c)] = true;
      punctuator[static_cast<unsigned char>(e.c)] = e.t;
    }
  }
};
inline constexpr NextByteTable kNextByte;

// 1 for the bytes that can start an ASCII name, 2 for those that can only go on one.
struct AsciiNameTable {
  unsigned char of[256] = {};
  constexpr AsciiNameTable() {
    for (int c = 'a'; c <= 'z'; ++c) of[c] = of[c - 'a' + 'A'] = 1;
    of[static_cast<unsigned char>('_')] = of[static_cast<unsigned char>('$')] = 1;
    for (int c = '0'; c <= '9'; ++c) of[c] = 2;
  }
};
inline constexpr AsciiNameTable kAsciiName;

// The stack of list items being built. push_back takes its value by copy and
// grows out of line, which keeps the frames of the recursive functions small.
// Its buffer comes from a per-thread pool and is never cleared: a slot is
// always written before it is read.
class NodeStack {
  struct Buffer;

 public:
  using Spares = std::vector<Buffer>;
  // This thread's pool. A parser looks it up once for all its stacks: each
  // thread-local lookup is a call in a shared library.
  static Spares& thread_pool() { return thread_spares<Buffer>(); }

  explicit NodeStack(Spares& spares) : spares_(spares) {
    if (!spares.empty()) {
      buffer_ = std::move(spares.back());
      spares.pop_back();
    }
    data_ = buffer_.data.get();
    capacity_ = buffer_.capacity;
  }
  ~NodeStack() {
    if (buffer_.data && keep_spare(spares_.size(), buffer_.capacity * sizeof(Node*))) {
      spares_.push_back(std::move(buffer_));
    }
  }
  NodeStack(const NodeStack&) = delete;
  NodeStack& operator=(const NodeStack&) = delete;

  [[gnu::always_inline]] void push_back(Node* n) {
    if (size_ == capacity_) [[unlikely]]
      grow();
    data_[size_++] = n;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void resize(size_t n) { size_ = n < size_ ? n : size_; }
  // resize() for an n known to be at most size().
  void truncate(size_t n) { size_ = n; }
  Node* operator[](size_t i) const { return data_[i]; }
  Node* const* data() const { return data_; }

 private:
  struct Buffer {
    std::unique_ptr<Node*[]> data;
    size_t capacity = 0;
  };
  [[gnu::noinline]] void grow() {
    const size_t capacity = capacity_ ? capacity_ * 2 : 256;
    std::unique_ptr<Node*[]> data = std::make_unique_for_overwrite<Node*[]>(capacity);
    if (size_) std::memcpy(data.get(), data_, size_ * sizeof(Node*));
    buffer_ = {std::move(data), capacity};
    data_ = buffer_.data.get();
    capacity_ = capacity;
  }

  Spares& spares_;
  Buffer buffer_;
  Node** data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The node table, kept in the arena: the program takes it as its own when the
// parse is clean, without a copy. A failed try or statement truncates it.
class NodeTable {
 public:
  NodeTable(Arena& arena, size_t capacity)
      : arena_(arena), data_(arena.make_array<Node*>(capacity)), capacity_(capacity) {}
  NodeTable(const NodeTable&) = delete;
  NodeTable& operator=(const NodeTable&) = delete;

  [[gnu::always_inline]] void push_back(Node* n) {
    if (size_ == capacity_) [[unlikely]]
      grow();
    data_[size_++] = n;
  }
  size_t size() const { return size_; }
  void resize(size_t n) { size_ = n < size_ ? n : size_; }
  Node* operator[](size_t i) const { return data_[i]; }
  Node** data() const { return data_; }
  void set(size_t i, Node* n) { data_[i] = n; }
  Node** slots() { return data_; }
  void pop_back() { --size_; }

 private:
  // The old array stays in the arena unused; growing is rare with the
  // capacity guessed from the text.
  [[gnu::noinline]] void grow() {
    const size_t capacity = capacity_ * 2;
    Node** data = arena_.make_array<Node*>(capacity);
    if (size_) std::memcpy(data, data_, size_ * sizeof(Node*));
    data_ = data;
    capacity_ = capacity;
  }

  Arena& arena_;
  Node** data_;
  size_t size_ = 0;
  size_t capacity_;
};

class Parser {
 public:
  Parser(std::string_view text, SourceType type, const ParseOptions& options, Arena& arena,
         std::vector<ParseError>& errors, std::vector<Token>* tokens);

  Program* parse_program(bool module_goal);
  Program* parse_expression_program();
  // Whether the last parse met import/export declarations or import.meta.
  bool saw_module_syntax() const { return saw_module_syntax_; }

  // ------------------------------------------------------------ shared state
  Lexer lex_;
  Token tok_;
  uint32_t prev_end_ = 0;
  Arena& arena_;
  std::vector<ParseError>& errors_;
  std::vector<Token>* tokens_;
  SourceType type_;
  ParseOptions options_;
  bool ts_;
  bool jsx_;
  bool dts_;
  uint32_t ctx_ = 0;
  uint32_t depth_ = 0;
  // Declared before the stacks that take their buffers from it.
  NodeStack::Spares& stack_spares_ = NodeStack::thread_pool();
  NodeStack scratch_{stack_spares_};
  struct Label {
    std::string_view name;
    bool loop;
    bool chained;  // the direct body of the label before it
  };
  uint32_t label_body_start_ = kNoId;
  std::vector<Label> labels_;
  uint32_t label_base_ = 0;
  // Positions of "(" or "<" where an arrow function was tried and failed.
  absl::flat_hash_set<uint32_t> not_arrow_;
  // Most files never fail an arrow: the empty set is not hashed into.
  bool arrow_failed_at(uint32_t pos) const { return !not_arrow_.empty() && not_arrow_.contains(pos); }
  // Positions of "<" after an expression where type arguments were tried and
  // failed: nested retries would otherwise take exponential time.
  absl::flat_hash_set<uint32_t> not_type_arguments_;
  // The next parse_assignment is an element of an array or object literal (or a
  // for-in/of head) that may still become a pattern: it leaves cover errors to its parent.
  bool element_context_ = false;
  // A shorthand `{ a = 1 }` in an object literal, only valid once the literal becomes a pattern.
  uint32_t cover_init_start_ = kNoId;
  uint32_t cover_init_end_ = 0;
  const char* cover_message_ = "";
  // Spread elements followed by a comma, which cannot become rest elements.
  absl::flat_hash_set<uint32_t> trailing_comma_spreads_;
  // The function body just parsed turned strict with a "use strict" directive.
  bool last_body_strict_ = false;
  bool saw_module_syntax_ = false;
  bool in_speculation_ = false;
  // The program's statement list in scratch_: where it starts and how much of it
  // is complete, and the node count at that point.
  size_t top_mark_ = 0;
  size_t top_committed_ = 0;
  size_t top_committed_nodes_ = 0;
  size_t discarded_ = 0;  // nodes that discard() took out of order_
  Node vacant_;           // what a discarded node leaves in order_

  // ------------------------------------------------------------ tokens
  [[gnu::always_inline]] void advance() {
    prev_end_ = tok_.end;
    if (tokens_) [[unlikely]]
      record_token();
    lex_.next(tok_);
  }
  // Out of line, so that advance() stays a few instructions. The lexer's quick
  // paths leave the texts a token does not carry as the last token had them;
  // the list holds them empty.
  [[gnu::noinline]] void record_token() {
    Token& t = tokens_->emplace_back(tok_);
    if (!carries_raw(t.kind)) t.raw = {};
    if (is_punctuator(t.kind)) t.value = {};
  }
  // The kinds of the next n tokens (EndOfFile past `>` or the end).
  void peek_kinds(Tok* out, int n);
  // What lookahead needs of a token; small, so that peeking frames stay small.
  struct Ahead {
    Tok kind;
    bool newline_before;
    bool escaped;
    uint32_t start;
    uint32_t end;
  };
  Ahead peek();
  // The byte after the current token past spaces and tabs, or 0 when a line
  // break, a comment or the end comes first: a cheap test before peek().
  unsigned char next_byte() const {
    size_t at;
    return next_byte(at);
  }
  // The same, with where that byte is in the text (without the base).
  unsigned char next_byte(size_t& at) const {
    const std::string_view text = lex_.text();
    for (at = tok_.end - options_.base_offset; at < text.size(); ++at) {
      const unsigned char c = kNextByte.of[static_cast<unsigned char>(text[at])];
      if (c != NextByteTable::kSkip) return c;
    }
    return 0;
  }
  Ahead peek2();
  // The n-th token after the current one (n >= 1).
  Ahead peek_at(int n);
  // Whether `c` is the byte right after the current token.
  bool right_after_token(char c) const {
    const std::string_view text = lex_.text();
    const size_t after = tok_.end - options_.base_offset;
    return after < text.size() && text[after] == c;
  }
  // advance() onto the one-byte punctuator `k` that the bytes show right after
  // the current token: the lexer would read just that, so it is not asked.
  [[gnu::always_inline]] void advance_onto(Tok k) {
    if (tokens_) [[unlikely]]
      return advance();
    prev_end_ = tok_.end;
    lex_.take_punctuator(tok_, k, tok_.end);
  }
  // advance() past `.` onto the member name: a keyword there is read as an
  // Identifier, which is_identifier_name() takes the same.
  [[gnu::always_inline]] void advance_to_member_name() {
    if (tokens_) [[unlikely]]
      return advance();
    prev_end_ = tok_.end;
    lex_.next_member_name(tok_);
  }
  // advance() onto what may be an object literal's property key: a name read
  // with `:` after it is an Identifier even if it is a keyword.
  [[gnu::always_inline]] void advance_to_property_key() {
    if (tokens_) [[unlikely]]
      return advance();
    prev_end_ = tok_.end;
    lex_.next_property_key(tok_);
  }
  // advance() onto what may be a JSX attribute: a name read with `=` after it
  // is an Identifier even if it is a keyword.
  [[gnu::always_inline]] void advance_to_attribute_name() {
    if (tokens_) [[unlikely]]
      return advance();
    prev_end_ = tok_.end;
    lex_.next_attribute_name(tok_);
  }
  bool at(Tok k) const { return tok_.kind == k; }
  bool eat(Tok k) {
    if (tok_.kind != k) return false;
    advance();
    return true;
  }
  // An unescaped contextual keyword.
  bool at_contextual(Tok k) const { return tok_.kind == k && !tok_.escaped; }
  void expect(Tok k) {
    if (tok_.kind != k) fail_expected_token(k);
    advance();
  }
  void expect_semicolon();
  // The "," between list items, or the list's end.
  void expect_separator(Tok close) {
    if (!eat(Tok::Comma)) fail_separator(close);
  }
  [[noreturn, gnu::cold, gnu::noinline]] void fail_separator(Tok close);
  bool can_insert_semicolon() const {
    return tok_.kind == Tok::Semicolon || tok_.kind == Tok::RBrace || tok_.kind == Tok::EndOfFile ||
           tok_.newline_before;
  }
  // Consumes a ">" that may have been read as ">>", ">=" and so on.
  void expect_greater();
  // Turns a "<<" or "<=" where a type list starts into "<".
  void split_less();

  // ------------------------------------------------------------ errors
  // All out of line and cold: a message built in a parse function would swell
  // the frame of every recursion level.
  [[noreturn, gnu::cold, gnu::noinline]] void fail(uint32_t start, uint32_t end, const char* message);
  [[noreturn, gnu::cold, gnu::noinline]] void fail_string(uint32_t start, uint32_t end, std::string message);
  // "Expected <what> but found <the current token>".
  [[noreturn, gnu::cold, gnu::noinline]] void fail_expected(const char* what);
  [[noreturn, gnu::cold, gnu::noinline]] void fail_expected_token(Tok k);
  [[noreturn, gnu::cold, gnu::noinline]] void fail_unexpected();
  [[gnu::cold, gnu::noinline]] void report(uint32_t start, uint32_t end, const char* message);
  [[gnu::cold, gnu::noinline]] void report_string(uint32_t start, uint32_t end, std::string message);
  // before + name + after, as in "`" name "` is already declared".
  [[gnu::cold, gnu::noinline]] void report_named(uint32_t start, uint32_t end, const char* before,
                                                 std::string_view name, const char* after);
  void report_node(const Node* n, const char* message) { report(n->start, n->end, message); }
  [[noreturn, gnu::cold, gnu::noinline]] void too_deep();
  std::string describe(const Token& t) const;

  struct Nest {
    Parser& p;
    explicit Nest(Parser& parser) : p(parser) {
      if (++p.depth_ > kMaxNestingDepth) p.too_deep();
    }
    ~Nest() { --p.depth_; }
    Nest(const Nest&) = delete;
    Nest& operator=(const Nest&) = delete;
  };
  // Adds `extra` to the nesting of the caller (left-nested chains built in loops).
  void check_depth(uint32_t extra) {
    if (depth_ + extra > kMaxNestingDepth) too_deep();
  }

  struct Snapshot {
    Lexer::State lex;
    Token tok;
    uint32_t prev_end;
    size_t errors;
    size_t scratch;
    size_t tokens;
    uint32_t ctx;
    size_t labels;
    uint32_t cover_init_start;
    uint32_t cover_init_end;
    size_t nodes;
    size_t calls;
    size_t bindings;
  };
  Snapshot snapshot() const;
  void rewind(const Snapshot& s);
  // Runs f; when it returns null or fails, the parser is put back where it was.
  template <class F>
  auto try_parse(F&& f) -> decltype(f()) {
    const Snapshot s = snapshot();
    const bool was = in_speculation_;
    in_speculation_ = true;
    try {
      auto result = f();
      in_speculation_ = was;
      if (!result) rewind(s);
      return result;
    } catch (ParseAbort&) {
      in_speculation_ = was;
      rewind(s);
      return nullptr;
    }
  }

  struct CtxScope {
    Parser& p;
    uint32_t saved;
    CtxScope(Parser& parser, uint32_t set, uint32_t clear) : p(parser), saved(parser.ctx_) {
      p.ctx_ = (p.ctx_ & ~clear) | set;
    }
    ~CtxScope() { p.ctx_ = saved; }
  };
  bool has(uint32_t flag) const { return (ctx_ & flag) != 0; }

  // ------------------------------------------------------------ nodes
  // Every node is registered when it is made: its id is its place in order_.
  // Nodes a failed speculation or statement made are dropped by truncating
  // order_; nodes replaced by a conversion are marked with discard().
  template <class T>
  T* make(NodeKind kind, uint32_t start) {
    return make_inline<T>(kind, start);
  }
  // make() where the compiler would leave a call.
  template <class T>
  [[gnu::always_inline]] T* make_inline(NodeKind kind, uint32_t start) {
    T* n = arena_.make<T>();
    n->kind = kind;
    n->start = start;
    n->end = start;
    n->node_id = static_cast<uint32_t>(order_.size());
    order_.push_back(n);
    if constexpr (std::is_same_v<T, CallExpression>) calls_.push_back(n);
    return n;
  }
  // A copy of a node (the key and value of `{ a }` share their text).
  template <class T>
  T* clone(const T* n) {
    T* c = arena_.make<T>(*n);
    c->node_id = static_cast<uint32_t>(order_.size());
    order_.push_back(c);
    return c;
  }
  // Ends the node at the previous token and makes it its children's parent.
  // A record of one kind is adopted without a dispatch on its kind.
  template <class T>
  T* finish(T* n) {
    n->end = prev_end_;
    if constexpr (requires { single_kind(static_cast<const KindsOf<T>*>(nullptr)); }) {
      constexpr NodeKind kind = decltype(single_kind(static_cast<const KindsOf<T>*>(nullptr)))::value;
      for_each_child_as(kind, n, [n](Node* child) { child->parent = n; });
    } else {
      adopt(n);
    }
    return n;
  }
  template <NodeKind K>
  static std::integral_constant<NodeKind, K> single_kind(const KindSet<K>*);
  void adopt(Node* n);
  // order_ is kept in pre-order as the tree grows. A node made after its first
  // child (a binary operator after its left operand) moves in front of that
  // child's subtree, which ends order_; everything made since belongs to it too.
  [[gnu::always_inline]] void wrap(Node* wrapper, const Node* first) {
    // Mostly `first` is a lone node, made just before the wrapper: they swap.
    const size_t last = order_.size() - 1;
    if (first && size_t{first->node_id} + 1 == last && last < order_.size() && order_[last] == wrapper) [[likely]] {
      Node* lone = order_[last - 1];
      if (lone == first) {
        order_.set(last - 1, wrapper);
        order_.set(last, lone);
        wrapper->node_id = static_cast<uint32_t>(last - 1);
        lone->node_id = static_cast<uint32_t>(last);
        return;
      }
    }
    wrap_subtree(wrapper, first);
  }
  [[gnu::noinline]] void wrap_subtree(Node* wrapper, const Node* first);
  // A node made by a conversion takes the place of the node it replaces.
  void replace(Node* original, Node* replacement);
  void discard(Node* n) {
    if (n->node_id < order_.size() && order_[n->node_id] == n) {
      order_.set(n->node_id, &vacant_);
      ++discarded_;
    }
  }
  size_t mark() const { return scratch_.size(); }
  // Moves the items pushed since `from` into the arena. Most lists hold a few
  // items: they are copied in place, without a call.
  template <class T = Node>
  [[gnu::always_inline]] List<T> take_list(size_t from) {
    const size_t n = scratch_.size() - from;
    if (n == 0) return {};
    Node** items;
    if (n <= 4) [[likely]] {
      items = static_cast<Node**>(arena_.allocate(n * sizeof(Node*), alignof(Node*)));
      Node* const* src = scratch_.data() + from;
      items[0] = src[0];
      if (n > 1) items[1] = src[1];
      if (n > 2) items[2] = src[2];
      if (n > 3) items[3] = src[3];
      scratch_.truncate(from);
    } else {
      items = take_many(from, n);
    }
    return List<T>(reinterpret_cast<T* const*>(items), static_cast<uint32_t>(n));
  }
  [[gnu::noinline]] Node** take_many(size_t from, size_t n);
  template <class T>
  List<T> single_list(Node* n) {
    Node** items = arena_.make_array<Node*>(1);
    items[0] = n;
    return List<T>(reinterpret_cast<T* const*>(items), 1);
  }

  Identifier* make_identifier(NodeKind kind, const Token& t);
  // make_identifier() for the short paths, where GCC would leave a call to make().
  [[gnu::always_inline]] Identifier* make_identifier_inline(NodeKind kind, const Token& t) {
    auto* id = make_inline<Identifier>(kind, t.start);
    id->end = t.end;
    id->name = t.value;
    if (kind == NodeKind::BindingIdentifier) bindings_.push_back(id);
    return id;
  }
  StringLiteral* make_string(const Token& t);
  // make_string() where strings are most of the operands.
  [[gnu::always_inline]] StringLiteral* make_string_inline(const Token& t) {
    auto* s = make<StringLiteral>(NodeKind::StringLiteral, t.start);
    s->end = t.end;
    s->value = t.value;
    s->raw = std::string_view(lex_.text().data() + (t.start - options_.base_offset), t.end - t.start);
    s->lone_surrogates = t.lone_surrogates;
    if (t.legacy_octal && has(kStrict)) [[unlikely]]
      report(t.start, t.end, "Octal escape sequences are not allowed in strict mode");
    return s;
  }
  NumericLiteral* make_number(const Token& t);

  // ------------------------------------------------------------ identifiers
  // The token can be the name of a binding or a reference here.
  bool is_identifier_token(const Token& t) const { return is_identifier_kind(t.kind); }
  bool is_identifier_token(const Ahead& t) const { return is_identifier_kind(t.kind); }
  // The first token after `(` may begin an arrow's parameter list as a name;
  // both ways of looking ahead ask this, so that they cannot drift apart.
  bool may_name_arrow_parameter(Tok k) const {
    return is_identifier_kind(k) || k == Tok::This || k == Tok::Yield || k == Tok::Await ||
           (ts_ && is_contextual_keyword(k));
  }
  static bool is_parameter_modifier(Tok k) {
    return k == Tok::Public || k == Tok::Private || k == Tok::Protected || k == Tok::Readonly;
  }
  bool is_identifier_kind(Tok kind) const {
    if (kind == Tok::Identifier) return true;
    // Only a keyword can be a name in some context: punctuators skip the call.
    return is_keyword(kind) && is_reserved_identifier_kind(kind);
  }
  // The keywords that are identifiers in some contexts.
  bool is_reserved_identifier_kind(Tok kind) const;
  bool at_identifier() const { return is_identifier_token(tok_); }
  void check_identifier(const Token& t, bool binding) {
    if (t.kind != Tok::Identifier) check_keyword_identifier(t, binding);
  }
  void check_keyword_identifier(const Token& t, bool binding);
  Identifier* parse_identifier_reference();
  // The reference at tok_, checked, which the caller then advances past.
  Identifier* make_reference() {
    check_identifier(tok_, false);
    if (has(kClassField | kStaticBlock) && tok_.value == "arguments") [[unlikely]] {
      report(tok_.start, tok_.end, "`arguments` is not allowed in class field initializers or static blocks");
    }
    return make_identifier(NodeKind::IdentifierReference, tok_);
  }
  Identifier* parse_binding_identifier();
  Identifier* parse_identifier_name(NodeKind kind = NodeKind::IdentifierName);
  // `object.#name` from `start`, at the private name; the caller finishes it.
  PrivateFieldExpression* parse_private_field(uint32_t start, Expression* object);
  // Inline: most bindings are in strict code, and the test is two length checks.
  [[gnu::always_inline]] void check_binding_name(const Identifier* id) {
    // Signatures and ambient declarations bind nothing at run time.
    if (has(kInType) || has(kAmbient)) return;
    if (has(kStrict) && (id->name == "eval" || id->name == "arguments")) [[unlikely]]
      report_strict_binding_name(id);
  }
  [[gnu::cold, gnu::noinline]] void report_strict_binding_name(const Identifier* id);

  // ------------------------------------------------------------ statements
  void parse_body(List<Directive>& directives, List<Statement>& statements, Tok end, bool function_body,
                  const Node* function_node);
  List<Statement> parse_statement_list(Tok end, Statement* first = nullptr);
  void recover();
  Statement* parse_statement_list_item();
  Statement* parse_statement(bool single_statement = true, bool function_allowed = false);
  BlockStatement* parse_block();
  Statement* parse_variable_statement(VariableKind kind, uint32_t start, bool declare);
  VariableDeclaration* parse_variable_declaration(VariableKind kind, uint32_t start, bool in_for, bool declare);
  Statement* parse_if();
  Statement* parse_for();
  Statement* parse_while();
  Statement* parse_do_while();
  Statement* parse_break_continue(bool is_break);
  Statement* parse_return();
  Statement* parse_with();
  Statement* parse_switch();
  Statement* parse_throw();
  Statement* parse_try();
  Statement* parse_expression_or_labeled_statement();
  bool at_let_declaration();
  bool at_using_declaration(bool in_for);
  bool at_await_using_declaration(bool in_for);
  Statement* parse_function_declaration(uint32_t start, bool is_async, bool declare, bool default_export);
  Statement* parse_import_declaration(uint32_t start);
  Statement* parse_export_declaration(uint32_t start, List<Decorator> decorators);
  Node* parse_module_export_name(bool as_reference);
  List<ImportAttribute> parse_import_attributes(bool& present);
  Statement* parse_import_equals(uint32_t start, Identifier* id, bool type_only);
  void parse_import_specifiers(size_t& into);
  Node* parse_import_specifier();
  ExportSpecifier* parse_export_specifier();
  StringLiteral* parse_module_source();

  // ------------------------------------------------------------ expressions
  Expression* parse_expression();
  Expression* parse_assignment();
  [[gnu::noinline]] Expression* parse_full_assignment();
  // A name, string or number that is the whole expression, with `c`, the byte
  // after it, at `next`.
  [[gnu::noinline]] Expression* parse_plain_operand(unsigned char c, size_t next);
  [[gnu::always_inline]] inline Expression* take_plain_operand(unsigned char c, size_t next);
  // Whether tok_ is such an operand, with the byte after it in `c` (0 when
  // tok_ is none) at `next`.
  [[gnu::always_inline]] bool at_plain_operand(unsigned char& c, size_t& next) const {
    c = 0;
    if ((tok_.kind != Tok::Identifier && tok_.kind != Tok::String && tok_.kind != Tok::Number) ||
        depth_ >= kMaxNestingDepth) {
      return false;
    }
    c = next_byte(next);
    return kNextByte.ends_operand[c];
  }
  // A name followed by `.` or `(`: the chain, then the operators only when one
  // follows. `c` is that byte, at `next`.
  [[gnu::noinline]] Expression* parse_name_chain(unsigned char c, size_t next);
  // An object or array literal: no arrow or prefix operator can start the expression.
  [[gnu::noinline]] Expression* parse_literal_operand();
  // An object literal as a property's value, in an object literal that may still become a pattern.
  [[gnu::always_inline]] inline Expression* parse_nested_object();
  // What may follow an object or array literal operand (a call tail, `++`,
  // operators, an assignment), with the cover state from before it.
  [[gnu::always_inline]] inline Expression* literal_operand_tail(uint32_t start, Expression* left, bool element,
                                                                 uint32_t saved_cover);
  // literal_operand_tail() out of line, for a nested object value followed
  // by anything but `,` or `}`.
  [[gnu::noinline]] Expression* finish_literal_operand(uint32_t start, Expression* left, uint32_t saved_cover);
  // Operators, `?:` and an assignment after the left operand from `start`.
  [[gnu::always_inline]] inline Expression* parse_assignment_rest(uint32_t start, Expression* left, bool element,
                                                                  uint32_t saved_cover);
  Expression* parse_assignment_no_in() {
    CtxScope c(*this, 0, kNoIn);
    return parse_assignment();
  }
  Expression* parse_conditional(uint32_t start, Expression* test);
  Expression* parse_binary(int min_prec, Expression* left, uint32_t start);
  [[gnu::noinline]] Expression* parse_type_operator_rest(Expression* left, uint32_t start);  // `as T`, `satisfies T`
  // A binary or logical expression: made with its left operand, then given its right one.
  [[gnu::noinline]] Expression* begin_binary(Tok op, Expression* left, uint32_t start);
  [[gnu::noinline]] Expression* end_binary(Expression* e, Expression* right, uint32_t start);
  Expression* parse_unary();
  [[gnu::noinline]] Expression* parse_unary_operator();
  Expression* parse_update_or_lhs();
  // `e++` or `e--` once `e` is parsed.
  [[gnu::noinline]] Expression* parse_postfix_update(Expression* e, uint32_t start);
  Expression* parse_lhs();
  Expression* parse_call_tail(Expression* expr, uint32_t start, bool no_call);
  // parse_call_tail() after a name, without its call.
  [[gnu::always_inline]] inline Expression* take_call_tail(Expression* expr, uint32_t start, bool no_call);
  Expression* parse_primary();
  Expression* parse_new();
  Expression* parse_super();
  Expression* parse_import_expression(uint32_t start);
  Expression* parse_paren_expression();
  Expression* parse_array_literal();
  Expression* parse_object_literal();
  Node* parse_object_member();
  // `name: value`, the usual member, which no modifier can start.
  [[gnu::always_inline]] inline Node* parse_named_property();
  Node* parse_property_key(bool& computed, bool allow_private);
  TemplateLiteral* parse_template(bool tagged);
  TemplateLiteral* parse_template_parts(bool tagged, bool types);
  Expression* parse_yield();
  Expression* parse_await(uint32_t start);
  void parse_arguments(List<Node>& out);
  // parse_arguments() where calls are made, without its call.
  [[gnu::always_inline]] inline void take_arguments(List<Node>& out);
  Expression* parse_regex();
  Expression* parse_yield_or_await_name();

  // Arrow functions and functions.
  enum class Tri { False, True, Unknown };
  // Whether the "(" at tok_ starts arrow parameters; Unknown when only parsing them tells.
  Tri arrow_lookahead();
  // The common shapes read from the bytes; false when they do not settle it.
  bool arrow_lookahead_from_bytes(Tri& result) const;
  Tri arrow_lookahead_from_tokens();
  // Whether the `<` at tok_ in TSX may start type parameters rather than an element.
  bool tsx_arrow_candidate_from_tokens();
  // Whether the "(" at tok_ starts a function type rather than a parenthesized one.
  Tri function_type_lookahead();
  Tri object_pattern_lookahead();
  Expression* try_parse_arrow(bool is_async, uint32_t start);
  // How many plain names the "(" at tok_ holds before `)` and `=>`, or kNotPlainArrow.
  uint32_t plain_arrow_names_from_bytes() const;
  static constexpr uint32_t kNotPlainArrow = ~uint32_t{0};
  FormalParameters* parse_plain_arrow_parameters(uint32_t names);
  Expression* parse_arrow_rest(uint32_t start, bool is_async, TSTypeParameterDeclaration* type_params,
                               FormalParameters* params, TSTypeAnnotation* return_type);
  Expression* parse_arrow_body(ArrowFunctionExpression* arrow, bool is_async);
  Function* parse_function(NodeKind kind, uint32_t start, bool is_async, bool generator, bool require_name,
                           bool declare);
  void parse_function_rest(Function* fn, uint32_t flags, bool body_optional);
  // `this_allowed`: a TypeScript `this` parameter may come first.
  FormalParameters* parse_formal_parameters(bool this_allowed, uint32_t flags);
  FormalParameter* parse_formal_parameter();
  FunctionBody* parse_function_body(uint32_t flags, FormalParameters* params, const Node* function_node);
  void check_parameters(FormalParameters* params, bool strict_rules, bool allow_duplicates);
  // The patterns' names, gathered and compared: out of line, for the lists the quick checks leave.
  [[gnu::noinline]] void check_parameter_names(FormalParameters* params, bool strict_names, bool allow_duplicates);
  Expression* parse_function_expression(uint32_t start, bool is_async);

  // Classes.
  Class* parse_class(NodeKind kind, uint32_t start, List<Decorator> decorators, bool abstract, bool declare,
                     bool require_name);
  ClassBody* parse_class_body(bool derived);
  Node* parse_class_member(bool derived);
  List<Decorator> parse_decorators();
  // Decorators after `export`, following those written before it (an error
  // reported already): the class keeps both, so no expression is lost.
  List<Decorator> parse_decorators_after(List<Decorator> before);
  Decorator* parse_decorator();

  // Patterns.
  Pattern* parse_binding_pattern();
  Pattern* parse_binding_element();
  Pattern* parse_object_binding_pattern();
  Pattern* parse_array_binding_pattern();
  // Reinterprets an expression as an assignment target; reports what cannot be one.
  Node* to_assignment_target(Node* expr, bool pattern_allowed);
  // The parts of a literal that become parts of a pattern.
  RestElement* to_rest_element(SpreadElement* spread, bool last, bool in_object);
  AssignmentPattern* to_assignment_pattern(AssignmentExpression* a);
  bool is_simple_assignment_target(const Node* expr) const;
  void check_cover_init(uint32_t from);

  // ------------------------------------------------------------ TypeScript
  TSTypeAnnotation* parse_type_annotation();  // at ":"
  TSTypeAnnotation* try_parse_type_annotation() { return at(Tok::Colon) ? parse_type_annotation() : nullptr; }
  TSTypeAnnotation* parse_return_type(Tok intro);  // ":" or "=>", with predicates
  TSType* parse_type();
  TSType* parse_non_conditional_type();
  // `T[]` from the name or keyword at tok_ whose `[` is at `bracket` (without
  // the base), when a byte that ends the type follows the `]`; null otherwise.
  TSType* plain_array_type(size_t bracket);
  TSType* parse_union_type();
  TSType* parse_intersection_type();
  TSType* parse_type_operator();
  TSType* parse_postfix_type();
  TSType* parse_primary_type();
  [[gnu::noinline]] TSType* parse_keyword_type();
  [[gnu::noinline]] TSType* parse_literal_type();
  TSType* parse_parenthesized_type();
  [[gnu::noinline]] TSType* parse_type_predicate(uint32_t start, bool asserts);
  bool is_word_next_on_line(std::string_view word) const;
  TSType* parse_type_reference();
  Node* parse_entity_name(bool allow_reserved);
  TSType* parse_function_type(uint32_t start, bool constructor, bool abstract);
  TSType* parse_paren_or_function_type();
  TSType* parse_tuple_type();
  TSType* parse_type_literal_or_mapped();
  TSType* parse_mapped_type(uint32_t start);
  TSType* parse_typeof_type();
  TSType* parse_import_type(bool is_typeof, uint32_t start);
  TSType* parse_template_literal_type();
  TSType* parse_infer_type();
  TSType* parse_type_predicate_or_type();
  Node* parse_type_member();
  void parse_type_members(List<Node>& out, Tok end);
  TSIndexSignature* try_parse_index_signature(uint32_t start, bool readonly, bool is_static);
  TSTypeParameterDeclaration* try_parse_type_parameters();
  TSTypeParameterDeclaration* parse_type_parameters();
  TSTypeParameter* parse_type_parameter();
  TSTypeParameterInstantiation* parse_type_arguments();
  TSTypeParameterInstantiation* try_parse_type_arguments_in_expression();
  bool can_follow_type_arguments_in_expression() const;

  Statement* try_parse_ts_declaration(uint32_t start, bool declare);
  Statement* parse_declare(uint32_t start);
  Statement* parse_interface(uint32_t start, bool declare);
  Statement* parse_type_alias(uint32_t start, bool declare);
  Statement* parse_enum(uint32_t start, bool is_const, bool declare);
  Statement* parse_module_declaration(uint32_t start, bool declare);
  Node* parse_module_body(uint32_t start, bool declare, ModuleDeclarationKind kind);
  List<TSHeritage> parse_heritage_list(NodeKind kind);

  // ------------------------------------------------------------ JSX
  Expression* parse_jsx(uint32_t start, bool in_children);
  Node* parse_jsx_element_name();
  Node* parse_jsx_attribute();
  // From the `=` at tok_.
  Node* parse_jsx_attribute_value(JSXAttribute* a);
  // From the value's first token.
  Node* parse_jsx_attribute_rest(JSXAttribute* a);
  // From the `{` of `name={expr}`, the usual value: inline where the `{` is read from the bytes.
  [[gnu::always_inline]] Node* parse_jsx_container_value(JSXAttribute* a);
  Node* parse_jsx_child();
  [[gnu::noinline]] Node* parse_jsx_text();
  Node* parse_jsx_expression_child();
  void parse_jsx_children(List<Node>& out);
  bool at_jsx_closing_tag();
  // The `<` at tok_ is followed by a plain tag name and `>` or a plain attribute
  // name that does not begin with `e` (which might be `extends`): an element,
  // never type parameters.
  bool at_plain_jsx_tag() const;
  void finish_jsx_tag(bool in_children);
  Expression* parse_jsx_fragment(uint32_t start, bool in_children);
  JSXOpeningElement* parse_jsx_opening_element(uint32_t start);
  // Its body, inline in parse_jsx(): one frame less per element.
  [[gnu::always_inline]] JSXOpeningElement* jsx_opening_element(uint32_t start);
  [[gnu::noinline]] JSXClosingElement* parse_jsx_closing_element(const JSXOpeningElement* open);
  // `</name>` repeating the opening's name byte for byte, with nothing between
  // its parts, read from the bytes; null when the tokens must tell.
  JSXClosingElement* closing_element_from_bytes(const JSXOpeningElement* open);
  JSXIdentifier* parse_jsx_identifier();
  void advance_jsx_child() {
    prev_end_ = tok_.end;
    if (tokens_) [[unlikely]]
      record_token();
    lex_.next_jsx_child(tok_);
  }
  bool jsx_names_equal(const Node* a, const Node* b) const;

  // ------------------------------------------------------------ the last pass
  // Drops discarded nodes from order_, renumbers, and stores the table in the program.
  void number_nodes(Program* program);
  // Keeps the calls made that the table holds, in its order. After a clean
  // parse the table holds them all.
  void list_calls(Program* program, bool clean);
  // Keeps the bindings made that the table holds.
  void list_bindings(Program* program, bool clean);
  // About one node per four bytes of text in usual code.
  NodeTable order_{arena_, lex_.text().size() / 4 + 16};
  // Every call expression made, except by a try that was rewound.
  NodeStack calls_{stack_spares_};
  // Every BindingIdentifier and enum member name made, except by a try that was rewound.
  NodeStack bindings_{stack_spares_};
};

}  // namespace korvo::js::detail
