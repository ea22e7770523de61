/*
 * Turns the static CSS section of the configuration into a sorted list of atoms and reports names
 * in it that nothing defines. Recipe rules are only checked, whereas each CSS rule is expanded:
 * its conditions are normalised, wildcards are replaced by the utility's values, and each value
 * becomes a small style object for the encoder. The encoder collects the atoms in one sink, which
 * is emptied and sorted at the end. Unknown names lead to warnings and do not stop the expansion.
 */
#include "lib/stylesheet/static_css.h"

#include <algorithm>
#include <string>

#include "lib/config/model_queries.h"
#include "lib/config/range_conditions.h"
#include "lib/encoder/encode.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/css_properties.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/utility/token_references.h"

namespace korvo::stylesheet {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;

// Members of a rule that are never taken as CSS properties, whether the properties stand in a
// `properties` object or directly in the rule.
constexpr std::string_view kReservedMembers[] = {"recipes", "patterns", "properties", "conditions", "responsive"};

bool is_reserved(std::string_view key) {
  return std::find(std::begin(kReservedMembers), std::end(kReservedMembers), key) != std::end(kReservedMembers);
}

// Objects are followed recursively, but an array gives only the strings directly in it. For {"a":
// ["x", {"b": "y"}], "base": "z"} the result is just "x": the object inside the array and the
// `base` member are passed over. `depth` is shared by the whole recursion, and nesting beyond the
// limit is dropped without a diagnostic.
void value_strings(const Json& value, std::vector<std::string_view>& out, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  if (value.is_string()) {
    out.push_back(value.get_ref<const std::string&>());
  } else if (value.is_array()) {
    for (const Json& item : value) {
      if (item.is_string()) out.push_back(item.get_ref<const std::string&>());
    }
  } else if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {
      if (key == "base" || key == "conditions" || key == "responsive") continue;
      value_strings(item, out, depth);
    }
  }
}

// A plain recipe wins over a slot recipe of the same name. The pointer refers into `config` and is
// null when neither has the name.
const config::RecipeConfig* find_recipe(const config::UserConfig& config, std::string_view name) {
  if (auto it = config.theme.recipes.find(name); it != config.theme.recipes.end()) return &it->second;
  if (auto it = config.theme.slot_recipes.find(name); it != config.theme.slot_recipes.end()) return &it->second;
  return nullptr;
}

void check_recipes(const config::UserConfig& config, const Json& recipes, Diagnostics& diagnostics) {
  for (const auto& [name, rules] : recipes.items()) {
    const config::RecipeConfig* recipe = find_recipe(config, name);
    if (recipe == nullptr) {
      diagnostics.push_back(Diagnostic::warning("static_css_recipe_unknown",
                                                "staticCss.recipes references unknown recipe `" + name + "`"));
      continue;
    }
    // A recipe's entry may be one rule or an array of rules; a single one is put in a list so that
    // one loop serves both.
    std::vector<const Json*> list;
    if (rules.is_array()) {
      for (const Json& r : rules) list.push_back(&r);
    } else {
      list.push_back(&rules);
    }
    for (const Json* rule : list) {
      // A rule that is not an object, such as the text "*", names no variants, so there is nothing
      // to check.
      if (!rule->is_object() || rule->empty()) continue;
      for (const auto& [member, value] : rule->items()) {
        if (member == "conditions" || member == "responsive") continue;
        const config::JsonMap* variant = recipe->variants.get(member);
        if (variant == nullptr) {
          diagnostics.push_back(
              Diagnostic::warning("static_css_recipe_variant_unknown",
                                  "staticCss.recipes.`" + name + "` references unknown variant `" + member + "`"));
          continue;
        }
        for (std::string_view text : rule_value_strings(value)) {
          // "*" asks for all values of the variant and so does not have to be one of them.
          if (text == "*" || variant->contains(text)) continue;
          diagnostics.push_back(Diagnostic::warning("static_css_recipe_variant_value_unknown",
                                                    "staticCss.recipes.`" + name + "` variant `" + member +
                                                        "` references unknown value `" + std::string(text) + "`"));
        }
      }
    }
  }
}

// Paths in braces are preferred: "{sizes.a} {sizes.b}" gives two references. Only when the braces
// yield none is the whole trimmed value tried as a path, so ordinary text that does not look like
// a path is not reported.
void check_token_references(std::string_view property, std::string_view value,
                            const tokens::DesignTokenDictionary* tokens, Diagnostics& diagnostics) {
  std::vector<std::string_view> refs;
  for (size_t open = value.find('{'); open != std::string_view::npos; open = value.find('{', open + 1)) {
    size_t close = value.find('}', open + 1);
    // An opening brace without a closing one ends the scan; the references found before it are
    // still checked.
    if (close == std::string_view::npos) break;
    std::string_view inner = trim(value.substr(open + 1, close - open - 1));
    if (utility::looks_like_token_path(inner)) refs.push_back(inner);
    open = close;
  }
  if (refs.empty()) {
    std::string_view whole = trim(value);
    if (utility::looks_like_token_path(whole)) refs.push_back(whole);
  }
  for (std::string_view r : refs) {
    size_t slash = r.find('/');
    // For `colors.red/40` the part before the slash is looked up as a token and "40" is checked as
    // an opacity. If the color itself is unknown, control falls through to the check below, which
    // reports `colors.red` without the modifier.
    if (slash != std::string_view::npos && slash > 6 && tokens != nullptr && r.starts_with("colors.") &&
        tokens->token_at_path(r.substr(0, slash)) != nullptr) {
      if (!tokens->is_opacity_modifier(r.substr(slash + 1))) {
        diagnostics.push_back(Diagnostic::warning(
            "invalid_color_opacity_modifier",
            "Color value `" + std::string(r) +
                "` has an invalid opacity modifier; expected a number (e.g. `40`) or an opacity token (e.g. `half`)"));
      }
      continue;
    }
    // Without a slash the position is npos, and substr then takes the whole reference. When there
    // is no dictionary, every reference counts as unknown.
    std::string_view path = r.substr(0, slash);
    if (tokens == nullptr || tokens->token_at_path(path) == nullptr) {
      diagnostics.push_back(Diagnostic::warning(
          "static_css_token_reference_unknown",
          "staticCss.css `" + std::string(property) + "` references unknown token `" + std::string(path) + "`"));
    }
  }
}

}  // namespace

// The views point into the strings of `value`, which must outlive the result.
std::vector<std::string_view> rule_value_strings(const Json& value) {
  std::vector<std::string_view> out;
  uint32_t depth = 0;
  value_strings(value, out, depth);
  return out;
}

std::vector<encoder::Atom> expand_static_css(const config::UserConfig& config, const utility::UtilityRegistry& registry,
                                             const tokens::DesignTokenDictionary* tokens, Diagnostics& diagnostics) {
  const Json& static_css = config.static_css;
  if (!static_css.is_object()) return {};
  if (auto recipes = static_css.find("recipes"); recipes != static_css.end() && recipes->is_object()) {
    // Recipes are checked before the `css` member is looked at, so they are reported even when no
    // atoms can result.
    check_recipes(config, *recipes, diagnostics);
  }
  auto css = static_css.find("css");
  if (css == static_css.end() || !css->is_array()) return {};

  const utility::ConditionSet condition_names = config::condition_name_set(config);
  std::vector<std::string> breakpoints = config::sorted_condition_names(config.theme);
  encoder::AtomSink sink;
  // The sink borrows the name set, so `condition_names` must live until the sink has been emptied
  // at the end.
  sink.conditions = encoder::ConditionNames::borrow(condition_names);
  encoder::EncodeContext encode;
  encode.breakpoints = breakpoints;
  encode.registry = &registry;
  encode.resolve_shorthands = true;

  for (const Json& rule : *css) {
    if (!rule.is_object()) continue;
    std::vector<std::string> conditions;
    if (auto c = rule.find("conditions"); c != rule.end() && c->is_array()) {
      for (const Json& item : *c) {
        if (item.is_string()) conditions.push_back(item.get<std::string>());
      }
    }
    if (auto r = rule.find("responsive"); r != rule.end() && r->is_boolean() && r->get<bool>()) {
      for (const std::string& b : breakpoints) {
        // `base` is left out because each value gets its own base entry further down.
        if (b != "base") conditions.push_back(b);
      }
    }
    for (std::string& c : conditions) {
      // A name the configuration does not know as written is taken as a condition without its
      // prefix, so `hover` becomes `_hover`. This also applies to misspelled names, which are not
      // reported here.
      if (!config::is_condition_key(config, c)) c = "_" + c;
    }
    std::vector<std::pair<std::string_view, const Json*>> properties;
    // Once a `properties` member exists, the rule's other members are not read as properties, even
    // if it is not an object; such a rule gives no atoms.
    if (auto p = rule.find("properties"); p != rule.end()) {
      if (p->is_object()) {
        for (const auto& [name, value] : p->items()) {
          if (!is_reserved(name)) properties.emplace_back(name, &value);
        }
      }
    } else {
      for (const auto& [name, value] : rule.items()) {
        if (!is_reserved(name)) properties.emplace_back(name, &value);
      }
    }
    for (const auto& [name, raw] : properties) {
      bool custom = name.starts_with("--");
      // An unknown property is reported but still expanded. Custom properties skip this check, and
      // in turn they are the only ones whose values are checked for token references.
      if (!custom && !utility::find_utility(registry, name) && !is_css_property(name)) {
        diagnostics.push_back(Diagnostic::warning(
            "static_css_property_unknown", "staticCss.css references unknown property `" + std::string(name) + "`"));
      }
      std::vector<LiteralValue> values;
      if (raw->is_array()) {
        for (const Json& v : *raw) values.push_back(literal::literal_from_json_value(v));
      } else {
        values.push_back(literal::literal_from_json_value(*raw));
      }
      if (custom) {
        for (const LiteralValue& v : values) {
          if (v.is_string()) check_token_references(name, v.as_string(), tokens, diagnostics);
        }
      }
      std::vector<LiteralValue> expanded;
      for (LiteralValue& v : values) {
        if (!(v.is_string() && v.as_string() == "*")) {
          expanded.push_back(std::move(v));
          continue;
        }
        std::vector<std::string> names = utility::utility_value_names(registry, name);
        // A wildcard without values adds nothing, so a property with no other value yields no
        // atoms. A large one is only reported; all its values are still added.
        if (names.empty()) {
          diagnostics.push_back(Diagnostic::warning(
              "static_css_wildcard_empty", "staticCss wildcard for `" + std::string(name) + "` has no values"));
        } else if (names.size() > kLargeWildcard) {
          diagnostics.push_back(Diagnostic::info("static_css_wildcard_large",
                                                 "staticCss wildcard for `" + std::string(name) + "` expands to " +
                                                     std::to_string(names.size()) + " values"));
        }
        for (std::string& n : names) expanded.push_back(LiteralValue::string(std::move(n)));
      }
      for (const LiteralValue& v : expanded) {
        LiteralValue inner = v;
        // With the conditions `md` and `_hover`, the value "red" for `color` becomes {"color":
        // {"base": "red", "md": "red", "_hover": "red"}}, so one pass through the encoder gives
        // the plain and the conditional atoms. Each value needs its own style object, as a
        // property can appear only once in an object.
        if (!conditions.empty()) {
          std::vector<LiteralEntry> entries;
          entries.push_back(LiteralEntry{"base", v});
          for (const std::string& c : conditions) literal::literal_object_insert(entries, c, v);
          inner = LiteralValue::object(std::move(entries));
        }
        LiteralValue style = LiteralValue::object({LiteralEntry{std::string(name), std::move(inner)}});
        encoder::encode_atoms(sink, encoder::expand_style_shorthands(encode, style), encode);
      }
    }
  }
  std::vector<encoder::Atom> atoms = encoder::collect_atoms_from_set(encoder::take_encoded_atoms(std::move(sink)));
  // The set's iteration order is not stable from run to run; the full order is.
  std::sort(atoms.begin(), atoms.end(), [](const encoder::Atom& a, const encoder::Atom& b) {
    if (a.property != b.property) return a.property < b.property;
    // Atoms that tie on the key are split by value kind, path and importance. std::sort gives tied
    // elements no fixed order, so without these steps the result could change with the set's
    // iteration order.
    auto c = encoder::atom_key_cmp(a, b);
    if (c != 0) return c < 0;
    if (a.value.kind() != b.value.kind()) return a.value.kind() < b.value.kind();
    if (a.value.path() != b.value.path()) return a.value.path() < b.value.path();
    return a.important < b.important;
  });
  return atoms;
}

}  // namespace korvo::stylesheet
