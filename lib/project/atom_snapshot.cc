#include "lib/project/atom_snapshot.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "lib/system/atom_order.h"

namespace korvo::project {
namespace {

using encoder::Atom;

// Past this many pending changes a fresh sort is cheaper than merging.
size_t delta_limit(size_t atoms) { return std::max<size_t>(1024, atoms / 4); }

bool less(const Atom& a, const Atom& b) { return system::atom_total_less(a, b); }

// Nodes a block holds: 64 KiB of them.
constexpr size_t kNodeBytes = (sizeof(AtomCountNode) + alignof(AtomCountNode) - 1) / alignof(AtomCountNode) *
                              alignof(AtomCountNode);
constexpr size_t kNodesPerBlock = (size_t{64} << 10) / kNodeBytes;
static_assert(alignof(AtomCountNode) <= alignof(std::max_align_t));
static_assert(kNodeBytes >= sizeof(void*));

struct NodeRoom {
  std::mutex mutex;
  void* free = nullptr;  // freed nodes, each naming the next
  char* next = nullptr;  // the current block's first untaken node
  size_t left = 0;
};

NodeRoom& node_room() {
  static auto* room = new NodeRoom();
  return *room;
}

}  // namespace

void* take_atom_node() {
  NodeRoom& room = node_room();
  const std::lock_guard<std::mutex> lock(room.mutex);
  if (room.free != nullptr) {
    void* node = room.free;
    room.free = *static_cast<void**>(node);
    return node;
  }
  if (room.left == 0) {
    room.next = static_cast<char*>(std::malloc(kNodesPerBlock * kNodeBytes));
    if (room.next == nullptr) throw std::bad_alloc();
    room.left = kNodesPerBlock;
  }
  void* node = room.next;
  room.next += kNodeBytes;
  --room.left;
  return node;
}

void give_back_atom_node(void* node) {
  NodeRoom& room = node_room();
  const std::lock_guard<std::mutex> lock(room.mutex);
  *static_cast<void**>(node) = room.free;
  room.free = node;
}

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
  std::vector<Atom> added;
  // Where each change happens in the current list: a removal of element
  // `pos`, or an insertion before element `pos`.
  struct Change {
    size_t pos;
    bool insert;
    size_t item;  // into `added`
  };
  std::vector<Change> changes;
  for (auto& [atom, change] : delta_) {
    if (change > 0) {
      added.push_back(atom);
      continue;
    }
    auto at = std::lower_bound(sorted_.begin(), sorted_.end(), atom, less);
    if (at != sorted_.end() && *at == atom) changes.push_back({static_cast<size_t>(at - sorted_.begin()), false, 0});
  }
  delta_.clear();
  std::sort(added.begin(), added.end(), less);
  for (size_t j = 0; j < added.size(); ++j) {
    const auto at = std::lower_bound(sorted_.begin(), sorted_.end(), added[j], less);
    changes.push_back({static_cast<size_t>(at - sorted_.begin()), true, j});
  }
  std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) {
    if (a.pos != b.pos) return a.pos < b.pos;
    if (a.insert != b.insert) return a.insert;
    return a.item < b.item;
  });

  // Changes come in runs after which as many atoms were added as removed:
  // only the atoms inside such a run move.
  std::vector<Atom>& window = window_;
  size_t k = 0;
  while (k < changes.size()) {
    const size_t first = k;
    const size_t begin = changes[k].pos;
    size_t end = begin;
    long balance = 0;
    do {
      balance += changes[k].insert ? 1 : -1;
      end = std::max(end, changes[k].insert ? changes[k].pos : changes[k].pos + 1);
      ++k;
    } while (k < changes.size() && balance != 0);
    window.clear();
    size_t c = first;
    for (size_t i = begin; i < end; ++i) {
      while (c < k && changes[c].pos == i && changes[c].insert) window.push_back(std::move(added[changes[c++].item]));
      if (c < k && changes[c].pos == i) {
        ++c;
        continue;
      }
      window.push_back(std::move(sorted_[i]));
    }
    while (c < k) window.push_back(std::move(added[changes[c++].item]));
    // A run that does not balance is the last one: the atoms after it shift
    // in place by the difference, without passing through the window.
    const auto at = [&](size_t i) { return sorted_.begin() + static_cast<std::ptrdiff_t>(i); };
    if (balance > 0) sorted_.insert(at(end), static_cast<size_t>(balance), Atom{});
    if (balance < 0) sorted_.erase(at(begin + window.size()), at(end));
    std::move(window.begin(), window.end(), at(begin));
  }
  window.clear();
}

std::span<const Atom> AtomSnapshot::build(const AtomCounts& index) {
  if (tracking_) {
    apply_delta();
  } else {
    // Sorting views and copying once in order moves no atom around.
    std::vector<const Atom*> order;
    order.reserve(index.size());
    for (const auto& [atom, count] : index) order.push_back(&atom);
    std::sort(order.begin(), order.end(), [](const Atom* a, const Atom* b) { return less(*a, *b); });
    sorted_.clear();
    sorted_.reserve(order.size());
    for (const Atom* atom : order) sorted_.push_back(*atom);
    delta_.clear();
    tracking_ = true;
  }
  present_ = true;
  return sorted_;
}

}  // namespace korvo::project
