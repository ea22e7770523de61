#include "lib/extractor/value_budget.h"

#include <gtest/gtest.h>

namespace korvo::extractor {
namespace {

using literal::LiteralValue;

TEST(ValueBudget, ChargesUntilItRunsOutThenStaysOut) {
  ValueBudget budget;
  EXPECT_TRUE(budget.charge(ValueBudget::kUnits - 10));
  EXPECT_TRUE(budget.charge(10));
  EXPECT_FALSE(budget.exhausted());
  EXPECT_FALSE(budget.charge(1));
  EXPECT_TRUE(budget.exhausted());
  EXPECT_FALSE(budget.charge(0) && budget.charge(1));
}

TEST(ValueBudget, UnitsCountValuesKeysAndTextBytes) {
  const LiteralValue value = LiteralValue::object({
      {"color", LiteralValue::string("red")},
      {"list", LiteralValue::array({LiteralValue::number(1), LiteralValue::token("colors.a", "#fff")})},
  });
  // object, "color" + "red", "list", array, number, token path and value.
  EXPECT_EQ(literal_units(value), 1 + (5 + 1 + 3) + (4 + 1) + 1 + (1 + 8 + 4));
  EXPECT_EQ(eval_units(EvalValue::string("abc")), 4u);
  // A large value is not walked past the limit.
  std::vector<LiteralValue> items(1000, LiteralValue::string("0123456789"));
  EXPECT_LE(literal_units(LiteralValue::array(std::move(items)), 100), 112u);
}

}  // namespace
}  // namespace korvo::extractor
