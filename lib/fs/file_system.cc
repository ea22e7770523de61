#include "lib/fs/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

#include "absl/strings/str_format.h"
#include "lib/fs/io_ring.h"
#include "lib/fs/path.h"

namespace korvo::fs {
namespace {

constexpr std::string_view kNulInPath = "the path holds a NUL character";

ErrorKind kind_of(int code) { return code == ENOENT ? ErrorKind::NotFound : ErrorKind::Other; }

Error io_error(std::string_view what, std::string_view path, int code) {
  return Error(kind_of(code), absl::StrFormat("cannot %s `%s`: %s", what, path, std::strerror(code)));
}

// Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

Error nul_error(std::string_view what, std::string_view path) {
  return Error(absl::StrFormat("cannot %s `%s`: %s", what, shown_path(path), kNulInPath));
}

}  // namespace

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

int Descriptor::close() {
  const int result = ::close(fd_);
  fd_ = -1;
  return result;
}

bool is_whole_path(std::string_view path) { return path.find('\0') == std::string_view::npos; }

std::string shown_path(std::string_view path) {
  std::string out;
  out.reserve(path.size() + 2);
  for (const char c : path) {
    if (c == '\0') {
      out += "\\0";
    } else {
      out += c;
    }
  }
  return out;
}

Result<std::string> read_file(std::string_view path, size_t max_bytes) {
  if (!is_whole_path(path)) return Error(std::string(kNulInPath));
  const std::string p(path);
  Descriptor fd(::open(p.c_str(), kReadFlags));
  if (fd.get() < 0) return Error(kind_of(errno), std::strerror(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Error(std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return Error(std::strerror(EISDIR));
  if (!S_ISREG(info.st_mode)) return Error("not a regular file");
  auto too_large = [&] {
    return Error(ErrorKind::TooLarge, absl::StrFormat("the file holds more than %d bytes", max_bytes));
  };
  const auto size = static_cast<size_t>(info.st_size);
  if (size > max_bytes) return too_large();
  // One byte past the size shows a file that grew since; a short read means its end.
  std::string out;
  size_t filled = 0;
  size_t capacity = size + 1;
  for (;;) {
    out.resize(capacity);
    const ssize_t n = ::read(fd.get(), out.data() + filled, capacity - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error(std::strerror(errno));
    }
    filled += static_cast<size_t>(n);
    if (filled > max_bytes) return too_large();
    if (n == 0 || filled < capacity) break;
    capacity = std::min(capacity * 2, max_bytes + 1);
  }
  out.resize(filled);
  return out;
}

namespace {

// Fewer files than this gain nothing from the ring.
constexpr size_t kFewestRingFiles = 4;
// Each file takes up to two entries at once (a read and its close).
constexpr unsigned kRingEntries = 256;
constexpr size_t kRingFiles = kRingEntries / 2;

// One ring per thread, made on first use and dropped for good if it fails; a
// forked child makes its own, since the parent's is memory shared with the
// parent's kernel state.
struct ThreadRing {
  std::unique_ptr<IoRing> ring;
  pid_t owner = 0;
};
thread_local ThreadRing t_ring;

IoRing* thread_ring() {
  const pid_t pid = ::getpid();
  if (t_ring.owner != pid) {
    t_ring.owner = pid;
    t_ring.ring = IoRing::create(kRingEntries);
    if (t_ring.ring != nullptr && t_ring.ring->capacity() < kRingEntries) t_ring.ring.reset();
  }
  return t_ring.ring.get();
}

// A file's state between the ring's rounds.
struct RingFile {
  int fd = -1;
  bool sized = false;
  bool read = false;
  struct stat info {};
  std::string text;
};

// Opens, sizes, reads and closes the files in two rounds of the ring;
// `read` is set for each file read whole. False when the ring failed.
bool read_through_ring(IoRing& ring, std::span<const std::string> paths, size_t max_bytes, bool no_follow,
                       std::vector<RingFile>& files) {
  // A link refused here is read by the plain path, which follows it.
  const int flags = no_follow ? kReadFlags | O_NOFOLLOW : kReadFlags;
  // A file is opened from its folder, held open for its neighbours in the
  // batch, so the kernel walks one name instead of the whole path.
  std::vector<int> folders;
  std::string_view folder_path;
  int folder = -1;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    if (!is_whole_path(path)) continue;
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos ? "" : std::string_view(path).substr(slash + 1);
    if (name.empty() || name == "." || name == "..") {
      ring.queue_open(AT_FDCWD, path.c_str(), flags, i);
      continue;
    }
    const std::string_view in = std::string_view(path).substr(0, std::max<size_t>(slash, 1));
    if (folders.empty() || in != folder_path) {
      folder_path = in;
      folder = ::open(std::string(in).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      folders.push_back(folder);
    }
    ring.queue_open(folder < 0 ? AT_FDCWD : folder, folder < 0 ? path.c_str() : path.c_str() + slash + 1, flags, i);
  }
  const auto close_open = [&] {
    for (RingFile& f : files) {
      if (f.fd >= 0) ::close(f.fd);
    }
  };
  const auto nothing = [](uint64_t) {};
  const bool opened = ring.run([&](uint64_t i, int result) { files[i].fd = result; }, nothing);
  for (const int fd : folders) {
    if (fd >= 0) ::close(fd);
  }
  if (!opened) {
    close_open();
    return false;
  }
  // The ring would hand a stat to a worker thread: a plain call is cheaper.
  for (RingFile& f : files) {
    if (f.fd >= 0) f.sized = ::fstat(f.fd, &f.info) == 0;
  }
  for (size_t i = 0; i < files.size(); ++i) {
    RingFile& f = files[i];
    if (f.fd < 0) continue;
    // One byte past the size shows a file that grew since. That one, a read
    // short of the size (a file that shrank, or a read some kernels cut short
    // for a non-blocking descriptor), and every kind or size the plain path
    // refuses are left to it.
    const auto size = static_cast<size_t>(f.info.st_size);
    if (f.sized && S_ISREG(f.info.st_mode) && size <= std::min(max_bytes, kMaxFileBytes)) {
      f.text.resize(size + 1);
      ring.queue_read_then_close(f.fd, f.text.data(), static_cast<unsigned>(f.text.size()), 2 * i, 2 * i + 1);
    } else {
      ring.queue_close(f.fd, 2 * i + 1);
    }
  }
  return ring.run(
      [&](uint64_t tag, int result) {
        RingFile& f = files[tag / 2];
        if (tag % 2 == 0 && result >= 0 && static_cast<size_t>(result) + 1 == f.text.size()) {
          f.text.resize(static_cast<size_t>(result));
          f.read = true;
        }
      },
      [&](uint64_t tag) {
        if (tag % 2 == 1) ::close(files[tag / 2].fd);
      });
}

// Buffers of chunks whose ring failed: reads the kernel took but never
// reported may still write into them, so they are never freed.
void abandon(std::vector<RingFile> files) {
  static std::mutex mutex;
  static auto* kept = new std::vector<std::vector<RingFile>>();
  std::lock_guard<std::mutex> lock(mutex);
  kept->push_back(std::move(files));
}

}  // namespace

std::vector<Result<std::string>> read_files(std::span<const std::string> paths, size_t max_bytes,
                                            std::vector<uint8_t>* no_links) {
  std::vector<Result<std::string>> out;
  out.reserve(paths.size());
  if (no_links != nullptr) no_links->assign(paths.size(), 0);
  IoRing* ring = paths.size() >= kFewestRingFiles ? thread_ring() : nullptr;
  std::vector<RingFile> files;
  for (size_t start = 0; start < paths.size(); start += kRingFiles) {
    const std::span<const std::string> chunk = paths.subspan(start, std::min(kRingFiles, paths.size() - start));
    files.assign(chunk.size(), RingFile{});
    if (ring != nullptr && !read_through_ring(*ring, chunk, max_bytes, no_links != nullptr, files)) {
      t_ring.ring.reset();
      ring = nullptr;
      abandon(std::move(files));
      files.assign(chunk.size(), RingFile{});
    }
    // Only after the chunk's descriptors are closed, so that a retry sees
    // what a lone read would.
    for (size_t i = 0; i < chunk.size(); ++i) {
      if (files[i].read) {
        if (no_links != nullptr) (*no_links)[start + i] = 1;
        out.emplace_back(std::move(files[i].text));
      } else {
        out.push_back(read_file(chunk[i], max_bytes));
      }
    }
  }
  return out;
}

bool path_exists(std::string_view path) {
  if (!is_whole_path(path)) return false;
  std::string p(path);
  struct stat st;
  return ::stat(p.c_str(), &st) == 0;
}

Result<std::string> canonicalize_path(std::string_view path) {
  if (!is_whole_path(path)) return nul_error("resolve", path);
  std::string p(path);
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(p.c_str(), nullptr), &std::free);
  if (!resolved) return io_error("resolve", path, errno);
  return std::string(resolved.get());
}

Result<std::string> read_link_target(std::string_view path) {
  if (!is_whole_path(path)) return nul_error("read the link", path);
  std::string p(path);
  std::string target(256, '\0');
  for (;;) {
    ssize_t n = ::readlink(p.c_str(), target.data(), target.size());
    if (n < 0) return io_error("read the link", path, errno);
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);  // the target may have been cut short
  }
}

std::string NativeFileSystem::join_path(const std::vector<std::string>& segments) const {
  return fs::join_path(segments);
}

}  // namespace korvo::fs
