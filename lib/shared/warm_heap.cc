#include "lib/shared/warm_heap.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace korvo {
namespace {

// Below the size that the allocator would map on its own, so that the pieces
// come from the heap the later allocations use.
constexpr size_t kPiece = size_t{96} << 10;
constexpr size_t kMost = size_t{64} << 20;
// Past the size from which the allocator first maps a block on its own.
constexpr size_t kMapped = size_t{512} << 10;

void populate(uintptr_t start, uintptr_t end) {
  const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  start = (start + page - 1) & ~(page - 1);
  end &= ~(page - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

}  // namespace

void WarmHeap::add(size_t bytes) {
  const size_t count = std::min(bytes, kMost) / kPiece;
  if (count == 0) return;
  if (fences_.empty()) {
    // Freeing a block it mapped on its own lets the allocator serve requests
    // up to that size from the heap from then on. The room below takes the
    // large requests whose freeing would have taught it so; without this,
    // such requests after the call would each map fresh pages again.
    void* mapped = std::malloc(kMapped);
    asm volatile("" : : "r"(mapped) : "memory");
    std::free(mapped);
  }
  std::vector<void*> pieces(count + 1);
  for (void*& piece : pieces) piece = std::malloc(kPiece);
  // Runs of pieces that lie one after another, each mapped by one request.
  uintptr_t run_start = 0;
  uintptr_t run_end = 0;
  for (size_t i = 0; i < count; ++i) {
    const auto at = reinterpret_cast<uintptr_t>(pieces[i]);
    if (at == 0) continue;
    if (run_end != 0 && at >= run_end && at - run_end <= 64) {
      run_end = at + kPiece;
      continue;
    }
    if (run_end != 0) populate(run_start, run_end);
    run_start = at;
    run_end = at + kPiece;
  }
  if (run_end != 0) populate(run_start, run_end);
  for (size_t i = 0; i < count; ++i) std::free(pieces[i]);
  if (pieces[count] != nullptr) fences_.push_back(pieces[count]);
}

WarmHeap::~WarmHeap() {
  for (void* fence : fences_) std::free(fence);
}

}  // namespace korvo
