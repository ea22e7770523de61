/*
 * Checks the listings that a scan leaves behind, first against real folders in a temporary
 * directory and then against stat values made by hand. The folder tests run a whole scan and then
 * ask for a folder's listing, so they share the one process-wide store that the scan refills.
 * Their outcome hangs on real time: a wait between making files and scanning decides whether a
 * folder counts as settled. The last test passes fixed times straight to recent_listing_of and
 * needs neither disk nor waiting.
 */
#include "lib/fs/recent_listings.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/fs/scan.h"

namespace korvo::fs {
namespace {

namespace stdfs = std::filesystem;

class RecentListingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (stdfs::temp_directory_path() / "korvo-listings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    // Listings are looked up by exact path text, so the root is resolved once and both the scan
    // and the lookups build their paths from that same text.
    root_ = stdfs::canonical(tmpl).string();
  }
  void TearDown() override {
    std::error_code ec;
    stdfs::remove_all(root_, ec);
  }
  // Each new file moves the folder's timestamps, so the folder stays unsettled until settle() has
  // run after the last call.
  void files(const std::string& folder, int count) {
    stdfs::create_directories(root_ + "/" + folder);
    for (int i = 0; i < count; ++i) std::ofstream(root_ + "/" + folder + "/f" + std::to_string(i) + ".ts") << "x";
  }
  // Past the window in which a folder's timestamps could stay as they are across a change.
  static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(150)); }
  size_t scan() {
    auto found = scan_files(ScanOptions{root_, {"**/*.ts"}, {}});
    EXPECT_TRUE(found.ok());
    return found.ok() ? found->size() : 0;
  }
  std::string folder(const std::string& rel) const { return root_ + "/" + rel; }

  std::string root_;
};

TEST_F(RecentListingsTest, AScannedFolderIsGivenOnceWithEveryEntryAndOnlyWhileItIsUnchanged) {
  files("src", 70);
  stdfs::create_directories(folder("src/sub"));
  settle();
  EXPECT_EQ(scan(), 70u);
  std::optional<RecentListing> taken = take_recent_listing(folder("src"));
  ASSERT_TRUE(taken.has_value());
  std::set<std::string> names;
  for (const RecentListing::Entry& entry : taken->entries) names.emplace(taken->name(entry));
  // The 70 files and "sub": a listing holds what the folder holds, while the scan above counted
  // only what the glob matched.
  EXPECT_EQ(names.size(), 71u);
  EXPECT_TRUE(names.contains("f0.ts") && names.contains("f69.ts") && names.contains("sub"));
  EXPECT_FALSE(take_recent_listing(folder("src")).has_value());  // given once

  // Each change to the folder's entries after the scan read it makes the listing unusable.
  for (const auto& change : {+[](const std::string& src) { std::ofstream(src + "/late.ts") << "x"; },
                             +[](const std::string& src) { stdfs::remove(src + "/f3.ts"); },
                             +[](const std::string& src) { stdfs::rename(src + "/f4.ts", src + "/g4.ts"); }}) {
    // The previous round has just changed the folder. Without this wait its listing might not be
    // kept at all, and the check below would pass without testing the stamp.
    settle();
    scan();
    change(folder("src"));
    EXPECT_FALSE(take_recent_listing(folder("src")).has_value());
  }
}

TEST_F(RecentListingsTest, SmallFoldersAndFoldersChangedJustBeforeTheScanAreNotKept) {
  files("small", 10);
  settle();
  files("fresh", 70);  // changed within the window: a change to come could keep its stamp
  scan();
  EXPECT_FALSE(take_recent_listing(folder("small")).has_value());
  EXPECT_FALSE(take_recent_listing(folder("fresh")).has_value());
  // The folder itself is unchanged from here on, so only its age explains why it is kept now and
  // was not before.
  settle();
  scan();
  EXPECT_TRUE(take_recent_listing(folder("fresh")).has_value());
}

TEST(RecentListingOf, AFolderWithWholeSecondTimestampsMustHaveSettledForTwoSeconds) {
  std::vector<std::string> owned;
  for (int i = 0; i < 70; ++i) owned.push_back("f" + std::to_string(i));
  std::vector<glob::ListedName> names;
  for (const std::string& name : owned) names.push_back({name, DT_REG});
  // The half second adds to each case's age: {1, 0} is 1.5 s old, short of the 2 s asked of
  // whole-second stamps, and {3, 0} is 3.5 s old. {1, 5} is also about 1.5 s old, but its nonzero
  // nanoseconds lower the demand to 0.1 s.
  const struct timespec now = {1'000'000, 500'000'000};
  struct Case {
    time_t seconds_before;
    long nanoseconds;  // of both stamps
    bool kept;
  };
  for (const Case& c : std::initializer_list<Case>{
           {1, 0, false},  // whole seconds: the stamp's second may not be over
           {3, 0, true},
           {1, 5, true},  // nanosecond stamps settle within a tick
       }) {
    struct stat before {};
    before.st_mtim = {now.tv_sec - c.seconds_before, c.nanoseconds};
    before.st_ctim = before.st_mtim;
    EXPECT_EQ(recent_listing_of("/some/folder", before, now, names).has_value(), c.kept)
        << c.seconds_before << "s " << c.nanoseconds << "ns";
  }
}

}  // namespace
}  // namespace korvo::fs
