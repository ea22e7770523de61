#include "lib/project/batch_atoms.h"

namespace korvo::project {

std::vector<const encoder::Atom*> BatchAtoms::intern(const FileAtoms& atoms) {
  std::vector<const encoder::Atom*> out;
  out.reserve(atoms.size());
  for (const encoder::Atom& atom : atoms) {
    Shard& shard = shards_[atom.hash >> (64 - kShardBits)];
    std::lock_guard lock(shard.mutex);
    out.push_back(&*shard.atoms.insert(atom).first);
  }
  return out;
}

}  // namespace korvo::project
