// The extraction driver: runs the stages of extraction over one source file in
// a fixed order and gathers what they find into one FileExtraction. It never
// fails: what cannot be parsed or evaluated becomes a diagnostic.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "lib/extractor/cross_file_state.h"
#include "lib/extractor/extractor_config.h"
#include "lib/extractor/import_match.h"
#include "lib/extractor/imports.h"
#include "lib/extractor/raw_callbacks.h"
#include "lib/extractor/records.h"
#include "lib/shared/diagnostic.h"

namespace korvo::extractor {

// Matched imports that a caller hands in in place of the file's own, and the
// one stage that then runs over them. Only `jsx` or `calls` and the
// diagnostics of the result are filled.
struct HandedImports {
  enum class Stage : uint8_t { Jsx, Calls };
  std::span<const MatchedImport> matched;
  Stage stage = Stage::Jsx;
};

// What one call keeps and what it may call back into; lives for the call.
struct ExtractOptions {
  // The caller's cross-file memo, which holds its host; without one, a call
  // given a host keeps a memo of its own. With neither, imported names have
  // no value and nothing is resolved.
  CrossFileState* cross_file = nullptr;
  CrossFileHost* host = nullptr;  // borrowed for the call
  PatternRawCallback* pattern_raw = nullptr;
  // Also makes calls of imported names candidates for recipe calls.
  RecipeRawCallback* recipe_raw = nullptr;
  // What rewriting needs: import records and references, call bindings, the
  // import insertion offset and the detailed fields of every call.
  bool keep_details = false;
  // Property and dynamic sites for inspection; argument details are then off.
  bool inspect = false;
  // The matched imports stay in the result (otherwise they are dropped).
  bool keep_matched = false;
  // The extra module chunks of a component file are not read.
  bool skip_script_chunks = false;
  std::optional<HandedImports> handed;
  // A NUL byte follows the source (a std::string's text): the parser reads it in place.
  bool nul_after_source = false;
};

// Its trace span names the kind of call: "extract_verbose" when inspecting,
// "extract_transform" when chunks are skipped, "extract_debug" when details are
// kept, else "extract" (with `pattern_raw_transform` when a pattern callback is
// given); a call with handed imports opens none.
FileExtraction extract(std::string_view source, std::string_view path, const ExtractorConfig& config,
                       const ExtractOptions& options);

struct ImportScan {
  std::vector<ImportRecord> imports;
  Diagnostics diagnostics;
};
// Splits and parses the file and collects its imports, without matching them.
ImportScan parse_and_scan_imports(std::string_view source, std::string_view path, ImportScanOptions options = {});

}  // namespace korvo::extractor
