// What one extraction remembers about other modules while it runs: the
// modules it loaded, files it could not read, specifiers that did not
// resolve, and the guards against loading and re-export cycles.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/container/node_hash_map.h"
#include "lib/extractor/cross_file_host.h"
#include "lib/extractor/import_match.h"
#include "lib/extractor/matchers.h"
#include "lib/js/source_type.h"

namespace korvo::extractor {

struct ModuleRecord;

// What a state that extracts ahead of its batch on another thread used of
// other modules, so that the batch can tell whether extracting its files one
// after another would have seen the same.
struct CrossFileLedger {
  // Every record a lookup took or adopted, in order.
  std::vector<std::pair<std::string, std::shared_ptr<const ModuleRecord>>> used;
  // A cycle or a bound cut an analysis short, or a record so built was used:
  // what was found depends on the order in which files were extracted.
  bool order_dependent = false;
};

// One per top-level extraction or batch, when the caller has a host.
struct CrossFileState {
  // Borrowed: the project, or whoever made the state, owns the host.
  CrossFileHost* host = nullptr;
  // Present while extracting ahead: lookups write into it, and only records
  // that any order of extraction would build go into the host's module cache.
  CrossFileLedger* ledger = nullptr;
  TextMap<std::shared_ptr<const ModuleRecord>> loaded_modules;
  NameSet missing_files;
  // Directory -> specifiers that did not resolve from it.
  TextMap<NameSet> failed_resolutions;
  // Counts the changes of the three above, by which a lookup's answer may change.
  uint64_t version = 0;
  // The module that the last lookup of `last_resolution` took, when it answers
  // alike for every name, with the version as it was then.
  struct AlikeModule {
    std::shared_ptr<const std::string> path;
    std::shared_ptr<const ModuleRecord> record;
    uint64_t version = 0;
  };
  AlikeModule alike_module;
  // "importer\0specifier" -> the path it resolved to (null: none), asked of the
  // host once. Nodes stay put, so an answer may be read while more are added.
  absl::node_hash_map<std::string, std::shared_ptr<const std::string>, TextHash, TextEq> resolved_imports;
  // The last entry read from `resolved_imports` or `noted`: a file's lookups
  // mostly ask for one import after another. The views are into the entry's
  // key or `noted_text`, read only while `answer` is set. A copied or moved
  // state starts without it.
  struct LastResolution {
    std::string_view importer;
    std::string_view specifier;
    const std::shared_ptr<const std::string>* answer = nullptr;
    LastResolution() = default;
    LastResolution(const LastResolution&) {}
    LastResolution& operator=(const LastResolution&) {
      answer = nullptr;
      return *this;
    }
  };
  LastResolution last_resolution;
  // What the host's own resolution answered for absolute importers (see
  // note_resolved_file), kept out of `resolved_imports` while the host's
  // resolution generation holds: asked again, the host would answer alike.
  // They enter it when the generation changes. Entries stay put.
  struct Noted {
    size_t offset = 0;  // into noted_text: the importer, then the specifier
    size_t importer_size = 0;
    size_t specifier_size = 0;
    std::shared_ptr<const std::string> answer;
  };
  std::deque<Noted> noted;
  std::string noted_text;
  uint64_t noted_generation = 0;
  // The resolved module that the import matcher found last to match no
  // category, and the settings it matched against: the files of a batch
  // mostly import the same modules one after another.
  struct Unmatched {
    const ExtractorConfig* config = nullptr;
    std::shared_ptr<const std::string> path;
  };
  Unmatched last_unmatched;
  // The text of the last import declaration whose module, as written, matched
  // no category and whose specifiers were worth resolving, with the settings
  // it was matched against and the language it was parsed as.
  struct WorthResolving {
    const ExtractorConfig* config = nullptr;
    js::SourceType source_type;
    std::string text;
  };
  WorthResolving last_worth_resolving;
  // The last few import declarations whose module, as written, matched a
  // category, with their settings and language, and what each matched: a
  // batch's files mostly import their style functions alike.
  struct MatchedDeclaration {
    const ExtractorConfig* config = nullptr;
    js::SourceType source_type;
    std::string text;
    std::vector<MatchedImport> matched;
  };
  std::vector<MatchedDeclaration> matched_declarations;
  size_t next_matched_declaration = 0;  // the one replaced next once the list is full
  // The import declarations of the last program matched, with what matching
  // them gave: the files of a batch mostly begin with the same imports. What
  // the host resolved for them stands for every existing file of `folder`
  // while `generation` holds.
  struct ImportHeader {
    bool valid = false;
    const CrossFileHost* host = nullptr;
    const ExtractorConfig* config = nullptr;
    js::SourceType source_type;
    std::string texts;  // the declarations' texts, one after another
    std::vector<size_t> text_ends;
    bool resolves = false;  // some declaration was resolved through the host
    uint64_t generation = 0;
    std::string folder;
    bool importer_is_file = false;
    // The specifiers that resolved, in order, with their answers.
    std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> resolved;
    std::vector<MatchedImport> matched;
  };
  ImportHeader import_header;
};

// The state of one top-level extraction or batch over `host`: it starts a
// round of asking the host, which then checks again what it found missing.
inline void begin_cross_file_state(CrossFileState& state, CrossFileHost* host) {
  state.host = host;
  if (host != nullptr) host->begin_round();
}

// One per extracted program; nested module analyses of the same extraction share it.
struct CrossFileContext {
  CrossFileState* state = nullptr;
  // (path, export name) of modules being loaded right now.
  absl::flat_hash_set<std::pair<std::string, std::string>> loading;
  // (path, export name) of re-export steps in progress; no name for a star export index.
  absl::flat_hash_set<std::pair<std::string, std::optional<std::string>>> reexport_visits;
  // Nesting of the lookups in progress, bounded like every walker over input.
  uint32_t depth = 0;
  // Analyses cut short so far by a cycle or a bound.
  uint32_t cuts = 0;
};

}  // namespace korvo::extractor
