// The artifact services of a project: one artifact by id, every artifact, or
// the artifacts that depend on changed configuration keys, each built from a
// fresh codegen input and returned with its files' paths, code and keys.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lib/codegen/context.h"
#include "lib/codegen/generate.h"
#include "lib/codegen/graph.h"
#include "lib/config/user_config.h"
#include "lib/project/project.h"
#include "lib/system/type_data.h"

namespace korvo::compiler {

struct GenerateArtifactOptions {
  std::optional<codegen::CodegenOverlay> overlay;
  std::optional<bool> force_import_extension;  // absent: the configuration's
};

// Everything the dispatcher may read, owned for one call.
struct CodegenInput {
  std::shared_ptr<const tokens::DesignTokenDictionary> tokens;
  config::UserConfig config;
  system::TypeData type_data;
  std::optional<codegen::CodegenOverlay> overlay;
  std::map<std::string, std::string, std::less<>> pattern_sources;

  codegen::CodegenContext context() const;
};

struct ArtifactFileOutput {
  std::string path;
  std::string code;
  std::vector<std::string> dependencies;  // change-key names, lowest bit first
};

struct ArtifactOutput {
  std::string id;
  std::vector<ArtifactFileOutput> files;
};

using ArtifactResult = std::variant<ArtifactOutput, codegen::CodegenError>;
using ArtifactListResult = std::variant<std::vector<ArtifactOutput>, codegen::CodegenError>;

CodegenInput codegen_input(const project::Project& project, const config::UserConfig& config,
                           GenerateArtifactOptions options);

// An unknown id fails before anything is built. An artifact that has nothing
// to write under the configuration gives an output without files.
ArtifactResult generate_artifact_by_id(const project::Project& project, const config::UserConfig& config,
                                       std::string_view id, GenerateArtifactOptions options);

// Every artifact but the design-system description ("specs"), in generation order, each one that
// has files (every row of the table is walked).
ArtifactListResult generate_all_artifacts(const project::Project& project, const config::UserConfig& config,
                                          GenerateArtifactOptions options);

// The artifacts whose dependencies meet the named keys, in generation order;
// the first name that is no key fails before anything is built.
ArtifactListResult affected_artifacts(const project::Project& project, const config::UserConfig& config,
                                      const std::vector<std::string>& keys, GenerateArtifactOptions options);

ArtifactOutput artifact_output(codegen::GeneratedArtifact artifact);

}  // namespace korvo::compiler
