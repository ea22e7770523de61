// The Chrome trace-event writer: spans become begin and end events each time
// they are entered and exited on their thread, events become instant events,
// written as a JSON array by a thread of its own fed over a queue.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lib/shared/result.h"
#include "lib/tracing/tracing.h"

namespace korvo::tracing {

// A field copied out of the span so that the writer thread can print it later.
struct OwnedField {
  std::string name;
  FieldValue::Kind kind = FieldValue::Kind::Str;
  std::string text;
  int64_t i64 = 0;
  uint64_t u64 = 0;
  double f64 = 0;
  bool boolean = false;
};
using OwnedFields = std::vector<OwnedField>;

OwnedFields copy_fields(Fields fields);

class ChromeWriter {
 public:
  // Creates (or truncates) the trace file, its missing folders first, and
  // starts the writer thread; fails when the file cannot be created.
  static Result<std::shared_ptr<ChromeWriter>> create(const std::string& path);
  ~ChromeWriter();  // finishes the file
  ChromeWriter(const ChromeWriter&) = delete;
  ChromeWriter& operator=(const ChromeWriter&) = delete;

  enum class Phase : uint8_t { Begin, End, Instant };
  // Queues one event, stamped now on the calling thread; ignored once finished.
  void send(Phase phase, const Callsite& site, std::shared_ptr<const OwnedFields> args);
  // Asks the writer to write out what it has; does not wait.
  void flush();
  // Writes what remains, completes and closes the file, and waits for the
  // writer thread to end. Later calls do nothing.
  void finish();

 private:
  struct Message {
    enum class Kind : uint8_t { Event, Flush } kind = Kind::Event;
    Phase phase = Phase::Begin;
    const Callsite* site = nullptr;
    uint64_t tid = 0;
    double ts = 0;  // microseconds since the writer started
    std::shared_ptr<const OwnedFields> args;
  };

  explicit ChromeWriter(std::FILE* file);
  void run();
  void write(const Message& m, bool& first, std::vector<uint64_t>& named_threads);
  void push(Message m);

  std::FILE* file_;
  const std::chrono::steady_clock::time_point start_;
  const int64_t pid_;
  std::mutex mu_;
  std::condition_variable wake_;
  std::deque<Message> queue_;
  bool finishing_ = false;
  bool finished_ = false;  // guarded by finish_mu_
  std::mutex finish_mu_;
  std::thread thread_;
};

// The layer that feeds a ChromeWriter.
class ChromeLayer : public Layer {
 public:
  explicit ChromeLayer(std::shared_ptr<ChromeWriter> writer) : writer_(std::move(writer)) {}

  void on_new_span(SpanRecord& span, size_t slot, Fields fields) override;
  void on_enter(SpanRecord& span, size_t slot) override;
  void on_exit(SpanRecord& span, size_t slot) override;
  void on_event(const Callsite& site, Fields fields) override;

 private:
  std::shared_ptr<ChromeWriter> writer_;
};

}  // namespace korvo::tracing
