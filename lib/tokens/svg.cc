/*
 * Turns SVG source and asset settings into text for a stylesheet. svg_to_data_uri picks the path:
 * a plain string goes through as it is, a URL asset is only quoted by css_url, and other assets
 * pass through svg_data_uri before the quoting. That step shrinks the source with compact_svg,
 * then percent-escapes the bytes outside a fixed set. The order matters, because shrinking looks
 * for raw # signs and double quotes, which escaping would hide.
 */
#include "lib/tokens/svg.h"

#include <array>
#include <variant>

#include "lib/shared/text.h"
#include "lib/shared/utf8.h"

namespace korvo::tokens {
namespace {

// The short form is filled where the digits come in equal pairs, as #00ffff gives #0ff; #a52a2a
// has none.
struct SvgColorName {
  std::string_view name;
  std::string_view six;    // "#rrggbb"
  std::string_view three;  // "#rgb", or empty
};

// The first matching row wins, so #00ffff is "aqua" and never "cyan".
constexpr std::array<SvgColorName, 54> kSvgColorNames = {{
    {"aqua", "#00ffff", "#0ff"}, {"azure", "#f0ffff", ""},     {"beige", "#f5f5dc", ""},
    {"bisque", "#ffe4c4", ""},   {"black", "#000000", "#000"}, {"blue", "#0000ff", "#00f"},
    {"brown", "#a52a2a", ""},    {"coral", "#ff7f50", ""},     {"cornsilk", "#fff8dc", ""},
    {"crimson", "#dc143c", ""},  {"cyan", "#00ffff", "#0ff"},  {"darkblue", "#00008b", ""},
    {"darkcyan", "#008b8b", ""}, {"darkgrey", "#a9a9a9", ""},  {"darkred", "#8b0000", ""},
    {"deeppink", "#ff1493", ""}, {"dimgrey", "#696969", ""},   {"gold", "#ffd700", ""},
    {"green", "#008000", ""},    {"grey", "#808080", ""},      {"honeydew", "#f0fff0", ""},
    {"hotpink", "#ff69b4", ""},  {"indigo", "#4b0082", ""},    {"ivory", "#fffff0", ""},
    {"khaki", "#f0e68c", ""},    {"lavender", "#e6e6fa", ""},  {"lime", "#00ff00", "#0f0"},
    {"linen", "#faf0e6", ""},    {"maroon", "#800000", ""},    {"moccasin", "#ffe4b5", ""},
    {"navy", "#000080", ""},     {"oldlace", "#fdf5e6", ""},   {"olive", "#808000", ""},
    {"orange", "#ffa500", ""},   {"orchid", "#da70d6", ""},    {"peru", "#cd853f", ""},
    {"pink", "#ffc0cb", ""},     {"plum", "#dda0dd", ""},      {"purple", "#800080", ""},
    {"red", "#ff0000", "#f00"},  {"salmon", "#fa8072", ""},    {"seagreen", "#2e8b57", ""},
    {"seashell", "#fff5ee", ""}, {"sienna", "#a0522d", ""},    {"silver", "#c0c0c0", ""},
    {"skyblue", "#87ceeb", ""},  {"snow", "#fffafa", ""},      {"tan", "#d2b48c", ""},
    {"teal", "#008080", ""},     {"thistle", "#d8bfd8", ""},   {"tomato", "#ff6347", ""},
    {"violet", "#ee82ee", ""},   {"wheat", "#f5deb3", ""},     {"white", "#ffffff", "#fff"},
}};

constexpr bool is_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr bool is_word(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Candidate is "#" + 3, 4, 6 or 8 lower-case hex digits.
std::string_view color_name_of(std::string_view candidate) {
  // A fully opaque alpha counts as the plain colour: #ff0000ff and #f00f both give red, while
  // #ff000080 matches nothing.
  const auto matches = [&](std::string_view form) {
    if (form.empty()) return false;
    if (candidate.size() == form.size()) return candidate == form;
    return candidate.size() == form.size() + (form.size() == 7 ? 2 : 1) && candidate.starts_with(form) &&
           candidate.substr(form.size()) == (form.size() == 7 ? "ff" : "f");
  };
  for (const SvgColorName& row : kSvgColorNames) {
    if (matches(row.six) || matches(row.three)) return row.name;
  }
  return {};
}

// Collapsed white space, then hex colours to names, then '"' to "'".
std::string compact_svg(std::string_view svg) {
  // These bytes are the UTF-8 byte order mark; removing it first lets trim reach white space right
  // behind it.
  if (svg.starts_with("\xEF\xBB\xBF")) svg.remove_prefix(3);
  svg = trim(svg);
  std::string collapsed;
  collapsed.reserve(svg.size());
  bool in_space = false;
  for (size_t i = 0; i < svg.size();) {
    const size_t start = i;
    // utf8_decode moves i past the character, the only advance in this loop. The source bytes are
    // then copied, not re-encoded.
    const char32_t c = utf8_decode(svg, i);
    if (is_unicode_whitespace(c)) {
      if (!in_space) collapsed.push_back(' ');
      in_space = true;
    } else {
      collapsed.append(svg.substr(start, i - start));
      in_space = false;
    }
  }
  std::string out;
  out.reserve(collapsed.size());
  const std::string_view t = collapsed;
  for (size_t i = 0; i < t.size();) {
    if (t[i] != '#') {
      const size_t next = t.find('#', i);
      const size_t end = next == std::string_view::npos ? t.size() : next;
      out.append(t.substr(i, end - i));
      i = end;
      continue;
    }
    // Counting stops at eight digits; a ninth then becomes the follower and fails the boundary
    // test.
    size_t n = 0;
    while (n < 8 && i + 1 + n < t.size() && is_hex(t[i + 1 + n])) ++n;
    const size_t follower = i + 1 + n;
    // Keeps longer names intact: #facet has four hex digits, f, a, c and e, but the t after them
    // blocks a match.
    const bool boundary = follower >= t.size() || !is_word(t[follower]);
    if ((n == 3 || n == 4 || n == 6 || n == 8) && boundary) {
      std::string candidate(t.substr(i, n + 1));
      // Only the copy is lowered, so a colour without a name keeps its spelling in the output.
      for (char& c : candidate) {
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
      }
      if (const std::string_view name = color_name_of(candidate); !name.empty()) {
        out.append(name);
        i = follower;
        continue;
      }
    }
    // Just the # is written; the digits after it are copied as ordinary text in the next round.
    out.push_back('#');
    ++i;
  }
  for (char& c : out) {
    if (c == '"') c = '\'';
  }
  return out;
}

// A space may stay raw because svg_to_data_uri has the result quoted by css_url. The characters #
// and % are absent and so get escaped; a raw # would start a URL fragment.
constexpr bool is_uri_safe(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case ' ':
    case '!':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '-':
    case '.':
    case '/':
    case ':':
    case '=':
    case '_':
    case '~': return true;
    default: return false;
  }
}

}  // namespace

std::string svg_data_uri(std::string_view svg) {
  static constexpr char kHigh[] = "0123456789ABCDEF";
  static constexpr char kLow[] = "0123456789abcdef";
  const std::string compact = compact_svg(svg);
  std::string out = "data:image/svg+xml,";
  out.reserve(out.size() + compact.size() + compact.size() / 4);
  for (const char ch : compact) {
    // Needed where char is signed: a byte such as 0xC3 would be negative and give a wrong table
    // index.
    const auto c = static_cast<unsigned char>(ch);
    if (is_uri_safe(c)) {
      out.push_back(ch);
    } else {
      // The first hex digit upper case, the second lower case: generated
      // stylesheets and their hashes rely on this exact spelling.
      out.push_back('%');
      // For 0x3C the two digits are 3 and c, giving %3c; 0xAB gives %Ab.
      out.push_back(kHigh[c >> 4]);
      out.push_back(kLow[c & 0xF]);
    }
  }
  return out;
}

std::string css_url(std::string_view text) {
  std::string out = "url(\"";
  out.reserve(text.size() + 8);
  for (const char c : text) {
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      // A raw line break would end the CSS string early. The space closes the escape, so a
      // following letter such as b is not read as another hex digit.
      case '\n': out.append("\\a "); break;
      case '\r': out.append("\\d "); break;
      case '\f': out.append("\\c "); break;
      default: out.push_back(c);
    }
  }
  out.append("\")");
  return out;
}

// A plain string gets no url() around it, so it has to be a complete CSS value already. An asset
// of a kind other than kUrl is treated as SVG source.
std::string svg_to_data_uri(const config::AssetValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const auto& asset = std::get<config::Asset>(value);
  if (asset.type == config::AssetKind::kUrl) return css_url(asset.value);
  return css_url(svg_data_uri(asset.value));
}

}  // namespace korvo::tokens
