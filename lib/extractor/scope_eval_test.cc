/*
 * Evaluates small JavaScript and TypeScript sources and compares the value found for the argument
 * of `probe(...)` with JSON text, where "none" stands for no static value. Most tests are tables
 * of source and expected text that go through expect_cases, which parses and evaluates row by row.
 * The last two tests build their sources in loops instead, because what they check is size: many
 * independent conditions, long operator chains, deep brackets and long chains of constants must
 * end in "none" rather than in a crash or a long run.
 */
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "lib/extractor/eval_test_support.h"

namespace korvo::extractor {
namespace {

using testing::Fixture;

struct Case {
  const char* source;
  const char* want;  // JSON text of the value, or "none"
};

// A row must also parse without errors, so a row that wants "none" cannot pass merely because its
// source was malformed. The checks are EXPECT and not ASSERT, so one bad row does not hide those
// after it, and the printed source tells which row failed.
void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    // A new Fixture for each row keeps declarations of one source out of the next; many rows reuse
    // names such as `a` and `f`.
    Fixture f(c.source);
    EXPECT_TRUE(f.errors().empty()) << c.source;
    EXPECT_EQ(f.literal(), c.want) << c.source;
  }
}

// An unknown part does not always spoil the whole. In an array an unknown element or a hole
// becomes null, but an unknown spread refuses the array, since its length is unknown. In an object
// an unknown property is left out, and the object has no value when nothing else remains: `{ a: 1,
// b: u }` gives {"a":1}, `{ b: u }` gives "none".
TEST(ScopeEvalTest, LiteralsTemplatesArraysAndObjects) {
  expect_cases({
      {R"(probe("  a   b  "))", R"("a b")"},
      {"probe(`a ${1} ${\"b\"}`)", R"("a 1 b")"},
      {"probe(`x ${true}`)", "none"},
      {"probe(tag`x ${1}`)", R"("x 1")"},
      {"probe([1, u, , ...[2]])", "[1,null,null,2]"},
      {"probe([...u])", "none"},
      {R"(probe([..."ab"]))", "none"},
      {"probe({ a: 1, b: u })", R"({"a":1})"},
      {"probe({ b: u })", "none"},
      {"probe({})", "{}"},
      {"probe({ ...{} })", "none"},
      {"probe({ a: 1, a: 2, b: 3 })", R"({"a":2,"b":3})"},
      {R"(probe({ "  k  ": 1, [1.5]: 2, [`t`]: 3 }))", R"({"  k  ":1,"1.5":2,"t":3})"},
      {"probe({ get a() { return 1 }, m() {}, b: 2 })", R"({"b":2})"},
      {"probe({ ...(c ? { a: 1 } : { a: 2, b: 3 }), a: 0 })",
       R"({"a":{"kind":"conditional","branches":[0,1,2]},"b":3})"},
      {"probe(undefined)", "null"},
      {"const undefined = 5; probe(undefined)", "5"},
  });
}

// A test can be true, false or undecided. `(c ? 1 : 2) < 3` is true because both branches pass,
// while `(c ? 1 : 5) < 3` is undecided because 1 passes and 5 does not. For `~2147483648` the
// operand first wraps to the 32-bit value -2147483648, whose complement is 2147483647.
TEST(ScopeEvalTest, OperatorsFollowJavaScriptWithThreeValuedTests) {
  expect_cases({
      {"probe(1 + 2)", "3"},
      {R"(probe("1" + 2))", R"("12")"},
      {"probe(true + 1)", "2"},
      {"probe(null + 1)", "1"},
      {"probe({} + 1)", "none"},
      {"probe(1 / 0)", "none"},
      {"probe(1 % 0)", "none"},
      {"probe(2 ** 10)", "1024"},
      {"probe(7 % -2)", "1"},
      {R"(probe("5" == 5))", "true"},
      {R"(probe("abc" == 1))", "none"},
      {R"(probe("" == 0))", "none"},
      {"probe(null == 0)", "false"},
      {R"(probe(true == "1"))", "true"},
      {"probe([] == 1)", "none"},
      {"probe(1 !== 2)", "true"},
      {R"(probe(-"3"))", "none"},
      {R"(probe(+"3"))", "none"},
      {"probe(-0 === 0)", "true"},
      {"probe(~2147483648)", "2147483647"},
      {"probe(!0)", "true"},
      {"probe(typeof x)", "none"},
      {"probe(1 << 2)", "none"},
      {"probe(a || b)", "none"},
      {"probe(0 || 5)", "5"},
      {"probe(null ?? 3)", "3"},
      {"probe(0 ?? 3)", "0"},
      {"probe(c ? 1 : 1)", "1"},
      {"probe(c ? 1 : 2)", R"({"kind":"conditional","branches":[1,2]})"},
      {"probe(c ? 1 : u)", "none"},
      {"probe(true ? 1 : u)", "1"},
      {"probe((c ? 1 : 2) < 3)", "true"},
      {"probe((c ? 1 : 5) < 3)", "none"},
  });
}

// With NaN, `<=` cannot be computed as the negation of `>`: `NaN > 1` is false, and negating it
// would wrongly give true. The rows cover both operand orders.
TEST(ScopeEvalTest, ComparisonsWithNaNAreFalse) {
  // 1e309 is Infinity, so the difference is NaN.
  expect_cases({
      {"probe((1e309 - 1e309) <= 1)", "false"},
      {"probe((1e309 - 1e309) >= 1)", "false"},
      {"probe((1e309 - 1e309) < 1)", "false"},
      {"probe(1 > (1e309 - 1e309))", "false"},
      {"probe((1e309 - 1e309) == (1e309 - 1e309))", "false"},
  });
}

// Property names compare as text, so the numeric key in `{ 1: 2 }` is found by `o[1]`. An array
// index must be a whole number from zero up; -1 and 1.5 find nothing.
TEST(ScopeEvalTest, MembersOfKnownValues) {
  expect_cases({
      {"const o = { a: { b: 1 } }; probe(o.a.b)", "1"},
      {R"(const o = { a: 2 }; probe(o["a"]))", "2"},
      {"const o = { 1: 2 }; probe(o[1])", "2"},
      {"const l = [1, 2]; probe(l[1])", "2"},
      {R"(const l = [1, 2]; probe(l["+1"]))", "2"},
      {"const l = [1, 2]; probe(l[-1])", "none"},
      {"const l = [1, 2]; probe(l[1.5])", "none"},
      {"const l = [1, 2]; probe(l.length)", "none"},
      {R"(probe("ab"[0]))", "none"},
      {"const o = { a: 1 }; probe(o?.a)", "1"},
      {"const o = { a: 1 }; probe(o?.a!)", "1"},
      {"const f = () => ({ a: 1 }); probe(f?.().a)", "none"},
  });
}

// A binding has a value when it is declared once and not written afterwards, whatever its keyword:
// an untouched `let` or `var` counts like a `const`. The place of the declaration does not matter,
// so `probe(b); const b = 4;` gives 4. Constants defined through each other end in "none" instead
// of looping.
TEST(ScopeEvalTest, BindingsAcrossDeclarations) {
  expect_cases({
      {"const a = 2; const b = a * 3; probe(b)", "6"},
      {"probe(b); const b = 4;", "4"},
      {"let a = 1; probe(a)", "1"},
      {"var a = 1; probe(a)", "1"},
      {"let a = 1; a = 2; probe(a)", "none"},
      {"let a = 1; a += 2; probe(a)", "none"},
      {"let a = 1; a++; probe(a)", "none"},
      {"let a = 1; [a] = [2]; probe(a)", "none"},
      {"let a = 1; ({ a } = { a: 2 }); probe(a)", "none"},
      {"let a = 1; for (a of [2]) {} probe(a)", "none"},
      {"var a = 1; var a = 2; probe(a)", "none"},
      {"const a = b; const b = a; probe(a)", "none"},
      {"const a = 1; function f() { const a = 2; return probe(a) }", "2"},
      {"const a = 1; { let a = 3; probe(a) }", "3"},
      {"function f(p = 1) { probe(p) }", "none"},
      {"enum Size { Sm = \"sm\", Lg = \"lg\", Auto } probe(Size)", R"({"Sm":"sm","Lg":"lg"})"},
      {"enum Size { Sm = \"sm\" } probe(Size.Sm)", R"("sm")"},
      {"const base = 1; enum E { A = base } probe(E)", "{}"},
  });
}

// A default fills in for a property known to be missing. In `{ a: { b = 5 } = {} } = {}`, `a` is
// missing and becomes `{}`, then `b` is missing and becomes 5. When the source itself is unknown,
// as `props` is, the default is not used, because the property might be there.
TEST(ScopeEvalTest, DestructuringWithDefaults) {
  expect_cases({
      {"const { a } = { a: 1 }; probe(a)", "1"},
      {"const { a = 2 } = {}; probe(a)", "2"},
      {"const { a = 2 } = { a: 0 }; probe(a)", "0"},
      {"const { a = 2 } = { a: null }; probe(a)", "2"},
      {"const [x, , z] = [1, 2, 3]; probe(z)", "3"},
      {"const [x, ...r] = [1, 2, 3]; probe(r)", "[2,3]"},
      {R"(const [x] = "ab"; probe(x))", "none"},
      {"const { a, ...rest } = { a: 1, b: 2, c: 3 }; probe(rest)", R"({"b":2,"c":3})"},
      {"const { a: { b = 5 } = {} } = {}; probe(b)", "5"},
      {"const { [k]: v, w } = { w: 1 }; probe(w)", "none"},
      {R"(const { 1e21: v } = { "1000000000000000000000": 5 }; probe(v))", "5"},
      {"const { color = \"blue\" } = props; probe(color)", "none"},
  });
}

// A parameter has no value of its own, but a literal type admits just one, so `size: "sm"` counts
// as "sm". An optional property or a wide type such as `string` leaves more than one possibility,
// and the whole parameter is refused.
TEST(ScopeEvalTest, TypedParameters) {
  expect_cases({
      {R"(function C({ size }: { size: "sm" }) { return probe(size) })", R"("sm")"},
      {R"(function C(p: { size: "sm"; n: -2; on: true }) { return probe(p) })", R"({"size":"sm","n":-2,"on":true})"},
      {R"(function C(p: { size: "sm"; on?: true }) { return probe(p) })", "none"},
      {"function C(p: { size: string }) { return probe(p) }", "none"},
  });
}

// Calls are evaluated by binding arguments to parameters: `tone("red")` sets `c` to "red", takes
// 0.5 for the missing `a`, and reads `base` as a local. An undecided condition inside the function
// gives both outcomes as branches, while an unknown argument, a reassigned function or an `if`
// statement gives "none".
TEST(ScopeEvalTest, PureFunctionsRunWithStaticArguments) {
  expect_cases({
      {"const px = (n) => n * 4; probe(px(2))", "8"},
      {"const px = (n) => `${n * 4}px`; probe(px(2))", R"("8px")"},
      {"function tone(c, a = 0.5) { const base = c; return { color: base, opacity: a } } probe(tone(\"red\"))",
       R"({"color":"red","opacity":0.5})"},
      {"const sp = (n) => n * 4; const pad = (a, b) => `${sp(a)} ${sp(b)}`; probe(pad(1, 2))", R"("4 8")"},
      {"const size = (n) => n * 4; probe(size(x))", "none"},
      {"const f = ({ size = \"md\" }) => size; probe(f({}))", R"("md")"},
      {"const f = (x) => x <= 1 ? \"small\" : \"big\"; probe(f(1e309 - 1e309))", R"("big")"},
      {"const f = (x) => x >= 1 ? \"big\" : \"small\"; probe(f(1e309 - 1e309))", R"("small")"},
      {"probe(((n) => n + 1)(1))", "2"},
      {"const k = \"color\"; const f = (n) => ({ [k]: n }); probe(f(1))", R"({"color":1})"},
      {"const f = (n) => n << 1; probe(f(1))", "none"},
      {"let f = (n) => n; f = (n) => 2; probe(f(1))", "none"},
      {"function f(x) { if (x) return 1; return 2 } probe(f(1))", "none"},
      {"const f = (c) => c ? \"a\" : \"b\"; probe(f(u ? true : false))",
       R"({"kind":"conditional","branches":["a","b"]})"},
  });
}

// Builds a function that adds forty properties of its argument, and a call whose argument makes
// each property 0 or 1 by a condition of its own. Trying each combination would mean 2^40 sums,
// about 1.1 trillion.
std::string forty_way_source() {
  std::string body = "0";
  std::string arg = "{";
  for (int i = 0; i < 40; ++i) {
    body += " + o.k" + std::to_string(i) + " * 1";
    // The separator goes before each key but the first, so i = 0 adds `k0: c0 ? 0 : 1` and i = 1
    // adds `, k1: c1 ? 0 : 1`.
    arg += (i ? ", k" : "k") + std::to_string(i) + ": c" + std::to_string(i) + " ? 0 : 1";
  }
  return "const f = (o) => " + body + "; probe(f(" + arg + "}))";
}

TEST(ScopeEvalTest, AFortyWayConditionalArgumentIsRefusedAtOnce) {
  Fixture f(forty_way_source());
  // The clock starts after the Fixture is built, so the limit covers the evaluation alone. Two
  // seconds is generous for a refusal and far too short for 2^40 combinations.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(f.literal(), "none");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(ScopeEvalTest, DeepAndLongExpressionsAreNotStaticButSafe) {
  // A left-deep chain of 100,000 additions nests as deep as it is long.
  std::string chain = "const a = 1; probe(a";
  for (int i = 0; i < 100000; ++i) chain += " + a";
  chain += ")";
  Fixture deep(chain);
  EXPECT_EQ(deep.literal(), "none");
  EXPECT_EQ(deep.tree(), "none");

  // The same shape at a modest length must still evaluate: `a` plus 99 more is 100. This shows
  // that the refusal above comes from the depth and not from the form.
  std::string short_chain = "const a = 1; probe(a";
  for (int i = 0; i < 99; ++i) short_chain += " + a";
  short_chain += ")";
  EXPECT_EQ(Fixture(short_chain).literal(), "100");

  // Brackets nested 100,000 deep: the parser stops at its bound; whatever
  // tree it kept evaluates without value and without harm.
  const std::string brackets = "probe(" + std::string(100000, '[') + "1" + std::string(100000, ']') + ")";
  Fixture nested(brackets);
  EXPECT_FALSE(nested.errors().empty());
  EXPECT_EQ(nested.literal(), "none");
  EXPECT_EQ(nested.tree(), "none");
  // At 490 levels the value must survive, so a lower nesting bound in the parser or the evaluator
  // would fail here.
  std::string near_the_bound = "probe(" + std::string(490, '[') + "1" + std::string(490, ']') + ")";
  EXPECT_NE(Fixture(near_the_bound).literal(), "none");

  // A long chain of declarations, each resolved through the one before.
  std::string decls = "const a0 = 1;";
  // Each constant is trivial by itself, but the value of a19999 lies 19,999 steps back at a0, so
  // the depth of the resolution is what gets refused.
  for (int i = 1; i < 20000; ++i) decls += "const a" + std::to_string(i) + " = a" + std::to_string(i - 1) + ";";
  decls += "probe(a19999)";
  EXPECT_EQ(Fixture(decls).literal(), "none");
}

}  // namespace
}  // namespace korvo::extractor
