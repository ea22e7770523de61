// Where a component file's own script text lies: the runs of the source that
// its lowered text holds as written (script contents, template expressions).
// Whatever rewrites the file edits inside one run and nowhere else.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "lib/sfc/component.h"
#include "lib/sfc/markup.h"

namespace korvo::sfc {

struct OwnedRun {
  uint32_t start = 0;
  uint32_t end = 0;
  bool in_script = false;  // inside a script element or the frontmatter, not a template expression
  // Code here sees the bindings of the file's scripts: a Vue template without
  // `<script setup>` sees only what the component exposes.
  bool sees_script = false;
  bool operator==(const OwnedRun&) const = default;
};

struct ComponentLayout {
  ComponentKind kind = ComponentKind::Script;
  std::vector<OwnedRun> runs;  // sorted and disjoint
  // Vue and Svelte: the start of the contents of the script that new
  // declarations go into when no import marks a place (the one the template
  // sees first); none without a script.
  std::optional<uint32_t> script_start;

  // The run holding [start, end), or null.
  const OwnedRun* run_holding(uint32_t start, uint32_t end) const;
  // The run holding the byte at `at`, or the run that ends there.
  const OwnedRun* run_at(uint32_t at) const;
};

// The maximal runs of `source` without a byte that `lowered` changed (white
// space blanked or kept counts as unchanged), each holding at least one kept
// byte that is not white space. A run thus begins and ends at markup that the
// lowering blanked or wrote over.
std::vector<OwnedRun> owned_runs(std::string_view source, std::string_view lowered);

// `scripts` are the top-level script elements (Vue, Svelte); `frontmatter` is
// the Astro frontmatter's code range.
ComponentLayout component_layout(ComponentKind kind, std::string_view source, std::string_view lowered,
                                 std::span<const MarkupBlock> scripts,
                                 std::optional<std::pair<uint32_t, uint32_t>> frontmatter);

// `<script setup>` of a Vue file.
bool vue_script_is_setup(std::string_view source, const MarkupBlock& block);
// `<script context="module">` or `<script module>` of a Svelte file: its
// exports are the module's, not props.
bool svelte_script_is_module(std::string_view source, const MarkupBlock& block);

}  // namespace korvo::sfc
