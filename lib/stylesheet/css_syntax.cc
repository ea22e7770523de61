/*
 * Splits CSS text into lexical units and builds on that the searches, the selector test, the check
 * of outside texts and the rewriting for the sheet. CssScanner moves through plain text, strings
 * and comments, and the scans act on the bytes it reports at the top level. css_text_fault first
 * settles encoding, brackets and quotes, and then has a separate token walk look for unquoted
 * urls, which the scanner does not know. It lets "<" inside strings pass because escape_for_sheet
 * rewrites it. Offsets are bytes, and returned views point into the caller's text or scratch
 * buffer.
 */
#include "lib/stylesheet/css_syntax.h"

#include <algorithm>
#include <array>
#include <optional>

#include "lib/shared/text.h"
#include "lib/shared/utf8.h"
#include "lib/stylesheet/selector_syntax.h"

namespace korvo::stylesheet {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

// The new position is the total size less what is left after trimming: "ab  c" from 2 leaves "c",
// so 5 - 1 = 4. A position past the end is clamped to the size, which also keeps substr from
// throwing.
size_t skip_unicode_whitespace(std::string_view text, size_t pos) {
  if (pos >= text.size()) return text.size();
  return text.size() - trim_start(text.substr(pos)).size();
}

namespace {

// Whether the backslash at `pos` starts an escape: an even run of backslashes
// before it escapes each other.
bool starts_escape(std::string_view text, size_t pos) {
  // In three backslashes in a row the third has a run of 2 before it and starts an escape; the
  // second has a run of 1 and is itself escaped.
  size_t run = 0;
  while (run < pos && text[pos - 1 - run] == '\\') ++run;
  return run % 2 == 0;
}

// The bytes of the white space at `end` that close an escape before it ("\ ",
// or the one space or CR LF after "\31"): 0 when that white space is free.
size_t escaped_space_length(std::string_view text, size_t end) {
  if (end == 0 || end >= text.size()) return 0;
  const size_t crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
  if (text[end - 1] == '\\') return starts_escape(text, end - 1) ? 1 : 0;
  // Counts up to seven digits on purpose: an escape takes at most six, so a seventh shows that it
  // ended earlier and the white space after the digits is free.
  size_t digits = 0;
  while (digits < end && digits <= 6 && is_hex_digit(text[end - 1 - digits])) ++digits;
  if (digits == 0 || digits > 6 || digits == end || text[end - 1 - digits] != '\\') return 0;
  return starts_escape(text, end - 1 - digits) ? crlf : 0;
}

}  // namespace

std::string_view trim_css(std::string_view text) {
  size_t start = 0, end = text.size();
  while (start < end && is_css_whitespace(text[start])) ++start;
  while (end > start && is_css_whitespace(text[end - 1])) --end;
  // Gives back white space that belongs to an escape: "a\" followed by two spaces is first cut to
  // "a\", then grows by one space. Without it the backslash would escape whatever is written next.
  // For a text of white space alone `end` never moves, so this is skipped.
  if (end < text.size()) end += escaped_space_length(text, end);
  return text.substr(start, end - start);
}

bool starts_with_ascii_ci(std::string_view text, size_t pos, std::string_view prefix) {
  // Testing `pos` first keeps the unsigned subtraction from wrapping around; a `pos` equal to the
  // size is allowed and matches only an empty prefix.
  if (pos > text.size() || text.size() - pos < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_lower(text[pos + i]) != ascii_lower(prefix[i])) return false;
  }
  return true;
}

bool equals_ascii_ci(std::string_view a, std::string_view b) {
  return a.size() == b.size() && starts_with_ascii_ci(a, 0, b);
}

size_t css_escape_length(std::string_view text, size_t pos) {
  size_t size = text.size();
  // A backslash at the very end still counts as one byte, so a caller that advances by the result
  // gets past it.
  if (pos + 1 >= size) return 1;
  if (is_hex_digit(text[pos + 1])) {
    size_t h = 0;
    while (h < 6 && pos + 1 + h < size && is_hex_digit(text[pos + 1 + h])) ++h;
    // `j` is the first byte after the digits. For "\31 x" there are h = 2 digits and a space, so
    // the length is 4: backslash, two digits, space.
    size_t j = pos + 1 + h;
    if (j + 1 < size && text[j] == '\r' && text[j + 1] == '\n') return h + 3;
    if (j < size && is_css_whitespace(text[j])) return h + 2;
    return h + 1;
  }
  if (text[pos + 1] == '\r' && pos + 2 < size && text[pos + 2] == '\n') return 3;
  size_t len = 1 + utf8_length(static_cast<unsigned char>(text[pos + 1]));
  return len < size - pos ? len : size - pos;
}

// Handles what the inline next() does not: strings, comments, escapes, slashes and the end of the
// text. An opening quote is returned as its byte since it is read at the top level; the closing
// quote, read inside the string, gives -1.
int CssScanner::next_slow() {
  if (done()) return -1;
  char c = text_[pos_];
  if (state_ == LexState::InComment) {
    if (c == '*' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
      pos_ += 2;
      state_ = LexState::Normal;
    } else {
      ++pos_;
    }
    return -1;
  }
  // Stands after the comment branch, as a backslash there is an ordinary byte, and before the
  // string branch, so that an escaped quote does not end the string.
  if (c == '\\') {
    pos_ += css_escape_length(text_, pos_);
    return -1;
  }
  if (state_ == LexState::InString) {
    if (c == quote_) state_ = LexState::Normal;
    ++pos_;
    return -1;
  }
  if (c == '"' || c == '\'') {
    state_ = LexState::InString;
    quote_ = c;
  } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
    state_ = LexState::InComment;
    pos_ += 2;
    return '/';
  }
  ++pos_;
  return static_cast<unsigned char>(c);
}

std::vector<size_t> find_top_level(std::string_view text, std::string_view needle) {
  std::vector<size_t> out;
  // An empty needle would match without moving the scanner, and the inner loop would not end.
  if (needle.empty() || text.empty()) return out;
  CssScanner s(text);
  while (!s.done()) {
    // Repeats so that adjacent matches are found without reading a unit between them; when there
    // is no match, next() moves on by a whole unit and never stops inside an escape.
    while (s.state() == LexState::Normal && text.substr(s.pos()).starts_with(needle)) {
      out.push_back(s.pos());
      s.skip(needle.size());
      if (s.done()) return out;
    }
    s.next();
  }
  return out;
}

bool has_top_level(std::string_view text, char ch) {
  CssScanner s(text);
  while (!s.done()) {
    // The cast matches the range next() returns, 0 to 255; a negative char could otherwise miss
    // its byte or equal the -1 of a byte that is not at the top level.
    if (s.next() == static_cast<unsigned char>(ch)) return true;
  }
  return false;
}

std::optional<size_t> find_matching_bracket(std::string_view text, size_t pos) {
  // The scan starts in the Normal state, so `pos` must be the bracket itself, outside strings and
  // comments. In "a(b[c])d" from 1 the depth goes 1, 2, 1 and the ")" at 6 is returned.
  CssScanner s(text, pos);
  int64_t depth = 0;
  while (!s.done()) {
    size_t at = s.pos();
    int c = s.next();
    if (c == '(' || c == '[') {
      ++depth;
    } else if (c == ')' || c == ']') {
      if (depth == 1) return at;
      --depth;
    }
  }
  return std::nullopt;
}

namespace {

// The rule of an atom is a class, perhaps with pseudo-classes (".a\\:b:hover"):
// read in one pass. With no string, comment, hex escape, space or argument the
// scan below meets a colon only before a pseudo-class and the parser reads one
// compound; None for any other text.
std::optional<bool> plain_class_selector(std::string_view s) {
  if (s.size() < 2 || s[0] != '.') return std::nullopt;
  // With hex digits, spaces and non-ASCII excluded, every accepted escape is exactly two bytes, so
  // ".a\:b:hover" steps over "\:" and stops at the colon before "hover".
  const auto escapable = [](char c) { return c > ' ' && c < 0x7F && !is_hex_digit(c); };
  const auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
  const auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  if (!(lower(s[1]) || upper(s[1]) || s[1] == '_' || s[1] == '\\')) return std::nullopt;
  size_t i = 1;
  while (i < s.size() && s[i] != ':') {
    const char c = s[i];
    if (c == '\\') {
      if (i + 1 >= s.size() || !escapable(s[i + 1])) return std::nullopt;
      i += 2;
    } else if (lower(c) || upper(c) || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      ++i;
    } else {
      return std::nullopt;
    }
  }
  bool plain = true;
  while (i < s.size()) {
    const size_t start = ++i;
    // A second colon, a "-" or an upper-case letter ends the quick path here, so "::before" is
    // left to the full scan.
    if (i >= s.size() || !lower(s[i])) return std::nullopt;
    while (i < s.size() && (lower(s[i]) || s[i] == '-')) ++i;
    if (i < s.size() && s[i] != ':') return std::nullopt;
    const std::string_view name = s.substr(start, i - start);
    if (!is_known_pseudo_class(name) || name.starts_with("before") || name.starts_with("after") ||
        name.starts_with("first-line") || name.starts_with("first-letter")) {
      // The loop goes on instead of returning, since later text may still be beyond this reader,
      // and then the full scan decides.
      plain = false;
    }
  }
  return plain;
}

}  // namespace

bool selector_is_plain(std::string_view selector) {
  if (std::optional<bool> quick = plain_class_selector(selector)) return *quick;
  static constexpr std::array<std::string_view, 10> kNotPlain = {
      "has(",   "host(", "host-context(", "state(",      "nth-child(", "nth-last-child(",
      "before", "after", "first-line",    "first-letter"};
  CssScanner s(selector);
  while (!s.done()) {
    size_t at = s.pos();
    // The scanner does not track brackets, so colons inside arguments are seen too:
    // ":not(:has(a))" is rejected for its inner ":has(".
    if (s.next() != ':') continue;
    size_t after = at + 1;
    // A second colon marks a pseudo-element and a "-" a vendor-prefixed name; neither is compared
    // with the list.
    if (after < selector.size() && (selector[after] == '-' || selector[after] == ':')) return false;
    for (std::string_view name : kNotPlain) {
      if (starts_with_ascii_ci(selector, after, name)) return false;
    }
  }
  return parses_as_selector_list(selector);
}

namespace {

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_line_break(char c) { return c == '\n' || c == '\r' || c == '\f'; }
constexpr bool is_name_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// A backslash that CSS reads as an escape: anything but a line break follows it.
bool valid_escape(std::string_view text, size_t i) {
  return i + 1 < text.size() && text[i] == '\\' && !is_line_break(text[i + 1]);
}

bool starts_ident(std::string_view text, size_t i) {
  if (i >= text.size()) return false;
  const char c = text[i];
  if (c == '-')
    return i + 1 < text.size() && (text[i + 1] == '-' || is_name_start(text[i + 1]) || valid_escape(text, i + 1));
  return is_name_start(c) || valid_escape(text, i);
}

bool starts_number(std::string_view text, size_t i) {
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  if (i >= text.size()) return false;
  return is_digit(text[i]) || (text[i] == '.' && i + 1 < text.size() && is_digit(text[i + 1]));
}

size_t skip_digits(std::string_view text, size_t i) {
  while (i < text.size() && is_digit(text[i])) ++i;
  return i;
}

size_t consume_number(std::string_view text, size_t i) {
  // Expects that starts_number holds at `i`; the sign is read without a bounds check.
  if (text[i] == '+' || text[i] == '-') ++i;
  i = skip_digits(text, i);
  if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) i = skip_digits(text, i + 1);
  // The "e" belongs to the number only when digits follow, perhaps after a sign: "1e3" is consumed
  // whole, while "1em" stops after "1" and leaves "em" as the unit.
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && is_digit(text[j])) i = skip_digits(text, j);
  }
  return i;
}

// The code point an escape stands for, as far as telling "url" from other names needs.
char32_t escaped_code_point(std::string_view text, size_t i) {
  // Expects a valid escape at `i`. For a multi-byte character the lead byte is enough, as it
  // cannot equal a letter of "url".
  if (!is_hex_digit(text[i + 1])) return static_cast<unsigned char>(text[i + 1]);
  char32_t cp = 0;
  for (size_t k = i + 1; k < text.size() && k < i + 7 && is_hex_digit(text[k]); ++k) {
    const char h = text[k];
    cp = cp * 16 + static_cast<char32_t>(is_digit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
  }
  return cp;
}

// Consumes the name at `i` (name characters and escapes); `url` tells whether it
// reads "url" in any case.
size_t consume_name(std::string_view text, size_t i, bool& url) {
  size_t count = 0;
  bool match = true;
  while (i < text.size()) {
    char32_t cp;
    if (is_ident_char(text[i])) {
      cp = static_cast<unsigned char>(text[i]);
      ++i;
    } else if (valid_escape(text, i)) {
      cp = escaped_code_point(text, i);
      i += css_escape_length(text, i);
    } else {
      break;
    }
    // Setting bit 0x20 folds case, so "U" and "u" both match. Escapes count as one character: "\75
    // rl" gives 0x75, "r" and "l", which reads as "url".
    if (count < 3) match = match && (cp | 0x20) == static_cast<char32_t>("url"[count]);
    ++count;
  }
  // The count keeps longer names such as "urls" from matching on their first three letters.
  url = match && count == 3;
  return i;
}

// Reads the url token whose "url(" ends before `i`; false when CSS would not read
// it as one token ending at its ")" inside the text.
bool consume_url(std::string_view text, size_t& i) {
  while (i < text.size() && is_css_whitespace(text[i])) ++i;
  // A quoted argument makes it a function; the main walk reads the string.
  if (i < text.size() && (text[i] == '"' || text[i] == '\'')) return true;
  while (i < text.size()) {
    const char c = text[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == ')') {
      ++i;
      return true;
    }
    // White space may only stand before the closing bracket: "url( a.png )" passes, "url(a b)"
    // does not.
    if (is_css_whitespace(c)) {
      while (i < text.size() && is_css_whitespace(text[i])) ++i;
      if (i < text.size() && text[i] == ')') {
        ++i;
        return true;
      }
      return false;
    }
    if (c == '"' || c == '\'' || c == '(' || u < 0x09 || u == 0x0B || (u >= 0x0E && u <= 0x1F) || u == 0x7F) {
      return false;
    }
    if (c == '\\') {
      if (!valid_escape(text, i)) return false;
      i += css_escape_length(text, i);
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') return false;
    ++i;
  }
  return false;
}

// Walks the text token by token as CSS does, far enough to find every url token.
bool urls_stay_whole(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) return true;  // the bracket pass refuses it
      i = end + 2;
    } else if (c == '"' || c == '\'') {
      ++i;
      while (i < text.size() && text[i] != c) i += text[i] == '\\' ? css_escape_length(text, i) : 1;
      // Steps over the closing quote; after an unclosed string `i` ends one past the size, which
      // the loop condition accepts.
      ++i;
    } else if (text.substr(i, 4) == "<!--") {
      // Taken whole because its "--" would otherwise start a name: in "<!--url(" the walk would
      // read "--url" and miss the url.
      i += 4;
    } else if (text.substr(i, 3) == "-->") {
      i += 3;
    } else if (starts_number(text, i)) {
      // A dimension such as "1url(" is no url.
      i = consume_number(text, i);
      bool url = false;
      if (starts_ident(text, i)) i = consume_name(text, i, url);
    } else if (starts_ident(text, i)) {
      bool url = false;
      i = consume_name(text, i, url);
      if (i < text.size() && text[i] == '(') {
        // Only the bracket is consumed for other functions, so a url nested in their arguments is
        // still met by the walk.
        ++i;
        if (url && !consume_url(text, i)) return false;
      }
    } else if ((c == '#' || c == '@') && i + 1 < text.size() &&
               (c == '#' ? is_ident_char(text[i + 1]) || valid_escape(text, i + 1) : starts_ident(text, i + 1))) {
      // A hash or at-keyword takes its whole name, so "#url(" is not mistaken for a url; the flag
      // is ignored.
      bool url = false;
      i = consume_name(text, i + 1, url);
    } else {
      ++i;
    }
  }
  return true;
}

bool starts_style_end(std::string_view text, size_t pos) {
  return text[pos] == '<' && starts_with_ascii_ci(text, pos + 1, "/style");
}

}  // namespace

bool is_css_identifier_text(std::string_view text) {
  // The UTF-8 check is needed because is_ident_char accepts any byte from 0x80 up. An empty text
  // fails starts_ident.
  if (!starts_ident(text, 0) || !is_valid_utf8(text)) return false;
  bool url = false;
  return consume_name(text, 0, url) == text.size();
}

CssTextFault css_text_fault(std::string_view text) {
  // A browser decodes malformed bytes as U+FFFD, so an escape that this lexer takes
  // to swallow what follows may end before a ";" or "}" there.
  for (size_t i = 0; i < text.size();) {
    bool valid = true;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    utf8_decode(text, i, valid);
    if (!valid) return CssTextFault::Unbalanced;
  }
  std::vector<char> open;
  // Only a "(" after "url" (or after an escape, which may spell it) can start a url.
  bool may_hold_url = false;
  CssScanner s(text);
  while (!s.done()) {
    int c = s.next();
    // Applies inside brackets as well: an unquoted "url(data:image/png;base64,x)" is refused for
    // its ";", while the same address in quotes passes.
    if (c == ';' || c == '{' || c == '}') return CssTextFault::Unbalanced;
    if (c == '(' || c == '[') {
      open.push_back(static_cast<char>(c));
      // The position is already past the "(", so four bytes back is where "url" would begin.
      // "curl(" sets the flag too, which only costs the exact walk below.
      if (c == '(' && s.pos() >= 4 && starts_with_ascii_ci(text, s.pos() - 4, "url")) may_hold_url = true;
    } else if (c == ')' || c == ']') {
      if (open.empty() || open.back() != (c == ')' ? '(' : '[')) return CssTextFault::Unbalanced;
      open.pop_back();
    }
  }
  if (!open.empty() || s.state() != LexState::Normal) return CssTextFault::Unbalanced;
  // The scanner takes a final lone backslash as a complete unit and stays in Normal, so it needs
  // its own test. An even run is made of escaped pairs and harms nothing.
  size_t backslashes = 0;
  while (backslashes < text.size() && text[text.size() - 1 - backslashes] == '\\') ++backslashes;
  if (backslashes % 2 != 0) return CssTextFault::Unbalanced;
  const bool escapes = text.find('\\') != std::string_view::npos;
  if ((may_hold_url || (escapes && text.find('(') != std::string_view::npos)) && !urls_stay_whole(text)) {
    return CssTextFault::Url;
  }
  // Inside strings the writer escapes "<", and an escaped "<" is written as a code point.
  if (text.find('<') != std::string_view::npos) {
    for (CssScanner t(text); !t.done(); t.next()) {
      if (t.state() != LexState::InString && starts_style_end(text, t.pos())) return CssTextFault::StyleEnd;
    }
  }
  return CssTextFault::None;
}

std::string_view escape_for_sheet(std::string_view text, std::string& scratch) {
  // `text` must not view `scratch`, which is cleared here and may back the result; the result
  // lasts only as long as the buffer it points into.
  scratch.clear();
  size_t copied = 0;
  const auto replace = [&](size_t at, size_t length, std::string_view with) {
    scratch.append(text.substr(copied, at - copied));
    scratch.append(with);
    copied = at + length;
  };
  CssScanner s(text);
  while (!s.done()) {
    const size_t at = s.pos();
    const char c = text[at];
    const bool in_string = s.state() == LexState::InString;
    // Only a bare line break gets here: the scanner consumes one after a backslash together with
    // it, so line continuations stay as written.
    if (in_string && is_line_break(c)) {
      scratch.append(text.substr(copied, at - copied));
      push_code_point_escape(scratch, static_cast<unsigned char>(c));
      copied = at + 1;
    } else if (c == '<' && (in_string || starts_style_end(text, at))) {
      // The space ends the escape, so a following hex digit is not drawn in: "<a" becomes "\3c a",
      // not "\3ca".
      replace(at, 1, "\\3c ");
    } else if (c == '\\' && s.state() != LexState::InComment && at + 1 < text.size() && text[at + 1] == '<' &&
               (in_string || starts_style_end(text, at + 1))) {
      // Replaces backslash and "<" together, since the scanner passes both as one unit and the
      // branch above never sees that "<".
      replace(at, 2, "\\3c ");
    }
    s.next();
  }
  // Every replacement leaves `copied` at 1 or more, so 0 means nothing changed and the input is
  // returned without a copy.
  if (copied == 0) return text;
  scratch.append(text.substr(copied));
  return scratch;
}

std::string css_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // NUL cannot be written as an escape, because CSS reads "\0" as U+FFFD; that character is
    // written directly.
    if (c == 0) {
      out += "\xEF\xBF\xBD";
    } else if (c < 0x20 || c == 0x7F) {
      push_code_point_escape(out, c);
    } else if (ch == '"' || ch == '\\') {
      out.push_back('\\');
      out.push_back(ch);
    } else {
      out.push_back(ch);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace korvo::stylesheet
