/*
 * Exercises the path and scan-setting functions on a real temporary folder that has a symbolic
 * link to the project in it. The fixture builds the tree before each test and removes it
 * afterwards, and the tests reach the same file by its real path and through the link.
 */
#include "lib/compiler/scan_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lib/config/config_test_support.h"

namespace korvo::compiler {
namespace {

namespace stdfs = std::filesystem;

// A project folder reached through a link: real/src/a.ts, and link -> real.
class LinkedProject : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (stdfs::temp_directory_path() / "korvo-scan-XXXXXX").string();
    // mkdtemp writes the chosen name into the buffer, so it needs a mutable string. The result is
    // made canonical because the temporary folder may itself be reached through a link, and the
    // tests compare whole path texts.
    root_ = stdfs::canonical(::mkdtemp(pattern.data())).string();
    stdfs::create_directories(root_ + "/real/src");
    std::ofstream(root_ + "/real/src/a.ts") << "";
    stdfs::create_directory_symlink(root_ + "/real", root_ + "/link");
  }
  void TearDown() override { stdfs::remove_all(root_); }

  config::UserConfig config(const std::string& cwd) {
    const Json json = {{"cwd", cwd}, {"include", {"src/**/*.ts"}}, {"outdir", "styled"}};
    return config::testing_support::config_from_json(json.dump());
  }

  std::string root_;
};

TEST_F(LinkedProject, CanonicalizesTheExistingPartAndKeepsTheMissingTail) {
  EXPECT_EQ(canonicalize_with_missing_tail(root_ + "/link/src/a.ts"), root_ + "/real/src/a.ts");
  EXPECT_EQ(canonicalize_with_missing_tail(root_ + "/link/src/new/b.ts"), root_ + "/real/src/new/b.ts");
  EXPECT_EQ(canonicalize_with_missing_tail("missing-name"), "missing-name");
  // The last part ".." is never split off, so the path comes back as given.
  EXPECT_EQ(canonicalize_with_missing_tail(root_ + "/nope/.."), root_ + "/nope/..");
}

TEST_F(LinkedProject, SourceFilesAreRecognisedLexicallyAndThroughLinks) {
  const ScanFilter through_link = build_scan_filter(config(root_ + "/link"));
  EXPECT_TRUE(is_source_file(through_link, "src/a.ts"));
  // Matches although there is no folder "x", since the first pass normalises without reading the
  // disk.
  EXPECT_TRUE(is_source_file(through_link, "./src/x/../a.ts"));
  // Lies outside the link's path as text, so only the pass over canonical folders can accept it;
  // the project opened by its real path below tests the opposite direction.
  EXPECT_TRUE(is_source_file(through_link, root_ + "/real/src/a.ts"));
  EXPECT_FALSE(is_source_file(through_link, "src/a.css"));
  EXPECT_FALSE(is_source_file(through_link, "styled/a.ts"));

  const ScanFilter real = build_scan_filter(config(root_ + "/real"));
  EXPECT_TRUE(is_source_file(real, root_ + "/link/src/a.ts"));
  EXPECT_FALSE(is_source_file(real, root_ + "/link/other/a.ts"));
}

TEST_F(LinkedProject, ScanSettingsComeFromTheConfigurationUnlessGiven) {
  const config::UserConfig c = config(root_);
  fs::ScanOptions defaults = resolve_scan_options(c);
  EXPECT_EQ(defaults.cwd, root_);
  EXPECT_EQ(defaults.include, (std::vector<std::string>{"src/**/*.ts"}));
  EXPECT_EQ(defaults.exclude, (std::vector<std::string>{"styled/**", "**/*.d.ts"}));
  // Empty lists are given on purpose: they must replace the configured globs, not count as absent.
  fs::ScanOptions given =
      resolve_scan_options(c, ScanOverrides{std::vector<std::string>{}, std::vector<std::string>{}, std::string("/x")});
  EXPECT_TRUE(given.include.empty());
  EXPECT_TRUE(given.exclude.empty());
  EXPECT_EQ(given.cwd, "/x");
}

}  // namespace
}  // namespace korvo::compiler
