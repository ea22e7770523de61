// Style lowering through the calls that use it: parts, spreads, arrays,
// strategies, limits and the bound on nesting.
#include <gtest/gtest.h>

#include "lib/shared/str_cat.h"
#include "lib/transform/test_support.h"

namespace korvo::transform::testing {
namespace {

// The replacement of `const x = <call>;`, or the call itself when it stays.
std::string lowered(std::string_view call, std::string_view path = "/app/src/a.tsx") {
  const std::string source =
      "import { css } from 'ds/css';\nimport { button, card } from 'ds/recipes';\n"
      "import { Box, Stack } from 'ds/jsx';\nconst x = " +
      std::string(call) + ";\n";
  const TransformResult r = run(source, {}, path);
  const size_t at = r.code.find("const x = ");
  if (at == std::string::npos) return "<lost>";
  return r.code.substr(at + 10, r.code.size() - at - 12);
}

TEST(StyleLowering, PartsOfOneObject) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"css({ color: ['red', isDark && 'blue'] })", R"(isDark ? "color_red md:color_blue" : "color_red")"},
      {"css({ p: '2', ...(dense ? { p: '1' } : {}), m: '1' })", R"(dense ? "m_1 p_1" : "m_1 p_2")"},
      // A static property after the spread wins in both branches.
      {"css({ color: 'red', ...(on ? { color: 'blue' } : {}), color: 'gray' })", R"(on ? "color_gray" : "color_gray")"},
      // A branch that leaves a key out restores its static value.
      {"css({ p: '1', ...(on ? { color: 'blue' } : { p: '2' }) })", R"(on ? "color_blue p_1" : "p_2")"},
      {"css({ color: 'red', ...(on && { p: '1' }) })", R"(on ? "color_red p_1" : "color_red")"},
      {"css({ color: a ? 'x' : b ? 'y' : 'z' })", R"(a ? "color_x" : b ? "color_y" : "color_z")"},
      // A spread with a conditional property: every combination, in the
      // order the tests are written.
      {"css({ _hover: { color: a ? 'red' : 'blue' }, ...(b ? { p: '1' } : {}) })",
       R"(a ? (b ? "p_1 hover:color_red" : "hover:color_red") : b ? "p_1 hover:color_blue" : "hover:color_blue")"},
      // A test holding a multi-byte character is copied whole.
      {"css({ color: é ? 'red' : 'blue' })", R"(é ? "color_red" : "color_blue")"},
      // A conditional and a spread setting the same key overlap.
      {"css({ color: a ? 'red' : 'blue', ...(b ? { color: 'gray' } : {}) })",
       "css({ color: a ? 'red' : 'blue', ...(b ? { color: 'gray' } : {}) })"},
  };
  for (const auto& [call, expected] : cases) EXPECT_EQ(lowered(call), expected) << call;
}

TEST(StyleLowering, ArgumentsLoweredTogetherOrOneByOne) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"css(a && { color: 'red' }, b && { bg: 'red' }, c && { p: '1' }, d && { m: '1' }, e && { _hover: { color: 'red' } })",
       R"((a ? "color_red" : "") + (b ? " bg_red" : "") + (c ? " p_1" : "") + (d ? " m_1" : "") + (e ? " hover:color_red" : ""))"},
      // Five overlapping guarded arguments give 32 combinations: too many.
      {"css(a && { color: 'red' }, b && { color: 'blue' }, c && { color: 'gray' }, d && { color: 'red' }, e && { color: 'blue' })",
       ""},
      {"css(a && { color: 'red' }, b && { color: 'blue' })",
       R"(a ? (b ? "color_blue" : "color_red") : b ? "color_blue" : "")"},
      // Argument 10 comes after argument 9.
      {"css({ color: 'red' }, {}, {}, {}, {}, {}, {}, {}, {}, { color: 'blue' }, x ? { color: 'gray' } : {})",
       R"(x ? "color_gray" : "color_blue")"},
      // A guarded value below an argument's top cannot be lowered together.
      {"css({ color: 'red' }, { color: dark && 'white' })", ""},
      {"css({ p: '1', ...(a ? { p: '2' } : { p: '1', color: 'red', m: a && '2' }) })", ""},
      // A spread branch with a choice of its own keeps its static values.
      {"css({ ...(a ? { p: '2' } : { color: 'red', m: b ? '2' : '4' }) }, { p: '1' })",
       R"(a ? "p_1" : b ? "color_red m_2 p_1" : "color_red m_4 p_1")"},
  };
  for (const auto& [call, expected] : cases) EXPECT_EQ(lowered(call), expected.empty() ? call : expected) << call;
}

TEST(StyleLowering, AtMostSixtyFourPartsPerObject) {
  auto parts = [](int n) {
    std::string call = "css({ ";
    for (int i = 0; i < n; ++i) {
      call += "'&:nth-child(" + std::to_string(i) + ")': { color: c" + std::to_string(i) + " ? 'red' : 'blue' }, ";
    }
    return call + "})";
  };
  EXPECT_NE(lowered(parts(64)).find("c63 ? "), std::string::npos);
  EXPECT_EQ(lowered(parts(65)), parts(65));
}

TEST(StyleLowering, RecipePropsCombineAndStyleProps) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"button({ size: big ? 'lg' : 'sm', tone: dark ? 'solid' : 'ghost' })",
       R"("button" + " " + (big ? (dark ? "button--size_lg button--tone_solid button--compound__size_lg__tone_solid" : "button--size_lg button--tone_ghost") : dark ? "button--size_sm button--tone_solid" : "button--size_sm button--tone_ghost"))"},
      {"button({ size: a ? 'sm' : b ? 'lg' : 'sm' })",
       R"("button" + " " + (a ? "button--size_sm" : b ? "button--size_lg" : "button--size_sm"))"},
      // A guarded recipe prop cannot be combined.
      {"button({ size: big && 'lg' })", ""},
      {"card({ tone: on ? 'warm' : undefined })",
       R"({ root: "card__root" + (on ? " card__root--tone_warm" : ""), title: "card__title" + (on ? " card__title--tone_warm" : "") })"},
      // A pattern prop with a default value combines with the default.
      {"<Stack gap={wide ? '4' : '1'} />", R"(<div className={wide ? "gap_4" : "gap_1"} />)"},
  };
  for (const auto& [call, expected] : cases) EXPECT_EQ(lowered(call), expected.empty() ? call : expected) << call;
}

// Each case is computed as the generated runtime computes it, or left whole.
TEST(StyleLowering, ValuesAsTheRuntimeReadsThem) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      // A guard inside a branch counts only when its own test holds.
      {"css({ color: a ? b && 'red' : 'blue' })", R"(a ? (b ? "color_red" : "") : "color_blue")"},
      {"css({ color: a && (b && 'red'), p: '1' })", R"(a ? (b ? "color_red p_1" : "p_1") : "p_1")"},
      {"css({ color: ['red', a ? b && 'blue' : 'gray'] })",
       R"(a ? (b ? "color_red md:color_blue" : "color_red") : "color_red md:color_gray")"},
      {"css({ _hover: a ? { color: b && 'red' } : {} })", ""},
      {"css({ ...(a ? { color: b && 'red' } : {}), p: '1' })", ""},
      {"button({ size: a ? b && 'lg' : 'sm' })", ""},
      // A condition the system does not know: the runtime names its class.
      {"css({ color: a ? 'red' : 'blue', _focus: { color: 'gray' } })", ""},
      {"css({ color: a ? 'red' : 'blue' }, { _focus: { color: 'gray' } })", ""},
      // Undefined selects a default and null does not; both read as null.
      {"button({ size: a ? 'lg' : undefined })", ""},
      {"button({ size: undefined })", ""},
      {"button({ tone: a ? 'solid' : undefined })", R"("button button--size_sm" + (a ? " button--tone_solid" : ""))"},
      {"<Stack gap={undefined} />", ""},
      {"<Stack gap={a ? '4' : undefined} />", ""},
      // Null in a later style replaces nothing.
      {"css({ color: 'red' }, { p: '1', color: null })", R"("color_red p_1")"},
      {"css({ color: a ? 'red' : 'blue' }, { color: null, p: '2' })", R"(a ? "color_red p_2" : "color_blue p_2")"},
  };
  for (const auto& [call, expected] : cases) EXPECT_EQ(lowered(call), expected.empty() ? call : expected) << call;
}

TEST(StyleLowering, CssPropsMergeOverTheStylePropsBesideThem) {
  auto element = [](std::string_view jsx) {
    const TransformResult r = run("import { styled } from 'ds/jsx';\nconst x = " + std::string(jsx) + ";\n");
    const size_t at = r.code.find("const x = ");
    return at == std::string::npos ? std::string("<lost>") : r.code.substr(at + 10, r.code.size() - at - 12);
  };
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<styled.div m='2' css={{ m: a ? '4' : '1' }} color={b ? 'red' : 'blue'} />",
       R"(<div className={a ? (b ? "color_red m_4" : "color_blue m_4") : b ? "color_red m_1" : "color_blue m_1"} />)"},
      {"<styled.div color='red' css={{ color: null, p: '1' }} />", R"(<div className="color_red p_1" />)"},
      // False under `css` replaces the prop beside it, unlike a key left out.
      {"<styled.div m='2' css={{ m: a ? b && '4' : '1' }} />", ""},
      {"<styled.div css={{ color: a ? b && 'red' : 'blue' }} />",
       R"(<div className={a ? (b ? "color_red" : "") : "color_blue"} />)"},
  };
  for (const auto& [jsx, expected] : cases) EXPECT_EQ(element(jsx), expected.empty() ? jsx : expected) << jsx;
}

TEST(StyleLowering, DeepConditionalsStayWithinTheNestingBound) {
  std::string ternary = "'red'";
  for (int i = 0; i < 990; ++i) ternary = cat("c", std::to_string(i), " ? 'blue' : ", ternary);
  for (const std::string& call : {"css({ color: " + ternary + " })", "<Box color={" + ternary + "} />"}) {
    const std::string out = lowered(call);
    EXPECT_TRUE(out == call || out.find("c989 ? \"color_blue\"") != std::string::npos) << out.substr(0, 80);
  }
  std::string deeper = "'red'";
  for (int i = 0; i < 5000; ++i) deeper = cat("c ? 'blue' : ", deeper);
  const TransformResult r = run("import { css } from 'ds/css';\nconst x = css({ color: " + deeper + " });\n");
  EXPECT_FALSE(r.changed);
}

}  // namespace
}  // namespace korvo::transform::testing
