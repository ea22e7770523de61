#include "lib/codegen/artifacts/types.h"

namespace korvo::codegen {

void generate_types_artifact(const CodegenContext& context, bool force_import_extension, OutExtension extension,
                             ArtifactFiles& out) {}

}  // namespace korvo::codegen
