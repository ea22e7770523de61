// The token dictionary condensed for code generation and the design-system
// description that `spec` returns: sorted token keys per category, palette names, the value of
// every path and the deprecations. Depends only on the dictionary's content.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <map>
#include "lib/tokens/dictionary.h"

namespace korvo::tokens {

struct TokenCategoryTypeData {
  std::string name;
  std::string type_name;            // ColorToken, SpacingToken, ...
  std::vector<std::string> values;  // the keys, in byte order, each once
};

struct TokenTypeData {
  std::map<std::string, TokenCategoryTypeData, std::less<>> categories;
  std::vector<std::string> color_palettes;
  std::map<std::string, std::string, std::less<>> values;
  // A message, or true for a deprecation without one.
  std::map<std::string, std::variant<std::string, bool>, std::less<>> deprecated;
};

TokenTypeData token_names_by_category(const DesignTokenDictionary& dictionary);

}  // namespace korvo::tokens
