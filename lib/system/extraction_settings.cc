/*
 * Turns configured patterns, recipes and tag rules into the records and matchers that style
 * extraction works with. The entries of a `jsx` list are split: text becomes element names, while
 * regex entries are compiled, and one that does not compile ends the work with an error. Finished
 * pattern and recipe records are then merged into one extractor configuration. Patterns are
 * entered before recipes there, so an element name used by both ends up with the recipe kind but
 * accepts the props of both.
 */
#include "lib/system/extraction_settings.h"

#include <memory>
#include <utility>

#include "lib/shared/css_properties.h"
#include "lib/shared/js_regex.h"
#include "lib/shared/text.h"

namespace korvo::system {
namespace {

using config::JsxSpecifier;
using config::SerializedRegex;
using extractor::NameSet;

// Writes the expression in JavaScript form for error messages: source "a" with flags "x" gives
// /a/x.
std::string regex_text(const SerializedRegex& regex) { return "/" + regex.source + "/" + regex.flags; }

std::string capitalized(std::string_view text) { return capitalize(text).str(); }

}  // namespace

std::vector<std::string> collect_jsx_names(std::string_view name, std::span<const JsxSpecifier> jsx) {
  std::vector<std::string> names;
  for (const JsxSpecifier& specifier : jsx) {
    if (const auto* text = std::get_if<std::string>(&specifier)) names.push_back(*text);
  }
  // Expressions do not count as names, so a list holding nothing else still gets the default:
  // "button" with one regex entry gives "Button".
  if (names.empty()) names.push_back(capitalized(name));
  return names;
}

std::vector<std::string> collect_slot_recipe_jsx_names(std::string_view name, std::span<const JsxSpecifier> jsx,
                                                       std::span<const std::string> slots) {
  std::vector<std::string> names = collect_jsx_names(name, jsx);
  // Part names are built from the recipe's own name even when `jsx` names other elements: "card"
  // with the entry "Btn" and the slot "header" gives Btn, Card.Header and CardHeader.
  const std::string recipe = capitalized(name);
  bool has_root = false;
  for (const std::string& slot : slots) {
    const std::string part = capitalized(slot);
    names.push_back(recipe + "." + part);
    names.push_back(recipe + part);
    has_root = has_root || slot == "root";
  }
  // A "root" slot has already produced this pair in the loop; adding it again would list both
  // names twice.
  if (!has_root) {
    names.push_back(recipe + ".Root");
    names.push_back(recipe + "Root");
  }
  return names;
}

SystemOr<std::vector<SharedRegex>> compile_regex_matchers(std::span<const JsxSpecifier> jsx,
                                                          std::string_view location) {
  std::vector<SharedRegex> out;
  for (size_t i = 0; i < jsx.size(); ++i) {
    const auto* regex = std::get_if<SerializedRegex>(&jsx[i]);
    // Entries of another kind are passed over before compiling, so an invalid source in one of
    // them causes no error.
    if (regex == nullptr || regex->kind != "regex") continue;
    std::unique_ptr<re2::RE2> compiled = js_regex_to_pattern(regex->source, regex->flags);
    // The position counts every entry of the list, text included: for ["A", /a/x] the error
    // reports 1.
    if (!compiled) return SystemError::regex(std::string(location), regex_text(*regex), static_cast<uint32_t>(i));
    out.push_back(std::move(compiled));
  }
  return out;
}

SystemOr<extractor::TagMatcher> compile_match_tag_specifier(const JsxSpecifier& specifier, uint32_t index) {
  if (const auto* text = std::get_if<std::string>(&specifier)) return extractor::TagMatcher(*text);
  // Text has returned above, so this is the expression form. Unlike compile_regex_matchers, `kind`
  // is not looked at, and the source is compiled whatever it says.
  const auto& regex = std::get<SerializedRegex>(specifier);
  std::unique_ptr<re2::RE2> compiled = js_regex_to_pattern(regex.source, regex.flags);
  if (!compiled) return SystemError::regex("jsxMatchTag", regex_text(regex), index);
  return extractor::TagMatcher(SharedRegex(std::move(compiled)));
}

SystemOr<extractor::MatchTagRule> compile_jsx_match_tag_rule(const config::JsxMatchTagRule& rule, uint32_t index) {
  const std::string path = "jsxMatchTag[" + std::to_string(index) + "]";
  // Both checks on the rule's shape come before compiling, so a rule that also has a bad
  // expression reports its shape first.
  if (!rule.tag && !rule.from) return SystemError::config(path + " needs `tag` or `from`");
  if (rule.props && rule.ignore) return SystemError::config(path + " can't set both `props` and `ignore`");
  extractor::MatchTagRule out;
  out.keep = !rule.ignore;
  // Left null when `props` is not configured, which keeps that case apart from a configured but
  // empty list. Repeated names collapse in the set.
  if (rule.props) out.props = std::make_shared<const NameSet>(rule.props->begin(), rule.props->end());
  if (rule.tag) {
    auto tag = compile_match_tag_specifier(*rule.tag, index);
    if (!tag) return std::move(tag).error();
    out.tag = std::move(tag).value();
  }
  if (rule.from) {
    auto from = compile_match_tag_specifier(*rule.from, index);
    if (!from) return std::move(from).error();
    out.from = std::move(from).value();
  }
  return out;
}

SystemOr<std::vector<extractor::MatchTagRule>> compile_jsx_match_tag_rules(
    std::span<const config::JsxMatchTagRule> rules) {
  std::vector<extractor::MatchTagRule> out;
  out.reserve(rules.size());
  for (size_t i = 0; i < rules.size(); ++i) {
    // The position goes along so that an error can point at its rule, such as jsxMatchTag[1]. The
    // first failing rule ends the loop and the rules compiled so far are dropped.
    auto rule = compile_jsx_match_tag_rule(rules[i], static_cast<uint32_t>(i));
    if (!rule) return std::move(rule).error();
    out.push_back(std::move(rule).value());
  }
  return out;
}

SystemOr<PatternDefinition> next_pattern_definition(std::string_view name, const config::PatternConfig& pattern) {
  PatternDefinition out;
  out.name = name;
  // This name is present whatever `jsx` holds, whereas for recipes text entries replace the
  // default: the pattern "stack" with the entry "VStack" gives Stack and VStack.
  out.jsx_element_names.push_back(pattern.jsx_name ? *pattern.jsx_name : capitalized(name));
  for (const JsxSpecifier& specifier : pattern.jsx) {
    if (const auto* text = std::get_if<std::string>(&specifier)) out.jsx_element_names.push_back(*text);
  }
  auto regexes = compile_regex_matchers(pattern.jsx, "patterns." + std::string(name) + ".jsx");
  if (!regexes) return std::move(regexes).error();
  out.jsx_element_regexes = std::move(regexes).value();
  out.property_names.reserve(pattern.properties.size());
  for (const auto& [property, config] : pattern.properties) {
    out.property_names.push_back(property);
    // A property without a type is recorded as false, so each configured property has an entry.
    out.property_kinds.emplace(property, config.type && (*config.type == "token" || *config.type == "property"));
  }
  out.blocklist = pattern.blocklist;
  if (pattern.default_values) {
    const Json& defaults = *pattern.default_values;
    // The lookup of "kind" comes last, once the value is known to be an object that has the key;
    // arrays and numbers are thus taken as plain defaults.
    const bool callback = defaults.is_object() && defaults.contains("kind") && defaults["kind"] == "js-callback";
    // A callback marker holds no values to convert, so `defaults` stays unset for it.
    if (!callback) out.defaults = literal::literal_from_json_value(defaults);
  }
  out.has_transform = pattern.transform.has_value();
  out.strict = pattern.strict;
  return out;
}

void add_matcher_names(extractor::JsxMatchers& block, std::span<const std::string> names,
                       std::span<const SharedRegex> regexes, std::span<const std::string> props) {
  for (const std::string& name : names) block.element_names.insert(name);
  for (const SharedRegex& regex : regexes) block.element_patterns.push_back(regex);
  // Without props the names still match, but they get no entry in `element_props`, so a reader
  // must allow for a missing name.
  if (props.empty()) return;
  auto accepted = std::make_shared<const NameSet>(props.begin(), props.end());
  // Inserts instead of assigning, because a pattern and a recipe may share an element name: "gap"
  // from one and "size" from the other must both be accepted.
  for (const std::string& name : names) block.element_props[name].insert(accepted->begin(), accepted->end());
  // The rules for expressions are not merged; each is appended and points to the one shared set.
  for (const SharedRegex& regex : regexes) block.element_prop_rules.push_back({regex, accepted});
}

NameSet known_css_properties(const utility::UtilityRegistry& registry, const utility::ConditionSet& conditions) {
  const auto builtin = korvo::known_css_properties();
  NameSet names;
  names.reserve(builtin.size() + registry.utilities.size() + registry.shorthands.size());
  for (std::string_view name : builtin) names.emplace(name);
  for (const auto& [name, entry] : registry.utilities) names.insert(name);
  // With shorthands off their names are left out, although the reservation above still counts
  // them.
  if (registry.shorthands_enabled) {
    for (const auto& [name, target] : registry.shorthands) names.insert(name);
  }
  // "base" too: the runtime's prop test styles every condition name.
  for (const std::string& name : conditions) names.insert(name);
  return names;
}

NameSet default_css_function_names() {
  return NameSet{"css", "cva", "sva", "viewTransition", "positionTry", "keyframes", "firstThatWorks"};
}

NameSet single_name_set(std::string_view name) { return NameSet{std::string(name)}; }

// Takes the input by value because the tag rules and the token dictionary are moved out of it. Its
// spans and references still point to the caller's data, which must stay alive during the call.
extractor::ExtractorConfig build_extraction_settings(ExtractionSettingsInput input) {
  const config::UserConfig& config = input.config;
  // Used when no import map is configured; it must live as long as `modules`, which may refer to
  // it.
  const config::ImportMap empty_map;
  const config::ImportMap& modules = config.import_map ? *config.import_map : empty_map;

  extractor::ExtractorConfig out;
  for (const PatternDefinition& pattern : input.patterns) {
    for (const std::string& name : pattern.jsx_element_names) out.jsx_kinds[name] = extractor::JsxKind::Pattern;
  }
  // Recipes follow patterns because the assignment overwrites: a name entered as Pattern above
  // becomes Recipe here.
  for (const PreparedRecipe& recipe : input.recipes) {
    for (const std::string& name : recipe.jsx_names) out.jsx_kinds[name] = extractor::JsxKind::Recipe;
  }
  for (const PreparedSlotRecipe& recipe : input.slot_recipes) {
    for (const std::string& name : recipe.jsx_names) out.jsx_kinds[name] = extractor::JsxKind::Recipe;
  }
  out.css = {modules.css, default_css_function_names()};
  out.recipe = {modules.recipe, std::nullopt};
  out.pattern = {modules.pattern, std::nullopt};
  out.tokens = {modules.tokens, single_name_set("token")};
  out.jsx = extractor::Matcher{modules.jsx, NameSet(input.jsx_names.begin(), input.jsx_names.end())};
  out.jsx_factories = std::vector<std::string>{std::string(input.jsx_factory)};

  extractor::JsxMatchers block;
  for (const PatternDefinition& pattern : input.patterns) {
    add_matcher_names(block, pattern.jsx_element_names, pattern.jsx_element_regexes, pattern.property_names);
    if (pattern.strict) {
      block.strict_elements.insert(pattern.jsx_element_names.begin(), pattern.jsx_element_names.end());
      block.strict_patterns.insert(block.strict_patterns.end(), pattern.jsx_element_regexes.begin(),
                                   pattern.jsx_element_regexes.end());
    }
    if (!pattern.blocklist.empty()) {
      auto blocked = std::make_shared<const NameSet>(pattern.blocklist.begin(), pattern.blocklist.end());
      for (const std::string& name : pattern.jsx_element_names) {
        // Two patterns with the same element name block the union of their lists.
        block.blocked_props[name].insert(blocked->begin(), blocked->end());
      }
      for (const SharedRegex& regex : pattern.jsx_element_regexes) block.blocked_prop_rules.push_back({regex, blocked});
    }
  }
  for (const PreparedRecipe& recipe : input.recipes) {
    // The variant names of a recipe are the props its elements accept, so a recipe with the
    // variant "size" adds "size" to each of its names.
    add_matcher_names(block, recipe.jsx_names, recipe.jsx_regexes, recipe.variant_names);
  }
  for (const PreparedSlotRecipe& recipe : input.slot_recipes) {
    add_matcher_names(block, recipe.jsx_names, recipe.jsx_regexes, recipe.variant_names);
  }
  block.tag_rules = std::move(input.tag_rules);
  block.style_prop_names = known_css_properties(input.registry, input.conditions);
  block.known_conditions = NameSet(input.conditions.begin(), input.conditions.end());
  block.breakpoint_conditions = config.theme.breakpoint_conditions;
  // Without this setting the mode stays at the default of JsxMatchers.
  if (config.jsx_style_props) {
    switch (*config.jsx_style_props) {
      case config::JsxStyleProps::kAll: block.style_props_mode = extractor::JsxStyleProps::All; break;
      case config::JsxStyleProps::kMinimal: block.style_props_mode = extractor::JsxStyleProps::Minimal; break;
      case config::JsxStyleProps::kNone: block.style_props_mode = extractor::JsxStyleProps::None; break;
    }
  }
  // A factory component's default props count when they are style props.
  out.prop_names = block.style_prop_names;

  // An empty prefix leaves the field unset instead of storing an empty string.
  if (!input.class_prefix.empty()) out.name_prefix = std::string(input.class_prefix);
  if (config.jsx_framework) {
    const config::JsxFramework& framework = *config.jsx_framework;
    // Kind and name are both tested, so either one is enough to recognise the framework.
    const bool class_attribute = framework.kind == config::JsxFrameworkKind::kSolid ||
                                 framework.kind == config::JsxFrameworkKind::kVue || framework.name == "solid" ||
                                 framework.name == "vue";
    // The framework's runtime reads both class props; the transform joins them as it does.
    if (class_attribute) {
      out.class_attribute = "class";
      out.joined_class_attribute = "className";
    }
    // Here `class_attribute` keeps its default and "class" is the joined one, the reverse of the
    // case above.
    if (framework.kind == config::JsxFrameworkKind::kPreact || framework.name == "preact") {
      out.joined_class_attribute = "class";
    }
  }
  out.token_dictionary = std::move(input.tokens);
  out.jsx_enabled = config.jsx_framework.has_value();
  // The block is given away last, after its style prop names have been copied into `prop_names`.
  return extractor::set_matchers(std::move(out), std::move(block));
}

}  // namespace korvo::system
