/*
 * Runs the per-file steps of a project in the order they depend on: importers are marked against
 * the new content hash first, and only then is the file parsed and stored. A batch passes one
 * `ParseBatch` through its files, so they share the cross-file state and a single clearing of the
 * resolver's cache. Read failures are kept apart from stored entries and hide an entry's own
 * diagnostics when the lists are gathered.
 */
#include "lib/project/file_operations.h"

#include <algorithm>
#include <utility>

#include "lib/project/dependency_index.h"
#include "lib/project/file_index.h"

namespace korvo::project {
ParseBatch begin_parse_batch(const Project& project) { return ParseBatch{cross_file_state_for(project), false}; }

ParseBatch begin_parse_batch(Project& project, size_t paths) {
  // `reserve` takes the total, so the files already stored are counted in.
  project.files.reserve(project.files.size() + paths);
  return begin_parse_batch(static_cast<const Project&>(project));
}

ParseReport parse_listed_file(Project& project, std::string_view path, std::string source, ParseBatch& batch,
                              const TransformHooks& hooks, bool not_a_link) {
  // Taken before the text is moved into its shared string below.
  const uint64_t hash = content_hash(source);
  // A new path may be the module an importer failed to find: like parse_file,
  // mark what saw another version of it and try its pending imports again.
  const bool stored = project.files.contains(path);
  mark_affected_in_batch(project, path, true, hash, !stored, &batch.resolver_cache_cleared, not_a_link);
  extractor::CrossFileState* cross_file = batch.cross_file && batch.cross_file->host ? &*batch.cross_file : nullptr;
  auto text = std::make_shared<const std::string>(std::move(source));
  // Stays valid when `text` is moved into the call: that hands over the pointer, while the string
  // itself stays where it is.
  const std::string_view view = *text;
  return file_parse(project, path, view, hash, cross_file, hooks, false, std::move(text), !stored);
}

ParseReport record_source_read_failure(Project& project, std::string_view path, const Error& error) {
  const bool not_found = error.kind == ErrorKind::NotFound;
  Diagnostic d = Diagnostic::warning(not_found ? "source_not_found" : "source_read_failed",
                                     "failed to read `" + std::string(path) + "`: " + error.message);
  d.file = std::string(path);
  // A deleted file must not keep its styles in the CSS.
  if (not_found && project.files.contains(path)) remove_file(project, path);
  // Comes after the removal, which would also forget the path's read failure. A repeated failure
  // replaces the earlier one, so a path holds one at a time.
  project.read_failures.insert_or_assign(std::string(path), Diagnostics{d});
  ParseReport report;
  report.diagnostics.push_back(std::move(d));
  return report;
}

bool refresh_file_source(Project& project, std::string_view path, std::string_view source,
                         const TransformHooks& hooks) {
  const uint64_t hash = content_hash(source);
  // Nothing is parsed or stored here, yet importers that saw another version, or failed to find
  // the path, still have to hear of it.
  if (!project.files.contains(path)) {
    mark_affected(project, path, true, hash, true);
    return false;
  }
  mark_affected(project, path, true, hash, false);
  std::optional<extractor::CrossFileState> cross_file = cross_file_state_for(project);
  file_parse(project, path, source, hash, cross_file ? &*cross_file : nullptr, hooks, true);
  return true;
}

std::vector<std::string> affected_files(Project& project) {
  // Comes before the set is taken, so that an importer marked by this check is in this answer and
  // not in the next.
  recheck_all_pending_imports(project);
  PathSet taken;
  taken.swap(project.dependencies.affected);
  std::vector<std::string> out(taken.begin(), taken.end());
  std::sort(out.begin(), out.end());
  return out;
}

// The views and pointers lead into the project's own tables, so the result is to be used before
// the project changes.
std::vector<std::pair<std::string_view, const Diagnostics*>> file_diagnostic_lists(const Project& project) {
  std::vector<std::pair<std::string_view, const Diagnostics*>> out;
  for (const auto& [path, list] : project.read_failures) {
    if (!list.empty()) out.emplace_back(path, &list);
  }
  for (std::string_view path : project.manifest_index.paths_with_diagnostics()) {
    // A stored file whose later read failed is in both sources; skipping it here keeps one list
    // per path.
    if (project.read_failures.contains(path)) continue;
    // Dereferenced without a check, which relies on the manifest index naming only paths that the
    // file table holds.
    out.emplace_back(path, &project.files.find(path)->second.diagnostics);
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

std::vector<const Diagnostic*> project_diagnostics(const Project& project) {
  std::vector<const Diagnostic*> out;
  for (const auto& [path, list] : file_diagnostic_lists(project)) {
    for (const Diagnostic& d : *list) out.push_back(&d);
  }
  return out;
}

// Like the three stores below, drops the derived caches for an empty value too, since that takes
// the path's earlier data out.
void store_file_recipes(Project& project, std::string_view path, StoredRecipes recipes) {
  invalidate_derived_caches(project);
  project.recipes.restore(path, std::move(recipes));
}

void store_file_view_transitions(Project& project, std::string_view path, std::vector<ViewTransitionEntry> list) {
  invalidate_derived_caches(project);
  project.view_transitions.restore(path, std::move(list));
}

void store_file_position_try(Project& project, std::string_view path, std::vector<PositionTryEntry> list) {
  invalidate_derived_caches(project);
  project.position_try.restore(path, std::move(list));
}

void store_file_keyframes(Project& project, std::string_view path, std::vector<KeyframesEntry> list) {
  invalidate_derived_caches(project);
  project.keyframes.restore(path, std::move(list));
}

}  // namespace korvo::project
