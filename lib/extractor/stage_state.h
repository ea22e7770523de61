// What the call, JSX and template stages of one program read: the file's
// matched imports by local name, the settings and the scope tables.
#pragma once

#include <string_view>

#include "absl/container/flat_hash_map.h"
#include "lib/extractor/extractor_config.h"
#include "lib/extractor/import_match.h"
#include "lib/extractor/imports.h"
#include "lib/shared/text_map.h"

namespace korvo::extractor {

class ScopeTables;

struct ExtractState {
  // Every call's callee is looked up here: Abseil's string hash is cheaper than std::hash.
  absl::flat_hash_map<std::string_view, const MatchedImport*, TextHash, TextEq> matched_by_local;
  const ExtractorConfig* config = nullptr;
  // Local name -> its declaration; built only when some tag rule has a `from`.
  absl::flat_hash_map<std::string_view, const ImportRecord*, TextHash, TextEq> import_sources;
  ScopeTables* scope = nullptr;  // may be absent
};

}  // namespace korvo::extractor
