/*
 * Compiles include and exclude globs into matchers, then walks the disk from the includes' base
 * folders and gathers the files that match. The compiled settings are built once, and both the
 * single-path tests and the walk only read them. A scan reduces the bases to roots that do not
 * overlap, walks each one, and then walks the linked folders met on the way, round by round, until
 * none is pending. One ScanWalk carries the found paths, visited folders, pending links and folder
 * listings through these walks, and a scan that succeeds hands the listings on for later readers.
 */
#include "lib/fs/scan.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "absl/container/flat_hash_set.h"
#include "absl/strings/ascii.h"
#include "lib/fs/file_system.h"
#include "lib/fs/path.h"
#include "lib/fs/recent_listings.h"
#include "lib/glob/walk.h"

namespace korvo::fs {
namespace {

// A drive letter counts only with a separator after its colon: "c:/src" is absolute, "c:src" is
// not.
bool is_absolute_glob(std::string_view p) {
  if (!p.empty() && p[0] == '/') return true;
  return p.size() >= 3 && absl::ascii_isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' &&
         (p[2] == '/' || p[2] == '\\');
}

// True when some "/" stands between a "{" and its "}"; a stray "}" is ignored.
bool has_slash_in_braces(std::string_view pattern) {
  int depth = 0;
  for (char c : pattern) {
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      // Going below zero would hide a later group: in "}{a/b}" the slash would then be met at
      // depth 0 and missed.
      if (depth > 0) --depth;
    } else if (c == '/' && depth > 0) {
      return true;
    }
  }
  return false;
}

// `path` with `base` and the "/" after it removed; `path` lies below `base`.
std::string_view remainder_below(std::string_view path, std::string_view base) {
  // Only the length of `base` is used, so the caller must know that `path` lies below it.
  // "/p/src/a.ts" below "/p" leaves "/src/a.ts" and then "src/a.ts"; below "/" the separator is
  // already gone with the base.
  std::string_view rest = path.substr(base.size());
  if (!rest.empty() && rest[0] == '/') rest.remove_prefix(1);
  return rest;
}

// Replaces what `out` held, so one buffer can serve entry after entry; `names` must not view into
// `out`. An empty head gets no "/", which keeps a path relative to cwd relative.
void append_joined(std::string& out, std::string_view head, std::string_view names) {
  out.assign(head);
  if (names.empty()) return;
  if (!out.empty() && out.back() != '/') out += '/';
  out += names;
}

struct ScanWalk {
  const CompiledScan& scan;
  PathList found;
  // Canonical paths of the folders entered under the current root, by whichever path they were
  // reached. This is what ends a cycle of links.
  absl::flat_hash_set<std::string> visited;
  std::vector<std::pair<std::string, std::string>> pending;  // (link path, canonical target)
  std::vector<RecentListing> listings;
  bool walked_links = false;
};

// Walks `root`, whose canonical path is `key`. Files are listed under `root`, so those reached
// through a link keep the link's path, while folders are remembered under `key`. A folder already
// visited counts as success and adds nothing.
Result<void> walk_root(ScanWalk& state, const std::string& root, const std::string& key) {
  if (!state.visited.insert(key).second) return {};
  const CompiledScan& scan = state.scan;
  const std::string root_slash = to_slash_string(root);
  const std::string rel_root = to_slash_string(relative_path(root, scan.cwd));
  // Then an entry whose names are slash text too is its own slash form.
  const bool root_is_slash = root_slash == root;
  // Shared by all entries of this walk. `names` and `abs` below may view into them, so those views
  // hold only until the next entry.
  std::string names_text, abs_text, rel, child_key;

  auto on_entry = [&](const glob::WalkEntry& e) -> glob::WalkControl {
    using glob::FileType;
    using glob::WalkControl;
    // The excludes are not asked about the root itself; a linked folder has already passed them
    // before it was queued.
    if (e.depth == 0) {
      if (e.type == FileType::Directory || e.root_is_link) return WalkControl::Continue;
      if (matches_include(scan, e.path)) state.found.push_back(e.path);
      return WalkControl::SkipChildren;
    }
    std::string_view tail = remainder_below(e.path, root);
    std::string_view names = tail;
    std::string_view abs = e.path;
    if (!root_is_slash || !is_slash_string(tail)) {
      names_text.clear();
      append_slash_string(names_text, tail);
      append_joined(abs_text, root_slash, names_text);
      names = names_text;
      abs = abs_text;
    }
    append_joined(rel, rel_root, names);
    // Asked before the type is looked at: an excluded folder is never opened, and an excluded link
    // is never resolved.
    if (is_excluded_slash(scan, rel, abs)) return WalkControl::SkipChildren;

    if (e.type == FileType::Directory) {
      if (!may_contain_matches(scan, e.path)) return WalkControl::SkipChildren;
      // Built on the canonical root and not on e.path, so a folder gives the same key directly and
      // through a link. With root "/p/link", key "/q/lib" and tail "a/b" it is "/q/lib/a/b".
      append_joined(child_key, key, tail);
      if (!state.visited.insert(child_key).second) return WalkControl::SkipChildren;
      return WalkControl::Continue;
    }
    if (e.type == FileType::Symlink) {
      std::string link(e.path);
      struct stat st;
      // Follows the link, so one whose target is gone is passed over. A link to a file goes on to
      // the include test under its own path.
      if (::stat(link.c_str(), &st) != 0) return WalkControl::SkipChildren;
      if (S_ISDIR(st.st_mode)) {
        // The folder is queued, not entered. A folder that this walk reaches directly is thus
        // listed under its own path first, and a link to it then adds nothing.
        if (may_contain_matches(scan, link)) {
          if (auto target = canonicalize_path(link)) state.pending.emplace_back(link, std::move(*target));
        }
        return WalkControl::SkipChildren;
      }
    }
    if (matches_include_slash(scan, abs)) state.found.push_back(e.path);
    return WalkControl::SkipChildren;
  };
  auto on_error = [](const glob::WalkError& error) { return error.kind() != glob::WalkErrorKind::Other; };
  auto on_listing = [&state](std::string_view folder, const struct stat& before, const struct timespec& stated_at,
                             std::span<const glob::ListedName> listed) {
    if (auto listing = recent_listing_of(folder, before, stated_at, listed)) {
      // A large folder's files may all be found: room for them at once.
      state.found.reserve_more(listing->entries.size(),
                               listing->entries.size() * (folder.size() + 1) + listing->names.size());
      state.listings.push_back(std::move(*listing));
    }
  };
  if (auto error = glob::walk_directory(root, on_entry, on_error, on_listing)) return Error(error->message());
  return {};
}

bool pair_less(const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) {
  if (path_less(a.first, b.first)) return true;
  if (path_less(b.first, a.first)) return false;
  return path_less(a.second, b.second);
}

}  // namespace

std::vector<std::string> exclude_patterns_or_default(const ScanOptions& options) {
  if (!options.exclude.empty()) return options.exclude;
  return {"**/*.d.ts"};
}

// Each include is compiled twice: whole, to test files, and split at its slashes, to rule out
// folders. `includes` and `include_segments_` must stay in step, since may_contain_matches pairs
// them by index; that is why a glob that fails still adds its segments.
CompiledScan compile_scan_options(const ScanOptions& options) {
  CompiledScan scan;
  scan.cwd = normalize_platform_path(options.cwd);
  std::vector<glob::BasedGlob> based;
  for (const std::string& text : options.include) {
    std::string g = normalize_glob(text);
    std::string_view static_base = glob_static_base(g);
    // With cwd "/p", a static base "src" becomes "/p/src", an empty one "/p", and "/lib" stays as
    // it is.
    std::string base = static_base.empty()     ? scan.cwd
                       : static_base[0] == '/' ? std::string(static_base)
                       : scan.cwd.empty()      ? std::string(static_base)
                                               : scan.cwd + "/" + std::string(static_base);
    IncludeGlob include{normalize_platform_path(base), std::string(glob_pattern_rest(g))};
    based.push_back(glob::BasedGlob{to_slash_string(include.base), include.pattern});

    CompiledScan::Segments segments;
    segments.crosses_braces = has_slash_in_braces(include.pattern);
    std::string_view rest = include.pattern;
    for (;;) {
      size_t slash = rest.find('/');
      auto seg = glob::Glob::compile(rest.substr(0, slash));
      if (!seg) {
        scan.error_ = std::move(seg).error();
        break;
      }
      segments.globs.push_back(std::move(seg).value());
      if (slash == std::string_view::npos) break;
      rest.remove_prefix(slash + 1);
    }
    scan.include_segments_.push_back(std::move(segments));
    scan.includes.push_back(std::move(include));
  }

  std::vector<std::string> relative, absolute;
  for (const std::string& text : exclude_patterns_or_default(options)) {
    ExcludeGlob exclude{normalize_glob(text), false};
    exclude.absolute = is_absolute_glob(exclude.pattern);
    (exclude.absolute ? absolute : relative).push_back(exclude.pattern);
    scan.excludes.push_back(std::move(exclude));
  }

  auto keep = [&](Result<glob::GlobSet> set, glob::GlobSet& into) {
    if (set) {
      into = std::move(set).value();
    } else if (!scan.error_) {
      scan.error_ = std::move(set).error();
    }
  };
  keep(glob::GlobSet::compile(based), scan.include_set_);
  keep(glob::GlobSet::compile(relative), scan.relative_excludes_);
  keep(glob::GlobSet::compile(absolute), scan.absolute_excludes_);
  // An error in any glob, an exclude included, empties the include set, so single-path tests
  // answer false instead of working from half the settings.
  if (scan.error_) scan.include_set_ = glob::GlobSet();
  return scan;
}

bool matches_include_slash(const CompiledScan& scan, std::string_view slash) {
  return scan.include_set_.matches_any(slash);
}

bool matches_include(const CompiledScan& scan, std::string_view path) {
  return matches_include_slash(scan, to_slash_string(path));
}

bool is_excluded_slash(const CompiledScan& scan, std::string_view rel, std::string_view abs) {
  return scan.relative_excludes_.matches_any(rel) || scan.absolute_excludes_.matches_any(abs);
}

bool is_included(const CompiledScan& scan, std::string_view path) {
  std::string abs = to_slash_string(path);
  std::string rel = to_slash_string(relative_path(path, scan.cwd));
  if (is_excluded_slash(scan, rel, abs)) return false;
  return matches_include_slash(scan, abs);
}

bool may_contain_matches(const CompiledScan& scan, std::string_view dir) {
  for (size_t k = 0; k < scan.includes.size(); ++k) {
    const IncludeGlob& include = scan.includes[k];
    // The base itself or a folder above it: the way to the base leads through it.
    if (path_starts_with(include.base, dir)) return true;
    if (!path_starts_with(dir, include.base)) continue;
    const CompiledScan::Segments& segments = scan.include_segments_[k];
    if (segments.crosses_braces) return true;
    if (segments.globs.empty()) continue;  // the pattern failed to compile
    std::string_view rest = remainder_below(dir, include.base);
    size_t next = 0;
    bool gave_nothing = false;
    std::string component;
    while (!rest.empty()) {
      size_t slash = rest.find('/');
      std::string_view name = rest.substr(0, slash);
      if (next == segments.globs.size()) {
        gave_nothing = true;
        break;
      }
      const glob::Glob& seg = segments.globs[next++];
      // "**" can span any number of components, so counting segments ends here. All components
      // before it have matched.
      if (seg.pattern().find("**") != std::string::npos) return true;
      component.clear();
      append_slash_string(component, name);
      if (!seg.matches(component)) {
        gave_nothing = true;
        break;
      }
      if (slash == std::string_view::npos) break;
      rest.remove_prefix(slash + 1);
    }
    if (!gave_nothing && next < segments.globs.size()) return true;
  }
  return false;
}

std::vector<std::string> collect_walk_roots(const CompiledScan& scan) {
  std::vector<std::string> bases;
  bases.reserve(scan.includes.size());
  for (const IncludeGlob& include : scan.includes) bases.push_back(include.base);
  // Plain byte order would put "/a-b" between "/a" and "/a/b". The loop below compares only with
  // the last root kept, so "/a/b" would then become a root inside "/a".
  std::sort(bases.begin(), bases.end(), [](const std::string& a, const std::string& b) { return path_less(a, b); });
  std::vector<std::string> roots;
  for (std::string& base : bases) {
    // Sorted by component, everything inside a kept root follows it directly.
    if (!roots.empty() && path_starts_with(base, roots.back())) continue;
    roots.push_back(std::move(base));
  }
  return roots;
}

bool PathList::is_sorted() const {
  for (size_t i = 1; i < size(); ++i) {
    if (path_less((*this)[i], (*this)[i - 1])) return false;
  }
  return true;
}

void PathList::sort() {
  // These views point into text_, so the sorted copy must be complete before it replaces this
  // list.
  std::vector<std::string_view> order;
  order.reserve(size());
  for (size_t i = 0; i < size(); ++i) order.push_back((*this)[i]);
  std::stable_sort(order.begin(), order.end(), path_less);
  PathList sorted;
  sorted.text_.reserve(text_.size());
  sorted.ends_.reserve(ends_.size());
  for (std::string_view path : order) sorted.push_back(path);
  *this = std::move(sorted);
}

std::vector<std::string> PathList::strings() const {
  std::vector<std::string> out;
  out.reserve(size());
  for (size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
  return out;
}

Result<PathList> scan_file_list(const CompiledScan& scan) {
  // Comes before the error check: without includes the scan succeeds with nothing found, and the
  // listings kept earlier stay.
  if (scan.includes.empty()) return PathList{};
  if (scan.error()) return *scan.error();
  ScanWalk state{scan, {}, {}, {}, {}};
  for (const std::string& root : collect_walk_roots(scan)) {
    auto canonical = canonicalize_path(root);
    // A root without a canonical path is skipped, so it does not fail the scan of the others.
    if (!canonical) continue;
    // Visited folders count per root: one that links reach from two roots is listed under both.
    state.visited.clear();
    if (auto r = walk_root(state, root, *canonical); !r) return std::move(r).error();
    while (!state.pending.empty()) {
      // Walking a link can queue more links, so this round is taken out of `pending` before the
      // loop runs over it.
      auto links = std::move(state.pending);
      state.pending.clear();
      // Of two links to one folder, the first walked gives its files their paths. Sorting makes
      // that choice independent of the order in which the links were met.
      std::sort(links.begin(), links.end(), pair_less);
      for (const auto& [link, target] : links) {
        state.walked_links = true;
        if (auto r = walk_root(state, link, target); !r) return std::move(r).error();
      }
    }
  }
  // A walk lists in path order, and the roots are in path order with none
  // inside another; only links walked after their root break it.
  if (state.walked_links && !state.found.is_sorted()) state.found.sort();
  // The files found are parsed next, and their imports make the resolver read their folders.
  keep_recent_listings(std::move(state.listings));
  return std::move(state.found);
}

Result<PathList> scan_file_list(const ScanOptions& options) {
  if (options.include.empty()) return PathList{};
  return scan_file_list(compile_scan_options(options));
}

Result<std::vector<std::string>> scan_files(const CompiledScan& scan) {
  Result<PathList> found = scan_file_list(scan);
  if (!found.ok()) return std::move(found).error();
  return found->strings();
}

Result<std::vector<std::string>> scan_files(const ScanOptions& options) {
  if (options.include.empty()) return std::vector<std::string>{};
  return scan_files(compile_scan_options(options));
}

}  // namespace korvo::fs
