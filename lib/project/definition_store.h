// One family of named definitions the project keeps (recipes, view
// transitions, position-try rules, keyframes): what parsed files define, keyed
// by (path, call start); what restored build information brings per name; and
// the combined snapshot that CSS output reads. Every change of a family goes
// through its store, so no part of it can be forgotten when a file goes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/btree_map.h"
#include "absl/container/flat_hash_map.h"
#include "absl/container/inlined_vector.h"
#include "lib/shared/content_hash.h"
#include "lib/system/usage_index.h"

namespace korvo::project {

// Path-keyed tables hash with the content hash: fixed in every run, and
// looked up by a borrowed view without building a key.
struct PathHash {
  using is_transparent = void;
  size_t operator()(std::string_view path) const { return static_cast<size_t>(content_hash(path)); }
};
struct PathEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return a == b; }
};
template <class V>
using PathMap = absl::flat_hash_map<std::string, V, PathHash, PathEq>;

// (source text or path, 32-bit position): ordered by the text's bytes, then
// the position.
using SourceKey = std::pair<std::string, uint32_t>;
template <class V>
using DefinitionMap = absl::btree_map<SourceKey, V>;
using StartList = absl::InlinedVector<uint32_t, 4>;

// The definitions that parsed files make, one per (path, call start), with
// the starts of each path so that a file's definitions leave without a scan.
template <class V>
class DefinitionIndex {
 public:
  // Replaces a definition stored at the same place.
  void define(std::string_view path, uint32_t start, V value) {
    auto [it, inserted] = by_source_.insert_or_assign(SourceKey{std::string(path), start}, std::move(value));
    if (inserted) starts_[path].push_back(start);
  }

  // True when the path had a definition.
  bool remove_file(std::string_view path) {
    // Most projects define nothing inline: no hashing of the path then.
    if (starts_.empty()) return false;
    auto it = starts_.find(path);
    if (it == starts_.end()) return false;
    const StartList removed = std::move(it->second);
    starts_.erase(it);
    SourceKey key{std::string(path), 0};
    for (uint32_t start : removed) {
      key.second = start;
      by_source_.erase(key);
    }
    return !removed.empty();
  }

  void clear() {
    by_source_.clear();
    starts_.clear();
  }

  const DefinitionMap<V>& by_source() const { return by_source_; }
  // The call starts of the path's definitions, in the order first stored.
  std::span<const uint32_t> starts(std::string_view path) const {
    auto it = starts_.find(path);
    if (it == starts_.end()) return {};
    return {it->second.data(), it->second.size()};
  }
  const PathMap<StartList>& starts_by_path() const { return starts_; }
  bool empty() const { return by_source_.empty(); }
  size_t size() const { return by_source_.size(); }

 private:
  DefinitionMap<V> by_source_;
  PathMap<StartList> starts_;
};

inline bool restored_value_empty(const system::EncodedRecipeSnapshot& r) {
  return r.base.empty() && r.variants.empty() && r.compounds.empty() && r.atomic.empty();
}
template <class T>
bool restored_value_empty(const std::vector<T>& list) {
  return list.empty();
}

// Parsed definitions of `Parsed`, restored values of `Restored` per name
// (paths in the order each first received one) and the snapshot slot.
template <class Parsed, class Restored = std::vector<Parsed>, class Snapshot = std::vector<Parsed>>
class DefinitionStore {
 public:
  void define(std::string_view path, uint32_t start, Parsed value) { parsed_.define(path, start, std::move(value)); }
  // Only what parsing stored: a restored value under the same name stays,
  // since parsing never writes restored values.
  bool remove_file(std::string_view path) { return parsed_.remove_file(path); }

  // A non-empty value replaces the name's, which keeps its place in the
  // order; an empty value removes the name. Drops the snapshot either way.
  void restore(std::string_view path, Restored value) {
    snapshot_.reset();
    if (restored_value_empty(value)) {
      if (auto it = restored_.find(path); it != restored_.end()) restored_.erase(it);
      restored_paths_.erase(std::remove(restored_paths_.begin(), restored_paths_.end(), path), restored_paths_.end());
      return;
    }
    auto it = restored_.find(path);
    if (it == restored_.end()) {
      restored_paths_.emplace_back(path);
      restored_.emplace(std::string(path), std::move(value));
    } else {
      it->second = std::move(value);
    }
  }

  // A store holding only this one's restored values, for a scratch project.
  DefinitionStore restored_copy() const {
    DefinitionStore copy;
    copy.restored_ = restored_;
    copy.restored_paths_ = restored_paths_;
    return copy;
  }

  // The restored values in the order their names first received one.
  template <class F>
  void for_each_restored(F&& visit) const {
    if (restored_.empty()) return;
    for (const std::string& path : restored_paths_) {
      if (auto it = restored_.find(path); it != restored_.end()) visit(std::string_view(path), it->second);
    }
  }
  const Restored* restored(std::string_view path) const {
    auto it = restored_.find(path);
    return it == restored_.end() ? nullptr : &it->second;
  }
  const std::vector<std::string>& restored_paths() const { return restored_paths_; }
  bool has_restored() const { return !restored_.empty(); }

  const DefinitionIndex<Parsed>& parsed() const { return parsed_; }

  // The snapshot as last built; empty after any change of the project.
  const std::optional<Snapshot>& snapshot() const { return snapshot_; }
  const Snapshot& keep_snapshot(Snapshot built) { return snapshot_.emplace(std::move(built)); }
  void invalidate() { snapshot_.reset(); }

  void clear() {
    parsed_.clear();
    restored_.clear();
    restored_paths_.clear();
    snapshot_.reset();
  }
  bool empty() const { return parsed_.empty() && restored_.empty(); }

 private:
  DefinitionIndex<Parsed> parsed_;
  PathMap<Restored> restored_;
  std::vector<std::string> restored_paths_;
  std::optional<Snapshot> snapshot_;
};

}  // namespace korvo::project
