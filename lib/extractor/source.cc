/*
 * Turns a source file into the script text the parser reads, and byte offsets into lines and
 * columns. split_component_source picks a lowering by path and moves its results into one
 * ComponentSource; MDX errors go on through push_js_parse_error, which places them with
 * source_range_at and line_column_at. Those two share the LineIndex, whose line starts and column
 * marks are filled in through a const reference as questions come.
 */
#include "lib/extractor/source.h"

#include <algorithm>
#include <cstring>

#include "lib/sfc/layout.h"
#include "lib/sfc/svelte.h"
#include "lib/sfc/vue.h"
#include "lib/shared/text.h"
#include "lib/shared/utf8.h"

namespace korvo::extractor {
namespace {

// Saturates where a plain cast would wrap: UINT32_MAX + 1 gives UINT32_MAX, not 0.
uint32_t clamp_u32(uint64_t value) { return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value); }

// Astro: after a byte-order mark and white space, does the text open with "---"?
void find_frontmatter(ComponentSource& out, std::string_view source) {
  size_t i = source.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (i < source.size()) {
    // utf8_decode moves the offset it is given, so a copy goes in and i stays on the first
    // character that is not white space.
    size_t next = i;
    if (!is_unicode_whitespace(utf8_decode(source, next))) break;
    i = next;
  }
  // A 3-byte mark, a line feed and two spaces put the dashes at 6 and the body at 9. A body offset
  // too large for 32 bits leaves has_frontmatter false.
  if (source.size() - i >= 3 && source.substr(i, 3) == "---" && i + 3 <= UINT32_MAX) {
    out.has_frontmatter = true;
    out.frontmatter_body_start = static_cast<uint32_t>(i + 3);
  }
}

}  // namespace

const std::vector<uint32_t>& LineIndex::line_starts() const {
  // A built list holds at least the 0, even for empty text, so an empty one means not built yet.
  // The text must not change afterwards, or the cached starts no longer fit it.
  if (!line_starts_.empty()) return line_starts_;
  line_starts_.push_back(0);
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (const char* p = begin; p < end;) {
    const void* lf = std::memchr(p, '\n', static_cast<size_t>(end - p));
    if (!lf) break;
    const char* at = static_cast<const char*>(lf);
    line_starts_.push_back(clamp_u32(static_cast<uint64_t>(at - begin) + 1));
    p = at + 1;
  }
  return line_starts_;
}

std::pair<uint32_t, uint32_t> line_column_at(const LineIndex& index, uint32_t offset) {
  const std::string_view text = index.text;
  size_t pos = std::min<size_t>(offset, text.size());
  const std::vector<uint32_t>& starts = index.line_starts();
  const auto it = std::upper_bound(starts.begin(), starts.end(), pos);
  const size_t line = static_cast<size_t>(it - starts.begin());
  const size_t start = std::min<size_t>(starts[line - 1], pos);
  // An offset inside a character counts from that character's start.
  while (pos > start && pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
  // The walk from the line start passes every mark of that line, so counting
  // on from one gives the same units.
  LineIndex::ColumnMark from{start, start, 0};
  // Takes the furthest mark on this line that is not past pos; an unset mark has line_start
  // SIZE_MAX and matches no line. With two marks, a range that begins inside the one before it can
  // still count on from that range's start.
  for (const LineIndex::ColumnMark* mark : {&index.last_column, &index.previous_column}) {
    if (mark->line_start == start && mark->at <= pos && mark->at > from.at) from = *mark;
  }
  size_t i = from.at;
  uint64_t units = from.units;
  while (i < pos) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      ++units;
      continue;
    }
    units += utf16_width(utf8_decode(text, i));
  }
  index.previous_column = index.last_column;
  // Keeps i, where decoding stopped, so that the offset and the units describe the same place.
  index.last_column = LineIndex::ColumnMark{start, i, units};
  return {clamp_u32(line), clamp_u32(units + 1)};
}

SourceRange source_range_at(const LineIndex& index, Span span) {
  auto [sl, sc] = line_column_at(index, span.start);
  // Asked second, the end counts on from the mark the start just left if both share a line.
  auto [el, ec] = line_column_at(index, span.end);
  return SourceRange{{sl, sc}, {el, ec}};
}

void push_js_parse_error(Diagnostics& out, const LineIndex& index, std::string_view message, std::optional<Span> span) {
  while (!message.empty() && message.back() == '.') message.remove_suffix(1);
  std::string text;
  text.reserve(message.size() + 72);
  text.append(message);
  text.append(". Korvo could not fully parse this file; some styles may be missing.");
  Diagnostic d = Diagnostic::warning("js_parse_error", std::move(text));
  if (span) {
    d.span = *span;
    d.location = source_range_at(index, *span);
  }
  out.push_back(std::move(d));
}

ComponentSource split_component_source(std::string_view source, std::string_view path) {
  ComponentSource out;
  out.source = source;
  out.source_len = source.size();
  out.kind = sfc::component_kind(path);
  switch (out.kind) {
    case ComponentKind::Svelte: {
      sfc::MarkupBlockLists blocks = sfc::scan_markup_blocks(source, sfc::BraceMode::Brace, "svelte:head");
      // Reads the block lists, so it must run before they are moved out below.
      out.masked_text = sfc::lower_svelte(source, blocks);
      out.script_blocks = std::move(blocks.scripts);
      out.style_blocks = std::move(blocks.styles);
      for (const sfc::MarkupBlock& b : out.script_blocks) {
        if (!sfc::svelte_script_is_module(source, b)) {
          out.prop_scopes.push_back(Span{clamp_u32(b.content_start), clamp_u32(b.content_end)});
        }
      }
      break;
    }
    case ComponentKind::Vue:
      out.script_blocks = sfc::vue_script_blocks(source);
      out.template_blocks = sfc::vue_template_blocks(source);
      out.masked_text = sfc::lower_vue(source, out.script_blocks, out.template_blocks);
      out.jsx = sfc::vue_script_is_jsx(source, out.script_blocks);
      break;
    case ComponentKind::Astro: {
      sfc::AstroLowering lowered = sfc::lower_astro(source);
      out.masked_text = std::move(lowered.text);
      out.markup_elements = std::move(lowered.elements);
      out.script_chunks = std::move(lowered.script_chunks);
      out.splitter_errors = std::move(lowered.diagnostics);
      if (lowered.frontmatter)
        out.frontmatter_code = std::pair(lowered.frontmatter->code_start, lowered.frontmatter->code_end);
      // The lowering reports no insertion offset of its own, so the frontmatter decides.
      find_frontmatter(out, source);
      out.bom_len = source.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
      out.jsx = true;
      break;
    }
    case ComponentKind::Mdx: {
      sfc::MdxLowering lowered = sfc::lower_mdx(source);
      out.masked_text = std::move(lowered.text);
      out.markup_elements = std::move(lowered.elements);
      if (!lowered.diagnostics.empty()) {
        // Built over the source, not the masked text, and only when there is an error to place.
        const LineIndex index(source);
        for (const sfc::SplitterDiagnostic& error : lowered.diagnostics)
          push_js_parse_error(out.diagnostics, index, error.message, error.span);
      }
      out.jsx = true;
      break;
    }
    case ComponentKind::Script: break;
  }
  return out;
}

}  // namespace korvo::extractor
