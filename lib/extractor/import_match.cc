#include "lib/extractor/import_match.h"

#include <array>
#include <cstring>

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

// What matching one program's imports asks of the host, kept in the state's
// header while the host answers by folder. The importer's folder is asked
// once, however many of its imports resolve.
struct HeaderRecording {
  CrossFileState::ImportHeader& header;
  // What the host said of the importer before the header missed, if it was asked.
  std::optional<std::optional<CrossFileHost::ImporterFolder>> asked;
  bool usable = true;
};

std::shared_ptr<const std::string> resolve_with_host(std::string_view importer, std::string_view module,
                                                     CrossFileState* cross_file, HeaderRecording* recording) {
  if (!cross_file || !cross_file->host) return nullptr;
  CrossFileHost& host = *cross_file->host;
  std::shared_ptr<const std::string> path;
  if (recording && !recording->header.resolves) {
    CrossFileState::ImportHeader& header = recording->header;
    header.resolves = true;
    const std::optional<CrossFileHost::ImporterFolder> folder =
        recording->asked ? *recording->asked : host.importer_folder(importer);
    if (folder && header.generation != 0) {
      header.folder.assign(folder->folder);
      header.importer_is_file = folder->is_file;
    } else {
      recording->usable = false;
    }
  }
  if (recording && recording->usable) {
    if (recording->header.importer_is_file) path = host.resolve_from_folder_file(importer, module);
    if (path) recording->header.resolved.emplace_back(module, path);
  } else {
    path = host.resolve_specifier_shared(importer, module);
  }
  // Lookups of the import's bindings then need not resolve it again.
  if (path) note_resolved_file(*cross_file, importer, module, path);
  return path;
}

// The module of an import that no category takes as written, resolved, and
// its specifiers matched against the resolved path. `views` gives them.
template <class Views>
void match_resolved(const ExtractorConfig& config, std::string_view importer, std::string_view module,
                    CrossFileState* cross_file, HeaderRecording* recording, Views&& views,
                    std::vector<MatchedImport>& out);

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

template <class Views>
void match_resolved(const ExtractorConfig& config, std::string_view importer, std::string_view module,
                    CrossFileState* cross_file, HeaderRecording* recording, Views&& views,
                    std::vector<MatchedImport>& out) {
  std::shared_ptr<const std::string> path = resolve_with_host(importer, module, cross_file, recording);
  if (!path) return;
  CrossFileState::Unmatched& unmatched = cross_file->last_unmatched;
  if (path == unmatched.path && unmatched.config == &config) return;
  const Candidates candidates = candidates_for(config, *path);
  if (candidates.empty()) {
    unmatched = {&config, std::move(path)};
    return;
  }
  match_specifiers(config, module, views(), candidates, out);
}

enum class DeclarationMatch : uint8_t {
  AsWritten,  // some category takes the module as written
  Resolved,   // none does, and the specifiers were worth resolving it for
  Skipped,
};

// One declaration that is not type-only, importing `specifiers` from `module`.
DeclarationMatch match_declaration(const ExtractorConfig& config, std::string_view importer, std::string_view module,
                                   std::span<const ImportSpecifierView> specifiers, bool resolve,
                                   CrossFileState* cross_file, HeaderRecording* recording,
                                   std::vector<MatchedImport>& out) {
  const Candidates candidates = candidates_for(config, module);
  if (!candidates.empty()) {
    match_specifiers(config, module, specifiers, candidates, out);
    return DeclarationMatch::AsWritten;
  }
  if (!resolve || !worth_resolving(config, specifiers)) return DeclarationMatch::Skipped;
  match_resolved(config, importer, module, cross_file, recording, [&] { return specifiers; }, out);
  return DeclarationMatch::Resolved;
}

// Both halves of that answer depend only on the settings and on what the
// declaration's text parses to, so the same text answers alike.
bool repeats_worth_resolving(const CrossFileState& state, const ExtractorConfig& config, const js::Program& program,
                             std::string_view text) {
  const CrossFileState::WorthResolving& last = state.last_worth_resolving;
  return last.config == &config && last.text == text && last.source_type == program.source_type;
}

// So do the matches of a module taken as written.
constexpr size_t kRememberedDeclarations = 4;

const std::vector<MatchedImport>* repeated_matches(const CrossFileState& state, const ExtractorConfig& config,
                                                   const js::Program& program, std::string_view text) {
  for (const CrossFileState::MatchedDeclaration& remembered : state.matched_declarations) {
    if (remembered.text == text && remembered.config == &config && remembered.source_type == program.source_type) {
      return &remembered.matched;
    }
  }
  return nullptr;
}

void remember_matches(CrossFileState& state, const ExtractorConfig& config, const js::Program& program,
                      std::string_view text, std::span<const MatchedImport> matched) {
  std::vector<CrossFileState::MatchedDeclaration>& list = state.matched_declarations;
  CrossFileState::MatchedDeclaration* slot = nullptr;
  if (list.size() < kRememberedDeclarations) {
    slot = &list.emplace_back();
  } else {
    slot = &list[state.next_matched_declaration];
    state.next_matched_declaration = (state.next_matched_declaration + 1) % kRememberedDeclarations;
  }
  slot->config = &config;
  slot->source_type = program.source_type;
  slot->text.assign(text);
  slot->matched.assign(matched.begin(), matched.end());
}

// Whether the program's import declarations are the header's, as texts.
bool has_header_texts(const CrossFileState::ImportHeader& header, const js::Program& program) {
  const std::string_view texts = header.texts;
  size_t index = 0;
  size_t start = 0;
  for (const js::Node* statement : program.body) {
    const auto* declaration = js::dyn_cast<js::ImportDeclaration>(statement);
    if (!declaration || declaration->type_only) continue;
    if (index == header.text_ends.size()) return false;
    const size_t end = header.text_ends[index++];
    if (program.text_of(declaration) != texts.substr(start, end - start)) return false;
    start = end;
  }
  return index == header.text_ends.size();
}

// The header's matches when the program repeats its declarations from a file
// the host answers alike, its answers noted for this importer as resolving
// them would. `asked` keeps what the host said of the importer otherwise.
const std::vector<MatchedImport>* repeated_header(
    CrossFileState& state, const ExtractorConfig& config, std::string_view importer, const js::Program& program,
    std::optional<std::optional<CrossFileHost::ImporterFolder>>& asked) {
  const CrossFileState::ImportHeader& header = state.import_header;
  if (!header.valid || header.host != state.host || header.config != &config ||
      !(header.source_type == program.source_type) || !has_header_texts(header, program)) {
    return nullptr;
  }
  if (header.resolves) {
    // Read before the importer, so that a clear in between leaves the answers stale.
    if (state.host->resolution_generation() != header.generation) return nullptr;
    asked = state.host->importer_folder(importer);
    const std::optional<CrossFileHost::ImporterFolder>& folder = *asked;
    if (!folder || folder->is_file != header.importer_is_file || folder->folder.size() != header.folder.size() ||
        std::memcmp(folder->folder.data(), header.folder.data(), header.folder.size()) != 0) {
      return nullptr;
    }
    for (const auto& [specifier, path] : header.resolved) note_resolved_file(state, importer, specifier, path);
  }
  return &header.matched;
}

}  // namespace

std::vector<MatchedImport> match_program_imports(const ExtractorConfig& config, std::string_view importer_path,
                                                 const js::Program& program, CrossFileState* cross_file) {
  std::optional<HeaderRecording> recording;
  if (cross_file) {
    std::optional<std::optional<CrossFileHost::ImporterFolder>> asked;
    if (const std::vector<MatchedImport>* matched =
            repeated_header(*cross_file, config, importer_path, program, asked)) {
      return *matched;
    }
    CrossFileState::ImportHeader& header = cross_file->import_header;
    header.valid = false;
    header.host = cross_file->host;
    header.config = &config;
    header.source_type = program.source_type;
    header.texts.clear();
    header.text_ends.clear();
    header.resolves = false;
    // Read before anything resolves, as in repeated_header; what the host said
    // of the importer there holds only under the generation it was read in.
    const uint64_t asked_in = header.generation;
    header.generation = cross_file->host ? cross_file->host->resolution_generation() : 0;
    if (header.generation != asked_in) asked.reset();
    header.resolved.clear();
    recording.emplace(HeaderRecording{header, std::move(asked)});
  }
  HeaderRecording* const record = recording ? &*recording : nullptr;
  std::vector<MatchedImport> out;
  SpecifierViews views;
  for (const js::Node* statement : program.body) {
    const auto* declaration = js::dyn_cast<js::ImportDeclaration>(statement);
    if (!declaration || declaration->type_only) continue;
    const std::string_view module = declaration->source ? declaration->source->value : std::string_view();
    const auto collect_views = [&]() -> std::span<const ImportSpecifierView> {
      views.clear();
      for (const js::Node* specifier : declaration->specifiers) {
        if (std::optional<ImportSpecifierView> view = import_specifier_view(specifier)) views.push_back(*view);
      }
      return views;
    };
    const std::string_view text = program.text_of(declaration);
    if (record) {
      record->header.texts.append(text);
      record->header.text_ends.push_back(record->header.texts.size());
    }
    if (cross_file && repeats_worth_resolving(*cross_file, config, program, text)) {
      match_resolved(config, importer_path, module, cross_file, record, collect_views, out);
      continue;
    }
    if (cross_file) {
      if (const std::vector<MatchedImport>* repeated = repeated_matches(*cross_file, config, program, text)) {
        out.insert(out.end(), repeated->begin(), repeated->end());
        continue;
      }
    }
    const size_t first = out.size();
    const DeclarationMatch how =
        match_declaration(config, importer_path, module, collect_views(), true, cross_file, record, out);
    if (!cross_file) continue;
    if (how == DeclarationMatch::AsWritten) {
      remember_matches(*cross_file, config, program, text, std::span(out).subspan(first));
    } else if (how == DeclarationMatch::Resolved) {
      // The text's room is kept for the next one.
      CrossFileState::WorthResolving& last = cross_file->last_worth_resolving;
      last.config = &config;
      last.source_type = program.source_type;
      last.text.assign(text);
    }
  }
  if (record && record->usable) {
    record->header.matched.assign(out.begin(), out.end());
    record->header.valid = true;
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
    match_declaration(config, {}, record.module, views, false, nullptr, nullptr, out);
  }
  return out;
}

}  // namespace korvo::extractor
