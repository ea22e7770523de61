// The full Unicode upper-case mapping (special casing included: ß gives SS),
// as generated tables and a lookup, for capitalize and for callers that must
// tell upper-case characters apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvo {

// Every stride-th code point from first to last maps to itself plus offset.
struct UpperRun {
  uint32_t first;
  uint32_t last;
  int32_t offset;
  uint8_t stride;
};

// A code point whose upper case is two or three characters (unused ones 0).
struct UpperSpecial {
  uint32_t cp;
  char32_t out[3];
};

// Both sorted by code point.
std::span<const UpperRun> upper_case_runs();
std::span<const UpperSpecial> upper_case_specials();

// Writes the upper case of c (c itself when it has none) and returns how
// many characters it is.
size_t full_upper_case(char32_t c, char32_t out[3]);

}  // namespace korvo
