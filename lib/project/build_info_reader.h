// Reading build information that tooling hands back: the JSON value is
// checked record by record and turned into a BuildInfo, or refused with the
// text of the first problem found. Indices are not checked against the
// tables here; applying the record does that.
#pragma once

#include <vector>

#include "lib/project/build_info.h"
#include "lib/shared/json.h"
#include "lib/shared/result.h"

namespace korvo::project {

// Takes the value apart: its strings and nested values move into the record.
Result<BuildInfo> read_build_info_json(Json value);

// The nested readers, each of one JSON value.
Result<BuildValue> read_build_value(const Json& value);
Result<std::vector<BuildAtom>> read_build_atom_list(Json&& value);
Result<BuildRecipes> read_build_recipes(Json&& value);
Result<std::vector<BuildRecipeGroup>> read_build_recipe_group_list(Json&& value);
Result<std::vector<BuildViewTransition>> read_build_view_transition_list(Json&& value);
Result<std::vector<BuildPositionTry>> read_build_position_try_list(Json&& value);
Result<std::vector<BuildKeyframe>> read_build_keyframe_list(Json&& value);
Result<ByteOrderMap<ModuleEntry>> read_module_entries(Json&& value);
Result<ByteOrderMap<std::vector<std::string>>> read_dependency_imports(Json&& value);

}  // namespace korvo::project
