// Total orders of atoms for everything that reaches output: the content order
// of atom_key_cmp, then what it leaves equal, so that atoms collected in hash
// sets always come out in the same order.
#pragma once

#include <compare>
#include <string_view>

#include "lib/encoder/atom.h"

namespace korvo::system {

// Important after not important, a text before a token of the same text,
// then the token's path.
template <class A>
std::weak_ordering atom_tie_break(const A& a, const A& b) {
  if (a.important != b.important) return a.important <=> b.important;
  if (a.value.kind() != b.value.kind()) return a.value.kind() <=> b.value.kind();
  return a.value.path().compare(b.value.path()) <=> 0;
}

inline bool atom_total_less(const encoder::Atom& a, const encoder::Atom& b) {
  if (auto c = encoder::atom_key_cmp(a, b); c != 0) return c < 0;
  return atom_tie_break(a, b) < 0;
}

// Content first, then the order numbers.
inline bool ordered_atom_total_less(const encoder::OrderedAtom& a, const encoder::OrderedAtom& b) {
  if (auto c = encoder::atom_key_cmp(a, b); c != 0) return c < 0;
  if (a.order != b.order) return a.order < b.order;
  if (a.secondary_order != b.secondary_order) return a.secondary_order < b.secondary_order;
  return atom_tie_break(a, b) < 0;
}

}  // namespace korvo::system
