#include "lib/config/condition_names.h"

#include <algorithm>
#include <bitset>

#include "lib/config/range_conditions.h"
#include "lib/shared/text.h"

namespace korvo::config {
namespace {

constexpr uint32_t kNoBound = UINT32_MAX;

}  // namespace

struct BreakpointConditions::Index {
  std::vector<std::pair<std::string, std::string>> sorted;  // (name, size) in size order
  TextMap<uint32_t> position;                               // name -> its place in `sorted`
  TextMap<std::vector<uint32_t>> capitalized;               // capitalised name -> places, ascending
  // Every range name begins with a breakpoint's name: the first bytes they
  // start with turn away nearly every other style key at once.
  std::bitset<256> first_bytes;
};

BreakpointConditions::BreakpointConditions(const SortedMap<std::string>& breakpoints) {
  if (breakpoints.empty()) return;
  auto index = std::make_shared<Index>();
  index->sorted = sorted_size_entries(breakpoints);
  for (uint32_t i = 0; i < index->sorted.size(); ++i) {
    index->position.emplace(index->sorted[i].first, i);
    index->capitalized[capitalize(index->sorted[i].first).view()].push_back(i);
    const std::string& name = index->sorted[i].first;
    // An empty name starts every other one.
    if (name.empty()) {
      index->first_bytes.set();
    } else {
      index->first_bytes.set(static_cast<unsigned char>(name[0]));
    }
  }
  index_ = std::move(index);
}

// The ranges are generated breakpoint by breakpoint in size order, and for
// each: its own, "Down", "Only", then "To" each later one. Of the ranges a
// name can stand for, the one generated last is kept, as a map filled in that
// order would keep it.
std::optional<BreakpointConditions::Range> BreakpointConditions::find_range(std::string_view name) const {
  if (!index_) return std::nullopt;
  const Index& x = *index_;
  if (!name.empty() && !x.first_bytes[static_cast<unsigned char>(name[0])]) return std::nullopt;
  const uint32_t count = static_cast<uint32_t>(x.sorted.size());
  // (breakpoint, kind, later breakpoint) in generation order.
  std::optional<std::tuple<uint32_t, uint32_t, uint32_t>> best;
  auto offer = [&](uint32_t i, uint32_t kind, uint32_t j) {
    const auto candidate = std::make_tuple(i, kind, j);
    if (!best || *best < candidate) best = candidate;
  };
  auto position = [&](std::string_view text) -> std::optional<uint32_t> {
    auto it = x.position.find(text);
    return it == x.position.end() ? std::nullopt : std::optional<uint32_t>(it->second);
  };
  if (auto i = position(name)) offer(*i, 0, 0);
  for (const auto& [suffix, kind] : {std::pair<std::string_view, uint32_t>{"Down", 1}, {"Only", 2}}) {
    if (!name.ends_with(suffix)) continue;
    if (auto i = position(name.substr(0, name.size() - suffix.size()))) offer(*i, kind, 0);
  }
  for (size_t at = name.find("To"); at != std::string_view::npos; at = name.find("To", at + 1)) {
    const std::optional<uint32_t> i = position(name.substr(0, at));
    if (!i) continue;
    auto later = x.capitalized.find(name.substr(at + 2));
    if (later == x.capitalized.end() || later->second.back() <= *i) continue;
    offer(*i, 3, later->second.back());
  }
  if (!best) return std::nullopt;
  const auto [i, kind, j] = *best;
  switch (kind) {
    case 0: return Range{i, kNoBound, false};
    case 1: return Range{i, i, true};
    case 2: return Range{i, i + 1 < count ? i + 1 : kNoBound, false};
    default: return Range{i, j, false};
  }
}

std::string BreakpointConditions::text_of(const Range& range) const {
  const auto& sorted = index_->sorted;
  std::optional<std::string> min, max;
  if (range.down) {
    max = sorted[range.high].second;
  } else {
    min = sorted[range.low].second;
    if (range.high != kNoBound) max = sorted[range.high].second;
  }
  return "@media " + range_query("width", min, max);
}

std::optional<std::string> BreakpointConditions::find(std::string_view name) const {
  std::optional<Range> range = find_range(name);
  if (!range) return std::nullopt;
  return text_of(*range);
}

SortedMap<std::string> BreakpointConditions::list() const {
  SortedMap<std::string> out;
  if (!index_) return out;
  SortedMap<std::string> sizes;
  for (const auto& [name, size] : index_->sorted) sizes.insert_or_assign(name, size);
  for (const RangeCondition& range : range_conditions(sizes)) {
    out.insert_or_assign(range.name, "@media " + range_query("width", range.min, range.max));
  }
  return out;
}

// The names `find_range` accepts: each breakpoint's own, its "Down" and
// "Only", and "To" with every capitalised name that has a later place.
std::optional<std::vector<std::string>> BreakpointConditions::names(size_t limit) const {
  std::vector<std::string> out;
  if (!index_) return out;
  const Index& x = *index_;
  const size_t count = x.sorted.size();
  if (count > limit || count * (3 + x.capitalized.size()) > limit) return std::nullopt;
  out.reserve(count * (3 + x.capitalized.size()));
  for (uint32_t i = 0; i < count; ++i) {
    const std::string& name = x.sorted[i].first;
    out.push_back(name);
    out.push_back(name + "Down");
    out.push_back(name + "Only");
    for (const auto& [later, places] : x.capitalized) {
      if (places.back() > i) out.push_back(name + "To" + later);
    }
  }
  return out;
}

bool BreakpointConditions::operator==(const BreakpointConditions& other) const {
  if (!index_ || !other.index_) return !index_ && !other.index_;
  return index_ == other.index_ || index_->sorted == other.index_->sorted;
}

void ConditionNameSet::erase(std::string_view name) {
  if (auto it = names_.find(name); it != names_.end()) names_.erase(it);
  if (breakpoints_.contains(name)) removed_.insert(std::string(name));
  if (auto it = known_.find(name); it != known_.end()) {
    known_.erase(it);
    // Rare: the table is built again rather than taught to erase.
    filter_known();
  }
}

void ConditionNameSet::set_breakpoints(BreakpointConditions breakpoints) {
  breakpoints_ = std::move(breakpoints);
  // Far above any theme's breakpoints (60 of them list under it); a set past
  // it answers from the breakpoints name by name.
  constexpr size_t kMaxListedRanges = 4096;
  std::optional<std::vector<std::string>> ranges = breakpoints_.names(kMaxListedRanges);
  all_known_ = ranges.has_value();
  known_.clear();
  if (!all_known_) return;
  known_ = names_;
  for (std::string& range : *ranges) {
    if (!removed_.contains(range)) known_.insert(std::move(range));
  }
  filter_known();
}

}  // namespace korvo::config
