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
#include "absl/container/node_hash_set.h"
#include "lib/encoder/atom.h"
#include "lib/project/atom_snapshot.h"
#include "lib/project/file_atoms.h"

namespace korvo::project {

// Safe on several threads at once; copies never move.
class BatchAtoms {
 public:
  // The batch's copy of each atom, in their order.
  std::vector<const encoder::Atom*> intern(const FileAtoms& atoms);

 private:
  // Shards by the hash's top bits; the tables use its low ones.
  static constexpr int kShardBits = 6;
  static constexpr size_t kShards = size_t{1} << kShardBits;
  struct alignas(64) Shard {
    std::mutex mutex;
    absl::node_hash_set<encoder::Atom, encoder::AtomHash, encoder::AtomEq> atoms;
  };
  std::array<Shard, kShards> shards_;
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
