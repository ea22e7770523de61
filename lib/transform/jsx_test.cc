// JSX usages: which elements are the system's own, factory, pattern and
// recipe elements, their class attribute, tags, conditional spreads, the
// props that keep an element for the runtime, and compiled element calls.
#include <gtest/gtest.h>

#include <map>

#include "lib/transform/test_support.h"

namespace korvo::transform::testing {
namespace {

constexpr std::string_view kJsxImports = "import { styled, Stack, Button } from 'ds/jsx';\n";

// The text after `const x = ` of each element written alone, below the
// given lines (the jsx module's imports by default).
std::string element(std::string_view jsx, TransformOptions options = {}, std::string_view above = kJsxImports,
                    const system::System* system = nullptr) {
  const std::string source = std::string(above) + "const x = " + std::string(jsx) + ";\n";
  const TransformResult r = run(source, options, "/app/src/a.tsx", system);
  const size_t at = r.code.find("const x = ");
  return r.code.substr(at + 10, r.code.size() - at - 12);
}

const system::System& system_with(std::string_view extra) {
  static std::map<std::string, system::System, std::less<>> systems;
  auto it = systems.find(extra);
  if (it == systems.end()) {
    std::string config(kConfig);
    config.replace(config.find('{'), 1, "{" + std::string(extra) + ",");
    it = systems.emplace(std::string(extra), system::testing::compiled(config)).first;
  }
  return it->second;
}

TEST(JsxElements, StylePropsBecomeTheClassAttribute) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<styled.div color=\"red\" onClick={go}>hi</styled.div>", "<div onClick={go} className=\"color_red\">hi</div>"},
      {"<styled.div color=\"red\" />", "<div className=\"color_red\" />"},
      {"<styled.span color=\"red\" key=\"k\" ref={r} children={x} />",
       "<span key=\"k\" ref={r} children={x} className=\"color_red\" />"},
      {"<styled.div color={on ? 'red' : 'blue'} />", R"(<div className={on ? "color_red" : "color_blue"} />)"},
      {"<styled.div color={null} title=\"t\" />", "<div title=\"t\" className=\"\" />"},
      {"<Stack gap=\"4\" />", "<div className=\"gap_4\" />"},
      // Recipe props stay for the recipe; the tag stays as written.
      {"<Button size=\"lg\" color=\"blue\">b</Button>", "<Button size=\"lg\" className=\"color_blue\">b</Button>"},
      {"<Button size=\"lg\" />", "<Button size=\"lg\" />"},
      {"<styled.div color=\"a'b\" />", "<div className=\"color_a'b\" />"},
      // Left alone: a style prop without a static value, a dynamic tag.
      {"<styled.div color={dyn} />", "<styled.div color={dyn} />"},
      {"<styled.div as={on ? 'a' : 'b'} color=\"red\" />", "<styled.div as={on ? 'a' : 'b'} color=\"red\" />"},
  };
  for (const auto& [jsx, expected] : cases) EXPECT_EQ(element(jsx), expected) << jsx;
}

// What the rewrite may replace: a member of the imported factory, a pattern
// of the jsx module, a factory component whose whole definition was read.
// Any other capitalised element keeps its tag and every prop, whatever the
// extraction records of it for the stylesheet.
TEST(JsxElements, OnlyTheSystemsOwnElementsAreRewritten) {
  struct Case {
    std::string_view above;
    std::string_view jsx;
    std::string_view expected;  // empty: left as written
  };
  const Case cases[] = {
      {"import { Avatar } from '@acme/ui';\n", "<Avatar color=\"red\" src=\"/a.png\" />", ""},
      {"const Panel = (props) => <section {...props} />;\n", "<Panel color=\"red\" />", ""},
      {"import { Stack } from '@acme/ui';\n", "<Stack gap=\"4\" />", ""},
      {"", "<Stack gap=\"4\" />", ""},
      // The jsx module exports no Box without a box pattern.
      {"import { Box } from 'ds/jsx';\n", "<Box color=\"red\" />", ""},
      {"import { styled } from 'ds/jsx';\n"
       "const Cta = styled('button', { base: { color: 'red' }, variants: { v: { a: { p: '1' } } } });\n",
       "<Cta color=\"blue\" />", ""},
      {"import { styled } from 'ds/jsx';\nimport { button } from 'ds/recipes';\nconst Button = styled('button', button);\n",
       "<Button color=\"blue\" />", ""},
      {"import { styled } from 'ds/jsx';\nconst Cta = styled(Avatar, { base: { color: 'red' } });\n",
       "<Cta p=\"1\" />", ""},
      // Not a plain tag: JSX would read `<Foo>` as a variable.
      {kJsxImports, "<styled.Foo color=\"red\" />", ""},
      {"import * as ui from 'ds/jsx';\n", "<ui.styled.p color=\"red\" />", "<p className=\"color_red\" />"},
      {"import { styled as s } from 'ds/jsx';\n", "<s.a color=\"red\" />", "<a className=\"color_red\" />"},
      {"import { Stack as Column } from 'ds/jsx';\n", "<Column gap=\"4\" />", "<div className=\"gap_4\" />"},
      {"import { styled } from 'ds/jsx';\nconst Link = styled('a', { base: { color: 'red' } });\n",
       "<Link p=\"1\" href=\"/\" />", "<a href=\"/\" className=\"color_red p_1\" />"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(element(c.jsx, {}, c.above), c.expected.empty() ? c.jsx : c.expected) << c.above << c.jsx;
  }
  // The compiled form follows the same rule.
  const std::string calls =
      "import { jsx } from 'react/jsx-runtime';\nimport { Avatar } from '@acme/ui';\nimport { Box } from 'ds/jsx';\n";
  EXPECT_EQ(element("jsx(Avatar, { color: 'red' })", {}, calls), "jsx(Avatar, { color: 'red' })");
  EXPECT_EQ(element("jsx(Box, { color: 'red' })", {}, calls), "jsx(Box, { color: 'red' })");
}

// Every prop and value of an element must come out as the runtime renders
// it, or the element stays for the runtime.
TEST(JsxElements, ElementsWhosePropsTheRewriteWouldLoseStay) {
  const std::string_view cases[] = {
      // A constant's props the extraction keeps only in part.
      "<styled.div {...rest} />",
      "<styled.div {...rest} p=\"1\" />",
      // A run-time value among static ones inside a css prop.
      "<styled.span css={{ zIndex: n, fontSize: '14px' }} />",
      // A plain spread may bring any prop, the one set beside it too.
      "<styled.div {...props} color=\"red\" />",
      // The factories join class props with cx, which drops what is not a string.
      "<styled.div color=\"red\" className={[x, y]} />",
      "<styled.div color=\"red\" className={{ on: x }} />",
      // Props the factory renames or reads itself, or reads otherwise than
      // the extraction does.
      "<styled.div color=\"red\" unstyled />",
      "<styled.div color=\"red\" htmlWidth=\"4\" />",
      "<styled.div base=\"red\" />",
      "<styled.div labelCss={{ color: 'red' }} />",
      "<Stack gap=\"4\" labelCss={{ color: 'red' }} />",
      "<styled.div {...(on ? { labelCss: { color: 'red' } } : { color: 'red' })} />",
      // Two props for one property.
      "<styled.div m=\"1\" margin=\"2\" />",
  };
  const std::string above = std::string(kJsxImports) + "const rest = { title: 'x', color: 'red' };\n";
  for (std::string_view jsx : cases) EXPECT_EQ(element(jsx, {}, above), jsx) << jsx;

  // The factory merges a component's base and default props under the
  // element's own props as layers, where an undefined or null prop keeps
  // the layer below and objects merge deeply.
  const std::string link = std::string(kJsxImports) +
                           "const Link = styled('a', { base: { color: 'red', _hover: { p: '1' } } }, "
                           "{ defaultProps: { m: '1' } });\n";
  for (std::string_view jsx : {"<Link color={k} />", "<Link color={undefined} />", "<Link m={undefined} />",
                               "<Link color=\"blue\" {...(on ? { color: 'red' } : { color: 'blue' })} />",
                               "<Link _hover={{ color: on ? 'red' : 'blue' }} />", "<Link margin=\"2\" />"}) {
    EXPECT_EQ(element(jsx, {}, link), jsx) << jsx;
  }
  EXPECT_EQ(element("<Link p=\"2\" />", {}, link), "<a className=\"color_red m_1 p_2 hover:p_1\" />");

  // In the minimal mode a spread's props and a default prop reach the element.
  const system::System& minimal = system_with(R"("jsxStyleProps": "minimal")");
  EXPECT_EQ(element("<styled.div {...rest} css={{ p: '1' }} />", {}, above, &minimal),
            "<styled.div {...rest} css={{ p: '1' }} />");
  EXPECT_EQ(element("<styled.div color=\"red\" css={{ p: '1' }} />", {}, above, &minimal),
            "<div color=\"red\" className=\"p_1\" />");
  const std::string defaults = std::string(kJsxImports) +
                               "const Link = styled('a', { base: { p: '1' } }, { defaultProps: { color: 'red' } });\n";
  EXPECT_EQ(element("<Link />", {}, defaults, &minimal), "<Link />");
  EXPECT_EQ(element("<Link />", {}, defaults), "<a className=\"color_red p_1\" />");
  // The css prop is style in every mode, for the runtime and the stylesheet.
  const system::System& none = system_with(R"("jsxStyleProps": "none")");
  EXPECT_EQ(element("<styled.div css={{ color: 'red' }} />", {}, above, &none), "<div className=\"color_red\" />");
  // There a pattern element passes its own style as the css prop, in place
  // of the one given to it.
  EXPECT_EQ(element("<Stack gap=\"4\" title=\"t\" />", {}, above, &none), "<div title=\"t\" className=\"gap_4\" />");
  for (std::string_view jsx : {"<Stack css={{ color: 'red' }} />", "<Stack gap={on ? '1' : '4'} css={{ color: 'red' }} />"}) {
    EXPECT_EQ(element(jsx, {}, above, &none), jsx) << jsx;
  }
}

TEST(JsxElements, ARecipeElementKeepsWhatItsClassExpressionUses) {
  const TransformResult r = run(
      "import { cx } from 'ds/css';\nimport { Button } from 'ds/jsx';\n"
      "export const x = <Button className={cx('own')} color=\"blue\" />;\n");
  EXPECT_EQ(r.code,
            "import { cx } from 'ds/css';\nimport { Button } from 'ds/jsx';\n"
            "export const x = <Button className={(cx('own') || \"\") + \" color_blue\"} />;\n");
}

TEST(JsxElements, TheTagFollowsAs) {
  EXPECT_EQ(element("<styled.div as=\"span\" color=\"red\" />"), "<span className=\"color_red\" />");
  EXPECT_EQ(element("<styled.div as=\"my-el\" color=\"red\" />"), "<my-el className=\"color_red\" />");
  EXPECT_EQ(element("<styled.div as={Link} color=\"red\">x</styled.div>"), "<Link className=\"color_red\">x</Link>");
  // A text JSX would not read back as the same tag, and a lower-case name
  // JSX would read as a tag, stay for the runtime.
  for (std::string_view jsx : {"<styled.div as=\"x y\" color=\"red\" />", "<styled.div as=\"a>b\" color=\"red\" />",
                               "<styled.div as=\"Foo\" color=\"red\" />", "<styled.div as=\"a.b\" color=\"red\" />",
                               "<styled.div as={tag} color=\"red\">x</styled.div>"}) {
    EXPECT_EQ(element(jsx), jsx);
  }
}

TEST(JsxElements, ClassesMergeWithTheExistingClass) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<styled.div color=\"red\" className=\"own\" />", "<div className=\"own color_red\" />"},
      // An expression that may be undefined is guarded.
      {"<styled.div color=\"red\" className={cls} />", R"(<div className={(cls || "") + " color_red"} />)"},
      {"<styled.div color=\"red\" className={a ? 'x' : undefined} />",
       R"(<div className={((a ? 'x' : undefined) || "") + " color_red"} />)"},
      {"<styled.div color={on ? 'red' : 'blue'} className=\"own\" />",
       R"(<div className={"own" + " " + (on ? "color_red" : "color_blue")} />)"},
      {"<styled.div className={clsx(a)} color=\"red\" />", "<styled.div className={clsx(a)} color=\"red\" />"},
      {"<styled.div className={`a ${b}`} color=\"red\" />", "<styled.div className={`a ${b}`} color=\"red\" />"},
  };
  for (const auto& [jsx, expected] : cases) EXPECT_EQ(element(jsx), expected) << jsx;
  TransformOptions helper;
  helper.helper_cx = HelperCx::True;
  EXPECT_EQ(element("<styled.div color=\"red\" className={cls} />", helper),
            R"(<div className={__pcx(cls, "color_red")} />)");
}

TEST(JsxElements, ConditionalSpreadsReceiveTheClass) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"<styled.div {...(on ? { color: 'red' } : { color: 'blue' })} />",
       R"(<div className={on ? "color_red" : "color_blue"} />)"},
      {"<styled.div {...(on ? { color: 'red', onClick: go } : { color: 'blue' })} />",
       R"(<div {...(on ? { onClick: go, className: "color_red" } : { className: "color_blue" })} />)"},
      {"<styled.div {...(on && { color: 'red', title: 'x' })} />",
       R"(<div {...(on ? { title: 'x', className: "color_red" } : { className: "" })} />)"},
      // Two spreads that both keep properties, a plain spread beside one.
      {"<styled.div {...(a ? { color: 'red', id: 'a' } : {})} {...(b ? { p: '1', id: 'b' } : {})} />",
       "<styled.div {...(a ? { color: 'red', id: 'a' } : {})} {...(b ? { p: '1', id: 'b' } : {})} />"},
      {"<styled.div {...rest} {...(on ? { color: 'red' } : {})} />",
       "<styled.div {...rest} {...(on ? { color: 'red' } : {})} />"},
  };
  for (const auto& [jsx, expected] : cases) EXPECT_EQ(element(jsx), expected) << jsx;
}

TEST(JsxElements, CompiledElementCalls) {
  const TransformResult r =
      run("import { jsx } from 'react/jsx-runtime';\nimport { styled, Stack, Button } from 'ds/jsx';\n"
          "const rest = { title: 'x', color: 'red' };\n"
          "const a = jsx(styled.div, { color: 'red', onClick: go, children: 'x' });\n"
          "const b = jsx(Stack, { gap: '4', className: 'own' }, 'key');\n"
          "const c = jsx(styled.div, props);\n"
          "const d = jsx(styled.div, { as: \"a'b\", color: 'red' });\n"
          "const e = jsx(Button, { size: 'lg', color: 'blue' });\n"
          "const f = jsx(styled.div, { ...rest, color: 'red' });\n");
  EXPECT_EQ(r.code,
            "import { jsx } from 'react/jsx-runtime';\nimport { styled, Button } from 'ds/jsx';\n"
            "const rest = { title: 'x', color: 'red' };\n"
            "const a = jsx('div', { onClick: go, children: 'x', className: 'color_red' });\n"
            "const b = jsx('div', { className: 'own gap_4' }, 'key');\n"
            "const c = jsx(styled.div, props);\n"
            "const d = jsx('a\\'b', { className: 'color_red' });\n"
            "const e = jsx(Button, { size: 'lg', className: 'color_blue' });\n"
            "const f = jsx(styled.div, { ...rest, color: 'red' });\n");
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
