/*
 * Pins which sources count as one expression, what text comes back for them, and when a warning
 * follows.
 */
#include "lib/system/pattern_source.h"

#include <gtest/gtest.h>

namespace korvo::system {
namespace {

TEST(PatternSource, OneExpressionIsTakenAsWritten) {
  // A text inside the expression that reads like code or like the marker
  // stays a text.
  const std::string_view source =
      R"js( { transform(p) { return p }, defaultValues: { x: "export default 1; y()" } } )js";
  const std::optional<std::string_view> expression = pattern_source_expression(source);
  ASSERT_TRUE(expression);
  EXPECT_EQ(*expression, R"js({ transform(p) { return p }, defaultValues: { x: "export default 1; y()" } })js");
  // Parentheses around the expression are kept, while the newline after the call in the next case
  // is not part of the result.
  EXPECT_EQ(pattern_source_expression("(a, b)"), "(a, b)");
  EXPECT_EQ(pattern_source_expression("make({ a: 1 })\n"), "make({ a: 1 })");
}

TEST(PatternSource, AnythingButOneExpressionIsRefused) {
  // The function would be a valid default export, but it parses as a declaration, not an
  // expression. The empty text leaves the export without a value.
  for (std::string_view source : {
           "{ transform(p) { return p } }; globalThis.hacked = 1",  // a statement after it
           "{ transform(p) { return p } }\nexport const x = 1",
           "{ transform(p) { return p }",  // unbalanced
           "function f() {}",              // a declaration
           "",
           "1; 2",
       }) {
    EXPECT_FALSE(pattern_source_expression(source)) << source;
  }
}

TEST(PatternSource, OnlyAnInvalidSourceIsReported) {
  Diagnostics diagnostics;
  push_pattern_source_diagnostic(diagnostics, "stack", "{ transform: (p) => p }");
  // Blank text is refused by the extraction, yet it must not add a warning.
  push_pattern_source_diagnostic(diagnostics, "blank", "  \n");
  push_pattern_source_diagnostic(diagnostics, "box", "{ a: 1 }; b()");
  // The count proves that the first two calls added nothing, and guards the indexing below.
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics[0].code, kPatternSourceInvalid);
  EXPECT_EQ(diagnostics[0].message,
            "`patterns.box.codegenSource` is not one JavaScript expression (the configuration object of the "
            "generated pattern); the generated pattern throws when it is called");
}

}  // namespace
}  // namespace korvo::system
