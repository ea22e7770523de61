// The driver: source hook, MDX bail, ordering and overlap, targets, Vue
// escaping, nested-property warnings, hashed recipes and the editor pass.
#include <gtest/gtest.h>

#include "lib/transform/test_support.h"

namespace korvo::transform::testing {
namespace {

Rewrite rewrite(uint32_t start, uint32_t end, std::string text) {
  Rewrite r;
  r.start = start;
  r.end = end;
  r.text = std::move(text);
  return r;
}

TEST(TransformDriver, FilesWithoutStyleUsageComeBackUnchangedWithoutAMap) {
  // The last source calls a function named `css` from a module that is not configured: the import
  // decides, not the name.
  for (std::string_view source : {"", "const a = 1;\n", "import { css } from 'elsewhere';\ncss({ color: 'red' });\n"}) {
    const TransformResult r = run(source);
    EXPECT_EQ(r.code, source);
    EXPECT_FALSE(r.changed);
    EXPECT_FALSE(r.map.has_value());
    EXPECT_FALSE(r.bailed);
  }
}

TEST(TransformDriver, SourceHookReplacesOrFailsTheText) {
  TransformCallbacks replace;
  replace.source_hook = [](std::string_view path, std::string_view text) -> SourceHookOutcome {
    EXPECT_EQ(path, "/app/src/a.tsx");
    // The hook extends the text it received, so the result must show both `// top` and the
    // rewritten call. The import is gone because the rewrite removed its only use.
    return std::string(text) + "import { css } from 'ds/css';\nconst a = css({ color: 'red' });\n";
  };
  const TransformResult replaced = transform_source(fixture_system(), "/app/src/a.tsx", "// top\n", {}, replace);
  EXPECT_EQ(replaced.code, "// top\nconst a = \"color_red\";\n");
  ASSERT_TRUE(replaced.map.has_value());
  // The map's source is the hook's text, not the one received.
  EXPECT_NE(replaced.map->find("const a = css"), std::string::npos);

  // The hook's text has no styles. `changed` is measured against that text and not against the one
  // passed in, so it stays false and there is no map, although `code` differs from `// top`.
  TransformCallbacks same_text;
  same_text.source_hook = [](std::string_view, std::string_view) -> SourceHookOutcome {
    return std::string("let b;\n");
  };
  const TransformResult plain = transform_source(fixture_system(), "/app/src/a.tsx", "// top\n", {}, same_text);
  EXPECT_EQ(plain.code, "let b;\n");
  EXPECT_FALSE(plain.changed);
  EXPECT_FALSE(plain.map.has_value());

  // A failing hook gives back the received text, sets `bailed` and passes its own diagnostic on.
  TransformCallbacks failing;
  failing.source_hook = [](std::string_view, std::string_view) -> SourceHookOutcome {
    return Diagnostic::warning("transform_callback_failed", "no");
  };
  const TransformResult failed = transform_source(fixture_system(), "/app/src/a.tsx", "css({})", {}, failing);
  EXPECT_EQ(failed.code, "css({})");
  EXPECT_TRUE(failed.bailed);
  ASSERT_EQ(failed.diagnostics.size(), 1u);
  EXPECT_EQ(failed.diagnostics[0].code, "transform_callback_failed");
}

TEST(TransformDriver, MdxFilesBailByTheirExtension) {
  const std::string_view source = "import { css } from 'ds/css';\nconst a = css({ color: 'red' });\n";
  // Case is ignored, only the last extension counts, and `.mdx` as a whole name is no extension.
  const std::pair<std::string_view, bool> cases[] = {{"/app/a.mdx", true},
                                                     {"/app/a.MDX", true},
                                                     {"/app/a.mdx.ts", false},
                                                     {"/app/.mdx", false},
                                                     {"/app/a.tsx", false}};
  for (const auto& [path, bails] : cases) {
    const TransformResult r = run(source, {}, path);
    EXPECT_EQ(r.bailed, bails) << path;
    // The source has a call that can be rewritten, so a file that does not bail must come back
    // changed.
    EXPECT_EQ(r.changed, !bails) << path;
  }
  // A dot in a directory name does not count, nor do the dots of `..`. A backslash separates
  // components as well, and the extension keeps its case.
  EXPECT_EQ(path_extension("a/b.c/d"), "");
  EXPECT_EQ(path_extension("a/.."), "");
  EXPECT_EQ(path_extension("a\\b.Vue"), "Vue");
}

// Sorted by start with the wider first, the spans are 0-8, 0-4, 8-9, 9-20 and 10-12. 0-4 lies
// inside 0-8 and 10-12 inside 9-20, so both are dropped. The input order is mixed on purpose of
// the sort: `inner` comes first but must not win over `outer`.
TEST(TransformDriver, OverlappingRewritesKeepTheEarlierAndWiderOne) {
  std::vector<Rewrite> planned;
  planned.push_back(rewrite(10, 12, "inner"));
  planned.push_back(rewrite(0, 4, "narrow"));
  planned.push_back(rewrite(0, 8, "wide"));
  // Ends are exclusive: this span starts at 8 where `wide` ends, and `outer` starts at 9 where
  // this one ends, so neither pair overlaps.
  planned.push_back(rewrite(8, 9, "touching"));
  planned.push_back(rewrite(9, 20, "outer"));
  const std::vector<Rewrite> kept = keep_disjoint(std::move(planned));
  std::vector<std::string> texts;
  for (const Rewrite& r : kept) texts.push_back(r.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"wide", "touching", "outer"}));
}

TEST(TransformDriver, TargetsChooseTheCategories) {
  const std::string source =
      std::string(kImports) +
      "import { button } from 'ds/recipes';\nimport { styled } from 'ds/jsx';\n"
      "const a = css({ color: 'red' });\nconst b = button({});\nconst c = <styled.div color=\"red\" />;\n";
  // Setting one target switches the other categories off, so the recipe call and the JSX element
  // must survive as written.
  TransformOptions css_only;
  css_only.targets_css = true;
  const TransformResult only = run(source, css_only);
  EXPECT_NE(only.code.find("const a = \"color_red\";"), std::string::npos);
  EXPECT_NE(only.code.find("const b = button({});"), std::string::npos);
  EXPECT_NE(only.code.find("<styled.div color=\"red\" />"), std::string::npos);

  // With no target set every category is on. `button({})` is written empty and therefore gets the
  // recipe's base class and its default size.
  const TransformResult all = run(source);
  EXPECT_NE(all.code.find("const b = \"button button--size_sm\";"), std::string::npos);
  EXPECT_NE(all.code.find("const c = <div className=\"color_red\" />;"), std::string::npos);
  // `serve` must not influence the output, so both runs are compared as whole texts.
  TransformOptions serve;
  serve.serve = true;
  EXPECT_EQ(run(source, serve).code, all.code);
}

// The first attribute is in double quotes, where a bare `"` would end it, so the new strings use
// `&quot;`. The second is in single quotes and keeps them plain. The script call is not in an
// attribute and gets no escaping, and its `&&` condition is copied as it stands.
TEST(TransformDriver, RewritesInsideVueAttributesAreEscapedForTheirQuotes) {
  const TransformResult r = run(
      "<template>\n  <a :class=\"css({ color: on ? 'red' : 'blue' })\" />\n"
      "  <b :class='css({ color: on ? \"red\" : \"blue\" })' />\n</template>\n"
      "<script setup>\nimport { css } from 'ds/css';\nconst s = css({ color: x && y ? 'red' : 'blue' });\n</script>\n",
      {}, "/app/src/A.vue");
  EXPECT_EQ(r.code,
            "<template>\n  <a :class=\"on ? &quot;color_red&quot; : &quot;color_blue&quot;\" />\n"
            "  <b :class='on ? \"color_red\" : \"color_blue\"' />\n</template>\n"
            "<script setup>\nconst s = x && y ? \"color_red\" : \"color_blue\";\n</script>\n");
}

// The unknown key `notAThing` keeps the first call for the runtime and earns one warning. The
// second call is still rewritten, so a file can be changed and bailed at once.
TEST(TransformDriver, StylesLeftForTheRuntimeAreCheckedForNestedProperties) {
  const std::string source = std::string(kImports) +
                             "const a = css({ color: 'red', notAThing: { color: 'blue' } });\n"
                             "const b = css({ color: 'red' });\n";
  const TransformResult r = run(source);
  ASSERT_EQ(r.diagnostics.size(), 1u);
  const Diagnostic& d = r.diagnostics[0];
  EXPECT_EQ(d.code, "nested_property");
  EXPECT_EQ(d.severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(d.file, "/app/src/a.tsx");
  // The search text runs up to `not` because both calls begin with `css({ color: 'red'`.
  const uint32_t start = static_cast<uint32_t>(source.find("css({ color: 'red', not"));
  ASSERT_TRUE(d.span.has_value());
  EXPECT_EQ(d.span->start, start);
  ASSERT_TRUE(d.location.has_value());
  // Lines and columns count from one: `const a = ` is ten characters long, so the call begins at
  // column 11.
  EXPECT_EQ(d.location->start.line, 2u);
  EXPECT_EQ(d.location->start.column, 11u);
  EXPECT_TRUE(r.bailed);
  EXPECT_NE(r.code.find("const b = \"color_red\";"), std::string::npos);
}

// `cva` and `sva` are both skipped under hashing, but the file gets a single warning for them. The
// css call keeps its unknown nested key and stays too, which is why nothing changes at all.
TEST(TransformDriver, HashedClassNamesLeaveRecipesWithOneWarning) {
  const system::System hashed = system::testing::compiled(R"({"hash": true, "importMap": {"css": ["ds/css"]}})");
  const std::string source = std::string(kImports) +
                             "const a = cva({ base: { color: 'red' } });\n"
                             "const b = sva({ slots: ['root'] });\n"
                             "const c = css({ color: 'red', notAThing: { color: 'blue' } });\n";
  const TransformResult r = run(source, {}, "/app/src/a.tsx", &hashed);
  ASSERT_EQ(r.diagnostics.size(), 2u);
  // The nested-property warning comes first although its call is last in the source, so
  // diagnostics are not in source order here.
  EXPECT_EQ(r.diagnostics[0].code, "nested_property");
  EXPECT_EQ(r.diagnostics[1].code, "transform_hashed_recipe_skipped");
  // The warning points at the first skipped recipe, from `cva({` up to but not including its
  // semicolon.
  const uint32_t start = static_cast<uint32_t>(source.find("cva({"));
  EXPECT_EQ(r.diagnostics[1].span, (Span{start, static_cast<uint32_t>(source.find(";\nconst b"))}));
  EXPECT_FALSE(r.changed);
  EXPECT_TRUE(r.bailed);
}

TEST(TransformDriver, EditsThatCannotBeAppliedLeaveTheFileWithAWarning) {
  const std::string_view text = "import { a } from 'x';\nconst b = css({});\n";
  TransformResult out;
  out.code = std::string(text);
  std::vector<Edit> edits;
  // The import line takes 23 characters and `const b = ` ten more, so 33 to 40 is exactly
  // `css({})`.
  edits.push_back({Edit::Kind::Overwrite, 33, 40, "\"\""});
  // Position 35 lies inside the span just overwritten, which the editor cannot split. The failure
  // must drop both edits, including the overwrite that would have worked alone.
  edits.push_back({Edit::Kind::AppendLeft, 35, 35, "import { cx as __pcx } from 'y';\n"});
  apply_edits("/app/a.ts", text, std::move(edits), out);
  EXPECT_EQ(out.code, text);
  EXPECT_FALSE(out.changed);
  EXPECT_FALSE(out.map.has_value());
  EXPECT_TRUE(out.bailed);
  ASSERT_EQ(out.diagnostics.size(), 1u);
  EXPECT_EQ(out.diagnostics[0].code, "transform_edit_failed");
  EXPECT_EQ(out.diagnostics[0].message,
            "The rewrites of this file could not be applied (append_left: unexpected split error), so it is left as it "
            "was and its styles run at runtime.");
}

// The file imports from the same module the helpers come from. Only the `cx as __pcx` entry goes,
// as the rewritten code needs no helper; `css` and `cx` stay, even though `css` has no use left.
TEST(TransformDriver, ImportsOfTheRuntimeModuleKeepTheFilesOwnNames) {
  const system::System runtime_css = system::testing::compiled(R"({"importMap": {"css": ["@korvocss-internal/css"]}})");
  const std::string source =
      "import { css, cx, cx as __pcx } from '@korvocss-internal/css';\nconst a = css({ p: on ? '1' : '2' });\n"
      "const b = cx('x');\n";
  const TransformResult r = run(source, {}, "/app/src/a.tsx", &runtime_css);
  EXPECT_EQ(r.code,
            "import { css, cx } from '@korvocss-internal/css';\nconst a = on ? \"p_1\" : \"p_2\";\n"
            "const b = cx('x');\n");
}

// A component file's script may end in an import that a rewrite frees: the
// parsed statement runs on to a ";" the lowering wrote into the markup, and
// the edit must stop where the script's own text does.
TEST(TransformDriver, EditsOfComponentFilesStayInsideTheirScriptText) {
  // The imports here end without a semicolon, some directly against `</script>` or the closing
  // `---`. That delimiter, and the second Svelte script with `let a`, must survive the removal. In
  // the case with two imports each goes with its line break but leaves its two-space indent, hence
  // the four spaces before `</script>`.
  struct Case {
    std::string_view path;
    std::string_view source;
    std::string_view code;
  } cases[] = {
      {"/app/src/A.vue",
       "<script setup>\nimport { css } from 'ds/css'\n</script>\n<template><p :class=\"css({ color: 'red' })\"/></template>",
       "<script setup>\n</script>\n<template><p :class=\"&quot;color_red&quot;\"/></template>"},
      {"/app/src/A.svelte",
       "<script>import { css } from 'ds/css'</script><script>let a</script><p class={css({ color: 'red' })}></p>",
       "<script></script><script>let a</script><p class={\"color_red\"}></p>"},
      // An earlier run's helper import, no longer needed, goes the same way.
      {"/app/src/A.svelte",
       "<script>\n  import { css } from 'ds/css'\n  import { cx as __pcx } from '@korvocss-internal/css'\n</script>\n"
       "<p class={css({ color: 'red' })}></p>",
       "<script>\n    </script>\n<p class={\"color_red\"}></p>"},
      {"/app/src/A.astro", "---\nimport { css } from 'ds/css'---\n<p class={css({ color: 'red' })} />",
       "---\n---\n<p class={\"color_red\"} />"},
  };
  for (const Case& c : cases) {
    const TransformResult r = run(c.source, {}, c.path);
    EXPECT_EQ(r.code, c.code) << c.source;
    // The calls in these files are fully static, so nothing may remain for the runtime.
    EXPECT_FALSE(r.bailed) << c.source;
  }
}

// Without a setup script a Vue template sees only what the component exposes:
// a rewrite there that would call a helper stays for the runtime.
TEST(TransformDriver, VueTemplatesWithoutASetupScriptGetNoHelper) {
  // `n` is unknown, so a rewrite would have to join a fixed class with a runtime part through the
  // `cx` helper.
  const std::string_view call = "css({ color: 'red', zIndex: n })";
  const std::string options =
      "<script>\nimport { css } from 'ds/css'\nexport default { methods: { css } }\n</script>\n"
      "<template><p :class=\"" +
      std::string(call) + "\"/></template>";
  // This component exposes `css` through `methods`, but an added `__pcx` import would not be
  // visible to the template. The call stays, and so must the import it uses.
  const TransformResult kept = run(options, {}, "/app/src/A.vue");
  EXPECT_EQ(kept.code, options);
  EXPECT_TRUE(kept.bailed);
  EXPECT_FALSE(kept.needs_cx);
  // With no script at all there is nowhere to put a helper import, and the result is the same.
  const std::string template_only = "<template><p :class=\"" + std::string(call) + "\"/></template>";
  EXPECT_EQ(run(template_only, {}, "/app/src/A.vue").code, template_only);
  // With one, the helper is imported into it.
  const TransformResult setup =
      run("<script setup>\nimport { css } from 'ds/css'\n</script>\n" + template_only, {}, "/app/src/A.vue");
  // Imports of a setup script are visible to the template, so the same call can now be rewritten.
  // The helper import must come directly after the opening tag's line break.
  EXPECT_TRUE(setup.needs_cx);
  EXPECT_NE(setup.code.find("<script setup>\nimport { cx as __pcx } from '@korvocss-internal/css';\n"),
            std::string::npos)
      << setup.code;
}

}  // namespace
}  // namespace korvo::transform::testing
