/*
 * Drives the caches through put, get and clear, and checks which entry a full cache drops and
 * which keys count as different. Keys are made with make_pattern_key and make_utility_key, so the
 * pattern size budget is tested at its edge too.
 */
#include "lib/compiler/transform_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace korvo::compiler {
namespace {

using literal::LiteralValue;

// Dereferencing without a check relies on a lone number fitting the key budget.
PatternCacheKey key(int i) { return *make_pattern_key("cb", "box", LiteralValue::number(i)); }

TEST(TransformCache, EvictsTheLeastRecentlyUsedEntry) {
  // The argument is the hash seed; the capacity stays at its default of 4096.
  PatternCache cache(1);
  // Fills the cache exactly, leaving key 0 least recent and key 4095 most recent.
  for (int i = 0; i < 4096; ++i) cache.put(key(i), LiteralValue::number(i));
  EXPECT_EQ(cache.size(), 4096u);
  // Looking up the oldest key makes it recent, so the next insert evicts key 1.
  ASSERT_NE(cache.get(key(0)), nullptr);
  cache.put(key(4096), LiteralValue::number(4096));
  EXPECT_EQ(cache.size(), 4096u);
  EXPECT_NE(cache.get(key(0)), nullptr);
  EXPECT_EQ(cache.get(key(1)), nullptr);
  EXPECT_NE(cache.get(key(4096)), nullptr);

  // Replacing a value keeps one entry and makes it recent.
  cache.put(key(2), std::nullopt);
  // A null pointer means a miss, while a pointer to an empty optional means a stored "no result".
  const std::optional<LiteralValue>* replaced = cache.get(key(2));
  ASSERT_NE(replaced, nullptr);
  EXPECT_FALSE(replaced->has_value());
  EXPECT_EQ(cache.size(), 4096u);

  cache.clear();
  EXPECT_EQ(cache.size(), 0u);
  EXPECT_EQ(cache.get(key(0)), nullptr);
}

TEST(TransformCache, PatternKeysCompareNamesAndPropsExactly) {
  PatternCache cache(2);
  cache.put(*make_pattern_key("cb", "box", LiteralValue::number(0.0)), LiteralValue::string("zero"));
  // 0.0 == -0.0 as doubles, but their sign bits differ, so this must miss.
  EXPECT_EQ(cache.get(*make_pattern_key("cb", "box", LiteralValue::number(-0.0))), nullptr);
  EXPECT_EQ(cache.get(*make_pattern_key("cb", "Box", LiteralValue::number(0.0))), nullptr);
  EXPECT_EQ(cache.get(*make_pattern_key("cb2", "box", LiteralValue::number(0.0))), nullptr);
  EXPECT_NE(cache.get(*make_pattern_key("cb", "box", LiteralValue::number(0.0))), nullptr);
  // Props over the budget make no key at all.
  EXPECT_FALSE(make_pattern_key("cb", "box", LiteralValue::string(std::string(16384, 'x'))).has_value());
  // One character fewer fits, which pins the limit for a lone string between 16383 and 16384.
  EXPECT_TRUE(make_pattern_key("cb", "box", LiteralValue::string(std::string(16383, 'x'))).has_value());
}

TEST(TransformCache, UtilityKeysTellValueKindsApart) {
  UtilityCache cache(3);
  cache.put(make_utility_key("cb", "tint", encoder::AtomValue::str("10")), LiteralValue::object({}));
  // The text is "10" in both keys; the kind alone makes this a miss.
  EXPECT_EQ(cache.get(make_utility_key("cb", "tint", encoder::AtomValue::num("10"))), nullptr);
  EXPECT_EQ(cache.get(make_utility_key("cb", "tint", encoder::AtomValue::num("10.0"))), nullptr);
  EXPECT_NE(cache.get(make_utility_key("cb", "tint", encoder::AtomValue::str("10"))), nullptr);
  cache.put(make_utility_key("cb", "tint", encoder::AtomValue::token("colors.red", "red")), LiteralValue::object({}));
  EXPECT_EQ(cache.get(make_utility_key("cb", "tint", encoder::AtomValue::token("colors.blue", "red"))), nullptr);
  EXPECT_EQ(cache.get(make_utility_key("cb", "tint", encoder::AtomValue::boolean(true))), nullptr);
}

}  // namespace
}  // namespace korvo::compiler
