// The part of a tsconfig.json that module resolution uses: `baseUrl` and
// `paths` from `compilerOptions`, merged along the `extends` chain.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/shared/result.h"

namespace korvo::resolver {

struct PathMapping {
  std::string pattern;  // at most one "*"
  std::vector<std::string> substitutions;
};

// A setting as written, with the folder of the tsconfig that wrote it: a
// relative value is relative to that folder, however far down it is inherited.
struct TsconfigSetting {
  std::string text;
  std::string declared_in;
};

struct Tsconfig {
  std::string path;                // the tsconfig.json this was loaded for
  std::vector<std::string> files;  // it and every file it extends
  std::optional<TsconfigSetting> base_url_setting;
  std::optional<std::vector<PathMapping>> paths;
  std::string paths_declared_in;

  // Derived by `finalize`: the absolute baseUrl, and the folder that `paths`
  // substitutions are relative to (baseUrl when set, else where `paths` was written).
  std::optional<std::string> base_url;
  std::string paths_base;

  void finalize();

  // The absolute paths that `paths` maps `specifier` to, in the order to try
  // them; empty when no pattern matches. An exact key beats every pattern, and
  // among patterns the one with the longest text before its "*" wins.
  std::vector<std::string> path_candidates(std::string_view specifier) const;
};

struct ParsedTsconfig {
  Tsconfig config;                   // this file's own settings, not yet merged
  std::vector<std::string> extends;  // as written, in order
};

// Reads one tsconfig.json (comments and trailing commas allowed).
Result<ParsedTsconfig> parse_tsconfig(std::string path, std::string_view text);

// `top` over `base`: each setting that `top` has replaces the inherited one.
Tsconfig overlay_tsconfig(Tsconfig base, const Tsconfig& top);

}  // namespace korvo::resolver
