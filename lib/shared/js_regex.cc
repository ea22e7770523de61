#include "lib/shared/js_regex.h"

#include <string>

namespace korvo {

std::unique_ptr<re2::RE2> js_regex_to_pattern(std::string_view source, std::string_view flags) {
  std::string collected;
  for (const char f : flags) {
    switch (f) {
      case 'd':
      case 'g':
      case 'u':
      case 'y': break;
      case 'i':
      case 'm':
      case 's': collected.push_back(f); break;
      default: return nullptr;  // also every byte of a non-ASCII flag
    }
  }
  std::string pattern;
  if (collected.empty()) {
    pattern.assign(source);
  } else {
    pattern.reserve(source.size() + collected.size() + 4);
    pattern += "(?";
    pattern += collected;
    pattern += ':';
    pattern += source;
    pattern += ')';
  }
  // Default limits and UTF-8; only the logging of rejected patterns to stderr
  // is switched off, since the caller reports them.
  RE2::Options options;
  options.set_log_errors(false);
  auto re = std::make_unique<re2::RE2>(pattern, options);
  if (!re->ok()) return nullptr;
  return re;
}

}  // namespace korvo
