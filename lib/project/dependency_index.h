// Which stored files read which other files through cross-file analysis, and
// which of their imports did not resolve: a changed, created or removed file
// marks exactly the stored files that saw another version of it stale and
// affected, and a created file has the failed imports that may now resolve
// tried again.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/extractor/cross_file_host.h"
#include "lib/project/project.h"

namespace korvo::project {

// Replaces the edges that `edges` recorded for the importer (those of its
// stored entry, or of the entry about to be stored under it) with the given
// ones, and takes it out of the affected set; true when a new pending import
// resolves already.
bool record_dependencies(Project& project, std::string_view importer, ImporterEdges& edges,
                         std::vector<FileDependency> dependencies, std::span<const PendingImport> pending);
// Takes the importer's edges out of the index, gives its number back, and empties them.
void remove_importer_edges(DependencyIndex& index, std::string_view importer, ImporterEdges& edges);
void forget_affected(DependencyIndex& index, std::string_view importer);

// `exists`: the path now holds text with `content_hash`; otherwise it is gone.
// `re_resolve`: try again the pending imports that the path may satisfy.
void mark_affected(Project& project, std::string_view path, bool exists, uint64_t content_hash, bool re_resolve);
// The same inside a batch of parses that clears the resolver's caches at most
// once: `resolver_cache_cleared` records that it did. `not_a_link`: the path's
// last name was just read as no symbolic link.
void mark_affected_in_batch(Project& project, std::string_view path, bool exists, uint64_t content_hash,
                            bool re_resolve, bool* resolver_cache_cleared, bool not_a_link = false);
// Clears the stored files' fresh flags and adds the paths to the affected set.
void mark_stale_and_affected(Project& project, PathSet paths);

// Asks the host again about the pending imports of the stored file at `path`:
// the importers of each that resolves now become stale and affected, and it is
// pending no more.
void recheck_stored_pending_imports(Project& project, std::string_view path);
// The same for every pending import, when the host's answers may have changed
// since they were last asked about.
void recheck_all_pending_imports(Project& project);

// The dependency key `path` stands for: itself, or its canonical form; none
// when it can be no key. With `not_a_link` the host is not asked whether the
// path's last name is a link.
std::optional<std::string> dependency_key_for(const Project& project, std::string_view path, bool not_a_link = false);
bool is_dependency_key(const DependencyIndex& index, std::string_view path);
// Whether the project cares about the path: stored, read by an importer, or
// able to satisfy a pending import.
bool is_tracked_path(const Project& project, std::string_view path);

struct PendingCandidate {
  PendingKey key;
  std::string module_path;
  std::string specifier;
};
std::vector<PendingCandidate> pending_candidates_for(const Project& project, extractor::CrossFileHost& host,
                                                     std::string_view path);
// The pending imports watched at the path (in slash form) or at a folder above it.
std::vector<PendingCandidate> collect_pending_candidates(const DependencyIndex& index, std::string_view slash_path);

void watch_pending_key(PathMap<PendingKeySet>& watches, const PendingKey& key, std::span<const std::string> paths);
void unwatch_pending_key(PathMap<PendingKeySet>& watches, const PendingKey& key, std::span<const std::string> paths);

// The key under which a failed import is shared: the module's folder in slash form.
PendingKey pending_key_of(const PendingImport& import);

// The path's folder and its file name, split at the last "/" or "\"; none
// when the path has no folder.
std::optional<std::pair<std::string_view, std::string_view>> split_parent(std::string_view path);

}  // namespace korvo::project
