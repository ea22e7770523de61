/*
 * Checks the Svelte lowering by comparing whole masks, or just the source text that survives in
 * them, with expected values. Both kinds of test go through lower, which scans the blocks, builds
 * the mask and checks the general mask rules, so even a test without an expected mask verifies
 * something. The last test calls the token searches directly.
 */
#include "lib/sfc/svelte.h"

#include <gtest/gtest.h>

#include "lib/sfc/test_support.h"

namespace korvo::sfc {
namespace {

using testing::at;
using testing::overlay;

std::string lower(std::string_view source) {
  // Naming "svelte:head" here is what makes a script inside that element an inner script, whose
  // content is blanked rather than restored.
  std::string mask = lower_svelte(source, scan_markup_blocks(source, BraceMode::Brace, "svelte:head"));
  testing::expect_mask_rules(source, mask);
  return mask;
}

TEST(LowerSvelte, KeepsScriptsAndAttributeExpressions) {
  std::string_view source = "<script>let a = 1</script><div class={css({ color: 'red' })}>{a}</div>";
  // The "=" before the brace and the brace itself become ";(", which is why the overlay starts at
  // open - 1. The closing brace becomes ")", and the tag's ">" gives the next expression its ";".
  size_t open = at(source, "{css");
  EXPECT_EQ(lower(source), overlay(source, {{at(source, "let"), "let a = 1\r"},
                                            {open - 1, ";("},
                                            {open + 1, "css({ color: 'red' })"},
                                            {at(source, "}>"), ")"},
                                            {at(source, ">{a}"), ";(a)"}}));
}

TEST(LowerSvelte, KeptRangesOnOneLineStaySeparate) {
  {
    std::string_view source = "<p class={css({ color: 'red' })}></p><script>import { css } from 'ds/css'</script>";
    EXPECT_EQ(lower(source), overlay(source, {{at(source, "={"), ";("},
                                              {at(source, "css("), "css({ color: 'red' })"},
                                              {at(source, "}>"), ")"},
                                              {at(source, ">import"), ";import { css } from 'ds/css'"}}));
  }
  {
    std::string_view source =
        "<script context=\"module\">import { css } from 'ds/css'</script><script>const a = css({ color: 'red' })"
        "</script>";
    EXPECT_EQ(lower(source), overlay(source, {{at(source, "import"), "import { css } from 'ds/css'\r"},
                                              {at(source, ">const"), ";const a = css({ color: 'red' })"}}));
  }
  {
    // The script ends in a line comment. JavaScript treats "\r" as a line terminator, so writing
    // it over the "<" of the closing tag keeps the following css call out of that comment.
    std::string_view source = "<script>import { css } from 'ds/css' // styles</script><p class={css({ color: 'red' })}></p>";
    EXPECT_EQ(lower(source), overlay(source, {{at(source, "import"), "import { css } from 'ds/css' // styles\r"},
                                              {at(source, "={"), ";("},
                                              {at(source, "css({"), "css({ color: 'red' })"},
                                              {at(source, "}>"), ")"}}));
  }
}

// The expression texts that reach the mask, in order.
std::vector<std::string> kept(std::string_view source) {
  std::string mask = lower(source);
  std::vector<std::string> out;
  std::string current;
  for (size_t i = 0; i < mask.size(); ++i) {
    // An added delimiter differs from the source byte it replaces, so it ends a run just as a
    // blank does. Spaces split runs as well: "a + b" comes back as three texts.
    if (mask[i] != ' ' && mask[i] != '\n' && mask[i] == source[i]) {
      current += mask[i];
    } else if (!current.empty()) {
      out.push_back(current);
      current.clear();
    }
  }
  // A run that reaches the end of the mask has no later byte to flush it.
  if (!current.empty()) out.push_back(current);
  return out;
}

TEST(LowerSvelte, WritesTheExpressionPartOfEachBrace) {
  struct Case {
    std::string_view source;
    std::vector<std::string> expressions;
  } cases[] = {
      {"{#if x}a{:else if y}b{/if}", {"x", "y"}},
      {"{#each items as item, i (item.id)}{/each}", {"items"}},
      {"{#each list.as as x}{/each}", {"list.as"}},
      {"{#each rows, i}{/each}", {"rows"}},
      {"{#await load() then value}{/await}", {"load()"}},
      {"{#await p catch e}{/await}", {"p"}},
      {"{#key k}{/key}", {"k"}},
      {"{#snippet row(x)}{/snippet}", {}},
      {"{:else}{:then x}{:catch e}", {}},
      {"{@const total = a + b}", {"a", "+", "b"}},
      {"{@const}", {}},
      {"{@html marked(x)}", {"marked(x)"}},
      {"{@render row(1)}", {"row(1)"}},
      {"{@other x}", {}},
      {"{...rest}", {"rest"}},
      {"{let v = 2}", {"2"}},
      {"{letter}", {"letter"}},
      {"<div title='{a}'>", {"a"}},
      {"<div {/re/.test(x)}>", {"/re/.test(x)"}},
  };
  for (const Case& c : cases) EXPECT_EQ(kept(c.source), c.expressions) << c.source;
}

TEST(LowerSvelte, SeparatesOrJoinsNeighbouringBraces) {
  EXPECT_EQ(lower("{a} {b}"), "(a);(b)");
  // With no byte between the braces to hold a ";", the adjoining "}{" becomes ", " and both
  // expressions share one pair of parentheses.
  EXPECT_EQ(lower("{a}{b}"), "(a, b)");
  std::string_view blocks = "{#if x}a{:else if y}b{/if}";
  // The "a" at offset 7 gives way to the ";", and the final "b{/if}" turns into six blanks.
  EXPECT_EQ(lower(blocks), "(    x);(         y)      ");
}

TEST(LowerSvelte, StyleAndHeadScriptsStayBlank) {
  std::string_view source = "<style>p { color: red }</style><svelte:head><script>{ no }</script></svelte:head>{yes}";
  EXPECT_EQ(kept(source), std::vector<std::string>{"yes"});
}

TEST(LowerSvelte, CommentsInTagsAndMarkupAreSkipped) {
  // The comment ends at the line break, so the attribute on the next line is still read.
  EXPECT_EQ(kept("<div // {a}\n b={c}>"), std::vector<std::string>{"c"});
  EXPECT_EQ(kept("<div /* {a} */ b={c}>"), std::vector<std::string>{"c"});
  EXPECT_EQ(kept("<!-- {a} -->{b}"), std::vector<std::string>{"b"});
}

TEST(LowerSvelte, UnclosedConstructsBlankTheRest) {
  // The brace before "unclosed" never finds its end, so "{c}" is lost too, while the script and
  // the earlier "{b}" stay.
  std::string_view source = "<script>let a</script>{b} {unclosed <p>{c}</p>";
  EXPECT_EQ(kept(source), (std::vector<std::string>{"let", "a", "b"}));
  EXPECT_EQ(kept("{a}<!-- open {b}"), std::vector<std::string>{"a"});
  EXPECT_EQ(kept("<div // {a}"), std::vector<std::string>{});
}

// No expected masks here: the check inside lower is the whole test, and the inputs include bytes
// that are not valid UTF-8.
TEST(LowerSvelte, MalformedFilesKeepTheMaskRules) {
  for (std::string_view source : {"<script>", "</script>{", "{#each}", "{@const =}", "<a '{b}", "\xff{\xc3}", "{`${`}",
                                  "{/}", "<div {...}>", "{:else if}"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(source)));
    lower(source);
  }
}

TEST(TopLevelWordPositions, LeavesOutPropertyNames) {
  std::string_view text = "a.as as b?.then then";
  auto as = top_level_word_positions(text, 0, text.size(), {"as", "then"});
  // Offset 2 is left out because it follows ".", and offset 11 because it follows "?.".
  EXPECT_EQ(as, (std::vector<size_t>{5, 16}));
  EXPECT_EQ(find_top_level_punct("a == b = c", 0, 10, '='), 7u);
  // This "=" sits inside parentheses and so is not at the top level.
  EXPECT_EQ(find_top_level_punct("(a = b)", 0, 7, '='), std::nullopt);
}

}  // namespace
}  // namespace korvo::sfc
