// Props that may be unset at run time, with the default that then applies:
// the stylesheet holds every outcome of a call, the default's included.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "lib/literal/literal_value.h"
#include "lib/shared/limits.h"

namespace korvo::system {

namespace unset_props_detail {

inline void set_alternatives(const literal::LiteralValue& value, std::vector<literal::LiteralValue>& out,
                             uint32_t depth) {
  if (value.is_null()) return;
  if (value.is_conditional() && depth < kMaxNestingDepth) {
    for (const literal::LiteralValue& branch : value.branches()) set_alternatives(branch, out, depth + 1);
    return;
  }
  out.push_back(value);
}

}  // namespace unset_props_detail

// `props` with every prop that may be unset (null, or a choice with a null
// alternative) and has a default given by `default_of` (key -> pointer to
// the default, or null) read as its set alternatives plus that default.
// Nothing when no prop changes, so that the usual call copies nothing.
template <class DefaultOf>
std::optional<literal::LiteralValue> with_defaults_for_unset(const literal::LiteralValue& props,
                                                             DefaultOf&& default_of) {
  using literal::LiteralEntry;
  using literal::LiteralValue;
  if (!props.is_object()) return std::nullopt;
  std::optional<std::vector<LiteralEntry>> out;
  const auto entries = props.entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const LiteralEntry& entry = entries[i];
    if (!literal::literal_may_be_null(entry.value)) continue;
    const LiteralValue* fallback = default_of(std::string_view(entry.key));
    if (fallback == nullptr) continue;
    if (!out) out.emplace(entries.begin(), entries.end());
    std::vector<LiteralValue> alternatives;
    unset_props_detail::set_alternatives(entry.value, alternatives, 0);
    alternatives.push_back(*fallback);
    (*out)[i].value =
        alternatives.size() == 1 ? std::move(alternatives[0]) : LiteralValue::conditional(std::move(alternatives));
  }
  if (!out) return std::nullopt;
  return LiteralValue::object(std::move(*out));
}

// Whether some prop that may be unset has a default (`has_default(key)`):
// null stands for undefined too, which selects the default at run time
// where null selects none, so the call's classes are not known statically.
template <class HasDefault>
bool has_unset_prop_with_default(const literal::LiteralValue& props, HasDefault&& has_default) {
  if (!props.is_object()) return false;
  for (const literal::LiteralEntry& entry : props.entries()) {
    if (literal::literal_may_be_null(entry.value) && has_default(std::string_view(entry.key))) return true;
  }
  return false;
}

}  // namespace korvo::system
