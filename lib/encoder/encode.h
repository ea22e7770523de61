// The atom walk: one static style value becomes atoms with their conditions,
// collected into a sink (a list in walk order or a de-duplicating set), and
// the shorthand and responsive-array normalisation that styles pass through
// before they are merged.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/encoder/atom.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/utility/condition_set.h"
#include "lib/utility/registry.h"

namespace korvo::encoder {

using utility::ConditionSet;

// The read-only input of the walk.
struct EncodeContext {
  // Responsive array positions; the design system's list begins with "base".
  std::span<const std::string> breakpoints;
  // Resolves shorthand keys when set.
  const utility::UtilityRegistry* registry = nullptr;
  // Resolve every key through the registry; otherwise only when the registry
  // has shorthands enabled.
  bool resolve_shorthands = false;
  // Keys that resolve alike keep every value as one outcome instead of the
  // last one: the stylesheet reads styles whose key order a choice may have
  // changed.
  bool keep_aliased_values = false;
};

// The known condition names of a sink: its own copy, or a set it borrows
// from an owner (such as the compiled design system) that outlives it.
class ConditionNames {
 public:
  ConditionNames() = default;
  explicit ConditionNames(ConditionSet owned) : owned_(std::move(owned)) {}
  static ConditionNames borrow(const ConditionSet& set) {
    ConditionNames names;
    names.borrowed_ = &set;
    return names;
  }
  ConditionNames(const ConditionNames& other) : owned_(other.set()) {}
  ConditionNames& operator=(const ConditionNames& other) {
    if (this != &other) {
      owned_ = other.set();
      borrowed_ = nullptr;
    }
    return *this;
  }
  ConditionNames(ConditionNames&&) = default;
  ConditionNames& operator=(ConditionNames&&) = default;

  const ConditionSet& set() const { return borrowed_ != nullptr ? *borrowed_ : owned_; }
  bool contains(std::string_view name) const { return set().contains(name); }

 private:
  ConditionSet owned_;
  const ConditionSet* borrowed_ = nullptr;
};

// The first style path met in which a property holds another property.
struct NestedKeyReport {
  std::string key;    // the first property key of the path
  std::string inner;  // the next property key below it
  std::string path;   // every key of the path joined with "."
  bool operator==(const NestedKeyReport&) const = default;
};

// A quick hash of a leaf's memo key, word by word: the keys are short, and
// the general text hash costs more than the probe it serves.
struct WrittenLeafHash {
  size_t operator()(std::string_view s) const {
    const char* p = s.data();
    const size_t n = s.size();
    uint64_t h = n * 0x9e3779b97f4a7c15ull;
    if (n < 8) return static_cast<size_t>(mix(h ^ pack_short_text(s)));
    // One multiply per word before the last: the final mix spreads them all.
    for (size_t i = 0; i + 8 < n; i += 8) h = std::rotl((h ^ word(p + i)) * 0xff51afd7ed558ccdull, 29);
    return static_cast<size_t>(mix(h ^ word(p + n - 8)));
  }
  static uint64_t word(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  static uint32_t half(const char* p) {
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
  }
  // Whether n bytes are equal, word by word with the last word overlapping:
  // for keys this short a library call costs more than the compare.
  static bool same_bytes(const char* a, const char* b, size_t n) {
    if (n < 8) {
      if (n >= 4) return half(a) == half(b) && half(a + n - 4) == half(b + n - 4);
      for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) return false;
      }
      return true;
    }
    // Most keys are of 9 to 16 bytes: two words, without the loop's set-up.
    if (n <= 16) return ((word(a) ^ word(b)) | (word(a + n - 8) ^ word(b + n - 8))) == 0;
    uint64_t diff = 0;
    for (size_t i = 0; i + 8 < n; i += 8) diff |= word(a + i) ^ word(b + i);
    return (diff | (word(a + n - 8) ^ word(b + n - 8))) == 0;
  }
  // One wide multiply, its halves folded: the probe takes the low bits, and
  // the fold gives them every bit of the word at a third of a full mix.
  static uint64_t mix(uint64_t x) {
    const unsigned __int128 m = static_cast<unsigned __int128>(x) * 0x9e3779b97f4a7c15ull;
    return static_cast<uint64_t>(m >> 64) ^ static_cast<uint64_t>(m);
  }
};

// The handles a lookup gave, by the leaf they came from as written (its
// property, open conditions and literal value): most leaves recur across
// files, and one met again costs a probe instead of its normalisation, atom
// hash and lookup. Where no property is open the key is the leaf's own, not
// yet resolved, so every walk it serves must read keys with the same
// registry and condition names (a project's). Its owner clears it whenever a
// handle may stop naming a held atom; a copy names none.
class HeldAtomMemo {
 public:
  // Bounds what a project of many distinct leaves keeps (2 MiB of slots).
  static constexpr size_t kMaxEntries = size_t{1} << 14;
  // A key is kept in its slot, so that a probe reads one cache line; longer
  // keys (rare) are not kept.
  static constexpr size_t kKeyRoom = 47;

  HeldAtomMemo() = default;
  HeldAtomMemo(const HeldAtomMemo&) {}
  HeldAtomMemo& operator=(const HeldAtomMemo&) {
    clear();
    return *this;
  }
  HeldAtomMemo(HeldAtomMemo&& other) noexcept
      : slots_(std::move(other.slots_)), mask_(other.mask_), size_(other.size_) {
    other.clear();
  }
  HeldAtomMemo& operator=(HeldAtomMemo&& other) noexcept {
    forget_key_classes();
    slots_ = std::move(other.slots_);
    mask_ = other.mask_;
    size_ = other.size_;
    other.clear();
    return *this;
  }

  void* find(std::string_view leaf) const {
    if (size_ == 0) return nullptr;
    const uint64_t hash = WrittenLeafHash{}(leaf);
    for (size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.handle == nullptr) return nullptr;
      if (slot.hash == hash && slot.size == leaf.size() &&
          WrittenLeafHash::same_bytes(slot.key, leaf.data(), leaf.size())) {
        return slot.handle;
      }
    }
  }
  // A leaf already kept keeps its first handle.
  void add(std::string_view leaf, void* handle);
  void clear() {
    if (!slots_.empty()) slots_ = {};
    mask_ = 0;
    size_ = 0;
    forget_key_classes();
  }
  size_t size() const { return size_; }

  // What a short key reads as in the walks the memo serves: its resolved
  // name (null: the key itself) and whether it opens a condition. Keys met
  // again (conditions above all) then cost one probe instead of a shorthand
  // lookup and a condition lookup. Kept for one registry and one set of
  // condition names; other ones start the table afresh.
  struct KeyClass {
    uint64_t lo = 0;
    uint64_t hi = 0;
    const std::string* resolved = nullptr;
    uint8_t tag = 0;  // 0: empty; else the key's size, and 0x80 for a walk that resolves
    bool condition = false;
  };
  static constexpr size_t kKeyClasses = 64;
  static constexpr size_t kKeyClassRoom = 16;
  // The slot of a key of at most kKeyClassRoom bytes, packed in `lo` and
  // `hi` with zeros past its end; it holds that key when its tag matches.
  KeyClass& key_class(uint64_t lo, uint64_t hi, uint8_t tag) {
    const uint64_t h = (lo * 0x9e3779b97f4a7c15ull) ^ std::rotl(hi * 0xff51afd7ed558ccdull, 17) ^ tag;
    return key_classes_[(h ^ (h >> 29)) % kKeyClasses];
  }
  // Called by a walk before it asks for key classes.
  void read_keys_with(const void* registry, const void* conditions) {
    if (registry != key_registry_ || conditions != key_conditions_) {
      forget_key_classes();
      key_registry_ = registry;
      key_conditions_ = conditions;
    }
    key_classes_used_ = true;
  }

 private:
  struct alignas(64) Slot {
    uint64_t hash = 0;
    void* handle = nullptr;  // null: an empty slot
    uint8_t size = 0;
    char key[kKeyRoom];
  };
  void place(const Slot& slot);

  void forget_key_classes() {
    if (!key_classes_used_) return;
    key_classes_.fill(KeyClass{});
    key_classes_used_ = false;
  }

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t size_ = 0;
  std::array<KeyClass, kKeyClasses> key_classes_{};
  bool key_classes_used_ = false;
  const void* key_registry_ = nullptr;
  const void* key_conditions_ = nullptr;
};

// Atoms already held elsewhere (a store's index): a walk into a set refers to
// them by the holder's own handle instead of building a copy to be matched
// and freed again.
class AtomLookup {
 public:
  virtual ~AtomLookup() = default;
  // Null when the atom is not held.
  virtual void* find(const AtomKey& key) const = 0;
  // Where the handles found may be remembered across walks; none by default.
  virtual HeldAtomMemo* memo() const { return nullptr; }
};

struct AtomSink {
  // When present, atoms are appended in walk order, duplicates included;
  // otherwise they go to `set`, or to `found` when `lookup` holds them.
  std::optional<std::vector<Atom>> list{};
  ConditionNames conditions{};
  AtomSet set{};
  const AtomLookup* lookup = nullptr;
  std::vector<void*> found{};  // duplicates included
  std::optional<NestedKeyReport> nested_report{};
  // Set whenever a leaf is reached below two property keys.
  bool nested = false;
  // The first property met whose number has no CSS form (an infinity or NaN),
  // with that number as JavaScript writes it: "width: Infinity".
  std::optional<std::string> non_finite_report{};
  // Styles merged into this sink keep the values of keys that resolve alike
  // (EncodeContext::keep_aliased_values).
  bool keep_aliased_values = false;
};

// Walks `value` and adds its atoms to the sink. A value nested deeper than
// the system's bound is not static and yields nothing.
void encode_atoms(AtomSink& sink, const literal::LiteralValue& value, const EncodeContext& context);

// The atoms of one value in walk order, numbered 0, 1, 2, ... (duplicates
// included); the sink's list is replaced for the call and left absent.
std::vector<OrderedAtom> encode_atoms_with(AtomSink& sink, const literal::LiteralValue& value,
                                           const EncodeContext& context);

// The sink's atom set; the rest of the sink is discarded.
AtomSet take_encoded_atoms(AtomSink&& sink);

// The atoms of a set in its iteration order (callers sort them).
std::vector<Atom> collect_atoms_from_set(AtomSet set);

// A copy of the style with shorthand keys resolved (when a registry is given
// and either `context.resolve_shorthands` or its shorthands flag is set) and
// responsive arrays turned into objects keyed by breakpoint name. Keys that
// resolve alike keep the first one's place and the last one's value. A value
// nested deeper than the system's bound comes back unchanged.
literal::LiteralValue expand_style_shorthands(const EncodeContext& context, const literal::LiteralValue& value);

namespace land_detail {

template <class Join>
void land(const literal::LiteralValue& held, const literal::LiteralValue& value, Join& join,
          std::vector<literal::LiteralValue>& out, uint32_t depth) {
  if (value.is_null()) {
    out.push_back(held);
  } else if (value.is_conditional() && depth < kMaxNestingDepth) {
    for (const literal::LiteralValue& b : value.branches()) land(held, b, join, out, depth + 1);
  } else {
    out.push_back(join(held, value));
  }
}

}  // namespace land_detail

// A later value for a key that a style already holds, as the runtime lands
// it: null (undefined too) is dropped before it could replace anything, and
// in a choice each null alternative keeps the held value. Returns false,
// leaving both alone, when the value holds no null; otherwise each other
// alternative goes through `join(held, alternative)` and `held` becomes the
// choice of the outcomes.
template <class Join>
bool land_unset_value(literal::LiteralValue& held, const literal::LiteralValue& value, Join&& join) {
  if (value.is_null()) return true;
  if (!literal::literal_may_be_null(value)) return false;
  std::vector<literal::LiteralValue> outcomes;
  land_detail::land(held, value, join, outcomes, 0);
  held = literal::LiteralValue::conditional(std::move(outcomes));
  return true;
}

}  // namespace korvo::encoder
