/*
 * Builds small function bodies by hand as PureExpr trees and checks what evaluating them with
 * literal arguments gives. The short helpers make the nodes, fn() wraps a body with its
 * parameters, defaults and locals into a PureFunction, and evaluate_pure_call returns a value or
 * nothing. One table of cases compares single results, including arguments that hold alternatives.
 * Other tests check the limits: too many combinations, too much work or too deep a nesting must
 * end in an empty result, not in a long run.
 */
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "lib/extractor/pure_function.h"

namespace korvo::extractor {
namespace {

using literal::LiteralValue;
using Kind = PureExpr::Kind;
using Op = PureExpr::BinaryOp;

PureExpr lit(LiteralValue v) { return PureExpr::of_literal(std::move(v)); }
PureExpr slot(uint64_t i) { return PureExpr::of_slot(i); }
// Child 0 is the left operand and child 1 the right. The operator travels as a plain byte in the
// argument that unary() also uses, so only the node's kind tells which enum it belongs to.
PureExpr bin(Op op, PureExpr a, PureExpr b) {
  std::vector<PureExpr> c;
  c.push_back(std::move(a));
  c.push_back(std::move(b));
  return PureExpr::of(Kind::Binary, std::move(c), static_cast<uint8_t>(op));
}
// Addition is a kind of its own and carries no operator byte. It covers number sums and text
// joining alike: 2 and "px" give "2px".
PureExpr add(PureExpr a, PureExpr b) {
  std::vector<PureExpr> c;
  c.push_back(std::move(a));
  c.push_back(std::move(b));
  return PureExpr::of(Kind::Add, std::move(c));
}
PureExpr unary(PureExpr::UnaryOp op, PureExpr a) {
  std::vector<PureExpr> c;
  c.push_back(std::move(a));
  return PureExpr::of(Kind::Unary, std::move(c), static_cast<uint8_t>(op));
}
// The children are the test, the value when it holds and the value when it does not, in that
// order.
PureExpr ternary(PureExpr t, PureExpr a, PureExpr b) {
  std::vector<PureExpr> c;
  c.push_back(std::move(t));
  c.push_back(std::move(a));
  c.push_back(std::move(b));
  return PureExpr::of(Kind::Conditional, std::move(c));
}
PureExpr member(PureExpr o, std::string name, Kind kind = Kind::Member) {
  std::vector<PureExpr> c;
  c.push_back(std::move(o));
  PureExpr e = PureExpr::of(kind, std::move(c));
  e.name = std::move(name);
  return e;
}
PureExpr with_default(PureExpr v, PureExpr d) {
  std::vector<PureExpr> c;
  c.push_back(std::move(v));
  c.push_back(std::move(d));
  return PureExpr::of(Kind::Default, std::move(c));
}
// The callee is held by shared pointer, so many call nodes can refer to one function without
// copying its body. The chain tests rely on this to describe huge call counts with few functions.
PureExpr call(std::shared_ptr<const PureFunction> f, std::vector<PureExpr> args) {
  PureExpr e = PureExpr::of(Kind::Call, std::move(args));
  e.function = std::move(f);
  return e;
}
// Slots number the parameters first and the locals after them: with one parameter, slot 0 is the
// argument and slot 1 the first local.
PureFunction fn(uint64_t params, PureExpr body, std::vector<PureExpr> locals = {},
                std::vector<std::optional<PureExpr>> defaults = {}) {
  PureFunction f;
  f.param_count = params;
  f.param_defaults = std::move(defaults);
  // Pads the list to one entry per parameter; the added entries are empty, meaning no default. A
  // caller can thus leave the defaults out altogether.
  f.param_defaults.resize(params);
  f.locals = std::move(locals);
  f.body = std::move(body);
  return f;
}

LiteralValue n(double x) { return LiteralValue::number(x); }
LiteralValue s(const char* t) { return LiteralValue::string(t); }
LiteralValue either(LiteralValue a, LiteralValue b) { return LiteralValue::conditional({std::move(a), std::move(b)}); }

// The bare word cannot be mistaken for a text value, since dump() puts quotes round strings.
std::string show(const std::optional<LiteralValue>& v) {
  return v ? literal::literal_to_json_value(*v).dump() : std::string("none");
}

struct CallCase {
  const char* name;
  // Not owned: the functions are locals of the test and must outlive the table.
  const PureFunction* function;
  std::vector<LiteralValue> args;
  const char* want;  // JSON of the value, or "none"
};

TEST(PureFunctionEvalTest, CallsFollowTheirArguments) {
  const PureFunction times4 = fn(1, bin(Op::Multiply, slot(0), lit(n(4))));
  const PureFunction px = fn(1, add(slot(0), lit(s("px"))));
  const PureFunction spaced = fn(1, add(lit(s("a  ")), slot(0)));
  std::vector<std::optional<PureExpr>> defaults;
  // An empty entry for the first parameter, so only the second has a default. Called with 1 alone,
  // the sum is 1 + 10 = 11; called with nothing, the first parameter stays unfilled and there is
  // no result.
  defaults.emplace_back();
  defaults.emplace_back(lit(n(10)));
  const PureFunction sum = fn(2, add(slot(0), slot(1)), {}, std::move(defaults));
  const PureFunction div0 = fn(1, bin(Op::Divide, slot(0), lit(n(0))));
  const PureFunction mod0 = fn(1, bin(Op::Remainder, slot(0), lit(n(0))));
  const PureFunction pow10 = fn(1, bin(Op::Power, lit(n(10)), slot(0)));
  const PureFunction neg = fn(1, unary(PureExpr::UnaryOp::Minus, slot(0)));
  const PureFunction plus = fn(1, unary(PureExpr::UnaryOp::Plus, slot(0)));
  const PureFunction pick = fn(1, ternary(slot(0), lit(s("a")), lit(s("b"))));
  // ({ size = "md" }) => size
  std::vector<PureExpr> locals;
  locals.push_back(with_default(member(slot(0), "size", Kind::Property), lit(s("md"))));
  const PureFunction sized = fn(1, slot(1), std::move(locals));
  PureExpr tpl = PureExpr::of(Kind::Template, {});
  // There is one text piece more than there are children, since pieces stand before, between and
  // after the inserted values.
  tpl.quasis = {"x ", ""};
  tpl.children.push_back(slot(0));
  const PureFunction templ = fn(1, std::move(tpl));
  // The ordering of NaN: `x <= 1 ? "small" : "big"` and `x >= 1 ? ...`.
  const PureFunction at_most_one =
      fn(1, ternary(bin(Op::LessEqual, slot(0), lit(n(1))), lit(s("small")), lit(s("big"))));
  // NaN makes both comparisons false, so each function takes its last branch: "big" above, "small"
  // here. Computing x <= 1 as the negation of x > 1 would choose "small" above and fail the case.
  const PureFunction at_least_one =
      fn(1, ternary(bin(Op::GreaterEqual, slot(0), lit(n(1))), lit(s("big")), lit(s("small"))));
  const double nan = std::numeric_limits<double>::quiet_NaN();

  // Null behaves differently in two places: as a passed argument it keeps the default away and
  // adds as 0, while a destructured key holding null takes the default. Results that are not
  // finite numbers, such as 3 / 0 or 10 to the power 400, are none. When the alternatives 1 and
  // true both lead to "a", the result is the plain text, not a conditional.
  const CallCase cases[] = {
      {"times four", &times4, {n(2)}, "8"},
      {"times four of a text", &times4, {s("2")}, "8"},
      {"times four of an object", &times4, {LiteralValue::object({})}, "none"},
      {"unit suffix", &px, {n(2)}, "\"2px\""},
      {"white space collapses", &spaced, {s("b")}, "\"a b\""},
      {"default applies", &sum, {n(1)}, "11"},
      {"a passed null is no missing argument", &sum, {n(1), LiteralValue::null()}, "1"},
      {"a missing argument without default", &sum, {}, "none"},
      {"division by zero", &div0, {n(3)}, "none"},
      {"remainder by zero", &mod0, {n(3)}, "none"},
      {"overflowing power", &pow10, {n(400)}, "none"},
      {"minus of a text", &neg, {s("3")}, "none"},
      {"plus of a text", &plus, {s("3")}, "3"},
      {"conditional argument",
       &pick,
       {either(LiteralValue::boolean(true), LiteralValue::boolean(false))},
       R"({"kind":"conditional","branches":["a","b"]})"},
      {"alternatives that agree", &pick, {either(n(1), LiteralValue::boolean(true))}, "\"a\""},
      {"destructuring default on a missing key", &sized, {LiteralValue::object({})}, "\"md\""},
      {"destructuring default on null", &sized, {LiteralValue::object({{"size", LiteralValue::null()}})}, "\"md\""},
      {"template of a number", &templ, {n(2)}, "\"x 2\""},
      {"template of an object", &templ, {LiteralValue::object({})}, "none"},
      {"NaN is not at most one", &at_most_one, {n(nan)}, "\"big\""},
      {"NaN is not at least one", &at_least_one, {n(nan)}, "\"small\""},
      {"one is at most one", &at_most_one, {n(1)}, "\"small\""},
  };
  for (const CallCase& c : cases) {
    std::optional<LiteralValue> got = evaluate_pure_call(*c.function, c.args);
    std::string text = show(got);
    // nlohmann prints the conditional's keys in its own order; compare parsed.
    if (got && std::string(c.want) != "none") {
      EXPECT_EQ(Json::parse(text), Json::parse(c.want)) << c.name;
    } else {
      // Reached when either side is none. A missing value then fails against the expected JSON
      // with both texts printed, and the bare word none, which is not JSON, never gets to the
      // parser.
      EXPECT_EQ(text, c.want) << c.name;
    }
  }
}

TEST(PureFunctionEvalTest, ConstantsWithAlternativesAreExpanded) {
  // () => (c ? 1 : 2) * 2, with the conditional folded into the constant.
  const PureFunction f = fn(0, bin(Op::Multiply, lit(either(n(1), n(2))), lit(n(2))));
  // No argument is passed, so the alternatives come from the constant in the body alone. The
  // result keeps their order: 1 * 2 first, then 2 * 2.
  std::optional<LiteralValue> got = evaluate_pure_call(f, {});
  ASSERT_TRUE(got && got->is_conditional());
  EXPECT_EQ(got->branches()[0].as_number(), 2);
  EXPECT_EQ(got->branches()[1].as_number(), 4);
}

// (o) => o.k0 * 1 + o.k1 * 1 + ...: the direct call fails on any alternative.
PureFunction sum_of_keys(int keys) {
  // Starting from 0 gives the first addition a left operand; each round then wraps the tree once
  // more, as in ((0 + k0 * 1) + k1 * 1).
  PureExpr body = lit(n(0));
  for (int i = 0; i < keys; ++i) {
    body = add(std::move(body), bin(Op::Multiply, member(slot(0), "k" + std::to_string(i)), lit(n(1))));
  }
  return fn(1, std::move(body));
}
// Each key is 0 or 1 independently of the others, so the object stands for 2^keys combinations.
LiteralValue object_of_choices(int keys) {
  std::vector<literal::LiteralEntry> entries;
  for (int i = 0; i < keys; ++i) entries.push_back({"k" + std::to_string(i), either(n(0), n(1))});
  return LiteralValue::object(std::move(entries));
}

TEST(PureFunctionEvalTest, CombinationsAreCountedBeforeTheyAreBuilt) {
  std::optional<LiteralValue> two = evaluate_pure_call(sum_of_keys(2), {object_of_choices(2)});
  ASSERT_TRUE(two && two->is_conditional());
  // The four combinations sum to 0, 1, 1 and 2, and equal results are merged into one branch.
  EXPECT_EQ(two->branches().size(), 3u);  // 0, 1, 2
  EXPECT_EQ(count_combinations(object_of_choices(40)), uint64_t{1} << 40);
  // Forty undecided keys would be 2^40 calls: refused at once, not built.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(evaluate_pure_call(sum_of_keys(40), {object_of_choices(40)}));
  // Two seconds are plenty for a count made up front, but far too short for 2^40 evaluations.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(PureFunctionEvalTest, CountingSaturatesAndAddsNestedAlternatives) {
  // Conditional[{a: Conditional[1, 2]}, 3] has three combinations, not four.
  LiteralValue v = LiteralValue::conditional({LiteralValue::object({{"a", either(n(1), n(2))}}), n(3)});
  // Keys of an object multiply and branches of a conditional add: the object counts 2, the plain 3
  // counts 1.
  EXPECT_EQ(count_combinations(v), 3u);
  EXPECT_EQ(count_combinations(n(1)), 1u);
  // 2^70 does not fit in 64 bits. A wrapped product would be 0 and look like a cheap call, so the
  // count has to stick at the maximum.
  EXPECT_EQ(count_combinations(object_of_choices(70)), UINT64_MAX);
}

TEST(PureFunctionEvalTest, NestedCallsShareOneBudget) {
  // g(x) = x * 0 + 5 fails on alternatives and expands to 5 at the cost of
  // two combinations; f(o) = g(o.k0) + g(o.k1) + ... makes every nested call
  // expand. Each nested call used to start a budget of its own.
  auto g = std::make_shared<PureFunction>(fn(1, add(bin(Op::Multiply, slot(0), lit(n(0))), lit(n(5)))));
  auto f_of = [&](int keys) {
    PureExpr body = lit(n(0));
    for (int i = 0; i < keys; ++i) {
      std::vector<PureExpr> args;
      args.push_back(member(slot(0), "k" + std::to_string(i)));
      body = add(std::move(body), call(g, std::move(args)));
    }
    return fn(1, std::move(body));
  };
  // Ten nested calls cost 20 combinations, which still fits; each collapses to 5, so the sum is
  // 50.
  std::optional<LiteralValue> ten = evaluate_pure_call(f_of(10), {object_of_choices(10)});
  ASSERT_TRUE(ten);
  EXPECT_EQ(ten->as_number(), 50);
  // The budget is passed in here so that what remains can be read afterwards. Forty nested calls
  // would need 80 combinations; a remainder of 0 shows that they drew on one supply until it ran
  // out.
  PureBudget budget;
  EXPECT_FALSE(call_pure_function(f_of(40), {object_of_choices(40)}, budget));
  EXPECT_EQ(budget.combinations, 0u);
}

TEST(PureFunctionEvalTest, ChainsOfCallsCannotMultiplyTheWork) {
  // f0(x) = x; fk(x) = f(k-1)(x) + f(k-1)(x): 2^40 calls without a bound.
  std::shared_ptr<const PureFunction> f = std::make_shared<PureFunction>(fn(1, slot(0)));
  for (int k = 0; k < 40; ++k) {
    std::vector<PureExpr> a1;
    a1.push_back(slot(0));
    std::vector<PureExpr> a2;
    a2.push_back(slot(0));
    // Both calls point to the same previous function, so forty rounds add only forty functions,
    // while the evaluation work doubles at each level.
    f = std::make_shared<PureFunction>(fn(1, add(call(f, std::move(a1)), call(f, std::move(a2)))));
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(evaluate_pure_call(*f, {n(1)}));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // A short chain still evaluates.
  std::shared_ptr<const PureFunction> h = std::make_shared<PureFunction>(fn(1, slot(0)));
  // Five levels double the argument five times: 1 becomes 2^5 = 32. A work bound set too tight
  // would fail here.
  for (int k = 0; k < 5; ++k) {
    std::vector<PureExpr> a1;
    a1.push_back(slot(0));
    std::vector<PureExpr> a2;
    a2.push_back(slot(0));
    h = std::make_shared<PureFunction>(fn(1, add(call(h, std::move(a1)), call(h, std::move(a2)))));
  }
  std::optional<LiteralValue> got = evaluate_pure_call(*h, {n(1)});
  ASSERT_TRUE(got);
  EXPECT_EQ(got->as_number(), 32);
}

TEST(PureFunctionEvalTest, DeepCallChainsStopAtTheNestingBound) {
  std::shared_ptr<const PureFunction> f = std::make_shared<PureFunction>(fn(1, slot(0)));
  // With one call per level the work grows only linearly, so this chain tests depth and not the
  // doubling above. The evaluation has to give up with an empty result instead of recursing
  // through all 1500 levels.
  for (int k = 0; k < 1500; ++k) {
    std::vector<PureExpr> a;
    a.push_back(slot(0));
    f = std::make_shared<PureFunction>(fn(1, call(f, std::move(a))));
  }
  EXPECT_FALSE(evaluate_pure_call(*f, {n(1)}));
}

}  // namespace
}  // namespace korvo::extractor
