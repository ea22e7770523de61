// Character-level walking of UTF-8 text, tolerant of malformed bytes, for the
// text functions that count or classify characters rather than bytes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvo {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the character at `i` and moves `i` past it. A malformed sequence
// decodes as U+FFFD and is skipped as one maximal invalid subpart (the
// WHATWG rule), so every byte is consumed exactly once and nothing throws.
// `valid` tells a malformed sequence from an encoded U+FFFD.
inline char32_t utf8_decode(std::string_view s, size_t& i, bool& valid) {
  valid = true;
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  size_t need;
  char32_t c;
  unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    c = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    c = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    ++i;
    valid = false;
    return kReplacementCharacter;
  }
  size_t j = i + 1;
  for (size_t k = 0; k < need; ++k, ++j) {
    if (j >= s.size() || static_cast<unsigned char>(s[j]) < lo || static_cast<unsigned char>(s[j]) > hi) {
      i = j;
      valid = false;
      return kReplacementCharacter;
    }
    const auto b = static_cast<unsigned char>(s[j]);
    lo = 0x80;
    hi = 0xBF;
    c = (c << 6) | (b & 0x3F);
  }
  i = j;
  return c;
}

// The offset of the first byte that does not begin well-formed UTF-8, or none.
inline std::optional<size_t> first_invalid_utf8(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // Source files are mostly ASCII and come through here whole: sixty-four
    // bytes a step while no high bit shows, then eight.
#if defined(__SSE2__)
    while (i + 64 <= n) {
      const auto* block = reinterpret_cast<const __m128i*>(text.data() + i);
      const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(block), _mm_loadu_si128(block + 1)),
                                       _mm_or_si128(_mm_loadu_si128(block + 2), _mm_loadu_si128(block + 3)));
      if (_mm_movemask_epi8(any) != 0) break;
      i += 64;
    }
#endif
    while (i + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      if (const uint64_t high = word & 0x8080808080808080ULL) {
        // Straight to the first high byte: the ASCII before it needs no look.
        if constexpr (std::endian::native == std::endian::little) i += std::countr_zero(high) >> 3;
        break;
      }
      i += 8;
    }
    if (i >= n) break;
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t start = i;
    bool valid = true;
    utf8_decode(text, i, valid);
    if (!valid) return start;
  }
  return std::nullopt;
}

inline bool is_valid_utf8(std::string_view text) { return !first_invalid_utf8(text); }

inline char32_t utf8_decode(std::string_view s, size_t& i) {
  bool valid;
  return utf8_decode(s, i, valid);
}

// Decodes the character that ends just before `end` and moves `end` to its
// first byte. Agrees with utf8_decode on well-formed text; a malformed byte is
// taken alone as U+FFFD.
inline char32_t utf8_decode_before(std::string_view s, size_t& end) {
  const auto last = static_cast<unsigned char>(s[end - 1]);
  if (last < 0x80) {
    --end;
    return last;
  }
  size_t start = end - 1;
  while (start > 0 && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) {
    --start;
  }
  size_t probe = start;
  bool valid;
  const char32_t c = utf8_decode(s, probe, valid);
  if (probe == end && valid) {
    end = start;
    return c;
  }
  --end;
  return kReplacementCharacter;
}

inline void utf8_append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// How many UTF-16 code units JavaScript spends on the character.
inline constexpr size_t utf16_width(char32_t c) { return c >= 0x10000 ? 2 : 1; }

}  // namespace korvo
