// Putting stored build information back into a project: its atoms and token
// references as one restored file entry under "buildinfo:" and the name, its
// recipe rows, view transitions, position-try rules and keyframes under the
// plain name, from where they reach the snapshots and the CSS. Nothing is
// parsed or read from disk.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "lib/project/build_info.h"
#include "lib/project/project.h"

namespace korvo::project {

// With `modules`, only what the listed modules use is restored (the atomic
// recipe atoms always). False, with the project exactly as it was, for
// another schema version or an index that points past its table; every
// check runs before the project is touched.
bool apply_build_info(Project& project, std::string_view name, const BuildInfo& info,
                      std::optional<std::span<const std::string>> modules);

}  // namespace korvo::project
