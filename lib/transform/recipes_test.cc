// Recipe definitions (cva, sva) and their raw usages, configured recipes and
// slot recipes, pattern calls and token references.
#include <gtest/gtest.h>

#include "lib/transform/test_support.h"

namespace korvo::transform::testing {
namespace {

TEST(RecipeDefinitions, BindingUsesChooseTheWrapper) {
  const TransformResult r =
      run("import { cva } from 'ds/css';\n"
          "cva({ base: { color: 'red' }, variants: { size: { sm: { p: '1' }, lg: { p: '4' } } } });\n"
          "const bare = cva({ base: { color: 'red' } });\n"
          "const memo = cva({ variants: { size: { sm: { p: '1' }, '2xl': { p: '4' }, true: { m: '1' } } },"
          " compoundVariants: [{ size: ['sm', 'lg'], css: { color: 'blue' } }], defaultVariants: { size: 'sm', tone: 1 } });\n"
          "export const a = memo({ size: 'sm' });\n");
  EXPECT_EQ(
      r.code,
      "import { cx as __pcx, attachRecipe as __pr, memoRecipe as __pm } from '@korvocss-internal/css';\n"
      // Bound to nothing: the configuration stays for the metadata.
      "/* @__PURE__ */ __pr((p = {}) => { p ??= {}; const _p0 = p[\"size\"], v0 = _p0 === void 0 ? void 0 : _p0;"
      " return __pcx('color_red', { sm: \"p_1\", lg: \"p_4\" }[v0]); }, { base: { color: 'red' }, variants: { size:"
      " { sm: { p: '1' }, lg: { p: '4' } } } }, [\"size\"], { size: [\"sm\", \"lg\"] });\n"
      // Bound and never used: the bare function.
      "const bare = (p = {}) => 'color_red';\n"
      // Bound and called, with variants: memoised.
      "const memo = /* @__PURE__ */ __pm((p = {}) => { p ??= {}; const _p0 = p[\"size\"], v0 = _p0 === void 0 ?"
      " 'sm' : _p0; const _p1 = p[\"tone\"], v1 = _p1 === void 0 ? 1 : _p1; return __pcx({ sm: \"p_1\", '2xl':"
      " \"p_4\", true: \"m_1\" }[v0], (String(v0) === 'sm' || String(v0) === 'lg') && \"color_blue\"); }, { size: [\"sm\", \"2xl\","
      " \"true\"] }, 1);\n"
      "export const a = memo({ size: 'sm' });\n");
  EXPECT_TRUE(r.needs_cx && r.needs_attach_recipe && r.needs_memo_recipe);
}

TEST(RecipeDefinitions, DefinitionsThatCannotBeBuiltStay) {
  const std::string_view sources[] = {
      // A compound variant naming no variant.
      "const r = cva({ variants: { size: { sm: {} } }, compoundVariants: [{ tone: 'x', css: { m: '1' } }] });",
      // A raw usage with a dynamic argument keeps the definition and the usage.
      "const r = cva({ base: { color: 'red' }, variants: { size: { sm: { p: '1' } } } });\n"
      "const a = r.raw({ size: 'sm' });\nconst b = r.raw(dyn);",
      "const r = cva(config);",
      // The runtime reads a base under "base" only.
      "const r = cva({ color: 'red' });",
      // Pieces that can apply together and touch one property: the merge
      // keeps one of them, which the runtime picks by where each stands.
      "const r = cva({ base: { color: 'red' }, variants: { tone: { green: { color: 'green' } } } });",
      "const r = cva({ variants: { size: { sm: { m: '1' } } }, compoundVariants: [{ size: 'sm', css: { margin: '2' } }] });",
      "const r = cva({ variants: { a: { x: { color: 'red' } }, b: { y: { color: 'blue' } } } });",
      "const r = cva({ base: { fontSize: '1px' }, variants: { s: { x: { fontSize: { md: '2px' } } } } });",
      "const r = cva({ compoundVariants: [{ css: { _hover: { color: 'red' } } }, { css: { _hover: { m: '1' } } }] });",
      // A choice anywhere but in the base, a value known only at run time, an
      // option name that static values would read with other white space.
      "const r = cva({ variants: { size: { sm: { p: on && '1' } } } });",
      "const r = cva({ base: { color: c }, variants: { size: { sm: { p: '1' } } } });",
      "const r = cva({ variants: { tone: { 'a  b': { color: 'red' } } }, defaultVariants: { tone: 'a  b' } });",
  };
  for (std::string_view body : sources) {
    const std::string source = "import { cva } from 'ds/css';\n" + std::string(body) + "\n";
    const TransformResult r = run(source);
    EXPECT_EQ(r.code, source);
    EXPECT_TRUE(r.bailed);
  }
}

TEST(RecipeDefinitions, RawUsagesBecomeTheirStyles) {
  EXPECT_EQ(run("import { cva } from 'ds/css';\n"
                "const r = cva({ base: { color: 'red' }, variants: { size: { sm: { p: '1' }, lg: { p: '4' } } } });\n"
                "r.raw({ size: 'lg' });\nconst b = r.raw();\n")
                .code,
            "import { cx as __pcx } from '@korvocss-internal/css';\n"
            "const r = (p = {}) => { p ??= {}; const _p0 = p[\"size\"], v0 = _p0 === void 0 ? void 0 : _p0; return "
            "__pcx('color_red', { sm: \"p_1\", lg: \"p_4\" }[v0]); };\n"
            "({\"color\":\"red\",\"padding\":\"4\"});\nconst b = {\"color\":\"red\"};\n");
}

TEST(RecipeDefinitions, ConditionalBasesAreLowered) {
  EXPECT_EQ(run("import { cva } from 'ds/css';\n"
                "const r = cva({ base: { color: on ? 'red' : 'blue' }, variants: { size: { sm: { p: '1' } } } });\n")
                .code,
            "import { cx as __pcx } from '@korvocss-internal/css';\n"
            "const r = (p = {}) => { p ??= {}; const _p0 = p[\"size\"], v0 = _p0 === void 0 ? void 0 : _p0; return "
            "__pcx(on ? \"color_red\" : \"color_blue\", { sm: \"p_1\" }[v0]); };\n");
}

TEST(RecipeDefinitions, WithoutTheJoinHelperOnlyFunctionsThatNeedNoneAreWritten) {
  TransformOptions no_helper;
  no_helper.helper_cx = HelperCx::False;
  const std::string source =
      "import { cva } from 'ds/css';\n"
      "export const x = cva({ base: { color: 'red' }, variants: { size: { sm: { p: '1' } } } });\n"
      "const y = cva({ base: { color: 'red' } });\n";
  const TransformResult r = run(source, no_helper);
  EXPECT_EQ(r.code,
            "import { cva } from 'ds/css';\n"
            "export const x = cva({ base: { color: 'red' }, variants: { size: { sm: { p: '1' } } } });\n"
            "const y = (p = {}) => 'color_red';\n");
  EXPECT_FALSE(r.needs_cx);
}

TEST(RecipeDefinitions, SlotRecipes) {
  EXPECT_EQ(
      run("import { sva } from 'ds/css';\n"
          "export const card = sva({ slots: ['root', 'title'], base: { root: { p: '1' }, title: { color: 'red' } },"
          " variants: { tone: { warm: { root: { bg: 'red' } }, cool: { title: { bg: 'blue' } } } },"
          " defaultVariants: { tone: 'warm' } });\n"
          "const none = sva({ slots: [] });\n"
          "const named = sva({ className: 'crd', slots: ['root'], base: { root: { p: '2' } } });\n")
          .code,
      "import { cx as __pcx, attachRecipe as __pr } from '@korvocss-internal/css';\n"
      "export const card = /* @__PURE__ */ __pr((p = {}) => { p ??= {}; const _p0 = p[\"tone\"], v0 = _p0 === void 0 ?"
      " 'warm' : _p0; return { root: __pcx(\"p_1\", { warm: \"bg_red\" }[v0]), title: __pcx(\"color_red\", { cool:"
      " \"bg_blue\" }[v0]) }; }, { slots: ['root', 'title'], base: { root: { p: '1' }, title: { color: 'red' } },"
      " variants: { tone: { warm: { root: { bg: 'red' } }, cool: { title: { bg: 'blue' } } } }, defaultVariants: {"
      " tone: 'warm' } }, [\"tone\"], { tone: [\"warm\", \"cool\"] }, {});\n"
      "const none = (p = {}) => ({});\n"
      "const named = (p = {}) => ({ root: __pcx(\"p_2\", \"crd__root\") });\n");
}

TEST(ConfiguredRecipes, StaticAndConditionalCalls) {
  EXPECT_EQ(run("import { button, card } from 'ds/recipes';\n"
                "const a = button();\nconst b = button({ tone: 'ghost' });\n"
                "button({ tone: 'ghost' }).split(' ');\nconst k = card();\nconst h = button(x);\n")
                .code,
            "import { button } from 'ds/recipes';\n"
            "const a = \"button button--size_sm\";\nconst b = \"button button--size_sm button--tone_ghost\";\n"
            "\"button button--size_sm button--tone_ghost\".split(' ');\n"
            "const k = { root: \"card__root\", title: \"card__title\" };\nconst h = button(x);\n");
}

TEST(Patterns, CallsBecomeTheirClasses) {
  EXPECT_EQ(
      run("import { stack } from 'ds/patterns';\nconst a = stack();\nconst b = stack({ gap: '4' });\n"
          "const c = stack({ gap: g });\nconst d = stack.raw({ gap: '1' });\n"
          // A choice would give the classes of both branches at once.
          "const e = stack({ gap: on ? '1' : '4' });\nconst f = stack({ gap: on && '4' });\n"
          "const g = stack.raw({ gap: on ? '1' : '4' });\n")
          .code,
      "import { stack } from 'ds/patterns';\nconst a = \"gap_2\";\nconst b = \"gap_4\";\nconst c = stack({ gap: g });\n"
      "const d = {\"gap\":\"1\"};\nconst e = stack({ gap: on ? '1' : '4' });\nconst f = stack({ gap: on && '4' });\n"
      "const g = stack.raw({ gap: on ? '1' : '4' });\n");
}

TEST(RawCalls, CssAndRecipeRawCalls) {
  EXPECT_EQ(
      run("import { css } from 'ds/css';\nimport { button } from 'ds/recipes';\n"
          "const a = css.raw({ color: 'red' });\ncss.raw({ color: 'red' });\n"
          "const s = { color: 'blue', _hover: { color: 'red' } };\nconst b = css.raw(s);\n"
          "const c = css.raw(s, { color: on ? 'red' : 'blue' });\nconst d = button.raw({ size: 'lg' });\n")
          .code,
      "import { css } from 'ds/css';\nconst a = { color: 'red' };\n({ color: 'red' });\n"
      "const s = { color: 'blue', _hover: { color: 'red' } };\nconst b = {\"color\":\"blue\",\"_hover\":{\"color\":\"red\"}};\n"
      "const c = css.raw(s, { color: on ? 'red' : 'blue' });\nconst d = { size: 'lg' };\n");
}

TEST(TokenReferences, BecomeTheirValues) {
  EXPECT_EQ(
      run("import { token } from 'ds/tokens';\nimport { css } from 'ds/css';\n"
          "const a = token('colors.red');\nconst b = token.var('colors.blue');\nconst c = token('nope');\n"
          "const d = css({ color: token('colors.red') });\n")
          .code,
      // The unknown token keeps its call, and so its import.
      "import { token } from 'ds/tokens';\n"
      "const a = \"#f00\";\nconst b = \"var(--colors-blue)\";\nconst c = token('nope');\nconst d = \"color_#f00\";\n");
}

}  // namespace
}  // namespace korvo::transform::testing
