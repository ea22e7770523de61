// A batch of file operations handed to the kernel in one system call through
// its submission ring: each entry into the kernel costs a sizeable part of
// reading a small file, so many files share one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "absl/functional/function_ref.h"

struct io_uring_sqe;

namespace korvo::fs {

class IoRing {
 public:
  // Null where the kernel refuses or lacks the ring (then callers take the
  // plain system calls).
  static std::unique_ptr<IoRing> create(unsigned entries);
  ~IoRing();
  IoRing(const IoRing&) = delete;
  IoRing& operator=(const IoRing&) = delete;

  // How many operations may be queued before `run`.
  unsigned capacity() const { return entries_; }

  // Each queued operation reports its `tag` with the system call's result
  // (a descriptor, a byte count, 0, or minus the error number).
  // `path` relative to the folder open at `dir`, or to the working folder
  // for AT_FDCWD.
  void queue_open(int dir, const char* path, int flags, uint64_t tag);
  // Reads from the start, then closes `fd` whatever the read gave.
  void queue_read_then_close(int fd, char* buffer, unsigned length, uint64_t read_tag, uint64_t close_tag);
  void queue_close(int fd, uint64_t tag);

  // Submits everything queued and waits until each operation has reported.
  // False when the ring itself failed; it must not be used again. Then each
  // operation the kernel never took is named to `not_taken` (it did not run),
  // and those it took but did not report are lost: their buffers must outlive
  // the ring.
  bool run(absl::FunctionRef<void(uint64_t tag, int result)> done, absl::FunctionRef<void(uint64_t tag)> not_taken);

 private:
  struct Mapped;
  IoRing(int fd, unsigned entries, std::unique_ptr<Mapped> mapped);
  ::io_uring_sqe* next_entry();

  int fd_;
  unsigned entries_;
  unsigned queued_ = 0;
  std::unique_ptr<Mapped> mapped_;
};

}  // namespace korvo::fs
