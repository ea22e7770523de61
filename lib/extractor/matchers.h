// The rules that decide what counts as style usage: which imported names
// belong to which category, which JSX elements are style elements, which of
// their props are style props, and what kind of element a match is.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <re2/re2.h>
#include <re2/set.h>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/hash/hash.h"
#include "lib/config/condition_names.h"
#include "lib/extractor/eval_value.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/text_map.h"

namespace korvo::extractor {

enum class MatchCategory : uint8_t { Css = 0, Recipe = 1, Pattern = 2, Jsx = 3, Tokens = 4 };
// "css", "recipe", "pattern", "jsx", "tokens".
std::string_view match_category_name(MatchCategory category);

enum class JsxKind : uint8_t { Factory = 0, Pattern = 1, Recipe = 2, Component = 3 };
// "factory", "pattern", "recipe", "component".
std::string_view jsx_kind_name(JsxKind kind);

enum class JsxStyleProps : uint8_t { All = 0, Minimal = 1, None = 2 };

using korvo::TextEq;
using korvo::TextHash;
using korvo::TextMap;
using NameSet = korvo::TextSet;
using SharedNameSet = std::shared_ptr<const NameSet>;
using SharedRegex = std::shared_ptr<const re2::RE2>;
using SharedRegexSet = std::shared_ptr<const re2::RE2::Set>;

// The import matcher of one category. No `names` accepts every name; an empty
// set accepts none.
struct Matcher {
  std::vector<std::string> modules;
  std::optional<NameSet> names;
};

// An exact text or a regular expression (which matches anywhere unless anchored).
using NameMatcher = std::variant<std::string, SharedRegex>;
bool name_matcher_matches(const NameMatcher& matcher, std::string_view text);

// One compiled `jsxMatchTag` rule: it has a `tag` or a `from`, and never both
// `props` and `ignore`.
struct MatchTagRule {
  std::optional<NameMatcher> tag;   // against the full element name
  std::optional<NameMatcher> from;  // against the module the root name comes from
  bool keep = true;                 // false for a rule with `ignore`
  SharedNameSet props;              // null when the rule lists none
};

struct RegexPropRule {
  SharedRegex regex;
  SharedNameSet props;
};

// The JSX rules that the design system installs. Each rule list and its
// compiled set describe the same expressions in the same order; whoever
// changes a list calls `rebuild_matchers` before the block is used.
struct JsxMatchers {
  std::vector<SharedRegex> element_patterns;
  std::vector<RegexPropRule> element_prop_rules;
  std::vector<SharedRegex> strict_patterns;
  std::vector<RegexPropRule> blocked_prop_rules;
  std::vector<MatchTagRule> tag_rules;  // in configuration order
  NameSet element_names;
  TextMap<NameSet> element_props;
  NameSet strict_elements;
  TextMap<NameSet> blocked_props;
  NameSet style_prop_names;
  NameSet known_conditions;  // "base" included
  // The breakpoint ranges, conditions and style props both, too many to list.
  config::BreakpointConditions breakpoint_conditions;
  SharedRegexSet element_pattern_set;
  SharedRegexSet element_prop_rule_set;
  SharedRegexSet strict_pattern_set;
  SharedRegexSet blocked_prop_rule_set;
  JsxStyleProps style_props_mode = JsxStyleProps::All;
};

// The names the design system's side uses for the same records.
using JsxMatcherLists = JsxMatchers;
using CompiledMatchTagRule = MatchTagRule;
using TagMatcher = NameMatcher;
using StylePropsMode = JsxStyleProps;

// One pattern set over the expressions, in order, with the engine's default
// limits; null for an empty list or when the set cannot be built (the queries
// then try the expressions one by one).
SharedRegexSet build_regex_set(const std::vector<SharedRegex>& expressions);
void rebuild_matchers(JsxMatchers& block);

bool matches_style_element_name(const JsxMatchers& block, std::string_view name, bool allow_capitalized);
// `name` is in `element_names` or matched by an element pattern (no capital-letter rule).
bool is_configured_element_name(const JsxMatchers& block, std::string_view name);
bool is_jsx_style_prop(const JsxMatchers& block, std::string_view element, std::string_view prop);
// "css" or a name that ends in "Css".
bool is_css_like_prop(std::string_view prop);
// A custom property ("--x") or a key holding "&" or "@".
bool is_custom_or_nested_key(std::string_view prop);

struct TagRuleMatch {
  bool keep = true;
  const SharedNameSet* props = nullptr;  // the rule's props; null or empty pointer when it lists none
};
// The last rule in configuration order that matches; with no module, only rules without `from`.
std::optional<TagRuleMatch> find_tag_rule(const JsxMatchers& block, std::string_view element,
                                          std::optional<std::string_view> module);

bool is_condition_shaped(const JsxMatchers& block, const literal::LiteralValue& value);
bool keeps_style_entry(const JsxMatchers& block, std::string_view key, const literal::LiteralValue& value);
// Drops the entries of a non-empty object that `keeps_style_entry` rejects.
void retain_style_entries(const JsxMatchers& block, literal::LiteralValue& value);
void retain_style_props(EvalProperties& properties, const JsxMatchers& block, std::string_view element);
void retain_props_in_set(EvalProperties& properties, const NameSet& names);
// Removes "key", "ref" and "children".
void drop_reserved_element_props(EvalProperties& properties);

}  // namespace korvo::extractor
