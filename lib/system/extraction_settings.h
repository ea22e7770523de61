// What style extraction needs to know of a configuration: the per-pattern
// and per-recipe records (JSX names, compiled JSX expressions, props), the
// compiled jsxMatchTag rules, and the extraction settings built from them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/extractor/extractor_config.h"
#include "lib/extractor/matchers.h"
#include "lib/literal/literal_value.h"
#include "lib/recipes/recipe.h"
#include "lib/shared/text_map.h"
#include "lib/system/system_error.h"
#include "lib/tokens/dictionary.h"
#include "lib/utility/condition_set.h"
#include "lib/utility/registry.h"

namespace korvo::system {

using extractor::SharedRegex;

// One configured pattern, from which both its matchers and its pattern-table
// entry are built.
struct PatternDefinition {
  std::string name;
  // `jsxName` (else the capitalised name), then the text entries of `jsx`.
  std::vector<std::string> jsx_element_names;
  std::vector<SharedRegex> jsx_element_regexes;
  std::vector<std::string> property_names;  // in name order
  std::vector<std::string> blocklist;
  std::optional<literal::LiteralValue> defaults;
  // Property name -> its type is "token" or "property".
  TextMap<bool> property_kinds;
  bool has_transform = false;
  bool strict = false;
};

// One configured recipe (or slot recipe) with its parsed definition.
template <class Definition>
struct PreparedRecipeOf {
  std::string name;
  std::string class_name;  // `className`, else the name
  std::vector<std::string> jsx_names;
  // Each keeps the pattern text it was compiled from.
  std::vector<SharedRegex> jsx_regexes;
  std::vector<std::string> variant_names;  // configuration order
  Definition recipe;
  uint32_t position = 0;
};
using PreparedRecipe = PreparedRecipeOf<recipes::Recipe>;
using PreparedSlotRecipe = PreparedRecipeOf<recipes::SlotRecipe>;

// The text entries of `jsx`; when there is none, the capitalised name.
std::vector<std::string> collect_jsx_names(std::string_view name, std::span<const config::JsxSpecifier> jsx);
// As collect_jsx_names, then "Card.Header" and "CardHeader" per slot, then
// "Card.Root" and "CardRoot" unless a slot is "root".
std::vector<std::string> collect_slot_recipe_jsx_names(std::string_view name, std::span<const config::JsxSpecifier> jsx,
                                                       std::span<const std::string> slots);

// The compiled "regex" entries of a `jsx` list; the first that does not
// compile fails with its position in the list.
SystemOr<std::vector<SharedRegex>> compile_regex_matchers(std::span<const config::JsxSpecifier> jsx,
                                                          std::string_view location);

SystemOr<extractor::TagMatcher> compile_match_tag_specifier(const config::JsxSpecifier& specifier, uint32_t index);
SystemOr<extractor::MatchTagRule> compile_jsx_match_tag_rule(const config::JsxMatchTagRule& rule, uint32_t index);
SystemOr<std::vector<extractor::MatchTagRule>> compile_jsx_match_tag_rules(
    std::span<const config::JsxMatchTagRule> rules);

SystemOr<PatternDefinition> next_pattern_definition(std::string_view name, const config::PatternConfig& pattern);

// Adds element names, their expressions and the props they accept.
void add_matcher_names(extractor::JsxMatchers& block, std::span<const std::string> names,
                       std::span<const SharedRegex> regexes, std::span<const std::string> props);

// The built-in CSS property names, every utility and (with shorthands on)
// every shorthand of the registry, and every condition name but the
// breakpoint ranges (answered from the breakpoints).
extractor::NameSet known_css_properties(const utility::UtilityRegistry& registry,
                                        const utility::ConditionSet& conditions);

extractor::NameSet default_css_function_names();
extractor::NameSet single_name_set(std::string_view name);

// Everything the settings are built from; borrowed for the call.
struct ExtractionSettingsInput {
  const config::UserConfig& config;
  std::span<const PatternDefinition> patterns;
  std::span<const PreparedRecipe> recipes;
  std::span<const PreparedSlotRecipe> slot_recipes;
  // The JSX factory, "Box", then every pattern and recipe JSX name, once each.
  std::span<const std::string> jsx_names;
  std::vector<extractor::MatchTagRule> tag_rules;
  const utility::UtilityRegistry& registry;
  const utility::ConditionSet& conditions;
  std::shared_ptr<const tokens::DesignTokenDictionary> tokens;
  std::string_view class_prefix;
  std::string_view jsx_factory;
};

extractor::ExtractorConfig build_extraction_settings(ExtractionSettingsInput input);

}  // namespace korvo::system
