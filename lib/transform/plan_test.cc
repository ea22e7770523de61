// Call planning of the css category: static calls, conditional styles,
// partial calls, named values and the parentheses a replacement needs.
#include <gtest/gtest.h>

#include "lib/transform/test_support.h"

namespace korvo::transform::testing {
namespace {

// An expected empty class string is written as two quote characters, R"("")", which differs from
// the empty replacement that stands for an unchanged call.
struct Case {
  std::string_view call;
  std::string_view replacement;  // empty: the call stays as written
};

// Each call alone in `const x = ...;` after the css import.
void expect_calls(const std::vector<Case>& cases, TransformOptions options = {}) {
  for (const Case& c : cases) {
    const std::string source =
        "import { css, keyframes, positionTry, firstThatWorks } from 'ds/css';\nconst x = " + std::string(c.call) +
        ";\n";
    const TransformResult r = run(source, options);
    // The import line may be edited or removed, so the statement is searched for instead of
    // assumed at a fixed offset.
    const size_t at = r.code.find("const x = ");
    // A failure here returns from this helper, skipping the remaining cases of the list while the
    // calling test goes on.
    ASSERT_NE(at, std::string::npos) << c.call;
    // Skips the 10 characters of "const x = " and drops the closing semicolon and newline, 12 in
    // all. For `const x = "";` and its newline, 14 characters, 2 remain: the quotes.
    const std::string got = r.code.substr(at + 10, r.code.size() - at - 12);
    EXPECT_EQ(got, c.replacement.empty() ? c.call : c.replacement) << c.call;
  }
}

// Null values and plain string arguments contribute no class, and a literal false && branch is
// dropped. The last case shows that one unknown nested key keeps the whole call, even though color
// alone could be resolved.
TEST(CallPlanning, StaticCallsBecomeJsonStringsOfTheirClasses) {
  expect_calls({
      {"css({})", R"("")"},
      {"css({ color: null })", R"("")"},
      {"css({ color: 'red' })", R"("color_red")"},
      {"css({ color: 'red', _hover: { color: 'blue' }, md: { p: '2' } })", R"("color_red hover:color_blue md:p_2")"},
      // A later argument overrides an earlier one.
      {"css({ color: 'red' }, { color: 'blue' })", R"("color_blue")"},
      {"css([{ color: 'red' }, false && { p: '1' }])", R"("color_red")"},
      {"css('text', {})", R"("")"},
      {"css({ color: 'red', notAThing: { color: 'blue' } })", ""},
  });
}

// Pins the exact text, including class order and where parentheses and joining spaces go. An &&
// without an else branch puts the space inside the branch, so that a false test leaves no trailing
// blank.
TEST(CallPlanning, ConditionalStylesAreLoweredIntoConditions) {
  expect_calls({
      {"css({ color: on ? 'red' : 'blue' })", R"(on ? "color_red" : "color_blue")"},
      // One conditional: both branches carry the static classes.
      {"css({ p: '2', color: on ? 'red' : 'blue' })", R"(on ? "color_red p_2" : "color_blue p_2")"},
      // Several: the shared classes are hoisted in front.
      {"css({ color: 'red', p: a ? '1' : '2', m: b ? '1' : '2' })",
       R"("color_red" + " " + (a ? "p_1" : "p_2") + " " + (b ? "m_1" : "m_2"))"},
      {"css({ color: 'red' }, on && { bg: 'blue' })", R"("color_red" + (on ? " bg_blue" : ""))"},
      {"css({ color: a ? 'red' : 'blue' }, { bg: b ? 'red' : 'blue' })",
       R"((a ? "color_red" : "color_blue") + " " + (b ? "bg_red" : "bg_blue"))"},
      // Both touch color: lowered together, the later argument wins.
      {"css({ color: a ? 'red' : 'blue' }, { color: 'gray' })", R"(a ? "color_gray" : "color_gray")"},
  });
}

// The unchanged cases mark the limits of the split: color set statically and dynamically depends
// on argument order, a lone dynamic property leaves nothing to move out, and ...rest might itself
// set color.
TEST(CallPlanning, PartlyDynamicCallsKeepOnlyTheirDynamicPart) {
  expect_calls({
      {"css({ color: 'red', bg: props.bg })", R"(__pcx("color_red", css({ bg: props.bg })))"},
      {"css({ color: 'red', _hover: { color: props.h, bg: props.b } })",
       R"(__pcx("color_red", css({ _hover: { color: props.h, bg: props.b } })))"},
      {"css({ color: 'red' }, { p: props.p }, { m: props.m })",
       R"(__pcx("color_red", css({ p: props.p }, { m: props.m })))"},
      {"css({ color: 'red', bg: props.b, p: on ? '1' : '2' })",
       R"(__pcx("color_red", css({ bg: props.b, p: on ? '1' : '2' })))"},
      // The same property static in one argument and dynamic in another.
      {"css({ color: 'red' }, { color: props.c })", ""},
      {"css({ color: props.c })", ""},
      {"css({ color: 'red', ...rest })", ""},
  });
  // The first call of the list above is repeated without the join helper; as __pcx cannot be
  // written, it must stay whole.
  TransformOptions no_helper;
  no_helper.helper_cx = HelperCx::False;
  expect_calls({{"css({ color: 'red', bg: props.bg })", ""}}, no_helper);
}

// The first call has no static part at all; the second has one but lacks the helper to split it
// off. Both must set bailed and leave the code unchanged.
TEST(CallPlanning, DynamicCallsLeftInPlaceBailTheFile) {
  const std::string_view calls[] = {"css(props.style)", "css({ color: 'red' }, { p: props.p })"};
  TransformOptions no_helper;
  no_helper.helper_cx = HelperCx::False;
  for (std::string_view call : calls) {
    const TransformResult r = run("import { css } from 'ds/css';\nconst x = " + std::string(call) + ";\n", no_helper);
    EXPECT_TRUE(r.bailed) << call;
    EXPECT_FALSE(r.changed) << call;
  }
}

// As operands of +, !, ?: or a member access, the replacements need parentheses. An array element
// and a function argument accept any expression, so the last two cases must not gain a redundant
// pair.
TEST(CallPlanning, ReplacementsThatBindLooselyAreParenthesised) {
  expect_calls({
      {R"("btn " + css({ color: on ? 'red' : 'blue' }))", R"("btn " + (on ? "color_red" : "color_blue"))"},
      {"css({ p: on ? '1' : '2' }).split(' ')", R"((on ? "p_1" : "p_2").split(' '))"},
      {"css({ color: on ? 'red' : 'blue' }) ? 1 : 2", R"((on ? "color_red" : "color_blue") ? 1 : 2)"},
      {"!css({ p: a ? '1' : '2', color: b ? 'red' : 'blue' })",
       R"(!((a ? "p_1" : "p_2") + " " + (b ? "color_red" : "color_blue")))"},
      {"[css({ color: on ? 'red' : 'blue' })]", R"([on ? "color_red" : "color_blue"])"},
      {"f(css({ color: on ? 'red' : 'blue' }))", R"(f(on ? "color_red" : "color_blue"))"},
  });
}

// Covers names that stay because they are unknown, single or of an unusable type. The hashed
// keyframes name is pinned, so a change to the hash or to the hashed JSON form shows up here.
TEST(CallPlanning, NamedValues) {
  expect_calls({
      {"keyframes('spin')", ""},
      {"keyframes({ from: { opacity: 0 } })", R"("kf_gdwKNo")"},
      {"positionTry('nope')", ""},
      {"firstThatWorks('a')", ""},
      {"firstThatWorks('a', 1, 'b')", R"x("firstThatWorks(a, 1, b)")x"},
      {"firstThatWorks('a', true)", ""},
  });
  // The list above compares just the text of the statement; this also checks that the result is
  // reported as unchanged.
  EXPECT_FALSE(run("import { firstThatWorks } from 'ds/css';\nconst x = firstThatWorks('a', true);\n").changed);
}

}  // namespace
}  // namespace korvo::transform::testing
