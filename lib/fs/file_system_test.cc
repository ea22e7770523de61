/*
 * Checks the file-system operations against real files, links, pipes and folders made afresh for
 * each test in a temporary folder that is removed afterwards. One table fixes what a single read
 * gives, message included, for ordinary and awkward paths. The batch tests then take that single
 * read as their reference: a batch has to give the same bytes or the same error, path by path, and
 * leave no descriptor open. Paths holding a NUL and the bytes waiting in a pipe are covered apart.
 */
#include "lib/fs/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvo::fs {
namespace {

namespace stdfs = std::filesystem;

class FileSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` writes the chosen name over the six X characters in place, so it needs a writable
    // string, and `root_` can take the text only after the call.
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
  // Nobody opens this pipe for writing, so a blocking open for reading would hang the test instead
  // of failing it.
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  stdfs::create_directory(at("dir"));
  // Reached through a link, so the refusal has to come from what the link leads to; the device has
  // no end, and reading it whole could stop only at the bound.
  stdfs::create_symlink("/dev/zero", at("zero"));
  stdfs::create_symlink(at("a.ts"), at("link.ts"));

  struct Case {
    std::string path;
    size_t bound;
    ErrorKind kind;
    std::string message;  // empty when the read succeeds with "0123456789"
  };
  // The bound is inclusive: ten bytes pass with a bound of 10 and are refused with 9. For the rows
  // with an empty message the kind is not looked at.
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
  // The explicit length 5 counts the NUL and ".css"; built from the bare literal, the suffix would
  // end at the NUL and `cut` would be the path of the existing file.
  const std::string cut = at("a.ts") + std::string("\0.css", 5);
  EXPECT_TRUE(path_exists(at("a.ts")));
  EXPECT_FALSE(path_exists(cut));
  EXPECT_FALSE(canonicalize_path(cut).ok());
  // Here the message carries its own frame with the shown path, unlike `read_file`, whose message
  // is the description alone.
  EXPECT_EQ(canonicalize_path(cut).error().message,
            "cannot resolve `" + at("a.ts") + "\\0.css`: the path holds a NUL character");
  EXPECT_FALSE(read_link_target(cut).ok());
  EXPECT_EQ(shown_path(std::string("a\0b\0", 4)), "a\\0b\\0");
}

// The count includes the descriptor that the directory iterator itself holds. Both measurements
// include it, so only their difference means anything.
size_t open_descriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : stdfs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST_F(FileSystemTest, ReadsABatchExactlyAsEachFileAlone) {
  std::ofstream(at("a.ts")) << "0123456789";
  std::ofstream(at("empty.ts"));
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  stdfs::create_directory(at("dir"));
  stdfs::create_symlink("/dev/zero", at("zero"));
  stdfs::create_symlink(at("gone"), at("dangling"));
  stdfs::create_directory_symlink(root_, at("up"));
  stdfs::create_symlink(at("a.ts"), at("link.ts"));
  // Longer than the kernel says it is: the read past its stated size is
  // what tells the batch to leave it to the plain path.
  const std::string understated = "/proc/version";
  const std::vector<std::string> odd = {
      at("pipe"),  at("zero"), at("dir"), at("missing.ts"), at("no/folder.ts"), at("a.ts/inside"),
      at("a.ts") + std::string("\0.css", 5), "", at("dangling"), at("empty.ts"), understated, at("."),
      at("up/a.ts"), at("dir/../a.ts"), at("dir/.."), at("dir/"), "/", at("link.ts"),
  };
  std::vector<std::string> paths;
  // Sizes run from 0 bytes for f0 to 299 * 37 = 11063 for f299, and the fill letter changes from
  // one file to the next, so results handed back in the wrong order would show.
  for (int i = 0; i < 300; ++i) {
    const std::string name = at("f" + std::to_string(i) + ".ts");
    std::ofstream(name) << std::string(static_cast<size_t>(i * 37), static_cast<char>('a' + i % 26));
    paths.push_back(name);
    // Every eleventh file is followed by one odd path, 28 in all, so failures fall between
    // successes; the 18 odd paths then come once more in a row at the end.
    if (i % 11 == 0) paths.push_back(odd[static_cast<size_t>(i / 11) % odd.size()]);
  }
  paths.insert(paths.end(), odd.begin(), odd.end());
  // The thread's ring is set up first, and stays.
  read_files(std::vector<std::string>(4, at("a.ts")));
  const size_t descriptors = open_descriptors();
  for (const size_t bound : {kMaxFileBytes, size_t{10}, size_t{9}}) {
    std::vector<std::string> batch = paths;
    // Against the small bounds, a.ts holds 10 bytes, f1.ts 37 and f0.ts none: a.ts passes at 10
    // and fails at 9, f1.ts fails at both, f0.ts passes at both.
    if (bound != kMaxFileBytes) batch = {at("a.ts"), at("a.ts"), at("f1.ts"), at("link.ts"), at("f0.ts")};
    // Asking which names are no links reads links another way, to the same end.
    std::vector<uint8_t> no_links;
    const std::vector<Result<std::string>> reads = read_files(batch, bound);
    const std::vector<Result<std::string>> marked = read_files(batch, bound, &no_links);
    ASSERT_EQ(reads.size(), batch.size());
    ASSERT_EQ(marked.size(), batch.size());
    ASSERT_EQ(no_links.size(), batch.size());
    size_t known = 0;
    for (size_t i = 0; i < batch.size(); ++i) {
      struct stat info {};
      // `lstat` follows links in the folder names but not in the last name, which is what the flag
      // speaks of: up/a.ts passes through a link and still counts as no link.
      const bool link = ::lstat(batch[i].c_str(), &info) == 0 && S_ISLNK(info.st_mode);
      ASSERT_EQ(marked[i].ok(), reads[i].ok()) << shown_path(batch[i]);
      if (reads[i].ok()) {
        EXPECT_EQ(*marked[i], *reads[i]) << batch[i];
      }
      // A 0 means not known, so it is no claim to check; a 1 must go with a successful read of a
      // name that is no link.
      if (no_links[i] != 0) {
        EXPECT_TRUE(marked[i].ok() && !link) << batch[i];
        ++known;
      }
    }
    // Without this, flags that were all 0 would pass the loop above with nothing checked.
    EXPECT_GT(known, 0u);
    for (size_t i = 0; i < batch.size(); ++i) {
      const Result<std::string> alone = read_file(batch[i], bound);
      ASSERT_EQ(reads[i].ok(), alone.ok()) << shown_path(batch[i]) << " at " << i;
      if (alone.ok()) {
        EXPECT_EQ(*reads[i], *alone) << batch[i];
      } else {
        EXPECT_EQ(reads[i].error(), alone.error()) << shown_path(batch[i]);
      }
    }
  }
  // The failed reads count too: a descriptor left open after a refusal, such as for a folder or a
  // file past the bound, would raise the number.
  EXPECT_EQ(open_descriptors(), descriptors);
  EXPECT_TRUE(read_files({}).empty());
}

TEST_F(FileSystemTest, ABatchLeavesAPipesBytesUnread) {
  ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
  std::ofstream(at("a.ts")) << "a";
  // On Linux, opening a pipe for both reading and writing does not wait for another end, and
  // holding it open keeps the written bytes in place. O_NONBLOCK makes the last read below fail,
  // not hang, if the batch had drained the pipe.
  const int writer = ::open(at("pipe").c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "abc", 3), 3);
  const std::vector<std::string> batch = {at("a.ts"), at("pipe"), at("a.ts"), at("a.ts"), at("pipe")};
  const std::vector<Result<std::string>> reads = read_files(batch);
  ASSERT_FALSE(reads[1].ok());
  EXPECT_EQ(reads[1].error(), Error("not a regular file"));
  ASSERT_TRUE(reads[3].ok());
  EXPECT_EQ(*reads[3], "a");
  // One byte longer than what is read back, so the zero left at the end terminates the text for
  // the comparison.
  char left[4] = {};
  EXPECT_EQ(::read(writer, left, sizeof left), 3);
  EXPECT_STREQ(left, "abc");
  ::close(writer);
}

}  // namespace
}  // namespace korvo::fs
