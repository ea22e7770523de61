// The project operations behind the compiler's file methods: one file of a
// batch parse, a file the batch could not read, a refresh from new text, the
// affected files, the project's diagnostics in a stable order, and the stores
// of what restored build information brings for a path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/extractor/cross_file_state.h"
#include "lib/project/parse.h"
#include "lib/project/project.h"
#include "lib/shared/result.h"

namespace korvo::project {

// What one `parseFiles` call shares between its files.
struct ParseBatch {
  std::optional<extractor::CrossFileState> cross_file;  // when the System holds a host
  // Newly created files ask the resolver again; its caches are cleared once per batch.
  bool resolver_cache_cleared = false;
};
ParseBatch begin_parse_batch(const Project& project);
// The same, with the file store made room for `paths` more files at once
// instead of growing file by file.
ParseBatch begin_parse_batch(Project& project, size_t paths);

// The text is kept as the stored entry's own, without a copy. `not_a_link`:
// the text was read from the path with its last name no symbolic link.
ParseReport parse_listed_file(Project& project, std::string_view path, std::string source, ParseBatch& batch,
                              const TransformHooks& hooks, bool not_a_link = false);

// Records the failure of a file read (its message the platform's or the
// decoder's) for the path. A stored file that is gone from disk is removed,
// so that its styles leave the CSS and its importers are affected.
ParseReport record_source_read_failure(Project& project, std::string_view path, const Error& error);

// Re-parses a stored file from the text, merging its new styles into the
// entry; for any other path only marks its importers. True when stored.
bool refresh_file_source(Project& project, std::string_view path, std::string_view source, const TransformHooks& hooks);

// The affected paths, sorted by bytes; the set is left empty.
std::vector<std::string> affected_files(Project& project);

// Every stored file's diagnostics, path by path in byte order; a path with a
// read failure lists only that.
std::vector<const Diagnostic*> project_diagnostics(const Project& project);
// The same as one list per path, leaving out the paths with none: the cost
// follows the paths with diagnostics, not the stored files.
std::vector<std::pair<std::string_view, const Diagnostics*>> file_diagnostic_lists(const Project& project);

// Restored per-path data: a non-empty value replaces the path's, an empty
// one removes the path.
void store_file_recipes(Project& project, std::string_view path, StoredRecipes recipes);
void store_file_view_transitions(Project& project, std::string_view path, std::vector<ViewTransitionEntry> list);
void store_file_position_try(Project& project, std::string_view path, std::vector<PositionTryEntry> list);
void store_file_keyframes(Project& project, std::string_view path, std::vector<KeyframesEntry> list);

}  // namespace korvo::project
