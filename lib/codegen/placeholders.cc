/*
 * Walks the template from left to right, trying the listed names at each position and copying one
 * byte where none matches.
 */
#include "lib/codegen/placeholders.h"

namespace korvo::codegen {

std::string fill_placeholders(std::string_view text, const std::vector<Placeholder>& values) {
  std::string out;
  out.reserve(text.size());
  size_t at = 0;
  while (at < text.size()) {
    bool replaced = false;
    for (const auto& [name, value] : values) {
      // An empty name would match everywhere without moving `at`, and the loop would never end.
      if (!name.empty() && text.compare(at, name.size(), name) == 0) {
        out.append(value);
        at += name.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) out.push_back(text[at++]);
  }
  return out;
}

}  // namespace korvo::codegen
