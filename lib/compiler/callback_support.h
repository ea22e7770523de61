// The pieces the JavaScript transform bridges are built from: which callback
// id a pattern or utility is called through, the budgeted copy of pattern
// props for cache keys, the expansion of conditional props into the plain
// props a transform is called with, and the cache tracing event.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/text_map.h"

namespace korvo::compiler {

// A called name (pattern or utility, in any of its forms) to its callback id.
using CallbackIds = TextMap<std::string>;

// Each pattern whose transform is a "js-callback" with an id, under its name,
// the name capitalised, its jsxName and each text of its jsx list; a later
// pattern (in name order) wins a shared name.
CallbackIds pattern_transform_callbacks(const config::SortedMap<config::PatternConfig>& patterns);
// Each utility whose transform is a "js-callback" with an id, under its name.
CallbackIds utility_transform_callbacks(const config::SortedMap<config::UtilityConfig>& utilities);

// The units a pattern cache key may cost.
inline constexpr size_t kPatternKeyBudget = 16384;

// A copy of `value` when it costs at most `budget` units (one per node, then
// the bytes of every string, token path and value, and object key); the
// budget is reduced by what was charged. None when it does not fit, decided
// as soon as the charge passes the budget.
std::optional<literal::LiteralValue> clone_value_within_budget(const literal::LiteralValue& value, size_t& budget);

// The most combinations one pattern call's props may expand to.
inline constexpr size_t kMaxConditionalCombinations = 1024;

struct ConditionalExpansion {
  std::vector<literal::LiteralValue> combinations;
  bool capped = false;  // more than the limit: no combination is given
};

// The props a pattern transform is called with for props holding conditional
// values: each conditional varied alone through its alternatives (the others
// at their first alternative, null when they have none), expanded again, each
// distinct result once in order of first appearance. Props without a
// conditional give themselves.
ConditionalExpansion expand_conditional_props(const literal::LiteralValue& props,
                                              size_t limit = kMaxConditionalCombinations);

// How numbers compare inside the two value relations below.
enum class NumberEquality : uint8_t {
  Numeric,  // as JavaScript: 0 equals -0, NaN equals nothing
  Bits,     // by the 64-bit pattern: 0 differs from -0, a NaN equals the same NaN
};

// Structural equality of two values, and a hash that agrees with it; neither
// recurses on the native stack.
bool literal_equal(const literal::LiteralValue& a, const literal::LiteralValue& b, NumberEquality numbers);
uint64_t literal_hash(const literal::LiteralValue& value, NumberEquality numbers, uint64_t seed);

// The trace event "transform_cache_store" of a result about to be stored in
// a cache holding `length` of at most `capacity` entries.
void log_transform_cache_store(std::string_view cache, std::string_view target, size_t length, size_t capacity);

}  // namespace korvo::compiler
