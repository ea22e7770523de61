/*
 * Turns a file's atoms into pointers to shared copies, asking the worker's own unlocked table
 * before a locked shard.
 */
#include "lib/project/batch_atoms.h"

namespace korvo::project {

std::vector<const encoder::Atom*> BatchAtoms::intern(size_t worker, const FileAtoms& atoms) {
  std::vector<const encoder::Atom*> out;
  out.reserve(atoms.size());
  Seen& seen = seen_[worker];
  for (const encoder::Atom& atom : atoms) {
    if (auto it = seen.copies.find(atom); it != seen.copies.end()) {
      out.push_back(*it);
      continue;
    }
    Shard& shard = shards_[atom.hash >> (64 - kShardBits)];
    const encoder::Atom* copy = nullptr;
    {
      std::lock_guard lock(shard.mutex);
      // If another worker added it first, insert yields that copy; nodes keep their address after
      // the lock ends.
      copy = &*shard.atoms.insert(atom).first;
    }
    seen.copies.insert(copy);
    out.push_back(copy);
  }
  return out;
}

}  // namespace korvo::project
