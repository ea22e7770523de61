/*
 * Checks which top-level declarations become factory components and what each one carries. Every
 * test but the last goes through components_of, which parses a snippet behind fixed imports,
 * matches those imports, builds scope tables, runs collect_factory_components and renders the
 * table as sorted text. A rejected shape therefore shows up as an empty list. The last test runs
 * the whole extraction and looks at the JSX element that uses a component.
 */
#include "lib/extractor/factory_component.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "lib/extractor/import_match.h"
#include "lib/extractor/imports.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/test_support.h"
#include "lib/extractor/value_tree.h"
#include "lib/js/parser.h"

namespace korvo::extractor {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

ExtractorConfig factory_config() {
  ExtractorConfig config = testing::design_system_config(true);
  // Default props are checked against these names, so the cases below may default `color` and
  // `size` but not `unknownProp`.
  config.prop_names = {"color", "size"};
  return config;
}

// Each component as "name: factory element [base keys] [default keys] (symbol)", sorted by name.
std::vector<std::string> components_of(std::string_view body, const ExtractorConfig& config = factory_config()) {
  // The factory is bound under two local names, so bodies can call `styled` or `s`; `css` is there
  // for the case that calls an imported function which is no factory.
  const std::string source =
      "import { styled, styled as s } from 'doduda-vezovi/jsx';\nimport { css } from 'doduda-vezovi/css';\n" +
      std::string(body);
  js::ParseResult parsed = js::parse(source, js::SourceType::typescript(js::ModuleKind::Module, true));
  const std::vector<ImportRecord> imports = collect_imports(*parsed.program);
  const std::vector<MatchedImport> matched = match_import_records(imports, config);
  ScopeTablesPtr scope = build_scope_tables(
      ScopeTablesInput{.program = parsed.program, .importer_path = "a.tsx", .matched = matched, .config = &config});
  // Only the settings, the scope and the matched imports are filled in; the rest of the state
  // keeps its defaults.
  ExtractState state;
  state.config = &config;
  state.scope = scope.get();
  // Keyed by local name, so `styled` and `s` are separate entries. The values point into
  // `matched`, which must outlive the state and not grow after this.
  for (const MatchedImport& m : matched) state.matched_by_local.insert_or_assign(m.alias, &m);
  const FactoryComponentTable table = collect_factory_components(
      std::span<js::Node* const>(parsed.program->body.begin(), parsed.program->body.end()), state);

  std::vector<std::string> out;
  for (const auto& [name, c] : table) {
    std::string line = name + ": " + c.factory + " " + c.element + " [";
    // The address comparison leaves out the space after the last key, giving `[color margin]`.
    // With no properties the loop body never runs, so back() is not called on an empty list.
    for (const EvalProperty& p : c.base) line += p.key + (&p == &c.base.back() ? "" : " ");
    line += "] [";
    for (const EvalProperty& p : c.default_props) line += p.key + (&p == &c.default_props.back() ? "" : " ");
    line += "]";
    // The mark needs a symbol whose name is the component's own. For `const C = A` it shows that C
    // carries the symbol of C and not the one of A.
    if (c.symbol != UINT32_MAX && scope->symbol(c.symbol) && scope->symbol(c.symbol)->name == name) line += " (own)";
    out.push_back(line);
  }
  // Makes the result independent of the table's iteration order; expected lists must be in name
  // order.
  std::sort(out.begin(), out.end());
  return out;
}

// B takes its element from A and puts A's `color` before its own `margin`. Where `defaultProps` is
// written twice, the later one replaces the earlier, so only `size` remains.
TEST(FactoryComponents, DeclarationsAndAliases) {
  struct Case {
    std::string_view body;
    std::vector<std::string> components;
  } cases[] = {
      {"const A = styled('button', { base: { color: 'red' } });", {"A: styled button [color] [] (own)"}},
      {"const A = styled('button', { base: { color: 'red' } });\nconst B = styled(A, { base: { margin: 0 } });",
       {"A: styled button [color] [] (own)", "B: styled button [color margin] [] (own)"}},
      {"const A = styled('a', { base: {} });\nconst C = A;", {"A: styled a [] [] (own)", "C: styled a [] [] (own)"}},
      {"const A = s('a', { base: {} });", {"A: styled a [] [] (own)"}},
      {"export const I = styled('a', { base: {} });", {"I: styled a [] [] (own)"}},
      {"const E = styled('a', {});", {"E: styled a [] [] (own)"}},
      {"const G = styled('a', { base: {} }, { defaultProps: { color: 'red' } });", {"G: styled a [] [color] (own)"}},
      {"const G = styled('a', { base: {} }, { defaultProps: { color: 'red' }, defaultProps: { size: 'sm' } });",
       {"G: styled a [] [size] (own)"}},
      {"const P = styled('a', { base: {} }); const Q = styled(P, { base: { color: 'red' } }, {});",
       {"P: styled a [] [] (own)", "Q: styled a [color] [] (own)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(components_of(c.body), c.components) << c.body;
}

// Two or three arguments are accepted above, while one or four give nothing here. One default prop
// that is not accepted drops the whole component, not just that prop, and a template literal does
// not count as an element name even without substitutions.
TEST(FactoryComponents, ShapesThatAreNoComponent) {
  const std::string_view bodies[] = {
      "const D = styled('a', { base: {}, variants: {} });",
      "declare const x: any; const F = styled('a', { base: x });",
      "const G = styled('a', { base: {} }, { defaultProps: { css: { color: 'red' } } });",
      "const G = styled('a', { base: {} }, { defaultProps: { textCss: {} } });",
      "const G = styled('a', { base: {} }, { defaultProps: { unknownProp: 1 } });",
      "const G = styled('a', { base: {} }, { other: 1 });",
      "const H = styled('a');",
      "const H = styled('a', {}, {}, {});",
      "const J = styled.div({ base: {} });",
      "const K = styled(`a`, { base: {} });",
      "const L = styled(Unknown, { base: {} });",
      "const M = css('a', { base: {} });",
      "const N = styled(...args);",
      "const { O } = styled('a', {});",
  };
  for (std::string_view body : bodies) EXPECT_THAT(components_of(body), IsEmpty()) << body;
}

// The rebinding counts whether it comes after the `const`, before it, or is the component's own
// declaration, so the collector can't decide from the statements seen so far.
TEST(FactoryComponents, ANameBoundByLetOrVarAnywhereIsDropped) {
  EXPECT_THAT(components_of("const A = styled('a', { base: {} });\nlet A = 1;"), IsEmpty());
  EXPECT_THAT(components_of("var B = 1;\nconst B = styled('a', { base: {} });"), IsEmpty());
  EXPECT_THAT(components_of("let C = styled('a', { base: {} });"), IsEmpty());
}

// The first body gives `[color]` under factory_config; here the same text gives no component,
// because no prop name is configured to accept `color`.
TEST(FactoryComponents, SettingsFromMatchersHaveNoPropNames) {
  ExtractorConfig config = testing::design_system_config(true);
  EXPECT_THAT(components_of("const G = styled('a', { base: {} }, { defaultProps: { color: 'red' } });", config),
              IsEmpty());
  // Empty defaults have no name to check, so the component stays.
  EXPECT_THAT(components_of("const G = styled('a', { base: {} }, { defaultProps: {} });", config),
              ElementsAre("G: styled a [] [] (own)"));
}

TEST(FactoryComponents, JsxElementsUseTheirBaseAndDefaults) {
  const ExtractorConfig config = factory_config();
  const std::string source =
      "import { styled } from 'doduda-vezovi/jsx';\n"
      "const Button = styled('button', { base: { color: 'red' } }, { defaultProps: { size: 'sm' } });\n"
      "export const App = () => <Button />;\n";
  const FileExtraction out = extract(source, "app.tsx", config, testing::kDebug);
  // Stops the test here if the count is wrong, since the lines below index the first element.
  ASSERT_EQ(out.jsx.size(), 1u);
  // The name joins factory and element, while the name written in the JSX tag is kept as the
  // alias.
  EXPECT_EQ(out.jsx[0].name, "styled.button");
  EXPECT_EQ(out.jsx[0].alias, "Button");
  EXPECT_TRUE(out.jsx[0].from_binding);
}

}  // namespace
}  // namespace korvo::extractor
