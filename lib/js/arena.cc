/*
 * Supplies the arena with blocks and recycles them. When a request doesn't fit the current block,
 * a new one comes from the thread's cache or the heap; a destroyed arena returns its blocks to the
 * cache of the thread destroying it, as far as the cap allows.
 */
#include "lib/js/arena.h"

#include <memory>

namespace korvo::js {
namespace {

constexpr size_t kFirstBlock = 64 * 1024;
constexpr size_t kLargestClass = 4 * 1024 * 1024;
constexpr size_t kClasses = 7;  // 64 KiB, 128 KiB, ... 4 MiB
constexpr size_t kMaxCachedBytes = 16 * 1024 * 1024;

// The smallest class that holds `size`: 64 KiB gives 0, 65 KiB gives 1, 4 MiB gives 6. Larger
// sizes give kClasses or more, which is no valid index into the cache.
size_t class_of(size_t size) {
  size_t c = 0;
  for (size_t s = kFirstBlock; s < size; s *= 2) ++c;
  return c;
}

// Freed blocks kept per thread for the next file: parsing many files one after
// another then reuses warm memory instead of asking the kernel for fresh pages.
struct BlockCache {
  std::vector<char*> free[kClasses];
  size_t bytes = 0;
  ~BlockCache() {
    for (auto& list : free) {
      for (char* p : list) delete[] p;
    }
  }
};

BlockCache& cache() {
  thread_local BlockCache c;
  return c;
}

}  // namespace

Arena::~Arena() {
  BlockCache& c = cache();
  for (const Block& b : blocks_) {
    const size_t cls = class_of(b.size);
    // allocate_slow takes a cached block to have its class's full size, so only exact fits may go
    // back.
    if (cls < kClasses && (kFirstBlock << cls) == b.size && c.bytes + b.size <= kMaxCachedBytes) {
      c.free[cls].push_back(b.data);
      c.bytes += b.size;
    } else {
      delete[] b.data;
    }
  }
}

void* Arena::allocate_aligned(size_t size, size_t align) {
  // Rounds up to a multiple of `align`, which must be a power of two: 0x1008 aligned to 16 becomes
  // 0x1010.
  const uintptr_t p = (reinterpret_cast<uintptr_t>(cur_) + align - 1) & ~(uintptr_t{align} - 1);
  size = (size + kGrain - 1) & ~(kGrain - 1);
  if (p + size > reinterpret_cast<uintptr_t>(end_)) return allocate_slow(size, align);
  cur_ = reinterpret_cast<char*>(p + size);
  return reinterpret_cast<void*>(p);
}

void* Arena::allocate_slow(size_t size, size_t align) {
  // Counts the old block before the cursor leaves it; its unused tail is not counted.
  used_ += static_cast<size_t>(cur_ - block_start_);
  size_t want = next_block_ ? next_block_ : kFirstBlock;
  // The plan doubles up to 4 MiB; a large request that raises `want` below doesn't change it.
  if (next_block_ < kLargestClass) next_block_ = want * 2;
  while (want < size + align && want < kLargestClass) want *= 2;
  char* data = nullptr;
  // The extra `align` bytes leave room for rounding the block's start up.
  if (want >= size + align) {
    BlockCache& c = cache();
    const size_t cls = class_of(want);
    if (!c.free[cls].empty()) {
      data = c.free[cls].back();
      c.free[cls].pop_back();
      c.bytes -= want;
    }
  } else {
    want = size + align;  // one allocation larger than any block class
  }
  if (!data) data = new char[want];
  blocks_.push_back({data, want});
  block_start_ = cur_ = data;
  end_ = cur_ + want;
  uintptr_t p = (reinterpret_cast<uintptr_t>(cur_) + align - 1) & ~(uintptr_t{align} - 1);
  cur_ = reinterpret_cast<char*>(p + size);
  return reinterpret_cast<void*>(p);
}

}  // namespace korvo::js
