// A recursive directory walker: yields the root, then every entry below it in
// depth-first pre-order, each folder's entries in byte order of their names,
// without following symbolic links below the root.
// It keeps one directory handle open at a time and has no depth limit.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "absl/functional/function_ref.h"

namespace korvo::glob {

enum class FileType : uint8_t { File, Directory, Symlink, Other };

struct WalkEntry {
  // The root, then the root joined with "/" and the names below it; valid only
  // during the callback.
  std::string_view path;
  // 0 for the root.
  uint32_t depth = 0;
  // The entry's own type; a link below the root is `Symlink`. The root reports
  // the type of what it points to, and `root_is_link` says it was a link.
  FileType type = FileType::Other;
  bool root_is_link = false;
};

enum class WalkControl : uint8_t { Continue, SkipChildren };

enum class WalkErrorKind : uint8_t { NotFound, PermissionDenied, Other };

struct WalkError {
  std::string path;
  int code = 0;  // errno

  WalkErrorKind kind() const;
  // "cannot read `path`: reason"
  std::string message() const;
};

// Calls `on_entry` for the root and every entry below it; a directory whose
// callback answers `SkipChildren` is not opened. `on_error` hears every entry
// that cannot be read and answers true to go on; on false the walk stops and
// returns that error.
std::optional<WalkError> walk_directory(std::string_view root,
                                        absl::FunctionRef<WalkControl(const WalkEntry&)> on_entry,
                                        absl::FunctionRef<bool(const WalkError&)> on_error);

// An entry as its folder's listing gave it; `d_type` is readdir's.
struct ListedName {
  std::string_view name;
  unsigned char d_type = 0;
};

// Hears each folder the walk reads whole, with the folder's own stat taken
// before its entries were read and the real-time clock's reading just after
// it; valid only during the call.
using ListingObserver = absl::FunctionRef<void(std::string_view folder, const struct stat& before,
                                               const struct timespec& stated_at, std::span<const ListedName> names)>;

// As above, telling `on_listing` of every folder it reads.
std::optional<WalkError> walk_directory(std::string_view root,
                                        absl::FunctionRef<WalkControl(const WalkEntry&)> on_entry,
                                        absl::FunctionRef<bool(const WalkError&)> on_error,
                                        ListingObserver on_listing);

}  // namespace korvo::glob
