// Parsing, and parsing with semantic analysis, of a generated component file
// and of TypeScript's own lib.dom.d.ts when node_modules holds it.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "lib/js/parser.h"
#include "lib/js/semantic.h"

namespace {

using namespace korvo::js;

// Writes 200 components into one text. They share a module scope, so the index in each PropsN and
// CardN keeps the declarations from clashing when the semantic analysis binds them.
std::string component_file() {
  std::string out = "import { css, cx } from 'doduda-vezovi/css';\nimport React, { useState } from 'react';\n";
  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    out += "interface Props" + n + " { title: string; count?: number; onClick?: (e: MouseEvent) => void }\n";
    out += "export function Card" + n + "({ title, count = 0, onClick }: Props" + n + ") {\n";
    out += "  const [open, setOpen] = useState<boolean>(false);\n";
    out +=
        "  const styles = css({ color: open ? 'red.500' : 'gray.700', padding: `${count * 4}px`, _hover: { bg: 'blue' } });\n";
    out += "  return (\n    <div className={cx(styles, 'card')} onClick={() => setOpen(!open)}>\n";
    out += "      <h2>{title} &amp; more</h2>\n      {open && <p data-count={count}>Count: {count}</p>}\n";
    out += "      <ul>{[1, 2, 3].map((x) => <li key={x}>{x * 2}</li>)}</ul>\n    </div>\n  );\n}\n";
  }
  return out;
}

// Reads the file once and keeps it. When it cannot be opened, nothing is copied from the stream
// and the text is empty, which run takes as the sign that the input is missing.
const std::string& dom() {
  static const std::string text = [] {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/node_modules/typescript/lib/lib.dom.d.ts", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  return text;
}

// Shared body of the four benchmarks. An empty text marks the benchmark as skipped with an error
// and returns before the loop, so a missing file does not show up as a very fast parse.
void run(benchmark::State& state, const std::string& text, SourceType type, bool semantic) {
  if (text.empty()) {
    state.SkipWithError("input not found");
    return;
  }
  for (auto _ : state) {
    ParseResult r = parse(text, type);
    // The analysis refers to the program owned by r, so s lives in an inner scope and is destroyed
    // before r. Its teardown falls inside the timed iteration along with the parse result's.
    if (semantic) {
      Semantic s = Semantic::analyze(*r.program);
      benchmark::DoNotOptimize(s.symbol_count());
    }
    benchmark::DoNotOptimize(r.program);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ParseComponents(benchmark::State& state) {
  // Static because the library may call this function several times while it settles on an
  // iteration count, and the text need not be generated again each time.
  static const std::string text = component_file();
  run(state, text, SourceType::typescript(ModuleKind::Module, true), false);
}
void BM_ParseAndAnalyzeComponents(benchmark::State& state) {
  static const std::string text = component_file();
  run(state, text, SourceType::typescript(ModuleKind::Module, true), true);
}
// The declaration source type is for a .d.ts text. Parsing and analysis are timed on the same
// input, so the difference between this pair is the cost of the analysis.
void BM_ParseDomTypes(benchmark::State& state) { run(state, dom(), SourceType::declaration(), false); }
void BM_ParseAndAnalyzeDomTypes(benchmark::State& state) { run(state, dom(), SourceType::declaration(), true); }

BENCHMARK(BM_ParseComponents);
BENCHMARK(BM_ParseAndAnalyzeComponents);
BENCHMARK(BM_ParseDomTypes);
BENCHMARK(BM_ParseAndAnalyzeDomTypes);

}  // namespace

BENCHMARK_MAIN();
