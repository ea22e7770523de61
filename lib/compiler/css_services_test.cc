/*
 * Exercises the CSS services end to end: each test builds a configured project, mostly parses
 * small sources into it, and checks the answers of one or more services. Expected layer text is
 * cut from the whole sheet through its ranges instead of being written out, so the layer test
 * holds the services to each other. The remaining checks cover order, defaults, static patterns
 * and the exact layer names.
 */
#include "lib/compiler/css_services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/config/config_test_support.h"
#include "lib/project/file_operations.h"
#include "lib/project/parse.h"
#include "lib/project/test_support.h"

namespace korvo::compiler {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

using Fixture = project::testing::ConfiguredProject;

// The fragment has no outer braces, so a test can append more top-level keys by starting its
// addition with a comma.
constexpr std::string_view kTokens =
    R"("conditions": {"hover": "&:hover"},
       "theme": {"tokens": {"colors": {"red": {"value": "#f00"}, "blue": {"value": "#00f"}}},
                 "keyframes": {"spin": {"to": {"rotate": "1turn"}}}},
       "utilities": {"color": {"values": "colors"}})";

// Only a whole sheet from project_css carries ranges, so other answers would give an empty string
// here. The end is exclusive: a range from 10 to 25 yields 15 characters.
std::string section(const CssOutput& out, stylesheet::CascadeLayer layer) {
  const auto& range = out.layer_ranges[static_cast<size_t>(layer)];
  return range ? out.css.substr(range->start, range->end - range->start) : std::string();
}

// The sources are parsed with b before a, so the sorted paths below cannot come from insertion
// order.
TEST(CssServices, WholeSheetHasItsLayersManifestAndDiagnosticsInOrder) {
  Fixture f(kTokens);
  f.parse("/src/b.tsx", R"(import { css } from "@ds/css"; css({ color: "blue", _nope: { color: "red" } });)");
  f.parse("/src/a.tsx", R"(import { css } from "@ds/css"; css({ color: "red" });)");
  // A read failure is planted directly, without a parsed file, so it must show up among the
  // diagnostics but not among the manifest's files.
  f.project.read_failures.insert_or_assign("/src/gone.tsx", Diagnostics{Diagnostic::warning("source_not_found", "x")});

  const CssOutput out = project_css(f.project, f.config, {}, {});
  EXPECT_THAT(out.css, StartsWith("@layer reset, base, tokens, recipes, utilities;"));
  EXPECT_THAT(section(out, stylesheet::CascadeLayer::Utilities), HasSubstr(".color_red"));
  EXPECT_FALSE(out.source_map.has_value());
  std::vector<std::string> paths;
  for (const project::FileHash& file : out.manifest.files) paths.push_back(file.path);
  EXPECT_THAT(paths, ElementsAre("/src/a.tsx", "/src/b.tsx"));
  // Only red and blue are configured; the colorPalette entry comes from the dictionary itself and
  // is listed like the others.
  EXPECT_THAT(out.manifest.tokens, ElementsAre("colors.blue", "colors.colorPalette", "colors.red"));
  // The files' diagnostics by path: b's unknown condition, then the read failure.
  std::vector<std::string> codes;
  // A finding without a file leaves just the space after its code, which is why the second
  // expected entry ends in a blank.
  for (const Diagnostic& d : out.diagnostics) codes.push_back(d.code + " " + d.file.value_or(""));
  EXPECT_THAT(codes, ElementsAre("unknown_condition /src/b.tsx", "source_not_found "));
}

TEST(CssServices, OptionsDefaultFromTheConfigurationsOwnKeys) {
  Fixture plain(kTokens);
  // The two configurations differ only in these keys and neither project parses a file, so a
  // difference in size comes from the options.
  Fixture minified(std::string(kTokens) + R"(, "minify": true, "polyfill": "yes")");
  const std::string normal = project_css(plain.project, plain.config, {}, {}).css;
  const std::string small = project_css(minified.project, minified.config, {}, {}).css;
  EXPECT_LT(small.size(), normal.size());
  // A polyfill value that is not a boolean counts as false; one given turns the declaration off.
  EXPECT_THAT(small, StartsWith("@layer reset,"));
  // The declaration is requested explicitly as well, to show that the polyfill outranks that
  // request.
  CssServiceOptions polyfilled;
  polyfilled.polyfill = true;
  polyfilled.emit_layer_declaration = true;
  EXPECT_THAT(project_css(plain.project, plain.config, {}, polyfilled).css,
              ::testing::Not(StartsWith("@layer reset,")));
  // A present false has to beat the configuration's true, which brings the sheet back to its
  // normal size.
  CssServiceOptions unminified;
  unminified.minify = false;
  EXPECT_EQ(project_css(minified.project, minified.config, {}, unminified).css.size(), normal.size());
}

TEST(CssServices, LayerSectionsComeInTheOrderAsked) {
  Fixture f(kTokens);
  f.parse("/a.tsx", R"(import { css } from "@ds/css"; css({ color: "red" });)");
  const CssOutput whole = project_css(f.project, f.config, {}, {});
  const std::string utilities = section(whole, stylesheet::CascadeLayer::Utilities);
  const std::string tokens = section(whole, stylesheet::CascadeLayer::Tokens);
  CssServiceOptions options;
  // The list holds a repeat, an order other than the cascade's, and a name that is not canonical
  // and has to vanish from the result.
  options.layers = std::vector<std::string>{"utilities", "tokens", "utilities", "ds-utilities"};
  CssOutput out = project_layer_css(f.project, f.config, {}, options);
  EXPECT_EQ(out.css, utilities + tokens + utilities);
  for (const auto& range : out.layer_ranges) EXPECT_FALSE(range.has_value());
  options.layers = std::vector<std::string>{"tokens"};
  options.emit_layer_declaration = true;
  EXPECT_EQ(project_layer_css(f.project, f.config, {}, options).css, "@layer tokens;\n" + tokens);
  // The declaration is still requested from the step before, so its absence is due to the polyfill
  // alone.
  options.polyfill = true;
  EXPECT_EQ(project_layer_css(f.project, f.config, {}, options).css.find("@layer tokens;\n"), std::string::npos);
  // An empty list and, below it, an absent one both select nothing here, and neither leaves a
  // stray statement behind.
  options.layers = std::vector<std::string>{};
  EXPECT_EQ(project_layer_css(f.project, f.config, {}, options).css, "");
  EXPECT_EQ(project_layer_css(f.project, f.config, {}, {}).css, "");
}

TEST(CssServices, KeyframesAndSplitFiles) {
  Fixture f(kTokens);
  f.parse("/a.tsx", R"(import { css } from "@ds/css"; css({ color: "red" });)");
  const CssOutput keyframes = project_keyframe_css(f.project, f.config, {}, {});
  EXPECT_THAT(keyframes.css, HasSubstr("@keyframes spin"));
  // The manifest describes the project, not the CSS returned, so the parsed file is listed even in
  // a keyframes-only answer.
  EXPECT_EQ(keyframes.manifest.files.size(), 1u);
  const SplitCssOutput all = project_split_css(f.project, f.config, {}, {});
  ASSERT_FALSE(all.files.empty());
  EXPECT_EQ(all.files.front().path, "styles.css");
  CssServiceOptions only;
  only.layers = std::vector<std::string>{"utilities"};
  const SplitCssOutput some = project_split_css(f.project, f.config, {}, only);
  EXPECT_LT(some.files.size(), all.files.size());
  // An unrecognised name must leave an empty selection and not fall back to every layer. Such a
  // fallback would return as many files as `all`, which was just shown to be more than `some`.
  only.layers = std::vector<std::string>{"not-a-layer"};
  EXPECT_LE(project_split_css(f.project, f.config, {}, only).files.size(), some.files.size());
}

TEST(CssServices, StaticPatternsReachTheSheetThroughTheHost) {
  Fixture f(std::string(kTokens) +
            R"(, "patterns": {"stack": {"properties": {"gap": {"type": "string"}},
                               "transform": {"kind": "js-callback", "id": "s"}}},
                "staticCss": {"patterns": {"stack": [{"properties": {"gap": ["7px"]}}]}})");
  // No host is given, so the pattern cannot be transformed. Checking the last entry also shows
  // that the snapshot and the writer, whose findings come after static CSS, added none.
  const CssOutput without = project_css(f.project, f.config, {}, {});
  ASSERT_FALSE(without.diagnostics.empty());
  EXPECT_EQ(without.diagnostics.back().code, "static_css_pattern_missing_transform");

  project::testing::RecordingPattern pattern;
  // The answer ignores its arguments and adds a display value that appears nowhere in the
  // configuration, so the class checked below can only come from the host.
  pattern.answer = [](std::string_view, const literal::LiteralValue&) -> system::TransformOutcome {
    return literal::literal_from_json_value(*parse_json(R"({"gap": "7px", "display": "flex"})"));
  };
  const CssOutput with = project_css(f.project, f.config, TransformHosts{&pattern, nullptr}, {});
  EXPECT_THAT(with.css, HasSubstr(".display_flex"));
}

TEST(CssServices, UsageRequirementsGroupReasonsByKindAndName) {
  Fixture f(kTokens);
  f.parse("/a.tsx", R"(import { css } from "@ds/css"; css({ color: "red" }); css({ animation: "spin 1s" });)");
  const UsageRequirements out = usage_requirements(f.project, f.config, {});
  // Without this the loops below would pass on an empty list.
  ASSERT_FALSE(out.requirements.empty());
  for (size_t i = 1; i < out.requirements.size(); ++i) {
    const auto& a = out.requirements[i - 1];
    const auto& b = out.requirements[i];
    // The comparison is strict, so it proves that each pair of kind and name occurs once as well
    // as the order.
    EXPECT_TRUE(a.kind < b.kind || (a.kind == b.kind && a.name < b.name)) << a.name << " " << b.name;
  }
  for (const UsageRequirement& r : out.requirements) {
    EXPECT_TRUE(std::is_sorted(r.reasons.begin(), r.reasons.end()));
    // In a sorted list equal reasons would be neighbours, so finding no equal neighbours proves
    // there are no duplicates.
    EXPECT_EQ(std::adjacent_find(r.reasons.begin(), r.reasons.end()), r.reasons.end());
  }
}

TEST(CssServices, CanonicalLayerNamesOnly) {
  EXPECT_EQ(cascade_layer_from_name("reset"), stylesheet::CascadeLayer::Reset);
  EXPECT_EQ(cascade_layer_from_name("utilities"), stylesheet::CascadeLayer::Utilities);
  EXPECT_FALSE(cascade_layer_from_name("Utilities").has_value());
  EXPECT_FALSE(cascade_layer_from_name("ds-utilities").has_value());
  EXPECT_FALSE(cascade_layer_from_name("").has_value());
}

}  // namespace
}  // namespace korvo::compiler
