// Regular expressions that the configuration and the transform hooks give in
// JavaScript form (source and flags), compiled for the system's RE2 engine.
#pragma once

#include <memory>
#include <string_view>

#include <re2/re2.h>

namespace korvo {

// Flags "d", "g", "u" and "y" change nothing for a match test and are
// ignored; "i", "m" and "s" become an inline group. Any other flag, or a
// source RE2 cannot compile (look-around, back-references), gives null: the
// source is not translated, so whatever RE2 accepts means what RE2 says.
std::unique_ptr<re2::RE2> js_regex_to_pattern(std::string_view source, std::string_view flags);

}  // namespace korvo
