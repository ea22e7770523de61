// Import pruning and the runtime import.
#include <gtest/gtest.h>

#include "lib/extractor/test_support.h"
#include "lib/transform/imports.h"
#include "lib/transform/test_support.h"

namespace korvo::transform::testing {
namespace {

TEST(ImportPruning, RemovesOrRebuildsStyleImportsWithoutUses) {
  EXPECT_EQ(run("import { css } from 'ds/css';\nconst a = css({ color: 'red' });\n").code,
            "const a = \"color_red\";\n");
  EXPECT_EQ(run("import { css, cx as join, type Styles } from 'ds/css';\nconst a = css({ color: 'red' });\n"
                "const b = join('x');\n")
                .code,
            "import { cx as join, type Styles } from 'ds/css';\nconst a = \"color_red\";\nconst b = join('x');\n");
  // Names without a use stay, written as they were.
  EXPECT_EQ(run("import def, { css, type Styles, cva as v } from 'ds/css';\nconst a = css({ color: 'red' });\n").code,
            "import def, { type Styles, cva as v } from 'ds/css';\nconst a = \"color_red\";\n");
}

TEST(ImportPruning, LeavesWhatStaysInUse) {
  const std::string_view sources[] = {
      // Never referenced: untouched.
      "import { css, cva } from 'ds/css';\nconst a = css({ color: 'red' });\n",
      // Type-only and side-effect imports of style modules.
      "import type { Styles } from 'ds/css';\nimport 'ds/css/reset.css';\nimport { css } from 'ds/css';\n"
      "const a = css({ color: 'red' });\n",
  };
  EXPECT_EQ(run(sources[0]).code, "import { cva } from 'ds/css';\nconst a = \"color_red\";\n");
  EXPECT_EQ(run(sources[1]).code,
            "import type { Styles } from 'ds/css';\nimport 'ds/css/reset.css';\nconst a = \"color_red\";\n");
  // A reference repeated by a rewrite (the callee of a partial call) keeps its import.
  EXPECT_EQ(run("import { css } from 'ds/css';\nconst a = css({ color: 'red', p: props.p });\n").code,
            "import { cx as __pcx } from '@korvocss-internal/css';\nimport { css } from 'ds/css';\n"
            "const a = __pcx(\"color_red\", css({ p: props.p }));\n");
  // A call kept for the runtime keeps its name; the names rewritten away go.
  const TransformResult kept = run("import { css } from 'ds/css';\nimport { styled } from 'ds/jsx';\nconst a = css(props.s);\n"
                                   "const b = <styled.div color=\"red\" />;\n");
  EXPECT_EQ(kept.code, "import { css } from 'ds/css';\nconst a = css(props.s);\nconst b = <div className=\"color_red\" />;\n");
  EXPECT_TRUE(kept.bailed);
}

TEST(ImportPruning, ModulesKnownOnlyToTheResolverNeedTheHost) {
  extractor::testing::TableHost host;
  host.resolutions[{"/app/src/a.tsx", "~styles"}] = "/app/ds/css/index.mjs";
  const std::string source =
      "import { css } from '~styles';\nimport { css as c2 } from 'ds/css';\n"
      "const a = css({ color: 'red' });\nconst b = c2({ color: 'blue' });\n";
  EXPECT_EQ(run(source, {}, "/app/src/a.tsx", nullptr, &host).code,
            "const a = \"color_red\";\nconst b = \"color_blue\";\n");
  EXPECT_EQ(run(source).code,
            "import { css } from '~styles';\nconst a = css({ color: 'red' });\nconst b = \"color_blue\";\n");
}

TEST(RuntimeImport, OneLineOfTheNeededHelpers) {
  // Nothing needed, nothing written.
  EXPECT_EQ(run("import { css } from 'ds/css';\nconst a = css({ color: 'red' });\n").code.find("korvocss-internal"),
            std::string::npos);
  // A previous run's import goes; the new line names what is needed now.
  EXPECT_EQ(
      run("import { cva } from 'ds/css';\nimport { cx as __pcx, attachRecipe as __pr } from '@korvocss-internal/css';\n"
          "const r = cva({ variants: { size: { sm: { p: '1' } } } });\nexport const a = r({});\n")
          .code,
      "import { memoRecipe as __pm } from '@korvocss-internal/css';\n"
      "const r = /* @__PURE__ */ __pm((p = {}) => { p ??= {}; const _p0 = p[\"size\"], v0 = _p0 === void 0 ? "
      "void 0 : _p0; return ({ sm: \"p_1\" }[v0]) || ''; }, { size: [\"sm\"] });\nexport const a = r({});\n");
  // Code of an earlier run that still calls the joiner keeps its import.
  EXPECT_EQ(
      run("import { css } from 'ds/css';\nimport { cx as __pcx } from '@korvocss-internal/css';\n"
          "const a = css({ color: 'red' });\nconst b = __pcx('a', 'b');\n")
          .code,
      "import { cx as __pcx } from '@korvocss-internal/css';\nconst a = \"color_red\";\nconst b = __pcx('a', 'b');\n");
  TransformOptions no_helper;
  no_helper.helper_cx = HelperCx::False;
  EXPECT_EQ(run("import { styled } from 'ds/jsx';\nconst b = <styled.div color=\"red\" className={c} />;\n", no_helper).code,
            "const b = <div className={(c || \"\") + \" color_red\"} />;\n");
}

TEST(RuntimeImport, PlacedAfterDirectivesAndInsideScripts) {
  EXPECT_EQ(run("\"use client\";\nimport { css } from 'ds/css';\nconst a = css({ color: 'red', p: props.p });\n").code,
            "\"use client\";\nimport { cx as __pcx } from '@korvocss-internal/css';\nimport { css } from 'ds/css';\n"
            "const a = __pcx(\"color_red\", css({ p: props.p }));\n");
  EXPECT_EQ(run("<template><p /></template>\n<script setup>import { css } from 'ds/css';\n"
                "const a = css({ color: 'red', p: props.p });\n</script>\n",
                {}, "/app/src/A.vue")
                .code,
            "<template><p /></template>\n<script setup>\nimport { cx as __pcx } from '@korvocss-internal/css';\n"
            "import { css } from 'ds/css';\nconst a = __pcx(\"color_red\", css({ p: props.p }));\n</script>\n");
}

TEST(RuntimeImport, AstroFilesKeepTheirLineEndings) {
  EXPECT_EQ(
      run("---\r\nimport { css } from 'ds/css';\r\nconst a = css({ color: 'red', p: props.p });\r\n---\r\n<p />\r\n",
          {}, "/app/src/A.astro")
          .code,
      "---\r\nimport { cx as __pcx } from '@korvocss-internal/css';\r\nimport { css } from 'ds/css';\r\n"
      "const a = __pcx(\"color_red\", css({ p: props.p }));\r\n---\r\n<p />\r\n");
}

TEST(RuntimeImport, LineEndings) {
  EXPECT_EQ(detect_line_ending("a\r\nb"), "\r\n");
  EXPECT_EQ(detect_line_ending("a\rb\n"), "\r");
  EXPECT_EQ(detect_line_ending("a\nb\r\n"), "\n");
  EXPECT_EQ(detect_line_ending("ab"), "\n");
}

}  // namespace
}  // namespace korvo::transform::testing
