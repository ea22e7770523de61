/*
 * Decides whether and how tracing runs, from environment variables or explicit options, and
 * installs it at most once per state. Settings are parsed first, then the layers are built and
 * offered as the default subscriber, and only when that is accepted are the timing store and trace
 * writer kept in their slots. Flushing, shutdown and the timings report work on those slots, each
 * guarded by its own mutex. The free functions at the end forward to one state shared by the whole
 * process.
 */
#include "lib/tracing/setup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "lib/shared/text.h"
#include "lib/shared/utf8.h"

namespace korvo::tracing {
namespace {

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    bool valid;
    // The loop relies on utf8_decode moving i past what it has read.
    utf8_decode(s, i, valid);
    if (!valid) return false;
  }
  return true;
}

std::optional<std::string> read_env(const char* name) {
  const char* value = std::getenv(name);
  // A value that is not valid UTF-8 counts as unset, while an empty one is returned as an empty
  // string. The copy keeps the result independent of later changes to the environment.
  if (value == nullptr || !valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

void write_all_stderr(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    // write may be interrupted or take only part of the text, so the loop goes on with the rest.
    // Other errors end it silently.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

std::optional<TraceSettings> parse_trace_settings(const std::optional<std::string>& filter,
                                                  const std::optional<std::string>& output,
                                                  const std::optional<std::string>& file) {
  // No filter, or one of blanks alone, means tracing is off, whatever the other two say.
  if (!filter || trim(*filter).empty()) return std::nullopt;
  TraceSettings settings;
  std::string_view out = output ? std::string_view(*output) : "fmt";
  if (out == "fmt" || out == "stderr") {
    settings.output = TraceOutput::Fmt;
  } else if (out == "chrome-json") {
    settings.output = TraceOutput::ChromeJson;
  } else if (out == "profile") {
    settings.output = TraceOutput::Profile;
  } else {
    // The names must match exactly. An unknown or empty output turns tracing off instead of
    // falling back to "fmt"; only an absent one does that.
    return std::nullopt;
  }
  // For fmt the file stays unset even when one was given.
  if (settings.output != TraceOutput::Fmt) settings.file = file ? *file : std::string(kDefaultTraceFile);
  settings.filter = *filter;
  return settings;
}

// The class reaches the environment, the default subscriber and stderr through these hooks, so a
// state built with other hooks leaves those of the process alone.
TracingState::Hooks TracingState::process_hooks() {
  return Hooks{read_env, [](std::shared_ptr<Subscriber> s) { return set_global_default(std::move(s)); },
               write_all_stderr};
}

TracingState::TracingState(Hooks hooks) : hooks_(std::move(hooks)) {}

std::optional<TraceSettings> TracingState::trace_settings_from_env() const {
  return parse_trace_settings(hooks_.getenv("KORVO_TRACE"), hooks_.getenv("KORVO_TRACE_OUTPUT"),
                              hooks_.getenv("KORVO_TRACE_FILE"));
}

void TracingState::ensure_tracing_from_env() {
  // The variables are read on the first call only; later changes to them have no effect here.
  std::call_once(env_once_, [this] { env_settings_ = trace_settings_from_env(); });
  if (!env_settings_) return;
  install_tracing(*env_settings_);
}

bool TracingState::install_tracing(const TraceSettings& settings) {
  // The acquire load pairs with the release store below, so a caller that sees decided_ also sees
  // outcome_ and can skip the lock. Failure is remembered as well: after a first install that
  // returned false, later calls return false without trying their own settings.
  if (decided_.load(std::memory_order_acquire)) return *outcome_;
  std::lock_guard lock(install_mu_);  // a second first caller waits for the outcome
  if (!outcome_) {
    outcome_ = install_once(settings);
    decided_.store(true, std::memory_order_release);
  }
  return *outcome_;
}

// Fmt gets only the timing layer, ChromeJson only the trace file, and Profile both. Called with
// install_mu_ held and no outcome yet.
bool TracingState::install_once(const TraceSettings& settings) {
  EnvFilter filter = EnvFilter::parse_or_info(settings.filter);
  std::vector<std::unique_ptr<Layer>> layers;

  std::shared_ptr<ChromeWriter> writer;
  if (settings.output != TraceOutput::Fmt) {
    // Without its file the install fails rather than report tracing that writes nothing.
    auto created = ChromeWriter::create(settings.file.value_or(std::string(kDefaultTraceFile)));
    if (!created) return false;
    writer = std::move(created).value();
    layers.push_back(std::make_unique<ChromeLayer>(writer));
  }
  std::shared_ptr<TimingStore> store;
  if (settings.output != TraceOutput::ChromeJson) {
    store = std::make_shared<TimingStore>();
    layers.push_back(std::make_unique<SpanTimingLayer>(store));
  }
  auto stack = std::make_shared<LayeredSubscriber>(std::move(filter), std::move(layers));
  if (!hooks_.set_default(std::move(stack))) {
    // The layers were handed over with the subscriber, so the file is closed explicitly instead of
    // waiting for the last reference to go.
    if (writer) writer->finish();
    return false;
  }
  if (writer) set_chrome_flush_guard(std::move(writer));
  if (store) set_timing_store(std::move(store));
  return true;
}

bool TracingState::start_tracing(const std::optional<TraceOptions>& options) {
  std::optional<TraceSettings> settings;
  if (options) {
    // Given options replace the environment entirely. A missing filter means "trace", but one that
    // is present and blank still turns tracing off.
    settings = parse_trace_settings(options->filter ? options->filter : std::optional<std::string>("trace"),
                                    options->output, options->file);
  } else {
    // Reads the variables afresh, not the settings kept by ensure_tracing_from_env().
    settings = trace_settings_from_env();
  }
  if (!settings) return false;
  return install_tracing(*settings);
}

void TracingState::set_timing_store(std::shared_ptr<TimingStore> store) {
  std::lock_guard lock(timing_mu_);
  timing_slot_ = std::move(store);
}

void TracingState::set_chrome_flush_guard(std::shared_ptr<ChromeWriter> writer) {
  std::shared_ptr<ChromeWriter> previous;
  {
    std::lock_guard lock(chrome_mu_);
    previous = std::exchange(chrome_slot_, std::move(writer));
  }
  // Finishing waits for the writer thread, so it happens after the lock is released; otherwise
  // flush_tracing() would block for as long.
  if (previous) previous->finish();
}

void TracingState::flush_tracing() {
  std::lock_guard lock(chrome_mu_);
  // Only queues a request, so holding the lock here is brief.
  if (chrome_slot_) chrome_slot_->flush();
}

bool TracingState::shutdown_tracing() {
  std::shared_ptr<TimingStore> store;
  {
    std::lock_guard lock(timing_mu_);
    // Taking the store out under the lock means that only one caller can report it.
    // take_timings_json() empties the same slot, so whichever runs first gets the timings.
    store = std::move(timing_slot_);
    timing_slot_.reset();
  }
  if (store) {
    hooks_.write_stderr(format_timings_summary(snapshot_timings(*store)));
    return true;
  }
  std::shared_ptr<ChromeWriter> writer;
  {
    std::lock_guard lock(chrome_mu_);
    writer = std::move(chrome_slot_);
    chrome_slot_.reset();
  }
  if (!writer) return false;
  writer->finish();
  return true;
}

std::optional<std::string> TracingState::take_timings_json() {
  std::lock_guard lock(timing_mu_);
  std::shared_ptr<TimingStore> store = std::move(timing_slot_);
  timing_slot_.reset();
  if (!store) return std::nullopt;
  return timings_report_json(snapshot_timings(*store));
}

TracingState& process_tracing() {
  // Kept for the life of the process, so code that runs during static destruction can still call
  // in. The static's initialization is thread-safe.
  static TracingState* state = new TracingState(TracingState::process_hooks());  // never destroyed
  return *state;
}

std::optional<TraceSettings> trace_settings_from_env() { return process_tracing().trace_settings_from_env(); }
void ensure_tracing_from_env() { process_tracing().ensure_tracing_from_env(); }
bool install_tracing(const TraceSettings& settings) { return process_tracing().install_tracing(settings); }
bool start_tracing(const std::optional<TraceOptions>& options) { return process_tracing().start_tracing(options); }
void flush_tracing() { process_tracing().flush_tracing(); }
bool shutdown_tracing() { return process_tracing().shutdown_tracing(); }
std::optional<std::string> take_timings_json() { return process_tracing().take_timings_json(); }

}  // namespace korvo::tracing
