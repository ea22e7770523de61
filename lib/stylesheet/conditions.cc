/*
 * Stores the conditions of a configuration and answers lookups by name. The setters fill separate
 * maps, and each lookup reads its own map, so the order in which the kinds of condition are tried
 * is left to the caller. Breakpoint ranges are the exception: they are worked out on first request
 * and then kept. Texts are handed out as views into the maps, so the table has to outlive them.
 */
#include "lib/stylesheet/conditions.h"

#include <utility>

#include "lib/stylesheet/css_syntax.h"

namespace korvo::stylesheet {

ConditionQuery ConditionQuery::of_text(std::string text) {
  ConditionQuery q;
  q.text = std::move(text);
  return q;
}

ConditionQuery ConditionQuery::of_block(std::vector<ConditionEntry> entries) {
  ConditionQuery q;
  q.is_block = true;
  q.block = std::move(entries);
  return q;
}

void ConditionTable::set_condition_value(std::string name, std::string query) {
  condition_values_.insert_or_assign(std::move(name), std::move(query));
}

// Ranges that `condition_value()` has already cached stay as they are, so the breakpoints go in
// before the first lookup.
void ConditionTable::set_breakpoint_conditions(config::BreakpointConditions breakpoints) {
  breakpoints_ = std::move(breakpoints);
}

void ConditionTable::set_breakpoint_value(std::string name, std::string query) {
  breakpoint_values_.insert_or_assign(std::move(name), std::move(query));
}

void ConditionTable::set_condition(std::string name, ConditionQuery query) {
  conditions_.insert_or_assign(std::move(name), std::move(query));
}

void ConditionTable::add_theme(std::string_view theme, std::string_view capitalized) {
  std::string key = "_theme";
  key += capitalized;
  // "dark" and "Dark" both give the key "_themeDark"; `try_emplace` leaves the first in place,
  // unlike the setters above, where the last value wins.
  themes_.try_emplace(std::move(key), Theme{std::string(theme), theme_condition_selector(theme)});
}

std::optional<std::string_view> ConditionTable::condition_value(std::string_view name) const {
  // A value set by name wins over a breakpoint range of the same name.
  if (auto it = condition_values_.find(name); it != condition_values_.end()) return std::string_view(it->second);
  auto cached = range_values_.find(name);
  if (cached == range_values_.end()) {
    std::optional<std::string> range = breakpoints_.find(name);
    if (!range) return std::nullopt;
    // The range is a temporary, so it is stored before a view of it is returned. Names without a
    // range are not cached.
    cached = range_values_.emplace(std::string(name), std::move(*range)).first;
  }
  return std::string_view(cached->second);
}

std::optional<std::string_view> ConditionTable::breakpoint_value(std::string_view name) const {
  auto it = breakpoint_values_.find(name);
  if (it == breakpoint_values_.end()) return std::nullopt;
  return std::string_view(it->second);
}

const ConditionQuery* ConditionTable::configured_condition(std::string_view name) const {
  // The exact name goes first, so a condition configured as "_u" is found by "_u" before one
  // configured as "u".
  auto it = conditions_.find(name);
  if (it != conditions_.end()) return &it->second;
  // A style names a configured condition with one "_" in front, so "__u"
  // is the condition configured as "_u".
  if (!name.starts_with('_')) return nullptr;
  it = conditions_.find(name.substr(1));
  return it == conditions_.end() ? nullptr : &it->second;
}

std::optional<std::string_view> ConditionTable::theme_for_condition(std::string_view name) const {
  if (name.size() <= 5 || !name.starts_with("_theme")) return std::nullopt;
  auto it = themes_.find(name);
  if (it == themes_.end()) return std::nullopt;
  return std::string_view(it->second.name);
}

std::optional<std::string_view> ConditionTable::theme_selector(std::string_view name) const {
  if (name.size() <= 5 || !name.starts_with("_theme")) return std::nullopt;
  auto it = themes_.find(name);
  if (it == themes_.end()) return std::nullopt;
  return std::string_view(it->second.selector);
}

std::string theme_attribute_selector(std::string_view theme) { return "[data-korvo-theme=" + css_string(theme) + "]"; }

std::string theme_condition_selector(std::string_view theme) {
  std::string attribute = theme_attribute_selector(theme);
  // `:where()` adds no specificity, so a themed rule weighs the same as a plain one. The two
  // alternatives match the element with the attribute and the elements below it.
  return "&:where(" + attribute + ", " + attribute + " *)";
}

}  // namespace korvo::stylesheet
