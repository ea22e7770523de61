#include "lib/resolver/file_system.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "lib/fs/file_system.h"

namespace korvo::resolver {
namespace {

class OsFileSystem final : public FileSystem {
 public:
  FileKind kind(const std::string& path) const override {
    struct stat st;
    if (!fs::is_whole_path(path) || ::stat(path.c_str(), &st) != 0) return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::File;
    if (S_ISDIR(st.st_mode)) return FileKind::Directory;
    return FileKind::Other;
  }

  Result<std::string> read_file(const std::string& path) const override { return fs::read_file(path); }

  std::optional<std::string> canonicalize(const std::string& path) const override {
    if (!fs::is_whole_path(path)) return std::nullopt;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string out(real);
    std::free(real);
    return out;
  }

  std::optional<FolderEntries> list_folder(const std::string& path) const override {
    if (!fs::is_whole_path(path)) return std::nullopt;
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
    if (!fs::is_whole_path(path) || ::lstat(path.c_str(), &st) != 0) return false;
    return S_ISLNK(st.st_mode);
  }
};

}  // namespace

std::shared_ptr<const FileSystem> os_file_system() {
  static const auto fs = std::make_shared<const OsFileSystem>();
  return fs;
}

}  // namespace korvo::resolver
