#include "lib/project/atom_snapshot.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "lib/project/test_support.h"

namespace korvo::project::testing {
namespace {

// Indexes filled, thinned and filled again on several threads at once, past
// the room of one block: every node keeps its own atom and count, and no two
// live nodes share room, whichever thread freed the room last.
TEST(AtomIndexNodes, StayApartAcrossThreadsBlocksAndReuse) {
  constexpr int kThreads = 4;
  constexpr int kAtoms = 3000;
  std::vector<AtomCounts> indexes(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&indexes, t] {
      AtomCounts& index = indexes[t];
      for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < kAtoms; ++i) {
          index.try_emplace(atom("t" + std::to_string(t), std::to_string(i)), static_cast<uint32_t>(i + 1));
        }
        // Every other atom leaves; the next round takes the freed room again.
        for (int i = round % 2; i < kAtoms; i += 2) index.erase(atom("t" + std::to_string(t), std::to_string(i)));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  absl::flat_hash_set<const void*> nodes;
  for (int t = 0; t < kThreads; ++t) {
    // The last round kept the even atoms gone and the odd ones in.
    ASSERT_EQ(indexes[t].size(), size_t{kAtoms / 2});
    for (const auto& node : indexes[t]) {
      EXPECT_TRUE(nodes.insert(&node).second);
      const int i = std::stoi(std::string(node.first.value.text()));
      EXPECT_EQ(node.first.property, "t" + std::to_string(t));
      EXPECT_EQ(i % 2, 1);
      EXPECT_EQ(node.second, static_cast<uint32_t>(i + 1));
    }
  }
  // A copy has nodes of its own, equal to the first index's.
  const AtomCounts copy = indexes[0];
  EXPECT_EQ(copy, indexes[0]);
  for (const auto& node : copy) EXPECT_TRUE(nodes.insert(&node).second);
}

}  // namespace
}  // namespace korvo::project::testing
