/*
 * Feeds parses_as_selector_list() two tables of texts, one that must parse and one that must not.
 * Many entries of the second table differ from a valid selector by a single character, so they
 * show which check refuses them. The failing text is printed with each mismatch.
 */
#include "lib/stylesheet/selector_syntax.h"

#include <gtest/gtest.h>

#include <string>

namespace korvo::stylesheet {
namespace {

TEST(SelectorSyntax, ListsThatParse) {
  // These cover namespaces, escapes, attribute operators, nested lists, and comments between
  // parts. Pseudo-elements and vendor names are here because they are accepted without a lookup.
  for (const char* ok : {
           ".color_red",
           ".hover\\:color_red:hover",
           ".md\\:p_4",
           "a > b + c ~ d e",
           "*",
           "*|a",
           "|a",
           "ns|*",
           "#id.cls[data-x]",
           "[data-state=\"open\" i]",
           "[ lang |= en ]",
           "[a^='b'][c$=d][e*=f][g~=h]",
           ":is(.a, .b) :where(div > p) :not(.c)",
           ".a:has(> img, + p)",
           "li:nth-child(2n + 1 of .x)",
           ":lang(en):dir(rtl)",
           ".a::before",
           ".a:before",
           "::-webkit-scrollbar",
           ":-moz-focusring",
           ".dark &",
           "&:hover",
           ".a, .b ,.c",
           ".\\31 0\\/12",
           ".a/* note */.b",
           "a\t>\nb",
           ".-a",
           ".--a",
           ".é",
           "::part(label)",
           ":HOVER",
           ".a:hover:focus-visible:not(:disabled)",
       }) {
    EXPECT_TRUE(parses_as_selector_list(ok)) << ok;
  }
}

TEST(SelectorSyntax, ListsThatDoNot) {
  // Includes empty items, unclosed brackets and strings, unknown pseudo-classes, and characters
  // such as a brace or a semicolon that would end a selector inside a sheet.
  for (const char* bad : {
           "",
           " ",
           ".",
           ".1a",
           ".-1",
           "#",
           "a >",
           "> a",
           "a ,",
           ", a",
           "a,,b",
           ".x:hovera",
           ".x:hovera*/b",
           ".a*/b",
           ".a/b",
           ".a:nope(1)",
           ":is(.a, )",
           ":not(.x:hovera)",
           "[a",
           "[a=]",
           "[a=\"b]",
           "[a=b c]",
           "[=b]",
           ".a)",
           ":is(.a",
           "a {",
           "a;b",
           "a}",
           ".a/*",
           ":nth-child(1{)",
           ":has()",
           "a||b",
           "a!b",
           "[a=b x]",
           "::",
           ":",
           ".a:",
           "a\\\nb",
       }) {
    EXPECT_FALSE(parses_as_selector_list(bad)) << bad;
  }
  // Nested functional pseudo classes stop at the shared bound.
  std::string deep;
  // The brackets balance and the innermost selector is valid, so the nesting depth is the only
  // reason left to refuse this text.
  for (int i = 0; i < 5000; ++i) deep += ":is(";
  deep += "a";
  for (int i = 0; i < 5000; ++i) deep += ")";
  EXPECT_FALSE(parses_as_selector_list(deep));
}

}  // namespace
}  // namespace korvo::stylesheet
