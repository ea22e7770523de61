// The file-system operations that the compiler, its cross-file host and its
// module resolver share; none of them keeps state, so one handle serves all.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/shared/result.h"

namespace korvo::fs {

// True when the path's metadata can be read, following links; a dangling link
// or any other error gives false.
bool path_exists(std::string_view path);

// The absolute path with every link resolved and "." and ".." removed.
Result<std::string> canonicalize_path(std::string_view path);

// The target stored in the link at `path`, one level, not resolved further.
Result<std::string> read_link_target(std::string_view path);

class NativeFileSystem {
 public:
  bool path_exists(std::string_view path) const { return fs::path_exists(path); }
  Result<std::string> canonicalize_path(std::string_view path) const { return fs::canonicalize_path(path); }
  Result<std::string> read_link_target(std::string_view path) const { return fs::read_link_target(path); }
  std::string join_path(const std::vector<std::string>& segments) const;
};

}  // namespace korvo::fs
