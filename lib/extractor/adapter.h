// Turns a source file into what the parser reads and the parser's answer into
// diagnostics: component files lowered to masked script, the source type from
// the path, and "js_parse_error" warnings placed by line and column.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "lib/extractor/source.h"
#include "lib/js/arena.h"
#include "lib/js/ast.h"
#include "lib/js/error.h"
#include "lib/js/parser.h"
#include "lib/js/source_type.h"

namespace korvo::extractor {

js::SourceType source_type_from_path(bool jsx, ComponentKind kind, std::string_view path);
// Default options; Astro allows a top-level `return`.
js::ParseOptions parse_options_for(const ComponentSource& source);

// The lowering's errors, the ready diagnostics, then the parser's errors.
Diagnostics push_parse_diagnostics(const ComponentSource& source, std::span<const js::ParseError> errors);
// Spans are clamped to `limit`; positions are counted in `text`.
Diagnostics parser_errors_to_diagnostics(std::span<const js::ParseError> errors, std::string_view text, uint32_t limit);

// Parses the component's script text with its source type and options;
// `nul_after_source` as in ExtractOptions.
js::ParseResult parse_component(const ComponentSource& source, std::string_view path, bool nul_after_source = false);

}  // namespace korvo::extractor
