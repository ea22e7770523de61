#include "lib/fs/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "absl/strings/str_format.h"
#include "lib/fs/path.h"

namespace korvo::fs {
namespace {

constexpr std::string_view kNulInPath = "the path holds a NUL character";

ErrorKind kind_of(int code) { return code == ENOENT ? ErrorKind::NotFound : ErrorKind::Other; }

Error io_error(std::string_view what, std::string_view path, int code) {
  return Error(kind_of(code), absl::StrFormat("cannot %s `%s`: %s", what, path, std::strerror(code)));
}

Error nul_error(std::string_view what, std::string_view path) {
  return Error(absl::StrFormat("cannot %s `%s`: %s", what, shown_path(path), kNulInPath));
}

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int Descriptor::close() {
  const int result = ::close(fd_);
  fd_ = -1;
  return result;
}

bool is_whole_path(std::string_view path) { return path.find('\0') == std::string_view::npos; }

std::string shown_path(std::string_view path) {
  std::string out;
  out.reserve(path.size() + 2);
  for (const char c : path) {
    if (c == '\0') {
      out += "\\0";
    } else {
      out += c;
    }
  }
  return out;
}

Result<std::string> read_file(std::string_view path, size_t max_bytes) {
  if (!is_whole_path(path)) return Error(std::string(kNulInPath));
  const std::string p(path);
  // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
  Descriptor fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return Error(kind_of(errno), std::strerror(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Error(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return Error(std::strerror(EISDIR));
  if (!S_ISREG(info.st_mode)) return Error("not a regular file");
  auto too_large = [&] {
    return Error(ErrorKind::TooLarge, absl::StrFormat("the file holds more than %d bytes", max_bytes));
  };
  const auto size = static_cast<size_t>(info.st_size);
  if (size > max_bytes) return too_large();
  // One byte past the size shows a file that grew since; a short read means its end.
  std::string out;
  size_t filled = 0;
  size_t capacity = size + 1;
  for (;;) {
    out.resize(capacity);
    const ssize_t n = ::read(fd.get(), out.data() + filled, capacity - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error(std::strerror(errno));
    }
    filled += static_cast<size_t>(n);
    if (filled > max_bytes) return too_large();
    if (n == 0 || filled < capacity) break;
    capacity = std::min(capacity * 2, max_bytes + 1);
  }
  out.resize(filled);
  return out;
}

bool path_exists(std::string_view path) {
  if (!is_whole_path(path)) return false;
  std::string p(path);
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

Result<std::string> canonicalize_path(std::string_view path) {
  if (!is_whole_path(path)) return nul_error("resolve", path);
  std::string p(path);
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(p.c_str(), nullptr), &std::free);
  if (!resolved) return io_error("resolve", path, errno);
  return std::string(resolved.get());
}

Result<std::string> read_link_target(std::string_view path) {
  if (!is_whole_path(path)) return nul_error("read the link", path);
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
