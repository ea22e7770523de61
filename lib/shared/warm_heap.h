// Heap pages that a call is about to fill, mapped in bulk beforehand.
#pragma once

#include <cstddef>
#include <vector>

namespace korvo {

// Room on the calling thread's heap for the allocations that follow, its
// pages mapped by one request per run of pieces instead of one fault per page
// on first write, which costs several times more. The room goes back to the
// allocator at once; one piece above each addition is held until the object
// dies, so that the allocator does not first hand the room back to the
// system. Best effort: where a request fails, the pages fault as they would.
class WarmHeap {
 public:
  WarmHeap() = default;
  ~WarmHeap();
  WarmHeap(const WarmHeap&) = delete;
  WarmHeap& operator=(const WarmHeap&) = delete;

  // Adds room for about `bytes`, at most 64 MiB a call.
  void add(size_t bytes);

 private:
  std::vector<void*> fences_;
};

}  // namespace korvo
