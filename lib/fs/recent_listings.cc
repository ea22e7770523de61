#include "lib/fs/recent_listings.h"

#include <mutex>
#include <utility>

#include "absl/container/flat_hash_map.h"

namespace korvo::fs {
namespace {

// Below this many entries a listing costs about what the stat that vouches for it does.
constexpr size_t kWorthKeeping = 64;
// What a scan of a very large tree may hold for later readers: about 2 MB.
constexpr size_t kMostEntriesKept = size_t{1} << 16;
// Folder timestamps may advance only once per clock tick: a folder changed
// within this long before its read could change again under the same stamp.
constexpr int64_t kSettledNs = 100'000'000;
// The same for file systems that keep whole seconds (or two-second steps).
constexpr int64_t kSettledCoarseNs = 2'000'000'000;

int64_t nanoseconds(const struct timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

FolderStamp stamp_of(const struct stat& st) {
  return FolderStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), nanoseconds(st.st_mtim),
                     nanoseconds(st.st_ctim)};
}

struct Kept {
  std::mutex mutex;
  absl::flat_hash_map<std::string, RecentListing> listings;
};

Kept& kept() {
  static Kept instance;
  return instance;
}

}  // namespace

std::optional<RecentListing> recent_listing_of(std::string_view folder, const struct stat& before,
                                               const struct timespec& stated_at,
                                               std::span<const glob::ListedName> names) {
  if (names.size() < kWorthKeeping || folder.empty() || folder[0] != '/') return std::nullopt;
  const FolderStamp stamp = stamp_of(before);
  const bool coarse = before.st_mtim.tv_nsec == 0 && before.st_ctim.tv_nsec == 0;
  const int64_t settled_before = nanoseconds(stated_at) - (coarse ? kSettledCoarseNs : kSettledNs);
  if (stamp.modified_ns > settled_before || stamp.changed_ns > settled_before) return std::nullopt;
  RecentListing listing{std::string(folder), stamp, {}, {}};
  size_t bytes = 0;
  for (const glob::ListedName& name : names) bytes += name.name.size();
  listing.names.reserve(bytes);
  listing.entries.reserve(names.size());
  for (const glob::ListedName& name : names) {
    listing.entries.push_back({static_cast<uint32_t>(listing.names.size()), static_cast<uint32_t>(name.name.size()),
                               name.d_type});
    listing.names.append(name.name);
  }
  return listing;
}

void keep_recent_listings(std::vector<RecentListing> listings) {
  absl::flat_hash_map<std::string, RecentListing> fresh;
  size_t entries = 0;
  for (RecentListing& listing : listings) {
    entries += listing.entries.size();
    if (entries > kMostEntriesKept) break;
    std::string folder = listing.folder;
    fresh.insert_or_assign(std::move(folder), std::move(listing));
  }
  Kept& store = kept();
  std::lock_guard<std::mutex> lock(store.mutex);
  // The old ones are freed outside the lock.
  store.listings.swap(fresh);
}

std::optional<RecentListing> take_recent_listing(const std::string& folder) {
  std::optional<RecentListing> taken;
  {
    Kept& store = kept();
    std::lock_guard<std::mutex> lock(store.mutex);
    if (store.listings.empty()) return std::nullopt;
    auto node = store.listings.extract(folder);
    if (node.empty()) return std::nullopt;
    taken = std::move(node.mapped());
  }
  struct stat now;
  if (::stat(folder.c_str(), &now) != 0 || !S_ISDIR(now.st_mode) || stamp_of(now) != taken->stamp) return std::nullopt;
  return taken;
}

}  // namespace korvo::fs
