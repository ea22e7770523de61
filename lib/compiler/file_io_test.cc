/*
 * Checks file reading, conditional writing and the output-path rules, mostly against real files in
 * a temporary folder. The write tests set a file's modification time back and compare it later,
 * which tells an untouched file from one rewritten with equal bytes. Failures are pinned by their
 * full message, or by kind alone where the text is left open. The last two tests work on strings
 * and touch no disk.
 */
#include "lib/compiler/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace korvo::compiler {
namespace {

namespace stdfs = std::filesystem;

// A new folder for one test, removed with everything in it when the object goes out of scope.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X characters in the buffer it is given, so the pattern has to be a
    // writable string.
    std::string pattern = (stdfs::temp_directory_path() / "korvo-compiler-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() { stdfs::remove_all(path_); }
  // Plain concatenation: `dir / ""` gives the folder with a trailing slash, and a NUL inside
  // `rest` stays in the path.
  std::string operator/(const std::string& rest) const { return path_ + "/" + rest; }

 private:
  std::string path_;
};

// A file that cannot be opened also reads as empty text, so an expected "" does not prove that the
// file exists.
std::string contents_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Moves the file's modification time into the past, so that a rewrite shows.
void age(const std::string& path) {
  const auto old = stdfs::last_write_time(path) - std::chrono::hours(1);
  stdfs::last_write_time(path, old);
}

TEST(WriteIfChanged, CreatesFoldersAndLeavesEqualBytesUntouched) {
  TempDir dir;
  const std::string file = dir / "a/b/c/out.css";
  ASSERT_TRUE(write_if_changed(file, "body{}").ok());
  EXPECT_EQ(contents_of(file), "body{}");
  age(file);
  // Read back after ageing, because the file system may round the time that was set.
  const auto before = stdfs::last_write_time(file);
  ASSERT_TRUE(write_if_changed(file, "body{}").ok());
  EXPECT_EQ(stdfs::last_write_time(file), before);
  // Same length, one byte different: rewritten.
  ASSERT_TRUE(write_if_changed(file, "body[]").ok());
  EXPECT_EQ(contents_of(file), "body[]");
  // `before` still holds the aged time, so the difference can only come from the last write.
  EXPECT_NE(stdfs::last_write_time(file), before);
}

TEST(WriteIfChanged, EmptyContents) {
  TempDir dir;
  const std::string file = dir / "empty.css";
  // A missing file and an empty one both have no bytes, yet the first write must create the file
  // and the second must leave it alone.
  ASSERT_TRUE(write_if_changed(file, "").ok());
  EXPECT_TRUE(stdfs::exists(file));
  age(file);
  const auto before = stdfs::last_write_time(file);
  ASSERT_TRUE(write_if_changed(file, "").ok());
  EXPECT_EQ(stdfs::last_write_time(file), before);
}

TEST(WriteIfChanged, ReportsWhatFailedAndWhere) {
  TempDir dir;
  stdfs::create_directories(dir / "folder");
  // A folder as target already fails in the read that compares the bytes, hence "cannot read" in
  // the message.
  Result<void> on_folder = write_if_changed(dir / "folder", "x");
  ASSERT_FALSE(on_folder.ok());
  EXPECT_EQ(on_folder.error().message, "cannot read `" + (dir / "folder") + "`: Is a directory");

  std::ofstream(dir / "plain") << "x";
  // The message names `plain`, the component that is no folder, and not the deeper `plain/inner`.
  Result<void> under_file = write_if_changed(dir / "plain/inner/out.css", "x");
  ASSERT_FALSE(under_file.ok());
  EXPECT_EQ(under_file.error().message, "cannot create folder `" + (dir / "plain") + "`: Not a directory");
}

TEST(WriteIfChanged, RefusesANulPathAndATargetThatIsNoFile) {
  TempDir dir;
  // The length 16 keeps the NUL and the `.txt` after it; without it the literal would end after
  // the 11 characters of `sub/out.css`.
  Result<void> cut = write_if_changed(dir / std::string("sub/out.css\0.txt", 16), "x");
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().message, "cannot write `" + (dir / "sub/out.css\\0.txt") + "`: the path holds a NUL character");
  // The refusal comes before folder creation, so not even `sub` is left behind.
  EXPECT_FALSE(stdfs::exists(dir / "sub"));

  // Opening a pipe for reading normally waits for a writer, so a write that did not notice the
  // file type could hang here.
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
  Result<void> pipe = write_if_changed(dir / "pipe", "x");
  ASSERT_FALSE(pipe.ok());
  EXPECT_EQ(pipe.error().message, "cannot read `" + (dir / "pipe") + "`: not a regular file");

  // A longer file is rewritten without being read whole.
  std::ofstream(dir / "long.css") << std::string(1000, 'x');
  ASSERT_TRUE(write_if_changed(dir / "long.css", "short").ok());
  EXPECT_EQ(contents_of(dir / "long.css"), "short");
}

TEST(ReadSourceFile, GivesTheTextOrTheKindOfFailure) {
  TempDir dir;
  // The literal is split because a hex escape takes in every hex digit that follows, and the `c`
  // of `const` is one.
  std::ofstream(dir / "ok.ts") << "\xEF\xBB\xBF"
                                  "const a = 'é';";
  Result<std::string> ok = read_source_file(dir / "ok.ts");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok,
            "\xEF\xBB\xBF"
            "const a = 'é';");

  std::ofstream(dir / "bad.ts") << "a\xFF";
  Result<std::string> bad = read_source_file(dir / "bad.ts");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), Error(ErrorKind::Other, "stream did not contain valid UTF-8"));

  for (const std::string& missing : {dir / "missing.ts", dir / "no/folder.ts"}) {
    Result<std::string> gone = read_source_file(missing);
    ASSERT_FALSE(gone.ok()) << missing;
    EXPECT_EQ(gone.error(), Error(ErrorKind::NotFound, "No such file or directory")) << missing;
  }
  // The folder itself, a path leading through a regular file, and a path with a NUL after `ok.ts`:
  // none may count as NotFound, and the last must not be cut short and read as `ok.ts`.
  for (const std::string& other : {dir / "", dir / "ok.ts/inside", dir / std::string("ok.ts\0.css", 10)}) {
    Result<std::string> failed = read_source_file(other);
    ASSERT_FALSE(failed.ok()) << other;
    EXPECT_EQ(failed.error().kind, ErrorKind::Other) << other;
  }
}

TEST(ReadSourceFiles, GiveWhatEachFileGivesAlone) {
  TempDir dir;
  std::ofstream(dir / "ok.ts") << "const a = 'é';";
  std::ofstream(dir / "bad.ts") << "a\xFF";
  // Repeated paths and failures between good files show that each result stays at the index of its
  // path.
  const std::vector<std::string> paths = {dir / "ok.ts", dir / "bad.ts", dir / "missing.ts", dir / "ok.ts",
                                          dir / "bad.ts", dir / ""};
  const std::vector<Result<std::string>> reads = read_source_files(paths);
  ASSERT_EQ(reads.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    const Result<std::string> alone = read_source_file(paths[i]);
    ASSERT_EQ(reads[i].ok(), alone.ok()) << paths[i];
    if (alone.ok()) {
      EXPECT_EQ(*reads[i], *alone);
    } else {
      EXPECT_EQ(reads[i].error(), alone.error()) << paths[i];
    }
  }
  // A fixed expectation, since the loop above would also pass if both readers were wrong in the
  // same way.
  ASSERT_FALSE(reads[1].ok());
  EXPECT_EQ(reads[1].error(), Error(ErrorKind::Other, "stream did not contain valid UTF-8"));
}

TEST(ContainedRelativePath, KeepsEveryFileInsideItsFolder) {
  for (const char* ok :
       {"styles.css", "recipes/button.css", "recipes\\button.css", ".hidden/a.css", ".../a.css", "thé me.css"}) {
    EXPECT_TRUE(is_contained_relative_path(ok)) << ok;
  }
  // `a/./b` is refused although it would stay inside, and `a/` because its last component is
  // empty.
  for (const char* bad :
       {"", "/abs.css", "\\abs.css", "a//b.css", "a/", "a\\", "./a.css", "a/./b", "../x.css", "a/../../x.css",
        "a\\..\\x", "..", "C:x.css", "c:/x.css", "a\tb.css", "a\nb.css", "a\x7f.css"}) {
    EXPECT_FALSE(is_contained_relative_path(bad)) << bad;
  }
  EXPECT_EQ(output_path_error("split css", "../x.css"),
            "split css output path must be a contained relative path: ../x.css");
}

TEST(ResolveOutputPath, JoinsRelativeTargetsOntoTheGivenOrConfiguredFolder) {
  EXPECT_EQ(resolve_output_path(std::nullopt, "/proj", "/abs/out.css"), "/abs/out.css");
  EXPECT_EQ(resolve_output_path(std::string("/other"), "/proj", "/abs/out.css"), "/abs/out.css");
  EXPECT_EQ(resolve_output_path(std::string("/other"), "/proj", "out.css"), "/other/out.css");
  EXPECT_EQ(resolve_output_path(std::nullopt, "/proj", "dist/out.css"), "/proj/dist/out.css");
  // An empty option still counts as given, so `/proj` is not used, and the `..` is kept as
  // written.
  EXPECT_EQ(resolve_output_path(std::string(""), "/proj", "dist/../out.css"), "dist/../out.css");
  // An empty folder adds no slash; `/out.css` would be an absolute path.
  EXPECT_EQ(resolve_output_path(std::nullopt, "", "out.css"), "out.css");
}

}  // namespace
}  // namespace korvo::compiler
