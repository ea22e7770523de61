/*
 * Checks the stylesheet entry points and the steps beneath them: static CSS expansion, the recipe
 * merge, rule grouping, the split file set, theme CSS, keyframes and file stems. Sheet-level cases
 * build a SheetFixture from a JSON configuration, push atoms or recipe groups into it and hand its
 * inputs to the entry point under test. Lower-level cases call one step directly, with a parsed
 * configuration or with data from the `entry` and `group` helpers. Many results are compared as
 * exact strings or ordered lists, so a change in order, spacing or number of diagnostics fails
 * here.
 */
#include "lib/stylesheet/outputs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/shared/text.h"
#include "lib/stylesheet/css_validity_testing.h"
#include "lib/stylesheet/recipe_merge.h"
#include "lib/stylesheet/rules.h"
#include "lib/stylesheet/sheet_testing.h"
#include "lib/stylesheet/static_css.h"

namespace korvo::stylesheet {
namespace {

using testing::codes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::SheetFixture;
using testing::str_atom;

// Each case lists the full set of messages, so a stray extra diagnostic fails as well. In the
// third case two names collide separately and give two warnings, in the order of the first layer
// that uses each name.
TEST(EmitCss, LayerNameCollisionsAreReportedOncePerName) {
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {R"j({"layers": {"reset": "x", "utilities": "x"}})j",
       {"layer name \"x\" is shared by layers.reset, layers.utilities; the cascade order becomes ambiguous"}},
      {R"j({"layers": {"reset": "a", "base": "a", "tokens": "a", "recipes": "a", "utilities": "a"}})j",
       {"layer name \"a\" is shared by layers.reset, layers.base, layers.tokens, layers.recipes, layers.utilities; "
        "the cascade order becomes ambiguous"}},
      {R"j({"layers": {"reset": "a", "base": "a", "tokens": "b", "recipes": "b"}})j",
       {"layer name \"a\" is shared by layers.reset, layers.base; the cascade order becomes ambiguous",
        "layer name \"b\" is shared by layers.tokens, layers.recipes; the cascade order becomes ambiguous"}},
  };
  for (const auto& [config, messages] : cases) {
    SheetFixture f(config);
    CssOutput out = emit_css(f.inputs(), testing::options());
    std::vector<std::string> got;
    for (const Diagnostic& d : out.diagnostics) got.push_back(d.message);
    EXPECT_EQ(got, messages) << config;
  }
}

// Asking for a source map must leave the field unset instead of filling it with an empty map,
// which a caller would take for a real one.
TEST(EmitCss, SourceMapOptionNeverClaimsAMap) {
  SheetFixture f("{}");
  StylesheetOptions o = testing::options();
  o.source_map = true;
  EXPECT_FALSE(emit_css(f.inputs(), o).source_map.has_value());
}

// The same fixture runs three times: static CSS off, on without a recipe snapshot, and on with an
// empty one.
TEST(EmitCss, StaticCssAtomsPatternsAndTheMissingSnapshot) {
  SheetFixture f(R"j({"conditions": {"hover": "&:hover"},
    "staticCss": {"css": [{"properties": {"color": ["red"]}, "conditions": ["hover"]}], "recipes": {"nope": {}}}})j");
  f.static_pattern_atoms.push_back(str_atom("display", "flex"));
  // With the option off, neither the configured rules nor the pattern atoms reach the sheet, and
  // the unknown recipe `nope` goes unreported because static CSS is not looked at.
  CssOutput off = emit_css(f.inputs(), testing::options());
  EXPECT_THAT(off.css, Not(HasSubstr("color")));
  EXPECT_THAT(off.css, Not(HasSubstr("display")));
  EXPECT_THAT(codes(off.diagnostics), IsEmpty());

  StylesheetOptions on = testing::options();
  on.static_css = true;
  CssOutput out = emit_css(f.inputs(), on);
  EXPECT_VALID_CSS(out.css);
  // One configured value gives two rules here: the plain atom and one more for the listed
  // condition, whose class name carries the condition with its colon escaped.
  EXPECT_THAT(out.css, HasSubstr(".color_red {"));
  EXPECT_THAT(out.css, HasSubstr(".hover\\:color_red:hover {"));
  EXPECT_THAT(out.css, HasSubstr(".display_flex {"));
  EXPECT_THAT(codes(out.diagnostics), ElementsAre("static_css_recipe_unknown", "static_css_recipes_missing_snapshot"));

  f.snapshot = EncodedRecipes{};  // present but empty: nothing to merge, nothing to report
  EXPECT_THAT(codes(emit_css(f.inputs(), on).diagnostics), ElementsAre("static_css_recipe_unknown"));
}

// The items of `css` mix valid entries with malformed ones, to show which mistakes are reported,
// which are passed over and which still produce atoms.
TEST(StaticCss, ExpansionAndItsDiagnostics) {
  config::UserConfig config = testing::config_from_json(R"j({
    "theme": {"breakpoints": {"sm": "30rem", "md": "48rem"},
              "tokens": {"colors": {"red": {"500": {"value": "#f00"}}}, "opacity": {"half": {"value": "0.5"}}}},
    "utilities": {"color": {"values": "colors"}},
    "staticCss": {"css": [
      {"color": ["*"], "responsive": true, "patterns": "x"},
      {"nope": "1", "gap": ["*"]},
      {"--a": "{colors.red.500/40}", "--b": "{colors.red.500/half-ish}", "--c": "{spacing.nope}",
       "--d": "{not a path}", "--e": "colors.red.500"},
      {"properties": "x", "color": "red"}
    ]}
  })j");
  utility::UtilityRegistry registry = utility_registry_for_sheet(config, nullptr);
  Diagnostics diagnostics;
  TokenDictionaryRef tokens = sheet_token_dictionary(config, nullptr, diagnostics);
  registry = utility_registry_for_sheet(config, tokens);
  std::vector<encoder::Atom> atoms = expand_static_css(config, registry, tokens.get(), diagnostics);
  // The codes follow the order of the items: `nope` is no known property, `gap` has no values for
  // the wildcard to expand, `half-ish` is no valid opacity, and `spacing.nope` names no token.
  // `{not a path}` and the unbraced `colors.red.500` are not taken as token references, so neither
  // is reported. The string given for `patterns` and the one given for `properties` add no
  // diagnostic either.
  EXPECT_THAT(codes(diagnostics), ElementsAre("static_css_property_unknown", "static_css_wildcard_empty",
                                              "invalid_color_opacity_modifier", "static_css_token_reference_unknown"));
  std::vector<std::string> described;
  for (const encoder::Atom& a : atoms) {
    // Flattens an atom to property=value followed by @condition for each condition, for example
    // `color=red.500@md`, so that one list can check content and order together.
    std::string d = a.property + "=" + std::string(a.value.text());
    for (const std::string& c : a.conditions) d += "@" + c;
    described.push_back(d);
  }
  // Sorted by property; the wildcard gives every value name of the utility, with and
  // without each breakpoint.
  EXPECT_THAT(described, ElementsAre("--a={colors.red.500/40}", "--b={colors.red.500/half-ish}", "--c={spacing.nope}",
                                     "--d={not a path}", "--e=colors.red.500", "color=colorPalette.500",
                                     "color=red.500", "color=colorPalette.500@md", "color=red.500@md",
                                     "color=colorPalette.500@sm", "color=red.500@sm", "nope=1"));
}

// For recipes the expansion only validates and returns no atoms. `sm` and the wildcard pass, `xl`
// and `tone` are reported, and the `conditions` key is not mistaken for a variant. The string
// `bad` and the empty object add nothing.
TEST(StaticCss, RecipeChecks) {
  config::UserConfig config = testing::config_from_json(R"j({
    "theme": {"slotRecipes": {"card": {"slots": ["a"], "variants": {"size": {"sm": {}, "lg": {}}}}}},
    "staticCss": {"recipes": {"card": [{"size": ["sm", "*", "xl"], "tone": "x", "conditions": ["a"]}, "bad", {}]}}
  })j");
  utility::UtilityRegistry registry = utility_registry_for_sheet(config, nullptr);
  Diagnostics diagnostics;
  EXPECT_THAT(expand_static_css(config, registry, nullptr, diagnostics), IsEmpty());
  // Stops the test here on a wrong count, since the next two lines index into the list.
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0].message, "staticCss.recipes.`card` variant `size` references unknown value `xl`");
  EXPECT_EQ(diagnostics[1].message, "staticCss.recipes.`card` references unknown variant `tone`");
}

// Makes an unconditional atom with an explicit order number, which the merge and grouping tests
// rely on.
encoder::OrderedAtom entry(std::string property, std::string value, uint64_t order) {
  return encoder::ordered_atom(str_atom(std::move(property), std::move(value)), order);
}

// Makes a group of the recipe `button`; callers that need another recipe overwrite the field
// afterwards. Only the first component of the order varies, so it alone decides where a group
// stands among its siblings.
EncodedRecipeGroup group(std::string cls, std::vector<encoder::OrderedAtom> entries, uint32_t order) {
  EncodedRecipeGroup g;
  g.recipe = "button";
  g.class_name = std::move(cls);
  g.entries = std::move(entries);
  g.order = {order, 0, 0};
  return g;
}

// Covers the ways a snapshot group can meet the source: the same class (`b2`), a new class that
// sorts first (`b1`) or last (`b9`), a class repeated within the snapshot, and another recipe.
TEST(RecipeMerge, SnapshotGroupsJoinOrTakeTheirPlace) {
  EncodedRecipes source;
  source.variants.push_back(group("b2", {entry("color", "red", 0)}, 2));
  source.variants.push_back(group("b4", {entry("color", "blue", 0)}, 4));
  source.atomic.push_back(str_atom("margin", "0"));
  EncodedRecipes snapshot;
  // The `color` entry repeats one the source already has, under a different order number, so it
  // must be recognized by its content and dropped. Only `padding` is added.
  snapshot.variants.push_back(group("b2", {entry("color", "red", 5), entry("padding", "1px", 6)}, 2));
  snapshot.variants.push_back(group("b1", {entry("color", "green", 0)}, 1));
  snapshot.variants.push_back(group("b9", {entry("color", "pink", 0)}, 9));
  // A second `b1` has to join the group that the first one just added. Its `color` is a duplicate
  // and its `gap` is new, which gives the two entries expected below.
  snapshot.variants.push_back(group("b1", {entry("color", "green", 3), entry("gap", "1px", 4)}, 1));
  EncodedRecipeGroup other = group("x", {entry("color", "red", 0)}, 0);
  // This group has order 0, lower than all the others, yet it is expected last: order numbers
  // place a group only among those of its own recipe.
  other.recipe = "other";
  snapshot.variants.push_back(other);
  snapshot.atomic.push_back(str_atom("margin", "0"));
  snapshot.atomic.push_back(str_atom("gap", "0"));
  snapshot.atomic.push_back(str_atom("gap", "0"));

  EncodedRecipes merged = merge_static_recipe_snapshot(source, snapshot);
  std::vector<std::string> order;
  for (const EncodedRecipeGroup& g : merged.variants)
    order.push_back(g.class_name + ":" + std::to_string(g.entries.size()));
  EXPECT_THAT(order, ElementsAre("b1:2", "b2:2", "b4:1", "b9:1", "x:1"));
  EXPECT_EQ(merged.variants[1].entries[1].property, "padding");
  // The added entry had order 6 in the snapshot and is renumbered to follow the single source
  // entry, which has order 0.
  EXPECT_EQ(merged.variants[1].entries[1].order, 1u);
  // `margin` is in both inputs and `gap` twice in the snapshot, so four atoms shrink to two.
  EXPECT_EQ(merged.atomic.size(), 2u);
  EXPECT_EQ(source.variants.size(), 2u);  // the inputs are left alone
}

// Grouping runs on two sets of atoms, and both end in two rules: one without conditions and one
// with.
TEST(Rules, AnAtomJoinsAnEarlierRuleOnlyWhenNoOtherRuleStandsBetween) {
  config::UserConfig config = testing::config_from_json(R"j({"conditions": {"hover": "&:hover"}})j");
  utility::UtilityRegistry registry = utility_registry_for_sheet(config, nullptr);
  WriterContext context = build_writer_context(config, registry, nullptr, nullptr);
  std::vector<encoder::OrderedAtom> atoms;
  atoms.push_back(entry("color", "red", 0));
  atoms.push_back(encoder::ordered_atom(str_atom("color", "blue", {"_hover"}), 1));
  atoms.push_back(entry("margin", "0", 2));
  RuleScope seed = seed_scope(".a");
  std::vector<RuleRecord> records = group_atom_rules(context, std::span<const RuleScope>(&seed, 1), atoms, false);
  std::vector<std::string> got;
  for (const RuleRecord& r : records) got.push_back(r.target.selector + "#" + std::to_string(r.declarations.size()));
  // Sorted: color, margin (no conditions) before the hover atom, so both join one rule.
  EXPECT_THAT(got, ElementsAre(".a#2", ".a:hover#1"));

  // Now orders 1 and 3 carry the print condition, with an unconditional atom between them. After
  // sorting the two print atoms are neighbours, so they share one rule inside the media query.
  atoms[1] = entry("padding", "1px", 1);
  atoms[1].conditions.push_back("@media print");
  atoms.push_back(encoder::ordered_atom(str_atom("color", "green", {"@media print"}), 3));
  records = group_atom_rules(context, std::span<const RuleScope>(&seed, 1), atoms, false);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[1].target.at_rules, std::vector<std::string>{"@media print"});
  EXPECT_EQ(records[1].declarations.size(), 2u);
}

// Shared by the split tests. The `wide` condition refers to a token, so its media query must be
// resolved before it is valid CSS. The dark theme changes `red` directly and `fg` through its
// semantic value, while `light` changes nothing.
constexpr std::string_view kSplitConfig = R"j({
  "conditions": {"wide": "@media (min-width: {sizes.wide})"},
  "theme": {"tokens": {"colors": {"red": {"value": "#f00"}}, "sizes": {"wide": {"value": "60rem"}}},
            "semanticTokens": {"colors": {"fg": {"value": {"base": "{colors.red}", "_themeDark": "#fff"}}}}},
  "themes": {"dark": {"tokens": {"colors": {"red": {"value": "#a00"}}}}, "light": {}},
  "utilities": {"color": {"values": "colors"}}
})j";

// Three recipes are used so that two of their names, `buttonGroup` and `button-group`, compete for
// one file stem.
TEST(SplitCss, FilesInTheirOrderWithImports) {
  SheetFixture f(kSplitConfig);
  f.atoms.push_back(str_atom("color", "red"));
  EncodedRecipeGroup a = group("button", {entry("color", "red", 0)}, 0);
  // Puts the whole group inside the `wide` media query, which the check on the recipe's file below
  // depends on.
  a.conditions = {"_wide"};
  f.recipes.base.push_back(a);
  EncodedRecipeGroup b = group("button-group", {entry("color", "red", 0)}, 0);
  b.recipe = "buttonGroup";
  f.recipes.base.push_back(b);
  EncodedRecipeGroup c = group("bg2", {entry("color", "red", 0)}, 0);
  c.recipe = "button-group";
  f.recipes.base.push_back(c);
  SplitCssOutput out = split_css(f.inputs(), testing::options(false, true));
  std::vector<std::string> paths;
  for (const CssFile& file : out.files) {
    paths.push_back(file.path);
    // The entry file is left out here because its full text is compared further down.
    if (file.path != "styles.css") {
      EXPECT_TRUE(file.css.ends_with("\n")) << file.path;
    }
    EXPECT_VALID_CSS(file.css);
  }
  std::string hashed = "button-group-" + to_hash("button-group");
  // The first recipe to claim `button-group` keeps it and the second gets the hashed name.
  // `styles/recipes.css` follows the recipe files. There is no file for `light`, whose CSS is
  // empty.
  EXPECT_THAT(paths, ElementsAre("styles.css", "styles/layers.css", "styles/global.css", "styles/tokens.css",
                                 "styles/utilities.css", "styles/recipes/button.css", "styles/recipes/button-group.css",
                                 "styles/recipes/" + hashed + ".css", "styles/recipes.css", "styles/themes/dark.css"));
  // The dark theme's file exists but is not imported here, so it has to be loaded separately.
  EXPECT_EQ(out.files[0].css,
            "@layer reset, base, tokens,\n       recipes,\n       utilities;\n"
            "@import './styles/layers.css';\n@import './styles/global.css';\n@import './styles/tokens.css';\n"
            "@import './styles/utilities.css';\n@import './styles/recipes.css';\n");
  // A recipe file expands token references in conditions just as the whole sheet does.
  EXPECT_THAT(out.files[5].css, HasSubstr("@media (min-width: 60rem) {"));
  EXPECT_THAT(out.files[5].css, HasSubstr("color: var(--colors-red);"));
  // Both variables appear in the theme file: `--colors-fg` from the semantic token's dark value
  // and `--colors-red` from the theme's own token.
  EXPECT_EQ(out.files.back().css, "[data-korvo-theme=\"dark\"] {\n  --colors-fg: #fff;\n  --colors-red: #a00;\n}\n");
}

TEST(SplitCss, LayerSelectionAndPolyfill) {
  SheetFixture f(kSplitConfig);
  f.atoms.push_back(str_atom("color", "red"));
  StylesheetOptions o = testing::options(false, true);
  // With a single layer selected, the order statement names only that layer and the files of the
  // other layers disappear, `styles/layers.css` included.
  o.layers = std::vector<CascadeLayer>{CascadeLayer::Utilities};
  SplitCssOutput only = split_css(f.inputs(), o);
  ASSERT_EQ(only.files.size(), 2u);
  EXPECT_EQ(only.files[0].css, "@layer utilities;\n@import './styles/utilities.css';\n");

  f.recipes.base.push_back(group("button", {entry("color", "red", 0)}, 0));
  SplitCssOutput poly = split_css(f.inputs(), testing::options(false, true, true));
  std::vector<std::string> paths;
  for (const CssFile& file : poly.files) paths.push_back(file.path);
  EXPECT_THAT(paths, Not(::testing::Contains("styles/layers.css")));
  EXPECT_THAT(poly.files[0].css, Not(HasSubstr("@layer")));
  for (const CssFile& file : poly.files) {
    EXPECT_THAT(file.css, Not(HasSubstr("@layer"))) << file.path;
    if (file.path == "styles/recipes/button.css") {
      // Each `#\#` adds one ID to the specificity. The three copies match rank 3 with multiplier
      // 1, since `recipes.base` comes after reset, base and tokens.
      EXPECT_THAT(file.css, HasSubstr(".button:not(#\\##\\##\\#) {"));
    }
  }
}

// The names for utilities, base and recipes hold characters that would end the block, open a
// comment or open a string. The dotted `app.tokens` is a valid layer name and has to survive
// unchanged.
TEST(SplitCss, LayerNamesCssWouldNotReadAreWrittenAsTheDefaultsInEveryForm) {
  SheetFixture f(R"j({"layers": {"utilities": "u}.INJ{color:red}@media print{.INJ{color:red}}.x{",
                                   "base": "b/*", "recipes": "r\"(", "tokens": "app.tokens"},
    "globalCss": {"body": {"margin": "0"}}})j");
  f.atoms.push_back(str_atom("color", "red"));
  f.recipes.base.push_back(group("button", {entry("color", "red", 0)}, 0));
  // Applied to the whole sheet and to each split file, so that all the forms replace the names in
  // the same way.
  auto check = [](std::string_view css) {
    EXPECT_VALID_CSS(css);
    EXPECT_THAT(css, Not(HasSubstr("INJ")));
    EXPECT_THAT(css, Not(HasSubstr("/*")));
    EXPECT_THAT(css, Not(HasSubstr("r\"")));
  };
  for (bool minify : {false, true}) {
    for (bool polyfill : {false, true}) {
      const CssOutput whole = emit_css(f.inputs(), testing::options(minify, true, polyfill));
      check(whole.css);
      // The brace is left out of the expected text because the polyfill puts its suffix between
      // the class and the brace.
      EXPECT_THAT(whole.css, HasSubstr(".color_red")) << minify << polyfill;
      if (!polyfill) {
        EXPECT_THAT(whole.css, HasSubstr(minify ? "@layer utilities{" : "@layer utilities {"));
        EXPECT_THAT(whole.css, HasSubstr("app.tokens"));
        EXPECT_THAT(whole.css, HasSubstr(minify ? "@layer base{" : "@layer base {"));
      }
      for (const CssFile& file : split_css(f.inputs(), testing::options(minify, true, polyfill)).files) {
        check(file.css);
      }
    }
  }
  const CssOutput whole = emit_css(f.inputs(), testing::options(false, true));
  // Sub-layers are built on the replaced name as well, not on the configured one.
  EXPECT_THAT(whole.css, HasSubstr("@layer recipes.slots {"));
}

// The nested `_themeDark` value gives two blocks, one for its base and one for the hover condition
// added to the theme selector. `light` still gets an entry with empty text, so the result keeps
// one element per theme.
TEST(ThemeCss, EachThemesVariablesWithoutTrailingNewline) {
  config::UserConfig config = testing::config_from_json(R"j({
    "conditions": {"hover": "&:hover"},
    "theme": {"semanticTokens": {"colors": {"fg": {"value": {"base": "red", "_themeDark": {"base": "#fff", "_hover": "#eee"}}}}}},
    "themes": {"dark": {}, "light": {}}
  })j");
  Diagnostics diagnostics;
  TokenDictionaryRef tokens = sheet_token_dictionary(config, nullptr, diagnostics);
  std::vector<ThemeCss> themes = write_theme_css(config, tokens.get(), false);
  ASSERT_EQ(themes.size(), 2u);
  EXPECT_EQ(themes[0].name, "dark");
  EXPECT_EQ(themes[0].css,
            "[data-korvo-theme=\"dark\"] {\n  --colors-fg: #fff;\n}\n"
            "[data-korvo-theme=\"dark\"]:hover {\n  --colors-fg: #eee;\n}");
  EXPECT_EQ(themes[1].css, "");
  // Without a dictionary there are no variables to compare, yet the themes are still listed.
  EXPECT_EQ(write_theme_css(config, nullptr, false)[0].css, "");
}

// Pruning is on and no atom uses an animation at first, so the result is an empty string and not
// an empty layer block.
TEST(KeyframeCss, WrappedPrunedOrEmpty) {
  SheetFixture f(R"j({"optimize": {"removeUnusedKeyframes": true},
    "theme": {"keyframes": {"a": {"to": {"opacity": 1}}, "b": {"to": {"opacity": 0}}}}})j");
  EXPECT_EQ(emit_keyframe_css(f.inputs(), testing::options(false, true)).css, "");
  f.atoms.push_back(str_atom("animationName", "b"));
  // The shorthand names the animation as a quoted string. Both atoms refer to `b`, which is
  // written once, while the unused `a` is dropped.
  f.atoms.push_back(str_atom("animation", "'b' 1s"));
  CssOutput out = emit_keyframe_css(f.inputs(), testing::options(true, true));
  EXPECT_EQ(out.css, "@layer tokens{@keyframes b{to{opacity:0;}}}");
  SheetFixture none("{}");
  EXPECT_EQ(emit_keyframe_css(none.inputs(), testing::options(false, true)).css, "");
}

TEST(FileStems, CollisionsGainTheHashThenACounter) {
  FileStems stems;
  EXPECT_EQ(stems.stem("buttonGroup"), "button-group");
  std::string hashed = "button-group-" + to_hash("button-group");
  EXPECT_EQ(stems.stem("button-group"), hashed);
  // Asking again for a name already seen returns its earlier stem, so that a recipe keeps one path
  // however often it is looked up.
  EXPECT_EQ(stems.stem("buttonGroup"), "button-group");
}

}  // namespace
}  // namespace korvo::stylesheet
