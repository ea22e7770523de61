#include "lib/stylesheet/sheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/stylesheet/css_validity_testing.h"
#include "lib/stylesheet/lib.h"
#include "lib/stylesheet/sheet_testing.h"

namespace korvo::stylesheet {
namespace {

using testing::SheetFixture;
using testing::str_atom;
using ::testing::HasSubstr;

constexpr std::string_view kConfig = R"({
  "conditions": {"hover": "&:hover", "dark": ".dark &"},
  "theme": {
    "breakpoints": {"md": "48rem"},
    "tokens": {"colors": {"red": {"500": {"value": "#f00"}}}, "spacing": {"4": {"value": "1rem"}}}
  },
  "utilities": {
    "color": {"values": "colors"},
    "padding": {"values": "spacing", "shorthand": "p"}
  }
})";

TEST(WriteSheet, Smoke) {
  SheetFixture f(kConfig);
  f.atoms.push_back(str_atom("color", "red.500"));
  f.atoms.push_back(str_atom("color", "red.500", {"_hover"}));
  f.atoms.push_back(str_atom("padding", "4", {"md"}));
  CssOutput out = emit_css(f.inputs(), testing::options(false, true));
  std::cout << out.css << "\n";
  for (auto& d : out.diagnostics) std::cout << d.code << ": " << d.message << "\n";
  EXPECT_VALID_CSS(out.css);
}

}  // namespace
}  // namespace korvo::stylesheet
