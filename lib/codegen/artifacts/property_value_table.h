// The fixed table of CSS property value kinds and the keyword-only property
// list that the generated value types of "types/system" rest on.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace korvo::codegen {

enum class PropertyValueKind : uint8_t {
  kKeywords = 0,  // the row's own keyword list
  kLength,
  kColor,
  kNumeric,
  kZIndex,
  kBackgroundSize,
  kFontSize,
  kFontWeight,
  kLineWidth,
  kPosition,
  kFontFamily,
  kLineStyle,  // kinds from here on take a shared keyword list
  kRepeatStyle,
  kFontStretch,
  kOverflow,
  kOverflowShort,
  kOverscrollBehavior,
};

struct PropertyValueRow {
  PropertyValueKind kind;
  // The row's type also admits any other string (kinds 0, 11, 14 and 16 only).
  bool open;
  std::span<const std::string_view> keywords;  // kind 0 only; byte order
  std::string_view property;                   // camelCase
};

// All 286 rows in ascending byte order of property names.
std::span<const PropertyValueRow> property_value_rows();

// The row of the property (exact, case-sensitive), or null.
const PropertyValueRow* strict_property_value_type(std::string_view property);

// True for the 62 properties that take keywords only (exact, case-sensitive).
bool is_keyword_only_property(std::string_view property);

// The keyword list of kinds 11 to 16; empty for the other kinds.
std::span<const std::string_view> shared_keywords(PropertyValueKind kind);

// A closed row admits only its keywords (and CSS-wide ones): kind 0, 11, 14
// or 16 without the open flag, or kind 15.
bool is_closed_row(const PropertyValueRow& row);

// The fixed value type of kinds 1 to 10 ("CssLength", ...); empty for the others.
std::string_view fixed_kind_type(PropertyValueKind kind);

}  // namespace korvo::codegen
