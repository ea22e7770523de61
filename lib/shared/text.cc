/*
 * Turns style text and numbers into the forms that CSS and generated JavaScript need, as free
 * functions that keep no state between calls. Most walk the text byte by byte: ASCII is judged
 * directly, while bytes from 0x80 up are either copied or handed to the UTF-8 helpers where whole
 * characters matter. Several first check whether anything has to change and return early if not.
 * The trim functions and borrowed CowText results point into the caller's text, so that text must
 * stay alive while they are used. The push and append helpers add to the end of `out` and never
 * clear it.
 */
#include "lib/shared/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "absl/container/inlined_vector.h"
#include "lib/shared/case_mapping.h"
#include "lib/shared/utf8.h"

namespace korvo {
namespace {

constexpr bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool is_ascii_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool is_ascii_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
constexpr bool is_ascii_alnum(unsigned char c) { return is_ascii_digit(c) || is_ascii_upper(c) || is_ascii_lower(c); }

// Byte length of the white-space character at `i`, 0 when there is none.
template <bool (*IsSpace)(char32_t)>
size_t space_at(std::string_view s, size_t i) {
  // `i` must be below s.size() and at the start of a character. ASCII is answered without
  // decoding; otherwise utf8_decode moves `j` past the character, so j - i is its length in bytes.
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return IsSpace(b) ? 1 : 0;
  size_t j = i;
  const char32_t c = utf8_decode(s, j);
  return IsSpace(c) ? j - i : 0;
}

// The mirror of space_at: the byte length of the white-space character that ends just before
// `end`, or 0. `end` must be above 0, since the byte at end - 1 is read at once.
template <bool (*IsSpace)(char32_t)>
size_t space_before(std::string_view s, size_t end) {
  const auto b = static_cast<unsigned char>(s[end - 1]);
  if (b < 0x80) return IsSpace(b) ? 1 : 0;
  size_t j = end;
  const char32_t c = utf8_decode_before(s, j);
  return IsSpace(c) ? end - j : 0;
}

// Steps over whole characters, so a multi-byte space such as U+3000 is removed entirely or not at
// all. Text made only of white space gives an empty view at its end.
template <bool (*IsSpace)(char32_t)>
std::string_view trim_start_of(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const size_t n = space_at<IsSpace>(s, i);
    if (n == 0) break;
    i += n;
  }
  return s.substr(i);
}

template <bool (*IsSpace)(char32_t)>
std::string_view trim_end_of(std::string_view s) {
  size_t end = s.size();
  while (end > 0) {
    const size_t n = space_before<IsSpace>(s, end);
    if (n == 0) break;
    end -= n;
  }
  return s.substr(0, end);
}

// Appends the plain decimal text of a finite double: the shortest digits that
// read back exactly, never an exponent.
void push_plain_decimal(std::string& out, double x) {
  char buf[400];  // the longest fixed form of a double has 327 characters
  // The format is given without a precision, which is what makes to_chars choose the shortest
  // digits that read back to the same double.
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  out.append(buf, r.ptr);
}

}  // namespace

void push_code_point_escape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('\\');
  // The high digit is left out when it is zero: a tab (0x09) gives "\9 ", the digit "1" (0x31)
  // gives "\31 ".
  if (c >= 0x10) out.push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0xF]);
  // The space ends the escape and is consumed with it by a CSS parser. Without it, a following
  // hexadecimal digit would join the number: "\31 a" is "1a", but "\31a" is a single other
  // character.
  out.push_back(' ');
}

bool is_js_whitespace(char32_t c) {
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == 0x20;
  return c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

bool is_unicode_whitespace(char32_t c) {
  if (c < 0x80) return (c >= 0x09 && c <= 0x0D) || c == 0x20;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_start(std::string_view text) { return trim_start_of<is_unicode_whitespace>(text); }
std::string_view trim_end(std::string_view text) { return trim_end_of<is_unicode_whitespace>(text); }
std::string_view trim(std::string_view text) { return trim_end(trim_start(text)); }

// Four layouts are possible for finite values: a plain integer, digits padded with zeros and ".0",
// a decimal fraction, or an exponent form. Infinity and NaN are answered first, because the digit
// handling below expects a finite number.
void push_number(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "NaN";
    return;
  }
  if (std::isinf(x)) {
    out += x < 0 ? "-inf" : "inf";
    return;
  }
  // Up to 2^53 the cast to int64_t is exact and cannot overflow. Negative zero also takes this
  // path and prints as "0", since the integer has no sign to keep.
  if (x == std::trunc(x) && std::fabs(x) <= 9007199254740992.0) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<int64_t>(x));
    out.append(buf, r.ptr);
    return;
  }
  // The shortest round-trip digits, read back out of the scientific form
  // "[-]d[.ddd]e±XX".
  char buf[40];
  const char* end = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific).ptr;
  const char* p = buf;
  if (*p == '-') {
    out.push_back('-');
    ++p;
  }
  // Shortest round-trip output of a double has at most 17 significant digits, so 24 places are
  // enough. The digits are not null-terminated; `n` holds their count.
  char digits[24];
  int n = 0;
  for (; p < end && *p != 'e'; ++p) {
    if (*p != '.') digits[n++] = *p;
  }
  int exponent = 0;
  // `p` stands on the "e". from_chars accepts a "-" but no "+", so a plus sign has to be stepped
  // over or the exponent would stay 0.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  const int k = exponent + 1;  // 10^(k-1) <= |x| < 10^k
  // `e` counts the zeros missing between the last digit and the decimal point; when negative, -e
  // digits belong after the point. For 12.5 the digits are "125", k = 2 and e = -1, which gives
  // "12" and "5" around the point.
  const int e = k - n;
  // Reached by integers above 2^53 that still have 16 digits, such as 9007199254740994.0. From
  // 10^16 on, k is 17 and the exponent form is used: "1e16".
  if (e >= 0 && k <= 16) {
    out.append(digits, n);
    out.append(static_cast<size_t>(e), '0');
    out += ".0";
  } else if (k >= 1 && k <= 16) {
    out.append(digits, k);
    out.push_back('.');
    out.append(digits + k, n - k);
  } else if (k >= -4 && k <= 0) {
    // For 0.05 the digits are "5" and k = -1, so one zero goes after "0.". The smallest power of
    // ten written this way is 0.00001 (k = -4); 1e-6 has k = -5 and gets an exponent.
    out += "0.";
    out.append(static_cast<size_t>(-k), '0');
    out.append(digits, n);
  } else {
    out.push_back(digits[0]);
    if (n > 1) {
      out.push_back('.');
      out.append(digits + 1, n - 1);
    }
    out.push_back('e');
    char exp_buf[8];
    out.append(exp_buf, std::to_chars(exp_buf, exp_buf + sizeof exp_buf, k - 1).ptr);
  }
}

std::string number_to_string(double x) {
  std::string out;
  push_number(out, x);
  return out;
}

// Mixes each UTF-16 unit into a 32-bit value that wraps on overflow, then writes that value in
// base 52. Empty text keeps the start value 5381, which gives "bZz". The visiting order, the
// surrogate split and the loop bound below all affect the letters, so a change here must be
// matched by the generated runtime.
std::string to_hash(std::string_view text) {
  uint32_t h = 5381;
  // Units are visited from the last to the first; a character above U+FFFF
  // is its low surrogate, then its high one.
  size_t end = text.size();
  while (end > 0) {
    const auto b = static_cast<unsigned char>(text[end - 1]);
    if (b < 0x80) {
      h = (h * 33) ^ b;
      --end;
      continue;
    }
    // Moves `end` back to the start of the character, which is what advances the loop for
    // non-ASCII text.
    char32_t c = utf8_decode_before(text, end);
    if (c >= 0x10000) {
      c -= 0x10000;
      // U+1F600 less 0x10000 is 0xF600, which gives the low unit 0xDE00 here and the high unit
      // 0xD83D on the next line.
      h = (h * 33) ^ (0xDC00 + (c & 0x3FF));
      h = (h * 33) ^ (0xD800 + (c >> 10));
    } else {
      h = (h * 33) ^ c;
    }
  }
  // A 32-bit value needs at most six base-52 letters, because 52^6 exceeds 2^32. Letters are
  // written from the back of the buffer, so the most significant one ends up first.
  char buf[8];
  char* p = buf + sizeof buf;
  auto letter = [](uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : 'A' + (d - 26)); };
  uint32_t x = h;
  // The loop also stops at exactly 52, which then gives the single letter "a".
  while (x > 52) {
    *--p = letter(x % 52);
    x /= 52;
  }
  *--p = letter(x % 52);
  return std::string(p, buf + sizeof buf);
}

// Gives "\31 a" for "1a", "-\31 a" for "-1a", "\-a" for "-a" and "a\:b" for "a:b". Empty text
// gives an empty result.
std::string css_escape(std::string_view text) {
  // Most names need no escape, or only late: what comes before is copied at once.
  const auto plain = [](unsigned char c) { return c >= 0x80 || c == '-' || c == '_' || is_ascii_alnum(c); };
  size_t start = 0;
  // A leading "-" or digit is excluded because its treatment depends on its position. The main
  // loop must then start at 0, where its i == 0 branches can see that byte.
  if (!text.empty() && text[0] != '-' && !is_ascii_digit(static_cast<unsigned char>(text[0]))) {
    while (start < text.size() && plain(static_cast<unsigned char>(text[start]))) ++start;
    if (start == text.size()) return std::string(text);
  }
  std::string out;
  out.reserve(text.size() + 4);
  out.append(text.substr(0, start));
  for (size_t i = start; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0) {
      // CSS does not allow a null character, even escaped, so U+FFFD in UTF-8 takes its place.
      out += "\xEF\xBF\xBD";
    } else if (c < 0x20 || c == 0x7F) {
      push_code_point_escape(out, c);
    } else if (i == 0 && is_ascii_digit(c)) {
      push_code_point_escape(out, c);
    } else if (i == 0 && c == '-') {
      if (text.size() > 1 && is_ascii_digit(static_cast<unsigned char>(text[1]))) {
        out.push_back('-');
        push_code_point_escape(out, static_cast<unsigned char>(text[1]));
        // The digit after the "-" has already been written as an escape; without this step it
        // would appear twice.
        ++i;
      } else {
        out += "\\-";
      }
    } else if (plain(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

namespace {

bool is_plain_name_byte(unsigned char c) { return c >= 0x80 || c == '-' || c == '_' || is_ascii_alnum(c); }

// A digit may not start a name, nor follow its leading "-"; a lone "-" is no name.
bool starts_name_badly(std::string_view name) {
  const auto digit_at = [&](size_t i) {
    return i < name.size() && is_ascii_digit(static_cast<unsigned char>(name[i]));
  };
  return digit_at(0) || (name.starts_with('-') && digit_at(1)) || name == "-";
}

// Empty text counts as plain, so both callers return it unchanged.
bool is_plain_property_name(std::string_view name) {
  return !starts_name_badly(name) && std::all_of(name.begin(), name.end(), [](char c) {
    return is_plain_name_byte(static_cast<unsigned char>(c));
  });
}

void append_escaped_property_name(std::string& out, std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c == 0) {
      // A digit needs an escape at index 0, or at index 1 after a "-": "-1a" gives "-\31 a". In
      // "--1" the digit is at index 2 and stays as it is.
      out += "\xEF\xBF\xBD";
    } else if (c < 0x20 || c == 0x7F || ((i == 0 || (i == 1 && name[0] == '-')) && is_ascii_digit(c))) {
      push_code_point_escape(out, c);
    } else if (name.size() == 1 && c == '-') {
      out += "\\-";
    } else if (is_plain_name_byte(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    }
  }
}

}  // namespace

std::string css_property_name(std::string_view name) {
  if (is_plain_property_name(name)) return std::string(name);
  std::string out;
  out.reserve(name.size() + 8);
  append_escaped_property_name(out, name);
  return out;
}

void escape_property_name(std::string& name) {
  if (is_plain_property_name(name)) return;
  std::string out;
  out.reserve(name.size() + 8);
  append_escaped_property_name(out, name);
  // The escaped text is built apart and moved in last, because append_escaped_property_name reads
  // from `name` through a view while it writes.
  name = std::move(out);
}

std::string hyphenate_property(std::string_view name) {
  if (name.size() > 1 && name.starts_with("--")) return std::string(name);
  if (std::none_of(name.begin(), name.end(), [](char c) { return is_ascii_upper(static_cast<unsigned char>(c)); })) {
    // Names already in lower case still need the vendor hyphen: "ms-transform" gives
    // "-ms-transform".
    return name.starts_with("ms-") ? "-" + std::string(name) : std::string(name);
  }
  std::string out;
  out.reserve(name.size() + 4);
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_ascii_upper(c)) {
      out.push_back('-');
      out.push_back(static_cast<char>(c + ('a' - 'A')));
    } else {
      out.push_back(ch);
    }
  }
  // Tested on the result, so "msTransform", now "ms-transform", gains its hyphen, while
  // "MsTransform" already got one from its capital and does not get a second.
  if (out.starts_with("ms-")) out.insert(out.begin(), '-');
  return out;
}

std::string pascal_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool word_start = true;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_ascii_alnum(c)) {
      // Only the first character of a word is changed; later capitals stay, so "foo-barBaz" gives
      // "FooBarBaz". A digit also counts as a word's first character, so "a 2xl" gives "A2xl".
      out.push_back(word_start && is_ascii_lower(c) ? static_cast<char>(c - ('a' - 'A')) : ch);
      word_start = false;
    } else {
      word_start = true;  // every byte of a non-ASCII character lands here alike
    }
  }
  if (out.empty()) out.push_back('_');
  return out;
}

// Every capital starts a new word, so "FooBar" gives "foo-bar" and "HTMLDiv" gives "h-t-m-l-div".
// `last_inserted_hyphen` keeps a separator followed by a capital, as in "foo-Bar", from producing
// two hyphens.
std::string kebab_case(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 4);
  bool last_inserted_hyphen = false;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (is_ascii_upper(c)) {
      if (!out.empty() && !last_inserted_hyphen) out.push_back('-');
      out.push_back(static_cast<char>(c + ('a' - 'A')));
      last_inserted_hyphen = false;
    } else if (is_ascii_lower(c) || is_ascii_digit(c)) {
      out.push_back(ch);
      last_inserted_hyphen = false;
    } else if (!out.empty() && !last_inserted_hyphen) {
      out.push_back('-');
      last_inserted_hyphen = true;
    }
  }
  // A run of separators adds one hyphen at most, so removing a single one is enough to clean the
  // end.
  if (!out.empty() && out.back() == '-') out.pop_back();
  if (out.empty()) out.push_back('_');
  return out;
}

std::string to_js_identifier(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  if (!text.empty() && is_ascii_digit(static_cast<unsigned char>(text[0]))) out.push_back('_');
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out.push_back(is_ascii_alnum(c) || c == '$' || c == '_' ? static_cast<char>(c) : '_');
      ++i;
    } else {
      // Called only to move `i` past the whole character, so that "é" becomes one "_" rather than
      // one for each byte.
      utf8_decode(text, i);
      out.push_back('_');
    }
  }
  if (out.empty()) out.push_back('_');
  return out;
}

CowText capitalize(std::string_view text) {
  if (text.empty()) return CowText::borrowed(text);
  size_t rest = 0;
  const char32_t first = utf8_decode(text, rest);
  char32_t upper[3];
  const size_t n = full_upper_case(first, upper);
  // One code point equal to the original means there is nothing to change, as with digits or
  // existing capitals, so the input is borrowed without allocating.
  if (n == 1 && upper[0] == first) return CowText::borrowed(text);
  std::string out;
  out.reserve(text.size() + 4);
  for (size_t k = 0; k < n; ++k) utf8_append(out, upper[k]);
  out.append(text.substr(rest));
  return CowText::owned(std::move(out));
}

std::string underscore_whitespace(std::string_view text) {
  // Printable ASCII holds no white space of any kind.
  if (std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7f; })) return std::string(text);
  // Uses the JavaScript set rather than trim(), so that the ends and the inner runs are judged by
  // the same rule.
  const std::string_view t = trim_end_of<is_js_whitespace>(trim_start_of<is_js_whitespace>(text));
  std::string out;
  out.reserve(t.size());
  bool in_run = false;
  for (size_t i = 0; i < t.size();) {
    if (const size_t n = space_at<is_js_whitespace>(t, i)) {
      if (!in_run) out.push_back('_');
      in_run = true;
      i += n;
    } else {
      out.push_back(t[i]);
      in_run = false;
      ++i;
    }
  }
  return out;
}

CowText collapse_whitespace(std::string_view text) {
  // One walk; the output is only materialised at the first byte that differs.
  std::string out;
  // `diverged` tells whether `out` is in use. Until it is set, everything read so far equals the
  // output, and `out` stays empty.
  bool diverged = false;
  char quote = 0;
  bool last_collapsed = false;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (quote != 0) {
      // Only the same quote character closes the text, so an apostrophe inside double quotes is
      // kept as content. If the quote is never closed, the rest of the text is copied unchanged.
      if (c == quote) quote = 0;
      if (diverged) out.push_back(c);
      ++i;
      continue;
    }
    if (const size_t n = space_at<is_js_whitespace>(text, i)) {
      // A single plain space that starts a run is already in its final form. In "a  b" the first
      // space passes, and the second one triggers the copy of "a ", which already holds the space;
      // in "a<tab>b" the copy is "a" and the space is added below.
      const bool keep_as_is = !last_collapsed && n == 1 && c == ' ';
      if (!keep_as_is && !diverged) {
        out.reserve(text.size());
        out.assign(text.substr(0, i));
        diverged = true;
      }
      if (diverged && !last_collapsed) out.push_back(' ');
      last_collapsed = true;
      i += n;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    if (diverged) out.push_back(c);
    last_collapsed = false;
    ++i;
  }
  return diverged ? CowText::owned(std::move(out)) : CowText::borrowed(text);
}

CowText to_rem(std::string_view text) {
  const std::string_view t = trim(text);
  size_t run = 0;
  while (run < t.size() && (is_ascii_digit(static_cast<unsigned char>(t[run])) || t[run] == '-' || t[run] == '.')) {
    ++run;
  }
  // Exactly two bytes must follow the number, so "16", "5%" and "calc(1px)" come back trimmed but
  // unconverted.
  if (run == 0 || t.size() - run != 2) return CowText::borrowed(t);
  const std::string_view number = t.substr(0, run);
  const std::string_view unit = t.substr(run);
  if (unit == "em") {
    std::string out(number);
    out += "rem";
    return CowText::owned(std::move(out));
  }
  if (unit != "px") return CowText::borrowed(t);
  // A decimal number: an optional "-", digits with at most one ".", at least
  // one digit.
  size_t p = number[0] == '-' ? 1 : 0;
  size_t digit_count = 0, points = 0;
  for (size_t i = p; i < number.size(); ++i) {
    if (number[i] == '.') {
      ++points;
    } else if (number[i] == '-') {
      return CowText::borrowed(t);
    } else {
      ++digit_count;
    }
  }
  if (digit_count == 0 || points > 1) return CowText::borrowed(t);
  double value = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars may stop early or report a value out of range; the text is converted only when the
  // whole number was read.
  if (r.ec != std::errc() || r.ptr != number.data() + number.size()) return CowText::borrowed(t);
  std::string out;
  // push_number would write small values with an exponent: 0.00001px has to give "0.000000625rem",
  // not "6.25e-7rem". Scaling by 1/16 adds no rounding error for ordinary sizes; "10px" gives
  // "0.625rem".
  push_plain_decimal(out, value * 0.0625);
  out += "rem";
  return CowText::owned(std::move(out));
}

std::string join_token_path(std::string_view parent, std::string_view key) {
  // Tested before the "DEFAULT" rule, so a "DEFAULT" key with no parent keeps its own name instead
  // of giving an empty path.
  if (parent.empty()) return std::string(key);
  if (key == "DEFAULT") return std::string(parent);
  std::string out;
  out.reserve(parent.size() + 1 + key.size());
  out.append(parent);
  out.push_back('.');
  out.append(key);
  return out;
}

// Fills the Levenshtein table one row at a time: after round i, row[j] is the distance between the
// first i characters of `x` and the first j of `y`. Swapping the texts does not change the
// distance and keeps the row short.
size_t edit_distance(std::string_view a, std::string_view b) {
  auto chars = [](std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out.push_back(utf8_decode(s, i));
    return out;
  };
  std::vector<char32_t> x = chars(a), y = chars(b);
  if (x.size() < y.size()) std::swap(x, y);
  // One row over the shorter text.
  std::vector<size_t> row(y.size() + 1);
  for (size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= x.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= y.size(); ++j) {
      // row[j] still holds the value of the previous round here. It must be saved before it is
      // overwritten, because the next column needs it as its diagonal.
      const size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[y.size()];
}

size_t edit_distance_below(std::string_view a, std::string_view b, size_t limit) {
  if (limit == 0) return 0;
  absl::InlinedVector<char32_t, 32> x, y;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    x.push_back(utf8_decode(a, i));
    y.push_back(utf8_decode(b, j));
  }
  // The longer text is read no further than `limit` characters past the other's end.
  for (; i < a.size() && x.size() - y.size() < limit;) x.push_back(utf8_decode(a, i));
  // At most one text has characters left after the shared loop, and it is the longer one so far,
  // so the unsigned subtraction cannot wrap. If reading stops early, the lengths already differ by
  // `limit` and the check below returns before the incomplete text is compared.
  for (; j < b.size() && y.size() - x.size() < limit;) y.push_back(utf8_decode(b, j));
  if (x.size() < y.size()) std::swap(x, y);
  const size_t m = x.size(), k = y.size();
  if (m - k >= limit) return limit;
  // Cells with |i - j| >= limit cost at least limit: the row holds limit there.
  absl::InlinedVector<size_t, 32> row(k + 1);
  // Columns to the right of the band keep this first value until the band reaches them. Column r +
  // limit - 1, new in round r, is at least `limit`, so it correctly reads as `limit` from above.
  for (size_t c = 0; c <= k; ++c) row[c] = std::min(c, limit);
  for (size_t r = 1; r <= m; ++r) {
    // With limit 3, round 5 fills columns 3 to 7, or to k if that is smaller. Since m - k is below
    // `limit`, `lo` never passes k.
    const size_t lo = r >= limit ? r - limit + 1 : 0;
    const size_t hi = std::min(k, r + limit - 1);
    // Must be read before row[lo - 1] is overwritten below, since it is the previous round's
    // value.
    size_t diagonal = row[lo == 0 ? 0 : lo - 1];
    size_t c = lo;
    if (lo == 0) {
      row[0] = std::min(r, limit);
      c = 1;
    } else {
      // The cell just left of the band would otherwise keep a smaller value from the previous
      // round, and the first column of the band would build on it.
      row[lo - 1] = limit;
    }
    for (; c <= hi; ++c) {
      const size_t above = row[c];
      row[c] = std::min({above + 1, row[c - 1] + 1, diagonal + (x[r - 1] == y[c - 1] ? 0 : 1), limit});
      diagonal = above;
    }
  }
  return std::min(row[k], limit);
}

}  // namespace korvo
