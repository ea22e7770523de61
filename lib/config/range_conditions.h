// Range conditions derived from a theme's size maps (breakpoints, container
// sizes): each size and up, below it, only its step, and from it to every
// larger size, with their width queries and @container conditions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/config/ordered_map.h"
#include "lib/config/user_config.h"

namespace korvo::config {

struct RangeCondition {
  std::string name;
  std::optional<std::string> min;  // inclusive lower bound, a size text as written
  std::optional<std::string> max;  // exclusive upper bound
  bool operator==(const RangeCondition&) const = default;
};

// The (name, size text) pairs ordered by the number that starts each size
// (units ignored; a size without one comes last), equal numbers by name.
std::vector<std::pair<std::string, std::string>> sorted_size_entries(const SortedMap<std::string>& sizes);

// For each size m in size order: m (from it up), mDown (below it), mOnly (up to
// the next size) and mTo<Later> for every later size. Names may repeat.
std::vector<RangeCondition> range_conditions(const SortedMap<std::string>& sizes);

// "(p >= min) and (p < max)", "(p >= min)", "(p < max)" or "", each bound
// converted to rem first.
std::string range_query(std::string_view property, const std::optional<std::string>& min,
                        const std::optional<std::string>& max);

// Adds "@{name}/{range}" -> "@container {name} {query}" (or "@container
// {query}" for the unnamed container) for every range of `sizes`; a key
// generated twice keeps its last text.
void container_conditions(SortedMap<std::string>& conditions, std::string_view name,
                          const SortedMap<std::string>& sizes);

// "base", then the breakpoint names in size order.
std::vector<std::string> sorted_condition_names(const Theme& theme);

}  // namespace korvo::config
