// Warnings about how one file's style calls and JSX usages use the design
// system: deprecated utilities, colour opacity modifiers that do not
// resolve, conditions and tokens that do not exist, and properties nested in
// properties. Each carries the span of the whole call or usage it was found in.
#pragma once

#include <optional>
#include <span>

#include "lib/encoder/encode.h"
#include "lib/extractor/records.h"
#include "lib/extractor/source.h"
#include "lib/shared/diagnostic.h"
#include "lib/system/system.h"

namespace korvo::project {

// Appends the warnings of the four passes, call by call, then usage by usage.
// Returns the leaves of every value read (what the encoder sizes its atom set
// by), counted on the way so that encoding need not walk for them again.
size_t collect_style_diagnostics(const system::System& system, std::span<const extractor::ExtractedCall> calls,
                                 std::span<const extractor::ExtractedJsx> jsx, const extractor::LineIndex& lines,
                                 Diagnostics& diagnostics);

// The warning that a recorded call received an argument without a static
// value, as a build reports it: never for a recipe call or with a JSX framework.
std::optional<Diagnostic> unextractable_argument_warning(const system::System& system,
                                                         const extractor::ExtractedCall& call,
                                                         const extractor::LineIndex& lines);

// Takes the sink's nested-property problem out and reports it at the span;
// without a span the problem is dropped.
void flush_nested_property_diagnostic(encoder::AtomSink& sink, const system::System& system, std::optional<Span> span,
                                      const extractor::LineIndex& lines, Diagnostics& diagnostics);
// The same for the sink's number without a CSS form, which is not static.
void flush_non_finite_diagnostic(encoder::AtomSink& sink, std::optional<Span> span, const extractor::LineIndex& lines,
                                 Diagnostics& diagnostics);

// A warning at a span, located through the line index.
Diagnostic located_warning(std::string code, std::string message, Span span, const extractor::LineIndex& lines);

}  // namespace korvo::project
