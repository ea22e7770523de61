/*
 * Checks the MDX lowering as a whole and then the Markdown and ESM scanners it is built on.
 * Lowering tests go through a shared wrapper that also verifies the mask rules, so each of them
 * tests more than its own expectation. Expected masks are built by laying the surviving pieces
 * over a blanked copy of the source, which keeps offsets visible. The later tests call the line
 * prefix, link, inline code, bracket and statement scanners directly on edge cases.
 */
#include "lib/sfc/mdx.h"

#include <gtest/gtest.h>

#include "lib/sfc/extraction_source.h"
#include "lib/sfc/markdown.h"
#include "lib/sfc/test_support.h"

namespace korvo::sfc {
namespace {

using testing::at;
using testing::overlay;

MdxLowering lower(std::string_view source) {
  MdxLowering result = lower_mdx(source);
  // The option is needed because the separator after an ESM statement may have to replace a line
  // break when no blank is available.
  testing::expect_mask_rules(source, result.text, {.allow_semicolon_over_break = true});
  return result;
}

std::string mask(std::string_view source) { return lower(source).text; }

TEST(LowerMdx, KeepsEsmAndWritesExpressionsAsOneArray) {
  // The semicolon lands on the "#": the heading mark is blanked in the mask and is the first blank
  // after the statement.
  std::string_view source = "import { Box } from 'ui'\n\n# Hello {name}";
  EXPECT_EQ(
      mask(source),
      overlay(source, {{0, "import { Box } from 'ui'"}, {at(source, "#"), ";"}, {at(source, "{name}"), "[name]"}}));
}

TEST(LowerMdx, ASingleLineBreakDoesNotEndAStatement) {
  // The statement scanner reads on over a single line break, so "{x}" is restored verbatim as part
  // of the statement and no array is opened.
  std::string_view joined = "import a from 'a'\n{x}";
  EXPECT_EQ(mask(joined), joined);
  std::string_view apart = "import a from 'a'\n\n{x}";
  // Only line breaks lie between statement and brace, so the first of them becomes the semicolon.
  EXPECT_EQ(mask(apart), overlay(apart, {{0, "import a from 'a'"}, {at(apart, "\n"), ";"}, {at(apart, "{x}"), "[x]"}}));
}

TEST(LowerMdx, ListsJsxElementsWithTheirAttributes) {
  std::string_view source = "Text {a} and <Box color={b} {...rest} big title='t' />";
  MdxLowering r = lower(source);
  // Text and attribute expressions share one array in source order. "{a}" gets no "]" because more
  // elements follow; the closing brace of the spread, the last one, becomes it. Quoted and boolean
  // attributes leave nothing in the mask.
  EXPECT_EQ(r.text, overlay(source, {{at(source, "{a}"), "[a"},
                                     {at(source, "{b}"), ",b"},
                                     {at(source, "{...rest}"), ","},
                                     {at(source, "rest"), "rest]"}}));
  ASSERT_EQ(r.elements.size(), 1u);
  const MdxJsxElement& box = r.elements[0];
  EXPECT_EQ(source.substr(box.name_start, box.name_end - box.name_start), "Box");
  EXPECT_EQ(box.tag_start, at(source, "<Box"));
  EXPECT_EQ(box.tag_end, source.size());
  ASSERT_EQ(box.attributes.size(), 4u);
  auto value = [&](const MdxJsxAttribute& a) {
    return std::string(source.substr(a.value_start, a.value_end - a.value_start));
  };
  EXPECT_EQ(box.attributes[0].kind, MdxAttributeKind::Expression);
  EXPECT_EQ(value(box.attributes[0]), "b");
  EXPECT_EQ(box.attributes[1].kind, MdxAttributeKind::Spread);
  EXPECT_FALSE(box.attributes[1].named);
  EXPECT_EQ(value(box.attributes[1]), "rest");
  EXPECT_EQ(box.attributes[2].kind, MdxAttributeKind::Boolean);
  EXPECT_EQ(source.substr(box.attributes[2].name_start, 3), "big");
  EXPECT_EQ(box.attributes[3].kind, MdxAttributeKind::Quoted);
  EXPECT_EQ(value(box.attributes[3]), "t");
  EXPECT_TRUE(r.diagnostics.empty());
}

TEST(LowerMdx, ReportsTheFirstSyntaxError) {
  // Ranges are half-open byte offsets. An unclosed element is marked at its name, so "<Box>" gives
  // 1 to 4, whereas unclosed constructs run to the end of the source, as in "a {b" with 2 to 4. A
  // missing value has an empty range: in "<A b=x/>" both ends are 5.
  struct Case {
    std::string_view source;
    std::vector<SplitterDiagnostic> diagnostics;
  } cases[] = {
      {"<Box>", {splitter_diagnostic("Unclosed MDX JSX element", 1, 4)}},
      {"<A></B>", {splitter_diagnostic("Mismatched JSX closing tag", 3, 7)}},
      {"<A><C></B>",
       {splitter_diagnostic("Mismatched JSX closing tag", 6, 10),
        splitter_diagnostic("Unclosed MDX JSX element", 1, 2)}},
      {"</A>", {splitter_diagnostic("Mismatched JSX closing tag", 0, 4)}},
      {"a {b", {splitter_diagnostic("Unclosed MDX expression", 2, 4)}},
      {"<A", {splitter_diagnostic("Unclosed JSX tag", 0, 2)}},
      {"</A x>", {splitter_diagnostic("Unclosed JSX tag", 0, 6)}},
      {"<A {b}/>", {splitter_diagnostic("Expected a JSX spread attribute", 3, 6)}},
      {"<A {...b/>", {splitter_diagnostic("Unclosed JSX spread", 3, 10)}},
      {"<A =x/>", {splitter_diagnostic("Invalid JSX attribute", 3, 4)}},
      {"<A b='x/>", {splitter_diagnostic("Unclosed JSX attribute string", 6, 9)}},
      {"<A b={x/>", {splitter_diagnostic("Unclosed JSX attribute expression", 5, 9)}},
      {"<A b=x/>", {splitter_diagnostic("Expected a quoted value or JSX expression", 5, 5)}},
  };
  for (const Case& c : cases) EXPECT_EQ(lower(c.source).diagnostics, c.diagnostics) << c.source;
}

TEST(LowerMdx, MarkdownKeepsBracesAndTagsAsText) {
  // Each source hides its braces and tags in a different construct, so the mask must equal the
  // plain blanked text. The fence indented by four spaces still counts as one and, being unclosed,
  // covers the "{x}" below it. In the double-backtick case the single backtick does not close the
  // span.
  for (std::string_view source : {
           "```js\n{x}\n<A>\n```\nafter",
           "~~~\n{x}\n~~~",
           "    ```\n{x}",
           "a `{x}` b",
           "``a ` {x} ``",
           "[link](<x{y}>)",
           "![img](a{b}.png)",
           "\\{x}",
           "[ref]: <a{b}> 'title'\n",
           "---\ntitle: {x}\n---\nbody",
       }) {
    MdxLowering r = lower(source);
    EXPECT_EQ(r.text, blank_mask(source)) << source;
    EXPECT_TRUE(r.diagnostics.empty()) << source;
  }
}

TEST(LowerMdx, UnclosedFrontmatterIsText) {
  // Without a closing line the dashes are ordinary text, so the braces below them are an
  // expression again.
  std::string_view source = "---\n{x}";
  EXPECT_EQ(mask(source), overlay(source, {{at(source, "{x}"), "[x]"}}));
}

TEST(LowerMdx, BlockQuotePrefixesInsideExpressionsAreBlanked) {
  // The second "> " sits inside the expression and must turn into blanks, or it would read as a
  // comparison.
  std::string_view source = "> {a +\n> b}";
  EXPECT_EQ(mask(source), overlay(source, {{at(source, "{a"), "[a +"}, {at(source, "b}"), "b]"}}));
}

TEST(LowerMdx, ByteOrderMarkDoesNotHideEsm) {
  // The mark takes three bytes, so the statement is expected at offset 3 and the mark itself is
  // blanked.
  std::string_view source = "\xEF\xBB\xBFimport a from 'a'";
  EXPECT_EQ(mask(source), overlay(source, {{3, "import a from 'a'"}}));
}

TEST(LowerMdx, FragmentsAreAcceptedButNotListed) {
  // The empty names still have to pair up; otherwise a diagnostic would appear.
  MdxLowering r = lower("<>text</>");
  EXPECT_TRUE(r.elements.empty());
  EXPECT_TRUE(r.diagnostics.empty());
}

TEST(LowerMdx, EsmIsNotRecognisedInsideAParagraph) {
  // The paragraph opened by the first line is still running, so the import is prose.
  std::string_view source = "Some text\nimport a from 'a'";
  EXPECT_EQ(mask(source), blank_mask(source));
}

TEST(LowerMdx, ManyUnclosedJsxOperandsStayOneStatement) {
  std::string source;
  // Repeats an 18-byte piece into 90,000 bytes with no blank line, so the whole source must come
  // back unchanged as one statement.
  for (int i = 0; i < 5000; ++i) source += "export const a = <";
  EXPECT_EQ(mask(source), source);
}

TEST(LowerMdx, MalformedFilesKeepTheMaskRules) {
  for (std::string_view source : {"import", "export {", "{", "<", "<A b=", "> > {", "![", "[a](", "`", "```",
                                  "import a from 'a'\n\n{b}\n\nexport const c = {d}\n\n{e}", "\xff{\xfe}", "<A {...}/>",
                                  "---\n---", "+++\n...\n"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(source)));
    // The result is not needed: the mask check inside the wrapper is the test, and the trace above
    // names the source when it fails.
    lower(source);
  }
}

// In "> > - item" the list offset is 2 because it is counted after the quote markers, while the
// content starts at 6. Nine digits still form a list number, ten do not. Four spaces of indent
// keep ">" from being a quote marker, and a lone "-" is a marker with nothing behind it.
TEST(LinePrefix, ReadsQuotesAndListMarkers) {
  struct Case {
    std::string_view line;
    size_t content_start, quote_count, list_offset;
    bool marked;
  } cases[] = {
      {"> > - item", 6, 2, 2, true},     {"    > x", 4, 0, 0, false}, {"1234567890. x", 0, 0, 0, false},
      {"123456789) x", 11, 0, 11, true}, {"-x", 0, 0, 0, false},      {"-", 1, 0, 1, true},
      {"  *   y", 6, 0, 6, true},        {"", 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    LinePrefix p = line_prefix(c.line, 0);
    EXPECT_EQ(p.content_start, c.content_start) << c.line;
    EXPECT_EQ(p.quote_count, c.quote_count) << c.line;
    EXPECT_EQ(p.list_offset, c.list_offset) << c.line;
    EXPECT_EQ(p.marked, c.marked) << c.line;
  }
}

TEST(LinkDestination, ValidatesAndEnds) {
  // An unquoted destination ends at a space or at an unbalanced ")", so "a(b)c d" stops at 5 and
  // "a)b" at 1. Empty text is valid with a length of zero.
  struct Case {
    std::string_view text;
    bool valid;
    size_t end;
  } cases[] = {
      {"<a b>", true, 5}, {"a(b)c d", true, 5}, {"a(b", false, 3},
      {"a)b", true, 1},   {"<a\nb>", false, 2}, {"", true, 0},
  };
  for (const Case& c : cases) {
    LinkScan d = link_destination(c.text, 0, c.text.size());
    EXPECT_EQ(d.valid, c.valid) << c.text;
    // For an invalid destination the end offset is not part of the contract checked here.
    if (c.valid) {
      EXPECT_EQ(d.end, c.end) << c.text;
    }
  }
}

TEST(LinkTail, AcceptsDestinationAndTitle) {
  EXPECT_TRUE(link_tail("(url 'title')", 0).valid);
  // The end lies just past the ")", and the text after it is not looked at.
  EXPECT_EQ(link_tail("(url 'title') x", 0).end, 13u);
  // A title may span a line break, but a blank line ends the paragraph and with it the link, as
  // the next cases show.
  EXPECT_TRUE(link_tail("(url \"a\nb\")", 0).valid);
  EXPECT_FALSE(link_tail("(url\n\n)", 0).valid);
  EXPECT_FALSE(link_tail("(url 'a\n\nb')", 0).valid);
  EXPECT_FALSE(link_tail("(url", 0).valid);
  EXPECT_TRUE(link_tail("()", 0).valid);
}

TEST(InlineCodeTable, PairsRunsOfEqualLengthWithinAParagraph) {
  // Walks the table as the lowering does: an unclosed run advances by one entry, a closed one
  // jumps behind its closer, so runs inside a span are not reported.
  auto closed_spans = [](std::string_view text) {
    std::vector<std::string> out;
    auto runs = build_inline_code_table(text, text.find('`'));
    for (size_t i = 0; i < runs.size();) {
      if (!runs[i].closer) {
        ++i;
        continue;
      }
      size_t c = *runs[i].closer;
      out.emplace_back(text.substr(runs[i].start, runs[c].end - runs[i].start));
      i = c + 1;
    }
    return out;
  };
  EXPECT_EQ(closed_spans("`a` and `b`"), (std::vector<std::string>{"`a`", "`b`"}));
  EXPECT_EQ(closed_spans("``a`b``"), (std::vector<std::string>{"``a`b``"}));
  // The blank line separates two paragraphs, so the two backticks cannot pair.
  EXPECT_EQ(closed_spans("`a\n\nb`"), std::vector<std::string>{});
  EXPECT_EQ(closed_spans("````a````"), (std::vector<std::string>{"````a````"}));
}

TEST(MatchImageBrackets, PairsNestedBrackets) {
  BracketPairs pairs;
  std::string_view text = "[a [b] \\] {c]} d] [e";
  // A single call at 0 records the nested pair as well. The "]" at 8 is escaped and the one at 12
  // lies inside braces, so the outer bracket closes at 16.
  match_image_brackets(text, 0, pairs);
  EXPECT_EQ(pairs[0], 16u);
  EXPECT_EQ(pairs[3], 5u);
  BracketPairs open;
  match_image_brackets("[a\n\nb]", 0, open);
  // An unclosed bracket maps to no value, here because the blank line ends the paragraph.
  EXPECT_EQ(open[0], std::nullopt);
}

// A blank line ends the statement only where it could be complete. Open braces, parentheses or
// templates, a trailing operator and an import still waiting for its "from" all carry it across.
TEST(ScanEsmStatement, EndsAtABlankLineBetweenStatements) {
  struct Case {
    std::string_view text;
    std::string_view statement;
  } cases[] = {
      {"export const meta = {\ntitle: 'x'\n}\n\nnext", "export const meta = {\ntitle: 'x'\n}"},
      {"import { Box } from 'ui'\n\nnext", "import { Box } from 'ui'"},
      {"import {\n\nBox } from 'ui'\n\nnext", "import {\n\nBox } from 'ui'"},
      {"import Box\n\nfrom 'ui'\n\nnext", "import Box\n\nfrom 'ui'"},
      {"export const X = <Box>{'<'}</Box>\n\nnext", "export const X = <Box>{'<'}</Box>"},
      {"export const total = 1 +\n\n2\n\nnext", "export const total = 1 +\n\n2"},
      {"export const t = `a\n\n${b}`\n\nnext", "export const t = `a\n\n${b}`"},
      {"import.meta\n\nnext", "import.meta"},
      {"export default f(\n\n)\n\nnext", "export default f(\n\n)"},
      {"export const a = 1", "export const a = 1"},
      // `from` is a name here, so the slash divides and the template spans the blank line.
      {"export const a = from / 2, b = `/\n\n`\n\nnext", "export const a = from / 2, b = `/\n\n`"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.text.substr(0, scan_esm_statement(c.text, 0)), c.statement) << c.text;
}

}  // namespace
}  // namespace korvo::sfc
