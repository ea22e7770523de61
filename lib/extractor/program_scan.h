// Reads of a whole program that the driver makes before the style stages: the
// module's exports, where new imports go, and whether an imported name is
// called at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/extractor/records.h"
#include "lib/extractor/source.h"
#include "lib/js/ast.h"

namespace korvo::extractor {

struct ExportScan {
  std::vector<std::string> exports;
  std::vector<ReExport> reexports;
  std::vector<std::string> star_reexports;
  size_t count() const { return exports.size() + reexports.size() + star_reexports.size(); }
};
ExportScan scan_exports(const js::Program& program);

struct ImportInsertion {
  uint32_t offset = 0;
  bool needs_frontmatter = false;
};
// After the directive prologue or the hashbang line; for an Astro file, in its frontmatter.
ImportInsertion import_insert_offset(const js::Program& program, const ComponentSource& component);

// Whether some call's callee (or the object of its `.raw`) is a name that a
// value import binds.
bool calls_an_imported_name(const js::Program& program);

}  // namespace korvo::extractor
