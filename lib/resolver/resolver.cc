#include "lib/resolver/resolver.h"

#include <cstdlib>
#include <cstring>
#include <optional>

#include "lib/fs/path.h"
#include "lib/resolver/path.h"
#include "lib/resolver/text.h"
#include "lib/shared/limits.h"

namespace korvo::resolver {

void ResolveContext::add_file(std::string_view path) {
  if (seen_files_.insert(std::string(path)).second) files_.emplace_back(path);
}

void ResolveContext::add_missing(std::string_view path) {
  if (seen_missing_.insert(std::string(path)).second) missing_.emplace_back(path);
}

std::vector<std::string> split_node_path(std::string_view text) {
  std::vector<std::string> folders;
  size_t start = 0;
  while (start <= text.size()) {
    size_t colon = text.find(':', start);
    if (colon == std::string_view::npos) colon = text.size();
    if (colon > start) folders.push_back(absolute_path(text.substr(start, colon - start)));
    start = colon + 1;
  }
  return folders;
}

const std::vector<std::string>& node_path_folders() {
  static const std::vector<std::string> folders = [] {
    const char* value = std::getenv("NODE_PATH");
    return value == nullptr ? std::vector<std::string>{} : split_node_path(value);
  }();
  return folders;
}

namespace {

// Epochs come from one counter, so that a resolver made where another was never inherits its epoch.
std::atomic<uint64_t> next_epoch{1};
uint64_t new_epoch() { return next_epoch.fetch_add(1, std::memory_order_relaxed); }

using FolderListing = Resolver::FolderListing;

// The folder listing a thread read last: the files of a batch mostly sit in
// a few folders, and a listing never changes while its epoch holds.
struct LastListing {
  uint64_t epoch = 0;
  std::string folder;
  std::shared_ptr<const FolderListing> entries;
  // The entry of `entries` that listed_kind found last: a file's path is
  // asked whether its name may be a link, then whether it is a file.
  const std::pair<const std::string_view, EntryKind>* entry = nullptr;
};
thread_local LastListing last_listing;

// Whether `path` names the entry found last, in its folder.
bool is_last_entry(const LastListing& last, std::string_view path) {
  if (last.entry == nullptr) return false;
  const std::string_view folder = last.folder;
  const std::string_view name = last.entry->first;
  // The names of one folder's files mostly differ where the folders agree.
  return path.size() == folder.size() + 1 + name.size() && path[folder.size()] == '/' && path.ends_with(name) &&
         path.starts_with(folder);
}

std::optional<EntryKind> kind_in(const FolderListing& listing, std::string_view name) {
  auto it = listing.entries.find(name);
  if (it == listing.entries.end()) return std::nullopt;
  return it->second;
}

// What a stat would find for an entry its listing typed; none for a link or
// an untyped entry, which only a stat can tell.
std::optional<FileKind> typed_kind(EntryKind kind) {
  switch (kind) {
    case EntryKind::File: return FileKind::File;
    case EntryKind::Directory: return FileKind::Directory;
    case EntryKind::Other: return FileKind::Other;
    case EntryKind::Link:
    case EntryKind::Unknown: return std::nullopt;
  }
  return std::nullopt;
}

// The folder and name a listing answers for; none for a path no listing holds.
std::optional<std::pair<std::string_view, std::string_view>> listed_parts(std::string_view path) {
  if (!is_absolute_path(path)) return std::nullopt;
  // The path is absolute, so it has a last slash; one search finds both parts,
  // as parent_path and file_name would.
  const size_t slash = static_cast<const char*>(memrchr(path.data(), '/', path.size())) - path.data();
  const std::string_view folder = path.substr(0, slash == 0 ? 1 : slash);
  const std::string_view name = path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return std::pair(folder, name);
}

// The name listed_parts gives for `path` when its folder part is `folder`; none otherwise.
std::optional<std::string_view> name_in_folder(std::string_view folder, std::string_view path) {
  const size_t size = folder.size();
  // Mostly the folder, a slash and a name without one: listed_parts would cut it there.
  if (size != 0 && path.size() > size + 1 && path[size] == '/' && std::memcmp(path.data(), folder.data(), size) == 0 &&
      std::memchr(path.data() + size + 1, '/', path.size() - size - 1) == nullptr) {
    const std::string_view name = path.substr(size + 1);
    if (name == "." || name == "..") return std::nullopt;
    return name;
  }
  const auto parts = listed_parts(path);
  if (!parts || parts->first != folder) return std::nullopt;
  return parts->second;
}

// A resolution step either found a path, found that the specifier is not here
// (nullopt: the caller may look elsewhere), or failed for good (an error).
using Found = Result<std::optional<std::string>>;

Found not_here() { return std::optional<std::string>(); }
Found found_at(std::string path) { return std::optional<std::string>(std::move(path)); }

std::string child_path(std::string_view dir, std::string_view name) {
  return dir == "/" ? cat("/", name) : cat(dir, "/", name);
}

bool is_relative_specifier(std::string_view s) {
  return s == "." || s == ".." || starts_with(s, "./") || starts_with(s, "../");
}

// "./dir/", "." and "../.." name folders only, as in Node.
bool names_folder(std::string_view s) {
  return ends_with(s, "/") || s == "." || s == ".." || ends_with(s, "/.") || ends_with(s, "/..");
}

struct SplitSpecifier {
  std::string_view request;
  std::string_view query;
  std::string_view fragment;
};

// "./a?raw#top" -> "./a", "?raw", "#top". A leading "#" is a package import.
SplitSpecifier split_specifier(std::string_view specifier) {
  SplitSpecifier out{specifier, {}, {}};
  size_t cut = specifier.find_first_of("?#", specifier.starts_with('#') ? 1 : 0);
  if (cut == std::string_view::npos) return out;
  out.request = specifier.substr(0, cut);
  std::string_view rest = specifier.substr(cut);
  if (rest.front() == '?') {
    size_t hash = rest.find('#');
    out.query = rest.substr(0, hash);
    if (hash != std::string_view::npos) out.fragment = rest.substr(hash);
  } else {
    out.fragment = rest;
  }
  return out;
}

struct PackageName {
  std::string_view name;
  std::string_view subpath;  // empty or starting with "/"
};

PackageName split_package_name(std::string_view specifier) {
  size_t slash = specifier.find('/');
  if (specifier.starts_with('@') && slash != std::string_view::npos) slash = specifier.find('/', slash + 1);
  if (slash == std::string_view::npos) return {specifier, {}};
  return {specifier.substr(0, slash), specifier.substr(slash)};
}

}  // namespace

struct ResolveJob {
  const Resolver& resolver;
  ResolveContext* context;
  const ResolveOptions& options;

  ResolveJob(const Resolver& r, ResolveContext* c) : resolver(r), context(c), options(r.options_) {}

  // ---- Facts about paths, cached ----

  FileKind kind(const std::string& path) {
    const FileKind kind = resolver.cached_kind(path);
    if (kind == FileKind::Missing && context != nullptr) context->add_missing(path);
    return kind;
  }
  bool is_file(const std::string& path) { return kind(path) == FileKind::File; }
  bool is_dir(const std::string& path) { return kind(path) == FileKind::Directory; }

  std::optional<std::string> canonical(const std::string& path) {
    std::shared_ptr<const std::string> real = resolver.cached_canonical(path);
    if (!real) return std::nullopt;
    return *real;
  }

  // ---- package.json ----

  Result<std::shared_ptr<const PackageJson>> package_at(std::string_view dir) {
    std::string path = child_path(dir, "package.json");
    if (!is_file(path)) return std::shared_ptr<const PackageJson>();
    auto entry = resolver.packages_.find(path).value_or(nullptr);
    if (!entry) {
      auto parsed = std::make_shared<Resolver::Parsed<PackageJson>>();
      if (Result<std::string> text = resolver.fs_->read_file(path)) {
        PackageFields fields{options.main_fields, options.exports_field, options.imports_field};
        Result<PackageJson> package = parse_package_json(path, *text, fields);
        if (package) {
          parsed->value = std::make_shared<const PackageJson>(std::move(*package));
        } else {
          parsed->error = package.error().message;
        }
      } else {
        parsed->error = cat("cannot read \"", path, "\"");
      }
      entry = resolver.packages_.insert(path, std::move(parsed));
    }
    if (context != nullptr) context->add_file(path);
    if (!entry->value) return Error(entry->error);
    return entry->value;
  }

  // The package.json that governs `dir`: the nearest one up the tree, not
  // looking past a node_modules folder.
  Result<std::shared_ptr<const PackageJson>> package_scope(std::string_view start) {
    for (std::string_view dir = start; !dir.empty(); dir = parent_path(dir)) {
      if (file_name(dir) == "node_modules") break;
      Result<std::shared_ptr<const PackageJson>> package = package_at(dir);
      if (!package || *package) return package;
    }
    return std::shared_ptr<const PackageJson>();
  }

  // ---- Files and folders ----

  // The stem before an aliased extension, with the extensions that stand in for it.
  using Alias = std::pair<std::string_view, const std::vector<std::string>*>;
  std::optional<Alias> alias_for(std::string_view path) const {
    for (const auto& [extension, replacements] : options.extension_alias) {
      if (ends_with(path, extension)) {
        return std::pair(path.substr(0, path.size() - extension.size()), &replacements);
      }
    }
    return std::nullopt;
  }

  // The stem with each alias extension in turn, and nothing else.
  Found load_alias(const Alias& alias) {
    for (const std::string& extension : *alias.second) {
      std::string candidate = cat(alias.first, extension);
      if (is_file(candidate)) return found_at(candidate);
    }
    return not_here();
  }

  Found load_as_file(const std::string& path) {
    // Nothing can exist below a folder that does not.
    std::string_view parent = parent_path(path);
    if (parent.empty() || !is_dir(std::string(parent))) return not_here();
    if (auto alias = alias_for(path)) return load_alias(*alias);
    if (is_file(path)) return found_at(path);
    for (const std::string& extension : options.extensions) {
      std::string candidate = cat(path, extension);
      if (is_file(candidate)) return found_at(candidate);
    }
    return not_here();
  }

  Found load_index(const std::string& dir) {
    if (!is_dir(dir)) return not_here();
    for (const std::string& name : options.main_files) {
      std::string stem = child_path(dir, name);
      for (const std::string& extension : options.extensions) {
        std::string candidate = cat(stem, extension);
        if (is_file(candidate)) return found_at(candidate);
      }
    }
    return not_here();
  }

  Found load_as_directory(const std::string& dir) {
    if (!is_dir(dir)) return not_here();
    Result<std::shared_ptr<const PackageJson>> package = package_at(dir);
    if (!package) return std::move(package).error();
    if (*package) {
      for (const std::string& main : (*package)->main_values) {
        if (main.empty()) continue;
        std::string target = join_path(dir, main);
        Found found = load_as_file(target);
        if (!found || *found) return found;
        found = load_index(target);
        if (!found || *found) return found;
      }
    }
    // A main field that leads nowhere falls back to the index, as Node does.
    return load_index(dir);
  }

  Found load_file_or_directory(const std::string& path, bool folder_only) {
    if (!folder_only) {
      Found found = load_as_file(path);
      if (!found || *found) return found;
    }
    return load_as_directory(path);
  }

  // Targets of `exports` and `imports` name files exactly; only an extension
  // alias may stand in for the written extension.
  Found load_exact(const std::string& path) {
    if (auto alias = alias_for(path)) return load_alias(*alias);
    if (is_file(path)) return found_at(path);
    return not_here();
  }

  Found load_package_target(const PackageTarget& target, std::string_view key, const PackageJson& package) {
    Found found = load_exact(target.value);
    if (!found || *found) return found;
    return Error(cat("cannot find \"", target.value, "\", the target of \"", key, "\" in \"", package.path, "\""));
  }

  // ---- Packages ----

  Found load_package_exports(const PackageJson& package, std::string_view subpath) {
    std::string key = cat(".", subpath);
    Result<PackageTarget> target = resolve_package_exports(package, key, options.condition_names);
    if (!target) return std::move(target).error();
    return load_package_target(*target, key, package);
  }

  Found load_from_module_folder(const std::string& folder, const PackageName& name) {
    if (!is_dir(folder)) return not_here();
    std::string package_dir = join_path(folder, name.name);
    if (is_dir(package_dir)) {
      Result<std::shared_ptr<const PackageJson>> package = package_at(package_dir);
      if (!package) return std::move(package).error();
      if (*package && (*package)->exports) return load_package_exports(**package, name.subpath);
    } else if (!name.subpath.empty()) {
      return not_here();
    }
    std::string path = cat(package_dir, name.subpath);
    return load_file_or_directory(fs::normalize_path(path), names_folder(name.subpath));
  }

  Found load_node_modules(std::string_view start, const PackageName& name) {
    for (std::string_view dir = start; !dir.empty(); dir = parent_path(dir)) {
      for (const std::string& module : options.modules) {
        if (is_absolute_path(module) || file_name(dir) == module) continue;
        Found found = load_from_module_folder(child_path(dir, module), name);
        if (!found || *found) return found;
      }
    }
    for (const std::string& module : options.modules) {
      if (!is_absolute_path(module)) continue;
      Found found = load_from_module_folder(fs::normalize_path(module), name);
      if (!found || *found) return found;
    }
    return not_here();
  }

  // A package may import itself by its own name through its `exports`.
  Found load_self(std::string_view start, const PackageName& name) {
    Result<std::shared_ptr<const PackageJson>> scope = package_scope(start);
    if (!scope) return std::move(scope).error();
    const std::shared_ptr<const PackageJson>& package = *scope;
    if (!package || !package->exports || !package->name || *package->name != name.name) return not_here();
    return load_package_exports(*package, name.subpath);
  }

  Found load_bare(std::string_view start, std::string_view specifier) {
    PackageName name = split_package_name(specifier);
    Found found = load_self(start, name);
    if (!found || *found) return found;
    return load_node_modules(start, name);
  }

  Found load_package_imports(std::string_view start, std::string_view specifier) {
    Result<std::shared_ptr<const PackageJson>> scope = package_scope(start);
    if (!scope) return std::move(scope).error();
    if (!*scope) {
      return Error(cat("package import \"", specifier, "\" is not defined: no package.json governs \"", start, "\""));
    }
    const PackageJson& package = **scope;
    Result<PackageTarget> target = resolve_package_imports(package, specifier, options.condition_names);
    if (!target) return std::move(target).error();
    if (target->kind == PackageTarget::Kind::Path) return load_package_target(*target, specifier, package);
    Found found = load_bare(package.directory, target->value);
    if (!found || *found) return found;
    return Error(
        cat("cannot find module \"", target->value, "\", the target of \"", specifier, "\" in \"", package.path, "\""));
  }

  // ---- tsconfig ----

  Result<std::string> resolve_extends(std::string_view dir, std::string_view extends, std::string_view from) {
    auto with_json = [&](const std::string& path) -> std::optional<std::string> {
      if (is_file(path)) return path;
      if (!ends_with(path, ".json") && is_file(path + ".json")) return path + ".json";
      return std::nullopt;
    };
    if (is_absolute_path(extends) || is_relative_specifier(extends)) {
      if (auto found = with_json(join_path(dir, extends))) return *found;
    } else {
      for (std::string_view d = dir; !d.empty(); d = parent_path(d)) {
        if (file_name(d) == "node_modules") continue;
        std::string folder = child_path(d, "node_modules");
        if (!is_dir(folder)) continue;
        std::string candidate = join_path(folder, extends);
        if (auto found = with_json(candidate)) return *found;
        std::string nested = child_path(candidate, "tsconfig.json");
        if (is_dir(candidate) && is_file(nested)) return nested;
      }
    }
    return Error(cat("cannot find \"", extends, "\", which \"", from, "\" extends"));
  }

  std::shared_ptr<const Resolver::Parsed<Tsconfig>> build_tsconfig(const std::string& path,
                                                                   std::vector<std::string>& chain) {
    auto parsed = std::make_shared<Resolver::Parsed<Tsconfig>>();
    auto fail = [&](std::string message) {
      parsed->error = std::move(message);
      return parsed;
    };
    Result<std::string> text = resolver.fs_->read_file(path);
    if (!text) return fail(cat("cannot read \"", path, "\""));
    Result<ParsedTsconfig> own = parse_tsconfig(path, *text);
    if (!own) return fail(std::move(own).error().message);
    std::optional<Tsconfig> merged;
    chain.push_back(path);
    struct PopOnExit {
      std::vector<std::string>& chain;
      ~PopOnExit() { chain.pop_back(); }
    } pop{chain};
    for (const std::string& extends : own->extends) {
      Result<std::string> base_path = resolve_extends(parent_path(path), extends, path);
      if (!base_path) return fail(std::move(base_path).error().message);
      Result<std::shared_ptr<const Tsconfig>> base = load_tsconfig(*base_path, chain);
      if (!base) return fail(std::move(base).error().message);
      merged = merged ? overlay_tsconfig(std::move(*merged), **base) : **base;
    }
    Tsconfig config = merged ? overlay_tsconfig(std::move(*merged), own->config) : std::move(own->config);
    config.finalize();
    parsed->value = std::make_shared<const Tsconfig>(std::move(config));
    return parsed;
  }

  Result<std::shared_ptr<const Tsconfig>> load_tsconfig(const std::string& path, std::vector<std::string>& chain) {
    auto entry = resolver.tsconfigs_.find(path).value_or(nullptr);
    if (!entry) {
      if (std::find(chain.begin(), chain.end(), path) != chain.end()) {
        chain.push_back(path);
        std::string cycle;
        for (const std::string& link : chain) cycle += cycle.empty() ? link : cat("\" -> \"", link);
        chain.pop_back();
        return Error(cat("tsconfig \"", path, "\" extends itself: \"", cycle, "\""));
      }
      if (chain.size() >= kMaxNestingDepth) {
        return Error(
            cat("tsconfig \"", path, "\" extends more than ", std::to_string(kMaxNestingDepth), " files deep"));
      }
      entry = resolver.tsconfigs_.insert(path, build_tsconfig(path, chain));
    }
    if (context != nullptr) {
      if (entry->value) {
        for (const std::string& file : entry->value->files) context->add_file(file);
      } else {
        context->add_file(path);
      }
    }
    if (!entry->value) return Error(entry->error);
    return entry->value;
  }

  Result<std::shared_ptr<const Tsconfig>> find_tsconfig(std::string_view start) {
    for (std::string_view dir = start; !dir.empty(); dir = parent_path(dir)) {
      std::string path = child_path(dir, "tsconfig.json");
      if (is_file(path)) {
        std::vector<std::string> chain;
        return load_tsconfig(path, chain);
      }
    }
    return std::shared_ptr<const Tsconfig>();
  }

  // `paths` first, then `baseUrl`, as TypeScript tries them; neither stops the
  // ordinary lookup that follows when it finds nothing.
  Found load_with_tsconfig(const Tsconfig& tsconfig, std::string_view request) {
    for (const std::string& candidate : tsconfig.path_candidates(request)) {
      Found found = load_file_or_directory(candidate, false);
      if (!found || *found) return found;
    }
    if (tsconfig.base_url) {
      Found found = load_file_or_directory(join_path(*tsconfig.base_url, request), names_folder(request));
      if (!found || *found) return found;
    }
    return not_here();
  }

  // ---- The whole request ----

  Found load(std::string_view start, std::string_view request, const Tsconfig* tsconfig, bool discover) {
    if (is_absolute_path(request)) return load_file_or_directory(fs::normalize_path(request), names_folder(request));
    if (is_relative_specifier(request)) return load_file_or_directory(join_path(start, request), names_folder(request));
    std::shared_ptr<const Tsconfig> discovered;
    if (discover) {
      Result<std::shared_ptr<const Tsconfig>> found = find_tsconfig(start);
      if (!found) return std::move(found).error();
      discovered = std::move(*found);
      tsconfig = discovered.get();
    }
    if (tsconfig != nullptr) {
      Found found = load_with_tsconfig(*tsconfig, request);
      if (!found || *found) return found;
    }
    if (request.starts_with('#')) return load_package_imports(start, request);
    if (starts_with(request, "node:")) {
      return Error(cat("\"", request, "\" is a Node.js built-in module, not a file"));
    }
    return load_bare(start, request);
  }

  Result<Resolution> run(std::string_view directory, std::string_view specifier, const Tsconfig* tsconfig,
                         bool discover) {
    if (specifier.empty()) return Error(cat("empty module specifier in \"", directory, "\""));
    if (specifier.find('\0') != std::string_view::npos) {
      return Error(cat("module specifier with a NUL character in \"", directory, "\""));
    }
    SplitSpecifier split = split_specifier(specifier);
    if (split.request.empty()) {
      return Error(cat("module specifier \"", specifier, "\" names no file, only a query or fragment"));
    }
    std::string start = absolute_path(directory);
    if (options.symlinks) {
      if (std::optional<std::string> real = canonical(start)) start = std::move(*real);
    }
    Found found = load(start, split.request, tsconfig, discover);
    if (!found) return std::move(found).error();
    if (!*found) return Error(cat("cannot find module \"", specifier, "\" from \"", start, "\""));
    std::string path = std::move(**found);
    if (options.symlinks) {
      if (std::optional<std::string> real = canonical(path)) path = std::move(*real);
    }
    if (context != nullptr) context->add_file(path);
    return Resolution{std::move(path), std::string(split.query), std::string(split.fragment)};
  }
};

std::optional<EntryKind> Resolver::listed_kind(std::string_view path) const {
  // Read before the listing, so that a clear in between leaves it stale.
  const uint64_t epoch = cache_epoch();
  LastListing& last = last_listing;
  const auto parts = listed_parts(path);
  if (!parts) return std::nullopt;
  const auto [folder, name] = *parts;
  if (last.epoch != epoch || last.folder != folder) {
    std::shared_ptr<const FolderListing> found =
        folders_.find(folder, [](const FolderFacts& facts) { return facts.entries; }).value_or(nullptr);
    if (!found) return list_folder_on_third_ask(folder, name);
    last.epoch = epoch;
    last.folder.assign(folder);
    last.entries = std::move(found);
    last.entry = nullptr;
  }
  auto it = last.entries->entries.find(name);
  if (it == last.entries->entries.end()) return std::nullopt;
  last.entry = &*it;
  return it->second;
}

std::optional<EntryKind> Resolver::list_folder_on_third_ask(std::string_view folder, std::string_view name) const {
  // Each folder above a project is asked twice, for its package.json and its
  // tsconfig.json, and may hold far more entries than that: a listing pays
  // from the third question on. Only the thread that asks third lists it:
  // the others, which would list the same entries at once, look the path up
  // on their own meanwhile.
  const uint32_t asks = folders_.update(folder, [](FolderFacts& facts) { return ++facts.asks; });
  if (asks != 3) return std::nullopt;
  auto listed = std::make_shared<FolderListing>();
  if (std::optional<FolderEntries> listing = fs_->list_folder(std::string(folder))) {
    // The keys view the names where they already are: no text of its own per entry.
    listed->names = std::move(listing->names);
    const std::string_view names = listed->names;
    listed->entries.reserve(listing->entries.size());
    for (const FolderEntries::Entry& entry : listing->entries) {
      listed->entries.emplace(names.substr(entry.name_offset, entry.name_size), entry.kind);
    }
  }
  const auto entries = folders_.update(folder, [&listed](FolderFacts& facts) {
    if (!facts.entries) {
      listed->stated_before = std::move(facts.stated);
      facts.entries = std::move(listed);
    }
    return facts.entries;
  });
  return kind_in(*entries, name);
}

std::optional<FileKind> Resolver::unstated_listed_kind(std::string_view path) const {
  const LastListing& last = last_listing;
  if (last.epoch != cache_epoch() || !last.entries) return std::nullopt;
  const bool same_entry = is_last_entry(last, path);
  std::string_view name;
  if (same_entry) {
    name = last.entry->first;
  } else {
    const std::optional<std::string_view> in_folder = name_in_folder(last.folder, path);
    if (!in_folder) return std::nullopt;
    name = *in_folder;
  }
  const FolderListing& listing = *last.entries;
  if (listing.stated_after.load(std::memory_order_acquire) != 0) return std::nullopt;
  for (const std::string& stated : listing.stated_before) {
    if (stated == name) return std::nullopt;
  }
  return typed_kind(same_entry ? last.entry->second : kind_in(listing, name).value_or(EntryKind::Unknown));
}

FileKind Resolver::cached_kind(std::string_view path) const {
  // The files of a batch sit in a few listed folders, and most of their names were never stat'ed.
  if (const std::optional<FileKind> listed = unstated_listed_kind(path)) return *listed;
  auto cached = paths_.find(path, [](const PathFacts& facts) {
    return facts.kind_known ? std::optional<FileKind>(facts.kind) : std::nullopt;
  });
  if (cached && *cached) return **cached;
  // A listed entry that is no link is what a stat would find; a link, a name
  // the listing lacks or one it could not type is stat'ed. A listing stays
  // until the cache is cleared, so what it says is not stored again per path.
  if (const std::optional<FileKind> listed = typed_kind(listed_kind(path).value_or(EntryKind::Unknown))) return *listed;
  return stat_kind(path);
}

FileKind Resolver::stat_kind(std::string_view path) const {
  const FileKind kind = fs_->kind(std::string(path));
  // Told to the folder before the fact is stored, so that no listing answers in its place.
  if (const auto parts = listed_parts(path)) {
    // Not a structured binding: clang before 16 cannot capture one.
    const auto folder = parts->first;
    const auto name = parts->second;
    folders_.update(folder, [name](FolderFacts& facts) {
      if (facts.entries) {
        // A name the listing lacks, or holds as a link or untyped, is never answered from it.
        if (typed_kind(kind_in(*facts.entries, name).value_or(EntryKind::Unknown))) {
          facts.entries->stated_after.fetch_add(1, std::memory_order_release);
        }
      } else {
        facts.stated.emplace_back(name);
      }
    });
  }
  paths_.update(path, [kind](PathFacts& facts) {
    facts.kind_known = true;
    facts.kind = kind;
  });
  return kind;
}

std::shared_ptr<const std::string> Resolver::cached_canonical(std::string_view path) const {
  using Known = std::optional<std::shared_ptr<const std::string>>;
  auto cached = paths_.find(path, [](const PathFacts& facts) -> Known {
    if (!facts.canonical_known) return std::nullopt;
    return facts.canonical;
  });
  if (cached && *cached) return **cached;
  std::shared_ptr<const std::string> real;
  if (auto text = fs_->canonicalize(std::string(path))) real = std::make_shared<const std::string>(std::move(*text));
  paths_.update(path, [&real](PathFacts& facts) {
    facts.canonical_known = true;
    facts.canonical = real;
  });
  return real;
}

bool Resolver::may_be_link(std::string_view path) const {
  const std::optional<EntryKind> listed = listed_kind(path);
  if (listed && *listed != EntryKind::Link && *listed != EntryKind::Unknown) return false;
  return fs_->may_be_symlink(std::string(path));
}

FileKind Resolver::kind(std::string_view path) const {
  // A relative path names another file once the current folder changes.
  return is_absolute_path(path) ? cached_kind(path) : fs_->kind(std::string(path));
}

std::optional<std::string> Resolver::canonical(std::string_view path) const {
  std::shared_ptr<const std::string> real = shared_canonical(path);
  if (!real) return std::nullopt;
  return *real;
}

std::shared_ptr<const std::string> Resolver::shared_canonical(std::string_view path) const {
  if (is_absolute_path(path)) return cached_canonical(path);
  std::optional<std::string> real = fs_->canonicalize(std::string(path));
  if (!real) return nullptr;
  return std::make_shared<const std::string>(std::move(*real));
}

Resolver::Resolver(ResolveOptions options, std::shared_ptr<const FileSystem> fs)
    : options_(std::move(options)), fs_(fs ? std::move(fs) : os_file_system()), epoch_(new_epoch()) {}

Result<Resolution> Resolver::resolve(std::string_view directory, std::string_view specifier,
                                     ResolveContext* context) const {
  return run(directory, specifier, nullptr, options_.tsconfig == TsconfigDiscovery::Auto, context);
}

Result<Resolution> Resolver::resolve_file(std::string_view importer, std::string_view specifier,
                                          ResolveContext* context) const {
  std::string path = absolute_path(importer);
  std::string_view dir = parent_path(path);
  return resolve(dir.empty() ? std::string_view("/") : dir, specifier, context);
}

Result<Resolution> Resolver::resolve_with_tsconfig(std::string_view directory, std::string_view specifier,
                                                   const Tsconfig* tsconfig, ResolveContext* context) const {
  return run(directory, specifier, tsconfig, false, context);
}

Result<Resolution> Resolver::run(std::string_view directory, std::string_view specifier, const Tsconfig* tsconfig,
                                 bool discover, ResolveContext* context) const {
  // A relative folder depends on the current one, which may change between calls.
  if (!is_absolute_path(directory)) return ResolveJob(*this, context).run(directory, specifier, tsconfig, discover);
  std::string key = cat(discover   ? std::string_view("auto")
                        : tsconfig ? std::string_view(tsconfig->path)
                                   : "",
                        std::string_view("\0", 1), directory, std::string_view("\0", 1), specifier);
  // Probing must walk again to list what the answer rests on.
  if (context == nullptr) {
    if (auto hit = results_.find(key).value_or(nullptr)) {
      if (hit->resolution) return *hit->resolution;
      return Error(hit->error);
    }
  }
  Result<Resolution> result = ResolveJob(*this, context).run(directory, specifier, tsconfig, discover);
  auto entry = std::make_shared<CachedResult>();
  if (result) {
    entry->resolution = *result;
  } else {
    entry->error = result.error().message;
  }
  results_.insert(key, std::move(entry));
  return result;
}

Result<std::shared_ptr<const Tsconfig>> Resolver::find_tsconfig(std::string_view directory,
                                                                ResolveContext* context) const {
  ResolveJob job(*this, context);
  std::string start = absolute_path(directory);
  if (options_.symlinks) {
    if (std::optional<std::string> real = job.canonical(start)) start = std::move(*real);
  }
  return job.find_tsconfig(start);
}

void Resolver::clear_cache() {
  results_.clear();
  paths_.clear();
  folders_.clear();
  packages_.clear();
  tsconfigs_.clear();
  // Only after the facts are gone: what a thread keeps under the old epoch may predate the clear.
  epoch_.store(new_epoch(), std::memory_order_release);
}

}  // namespace korvo::resolver
