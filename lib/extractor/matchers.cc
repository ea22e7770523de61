/*
 * Decides which element names, props and style entries count as styling, using the names, maps and
 * expressions in a JsxMatchers block. rebuild_matchers compiles the block's four expression lists
 * into RE2 sets, which the lookups use to test a name in one pass. Where a set is null or its
 * match fails, they try the expressions one by one. is_jsx_style_prop combines these lookups for a
 * prop, and the retain and drop functions at the end apply such decisions to whole property lists
 * or object values.
 */
#include "lib/extractor/matchers.h"

#include <algorithm>

#include "lib/shared/css_properties.h"
#include "lib/shared/limits.h"

namespace korvo::extractor {

std::string_view match_category_name(MatchCategory category) {
  switch (category) {
    case MatchCategory::Css: return "css";
    case MatchCategory::Recipe: return "recipe";
    case MatchCategory::Pattern: return "pattern";
    case MatchCategory::Jsx: return "jsx";
    case MatchCategory::Tokens: return "tokens";
  }
  // Reached just for a value outside the enumerators; the switch covers each named one.
  return "css";
}

std::string_view jsx_kind_name(JsxKind kind) {
  switch (kind) {
    case JsxKind::Factory: return "factory";
    case JsxKind::Pattern: return "pattern";
    case JsxKind::Recipe: return "recipe";
    case JsxKind::Component: return "component";
  }
  return "component";
}

// A string has to equal the whole text, while an expression may match anywhere in it unless it
// carries its own anchors. A null expression matches nothing.
bool name_matcher_matches(const NameMatcher& matcher, std::string_view text) {
  if (const auto* exact = std::get_if<std::string>(&matcher)) return *exact == text;
  const SharedRegex& regex = std::get<SharedRegex>(matcher);
  return regex && re2::RE2::PartialMatch(text, *regex);
}

// Returns a set that holds the whole list or none at all. Set indexes therefore equal list
// positions, which rule_lists_prop needs to get from a hit to its rule. Null is a valid result:
// callers then test the expressions singly.
SharedRegexSet build_regex_set(const std::vector<SharedRegex>& expressions) {
  if (expressions.empty()) return nullptr;
  re2::RE2::Options options;
  // A 10 MiB budget for the compiled programs; RE2 gives two thirds of
  // max_mem to the program and the rest to the lazy DFA.
  options.set_max_mem(int64_t{15} << 20);
  options.set_log_errors(false);
  auto set = std::make_shared<re2::RE2::Set>(options, re2::RE2::UNANCHORED);
  for (const SharedRegex& regex : expressions) {
    // Add returns the new pattern's index, or a negative number when the pattern is not accepted.
    // Skipping just that pattern would shift the indexes after it, so the whole set is given up.
    if (!regex || set->Add(regex->pattern(), nullptr) < 0) return nullptr;
  }
  // RE2 requires Compile after the last Add and before the first Match; it fails when memory runs
  // out.
  if (!set->Compile()) return nullptr;
  return set;
}

namespace {

std::vector<SharedRegex> rule_expressions(const std::vector<RegexPropRule>& rules) {
  std::vector<SharedRegex> out;
  out.reserve(rules.size());
  for (const RegexPropRule& rule : rules) out.push_back(rule.regex);
  return out;
}

// Whether any expression matches `name`: one pass through the set, or the
// expressions one by one when there is no set (or the set gave up).
bool any_matches(const SharedRegexSet& set, const std::vector<SharedRegex>& list, std::string_view name) {
  if (list.empty()) return false;
  if (set) {
    std::vector<int> hits;
    re2::RE2::Set::ErrorInfo error;
    if (set->Match(name, &hits, &error)) return true;
    // Match returns false both for no match and for a failure. Just kNoError makes the false an
    // answer; after any other error the loop below decides.
    if (error.kind == re2::RE2::Set::kNoError) return false;
  }
  for (const SharedRegex& regex : list) {
    if (regex && re2::RE2::PartialMatch(name, *regex)) return true;
  }
  return false;
}

// Whether a rule whose expression matches `element` lists `prop`.
bool rule_lists_prop(const SharedRegexSet& set, const std::vector<RegexPropRule>& rules, std::string_view element,
                     std::string_view prop) {
  if (rules.empty()) return false;
  auto lists = [&](const RegexPropRule& rule) { return rule.props && rule.props->contains(prop); };
  if (set) {
    std::vector<int> hits;
    re2::RE2::Set::ErrorInfo error;
    if (set->Match(element, &hits, &error)) {
      for (int i : hits) {
        // The range check keeps a set built from a longer list from indexing past the rules.
        if (i >= 0 && static_cast<size_t>(i) < rules.size() && lists(rules[i])) return true;
      }
      return false;
    }
    if (error.kind == re2::RE2::Set::kNoError) return false;
  }
  for (const RegexPropRule& rule : rules) {
    // The prop lookup runs before the expression, so rules that do not list the prop cost no regex
    // match.
    if (rule.regex && lists(rule) && re2::RE2::PartialMatch(element, *rule.regex)) return true;
  }
  return false;
}

// An empty set spares the hash of the name.
bool contains(const NameSet& set, std::string_view name) { return !set.empty() && set.contains(name); }

bool map_lists(const TextMap<NameSet>& map, std::string_view element, std::string_view prop) {
  if (map.empty()) return false;
  auto it = map.find(element);
  return it != map.end() && it->second.contains(prop);
}

bool is_condition_key(const JsxMatchers& block, std::string_view key) {
  // front() on an empty string is undefined, so the empty key is settled before the tests below.
  // Those accept "base", "@media print", "_hover" and "&:hover" by form, and other keys by the
  // block's own sets.
  if (key.empty()) return contains(block.known_conditions, key) || block.breakpoint_conditions.contains(key);
  return key == "base" || key.front() == '@' || key.front() == '_' || key.find('&') != std::string_view::npos ||
         contains(block.known_conditions, key) || block.breakpoint_conditions.contains(key);
}

}  // namespace

// Has to run again after any change to the four lists. The lookups trust a non-null set, so an old
// one would keep answering for the previous expressions.
void rebuild_matchers(JsxMatchers& block) {
  block.element_pattern_set = build_regex_set(block.element_patterns);
  block.element_prop_rule_set = build_regex_set(rule_expressions(block.element_prop_rules));
  block.strict_pattern_set = build_regex_set(block.strict_patterns);
  block.blocked_prop_rule_set = build_regex_set(rule_expressions(block.blocked_prop_rules));
}

bool is_configured_element_name(const JsxMatchers& block, std::string_view name) {
  return contains(block.element_names, name) || any_matches(block.element_pattern_set, block.element_patterns, name);
}

bool matches_style_element_name(const JsxMatchers& block, std::string_view name, bool allow_capitalized) {
  if (is_configured_element_name(block, name)) return true;
  // Just the ASCII letters A to Z count as capitals here.
  return allow_capitalized && !name.empty() && name.front() >= 'A' && name.front() <= 'Z';
}

bool is_css_like_prop(std::string_view prop) {
  // Accepts "css", "inputCss" and the bare "Css". The size test comes first because substr throws
  // when the unsigned start position wraps round past the end.
  return prop == "css" || (prop.size() >= 3 && prop.substr(prop.size() - 3) == "Css");
}

bool is_custom_or_nested_key(std::string_view prop) {
  return prop.starts_with("--") || prop.find_first_of("&@") != std::string_view::npos;
}

// The order sets the priority. A block on the prop beats everything; a listing by element name
// comes next and holds for strict elements too; a strict element then accepts just what its
// matching rules list. The style mode is consulted only for elements that are not strict.
bool is_jsx_style_prop(const JsxMatchers& block, std::string_view element, std::string_view prop) {
  if (map_lists(block.blocked_props, element, prop) ||
      rule_lists_prop(block.blocked_prop_rule_set, block.blocked_prop_rules, element, prop))
    return false;
  if (map_lists(block.element_props, element, prop)) return true;
  const bool own = rule_lists_prop(block.element_prop_rule_set, block.element_prop_rules, element, prop);
  if (contains(block.strict_elements, element) || any_matches(block.strict_pattern_set, block.strict_patterns, element))
    return own;
  // The runtime factory styles a `css` prop, custom properties and nested
  // selector or at-rule keys in every mode: so does the stylesheet.
  switch (block.style_props_mode) {
    case JsxStyleProps::None: return own || prop == "css" || is_custom_or_nested_key(prop);
    case JsxStyleProps::Minimal: return own || is_css_like_prop(prop) || is_custom_or_nested_key(prop);
    case JsxStyleProps::All: break;
  }
  // In the All mode an empty style_prop_names accepts every prop that gets this far.
  return block.style_prop_names.empty() || own || contains(block.style_prop_names, prop) || is_css_property(prop) ||
         is_css_like_prop(prop) || block.breakpoint_conditions.contains(prop);
}

std::optional<TagRuleMatch> find_tag_rule(const JsxMatchers& block, std::string_view element,
                                          std::optional<std::string_view> module) {
  // Walks backwards, so the last rule that fits wins. A rule without `tag` or `from` leaves that
  // side open, but one with `from` cannot fit when the module is unknown.
  for (auto it = block.tag_rules.rbegin(); it != block.tag_rules.rend(); ++it) {
    const MatchTagRule& rule = *it;
    if (rule.tag && !name_matcher_matches(*rule.tag, element)) continue;
    if (rule.from && (!module || !name_matcher_matches(*rule.from, *module))) continue;
    // The result points at the rule's own props, so it is valid only while block.tag_rules stays
    // alive and unchanged.
    return TagRuleMatch{rule.keep, &rule.props};
  }
  return std::nullopt;
}

// Deeper than the nesting bound, a value is not taken for condition data. The
// walk keeps its own stack: style values come from source files, and the
// native frames of a recursive walk are large in instrumented builds.
bool is_condition_shaped(const JsxMatchers& block, const literal::LiteralValue& value) {
  using Kind = literal::LiteralValue::Kind;
  if (value.depth() > kMaxNestingDepth) return false;
  std::vector<const literal::LiteralValue*> pending{&value};
  while (!pending.empty()) {
    const literal::LiteralValue& v = *pending.back();
    pending.pop_back();
    switch (v.kind()) {
      case Kind::Object:
        for (const literal::LiteralEntry& entry : v.entries()) {
          if (!is_condition_key(block, entry.key)) return false;
          pending.push_back(&entry.value);
        }
        break;
      case Kind::Array:
        for (const literal::LiteralValue& item : v.items()) {
          if (item.is_array()) return false;
          pending.push_back(&item);
        }
        break;
      case Kind::Conditional:
        for (const literal::LiteralValue& branch : v.branches()) pending.push_back(&branch);
        break;
      default: break;
    }
  }
  return true;
}

bool keeps_style_entry(const JsxMatchers& block, std::string_view key, const literal::LiteralValue& value) {
  // For these keys the value is not examined. For any other key the value decides, so an unknown
  // key with a plain value is kept, and one with an object is kept only if that object is made of
  // conditions.
  if (is_css_like_prop(key) || is_condition_key(block, key)) return true;
  return is_condition_shaped(block, value);
}

void retain_style_entries(const JsxMatchers& block, literal::LiteralValue& value) {
  if (!value.is_object() || value.entries().empty()) return;
  // A first pass without changes leaves the value untouched in the case where nothing is to be
  // dropped.
  bool all_kept = std::all_of(value.entries().begin(), value.entries().end(),
                              [&](const literal::LiteralEntry& e) { return keeps_style_entry(block, e.key, e.value); });
  if (all_kept) return;
  // Taking the entries moves them out of `value`, so it must be assigned again at the end. Kept
  // entries stay in their order, and each is tested before it is moved.
  std::vector<literal::LiteralEntry> entries = std::move(value).take_entries();
  std::vector<literal::LiteralEntry> kept;
  kept.reserve(entries.size());
  for (literal::LiteralEntry& entry : entries) {
    if (keeps_style_entry(block, entry.key, entry.value)) kept.push_back(std::move(entry));
  }
  value = literal::LiteralValue::object(std::move(kept));
}

void retain_style_props(EvalProperties& properties, const JsxMatchers& block, std::string_view element) {
  // Props are judged by key alone; their values play no part.
  std::erase_if(properties, [&](const EvalProperty& p) { return !is_jsx_style_prop(block, element, p.key); });
}

// An empty name set removes every property.
void retain_props_in_set(EvalProperties& properties, const NameSet& names) {
  std::erase_if(properties, [&](const EvalProperty& p) { return !names.contains(p.key); });
}

void drop_reserved_element_props(EvalProperties& properties) {
  // React handles `key`, `ref` and `children` itself, so they are not style data. The match is
  // exact and case-sensitive.
  std::erase_if(properties,
                [](const EvalProperty& p) { return p.key == "key" || p.key == "ref" || p.key == "children"; });
}

}  // namespace korvo::extractor
