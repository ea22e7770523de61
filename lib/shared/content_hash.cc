/*
 * Mixes a text into 64 bits by loading its bytes into two seeded words and folding their 128-bit
 * product. The results are stored and compared between machines, so changing a constant or a read
 * order invalidates them.
 */
#include "lib/shared/content_hash.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace korvo {
namespace {

uint64_t le64(const unsigned char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
  return v;
}

uint64_t le32(const unsigned char* p) {
  return static_cast<uint64_t>(p[0]) | static_cast<uint64_t>(p[1]) << 8 | static_cast<uint64_t>(p[2]) << 16 |
         static_cast<uint64_t>(p[3]) << 24;
}

uint64_t fold_multiply(uint64_t x, uint64_t y) {
  const unsigned __int128 product = static_cast<unsigned __int128>(x) * y;
  return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
}

}  // namespace

uint64_t mix_hash_bytes(std::string_view bytes) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  uint64_t s0 = 0x243f6a8885a308d3ULL, s1 = 0x13198a2e03707344ULL;
  if (n <= 16) {
    // The two reads overlap below 16 bytes: for n = 10 they cover bytes 0-7 and 2-9, so none is
    // missed.
    if (n >= 8) {
      s0 ^= le64(b);
      s1 ^= le64(b + n - 8);
    } else if (n >= 4) {
      s0 ^= le32(b);
      s1 ^= le32(b + n - 4);
    } else if (n >= 1) {
      s0 ^= b[0];
      s1 ^= (static_cast<uint64_t>(b[n - 1]) << 8) | b[n / 2];
    }
  } else {
    // The last 16 bytes are left to the tail reads, which may overlap the loop: for n = 17 it runs
    // once and the tail starts at byte 1.
    for (size_t off = 0; off < n - 16; off += 16) {
      const uint64_t t = fold_multiply(s0 ^ le64(b + off), 0xa4093822299f31d0ULL ^ le64(b + off + 8));
      s0 = s1;
      s1 = t;
    }
    s0 ^= le64(b + n - 16);
    s1 ^= le64(b + n - 8);
  }
  return fold_multiply(s0, s1) ^ static_cast<uint64_t>(n);
}

}  // namespace korvo
