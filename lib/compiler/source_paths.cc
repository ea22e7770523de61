/*
 * Maps paths and imports back to the files a project knows. The resolver turns a path written
 * another way into the spelling under which the project stores the file, using source roots it
 * computes on first need. The import query scans the configured sources, gathers the import
 * records of all of them, and then answers each query from that one collection, replacing subpaths
 * by real files within their package where these can be resolved.
 */
#include "lib/compiler/source_paths.h"

#include <map>
#include <set>
#include <utility>
#include <variant>

#include "lib/compiler/file_io.h"
#include "lib/compiler/scan_settings.h"
#include "lib/extractor/design_system_imports.h"
#include "lib/extractor/extract.h"
#include "lib/fs/file_system.h"
#include "lib/fs/path.h"
#include "lib/project/project.h"

namespace korvo::compiler {
namespace {

// `path` below `prefix`, without the separator; none when it is not below.
std::optional<std::string_view> below(std::string_view path, std::string_view prefix) {
  if (!fs::path_starts_with(path, prefix)) return std::nullopt;
  // The start is capped at the path's length because substr throws past the end.
  std::string_view rest = path.substr(std::min(prefix.size(), path.size()));
  while (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  return rest;
}

// An entry whose source is missing or empty counts as not stored, so the caller goes on to read
// the file from disk. The pointer refers to text the project holds.
const std::string* stored_text(const project::Project& project, std::string_view path) {
  const auto it = project.files.find(path);
  if (it == project.files.end() || !it->second.source || it->second.source->empty()) return nullptr;
  return it->second.source.get();
}

// The folder holding the nearest "package.json" above the file, and the
// file's path below it joined with "/".
std::optional<std::string> path_in_package(std::string_view file) {
  std::string_view folder = file;
  // Climbs one folder per round: for /w/lib/src/a.ts it tries /w/lib/src, /w/lib, /w and last the
  // root, where the folder is empty. With the manifest in /w/lib the result is "src/a.ts". A
  // relative path ends the search when no slash is left.
  for (;;) {
    const size_t slash = folder.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    folder = folder.substr(0, slash);
    const std::string manifest = std::string(folder.empty() ? "" : folder) + "/package.json";
    if (fs::path_exists(manifest)) {
      std::optional<std::string_view> rest = below(file, folder.empty() ? "/" : folder);
      if (!rest || rest->empty()) return std::nullopt;
      return std::string(*rest);
    }
    if (folder.empty()) return std::nullopt;
  }
}

}  // namespace

bool SourcePathResolver::stored(std::string_view path) const { return project_.files.contains(path); }

void SourcePathResolver::build_roots() {
  built_ = true;
  cwd_ = absolutize_path({}, settings_.cwd);
  std::vector<std::string> candidates{cwd_};
  for (const std::string& glob : settings_.include) {
    const std::string normalized = fs::normalize_glob(glob);
    candidates.push_back(absolutize_path(cwd_, fs::glob_static_base(normalized)));
  }
  std::set<std::string> seen;
  for (std::string& candidate : candidates) {
    if (!seen.insert(candidate).second) continue;
    std::string canonical = canonicalize_with_missing_tail(candidate.empty() ? "." : candidate);
    // A root that is already canonical adds nothing, since resolving tries the canonical path
    // anyway.
    if (canonical == candidate) continue;
    roots_.push_back(SourceRoot{std::move(candidate), std::move(canonical)});
  }
}

// Returns a stored spelling if one is found, else the path as given. With the project opened at
// /p/link -> /p/real, a query for /p/real/src/a.ts is not stored under that name; it lies below
// the canonical root, so /p/link/src/a.ts is tried as well. The first stored candidate wins:
// lexical, canonical, then the roots in order.
std::string SourcePathResolver::resolve(std::string_view path) {
  if (stored(path)) return std::string(path);
  if (!built_) build_roots();
  const std::string lexical = absolutize_path(cwd_, path);
  const std::string canonical = canonicalize_with_missing_tail(lexical.empty() ? "." : lexical);
  std::vector<std::string> candidates{lexical, canonical};
  for (const SourceRoot& root : roots_) {
    if (const std::optional<std::string_view> rest = below(canonical, root.canonical)) {
      candidates.push_back(rest->empty() ? root.root : fs::join_path({root.root, std::string(*rest)}));
    }
  }
  for (size_t i = 0; i < candidates.size(); ++i) {
    if (i > 0 && candidates[i] == candidates[i - 1]) continue;
    if (stored(candidates[i])) return candidates[i];
  }
  return std::string(path);
}

Result<std::vector<std::optional<std::vector<DesignSystemImportSelection>>>> design_system_import_selections(
    const project::Project& project, const config::UserConfig& config,
    std::span<const DesignSystemImportQuery> queries) {
  Result<std::vector<std::string>> scanned = fs::scan_files(resolve_scan_options(config));
  if (!scanned.ok()) return Error("scan failed: " + scanned.error().message);

  std::vector<extractor::ImportRecord> imports;
  std::optional<std::string> importer;
  for (const std::string& file : *scanned) {
    const std::string* text = stored_text(project, file);
    std::string read;
    if (text == nullptr) {
      // The scan may name a file through a link while the project stores it under its canonical
      // path; the stored text is preferred to the one on disk.
      if (Result<std::string> canonical = fs::canonicalize_path(file); canonical.ok() && *canonical != file) {
        text = stored_text(project, *canonical);
      }
    }
    if (text == nullptr) {
      Result<std::string> loaded = read_source_file(file);
      if (!loaded.ok()) {
        // A selection from the files that could be read would drop what the
        // others import.
        return Error("scan failed: failed to read `" + file + "`: " + loaded.error().message);
      }
      read = std::move(loaded).value();
      text = &read;
    }
    // The first scanned file stands in as the importing file for every specifier resolved below.
    if (!importer) importer = file;
    extractor::ImportScan scan =
        extractor::parse_and_scan_imports(*text, file, {.include_reexports = true, .include_raw_references = true});
    imports.insert(imports.end(), std::make_move_iterator(scan.imports.begin()),
                   std::make_move_iterator(scan.imports.end()));
  }

  extractor::CrossFileHost* host = project::project_host(project);
  std::vector<std::optional<std::vector<DesignSystemImportSelection>>> out;
  out.reserve(queries.size());
  for (const DesignSystemImportQuery& query : queries) {
    std::optional<std::vector<extractor::DesignSystemSelection>> selected =
        extractor::select_design_system_imports(imports, query.package_roots, query.exclude_modules);
    // An empty optional keeps the answers at the same positions as their queries.
    if (!selected) {
      out.emplace_back();
      continue;
    }
    // Kept per query because the package roots differ between queries. Failed lookups are stored
    // too, so each subpath is resolved once.
    std::map<std::string, std::optional<std::string>, std::less<>> resolved;  // subpath -> file in its package
    std::vector<DesignSystemImportSelection> answer;
    answer.reserve(selected->size());
    for (extractor::DesignSystemSelection& selection : *selected) {
      DesignSystemImportSelection entry{std::move(selection.name), std::move(selection.subpath)};
      if (entry.from && host != nullptr && importer) {
        auto it = resolved.find(*entry.from);
        if (it == resolved.end()) {
          std::optional<std::string> in_package;
          for (const std::string& root : query.package_roots) {
            // The first root that resolves ends the search, even if no package folder is found
            // above its file.
            if (std::optional<std::string> file = host->resolve_specifier(*importer, root + "/" + *entry.from)) {
              in_package = path_in_package(*file);
              break;
            }
          }
          it = resolved.emplace(*entry.from, std::move(in_package)).first;
        }
        // Without a file in the package the subpath stays as it was imported.
        if (it->second) entry.from = *it->second;
      }
      answer.push_back(std::move(entry));
    }
    out.emplace_back(std::move(answer));
  }
  return out;
}

}  // namespace korvo::compiler
