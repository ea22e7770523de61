#include "lib/extractor/import_match.h"

#include <array>

#include "absl/container/inlined_vector.h"
#include "lib/extractor/cross_file.h"
#include "lib/extractor/cross_file_host.h"
#include "lib/extractor/cross_file_state.h"
#include "lib/js/ast.h"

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

using SpecifierViews = absl::InlinedVector<ImportSpecifierView, 8>;

// Only a namespace import or a named import that some category accepts can match.
bool worth_resolving(const ExtractorConfig& config, std::span<const ImportSpecifierView> specifiers) {
  for (const ImportSpecifierView& spec : specifiers) {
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

void match_specifiers(const ExtractorConfig& config, std::string_view module,
                      std::span<const ImportSpecifierView> specifiers, const Candidates& candidates,
                      std::vector<MatchedImport>& out) {
  for (const ImportSpecifierView& spec : specifiers) {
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
    out.push_back(MatchedImport{std::string(module), std::string(spec.imported), std::string(spec.local), spec.kind,
                                *category});
  }
}

// One declaration that is not type-only, importing `specifiers` from `module`.
void match_declaration(const ExtractorConfig& config, std::string_view importer, std::string_view module,
                       std::span<const ImportSpecifierView> specifiers, bool resolve, CrossFileState* cross_file,
                       std::vector<MatchedImport>& out) {
  Candidates candidates = candidates_for(config, module);
  if (candidates.empty()) {
    if (!resolve || !worth_resolving(config, specifiers)) return;
    std::shared_ptr<const std::string> path = resolve_with_host(importer, module, cross_file);
    if (!path) return;
    CrossFileState::Unmatched& unmatched = cross_file->last_unmatched;
    if (path == unmatched.path && unmatched.config == &config) return;
    candidates = candidates_for(config, *path);
    if (candidates.empty()) {
      unmatched = {&config, std::move(path)};
      return;
    }
  }
  match_specifiers(config, module, specifiers, candidates, out);
}

}  // namespace

std::vector<MatchedImport> match_program_imports(const ExtractorConfig& config, std::string_view importer_path,
                                                 const js::Program& program, CrossFileState* cross_file) {
  std::vector<MatchedImport> out;
  SpecifierViews views;
  for (const js::Node* statement : program.body) {
    const auto* declaration = js::dyn_cast<js::ImportDeclaration>(statement);
    if (!declaration || declaration->type_only) continue;
    views.clear();
    for (const js::Node* specifier : declaration->specifiers) {
      if (std::optional<ImportSpecifierView> view = import_specifier_view(specifier)) views.push_back(*view);
    }
    const std::string_view module = declaration->source ? declaration->source->value : std::string_view();
    match_declaration(config, importer_path, module, views, true, cross_file, out);
  }
  return out;
}

std::vector<MatchedImport> match_import_records(std::span<const ImportRecord> records, const ExtractorConfig& config) {
  std::vector<MatchedImport> out;
  SpecifierViews views;
  for (const ImportRecord& record : records) {
    if (record.type_only) continue;
    views.clear();
    for (const ImportSpecifier& spec : record.specifiers) {
      views.push_back({spec.imported, spec.local, spec.type_only, spec.kind});
    }
    match_declaration(config, {}, record.module, views, false, nullptr, out);
  }
  return out;
}

}  // namespace korvo::extractor
