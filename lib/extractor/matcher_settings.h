// The extraction settings of a stand-alone extraction (one without a design
// system), built from the `Matchers` record that a caller hands in: the import
// matchers of the five categories, the JSX switches and the token dictionary
// rebuilt from its values and variables.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/extractor/extractor_config.h"

namespace korvo::extractor {

// One category's `Matcher` as read: modules in order, duplicates kept.
struct MatcherRecord {
  std::vector<std::string> modules;
  std::optional<std::vector<std::string>> names;
};

// `TokenDictionary`: values and variables by token key, each sorted by key.
struct TokenDictionaryRecord {
  std::vector<std::pair<std::string, std::string>> values;
  std::vector<std::pair<std::string, std::string>> vars;
};

struct Matchers {
  MatcherRecord css;
  MatcherRecord recipe;
  MatcherRecord pattern;
  std::optional<MatcherRecord> jsx;
  MatcherRecord tokens;
  std::optional<std::string> jsx_framework;
  std::optional<TokenDictionaryRecord> token_dictionary;
  std::optional<std::vector<std::string>> jsx_factories;
};

// The complete settings: match sets, class attribute, JSX switch and token
// dictionary; no cross-file host, and every configuration-only field empty.
ExtractorConfig build_extractor_config(Matchers matchers);
// Only what import matching reads: the five match sets and the JSX factories.
ExtractorConfig build_match_sets(Matchers matchers);

// The dictionary of the given values and variables; a key's category is the
// text before its first dot, a key without one is a custom category of its own.
std::shared_ptr<const tokens::DesignTokenDictionary> rebuild_token_dictionary(const TokenDictionaryRecord& record);

}  // namespace korvo::extractor
