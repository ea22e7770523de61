// The scratch project on which usage requirements are inspected: the same
// design system and a copy of exactly what build information restored, so
// that usage sources parsed into it never touch the compiler's own project.
#pragma once

#include "lib/project/project.h"

namespace korvo::project {

Project inspect_usage_requirements(const Project& source);

}  // namespace korvo::project
