#include "lib/shared/warm_heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace korvo {
namespace {

TEST(WarmHeap, ServesLaterAllocationsAndBoundsWhatItTakes) {
  std::vector<std::unique_ptr<char[]>> kept;
  {
    WarmHeap warm;
    warm.add(0);
    warm.add(size_t{3} << 20);
    // Far past any heap: taken only up to its bound, so this returns at once.
    warm.add(size_t{1} << 40);
    for (int i = 0; i < 2000; ++i) {
      kept.push_back(std::make_unique<char[]>(2300));
      std::memset(kept.back().get(), i & 0xff, 2300);
    }
  }
  // What was allocated while it lived stays valid after it is gone.
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(kept[i][2299], static_cast<char>(i & 0xff));
}

}  // namespace
}  // namespace korvo
