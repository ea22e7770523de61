// The atom walk: one static style value becomes atoms with their conditions,
// collected into a sink (a list in walk order or a de-duplicating set), and
// the shorthand and responsive-array normalisation that styles pass through
// before they are merged.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "lib/encoder/atom.h"
#include "lib/literal/literal_value.h"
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

// Atoms already held elsewhere (a store's index): a walk into a set refers to
// them by the holder's own handle instead of building a copy to be matched
// and freed again.
class AtomLookup {
 public:
  virtual ~AtomLookup() = default;
  // Null when the atom is not held.
  virtual void* find(const AtomKey& key) const = 0;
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

}  // namespace korvo::encoder
