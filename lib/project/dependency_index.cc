/*
 * Keeps the links from importing files to the files they read, and marks importers stale when such
 * a file changes or an import that failed begins to resolve. Recording a file first drops its old
 * edges, then stores its dependencies with the content hash seen and its unresolved imports with
 * the paths to watch. A changed path is then looked up both ways: as a dependency key and, through
 * its folders, as a watched path. The tables in project.dependencies mirror the edges held by each
 * file, and key_names and pending_by_watched_path are derived from them, so these must change
 * together.
 */
#include "lib/project/dependency_index.h"

#include <algorithm>
#include <utility>

#include "lib/fs/path.h"
#include "lib/resolver/path.h"

namespace korvo::project {
namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// key_names counts the dependency keys ending in each file name, so this must run exactly once per
// key erased. With the keys /x/a.ts and /y/a.ts the count of "a.ts" is 2, and the name goes only
// with the second key.
void uncount_key_name(DependencyIndex& index, std::string_view key) {
  auto it = index.key_names.find(resolver::file_name(key));
  if (it != index.key_names.end() && --it->second == 0) index.key_names.erase(it);
}

// Whether `path` names a file, in a folder, by a plain name that no dependency
// key ends in: unless that name is a link, its canonical path ends in the same
// name, so it is no dependency key.
bool name_no_key_has(const DependencyIndex& index, std::string_view path) {
  const size_t slash = path.rfind('/');
  // False is the cautious answer: it only makes the caller do the full lookup. A path without a
  // folder gets it.
  if (slash == std::string_view::npos) return false;
  const std::string_view name = path.substr(slash + 1);
  // These names may turn into another name once the path is made canonical, so the last part
  // proves nothing about them.
  if (name.empty() || name == "." || name == ".." || !fs::is_slash_string(name)) return false;
  return !index.key_names.contains(name);
}

// Orders by folder, then specifier, so that retries do not depend on the order in which the key
// set is walked.
void sort_candidates(std::vector<PendingCandidate>& candidates) {
  std::sort(candidates.begin(), candidates.end(), [](const PendingCandidate& a, const PendingCandidate& b) {
    if (a.key.folder != b.key.folder) return a.key.folder < b.key.folder;
    return a.key.specifier < b.key.specifier;
  });
}

}  // namespace

// Returns a number that stands for the path until it is given back. Freed numbers are reused
// first, the latest one first.
uint32_t ImporterPaths::take(std::string_view path) {
  live_bytes_ += path.size();
  if (!free_.empty()) {
    const uint32_t number = free_.back();
    free_.pop_back();
    Span& span = spans_[number];
    // The usual case when a file is recorded again: its number was freed a moment ago and its text
    // is still in place, so nothing is written.
    if ((*this)[number] == path) return number;
    if (path.size() <= span.size) {
      // Replaces as many bytes as it writes, so the offsets of other paths stay valid. A 10-byte
      // place reused for 6 bytes leaves 4 unused until the next compaction, and the span then
      // counts as 6 bytes long.
      text_.replace(span.offset, path.size(), path);
      span.size = static_cast<uint32_t>(path.size());
      return number;
    }
    // Too long for the old place: the text goes to the end and the old bytes stay behind as waste.
    span = {static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(path.size())};
    text_.append(path);
    return number;
  }
  spans_.push_back({static_cast<uint32_t>(text_.size()), static_cast<uint32_t>(path.size())});
  text_.append(path);
  return static_cast<uint32_t>(spans_.size() - 1);
}

// The number must be in use and no longer referred to, since take() may hand it out again at once.
// Its text is kept for a later take() of the same path. Views of stored paths may end here,
// because compaction replaces the text.
void ImporterPaths::give_back(uint32_t number) {
  live_bytes_ -= spans_[number].size;
  free_.push_back(number);
  // Texts left behind by numbers taken for longer paths.
  if (text_.size() > 65536 && text_.size() > 2 * live_bytes_) compact();
}

// Moves the texts together but leaves every number as it is, since the importer tables hold the
// numbers. Freed numbers get an empty span, so a path taken for one later is appended.
void ImporterPaths::compact() {
  std::vector<bool> free(spans_.size(), false);
  for (uint32_t number : free_) free[number] = true;
  std::string text;
  text.reserve(live_bytes_);
  for (size_t number = 0; number < spans_.size(); ++number) {
    Span& span = spans_[number];
    // Views the old text through the old span, so it must come before the span is overwritten, and
    // text_ is replaced only after the loop.
    const std::string_view path = free[number] ? std::string_view() : (*this)[static_cast<uint32_t>(number)];
    span = {static_cast<uint32_t>(text.size()), static_cast<uint32_t>(path.size())};
    text.append(path);
  }
  text_ = std::move(text);
}

// Numbers handed out before mean nothing afterwards, so whatever stores them has to be emptied as
// well.
void ImporterPaths::clear() {
  text_.clear();
  spans_.clear();
  free_.clear();
  live_bytes_ = 0;
}

// Splits into parent folder and last name, both views into the argument. Trailing and repeated
// separators are ignored: "a/b//" gives "a" and "b". A lone name such as "a.ts" and the root give
// nothing.
std::optional<std::pair<std::string_view, std::string_view>> split_parent(std::string_view path) {
  size_t end = path.size();
  while (end > 1 && is_separator(path[end - 1])) --end;
  const std::string_view trimmed = path.substr(0, end);
  const size_t sep = trimmed.find_last_of("/\\");
  if (sep == std::string_view::npos) return std::nullopt;
  const std::string_view name = trimmed.substr(sep + 1);
  if (name.empty()) return std::nullopt;  // the root has no parent
  std::string_view parent = trimmed.substr(0, sep);
  while (parent.size() > 1 && is_separator(parent.back())) parent.remove_suffix(1);
  // For "/a" nothing is left before the separator, so the parent is the root "/" itself.
  if (parent.empty()) parent = trimmed.substr(0, 1);
  return std::pair{parent, name};
}

// Files in one folder share a key for the same specifier: "src/a.ts" and "src/b.ts" importing
// "./x" both give ("src", "./x"), so it is resolved and watched once. An importer without a folder
// stands in for its own folder.
PendingKey pending_key_of(const PendingImport& import) {
  auto parent = split_parent(import.importer);
  return PendingKey{fs::to_slash_string(parent ? parent->first : std::string_view(import.importer)), import.specifier};
}

void watch_pending_key(PathMap<PendingKeySet>& watches, const PendingKey& key, std::span<const std::string> paths) {
  for (const std::string& path : paths) watches[path].insert(key);
}

// Needs the same list that was given to watch_pending_key, or entries stay behind. Emptied sets
// are erased, which lets collect_pending_candidates return early when nothing is watched.
void unwatch_pending_key(PathMap<PendingKeySet>& watches, const PendingKey& key, std::span<const std::string> paths) {
  for (const std::string& path : paths) {
    auto it = watches.find(path);
    if (it == watches.end()) continue;
    it->second.erase(key);
    if (it->second.empty()) watches.erase(it);
  }
}

void forget_affected(DependencyIndex& index, std::string_view importer) {
  if (index.affected.empty()) return;
  if (auto it = index.affected.find(importer); it != index.affected.end()) index.affected.erase(it);
}

// Undoes what record_dependencies stored for this importer; `edges` must be the ones it filled.
// Entries already gone are skipped, as a pending key may have been removed once it resolved.
void remove_importer_edges(DependencyIndex& index, std::string_view importer, ImporterEdges& edges) {
  for (const FileDependency& dependency : edges.dependencies) {
    auto it = index.importers_by_dependency.find(dependency.path);
    if (it == index.importers_by_dependency.end()) continue;
    it->second.erase(edges.importer);
    if (!it->second.empty()) continue;
    index.importers_by_dependency.erase(it);
    // Runs only when the last importer has left and the key itself goes, matching the count added
    // with a new key.
    uncount_key_name(index, dependency.path);
  }
  // Given back only after the loop above, which still erases by this number; otherwise another
  // path could take it while old entries refer to it.
  if (edges.importer != kNoImporter) index.importer_paths.give_back(edges.importer);
  for (const PendingKey& key : edges.pending_keys) {
    auto it = index.pending.find(key);
    if (it == index.pending.end()) continue;
    if (auto i = it->second.importers.find(importer); i != it->second.importers.end()) it->second.importers.erase(i);
    if (!it->second.importers.empty()) continue;
    // Moved out before the entry is erased, because the list is needed to unwatch the key.
    std::vector<std::string> watched = std::move(it->second.watched);
    index.pending.erase(it);
    unwatch_pending_key(index.pending_by_watched_path, key, watched);
  }
  // Leaves nothing to remove, so the same edges cannot give their number back twice.
  edges = ImporterEdges{};
}

// Replaces the importer's edges with the given ones. Returns true when an import handed in as
// pending already resolves, which means the result it came with is out of date.
bool record_dependencies(Project& project, std::string_view importer, ImporterEdges& edges,
                         std::vector<FileDependency> dependencies, std::span<const PendingImport> pending) {
  extractor::CrossFileHost* host = project_host(project);
  DependencyIndex& index = project.dependencies;
  // A file stored for the first time holds no edges yet.
  if (!edges.dependencies.empty() || !edges.pending_keys.empty() || edges.importer != kNoImporter) {
    remove_importer_edges(index, importer, edges);
  }
  bool resolves_now = false;
  // An importer without dependencies gets no number, and its edges keep kNoImporter.
  if (!dependencies.empty()) edges.importer = index.importer_paths.take(importer);
  for (const FileDependency& dependency : dependencies) {
    auto [keyed, added] = index.importers_by_dependency.try_emplace(dependency.path);
    // Counted only for a new key, so a path that is listed twice or shared by importers adds one.
    if (added) ++index.key_names[resolver::file_name(dependency.path)];
    keyed->second.insert_or_assign(edges.importer, dependency.content_hash);
  }
  edges.dependencies = std::move(dependencies);
  for (const PendingImport& import : pending) {
    PendingKey key = pending_key_of(import);
    // Another file of the folder already waits for this specifier: joining its entry saves asking
    // the host again.
    if (auto it = index.pending.find(key); it != index.pending.end()) {
      it->second.importers.emplace(importer);
      edges.pending_keys.push_back(std::move(key));
      continue;
    }
    std::vector<std::string> watched;
    if (host != nullptr) {
      std::optional<std::vector<std::string>> unresolved =
          host->resolve_dependencies(import.importer, import.specifier);
      if (unresolved) {
        watched = std::move(*unresolved);
      } else {
        // The import is still stored, with nothing to watch. A change of a path will not find it,
        // but the rechecks by key below can.
        resolves_now = true;
      }
    }
    // Must come before the next line, which moves the list into the entry.
    watch_pending_key(index.pending_by_watched_path, key, watched);
    PendingResolution resolution{import.importer, import.specifier, std::move(watched), PathSet{std::string(importer)}};
    index.pending.emplace(key, std::move(resolution));
    edges.pending_keys.push_back(std::move(key));
  }
  // Last: the importer's text may be the set's own.
  forget_affected(index, importer);
  return resolves_now;
}

// A path is recorded as affected even when no file is stored under it; only stored files have a
// fresh flag to clear.
void mark_stale_and_affected(Project& project, PathSet paths) {
  for (const std::string& path : paths) {
    if (auto file = project.files.find(path); file != project.files.end()) file->second.fresh = false;
    project.dependencies.affected.insert(path);
  }
}

namespace {

// Takes `key` out of the pending imports when it resolves now, adding its importers to `now_resolving`.
void recheck_pending_key(DependencyIndex& index, extractor::CrossFileHost& host, const PendingKey& key,
                         PathSet& now_resolving) {
  auto it = index.pending.find(key);
  if (it == index.pending.end() || !host.import_resolves(it->second.module_path, it->second.specifier)) return;
  for (const std::string& importer : it->second.importers) now_resolving.insert(importer);
  unwatch_pending_key(index.pending_by_watched_path, key, it->second.watched);
  // The importers' own edges still list the key. That is harmless, since removing edges skips keys
  // that are no longer pending.
  index.pending.erase(it);
}

}  // namespace

void recheck_stored_pending_imports(Project& project, std::string_view path) {
  DependencyIndex& index = project.dependencies;
  extractor::CrossFileHost* host = project_host(project);
  if (index.pending.empty() || host == nullptr) return;
  auto file = project.files.find(path);
  if (file == project.files.end()) return;
  PathSet now_resolving;
  // Looks only at this file's keys, but every importer that shares a key that resolves now is
  // marked, not just this file.
  for (const PendingKey& key : file->second.edges.pending_keys) recheck_pending_key(index, *host, key, now_resolving);
  if (!now_resolving.empty()) mark_stale_and_affected(project, std::move(now_resolving));
}

void recheck_all_pending_imports(Project& project) {
  DependencyIndex& index = project.dependencies;
  extractor::CrossFileHost* host = project_host(project);
  if (host == nullptr) return;
  const uint64_t generation = host->resolution_generation();
  // A generation of 0 never triggers a check, and an unchanged one means the host has nothing new
  // to say since the last full pass.
  if (index.pending.empty() || generation == 0 || generation == index.pending_checked_generation) return;
  std::vector<PendingKey> keys;
  keys.reserve(index.pending.size());
  // Copied first, because rechecking erases from the table being walked.
  for (const auto& [key, resolution] : index.pending) keys.push_back(key);
  PathSet now_resolving;
  for (const PendingKey& key : keys) recheck_pending_key(index, *host, key, now_resolving);
  // Read again: asking may have found a file and cleared the host's caches.
  index.pending_checked_generation = host->resolution_generation();
  if (!now_resolving.empty()) mark_stale_and_affected(project, std::move(now_resolving));
}

// Without a shared flag, the resolver cache is cleared on each call that finds candidates.
void mark_affected(Project& project, std::string_view path, bool exists, uint64_t content_hash, bool re_resolve) {
  mark_affected_in_batch(project, path, exists, content_hash, re_resolve, nullptr);
}

namespace {

// Out of line, as the pending imports below: most paths of a batch are no
// dependency and satisfy no pending import.
[[gnu::noinline]] void mark_importers_that_saw_another(Project& project, std::string_view key, std::string_view path,
                                                       bool exists, uint64_t content_hash) {
  DependencyIndex& index = project.dependencies;
  PathSet stale;
  if (auto it = index.importers_by_dependency.find(key); it != index.importers_by_dependency.end()) {
    for (const auto& [number, recorded] : it->second) {
      const std::string_view importer = index.importer_paths[number];
      // A file that imports itself is not made stale by its own change.
      if (importer == path) continue;
      // An importer is stale when the state it saw differs from the present one. With hash 5
      // recorded, a file that still has 5 changes nothing, while 6 or a deletion does. With no
      // hash recorded the file was absent, so its appearing counts and its absence does not.
      const bool saw_other = exists ? (!recorded || *recorded != content_hash) : recorded.has_value();
      if (saw_other) stale.emplace(importer);
    }
  }
  mark_stale_and_affected(project, std::move(stale));
}

[[gnu::noinline]] void retry_pending_imports(Project& project, extractor::CrossFileHost& host, std::string_view path,
                                             bool* resolver_cache_cleared) {
  DependencyIndex& index = project.dependencies;
  std::vector<PendingCandidate> candidates = pending_candidates_for(project, host, path);
  if (candidates.empty()) return;
  // A batch passes one flag to its calls, so the cache is cleared once, before the first retry.
  // Without the clearing, the host could repeat an answer from before the change.
  if (resolver_cache_cleared == nullptr || !*resolver_cache_cleared) {
    host.clear_resolver_cache();
    if (resolver_cache_cleared != nullptr) *resolver_cache_cleared = true;
  }
  PathSet now_resolving;
  for (PendingCandidate& candidate : candidates) {
    std::optional<std::vector<std::string>> unresolved =
        host.resolve_dependencies(candidate.module_path, candidate.specifier);
    // Looked up after asking the host, not before, and skipped when the entry is gone.
    auto entry = index.pending.find(candidate.key);
    if (entry == index.pending.end()) continue;
    if (!unresolved) {
      for (const std::string& importer : entry->second.importers) now_resolving.insert(importer);
      // The entry stays pending, unlike in recheck_pending_key, and goes when its importers' edges
      // are replaced.
      continue;
    }
    // Old paths are dropped before new ones are added. Going from {a, b} to {b, c}, the other
    // order would add b and then remove it again.
    unwatch_pending_key(index.pending_by_watched_path, candidate.key, entry->second.watched);
    watch_pending_key(index.pending_by_watched_path, candidate.key, *unresolved);
    entry->second.watched = std::move(*unresolved);
  }
  mark_stale_and_affected(project, std::move(now_resolving));
}

}  // namespace

void mark_affected_in_batch(Project& project, std::string_view path, bool exists, uint64_t content_hash,
                            bool re_resolve, bool* resolver_cache_cleared, bool not_a_link) {
  // The two steps are independent: a path may be a dependency already read and also satisfy a
  // pending import. Only the second is governed by re_resolve.
  if (std::optional<std::string> key = dependency_key_for(project, path, not_a_link)) {
    mark_importers_that_saw_another(project, *key, path, exists, content_hash);
  }
  extractor::CrossFileHost* host = project_host(project);
  if (!re_resolve || project.dependencies.pending.empty() || host == nullptr) return;
  retry_pending_imports(project, *host, path, resolver_cache_cleared);
}

bool is_dependency_key(const DependencyIndex& index, std::string_view path) {
  return !index.importers_by_dependency.empty() && index.importers_by_dependency.contains(path);
}

// Gives the key under which a path would be stored as a dependency. A canonical result need not be
// a key, so callers still look it up.
std::optional<std::string> dependency_key_for(const Project& project, std::string_view path, bool not_a_link) {
  const DependencyIndex& index = project.dependencies;
  if (index.importers_by_dependency.empty()) return std::nullopt;
  // Most paths asked about in a batch are files of the project, not modules
  // they read: a name that no key ends in is no key itself.
  const bool no_key_name = name_no_key_has(index, path);
  if (!no_key_name && index.importers_by_dependency.contains(path)) return std::string(path);
  extractor::CrossFileHost* host = project_host(project);
  if (host == nullptr) return std::nullopt;
  // With a name that no key ends in, only a link could lead to a key, so the canonical path is not
  // asked for unless the name may be one.
  if (no_key_name && (not_a_link || !host->name_may_be_link(path))) return std::nullopt;
  return host->host_canonicalize_path(path);
}

// Finds the pending imports that watch the path or any folder above it: for "src/ui/a.ts" it looks
// up that path, then "src/ui", then "src". The results are copies, so they stay usable while the
// tables change.
std::vector<PendingCandidate> collect_pending_candidates(const DependencyIndex& index, std::string_view slash_path) {
  std::vector<PendingCandidate> out;
  if (index.pending_by_watched_path.empty()) return out;
  // A set, since one import may watch both a file and its folder and must be retried once.
  PendingKeySet keys;
  std::string_view at = slash_path;
  while (true) {
    if (auto it = index.pending_by_watched_path.find(at); it != index.pending_by_watched_path.end()) {
      keys.insert(it->second.begin(), it->second.end());
    }
    auto parent = split_parent(at);
    // Ends at the root or at a lone name; each parent is shorter than the last, so the walk cannot
    // go round.
    if (!parent || parent->first.empty()) break;
    at = parent->first;
  }
  for (const PendingKey& key : keys) {
    auto it = index.pending.find(key);
    if (it == index.pending.end()) continue;
    out.push_back(PendingCandidate{key, it->second.module_path, it->second.specifier});
  }
  sort_candidates(out);
  return out;
}

// Tries the path as given, and only when nothing watches it asks the host for the folder's
// canonical path, for a folder reached through a link. The last name is kept as it is.
std::vector<PendingCandidate> pending_candidates_for(const Project& project, extractor::CrossFileHost& host,
                                                     std::string_view path) {
  const std::string slash = fs::to_slash_string(path);
  std::vector<PendingCandidate> found = collect_pending_candidates(project.dependencies, slash);
  if (!found.empty()) return found;
  auto parent = split_parent(path);
  if (!parent) return found;
  std::optional<std::string> folder = host.host_canonicalize_path(parent->first);
  if (!folder) return found;
  std::string joined = std::move(*folder);
  // The root already ends in a separator and must not get a second one, which would match no
  // watched path.
  if (joined.empty() || !is_separator(joined.back())) joined += '/';
  joined += parent->second;
  joined = fs::to_slash_string(joined);
  // The folder was canonical already, so a second search would find nothing either.
  if (joined == slash) return found;
  return collect_pending_candidates(project.dependencies, joined);
}

// True for a stored file, a file that some importer read, or a path that could satisfy a pending
// import, asked in that order so that the folder walk comes last.
bool is_tracked_path(const Project& project, std::string_view path) {
  if (project.files.contains(path)) return true;
  if (std::optional<std::string> key = dependency_key_for(project, path)) {
    if (is_dependency_key(project.dependencies, *key)) return true;
  }
  extractor::CrossFileHost* host = project_host(project);
  if (project.dependencies.pending.empty() || host == nullptr) return false;
  return !pending_candidates_for(project, *host, path).empty();
}

}  // namespace korvo::project
