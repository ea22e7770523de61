/*
 * Reads source text and writes output files, returning failures as results that name the path or
 * the reason. Both readers put what they read through the same UTF-8 check. For writing,
 * write_below checks the relative path, joins it to the root and calls write_if_changed, which
 * creates the folders, compares the old contents and calls write_all only when they differ.
 */
#include "lib/compiler/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lib/fs/file_system.h"
#include "lib/fs/path.h"
#include "lib/shared/utf8.h"

namespace korvo::compiler {
namespace {

std::string describe(int error) { return std::strerror(error); }

Result<void> write_all(const std::string& path, std::string_view contents) {
  // A pipe without a reader fails at once instead of blocking the call.
  fs::Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666));
  if (fd.get() < 0) return Error("cannot write `" + path + "`: " + describe(errno));
  // A write may accept fewer bytes than offered, so the loop resumes at the offset reached: if 4
  // of 10 bytes are taken, the next call offers the last 6. Empty contents skip the loop and leave
  // the truncated file empty.
  size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = ::write(fd.get(), contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error("cannot write `" + path + "`: " + describe(errno));
    }
    written += static_cast<size_t>(n);
  }
  // The descriptor is closed explicitly because some file systems report a failed write only at
  // close.
  if (fd.close() != 0) return Error("cannot write `" + path + "`: " + describe(errno));
  return {};
}

Result<void> create_folders(const std::string& folder) {
  // Every prefix ending before a "/", then the folder itself.
  for (size_t i = 1; i <= folder.size(); ++i) {
    // For "/a/b" this tries "/a" and then "/a/b". The check below skips prefixes ending in a
    // slash, so the root and doubled slashes cause no extra call.
    if (i != folder.size() && folder[i] != '/') continue;
    if (folder[i - 1] == '/') continue;
    const std::string prefix = folder.substr(0, i);
    if (::mkdir(prefix.c_str(), 0777) == 0) continue;
    const int error = errno;
    struct stat info {};
    // An existing folder is fine, also one reached through a link, since stat follows links.
    // Anything else of that name is reported as not a directory.
    if (error == EEXIST && ::stat(prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    return Error("cannot create folder `" + prefix + "`: " + describe(error == EEXIST ? ENOTDIR : error));
  }
  return {};
}

// A failed read keeps its own error; only text that was read but is malformed is replaced by the
// UTF-8 error.
void require_utf8(Result<std::string>& read) {
  if (read.ok() && !is_valid_utf8(*read)) read = Error(std::string(kInvalidUtf8));
}

}  // namespace

Result<std::string> read_source_file(const std::string& path) {
  Result<std::string> read = fs::read_file(path);
  require_utf8(read);
  return read;
}

std::vector<Result<std::string>> read_source_files(std::span<const std::string> paths,
                                                   std::vector<uint8_t>* no_links) {
  std::vector<Result<std::string>> reads = fs::read_files(paths, fs::kMaxFileBytes, no_links);
  for (Result<std::string>& read : reads) require_utf8(read);
  return reads;
}

Result<void> write_if_changed(const std::string& path, std::string_view contents) {
  // This comes first because the system calls take C strings and would end the path at the NUL,
  // touching a different file.
  if (!fs::is_whole_path(path)) {
    return Error("cannot write `" + fs::shown_path(path) + "`: the path holds a NUL character");
  }
  const size_t slash = path.rfind('/');
  // A name without a slash or directly under the root needs no folder.
  if (slash != std::string::npos && slash > 0) {
    Result<void> folders = create_folders(path.substr(0, slash));
    if (!folders.ok()) return folders;
  }
  // A file longer than `contents` differs from it without being read whole.
  Result<std::string> old = fs::read_file(path, contents.size());
  // Equal contents leave the file untouched, so its modification time stays as it was.
  if (old.ok() && *old == contents) return {};
  // Other kinds of read failure do not stop the write; they are treated as a file that differs.
  if (!old.ok() && old.error().kind == ErrorKind::Other) {
    return Error("cannot read `" + path + "`: " + old.error().message);
  }
  return write_all(path, contents);
}

bool is_contained_relative_path(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return false;
  }
  const auto is_ascii_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  // Rejects drive prefixes such as "C:x", which have no leading slash but are not relative to the
  // root.
  if (path.size() >= 2 && path[1] == ':' && is_ascii_letter(path[0])) return false;
  size_t start = 0;
  // The bound is inclusive so that a trailing separator is seen: for "a/" the second round starts
  // at 2, finds an empty component and rejects the path. Backslashes separate too, so "a\..\b"
  // fails on its middle part.
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view component = path.substr(start, end - start);
    if (component.empty() || component == "." || component == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string output_path_error(std::string_view label, std::string_view path) {
  std::string out(label);
  out += " output path must be a contained relative path: ";
  out += path;
  return out;
}

Result<std::string> write_below(std::string_view root, std::string_view label, std::string_view relative,
                                std::string_view contents) {
  if (!is_contained_relative_path(relative)) return Error(output_path_error(label, relative));
  std::string full = fs::join_path({std::string(root), std::string(relative)});
  Result<void> written = write_if_changed(full, contents);
  if (!written.ok()) return std::move(written).error();
  // The full path is returned whether or not the file had to be rewritten.
  return full;
}

std::string resolve_output_path(const std::optional<std::string>& cwd_option, std::string_view config_cwd,
                                std::string_view target) {
  if (!target.empty() && target.front() == '/') return std::string(target);
  // A given option wins even when it is an empty string; the configuration's folder is used only
  // when the option is absent.
  const std::string base = cwd_option ? *cwd_option : std::string(config_cwd);
  return fs::join_path({base, std::string(target)});
}

}  // namespace korvo::compiler
