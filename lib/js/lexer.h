// The tokenizer: turns source text into tokens on the parser's demand. The
// parser decides what a "/", "}" or ">" means and asks for a rescan.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "lib/js/arena.h"
#include "lib/js/ast.h"
#include "lib/js/error.h"
#include "lib/js/pool.h"
#include "lib/js/token.h"

namespace korvo::js {

class Lexer {
 public:
  // With `nul_after`, a NUL byte follows the text (a std::string's whole text)
  // and the lexer reads it in place; without, it reads a copy that has one.
  // Token texts always point into `text` itself.
  Lexer(std::string_view text, uint32_t base_offset, Arena& arena, std::vector<ParseError>& errors,
        bool nul_after = false);

  // Annex B HTML-like comments ("<!--", "-->"): scripts only.
  void set_html_comments(bool on) { html_comments_ = on; }

  // Reads the next token into `t`. A "/" is a division sign, ">" stands alone.
  void next(Token& t);
  // `t` was "/" or "/=" where an expression starts: read a regular expression.
  void rescan_regex(Token& t);
  // `t` was the "}" that ends a template substitution: read the template's next part.
  void rescan_template_continuation(Token& t);
  // `t` was ">" in an expression: join the ">" and "=" that follow it.
  void rescan_greater(Token& t);
  // `t` was "<<" or "<=" where a type argument list starts: keep only "<".
  void rescan_less(Token& t);
  // `t` was an identifier or keyword in a JSX name: take in the "-" parts.
  void rescan_jsx_identifier(Token& t) {
    const uint32_t p = t.end - base_;
    if (p < len_ && src_[p] == '-') rescan_jsx_dashes(t);
  }
  // `t` was a string in a JSX attribute value: reread it without escapes.
  void rescan_jsx_string(Token& t);
  // Reads JSX children text up to "{" or "<", or that token itself.
  void next_jsx_child(Token& t);
  // Reads the token after "=" in a JSX attribute: a string without escapes, or any token.
  void next_jsx_attribute_value(Token& t);

  // The parser read the punctuator `kind` of `length` bytes at `at` (an offset
  // with the base) from the bytes, with no trivia but spaces and tabs before it
  // and no comment waiting: `t` becomes that token, as next() would have read
  // it. The line state needs no change: every read leaves it as a token
  // started, and spaces and tabs do not touch it.
  void take_punctuator(Token& t, Tok kind, uint32_t at, uint32_t length = 1) {
    set_kind(t, kind);
    t.start = at;
    t.end = at + length;
    cur_ = reinterpret_cast<const char*>(origin_ + at + length);
  }
  // next() where only a name is wanted (after `.`): a plain name right at the
  // position is an Identifier, keyword or not, as the parser reads it the same.
  // Anything else is read by next().
  void next_member_name(Token& t);
  // next() where an object literal's member starts: a plain name with `:`
  // right after it is an Identifier, keyword or not, as the parser reads any
  // name before `:` the same. Anything else is read by next().
  void next_property_key(Token& t);
  // next() where a JSX attribute may start: a plain name with `=` right after
  // it is an Identifier, keyword or not, as the parser reads any attribute
  // name before `=` the same. Anything else is read by next().
  void next_attribute_name(Token& t);

  struct State {
    uint32_t pos;
    uint32_t comment_count;
    uint32_t pending_comments;
    bool line_start;
    bool comment_on_line;
  };
  State save() const {
    return {static_cast<uint32_t>(cur_ - read_), static_cast<uint32_t>(comments_.size()), pending_comments_, line_start_,
            comment_on_line_};
  }
  void restore(const State& s) {
    cur_ = read_ + s.pos;
    comments_.resize(s.comment_count);
    pending_comments_ = s.pending_comments;
    line_start_ = s.line_start;
    comment_on_line_ = s.comment_on_line;
    set_unattached(s.comment_count != s.pending_comments);
  }

  std::vector<Comment>& comments() { return comments_; }
  // Offset (with the base) of the next unread byte.
  uint32_t offset() const { return offset_of(cur_); }
  std::string_view text() const { return {src_, len_}; }

  // Reports an error at [start, end) (offsets with the base).
  void error(uint32_t start, uint32_t end, std::string message);

 private:
  // next() for what its quick path leaves: comments and rarer white space,
  // numbers, templates, escapes, non-ASCII text and the longer punctuators.
  void next_slow(Token& t);
  void rescan_jsx_dashes(Token& t);
  // next_jsx_child() for what its quick path leaves.
  [[gnu::noinline]] void next_jsx_child_slow(Token& t);
  // The name-only entries: a plain name, after at most one space, with `stop`
  // right after it; anything else is read by next().
  [[gnu::always_inline]] void next_name_before(Token& t, char stop);
  // next() after white space other than one space before a token.
  [[gnu::noinline]] void next_spaced(Token& t, const char* p);
  // next() from the token's first byte c at p, with the flags (a line break
  // before it or none) that the token gets; cur_ may still be behind p. The
  // flags wait for the path that ends the token, which writes them with the kind.
  [[gnu::always_inline]] void quick_token(Token& t, const char* p, unsigned char c, uint64_t flags);
  // next_slow() from p with `t`'s flags and the line state set first.
  [[gnu::noinline]] void next_slow_at(Token& t, const char* p, bool newline);
  // next() for a string at p, with `t`'s kind and flags set.
  [[gnu::noinline]] void next_string(Token& t, const char* p);
  // next() for an operator at p, with `t`'s flags set. It reads the first byte
  // again, which spares next() a copy of it.
  [[gnu::noinline]] void next_operator(Token& t, const char* p);
  // A token starts here: no longer at a line's start, and no comment on its line
  // before it. The quick paths need not say so (see quick_).
  void token_started() {
    line_start_ = false;
    comment_on_line_ = false;
    refresh_quick();
  }
  void set_unattached(bool on) {
    unattached_ = on;
    refresh_quick();
  }
  // Picks quick_ after unattached_, line_start_ or comment_on_line_ changed.
  void refresh_quick();
  void skip_trivia(Token& t);
  [[gnu::noinline]] void attach_comments(uint32_t to);
  void skip_line_comment();
  void skip_block_comment(Token& t);
  void add_comment(CommentKind kind, uint32_t start, uint32_t end);
  void scan_identifier(Token& t, bool private_name);
  void scan_identifier_slow(Token& t, uint32_t start, bool private_name);
  bool read_identifier_escape(char32_t& c);
  void scan_number(Token& t);
  void scan_string(Token& t, char quote);
  void scan_template(Token& t, bool head);
  // Decodes the escape at pos_ (just after the backslash) into out; false when it is invalid.
  bool read_escape(std::string& out, bool in_template, Token& t, uint32_t backslash);
  void scan_punctuator(Token& t, unsigned char c);
  void scan_unicode(Token& t);
  void decode_entities(std::string_view raw, std::string& out);

  char32_t decode_at(uint32_t pos, uint32_t& length) const;
  uint32_t abs(uint32_t local) const { return local + base_; }
  // A token's kind and its five flags in one store (with the padding after
  // them): `newline` is kNewlineFlag or 0, the other flags are all clear.
  static constexpr uint64_t kNewlineFlag = 1u << 8;
  static void set_kind(Token& t, Tok kind, uint64_t newline = 0) {
    if constexpr (std::endian::native == std::endian::little) {
      static_assert(offsetof(Token, kind) == 0 && offsetof(Token, newline_before) == 1 &&
                    offsetof(Token, lone_surrogates) == 5 && offsetof(Token, start) == 8);
      const uint64_t head = static_cast<uint64_t>(kind) | newline;
      std::memcpy(static_cast<void*>(&t), &head, sizeof head);
    } else {
      t.kind = kind;
      t.newline_before = newline != 0;
      t.escaped = false;
      t.legacy_octal = false;
      t.invalid_escape = false;
      t.lone_surrogates = false;
    }
  }
  // The offset (with the base) of a byte of the text, in one subtraction.
  uint32_t offset_of(const char* p) const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) - origin_); }
  // Takes the plain name [p, q) as an identifier, for the entries that know
  // no keyword can stand there.
  void take_plain_name(Token& t, const char* p, const char* q) {
    const size_t length = static_cast<size_t>(q - p);
    cur_ = q;
    t.end = offset_of(q);
    t.start = t.end - static_cast<uint32_t>(length);
    t.value = std::string_view(in_text(p), length);
    set_kind(t, Tok::Identifier);
  }
  // Where the byte at p (which the quick paths read) stands in the text itself.
  const char* in_text(const char* p) const {
    return reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + shift_);
  }
  // The slow paths work on pos_, an offset; between calls cur_ is where the
  // lexer stands. A slow entry takes pos_ from cur_ and gives it back.
  struct AtPos {
    Lexer& l;
    explicit AtPos(Lexer& lexer) : l(lexer) { l.pos_ = static_cast<uint32_t>(l.cur_ - l.read_); }
    ~AtPos() { l.cur_ = l.read_ + l.pos_; }
    AtPos(const AtPos&) = delete;
    AtPos& operator=(const AtPos&) = delete;
  };
  unsigned char at(uint32_t i) const { return static_cast<unsigned char>(src_[i]); }
  bool has(uint32_t n) const { return pos_ + n <= len_; }
  // Whether the byte `offset` places after pos_ is `c`.
  bool byte_ahead_is(uint32_t offset, char c) const {
    return pos_ + offset < len_ && at(pos_ + offset) == static_cast<unsigned char>(c);
  }
  std::string_view intern(const std::string& s) { return arena_.copy(s); }

  const char* src_;     // the text, which the slow paths read and all token texts point into
  // The bytes the quick paths read: the text, or a copy of it, with a NUL
  // after them, so that they need no test for the end before each byte.
  const char* read_;
  uintptr_t shift_;     // src_ less read_
  const char* end_;     // read_ + len_, the NUL
  const char* last16_;  // end_ less sixteen: sixteen bytes can be read from there
  const char* last8_;   // end_ less eight, or read_ (see last16_)
  const char* cur_;     // the next unread byte (in read_)
  uintptr_t origin_;    // the address of offset 0 (read_ less the base)
  uint32_t len_;
  uint32_t base_;
  uint32_t pos_ = 0;  // the slow paths' position (see AtPos)
  Arena& arena_;
  std::vector<ParseError>& errors_;
  PooledVector<Comment> comments_pool_;
  std::vector<Comment>& comments_ = *comments_pool_;
  uint32_t pending_comments_ = 0;
  bool unattached_ = false;       // comments wait for the token they lead (set through set_unattached())
  // How next() sorts a token's first byte: every byte the long way while
  // comments wait, at a line's start (before the first token too, unless the
  // text starts with a name) or after a comment on the line. So a token that
  // the quick paths read keeps line_start_ and comment_on_line_ false without
  // writing them.
  const uint8_t* quick_;
  bool line_start_ = true;        // no token since the last line break (or the start)
  bool comment_on_line_ = false;  // a comment since the last line break
  bool html_comments_ = false;
  bool skipped_invalid_ = false;  // next() goes on past a character that starts no token
  std::string buf_;
  std::string raw_buf_;
};

}  // namespace korvo::js
