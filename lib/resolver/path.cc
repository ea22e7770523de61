#include "lib/resolver/path.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace korvo::resolver {

bool is_absolute_path(std::string_view path) { return !path.empty() && path.front() == '/'; }

std::string normalize_path(std::string_view path) {
  const bool absolute = is_absolute_path(path);
  std::vector<std::string_view> segments;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view segment = path.substr(i, j - i);
    i = j + 1;
    if (segment.empty() || segment == ".") continue;
    if (segment == "..") {
      if (!segments.empty() && segments.back() != "..") {
        segments.pop_back();
      } else if (!absolute) {
        segments.push_back(segment);
      }
      continue;
    }
    segments.push_back(segment);
  }
  std::string out;
  out.reserve(path.size() + 1);
  if (absolute) out.push_back('/');
  for (size_t k = 0; k < segments.size(); ++k) {
    if (k > 0) out.push_back('/');
    out.append(segments[k]);
  }
  if (out.empty()) out.push_back('.');
  return out;
}

std::string join_path(std::string_view base, std::string_view tail) {
  if (is_absolute_path(tail) || base.empty()) return normalize_path(tail);
  std::string joined;
  joined.reserve(base.size() + 1 + tail.size());
  joined.append(base);
  joined.push_back('/');
  joined.append(tail);
  return normalize_path(joined);
}

std::string_view parent_path(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return path.size() > 1 ? path.substr(0, 1) : std::string_view{};
  return path.substr(0, slash);
}

std::string_view file_name(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string absolute_path(std::string_view path) {
  if (is_absolute_path(path)) return normalize_path(path);
  std::string cwd;
  if (char* dir = getcwd(nullptr, 0)) {
    cwd = dir;
    free(dir);
  } else {
    cwd.push_back('/');
  }
  return join_path(cwd, path);
}

}  // namespace korvo::resolver
