// The type data of the utilities for the generated declarations: for every
// utility and shorthand the values it accepts, a table of value types by type
// name, the class-name stems, the shorthand map and the deprecated names.
#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/token_tree.h"
#include "lib/tokens/dictionary.h"
#include "lib/utility/registry.h"

namespace korvo::utility {

// String, Number and Boolean: the values declare a primitive type; List: the
// values are names (possibly none).
enum class ValueKind : uint8_t { String = 0, Number = 1, Boolean = 2, List = 3 };

struct PropertyTypeInfo {
  std::string name;
  std::vector<std::string> values{};  // byte order
  std::string type_name{};            // its key in `value_types`
  std::optional<std::string> property{};
  std::optional<std::string> mapped_property{};
  std::optional<std::string> token_category{};
  ValueKind value_kind = ValueKind::List;
  bool operator==(const PropertyTypeInfo&) const = default;
};

enum class TypeAlternativeKind : uint8_t {
  CategoryTokens = 0,  // text: the category name
  PropertyValues = 1,  // text: the CSS property
  Literal = 2,         // text: the value name
  Primitive = 3,       // primitive
  CssVars = 4,
  AnyString = 5,
};

enum class PrimitiveType : uint8_t { String = 0, Number = 1, Boolean = 2 };

struct TypeAlternative {
  TypeAlternativeKind kind = TypeAlternativeKind::AnyString;
  std::string text;
  PrimitiveType primitive = PrimitiveType::String;
  bool operator==(const TypeAlternative&) const = default;
};

struct ValueType {
  std::string name;
  std::vector<TypeAlternative> alternatives;
  bool operator==(const ValueType&) const = default;
};

// Every map is in byte order of its keys; the record shares nothing with the
// registry.
struct UtilityTypeData {
  std::map<std::string, PropertyTypeInfo> property_types;
  std::map<std::string, std::string> shorthands;
  std::map<std::string, config::Deprecated> deprecated;  // always true here
  std::map<std::string, ValueType> value_types;
  std::map<std::string, std::string> class_names;
};

UtilityTypeData utility_type_data(const UtilityRegistry& registry);

PropertyTypeInfo utility_property_type(std::string_view name, const UtilityEntry& entry,
                                       const tokens::DesignTokenDictionary* dictionary);

ValueType value_type_alternatives(const PropertyTypeInfo& info);

// Candidate categories: more tokens first, then category names in byte order.
std::weak_ordering token_category_priority_cmp(const CoveredTokenCategory& a, const CoveredTokenCategory& b);

}  // namespace korvo::utility
