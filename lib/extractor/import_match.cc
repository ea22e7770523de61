#include "lib/extractor/import_match.h"

#include <array>

#include "lib/extractor/cross_file.h"
#include "lib/extractor/cross_file_host.h"
#include "lib/extractor/cross_file_state.h"

namespace korvo::extractor {
namespace {

// The order in which categories are tried when several could apply.
constexpr std::array<MatchCategory, 5> kCategoryOrder = {
    MatchCategory::Css, MatchCategory::Tokens, MatchCategory::Recipe, MatchCategory::Pattern, MatchCategory::Jsx};

// At most five entries, kept on the stack.
struct Candidates {
  std::array<MatchCategory, 5> items{};
  size_t size = 0;
  bool empty() const { return size == 0; }
};

bool module_matches(const Matcher& matcher, std::string_view module) {
  for (const std::string& entry : matcher.modules) {
    if (module.find(entry) != std::string_view::npos) return true;
  }
  return false;
}

Candidates candidates_for(const ExtractorConfig& config, std::string_view module) {
  Candidates out;
  for (MatchCategory category : kCategoryOrder) {
    const Matcher* matcher = config.matcher(category);
    if (matcher && module_matches(*matcher, module)) out.items[out.size++] = category;
  }
  return out;
}

// Only a namespace import or a named import that some category accepts can match.
bool worth_resolving(const ExtractorConfig& config, const ImportRecord& record) {
  for (const ImportSpecifier& spec : record.specifiers) {
    if (spec.type_only || spec.kind == ImportSpecifierKind::Default) continue;
    if (spec.kind == ImportSpecifierKind::Namespace) return true;
    for (MatchCategory category : kCategoryOrder) {
      if (category_accepts_name(config, category, spec.imported)) return true;
    }
  }
  return false;
}

std::shared_ptr<const std::string> resolve_with_host(std::string_view importer, std::string_view module,
                                                     CrossFileState* cross_file) {
  if (!cross_file || !cross_file->host) return nullptr;
  std::shared_ptr<const std::string> path = cross_file->host->resolve_specifier_shared(importer, module);
  // Lookups of the import's bindings then need not resolve it again.
  if (path) note_resolved_file(*cross_file, importer, module, path);
  return path;
}

void match_specifiers(const ExtractorConfig& config, const ImportRecord& record, const Candidates& candidates,
                      std::vector<MatchedImport>& out) {
  for (const ImportSpecifier& spec : record.specifiers) {
    if (spec.type_only || spec.kind == ImportSpecifierKind::Default) continue;
    std::optional<MatchCategory> category;
    if (spec.kind == ImportSpecifierKind::Namespace) {
      category = candidates.items[0];
    } else {
      for (size_t i = 0; i < candidates.size; ++i) {
        if (category_accepts_name(config, candidates.items[i], spec.imported)) {
          category = candidates.items[i];
          break;
        }
      }
    }
    if (!category) continue;
    out.push_back(MatchedImport{record.module, spec.imported, spec.local, spec.kind, *category});
  }
}

std::vector<MatchedImport> match_records(const ExtractorConfig& config, std::string_view importer,
                                         std::span<const ImportRecord> records, bool resolve,
                                         CrossFileState* cross_file) {
  std::vector<MatchedImport> out;
  for (const ImportRecord& record : records) {
    if (record.type_only) continue;
    Candidates candidates = candidates_for(config, record.module);
    if (candidates.empty()) {
      if (!resolve || !worth_resolving(config, record)) continue;
      std::shared_ptr<const std::string> path = resolve_with_host(importer, record.module, cross_file);
      if (!path) continue;
      CrossFileState::Unmatched& unmatched = cross_file->last_unmatched;
      if (path == unmatched.path && unmatched.config == &config) continue;
      candidates = candidates_for(config, *path);
      if (candidates.empty()) {
        unmatched = {&config, std::move(path)};
        continue;
      }
    }
    match_specifiers(config, record, candidates, out);
  }
  return out;
}

}  // namespace

std::vector<MatchedImport> match_file_imports(const ExtractorConfig& config, std::string_view importer_path,
                                              std::span<const ImportRecord> records, CrossFileState* cross_file) {
  return match_records(config, importer_path, records, true, cross_file);
}

std::vector<MatchedImport> match_import_records(std::span<const ImportRecord> records, const ExtractorConfig& config) {
  return match_records(config, {}, records, false, nullptr);
}

}  // namespace korvo::extractor
