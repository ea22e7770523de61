// The per-file parse pipeline: one source file into the project store. It
// reuses the stored result when nothing changed, else runs the source
// transform, extracts, validates and encodes the file, stores it with its
// contributions and dependencies, and reports diagnostics and counts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/extractor/cross_file_state.h"
#include "lib/project/batch_atoms.h"
#include "lib/project/file_index.h"
#include "lib/project/project.h"
#include "lib/project/usage_encoding.h"
#include "lib/shared/diagnostic.h"

namespace korvo::project {

struct ParseReport {
  Diagnostics diagnostics;  // each with its file set
  uint64_t css_count = 0;
  uint64_t cva_count = 0;
  uint64_t sva_count = 0;
  uint64_t jsx_count = 0;
};

// The whole road for one file: hash, mark its importers, parse.
ParseReport parse_file(Project& project, std::string_view path, std::string_view source, const TransformHooks& hooks);

// What extracting and encoding one file make, before anything is stored.
struct PreparedFile {
  FileEntry entry;
  FileDefinitions definitions;
  std::vector<extractor::FileDependency> dependencies;
  std::vector<PendingImport> unresolved;
  ParseReport report;
  // The atoms as a batch's copies, when a batch took them out of the entry.
  std::vector<const encoder::Atom*> batch_atoms;
  // The atoms a lookup found in the index, once per leaf, beside the entry's own.
  std::vector<void*> held_atoms;
};

// Extraction and encoding of one text, reading nothing of the project but its
// System (and `held`, when given); safe on several threads at once when no
// hook calls into JavaScript and no lookup is given.
PreparedFile prepare_file(const system::System& system, std::string_view path, std::shared_ptr<const std::string> text,
                          uint64_t content_hash, uint64_t generation, extractor::CrossFileState* cross_file,
                          const TransformHooks& hooks, const IndexAtomLookup* held = nullptr);

// Whether a stored entry may stand for a text of this hash: same hash and
// generation, fresh, and not merged in place unless `keep_in_place`.
bool reusable(const FileEntry& entry, uint64_t content_hash, uint64_t generation, bool keep_in_place);
// The stored entry's report when it is reusable.
std::optional<ParseReport> reuse_stored_file(Project& project, std::string_view path, uint64_t content_hash,
                                             bool keep_in_place);

// Stores a prepared file with its contributions and dependencies. What the
// store does not keep stays in `prepared` (its entry's atoms, once they are
// in the index, and the failed imports), for the caller to free.
// `links` finds the atoms of a file whose atoms are a batch's copies.
// `known_new`: no entry is stored under the path.
ParseReport store_prepared_file(Project& project, std::string path, PreparedFile&& prepared, bool in_place,
                                BatchAtomLinks* links = nullptr, bool known_new = false);

// The pipeline proper, once the hash is known and dependents are marked.
// `keep_in_place` (refreshes only) merges a newer text's styles into an entry
// of the current generation instead of replacing it. `held`, when given,
// holds `source` and is kept instead of a copy. `known_new`: the caller found
// no entry stored under the path, and with no hooks none can be stored before
// this one, so the store is not asked again.
ParseReport file_parse(Project& project, std::string_view path, std::string_view source, uint64_t content_hash,
                       extractor::CrossFileState* cross_file, const TransformHooks& hooks, bool keep_in_place,
                       std::shared_ptr<const std::string> held = nullptr, bool known_new = false);

// A fresh cross-file state over the project's host, when it has one.
std::optional<extractor::CrossFileState> cross_file_state_for(const Project& project);

}  // namespace korvo::project
