// Extraction speed on a generated app of 2,000 TSX components that use the
// css function, recipes, patterns and JSX style props, beside the parser alone
// on the same files. Counters give MB/s and files/s.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lib/extractor/extract.h"
#include "lib/js/parser.h"

namespace {

using korvo::extractor::ExtractorConfig;
using korvo::extractor::JsxKind;
using korvo::extractor::Matcher;
using korvo::extractor::NameSet;

// Sets both the number of files in the app and the modulus that wraps each component's import of
// its neighbour, so changing it changes the workload and the import ring together.
constexpr int kComponents = 2000;

std::string component(int i) {
  const std::string n = std::to_string(i);
  // Component i imports Item(i+1), and the modulus closes the ring: component 1999 imports Item0,
  // so no file names an index outside the app.
  const std::string next = std::to_string((i + 1) % kComponents);
  std::string s;
  // Reserves room for the text up front, so the many appends below need few or no reallocations.
  s.reserve(2600);
  s += "import { useState, useMemo } from 'react';\n";
  s += "import { css, cva, cx } from '../../doduda-vezovi/css';\n";
  s += "import { Box, Stack, styled } from '../../doduda-vezovi/jsx';\n";
  s += "import { button } from '../../doduda-vezovi/recipes';\n";
  s += "import { Item" + next + " } from './Item" + next + "';\n";
  s += "import type { Theme } from '../types';\n\n";
  // The style values cycle with the index, so files differ while still sharing values. For i = 10
  // the padding is '2' (10 % 8), the accent background is blue.200 (100 * (1 + 10 % 9)), and the
  // Box further down gets p="4" (10 % 6). The shade stays between 100 and 900.
  s += "const card" + n + " = cva({\n  base: { display: 'flex', padding: '" + std::to_string(i % 8) +
       "', borderRadius: 'md' },\n  variants: { tone: { neutral: { bg: 'gray.50' }, accent: { bg: 'blue." +
       std::to_string(100 * (1 + i % 9)) + "' } } },\n});\n\n";
  s += "const Title = styled('h2', { base: { fontSize: 'xl', fontWeight: 'bold' } });\n\n";
  s += "export interface Props" + n +
       " {\n  title: string;\n  items: string[];\n  tone?: 'neutral' | 'accent';\n"
       "  theme?: Theme;\n}\n\n";
  s += "export function Component" + n + "({ title, items, tone = 'neutral' }: Props" + n + ") {\n";
  s += "  const [open, setOpen] = useState(false);\n";
  s += "  const sorted = useMemo(() => [...items].sort((a, b) => a.localeCompare(b)), [items]);\n";
  s +=
      "  const header = css({ color: open ? 'red.500' : 'gray.700', _hover: { color: 'blue.600' }, md: { px: '4' } });\n";
  s += "  return (\n    <Box className={cx(card" + n + "({ tone }), header)} p=\"" + std::to_string(i % 6) +
       "\" bg=\"white\" onClick={() => setOpen(!open)}>\n";
  s += "      <Title>{title}</Title>\n";
  s += "      <Stack gap=\"2\" direction={open ? 'column' : 'row'}>\n";
  s += "        {sorted.map((item, index) => (\n";
  s += "          <Box key={item} color={index % 2 ? 'gray.600' : 'gray.800'} fontSize=\"sm\">\n";
  s += "            <span className={button({ size: 'sm' })}>{item}</span>\n";
  s += "          </Box>\n        ))}\n";
  s += "      </Stack>\n";
  s += "      {open && <Item" + next + " title={`${title} / " + n + "`} items={items.slice(1)} />}\n";
  s += "      <styled.footer mt=\"4\" borderTopWidth=\"1px\" css={{ opacity: 0.8 }}>\n";
  s += "        <a href=\"#top\" aria-label=\"Back to top\">Top</a>\n";
  s += "      </styled.footer>\n";
  s += "    </Box>\n  );\n}\n\nexport default Component" + n + ";\n";
  return s;
}

// Builds the texts on first use and keeps them for the life of the process. Both benchmarks and
// the totals in report and app_bytes read this one vector, so they measure the same input.
const std::vector<std::string>& app() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> out;
    out.reserve(kComponents);
    for (int i = 0; i < kComponents; ++i) out.push_back(component(i));
    return out;
  }();
  return files;
}

// The import paths here must agree with the ones component writes, which reach the same
// directories through a '../../' prefix. A renamed module on one side alone would leave the
// extractor with less to find, and the timing would no longer describe the same work.
const ExtractorConfig& config() {
  static const ExtractorConfig c = [] {
    ExtractorConfig out;
    out.css = Matcher{{"doduda-vezovi/css"}, NameSet{"css", "cva", "sva", "cx"}};
    // Recipes and patterns carry no name list, unlike css, tokens and jsx. The button recipe that
    // component imports is therefore not named anywhere in this config.
    out.recipe = Matcher{{"doduda-vezovi/recipes"}, std::nullopt};
    out.pattern = Matcher{{"doduda-vezovi/patterns"}, std::nullopt};
    out.tokens = Matcher{{"doduda-vezovi/tokens"}, NameSet{"token"}};
    out.jsx = Matcher{{"doduda-vezovi/jsx"}, NameSet{"Box", "Stack", "styled"}};
    out.jsx_factories = std::vector<std::string>{"styled"};
    // Stack is marked as a pattern component, while Box and styled have no entry here. styled is
    // listed as a factory above because the files use it both as a call, styled('h2', ...), and as
    // a tag, <styled.footer>.
    out.jsx_kinds = {{"Stack", JsxKind::Pattern}};
    out.jsx_enabled = true;
    return out;
  }();
  return c;
}

// Takes the bytes of one pass over the app and scales them by the iteration count, so it must be
// called after the timing loop. Five iterations count as 5 * 2000 = 10,000 files, which kIsRate
// then divides by the elapsed time.
void report(benchmark::State& state, size_t bytes) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["files/s"] =
      benchmark::Counter(static_cast<double>(state.iterations() * app().size()), benchmark::Counter::kIsRate);
}

size_t app_bytes() {
  size_t bytes = 0;
  for (const std::string& f : app()) bytes += f.size();
  return bytes;
}

void BM_ParseOnly(benchmark::State& state) {
  const auto type = korvo::js::SourceType::typescript(korvo::js::ModuleKind::Unambiguous, true);
  for (auto _ : state) {
    for (const std::string& file : app()) {
      korvo::js::ParseResult result = korvo::js::parse(file, type);
      // Keeps the compiler from dropping a parse whose result is not otherwise read.
      benchmark::DoNotOptimize(result.program);
    }
  }
  report(state, app_bytes());
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_Extract(benchmark::State& state) {
  size_t usages = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < app().size(); ++i) {
      // Gives each file its own path with the .tsx extension, for example
      // src/components/Component12.tsx, to match the JSX and TypeScript in its text.
      const std::string path = "src/components/Component" + std::to_string(i) + ".tsx";
      korvo::extractor::FileExtraction out = korvo::extractor::extract(app()[i], path, config(), {});
      usages += out.jsx.size() + out.calls.size();
      benchmark::DoNotOptimize(out);
    }
  }
  report(state, app_bytes());
  // The sum of JSX and call usages grows over all iterations, so it is divided by iterations times
  // files. The result stays the same however many iterations run, and a sudden change in it means
  // the extractor finds more or less than before, not that it became faster.
  state.counters["usages/file"] = static_cast<double>(usages) / static_cast<double>(state.iterations() * app().size());
}
BENCHMARK(BM_Extract)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
