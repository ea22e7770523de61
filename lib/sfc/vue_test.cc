/*
 * Pins down the mask that lower_vue makes from a component: kept scripts and template expressions
 * stay at their source offsets, and the parentheses and semicolons that separate them are written
 * over nearby markup. Masks come from lower(), which finds the blocks, lowers the source and
 * checks the general mask rules before the caller compares anything. Exact masks are built by
 * overlaying pieces on the source at offsets found by searching for a short text. Each such text
 * occurs once in its source, and an added case should keep to that.
 */
#include "lib/sfc/vue.h"

#include <gtest/gtest.h>

#include "lib/sfc/test_support.h"

namespace korvo::sfc {
namespace {

using testing::at;
using testing::overlay;

// Both block lists are computed from the same source that is lowered, since their offsets are only
// meaningful there. The rule check runs on each call, so a test gets it even when it ignores the
// returned mask.
std::string lower(std::string_view source) {
  std::string mask = lower_vue(source, vue_script_blocks(source), vue_template_blocks(source));
  testing::expect_mask_rules(source, mask);
  return mask;
}

TEST(LowerVue, KeepsScriptContentAtItsOffsets) {
  std::string_view source = "<script setup lang='ts'>const a = 1</script>\n<template><p/></template>\n";
  EXPECT_EQ(lower(source), overlay(source, {{at(source, "const"), "const a = 1"}}));
}

TEST(LowerVue, WritesBoundAttributesAndInterpolations) {
  std::string_view source = "<template><div :class='css({ color: red })'>{{ msg }}</div></template>";
  size_t eq = at(source, "=");
  // Markup bytes make room for the wrapping. ";(" takes "=" and the opening quote, hence eq + 2
  // for the expression. ");(" takes the closing quote, ">" and the first "{", which closes the
  // attribute and opens the interpolation in three bytes.
  EXPECT_EQ(lower(source), overlay(source, {{eq, ";("},
                                            {eq + 2, "css({ color: red })"},
                                            {at(source, "'>"), ");("},
                                            {at(source, "msg"), "msg"},
                                            {at(source, "}}"), ")"}}));
}

// Generated and compacted components put markup and scripts on one line:
// nothing kept may join what follows it.
TEST(LowerVue, KeptRangesOnOneLineStaySeparate) {
  {
    std::string_view source =
        "<template><p :class=\"css({ color: 'red' })\"></p></template><script>import { css } from 'ds/css'</script>";
    // The ">" of the script tag turns into ";" because a kept expression ends earlier on this
    // line. JavaScript inserts no semicolon between ")" and "import" without a line break.
    EXPECT_EQ(lower(source), overlay(source, {{at(source, "=\""), ";("},
                                              {at(source, "css("), "css({ color: 'red' })"},
                                              {at(source, "\">"), ")"},
                                              {at(source, ">import"), ";import { css } from 'ds/css'"}}));
  }
  {
    // A line comment at the script's end stops at the carriage return.
    std::string_view source =
        "<script>import { css } from 'ds/css' // styles</script><template><p :class=\"css({ color: 'red' })\"/>"
        "</template>";
    // The "\r" replaces the "<" of the closing tag, so no offset moves. JavaScript counts it as a
    // line terminator, which puts the ";(" after it outside the comment.
    EXPECT_EQ(lower(source), overlay(source, {{at(source, "import"), "import { css } from 'ds/css' // styles\r"},
                                              {at(source, "=\""), ";("},
                                              {at(source, "css({"), "css({ color: 'red' })"},
                                              {at(source, "\"/>"), ")"}}));
  }
  {
    std::string_view source =
        "<script>import { css } from 'ds/css'</script><script setup>const a = css({ color: 'red' })</script>";
    // Two scripts on one line get both separators: "\r" over the "<" that follows the first, and
    // ";" over the ">" that precedes the second.
    EXPECT_EQ(lower(source), overlay(source, {{at(source, "import"), "import { css } from 'ds/css'\r"},
                                              {at(source, ">const"), ";const a = css({ color: 'red' })"}}));
  }
  {
    // Kept text on an earlier line still comes before: "(b)" must not call it.
    std::string_view source = "<template>{{ a }}</template>\n<script>(b)</script>\n";
    // A line break does not end a JavaScript statement when the next line starts with "(", so
    // "(a)" and "(b)" need the ";" between them.
    EXPECT_EQ(lower(source), overlay(source, {{at(source, ">{{"), ";("},
                                              {at(source, "a }}"), "a"},
                                              {at(source, "}}"), ")"},
                                              {at(source, ">(b)"), ";(b)"}}));
  }
  {
    // Alone on their lines, scripts stay as they are written.
    std::string_view source = "<script>a // b</script>\n<template>{{ c }}</template>\n<script setup> </script>";
    // The source's own line break already ends the "// b" comment, so no "\r" is added. The setup
    // script holds only a space and gets no ";" although kept text comes before it.
    EXPECT_EQ(lower(source), overlay(source, {{at(source, "a //"), "a // b"},
                                              {at(source, ">{{"), ";("},
                                              {at(source, "c }}"), "c"},
                                              {at(source, "}}"), ")"}}));
  }
}

// From v-for only the part after "in" or "of" is kept, trimmed: "item of  list " gives "list", and
// "x in" gives nothing. "a(); b()" is two statements, which could not stand inside the
// parentheses, so the whole value is dropped.
TEST(LowerVue, ChoosesTheExpressionOfEachAttribute) {
  struct Case {
    std::string_view attribute;
    std::string_view expression;  // empty: none
  } cases[] = {
      {"v-for='(item, i) in items'", "items"},
      {"v-for='item of  list '", "list"},
      {"v-for='item'", ""},
      {"v-for='x in'", ""},
      {"@click='count++'", "count++"},
      {"@click='a(); b()'", ""},
      {"v-on:click='go()'", "go()"},
      {"v-if='ok'", "ok"},
      {"#default='{ item }'", "{ item }"},
      {":[key]='v'", "v"},
      {":a=x", "x"},
      {"class='x'", ""},
      {"id='y'", ""},
  };
  for (const Case& c : cases) {
    std::string source = "<template><div " + std::string(c.attribute) + "></div></template>";
    std::string mask = lower(source);
    if (c.expression.empty()) {
      EXPECT_EQ(mask, blank_mask(source)) << c.attribute;
    } else {
      EXPECT_NE(mask.find(c.expression), std::string::npos) << c.attribute << " -> " << mask;
      // The search in the source starts at the first space, just past "<div". Otherwise the
      // expression "v" would be found in the tag name, which the mask blanks.
      EXPECT_EQ(mask.find(c.expression), source.find(c.expression, source.find(' ')));
    }
  }
}

TEST(LowerVue, UnquotedValuesKeepTheLineBreaksAroundThem) {
  std::string_view source = "<template><a :a=x\n:b=\r\ny\n></a></template>";
  std::string mask = lower(source);
  // Without quotes there are fewer bytes to write over, so ";(" starts on the attribute name's
  // last letter. The ")" for x cannot go on the line break after it and lands on the ":" of ":b";
  // the one for y lands on the final ">".
  EXPECT_EQ(mask, overlay(source, {{at(source, "=x") - 1, ";(x"},
                                   {at(source, ":b"), ");"},
                                   {at(source, "=\r"), "("},
                                   {at(source, "y"), "y"},
                                   {at(source, "y\n") + 2, ")"}}));
}

// The closing span tag must not end the skipped part; only the div's own closing tag does, so c is
// kept. A br has no content, so its v-pre leaves d alone. Searching for single letters works
// because tag names are blanked.
TEST(LowerVue, VPreSkipsItsSubtree) {
  std::string_view source =
      "<template><div v-pre>{{ raw }} <span :a='b'></span></div>{{ c }}<br v-pre>{{ d }}</template>";
  std::string mask = lower(source);
  EXPECT_EQ(mask.find("raw"), std::string::npos);
  EXPECT_EQ(mask.find('b'), std::string::npos);
  EXPECT_EQ(mask.find('c'), at(source, "c }}"));
  EXPECT_EQ(mask.find('d'), at(source, "d }}"));
}

TEST(VueTemplateBlocks, SkipsForeignLanguagesAndNestedTemplates) {
  {
    std::string_view source = "<template lang='pug'>div {{ a }}</template>";
    EXPECT_TRUE(vue_template_blocks(source).empty());
    EXPECT_EQ(lower(source), blank_mask(source));
  }
  // The language is compared without regard to case, and a lang attribute without a value counts
  // as plain HTML.
  for (std::string_view open : {"<template lang='HTML'>", "<template lang>"}) {
    std::string source = std::string(open) + "{{ a }}</template>";
    EXPECT_EQ(vue_template_blocks(source).size(), 1u) << open;
  }
  std::string_view nested = "<template><template v-if='x'><p/></template>{{ y }}</template>";
  auto blocks = vue_template_blocks(nested);
  ASSERT_EQ(blocks.size(), 1u);
  // The inner closing tag must be paired with the inner template. Ending the block at the first
  // closing tag would lose "{{ y }}".
  EXPECT_EQ(blocks[0].content_end, nested.rfind("</template>"));
  std::string mask = lower(nested);
  EXPECT_EQ(mask.find('x'), at(nested, "x'"));
  EXPECT_EQ(mask.find('y'), at(nested, "y }}"));
}

// The "<template>" inside the script's string must not open a block, so both the count and the
// start of the real tag are checked.
TEST(VueTemplateBlocks, ScriptAndStyleContentIsNotScanned) {
  std::string_view source = "<script>const t = '<template>'</script><template>{{ a }}</template>";
  auto blocks = vue_template_blocks(source);
  ASSERT_EQ(blocks.size(), 1u);
  EXPECT_EQ(blocks[0].tag_start, at(source, "<template>{{"));
}

TEST(VueTemplateBlocks, UnclosedTemplateYieldsNoBlock) {
  std::string_view source = "<script>x</script><template><p>{{ a }}</p>";
  EXPECT_TRUE(vue_template_blocks(source).empty());
  // Without a closing tag the interpolation is not kept, but the script is. With no kept text
  // after it, "x" needs no "\r".
  EXPECT_EQ(lower(source), overlay(source, {{at(source, "x<"), "x"}}));
}

// The value is matched in any case and with either quote. A script tag inside a template is
// content, not a script block, so its lang has no effect.
TEST(VueScriptIsJsx, ReadsTheLangAttribute) {
  auto jsx = [](std::string_view source) { return vue_script_is_jsx(source, vue_script_blocks(source)); };
  EXPECT_TRUE(jsx("<script lang='TSX'></script>"));
  EXPECT_TRUE(jsx("<script setup lang=\"jsx\">x</script>"));
  EXPECT_FALSE(jsx("<script lang='ts'></script>"));
  EXPECT_FALSE(jsx("<script></script>"));
  EXPECT_FALSE(jsx("<template><script lang='tsx'></script></template>"));
}

// The unquoted y and the interpolated w are left out. A range starts at the expression's first
// byte, ends one past its last and carries the quote character around it.
TEST(VueTemplateExpressionRanges, ReturnsQuotedAttributeExpressionsOnly) {
  std::string_view source = "<template><a :a='x' :b=y :c=\"z\">{{ w }}</a></template>";
  auto ranges = vue_template_expression_ranges(source);
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[0], (QuotedExpressionRange{at(source, "x'"), at(source, "x'") + 1, '\''}));
  EXPECT_EQ(ranges[1], (QuotedExpressionRange{at(source, "z\""), at(source, "z\"") + 1, '"'}));
}

// No exact mask is expected for broken input; the check inside lower() is the whole test, so its
// result is dropped. The last source holds bytes that are not valid UTF-8.
TEST(LowerVue, MalformedFilesKeepTheMaskRules) {
  for (std::string_view source : {
           "<template><div :a='x>{{ y",
           "<template>{{ a }}<!-- open</template>",
           "<template><</template>",
           "<template><div :a=></div></template>",
           "<script>",
           "</script><template>{{}}</template>",
           "<template>\xff\xfe{{ \xc3 }}</template>",
       }) {
    SCOPED_TRACE(::testing::PrintToString(std::string(source)));
    lower(source);
  }
}

}  // namespace
}  // namespace korvo::sfc
