// Checks of a theme's container names and container sizes in the
// configuration's JSON form: usable names and keys, string sizes in one unit,
// and no container condition generated twice with different queries.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/config/ordered_map.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"

namespace korvo::config {

// The unit of a size text: everything after the leading run of digits and
// dots, or nothing when the text is only digits and dots (callers count that
// as "px"). A sign is not skipped: "-2px" is a unit of its own.
std::optional<std::string_view> css_unit_suffix(std::string_view size);

// Usable inside a condition name: not empty, no white space, no "@", no "/".
bool is_valid_segment(std::string_view text);

// The strings of `containerNames` that are valid segments, in order; every
// other element gets a diagnostic.
std::vector<std::string_view> container_names_iter(const Json& names, Diagnostics& diagnostics);

// The (key, size) members of `containers` whose value is a string, in member
// order; every other member gets a diagnostic naming `path`.
std::vector<std::pair<std::string_view, std::string_view>> container_sizes_iter(const Json& containers,
                                                                                std::string_view path,
                                                                                Diagnostics& diagnostics);

// Condition key -> (label of the source that generated it, its bounds), shared
// by every container of one validation run.
struct GeneratedCondition {
  std::string label;
  std::string signature;
};
using GeneratedConditions = SortedMap<GeneratedCondition>;

// Reports every condition key that this container generates with other bounds
// than an earlier generation of the same key.
void validate_container_conditions(std::string_view name, std::string_view label, const SortedMap<std::string>& sizes,
                                   GeneratedConditions& generated, Diagnostics& diagnostics);

// The container checks of one theme object (its `containerNames` and
// `containers` members).
void validate_containers(const Json& theme, Diagnostics& diagnostics);

}  // namespace korvo::config
