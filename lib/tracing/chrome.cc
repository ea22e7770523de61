/*
 * Records spans and events as Chrome trace JSON without doing file output on the traced threads.
 * The layer copies the fields and sends each begin, end or instant to the writer, which stamps it
 * and puts it on a queue guarded by a mutex. One background thread swaps the queue out in batches
 * and is the only one to write events to the file. Finishing refuses new messages, lets that
 * thread drain what is queued and close the array, then joins it.
 */
#include "lib/tracing/chrome.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "absl/strings/str_format.h"

namespace korvo::tracing {
namespace {

using Json = nlohmann::ordered_json;

// Small, stable thread numbers for the viewer's rows.
uint64_t current_thread_number() {
  // Relaxed order is enough because the numbers only have to be distinct. Each thread takes its
  // number on its first call, so this must run on the sending thread, not on the writer's.
  static std::atomic<uint64_t> next{1};
  thread_local uint64_t number = next.fetch_add(1, std::memory_order_relaxed);
  return number;
}

Json field_json(const OwnedField& f) {
  switch (f.kind) {
    case FieldValue::Kind::Str:
    case FieldValue::Kind::Debug: return f.text;
    case FieldValue::Kind::I64: return f.i64;
    case FieldValue::Kind::U64: return f.u64;
    // JSON has no infinity or NaN, so those become null.
    case FieldValue::Kind::F64: return std::isfinite(f.f64) ? Json(f.f64) : Json(nullptr);
    case FieldValue::Kind::Bool: return f.boolean;
  }
  return nullptr;
}

// Holds one copy of the fields for the life of the span. Each enter shares it by pointer, so a
// span entered many times is not copied again, and a queued message keeps the fields alive after
// the span is gone.
struct ChromeSpanData : LayerData {
  std::shared_ptr<const OwnedFields> args;
};

}  // namespace

OwnedFields copy_fields(Fields fields) {
  OwnedFields out;
  out.reserve(fields.size());
  for (const Field& f : fields) {
    OwnedField o;
    o.name = std::string(f.name);
    o.kind = f.value.kind();
    switch (o.kind) {
      case FieldValue::Kind::Str:
      case FieldValue::Kind::Debug: o.text = std::string(f.value.text()); break;
      case FieldValue::Kind::I64: o.i64 = f.value.i64(); break;
      case FieldValue::Kind::U64: o.u64 = f.value.u64(); break;
      case FieldValue::Kind::F64: o.f64 = f.value.f64(); break;
      case FieldValue::Kind::Bool: o.boolean = f.value.boolean(); break;
    }
    out.push_back(std::move(o));
  }
  return out;
}

Result<std::shared_ptr<ChromeWriter>> ChromeWriter::create(const std::string& path) {
  // The system would end the path at a NUL and write another file.
  if (path.find('\0') != std::string::npos) {
    return Error("cannot create the trace file: its path holds a NUL character");
  }
  std::filesystem::path p(path);
  if (p.has_parent_path()) {
    std::error_code ignored;  // the file's creation below decides
    std::filesystem::create_directories(p.parent_path(), ignored);
  }
  std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    // An empty path never reaches fopen, so errno would be stale; ENOENT stands in for it.
    int code = path.empty() ? ENOENT : errno;
    return Error(absl::StrFormat("cannot create the trace file `%s`: %s", path, std::strerror(code)));
  }
  std::shared_ptr<ChromeWriter> writer(new ChromeWriter(file));
  try {
    // The thread captures a raw pointer. A shared_ptr would keep the writer alive from its own
    // thread, and the destructor that ends the thread would never run.
    writer->thread_ = std::thread([w = writer.get()] { w->run(); });
  } catch (const std::system_error& e) {
    std::fclose(file);
    writer->file_ = nullptr;
    // Makes the destructor's finish() return at once, since no thread exists to stop.
    writer->finished_ = true;
    return Error(absl::StrFormat("cannot start the trace writer: %s", e.what()));
  }
  return writer;
}

ChromeWriter::ChromeWriter(std::FILE* file)
    : file_(file), start_(std::chrono::steady_clock::now()), pid_(static_cast<int64_t>(::getpid())) {}

ChromeWriter::~ChromeWriter() { finish(); }

void ChromeWriter::push(Message m) {
  {
    std::lock_guard lock(mu_);
    // Checked under the same lock as the queue, so nothing can be added after the writer thread
    // has seen finishing_ and taken its last batch.
    if (finishing_) return;
    queue_.push_back(std::move(m));
  }
  wake_.notify_one();
}

// Only the address of site is queued and it is read later on the writer thread, so the call site
// must outlive the writer's work.
void ChromeWriter::send(Phase phase, const Callsite& site, std::shared_ptr<const OwnedFields> args) {
  Message m;
  m.phase = phase;
  m.site = &site;
  m.tid = current_thread_number();
  m.ts = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start_).count();
  m.args = std::move(args);
  push(std::move(m));
}

void ChromeWriter::flush() {
  Message m;
  m.kind = Message::Kind::Flush;
  push(std::move(m));
}

void ChromeWriter::finish() {
  // Held until the join is over, so a second caller at the same moment returns only once the file
  // is closed.
  std::lock_guard finish_lock(finish_mu_);
  if (finished_) return;
  finished_ = true;
  {
    std::lock_guard lock(mu_);
    // Set under mu_ so that the change cannot fall between the writer's test of the condition and
    // its sleep, which would lose the wake-up.
    finishing_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void ChromeWriter::run() {
  std::fputs("[\n", file_);
  bool first = true;
  std::vector<uint64_t> named_threads;
  std::deque<Message> batch;
  for (;;) {
    bool done;
    {
      std::unique_lock lock(mu_);
      wake_.wait(lock, [&] { return finishing_ || !queue_.empty(); });
      // batch is empty here, so the swap leaves an empty queue and the slow file output happens
      // without the lock. Reading finishing_ under the same lock makes a batch with done set the
      // last one; it is still written before the loop ends.
      batch.swap(queue_);
      done = finishing_;
    }
    for (const Message& m : batch) {
      if (m.kind == Message::Kind::Flush) {
        std::fflush(file_);
      } else {
        write(m, first, named_threads);
      }
    }
    batch.clear();
    if (done) break;
  }
  std::fputs("\n]\n", file_);
  std::fclose(file_);
  file_ = nullptr;
}

void ChromeWriter::write(const Message& m, bool& first, std::vector<uint64_t>& named_threads) {
  auto emit = [&](const Json& event) {
    // The separator goes before every event but the first, so the array never ends in a comma,
    // whenever the trace stops.
    if (!first) std::fputs(",\n", file_);
    first = false;
    // Field texts may hold malformed UTF-8 (paths); they must not stop the trace.
    std::string text = event.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::fwrite(text.data(), 1, text.size(), file_);
  };
  // The first event of a thread is preceded by a metadata event that names its row.
  if (std::find(named_threads.begin(), named_threads.end(), m.tid) == named_threads.end()) {
    named_threads.push_back(m.tid);
    Json meta = Json::object();
    meta["ph"] = "M";
    meta["pid"] = pid_;
    meta["tid"] = m.tid;
    meta["name"] = "thread_name";
    meta["args"] = Json{{"name", absl::StrFormat("thread %d", m.tid)}};
    emit(meta);
  }
  Json event = Json::object();
  event["ph"] = m.phase == Phase::Begin ? "B" : m.phase == Phase::End ? "E" : "i";
  if (m.phase == Phase::Instant) event["s"] = "t";
  event["pid"] = pid_;
  event["tid"] = m.tid;
  event["ts"] = m.ts;
  event["name"] = std::string(m.site->name());
  event["cat"] = std::string(m.site->target());
  // An end event closes the latest open begin on its thread, which already carries the arguments.
  if (m.phase != Phase::End) {
    Json args = Json::object();
    if (m.args) {
      for (const OwnedField& f : *m.args) args[f.name] = field_json(f);
    }
    args[".file"] = std::string(m.site->file());
    args[".line"] = m.site->line();
    event["args"] = std::move(args);
  }
  emit(event);
}

void ChromeLayer::on_new_span(SpanRecord& span, size_t slot, Fields fields) {
  auto data = std::make_unique<ChromeSpanData>();
  data->args = std::make_shared<const OwnedFields>(copy_fields(fields));
  span.data[slot] = std::move(data);
}

void ChromeLayer::on_enter(SpanRecord& span, size_t slot) {
  auto* data = static_cast<ChromeSpanData*>(span.data[slot].get());
  writer_->send(ChromeWriter::Phase::Begin, *span.site, data ? data->args : nullptr);
}

void ChromeLayer::on_exit(SpanRecord& span, size_t slot) {
  writer_->send(ChromeWriter::Phase::End, *span.site, nullptr);
}

void ChromeLayer::on_event(const Callsite& site, Fields fields) {
  writer_->send(ChromeWriter::Phase::Instant, site, std::make_shared<const OwnedFields>(copy_fields(fields)));
}

}  // namespace korvo::tracing
