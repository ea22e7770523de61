/*
 * Finds the value that an import names in another module, following named re-exports and `export
 * *` as far as needed. lookup_export drives this: resolve_module turns the specifier into a loaded
 * record, then the answer comes from that record or from a further lookup_export through
 * follow_reexport. Loading a module hands the same CrossFileContext to its scope tables, so nested
 * work shares one set of cycle guards and bounds. CrossFileState remembers resolutions and records
 * between lookups, while the host's caches sit behind it and are checked by content hash. Wherever
 * a cycle or bound cuts work short, note_cut is called, so that results shaped by the entry point
 * can be told from the others.
 */
#include "lib/extractor/cross_file.h"

#include <algorithm>

#include "lib/extractor/adapter.h"
#include "lib/extractor/imports.h"
#include "lib/extractor/scope.h"
#include "lib/js/parser.h"
#include "lib/resolver/path.h"
#include "lib/shared/content_hash.h"
#include "lib/shared/limits.h"

namespace korvo::extractor {
namespace {

bool in_set(const NameSet& set, std::string_view name) { return set.contains(name); }

// A finished answer that names the module but has nothing from it.
CrossFileResolution module_only_answer(std::shared_ptr<const std::string> path, std::optional<uint64_t> hash) {
  // The path is set even though there is no value, so merge_resolution can still list the module
  // as a dependency. A null hash marks a file that could not be read; dependencies_unchanged then
  // fails once it can be.
  CrossFileResolution answer;
  answer.content_hash = hash;
  answer.path = std::move(path);
  return answer;
}

LookupRequest follow_up(const LookupRequest& request, std::string_view module_path, std::string_view specifier,
                        std::string_view name) {
  // Copying the request first carries the name prefix, config and tokens along the whole chain of
  // re-exports.
  LookupRequest next = request;
  next.importer = module_path;
  next.specifier = specifier;
  next.export_name = name;
  return next;
}

// Failures are kept per folder of the importer, not per importer: once './x' has failed for
// /a/one.ts, it counts as failed for /a/two.ts as well.
bool is_known_unresolved(const CrossFileState& state, std::string_view dir, std::string_view specifier) {
  if (state.failed_resolutions.empty()) return false;
  auto it = state.failed_resolutions.find(dir);
  return it != state.failed_resolutions.end() && it->second.contains(specifier);
}

// Whether another load may start for `path`: a bounded number of loads of one
// module, and of all modules, nested inside each other.
bool may_start_load(const CrossFileContext& context, std::string_view path) {
  if (context.loading.size() >= kMaxNestedModuleLoads) return false;
  size_t same = 0;
  // Entries are (path, name) pairs, so one module can be in the set several times under different
  // names; this counts them by path alone.
  for (const auto& [loading_path, name] : context.loading) same += loading_path == path;
  return same < kMaxLoadsOfOneModule;
}

// A cycle or a bound cut the analysis in progress short.
void note_cut(CrossFileContext& context) {
  // The counter lets each nested load see whether a cut fell within its own time, by comparing
  // before and after. The ledger's flag is coarser: once set, ledger_agrees refuses the whole
  // ledger.
  ++context.cuts;
  if (context.state != nullptr && context.state->ledger != nullptr) context.state->ledger->order_dependent = true;
}

}  // namespace

void note_used(CrossFileContext& context, std::string_view path, const std::shared_ptr<const ModuleRecord>& record) {
  // A record that was itself cut short passes this on: using it counts as a cut for the load in
  // progress, whose own record then is not order independent either.
  if (!record->order_independent) note_cut(context);
  CrossFileLedger* ledger = context.state->ledger;
  if (ledger == nullptr) return;
  // A file's lookups often take one record after another; a repeat says nothing new.
  if (!ledger->used.empty() && ledger->used.back().second == record && ledger->used.back().first == path) return;
  ledger->used.emplace_back(std::string(path), record);
}

namespace {

// "importer\0specifier", built in one buffer per thread.
const std::string& resolution_key(std::string_view importer, std::string_view specifier) {
  // The returned reference is overwritten by the next call on the same thread, so a key must be
  // used before another one is built.
  thread_local std::string key;
  key.clear();
  key.append(importer);
  key.push_back('\0');
  key.append(specifier);
  return key;
}

// `importer` and `specifier` must live as long as `answer` is remembered.
void remember_last(CrossFileState& state, std::string_view importer, std::string_view specifier,
                   const std::shared_ptr<const std::string>& answer) {
  CrossFileState::LastResolution& last = state.last_resolution;
  last.importer = importer;
  last.specifier = specifier;
  // Two levels of null: a null `last.answer` means nothing is remembered, while a null pointer
  // behind it is a remembered failure to resolve.
  last.answer = &answer;
}

// The memo's key holds both halves, and stays put with its entry.
void remember_entry(CrossFileState& state, size_t importer_size,
                    const std::pair<const std::string, std::shared_ptr<const std::string>>& entry) {
  // The importer's size is passed in to split the key. For "/a/b.ts" and "./c" the importer is the
  // first 7 bytes, byte 7 is the separator and the specifier starts at 8.
  const std::string_view key = entry.first;
  remember_last(state, key.substr(0, importer_size), key.substr(importer_size + 1), entry.second);
}

// Moves the noted answers into the memo, where entries already there stand.
void enter_noted(CrossFileState& state) {
  // Noted texts lie end to end without separators, so offset and sizes are what cut them apart
  // again.
  for (const CrossFileState::Noted& noted : state.noted) {
    const std::string_view text(state.noted_text);
    state.resolved_imports.try_emplace(
        resolution_key(text.substr(noted.offset, noted.importer_size),
                       text.substr(noted.offset + noted.importer_size, noted.specifier_size)),
        noted.answer);
  }
  state.noted.clear();
  state.noted_text.clear();
  // The remembered answer may point into the list and text just cleared, so it has to go with
  // them. Its two views may stay, as they are read only while `answer` is set.
  state.last_resolution.answer = nullptr;
}

// Without a host the generation is 0, which note_resolved_file takes as a reason to write straight
// to the memo.
uint64_t host_generation(const CrossFileState& state) { return state.host ? state.host->resolution_generation() : 0; }

// Before the host is asked again: its answers may differ from the noted ones
// once its generation changed.
void enter_noted_if_stale(CrossFileState& state, uint64_t generation) {
  // While the generation stands, noted answers stay outside the memo and a search there misses
  // them; resolve_in_state then asks the host.
  if (!state.noted.empty() && generation != state.noted_generation) enter_noted(state);
}

}  // namespace

// Tries the last answer first, then the memo, then the host. A specifier that does not resolve is
// stored as a null pointer, so the host is asked about it once and later calls find the null.
const std::shared_ptr<const std::string>& resolve_in_state(ModuleHost& host, CrossFileState& state,
                                                           std::string_view importer, std::string_view specifier) {
  CrossFileState::LastResolution& last = state.last_resolution;
  if (last.answer != nullptr && last.importer == importer && last.specifier == specifier) return *last.answer;
  if (!state.noted.empty()) enter_noted_if_stale(state, host_generation(state));
  // Built only after enter_noted_if_stale, because enter_noted writes its keys into the same
  // buffer.
  const std::string& key = resolution_key(importer, specifier);
  auto it = state.resolved_imports.find(key);
  if (it == state.resolved_imports.end()) {
    it = state.resolved_imports.emplace(key, host.resolve_import_path(importer, specifier)).first;
  }
  remember_entry(state, importer.size(), *it);
  return it->second;
}

// Records an answer the caller already has, without asking the host. An entry already in the memo
// wins and `path` is dropped. Otherwise the answer goes into the cheap noted list, or directly
// into the memo when the importer or generation does not suit the list.
void note_resolved_file(CrossFileState& state, std::string_view importer, std::string_view specifier,
                        std::shared_ptr<const std::string> path) {
  // The import's binding lookups come next: they find the entry without a search.
  const uint64_t generation = host_generation(state);
  // Empties the list if it was filled under another generation, so that the single
  // noted_generation holds for all its entries.
  enter_noted_if_stale(state, generation);
  if (!state.resolved_imports.empty()) {
    if (auto it = state.resolved_imports.find(resolution_key(importer, specifier));
        it != state.resolved_imports.end()) {
      remember_entry(state, importer.size(), *it);
      return;
    }
  }
  if (generation == 0 || !resolver::is_absolute_path(importer) || importer.find('\0') != std::string_view::npos) {
    auto it = state.resolved_imports.try_emplace(resolution_key(importer, specifier), std::move(path)).first;
    remember_entry(state, importer.size(), *it);
    return;
  }
  state.noted_generation = generation;
  // Noting "/a/b.ts" and "./c" in an empty text gives offset 0 and sizes 7 and 3; the next entry
  // starts at 10.
  const size_t offset = state.noted_text.size();
  state.noted_text.append(importer);
  state.noted_text.append(specifier);
  state.noted.push_back({offset, importer.size(), specifier.size(), std::move(path)});
  // The text only grows here, and is cleared with the answer, so views stay valid while remembered.
  const std::string_view noted = std::string_view(state.noted_text).substr(offset);
  // Views and pointer are taken after the appends and the push, so they refer to the storage as it
  // now stands.
  remember_last(state, noted.substr(0, importer.size()), noted.substr(importer.size()), state.noted.back().answer);
}

// Trailing slashes are dropped first, so "/a/b/" is treated as "/a/b". The loop keeps at least one
// character: "///" shrinks to "/" and, like an empty path, has no folder.
std::optional<std::string_view> parent_directory(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  if (path.empty() || path == "/") return std::nullopt;
  return resolver::parent_path(path);
}

// Answers from the module's own record. A name it has no value for still yields path, hash,
// dependencies and unresolved imports, because the missing value depends on them just as much.
CrossFileResolution lookup_module_export(const std::shared_ptr<const std::string>& path, const ModuleRecord& record,
                                         std::string_view name) {
  CrossFileResolution answer;
  answer.content_hash = record.content_hash;
  answer.dependencies = record.dependencies;
  answer.unresolved = record.unresolved;
  answer.path = path;
  if (auto it = record.exports.find(name); it != record.exports.end()) answer.value = it->second;
  return answer;
}

// Folds the answer of a followed re-export into the re-exporting module's answer. The target keeps
// its own path and hash, while the inner module becomes a dependency. If index.ts passes on a name
// from a.ts, the result is still index.ts, with a.ts and then all of a.ts's dependencies added.
void merge_resolution(CrossFileResolution& target, CrossFileResolution&& inner) {
  // Replaces the value even when the inner one is empty, so the module's own value does not
  // survive a followed step.
  target.value = std::move(inner.value);
  target.unresolved.insert(target.unresolved.end(), std::make_move_iterator(inner.unresolved.begin()),
                           std::make_move_iterator(inner.unresolved.end()));
  if (inner.path) target.dependencies.push_back(FileDependency{inner.content_hash, *inner.path});
  target.dependencies.insert(target.dependencies.end(), std::make_move_iterator(inner.dependencies.begin()),
                             std::make_move_iterator(inner.dependencies.end()));
}

CrossFileResolution unresolved_resolution(std::string_view importer, std::string_view specifier) {
  CrossFileResolution answer;
  answer.unresolved.push_back(UnresolvedImport{std::string(importer), std::string(specifier)});
  return answer;
}

// Reads each file again and compares hashes. A dependency without a hash was unreadable when
// recorded and must still be so: a file that has appeared, vanished or changed gives false. An
// empty list gives true.
bool dependencies_unchanged(ModuleHost& host, std::span<const FileDependency> dependencies) {
  for (const FileDependency& dependency : dependencies) {
    std::optional<std::string> text = host.read_module_text(dependency.path);
    if (!text) {
      if (dependency.content_hash) return false;
      continue;
    }
    if (!dependency.content_hash || *dependency.content_hash != content_hash(*text)) return false;
  }
  return true;
}

// The counterpart for imports that led nowhere: one that resolves now could change the record's
// values. It asks the host directly, so the state's remembered answers play no part.
bool unresolved_still_unresolved(ModuleHost& host, std::span<const UnresolvedImport> unresolved) {
  for (const UnresolvedImport& item : unresolved) {
    if (host.resolve_import_path(item.importer, item.specifier)) return false;
  }
  return true;
}

// Brings the records of a cached module's dependencies from the host's cache into the state, so
// later lookups find them loaded. load_into_state calls it after dependencies_unchanged has
// compared these same hashes with the files.
void adopt_cached_dependencies(ModuleHost& host, CrossFileState& state, std::span<const FileDependency> dependencies) {
  std::vector<std::string_view> paths;
  std::vector<uint64_t> hashes;
  for (const FileDependency& dependency : dependencies) {
    // A dependency without a hash was a missing file, which has no record to adopt.
    if (!dependency.content_hash) continue;
    paths.push_back(dependency.path);
    hashes.push_back(*dependency.content_hash);
  }
  if (paths.empty()) return;
  // Each path's wanted hash; a path listed twice keeps its first.
  TextMap<uint64_t> wanted;
  for (size_t i = 0; i < paths.size(); ++i) wanted.try_emplace(paths[i], hashes[i]);
  host.module_cache().for_each_present(paths,
                                       [&](std::string_view path, const std::shared_ptr<const ModuleRecord>& record) {
                                         // The cache may hold a record for another text of this
                                         // path; that one is left alone, and resolve_module loads
                                         // the module when it is needed.
                                         if (record->content_hash != wanted.find(path)->second) return;
                                         state.loaded_modules.insert_or_assign(std::string(path), record);
                                         ++state.version;
                                         // These records bypass note_used, so they are entered in
                                         // the ledger here.
                                         if (state.ledger != nullptr)
                                           state.ledger->used.emplace_back(std::string(path), record);
                                       });
}

// Parses and analyses one module's text. Only what follows from the text and its lookups is filled
// in; content_hash and order_independent are left to load_into_state, which knows the hash and the
// cut count.
ModuleRecord load_module(CrossFileContext& context, std::string_view path, std::string_view text,
                         std::optional<std::string_view> name_prefix, const ExtractorConfig* config,
                         const tokens::DesignTokenDictionary* tokens) {
  const js::SourceType type = source_type_from_path(false, ComponentKind::Script, path);
  js::ParseResult parsed = js::parse(text, type);
  const js::Program& program = *parsed.program;

  std::vector<MatchedImport> matched;
  // Without a config no import is matched, and the analysis runs with an empty list.
  if (config) matched = match_import_records(collect_imports(program), *config);

  ScopeTablesPtr tables = build_scope_tables(ScopeTablesInput{.program = &program,
                                                              .importer_path = path,
                                                              .matched = matched,
                                                              .name_prefix = name_prefix,
                                                              .config = config,
                                                              .tokens = tokens,
                                                              .cross_file = &context});
  ModuleRecord record;
  // Assigns just the ModuleExports part of the record; the remaining fields keep their defaults
  // until set below or by the caller.
  static_cast<ModuleExports&>(record) = analyze_module_exports(program, tables.get(), matched);
  if (tables) {
    // Taken after the export analysis, which still works on the tables.
    record.dependencies = take_file_dependencies(*tables);
    record.unresolved = take_unresolved_imports(*tables);
  }
  return record;
}

namespace {

// A module that the state has not loaded: read, taken from the host's cache
// or analysed. Kept out of line, like the failures below, so that the common
// path of a lookup, a module already loaded, stays short.
[[gnu::noinline]] ModuleOrAnswer load_into_state(ModuleHost& host, CrossFileContext& context,
                                                 const LookupRequest& request,
                                                 const std::shared_ptr<const std::string>& resolved) {
  // The steps run from cheap to dear: a file known to be missing, the host's cached record, then a
  // full analysis. Each change to the state raises `version`, which repeated_alike_module relies
  // on to notice that its remembered module may be out of date.
  CrossFileState& state = *context.state;
  const std::string& path = *resolved;
  if (state.missing_files.contains(path)) return module_only_answer(resolved, std::nullopt);

  std::optional<std::string> text = host.read_module_text(path);
  if (!text) {
    // The host's cache outlives this answer, so a record for a file that can no longer be read is
    // removed there too.
    host.module_cache().erase(path);
    state.missing_files.insert(path);
    ++state.version;
    return module_only_answer(resolved, std::nullopt);
  }
  const uint64_t hash = content_hash(*text);
  if (std::shared_ptr<const ModuleRecord> cached = host.module_cache().find(path);
      cached && cached->content_hash == hash) {
    // An equal hash is not enough: the record's values may come from other modules, so those must
    // be unchanged and its failed imports must still fail.
    if (dependencies_unchanged(host, cached->dependencies) && unresolved_still_unresolved(host, cached->unresolved)) {
      adopt_cached_dependencies(host, state, cached->dependencies);
      state.loaded_modules.insert_or_assign(path, cached);
      ++state.version;
      note_used(context, path, cached);
      return ResolvedModule{resolved, std::move(cached)};
    }
  }

  // A load of this module for this name further up is a cycle; past the
  // nesting bounds the answer has no value either.
  std::pair<std::string, std::string> key{path, std::string(request.export_name)};
  // If a.ts is being loaded for `x`, needs `y` from b.ts, and that needs `x` from a.ts, the pair
  // (a.ts, x) is already in the set and the chain stops. Asking a.ts for another name starts a
  // further load, up to the limit per module.
  if (context.loading.contains(key) || !may_start_load(context, path)) {
    note_cut(context);
    return module_only_answer(resolved, hash);
  }
  context.loading.insert(key);
  // Compared after the load: if the count goes from 3 to 4, something inside was cut and the
  // record is marked as depending on order.
  const uint32_t cuts_before = context.cuts;
  ModuleRecord record = load_module(context, path, *text, request.name_prefix, request.config, request.tokens);
  // The pair must leave the set once the load ends, or a later lookup would be taken for a cycle.
  context.loading.erase(key);

  record.content_hash = hash;
  record.order_independent = context.cuts == cuts_before;
  auto shared = std::make_shared<const ModuleRecord>(std::move(record));
  // With a ledger in place, a record shaped by a cut is kept out of the host's cache and lives
  // only in this state. Without one it is stored either way.
  if (state.ledger == nullptr || shared->order_independent) host.module_cache().store(path, shared);
  // A nested load of the same module under another name may have put its record here already; the
  // outer load's record replaces it.
  state.loaded_modules.insert_or_assign(path, shared);
  ++state.version;
  note_used(context, path, shared);
  return ResolvedModule{resolved, std::move(shared)};
}

[[gnu::noinline]] ModuleOrAnswer unresolved_in_state(CrossFileState& state, const LookupRequest& request,
                                                     bool remember) {
  if (remember) {
    // The folder exists here, since resolve_module turns away empty and slash-only importers
    // before any path to this call.
    state.failed_resolutions[*parent_directory(request.importer)].insert(std::string(request.specifier));
    ++state.version;
  }
  return unresolved_resolution(request.importer, request.specifier);
}

}  // namespace

// Gives either the loaded module or a finished answer without a value. Known failures are checked
// before resolving, and loaded records before reading any file, so a repeated import costs only
// lookups.
ModuleOrAnswer resolve_module(ModuleHost& host, CrossFileContext& context, const LookupRequest& request) {
  CrossFileState& state = *context.state;
  // Only an empty importer or the root has no folder; the folder itself is
  // needed only while some specifier failed to resolve.
  if (request.importer.find_first_not_of('/') == std::string_view::npos) return CrossFileResolution{};
  if (!state.failed_resolutions.empty() &&
      is_known_unresolved(state, *parent_directory(request.importer), request.specifier)) {
    // The failure is on record already, so it is not entered again and `version` stays as it is.
    return unresolved_in_state(state, request, false);
  }
  const std::shared_ptr<const std::string>& resolved =
      resolve_in_state(host, state, request.importer, request.specifier);
  if (!resolved) return unresolved_in_state(state, request, true);
  if (auto it = state.loaded_modules.find(*resolved); it != state.loaded_modules.end()) {
    note_used(context, *resolved, it->second);
    return ResolvedModule{resolved, it->second};
  }
  return load_into_state(host, context, request, resolved);
}

// Tells whether what was found with this ledger can stand beside the batch's records. Any cut, or
// any used record marked by one, refuses it. A different record in the batch is accepted only if
// it is order independent.
bool ledger_agrees(const CrossFileLedger& ledger, const CrossFileState& batch) {
  if (ledger.order_dependent) return false;
  for (const auto& [path, record] : ledger.used) {
    if (!record->order_independent) return false;
    auto it = batch.loaded_modules.find(path);
    if (it != batch.loaded_modules.end() && it->second != record && !it->second->order_independent) return false;
  }
  return true;
}

// Records the batch already holds stay. The version is raised even when nothing is added, which at
// worst costs one fresh lookup.
void adopt_ledger(CrossFileState& batch, const CrossFileLedger& ledger) {
  for (const auto& [path, record] : ledger.used) batch.loaded_modules.try_emplace(path, record);
  ++batch.version;
}

// Compares whole path components, with either slash as separator: "/a/node_modules/b" matches,
// "/a/my_node_modules/b" does not.
bool is_in_node_modules(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "node_modules") return true;
    start = end + 1;
  }
  return false;
}

// Adds a name passed on by one `export *`. If './a' and './b' both pass on `x` from the same
// module, the first position stays. If they define it separately the name is ambiguous:
// defining_path becomes null and remains so whatever comes later. `defining_path` itself must not
// be null.
void insert_star_export(TextMap<StarEntry>& entries, std::string_view name,
                        const std::shared_ptr<const std::string>& defining_path, uint32_t position) {
  auto [it, inserted] = entries.try_emplace(name, StarEntry{defining_path, position});
  if (inserted) return;
  StarEntry& entry = it->second;
  if (entry.defining_path && *entry.defining_path == *defining_path) return;
  entry.defining_path = nullptr;
}

// Maps each name reachable through the module's `export *` lines to its defining module and to the
// position of the direct source leading there. Sources that do not resolve, lie in node_modules or
// cannot be loaded add nothing.
StarIndexBuild build_star_export_index(ModuleHost& host, CrossFileContext& context, const LookupRequest& request,
                                       std::string_view path, const ModuleRecord& record) {
  if (std::shared_ptr<const StarExportIndex> cached = host.star_index_cache().find(path);
      cached && cached->content_hash == record.content_hash) {
    return {std::move(cached), true};
  }
  // The empty name sets this visit apart from those of follow_reexport, which share the set but
  // carry a name.
  std::pair<std::string, std::optional<std::string>> visit{std::string(path), std::nullopt};
  if (!context.reexport_visits.insert(visit).second) {
    // If a.ts and b.ts star-export each other, building a.ts reaches b.ts and then a.ts again.
    // That last step gets an empty index marked not cacheable, and the mark travels up so that
    // neither partial index is stored.
    note_cut(context);
    auto empty = std::make_shared<StarExportIndex>();
    empty->content_hash = record.content_hash;
    return {std::move(empty), false};
  }

  auto index = std::make_shared<StarExportIndex>();
  index->content_hash = record.content_hash;
  bool cacheable = true;
  for (size_t k = 0; k < record.star_sources.size(); ++k) {
    const std::string& source = record.star_sources[k];
    const uint32_t position = static_cast<uint32_t>(std::min<size_t>(k, UINT32_MAX));
    const std::shared_ptr<const std::string>& target = resolve_in_state(host, *context.state, path, source);
    if (!target || is_in_node_modules(*target)) continue;
    const LookupRequest next = follow_up(request, path, source, request.export_name);
    ModuleOrAnswer resolved = resolve_module(host, context, next);
    auto* module = std::get_if<ResolvedModule>(&resolved);
    if (!module) continue;
    const ModuleRecord& inner = *module->record;
    const std::shared_ptr<const std::string>& defining = module->path;
    for (const std::string& name : inner.exported_names) {
      // In ECMAScript, `export *` does not pass on the default export.
      if (name != "default") insert_star_export(index->entries, name, defining, position);
    }
    if (inner.star_sources.empty()) continue;
    StarIndexBuild nested = build_star_export_index(host, context, next, *module->path, inner);
    cacheable = cacheable && nested.cacheable;
    for (const auto& [name, entry] : nested.index->entries) {
      // A module's own export hides a name of the same spelling that it would pass on by star.
      if (in_set(inner.exported_names, name)) continue;
      if (entry.defining_path) {
        // The position is that of the direct source in this module, not the one inside the nested
        // index, because lookups go one module at a time.
        insert_star_export(index->entries, name, entry.defining_path, position);
      } else {
        // A name ambiguous further down is ambiguous here too, even if another source gave a clear
        // entry. insert_star_export cannot take it, since it reads through the path.
        index->entries.insert_or_assign(name, StarEntry{nullptr, position});
      }
    }
  }
  // Lifted once the sources are done, so that another branch reaching this module later is not
  // mistaken for a cycle.
  context.reexport_visits.erase(visit);

  std::shared_ptr<const StarExportIndex> shared = std::move(index);
  if (cacheable) host.star_index_cache().store(path, shared);
  return {std::move(shared), cacheable};
}

namespace {

// Follows one re-export step unless the same (module, name) step is already
// being followed further up: then the module's own answer stands.
[[gnu::noinline]] CrossFileResolution follow_reexport(ModuleHost& host, CrossFileContext& context,
                                                      const LookupRequest& request, const ResolvedModule& module,
                                                      CrossFileResolution result, std::string_view source,
                                                      std::string_view imported) {
  // Keyed by the name asked of this module, not the one imported from the source. For `export { a
  // as b } from './x'` the visit holds `b`, and the lookup goes on with `a`.
  std::pair<std::string, std::optional<std::string>> visit{*module.path, std::string(request.export_name)};
  if (!context.reexport_visits.insert(visit).second) {
    note_cut(context);
    return result;
  }
  CrossFileResolution inner = lookup_export(host, context, follow_up(request, *module.path, source, imported));
  context.reexport_visits.erase(visit);
  merge_resolution(result, std::move(inner));
  return result;
}

[[gnu::noinline]] CrossFileResolution lookup_through_stars(ModuleHost& host, CrossFileContext& context,
                                                           const LookupRequest& request, const ResolvedModule& module) {
  const ModuleRecord& m = *module.record;
  const std::string_view name = request.export_name;
  CrossFileResolution result = lookup_module_export(module.path, m, name);
  StarIndexBuild index = build_star_export_index(host, context, request, *module.path, m);
  auto it = index.index->entries.find(name);
  // An absent name and an ambiguous one end alike, with the module's own answer, which has no
  // value from the stars.
  if (it == index.index->entries.end() || !it->second.defining_path) return result;
  const uint32_t position = it->second.position;
  // Keeps the index's position within this record's list of sources before it is used as a
  // subscript.
  if (position >= m.star_sources.size()) return result;
  // Goes through the direct source instead of jumping to the defining module, so each module on
  // the way ends up among the dependencies.
  return follow_reexport(host, context, request, module, std::move(result), m.star_sources[position], name);
}

}  // namespace

// Recognises a repeated import from a module whose answer is the same for every name. The paths
// are compared as pointers, not text, and an equal version means no record was loaded or replaced
// since. Any failed resolution turns the shortcut off, because resolve_module would consult those
// first.
const CrossFileState::AlikeModule* repeated_alike_module(const CrossFileContext& context, std::string_view importer,
                                                         std::string_view specifier) {
  const CrossFileState& state = *context.state;
  const CrossFileState::LastResolution& last = state.last_resolution;
  const CrossFileState::AlikeModule& alike = state.alike_module;
  // The import the last lookups asked for, its module unchanged: what
  // resolve_module would find without a search.
  if (alike.record && alike.version == state.version && last.answer != nullptr && *last.answer == alike.path &&
      state.failed_resolutions.empty() && last.importer == importer && last.specifier == specifier &&
      importer.find_first_not_of('/') != std::string_view::npos) {
    return &alike;
  }
  return nullptr;
}

// Finds one exported name, in this order: the module's named re-exports, its own exports, then its
// stars. Re-exports lead back here with a new importer, so the depth guard bounds long chains that
// no cycle check would stop.
CrossFileResolution lookup_export(ModuleHost& host, CrossFileContext& context, const LookupRequest& request) {
  DepthGuard guard(context.depth);
  if (guard.exceeded()) {
    note_cut(context);
    return CrossFileResolution{};
  }
  CrossFileState& state = *context.state;
  CrossFileState::AlikeModule& alike = state.alike_module;
  if (repeated_alike_module(context, request.importer, request.specifier) != nullptr) {
    // The shortcut still enters the record in the ledger, as resolve_module would have done.
    note_used(context, *alike.path, alike.record);
    CrossFileResolution answer = lookup_module_export(alike.path, *alike.record, request.export_name);
    answer.alike = true;
    return answer;
  }
  ModuleOrAnswer resolved = resolve_module(host, context, request);
  if (auto* answer = std::get_if<CrossFileResolution>(&resolved)) return std::move(*answer);
  // Holds its own share of path and record, so both outlast changes that nested lookups make to
  // the state.
  const ResolvedModule module = std::get<ResolvedModule>(std::move(resolved));
  const ModuleRecord& m = *module.record;
  const std::string_view name = request.export_name;
  // Most modules pass nothing on: every name is the module's own.
  if (m.reexports.empty() && m.star_sources.empty()) {
    CrossFileResolution answer = lookup_module_export(module.path, m, name);
    // With no exports at all, each name gets the same answer without a value, so it can serve the
    // next names too. A record shaped by a cut is excluded.
    answer.alike = m.exports.empty() && m.order_independent;
    if (answer.alike) alike = {module.path, module.record, state.version};
    return answer;
  }
  if (auto it = m.reexports.find(name); it != m.reexports.end()) {
    return follow_reexport(host, context, request, module, lookup_module_export(module.path, m, name),
                           it->second.source, it->second.imported);
  }
  // Checked before the stars, as a module's own name hides theirs, even when no value is known for
  // it.
  if (in_set(m.exported_names, name)) return lookup_module_export(module.path, m, name);
  if (name != "default" && !m.star_sources.empty()) return lookup_through_stars(host, context, request, module);
  return lookup_module_export(module.path, m, name);
}

}  // namespace korvo::extractor
