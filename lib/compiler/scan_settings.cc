/*
 * Decides which paths are project sources. Settings are resolved from the configuration and any
 * overrides, then compiled into a filter that is kept beside them, because the membership test
 * needs both. That test tries the compiled filter on the lexical path and, on a miss, rebuilds the
 * settings on canonical folders and asks again.
 */
#include "lib/compiler/scan_settings.h"

#include <utility>

#include "lib/config/model_queries.h"
#include "lib/fs/file_system.h"
#include "lib/fs/path.h"

namespace korvo::compiler {
namespace {

// The folder part and the last component of a path without trailing "/".
struct Split {
  std::string_view parent;
  std::string_view name;
};
// "/a/b/" gives "/a" and "b", and "/a" gives "/" and "a". A path without a slash, the root itself,
// and a last part of "." or ".." give none, which ends the recursion of the canonicalising
// function below.
std::optional<Split> split_last(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  Split out{path.substr(0, slash == 0 ? 1 : slash), path.substr(slash + 1)};
  if (out.name.empty() || out.name == "." || out.name == "..") return std::nullopt;
  return out;
}

}  // namespace

fs::ScanOptions resolve_scan_options(const config::UserConfig& config, const ScanOverrides& overrides) {
  fs::ScanOptions out;
  // Presence decides, so an override holding an empty list stands and does not fall back to the
  // configuration.
  out.include = overrides.include ? *overrides.include : config.include;
  out.exclude = overrides.exclude ? *overrides.exclude : config::scan_exclude_globs(config);
  out.cwd = overrides.cwd ? *overrides.cwd : config.cwd;
  return out;
}

ScanFilter build_scan_filter(const config::UserConfig& config) {
  ScanFilter out;
  out.settings = resolve_scan_options(config);
  out.filter = fs::compile_scan_options(out.settings);
  return out;
}

std::string absolutize_path(std::string_view cwd, std::string_view path) {
  return fs::normalize_platform_path(fs::join_path({std::string(cwd), std::string(path)}));
}

std::vector<SourceGlob> include_sources(const config::UserConfig& config) {
  std::vector<SourceGlob> out;
  out.reserve(config.include.size());
  for (const std::string& glob : config.include) {
    const std::string normalized = fs::normalize_glob(glob);
    const std::string_view folder = fs::glob_static_base(normalized);
    std::string base = config.cwd;
    if (!folder.empty()) {
      base = fs::join_path({config.cwd, std::string(folder)});
      // Only a path that climbs or stays put is normalised; any other is
      // given as joined.
      bool dotted = false;
      // Looks at whole components between either kind of slash, so a folder named "a..b" does not
      // count as dotted.
      for (size_t start = 0; start <= base.size();) {
        const size_t end = base.find_first_of("/\\", start);
        const std::string_view piece =
            std::string_view(base).substr(start, end == std::string::npos ? std::string::npos : end - start);
        dotted = dotted || piece == "." || piece == "..";
        if (end == std::string::npos) break;
        start = end + 1;
      }
      if (dotted) base = fs::normalize_platform_path(base);
    }
    out.push_back(SourceGlob{std::move(base), std::string(fs::glob_pattern_rest(glob))});
  }
  return out;
}

std::string canonicalize_with_missing_tail(std::string_view path) {
  Result<std::string> canonical = fs::canonicalize_path(path);
  if (canonical.ok()) return std::move(canonical).value();
  // The recursion moves up one component at a time and joins the names back on return. With link
  // -> real and no folder "new", /p/link/src/new/b.ts fails twice, /p/link/src becomes
  // /p/real/src, and the result is /p/real/src/new/b.ts.
  const std::optional<Split> split = split_last(path);
  if (!split || split->parent.empty()) return std::string(path);
  std::string parent = canonicalize_with_missing_tail(split->parent);
  return fs::join_path({std::move(parent), std::string(split->name)});
}

bool is_source_file(const ScanFilter& scan, std::string_view path) {
  const std::string lexical = absolutize_path(scan.settings.cwd, path);
  if (fs::is_included(scan.filter, lexical)) return true;
  // Again through real paths: every include's folder and the path canonical.
  fs::ScanOptions real;
  // An empty folder stands for the current one, and "." gives the canonicalisation something to
  // resolve.
  const std::string cwd = scan.settings.cwd.empty() ? "." : scan.settings.cwd;
  real.cwd = canonicalize_with_missing_tail(cwd);
  real.exclude = scan.settings.exclude;
  real.include.reserve(scan.settings.include.size());
  for (const std::string& glob : scan.settings.include) {
    const std::string normalized = fs::normalize_glob(glob);
    const std::string base = canonicalize_with_missing_tail(absolutize_path(cwd, fs::glob_static_base(normalized)));
    const std::string_view rest = fs::glob_pattern_rest(normalized);
    real.include.push_back(rest.empty() ? base : fs::join_path({base, std::string(rest)}));
  }
  // Compiled anew for each path that misses lexically, so a miss costs disk lookups and a
  // compilation.
  const fs::CompiledScan filter = fs::compile_scan_options(real);
  return fs::is_included(filter, canonicalize_with_missing_tail(lexical.empty() ? "." : lexical));
}

}  // namespace korvo::compiler
