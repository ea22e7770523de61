/*
 * Derives, from the registry, the types that the generated declarations give to utilities and
 * shorthands. utility_type_data first works out a record and a naming key for each utility and
 * then each shorthand, next gives every distinct key one type name, and only then fills the
 * tables. That order matters: a name depends on all the keys, and where several records share a
 * type, the first one defines it. Going through names and keys in sorted order keeps the result
 * independent of the order of the registry's maps.
 */
#include "lib/utility/type_data.h"

#include <algorithm>
#include <utility>

#include "lib/config/type_data.h"
#include "lib/shared/text.h"
#include "lib/shared/text_map.h"
#include "lib/shared/unique_names.h"
#include "lib/tokens/category.h"
#include "lib/tracing/tracing.h"

namespace korvo::utility {
namespace {

using tokens::TokenCategory;
using tokens::TokenCategoryId;

// Only a single entry called type with one of three texts counts as a declaration. {"type":
// "color"} does not, and its key is then treated as an ordinary value name.
std::optional<ValueKind> declared_primitive(const UtilityEntry& entry) {
  if (entry.values.size() != 1) return std::nullopt;
  const auto it = entry.values.find("type");
  if (it == entry.values.end() || !it->second.is_string()) return std::nullopt;
  const std::string_view type = it->second.as_string();
  if (type == "number") return ValueKind::Number;
  if (type == "string") return ValueKind::String;
  if (type == "boolean") return ValueKind::Boolean;
  return std::nullopt;
}

bool category_has_tokens(const tokens::DesignTokenDictionary& dictionary, const TokenCategory& category) {
  const tokens::CategoryIndex* index = dictionary.category_index(category);
  return index != nullptr && !index->key_index.empty();
}

// Values besides a category's tokens that its generated type already admits.
bool leftovers_acceptable(const std::vector<std::string>& leftovers, const TokenCategory& cat) {
  // One value outside the lists is enough to refuse the category's type, and an empty list passes.
  // For spacing, auto passes and fit does not; fit-content passes for sizes alone.
  const bool auto_ok = cat.is(TokenCategoryId::kZIndex) || cat.is(TokenCategoryId::kSpacing) ||
                       cat.is(TokenCategoryId::kAspectRatios) || cat.is(TokenCategoryId::kSizes);
  for (const std::string& v : leftovers) {
    const bool sizing =
        cat.is(TokenCategoryId::kSizes) && (v == "fit-content" || v == "max-content" || v == "min-content");
    if (!((v == "auto" && auto_ok) || sizing)) return false;
  }
  return true;
}

// The result borrows keys and values from the map, which must outlive it and stay unchanged
// meanwhile.
template <class Map>
std::vector<std::pair<std::string_view, const typename Map::mapped_type*>> sorted_entries(const Map& map) {
  std::vector<std::pair<std::string_view, const typename Map::mapped_type*>> out;
  out.reserve(map.size());
  // The binding has to be a reference: with a copy, the stored view and pointer would dangle after
  // each step.
  for (const auto& [key, value] : map) out.emplace_back(key, &value);
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

// The first record with a type name decides its alternatives. Later ones are ignored even if they
// differ, for example in mapped_property.
void add_value_type(UtilityTypeData& data, const PropertyTypeInfo& info) {
  if (data.value_types.contains(info.type_name)) return;
  data.value_types.emplace(info.type_name, value_type_alternatives(info));
}

}  // namespace

// "Less" means preferred, so the count comparison is reversed: 3 tokens sort before 2. With equal
// counts radii comes before sizes.
std::weak_ordering token_category_priority_cmp(const CoveredTokenCategory& a, const CoveredTokenCategory& b) {
  if (a.token_count != b.token_count) {
    return a.token_count > b.token_count ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  const int c = tokens::token_category_name(a.category).compare(tokens::token_category_name(b.category));
  return c < 0 ? std::weak_ordering::less : c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent;
}

namespace {

// The info, and the key its type name is made from (a token category, or the
// utility's property or name): utilities of one key share one value type.
struct KeyedTypeInfo {
  PropertyTypeInfo info;
  std::string key;
};

// There are three outcomes: the entry names a category, its values cover one, or it keeps a type
// of its own. The type name set here is provisional, because it is made without knowing the other
// keys; utility_type_data replaces it.
KeyedTypeInfo keyed_property_type(std::string_view name, const UtilityEntry& entry,
                                  const tokens::DesignTokenDictionary* dictionary) {
  KeyedTypeInfo out;
  PropertyTypeInfo& info = out.info;
  // Sets the key and the name together so that they cannot disagree. A second call replaces the
  // first, which is how a utility moves from its own type to that of a category.
  const auto named_after = [&](std::string_view key) {
    out.key = std::string(key);
    info.type_name = config::utility_value_type_name(key);
  };
  info.name = std::string(name);
  info.property = entry.property;
  info.mapped_property = entry.mapped_property;
  // For a primitive the values stay empty, so the search for a covered category further down is
  // skipped.
  if (const std::optional<ValueKind> primitive = declared_primitive(entry)) {
    info.value_kind = *primitive;
  } else {
    info.value_kind = ValueKind::List;
    info.values.reserve(entry.values.size());
    for (const auto& [value_name, value] : entry.values) info.values.push_back(value_name);
    std::sort(info.values.begin(), info.values.end());
  }
  const std::string_view own_type = entry.property ? std::string_view(*entry.property) : name;

  if (entry.token_category) {
    const TokenCategory category = tokens::parse_token_category(*entry.token_category);
    // A known category without tokens is left out of the record, but the type is still named after
    // it. Custom categories are kept in any case, and so are all categories when there is no
    // dictionary to ask.
    if (category.is_custom() || dictionary == nullptr || category_has_tokens(*dictionary, category)) {
      info.token_category = *entry.token_category;
    }
    named_after(*entry.token_category);
    return out;
  }
  named_after(own_type);
  if (dictionary == nullptr || info.values.empty()) return out;

  std::vector<CoveredTokenCategory> candidates;
  CoveredCategoryCursor cursor;
  while (std::optional<CoveredTokenCategory> c = next_covered_token_category(*dictionary, entry, cursor)) {
    candidates.push_back(std::move(*c));
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return token_category_priority_cmp(a, b) < 0; });
  // After sorting, a tie for the largest count shows in the first two. It names no category at
  // all, although the comparison would order the two by name.
  if (candidates.empty() || (candidates.size() > 1 && candidates[0].token_count == candidates[1].token_count)) {
    return out;
  }
  const TokenCategory& cat = candidates[0].category;
  const tokens::CategoryIndex* index = dictionary->category_index(cat);
  std::vector<std::string> leftovers;
  for (const std::string& v : info.values) {
    // What the category's tokens already cover is dropped; the rest keeps its byte order.
    if (index == nullptr || !index->key_index.contains(v)) leftovers.push_back(v);
  }
  info.token_category = std::string(tokens::token_category_name(cat));
  // With all spacing tokens plus auto the utility shares SpacingValue. With fit instead it keeps
  // its own type, which still refers to the spacing tokens.
  if (leftovers_acceptable(leftovers, cat)) named_after(*info.token_category);
  info.values = std::move(leftovers);
  return out;
}

}  // namespace

PropertyTypeInfo utility_property_type(std::string_view name, const UtilityEntry& entry,
                                       const tokens::DesignTokenDictionary* dictionary) {
  return keyed_property_type(name, entry, dictionary).info;
}

// The order is fixed: category, property, literals, primitive, then the two alternatives that
// every type ends with.
ValueType value_type_alternatives(const PropertyTypeInfo& info) {
  ValueType type{info.type_name, {}};
  auto& alts = type.alternatives;
  if (info.token_category) alts.push_back({TypeAlternativeKind::CategoryTokens, *info.token_category});
  if (info.mapped_property) alts.push_back({TypeAlternativeKind::PropertyValues, *info.mapped_property});
  for (const std::string& v : info.values) alts.push_back({TypeAlternativeKind::Literal, v});
  switch (info.value_kind) {
    case ValueKind::List:
      // Nothing is known about the values, so strings and numbers are both admitted. A mapped
      // property alone does not prevent this.
      if (!info.token_category && info.values.empty()) {
        alts.push_back({TypeAlternativeKind::Primitive, "", PrimitiveType::String});
        alts.push_back({TypeAlternativeKind::Primitive, "", PrimitiveType::Number});
      }
      break;
    case ValueKind::String: alts.push_back({TypeAlternativeKind::Primitive, "", PrimitiveType::String}); break;
    case ValueKind::Number: alts.push_back({TypeAlternativeKind::Primitive, "", PrimitiveType::Number}); break;
    case ValueKind::Boolean: alts.push_back({TypeAlternativeKind::Primitive, "", PrimitiveType::Boolean}); break;
  }
  alts.push_back({TypeAlternativeKind::CssVars, ""});
  alts.push_back({TypeAlternativeKind::AnyString, ""});
  return type;
}

UtilityTypeData utility_type_data(const UtilityRegistry& registry) {
  KORVO_SPAN(span, tracing::Level::Trace, "codegen", "utility_type_data", {"property_count", registry.utilities.size()},
             {"shorthand_count", registry.shorthands.size()});
  const tokens::DesignTokenDictionary* dictionary = registry.tokens.get();
  UtilityTypeData data;
  // Utilities, then shorthands; type names are given once all keys are known.
  std::vector<std::pair<std::string_view, KeyedTypeInfo>> infos;
  {
    KORVO_SPAN(properties, tracing::Level::Trace, "codegen", "utility_type_data_properties");
    for (const auto& [name, entry] : sorted_entries(registry.utilities)) {
      infos.emplace_back(name, keyed_property_type(name, *entry, dictionary));
      data.class_names.emplace(std::string(name), entry->class_name ? *entry->class_name : hyphenate_property(name));
    }
  }
  KORVO_SPAN(shorthands, tracing::Level::Trace, "codegen", "utility_type_data_shorthands");
  if (registry.shorthands_enabled) {
    for (const auto& [shorthand, utility] : sorted_entries(registry.shorthands)) {
      // The shorthand is recorded even when its utility is not registered; it then gets no
      // property type.
      data.shorthands.insert_or_assign(std::string(shorthand), *utility);
      const auto it = registry.utilities.find(*utility);
      if (it == registry.utilities.end()) continue;
      infos.emplace_back(shorthand, keyed_property_type(shorthand, it->second, dictionary));
    }
  }
  // Keys alike after case conversion (my-util, myUtil) keep apart: the later
  // one in byte order takes a name made from its own key.
  std::vector<std::string_view> keys;
  // The keys are views into the strings held by infos, so infos must not grow or lose those
  // strings while they are in use.
  keys.reserve(infos.size());
  for (const auto& [name, keyed] : infos) keys.push_back(keyed.key);
  std::sort(keys.begin(), keys.end());
  // unique removes only neighbours and so relies on the sort. A key left in twice would ask for a
  // second name.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  UniqueTypeNames names;
  TextMap<std::string> type_names;
  type_names.reserve(keys.size());
  for (std::string_view key : keys) {
    // my-util comes before myUtil because '-' sorts before 'U', so it gets MyUtilValue and the
    // other a different name.
    type_names.emplace(key, names.take(key, config::utility_value_type_name(key), "Value"));
  }
  for (auto& [name, keyed] : infos) {
    // The name must be set before the value type is added, since that table is keyed by it, and
    // the record is moved away last. The lookup succeeds because every key in infos was given a
    // name.
    keyed.info.type_name = type_names.find(keyed.key)->second;
    add_value_type(data, keyed.info);
    data.property_types.insert_or_assign(std::string(name), std::move(keyed.info));
  }
  // Deprecated names are copied whether or not shorthands are enabled.
  for (const std::string& name : registry.deprecated) data.deprecated.emplace(name, config::Deprecated(true));
  return data;
}

}  // namespace korvo::utility
