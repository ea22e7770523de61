/*
 * Checks collect_imports by parsing short TypeScript sources and comparing the records with
 * expected text. describe flattens a record list to one string, so that a single comparison covers
 * order, kinds, names and type-only flags. Spans are left out of that string and have their own
 * test, which cuts the source text at the recorded offsets.
 */
#include "lib/extractor/imports.h"

#include <gtest/gtest.h>

#include "lib/js/parser.h"

namespace korvo::extractor {
namespace {

// Holds the parse result for as long as a test reads the tree. program() dereferences
// result.program without a check, so it needs a parse that produced one.
struct Parsed {
  js::ParseResult result;
  const js::Program& program() const { return *result.program; }
};
Parsed parse_ts(std::string_view text) {
  return {js::parse(text, js::SourceType::typescript(js::ModuleKind::Module, false))};
}

// One line per record: kind, module, type-only flag, then each specifier.
std::string describe(const std::vector<ImportRecord>& records) {
  std::string out;
  for (const ImportRecord& r : records) {
    // import_kind_name gives "sideEffect" for a star re-export as well, so the star is spelled out
    // here to tell the two apart.
    out += std::string(r.kind == ImportKind::StarReexport ? "star" : import_kind_name(r.kind)) + " " + r.module;
    if (r.type_only) out += " type";
    for (const ImportSpecifier& s : r.specifiers) {
      out += " [" + std::string(import_specifier_kind_name(s.kind)) + " " + s.imported + " as " + s.local;
      if (s.type_only) out += " type";
      out += "]";
    }
    out += "\n";
  }
  return out;
}

TEST(CollectImports, DeclarationsOfEveryForm) {
  struct Case {
    const char* source;
    const char* expected;
  } cases[] = {
      {R"(import "x";)", "sideEffect x\n"},
      {R"(import {} from "x";)", "value x\n"},
      {R"(import type { A } from "x";)", "value x type [named A as A]\n"},
      {R"(import { type A, B } from "x";)", "value x [named A as A type] [named B as B]\n"},
      {R"(import React, * as ns from "react";)", "value react [default default as React] [namespace * as ns]\n"},
      {R"(import { "a-b" as c, d as e } from "m";)", "value m [named a-b as c] [named d as e]\n"},
      {R"(import x from "m" with { type: "json" };)", "value m [default default as x]\n"},
      {R"(export * from "./c"; export { a } from "./a"; const r = require("z");)", ""},
  };
  // The last case runs with default options: its re-exports and its `require` call must give an
  // empty list.
  for (const Case& c : cases) {
    Parsed p = parse_ts(c.source);
    EXPECT_TRUE(p.result.errors.empty()) << c.source;
    EXPECT_EQ(describe(collect_imports(p.program())), c.expected) << c.source;
  }
}

// Eight statements give three records. The type-only forms, the local export and the constant
// vanish, and the first record loses just its `Props` specifier.
TEST(CollectImports, ReexportsWhenAskedFor) {
  Parsed p = parse_ts(R"(
    export { default as Button, type Props, x as default } from "./b";
    export type { A } from "./t";
    export { type A } from "./t";
    export * from "./c";
    export * as c from "./c";
    export type * from "./types";
    export { local };
    const local = 1;
  )");
  const std::vector<ImportRecord> records = collect_imports(p.program(), {.include_reexports = true});
  EXPECT_EQ(describe(records),
            "value ./b [default default as Button] [named x as default]\n"
            "star ./c\n"
            "value ./c [namespace * as c]\n");
  // Stops the test before records[2] is read from a shorter list.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].specifiers[0].span, records[2].span);  // the namespace spans the declaration
}

// `last` is imported near the end of the source yet comes first. The substituted template, `name`,
// the empty call and the spread give no record. In `require(require("inner"))` the outer argument
// is a call and not text, so just the inner call is recorded.
TEST(CollectImports, RawReferencesComeAfterDeclarations) {
  Parsed p = parse_ts(R"(
    function f() {
      require("a");
      require(`b`);
      return import("c", { with: {} });
    }
    require(`x${y}`); require(name); require(); require("d", "e"); require(...list);
    import "last";
    const g = () => require(require("inner"));
  )");
  EXPECT_EQ(describe(collect_imports(p.program(), {.include_raw_references = true})),
            "sideEffect last\nsideEffect a\nsideEffect b\nsideEffect c\nsideEffect d\nsideEffect inner\n");
}

TEST(CollectImports, SpansCoverDeclarationsAndSpecifiers) {
  const std::string text = R"(import { a as b } from "m"; const x = require("r");)";
  Parsed p = parse_ts(text);
  const std::vector<ImportRecord> records = collect_imports(p.program(), {.include_raw_references = true});
  ASSERT_EQ(records.size(), 2u);
  // The end offset is exclusive, so end minus start is the length. The declaration's span takes in
  // its semicolon, while the raw reference covers the call alone and not the `const` around it.
  EXPECT_EQ(text.substr(records[0].span.start, records[0].span.end - records[0].span.start),
            R"(import { a as b } from "m";)");
  const Span s = records[0].specifiers[0].span;
  EXPECT_EQ(text.substr(s.start, s.end - s.start), "a as b");
  EXPECT_EQ(text.substr(records[1].span.start, records[1].span.end - records[1].span.start), R"(require("r"))");
}

}  // namespace
}  // namespace korvo::extractor
