/*
 * Turns a map of named sizes into ordered ranges and then into query text. `sorted_size_entries`
 * sets the order that `range_conditions` relies on to find the next and the later sizes, and
 * `container_conditions` writes each range out through `range_query`. Sizes keep their written
 * text until `range_query` converts them to rem; sorting looks at the leading number alone, so
 * 40rem comes before 640px.
 */
#include "lib/config/range_conditions.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "lib/shared/text.h"

namespace korvo::config {
namespace {

// The longest leading run of digits and dots, read as a number; +infinity
// when the run is empty or is no number (a lone dot, 1.2.3).
double size_number(std::string_view size) {
  size_t end = 0;
  while (end < size.size() && ((size[end] >= '0' && size[end] <= '9') || size[end] == '.')) ++end;
  constexpr double kNone = std::numeric_limits<double>::infinity();
  // A sign is not part of the run, so "-10px" ends here just as "auto" does.
  if (end == 0) return kNone;
  double value = 0;
  auto [ptr, ec] = std::from_chars(size.data(), size.data() + end, value, std::chars_format::fixed);
  // For "1.2.3" parsing stops after "1.2", short of the end of the run, which makes it no number.
  // A value out of range for a double is treated the same way.
  if (ec != std::errc() || ptr != size.data() + end) return kNone;
  return value;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> sorted_size_entries(const SortedMap<std::string>& sizes) {
  // Points into `sizes`, so that sorting moves no strings; the map is not changed while these
  // entries live.
  struct Entry {
    double number;
    const std::string* name;
    const std::string* size;
  };
  std::vector<Entry> entries;
  entries.reserve(sizes.size());
  for (const auto& [name, size] : sizes) entries.push_back({size_number(size), &name, &size});
  // The map already iterates by name, so a stable sort by number leaves equal
  // numbers in name order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(entries.size());
  for (const auto& e : entries) out.emplace_back(*e.name, *e.size);
  return out;
}

std::vector<RangeCondition> range_conditions(const SortedMap<std::string>& sizes) {
  const auto sorted = sorted_size_entries(sizes);
  const size_t k = sorted.size();
  std::vector<RangeCondition> out;
  // Three ranges for each size plus one for each pair: 3 sizes give 9 + 3 = 12.
  out.reserve(3 * k + k * (k > 0 ? k - 1 : 0) / 2);
  for (size_t i = 0; i < k; ++i) {
    const auto& [name, size] = sorted[i];
    out.push_back({name, size, std::nullopt});
    out.push_back({name + "Down", std::nullopt, size});
    // The largest size has no next one, so its "Only" range has no upper bound and equals the
    // plain range.
    out.push_back({name + "Only", size, i + 1 < k ? std::optional<std::string>(sorted[i + 1].second) : std::nullopt});
    for (size_t j = i + 1; j < k; ++j) {
      out.push_back({name + "To" + capitalize(sorted[j].first).str(), size, sorted[j].second});
    }
  }
  return out;
}

std::string range_query(std::string_view property, const std::optional<std::string>& min,
                        const std::optional<std::string>& max) {
  std::string out;
  auto bound = [&](std::string_view op, const std::string& size) {
    out += '(';
    out += property;
    out += op;
    out += to_rem(size).view();
    out += ')';
  };
  if (min) bound(" >= ", *min);
  if (min && max) out += " and ";
  if (max) bound(" < ", *max);
  return out;
}

void container_conditions(SortedMap<std::string>& conditions, std::string_view name,
                          const SortedMap<std::string>& sizes) {
  if (sizes.empty()) return;
  for (const auto& range : range_conditions(sizes)) {
    std::string key = "@";
    key += name;
    key += '/';
    key += range.name;
    std::string text = "@container ";
    if (!name.empty()) {
      text += name;
      text += ' ';
    }
    text += range_query("inline-size", range.min, range.max);
    // Generation order decides repeats. With md 48rem and mdDown 30rem, the size mdDown comes
    // first and writes "@/mdDown" as 30rem and up; md then overwrites it with below 48rem.
    conditions.insert_or_assign(std::move(key), std::move(text));
  }
}

std::vector<std::string> sorted_condition_names(const Theme& theme) {
  std::vector<std::string> out{"base"};
  // A breakpoint that is itself named "base" is not merged with the leading entry, so the name
  // then appears twice.
  for (auto& [name, size] : sorted_size_entries(theme.breakpoints)) out.push_back(std::move(name));
  return out;
}

}  // namespace korvo::config
