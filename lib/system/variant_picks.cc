/*
 * Flattens the value given for a variant into a list of picks, each a text with the conditions it
 * stands under, and tests compound variants against those lists. collect_variant_picks seeds the
 * map from the defaults and walks each props entry through collect_prop_picks, whose recursion
 * pushes a condition on a shared stack before descending and pops it afterwards.
 * match_compound_picks then reads the finished map without changing it.
 */
#include "lib/system/variant_picks.h"

#include <algorithm>
#include <cstdint>

#include "lib/shared/limits.h"
#include "lib/shared/text.h"

namespace korvo::system {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;

// Besides known names, a raw at-rule or a selector containing `&` counts as a condition. Any other
// key is skipped together with its whole value.
bool is_pick_condition(std::string_view key, const ConditionSet& conditions) {
  return key == "base" || conditions.contains(key) || key.starts_with('@') || key.find('&') != std::string_view::npos;
}

void collect(const LiteralValue& value, const ConditionSet& conditions, std::span<const std::string> breakpoints,
             AtomConditions& stack, std::vector<VariantPick>& out, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  switch (value.kind()) {
    case LiteralValue::Kind::Object:
      for (const LiteralEntry& entry : value.entries()) {
        if (!is_pick_condition(entry.key, conditions)) continue;
        if (entry.key == "base") {
          // `base` adds no condition, so its picks stand under the outer conditions alone.
          collect(entry.value, conditions, breakpoints, stack, out, depth);
          continue;
        }
        stack.push_back(entry.key);
        collect(entry.value, conditions, breakpoints, stack, out, depth);
        stack.pop_back();
      }
      break;
    case LiteralValue::Kind::Array: {
      const auto items = value.items();
      // Items pair with breakpoints by position and surplus items are dropped. With base, sm, md
      // the array ["sm", null, "lg", "xl"] gives sm without a condition and lg under md; the null
      // picks nothing but holds its place.
      const size_t n = std::min(items.size(), breakpoints.size());
      for (size_t i = 0; i < n; ++i) {
        if (items[i].is_null()) continue;
        const bool push = breakpoints[i] != "base";
        if (push) stack.push_back(breakpoints[i]);
        collect(items[i], conditions, breakpoints, stack, out, depth);
        if (push) stack.pop_back();
      }
      break;
    }
    case LiteralValue::Kind::Conditional:
      // The branches are collected under the same conditions, so one value can yield several
      // picks.
      for (const LiteralValue& branch : value.branches()) collect(branch, conditions, breakpoints, stack, out, depth);
      break;
    // Each pick takes its own copy of the stack, which changes again as the walk unwinds.
    case LiteralValue::Kind::String: out.push_back({stack, std::string(value.as_string())}); break;
    case LiteralValue::Kind::TokenValue: out.push_back({stack, std::string(value.token_value())}); break;
    case LiteralValue::Kind::Number: out.push_back({stack, number_to_string(value.as_number())}); break;
    case LiteralValue::Kind::Bool: out.push_back({stack, value.as_bool() ? "true" : "false"}); break;
    case LiteralValue::Kind::Null: break;
  }
}

}  // namespace

void collect_prop_picks(const LiteralValue& value, const ConditionSet& conditions,
                        std::span<const std::string> breakpoints, AtomConditions& stack,
                        std::vector<VariantPick>& out) {
  uint32_t depth = 0;
  collect(value, conditions, breakpoints, stack, out, depth);
}

VariantPicks collect_variant_picks(const TextMap<std::string>& default_texts, const LiteralValue& props,
                                   const ConditionSet& conditions, std::span<const std::string> breakpoints) {
  VariantPicks picks;
  picks.reserve(default_texts.size());
  for (const auto& [variant, text] : default_texts) picks[variant].push_back(VariantPick{{}, text});
  if (!props.is_object()) return picks;
  AtomConditions stack;
  for (const LiteralEntry& entry : props.entries()) {
    std::vector<VariantPick> found;
    collect_prop_picks(entry.value, conditions, breakpoints, stack, found);
    // A key that yields nothing, such as one set to null, drops the default too, so no empty list
    // is left in the map.
    if (found.empty()) {
      picks.erase(entry.key);
    } else {
      picks.insert_or_assign(entry.key, std::move(found));
    }
  }
  return picks;
}

std::optional<AtomConditions> match_compound_picks(std::span<const CompoundSelection> selections,
                                                   const VariantPicks& picks) {
  AtomConditions out;
  for (const CompoundSelection& selection : selections) {
    const auto it = picks.find(selection.variant);
    if (it == picks.end() || it->second.empty() || selection.accepted.empty()) return std::nullopt;
    const VariantPick* matched = nullptr;
    // The first accepted pick decides, and its conditions alone count for this selection.
    for (const VariantPick& pick : it->second) {
      if (std::find(selection.accepted.begin(), selection.accepted.end(), pick.value) != selection.accepted.end()) {
        matched = &pick;
        break;
      }
    }
    if (matched == nullptr) return std::nullopt;
    for (const std::string& condition : matched->conditions) {
      // Conditions are joined without repeats in the order met: {md} and then {md, _dark} give md,
      // _dark.
      if (std::find(out.begin(), out.end(), condition) == out.end()) out.push_back(condition);
    }
  }
  return out;
}

}  // namespace korvo::system
