/*
 * Checks how import declarations are matched to style categories, through both entry points. The
 * record tests feed hand-built records to match_import_records, which looks only at modules as
 * written. The program tests parse source text for match_program_imports, which can also ask a
 * host to resolve a module and remembers earlier answers in a CrossFileState. Two tests tie these
 * together: one compares the entry points with each other, the other compares a long-lived state
 * with fresh ones.
 */
#include "lib/extractor/import_match.h"

#include <gtest/gtest.h>

#include "lib/extractor/cross_file_state.h"
#include "lib/extractor/imports.h"
#include "lib/extractor/test_support.h"
#include "lib/js/parser.h"

namespace korvo::extractor {
namespace {

using namespace testing;

ExtractorConfig example_config() {
  ExtractorConfig config;
  config.css = Matcher{{"gen-styles/css"}, NameSet{"css", "cx"}};
  // Without a name set this category accepts every imported name. Any named import that is not
  // type-only is then worth resolving when its module matches nothing as written, which the host
  // call counts below depend on.
  config.recipe = Matcher{{"gen-styles/recipes"}, std::nullopt};
  config.pattern = Matcher{{"gen-styles/patterns"}, NameSet{"stack"}};
  config.tokens = Matcher{{"gen-styles/tokens"}, NameSet{"token"}};
  return config;
}

// Takes the category before the kind, the reverse of the struct's field order, so that named
// imports can leave the kind out.
MatchedImport matched(std::string module, std::string name, std::string alias, MatchCategory category,
                      ImportSpecifierKind kind = ImportSpecifierKind::Named) {
  return MatchedImport{std::move(module), std::move(name), std::move(alias), kind, category};
}

// Modules are compared by substring: `../../gen-styles/recipes/button.mjs` matches because it
// contains `gen-styles/recipes`. The result keeps the module as it was written, with its relative
// prefix and file name.
TEST(MatchImportRecords, ExamplesOfEveryForm) {
  const ExtractorConfig config = example_config();
  struct Case {
    const char* what;
    ImportRecord record;
    std::vector<MatchedImport> expected;
  } cases[] = {
      {"named with alias, unknown name skipped",
       value_import("../gen-styles/css", {named("css"), named("cx", "x"), named("sva")}),
       {matched("../gen-styles/css", "css", "css", MatchCategory::Css),
        matched("../gen-styles/css", "cx", "x", MatchCategory::Css)}},
      {"namespace",
       value_import("gen-styles/css", {namespace_import("s")}),
       {matched("gen-styles/css", "*", "s", MatchCategory::Css, ImportSpecifierKind::Namespace)}},
      {"default import", value_import("gen-styles/css", {default_import("css")}), {}},
      {"type-only record", value_import("gen-styles/css", {named("css")}, true), {}},
      {"type-only specifier", value_import("gen-styles/css", {named("css", "", true)}), {}},
      {"recipe without name set",
       value_import("../../gen-styles/recipes/button.mjs", {named("button")}),
       {matched("../../gen-styles/recipes/button.mjs", "button", "button", MatchCategory::Recipe)}},
      {"other package", value_import("react", {named("useState")}), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(match_import_records(std::span(&c.record, 1), config), c.expected) << c.what;
  }
}

TEST(MatchImportRecords, CategoryOrderDecidesBetweenMatchingModules) {
  ExtractorConfig config = example_config();
  // Both Css and Tokens now claim this module, with Css tried first. `css` stops at Css; `token`
  // is not in the Css name set and falls through to Tokens; the namespace takes the first
  // candidate without any name check; `other` is accepted by neither and is dropped.
  config.tokens.modules.push_back("gen-styles/css");
  const ImportRecord record =
      value_import("gen-styles/css", {named("css"), named("token"), namespace_import("ns"), named("other")});
  EXPECT_EQ(match_import_records(std::span(&record, 1), config),
            (std::vector<MatchedImport>{
                matched("gen-styles/css", "css", "css", MatchCategory::Css),
                matched("gen-styles/css", "token", "token", MatchCategory::Tokens),
                matched("gen-styles/css", "*", "ns", MatchCategory::Css, ImportSpecifierKind::Namespace),
            }));
}

TEST(MatchImportRecords, JsxComesLastAndOnlyWithAMatcher) {
  ExtractorConfig config = example_config();
  // This module contains none of the four configured entries, so nothing matches until the Jsx
  // matcher is set below.
  const ImportRecord record = value_import("gen-styles/jsx", {named("Box")});
  EXPECT_TRUE(match_import_records(std::span(&record, 1), config).empty());
  config.jsx = Matcher{{"gen-styles/jsx"}, NameSet{"Box"}};
  EXPECT_EQ(match_import_records(std::span(&record, 1), config),
            std::vector<MatchedImport>{matched("gen-styles/jsx", "Box", "Box", MatchCategory::Jsx)});
}

TEST(MatchImportRecords, AnEmptyModuleEntryMatchesEveryImport) {
  ExtractorConfig config = example_config();
  config.pattern.modules.push_back("");
  // The name set still applies once the module is accepted: `stack` is in the Pattern set and
  // `flex` is not, so one match is left.
  const ImportRecord record = value_import("anything/at/all", {named("stack"), named("flex")});
  EXPECT_EQ(match_import_records(std::span(&record, 1), config),
            std::vector<MatchedImport>{matched("anything/at/all", "stack", "stack", MatchCategory::Pattern)});
}

js::ParseResult parse_ts(std::string_view text) {
  return js::parse(text, js::SourceType::typescript(js::ModuleKind::Module, false));
}

TEST(MatchProgramImports, UnmatchedModulesAreResolvedThroughTheHost) {
  ExtractorConfig config = example_config();
  TableHost host;
  // The table is keyed by importer and specifier together. `@/css` contains no configured entry
  // itself, but the path it resolves to contains `gen-styles/css`, and that path picks the
  // category.
  host.resolutions[{"/app/src/a.tsx", "@/css"}] = "/app/gen-styles/css/index.mjs";
  CrossFileState state;
  state.host = &host;
  const js::ParseResult parsed = parse_ts("import { css } from '@/css'; import { useState } from 'react';");
  // The match reports `@/css`, not the resolved path.
  EXPECT_EQ(match_program_imports(config, "/app/src/a.tsx", *parsed.program, &state),
            std::vector<MatchedImport>{matched("@/css", "css", "css", MatchCategory::Css)});
  // The recipe matcher has no name set, so `react` is worth asking about too.
  EXPECT_EQ(host.resolve_calls, 2);

  // With no state, or with a state that has no host, resolution gives up at once and the same
  // program matches nothing.
  EXPECT_TRUE(match_program_imports(config, "/app/src/a.tsx", *parsed.program, nullptr).empty());
  CrossFileState without_host;
  EXPECT_TRUE(match_program_imports(config, "/app/src/a.tsx", *parsed.program, &without_host).empty());
}

TEST(MatchProgramImports, NoQuestionForImportsThatCannotMatch) {
  ExtractorConfig config = example_config();
  // Replaces the accept-everything recipe matcher; without this, `useState` would be accepted by
  // Recipe and the host would be asked about `react`.
  config.recipe.names = NameSet{"button"};
  TableHost host;
  CrossFileState state;
  state.host = &host;
  // Each specifier is ruled out in its own way: `React` is a default import, `useState` is in no
  // name set, and `css` is type-only although its declaration is not.
  const js::ParseResult parsed = parse_ts("import React, { useState } from 'react'; import { type css } from './x';");
  EXPECT_TRUE(match_program_imports(config, "/a.ts", *parsed.program, &state).empty());
  EXPECT_EQ(host.resolve_calls, 0);
}

// Reading the declarations matches what reading their records does, for every
// form a declaration takes and for statements that are no import.
TEST(MatchProgramImports, MatchesWhatTheRecordsMatch) {
  ExtractorConfig config = example_config();
  config.jsx = Matcher{{"gen-styles/jsx"}, NameSet{"Box", "Flex"}};
  const js::ParseResult parsed = parse_ts(R"(
    import { css, cx as x, sva, type token } from '../gen-styles/css';
    import css2, * as all from 'gen-styles/css';
    import type { stack } from 'gen-styles/patterns';
    import { "stack" as s, stack as t } from 'gen-styles/patterns';
    import { button } from '../../gen-styles/recipes/button.mjs';
    import 'gen-styles/tokens';
    import {} from 'gen-styles/tokens';
    import { token, token as again } from 'gen-styles/tokens';
    export { css as reexported } from 'gen-styles/css';
    export * from 'gen-styles/jsx';
    const { Box } = require('gen-styles/jsx');
    import { Box, Flex as F, Grid } from 'gen-styles/jsx';
    import { useState } from 'react';
  )");
  // A failed parse would leave two lists that could agree without covering these forms.
  ASSERT_TRUE(parsed.ok());
  const std::vector<MatchedImport> from_records = match_import_records(collect_imports(*parsed.program), config);
  // Two from the first css import, one namespace, two `stack`, one `button`, two `token` and two
  // from jsx make ten. The fixed count keeps the comparison below from passing on two empty lists.
  EXPECT_EQ(from_records.size(), 10u);
  // Without a state nothing can be resolved, so `react` stays unmatched here as it does for the
  // records.
  EXPECT_EQ(match_program_imports(config, "/app/src/a.tsx", *parsed.program, nullptr), from_records);
}

// A batch's state keeps what declarations it saw matched: every file still
// gets what a state of its own would give it, whatever came before it.
TEST(MatchProgramImports, RepeatedDeclarationsMatchAsInAFreshState) {
  const ExtractorConfig config = example_config();
  ExtractorConfig narrow = example_config();
  // The same text now has two right answers: `import { css }` matches under `config` and gives
  // nothing under `narrow`. Remembered answers are tied to the address of the settings, so both
  // objects must outlive the shared state.
  narrow.css.names = NameSet{"cx"};
  TableHost host;
  host.resolutions[{"/app/src/a.tsx", "@/css"}] = "/app/gen-styles/css/index.mjs";
  struct File {
    const ExtractorConfig* config;
    bool typescript;
    const char* text;
  };
  // The order matters, since neighbours often differ in one thing a remembered answer depends on:
  // the settings, the text or the source type. The second file repeats the first and can reuse its
  // whole header. A state remembers four declarations matched as written, so the sixth file,
  // bringing the fifth distinct one, overwrites the first.
  const File files[] = {
      {&config, true, "import { css } from 'gen-styles/css';"},
      {&config, true, "import { css } from 'gen-styles/css';"},
      {&narrow, true, "import { css } from 'gen-styles/css';"},
      {&narrow, true, "import { css, cx } from 'gen-styles/css';"},
      {&config, true, "import { css, cx } from 'gen-styles/css';"},
      {&config, true, "import { type cx, css } from 'gen-styles/css';"},
      {&config, false, "import { type cx, css } from 'gen-styles/css';"},
      {&config, true, "import { css } from \"gen-styles/css\";"},
      {&config, true, "import * as s from 'gen-styles/css';"},
      {&config, true, "import { stack } from 'gen-styles/patterns'; import { css } from 'gen-styles/css';"},
      {&config, true, "import { css as x } from 'gen-styles/css'; import { token } from 'gen-styles/tokens';"},
      {&config, true, "import { css } from '@/css'; import { css as y } from 'gen-styles/css';"},
      {&config, true, "import { useState } from 'react'; import { css } from 'gen-styles/css';"},
      {&config, true, "import { css } from 'gen-styles/css';"},
      {&narrow, true, "import { css, cx } from 'gen-styles/css';"},
  };
  CrossFileState shared;
  shared.host = &host;
  // The second round starts with a state already filled by the whole list, so the first file is
  // also matched after the last one.
  for (int round = 0; round < 2; ++round) {
    for (const File& file : files) {
      // The parse result ends with each pass while `shared` lives on, so nothing remembered may
      // point into a program.
      const js::ParseResult parsed =
          js::parse(file.text, file.typescript ? js::SourceType::typescript(js::ModuleKind::Module, false)
                                               : js::SourceType::javascript(js::ModuleKind::Module, false));
      // A new state has nothing to reuse, so its answer comes from matching this file alone. It
      // shares the host so that `@/css` resolves alike on both sides.
      CrossFileState own;
      own.host = &host;
      EXPECT_EQ(match_program_imports(*file.config, "/app/src/a.tsx", *parsed.program, &shared),
                match_program_imports(*file.config, "/app/src/a.tsx", *parsed.program, &own))
          << file.text << (file.typescript ? "" : " (JavaScript)") << (file.config == &narrow ? " (narrow)" : "")
          << " round " << round;
    }
  }
}

}  // namespace
}  // namespace korvo::extractor
