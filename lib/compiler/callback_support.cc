/*
 * Prepares calls to JavaScript transforms: it maps called names to callback ids, copies props
 * under a cost budget, expands conditional values into combinations, and compares and hashes
 * literal values. Expansion rests on the last two, since DistinctList finds candidates by
 * literal_hash and settles them with literal_equal, so a change to one relation must be matched in
 * the other. Collecting, substituting and expanding recurse under a depth counter, while the
 * budget walk and the hash keep their own work stack. Expansion state lives for a single call.
 */
#include "lib/compiler/callback_support.h"

#include <bit>
#include <utility>
#include <variant>

#include "absl/container/flat_hash_map.h"
#include "lib/config/model_queries.h"
#include "lib/shared/content_hash.h"
#include "lib/shared/limits.h"
#include "lib/tracing/tracing.h"

namespace korvo::compiler {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;
using Kind = LiteralValue::Kind;

// The returned view points into the text of `ref`, so callers copy it before storing. A missing
// reference, another kind and a missing id all give none.
std::optional<std::string_view> js_callback(const std::optional<config::CallbackRef>& ref) {
  if (!ref || ref->kind != "js-callback" || !ref->id) return std::nullopt;
  return *ref->id;
}

// Meant for arrays and conditionals; anything that is not an array is read through its branches.
std::span<const LiteralValue> children(const LiteralValue& value) {
  return value.is_array() ? value.items() : value.branches();
}

// ---- conditional expansion; every walk enters only subtrees that hold a
// conditional, and stops at the nesting bound (the rest stays as it is).

void collect_conditionals(const LiteralValue& value, std::vector<const LiteralValue*>& out, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded() || !value.has_conditional()) return;
  // A conditional is recorded without entering its alternatives. Conditionals nested in them
  // surface once an alternative has been substituted, and the next round of expand_into collects
  // them. The recorded pointers lead into `value`, which must outlive them.
  if (value.is_conditional()) {
    out.push_back(&value);
    return;
  }
  if (value.is_object()) {
    for (const LiteralEntry& entry : value.entries()) collect_conditionals(entry.value, out, depth);
  } else if (value.is_array()) {
    for (const LiteralValue& item : value.items()) collect_conditionals(item, out, depth);
  }
}

// A copy of `value` in which the conditional `chosen` becomes `alternative`
// and every other one its first alternative (null without one).
LiteralValue substitute(const LiteralValue& value, const LiteralValue* chosen, const LiteralValue& alternative,
                        uint32_t& depth) {
  DepthGuard guard(depth);
  // A subtree past the nesting bound is copied unchanged, so the result may still hold
  // conditionals there.
  if (guard.exceeded() || !value.has_conditional()) return value;
  if (value.is_conditional()) {
    // The match is by address, which keeps two equal conditionals in one value apart. `chosen`
    // must therefore come from collect_conditionals on this same value, not on a copy.
    if (&value == chosen) return alternative;
    // The first alternative is taken as it is and may itself hold conditionals, so the caller has
    // to check the result again.
    return value.branches().empty() ? LiteralValue::null() : value.branches().front();
  }
  if (value.is_object()) {
    std::vector<LiteralEntry> entries;
    entries.reserve(value.entries().size());
    for (const LiteralEntry& entry : value.entries()) {
      entries.push_back(LiteralEntry{entry.key, substitute(entry.value, chosen, alternative, depth)});
    }
    return LiteralValue::object(std::move(entries));
  }
  // What remains here is an array, because a scalar holds no conditional and has already returned.
  std::vector<LiteralValue> items;
  items.reserve(value.items().size());
  for (const LiteralValue& item : value.items()) items.push_back(substitute(item, chosen, alternative, depth));
  return LiteralValue::array(std::move(items));
}

// The distinct values of a list, in order of first appearance, found by hash.
class DistinctList {
 public:
  // False when an equal value is already held.
  bool add(LiteralValue value) {
    // Hashing and comparing must use the same number relation, or equal values such as 0 and -0
    // could land in different buckets and both be kept.
    const uint64_t hash = literal_hash(value, NumberEquality::Numeric, 0);
    auto& bucket = by_hash_[hash];
    // Buckets hold indexes because values_ moves its elements when it grows. A value containing
    // NaN equals nothing and is added each time it turns up; the caps in expand_into still bound
    // the lists.
    for (size_t index : bucket) {
      if (literal_equal(values_[index], value, NumberEquality::Numeric)) return false;
    }
    bucket.push_back(values_.size());
    values_.push_back(std::move(value));
    return true;
  }
  std::vector<LiteralValue> take() && { return std::move(values_); }
  size_t size() const { return values_.size(); }

 private:
  std::vector<LiteralValue> values_;
  absl::flat_hash_map<uint64_t, std::vector<size_t>> by_hash_;
};

// Expanding a value a second time adds nothing the first time did not, so
// each distinct value is expanded once; without that, sibling conditionals
// whose first alternatives nest further ones are expanded again and again.
struct Expansion {
  // Finished props, in the order they were first reached.
  DistinctList out;
  // Intermediate values that still hold a conditional; they are remembered here and never
  // returned.
  DistinctList expanded;
  size_t limit = 0;
  bool capped = false;
};

// Works depth first: one conditional is replaced by one alternative, and the copy is expanded
// fully before the next alternative is tried. This gives the results their order of first
// appearance.
void expand_into(const LiteralValue& props, Expansion& state, uint32_t& depth) {
  if (state.capped) return;
  DepthGuard guard(depth);
  std::vector<const LiteralValue*> conditionals;
  // Counts nesting inside this one value and so starts at zero, whereas `depth` counts rounds of
  // expansion.
  uint32_t walk_depth = 0;
  // Past the round limit nothing is collected, so the props are stored below with their remaining
  // conditionals.
  if (!guard.exceeded()) collect_conditionals(props, conditionals, walk_depth);
  // Stays false when the conditionals found have no alternatives at all; such props are kept
  // unchanged, not turned to null.
  bool any = false;
  for (const LiteralValue* conditional : conditionals) {
    for (const LiteralValue& alternative : conditional->branches()) {
      any = true;
      uint32_t copy_depth = 0;
      LiteralValue next = substitute(props, conditional, alternative, copy_depth);
      if (next.has_conditional()) {
        // Every distinct intermediate value leads to a result of its own
        // or shares one; a bound on both keeps hostile props cheap.
        if (state.expanded.size() >= state.limit * 4) {
          state.capped = true;
          return;
        }
        // Adds a copy, since `next` is still needed for the recursive call.
        if (!state.expanded.add(next)) continue;
      }
      expand_into(next, state, depth);
      if (state.capped) return;
    }
  }
  if (any) return;
  state.out.add(props);
  // Tested after the add, so exactly `limit` results pass and one more caps; a repeated result
  // does not count.
  if (state.out.size() > state.limit) state.capped = true;
}

// ---- equality and hashing without recursion.

uint64_t number_bits(double number, NumberEquality numbers) {
  // Values that compare equal must hash alike, and this test is true for both signs of zero, whose
  // bit patterns differ.
  if (numbers == NumberEquality::Numeric && number == 0) return 0;  // -0 hashes as 0
  return std::bit_cast<uint64_t>(number);
}

}  // namespace

CallbackIds pattern_transform_callbacks(const config::SortedMap<config::PatternConfig>& patterns) {
  CallbackIds out;
  for (const auto& [name, pattern] : patterns) {
    const std::optional<std::string_view> id = js_callback(pattern.transform);
    if (!id) continue;
    const std::string text(*id);
    out.insert_or_assign(name, text);
    out.insert_or_assign(config::capitalize_first(name), text);
    if (pattern.jsx_name) out.insert_or_assign(*pattern.jsx_name, text);
    for (const config::JsxSpecifier& entry : pattern.jsx) {
      // Entries that are not plain text, such as a regex, give no key, since the map is looked up
      // by exact name.
      if (const auto* jsx_name = std::get_if<std::string>(&entry)) out.insert_or_assign(*jsx_name, text);
    }
  }
  return out;
}

CallbackIds utility_transform_callbacks(const config::SortedMap<config::UtilityConfig>& utilities) {
  CallbackIds out;
  for (const auto& [name, utility] : utilities) {
    // Only the transform is looked at; a callback under the utility's values adds nothing.
    if (const std::optional<std::string_view> id = js_callback(utility.transform)) {
      out.insert_or_assign(name, std::string(*id));
    }
  }
  return out;
}

std::optional<LiteralValue> clone_value_within_budget(const LiteralValue& value, size_t& budget) {
  // Charging is a running sum that must stay within the budget at every step,
  // which is the same as the total staying within it; the walk stops early.
  size_t left = budget;
  // Comparing before subtracting keeps the unsigned count from wrapping. Charges go to `left`, so
  // a failed call leaves the caller's budget untouched.
  const auto charge = [&left](size_t units) {
    if (left < units) return false;
    left -= units;
    return true;
  };
  // An explicit stack keeps the depth of the value off the native stack. As an example, {"k":
  // "ab"} costs 1 for the object, 1 for the key, 1 for the string node and 2 for its bytes, 5 in
  // all.
  std::vector<const LiteralValue*> work{&value};
  while (!work.empty()) {
    const LiteralValue* node = work.back();
    work.pop_back();
    if (!charge(1)) return std::nullopt;
    switch (node->kind()) {
      case Kind::String:
        if (!charge(node->as_string().size())) return std::nullopt;
        break;
      case Kind::TokenValue:
        if (!charge(node->token_path().size() + node->token_value().size())) return std::nullopt;
        break;
      case Kind::Object:
        // Pushed in reverse so that the first entry is visited first. The total does not depend on
        // this order, only the point at which an oversized walk stops.
        for (auto it = node->entries().rbegin(); it != node->entries().rend(); ++it) work.push_back(&it->value);
        for (const LiteralEntry& entry : node->entries()) {
          if (!charge(entry.key.size())) return std::nullopt;
        }
        break;
      case Kind::Array:
      case Kind::Conditional: {
        const std::span<const LiteralValue> items = children(*node);
        for (auto it = items.rbegin(); it != items.rend(); ++it) work.push_back(&*it);
        break;
      }
      case Kind::Number:
      case Kind::Bool:
      case Kind::Null: break;
    }
  }
  budget = left;
  // The copy is made only now, when the whole value is known to fit.
  return value;
}

ConditionalExpansion expand_conditional_props(const LiteralValue& props, size_t limit) {
  // Plain props skip the machinery, and the limit is not consulted for them.
  if (!props.has_conditional()) return {{props}, false};
  Expansion state;
  state.limit = limit;
  uint32_t depth = 0;
  expand_into(props, state, depth);
  if (state.capped) return {{}, true};
  return {std::move(state.out).take(), false};
}

bool literal_equal(const LiteralValue& a, const LiteralValue& b, NumberEquality numbers) {
  if (numbers == NumberEquality::Numeric) return literal::literal_value_eq(a, b);
  return literal::literal_value_eq(
      a, b, [](double x, double y) { return std::bit_cast<uint64_t>(x) == std::bit_cast<uint64_t>(y); });
}

uint64_t literal_hash(const LiteralValue& value, NumberEquality numbers, uint64_t seed) {
  StableHasher h;
  h.add(seed);
  std::vector<const LiteralValue*> work{&value};
  while (!work.empty()) {
    const LiteralValue* node = work.back();
    work.pop_back();
    // The kind goes in ahead of the content, so a string and a token value with the same text feed
    // the hash differently.
    h.add(static_cast<uint64_t>(node->kind()));
    switch (node->kind()) {
      case Kind::String: h.add_text(node->as_string()); break;
      case Kind::TokenValue:
        h.add_text(node->token_path());
        h.add_text(node->token_value());
        break;
      case Kind::Number: h.add(number_bits(node->as_number(), numbers)); break;
      case Kind::Bool: h.add(node->as_bool() ? 1 : 0); break;
      case Kind::Null: break;
      case Kind::Object:
        // Child counts mark where a container ends: [[1],2] and [[1,2]] hold the same scalars but
        // feed different counts.
        h.add(node->entries().size());
        for (auto it = node->entries().rbegin(); it != node->entries().rend(); ++it) {
          // Keys go in from last to first, ahead of the values. Any fixed order would do, but
          // changing it changes the resulting hashes.
          h.add_text(it->key);
          work.push_back(&it->value);
        }
        break;
      case Kind::Array:
      case Kind::Conditional: {
        const auto items = children(*node);
        h.add(items.size());
        for (auto it = items.rbegin(); it != items.rend(); ++it) work.push_back(&*it);
        break;
      }
    }
  }
  return h.finish();
}

void log_transform_cache_store(std::string_view cache, std::string_view target, size_t length, size_t capacity) {
  // The event describes the cache after the store. With capacity 4, a length of 3 gives 4 entries
  // and no eviction; a length of 4 also gives 4, with one entry evicted.
  const uint64_t entries = std::min<uint64_t>(capacity, static_cast<uint64_t>(length) + 1);
  KORVO_EVENT(tracing::Level::Trace, "korvocss_compiler::callbacks", "transform_cache_store", {"cache", cache},
              {"action", "store"}, {"target", target}, {"entries", entries}, {"evicted", length == capacity});
}

}  // namespace korvo::compiler
