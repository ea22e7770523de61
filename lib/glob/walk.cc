#include "lib/glob/walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "absl/strings/str_format.h"

namespace korvo::glob {
namespace {

FileType type_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return FileType::File;
  if (S_ISDIR(mode)) return FileType::Directory;
  if (S_ISLNK(mode)) return FileType::Symlink;
  return FileType::Other;
}

struct Child {
  // The name's first 16 bytes, big-endian and zero-padded: names hold no NUL,
  // so comparing these orders names as their bytes do, unless both are equal.
  uint64_t head[2];
  uint32_t name_offset;
  uint32_t name_size;
  unsigned char d_type;
};

uint64_t big_endian_word(const char* bytes, size_t size) {
  uint64_t word = 0;
  std::memcpy(&word, bytes, std::min<size_t>(size, 8));
  if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
  return word;
}

// The byte of a child's head at `place` (0 to 15).
unsigned head_byte(const Child& c, unsigned place) {
  return static_cast<unsigned>(c.head[place >> 3] >> (56 - 8 * (place & 7))) & 0xff;
}

// Below this many entries a comparison sort is as quick.
constexpr size_t kRadixFrom = 256;

// The children in byte order of their names. A large folder is sorted by the
// heads' bytes, last to first, each pass stable, skipping the places where
// every head holds the same byte (generated names share long starts); a
// comparison sort would mispredict about every other step. Heads alike to
// their end are then ordered by their whole names.
void sort_children(std::vector<Child>& children, std::vector<Child>& spare, std::string_view names) {
  const auto by_name = [names](const Child& a, const Child& b) {
    return names.substr(a.name_offset, a.name_size) < names.substr(b.name_offset, b.name_size);
  };
  const size_t n = children.size();
  if (n < kRadixFrom) {
    std::sort(children.begin(), children.end(), [&](const Child& a, const Child& b) {
      if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
      if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
      return by_name(a, b);
    });
    return;
  }
  uint64_t all_ones[2] = {~uint64_t{0}, ~uint64_t{0}};
  uint64_t any_ones[2] = {0, 0};
  for (const Child& c : children) {
    for (int w = 0; w < 2; ++w) {
      all_ones[w] &= c.head[w];
      any_ones[w] |= c.head[w];
    }
  }
  spare.resize(n);
  Child* from = children.data();
  Child* to = spare.data();
  for (unsigned place = 16; place-- > 0;) {
    const unsigned shift = 56 - 8 * (place & 7);
    if (((all_ones[place >> 3] ^ any_ones[place >> 3]) >> shift & 0xff) == 0) continue;
    uint32_t starts[256] = {};
    for (size_t i = 0; i < n; ++i) ++starts[head_byte(from[i], place)];
    uint32_t at = 0;
    for (uint32_t& start : starts) {
      const uint32_t count = start;
      start = at;
      at += count;
    }
    for (size_t i = 0; i < n; ++i) to[starts[head_byte(from[i], place)]++] = from[i];
    std::swap(from, to);
  }
  if (from != children.data()) std::copy(from, from + n, children.data());
  for (size_t i = 0; i < n;) {
    size_t j = i + 1;
    while (j < n && children[j].head[0] == children[i].head[0] && children[j].head[1] == children[i].head[1]) ++j;
    if (j - i > 1) std::sort(children.begin() + i, children.begin() + j, by_name);
    i = j;
  }
}

// One directory's listing, read whole so that its handle closes before the
// walk descends; frames are reused, so a deep walk stops allocating once warm.
struct Frame {
  std::string names;
  std::vector<Child> children;
  std::vector<Child> sorting;  // room for sort_children
  size_t next = 0;
  size_t path_size = 0;
  uint32_t depth = 0;
};

// Reads the entries of `path` (NUL-terminated) into `frame`; errno on failure.
int read_directory(const std::string& path, Frame& frame, const ListingObserver* on_listing,
                   std::vector<ListedName>& listed) {
  frame.names.clear();
  frame.children.clear();
  frame.next = 0;
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat before;
  struct timespec stated_at;
  const bool observed = on_listing != nullptr && ::fstat(fd, &before) == 0 &&
                        ::clock_gettime(CLOCK_REALTIME, &stated_at) == 0;
  if (observed) {
    // On most file systems a folder's size bounds the bytes of its names, and
    // the smallest entry takes twelve of them: room made once, not grown by
    // copies. Only a hint, so a size past any real folder's is not trusted.
    const size_t bytes = static_cast<size_t>(std::clamp<off_t>(before.st_size, 0, off_t{1} << 22));
    frame.names.reserve(bytes);
    frame.children.reserve(bytes / 12);
  }
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    int e = errno;
    ::close(fd);
    return e;
  }
  int result = 0;
  for (;;) {
    errno = 0;
    dirent* d = ::readdir(dir);
    if (d == nullptr) {
      result = errno;
      break;
    }
    const char* name = d->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
    size_t size = std::strlen(name);
    Child child{{big_endian_word(name, size), size > 8 ? big_endian_word(name + 8, size - 8) : 0},
                static_cast<uint32_t>(frame.names.size()),
                static_cast<uint32_t>(size),
                d->d_type};
    frame.children.push_back(child);
    frame.names.append(name, size);
  }
  ::closedir(dir);
  // In name order, a walk lists paths in component order: callers that want
  // them sorted need not sort whole paths with their long shared prefixes.
  const std::string_view names = frame.names;
  sort_children(frame.children, frame.sorting, names);
  if (observed && result == 0) {
    listed.clear();
    listed.reserve(frame.children.size());
    for (const Child& c : frame.children) listed.push_back({names.substr(c.name_offset, c.name_size), c.d_type});
    (*on_listing)(path, before, stated_at, listed);
  }
  return result;
}

}  // namespace

WalkErrorKind WalkError::kind() const {
  if (code == ENOENT) return WalkErrorKind::NotFound;
  if (code == EACCES || code == EPERM) return WalkErrorKind::PermissionDenied;
  return WalkErrorKind::Other;
}

std::string WalkError::message() const { return absl::StrFormat("cannot read `%s`: %s", path, std::strerror(code)); }

namespace {

std::optional<WalkError> walk(std::string_view root, absl::FunctionRef<WalkControl(const WalkEntry&)> on_entry,
                              absl::FunctionRef<bool(const WalkError&)> on_error, const ListingObserver* on_listing) {
  std::string path(root);
  auto fail = [&](int code) -> std::optional<WalkError> {
    WalkError error{path, code};
    if (on_error(error)) return std::nullopt;
    return error;
  };

  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return fail(errno);
  WalkEntry entry;
  entry.path = path;
  entry.root_is_link = S_ISLNK(st.st_mode);
  if (entry.root_is_link && ::stat(path.c_str(), &st) != 0) return fail(errno);
  entry.type = type_of_mode(st.st_mode);
  if (on_entry(entry) != WalkControl::Continue || entry.type != FileType::Directory) return std::nullopt;

  std::vector<Frame> frames;
  std::vector<ListedName> listed;
  size_t top = 0;  // frames in use
  auto open_frame = [&](uint32_t depth) -> int {
    if (top == frames.size()) frames.emplace_back();
    Frame& f = frames[top];
    int e = read_directory(path, f, on_listing, listed);
    if (e != 0) return e;
    f.path_size = path.size();
    f.depth = depth;
    ++top;
    return 0;
  };
  if (int e = open_frame(1); e != 0) return fail(e);

  while (top > 0) {
    Frame& f = frames[top - 1];
    if (f.next == f.children.size()) {
      --top;
      continue;
    }
    const Child& c = f.children[f.next++];
    path.resize(f.path_size);
    if (path.empty() || path.back() != '/') path += '/';
    path.append(f.names, c.name_offset, c.name_size);

    FileType type;
    switch (c.d_type) {
      case DT_REG: type = FileType::File; break;
      case DT_DIR: type = FileType::Directory; break;
      case DT_LNK: type = FileType::Symlink; break;
      case DT_UNKNOWN:
        if (::lstat(path.c_str(), &st) != 0) {
          if (auto error = fail(errno)) return error;
          continue;
        }
        type = type_of_mode(st.st_mode);
        break;
      default: type = FileType::Other;
    }
    WalkEntry child;
    child.path = path;
    child.depth = f.depth;
    child.type = type;
    uint32_t depth = f.depth;
    // `f` may move when a frame is added below.
    if (on_entry(child) == WalkControl::Continue && type == FileType::Directory) {
      if (int e = open_frame(depth + 1); e != 0) {
        if (auto error = fail(e)) return error;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<WalkError> walk_directory(std::string_view root,
                                        absl::FunctionRef<WalkControl(const WalkEntry&)> on_entry,
                                        absl::FunctionRef<bool(const WalkError&)> on_error) {
  return walk(root, on_entry, on_error, nullptr);
}

std::optional<WalkError> walk_directory(std::string_view root,
                                        absl::FunctionRef<WalkControl(const WalkEntry&)> on_entry,
                                        absl::FunctionRef<bool(const WalkError&)> on_error,
                                        ListingObserver on_listing) {
  return walk(root, on_entry, on_error, &on_listing);
}

}  // namespace korvo::glob
