/*
 * The links are worked out in two passes. The first scans the source of each parsed file for
 * imports, resolves them to stored modules and notes what is taken from the design-system
 * packages. The second follows the exports of every stored file to the modules that define them.
 * It reads the set of importers that the first pass fills, so the two can't change places. Paths
 * and names are held as views into the project throughout, so its files must not change while
 * link_modules runs.
 */
#include "lib/project/build_info_modules.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "absl/container/btree_map.h"
#include "absl/container/btree_set.h"
#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "lib/extractor/design_system_imports.h"
#include "lib/extractor/extract.h"
#include "lib/extractor/resolver_host.h"
#include "lib/fs/path.h"
#include "lib/shared/limits.h"
#include "lib/shared/parallel.h"

namespace korvo::project {
namespace {

// Stored paths and looked-up paths both go through this, so that two spellings of one path meet
// under the same key.
std::string normalized(std::string_view path) { return fs::normalize_path(fs::to_slash_string(path)); }

// Module keys by the two other ways of writing their paths; every key is a
// view of a stored path.
class Resolution {
 public:
  // The host can be null; then only relative specifiers can be resolved. The views in `keys` are
  // kept, so the paths behind them have to outlive this object.
  Resolution(const Project& project, std::span<const std::string_view> keys) : host_(project_host(project)) {
    for (std::string_view key : keys) {
      // The first key to claim a spelling keeps it, so the order of `keys` decides between files
      // that normalise alike. link_modules sorts them for this reason.
      by_normalized_.try_emplace(normalized(key), key);
      if (host_ == nullptr) continue;
      if (std::optional<std::string> canonical = host_->host_canonicalize_path(key)) {
        by_canonical_.try_emplace(std::move(*canonical), key);
      }
    }
  }

  // The stored module that `specifier` names from `importer`.
  std::optional<std::string_view> resolve(std::string_view importer, std::string_view specifier) const {
    if (!specifier.empty() && specifier.front() == '.') {
      std::string joined;
      const size_t slash = importer.rfind('/');
      if (slash != std::string_view::npos) {
        // Takes the directory of the importer: "src/a.ts" gives "src", and "./b" then joins to
        // "src/./b" before it is normalised. For "/a.ts" the slash is at 0 and one character is
        // kept; an empty text there would make the call to back() below undefined.
        joined.assign(importer.substr(0, slash == 0 ? 1 : slash));
        if (joined.back() != '/') joined.push_back('/');
      }
      joined.append(specifier);
      // The first candidate that is a stored module wins. When none is, the specifier isn't given
      // up but goes on to the host.
      for (const std::string& candidate : extractor::import_extension_candidates(normalized(joined))) {
        if (auto it = by_normalized_.find(candidate); it != by_normalized_.end()) return it->second;
      }
    }
    if (host_ == nullptr) return std::nullopt;
    const std::optional<std::string> found = host_->resolve_specifier(importer, specifier);
    if (!found) return std::nullopt;
    // The host may find a file that the project doesn't store. Its answer counts only when it
    // matches a stored module, by canonical path first and by normalised path second.
    if (auto it = by_canonical_.find(*found); it != by_canonical_.end()) return it->second;
    if (auto it = by_normalized_.find(normalized(*found)); it != by_normalized_.end()) return it->second;
    return std::nullopt;
  }

 private:
  extractor::CrossFileHost* host_;
  absl::flat_hash_map<std::string, std::string_view> by_normalized_;
  absl::flat_hash_map<std::string, std::string_view> by_canonical_;
};

using ExportMap = absl::btree_map<std::string_view, std::string_view>;  // name -> defining module

// Follows exports through re-exports, each module's map and each
// (module, name) binding computed once; a cycle, or a chain deeper than the
// shared nesting bound, ends where it meets a computation still open.
class Exports {
 public:
  Exports(const Project& project, const Resolution& resolution, const absl::flat_hash_set<std::string_view>& importers)
      : project_(project), resolution_(resolution), importers_(importers) {}

  // Later steps overwrite earlier ones, which sets the precedence: names from star re-exports give
  // way to named re-exports, and both give way to the module's own exports. The reference stays
  // good for as long as this object lives.
  const ExportMap& module_exports(std::string_view module) {
    if (auto it = maps_.find(module); it != maps_.end()) return it->second;
    DepthGuard guard(depth_);
    // The depth is tested before the insert, so a call that is too deep doesn't leave its module
    // marked as open. The empty answer isn't stored, so a later call for the module can still
    // compute it.
    if (guard.exceeded() || !open_maps_.insert(module).second) return empty_;
    ExportMap out;
    if (const ExtractionLists* lists = lists_of(module)) {
      for (const std::string& source : lists->star_reexports) {
        const std::optional<std::string_view> target = resolution_.resolve(module, source);
        if (!target) continue;
        for (const auto& [name, defining] : module_exports(*target)) {
          // In JavaScript modules `export *` doesn't pass on the default export.
          if (name != "default") out.insert_or_assign(name, defining);
        }
      }
      for (const extractor::ReExport& reexport : lists->reexports) {
        if (auto defining = reexport_source(module, reexport)) out.insert_or_assign(reexport.exported, *defining);
      }
      for (const std::string& name : lists->exports) out.insert_or_assign(name, module);
    }
    open_maps_.erase(module);
    return maps_.emplace(module, std::move(out)).first->second;
  }

 private:
  const ExtractionLists* lists_of(std::string_view module) const {
    auto it = project_.files.find(module);
    return it == project_.files.end() ? nullptr : &it->second.extraction_lists;
  }

  // The search goes on under the source's own name for the export: for `export { x as y } from
  // "./b"` it looks for x in b. Once the source resolves to a stored module, that module's answer
  // is final, even if it is none.
  std::optional<std::string_view> reexport_source(std::string_view module, const extractor::ReExport& reexport) {
    if (const std::optional<std::string_view> target = resolution_.resolve(module, reexport.source)) {
      return binding(*target, reexport.local);
    }
    // A name taken from a design-system package counts as defined here.
    if (importers_.contains(module)) return module;
    return std::nullopt;
  }

  // Looks for one name without building whole maps, in the order own exports, named re-exports,
  // star re-exports, and stops at the first that gives a module. A name that isn't found is stored
  // as well, so it isn't searched for twice.
  std::optional<std::string_view> binding(std::string_view module, std::string_view name) {
    const std::pair<std::string_view, std::string_view> key{module, name};
    if (auto it = bindings_.find(key); it != bindings_.end()) return it->second;
    DepthGuard guard(depth_);
    if (guard.exceeded() || !open_bindings_.insert(key).second) return std::nullopt;
    std::optional<std::string_view> out;
    if (const ExtractionLists* lists = lists_of(module)) {
      if (std::find(lists->exports.begin(), lists->exports.end(), name) != lists->exports.end()) {
        out = module;
      }
      for (size_t i = 0; !out && i < lists->reexports.size(); ++i) {
        if (lists->reexports[i].exported == name) out = reexport_source(module, lists->reexports[i]);
      }
      for (size_t i = 0; !out && name != "default" && i < lists->star_reexports.size(); ++i) {
        if (auto target = resolution_.resolve(module, lists->star_reexports[i])) out = binding(*target, name);
      }
    }
    open_bindings_.erase(key);
    bindings_.emplace(key, out);
    return out;
  }

  const Project& project_;
  const Resolution& resolution_;
  const absl::flat_hash_set<std::string_view>& importers_;
  // Node-based, so that a map handed out stays put while others are added.
  std::unordered_map<std::string_view, ExportMap> maps_;
  absl::flat_hash_set<std::string_view> open_maps_;
  absl::flat_hash_map<std::pair<std::string_view, std::string_view>, std::optional<std::string_view>> bindings_;
  absl::flat_hash_set<std::pair<std::string_view, std::string_view>> open_bindings_;
  // Shared by module_exports and binding, so a chain that passes from one into the other counts as
  // one depth.
  uint32_t depth_ = 0;
  const ExportMap empty_;
};

}  // namespace

void link_modules(const Project& project, std::span<const BuildInfoDesignSystemDependency> dependencies, size_t threads,
                  BuildInfo& info) {
  // The parsed files in path order: the first of several that write one path
  // alike owns it, whatever order the store keeps.
  std::vector<std::string_view> keys;
  keys.reserve(project.files.size());
  for (const auto& [path, entry] : project.files) {
    // Restored entries are left out here, so no import can resolve to one.
    if (!is_build_info_path(path)) keys.push_back(path);
  }
  std::sort(keys.begin(), keys.end());
  const Resolution resolution(project, keys);

  absl::btree_set<std::string> stars;
  absl::flat_hash_set<std::string_view> importers;
  std::vector<std::pair<std::string_view, const std::string*>> scanned;
  for (std::string_view key : keys) {
    const FileEntry& entry = project.files.find(key)->second;
    // Files with no source or an empty one aren't scanned. The raw pointer is borrowed from the
    // entry, which the project keeps.
    if (entry.source && !entry.source->empty()) scanned.emplace_back(key, entry.source.get());
  }
  // The second parse of every source is most of the writer's time; it runs
  // on every thread, while resolution through the host stays on this one.
  const std::function<std::vector<extractor::ImportRecord>(size_t, size_t)> scan = [&](size_t, size_t i) {
    return extractor::parse_and_scan_imports(*scanned[i].second, scanned[i].first,
                                             {.include_reexports = true, .include_raw_references = true})
        .imports;
  };
  // Writes to `info`, `stars` and `importers` without a lock, so it must run on one thread at a
  // time.
  const std::function<void(size_t, std::vector<extractor::ImportRecord> &&)> link =
      [&](size_t i, std::vector<extractor::ImportRecord>&& records) {
        const std::string_view key = scanned[i].first;
        auto module = info.modules.find(std::string(key));
        if (module == info.modules.end()) return;

        absl::btree_set<std::string_view> imports;
        for (const extractor::ImportRecord& record : records) {
          // Imports of types alone make no link between modules, and neither does a module that
          // imports itself. The design-system match further down still gets all the records, these
          // included.
          if (record.type_only) continue;
          const std::optional<std::string_view> target = resolution.resolve(key, record.module);
          if (target && *target != key) imports.insert(*target);
        }
        module->second.imports.assign(imports.begin(), imports.end());

        for (const BuildInfoDesignSystemDependency& d : dependencies) {
          const extractor::DesignSystemModuleMatch match =
              extractor::match_design_system_modules(records, d.package_roots, d.exclude_modules);
          if (match.star_reexport) stars.insert(d.name);
          std::vector<std::string> list;
          // Three cases: no selections at all means that the whole package counts and is written
          // as "*"; an empty list means that nothing was taken, so the module gets no entry;
          // otherwise the names and their subpaths go into one sorted list without repeats.
          if (!match.selections) {
            list = {"*"};
          } else if (match.selections->empty()) {
            continue;
          } else {
            std::vector<std::string_view> texts;
            for (const extractor::DesignSystemSelection& s : *match.selections) {
              texts.push_back(s.name);
              if (s.subpath) texts.push_back(*s.subpath);
            }
            list = extractor::sorted_unique_strings(texts);
          }
          module->second.dependency_imports.insert_or_assign(d.name, std::move(list));
          // reexport_source asks this set whether an unresolved re-export may count as defined in
          // the module itself.
          importers.insert(key);
        }
      };
  produce_in_parallel<std::vector<extractor::ImportRecord>>(scanned.size(), threads, scan, link);
  info.star_reexport_dependencies.assign(stars.begin(), stars.end());

  // Every stored file takes part in the export walk; restored ones export nothing.
  std::vector<std::string_view> all;
  all.reserve(project.files.size());
  for (const auto& [path, entry] : project.files) all.push_back(path);
  std::sort(all.begin(), all.end());
  Exports exports(project, resolution, importers);
  absl::btree_map<std::string_view, absl::btree_map<std::string_view, std::string_view>> shared;
  for (std::string_view module : all) {
    for (const auto& [name, defining] : exports.module_exports(module)) {
      shared[name].insert_or_assign(module, defining);
      // The modules come in path order and later ones overwrite. If a.ts and b.ts both define
      // Button, the plain exports say b.ts, and the shared exports below keep both.
      info.exports.insert_or_assign(std::string(name), std::string(defining));
    }
  }
  for (const auto& [name, by_module] : shared) {
    // There is at least one entry, since a name gets into `shared` only together with a module.
    const std::string_view first = by_module.begin()->second;
    const bool differ =
        std::any_of(by_module.begin(), by_module.end(), [&](const auto& entry) { return entry.second != first; });
    // A name that several modules export but one defines isn't listed: with Button defined in a.ts
    // and re-exported by index.ts, both entries say a.ts.
    if (!differ) continue;
    ByteOrderMap<std::string>& out = info.shared_exports[std::string(name)];
    for (const auto& [module, defining] : by_module) out.emplace(std::string(module), std::string(defining));
  }
}

}  // namespace korvo::project
