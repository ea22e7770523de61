// JSX usages: factory, pattern, recipe and style-prop elements, their class
// attribute, tags, conditional spreads and compiled element calls.
#include <gtest/gtest.h>

#include "lib/transform/test_support.h"

namespace korvo::transform::testing {
namespace {

// The text after `const x = ` of each element written alone.
std::string element(std::string_view jsx, TransformOptions options = {}) {
  const std::string source =
      "import { Box, styled, Stack, Button } from 'ds/jsx';\nconst x = " + std::string(jsx) + ";\n";
  const TransformResult r = run(source, options);
  const size_t at = r.code.find("const x = ");
  return r.code.substr(at + 10, r.code.size() - at - 12);
}

TEST(JsxElements, StylePropsBecomeTheClassAttribute) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<styled.div color=\"red\" onClick={go}>hi</styled.div>", "<div onClick={go} className=\"color_red\">hi</div>"},
      {"<styled.div color=\"red\" />", "<div className=\"color_red\" />"},
      {"<Box color=\"red\" key=\"k\" ref={r} children={x} />",
       "<div key=\"k\" ref={r} children={x} className=\"color_red\" />"},
      {"<Box color={on ? 'red' : 'blue'} />", R"(<div className={on ? "color_red" : "color_blue"} />)"},
      {"<Stack gap=\"4\" />", "<div className=\"gap_4\" />"},
      // Recipe props stay for the recipe; the tag stays as written.
      {"<Button size=\"lg\" color=\"blue\">b</Button>", "<Button size=\"lg\" className=\"color_blue\">b</Button>"},
      {"<Button size=\"lg\" />", "<Button size=\"lg\" />"},
      {"<Box color=\"a'b\" />", "<div className=\"color_a'b\" />"},
      // Left alone: a style prop without a static value, a dynamic tag.
      {"<Box color={dyn} />", "<Box color={dyn} />"},
      {"<Box as={on ? 'a' : 'b'} color=\"red\" />", "<Box as={on ? 'a' : 'b'} color=\"red\" />"},
  };
  for (const auto& [jsx, expected] : cases) EXPECT_EQ(element(jsx), expected) << jsx;
}

TEST(JsxElements, TheTagFollowsAs) {
  EXPECT_EQ(element("<Box as=\"span\" color=\"red\" />"), "<span className=\"color_red\" />");
  EXPECT_EQ(element("<Box as=\"my-el\" color=\"red\" />"), "<my-el className=\"color_red\" />");
  EXPECT_EQ(element("<Box as={Link} color=\"red\">x</Box>"), "<Link className=\"color_red\">x</Link>");
  // A text JSX would not read back as the same tag, and a lower-case name
  // JSX would read as a tag, stay for the runtime.
  for (std::string_view jsx : {"<Box as=\"x y\" color=\"red\" />", "<Box as=\"a>b\" color=\"red\" />",
                               "<Box as=\"Foo\" color=\"red\" />", "<Box as=\"a.b\" color=\"red\" />",
                               "<Box as={tag} color=\"red\">x</Box>"}) {
    EXPECT_EQ(element(jsx), jsx);
  }
}

TEST(JsxElements, ClassesMergeWithTheExistingClass) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<Box color=\"red\" className=\"own\" />", "<div className=\"own color_red\" />"},
      // An expression that may be undefined is guarded.
      {"<Box color=\"red\" className={cls} />", R"(<div className={(cls || "") + " color_red"} />)"},
      {"<Box color=\"red\" className={a ? 'x' : undefined} />",
       R"(<div className={((a ? 'x' : undefined) || "") + " color_red"} />)"},
      {"<Box color=\"red\" className={[x, y]} />", R"(<div className={[x, y, "color_red"]} />)"},
      {"<Box color=\"red\" className={[]} />", R"(<div className={["color_red"]} />)"},
      {"<Box color=\"red\" className={{ on: x }} />", R"(<div className={[{ on: x }, "color_red"]} />)"},
      {"<Box color={on ? 'red' : 'blue'} className=\"own\" />",
       R"(<div className={"own" + " " + (on ? "color_red" : "color_blue")} />)"},
      {"<Box className={clsx(a)} color=\"red\" />", "<Box className={clsx(a)} color=\"red\" />"},
      {"<Box className={`a ${b}`} color=\"red\" />", "<Box className={`a ${b}`} color=\"red\" />"},
  };
  for (const auto& [jsx, expected] : cases) EXPECT_EQ(element(jsx), expected) << jsx;
  TransformOptions helper;
  helper.helper_cx = HelperCx::True;
  EXPECT_EQ(element("<Box color=\"red\" className={cls} />", helper), R"(<div className={__pcx(cls, "color_red")} />)");
}

TEST(JsxElements, ConditionalSpreadsReceiveTheClass) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<Box {...(on ? { color: 'red' } : { color: 'blue' })} />",
       R"(<div className={on ? "color_red" : "color_blue"} />)"},
      {"<Box {...(on ? { color: 'red', onClick: go } : { color: 'blue' })} />",
       R"(<div {...(on ? { onClick: go, className: "color_red" } : { className: "color_blue" })} />)"},
      {"<Box {...(on && { color: 'red', title: 'x' })} />",
       R"(<div {...(on ? { title: 'x', className: "color_red" } : { className: "" })} />)"},
      // Two spreads that both keep properties, a plain spread beside one.
      {"<Box {...(a ? { color: 'red', id: 'a' } : {})} {...(b ? { p: '1', id: 'b' } : {})} />",
       "<Box {...(a ? { color: 'red', id: 'a' } : {})} {...(b ? { p: '1', id: 'b' } : {})} />"},
      {"<Box {...rest} {...(on ? { color: 'red' } : {})} />", "<Box {...rest} {...(on ? { color: 'red' } : {})} />"},
  };
  for (const auto& [jsx, expected] : cases) EXPECT_EQ(element(jsx), expected) << jsx;
}

TEST(JsxElements, FactoryElementsMergeOnePlainSpread) {
  EXPECT_EQ(element("<styled.div {...rest} color=\"red\" />"),
            "<styled.div {...rest} className={__pcx('color_red', rest?.className)} />");
  TransformOptions no_helper;
  no_helper.helper_cx = HelperCx::False;
  EXPECT_EQ(element("<styled.div {...rest} color=\"red\" />", no_helper), "<styled.div {...rest} color=\"red\" />");
}

TEST(JsxElements, CompiledElementCalls) {
  const TransformResult r =
      run("import { jsx } from 'react/jsx-runtime';\nimport { styled, Box, Button } from 'ds/jsx';\n"
          "const a = jsx(styled.div, { color: 'red', onClick: go, children: 'x' });\n"
          "const b = jsx(Box, { color: 'red', className: 'own' }, 'key');\n"
          "const c = jsx(styled.div, props);\n"
          "const d = jsx(Box, { as: \"a'b\", color: 'red' });\n"
          "const e = jsx(Button, { size: 'lg', color: 'blue' });\n");
  EXPECT_EQ(r.code,
            "import { jsx } from 'react/jsx-runtime';\nimport { styled, Button } from 'ds/jsx';\n"
            "const a = jsx('div', { onClick: go, children: 'x', className: 'color_red' });\n"
            "const b = jsx('div', { className: 'own color_red' }, 'key');\n"
            "const c = jsx(styled.div, props);\n"
            "const d = jsx('a\\'b', { className: 'color_red' });\n"
            "const e = jsx(Button, { size: 'lg', className: 'color_blue' });\n");
}

TEST(JsxElements, FactoryCallsAreAnnotatedPure) {
  EXPECT_EQ(run("import { styled } from 'ds/jsx';\nconst A = styled('div', { base: { color: 'red' } });\n"
                "const B = styled.span({ color: 'red' });\nconst C = styled(Other);\n")
                .code,
            "import { styled } from 'ds/jsx';\nconst A = /* @__PURE__ */ styled('div', { base: { color: 'red' } });\n"
            "const B = /* @__PURE__ */ styled.span({ color: 'red' });\nconst C = styled(Other);\n");
}

}  // namespace
}  // namespace korvo::transform::testing
