/*
 * Checks the escapes one kind at a time, and the names that may or may not go without quotes.
 */
#include "lib/jsgen/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace korvo::jsgen {
namespace {

TEST(QuoteJsString, EscapesWhatWouldEndOrBendTheLiteral) {
  EXPECT_EQ(quote_js_string("plain 'single' é"), "\"plain 'single' é\"");
  EXPECT_EQ(quote_js_string("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(quote_js_string("t\tr\rn\n"), "\"t\\tr\\rn\\n\"");
  // The length is passed because construction from a plain character pointer would stop at the
  // NUL.
  EXPECT_EQ(quote_js_string(std::string("a\0b", 3)), "\"a\\0b\"");
  // The literal is split in two since C++ would read "\01" as a single octal escape, not NUL and
  // the digit 1.
  EXPECT_EQ(quote_js_string(std::string("\0"
                                        "1",
                                        2)),
            "\"\\x001\"");
  EXPECT_EQ(quote_js_string("\x01\x7f"), "\"\\u{1}\\u{7f}\"");
  EXPECT_EQ(quote_js_string("\u2028\u200b"), "\"\\u{2028}\\u{200b}\"");
  EXPECT_EQ(quote_js_string("\xff"), "\"\\u{fffd}\"");
  EXPECT_EQ(quote_js_string("it's \"x\"", '\''), "'it\\'s \"x\"'");
  // Template syntax passes through unescaped, as the literal here is double-quoted.
  EXPECT_EQ(quote_js_string("${a}`"), "\"${a}`\"");
}

TEST(PlainIdentifier, AsciiNamesThatAreNoReservedWords) {
  EXPECT_TRUE(is_plain_identifier("aB_$9"));
  EXPECT_FALSE(is_plain_identifier("9a"));
  EXPECT_FALSE(is_plain_identifier("my-box"));
  EXPECT_FALSE(is_plain_identifier(""));
  EXPECT_FALSE(is_plain_identifier("delete"));
  EXPECT_FALSE(is_plain_identifier("é"));
}

}  // namespace
}  // namespace korvo::jsgen
