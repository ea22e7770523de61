// Utility value resolution and atomic class names: for a style property and a
// value as the user wrote them, the class name, the CSS value and the style
// the utility produces. The class-name format here is the contract between
// the stylesheet, the source transform and the generated code: the same
// (property, value, conditions, important) always gives the same class name.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/literal/literal_value.h"
#include "lib/shared/json.h"
#include "lib/tokens/dictionary.h"
#include "lib/utility/condition_set.h"
#include "lib/utility/registry.h"

namespace korvo::utility {

struct UtilityResolution {
  std::string fragment;  // stem, separator and value text; unprefixed, unhashed
  std::optional<std::string> layer;
  // { CSS property: value } for a scalar value; the value itself (token
  // references expanded) for an object, array or conditional static value.
  literal::LiteralValue style;
};

struct StaticValueMatch {
  literal::LiteralValue value;
  const tokens::DesignToken* token = nullptr;
};

enum class UtilityValueSourceKind : uint8_t { ValueMap, Literal, TokenReference, Arbitrary };

struct UtilityValueSource {
  UtilityValueSourceKind kind = UtilityValueSourceKind::Literal;
  std::string key;                   // ValueMap only
  std::vector<std::string> aliases;  // ValueMap and Literal
  bool operator==(const UtilityValueSource&) const = default;
};

// {"type": "value-map", "key", "aliases"}, {"type": "literal", "aliases"},
// {"type": "token-reference"} or {"type": "arbitrary"}.
Json utility_value_source_json(const UtilityValueSource& source);

struct ResolvedUtilityValue {
  std::string utility;              // the property after shorthand resolution
  std::string class_name;           // prefix, hash and important marker applied; no conditions
  std::vector<std::string> tokens;  // dotted paths, first use first, once each
  UtilityValueSource source;
  literal::LiteralValue css_value;
  bool important = false;
};

// The class name of one atom, or none when its value has no text (null).
std::optional<std::string> atom_declaration(const UtilityRegistry& registry, const ConditionSet& conditions,
                                            std::string_view property, std::span<const std::string> atom_conditions,
                                            const literal::LiteralValue& value, bool important);
// The same in two steps: what the property, value and important flag give,
// shared by the atoms that differ only in their conditions, then the name of
// one atom with its conditions.
std::optional<std::string> atom_class_fragment(const UtilityRegistry& registry, std::string_view property,
                                               const literal::LiteralValue& value, bool important);
std::string conditioned_atom_class(const UtilityRegistry& registry, const ConditionSet& conditions,
                                   std::span<const std::string> atom_conditions, std::string_view fragment);

// The utility's className (or the hyphenated property), the separator and
// the value text.
std::string utility_class_fragment(const UtilityRegistry& registry, std::string_view property, std::string_view value);

UtilityResolution resolve_utility_entry(const UtilityRegistry& registry, std::string_view property,
                                        std::string_view value,
                                        std::optional<std::string_view> class_value = std::nullopt);

std::string resolve_utility_css_value(const UtilityRegistry& registry, std::string_view property,
                                      std::string_view value);

// `property` is taken as given (no shorthand resolution) and `value` as
// already unwrapped and expanded.
StaticValueMatch resolve_utility_static_value(const UtilityRegistry& registry, std::string_view property,
                                              std::string_view value);

// What tooling is told about one property and value; none when the value has
// no text or resolves to no text. The class name is the one of an atom of
// that value without conditions (the important "!" hashed with it).
std::optional<ResolvedUtilityValue> resolve_utility_value(const UtilityRegistry& registry, std::string_view property,
                                                          const literal::LiteralValue& value, bool important = false);

// The text of a string, token value, number or boolean; none otherwise.
std::optional<std::string> literal_value_text(const literal::LiteralValue& value);

// "[ 10px ]" gives "10px"; "[a] [b]" and unbalanced brackets stay as written
// (trimmed).
std::string_view unwrap_arbitrary_value(std::string_view text);

// The same shape with every text's token references expanded. A value
// nested deeper than the system's bound comes back unchanged.
literal::LiteralValue expand_token_references_deep(const UtilityRegistry& registry, const literal::LiteralValue& value);

}  // namespace korvo::utility
