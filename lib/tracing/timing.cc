/*
 * Turns entered and left spans into per-name totals and renders them. The layer fixes a span's
 * label at creation, starts a clock on enter, and on exit hands the elapsed time to the store,
 * which adds it up under its mutex. A snapshot copies the figures out, sorted, and both reports
 * work on such a copy without touching the store. Sums of time stop at the largest value instead
 * of wrapping.
 */
#include "lib/tracing/timing.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

#include "absl/strings/str_cat.h"

namespace korvo::tracing {
namespace {

constexpr Nanos kNanosMax = ~Nanos{0};

// The test subtracts so that it cannot wrap itself: with a five below the maximum and b = 10, a
// exceeds kNanosMax - 10 and the result is the maximum.
Nanos add_saturating(Nanos a, Nanos b) { return a > kNanosMax - b ? kNanosMax : a + b; }

// std::to_string has no overload for a 128-bit integer. The lowest digit comes first, so 305 is
// gathered as "503" and then reversed; zero is answered apart, as the loop would give no digit.
std::string nanos_to_string(Nanos ns) {
  if (ns == 0) return "0";
  std::string digits;
  while (ns > 0) {
    digits += static_cast<char>('0' + static_cast<int>(ns % 10));
    ns /= 10;
  }
  std::reverse(digits.begin(), digits.end());
  return digits;
}

double nanos_to_ms(Nanos ns) { return static_cast<double>(ns) / 1'000'000.0; }

// Counts the bytes that do not continue a UTF-8 character (10xxxxxx), so the two bytes of "é"
// count as one.
size_t count_chars(std::string_view text) {
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The first `n` characters of a UTF-8 text.
std::string_view first_chars(std::string_view text, size_t n) {
  size_t seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // Cuts at the first byte of character n + 1, so no character is split; a text of n or fewer
      // is returned whole.
      if (seen == n) return text.substr(0, i);
      ++seen;
    }
  }
  return text;
}

void pad_left(std::string& out, std::string_view text, size_t width) {
  size_t n = count_chars(text);
  // Both are unsigned: without the test, a text wider than the column would wrap the difference to
  // a huge count. Such a text is added uncut.
  if (n < width) out.append(width - n, ' ');
  out += text;
}

void pad_right(std::string& out, std::string_view text, size_t width) {
  out += text;
  size_t n = count_chars(text);
  if (n < width) out.append(width - n, ' ');
}

struct TimingData : LayerData {
  std::optional<std::string> label;
  std::optional<std::chrono::steady_clock::time_point> start;
};

}  // namespace

void TimingStore::record(std::string_view name, Nanos ns, std::optional<std::string> label) {
  std::lock_guard lock(mu_);
  auto it = timings_.find(name);
  // The lookup takes the view as it is; a string is built just for a name not seen before. No
  // insertion follows under this lock, so the reference t stays valid.
  if (it == timings_.end()) it = timings_.emplace(std::string(name), SpanTiming{}).first;
  SpanTiming& t = it->second;
  t.total = add_saturating(t.total, ns);
  if (t.count != std::numeric_limits<uint64_t>::max()) ++t.count;
  // Occurrences without a label are in the total and the count but take no sample place and no
  // order number.
  if (!label) return;
  uint64_t order = t.labelled++;
  if (t.slowest.size() < kSlowestKept) {
    t.slowest.push_back(TimingSample{ns, std::move(*label), order});
    return;
  }
  // The weakest kept sample: the shortest, and of equal ones the latest.
  auto weakest = std::min_element(t.slowest.begin(), t.slowest.end(), [](const TimingSample& a, const TimingSample& b) {
    return a.duration != b.duration ? a.duration < b.duration : a.order > b.order;
  });
  // A later sample only displaces a strictly shorter one: ties keep the earlier.
  if (ns > weakest->duration) *weakest = TimingSample{ns, std::move(*label), order};
}

std::vector<SpanTimingSummary> TimingStore::snapshot() const {
  std::vector<SpanTimingSummary> out;
  std::lock_guard lock(mu_);
  out.reserve(timings_.size());
  for (const auto& [name, t] : timings_) {
    std::vector<TimingSample> samples = t.slowest;
    std::sort(samples.begin(), samples.end(), [](const TimingSample& a, const TimingSample& b) {
      return a.duration != b.duration ? a.duration > b.duration : a.order < b.order;
    });
    SpanTimingSummary s;
    s.name = name;
    s.count = t.count;
    s.total = t.total;
    for (TimingSample& sample : samples) s.slowest.emplace_back(sample.duration, std::move(sample.label));
    out.push_back(std::move(s));
  }
  // Names of equal total stay in the hash map's order, which is not fixed.
  std::stable_sort(out.begin(), out.end(),
                   [](const SpanTimingSummary& a, const SpanTimingSummary& b) { return a.total > b.total; });
  return out;
}

void record_span_timing(TimingStore& store, std::string_view name, Nanos ns, std::optional<std::string> label) {
  store.record(name, ns, std::move(label));
}

std::vector<SpanTimingSummary> snapshot_timings(const TimingStore& store) { return store.snapshot(); }

std::string format_duration(Nanos ns) {
  if (ns < 1'000) return nanos_to_string(ns) + "ns";
  const char* unit;
  double divisor;
  // The unit follows from the unrounded value, so 999'999 ns stays in us and prints as
  // "1000.00us".
  if (ns < 1'000'000) {
    unit = "us";
    divisor = 1e3;
  } else if (ns < 1'000'000'000) {
    unit = "ms";
    divisor = 1e6;
  } else {
    unit = "s";
    divisor = 1e9;
  }
  // printf rounds the double's exact value to nearest, ties to even.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f%s", static_cast<double>(ns) / divisor, unit);
  return buf;
}

std::string format_timings_summary(const std::vector<SpanTimingSummary>& summaries) {
  uint64_t spans = 0;
  Nanos time = 0;
  for (const SpanTimingSummary& s : summaries) {
    spans += s.count;  // wraps, as the report says
    time = add_saturating(time, s.total);
  }
  std::string out = "trace summary\n";
  absl::StrAppend(&out, "total spans: ", spans, "\n");
  absl::StrAppend(&out, "total span time: ", format_duration(time), "\n");
  if (summaries.empty()) {
    out += "\nno spans recorded\n";
    return out;
  }
  out += '\n';
  pad_right(out, "span", 32);
  pad_left(out, "count", 10);
  pad_left(out, "total", 14);
  out += '\n';
  // 32 + 10 + 14, the widths of the three columns.
  out.append(56, '-');
  out += '\n';
  constexpr size_t kRows = 20;
  for (size_t k = 0; k < summaries.size() && k < kRows; ++k) {
    const SpanTimingSummary& s = summaries[k];
    // 29 characters and three dots fill the column exactly; a name of 32 still fits whole.
    if (count_chars(s.name) > 32) {
      std::string cut(first_chars(s.name, 29));
      cut += "...";
      pad_right(out, cut, 32);
    } else {
      pad_right(out, s.name, 32);
    }
    pad_left(out, absl::StrCat(s.count), 10);
    pad_left(out, format_duration(s.total), 14);
    out += '\n';
  }
  if (summaries.size() > kRows) absl::StrAppend(&out, "... ", summaries.size() - kRows, " more spans omitted\n");
  return out;
}

// Lists every summary, unlike the text table, and writes the members in insertion order, which
// ordered_json preserves.
std::string timings_report_json(const std::vector<SpanTimingSummary>& summaries) {
  using Json = nlohmann::ordered_json;
  uint64_t spans = 0;
  Nanos time = 0;
  Json list = Json::array();
  for (const SpanTimingSummary& s : summaries) {
    spans += s.count;
    time = add_saturating(time, s.total);
    Json slowest = Json::array();
    for (const auto& [ns, label] : s.slowest) {
      Json sample = Json::object();
      sample["label"] = label;
      sample["ms"] = nanos_to_ms(ns);
      slowest.push_back(std::move(sample));
    }
    Json entry = Json::object();
    entry["name"] = s.name;
    entry["count"] = s.count;
    entry["totalMs"] = nanos_to_ms(s.total);
    entry["slowest"] = std::move(slowest);
    list.push_back(std::move(entry));
  }
  Json report = Json::object();
  report["totalSpans"] = spans;
  report["totalTimeMs"] = nanos_to_ms(time);
  report["spans"] = std::move(list);
  // Labels are paths: a malformed byte must not fail the report.
  return report.dump(2, ' ', false, Json::error_handler_t::replace);
}

// A string overwrites what is there, so the last one wins, also over an earlier debug rendering;
// record_debug below fills only an empty slot.
void LabelVisitor::record_str(std::string_view field, std::string_view text) {
  if (field == "path") {
    path_ = std::string(text);
  } else if (field == "id") {
    id_ = std::string(text);
  }
}

void LabelVisitor::record_debug(std::string_view field, std::string_view rendering) {
  std::optional<std::string>* slot = field == "path" ? &path_ : field == "id" ? &id_ : nullptr;
  if (slot == nullptr || slot->has_value()) return;
  // Removes one pair of quotes and leaves escapes inside alone. The size test keeps a lone quote,
  // which is both front and back, from counting as a pair.
  if (rendering.size() >= 2 && rendering.front() == '"' && rendering.back() == '"') {
    rendering = rendering.substr(1, rendering.size() - 2);
  }
  *slot = std::string(rendering);
}

void LabelVisitor::visit(Fields fields) {
  for (const Field& f : fields) {
    if (f.name != "path" && f.name != "id") continue;
    if (f.value.kind() == FieldValue::Kind::Str) {
      record_str(f.name, f.value.text());
    } else {
      record_debug(f.name, f.value.render_debug());
    }
  }
}

std::optional<std::string> LabelVisitor::label() const { return path_ ? path_ : id_; }

void SpanTimingLayer::on_new_span(SpanRecord& span, size_t slot, Fields fields) {
  LabelVisitor visitor;
  visitor.visit(fields);
  auto data = std::make_unique<TimingData>();
  data->label = visitor.label();
  span.data[slot] = std::move(data);
}

void SpanTimingLayer::on_enter(SpanRecord& span, size_t slot) {
  if (auto* data = static_cast<TimingData*>(span.data[slot].get())) data->start = std::chrono::steady_clock::now();
}

void SpanTimingLayer::on_exit(SpanRecord& span, size_t slot) {
  auto* data = static_cast<TimingData*>(span.data[slot].get());
  if (data == nullptr || !data->start) return;
  // Read before the store is called, so waiting for its lock does not count for this span.
  auto elapsed = std::chrono::steady_clock::now() - *data->start;
  // Without this a second exit would record again from the old start.
  data->start.reset();
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
  // A negative count would become a huge unsigned value, so it is taken as 0. The label is copied
  // because the span may be entered again, each enter and exit being one occurrence.
  store_->record(span.site->name(), static_cast<Nanos>(ns < 0 ? 0 : ns), data->label);
}

}  // namespace korvo::tracing
