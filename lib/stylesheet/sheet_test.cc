/*
 * Feeds small JSON configurations and hand-made atoms through emit_css and compares the resulting
 * CSS text, layer ranges and diagnostics with exact expectations. A test fills a SheetFixture,
 * adds atoms, recipes or keyframes to it, and takes inputs() only afterwards, because the inputs
 * borrow what the fixture holds. body_of then cuts one layer out by its range, and unsafe_messages
 * picks out the warnings about refused text. The last test goes around emit_css and drives
 * write_token_variable_rules with a SheetWriter of its own. Tests share nothing but the constant
 * configurations, so their order does not matter.
 */
#include "lib/stylesheet/sheet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/stylesheet/css_validity_testing.h"
#include "lib/stylesheet/outputs.h"
#include "lib/stylesheet/sections.h"
#include "lib/stylesheet/sheet_testing.h"

namespace korvo::stylesheet {
namespace {

using testing::codes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::json_of;
using ::testing::Not;
using testing::SheetFixture;
using testing::str_atom;

// The breakpoints list `md` before `sm`, so a test that expects 30rem before 48rem shows that
// widths are sorted rather than copied in configuration order. The shorthand `p` is what turns a
// `padding` atom into a class such as `p_4`, while `color` has none and keeps its full name, as in
// `color_red.500`.
constexpr std::string_view kConfig = R"({
  "conditions": {"hover": "&:hover", "dark": ".dark &", "before": "&::before"},
  "theme": {
    "breakpoints": {"md": "48rem", "sm": "30rem"},
    "tokens": {"colors": {"red": {"500": {"value": "#f00"}}, "blue": {"value": "{colors.red.500}"}},
               "spacing": {"4": {"value": "1rem"}}}
  },
  "utilities": {
    "color": {"values": "colors"},
    "padding": {"values": "spacing", "shorthand": "p"}
  }
})";

// Cuts out the bytes from start up to, but not including, end, so a range of 10 to 25 gives 15
// bytes. The offsets count bytes, not characters, which matters because the base layer holds a
// four-byte emoji. The slice includes the `@layer` line and the closing brace with its line break.
// A layer that was not written gives "<absent>", which no expected block can equal by accident,
// and the optional is tested before it is read.
std::string body_of(const CssOutput& out, CascadeLayer layer) {
  const auto& range = out.layer_ranges[static_cast<size_t>(layer)];
  if (!range) return "<absent>";
  return out.css.substr(range->start, range->end - range->start);
}

// The three statements at the head fix the cascade order before any block appears, since CSS ranks
// layers by their first mention. They name the recipe sublayers even though this sheet has no
// recipes.
TEST(WriteSheet, HeadDeclaresLayersAndRangesCoverEachBlock) {
  SheetFixture f(kConfig);
  f.atoms.push_back(str_atom("color", "red.500"));
  // The first argument asks for minified output and the second for the layer declaration; the
  // tests that call options() with no arguments get neither.
  CssOutput out = emit_css(f.inputs(), testing::options(false, true));
  EXPECT_VALID_CSS(out.css);
  EXPECT_TRUE(
      out.css.starts_with("@layer reset, base, tokens, recipes, utilities;\n"
                          "@layer recipes { @layer base, slots, variants, compound_variants; }\n"
                          "@layer recipes.slots { @layer base, variants, compound_variants; }\n"
                          "@layer base {\n"
                          "  :root {\n"
                          "    --made-with-korvo: '\xF0\x9F\x8E\xA8';\n"
                          "  }\n"
                          "}\n"))
      << out.css;
  // Without `preflight` the reset layer has nothing to write, and without recipe groups neither
  // does the recipes layer. Both must have no range at all, although the head statement still
  // names them.
  EXPECT_EQ(body_of(out, CascadeLayer::Reset), "<absent>");
  EXPECT_EQ(body_of(out, CascadeLayer::Recipes), "<absent>");
  EXPECT_EQ(body_of(out, CascadeLayer::Utilities),
            "@layer utilities {\n  .color_red\\.500 {\n    color: var(--colors-red-500);\n  }\n}\n");
  EXPECT_TRUE(body_of(out, CascadeLayer::Tokens).starts_with("@layer tokens {\n  :where(:root, :host) {\n"));
  EXPECT_FALSE(out.source_map.has_value());
}

// With `preflight` set, the reset block is the first one after the statements, so the expected
// prefix checks the joint between head and blocks. A separator left over from the pretty form
// would show up there.
TEST(WriteSheet, MinifiedHeadRunsStraightIntoTheFirstBlock) {
  SheetFixture f(R"({"preflight": true})");
  CssOutput out = emit_css(f.inputs(), testing::options(true, true));
  EXPECT_VALID_CSS(out.css);
  EXPECT_TRUE(
      out.css.starts_with("@layer reset, base, tokens, recipes, utilities;"
                          "@layer recipes{@layer base, slots, variants, compound_variants;}"
                          "@layer recipes.slots{@layer base, variants, compound_variants;}"
                          "@layer reset{html, :host{line-height:1.5;"))
      << out.css;
  EXPECT_THAT(out.css, HasSubstr("hr{height:0px;color:inherit;border-top-width:1px;}"));
  // Checked over the whole sheet rather than its head, so a stray line break in any layer fails
  // the test.
  EXPECT_THAT(out.css, Not(HasSubstr("\n")));
}

// Even an empty configuration writes the base layer, because of its `:root` marker. Starting
// directly with that block proves that neither the layer order nor the recipe sublayers were
// declared ahead of it.
TEST(WriteSheet, NoDeclarationAndNoRecipesWritesNoSublayerStatements) {
  SheetFixture f("{}");
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_TRUE(out.css.starts_with("@layer base {")) << out.css;
  EXPECT_VALID_CSS(out.css);
}

// The atoms are added in scrambled order, so the expected order can only come from sorting. The
// plain and `:hover` atoms have the same declaration and share one rule, while `::before` keeps a
// rule of its own although its declaration is the same too. The media rules come last, 30rem
// before 48rem, so that on a wide screen, where both match, the larger breakpoint is the later one
// and wins.
TEST(WriteSheet, UtilitiesFollowTheConditionOrder) {
  SheetFixture f(kConfig);
  f.atoms.push_back(str_atom("padding", "4", {"md"}));
  f.atoms.push_back(str_atom("color", "red.500", {"_before"}));
  f.atoms.push_back(str_atom("padding", "4", {"sm"}));
  f.atoms.push_back(str_atom("color", "red.500", {"_hover"}));
  f.atoms.push_back(str_atom("color", "red.500"));
  f.atoms.push_back(str_atom("color", "red.500"));  // a repeat is written once
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  EXPECT_EQ(body_of(out, CascadeLayer::Utilities),
            "@layer utilities {\n"
            "  .color_red\\.500, .hover\\:color_red\\.500:hover {\n"
            "    color: var(--colors-red-500);\n"
            "  }\n"
            "  .before\\:color_red\\.500::before {\n"
            "    color: var(--colors-red-500);\n"
            "  }\n"
            "  @media (width >= 30rem) {\n"
            "    .sm\\:p_4 {\n"
            "      padding: var(--spacing-4);\n"
            "    }\n"
            "  }\n"
            "  @media (width >= 48rem) {\n"
            "    .md\\:p_4 {\n"
            "      padding: var(--spacing-4);\n"
            "    }\n"
            "  }\n"
            "}\n");
}

// The first two lists hold the same conditions in opposite order, so the rule must survive
// whichever one is met first. The third mixes a pseudo-class, a breakpoint and a parent selector.
TEST(UtilitiesLayer, AnAtomUnderConditionsNoOtherAtomUsesKeepsItsRule) {
  // Each atom alone, so that no earlier atom has resolved its conditions.
  for (const auto& conditions :
       {std::initializer_list<std::string>{"md", "_dark"}, {"_dark", "md"}, {"_hover", "sm", "_dark"}}) {
    SheetFixture f(kConfig);
    f.atoms.push_back(str_atom("padding", "4", conditions));
    CssOutput out = emit_css(f.inputs(), testing::options());
    EXPECT_VALID_CSS(out.css);
    // Only the declaration is checked, not the selector or the nesting around it. The three lists
    // begin with different conditions, so the printed first one tells which case failed.
    EXPECT_THAT(body_of(out, CascadeLayer::Utilities), HasSubstr("padding: var(--spacing-4);")) << *conditions.begin();
  }
}

TEST(BaseLayer, GlobalCssVarsFontFacesAndPositionTry) {
  // The raw string needs the delimiter `j` because the JSON holds `)"`, which would end a plain
  // raw literal. The values cover number handling: `margin` 0 and `lineHeight` 1.5 stay bare,
  // while `fontSize` 18 becomes 18px. `inherits` appears as the text "false" and as a real
  // boolean, and both are accepted. The "x" in the `Inter` list is no object and yields no font
  // face.
  SheetFixture f(R"j({
    "conditions": {"hover": "&:hover"},
    "theme": {"breakpoints": {"md": "48rem"}},
    "globalCss": {"body": {"margin": 0, "color": "red", "_hover": {"color": "blue"}, "& > p": {"lineHeight": 1.5}},
                  "md": {"html": {"fontSize": 18}}},
    "globalVars": {"--brand": "#123", "--size": {"syntax": "<length>", "inherits": "false", "initialValue": "0px"},
                   "--any": {"syntax": "*", "inherits": true}, "--bad": {"syntax": "<color>", "inherits": "yes"}},
    "optimize": {"propertyFallback": true},
    "globalFontface": {"Inter": [{"src": "url(a.woff2)", "fontWeight": "firstThatWorks(400, bold, normal)"}, "x"]}
  })j");
  f.position_try.push_back(PositionTryEntry{"--pt_a", json_of(R"j({"top": 4, "left": "anchor(right)"})j")});
  // A position-try entry without declarations must write no rule, so `--pt_b` is missing from the
  // expected text.
  f.position_try.push_back(PositionTryEntry{"--pt_b", json_of("{}")});
  // Registrations are written for the variables that the sheet reads or declares.
  f.atoms.push_back(str_atom("width", "var(--size)"));
  f.atoms.push_back(str_atom("--any", "1"));
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  // The whole layer is compared, so the order of its sections is fixed too: marker, global CSS,
  // plain variables, fallbacks for registered variables, registrations, font faces, position-try
  // rules. The fallback for the inheriting `--any` goes on the root, from where it is passed down,
  // while the non-inheriting `--size` is set on every element and pseudo-element. The font weights
  // come out reversed, 400 last, because a browser keeps the last declaration that it understands.
  EXPECT_EQ(body_of(out, CascadeLayer::Base),
            "@layer base {\n"
            "  :root {\n"
            "    --made-with-korvo: '\xF0\x9F\x8E\xA8';\n"
            "  }\n"
            "  body {\n"
            "    margin: 0;\n"
            "    color: red;\n"
            "  }\n"
            "  body:hover {\n"
            "    color: blue;\n"
            "  }\n"
            "  body > p {\n"
            "    line-height: 1.5;\n"
            "  }\n"
            "  @media (width >= 48rem) {\n"
            "    html {\n"
            "      font-size: 18px;\n"
            "    }\n"
            "  }\n"
            "  :where(:root, :host) {\n"
            "    --brand: #123;\n"
            "  }\n"
            "  :where(:root, :host) {\n"
            "    --any: initial;\n"
            "  }\n"
            "  *, ::before, ::after, ::backdrop {\n"
            "    --size: 0px;\n"
            "  }\n"
            "  @property --size {\n"
            "    syntax: '\\3c length>';\n"
            "    inherits: false;\n"
            "    initial-value: 0px;\n"
            "  }\n"
            "  @property --any {\n"
            "    syntax: '*';\n"
            "    inherits: true;\n"
            "  }\n"
            "  @font-face {\n"
            "    font-family: Inter;\n"
            "    src: url(a.woff2);\n"
            "    font-weight: normal;\n"
            "    font-weight: bold;\n"
            "    font-weight: 400;\n"
            "  }\n"
            "  @position-try --pt_a {\n"
            "    top: 4px;\n"
            "    left: anchor(right);\n"
            "  }\n"
            "}\n");
}

// Targets reused from the level above must equal those built from the selector
// and the whole chain: alternatives multiply in order, selectors nest inside.
TEST(BaseLayer, NestedConditionsAndSelectorsCombineEveryAlternative) {
  // `hf` has two alternatives, so each use doubles the selectors: under `.x &` it is applied twice
  // and gives 2 x 2 = 4 of them. `pr` adds no selector but wraps the rule in a media block, and
  // using it twice on one path gives two nested blocks.
  SheetFixture f(R"j({
    "conditions": {"hf": {"&:hover": "@slot", "&:focus": "@slot"}, "pr": "@media print"},
    "globalCss": {"a": {"color": "red",
      "_hf": {"color": "blue", "_pr": {"color": "green", "& b": {"_hf": {"margin": 0, "_pr": {"top": 0}}, "left": 0}}},
      ".x &": {"_hf": {"_hf": {"right": 0}}}}}
  })j");
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  // The alternatives come out with focus before hover, although the condition lists hover first.
  // Rules outside a media block are written before those inside one, and `left` on `a b` precedes
  // the `margin` nested deeper, although the source has them the other way round.
  EXPECT_EQ(body_of(out, CascadeLayer::Base),
            "@layer base {\n"
            "  :root {\n"
            "    --made-with-korvo: '\xF0\x9F\x8E\xA8';\n"
            "  }\n"
            "  a {\n"
            "    color: red;\n"
            "  }\n"
            "  a:focus, a:hover {\n"
            "    color: blue;\n"
            "  }\n"
            "  .x a:focus:focus, .x a:focus:hover, .x a:hover:focus, .x a:hover:hover {\n"
            "    right: 0;\n"
            "  }\n"
            "  @media print {\n"
            "    a:focus, a:hover {\n"
            "      color: green;\n"
            "    }\n"
            "    a:focus b, a:hover b {\n"
            "      left: 0;\n"
            "    }\n"
            "    a:focus b:focus, a:focus b:hover, a:hover b:focus, a:hover b:hover {\n"
            "      margin: 0;\n"
            "    }\n"
            "    @media print {\n"
            "      a:focus b:focus, a:focus b:hover, a:hover b:focus, a:hover b:hover {\n"
            "        top: 0;\n"
            "      }\n"
            "    }\n"
            "  }\n"
            "}\n");
}

// Texts from source files and the configuration must never close a rule or a layer.
TEST(BaseLayer, TextsThatWouldBreakTheSheetAreLeftOutWithAWarning) {
  // Seven texts must be refused, one warning for each: the `color` value, the selector `a{`, the
  // value of `--x`, the syntax of `--y`, the keyframes name, the atom's value and the atom's
  // condition.
  SheetFixture f(R"j({
    "globalCss": {"body": {"color": "red} body { color: blue", "margin": "0"}, "a{": {"color": "red"}},
    "globalVars": {"--x": "1;}", "--y": {"syntax": "<length>' } x {", "inherits": false, "initialValue": "0px"}},
    "theme": {"keyframes": {"spin}": {"to": {"opacity": 1}}}}
  })j");
  f.atoms.push_back(str_atom("color", "red } .x { color: blue"));
  f.atoms.push_back(str_atom("color", "red", {"@media (x) { .a"}));
  // Reads `--y` so that its registration is wanted. Without this atom the missing `@property`
  // could simply mean that nobody uses the variable, and the check on it would prove nothing.
  f.atoms.push_back(str_atom("width", "var(--y)"));
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  // "blue" occurs only inside the refused texts, so finding it would mean that part of one was
  // written.
  EXPECT_THAT(out.css, Not(HasSubstr("blue")));
  EXPECT_THAT(out.css, Not(HasSubstr("spin")));
  // The good declaration next to the refused one stays: a bad value costs its own declaration, not
  // the whole rule.
  EXPECT_THAT(out.css, HasSubstr("margin: 0;"));
  EXPECT_THAT(out.css, Not(HasSubstr("@property")));
  size_t warnings = 0;
  // The comparison yields a bool, which adds 1 for a match and 0 otherwise.
  for (const Diagnostic& d : out.diagnostics) warnings += d.code == "unsafe_css_text";
  EXPECT_EQ(warnings, 7) << ::testing::PrintToString(codes(out.diagnostics));
}

// Keeps the messages in the order in which the sheet reports them, which the tests that use
// ElementsAre depend on.
std::vector<std::string> unsafe_messages(const Diagnostics& diagnostics) {
  std::vector<std::string> out;
  for (const Diagnostic& d : diagnostics) {
    if (d.code == "unsafe_css_text") out.push_back(d.message);
  }
  return out;
}

// A property name reaches the sheet as the identifier that names it, so that no
// name can end its declaration or rule, pretty or minified.
TEST(SheetText, PropertyNamesAreWrittenAsIdentifiersOnEveryRoute) {
  // The names reach the sheet as global CSS, global variables, a registration and a font-face
  // descriptor, and the atoms add a further route. The line break in the second name must become
  // `\a ` with its trailing space: the space ends the hexadecimal escape, and without it the
  // following `c` would be read as one more digit.
  SheetFixture f(R"j({
    "globalCss": {".g": {"--a:": "1", "--a'b\nc'": "2", "color": "red"}},
    "globalVars": {"--v:": "3", "--r'": {"syntax": "*", "inherits": false}},
    "globalFontface": {"F": {"src": "url(a.woff)", "--f;": "4"}}
  })j");
  f.atoms.push_back(str_atom("--a:", "5"));
  f.atoms.push_back(str_atom("--a</style>", "6"));
  // The value holds `--r\'`, the escaped spelling of the configured name `--r'`. The registration
  // is found only if both spellings are taken as the same variable.
  f.atoms.push_back(str_atom("width", "var(--r\\')"));  // a registration is written when used
  for (bool minify : {false, true}) {
    CssOutput out = emit_css(f.inputs(), testing::options(minify));
    EXPECT_VALID_CSS(out.css);
    // Escaping is enough for these names, so nothing is left out and no warning is due.
    EXPECT_THAT(unsafe_messages(out.diagnostics), ::testing::IsEmpty());
    const std::string colon = minify ? ":" : ": ";
    // The last element is made a std::string so that all elements have one type, which a braced
    // list in a range-for needs. The list lives until the loop ends, so the views into its strings
    // stay valid.
    for (std::string_view written :
         {"--a\\:" + colon + "1;", "--a\\'b\\a c\\'" + colon + "2;", "--v\\:" + colon + "3;", "--f\\;" + colon + "4;",
          "--a\\:" + colon + "5;", "--a\\<\\/style\\>" + colon + "6;", std::string("@property --r\\'")}) {
      EXPECT_THAT(out.css, HasSubstr(std::string(written))) << out.css;
    }
    EXPECT_THAT(out.css, HasSubstr("color" + colon + "red;"));
  }
}

// Escaping cannot rescue these names, because there is nothing to escape in an empty name and `--`
// alone is reserved. The empty name is tried both as a property and as a global variable, since
// the wording of the two messages differs. The valid `color` beside them must still be written.
TEST(SheetText, APropertyNameThatNamesNothingIsLeftOutWithAWarning) {
  SheetFixture f(R"j({"globalCss": {".g": {"": "1", "--": "2", "color": "red"}}, "globalVars": {"": "3"}})j");
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  EXPECT_THAT(out.css, HasSubstr(".g {\n    color: red;\n  }"));
  EXPECT_THAT(unsafe_messages(out.diagnostics),
              ElementsAre("The property `` is empty, so it names nothing; it was left out.",
                          "The property `--` is reserved by CSS, so no browser reads it; it was left out.",
                          "The global variable name `` is empty, so it names nothing; it was left out."));
}

// A token variable is already CSS text: one that is no identifier (a hashed
// variable under a prefix that is none) is left out, not written broken.
TEST(SheetText, ATokenVariableThatIsNoIdentifierIsLeftOut) {
  SheetFixture f(R"j({
    "prefix": {"cssVar": "a b"}, "hash": {"cssVar": true},
    "theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}}
  })j");
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  // The colour value appears nowhere else in this configuration, so its absence shows that the
  // whole declaration was dropped and not just its name.
  EXPECT_THAT(out.css, Not(HasSubstr("#f00")));
  std::vector<std::string> messages = unsafe_messages(out.diagnostics);
  ASSERT_EQ(messages.size(), 1u);
  // Only the start of the name is compared, because a hash follows the prefix and the test should
  // not depend on its value.
  EXPECT_THAT(messages[0], ::testing::StartsWith("The token variable `--a b-"));
  EXPECT_THAT(messages[0], HasSubstr("is no CSS identifier"));
}

// CSS reads an unquoted url( up to its ")" whatever it holds, and a quote, "(",
// inner white space or a control character makes a bad url that runs on; a
// lexer without url tokens reads "/*" and quotes inside it as a comment or a
// string. Each route refuses such a text instead of writing what ends a rule.
TEST(SheetText, AUrlThatWouldNotStayOneTokenIsLeftOutOnEveryRoute) {
  // Eight texts must be refused: the `.g` background, the `.h` selector, `--v`, the token `bad`,
  // the keyframes stop, and from the atoms one value, the `@media` condition and the named
  // condition `odd`. `odd` is reported because an atom uses it. The token `ok` and the stop `to`
  // sit next to bad neighbours to show that only the bad entry goes.
  SheetFixture f(R"j({
    "conditions": {"odd": "@supports (background: url(a'b) ')x)"},
    "globalCss": {
      ".g": {"backgroundImage": "url(/*) ;} body{color:red} .z{--q: */)", "color": "red"},
      ".h url(a'b) ')x": {"color": "red"}
    },
    "globalVars": {"--v": "url(a'b) ')y"},
    "theme": {
      "tokens": {"assets": {"bad": {"value": "url(x'y) ')x"}, "ok": {"value": "url(a.png)"}}},
      "keyframes": {"spin": {"url(x'y) ')x": {"opacity": 1}, "to": {"opacity": 0}}}
    }
  })j");
  f.atoms.push_back(str_atom("backgroundImage", "url(url(a'b) ')x)"));
  f.atoms.push_back(str_atom("color", "red", {"@media url(a b)"}));
  f.atoms.push_back(str_atom("color", "blue", {"odd"}));
  f.atoms.push_back(str_atom("animation", "spin"));
  // This value has to pass unchanged: white space just inside the brackets of an unquoted url is
  // allowed, and a quoted url may hold the other kind of quote.
  f.atoms.push_back(str_atom("backgroundImage", "url( a.png ) , url(\"b'.png\")"));
  for (bool minify : {false, true}) {
    CssOutput out = emit_css(f.inputs(), testing::options(minify));
    EXPECT_VALID_CSS(out.css);
    EXPECT_THAT(out.css, Not(HasSubstr("url(x")));
    EXPECT_THAT(out.css, Not(HasSubstr("url(/*")));
    EXPECT_THAT(out.css, Not(HasSubstr("url(url")));
    EXPECT_THAT(out.css, HasSubstr("url(a.png)"));
    EXPECT_THAT(out.css, HasSubstr("url( a.png ) , url(\"b'.png\")"));
    std::vector<std::string> messages = unsafe_messages(out.diagnostics);
    // The count is the same in both modes, so refusing a text must not depend on how the sheet is
    // formatted.
    EXPECT_EQ(messages.size(), 8u) << ::testing::PrintToString(messages);
    for (const std::string& m : messages) EXPECT_THAT(m, HasSubstr("has a `url(` that CSS would not read")) << m;
  }
}

// A page may inline the sheet in a <style> element, which the first "</style" ends.
TEST(SheetText, NothingInTheSheetEndsAStyleElement) {
  // Inside a string the `<` can be written as the escape `\3c `, which CSS reads back as the same
  // character, so strings keep their meaning and need no warning. Outside a string the text is
  // refused instead. The theme name belongs to the first group, because its selector puts it in
  // quotes.
  SheetFixture f(R"j({
    "globalCss": {".g": {"content": "'</style><script>x</script>'"}, "[title='</Style>'] p": {"color": "red"},
                  ".h": {"--x": "a</style>"}},
    "themes": {"</style>": {"tokens": {"colors": {"red": {"value": "#a00"}}}}},
    "staticCss": {"themes": ["</style>"]},
    "theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}, "keyframes": {"a</style>": {"to": {"opacity": 1}}}},
    "cssVarRoot": ":root</style>"
  })j");
  f.atoms.push_back(str_atom("content", "\"</style><script>x</script>\""));
  f.atoms.push_back(str_atom("color", "red", {"[title='</style>'] &"}));
  f.atoms.push_back(str_atom("color", "blue", {"@media (x</style>)"}));
  f.atoms.push_back(str_atom("animation", "a</style>"));
  for (bool minify : {false, true}) {
    CssOutput out = emit_css(f.inputs(), testing::options(minify));
    EXPECT_VALID_CSS(out.css);
    // HTML matches the end tag without regard to case, and one selector is spelled `</Style>` on
    // purpose, so the search runs on a lower-case copy while the later checks use the original
    // text.
    std::string lower = out.css;
    // The cast to unsigned char is required: tolower is undefined for negative values, and the
    // bytes of the emoji in the base layer are negative where char is signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_THAT(lower, Not(HasSubstr("</style"))) << out.css;
    // Inside strings the text stays what it was.
    EXPECT_THAT(out.css, HasSubstr("'\\3c /style>\\3c script>x\\3c /script>'"));
    EXPECT_THAT(out.css, HasSubstr("\"\\3c /style>\\3c script>x\\3c /script>\""));
    EXPECT_THAT(out.css, HasSubstr("[title='\\3c /Style>'] p"));
    EXPECT_THAT(out.css, HasSubstr("[data-korvo-theme=\"\\3c /style>\"]"));
    std::vector<std::string> messages = unsafe_messages(out.diagnostics);
    // The custom property, the condition, the keyframes and cssVarRoot.
    EXPECT_EQ(messages.size(), 4u) << ::testing::PrintToString(messages);
    for (const std::string& m : messages) EXPECT_THAT(m, HasSubstr("holds `</style` outside a string")) << m;
  }
}

// In a CSS string a backslash before a line break joins the lines; CR LF is one line break.
TEST(SheetText, ABackslashBeforeCrLfInAStringStaysOneContinuation) {
  // The JSON escapes decode to a backslash, a carriage return and a line feed. The atom below
  // spells the same three characters with C++ escapes, so the configuration and the atom route get
  // equal input.
  SheetFixture f(R"j({"globalCss": {".g": {"content": "'a\\\r\nb'"}}})j");
  f.atoms.push_back(str_atom("content", "\"a\\\r\nb\""));
  // The value has a lone carriage return after the backslash, which is a line break in CSS too,
  // and the condition takes the CR LF pair through a selector.
  f.atoms.push_back(str_atom("quotes", "\"a\\\r\"", {"&:is([title='x\\\r\ny'])"}));
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  EXPECT_THAT(out.css, HasSubstr("content: 'a\\\r\nb';"));
  EXPECT_THAT(out.css, HasSubstr("content: \"a\\\r\nb\";"));
  EXPECT_THAT(out.css, HasSubstr("[title='x\\\r\ny']"));
  EXPECT_THAT(out.css, HasSubstr("quotes: \"a\\\r\";"));
  // This is what would appear if the backslash were paired with the carriage return alone and the
  // line feed were then escaped by itself: the string would gain a line break that it never had.
  EXPECT_THAT(out.css, Not(HasSubstr("\\\r\\a ")));
}

// A nested selector whose "&" a string or comment hides names no element: its rules
// are left out, and said to be, as when the "&" is in sight.
TEST(UtilitiesLayer, ASelectorConditionWhoseAmpersandIsHiddenIsReported) {
  // The four conditions fail in different ways. An open quote and an open comment hide the `&`; in
  // the third the `&` is visible but a bracket and a quote stay open; the fourth is balanced, yet
  // its only `&` is part of a string. That last one gets a message of its own, which is compared
  // in full.
  SheetFixture f(kConfig);
  f.atoms.push_back(str_atom("color", "red", {"x' &"}));
  f.atoms.push_back(str_atom("color", "red", {"x/* &"}));
  f.atoms.push_back(str_atom("color", "red", {"&:is(a'"}));
  f.atoms.push_back(str_atom("color", "red", {"[x='&']"}));
  // A valid atom in another colour shows that the refusals do not take the rest of the layer with
  // them. The class name holds the colour, so the two outcomes can be told apart by `color_blue`
  // and `color_red`.
  f.atoms.push_back(str_atom("color", "blue", {"hover"}));
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  EXPECT_THAT(out.css, HasSubstr("color_blue"));
  EXPECT_THAT(out.css, Not(HasSubstr("color_red")));
  EXPECT_THAT(unsafe_messages(out.diagnostics),
              ::testing::UnorderedElementsAre(
                  HasSubstr("The condition `x' &` has unbalanced brackets or quotes, an unclosed comment"),
                  HasSubstr("The condition `x/* &` has unbalanced brackets or quotes, an unclosed comment"),
                  HasSubstr("The condition `&:is(a'` has unbalanced brackets or quotes"),
                  "The condition `[x='&']` holds `&` only inside a string, comment or escape, so it names "
                  "no element; its rules were left out."));
}

// `fg` refers to `red`, so its variable reads another variable, which the pruning test relies on.
// `dark` has two alternatives in one selector, and `text` has a separate value under it. The
// literal begins with the opening brace, so tests can insert further settings at position 1.
constexpr std::string_view kThemes = R"j({
  "conditions": {"hover": "&:hover", "dark": ".dark &, [data-mode=night] &"},
  "theme": {"tokens": {"colors": {"red": {"value": "#f00"}, "fg": {"value": "{colors.red}"}},
                       "sizes": {"sm": {"value": "1px"}}},
            "semanticTokens": {"colors": {"text": {"value": {"base": "{colors.red}", "_dark": "#fff"}}}}},
  "themes": {"ocean": {"tokens": {"colors": {"red": {"value": "#00a"}}}}}
})j";

TEST(TokensLayer, ConditionsBecomeSelectorsAndThemesNeedStaticCss) {
  SheetFixture f(kThemes);
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  // The `&` falls away, since the variables are set on the element that matches the condition
  // itself. The two alternatives end up together in `:where`, which adds no specificity.
  EXPECT_THAT(body_of(out, CascadeLayer::Tokens),
              HasSubstr("  :where(.dark, [data-mode=night]) {\n    --colors-text: #fff;\n  }\n"));
  EXPECT_THAT(out.css, Not(HasSubstr("data-korvo-theme")));

  // Replacing zero characters at position 1 inserts the setting right after the opening brace; the
  // trailing comma in the inserted text keeps the JSON valid.
  SheetFixture all(std::string(kThemes).replace(1, 0, R"("staticCss": {"themes": ["ocean"]},)"));
  CssOutput themed = emit_css(all.inputs(), testing::options());
  EXPECT_VALID_CSS(themed.css);
  EXPECT_THAT(themed.css, HasSubstr("[data-korvo-theme=\"ocean\"] {\n    --colors-red: #00a;\n  }"));
}

// A theme name that is no CSS identifier still gives a valid selector.
TEST(TokensLayer, ThemeNamesAreQuotedInTheirSelector) {
  SheetFixture f(R"j({"themes": {"2024": {"tokens": {"colors": {"red": {"value": "#a00"}}}}}})j");
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  EXPECT_THAT(out.css, HasSubstr("[data-korvo-theme=\"2024\"] {\n    --colors-red: #a00;\n  }"));
}

// The atom reads only `--colors-fg`, whose value is `var(--colors-red)`, so `red` must be kept as
// well or `fg` would point at nothing. `--sizes-sm` and `--colors-text` are read by neither the
// atom nor a kept token, and they go.
TEST(TokensLayer, UnusedTokensArePrunedButWhatTheyReadStays) {
  SheetFixture f(std::string(kThemes).replace(1, 0, R"("optimize": {"removeUnusedTokens": true},)"));
  f.atoms.push_back(str_atom("color", "var(--colors-fg)"));
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  std::string tokens = body_of(out, CascadeLayer::Tokens);
  EXPECT_THAT(tokens, HasSubstr("--colors-fg: var(--colors-red);"));
  EXPECT_THAT(tokens, HasSubstr("--colors-red: #f00;"));
  EXPECT_THAT(tokens, Not(HasSubstr("--sizes-sm")));
  EXPECT_THAT(tokens, Not(HasSubstr("--colors-text")));
}

// Font faces and position-try rules read variables too; pruning must keep them.
TEST(TokensLayer, VariablesReadOnlyByFontFacesOrPositionTryAreKept) {
  // `body` is read through a plain `var()` in the font face, `gap` through a `{sizes.gap}`
  // reference in the position-try entry, so both ways of naming a token count as a use. `no` is
  // the control that shows pruning is really on.
  SheetFixture f(R"j({
    "optimize": {"removeUnusedTokens": true},
    "theme": {"tokens": {"fonts": {"body": {"value": "Inter"}}, "sizes": {"gap": {"value": "4px"}, "no": {"value": "1px"}}}},
    "globalFontface": {"Body": {"src": "local(var(--fonts-body))"}}
  })j");
  f.position_try.push_back(PositionTryEntry{"--pt_a", json_of(R"({"margin": "{sizes.gap}"})")});
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  std::string tokens = body_of(out, CascadeLayer::Tokens);
  EXPECT_THAT(tokens, HasSubstr("--fonts-body: Inter;"));
  EXPECT_THAT(tokens, HasSubstr("--sizes-gap: 4px;"));
  EXPECT_THAT(tokens, Not(HasSubstr("--sizes-no")));
}

// The slot decides where a group is written: without one it goes under `@layer recipes`, with one
// under `@layer recipes.slots`. The conditions given here belong to the whole class, unlike those
// that an entry carries.
EncodedRecipeGroup recipe_group(std::string recipe, std::string cls, std::vector<encoder::OrderedAtom> entries,
                                std::optional<std::string> slot = std::nullopt, std::vector<std::string> cond = {}) {
  EncodedRecipeGroup g;
  g.recipe = std::move(recipe);
  g.class_name = std::move(cls);
  g.entries = std::move(entries);
  g.slot = std::move(slot);
  g.conditions = std::move(cond);
  return g;
}

encoder::OrderedAtom entry(std::string property, std::string value, uint64_t order,
                           std::initializer_list<std::string> conditions = {}) {
  return encoder::ordered_atom(str_atom(std::move(property), std::move(value), conditions), order);
}

TEST(RecipesLayer, SublayersSlotsAndConditions) {
  SheetFixture f(kConfig);
  // `color` has order 0 and `padding` order 1, yet the expected rule puts `padding` first, so the
  // order number alone does not decide the sequence of declarations.
  f.recipes.base.push_back(recipe_group("button", "button", {entry("color", "red.500", 0), entry("padding", "4", 1)}));
  // The two kinds of condition act differently. The group's `md` becomes part of the class name
  // and wraps the rule in a media block, while the entry's `_hover` only adds `:hover` to the
  // selector, which gives `.md\:button--size_sm:hover`.
  f.recipes.variants.push_back(
      recipe_group("button", "button--size_sm", {entry("padding", "4", 0, {"_hover"})}, std::nullopt, {"md"}));
  f.recipes.compounds.push_back(recipe_group("card", "card__title", {entry("color", "red", 0)}, "title"));
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  // The layer declaration is off here, yet the sublayer statement is written because the sheet has
  // recipes. Without it the sublayers would rank in the order in which their blocks happen to
  // appear.
  EXPECT_TRUE(out.css.starts_with("@layer recipes { @layer base, slots, variants, compound_variants; }\n"));
  // The range of this one layer spans two top-level blocks, `recipes` and `recipes.slots`, so code
  // that uses it must not expect a single block. Sublayers without content, such as `slots`, get
  // no block.
  EXPECT_EQ(body_of(out, CascadeLayer::Recipes),
            "@layer recipes {\n"
            "  @layer base {\n"
            "    .button {\n"
            "      padding: var(--spacing-4);\n"
            "      color: var(--colors-red-500);\n"
            "    }\n"
            "  }\n"
            "  @layer variants {\n"
            "    @media (width >= 48rem) {\n"
            "      .md\\:button--size_sm:hover {\n"
            "        padding: var(--spacing-4);\n"
            "      }\n"
            "    }\n"
            "  }\n"
            "}\n"
            "@layer recipes.slots {\n"
            "  @layer compound_variants {\n"
            "    .card__title {\n"
            "      color: red;\n"
            "    }\n"
            "  }\n"
            "}\n");
}

TEST(WriteSheet, KeyframesAndViewTransitions) {
  // `empty` has no stops and `str` is no object, so neither may produce a keyframes rule. No
  // tokens are defined, so the keyframes alone are enough to bring the tokens layer into being.
  SheetFixture f(R"j({"theme": {"keyframes": {"fade": {"from": {"opacity": 0}, "to": {"opacity": 1}},
                                            "empty": {}, "str": "x"}}})j");
  f.keyframes.push_back(KeyframesEntry{"kf_abc", json_of(R"j({"50%": {"opacity": 0.5}})j")});
  ViewTransitionEntry vt;
  // The dot would start a second class in a selector, so both selectors must escape it.
  vt.cls = "vt_a.b";
  // Only the old side has styles, so no rule for the other view-transition pseudo-elements is
  // expected.
  vt.old = json_of(R"j({"animationDuration": "1s"})j");
  f.view_transitions.push_back(vt);
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  EXPECT_EQ(body_of(out, CascadeLayer::Tokens),
            "@layer tokens {\n"
            "  @keyframes fade {\n"
            "    from {\n"
            "      opacity: 0;\n"
            "    }\n"
            "    to {\n"
            "      opacity: 1;\n"
            "    }\n"
            "  }\n"
            "  @keyframes kf_abc {\n"
            "    50% {\n"
            "      opacity: 0.5;\n"
            "    }\n"
            "  }\n"
            "}\n");
  EXPECT_EQ(body_of(out, CascadeLayer::Utilities),
            "@layer utilities {\n"
            "  .vt_a\\.b {\n"
            "    view-transition-class: vt_a.b;\n"
            "  }\n"
            "  ::view-transition-old(.vt_a\\.b) {\n"
            "    animation-duration: 1s;\n"
            "  }\n"
            "}\n");
}

TEST(WriteSheet, UnusedKeyframesArePruned) {
  // `spin` names `pulse` inside one of its stops, and nothing names `fade`. That gives one
  // animation used directly, one used only through another, and one not used at all.
  SheetFixture f(R"j({"optimize": {"removeUnusedKeyframes": true},
    "theme": {"keyframes": {"fade": {"to": {"opacity": 1}}, "spin": {"to": {"animation": "pulse 1s"}},
                            "pulse": {"to": {"opacity": 0}}}}})j");
  // Stops are scanned whether or not their keyframes are used.
  CssOutput none = emit_css(f.inputs(), testing::options());
  // No atom uses `spin` yet, but the mention in its stop already keeps `pulse`, while `spin`
  // itself is pruned.
  EXPECT_THAT(body_of(none, CascadeLayer::Tokens), HasSubstr("@keyframes pulse"));
  EXPECT_THAT(body_of(none, CascadeLayer::Tokens), Not(HasSubstr("spin")));
  f.atoms.push_back(str_atom("animation", "spin 2s"));
  // inputs() has to be called again: it hands out a span over the atoms, and one taken before the
  // push_back would have the old length and might point at storage that has since moved.
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  std::string tokens = body_of(out, CascadeLayer::Tokens);
  EXPECT_THAT(tokens, HasSubstr("@keyframes spin"));
  EXPECT_THAT(tokens, HasSubstr("@keyframes pulse"));  // used only inside another keyframes
  EXPECT_THAT(tokens, Not(HasSubstr("fade")));
}

// The utility without a layer is written first, then `a` and `b` by name, although the atoms
// arrive as margin, color, padding. The last argument of the colour atom marks it important, which
// adds `!important` to the value and an escaped `!` to the class, so the class differs from that
// of a normal `red`.
TEST(UtilitiesLayer, UtilityLayersNestAndImportantClassesEndInBang) {
  SheetFixture f(R"j({"utilities": {"color": {"layer": "b"}, "margin": {"layer": "a"}, "padding": {}}})j");
  f.atoms.push_back(str_atom("margin", "1px"));
  f.atoms.push_back(str_atom("color", "red", {}, true));
  f.atoms.push_back(str_atom("padding", "2px"));
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  EXPECT_EQ(body_of(out, CascadeLayer::Utilities),
            "@layer utilities {\n"
            "  .padding_2px {\n"
            "    padding: 2px;\n"
            "  }\n"
            "  @layer a {\n"
            "    .margin_1px {\n"
            "      margin: 1px;\n"
            "    }\n"
            "  }\n"
            "  @layer b {\n"
            "    .color_red\\! {\n"
            "      color: red !important;\n"
            "    }\n"
            "  }\n"
            "}\n");
}

// All four atoms have the property `marginTop` and the text 4, but the number becomes 4px while
// the string is written as it stands. A result shared by property and text alone would give the
// string atoms a unit, or lose or spread the `!important`. The two hover rules stay apart because
// their declarations and class names differ.
TEST(UtilitiesLayer, AtomsThatShareAPropertyAndValueKeepTheirOwnKindAndImportance) {
  SheetFixture f(R"j({"conditions": {"hover": "&:hover"}, "theme": {"breakpoints": {"md": "48rem"}}})j");
  f.atoms.push_back(testing::atom("marginTop", encoder::AtomValue::num("4")));
  f.atoms.push_back(str_atom("marginTop", "4", {"md"}));
  f.atoms.push_back(testing::atom("marginTop", encoder::AtomValue::num("4"), {"_hover"}, true));
  f.atoms.push_back(str_atom("marginTop", "4", {"_hover"}));
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  EXPECT_EQ(body_of(out, CascadeLayer::Utilities),
            "@layer utilities {\n"
            "  .margin-top_4 {\n"
            "    margin-top: 4px;\n"
            "  }\n"
            "  .hover\\:margin-top_4\\!:hover {\n"
            "    margin-top: 4px !important;\n"
            "  }\n"
            "  .hover\\:margin-top_4:hover {\n"
            "    margin-top: 4;\n"
            "  }\n"
            "  @media (width >= 48rem) {\n"
            "    .md\\:margin-top_4 {\n"
            "      margin-top: 4;\n"
            "    }\n"
            "  }\n"
            "}\n");
}

TEST(UtilitiesLayer, FirstThatWorksWritesFallbacksAndReportsMisuseOnce) {
  SheetFixture f("{}");
  // The values are written in reverse, `flex` and then `grid`, so a browser that knows both ends
  // up with the preferred first one.
  f.atoms.push_back(str_atom("display", "firstThatWorks(grid, flex)"));
  f.atoms.push_back(str_atom("display", "firstThatWorks(grid)"));
  // Repeats the single-value mistake under a condition. Its code is still expected only once, so
  // six faulty atoms give five diagnostics.
  f.atoms.push_back(str_atom("display", "firstThatWorks(grid)", {"_hover"}));
  // Two brackets open and only one closes, so the end of the list cannot be found.
  f.atoms.push_back(str_atom("width", "firstThatWorks(1px, calc(1px)"));
  f.atoms.push_back(str_atom("width", "firstThatWorks(1px, firstThatWorks(2px, 3px))"));
  f.atoms.push_back(str_atom("height", "firstThatWorks(1px !important, 2px)"));
  f.atoms.push_back(str_atom("--x", "firstThatWorks(1px, 2px)"));
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  EXPECT_THAT(out.css, HasSubstr("{\n    display: flex;\n    display: grid;\n  }"));
  // The codes are expected in alphabetical order, not in the order of the atoms, where the
  // unbalanced one comes second.
  EXPECT_THAT(codes(out.diagnostics), ElementsAre("first_that_works_arity_invalid", "first_that_works_custom_property",
                                                  "first_that_works_importance_mixed", "first_that_works_nested",
                                                  "first_that_works_unbalanced"));
  EXPECT_THAT(out.diagnostics[0].message, HasSubstr("needs at least 2 values"));
}

// A media query cannot read custom properties, so the reference has to become the token's raw
// value; `var(--sizes-wide)` would never match there.
TEST(UtilitiesLayer, ConditionTokenReferencesExpandToRawValues) {
  SheetFixture f(R"j({"theme": {"tokens": {"sizes": {"wide": {"value": "60rem"}}}}})j");
  f.atoms.push_back(str_atom("color", "red", {"@media (min-width: {sizes.wide})"}));
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  EXPECT_THAT(out.css, HasSubstr("@media (min-width: 60rem) {"));
}

// The scope takes the place of `html, :host` in the first rule. At element level the universal
// selector becomes `*.app`, the scoped element itself rather than its descendants, while the
// pseudo-elements are still matched beneath `.app`. The placeholder rule sits inside an
// `@supports` block, so the scope has to reach nested rules as well.
TEST(Preflight, ScopedAtElementLevelIncludingTheSupportsRule) {
  SheetFixture f(R"j({"preflight": {"scope": ".app", "level": "element"}})j");
  CssOutput out = emit_css(f.inputs(), testing::options());
  EXPECT_VALID_CSS(out.css);
  std::string reset = body_of(out, CascadeLayer::Reset);
  EXPECT_TRUE(reset.starts_with("@layer reset {\n  .app {\n    line-height: 1.5;\n")) << reset;
  EXPECT_THAT(reset,
              HasSubstr("  *.app, .app ::before, .app ::after, .app ::backdrop, .app ::file-selector-button {\n"));
  EXPECT_THAT(reset, HasSubstr("    display: none !important;\n"));
  EXPECT_THAT(reset, HasSubstr("or (contain-intrinsic-size: 1px) {\n    .app ::placeholder {\n"));
}

// How condition selectors written against a parent become the selector that holds
// the variables: under the root, and under a theme's own selector.
TEST(TokenVariableRules, ConditionPartsAgainstTheRootAndAThemeSelector) {
  // These conditions are locals, and the cases and groups below hold pointers to them, so they
  // must stay alive until the loop has finished.
  const Condition dark{{"[data-mode=night] &"}};
  const Condition both{{".dark &, [data-mode=night] &"}};
  const Condition cls{{"&.dark"}};
  const Condition media{{"@media print"}};
  const Condition two{{".a &", "b"}};
  const Condition detached{{".c &"}};
  std::vector<VariableDeclaration> decl{{"--x", "1"}};
  struct Case {
    // The theme's own selector; when it is absent, the variables go on the root or on the element
    // that the condition names.
    std::optional<std::string> own;
    std::vector<const Condition*> conditions;
    std::string expected;
  };
  // With no own selector, the `&` is dropped: one alternative stays bare, several are wrapped in
  // `:where`, and two parts nest, so `.a &` and `b` give `.a b`. An at-rule names no element, so
  // the default root is used inside it. With `[data-t]`, the condition `.c &` gives three
  // selectors, which match `.c` on an ancestor, on the same element and on a descendant.
  const Case cases[] = {
      {std::nullopt, {&dark}, "[data-mode=night] {\n  --x: 1;\n}\n"},
      {std::nullopt, {&both}, ":where(.dark, [data-mode=night]) {\n  --x: 1;\n}\n"},
      {std::nullopt, {&cls}, ".dark {\n  --x: 1;\n}\n"},
      {std::nullopt, {&media}, "@media print {\n  :where(:root, :host) {\n    --x: 1;\n  }\n}\n"},
      {std::nullopt, {&two}, ".a b {\n  --x: 1;\n}\n"},
      {std::string("[data-t]"), {&detached}, ".c [data-t], [data-t].c, [data-t] .c {\n  --x: 1;\n}\n"},
  };
  for (const Case& c : cases) {
    TokenVariableSet set;
    set.groups.push_back(TokenVariableGroup{c.own, c.conditions, decl});
    SheetWriter writer = SheetWriter::native(false);
    write_token_variable_rules(writer, set, kDefaultVarRoot);
    // finish() is called on an rvalue, so the writer is used up here and each case builds a new
    // one. The result may hold an error, which is why ok() is asserted before the text is read; a
    // failed assertion leaves the test and skips the remaining cases.
    Result<std::string> css = std::move(writer).finish();
    ASSERT_TRUE(css.ok());
    EXPECT_EQ(*css, c.expected);
    EXPECT_VALID_CSS(*css);
  }
}

}  // namespace
}  // namespace korvo::stylesheet
