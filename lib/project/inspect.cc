#include "lib/project/inspect.h"

#include "lib/project/file_index.h"

namespace korvo::project {

Project inspect_usage_requirements(const Project& source) {
  Project scratch(source.system);
  scratch.stored_recipes = source.stored_recipes;
  scratch.recipe_paths = source.recipe_paths;
  scratch.stored_view_transitions = source.stored_view_transitions;
  scratch.view_transition_paths = source.view_transition_paths;
  scratch.stored_position_try = source.stored_position_try;
  scratch.position_try_paths = source.position_try_paths;
  scratch.stored_keyframes = source.stored_keyframes;
  scratch.keyframe_paths = source.keyframe_paths;
  for (const std::string& path : source.build_info_files) {
    auto it = source.files.find(path);
    if (it == source.files.end()) continue;
    FileEntry entry = file_entry_from_build_info(it->second.atoms, it->second.token_refs, scratch.transform_generation);
    upsert_file_entry(scratch, path, std::move(entry), {}, {});
  }
  return scratch;
}

}  // namespace korvo::project
