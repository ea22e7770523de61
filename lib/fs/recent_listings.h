// Folder listings a scan has just read, kept for one later reader of the same
// folder: a project's source folders are read whole by the scan, and then
// again by the module resolver as soon as imports ask about their files.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/glob/walk.h"

namespace korvo::fs {

// What a folder's stat says of it; any entry added, removed or renamed changes it.
struct FolderStamp {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t modified_ns = 0;
  int64_t changed_ns = 0;
  bool operator==(const FolderStamp&) const = default;
};

struct RecentListing {
  struct Entry {
    uint32_t name_offset = 0;
    uint32_t name_size = 0;
    unsigned char d_type = 0;  // readdir's
  };
  std::string folder;
  FolderStamp stamp;  // taken before the entries were read
  std::string names;  // back to back, copied at once: most listings kept are never asked for
  std::vector<Entry> entries;

  std::string_view name(const Entry& entry) const {
    return std::string_view(names).substr(entry.name_offset, entry.name_size);
  }
};

// The listing worth keeping of a folder read whole after `before` was taken
// at `stated_at`; none for a small folder, or one changed so shortly before
// that a change to come could leave its stamp as it is.
std::optional<RecentListing> recent_listing_of(std::string_view folder, const struct stat& before,
                                               const struct timespec& stated_at,
                                               std::span<const glob::ListedName> names);

// Replaces the listings kept before.
void keep_recent_listings(std::vector<RecentListing> listings);

// The kept listing of `folder`, given once, and only while the folder's stamp
// is still the one taken before it was read.
std::optional<RecentListing> take_recent_listing(const std::string& folder);

}  // namespace korvo::fs
