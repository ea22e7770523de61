// The value types of "types/system": how a value description becomes a
// TypeScript type, the union simplification, the references into
// PropertyValueMap, and everything `strictTokens` and `strictPropertyValues`
// change.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/codegen/artifacts/property_value_table.h"
#include "lib/utility/type_data.h"

namespace korvo::codegen {

struct ValueTypeFlags {
  bool strict_tokens = false;
  bool strict_property_values = false;
  bool any() const { return strict_tokens || strict_property_values; }
};

// The CSS-wide keyword type that suits values of a token category.
std::string_view global_keywords_type_name(std::string_view category);

std::string print_type_part(const utility::TypeAlternative& part);

// "PropertyValueMap[\"name\"]" for a property with a table row, else "CssAny".
std::string property_value_map_ref(std::string_view property);

// Splits at " | ", drops empty and repeated pieces, drops CssGlobals beside a
// narrower globals type and AnyNumber beside number.
std::string union_type_list(std::span<const std::string> texts);
std::string union_type_pair(std::string_view a, std::string_view b);

std::string token_globals_type(std::span<const utility::TypeAlternative> parts);

std::string keyword_value_type(std::span<const std::string_view> keywords, std::span<const std::string> extras,
                               std::optional<std::string_view> property);

std::string strict_property_type(const PropertyValueRow& row, std::span<const std::string> extras,
                                 std::optional<std::string_view> property);

// The member type of a CSS property in SystemProperties.
std::string property_value_type(std::string_view property, ValueTypeFlags flags);

// The property an entry sets: its own, or its name.
std::string_view effective_property(const utility::PropertyTypeInfo& entry);
// No literal values, no token category, no declared primitive, and the
// effective property is the name.
bool is_plain_entry(const utility::PropertyTypeInfo& entry);

// The member text of a utility under strictTokens: its type text, plus the
// escape keywords of the 19 properties that have them.
std::string escape_keyword_type(const utility::PropertyTypeInfo& entry,
                                const std::map<std::string, std::string>& shorthands);

// What value_alias_type needs to know beyond the alias itself; built once per
// generation from the property entries.
struct AliasContext {
  ValueTypeFlags flags;
  std::vector<std::string> keyframes;  // byte order, distinct
  std::set<std::string, std::less<>> used_type_texts;
  std::map<std::string, const PropertyValueRow*, std::less<>> rows_by_type_text;

  bool is_used(std::string_view alias) const { return used_type_texts.empty() || used_type_texts.contains(alias); }
};

AliasContext alias_context(const utility::UtilityTypeData& data, std::span<const std::string> keyframe_names,
                           ValueTypeFlags flags);

std::string value_alias_type(const utility::ValueType& alias, const AliasContext& context);

// Keyword-only table rows that no entry covers, with their strict types, in
// table order; empty when both flags are off.
std::vector<std::pair<std::string_view, std::string>> strict_properties_without_utility(
    const utility::UtilityTypeData& data, ValueTypeFlags flags);

}  // namespace korvo::codegen
