// The artifacts that carry the token dictionary into code: one JSON file per
// theme with an index that loads and injects a theme ("themes/"), and the
// runtime `token` function ("tokens/index").
#pragma once

#include "lib/codegen/code_model.h"
#include "lib/codegen/context.h"
#include "lib/codegen/emit.h"

namespace korvo::codegen {

// Appends "themes/theme-{stem}.json" per theme, then the themes index.
void theme_files(const CodegenContext& context, bool force_import_extension, OutExtension extension,
                 ChangeKeySet dependencies, ArtifactFiles& out);

CodeModule tokens_module(const CodegenContext& context);

}  // namespace korvo::codegen
