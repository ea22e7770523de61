// Paths as tooling writes them mapped to the texts under which the project
// stores its files, and the names each design-system package is imported
// under across the project's sources.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/fs/scan.h"
#include "lib/project/project.h"
#include "lib/shared/result.h"

namespace korvo::compiler {

// Answers one call's paths; the table of linked source folders is built on
// the first path that is not stored under its own text, then reused.
class SourcePathResolver {
 public:
  SourcePathResolver(const project::Project& project, const fs::ScanOptions& settings)
      : project_(project), settings_(settings) {}

  // The stored text of the file the path names, else the path unchanged.
  std::string resolve(std::string_view path);

 private:
  struct SourceRoot {
    std::string root;       // as the project writes it
    std::string canonical;  // where it really is
  };
  void build_roots();
  bool stored(std::string_view path) const;

  const project::Project& project_;
  const fs::ScanOptions& settings_;
  std::string cwd_;
  std::vector<SourceRoot> roots_;
  bool built_ = false;
};

struct DesignSystemImportQuery {
  std::vector<std::string> package_roots;
  std::vector<std::string> exclude_modules;
};

struct DesignSystemImportSelection {
  std::string name;
  // The imported file below its package folder when resolution finds it,
  // else the subpath as written; none for an import of the root itself.
  std::optional<std::string> from;
};

// One answer per query: none when the project uses the package in a way that
// names no bindings (a side-effect, namespace or star import), else the
// names imported, sorted. Fails when the scan fails or a scanned file cannot
// be read, rather than answer from part of the project.
Result<std::vector<std::optional<std::vector<DesignSystemImportSelection>>>> design_system_import_selections(
    const project::Project& project, const config::UserConfig& config,
    std::span<const DesignSystemImportQuery> queries);

}  // namespace korvo::compiler
