/*
 * Runs produce_in_parallel with one thread, where the caller does everything, and with two and
 * eight, then checks how worker_threads picks its count. The callbacks record which worker or
 * thread ran them and what they were given. The checks after each call read those records without
 * a lock, because the call joins its threads before it returns.
 */
#include "lib/shared/parallel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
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
          // Producers run at the same time, so the set needs a lock. `consumed` needs none, as
          // only the calling thread touches it.
          std::lock_guard lock(mutex);
          workers.insert(worker);
          return i * i;
        },
        [&](size_t i, size_t&& square) {
          consumed_elsewhere = consumed_elsewhere || std::this_thread::get_id() != caller;
          EXPECT_EQ(square, i * i);
          consumed.push_back(i);
        });
    // Stops here on a wrong count. With 500 entries, each equal to its position, every index was
    // consumed exactly once.
    ASSERT_EQ(consumed.size(), 500u) << threads;
    for (size_t i = 0; i < consumed.size(); ++i) EXPECT_EQ(consumed[i], i);
    EXPECT_FALSE(consumed_elsewhere);
    // At most, not exactly: a worker that starts late may find no item left.
    EXPECT_LE(workers.size(), threads);
    // The set is ordered, so its last element is the highest worker number, and numbers run from 0
    // to threads - 1.
    EXPECT_LT(*workers.rbegin(), threads);
  }
}

TEST(ProduceInParallel, AConsumerSlowerThanTheProducersStillGetsEveryResultInOrder) {
  // Consuming takes longer than producing, so the calling thread is left no
  // time to produce and must wait for the workers' results instead.
  for (size_t threads : {2u, 8u}) {
    std::vector<size_t> consumed;
    std::atomic<size_t> produced_by_caller{0};
    produce_in_parallel<size_t>(
        300, threads,
        [&](size_t worker, size_t i) {
          // Worker 0 is the calling thread.
          if (worker == 0) ++produced_by_caller;
          return i + 1;
        },
        [&](size_t i, size_t&& value) {
          EXPECT_EQ(value, i + 1);
          consumed.push_back(i);
          std::this_thread::sleep_for(std::chrono::microseconds(100));
        });
    ASSERT_EQ(consumed.size(), 300u) << threads;
    for (size_t i = 0; i < consumed.size(); ++i) EXPECT_EQ(consumed[i], i);
    // Not zero, because ProducerShare lets the caller produce until it has timed both a production
    // and a consumption. After that, with two threads and a production time near 0, its share is
    // about 1 - 2 = -1, and it waits instead.
    EXPECT_LT(produced_by_caller, 30u) << threads;
  }
}

TEST(ProduceInParallel, WhatTheConsumerLeavesIsDestroyedOnceByItsProducerOrAtTheEnd) {
  // Each result notes where it was made and where it is destroyed; the
  // consumer takes the text out of every even one. Producing is slower than
  // consuming, so that workers come back for what was consumed.
  struct Made {
    std::thread::id producer;
    std::string text;
    std::vector<std::thread::id>* destroyed_on = nullptr;
    std::atomic<int>* destroyed = nullptr;
    Made() = default;
    // Takes the pointers away from the source, so that however often a result is moved on its way,
    // only its last holder reports a destruction.
    Made(Made&& other) noexcept
        : producer(other.producer),
          text(std::move(other.text)),
          destroyed_on(std::exchange(other.destroyed_on, nullptr)),
          destroyed(std::exchange(other.destroyed, nullptr)) {}
    ~Made() {
      // Moved-from objects have no pointers left and count for nothing.
      if (destroyed_on == nullptr) return;
      *destroyed_on = {std::this_thread::get_id(), producer};
      ++*destroyed;
    }
  };
  for (size_t threads : {1u, 2u, 8u}) {
    constexpr size_t kCount = 400;
    const std::thread::id caller = std::this_thread::get_id();
    // Both lists outlive the call and have one slot per item, so threads that destroy different
    // results write to different slots.
    std::vector<std::vector<std::thread::id>> destroyed_on(kCount);
    std::vector<std::atomic<int>> destroyed(kCount);
    size_t made_by_workers = 0;
    size_t by_producer = 0;
    produce_in_parallel<Made>(
        kCount, threads,
        [&](size_t, size_t i) {
          std::this_thread::sleep_for(std::chrono::microseconds(200));
          Made made;
          made.producer = std::this_thread::get_id();
          made.text = std::string(100, 'a' + i % 26);
          made.destroyed_on = &destroyed_on[i];
          made.destroyed = &destroyed[i];
          return made;
        },
        [&](size_t i, Made&& made) {
          // The result must still be alive here, and the moves that brought it must not have
          // counted as destructions.
          EXPECT_EQ(destroyed[i], 0);
          EXPECT_EQ(made.text, std::string(100, 'a' + i % 26));
          // `taken` frees the text at once on the calling thread. Odd results keep theirs, to be
          // freed by whoever destroys them.
          if (i % 2 == 0) std::string taken = std::move(made.text);
        });
    for (size_t i = 0; i < kCount; ++i) {
      ASSERT_EQ(destroyed[i], 1) << threads << " " << i;
      const std::thread::id on = destroyed_on[i][0];
      const std::thread::id producer = destroyed_on[i][1];
      // The caller also qualifies because it destroys, together with the result list, what the
      // workers did not come back for.
      EXPECT_TRUE(on == producer || on == caller) << threads << " " << i;
      // For the caller's own items both threads are the same, so they say nothing about results
      // handed back.
      if (producer == caller) continue;
      ++made_by_workers;
      if (on == producer) ++by_producer;
    }
    // How many a producer frees itself depends on how the threads are
    // scheduled (a loaded machine leaves more for the end); that some are is not.
    if (threads > 1) {
      // Left out for one thread, where the caller makes every item and the count stays 0.
      EXPECT_GT(by_producer, 0u) << threads << " " << made_by_workers;
    }
  }
}

TEST(ProduceInParallel, NothingToDoCallsNothing) {
  int calls = 0;
  // A count of 0 takes the path without threads, whose loop then runs no rounds.
  produce_in_parallel<int>(
      0, 4, [&](size_t, size_t) { return ++calls; }, [&](size_t, int&&) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(WorkerThreads, TheEnvironmentMayOnlyLowerTheCount) {
  const size_t cores = available_cores();
  ASSERT_GE(cores, 1u);
  // Clears a value inherited from the environment, which could lower the first counts.
  unsetenv("KORVO_TEST_THREADS");
  // With a million items the item count is not the limit, so the result shows the cores or the
  // variable alone.
  EXPECT_EQ(worker_threads(1000000, "KORVO_TEST_THREADS"), cores);
  EXPECT_EQ(worker_threads(1, "KORVO_TEST_THREADS"), 1u);
  // No items still gives one thread: the minimum is 0 and is then raised to 1.
  EXPECT_EQ(worker_threads(0, "KORVO_TEST_THREADS"), 1u);
  const struct {
    const char* text;
    size_t expected;
  } cases[] = {{"1", 1}, {"0", cores}, {"-3", cores}, {"2x", cores}, {"", cores}, {"100000", cores}};
  // Only a whole positive number below the core count takes effect. 0 and -3 are not positive, 2x
  // has a rest after its digits, and 100000 would raise the count, so all of these leave it at the
  // cores.
  for (const auto& c : cases) {
    setenv("KORVO_TEST_THREADS", c.text, 1);
    EXPECT_EQ(worker_threads(1000000, "KORVO_TEST_THREADS"), c.expected) << c.text;
  }
  unsetenv("KORVO_TEST_THREADS");
}

}  // namespace
}  // namespace korvo
