/*
 * Keeps a sorted path list with a hash array and a flag array beside it, index for index, and lets
 * changes wait until someone asks for the list. A listed path is changed in place after a binary
 * search; another one waits in `appended_` or `pending_`. Asking for a manifest first merges what
 * waits into newly built arrays and leaves out the paths marked removed. These merges run inside
 * const methods through mutable members, so const calls on one index write shared state too.
 */
#include "lib/project/file_manifest.h"

#include <algorithm>

namespace korvo::project {
namespace {

// The 8 bytes of `path` from `at`, zero-padded, as one big-endian number:
// unequal numbers order their paths as the texts do.
uint64_t path_word(std::string_view path, size_t at) {
  uint64_t word = 0;
  for (size_t i = 0; i < 8; ++i) {
    word <<= 8;
    // The cast keeps a byte such as 0xff from being sign-extended over the higher bytes. With
    // "/a/bx" and `at` 4 the word is 0x78 followed by seven zero bytes.
    if (at + i < path.size()) word |= static_cast<unsigned char>(path[at + i]);
  }
  return word;
}

// A project's paths share a long folder prefix, and a hash map gives them in
// no order: sorting on the 8 bytes after that prefix settles most comparisons
// with one integer.
template <class Entry>
void sort_by_path(std::vector<Entry>& entries) {
  if (entries.size() < 2) return;
  // A first build's new paths come in the order a scan lists them, already sorted.
  const auto out_of_order = [](const Entry& a, const Entry& b) { return !(a.first < b.first); };
  if (std::adjacent_find(entries.begin(), entries.end(), out_of_order) == entries.end()) return;
  std::string_view first = entries.front().first;
  size_t shared = first.size();
  for (const Entry& entry : entries) {
    const std::string_view path = entry.first;
    if (path.size() >= shared && path.compare(0, shared, first, 0, shared) == 0) continue;
    // `shared` only ever shrinks: "/app/a.ts" followed by "/app/b.ts" takes it from 9 to 5. The
    // four-iterator mismatch also stops at the end of a shorter path.
    shared = static_cast<size_t>(std::mismatch(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(shared),
                                               path.begin(), path.end())
                                     .first -
                                 first.begin());
  }
  struct Keyed {
    uint64_t word;
    uint32_t at;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(entries.size());
  for (size_t i = 0; i < entries.size(); ++i) keyed.push_back({path_word(entries[i].first, shared), static_cast<uint32_t>(i)});
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    // Equal words do not mean equal paths: the text may go on past 8 bytes, or a real NUL may look
    // like padding ("/a/b" and "/a/b\0" both give 0), so the rest is then compared as text.
    if (a.word != b.word) return a.word < b.word;
    return std::string_view(entries[a.at].first).substr(shared) < std::string_view(entries[b.at].first).substr(shared);
  });
  std::vector<Entry> sorted;
  sorted.reserve(entries.size());
  for (const Keyed& k : keyed) sorted.push_back(std::move(entries[k.at]));
  entries = std::move(sorted);
}

}  // namespace

// Also finds a path that was removed but not yet merged out, so callers look at `kPresent` before
// they trust the slot.
size_t FileManifestIndex::find(std::string_view path) const {
  if (!paths_) return std::string_view::npos;
  const std::vector<std::string>& paths = *paths_;
  auto it = std::lower_bound(paths.begin(), paths.end(), path,
                             [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
  if (it == paths.end() || *it != path) return std::string_view::npos;
  return static_cast<size_t>(it - paths.begin());
}

void FileManifestIndex::set(std::string_view path, uint64_t hash, bool has_diagnostics, bool new_path) {
  if (const size_t at = find(path); at != std::string_view::npos) {
    const uint8_t flags = flags_[at];
    // A removed path comes back into its old slot. Its diagnostics left the count when it was
    // erased, so only `absent_` changes here.
    if ((flags & kPresent) == 0) {
      --absent_;
    } else if ((flags & kDiagnostics) != 0) {
      --with_diagnostics_;
    }
    hashes_[at] = hash;
    flags_[at] = kPresent | (has_diagnostics ? kDiagnostics : 0);
  } else if (new_path) {
    // Not checked for an earlier copy: a path passed as new while it already waits would be
    // counted twice by `size()`.
    appended_.emplace_back(std::string(path), Pending{hash, has_diagnostics});
  } else {
    // The path may still wait in the list, where nothing can look it up; without this step it
    // would end up waiting twice.
    index_appended();
    auto [it, inserted] = pending_.try_emplace(path);
    if (!inserted && it->second.has_diagnostics) --with_diagnostics_;
    it->second = Pending{hash, has_diagnostics};
  }
  if (has_diagnostics) ++with_diagnostics_;
}

void FileManifestIndex::erase(std::string_view path) {
  if (const size_t at = find(path); at != std::string_view::npos) {
    const uint8_t flags = flags_[at];
    // A second removal must not raise `absent_` again, as `size()` subtracts it from the list's
    // length.
    if ((flags & kPresent) == 0) return;
    if ((flags & kDiagnostics) != 0) --with_diagnostics_;
    flags_[at] = 0;
    ++absent_;
    return;
  }
  index_appended();
  if (auto it = pending_.find(path); it != pending_.end()) {
    if (it->second.has_diagnostics) --with_diagnostics_;
    pending_.erase(it);
  }
}

void FileManifestIndex::clear() {
  // Lets go of this index's reference only; manifests made earlier keep their list alive.
  paths_.reset();
  hashes_.clear();
  flags_.clear();
  absent_ = 0;
  with_diagnostics_ = 0;
  pending_.clear();
  appended_.clear();
}

void FileManifestIndex::index_appended() const {
  if (appended_.empty()) return;
  pending_.reserve(pending_.size() + appended_.size());
  for (auto& [path, pending] : appended_) pending_.try_emplace(std::move(path), pending);
  appended_.clear();
}

void FileManifestIndex::compact() const {
  if (!paths_) paths_ = std::make_shared<const std::vector<std::string>>();
  // With no path added or removed, the same list stays shared by the next manifest; changed hashes
  // are already in place.
  if (absent_ == 0 && pending_.empty() && appended_.empty()) return;
  // One sorted list of the waiting paths: the side table's join the listed
  // ones (a path waits in one of them only), each moved out of the map, not copied.
  appended_.reserve(appended_.size() + pending_.size());
  for (auto it = pending_.begin(); it != pending_.end();) {
    // The iterator moves on before its node is taken out, and the extracted node gives a key that
    // can be moved from.
    auto node = pending_.extract(it++);
    appended_.emplace_back(std::move(node.key()), node.mapped());
  }
  sort_by_path(appended_);
  const std::vector<std::string>& old = *paths_;
  // Still right here: the side table is empty now and its paths are counted in `appended_`.
  const size_t count = size();
  auto paths = std::make_shared<std::vector<std::string>>();
  paths->reserve(count);
  std::vector<uint64_t> hashes;
  hashes.reserve(count);
  std::vector<uint8_t> flags;
  flags.reserve(count);
  size_t next = 0;
  auto take_old_before = [&](const std::string_view* bound) {
    // A waiting path never equals a listed one, as `set` would have reused its slot, so a strict
    // comparison is enough. A null bound takes all that is left.
    for (; next < old.size() && (bound == nullptr || std::string_view(old[next]) < *bound); ++next) {
      if ((flags_[next] & kPresent) == 0) continue;
      paths->push_back(old[next]);
      hashes.push_back(hashes_[next]);
      flags.push_back(flags_[next]);
    }
  };
  auto take_new = [&](std::string&& path, const Pending& pending) {
    paths->push_back(std::move(path));
    hashes.push_back(pending.hash);
    flags.push_back(kPresent | (pending.has_diagnostics ? kDiagnostics : 0));
  };
  for (auto& [path, pending] : appended_) {
    const std::string_view bound = path;
    // Has to run before the path is moved away, because `bound` views its text.
    take_old_before(&bound);
    take_new(std::move(path), pending);
  }
  take_old_before(nullptr);
  paths_ = std::move(paths);
  hashes_ = std::move(hashes);
  flags_ = std::move(flags);
  // `with_diagnostics_` stays as it is: merging changes no stored path's flag, and removed paths
  // left the count earlier.
  absent_ = 0;
  pending_.clear();
  appended_.clear();
}

FileManifest FileManifestIndex::manifest() const {
  compact();
  return FileManifest(paths_, hashes_);
}

std::vector<std::string_view> FileManifestIndex::paths_with_diagnostics() const {
  std::vector<std::string_view> out;
  if (with_diagnostics_ == 0) return out;
  // The views returned point into the merged list, so they last only while that list is alive.
  compact();
  out.reserve(with_diagnostics_);
  for (size_t i = 0; i < flags_.size(); ++i) {
    if ((flags_[i] & kDiagnostics) != 0) out.emplace_back((*paths_)[i]);
  }
  return out;
}

}  // namespace korvo::project
