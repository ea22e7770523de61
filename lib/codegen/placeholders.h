// Fills the placeholders of a fixed code template in one pass: a value put in
// is never searched again, so a value that happens to hold a placeholder's
// text stays as it is. Values are code already (write texts with
// quote_js_string or as JSON, never raw into a literal).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo::codegen {

using Placeholder = std::pair<std::string_view, std::string_view>;

// Every occurrence of each name; at one place the first name listed wins.
std::string fill_placeholders(std::string_view text, const std::vector<Placeholder>& values);

}  // namespace korvo::codegen
