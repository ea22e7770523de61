// The state and readers of the Astro template parser, shared by its source files.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "lib/sfc/astro/template.h"
#include "lib/sfc/js.h"

namespace korvo::sfc::astro {

// A tag reader returns the mode for the content that follows it. SkipTokens is handled by the
// top-level loop before it gets to scan_content, which treats AfterRawVoid like Markup.
enum class ContentMode : uint8_t { Markup, RawBraces, ScriptTokens, AfterRawVoid, SkipTokens };

enum class ContentKind : uint8_t { TagStart, BraceStart, StrayBrace, Text, ScriptToken, EndOfText };

struct ContentItem {
  ContentKind kind = ContentKind::EndOfText;
  size_t start = 0;
  size_t end = 0;
  Token token;  // ScriptTokens mode
};

// `next` is where the following content starts and `mode` is how to read it there; a caller that
// drops the mode would read braces after "</math>" as expressions.
struct Read {
  NodeId node = 0;
  size_t next = 0;
  ContentMode mode = ContentMode::Markup;
};
using ReadResult = std::optional<Read>;

// NotMarkup comes back with nothing reported, so the caller adds the diagnostic; on Failed the
// caller just gives up.
enum class TagStatus : uint8_t { Node, NotMarkup, Failed };
struct TagRead {
  TagStatus status = TagStatus::Failed;
  Read read;
};

struct NameRange {
  size_t start = 0;
  size_t end = 0;
};

struct Attributes {
  std::vector<TemplateAttribute> list;
  bool self_closing = false;
  size_t next = 0;
};

// `closing` may name an outer element instead of the one being read, so callers compare the names.
struct Children {
  std::vector<NodeId> nodes;
  std::optional<NameRange> closing;  // none for "</>"
  size_t closing_gt = 0;
  size_t next = 0;
};

struct CommentEnd {
  bool found = false;
  size_t after = 0;
};

enum class Context : uint8_t { Markup, Script };

class AstroParser {
 public:
  AstroParser(std::string_view text, uint32_t nesting_limit, std::vector<TemplateNode>& arena)
      : text(text), len(text.size()), nesting_limit(nesting_limit), arena_(arena) {}

  std::string_view text;
  size_t len;
  std::vector<SplitterDiagnostic> diagnostics;
  // Names of the elements whose children are being read, innermost last; fragments and scripts are
  // not on it.
  std::vector<NameRange> open_elements;
  uint32_t depth = 0;
  uint32_t nesting_limit;
  bool in_math = false;
  bool depth_exceeded = false;

  NodeId add(TemplateNode&& node) {
    arena_.push_back(std::move(node));
    return static_cast<NodeId>(arena_.size() - 1);
  }
  // The reference is good until the next add(), which may reallocate the arena; keep the NodeId
  // instead.
  TemplateNode& node(NodeId id) { return arena_[id]; }
  // `start` and `end` are equal: the node marks where the passed-over content begins, not how long
  // it is.
  NodeId add_skip(size_t start) {
    TemplateNode n;
    n.kind = NodeKind::Skip;
    n.start = n.end = start;
    return add(std::move(n));
  }

  // Each call lexes afresh from `pos`, so looking ahead changes no state and a position can be
  // read again.
  Token token(size_t pos, bool regex_allowed = false) const {
    ScriptLexer lx{text, pos};
    return next_token(lx, regex_allowed);
  }
  // Looks at the first character alone, so ">" matches a ">>" or ">=" token too; continue from
  // start + 1 then, not from the token's end.
  bool starts_with(const Token& t, char c) const { return t.start < len && text[t.start] == c; }
  bool is_punct(const Token& t, std::string_view p) const {
    return t.kind == TokenKind::Punct && text.substr(t.start, t.size()) == p;
  }
  std::string_view slice(size_t start, size_t end) const { return text.substr(start, end - start); }

  // template.cc
  ContentItem scan_content(size_t pos, ContentMode mode);
  CommentEnd find_comment_end(size_t after_lt);
  bool check_literal_token(const Token& t);
  bool check_skipped_token(size_t searched_from, const Token& t);
  void push_unexpected(size_t start, size_t end);
  void push_unexpected(const Token& t) { push_unexpected(t.start, t.end); }
  void push_unexpected_eof();
  void push(std::string message, size_t start, size_t end);
  bool enter_nesting(size_t offset);
  void leave_nesting() { --depth; }

  // tag.cc
  ReadResult parse_element(size_t lt, const Token& word);
  ReadResult parse_script_element(size_t lt, size_t word_start, Context context);
  ReadResult parse_fragment(size_t lt, size_t after);
  TagRead parse_tag_in_script(size_t lt, const Token& after_lt);
  std::optional<Attributes> parse_attributes(size_t pos);
  std::optional<NameRange> parse_tag_name(const Token& word);
  std::optional<Children> parse_children(size_t pos);
  void push_closing_mismatch(NameRange open, NameRange close);

  // expression.cc
  std::optional<TemplateExpression> scan_template_expression(size_t nesting_offset, size_t start, bool template_mode);
  ReadResult parse_brace_expression(size_t lb);

 private:
  std::optional<Children> parse_element_children(NameRange name, size_t open_end);
  std::optional<Children> parse_raw_content(NameRange name, size_t open_end);
  ReadResult parse_markup_first(size_t lb, size_t lt);

  // The comment-end memo: a file full of unclosed comments costs one search.
  bool memo_valid_ = false;
  bool memo_found_ = false;
  // The memo answers for searches that start at or after this offset.
  size_t memo_from_ = 0;
  size_t memo_at_ = 0;
  std::vector<TemplateNode>& arena_;
};

// Counts one nesting level while alive, when the parser allowed it.
class Nesting {
 public:
  Nesting(AstroParser& parser, size_t offset) : parser_(parser), entered_(parser.enter_nesting(offset)) {}
  ~Nesting() {
    if (entered_) parser_.leave_nesting();
  }
  // A copy would leave the same level twice.
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;
  // Check this before going on: a refused level has been reported and is not counted.
  bool ok() const { return entered_; }

 private:
  AstroParser& parser_;
  bool entered_;
};

bool is_valid_number(std::string_view text);
// The end of the name characters (letters, digits, "$", "-", "_", non-ASCII but
// white space and U+FEFF) from `pos`.
size_t scan_name_chars(std::string_view text, size_t pos);

}  // namespace korvo::sfc::astro
