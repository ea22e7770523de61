#include "lib/encoder/encode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/container/inlined_vector.h"
#include "lib/encoder/leaf_value.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/tracing/tracing.h"

namespace korvo::encoder {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;

bool resolves_keys(const EncodeContext& context) {
  return context.registry != nullptr && (context.resolve_shorthands || context.registry->shorthands_enabled);
}

bool is_condition_key(const ConditionNames& names, std::string_view key) {
  return names.contains(key) || key.starts_with('@') || key.find('&') != std::string_view::npos;
}

// A stack that holds its first N items in place and moves to the heap past
// them; unlike absl's inlined vector it keeps its data pointer and capacity
// at hand, so that a push or pop is one compare, not a test of where the
// items live.
template <class T, size_t N>
class WalkStack {
 public:
  WalkStack() = default;
  WalkStack(const WalkStack&) = delete;
  WalkStack& operator=(const WalkStack&) = delete;

  void push_back(const T& item) {
    if (size_ == capacity_) [[unlikely]]
      grow();
    data_[size_++] = item;
  }
  void pop_back() { --size_; }
  const T& back() const { return data_[size_ - 1]; }
  const T& operator[](size_t i) const { return data_[i]; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  std::span<const T> view() const { return {data_, size_}; }

 private:
  [[gnu::noinline]] void grow() {
    std::unique_ptr<T[]> more(new T[capacity_ * 2]);
    std::copy(data_, data_ + size_, more.get());
    heap_ = std::move(more);
    data_ = heap_.get();
    capacity_ *= 2;
  }

  // Left unset: an item is written before it is read.
  union Slots {
    Slots() {}
    T items[N];
  };
  Slots inline_;
  T* data_ = inline_.items;
  size_t size_ = 0;
  size_t capacity_ = N;
  std::unique_ptr<T[]> heap_;
};

// One walk over one value. Keys are borrowed from the value, the registry and
// the context until an atom is made; the stack summaries are kept as keys are
// pushed and popped, so that a leaf costs only what its atom holds.
class Walker {
 public:
  // With `ordered`, atoms are numbered into it in walk order instead of
  // going to the sink's list or set.
  Walker(AtomSink& sink, const EncodeContext& context, std::vector<OrderedAtom>* ordered)
      : sink_(sink),
        context_(context),
        resolve_(resolves_keys(context)),
        ordered_(ordered),
        memo_(sink.lookup != nullptr && ordered == nullptr && !sink.list ? sink.lookup->memo() : nullptr) {
    if (memo_ != nullptr) memo_->read_keys_with(context.registry, &sink.conditions.set());
  }

  void walk(const LiteralValue& value) {
    switch (value.kind()) {
      case LiteralValue::Kind::Object: walk_entries<false>(value.entries()); break;
      case LiteralValue::Kind::Array: {
        const auto items = value.items();
        const size_t n = std::min(items.size(), context_.breakpoints.size());
        for (size_t i = 0; i < n; ++i) {
          if (items[i].is_null()) continue;
          push(context_.breakpoints[i], true);
          walk(items[i]);
          pop();
        }
        break;
      }
      case LiteralValue::Kind::Conditional:
        for (const LiteralValue& branch : value.branches()) walk(branch);
        break;
      default: leaf(value); break;
    }
  }

 private:
  // An object's entries. An object right under an entry (a condition's,
  // mostly) is walked here too, one level written out, so that it costs no
  // call of its own; deeper ones recurse.
  template <bool kInner>
  [[gnu::always_inline]] void walk_entries(std::span<const LiteralEntry> entries) {
    // Pushes and pops balance within an entry, so no property is open
    // for any entry when none is for the first.
    const bool memo_here = memo_ != nullptr && properties_.empty();
    const char naming = resolve_ ? kAsWrittenResolved : kAsWritten;
    for (const LiteralEntry& entry : entries) {
      // A leaf with no property open that the memo knows by its key as
      // written needs neither the key's resolution nor its class: only
      // such a leaf that made an atom is remembered that way.
      std::string_view written;
      if (memo_here && !entry.value.is_container()) {
        written = as_written(entry.key, entry.value, naming);
        if (!written.empty()) {
          if (void* held = memo_->find(written)) {
            sink_.found.push_back(held);
            continue;
          }
        }
      }
      std::string_view key = entry.key;
      bool is_condition;
      if (memo_ != nullptr && key.size() <= HeldAtomMemo::kKeyClassRoom) {
        is_condition = classify_short(key);
      } else {
        is_condition = classify_long(key);
      }
      // Most leaves sit right under their property: no frame is needed
      // for what such a leaf reads (a "_" property names nothing).
      if (!is_condition && properties_.empty() && !entry.value.is_container()) {
        if (!key.starts_with('_')) atom(key, entry.value, written);
        continue;
      }
      push(key, is_condition);
      if constexpr (!kInner) {
        if (entry.value.is_object()) {
          walk_entries<true>(entry.value.entries());
        } else {
          walk(entry.value);
        }
      } else {
        walk(entry.value);
      }
      pop();
    }
  }

  // classify_short() for a key past the table's room, or in a walk with no memo.
  bool classify_long(std::string_view& key) const {
    if (resolve_) key = utility::resolve_shorthand(*context_.registry, key);
    return is_condition_key(sink_.conditions, key);
  }

  // Resolves a key of at most the memo's room for key classes and tells
  // whether it opens a condition, through the memo's table of keys met.
  [[gnu::always_inline]] bool classify_short(std::string_view& key) {
    char packed[HeldAtomMemo::kKeyClassRoom] = {};
    copy_short(packed, key.data(), key.size());
    uint64_t lo;
    uint64_t hi;
    std::memcpy(&lo, packed, 8);
    std::memcpy(&hi, packed + 8, 8);
    const uint8_t tag = static_cast<uint8_t>((key.size() + 1) | (resolve_ ? 0x80 : 0));
    HeldAtomMemo::KeyClass& slot = memo_->key_class(lo, hi, tag);
    if (slot.tag == tag && slot.lo == lo && slot.hi == hi) {
      if (slot.resolved != nullptr) key = *slot.resolved;
      return slot.condition;
    }
    const std::string* resolved = resolve_ ? context_.registry->shorthands.find_value(key) : nullptr;
    if (resolved != nullptr) key = *resolved;
    const bool condition = is_condition_key(sink_.conditions, key);
    slot = HeldAtomMemo::KeyClass{lo, hi, resolved, tag, condition};
    return condition;
  }

  struct Frame {
    std::string_view key;
    bool is_condition;
  };

  void push(std::string_view key, bool is_condition) {
    if (!is_condition) {
      properties_.push_back(static_cast<uint32_t>(stack_.size()));
      if (key.starts_with('_')) ++underscored_;
    } else if (key != "base") {
      conditions_.push_back(key);
      if (memo_ != nullptr) open_condition_key(key);
    }
    stack_.push_back(Frame{key, is_condition});
  }

  void pop() {
    const Frame frame = stack_.back();
    stack_.pop_back();
    if (!frame.is_condition) {
      properties_.pop_back();
      if (frame.key.starts_with('_')) --underscored_;
    } else if (frame.key != "base") {
      conditions_.pop_back();
      if (memo_ != nullptr) close_condition_key(frame.key);
    }
  }

  // The memo keys' part for the open conditions, kept as they open and
  // close rather than written for every leaf: their count, then each one
  // sized. Past the room its size still counts, and no key is made.
  void open_condition_key(std::string_view c) {
    if (condition_key_size_ + 1 + c.size() <= sizeof condition_key_) {
      condition_key_[condition_key_size_] = static_cast<char>(c.size());
      copy_short(condition_key_ + condition_key_size_ + 1, c.data(), c.size());
    }
    condition_key_size_ += 1 + c.size();
    ++condition_key_[0];
  }
  void close_condition_key(std::string_view c) {
    condition_key_size_ -= 1 + c.size();
    --condition_key_[0];
  }

  void leaf(const LiteralValue& value) {
    if (properties_.size() >= 2) {
      sink_.nested = true;
      const std::string_view outer = stack_[properties_[0]].key;
      if (!sink_.nested_report && !outer.starts_with('_')) record_nested(outer, stack_[properties_[1]].key);
    }
    // A "_" key that is no known condition names nothing: its styles are dropped.
    if (underscored_ > 0 || properties_.empty()) return;
    const std::string_view property = stack_[properties_[0]].key;
    const std::string_view written = memo_ != nullptr ? as_written(property, value, kResolved) : std::string_view();
    if (!written.empty()) {
      if (void* held = memo_->find(written)) {
        sink_.found.push_back(held);
        return;
      }
    }
    atom(property, value, written);
  }

  // The atom of a leaf under `property` and the open conditions; `written`
  // is the memo's key it is remembered by, when it has one.
  void atom(std::string_view property, const LiteralValue& value, std::string_view written) {
    AtomValueView v;
    // Made at the first leaf the memo does not know: most walks have none.
    if (!scratch_) scratch_.emplace();
    if (!normalize_leaf(value, *scratch_, v)) {
      if (value.is_number() && !sink_.non_finite_report) record_non_finite(property, value.as_number());
      return;
    }
    if (ordered_ != nullptr) {
      ordered_->push_back(
          OrderedAtom{std::string(property), to_atom_value(v), owned_conditions(), v.important, ordered_->size(), 0});
      return;
    }
    if (sink_.list) {
      sink_.list->push_back(make_atom(std::string(property), to_atom_value(v), owned_conditions(), v.important));
      return;
    }
    AtomKey key{property, v.kind, v.text, v.path, v.flag, conditions_.view(), v.important, 0};
    key.hash = atom_hash(property, v.kind, v.text, v.path, v.flag, conditions_.view(), v.important);
    if (sink_.lookup != nullptr) {
      if (void* held = sink_.lookup->find(key)) {
        if (!written.empty()) memo_->add(written, held);
        sink_.found.push_back(held);
        return;
      }
    }
    sink_.set.lazy_emplace(key, [&](const auto& construct) { construct(key); });
  }

  // How a memo key names the leaf's property: after resolution, or as
  // written in a walk that resolves shorthands or in one that does not.
  static constexpr char kResolved = 0;
  static constexpr char kAsWrittenResolved = 0x40;
  static constexpr char kAsWritten = static_cast<char>(0x80);

  // The memo's key of a leaf: everything its atom is made of, as written,
  // each part sized but the value's own bytes, which come last. Empty when
  // the leaf is too large to keep or of a kind no leaf key covers.
  // Inlined: a call would cost a fifth of what the key costs.
  [[gnu::always_inline]] std::string_view as_written(std::string_view property, const LiteralValue& value,
                                                     char naming) {
    std::string_view path, bytes;
    char number[sizeof(double)];
    // Texts first: nearly every style leaf is one.
    if (value.kind() == LiteralValue::Kind::String) [[likely]] {
      bytes = value.as_string();
    } else {
      switch (value.kind()) {
        case LiteralValue::Kind::TokenValue:
          path = value.token_path();
          bytes = value.token_value();
          break;
        case LiteralValue::Kind::Number: {
          const double x = value.as_number();
          std::memcpy(number, &x, sizeof x);
          bytes = std::string_view(number, sizeof number);
          break;
        }
        case LiteralValue::Kind::Bool: bytes = value.as_bool() ? "1" : "0"; break;
        case LiteralValue::Kind::Null: break;
        default: return {};
      }
    }
    // Within the room every size fits its one byte.
    const size_t total = 3 + condition_key_size_ + property.size() + path.size() + bytes.size();
    if (total > sizeof written_) return {};
    char* out = written_;
    *out++ = static_cast<char>(static_cast<char>(value.kind()) | naming);
    if (condition_key_size_ == 1) {
      *out++ = 0;  // the count of no conditions
    } else {
      copy_short(out, condition_key_, condition_key_size_);
      out += condition_key_size_;
    }
    *out++ = static_cast<char>(property.size());
    copy_short(out, property.data(), property.size());
    out += property.size();
    *out++ = static_cast<char>(path.size());
    if (!path.empty()) {
      copy_short(out, path.data(), path.size());
      out += path.size();
    }
    copy_short(out, bytes.data(), bytes.size());
    return std::string_view(written_, total);
  }

  AtomConditions owned_conditions() const { return AtomConditions(conditions_.begin(), conditions_.end()); }

  void record_nested(std::string_view outer, std::string_view inner) {
    NestedKeyReport report{std::string(outer), std::string(inner), std::string()};
    for (size_t i = 0; i < stack_.size(); ++i) {
      if (i > 0) report.path.push_back('.');
      report.path.append(stack_[i].key);
    }
    sink_.nested_report = std::move(report);
  }

  void record_non_finite(std::string_view property, double x) {
    std::string report(property);
    report += ": ";
    report += std::isnan(x) ? "NaN" : x > 0 ? "Infinity" : "-Infinity";
    sink_.non_finite_report = std::move(report);
  }

  AtomSink& sink_;
  const EncodeContext& context_;
  const bool resolve_;
  std::vector<OrderedAtom>* ordered_;
  WalkStack<Frame, 8> stack_;
  WalkStack<uint32_t, 4> properties_;          // stack positions of property keys
  WalkStack<std::string_view, 4> conditions_;  // condition keys but "base"
  uint32_t underscored_ = 0;                   // property keys that begin with "_"
  std::optional<LeafScratch> scratch_;
  HeldAtomMemo* const memo_;
  char condition_key_[HeldAtomMemo::kKeyRoom - 3] = {0};
  size_t condition_key_size_ = 1;  // the count of no conditions is one byte
  char written_[HeldAtomMemo::kKeyRoom];
};

// Finds an entry of an object being built by its key; linear for small
// objects, hashed once they grow, so that a wide object stays linear.
class EntryIndex {
 public:
  std::optional<size_t> find(const std::vector<LiteralEntry>& entries, std::string_view key) const {
    if (!hashed_) {
      for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key == key) return i;
      }
      return std::nullopt;
    }
    const auto it = index_.find(key);
    return it == index_.end() ? std::nullopt : std::optional<size_t>(it->second);
  }
  // `key` must outlive the index (it is kept as a view).
  void added(const std::vector<LiteralEntry>& entries, std::string_view key) {
    if (!hashed_ && entries.size() > kLinearLimit) {
      hashed_ = true;
      for (size_t i = 0; i + 1 < entries.size(); ++i) index_.emplace(keys_[i], i);
    }
    if (hashed_) {
      index_.emplace(key, entries.size() - 1);
    } else {
      keys_.push_back(key);
    }
  }

 private:
  static constexpr size_t kLinearLimit = 16;
  bool hashed_ = false;
  absl::InlinedVector<std::string_view, kLinearLimit> keys_;
  absl::flat_hash_map<std::string_view, size_t> index_;
};

LiteralValue expand(const EncodeContext& context, bool resolve, const LiteralValue& value) {
  switch (value.kind()) {
    case LiteralValue::Kind::Object: {
      std::vector<LiteralEntry> out;
      out.reserve(value.entries().size());
      EntryIndex index;
      for (const LiteralEntry& entry : value.entries()) {
        const std::string_view key =
            resolve ? utility::resolve_shorthand(*context.registry, entry.key) : std::string_view(entry.key);
        LiteralValue v = entry.value.is_container() ? expand(context, resolve, entry.value) : entry.value;
        if (const std::optional<size_t> at = index.find(out, key)) {
          LiteralValue& held = out[*at].value;
          if (context.keep_aliased_values) {
            std::vector<LiteralValue> both;
            for (LiteralValue* part : {&held, &v}) {
              if (!part->is_conditional()) {
                both.push_back(std::move(*part));
                continue;
              }
              for (LiteralValue& b : std::move(*part).take_items()) both.push_back(std::move(b));
            }
            held = LiteralValue::conditional(std::move(both));
          } else if (!land_unset_value(held, v, [](const LiteralValue&, const LiteralValue& b) { return b; })) {
            held = std::move(v);
          }
        } else {
          out.push_back(LiteralEntry{std::string(key), std::move(v)});
          index.added(out, key);
        }
      }
      return LiteralValue::object(std::move(out));
    }
    case LiteralValue::Kind::Array: {
      const auto items = value.items();
      if (context.breakpoints.empty()) {
        std::vector<LiteralValue> out;
        out.reserve(items.size());
        for (const LiteralValue& item : items) out.push_back(expand(context, resolve, item));
        return LiteralValue::array(std::move(out));
      }
      std::vector<LiteralEntry> out;
      const size_t n = std::min(items.size(), context.breakpoints.size());
      for (size_t i = 0; i < n; ++i) {
        if (items[i].is_null()) continue;
        out.push_back(LiteralEntry{context.breakpoints[i], expand(context, resolve, items[i])});
      }
      return LiteralValue::object(std::move(out));
    }
    case LiteralValue::Kind::Conditional: {
      std::vector<LiteralValue> out;
      out.reserve(value.branches().size());
      for (const LiteralValue& branch : value.branches()) out.push_back(expand(context, resolve, branch));
      return LiteralValue::conditional(std::move(out));
    }
    default: return value;
  }
}

}  // namespace

namespace {

void run_walk(AtomSink& sink, const LiteralValue& value, const EncodeContext& context,
              std::vector<OrderedAtom>* ordered) {
  KORVO_SPAN(span, tracing::Level::Trace, "encode", "encode_atoms");
  // The walk recurses once per level; deeper values are not static.
  if (value.depth() > kMaxNestingDepth) return;
  const size_t before = sink.set.size();
  const bool into_set = ordered == nullptr && !sink.list;
  // Sized for the usual one atom per key, a fresh target grows without moving atoms.
  if (value.is_object()) {
    const size_t expected = value.entries().size() + 2;
    if (ordered != nullptr) {
      ordered->reserve(expected);
    } else if (into_set && before == 0 && sink.lookup == nullptr) {
      sink.set.reserve(expected);
    }
  }
  Walker(sink, context, ordered).walk(value);
  const size_t grew = into_set ? sink.set.size() - before : 0;
  KORVO_EVENT(tracing::Level::Trace, "encode", "encode_atoms", {"atom_count", grew});
}

}  // namespace

void HeldAtomMemo::add(std::string_view leaf, void* handle) {
  if (leaf.empty() || leaf.size() > kKeyRoom || handle == nullptr || size_ >= kMaxEntries || find(leaf) != nullptr)
    return;
  // At most half full, so that a probe that misses stops soon.
  if ((size_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max<size_t>(64, slots_.size() * 2)));
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
      if (slot.handle != nullptr) place(slot);
    }
  }
  Slot slot;
  slot.hash = WrittenLeafHash{}(leaf);
  slot.handle = handle;
  slot.size = static_cast<uint8_t>(leaf.size());
  std::memcpy(slot.key, leaf.data(), leaf.size());
  place(slot);
  ++size_;
}

void HeldAtomMemo::place(const Slot& slot) {
  size_t at = slot.hash & mask_;
  while (slots_[at].handle != nullptr) at = (at + 1) & mask_;
  slots_[at] = slot;
}

void encode_atoms(AtomSink& sink, const LiteralValue& value, const EncodeContext& context) {
  run_walk(sink, value, context, nullptr);
}

std::vector<OrderedAtom> encode_atoms_with(AtomSink& sink, const LiteralValue& value, const EncodeContext& context) {
  // Numbered straight into the result: the same atoms a fresh list would get.
  sink.list.reset();
  std::vector<OrderedAtom> out;
  run_walk(sink, value, context, &out);
  return out;
}

AtomSet take_encoded_atoms(AtomSink&& sink) { return std::move(sink.set); }

std::vector<Atom> collect_atoms_from_set(AtomSet set) {
  std::vector<Atom> out;
  out.reserve(set.size());
  for (auto it = set.begin(); it != set.end();) out.push_back(std::move(set.extract(it++).value()));
  return out;
}

LiteralValue expand_style_shorthands(const EncodeContext& context, const LiteralValue& value) {
  if (value.depth() > kMaxNestingDepth) return value;
  return expand(context, resolves_keys(context), value);
}

}  // namespace korvo::encoder
