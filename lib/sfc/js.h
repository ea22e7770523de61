// A small JavaScript lexer that finds where an expression embedded in markup
// ends, and its top-level tokens, without a full parse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace korvo::sfc {

enum class TokenKind : uint8_t {
  Word,
  Number,
  String,
  Template,
  TemplateHead,
  TemplateMiddle,
  TemplateTail,
  Regex,
  Punct,
  End,
};

struct Token {
  TokenKind kind = TokenKind::End;
  size_t start = 0;
  size_t end = 0;

  size_t size() const { return end - start; }
};

struct ScriptLexer {
  std::string_view text;
  size_t pos = 0;
};

struct RegexScan {
  size_t end = 0;
  bool closed = false;
};

struct ExpressionEnd {
  bool found = false;
  size_t pos = 0;  // the matching `}`, or the end of the text
};

// The next token from the lexer's offset; leaves the offset at the token's end.
Token next_token(ScriptLexer& lexer, bool regex_allowed);

// The body of a regular-expression literal whose `/` is at `slash`.
RegexScan scan_regex(std::string_view text, size_t slash);

// Resumes a template literal at (or just after) the `}` of a substitution.
Token continue_template(ScriptLexer& lexer);

// The `}` matching the `{` at `open`.
ExpressionEnd find_expression_end(std::string_view text, size_t open);

// find_expression_end for the braces one scan meets in turn: an unclosed brace
// is scanned to the end once, and that scan answers the braces inside it, so
// that a run of unclosed braces costs one scan and not one each.
struct BraceFrame {
  size_t open = 0;
  size_t close = 0;  // the matching `}`, or npos
  bool tainted = false;  // its part reads otherwise alone: ask again
};
class ExpressionEnds {
 public:
  explicit ExpressionEnds(std::string_view text) : text_(text) {}
  ExpressionEnd find(size_t open);

 private:
  std::string_view text_;
  std::vector<BraceFrame> frames_;  // by `open`, from the last scan that did not close
};

// Tokens that start inside [from, to) outside every bracket and substitution.
std::vector<Token> top_level_tokens(std::string_view text, size_t from, size_t to);

// Text helpers shared by the splitters.

// Moves `pos` forward to the next UTF-8 character boundary.
size_t to_char_boundary(std::string_view text, size_t pos);
// Byte length of the character at `pos` (1 for a byte that starts no valid sequence).
size_t char_length(std::string_view text, size_t pos);
// Byte length of the JavaScript whitespace character at `pos`, or 0.
size_t js_whitespace_length(std::string_view text, size_t pos);
// Byte length of the Unicode White_Space character at `pos` (U+FEFF excluded), or 0.
size_t unicode_whitespace_length(std::string_view text, size_t pos);
// Byte length of the line terminator at `pos` (LF, CR, U+2028, U+2029), or 0.
size_t line_terminator_length(std::string_view text, size_t pos);
// Whether the character at `pos` can continue an identifier.
bool is_identifier_char(std::string_view text, size_t pos);

inline bool is_ascii_alpha(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace korvo::sfc
