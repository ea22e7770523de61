/*
 * Answers which code points may start or continue an identifier and which count as white space.
 * ASCII is decided by direct comparison, and the rest by a binary search in tables of code point
 * ranges.
 */
#include "lib/js/unicode.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace korvo::js {
namespace {

struct CodeRange {
  char32_t first;
  char32_t last;
};

#include "lib/js/identifier_table.inc"

// The table has to be sorted and free of overlaps. The search finds the first range that starts
// after `c`, so the range before it is the one candidate. With 10-20 and 30-40, 25 stops at 30-40,
// steps back to 10-20 and fails, as 25 > 20.
template <size_t N>
bool in_ranges(const CodeRange (&table)[N], char32_t c) {
  const CodeRange* it = std::upper_bound(std::begin(table), std::end(table), c,
                                         [](char32_t v, const CodeRange& r) { return v < r.first; });
  // `c` lies below the first range, and there is no element to step back to.
  if (it == std::begin(table)) return false;
  --it;
  return c <= it->last;
}

}  // namespace

bool is_id_start(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
  return in_ranges(kIdStart, c);
}

bool is_id_continue(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '_';
  }
  return in_ranges(kIdContinue, c);
}

bool is_js_whitespace(char32_t c) {
  switch (c) {
    case 0x09:
    case 0x0B:
    case 0x0C:
    case 0x20:
    case 0xA0:
    case 0xFEFF:
    case 0x1680:
    case 0x202F:
    case 0x205F:
    case 0x3000: return true;
    default: return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace korvo::js
