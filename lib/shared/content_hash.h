// The one stable 64-bit text hash of the system: content hashes of source
// files, atom hashes and the configuration fingerprint all build on it, and
// stored build information compares its values across runs and machines.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvo {

// The mixing step over one text's bytes (little-endian reads, 128-bit
// multiply folding), before any finishing.
uint64_t mix_hash_bytes(std::string_view bytes);

// A multiplicative hasher over 64-bit words; a text is added as its mixed
// bytes followed by one 0xff word.
struct StableHasher {
  static constexpr uint64_t kMultiplier = 0xf1357aea2e62a9c5ULL;
  uint64_t state = 0;

  void add(uint64_t x) { state = (state + x) * kMultiplier; }
  void add_text(std::string_view text) {
    add(mix_hash_bytes(text));
    add(0xff);
  }
  uint64_t finish() const { return (state << 26) | (state >> 38); }
};

// The content hash of a text: the empty text gives 0xc15c636231f9c328 and
// "abc" gives 0x46984880e1507cc2.
inline uint64_t content_hash(std::string_view text) {
  StableHasher h;
  h.add_text(text);
  return h.finish();
}

}  // namespace korvo
