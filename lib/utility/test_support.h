// Builders for the utility tests: a configuration read from JSON text, its
// token dictionary and its utility registry, as the design system builds them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include "lib/config/config_test_support.h"
#include "lib/tokens/from_config.h"
#include "lib/utility/registry.h"

namespace korvo::utility::testing {

using config::testing_support::config_from_json;

inline TokenDictionaryRef dictionary_of(const config::UserConfig& config) {
  tokens::TokenBuildOutcome outcome = tokens::token_dictionary_from_config(config);
  EXPECT_FALSE(outcome.error) << (outcome.error ? outcome.error->display() : "");
  return outcome.dictionary;
}

// The configured utilities, the palette utility and the compositions.
inline UtilityRegistry registry_of(const config::UserConfig& config) {
  UtilityRegistry registry =
      build_utility_registry(config.utilities, utility_registry_options(config, dictionary_of(config)));
  register_composition_utilities(registry, config.theme);
  return registry;
}

inline UtilityRegistry registry_from_json(std::string_view text) { return registry_of(config_from_json(text)); }

}  // namespace korvo::utility::testing
