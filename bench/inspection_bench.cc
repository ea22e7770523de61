// The inspection of one component file as an editor asks for it on every
// change: a file of 40 components whose styles use shorthands, tokens,
// conditions, recipes and a pattern, inspected alone and with its JSON, and
// the extraction it starts from, for scale.
#include <benchmark/benchmark.h>

#include <string>

#include "lib/compiler/inspection.h"
#include "lib/compiler/inspection_json.h"
#include "lib/config/config_reader.h"
#include "lib/extractor/extract.h"
#include "lib/shared/json.h"
#include "lib/system/system.h"

namespace korvo::compiler {
namespace {

// The module names, recipe, pattern, tokens and conditions here are the ones source_file refers
// to, so the two must change together. For instance p: "4" in a style goes through the shorthand p
// to padding, whose values come from the spacing scale, where 4 is 1rem. The literal is parsed as
// JSON, so it can hold neither comments nor trailing commas.
constexpr const char* kConfig = R"({
  "importMap": {"css": ["@ds/css"], "recipe": ["@ds/recipes"], "pattern": ["@ds/patterns"], "jsx": ["@ds/jsx"],
                "tokens": []},
  "jsxFramework": "react",
  "conditions": {"hover": "&:hover", "dark": ".dark &"},
  "theme": {
    "breakpoints": {"md": "48rem"},
    "tokens": {
      "colors": {"red": {"500": {"value": "#f00"}, "700": {"value": "#900"}}, "blue": {"500": {"value": "#00f"}}},
      "spacing": {"1": {"value": "0.25rem"}, "2": {"value": "0.5rem"}, "4": {"value": "1rem"}, "8": {"value": "2rem"}}
    },
    "recipes": {"button": {"className": "btn", "variants": {"size": {"sm": {"p": "2"}, "lg": {"p": "4"}}}}}
  },
  "patterns": {"stack": {"properties": {"gap": {"type": "token", "value": "spacing"}}}},
  "utilities": {"padding": {"values": "spacing", "shorthand": "p"}, "gap": {"values": "spacing"},
                "backgroundColor": {"values": "colors", "shorthand": "bg"}, "color": {"values": "colors"}}
})";

std::string source_file() {
  std::string s =
      "import { css, cva } from \"@ds/css\";\nimport { button } from \"@ds/recipes\";\n"
      "import { stack } from \"@ds/patterns\";\nimport { Box } from \"@ds/jsx\";\n";
  // The cards share one module scope, so the index in the function name keeps their exports
  // distinct. It also sets the width of the Box, from 0px to 39px, while the other styles repeat
  // in all 40 cards.
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    s += "export function Card" + n + "({ title, onClick }) {\n";
    s += "  const open = title.length > " + n + ";\n";
    // Mixes a plain shorthand, a hover condition, a breakpoint with a nested dark condition, and a
    // token reference inside a longer border value, so that one call exercises several ways of
    // writing a style.
    s += "  return <section className={css({ p: \"4\", bg: \"red.500\", _hover: { bg: \"red.700\" },\n";
    s += "      md: { p: \"8\", _dark: { color: \"blue.500\" } }, border: \"1px solid {colors.red.500}\" })}>\n";
    s += "    <h2 className={stack({ gap: \"2\" })}>{title}</h2>\n";
    s += "    <Box color=\"red.500\" p=\"2\" css={{ width: \"" + n + "px\" }} />\n";
    s += "    <button className={button({ size: \"sm\" })} onClick={onClick}>open</button>\n";
    s += "  </section>;\n}\n";
  }
  return s;
}

// Member order matters: members are initialized in the order they are declared, and system is
// compiled from config. Moving system above config would read a config that is not yet
// constructed. The results are unwrapped with no fallback branch, so kConfig has to stay valid.
struct Fixture {
  config::UserConfig config = config::read_user_config(*parse_json(kConfig)).value();
  system::System system = system::compile_config(system::CompileConfigInput{config, std::nullopt, nullptr}).value();
  std::string source = source_file();
};

// Built once on the first call and shared, read-only, by the three benchmarks. Each of them
// fetches it before its loop, which keeps reading and compiling the config out of the timings.
const Fixture& fixture() {
  static const Fixture built;
  return built;
}

// The baseline for the two benchmarks below: it turns on the inspect option and uses the same
// source, path and extractor config, so the time they take beyond it is the cost of the inspection
// and its JSON.
void BM_Extract(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(extractor::extract(f.source, "/src/cards.tsx", f.system.extractor, {.inspect = true}));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.source.size()));
}
BENCHMARK(BM_Extract)->Unit(benchmark::kMicrosecond);

void BM_InspectSource(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state)
    benchmark::DoNotOptimize(inspect_source(f.system, nullptr, f.config, "/src/cards.tsx", f.source));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.source.size()));
}
BENCHMARK(BM_InspectSource)->Unit(benchmark::kMicrosecond);

// Repeats the whole inspection in each iteration instead of serializing a stored report, so the
// cost of the JSON alone is the difference from BM_InspectSource.
void BM_InspectSourceJson(benchmark::State& state) {
  const Fixture& f = fixture();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        inspection_report_json(inspect_source(f.system, nullptr, f.config, "/src/cards.tsx", f.source)));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.source.size()));
}
BENCHMARK(BM_InspectSourceJson)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvo::compiler

BENCHMARK_MAIN();
