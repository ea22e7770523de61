/*
 * Rebuilds, from what a project restored, a second project to inspect; its entries carry no
 * dependencies or unresolved imports.
 */
#include "lib/project/inspect.h"

#include "lib/project/file_index.h"

namespace korvo::project {

Project inspect_usage_requirements(const Project& source) {
  Project scratch(source.system);
  scratch.recipes = source.recipes.restored_copy();
  scratch.view_transitions = source.view_transitions.restored_copy();
  scratch.position_try = source.position_try.restored_copy();
  scratch.keyframes = source.keyframes.restored_copy();
  for (const std::string& path : source.build_info_files) {
    auto it = source.files.find(path);
    // A listed path without a stored entry is skipped.
    if (it == source.files.end()) continue;
    // Stamped with the scratch project's own generation, not the source's.
    FileEntry entry =
        file_entry_from_build_info(it->second.atoms.copy(), it->second.token_refs, scratch.transform_generation);
    upsert_file_entry(scratch, path, std::move(entry), {}, {});
  }
  return scratch;
}

}  // namespace korvo::project
