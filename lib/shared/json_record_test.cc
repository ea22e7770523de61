/*
 * Pins the wording with which a JSON value is described in errors, and the rule for reading one as
 * a 32-bit unsigned integer. Both tests walk tables of value and expected text, and print the
 * value's dump when a row fails.
 */
#include "lib/shared/json_record.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvo::json_record {
namespace {

TEST(JsonRecord, KindTextsNameTheValueFound) {
  // Whole floats keep their `.0`, which tells them from integers of the same value.
  const std::pair<Json, const char*> cases[] = {
      {Json(nullptr), "null"},
      {Json(true), "boolean `true`"},
      {Json(false), "boolean `false`"},
      {Json(uint64_t{5}), "integer `5`"},
      {Json(int64_t{-1}), "integer `-1`"},
      {Json(1.5), "floating point `1.5`"},
      {Json(4294967296.0), "floating point `4294967296.0`"},
      {Json(-3000000000.0), "floating point `-3000000000.0`"},
      {Json(0.1 + 0.2), "floating point `0.30000000000000004`"},
      {Json(1e21), "floating point `1e21`"},
      {Json(2.5e-8), "floating point `2.5e-8`"},
      {Json("a\"b\\c\nd\x01"), R"(string "a\"b\\c\nd\u0001")"},
      {Json::array(), "sequence"},
      {Json::object(), "map"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(kind_text(value), text) << value.dump();
}

TEST(JsonRecord, AnIndexIsAnUnsignedIntegerThatFitsIn32Bits) {
  EXPECT_EQ(*read_u32(Json(uint64_t{4294967295u})), 4294967295u);
  EXPECT_EQ(*read_u32(Json(int64_t{7})), 7u);  // a signed kind holding a non-negative value
  // A wrong sign or size is an invalid value, a wrong kind an invalid type: 8.0 is refused
  // although it is whole.
  const std::pair<Json, const char*> failures[] = {
      {Json(uint64_t{4294967296u}), "invalid value: integer `4294967296`, expected u32"},
      {Json(int64_t{-1}), "invalid value: integer `-1`, expected u32"},
      {Json(8.0), "invalid type: floating point `8.0`, expected u32"},
      {Json("8"), R"(invalid type: string "8", expected u32)"},
      {Json(nullptr), "invalid type: null, expected u32"},
  };
  for (const auto& [value, text] : failures) EXPECT_EQ(read_u32(value).error().message, text) << value.dump();
  // Null is a success holding nothing here, where read_u32 reports an error.
  EXPECT_FALSE(*read_optional_u32(Json(nullptr)));
}

}  // namespace
}  // namespace korvo::json_record
