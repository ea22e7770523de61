// Base64 variable-length quantities, the number encoding of source-map
// mappings.
#pragma once

#include <cstdint>
#include <string>

namespace korvo::sourcemap {

// Appends one signed value: sign in the lowest bit, five bits per digit, a
// continuation bit above them.
inline void append_vlq(std::string& out, int64_t value) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  uint64_t rest = value < 0 ? ((static_cast<uint64_t>(-(value + 1)) + 1) << 1) | 1 : static_cast<uint64_t>(value) << 1;
  do {
    unsigned digit = rest & 31;
    rest >>= 5;
    if (rest != 0) digit |= 32;
    out.push_back(kDigits[digit]);
  } while (rest != 0);
}

}  // namespace korvo::sourcemap
