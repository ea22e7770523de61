// The process's tracing set-up: settings from the environment or from
// startTracing, the one install of the tracing stack as the process-wide
// default, and the hand-over of the timing store and the trace file's writer.
// The module's tracing functions are thin wrappers over the free functions.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "lib/tracing/chrome.h"
#include "lib/tracing/timing.h"
#include "lib/tracing/tracing.h"

namespace korvo::tracing {

enum class TraceOutput : uint8_t { Fmt, ChromeJson, Profile };

inline constexpr std::string_view kDefaultTraceFile = ".korvo/trace.json";

struct TraceSettings {
  TraceOutput output = TraceOutput::Fmt;
  std::optional<std::string> file;  // ChromeJson and Profile only
  std::string filter;               // as given, not trimmed
  bool operator==(const TraceSettings&) const = default;
};

// The options record of startTracing; each field may be absent.
struct TraceOptions {
  std::optional<std::string> filter;
  std::optional<std::string> output;
  std::optional<std::string> file;
};

// None means tracing stays off: no filter, a blank one, or an unknown output.
std::optional<TraceSettings> parse_trace_settings(const std::optional<std::string>& filter,
                                                  const std::optional<std::string>& output,
                                                  const std::optional<std::string>& file);

// The cells of the process-wide state. One instance serves the process
// (`process_tracing`); tests make their own with stand-ins for the outside.
class TracingState {
 public:
  struct Hooks {
    // Reads an environment variable; none when unset or not valid UTF-8.
    std::function<std::optional<std::string>(const char* name)> getenv;
    // Makes the stack the process-wide default; false when one is set already.
    std::function<bool(std::shared_ptr<Subscriber>)> set_default;
    // Writes the span summary in one write; failures are ignored.
    std::function<void(std::string_view)> write_stderr;
  };
  static Hooks process_hooks();

  explicit TracingState(Hooks hooks);

  std::optional<TraceSettings> trace_settings_from_env() const;
  void ensure_tracing_from_env();
  bool install_tracing(const TraceSettings& settings);
  // With options: their settings, "trace" standing in for an absent filter.
  // Without: the environment read afresh.
  bool start_tracing(const std::optional<TraceOptions>& options);
  void flush_tracing();
  bool shutdown_tracing();
  std::optional<std::string> take_timings_json();

  void set_timing_store(std::shared_ptr<TimingStore> store);
  void set_chrome_flush_guard(std::shared_ptr<ChromeWriter> writer);

 private:
  bool install_once(const TraceSettings& settings);

  Hooks hooks_;
  std::once_flag env_once_;
  std::optional<TraceSettings> env_settings_;
  std::mutex install_mu_;
  std::optional<bool> outcome_;  // written once, under install_mu_
  std::atomic<bool> decided_{false};
  std::mutex timing_mu_;  // taken before the store's own lock
  std::shared_ptr<TimingStore> timing_slot_;
  std::mutex chrome_mu_;  // never held with timing_mu_
  std::shared_ptr<ChromeWriter> chrome_slot_;
};

// The process's own state, never destroyed.
TracingState& process_tracing();

std::optional<TraceSettings> trace_settings_from_env();
void ensure_tracing_from_env();
bool install_tracing(const TraceSettings& settings);
bool start_tracing(const std::optional<TraceOptions>& options);
void flush_tracing();
bool shutdown_tracing();
std::optional<std::string> take_timings_json();

// One traced entry call: tracing is set up from the environment when
// the call starts, and what the call recorded is flushed when it ends, on
// every way out, after the call's own spans have closed.
class TracedCall {
 public:
  TracedCall() { ensure_tracing_from_env(); }
  ~TracedCall() { flush_tracing(); }
  TracedCall(const TracedCall&) = delete;
  TracedCall& operator=(const TracedCall&) = delete;
};

}  // namespace korvo::tracing
