// A string-keyed map that many threads may read and fill at once: sharded, each
// shard behind a reader-writer lock held only for one map operation.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "absl/container/flat_hash_map.h"

namespace korvo::resolver {

// Lets the maps be searched with a std::string_view key without a copy.
struct StringViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};
struct StringViewEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

template <class V>
class ConcurrentMap {
 public:
  // `read(entry)` under a shared lock, when `key` is present.
  template <class F>
  auto find(std::string_view key, F&& read) const -> std::optional<std::invoke_result_t<F, const V&>> {
    const Shard& shard = shard_for(key);
    std::shared_lock lock(shard.mutex);
    auto it = shard.map.find(key);
    if (it == shard.map.end()) return std::nullopt;
    return read(it->second);
  }

  std::optional<V> find(std::string_view key) const {
    return find(key, [](const V& value) { return value; });
  }

  // `write(entry)` under the exclusive lock, the entry made default first when absent.
  template <class F>
  auto update(std::string_view key, F&& write) {
    Shard& shard = shard_for(key);
    std::unique_lock lock(shard.mutex);
    auto it = shard.map.find(key);
    if (it == shard.map.end()) it = shard.map.emplace(std::string(key), V{}).first;
    return write(it->second);
  }

  // Keeps the value that another thread stored first, and returns the kept one.
  V insert(std::string_view key, V value) {
    Shard& shard = shard_for(key);
    std::unique_lock lock(shard.mutex);
    auto [it, inserted] = shard.map.try_emplace(std::string(key), std::move(value));
    return it->second;
  }

  void clear() {
    for (Shard& shard : shards_) {
      // Values are released after the lock, so a slow destructor blocks nobody.
      Map old;
      {
        std::unique_lock lock(shard.mutex);
        old.swap(shard.map);
      }
    }
  }

  size_t size() const {
    size_t n = 0;
    for (const Shard& shard : shards_) {
      std::shared_lock lock(shard.mutex);
      n += shard.map.size();
    }
    return n;
  }

 private:
  using Map = absl::flat_hash_map<std::string, V, StringViewHash, StringViewEq>;
  static constexpr size_t kShards = 16;
  struct Shard {
    mutable std::shared_mutex mutex;
    Map map;
  };

  // Paths share long prefixes, so the shard comes from the length and the last
  // bytes: cheap, and independent of the hash that picks slots inside a shard.
  static size_t shard_index(std::string_view key) {
    uint64_t h = 0xcbf29ce484222325ull ^ key.size();
    std::string_view tail = key.substr(key.size() > 16 ? key.size() - 16 : 0);
    for (char c : tail) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return h >> 60;
  }
  Shard& shard_for(std::string_view key) { return shards_[shard_index(key)]; }
  const Shard& shard_for(std::string_view key) const { return shards_[shard_index(key)]; }

  std::array<Shard, kShards> shards_;
};

}  // namespace korvo::resolver
