// The extraction driver: runs the stages of extraction over one source file in
// a fixed order and gathers what they find into one FileExtraction. No entry
// point fails: what cannot be parsed or evaluated becomes a diagnostic.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "lib/extractor/cross_file_state.h"
#include "lib/extractor/extractor_config.h"
#include "lib/extractor/records.h"
#include "lib/extractor/sites.h"
#include "lib/extractor/source.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/diagnostic.h"

namespace korvo::extractor {

class ScopeTables;

// Applies a pattern's raw transform: (pattern name, argument) -> value or diagnostic.
using PatternRawResult = std::variant<literal::LiteralValue, Diagnostic>;
using PatternRawCallback =
    std::function<PatternRawResult(std::string_view pattern, const literal::LiteralValue& argument)>;
// Evaluates `recipe.raw(...)`: (recipe kind, definition, props) -> class-name object.
using RecipeRawCallback = std::function<std::optional<literal::LiteralValue>(
    std::string_view kind, const literal::LiteralValue& definition, const literal::LiteralValue& props)>;

// How a caller switches extra work on; lives for one call.
struct ExtractContext {
  CrossFileState* cross_file = nullptr;  // present when the settings hold a host
  PatternRawCallback* pattern_raw = nullptr;
  RecipeRawCallback* recipe_raw = nullptr;
  bool inspect = false;       // collect property and dynamic sites; argument details off
  bool keep_details = false;  // keep what rewriting needs
  bool skip_script_chunks = false;
};

// What the call, JSX and template stages of one program read.
struct ExtractState {
  absl::flat_hash_map<std::string_view, const MatchedImport*> matched_by_local;
  const ExtractorConfig* config = nullptr;
  // Local name -> its declaration; built only when some tag rule has a `from`.
  absl::flat_hash_map<std::string_view, const ImportRecord*> import_sources;
  ScopeTables* scope = nullptr;  // may be absent
};

FileExtraction extract(std::string_view source, std::string_view path, const ExtractorConfig& config);
FileExtraction extract_debug(std::string_view source, std::string_view path, const ExtractorConfig& config);
FileExtraction extract_verbose(std::string_view source, std::string_view path, const ExtractorConfig& config);
// The project's per-file extraction.
FileExtraction extract_with_callbacks(std::string_view source, std::string_view path, const ExtractorConfig& config,
                                      CrossFileState* cross_file, PatternRawCallback* pattern_raw,
                                      RecipeRawCallback* recipe_raw);
// The source transform's extraction: details kept, component chunks skipped.
FileExtraction extract_for_transform(std::string_view source, std::string_view path, const ExtractorConfig& config,
                                     CrossFileState* cross_file, PatternRawCallback* pattern_raw,
                                     RecipeRawCallback* recipe_raw);
FileExtraction extract_file(std::string_view source, std::string_view path, const ExtractorConfig& config,
                            ExtractContext& context);
FileExtraction extract_program(std::string_view source, const ComponentSource& component, std::string_view path,
                               const ExtractorConfig& config, ExtractContext& context);

struct JsxExtraction {
  std::vector<ExtractedJsx> jsx;
  Diagnostics diagnostics;
};
struct CallExtraction {
  std::vector<ExtractedCall> calls;
  Diagnostics diagnostics;
};
struct ImportScan {
  std::vector<ImportRecord> imports;
  Diagnostics diagnostics;
};

// With matched imports that the caller hands in.
JsxExtraction extract_jsx_with_imports(std::string_view source, std::string_view path,
                                       std::span<const MatchedImport> matched, const ExtractorConfig& config);
CallExtraction extract_calls_with_imports(std::string_view source, std::string_view path,
                                          std::span<const MatchedImport> matched, const ExtractorConfig& config);
ImportScan parse_and_scan_imports(std::string_view source, std::string_view path, bool include_reexports,
                                  bool include_raw_references);

}  // namespace korvo::extractor
