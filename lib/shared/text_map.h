// Hash maps and sets keyed by owned text and looked up by std::string_view.
// (This Abseil build has its own string_view type, so plain std::string keys
// take no std::string_view lookups.)
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/hash/hash.h"
#include "absl/strings/string_view.h"
#include "lib/shared/text.h"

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

// Texts in the order first met, each once. A short list is searched; one that
// grows past a few texts gets an index, so that adding many stays linear.
class UniqueTexts {
 public:
  UniqueTexts() = default;
  UniqueTexts(std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts) insert(t);
  }

  // Whether `text` was new.
  bool insert(std::string_view text) {
    if (items_.size() < kIndexFrom) {
      if (std::find(items_.begin(), items_.end(), text) != items_.end()) return false;
    } else {
      if (index_.empty()) index_.insert(items_.begin(), items_.end());
      if (!index_.emplace(text).second) return false;
    }
    items_.emplace_back(text);
    return true;
  }
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  std::vector<std::string>::const_iterator begin() const { return items_.begin(); }
  std::vector<std::string>::const_iterator end() const { return items_.end(); }
  void clear() {
    items_.clear();
    index_.clear();
  }
  // The texts, leaving the list empty.
  std::vector<std::string> take() {
    std::vector<std::string> out = std::move(items_);
    clear();
    return out;
  }
  bool operator==(const UniqueTexts& other) const { return items_ == other.items_; }

 private:
  static constexpr size_t kIndexFrom = 16;
  std::vector<std::string> items_;
  TextSet index_;  // every text, once there are kIndexFrom
};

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

// Exact lookups of texts of at most eight bytes (most style keys and
// condition names): each is held as one word and its length, so a lookup
// compares two integers instead of hashing and comparing bytes. A value
// found lives until the next insert.
template <class V>
class ShortTextTable {
 public:
  static constexpr size_t kMaxSize = 8;
  static bool fits(std::string_view text) { return text.size() <= kMaxSize; }

  // `text` must fit.
  const V* find(std::string_view text) const {
    if (slots_.empty()) return nullptr;
    const uint64_t word = pack(text);
    const auto size = static_cast<uint8_t>(text.size());
    const size_t mask = slots_.size() - 1;
    for (size_t i = slot_of(word, size, mask);; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.size == kEmpty) return nullptr;
      if (s.word == word && s.size == size) return &s.value;
    }
  }
  // `text` must fit.
  void insert_or_assign(std::string_view text, V value) {
    if ((count_ + 1) * 2 > slots_.size()) grow();
    place(pack(text), static_cast<uint8_t>(text.size()), std::move(value));
  }
  void clear() {
    slots_.clear();
    count_ = 0;
  }

 private:
  static constexpr uint8_t kEmpty = 0xff;
  struct Slot {
    uint64_t word = 0;
    uint8_t size = kEmpty;
    V value{};
  };

  static uint64_t pack(std::string_view text) { return pack_short_text(text); }
  static size_t slot_of(uint64_t word, uint8_t size, size_t mask) {
    return static_cast<size_t>(((word + size) * 0x9e3779b97f4a7c15ULL) >> 40) & mask;
  }
  void place(uint64_t word, uint8_t size, V value) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = slot_of(word, size, mask);; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.size == kEmpty) {
        s = Slot{word, size, std::move(value)};
        ++count_;
        return;
      }
      if (s.word == word && s.size == size) {
        s.value = std::move(value);
        return;
      }
    }
  }
  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(16, old.size() * 2), Slot{});
    count_ = 0;
    for (Slot& s : old) {
      if (s.size != kEmpty) place(s.word, s.size, std::move(s.value));
    }
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

// A text map whose lookups of absent keys are answered by a TextShapeFilter,
// and of short keys by a ShortTextTable. Entries are only added and read;
// the filter and the table see every key added.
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
    auto result = map_.insert_or_assign(std::forward<K>(key), std::forward<M>(value));
    if (ShortTextTable<V>::fits(result.first->first)) short_.insert_or_assign(result.first->first, result.first->second);
    return result;
  }
  const_iterator find(std::string_view key) const { return filter_.may_contain(key) ? map_.find(key) : map_.end(); }
  // The value under `key`, or none; what find gives, through the short table
  // where the key fits.
  const V* find_value(std::string_view key) const {
    if (!filter_.may_contain(key)) return nullptr;
    if (ShortTextTable<V>::fits(key)) return short_.find(key);
    const auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  bool contains(std::string_view key) const { return filter_.may_contain(key) && map_.contains(key); }
  const_iterator begin() const { return map_.begin(); }
  const_iterator end() const { return map_.end(); }
  size_t size() const { return map_.size(); }
  bool empty() const { return map_.empty(); }

 private:
  Map map_;
  TextShapeFilter filter_;
  ShortTextTable<V> short_;
};

}  // namespace korvo
