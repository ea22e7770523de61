/*
 * Runs the include and exclude scan against real directory trees in a temporary folder, and checks
 * the path list, compiled settings and native file system used with it. The tree under root_ holds
 * the project folder "p", which options() passes as cwd; names such as "shared" lie outside the
 * project. A test builds its tree first, then scan() runs scan_files and shortens the absolute
 * results, so expectations do not depend on the temporary folder's name. Other tests hand path
 * strings straight to the compiled settings.
 */
#include "lib/fs/scan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/fs/file_system.h"

namespace korvo::fs {
namespace {

namespace stdfs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so it needs this writable string, which afterwards
    // holds the real folder name.
    std::string tmpl = (stdfs::temp_directory_path() / "korvo-scan-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    // Canonical, so that found paths and expectations agree even if /tmp is a link.
    root_ = stdfs::canonical(tmpl).string();
  }
  void TearDown() override {
    std::error_code ec;
    // The unreadable-folder test leaves this folder without permissions, and remove_all could not
    // list it then. In other tests the path is absent and the error stays in ec.
    stdfs::permissions(root_ + "/p/src/locked", stdfs::perms::owner_all, ec);
    stdfs::remove_all(root_, ec);
  }
  void touch(const std::string& rel) {
    stdfs::create_directories(stdfs::path(root_ + "/" + rel).parent_path());
    std::ofstream(root_ + "/" + rel) << "x";
  }
  void link(const std::string& target_rel, const std::string& link_rel) {
    stdfs::create_directories(stdfs::path(root_ + "/" + link_rel).parent_path());
    stdfs::create_directory_symlink(root_ + "/" + target_rel, root_ + "/" + link_rel);
  }
  ScanOptions options(std::vector<std::string> include, std::vector<std::string> exclude = {}) {
    return ScanOptions{root_ + "/p", std::move(include), std::move(exclude)};
  }
  // The scan's files relative to the project folder.
  std::vector<std::string> scan(const ScanOptions& o) {
    auto files = scan_files(o);
    EXPECT_TRUE(files.ok()) << files.error().message;
    std::vector<std::string> rel;
    if (!files.ok()) return rel;
    for (const std::string& f : *files) {
      // The 3 counts "/p/". With root_ "/tmp/k", "/tmp/k/p/src/a.ts" becomes "src/a.ts", while
      // "/tmp/k/shared/c.ts" is outside and becomes "../shared/c.ts". Both offsets need root_ to
      // have no trailing slash.
      bool inside = f.compare(0, root_.size() + 3, root_ + "/p/") == 0;
      rel.push_back(inside ? f.substr(root_.size() + 3) : "../" + f.substr(root_.size() + 1));
    }
    return rel;
  }
  std::string p(const std::string& rel) { return root_ + "/p/" + rel; }

  std::string root_;
};

// Path order compares whole components, so folder "a" comes before "a-b.ts" and "a.b". Comparing
// plain strings would put "src/a-b.ts" before "src/a/b.ts", because "-" sorts below "/". Within a
// component bytes decide: "B", then "_", then "a".
TEST_F(ScanTest, FindsMatchingFilesInPathOrder) {
  touch("p/src/a.b/x.ts");
  touch("p/src/a/b.ts");
  touch("p/src/a/c.tsx");
  touch("p/src/z.ts");
  touch("p/src/notes.md");
  for (const char* name : {"a0.ts", "a-b.ts", "_.ts", "B.ts", "a.ts"}) touch(std::string("p/src/") + name);
  EXPECT_THAT(scan(options({"./src/**/*.{ts,tsx}"})),
              ElementsAre("src/B.ts", "src/_.ts", "src/a/b.ts", "src/a/c.tsx", "src/a-b.ts", "src/a.b/x.ts", "src/a.ts",
                          "src/a0.ts", "src/z.ts"));
}

TEST_F(ScanTest, SeveralRootsListTheirFilesInPathOrder) {
  for (const char* name : {"a/x.ts", "a/y/z.ts", "a-b/x.ts", "a.b/x.ts", "b/x.ts", "a0/x.ts"}) touch(std::string("p/") + name);
  // Given out of order, and "a" a prefix of other roots' names.
  EXPECT_THAT(scan(options({"b/*.ts", "a.b/*.ts", "a/**/*.ts", "a0/*.ts", "a-b/*.ts"})),
              ElementsAre("a/x.ts", "a/y/z.ts", "a-b/x.ts", "a.b/x.ts", "a0/x.ts", "b/x.ts"));
}

TEST(PathList, HoldsPathsJoinedAndSortsThemComponentByComponent) {
  struct Case {
    std::vector<std::string> given;
    std::vector<std::string> sorted;
  };
  // The third and fourth cases differ from plain string order, where "/a.b" would precede "/a/b".
  // The last needs bytes compared as unsigned, so that 0xc3 follows "e".
  const Case cases[] = {
      {{}, {}},
      {{"/a"}, {"/a"}},
      {{"/a.b", "/a/b", "/a"}, {"/a", "/a/b", "/a.b"}},
      {{"/r/z", "/r/a-b/c", "/r/a/c", "/r/a"}, {"/r/a", "/r/a/c", "/r/a-b/c", "/r/z"}},
      {{"/x/\xc3\xa9", "/x/e", "/x/E", ""}, {"", "/x/E", "/x/e", "/x/\xc3\xa9"}},
  };
  for (const Case& c : cases) {
    PathList list;
    std::string joined;
    for (const std::string& path : c.given) {
      list.push_back(path);
      // The NUL stands between paths, not after the last. Testing the size and not the text lets
      // an empty path count as an entry.
      if (list.size() > 1) joined += '\0';
      joined += path;
    }
    EXPECT_EQ(list.size(), c.given.size());
    EXPECT_EQ(list.joined(), joined);
    EXPECT_EQ(list.strings(), c.given);
    EXPECT_EQ(list.is_sorted(), c.given == c.sorted);
    list.sort();
    EXPECT_TRUE(list.is_sorted());
    EXPECT_EQ(list.strings(), c.sorted);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i], c.sorted[i]);
  }
}

TEST_F(ScanTest, NoIncludeMeansNoFilesAndNoDiskAccess) {
  EXPECT_THAT(scan(ScanOptions{"/does/not/exist", {}, {}}), IsEmpty());
}

// An exclude list that is given replaces the default and does not add to it, so "a.d.ts" comes
// back in the second scan.
TEST_F(ScanTest, DefaultExcludeDropsDeclarationFilesUntilAnExcludeIsGiven) {
  touch("p/src/a.ts");
  touch("p/src/a.d.ts");
  touch("p/src/b.test.ts");
  EXPECT_THAT(scan(options({"src/**/*.ts"})), ElementsAre("src/a.ts", "src/b.test.ts"));
  EXPECT_THAT(scan(options({"src/**/*.ts"}, {"**/*.test.ts"})), ElementsAre("src/a.d.ts", "src/a.ts"));
}

TEST_F(ScanTest, ExcludesMatchRelativeOrWholePaths) {
  touch("p/src/a.ts");
  touch("p/src/gen/b.ts");
  touch("shared/c.ts");
  touch("shared/gen/d.ts");
  // A relative exclude sees paths from cwd, "../" included for files outside it.
  EXPECT_THAT(scan(options({"src/**/*.ts", "../shared/**/*.ts"}, {"../shared/gen/**"})),
              ElementsAre("src/a.ts", "src/gen/b.ts", "../shared/c.ts"));
  EXPECT_THAT(scan(options({"src/**/*.ts", "../shared/**/*.ts"}, {"**/gen/**"})),
              ElementsAre("src/a.ts", "../shared/c.ts"));
  // An absolute exclude sees the whole path.
  EXPECT_THAT(scan(options({"src/**/*.ts"}, {root_ + "/p/src/gen/*.ts"})), ElementsAre("src/a.ts"));
  // A leading slash anchors the exclude at the file system's root, not at cwd, so this one drops
  // nothing.
  EXPECT_THAT(scan(options({"src/**/*.ts"}, {"/src/gen/*.ts"})), ElementsAre("src/a.ts", "src/gen/b.ts"));
}

// As a glob, "out/" matches "out" and "out/" but not "out/gen.ts", so leaving the file out takes
// more than testing its own path against the pattern.
TEST_F(ScanTest, ExcludedFolderWithTrailingSlashIsLeftOut) {
  touch("p/src/a.ts");
  touch("p/out/gen.ts");
  EXPECT_THAT(scan(options({"**/*.ts"}, {"./out/"})), ElementsAre("src/a.ts"));
  EXPECT_THAT(scan(options({"**/*.ts"}, {"out/**"})), ElementsAre("src/a.ts"));
}

TEST_F(ScanTest, MissingBaseAddsNothing) {
  touch("p/src/a.ts");
  EXPECT_THAT(scan(options({"nope/**/*.ts", "src/*.ts"})), ElementsAre("src/a.ts"));
}

// "src/lib" lies inside "src", so one walk serves both includes, and a.ts is listed once although
// both match it.
TEST_F(ScanTest, NestedBasesAreWalkedOnceWithoutDuplicates) {
  touch("p/src/lib/a.ts");
  auto compiled = compile_scan_options(options({"src/**/*.ts", "src/lib/*.ts"}));
  EXPECT_THAT(collect_walk_roots(compiled), ElementsAre(p("src")));
  EXPECT_THAT(scan(options({"src/**/*.ts", "src/lib/*.ts"})), ElementsAre("src/lib/a.ts"));
  auto distinct = compile_scan_options(options({"lib/*.ts", "src/*.ts", "./src/*.tsx", "/abs/*.ts"}));
  EXPECT_THAT(collect_walk_roots(distinct), ElementsAre("/abs", p("lib"), p("src")));
}

TEST_F(ScanTest, DirectoriesThatNoIncludeCanReachArePruned) {
  auto scan = compile_scan_options(options({"src/*/index.ts"}));
  EXPECT_TRUE(may_contain_matches(scan, root_));  // above the base
  EXPECT_TRUE(may_contain_matches(scan, p("src")));
  EXPECT_TRUE(may_contain_matches(scan, p("src/a")));
  EXPECT_FALSE(may_contain_matches(scan, p("src/a/b")));
  EXPECT_FALSE(may_contain_matches(scan, p("lib")));

  // Alternatives containing "/" differ in depth, so folders below the base stay possible. A
  // needless yes costs a visit; a wrong no would lose files.
  auto braces = compile_scan_options(options({"src/{a/b,c}/*.ts"}));
  EXPECT_TRUE(may_contain_matches(braces, p("src/x/y/z")));

  auto globstar = compile_scan_options(options({"src/ui/**/*.ts"}));
  EXPECT_TRUE(may_contain_matches(globstar, p("src/ui/deep/er")));
  EXPECT_FALSE(may_contain_matches(globstar, p("src/lib")));

  auto exact = compile_scan_options(options({"src/*.ts"}));
  EXPECT_FALSE(may_contain_matches(exact, p("src/a")));
}

TEST_F(ScanTest, PrunedDirectoriesAreNotEntered) {
  touch("p/src/a/index.ts");
  touch("p/src/a/b/index.ts");
  EXPECT_THAT(scan(options({"src/*/index.ts"})), ElementsAre("src/a/index.ts"));
}

// A directory counts once however it is reached, and its real path wins even though "alias" sorts
// before "real".
TEST_F(ScanTest, LinkToAWalkedDirectoryAddsNoSecondCopy) {
  touch("p/src/real/a.ts");
  link("p/src/real", "p/src/alias");
  EXPECT_THAT(scan(options({"src/**/*.ts"})), ElementsAre("src/real/a.ts"));
}

TEST_F(ScanTest, LinkToADirectoryElsewhereAddsItsFilesUnderTheLinkPath) {
  touch("p/src/a.ts");
  touch("p/src/z.ts");
  touch("elsewhere/b.ts");
  touch("elsewhere/deep/c.ts");
  link("elsewhere", "p/src/ext");
  // The link is walked after its folder, yet its files take their places in path order.
  EXPECT_THAT(scan(options({"src/**/*.ts"})), ElementsAre("src/a.ts", "src/ext/b.ts", "src/ext/deep/c.ts", "src/z.ts"));
}

// The walk enters x through "src/to_x" and y through "to_y"; there "to_x" leads back to x, already
// walked, and adds nothing. Without that check the path would keep growing as to_x/to_y/to_x.
TEST_F(ScanTest, LinkCyclesEnd) {
  touch("p/src/a.ts");
  touch("x/b.ts");
  touch("y/c.ts");
  link("p/src", "p/src/self");  // to the root itself
  link("y", "x/to_y");          // x -> y -> x
  link("x", "y/to_x");
  link("x", "p/src/to_x");
  EXPECT_THAT(scan(options({"src/**/*.ts"})), ElementsAre("src/a.ts", "src/to_x/b.ts", "src/to_x/to_y/c.ts"));
}

TEST_F(ScanTest, LinksToFilesAreFilesAndDanglingLinksAreSkipped) {
  touch("p/src/a.ts");
  stdfs::create_symlink(p("src/a.ts"), p("src/b.ts"));
  stdfs::create_symlink(p("src/missing.ts"), p("src/c.ts"));
  EXPECT_THAT(scan(options({"src/*.ts"})), ElementsAre("src/a.ts", "src/b.ts"));
}

TEST_F(ScanTest, RootThatIsALinkIsWalked) {
  touch("real/a.ts");
  link("real", "p/src");
  EXPECT_THAT(scan(options({"src/*.ts"})), ElementsAre("src/a.ts"));
}

TEST_F(ScanTest, UnreadableDirectoryIsSkipped) {
  touch("p/src/locked/a.ts");
  touch("p/src/b.ts");
  // Root reads everything: then the scan runs in a child that drops to "nobody".
  const bool as_root = ::geteuid() == 0;
  // mkdtemp gives root_ to its owner alone, and the iterator does not yield root_ itself, so it is
  // opened separately. The child must be able to reach everything but "locked".
  if (as_root) {
    for (const auto& e : stdfs::recursive_directory_iterator(root_)) {
      stdfs::permissions(e.path(),
                         e.is_directory() ? stdfs::perms::all : stdfs::perms::owner_all | stdfs::perms::others_read);
    }
    stdfs::permissions(root_, stdfs::perms::all);
  }
  // This must follow the loop above, which would open the folder again.
  stdfs::permissions(p("src/locked"), stdfs::perms::none);
  if (!as_root) {
    EXPECT_THAT(scan(options({"src/**/*.ts"})), ElementsAre("src/b.ts"));
    return;
  }
  // The group goes first, since a process that has given up root may no longer change it. The
  // child reports through its exit code: 0 for the expected list, 1 for another result, 2 when it
  // could not drop root.
  auto body = [&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) std::exit(2);
    auto files = scan_files(options({"src/**/*.ts"}));
    std::exit(files.ok() && *files == std::vector<std::string>{p("src/b.ts")} ? 0 : 1);
  };
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ScanTest, IsIncludedTestsOnePathWithoutTheDisk) {
  auto scan = compile_scan_options(options({"src/**/*.ts"}, {"**/*.test.ts"}));
  EXPECT_TRUE(is_included(scan, p("src/a.ts")));
  EXPECT_TRUE(is_included(scan, p("src/never/written.ts")));
  EXPECT_FALSE(is_included(scan, p("src/a.test.ts")));
  EXPECT_FALSE(is_included(scan, p("src")));  // the base itself is no match
  EXPECT_FALSE(is_included(scan, p("lib/a.ts")));
  // The base must end at a slash: "src" is only a textual prefix of "srcx".
  EXPECT_FALSE(is_included(scan, p("srcx/a.ts")));
  // matches_include leaves the excludes aside, so the default exclude affects only is_included.
  auto defaults = compile_scan_options(options({"**/*.ts"}));
  EXPECT_FALSE(is_included(defaults, p("src/types.d.ts")));
  EXPECT_TRUE(matches_include(defaults, p("src/types.d.ts")));
}

// Each include is split into a literal base, made absolute against cwd, and the remaining pattern.
// "*.md" names no folder, so its base is cwd itself.
TEST_F(ScanTest, CompiledSettingsKeepTheirGlobsInOrder) {
  auto scan = compile_scan_options(
      ScanOptions{"/p/./x/..", {"./src/**/*.ts", "/abs/*.js", "*.md"}, {"node_modules/**", "/tmp/**", "C:\\x\\**"}});
  EXPECT_EQ(scan.cwd, "/p");
  ASSERT_EQ(scan.includes.size(), 3u);
  EXPECT_EQ(scan.includes[0].base, "/p/src");
  EXPECT_EQ(scan.includes[0].pattern, "**/*.ts");
  EXPECT_EQ(scan.includes[1].base, "/abs");
  EXPECT_EQ(scan.includes[2].base, "/p");
  EXPECT_EQ(scan.includes[2].pattern, "*.md");
  ASSERT_EQ(scan.excludes.size(), 3u);
  EXPECT_FALSE(scan.excludes[0].absolute);
  EXPECT_TRUE(scan.excludes[1].absolute);
  EXPECT_TRUE(scan.excludes[2].absolute);
  // Backslashes become slashes here; left in place, the glob syntax would read them as escapes.
  EXPECT_EQ(scan.excludes[2].pattern, "C:/x/**");
  EXPECT_FALSE(scan.error().has_value());
}

TEST_F(ScanTest, FileSystemOperations) {
  touch("p/a.ts");
  stdfs::create_symlink(p("a.ts"), p("l.ts"));
  stdfs::create_symlink(p("gone.ts"), p("dangling.ts"));
  NativeFileSystem fs;
  EXPECT_TRUE(fs.path_exists(p("a.ts")));
  EXPECT_TRUE(fs.path_exists(p("l.ts")));
  EXPECT_FALSE(fs.path_exists(p("dangling.ts")));
  // Canonicalizing consults the disk, so "x/.." fails when x is absent, unlike the cwd folded in
  // the compiled settings.
  auto canonical = fs.canonicalize_path(root_ + "/p/./x/../l.ts");
  EXPECT_FALSE(canonical.ok());  // x does not exist
  canonical = fs.canonicalize_path(p("l.ts"));
  ASSERT_TRUE(canonical.ok());
  EXPECT_EQ(*canonical, p("a.ts"));
  auto missing = fs.canonicalize_path(p("nope"));
  ASSERT_FALSE(missing.ok());
  EXPECT_THAT(missing.error().message, ::testing::HasSubstr("nope"));
  // Reading a link returns its stored target without following it, so a dangling link works and a
  // plain file fails.
  auto target = fs.read_link_target(p("dangling.ts"));
  ASSERT_TRUE(target.ok());
  EXPECT_EQ(*target, p("gone.ts"));
  EXPECT_FALSE(fs.read_link_target(p("a.ts")).ok());
  EXPECT_EQ(fs.join_path({"a", "b"}), "a/b");
}

}  // namespace
}  // namespace korvo::fs
