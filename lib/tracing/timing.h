// Span timings: how long spans stay entered, per span name, with the slowest
// labelled occurrences, and the two reports made from them (the text summary
// and the timings JSON).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "lib/tracing/tracing.h"

namespace korvo::tracing {

using Nanos = unsigned __int128;

// How many of the slowest labelled occurrences the reports show per name.
inline constexpr size_t kSlowestKept = 5;

struct TimingSample {
  Nanos duration = 0;
  std::string label;
  uint64_t order = 0;  // recording order within the name, for ties
};

struct SpanTiming {
  Nanos total = 0;     // saturating
  uint64_t count = 0;  // saturating
  // The kept samples, at most kSlowestKept, in no particular order: only the
  // longest can ever be reported, so a long-running process does not grow.
  std::vector<TimingSample> slowest;
  uint64_t labelled = 0;  // labelled exits seen, numbering the samples
};

struct SpanTimingSummary {
  std::string name;
  uint64_t count = 0;
  Nanos total = 0;
  std::vector<std::pair<Nanos, std::string>> slowest;  // longest first
};

class TimingStore {
 public:
  void record(std::string_view name, Nanos ns, std::optional<std::string> label);
  std::vector<SpanTimingSummary> snapshot() const;

 private:
  mutable std::mutex mu_;
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  struct NameEq {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  };
  absl::flat_hash_map<std::string, SpanTiming, NameHash, NameEq> timings_;
};

void record_span_timing(TimingStore& store, std::string_view name, Nanos ns, std::optional<std::string> label);
// Largest total first.
std::vector<SpanTimingSummary> snapshot_timings(const TimingStore& store);

std::string format_duration(Nanos ns);
std::string format_timings_summary(const std::vector<SpanTimingSummary>& summaries);
std::string timings_report_json(const std::vector<SpanTimingSummary>& summaries);

// Collects a span's label from its creation fields: the `path` field, else `id`.
class LabelVisitor {
 public:
  void record_str(std::string_view field, std::string_view text);
  void record_debug(std::string_view field, std::string_view rendering);
  void visit(Fields fields);
  std::optional<std::string> label() const;

 private:
  std::optional<std::string> path_, id_;
};

// Measures every span that passes the filter into one store.
class SpanTimingLayer : public Layer {
 public:
  explicit SpanTimingLayer(std::shared_ptr<TimingStore> store) : store_(std::move(store)) {}

  void on_new_span(SpanRecord& span, size_t slot, Fields fields) override;  // captures the label
  void on_enter(SpanRecord& span, size_t slot) override;
  void on_exit(SpanRecord& span, size_t slot) override;

 private:
  std::shared_ptr<TimingStore> store_;
};

}  // namespace korvo::tracing
