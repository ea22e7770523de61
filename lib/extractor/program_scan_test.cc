/*
 * Checks the three program reads on small sources parsed in the test itself. The export and call
 * tests use the TypeScript parser directly, while the offset tests first split the source by its
 * path, because the file extension decides whether frontmatter rules apply.
 */
#include "lib/extractor/program_scan.h"

#include <gtest/gtest.h>

#include "lib/extractor/adapter.h"
#include "lib/js/parser.h"

namespace korvo::extractor {
namespace {

// Covers each export form along with its type-only variants, which must leave no trace. The names
// are expected in source order, including those inside the destructuring pattern.
TEST(ScanExports, NamesReexportsAndStarReexports) {
  const js::ParseResult p = js::parse(
      "export const a = 1, { b, c: [d] } = o; export default x; export { e as f }; export * from './m';"
      " export * as ns from './n'; export function g() {} export class H {} export enum I {}"
      " export type T = 1; export interface U {} export { type V }; export { w as \"w-x\" } from './w';"
      " export type { Z } from './z';",
      js::SourceType::typescript());
  ASSERT_TRUE(p.errors.empty());
  const ExportScan scan = scan_exports(*p.program);
  EXPECT_EQ(scan.exports, (std::vector<std::string>{"a", "b", "d", "default", "f", "g", "H", "I"}));
  EXPECT_EQ(scan.star_reexports, std::vector<std::string>{"./m"});
  EXPECT_EQ(scan.reexports, (std::vector<ReExport>{{"./n", "*", "ns"}, {"./w", "w", "w-x"}}));
  // Eight exports, two named re-exports and one star re-export.
  EXPECT_EQ(scan.count(), 11u);
}

// Five exports (a, b, d, default, f), the re-export ns and one star re-export make seven.
TEST(ScanExports, TheExampleCountsSeven) {
  const js::ParseResult p = js::parse(
      "export const a = 1, { b, c: [d] } = o; export default x; export { e as f }; export * from './m';"
      " export * as ns from './n'",
      js::SourceType::typescript());
  EXPECT_EQ(scan_exports(*p.program).count(), 7u);
}

// Runs the split, the parse and the offset search in that order, as the search needs results of
// both earlier steps. The flag is written only when a pointer is given.
uint32_t offset_for(std::string_view text, std::string_view path, bool* needs_frontmatter = nullptr) {
  const ComponentSource component = split_component_source(text, path);
  const js::ParseResult p = parse_component(component, path);
  const ImportInsertion at = import_insert_offset(*p.program, component);
  if (needs_frontmatter) *needs_frontmatter = at.needs_frontmatter;
  return at.offset;
}

TEST(ImportInsertOffset, AfterDirectivesHashbangOrFrontmatter) {
  EXPECT_EQ(offset_for("const a = 1;\n", "a.ts"), 0u);
  // The hashbang line has 19 characters, and its line break makes 20.
  EXPECT_EQ(offset_for("#!/usr/bin/env node\nrun();\n", "a.js"), 20u);
  // The directive ends at 13, the block comment at 24 and the line comment at 32; the line break
  // gives 33.
  EXPECT_EQ(offset_for("'use client'; /* note */ // more\nimport x from 'y';\n", "a.tsx"), 33u);
  // Thirteen characters, then CR LF counted as one break of two characters.
  EXPECT_EQ(offset_for("\"use strict\";\r\nx();\n", "a.js"), 15u);
  EXPECT_EQ(offset_for("'a';\n'b';\tnext();", "a.js"), 10u);  // no line break to step over

  bool needs = false;
  EXPECT_EQ(offset_for("<div>hi</div>\n", "p.astro", &needs), 0u);
  EXPECT_TRUE(needs);
  // The byte order mark takes three bytes, so the offset is 3 and not 0.
  EXPECT_EQ(offset_for("\xEF\xBB\xBF<div>hi</div>\n", "p.astro", &needs), 3u);
  EXPECT_TRUE(needs);
  // Existing frontmatter puts the import after the opening fence and its line break, and clears
  // the flag left true by the call before.
  EXPECT_EQ(offset_for("---\nconst a = 1;\n---\n<div/>\n", "p.astro", &needs), 4u);
  EXPECT_FALSE(needs);
}

// The hits include a call wrapped in a type cast and one nested in an arrow function. Passing an
// imported name as an argument is not a call of it.
TEST(CallsAnImportedName, CallsAndRawCallsOfValueImports) {
  struct Case {
    const char* source;
    bool hit;
  } cases[] = {
      {"import { button } from './recipes'; button.raw({})", true},
      {"import { button } from './recipes'; (button as any)!({})", true},
      {"import b from './recipes'; f(b)", false},
      {"import type { b } from './r'; b()", false},
      {"import { type b } from './r'; b()", false},
      {"import * as ns from './r'; ns()", true},
      {"const local = 1; local()", false},
      {"import { b } from './r'; b.other()", false},
      {"import { b } from './r'; function f() { return () => b() }", true},
  };
  for (const Case& c : cases) {
    const js::ParseResult p = js::parse(c.source, js::SourceType::typescript());
    EXPECT_EQ(calls_an_imported_name(*p.program), c.hit) << c.source;
  }
}

}  // namespace
}  // namespace korvo::extractor
