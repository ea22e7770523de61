/*
 * Checks repeated names, a value that looks like a placeholder, placeholders that touch, and an
 * empty list.
 */
#include "lib/codegen/placeholders.h"

#include <gtest/gtest.h>

namespace korvo::codegen {
namespace {

TEST(Placeholders, OnePassEveryOccurrenceValuesNeverRescanned) {
  EXPECT_EQ(fill_placeholders("a __X__ b __Y__ __X__", {{"__X__", "1"}, {"__Y__", "__X__"}}), "a 1 b __X__ 1");
  // Each match skips the five bytes of its name.
  EXPECT_EQ(fill_placeholders("__X____X__", {{"__X__", "__"}}), "____");
  EXPECT_EQ(fill_placeholders("plain", {}), "plain");
}

}  // namespace
}  // namespace korvo::codegen
