/*
 * Pins the contracts of the markup helpers on small literal sources whose expected values are byte
 * offsets. The mask tests rest on one idea: a mask starts as the source with its text blanked,
 * ranges and expression delimiters are written back over it, and line breaks stay in place so that
 * an offset means the same in both texts. The scanner tests check which script and style blocks
 * are found and where their bounds fall, including unclosed and misleading input. The last tests
 * cover attribute lookup, case-folded search and the checker that reports where a mask breaks its
 * rules.
 */
#include "lib/sfc/markup.h"

#include <gtest/gtest.h>

#include "lib/sfc/test_support.h"

namespace korvo::sfc {
namespace {

using testing::at;

TEST(BlankMask, KeepsLineBreaksAndBlanksEverythingElse) {
  EXPECT_EQ(blank_mask("a\r\nb"), " \r\n ");
  // A two-byte character becomes two blanks, not one, because mask offsets count bytes; tab and
  // vertical tab become plain spaces too.
  EXPECT_EQ(blank_mask("\xC3\xA9\t\v"), "    ");
  SourceMask mask = blank_mask("x \xC3\xA9 y");
  // The range is half-open in bytes: 2 to 4 covers both bytes of the accented letter and nothing
  // else.
  restore_range(mask, "x \xC3\xA9 y", 2, 4);
  EXPECT_EQ(mask, "  \xC3\xA9  ");
  restore_range(mask, "x \xC3\xA9 y", 4, 99);  // beyond the source: ignored
  EXPECT_EQ(finish_mask(std::move(mask)), "  \xC3\xA9  ");
}

// Writes each "{...}" of `source` as an expression with the braces as delimiters.
std::string write_braced(std::string_view source, bool double_braces) {
  SourceMask mask = blank_mask(source);
  size_t p = 0;
  const size_t width = double_braces ? 2 : 1;
  while ((p = source.find(double_braces ? "{{" : "{", p)) != std::string_view::npos) {
    size_t close = source.find(double_braces ? "}}" : "}", p);
    // The content range leaves out the braces, and the two delimiter offsets are the first byte of
    // the opener and of the closer. For "{{ a }}" the content runs from 2 to 5 and the delimiters
    // sit at 0 and 5.
    write_expression(mask, source, p + width, close, p, close);
    p = close + width;
  }
  return mask;
}

// With no text between them, "{a}{b}" joins into one list: the closer at 2 turns into a comma and
// the opener at 3 into a blank. A blank between the two, or the spare second byte of "}}", has
// room for a semicolon, so these become separate statements. A lone line break must survive, so
// "{a}\n{b}" falls back to the comma. Braces holding only blanks write nothing.
TEST(WriteExpression, JoinsOrSeparatesNeighbours) {
  struct Case {
    std::string_view source;
    bool double_braces;
    std::string_view mask;
  } cases[] = {
      {"{a}{b}", false, "(a, b)"},     {"{a} {b}", false, "(a);(b)"}, {"{{ a }}{{ b }}", true, "(  a );(  b ) "},
      {"{a}\n{b}", false, "(a,\n b)"}, {"{   }", false, "     "},     {"x{a}", false, ";(a)"},
      {"{a}", false, "(a)"},
  };
  for (const Case& c : cases) {
    std::string mask = write_braced(c.source, c.double_braces);
    EXPECT_EQ(mask, c.mask) << c.source;
    testing::expect_mask_rules(c.source, mask);
  }
}

TEST(ScanMarkupBlocks, FindsScriptsAndStyles) {
  std::string_view source = "<SCRIPT lang='ts'>x</SCRIPT   ><style>a{}</style>";
  MarkupBlockLists lists = scan_markup_blocks(source, BraceMode::Brace, "svelte:head");
  ASSERT_EQ(lists.scripts.size(), 1u);
  const MarkupBlock& s = lists.scripts[0];
  EXPECT_EQ(source.substr(s.content_start, s.content_end - s.content_start), "x");
  EXPECT_EQ(s.tag_start, 0u);
  // The end of the opening tag is the offset of its ">" itself (17), so the content starts one
  // byte later.
  EXPECT_EQ(s.open_tag_end, 17u);
  // Blanks between the closing tag name and ">" belong to the block.
  EXPECT_EQ(s.block_end, at(source, "<style>"));
  ASSERT_EQ(lists.styles.size(), 1u);
  EXPECT_EQ(lists.styles[0].block_end, source.size());
}

TEST(ScanMarkupBlocks, ClosingTagMustEndWithGreaterThan) {
  // "</script foo>" does not close the block, so the content is "a</script foo>b" up to the second
  // closing tag.
  std::string_view source = "<script>a</script foo>b</script>";
  MarkupBlockLists lists = scan_markup_blocks(source, BraceMode::Brace, "svelte:head");
  ASSERT_EQ(lists.scripts.size(), 1u);
  EXPECT_EQ(lists.scripts[0].content_end, at(source, "</script>"));
}

TEST(ScanMarkupBlocks, SeparatesScriptsInsideTheNamedElement) {
  // The stray closing tag in front must not upset the tracking of the named element. The
  // self-closing script still yields a block, an empty one whose content bounds and end all equal
  // the source length.
  std::string_view source = "</svelte:head><svelte:head><script>a</script></svelte:head><script>b</script><script/>";
  MarkupBlockLists lists = scan_markup_blocks(source, BraceMode::Brace, "svelte:head");
  ASSERT_EQ(lists.inner_scripts.size(), 1u);
  EXPECT_EQ(lists.inner_scripts[0].content_start, at(source, "a</script>"));
  ASSERT_EQ(lists.scripts.size(), 2u);
  EXPECT_EQ(lists.scripts[0].content_start, at(source, "b</script>"));
  const MarkupBlock& empty = lists.scripts[1];
  EXPECT_EQ(empty.content_start, source.size());
  EXPECT_EQ(empty.content_end, source.size());
  EXPECT_EQ(empty.block_end, source.size());
}

TEST(ScanMarkupBlocks, BracesAndCommentsDoNotOpenTags) {
  {
    // The ">" of the arrow function lies inside braces and so does not end the div tag.
    std::string_view source = "<div on:click={() => a > b}>{/if}<script>x</script>";
    auto lists = scan_markup_blocks(source, BraceMode::Brace, "svelte:head");
    ASSERT_EQ(lists.scripts.size(), 1u);
    EXPECT_EQ(lists.scripts[0].content_start, at(source, "x</"));
  }
  {
    // The tags inside the quoted string belong to the interpolation and are not seen as markup;
    // the unclosed "{{" at the end does not lose the script already found.
    std::string_view source = "<p>{{ '</template><script>no</script>' }}</p><script>yes</script>{{ open";
    auto lists = scan_markup_blocks(source, BraceMode::Mustache, "template");
    ASSERT_EQ(lists.scripts.size(), 1u);
    EXPECT_EQ(lists.scripts[0].content_start, at(source, "yes"));
  }
  {
    // A comment that is never closed does not swallow the script after it.
    std::string_view source = "<!-- open <!-- <script>kept</script>";
    auto lists = scan_markup_blocks(source, BraceMode::Brace, "svelte:head");
    ASSERT_EQ(lists.scripts.size(), 1u);
    EXPECT_EQ(lists.scripts[0].content_start, at(source, "kept"));
  }
}

TEST(ScanMarkupBlocks, UnclosedScriptRunsToTheEnd) {
  std::string_view source = "<script>let a = 1";
  auto lists = scan_markup_blocks(source, BraceMode::Brace, "svelte:head");
  ASSERT_EQ(lists.scripts.size(), 1u);
  EXPECT_EQ(lists.scripts[0].content_end, source.size());
  EXPECT_EQ(lists.scripts[0].block_end, source.size());
  // An opening tag without ">" gives no block at all, unlike an opened script that lacks its
  // closing tag.
  EXPECT_TRUE(scan_markup_blocks("<script", BraceMode::Brace, "svelte:head").scripts.empty());
}

TEST(SkipBraceExpression, BraceModeDisablesItselfAfterAnUnclosedBrace) {
  std::string_view source = "{a {b}";
  BraceSkipState state(source, BraceMode::Brace);
  EXPECT_FALSE(skip_brace_expression(state, 0).found);
  EXPECT_FALSE(state.enabled);
  // "{b}" is closed, yet the lookup fails because the failure at 0 switched this state off; the
  // fresh state below finds the same expression and ends at 6.
  EXPECT_FALSE(skip_brace_expression(state, 3).found);
  BraceSkipState fresh(source, BraceMode::Brace);
  BraceSkip b = skip_brace_expression(fresh, 3);
  EXPECT_TRUE(b.found);
  EXPECT_EQ(b.next, 6u);
}

TEST(SkipBraceExpression, MustacheModeReportsTheEndWhenUnclosed) {
  std::string_view source = "{{ a {{ b";
  BraceSkipState state(source, BraceMode::Mustache);
  BraceSkip b = skip_brace_expression(state, 0);
  EXPECT_FALSE(b.found);
  EXPECT_EQ(b.next, source.size());
  EXPECT_FALSE(skip_brace_expression(state, 5).found);
  EXPECT_FALSE(skip_brace_expression(state, 2).found);  // "{" alone is no interpolation
}

TEST(FindAttribute, ReadsValuesCaseInsensitively) {
  EXPECT_EQ(find_attribute("<script setup lang='tsx'>", "LANG"), "tsx");
  // An attribute without a value reads as an empty string, which callers can tell apart from an
  // absent one (nullopt).
  EXPECT_EQ(find_attribute("<template lang>", "lang"), "");
  EXPECT_EQ(find_attribute("<template>", "lang"), std::nullopt);
  EXPECT_EQ(find_attribute("<x a=1 / lang = \"vue\" >", "lang"), "vue");
  EXPECT_EQ(find_attribute("<x a=b lang=ts>", "lang"), "ts");
  // A stray "=" where a name should start ends the lookup, so the valid attribute after it is not
  // reported.
  EXPECT_EQ(find_attribute("<x =a lang=ts>", "lang"), std::nullopt);
}

TEST(FindIgnoreAsciiCase, MatchesFoldedNeedles) {
  EXPECT_EQ(find_ignore_ascii_case("a</SCRIPT>", "</script", 0), 1u);
  // An empty needle matches nowhere, not at the start position.
  EXPECT_EQ(find_ignore_ascii_case("abc", "", 0), std::nullopt);
  EXPECT_EQ(find_ignore_ascii_case("abc", "abcd", 0), std::nullopt);
  EXPECT_EQ(find_ignore_ascii_case("abc", "c", 3), std::nullopt);
}

// The result is the offset of the first offending byte. A mask one byte short of "ab\ncd" fails at
// 4, where it ends; a blanked line break fails at 2; "ba" over "ab" fails at 0, as a kept letter
// must equal the source byte; half of a two-byte character fails at the half that was kept. The
// two options each permit one exception: a bracket past the end, and a semicolon in place of a
// line break.
TEST(FindMaskViolation, ReportsWhatBreaksTheMask) {
  EXPECT_EQ(find_mask_violation("ab\ncd", "  \n  "), std::nullopt);
  EXPECT_EQ(find_mask_violation("ab\ncd", "(b\n)d"), std::nullopt);
  EXPECT_EQ(find_mask_violation("ab\ncd", "  \n "), 4u);
  EXPECT_EQ(find_mask_violation("ab\ncd", "    d"), 2u);
  EXPECT_EQ(find_mask_violation("ab", "ba"), 0u);
  EXPECT_EQ(find_mask_violation("\xC3\xA9", " \xA9"), 1u);
  EXPECT_EQ(find_mask_violation("ab", "  ]", {.allow_trailing_bracket = true}), std::nullopt);
  EXPECT_EQ(find_mask_violation("a\n", " ;", {.allow_semicolon_over_break = true}), std::nullopt);
}

}  // namespace
}  // namespace korvo::sfc
