/*
 * Checks that the factories leave optional fields absent, that severity texts convert both ways
 * and that equality covers absent lists.
 */
#include "lib/shared/diagnostic.h"

#include <gtest/gtest.h>

namespace korvo {
namespace {

TEST(Diagnostic, WarningHasOnlyCodeMessageAndSeverity) {
  Diagnostic d = Diagnostic::warning("config_x", "message `a`");
  EXPECT_EQ(d.code, "config_x");
  EXPECT_EQ(d.message, "message `a`");
  EXPECT_EQ(d.severity, DiagnosticSeverity::Warning);
  EXPECT_FALSE(d.file || d.category || d.span || d.location || d.labels || d.help);
}

TEST(Diagnostic, SeverityTextsRoundTripAndRejectOthers) {
  for (auto s : {DiagnosticSeverity::Info, DiagnosticSeverity::Warning, DiagnosticSeverity::Error}) {
    EXPECT_EQ(parse_severity(severity_text(s)), s);
  }
  EXPECT_EQ(parse_severity("Warning"), std::nullopt);
  EXPECT_EQ(parse_severity(""), std::nullopt);
}

TEST(Diagnostic, AbsentHelpDiffersFromEmptyHelp) {
  Diagnostic a = Diagnostic::info("c", "m");
  Diagnostic b = a;
  // This creates an empty list, which is not the same as no list: an optional holding a value
  // never equals one without.
  b.help.emplace();
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace korvo
