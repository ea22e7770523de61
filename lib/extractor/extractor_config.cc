/*
 * Answers lookups on the extraction settings: which matcher serves a category, whether it accepts
 * a name, and whether a JSX name is a factory, a listed kind or a plain component.
 */
#include "lib/extractor/extractor_config.h"

#include <algorithm>

namespace korvo::extractor {

// The pointer reaches into this config and must not outlive it.
const Matcher* ExtractorConfig::matcher(MatchCategory category) const {
  switch (category) {
    case MatchCategory::Css: return &css;
    case MatchCategory::Recipe: return &recipe;
    case MatchCategory::Pattern: return &pattern;
    case MatchCategory::Tokens: return &tokens;
    case MatchCategory::Jsx: return jsx ? &*jsx : nullptr;
  }
  return nullptr;
}

bool category_accepts_name(const ExtractorConfig& config, MatchCategory category, std::string_view name) {
  const Matcher* matcher = config.matcher(category);
  if (!matcher) return false;
  // A matcher without a name list accepts any name.
  return !matcher->names || matcher->names->contains(name);
}

bool is_jsx_factory(const ExtractorConfig& config, std::string_view name) {
  return config.jsx_factories &&
         std::find(config.jsx_factories->begin(), config.jsx_factories->end(), name) != config.jsx_factories->end();
}

JsxKind jsx_kind_of(const ExtractorConfig& config, std::string_view name, std::string_view alias) {
  if (config.jsx_factories) {
    // A member name counts by its first part: "styled.div" is tested as "styled".
    const std::string_view head = name.substr(0, name.find('.'));
    if (is_jsx_factory(config, alias) || is_jsx_factory(config, head)) return JsxKind::Factory;
  }
  if (!config.jsx_kinds.empty()) {
    // The kinds are looked up by the full name, dots included.
    auto it = config.jsx_kinds.find(name);
    if (it != config.jsx_kinds.end()) return it->second;
  }
  return JsxKind::Component;
}

ExtractorConfig set_matchers(ExtractorConfig config, JsxMatchers block) {
  // Must run before the move, which empties the block.
  rebuild_matchers(block);
  config.jsx_matchers = std::move(block);
  return config;
}

}  // namespace korvo::extractor
