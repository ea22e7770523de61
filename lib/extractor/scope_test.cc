/*
 * Checks the scope tables of one program: how they ask a host about imported names, turn the
 * answers into values, cache results per symbol, and record dependencies, failed imports, recipe
 * calls and diagnostics. Cross-file tests fill the answers of a CrossFile, attach its context to a
 * Fixture with an importer path, and then evaluate; the records appear as a side effect of that
 * evaluation, so the take_ functions are called after it. Other tests query symbols and compiled
 * functions, or build the tables directly from a parsed program.
 */
#include "lib/extractor/scope.h"

#include <map>

#include <gtest/gtest.h>

#include "lib/extractor/cross_file_state.h"
#include "lib/extractor/eval_test_support.h"
#include "lib/extractor/pure_function_compile.h"
#include "lib/extractor/test_support.h"

namespace korvo::extractor {
namespace {

using literal::LiteralValue;
using testing::Fixture;
using testing::import_of;

// Answers lookups from a table by export name and remembers the requests.
class AnsweringHost : public testing::LookupOnlyHost {
 public:
  // The key is the export name alone. The module specifier plays no part in the choice, so two
  // modules that export the same name get the same answer.
  std::map<std::string, CrossFileResolution> answers;
  std::vector<std::string> asked;  // "importer|specifier|export"

  CrossFileResolution lookup_export(CrossFileContext&, const LookupRequest& r) override {
    // The request is noted before the search, so a name without an answer shows up in `asked` as
    // well. The fields are copied into one string that stays valid after the request is gone.
    asked.push_back(std::string(r.importer) + "|" + std::string(r.specifier) + "|" + std::string(r.export_name));
    auto it = answers.find(std::string(r.export_name));
    // A name without an entry gets an empty resolution: no path, no value and no dependencies.
    if (it == answers.end()) return {};
    // The entry stays in the table, so the same answer can serve a second Fixture, as it does in
    // AnswersOfEveryKindBecomeValues.
    CrossFileResolution copy = it->second;
    return copy;
  }
};

// Wraps a value in a successful resolution. The default path and hash are for tests that do not
// look at dependencies.
CrossFileResolution answer(ExportValue value, std::string path = "/src/m.ts", uint64_t hash = 7) {
  CrossFileResolution r;
  r.path = std::make_shared<const std::string>(std::move(path));
  r.content_hash = hash;
  r.value = std::move(value);
  return r;
}

// Holds the three objects a lookup needs and links them by raw pointers. `context` points at
// `state` within the same object, so a CrossFile must not be copied or moved once built, and it is
// declared before the Fixture that uses it so that it outlives it.
struct CrossFile {
  std::shared_ptr<AnsweringHost> host = std::make_shared<AnsweringHost>();
  CrossFileState state;
  CrossFileContext context;
  CrossFile() {
    state.host = host.get();
    context.state = &state;
  }
};

// The host sees the exported name and not the local one: `{ x as y }` asks for "x". A quoted
// export name such as "a-b" is asked like any other. The second `y` in the array reuses the first
// result, and the default and namespace imports become null elements.
TEST(ScopeTest, NamedImportsAreAskedOfTheHost) {
  CrossFile cf;
  cf.host->answers["x"] = answer(ExportValue{ExportValue::Value{LiteralValue::string("red")}});
  cf.host->answers["a-b"] = answer(ExportValue{ExportValue::Value{LiteralValue::number(2)}});
  Fixture f(R"(import { x as y } from "./m"; import { "a-b" as z } from "./n"; import d from "./d";
               import * as ns from "./ns"; probe([y, z, d, ns.x, y]))");
  f.with_cross_file(&cf.context, "/src/app.ts");
  EXPECT_EQ(f.literal(), R"(["red",2,null,null,"red"])");
  // Each symbol is asked once; default and namespace imports are never asked.
  EXPECT_EQ(cf.host->asked, (std::vector<std::string>{"/src/app.ts|./m|x", "/src/app.ts|./n|a-b"}));
}

TEST(ScopeTest, AnswersOfEveryKindBecomeValues) {
  CrossFile cf;
  // A pair carries two values for one export. literal() reports the second, "binding", while
  // tree() shows the first, "evaluated", as a partial value.
  cf.host->answers["pair"] =
      answer(ExportValue{ExportValue::Pair{LiteralValue::string("evaluated"), LiteralValue::string("binding")}});
  // A symbolic answer has a value in the tree alone, so the literal array below holds null in its
  // place.
  auto symbolic =
      std::make_shared<BindingValue>(BindingValue::partial(BindingValue::of_literal(LiteralValue::number(3))));
  cf.host->answers["sym"] = answer(ExportValue{ExportValue::Symbol{symbolic}});
  // The function is put together by hand, as if the other file had defined `(n) => n * 2`: slot 0
  // is the parameter, and `param_defaults` gets one entry per parameter, here left without a
  // default. `twice(4)` therefore gives 8.
  PureFunction twice;
  twice.param_count = 1;
  twice.param_defaults.resize(1);
  std::vector<PureExpr> operands;
  operands.push_back(PureExpr::of_slot(0));
  operands.push_back(PureExpr::of_literal(LiteralValue::number(2)));
  // The operator is stored as a plain number beside the operands, whose order is left, then right.
  twice.body =
      PureExpr::of(PureExpr::Kind::Binary, std::move(operands), static_cast<uint8_t>(PureExpr::BinaryOp::Multiply));
  cf.host->answers["twice"] = answer(ExportValue{ExportValue::Function{std::make_shared<PureFunction>(twice)}});

  Fixture f(R"(import { pair, sym, twice } from "./m"; probe([pair, sym, twice(4)]))");
  f.with_cross_file(&cf.context, "/src/app.ts");
  EXPECT_EQ(f.literal(), R"(["binding",null,8])");
  // The shorthand object keeps the local names as keys, and the tree marks both values as partial
  // under those names.
  Fixture g(R"(import { pair, sym } from "./m"; probe({ pair, sym }))");
  g.with_cross_file(&cf.context, "/src/app.ts");
  EXPECT_EQ(g.tree(), R"({pair: partial<pair>("evaluated"), sym: partial<sym>(3)})");
}

// An answer without a value still reports what it read. The file it stopped at, "a/b" with hash 9,
// joins the two listed dependencies, which makes three.
TEST(ScopeTest, DependenciesAndFailedImportsAreRecordedAndSorted) {
  CrossFile cf;
  CrossFileResolution failed;
  failed.dependencies = {{std::nullopt, "a/c"}, {1, "a/b/c"}};
  // One pair is listed twice and must come out once. Sorting goes by importer first: "/src/a.ts"
  // precedes "/src/app.ts" because '.' orders before 'p'.
  failed.unresolved = {{"/src/app.ts", "./gone"}, {"/src/a.ts", "./x"}, {"/src/app.ts", "./gone"}};
  failed.path = std::make_shared<const std::string>("a/b");
  failed.content_hash = 9;
  cf.host->answers["missing"] = failed;
  Fixture f(R"(import { missing } from "./m"; probe(missing))");
  f.with_cross_file(&cf.context, "/src/app.ts");
  EXPECT_EQ(f.literal(), "none");
  std::vector<FileDependency> deps = take_file_dependencies(f.tables());
  ASSERT_EQ(deps.size(), 3u);
  EXPECT_EQ(deps[0].path, "a/b");
  EXPECT_EQ(deps[0].content_hash, 9u);
  EXPECT_EQ(deps[1].path, "a/b/c");
  EXPECT_EQ(deps[2].path, "a/c");
  // A file that could not be read stays in the list without a hash.
  EXPECT_FALSE(deps[2].content_hash);
  std::vector<UnresolvedImport> unresolved = take_unresolved_imports(f.tables());
  ASSERT_EQ(unresolved.size(), 2u);
  EXPECT_EQ(unresolved[0].importer, "/src/a.ts");
  EXPECT_EQ(unresolved[1].specifier, "./gone");
  // Taking the records empties them, so a second call returns nothing.
  EXPECT_TRUE(take_file_dependencies(f.tables()).empty());
  EXPECT_TRUE(take_unresolved_imports(f.tables()).empty());
}

// Lookups need both a context and an importer path. The first Fixture lacks both, the second has a
// context but an empty path; in either case the import has no value, the host is not asked and no
// dependency is noted.
TEST(ScopeTest, WithoutACrossFileContextNothingIsAsked) {
  CrossFile cf;
  cf.host->answers["x"] = answer(ExportValue{ExportValue::Value{LiteralValue::string("red")}});
  Fixture no_context(R"(import { x } from "./m"; probe(x))");
  EXPECT_EQ(no_context.literal(), "none");
  Fixture no_path(R"(import { x } from "./m"; probe(x))");
  no_path.with_cross_file(&cf.context, "");
  EXPECT_EQ(no_path.literal(), "none");
  EXPECT_TRUE(cf.host->asked.empty());
  EXPECT_TRUE(take_file_dependencies(no_path.tables()).empty());
}

TEST(ScopeTest, RecipesDefinedInAnotherFile) {
  CrossFile cf;
  cf.host->answers["button"] = answer(ExportValue{ExportValue::RecipeCall{"cva", LiteralValue::object({})}});
  int calls = 0;
  auto recipe_raw = [&calls](std::string_view kind, const LiteralValue&,
                             const LiteralValue& props) -> std::optional<LiteralValue> {
    ++calls;
    return LiteralValue::object({{std::string(kind), props}});
  };
  // `a` is used twice but its initializer is evaluated once, hence one callback and one recorded
  // call. The recorded span is that of the `button.raw` call in the declaration, not of its uses
  // in the probe.
  Fixture f(R"(import { button } from "./b"; const a = button.raw({ size: "sm" }); probe([a, a]))");
  f.with_cross_file(&cf.context, "/src/app.ts").with_recipe_raw(recipe_raw);
  EXPECT_EQ(f.literal(), R"([{"cva":{"size":"sm"}},{"cva":{"size":"sm"}}])");
  EXPECT_EQ(calls, 1);
  std::vector<ScopeRecipeCall> recorded = take_recipe_calls(f.tables());
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<RawRecipeResult>(recorded[0].payload));
  EXPECT_EQ(f.text({recorded[0].start, recorded[0].end}), R"(button.raw({ size: "sm" }))");

  // `props.size` is unknown, so the raw style cannot be computed. The value is "none", and a
  // warning tells the user how to make the variants static.
  Fixture dynamic(R"(import { button } from "./b"; probe(button.raw({ size: props.size })))");
  dynamic.with_cross_file(&cf.context, "/src/app.ts").with_recipe_raw(recipe_raw);
  EXPECT_EQ(dynamic.literal(), "none");
  ASSERT_EQ(dynamic.tables().diagnostics().size(), 1u);
  const Diagnostic& d = dynamic.tables().diagnostics()[0];
  EXPECT_EQ(d.code, "imported_recipe_raw_dynamic");
  EXPECT_EQ(d.severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(d.message,
            "`button.raw(...)` needs statically known variants because `button` is defined in another file. It will "
            "return a class string, not a style object. Pass literal variant values, or move the composition into the "
            "file that defines `button`.");

  // Without a callback no raw result is expected at all, so an unknown variant raises no warning.
  Fixture no_callback(R"(import { button } from "./b"; probe(button.raw({ size: u })))");
  no_callback.with_cross_file(&cf.context, "/src/app.ts");
  EXPECT_EQ(no_callback.literal(), "none");
  EXPECT_TRUE(no_callback.tables().diagnostics().empty());
}

// Finds which style function a `.raw` call belongs to. The name comes from the import and not from
// its alias: `s` imported from "button" gives "button". A namespace needs a member in between, so
// `p.stack.raw` matches and `p.raw` does not. A local `const css` hides the matched import of that
// name.
TEST(ScopeTest, RawStyleFunctionsOfMatchedImports) {
  struct Case {
    const char* source;
    std::vector<MatchedImport> matched;
    // The number is the enum value of MatchCategory, so reordering that enum changes these
    // strings.
    const char* want;  // "name category" or "none"
  };
  MatchedImport ns = import_of(MatchCategory::Pattern, "*", "p", ImportSpecifierKind::Namespace);
  MatchedImport def = import_of(MatchCategory::Css, "default", "c", ImportSpecifierKind::Default);
  const Case cases[] = {
      {"probe(css.raw({}))", {import_of(MatchCategory::Css, "css")}, "css 0"},
      {"probe(s.raw({}))", {import_of(MatchCategory::Recipe, "button", "s")}, "button 1"},
      {"probe(p.stack.raw(x))", {ns}, "stack 2"},
      {"probe(p.raw(x))", {ns}, "none"},
      {"probe(c.raw(x))", {def}, "none"},
      {"probe(t.raw(x))", {import_of(MatchCategory::Tokens, "t")}, "none"},
      {"const css = {}; probe(css.raw({}))", {import_of(MatchCategory::Css, "css")}, "none"},
      {"probe(css.other({}))", {import_of(MatchCategory::Css, "css")}, "none"},
  };
  for (const Case& c : cases) {
    Fixture f(c.source, c.matched);
    const auto* call = js::dyn_cast<js::CallExpression>(f.probe());
    ASSERT_NE(call, nullptr);
    auto raw = raw_style_function(f.tables(), *call);
    EXPECT_EQ(raw ? raw->first + " " + std::to_string(static_cast<int>(raw->second)) : "none", c.want) << c.source;
  }
}

// `b` and `c` are defined through each other. Evaluation must stop there, give null for that
// element and still find "red" for `a`.
TEST(ScopeTest, SymbolCachesAnswerOnceAndCutCycles) {
  Fixture f(R"(const a = "red"; const b = c; const c = b; probe([a, b]))");
  EXPECT_EQ(f.literal(), R"(["red",null])");
  const uint32_t a = *f.symbol("a");
  ASSERT_TRUE(f.tables().literal_cache.contains(a));
  EXPECT_EQ(symbol_literal_value(f.tables(), a)->as_string(), "red");
  const uint32_t b = *f.symbol("b");
  // The failure is cached as well: asking for `b` again finds the stored Unknown and need not walk
  // the cycle once more.
  EXPECT_EQ(f.tables().literal_cache[b].status, ScopeTables::CacheState<LiteralValue>::Status::Unknown);
  EXPECT_FALSE(symbol_eval_value(f.tables(), b));
  EXPECT_FALSE(symbol_pure_function(f.tables(), a));
}

// The three spans are the call, the initializer of `k` and the return inside `g`. The name in the
// import statement is a declaration and is not counted. A name that the module does not bind gives
// no list at all, rather than an empty one.
TEST(ScopeTest, ModuleBindingsAndTheirReferences) {
  Fixture f("import { css } from 'x'; css({}); const k = css; function g() { return css }");
  std::optional<std::vector<Span>> spans = module_binding_reference_spans(f.tables(), "css");
  ASSERT_TRUE(spans);
  ASSERT_EQ(spans->size(), 3u);
  for (const Span& s : *spans) EXPECT_EQ(f.text(s), "css");
  EXPECT_FALSE(module_binding_reference_spans(f.tables(), "nothing"));
  const uint32_t css = *f.symbol("css");
  EXPECT_TRUE(is_import_symbol(f.tables(), css));
  EXPECT_FALSE(is_import_symbol(f.tables(), *f.symbol("k")));
}

TEST(ScopeTest, DiagnosticsAreErrorsPlacedByLineWhenALineIndexIsGiven) {
  const std::string source = "const a = 1;\nprobe(a);";
  js::ParseResult parsed = js::parse(source, js::SourceType::typescript());
  LineIndex index(source);
  ScopeTablesInput input;
  input.program = parsed.program;
  input.line_index = &index;
  ScopeTablesPtr tables = build_scope_tables(input);
  push_scope_diagnostic(*tables, 13, 18, "first_that_works_arity_invalid", "m");
  Diagnostics d = take_scope_diagnostics(*tables);
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].severity, DiagnosticSeverity::Error);
  ASSERT_TRUE(d[0].location);
  EXPECT_EQ(d[0].location->start.line, 2u);
  EXPECT_EQ(d[0].location->start.column, 1u);
  EXPECT_FALSE(d[0].file);
  EXPECT_TRUE(take_scope_diagnostics(*tables).empty());
}

// A default may read parameters to its left, which already have a slot: `b = a` compiles in f1 and
// is refused in f2, where `a` comes later. The g functions each use one unsupported form, such as
// async, a generator, a rest parameter, an array pattern, `var`, `if`, `typeof` or an optional
// chain.
TEST(ScopeTest, PureFunctionsCompileToSlotsAndRefuseTheRest) {
  Fixture f(R"(const px = (n) => n * 4;
    function f1(a, b = a) { return b }
    function f2(b = a, a) { return b }
    function f3({ size, tone = "neutral" }) { return size }
    const g1 = async () => 1; function* g2() {} const g3 = (...args) => args; const g4 = ([a]) => a;
    function g5() { var x = 1; return x } function g6() { if (x) return 1; return 2 }
    const g7 = (o) => typeof o; const g8 = (o) => o?.x;)");
  auto compiled = [&](std::string_view name) { return symbol_pure_function(f.tables(), *f.symbol(name)); };
  std::shared_ptr<const PureFunction> px = compiled("px");
  ASSERT_TRUE(px);
  EXPECT_EQ(px->param_count, 1u);
  EXPECT_TRUE(px->locals.empty());
  EXPECT_EQ(px->body.kind, PureExpr::Kind::Binary);
  EXPECT_EQ(px->body.children[0].kind, PureExpr::Kind::Slot);
  EXPECT_TRUE(compiled("f1"));
  EXPECT_FALSE(compiled("f2"));
  std::shared_ptr<const PureFunction> f3 = compiled("f3");
  ASSERT_TRUE(f3);
  // A destructured parameter is unpacked into locals: `size` is a plain property read, while
  // `tone` becomes a Default because it has a fallback.
  ASSERT_EQ(f3->locals.size(), 2u);
  EXPECT_EQ(f3->locals[0].kind, PureExpr::Kind::Property);
  EXPECT_EQ(f3->locals[0].name, "size");
  EXPECT_EQ(f3->locals[1].kind, PureExpr::Kind::Default);
  for (const char* refused : {"g1", "g2", "g3", "g4", "g5", "g6", "g7", "g8"}) {
    EXPECT_FALSE(compiled(refused)) << refused;
  }
}

}  // namespace
}  // namespace korvo::extractor

namespace korvo::extractor {
namespace {

// A few matched imports are compared by name, many are hashed: either way a
// later import of a local name replaces the earlier one, for the lookup and
// for the categories the file imports.
TEST(ScopeTest, TheLaterOfTwoMatchedImportsOfOneNameIsHeld) {
  const std::string source = "probe(1);";
  js::ParseResult parsed = js::parse(source, js::SourceType::typescript());
  // With no others there are three imports, with twelve there are fifteen, so both ways of lookup
  // run with the same expectations.
  for (const size_t others : {size_t{0}, size_t{12}}) {
    std::vector<MatchedImport> matched;
    for (size_t i = 0; i < others; ++i) {
      matched.push_back({"m", "n" + std::to_string(i), "n" + std::to_string(i), ImportSpecifierKind::Named,
                         MatchCategory::Css});
    }
    matched.push_back({"a", "token", "t", ImportSpecifierKind::Named, MatchCategory::Tokens});
    // This second import of `t` replaces the one above, which was the sole import of the Tokens
    // category, so the file no longer counts as importing Tokens.
    matched.push_back({"b", "stack", "t", ImportSpecifierKind::Named, MatchCategory::Pattern});
    matched.push_back({"c", "*", "r", ImportSpecifierKind::Namespace, MatchCategory::Recipe});
    const std::string importer = "src/" + std::string(40, 'x') + ".tsx";
    ScopeTablesInput input;
    input.program = parsed.program;
    input.matched = matched;
    input.importer_path = importer;
    ScopeTablesPtr tables = build_scope_tables(input);
    ASSERT_NE(tables->import_by_local("t"), nullptr);
    EXPECT_EQ(tables->import_by_local("t")->name, "stack") << others;
    EXPECT_EQ(tables->import_by_local("r")->module, "c") << others;
    EXPECT_EQ(tables->import_by_local("x"), nullptr) << others;
    EXPECT_FALSE(tables->imports_category(MatchCategory::Tokens)) << others;
    EXPECT_TRUE(tables->imports_category(MatchCategory::Pattern)) << others;
    EXPECT_TRUE(tables->imports_category(MatchCategory::Recipe)) << others;
    EXPECT_EQ(tables->imports_category(MatchCategory::Css), others > 0) << others;
    EXPECT_EQ(tables->importer_path(), std::optional<std::string_view>(importer)) << others;
  }
}

TEST(ScopeTest, AProgramCanBeGivenTablesTwice) {
  const std::string source = "function f(n) { return n * 2 } const a = { b: [1, f(2)] }; probe(a.b[1]);";
  js::ParseResult parsed = js::parse(source, js::SourceType::typescript());
  ScopeTablesInput input;
  input.program = parsed.program;
  // Building tables writes ids into the tree's identifiers, so each round works on a tree marked
  // by the round before and must reach the same result: `f(2)` is 4, and `a.b[1]` reads it.
  for (int round = 0; round < 3; ++round) {
    ScopeTablesPtr tables = build_scope_tables(input);
    const js::Node* probe = nullptr;
    // The program keeps its nodes in a flat list, so the call can be found without walking the
    // tree.
    for (const js::Node* n : parsed.program->nodes) {
      if (const auto* call = js::dyn_cast<js::CallExpression>(n)) {
        if (const auto* id = js::dyn_cast<js::Identifier>(call->callee); id && id->name == "probe") {
          probe = call->arguments[0];
        }
      }
    }
    ASSERT_NE(probe, nullptr);
    std::optional<literal::LiteralValue> v = evaluate_in_scope(probe, tables.get());
    ASSERT_TRUE(v) << round;
    EXPECT_EQ(v->as_number(), 4);
  }
}

}  // namespace
}  // namespace korvo::extractor
