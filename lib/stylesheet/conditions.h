// What stylesheet generation reads of the configured conditions: the queries derived
// from breakpoints and containers, the configured conditions and the theme conditions.
// Built once per sheet from the configuration; the ordering keys borrow its texts.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/condition_names.h"
#include "lib/shared/text_map.h"

namespace korvo::stylesheet {

struct ConditionEntry;

// A configured condition: a text, or a block of name -> query kept in name order.
struct ConditionQuery {
  bool is_block = false;
  std::string text;
  std::vector<ConditionEntry> block;

  static ConditionQuery of_text(std::string text);
  static ConditionQuery of_block(std::vector<ConditionEntry> entries);
};

struct ConditionEntry {
  std::string name;
  ConditionQuery query;
};

class ConditionTable {
 public:
  // The first and the second map of derived conditions (condition name -> query text).
  void set_condition_value(std::string name, std::string query);
  // Breakpoint ranges of the first map, answered when asked for.
  void set_breakpoint_conditions(config::BreakpointConditions breakpoints);
  void set_breakpoint_value(std::string name, std::string query);
  void set_condition(std::string name, ConditionQuery query);
  // Themes are added in name order; `capitalized` is the name with its first
  // character upper-cased. The first theme that claims a condition name keeps it.
  void add_theme(std::string_view theme, std::string_view capitalized);

  std::optional<std::string_view> condition_value(std::string_view name) const;
  std::optional<std::string_view> breakpoint_value(std::string_view name) const;
  // The condition configured under the name, else under the name without its leading "_".
  const ConditionQuery* configured_condition(std::string_view name) const;
  // For "_theme" + a capitalised theme name: the theme's name.
  std::optional<std::string_view> theme_for_condition(std::string_view name) const;
  // For "_theme" + a capitalised theme name: the selector that puts a rule under
  // that theme, with the name written as a CSS string so that any name stays valid.
  std::optional<std::string_view> theme_selector(std::string_view name) const;

 private:
  struct Theme {
    std::string name;
    std::string selector;
  };
  TextMap<std::string> condition_values_;
  config::BreakpointConditions breakpoints_;
  // The breakpoint ranges asked for so far; nodes keep the views handed out valid.
  mutable std::map<std::string, std::string, std::less<>> range_values_;
  TextMap<std::string> breakpoint_values_;
  std::map<std::string, ConditionQuery, std::less<>> conditions_;
  TextMap<Theme> themes_;
};

// "[data-korvo-theme="t"]" for theme t: the theme name as a CSS string, so that a
// name that is no CSS identifier ("2024") keeps the rule valid.
std::string theme_attribute_selector(std::string_view theme);
// "&:where([data-korvo-theme="t"], [data-korvo-theme="t"] *)" for theme t.
std::string theme_condition_selector(std::string_view theme);

}  // namespace korvo::stylesheet
