/*
 * Checks the printed type module bodies by searching their text for exact fragments, with no
 * TypeScript compiler involved. The JSX tests call one body builder with different frameworks and
 * names, first for what the frameworks share and then for where they differ. The token and
 * register tests build small category lists by hand and compare the resulting aliases, interfaces
 * and escapes. The tests share no state, so they can run in any order.
 */
#include "lib/codegen/artifacts/type_modules.h"

#include <gtest/gtest.h>

namespace korvo::codegen {
namespace {

using config::JsxFrameworkKind;

// The match is literal, so spaces, line breaks and quotes in a needle must agree with the printed
// text.
bool has(const std::string& text, std::string_view needle) { return text.find(needle) != std::string::npos; }

TEST(TypeModules, JsxPlaceholdersAreFilledPerFramework) {
  for (JsxFrameworkKind kind :
       {JsxFrameworkKind::kReact, JsxFrameworkKind::kPreact, JsxFrameworkKind::kSolid, JsxFrameworkKind::kVue}) {
    const std::string text = jsx_types_body(kind, "StyledComponent", "Styled", "HTMLStyledProps");
    // The expectations below do not name the framework, so a failure in this loop is told apart by
    // the enum number in the trace.
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_FALSE(has(text, "__COMPONENT__") || has(text, "__UPPER__") || has(text, "__HTML_PROPS__"));
    EXPECT_TRUE(has(text, "export type Styled = JsxFactory & JsxElements"));
    EXPECT_TRUE(has(text, "export type HTMLStyledProps<T extends ElementType> = JsxHTMLProps<"));
    EXPECT_TRUE(has(text, "export type StyledVariantProps<T extends StyledComponent<any, any>>"));
    // The explanatory comment is part of the generated text and has to survive in these four
    // bodies.
    EXPECT_TRUE(has(text, "// Filters the few forwarded keys; a nested conditional here hits TS2590"));
  }
  // A custom framework yields an empty body whatever names are passed.
  EXPECT_EQ(jsx_types_body(JsxFrameworkKind::kCustom, "A", "B", "C"), "");
}

TEST(TypeModules, FrameworkDifferences) {
  const std::string react = jsx_types_body(JsxFrameworkKind::kReact, "StyledComponent", "Styled", "HTMLStyledProps");
  EXPECT_TRUE(has(react,
                  "export type StyledComponentProps<T extends ElementType, P extends AnyProps = {}> = "
                  "JsxHTMLProps<\n  BaseComponentProps<T>,\n  Assign<JsxStyleProps, P>\n>"));
  EXPECT_TRUE(has(react,
                  "export interface StyledComponent<T extends ElementType, P extends AnyProps = {}> {\n"
                  "  (props: StyledComponentProps<T, P>): JSX.Element"));
  EXPECT_TRUE(has(react, "? StyledComponent<A, Assign<B, P>>"));

  const std::string preact = jsx_types_body(JsxFrameworkKind::kPreact, "C", "U", "H");
  EXPECT_TRUE(preact.starts_with("export type ElementType = JSX.ElementType"));
  // The newline in the needle pins the end of the line: a type that went on after DataAttrs would
  // not match. Solid, below, wraps the same type in MaybeAccessor.
  EXPECT_TRUE(has(preact, "defaultProps?: Partial<TProps> & DataAttrs\n"));
  EXPECT_TRUE(has(preact, "? C<A, Pretty<DistributiveUnion<P, B>>>"));
  // React's StyledComponentProps is the component name plus "Props". With the component named "C"
  // that would read CProps, and the preact body has no such name.
  EXPECT_FALSE(has(preact, "CProps"));

  const std::string solid = jsx_types_body(JsxFrameworkKind::kSolid, "C", "U", "H");
  EXPECT_TRUE(has(solid, "export type MaybeAccessor<T> = T | Accessor<T>"));
  EXPECT_TRUE(has(solid, "defaultProps?: MaybeAccessor<Partial<TProps> & DataAttrs>\n"));

  const std::string vue = jsx_types_body(JsxFrameworkKind::kVue, "C", "U", "H");
  EXPECT_TRUE(has(vue, "'onUpdate:modelValue'?: (value: any) => void"));
  EXPECT_TRUE(has(vue, "[K in IntrinsicElement]: C<K, {}>"));
  EXPECT_TRUE(has(vue, "extends FunctionalComponent<JsxHTMLProps<ComponentProps<T> & UnstyledProps & AsProps"));
}

TEST(TypeModules, TokensWithAndWithoutCategories) {
  // One category has tokens and a plain name; the other has no tokens and a hyphenated name. The
  // first becomes the union "red" | "brand.500", the second widens to string, and "font-sizes"
  // needs quotes as an interface key because it is not an identifier.
  const std::vector<TokenCategoryTypes> categories = {{"colors", "ColorToken", {"red", "brand.500"}},
                                                      {"font-sizes", "FontSizeToken", {}}};
  const std::vector<std::string> palettes = {"red"};
  const std::string text = tokens_types_body(categories, palettes);
  EXPECT_TRUE(has(text, "export type ColorToken = Registered<\"ColorToken\", \"red\" | \"brand.500\">\n\n"));
  EXPECT_TRUE(has(text, "export type FontSizeToken = Registered<\"FontSizeToken\", string>"));
  EXPECT_TRUE(has(text, "interface LocalTokens {\n  colors: ColorToken\n  \"font-sizes\": FontSizeToken\n}"));
  EXPECT_TRUE(has(text, "`colors.${ColorToken}` | `font-sizes.${FontSizeToken}`"));
  EXPECT_TRUE(has(text, "Registered<\"ColorOpacityModifier\", `${number}`>"));  // no opacity category
  EXPECT_TRUE(has(text, "Registered<\"ColorOpacityToken\", `colors.${ColorToken}/${ColorOpacityModifier}`>"));
  EXPECT_TRUE(has(text, "Registered<\"ColorPalette\", \"red\">"));

  // With no input the aliases still exist but fall back: Token and ColorPalette to string,
  // ColorOpacityToken to never. LocalTokens becomes an empty interface.
  const std::string empty = tokens_types_body({}, {});
  EXPECT_TRUE(empty.starts_with("export type Token = Registered<\"Token\", string>\n\n"));
  EXPECT_TRUE(has(empty, "Registered<\"ColorOpacityToken\", never>"));
  EXPECT_TRUE(has(empty, "interface LocalTokens {}\n\nexport interface Tokens extends"));
  EXPECT_TRUE(has(empty, "Registered<\"ColorPalette\", string>"));

  // A category name cannot break out of the template literal type.
  const std::vector<TokenCategoryTypes> odd = {{"a`${b}", "OddToken", {}}};
  // In the printed type the backtick and the ${ of the name each gain one backslash; the C++
  // literal doubles them.
  EXPECT_TRUE(has(tokens_types_body(odd, {}), "`a\\`\\${b}.${OddToken}`"));
}

TEST(TypeModules, RegisterListsTheSystemAndTheDesignSystemModule) {
  const std::vector<TokenCategoryTypes> categories = {{"colors", "ColorToken", {}}};
  const std::string text = register_types_body(categories, std::nullopt);
  // The nine fixed names come first and the category types follow. The closing brace in the needle
  // proves that nothing comes after ColorToken.
  EXPECT_TRUE(has(text,
                  "export interface KorvoSystem {\n  Conditions: Conditions\n  Breakpoints: Breakpoints\n"
                  "  ContainerName: ContainerName\n  SystemProperties: SystemProperties\n  Tokens: Tokens\n"
                  "  Token: Token\n  ColorOpacityModifier: ColorOpacityModifier\n"
                  "  ColorOpacityToken: ColorOpacityToken\n  ColorPalette: ColorPalette\n"
                  "  ColorToken: ColorToken\n}"));
  EXPECT_FALSE(has(text, "declare module"));
  // The quote in the module name must be escaped in both places it is printed, the import and the
  // module declaration.
  const std::string with = register_types_body({}, std::string("my\"ds"));
  EXPECT_TRUE(has(with,
                  "import type {} from \"my\\\"ds/types\"\n\ndeclare module \"my\\\"ds/types\" {\n"
                  "  interface Register {\n    system: KorvoSystem\n  }\n}"));
}

}  // namespace
}  // namespace korvo::codegen
