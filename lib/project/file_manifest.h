// The stored files in path-byte order with their content hashes, kept in step
// with every store and removal, so that a build's manifest costs a copy of the
// hashes instead of a walk over the file table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/project/definition_store.h"

namespace korvo::project {

struct FileHash {
  std::string path;
  uint64_t hash = 0;
  bool operator==(const FileHash&) const = default;
};
// The same manifest without a copy of each path: the sorted paths are shared
// by every manifest made while the set of stored paths stays the same.
class FileManifest {
 public:
  using Paths = std::shared_ptr<const std::vector<std::string>>;
  FileManifest() = default;
  FileManifest(Paths paths, std::vector<uint64_t> hashes) : paths_(std::move(paths)), hashes_(std::move(hashes)) {}

  size_t size() const { return hashes_.size(); }
  bool empty() const { return hashes_.empty(); }
  std::string_view path(size_t i) const { return (*paths_)[i]; }
  uint64_t hash(size_t i) const { return hashes_[i]; }
  const Paths& paths() const { return paths_; }
  std::span<const uint64_t> hashes() const { return hashes_; }

  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = FileHash;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = FileHash;
    Iterator() = default;
    Iterator(const FileManifest* manifest, size_t at) : manifest_(manifest), at_(at) {}
    FileHash operator*() const { return FileHash{std::string(manifest_->path(at_)), manifest_->hash(at_)}; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++at_;
      return before;
    }
    bool operator==(const Iterator&) const = default;

   private:
    const FileManifest* manifest_ = nullptr;
    size_t at_ = 0;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, size()); }

 private:
  Paths paths_;
  std::vector<uint64_t> hashes_;
};

// The sorted paths with each one's hash and whether its entry holds
// diagnostics. A change of a known path costs a binary search; a path new to
// the sorted list waits in a side table (or a list, when new to the project)
// and a removed one is only marked, until the next manifest merges them in.
class FileManifestIndex {
 public:
  // The path is stored (again) with this hash. `new_path`: the index holds no
  // version of it (the file table has just gained it), so it waits in a list
  // instead of a table, as a batch's new paths do one after another.
  void set(std::string_view path, uint64_t hash, bool has_diagnostics, bool new_path = false);
  void erase(std::string_view path);
  void clear();

  size_t size() const { return (paths_ ? paths_->size() - absent_ : 0) + pending_.size() + appended_.size(); }
  FileManifest manifest() const;
  // The stored paths whose entries hold diagnostics, in byte order.
  std::vector<std::string_view> paths_with_diagnostics() const;

 private:
  struct Pending {
    uint64_t hash = 0;
    bool has_diagnostics = false;
  };
  static constexpr uint8_t kPresent = 1;
  static constexpr uint8_t kDiagnostics = 2;

  size_t find(std::string_view path) const;  // the place in `paths_`, or npos
  // Moves the listed new paths into the side table, for a path to be found there.
  void index_appended() const;
  // Merges the waiting paths in and drops the removed ones.
  void compact() const;

  // Shared with the manifests made from it, so never changed once made.
  mutable std::shared_ptr<const std::vector<std::string>> paths_;
  mutable std::vector<uint64_t> hashes_;
  mutable std::vector<uint8_t> flags_;
  mutable size_t absent_ = 0;
  mutable size_t with_diagnostics_ = 0;
  mutable PathMap<Pending> pending_;
  // Waiting too, none of them in `pending_`.
  mutable std::vector<std::pair<std::string, Pending>> appended_;
};

}  // namespace korvo::project
