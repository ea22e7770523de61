// One source file as extraction sees it: the script text handed to the parser
// (component files lowered to masked text of the same length), what the
// lowering reported, and the line index that places offsets by line and column.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/sfc/astro/lower.h"
#include "lib/sfc/component.h"
#include "lib/sfc/markup.h"
#include "lib/sfc/mdx.h"
#include "lib/shared/diagnostic.h"

namespace korvo::extractor {

using sfc::ComponentKind;
using MarkupElement = sfc::MdxJsxElement;
using MarkupAttribute = sfc::MdxJsxAttribute;

struct ComponentSource {
  std::vector<MarkupElement> markup_elements;            // Astro and MDX, in document order
  std::vector<sfc::ScriptChunk> script_chunks;           // Astro: module chunks parsed apart
  Diagnostics diagnostics;                               // MDX: the lowering's errors, converted
  std::vector<sfc::SplitterDiagnostic> splitter_errors;  // Astro: converted by push_parse_diagnostics
  std::vector<sfc::MarkupBlock> script_blocks;           // Vue and Svelte: top-level script blocks
  std::vector<sfc::MarkupBlock> style_blocks;            // Svelte
  std::vector<sfc::MarkupBlock> template_blocks;         // Vue
  bool has_frontmatter = false;                          // Astro
  uint32_t frontmatter_body_start = 0;                   // Astro: just after the opening "---"
  std::string_view source;                               // as the caller gave it
  uint64_t source_len = 0;
  std::optional<uint32_t> lowered_insert_offset;  // Astro
  std::optional<std::pair<uint32_t, uint32_t>> frontmatter_code;  // Astro: the lowering's code range
  // Svelte: the contents of the instance scripts, whose exported `let`s are props.
  std::vector<Span> prop_scopes;
  uint32_t bom_len = 0;                           // Astro: 3 after EF BB BF
  bool jsx = false;                               // JSX enabled for a component file
  ComponentKind kind = ComponentKind::Script;
  std::string masked_text;  // the lowering's text; empty for a plain script

  // The text the parser reads: the masked text, or the source itself for a script.
  std::string_view script_text() const {
    return kind == ComponentKind::Script ? source : std::string_view(masked_text);
  }
};

// Lowers a Vue, Svelte, Astro or MDX file (chosen by the path's extension) to
// masked script text; a plain script is borrowed as it is. Never fails.
ComponentSource split_component_source(std::string_view source, std::string_view path);

// Offsets of line starts; only LF starts a line.
// Lines are found on the first question: most files never need a position.
// One index serves one thread.
class LineIndex {
 public:
  explicit LineIndex(std::string_view t) : text(t) {}
  // 0, then one past every LF.
  const std::vector<uint32_t>& line_starts() const;

  std::string_view text;

  // Where a column count from a line's start stopped, and the UTF-16 units
  // counted up to there: the next question on that line counts on from the
  // nearest one before it, so that many positions on one long line (a
  // minified file) cost no more than the line.
  struct ColumnMark {
    size_t line_start = SIZE_MAX;
    size_t at = 0;
    uint64_t units = 0;
  };
  mutable ColumnMark last_column;
  mutable ColumnMark previous_column;

 private:
  mutable std::vector<uint32_t> line_starts_;
};

// 1-based line and column; the column counts UTF-16 code units. An offset past
// the text is its end; one inside a character counts from that character's start.
std::pair<uint32_t, uint32_t> line_column_at(const LineIndex& index, uint32_t offset);
SourceRange source_range_at(const LineIndex& index, Span span);

// Appends a "js_parse_error" warning; with a span it gets a location.
void push_js_parse_error(Diagnostics& out, const LineIndex& index, std::string_view message, std::optional<Span> span);

}  // namespace korvo::extractor
