/*
 * Expands static CSS requests from the configuration into single-value calls and feeds them to the
 * encoders. On the pattern path a rule becomes pairs of a property and its values; each value is
 * merged with the pattern's defaults, passed to the host if there is one, wrapped in conditions
 * and encoded into a sink. The recipe path first gathers rules by recipe name, then encodes
 * one-variant props objects into the caller's usage. Both paths treat "*" as a wildcard and keep a
 * "base" entry beside the conditional ones. The system and the config are only read.
 */
#include "lib/system/static_css.h"

#include <algorithm>
#include <map>
#include <utility>

#include "lib/config/model_queries.h"
#include "lib/encoder/encode.h"
#include "lib/system/atom_order.h"
#include "lib/tokens/category.h"

namespace korvo::system {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;

// A value already in the list is dropped, so the first occurrence fixes the position: "2", "4",
// "2" becomes "2", "4".
void push_unique(std::vector<std::string>& list, std::string value) {
  if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(std::move(value));
}

// (property, values) of one object rule's `properties`, in their order.
std::vector<std::pair<std::string, std::vector<std::string>>> rule_properties(const System& system,
                                                                              const config::PatternConfig& pattern,
                                                                              const Json& properties) {
  std::vector<std::pair<std::string, std::vector<std::string>>> items;
  if (pattern.properties.empty() || !properties.is_object()) return items;
  for (auto it = properties.begin(); it != properties.end(); ++it) {
    const auto config = pattern.properties.find(it.key());
    // A property that the pattern does not declare is skipped without a diagnostic.
    if (config == pattern.properties.end()) continue;
    std::vector<std::string> given;
    if (it.value().is_array()) {
      given = config::collect_string_entries(it.value());
    } else if (it.value().is_string()) {
      given.push_back(it.value().get<std::string>());
    }
    std::vector<std::string> values;
    for (std::string& value : given) {
      // The wildcard expands in place and shares the duplicate check with listed values. If the
      // property stands for "1" and "2", then ["*", "9", "1"] gives "1", "2", "9".
      if (value == "*") {
        for (std::string& all : property_all_values(system, config->second)) push_unique(values, std::move(all));
      } else {
        push_unique(values, std::move(value));
      }
    }
    // A value that is neither an array nor a string leaves an empty list here, which later leads
    // to no calls.
    items.emplace_back(it.key(), std::move(values));
  }
  return items;
}

// Each entry's value under "base" and under every condition.
LiteralValue with_conditions(const LiteralValue& style, std::span<const std::string> conditions,
                             const config::UserConfig& config) {
  // With the conditions "_hover" and "focus", {gap: "2"} becomes {gap: {base: "2", _hover: "2",
  // _focus: "2"}}. Only top-level entries are wrapped; a nested object is placed whole under each
  // condition.
  std::vector<LiteralEntry> entries;
  entries.reserve(style.entries().size());
  for (const LiteralEntry& entry : style.entries()) {
    std::vector<LiteralEntry> by_condition;
    by_condition.reserve(conditions.size() + 1);
    by_condition.push_back({"base", entry.value});
    for (const std::string& condition : conditions) {
      // A name the config does not accept as a condition key gets a leading underscore, so "focus"
      // turns into "_focus", while "@media print" stays as written.
      std::string key = config::is_condition_key(config, condition) ? condition : "_" + condition;
      by_condition.push_back({std::move(key), entry.value});
    }
    entries.push_back({entry.key, LiteralValue::object(std::move(by_condition))});
  }
  return LiteralValue::object(std::move(entries));
}

// "base" is left out because the code that wraps values in conditions adds that entry itself;
// keeping it would put the key into the object twice.
std::vector<std::string> responsive_names(const System& system) {
  std::vector<std::string> out;
  for (const std::string& name : system.breakpoint_names) {
    if (name != "base") out.push_back(name);
  }
  return out;
}

// ---- Recipes.

using ValueTable = std::vector<std::pair<std::string, std::vector<std::string>>>;

// Serves plain and slot recipes alike, since it needs just the name and the values of a variant.
// Variants keep their order, but value names are sorted, so "sm" and "lg" are listed as "lg",
// "sm".
template <class Tables>
ValueTable value_table(const Tables& variants) {
  ValueTable table;
  table.reserve(variants.size());
  for (const auto& variant : variants) {
    std::vector<std::string> names;
    names.reserve(variant.values.size());
    for (const auto& [name, value] : variant.values) names.push_back(name);
    std::sort(names.begin(), names.end());
    table.emplace_back(variant.name, std::move(names));
  }
  return table;
}

// The result points into the table, so it is valid only while the table is neither changed nor
// destroyed. Null means the table has no such variant.
const std::vector<std::string>* values_of(const ValueTable& table, std::string_view variant) {
  for (const auto& [name, values] : table) {
    if (name == variant) return &values;
  }
  return nullptr;
}

// Null adds nothing, so a rule like {"nope": "*"} selects no value when the recipe has no variant
// "nope".
void append_all_values(const std::vector<std::string>* values, std::vector<LiteralValue>& out) {
  if (values == nullptr) return;
  for (const std::string& value : *values) out.push_back(LiteralValue::string(value));
}

LiteralValue single_prop(std::string_view variant, LiteralValue value) {
  std::vector<LiteralEntry> entries;
  entries.push_back({std::string(variant), std::move(value)});
  return LiteralValue::object(std::move(entries));
}

// The props objects of one object rule, in order.
void object_rule_props(const LiteralValue& rule, const ValueTable& table, std::span<const std::string> responsive,
                       const config::UserConfig& config, std::vector<LiteralValue>& out) {
  std::vector<std::string> conditions;
  bool responsive_flag = false;
  // The modifiers are collected in a pass of their own because they apply to the whole rule,
  // wherever their keys stand among the variants. If either key occurs again, the later entry
  // replaces the earlier one.
  for (const LiteralEntry& entry : rule.entries()) {
    if (entry.key == "conditions") {
      conditions.clear();
      if (entry.value.is_array()) {
        for (const LiteralValue& item : entry.value.items()) {
          if (item.is_string()) conditions.emplace_back(item.as_string());
        }
      } else if (entry.value.is_string()) {
        conditions.emplace_back(entry.value.as_string());
      }
    } else if (entry.key == "responsive") {
      responsive_flag = entry.value.is_bool() && entry.value.as_bool();
    }
  }
  // Breakpoints are added only after the pass, so a "conditions" entry that follows "responsive"
  // cannot clear them.
  if (responsive_flag) conditions.insert(conditions.end(), responsive.begin(), responsive.end());
  for (const LiteralEntry& entry : rule.entries()) {
    // These two keys are reserved in an object rule: they are never taken for variant names.
    if (entry.key == "conditions" || entry.key == "responsive") continue;
    std::vector<LiteralValue> selected;
    const LiteralValue& value = entry.value;
    if (value.is_string() && value.as_string() == "*") {
      append_all_values(values_of(table, entry.key), selected);
    } else if (value.is_bool() && value.as_bool()) {
      selected.push_back(LiteralValue::string("true"));
    } else if (value.is_array()) {
      for (const LiteralValue& item : value.items()) {
        if (item.is_string() && item.as_string() == "*") {
          append_all_values(values_of(table, entry.key), selected);
        } else {
          // Items are passed on unchanged, so a true inside an array stays a boolean here, unlike
          // a true given directly.
          selected.push_back(item);
        }
      }
    } else {
      selected.push_back(value);
    }
    for (LiteralValue& v : selected) {
      // Without conditions the value can be moved, as nothing needs it afterwards; below it is
      // copied for "base" and for each condition. The rule {"size": ["sm", "lg"], "conditions":
      // ["hover"]} thus gives two props objects, the first being {size: {base: "sm", _hover:
      // "sm"}}.
      if (conditions.empty()) {
        out.push_back(single_prop(entry.key, std::move(v)));
        continue;
      }
      std::vector<LiteralEntry> by_condition;
      by_condition.reserve(conditions.size() + 1);
      by_condition.push_back({"base", v});
      for (const std::string& condition : conditions) {
        by_condition.push_back({config::is_condition_key(config, condition) ? condition : "_" + condition, v});
      }
      out.push_back(single_prop(entry.key, LiteralValue::object(std::move(by_condition))));
    }
  }
}

}  // namespace

std::vector<std::string> property_all_values(const System& system, const config::PatternPropertyConfig& property) {
  // A missing type becomes an empty view, which matches none of the names below and so yields no
  // values. The view and the pointer refer into `property` and must not outlive it.
  const std::string_view type = property.type ? std::string_view(*property.type) : std::string_view();
  const Json* value = property.value ? &*property.value : nullptr;
  if (type == "enum") {
    if (value != nullptr && value->is_array()) return config::collect_string_entries(*value);
    return {};
  }
  if (type == "token") {
    const auto& dictionary = system.extractor.token_dictionary;
    if (value == nullptr || !value->is_string() || !dictionary) return {};
    // For a token property the value names the category, and the result is the list of key names
    // the dictionary holds for it.
    const tokens::CategoryIndex* category =
        dictionary->category_index(tokens::parse_token_category(value->get<std::string>()));
    if (category == nullptr) return {};
    std::vector<std::string> names;
    names.reserve(category->key_index.size());
    for (const auto& [name, index] : category->key_index) names.emplace_back(name);
    // Sorting makes the result independent of the iteration order of the index.
    std::sort(names.begin(), names.end());
    return names;
  }
  if (type == "boolean") return {"true", "false"};
  if (type == "property") {
    std::string name;
    // An explicit `property` takes precedence; `value` supplies the name only when that is absent.
    if (property.property) {
      name = *property.property;
    } else if (value != nullptr && value->is_string()) {
      name = value->get<std::string>();
    }
    const utility::UtilityRegistry* registry = system.utilities();
    if (name.empty() || registry == nullptr) return {};
    return utility::utility_value_names(*registry, name);
  }
  return {};
}

std::vector<encoder::Atom> static_css_patterns(const System& system, const config::UserConfig& config,
                                               PatternTransformHost* host, Diagnostics& diagnostics) {
  const Json& static_css = config.static_css;
  if (!static_css.is_object()) return {};
  const auto patterns_it = static_css.find("patterns");
  if (patterns_it == static_css.end() || !patterns_it->is_object() || patterns_it->empty()) return {};
  const Json& patterns = *patterns_it;
  const std::vector<std::string> responsive = responsive_names(system);

  encoder::AtomSink sink;
  // The system is const, so an empty name can be removed only from a copy, which the sink then
  // owns. Otherwise the sink borrows the system's set, which has to outlive it; the sink is used
  // up before this function returns.
  if (system.condition_set.contains("")) {
    utility::ConditionSet conditions = system.condition_set;
    conditions.erase("");
    sink.conditions = encoder::ConditionNames(std::move(conditions));
  } else {
    sink.conditions = encoder::ConditionNames::borrow(system.condition_set);
  }
  const encoder::EncodeContext context{system.breakpoint_names, system.utilities(), true};

  for (auto it = patterns.begin(); it != patterns.end(); ++it) {
    const std::string& key = it.key();
    const auto pattern = config.patterns.find(key);
    if (pattern == config.patterns.end()) {
      diagnostics.push_back(Diagnostic::warning(std::string(kStaticCssPatternUnknown),
                                                "staticCss.patterns references unknown pattern \"" + key + "\""));
      continue;
    }
    // Checked once per pattern, ahead of its rules, so several rules still give one warning.
    // Patterns without a transform carry on without a host.
    if (host == nullptr && pattern->second.transform) {
      diagnostics.push_back(Diagnostic::warning(
          std::string(kStaticCssPatternMissingTransform),
          "staticCss.patterns.\"" + key + "\" declares a transform but no pattern_transform callback was provided"));
      continue;
    }
    if (!it.value().is_array()) continue;
    const PatternTableEntry* entry = pattern_table_lookup(system.pattern_table, key);
    for (const Json& rule : it.value()) {
      std::vector<std::string> conditions;
      std::vector<std::pair<std::string, std::vector<std::string>>> items;
      if (rule.is_object()) {
        const auto properties = rule.find("properties");
        if (properties == rule.end() || !properties->is_object()) continue;
        if (const auto c = rule.find("conditions"); c != rule.end() && c->is_array()) {
          conditions = config::collect_string_entries(*c);
        }
        if (const auto r = rule.find("responsive"); r != rule.end() && r->is_boolean() && r->get<bool>()) {
          conditions.insert(conditions.end(), responsive.begin(), responsive.end());
        }
        items = rule_properties(system, pattern->second, *properties);
      } else if (rule.is_string() && rule.get<std::string>() == "*") {
        // The bare wildcard covers each declared property and leaves `conditions` empty, so its
        // values are encoded without extra conditions.
        for (const auto& [name, property] : pattern->second.properties) {
          items.emplace_back(name, property_all_values(system, property));
        }
      } else {
        continue;
      }
      // Each value gets a call of its own; values of different properties are not combined. With
      // gap "2" and "4" and flag "true" there are three calls, not two.
      for (const auto& [property, values] : items) {
        for (const std::string& value : values) {
          const LiteralValue props = single_prop(property, LiteralValue::string(value));
          auto [name, merged] = pattern_defaults(system.pattern_table, key, props);
          std::optional<LiteralValue> style;
          // A given host is also asked about patterns that have no transform. A diagnostic costs
          // this one value, a literal becomes the style, and any other outcome leaves `style`
          // empty for the check below.
          if (host != nullptr) {
            TransformOutcome outcome = host->transform(name, merged);
            if (auto* failure = std::get_if<Diagnostic>(&outcome)) {
              diagnostics.push_back(std::move(*failure));
              continue;
            }
            if (auto* given = std::get_if<LiteralValue>(&outcome)) style = std::move(*given);
          }
          if (!style) {
            // An empty answer has two meanings. If the table says the pattern has a transform, its
            // props are not a style and the value yields nothing; otherwise the merged props are
            // the style.
            if (entry != nullptr && entry->has_transform) continue;
            style = std::move(merged);
          }
          // Conditions come after the transform, so the host sees plain values and the properties
          // it returns are the ones wrapped. A style that is not an object is encoded as it is.
          if (!conditions.empty() && style->is_object()) style = with_conditions(*style, conditions, config);
          encoder::encode_atoms(sink, *style, context);
        }
      }
    }
  }
  std::vector<encoder::Atom> atoms = encoder::collect_atoms_from_set(encoder::take_encoded_atoms(std::move(sink)));
  // The total order makes the result the same whatever order the set hands its atoms over in.
  std::sort(atoms.begin(), atoms.end(), atom_total_less);
  return atoms;
}

// A null also counts as one rule. For `static_css_recipes` it selects no variant, so a recipe
// requested with null gets its base only.
std::vector<LiteralValue> rules_from_json(const Json& value) {
  std::vector<LiteralValue> rules;
  if (value.is_array()) {
    rules.reserve(value.size());
    for (const Json& item : value) rules.push_back(literal::literal_from_json_ref(item));
  } else {
    rules.push_back(literal::literal_from_json_ref(value));
  }
  return rules;
}

void static_css_recipes(const System& system, EncodedRecipes& usage, const config::UserConfig& config) {
  // Keyed by recipe name, so a later request for the same recipe replaces the earlier one, and
  // recipes are handled in name order.
  std::map<std::string, std::vector<LiteralValue>, std::less<>> requests;
  bool wildcard = false;
  bool requested = false;
  if (config.static_css.is_object()) {
    if (const auto recipes = config.static_css.find("recipes"); recipes != config.static_css.end()) {
      // Set for whatever value the key has. One that is neither "*" nor an object gets past the
      // early return below but adds no request.
      requested = true;
      if (recipes->is_string() && recipes->get<std::string>() == "*") {
        wildcard = true;
      } else if (recipes->is_object()) {
        for (auto it = recipes->begin(); it != recipes->end(); ++it) requests[it.key()] = rules_from_json(it.value());
      }
    }
  }
  auto has_own = [](const config::SortedMap<config::RecipeConfig>& map) {
    return std::any_of(map.begin(), map.end(), [](const auto& entry) { return !entry.second.static_css.is_null(); });
  };
  if (!requested && !has_own(config.theme.recipes) && !has_own(config.theme.slot_recipes)) return;
  auto add_own = [&](const config::SortedMap<config::RecipeConfig>& map) {
    // Assignment replaces the stored rules instead of adding to them. With the wildcard a recipe's
    // own rules are ignored; without it they win, so a configured {"tone": "*"} and an own
    // {"size": "sm"} leave just size "sm".
    for (const auto& [name, recipe] : map) {
      if (wildcard) {
        requests[name] = {LiteralValue::string("*")};
      } else if (!recipe.static_css.is_null()) {
        requests[name] = rules_from_json(recipe.static_css);
      }
    }
  };
  add_own(config.theme.recipes);
  add_own(config.theme.slot_recipes);
  const std::vector<std::string> responsive = responsive_names(system);
  const RecipeIndex& index = system.recipe_index;
  const LiteralValue empty = LiteralValue::object({});

  for (const auto& [name, rules] : requests) {
    ValueTable table;
    // Plain recipes are looked up first, so they take a name that both maps contain. A name in
    // neither map is skipped without a diagnostic.
    if (auto it = index.recipes.find(name); it != index.recipes.end()) {
      table = value_table(it->second.variants);
    } else if (auto slot = index.slot_recipes.find(name); slot != index.slot_recipes.end()) {
      table = value_table(slot->second.variants);
    } else {
      continue;
    }
    // The call with empty props comes before the rules, so a recipe is used even if its rule list
    // is empty or selects nothing.
    encode_recipe_usage(usage, index, name, empty, system.condition_set, system.breakpoint_names);
    std::vector<LiteralValue> props;
    for (const LiteralValue& rule : rules) {
      if (rule.is_string() && rule.as_string() == "*") {
        // Values are taken one variant at a time. Size with "lg" and "sm" plus tone with "red"
        // gives three props objects, not the two possible pairs.
        for (const auto& [variant, values] : table) {
          for (const std::string& value : values) props.push_back(single_prop(variant, LiteralValue::string(value)));
        }
      } else if (rule.is_object()) {
        object_rule_props(rule, table, responsive, config, props);
      }
    }
    for (const LiteralValue& p : props) {
      encode_recipe_usage(usage, index, name, p, system.condition_set, system.breakpoint_names);
    }
  }
}

}  // namespace korvo::system
