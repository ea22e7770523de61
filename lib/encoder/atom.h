// Atoms, the unit of style output: one CSS declaration (property and value)
// under a list of conditions, with an important flag; their values, hash,
// equality and order, and the small operations on ordered atom lists.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "absl/container/inlined_vector.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/content_hash.h"

namespace korvo::encoder {

// The numbers are part of the atom hash.
enum class AtomValueKind : uint8_t { Str = 0, Token = 1, Num = 2, Bool = 3, Null = 4 };

// A plain CSS text, a token reference (dotted path and CSS text), a number
// held as its canonical text, a boolean or null. Str("1") and Num("1") differ.
class AtomValue {
 public:
  AtomValue() = default;  // Null
  static AtomValue str(std::string text) { return AtomValue(AtomValueKind::Str, std::move(text)); }
  static AtomValue token(std::string path, std::string value) {
    AtomValue v(AtomValueKind::Token, std::move(path));
    v.path_size_ = static_cast<uint32_t>(v.bytes_.size());
    v.bytes_ += value;
    return v;
  }
  static AtomValue num(std::string text) { return AtomValue(AtomValueKind::Num, std::move(text)); }
  static AtomValue boolean(bool b) {
    AtomValue v(AtomValueKind::Bool, std::string());
    v.flag_ = b;
    return v;
  }
  static AtomValue null() { return AtomValue(); }
  // A value of any kind from its parts, its texts copied straight into
  // place; the parts a kind does not hold are ignored.
  static AtomValue of_parts(AtomValueKind kind, std::string_view path, std::string_view text, bool flag) {
    AtomValue v;
    v.kind_ = kind;
    switch (kind) {
      case AtomValueKind::Token:
        v.bytes_.reserve(path.size() + text.size());
        v.bytes_.append(path);
        v.path_size_ = static_cast<uint32_t>(path.size());
        [[fallthrough]];
      case AtomValueKind::Str:
      case AtomValueKind::Num: v.bytes_.append(text); break;
      case AtomValueKind::Bool: v.flag_ = flag; break;
      case AtomValueKind::Null: break;
    }
    return v;
  }

  AtomValueKind kind() const { return kind_; }
  bool is_str() const { return kind_ == AtomValueKind::Str; }
  bool is_token() const { return kind_ == AtomValueKind::Token; }
  bool is_num() const { return kind_ == AtomValueKind::Num; }
  bool is_bool() const { return kind_ == AtomValueKind::Bool; }
  bool is_null() const { return kind_ == AtomValueKind::Null; }
  // The text of a Str or Num, the CSS text of a Token; empty otherwise.
  std::string_view text() const { return std::string_view(bytes_).substr(path_size_); }
  // The dotted path of a Token; empty otherwise.
  std::string_view path() const { return std::string_view(bytes_).substr(0, path_size_); }
  bool as_bool() const { return flag_; }

  // Equal bytes with an equal split are an equal path and text.
  bool operator==(const AtomValue&) const = default;
  // Whether the value's texts are these, by sizes first.
  bool has_texts(std::string_view p, std::string_view t) const {
    return path_size_ == p.size() && bytes_.size() == p.size() + t.size() &&
           std::char_traits<char>::compare(bytes_.data(), p.data(), p.size()) == 0 &&
           std::char_traits<char>::compare(bytes_.data() + p.size(), t.data(), t.size()) == 0;
  }

 private:
  AtomValue(AtomValueKind kind, std::string bytes) : bytes_(std::move(bytes)), kind_(kind) {}

  // A token's path followed by its text, in one buffer: atoms are many, and
  // the path is empty for every other kind.
  std::string bytes_;
  uint32_t path_size_ = 0;
  AtomValueKind kind_ = AtomValueKind::Null;
  bool flag_ = false;
};

// Condition names in nesting order, outermost first; never "base". Most
// atoms have none or one, and atoms are many: one is held inline.
using AtomConditions = absl::InlinedVector<std::string, 1>;

struct AtomKey;

struct Atom {
  std::string property;
  AtomValue value;
  AtomConditions conditions;
  bool important = false;
  // Computed once by make_atom from the four fields above; serves hash
  // tables and quick refusals of unequal atoms, and is never stored.
  uint64_t hash = 0;

  Atom() = default;
  Atom(std::string property_, AtomValue value_, AtomConditions conditions_, bool important_, uint64_t hash_)
      : property(std::move(property_)),
        value(std::move(value_)),
        conditions(std::move(conditions_)),
        important(important_),
        hash(hash_) {}
  // The atom a key views, its hash taken from the key: built where it will
  // live, each text copied once.
  explicit Atom(const AtomKey& key);

  friend bool operator==(const Atom& a, const Atom& b) {
    return a.important == b.important && a.property == b.property && a.value == b.value && a.conditions == b.conditions;
  }
  template <class H>
  friend H AbslHashValue(H h, const Atom& a) {
    return H::combine(std::move(h), a.hash);
  }
};

// An atom in an output list: (order, secondary_order) is its sort key. The
// secondary number is 0 unless one producer makes several atoms in place of one.
struct OrderedAtom {
  std::string property;
  AtomValue value;
  AtomConditions conditions;
  bool important = false;
  uint64_t order = 0;
  uint64_t secondary_order = 0;

  bool operator==(const OrderedAtom&) const = default;
};

using korvo::mix_hash_bytes;

// The atom hash of the four fields, computed from views so that a lookup
// need not build the atom first.
uint64_t atom_hash(std::string_view property, AtomValueKind kind, std::string_view text, std::string_view path,
                   bool flag, std::span<const std::string_view> conditions, bool important);
uint64_t atom_hash(std::string_view property, const AtomValue& value, std::span<const std::string> conditions,
                   bool important);

template <class H>
H AbslHashValue(H h, const OrderedAtom& a) {
  return H::combine(std::move(h), atom_hash(a.property, a.value, a.conditions, a.important), a.order,
                    a.secondary_order);
}

// Takes ownership of its arguments and computes the hash.
Atom make_atom(std::string property, AtomValue value, AtomConditions conditions, bool important);

// A copy of `atom` whose conditions are `prefix` followed by its own, hash
// computed again; with an empty prefix a plain copy.
Atom atom_from_parts(const Atom& atom, std::span<const std::string> prefix);

OrderedAtom ordered_atom(Atom atom, uint64_t order, uint64_t secondary_order = 0);

struct NormalizedAtomValue {
  AtomValue value;
  bool important = false;
  bool operator==(const NormalizedAtomValue&) const = default;
};

// The atom value of a static leaf and its important flag; none when the leaf
// yields no atom (objects, conditionals, "http://" and "https://" texts).
std::optional<NormalizedAtomValue> normalize_atom_value(const literal::LiteralValue& leaf);

// The order of atoms by content: conditions, then property, then the value
// by kind rank and text. Important flags (and a Str against a Token of the
// same text) compare equal; sorts with it are stable.
std::weak_ordering atom_key_cmp(const Atom& a, const Atom& b);
std::weak_ordering atom_key_cmp(const OrderedAtom& a, const OrderedAtom& b);

// Stable ascending sort by atom_key_cmp.
void sort_atoms(std::vector<Atom>& atoms);

// Appends `batch`, sorted by its own order keys, numbered on from the
// largest order number of `target`, with secondary numbers 0.
void append_ordered_atoms(std::vector<OrderedAtom>& target, std::vector<OrderedAtom> batch);

// An atom seen through views, for lookups in an AtomSet without building one.
struct AtomKey {
  std::string_view property;
  AtomValueKind kind = AtomValueKind::Null;
  std::string_view text;
  std::string_view path;
  bool flag = false;
  std::span<const std::string_view> conditions;
  bool important = false;
  uint64_t hash = 0;
};

struct AtomHash {
  using is_transparent = void;
  size_t operator()(const Atom& a) const { return static_cast<size_t>(a.hash); }
  size_t operator()(const AtomKey& k) const { return static_cast<size_t>(k.hash); }
};

struct AtomEq {
  using is_transparent = void;
  bool operator()(const Atom& a, const Atom& b) const { return a == b; }
  bool operator()(const Atom& a, const AtomKey& k) const { return matches(a, k); }
  bool operator()(const AtomKey& k, const Atom& a) const { return matches(a, k); }
  static bool matches(const Atom& a, const AtomKey& k);
};

// Atoms collapse by atom equality; the stored hash is the table's hash.
using AtomSet = absl::flat_hash_set<Atom, AtomHash, AtomEq>;

}  // namespace korvo::encoder
