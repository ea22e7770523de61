// The questions the resolver asks of a file system, behind an interface so
// that a host can share its own handle and tests can count what is touched.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/shared/result.h"

namespace korvo::resolver {

enum class FileKind : uint8_t { Missing, File, Directory, Other };

// What a folder listing says of one entry, without following it.
enum class EntryKind : uint8_t { File, Directory, Link, Other, Unknown };
// A folder's entries, their names back to back in one text.
struct FolderEntries {
  struct Entry {
    uint32_t name_offset = 0;
    uint32_t name_size = 0;
    EntryKind kind = EntryKind::Unknown;
  };
  std::string names;
  std::vector<Entry> entries;

  void add(std::string_view name, EntryKind kind) {
    entries.push_back({static_cast<uint32_t>(names.size()), static_cast<uint32_t>(name.size()), kind});
    names.append(name);
  }
  std::string_view name(const Entry& entry) const {
    return std::string_view(names).substr(entry.name_offset, entry.name_size);
  }
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // What `path` is after following symlinks; Missing when it cannot be stat'ed.
  virtual FileKind kind(const std::string& path) const = 0;
  // The whole regular file as bytes, or why it cannot be read.
  virtual Result<std::string> read_file(const std::string& path) const = 0;
  // The absolute path with every symlink followed; none when it does not exist.
  virtual std::optional<std::string> canonicalize(const std::string& path) const = 0;
  // Whether `path` itself may be a symlink (not followed): false only when
  // it is known not to be one. A file system that cannot tell says true.
  virtual bool may_be_symlink(const std::string& path) const {
    (void)path;
    return true;
  }
  // The entries of the folder `path`; none when it cannot be listed, or when
  // the file system does not list folders.
  virtual std::optional<FolderEntries> list_folder(const std::string& path) const {
    (void)path;
    return std::nullopt;
  }
};

// The operating system's file system; holds no state, so one is shared by all.
std::shared_ptr<const FileSystem> os_file_system();

}  // namespace korvo::resolver
