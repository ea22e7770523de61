// Which imported bindings of a file are style functions or style components:
// import records compared with the configured modules of each category.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/extractor/extractor_config.h"
#include "lib/extractor/imports.h"

namespace korvo::js {
struct Program;
}

namespace korvo::extractor {

struct CrossFileState;

struct MatchedImport {
  std::string module;                                     // as written, never the resolved path
  std::string name;                                       // the imported name, or "*"
  std::string alias;                                      // the local name
  ImportSpecifierKind kind = ImportSpecifierKind::Named;  // Named or Namespace
  MatchCategory category = MatchCategory::Css;
  bool operator==(const MatchedImport&) const = default;
};

// At most one match per specifier, in declaration and specifier order, over
// the import declarations of a parsed program as collect_imports lists them
// (without building their records). An import whose module matches no
// category is resolved through the cross-file host (the state's, else the
// settings') and its resolved path matched instead.
std::vector<MatchedImport> match_program_imports(const ExtractorConfig& config, std::string_view importer_path,
                                                 const js::Program& program, CrossFileState* cross_file);
// The same rules over records, without resolution.
std::vector<MatchedImport> match_import_records(std::span<const ImportRecord> records, const ExtractorConfig& config);

}  // namespace korvo::extractor
