// Which value a recipe call picks for each variant, under which conditions,
// and which compound variants those picks satisfy; read from the props of a
// call and the recipe's default variants.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/encoder/atom.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/text_map.h"
#include "lib/utility/condition_set.h"

namespace korvo::system {

using encoder::AtomConditions;
using utility::ConditionSet;

struct VariantPick {
  AtomConditions conditions;  // outermost first; empty: unconditional
  std::string value;          // a string as is, "true"/"false", a number's text
  bool operator==(const VariantPick&) const = default;
};

// Props key (normally a variant name) -> its picks, never empty, in the
// order the props value yields them.
using VariantPicks = TextMap<std::vector<VariantPick>>;

// One variant a compound variant requires, with the value texts it accepts.
struct CompoundSelection {
  std::string variant;
  std::vector<std::string> accepted;
  bool operator==(const CompoundSelection&) const = default;
};

// Defaults first; each key of an object `props` then replaces its variant's
// picks by what its value yields, or removes them when it yields none.
VariantPicks collect_variant_picks(const TextMap<std::string>& default_texts, const literal::LiteralValue& props,
                                   const ConditionSet& conditions, std::span<const std::string> breakpoints);

// Appends the picks of one props value under the conditions on `stack`.
// A value nested past the system's bound yields nothing.
void collect_prop_picks(const literal::LiteralValue& value, const ConditionSet& conditions,
                        std::span<const std::string> breakpoints, AtomConditions& stack, std::vector<VariantPick>& out);

// The conditions under which the compound applies (empty: always), or none
// when some required variant has no pick with an accepted value.
std::optional<AtomConditions> match_compound_picks(std::span<const CompoundSelection> selections,
                                                   const VariantPicks& picks);

}  // namespace korvo::system
