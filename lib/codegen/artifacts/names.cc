// Identifier tests and string literals for generated code.
#include "lib/codegen/artifacts/names.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "lib/shared/text.h"

namespace korvo::codegen {
namespace {

constexpr bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Sorted: the reserved words of the language, those of strict mode, and the
// contextual words that a module never lets a binding take.
constexpr std::array<std::string_view, 47> kReserved = {
    "arguments", "await",      "break",     "case",   "catch",    "class",  "const",      "continue",
    "debugger",  "default",    "delete",    "do",     "else",     "enum",   "eval",       "export",
    "extends",   "false",      "finally",   "for",    "function", "if",     "implements", "import",
    "in",        "instanceof", "interface", "let",    "new",      "null",   "package",    "private",
    "protected", "public",     "return",    "static", "super",    "switch", "this",       "throw",
    "true",      "try",        "typeof",    "var",    "void",     "while",  "with",
};

}  // namespace

bool is_js_identifier(std::string_view name) {
  if (name.empty()) return false;
  const char first = name.front();
  if (!is_ascii_letter(first) && first != '_' && first != '$') return false;
  return std::all_of(name.begin() + 1, name.end(),
                     [](char c) { return is_ascii_letter(c) || is_digit(c) || c == '_' || c == '$'; });
}

bool is_reserved_word(std::string_view name) {
  return name == "yield" || std::binary_search(kReserved.begin(), kReserved.end(), name);
}

bool is_binding_name(std::string_view name) { return is_js_identifier(name) && !is_reserved_word(name); }

std::string safe_identifier(std::string_view name) {
  std::string out = to_js_identifier(name);
  if (is_reserved_word(out)) out.push_back('_');
  return out;
}

void append_string_literal(std::string& out, std::string_view text) {
  out.push_back('"');
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case 0:
        out += i + 1 < text.size() && is_digit(text[i + 1]) ? "\\u{0}" : "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[12];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  out.push_back('"');
}

std::string string_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_string_literal(out, text);
  return out;
}

namespace {
template <class T>
std::string join_quoted(std::span<const T> texts) {
  std::string out;
  for (const auto& t : texts) {
    if (!out.empty()) out += " | ";
    append_string_literal(out, t);
  }
  return out;
}
}  // namespace

std::string quoted_name_union(std::span<const std::string> texts) { return join_quoted(texts); }
std::string quoted_name_union(std::span<const std::string_view> texts) { return join_quoted(texts); }

std::string string_literal_union(std::span<const std::string> texts, std::string_view fallback) {
  return texts.empty() ? std::string(fallback) : join_quoted(texts);
}

std::string member_key(std::string_view name) {
  return is_js_identifier(name) ? std::string(name) : string_literal(name);
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  size_t pos = 0;
  while (true) {
    const size_t hit = from.empty() ? std::string_view::npos : text.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(text.substr(pos, hit - pos));
    out.append(to);
    pos = hit + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

}  // namespace korvo::codegen
