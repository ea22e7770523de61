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
#include "lib/fs/recent_listings.h"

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
constexpr size_t kRingFiles = 128;
// Each file takes up to three entries at once (a read, a probe and its close).
constexpr unsigned kRingEntries = 3 * kRingFiles;
// A file listed as regular is read into a slot this big without its size:
// far above most sources, which are a few kilobytes.
constexpr size_t kSlotBytes = size_t{16} << 10;

// One ring per thread, made on first use and dropped for good if it fails; a
// forked child makes its own, since the parent's is memory shared with the
// parent's kernel state.
struct ThreadRing {
  std::unique_ptr<IoRing> ring;
  pid_t owner = 0;
  // The slots of a chunk's files and a probe byte for each, kept for the
  // thread's next chunks; never written by the constructor, so only the
  // pages reads fill are touched.
  std::unique_ptr<char[]> slots;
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

char* thread_slots() {
  if (t_ring.slots == nullptr) t_ring.slots.reset(new char[kRingFiles * (kSlotBytes + 1)]);
  return t_ring.slots.get();
}

// A file's state between the ring's rounds.
struct RingFile {
  int fd = -1;
  bool sized = false;
  bool read = false;
  // Read into its slot: `slot_read` bytes, and the probe after them.
  bool in_slot = false;
  int slot_read = -1;
  int probe_read = -1;
  struct stat info {};
  std::string text;
};

// Tags of a file's operations in the second round.
constexpr uint64_t kReadTag = 0, kCloseTag = 1, kProbeTag = 2;
constexpr uint64_t tag_of(size_t file, uint64_t kind) { return 4 * file + kind; }

// Opens, reads and closes the files in two rounds of the ring; `read` is set
// for each file read whole. False when the ring failed.
bool read_through_ring(IoRing& ring, std::span<const std::string> paths, size_t max_bytes, bool no_follow,
                       std::vector<RingFile>& files) {
  // A link refused here is read by the plain path, which follows it.
  const int flags = no_follow ? kReadFlags | O_NOFOLLOW : kReadFlags;
  // A file is opened from its folder, held open for its neighbours in the
  // batch, so the kernel walks one name instead of the whole path.
  struct Folder {
    std::string_view path;
    int fd = -1;
    size_t first = 0;  // its files are paths[first, end), those with a name
    size_t end = 0;
  };
  std::vector<Folder> folders;
  std::vector<std::string_view> names(paths.size());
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
    if (folders.empty() || in != folders.back().path) {
      const int fd = ::open(std::string(in).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      folders.push_back({in, fd, i, i});
    }
    Folder& folder = folders.back();
    folder.end = i + 1;
    if (folder.fd >= 0) names[i] = name;
    ring.queue_open(folder.fd < 0 ? AT_FDCWD : folder.fd, folder.fd < 0 ? path.c_str() : path.c_str() + slash + 1,
                    flags, i);
  }
  const auto close_open = [&] {
    for (RingFile& f : files) {
      if (f.fd >= 0) ::close(f.fd);
    }
  };
  const auto nothing = [](uint64_t) {};
  const bool opened = ring.run([&](uint64_t i, int result) { files[i].fd = result; }, nothing);
  // A name opened from its folder while the folder still bears the stamp of
  // a listing kept since the scan is the file listed there: one listed as a
  // regular file needs no stat to be known as one. The folder's stat comes
  // after the opens, so no rename can slip between the two.
  std::vector<uint8_t> listed_regular(paths.size(), 0);
  for (const Folder& folder : folders) {
    if (folder.fd < 0) continue;
    struct stat now {};
    if (opened && ::fstat(folder.fd, &now) == 0) {
      mark_listed_regular(std::string(folder.path), now,
                          std::span<const std::string_view>(names).subspan(folder.first, folder.end - folder.first),
                          std::span<uint8_t>(listed_regular).subspan(folder.first, folder.end - folder.first));
    }
    ::close(folder.fd);
  }
  if (!opened) {
    close_open();
    return false;
  }
  // The ring would hand a stat to a worker thread: a plain call is cheaper.
  for (size_t i = 0; i < files.size(); ++i) {
    RingFile& f = files[i];
    if (f.fd >= 0 && listed_regular[i] == 0) f.sized = ::fstat(f.fd, &f.info) == 0;
  }
  char* const slots = thread_slots();
  for (size_t i = 0; i < files.size(); ++i) {
    RingFile& f = files[i];
    if (f.fd < 0) continue;
    if (listed_regular[i] != 0) {
      f.in_slot = true;
      char* const slot = slots + i * (kSlotBytes + 1);
      ring.queue_read_probe_then_close(f.fd, slot, kSlotBytes, slot + kSlotBytes, 1, tag_of(i, kReadTag),
                                       tag_of(i, kProbeTag), tag_of(i, kCloseTag));
      continue;
    }
    // One byte past the size shows a file that grew since. That one, a read
    // short of the size (a file that shrank, or a read some kernels cut short
    // for a non-blocking descriptor), and every kind or size the plain path
    // refuses are left to it.
    const auto size = static_cast<size_t>(f.info.st_size);
    if (f.sized && S_ISREG(f.info.st_mode) && size <= std::min(max_bytes, kMaxFileBytes)) {
      f.text.resize(size + 1);
      ring.queue_read_then_close(f.fd, f.text.data(), static_cast<unsigned>(f.text.size()), tag_of(i, kReadTag),
                                 tag_of(i, kCloseTag));
    } else {
      ring.queue_close(f.fd, tag_of(i, kCloseTag));
    }
  }
  const bool ran = ring.run(
      [&](uint64_t tag, int result) {
        RingFile& f = files[tag / 4];
        if (tag % 4 == kProbeTag) {
          f.probe_read = result;
        } else if (tag % 4 == kReadTag) {
          if (f.in_slot) {
            f.slot_read = result;
          } else if (result >= 0 && static_cast<size_t>(result) + 1 == f.text.size()) {
            f.text.resize(static_cast<size_t>(result));
            f.read = true;
          }
        }
      },
      [&](uint64_t tag) {
        if (tag % 4 == kCloseTag) ::close(files[tag / 4].fd);
      });
  if (!ran) {
    // Reads the kernel took but never reported may still fill the slots.
    static_cast<void>(t_ring.slots.release());
    return false;
  }
  // A read that stops short of its slot, then finds nothing more, took the
  // whole file; one that fills the slot, or fails, leaves it to the plain path.
  for (size_t i = 0; i < files.size(); ++i) {
    RingFile& f = files[i];
    if (!f.in_slot || f.slot_read < 0 || f.probe_read != 0) continue;
    const auto size = static_cast<size_t>(f.slot_read);
    if (size >= kSlotBytes || size > max_bytes) continue;
    f.text.assign(slots + i * (kSlotBytes + 1), size);
    f.read = true;
  }
  return true;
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
