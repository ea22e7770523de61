// The project's atoms in output order for the stylesheet, kept in step with
// the changes of the atom index, so that a one-file edit merges a few atoms
// into the list instead of sorting every atom of the project again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/node_hash_map.h"
#include "lib/encoder/atom.h"

namespace korvo::project {

using AtomCountNode = std::pair<const encoder::Atom, uint32_t>;

// Room for the atom index's nodes, shared by every index of the process and
// safe on any thread. A file's atoms are met all over the index: nodes taken
// from blocks of their own lie on a few pages, where, mixed into the heap
// with each file's text, each node found costs a page walk of its own.
// Freed nodes are taken again first; the blocks are never given back.
void* take_atom_node();
void give_back_atom_node(void* node);

template <class T>
struct AtomNodeAllocator {
  using value_type = T;
  AtomNodeAllocator() = default;
  template <class U>
  AtomNodeAllocator(const AtomNodeAllocator<U>&) {}  // NOLINT: rebinding is implicit
  T* allocate(size_t n) {
    if constexpr (std::is_same_v<T, AtomCountNode>) {
      if (n == 1) return static_cast<T*>(take_atom_node());
    }
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) {
    if constexpr (std::is_same_v<T, AtomCountNode>) {
      if (n == 1) return give_back_atom_node(p);
    }
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const AtomNodeAllocator<U>&) const {
    return true;
  }
};

// The atom index: every atom some stored file holds, with the number of
// such files (never 0).
// Nodes: stored files refer to its keys.
using AtomCounts = absl::node_hash_map<encoder::Atom, uint32_t, encoder::AtomHash, encoder::AtomEq,
                                       AtomNodeAllocator<AtomCountNode>>;

class AtomSnapshot {
 public:
  // The index gained or lost an atom (its count went from 0 to 1 or back).
  void note_added(const encoder::Atom& atom) { note(atom, 1); }
  void note_removed(const encoder::Atom& atom) { note(atom, -1); }
  // The store changed: the slot counts as empty until it is built again.
  void invalidate() { present_ = false; }
  void clear();

  bool present() const { return present_; }
  // Brings the list up to date with the index and returns it, sorted by
  // the atom order with its tie-breaks (so the same atoms always give the
  // same list).
  std::span<const encoder::Atom> build(const AtomCounts& index);
  // The list as last built; empty before the first build.
  std::span<const encoder::Atom> atoms() const { return sorted_; }

 private:
  void note(const encoder::Atom& atom, int8_t change);
  void apply_delta();

  std::vector<encoder::Atom> sorted_;
  // The atoms that move in one run of changes; kept to keep its room.
  std::vector<encoder::Atom> window_;
  // Net changes of the index since the last build, while `tracking_`.
  absl::flat_hash_map<encoder::Atom, int8_t, encoder::AtomHash, encoder::AtomEq> delta_;
  // `sorted_` plus `delta_` equals the index; otherwise the next build sorts anew.
  bool tracking_ = false;
  bool present_ = false;
};

}  // namespace korvo::project
