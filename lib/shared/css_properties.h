// The one table of known CSS property names (camelCase, as style objects and
// JSX props write them) and the test that tells a style key from other keys.
#pragma once

#include <span>
#include <string_view>

namespace korvo {

// The 560 names in ascending byte order: the 29 "Webkit" names first, then
// standard and SVG presentation properties, shorthands included.
std::span<const std::string_view> known_css_properties();

// True for a known name (exact, case-sensitive: "backgroundColor" and
// "WebkitLineClamp", not "background-color"), for a custom property ("--x"),
// and for any key holding "&" or "@" (nested selectors and at-rules).
// Never allocates.
bool is_css_property(std::string_view name);

}  // namespace korvo
