/*
 * Checks the warnings that collect_style_diagnostics gives for hand-written calls and JSX usages:
 * how many, in which order, with which span, and how deep a nested value is still read. A test
 * builds a Fixture, which compiles a small design system, and passes it records made from JSON
 * texts by the builders of the test support header. The findings are then compared by code,
 * message or span. Two tests compare css(), whose passes share one reading, with the same object
 * given to positionTry, where they do not. The last test leaves the collector out and encodes a
 * style itself, then flushes the problem held by the sink.
 */
#include "lib/project/style_diagnostics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/project/test_support.h"
#include "lib/system/style_encoding.h"

namespace korvo::project::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Members of a configuration without the outer braces, which system_of adds. The tests rely on the
// gaps as much as on the entries: hover and dark are the only conditions, colors.red the only
// colour and opacity.half the only opacity token, so names such as `_hovr`, `colors.blue` and
// `red/oops` must fail. legacyGap names no token category, which keeps it out of the opacity
// check.
constexpr std::string_view kDesignSystem = R"(
  "conditions": {"hover": "&:hover", "dark": ".dark &"},
  "utilities": {
    "color": {"values": "colors", "shorthand": "c"},
    "legacyGap": {"deprecated": true, "shorthand": "lg"}
  },
  "theme": {
    "tokens": {"colors": {"red": {"value": "#f00"}}, "opacity": {"half": {"value": 0.5}}},
    "recipes": {"button": {"jsx": ["Button"], "variants": {"tone": {"loud": {"color": "red"}}}}}
  },
  "patterns": {"stack": {"properties": {"gap": {"type": "property", "value": "gap"}}}})";

// One compiled system with a three-line source for turning offsets into positions. The lines start
// at offsets 0, 9 and 18, and the expected locations below are worked out from these numbers, so a
// change to the text changes them too.
struct Fixture {
  explicit Fixture(std::string_view body = kDesignSystem) : system(system_of(body)) {}

  // Drops the returned leaf count. A test that needs the count, or wants to move a deep value in,
  // calls collect_style_diagnostics directly.
  Diagnostics run(std::vector<ExtractedCall> calls, std::vector<ExtractedJsx> usages = {}) {
    Diagnostics out;
    collect_style_diagnostics(*system, calls, usages, lines, out);
    return out;
  }

  SharedSystem system;
  std::string text = "line one\nline two\nline three";
  // Declared after text because members are initialised in declaration order and the index is
  // built from that string.
  extractor::LineIndex lines{text};
};

std::vector<std::string> messages(const Diagnostics& list) {
  std::vector<std::string> out;
  for (const Diagnostic& d : list) out.push_back(d.message);
  return out;
}

TEST(StyleDiagnostics, DeprecatedUtilitiesOncePerCallByResolvedName) {
  Fixture f;
  // The first call uses the utility twice, once by its name and once as `lg` under a condition,
  // yet gives one warning. The second call uses only the shorthand and gives its own, naming
  // legacyGap rather than `lg`.
  Diagnostics d = f.run(
      {css_call({R"({"legacyGap": "1px", "_hover": {"lg": "2px"}})"}, 0, 5), css_call({R"({"lg": "3px"})"}, 9, 12)});
  EXPECT_THAT(messages(d), ElementsAre("utility \"legacyGap\" is deprecated", "utility \"legacyGap\" is deprecated"));
  EXPECT_EQ(d[1].span, (Span{9, 12}));

  // The same property in a system that does not declare it is no deprecated utility, so nothing is
  // reported.
  Fixture plain(R"("utilities": {"color": {"values": "colors"}})");
  EXPECT_THAT(plain.run({css_call({R"({"legacyGap": "1px"})"})}), IsEmpty());
}

TEST(StyleDiagnostics, ColourOpacityModifiersThatDoNotResolve) {
  Fixture f;
  // `color` and its shorthand `c` hold the same bad value and give one warning between them, while
  // `red/half` resolves through the opacity token.
  Diagnostics d = f.run({css_call({R"({"color": "red/oops", "c": "red/oops", "_dark": {"color": "red/half"}})"})});
  EXPECT_THAT(codes(d), ElementsAre("invalid_color_opacity_modifier"));
  EXPECT_EQ(d[0].message,
            "Color value `red/oops` has an invalid opacity modifier; expected a number (e.g. `40`) or an opacity "
            "token (e.g. `half`)");
  // A property of another token category is not judged.
  EXPECT_THAT(f.run({css_call({R"({"legacyGap": "red/oops"})"})}),
              ElementsAre(::testing::Field(&Diagnostic::code, "deprecated_utility_used")));
}

TEST(StyleDiagnostics, UnknownConditionsPerCallWithTheirSuggestion) {
  Fixture f;
  // `_hovr` stands twice in the first call and is reported once there, then again for the second
  // call. `_a&b` is no configured condition either but gives no warning. Only `_hovr` is close
  // enough to a known name to get a suggestion; `_x` gets none.
  Diagnostics d = f.run({css_call({R"({"_hovr": {"color": "red"}, "_x": {"_hovr": {}}, "_a&b": {}})"}, 0, 4),
                         css_call({R"({"_hovr": {}})"}, 20, 26)});
  ASSERT_THAT(codes(d), ElementsAre("unknown_condition", "unknown_condition", "unknown_condition"));
  EXPECT_EQ(d[0].message, "unknown condition `_hovr`, did you mean `_hover`?");
  EXPECT_EQ(d[1].message, "unknown condition `_x`");
  EXPECT_EQ(d[2].span, (Span{20, 26}));
  // Line three starts at offset 18, so offset 20 is column 3 and offset 26 is column 9, both
  // counted from 1.
  EXPECT_EQ(d[2].location, (SourceRange{{3, 3}, {3, 9}}));
  EXPECT_EQ(d[2].severity, DiagnosticSeverity::Warning);
  // The collector is given no path, so the file stays unset.
  EXPECT_FALSE(d[2].file);
}

// Both are found in one walk of each place, yet every place's opacity
// findings come first, each with the span of its own place.
TEST(StyleDiagnostics, OpacityFindingsOfEveryPlaceBeforeUnknownConditions) {
  Fixture f;
  // The first call has two arguments that both use `_hovr`. Their two opacity values differ and
  // are both reported, but the condition is reported once for the call, which gives four opacity
  // findings and three conditions.
  Diagnostics d = f.run({css_call({R"({"_hovr": {"color": "red/oops"}})", R"({"c": "red/bad", "_hovr": {}})"}, 0, 4),
                         css_call({R"({"_x": {}, "color": "red/x"})"}, 5, 9)},
                        {jsx("Box", R"({"_y": {"color": "red/y"}})", 10, 14)});
  EXPECT_THAT(codes(d), ElementsAre("invalid_color_opacity_modifier", "invalid_color_opacity_modifier",
                                    "invalid_color_opacity_modifier", "invalid_color_opacity_modifier",
                                    "unknown_condition", "unknown_condition", "unknown_condition"));
  std::vector<Span> spans;
  for (const Diagnostic& one : d) spans.push_back(*one.span);
  EXPECT_THAT(spans,
              ElementsAre(Span{0, 4}, Span{0, 4}, Span{5, 9}, Span{10, 14}, Span{0, 4}, Span{5, 9}, Span{10, 14}));
  // The second finding comes from the second argument of the first call, so arguments are read in
  // order before the next call.
  EXPECT_THAT(messages(d)[1], ::testing::HasSubstr("`red/bad`"));
  EXPECT_EQ(d[6].message, "unknown condition `_y`");
}

TEST(StyleDiagnostics, UnknownTokensOncePerCallAndPath) {
  Fixture f;
  // A brace reference and a token() reference to the same path count as one within a call. The raw
  // string needs the `~` delimiter because the text itself contains a parenthesis followed by a
  // quote, which would end a plain one. In the second call colors.red exists, so only colors.blue
  // is reported.
  Diagnostics d = f.run({css_call({R"~({"color": "{colors.blue}", "_hover": {"color": "token(colors.blue)"}})~"}, 0, 3),
                         css_call({R"({"background": "{colors.blue} {colors.red}"})"}, 4, 8)});
  EXPECT_THAT(messages(d),
              ElementsAre("Token `colors.blue` was not found. Check the path or add the token to your theme.",
                          "Token `colors.blue` was not found. Check the path or add the token to your theme."));
  // With no tokens configured at all, an unknown path gives no warning.
  Fixture without_tokens(R"("conditions": {"hover": "&:hover"})");
  EXPECT_THAT(without_tokens.run({css_call({R"({"color": "{colors.blue}"})"})}), IsEmpty());
}

// A css() text is read a word at a time for both passes: a "/", "{" or "("
// is found wherever it falls in a text of any length.
TEST(StyleDiagnostics, CssTextsAreReadWholeForModifiersAndReferences) {
  std::string colors;
  // Defines the colours `r`, `rr` and so on up to nine letters, so that in the texts below the
  // colour name is known and only the modifier is wrong.
  for (size_t n = 1; n <= 9; ++n) colors += (n > 1 ? ", \"" : "\"") + std::string(n, 'r') + R"(": {"value": "#f00"})";
  Fixture f(R"("utilities": {"color": {"values": "colors"}}, "theme": {"tokens": {"colors": {)" + colors + "}}}");
  const auto run = [&](std::string_view key, const std::string& text) {
    return codes(f.run({css_call({"{\"" + std::string(key) + "\": \"" + text + "\"}"})}));
  };
  // Puts the slash at offsets 1 to 9 with 1 to 9 characters after it, in texts of 3 to 19
  // characters.
  for (size_t name = 1; name <= 9; ++name) {
    for (size_t tail = 1; tail <= 9; ++tail) {
      const std::string text = std::string(name, 'r') + "/" + std::string(tail, 'x');
      EXPECT_THAT(run("color", text), ElementsAre("invalid_color_opacity_modifier")) << text;
    }
  }
  // Moves the reference along the text: the brace falls at offsets 0 to 12 and the parenthesis of
  // token( at 6 to 18. The space before token keeps it apart from the leading letters. `width` is
  // not tied to colours, so the token pass alone can report here.
  for (size_t lead = 0; lead <= 12; ++lead) {
    for (const std::string_view reference : {"{colors.nope}", " token(colors.nope)"}) {
      const std::string text = std::string(lead, 'x') + std::string(reference);
      EXPECT_THAT(run("width", text), ElementsAre("unknown_token_reference")) << text;
    }
  }
  // Texts without any of the marks stay silent, including the empty one and those of ten letters
  // and more, which name no colour.
  for (size_t n = 0; n <= 17; ++n) EXPECT_THAT(run("color", std::string(n, 'r')), IsEmpty()) << n;
}

TEST(StyleDiagnostics, TokenPassFollowsTheShapeOfEachCall) {
  Fixture f;
  // Every BAD becomes a token path of its own, so that each reaches its own warning.
  int next = 0;
  // Numbers go on across calls of this lambda because next is captured by reference. Equal paths
  // in one call would be reported once and hide a missed place. The search restarts from the front
  // each time and ends because the replacement does not contain BAD.
  auto with = [&](std::string_view json_text) {
    std::string out(json_text);
    for (size_t at = out.find("BAD"); at != std::string::npos; at = out.find("BAD")) {
      out.replace(at, 3, "{colors.none" + std::to_string(next++) + "}");
    }
    return out;
  };
  struct Case {
    ExtractedCall call;
    size_t expected;
  };
  // Two bad paths but one expected warning: only one of the two entries is read as styles.
  const std::string vt = with(R"({"old": {"color": "BAD"}, "other": {"color": "BAD"}})");
  const std::string kf = with(R"({"from": {"color": "BAD"}})");
  const std::string cva = with(R"({"base": {"color": "BAD"}, "compoundVariants": [{"tone": "x"}]})");
  const std::string sva = with(R"({"base": {"root": {"color": "BAD"}}})");
  // Three bad paths with two warnings expected, so one of these entries is not read as a style.
  const std::string pattern = with(R"({"gap": "BAD", "onClick": "BAD", "css": {"margin": "BAD"}})");
  const std::string factory_style = with(R"({"color": "BAD"})");
  const std::string factory_options = with(R"({"defaultProps": {"padding": "BAD"}})");
  // The zero rows matter as much as the others: a cva argument that is no object, a recipe call
  // and a token call must be passed over. The styled call expects 2, one from its style object and
  // one from defaultProps in its options.
  Case cases[] = {
      {call(MatchCategory::Css, "viewTransition", {vt}), 1},
      {call(MatchCategory::Css, "keyframes", {kf}), 1},
      {call(MatchCategory::Css, "cva", {cva}), 1},
      {call(MatchCategory::Css, "cva", {"3"}), 0},
      {call(MatchCategory::Css, "sva", {sva}), 1},
      {call(MatchCategory::Pattern, "stack", {pattern}), 2},
      {call(MatchCategory::Recipe, "button", {factory_style}), 0},
      {call(MatchCategory::Tokens, "token", {factory_style}), 0},
      {call(MatchCategory::Jsx, "styled", {"\"div\"", factory_style, factory_options}), 2},
  };
  for (Case& c : cases) {
    // Copied first because the call is moved from on the next line and the failure message still
    // needs its name.
    const std::string name = c.call.name;
    EXPECT_EQ(f.run({std::move(c.call)}).size(), c.expected) << name;
  }
}

// A css() call is read once for the token pass and the other checks; an
// object given to positionTry is read by each pass on its own, the same way.
TEST(StyleDiagnostics, CssCallsReadLikeOtherStyleObjects) {
  Fixture f;
  const char* styles[] = {
      R"~({"color": "{colors.a}", "_hover": {"color": "token(colors.b)", "bg": ["{colors.c}", {"x": "{colors.d}"}]},
           "_dark": "{colors.e}", "@media x": {"color": "{colors.f}"}, "&:focus": ["{colors.g}", {"color": "{colors.h}"}],
           "_hovr": {"color": "red/oops", "margin": "{colors.i}", "_x": {"c": "red/bad"}}, "c": "{colors.a}"})~",
      R"({"_hovr": {"_dark": {"_hover": {"color": "{colors.j} {colors.k}", "c": "red/half"}}}})",
      R"({})",
      // Objects under keys that are no "_" key: what is read below them
      // depends on whether the key is a condition.
      R"~({"x": {"color": "{colors.a}"}, "@media y": {"color": "{colors.b}", "_hover": "{colors.c}"},
           "&:z": {"@q": {"color": "token(colors.d)"}}, "w": {"v": {"u": "{colors.e}"}}, "t": {"s": 1, "r": "plain"}})~",
      R"~({"x": {"plain": "a", "y": {"color": "{colors.f}"}}, "@m": {"plain": "b", "n": ["{colors.g}", {"o": "{colors.h}"}]},
           "p": [{"color": "{colors.i}"}], "@k": [{"color": "{colors.j}"}], "q": {"_hovr": {"color": "{colors.k}"}}})~",
  };
  for (const char* style : styles) {
    // Both records carry the builders' default span, so any difference in messages or codes comes
    // from how the object was read.
    const Diagnostics fused = f.run({css_call({style})});
    const Diagnostics apart = f.run({call(MatchCategory::Css, "positionTry", {style})});
    EXPECT_EQ(messages(fused), messages(apart)) << style;
    EXPECT_EQ(codes(fused), codes(apart)) << style;
  }
  // The comparisons above would also hold if both readings found nothing, so the number of
  // findings is fixed for the first style.
  EXPECT_EQ(f.run({css_call({styles[0]})}).size(), 11u);
}

// Deep objects under keys of every kind: the css() walk classifies a key
// only when something below depends on it, and still reports what it always
// has, to the bound and past it. At 500 levels under conditions it stops one
// level before the walk of other style objects, as it always has.
TEST(StyleDiagnostics, DeepCssValuesUnderAnyKeyStopAtTheirBound) {
  Fixture f;
  // "@m>x": conditions down to one plain key at the deepest object.
  auto key_at = [](std::string_view key, size_t k, size_t levels) {
    if (key != "@m>x") return std::string(key);
    return std::string(k + 2 == levels ? "x" : "@m");
  };
  // Builds from the innermost object outwards, so k is the depth and 0 the outermost. Every
  // seventh depth from 3 on holds a `d` path, and the deepest object alone holds an `e` path,
  // which shows whether the walk got that far.
  auto nested = [&](size_t levels, std::string_view key) {
    LiteralValue inner = LiteralValue::object({});
    for (size_t k = levels; k-- > 0;) {
      std::vector<literal::LiteralEntry> entries;
      entries.push_back({"plain", LiteralValue::string("a")});
      if (k % 7 == 3) entries.push_back({"color", LiteralValue::string("{colors.d" + std::to_string(k) + "}")});
      if (k + 1 < levels) entries.push_back({key_at(key, k, levels), std::move(inner)});
      if (k + 1 == levels) entries.push_back({"last", LiteralValue::string("{colors.e" + std::to_string(k) + "}")});
      inner = LiteralValue::object(std::move(entries));
    }
    return inner;
  };
  // last_path is the path of the last warning, which tells where the walk stopped.
  // like_other_objects says whether positionTry gives the very same messages.
  struct Case {
    std::string_view key;
    size_t levels;
    size_t warnings;
    std::string_view last_path;
    bool like_other_objects;
  };
  // For 499 levels the depths 3, 10 and so on up to 493 give 71 warnings, and colors.e498 makes
  // 72. At 500 levels under conditions colors.e499 is out of reach and 71 remain. Under plain keys
  // the walk goes on, and at 1000 levels it ends with colors.d997, the 143rd.
  const Case cases[] = {
      {"x", 3, 1, "colors.e2", true},
      {"x", 499, 72, "colors.e498", true},
      {"x", 500, 72, "colors.e499", true},
      {"x", 501, 73, "colors.e500", true},
      {"x", 502, 73, "colors.e501", true},
      {"x", 1000, 143, "colors.d997", true},
      {"x", 1001, 143, "colors.d997", true},
      {"@media y", 3, 1, "colors.e2", true},
      {"@media y", 499, 72, "colors.e498", true},
      {"@media y", 500, 71, "colors.d493", false},
      {"@media y", 501, 71, "colors.d493", true},
      {"@media y", 502, 71, "colors.d493", true},
      {"@media y", 1000, 71, "colors.d493", true},
      {"@media y", 1001, 71, "colors.d493", true},
      {"&:z", 3, 1, "colors.e2", true},
      {"&:z", 499, 72, "colors.e498", true},
      {"&:z", 500, 71, "colors.d493", false},
      {"&:z", 501, 71, "colors.d493", true},
      {"&:z", 502, 71, "colors.d493", true},
      {"&:z", 1000, 71, "colors.d493", true},
      {"&:z", 1001, 71, "colors.d493", true},
      {"_hover", 3, 1, "colors.e2", true},
      {"_hover", 499, 72, "colors.e498", true},
      {"_hover", 500, 71, "colors.d493", false},
      {"_hover", 501, 71, "colors.d493", true},
      {"_hover", 502, 71, "colors.d493", true},
      {"_hover", 1000, 71, "colors.d493", true},
      {"_hover", 1001, 71, "colors.d493", true},
      {"@m>x", 3, 1, "colors.e2", true},
      {"@m>x", 499, 72, "colors.e498", true},
      {"@m>x", 500, 72, "colors.e499", true},
      {"@m>x", 501, 71, "colors.d493", true},
      {"@m>x", 502, 71, "colors.d493", true},
      {"@m>x", 1000, 71, "colors.d493", true},
      {"@m>x", 1001, 71, "colors.d493", true},
  };
  for (const Case& c : cases) {
    // Moves the record into the vector, since a braced list as used by f.run elsewhere would copy
    // the deep value.
    auto run = [&](ExtractedCall call) {
      call.args.emplace_back(nested(c.levels, c.key));
      std::vector<ExtractedCall> calls;
      calls.push_back(std::move(call));
      Diagnostics out;
      collect_style_diagnostics(*f.system, calls, {}, f.lines, out);
      return messages(out);
    };
    const std::vector<std::string> fused = run(css_call({}));
    // An assertion that ends the test, so that back() below is not called on an empty list.
    ASSERT_EQ(fused.size(), c.warnings) << c.key << " " << c.levels;
    // The backquotes of the message are part of the search, so that colors.e2 does not match a
    // longer path such as colors.e20.
    EXPECT_NE(fused.back().find("`" + std::string(c.last_path) + "`"), std::string::npos) << c.key << " " << c.levels;
    // Rows marked false must differ: there css() stops one level earlier than positionTry.
    EXPECT_EQ(fused == run(call(MatchCategory::Css, "positionTry", {})), c.like_other_objects)
        << c.key << " " << c.levels;
  }
}

// Values nested to the bound and past it: each pass stops where it always has,
// the token pass (two steps a condition level) long before the others.
TEST(StyleDiagnostics, DeepCssValuesStopEachPassAtItsBound) {
  Fixture f;
  // Each level holds one unknown token and one bad modifier, both numbered by depth so that none
  // is folded into another. That makes two leaves a level, such as 6 for three levels.
  auto nested = [](size_t levels) {
    LiteralValue inner = LiteralValue::object({});
    for (size_t k = levels; k-- > 0;) {
      std::vector<literal::LiteralEntry> entries;
      entries.push_back({"color", LiteralValue::string("{colors.d" + std::to_string(k) + "}")});
      entries.push_back({"c", LiteralValue::string("red/o" + std::to_string(k))});
      if (k + 1 < levels) entries.push_back({"_hover", std::move(inner)});
      inner = LiteralValue::object(std::move(entries));
    }
    return inner;
  };
  struct Case {
    size_t levels;
    size_t tokens;
    size_t opacity;
    size_t leaves;
  };
  // Tokens stop at 499 levels and modifiers at 1000. The leaf count is not cut off at its bound
  // but drops to 0 once the value is 1001 levels deep, although the modifiers of the first 1000
  // levels are still reported.
  const Case cases[] = {{3, 3, 3, 6}, {498, 498, 498, 996}, {499, 499, 499, 998}, {500, 499, 500, 1000},
                        {1000, 499, 1000, 2000}, {1001, 499, 1000, 0}, {1200, 499, 1000, 0}};
  for (const Case& c : cases) {
    ExtractedCall css = css_call({});
    css.args.emplace_back(nested(c.levels));
    std::vector<ExtractedCall> calls;
    calls.push_back(std::move(css));
    Diagnostics out;
    const size_t leaves = collect_style_diagnostics(*f.system, calls, {}, f.lines, out);
    size_t tokens = 0;
    size_t opacity = 0;
    for (const Diagnostic& d : out) {
      tokens += d.code == "unknown_token_reference" ? 1 : 0;
      opacity += d.code == "invalid_color_opacity_modifier" ? 1 : 0;
    }
    EXPECT_EQ(tokens, c.tokens) << c.levels;
    EXPECT_EQ(opacity, c.opacity) << c.levels;
    EXPECT_EQ(leaves, c.leaves) << c.levels;
    // `_hover` is a known condition, so no third kind of warning may appear.
    EXPECT_EQ(out.size(), tokens + opacity) << c.levels;
  }
}

TEST(StyleDiagnostics, RecipeVariantPropsOfJsxAreNoStyles) {
  Fixture f;
  const char* props = R"({"tone": "{colors.none}", "color": "{colors.gone}"})";
  // Button is tied to the recipe whose variant is `tone`, so that prop selects a variant and its
  // value is not looked up as a token.
  EXPECT_THAT(messages(f.run({}, {jsx("Button", props)})),
              ElementsAre("Token `colors.gone` was not found. Check the path or add the token to your theme."));
  EXPECT_EQ(f.run({}, {jsx("Box", props)}).size(), 1u);  // tone is not a style prop of a plain element
  // `margin` is not among the configured utilities but is still read as a style prop, so both
  // paths are reported.
  EXPECT_EQ(f.run({}, {jsx("Box", R"({"color": "{colors.none}", "margin": "{colors.gone}"})")}).size(), 2u);
}

TEST(StyleDiagnostics, NestedPropertyProblemsNeedASpan) {
  Fixture f;
  encoder::AtomSink sink = system::system_sink(*f.system);
  // `fontSize` inside `color` is a property within a property. Encoding only records it in the
  // sink; it becomes a diagnostic when flushed.
  system::encode_style(*f.system, sink, lit(R"({"color": {"fontSize": "1px"}})"), false);
  ASSERT_TRUE(sink.nested_report);
  Diagnostics out;
  flush_nested_property_diagnostic(sink, *f.system, std::nullopt, f.lines, out);
  EXPECT_THAT(out, IsEmpty());
  // The report is cleared even though nothing was emitted, so it cannot turn up later at the span
  // of another call.
  EXPECT_FALSE(sink.nested_report);

  // Encoded again because the first flush emptied the sink. out is still empty here, so the one
  // code expected below belongs to this second round.
  system::encode_style(*f.system, sink, lit(R"({"color": {"fontSize": "1px"}})"), false);
  flush_nested_property_diagnostic(sink, *f.system, Span{9, 12}, f.lines, out);
  ASSERT_THAT(codes(out), ElementsAre("nested_property"));
  // Offset 9 is the first character of line two, which gives columns 1 to 4.
  EXPECT_EQ(out[0].location, (SourceRange{{2, 1}, {2, 4}}));
}

}  // namespace
}  // namespace korvo::project::testing
