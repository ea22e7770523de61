/*
 * Walks a style value, given either as a literal or as JSON, and gathers the object keys that look
 * like conditions but are not known, then turns that list into warnings. Both public scans start a
 * depth counter at zero and hand it to a recursive walker, which passes each key it meets to
 * collect_unknown_condition. Messages are built in a later step, from the list and the known
 * conditions.
 */
#include "lib/system/condition_diagnostics.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "lib/shared/limits.h"
#include "lib/shared/text.h"

namespace korvo::system {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;

void scan_literal(const LiteralValue& value, const ConditionSet& known, UnknownConditions& unknown, uint32_t& depth) {
  // The counter is shared by the whole recursion, so the guard has to be made before the bound is
  // tested. A value past the bound is skipped silently.
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  switch (value.kind()) {
    case LiteralValue::Kind::Object:
      for (const LiteralEntry& entry : value.entries()) {
        // The key is taken before its value is entered, so an outer key is listed ahead of those
        // inside it.
        collect_unknown_condition(entry.key, known, unknown);
        scan_literal(entry.value, known, unknown, depth);
      }
      break;
    case LiteralValue::Kind::Array:
      for (const LiteralValue& item : value.items()) scan_literal(item, known, unknown, depth);
      break;
    case LiteralValue::Kind::Conditional:
      // Each branch is scanned, whichever one would be chosen at run time.
      for (const LiteralValue& branch : value.branches()) scan_literal(branch, known, unknown, depth);
      break;
    default: break;
  }
}

void scan_json(const Json& value, const ConditionSet& known, UnknownConditions& unknown, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it) {
      collect_unknown_condition(it.key(), known, unknown);
      scan_json(it.value(), known, unknown, depth);
    }
  } else if (value.is_array()) {
    for (const Json& item : value) scan_json(item, known, unknown, depth);
  }
}

}  // namespace

void collect_unknown_condition(std::string_view key, const ConditionSet& known, UnknownConditions& unknown) {
  if (key.empty() || key.front() != '_' || known.contains(key)) return;
  if (key.find('&') != std::string_view::npos) return;
  unknown.insert(key);
}

void scan_style_conditions(const LiteralValue& value, const ConditionSet& known, UnknownConditions& unknown) {
  uint32_t depth = 0;
  scan_literal(value, known, unknown, depth);
}

void scan_json_style_conditions(const Json& value, const ConditionSet& known, UnknownConditions& unknown) {
  uint32_t depth = 0;
  scan_json(value, known, unknown, depth);
}

std::string unknown_condition_message(std::string_view key, const ConditionSet& known) {
  std::optional<std::string_view> best;
  // Starts at the bound, so a first suggestion needs a distance of 2 or less; _hovr to _hover is
  // 1.
  size_t best_distance = 3;
  for (const std::string& candidate : known) {
    if (!candidate.starts_with('_')) continue;
    const size_t distance = edit_distance_below(key, candidate, 3);
    // Testing `best` keeps a candidate at distance 3, equal to the starting value, from reading an
    // empty optional.
    if (distance < best_distance || (distance == best_distance && best && candidate < *best)) {
      best = candidate;
      best_distance = distance;
    }
  }
  std::string message = "unknown condition `";
  message += key;
  message += '`';
  if (best) {
    message += ", did you mean `";
    message += *best;
    message += "`?";
  }
  return message;
}

void push_unknown_condition_diagnostics(Diagnostics& diagnostics, const ConditionSet& known, std::string_view location,
                                        UnknownConditions&& unknown) {
  for (const std::string& key : unknown) {
    std::string message(location);
    message += ": ";
    message += unknown_condition_message(key, known);
    diagnostics.push_back(Diagnostic::warning(std::string(kUnknownConditionCode), std::move(message)));
  }
  // Binding to an rvalue reference empties nothing by itself, so the list is cleared here.
  unknown.clear();
}

}  // namespace korvo::system
