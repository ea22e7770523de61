// Helpers shared by the configuration tests: parsing and reading fixture
// texts, the realistic fixture, and diagnostics as (code, message) pairs.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lib/config/config_reader.h"
#include "lib/config/validate.h"
#include "lib/shared/json.h"

namespace korvo::config::testing_support {

inline Json parse(std::string_view text) {
  auto r = parse_json(text);
  EXPECT_TRUE(r.ok()) << text;
  return r.ok() ? std::move(r).value() : Json();
}

// A configuration read from JSON text; a text that does not read fails the test.
inline UserConfig config_from_json(std::string_view text) {
  auto r = read_user_config(parse(text));
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().message);
  return r.ok() ? std::move(r).value() : UserConfig{};
}

inline std::string read_fixture() {
  std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/lib/config/testdata/realistic_config.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

using Found = std::vector<std::pair<std::string, std::string>>;

// Every record a configuration check makes is a bare warning.
inline Found found(const Diagnostics& diagnostics) {
  Found out;
  for (const auto& d : diagnostics) {
    EXPECT_EQ(d, Diagnostic::warning(d.code, d.message));
    out.emplace_back(d.code, d.message);
  }
  return out;
}

inline Found validate(std::string_view config) { return found(validate_config_value(parse(config))); }

// The diagnostics of a configuration that holds only this theme.
inline Found validate_theme(std::string_view theme) { return validate("{\"theme\": " + std::string(theme) + "}"); }

}  // namespace korvo::config::testing_support
