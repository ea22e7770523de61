// The tokens the parser reads, after every rescan it asks of the lexer: one
// line per case, the text and its tokens written as kind, and value where the
// token has one.
#include "lib/js/lexer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/js/dump.h"
#include "lib/js/parser.h"

namespace korvo::js {
namespace {

using namespace std::string_view_literals;

const SourceType kScript = SourceType::javascript(ModuleKind::Script, false);
const SourceType kModule = SourceType::javascript(ModuleKind::Module, false);

ParseResult parse_with_tokens(std::string_view text, SourceType type) {
  ParseOptions options;
  options.collect_tokens = true;
  return parse(text, type, options);
}

// "Identifier(a) Slash ..." for the tokens, or the first error's message.
std::string tokens(std::string_view text, SourceType type = kScript) {
  const ParseResult r = parse_with_tokens(text, type);
  if (!r.ok()) return "error: " + r.errors.front().message;
  std::string out;
  for (const Token& t : r.tokens) {
    if (t.kind == Tok::EndOfFile) break;
    if (!out.empty()) out += ' ';
    out += std::string(token_description(t.kind));
    switch (t.kind) {
      case Tok::Identifier:
      case Tok::String:
      case Tok::NoSubstitutionTemplate:
      case Tok::TemplateHead:
      case Tok::TemplateMiddle:
      case Tok::TemplateTail: out += "(" + std::string(t.value) + ")"; break;
      case Tok::Number: {
        char number[32];
        std::snprintf(number, sizeof number, "%.17g", t.number);
        out += "(" + std::string(number) + ")";
        break;
      }
      case Tok::RegExp: out += "(" + std::string(t.value) + "," + std::string(t.raw) + ")"; break;
      default: break;
    }
  }
  return out;
}

struct Case {
  std::string_view text;
  std::string_view tokens;
};

void expect_cases(std::initializer_list<Case> cases, SourceType type = kScript) {
  for (const Case& c : cases) EXPECT_EQ(tokens(c.text, type), c.tokens) << c.text;
}

TEST(Lexer, RegexOrDivision) {
  expect_cases({
      {"a / b / c", "identifier(a) `/` identifier(b) `/` identifier(c)"},
      {"x = /b/g", "identifier(x) `=` regular expression(b,g)"},
      {"(a) / 2", "`(` identifier(a) `)` `/` number(2)"},
      {"[] / 2", "`[` `]` `/` number(2)"},
      {"return_ / 2", "identifier(return_) `/` number(2)"},
      {"x = a++ / 2", "identifier(x) `=` identifier(a) `++` `/` number(2)"},
      {"x /= 2", "identifier(x) `/=` number(2)"},
      {"x = /=/", "identifier(x) `=` regular expression(=,)"},
      {"x = /[/]/", "identifier(x) `=` regular expression([/],)"},
      {"x = /\\//", "identifier(x) `=` regular expression(\\/,)"},
      {"typeof /a/", "typeof regular expression(a,)"},
      {"{} /a/g", "`{` `}` regular expression(a,g)"},
      {"x = /a", "error: Unterminated regular expression"},
  });
}

TEST(Lexer, NumbersAndTheirSeparators) {
  expect_cases({
      {"1_000", "number(1000)"},
      {"0x1_F", "number(31)"},
      {"0b1010_1010", "number(170)"},
      {"0o7_7", "number(63)"},
      {"1_0.2_5e1_0", "number(102500000000)"},
      {".5", "number(0.5)"},
      {"5.", "number(5)"},
      {"1__0", "error: Numeric separators are not allowed here"},
      {"1_", "error: Numeric separators are not allowed at the end of numeric literals"},
      {"0_1", "error: Numeric separators are not allowed after a leading zero"},
      {"1._5", "error: Numeric separators are not allowed here"},
      {"0x_1", "error: Numeric separators are not allowed here"},
      {"010", "number(8)"},
      {"08", "number(8)"},
      {"1n", "BigInt"},
      {"3in x", "error: Invalid number: an identifier cannot start right after a numeric literal"},
      // More digits than a 64-bit integer holds.
      {"99999999999999999999999", "number(9.9999999999999992e+22)"},
  });
}

TEST(Lexer, EscapesInStringsAndNames) {
  expect_cases({
      {"'\\x41'", "string(A)"},
      {"'\\u0041\\u{42}'", "string(AB)"},
      {"'\\u{1F600}'", "string(\xF0\x9F\x98\x80)"},
      {"'a\\\nb'", "string(ab)"},
      {"'\\101'", "string(A)"},
      {"'\\q'", "string(q)"},
      {"'\\x4'", "error: Invalid hexadecimal escape sequence"},
      {"'\\u{110000}'", "error: Invalid Unicode escape sequence"},
      {"\\u0061b", "identifier(ab)"},
      {"\\u{62}", "identifier(b)"},
      {"'open", "error: Unterminated string literal"},
  });
}

TEST(Lexer, HtmlLikeCommentsInScriptsOnly) {
  expect_cases({
      {"x <!-- y", "identifier(x)"},
      {"x\n--> y\nz", "identifier(x) identifier(z)"},
      {"x --> y", "identifier(x) `--` `>` identifier(y)"},
      {"x\n!--> y", "error: Unexpected token `>`"},
      {"/* a */ --> b\nc", "identifier(c)"},
      {"x\n y --> z", "identifier(x) identifier(y) `--` `>` identifier(z)"},
      {"x;\n(y) --> z", "identifier(x) `;` `(` identifier(y) `)` `--` `>` identifier(z)"},
  });
  // In a module the same text is operators: `x < !(--y)`.
  expect_cases({{"x <!-- y", "identifier(x) `<` `!` `--` identifier(y)"}, {"x\n--> y", "error: Unexpected token `>`"}},
               kModule);
}

TEST(Lexer, TemplatesRescannedAfterEachSubstitution) {
  expect_cases({
      {"`a`", "template(a)"},
      {"`a${b}c`", "template(a) identifier(b) template(c)"},
      {"`a${b}c${d}e`", "template(a) identifier(b) template(c) identifier(d) template(e)"},
      {"`${ {a: 1} }`", "template() `{` identifier(a) `:` number(1) `}` template()"},
      {"`a${`b${c}`}d`", "template(a) template(b) identifier(c) template() template(d)"},
      {"`\\u0041`", "template(A)"},
      {"`a\r\nb`", "template(a\nb)"},
      {"tag`\\unicode`", "identifier(tag) template()"},
      {"`\\unicode`", "error: Invalid escape sequence in a template literal"},
      {"`a${b", "error: Expected `}` to close the template substitution but found end of file"},
  });
}

// A text as the lexer is given it: a std::string's whole text, which a NUL
// follows, read in place; or the start of a longer text, whose next bytes
// would go on with its last token (a name, a number, an operator, a string's
// quote, a JSX text), read through a copy.
class Given {
 public:
  static constexpr std::string_view kTail = "a1=>'\"`/:-.{<";
  Given(std::string_view text, bool in_place)
      : buffer_(std::string(text) + std::string(in_place ? "" : kTail)),
        text_(buffer_.data(), text.size()),
        in_place_(in_place) {}
  Given(const Given&) = delete;
  Given& operator=(const Given&) = delete;
  std::string_view text() const { return text_; }
  bool in_place() const { return in_place_; }
  // Whether a token's text points into the text given (or is empty).
  bool holds(std::string_view value) const {
    return value.empty() || (value.data() >= text_.data() && value.data() + value.size() <= text_.data() + text_.size());
  }

 private:
  std::string buffer_;
  std::string_view text_;
  bool in_place_;
};

// The first token of a text as the lexer alone reads it, its value copied out of the arena.
struct FirstToken {
  Tok kind;
  std::string value;
  uint32_t start, end;
  bool newline_before, escaped, legacy_octal, invalid_escape, lone_surrogates;
  double number;  // 0 for the kinds that carry none
  size_t errors;
  bool operator==(const FirstToken&) const = default;
};

FirstToken token_of(const Token& t, size_t errors) {
  const bool numeric = t.kind == Tok::Number;
  return {t.kind,           std::string(t.value), t.start,           t.end,
          t.newline_before, t.escaped,            t.legacy_octal,    t.invalid_escape,
          t.lone_surrogates, numeric ? t.number : 0, errors};
}

FirstToken first_token(std::string_view text) {
  Arena arena;
  std::vector<ParseError> errors;
  Lexer lexer(text, 0, arena, errors);
  Token t;
  lexer.next(t);
  return token_of(t, errors.size());
}

// Every keyword, alone and beside names one letter longer or shorter or of
// another first letter or with another last one, as the lexer's own quick
// keyword tests see it, near the text's end and with sixteen bytes after it.
TEST(Lexer, KeywordsAndTheNamesBesideThem) {
  const std::string room(16, ' ');
  // The first token of a text goes the general way, the next one the quick way.
  auto first_kind = [](std::string_view text) {
    const FirstToken general = first_token(text);
    Arena arena;
    std::vector<ParseError> errors;
    const std::string after_name = "x " + std::string(text);
    Lexer lexer(after_name, 0, arena, errors);
    Token t;
    lexer.next(t);
    lexer.next(t);
    EXPECT_EQ(t.kind, general.kind) << text;
    return general.kind;
  };
  for (int k = static_cast<int>(Tok::Await); k <= static_cast<int>(Tok::Using); ++k) {
    const Tok kind = static_cast<Tok>(k);
    const std::string word(token_description(kind));
    EXPECT_EQ(first_kind(word + " "), kind) << word;
    EXPECT_EQ(first_kind(word), kind) << word;
    EXPECT_EQ(first_kind(word + room), kind) << word;
    EXPECT_EQ(first_kind(word + "(" + room), kind) << word;
    std::string upper = word;
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    const std::string last = word.substr(0, word.size() - 1) + (word.back() == 'z' ? 'y' : 'z');
    for (const std::string& name : {word + "s", word.substr(0, word.size() - 1), "q" + word.substr(1), "_" + word,
                                    upper, last, word + word, word + std::string(32, 'x')}) {
      EXPECT_EQ(first_kind(name), keyword_kind(name)) << name;
      EXPECT_EQ(first_kind(name + room), keyword_kind(name)) << name;
    }
  }
  EXPECT_EQ(first_kind("constructors"), Tok::Identifier);
  EXPECT_EQ(first_kind("abcdefghijklmnopqrstuvwxyz"), Tok::Identifier);
  // Lengths that wrap round in the first-letter test.
  for (const char* name : {"ifxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "asxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", "constructorconst"}) {
    EXPECT_EQ(first_kind(name + room), Tok::Identifier) << name;
  }
}

// Names, punctuators and plain strings after spaces take quick paths; after a
// comment, at a name's escape or non-ASCII letter, or at a string's escape
// they take the general one. Both must read the same token.
TEST(Lexer, QuickAndGeneralPathsReadTheSameToken) {
  for (std::string_view token : std::initializer_list<std::string_view>{"name", "if", "of", "$_a1", "(", "}", ">", ".", "...", ".5", "=", "===", "=>", "<",
                                 "<<=", "-", "--", "?.", "?.5", "&&=", "'plain'", "\"two\"", "'a\\nb'", "'say \"hi\"'",
                                 "'caf\xC3\xA9'", "caf\xC3\xA9", "a\\u0062", "'open", "0", "7", "42", "123456789012345",
                                 "1234567890123456", "9007199254740993", "01", "08", "0x1F", "0b1", "1.5", "1.", "1e3",
                                 "1n", "0n", "1_000", "5a", "5$", "5\\u0061", "5\xC3\xA9", "3in", "'a\0b'"sv, "'\0'"sv}) {
    const std::string text(token);
    for (std::string_view before : {"", " ", "  \t", "\n        ", "\n\t"}) {
      const FirstToken quick = first_token(std::string(before) + text);
      const FirstToken general = first_token(std::string(before) + "/**/" + text);
      FirstToken expected = quick;
      expected.start += 4;
      expected.end += 4;
      EXPECT_EQ(general, expected) << text << " after `" << before << "`";
      EXPECT_EQ(quick.newline_before, before.find('\n') != std::string_view::npos) << text;
      const bool shorter = token == "?.5" || token == "3in" || token == "5a" || token == "5$" ||
                           token == "5\\u0061" || token == "5\xC3\xA9";
      if (!shorter) {
        EXPECT_EQ(quick.end - quick.start, text.size()) << text;
      }
    }
  }
  // Operators read before what follows them, which must not join them.
  for (std::string_view text : {"/a", "/=a", "/ /", "//a", "/*a*/", "<a", "<=a", "<<a", "=a", "==a", "=>a", "= >"}) {
    const FirstToken quick = first_token(text);
    FirstToken general = first_token("/**/" + std::string(text));
    general.start -= 4;
    general.end -= 4;
    EXPECT_EQ(quick, general) << text;
  }
}

// Every run of up to three operator characters, alone, at the end of the text
// or before a name, reads on the quick path as on the general one.
TEST(Lexer, OperatorRunsReadAsTheGeneralPathReadsThem) {
  const std::string_view alphabet = "<>=!+-*/%&|^?.~5";
  std::set<std::string, std::less<>> spellings;
  for (int k = static_cast<int>(Tok::LBrace); k <= static_cast<int>(Tok::At); ++k) {
    const std::string_view d = token_description(static_cast<Tok>(k));
    spellings.emplace(d.substr(1, d.size() - 2));
  }
  std::vector<std::string> runs = {""};
  for (int length = 1; length <= 3; ++length) {
    std::vector<std::string> longer;
    for (const std::string& run : runs) {
      for (char c : alphabet) longer.push_back(run + c);
    }
    runs.insert(runs.end(), longer.begin(), longer.end());
    if (length == 3) break;
  }
  for (const std::string& run : runs) {
    // `/` then `/` or `*` starts a comment, which the general path's prefix would swallow.
    if (run.empty() || run.find("//") != std::string::npos || run.find("/*") != std::string::npos) continue;
    for (std::string_view after : {"", "a"}) {
      const std::string text = run + std::string(after);
      const FirstToken quick = first_token(text);
      FirstToken general = first_token("/**/" + text);
      general.start -= 4;
      general.end -= 4;
      EXPECT_EQ(quick, general) << "`" << text << "`";
      // The longest operator that starts the text, as the kinds spell them; `>`
      // stands alone, and `?.` before a digit is `?`.
      if (std::string_view("<=!+-*/%&|^?").find(text[0]) == std::string_view::npos) continue;
      size_t longest = 0;
      for (size_t n = 1; n <= text.size(); ++n) {
        if (spellings.count(text.substr(0, n)) && text[n - 1] != '>') longest = n;
        if (text.substr(0, n) == "=>") longest = n;
      }
      if (text.substr(0, 2) == "?." && text.size() > 2 && text[2] == '5') longest = 1;
      EXPECT_EQ(token_description(quick.kind), "`" + text.substr(0, longest) + "`") << "`" << text << "`";
    }
  }
}

// A token's flags are its own: each path that ends a token clears those the
// token before it set (an escaped name, a legacy octal escape, an invalid
// template escape, a lone surrogate).
TEST(Lexer, FlagsDoNotCarryOverToTheNextToken) {
  for (std::string_view flagged : {"a\\u0062", "'\\07'", "`\\u`", "'\\uD800'", "017"}) {
    for (std::string_view token : {"name", "if", "(", ".", "=", "/", "'s'", "42", "0x2", "`t`", "#p", "\xC3\xA9"}) {
      for (std::string_view between : {" ", "\n", "\n  ", "/**/"}) {
        const std::string text = std::string(flagged) + std::string(between) + std::string(token);
        Arena arena;
        std::vector<ParseError> errors;
        Lexer lexer(text, 0, arena, errors);
        Token t;
        lexer.next(t);
        ASSERT_TRUE(t.escaped || t.legacy_octal || t.invalid_escape || t.lone_surrogates) << text;
        lexer.next(t);
        EXPECT_FALSE(t.escaped || t.legacy_octal || t.invalid_escape || t.lone_surrogates) << text;
        EXPECT_EQ(t.newline_before, between.find('\n') != std::string_view::npos) << text;
        EXPECT_EQ(t.start, flagged.size() + between.size()) << text;
      }
    }
  }
}

// Whether each comment starts its line: only white space and other such
// comments before it on the line, whichever path read the tokens before it.
TEST(Lexer, CommentsThatStartTheirLine) {
  const struct {
    std::string_view text;
    std::string_view starts;  // a digit per comment
  } cases[] = {
      {"/*a*/ x", "1"},
      {"  // a\nx", "1"},
      {"x /*a*/", "0"},
      {"x y /*a*/", "0"},
      {"x\n y /*a*/", "0"},
      {"x\n 'y' /*a*/", "0"},
      {"x\n 42 /*a*/", "0"},
      {"x\n ( /*a*/", "0"},
      {"x\n  = /*a*/", "0"},
      {"x\n/*a*/ y", "1"},
      {"x\n  /*a*/ /*b*/ y", "10"},
      {"x /*a*/\n/*b*/ y", "01"},
      {"x/*a*/ y\n  /*b*/", "01"},
      {"\xC3\xA9 /*a*/\n/*b*/", "01"},
      {"x /*a*/ y /*b*/", "00"},
      {"x\r\n/*a*/ y /*b*/", "10"},
  };
  for (const auto& c : cases) {
    Arena arena;
    std::vector<ParseError> errors;
    Lexer lexer(c.text, 0, arena, errors);
    Token t;
    do {
      lexer.next(t);
    } while (t.kind != Tok::EndOfFile);
    std::string starts;
    for (const Comment& comment : lexer.comments()) starts += comment.starts_line ? '1' : '0';
    EXPECT_EQ(starts, c.starts) << c.text;
  }
}

// The quick path sorts a token by its first byte through a table: every byte,
// directly or after spaces or a line break, must read as the general path reads it.
TEST(Lexer, EveryFirstByteReadsAsTheGeneralPathReadsIt) {
  for (int c = 1; c < 256; ++c) {
    for (std::string_view before : {"", " ", "\n  "}) {
      for (std::string_view after : {"", "a ", "=1", "..", "5"}) {
        const std::string text = std::string(before) + static_cast<char>(c) + std::string(after);
        const FirstToken quick = first_token(text);
        FirstToken general = first_token("/**/" + text);
        general.start -= 4;
        general.end -= 4;
        EXPECT_EQ(quick, general) << "byte " << c << " in `" << text << "`";
      }
    }
  }
}

// A comment leads the token after it, also where the parser looked ahead over
// it and came back (arrows, `async`, `let [`, type arguments, JSX attribute
// values): the token read after the rewind must take it.
TEST(Lexer, CommentsLeadTheTokenAfterThemAcrossLookahead) {
  const SourceType tsx = SourceType::typescript(ModuleKind::Module, true);
  for (std::string_view text : {
           "(/*a*/ x /*b*/) /*c*/ => /*d*/ 1",
           "(/*a*/ x, /*b*/ y) /*c*/;",
           "async /*a*/ function f() {}",
           "async /*a*/ (x) => x",
           "let /*a*/ [a] = /*b*/ b;",
           "f /*a*/ < /*b*/ T /*c*/ > /*d*/ (x);",
           "a /*a*/ < /*b*/ b;",
           "type /*a*/ A = /*b*/ 1;",
           "<a b= /*a*/ {x} c= /*b*/ 'y' />;",
           "x = /*a*/ y; // end",
       }) {
    const ParseResult r = parse_with_tokens(text, tsx);
    ASSERT_TRUE(r.ok()) << text << ": " << r.errors.front().message;
    ASSERT_FALSE(r.program->comments.empty()) << text;
    for (const Comment& c : r.program->comments) {
      uint32_t next = static_cast<uint32_t>(text.size());
      for (const Token& t : r.tokens) {
        if (t.start >= c.end) {
          next = t.start;
          break;
        }
      }
      EXPECT_EQ(c.attached_to, next) << text << " at " << c.start;
    }
  }
}

// The quick paths leave a token's texts as the token before had them when the
// kind carries none: the list the parser hands out holds them empty.
TEST(Lexer, CollectedTokensHoldOnlyTheTextsOfTheirKind) {
  struct TextCase {
    std::string_view text;
    SourceType type;
    std::string_view raws;  // the raw texts of the tokens that carry one, each followed by "|"
  };
  const SourceType jsx = SourceType::javascript(ModuleKind::Module, true);
  for (const TextCase& c : std::initializer_list<TextCase>{
           {"x = `a${b}c` + d; e", kScript, "a|c|"},
           {"x = /re/gi; y = 'q', z", kScript, "gi|"},
           {"f(/r/, `t`)(g)", kScript, "|t|"},
           {"a = <p>some text</p>; b", jsx, "some text|"},
           {"a = <p x=\"y\">{`u`} v</p>.w", jsx, "u| v|"},
       }) {
    const ParseResult r = parse_with_tokens(c.text, c.type);
    ASSERT_TRUE(r.ok()) << c.text;
    std::string raws;
    for (const Token& t : r.tokens) {
      if (carries_raw(t.kind)) {
        raws += std::string(t.raw) + "|";
      } else {
        EXPECT_TRUE(t.raw.empty()) << c.text << ": " << token_description(t.kind) << " at " << t.start;
      }
      if (is_punctuator(t.kind)) {
        EXPECT_TRUE(t.value.empty()) << c.text << ": " << token_description(t.kind) << " at " << t.start;
      }
    }
    EXPECT_EQ(raws, c.raws) << c.text;
  }
}

// JSX children read as plain text up to `{` or `<` take a quick path; what
// else can stand in a text takes the long one. Both must give the same tokens.
// Every way into the lexer leaves it where the token it read ends, with any
// base: each step runs after a save(), a lookahead token and a restore(), and
// the tokens after the script are read with next(). Steps: n next, g
// rescan_greater, l rescan_less, r rescan_regex, t rescan_template_continuation,
// c next_jsx_child, v next_jsx_attribute_value, d rescan_jsx_identifier, s
// rescan_jsx_string, p take_punctuator (`=` right after the token). The
// comments after them must still know whether they start their line.
TEST(Lexer, EveryEntryLeavesTheLexerAtTheTokenEnd) {
  auto run = [](std::string_view source, std::string_view steps, uint32_t base, bool in_place) {
    const Given given(source, in_place);
    const std::string_view text = given.text();
    Arena arena;
    std::vector<ParseError> errors;
    Lexer lexer(text, base, arena, errors, in_place);
    Token t;
    std::string out;
    auto note = [&] {
      out += std::string(token_description(t.kind)) + "[" + std::to_string(t.start - base) + "," +
             std::to_string(t.end - base) + ") ";
      if (lexer.offset() != t.end) out += "(at " + std::to_string(lexer.offset() - base) + ") ";
    };
    for (const char step : steps) {
      const Lexer::State s = lexer.save();
      Token ahead;
      lexer.next(ahead);
      lexer.restore(s);
      switch (step) {
        case 'n': lexer.next(t); break;
        case 'g': lexer.rescan_greater(t); break;
        case 'l': lexer.rescan_less(t); break;
        case 'r': lexer.rescan_regex(t); break;
        case 't': lexer.rescan_template_continuation(t); break;
        case 'c': lexer.next_jsx_child(t); break;
        case 'v': lexer.next_jsx_attribute_value(t); break;
        case 'd': lexer.rescan_jsx_identifier(t); break;
        case 's': lexer.rescan_jsx_string(t); break;
        case 'p': lexer.take_punctuator(t, Tok::Eq, t.end); break;
      }
      note();
    }
    out += "| ";
    for (int i = 0; i < 64; ++i) {
      lexer.next(t);
      note();
      if (t.kind == Tok::EndOfFile) break;
    }
    out += std::to_string(lexer.comments().size()) + " comments";
    for (const Comment& c : lexer.comments()) out += c.starts_line ? " starts its line" : " after a token";
    return out;
  };
  const struct {
    std::string_view text, steps, tokens;
  } cases[] = {
      {"a >>= b", "nng", "identifier[0,1) `>`[2,3) `>>=`[2,5) | identifier[6,7) end of file[7,7) 0 comments"},
      {"a<<T>", "nnl",
       "identifier[0,1) `<<`[1,3) `<`[1,2) | `<`[2,3) identifier[3,4) `>`[4,5) end of file[5,5) 0 comments"},
      {"/x/g c", "nr", "`/`[0,1) regular expression[0,4) | identifier[5,6) end of file[6,6) 0 comments"},
      {"`a${b}c` d", "nnnt",
       "template[0,4) identifier[4,5) `}`[5,6) template[5,8) | identifier[9,10) end of file[10,10) 0 comments"},
      {"x /* c */ y // d\n z", "n",
       "identifier[0,1) | identifier[10,11) identifier[18,19) end of file[19,19) 2 comments after a token after a token"},
      {"caf\xC3\xA9 'q\\n' 1.5 07 a", "n",
       "identifier[0,5) | string[6,11) number[12,15) number[16,18) identifier[19,20) end of file[20,20) 0 comments"},
      {"<a-b c='&amp;'>t{u}</a>", "nndnnvsnccnncn",
       "`<`[0,1) identifier[1,2) identifier[1,4) identifier[5,6) `=`[6,7) string[7,14) string[7,14) "
       "`>`[14,15) JSX text[15,16) `{`[16,17) identifier[17,18) `}`[18,19) `<`[19,20) `/`[20,21) "
       "| identifier[21,22) `>`[22,23) end of file[23,23) 0 comments"},
      {"<a b={c} d = 'e'/>", "nnnpnnnnnvn",
       "`<`[0,1) identifier[1,2) identifier[3,4) `=`[4,5) `{`[5,6) identifier[6,7) `}`[7,8) identifier[9,10) "
       "`=`[11,12) string[13,16) `/`[16,17) | `>`[17,18) end of file[18,18) 0 comments"},
      {"<a d= /*c*/ {x}/>", "nnnnv",
       "`<`[0,1) identifier[1,2) identifier[3,4) `=`[4,5) `{`[12,13) "
       "| identifier[13,14) `}`[14,15) `/`[15,16) `>`[16,17) end of file[17,17) 1 comments after a token"},
      {"<a b='c' d=\"\" /*e*/ f=\"g\"\n/*h*/ i='j'/>", "nnnpvnpvnpvnpvn",
       "`<`[0,1) identifier[1,2) identifier[3,4) `=`[4,5) string[5,8) identifier[9,10) `=`[10,11) string[11,13) "
       "identifier[20,21) `=`[21,22) string[22,25) identifier[32,33) `=`[33,34) string[34,37) `/`[37,38) "
       "| `>`[38,39) end of file[39,39) 2 comments after a token starts its line"},
      {"x\n/*c*/ b= /*d*/\n/*e*/ c", "nnp",
       "identifier[0,1) identifier[8,9) `=`[9,10) | identifier[23,24) end of file[24,24) 3 comments starts its line "
       "after a token starts its line"},
  };
  for (const auto& c : cases) {
    for (const uint32_t base : {0u, 100u}) {
      for (const bool in_place : {true, false}) {
        EXPECT_EQ(run(c.text, c.steps, base, in_place), c.tokens) << c.text << " base " << base << " in place "
                                                                  << in_place;
      }
    }
  }
}

// Reads `before` tokens of each text with next(), then one with `entry` (or
// next()), then the rest with next(): each token's kind, span, text and flags,
// the errors and the comments must agree, the first token read by `entry`
// being an Identifier where next() reads a keyword (before `stop` only, unless
// `stop` is 0).
template <size_t N>
void expect_names_read_as_next_reads_them(const std::string_view (&texts)[N], int before,
                                          void (Lexer::*entry)(Token&), char stop) {
  for (std::string_view source : texts) {
    // Read in place and through a copy, the tokens must be the same too.
    std::string in_place_tokens;
    for (const int way : {0, 1, 2, 3}) {
      const uint32_t base = way < 2 ? 0 : 100;
      const bool in_place = way % 2 == 0;
      const Given given(source, in_place);
      const std::string_view text = given.text();
      auto run = [&](bool member) {
        Arena arena;
        std::vector<ParseError> errors;
        Lexer lexer(text, base, arena, errors, in_place);
        Token t;
        for (int i = 0; i < before; ++i) lexer.next(t);
        std::string out;
        for (int i = 0; i < 8; ++i) {
          if (i == 0 && member) {
            (lexer.*entry)(t);
          } else {
            lexer.next(t);
          }
          Tok kind = t.kind;
          const uint32_t after = t.end - base;
          if (i == 0 && !member && is_identifier_name(kind) && !t.escaped &&
              (!stop || (after < text.size() && text[after] == stop))) {
            kind = Tok::Identifier;
          }
          out += std::string(token_description(kind)) + "[" + std::to_string(t.start - base) + "," +
                 std::to_string(t.end - base) + ") " + std::string(t.value) + (t.newline_before ? " nl" : "") +
                 (t.escaped ? " esc" : "") + (lexer.offset() != t.end ? " off" : "") + "; ";
          if (t.kind == Tok::EndOfFile) break;
        }
        out += std::to_string(errors.size()) + " errors";
        for (const Comment& c : lexer.comments()) out += " c" + std::to_string(c.attached_to);
        return out;
      };
      const std::string tokens = run(true);
      EXPECT_EQ(tokens, run(false)) << text << " base " << base << " in place " << in_place;
      if (in_place) {
        in_place_tokens = tokens;
      } else {
        EXPECT_EQ(tokens, in_place_tokens) << text << " base " << base;
      }
    }
  }
}

// After `.`, a name read for a member is the token next() reads, but an
// Identifier even where next() reads a keyword; anything else is next()'s
// token. The tokens and comments after it must agree too.
TEST(Lexer, MemberNamesReadAsNextReadsThem) {
  const std::string_view texts[] = {
      "a.b",           "a.b c",        "a.bc.d",       "a.if",          "a.default()", "a.await",
      "a.let",         "a.as",         "a.of",         "a.i",           "a.iff",       "a.$",
      "a._x9",         "a.\\u0069f",   "a.b\\u0063",   "a.b\\u{63} c",  "a.\xC3\xA9",  "a.b\xC3\xA9",
      "a.#b",          "a. b",         "a.\nb",       "a./**/b",       "a.\n/*c*/b", "a.1",
      "a.",            "a.(b)",        "a.'b'",        "a.`b`",         "a..b",        "a.b/*c*/.d",
      "a.b\n// c\nd", "a.abcdefghijklmnopqrstuvwxyz0123456789 b", "a.instanceof", "a.constructor",
      "a.b\\", "a.b\xC3\xA9" "c", "a.\xFF"
  };
  expect_names_read_as_next_reads_them(texts, 2, &Lexer::next_member_name, 0);
}

// Where an object literal's member starts, a name with `:` right after it is
// the token next() reads, but an Identifier even where next() reads a
// keyword; anything else is next()'s token.
TEST(Lexer, PropertyKeysReadAsNextReadsThem) {
  const std::string_view texts[] = {
      "{a: 1}",     "{ a: 1}",       "{  a: 1}",      "{\ta: 1}",     "{\na: 1}",       "{a : 1}",
      "{a}",        "{a, b}",        "{if: 1}",       "{ class: 1}",   "{get: 1}",       "{get a() {}}",
      "{ if }",     "{'a': 1}",      "{a\\u0062: 1}", "{\\u0061: 1}", "{a\xC3\xA9: 1}", "{\xC3\xA9: 1}",
      "{ /*c*/a: 1}", "{/*c*/ a: 1}", "{",            "{ ",            "{a",             "{ a",
      "{a:",        "{[a]: 1}",      "{...a}",        "{#a: 1}",       "{1: 2}",         "{ 1: 2}",
      "{abcdefghijklmnopqrstuvwxyz0123456789: 1}", "{a:: 1}", "{a?: 1}", "{ a\n: 1}", "{ a/**/: 1}",
  };
  expect_names_read_as_next_reads_them(texts, 1, &Lexer::next_property_key, ':');
}

// Where a JSX attribute may start (after a value or the element's name), a
// name with `=` right after it is the token next() reads, but an Identifier
// even where next() reads a keyword; anything else is next()'s token.
TEST(Lexer, AttributeNamesReadAsNextReadsThem) {
  const std::string_view texts[] = {
      "} b={c}",      "}b={c}",        "}  b={c}",      "}\tb={c}",       "}\nb={c}",      "} b = {c}",
      "} b",          "} b>",          "} />",          "}>",             "}",              "} ",
      "} class={c}",  "} if='d'",      "} b-c={d}",     "} b:c={d}",      "} {...c}",       "} b==c",
      "} \\u0062={c}", "} b\\u0063={d}", "} \xC3\xA9={c}", "} b\xC3\xA9={c}", "} /*c*/b={c}",   "} b/*c*/={c}",
      "} b\n={c}",    "} b=",          "} $_1=\"c\"",   "} 1={c}",        "} abcdefghijklmnopqrstuvwxyz0123456789={c}",
  };
  expect_names_read_as_next_reads_them(texts, 1, &Lexer::next_attribute_name, '=');
}

// JSX names take in their `-` parts, and attribute strings keep their
// backslashes and line breaks, decode entities and end at their own quote only.
TEST(Lexer, JsxNamesAndAttributeStrings) {
  const SourceType jsx = SourceType::javascript(ModuleKind::Module, true);
  const Case cases[] = {
      {"<a-b-c d-e--f=\"1\"/>", "`<` identifier(a-b-c) identifier(d-e--f) `=` string(1) `/` `>`"},
      {"<a-\xC3\xA9x b/>", "`<` identifier(a-\xC3\xA9x) identifier(b) `/` `>`"},
      {"<a-b\xC2\xA9/>", "error: Invalid character"},
      {"<a b='say \"hi\"' c=\"it's\"/>", "`<` identifier(a) identifier(b) `=` string(say \"hi\") identifier(c) `=` string(it's) `/` `>`"},
      {"<a b=\"x &amp; y &lt;\" c='\\n\nz'/>", "`<` identifier(a) identifier(b) `=` string(x & y <) identifier(c) `=` string(\\n\nz) `/` `>`"},
      {"<a b=\"caf\xC3\xA9 &#233;\"/>", "`<` identifier(a) identifier(b) `=` string(caf\xC3\xA9 \xC3\xA9) `/` `>`"},
      {"<a b=\"\xFF\"/>", "`<` identifier(a) identifier(b) `=` string(\xEF\xBF\xBD) `/` `>`"},
      {"<a b=\"open/>", "error: Unterminated string literal"},
      {"<a b='' c=\"x'y\" d='x\"y'/>", "`<` identifier(a) identifier(b) `=` string() identifier(c) `=` string(x'y) identifier(d) `=` string(x\"y) `/` `>`"},
      {"<a b=\"x\0y\"/>"sv, "`<` identifier(a) identifier(b) `=` string(x\0y) `/` `>`"sv},
      {"<a /*c*/b=\"d\" e=\"f\"/>", "`<` identifier(a) identifier(b) `=` string(d) identifier(e) `=` string(f) `/` `>`"},
      {"<a b=\"", "error: Unterminated string literal"},
      {"<a b='c", "error: Unterminated string literal"},
  };
  for (const Case& c : cases) EXPECT_EQ(tokens(c.text, jsx), c.tokens) << c.text;
}

TEST(Lexer, JsxChildrenOnBothPaths) {
  const SourceType jsx = SourceType::javascript(ModuleKind::Module, true);
  auto children = [&](std::string_view text) {
    const ParseResult r = parse_with_tokens(text, jsx);
    if (!r.ok()) return "error: " + r.errors.front().message;
    std::string out;
    for (const Token& t : r.tokens) {
      if (t.kind != Tok::JsxText && t.kind != Tok::LBrace && t.kind != Tok::Less) continue;
      out += std::string(token_description(t.kind)) + "[" + std::to_string(t.start) + "," + std::to_string(t.end) +
             ")";
      if (t.kind == Tok::JsxText) out += "(" + std::string(t.value) + "|" + std::string(t.raw) + ")";
      out += t.newline_before ? "^ " : " ";
    }
    return out;
  };
  const Case cases[] = {
      {"<a>x{y}z</a>", "`<`[0,1) JSX text[3,4)(x|x) `{`[4,5) JSX text[7,8)(z|z) `<`[8,9) "},
      {"<a>{y}<b/></a>", "`<`[0,1) `{`[3,4) `<`[6,7) `<`[10,11) "},
      {"<a\n>{y}z</a>", "`<`[0,1) `{`[4,5) JSX text[7,8)(z|z) `<`[8,9) "},
      {"<a>\n  x y\n</a>", "`<`[0,1) JSX text[3,10)(\n  x y\n|\n  x y\n) `<`[10,11) "},
      {"<a>x &amp; y</a>", "`<`[0,1) JSX text[3,12)(x & y|x &amp; y) `<`[12,13) "},
      {"<a>caf\xC3\xA9</a>", "`<`[0,1) JSX text[3,8)(caf\xC3\xA9|caf\xC3\xA9) `<`[8,9) "},
      {"<a>x\0y</a>"sv, "`<`[0,1) JSX text[3,6)(x\0y|x\0y) `<`[6,7) "sv},
      {"<a>\n  \0</a>"sv, "`<`[0,1) JSX text[3,7)(\n  \0|\n  \0) `<`[7,8) "sv},
      {"<a>x}</a>", "error: Unexpected token `}` in JSX text; write `{'}'}` or `&rbrace;`"},
      {"<a>x", "error: Unexpected end of file inside a JSX element"},
  };
  for (const Case& c : cases) EXPECT_EQ(children(c.text), c.tokens) << c.text;
  // A line break and indentation of every width, then what ends the text or goes on with it.
  for (size_t width = 0; width <= 20; ++width) {
    const std::string indent = "\n" + std::string(width, ' ');
    for (std::string_view rest : {"<b/>", "{y}", "x<b/>", "\tx<b/>", "&amp;<b/>"}) {
      const std::string text = "<a>" + indent + std::string(rest) + "</a>";
      const std::string raw = indent + std::string(rest.substr(0, rest.find_first_of("<{")));
      const std::string value = rest[0] == '&' ? indent + "&" : raw;
      const std::string expected = "`<`[0,1) JSX text[3," + std::to_string(3 + raw.size()) + ")(" + value + "|" +
                                   raw + ") " + (rest[0] == '{' ? "`{`" : "`<`");
      EXPECT_EQ(children(text).substr(0, expected.size()), expected) << text;
    }
  }
}

}  // namespace
}  // namespace korvo::js

namespace korvo::js {
namespace {

// Every token of a text read with next(), with its texts, flags and number,
// then the errors and comments; with `check_texts`, each token text must
// point into the text given rather than into a copy of it.
std::string all_tokens(const Given& given, uint32_t base, bool check_texts) {
  Arena arena;
  std::vector<ParseError> errors;
  Lexer lexer(given.text(), base, arena, errors, given.in_place());
  std::string out;
  Token t;
  for (int i = 0; i < 64; ++i) {
    lexer.next(t);
    out += std::string(token_description(t.kind)) + "[" + std::to_string(t.start - base) + "," +
           std::to_string(t.end - base) + ")";
    if (!is_punctuator(t.kind)) out += "(" + std::string(t.value) + "|" + std::string(t.raw) + ")";
    if (t.kind == Tok::Number) out += std::to_string(t.number);
    out += std::string(t.newline_before ? " nl" : "") + (t.escaped ? " esc" : "") + (t.legacy_octal ? " oct" : "") +
           (t.invalid_escape ? " inv" : "") + (t.lone_surrogates ? " sur" : "") + "; ";
    if (check_texts && !is_punctuator(t.kind)) {
      EXPECT_TRUE(given.holds(t.value) && given.holds(t.raw)) << given.text() << " at " << t.start - base;
    }
    if (t.kind == Tok::EndOfFile) break;
  }
  for (const ParseError& e : errors) {
    out += "| " + e.message + " " + std::to_string(e.span().start - base);
  }
  for (const Comment& c : lexer.comments()) out += "| comment " + std::to_string(c.end - base);
  return out;
}

// A text ends where it is given, whatever bytes lie after it: read in place
// (a NUL after it) or through a copy (a cut from a longer text), each token
// ending the text reads the same, and the token texts are views of the text given.
TEST(Lexer, ATextEndsWhereItIsGiven) {
  const std::string_view plain[] = {
      "a",     "a b",   "abc ",  "if",    "return", "x = 1",  "x = 12", "f(a)", "a.b",    "a.",
      "a?",    "a?.",   "a =",   "a ==",  "a =>",   "a <",    "a -",    "a /",  "a *",    "a &",
      "'s'",   "\"s\"", "''",    "x\n",   "x \t",   "x\n  ",  "x ",     " ",    "",       "...",
      "a..",   "1.5",   "0",     "7 ",    "a}",     "a:",     "(",      ")",    "abcdefghijklmnopq",
      "if abcdefghijklmnopqrstuvwxyz", "x = 'abcdefghijklmnopqrstuvwxyz'", "1234567890123456",
  };
  const std::string_view decoded[] = {
      "'open",  "\"open", "'a\\",   "`t`",        "`open", "`a${b",     "/* c",   "// c", "/**/",
      "/re",    "a\\u0062", "a\\", "'\\x41'",    "caf\xC3\xA9", "\xC3", "\xE2\x80", "1_", "0x",
      "1n",     "#!x",    "a #",    "@",          "\\",    "a\n--",     "\r",     "\x0B", "a\xE2\x80\xA8",
      "'a\0b'"sv, "'\0"sv, "a\0b"sv, "<a>\0"sv,
  };
  for (const bool check_texts : {true, false}) {
    for (std::string_view text : check_texts ? std::span<const std::string_view>(plain) : std::span(decoded)) {
      for (const uint32_t base : {0u, 100u}) {
        const Given in_place(text, true);
        const Given cut(text, false);
        EXPECT_EQ(all_tokens(cut, base, check_texts), all_tokens(in_place, base, check_texts))
            << "`" << text << "` base " << base;
      }
    }
  }
  // Indentation of every width, eight spaces at a time while eight bytes remain.
  for (size_t width = 0; width <= 18; ++width) {
    for (std::string_view after : {"", "y", "y;", "<b/>"}) {
      const std::string text = "x\n" + std::string(width, ' ') + std::string(after);
      const std::string expected = "identifier[0,1)(x|); " +
                                   (after.empty() ? std::string()
                                                  : std::string(after[0] == 'y' ? "identifier[" : "`<`[") +
                                                        std::to_string(2 + width) + "," + std::to_string(3 + width) +
                                                        ")" + (after[0] == 'y' ? "(y|)" : "") + " nl; ");
      const Given in_place(text, true);
      EXPECT_EQ(all_tokens(in_place, 0, true).substr(0, expected.size()), expected) << width << " " << after;
      const Given cut(text, false);
      EXPECT_EQ(all_tokens(cut, 0, true), all_tokens(in_place, 0, true)) << width << " " << after;
    }
  }
}

// A NUL byte inside a text is no end: strings, names and JSX text read on past
// it after a name, on the quick paths, as after a comment, on the general one.
TEST(Lexer, NulBytesInsideATextAreNoEnd) {
  for (std::string_view text : {"'a\0b'"sv, "'\0'"sv, "\"\0\""sv, "'abcdefghijklmnopqrstuvwxyz\0'"sv, "a\0b"sv,
                                "1\0"sv, "'a\0"sv, "\0"sv}) {
    // The tokens after the name, with spans from where `text` starts.
    auto read = [&](std::string_view between) {
      const std::string whole = "x" + std::string(between) + std::string(text);
      const uint32_t from = static_cast<uint32_t>(1 + between.size());
      Arena arena;
      std::vector<ParseError> errors;
      Lexer lexer(whole, 0, arena, errors, true);
      Token t;
      lexer.next(t);
      std::string out;
      do {
        lexer.next(t);
        out += std::string(token_description(t.kind)) + "[" + std::to_string(t.start - from) + "," +
               std::to_string(t.end - from) + ")(" + std::string(t.value) + ") ";
      } while (t.kind != Tok::EndOfFile);
      for (const ParseError& e : errors) out += "| " + e.message + " " + std::to_string(e.span().start - from);
      return out;
    };
    EXPECT_EQ(read(" "), read(" /**/")) << text;
  }
}

// The parser reads a text in place when told a NUL follows it, else through a
// copy: trees, spans, tokens and errors are the same, and the names read
// point into the text given.
TEST(Lexer, ParsesTheSameInPlaceAndThroughACopy) {
  const SourceType tsx = SourceType::typescript(ModuleKind::Module, true);
  for (std::string_view text : {
           "import { useState } from 'react';\n"
           "export function Card<T>({ rows }: { rows: T[] }) {\n"
           "  const [open, setOpen] = useState(false);\n"
           "  return <div className={css({ color: 'red', _hover: { color: 'blue' } })}>\n"
           "    {rows.map((r, i) => <span key={i} data-x=\"y\">{String(r)} text</span>)}\n"
           "  </div>;\n"
           "}\n",
           "const a = b?.c ?? d",
           "x = `t${y}u`",
           "<a b='c'>d</a>",
           "let x = 1 /* end",
           "f(",
           "a.",
           "{ a",
           "'open",
           "x",
       }) {
    for (const bool tokens : {false, true}) {
      std::string outs[2];
      for (const bool in_place : {true, false}) {
        const Given given(text, in_place);
        ParseOptions options;
        options.collect_tokens = tokens;
        options.nul_after_text = in_place;
        options.base_offset = 7;
        const ParseResult r = parse(given.text(), tsx, options);
        std::string& out = outs[in_place];
        out = dump(r.program, true);
        for (const ParseError& e : r.errors) out += "| " + e.message;
        for (const Token& t : r.tokens) {
          out += " " + std::string(token_description(t.kind)) + std::to_string(t.start) + "-" + std::to_string(t.end);
          if (t.kind == Tok::Identifier) {
            EXPECT_TRUE(given.holds(t.value)) << text << " at " << t.start;
          }
        }
      }
      EXPECT_EQ(outs[false], outs[true]) << text << " tokens " << tokens;
    }
  }
}

}  // namespace
}  // namespace korvo::js
