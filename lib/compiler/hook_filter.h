// The filter of a registered source transform: which files (by path) and
// which texts (by content) the transform is called for, read once from the
// filter object given at registration and tested per file before any call
// crosses into JavaScript.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/glob/glob.h"
#include "lib/shared/json.h"
#include "lib/shared/result.h"

namespace re2 {
class RE2;
}  // namespace re2

namespace korvo::compiler {

// A text (a glob for paths, a substring for code) or a regular expression,
// which is searched for anywhere.
struct HookPattern {
  std::string text;
  std::shared_ptr<const glob::Glob> glob;  // the text compiled, for path tests
  std::shared_ptr<const re2::RE2> regex;   // set for a regex pattern
};

struct HookFilter {
  std::vector<HookPattern> id_include;
  std::vector<HookPattern> id_exclude;
  std::vector<HookPattern> code_include;
  std::vector<HookPattern> code_exclude;
};

// Null gives the empty filter, which admits every file. The error texts are
// the ones registration shows after "Invalid parser:before filter ...".
Result<HookFilter> parse_hook_filter(const Json& value);

// Whether a pattern list is tested against paths (string patterns are globs)
// or against code (string patterns are substrings).
enum class HookSide : uint8_t { Id, Code };

// One pattern list: a string, a regex object, or an array of them.
Result<std::vector<HookPattern>> parse_hook_filter_patterns(const Json& value, HookSide side);
// One regex object {kind: "regex", source, flags?}.
Result<HookPattern> parse_hook_filter_pattern(const Json& value);

bool hook_filter_matches(const HookFilter& filter, std::string_view id, std::string_view code);
bool code_pattern_matches(const HookPattern& pattern, std::string_view code);

}  // namespace korvo::compiler
