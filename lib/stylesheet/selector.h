// Text operations on selector lists: splitting at top-level commas, nesting a child
// under its parent's "&", trailing pseudo-elements and scoping under a selector.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo::stylesheet {

// The items between the commas that lie outside strings, comments, escapes and
// bracket groups, each trimmed of CSS white space; empty items are left out.
std::vector<std::string_view> split_selector_list(std::string_view text);

// Longer selectors are left out of the sheet: each "& + &" level writes its
// parent twice, so a few dozen levels would fill the memory, while no
// hand-written selector comes near this.
inline constexpr size_t kMaxSelectorLength = 64 * 1024;

constexpr bool is_too_long_selector(std::string_view selector) { return selector.size() > kMaxSelectorLength; }

// The child with its "&" references resolved against every item of the parent
// (":is(...)" around a complex parent where the child needs it); a child item
// without "&" becomes a descendant of the parent. Items joined with ", ".
// A result past kMaxSelectorLength is cut just after it (is_too_long_selector).
std::string nest_selector(std::string_view child, std::string_view parent);

// Splits trailing "::name" pseudo-elements off an item: (head, suffix), or none when
// the item does not end in one. The head may be empty.
std::optional<std::pair<std::string_view, std::string>> split_pseudo_element_suffix(std::string_view item);

// The selector list placed under `scope`: as descendants at parent level; at element
// level on the same element, with pseudo-elements kept last.
std::string scope_selector_list(std::string_view list, std::string_view scope, bool element_level);

// Whether a style-object key is a nested selector rather than a property name.
bool is_selector_text(std::string_view key);

}  // namespace korvo::stylesheet
