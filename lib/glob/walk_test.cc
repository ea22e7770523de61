/*
 * Runs the walker over real folder trees, each built under a fresh temporary directory, and checks
 * what it yields. The fixture turns every entry into a line such as "2 f a/d.ts" and gathers
 * errors on the side, so most tests compare plain strings. Its error callback answers true, so the
 * one test of a stopped walk calls walk_directory itself. The ordering tests use one folder below
 * and one above the size at which the walker changes its way of sorting.
 */
#include "lib/glob/walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvo::glob {
namespace {

namespace fs = std::filesystem;

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "korvo-walk-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the string must be writable and
    // root_ is set only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    // A folder with no permissions can't be listed, so remove_all would leave it behind; the error
    // code absorbs the failure in tests that have no "locked".
    fs::permissions(root_ / "locked", fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  void touch(const std::string& rel) {
    fs::create_directories((root_ / rel).parent_path());
    std::ofstream(root_ / rel) << "x";
  }
  // Every entry as "depth type relative-path", in walk order.
  std::vector<std::string> walk(const fs::path& start, std::vector<std::string> skip = {}) {
    std::vector<std::string> seen;
    std::string prefix = root_.string();
    auto err = walk_directory(
        start.string(),
        [&](const WalkEntry& e) {
          // The root's own path is one byte short of prefix.size() + 1; without the min, substr
          // would throw. With a prefix of 6 bytes, "/tmp/k/a/x" gives "a/x" and the root gives an
          // empty name.
          std::string rel(e.path.substr(std::min(prefix.size() + 1, e.path.size())));
          const char* t = e.type == FileType::File        ? "f"
                          : e.type == FileType::Directory ? "d"
                          : e.type == FileType::Symlink   ? "l"
                                                          : "o";
          seen.push_back(std::to_string(e.depth) + " " + t + (e.root_is_link ? "@ " : " ") + rel);
          // Skips match the whole relative path, so "skip" stops only at the folder directly under
          // the temporary root, not at "a/skip".
          return std::find(skip.begin(), skip.end(), rel) != skip.end() ? WalkControl::SkipChildren
                                                                        : WalkControl::Continue;
        },
        [&](const WalkError& e) {
          errors_.push_back(e);
          return true;
        });
    // The error callback above answers true every time, so the walk has no error to return.
    EXPECT_FALSE(err.has_value());
    return seen;
  }

  fs::path root_;
  // Filled by walk() and not cleared between calls; each test starts with an empty list because it
  // gets its own fixture object.
  std::vector<WalkError> errors_;
};

TEST_F(WalkTest, YieldsRootFirstAndEveryDirectoryBeforeItsContents) {
  touch("a/b/c.ts");
  touch("a/d.ts");
  touch("e.ts");
  auto seen = walk(root_);
  // The root, a, a/b, a/b/c.ts, a/d.ts and e.ts.
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], "0 d ");
  auto pos = [&](const std::string& s) { return std::find(seen.begin(), seen.end(), s) - seen.begin(); };
  EXPECT_LT(pos("1 d a"), pos("2 d a/b"));
  EXPECT_LT(pos("2 d a/b"), pos("3 f a/b/c.ts"));
  EXPECT_LT(pos("1 d a"), pos("2 f a/d.ts"));
  EXPECT_LT(pos("0 d "), pos("1 f e.ts"));
}

// Names are compared on their first 16 bytes before the rest: order must be
// by bytes on either side of 8 and 16 bytes, prefixes first, high bytes last.
TEST_F(WalkTest, ListsEachFolderInByteOrderOfNames) {
  // "Component1000000" is exactly 16 bytes, so its head equals that of "Component1000000a" and
  // only the whole names tell them apart. "Componen" and "Component" end on either side of the
  // first 8-byte word.
  std::vector<std::string> names{"b",
                                 "a",
                                 "Component",
                                 "Componen",
                                 "Component1.tsx",
                                 "Component10.tsx",
                                 "Component100000.tsx",
                                 "Component10000.tsx",
                                 "Component1000000",
                                 "Component1000000a",
                                 "Component100000~",
                                 "Component2.tsx",
                                 "Z",
                                 "\xc3\xa9",
                                 "_x"};
  for (const std::string& name : names) touch(name);
  std::vector<std::string> seen = walk(root_);
  // The first line is the root itself, which has no place among the sorted children.
  seen.erase(seen.begin());
  // std::string compares its bytes as unsigned, so the names starting with 0xc3 come after all
  // ASCII here, as they must in the walk.
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back("1 f " + name);
  EXPECT_EQ(seen, expected);
}

// A large folder is sorted another way: the same order, for names that share
// their first 16 bytes or differ only there, of every length and byte range.
TEST_F(WalkTest, ListsALargeFolderInByteOrderOfNamesToo) {
  std::vector<std::string> names;
  // 7919 shares no factor with 1000, so the 300 numbers differ and arrive scattered: 0, 919, 838
  // and so on. A repeated name would make one file but two expected lines.
  for (int i = 0; i < 300; ++i) names.push_back("Component" + std::to_string(i * 7919 % 1000) + ".tsx");
  for (int i = 0; i < 40; ++i) {
    names.push_back("abcdefghijklmnop" + std::to_string(i));  // alike in all 16 head bytes
    // Lengths run from 2 to 21 bytes, so some names end inside the head and others past it. The
    // length repeats every 20 steps and the last letter every 26, so no name recurs within 40.
    names.push_back(std::string(static_cast<size_t>(i % 20) + 1, 'q') + static_cast<char>('a' + i % 26));
    names.push_back("\xc3\xa9" + std::to_string(i));
    // The last byte runs from '0' to 'W'; starting one lower would give '/', which no file name
    // can hold.
    names.push_back("Componen" + std::string(1, static_cast<char>('0' + i)));
  }
  names.push_back("abcdefghijklmnop");
  // At 15 bytes its head ends in a zero byte, which puts it before the 16-byte name above.
  names.push_back("abcdefghijklmno");
  for (const std::string& name : names) touch(name);
  std::vector<std::string> seen = walk(root_);
  seen.erase(seen.begin());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back("1 f " + name);
  EXPECT_EQ(seen, expected);
}

TEST_F(WalkTest, SkippedDirectoriesAreNotOpened) {
  touch("keep/x.ts");
  touch("skip/deep/y.ts");
  auto seen = walk(root_, {"skip"});
  // The callback hears of a folder before it is opened, so a skipped folder is still listed
  // itself.
  EXPECT_THAT(seen, ::testing::Contains("1 d skip"));
  EXPECT_THAT(seen, ::testing::Not(::testing::Contains("2 d skip/deep")));
  EXPECT_THAT(seen, ::testing::Contains("2 f keep/x.ts"));
}

TEST_F(WalkTest, LinksBelowTheRootAreReportedNotFollowed) {
  touch("real/x.ts");
  // This link points back to the root, so a walk that followed it would meet the same folders
  // again and again.
  fs::create_directory_symlink(root_, root_ / "real" / "loop");
  fs::create_symlink(root_ / "missing", root_ / "dangling");
  auto seen = walk(root_);
  EXPECT_THAT(seen, ::testing::Contains("2 l real/loop"));
  EXPECT_THAT(seen, ::testing::Contains("1 l dangling"));
  EXPECT_EQ(seen.size(), 5u);  // root, real, real/x.ts, real/loop, dangling
}

TEST_F(WalkTest, RootThatIsALinkIsFollowed) {
  touch("real/x.ts");
  fs::create_directory_symlink(root_ / "real", root_ / "alias");
  auto seen = walk(root_ / "alias");
  // The type is the target's, "@" marks the link, and paths below keep the name the caller gave
  // rather than "real".
  EXPECT_THAT(seen, ::testing::ElementsAre("0 d@ alias", "1 f alias/x.ts"));
}

TEST_F(WalkTest, RootThatIsAFileIsYieldedAlone) {
  touch("only.ts");
  EXPECT_THAT(walk(root_ / "only.ts"), ::testing::ElementsAre("0 f only.ts"));
}

TEST_F(WalkTest, MissingRootIsReportedAsNotFound) {
  // The root's lstat fails before any entry is reported, so the list is empty and the failure
  // shows only in errors_.
  EXPECT_TRUE(walk(root_ / "nope").empty());
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].kind(), WalkErrorKind::NotFound);
  EXPECT_THAT(errors_[0].message(), ::testing::HasSubstr("nope"));
}

TEST_F(WalkTest, UnreadableDirectoryIsReportedAndTheWalkGoesOn) {
  touch("locked/x.ts");
  touch("open/y.ts");
  // Root reads everything: then the walk runs in a child that drops to "nobody".
  const bool as_root = ::geteuid() == 0;
  if (as_root) {
    // The child gives up root's rights, so the tree must be open to others, including the top
    // folder, which mkdtemp makes private to its owner. This has to come before "locked" is
    // closed, or it would open it again.
    for (const auto& e : fs::recursive_directory_iterator(root_)) fs::permissions(e.path(), fs::perms::all);
    fs::permissions(root_, fs::perms::all);
  }
  fs::permissions(root_ / "locked", fs::perms::none);
  auto body = [&] {
    // The group goes first: once the user is changed, the process no longer has the right to
    // change its group. Status 2 tells a failed drop from a wrong walk, which exits with 1.
    if (as_root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(2);
    auto seen = walk(root_);
    bool ok = std::find(seen.begin(), seen.end(), "2 f open/y.ts") != seen.end() && errors_.size() == 1 &&
              errors_[0].kind() == WalkErrorKind::PermissionDenied;
    // The child's errors_ and seen are out of the parent's reach, so the verdict travels as the
    // exit status.
    std::exit(ok ? 0 : 1);
  };
  // The body runs in a child process, so the test process keeps its own user and can still clean
  // up in TearDown.
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
}

TEST_F(WalkTest, StopsWithTheErrorWhenTheCallerSaysSo) {
  auto err = walk_directory((root_ / "nope").string(), [](const WalkEntry&) { return WalkControl::Continue; },
                            [](const WalkError&) { return false; });
  ASSERT_TRUE(err.has_value());
  EXPECT_EQ(err->code, ENOENT);
}

TEST_F(WalkTest, DeepTreesNeedNoRecursion) {
  std::string rel;
  for (int i = 0; i < 200; ++i) rel += "d/";
  touch(rel + "leaf.ts");
  auto seen = walk(root_);
  // The root, 200 nested folders and the leaf; the leaf is last because each folder holds a single
  // entry, and its depth is 201.
  EXPECT_EQ(seen.size(), 202u);
  EXPECT_EQ(seen.back(), "201 f " + rel + "leaf.ts");
}

}  // namespace
}  // namespace korvo::glob
