// The links between the modules of build information: which stored modules
// each one imports, what it takes from the design-system packages the caller
// names, and which module defines each exported name, re-exports followed.
#pragma once

#include <cstddef>
#include <span>

#include "lib/project/build_info.h"
#include "lib/project/project.h"

namespace korvo::project {

// Fills the `imports` and `dependencyImports` of the modules already in
// `info`, and its `exports`, `sharedExports` and `starReexportDependencies`.
// Asks the cross-file host to resolve and canonicalise, never to clear its
// caches, and only from the calling thread; the sources are scanned for
// their imports on `threads` threads.
void link_modules(const Project& project, std::span<const BuildInfoDesignSystemDependency> dependencies, size_t threads,
                  BuildInfo& info);

}  // namespace korvo::project
