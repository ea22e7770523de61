/*
 * Answers the resolver's file questions with POSIX calls through one shared, stateless
 * OsFileSystem. A path that is_whole_path rejects gets the same answer as one the system call
 * fails on: Missing, nullopt or false. Listing a folder first tries the listing kept from a recent
 * scan and only then opens the directory; both ways map d_type through entry_kind_of, so callers
 * see the same kinds.
 */
#include "lib/resolver/file_system.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "lib/fs/file_system.h"
#include "lib/fs/recent_listings.h"

namespace korvo::resolver {
namespace {

EntryKind entry_kind_of(unsigned char d_type) {
  switch (d_type) {
    case DT_REG: return EntryKind::File;
    case DT_DIR: return EntryKind::Directory;
    case DT_LNK: return EntryKind::Link;
    // Some file systems do not fill in d_type, so Unknown means the kind has to be found another
    // way, not that the entry is odd.
    case DT_UNKNOWN: return EntryKind::Unknown;
    default: return EntryKind::Other;
  }
}

class OsFileSystem final : public FileSystem {
 public:
  FileKind kind(const std::string& path) const override {
    struct stat st;
    // stat follows links, so a dangling symlink is Missing too.
    if (!fs::is_whole_path(path) || ::stat(path.c_str(), &st) != 0) return FileKind::Missing;
    if (S_ISREG(st.st_mode)) return FileKind::File;
    if (S_ISDIR(st.st_mode)) return FileKind::Directory;
    return FileKind::Other;
  }

  Result<std::string> read_file(const std::string& path) const override { return fs::read_file(path); }

  std::optional<std::string> canonicalize(const std::string& path) const override {
    if (!fs::is_whole_path(path)) return std::nullopt;
    // With a null buffer realpath allocates the result, which must be freed once it is copied.
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::nullopt;
    std::string out(real);
    std::free(real);
    return out;
  }

  std::optional<FolderEntries> list_folder(const std::string& path) const override {
    if (!fs::is_whole_path(path)) return std::nullopt;
    FolderEntries entries;
    // A folder the scan just read, and that has not changed since, need not be read again.
    if (std::optional<fs::RecentListing> recent = fs::take_recent_listing(path)) {
      // Its names are already back to back.
      entries.names = std::move(recent->names);
      entries.entries.reserve(recent->entries.size());
      for (const fs::RecentListing::Entry& entry : recent->entries) {
        // The offsets stay valid because the names text was moved over whole.
        entries.entries.push_back({entry.name_offset, entry.name_size, entry_kind_of(entry.d_type)});
      }
      return entries;
    }
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) return std::nullopt;
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      if (name == "." || name == "..") continue;
      // The name is copied here because the next readdir may overwrite the entry.
      entries.add(name, entry_kind_of(entry->d_type));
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
  // Built on the first call; C++ makes this initialisation happen once even when threads race.
  static const auto fs = std::make_shared<const OsFileSystem>();
  return fs;
}

}  // namespace korvo::resolver
