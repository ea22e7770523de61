#include "lib/resolver/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace korvo::resolver {
namespace {

class OsFileSystem final : public FileSystem {
 public:
  FileKind kind(const std::string& path) const override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::File;
    if (S_ISDIR(st.st_mode)) return FileKind::Directory;
    return FileKind::Other;
  }

  std::optional<std::string> read_file(const std::string& path) const override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st;
    // O_NONBLOCK keeps a FIFO from hanging the open; only regular files are read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return std::nullopt;
    }
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ::close(fd);
        return std::nullopt;
      }
      if (n == 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return text;
  }

  std::optional<std::string> canonicalize(const std::string& path) const override {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string out(real);
    std::free(real);
    return out;
  }

  std::optional<FolderEntries> list_folder(const std::string& path) const override {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return std::nullopt;
    FolderEntries entries;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      EntryKind kind = EntryKind::Unknown;
      switch (entry->d_type) {
        case DT_REG: kind = EntryKind::File; break;
        case DT_DIR: kind = EntryKind::Directory; break;
        case DT_LNK: kind = EntryKind::Link; break;
        case DT_UNKNOWN: break;
        default: kind = EntryKind::Other; break;
      }
      entries.emplace_back(std::string(name), kind);
    }
    ::closedir(dir);
    return entries;
  }

  bool may_be_symlink(const std::string& path) const override {
    struct stat st;
    // Nothing there is no link either.
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISLNK(st.st_mode);
  }
};

}  // namespace

std::shared_ptr<const FileSystem> os_file_system() {
  static const auto fs = std::make_shared<const OsFileSystem>();
  return fs;
}

}  // namespace korvo::resolver
