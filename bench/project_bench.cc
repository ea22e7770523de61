// The incremental project: a generated app of TSX components parsed cold,
// then one-file edits each followed by a CSS build, at 500, 2,000 and 8,000
// files. An edit must cost its own file's parse plus the index updates, so
// the edit time stays nearly flat; only writing the sheet grows with the app.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "lib/config/config_reader.h"
#include "lib/project/parse.h"
#include "lib/project/project.h"
#include "lib/project/snapshots.h"
#include "lib/shared/json.h"
#include "lib/stylesheet/outputs.h"
#include "lib/system/system.h"

namespace korvo::project {
namespace {

// Must stay in step with component, which imports these modules and uses the red, blue and gray
// colors, the spacing steps 2 and 3, the md and dark conditions, and the size and tone variants of
// button.
constexpr const char* kConfig = R"({
  "importMap": {"css": ["@ds/css"], "recipe": ["@ds/recipes"], "pattern": ["@ds/patterns"], "jsx": ["@ds/jsx"]},
  "jsxFramework": "react",
  "conditions": {"hover": "&:hover", "dark": ".dark &"},
  "theme": {
    "breakpoints": {"md": "768px", "lg": "1024px"},
    "tokens": {
      "colors": {"red": {"value": "#f00"}, "blue": {"value": "#00f"}, "gray": {"value": "#888"}},
      "spacing": {"1": {"value": "4px"}, "2": {"value": "8px"}, "3": {"value": "12px"}}
    },
    "recipes": {"button": {"jsx": ["Button"], "base": {"display": "inline-flex"},
      "variants": {"size": {"sm": {"padding": "{spacing.1}"}, "lg": {"padding": "{spacing.3}"}},
                   "tone": {"primary": {"color": "{colors.blue}"}, "muted": {"color": "{colors.gray}"}}}}}
  },
  "patterns": {"stack": {"properties": {"gap": {"type": "property", "value": "gap"}}}}
})";

// One component: shared styles that every file repeats, a few of its own,
// a recipe call, a pattern and JSX style props.
std::string component(int index, int revision) {
  const std::string n = std::to_string(index);
  // The revision changes only this number, which feeds marginTop and the dark borderWidth. Index 3
  // gives 21px at revision 0 and 23px at revision 2, so an edit replaces two style values and
  // leaves the rest of the file alone. Files can meet on a value: index 0 at revision 7 and index
  // 1 at revision 0 both give 7px.
  const std::string own = std::to_string(index * 7 + revision);
  std::string s;
  s += "import { css, cva } from \"@ds/css\";\n";
  s += "import { button } from \"@ds/recipes\";\n";
  s += "import { stack } from \"@ds/patterns\";\n";
  s += "import { Box } from \"@ds/jsx\";\n\n";
  s += "const card = css({ display: \"flex\", color: \"{colors.red}\", padding: \"{spacing.2}\",\n";
  s += "  _hover: { color: \"{colors.blue}\" }, md: { padding: \"{spacing.3}\" } });\n";
  s += "const own = css({ marginTop: \"" + own + "px\", width: \"" + n + "rem\", _dark: { borderWidth: \"" + own +
       "px\" } });\n";
  // The moduli here and below bound the number of distinct values however large the app is: 9
  // gaps, 12 font sizes from 10px to 21px and 16 margins. Only the width in rem and the values
  // built from own keep growing with the file count.
  s += "const layout = stack({ gap: \"" + std::to_string(index % 9) + "px\" });\n";
  s += "const tag = cva({ base: { fontSize: \"" + std::to_string(10 + index % 12) + "px\" },\n";
  s += "  variants: { on: { true: { fontWeight: \"bold\" } } } });\n\n";
  s += "export function Component" + n + "(props: { title: string }) {\n";
  s += "  const b = button({ size: \"" + std::string(index % 2 ? "sm" : "lg") + "\", tone: \"primary\" });\n";
  s += "  return (\n";
  s += "    <Box className={card} marginBottom=\"" + std::to_string(index % 16) + "px\" bg=\"{colors.gray}\">\n";
  s += "      <h2 className={own}>{props.title}</h2>\n";
  s += "      <div className={layout + \" \" + tag() + \" \" + b} />\n";
  s += "    </Box>\n";
  s += "  );\n";
  s += "}\n";
  return s;
}

// The one source of file paths. The first parse and the later edits both go through it, so an edit
// names a file the project already holds instead of adding a new one.
std::string path_of(int index) { return "/app/src/components/Component" + std::to_string(index) + ".tsx"; }

struct App {
  std::shared_ptr<const system::System> system;
  config::UserConfig config;
};

// Compiles the config once, on first use. All projects share the resulting system through the
// shared pointer, so its compilation is not repeated for each project.
const App& app() {
  static const App built = [] {
    App a;
    a.config = config::read_user_config(*parse_json(kConfig)).value();
    a.system = std::make_shared<system::System>(
        system::compile_config(system::CompileConfigInput{a.config, std::nullopt, nullptr}).value());
    return a;
  }();
  return built;
}

std::vector<std::string> sources(int files) {
  std::vector<std::string> out;
  out.reserve(files);
  for (int i = 0; i < files; ++i) out.push_back(component(i, 0));
  return out;
}

// Parses the texts in index order, with the position in the vector as the file's index, so
// texts[i] must be the output of component(i, ...) for its path to match. The project comes back
// fully parsed but with no CSS written yet.
Project parsed_project(const std::vector<std::string>& texts) {
  Project project(app().system);
  for (size_t i = 0; i < texts.size(); ++i) parse_file(project, path_of(static_cast<int>(i)), texts[i], {});
  return project;
}

// Runs the whole path from project to sheet: the snapshot is taken from the project's present
// state, turned into stylesheet inputs and emitted. It must follow the parse whose changes it is
// to show. The size returned serves the css_kb counter.
size_t write_css(Project& project) {
  DesignSystemSnapshot snapshot = design_system_snapshots(project, app().config, std::nullopt);
  stylesheet::CssOutput css =
      stylesheet::emit_css(stylesheet_inputs(project, snapshot, app().config, {}), stylesheet::StylesheetOptions{});
  return css.css.size();
}

void BM_ColdParse(benchmark::State& state) {
  const std::vector<std::string> texts = sources(static_cast<int>(state.range(0)));
  size_t atoms = 0;
  for (auto _ : state) {
    // A new project in each iteration makes every parse a cold one. Its destruction at the end of
    // the loop body is part of the measured time, while the texts are generated beforehand and are
    // not.
    Project project = parsed_project(texts);
    atoms = project.atom_counts.size();
    benchmark::DoNotOptimize(atoms);
  }
  state.counters["files"] = static_cast<double>(texts.size());
  state.counters["atoms"] = static_cast<double>(atoms);
  // The invariant rate multiplies the file count by the iterations before dividing by time, so the
  // plain size is passed here.
  state.counters["files_per_s"] =
      benchmark::Counter(static_cast<double>(texts.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ColdParse)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(2);

// Takes its argument by value because sorting reorders it. For an even count it picks the upper of
// the two middle values: with 100 samples, index 50 of the sorted list. An empty list gives 0.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// 100 edits, each of a different file, each followed by the whole CSS build.
void BM_EditThenCss(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  Project project = parsed_project(sources(files));
  // Writes the first full sheet before the loop, so the timed builds all follow an edit to a
  // project that has already been built once.
  size_t bytes = write_css(project);
  std::vector<double> parse_ms, css_ms, total_ms;
  int edit = 0;
  for (auto _ : state) {
    // 7919 is a prime that divides none of the file counts, so the steps visit all files before
    // one repeats. With 500 files the first indices are 0, 419 and 338, which spreads the edits
    // over the app instead of walking it in order.
    const int index = (edit * 7919) % files;
    ++edit;
    // edit has already been raised, so the revision starts at 1 and the text differs from revision
    // 0, which the project was filled with. It is generated before the clock is read, which keeps
    // it out of the three medians.
    const std::string text = component(index, edit);
    const auto start = std::chrono::steady_clock::now();
    ParseReport report = parse_file(project, path_of(index), text, {});
    // This reading ends the parse and starts the CSS build, so for each edit the two parts add up
    // to the total. The medians are taken separately and need not add up.
    const auto parsed = std::chrono::steady_clock::now();
    bytes = write_css(project);
    const auto written = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(report);
    parse_ms.push_back(std::chrono::duration<double, std::milli>(parsed - start).count());
    css_ms.push_back(std::chrono::duration<double, std::milli>(written - parsed).count());
    total_ms.push_back(std::chrono::duration<double, std::milli>(written - start).count());
  }
  state.counters["median_edit_ms"] = median(total_ms);
  state.counters["median_parse_ms"] = median(parse_ms);
  state.counters["median_css_ms"] = median(css_ms);
  state.counters["atoms"] = static_cast<double>(project.atom_counts.size());
  state.counters["css_kb"] = static_cast<double>(bytes) / 1024.0;
}
BENCHMARK(BM_EditThenCss)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->Iterations(100);

// The edit alone, without the CSS build that would follow it: the project's
// own cost of one changed file.
void BM_EditParseOnly(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  Project project = parsed_project(sources(files));
  int edit = 0;
  for (auto _ : state) {
    // With 2000 iterations the 500-file app goes round four times. The revision keeps rising, so
    // each return to a file brings a text different from its last one.
    const int index = (edit * 7919) % files;
    ++edit;
    benchmark::DoNotOptimize(parse_file(project, path_of(index), component(index, edit), {}));
  }
}
BENCHMARK(BM_EditParseOnly)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The snapshots alone after one edit: what the project adds to a CSS build.
void BM_EditThenSnapshots(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  Project project = parsed_project(sources(files));
  // Builds the sheet once up front, so the first timed snapshot is not the first one this project
  // has ever made.
  write_css(project);
  int edit = 0;
  for (auto _ : state) {
    const int index = (edit * 7919) % files;
    ++edit;
    parse_file(project, path_of(index), component(index, edit), {});
    DesignSystemSnapshot snapshot = design_system_snapshots(project, app().config, std::nullopt);
    benchmark::DoNotOptimize(snapshot.atoms.data());
  }
}
BENCHMARK(BM_EditThenSnapshots)->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMicrosecond)->Iterations(100);

}  // namespace
}  // namespace korvo::project
BENCHMARK_MAIN();
