// The two notations inside style values that change how a value becomes CSS:
// a trailing "!important" (or a bare "!") and firstThatWorks(a, b, ...)
// fallback lists, recognised, taken apart and printed again.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvo {

// Byte offsets of a marker: the value before it ends at `head_end` (trailing
// ASCII white space excluded); the marker itself ends at `marker_end`.
struct ImportantMarker {
  size_t head_end = 0;
  size_t marker_end = 0;
  bool operator==(const ImportantMarker&) const = default;
};

// Only the last "!" counts: it must be followed by nothing, or by "important"
// in any ASCII case with nothing between, and then only by white space.
std::optional<ImportantMarker> split_important(std::string_view value);

// The value without its marker, trimmed; without a marker, the value as given.
std::string_view strip_important(std::string_view value);

// Whether the text starts (after white space) with "firstThatWorks" in any
// ASCII case and then "(". The closing parenthesis is not looked at.
bool is_first_that_works(std::string_view text);

// The trimmed, non-empty arguments between the first "(" and the final ")",
// split at top-level commas (quotes and brackets respected). None when the
// brackets or quotes do not balance, when fewer than two arguments remain or
// when an argument is itself a firstThatWorks value: the caller then treats
// the text as an ordinary value. The views point into `text`.
std::optional<std::vector<std::string_view>> split_first_that_works_args(std::string_view text);

// "firstThatWorks(a, b) !important" gives the text up to its last ")" and
// true; a text without a marker after that ")" comes back unchanged with false.
std::pair<std::string_view, bool> split_first_that_works_important(std::string_view text);

// "firstThatWorks(" + arguments joined by ", " + ")", arguments unchanged.
std::string print_first_that_works(std::span<const std::string_view> args);
std::string print_first_that_works(std::span<const std::string> args);

}  // namespace korvo
