// Concatenation and joining of texts into one buffer, without temporaries.
// (This Abseil build has its own string_view type, so absl::StrCat and
// absl::StrJoin do not take std::string_view.)
#pragma once

#include <string>
#include <string_view>

namespace korvo {

template <class... Parts>
std::string cat(const Parts&... parts) {
  std::string out;
  out.reserve((std::string_view(parts).size() + ... + 0));
  (out.append(std::string_view(parts)), ...);
  return out;
}

// The texts joined by `separator`, each between `before` and `after`.
template <class Range>
std::string join(const Range& texts, std::string_view separator, std::string_view before = {},
                 std::string_view after = {}) {
  std::string out;
  bool first = true;
  for (const auto& text : texts) {
    if (!first) out += separator;
    first = false;
    out += before;
    out += std::string_view(text);
    out += after;
  }
  return out;
}

}  // namespace korvo
