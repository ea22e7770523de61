// The design-system manifest: a small JSON document that describes a design
// system for tooling (its name, versions, where its build information and
// design-system description live, its import map and files). Building one
// only reshapes its input; nothing is compared with a project or the disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/shared/json.h"
#include "lib/shared/result.h"

namespace korvo::project {

inline constexpr uint32_t kManifestSchemaVersion = 1;

// One optional text per kind of generated module; the texts are passed on
// as they are.
struct ManifestImportMap {
  std::optional<std::string> css;
  std::optional<std::string> recipes;
  std::optional<std::string> patterns;
  std::optional<std::string> jsx;
  std::optional<std::string> tokens;
  bool operator==(const ManifestImportMap&) const = default;
};

struct ManifestInput {
  std::string name;
  std::optional<std::string> version;
  std::string korvo;
  std::string preset;
  std::string build_info;
  std::optional<std::string> spec;
  std::optional<ManifestImportMap> import_map;
  std::optional<std::string> design_system;
  std::vector<std::string> files;
};

// Null gives none.
Result<std::optional<ManifestImportMap>> read_manifest_import_map(Json value);
Result<ManifestInput> read_manifest_input(Json value);

// Keys in a fixed order, what is unset left out.
Json design_system_manifest_json(const ManifestInput& input);

}  // namespace korvo::project
