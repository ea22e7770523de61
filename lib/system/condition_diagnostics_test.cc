/*
 * Checks which keys are gathered as unknown conditions, which suggestion is chosen and what the
 * finished warnings say. Literal styles go through a small helper that scans them against one
 * shared set of known conditions, while JSON values are scanned directly.
 */
#include "lib/system/condition_diagnostics.h"

#include <gtest/gtest.h>

#include "lib/system/test_support.h"

namespace korvo::system {
namespace {

using testing::alternatives;
using testing::condition_set;
using testing::json;
using testing::lit;

// "base" and "md" have no leading underscore, so they are known names that must not be suggested.
const ConditionSet kKnown = condition_set({"base", "_hover", "_dark", "_focus", "md"});

UnknownConditions scan(const literal::LiteralValue& value) {
  UnknownConditions unknown;
  scan_style_conditions(value, kKnown, unknown);
  return unknown;
}

TEST(ConditionDiagnostics, CollectsOnlyUnknownUnderscoreKeysOnce) {
  // The second _hovr sits under the ordinary key "p", which shows that plain keys are entered too
  // and that a repeated key is listed once.
  EXPECT_EQ(scan(lit(R"({"_hovr": {"color": "red"}, "p": {"_hovr": 1}, "_xyz": 2})")),
            (UnknownConditions{"_hovr", "_xyz"}));
  // Known conditions, "&" anywhere, keys without a leading "_".
  EXPECT_TRUE(
      scan(lit(R"({"_hover": {"_dark": 1}, "_a&b": 1, "hover": 1, "&:hover": 1, "@media x": 1, "": 1})")).empty());
}

TEST(ConditionDiagnostics, LooksInsideArraysAndAlternatives) {
  EXPECT_EQ(scan(lit(R"({"color": [{"_a": 1}, null, {"_b": 2}]})")), (UnknownConditions{"_a", "_b"}));
  EXPECT_EQ(scan(alternatives({R"({"_c": 1})", R"({"_d": 1})"})), (UnknownConditions{"_c", "_d"}));
  UnknownConditions unknown;
  // The root is an array here; its number and string hold no keys and are passed over.
  scan_json_style_conditions(json(R"([{"x": {"_e": 1}}, 3, "s"])"), kKnown, unknown);
  EXPECT_EQ(unknown, (UnknownConditions{"_e"}));
}

TEST(ConditionDiagnostics, StopsAtTheNestingBound) {
  // Far past the bound: no native stack overflow, and keys below it unseen.
  std::string deep;
  for (int i = 0; i < 3000; ++i) deep += R"({"_k":)";
  deep += "1";
  deep += std::string(3000, '}');
  // The limit of 10000 is above the 3000 levels built, so parsing succeeds and the scan is what
  // meets its bound.
  auto value = parse_json(deep, 10000);
  ASSERT_TRUE(value.ok());
  UnknownConditions unknown;
  scan_json_style_conditions(*value, kKnown, unknown);
  // The key is the same at each level, so it is listed once however many levels were visited.
  EXPECT_EQ(unknown, (UnknownConditions{"_k"}));
}

TEST(ConditionDiagnostics, SuggestsTheClosestKnownCondition) {
  // _xyz is at least 4 edits from each known name with an underscore, so it gets no suggestion.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"_hovr", "unknown condition `_hovr`, did you mean `_hover`?"},
      {"_darkk", "unknown condition `_darkk`, did you mean `_dark`?"},
      {"_xyz", "unknown condition `_xyz`"},
      // "md" is within distance 2 of "_md" but does not begin with "_".
      {"_m", "unknown condition `_m`"},
  };
  for (const auto& [key, message] : cases) EXPECT_EQ(unknown_condition_message(key, kKnown), message);
}

TEST(ConditionDiagnostics, TiesGoToTheFirstNameInByteOrder) {
  // _dark and _bark are both one edit away from _cark.
  EXPECT_EQ(unknown_condition_message("_cark", condition_set({"_dark", "_bark"})),
            "unknown condition `_cark`, did you mean `_bark`?");
}

TEST(ConditionDiagnostics, PushesOneWarningPerKeyAtItsLocation) {
  Diagnostics diagnostics;
  UnknownConditions unknown{"_hovr", "_xyz"};
  push_unknown_condition_diagnostics(diagnostics, kKnown, "theme.recipes.button", std::move(unknown));
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0], Diagnostic::warning("unknown_condition",
                                                "theme.recipes.button: unknown condition `_hovr`, did you mean "
                                                "`_hover`?"));
  EXPECT_EQ(diagnostics[1].message, "theme.recipes.button: unknown condition `_xyz`");
  EXPECT_EQ(diagnostics[1].severity, DiagnosticSeverity::Warning);
}

}  // namespace
}  // namespace korvo::system
