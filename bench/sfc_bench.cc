// Lowering speed of component files per framework: the real Svelte and Vue
// sources of bits-ui and primevue, and generated Astro and MDX pages.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lib/sfc/component.h"

namespace {

using korvo::sfc::ComponentKind;

// Walks the installed package below KORVO_SOURCE_DIR and returns the contents of the regular files
// whose path maps to `kind`. A package that is not installed gives an empty vector, which
// `lower_all` reports as a skipped benchmark.
std::vector<std::string> package_sources(const char* package, ComponentKind kind) {
  namespace fs = std::filesystem;
  std::vector<std::string> out;
  fs::path root = fs::path(KORVO_SOURCE_DIR) / "node_modules" / package;
  std::error_code ec;
  if (!fs::exists(root, ec)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
    if (!entry.is_regular_file() || korvo::sfc::component_kind(entry.path().string()) != kind) continue;
    // Binary mode keeps the bytes as they are on disk, so line endings are not translated and the
    // byte rate refers to the real file sizes.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    out.push_back(buffer.str());
  }
  return out;
}

// Copies one page into separate strings, so a short page becomes a batch long enough to time. Zero
// copies would give an empty vector and make `lower_all` skip.
std::vector<std::string> repeated(std::string_view page, int copies) {
  std::vector<std::string> out;
  for (int i = 0; i < copies; ++i) out.emplace_back(page);
  return out;
}

// The page nests the syntaxes inside each other: a callback in braces returns markup, whose
// attribute holds a template literal with its own braces. The raw string ends at the first closing
// parenthesis followed directly by a double quote, so the page text must not contain that pair.
constexpr std::string_view kAstroPage = R"(---
import Layout from '../layouts/Layout.astro';
import { css } from '../doduda-vezovi/css';
const { title, items = [] } = Astro.props;
const card = css({ padding: '4', rounded: 'md', bg: { base: 'white', _dark: 'gray.800' } });
---
<Layout title={title}>
  <main class={css({ maxW: '4xl', mx: 'auto' })}>
    <h1 class={css({ fontSize: '3xl', fontWeight: 'bold' })}>{title}</h1>
    <!-- the list of cards -->
    <ul>
      {items.map((item) => (
        <li class={card} data-id={item.id}>
          <a href={`/items/${item.slug}`} {...item.link}>{item.name}</a>
          {item.tags.length > 0 && <span class={css({ color: 'gray.500' })}>{item.tags.join(', ')}</span>}
        </li>
      ))}
    </ul>
    <style>ul { list-style: none; }</style>
    <script>import './client.ts'; document.querySelector('ul')?.classList.add('ready');</script>
  </main>
</Layout>
)";

// Puts front matter, imports, an export, Markdown, JSX and expressions on one page. The fenced
// block repeats a `css` call as plain code, and the `'<'` and `'{'` strings put delimiters where
// they open nothing.
constexpr std::string_view kMdxPage = R"(---
title: Getting started
---
import { Callout } from '../components/Callout'
import { css } from '../doduda-vezovi/css'

export const meta = { section: 'docs', order: 1 }

# Getting started with {meta.section}

Install the package and write your first style. See [the guide](https://example.com/guide "Guide") or `npm i`.

<Callout type="info" className={css({ mt: '4', p: '3' })} {...meta}>
  Styles are extracted at build time, so {'<'} and {'{'} in code are fine.
</Callout>

```js
const x = css({ color: 'red' }) // not extracted: it is code
```

> Quoted text with an {inline} expression
> and a second line.

- a list item with <Badge tone={'green'}>new</Badge>
- another item
)";

void lower_all(benchmark::State& state, ComponentKind kind, const std::vector<std::string>& sources) {
  // Returns before the loop, so a missing package shows up as a skip with a message and not as a
  // rate over zero bytes.
  if (sources.empty()) {
    state.SkipWithError("no sources (are the packages installed?)");
    return;
  }
  // Sums the size of one pass up front. The total reported later is this sum times the iterations:
  // 200 pages of 1,000 bytes make 200,000 bytes per iteration.
  size_t bytes = 0;
  for (const std::string& s : sources) bytes += s.size();
  for (auto _ : state) {
    for (const std::string& s : sources) {
      // The result is destroyed at the end of each round, so the time includes freeing the lowered
      // text as well as producing it.
      auto r = korvo::sfc::lower_component(kind, s);
      benchmark::DoNotOptimize(r.text.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["files"] = static_cast<double>(sources.size());
}

void BM_LowerSvelte(benchmark::State& state) {
  // The library may call a benchmark function several times while it looks for an iteration count.
  // The static keeps the package from being read from disk again on each call.
  static const auto sources = package_sources("bits-ui", ComponentKind::Svelte);
  lower_all(state, ComponentKind::Svelte, sources);
}
void BM_LowerVue(benchmark::State& state) {
  static const auto sources = package_sources("primevue", ComponentKind::Vue);
  lower_all(state, ComponentKind::Vue, sources);
}
void BM_LowerAstro(benchmark::State& state) {
  static const auto sources = repeated(kAstroPage, 200);
  lower_all(state, ComponentKind::Astro, sources);
}
void BM_LowerMdx(benchmark::State& state) {
  static const auto sources = repeated(kMdxPage, 200);
  lower_all(state, ComponentKind::Mdx, sources);
}
// Builds 3,000 nested elements around one expression: 15,000 + 3 + 18,000 = 33,003 bytes. Lowering
// that recursed per element would go 3,000 levels deep here, and rescanning from each tag to its
// partner would show as quadratic time.
void BM_LowerDeepAstro(benchmark::State& state) {
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += "<div>";
  deep += "{x}";
  for (int i = 0; i < 3000; ++i) deep += "</div>";
  lower_all(state, ComponentKind::Astro, {deep});
}

// Repeats an 18-byte piece 10,000 times on a single line, 180,000 bytes in which no `<` is ever
// closed. Searching from each `<` to the end of the text would read about 900 million bytes, so
// this input exposes a quadratic scan.
void BM_LowerMdxUnclosedJsx(benchmark::State& state) {
  std::string page;
  for (int i = 0; i < 10000; ++i) page += "export const a = <";
  lower_all(state, ComponentKind::Mdx, {page});
}

BENCHMARK(BM_LowerSvelte)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowerVue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowerAstro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowerMdx)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowerDeepAstro)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LowerMdxUnclosedJsx)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
