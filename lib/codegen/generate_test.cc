/*
 * Checks the files that generate_artifact returns, by path and by text, against small JSON
 * configurations. Generation compiles one configuration and owns what a CodegenContext refers to;
 * run builds that context and calls the dispatcher with the id's own dependency row, while paths
 * and code reduce the result to what a test compares. Tests with no special needs share the
 * configuration behind base(), and a test that sets an overlay builds its own Generation. Some
 * helpers, such as overlay_owned_paths and utility_class_entries, are also called directly.
 */
#include "lib/codegen/generate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lib/codegen/artifacts/css_function.h"
#include "lib/codegen/artifacts/index_modules.h"
#include "lib/system/test_support.h"

namespace korvo::codegen {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// A configuration compiled once, with the context the dispatcher reads.
struct Generation {
  // Members are initialized in declaration order, and data is computed from system and config, so
  // it has to stay declared after both.
  explicit Generation(std::string_view json)
      : config(system::testing::config_from_json(json)),
        system(system::testing::compiled(json)),
        data(system::type_data(system, config)) {}

  // The context is rebuilt on each call, so a test may change overlay between two calls and the
  // second result follows the change. An unset overlay becomes a null pointer.
  GeneratedArtifact run(ArtifactId id, OutExtension extension = OutExtension::kJs, bool force = false) const {
    const CodegenContext context{system.extractor.token_dictionary.get(), config, data, sources,
                                 overlay ? &*overlay : nullptr};
    return generate_artifact(context, artifact_dependencies_of(id).dependencies, id, force, extension);
  }
  // Keeps the order of generation, so an ElementsAre on the result checks the order of the files
  // as well as their names.
  std::vector<std::string> paths(ArtifactId id, OutExtension extension = OutExtension::kJs, bool force = false) const {
    std::vector<std::string> out;
    for (const GeneratedFile& file : run(id, extension, force).files) out.push_back(file.path);
    return out;
  }
  std::string code(ArtifactId id, std::string_view path, OutExtension extension = OutExtension::kJs) const {
    for (const GeneratedFile& file : run(id, extension).files) {
      if (file.path == path) return file.code;
    }
    // The failure is not fatal: the caller goes on with an empty string, and its own expectation
    // then usually fails as well. The message here is the one that names the missing path.
    ADD_FAILURE() << "no file " << path;
    return {};
  }

  config::UserConfig config;
  system::System system;
  TypeData data;
  std::map<std::string, std::string, std::less<>> sources;
  std::optional<CodegenOverlay> overlay;
};

// The values are picked for what they exercise: md stands before sm to test ordering by size, one
// view transition name holds a quote to test escaping, and paddingInline has two shorthands. The
// raw string needs its json delimiter because the text `calc(100vw)"` would end a plain one.
constexpr std::string_view kConfig = R"json({
  "jsxFramework": "react",
  "conditions": {"hover": "&:hover", "dark": ".dark &"},
  "theme": {
    "breakpoints": {"md": "768px", "sm": "640px", "wide": "calc(100vw)"},
    "tokens": {"colors": {"red": {"value": "#f00"}}, "spacing": {"1": {"value": "4px"}}},
    "recipes": {"button": {"className": "btn", "variants": {"size": {"sm": {"padding": "1"}}}}},
    "viewTransitions": {"fade": {}, "say\"hi": {}}
  },
  "themes": {"dark": {"tokens": {"colors": {"red": {"value": "#a00"}}}}, "light": {}},
  "patterns": {"box": {}, "hstack": {}},
  "utilities": {"marginTop": {"className": "mt", "shorthand": "mt", "values": "spacing"},
                "color": {"className": "color", "values": "colors"},
                "paddingInline": {"className": "px", "shorthand": ["px", "paddingX"], "values": "spacing"}}
})json";

// Built on first use, shared by the tests and never deleted, so no destructor runs at exit. It is
// const because a change made by one test, such as an overlay, would leak into the others.
const Generation& base() {
  static const Generation* setup = new Generation(kConfig);
  return *setup;
}

// An artifact may have no files and still pass; what must hold for each row is that the id and the
// keys come back unchanged and that the generated text parses.
TEST(Dispatcher, EveryIdReturnsItsIdAndDependencies) {
  for (const ArtifactDependency& row : kArtifactDependencies) {
    const GeneratedArtifact artifact = base().run(row.id);
    EXPECT_EQ(artifact.id, row.id);
    EXPECT_EQ(artifact.dependencies, row.dependencies);
    EXPECT_THAT(artifact.problems, IsEmpty()) << artifact_id_name(row.id);
  }
}

TEST(Dispatcher, VirtualizedCssLeavesTheCssModulesToTheOverlay) {
  Generation setup(kConfig);
  // The fields are set by position: the fourth is the css path and the last flag turns on its
  // virtualization. The ui paths play no part in the expectations below.
  setup.overlay = CodegenOverlay{"ui/jsx", "ui/recipes", "ui/patterns", "demo-ui/css", "", {}, {}, false, true};
  for (ArtifactId id :
       {ArtifactId::kConditions, ArtifactId::kCss, ArtifactId::kCva, ArtifactId::kCx, ArtifactId::kSva,
        ArtifactId::kViewTransition, ArtifactId::kPositionTry, ArtifactId::kKeyframes, ArtifactId::kFirstThatWorks}) {
    EXPECT_THAT(setup.run(id).files, IsEmpty()) << artifact_id_name(id);
  }
  // The index is still written, but it points into the overlay. Conditions produces no file above
  // and is not among the eight exports either.
  EXPECT_EQ(setup.code(ArtifactId::kCssIndex, "css/index.js"),
            "export * from 'demo-ui/css/css';\nexport * from 'demo-ui/css/cva';\nexport * from 'demo-ui/css/cx';\n"
            "export * from 'demo-ui/css/sva';\nexport * from 'demo-ui/css/view-transition';\n"
            "export * from 'demo-ui/css/position-try';\nexport * from 'demo-ui/css/keyframes';\n"
            "export * from 'demo-ui/css/first-that-works';");
  // An empty css path virtualizes nothing.
  setup.overlay->css.clear();
  // The flag is still set here, so this shows that flag and path are both needed before the
  // modules move to the overlay.
  EXPECT_THAT(setup.paths(ArtifactId::kCss), ElementsAre("css/css.js", "css/css.d.ts"));
  EXPECT_THAT(setup.code(ArtifactId::kCssIndex, "css/index.js"), ::testing::StartsWith("export * from './css';"));
}

TEST(Dispatcher, VirtualizedHelpersReexportTheOverlayAndEveryImportFollows) {
  Generation setup(kConfig);
  setup.overlay = CodegenOverlay{"", "", "", "", "demo-ui/helpers", {}, {}, true, false};
  // Unlike the virtualized css modules, helpers.js is still written, as a single re-export.
  EXPECT_EQ(setup.code(ArtifactId::kHelpers, "helpers.js"), "export * from 'demo-ui/helpers';");
  EXPECT_THAT(setup.code(ArtifactId::kCss, "css/css.js"), ::testing::StartsWith("import { createAssignCss"));
  EXPECT_THAT(setup.code(ArtifactId::kCss, "css/css.js"), HasSubstr("} from 'demo-ui/helpers';"));
  EXPECT_THAT(setup.code(ArtifactId::kConditions, "css/conditions.js"),
              ::testing::StartsWith("import { withoutSpace } from 'demo-ui/helpers';"));
  // The helpers path stays set, so the flag alone decides whether importing modules name the
  // overlay or the relative file.
  setup.overlay->virtualize_helpers = false;
  EXPECT_THAT(setup.code(ArtifactId::kConditions, "css/conditions.js"),
              ::testing::StartsWith("import { withoutSpace } from '../helpers';"));
}

TEST(Dispatcher, CustomFrameworkHasNoJsxArtifacts) {
  // A pattern is configured so that the empty result for kJsxPatterns comes from the framework and
  // not from a lack of patterns.
  const Generation setup(R"({"jsxFramework": "qwik", "patterns": {"box": {}}})");
  for (ArtifactId id :
       {ArtifactId::kJsxCreateRecipeContext, ArtifactId::kJsxCreateSlotRecipeContext, ArtifactId::kJsxFactory,
        ArtifactId::kJsxHelper, ArtifactId::kJsxIndex, ArtifactId::kJsxIsValidProp, ArtifactId::kJsxPatterns}) {
    EXPECT_THAT(setup.run(id).files, IsEmpty()) << artifact_id_name(id);
  }
}

TEST(Dispatcher, RecipesAlwaysHaveARuntimeAndAnIndex) {
  const Generation setup(R"({})");
  // With no recipes configured, kJs yields the runtime alone, while kTs yields the index as well.
  EXPECT_THAT(setup.paths(ArtifactId::kRecipes), ElementsAre("recipes/runtime.js"));
  EXPECT_THAT(setup.paths(ArtifactId::kRecipes, OutExtension::kTs),
              ElementsAre("recipes/runtime.ts", "recipes/index.ts"));
  const GeneratedArtifact recipes = setup.run(ArtifactId::kRecipes);
  // A file can depend on less than its artifact: the row for kRecipes also holds the key recipes,
  // which the runtime does without. The names come in bit order, whatever order the row lists them
  // in.
  EXPECT_THAT(change_key_names(recipes.files[0].dependencies),
              ElementsAre("outExtension", "forceImportExtension", "conditions", "hash", "prefix", "separator"));
}

TEST(Dispatcher, OwnedPatternsAreReexportedFromTheOverlay) {
  Generation setup(kConfig);
  // The overlay owns both configured patterns, so no pattern module is left to generate, only the
  // index. They are given as hstack, box and come out sorted as box, hstack.
  setup.overlay = CodegenOverlay{"ui/jsx", "", "ui/patterns", "", "", {}, {"hstack", "box"}, false, false};
  EXPECT_THAT(setup.paths(ArtifactId::kPatterns), ElementsAre("patterns/index.js", "patterns/index.d.ts"));
  EXPECT_EQ(setup.code(ArtifactId::kPatterns, "patterns/index.js"),
            "export * from 'ui/patterns/box';\nexport * from 'ui/patterns/hstack';");
  const std::string jsx = setup.code(ArtifactId::kJsxIndex, "jsx/index.js");
  EXPECT_THAT(jsx, ::testing::StartsWith("export * from 'ui/jsx/box';\nexport * from 'ui/jsx/hstack';\n"
                                         "export * from './factory';"));
  // Exporting a pattern from the overlay and from a local module would offer the same name twice
  // through `export *`, which makes it ambiguous for importers.
  EXPECT_THAT(jsx, Not(HasSubstr("'./box'")));
}

TEST(Dispatcher, JsxIndexReexportsTheFactoryTypes) {
  const std::string dts = base().code(ArtifactId::kJsxIndex, "jsx/index.d.ts");
  EXPECT_THAT(dts, HasSubstr("export * from './box';\nexport * from './hstack';\n"
                             "export { HTMLStyledProps, StyledComponent, Styled, StyledVariantProps, "
                             "JsxFactoryOptions, ComponentProps, DataAttrs, AsProps } from '../types/jsx';"));
  // The type names are built from the factory name: ui gives HTMLUiProps, UiComponent and Ui, just
  // as the default gives the Styled names above.
  const Generation ui(R"({"jsxFramework": "react", "jsxFactory": "ui"})");
  EXPECT_THAT(ui.code(ArtifactId::kJsxIndex, "jsx/index.d.ts"), HasSubstr("HTMLUiProps, UiComponent, Ui,"));
}

TEST(Dispatcher, SpecsOnlyWithATokenDictionaryAndAlwaysJson) {
  EXPECT_THAT(base().paths(ArtifactId::kSpecs, OutExtension::kTs), ElementsAre("specs/design-system.json"));
  const Generation empty(R"({})");
  // The check runs only if the empty configuration really compiles to no dictionary; otherwise
  // this part of the test is skipped.
  if (empty.system.extractor.token_dictionary == nullptr) {
    EXPECT_THAT(empty.run(ArtifactId::kSpecs).files, IsEmpty());
  }
}

TEST(Dispatcher, ThemeFilesThenTheirIndex) {
  EXPECT_THAT(base().paths(ArtifactId::kThemes),
              ElementsAre("themes/theme-dark.json", "themes/theme-light.json", "themes/index.js", "themes/index.d.ts"));
  EXPECT_THAT(base().paths(ArtifactId::kThemes, OutExtension::kTs),
              ElementsAre("themes/theme-dark.json", "themes/theme-light.json", "themes/index.ts"));
  // The extension changes only the index and its declarations, from .js and .d.ts to .mjs and
  // .d.mts; the theme files are JSON under every setting.
  EXPECT_THAT(
      base().paths(ArtifactId::kThemes, OutExtension::kMjs, true),
      ElementsAre("themes/theme-dark.json", "themes/theme-light.json", "themes/index.mjs", "themes/index.d.mts"));
  const std::string dark = base().code(ArtifactId::kThemes, "themes/theme-dark.json");
  EXPECT_THAT(dark, ::testing::StartsWith("{\n  \"name\": \"dark\",\n  \"id\": \"korvo-theme-dark\",\n  \"css\": "));
  const std::string dts = base().code(ArtifactId::kThemes, "themes/index.d.ts");
  EXPECT_THAT(dts, HasSubstr("export type ThemeName = \"dark\" | \"light\""));
  EXPECT_THAT(dts, HasSubstr("/**\n * Dynamically import a theme by name\n */\nexport declare function getTheme"));
  EXPECT_THAT(Generation(R"({})").run(ArtifactId::kThemes).files, IsEmpty());
}

TEST(Dispatcher, NamesThatCollideAfterCaseConversionKeepTwoFiles) {
  // Both names convert to the stem foo-bar. One keeps the plain stem and the other gets a suffix
  // of letters, since otherwise the second file would overwrite the first.
  const Generation setup(R"({"themes": {"fooBar": {}, "foo-bar": {}}})");
  const std::vector<std::string> paths = setup.paths(ArtifactId::kThemes);
  // Two theme files, the index and its declarations. The assertion is fatal because the lines
  // below index into the list.
  ASSERT_EQ(paths.size(), 4u);
  EXPECT_EQ(paths[0], "themes/theme-foo-bar.json");
  EXPECT_THAT(paths[1], ::testing::MatchesRegex("themes/theme-foo-bar-[A-Za-z]+\\.json"));
  const std::string index = setup.code(ArtifactId::kThemes, "themes/index.js");
  EXPECT_THAT(index, HasSubstr("'./theme-foo-bar.json'"));
  // Dropping the 7 characters of "themes/" leaves the suffixed file name, which the index must
  // import exactly as it was written.
  EXPECT_THAT(index, HasSubstr(paths[1].substr(7)));
}

TEST(IndexModules, OwnedPathsSortedOnceThenGeneratedNamesInOrder) {
  // Duplicates collapse, names turn to kebab case and the result is sorted, so four inputs give
  // three paths.
  EXPECT_THAT(overlay_owned_paths("ui/patterns", {"stack", "box", "stack", "myBox"}),
              ElementsAre("ui/patterns/box", "ui/patterns/my-box", "ui/patterns/stack"));
  // An empty base path means the overlay owns nothing, even when names are listed.
  EXPECT_THAT(overlay_owned_paths("", {"stack"}), IsEmpty());
  // Only the owned part is sorted. It comes first, and the generated names follow in the order
  // given.
  EXPECT_EQ(print_module(build_index_module(overlay_owned_paths("ui", {"stack", "box"}), {"flex", "grid"}),
                         OutputKind::kJs, false, OutExtension::kJs),
            "export * from 'ui/box';\nexport * from 'ui/stack';\nexport * from './flex';\nexport * from './grid';");
}

TEST(Dispatcher, RecipesAndPatternsWhoseStemsCollideKeepTheirOwnFiles) {
  // Two kinds of collision: pattern names that differ but convert to the same stem, and a recipe
  // and a slot recipe under one key.
  const Generation generation(R"({"patterns": {"myBox": {}, "my-box": {}},
                                   "theme": {"recipes": {"fooBar": {"className": "a"}},
                                             "slotRecipes": {"fooBar": {"className": "b", "slots": ["root"]}}}})");
  const auto stems_in = [&](ArtifactId id, std::string_view folder) {
    std::vector<std::string> out;
    for (const std::string& path : generation.paths(id)) {
      if (path.ends_with(".js") && !path.ends_with("/index.js") && !path.ends_with("/runtime.js")) {
        // Cuts the folder and the three characters of ".js": "patterns/my-box.js" has 18
        // characters and the folder 9, so 6 remain, "my-box".
        out.push_back(path.substr(folder.size(), path.size() - folder.size() - 3));
      }
    }
    return out;
  };
  const std::vector<std::string> patterns = stems_in(ArtifactId::kPatterns, "patterns/");
  ASSERT_EQ(patterns.size(), 2u);
  EXPECT_EQ(patterns[0], "my-box");
  EXPECT_THAT(patterns[1], ::testing::MatchesRegex("my-box-[A-Za-z]+"));
  const std::vector<std::string> recipes = stems_in(ArtifactId::kRecipes, "recipes/");
  ASSERT_EQ(recipes.size(), 2u);
  EXPECT_NE(recipes[0], recipes[1]);
  const std::string index = generation.code(ArtifactId::kRecipes, "recipes/index.js");
  for (const std::string& stem : recipes) EXPECT_THAT(index, HasSubstr("'./" + stem + "'"));
}

TEST(ConditionsModule, NamesAsOneJsonArrayAndBreakpointKeysBySize) {
  const std::string js = base().code(ArtifactId::kConditions, "css/conditions.js");
  // The configuration lists hover before dark, so the names must have been sorted and given their
  // underscore.
  EXPECT_THAT(js, HasSubstr("new Set([\"_dark\",\"_hover\","));
  // base comes first, then 640px before 768px; wide holds a calc() expression with no plain size
  // to compare and comes last.
  EXPECT_THAT(js, HasSubstr("export const breakpointKeys = [\"base\",\"sm\",\"md\",\"wide\"]"));
  const std::string dts = base().code(ArtifactId::kConditions, "css/conditions.d.ts");
  EXPECT_EQ(dts,
            "export declare const breakpointKeys: string[];\n\n"
            "export declare function isCondition(v: string): boolean;\n\n"
            "export declare function finalizeConditions(paths: string[]): string[];\n\n"
            "export declare function sortConditions(paths: string[]): string[];");
  // A configured name is data, whatever it holds.
  const Generation hostile(R"json({"conditions": {"x\"),alert(1),(\"": "&:hover", "a,b": "&:focus"}})json");
  // The quotes are escaped, so the name stays inside its literal, and the comma in "a,b" does not
  // split it into two names.
  EXPECT_THAT(hostile.code(ArtifactId::kConditions, "css/conditions.js"),
              HasSubstr(R"js("_a,b","_x\"),alert(1),(\"")js"));
}

TEST(CssModule, UtilityEntriesAndSettingsAreLiterals) {
  // Each entry is the property, its class name, then its shorthands in sorted order, so px appears
  // twice for paddingInline. The utility color has no entry: its class equals its own name and it
  // has no shorthand.
  const std::string entries = R"([["marginTop","mt","mt"],["paddingInline","px","paddingX","px"]])";
  EXPECT_EQ(utility_class_entries(base().data), entries);
  const std::string js = base().code(ArtifactId::kCss, "css/css.js");
  EXPECT_THAT(js, HasSubstr("const utilities = " + entries + "\nconst separator = \"_\""));
  EXPECT_THAT(js, HasSubstr("prefix: null,"));
  EXPECT_THAT(js, HasSubstr("hasShorthand: true,"));
  // The separator holds a backtick, `${`, a backslash and a newline. Printed as a double-quoted
  // literal, the first two need no escape and the last two do.
  const Generation odd(R"({"separator": "`${x}\\\n", "prefix": {"className": "t\"w"}, "hash": {"className": true}})");
  const std::string text = odd.code(ArtifactId::kCss, "css/css.js");
  EXPECT_THAT(text, HasSubstr(R"(const separator = "`${x}\\\n")"));
  EXPECT_THAT(text, HasSubstr(R"(prefix: "t\"w",)"));
  EXPECT_THAT(text, HasSubstr("hash: true,"));
  // Hashing of custom properties alone leaves the class name setting of this module off.
  EXPECT_THAT(Generation(R"({"hash": {"cssVar": true}})").code(ArtifactId::kCss, "css/css.js"),
              HasSubstr("hash: false,"));
}

TEST(HashedHelpers, NameUnionsAreEscapedLiterals) {
  EXPECT_THAT(
      base().code(ArtifactId::kViewTransition, "css/view-transition.d.ts"),
      HasSubstr(
          "export type ViewTransitionFn = (options: ViewTransitionStyleObject | \"fade\" | \"say\\\"hi\") => string;"));
  // With no names configured the union shrinks to the style object, with no dangling bar.
  EXPECT_THAT(Generation("{}").code(ArtifactId::kPositionTry, "css/position-try.d.ts"),
              HasSubstr("export type PositionTryFn = (options: SystemStyleObject) => string;"));
  EXPECT_EQ(Generation("{}").code(ArtifactId::kFirstThatWorks, "css/first-that-works.js"),
            "export const firstThatWorks = (...values) => `firstThatWorks(${values.join(', ')})`");
}

TEST(TokensModule, VariablesOnlyWhereTheyDifferFromTheDefault) {
  const std::string plain = base().code(ArtifactId::kTokens, "tokens/index.js");
  EXPECT_THAT(plain, HasSubstr("const tokens = {\"breakpoints.md\":\"768px\","));
  // A negative token's variable is its positive token's, not its own name's.
  EXPECT_THAT(plain, HasSubstr("const tokenVars = {\"spacing.-1\":\"var(--spacing-1)\"}"));
  // With no exception to list, resolveVar is simply the default conversion.
  EXPECT_THAT(Generation(R"({"theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}}})")
                  .code(ArtifactId::kTokens, "tokens/index.js"),
              HasSubstr("\nconst resolveVar = toCssVar\n"));
  const Generation prefixed(
      R"({"prefix": {"cssVar": "tw"}, "theme": {"tokens": {"spacing": {"1": {"value": "4px"}}}}})");
  // The prefix belongs to the default conversion, so it adds no entries of its own; only the
  // negative token is still listed.
  EXPECT_THAT(prefixed.code(ArtifactId::kTokens, "tokens/index.js"),
              HasSubstr("const tokenVars = {\"spacing.-1\":\"var(--tw-spacing-1)\"}"));
  EXPECT_THAT(base().code(ArtifactId::kTokens, "tokens/index.d.ts"), HasSubstr("export declare const token: TokenFn;"));
}

}  // namespace
}  // namespace korvo::codegen
