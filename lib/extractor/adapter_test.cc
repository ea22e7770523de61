/*
 * Checks the source type chosen for a table of paths and the diagnostics made from parser errors.
 * Two tests run the whole chain, from splitting the text through parsing to the merged
 * diagnostics. One feeds hand-made errors straight to the conversion, so that its clamping and
 * missing labels do not depend on what the parser reports.
 */
#include "lib/extractor/adapter.h"

#include <gtest/gtest.h>

namespace korvo::extractor {
namespace {

using js::Language;
using js::ModuleKind;

TEST(SourceTypeFromPath, TableOfExtensions) {
  struct Case {
    const char* path;
    Language language;
    ModuleKind module;
    bool jsx;
  } cases[] = {
      {"a.js", Language::JavaScript, ModuleKind::Unambiguous, true},
      {"a.mjs", Language::JavaScript, ModuleKind::Module, true},
      {"a.cjs", Language::JavaScript, ModuleKind::CommonJS, true},
      {"a.jsx", Language::JavaScript, ModuleKind::Unambiguous, true},
      {"a.ts", Language::TypeScript, ModuleKind::Unambiguous, false},
      {"a.mts", Language::TypeScript, ModuleKind::Module, false},
      {"a.cts", Language::TypeScript, ModuleKind::CommonJS, false},
      {"a.tsx", Language::TypeScript, ModuleKind::Unambiguous, true},
      {"button.JSX", Language::TypeScript, ModuleKind::Unambiguous, true},
      {"types.d.ts", Language::TypeScriptDeclaration, ModuleKind::Unambiguous, false},
      {"x.d.css.ts", Language::TypeScriptDeclaration, ModuleKind::Unambiguous, false},
      {"types.d.mts", Language::TypeScriptDeclaration, ModuleKind::Module, false},
      {"types.d.cts", Language::TypeScriptDeclaration, ModuleKind::CommonJS, false},
      {"types.mts", Language::TypeScript, ModuleKind::Module, false},
      {"Makefile", Language::TypeScript, ModuleKind::Unambiguous, true},
      {"dir.v/a.", Language::TypeScript, ModuleKind::Unambiguous, true},
      {"src/.ts", Language::TypeScript, ModuleKind::Unambiguous, true},
      {"src\\.mjs", Language::TypeScript, ModuleKind::Unambiguous, true},
      {".js", Language::TypeScript, ModuleKind::Unambiguous, true},
      {"src/..", Language::TypeScript, ModuleKind::Unambiguous, true},
      {"a.js/", Language::TypeScript, ModuleKind::Unambiguous, true},
      {"a.d.ts/b.ts", Language::TypeScript, ModuleKind::Unambiguous, false},
      {"x\\a..cjs", Language::JavaScript, ModuleKind::CommonJS, true},
      {"d/.d.mts", Language::TypeScriptDeclaration, ModuleKind::Module, false},
      {"d/d.cts", Language::TypeScript, ModuleKind::CommonJS, false},
  };
  // Every row passes `jsx` as false, so a true in the table comes from the extension or the
  // fallback. `src/.ts` shows the difference: a name that only starts with a dot has no extension,
  // and the fallback turns JSX on where `.ts` would leave it off. `src\.mjs` shows the same for a
  // backslash as separator.
  for (const Case& c : cases) {
    const js::SourceType type = source_type_from_path(false, ComponentKind::Script, c.path);
    EXPECT_EQ(type.language, c.language) << c.path;
    EXPECT_EQ(type.module_kind, c.module) << c.path;
    EXPECT_EQ(type.jsx, c.jsx) << c.path;
  }
  // Vue and Svelte hand the flag through, while Mdx turns JSX on even when it is passed as false.
  EXPECT_TRUE(source_type_from_path(true, ComponentKind::Vue, "a.vue").jsx);
  EXPECT_FALSE(source_type_from_path(false, ComponentKind::Svelte, "a.svelte").jsx);
  EXPECT_TRUE(source_type_from_path(false, ComponentKind::Mdx, "a.mdx").jsx);
  EXPECT_EQ(source_type_from_path(false, ComponentKind::Astro, "a.astro").module_kind, ModuleKind::Module);
}

TEST(ParseDiagnostics, ParserErrorsBecomeWarningsWithPositions) {
  const std::string text = "const a = 1;\nconst = ;\n";
  const ComponentSource component = split_component_source(text, "a.ts");
  const js::ParseResult parsed = parse_component(component, "a.ts");
  // The checks below read `out[0]`, so an empty list has to stop the test here.
  ASSERT_FALSE(parsed.errors.empty());
  const Diagnostics out = push_parse_diagnostics(component, parsed.errors);
  // A plain script brings no errors of its own from the splitting, so the count is the parser's
  // alone.
  ASSERT_EQ(out.size(), parsed.errors.size());
  EXPECT_EQ(out[0].code, "js_parse_error");
  EXPECT_EQ(out[0].severity, DiagnosticSeverity::Warning);
  EXPECT_TRUE(out[0].message.ends_with(". Korvo could not fully parse this file; some styles may be missing."));
  ASSERT_TRUE(out[0].location.has_value());
  EXPECT_EQ(out[0].location->start.line, 2u);
}

TEST(ParseDiagnostics, LabelsAreClampedAndErrorsWithoutLabelsHaveNoSpan) {
  std::vector<js::ParseError> errors(2);
  errors[0].message = "Too far...";
  errors[0].labels.push_back({js::Span{3, 900}, {}});
  errors[1].message = "Nowhere";
  const Diagnostics out = parser_errors_to_diagnostics(errors, "abc\ndef", 7);
  ASSERT_EQ(out.size(), 2u);
  // The trailing dots of the message are reduced to a single full stop before the fixed sentence
  // follows.
  EXPECT_EQ(out[0].message, "Too far. Korvo could not fully parse this file; some styles may be missing.");
  EXPECT_EQ(out[0].span, (Span{3, 7}));
  EXPECT_EQ(out[0].location->end, (SourceLocation{2, 4}));
  EXPECT_FALSE(out[1].span.has_value());
  EXPECT_FALSE(out[1].location.has_value());
  EXPECT_TRUE(parser_errors_to_diagnostics({}, "x", 1).empty());
}

TEST(ParseDiagnostics, AstroAllowsATopLevelReturn) {
  // The `return` stands between the `---` lines, outside a function, which is a syntax error in
  // ordinary scripts and modules.
  const std::string astro = "---\nif (x) return Astro.redirect('/');\n---\n<div/>\n";
  const ComponentSource component = split_component_source(astro, "p.astro");
  EXPECT_TRUE(parse_options_for(component).allow_return_outside_function);
  const js::ParseResult parsed = parse_component(component, "p.astro");
  // Empty means that neither the splitter nor the parser objected, so the option did reach the
  // parser.
  EXPECT_TRUE(push_parse_diagnostics(component, parsed.errors).empty());
}

}  // namespace
}  // namespace korvo::extractor
