/*
 * Compares the mixing step and the finished content hash with fixed values, so any change in their
 * output shows up.
 */
#include "lib/shared/content_hash.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

TEST(ContentHash, MixMatchesTheReferenceForEveryLengthClass) {
  struct Case {
    std::string_view text;
    uint64_t hash;
  };
  // The lengths reach each branch of the mixing step; 16 and 17 bytes stand on either side of the
  // switch to the loop.
  const Case cases[] = {
      {"", 0xbc13060e2d1aac79ULL},
      {"a", 0xdfe4b1209783ba09ULL},
      {"abc", 0x800f6fadd6111505ULL},
      {"abcd", 0x5b079a5da0914541ULL},
      {"abcdefg", 0x8434961f259a8a75ULL},
      {"abcdefgh", 0x38bd18bea01bff12ULL},
      {"0123456789abcdef", 0x89e3150d52c5465eULL},
      {"0123456789abcdefg", 0x7c50ed4bd2e4c458ULL},
      {"backgroundColor: var(--colors-red-500)", 0xbf5a20adc86589efULL},
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 0x99b78309fec076c1ULL},
      {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 0xc75d1ec59c34c440ULL},
  };
  for (const Case& c : cases) EXPECT_EQ(mix_hash_bytes(c.text), c.hash) << c.text;
}

// Stored build information holds such hashes. A mismatch here means old data no longer compares
// equal, so the numbers must not simply be refreshed.
TEST(ContentHash, FinishedHashesMatchTheStoredValues) {
  EXPECT_EQ(content_hash(""), 0xc15c636231f9c328ULL);
  EXPECT_EQ(content_hash("abc"), 0x46984880e1507cc2ULL);
  EXPECT_EQ(content_hash("{}"), 0x1546214771c65ee7ULL);
  EXPECT_EQ(content_hash("abcdefghijklmnopqrstuvwxyz0123456789"), 0x1f7c4255a0dfdf70ULL);
}

}  // namespace
}  // namespace korvo
