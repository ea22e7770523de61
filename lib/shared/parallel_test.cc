#include "lib/shared/parallel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <set>
#include <thread>

namespace korvo {
namespace {

TEST(ProduceInParallel, ConsumesEveryResultInOrderOnTheCallingThread) {
  for (size_t threads : {1u, 2u, 8u}) {
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<size_t> consumed;
    std::set<size_t> workers;
    std::mutex mutex;
    bool consumed_elsewhere = false;
    produce_in_parallel<size_t>(
        500, threads,
        [&](size_t worker, size_t i) {
          std::lock_guard lock(mutex);
          workers.insert(worker);
          return i * i;
        },
        [&](size_t i, size_t&& square) {
          consumed_elsewhere = consumed_elsewhere || std::this_thread::get_id() != caller;
          EXPECT_EQ(square, i * i);
          consumed.push_back(i);
        });
    ASSERT_EQ(consumed.size(), 500u) << threads;
    for (size_t i = 0; i < consumed.size(); ++i) EXPECT_EQ(consumed[i], i);
    EXPECT_FALSE(consumed_elsewhere);
    EXPECT_LE(workers.size(), threads);
    EXPECT_LT(*workers.rbegin(), threads);
  }
}

TEST(ProduceInParallel, NothingToDoCallsNothing) {
  int calls = 0;
  produce_in_parallel<int>(
      0, 4, [&](size_t, size_t) { return ++calls; }, [&](size_t, int&&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(WorkerThreads, TheEnvironmentMayOnlyLowerTheCount) {
  const size_t cores = available_cores();
  ASSERT_GE(cores, 1u);
  unsetenv("KORVO_TEST_THREADS");
  EXPECT_EQ(worker_threads(1000000, "KORVO_TEST_THREADS"), cores);
  EXPECT_EQ(worker_threads(1, "KORVO_TEST_THREADS"), 1u);
  EXPECT_EQ(worker_threads(0, "KORVO_TEST_THREADS"), 1u);
  const struct {
    const char* text;
    size_t expected;
  } cases[] = {{"1", 1}, {"0", cores}, {"-3", cores}, {"2x", cores}, {"", cores}, {"100000", cores}};
  for (const auto& c : cases) {
    setenv("KORVO_TEST_THREADS", c.text, 1);
    EXPECT_EQ(worker_threads(1000000, "KORVO_TEST_THREADS"), c.expected) << c.text;
  }
  unsetenv("KORVO_TEST_THREADS");
}

}  // namespace
}  // namespace korvo
