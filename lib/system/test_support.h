// Builders for the design-system tests: static values from JSON text,
// condition sets, and configurations read the way the compiler reads them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/config_test_support.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/json.h"
#include "lib/system/style_encoding.h"
#include "lib/system/system.h"
#include "lib/utility/condition_set.h"

namespace korvo::system::testing {

using literal::LiteralValue;

inline Json json(std::string_view text) {
  auto value = parse_json(text);
  EXPECT_TRUE(value.ok()) << text;
  return value.ok() ? std::move(*value) : Json();
}

inline LiteralValue lit(std::string_view text) { return literal::literal_from_json_value(json(text)); }

inline LiteralValue alternatives(std::initializer_list<std::string_view> branches) {
  std::vector<LiteralValue> values;
  for (std::string_view b : branches) values.push_back(lit(b));
  return LiteralValue::conditional(std::move(values));
}

inline utility::ConditionSet condition_set(std::initializer_list<std::string_view> names) {
  utility::ConditionSet set;
  for (std::string_view n : names) set.insert(std::string(n));
  return set;
}

using config::testing_support::config_from_json;

// One atom as text: "cond1,cond2,property=value", then `suffix`, then "!"
// when important.
template <class A>
std::string atom_text(const A& atom, std::string_view suffix = {}) {
  std::string text;
  for (const std::string& condition : atom.conditions) text += condition + ",";
  text += atom.property + "=" + atom_value_text(atom.value);
  text += suffix;
  if (atom.important) text += "!";
  return text;
}

template <class Atoms>
std::vector<std::string> atom_texts(const Atoms& atoms) {
  std::vector<std::string> out;
  for (const auto& atom : atoms) out.push_back(atom_text(atom));
  return out;
}

// The compiled design system of a configuration (validation as configured).
inline SystemOr<System> compile_json(std::string_view text) {
  return compile_config(CompileConfigInput{config_from_json(text), std::nullopt, nullptr});
}

inline System compiled(std::string_view text) {
  auto system = compile_json(text);
  EXPECT_TRUE(system.ok()) << (system.ok() ? "" : system.error().display());
  if (!system.ok()) return System{};
  return std::move(system).value();
}

}  // namespace korvo::system::testing
