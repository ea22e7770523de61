/*
 * Checks the position arithmetic of LineIndex with hand-counted byte offsets, the shape of parse
 * warnings, and what split_component_source fills in for several file kinds. The sources are short
 * literals with multi-byte characters written as byte escapes, so that each offset can be counted
 * by hand.
 */
#include "lib/extractor/source.h"

#include <gtest/gtest.h>

namespace korvo::extractor {
namespace {

using Position = std::pair<uint32_t, uint32_t>;

TEST(LineColumn, LinesStartOnlyAtLineFeedsAndColumnsCountUtf16Units) {
  const LineIndex crlf("a\r\nbc");
  // The second line starts at byte 3, after both CR and LF, so byte 4 is its second column.
  EXPECT_EQ(line_column_at(crlf, 4), (Position{2, 2}));
  const LineIndex cr("a\rb");
  EXPECT_EQ(line_column_at(cr, 2), (Position{1, 3}));
  const LineIndex emoji("x\xF0\x9F\x98\x80y\nz");  // x 😀 y
  // Byte 5 is the y: one unit for x and two for the surrogate pair come before it, hence column 4.
  EXPECT_EQ(line_column_at(emoji, 5), (Position{1, 4}));
  EXPECT_EQ(line_column_at(emoji, 7), (Position{2, 1}));
  const LineIndex accent("\xC3\xA9t\xC3\xA9");  // été
  EXPECT_EQ(line_column_at(accent, 3), (Position{1, 3}));
}

TEST(LineColumn, OffsetsAtOrPastTheEndAndInsideACharacter) {
  const LineIndex index("ab\ncd");
  EXPECT_EQ(line_column_at(index, 5), (Position{2, 3}));
  // 900 is cut to the text's length, 5, and so gives the same answer as the end itself.
  EXPECT_EQ(line_column_at(index, 900), (Position{2, 3}));
  // Goes backwards on the same index: both marks now stand at byte 5, past this offset, so the
  // count must restart from the line start.
  EXPECT_EQ(line_column_at(index, 3), (Position{2, 1}));
  const LineIndex wide("a\xE2\x82\xAC");                 // a €
  // Byte 2 is a continuation byte, so the position moves back to byte 1, with one unit before it.
  EXPECT_EQ(line_column_at(wide, 2), (Position{1, 2}));  // inside the euro sign
  const LineIndex empty("");
  EXPECT_EQ(line_column_at(empty, 0), (Position{1, 1}));
}

TEST(JsParseError, TrailingDotsGoAndThePositionIsKept) {
  Diagnostics out;
  const LineIndex index("let\nx = ;");
  // The second line starts at byte 4, so bytes 8 and 9 have four and five units before them:
  // columns 5 and 6.
  push_js_parse_error(out, index, "Unexpected token...", Span{8, 9});
  push_js_parse_error(out, index, "No labels", std::nullopt);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].code, "js_parse_error");
  EXPECT_EQ(out[0].severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(out[0].message, "Unexpected token. Korvo could not fully parse this file; some styles may be missing.");
  EXPECT_EQ(out[0].span, (Span{8, 9}));
  ASSERT_TRUE(out[0].location.has_value());
  EXPECT_EQ(out[0].location->start, (SourceLocation{2, 5}));
  EXPECT_EQ(out[0].location->end, (SourceLocation{2, 6}));
  EXPECT_FALSE(out[1].span.has_value());
  EXPECT_FALSE(out[1].location.has_value());
  EXPECT_FALSE(out[0].file.has_value());
  EXPECT_FALSE(out[0].labels.has_value());
}

// The extension matches in either case and a backslash also separates directories. A name that is
// just ".vue" counts as a script, as does a path whose last part is "..".
TEST(SplitComponentSource, KindFromTheFileName) {
  struct Case {
    const char* path;
    ComponentKind kind;
  } cases[] = {
      {"src/Button.VUE", ComponentKind::Vue}, {"a/b.svelte", ComponentKind::Svelte},
      {"page.Astro", ComponentKind::Astro},   {"doc.mdx", ComponentKind::Mdx},
      {"button.JSX", ComponentKind::Script},  {".vue", ComponentKind::Script},
      {"dir\\x.vue", ComponentKind::Vue},     {"", ComponentKind::Script},
      {"a.vue/..", ComponentKind::Script},    {"noext", ComponentKind::Script},
  };
  for (const Case& c : cases) EXPECT_EQ(split_component_source("", c.path).kind, c.kind) << c.path;
}

TEST(SplitComponentSource, ScriptTextIsTheSourceItselfForScripts) {
  const std::string source = "const a = 1;";
  const ComponentSource out = split_component_source(source, "a.ts");
  // Compares pointers, not contents: a plain script is borrowed, so the caller's string must
  // outlive the result.
  EXPECT_EQ(out.script_text().data(), source.data());
  EXPECT_EQ(out.source_len, source.size());
  EXPECT_FALSE(out.jsx);
}

TEST(SplitComponentSource, MaskedTextKeepsTheSourceLength) {
  const std::string vue = "<template><div/></template>\n<script lang=\"tsx\">\nconst a = 1\n</script>\n";
  const ComponentSource out = split_component_source(vue, "C.vue");
  // Equal length lets an offset in the masked text serve as an offset in the source.
  EXPECT_EQ(out.script_text().size(), vue.size());
  EXPECT_NE(out.script_text().find("const a = 1"), std::string_view::npos);
  EXPECT_EQ(out.script_blocks.size(), 1u);
  EXPECT_TRUE(out.jsx);
}

TEST(SplitComponentSource, AstroFrontmatterAfterAByteOrderMarkAndWhiteSpace) {
  const std::string astro = "\xEF\xBB\xBF\n  ---\nconst a = 1\n---\n<div/>\n";
  const ComponentSource out = split_component_source(astro, "p.astro");
  EXPECT_TRUE(out.has_frontmatter);
  EXPECT_EQ(out.bom_len, 3u);
  // The mark takes 3 bytes, the line feed 1, the spaces 2 and the dashes 3, which makes 9.
  EXPECT_EQ(out.frontmatter_body_start, 9u);
  EXPECT_TRUE(out.jsx);

  const ComponentSource bare = split_component_source("<div/>", "p.astro");
  EXPECT_FALSE(bare.has_frontmatter);
  EXPECT_EQ(bare.bom_len, 0u);
}

TEST(SplitComponentSource, MdxErrorsArePlacedInTheUnmaskedText) {
  const std::string mdx = "# T\xC3\xA9tle\n\n<Box {unclosed\n";
  const ComponentSource out = split_component_source(mdx, "d.mdx");
  // Holds for however many errors the lowering reports: a location comes with a span and never
  // without one.
  for (const Diagnostic& d : out.diagnostics) {
    EXPECT_EQ(d.code, "js_parse_error");
    EXPECT_EQ(d.span.has_value(), d.location.has_value());
  }
  EXPECT_EQ(out.script_text().size(), mdx.size());
}

}  // namespace
}  // namespace korvo::extractor
