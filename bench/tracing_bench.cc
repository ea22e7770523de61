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

void report_allocations(benchmark::State& state, uint64_t before) {
  state.counters["allocs_per_iter"] = benchmark::Counter(
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}

void BM_SpanWithNoSubscriber(benchmark::State& state) {
  std::string path = "src/components/button.tsx";
  int64_t sink = 0;
  uint64_t before = g_allocations.load();
  for (auto _ : state) {
    traced_step(path, sink);
    benchmark::DoNotOptimize(sink);
  }
  report_allocations(state, before);
}
BENCHMARK(BM_SpanWithNoSubscriber);

void BM_LoopWithoutSpan(benchmark::State& state) {
  std::string path = "src/components/button.tsx";
  int64_t sink = 0;
  for (auto _ : state) {
    sink += static_cast<int64_t>(path.size());
    benchmark::DoNotOptimize(sink);
  }
}
BENCHMARK(BM_LoopWithoutSpan);

void install_once() {
  static bool installed = korvo::tracing::start_tracing(korvo::tracing::TraceOptions{"bench=info", "fmt", {}});
  if (!installed) std::abort();
}

void BM_SpanFilteredOut(benchmark::State& state) {
  install_once();
  std::string path = "src/components/button.tsx";
  int64_t sink = 0;
  uint64_t before = g_allocations.load();
  for (auto _ : state) {
    traced_step(path, sink);
    benchmark::DoNotOptimize(sink);
  }
  report_allocations(state, before);
}
BENCHMARK(BM_SpanFilteredOut);

void BM_SpanMeasured(benchmark::State& state) {
  install_once();
  std::string path = "src/components/button.tsx";
  int64_t sink = 0;
  uint64_t before = g_allocations.load();
  for (auto _ : state) {
    measured_step(path, sink);
    benchmark::DoNotOptimize(sink);
  }
  report_allocations(state, before);
}
BENCHMARK(BM_SpanMeasured);

}  // namespace

BENCHMARK_MAIN();
