// The two least-recently-used caches of JavaScript transform results that a
// compiler keeps, so that the same pattern props or utility value crosses
// into JavaScript once while its registration stands; their keys, with the
// size budget of pattern keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "lib/compiler/callback_support.h"
#include "lib/encoder/atom.h"
#include "lib/literal/literal_value.h"

namespace korvo::compiler {

inline constexpr size_t kTransformCacheCapacity = 4096;

struct PatternCacheKey {
  std::string callback_id;
  std::string pattern;
  literal::LiteralValue props;  // numbers compared by their bits
};

struct UtilityCacheKey {
  std::string callback_id;
  std::string utility;
  encoder::AtomValue raw;  // the value as written; the resolved value is not part of the key
};

bool keys_equal(const PatternCacheKey& a, const PatternCacheKey& b);
bool keys_equal(const UtilityCacheKey& a, const UtilityCacheKey& b);
uint64_t key_hash(const PatternCacheKey& key, uint64_t seed);
uint64_t key_hash(const UtilityCacheKey& key, uint64_t seed);

// The key of a pattern call, or none when the props do not fit the budget.
std::optional<PatternCacheKey> make_pattern_key(std::string_view callback_id, std::string_view pattern,
                                                const literal::LiteralValue& props);
UtilityCacheKey make_utility_key(std::string_view callback_id, std::string_view utility, const encoder::AtomValue& raw);

// At most `capacity` entries; a lookup that finds one makes it the most
// recently used, and a new key in a full cache pushes out the least recently
// used. The table is sized for the full capacity up front.
template <class Key, class Value>
class LruCache {
 public:
  explicit LruCache(uint64_t seed, size_t capacity = kTransformCacheCapacity) : seed_(seed), capacity_(capacity) {
    index_.reserve(capacity);
  }
  LruCache(const LruCache&) = delete;
  LruCache& operator=(const LruCache&) = delete;

  const Value* get(const Key& key) {
    const auto it = index_.find(Ref{&key, key_hash(key, seed_)});
    if (it == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, it->second);
    return &it->second->value;
  }

  void put(Key key, Value value) {
    const uint64_t hash = key_hash(key, seed_);
    const auto it = index_.find(Ref{&key, hash});
    if (it != index_.end()) {
      it->second->value = std::move(value);
      order_.splice(order_.begin(), order_, it->second);
      return;
    }
    if (order_.size() >= capacity_ && !order_.empty()) {
      index_.erase(Ref{&order_.back().key, order_.back().hash});
      order_.pop_back();
    }
    order_.push_front(Node{std::move(key), std::move(value), hash});
    index_.emplace(Ref{&order_.front().key, hash}, order_.begin());
  }

  void clear() {
    index_.clear();
    order_.clear();
  }
  size_t size() const { return order_.size(); }
  size_t capacity() const { return capacity_; }

 private:
  struct Node {
    Key key;
    Value value;
    uint64_t hash;
  };
  // The map refers to the key stored in its node, so that no key is held twice.
  struct Ref {
    const Key* key;
    uint64_t hash;
  };
  struct RefHash {
    size_t operator()(const Ref& r) const { return static_cast<size_t>(r.hash); }
  };
  struct RefEq {
    bool operator()(const Ref& a, const Ref& b) const { return a.hash == b.hash && keys_equal(*a.key, *b.key); }
  };

  uint64_t seed_;
  size_t capacity_;
  std::list<Node> order_;  // most recently used first
  absl::flat_hash_map<Ref, typename std::list<Node>::iterator, RefHash, RefEq> index_;
};

// A pattern result may be "no result" (the transform returned null); a
// utility result is always a style object.
using PatternCache = LruCache<PatternCacheKey, std::optional<literal::LiteralValue>>;
using UtilityCache = LruCache<UtilityCacheKey, literal::LiteralValue>;

struct TransformCaches {
  TransformCaches();
  UtilityCache utility;
  PatternCache pattern;
};

}  // namespace korvo::compiler
