// Builders for the stylesheet tests: a configuration read from JSON text, atoms
// written as the encoder makes them, and the whole sheet of a few inputs.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/config_test_support.h"
#include "lib/encoder/atom.h"
#include "lib/shared/json.h"
#include "lib/stylesheet/outputs.h"

namespace korvo::stylesheet::testing {

using config::testing_support::config_from_json;

// Both strings and the value are taken by value and moved on, so a test can pass literals or
// temporaries; `important` comes last, so setting it means spelling out the conditions, if only as
// `{}`.
inline encoder::Atom atom(std::string property, encoder::AtomValue value,
                          std::initializer_list<std::string> conditions = {}, bool important = false) {
  return encoder::make_atom(std::move(property), std::move(value), encoder::AtomConditions(conditions), important);
}
inline encoder::Atom str_atom(std::string property, std::string value,
                              std::initializer_list<std::string> conditions = {}, bool important = false) {
  return atom(std::move(property), encoder::AtomValue::str(std::move(value)), conditions, important);
}

// EXPECT_TRUE records the failure, with the text, but lets the test run on, so a failed parse must
// not be dereferenced and yields a default Json instead. An ASSERT would not compile in a function
// that returns a value.
inline Json json_of(std::string_view text) {
  auto json = parse_json(text);
  EXPECT_TRUE(json.ok()) << text;
  return json.ok() ? std::move(*json) : Json();
}

// The inputs of one sheet; every span points into this record.
struct SheetFixture {
  config::UserConfig config;
  std::vector<encoder::Atom> atoms;
  EncodedRecipes recipes;
  std::vector<std::string> token_refs;
  std::vector<ViewTransitionEntry> view_transitions;
  std::vector<PositionTryEntry> position_try;
  std::vector<KeyframesEntry> keyframes;
  std::vector<encoder::Atom> static_pattern_atoms;
  std::optional<EncodedRecipes> snapshot;
  UtilityStyleMap utility_styles;

  // Only the config is filled here; a test adds the other inputs to the fields it needs.
  explicit SheetFixture(std::string_view config_json) : config(config_from_json(config_json)) {}

  // Call this after the fields are filled, and keep the fixture alive while the result is in use:
  // a later push_back may reallocate a vector and leave its span dangling.
  StylesheetInputs inputs() const {
    StylesheetInputs in;
    in.config = &config;
    in.atoms = atoms;
    in.recipes = &recipes;
    in.static_pattern_atoms = static_pattern_atoms;
    in.token_refs = token_refs;
    in.utility_styles = &utility_styles;
    in.view_transitions = view_transitions;
    in.position_try = position_try;
    in.keyframes = keyframes;
    // An unset snapshot becomes null, while one that is set but empty still gives a pointer.
    in.static_recipe_snapshot = snapshot ? &*snapshot : nullptr;
    return in;
  }
};

inline StylesheetOptions options(bool minify = false, bool declaration = false, bool polyfill = false) {
  StylesheetOptions o;
  o.minify = minify;
  o.emit_layer_declaration = declaration;
  o.polyfill = polyfill;
  return o;
}

// Keeps order and repeats, so two diagnostics with one code give two entries and a test can check
// the count.
inline std::vector<std::string> codes(const Diagnostics& diagnostics) {
  std::vector<std::string> out;
  for (const Diagnostic& d : diagnostics) out.push_back(d.code);
  return out;
}

}  // namespace korvo::stylesheet::testing
