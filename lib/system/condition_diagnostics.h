// Warnings for style keys that begin with "_" but name no known condition
// (a typo such as _hovr), with the closest known condition as a suggestion;
// used on the configuration's own styles and on the styles of source files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/literal/literal_value.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"
#include "lib/shared/text_map.h"
#include "lib/utility/condition_set.h"

namespace korvo::system {

using utility::ConditionSet;

inline constexpr std::string_view kUnknownConditionCode = "unknown_condition";

// The keys found at one place, each once, in the order first met.
using UnknownConditions = UniqueTexts;

// Appends `key` unless it is empty, does not begin with "_", is known,
// contains "&" or is listed already.
void collect_unknown_condition(std::string_view key, const ConditionSet& known, UnknownConditions& unknown);

// Every object key at any depth (values nested past the system's bound are
// not looked into).
void scan_style_conditions(const literal::LiteralValue& value, const ConditionSet& known, UnknownConditions& unknown);
void scan_json_style_conditions(const Json& value, const ConditionSet& known, UnknownConditions& unknown);

// "unknown condition `_hovr`, did you mean `_hover`?": the known condition
// beginning with "_" at the smallest edit distance below 3 (ties go to the
// first in byte order); without one the question is left out.
std::string unknown_condition_message(std::string_view key, const ConditionSet& known);

// One warning per key, in list order, its message prefixed with
// "{location}: "; the list is consumed.
void push_unknown_condition_diagnostics(Diagnostics& diagnostics, const ConditionSet& known, std::string_view location,
                                        UnknownConditions&& unknown);

}  // namespace korvo::system
