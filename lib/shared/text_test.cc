/*
 * Pins the text helpers down to exact strings, mostly with tables of input and expected output
 * that one loop runs through. Where a table cannot cover the range, a sweep checks a rule instead:
 * random doubles must read back equal, a limited edit distance must agree with the unlimited one,
 * and copies and UTF-8 scans are tried at every length or offset around the sizes where an
 * implementation changes its path. Checks of is_borrowed cover a second promise beside the text
 * itself, that unchanged input is not built anew.
 */
#include "lib/shared/text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "lib/shared/js_regex.h"
#include "lib/shared/utf8.h"

namespace korvo {
namespace {

// The views point at string literals, which live as long as the program. An input with a zero byte
// needs the sv suffix, since a view made from a plain literal ends at the first zero.
struct TextCase {
  std::string_view in;
  std::string_view out;
};

TEST(NumberToString, PrintsLikeJavaScriptWithTheDeliberateDepartures) {
  const double inf = std::numeric_limits<double>::infinity();
  // The rows sit on both sides of each change of form: 0.00001 is still plain while 0.000001
  // becomes 1e-6, and 9007199254740992 (2 to the 53rd) has no fraction while the next double above
  // it is written with ".0".
  const struct {
    double in;
    const char* out;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {-1.5, "-1.5"},
      {12.34, "12.34"},
      {0.5, "0.5"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {0.1 + 0.2, "0.30000000000000004"},
      {9007199254740992.0, "9007199254740992"},
      {-9007199254740992.0, "-9007199254740992"},
      {9007199254740994.0, "9007199254740994.0"},
      {1234567890123456.7, "1234567890123456.8"},
      {1e16, "1e16"},
      {1e21, "1e21"},
      {-1e21, "-1e21"},
      {1.2345e300, "1.2345e300"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {123456789012.5, "123456789012.5"},
      {std::nan(""), "NaN"},
      {inf, "inf"},
      {-inf, "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(number_to_string(c.in), c.out) << c.out;
    // The buffer starts with text in it, so that overwriting instead of appending would show.
    std::string buf = "x=";
    push_number(buf, c.in);
    EXPECT_EQ(buf, std::string("x=") + c.out);
  }
}

// Whatever the form, the text reads back as exactly the same double.
TEST(NumberToString, EveryFiniteDoubleReadsBackExactly) {
  // The fixed seed yields the same sequence on every run, so a failure can be repeated.
  std::mt19937_64 rng(42);
  for (int i = 0; i < 200'000; ++i) {
    // Random bits, not random values, spread the draws evenly over the exponents, so very small
    // and very large numbers are as common as ordinary ones.
    const uint64_t bits = rng();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    const std::string text = number_to_string(x);
    double back = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_EQ(r.ec, std::errc()) << text;
    // from_chars also succeeds when it stops early, so the end pointer is what proves that the
    // whole text was a number.
    ASSERT_EQ(r.ptr, text.data() + text.size()) << text;
    ASSERT_EQ(back, x) << text;
  }
}

// FileStems puts this hash into a stem when two names collide, so a changed value here would
// rename such stems.
TEST(ToHash, WorkedValuesAndSurrogateOrder) {
  const TextCase cases[] = {
      {"", "bZz"},
      {"a", "bnJy"},
      {"abc", "AxDDr"},
      {"é", "bnHi"},
      {"{}", "PJLV"},
      {"color:red", "iUcwDT"},
      // Above U+FFFF both surrogates are hashed, the low one first.
      {"😀", "KWcq"},
      {"a😀b", "fBSvdV"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_hash(c.in), c.out) << c.in;
}

TEST(CssEscape, EscapesOneIdentifier) {
  using namespace std::string_view_literals;
  // A leading digit is written as its hex code and a space: "1a" gives \31 and then "a", where the
  // space keeps the "a" from being read as a further hex digit. Some literals are split for the
  // same reason, because a C++ \x escape would swallow a following "b".
  const TextCase cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"-", "\\-"},
      {"-a", "\\-a"},
      {"--x", "\\--x"},
      {"-1a", "-\\31 a"},
      {"1a", "\\31 a"},
      {"a1", "a1"},
      {"a b", "a\\ b"},
      {"a:b", "a\\:b"},
      {"1/2", "\\31 \\/2"},
      {"w-[10px]", "w-\\[10px\\]"},
      {"_a", "_a"},
      {"\0"sv, "\xEF\xBF\xBD"},
      {"a\x01"
       "b",
       "a\\1 b"},
      {"\x1f", "\\1f "},
      {"\x7f", "\\7f "},
      {"é", "é"},
      {"-é", "\\-é"},
      {"a.b%c!", "a\\.b\\%c\\!"},
      {"é1-_Z", "é1-_Z"},
      {"ab-c_9 ", "ab-c_9\\ "},
  };
  for (const auto& c : cases) EXPECT_EQ(css_escape(c.in), c.out) << c.in;
}

TEST(CssPropertyName, WritesAnyNameAsTheIdentifierThatNamesIt) {
  using namespace std::string_view_literals;
  const TextCase cases[] = {
      {"color", "color"},
      {"-webkit-line-clamp", "-webkit-line-clamp"},  // a leading hyphen stays as written
      {"--x", "--x"},
      {"--Brand_color-2", "--Brand_color-2"},
      {"--é", "--é"},
      {"--a:", "--a\\:"},  // else read as `--a` with a value of ":v"
      {"--a'b\nc'", "--a\\'b\\a c\\'"},
      {"--a</style>", "--a\\<\\/style\\>"},
      {"--a b;c{}", "--a\\ b\\;c\\{\\}"},
      {"--a\\b", "--a\\\\b"},  // a backslash is part of the name, not an escape
      {"1a", "\\31 a"},
      {"-1a", "-\\31 a"},
      {"--1", "--1"},
      {"-", "\\-"},
      {"--x\0"sv, "--x\xEF\xBF\xBD"},
      {"--x\x7f", "--x\\7f "},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(css_property_name(c.in), c.out) << c.in;
    // The in-place variant must agree with the copying one on every row.
    std::string in_place(c.in);
    escape_property_name(in_place);
    EXPECT_EQ(in_place, c.out) << c.in;
  }
}

TEST(HyphenateProperty, CamelCaseToCssNames) {
  // The "ms" prefix gains its hyphen only when another hyphen follows it after conversion:
  // msTransform becomes ms-transform and then -ms-transform, while "ms" alone stays. Names
  // starting with "--" keep their capitals, since custom properties are case-sensitive.
  const TextCase cases[] = {
      {"backgroundColor", "background-color"},
      {"WebkitLineClamp", "-webkit-line-clamp"},
      {"msTransform", "-ms-transform"},
      {"webkitX", "webkit-x"},
      {"--brandColor", "--brandColor"},
      {"-", "-"},
      {"ms", "ms"},
      {"ms-x", "-ms-x"},
      {"color", "color"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(hyphenate_property(c.in), c.out) << c.in;
}

TEST(CaseConversions, PascalKebabAndIdentifiers) {
  // A character outside ASCII acts as a separator, so "émoji-x" loses its first letter. Input that
  // leaves nothing yields "_", never an empty name.
  const TextCase pascal[] = {
      {"button-group", "ButtonGroup"},
      {"myRecipe", "MyRecipe"},
      {"2col", "2col"},
      {"--", "_"},
      {"", "_"},
      {"a_b c", "ABC"},
      {"émoji-x", "MojiX"},
      {"ABC", "ABC"},
  };
  for (const auto& c : pascal) EXPECT_EQ(pascal_case(c.in), c.out) << c.in;

  // Each capital begins a word of its own, even within HTML, and separators at the ends vanish.
  // ButtonGroup and button_group meet in one result, which is the collision FileStems resolves.
  const TextCase kebab[] = {
      {"ButtonGroup", "button-group"},
      {"button_group", "button-group"},
      {"HTMLInput", "h-t-m-l-input"},
      {"_a__b_", "a-b"},
      {"--", "_"},
      {"", "_"},
      {"Button-Group", "button-group"},
      {"a1B2", "a1-b2"},
      {"aéb", "a-b"},
  };
  for (const auto& c : kebab) EXPECT_EQ(kebab_case(c.in), c.out) << c.in;

  // One character outside the allowed set costs one underscore however many bytes it has: the
  // four-byte emoji in the last but one row but one gives "a_b".
  const TextCase ident[] = {
      {"my-recipe", "my_recipe"}, {"2xl", "_2xl"}, {"", "_"}, {"$a_b", "$a_b"}, {"é", "_"}, {"a😀b", "a_b"}, {"1", "_1"},
  };
  for (const auto& c : ident) EXPECT_EQ(to_js_identifier(c.in), c.out) << c.in;
}

TEST(Capitalize, FullUpperCaseOfTheFirstCharacter) {
  // The byte length may change either way: "ß" grows into two letters, while "ſ" shrinks from two
  // bytes to one. "ǆ" must become the full capital "Ǆ", not the title-case form.
  const TextCase cases[] = {
      {"", ""},     {"abc", "Abc"},       {"Abc", "Abc"},   {"1a", "1a"},   {"ßa", "SSa"},
      {"éa", "Éa"}, {"ǆx", "Ǆx"},         {"ŉ", "\u02BCN"}, {"ﬃx", "FFIx"}, {"ΐ", "\u0399\u0308\u0301"},
      {"𐐨", "𐐀"},   {"\u00B5", "\u039C"}, {"ſ", "S"},       {"ÿ", "Ÿ"},     {"ā", "Ā"},
      {"Ā", "Ā"},
  };
  for (const auto& c : cases) EXPECT_EQ(capitalize(c.in), c.out) << c.in;
  EXPECT_TRUE(capitalize("Abc").is_borrowed());
  EXPECT_TRUE(capitalize("").is_borrowed());
  EXPECT_FALSE(capitalize("abc").is_borrowed());
}

TEST(WhiteSpace, UnderscoreAndCollapse) {
  const TextCase underscore[] = {
      {"  1px  solid red ", "1px_solid_red"},
      {"", ""},
      {"#fff", "#fff"},
      {"a\x7f", "a\x7f"},
      {" \t\n ", ""},
      {"a\xC2\xA0"
       "b",
       "a_b"},  // U+00A0 is JavaScript white space
      {"\xEF\xBB\xBF"
       "a\xE3\x80\x80"
       "b",
       "a_b"},  // U+FEFF and U+3000
      {"a\xC2\x85"
       "b",
       "a\xC2\x85"
       "b"},  // U+0085 is not
  };
  for (const auto& c : underscore) EXPECT_EQ(underscore_whitespace(c.in), c.out) << c.in;

  // Unlike underscore_whitespace, this keeps one space at either end. In the backslash row the
  // second quote closes the string, so the spaces before "y" shrink; the third opens a new one
  // that never closes, so those before "z" stay.
  const TextCase collapse[] = {
      {"a \n\t b", "a b"},
      {"'a  b'   c", "'a  b' c"},
      {" a", " a"},
      {"a  ", "a "},
      {"\"x  \\\"  y\"  z", "\"x  \\\" y\"  z"},  // a backslash does not escape
      {"'open  quote", "'open  quote"},
      {"a\xE2\x80\xA8"
       "b",
       "a b"},  // U+2028
      {"\t", " "},
      {"", ""},
  };
  for (const auto& c : collapse) EXPECT_EQ(collapse_whitespace(c.in), c.out) << c.in;
  EXPECT_TRUE(collapse_whitespace("a b 'c  d'").is_borrowed());
  EXPECT_FALSE(collapse_whitespace("a  b").is_borrowed());
}

TEST(Trim, UnicodeWhiteSpace) {
  // The set differs from the one underscore_whitespace uses: U+0085 is trimmed here, and U+FEFF is
  // not.
  EXPECT_EQ(trim("\xC2\x85 a b\xE3\x80\x80"), "a b");
  EXPECT_EQ(trim("\xEF\xBB\xBF"
                 "a"),
            "\xEF\xBB\xBF"
            "a");  // U+FEFF stays
  EXPECT_EQ(trim_start("  a  "), "a  ");
  EXPECT_EQ(trim_end("  a  "), "  a");
  EXPECT_EQ(trim(" \x0b "), "");
}

TEST(ToRem, PixelsAndEms) {
  // Pixels are divided by 16, so 24px gives 1.5rem, while em keeps its number and only changes the
  // unit. Text whose number does not parse, or whose unit is in capitals, comes back as it was.
  const TextCase cases[] = {
      {"16px", "1rem"},
      {"8px", "0.5rem"},
      {" 24px ", "1.5rem"},
      {"-4px", "-0.25rem"},
      {"1.5em", "1.5rem"},
      {"1-2em", "1-2rem"},
      {"1.2.3px", "1.2.3px"},
      {"10 px", "10 px"},
      {"2rem", "2rem"},
      {"px", "px"},
      {"", ""},
      {"16PX", "16PX"},
      {"-0px", "-0rem"},
      {".5px", "0.03125rem"},
      {"5.px", "0.3125rem"},
      {"-px", "-px"},
      {".px", ".px"},
      {"1-px", "1-px"},
      {"0.0001px", "0.00000625rem"},  // plain notation, never an exponent
      {"1px ", "0.0625rem"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_rem(c.in), c.out) << c.in;
  EXPECT_TRUE(to_rem(" 2rem").is_borrowed());
}

TEST(JoinTokenPath, DefaultNamesTheParent) {
  // With no parent to stand for, DEFAULT remains as the name itself.
  EXPECT_EQ(join_token_path("", "DEFAULT"), "DEFAULT");
  EXPECT_EQ(join_token_path("", "red"), "red");
  EXPECT_EQ(join_token_path("colors", "DEFAULT"), "colors");
  EXPECT_EQ(join_token_path("colors", "red"), "colors.red");
}

TEST(EditDistance, CountsCharacters) {
  EXPECT_EQ(edit_distance("", ""), 0u);
  // "héllo" is six bytes but five characters.
  EXPECT_EQ(edit_distance("", "héllo"), 5u);
  EXPECT_EQ(edit_distance("kitten", "sitting"), 3u);
  EXPECT_EQ(edit_distance("sitting", "kitten"), 3u);
  EXPECT_EQ(edit_distance("_hover", "_hovr"), 1u);
  EXPECT_EQ(edit_distance("é", "e"), 1u);
  EXPECT_EQ(edit_distance("😀a", "a"), 1u);
}

TEST(EditDistance, BelowALimitAgreesWithTheWholeTable) {
  const std::vector<std::string> texts = {"",       "a",     "_hover", "_hovr",     "_hvoer", "kitten", "sitting",
                                          "é",      "e",     "😀a",    "_focusWithin", "_focus", "abcdef", "fedcba",
                                          "aaaaaa", "aaaab", "héllo",  "hello!!"};
  for (const std::string& a : texts) {
    for (const std::string& b : texts) {
      const size_t whole = edit_distance(a, b);
      for (size_t limit : {0u, 1u, 2u, 3u, 5u, 9u}) {
        // The result is capped at the limit: kitten and sitting are 3 apart, so a limit of 2 gives
        // 2 and a limit of 5 gives 3.
        EXPECT_EQ(edit_distance_below(a, b, limit), std::min(whole, limit)) << a << " / " << b << " below " << limit;
      }
    }
  }
  // A long text is not compared past the limit.
  EXPECT_EQ(edit_distance_below(std::string(100000, 'x'), "_x", 3), 3u);
  // Equal lengths give no early answer here, and a whole table would have ten billion cells, yet
  // the exact 1 is still expected.
  EXPECT_EQ(edit_distance_below(std::string(100000, 'x'), std::string(99999, 'x') + "y", 3), 1u);
}

TEST(JsRegexToPattern, FlagsAndUnsupportedSyntax) {
  auto re = js_regex_to_pattern("a.c", "gi");
  ASSERT_NE(re, nullptr);
  EXPECT_EQ(re->pattern(), "(?i:a.c)");
  EXPECT_TRUE(RE2::FullMatch("AxC", *re));

  // These flags leave the pattern bare; the failed match on "AxC" shows that case still counts.
  for (const char* flags : {"", "g", "dguy"}) {
    auto plain = js_regex_to_pattern("a.c", flags);
    ASSERT_NE(plain, nullptr) << flags;
    EXPECT_EQ(plain->pattern(), "a.c");
    EXPECT_FALSE(RE2::FullMatch("AxC", *plain));
  }
  // The match needs both flags: m lets the anchors hold at inner lines, and s lets the dot take
  // the newline between "b" and "c".
  auto ms = js_regex_to_pattern("^b.c$", "ms");
  ASSERT_NE(ms, nullptr);
  EXPECT_EQ(ms->pattern(), "(?ms:^b.c$)");
  EXPECT_TRUE(RE2::PartialMatch("a\nb\nc\nd", *ms));

  EXPECT_NE(js_regex_to_pattern("é+", "u"), nullptr);
  // One unknown letter refuses the whole set, even beside a known one as in "gé".
  for (const char* flags : {"x", "I", "v", "gé"}) {
    EXPECT_EQ(js_regex_to_pattern("a", flags), nullptr) << flags;
  }
  // Look-around and back-references are beyond RE2: none, never a crash.
  for (const char* source : {"a(?=b)", "(?<!a)b", "(a)\\1", "(", "a{2,1}", "[z-a]"}) {
    // The last three sources are malformed in JavaScript too: an open group, a repeat with its
    // bounds reversed and a backward range.
    EXPECT_EQ(js_regex_to_pattern(source, ""), nullptr) << source;
  }
  EXPECT_EQ(js_regex_to_pattern(std::string(100'000, '('), "i"), nullptr);
  // A lone FF byte is not UTF-8, which RE2 expects of a pattern by default.
  EXPECT_EQ(js_regex_to_pattern("\xff", ""), nullptr);
}

TEST(FillEmptyString, EveryLengthAroundTheInPlaceRoom) {
  // Distinct bytes at every place, so that a byte left over from the fill or
  // copied to the wrong place shows; a view cut from a longer text, so that
  // nothing past its end may be read.
  std::string source;
  for (int i = 0; i < 40; ++i) source += static_cast<char>('A' + i);
  // The lengths pass 15 and 22, the in-place capacities of the common standard libraries. At 33
  // the view ends at byte 36 of 40, so source bytes still follow it.
  for (size_t n = 0; n <= 33; ++n) {
    const std::string_view text = std::string_view(source).substr(3, n);
    std::string out;
    fill_empty_string(out, text);
    EXPECT_EQ(out, text) << n;
    EXPECT_EQ(out.size(), n);
    EXPECT_EQ(out.c_str()[n], '\0') << n;
    // Moving a short string copies its in-place bytes, while a long one hands over its block, so a
    // badly set up string may show only here.
    std::string moved = std::move(out);
    EXPECT_EQ(moved, text) << n;
  }
  std::string from_empty;
  // A default view has a null data pointer as well as zero length.
  fill_empty_string(from_empty, std::string_view());
  EXPECT_TRUE(from_empty.empty());
}

}  // namespace
TEST(Utf8, FindsTheFirstByteThatBeginsNoCharacter) {
  for (const char* ok :
       {"", "plain ascii text, longer than a word", "é", "€uro", "\xF0\x9F\x8E\xA8 emoji", "12345678\xC3\xA9"}) {
    EXPECT_EQ(first_invalid_utf8(ok), std::nullopt) << ok;
    EXPECT_TRUE(is_valid_utf8(ok)) << ok;
  }
  // A lead byte past F4 begins nothing, even with continuation bytes after it.
  const std::pair<std::string_view, size_t> bad[] = {
      {"\xFF", 0},
      {"12345678\xC3", 8},
      {"\xC0\xAF", 0},
      {"\xED\xA0\x80", 0},
      {"\xF4\x90\x80\x80", 0},
      {"abcdefgh\x80"
       "abc",
       8},
      {"ab\xF8\x80\x80", 2},
      {"\xE2\x82\xAC\xF5\x80\x80\x80", 3},
  };
  // The offset is that of the lead byte, not the place where decoding stopped: "12345678" and a
  // cut-off C3 report 8, though the text ends at 9.
  for (const auto& [text, at] : bad) {
    EXPECT_EQ(first_invalid_utf8(text), at) << text;
    EXPECT_FALSE(is_valid_utf8(text)) << text;
  }
}

// Long ASCII runs are skipped in blocks: a character or a bad byte at any
// place of a block, or just past one, is still seen.
TEST(Utf8, LongTextsAreCheckedAtEveryPlace) {
  // Around the 64-byte step: 63 never fills a block, 64 fills one exactly, 65 leaves one byte, and
  // 200 leaves one eight-byte word after three blocks.
  for (size_t size : {63u, 64u, 65u, 130u, 200u}) {
    for (size_t at = 0; at < size; ++at) {
      std::string text(size, 'a');
      text[at] = '\x80';
      EXPECT_EQ(first_invalid_utf8(text), at) << size << " " << at;
      if (at + 1 < size) {
        text[at] = '\xC3';
        // With the lead byte at 63, this continuation byte falls into the next block.
        text[at + 1] = '\xA9';
        EXPECT_EQ(first_invalid_utf8(text), std::nullopt) << size << " " << at;
        // A cut-off three-byte character at the end: the scan must pass the valid one before it
        // and report the old size.
        text.append("\xE2\x82");
        EXPECT_EQ(first_invalid_utf8(text), size) << size << " " << at;
      }
    }
  }
}

}  // namespace korvo
