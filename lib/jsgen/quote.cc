/*
 * Writes text as JavaScript string literals and tells which names can stand without quotes. The
 * text is decoded one code point at a time, and each is either escaped or copied as its original
 * bytes.
 */
#include "lib/jsgen/quote.h"

#include <array>
#include <cstdio>

#include "lib/shared/utf8.h"

namespace korvo::jsgen {
namespace {

// Tab, line feed, carriage return and NUL fall under the first test too, but the quoting loop
// handles them earlier with their short escapes.
bool is_invisible(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  switch (c) {
    case 0x00AD:
    case 0x061C:
    case 0x180E:
    case 0xFEFF: return true;
    default: break;
  }
  return (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         (c >= 0xFFF9 && c <= 0xFFFB);
}

void append_code_point(std::string& out, char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
  out += buf;
}

}  // namespace

void append_quoted_js_string(std::string& out, std::string_view text, char quote) {
  out.push_back(quote);
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    bool valid = true;
    // The loop header has no step: utf8_decode has to move i forward on each call, for malformed
    // bytes too. Afterwards i points at the next character and start still marks this one.
    const char32_t c = utf8_decode(text, i, valid);
    if (!valid) {
      append_code_point(out, kReplacementCharacter);
      continue;
    }
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '\t': out += "\\t"; continue;
      case '\r': out += "\\r"; continue;
      case '\n': out += "\\n"; continue;
      case 0: {
        // A digit right after \0 would turn it into an octal escape, which strict mode and
        // templates reject, so NUL followed by 1 is written \x001.
        const bool digit_follows = i < text.size() && text[i] >= '0' && text[i] <= '9';
        out += digit_follows ? "\\x00" : "\\0";
        continue;
      }
      default: break;
    }
    if (c == static_cast<unsigned char>(quote)) {
      out.push_back('\\');
      out.push_back(quote);
    } else if (is_invisible(c)) {
      append_code_point(out, c);
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  out.push_back(quote);
}

std::string quote_js_string(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  append_quoted_js_string(out, text, quote);
  return out;
}

bool is_reserved_word(std::string_view text) {
  // "arguments" here and "eval" below are not reserved words, but strict code may not bind them.
  // The array size has to follow the list: a spare entry would be an empty view and match an empty
  // text.
  static constexpr std::array<std::string_view, 47> kWords = {
      "await",     "break",  "case",     "catch",  "class",      "const",   "continue",  "debugger",
      "default",   "delete", "do",       "else",   "enum",       "export",  "extends",   "false",
      "finally",   "for",    "function", "if",     "implements", "import",  "in",        "instanceof",
      "interface", "let",    "new",      "null",   "package",    "private", "protected", "public",
      "return",    "static", "super",    "switch", "this",       "throw",   "true",      "try",
      "typeof",    "var",    "void",     "while",  "with",       "yield",   "arguments"};
  for (std::string_view word : kWords) {
    if (word == text) return true;
  }
  return text == "eval";
}

bool is_plain_identifier(std::string_view text) {
  // Without this test an empty text would pass the loop untouched and count as an identifier.
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
    const bool digit = c >= '0' && c <= '9';
    if (!(letter || (digit && i > 0))) return false;
  }
  return !is_reserved_word(text);
}

}  // namespace korvo::jsgen
