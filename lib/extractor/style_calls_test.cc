/*
 * Checks which calls are recorded as style calls and what each record carries, by extracting small
 * sources and comparing compact text forms of the results. Most tests go through `run`, which puts
 * a fixed block of imports ahead of the body, then through `describe` and `args_of`, which turn a
 * call into strings. One test instead drives the stage directly on a parsed fixture, to see
 * whether it triggered the scope analysis. Several repeat their checks with plain and detailed
 * options, and one also flips a scope-table switch that stays set across extractions, so it has to
 * put it back.
 */
#include "lib/extractor/style_calls.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/extractor/eval_test_support.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/test_support.h"

namespace korvo::extractor {
namespace {

using namespace testing;
using literal::LiteralValue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr std::string_view kImports =
    "import { css, css as c, cva, sva } from 'doduda-vezovi/css';\n"
    "import * as p from 'doduda-vezovi/css';\n"
    "import { button, button as b } from 'doduda-vezovi/recipes';\n"
    "import * as recipes from 'doduda-vezovi/recipes';\n"
    "import { stack } from 'doduda-vezovi/patterns';\n"
    "import { token } from 'doduda-vezovi/tokens';\n"
    "import { styled, styled as s } from 'doduda-vezovi/jsx';\n";

// The offsets in the result count from the start of the imports, not of `body`. The default
// options are the detailed ones, without which the call details that some tests read would not be
// kept.
FileExtraction run(std::string_view body, bool jsx = false, const ExtractOptions& options = kDebug) {
  const ExtractorConfig config = design_system_config(jsx);
  return extract(std::string(kImports) + std::string(body), "file.tsx", config, options);
}

// A plain extraction takes calls of literal arguments another way than a
// detailed one: both must record the same.
constexpr ExtractOptions kPlainAndDetailed[] = {ExtractOptions{}, kDebug};

// name, alias, category, raw, factory member, recipe name of every call.
std::string describe(const ExtractedCall& call) {
  // The name is the imported one and the alias the local one, so `c(...)` gives "css/c/css" and
  // `p.css(...)` gives "css/p/css".
  std::string out = call.name + "/" + call.alias + "/" + std::string(match_category_name(call.category));
  // `raw` lives in the call details, which a plain extraction does not fill, so "/raw" shows up in
  // detailed runs only.
  if (call.details.raw) out += "/raw";
  if (call.factory_member) out += "/member";
  if (call.recipe_name) out += "/recipe=" + *call.recipe_name;
  return out;
}
std::vector<std::string> described(std::string_view body, bool jsx = false) {
  std::vector<std::string> out;
  for (const ExtractedCall& call : run(body, jsx).calls) out.push_back(describe(call));
  return out;
}

// Each argument as JSON text, or "none".
std::vector<std::string> args_of(const ExtractedCall& call) {
  // An argument without a static value keeps its place as "none", so positions in the result match
  // positions in the call.
  std::vector<std::string> out;
  for (const std::optional<LiteralValue>& arg : call.args) out.push_back(Fixture::json(arg));
  return out;
}

// A member counts when it hangs off a namespace import or is `raw`; `p.css.foo`, `css.foo` and a
// call of the namespace itself do not. Optional chaining is accepted, while a parenthesized or `!`
// callee is not. A parameter or block constant named `css` hides the import. The last case finds
// nothing because `described` runs without a JSX framework here.
TEST(StyleCallDetection, CalleeForms) {
  struct Case {
    std::string_view body;
    std::vector<std::string> calls;
  } cases[] = {
      {"css({ color: 'red' })", {"css/css/css"}},
      {"c({ color: 'red' })", {"css/c/css"}},
      {"cva({ base: { color: 'red' } }); sva({ slots: ['root'] })", {"cva/cva/css", "sva/sva/css"}},
      {"cva.raw({ base: {} })", {"cva/cva/css/raw"}},
      {"p.css({ color: 'red' })", {"css/p/css"}},
      {"p.css.raw({ color: 'red' })", {"css/p/css/raw"}},
      {"p.css.foo({}); p({}); p.x({})", {}},
      {"css.raw({ color: 'red' })", {"css/css/css/raw"}},
      {"button.raw({})", {"button/button/recipe/raw"}},
      {"stack.raw({})", {"stack/stack/pattern/raw"}},
      {"css.raw.x({}); css.foo({}); token.raw('a')", {}},
      {"(css)({ color: 'red' }); css!({ color: 'red' }); obj['css']({ color: 'red' })", {}},
      {"p?.css({ color: 'red' })", {"css/p/css"}},
      {"function f(css) { css({ color: 'red' }) }", {}},
      {"{ const css = (x) => x; css({ color: 'red' }) }", {}},
      {"css({ a: 1, b: css({ c: 1 }) })", {"css/css/css", "css/css/css"}},
      {"button({ size: 'sm' }); stack({ gap: 2 })", {"button/button/recipe", "stack/stack/pattern"}},
      {"styled.div({ base: {} })", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(described(c.body), c.calls) << c.body;
  }
}

// Callees are answered by comparing the file's import names while it has a
// few; past that, by resolving each through its scopes. Both must agree.
TEST(StyleCallDetection, CalleesMatchedByImportNameAsByTheirScopes) {
  // Adds 18 imported names, `pad0` to `pad16` and `padEnd`, to push the file past the few names
  // that are compared directly. The import goes after the body so that the start offsets of the
  // body's calls stay the same and can be compared.
  std::string many = "\nimport { ";
  for (int i = 0; i < 17; ++i) many += "pad" + std::to_string(i) + ", ";
  many += "padEnd } from './pad';\n";
  const std::string_view bodies[] = {
      "css({ color: 'red' }); c({ color: 'blue' }); cva({ base: {} })",
      "function f(css) { css({ a: 1 }) } css({ b: 1 })",
      "{ const css = (x) => x; css({ a: 1 }) } css({ b: 1 })",
      "function g() { return c({ a: 1 }); function c() {} } c({ b: 1 })",
      "try {} catch (css) { css({ a: 1 }) } for (const c of list) c({ b: 1 }); c({ d: 1 })",
      "class K { m() { css({ a: 1 }) } } const h = () => c({ b: 1 })",
      "undeclared({ a: 1 }); local({ b: 1 }); function local() {} stack({ gap: 2 })",
      "namespace N { export const css = 1; } css({ a: 1 })",
      "button({ size: 'sm' }); b({}); const r = button; r({})",
      "pad0({ a: 1 }); css({ b: 1 }, pad1)",
      // Names close to an import's: its length and first byte, or another length alike.
      "cxx({ a: 1 }); cabcdefghij({ b: 1 }); cs({ c: 1 }); css({ d: 1 })",
      // Member callees: on imports, on other roots, on no name at all.
      "p.css({ a: 1 }); rows.css({ b: 1 }); f().css({ c: 1 }); (p).css({ d: 1 }); p.css.raw({ e: 1 })",
      "css.raw({ a: 1 }); b.raw({}); recipes.button({}); this.css({ b: 1 }); a.b.c.css({ c: 1 })",
  };
  for (const ExtractOptions& options : kPlainAndDetailed) {
    for (std::string_view body : bodies) {
      auto calls = [&](const std::string& source) {
        std::vector<std::string> out;
        for (const ExtractedCall& call : run(source, false, options).calls) {
          // The start offset tells apart calls that otherwise read alike, such as a shadowed `css`
          // and the imported one in the same body.
          out.push_back(describe(call) + " " + std::to_string(call.start) + " " + ::testing::PrintToString(args_of(call)));
        }
        return out;
      };
      const std::vector<std::string> compared = calls(std::string(body));
      EXPECT_EQ(compared, calls(std::string(body) + many)) << body;
      // Two empty lists would also be equal, so each body must contain at least one call that is
      // found.
      EXPECT_FALSE(compared.empty()) << body;
      // Third way to the same answer: the short import list again, but with the scope tables built
      // beforehand.
      analyze_scope_tables_up_front(true);
      EXPECT_EQ(compared, calls(std::string(body))) << body;
      // Restores the setting for the next body and for later tests. The checks in between are
      // EXPECT, which does not leave the function on failure; an ASSERT there could skip this
      // line.
      analyze_scope_tables_up_front(false);
    }
  }
}

// A file whose callees are named after imports that nothing else declares,
// with literal arguments, is extracted from its import declarations: the
// analysis runs only for a question they cannot answer.
TEST(StyleCallDetection, TheAnalysisRunsOnlyWhenAQuestionNeedsIt) {
  // `useThing` is imported but is not among the matched imports, so the cases can redeclare an
  // ordinary import as well as a style function.
  const std::string_view head = "import { css } from 'doduda-vezovi/css';\nimport { useThing } from './hooks';\n";
  const struct Case {
    std::string_view body;
    bool analyzed;
  } cases[] = {
      {"useThing(); rows.map((row) => css({ color: 'red', _hover: { color: 'blue' } }));", false},
      {"enum E { a = 1 } type T = string; const f = <U,>(x: U) => x; f(css({ a: 1 }));", false},
      {"function f(css) { css({ a: 1 }) } css({ b: 1 });", true},
      {"function f() { useThing(); } function g(useThing) {} css({ a: 1 });", true},
      {"enum E { useThing = 1 } useThing(); css({ a: 1 });", true},
      {"namespace N { import x = y.z; } css({ a: 1 });", true},
      {"css({ color: tone }, { b: 1 });", true},
      {"css.raw({ a: 1 });", true},
  };
  const ExtractorConfig config = testing::design_system_config(false);
  // The state stores pointers to these elements, so the vector has to outlive each `state` and
  // must not be resized.
  const std::vector<MatchedImport> matched = {import_of(MatchCategory::Css, "css")};
  for (const Case& c : cases) {
    // A new fixture for each case, since tables that were analyzed once would hide whether the
    // next case needed it.
    Fixture f(std::string(head) + std::string(c.body), matched);
    ExtractState state;
    state.config = &config;
    state.scope = &f.tables();
    for (const MatchedImport& m : matched) state.matched_by_local.insert_or_assign(m.alias, &m);
    CallStageOutput out;
    // The empty options mean no details, no line index and no inspection sites, which leaves the
    // plain path under test.
    extract_style_calls(f.program(), state, {}, out);
    // Has to be read after the extraction, which is what may trigger the analysis.
    EXPECT_EQ(f.tables().analyzed(), c.analyzed) << c.body;
    EXPECT_FALSE(out.calls.empty()) << c.body;
  }
}

// Extends the order check to ranges: the outer call starts earlier and ends later, so it encloses
// the inner one.
TEST(StyleCallDetection, OuterCallsComeBeforeTheCallsInTheirArguments) {
  const FileExtraction out = run("css({ a: 1, b: css({ c: 1 }) })");
  ASSERT_EQ(out.calls.size(), 2u);
  EXPECT_LT(out.calls[0].start, out.calls[1].start);
  EXPECT_GT(out.calls[0].end, out.calls[1].end);
}

// Calls inside speculatively parsed arrow heads, and on both sides of a
// syntax error the parser recovers from, are all found, in source order.
TEST(StyleCallDetection, CallsAroundReparsedAndBrokenCode) {
  // The head `(a = css(...))` can be read as a parenthesized expression before the arrow shows it
  // to be parameters. The exact list below therefore also catches a call that is recorded twice,
  // once for each reading.
  const FileExtraction out =
      run("const f = (a = css({ a: 1 })) => c({ b: 1 });\n"
          "const g = (css({ d: 1 }));\n"
          "if (x) { y = = 1; }\n"
          "p.css({ e: 1 }, css({ f: 1 }));\n");
  std::vector<std::string> calls;
  for (const ExtractedCall& call : out.calls) calls.push_back(describe(call) + " " + args_of(call).front());
  EXPECT_THAT(calls, ElementsAre("css/css/css {\"a\":1}", "css/c/css {\"b\":1}", "css/css/css {\"d\":1}",
                                 "css/p/css {\"e\":1}", "css/css/css {\"f\":1}"));
  // The calls after `y = = 1` are still found, but the file does not pass without a diagnostic.
  EXPECT_FALSE(out.diagnostics.empty());
}

// The recipe is given by its imported name even when it is reached through an alias, a constant or
// a namespace: `b`, `const r = b` and `all.button` all give "button". A `let` that is reassigned
// is not followed, and with neither a recipe nor an object the call is not recorded.
TEST(StyleCallDetection, JsxFactoryCallsNeedAJsxFramework) {
  struct Case {
    std::string_view body;
    std::vector<std::string> calls;
  } cases[] = {
      {"styled.div({ base: { color: 'red' } })", {"styled.div/styled/jsx/member"}},
      {"styled.div.x({ base: {} })", {"styled.div.x/styled/jsx/member"}},
      {"styled('button', b)", {"styled/styled/jsx/recipe=button"}},
      {"s('button', button)", {"styled/s/jsx/recipe=button"}},
      {"const r = b; styled('a', r)", {"styled/styled/jsx/recipe=button"}},
      {"let r = b; r = other; styled('a', r)", {}},
      {"styled('a', recipes.button)", {"styled/styled/jsx/recipe=button"}},
      {"const all = recipes; styled('a', all.button)", {"styled/styled/jsx/recipe=button"}},
      {"styled.a(button)", {"styled.a/styled/jsx/member/recipe=button"}},
      {"styled('a', 'b')", {}},
      {"styled('a', { base: { color: 'red' } })", {"styled/styled/jsx"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(described(c.body, true), c.calls) << c.body;
  }
}

// One static argument is enough to keep a `css` call without a warning, and `button(x)` is kept
// even with none. A spread takes a single "none" slot. Strings are trimmed and their inner
// whitespace collapsed, and the later of two equal keys wins, so `_hover` ends up green.
TEST(StyleCallArguments, StaticValuesAndAbsentOnes) {
  for (const ExtractOptions& options : kPlainAndDetailed) {
    const FileExtraction out = run(
        "declare const x: any;\ncss(x, { color: 'red' }, ...rest);\nbutton(x);\nstack();\n"
        "css({ color: ' light   red ', _hover: { color: 'blue', color: 'green' } }, { margin: 1 });\n"
        "css({ color: 'red' }, x);\n",
        false, options);
    ASSERT_EQ(out.calls.size(), 5u);
    EXPECT_THAT(args_of(out.calls[0]), ElementsAre("none", R"({"color":"red"})", "none"));
    EXPECT_THAT(args_of(out.calls[1]), ElementsAre("none"));
    EXPECT_THAT(args_of(out.calls[2]), IsEmpty());
    EXPECT_THAT(args_of(out.calls[3]),
                ElementsAre(R"({"color":"light red","_hover":{"color":"green"}})", R"({"margin":1})"));
    EXPECT_THAT(args_of(out.calls[4]), ElementsAre(R"({"color":"red"})", "none"));
    EXPECT_EQ(describe(out.calls[4]), "css/css/css");
    EXPECT_THAT(out.diagnostics, IsEmpty());
  }
}

// Four calls give three warnings, because `css()` has no argument that could be dynamic. None of
// the four is recorded.
TEST(StyleCallArguments, DynamicCssAndTokenCallsAreReported) {
  const std::string body = "declare const x: any;\ncss(x);\ntoken(x);\ncss(...styles);\ncss();\n";
  for (const ExtractOptions& options : kPlainAndDetailed) {
    const FileExtraction plain = run(body, false, options);
    EXPECT_THAT(plain.calls, IsEmpty());
    ASSERT_EQ(plain.diagnostics.size(), 3u);
  }
  const FileExtraction out = run(body);
  ASSERT_EQ(out.diagnostics.size(), 3u);
  const Diagnostic& css_warning = out.diagnostics[0];
  EXPECT_EQ(css_warning.code, "korvo_call_unextractable");
  EXPECT_EQ(css_warning.severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(css_warning.message,
            "Css call `css` received a dynamic argument, so no static CSS was generated for this call");
  // Spans are offsets into the whole source, so the imports have to be put back in front before
  // cutting the text out.
  const std::string source = std::string(kImports) + body;
  ASSERT_TRUE(css_warning.span.has_value());
  EXPECT_EQ(source.substr(css_warning.span->start, css_warning.span->end - css_warning.span->start), "css(x)");
  ASSERT_TRUE(css_warning.location.has_value());
  EXPECT_EQ(css_warning.location->start, (SourceLocation{9, 1}));
  EXPECT_EQ(css_warning.location->end, (SourceLocation{9, 7}));
  EXPECT_EQ(out.diagnostics[1].message,
            "Tokens call `token` received a dynamic argument, so no static CSS was generated for this call");
  EXPECT_FALSE(out.diagnostics[0].file.has_value());
  EXPECT_FALSE(out.diagnostics[0].help.has_value());

  // With a JSX framework configured the call is dropped silently.
  EXPECT_THAT(run(body, true).diagnostics, IsEmpty());
}

// The source says `c(x)`, but the message uses the imported name `css`.
TEST(StyleCallArguments, TheAliasIsNotTheReportedName) {
  const FileExtraction out = run("declare const x: any;\nc(x);\n");
  ASSERT_EQ(out.diagnostics.size(), 1u);
  EXPECT_EQ(out.diagnostics[0].message,
            "Css call `css` received a dynamic argument, so no static CSS was generated for this call");
}

// A dynamic argument beside a static object does not prevent the call from being recorded.
TEST(StyleCallArguments, JsxCallsNeedAnObjectOrARecipe) {
  EXPECT_THAT(described("declare const n: number;\nstyled('a', n)", true), IsEmpty());
  EXPECT_THAT(described("styled('a', { base: {} }, n)", true), ElementsAre("styled/styled/jsx"));
}

// The per-argument lists run parallel to the arguments, spread included, hence the size of 4
// throughout. Emptiness is seen through parentheses and `as any`, so the third argument counts as
// an empty object. `x` has no value but still has a source shape, whereas the spread has neither.
TEST(StyleCallArguments, DetailsOfADetailedVisitor) {
  const std::string body = "css(x, {}, ({}) as any, ...more);\n";
  const FileExtraction out = run("declare const x: any;\n" + body + "css.raw({ color: 'red' });\n");
  ASSERT_EQ(out.calls.size(), 2u);
  const CallDetails& d = out.calls[0].details;
  ASSERT_EQ(d.arg_spans.size(), 4u);
  EXPECT_THAT(d.empty_object_args, ElementsAre(false, true, true, false));
  ASSERT_EQ(d.arg_values.size(), 4u);
  EXPECT_FALSE(d.arg_values[0].has_value());
  ASSERT_TRUE(d.arg_values[2].has_value());
  EXPECT_EQ(d.arg_values[2]->kind(), EvalValue::Kind::Object);
  EXPECT_FALSE(d.arg_values[3].has_value());
  ASSERT_EQ(d.arg_sources.size(), 4u);
  EXPECT_EQ(d.arg_sources[0]->kind, ExprShapeKind::Identifier);
  EXPECT_EQ(d.arg_sources[1]->kind, ExprShapeKind::Object);
  EXPECT_FALSE(d.arg_sources[3].has_value());
  EXPECT_FALSE(d.callee_is_member);
  EXPECT_TRUE(d.starts_statement);
  EXPECT_FALSE(d.raw);
  EXPECT_TRUE(out.calls[1].details.callee_is_member);
  EXPECT_TRUE(out.calls[1].details.raw);

  // The plain extraction keeps no details.
  const ExtractorConfig config = design_system_config(false);
  // The call itself is still recorded; `raw` reads false although the source says `css.raw`,
  // because the details keep their defaults.
  const FileExtraction plain = extract(std::string(kImports) + "css.raw({ color: 'red' });\n", "a.ts", config, {});
  ASSERT_EQ(plain.calls.size(), 1u);
  EXPECT_FALSE(plain.calls[0].details.raw);
  EXPECT_THAT(plain.calls[0].details.arg_spans, IsEmpty());
}

// `token.var(...)` yields a reference of its own, told apart by `var_form`.
TEST(StyleCallArguments, TokenCallSites) {
  const FileExtraction out = run("token('colors.red');\ntoken.var('colors.red', 'blue');\n");
  ASSERT_EQ(out.token_references.size(), 2u);
  EXPECT_EQ(out.token_references[0].path, "colors.red");
  EXPECT_FALSE(out.token_references[0].var_form);
  EXPECT_FALSE(out.token_references[0].value.has_value());  // no dictionary
  EXPECT_TRUE(out.token_references[1].var_form);
  // `token(...)` with a static path is a Tokens style call too.
  EXPECT_THAT(described("token('colors.red')"), ElementsAre("token/token/tokens"));
}

// `css(...a)` is not recorded as a call but still leaves a site that covers the spread. In the
// second call only `margin` is dynamic, and the path names that property.
TEST(StyleCallSites, InspectionSitesOfArguments) {
  const ExtractorConfig config = design_system_config(false);
  const std::string source =
      std::string(kImports) + "declare const x: any;\ncss(...a);\ncss({ color: 'red', margin: x });\n";
  const FileExtraction out = extract(source, "a.ts", config, kVerbose);
  ASSERT_EQ(out.calls.size(), 1u);
  EXPECT_THAT(out.calls[0].details.arg_values, IsEmpty());  // inspection keeps no details
  ASSERT_EQ(out.dynamic_sites.size(), 2u);
  EXPECT_EQ(out.dynamic_sites[0].kind, DynamicSiteKind::NoValue);
  EXPECT_EQ(source.substr(out.dynamic_sites[0].start, out.dynamic_sites[0].end - out.dynamic_sites[0].start), "...a");
  EXPECT_EQ(out.dynamic_sites[1].kind, DynamicSiteKind::NotStatic);
  EXPECT_THAT(out.dynamic_sites[1].path, ElementsAre("margin"));
  ASSERT_FALSE(out.property_sites.empty());
  EXPECT_EQ(out.property_sites[0].key, "color");
  // Index 0 is the second `css` call of the source, the first one that was recorded: the dropped
  // call takes no index.
  EXPECT_EQ(out.property_sites[0].origin.owner_index, 0u);
  EXPECT_EQ(out.property_sites[0].origin.owner_kind, SiteOwnerKind::StyleCall);
}

}  // namespace
}  // namespace korvo::extractor
