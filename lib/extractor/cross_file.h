// Cross-file analysis behind the host: an import specifier becomes an analysed
// module (resolved, read, parsed, its exports evaluated), modules are cached by
// content across extractions, and an exported name is looked up through named
// and star re-exports to the module that defines it. Nothing is ever run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "lib/extractor/cross_file_host.h"
#include "lib/extractor/cross_file_state.h"
#include "lib/extractor/import_match.h"
#include "lib/extractor/matchers.h"
#include "lib/extractor/scope_records.h"
#include "lib/js/ast.h"

namespace korvo::extractor {

class ScopeTables;

// A name that a module passes on from another module.
struct ReexportTarget {
  std::string source;    // the specifier to follow
  std::string imported;  // the name to look up there
  bool operator==(const ReexportTarget&) const = default;
};

// What a module's top-level statements say about its exports.
struct ModuleExports {
  std::vector<std::string> star_sources;  // `export * from`, in source order
  TextMap<ExportValue> exports;           // exported bindings that have a value
  NameSet exported_names;                 // every name the module exports itself
  TextMap<ReexportTarget> reexports;
};

// An analysed module: shared by the caches and every lookup that uses it,
// never changed once built.
struct ModuleRecord : ModuleExports {
  std::vector<FileDependency> dependencies;  // what the module's own analysis read
  std::vector<UnresolvedImport> unresolved;  // imports that failed during it
  uint64_t content_hash = 0;                 // of the text it was built from
  // No cycle or bound cut its analysis or that of a module it used: any
  // build from the same files gives the same record.
  bool order_independent = true;
};

// For one module: which `export *` source provides each name reachable through them.
struct StarEntry {
  std::shared_ptr<const std::string> defining_path;  // null: two routes disagree (ambiguous)
  uint32_t position = 0;                             // index into the module's star_sources
};
struct StarExportIndex {
  TextMap<StarEntry> entries;
  uint64_t content_hash = 0;
};

// Shared records by module path, behind a mutex that is held only around one
// map operation, never while a module is read, parsed or analysed.
template <class T>
class SharedPathCache {
 public:
  std::shared_ptr<const T> find(std::string_view path) const {
    std::lock_guard lock(mutex_);
    auto it = map_.find(path);
    return it == map_.end() ? nullptr : it->second;
  }
  void store(std::string_view path, std::shared_ptr<const T> value) {
    std::shared_ptr<const T> replaced;  // released after the lock
    std::lock_guard lock(mutex_);
    auto [it, inserted] = map_.try_emplace(std::string(path), value);
    if (!inserted) replaced = std::exchange(it->second, std::move(value));
  }
  void erase(std::string_view path) {
    std::shared_ptr<const T> removed;
    std::lock_guard lock(mutex_);
    auto it = map_.find(path);
    if (it == map_.end()) return;
    removed = std::move(it->second);
    map_.erase(it);
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return map_.size();
  }
  // Calls `fn(path, record)` for each path that has a record, under one lock;
  // `fn` must not call back into the cache.
  template <class Fn>
  void for_each_present(std::span<const std::string_view> paths, Fn&& fn) const {
    std::lock_guard lock(mutex_);
    for (std::string_view path : paths) {
      auto it = map_.find(path);
      if (it != map_.end()) fn(path, it->second);
    }
  }

 private:
  mutable std::mutex mutex_;
  TextMap<std::shared_ptr<const T>> map_;
};

using ModuleCache = SharedPathCache<ModuleRecord>;
using StarIndexCache = SharedPathCache<StarExportIndex>;

// What module loading needs of the host: its file system, its resolver and its
// two caches. Paths are slash texts.
class ModuleHost {
 public:
  virtual ~ModuleHost() = default;
  // The whole file as valid UTF-8; none when it cannot be read or is not UTF-8.
  virtual std::optional<std::string> read_module_text(std::string_view path) = 0;
  // As resolve_specifier; an importer that is not an existing file resolves
  // from its folder without a tsconfig. Null when it does not resolve.
  virtual std::shared_ptr<const std::string> resolve_import_path(std::string_view importer,
                                                                 std::string_view specifier) = 0;
  virtual ModuleCache& module_cache() = 0;
  virtual StarIndexCache& star_index_cache() = 0;
};

// Loads of one module that may be in progress at once in one extraction: two
// lets mutually importing modules see each other's plain constants; more would
// only parse the same file again, once per export name.
inline constexpr size_t kMaxLoadsOfOneModule = 2;
// Loads nested inside each other in one extraction; each keeps a parsed module
// and its evaluation on the native stack.
inline constexpr size_t kMaxNestedModuleLoads = 16;

// The folder part of a path: none for an empty path or the root, "" for a bare
// file name.
std::optional<std::string_view> parent_directory(std::string_view path);

// ---------------------------------------------------------------- answers

// The module's own answer for `name`: its hash, its dependency lists, its value.
CrossFileResolution lookup_module_export(const std::shared_ptr<const std::string>& path, const ModuleRecord& record,
                                         std::string_view name);
// After following a re-export: the inner value replaces the target's, the inner
// module and its dependencies follow the target's.
void merge_resolution(CrossFileResolution& target, CrossFileResolution&& inner);
CrossFileResolution unresolved_resolution(std::string_view importer, std::string_view specifier);

// ---------------------------------------------------------------- loading

struct ResolvedModule {
  std::shared_ptr<const std::string> path;
  std::shared_ptr<const ModuleRecord> record;
};
// A module, or the finished answer when there is none to look in.
using ModuleOrAnswer = std::variant<ResolvedModule, CrossFileResolution>;

ModuleOrAnswer resolve_module(ModuleHost& host, CrossFileContext& context, const LookupRequest& request);
// The host's resolve_import_path, asked once per state for each (importer, specifier).
const std::shared_ptr<const std::string>& resolve_in_state(ModuleHost& host, CrossFileState& state,
                                                           std::string_view importer, std::string_view specifier);
// Remembers what the host's resolve_specifier answered for an importer: the
// same file resolve_import_path names, which then is not asked again.
void note_resolved_file(CrossFileState& state, std::string_view importer, std::string_view specifier,
                        std::shared_ptr<const std::string> path);

// Parses and analyses one module's text (everything of a record but its hash).
ModuleRecord load_module(CrossFileContext& context, std::string_view path, std::string_view text,
                         std::optional<std::string_view> name_prefix, const ExtractorConfig* config,
                         const tokens::DesignTokenDictionary* tokens);

bool dependencies_unchanged(ModuleHost& host, std::span<const FileDependency> dependencies);
bool unresolved_still_unresolved(ModuleHost& host, std::span<const UnresolvedImport> unresolved);
void adopt_cached_dependencies(ModuleHost& host, CrossFileState& state, std::span<const FileDependency> dependencies);

// Whether a file extracted ahead with `ledger` found what extracting it after
// the batch's earlier files, with their state `batch`, would have found: no
// analysis was cut short, and every module it used is one that any order of
// extraction builds alike, as is the batch's record of it.
bool ledger_agrees(const CrossFileLedger& ledger, const CrossFileState& batch);
// Makes the modules such a file used the batch's own, as if it had loaded them.
void adopt_ledger(CrossFileState& batch, const CrossFileLedger& ledger);

// ---------------------------------------------------------------- export analysis

ModuleExports analyze_module_exports(const js::Program& program, ScopeTables* tables,
                                     std::span<const MatchedImport> matched);

// ---------------------------------------------------------------- lookup

CrossFileResolution lookup_export(ModuleHost& host, CrossFileContext& context, const LookupRequest& request);
// The module lookup_export answers (importer, specifier) from without a search:
// the one the state's last lookups took, alike for every name; null when a
// lookup would search.
const CrossFileState::AlikeModule* repeated_alike_module(const CrossFileContext& context, std::string_view importer,
                                                         std::string_view specifier);
// A lookup takes `record` for `path`: the ledger and the cut count see it.
void note_used(CrossFileContext& context, std::string_view path, const std::shared_ptr<const ModuleRecord>& record);

struct StarIndexBuild {
  std::shared_ptr<const StarExportIndex> index;
  bool cacheable = true;  // false when a star cycle was cut below it
};
StarIndexBuild build_star_export_index(ModuleHost& host, CrossFileContext& context, const LookupRequest& request,
                                       std::string_view path, const ModuleRecord& record);
void insert_star_export(TextMap<StarEntry>& entries, std::string_view name,
                        const std::shared_ptr<const std::string>& defining_path, uint32_t position);
bool is_in_node_modules(std::string_view path);

}  // namespace korvo::extractor
