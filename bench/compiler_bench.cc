// The compiler's CSS services over a generated app of 2,000 components that
// use atomic styles with conditions and breakpoints: what one CSS build
// costs beside writing the sheet (the front, the manifest, the diagnostics),
// and a whole build after a one-file edit.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/compiler/css_services.h"
#include "lib/config/config_reader.h"
#include "lib/project/file_operations.h"
#include "lib/project/parse.h"
#include "lib/project/project.h"
#include "lib/shared/json.h"
#include "lib/system/system.h"

namespace korvo::compiler {
namespace {

// Parses generated components into one shared project and times CSS output from it. The config,
// the generated sources and the paths fit together: sources import css from the module named in
// the import map and use tokens, shorthands and conditions declared here. The app is built on
// first use and kept for the whole process. Three benchmarks only ask for output from it, while
// the last one replaces files and leaves them replaced, so its place at the end keeps the others
// on the unedited app.
constexpr const char* kConfig = R"({
  "importMap": {"css": ["@ds/css"], "recipe": [], "pattern": [], "jsx": [], "tokens": []},
  "conditions": {"hover": "&:hover"},
  "theme": {
    "breakpoints": {"md": "48rem"},
    "tokens": {
      "colors": {"red": {"500": {"value": "#f00"}, "700": {"value": "#900"}}, "blue": {"500": {"value": "#00f"}}},
      "spacing": {"1": {"value": "0.25rem"}, "2": {"value": "0.5rem"}, "4": {"value": "1rem"}, "8": {"value": "2rem"}}
    }
  },
  "utilities": {"padding": {"values": "spacing", "shorthand": "p"}, "gap": {"values": "spacing"},
                "backgroundColor": {"values": "colors", "shorthand": "bg"}, "color": {"values": "colors"}}
})";

// The width is what varies the styles. At revision 0 it runs from 0px to 199px, so ten files share
// each width; a higher revision shifts it, as index 1919 at revision 1 gives 119 + 1, or 120px.
std::string component(int index, int revision) {
  const std::string n = std::to_string(index % 200 + revision);
  std::string s = "import { css } from \"@ds/css\";\n";
  s += "export const A" + std::to_string(index) + " = () => <section className={css({ p: \"4\", bg: \"red.500\",";
  s += " _hover: { bg: \"red.700\" }, md: { p: \"8\" } })}>\n";
  s += "  <h2 className={css({ color: \"blue.500\", gap: \"2\", width: \"" + n + "px\" })}>x</h2>\n</section>;\n";
  return s;
}

// Parsing and refreshing must both take the path from here, since an edit has to name a file the
// project already holds.
std::string path_of(int index) { return "/app/src/components/Component" + std::to_string(index) + ".tsx"; }

struct App {
  config::UserConfig config;
  std::unique_ptr<project::Project> project;
};

App& app() {
  static App built = [] {
    App a;
    a.config = config::read_user_config(*parse_json(kConfig)).value();
    a.project = std::make_unique<project::Project>(project::build_project_system(
        system::compile_config(system::CompileConfigInput{a.config, std::nullopt, nullptr}).value()));
    for (int i = 0; i < 2000; ++i) project::parse_file(*a.project, path_of(i), component(i, 0), {});
    // The result is dropped: this run keeps the first build over freshly parsed files out of the
    // timings.
    project_css(*a.project, a.config, {}, {});
    return a;
  }();
  return built;
}

void BM_ProjectCss(benchmark::State& state) {
  App& a = app();
  // Nothing changes between passes, so this is the cost of building again over an unchanged
  // project.
  for (auto _ : state) benchmark::DoNotOptimize(project_css(*a.project, a.config, {}, {}).css.size());
}
BENCHMARK(BM_ProjectCss)->Unit(benchmark::kMicrosecond);

// Everything of a CSS build but the sheet writer's own work.
void BM_KeyframeCss(benchmark::State& state) {
  App& a = app();
  for (auto _ : state) benchmark::DoNotOptimize(project_keyframe_css(*a.project, a.config, {}, {}).css.size());
}
BENCHMARK(BM_KeyframeCss)->Unit(benchmark::kMicrosecond);

void BM_CssManifest(benchmark::State& state) {
  App& a = app();
  for (auto _ : state) benchmark::DoNotOptimize(css_manifest(*a.project, nullptr).files.size());
}
BENCHMARK(BM_CssManifest)->Unit(benchmark::kMicrosecond);

void BM_EditThenProjectCss(benchmark::State& state) {
  App& a = app();
  // Starts again at 0 whenever the library calls this function, while the app keeps the edits of
  // earlier calls.
  int edit = 0;
  for (auto _ : state) {
    ++edit;
    // 7919 shares no factor with 2000, so 2,000 edits in a row touch each file once, in scattered
    // order. Edit 1 goes to 7919 % 2000 = 1919, edit 2 to 1838.
    const int index = (edit * 7919) % 2000;
    project::refresh_file_source(*a.project, path_of(index), component(index, edit), {});
    benchmark::DoNotOptimize(project_css(*a.project, a.config, {}, {}).css.size());
  }
}
BENCHMARK(BM_EditThenProjectCss)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvo::compiler
BENCHMARK_MAIN();
