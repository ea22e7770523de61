/*
 * Checks what compile_config makes of a configuration and when it fails. Each test builds a system
 * from JSON, through compile_json, compiled or an explicit CompileConfigInput, or formats an error
 * directly. The tests then read the public fields of the system or the text of the error. Several
 * expectations depend on order, since diagnostics and recipe lists come out in a fixed sequence
 * whatever the order of the keys in the JSON.
 */
#include "lib/system/system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "lib/system/test_support.h"

namespace korvo::system {
namespace {

using testing::compile_json;
using testing::compiled;
using testing::config_from_json;
using ::testing::ElementsAre;

TEST(CompileConfig, ErrorModeFailsWithEveryFinding) {
  // Hands in its own finding, so the two calls differ only in the validation mode. The finding is
  // a warning, which shows that error mode fails on any severity.
  auto with = [](std::string_view mode) {
    CompileConfigInput input{config_from_json("{\"validation\": \"" + std::string(mode) + "\"}"),
                             Diagnostics{Diagnostic::warning("config_x", "bad `x`")}, nullptr};
    return compile_config(std::move(input));
  };
  auto failed = with("error");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().kind, SystemError::Kind::Config);
  EXPECT_EQ(failed.error().display(), "Config error: Invalid config:\n- [config_x] bad `x`");
  auto warned = with("warn");
  ASSERT_TRUE(warned.ok());
  EXPECT_EQ(warned->diagnostics, Diagnostics{Diagnostic::warning("config_x", "bad `x`")});
  // Error mode by itself is no failure: with no findings the configuration compiles.
  EXPECT_TRUE(compile_json(R"~({"validation": "error"})~").ok());
}

TEST(CompileConfig, FormatsInvalidConfigLikeTheCompiler) {
  EXPECT_EQ(format_invalid_config({}), "Invalid config:");
  EXPECT_EQ(format_invalid_config({Diagnostic::warning("a", "m1"), Diagnostic::warning("b", "m2")}),
            "Invalid config:\n- [a] m1\n- [b] m2");
}

// The list handed in takes the place of validation, yet building the system still checks
// conditions and puts its findings behind the given ones. No hover condition is configured here,
// so the message for _hovr ends without a suggestion.
TEST(CompileConfig, HandedInDiagnosticsComeFirstAndAreNotRevalidated) {
  CompileConfigInput input{config_from_json(R"~({"validation": "none", "globalCss": {"_hovr": {"color": "red"}}})~"),
                           Diagnostics{Diagnostic::warning("config_given", "given")}, nullptr};
  auto system = compile_config(std::move(input));
  ASSERT_TRUE(system.ok());
  ASSERT_EQ(system->diagnostics.size(), 2u);
  EXPECT_EQ(system->diagnostics[0].code, "config_given");
  EXPECT_EQ(system->diagnostics[1].code, "unknown_condition");
  EXPECT_EQ(system->diagnostics[1].message, "globalCss[\"_hovr\"]: unknown condition `_hovr`");
}

TEST(CompileConfig, ValidationNoneLeavesOnlyConditionFindings) {
  const System system = compiled(R"~({
    "validation": "none",
    "conditions": {"hover": "&:hover"},
    "theme": {
      "textStyles": {"heading": {"value": {"_hovr": {"color": "red"}}}},
      "recipes": {
        "b": {"base": {"_hovr": {"color": "red"}}, "variants": {"v": {"x": {"_hovr": {"c": 1}}}}},
        "a": {"compoundVariants": [{"v": "x", "css": {"_darkk": {"c": 1}}}]}
      },
      "slotRecipes": {"card": {"slots": ["root"], "base": {"root": {"_hovr": {"p": 1}}}}}
    }
  })~");
  std::vector<std::string> messages;
  for (const Diagnostic& d : system.diagnostics) {
    EXPECT_EQ(d.code, "unknown_condition");
    messages.push_back(d.message);
  }
  // Text styles come first, then recipes by name, so a precedes b although the JSON has b first,
  // then slot recipes. Recipe b uses _hovr in its base and in a variant but is reported once.
  // _hovr is close enough to the configured hover for a suggestion; _darkk is not.
  EXPECT_THAT(messages, ElementsAre("theme.textStyles.heading: unknown condition `_hovr`, did you mean `_hover`?",
                                    "theme.recipes.a: unknown condition `_darkk`",
                                    "theme.recipes.b: unknown condition `_hovr`, did you mean `_hover`?",
                                    "theme.slotRecipes.card: unknown condition `_hovr`, did you mean `_hover`?"));
}

TEST(CompileConfig, RegistryIsSplitByWhetherItHoldsUtilities) {
  const System plain = compiled("{}");
  EXPECT_FALSE(plain.utility_registry);
  ASSERT_TRUE(plain.empty_registry);
  // Without utilities the empty registry still supplies the class-name settings, so callers get
  // the default separator and not a null pointer.
  EXPECT_EQ(plain.class_name_registry()->separator, "_");

  const System with_utility = compiled(R"~({"utilities": {"m": {"property": "margin"}}})~");
  EXPECT_TRUE(with_utility.utility_registry);
  EXPECT_FALSE(with_utility.empty_registry);

  // A text style alone is enough to fill the utility registry, even with no utilities section.
  const System with_text_style = compiled(R"~({"theme": {"textStyles": {"body": {"value": {"fontSize": "1rem"}}}}})~");
  EXPECT_TRUE(with_text_style.utility_registry);
}

// A plain string or true sets the class-name side of prefix and hash. In the object form only
// className counts here, so {"cssVar": "v"} leaves the class prefix empty. An empty separator
// falls back to the underscore.
TEST(CompileConfig, PrefixHashAndSeparatorSettings) {
  EXPECT_EQ(compiled(R"~({"prefix": {"cssVar": "v"}})~").class_prefix, "");
  EXPECT_EQ(compiled(R"~({"prefix": "ui"})~").class_prefix, "ui");
  EXPECT_EQ(compiled(R"~({"prefix": {"className": "ds"}})~").class_prefix, "ds");
  EXPECT_FALSE(compiled(R"~({"hash": {"className": false, "cssVar": true}})~").hash_class_names);
  EXPECT_TRUE(compiled(R"~({"hash": true})~").hash_class_names);
  EXPECT_TRUE(compiled(R"~({"hash": {"className": true}})~").hash_class_names);
  EXPECT_EQ(compiled(R"~({"separator": ""})~").class_name_registry()->separator, "_");
}

TEST(CompileConfig, RecipeListsAreInNameOrder) {
  // b is written first but sorts second. position repeats the index in the sorted list, so it must
  // agree with the place of the entry.
  const System system = compiled(R"~({"theme": {"recipes": {"b": {}, "a": {}}, "slotRecipes": {"s": {}}}})~");
  ASSERT_EQ(system.recipe_list.size(), 2u);
  EXPECT_EQ(*system.recipe_list[0].source, "theme.recipes.a");
  EXPECT_EQ(system.recipe_list[0].position, 0u);
  EXPECT_EQ(*system.recipe_list[1].source, "theme.recipes.b");
  EXPECT_EQ(system.recipe_list[1].position, 1u);
  ASSERT_EQ(system.slot_recipe_list.size(), 1u);
  EXPECT_EQ(*system.slot_recipe_list[0].source, "theme.slotRecipes.s");
}

TEST(CompileConfig, ViewTransitionsAndPositionTryKeepOnlyUsableEntries) {
  // fade has only the key other, none is empty and text is not an object, so these three leave no
  // record and their lookups give nullptr. The names Slide and Flip check that lookups respect
  // case. The prefix ui goes in front of vt_slide for the class, and after the two dashes for the
  // position-try name.
  const System system = compiled(R"~({"prefix": "ui", "theme": {
    "viewTransitions": {"slide": {"old": {"animation": "out"}}, "fade": {"other": 1}},
    "positionTry": {"flip": {"top": "anchor(bottom)"}, "none": {}, "text": "x"}
  }})~");
  const ViewTransitionRecord* slide = find_view_transition(system, "slide");
  ASSERT_NE(slide, nullptr);
  EXPECT_EQ(slide->cls, "ui-vt_slide");
  EXPECT_EQ(find_view_transition(system, "fade"), nullptr);
  EXPECT_EQ(find_view_transition(system, "Slide"), nullptr);
  const PositionTryRecord* flip = find_position_try(system, "flip");
  ASSERT_NE(flip, nullptr);
  EXPECT_EQ(flip->ident, "--ui-pt_flip");
  EXPECT_EQ(flip->descriptors, testing::json(R"~({"top": "anchor(bottom)"})~"));
  EXPECT_EQ(find_position_try(system, "none"), nullptr);
  EXPECT_EQ(find_position_try(system, "text"), nullptr);
  EXPECT_EQ(find_position_try(system, "Flip"), nullptr);
}

TEST(CompileConfig, BadExpressionsAndRulesFailTheBuild) {
  // The number in brackets is the position in the list as written: in ["Btn", {...}] the plain
  // string counts as entry 0, so the bad expression is reported at jsx[1]. A lookahead such as
  // a(?=b) is valid in JavaScript but is refused here. The last case shows that the source of from
  // is compiled even when its kind is not regex.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"~({"theme": {"recipes": {"button": {"jsx": ["Btn", {"kind": "regex", "source": "^Btn", "flags": "x"}]}}}})~",
       "Regex error at theme.recipes.button.jsx[1]: /^Btn/x"},
      {R"~({"theme": {"slotRecipes": {"card": {"jsx": [{"kind": "regex", "source": "(", "flags": ""}]}}}})~",
       "Regex error at theme.slotRecipes.card.jsx[0]: /(/"},
      {R"~({"patterns": {"stack": {"jsx": [{"kind": "regex", "source": "a(?=b)", "flags": "i"}]}}})~",
       "Regex error at patterns.stack.jsx[0]: /a(?=b)/i"},
      {R"~({"jsxMatchTag": [{"props": ["a"]}]})~", "Config error: jsxMatchTag[0] needs `tag` or `from`"},
      {R"~({"jsxMatchTag": [{"tag": "A"}, {"tag": "B"}, {"tag": "C", "props": ["x"], "ignore": true}]})~",
       "Config error: jsxMatchTag[2] can't set both `props` and `ignore`"},
      {R"~({"jsxMatchTag": [{"tag": "A"}, {"from": {"kind": "other", "source": "[", "flags": ""}}]})~",
       "Regex error at jsxMatchTag[1]: /[/"},
  };
  for (const auto& [text, display] : cases) {
    auto system = compile_json(text);
    ASSERT_FALSE(system.ok()) << text;
    EXPECT_EQ(system.error().display(), display);
  }
}

TEST(CompileConfig, ErrorsDisplayAsTheirKind) {
  EXPECT_EQ(SystemError::regex("theme.recipes.button.jsx", "/(/x", 1).display(),
            "Regex error at theme.recipes.button.jsx[1]: /(/x");
  EXPECT_EQ(SystemError::config("T").display(), "Config error: T");
  EXPECT_EQ(SystemError::invalid_token_config("T").display(), "Config error: invalid token config: T");
}

TEST(CompileConfig, SharesTheFingerprintAndCopiesTheSettings) {
  // lg is written before sm, but breakpoints are sorted by size, 640px before 1024px, with base
  // put in front. Each of them can also be used as a condition, as the checks on condition_set
  // show.
  const System system = compiled(R"~({"optimize": {"smartCompoundVariants": true},
    "theme": {"breakpoints": {"lg": "1024px", "sm": "640px"}, "keyframes": {"spin": {}}}})~");
  ASSERT_TRUE(system.fingerprint);
  // Only the leading cfg1- is compared, as the rest of the fingerprint is computed from the
  // configuration.
  EXPECT_EQ(system.fingerprint->substr(0, 5), "cfg1-");
  EXPECT_TRUE(system.optimize.smart_compound_variants);
  EXPECT_THAT(system.breakpoint_names, ElementsAre("base", "sm", "lg"));
  EXPECT_TRUE(system.keyframe_names.contains("spin"));
  EXPECT_TRUE(system.condition_set.contains("lg"));
  EXPECT_TRUE(system.condition_set.contains("base"));
}

TEST(CompileConfig, CompilesTheRealisticConfiguration) {
  std::ifstream file(std::string(KORVO_SOURCE_DIR) + "/lib/config/testdata/realistic_config.json");
  std::stringstream text;
  text << file.rdbuf();
  config::UserConfig config = config_from_json(text.str());
  // Warn mode keeps validation findings from ending the build, so the test is about what gets
  // compiled and not about how clean the file is.
  config.validation = config::ValidationMode::kWarn;
  // No diagnostics are passed, so compile_config runs the validation itself.
  auto system = compile_config(CompileConfigInput{std::move(config), std::nullopt, nullptr});
  // The checks below dereference system, so the test has to stop here on failure. The streamed
  // error is evaluated only then, which matters because error() throws when a value is held.
  ASSERT_TRUE(system.ok()) << system.error().display();
  EXPECT_EQ(system->class_prefix, "ds");
  EXPECT_TRUE(system->hash_class_names);
  ASSERT_TRUE(system->utility_registry);
  EXPECT_EQ(system->utility_registry->separator, "-");
  EXPECT_EQ(system->extractor.class_attribute, "className");
  EXPECT_TRUE(system->extractor.jsx->names->contains("ui"));
  EXPECT_TRUE(system->extractor.jsx->names->contains("Stack"));
  EXPECT_TRUE(system->recipe_index.recipes.contains("button"));
  EXPECT_TRUE(system->recipe_index.slot_recipes.contains("card"));
  EXPECT_NE(pattern_table_lookup(system->pattern_table, "VStack"), nullptr);
  EXPECT_NE(find_view_transition(*system, "slide"), nullptr);
  EXPECT_NE(find_position_try(*system, "flip"), nullptr);
  EXPECT_EQ(system->extractor.jsx_matchers.tag_rules.size(), 2u);
}

}  // namespace
}  // namespace korvo::system
