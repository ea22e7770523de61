// The utility registry: the compiled form of the configuration's utilities and
// the theme's composition styles, answering which utility a style key names
// (shorthands resolved), which CSS property and class stem it uses, and where
// its values come from. Built once per configuration, then read-only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/json.h"
#include "lib/shared/text_map.h"
#include "lib/tokens/dictionary.h"

namespace korvo::utility {

using TokenDictionaryRef = std::shared_ptr<const tokens::DesignTokenDictionary>;

struct UtilityEntry {
  // The class-name stem: the configured className, else the first shorthand.
  std::optional<std::string> class_name;
  // The CSS property written: the configured property, else the utility name;
  // none for generated utilities.
  std::optional<std::string> property;
  // The configured property alone.
  std::optional<std::string> mapped_property;
  std::optional<std::string> layer;
  // The token category named by a string `values`.
  std::optional<std::string> token_category;
  // The id of a "js-callback" transform.
  std::optional<std::string> transform;
  // Static values by name.
  TextMap<literal::LiteralValue> values;
};

struct UtilityRegistry {
  std::string separator = "_";
  std::string prefix;  // empty when there is none
  TextMap<UtilityEntry> utilities;
  FilteredTextMap<std::string> shorthands;  // shorthand -> utility name; asked for every style key
  TextSet deprecated;
  TokenDictionaryRef tokens;
  bool hash = false;
  bool shorthands_enabled = true;
};

struct UtilityRegistryOptions {
  std::string separator;  // empty becomes "_"
  std::optional<std::string> prefix;
  TokenDictionaryRef tokens;
  bool shorthands = true;
  bool hash = false;
};

// The options as every builder of a registry derives them from the
// configuration: its separator, the class-name prefix (the string form, or
// the object form's className), its shorthands flag and class-name hashing.
UtilityRegistryOptions utility_registry_options(const config::UserConfig& config, TokenDictionaryRef tokens);

// The configured utilities in name order, then the colour-palette utility
// when the dictionary has palettes.
UtilityRegistry build_utility_registry(const config::SortedMap<config::UtilityConfig>& utilities,
                                       UtilityRegistryOptions options);

// textStyle, layerStyle and animationStyle from the theme.
void register_composition_utilities(UtilityRegistry& registry, const config::Theme& theme);
// Adds nothing when `styles` is not an object or defines no style.
void add_composition_utility(UtilityRegistry& registry, std::string_view name, const Json& styles);

// The utility a shorthand stands for, else `name` itself. Does not look at
// `shorthands_enabled`; the view borrows from the registry or from `name`.
std::string_view resolve_shorthand(const UtilityRegistry& registry, std::string_view name);

// A utility name, or (with shorthands enabled) a shorthand name.
bool find_utility(const UtilityRegistry& registry, std::string_view name);

// The value names a property accepts, in byte order: its static values, else
// the token names of its category.
std::vector<std::string> utility_value_names(const UtilityRegistry& registry, std::string_view property);

// The token a static value of the utility stands for: the string value,
// trimmed, is a token's CSS text.
const tokens::DesignToken* utility_value_token(const UtilityRegistry& registry, std::string_view property,
                                               std::string_view value_name);

// The value names whose static value has this CSS text (spaces compared as
// "_"), sorted and unique.
std::vector<std::string> utility_value_aliases(const UtilityRegistry& registry, std::string_view property,
                                               std::string_view css_value);

// prefix + "-" + name, or the name when there is no prefix.
std::string prefixed_class_name(const UtilityRegistry& registry, std::string_view name);

// A token category whose every token the entry's static values repeat (same
// names, values equal to the tokens' CSS texts).
struct CoveredTokenCategory {
  tokens::TokenCategory category = tokens::TokenCategoryId::kColors;
  size_t token_count = 0;
};
struct CoveredCategoryCursor {
  size_t next = 0;
};
// Yields the next covered category of the dictionary, none at the end.
std::optional<CoveredTokenCategory> next_covered_token_category(const tokens::DesignTokenDictionary& dictionary,
                                                                const UtilityEntry& entry,
                                                                CoveredCategoryCursor& cursor);

// The CSS text that the dictionary's category table holds for each token
// name of a category (what the JavaScript "theme" function hands out).
// Calls `visit(name, css_text)` once per name, in no particular order.
template <class Visit>
void for_each_category_token_name(const tokens::CategoryIndex& category,
                                  const tokens::DesignTokenDictionary& dictionary, Visit&& visit) {
  const auto all = dictionary.tokens();
  for (const auto& [name, index] : category.key_index) visit(name, tokens::token_css_text(all[index]));
}

}  // namespace korvo::utility
