/*
 * Runs the real lowering on small Vue, Svelte and Astro sources and checks the layout computed
 * from it. `layout_of` gathers the inputs for each kind, and `runs` turns the result into short
 * strings that a table of cases can compare. The remaining tests check the insertion point, the
 * run lookups and the script attributes directly.
 */
#include "lib/sfc/layout.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/sfc/astro/lower.h"
#include "lib/sfc/svelte.h"
#include "lib/sfc/vue.h"

namespace korvo::sfc {
namespace {

// Only the input that fits the kind is filled in; the others stay empty, and `component_layout`
// then sees no scripts or no frontmatter.
ComponentLayout layout_of(ComponentKind kind, std::string_view source) {
  const LoweredComponent lowered = lower_component(kind, source);
  std::vector<MarkupBlock> scripts;
  std::optional<std::pair<uint32_t, uint32_t>> frontmatter;
  if (kind == ComponentKind::Vue) scripts = vue_script_blocks(source);
  // Scripts inside `svelte:head` land in `inner_scripts` and are left out here, so they count
  // neither as a script range nor as a place for new declarations.
  if (kind == ComponentKind::Svelte) scripts = scan_markup_blocks(source, BraceMode::Brace, "svelte:head").scripts;
  if (kind == ComponentKind::Astro) {
    if (auto fm = lower_astro(source).frontmatter) frontmatter = std::pair(fm->code_start, fm->code_end);
  }
  return component_layout(kind, source, lowered.text, scripts, frontmatter);
}

// Each run as its text, marked "s" in a script and "t" in the template, "!"
// when it does not see the scripts' bindings.
std::vector<std::string> runs(ComponentKind kind, std::string_view source) {
  std::vector<std::string> out;
  for (const OwnedRun& r : layout_of(kind, source).runs) {
    // An expression `css({})` in a Vue template without a setup script reads `t:!css({})`.
    out.push_back(std::string(r.in_script ? "s:" : "t:") + (r.sees_script ? "" : "!") +
                  std::string(source.substr(r.start, r.end - r.start)));
  }
  return out;
}

using V = std::vector<std::string>;

// The whole list is compared, so a missing, extra or reordered run fails, as does a shift of one
// byte. White space next to a run's text is part of it: `{{ b }}` gives ` b `, and `{#if c}` gives
// ` c` because the space after the blanked `#if` is unchanged.
TEST(ComponentLayout, RunsAreScriptContentsAndTemplateExpressions) {
  struct Case {
    ComponentKind kind;
    std::string_view source;
    V runs;
  } cases[] = {
      {ComponentKind::Vue,
       "<script setup>\nimport { css } from 'x'\n</script>\n<template><div :class=\"css({ a: 1 })\">{{ b }}</div>"
       "</template>\n",
       {"s:\nimport { css } from 'x'\n", "t:css({ a: 1 })", "t: b "}},
      // Without a setup script the template sees only what the component exposes.
      {ComponentKind::Vue,
       "<template><p :class=\"css({})\" /></template>\n<script>\nexport default {}\n</script>\n",
       {"t:!css({})", "s:\nexport default {}\n"}},
      {ComponentKind::Vue, "<template><p :class=\"x\" /></template>\n", {"t:!x"}},
      {ComponentKind::Vue,
       "<script>\nexport default {}\n</script>\n<script setup lang=\"ts\">const a = 1</script>\n"
       "<template><p :a='a' /></template>",
       {"s:\nexport default {}\n", "s:const a = 1", "t:a"}},
      {ComponentKind::Svelte,
       "<script context=\"module\">export const m = 1</script><script>\n  import { css } from 'x'\n</script>\n\n"
       "<div class={css({ a: 1 })}>{m} {b}</div>\n",
       {"s:export const m = 1", "s:\n  import { css } from 'x'\n", "t:css({ a: 1 })", "t:m", "t:b"}},
      {ComponentKind::Svelte, "<p class=\"{a} {b}\">{#if c}x{/if}</p>", {"t:a", "t:b", "t: c"}},
      {ComponentKind::Astro,
       "---\nimport { css } from 'x'\n---\n<div class={css({ a: 1 })}>{b}</div>\n",
       {"s:\nimport { css } from 'x'\n", "t:css({ a: 1 })", "t:b"}},
      {ComponentKind::Astro, "---\nconst a = 1---\n<p>{a}</p>", {"s:\nconst a = 1", "t:a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(runs(c.kind, c.source), c.runs) << c.source;
}

// In the first case the plain script comes first, yet the start must be offset 32, right after
// `<script setup>`, so the choice does not follow source order alone. The cases with a single
// plain Vue script or a single Svelte module script cover the fallback to the first script.
TEST(ComponentLayout, NewScriptTextGoesWhereTheTemplateSeesIt) {
  struct Case {
    ComponentKind kind;
    std::string_view source;
    std::optional<std::string_view> after;  // the text just before the start, none without a script
  } cases[] = {
      {ComponentKind::Vue, "<script>a</script><script setup>b</script>", "<script setup>"},
      {ComponentKind::Vue, "<template><p/></template><script lang=\"ts\">a</script>", "<script lang=\"ts\">"},
      {ComponentKind::Vue, "<template><p :a=\"b\"/></template>", std::nullopt},
      {ComponentKind::Svelte, "<script context=\"module\">a</script><script>b</script>", "</script><script>"},
      {ComponentKind::Svelte, "<script module>a</script><p/>", "<script module>"},
      {ComponentKind::Svelte, "<p>{a}</p>", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<uint32_t> start = layout_of(c.kind, c.source).script_start;
    // Stops the test on a mismatch, so that `after` is known to hold a value wherever `start` does
    // and can be dereferenced below.
    ASSERT_EQ(start.has_value(), c.after.has_value()) << c.source;
    if (start) {
      EXPECT_TRUE(c.source.substr(0, *start).ends_with(*c.after)) << c.source;
    }
  }
}

TEST(ComponentLayout, FindsTheRunHoldingASpan) {
  const std::string_view source = "<script>let a = 1</script><p class={b}></p>";
  const ComponentLayout layout = layout_of(ComponentKind::Svelte, source);
  // The script's contents span [8, 17): `<script>` takes eight bytes and `let a = 1` nine.
  const uint32_t script = static_cast<uint32_t>(source.find("let"));
  const uint32_t close = static_cast<uint32_t>(source.find("</script>"));
  // Fatal on null, because the next check reads through the pointer.
  ASSERT_NE(layout.run_holding(script, close), nullptr);
  EXPECT_EQ(layout.run_holding(script, close)->end, close);
  // Past the closing tag, into the markup.
  EXPECT_EQ(layout.run_holding(script, close + 1), nullptr);
  // Offset 17 is one past the run's last byte and still finds it, so an insertion at the very end
  // of a script has a run.
  EXPECT_EQ(layout.run_at(close), layout.run_holding(script, close));
  // Offset 0 lies before the first run, where the search has no earlier run to step back to.
  EXPECT_EQ(layout.run_at(0), nullptr);
}

TEST(ComponentLayout, ModuleAndSetupScriptsAreToldApartByTheirAttributes) {
  const auto first = [](std::string_view source) {
    // Needs a source with at least one script tag. No element is named `x` in these sources, so
    // the script always lands in `scripts`. The block holds offsets only and outlives the lists it
    // is copied from.
    return scan_markup_blocks(source, BraceMode::Brace, "x").scripts[0];
  };
  for (std::string_view s : {"<script context=\"module\"></script>", "<script module></script>",
                             "<script lang=\"ts\" context='module'></script>"}) {
    EXPECT_TRUE(svelte_script_is_module(s, first(s))) << s;
  }
  // A `context` attribute with another value does not make a module script.
  for (std::string_view s : {"<script></script>", "<script context=\"instance\"></script>"}) {
    EXPECT_FALSE(svelte_script_is_module(s, first(s))) << s;
  }
  EXPECT_TRUE(vue_script_is_setup("<script setup></script>", first("<script setup></script>")));
  // There is no closing tag here: the block then runs to the end of the text, and its opening tag
  // can still be read.
  EXPECT_TRUE(vue_script_is_setup("<script lang=\"ts\" setup>", first("<script lang=\"ts\" setup>")));
  EXPECT_FALSE(vue_script_is_setup("<script lang=\"ts\"></script>", first("<script lang=\"ts\"></script>")));
}

}  // namespace
}  // namespace korvo::sfc
