// TypeScript to JavaScript by deletion: the text is parsed, the byte ranges of
// TypeScript-only syntax are collected and cut out, and everything else
// (layout, comments, quotes, numbers) stays byte for byte. Meant for code
// written by generators, not as a general compiler: what it does not know
// (enums, namespaces, parameter properties) is kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo::jsgen {

// How the text is parsed: alone (module statements), as one expression, or as
// the body of a function (the text of a block, "{" to "}").
enum class EraseWrapper : uint8_t { kNone, kExpression, kFunctionBody };

struct ErasedText {
  std::string text;
  // Empty when the erasure worked; otherwise why the text came back unchanged.
  std::string error;
  bool ok() const { return error.empty(); }
};

// The JavaScript text; on a parse error (JSX included), or a cut that would
// split a character, the input unchanged with the reason.
ErasedText erase_types(std::string_view text, EraseWrapper wrapper);

// The input unchanged whenever it cannot be erased.
std::string erase_ts_snippet(std::string_view text, EraseWrapper wrapper);

// Range helpers over a text, exposed for their tests. A range is [start, end).
using ByteRange = std::pair<uint32_t, uint32_t>;
// The first `c` in [start, end), when both lie on character boundaries.
void erase_token_at(std::string_view text, uint32_t start, uint32_t end, char c, std::vector<ByteRange>& ranges);
// A list element [start, end) with its separating comma: the comma after it and
// the blanks after that, else the comma before it.
void erase_list_item(std::string_view text, uint32_t start, uint32_t end, std::vector<ByteRange>& ranges);

}  // namespace korvo::jsgen
