// Writing a project's build information: the distinct atoms, recipe rows,
// token references, view transitions, position-try rules and keyframes of
// the parsed files, every text once in the string table, and one module per
// parsed file saying what it uses and imports. Restored build information is
// left out, so that applying and writing again never doubles it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "lib/project/build_info.h"
#include "lib/project/project.h"
#include "lib/shared/result.h"

namespace korvo::project {

// How many entries an index space can number: indices are unsigned 32-bit.
inline constexpr uint64_t kBuildInfoIndexSpace = uint64_t{1} << 32;

struct BuildInfoWriteOptions {
  // The sources are scanned again for their imports on this many threads.
  size_t threads = 1;
  // Smaller than the format's only in tests.
  uint64_t index_space = kBuildInfoIndexSpace;
};

// Reads the project and changes nothing in it, its caches and its
// cross-file host included. Fails only when a table would need more entries
// than the index space, never with an index that wrapped around.
Result<BuildInfo> serialize_build_info(const Project& project, std::string_view korvo,
                                       std::span<const BuildInfoDesignSystemDependency> dependencies,
                                       const BuildInfoWriteOptions& options = {});

}  // namespace korvo::project
