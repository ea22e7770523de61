/*
 * Turns a token's place in the theme into a dotted path and a CSS variable, and appends the
 * records that carry them. Segments are joined first; the dash name is then escaped or hashed into
 * a var() reference, and the push functions store path, reference and value and count the record
 * in the caller's context. The rest works on finished records and loose text: extensions,
 * comparable forms of values, theme conditions and number parsing. The functions keep no state of
 * their own.
 */
#include "lib/tokens/token.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <system_error>

#include "lib/shared/case_mapping.h"
#include "lib/shared/text.h"
#include "lib/shared/utf8.h"

namespace korvo::tokens {
namespace {

// Upper case: unchanged by upper-casing, and the upper case of some other
// character (the mapping read backwards).
bool is_unicode_upper(char32_t c) {
  // Three slots, since a full upper-casing can give up to three characters. One that expands, as ß
  // does to SS, fails here.
  char32_t upper[3];
  if (full_upper_case(c, upper) != 1 || upper[0] != c) return false;
  for (const UpperRun& r : upper_case_runs()) {
    // Adding the offset to a run's ends gives the range of its results, spaced by the stride. É
    // passes because é maps to it, while 中 is also unchanged by upper-casing but is the result of
    // no run. A zero offset would let characters count as their own source.
    if (r.offset == 0) continue;
    const int64_t lo = static_cast<int64_t>(r.first) + r.offset;
    const int64_t hi = static_cast<int64_t>(r.last) + r.offset;
    const int64_t v = c;
    if (v >= lo && v <= hi && (v - lo) % r.stride == 0) return true;
  }
  return false;
}

constexpr bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_hex_digit(char c) { return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Folds only `a`, so `b` must already be lower case.
bool equals_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

// Lengths first: the keys differ in length, so most tests end there.
bool same_key(const std::string& a, std::string_view b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), b.size()) == 0;
}

}  // namespace

JoinedTokenName join_token_segments(std::span<const std::string_view> segments) {
  JoinedTokenName out;
  size_t total = 0;
  // One extra byte per segment for its separator gives an upper bound, so neither string has to
  // grow while it is filled.
  for (const std::string_view s : segments) total += s.size() + 1;
  out.path.reserve(total);
  out.name.reserve(total);
  bool first = true;
  for (const std::string_view s : segments) {
    if (s == "DEFAULT") {
      out.had_default = true;
      continue;
    }
    // The flag follows the segments kept, not their positions, so a dropped DEFAULT leaves no
    // leading or doubled separator: colors, DEFAULT, red gives colors.red.
    if (!first) {
      out.path.push_back('.');
      out.name.push_back('-');
    }
    first = false;
    out.path.append(s);
    out.name.append(s);
  }
  return out;
}

void escape_css_var_name(std::string_view text, std::string& out) {
  out.reserve(out.size() + text.size() + 4);
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    const auto b = static_cast<unsigned char>(c);
    // utf8_decode moves i past the sequence, and its bytes are copied as they stand even when they
    // are not valid UTF-8.
    if (b >= 0x80) {
      const size_t start = i;
      bool valid;
      const char32_t cp = utf8_decode(text, i, valid);
      if (valid && cp == 0x80) out.push_back('\\');
      out.append(text.substr(start, i - start));
      continue;
    }
    ++i;
    if (c >= 'A' && c <= 'Z') {
      out.push_back('-');
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if ((c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '-' || c == '_') {
      out.push_back(c);
    } else if (c == '\0') {
      out += "\xEF\xBF\xBD";  // what CSS reads a NUL as
    } else if (b < 0x20 || b == 0x7F) {
      // A backslash before a line break is no escape: it would end the name.
      push_code_point_escape(out, b);
    } else {
      out.push_back('\\');
      out.push_back(c);
    }
  }
}

std::string token_css_var_name(std::string_view name, std::optional<std::string_view> prefix, bool hashed) {
  std::string out = "--";
  // An empty prefix counts as none; its dash would otherwise make three in a row.
  const bool has_prefix = prefix && !prefix->empty();
  // Only the name goes through to_hash. The prefix is written as given, so uiKit stays uiKit here
  // but becomes ui-kit in the escaped form.
  if (hashed) {
    if (has_prefix) {
      out.append(*prefix);
      out.push_back('-');
    }
    out.append(to_hash(name));
    return out;
  }
  if (has_prefix) {
    escape_css_var_name(*prefix, out);
    out.push_back('-');
  }
  escape_css_var_name(name, out);
  return out;
}

std::string token_var_ref(std::string_view name, const TokenBuildContext& context) {
  std::string out = "var(";
  out.append(token_css_var_name(name, context.prefix(), context.hash_css_vars));
  out.push_back(')');
  return out;
}

PreparedTokenName prepare_token_name(const JoinedTokenName& name, const TokenBuildContext& context) {
  return PreparedTokenName{SharedText(name.path), SharedText(token_var_ref(name.name, context))};
}

void push_prepared_token(std::vector<DesignToken>& tokens, TokenBuildContext& context, const PreparedTokenName& name,
                         SharedText value, const TokenCategory& category, std::optional<SharedText> condition,
                         const TokenMeta* meta) {
  // The reference holds only until the vector grows again, so nothing below may add to tokens.
  DesignToken& t = tokens.emplace_back();
  t.category = category;
  t.path = name.path;
  t.value = std::move(value);
  t.var_ref = name.var_ref;
  t.condition = std::move(condition);
  if (meta != nullptr) {
    t.description = meta->description;
    // A message without the flag is dropped, so a record made here has a message only if it is
    // deprecated.
    if (meta->deprecated) {
      t.deprecated = true;
      t.deprecated_message = meta->deprecated_message;
    }
    if (meta->is_default) set_token_extension(t, kExtIsDefault, "true");
  }
  ++context.token_count;
}

void push_token(std::vector<DesignToken>& tokens, TokenBuildContext& context, const JoinedTokenName& name,
                std::string_view value, const TokenCategory& category, std::optional<std::string_view> condition,
                const TokenMeta* meta) {
  std::optional<SharedText> cond;
  if (condition) cond.emplace(*condition);
  push_prepared_token(tokens, context, prepare_token_name(name, context), SharedText(value), category, std::move(cond),
                      meta);
}

std::string color_palette_path(std::span<const std::string_view> segments, size_t palette_index) {
  std::string out = "colors.colorPalette";
  // Starts after the palette's own segment: colors, blue, dark, 100 with index 1 gives
  // colors.colorPalette.dark.100. An index at the last segment leaves the base alone.
  for (size_t i = palette_index + 1; i < segments.size(); ++i) {
    out.push_back('.');
    out.append(segments[i]);
  }
  return out;
}

std::string join_with_dots(std::span<const std::string_view> segments) {
  std::string out;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) out.push_back('.');
    out.append(segments[i]);
  }
  return out;
}

std::vector<std::string_view> split_token_path(std::string_view path) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (true) {
    // The tail is pushed even when empty, so the result has at least one element: an empty path
    // gives one empty piece, and "a." gives "a" and an empty one.
    const size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) {
      out.push_back(path.substr(start));
      return out;
    }
    out.push_back(path.substr(start, dot - start));
    start = dot + 1;
  }
}

std::string percent_text(std::string_view text) {
  std::string out(text);
  out.push_back('%');
  return out;
}

std::optional<std::string_view> token_extension(const DesignToken& token, std::string_view key) {
  for (const TokenExtension& e : token.extensions) {
    if (same_key(e.key, key)) return e.value.view();
  }
  return std::nullopt;
}

bool token_flag(const DesignToken& token, std::string_view key) { return token_extension(token, key) == "true"; }

void set_token_extension(DesignToken& token, std::string_view key, SharedText value) {
  // Replacing in place keeps a key single and in the position where it was first set.
  for (TokenExtension& e : token.extensions) {
    if (same_key(e.key, key)) {
      e.value = std::move(value);
      return;
    }
  }
  token.extensions.push_back(TokenExtension{std::string(key), std::move(value)});
}

std::string normalize_token_value(const TokenCategory& category, std::string_view text) {
  if (category.is(TokenCategoryId::kColors)) {
    const std::string_view t = trim(text);
    std::string lower(t);
    for (char& c : lower) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // Four or five characters mean # and three or four digits. Each digit is doubled, so #abc
    // grows from 4 to 2 * 4 - 1 = 7 characters, #aabbcc; #abg has a non-hex digit and is just
    // lower-cased.
    if ((lower.size() == 4 || lower.size() == 5) && lower[0] == '#') {
      bool hex = true;
      for (size_t i = 1; i < lower.size(); ++i) hex = hex && is_hex_digit(lower[i]);
      if (hex) {
        std::string out;
        out.reserve(lower.size() * 2 - 1);
        out.push_back('#');
        for (size_t i = 1; i < lower.size(); ++i) out.append(2, lower[i]);
        return out;
      }
    }
    return lower;
  }
  // Held in a named local because the view taken from it below may point into its own storage.
  const CowText rem = to_rem(trim(text));
  return std::string(trim(rem.view()));
}

std::string color_mix_with_opacity(std::string_view colour, std::string_view percent) {
  std::string out;
  out.reserve(33 + colour.size() + percent.size());
  out.append("color-mix(in oklab, ");
  out.append(colour);
  out.push_back(' ');
  out.append(percent);
  out.append(", transparent)");
  return out;
}

bool is_theme_condition(std::string_view condition) {
  const std::string_view head = condition.substr(0, condition.find(':'));
  // "_theme" is six bytes, so this test must come before head[6] is read. Cutting at the first
  // colon accepts _themeDark:_hover and refuses _hover:_themeDark.
  if (head.size() <= 6 || !head.starts_with("_theme")) return false;
  const auto b = static_cast<unsigned char>(head[6]);
  if (b < 0x80) return b >= 'A' && b <= 'Z';
  size_t i = 6;
  bool valid;
  const char32_t c = utf8_decode(head, i, valid);
  return valid && is_unicode_upper(c);
}

std::string_view token_css_text(const DesignToken& token) {
  return token_flag(token, kExtIsNegative) ? token.value.view() : token.var_ref.view();
}

std::optional<double> parse_number_text(std::string_view text) {
  std::string_view body = text;
  bool negative = false;
  // std::from_chars takes no leading plus, so the sign is removed here and put back at the end.
  // Only one is removed: in +-5 the minus stays and fails the digit count.
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (equals_ascii_ci(body, "inf") || equals_ascii_ci(body, "infinity")) {
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  }
  if (equals_ascii_ci(body, "nan")) return std::numeric_limits<double>::quiet_NaN();
  // Syntax first: digits, an optional fraction, an optional exponent.
  size_t i = 0, int_digits = 0, frac_digits = 0;
  while (i < body.size() && is_ascii_digit(body[i])) ++i, ++int_digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && is_ascii_digit(body[i])) ++i, ++frac_digits;
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  const size_t mantissa_end = i;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    const size_t exp_start = i;
    while (i < body.size() && is_ascii_digit(body[i])) ++i;
    if (i == exp_start) return std::nullopt;
  }
  // from_chars would just stop at the first character it cannot use; demanding the end of the text
  // here refuses 1_000 and 0x10.
  if (i != body.size()) return std::nullopt;
  double value = 0;
  const auto r = std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the sign of the decimal exponent
    // decides between infinity and zero.
    long long magnitude = 0;
    size_t first_nonzero = 0;
    while (first_nonzero < mantissa_end && (body[first_nonzero] == '0' || body[first_nonzero] == '.')) {
      ++first_nonzero;
    }
    const size_t point = body.substr(0, mantissa_end).find('.');
    const size_t point_pos = point == std::string_view::npos ? mantissa_end : point;
    // The power of ten of the first nonzero digit: for 123 it is 3 - 0 - 1 = 2, for 0.001 it is
    // -(4 - 1) = -3.
    magnitude = first_nonzero < point_pos ? static_cast<long long>(point_pos - first_nonzero - 1)
                                          : -static_cast<long long>(first_nonzero - point_pos);
    if (mantissa_end < body.size()) {
      long long e = 0;
      size_t k = mantissa_end + 1;
      const bool neg_exp = body[k] == '-';
      if (body[k] == '+' || body[k] == '-') ++k;
      // Stops once e reaches a thousand million, so a long exponent cannot overflow it.
      for (; k < body.size() && e < 1'000'000'000; ++k) e = e * 10 + (body[k] - '0');
      magnitude += neg_exp ? -e : e;
    }
    // 1e999 gives 0 + 999, hence infinity; 1e-999 gives 0 - 999, hence zero.
    value = magnitude >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (r.ec != std::errc() || r.ptr != body.data() + body.size()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

}  // namespace korvo::tokens
