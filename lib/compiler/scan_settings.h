// Which files are the project's sources: the scan settings taken from the
// configuration (or overridden per call), their compiled filter, and the
// path operations that let a path written another way still be recognised.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/fs/scan.h"

namespace korvo::compiler {

// The fields a caller may set in place of the configuration's.
struct ScanOverrides {
  std::optional<std::vector<std::string>> include;
  std::optional<std::vector<std::string>> exclude;
  std::optional<std::string> cwd;
};

// The given globs and folder, else the configuration's include globs, its
// default excludes (which leave out the output folder) and its `cwd`.
fs::ScanOptions resolve_scan_options(const config::UserConfig& config, const ScanOverrides& overrides = {});

struct ScanFilter {
  fs::ScanOptions settings;
  fs::CompiledScan filter;
};
ScanFilter build_scan_filter(const config::UserConfig& config);

// Where each include glob starts scanning and what it matches below that.
struct SourceGlob {
  std::string base;     // the glob's static folder under `cwd`, or `cwd` itself
  std::string pattern;  // the rest of the glob as configured
};
std::vector<SourceGlob> include_sources(const config::UserConfig& config);

// `path` joined onto `cwd` (an absolute path replaces it) and normalised
// lexically; the disk is not read.
std::string absolutize_path(std::string_view cwd, std::string_view path);

// The canonical path of the longest existing ancestor with the missing rest
// joined back; the path unchanged when nothing of it can be canonicalised.
std::string canonicalize_with_missing_tail(std::string_view path);

// Whether the path belongs to the sources: lexically first, then through
// canonical folders, so that a path or a project folder reached through a
// symbolic link still matches.
bool is_source_file(const ScanFilter& scan, std::string_view path);

}  // namespace korvo::compiler
