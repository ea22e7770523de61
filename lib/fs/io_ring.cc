/*
 * Drives the kernel's io_uring interface through raw system calls and shared memory. Creating a
 * ring maps its two index queues and its entry array; the queue methods then fill entries
 * privately, and `run` publishes them together by moving the submission tail. It enters the kernel
 * until as many completions have come back as entries went in, handing each result to the caller
 * under its tag. The indexes run freely and are masked on use, and acquire and release order keeps
 * an entry's contents visible before the index that announces it.
 */
#include "lib/fs/io_ring.h"

#include <fcntl.h>
#include <linux/io_uring.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace korvo::fs {
namespace {

// No C library wrapper is assumed to exist for these.
int ring_setup(unsigned entries, io_uring_params* params) {
  // `syscall` gives -1 and sets `errno` on failure, not minus the error number, and `run` relies
  // on that for the call below.
  return static_cast<int>(::syscall(__NR_io_uring_setup, entries, params));
}

// IORING_ENTER_GETEVENTS is what makes the call wait for `min_complete` completions; one call thus
// both submits and waits.
int ring_enter(int fd, unsigned to_submit, unsigned min_complete) {
  return static_cast<int>(
      ::syscall(__NR_io_uring_enter, fd, to_submit, min_complete, IORING_ENTER_GETEVENTS, nullptr, 0));
}

// Pairs with the kernel's release of the same index: whatever it wrote before moving the index is
// visible after this load.
unsigned load_acquire(unsigned* at) { return std::atomic_ref<unsigned>(*at).load(std::memory_order_acquire); }
void store_release(unsigned* at, unsigned value) {
  std::atomic_ref<unsigned>(*at).store(value, std::memory_order_release);
}

// Owns one mapped region. MAP_FAILED stands for "holds nothing", so a default or moved-from object
// unmaps nothing.
struct Mapping {
  void* at = MAP_FAILED;
  size_t size = 0;
  Mapping() = default;
  Mapping(int fd, size_t bytes, off_t offset)
      : at(::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, offset)), size(bytes) {}
  Mapping(Mapping&& other) noexcept : at(other.at), size(other.size) { other.at = MAP_FAILED; }
  // The region held before passes to `other` and is unmapped when that is destroyed.
  Mapping& operator=(Mapping&& other) noexcept {
    std::swap(at, other.at);
    std::swap(size, other.size);
    return *this;
  }
  ~Mapping() {
    if (at != MAP_FAILED) ::munmap(at, size);
  }
  bool ok() const { return at != MAP_FAILED; }
  template <typename T>
  T* field(uint32_t offset) const {
    return reinterpret_cast<T*>(static_cast<char*>(at) + offset);
  }
};

}  // namespace

// The pointers lead into `rings` and `entries`, so they are valid only as long as those two
// mappings live. The masks are copied out because they stay fixed for the ring's life.
struct IoRing::Mapped {
  Mapping rings;
  Mapping entries;
  unsigned* sq_head;
  unsigned* sq_tail;
  unsigned sq_mask;
  unsigned* cq_head;
  unsigned* cq_tail;
  unsigned cq_mask;
  io_uring_cqe* cqes;
  io_uring_sqe* sqes;
};

std::unique_ptr<IoRing> IoRing::create(unsigned entries) {
  io_uring_params params{};
  const int fd = ring_setup(entries, &params);
  if (fd < 0) return nullptr;
  // Older kernels map the two rings apart or may drop completions; those
  // take the plain path rather than a second layout here.
  const uint32_t needed = IORING_FEAT_SINGLE_MMAP | IORING_FEAT_NODROP;
  auto mapped = std::make_unique<Mapped>();
  // Where a feature is lacking, both mappings stay empty, and the check below turns that down
  // together with a failed `mmap`.
  if ((params.features & needed) == needed) {
    const size_t sq_bytes = params.sq_off.array + params.sq_entries * sizeof(unsigned);
    const size_t cq_bytes = params.cq_off.cqes + params.cq_entries * sizeof(io_uring_cqe);
    // One region holds both queues, so its length must reach the end of whichever extends further.
    mapped->rings = Mapping(fd, std::max(sq_bytes, cq_bytes), IORING_OFF_SQ_RING);
    mapped->entries = Mapping(fd, params.sq_entries * sizeof(io_uring_sqe), IORING_OFF_SQES);
  }
  if (!mapped->rings.ok() || !mapped->entries.ok()) {
    mapped.reset();
    ::close(fd);
    return nullptr;
  }
  const Mapping& r = mapped->rings;
  mapped->sq_head = r.field<unsigned>(params.sq_off.head);
  mapped->sq_tail = r.field<unsigned>(params.sq_off.tail);
  mapped->sq_mask = *r.field<unsigned>(params.sq_off.ring_mask);
  mapped->cq_head = r.field<unsigned>(params.cq_off.head);
  mapped->cq_tail = r.field<unsigned>(params.cq_off.tail);
  mapped->cq_mask = *r.field<unsigned>(params.cq_off.ring_mask);
  mapped->cqes = r.field<io_uring_cqe>(params.cq_off.cqes);
  mapped->sqes = static_cast<io_uring_sqe*>(mapped->entries.at);
  unsigned* slots = r.field<unsigned>(params.sq_off.array);
  // The submission queue holds indexes into the entry array. Pointing slot i at entry i once means
  // that queueing later needs no more than filling an entry and moving the tail.
  for (unsigned i = 0; i < params.sq_entries; ++i) slots[i] = i;
  // The kernel rounds the size up to a power of two, so `capacity` reports its figure: a request
  // for 100 gives 128.
  return std::unique_ptr<IoRing>(new IoRing(fd, params.sq_entries, std::move(mapped)));
}

IoRing::IoRing(int fd, unsigned entries, std::unique_ptr<Mapped> mapped)
    : fd_(fd), entries_(entries), mapped_(std::move(mapped)) {}

IoRing::~IoRing() {
  mapped_.reset();
  ::close(fd_);
}

// Hands out the next entry without moving the shared tail. Callers must keep to `capacity` entries
// between runs, since the mask wraps: with 128 entries, index 130 lands on entry 2.
io_uring_sqe* IoRing::next_entry() {
  const unsigned tail = *mapped_->sq_tail + queued_++;
  io_uring_sqe* entry = &mapped_->sqes[tail & mapped_->sq_mask];
  // Entries are reused, and a link flag left from an earlier batch would tie this operation to the
  // next one.
  std::memset(entry, 0, sizeof *entry);
  return entry;
}

void IoRing::queue_open(int dir, const char* path, int flags, uint64_t tag) {
  io_uring_sqe* e = next_entry();
  e->opcode = IORING_OP_OPENAT;
  e->fd = dir;
  // Only the pointer is stored, so the path's text must stay in place until `run` has submitted
  // it.
  e->addr = reinterpret_cast<uintptr_t>(path);
  e->open_flags = static_cast<uint32_t>(flags);
  e->user_data = tag;
}

// Takes two entries of the capacity. The link binds an entry to the one queued right after it, so
// nothing may come between the read and its close.
void IoRing::queue_read_then_close(int fd, char* buffer, unsigned length, uint64_t read_tag, uint64_t close_tag) {
  io_uring_sqe* e = next_entry();
  e->opcode = IORING_OP_READ;
  e->fd = fd;
  e->addr = reinterpret_cast<uintptr_t>(buffer);
  e->len = length;
  e->off = 0;
  // A hard link runs the close even when the read fails.
  e->flags = IOSQE_IO_HARDLINK;
  e->user_data = read_tag;
  queue_close(fd, close_tag);
}

void IoRing::queue_close(int fd, uint64_t tag) {
  io_uring_sqe* e = next_entry();
  e->opcode = IORING_OP_CLOSE;
  e->fd = fd;
  e->user_data = tag;
}

bool IoRing::run(absl::FunctionRef<void(uint64_t tag, int result)> done,
                 absl::FunctionRef<void(uint64_t tag)> not_taken) {
  Mapped& m = *mapped_;
  const unsigned tail = *m.sq_tail + queued_;
  // The entries must be complete before this store, as the kernel may read them once it sees the
  // new tail.
  store_release(m.sq_tail, tail);
  unsigned waiting = queued_;
  queued_ = 0;
  while (waiting > 0) {
    // The kernel moves the head as it takes entries, so a repeated pass offers just the rest: with
    // the tail at 10 and the head at 6, four remain.
    const unsigned unsubmitted = tail - load_acquire(m.sq_head);
    // An interruption or a shortage for the moment is no failure: the pass goes on to collect what
    // has completed, which frees room, and then tries again.
    if (ring_enter(fd_, unsubmitted, waiting) < 0 && errno != EINTR && errno != EAGAIN && errno != EBUSY) {
      // Compared with `!=`, not `<`, so the walk still ends when the index wraps past its largest
      // value.
      for (unsigned at = load_acquire(m.sq_head); at != tail; ++at) not_taken(m.sqes[at & m.sq_mask].user_data);
      return false;
    }
    unsigned head = *m.cq_head;
    const unsigned end = load_acquire(m.cq_tail);
    for (; head != end; ++head, --waiting) {
      const io_uring_cqe& c = m.cqes[head & m.cq_mask];
      done(c.user_data, c.res);
    }
    // Gives the slots back to the kernel, so it must follow the last `done` call that reads from
    // them.
    store_release(m.cq_head, head);
  }
  return true;
}

}  // namespace korvo::fs
