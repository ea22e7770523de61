/*
 * Checks the CSS text of token values by starting from JSON, so the config readers and the
 * formatters are exercised together. A shared helper parses the JSON, reads it into a value and
 * formats it, and the tests compare the result with the exact expected string. Only the plain
 * string-or-number checks build their value directly.
 */
#include "lib/tokens/transform.h"

#include <gtest/gtest.h>

#include "lib/config/token_reader.h"

namespace korvo::tokens {
namespace {

// V is deduced from the formatter's parameter, so passing a reader with a formatter of another
// value type does not fit. Expectations are used instead of assertions because an assertion's bare
// return is not allowed in a function that returns a string.
template <class V, class Read>
std::string text_of(Read read, const char* json, std::string (*format)(const V&)) {
  auto parsed = parse_json(json);
  EXPECT_TRUE(parsed.ok()) << json;
  auto value = read(*parsed);
  EXPECT_TRUE(value.ok()) << json;
  return value.ok() ? format(*value) : std::string();
}

TEST(TokenValueText, ShadowsFontsEasingsGradients) {
  using config::read_shadow_value;
  // Numeric lengths get px even when they are zero, so offsetX 0 must come out as "0px".
  EXPECT_EQ(text_of(read_shadow_value, R"J({"offsetX":0,"offsetY":1,"blur":2,"spread":0,"color":"rgba(0,0,0,0.1)"})J",
                    format_shadow_value),
            "0px 1px 2px 0px rgba(0,0,0,0.1)");
  EXPECT_EQ(text_of(read_shadow_value, R"J({"offsetX":0,"offsetY":1,"blur":2,"spread":0,"color":"red","inset":true})J",
                    format_shadow_value),
            "inset 0px 1px 2px 0px red");
  // Mixes text and numeric lengths in one shadow: "1rem" and the text "0" stay as written, while
  // 0.5 becomes "0.5px". The second shadow checks the comma between list entries.
  EXPECT_EQ(text_of(read_shadow_value,
                    R"J([{"offsetX":"1rem","offsetY":"1rem","blur":"0","spread":0.5,"color":"red"},
                        {"offsetX":1,"offsetY":2,"blur":3,"spread":4,"color":"blue"}])J",
                    format_shadow_value),
            "1rem 1rem 0 0.5px red, 1px 2px 3px 4px blue");
  // A list of texts is joined without looking inside its entries, so they need not be real
  // shadows.
  EXPECT_EQ(text_of(read_shadow_value, R"J(["a", "b"])J", format_shadow_value), "a, b");
  EXPECT_EQ(text_of(config::read_font_value, R"J(["Inter", "sans-serif"])J", font_value_text), "Inter, sans-serif");
  EXPECT_EQ(text_of(config::read_easing_value, "[0.4, 0, 0.2, 1]", format_easing_value),
            "cubic-bezier(0.4, 0, 0.2, 1)");
  EXPECT_EQ(text_of(config::read_easing_value, "[]", format_easing_value), "cubic-bezier()");
  EXPECT_EQ(
      text_of(
          config::read_gradient_value,
          R"J({"type":"linear","placement":90,"stops":[{"color":"red","position":0},{"color":"blue","position":100}]})J",
          format_gradient_value),
      "linear-gradient(90deg, red 0%, blue 100%)");
  EXPECT_EQ(text_of(config::read_gradient_value, R"J({"type":"linear","placement":"to right","stops":["red","blue"]})J",
                    format_gradient_value),
            "linear-gradient(to right, red, blue)");
  EXPECT_EQ(
      text_of(config::read_gradient_value, R"J({"type":"linear","placement":45,"stops":[]})J", format_gradient_value),
      "linear-gradient(45deg, )");
  // Unlike lengths in shadows, a plain number here gets no unit, and a whole double prints without
  // a fraction.
  EXPECT_EQ(string_or_number_text(config::StringOrNumber(16.0)), "16");
  EXPECT_EQ(string_or_number_text(config::StringOrNumber(0.5)), "0.5");
}

// Only a bare number gets "px": a width that already has a unit, a
// reference, calc() or var() must stay valid CSS.
TEST(TokenValueText, BorderWidths) {
  // Number and text zero differ on purpose: 0 gives "0px" but "0" stays "0". The row with " 0 "
  // expects two spaces before dashed, one from the width itself and one separator. References and
  // functions contain digits too, but start with other characters, so they fail the bare number
  // check.
  const std::pair<const char*, std::string_view> cases[] = {
      {R"J({"width":1,"style":"solid","color":"red"})J", "1px solid red"},
      {R"J({"width":0,"style":"solid","color":"red"})J", "0px solid red"},
      {R"J({"width":"0","style":"solid","color":"red"})J", "0 solid red"},
      {R"J({"width":" 0 ","style":"dashed","color":"red"})J", " 0  dashed red"},
      {R"J({"width":"2","style":"solid","color":"red"})J", "2px solid red"},
      {R"J({"width":"1.5","style":"solid","color":"red"})J", "1.5px solid red"},
      {R"J({"width":" 2 ","style":"solid","color":"red"})J", "2px solid red"},
      {R"J({"width":"2px","style":"solid","color":"red"})J", "2px solid red"},
      {R"J({"width":"50%","style":"solid","color":"red"})J", "50% solid red"},
      {R"J({"width":"{borderWidths.thin}","style":"solid","color":"red"})J", "{borderWidths.thin} solid red"},
      {R"J({"width":"token(sizes.1)","style":"solid","color":"red"})J", "token(sizes.1) solid red"},
      {R"J({"width":"calc(1px + 2)","style":"solid","color":"red"})J", "calc(1px + 2) solid red"},
      {R"J({"width":"var(--bw-1)","style":"solid","color":"red"})J", "var(--bw-1) solid red"},
      {R"J({"width":"thin","style":"none","color":"red"})J", "thin none red"},
      {R"J("1px solid red")J", "1px solid red"},
  };
  for (const auto& [json, expected] : cases) {
    EXPECT_EQ(text_of(config::read_border_value, json, format_border_value), expected) << json;
  }
}

}  // namespace
}  // namespace korvo::tokens
