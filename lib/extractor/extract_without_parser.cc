// The entry points while the JavaScript parser is not part of the build: the
// file is split and its component diagnostics returned, nothing is parsed.
#include "lib/extractor/extract.h"

namespace korvo::extractor {
namespace {

// Splitter errors come first, as JavaScript parse errors, followed by the diagnostics the
// component already carries, copied unchanged.
Diagnostics component_diagnostics(const ComponentSource& component) {
  Diagnostics out;
  if (!component.splitter_errors.empty()) {
    const LineIndex index(component.script_text());
    // Spans hold 32-bit offsets, so a longer source is capped at the largest value instead of
    // wrapping around to a small one.
    const uint32_t limit = component.source_len > UINT32_MAX ? UINT32_MAX : uint32_t(component.source_len);
    for (const sfc::SplitterDiagnostic& error : component.splitter_errors) {
      std::optional<Span> span = error.span;
      // Both ends are held within the source: with a length of 40, a span from 38 to 45 becomes 38
      // to 40. An error without a span is passed on without one.
      if (span) *span = Span{std::min(span->start, limit), std::min(span->end, limit)};
      push_js_parse_error(out, index, error.message, span);
    }
  }
  out.insert(out.end(), component.diagnostics.begin(), component.diagnostics.end());
  return out;
}

}  // namespace

// Only the diagnostics are filled in; the other fields keep their defaults. Source, path, config
// and context are not read, so flags and callbacks set by the callers below change nothing here.
FileExtraction extract_program(std::string_view source, const ComponentSource& component, std::string_view path,
                               const ExtractorConfig& config, ExtractContext& context) {
  FileExtraction out;
  out.diagnostics = component_diagnostics(component);
  return out;
}

FileExtraction extract_file(std::string_view source, std::string_view path, const ExtractorConfig& config,
                            ExtractContext& context) {
  // The split result lives in this frame, and extract_program borrows it only for the length of
  // the call.
  const ComponentSource component = split_component_source(source, path);
  return extract_program(source, component, path, config, context);
}

FileExtraction extract(std::string_view source, std::string_view path, const ExtractorConfig& config) {
  ExtractContext context;
  return extract_file(source, path, config, context);
}
// Differs from extract only in the context flag it sets before taking the same path.
FileExtraction extract_debug(std::string_view source, std::string_view path, const ExtractorConfig& config) {
  ExtractContext context;
  context.keep_details = true;
  return extract_file(source, path, config, context);
}
FileExtraction extract_verbose(std::string_view source, std::string_view path, const ExtractorConfig& config) {
  ExtractContext context;
  context.inspect = true;
  return extract_file(source, path, config, context);
}
FileExtraction extract_with_callbacks(std::string_view source, std::string_view path, const ExtractorConfig& config,
                                      CrossFileState* cross_file, PatternRawCallback* pattern_raw,
                                      RecipeRawCallback* recipe_raw) {
  // The braces fill the context by position, so this order must stay in step with its first three
  // members. The pointers go in as given, null included.
  ExtractContext context{cross_file, pattern_raw, recipe_raw};
  return extract_file(source, path, config, context);
}
FileExtraction extract_for_transform(std::string_view source, std::string_view path, const ExtractorConfig& config,
                                     CrossFileState* cross_file, PatternRawCallback* pattern_raw,
                                     RecipeRawCallback* recipe_raw) {
  ExtractContext context{cross_file, pattern_raw, recipe_raw};
  // Adds two settings to the callback form: details are kept and separate script chunks are to be
  // left out.
  context.keep_details = true;
  context.skip_script_chunks = true;
  return extract_file(source, path, config, context);
}
// The source is not even split here, so the result lacks the component diagnostics that extract
// would return.
JsxExtraction extract_jsx_with_imports(std::string_view source, std::string_view path,
                                       std::span<const MatchedImport> matched, const ExtractorConfig& config) {
  return {};
}
CallExtraction extract_calls_with_imports(std::string_view source, std::string_view path,
                                          std::span<const MatchedImport> matched, const ExtractorConfig& config) {
  return {};
}
ImportScan parse_and_scan_imports(std::string_view source, std::string_view path, bool include_reexports,
                                  bool include_raw_references) {
  ImportScan out;
  // The import list stays empty whatever the two flags say; only problems found while splitting
  // are reported.
  out.diagnostics = component_diagnostics(split_component_source(source, path));
  return out;
}

}  // namespace korvo::extractor
