/*
 * Chooses how a script is parsed from the component kind and the file name, runs the parser, and
 * merges what went wrong into one list. parse_component combines source_type_from_path and
 * parse_options_for; its errors then go, with the same ComponentSource, to push_parse_diagnostics,
 * which places the parser's share through parser_errors_to_diagnostics. Spans from the splitter
 * and the parser are cut to the length of the source before they are placed. No state is kept
 * between calls.
 */
#include "lib/extractor/adapter.h"

#include <algorithm>

#include "lib/tracing/tracing.h"

namespace korvo::extractor {
namespace {

// Span offsets are 32 bits wide. A longer length is held at the maximum, since a plain cast would
// wrap: 2^32 + 5 would become a limit of 5.
uint32_t limit_of(uint64_t length) { return length > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(length); }

}  // namespace

js::SourceType source_type_from_path(bool jsx, ComponentKind kind, std::string_view path) {
  using js::Language;
  using js::ModuleKind;
  // Only Vue and Svelte use the `jsx` argument, and only a Script goes on to look at the path.
  switch (kind) {
    case ComponentKind::Vue:
    case ComponentKind::Svelte: return {Language::TypeScript, ModuleKind::Module, jsx};
    case ComponentKind::Astro:
    case ComponentKind::Mdx: return {Language::TypeScript, ModuleKind::Module, true};
    case ComponentKind::Script: break;
  }
  // Also the answer for an extension not listed below. The comparisons are case-sensitive, so
  // `button.JSX` ends up here as TypeScript.
  const js::SourceType fallback{Language::TypeScript, ModuleKind::Unambiguous, true};
  const std::string_view ext = sfc::file_extension_of(path);
  if (ext.empty()) return fallback;
  if (ext == "js") return {Language::JavaScript, ModuleKind::Unambiguous, true};
  if (ext == "mjs") return {Language::JavaScript, ModuleKind::Module, true};
  if (ext == "cjs") return {Language::JavaScript, ModuleKind::CommonJS, true};
  if (ext == "jsx") return {Language::JavaScript, ModuleKind::Unambiguous, true};
  if (ext == "tsx") return {Language::TypeScript, ModuleKind::Unambiguous, true};
  // Only a TypeScript name may be a declaration file's.
  const std::string_view name = sfc::file_name_of(path);
  if (ext == "ts") {
    // A `.d.` anywhere in the name counts, so `x.d.css.ts` is a declaration file. The directory is
    // left out of the search: `a.d.ts/b.ts` is plain TypeScript.
    if (name.find(".d.") != std::string_view::npos)
      return {Language::TypeScriptDeclaration, ModuleKind::Unambiguous, false};
    return {Language::TypeScript, ModuleKind::Unambiguous, false};
  }
  if (ext == "mts" || ext == "cts") {
    const ModuleKind module = ext == "mts" ? ModuleKind::Module : ModuleKind::CommonJS;
    // Here the `.d` has to stand right before the extension: `types.d.mts` leaves the stem
    // `types.d`, which ends in `.d`, while `d.cts` leaves `d`, too short to match.
    const std::string_view stem = name.substr(0, name.size() - ext.size() - 1);
    const bool declaration = stem.size() >= 2 && stem.substr(stem.size() - 2) == ".d";
    return {declaration ? Language::TypeScriptDeclaration : Language::TypeScript, module, false};
  }
  return fallback;
}

js::ParseOptions parse_options_for(const ComponentSource& source) {
  js::ParseOptions options;
  options.allow_return_outside_function = source.kind == ComponentKind::Astro;
  return options;
}

js::ParseResult parse_component(const ComponentSource& source, std::string_view path, bool nul_after_source) {
  KORVO_SPAN(span, tracing::Level::Trace, "korvocss_extractor::extract", "parse", {"path", path});
  js::ParseOptions options = parse_options_for(source);
  // A component's script is the masked text, a std::string.
  options.nul_after_text = source.kind != ComponentKind::Script || nul_after_source;
  return js::parse(source.script_text(), source_type_from_path(source.jsx, source.kind, path), options);
}

Diagnostics parser_errors_to_diagnostics(std::span<const js::ParseError> errors, std::string_view text,
                                         uint32_t limit) {
  Diagnostics out;
  if (errors.empty()) return out;
  const LineIndex index(text);
  for (const js::ParseError& error : errors) {
    std::optional<Span> span;
    if (!error.labels.empty()) {
      // Only the first label gives a position; an error without labels is reported with no span.
      const js::Span at = error.labels.front().span;
      span = Span{std::min(at.start, limit), std::min(at.end, limit)};
    }
    push_js_parse_error(out, index, error.message, span);
  }
  return out;
}

Diagnostics push_parse_diagnostics(const ComponentSource& source, std::span<const js::ParseError> errors) {
  Diagnostics out;
  // Most files have nothing to report.
  if (errors.empty() && source.splitter_errors.empty() && source.diagnostics.empty()) return out;
  const uint32_t limit = limit_of(source.source_len);
  if (!source.splitter_errors.empty()) {
    const LineIndex index(source.script_text());
    for (const sfc::SplitterDiagnostic& error : source.splitter_errors) {
      std::optional<Span> span = error.span;
      if (span) *span = Span{std::min(span->start, limit), std::min(span->end, limit)};
      push_js_parse_error(out, index, error.message, span);
    }
  }
  out.insert(out.end(), source.diagnostics.begin(), source.diagnostics.end());
  // For Mdx the parser's positions are counted in `source.source`, for the other kinds in the
  // script text. The splitter's errors above use the script text whatever the kind.
  Diagnostics parsed = parser_errors_to_diagnostics(
      errors, source.kind == ComponentKind::Mdx ? source.source : source.script_text(), limit);
  out.insert(out.end(), std::make_move_iterator(parsed.begin()), std::make_move_iterator(parsed.end()));
  return out;
}

}  // namespace korvo::extractor
