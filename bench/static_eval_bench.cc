// Static evaluation speed on a generated module of 2,000 style objects that
// read shared constants, destructured settings, enums, small pure helpers,
// conditional spreads and templates. The tables are built fresh each round,
// so every symbol is resolved once per round as in a real extraction.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lib/extractor/evaluate.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/value_tree.h"
#include "lib/js/parser.h"

namespace {

using korvo::extractor::build_scope_tables;
using korvo::extractor::ScopeTablesInput;

// Sets how many `css` calls the module has, and with that the number of arguments evaluated per
// round.
constexpr int kStyles = 2000;

std::string module_source() {
  std::string s;
  s += "const space = { sm: 4, md: 8, lg: 16 } as const;\n";
  s += "const palette = { fg: 'gray.900', muted: 'gray.500', accent: 'blue.600' };\n";
  // `space` has an `lg` of 16, so the default 24 must not be taken: `gap: lg` below is 16.
  s += "const { sm, md, lg = 24 } = space;\n";
  s += "enum Tone { Neutral = 'neutral', Accent = 'accent' }\n";
  s += "const px = (n: number) => `${n * 4}px`;\n";
  s += "function tone(c: string, a = 0.5) { const base = c; return { color: base, opacity: a }; }\n";
  s += "const shadow = (x: number, y: number) => `${px(x)} ${px(y)} 0 rgba(0, 0, 0, 0.1)`;\n";
  for (int i = 0; i < kStyles; ++i) {
    const std::string n = std::to_string(i);
    // For i = 5 this gives padding `px(0)` = `0px`, margin 4 + 8 * 2 = 20, the colour `fg`, an
    // opacity of 0.5 and the shadow `4px 4px 0 rgba(0, 0, 0, 0.1)`. The names `open5` and
    // `active5` are declared nowhere in the module, so neither the spread condition nor the `||`
    // can be decided from the source.
    s += "const s" + n + " = css({ padding: px(" + std::to_string(i % 5) + "), margin: sm + md * " +
         std::to_string(i % 3) + ", color: palette." + (i % 2 ? "fg" : "muted") + ", ...tone(palette.accent, 0." +
         std::to_string(i % 9) + "), boxShadow: shadow(1, " + std::to_string(i % 4) + "), ...(open" + n +
         " ? { bg: 'white' } : { bg: 'gray.50' }), border: `" + n + "px solid ${palette.accent}`, tone: Tone." +
         (i % 2 ? "Accent" : "Neutral") + ", _hover: { color: active" + n + " || palette.accent, gap: lg } });\n";
  }
  return s;
}

// Members are initialised in the order they are declared, so `text` has to stand before `parsed`,
// which parses it. `arguments` holds plain pointers to nodes found through `parsed`, so they are
// used only while the module exists.
struct Module {
  std::string text = module_source();
  korvo::js::ParseResult parsed = korvo::js::parse(text, korvo::js::SourceType::typescript());
  std::vector<const korvo::js::Node*> arguments;
  Module() {
    // Goes over the flat node list, so nested calls are visited too. Only calls whose callee is
    // the bare name `css` pass. The inner calls to `px`, `tone` and `shadow` are dropped here and
    // evaluated as part of the argument that contains them.
    for (const korvo::js::Node* n : parsed.program->nodes) {
      const auto* call = korvo::js::dyn_cast<korvo::js::CallExpression>(n);
      const auto* callee = call ? korvo::js::dyn_cast<korvo::js::Identifier>(call->callee) : nullptr;
      if (callee && callee->name == "css" && !call->arguments.empty()) arguments.push_back(call->arguments[0]);
    }
  }
};

// Generates and parses the module on the first call only. The benchmarks call it before their
// loops, so that work stays out of their times.
const Module& module() {
  static const Module m;
  return m;
}

ScopeTablesInput input_for(const Module& m) {
  ScopeTablesInput input;
  input.program = m.parsed.program;
  return input;
}

// Gives the benchmarks the same two rates over the same module, so their results can be compared
// directly. `kIsRate` divides the counter by the elapsed time: ten rounds of 2,000 styles in two
// seconds show as 10,000 per second.
void report(benchmark::State& state, const Module& m) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(m.text.size()));
  state.counters["styles/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * m.arguments.size(), benchmark::Counter::kIsRate);
}

// Times building and freeing the tables alone. The two evaluation benchmarks below do the same
// work in their loops, so this figure is the share to subtract from theirs.
void BM_ScopeTables(benchmark::State& state) {
  const Module& m = module();
  for (auto _ : state) {
    auto tables = build_scope_tables(input_for(m));
    benchmark::DoNotOptimize(tables.get());
  }
  report(state, m);
}
BENCHMARK(BM_ScopeTables)->Unit(benchmark::kMillisecond);

void BM_ValueTrees(benchmark::State& state) {
  const Module& m = module();
  size_t static_count = 0;
  for (auto _ : state) {
    auto tables = build_scope_tables(input_for(m));
    for (const korvo::js::Node* arg : m.arguments) {
      std::optional<korvo::extractor::EvalValue> v = korvo::extractor::evaluate_expression(arg, tables.get());
      // Two steps can come out empty: the evaluation itself and the conversion to a literal.
      // Either leaves `literal` without a value, and the next line then adds 0.
      std::optional<korvo::literal::LiteralValue> literal = v ? korvo::extractor::to_literal_value(*v) : std::nullopt;
      static_count += literal.has_value();
      benchmark::DoNotOptimize(literal);
    }
  }
  // Each style must become a literal in each round: three rounds need 3 * 2,000 = 6,000. Without
  // this check an evaluator that gave up early would look fast.
  if (static_count != static_cast<size_t>(state.iterations()) * m.arguments.size()) state.SkipWithError("not static");
  report(state, m);
}
BENCHMARK(BM_ValueTrees)->Unit(benchmark::kMillisecond);

void BM_PlainValues(benchmark::State& state) {
  const Module& m = module();
  for (auto _ : state) {
    auto tables = build_scope_tables(input_for(m));
    for (const korvo::js::Node* arg : m.arguments) {
      // Uses the other entry point, `evaluate_in_scope`, on the same arguments and with equally
      // fresh tables, so its time can be set beside that of BM_ValueTrees. The results are not
      // checked here.
      benchmark::DoNotOptimize(korvo::extractor::evaluate_in_scope(arg, tables.get()));
    }
  }
  report(state, m);
}
BENCHMARK(BM_PlainValues)->Unit(benchmark::kMillisecond);

// For scale: parsing the same module.
void BM_Parse(benchmark::State& state) {
  const Module& m = module();
  for (auto _ : state) {
    auto parsed = korvo::js::parse(m.text, korvo::js::SourceType::typescript());
    benchmark::DoNotOptimize(parsed.program);
  }
  report(state, m);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
