// The file-system operations that the compiler, its cross-file host and its
// module resolver share; none of them keeps state, so one handle serves all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/shared/result.h"

namespace korvo::fs {

// Every operation below refuses a path holding a NUL: the system would end it
// there and name another file.
bool is_whole_path(std::string_view path);
// The path for a message: each NUL written as the two characters "\0".
std::string shown_path(std::string_view path);

// An open file descriptor, closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, reporting the error a delayed write may surface only here.
  int close();

 private:
  int fd_;
};

// The bound of `read_file`: far above any source file, and below what a
// JavaScript string can hold.
inline constexpr size_t kMaxFileBytes = size_t{256} << 20;

// The whole regular file at `path`, byte for byte. A folder, a pipe or a
// device is refused without blocking, and a file past `max_bytes` unread
// (kind TooLarge); a missing file, or folder on its path, is of kind NotFound.
// The message is the description alone, for callers to frame ("No such file
// or directory", "not a regular file").
Result<std::string> read_file(std::string_view path, size_t max_bytes = kMaxFileBytes);

// What `read_file` gives for each path, in order, with the kernel's work for
// many files handed over in a few requests where it allows that; any file
// whose answer is not a plain success is read again by `read_file`, so every
// failure is the one it reports.
// With `no_links`, it gets a flag per path: 1 where the path's last name was
// opened as no symbolic link, 0 where that is not known.
std::vector<Result<std::string>> read_files(std::span<const std::string> paths, size_t max_bytes = kMaxFileBytes,
                                            std::vector<uint8_t>* no_links = nullptr);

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
