// Work of one synchronous call spread over the cores: how many threads the
// process may use, and an ordered hand-over from worker threads to the
// calling thread, which consumes every result in index order.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace korvo {

// The cores this process may run on (its affinity mask), at least 1.
size_t available_cores();

// Lowers the number of threads every call that spreads its work over cores
// uses; 1 keeps the work on the calling thread alone.
inline constexpr const char* kThreadsVariable = "KORVO_THREADS";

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

// How much of the calling thread's time production may take while the
// thread also consumes everything: with T threads taking t per item to produce
// and c per item to consume, a balanced run leaves it 1 - T·c/(t + c) of its
// time, judged from what its own items took so far. Producing more would make
// the other threads' results wait for it.
class ProducerShare {
 public:
  explicit ProducerShare(size_t threads) : threads_(static_cast<double>(threads)) {}

  bool may_produce() const {
    if (produced_ == 0 || consumed_ == 0) return true;
    const double t = produce_ns_ / produced_;
    const double c = consume_ns_ / consumed_;
    const double share = 1.0 - threads_ * c / (t + c);
    return produce_ns_ <= share * nanoseconds_since(start_);
  }
  template <class Fn>
  void produce(Fn&& fn) {
    produce_ns_ += timed(fn);
    ++produced_;
  }
  template <class Fn>
  void consume(Fn&& fn) {
    consume_ns_ += timed(fn);
    ++consumed_;
  }

 private:
  using Clock = std::chrono::steady_clock;
  static double nanoseconds_since(Clock::time_point start) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
  }
  template <class Fn>
  static double timed(Fn&& fn) {
    const Clock::time_point start = Clock::now();
    fn();
    return nanoseconds_since(start);
  }

  double threads_;
  Clock::time_point start_ = Clock::now();
  double produce_ns_ = 0;
  double consume_ns_ = 0;
  double produced_ = 0;
  double consumed_ = 0;
};

// The end of a list of item numbers.
inline constexpr size_t kNoItem = static_cast<size_t>(-1);
// The head of a list that one thread pushes onto and another takes whole.
struct alignas(64) ReturnedItems {
  std::atomic<size_t> head{kNoItem};
};

// Runs `produce(worker, i)` for every i below `count` on `threads - 1` worker
// threads and the calling thread (worker 0; the others are 1 to threads - 1),
// and `consume(i, result)` on the calling thread only, strictly in index
// order, each as soon as its result and all before it are there. While the
// next result is not ready the calling thread produces further ones itself,
// as far as its ProducerShare allows and never in the last rounds, so that no
// production of its own holds back the results that come in meanwhile.
// What `consume` leaves of a result (it may move parts out) is destroyed by
// the thread that produced it, at that thread's next item: memory goes back
// to the heap it came from, without the calling thread's time or a lock
// shared with the producer's allocations.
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
  // Set once results[i] is there; no lock, which every thread would take
  // once per item.
  std::vector<std::atomic<uint8_t>> done(count);
  std::vector<uint32_t> producer(count);
  // The consumed results each worker is to destroy: a list per worker that
  // the calling thread pushes onto and the worker takes whole, linked through
  // `returned_next`. No lock: a thread that waits on one loses its core on a
  // busy machine.
  std::vector<size_t> returned_next(count, kNoItem);
  std::vector<ReturnedItems> returned(threads);

  // Takes the next unclaimed index and produces it; false when none is left.
  auto produce_one = [&](size_t worker) -> bool {
    for (size_t j = returned[worker].head.exchange(kNoItem, std::memory_order_acquire); j != kNoItem;) {
      const size_t after = returned_next[j];
      results[j].reset();
      j = after;
    }
    const size_t i = next.fetch_add(1, std::memory_order_relaxed);
    if (i >= count) return false;
    results[i].emplace(produce(worker, i));
    producer[i] = static_cast<uint32_t>(worker);
    done[i].store(1, std::memory_order_release);
    done[i].notify_one();
    return true;
  };

  std::vector<std::thread> workers;
  workers.reserve(threads - 1);
  for (size_t t = 1; t < threads; ++t) {
    // A thread the system refuses leaves its share to the others.
    try {
      workers.emplace_back([&, t] {
        while (produce_one(t)) {
        }
      });
    } catch (const std::system_error&) {
      break;
    }
  }
  const size_t last_rounds = 2 * workers.size();
  ProducerShare share(workers.size() + 1);
  for (size_t i = 0; i < count; ++i) {
    while (done[i].load(std::memory_order_acquire) == 0) {
      // Without workers the calling thread produces everything itself.
      const bool leave_to_workers =
          !workers.empty() && (next.load(std::memory_order_relaxed) + last_rounds >= count || !share.may_produce());
      if (leave_to_workers) {
        done[i].wait(0, std::memory_order_acquire);
        break;
      }
      share.produce([&] { produce_one(0); });
    }
    share.consume([&] { consume(i, std::move(*results[i])); });
    if (producer[i] == 0) {
      results[i].reset();
    } else {
      std::atomic<size_t>& head = returned[producer[i]].head;
      size_t first = head.load(std::memory_order_relaxed);
      do {
        returned_next[i] = first;
      } while (!head.compare_exchange_weak(first, i, std::memory_order_release, std::memory_order_relaxed));
    }
  }
  for (std::thread& worker : workers) worker.join();
  // What the workers did not come back for goes with `results`.
}

}  // namespace korvo
