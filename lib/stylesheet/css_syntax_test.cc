#include "lib/stylesheet/css_syntax.h"
#include "lib/shared/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvo::stylesheet {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(CssEscapeLength, TakesHexDigitsAndOneWhiteSpaceOrOneCharacter) {
  struct Case {
    std::string_view text;
    size_t expected;
  } cases[] = {
      {"\\41 x", 4},     // two digits and the space
      {"\\41\r\nx", 5},  // CR LF counts as one white space
      {"\\41\tx", 4},
      {"\\41\vx", 3},      // vertical tab is not white space
      {"\\1234567", 7},    // six digits at most, the seventh is left
      {"\\41", 3},         // digits running to the end
      {"\\\xC3\xA9z", 3},  // a two-byte character
      {"\\\xF0\x9F\x98\x80", 5},
      {"\\\xE2\x82", 3},  // a truncated sequence stops at the end
      {"\\", 1},
      {"\\\"x", 2},
      {"\\\r\nx", 3},  // CR LF after the backslash is one line break
      {"\\\rx", 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(css_escape_length(c.text, 0), c.expected) << c.text;
  }
}

TEST(FindTopLevel, SkipsStringsCommentsAndEscapes) {
  std::string_view text = "a var(--x) 'var(' /* var( */ var(--y)";
  EXPECT_THAT(find_top_level(text, "var("), ElementsAre(2, 29));
  // An escaped quote does not end the string.
  EXPECT_THAT(find_top_level("'it\\'s var(' var(--z)", "var("), ElementsAre(13));
  EXPECT_THAT(find_top_level("\\var( var(", "var("), ElementsAre(6));
  EXPECT_THAT(find_top_level("/* @layer a; */ \"@layer b;\" @layer c;", "@layer"), ElementsAre(28));
  // An unterminated comment or string hides the rest of the text.
  EXPECT_THAT(find_top_level("/* var(--x)", "var("), IsEmpty());
  EXPECT_THAT(find_top_level("'var(--x)", "var("), IsEmpty());
  EXPECT_THAT(find_top_level("var(var(", "var("), ElementsAre(0, 4));
  EXPECT_THAT(find_top_level("", "var("), IsEmpty());
  EXPECT_THAT(find_top_level("abc", ""), IsEmpty());
}

TEST(FindMatchingBracket, CountsBothBracketKindsOutsideStrings) {
  struct Case {
    std::string_view text;
    std::optional<size_t> expected;
  } cases[] = {
      {"[x=\"]\"]", 6}, {"(a]", 2},     {"(a(b)c)", 6},       {"(a[b)c]", 6},
      {"(a/*)*/)", 7},  {"(a\\)b)", 5}, {"(a", std::nullopt}, {"(\"a)", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_matching_bracket(c.text, 0), c.expected) << c.text;
  }
}

TEST(SelectorIsPlain, RejectsPseudoElementsAndStructuralPseudoClasses) {
  struct Case {
    std::string_view selector;
    bool plain;
  } cases[] = {
      {"&:hover", true},
      {"&::before", false},
      {"&:Before", false},
      {"&:has(> img)", false},
      {"&:-webkit-autofill", false},
      {"&:nth-child(2)", false},
      {"&:nth-of-type(2)", true},
      {"[data-x=':before'] &", true},
      {"&:is(.a)", true},
      {"&:host-context(.a)", false},
      {"&:state(open)", false},
      {"&:first-letters", false},  // a prefix test
      {".a\\:before", true},       // an escaped colon
      {"/* :before */ &", true},
      {"&:hovera", false},  // no pseudo class CSS knows
      {".a, b >", false},   // no selector list at all
      {"", false},
      // Atom classes, read in one pass, and their near misses.
      {".a", true},
      {".hover\\:c_red\\.500:hover", true},
      {".a:hover:focus-visible", true},
      {".a:after", false},
      {".a:hover:first-line", false},
      {".a:hover:befores", false},
      {".a:hover:unknown", false},
      {".a:Hover", true},
      {".a:", false},
      {".a:-moz-x", false},
      {".\\:a", true},
      {".a\\", false},
      {".a\\31 b", true},
      {".1a", false},
      {".-a", true},
      {".a\\ b:hover", true},
      {".a:hover(", false},
      {".a.b:hover", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(selector_is_plain(c.selector), c.plain) << c.selector;
  }
}

TEST(HasTopLevel, IgnoresQuotedCommentedAndEscapedCharacters) {
  EXPECT_TRUE(has_top_level(".a &", '&'));
  EXPECT_FALSE(has_top_level("[x='&'] .a", '&'));
  EXPECT_FALSE(has_top_level("/* & */ .a", '&'));
  EXPECT_FALSE(has_top_level("\\& .a", '&'));
}

TEST(WhiteSpace, CssTrimKeepsWhatIsNoCssWhiteSpace) {
  EXPECT_EQ(trim_css("\v a \f"), "\v a");
  EXPECT_EQ(trim_css("\xC2\xA0"
                     "a"),
            "\xC2\xA0"
            "a");
  EXPECT_EQ(skip_unicode_whitespace("a \xC2\xA0\tb", 1), 5u);
  EXPECT_EQ(skip_unicode_whitespace("ab", 9), 2u);
}

TEST(WhiteSpace, CssTrimKeepsTheWhiteSpaceThatEndsAnEscape) {
  struct Case {
    std::string_view text, trimmed;
  } cases[] = {
      {".b\\  ", ".b\\ "},             // an escaped space
      {".b\\\\  ", ".b\\\\"},          // an escaped backslash, then free spaces
      {".b\\\\\\ ", ".b\\\\\\ "},      // a backslash, then an escaped space
      {".\\31  ", ".\\31 "},           // the space that ends a code point
      {".\\31\r\n ", ".\\31\r\n"},     // CR LF ends it as one
      {".\\0000a9\t", ".\\0000a9\t"},  // six digits, then the end of the escape
      {".\\1234567 ", ".\\1234567"},   // the seventh digit is text of its own
      {".\\\\31 ", ".\\\\31"},         // no escape: an escaped backslash before "31"
      {".a1 ", ".a1"},
      {"\\ ", "\\ "},
      {" \t", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(trim_css(c.text), c.trimmed) << c.text;
}

TEST(EscapeForSheet, WritesLineBreaksAndLessThanSignsInsideStringsAsEscapes) {
  struct Case {
    std::string_view text, written;
  } cases[] = {
      {"'a\n}body{color:red}.x{content:'", "'a\\a }body{color:red}.x{content:'"},
      {"\"a\r\nb\fc\"", "\"a\\d \\a b\\c c\""},
      {"a\nb 'c' \r", "a\nb 'c' \r"},    // outside strings a break is white space
      {"'a\\\nb'", "'a\\\nb'"},          // a backslash before it continues the line
      {"'a\\\r\nb'", "'a\\\r\nb'"},      // and so does one before CR LF, kept whole
      {"'\\31\n'", "'\\31\n'"},          // the break ends the code point
      {"/* '\n' */ x", "/* '\n' */ x"},  // comments hold no strings
      {"\"it's\n\"", "\"it's\\a \""},
      {"red", "red"},
      // Inside a string every "<", escaped or not, is written as its code point.
      {"'</style><script>'", "'\\3c /style>\\3c script>'"},
      {"\"a<b\" x", "\"a\\3c b\" x"},
      {"'\\</style>'", "'\\3c /style>'"},
      // Elsewhere only what starts "</style", in any case, as an escape or in a comment.
      {"a</STYLE>", "a\\3c /STYLE>"},
      {"\\</style", "\\3c /style"},
      {"/* </style> */ x", "/* \\3c /style> */ x"},
      {"(width < 600px)", "(width < 600px)"},
      {".a\\<\\/style", ".a\\<\\/style"},  // a class name escapes the "/" as well
      {"<", "<"},
  };
  std::string scratch;
  for (const Case& c : cases) {
    EXPECT_EQ(escape_for_sheet(c.text, scratch), c.written) << c.text;
    // The writer's quick test lets none of them through unseen.
    if (c.written != c.text) {
      EXPECT_TRUE(may_need_sheet_escapes(c.text)) << c.text;
    }
  }
}

TEST(EscapeForSheet, TheQuickTestFindsAnyLowByteOrLessThanSignAtAnyPlace) {
  for (size_t size = 0; size <= 20; ++size) {
    std::string text(size, '~');
    EXPECT_FALSE(may_need_sheet_escapes(text)) << size;
    for (size_t at = 0; at < size; ++at) {
      for (char hit : {'\n', '\r', '\f', '\0', '<'}) {
        text[at] = hit;
        EXPECT_TRUE(may_need_sheet_escapes(text)) << size << " " << at;
      }
      for (char miss : {'\x0e', '=', ';', '>'}) {  // the first byte past "\r", and the neighbours of "<"
        text[at] = miss;
        EXPECT_FALSE(may_need_sheet_escapes(text)) << size << " " << at;
      }
      text[at] = '~';
    }
  }
}

TEST(IsSelfContainedCss, RejectsTextsThatWouldEndOrOpenSomethingAroundThem) {
  for (std::string_view ok : {"red", "var(--x, calc(1px + 2px))", "url(\"a;b{}\")", "'}'", "a /* ; */ b",
                              "[data-x=\"]\"]", "\\;", "a\\\\", ""}) {
    EXPECT_TRUE(is_self_contained_css(ok)) << ok;
  }
  for (std::string_view bad :
       {"red; color: blue", "}", "a { b", "calc(1px", "a)", "(]", "'open", "/* open", "red\\", "a\\\\\\",
        // Malformed UTF-8: a browser ends the escape before the ";}".
        "a\\\xE6;}", "\xC3"}) {
    EXPECT_FALSE(is_self_contained_css(bad)) << bad;
  }
}

TEST(CssTextFault, AnUnquotedUrlMustStayOneTokenUpToItsParenthesis) {
  struct Case {
    std::string_view text;
    CssTextFault fault;
  } cases[] = {
      {"url(a.png)", CssTextFault::None},
      {"url(  a.png  ) no-repeat", CssTextFault::None},
      {"URL(a)", CssTextFault::None},
      {"url(\"a'b) ;}\")", CssTextFault::None},  // quoted: a function holding a string
      {"url( 'a)b')", CssTextFault::None},
      {"url(a\\)b) url(a\\ b)", CssTextFault::None},
      {"image-set(url(a.png) 1x, url(b.png) 2x)", CssTextFault::None},
      // Not urls: a longer name, a dimension, a hash, an at-keyword, a custom name.
      {"aurl(a'b')", CssTextFault::None},
      {"1url(a'b')", CssTextFault::None},
      {"#url(a'b')", CssTextFault::None},
      {"@url(a'b')", CssTextFault::None},
      {"--url(a'b')", CssTextFault::None},
      {"'url(' a", CssTextFault::None},
      {"/* url( */ a", CssTextFault::None},
      // What fools a lexer without url tokens: inside a url "/*" and quotes open nothing.
      {"url(/*) ;} body{color:red} .z{--q: */)", CssTextFault::Url},
      {"url(url(a'b) ')x)", CssTextFault::Url},
      {"url(x\"y) \")x", CssTextFault::Url},
      {"url(a/*b*/)", CssTextFault::Url},
      {"url(a b)", CssTextFault::Url},
      {"url(a(b))", CssTextFault::Url},
      {std::string_view("url(a\x01)", 7), CssTextFault::Url},
      {"url(a\x7f)", CssTextFault::Url},
      {"url(a\\\nb)", CssTextFault::Url},  // no escape: a line break follows the backslash
      {"x .url(a b)", CssTextFault::Url},
      {"u\\72l(a b)", CssTextFault::Url},  // an escape may spell the name
      {"\\75 rl(a b)", CssTextFault::Url},
      {"\\55RL(a'b) ')", CssTextFault::Url},
      {"<!--url(a b)", CssTextFault::Url},
      {"url(a", CssTextFault::Unbalanced},
  };
  for (const Case& c : cases) EXPECT_EQ(css_text_fault(c.text), c.fault) << c.text;
}

TEST(CssTextFault, StyleEndTagOutsideStringsIsRefused) {
  struct Case {
    std::string_view text;
    CssTextFault fault;
  } cases[] = {
      {"a</style>", CssTextFault::StyleEnd},        {"</STYLE", CssTextFault::StyleEnd},
      {"/* </style> */ a", CssTextFault::StyleEnd},  // the writer cannot escape a comment
      {"url(</style>)", CssTextFault::StyleEnd},    {"'</style>'", CssTextFault::None},  // the writer escapes it
      {"\"</style\"", CssTextFault::None},          {"\\</style>", CssTextFault::None},  // so it does an escaped "<"
      {"(width < 600px)", CssTextFault::None},      {"a</styl", CssTextFault::None},
  };
  for (const Case& c : cases) EXPECT_EQ(css_text_fault(c.text), c.fault) << c.text;
}

TEST(IsCssIdentifierText, TakesOneIdentifierWithItsEscapes) {
  for (std::string_view yes : {"a", "--x", "-webkit-x", "--a\\:b", "\\31 a", "--colors-red\\.500", "_x", "--"}) {
    EXPECT_TRUE(is_css_identifier_text(yes)) << yes;
  }
  for (std::string_view no : {"", "-", "1a", "-1a", "--a b", "--a'", "--a\\", "--a\\\nb", "--a:", "\xC3"}) {
    EXPECT_FALSE(is_css_identifier_text(no)) << no;
  }
}

TEST(CssString, QuotesAndEscapesSoTheValueStaysOneToken) {
  EXPECT_EQ(css_string("dark"), "\"dark\"");
  EXPECT_EQ(css_string("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(css_string("a\nb"), "\"a\\a b\"");
  EXPECT_EQ(css_string(std::string_view("\x1f\x7f", 2)), "\"\\1f \\7f \"");
  EXPECT_EQ(css_string(std::string_view("a\0b", 3)),
            "\"a\xEF\xBF\xBD"
            "b\"");
}

}  // namespace
}  // namespace korvo::stylesheet
