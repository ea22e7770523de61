/*
 * Checks the static operators against JavaScript's results and against the cases deliberately left
 * open. One table drives the four `tri_` comparisons over pairs of single values, and separate
 * tests cover NaN, conditional operands, arithmetic and `~`. The last test sweeps `is_normal_text`
 * over text lengths and byte positions, because its code path depends on the length.
 */
#include "lib/extractor/static_ops.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace korvo::extractor {
namespace {

using literal::LiteralValue;

LiteralValue s(const char* t) { return LiteralValue::string(t); }
LiteralValue n(double x) { return LiteralValue::number(x); }
LiteralValue b(bool x) { return LiteralValue::boolean(x); }
LiteralValue null() { return LiteralValue::null(); }
// A value that may be either of two, for the tests of folding.
LiteralValue either(LiteralValue x, LiteralValue y) { return LiteralValue::conditional({std::move(x), std::move(y)}); }
const double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr Tristate T = Tristate::True;
constexpr Tristate F = Tristate::False;
constexpr Tristate U = Tristate::Undecided;

// Rows fill the fields by position, and the four answers share a type, so swapping two of these
// fields would still compile and check the wrong operator.
struct CompareCase {
  const char* name;
  LiteralValue a;
  LiteralValue b;
  Tristate loose;
  Tristate strict;
  Tristate less;
  Tristate less_eq;
};

TEST(StaticOpsTest, ComparisonsFollowJavaScript) {
  // `==` and the orderings convert differently: the empty text leaves `== 0` open yet counts as 0
  // for `<=`, and null is not equal to 0 although `null <= 0` holds.
  const CompareCase cases[] = {
      {"text and number", s("5"), n(5), T, F, F, T},
      {"padded text", s(" 5 "), n(5), T, F, F, T},
      {"word and number", s("abc"), n(1), U, F, U, U},
      {"empty text and number", s(""), n(0), U, F, F, T},
      {"null and zero", null(), n(0), F, F, F, T},
      {"null and null", null(), null(), T, T, F, T},
      {"true and text one", b(true), s("1"), T, F, F, T},
      {"false and zero", b(false), n(0), T, F, F, T},
      {"array and number", LiteralValue::array({}), n(1), U, F, U, U},
      {"object and null", LiteralValue::object({}), null(), F, F, U, U},
      {"texts by bytes", s("a"), s("b"), F, F, T, T},
      {"prefix is smaller", s("ab"), s("abc"), F, F, T, T},
      {"token and text", LiteralValue::token("c.red", "red"), s("red"), T, T, F, T},
      {"nan with itself", n(kNaN), n(kNaN), F, F, F, F},
      {"nan and one", n(kNaN), n(1), F, F, F, F},
      {"zero and minus zero", n(0), n(-0.0), T, T, F, T},
  };
  // The row's name goes into each message, as all rows fail at the same source lines.
  for (const CompareCase& c : cases) {
    EXPECT_EQ(tri_loose_equals(c.a, c.b), c.loose) << c.name;
    EXPECT_EQ(tri_strict_equals(c.a, c.b), c.strict) << c.name;
    EXPECT_EQ(tri_less_than(c.a, c.b), c.less) << c.name;
    EXPECT_EQ(tri_less_equal(c.a, c.b), c.less_eq) << c.name;
  }
}

TEST(StaticOpsTest, NaNMakesEveryOrderingFalse) {
  // `x >= 1` is `1 <= x`: both sides false when x is NaN, as JavaScript says.
  EXPECT_EQ(tri_less_equal(n(kNaN), n(1)), F);
  // Defining `<=` as "not greater" would make this true.
  EXPECT_EQ(tri_less_equal(n(1), n(kNaN)), F);
  EXPECT_EQ(tri_less_than(n(1), n(kNaN)), F);
}

TEST(StaticOpsTest, ConditionalOperandsMustAgreeInEveryPairing) {
  EXPECT_EQ(tri_less_than(either(n(1), n(2)), n(3)), T);
  // 1 < 3 holds and 5 < 3 does not, so the pairings disagree.
  EXPECT_EQ(tri_less_than(either(n(1), n(5)), n(3)), U);
  EXPECT_EQ(tri_strict_equals(n(3), either(n(3), n(3))), T);
  EXPECT_EQ(tri_loose_equals(either(s("a"), s("abc")), n(1)), U);
  // With no alternatives there is no pairing to give an answer.
  EXPECT_EQ(tri_strict_equals(LiteralValue::conditional({}), n(1)), U);
  // Four pairings are tried, among them 2 <= 2, which `<` would fail.
  EXPECT_EQ(tri_less_equal(either(n(1), n(2)), either(n(2), n(3))), T);
}

TEST(StaticOpsTest, ArithmeticAndConcatenation) {
  // A missing or non-number result becomes a number no check here expects, so the check fails
  // without reading an empty optional.
  auto num = [](std::optional<LiteralValue> v) { return v && v->is_number() ? v->as_number() : -12345.0; };
  EXPECT_EQ(num(js_add(n(1), n(2), false)), 3);
  EXPECT_EQ(num(js_add(b(true), n(1), false)), 2);
  EXPECT_EQ(num(js_add(null(), n(1), false)), 1);
  EXPECT_EQ(js_add(s("1"), n(2), false)->as_string(), "12");
  // The two spaces sit where the texts meet and must shrink to one, not vanish.
  EXPECT_EQ(js_add(s("a  "), s("b"), true)->as_string(), "a b");
  EXPECT_FALSE(js_add(LiteralValue::object({}), n(1), false));
  EXPECT_FALSE(js_numeric(NumericOp::Divide, n(1), n(0), false));
  EXPECT_FALSE(js_numeric(NumericOp::Remainder, n(1), n(-0.0), false));
  EXPECT_EQ(num(js_numeric(NumericOp::Remainder, n(-7), n(2), false)), -1);
  EXPECT_EQ(num(js_numeric(NumericOp::Power, n(2), n(10), false)), 1024);
  // The power overflows to infinity: kept without `finite_power`, dropped with it in the next
  // check.
  EXPECT_TRUE(js_numeric(NumericOp::Power, n(10), n(400), false));
  EXPECT_FALSE(js_numeric(NumericOp::Power, n(10), n(400), true));
  EXPECT_EQ(num(js_numeric(NumericOp::Multiply, s("2"), n(4), false)), 8);
}

TEST(StaticOpsTest, BitwiseNotWrapsLikeToInt32) {
  // Bit 31 is set, so the value wraps to -2147483648, whose complement is 2147483647.
  EXPECT_EQ(js_bitwise_not(2147483648.0), 2147483647.0);
  EXPECT_EQ(js_bitwise_not(0), -1);
  EXPECT_EQ(js_bitwise_not(-1), 0);
  // The fraction is dropped first: 1.9 becomes 1, and ~1 is -2.
  EXPECT_EQ(js_bitwise_not(1.9), -2);
  EXPECT_EQ(js_bitwise_not(kNaN), -1);
  // One more than 2^32 wraps to 1.
  EXPECT_EQ(js_bitwise_not(4294967297.0), -2);
}

// Texts are read several bytes at once: every length around the word sizes,
// with the one byte that breaks it at every place and at both edges of the range.
TEST(StaticOpsTest, NormalTextHasNoWhiteSpaceOrNonAscii) {
  // 0x20 and 0x80 are the nearest rejected bytes on either side of the accepted range, whose ends,
  // 0x21 and 0x7F, are among the fills below.
  const unsigned char breaking[] = {0x00, '\t', '\n', ' ', 0x7F + 1, 0xC3, 0xFF};
  const unsigned char allowed[] = {0x21, 'a', '~', 0x7F};
  // Lengths 0 to 3 are read by the byte, 4 to 7 as two four-byte words, and from 8 on by
  // eight-byte words plus a last one that may overlap. Up to 20, this covers both whole multiples
  // of eight and remainders.
  for (size_t size = 0; size <= 20; ++size) {
    for (unsigned char fill : allowed) {
      std::string text(size, static_cast<char>(fill));
      EXPECT_TRUE(is_normal_text(text)) << size << " " << int(fill);
      for (size_t at = 0; at < size; ++at) {
        for (unsigned char bad : breaking) {
          // A fresh copy each time, so that exactly one byte is wrong and no other can cause the
          // rejection.
          std::string broken = text;
          broken[at] = static_cast<char>(bad);
          EXPECT_FALSE(is_normal_text(broken)) << size << " at " << at << " byte " << int(bad);
        }
      }
    }
  }
  // A view inside a longer text reads nothing past its end.
  const std::string_view inside = std::string_view("flex-start  ").substr(0, 10);
  // The ten bytes are read as bytes 0 to 7 and then 2 to 9; a second word starting at 8 would meet
  // the spaces and fail.
  EXPECT_TRUE(is_normal_text(inside));
}

}  // namespace
}  // namespace korvo::extractor
