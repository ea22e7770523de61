#include "lib/shared/parallel.h"

#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace korvo {

size_t available_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<size_t>(count);
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? hardware : 1;
}

size_t worker_threads(size_t items, const char* variable) {
  size_t threads = available_cores();
  if (const char* text = variable != nullptr ? std::getenv(variable) : nullptr) {
    char* end = nullptr;
    const long long wanted = std::strtoll(text, &end, 10);
    if (end != text && *end == '\0' && wanted > 0 && static_cast<unsigned long long>(wanted) < threads) {
      threads = static_cast<size_t>(wanted);
    }
  }
  return std::max<size_t>(1, std::min(threads, items));
}

void reserve_thread_heap(size_t bytes) {
  // Pieces below the size that the allocator would map on their own, so that
  // they come from the thread's heap; at most this much in all.
  constexpr size_t kPiece = size_t{96} << 10;
  constexpr size_t kMost = size_t{48} << 20;
  std::vector<void*> pieces(std::min(bytes, kMost) / kPiece);
  for (void*& piece : pieces) {
    piece = std::malloc(kPiece);
    // Kept from being optimised away with its free.
    asm volatile("" : : "r"(piece) : "memory");
  }
  for (void* piece : pieces) std::free(piece);
}

}  // namespace korvo
