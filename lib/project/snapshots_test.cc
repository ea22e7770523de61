/*
 * Checks the project-wide snapshots by their effects: which rows and definitions win, which slots
 * are reused and when the utility transform is called. The tests store entries or parse sources
 * into a Project, take a snapshot and look at what it borrows. Those on the transform compare the
 * calls that a RecordingUtility received, since a reused slot shows as a call that didn't happen.
 * Those on CSS builds emit one project with and without its rule cache through sheet_of and
 * require equal sheets, so the uncached sheet is the expected value. The last test covers the
 * scratch project made from restored entries.
 */
#include "lib/project/snapshots.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "lib/project/file_index.h"
#include "lib/project/file_operations.h"
#include "lib/project/inspect.h"
#include "lib/project/parse.h"
#include "lib/project/test_support.h"
#include "lib/stylesheet/outputs.h"

namespace korvo::project::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A colour utility whose values a JavaScript transform produces.
constexpr std::string_view kTransforming = R"(
  "conditions": {"dark": ".dark &"},
  "utilities": {"color": {"values": {"red": "red", "blue": "blue"}, "transform": {"kind": "js-callback", "id": "c"}}})";

// `body` holds object members without the braces around them, so that tests can join two bodies
// with a comma.
config::UserConfig user_config(std::string_view body) {
  return system::testing::config_from_json(with_import_map(body));
}

// Sets just the atoms and token references; source text, content hash and the rest keep their
// defaults, as no parse is involved.
FileEntry entry_of(AtomSet set, std::vector<std::string> refs = {}) {
  FileEntry e;
  e.atoms = std::move(set);
  e.token_refs = std::move(refs);
  return e;
}

// The path decides how an entry counts: one that starts with "buildinfo:" is taken as restored
// from build information, another as a file's own.
void store(Project& p, std::string path, FileEntry e) { upsert_file_entry(p, std::move(path), std::move(e), {}, {}); }

TEST(Snapshots, AnEmptyProject) {
  Project p = project_of();
  const config::UserConfig config = user_config("");
  DesignSystemSnapshot s = design_system_snapshots(p, config, std::nullopt);
  EXPECT_TRUE(s.atoms.empty());
  EXPECT_TRUE(s.token_refs.empty());
  // encoded_recipes is dereferenced here, so an empty project must still give a valid pointer to
  // empty lists, not null.
  EXPECT_TRUE(stylesheet::recipes_empty(*s.encoded_recipes));
  // Nothing was merged, so the snapshot falls back to the map of the files' own styles.
  EXPECT_EQ(s.utility_styles, &p.utility_styles);
  EXPECT_THAT(s.diagnostics, IsEmpty());
  EXPECT_TRUE(s.view_transitions.empty());
}

TEST(Snapshots, AtomsOnceAndTokenReferencesSortedOnce) {
  Project p = project_of();
  // All three files hold the same atom; a.ts and c.ts refer to colors.red and b.ts alone to
  // colors.blue.
  for (const char* path : {"a.ts", "b.ts", "c.ts"}) {
    store(p, path,
          entry_of(atoms({atom("color", "red")}), {std::string(path) == "b.ts" ? "colors.blue" : "colors.red"}));
  }
  const config::UserConfig config = user_config("");
  DesignSystemSnapshot s = design_system_snapshots(p, config, std::nullopt);
  EXPECT_EQ(s.atoms.size(), 1u);
  EXPECT_THAT(s.token_refs, ElementsAre("colors.blue", "colors.red"));

  // Removes the one holder of colors.blue, while colors.red still has two. The snapshot is taken
  // again because the spans of the first are no longer valid after the change.
  take_file_entry(p, "b.ts");
  s = design_system_snapshots(p, config, std::nullopt);
  EXPECT_THAT(s.token_refs, ElementsAre("colors.red"));
}

TEST(Snapshots, RestoredRecipeRowsComeFirstAndRepeatsAreWrittenOnce) {
  Project p = project_of(R"("theme": {"recipes": {"button": {"base": {"color": "red"}}}})");
  parse_file(p, "a.ts", "import { button } from \"@ds/recipes\";\nbutton();\n", {});
  const config::UserConfig config = user_config("");
  // The expected rows come straight from the merged usage, without passing through the slot under
  // test.
  const system::EncodedRecipeSnapshot own = system::encoded_recipe_snapshot(p.recipe_usage.merged);
  ASSERT_EQ(own.base.size(), 1u);
  // `plain` points into the project's slot, so it has to be checked before the restored recipes
  // are stored below.
  const stylesheet::EncodedRecipes& plain = *design_system_snapshots(p, config, std::nullopt).encoded_recipes;
  EXPECT_EQ(plain.base, own.base);
  EXPECT_EQ(plain.variants, own.variants);

  StoredRecipes restored;
  restored.base = {own.base[0]};
  // A row that differs from the file's own in its class name alone, enough to count as another
  // row.
  system::SnapshotRecipeGroup other = own.base[0];
  other.class_name = "other";
  restored.base.push_back(other);
  // Both names carry the same two rows, so the base list is own, other, own, other, own before
  // repeats are dropped. The later place wins, which leaves other, own.
  store_file_recipes(p, "ui", restored);
  store_file_recipes(p, "ux", restored);
  const stylesheet::EncodedRecipes& merged = *design_system_snapshots(p, config, std::nullopt).encoded_recipes;
  ASSERT_EQ(merged.base.size(), 2u);
  EXPECT_EQ(merged.base[0].class_name, "other");
  EXPECT_EQ(merged.base[1], own.base[0]);
}

TEST(Snapshots, NamedDefinitionsPreferRestoredThenTheFirstFile) {
  Project p = project_of();
  // The same name comes from build information and from a file with different content, so the
  // content tells which one won.
  store_file_view_transitions(p, "ui", {ViewTransitionEntry{"fade", Json("restored"), {}, {}, {}}});
  p.view_transitions.define("a.ts", 1, ViewTransitionEntry{"fade", Json("file"), {}, {}, {}});
  // Defined out of order on purpose. For "spin" the candidates are (b.ts, 5), (a.ts, 9) and (a.ts,
  // 2), and the smallest, (a.ts, 2), has to win whichever was defined first.
  p.keyframes.define("b.ts", 5, KeyframesEntry{"spin", Json("b")});
  p.keyframes.define("a.ts", 9, KeyframesEntry{"spin", Json("a9")});
  p.keyframes.define("a.ts", 2, KeyframesEntry{"spin", Json("a2")});
  p.keyframes.define("a.ts", 3, KeyframesEntry{"bounce", Json("x")});
  const config::UserConfig config = user_config("");
  DesignSystemSnapshot s = design_system_snapshots(p, config, std::nullopt);
  ASSERT_EQ(s.view_transitions.size(), 1u);
  EXPECT_EQ(*s.view_transitions[0].group, Json("restored"));
  ASSERT_EQ(s.inline_keyframes.size(), 2u);
  // "bounce" was defined last but comes first, as the list is in name order.
  EXPECT_EQ(s.inline_keyframes[0].name, "bounce");
  EXPECT_EQ(s.inline_keyframes[1].stops, Json("a2"));
}

TEST(Snapshots, RestoredAtomsWithoutAUtilityAreReportedOncePerProperty) {
  Project p = project_of(R"("utilities": {"glow": {"values": {"a": "1"}}})");
  // glowStrength appears with three values, one of them under a condition, and must give one
  // warning. color is a CSS property and glow has a utility, so neither is reported.
  store(p, "buildinfo:ui",
        entry_of(atoms({atom("glowStrength", "1"), atom("glowStrength", "2"), atom("glowStrength", "3", {"_hover"}),
                        atom("color", "red"), atom("glow", "a")})));
  // An unknown property in a file that wasn't restored; the check looks at build information
  // entries alone.
  store(p, "plain.ts", entry_of(atoms({atom("unknownThing", "1")})));
  const config::UserConfig config = user_config("");
  DesignSystemSnapshot s = design_system_snapshots(p, config, std::nullopt);
  ASSERT_THAT(codes(s.diagnostics), ElementsAre("design_system_utility_unregistered"));
  EXPECT_EQ(s.diagnostics[0].message,
            "design system \"ui\" uses \"glowStrength\", which this project's config has no utility for, so its rule "
            "emits as \"glow-strength\". Merge \"ui\"'s preset so \"glowStrength\" resolves.");
  // The warnings are worked out on each call and kept in no slot, so a second call gives one
  // again, neither none nor two.
  EXPECT_EQ(design_system_snapshots(p, config, std::nullopt).diagnostics.size(), 1u);
}

TEST(Snapshots, TheStaticRecipeSnapshotSurvivesFileChangesButNotANewKey) {
  constexpr std::string_view body =
      R"("theme": {"recipes": {"button": {"base": {"color": "red"}, "variants": {"size": {"sm": {"padding": "1px"}}}}}},
         "staticCss": {"recipes": {"button": [{"size": ["sm"]}]}})";
  Project p = project_of(body);
  const config::UserConfig config = user_config(body);
  DesignSystemSnapshot s = design_system_snapshots(p, config, std::nullopt);
  ASSERT_FALSE(stylesheet::recipes_empty(s.static_recipes->recipes));
  // A marker shows whether the next call reuses the slot.
  p.static_recipe_snapshot->recipes.atomic.push_back(atom("marker", "1"));
  // Parsing a file leaves static_css and the presence of a transform as they were, so the slot is
  // reused and the marker is still there.
  parse_file(p, "a.ts", "export const a = 1;\n", {});
  EXPECT_EQ(design_system_snapshots(p, config, std::nullopt).static_recipes->recipes.atomic.size(), 1u);

  config::UserConfig changed = config;
  // A different static_css no longer matches the key, so the rebuild drops the marker.
  changed.static_css = Json::object();
  EXPECT_TRUE(design_system_snapshots(p, changed, std::nullopt).static_recipes->recipes.atomic.empty());
  p.static_recipe_snapshot->recipes.atomic.push_back(atom("marker", "1"));
  // Now the configuration stays the same and only the transform is new. The marker was put back
  // above, so its absence shows that the transform's presence is part of the key.
  RecordingUtility utility;
  UtilityTransformInput input{&utility, {}};
  EXPECT_TRUE(design_system_snapshots(p, changed, input).static_recipes->recipes.atomic.empty());
}

TEST(Snapshots, FeedTheStylesheetWithoutCopies) {
  Project p = project_of(R"("theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}})");
  parse_file(p, "a.ts", "import { css } from \"@ds/css\";\ncss({ color: \"{colors.red}\", margin: \"2px\" });\n", {});
  const config::UserConfig config = user_config(R"("theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}})");
  DesignSystemSnapshot s = design_system_snapshots(p, config, std::nullopt);
  stylesheet::StylesheetInputs inputs = stylesheet_inputs(p, s, config, {});
  // Equal addresses, not just equal contents, prove that the atoms and recipes were borrowed from
  // the project's slots.
  EXPECT_EQ(inputs.atoms.data(), p.atom_snapshot.atoms().data());
  EXPECT_EQ(inputs.recipes, &*p.recipes.snapshot());
  EXPECT_EQ(inputs.token_dictionary, p.system->extractor.token_dictionary);
  stylesheet::CssOutput css = stylesheet::emit_css(inputs, stylesheet::StylesheetOptions{});
  // The sheet must hold both a plain value and the token reference turned into its variable, so
  // the inputs were complete enough to emit from.
  EXPECT_NE(css.css.find("margin: 2px"), std::string::npos) << css.css;
  EXPECT_NE(css.css.find("var(--colors-red)"), std::string::npos) << css.css;
}

// ---------------------------------------------------------------- utility transform styles

TEST(UtilityStyles, WithoutATransformNothingIsCalled) {
  // The configuration has a transforming utility and a restored atom uses it, so only the absence
  // of a transform keeps the merged map from being made.
  Project p = project_of(kTransforming);
  store(p, "buildinfo:ui", entry_of(atoms({atom("color", "red")})));
  const config::UserConfig config = user_config(kTransforming);
  DesignSystemSnapshot s = design_system_snapshots(p, config, std::nullopt);
  EXPECT_TRUE(p.static_utility_styles->styles.empty());
  EXPECT_FALSE(p.merged_utility_styles);
  EXPECT_EQ(s.utility_styles, &p.utility_styles);

  // The other way round: a transform is given and both the configuration and a restored atom set a
  // colour, but this project's System has no utility that transforms.
  Project bare = project_of();
  store(bare, "buildinfo:ui", entry_of(atoms({atom("color", "red")})));
  RecordingUtility utility;
  design_system_snapshots(bare, user_config(R"("globalCss": {"body": {"color": "red"}})"),
                          UtilityTransformInput{&utility, {}});
  EXPECT_THAT(utility.calls, IsEmpty());
}

TEST(UtilityStyles, TheConfigurationLevelPass) {
  struct Case {
    const char* name;
    std::string_view body;
    std::vector<std::string> calls;
  };
  // Calls are compared with their order and repeats. In the wildcard case "red" is asked for
  // itself and "*" then asks for blue and red, so red appears twice. "white" isn't among the
  // utility's values and is still asked for, while fontSize has no transforming utility and isn't.
  const Case cases[] = {
      {"static rule with a wildcard",
       R"("staticCss": {"css": [{"properties": {"color": ["red", "*"]}}]})",
       {"color=red", "color=blue", "color=red"}},
      {"rule without properties, conditions skipped",
       R"("staticCss": {"css": [{"color": ["red"], "conditions": ["dark"], "responsive": true}]})",
       {"color=red"}},
      {"global css with conditions",
       R"("globalCss": {"body": {"color": {"base": "red", "_dark": "white"}}})",
       {"color=red", "color=white"}},
      {"text style tree",
       R"("theme": {"textStyles": {"heading": {"value": {"color": "blue", "fontSize": "2px"}}}})",
       {"color=blue"}},
      {"numbers as their text", R"("globalCss": {"a": {"color": 12}, "b": {"color": 0.5}})", {"color=12", "color=0.5"}},
  };
  for (const Case& c : cases) {
    // A new project and a new recorder for each case, so that neither kept slots nor earlier calls
    // reach the next one.
    const std::string body = std::string(kTransforming) + ", " + std::string(c.body);
    Project p = project_of(body);
    RecordingUtility utility;
    design_system_snapshots(p, user_config(body), UtilityTransformInput{&utility, {}});
    EXPECT_EQ(utility.calls, c.calls) << c.name;
  }
}

TEST(UtilityStyles, FilesWinOverTheConfigurationWhichWinsOverRestoredAtoms) {
  const std::string body = std::string(kTransforming) + R"(, "globalCss": {"body": {"color": "blue"}})";
  Project p = project_of(body);
  FileEntry file = entry_of(atoms({atom("color", "red")}));
  // The file brings its own style for color=red, marked "file" so that it can be told from an
  // answer of the transform.
  file.utility_styles.emplace(UtilityStyleKey{"color", AtomValue::str("red")}, lit(R"({"from": "file"})"));
  store(p, "a.ts", std::move(file));
  // The restored atoms overlap with both other sources: red with the file and blue with globalCss.
  // pink is theirs alone.
  store(p, "buildinfo:ui", entry_of(atoms({atom("color", "red"), atom("color", "blue"), atom("color", "pink")})));
  RecordingUtility utility;
  // Each answer carries the value it was asked for, so a style in the merged map shows where it
  // came from.
  utility.answer = [](std::string_view, const AtomValue& value) -> system::TransformOutcome {
    return lit(R"({"from": ")" + std::string(value.text()) + "\"}");
  };
  DesignSystemSnapshot s = design_system_snapshots(p, user_config(body), UtilityTransformInput{&utility, {}});
  // The static pass asks for blue, the restored pass for blue and pink, never for red.
  EXPECT_THAT(utility.calls, ElementsAre("color=blue", "color=blue", "color=pink"));
  ASSERT_EQ(s.utility_styles, &*p.merged_utility_styles);
  // One entry for each of red, blue and pink: keys shared between the sources are merged, not
  // repeated.
  EXPECT_EQ(s.utility_styles->size(), 3u);
  EXPECT_TRUE(
      literal::literal_value_eq(s.utility_styles->at({"color", AtomValue::str("red")}), lit(R"({"from": "file"})")));
}

// A pass that ended with findings isn't kept, so the callback gets another chance and the finding
// is reported each time. A kept pass would give one call after two rounds where two are expected.
TEST(UtilityStyles, AFailingStaticPassIsRepeatedOnEveryCall) {
  const std::string body = std::string(kTransforming) + R"(, "globalCss": {"body": {"color": "red"}})";
  Project p = project_of(body);
  RecordingUtility utility;
  utility.answer = [](std::string_view, const AtomValue&) -> system::TransformOutcome { return callback_failure(); };
  const config::UserConfig config = user_config(body);
  for (int i = 0; i < 2; ++i) {
    DesignSystemSnapshot s = design_system_snapshots(p, config, UtilityTransformInput{&utility, {}});
    // Exactly one finding in each round: the repeated pass replaces the earlier finding and
    // doesn't add to it.
    ASSERT_THAT(codes(s.diagnostics), ElementsAre("transform_callback_failed"));
    EXPECT_EQ(s.diagnostics[0].message, "boom (utility `color` with value `red`)");
  }
  EXPECT_EQ(utility.calls.size(), 2u);
}

TEST(UtilityStyles, StaticPatternAtomsArePartOfTheKey) {
  Project p = project_of(kTransforming);
  const config::UserConfig config = user_config(kTransforming);
  RecordingUtility utility;
  const std::vector<Atom> pattern_atoms = {atom("color", "blue")};
  // The second call passes the same atoms and must ask for nothing. Another list further down
  // brings one new request, for red, and none for blue.
  design_system_snapshots(p, config, UtilityTransformInput{&utility, pattern_atoms});
  design_system_snapshots(p, config, UtilityTransformInput{&utility, pattern_atoms});
  EXPECT_THAT(utility.calls, ElementsAre("color=blue"));
  const std::vector<Atom> other = {atom("color", "red")};
  design_system_snapshots(p, config, UtilityTransformInput{&utility, other});
  EXPECT_THAT(utility.calls, ElementsAre("color=blue", "color=red"));
}

// ---------------------------------------------------------------- rules kept between CSS builds

struct Sheet {
  std::string css;
  std::vector<std::string> messages;
};
// Takes a new snapshot each time, since the project may have changed since the last sheet. With
// `reuse` false the emitter gets no rule cache and makes its rules afresh, which gives the sheet
// to compare with. The messages are those of emit_css alone; findings of the snapshot itself
// aren't included.
Sheet sheet_of(Project& p, const config::UserConfig& config, bool reuse, bool minify = false, bool polyfill = false,
               size_t threads = 1) {
  DesignSystemSnapshot snapshot = design_system_snapshots(p, config, std::nullopt);
  stylesheet::StylesheetInputs inputs = stylesheet_inputs(p, snapshot, config, {});
  if (!reuse) inputs.rule_cache = nullptr;
  inputs.threads = threads;
  stylesheet::StylesheetOptions options;
  options.minify = minify;
  options.polyfill = polyfill;
  stylesheet::CssOutput out = stylesheet::emit_css(inputs, options);
  Sheet sheet{std::move(out.css), {}};
  for (const Diagnostic& d : out.diagnostics) sheet.messages.push_back(d.code + ": " + d.message);
  return sheet;
}

TEST(Snapshots, CssBuildsThatReuseEarlierRulesMatchAFreshBuild) {
  constexpr std::string_view kBody = R"(
    "conditions": {"hover": "&:hover", "dark": ".dark &", "broken": ".x } &"},
    "theme": {"breakpoints": {"md": "48rem"}, "tokens": {"colors": {"red": {"value": "#f00"}}},
              "textStyles": {"body": {"value": {"fontSize": "14px", "lineHeight": "1.5"}}}})";
  Project p = project_of(kBody);
  const config::UserConfig config = user_config(kBody);
  // Written out as it stands, this value would close its rule and open another one, so the emitter
  // has to refuse it and report it.
  const std::string unsafe = "color: \"red; } body { color: blue\"";
  auto put = [&](const char* path, const std::string& style) {
    parse_file(p, path, "import { css } from \"@ds/css\";\ncss(" + style + ");\n", {});
  };
  // The reusing sheet is made first, so it works with whatever the earlier steps left in the
  // cache. Both minify settings run against that one cache, and messages are compared as well as
  // text, because a reused rule must repeat its finding.
  auto expect_fresh = [&](const config::UserConfig& c, const char* step) {
    for (const bool minify : {false, true}) {
      const Sheet reused = sheet_of(p, c, true, minify);
      const Sheet fresh = sheet_of(p, c, false, minify);
      EXPECT_EQ(reused.css, fresh.css) << step;
      EXPECT_EQ(reused.messages, fresh.messages) << step;
    }
  };
  put("a.ts", "{ color: \"{colors.red}\", _hover: { color: \"blue\" }, md: { _dark: { margin: \"2px\" } } }");
  put("b.ts", "{ " + unsafe + ", textStyle: \"body\", padding: \"1px !important\", _broken: { color: \"red\" } }");
  expect_fresh(config, "first build");
  expect_fresh(config, "unchanged");
  // Shares the unsafe value with b.ts and adds another atom under the broken condition, so the
  // findings have two sources.
  put("c.ts", "{ " + unsafe + ", md: { color: \"red\" }, _broken: { margin: \"1px\" } }");
  expect_fresh(config, "a file added");
  // The file that met the unsafe value first is gone; the finding stays.
  remove_file(p, "b.ts");
  expect_fresh(config, "a file removed");
  // Both findings must survive the removal: c.ts still has the unsafe value and a rule under the
  // broken condition.
  ASSERT_EQ(sheet_of(p, config, true).messages.size(), 2u);
  put("a.ts", "{ margin: \"2px\", _dark: { color: \"red\" } }");
  expect_fresh(config, "a file edited");
  // The same project under another configuration.
  const config::UserConfig hashed = user_config(std::string(kBody) + R"(, "hash": true, "prefix": "k")");
  expect_fresh(hashed, "another configuration");
  // Shows that the two configurations really give different sheets; if they didn't, the comparison
  // above would prove nothing.
  EXPECT_NE(sheet_of(p, hashed, true).css, sheet_of(p, config, true).css);
  expect_fresh(config, "the first configuration again");
  // A copy keeps nothing that points into the project it came from.
  Project copy = p;
  remove_file(p, "a.ts");
  sheet_of(p, config, true);
  const Sheet copied = sheet_of(copy, config, true);
  EXPECT_EQ(copied.css, sheet_of(copy, config, false).css);
  // The copy still has the rules of a.ts and the original doesn't, so the two projects no longer
  // share state.
  EXPECT_NE(copied.css, sheet_of(p, config, true).css);
}

TEST(Snapshots, AnUnsafeValueKeptOnlyUnderAConditionIsReportedAgain) {
  constexpr std::string_view kBody = R"("theme": {"breakpoints": {"md": "48rem"}})";
  Project p = project_of(kBody);
  const config::UserConfig config = user_config(kBody);
  const std::string unsafe = "color: \"red; } body { color: blue\"";
  auto put = [&](const std::string& style) {
    parse_file(p, "a.ts", "import { css } from \"@ds/css\";\ncss(" + style + ");\n", {});
  };
  // The same refused value twice, once plain and once under `md`. The sheet below is made only to
  // fill the cache; its result is dropped.
  put("{ " + unsafe + ", md: { " + unsafe + " } }");
  sheet_of(p, config, true);
  // The atom under `md` made its rules after the same value was refused.
  put("{ margin: \"1px\", md: { " + unsafe + " } }");
  const Sheet reused = sheet_of(p, config, true);
  // The finding was first made for the plain atom, which is now gone, so the remaining atom has to
  // bring it up by itself, just as in a fresh build.
  EXPECT_EQ(reused.messages, sheet_of(p, config, false).messages);
  EXPECT_EQ(reused.messages.size(), 1u);
}

TEST(Snapshots, CssBuildsThatReuseEarlierRulesKeepTheOrderThroughRandomEdits) {
  constexpr std::string_view kBody = R"(
    "conditions": {"hover": "&:hover", "dark": ".dark &", "before": "&::before", "print": "@media print"},
    "theme": {"breakpoints": {"sm": "30rem", "md": "48rem"}})";
  Project p = project_of(kBody);
  const config::UserConfig config = user_config(kBody);
  // `p` and `padding` give equal rules, which merge into one selector list.
  const std::vector<std::string> properties = {"color",   "margin", "marginTop", "paddingInline",
                                               "padding", "p",      "display",   "--x"};
  const std::vector<std::string> values = {"red", "1px", "0", "flex", "var(--y)", "2px !important"};
  const std::vector<std::string> conditions = {"_hover", "_dark", "_before", "_print", "sm", "md"};
  // The seed is fixed, so that a failing step comes back when the same build runs again.
  std::mt19937 random(7);
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  for (int step = 0; step < 60; ++step) {
    AtomSet set;
    // From 0 to 6 atoms, each with 0 to 2 conditions. Empty sets and repeated conditions are
    // wanted, and an atom drawn twice is held once by the set.
    for (size_t n = random() % 7; n > 0; --n) {
      std::vector<std::string> chain;
      for (size_t c = random() % 3; c > 0; --c) chain.push_back(pick(conditions));
      set.insert(atom(pick(properties), pick(values), chain, random() % 5 == 0));
    }
    // Sixty steps share six paths, f0.ts to f5.ts, so stores soon replace earlier entries and
    // rules leave the sheet as well as join it.
    store(p, "f" + std::to_string(random() % 6) + ".ts", entry_of(std::move(set)));
    // The three option pairs take turns on one cache, so a rule kept for one of them must not leak
    // into the sheet of another.
    for (const auto& [minify, polyfill] : {std::pair{false, false}, {true, false}, {false, true}}) {
      const Sheet reused = sheet_of(p, config, true, minify, polyfill);
      // Stops at the first sheet that differs, since the steps after it build on the same cache.
      ASSERT_EQ(reused.css, sheet_of(p, config, false, minify, polyfill).css)
          << "step " << step << (minify ? " minified" : "") << (polyfill ? " polyfilled" : "");
    }
  }
}

TEST(Snapshots, RulesMadeOnSeveralThreadsMatchOneThread) {
  constexpr std::string_view kBody = R"(
    "conditions": {"hover": "&:hover", "dark": ".dark &", "broken": ".x } &"},
    "theme": {"breakpoints": {"sm": "30rem", "md": "48rem"}})";
  const config::UserConfig config = user_config(kBody);
  const std::vector<std::vector<std::string>> chains = {{}, {"_hover"}, {"md"}, {"md", "_dark"}, {"sm", "_hover"}};
  // Enough atoms that the missing rules are made on other threads.
  auto project = [&](const std::vector<Atom>& extra) {
    Project p = project_of(kBody);
    for (int f = 0; f < 8; ++f) {
      AtomSet set;
      for (int i = 0; i < 200; ++i) {
        // n runs from 0 to 1599 without repeats, so the files share none of these atoms. For f = 2
        // and i = 5, n is 405: divisible by 3, so margin, with the value 405px and, as 405 % 5 is
        // 0, no conditions.
        const int n = f * 200 + i;
        set.insert(atom(n % 3 == 0 ? "margin" : "width", std::to_string(n) + "px", chains[n % chains.size()], n % 7 == 0));
      }
      // The extra atoms go into all eight files, so the same finding could be met from several
      // places and must still read the same.
      for (const Atom& a : extra) set.insert(a);
      store(p, "f" + std::to_string(f) + ".ts", entry_of(std::move(set)));
    }
    return p;
  };
  const struct {
    const char* name;
    std::vector<Atom> extra;
  } cases[] = {
      {"every text safe", {}},
      {"an unsafe value", {atom("color", "red; } body { color: blue")}},
      {"a condition left out", {atom("color", "red", {"_broken"}), atom("margin", "1px", {"md", "_broken"})}},
  };
  for (const auto& c : cases) {
    Project one = project(c.extra);
    // Copied before the first sheet, so its cache starts empty and four threads have rules to
    // make. A copy taken later could start with the rules of `one`.
    Project many = one;
    for (const bool minify : {false, true}) {
      const Sheet expected = sheet_of(one, config, true, minify, false, 1);
      const Sheet threaded = sheet_of(many, config, true, minify, false, 4);
      // Guards against a comparison of two nearly empty sheets, which would match without showing
      // much.
      EXPECT_GT(expected.css.size(), 50'000u) << c.name;
      EXPECT_EQ(threaded.css, expected.css) << c.name << (minify ? " minified" : "");
      EXPECT_EQ(threaded.messages, expected.messages) << c.name << (minify ? " minified" : "");
      // Four threads again but without the cache, so the rules are made anew in this round too.
      EXPECT_EQ(sheet_of(many, config, false, minify, false, 4).css, expected.css) << c.name;
    }
    // Messages must appear exactly in the cases that add atoms, which shows that the bad ones were
    // met and the others raised none.
    EXPECT_EQ(sheet_of(many, config, true, false, false, 4).messages.empty(), c.extra.empty()) << c.name;
  }
}

// ---------------------------------------------------------------- usage-requirements scratch project

TEST(InspectUsageRequirements, CopiesOnlyWhatBuildInformationRestored) {
  // Of the entries below, two paths start with "buildinfo:", one of them with no name after it.
  // "src/buildinfo:x" has the prefix in the middle and a.ts is an ordinary file, so both must stay
  // behind.
  Project source = project_of();
  store(source, "buildinfo:", entry_of(atoms({atom("color", "red")}), {"colors.red"}));
  store(source, "buildinfo:ui", entry_of(atoms({atom("margin", "1px")})));
  store(source, "src/buildinfo:x", entry_of(atoms({atom("padding", "1px")})));
  parse_file(source, "a.ts", "import { css } from \"@ds/css\";\ncss({ color: \"blue\" });\n", {});
  // Recipes are restored under the bare name "ui", apart from the file entries, and have to be
  // carried over on their own.
  StoredRecipes restored;
  restored.atomic.push_back(atom("gap", "1px"));
  store_file_recipes(source, "ui", restored);
  // A mark in the source's dependency state; the count near the end must still be 1, which shows
  // that work on the scratch project left it alone.
  source.dependencies.affected.insert("z.ts");

  Project scratch = inspect_usage_requirements(source);
  std::vector<std::string> paths;
  for (const FileHash& f : file_manifest(scratch)) paths.push_back(f.path);
  EXPECT_THAT(paths, ElementsAre("buildinfo:", "buildinfo:ui"));
  const FileEntry& copied = scratch.files.at("buildinfo:");
  EXPECT_THAT(atom_texts(copied.atoms), ElementsAre("color:red"));
  EXPECT_THAT(copied.token_refs, ElementsAre("colors.red"));
  // The copied entry has a source that is present but empty, and a zero hash, since just atoms and
  // references were restored.
  EXPECT_TRUE(copied.source->empty());
  EXPECT_EQ(copied.content_hash, 0u);
  EXPECT_THAT(scratch.recipes.restored_paths(), ElementsAre("ui"));
  // Both projects hold the same System, so the scratch project doesn't build one of its own.
  EXPECT_EQ(scratch.system, source.system);

  // Parses into the scratch project to show that the two are separate: the new file must not turn
  // up in the source.
  parse_file(scratch, "b.ts", "import { css } from \"@ds/css\";\ncss({ color: \"green\" });\n", {});
  EXPECT_FALSE(source.files.contains("b.ts"));
  EXPECT_EQ(source.dependencies.affected.size(), 1u);
  // The new atom joins the two restored ones. The source's blue and padding atoms are missing, as
  // their files weren't copied, and the recipe atom for gap isn't part of this index.
  EXPECT_THAT(index_texts(scratch), ElementsAre("color:green", "color:red", "margin:1px"));
}

}  // namespace
}  // namespace korvo::project::testing
