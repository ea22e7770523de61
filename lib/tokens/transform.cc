/*
 * Turns token values that hold either ready-made text or structured data into CSS text. Ready-made
 * text is returned unchanged, and structured values are built left to right in one string. The
 * private helpers append to a caller's string and decide when a length needs a px suffix. Shadows
 * and borders differ there: a text length in a shadow is copied as it is, while a text border
 * width is inspected first.
 */
#include "lib/tokens/transform.h"

#include <variant>

#include "lib/shared/text.h"

namespace korvo::tokens {
namespace {

void push_length(std::string& out, const config::StringOrNumber& length) {
  if (const auto* text = std::get_if<std::string>(&length)) {
    out.append(*text);
  } else {
    push_number(out, std::get<double>(length));
    out.append("px");
  }
}

// Digits with an optional fraction and exponent, an optional sign: the only
// widths that need a unit. " 0 " and "0" are left alone, as written.
bool is_bare_number(std::string_view t) {
  // digits counts both sides of the point together, so "1.5" and ".5" pass while "." and "+" fail.
  size_t i = 0, digits = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    // An exponent needs a digit of its own. In "1em" the e is consumed, no digit follows and i
    // equals start, so the unit is not taken for an exponent; "1e3" passes.
    const size_t start = i;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
    if (i == start) return false;
  }
  // Leftover characters mean a unit or other text: "2px" stops at 1 of 3 and is rejected.
  return i == t.size();
}

void push_border_width(std::string& out, const config::StringOrNumber& width) {
  const auto* text = std::get_if<std::string>(&width);
  if (text == nullptr) {
    push_number(out, std::get<double>(width));
    out.append("px");
    return;
  }
  const std::string_view t = trim(*text);
  // The text is appended here untrimmed, so outer spaces survive. A bare number such as " 2 " goes
  // out trimmed below, because px must follow its last digit directly.
  if (t == "0" || !is_bare_number(t)) {
    out.append(*text);
    return;
  }
  out.append(t);
  out.append("px");
}

}  // namespace

std::string join_with_commas(std::span<const std::string> texts) {
  std::string out;
  for (size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append(texts[i]);
  }
  return out;
}

std::string string_or_number_text(const config::StringOrNumber& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return number_to_string(std::get<double>(value));
}

std::string font_value_text(const config::FontValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return join_with_commas(std::get<std::vector<std::string>>(value));
}

std::string format_shadow(const config::Shadow& shadow) {
  std::string out;
  // An absent inset counts as false.
  if (shadow.inset.value_or(false)) out.append("inset ");
  push_length(out, shadow.offset_x);
  out.push_back(' ');
  push_length(out, shadow.offset_y);
  out.push_back(' ');
  push_length(out, shadow.blur);
  out.push_back(' ');
  push_length(out, shadow.spread);
  out.push_back(' ');
  out.append(shadow.color);
  return out;
}

std::string format_shadow_value(const config::ShadowValue& value) {
  // The case numbers follow the order of the variant's alternatives: text, list of texts, one
  // shadow, list of shadows. Reordering config::ShadowValue means changing them too.
  switch (value.index()) {
    case 0: return std::get<0>(value);
    case 1: return join_with_commas(std::get<1>(value));
    case 2: return format_shadow(std::get<2>(value));
    default: {
      std::string out;
      const auto& list = std::get<3>(value);
      for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) out.append(", ");
        out.append(format_shadow(list[i]));
      }
      return out;
    }
  }
}

std::string format_border_value(const config::BorderValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const auto& border = std::get<config::Border>(value);
  std::string out;
  push_border_width(out, border.width);
  out.push_back(' ');
  out.append(config::border_style_name(border.style));
  out.push_back(' ');
  out.append(border.color);
  return out;
}

std::string format_easing_value(const config::EasingValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  std::string out = "cubic-bezier(";
  const auto& numbers = std::get<std::vector<double>>(value);
  for (size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out.append(", ");
    push_number(out, numbers[i]);
  }
  out.push_back(')');
  return out;
}

std::string format_gradient_value(const config::GradientValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  const auto& g = std::get<config::Gradient>(value);
  std::string out = g.type;
  out.append("-gradient(");
  // A text placement such as "to right" goes out as written; a number is an angle, so 90 becomes
  // "90deg".
  if (const auto* placement = std::get_if<std::string>(&g.placement)) {
    out.append(*placement);
  } else {
    push_number(out, std::get<double>(g.placement));
    out.append("deg");
  }
  out.append(", ");
  // Text stops are only joined, while structured stops get a percentage: red at 0 and blue at 100
  // give "red 0%, blue 100%".
  if (const auto* texts = std::get_if<std::vector<std::string>>(&g.stops)) {
    out.append(join_with_commas(*texts));
  } else {
    const auto& stops = std::get<std::vector<config::GradientStop>>(g.stops);
    for (size_t i = 0; i < stops.size(); ++i) {
      if (i > 0) out.append(", ");
      out.append(stops[i].color);
      out.push_back(' ');
      push_number(out, stops[i].position);
      out.push_back('%');
    }
  }
  out.push_back(')');
  return out;
}

}  // namespace korvo::tokens
