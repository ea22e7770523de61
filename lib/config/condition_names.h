// The breakpoint conditions of a theme and the set of condition names, both
// answered by name: k breakpoints name 3k + k(k-1)/2 ranges, so only the
// callers that write every name out (generated code, listings) list them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/config/ordered_map.h"
#include "lib/shared/text_map.h"

namespace korvo::config {

// Condition name -> "@media ..." for every range of a theme's breakpoints (each
// breakpoint m: m, mDown, mOnly and mTo<Later> for every later breakpoint); of
// two ranges with one name, the one generated last counts.
class BreakpointConditions {
 public:
  BreakpointConditions() = default;
  explicit BreakpointConditions(const SortedMap<std::string>& breakpoints);

  bool empty() const { return index_ == nullptr; }
  bool contains(std::string_view name) const { return find_range(name).has_value(); }
  std::optional<std::string> find(std::string_view name) const;
  // Every name with its text, by name: as long as the square of the breakpoints.
  SortedMap<std::string> list() const;
  // Every name a range answers to, unordered; none when there would be more
  // than `limit`.
  std::optional<std::vector<std::string>> names(size_t limit) const;

  bool operator==(const BreakpointConditions& other) const;

 private:
  struct Range {
    uint32_t low = 0;   // the position of the lower bound, or of the upper bound for a "Down" range
    uint32_t high = 0;  // the position of the upper bound; `kNoBound` when there is none
    bool down = false;
  };
  struct Index;
  std::optional<Range> find_range(std::string_view name) const;
  std::string text_of(const Range& range) const;

  std::shared_ptr<const Index> index_;  // shared by copies; none without breakpoints
};

// The names a style may use as conditions: those held one by one ("base",
// "_{condition}", "_theme{Name}", container conditions, or any given set) and
// the breakpoint ranges, answered from the breakpoints.
class ConditionNameSet {
 public:
  ConditionNameSet() = default;
  template <class It>
  ConditionNameSet(It first, It last) : names_(first, last), known_(names_) {
    filter_known();
  }
  ConditionNameSet(std::initializer_list<std::string> names) : names_(names), known_(names_) { filter_known(); }

  void insert(std::string name) {
    removed_.erase(name);
    if (all_known_) {
      filter_one(name);
      known_.insert(name);
    }
    names_.insert(std::move(name));
  }
  void erase(std::string_view name);
  void set_breakpoints(BreakpointConditions breakpoints);
  // Asked for every key of every style: one lookup while the ranges are few.
  bool contains(std::string_view name) const {
    // Most keys asked are properties, which the filter turns away.
    if (all_known_) {
      if (!filter_.may_contain(name)) return false;
      return ShortTextTable<bool>::fits(name) ? short_known_.find(name) != nullptr : known_.contains(name);
    }
    if (names_.contains(name)) return true;
    return breakpoints_.contains(name) && !removed_.contains(name);
  }
  bool empty() const { return names_.empty() && breakpoints_.empty(); }
  // The names held one by one: every name but the breakpoint ranges.
  TextSet::const_iterator begin() const { return names_.begin(); }
  TextSet::const_iterator end() const { return names_.end(); }

 private:
  TextSet names_;
  BreakpointConditions breakpoints_;
  TextSet removed_;  // breakpoint ranges taken out one by one
  // Every name `contains` accepts, when the ranges are few enough to list.
  TextSet known_;
  TextShapeFilter filter_;             // over `known_`
  ShortTextTable<bool> short_known_;  // the names of `known_` that fit
  bool all_known_ = true;

  void filter_one(std::string_view name) {
    filter_.add(name);
    if (ShortTextTable<bool>::fits(name)) short_known_.insert_or_assign(name, true);
  }
  void filter_known() {
    filter_.clear();
    short_known_.clear();
    for (const std::string& name : known_) filter_one(name);
  }
};

}  // namespace korvo::config
