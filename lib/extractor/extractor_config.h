// The extraction settings: the import matchers per style category, the JSX
// names and rules, and the optional token dictionary and cross-file host that
// extraction hands on. Read-only during every extraction call.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "lib/extractor/matchers.h"

namespace korvo::tokens {
class DesignTokenDictionary;
}

namespace korvo::extractor {

class CrossFileHost;

struct ExtractorConfig {
  Matcher css;
  Matcher recipe;
  Matcher pattern;
  Matcher tokens;
  std::optional<Matcher> jsx;  // absent: nothing is ever matched as Jsx
  std::optional<std::vector<std::string>> jsx_factories;
  TextMap<JsxKind> jsx_kinds;  // JSX names of patterns and recipes
  JsxMatchers jsx_matchers;
  // Prefix of generated keyframes and position-try names (the class-name prefix).
  std::optional<std::string> name_prefix;
  std::string class_attribute = "className";
  // The other class prop the framework's users write (Preact's `class`), or
  // empty: the transform joins it into `class_attribute`.
  std::string joined_class_attribute;
  // Keys of a factory component's `defaultProps` that count as its props.
  NameSet prop_names;
  std::shared_ptr<const tokens::DesignTokenDictionary> token_dictionary;
  bool jsx_enabled = false;  // a JSX framework is configured

  // The category's matcher; null for Jsx without one.
  const Matcher* matcher(MatchCategory category) const;
};

bool category_accepts_name(const ExtractorConfig& config, MatchCategory category, std::string_view name);
bool is_jsx_factory(const ExtractorConfig& config, std::string_view name);
JsxKind jsx_kind_of(const ExtractorConfig& config, std::string_view name, std::string_view alias);

// Builds the block's pattern sets, then installs it in place of the old one.
ExtractorConfig set_matchers(ExtractorConfig config, JsxMatchers block);

}  // namespace korvo::extractor
