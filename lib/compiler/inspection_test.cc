/*
 * Runs short source texts through inspect_source under one small configuration and checks the JSON
 * that results. Inspected makes the whole trip in its constructor: configuration, compiled system,
 * report, JSON text, parsed JSON. Most tests read the parsed JSON instead of the structs, so they
 * hold both the analysis and the written key names in place. Two tests go round that path: one
 * hands the walker a value nested thousands of levels deep, the other serialises a report built by
 * hand.
 */
#include "lib/compiler/inspection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/compiler/inspection_json.h"
#include "lib/compiler/inspection_walkers.h"
#include "lib/config/config_test_support.h"
#include "lib/project/test_support.h"

namespace korvo::compiler {
namespace {

using literal::LiteralValue;
using system::testing::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The members of a configuration object without the outer braces. Several tests depend on what is
// and isn't here: `gap` is both a utility and a property of the stack pattern, `align` belongs to
// the pattern alone, and `border`, `outline`, `size` and `nope` are no utilities.
constexpr std::string_view kConfig = R"(
  "conditions": {"hover": "&:hover", "focus": "&:focus", "dark": ".dark &", "light": ".light &"},
  "jsxFramework": "react",
  "utilities": {
    "color": {"values": "colors"},
    "backgroundColor": {"shorthand": "bg", "values": "colors"},
    "margin": {"shorthand": "m", "values": "spacing"},
    "gap": {"values": "spacing"},
    "animation": {"values": "animations"}
  },
  "theme": {
    "tokens": {"colors": {"red": {"value": "#f00"}, "blue": {"value": "#00f"}},
               "spacing": {"4": {"value": "1rem"}}},
    "keyframes": {"spin": {"to": {"rotate": "1turn"}}},
    "recipes": {"button": {"className": "btn", "jsx": ["Button"], "variants": {"size": {"sm": {"margin": "4"}}}}},
    "slotRecipes": {"card": {"className": "card", "jsx": ["Card"], "slots": ["root", "header"],
                             "variants": {"tone": {"soft": {"root": {"color": "red"}}}}}}
  },
  "patterns": {"stack": {"properties": {"gap": {"type": "token", "value": "spacing"},
                                        "align": {"type": "enum", "value": ["start", "end"]}}}}
)";

constexpr std::string_view kImports =
    "import { css, cva, sva } from '@ds/css';\n"
    "import { stack } from '@ds/patterns';\n"
    "import { button } from '@ds/recipes';\n"
    "import { Stack, Box, Button, Card, styled } from '@ds/jsx';\n"
    "import { token } from '@ds/tokens';\n";

// Holds every stage of one inspection. The host is null, so nothing is followed into other files.
struct Inspected {
  explicit Inspected(std::string_view source, std::string_view body = kConfig)
      : config(config::testing_support::config_from_json(project::testing::with_import_map(body))),
        system(project::testing::system_of(body)),
        report(inspect_source(*system, nullptr, config, "/src/a.tsx", source)),
        json(system::testing::json(inspection_report_json(report))) {}

  // Every segment must be a string, array positions included: the path of a style in the first
  // compound variant reads `compoundVariants.0.css.color`.
  static std::string joined(const Json& path) {
    std::string out;
    for (const Json& segment : path) {
      if (!out.empty()) out.push_back('.');
      out.append(segment.get_ref<const std::string&>());
    }
    return out;
  }
  // (kind, path joined by ".") of every style entry.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (const Json& e : json["styleEntries"]) out.push_back(e["kind"].get<std::string>() + " " + joined(e["path"]));
    return out;
  }
  // Gives texts such as "token colors.red", in report order and with repeats kept.
  std::vector<std::string> usages() const {
    std::vector<std::string> out;
    for (const Json& u : json["usages"])
      out.push_back(u["kind"].get<std::string>() + " " + u["name"].get<std::string>());
    return out;
  }
  // Finds the first entry at a path; a second one at the same path is not reached. The result
  // refers into `json`, so the Inspected object must outlive it.
  const Json& entry(std::string_view path) const {
    for (const Json& e : json["styleEntries"]) {
      if (joined(e["path"]) == path) return e;
    }
    // ADD_FAILURE marks the test as failed but doesn't leave the function, so a static null value
    // gives the returned reference something lasting to refer to.
    static const Json none;
    ADD_FAILURE() << "no entry at " << path;
    return none;
  }

  // Members are initialised in the order they are declared here: the report needs the
  // configuration and the system, and the JSON needs the report. Reordering these fields would
  // read members before they are built.
  config::UserConfig config;
  project::SharedSystem system;
  InspectionReport report;
  Json json;
};

std::string with_imports(std::string_view body) { return std::string(kImports) + std::string(body); }

TEST(Inspection, TextsWithoutStyleUsageGiveEightEmptyLists) {
  const Json empty = json(R"({"usages": [], "diagnostics": [], "calls": [], "jsx": [], "tokenRefs": [],
                             "componentEntries": [], "styleEntries": [], "dynamicValues": []})");
  EXPECT_EQ(Inspected("").json, empty);
  // Importing the style functions is not yet using them: without a call or an element the report
  // stays empty.
  EXPECT_EQ(Inspected(kImports).json, empty);
}

TEST(Inspection, ACssCallGivesItsEntriesInWalkOrderWithTheirSpans) {
  const std::string source = with_imports("css({ color: 'red', _hover: { color: 'blue' } })\n");
  const Inspected inspected(source);
  // A parent comes before its children: the condition `_hover` has its own entry, followed by the
  // color inside it.
  EXPECT_THAT(inspected.entries(), ElementsAre("utility color", "condition _hover", "utility _hover.color"));
  // The offset is searched for so that it doesn't depend on the length of the imports. The column
  // is fixed: `css({ ` takes six characters, so the key starts at column 7, and twelve characters
  // later the exclusive end is column 19. The value span includes the quotes, from start + 7 to
  // start + 12.
  const size_t at = source.find("color: 'red'");
  const uint32_t start = static_cast<uint32_t>(at);
  const Json expected = {
      {"kind", "utility"},
      {"syntax", "css-call"},
      {"origin", "local"},
      {"owner", {{"kind", "call"}, {"index", 0}}},
      {"span", {{"start", start}, {"end", start + 12}}},
      {"range", {{"start", {{"line", 6}, {"column", 7}}}, {"end", {{"line", 6}, {"column", 19}}}}},
      {"keySpan", {{"start", start}, {"end", start + 5}}},
      {"valueSpan", {{"start", start + 7}, {"end", start + 12}}},
      {"path", {"color"}},
      {"name", "color"},
      {"sourceValue", "red"},
      {"resolvedValue", "red"},
      {"fixable", "safe"},
      {"valueSpans",
       {{{"value", "red"},
         {"span", {{"start", start + 7}, {"end", start + 12}}},
         {"token",
          {{"path", "colors.red"},
           {"category", "colors"},
           {"categoryPath", "red"},
           {"semantic", false},
           {"semanticCategory", false}}}}}},
  };
  // Compares the whole object, so a surplus key such as canonicalName on a property that isn't a
  // shorthand would fail too.
  EXPECT_EQ(inspected.json["styleEntries"][0], expected);
  EXPECT_EQ(inspected.entry("_hover")["sourceValue"], json(R"({"color": "blue"})"));
  EXPECT_FALSE(inspected.entry("_hover").contains("valueSpans"));
  // Each utility gives its property and then the token of its value. The condition itself adds no
  // usage, and `color` is listed twice because repeats are kept.
  EXPECT_THAT(inspected.usages(),
              ElementsAre("property color", "token colors.red", "property color", "token colors.blue"));
}

// A key with an empty object still gives an entry. `nested` is neither condition, selector nor
// utility; it becomes one unknown entry and the color inside it is not reported at all.
TEST(Inspection, KeysAreConditionsSelectorsOrProperties) {
  const Inspected inspected(
      with_imports("css({ '&:focus': {}, '@media print': {}, 'a & b': {}, _dark: {}, nested: { color: 'red' } })\n"));
  EXPECT_THAT(inspected.entries(), ElementsAre("selector &:focus", "selector @media print", "selector a & b",
                                               "condition _dark", "unknown nested"));
}

TEST(Inspection, ShorthandsNameTheirPropertyAndUnknownKeysTakeTheSyntaxDefault) {
  const Inspected inspected(with_imports(
      "css({ bg: 'red', backgroundColor: 'blue', nope: 1 })\n"
      "cva({ base: { nope: 1 }, variants: { size: { sm: { m: '4' } } }, compoundVariants: [{ css: { color: 'red' } }] })\n"
      "stack({ gap: '4', align: 'start', nope: 1 })\n"));
  // The token is found through the property the shorthand stands for: `bg` takes its values from
  // colors, so 'red' is colors.red.
  const Json& bg = inspected.entry("bg");
  EXPECT_EQ(bg["canonicalName"], "backgroundColor");
  EXPECT_EQ(bg["shorthandOf"], "backgroundColor");
  EXPECT_EQ(bg["valueSpans"][0]["token"]["path"], "colors.red");
  EXPECT_FALSE(inspected.entry("backgroundColor").contains("canonicalName"));
  // The same unknown key `nope` is "unknown" in css, "recipe-variant" in cva and "pattern-prop" in
  // stack. A utility wins over that default, so `gap` is a utility even in a pattern call, while
  // `align` is not. Structural keys such as `base`, `variants`, `size` and `sm` show up only in
  // paths.
  EXPECT_THAT(inspected.entries(),
              ElementsAre("utility bg", "utility backgroundColor", "unknown nope", "recipe-variant base.nope",
                          "utility variants.size.sm.m", "utility compoundVariants.0.css.color", "utility gap",
                          "pattern-prop align", "pattern-prop nope"));
  EXPECT_EQ(inspected.entry("variants.size.sm.m")["syntax"], "recipe-call");
  EXPECT_EQ(inspected.entry("gap")["syntax"], "pattern-call");
}

TEST(Inspection, JsxCssPropsAreWalkedAsStyleObjects) {
  const Inspected inspected(
      with_imports("const a = <Box color='red' css={[{ color: 'blue' }, { margin: '4' }]} />;\n"
                   "const b = <Box titleCss={{ color: 'red' }} />;\n"
                   "const c = <Box css='color' />;\n"));
  // A css prop holding an array gives no entry of its own; its items are walked with their index
  // in the path. `titleCss` is walked the same way. A css prop holding a plain string is no style
  // object and stays a single unknown entry.
  EXPECT_THAT(inspected.entries(), ElementsAre("utility color", "utility css.0.color", "utility css.1.margin",
                                               "utility titleCss.color", "unknown css"));
  EXPECT_EQ(inspected.entry("color")["syntax"], "jsx-prop");
  EXPECT_EQ(inspected.entry("css.0.color")["syntax"], "jsx-style-prop");
  EXPECT_EQ(inspected.entry("css.0.color")["owner"], json(R"({"kind": "jsx", "index": 0})"));
  // The second Box owns this entry, so its index in the `jsx` list is 1.
  EXPECT_EQ(inspected.entry("titleCss.color")["owner"], json(R"({"kind": "jsx", "index": 1})"));
}

TEST(Inspection, TokenReferencesInStringsArePlacedInTheSource) {
  // The doubled backslash puts the escape itself into the source, while the value that is
  // inspected holds a space. Neither `border` nor `outline` is a utility, yet the references in
  // their strings are found.
  const std::string source = with_imports(
      "css({ border: '1px solid {colors.red}', margin: 'a\\u0020{colors.blue}', color: '{nope.x} {x}' })\n"
      "const base = { outline: '{colors.red}' };\n"
      "css({ ...base })\n");
  const Inspected inspected(source);
  std::vector<std::string> refs;
  // Cuts each reference's span out of the source and puts it beside the path, so a misplaced span
  // shows up as the wrong text. The optional category and token are added only when their keys
  // exist.
  for (const Json& r : inspected.json["tokenRefs"]) {
    const uint32_t start = r["span"]["start"], end = r["span"]["end"];
    std::string text = r["path"].get<std::string>();
    text.append(" ").append(source, start, end - start);
    text.append(r["resolved"].get<bool>() ? " resolved" : " unresolved");
    if (r.contains("category")) text.append(" ").append(r["category"].get_ref<const std::string&>());
    if (r.contains("token")) text.append(" token");
    refs.push_back(std::move(text));
  }
  // Four references from five braced names: `{x}`, which has no dot, is not listed.
  EXPECT_THAT(refs, ElementsAre(
                        // Written plainly: exactly the path.
                        "colors.red colors.red resolved colors token",
                        // Behind an escape the literal is not in the source: its whole value.
                        "colors.blue 'a\\u0020{colors.blue}' resolved colors token",
                        // Unknown: no token; the category is the text before the first dot.
                        "nope.x nope.x unresolved nope",
                        // No span record (spread in): the owner's span.
                        "colors.red css({ ...base }) resolved colors token"));
  // The pair spread in has no record: the owner's span, no key span, report-only.
  const Json& outline = inspected.entry("outline");
  EXPECT_EQ(outline["origin"], "generated");
  EXPECT_EQ(outline["fixable"], "report-only");
  EXPECT_FALSE(outline.contains("keySpan"));
  // calls[1] is the second css call, the one with the spread; the object literal behind `base` is
  // not where the entry is placed.
  EXPECT_EQ(outline["span"], inspected.json["calls"][1]["span"]);
  EXPECT_EQ(outline["range"], inspected.json["calls"][1]["range"]);
}

TEST(Inspection, CallsKeepTheirArgumentsAsJsonAndMissingOnesAreMarked) {
  const Inspected inspected(with_imports("css({ a: 3, b: 2.5, c: 1e300 }, unknown, 'x')\n"));
  // `unknown` is a name with no value in this text. Its slot is kept and marked, so 'x' stays the
  // third argument.
  EXPECT_EQ(inspected.json["calls"][0]["data"], json(R"([{"kind": "value", "value": {"a": 3, "b": 2.5, "c": 1e300}},
                     {"kind": "missing"}, {"kind": "value", "value": "x"}])"));
  // Equality of JSON numbers compares across number types, so the comparison above would also
  // accept 3.0 for 3. These checks make sure that integers stay integers and large values floats.
  EXPECT_TRUE(inspected.json["calls"][0]["data"][0]["value"]["a"].is_number_integer());
  EXPECT_TRUE(inspected.json["calls"][0]["data"][0]["value"]["c"].is_number_float());
  EXPECT_EQ(inspected.json["calls"][0]["category"], "css");
}

TEST(Inspection, LinesEndAtLineFeedsOnly) {
  const Inspected inspected(with_imports("\r\n\r\ncss({ color: 'red' })\r\n"));
  // Two lines after the imports; the carriage returns stay in the columns.
  EXPECT_EQ(inspected.json["calls"][0]["range"]["start"], json(R"({"line": 8, "column": 1})"));
  // The call is 21 characters long, so its exclusive end is column 22. It begins at column 1
  // because the carriage return before the line feed belongs to the line above.
  const Inspected crlf("import { css } from '@ds/css';\r\nconst x = 1;\r\ncss({ color: 'red' })");
  EXPECT_EQ(crlf.json["calls"][0]["range"],
            json(R"({"start": {"line": 3, "column": 1}, "end": {"line": 3, "column": 22}})"));
}

// The diagnostics of the condition-order check: (message, help).
std::vector<std::string> order_warnings(const Inspected& inspected) {
  // Keeps only diagnostics with the code of this check, so others don't disturb the counts. Each
  // one must carry at least one help text, since the first is read without a test.
  std::vector<std::string> out;
  for (const Json& d : inspected.json["diagnostics"]) {
    if (d["code"] != "condition_order_by_text") continue;
    out.push_back(d["message"].get<std::string>() + " | " + d["help"][0].get<std::string>());
  }
  return out;
}

// `_dark` is written last, but its selector `.dark &` sorts before `.light &`, so the light rule
// comes later in the text order and wins. That is the surprise the warning reports.
TEST(Inspection, LaterConditionsThatLoseToSelectorTextOrderAreReported) {
  const Inspected reported(with_imports("css({ color: { _light: 'red', _dark: 'blue' } })\n"));
  EXPECT_THAT(order_warnings(reported),
              ElementsAre("`_dark` doesn't override `_light` for `color`. Both have the same specificity, so Korvo "
                          "orders them by selector text and `_light` comes last. | To make `_dark` win where both "
                          "match, nest it inside `_light`."));
  const Json& d = reported.json["diagnostics"][0];
  EXPECT_EQ(d["severity"], "warning");
  // The warning points at the whole `color` entry, not at the `_dark` key inside it.
  EXPECT_EQ(d["span"], reported.entry("color")["span"]);
  EXPECT_EQ(d["location"], reported.entry("color")["range"]);
  // Written at the same level as separate keys, the same.
  EXPECT_EQ(
      order_warnings(Inspected(with_imports("css({ _light: { color: 'red' }, _dark: { color: 'blue' } })\n"))).size(),
      1u);

  // None: the later one sorts last anyway, one is nested in the other, the
  // importance differs, the properties differ, the owners differ, no
  // condition, or no utility.
  for (const char* quiet : {
           "css({ color: { _focus: 'red', _hover: 'blue' } })",
           "css({ color: { _hover: { _focus: 'blue' } } })",
           "css({ color: { _hover: 'red', _focus: 'blue !important' } })",
           "css({ color: { _hover: 'red' }, backgroundColor: { _focus: 'blue' } })",
           "css({ color: { _hover: 'red' } }); css({ color: { _focus: 'blue' } })",
           "css({ color: 'red' })",
           "css({ nope: { _light: 'red', _dark: 'blue' } })",
       }) {
    // The first text is quiet because `&:focus` sorts before `&:hover`, which matches the written
    // order. The third, fourth and fifth write `_focus` after `_hover`, so each would warn if it
    // weren't for its one difference. The source is streamed so that a failure names its case.
    EXPECT_THAT(order_warnings(Inspected(with_imports(quiet))), IsEmpty()) << quiet;
  }
}

TEST(Inspection, JsxElementsGiveComponentEntries) {
  const Inspected inspected(
      with_imports("const a = <Button size='sm' color='red' />;\n"
                   "const b = <Card.Header />;\n"
                   "const c = <Stack gap='4' />;\n"
                   "const d = <Box color='blue' />;\n"));
  std::vector<std::string> entries;
  for (const Json& e : inspected.json["componentEntries"]) {
    // A key that was left out reads as "-", so the expected texts also show which of recipe, slot
    // and pattern are absent.
    entries.push_back(e["kind"].get<std::string>() + " " + e["name"].get<std::string>() + " " + e.value("recipe", "-") +
                      " " + e.value("slot", "-") + " " + e.value("pattern", "-"));
  }
  // Button and Card are tied to their recipes by the `jsx` names in kConfig, and `Card.Header`
  // gives the slot `header` in lower case. Box belongs to no recipe or pattern and stays a plain
  // component.
  EXPECT_THAT(entries, ElementsAre("jsx-recipe Button button - -", "jsx-slot-recipe Card.Header card header -",
                                   "jsx-pattern Stack - - stack", "jsx-component Box - - -"));
  // Elements of the jsx category are walked whatever they stand for; a
  // pattern element's own props take the pattern's table.
  EXPECT_THAT(inspected.entries(), ElementsAre("unknown size", "utility color", "utility gap", "utility color"));
  // `size` counts as a used property here although its style entry is unknown. The elements add no
  // recipe or pattern usage of their own.
  EXPECT_THAT(inspected.usages(), ElementsAre("property size", "property color", "token colors.red", "property gap",
                                              "token spacing.4", "property color", "token colors.blue"));
}

TEST(Inspection, UsagesNameRecipesPatternsTokensKeyframesAndTransitions) {
  const Inspected inspected(
      with_imports("button({ size: 'sm' })\n"
                   "stack({ gap: '4' })\n"
                   "css({ animation: 'spin 1s', color: 'firstThatWorks(red, {colors.blue})' })\n"
                   "token('colors.red')\n"));
  // A recipe or pattern call counts as one usage, and its arguments add none: `gap: '4'` gives no
  // spacing token here, though it does on a Stack element. In the animation text `spin` is picked
  // out as a keyframe. Both choices in firstThatWorks count, the bare `red` through the property's
  // colors and the braced path by its full name.
  EXPECT_THAT(inspected.usages(),
              ElementsAre("recipe button", "pattern stack", "property animation", "keyframe spin", "property color",
                          "token colors.red", "token colors.blue", "token colors.red"));
}

// A different configuration stands in for kConfig here. When tokens exist, an unknown path such as
// `nope.x` is still listed as unresolved; without them the braced path gives no reference.
TEST(Inspection, WithoutTokensOnlyTheExtractionsReferencesAreListed) {
  const Inspected inspected("import { css } from '@ds/css';\ncss({ color: '{colors.red}' })\n", "");
  EXPECT_THAT(inspected.json["tokenRefs"], IsEmpty());
}

TEST(Inspection, ValuesNestedPastTheBoundAreCutShort) {
  // Deeper than any extraction hands over: every walk stops at the bound.
  LiteralValue deep = LiteralValue::object({{"color", LiteralValue::string("{colors.red}")}});
  for (int i = 0; i < 5000; ++i) {
    std::vector<LiteralValue> items;
    // Moving keeps each round cheap; a copy would duplicate the whole nest built so far, 5000
    // times over.
    items.push_back(std::move(deep));
    deep = LiteralValue::array(std::move(items));
  }
  const system::System system = system::testing::compiled(project::testing::with_import_map(kConfig));
  InspectionReport report;
  const extractor::LineIndex lines("");
  const inspection::SpanMap spans({});
  // The context takes a raw pointer from the system's dictionary, so `system` must outlive the
  // context and the walker.
  const inspection::InspectionContext context{system, system.utilities(), system.extractor.token_dictionary.get()};
  inspection::Walker walker(context, lines, "", spans, report);
  // Calls the walker directly, since a source text would first have to pass extraction. The same
  // walker then does the second walk, with the depth flag already set by the first.
  walker.value_style_entries(deep);
  EXPECT_TRUE(walker.too_deep());
  walker.value_token_refs(deep);
  EXPECT_THAT(report.style_entries, IsEmpty());
  EXPECT_THAT(report.token_refs, IsEmpty());
}

TEST(InspectionJson, OptionalKeysAreLeftOutAndLabelsAlwaysHaveAllThree) {
  InspectionReport report;
  // Three diagnostics cover the optional keys: this one sets none, the next sets several, and the
  // last has a label list that is set but empty.
  report.diagnostics.push_back(Diagnostic::warning("plain", "m"));
  Diagnostic full = Diagnostic::error("full", "n");
  full.file = "/a.tsx";
  full.span = Span{1, 2};
  // The first label has nothing set and must come out as three nulls; the second has all three
  // parts.
  full.labels = std::vector<DiagnosticLabel>{{}, {std::string("here"), Span{3, 4}, SourceRange{{1, 4}, {1, 5}}}};
  full.help = std::vector<std::string>{"try"};
  report.diagnostics.push_back(std::move(full));
  Diagnostic no_labels = Diagnostic::info("empty", "o");
  no_labels.labels = std::vector<DiagnosticLabel>{};
  report.diagnostics.push_back(std::move(no_labels));
  TokenRef ref;
  ref.path = "colors.red";
  // Sets a token but leaves `category` and `resolved` alone. The writer copies fields and derives
  // nothing, so the output has a token beside `"resolved": false` and no category of its own.
  ref.token = tokens::TokenMatch{"colors.red", "red", std::nullopt};
  report.token_refs.push_back(ref);
  // Everything but the name and the two values stays at its default, so the expected object below
  // also pins the defaults of StyleEntry, such as origin "generated" and "report-only".
  StyleEntry entry;
  entry.name = "color";
  entry.source_value = entry.resolved_value = "red";
  report.style_entries.push_back(entry);

  const Json out = json(inspection_report_json(report));
  EXPECT_EQ(out["diagnostics"], json(R"([
    {"code": "plain", "message": "m", "severity": "warning"},
    {"code": "full", "message": "n", "severity": "error", "file": "/a.tsx", "span": {"start": 1, "end": 2},
     "labels": [{"message": null, "span": null, "location": null},
                {"message": "here", "span": {"start": 3, "end": 4},
                 "location": {"start": {"line": 1, "column": 4}, "end": {"line": 1, "column": 5}}}],
     "help": ["try"]},
    {"code": "empty", "message": "o", "severity": "info", "labels": []}])"));
  EXPECT_EQ(out["tokenRefs"][0], json(R"({"path": "colors.red", "span": {"start": 0, "end": 0},
    "range": {"start": {"line": 1, "column": 1}, "end": {"line": 1, "column": 1}},
    "needsCssVar": false, "isVar": false, "resolved": false,
    "token": {"path": "colors.red", "category": "colors", "categoryPath": "red", "semantic": false,
              "semanticCategory": false}})"));
  // No key span, value span or value spans: none of the three keys.
  EXPECT_EQ(out["styleEntries"][0], json(R"({"kind": "unknown", "syntax": "css-call", "origin": "generated",
    "owner": {"kind": "call", "index": 0}, "span": {"start": 0, "end": 0},
    "range": {"start": {"line": 1, "column": 1}, "end": {"line": 1, "column": 1}},
    "path": [], "name": "color", "sourceValue": "red", "resolvedValue": "red", "fixable": "report-only"})"));
}

}  // namespace
}  // namespace korvo::compiler
