// The artifact dispatcher: one artifact id becomes the files of that
// artifact, built here or by the generators of lib/codegen/artifacts and
// printed as TypeScript, or as JavaScript with declaration files.
#pragma once

#include <string>
#include <vector>

#include "lib/codegen/context.h"
#include "lib/codegen/emit.h"
#include "lib/codegen/graph.h"

namespace korvo::codegen {

struct GeneratedArtifact {
  ChangeKeySet dependencies;
  std::vector<GeneratedFile> files;  // empty: nothing to write under this configuration
  ArtifactId id = ArtifactId::kConditions;
  // Generated text that does not parse, so that a file could not be derived.
  std::vector<std::string> problems;
};

// The dispatch itself; a pure function of its arguments.
GeneratedArtifact generate_artifact(const CodegenContext& context, ChangeKeySet dependencies, ArtifactId id,
                                    bool force_import_extension, OutExtension extension);

// The same inside the span "artifact" with the file count and byte count.
GeneratedArtifact generate_artifact_traced(const CodegenContext& context, ChangeKeySet dependencies, ArtifactId id,
                                           bool force_import_extension, OutExtension extension);

}  // namespace korvo::codegen
