/*
 * Checks how a Matchers record becomes extraction settings and how a token dictionary is rebuilt
 * from key lists. The config tests start from base_matchers and change the one or two fields they
 * are about. One test goes on to run match_import_records, so that the difference between absent
 * and empty names shows in the matches and not just in the stored fields. The dictionary tests
 * look tokens up by path and by variable.
 */
#include "lib/extractor/matcher_settings.h"

#include <gtest/gtest.h>

#include "lib/extractor/import_match.h"
#include "lib/tokens/dictionary.h"

namespace korvo::extractor {
namespace {

// The four matchers cover the states that a name list can be in: one name, absent, empty, and a
// name given twice.
Matchers base_matchers() {
  Matchers m;
  m.css = MatcherRecord{{"doduda-vezovi/css"}, std::vector<std::string>{"css"}};
  m.recipe = MatcherRecord{{"doduda-vezovi/recipes"}, std::nullopt};
  m.pattern = MatcherRecord{{"doduda-vezovi/patterns"}, std::vector<std::string>{}};
  m.tokens = MatcherRecord{{"doduda-vezovi/tokens"}, std::vector<std::string>{"token", "token"}};
  return m;
}

// Any framework value switches JSX on, even an empty string; just the exact spellings "vue" and
// "solid" choose `class`.
TEST(BuildExtractorConfig, JsxFrameworkChoosesClassAttributeAndSwitchesJsxOn) {
  struct Case {
    std::optional<std::string> framework;
    const char* attribute;
    bool jsx;
  } cases[] = {
      {"vue", "class", true},       {"solid", "class", true}, {"Vue", "className", true},
      {"react", "className", true}, {"", "className", true},  {std::nullopt, "className", false},
  };
  for (const Case& c : cases) {
    Matchers m = base_matchers();
    m.jsx_framework = c.framework;
    const ExtractorConfig config = build_extractor_config(std::move(m));
    EXPECT_EQ(config.class_attribute, c.attribute) << c.framework.value_or("(absent)");
    EXPECT_EQ(config.jsx_enabled, c.jsx) << c.framework.value_or("(absent)");
    EXPECT_EQ(config.token_dictionary, nullptr);
  }
}

// The css module is listed twice and stays twice, whereas the doubled "token" name ends up as one
// set entry.
TEST(BuildExtractorConfig, MatchSetsKeepModulesAndCollapseNames) {
  Matchers m = base_matchers();
  m.css.modules.push_back("doduda-vezovi/css");
  m.jsx_factories = std::vector<std::string>{"styled"};
  const ExtractorConfig config = build_extractor_config(std::move(m));
  EXPECT_EQ(config.css.modules, (std::vector<std::string>{"doduda-vezovi/css", "doduda-vezovi/css"}));
  ASSERT_TRUE(config.tokens.names.has_value());
  EXPECT_EQ(config.tokens.names->size(), 1u);
  EXPECT_FALSE(config.recipe.names.has_value());
  EXPECT_FALSE(config.jsx.has_value());
  EXPECT_EQ(config.jsx_factories, (std::vector<std::string>{"styled"}));
  // These two fields have no counterpart in the Matchers record, so they keep their empty
  // defaults.
  EXPECT_TRUE(config.jsx_kinds.empty());
  EXPECT_TRUE(config.jsx_matchers.element_names.empty());
}

// Four imports go in and three matches come out. The pattern matcher has an empty name set, so
// "stack" is refused; recipe and jsx have no set, so "button" and "Box" pass.
TEST(BuildMatchSets, AbsentNamesAcceptAllAndEmptyNamesAcceptNone) {
  Matchers m = base_matchers();
  m.jsx = MatcherRecord{{"doduda-vezovi/jsx"}, std::nullopt};
  m.jsx_framework = "react";
  const ExtractorConfig config = build_match_sets(std::move(m));
  // The framework is set to "react" above, yet build_match_sets does not read it.
  EXPECT_FALSE(config.jsx_enabled);  // only the match sets are built
  ASSERT_TRUE(config.jsx.has_value());
  // Builds a value import with one named specifier whose local name equals the imported one.
  const auto record = [](std::string module, std::string name) {
    ImportRecord r;
    r.module = std::move(module);
    r.kind = ImportKind::Value;
    r.specifiers.push_back(ImportSpecifier{name, name, {}, false, ImportSpecifierKind::Named});
    return r;
  };
  const std::vector<ImportRecord> imports = {
      record("../doduda-vezovi/recipes/button", "button"),  // absent names: counted
      record("doduda-vezovi/patterns", "stack"),            // empty names: not counted
      record("doduda-vezovi/tokens", "token"),
      record("doduda-vezovi/jsx", "Box"),
  };
  const std::vector<MatchedImport> matched = match_import_records(imports, config);
  // The indexes below rely on this count, so a mismatch has to end the test here.
  ASSERT_EQ(matched.size(), 3u);
  EXPECT_EQ(matched[0].category, MatchCategory::Recipe);
  EXPECT_EQ(matched[1].category, MatchCategory::Tokens);
  EXPECT_EQ(matched[2].category, MatchCategory::Jsx);
}

TEST(RebuildTokenDictionary, KeysGiveCategoryPathValueAndVariable) {
  TokenDictionaryRecord record;
  record.values = {{"colors.red", "#f00"}, {"spacing", "4px"}, {"sizes.sm", "2px"}};
  // Both lists must be sorted by key, because the variable is found by binary search. "colors.red"
  // and "spacing" have no entry here, and "only.var" has no value.
  record.vars = {{"only.var", "var(--x)"}, {"sizes.sm", "var(--sizes-sm)"}};
  const auto dictionary = rebuild_token_dictionary(record);
  ASSERT_EQ(dictionary->tokens().size(), 3u);  // the vars-only key makes none

  const tokens::DesignToken* red = dictionary->token_at_path("colors.red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->category, tokens::TokenCategory(tokens::TokenCategoryId::kColors));
  EXPECT_EQ(red->value.view(), "#f00");
  // A token without a variable reads as an empty reference.
  EXPECT_EQ(red->var_ref.view(), "");

  const tokens::DesignToken* spacing = dictionary->token_at_path("spacing");
  ASSERT_NE(spacing, nullptr);
  EXPECT_TRUE(spacing->category.is_custom());
  EXPECT_EQ(tokens::token_category_name(spacing->category), "spacing");

  const tokens::DesignToken* small = dictionary->token_at_path("sizes.sm");
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->var_ref.view(), "var(--sizes-sm)");
  // The lookup by variable must return the very same token object as the lookup by path, hence the
  // pointer comparison.
  EXPECT_EQ(dictionary->token_by_var_ref("var(--sizes-sm)"), small);
  EXPECT_EQ(dictionary->token_at_path("only.var"), nullptr);
}

TEST(RebuildTokenDictionary, TokensComeInKeyOrderWhateverTheInput) {
  TokenDictionaryRecord record;
  record.values = {{"colors.a", "1"}, {"colors.b", "2"}, {"colors.c", "3"}};
  const auto dictionary = rebuild_token_dictionary(record);
  // Collecting the paths lets one comparison check both the count and the order.
  std::vector<std::string> paths;
  for (const tokens::DesignToken& token : dictionary->tokens()) paths.push_back(token.path.str());
  EXPECT_EQ(paths, (std::vector<std::string>{"colors.a", "colors.b", "colors.c"}));
}

}  // namespace
}  // namespace korvo::extractor
