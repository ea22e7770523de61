// The types artifact: the declaration modules under "types/" that every other
// generated module imports its type names from.
#pragma once

#include "lib/codegen/context.h"
#include "lib/codegen/emit.h"

namespace korvo::codegen {

// Appends the printed type files (types/tokens, types/register, types/system,
// types/pattern, types/recipe, types/jsx, types/index), each with its own
// dependency set.
void generate_types_artifact(const CodegenContext& context, bool force_import_extension, OutExtension extension,
                             ArtifactFiles& out);

}  // namespace korvo::codegen
