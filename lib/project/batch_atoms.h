// The atoms of one parallel batch of parses, held once each: the threads
// that prepare files hand the calling thread pointers to the batch's copies,
// and the calling thread finds each distinct atom in the project's atom index
// once, so that storing a file reads none of its atoms' texts.
#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/container/node_hash_set.h"
#include "lib/encoder/atom.h"
#include "lib/project/atom_snapshot.h"
#include "lib/project/file_atoms.h"

namespace korvo::project {

// Safe on several threads at once, each with its own worker number below
// `threads`; copies never move.
class BatchAtoms {
 public:
  explicit BatchAtoms(size_t threads) : seen_(threads) {}
  // The batch's copy of each atom, in their order.
  std::vector<const encoder::Atom*> intern(size_t worker, const FileAtoms& atoms);

 private:
  struct CopyHash {
    using is_transparent = void;
    size_t operator()(const encoder::Atom* atom) const { return static_cast<size_t>(atom->hash); }
    size_t operator()(const encoder::Atom& atom) const { return static_cast<size_t>(atom.hash); }
  };
  struct CopyEq {
    using is_transparent = void;
    bool operator()(const encoder::Atom* a, const encoder::Atom* b) const { return a == b; }
    bool operator()(const encoder::Atom* a, const encoder::Atom& b) const { return *a == b; }
    bool operator()(const encoder::Atom& a, const encoder::Atom* b) const { return a == *b; }
  };
  // The copies a worker has met: most atoms recur from file to file, and
  // finding them here takes no lock that every worker wants.
  struct alignas(64) Seen {
    absl::flat_hash_set<const encoder::Atom*, CopyHash, CopyEq> copies;
  };

  // Shards by the hash's top bits; the tables use its low ones.
  static constexpr int kShardBits = 6;
  static constexpr size_t kShards = size_t{1} << kShardBits;
  struct alignas(64) Shard {
    std::mutex mutex;
    absl::node_hash_set<encoder::Atom, encoder::AtomHash, encoder::AtomEq> atoms;
  };
  std::array<Shard, kShards> shards_;
  std::vector<Seen> seen_;
};

// The calling thread's side: the atom index's entry for each batch copy.
class BatchAtomLinks {
 public:
  // The index's entry for the atom, added with a count of 0 when it has none.
  AtomCounts::value_type& entry(AtomCounts& index, const encoder::Atom* atom) {
    auto [it, added] = links_.try_emplace(atom, nullptr);
    if (added) it->second = &*index.try_emplace(*atom, 0u).first;
    return *it->second;
  }
  // Before anything can take an atom out of the index.
  void clear() { links_.clear(); }

 private:
  absl::flat_hash_map<const encoder::Atom*, AtomCounts::value_type*> links_;
};

// A prepared file's atoms as batch copies, with the links to find them by.
// Storing the file turns the list into its references to the index's keys.
struct LinkedAtoms {
  std::vector<const encoder::Atom*>& atoms;
  BatchAtomLinks& links;
};

}  // namespace korvo::project
