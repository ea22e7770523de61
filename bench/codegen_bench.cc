// Artifact generation for a large design system (600 colour tokens with a
// dark theme, 60 recipes, 30 patterns, 40 utilities): what generateArtifacts
// costs as JavaScript with declarations and as TypeScript, what a change of
// the tokens costs, and the TypeScript erasure that the JavaScript output
// runs on every module.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "lib/compiler/codegen_services.h"
#include "lib/config/config_reader.h"
#include "lib/jsgen/ts_erase.h"
#include "lib/project/project.h"
#include "lib/shared/json.h"
#include "lib/system/system.h"

namespace korvo::compiler {
namespace {

// Builds one design system configuration as JSON text and times code generation over the project
// compiled from it. The output extension is the text's only parameter, so the JS and TS projects
// differ in nothing else. The text is parsed, read into a typed config and compiled once per
// process, before a timed loop starts. The generation benchmarks then share that config and
// project, so one that changed either would alter what the later ones measure. The type erasure
// benchmark stands apart and works on text of its own.
std::string config_text(const char* extension) {
  std::string colors, dark, recipes, patterns, utilities;
  for (int hue = 0; hue < 60; ++hue) {
    std::string shades, dark_shades;
    for (int shade = 1; shade <= 10; ++shade) {
      // The sum keeps each value at six digits and distinct: hue 3 with shade 5 gives 100000 + 30
      // + 5, so "#100035".
      const std::string value = "\"#" + std::to_string(100000 + hue * 10 + shade) + "\"";
      shades += std::string(shade > 1 ? "," : "") + "\"" + std::to_string(shade * 100) + "\":{\"value\":" + value + "}";
      // Only shade 500 gets a dark value, so the dark theme overrides 60 of the 600 colours, one
      // per hue.
      if (shade == 5) dark_shades = "\"500\":{\"value\":\"#000000\"}";
    }
    colors += std::string(hue > 0 ? "," : "") + "\"hue" + std::to_string(hue) + "\":{" + shades + "}";
    dark += std::string(hue > 0 ? "," : "") + "\"hue" + std::to_string(hue) + "\":{" + dark_shades + "}";
  }
  for (int i = 0; i < 60; ++i) {
    // Two variants with two values each give every recipe four combinations.
    recipes +=
        std::string(i > 0 ? "," : "") + "\"recipe" + std::to_string(i) + "\":{\"className\":\"r" + std::to_string(i) +
        "\",\"base\":{\"color\":\"red\"},\"variants\":{\"size\":{\"sm\":{\"padding\":\"1\"},\"lg\":{\"padding\":\"2\"}},"
        "\"tone\":{\"a\":{\"color\":\"blue\"},\"b\":{\"color\":\"green\"}}}}";
  }
  for (int i = 0; i < 30; ++i) {
    patterns += std::string(i > 0 ? "," : "") + "\"pattern" + std::to_string(i) +
                "\":{\"properties\":{\"gap\":{\"type\":\"token\",\"value\":\"spacing\",\"property\":\"gap\"}}}";
  }
  for (int i = 0; i < 40; ++i) {
    // Each utility takes its values from the whole colour category, so all 40 of them refer to the
    // same 600 tokens.
    utilities += std::string(i > 0 ? "," : "") + "\"util" + std::to_string(i) + "\":{\"className\":\"u" +
                 std::to_string(i) + "\",\"shorthand\":\"s" + std::to_string(i) + "\",\"values\":\"colors\"}";
  }
  return std::string(R"({"jsxFramework": "react", "outExtension": ")") + extension +
         R"(", "conditions": {"hover": "&:hover", "dark": ".dark &"},
  "theme": {"breakpoints": {"sm": "640px", "md": "768px"}, "tokens": {"colors": {)" +
         colors + R"(}, "spacing": {"1": {"value": "4px"}, "2": {"value": "8px"}}}, "recipes": {)" + recipes + R"(}},
  "themes": {"dark": {"tokens": {"colors": {)" +
         dark + R"(}}}},
  "patterns": {)" +
         patterns + R"(}, "utilities": {)" + utilities + "}}";
}

struct Setup {
  config::UserConfig config;
  std::unique_ptr<project::Project> project;
};

Setup make(const char* extension) {
  Setup s;
  s.config = config::read_user_config(*parse_json(config_text(extension))).value();
  // The config must be read before this step, which compiles it. The project sits behind a
  // pointer, so its address stays the same when the Setup is moved out to the caller.
  s.project = std::make_unique<project::Project>(project::build_project_system(
      system::compile_config(system::CompileConfigInput{s.config, std::nullopt, nullptr}).value()));
  return s;
}

// Both projects are built on the first call, whichever one is asked for, so even a filtered run
// pays for two. Callers fetch the reference before their loop to keep that cost out of the timing.
// Any extension other than "js" yields the TS project.
Setup& setup(const char* extension) {
  static Setup js = [] { return make("js"); }();
  static Setup ts = [] { return make("ts"); }();
  return std::string_view(extension) == "js" ? js : ts;
}

void BM_GenerateAllJs(benchmark::State& state) {
  Setup& s = setup("js");
  size_t bytes = 0;
  for (auto _ : state) {
    ArtifactListResult out = generate_all_artifacts(*s.project, s.config, {});
    // Reset on each pass so that the counter reports the size of one generation, not a sum that
    // grows with the iteration count.
    bytes = 0;
    for (const ArtifactOutput& a : std::get<std::vector<ArtifactOutput>>(out)) {
      for (const ArtifactFileOutput& f : a.files) bytes += f.code.size();
    }
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GenerateAllJs)->Unit(benchmark::kMillisecond);

void BM_GenerateAllTs(benchmark::State& state) {
  Setup& s = setup("ts");
  for (auto _ : state) benchmark::DoNotOptimize(generate_all_artifacts(*s.project, s.config, {}));
}
BENCHMARK(BM_GenerateAllTs)->Unit(benchmark::kMillisecond);

void BM_AffectedByTokens(benchmark::State& state) {
  Setup& s = setup("js");
  for (auto _ : state) benchmark::DoNotOptimize(affected_artifacts(*s.project, s.config, {"tokens"}, {}));
}
BENCHMARK(BM_AffectedByTokens)->Unit(benchmark::kMillisecond);

// One artifact at a time: where the time of a whole generation goes.
void BM_OneArtifact(benchmark::State& state) {
  Setup& s = setup("js");
  // The benchmark argument is an index into the dependency table; the id's name is both the lookup
  // key and the label shown in the results.
  const std::string id(codegen::artifact_id_name(codegen::kArtifactDependencies[state.range(0)].id));
  state.SetLabel(id);
  for (auto _ : state) benchmark::DoNotOptimize(generate_artifact_by_id(*s.project, s.config, id, {}));
}
// DenseRange includes both ends, hence the - 1 to stay inside the table.
BENCHMARK(BM_OneArtifact)->DenseRange(0, codegen::kArtifactCount - 1)->Unit(benchmark::kMicrosecond);

void BM_EraseTypes(benchmark::State& state) {
  std::string text;
  // Each function carries a type parameter, an optional parameter, a return type, an annotated
  // constant and two casts, so several kinds of type syntax have to go.
  for (int i = 0; i < 200; ++i) {
    text += "export function f" + std::to_string(i) +
            "<T extends string>(a: T, b?: number): Record<string, T> {\n  const x: T = a as T\n  return { [x]: a } as "
            "Record<string, T>\n}\n";
  }
  for (auto _ : state) benchmark::DoNotOptimize(jsgen::erase_types(text, jsgen::EraseWrapper::kNone));
  // Throughput is measured in bytes of input, before the types are removed.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_EraseTypes);

}  // namespace
}  // namespace korvo::compiler
BENCHMARK_MAIN();
