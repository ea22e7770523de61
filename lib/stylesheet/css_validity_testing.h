// Test support that hands every stylesheet a test produces to a real CSS parser.
#pragma once

#include <string>
#include <string_view>

namespace korvo::stylesheet::testing {

// Saves `css` under the build tree, where test/css_validity.test.mjs parses every saved
// sheet with lightningcss and fails on any error. Returns at once the structural fault
// found here (an unclosed or stray bracket, an unterminated string or comment), or "".
std::string check_css(std::string_view css);

// The structural fault of `css` that check_css reports, without saving anything.
std::string css_structure_fault(std::string_view css);

}  // namespace korvo::stylesheet::testing

#define EXPECT_VALID_CSS(css) EXPECT_EQ(::korvo::stylesheet::testing::check_css(css), "") << (css)
