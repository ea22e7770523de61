/*
 * Finds where new script text may go and keeps edits within one run of a component file's own
 * script text. The insertion offset has to be worked out first, because drop_foreign_rewrites
 * takes it and drops rewrites that read a script binding when there is none. Without a layout,
 * rewrites are left alone and an edit may reach the end of the text.
 */
#include "lib/transform/component_files.h"

#include <algorithm>

#include "lib/transform/imports.h"

namespace korvo::transform {

using sfc::ComponentKind;
using sfc::ComponentLayout;
using sfc::OwnedRun;

std::optional<uint32_t> script_insertion(const extractor::FileExtraction& extraction) {
  uint32_t at = extraction.import_insert_offset;
  for (const extractor::ImportRecord& record : extraction.imports) {
    if (record.module != kRuntimeModule) {
      at = record.span.start;
      break;
    }
  }
  const std::optional<ComponentLayout>& layout = extraction.layout;
  // Astro places its text itself, in the frontmatter or a new one.
  if (!layout || (layout->kind != ComponentKind::Vue && layout->kind != ComponentKind::Svelte)) return at;
  const OwnedRun* run = layout->run_at(at);
  // An offset outside the scripts cannot hold an import, so the layout's script start takes its
  // place.
  if (run && run->in_script) return at;
  return layout->script_start;
}

bool drop_foreign_rewrites(const extractor::FileExtraction& extraction, std::optional<uint32_t> insertion,
                           std::vector<Rewrite>& rewrites) {
  if (!extraction.layout) return false;
  const ComponentLayout& layout = *extraction.layout;
  const size_t before = rewrites.size();
  std::erase_if(rewrites, [&](const Rewrite& r) {
    const OwnedRun* run = layout.run_holding(r.start, r.end);
    if (run == nullptr) return true;
    return reads_script_bindings(r) && (!run->sees_script || !insertion);
  });
  return rewrites.size() != before;
}

std::optional<uint32_t> edit_limit(const extractor::FileExtraction& extraction, uint32_t start, size_t text_size) {
  // The clamp keeps a size above the 32-bit range from wrapping round to a small limit.
  const uint32_t size = static_cast<uint32_t>(std::min<size_t>(text_size, UINT32_MAX));
  if (!extraction.layout) return size;
  const OwnedRun* run = extraction.layout->run_at(start);
  if (run == nullptr) return std::nullopt;
  return std::min(run->end, size);
}

}  // namespace korvo::transform
