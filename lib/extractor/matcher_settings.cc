/*
 * Converts a Matchers record into an ExtractorConfig. build_extractor_config reads the JSX
 * framework and takes out the token dictionary first, then lets build_match_sets consume the rest
 * of the record, and finally fills in the remaining settings. The arguments are taken by value and
 * moved from, so strings and lists travel without copies where the caller moves them in.
 */
#include "lib/extractor/matcher_settings.h"

#include <algorithm>
#include <memory>

#include "lib/tokens/category.h"
#include "lib/tokens/dictionary.h"
#include "lib/tokens/token.h"

namespace korvo::extractor {
namespace {

Matcher matcher_set(MatcherRecord record) {
  Matcher out;
  out.modules = std::move(record.modules);
  // Absent names stay absent, and an empty list becomes an empty set; import matching treats these
  // two differently. Repeated names collapse in the set.
  if (record.names) {
    NameSet names;
    names.reserve(record.names->size());
    for (std::string& name : *record.names) names.insert(std::move(name));
    out.names = std::move(names);
  }
  return out;
}

}  // namespace

std::shared_ptr<const tokens::DesignTokenDictionary> rebuild_token_dictionary(const TokenDictionaryRecord& record) {
  std::vector<tokens::DesignToken> list;
  list.reserve(record.values.size());
  const auto by_key = [](const std::pair<std::string, std::string>& entry, std::string_view key) {
    return entry.first < key;
  };
  for (const auto& [key, value] : record.values) {
    tokens::DesignToken token;
    const size_t dot = key.find('.');
    token.category = dot == std::string::npos ? tokens::TokenCategory::custom(key)
                                              : tokens::parse_token_category(std::string_view(key).substr(0, dot));
    token.path = key;
    // "colors.red" gives the category parsed from "colors", but the path keeps the whole key.
    token.value = value;
    // Both lists are sorted by key, so the variable is found by bisection.
    const auto var = std::lower_bound(record.vars.begin(), record.vars.end(), key, by_key);
    // lower_bound gives the first key not less than the one sought, which may be another key:
    // among "only.var" and "sizes.sm", a search for "colors.red" lands on "only.var". Without the
    // equality test the token would take that variable.
    if (var != record.vars.end() && var->first == key) token.var_ref = var->second;
    list.push_back(std::move(token));
  }
  return std::make_shared<const tokens::DesignTokenDictionary>(
      tokens::assemble_token_dictionary(std::move(list), std::nullopt));
}

ExtractorConfig build_match_sets(Matchers matchers) {
  ExtractorConfig out;
  out.css = matcher_set(std::move(matchers.css));
  out.recipe = matcher_set(std::move(matchers.recipe));
  out.pattern = matcher_set(std::move(matchers.pattern));
  out.tokens = matcher_set(std::move(matchers.tokens));
  if (matchers.jsx) out.jsx = matcher_set(std::move(*matchers.jsx));
  out.jsx_factories = std::move(matchers.jsx_factories);
  return out;
}

ExtractorConfig build_extractor_config(Matchers matchers) {
  const bool jsx_enabled = matchers.jsx_framework.has_value();
  // The comparison is case-sensitive: "Vue" switches JSX on but keeps `className`.
  const bool class_attribute = jsx_enabled && (*matchers.jsx_framework == "vue" || *matchers.jsx_framework == "solid");
  // Taken out before `matchers` is moved away on the next line; build_match_sets does not carry it
  // over.
  std::optional<TokenDictionaryRecord> token_dictionary = std::move(matchers.token_dictionary);
  ExtractorConfig out = build_match_sets(std::move(matchers));
  out.class_attribute = class_attribute ? "class" : "className";
  if (token_dictionary) out.token_dictionary = rebuild_token_dictionary(*token_dictionary);
  out.jsx_enabled = jsx_enabled;
  return out;
}

}  // namespace korvo::extractor
