/*
 * Parses JSON in two passes: prepare copies the text, blanks what the dialect allows beyond JSON
 * and enforces the nesting bound, then nlohmann parses the copy. Blanking never changes the
 * length, so an offset means the same place in both texts. Failures of either pass come back as an
 * Error, not as an exception.
 */
#include "lib/resolver/jsonc.h"

#include <string>

#include "lib/resolver/text.h"
#include "lib/shared/limits.h"

namespace korvo::resolver {
namespace {

struct Position {
  size_t line = 1;
  size_t column = 1;
};

Position position_of(std::string_view text, size_t offset) {
  Position p;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
  }
  return p;
}

Error error_at(std::string_view text, size_t offset, std::string_view what) {
  Position p = position_of(text, offset);
  return Error(cat("line ", std::to_string(p.line), ", column ", std::to_string(p.column), ": ", what));
}

// Blanks comments and trailing commas with spaces, so that the positions of
// nlohmann's own errors still point into the original text, and checks depth.
Result<std::string> prepare(std::string_view text, JsonDialect dialect) {
  std::string out(text);
  const bool comments = dialect == JsonDialect::WithComments;
  size_t depth = 0;
  size_t pending_comma = std::string::npos;
  bool in_string = false;
  for (size_t i = 0; i < out.size(); ++i) {
    char c = out[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so the quote in \" does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    if (comments && c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
      continue;
    }
    if (comments && c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      size_t end = out.find("*/", i + 2);
      if (end == std::string::npos) return error_at(text, i, "unterminated comment");
      for (size_t k = i; k < end + 2; ++k) {
        // Newlines stay, or later errors would name too small a line.
        if (out[k] != '\n') out[k] = ' ';
      }
      i = end + 1;
      continue;
    }
    if (comments && (c == '}' || c == ']') && pending_comma != std::string::npos) {
      out[pending_comma] = ' ';
    }
    // Any other character outside a string means the last comma was a separator.
    pending_comma = std::string::npos;
    switch (c) {
      case '"': in_string = true; break;
      case '{':
      case '[':
        if (++depth > kMaxNestingDepth) {
          return error_at(text, i, cat("nested deeper than ", std::to_string(kMaxNestingDepth), " levels"));
        }
        break;
      case '}':
      case ']':
        // A stray closer must not wrap the unsigned depth; the parser rejects it later.
        if (depth > 0) --depth;
        break;
      case ',': pending_comma = i; break;
      default: break;
    }
  }
  return out;
}

}  // namespace

Result<nlohmann::ordered_json> parse_json(std::string_view text, JsonDialect dialect) {
  // A leading UTF-8 byte order mark is dropped before positions are counted.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  Result<std::string> prepared = prepare(text, dialect);
  if (!prepared) return std::move(prepared).error();
  try {
    return nlohmann::ordered_json::parse(*prepared);
  } catch (const nlohmann::ordered_json::parse_error& e) {
    // nlohmann counts its own lines and columns; only its tag is dropped.
    std::string_view what = e.what();
    if (size_t tag = what.find("] "); tag != std::string_view::npos) what.remove_prefix(tag + 2);
    return Error(std::string(what));
  } catch (const std::exception& e) {
    return Error(e.what());
  }
}

}  // namespace korvo::resolver
