// Node-style module resolution: relative, absolute and bare specifiers,
// node_modules up the tree, package.json `exports`, `imports` and main fields,
// folder index files, configured extensions and extension aliases, and
// tsconfig `paths` / `baseUrl`. It stats and reads files; it never runs one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "lib/resolver/concurrent_map.h"
#include "lib/resolver/file_system.h"
#include "lib/resolver/package_json.h"
#include "lib/resolver/tsconfig.h"
#include "lib/shared/result.h"

namespace korvo::resolver {

enum class TsconfigDiscovery : uint8_t {
  None,  // no tsconfig takes part unless a call passes one
  Auto,  // the nearest tsconfig.json above the importing folder
};

struct ResolveOptions {
  // Tried in order after the specifier as written, for files and index files.
  std::vector<std::string> extensions = {".js", ".json", ".node"};
  // A specifier ending in the key is tried with each listed extension in its
  // place, in order, and only so.
  std::vector<std::pair<std::string, std::vector<std::string>>> extension_alias;
  // Conditions of `exports` / `imports` that match besides "default".
  std::vector<std::string> condition_names;
  std::string exports_field = "exports";  // empty: ignored
  std::string imports_field = "imports";  // empty: ignored
  std::vector<std::string> main_fields = {"main"};
  std::vector<std::string> main_files = {"index"};
  // A name is looked for in every folder up the tree; an absolute folder is
  // looked in as it is, after all names.
  std::vector<std::string> modules = {"node_modules"};
  TsconfigDiscovery tsconfig = TsconfigDiscovery::None;
  // Results and starting folders are real paths, as Node gives them.
  bool symlinks = true;
};

// The folders of `NODE_PATH`, absolute, read once per process.
const std::vector<std::string>& node_path_folders();
// `NODE_PATH`-style text split on ":", empty entries dropped, made absolute.
std::vector<std::string> split_node_path(std::string_view text);

struct Resolution {
  std::string path;      // the file
  std::string query;     // "?..." of the specifier, or empty
  std::string fragment;  // "#..." of the specifier, or empty

  // The path with the query and then the fragment appended.
  std::string full_path() const { return path + query + fragment; }
  bool operator==(const Resolution&) const = default;
};

// Probing mode: what a resolution depended on. Each path is listed once, in
// the order first met.
class ResolveContext {
 public:
  // Files read or found: package.json and tsconfig files, and the result.
  const std::vector<std::string>& file_dependencies() const { return files_; }
  // Paths looked for and not found: the ones whose creation can change the answer.
  const std::vector<std::string>& missing_dependencies() const { return missing_; }

  void add_file(std::string_view path);
  void add_missing(std::string_view path);

 private:
  std::vector<std::string> files_;
  std::vector<std::string> missing_;
  absl::flat_hash_set<std::string> seen_files_;
  absl::flat_hash_set<std::string> seen_missing_;
};

// Safe to share between threads: its caches are concurrent maps, and it holds
// no other state that calls change.
class Resolver {
 public:
  explicit Resolver(ResolveOptions options, std::shared_ptr<const FileSystem> fs = os_file_system());

  // `specifier` as imported by a module in `directory`. With automatic
  // discovery, the tsconfig above `directory` applies to bare specifiers.
  Result<Resolution> resolve(std::string_view directory, std::string_view specifier,
                             ResolveContext* context = nullptr) const;

  // `specifier` as imported by the file `importer` (searched from its folder).
  Result<Resolution> resolve_file(std::string_view importer, std::string_view specifier,
                                  ResolveContext* context = nullptr) const;

  // As `resolve`, with `tsconfig` (or none, when null) in place of discovery.
  Result<Resolution> resolve_with_tsconfig(std::string_view directory, std::string_view specifier,
                                           const Tsconfig* tsconfig, ResolveContext* context = nullptr) const;

  // The tsconfig.json that governs files in `directory`, merged along its
  // `extends` chain; null when there is none up the tree.
  Result<std::shared_ptr<const Tsconfig>> find_tsconfig(std::string_view directory,
                                                        ResolveContext* context = nullptr) const;

  // What `path` is, through the same cache of path facts that resolution
  // fills; a relative path is asked of the file system every time.
  FileKind kind(std::string_view path) const;
  // The real path of `path` (none when it does not exist), cached like `kind`.
  std::optional<std::string> canonical(std::string_view path) const;
  // As `canonical`, sharing the cached text; null when there is none.
  std::shared_ptr<const std::string> shared_canonical(std::string_view path) const;
  // Whether the last component of `path` may be a symlink. The entries of a
  // folder asked about three times are listed once and answer from then on;
  // a name the listing lacks is looked at itself.
  bool may_be_link(std::string_view path) const;

  // Forgets every answer and every fact about paths, package.json and tsconfig files. A caller
  // still holding a parsed file keeps it alive until it lets go.
  void clear_cache();
  // Names the cached facts: no two resolvers, and no two states of one
  // between clears, share a value. An answer kept under it holds until it changes.
  uint64_t cache_epoch() const { return epoch_.load(std::memory_order_acquire); }

  const ResolveOptions& options() const { return options_; }
  const FileSystem& file_system() const { return *fs_; }

 private:
  friend struct ResolveJob;

 public:
  // Cache entries; public only so that the resolution code can name them.
  struct PathFacts {
    bool kind_known = false;
    FileKind kind = FileKind::Missing;
    bool canonical_known = false;
    std::shared_ptr<const std::string> canonical;  // null: cannot be canonicalised
  };
  // A folder's entries, and which of its names also have a stat'ed fact: a
  // fact answers before the listing, so only the other names may skip it.
  struct FolderListing {
    std::string names;  // the entries' names, back to back; the listing is never moved
    absl::flat_hash_map<std::string_view, EntryKind, StringViewHash, StringViewEq> entries;
    std::vector<std::string> stated_before;  // names stat'ed before the listing was read
    mutable std::atomic<uint32_t> stated_after{0};
  };
  struct FolderFacts {
    uint32_t asks = 0;
    std::vector<std::string> stated;  // names stat'ed while unlisted
    // Null until listed; empty when the folder cannot be listed.
    std::shared_ptr<const FolderListing> entries;
  };
  template <class T>
  struct Parsed {
    std::shared_ptr<const T> value;  // null when `error` says why
    std::string error;
  };
  struct CachedResult {
    std::optional<Resolution> resolution;  // none when `error` says why
    std::string error;
  };

 private:
  Result<Resolution> run(std::string_view directory, std::string_view specifier, const Tsconfig* tsconfig,
                         bool discover, ResolveContext* context) const;
  // The facts of an absolute path, asked of the file system once.
  FileKind cached_kind(std::string_view path) const;
  // Asks the file system and stores the answer.
  [[gnu::noinline]] FileKind stat_kind(std::string_view path) const;
  // What the thread's last listing says of a path no fact is stored for; none
  // when that cannot be told without the facts.
  std::optional<FileKind> unstated_listed_kind(std::string_view path) const;
  std::shared_ptr<const std::string> cached_canonical(std::string_view path) const;
  // What the listing of the folder of an absolute path says of its last
  // component; none before the folder is listed or when the name is not in it.
  std::optional<EntryKind> listed_kind(std::string_view path) const;
  // Out of line: most asks find the folder listed.
  [[gnu::noinline]] std::optional<EntryKind> list_folder_on_third_ask(std::string_view folder,
                                                                      std::string_view name) const;

  ResolveOptions options_;
  std::shared_ptr<const FileSystem> fs_;
  mutable ConcurrentMap<PathFacts> paths_;
  mutable ConcurrentMap<FolderFacts> folders_;
  mutable ConcurrentMap<std::shared_ptr<const Parsed<PackageJson>>> packages_;
  mutable ConcurrentMap<std::shared_ptr<const Parsed<Tsconfig>>> tsconfigs_;
  // Whole answers by (tsconfig, folder, specifier), built from the facts above.
  mutable ConcurrentMap<std::shared_ptr<const CachedResult>> results_;
  std::atomic<uint64_t> epoch_;
};

}  // namespace korvo::resolver
