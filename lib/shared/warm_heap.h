// Heap pages that a call is about to fill, mapped in bulk beforehand.
#pragma once

#include <cstddef>
#include <vector>

namespace korvo {

// Holds about `bytes` of the calling thread's heap ready for the allocations
// that follow: the pages are mapped by one request each run instead of one
// fault each on first write, which costs several times more. The room is
// handed back to the allocator at once for those allocations; one piece above
// it is held until the object dies, so that the allocator does not give the
// room back to the system first. Best effort: a failed request leaves the
// pages to fault as they would have.
class WarmHeap {
 public:
  WarmHeap() = default;
  ~WarmHeap();
  WarmHeap(const WarmHeap&) = delete;
  WarmHeap& operator=(const WarmHeap&) = delete;

  // Adds about `bytes` more; the pieces held stay until the object dies.
  void add(size_t bytes);

 private:
  std::vector<void*> fences_;
};

}  // namespace korvo
