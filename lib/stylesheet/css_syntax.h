// The one CSS lexer of the stylesheet generator: strings, comments and escapes,
// and the scans over CSS text (top-level search, brackets, plain selectors) built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvo::stylesheet {

// Space, tab, line feed, form feed and carriage return; vertical tab is not white space.
constexpr bool is_css_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

constexpr bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// ASCII letters and digits, "-", "_" and every byte of 0x80 or above.
constexpr bool is_ident_char(char c) {
  auto u = static_cast<unsigned char>(c);
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         u >= 0x80;
}

// Byte length of the UTF-8 sequence that the lead byte starts (1 for stray bytes).
constexpr size_t utf8_length(unsigned char lead) { return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1; }

// The position after the Unicode White_Space characters that start at `pos`.
size_t skip_unicode_whitespace(std::string_view text, size_t pos);
// Removes leading and trailing CSS white space (the five bytes of is_css_whitespace).
std::string_view trim_css(std::string_view text);

// True when `text` at `pos` starts with `prefix`, comparing ASCII letters case-insensitively.
bool starts_with_ascii_ci(std::string_view text, size_t pos, std::string_view prefix);
bool equals_ascii_ci(std::string_view a, std::string_view b);

// Byte length of the escape that starts with the backslash at `pos`, at least 1:
// up to six hex digits and one following white space (CR LF counts as one), or one
// UTF-8 character; CR LF after the backslash is one line break, so in a string the
// three bytes are one line continuation. Clamped to the end of the text.
size_t css_escape_length(std::string_view text, size_t pos);

enum class LexState : uint8_t { Normal, InString, InComment };

// Walks CSS text one lexical unit at a time. Escapes are consumed whole in plain
// text and in strings; backslashes mean nothing inside comments. Unterminated
// strings and comments run to the end of the text.
class CssScanner {
 public:
  explicit CssScanner(std::string_view text, size_t start = 0) : text_(text), pos_(start) {}

  bool done() const { return pos_ >= text_.size(); }
  size_t pos() const { return pos_; }
  LexState state() const { return state_; }
  std::string_view text() const { return text_; }
  // The byte at pos() will be read at the top level (plain text, not an escape).
  bool at_top_level() const { return state_ == LexState::Normal && !done() && text_[pos_] != '\\'; }
  // Consumes one unit and returns its byte when it was read at the top level, else -1.
  int next() {
    // Most bytes are plain text at the top level; only these four change the state.
    if (state_ == LexState::Normal && pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c != '\\' && c != '"' && c != '\'' && c != '/') {
        ++pos_;
        return static_cast<unsigned char>(c);
      }
    }
    return next_slow();
  }
  // Jumps over bytes known to leave the state unchanged (a matched needle).
  void skip(size_t n) { pos_ = pos_ + n < text_.size() ? pos_ + n : text_.size(); }

 private:
  int next_slow();

  std::string_view text_;
  size_t pos_;
  LexState state_ = LexState::Normal;
  char quote_ = 0;
};

// Ascending, non-overlapping positions of `needle` outside strings and comments.
std::vector<size_t> find_top_level(std::string_view text, std::string_view needle);

// True when `ch` occurs at the top level of `text` (outside strings, comments, escapes).
bool has_top_level(std::string_view text, char ch);

// Position of the bracket that closes the "(" or "[" at `pos`; parentheses and square
// brackets count together. None when the text ends first.
std::optional<size_t> find_matching_bracket(std::string_view text, size_t pos);

// False when the selector holds a pseudo-element or one of the pseudo-classes that
// stop rules with equal declarations from sharing one selector list, or when it
// does not parse as a selector list at all.
bool selector_is_plain(std::string_view selector);

// Why a text from outside (a value, selector or at-rule prelude) cannot be written
// into the sheet as is.
enum class CssTextFault : uint8_t {
  None,
  // Unbalanced brackets or quotes, an open comment, a top-level ";", "{" or "}",
  // a final backslash that would escape what the writer puts after it, or
  // malformed UTF-8.
  Unbalanced,
  // An unquoted "url(" that CSS would not read as one token up to its ")": a quote,
  // "(", white space before more text or a control character makes a bad url,
  // which runs past what this lexer takes for its end. "/*" is refused as well:
  // CSS reads it as part of the url, this lexer as an open comment.
  Url,
  // "</style" outside a string: a page that inlines the sheet in a <style>
  // element would end the element there.
  StyleEnd,
};
CssTextFault css_text_fault(std::string_view text);
inline bool is_self_contained_css(std::string_view text) { return css_text_fault(text) == CssTextFault::None; }

// Whether the text, as CSS, is one identifier (such as "--a\:b"), its escapes
// read as written.
bool is_css_identifier_text(std::string_view text);

// Rewrites what the sheet may not hold as written, keeping its meaning: inside
// strings a raw line feed, carriage return or form feed (which would end the string,
// so what follows would be read as rules of its own) is written as its escape
// ("\a ", "\d ", "\c "), and "<" as "\3c "; anywhere else a "<" or "\<" that starts
// "</style" is written as "\3c ", so that the sheet can be inlined in a <style>
// element. The text as it stands when it needs none of this.
std::string_view escape_for_sheet(std::string_view text, std::string& scratch);
// The writer's quick test before it: no byte up to "\r" and no "<" means nothing
// to rewrite. Values are short, so a byte loop would cost more than the write:
// texts are read in fixed-size loads that overlap, sixteen bytes at a time.
inline bool may_need_sheet_escapes(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  if (n == 0) return false;
  // A text under sixteen bytes as two words; under eight, its head and tail
  // (under four, three of its bytes and spaces) in one word, twice.
  uint64_t lo = 0, hi = 0;
  if (n < 4) {
    const auto byte = [&](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(p[i])); };
    lo = hi = 0x2020202020202020ULL << 24 | byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16;
  } else if (n < 8) {
    uint32_t head = 0, tail = 0;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    lo = hi = static_cast<uint64_t>(head) | static_cast<uint64_t>(tail) << 32;
  } else if (n < 16) {
    std::memcpy(&lo, p, 8);
    std::memcpy(&hi, p + n - 8, 8);
  }
#if defined(__SSE2__)
  const auto hit = [](__m128i v) {
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8('\r')), v);
    return _mm_movemask_epi8(_mm_or_si128(low, _mm_cmpeq_epi8(v, _mm_set1_epi8('<')))) != 0;
  };
  if (n < 16) return hit(_mm_set_epi64x(static_cast<int64_t>(hi), static_cast<int64_t>(lo)));
  for (size_t i = 0; i + 16 <= n; i += 16) {
    if (hit(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)))) return true;
  }
  return hit(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 16)));
#else
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  // Whether some byte of the word is below "\r" + 1, or is "<".
  const auto hit = [](uint64_t x) {
    const uint64_t lt = x ^ (kOnes * '<');
    return ((((x - kOnes * ('\r' + 1)) & ~x) | ((lt - kOnes) & ~lt)) & (kOnes * 0x80)) != 0;
  };
  if (n < 16) return hit(lo) || hit(hi);
  uint64_t word = 0;
  for (size_t i = 0; i + 8 <= n; i += 8) {
    std::memcpy(&word, p + i, 8);
    if (hit(word)) return true;
  }
  std::memcpy(&word, p + n - 8, 8);
  return hit(word);
#endif
}

// The text as a double-quoted CSS string, so that any attribute value stays one token.
std::string css_string(std::string_view text);

}  // namespace korvo::stylesheet
