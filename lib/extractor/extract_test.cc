/*
 * Feeds whole source texts to extract and parse_and_scan_imports and compares what comes back:
 * calls with their offsets, JSX usages, imports, exports and diagnostics. The config comes from
 * design_system_config, whose flag turns the JSX framework on, and the last argument of extract
 * chooses what is kept, skipped or handed in. Large inputs are generated in loops to reach the
 * limits on value size and nesting. The stage test installs a process-wide tracing subscriber, so
 * it runs in a child process and leaves the other tests untouched.
 */
#include "lib/extractor/extract.h"

#include <gtest/gtest.h>

#include "lib/extractor/test_support.h"
#include "lib/tracing/tracing.h"

namespace korvo::extractor {
namespace {

using namespace testing;

// What a file's calls say, argument by argument.
std::string calls_text(const FileExtraction& out) {
  // A call css({ color: 'red' }) at offset 0 becomes css@0-21({"color":"red"};) and a newline, so
  // one string comparison covers names, offsets, argument count and values.
  std::string text;
  for (const ExtractedCall& call : out.calls) {
    text += call.name + "@" + std::to_string(call.start) + "-" + std::to_string(call.end) + "(";
    for (const std::optional<literal::LiteralValue>& arg : call.args) {
      // An argument without a static value still prints as a dash, which keeps the later arguments
      // in their positions.
      text += arg ? literal::literal_to_json_value(*arg).dump() : "-";
      text += ";";
    }
    text += ")\n";
  }
  return text;
}

TEST(ExtractDriver, AFileTakesNothingButRoomFromTheFilesFreedBeforeIt) {
  const ExtractorConfig config = design_system_config(false);
  // Mixes calls of several arguments, an unknown argument, a spread argument and a call inside a
  // callback, so the freed lists differ in length and in what they hold.
  const std::string wide =
      "import { css, cx } from '../doduda-vezovi/css';\n"
      "const a = css({ color: 'red' }, { margin: 1 }, { padding: 2 });\n"
      "const b = css({ color: 'blue' }, dynamic, { p: '1' }, { m: '2' });\n"
      "const c = css(...rest);\n"
      "const d = [1, 2, 3, 4, 5, 6, 7, 8, 9].map((n) => css({ zIndex: n }, { top: 'auto' }));\n";
  // Smaller files with one argument, none, an empty object, and no call at all. Anything left over
  // from the wide file would show up as an extra or changed argument in their text.
  const std::vector<std::string> later = {
      "import { css } from '../doduda-vezovi/css';\ncss({ color: 'green' });\n",
      "import { css } from '../doduda-vezovi/css';\ncss();\ncss({}, { a: 'b' });\n",
      "import { css } from '../doduda-vezovi/css';\nconst x = 1;\n",
  };
  for (const std::string& source : later) {
    // The reference text is taken before this round's wide extraction, and the later runs of the
    // same source must reproduce it exactly.
    const std::string alone = calls_text(extract(source, "b.tsx", config, {}));
    // The wide file's lists are freed still holding their arguments.
    extract(wide, "a.tsx", config, {});
    EXPECT_EQ(calls_text(extract(source, "b.tsx", config, {})), alone) << source;
    {
      // Two equal extractions stay alive here while the small file is extracted again, and one of
      // them is moved. Comparing kept with first shows that the moved result still holds its own
      // calls after other work has run.
      const FileExtraction first = extract(wide, "a.tsx", config, {});
      FileExtraction moved = extract(wide, "a.tsx", config, {});
      const FileExtraction kept = std::move(moved);
      EXPECT_EQ(calls_text(extract(source, "b.tsx", config, {})), alone) << source;
      EXPECT_EQ(calls_text(kept), calls_text(first));
    }
    // By now first, moved and kept have been destroyed, so this run follows the release of a
    // moved-from result as well as of full ones.
    EXPECT_EQ(calls_text(extract(source, "b.tsx", config, {})), alone) << source;
  }
}

TEST(ExtractDriver, AFileWithoutStyleImportsStillReportsExportsAndParseErrors) {
  const ExtractorConfig config = design_system_config(false);
  const FileExtraction out = extract("import x from 'react';\nexport const a = 1;\nconst = ;\n", "a.ts", config, {});
  EXPECT_TRUE(out.calls.empty());
  EXPECT_TRUE(out.jsx.empty());
  // The broken third statement does not cost the export declared before it.
  EXPECT_EQ(out.exports, std::vector<std::string>{"a"});
  ASSERT_FALSE(out.diagnostics.empty());
  EXPECT_EQ(out.diagnostics[0].code, "js_parse_error");
  ASSERT_TRUE(out.diagnostics[0].location.has_value());
  EXPECT_EQ(out.diagnostics[0].location->start.line, 3u);
  // The source does import from react, but without keep_details the list of imports is not handed
  // back.
  EXPECT_TRUE(out.imports.empty());
  EXPECT_FALSE(out.details_complete);
}

// Generated and compacted components hold markup and scripts on one line.
TEST(ExtractDriver, ComponentsWrittenOnOneLineKeepEveryStyle) {
  const ExtractorConfig config = design_system_config(false);
  const std::string_view import = "import { css } from 'doduda-vezovi/css'";
  const std::string call = "css({ color: 'red' })";
  // The cases put the script before and after the markup, and split import and use over two
  // scripts. Those with a trailing line comment check that it ends with its script and does not
  // swallow the expression that follows on the same line.
  struct Case {
    std::string path;
    std::string source;
  } cases[] = {
      {"a.vue", "<template><p :class=\"" + call + "\"></p></template><script>" + std::string(import) + "</script>"},
      {"a.vue", "<script>" + std::string(import) + " // styles</script><template><p :class=\"" + call +
                    "\"/></template>"},
      {"a.vue", "<script>" + std::string(import) + "</script><script setup>const a = " + call + "</script>"},
      {"a.svelte", "<p class={" + call + "}></p><script>" + std::string(import) + "</script>"},
      {"a.svelte", "<script>" + std::string(import) + " // styles</script><p class={" + call + "}></p>"},
      {"a.svelte", "<script context=\"module\">" + std::string(import) + "</script><script>const a = " + call +
                       "</script>"},
  };
  for (const Case& c : cases) {
    const FileExtraction out = extract(c.source, c.path, config, {});
    // The expected offsets are searched in the whole component source, so a call reported relative
    // to its own script or attribute would fail.
    EXPECT_EQ(calls_text(out), "css@" + std::to_string(c.source.find(call)) + "-" +
                                   std::to_string(c.source.find(call) + call.size()) + "({\"color\":\"red\"};)\n")
        << c.source;
    // The message after the stream operator is evaluated only when the check fails, so
    // diagnostics[0] is read only when there is an entry.
    EXPECT_TRUE(out.diagnostics.empty()) << c.source << ": " << out.diagnostics[0].message;
  }
}

TEST(ExtractDriver, MatchedImportsAndDetailsOfTheDebugForm) {
  const ExtractorConfig config = design_system_config(false);
  // The directive on the first line is there to move the insertion point away from zero.
  const std::string source = "'use client'\nimport { css } from '../doduda-vezovi/css';\ncss({ color: 'red' });\n";
  const FileExtraction out = extract(source, "a.tsx", config, kDebug);
  ASSERT_EQ(out.matched.size(), 1u);
  EXPECT_EQ(out.matched[0].name, "css");
  EXPECT_EQ(out.matched[0].category, MatchCategory::Css);
  ASSERT_EQ(out.imports.size(), 1u);
  EXPECT_EQ(out.imports[0].module, "../doduda-vezovi/css");
  // The directive takes 12 characters and its newline one more, so new imports go in at 13, after
  // 'use client' and before the first import. Placed any earlier, they would stop it from being a
  // directive.
  EXPECT_EQ(out.import_insert_offset, 13u);
  EXPECT_TRUE(out.details_complete);
  ASSERT_EQ(out.import_references.size(), 1u);
  EXPECT_EQ(out.import_references[0].local, "css");

  // The plain form drops the matched imports and keeps no details.
  const FileExtraction plain = extract(source, "a.tsx", config, {});
  EXPECT_TRUE(plain.matched.empty());
  EXPECT_TRUE(plain.imports.empty());
  // Zero is simply the value left when no details are kept; it does not say that the top of this
  // file is the right place.
  EXPECT_EQ(plain.import_insert_offset, 0u);
  EXPECT_FALSE(plain.details_complete);
}

TEST(ExtractDriver, AStoppedPipelineKeepsItsImportsButIsNotComplete) {
  const ExtractorConfig config = design_system_config(false);
  // Nothing from react matches the config, so the later stages have no work, yet the debug form
  // still returns what the import scan found.
  const FileExtraction out = extract("#!/usr/bin/env node\nimport React from 'react';\n", "a.js", config, kDebug);
  EXPECT_TRUE(out.matched.empty());
  ASSERT_EQ(out.imports.size(), 1u);
  // The hashbang line is 19 characters plus a newline. It must remain the very first line, so the
  // insertion point lies behind it at 20.
  EXPECT_EQ(out.import_insert_offset, 20u);
  EXPECT_FALSE(out.details_complete);
  EXPECT_TRUE(out.import_references.empty());
}

TEST(ExtractDriver, JsxUsagesNeedAJsxFramework) {
  const std::string source = "import { Box } from 'doduda-vezovi/jsx';\nexport const A = () => <Box color='red'/>;\n";
  // The same source gives no usage with the framework off and one with it on, so the flag alone
  // makes the difference.
  EXPECT_TRUE(extract(source, "a.tsx", design_system_config(false), {}).jsx.empty());
  const FileExtraction out = extract(source, "a.tsx", design_system_config(true), {});
  ASSERT_EQ(out.jsx.size(), 1u);
  EXPECT_EQ(out.jsx[0].name, "Box");
  // With JSX on and nothing matched, local components are still looked at.
  const FileExtraction local = extract("const A = () => <Card color='red'/>;", "a.tsx", design_system_config(true), {});
  ASSERT_EQ(local.jsx.size(), 1u);
  // Card has no import behind it, so the usage is reported but not tied to a matched binding.
  EXPECT_FALSE(local.jsx[0].from_binding);
}

TEST(ExtractDriver, ParseErrorsOfAstroModuleChunksArePlacedInTheWholeFile) {
  const std::string source = "---\nconst a = 1;\n---\n<div/>\n<script>\nimport x from 'y';\nconst = ;\n</script>\n";
  const FileExtraction out = extract(source, "p.astro", design_system_config(true), {});
  ASSERT_FALSE(out.diagnostics.empty());
  // The last entry is taken so that diagnostics reported earlier for the file do not disturb the
  // check.
  const Diagnostic& d = out.diagnostics.back();
  EXPECT_EQ(d.code, "js_parse_error");
  ASSERT_TRUE(d.span.has_value());
  // The frontmatter holds "const a = 1", which this search text does not match, so the offset
  // found is that of the broken declaration in the script.
  EXPECT_GT(d.span->start, source.find("const = "));
  ASSERT_TRUE(d.location.has_value());
  EXPECT_EQ(d.location->start.line, 7u);
}

TEST(ExtractDriver, TheTransformFormSkipsModuleChunks) {
  const std::string source = "<div/>\n<script>\nimport x from 'y';\nconst = ;\n</script>\n";
  const ExtractorConfig config = design_system_config(true);
  // The plain form must report the broken script first; otherwise the empty list below would prove
  // nothing about skipping.
  EXPECT_FALSE(extract(source, "p.astro", config, {}).diagnostics.empty());
  const FileExtraction out = extract(source, "p.astro", config, {.keep_details = true, .skip_script_chunks = true});
  EXPECT_TRUE(out.diagnostics.empty());
  // The source has no frontmatter block, so added imports would need one created, and it would
  // start at offset 0.
  EXPECT_TRUE(out.needs_frontmatter);
  EXPECT_EQ(out.import_insert_offset, 0u);
}

TEST(ExtractDriver, ImportScanWithReexportsAndRawReferences) {
  const ImportScan scan = parse_and_scan_imports("export * from 'a'; const b = require('b'); import('c');", "a.js",
                                                 {.include_reexports = true, .include_raw_references = true});
  // The re-export, the require call and the dynamic import are listed in source order, which the
  // index checks below rely on.
  ASSERT_EQ(scan.imports.size(), 3u);
  EXPECT_EQ(scan.imports[0].kind, ImportKind::StarReexport);
  EXPECT_EQ(scan.imports[1].module, "b");
  EXPECT_EQ(scan.imports[2].module, "c");
  EXPECT_TRUE(scan.diagnostics.empty());
  // Without the options a re-export is not counted as an import.
  EXPECT_TRUE(parse_and_scan_imports("export * from 'a';", "a.js").imports.empty());
}

TEST(ExtractDriver, JsxWithGivenImportsIsEmptyWithoutAFramework) {
  const std::vector<MatchedImport> matched = {
      {"doduda-vezovi/jsx", "Box", "Box", ImportSpecifierKind::Named, MatchCategory::Jsx}};
  // The source has no import statement of its own; the link between Box and the design system
  // comes only from the handed list.
  const std::string source = "<Box color='red'/>";
  EXPECT_TRUE(extract(source, "a.tsx", design_system_config(false),
                      {.handed = HandedImports{matched, HandedImports::Stage::Jsx}})
                  .jsx.empty());
  const FileExtraction out = extract(source, "a.tsx", design_system_config(true),
                                     {.handed = HandedImports{matched, HandedImports::Stage::Jsx}});
  ASSERT_EQ(out.jsx.size(), 1u);
  EXPECT_TRUE(out.jsx[0].from_binding);
  EXPECT_EQ(out.jsx[0].attributes.size(), 1u);  // details kept
}

TEST(ExtractDriver, DeeplyNestedInputGivesADiagnosticNotACrash) {
  std::string jsx = "import { Box } from 'doduda-vezovi/jsx';\nconst a = ";
  // Recursion a hundred thousand levels deep can exhaust an ordinary call stack, so the input has
  // to end in a reported diagnostic instead.
  for (int i = 0; i < 100000; ++i) jsx += "<Box color='red'>";
  for (int i = 0; i < 100000; ++i) jsx += "</Box>";
  const FileExtraction deep_jsx = extract(jsx, "a.tsx", design_system_config(true), {});
  EXPECT_FALSE(deep_jsx.diagnostics.empty());

  // Nests destructuring patterns rather than elements, giving "{ a: { a: { } } }" at full depth,
  // because patterns are a separate path of recursion.
  std::string pattern = "export const { ";
  for (int i = 0; i < 100000; ++i) pattern += "a: { ";
  for (int i = 0; i < 100000; ++i) pattern += "} ";
  pattern += "} = x;\n";
  const FileExtraction deep_pattern = extract(pattern, "a.ts", design_system_config(false), {});
  EXPECT_FALSE(deep_pattern.diagnostics.empty());
}

// Constants built from an earlier one used twice double with every line; the
// value budget stops them, whatever builds them: arrays, objects, texts, or a
// pure function called on its own result.
TEST(ExtractDriver, ValuesThatDoubleStopAtTheBudgetWithOneWarning) {
  const std::string head = "import { css } from 'doduda-vezovi/css';\nconst v0 = { color: 'red' };\n";
  // The marker {p} stands for the number of the previous constant, so for i = 3 the first form
  // becomes "[v2, v2]".
  const std::string forms[] = {"[v{p}, v{p}]", "{ a: v{p}, b: v{p} }", "`${v{p}}${v{p}}`", "v{p} + v{p}", "f(v{p})"};
  for (const std::string& form : forms) {
    std::string source = head + "const f = (x) => [x, x];\n";
    // Forty doublings would need 2 to the 40th leaves, over a trillion, so finishing at all
    // already shows that growth is cut off.
    for (int i = 1; i <= 40; ++i) {
      std::string line = form;
      // Searching again from the start ends because the inserted digits never contain the marker.
      for (size_t at = line.find("{p}"); at != std::string::npos; at = line.find("{p}")) {
        line.replace(at, 3, std::to_string(i - 1));
      }
      source += "const v" + std::to_string(i) + " = " + line + ";\n";
    }
    source += "css(v40);\ncss({ color: 'blue' });\n";
    const FileExtraction out = extract(source, "a.tsx", design_system_config(false), {});
    size_t reports = 0;
    for (const Diagnostic& d : out.diagnostics) reports += d.code == "static_value_too_large";
    // At most one report is allowed, not exactly one, so a form that yields no value instead of
    // growing passes too.
    EXPECT_LE(reports, 1u) << form;
    // What does not depend on the grown constants stays static.
    ASSERT_FALSE(out.calls.empty()) << form;
    // Searching backwards for the call with an object literal skips css(v40), so this pins the
    // last entry to the independent call.
    EXPECT_EQ(out.calls.back().start, source.rfind("css({")) << form;
    ASSERT_TRUE(out.calls.back().args[0].has_value()) << form;
  }
  // Below the budget nothing changes: the doubled value is static.
  std::string small = head;
  // v1 holds two copies of v0, then four, eight and finally sixteen in v4, which is small enough
  // to stay whole.
  for (int i = 1; i <= 4; ++i)
    small += "const v" + std::to_string(i) + " = [v" + std::to_string(i - 1) + ", v" + std::to_string(i - 1) + "];\n";
  small += "css(v4);\n";
  const FileExtraction out = extract(small, "a.tsx", design_system_config(false), {});
  EXPECT_TRUE(out.diagnostics.empty());
  ASSERT_EQ(out.calls.size(), 1u);
}

// Each constant of a long chain spreads the one before: the value nests one
// level per link. Within the nesting bound it is whole; past it, the part cut
// off is reported once, at the binding where evaluation stopped.
TEST(ExtractDriver, AChainOfSpreadConstantsIsWholeOrSaysWhereItWasCut) {
  // Two lengths on purpose: a short chain and one long enough to press on the nesting bound.
  // Either outcome is accepted for both, as long as the value and the diagnostics agree.
  for (const int links : {100, 300}) {
    std::string source = "import { css } from 'doduda-vezovi/css';\nconst c0 = { k0: 0 };\n";
    for (int i = 1; i < links; ++i) {
      source += "const c" + std::to_string(i) + " = { ...c" + std::to_string(i - 1) + ", k" + std::to_string(i) +
                ": " + std::to_string(i) + " };\n";
    }
    source += "css(c" + std::to_string(links - 1) + ");\n";
    const FileExtraction out = extract(source, "a.tsx", design_system_config(false), {});
    ASSERT_EQ(out.calls.size(), 1u) << links;
    ASSERT_TRUE(out.calls[0].args[0].has_value()) << links;
    // Every link adds one key of its own, so an uncut value has exactly as many keys as there are
    // links.
    const size_t keys = out.calls[0].args[0]->entries().size();
    std::vector<const Diagnostic*> cut;
    for (const Diagnostic& d : out.diagnostics) {
      if (d.code == "static_value_too_deep") cut.push_back(&d);
    }
    if (keys == static_cast<size_t>(links)) {
      EXPECT_TRUE(cut.empty()) << links;
      continue;
    }
    ASSERT_EQ(cut.size(), 1u) << links;
    EXPECT_EQ(cut[0]->severity, DiagnosticSeverity::Warning);
    // At the binding where evaluation stopped: the last whose own key is
    // lost, or the one after it, whose spread of it was cut short (the stack
    // watch of instrumented builds trips in either frame).
    ASSERT_TRUE(cut[0]->span.has_value());
    // Evaluation starts at the last constant and works back, so the lost keys are the lowest ones.
    // If 200 of 300 keys remain, k0 to k99 are gone: c99 is the last one lost and c100 spreads it.
    // The trailing space keeps c9 from matching c99.
    const std::string last_lost = "c" + std::to_string(links - keys - 1) + " ";
    const std::string spreading_it = "c" + std::to_string(links - keys) + " ";
    const std::string named = source.substr(cut[0]->span->start, spreading_it.size());
    // A prefix test is needed for the first name because it can be one digit shorter than the
    // second, as with c99 and c100.
    EXPECT_TRUE(named.starts_with(last_lost) || named == spreading_it) << links << ": " << named;
  }
}

// Records the names of the spans that open.
class SpanNames : public tracing::Subscriber {
 public:
  // Only spans are switched on; plain events are turned away here.
  bool enabled(const tracing::Callsite& site) const override { return site.kind() == tracing::CallsiteKind::Span; }
  // Names are taken when a span is created, not when it is entered, and copied so that they
  // outlast the record.
  void new_span(tracing::SpanRecord& span, tracing::Fields) override { names.emplace_back(span.site->name()); }
  void enter(tracing::SpanRecord&) override {}
  void exit(tracing::SpanRecord&) override {}
  void close(tracing::SpanRecord&) override {}
  void event(const tracing::Callsite&, tracing::Fields) override {}
  std::vector<std::string> names;
  bool opened(std::string_view name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
};

// The stage gate, seen through the spans that open. Run in a child, because the
// process-wide subscriber cannot be taken back.
TEST(ExtractDriver, TheStageGateDecidesWhichStagesRun) {
  // Failed gtest checks in the child would not reach the parent, so each expectation leaves with
  // its own exit code, and the code names the one that failed.
  auto body = [] {
    auto spans = std::make_shared<SpanNames>();
    if (!tracing::set_global_default(spans)) std::exit(1);
    const ExtractorConfig off = design_system_config(false);
    const ExtractorConfig on = design_system_config(true);
    // The callback resolves nothing. What counts is whether one is passed, since that alone
    // decides if a raw call on an unmatched import is worth extracting.
    RecipeRawCallback recipe_raw = [](std::string_view, const literal::LiteralValue&, const literal::LiteralValue&) {
      return std::optional<literal::LiteralValue>();
    };
    auto stages = [&](std::string_view source, const ExtractorConfig& config, RecipeRawCallback* callback) {
      // Clearing first keeps the spans of the previous run from being counted for this one.
      spans->names.clear();
      (void)extract(source, "a.tsx", config, {.recipe_raw = callback});
      std::string out;
      // The result follows the order of this list, not the order in which spans opened, so it
      // tells which stages ran and nothing about their sequence.
      for (const char* stage : {"resolve_scopes", "extract_calls", "extract_jsx", "extract_templates"})
        if (spans->opened(stage)) out += std::string(out.empty() ? "" : " ") + stage;
      return out;
    };
    const std::string none = "import x from 'react'; x();";
    const std::string raw = "import { button } from './recipes'; button.raw({});";
    const std::string styled = "import { css } from 'doduda-vezovi/css'; css({});";
    const std::string all = "resolve_scopes extract_calls extract_jsx extract_templates";
    // The gate in short: a matched import, or a raw call together with a recipe callback, brings
    // in the call stage; the JSX framework brings in JSX and templates; scopes are resolved as
    // soon as either applies.
    if (stages(none, off, nullptr) != "") std::exit(2);
    if (stages(raw, off, nullptr) != "") std::exit(3);
    if (stages(raw, off, &recipe_raw) != "resolve_scopes extract_calls") std::exit(4);
    if (stages(styled, off, nullptr) != "resolve_scopes extract_calls") std::exit(5);
    if (stages(none, on, nullptr) != "resolve_scopes extract_jsx extract_templates") std::exit(6);
    if (stages("const a = 1;", on, &recipe_raw) != "resolve_scopes extract_jsx extract_templates") std::exit(7);
    if (stages(raw, on, &recipe_raw) != all) std::exit(8);
    if (stages(styled, on, nullptr) != all) std::exit(9);
    // The names still come from the last run above, where the scanning and matching stages must
    // have opened as well.
    if (!spans->opened("scan_imports") || !spans->opened("match_imports") || !spans->opened("scan_exports"))
      std::exit(10);
    std::exit(0);
  };
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
}

// The parent sets a Svelte instance script's `export let`, so it has no value
// of its own, in the script and in the markup; a module script's is a constant.
TEST(ExtractDriver, SvelteExportedLetsArePropsWithoutAValue) {
  const ExtractorConfig config = design_system_config(false);
  const std::string import = "import { css } from 'doduda-vezovi/css'; ";
  const std::string call = "css({ color: on ? 'red' : 'blue' })";
  // With an unknown condition both outcomes survive as branches, so the styles for either value of
  // the prop are kept.
  const std::string prop = R"({"color":{"kind":"conditional","branches":["red","blue"]}})";
  // With on known to be false the condition is decided and only the second branch remains.
  const std::string constant = R"({"color":"blue"})";
  // The prop cases cover let, var, export lists, renaming, destructuring and a type annotation.
  // The constant cases differ from them in one respect: not exported, declared const, another name
  // exported, or placed in a module script.
  struct Case {
    std::string source;
    std::string arg;
  } cases[] = {
      {"<script>" + import + "export let on = false</script><p class={" + call + "}></p>", prop},
      {"<script>" + import + "export let on = false; const c = " + call + "</script>", prop},
      {"<script>\n" + import + "\nexport var on = false\n</script>\n<p class={" + call + "}></p>", prop},
      {"<script>" + import + "let on = false; export { on }</script><p class={" + call + "}></p>", prop},
      {"<script>" + import + "let on = false; export { on as active }</script><p class={" + call + "}></p>", prop},
      {"<script>" + import + "export let { on } = { on: false }</script><p class={" + call + "}></p>", prop},
      {"<script lang=\"ts\">" + import + "export let on: boolean = false</script><p class={" + call + "}></p>", prop},
      {"<script>" + import + "let on = false</script><p class={" + call + "}></p>", constant},
      {"<script>" + import + "export const on = false</script><p class={" + call + "}></p>", constant},
      {"<script>" + import + "export let x = 1; let on = false</script><p class={" + call + "}></p>", constant},
      {"<script context=\"module\">" + import + "export let on = false</script><p class={" + call + "}></p>", constant},
      {"<script module>" + import + "export let on = false</script><script>let x</script><p class={" + call + "}></p>",
       constant},
  };
  for (const Case& c : cases) {
    const FileExtraction out = extract(c.source, "a.svelte", config, {});
    ASSERT_EQ(out.calls.size(), 1u) << c.source;
    ASSERT_TRUE(out.calls[0].args[0].has_value()) << c.source;
    EXPECT_EQ(literal::literal_to_json_value(*out.calls[0].args[0]).dump(), c.arg) << c.source;
  }
}

}  // namespace
}  // namespace korvo::extractor
