/*
 * Compares a component's source with its lowered text to find the stretches that survived
 * lowering, then labels each stretch by the script it lies in. `component_layout` takes the runs
 * from `owned_runs`, walks them side by side with the sorted script ranges, and picks the script
 * that takes new declarations. The lookups on the result use a binary search, so they depend on
 * the runs staying sorted and disjoint.
 */
#include "lib/sfc/layout.h"

#include <algorithm>

namespace korvo::sfc {
namespace {

std::string_view opening_tag(std::string_view source, const MarkupBlock& block) {
  const size_t end = std::min(block.open_tag_end + 1, source.size());
  return block.tag_start < end ? source.substr(block.tag_start, end - block.tag_start) : std::string_view();
}

}  // namespace

const OwnedRun* ComponentLayout::run_holding(uint32_t start, uint32_t end) const {
  // Finds the first run that starts after `start`; only the run before it can hold the span. `end`
  // may equal the run's end, so with a run [8, 17) both (8, 17) and (17, 17) give that run.
  auto it =
      std::upper_bound(runs.begin(), runs.end(), start, [](uint32_t at, const OwnedRun& r) { return at < r.start; });
  if (it == runs.begin()) return nullptr;
  --it;
  return it->start <= start && end <= it->end ? &*it : nullptr;
}

const OwnedRun* ComponentLayout::run_at(uint32_t at) const { return run_holding(at, at); }

std::vector<OwnedRun> owned_runs(std::string_view source, std::string_view lowered) {
  std::vector<OwnedRun> runs;
  const size_t n = std::min(source.size(), lowered.size());
  size_t start = 0;
  bool kept = false;
  for (size_t i = 0; i < n; ++i) {
    const char s = source[i], m = lowered[i];
    if (s == m) {
      kept = kept || !is_markup_space(s);
      continue;
    }
    // White space that became other white space neither splits a run nor counts as kept text.
    if (is_markup_space(s) && is_markup_space(m)) continue;
    // The changed byte at `i` belongs to no run, so two runs never touch. For `{ab}` lowered to
    // `(ab)` the only run is [1, 3).
    if (kept) runs.push_back({saturate_u32(start), saturate_u32(i)});
    start = i + 1;
    kept = false;
  }
  if (kept) runs.push_back({saturate_u32(start), saturate_u32(n)});
  return runs;
}

ComponentLayout component_layout(ComponentKind kind, std::string_view source, std::string_view lowered,
                                 std::span<const MarkupBlock> scripts,
                                 std::optional<std::pair<uint32_t, uint32_t>> frontmatter) {
  ComponentLayout out;
  out.kind = kind;
  out.runs = owned_runs(source, lowered);
  std::vector<std::pair<size_t, size_t>> script_ranges;
  if (kind == ComponentKind::Astro) {
    if (frontmatter) script_ranges.emplace_back(frontmatter->first, frontmatter->second);
  } else {
    for (const MarkupBlock& b : scripts) script_ranges.emplace_back(b.content_start, b.content_end);
  }
  std::sort(script_ranges.begin(), script_ranges.end());
  bool template_sees_script = true;
  if (kind == ComponentKind::Vue) {
    template_sees_script = std::any_of(scripts.begin(), scripts.end(),
                                       [&](const MarkupBlock& b) { return vue_script_is_setup(source, b); });
  }
  size_t next = 0;
  // Both lists are in source order, so `next` only moves forward. Ranges ending before the run's
  // end are passed over; the one left holds the run if it also starts at or before it.
  for (OwnedRun& run : out.runs) {
    while (next < script_ranges.size() && script_ranges[next].second < run.end) ++next;
    run.in_script = next < script_ranges.size() && script_ranges[next].first <= run.start;
    run.sees_script = run.in_script || template_sees_script;
  }
  if (kind == ComponentKind::Vue || kind == ComponentKind::Svelte) {
    // The template sees a Vue setup script and a Svelte instance script
    // whatever else the file holds; both also see the other scripts' imports.
    const MarkupBlock* chosen = nullptr;
    for (const MarkupBlock& b : scripts) {
      const bool preferred =
          kind == ComponentKind::Vue ? vue_script_is_setup(source, b) : !svelte_script_is_module(source, b);
      if (preferred) {
        chosen = &b;
        break;
      }
      // Without a preferred script the first one is used, such as a lone Svelte module script.
      if (!chosen) chosen = &b;
    }
    if (chosen && chosen->content_start <= source.size()) out.script_start = saturate_u32(chosen->content_start);
  }
  return out;
}

bool vue_script_is_setup(std::string_view source, const MarkupBlock& block) {
  return find_attribute(opening_tag(source, block), "setup").has_value();
}

bool svelte_script_is_module(std::string_view source, const MarkupBlock& block) {
  const std::string_view tag = opening_tag(source, block);
  if (find_attribute(tag, "module")) return true;
  // `module` counts by its presence, while `context` needs exactly this value.
  const std::optional<std::string_view> context = find_attribute(tag, "context");
  return context && *context == "module";
}

}  // namespace korvo::sfc
