#include "lib/fs/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "absl/strings/str_format.h"
#include "lib/fs/path.h"

namespace korvo::fs {
namespace {

Error io_error(std::string_view what, std::string_view path, int code) {
  return Error(absl::StrFormat("cannot %s `%s`: %s", what, path, std::strerror(code)));
}

}  // namespace

bool path_exists(std::string_view path) {
  std::string p(path);
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

Result<std::string> canonicalize_path(std::string_view path) {
  std::string p(path);
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(p.c_str(), nullptr), &std::free);
  if (!resolved) return io_error("resolve", path, errno);
  return std::string(resolved.get());
}

Result<std::string> read_link_target(std::string_view path) {
  std::string p(path);
  std::string target(256, '\0');
  for (;;) {
    ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
    if (n < 0) return io_error("read the link", path, errno);
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);  // the target may have been cut short
  }
}

std::string NativeFileSystem::join_path(const std::vector<std::string>& segments) const {
  return fs::join_path(segments);
}

}  // namespace korvo::fs
