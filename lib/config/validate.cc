/*
 * Walks a configuration's JSON tree and turns the problems it finds into warnings appended to one
 * list. `validate_config_value` runs the checks in a fixed sequence, which is also the order of
 * the output, and `validate_user_config` reaches the same checks by serializing a typed
 * configuration first. Most helpers treat an absent or wrongly typed member as nothing to check.
 * `migrate_array_conditions` alone changes its input; it must run after validation if array-form
 * conditions are to be reported, because it replaces them with blocks.
 */
#include "lib/config/validate.h"

#include <algorithm>
#include <utility>

#include "absl/container/flat_hash_set.h"
#include "lib/config/model_queries.h"
#include "lib/config/serialize.h"
#include "lib/config/validate_containers.h"
#include "lib/config/validate_tokens.h"
#include "lib/shared/limits.h"
#include "lib/shared/str_cat.h"

namespace korvo::config {
namespace {

void report(Diagnostics& diagnostics, std::string_view code, std::string message) {
  diagnostics.push_back(Diagnostic::warning(std::string(code), std::move(message)));
}

// The member `key` of `value`, or null when `value` is no object or lacks it.
const Json* member(const Json& value, std::string_view key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

// Null covers both an absent member and one of another kind, so callers need a single test before
// they iterate.
const Json* object_member(const Json& value, std::string_view key) {
  const Json* m = member(value, key);
  return m != nullptr && m->is_object() ? m : nullptr;
}

// "@" counts only as the first character, "&" anywhere: "@media print" and ".dark &" pass, while
// ":hover" and the empty text fail.
bool passes_selector_rule(std::string_view selector) {
  return (!selector.empty() && selector.front() == '@') || selector.find('&') != std::string_view::npos;
}

void report_selector(std::string_view selector, Diagnostics& diagnostics) {
  report(diagnostics, "config_condition_selector_invalid",
         cat("Selectors should contain the `&` character: `", selector, "`"));
}

// `depth` is shared by reference through the recursion, and a block past the guard's limit is
// skipped without a diagnostic. The key is checked before the value, so one member can give two
// warnings: `{":hover": 3}` fails the selector rule and also does not end in "@slot". An empty
// block gives none.
void validate_block(const Json& block, Diagnostics& diagnostics, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded() || !block.is_object()) return;
  for (auto it = block.begin(); it != block.end(); ++it) {
    validate_condition_selector(it.key(), diagnostics);
    const Json& value = it.value();
    if (value.is_string() && value.get_ref<const std::string&>() == "@slot") continue;
    if (value.is_object()) {
      validate_block(value, diagnostics, depth);
      continue;
    }
    report(diagnostics, "config_condition_selector_invalid",
           cat("Condition blocks must end in `@slot`: `", it.key(), "`"));
  }
}

void validate_themes(const Json* themes, Diagnostics& diagnostics, uint32_t& depth) {
  if (themes == nullptr || !themes->is_object()) return;
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  for (auto it = themes->begin(); it != themes->end(); ++it) {
    const std::string& name = it.key();
    // `extend` is a container of further themes, not a theme name, so its members are checked by
    // the same rules one level down. A value that is no object ends that call at its first line.
    if (name == "extend") {
      validate_themes(&it.value(), diagnostics, depth);
      continue;
    }
    // `all_of` is true for an empty range, hence the separate empty test. The explicit ranges do
    // not depend on the locale and refuse each byte of a non-ASCII letter.
    const bool valid = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
      return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
    if (!valid) {
      report(diagnostics, "config_theme_name_invalid",
             cat("Theme names may only use letters, digits, `-` and `_`: `", name, "`"));
    }
  }
}

// A layer name is written into the sheet's text, so one that CSS would not
// read as a layer name is refused here and its default used in its place.
void validate_layer_names(const Json& config, Diagnostics& diagnostics) {
  const Json* layers = object_member(config, "layers");
  if (layers == nullptr) return;
  static constexpr std::string_view kKeys[] = {"reset", "base", "tokens", "recipes", "utilities"};
  // `kKeys` and `kDefaultLayerNames` are read with the same index, so their orders must agree, or
  // the message would quote another layer's default.
  for (size_t i = 0; i < std::size(kKeys); ++i) {
    const Json* name = member(*layers, kKeys[i]);
    if (name == nullptr || !name->is_string()) continue;
    const std::string& text = name->get_ref<const std::string&>();
    if (is_css_layer_name(text)) continue;
    report(diagnostics, "config_layer_name_invalid",
           cat("`layers.", kKeys[i], "` is not a cascade layer name (identifiers joined by `.`): `", text,
               "`; the layer keeps its default name `", kDefaultLayerNames[i], "`"));
  }
}

void validate_breakpoints(const Json& config, Diagnostics& diagnostics) {
  const Json* theme = object_member(config, "theme");
  const Json* breakpoints = theme == nullptr ? nullptr : object_member(*theme, "breakpoints");
  if (breakpoints == nullptr) return;
  std::vector<std::string> texts = config_values_to_text(*breakpoints);
  absl::flat_hash_set<std::string_view> units;
  // A bare number counts as "px": "640px" and "768" make one unit, "48em" and "768px" make two. A
  // numeric JSON value such as 640 becomes the text "640" and is treated alike.
  for (const auto& text : texts) units.insert(css_unit_suffix(text).value_or("px"));
  // The set holds views into `texts`, so it is read here, before the sort moves those strings
  // about.
  if (units.size() < 2) return;
  std::sort(texts.begin(), texts.end());
  report(diagnostics, "config_breakpoint_units_mixed",
         cat("All breakpoints must use the same unit: `", join(texts, ", "), "`"));
}

// A condition may be a selector text, a block or an array; any other kind is passed over without a
// warning.
void validate_conditions(const Json& config, Diagnostics& diagnostics) {
  const Json* conditions = object_member(config, "conditions");
  if (conditions == nullptr) return;
  for (auto it = conditions->begin(); it != conditions->end(); ++it) {
    const Json& value = it.value();
    if (value.is_string()) {
      validate_condition_selector(value.get_ref<const std::string&>(), diagnostics);
    } else if (value.is_object()) {
      validate_condition_block(value, diagnostics);
    } else if (value.is_array()) {
      // This only reports the array; the rewriting itself is done by `migrate_array_conditions`.
      // The entries are still checked one by one, so `["&:hover", ":focus"]` gives this warning
      // and one for ":focus". Entries that are not strings are ignored.
      report(diagnostics, "config_condition_array_unsupported",
             cat("Array conditions are deprecated in v2: `conditions.", it.key(),
                 "` was converted automatically. Use block form with `@slot` instead."));
      for (const Json& element : value) {
        if (element.is_string() && !passes_selector_rule(element.get_ref<const std::string&>())) {
          report_selector(element.get_ref<const std::string&>(), diagnostics);
        }
      }
    }
  }
}

// Both members are required: an object with the right `kind` but no string `id` is checked as an
// ordinary table of values.
bool is_values_callback(const Json& values) {
  const Json* kind = member(values, "kind");
  const Json* id = member(values, "id");
  return kind != nullptr && kind->is_string() && kind->get_ref<const std::string&>() == "js-callback" &&
         id != nullptr && id->is_string();
}

bool is_type_only(const Json& values) {
  // The size test also keeps an empty object from having its `begin()` dereferenced.
  if (values.size() != 1) return false;
  auto it = values.begin();
  return it.key() == "type" && it.value().is_string();
}

void validate_utility_values(const Json& config, Diagnostics& diagnostics) {
  const Json* utilities = object_member(config, "utilities");
  if (utilities == nullptr) return;
  for (auto it = utilities->begin(); it != utilities->end(); ++it) {
    const Json* values = object_member(it.value(), "values");
    // `values` that is not an object has already become null here and is not checked.
    if (values == nullptr || is_values_callback(*values) || is_type_only(*values)) continue;
    std::vector<std::string_view> invalid;
    for (auto v = values->begin(); v != values->end(); ++v) {
      // Structured means array or object. `{"a": null, "b": "1px", "c": []}` collects "a" and "c",
      // which then share one diagnostic for the utility instead of getting one each.
      if (v.value().is_null() || v.value().is_structured()) invalid.push_back(v.key());
    }
    if (invalid.empty()) continue;
    std::sort(invalid.begin(), invalid.end());
    const std::string path = cat("utilities.", it.key());
    const std::string list = join(invalid, ", ", "`", "`");
    report(diagnostics, "config_utility_values_invalid",
           cat("`", path, ".values` contains invalid entries: ", list,
               ". Each value must be a string, number, or boolean. Return style objects from `", path,
               ".transform` instead."));
  }
}

// The member names of an object, ascending.
std::vector<std::string_view> sorted_member_names(const Json* object) {
  std::vector<std::string_view> names;
  if (object == nullptr) return names;
  names.reserve(object->size());
  // The names are views into the object's own keys, so the configuration must stay alive and
  // unchanged while the list is in use.
  for (auto it = object->begin(); it != object->end(); ++it) names.push_back(it.key());
  // `contains_name` relies on this order for its binary search, and it makes the conflict warnings
  // come out by name. `unique` removes only neighbours, so it has to follow the sort.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// `sorted` must be ascending; on an unsorted list the search could miss a name that is there.
bool contains_name(const std::vector<std::string_view>& sorted, std::string_view name) {
  return std::binary_search(sorted.begin(), sorted.end(), name);
}

// Compares the three lists pairwise, so a name found in all of them is reported three times:
// recipe against slot recipe, recipe against pattern, then slot recipe against pattern.
void validate_name_conflicts(const std::vector<std::string_view>& recipes,
                             const std::vector<std::string_view>& slot_recipes,
                             const std::vector<std::string_view>& patterns, Diagnostics& diagnostics) {
  for (std::string_view name : recipes) {
    if (contains_name(slot_recipes, name)) {
      report(diagnostics, "config_artifact_name_conflict",
             cat("This recipe name is already used in `theme.slotRecipes`: ", name));
    }
    if (contains_name(patterns, name)) {
      report(diagnostics, "config_artifact_name_conflict",
             cat("This recipe name is already used in `patterns`: `", name, "`"));
    }
  }
  for (std::string_view name : slot_recipes) {
    if (contains_name(patterns, name)) {
      report(diagnostics, "config_artifact_name_conflict",
             cat("This recipe name is already used in `patterns`: ", name));
    }
  }
}

}  // namespace

ValidationMode validation_mode(const Json& config) {
  const Json* mode = member(config, "validation");
  if (mode == nullptr || !mode->is_string()) return ValidationMode::kWarn;
  const auto& text = mode->get_ref<const std::string&>();
  if (text == "none") return ValidationMode::kNone;
  if (text == "error") return ValidationMode::kError;
  return ValidationMode::kWarn;
}

// The mode is read from the same JSON value, and "none" returns before any check has run. "error"
// does not alter the diagnostics made here: they are still warnings.
Diagnostics validate_config_value(const Json& config) {
  Diagnostics diagnostics;
  if (validation_mode(config) == ValidationMode::kNone) return diagnostics;

  validate_breakpoints(config, diagnostics);
  validate_conditions(config, diagnostics);
  validate_utility_values(config, diagnostics);
  validate_theme_names(member(config, "themes"), diagnostics);
  validate_layer_names(config, diagnostics);

  // Declared outside the theme branch because the conflict check below runs even without a theme,
  // then with both lists empty.
  std::vector<std::string_view> recipes;
  std::vector<std::string_view> slot_recipes;
  if (const Json* theme = object_member(config, "theme")) {
    validate_containers(*theme, diagnostics);
    // Both token trees go through one index, and the references are checked only after the second,
    // so that a reference in one tree can be judged against the other as well.
    TokenIndex index;
    if (const Json* tokens = member(*theme, "tokens")) validate_tokens(*tokens, "tokens", index, diagnostics);
    if (const Json* semantic = member(*theme, "semanticTokens")) {
      validate_tokens(*semantic, "semanticTokens", index, diagnostics);
    }
    if (!index.references.empty()) check_token_references(index, diagnostics);
    recipes = sorted_member_names(object_member(*theme, "recipes"));
    slot_recipes = sorted_member_names(object_member(*theme, "slotRecipes"));
  }
  const std::vector<std::string_view> patterns = sorted_member_names(object_member(config, "patterns"));
  validate_name_conflicts(recipes, slot_recipes, patterns, diagnostics);
  return diagnostics;
}

Diagnostics validate_user_config(const UserConfig& config) {
  if (config.validation == ValidationMode::kNone) return {};
  Result<Json> written = serialize_user_config(config);
  // A configuration that cannot be written gives the same empty list as one without problems, so
  // an empty result does not prove that the checks ran.
  if (!written.ok()) return {};
  return validate_config_value(*written);
}

// `["&::before", "@media print", "&:hover"]` gets the ranks 2, 0, 1 and is sorted to "@media
// print", "&:hover", "&::before". Wrapping then gives `{"@media print": {"&:hover": {"&::before":
// "@slot"}}}`. Strings and objects are left as they are, so a second run finds nothing more to do
// in what the first one converted.
void migrate_array_conditions(Json& config) {
  if (!config.is_object()) return;
  auto conditions = config.find("conditions");
  if (conditions == config.end() || !conditions->is_object()) return;
  for (auto it = conditions->begin(); it != conditions->end(); ++it) {
    Json& value = it.value();
    if (!value.is_array()) continue;
    std::vector<std::string> texts = collect_string_entries(value);
    // Without this test an array with no strings would be replaced by the bare text "@slot".
    if (texts.empty()) continue;
    auto rank = [](std::string_view text) {
      // The at-rule test comes first, so a text that starts with "@" ranks 0 even if it contains
      // "::".
      if (!text.empty() && text.front() == '@') return 0;
      return text.find("::") == std::string_view::npos ? 1 : 2;
    };
    // The sort is stable, so entries of equal rank nest in the order in which they were written.
    std::stable_sort(texts.begin(), texts.end(),
                     [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
    Json block = "@slot";
    // Built from the inside out: the last text wraps "@slot" and the first ends up outermost,
    // hence the reverse walk.
    for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
      Json wrapper = Json::object();
      json_push_member(wrapper, std::move(*text), std::move(block));
      block = std::move(wrapper);
    }
    // Only the member's value is replaced; no member is added or removed, so the loop over
    // `conditions` can go on.
    value = std::move(block);
  }
}

void validate_condition_selector(std::string_view selector, Diagnostics& diagnostics) {
  if (!passes_selector_rule(selector)) report_selector(selector, diagnostics);
}

void validate_condition_block(const Json& block, Diagnostics& diagnostics) {
  // The count starts afresh for each condition, so a deeply nested one does not use up the depth
  // of the next.
  uint32_t depth = 0;
  validate_block(block, diagnostics, depth);
}

void validate_theme_names(const Json* themes, Diagnostics& diagnostics) {
  uint32_t depth = 0;
  validate_themes(themes, diagnostics, depth);
}

std::string config_value_text(const Json& value) {
  if (value.is_string()) return value.get_ref<const std::string&>();
  // -1 means no indentation and `false` leaves non-ASCII text unescaped. The `replace` handler
  // substitutes invalid UTF-8, where the default handler would throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::vector<std::string> config_values_to_text(const Json& object) {
  std::vector<std::string> texts;
  if (!object.is_object()) return texts;
  texts.reserve(object.size());
  for (const Json& value : object) texts.push_back(config_value_text(value));
  return texts;
}

}  // namespace korvo::config
