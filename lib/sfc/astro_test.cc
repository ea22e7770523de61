/*
 * Checks Astro support at two levels. The parse tests read a source into the node tree and compare
 * node kinds, byte offsets and diagnostic messages. The lowering tests compare the masked script
 * text, and the element, attribute and script records, with positions found in the same source.
 * Lowering goes through a local helper that also checks the mask rules, so a test that merely
 * calls it still verifies something. The last tests push nesting past its limits and feed in
 * truncated input.
 */
#include <gtest/gtest.h>

#include <string>

#include "lib/sfc/astro/lower.h"
#include "lib/sfc/astro/parser.h"
#include "lib/sfc/astro/template.h"
#include "lib/sfc/test_support.h"

namespace korvo::sfc {
namespace {

using astro::NodeKind;
using testing::at;
using testing::overlay;

// Checks the mask rules on every call before handing the result back, which is why some tests call
// it and drop the result. The bracket allowance is needed because the lowered array may get its
// closing "]" after the last source byte.
AstroLowering lower(std::string_view source) {
  AstroLowering r = lower_astro(source);
  testing::expect_mask_rules(source, r.text, {.allow_trailing_bracket = true});
  return r;
}

// Keeps just the texts, in report order, so a comparison pins wording, order and count but not the
// place a diagnostic points to.
std::vector<std::string> messages(const std::vector<SplitterDiagnostic>& diagnostics) {
  std::vector<std::string> out;
  for (const auto& d : diagnostics) out.push_back(d.message);
  return out;
}

// Ignores diagnostics, so a matching list of kinds does not show that the source was read without
// complaint.
std::vector<NodeKind> top_kinds(std::string_view source) {
  astro::AstroTemplate t = astro::parse_astro_template(source, astro::kAstroNestingLimit);
  std::vector<NodeKind> out;
  for (auto id : t.nodes) out.push_back(t.node(id).kind);
  return out;
}

TEST(ParseAstroTemplate, FindsTheFrontmatterFences) {
  auto t = astro::parse_astro_template("---\nconst a = 1\n---\n<div/>", 128);
  ASSERT_TRUE(t.frontmatter);
  // The opening fence fills bytes 0 to 2, so code starts at 3 and includes the line break. The
  // eleven bytes of code and another break put the closing fence at 16, and the template starts at
  // 20, past the break that follows the fence.
  EXPECT_EQ(t.frontmatter->code_start, 3u);
  EXPECT_EQ(t.frontmatter->code_end, 16u);
  EXPECT_EQ(t.frontmatter->template_start, 20u);
  EXPECT_EQ(top_kinds("---\nconst a = 1\n---\n<div/>"), std::vector<NodeKind>{NodeKind::Element});

  // Dashes inside strings, comments, template literals and regular expressions must not close the
  // frontmatter. The regex samples need the reader to tell a regex from a division after `=`,
  // `)`-free words such as `return`, and `typeof`.
  for (std::string_view hidden : {"const s = '---'", "// ---", "/* --- */", "const t = `---`", "x = /---/",
                                  "if (x) return /---/.test(s)", "typeof /---/"}) {
    std::string source = "---\n" + std::string(hidden) + "\n---\n";
    auto r = astro::parse_astro_template(source, 128);
    ASSERT_TRUE(r.frontmatter) << hidden;
    // Each source ends in "---\n", so the real closing fence starts four bytes before the end. A
    // smaller code_end would mean the hidden dashes were taken for it.
    EXPECT_EQ(r.frontmatter->code_end, source.size() - 4) << hidden;
  }
  // Markup before the first fence, or a fence that is never closed, means there is no frontmatter
  // at all.
  EXPECT_FALSE(astro::parse_astro_template("<p>x</p>\n---\n", 128).frontmatter);
  EXPECT_FALSE(astro::parse_astro_template("---\nconst a = 1\n", 128).frontmatter);
  // The second fence ends at byte 7. A CRLF after it is consumed as one break, giving 9, while a
  // lone carriage return is left to the template, giving 7.
  EXPECT_EQ(astro::parse_astro_template("---\n---\r\n<p/>", 128).frontmatter->template_start, 9u);
  EXPECT_EQ(astro::parse_astro_template("---\n---\r<p/>", 128).frontmatter->template_start, 7u);
}

TEST(ParseAstroTemplate, TopLevelItems) {
  // A stray closing brace is plain text and does not split the Skip node around it.
  EXPECT_EQ(top_kinds("a } b {x}"), (std::vector<NodeKind>{NodeKind::Skip, NodeKind::Expression}));
  // A closing tag with nothing open yields no node, and the `<p/>` after it yields none either.
  EXPECT_EQ(top_kinds("</div> <p/>"), std::vector<NodeKind>{});
  EXPECT_EQ(top_kinds("<!DOCTYPE html><!-- a --><p/>"),
            (std::vector<NodeKind>{NodeKind::Skip, NodeKind::Skip, NodeKind::Element}));
  // A `<` followed by a space opens no element, but it does split the text into two Skip nodes.
  EXPECT_EQ(top_kinds("a < b"), (std::vector<NodeKind>{NodeKind::Skip, NodeKind::Skip}));
  // The unquoted value stops at `>`, and `img` takes no children, so the text becomes a sibling
  // instead of leaving the element unclosed.
  EXPECT_EQ(top_kinds("<img src=a.png>text"), (std::vector<NodeKind>{NodeKind::Element, NodeKind::Skip}));
  // A comment that is never closed leaves no node of its own, yet the expression after it is still
  // read.
  EXPECT_EQ(top_kinds("<!-- a <p/> > {x}"), (std::vector<NodeKind>{NodeKind::Expression}));
  // Braces holding nothing, or just a comment, have no value to extract and count as Skip, not
  // Expression.
  EXPECT_EQ(top_kinds("{}{ /* x */ }"), (std::vector<NodeKind>{NodeKind::Skip, NodeKind::Skip}));
}

TEST(ParseAstroTemplate, ReportsConstructsItCannotRead) {
  struct Case {
    std::string_view source;
    std::vector<std::string> messages;
  } cases[] = {
      {"<input is:raw>", {}},
      {"<div><input is:raw></div>", {"Unexpected token"}},
      {"<div><p>a</div>", {"Expected corresponding closing tag for '<p>'", "Unexpected end of file"}},
      {"<div></span></div>", {"Closing tag '</span>' has no matching opening tag."}},
      {"<Foo<>/>", {"Type argument list cannot be empty."}},
      {"<Foo<T extends Array<string>>>x</Foo>", {}},
      {"<div><script>a()</script> hi</div>", {"Unexpected token"}},
      {"<div><script>a()</script><p/></div>", {}},
      {"<style>a { b }</stylesheet>", {"Expected corresponding closing tag for '<style>'"}},
      {"<b><>a</b>", {"Expected corresponding closing tag for JSX fragment, found '</b>'", "Unexpected end of file"}},
      {"<div>", {"Unexpected end of file"}},
      {"<div a='x>", {"Unexpected end of file"}},
      {"{a;}", {"Unexpected token"}},
      {"{a,}", {"Unexpected token"}},
      {"{[1,]}", {}},
      {"{...}", {"Unexpected token"}},
      {"{'abc}", {"Unterminated string"}},
      {"{`abc}", {"Unterminated template"}},
      {"} 1_", {"Invalid characters after number"}},
      {"} /* x", {"Unterminated comment"}},
      {"{<T,>(x: T) => x}", {"Unexpected token"}},
      {"<div>{a)}</div>", {"Unexpected token"}},
      {"<a 1_=x/>", {"Unexpected token"}},
  };
  // Whole lists are compared, so an extra follow-up message fails a case as surely as a missing
  // one. Some sources differ only in context: `<input is:raw>` is accepted at the top level but
  // not inside a `div`, and a trailing comma is accepted within an array but not directly within
  // the braces.
  for (const Case& c : cases) {
    auto t = astro::parse_astro_template(c.source, 128);
    EXPECT_EQ(messages(t.diagnostics), c.messages) << c.source;
  }
}

TEST(ParseAstroTemplate, ReadsAttributes) {
  std::string_view source = "<Card {...props} {title} {a ? 'x' : 'y'} {} a=x/y b='a>b' c d=`t${e}` f=<b/>/>";
  auto t = astro::parse_astro_template(source, 128);
  // The streamed message is evaluated only when the assertion fails, so index 0 is read only when
  // there is a diagnostic.
  ASSERT_TRUE(t.diagnostics.empty()) << t.diagnostics[0].message;
  ASSERT_EQ(t.nodes.size(), 1u);
  const auto& card = t.node(t.nodes[0]);
  // Nine items are written in the tag, but the empty `{}` adds no attribute.
  ASSERT_EQ(card.attributes.size(), 8u);
  using K = astro::AttributeValueKind;
  auto text = [&](size_t s, size_t e) { return std::string(source.substr(s, e - s)); };
  EXPECT_EQ(card.attributes[0].kind, K::Spread);
  // A shorthand attribute takes its name from the text inside the braces, even when that text is
  // no identifier, as with the conditional checked below.
  EXPECT_EQ(text(card.attributes[1].name_start, card.attributes[1].name_end), "title");
  EXPECT_EQ(card.attributes[1].kind, K::Expression);
  EXPECT_EQ(text(card.attributes[2].name_start, card.attributes[2].name_end), "a ? 'x' : 'y'");
  // A slash inside an unquoted value belongs to the value and does not end the tag.
  EXPECT_EQ(text(card.attributes[3].value_start, card.attributes[3].value_end), "x/y");
  // The span keeps the quotes here, and the `>` between them does not close the tag.
  EXPECT_EQ(text(card.attributes[4].value_start, card.attributes[4].value_end), "'a>b'");
  EXPECT_EQ(card.attributes[5].kind, K::None);
  EXPECT_EQ(card.attributes[6].kind, K::Expression);
  // A bare template literal is read as an expression, backticks included, not as a literal.
  EXPECT_EQ(text(card.attributes[6].expression.start, card.attributes[6].expression.end), "`t${e}`");
  EXPECT_EQ(card.attributes[7].kind, K::Markup);
}

TEST(ParseAstroTemplate, ScriptElementsAreJavaScriptUnlessMarkedOtherwise) {
  struct Case {
    std::string_view source;
    NodeKind kind;
  } cases[] = {
      {"<script>x</script>", NodeKind::Script},
      {"<script type=module>x</script>", NodeKind::Script},
      {"<script type='application/javascript'>x</script>", NodeKind::Script},
      {"<script type='Module'>x</script>", NodeKind::Element},
      {"<script is:inline>x</script>", NodeKind::Element},
      {"<script type='text/x-template'>x</script>", NodeKind::Element},
      {"<script define:vars={{a}}>x</script>", NodeKind::Element},
  };
  // The type is compared case-sensitively, so 'Module' stays an ordinary element. So does a script
  // marked `is:inline` or `define:vars`, even without a type.
  for (const Case& c : cases) EXPECT_EQ(top_kinds(c.source), std::vector<NodeKind>{c.kind}) << c.source;
}

TEST(ParseAstroTemplate, ExpressionsEndAtTheirOwnBrace) {
  struct Case {
    std::string_view source;
    size_t pieces;
  } cases[] = {
      {"{a / b}", 0},
      {"{/}/.test(x)}", 0},
      {"{x.if / 2}", 0},
      {"{cond && <p class={c}>{t}</p>}", 1},
      {"{list.map((i) => <li>{i}</li>)}", 1},
      {"{f(<T,>(x: T) => x)}", 0},
      {"{f(<T extends U>(x: T) => x)}", 0},
      {"{a < b}", 0},
      {"{show && <a/><b/>}", 1},
      {"{`a${ {b: 1} }c`}", 0},
      {"{<li>a</li><li>b</li>}", 1},
      {"{<a/>{x}<b/>}", 1},
      {"{function f() { return <a/> }}", 1},
      {"{items.map(function (i) { if (i) { return /}/ } })}", 0},
  };
  // The samples hide braces in regexes, template literals and nested functions, and use `<` as a
  // comparison or a type parameter list. The piece count shows which `<` was read as markup: `a <
  // b` gives 0, a nested `<li>` gives 1.
  for (const Case& c : cases) {
    auto t = astro::parse_astro_template(c.source, 128);
    ASSERT_TRUE(t.diagnostics.empty()) << c.source << ": " << t.diagnostics[0].message;
    ASSERT_EQ(t.nodes.size(), 1u) << c.source;
    const auto& node = t.node(t.nodes[0]);
    // The node must reach the last byte; ending at an inner brace would leave it shorter.
    EXPECT_EQ(node.end, c.source.size()) << c.source;
    EXPECT_EQ(node.expression.pieces.size(), c.pieces) << c.source;
  }
  auto grouped = astro::parse_astro_template("{show && <a/><b/>}", 128);
  // Neighbouring elements in one expression are merged into a single Fragment piece, so they lower
  // as one value.
  const auto& piece = grouped.node(grouped.node(grouped.nodes[0]).expression.pieces[0].node);
  EXPECT_EQ(piece.kind, NodeKind::Fragment);
  EXPECT_EQ(piece.children.size(), 2u);
  auto first = astro::parse_astro_template("{<a/>{x}<b/>}", 128);
  const auto& frag = first.node(first.node(first.nodes[0]).expression.pieces[0].node);
  // The merged fragment starts at its first tag, just after the brace, and its three children are
  // `<a/>`, `{x}` and `<b/>`.
  EXPECT_EQ(frag.start, 1u);
  EXPECT_EQ(frag.children.size(), 3u);
}

TEST(ParseAstroTemplate, MathChildrenAndTextAfterTreatBracesAsText) {
  // Braces are text inside `math` and also after it, so `{y}` is a Skip node here where it would
  // otherwise be an Expression.
  EXPECT_EQ(top_kinds("<math>{x}</math>{y}"), (std::vector<NodeKind>{NodeKind::Element, NodeKind::Skip}));
}

TEST(IsValidNumber, FollowsJavaScriptSyntax) {
  for (std::string_view ok : {"1_000", "0x1F", "1e-5", "10n", "1.5", ".5", "0b1_0"})
    EXPECT_TRUE(astro::is_valid_number(ok)) << ok;
  // Covers a prefix without digits, a separator that is not between two digits, an exponent
  // without digits, a trailing identifier and a digit outside the base.
  for (std::string_view bad : {"0x", "0x_1", "1_", "1e", "1e+", "10px", "0b2"})
    EXPECT_FALSE(astro::is_valid_number(bad)) << bad;
}

TEST(LowerAstro, FrontmatterAndTemplateBecomeOneScript) {
  std::string_view source = "---\nconst a = css({})\n---\n<div class={a}/>";
  AstroLowering r = lower(source);
  // Code stays at its offset and the closing fence turns into `0;[`. The semicolon matters:
  // without it `css({})` followed by `[` on the next line would parse as an index into the call's
  // result. The opening brace of `{a}` becomes a comma, which makes `a` an array item.
  EXPECT_EQ(
      r.text,
      overlay(source, {{4, "const a = css({})"}, {at(source, "---", 1), "0;["}, {at(source, "{a}"), ",a"}}, true));
  ASSERT_TRUE(r.frontmatter);
  EXPECT_EQ(r.frontmatter->code_start, 3u);
  EXPECT_EQ(r.frontmatter->code_end, at(source, "---", 1));
  ASSERT_EQ(r.elements.size(), 1u);
  EXPECT_EQ(r.elements[0].attributes[0].kind, MdxAttributeKind::Expression);
}

TEST(LowerAstro, TheClosingFenceOpensTheArray) {
  std::string_view tight = "---\nconst a = 1---";
  // The code ends right at the fence, so the semicolon takes the fence's first byte, 15, and the
  // bracket its second.
  EXPECT_EQ(lower(tight).text, overlay(tight, {{4, "const a = 1"}, {15, ";["}}, true));
  std::string_view spaced = "---\nconst a = 1   ---";
  // With blanks in between, the semicolon takes the last blank, 17, and the bracket lands on the
  // first byte of the fence, 18.
  EXPECT_EQ(lower(spaced).text, overlay(spaced, {{4, "const a = 1"}, {17, ";["}}, true));
}

TEST(LowerAstro, TemplateWithoutFrontmatter) {
  std::string_view source = "\n<p>{x}</p>";
  // With no fence to overwrite, the array opens on the `<` of the first element, after the leading
  // line break.
  EXPECT_EQ(lower(source).text, overlay(source, {{1, "["}, {at(source, "{x}"), ",x"}}, true));
  // Sources with nothing to extract come back unchanged, without an empty array.
  EXPECT_EQ(lower("").text, "");
  EXPECT_EQ(lower("\n\n").text, "\n\n");
}

TEST(LowerAstro, MarkupInsideExpressionsBecomesNestedArrays) {
  std::string_view source = "{cond && <b class={c}>hi</b>}";
  // The inner array opens on the `<` of the opening tag and closes on the final `>` of the closing
  // tag, so `cond &&` gets one array as its right operand and the text `hi` is blanked.
  EXPECT_EQ(
      lower(source).text,
      overlay(source, {{0, "["}, {1, "cond && ["}, {at(source, "{c}"), ",c"}, {at(source, "b>}") + 1, "]"}}, true));
}

TEST(LowerAstro, SpreadsKeepTheirDots) {
  std::string_view source = "<Card {...props}/>";
  AstroLowering r = lower(source);
  // The brace becomes a comma and the dots stay, leaving `...props` as a valid spread inside the
  // array.
  EXPECT_EQ(r.text, overlay(source, {{0, "["}, {at(source, "{"), ",...props"}}, true));
  EXPECT_EQ(r.elements[0].attributes[0].kind, MdxAttributeKind::Spread);
  // The recorded value starts after the dots, at the spread operand itself.
  EXPECT_EQ(r.elements[0].attributes[0].value_start, at(source, "props"));
}

TEST(LowerAstro, ScriptBodiesBecomeChunks) {
  std::string_view source = "<script>import x from 'y'</script><script is:inline>z</script>";
  AstroLowering r = lower(source);
  // Neither script body reaches the lowered text. The import could not stand inside an array, so
  // it is handed over as a chunk instead.
  EXPECT_EQ(r.text, overlay(source, {{0, "["}}, true));
  ASSERT_EQ(r.script_chunks.size(), 1u);
  EXPECT_EQ(source.substr(r.script_chunks[0].start, r.script_chunks[0].end - r.script_chunks[0].start),
            "import x from 'y'");
  // The inline script yields no chunk but is still recorded as an element.
  ASSERT_EQ(r.elements.size(), 2u);
  EXPECT_EQ(r.elements[1].tag_start, at(source, "<script is"));
}

TEST(LowerAstro, AttributeRecords) {
  std::string_view source = "<img src='a.png' alt {}>";
  AstroLowering r = lower(source);
  ASSERT_EQ(r.elements.size(), 1u);
  const auto& attrs = r.elements[0].attributes;
  ASSERT_EQ(attrs.size(), 2u);
  EXPECT_EQ(attrs[0].kind, MdxAttributeKind::Quoted);
  // Unlike the parsed attribute, the lowered record leaves the quotes out of the span.
  EXPECT_EQ(source.substr(attrs[0].value_start, attrs[0].value_end - attrs[0].value_start), "a.png");
  EXPECT_EQ(attrs[1].kind, MdxAttributeKind::Boolean);
  // A named attribute with empty braces is kept as Empty, while a bare `{}` leaves no record.
  EXPECT_EQ(lower("<a b={}/>").elements[0].attributes[0].kind, MdxAttributeKind::Empty);
}

// Wraps the leaf in `depth` matching pairs of `div` tags, so the result is well formed at any
// depth.
std::string nested(size_t depth, std::string_view leaf = "{x}") {
  std::string s;
  for (size_t i = 0; i < depth; ++i) s += "<div>";
  s += leaf;
  for (size_t i = 0; i < depth; ++i) s += "</div>";
  return s;
}

TEST(LowerAstro, DeepTemplatesAreReadOnTheLargeStack) {
  std::string source = nested(200);
  auto shallow = astro::parse_astro_template(source, astro::kAstroNestingLimit);
  // Hitting the limit sets the flag and adds a single diagnostic, not one for each level beyond
  // it.
  EXPECT_TRUE(shallow.depth_exceeded);
  ASSERT_EQ(shallow.diagnostics.size(), 1u);
  EXPECT_EQ(shallow.diagnostics[0].message,
            "Markup is nested more than 128 levels deep, so the template from here on is not extracted.");
  // Lowering is not bound by the 128-level limit: the same source comes back with all 200 elements
  // and no trace of the shallow diagnostic.
  AstroLowering r = lower(source);
  EXPECT_TRUE(r.diagnostics.empty());
  EXPECT_EQ(r.elements.size(), 200u);
  EXPECT_EQ(r.text[source.find('x')], 'x');
}

TEST(LowerAstro, FourThousandLevelsAreParsedAndLoweredWhole) {
  std::string source = nested(4000, "<b class={x}/>");
  AstroLowering r = lower(source);
  EXPECT_TRUE(r.diagnostics.empty());
  // The 4000 `div` elements plus the `b` leaf, just inside the 4096-level limit.
  EXPECT_EQ(r.elements.size(), 4001u);
  EXPECT_EQ(r.text[source.find('x')], 'x');
}

TEST(LowerAstro, TooDeepTemplatesAreAnErrorNotACrash) {
  std::string source = nested(5000);
  AstroLowering r = lower(source);
  ASSERT_EQ(r.diagnostics.size(), 1u);
  EXPECT_EQ(r.diagnostics[0].message,
            "Markup is nested more than 4096 levels deep, so the template from here on is not extracted.");
  // The only `x` in the source sits below the limit, so it must be masked and not left half
  // extracted.
  EXPECT_EQ(r.text.find('x'), std::string::npos);

  std::string braces;
  // Expressions and elements nest in turn and are never closed. Nothing but the mask rules is
  // checked, along with the call returning at all.
  for (int i = 0; i < 5000; ++i) braces += "{a && <b>";
  lower(braces);
}

TEST(LowerAstro, MalformedFilesKeepTheMaskRules) {
  // Mostly constructs cut off at a point where the reader expects more, plus invalid UTF-8 and a
  // non-ASCII tag name. What they lower to is left open; only the mask rules must hold.
  for (std::string_view source : {"---",
                                  "---\n",
                                  "---\n---",
                                  "<",
                                  "{",
                                  "}",
                                  "<div",
                                  "<div a=",
                                  "<div a={",
                                  "<script>",
                                  "<style>",
                                  "{<",
                                  "{<a",
                                  "<a b=<c/>>",
                                  "{a && <b/><",
                                  "<!--",
                                  "<!",
                                  "\xff<\xfe{\xc3}",
                                  "<a {...}>",
                                  "<Foo<",
                                  "<a.>",
                                  "{`${`}",
                                  "<>",
                                  "---\n'\n---\n{x}",
                                  "<x-\xc3\xa9 a={1}/>"}) {
    // Prints the source in escaped form, since some samples hold line breaks or bytes that are not
    // valid text.
    SCOPED_TRACE(::testing::PrintToString(std::string(source)));
    lower(source);
  }
}

}  // namespace
}  // namespace korvo::sfc
