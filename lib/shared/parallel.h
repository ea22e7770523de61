// Work of one synchronous call spread over the cores: how many threads the
// process may use, and ordered hand-overs of results, either to the calling
// thread or to whichever thread is free to merge them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace korvo {

// The cores this process may run on (its affinity mask), at least 1.
size_t available_cores();

// The number of threads for `items` pieces of work: the cores, lowered by the
// environment variable `variable` when it holds a smaller positive number,
// and never more than the items.
size_t worker_threads(size_t items, const char* variable);

// Makes the calling thread's heap ready to hand out about `bytes` without
// growing it step by step. A new thread's heap grows a page at a time, and
// every step takes a lock that all threads of the process share, so that
// threads filling their heaps at once wait on each other; one request for
// the whole lets the heap grow once. The memory is given back at once: only
// the room stays, and pages are taken as they are written.
void reserve_thread_heap(size_t bytes);

// Runs `work(t)` on a new thread for each t from 1 to `threads - 1`. A thread
// the system refuses leaves its share to the others.
template <class Work>
std::vector<std::thread> start_workers(size_t threads, const Work& work) {
  std::vector<std::thread> workers;
  workers.reserve(threads - 1);
  for (size_t t = 1; t < threads; ++t) {
    try {
      workers.emplace_back(work, t);
    } catch (const std::system_error&) {
      break;
    }
  }
  return workers;
}

// Runs `produce(worker, i)` for every i below `count` on `threads - 1` worker
// threads and the calling thread (worker 0; the others are 1 to threads - 1),
// and `consume(i, result)` on the calling thread only, strictly in index
// order, each as soon as its result and all before it are there. While the
// next result is not ready the calling thread produces further ones itself.
// `produce` must be safe to run concurrently.
template <class Result>
void produce_in_parallel(size_t count, size_t threads, const std::function<Result(size_t, size_t)>& produce,
                         const std::function<void(size_t, Result&&)>& consume) {
  if (threads <= 1 || count <= 1) {
    for (size_t i = 0; i < count; ++i) consume(i, produce(0, i));
    return;
  }
  std::vector<std::optional<Result>> results(count);
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable ready;
  std::vector<char> done(count, 0);  // guarded by `mutex`

  // Takes the next unclaimed index and produces it; false when none is left.
  auto produce_one = [&](size_t worker) -> bool {
    const size_t i = next.fetch_add(1, std::memory_order_relaxed);
    if (i >= count) return false;
    Result value = produce(worker, i);
    {
      std::lock_guard lock(mutex);
      results[i].emplace(std::move(value));
      done[i] = 1;
    }
    ready.notify_one();
    return true;
  };

  std::vector<std::thread> workers = start_workers(threads, [&](size_t t) {
    while (produce_one(t)) {
    }
  });
  for (size_t i = 0; i < count; ++i) {
    for (;;) {
      {
        std::unique_lock lock(mutex);
        if (done[i]) break;
        if (next.load(std::memory_order_relaxed) >= count) {
          ready.wait(lock, [&] { return done[i] != 0; });
          break;
        }
      }
      produce_one(0);
    }
    Result value = std::move(*results[i]);
    results[i].reset();
    consume(i, std::move(value));
  }
  for (std::thread& worker : workers) worker.join();
}

// Runs `produce(worker, i)` for every i below `count` on `threads` threads
// (the calling thread is worker 0) and `merge(i, result)` strictly in index
// order, never two at once, on whichever thread delivered the result it was
// waiting for. No thread waits to merge: a result that finds the merge taken
// is left for the merging thread, so a merge costlier than one thread's
// production never holds the others back, and one cheaper runs beside it.
// `produce` must be safe to run concurrently; `merge` may touch what no
// `produce` reads.
template <class Result>
void produce_and_merge_in_parallel(size_t count, size_t threads,
                                   const std::function<Result(size_t, size_t)>& produce,
                                   const std::function<void(size_t, Result&&)>& merge) {
  if (threads <= 1 || count <= 1) {
    for (size_t i = 0; i < count; ++i) merge(i, produce(0, i));
    return;
  }
  std::vector<std::optional<Result>> results(count);
  std::atomic<size_t> next{0};
  std::mutex mutex;
  std::condition_variable all_merged;
  // Guarded by `mutex`.
  std::vector<char> done(count, 0);
  size_t merged = 0;
  bool merging = false;

  auto deliver = [&](size_t i, Result&& value) {
    results[i].emplace(std::move(value));
    std::unique_lock lock(mutex);
    done[i] = 1;
    if (merging) return;
    merging = true;
    while (merged < count && done[merged]) {
      const size_t at = merged;
      lock.unlock();
      Result ready = std::move(*results[at]);
      results[at].reset();
      merge(at, std::move(ready));
      lock.lock();
      ++merged;
    }
    merging = false;
    if (merged == count) all_merged.notify_all();
  };
  auto work = [&](size_t worker) {
    for (size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) deliver(i, produce(worker, i));
  };

  std::vector<std::thread> workers = start_workers(threads, work);
  work(0);
  {
    std::unique_lock lock(mutex);
    all_merged.wait(lock, [&] { return merged == count; });
  }
  for (std::thread& worker : workers) worker.join();
}

}  // namespace korvo
