#include "lib/fs/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace korvo::fs {
namespace {

namespace stdfs = std::filesystem;

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (stdfs::temp_directory_path() / "korvo-fs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override { stdfs::remove_all(root_); }
  std::string at(const std::string& rel) const { return root_ + "/" + rel; }

  std::string root_;
};

TEST_F(FileSystemTest, ReadsOnlyRegularFilesWithinTheBound) {
  std::ofstream(at("a.ts")) << "0123456789";
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  stdfs::create_directory(at("dir"));
  stdfs::create_symlink("/dev/zero", at("zero"));
  stdfs::create_symlink(at("a.ts"), at("link.ts"));

  struct Case {
    std::string path;
    size_t bound;
    ErrorKind kind;
    std::string message;  // empty when the read succeeds with "0123456789"
  };
  const Case cases[] = {
      {at("a.ts"), kMaxFileBytes, ErrorKind::Other, ""},
      {at("link.ts"), kMaxFileBytes, ErrorKind::Other, ""},
      {at("a.ts"), 10, ErrorKind::Other, ""},
      {at("a.ts"), 9, ErrorKind::TooLarge, "the file holds more than 9 bytes"},
      {at("pipe"), kMaxFileBytes, ErrorKind::Other, "not a regular file"},
      {at("zero"), kMaxFileBytes, ErrorKind::Other, "not a regular file"},
      {at("dir"), kMaxFileBytes, ErrorKind::Other, "Is a directory"},
      {at("missing.ts"), kMaxFileBytes, ErrorKind::NotFound, "No such file or directory"},
      {at("no/folder.ts"), kMaxFileBytes, ErrorKind::NotFound, "No such file or directory"},
      {at("a.ts/inside"), kMaxFileBytes, ErrorKind::Other, "Not a directory"},
      {at("a.ts") + std::string("\0.css", 5), kMaxFileBytes, ErrorKind::Other, "the path holds a NUL character"},
  };
  for (const Case& c : cases) {
    Result<std::string> read = read_file(c.path, c.bound);
    if (c.message.empty()) {
      ASSERT_TRUE(read.ok()) << c.path << ": " << read.error().message;
      EXPECT_EQ(*read, "0123456789");
    } else {
      ASSERT_FALSE(read.ok()) << c.path;
      EXPECT_EQ(read.error(), Error(c.kind, c.message)) << shown_path(c.path);
    }
  }
}

TEST_F(FileSystemTest, APathHoldingANulNamesNothing) {
  std::ofstream(at("a.ts")) << "x";
  const std::string cut = at("a.ts") + std::string("\0.css", 5);
  EXPECT_TRUE(path_exists(at("a.ts")));
  EXPECT_FALSE(path_exists(cut));
  EXPECT_FALSE(canonicalize_path(cut).ok());
  EXPECT_EQ(canonicalize_path(cut).error().message,
            "cannot resolve `" + at("a.ts") + "\\0.css`: the path holds a NUL character");
  EXPECT_FALSE(read_link_target(cut).ok());
  EXPECT_EQ(shown_path(std::string("a\0b\0", 4)), "a\\0b\\0");
}

}  // namespace
}  // namespace korvo::fs
