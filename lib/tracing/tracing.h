// A structured tracing facility: spans and events with a static name, target,
// level and fields, a process-wide subscriber built from a filter and layers.
//
//   KORVO_SPAN(span, korvo::tracing::Level::Info, "extract", "extract", {"path", path});
//
// opens a span named "extract" in target "extract", entered until the end of
// the scope. While no subscriber wants the call site, this costs one relaxed
// atomic load and a branch: no allocation, no clock read, no field evaluated.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "lib/shared/result.h"

namespace korvo::tracing {

// Lower is more severe; a filter at a level enables that level and every more severe one.
enum class Level : uint8_t { Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

std::string_view level_name(Level level);

enum class CallsiteKind : uint8_t { Span, Event };

// The static description of one place in the code that opens spans or emits
// events. Declared `static constinit` by the macros; lives for the process.
class Callsite {
 public:
  constexpr Callsite(CallsiteKind kind, const char* name, const char* target, Level level, const char* file,
                     uint32_t line)
      : name_(name), target_(target), file_(file), line_(line), level_(level), kind_(kind) {}
  Callsite(const Callsite&) = delete;
  Callsite& operator=(const Callsite&) = delete;

  // Whether the process-wide subscriber wants this call site.
  bool enabled() const {
    uint8_t s = interest_.load(std::memory_order_relaxed);
    if (s == kNever) [[likely]]
      return false;
    return s == kAlways || register_and_ask();
  }

  std::string_view name() const { return name_; }
  std::string_view target() const { return target_; }
  std::string_view file() const { return file_; }
  uint32_t line() const { return line_; }
  Level level() const { return level_; }
  CallsiteKind kind() const { return kind_; }

 private:
  friend class CallsiteRegistry;
  static constexpr uint8_t kNever = 0, kAlways = 1, kUnregistered = 2;
  bool register_and_ask() const;

  const char* name_;
  const char* target_;
  const char* file_;
  uint32_t line_;
  Level level_;
  CallsiteKind kind_;
  mutable std::atomic<uint8_t> interest_{kUnregistered};
  mutable const Callsite* next_ = nullptr;
};

// A field value; texts are borrowed for the duration of the call that takes them.
class FieldValue {
 public:
  enum class Kind : uint8_t { Str, I64, U64, F64, Bool, Debug };

  FieldValue(std::string_view s) : kind_(Kind::Str), text_(s) {}    // NOLINT: implicit by design
  FieldValue(const std::string& s) : kind_(Kind::Str), text_(s) {}  // NOLINT
  FieldValue(const char* s) : kind_(Kind::Str), text_(s) {}         // NOLINT
  FieldValue(bool b) : kind_(Kind::Bool), b_(b) {}                  // NOLINT
  FieldValue(double d) : kind_(Kind::F64), f_(d) {}                 // NOLINT
  FieldValue(float d) : kind_(Kind::F64), f_(d) {}                  // NOLINT
  template <class T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
  FieldValue(T v) {  // NOLINT
    if constexpr (std::is_signed_v<T>) {
      kind_ = Kind::I64;
      i_ = static_cast<int64_t>(v);
    } else {
      kind_ = Kind::U64;
      u_ = static_cast<uint64_t>(v);
    }
  }
  // A value recorded through its debug rendering (a quoted text stays quoted).
  static FieldValue debug(std::string_view rendering) {
    FieldValue v(rendering);
    v.kind_ = Kind::Debug;
    return v;
  }

  Kind kind() const { return kind_; }
  std::string_view text() const { return text_; }  // Str and Debug
  int64_t i64() const { return i_; }
  uint64_t u64() const { return u_; }
  double f64() const { return f_; }
  bool boolean() const { return b_; }
  // The debug rendering: texts quoted and escaped, numbers and booleans as printed.
  std::string render_debug() const;

 private:
  Kind kind_ = Kind::Bool;
  std::string_view text_;
  union {
    int64_t i_;
    uint64_t u_;
    double f_;
    bool b_ = false;
  };
};

struct Field {
  std::string_view name;
  FieldValue value;
};

using Fields = std::initializer_list<Field>;

// Per-span data that one layer keeps in a span for its lifetime.
class LayerData {
 public:
  virtual ~LayerData() = default;
};

class Subscriber;

// A live span as the subscriber and its layers see it.
struct SpanRecord {
  const Callsite* site = nullptr;
  Subscriber* subscriber = nullptr;
  uint64_t id = 0;
  std::vector<std::unique_ptr<LayerData>> data;  // one slot per layer
};

// What receives spans and events; the process has at most one default.
class Subscriber {
 public:
  virtual ~Subscriber() = default;
  virtual bool enabled(const Callsite& site) const = 0;
  virtual void new_span(SpanRecord& span, Fields fields) = 0;
  virtual void enter(SpanRecord& span) = 0;
  virtual void exit(SpanRecord& span) = 0;
  virtual void close(SpanRecord& span) = 0;
  virtual void event(const Callsite& site, Fields fields) = 0;
};

// One stage of a layered subscriber; sees what passed the filter, after the
// layers below it.
class Layer {
 public:
  virtual ~Layer() = default;
  virtual void on_new_span(SpanRecord& span, size_t slot, Fields fields) {}
  virtual void on_enter(SpanRecord& span, size_t slot) {}
  virtual void on_exit(SpanRecord& span, size_t slot) {}
  virtual void on_close(SpanRecord& span, size_t slot) {}
  virtual void on_event(const Callsite& site, Fields fields) {}
};

// Directives separated by ",": "LEVEL", "TARGET" (every level) or
// "TARGET=LEVEL", with the levels "off", "error", "warn", "info", "debug" and
// "trace" in any letter case. A target matches call-site targets that begin
// with it; the longest matching directive decides, and with none the call
// site is off.
class EnvFilter {
 public:
  // Fails on the first invalid directive; empty pieces are skipped.
  static Result<EnvFilter> parse(std::string_view text);
  // The filter, or "info" alone when any directive is invalid.
  static EnvFilter parse_or_info(std::string_view text);

  bool enabled(std::string_view target, Level level) const;

  struct Directive {
    std::string target;     // empty: every target
    uint8_t max_level = 0;  // 0 is off, else the most verbose `Level` enabled
  };
  const std::vector<Directive>& directives() const { return directives_; }

 private:
  std::vector<Directive> directives_;  // most specific first
};

// The filter, then the layers innermost first.
class LayeredSubscriber : public Subscriber {
 public:
  LayeredSubscriber(EnvFilter filter, std::vector<std::unique_ptr<Layer>> layers);

  bool enabled(const Callsite& site) const override;
  void new_span(SpanRecord& span, Fields fields) override;
  void enter(SpanRecord& span) override;
  void exit(SpanRecord& span) override;
  void close(SpanRecord& span) override;
  void event(const Callsite& site, Fields fields) override;

 private:
  EnvFilter filter_;
  std::vector<std::unique_ptr<Layer>> layers_;
  std::atomic<uint64_t> next_id_{1};
};

// Makes `subscriber` the process-wide default, for the rest of the process.
// False, and nothing changes, when a default is already set.
bool set_global_default(std::shared_ptr<Subscriber> subscriber);
Subscriber* global_default();

// A span; inactive (and free) when its call site was not wanted. Closed when destroyed.
class Span {
 public:
  Span() = default;
  // On the process-wide subscriber; call only when `site.enabled()`.
  static Span open(const Callsite& site, Fields fields);
  // On a given subscriber, whatever the process-wide one wants.
  static Span open_in(Subscriber& subscriber, const Callsite& site, Fields fields);

  Span(Span&& other) noexcept = default;
  Span& operator=(Span&& other) noexcept;
  // Inline, so that an inactive span costs a null test.
  ~Span() {
    if (record_) close();
  }

  bool active() const { return record_ != nullptr; }
  void enter() {
    if (record_) record_->subscriber->enter(*record_);
  }
  void exit() {
    if (record_) record_->subscriber->exit(*record_);
  }

 private:
  friend class EnteredSpan;
  void close();
  std::unique_ptr<SpanRecord> record_;
};

// A span entered for the lifetime of this object. It holds the span's record
// alone, so that while nobody wants the call site it is one null pointer.
class EnteredSpan {
 public:
  explicit EnteredSpan(Span span) : record_(span.record_.release()) {
    if (record_) record_->subscriber->enter(*record_);
  }
  EnteredSpan(const EnteredSpan&) = delete;
  EnteredSpan& operator=(const EnteredSpan&) = delete;
  ~EnteredSpan() {
    if (record_) [[unlikely]]
      finish(record_);
  }
  bool active() const { return record_ != nullptr; }

  // For the macro: a span opened and entered on the process-wide subscriber.
  static SpanRecord* open_entered(const Callsite& site, Fields fields);
  explicit EnteredSpan(SpanRecord* record) : record_(record) {}

 private:
  // Exits, closes and frees the span.
  static void finish(SpanRecord* record);
  SpanRecord* record_;  // owned
};

// Emits an event on the process-wide subscriber; call only when `site.enabled()`.
void emit_event(const Callsite& site, Fields fields);

}  // namespace korvo::tracing

#define KORVO_TRACING_CAT2(a, b) a##b
#define KORVO_TRACING_CAT(a, b) KORVO_TRACING_CAT2(a, b)

// KORVO_SPAN(var, level, target, name, {"field", value}...): a span entered
// until the end of the enclosing scope. Name and target are string literals.
#define KORVO_SPAN(var, level, target, name, ...)                                                                     \
  static constinit ::korvo::tracing::Callsite KORVO_TRACING_CAT(korvo_span_site_, __LINE__){                          \
      ::korvo::tracing::CallsiteKind::Span, name, target, level, __FILE__, __LINE__};                                 \
  ::korvo::tracing::EnteredSpan var(                                                                                  \
      KORVO_TRACING_CAT(korvo_span_site_, __LINE__).enabled()                                                         \
          ? ::korvo::tracing::EnteredSpan::open_entered(KORVO_TRACING_CAT(korvo_span_site_, __LINE__), {__VA_ARGS__}) \
          : nullptr)

// KORVO_EVENT(level, target, message, {"field", value}...): one event.
#define KORVO_EVENT(level, target, message, ...)                                                   \
  do {                                                                                             \
    static constinit ::korvo::tracing::Callsite korvo_event_site{                                  \
        ::korvo::tracing::CallsiteKind::Event, message, target, level, __FILE__, __LINE__};        \
    if (korvo_event_site.enabled()) ::korvo::tracing::emit_event(korvo_event_site, {__VA_ARGS__}); \
  } while (false)
