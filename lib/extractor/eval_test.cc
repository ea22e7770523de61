/*
 * Runs small programs through the evaluator and compares the value of the `probe(...)` argument
 * with an expected text. Most tests are tables that expect_trees feeds to a fresh Fixture per row.
 * The tests of pattern callbacks, override records and the literal shortcut use the Fixture
 * directly, because they need a callback, the tree itself or a second evaluator to compare with.
 * One test also measures processor time, to catch work that grows faster than its input.
 */
#include <time.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "lib/extractor/eval_test_support.h"
#include "lib/extractor/static_ops.h"
#include "lib/extractor/value_tree.h"

namespace korvo::extractor {
namespace {

using testing::Fixture;
using testing::import_of;

// In `want`, angle brackets hold the source text a span covers, and square brackets after a spread
// list the keys that override it. `...cond<c>[margin](A | B)` is a spread tested on `c` whose
// `margin` is written again later.
struct Case {
  const char* source;
  const char* want;  // the value tree in Fixture::show form, or "none"
};

// Parse errors are checked first, since a mistyped source could otherwise pass as an expected
// "none".
void expect_trees(std::initializer_list<Case> cases, std::vector<MatchedImport> matched = {}) {
  for (const Case& c : cases) {
    Fixture f(c.source, matched);
    EXPECT_TRUE(f.errors().empty()) << c.source;
    EXPECT_EQ(f.tree(), c.want) << c.source;
  }
}

// Shows where an undecided part is kept and where it spoils the whole: an unknown element holds
// its place in an array, but an unknown spread makes the array "none", and so do two unknown arms
// in a conditional.
TEST(EvalTest, WrappersArraysAndChoicesKeepTheirSpans) {
  expect_trees({
      {"probe((x as Foo))", "unknown<x>"},
      {"probe([1, , ...[2, 3]])", "[1, null, 2, 3]"},
      {"probe([1, ...unknownList])", "none"},
      {"probe([1, unknownThing])", "[1, unknown<unknownThing>]"},
      {R"(probe(cond ? "a" : "b"))", R"(cond<cond>("a" | "b"))"},
      {"probe(cond ? unknownA : unknownB)", "none"},
      {R"(probe(true ? "a" : unknownB))", R"("a")"},
      {R"(probe(cond ? "a" : unknownB))", R"(cond<cond>("a" | unknown<unknownB>))"},
  });
}

// The left side takes three forms here: unknown (`a`), decided (`""`, `0`, `null`), and known but
// undecided (`l`). In the last form the leaf that the operator would skip is missing from the
// alternatives.
TEST(EvalTest, LogicalExpressionsBecomePartialsGuardsAndAlternatives) {
  expect_trees({
      {R"(probe(a || "red"))", R"(partial<a || "red">("red"))"},
      {"probe(a || unknownB)", "unknown<a || unknownB>"},
      {R"(probe(a ?? "red"))", R"(partial<a ?? "red">("red"))"},
      {R"(probe(a && "red"))", R"(guard<a>("red"))"},
      {"probe(a && unknownB)", "none"},
      {R"(probe("" || "red"))", R"("red")"},
      {R"(probe(0 && "red"))", "0"},
      {R"(probe(null ?? "red"))", R"("red")"},
      {R"(const l = c ? "" : "x"; probe(l || "y"))", R"(alt("x" | "y"))"},
      {R"(const l = c ? null : "x"; probe(l ?? "y"))", R"(alt("x" | "y"))"},
  });
}

// Key order is the point of the first row: `margin` follows the spread and is listed as overriding
// it, while `color` comes before it and is not. `{ ...{} }` and `{}` differ on purpose, as "none"
// and an empty object.
TEST(EvalTest, ObjectLiteralsRecordDynamicEntriesAndOverrides) {
  expect_trees({
      {R"(probe({ color: "red", ...(c ? { color: "blue" } : {}), margin: 1 }))",
       R"({color: "red", margin: 1, ...cond<c>[margin]({color: "blue"} | {})})"},
      {"probe({ ...unknownObject })", "{...opaque<unknownObject>}"},
      {"probe({ ...(unknownObject) })", "{...opaque<(unknownObject)>}"},
      {"probe({ [dynamicKey]: 1 })", "{...opaque-prop<[dynamicKey]: 1>}"},
      {"probe({ ...{} })", "none"},
      {"probe({})", "{}"},
      {R"(probe({ color: unknownA, color: "red" }))", R"({color: partial<unknownA>("red")})"},
      {R"(probe({ color: "red", color: unknownA }))", R"({color: partial<unknownA>("red")})"},
      {"probe({ ...(false && { a: 1 }) })", "none"},
      {"probe({ ...(flag && { a: 1 }) })", "{...guard<flag>[]({a: 1})}"},
      {"probe({ ...(x || { a: 1 }) })", "{...fallback({a: 1})}"},
      {"probe({ ...(x || y) })", "{...opaque<(x || y)>}"},
      {"probe({ ...(true ? { a: 1 } : u) })", "{a: 1}"},
      {"const p = { b: u || 2 }; probe({ ...p.b })", "{...fallback(2)}"},
      {"probe({ get a() { return 1 }, m() {} })", "{...opaque-prop<get a() { return 1 }>, ...opaque-prop<m() {}>}"},
  });
}

TEST(EvalTest, MembersOfKnownValues) {
  expect_trees({
      {"const list = [1, 2]; probe(list[0])", "1"},
      {R"(const list = [1, 2]; probe(list["0"]))", "1"},
      {R"(const list = [1, 2]; probe(list["+0"]))", "1"},
      {"const list = [1, 2]; probe(list[-1])", "none"},
      {"const list = [1, 2]; probe(list[true])", "none"},
      {"const obj = { 1: 'x' }; probe(obj[1])", R"("x")"},
      {"const o = { a: u || 1 }; probe(o.a)", "partial<u || 1>(1)"},
      {"const o = { a: 1 }; probe(o?.a)", "1"},
      {"const o = { a: 1 }; probe(o?.b)", "none"},
  });
}

TEST(EvalTest, RawCallsOfMatchedImports) {
  std::vector<MatchedImport> matched = {import_of(MatchCategory::Css, "css"),
                                        import_of(MatchCategory::Pattern, "stack")};
  // `stack.raw({ gap: 2 })` is "none" because no pattern callback is installed here. In the last
  // row a local `css` hides the import, so the call is not a raw call at all.
  expect_trees(
      {
          {R"(probe(css.raw({ color: "red" })))", R"({color: "red"})"},
          {"probe(css.raw())", "{}"},
          {"probe(stack.raw({ gap: u }))", "unknown<stack.raw({ gap: u })>"},
          {"probe(stack.raw({ gap: 2 }))", "none"},
          {"const css = () => 1; probe(css.raw({ a: 1 }))", "none"},
      },
      matched);
}

TEST(EvalTest, PatternRawCallsGoThroughTheCallback) {
  Fixture f("probe(stack.raw({ gap: 2 }))", {import_of(MatchCategory::Pattern, "stack")});
  // Returns the argument under the pattern's name, so the printed tree shows both what was called
  // and what was passed.
  f.with_pattern_raw([](std::string_view name, const literal::LiteralValue& arg) -> PatternRawResult {
    return literal::LiteralValue::object({{std::string(name), arg}});
  });
  EXPECT_EQ(f.tree(), "{stack: {gap: 2}}");
  // Without an argument the pattern still applies, to no props.
  Fixture bare("probe(stack.raw())", {import_of(MatchCategory::Pattern, "stack")});
  bare.with_pattern_raw([](std::string_view name, const literal::LiteralValue& arg) -> PatternRawResult {
    return literal::LiteralValue::object({{std::string(name), arg}});
  });
  EXPECT_EQ(bare.tree(), "{stack: {}}");

  Fixture failing("probe(stack.raw({ gap: 2 }))", {import_of(MatchCategory::Pattern, "stack")});
  failing.with_pattern_raw([](std::string_view, const literal::LiteralValue&) -> PatternRawResult {
    return Diagnostic::error("transform_callback_failed", "no");
  });
  EXPECT_EQ(failing.tree(), "none");
  // Exactly one diagnostic also shows that the failing callback ran once: a second attempt through
  // the plain evaluator would report it again.
  ASSERT_EQ(failing.tables().diagnostics().size(), 1u);
  EXPECT_EQ(failing.tables().diagnostics()[0].code, "transform_callback_failed");
}

TEST(EvalTest, DefaultPropsRunAsThunks) {
  expect_trees({
      {"probe({ defaultProps: () => ({ a: 1 }) })", "{defaultProps: {a: 1}}"},
      {"probe({ get defaultProps() { return { a: 1 } } })", "{defaultProps: {a: 1}}"},
      {"const d = () => ({ b: 2 }); probe({ defaultProps: d })", "{defaultProps: {b: 2}}"},
      {"probe({ defaultProps: () => u })", "{defaultProps: unknown<() => u>}"},
  });
}

// Defaults come out as partials because the caller or the destructured object may supply another
// value. A variable assigned a second time has no value.
TEST(EvalTest, BindingsKeepTheirStructure) {
  expect_trees({
      {R"(const s = { color: c ? "a" : "b" }; probe(s))", R"({color: cond<c>("a" | "b")})"},
      {R"(function f({ size = "md" }) { return probe(size) })", R"(partial<"md">("md"))"},
      {"function f(p = 1) { return probe(p) }", "partial<1>(1)"},
      {R"(const { color = "blue" } = props; probe(color))", R"(partial<"blue">("blue"))"},
      {"let a = 1; a = 2; probe(a)", "none"},
  });
}

}  // namespace
}  // namespace korvo::extractor

namespace korvo::extractor {
namespace {

// Processor time of the calling thread in milliseconds, the least of up to
// three runs, fewer once `enough` holds of it: a loaded machine stretches wall
// time, and some runs more than others.
double least_thread_ms(const std::function<void()>& run, const std::function<bool(double)>& enough) {
  // Infinity fails an upper bound such as `ms < 100 * small`, so at least one run is made. A
  // condition that is always false gets the full three runs.
  double least = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 3 && !enough(least); ++i) {
    timespec before{}, after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    run();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    // The nanosecond difference may be negative, and the seconds make up for it: from 1.9 s to 2.1
    // s is 1000 - 800 = 200 ms.
    least = std::min(least, (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6);
  }
  return least;
}

// The processor time of evaluating `source`'s probe into a literal.
double evaluation_ms(const std::string& source, const std::function<bool(double)>& enough) {
  // Building the Fixture is inside the timed run, so its cost counts too. ASSERT_TRUE needs a
  // function returning void, which this lambda is; on failure it leaves that run alone.
  return least_thread_ms([&] {
    testing::Fixture f(source);
    std::optional<EvalValue> v = evaluate_expression(f.probe(), &f.tables());
    ASSERT_TRUE(v);
    to_literal_value(*v);
  }, enough);
}

TEST(EvalTest, LongObjectsStayLinear) {
  // One conditional spread, then n keys: each key overrides the spread once.
  const auto one_spread = [](int n) {
    // `k0` is written at both ends, so n = 20000 gives 20001 written keys but 20000 properties,
    // and the same number of distinct overridden keys.
    std::string source = "probe({ ...(c ? { a: 1 } : {}), ";
    for (int i = 0; i < n; ++i) source += "k" + std::to_string(i) + ": " + std::to_string(i) + ", ";
    return source + "k0: 5 })";
  };
  testing::Fixture f(one_spread(20000));
  std::optional<EvalValue> v = evaluate_expression(f.probe(), &f.tables());
  ASSERT_TRUE(v);
  const auto& object = *v->get_if<EvalValue::Object>();
  EXPECT_EQ(object.properties.size(), 20000u);
  ASSERT_EQ(object.dynamic_entries.size(), 1u);
  const auto& keys = object.dynamic_entries[0].get_if<DynamicEntry::ConditionalSpread>()->overridden_keys;
  EXPECT_EQ(keys.size(), 20000u);
  EXPECT_EQ(keys.front(), "k0");
  std::optional<literal::LiteralValue> literal = to_literal_value(*v);
  ASSERT_TRUE(literal);
  EXPECT_EQ(literal->entries().size(), 20001u);

  // Spreads and keys in turn would need millions of override records: the
  // spreads then count as opaque.
  const auto alternating = [](int n) {
    // With n = 2000 there are 2000 choice spreads and 2000 keys, a product of 4,000,000 against a
    // limit of 1,048,576 records.
    std::string source = "probe({ ";
    for (int i = 0; i < n; ++i) source += "...(c && { a: 1 }), k" + std::to_string(i) + ": 1, ";
    return source + "})";
  };
  testing::Fixture g(alternating(2000));
  std::optional<EvalValue> w = evaluate_expression(g.probe(), &g.tables());
  ASSERT_TRUE(w);
  const auto& entries = w->get_if<EvalValue::Object>()->dynamic_entries;
  ASSERT_EQ(entries.size(), 2000u);
  EXPECT_EQ(entries[0].kind(), DynamicEntry::Kind::OpaqueEntry);
  EXPECT_TRUE(has_open_entry(*w));

  // From n to 16n the work grows about 16 times, up to 50 where the larger
  // input misses the cache more; with override records built per key, as
  // before, 256 times.
  for (const auto& [shape, n] : {std::pair{+one_spread, 2500}, std::pair{+alternating, 2000}}) {
    // The small input gets three runs and a floor of 1 ms, so that a tiny reading cannot make the
    // bound unreachable. The factor of 100 lies between the expected 50 and the 256 of quadratic
    // growth.
    const double small = std::max(evaluation_ms(shape(n), [](double) { return false; }), 1.0);
    const auto under_the_line = [&](double ms) { return ms < 100 * small; };
    const double large = evaluation_ms(shape(16 * n), under_the_line);
    EXPECT_TRUE(under_the_line(large)) << small << " ms at " << n << ", " << large << " ms at " << 16 * n;
  }
}

TEST(EvalTest, OverridesFollowEachSpread) {
  // The keys noted are m after one entry, then n, m and p after two. The first spread is
  // overridden by all of them, with m listed once; the second only by n, m and p. The properties
  // keep m first because a repeated key keeps its place.
  testing::Fixture f(R"(probe({ ...(a ? { x: 1 } : {}), m: 1, ...(b && { y: 1 }), n: 1, m: 2, ...{ p: 1 } }))");
  EXPECT_EQ(f.tree(), "{m: 2, n: 1, p: 1, ...cond<a>[m,n,p]({x: 1} | {}), ...guard<b>[n,m,p]({y: 1})}");
}

// The shortcut for literal-only arguments must give exactly what the value
// tree gives once turned into a literal, and decline everything else.
TEST(EvalTest, LiteralOnlyValuesMatchTheEvaluators) {
  const char* same[] = {
      R"(probe({ color: "red", margin: 1, hidden: true, none: null }))",
      R"(probe({ "font-size": "  12px   large ", "": "x", _hover: { color: "blue", md: { p: "2" } } }))",
      R"(probe({ a: 1, b: 2, a: 3 }))",
      R"(probe({ a: { x: 1 }, a: "flat" }))",
      R"(probe({ a: { x: { y: 1 } }, b: { z: 1 }, a: "flat" }))",
      R"(probe({ a: "flat", b: { z: 1 }, a: { x: { y: 1 } } }))",
      R"(probe({ a: "\u0041\n\tb" }))",
      R"(probe({ n: 0x10, m: 1e3, k: .5 }))",
      R"(probe({}))",
      R"(probe({ a: {}, b: { c: {}, d: { e: "a text longer than fifteen bytes" } }, f: 1 }))",
      R"(probe({ a: { x: "a text longer than fifteen bytes" }, b: 1, a: { y: { z: 1 } } }))",
      R"(probe({ pa: "1", pb: "2", "": "x", pa: "3", "": "y", pab: 4, pb: { q: 1 }, ap: 5 }))",
      R"(probe({ "a key longer than fifteen bytes": 1, "a key longer than fifteen bytes": { x: 2 }, b: 3 }))",
      R"(probe({ a: { "a key longer than fifteen bytes": 1, a: 2, a: 3 }, a: { "a key longer than fifteen": 4 } }))",
      // Keys alike in length and in their first and last four bytes, or in
      // every byte up to the last: repeats are told by the whole key.
      R"(probe({ abcdXXXXwxyz: 1, abcdYYYYwxyz: 2, abcdXXXXwxyz: 3, abcdwxyz: 4, abcdwxyy: 5, abcdwxyz: 6 }))",
      R"(probe({ ab: 1, ba: 2, aab: 3, aba: 4, abc: 5, abd: 6, abcde: 7, abdde: 8, "": 9, ab: 10, abdde: 11, "": 12 }))",
      R"(probe({ "a key longer than fifteen bytes": 1, "a key longer than fifteen_bytes": 2, "a key longer than fifteen bytes": 3 }))",
      R"(probe("  spaced   text "))",
      R"(probe(12))",
  };
  auto nested = [](int levels) {
    // The innermost of `levels` objects sits at depth `levels - 1`, so 32 levels are accepted and
    // 33 refused.
    std::string source = "probe(";
    for (int i = 0; i < levels; ++i) source += "{ a: ";
    return source + "1" + std::string(levels, '}') + ")";
  };
  // Trees past the sizes whose room is kept for the next file, and at the depth bound.
  std::string wide = "probe({";
  for (int i = 0; i < 20; ++i) {
    wide += "k" + std::to_string(i) + R"(: { a: "1", b: "2", c: { d: "a text longer than fifteen bytes" } }, )";
  }
  wide += "})";
  // Keys repeated among many others, up to the widest object taken.
  std::string repeated = "probe({";
  for (int i = 0; i < 29; ++i) repeated += "k" + std::to_string(i) + ": " + std::to_string(i) + ", ";
  repeated += R"(k3: "again", k17: { x: 1 }, k28: 0 }))";
  // Trees just within and just past the room first tried for them.
  auto one_nested = [](int entries) {
    std::string source = "probe({ a: {";
    for (int i = 0; i < entries; ++i) source += " k" + std::to_string(i) + ": \"v\",";
    return source + " } })";
  };
  std::vector<std::string> sources(std::begin(same), std::end(same));
  sources.push_back(wide);
  sources.push_back(repeated);
  // The first try has room for 1 + 8 entries: inner sizes 6 to 8 succeed at once, and 9 to 18 need
  // the second try with counted room.
  for (int entries = 6; entries <= 18; ++entries) sources.push_back(one_nested(entries));
  sources.push_back(nested(32));
  for (const std::string& text : sources) {
    const char* source = text.c_str();
    Fixture f(source);
    std::optional<literal::LiteralValue> shortcut = literal_only_value(f.probe());
    ASSERT_TRUE(shortcut.has_value()) << source;
    std::optional<EvalValue> tree = evaluate_spanned(f.probe(), &f.tables());
    ASSERT_TRUE(tree.has_value()) << source;
    std::optional<literal::LiteralValue> general = into_literal_value(std::move(*tree));
    ASSERT_TRUE(general.has_value()) << source;
    // Depth and the conditional flag are compared apart from the JSON, since the shortcut works
    // out that summary itself while building.
    EXPECT_EQ(Fixture::json(shortcut), Fixture::json(general)) << source;
    EXPECT_EQ(shortcut->depth(), general->depth()) << source;
    EXPECT_FALSE(shortcut->has_conditional()) << source;
  }
  // Several of these have a value in the full evaluator, such as `("red")`; the shortcut merely
  // leaves them to it. The later rows fail deep inside, after entries and long texts were built,
  // and the last one first runs out of room and is refused on the second try.
  const char* declined[] = {
      "probe({ color: c })",
      R"(probe({ [k]: "red" }))",
      "probe({ 1: 2 })",
      R"(probe({ ...base, color: "red" }))",
      R"(probe({ color: ("red") }))",
      R"(probe({ color: `red` }))",
      R"(probe({ get color() { return "red"; } }))",
      R"(probe({ color() {} }))",
      "probe({ c })",
      R"(probe(["red"]))",
      R"(probe({ a: -1 }))",
      R"(probe({ a: { b: { c: "a text longer than fifteen bytes" } }, d: e }))",
      R"(probe({ a: { x: "a text longer than fifteen bytes" }, a: { y: z } }))",
      R"(probe({ "a key longer than fifteen bytes": 1, b: { "another key longer than fifteen": "x", c: d }, e: 2 }))",
      R"(probe({ "a key longer than fifteen bytes": 1, "a key longer than fifteen bytes": { x: y } }))",
      R"(probe({ a: { k0: "v", k1: "v", k2: "v", k3: "v", k4: "v", k5: "v", k6: "v", k7: "v", k8: "v", k9: z } }))",
  };
  std::vector<std::string> refused(std::begin(declined), std::end(declined));
  refused.push_back(nested(33));
  for (const std::string& text : refused) {
    const char* source = text.c_str();
    Fixture f(source);
    EXPECT_FALSE(literal_only_value(f.probe()).has_value()) << source;
  }
}

TEST(EvalTest, StaticTextsCollapseWhiteSpaceOutsideQuotes) {
  // The bytes C2 A0 are a no-break space, which collapses like other white space. That literal is
  // split before `b` because `b` is a hex digit and would be read as part of the escape.
  const std::pair<const char*, const char*> cases[] = {
      {"red", "red"},
      {"  red\t", "red"},
      {"1px  solid\n red", "1px solid red"},
      {"a\xC2\xA0\xC2\xA0"
       "b",
       "a b"},
      {"\"a  b\"  c", "\"a  b\" c"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"", ""},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(normalize_text(text), want) << text;
}

}  // namespace
}  // namespace korvo::extractor
