/*
 * Builds a table from property name to class name, layer, transform and accepted values, and
 * answers lookups on it. build_utility_registry fills the table and the shorthand map from the
 * config, and the composition functions then add entries to the same registry, replacing one of
 * the same name. The value queries go through entry_for, which resolves a shorthand first when
 * shorthands are enabled. Lists of names come back sorted bytewise, so they do not depend on the
 * order in which a table is walked.
 */
#include "lib/utility/registry.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/tokens/category.h"
#include "lib/tokens/token.h"

namespace korvo::utility {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;

std::optional<std::string> first_shorthand(const config::StringOrStringArray& shorthand) {
  if (const auto* one = std::get_if<std::string>(&shorthand)) return *one;
  const auto& list = std::get<std::vector<std::string>>(shorthand);
  if (list.empty()) return std::nullopt;
  return list.front();
}

template <class F>
void for_each_shorthand(const config::StringOrStringArray& shorthand, F&& f) {
  if (const auto* one = std::get_if<std::string>(&shorthand)) {
    f(*one);
    return;
  }
  for (const std::string& s : std::get<std::vector<std::string>>(shorthand)) f(s);
}

UtilityEntry entry_from_config(std::string_view name, const config::UtilityConfig& config) {
  UtilityEntry entry;
  entry.class_name = config.class_name;
  // Without a class name of its own a utility takes its first shorthand: `margin` with shorthand
  // `m` gives classes such as `m_1`. An empty shorthand list leaves the class name unset.
  if (!entry.class_name && config.shorthand) entry.class_name = first_shorthand(*config.shorthand);
  // A class list splits at white space, so none stays in a class name.
  if (entry.class_name) entry.class_name = underscore_whitespace(*entry.class_name);
  // `property` falls back to the utility's own name, while `mapped_property` stays empty unless
  // the config names one, so the two cases can still be told apart.
  entry.property = config.property ? *config.property : std::string(name);
  entry.mapped_property = config.property;
  entry.layer = config.layer;
  if (config.transform && config.transform->kind == "js-callback" && config.transform->id) {
    entry.transform = *config.transform->id;
  }
  if (config.values) {
    // A category name leaves `values` empty. utility_value_names relies on that: it asks the token
    // dictionary only when the entry has no values of its own.
    if (const auto* category = std::get_if<std::string>(&*config.values)) {
      entry.token_category = *category;
    } else if (const auto* list = std::get_if<std::vector<std::string>>(&*config.values)) {
      entry.values.reserve(list->size());
      // A listed value is its own name, so a duplicate in the list collapses into one entry.
      for (const std::string& v : *list) entry.values.insert_or_assign(v, LiteralValue::string(v));
    } else {
      const auto& map = std::get<config::SortedMap<Json>>(*config.values);
      entry.values.reserve(map.size());
      for (const auto& [key, value] : map) entry.values.insert_or_assign(key, literal::literal_from_json_ref(value));
    }
  }
  return entry;
}

void add_color_palette_utility(UtilityRegistry& registry) {
  // The tokens must already be in the registry, or no palette entry is made.
  if (!registry.tokens) return;
  const tokens::ColorPalettes& palettes = registry.tokens->color_palettes();
  if (palettes.empty()) return;
  UtilityEntry entry;
  entry.values.reserve(palettes.size());
  for (const auto& [palette, vars] : palettes) {
    // The palette's map is already in byte order of its keys.
    std::vector<LiteralEntry> members;
    members.reserve(vars.size());
    for (const auto& [var, ref] : vars) members.push_back(LiteralEntry{var, LiteralValue::string(ref)});
    entry.values.insert_or_assign(palette, LiteralValue::object(std::move(members)));
  }
  registry.utilities.insert_or_assign("colorPalette", std::move(entry));
}

// A member holding a "value" member is one style; any other object is a group.
void flatten_compositions(const Json& object, const std::string& prefix, TextMap<LiteralValue>& out, uint32_t& depth) {
  DepthGuard guard(depth);
  // Objects nested beyond the limit are left out without an error; what is already in `out` stays.
  if (guard.exceeded()) return;
  for (const auto& [key, value] : object.items()) {
    std::string name = join_token_path(prefix, key);
    if (!value.is_object()) {
      out.insert_or_assign(std::move(name), literal::literal_from_json_ref(value));
      continue;
    }
    // For `{"heading": {"lg": {"value": {...}}}}`, `heading` is a group and is walked with its
    // path as prefix, while `lg` becomes one entry holding the content of `value`. Members beside
    // `value` are not read.
    const auto held = value.find("value");
    if (held != value.end()) {
      out.insert_or_assign(std::move(name), literal::literal_from_json_ref(*held));
      continue;
    }
    flatten_compositions(value, name, out, depth);
  }
}

// Null for an unknown property. The pointer leads into the registry's table, so do not keep it
// across an insertion.
const UtilityEntry* entry_for(const UtilityRegistry& registry, std::string_view property) {
  if (registry.shorthands_enabled) property = resolve_shorthand(registry, property);
  const auto it = registry.utilities.find(property);
  return it == registry.utilities.end() ? nullptr : &it->second;
}

// Replaces the space character alone; tabs and line breaks stay as they are.
std::string spaces_to_underscores(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), ' ', '_');
  return out;
}

// The text a static value is compared by when looking for aliases.
std::optional<std::string> alias_text(const LiteralValue& value) {
  switch (value.kind()) {
    case LiteralValue::Kind::String: return spaces_to_underscores(value.as_string());
    case LiteralValue::Kind::TokenValue: return spaces_to_underscores(value.token_value());
    case LiteralValue::Kind::Number: return number_to_string(value.as_number());
    case LiteralValue::Kind::Bool: return std::string(value.as_bool() ? "true" : "false");
    // Other kinds, such as the objects of `colorPalette`, have no single text and so never count
    // as an alias.
    default: return std::nullopt;
  }
}

void sort_bytewise(std::vector<std::string>& names) { std::sort(names.begin(), names.end()); }

}  // namespace

// The prefix and the hash setting can each be a plain value or an object; of an object, only the
// part for class names is taken.
UtilityRegistryOptions utility_registry_options(const config::UserConfig& config, TokenDictionaryRef tokens) {
  UtilityRegistryOptions options;
  options.separator = config.separator;
  if (const auto* text = std::get_if<std::string>(&config.prefix)) {
    options.prefix = *text;
  } else if (const auto* object = std::get_if<config::PrefixOptions>(&config.prefix)) {
    options.prefix = object->class_name;
  }
  options.tokens = std::move(tokens);
  options.shorthands = config.shorthands;
  if (const auto* flag = std::get_if<bool>(&config.hash)) {
    options.hash = *flag;
  } else if (const auto* object = std::get_if<config::HashOptions>(&config.hash)) {
    options.hash = object->class_name;
  }
  return options;
}

UtilityRegistry build_utility_registry(const config::SortedMap<config::UtilityConfig>& utilities,
                                       UtilityRegistryOptions options) {
  UtilityRegistry registry;
  // The separator is never left empty, so a property and its value stay apart in a class name, as
  // in `color_red`.
  registry.separator = options.separator.empty() ? std::string("_") : std::move(options.separator);
  registry.prefix = options.prefix.value_or(std::string());
  registry.tokens = std::move(options.tokens);
  registry.hash = options.hash;
  registry.shorthands_enabled = options.shorthands;
  registry.utilities.reserve(utilities.size());
  for (const auto& entry : utilities) {
    const std::string& name = entry.first;
    const config::UtilityConfig& config = entry.second;
    // Must come before the shorthands are walked: the callback looks the name up in `deprecated`
    // to mark its shorthands too.
    if (config.deprecated) registry.deprecated.insert(name);
    if (config.shorthand) {
      for_each_shorthand(*config.shorthand, [&](const std::string& shorthand) {
        // When two utilities claim one shorthand, the one walked later gets it. Shorthands are
        // recorded even when disabled; entry_for and find_utility check the flag.
        registry.shorthands.insert_or_assign(shorthand, name);
        if (registry.deprecated.contains(name)) registry.deprecated.insert(shorthand);
      });
    }
    registry.utilities.insert_or_assign(name, entry_from_config(name, config));
  }
  // Runs last, so a palette entry replaces a configured utility named `colorPalette`.
  add_color_palette_utility(registry);
  return registry;
}

void register_composition_utilities(UtilityRegistry& registry, const config::Theme& theme) {
  add_composition_utility(registry, "textStyle", theme.text_styles);
  add_composition_utility(registry, "layerStyle", theme.layer_styles);
  add_composition_utility(registry, "animationStyle", theme.animation_styles);
}

void add_composition_utility(UtilityRegistry& registry, std::string_view name, const Json& styles) {
  if (!styles.is_object()) return;
  UtilityEntry entry;
  uint32_t depth = 0;
  flatten_compositions(styles, std::string(), entry.values, depth);
  // With no styles found, an entry already registered under this name is kept.
  if (entry.values.empty()) return;
  entry.class_name = std::string(name);
  entry.layer = "compositions";
  registry.utilities.insert_or_assign(std::string(name), std::move(entry));
}

// Resolves a single step and ignores `shorthands_enabled`, which is left to the caller. The result
// views either the registry's string or the caller's `name`, so it lives no longer than that one.
std::string_view resolve_shorthand(const UtilityRegistry& registry, std::string_view name) {
  const std::string* resolved = registry.shorthands.find_value(name);
  return resolved == nullptr ? name : std::string_view(*resolved);
}

bool find_utility(const UtilityRegistry& registry, std::string_view name) {
  if (registry.utilities.contains(name)) return true;
  return registry.shorthands_enabled && registry.shorthands.contains(name);
}

std::vector<std::string> utility_value_names(const UtilityRegistry& registry, std::string_view property) {
  std::vector<std::string> names;
  const UtilityEntry* entry = entry_for(registry, property);
  if (entry == nullptr) return names;
  // The entry's own values win over its token category; the dictionary is read only when there are
  // none.
  if (!entry->values.empty()) {
    names.reserve(entry->values.size());
    for (const auto& [name, value] : entry->values) names.push_back(name);
  } else if (entry->token_category && registry.tokens) {
    const tokens::CategoryIndex* category =
        registry.tokens->category_index(tokens::parse_token_category(*entry->token_category));
    if (category == nullptr) return names;
    names.reserve(category->key_index.size());
    for (const auto& [name, index] : category->key_index) names.emplace_back(name);
  }
  sort_bytewise(names);
  return names;
}

// Goes from the value's name to its CSS text, then to the token with that text. An entry that only
// names a token category has no values, so it gives null here.
const tokens::DesignToken* utility_value_token(const UtilityRegistry& registry, std::string_view property,
                                               std::string_view value_name) {
  const UtilityEntry* entry = entry_for(registry, property);
  if (entry == nullptr || !registry.tokens) return nullptr;
  const auto it = entry->values.find(value_name);
  if (it == entry->values.end() || !it->second.is_string()) return nullptr;
  return registry.tokens->token_by_css_value(trim(it->second.as_string()));
}

std::vector<std::string> utility_value_aliases(const UtilityRegistry& registry, std::string_view property,
                                               std::string_view css_value) {
  std::vector<std::string> names;
  const UtilityEntry* entry = entry_for(registry, property);
  if (entry == nullptr) return names;
  // Both sides are compared with spaces as underscores, so `1px solid` matches a value written
  // `1px_solid`.
  const std::string target = spaces_to_underscores(css_value);
  for (const auto& [name, value] : entry->values) {
    const std::optional<std::string> text = alias_text(value);
    if (text && *text == target) names.push_back(spaces_to_underscores(name));
  }
  sort_bytewise(names);
  // Names such as `a b` and `a_b` become equal once spaces are replaced. std::unique drops only
  // neighbouring duplicates, so the sort has to come first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// With prefix `ds`, `color` becomes `ds-color`; an empty prefix adds no hyphen.
std::string prefixed_class_name(const UtilityRegistry& registry, std::string_view name) {
  if (registry.prefix.empty()) return std::string(name);
  std::string out;
  out.reserve(registry.prefix.size() + 1 + name.size());
  out.append(registry.prefix).push_back('-');
  out.append(name);
  return out;
}

// Call it repeatedly with the same cursor until it returns none; each call resumes after the
// category last examined. A category is covered when the entry holds every one of its token names
// with the same CSS text; further values in the entry do not matter.
std::optional<CoveredTokenCategory> next_covered_token_category(const tokens::DesignTokenDictionary& dictionary,
                                                                const UtilityEntry& entry,
                                                                CoveredCategoryCursor& cursor) {
  const auto categories = dictionary.categories();
  while (cursor.next < categories.size()) {
    const tokens::CategoryIndex& category = categories[cursor.next++];
    // An empty category would pass the check below without a single comparison. One with more
    // names than the entry has values, say 3 against 2, cannot be covered, so its names need no
    // walk.
    if (category.key_index.empty() || category.key_index.size() > entry.values.size()) continue;
    bool covered = true;
    for_each_category_token_name(category, dictionary, [&](std::string_view name, std::string_view css) {
      // Keeps the first mismatch: without this return, a later matching name would set `covered`
      // back to true.
      if (!covered) return;
      const auto it = entry.values.find(name);
      covered = it != entry.values.end() && it->second.is_string() && it->second.as_string() == css;
    });
    if (covered) return CoveredTokenCategory{category.category, category.key_index.size()};
  }
  return std::nullopt;
}

}  // namespace korvo::utility
