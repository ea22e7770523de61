/*
 * Splits and joins paths purely as text, apart from absolute_path, which asks the system for the
 * current folder. The joining functions return new normalised strings, while parent_path and
 * file_name return views into their argument and must not outlive it.
 */
#include "lib/resolver/path.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "lib/fs/path.h"

namespace korvo::resolver {

namespace {

// memrchr: the byte loop of std::string_view::rfind shows on every path a batch asks about.
size_t last_slash(std::string_view path) {
  // An empty view may hold a null pointer, which memrchr must not be given.
  if (path.empty()) return std::string_view::npos;
  const void* at = memrchr(path.data(), '/', path.size());
  return at == nullptr ? std::string_view::npos : static_cast<const char*>(at) - path.data();
}

}  // namespace

bool is_absolute_path(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string join_path(std::string_view base, std::string_view tail) {
  // With an empty base, the slash added below would turn "a" into "/a".
  if (is_absolute_path(tail) || base.empty()) return fs::normalize_path(tail);
  std::string joined;
  joined.reserve(base.size() + 1 + tail.size());
  joined.append(base);
  joined.push_back('/');
  joined.append(tail);
  return fs::normalize_path(joined);
}

std::string_view parent_path(std::string_view path) {
  const size_t slash = last_slash(path);
  if (slash == std::string_view::npos) return {};
  // The empty result for "/" is what ends loops that climb with parent_path.
  if (slash == 0) return path.size() > 1 ? path.substr(0, 1) : std::string_view{};
  return path.substr(0, slash);
}

std::string_view file_name(std::string_view path) {
  const size_t slash = last_slash(path);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string absolute_path(std::string_view path) {
  if (is_absolute_path(path)) return fs::normalize_path(path);
  std::string cwd;
  // Given a null buffer, getcwd allocates the text itself, so it is freed here.
  if (char* dir = getcwd(nullptr, 0)) {
    cwd = dir;
    free(dir);
  } else {
    cwd.push_back('/');
  }
  return join_path(cwd, path);
}

}  // namespace korvo::resolver
