// The cost of a span on a hot path: with no subscriber, filtered out by the
// installed one, and measured by the span-timing layer. Allocations per
// iteration are counted to show that a span nobody wants allocates nothing.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "lib/tracing/setup.h"
#include "lib/tracing/tracing.h"

namespace {
std::atomic<uint64_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using korvo::tracing::Level;

// The span that extraction opens per file, in a loop standing for a hot path.
void traced_step(const std::string& path, int64_t& sink) {
  KORVO_SPAN(span, Level::Info, "extract", "extract_file", {"path", path}, {"byte_count", path.size()});
  sink += static_cast<int64_t>(path.size());
}

void measured_step(const std::string& path, int64_t& sink) {
  KORVO_SPAN(span, Level::Info, "bench", "measured_step", {"path", path});
  sink += static_cast<int64_t>(path.size());
}

// Runs `step` in the timed loop and reports the allocations it made per iteration.
template <class Step>
void run_steps(benchmark::State& state, Step step) {
  std::string path = "src/components/button.tsx";
  int64_t sink = 0;
  uint64_t before = g_allocations.load();
  for (auto _ : state) {
    step(path, sink);
    benchmark::DoNotOptimize(sink);
  }
  state.counters["allocs_per_iter"] =
      benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}

void untraced_step(const std::string& path, int64_t& sink) { sink += static_cast<int64_t>(path.size()); }

void install_once() {
  static bool installed = korvo::tracing::start_tracing(korvo::tracing::TraceOptions{"bench=info", "fmt", {}});
  if (!installed) std::abort();
}

void BM_LoopWithoutSpan(benchmark::State& state) { run_steps(state, untraced_step); }
BENCHMARK(BM_LoopWithoutSpan);

// Before any install: the call site answers no.
void BM_SpanWithNoSubscriber(benchmark::State& state) { run_steps(state, traced_step); }
BENCHMARK(BM_SpanWithNoSubscriber);

// Installed with a filter that leaves the "extract" target out.
void BM_SpanFilteredOut(benchmark::State& state) {
  install_once();
  run_steps(state, traced_step);
}
BENCHMARK(BM_SpanFilteredOut);

// Passes the filter: the span-timing layer measures it.
void BM_SpanMeasured(benchmark::State& state) {
  install_once();
  run_steps(state, measured_step);
}
BENCHMARK(BM_SpanMeasured);

}  // namespace

BENCHMARK_MAIN();
