// Builders shared by the extraction tests: settings with the usual modules and
// a cross-file host that answers from a table.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "lib/extractor/cross_file_host.h"
#include "lib/extractor/extract.h"
#include "lib/extractor/extractor_config.h"
#include "lib/extractor/imports.h"

namespace korvo::extractor::testing {

// A host that resolves nothing and takes every path as it is written, for
// tests that only answer export lookups.
class LookupOnlyHost : public CrossFileHost {
 public:
  std::optional<std::string> resolve_specifier(std::string_view, std::string_view) override { return std::nullopt; }
  std::optional<std::string> host_canonicalize_path(std::string_view path) override { return std::string(path); }
  std::optional<std::vector<std::string>> resolve_dependencies(std::string_view, std::string_view) override {
    return std::nullopt;
  }
  void clear_resolver_cache() override {}
  size_t host_cache_len() override { return 0; }
};

// Resolves (importer, specifier) pairs from a table and counts the questions.
class TableHost : public LookupOnlyHost {
 public:
  std::map<std::pair<std::string, std::string>, std::string> resolutions;
  int resolve_calls = 0;

  CrossFileResolution lookup_export(CrossFileContext&, const LookupRequest&) override { return {}; }
  std::optional<std::string> resolve_specifier(std::string_view importer, std::string_view specifier) override {
    ++resolve_calls;
    auto it = resolutions.find({std::string(importer), std::string(specifier)});
    if (it == resolutions.end()) return std::nullopt;
    return it->second;
  }
};

// The extractions that keep the matched imports: with details, and for inspection.
inline constexpr ExtractOptions kDebug{.keep_details = true, .keep_matched = true};
inline constexpr ExtractOptions kVerbose{.inspect = true, .keep_matched = true};

inline ImportSpecifier named(std::string imported, std::string local = {}, bool type_only = false) {
  ImportSpecifier s;
  s.local = local.empty() ? imported : std::move(local);
  s.imported = std::move(imported);
  s.type_only = type_only;
  s.kind = ImportSpecifierKind::Named;
  return s;
}
inline ImportSpecifier default_import(std::string local) {
  return ImportSpecifier{"default", std::move(local), {}, false, ImportSpecifierKind::Default};
}
inline ImportSpecifier namespace_import(std::string local) {
  return ImportSpecifier{"*", std::move(local), {}, false, ImportSpecifierKind::Namespace};
}
inline ImportRecord value_import(std::string module, std::vector<ImportSpecifier> specifiers, bool type_only = false) {
  ImportRecord r;
  r.module = std::move(module);
  r.specifiers = std::move(specifiers);
  r.type_only = type_only;
  r.kind = ImportKind::Value;
  return r;
}

// The css, recipe, pattern, tokens and jsx modules of a generated design system.
inline ExtractorConfig design_system_config(bool jsx_enabled) {
  ExtractorConfig config;
  config.css = Matcher{{"doduda-vezovi/css"}, NameSet{"css", "cva", "sva", "cx"}};
  config.recipe = Matcher{{"doduda-vezovi/recipes"}, std::nullopt};
  config.pattern = Matcher{{"doduda-vezovi/patterns"}, std::nullopt};
  config.tokens = Matcher{{"doduda-vezovi/tokens"}, NameSet{"token"}};
  config.jsx = Matcher{{"doduda-vezovi/jsx"}, NameSet{"Box", "styled", "Stack"}};
  config.jsx_factories = std::vector<std::string>{"styled"};
  config.jsx_kinds = {{"Stack", JsxKind::Pattern}};
  config.jsx_enabled = jsx_enabled;
  return config;
}

}  // namespace korvo::extractor::testing
