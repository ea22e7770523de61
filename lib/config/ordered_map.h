// The two map shapes of the configuration records: insertion-ordered maps
// (token trees, extra keys, variants) and maps sorted by the UTF-8 bytes of
// their names (conditions, utilities, patterns, recipes, themes).
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo::config {

// Sorted by name: std::string compares through char_traits<char>, which orders
// by unsigned bytes, so a proper prefix comes first and "B" < "a". std::map
// (unlike a btree) also accepts a value type that is still incomplete, which
// the recursive ConditionQuery needs.
template <class V>
using SortedMap = std::map<std::string, V, std::less<>>;

// Keeps entries in insertion order. Lookups are linear: these maps are walked,
// not searched, and they are filled from JSON objects, whose keys are already
// unique, through `append`.
template <class V>
class OrderedMap {
 public:
  using value_type = std::pair<std::string, V>;
  using iterator = typename std::vector<value_type>::iterator;
  using const_iterator = typename std::vector<value_type>::const_iterator;

  OrderedMap() = default;

  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  void reserve(size_t n) { entries_.reserve(n); }
  void clear() { entries_.clear(); }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  const value_type& operator[](size_t i) const { return entries_[i]; }
  value_type& operator[](size_t i) { return entries_[i]; }

  iterator find(std::string_view key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == key) return it;
    }
    return entries_.end();
  }
  const_iterator find(std::string_view key) const {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->first == key) return it;
    }
    return entries_.end();
  }
  bool contains(std::string_view key) const { return find(key) != end(); }
  const V* get(std::string_view key) const {
    auto it = find(key);
    return it == end() ? nullptr : &it->second;
  }

  // A name already present keeps its place and takes the new value.
  void insert_or_assign(std::string key, V value) {
    auto it = find(key);
    if (it != end()) {
      it->second = std::move(value);
    } else {
      entries_.emplace_back(std::move(key), std::move(value));
    }
  }

  // For a key known to be new (the keys of one JSON object are unique).
  void append(std::string key, V value) { entries_.emplace_back(std::move(key), std::move(value)); }

  // A hidden friend rather than a defaulted member: it is instantiated only
  // when used, so a value type that contains this map may still be incomplete.
  friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

 private:
  std::vector<value_type> entries_;
};

}  // namespace korvo::config
