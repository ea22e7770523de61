/*
 * Drives SheetWriter through its public calls and compares the exact text or operation tree that
 * comes out. A test builds a writer in one mode, opens and closes blocks on it, then consumes it
 * with an rvalue call: finish() for the text of a Native writer, into_ops() for the root
 * operations of a Record writer. The two helpers wrap those calls where success is expected, while
 * the test of broken invariants calls them directly to read the error message. Several complete
 * sheets also pass through EXPECT_VALID_CSS, and the last test exercises css_structure_fault on
 * its own.
 */
#include "lib/stylesheet/writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/stylesheet/css_validity_testing.h"

namespace korvo::stylesheet {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// EXPECT_TRUE lets the test run on after a failure, so an error result must not reach value(); an
// empty string takes its place. The message is streamed only when the check fails, so error() is
// not read on success.
std::string finished(SheetWriter&& w) {
  auto r = std::move(w).finish();
  EXPECT_TRUE(r.ok()) << r.error().message;
  return r.ok() ? std::move(r).value() : std::string();
}

// A failed result becomes an empty list here, so a caller that indexes the operations has to
// assert the size first.
std::vector<SheetOp> recorded(SheetWriter&& w) {
  auto r = std::move(w).into_ops();
  EXPECT_TRUE(r.ok()) << r.error().message;
  return r.ok() ? std::move(r).value() : std::vector<SheetOp>();
}

TEST(SheetWriter, DeclarationForms) {
  struct Case {
    bool minify;
    int depth;
    bool important;
    std::string_view expected;
  } cases[] = {
      {false, 1, false, "  color: red;\n"},
      {false, 0, true, "color: red !important;\n"},
      {true, 3, false, "color:red;"},
      {true, 0, true, "color:red !important;"},
  };
  for (const Case& c : cases) {
    SheetWriter w = SheetWriter::native(c.minify);
    for (int i = 0; i < c.depth; ++i) w.open_at_rule("@media x");
    // The heads of the open at-rules are already in the buffer, so the comparison starts at this
    // size. The blocks stay open because a closing brace would follow the declaration in the text;
    // a Native finish() accepts that. Depth 1 gives two spaces of indent when pretty, depth 3
    // gives none when minified.
    size_t before = w.size();
    w.write_declaration("color", "red", c.important);
    std::string text = finished(std::move(w));
    EXPECT_EQ(text.substr(before), c.expected);
  }
}

// A raw line break would end a CSS string early, and the }b{c:d} after it would then count as real
// blocks. Selectors, at-rule preludes and values are all covered.
TEST(SheetWriter, LineBreaksInsideStringsAreWrittenAsEscapesInBothModes) {
  const std::string_view value = "'a\n}b{c:d}' \"e\r\f\"";
  const std::string_view escaped = "'a\\a }b{c:d}' \"e\\d \\c \"";
  SheetWriter native = SheetWriter::native(true);
  native.open_rule("[x='1\n2']");
  native.write_declaration("content", value, false);
  native.close_rule();
  // The space after \a ends the hex escape. Without it, '1\a2' would read as the single code point
  // U+00A2 and the digit 2 would be lost.
  EXPECT_EQ(finished(std::move(native)), "[x='1\\a 2']{content:" + std::string(escaped) + ";}");
  SheetWriter record = SheetWriter::record(false);
  record.open_at_rule("@supports (content: '\n')");
  record.write_rule(".a", std::vector<Declaration>{{"content", std::string(value), false}});
  record.close_at_rule();
  const std::vector<SheetOp> ops = recorded(std::move(record));
  ASSERT_EQ(ops.size(), 1u);
  const auto& at_rule = std::get<AtRuleOp>(ops[0].op);
  EXPECT_EQ(at_rule.prelude, "@supports (content: '\\a ')");
  ASSERT_EQ(at_rule.children.size(), 1u);
  // The recorded declaration already holds the escaped text, so whoever prints the operations
  // receives it in that form.
  EXPECT_EQ(std::get<RuleOp>(at_rule.children[0].op).declarations[0].value, escaped);
}

TEST(SheetWriter, EmptyValueLeavesNoTraceInEitherMode) {
  SheetWriter native = SheetWriter::native(false);
  native.write_declaration("color", "", true);
  EXPECT_EQ(finished(std::move(native)), "");
  SheetWriter record = SheetWriter::record(false);
  record.open_rule(".a");
  record.write_declaration("color", "", false);
  record.close_rule();
  // With no rule open, a declaration with a value becomes a DeclarationOp of its own, as the op
  // tree test shows inside an at-rule. An empty value must not add one, so the rule stays the only
  // operation.
  record.write_declaration("color", "", false);
  EXPECT_THAT(recorded(std::move(record)), ElementsAre(SheetOp{RuleOp{".a", {}}}));
}

// The indent follows the depth: two preludes put the rule at depth 2, four spaces in, and its
// declarations at depth 3, six spaces in.
TEST(SheetWriter, NestedAtRulesPrettyAndMinified) {
  std::vector<std::string> preludes = {"@media (min-width: 40rem)", "@supports (display: grid)"};
  std::vector<DeclarationPair> pairs = {{"display", "grid"}, {"gap", "1rem"}};
  SheetWriter pretty = SheetWriter::native(false);
  pretty.write_nested_at_rules(preludes, ".a", pairs);
  std::string css = finished(std::move(pretty));
  EXPECT_EQ(css,
            "@media (min-width: 40rem) {\n"
            "  @supports (display: grid) {\n"
            "    .a {\n"
            "      display: grid;\n"
            "      gap: 1rem;\n"
            "    }\n"
            "  }\n"
            "}\n");
  EXPECT_VALID_CSS(css);

  SheetWriter minified = SheetWriter::native(true);
  minified.write_nested_at_rules(preludes, ".a", pairs);
  css = finished(std::move(minified));
  EXPECT_EQ(css, "@media (min-width: 40rem){@supports (display: grid){.a{display:grid;gap:1rem;}}}");
  EXPECT_VALID_CSS(css);
}

TEST(SheetWriter, LayerBlocksAndPlainRules) {
  for (bool minify : {false, true}) {
    SheetWriter w = SheetWriter::native(minify);
    w.open_layer("base");
    w.write_plain_rule(":root", std::vector<DeclarationPair>{{"--made-with-korvo", "1"}});
    w.write_plain_rule(".empty", {});
    w.write_rule(".b", std::vector<Declaration>{{"color", "red", true}});
    w.close_layer();
    // Raw text gets neither an indent nor a line break, so even the pretty sheet ends right after
    // the comment.
    w.write_raw("/* end */");
    EXPECT_EQ(w.depth(), 0u);
    std::string css = finished(std::move(w));
    EXPECT_EQ(css, minify ? "@layer base{:root{--made-with-korvo:1;}.empty{}.b{color:red !important;}}/* end */"
                          : "@layer base {\n"
                            "  :root {\n"
                            "    --made-with-korvo: 1;\n"
                            "  }\n"
                            "  .empty {\n"
                            "  }\n"
                            "  .b {\n"
                            "    color: red !important;\n"
                            "  }\n"
                            "}\n"
                            "/* end */");
    EXPECT_VALID_CSS(css);
  }
}

// A layer is recorded as two flat markers among its siblings, while an at-rule owns its content as
// children. That is why the text after the at-rule sits between LayerStartOp and LayerEndOp in the
// root list.
TEST(SheetWriter, RecordModeBuildsTheOpTree) {
  SheetWriter w = SheetWriter::record(false);
  w.open_layer("utilities");
  w.open_at_rule("@media print");
  w.write_rule(".a", std::vector<Declaration>{{"color", "red", false}});
  w.write_declaration("--x", "1", true);
  w.close_at_rule();
  w.write_raw("/* x */");
  w.close_layer();
  // size() counts the Native text buffer, which Record mode leaves empty.
  EXPECT_EQ(w.size(), 0u);
  std::vector<SheetOp> ops = recorded(std::move(w));
  std::vector<SheetOp> expected = {
      SheetOp{LayerStartOp{"utilities"}},
      SheetOp{AtRuleOp{"@media print",
                       {SheetOp{RuleOp{".a", {{"color", "red", false}}}}, SheetOp{DeclarationOp{{"--x", "1", true}}}}}},
      SheetOp{TextOp{"/* x */"}},
      SheetOp{LayerEndOp{}},
  };
  EXPECT_EQ(ops, expected);
}

// Broken invariants are programming errors; they surface as errors, never as aborts.
TEST(SheetWriter, BrokenInvariantsBecomeErrors) {
  // ASSERT_FALSE returns from this lambda only, so the cases after a failing one still run.
  auto fails = [](auto&& build, std::string_view message) {
    SheetWriter w = SheetWriter::record(false);
    build(w);
    auto result = std::move(w).into_ops();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, message);
  };
  SheetWriter native = SheetWriter::native(false);
  EXPECT_EQ(std::move(native).into_ops().error().message, "native writer has no ops; use finish()");
  SheetWriter record = SheetWriter::record(false);
  EXPECT_EQ(std::move(record).finish().error().message, "record-mode writer must finish via into_ops()");
  fails([](SheetWriter& w) { w.close_rule(); }, "rule frame mismatch");
  fails([](SheetWriter& w) { w.close_at_rule(); }, "at-rule frame mismatch");
  fails(
      [](SheetWriter& w) {
        w.open_rule(".a");
        w.close_at_rule();
      },
      "at-rule frame mismatch");
  // A rule frame takes declarations but no sheet operations. The fault raised by write_raw
  // outlives the matching close_rule and is what into_ops() reports.
  fails(
      [](SheetWriter& w) {
        w.open_rule(".a");
        w.write_raw("x");
        w.close_rule();
      },
      "sheet op outside ops frame");
  fails(
      [](SheetWriter& w) {
        w.open_rule(".a");
        w.open_layer("x");
        w.close_rule();
      },
      "sheet op outside ops frame");
  // An at-rule left open is an error in Record mode, because the top frame at the end is not the
  // root.
  fails([](SheetWriter& w) { w.open_at_rule("@media x"); }, "root record frame must be Ops");
}

TEST(SheetWriter, LayerBlockRanges) {
  SheetWriter native = SheetWriter::native(false);
  native.write_raw("@layer a, b;\n");
  // The ranges are half-open byte offsets. The raw statement takes 13 bytes, so a spans 13 to 37
  // and b follows directly from 37 to 50.
  ByteRange a = write_layer_block(native, "a", [&] { native.write_plain_rule(".x", {}); });
  ByteRange b = write_layer_block(native, "b", [] {});
  std::string css = std::move(native).finish().value();
  EXPECT_EQ(css.substr(a.start, a.end - a.start), "@layer a {\n  .x {\n  }\n}\n");
  EXPECT_EQ(css.substr(b.start, b.end - b.start), "@layer b {\n}\n");
  EXPECT_EQ(b.end, css.size());
  EXPECT_VALID_CSS(css);
  SheetWriter record = SheetWriter::record(false);
  EXPECT_EQ(write_layer_block(record, "a", [] {}), (ByteRange{0, 0}));
}

// depth() is unsigned, so a plain decrement at zero would wrap to a huge indent. The brace is
// still printed and finish() still succeeds.
TEST(SheetWriter, ClosingPastTheTopStaysAtDepthZero) {
  SheetWriter w = SheetWriter::native(false);
  w.close_at_rule();
  EXPECT_EQ(w.depth(), 0u);
  EXPECT_EQ(finished(std::move(w)), "}\n");
  EXPECT_THAT(recorded(SheetWriter::record(true)), IsEmpty());
}

// Offsets count from zero. Braces inside strings and comments are ignored, and a closer must match
// the innermost open bracket, so the ')' after an open '[' is stray.
TEST(CssValidityHarness, ReportsWhatAParserWouldSilentlyRepair) {
  using testing::css_structure_fault;
  EXPECT_EQ(css_structure_fault("@layer a {\n  .a { content: \"}\"; }\n}\n/* { */"), "");
  EXPECT_EQ(css_structure_fault("@layer a { .a { color: red; }"), "unclosed '{' at byte 9");
  EXPECT_EQ(css_structure_fault(".a { color: red; } }"), "stray '}' at byte 19");
  EXPECT_EQ(css_structure_fault(".a[x=\"1\") {}"), "stray ')' at byte 8");
  EXPECT_EQ(css_structure_fault(".a { content: 'x }"), "unterminated string");
  EXPECT_EQ(css_structure_fault(".a {} /*"), "unterminated comment");
}

}  // namespace
}  // namespace korvo::stylesheet
