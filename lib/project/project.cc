/*
 * Builds a project around a shared System, empties it again and answers small read-only questions
 * about it. Construction encodes the configuration's recipes for their diagnostics, then copies
 * them into maps keyed by source and position; clear_project leaves that side in place. Forgetting
 * has two depths: invalidate_derived_caches drops snapshots that the indexes can rebuild, while
 * clear_project drops the indexes as well. Registering a transform does neither: it raises a
 * number and drops the two static results.
 */
#include "lib/project/project.h"

#include <utility>

#include "lib/system/style_encoding.h"

namespace korvo::project {

// An all-empty record frees the allocation, so held() turns false and get() falls back to the
// shared empty record. A field added to EncodedRecipes needs a test here too, or a record holding
// nothing else is dropped.
void FileRecipeUsage::set(system::EncodedRecipes&& usage) {
  const bool empty_record = usage.base.empty() && usage.variants.empty() && usage.compounds.empty() &&
                            usage.atomic.empty() && usage.recorded_compounds.empty() && !usage.smart_compound;
  if (empty_record) {
    usage_.reset();
  } else {
    edit() = std::move(usage);
  }
}

const system::EncodedRecipes& FileRecipeUsage::empty() {
  static const system::EncodedRecipes kEmpty;
  return kEmpty;
}


Project::Project(SharedSystem shared) : system(std::move(shared)) {
  const system::System& s = *system;
  // Copied, because the System is shared and const while the recipes' warnings are appended below.
  system_diagnostics = s.diagnostics;
  // The sink only finds the recipes' nested-property problems; its atoms are dropped.
  encoder::AtomSink sink = system::system_sink(s);
  // One sink serves all recipes: the push after each encoding takes the report out, so a problem
  // is not charged to the next recipe as well.
  for (const system::SystemRecipe& r : s.recipe_list) {
    system::encode_recipe_styles(s, sink, r.recipe);
    push_nested_property_diagnostic(system_diagnostics, s, r.source ? *r.source : std::string(), sink);
  }
  for (const system::SystemSlotRecipe& r : s.slot_recipe_list) {
    system::encode_slot_recipe_styles(s, sink, r.recipe);
    push_nested_property_diagnostic(system_diagnostics, s, r.source ? *r.source : std::string(), sink);
  }
  // A later recipe with the same source and position replaces the earlier one.
  for (const system::SystemRecipe& r : s.recipe_list) {
    config_recipes.insert_or_assign(SourceKey{r.source ? *r.source : std::string(), r.position}, r.recipe);
  }
  for (const system::SystemSlotRecipe& r : s.slot_recipe_list) {
    config_slot_recipes.insert_or_assign(SourceKey{r.source ? *r.source : std::string(), r.position}, r.recipe);
  }
}

void push_nested_property_diagnostic(Diagnostics& list, const system::System& system, std::string_view key,
                                     encoder::AtomSink& sink) {
  std::optional<encoder::NestedKeyReport> report = std::move(sink.nested_report);
  // A moved-from optional still holds a value, so without this reset the next recipe would report
  // again.
  sink.nested_report.reset();
  sink.nested = false;
  if (!report) return;
  std::string message(key);
  message += ": ";
  message += system::check_condition_or_selector(system, *report);
  list.push_back(Diagnostic::warning("nested_property", std::move(message)));
}

Project build_project_system(system::System system) {
  return Project(std::make_shared<const system::System>(std::move(system)));
}

Project set_host_callbacks(Project project, std::shared_ptr<extractor::CrossFileHost> host) {
  project.cross_file_host = std::move(host);
  return project;
}

extractor::CrossFileHost* project_host(const Project& project) { return project.cross_file_host.get(); }

void register_transform(Project& project) {
  ++project.transform_generation;
  project.static_utility_styles.reset();
  project.static_recipe_snapshot.reset();
}

// The view borrows from the project. A path that has a read failure but no entry gives nullopt,
// and both definition maps are the project's whole ones, not filtered by path.
std::optional<FileView> get_file(const Project& project, std::string_view path) {
  auto it = project.files.find(path);
  if (it == project.files.end()) return std::nullopt;
  FileView view;
  // The stored key, not the argument, whose text may be gone before the view is.
  view.path = it->first;
  view.atoms = &it->second.atoms;
  auto failure = project.read_failures.find(path);
  view.diagnostics = failure != project.read_failures.end() ? &failure->second : &it->second.diagnostics;
  view.file_recipes = &project.recipes.parsed().by_source();
  view.file_slot_recipes = &project.slot_recipes.by_source();
  return view;
}

std::vector<FileHash> file_manifest(const Project& project) {
  const FileManifest manifest = sorted_file_manifest(project);
  return {manifest.begin(), manifest.end()};
}

FileManifest sorted_file_manifest(const Project& project) { return project.manifest_index.manifest(); }

// Configuration recipes are not looked at, so a fresh or cleared project is empty even when its
// theme defines some.
bool is_project_empty(const Project& project) {
  return project.files.empty() && project.read_failures.empty() && project.recipes.empty() &&
         project.slot_recipes.empty() && project.view_transitions.empty() && project.position_try.empty() &&
         project.keyframes.empty() && project.atom_counts.empty() && project.utility_styles.empty();
}

void invalidate_derived_caches(Project& project) {
  project.atom_snapshot.invalidate();
  project.recipes.invalidate();
  project.token_ref_snapshot.reset();
  project.merged_utility_styles.reset();
  project.view_transitions.invalidate();
  project.position_try.invalidate();
  project.keyframes.invalidate();
}

void clear_project(Project& project) {
  project.files.clear();
  project.manifest_index.clear();
  project.read_failures.clear();
  // Both hold pointers to nodes of atom_counts, so they are emptied before those nodes are freed.
  project.atom_node_hints.clear();
  project.held_atom_memo.clear();
  project.atom_counts.clear();
  project.utility_styles.clear();
  project.utility_style_counts.clear();
  project.token_ref_counts.clear();
  system::clear_recipe_usage(project.recipe_usage);
  // This also resets token_ref_snapshot and merged_utility_styles, which have no line of their own
  // here.
  invalidate_derived_caches(project);
  project.atom_snapshot.clear();
  project.recipes.clear();
  project.slot_recipes.clear();
  project.view_transitions.clear();
  project.position_try.clear();
  project.keyframes.clear();
  project.build_info_files.clear();
  // The importer numbers in importers_by_dependency index into importer_paths, so the two are
  // emptied together.
  DependencyIndex& index = project.dependencies;
  index.importers_by_dependency.clear();
  index.importer_paths.clear();
  index.key_names.clear();
  index.pending.clear();
  index.pending_by_watched_path.clear();
  index.affected.clear();
  // Files may have come and gone on disk: the next resolution looks again.
  if (extractor::CrossFileHost* host = project_host(project)) host->clear_resolver_cache();
}

FileEntry file_entry_from_build_info(AtomSet atoms, std::vector<std::string> token_refs, uint64_t generation) {
  FileEntry entry;
  // An empty string rather than a null pointer, so the source can be dereferenced as for a parsed
  // file.
  entry.source = std::make_shared<const std::string>();
  entry.atoms = std::move(atoms);
  entry.token_refs = std::move(token_refs);
  entry.generation = generation;
  entry.fresh = true;
  return entry;
}

std::vector<Atom> iter_atom_index(const Project& project) {
  std::vector<Atom> out;
  out.reserve(project.atom_counts.size());
  for (const auto& [atom, count] : project.atom_counts) out.push_back(atom);
  return out;
}

}  // namespace korvo::project
