// Hash maps and sets keyed by owned text and looked up by std::string_view.
// (This Abseil build has its own string_view type, so plain std::string keys
// take no std::string_view lookups.)
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/hash/hash.h"
#include "absl/strings/string_view.h"

namespace korvo {

struct TextHash {
  using is_transparent = void;
  // Through Abseil's own string hash: faster than std::hash's.
  size_t operator()(std::string_view s) const { return absl::Hash<absl::string_view>{}({s.data(), s.size()}); }
};

struct TextEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};

template <class V>
using TextMap = absl::flat_hash_map<std::string, V, TextHash, TextEq>;
using TextSet = absl::flat_hash_set<std::string, TextHash, TextEq>;

// A cheap "certainly absent" answer before a hash lookup: for each first
// byte (its low six bits) the lengths (up to 31) that texts starting with it
// have. It only grows, so it stays true for every text ever added; sets that
// are asked mostly for texts they do not hold answer those in a few steps.
class TextShapeFilter {
 public:
  void add(std::string_view text) { bits_[slot(text)] |= bit(text); }
  bool may_contain(std::string_view text) const { return (bits_[slot(text)] & bit(text)) != 0; }
  void clear() { bits_.fill(0); }

 private:
  static size_t slot(std::string_view t) { return t.empty() ? 0 : static_cast<unsigned char>(t.front()) & 63u; }
  static uint32_t bit(std::string_view t) { return uint32_t{1} << std::min<size_t>(t.size(), 31); }
  std::array<uint32_t, 64> bits_{};
};

// A text map whose lookups of absent keys are answered by a TextShapeFilter.
// Entries are only added and read; the filter sees every key added.
template <class V>
class FilteredTextMap {
 public:
  using Map = TextMap<V>;
  using key_type = typename Map::key_type;
  using mapped_type = typename Map::mapped_type;
  using value_type = typename Map::value_type;
  using const_iterator = typename Map::const_iterator;

  template <class K, class M>
  std::pair<typename Map::iterator, bool> insert_or_assign(K&& key, M&& value) {
    filter_.add(key);
    return map_.insert_or_assign(std::forward<K>(key), std::forward<M>(value));
  }
  const_iterator find(std::string_view key) const { return filter_.may_contain(key) ? map_.find(key) : map_.end(); }
  bool contains(std::string_view key) const { return filter_.may_contain(key) && map_.contains(key); }
  const_iterator begin() const { return map_.begin(); }
  const_iterator end() const { return map_.end(); }
  size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }

 private:
  Map map_;
  TextShapeFilter filter_;
};

}  // namespace korvo
