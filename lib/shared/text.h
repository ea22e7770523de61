// The CSS text and number functions that nearly every stage calls: JavaScript
// number printing, class-name hashing, CSS escaping, property hyphenation,
// case conversions for generated code, white-space normalisation and rem sizes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace korvo {

// A function result that is either a view of the caller's input (nothing had
// to change, so nothing was allocated) or a new string. It must not outlive
// the input it may borrow from; call str() to keep it.
class CowText {
 public:
  static CowText borrowed(std::string_view text) { return CowText(text); }
  static CowText owned(std::string text) { return CowText(std::move(text)); }

  std::string_view view() const { return is_owned_ ? std::string_view(owned_) : borrowed_; }
  operator std::string_view() const { return view(); }  // NOLINT: a text, like string
  bool is_borrowed() const { return !is_owned_; }
  std::string str() && { return is_owned_ ? std::move(owned_) : std::string(borrowed_); }
  std::string str() const& { return std::string(view()); }
  friend bool operator==(const CowText& a, std::string_view b) { return a.view() == b; }

 private:
  explicit CowText(std::string_view text) : borrowed_(text) {}
  explicit CowText(std::string text) : owned_(std::move(text)), is_owned_(true) {}

  std::string owned_;
  std::string_view borrowed_;
  bool is_owned_ = false;
};

// White-space sets. JavaScript's adds U+FEFF and lacks U+0085; Unicode's is
// the White_Space property; ASCII's is the CSS set (no vertical tab).
bool is_js_whitespace(char32_t c);
bool is_unicode_whitespace(char32_t c);
constexpr bool is_ascii_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Trimming always removes Unicode white space.
std::string_view trim(std::string_view text);
std::string_view trim_start(std::string_view text);
std::string_view trim_end(std::string_view text);

// JavaScript-like number text: integers up to 2^53 without a fraction,
// shortest round-trip digits otherwise. Departs from JavaScript on purpose
// (generated runtime code and stored class names rely on it): 1e-6 rather
// than 0.000001, 9007199254740994.0 above 2^53, "inf" and "-inf".
std::string number_to_string(double x);
// Appends exactly number_to_string(x) without an intermediate string.
void push_number(std::string& out, double x);

// One to six letters (a-z, A-Z) from a 32-bit hash of the text's UTF-16 code
// units; the generated JavaScript runtime computes the same letters.
std::string to_hash(std::string_view text);

// The text serialised as one CSS identifier (for class selectors).
std::string css_escape(std::string_view text);
// A property name as the CSS identifier that names it: unlike css_escape, a
// leading "-" or "--" is kept as written, so "-webkit-x" and "--x" are written as
// they stand; what no identifier may hold as it stands is escaped. An empty name
// gives the empty text, which no identifier is.
std::string css_property_name(std::string_view name);
// The same in place; a name that needs no escape is left alone without a copy.
void escape_property_name(std::string& name);
// A backslash, the code point of an ASCII character in lowercase hexadecimal
// without leading zeros, and one space: how CSS writes a control character.
void push_code_point_escape(std::string& out, unsigned char c);

// camelCase property name to its CSS name: backgroundColor gives
// background-color, WebkitLineClamp -webkit-line-clamp, msTransform
// -ms-transform. Custom properties ("--x") are left alone.
std::string hyphenate_property(std::string_view name);

// Case conversions for the names of generated files, types and functions.
// None of them returns the empty text: an empty result becomes "_".
std::string pascal_case(std::string_view text);
std::string kebab_case(std::string_view text);
std::string to_js_identifier(std::string_view text);

// The first character replaced by its full Unicode upper case (ß gives SS).
CowText capitalize(std::string_view text);

// Trims JavaScript white space and joins the inner runs with "_", so that a
// value can stand in a class name: "  1px  solid red " gives "1px_solid_red".
std::string underscore_whitespace(std::string_view text);

// Collapses every run of JavaScript white space outside quotes to one space;
// the ends are not trimmed and quoted text is kept byte for byte.
CowText collapse_whitespace(std::string_view text);

// "16px" gives "1rem", "1.5em" gives "1.5rem"; anything else comes back
// trimmed but otherwise unchanged.
CowText to_rem(std::string_view text);

// Dotted token path of a key under a parent; the key "DEFAULT" names the
// parent itself.
std::string join_token_path(std::string_view parent, std::string_view key);

// Levenshtein distance in characters, for "did you mean" suggestions.
size_t edit_distance(std::string_view a, std::string_view b);
// The same distance when it is below `limit`, else `limit`: the lengths tell
// first (texts that differ by `limit` characters or more are not compared),
// and only the band of the table that can stay below `limit` is filled.
size_t edit_distance_below(std::string_view a, std::string_view b, size_t limit);

// Copies n bytes with fixed-size moves that overlap to cover every length,
// without a library call: for the short texts of hot paths.
[[gnu::always_inline]] inline void copy_short(char* out, const char* in, size_t n) {
  if (n >= 16) {
    for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(out + i, in + i, 16);
    std::memcpy(out + n - 16, in + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(out, in, 8);
    std::memcpy(out + n - 8, in + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(out, in, 4);
    std::memcpy(out + n - 4, in + n - 4, 4);
  } else if (n > 0) {  // an empty view may hold no pointer
    out[0] = in[0];
    out[n / 2] = in[n / 2];
    out[n - 1] = in[n - 1];
  }
}

// Builds `text` into `out`, an empty string, without a library call when it
// fits the string's own room: a fill of the whole room, which the compiler
// does in place, the bytes moved over it and the length cut back.
[[gnu::always_inline]] inline void fill_empty_string(std::string& out, std::string_view text) {
  constexpr size_t kRoom = 15;  // the in-place room of libstdc++ and libc++
  const size_t n = text.size();
  if (n > kRoom) {
    out.assign(text);
    return;
  }
  std::destroy_at(&out);
  copy_short(std::construct_at(&out, kRoom, '\0')->data(), text.data(), n);
  out.erase(n);
}

// A text of up to eight bytes as one word, exact with its length: two
// four-byte loads cover every byte of four to eight, three bytes every byte of
// a shorter one; the bytes not loaded stay 0.
inline uint64_t pack_short_text(std::string_view text) {
  const char* p = text.data();
  const size_t n = text.size();
  if (n >= 4) {
    uint32_t lo;
    uint32_t hi;
    std::memcpy(&lo, p, 4);
    std::memcpy(&hi, p + n - 4, 4);
    return uint64_t{lo} | (uint64_t{hi} << 32);
  }
  if (n == 0) return 0;
  auto byte = [](char c) { return uint64_t{static_cast<unsigned char>(c)}; };
  return byte(p[0]) | (byte(p[n / 2]) << 8) | (byte(p[n - 1]) << 16);
}

}  // namespace korvo
