/*
 * Checks the lexer, the brace search and the text helpers on small inputs, mostly in tables whose
 * failure message prints the text. The first tests drive next_token and continue_template directly
 * and so supply what a full scan would track, the regular-expression flag and the offset. The
 * later ones run whole scans and compare cached brace answers with fresh ones. Offsets count
 * bytes, not characters.
 */
#include "lib/sfc/js.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/js/token.h"

namespace korvo::sfc {
namespace {

// Collects the text of the tokens with a cruder rule than DivisionRule: a `/` may start a regular
// expression after punctuation other than `)` and `]`, so after words and numbers it divides.
std::vector<std::string> lex(std::string_view text) {
  std::vector<std::string> out;
  ScriptLexer lx{text, 0};
  bool regex = true;
  for (;;) {
    Token t = next_token(lx, regex);
    if (t.kind == TokenKind::End) break;
    out.emplace_back(text.substr(t.start, t.size()));
    regex = t.kind == TokenKind::Punct && out.back() != ")" && out.back() != "]";
  }
  return out;
}

// `a?.5:b` is a conditional with the number `.5`, while `a?.b` keeps `?.` whole. `x >>>` checks
// looking ahead at the last byte.
TEST(NextToken, SplitsPunctuatorsNumbersAndWords) {
  struct Case {
    std::string_view text;
    std::vector<std::string> tokens;
  } cases[] = {
      {"a?.5:b", {"a", "?", ".5", ":", "b"}},
      {"a?.b", {"a", "?.", "b"}},
      {"x >>>= 1", {"x", ">>>=", "1"}},
      {"x >>>", {"x", ">>>"}},
      {"#priv", {"#priv"}},
      {"# x", {"#", "x"}},
      {"10px 1_000n 1.5e-3", {"10px", "1_000n", "1.5e-3"}},
      {"1.2.3", {"1.2", ".3"}},
      {"0x1F.a", {"0x1F", ".", "a"}},
      {"a /* } */ b // }\nc", {"a", "b", "c"}},
      {"'a\\'b' \"c\"", {"'a\\'b'", "\"c\""}},
      {"x\u00a0y\u3000z", {"x", "y", "z"}},
      {"\u00e9t\u00e9 = 1", {"\u00e9t\u00e9", "=", "1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(lex(c.text), c.tokens) << c.text;
}

// Unclosed input still yields a token: `'ab` stops at the line break, and `/a` comes back as Regex
// though it never closes, which is the case the scans demote to a plain `/`.
TEST(NextToken, ReadsStringsTemplatesAndRegexes) {
  struct Case {
    std::string_view text;
    bool regex_allowed;
    TokenKind kind;
    std::string_view token;
  } cases[] = {
      {"'abc", true, TokenKind::String, "'abc"},
      {"'ab\ncd'", true, TokenKind::String, "'ab"},
      {"'a\\\r\nb'", true, TokenKind::String, "'a\\\r\nb'"},
      {"`a${b}`", true, TokenKind::TemplateHead, "`a${"},
      {"`a\\${b}`", true, TokenKind::Template, "`a\\${b}`"},
      {"`open", true, TokenKind::Template, "`open"},
      {"/a[/]b/gi.test", true, TokenKind::Regex, "/a[/]b/gi"},
      {"/a\nb/", true, TokenKind::Regex, "/a"},
      {"/= 2", false, TokenKind::Punct, "/="},
  };
  for (const Case& c : cases) {
    ScriptLexer lx{c.text, 0};
    Token t = next_token(lx, c.regex_allowed);
    EXPECT_EQ(t.kind, c.kind) << c.text;
    EXPECT_EQ(c.text.substr(t.start, t.size()), c.token) << c.text;
    EXPECT_EQ(lx.pos, t.end);
  }
}

TEST(NextToken, EndsAtTheEndOfTheText) {
  ScriptLexer lx{"  /* open", 0};
  Token t = next_token(lx, true);
  EXPECT_EQ(t.kind, TokenKind::End);
  EXPECT_EQ(t.start, 9u);
  EXPECT_EQ(t.end, 9u);
}

// The scanners of component scripts, MDX statements and Astro frontmatter and
// expressions all ask this one rule; they once kept word lists of their own,
// and the rows with a reason are where those lists disagreed.
TEST(RegexMayFollowWord, OnlyKeywordsThatAnOperandFollows) {
  struct Case {
    std::string_view word;
    bool regex;
  } cases[] = {
      {"return", true},  {"typeof", true},   {"instanceof", true}, {"in", true},
      {"of", true},      {"new", true},      {"delete", true},     {"void", true},
      {"throw", true},   {"case", true},     {"do", true},         {"else", true},
      {"await", true},   {"yield", true},    {"extends", true},  // `class extends /x/.constructor {}`
      {"default", true},                                         // `export default /x/`
      {"x", false},      {"this", false},    {"true", false},      {"null", false},
      {"super", false},  {"from", false},  // a name as well: `from / 2` divides
      {"let", false},                      // likewise
      {"var", false},    {"const", false},   {"import", false},    {"export", false},  // a name or a bracket follows
      {"try", false},    {"finally", false},                                           // a block follows
      {"if", false},     {"while", false},                                             // a bracket follows
  };
  for (const Case& c : cases) EXPECT_EQ(js::regex_may_follow_word(c.word), c.regex) << c.word;
}

TEST(ContinueTemplate, ResumesAfterASubstitution) {
  std::string_view text = "`a${x}b${y}c`";
  // Offset 5 is the first substitution's `}`, and the read stops at 9, after `${`. The test then
  // moves on to 10, past `y`, as a scan would after reading that token.
  ScriptLexer lx{text, 5};
  Token middle = continue_template(lx);
  EXPECT_EQ(middle.kind, TokenKind::TemplateMiddle);
  EXPECT_EQ(text.substr(middle.start, middle.size()), "}b${");
  lx.pos = 10;
  Token tail = continue_template(lx);
  EXPECT_EQ(tail.kind, TokenKind::TemplateTail);
  EXPECT_EQ(text.substr(tail.start, tail.size()), "}c`");
}

// In `{'a\nb'}` the first string stops at the line break and the second quote opens one that
// swallows the `}`, so nothing closes. The two `if` rows differ by nesting: at the top the `}` in
// `/}/` closes at 9, inside a block it belongs to a regular expression and the end is 29.
TEST(FindExpressionEnd, FindsTheMatchingBrace) {
  struct Case {
    std::string_view text;
    bool found;
    size_t pos;  // when found: offset of the closing brace
  } cases[] = {
      {"{a / b / c}", true, 10},
      {"{/}/.test(x)}", true, 12},
      {"{x.return / 2}", true, 13},
      {"{`a${ {b: 1} }c`}", true, 16},
      {"{'}'}", true, 4},
      {"{'a\nb'}", false, 7},
      {"{a // }\n}", true, 8},
      {"{if (x) /}/.test(y)}", true, 9},
      {"{() => { if (x) /}/.test(z) }}", true, 29},
      {"{a", false, 2},
      {"{ {a} }", true, 6},
      {"{a / b /}", true, 8},
      {"{\"\u00e9}\"}", true, 6},
      {"{class extends /}/.constructor {}}", true, 33},
      {"{export default /}/}", true, 19},
  };
  for (const Case& c : cases) {
    ExpressionEnd e = find_expression_end(c.text, 0);
    EXPECT_EQ(e.found, c.found) << c.text;
    EXPECT_EQ(e.pos, c.found ? c.pos : c.text.size()) << c.text;
  }
}

// Each `/` follows `=`, is tried as a regular expression, stops at its line break and is demoted.
// The text is 1 + 20000 * 7 + 1 = 140002 bytes, so the end is 140001; time is not asserted.
TEST(FindExpressionEnd, ManyUnclosedSlashesStayLinear) {
  std::string text = "{";
  for (int i = 0; i < 20000; ++i) text += "a = /x\n";
  text += "}";
  ExpressionEnd e = find_expression_end(text, 0);
  EXPECT_TRUE(e.found);
  EXPECT_EQ(e.pos, text.size() - 1);
}

// Asked for every brace in turn, the cache answers as a scan of each brace
// alone, also where a brace's part reads otherwise inside an unclosed one.
TEST(ExpressionEnds, AnswersAsFindExpressionEnd) {
  for (std::string_view text : {
           "{{{{{{",
           "{ {a} { {b} {",
           "{ {} {'}'} {`${ {} }`} {",
           "{ ( { ) / 2 } / }/ {",
           "{ { if (a) /}/.test(x) } {",
           "{ { x.if (a) / 2 } {",
           "{ a = /x\n{ /}/ } {",
           "{ { while (a) { /}/ } } /}/ {",
           "{ { await (a) / 2 } if (b) { await (c) /}/ } {",
           "{ \"{\" { '\n' } { /* { */ } // {\n { `{` } {",
           "{ f( { ) } ) { (",
       }) {
    // One cache serves every brace of a text from left to right, so later answers can come from
    // frames left by an earlier unclosed one.
    ExpressionEnds ends(text);
    for (size_t i = 0; i < text.size(); ++i) {
      // Braces in strings and comments are asked for too; a scan that read them as text left no
      // frame, so they get a fresh one.
      if (text[i] != '{') continue;
      const ExpressionEnd want = find_expression_end(text, i);
      const ExpressionEnd got = ends.find(i);
      EXPECT_EQ(got.found, want.found) << text << " at " << i;
      EXPECT_EQ(got.pos, want.pos) << text << " at " << i;
    }
  }
}

TEST(TopLevelTokens, ListsOnlyDepthZeroTokens) {
  std::string_view text = "f(a, b) as [c] `x${as}` y";
  std::vector<std::string> listed;
  for (const Token& t : top_level_tokens(text, 0, text.size())) listed.emplace_back(text.substr(t.start, t.size()));
  // `as` inside the substitution is left out with its whole template, and `(` and `[` are listed
  // without what they hold.
  EXPECT_EQ(listed, (std::vector<std::string>{"f", "(", "as", "[", "y"}));
}

TEST(TopLevelTokens, StopsAtTheEndOfTheRange) {
  std::string_view text = "a b c";
  // `b` starts at 2 and counts; `c` starts at 4, past the range.
  EXPECT_EQ(top_level_tokens(text, 0, 3).size(), 2u);
}

TEST(TextHelpers, ClassifyUnicodeWhitespace) {
  EXPECT_EQ(js_whitespace_length("\u2028", 0), 3u);
  EXPECT_EQ(line_terminator_length("\u2029", 0), 3u);
  EXPECT_EQ(js_whitespace_length("\ufeff", 0), 3u);
  // U+FEFF is whitespace to JavaScript but not White_Space, so the two helpers must disagree here.
  EXPECT_EQ(unicode_whitespace_length("\ufeff", 0), 0u);
  EXPECT_EQ(unicode_whitespace_length("\u0085", 0), 2u);
  EXPECT_EQ(js_whitespace_length("\u00e9", 0), 0u);
  EXPECT_EQ(char_length("\xE2\x80", 0), 1u);  // truncated sequence
  EXPECT_EQ(to_char_boundary("\xC3\xA9x", 1), 2u);
}

}  // namespace
}  // namespace korvo::sfc
