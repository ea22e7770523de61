#include "lib/project/atom_snapshot.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "lib/system/atom_order.h"

namespace korvo::project {
namespace {

using encoder::Atom;

// Past this many pending changes a fresh sort is cheaper than merging.
size_t delta_limit(size_t atoms) { return std::max<size_t>(1024, atoms / 4); }

bool less(const Atom& a, const Atom& b) { return system::atom_total_less(a, b); }

}  // namespace

void AtomSnapshot::clear() {
  sorted_.clear();
  delta_.clear();
  tracking_ = false;
  present_ = false;
}

void AtomSnapshot::note(const Atom& atom, int8_t change) {
  if (!tracking_) return;
  auto [it, inserted] = delta_.try_emplace(atom, int8_t{0});
  it->second = static_cast<int8_t>(it->second + change);
  if (it->second == 0) delta_.erase(it);
  if (delta_.size() > delta_limit(sorted_.size())) {
    tracking_ = false;
    delta_.clear();
    sorted_.clear();
  }
}

void AtomSnapshot::apply_delta() {
  std::vector<size_t> gone;
  std::vector<Atom> added;
  for (auto& [atom, change] : delta_) {
    if (change > 0) {
      added.push_back(atom);
      continue;
    }
    auto at = std::lower_bound(sorted_.begin(), sorted_.end(), atom, less);
    if (at != sorted_.end() && *at == atom) gone.push_back(static_cast<size_t>(at - sorted_.begin()));
  }
  delta_.clear();
  if (!gone.empty()) {
    std::sort(gone.begin(), gone.end());
    size_t write = gone.front();
    size_t next_gone = 0;
    for (size_t read = gone.front(); read < sorted_.size(); ++read) {
      if (next_gone < gone.size() && gone[next_gone] == read) {
        ++next_gone;
        continue;
      }
      sorted_[write++] = std::move(sorted_[read]);
    }
    sorted_.resize(write);
  }
  if (!added.empty()) {
    std::sort(added.begin(), added.end(), less);
    const auto middle = static_cast<std::ptrdiff_t>(sorted_.size());
    sorted_.insert(sorted_.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    std::inplace_merge(sorted_.begin(), sorted_.begin() + middle, sorted_.end(), less);
  }
}

std::span<const Atom> AtomSnapshot::build(const AtomCounts& index) {
  if (tracking_) {
    apply_delta();
  } else {
    sorted_.clear();
    sorted_.reserve(index.size());
    for (const auto& [atom, count] : index) sorted_.push_back(atom);
    std::sort(sorted_.begin(), sorted_.end(), less);
    delta_.clear();
    tracking_ = true;
  }
  present_ = true;
  return sorted_;
}

}  // namespace korvo::project
