/*
 * Connects call sites to one process-wide subscriber and implements a filtering subscriber that
 * fans out to layers. A site asks the registry once and caches the answer; installing the default
 * recomputes that answer for every site on the registry's list. Opening a span allocates a record
 * that carries its subscriber, so enter, exit and close go back to that subscriber without
 * consulting the global one. The layered subscriber answers from its filter, then hands each call
 * to its layers in order, passing a layer's index as its slot in the record.
 */
#include "lib/tracing/tracing.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <optional>

#include "absl/strings/ascii.h"
#include "absl/strings/escaping.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_format.h"
#include "lib/shared/text.h"

namespace korvo::tracing {

// Every call site that has asked once, so that setting the default can answer
// them all again; guarded by one mutex, taken only on those slow paths.
class CallsiteRegistry {
 public:
  static CallsiteRegistry& get() {
    static CallsiteRegistry* registry = new CallsiteRegistry();  // never destroyed: spans may close at exit
    return *registry;
  }

  bool register_and_ask(const Callsite& site) {
    std::lock_guard lock(mu_);
    // Two threads can both read kUnregistered and come here. The second finds the state settled
    // under the lock and skips the linking; linking the head again would point it at itself and
    // make the list endless.
    if (site.interest_.load(std::memory_order_relaxed) == Callsite::kUnregistered) {
      site.next_ = head_;
      head_ = &site;
    }
    // Runs with mu_ held, so a subscriber's enabled must not reach an unregistered call site: the
    // mutex is not recursive. With no default the site is stored as kNever and stays so until
    // set_default walks the list.
    bool wanted = default_ != nullptr && default_->enabled(site);
    site.interest_.store(wanted ? Callsite::kAlways : Callsite::kNever, std::memory_order_relaxed);
    return wanted;
  }

  bool set_default(std::shared_ptr<Subscriber> subscriber) {
    std::lock_guard lock(mu_);
    if (default_ != nullptr || subscriber == nullptr) return false;
    owner_ = std::move(subscriber);
    default_ = owner_.get();
    // Release pairs with the acquire in current(), so a thread that gets the pointer also sees the
    // subscriber fully built.
    current_.store(default_, std::memory_order_release);
    for (const Callsite* site = head_; site != nullptr; site = site->next_) {
      site->interest_.store(default_->enabled(*site) ? Callsite::kAlways : Callsite::kNever, std::memory_order_relaxed);
    }
    return true;
  }

  Subscriber* current() const { return current_.load(std::memory_order_acquire); }

 private:
  std::mutex mu_;
  const Callsite* head_ = nullptr;
  // Not reset once set, so the raw pointers in default_, current_ and the records of open spans
  // stay valid.
  std::shared_ptr<Subscriber> owner_;
  Subscriber* default_ = nullptr;
  std::atomic<Subscriber*> current_{nullptr};
};

bool Callsite::register_and_ask() const { return CallsiteRegistry::get().register_and_ask(*this); }

std::string_view level_name(Level level) {
  switch (level) {
    case Level::Error: return "error";
    case Level::Warn: return "warn";
    case Level::Info: return "info";
    case Level::Debug: return "debug";
    case Level::Trace: return "trace";
  }
  return "trace";
}

std::string FieldValue::render_debug() const {
  switch (kind_) {
    case Kind::Str: {
      std::string out = "\"";
      // Quotes, backslashes and unprintable bytes are escaped, so the value stays on one line: a"b
      // renders as "a\"b".
      out += absl::CHexEscape(std::string(text_));
      out += '"';
      return out;
    }
    case Kind::Debug: return std::string(text_);
    case Kind::I64: return absl::StrCat(i_);
    case Kind::U64: return absl::StrCat(u_);
    case Kind::F64:
      if (std::isnan(f_)) return "NaN";
      if (std::isinf(f_)) return f_ > 0 ? "inf" : "-inf";
      // Seventeen significant digits let any double be read back exactly: 0.5 prints as 0.5, but
      // 0.1 as 0.10000000000000001.
      return absl::StrFormat("%.17g", f_);
    case Kind::Bool: return b_ ? "true" : "false";
  }
  return {};
}

namespace {

// The numbers match Level, with 0 for off below the most severe level; nullopt, not 0, means the
// word is no level.
std::optional<uint8_t> parse_level(std::string_view text) {
  std::string lower = absl::AsciiStrToLower(std::string(text));
  if (lower == "off") return 0;
  if (lower == "error") return 1;
  if (lower == "warn") return 2;
  if (lower == "info") return 3;
  if (lower == "debug") return 4;
  if (lower == "trace") return 5;
  return std::nullopt;
}

bool valid_target(std::string_view target) {
  if (target.empty()) return false;
  return std::all_of(target.begin(), target.end(), [](char c) {
    return absl::ascii_isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':' || c == '-' || c == '.' ||
           c == '/';
  });
}

}  // namespace

Result<EnvFilter> EnvFilter::parse(std::string_view text) {
  EnvFilter filter;
  size_t start = 0;
  // The bound includes text.size(), so empty text and a trailing comma yield one empty piece,
  // which is skipped. The last piece sets start to size + 1, which ends the loop.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view piece = trim(text.substr(start, comma - start));
    start = comma + 1;
    if (piece.empty()) continue;
    Directive d;
    size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
      // A bare word is tried as a level first, so a target that is itself called "info" needs the
      // form "info=trace".
      if (auto level = parse_level(piece)) {
        d.max_level = *level;
      } else if (valid_target(piece)) {
        d.target = std::string(piece);
        d.max_level = static_cast<uint8_t>(Level::Trace);
      } else {
        return Error(absl::StrFormat("invalid tracing directive `%s`", piece));
      }
    } else {
      std::string_view target = trim(piece.substr(0, eq));
      auto level = parse_level(trim(piece.substr(eq + 1)));
      if (!valid_target(target) || !level) return Error(absl::StrFormat("invalid tracing directive `%s`", piece));
      d.target = std::string(target);
      d.max_level = *level;
    }
    filter.directives_.push_back(std::move(d));
  }
  // Longest target first; among equals the later directive wins, as if it replaced the earlier.
  std::reverse(filter.directives_.begin(), filter.directives_.end());
  // Stability keeps the reversed order among targets of equal length.
  // "warn,css=debug,css_inner=off" ends as css_inner, css, then the empty target of the bare
  // level, which is the fallback.
  std::stable_sort(filter.directives_.begin(), filter.directives_.end(),
                   [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
  return filter;
}

EnvFilter EnvFilter::parse_or_info(std::string_view text) {
  auto filter = parse(text);
  if (filter) return std::move(filter).value();
  return std::move(parse("info")).value();
}

bool EnvFilter::enabled(std::string_view target, Level level) const {
  for (const Directive& d : directives_) {
    // The first match decides, which relies on the order set by parse. The prefix is plain text,
    // so "css" also matches "css_inner"; substr clamps, so a shorter call-site target simply fails
    // to match. Off is 0, below Error at 1, and refuses every level.
    if (target.substr(0, d.target.size()) == d.target) return static_cast<uint8_t>(level) <= d.max_level;
  }
  return false;
}

LayeredSubscriber::LayeredSubscriber(EnvFilter filter, std::vector<std::unique_ptr<Layer>> layers)
    : filter_(std::move(filter)), layers_(std::move(layers)) {}

bool LayeredSubscriber::enabled(const Callsite& site) const { return filter_.enabled(site.target(), site.level()); }

void LayeredSubscriber::new_span(SpanRecord& span, Fields fields) {
  span.id = next_id_.fetch_add(1, std::memory_order_relaxed);
  // Slots must exist before the layers run, so that layer k can store its data at index k. The
  // filter is not asked here; callers have done that.
  span.data.resize(layers_.size());
  for (size_t k = 0; k < layers_.size(); ++k) layers_[k]->on_new_span(span, k, fields);
}

void LayeredSubscriber::enter(SpanRecord& span) {
  for (size_t k = 0; k < layers_.size(); ++k) layers_[k]->on_enter(span, k);
}

void LayeredSubscriber::exit(SpanRecord& span) {
  for (size_t k = 0; k < layers_.size(); ++k) layers_[k]->on_exit(span, k);
}

void LayeredSubscriber::close(SpanRecord& span) {
  for (size_t k = 0; k < layers_.size(); ++k) layers_[k]->on_close(span, k);
}

void LayeredSubscriber::event(const Callsite& site, Fields fields) {
  if (!enabled(site)) return;
  for (auto& layer : layers_) layer->on_event(site, fields);
}

bool set_global_default(std::shared_ptr<Subscriber> subscriber) {
  return CallsiteRegistry::get().set_default(std::move(subscriber));
}

Subscriber* global_default() { return CallsiteRegistry::get().current(); }

Span Span::open(const Callsite& site, Fields fields) {
  Subscriber* subscriber = global_default();
  // The cached answers are relaxed, so a site may read as wanted before this thread sees the
  // pointer; such a span is just inactive.
  if (subscriber == nullptr) return Span();
  Span span;
  span.record_ = std::make_unique<SpanRecord>();
  span.record_->site = &site;
  span.record_->subscriber = subscriber;
  subscriber->new_span(*span.record_, fields);
  return span;
}

Span Span::open_in(Subscriber& subscriber, const Callsite& site, Fields fields) {
  if (!subscriber.enabled(site)) return Span();
  Span span;
  span.record_ = std::make_unique<SpanRecord>();
  span.record_->site = &site;
  span.record_->subscriber = &subscriber;
  subscriber.new_span(*span.record_, fields);
  return span;
}

Span& Span::operator=(Span&& other) noexcept {
  if (this != &other) {
    // The span held so far is closed before the new record is taken; the self test above keeps a
    // self-move from closing a live span.
    if (record_) close();
    record_ = std::move(other.record_);
  }
  return *this;
}

void Span::close() {
  // Callers have checked that record_ is set. Taking it out first leaves this span inactive, and
  // the record is freed on return, after the subscriber has seen it.
  std::unique_ptr<SpanRecord> record = std::move(record_);
  record->subscriber->close(*record);
}

SpanRecord* EnteredSpan::open_entered(const Callsite& site, Fields fields) {
  Span span = Span::open(site, fields);
  if (!span.active()) return nullptr;
  span.enter();
  // Ownership passes to the caller as a raw pointer; the local span is left empty, so its
  // destructor does not close the record.
  return span.record_.release();
}

void EnteredSpan::finish(SpanRecord* raw) {
  // Takes back the ownership given up by release(), so the record and its layer data are freed
  // after exit and close.
  std::unique_ptr<SpanRecord> record(raw);
  record->subscriber->exit(*record);
  record->subscriber->close(*record);
}

void emit_event(const Callsite& site, Fields fields) {
  if (Subscriber* subscriber = global_default()) subscriber->event(site, fields);
}

}  // namespace korvo::tracing
