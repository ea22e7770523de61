/*
 * Makes the keys under which the two transform caches store results, compares and hashes them, and
 * hands each cache a hash seed. A cache finds an entry by key_hash and settles the match with
 * keys_equal, so the two must agree: keys that compare equal have to hash alike, or a stored
 * result is missed.
 */
#include "lib/compiler/transform_cache.h"

#include <atomic>

#include "lib/shared/content_hash.h"

namespace korvo::compiler {
namespace {

uint64_t next_seed() {
  static std::atomic<uint64_t> counter{0x9e3779b97f4a7c15ULL};
  // fetch_add returns the value before the step, so no two calls share a seed until the 64-bit
  // counter has gone round. Relaxed order is enough: nothing but the number itself passes between
  // threads.
  return counter.fetch_add(0x9e3779b97f4a7c15ULL, std::memory_order_relaxed);
}

}  // namespace

bool keys_equal(const PatternCacheKey& a, const PatternCacheKey& b) {
  return a.callback_id == b.callback_id && a.pattern == b.pattern &&
         literal_equal(a.props, b.props, NumberEquality::Bits);
}

bool keys_equal(const UtilityCacheKey& a, const UtilityCacheKey& b) {
  return a.callback_id == b.callback_id && a.utility == b.utility && a.raw == b.raw;
}

uint64_t key_hash(const PatternCacheKey& key, uint64_t seed) {
  StableHasher h;
  h.add(seed);
  h.add_text(key.callback_id);
  h.add_text(key.pattern);
  // Same number mode as keys_equal.
  h.add(literal_hash(key.props, NumberEquality::Bits, seed));
  return h.finish();
}

uint64_t key_hash(const UtilityCacheKey& key, uint64_t seed) {
  StableHasher h;
  h.add(seed);
  h.add_text(key.callback_id);
  h.add_text(key.utility);
  h.add(static_cast<uint64_t>(key.raw.kind()));
  h.add_text(key.raw.text());
  h.add_text(key.raw.path());
  h.add(key.raw.as_bool() ? 1 : 0);
  return h.finish();
}

std::optional<PatternCacheKey> make_pattern_key(std::string_view callback_id, std::string_view pattern,
                                                const literal::LiteralValue& props) {
  size_t budget = kPatternKeyBudget;
  std::optional<literal::LiteralValue> copy = clone_value_within_budget(props, budget);
  if (!copy) return std::nullopt;
  // `copy` is the key's own, so the key outlives `props`.
  return PatternCacheKey{std::string(callback_id), std::string(pattern), std::move(*copy)};
}

UtilityCacheKey make_utility_key(std::string_view callback_id, std::string_view utility,
                                 const encoder::AtomValue& raw) {
  return UtilityCacheKey{std::string(callback_id), std::string(utility), raw};
}

// Members are built in declared order, utility first.
TransformCaches::TransformCaches() : utility(next_seed()), pattern(next_seed()) {}

}  // namespace korvo::compiler
