/*
 * Checks the precedence functions against what the parser really builds. One test joins pairs of
 * operators into `a x b y c`, parses the text and compares the operator on top of the tree with
 * the one the levels predict. The other parses single expressions, in JavaScript and then
 * TypeScript, and compares their level with a fixed expectation.
 */
#include "lib/js/precedence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "lib/js/parser.h"

namespace korvo::js {
namespace {

const SourceType kModule = SourceType::javascript(ModuleKind::Module, false);
const SourceType kTs = SourceType::typescript(ModuleKind::Module, false);

struct Operator {
  std::string text;
  Precedence precedence;
};

// Every binary and logical operator with the place the table gives it.
std::vector<Operator> operators() {
  std::vector<Operator> out;
  // Walks the enumerators by number, so it relies on them running from 0 without gaps and on
  // Instanceof being last; an operator declared after it would not be paired.
  for (int i = 0; i <= static_cast<int>(BinaryOperator::Instanceof); ++i) {
    const auto op = static_cast<BinaryOperator>(i);
    out.push_back({std::string(operator_text(op)), binary_precedence(op)});
  }
  for (LogicalOperator op : {LogicalOperator::Or, LogicalOperator::And, LogicalOperator::Coalesce}) {
    out.push_back({std::string(operator_text(op)), logical_precedence(op)});
  }
  return out;
}

std::string top_operator(const Node* e) {
  if (const auto* b = dyn_cast<BinaryExpression>(e)) return std::string(operator_text(b->binary_operator));
  if (const auto* l = dyn_cast<LogicalExpression>(e)) return std::string(operator_text(l->logical_operator));
  // Matches no operator's text, so an unexpected node on top shows up as a failed comparison.
  return "?";
}

bool mixes_coalesce(const std::string& a, const std::string& b) {
  auto logical = [](const std::string& s) { return s == "||" || s == "&&"; };
  return (a == "??" && logical(b)) || (b == "??" && logical(a));
}

// The parser groups `a x b y c` as the table says: the looser operator on top,
// the left one on top of an equal one, except for the right-associative `**`.
TEST(Precedence, TheParserGroupsEveryPairOfOperatorsByTheTable) {
  const std::vector<Operator> ops = operators();
  for (const Operator& x : ops) {
    for (const Operator& y : ops) {
      if (mixes_coalesce(x.text, y.text)) continue;
      const std::string source = "a " + x.text + " b " + y.text + " c";
      ParseResult r = parse_expression(source, kModule);
      // Leaves the test at once on a parse failure, before the tree is read.
      ASSERT_TRUE(r.ok()) << source;
      const Node* top = snippet_expression(r);
      // True when `b y c` forms the right operand and x stays on top. For `a + b * c`, Additive is
      // below Multiplicative, so `+` is on top; for `a - b + c` the levels are equal, so the
      // second operator is.
      const bool right_first = x.precedence < y.precedence || (x.text == "**" && y.text == "**");
      EXPECT_EQ(top_operator(top), right_first ? x.text : y.text) << source;
      // The scale runs from loosest to tightest, so the smaller value is the level of the operator
      // on top.
      EXPECT_EQ(expression_precedence(*top), std::min(x.precedence, y.precedence)) << source;
    }
  }
}

TEST(Precedence, OfTheOperatorAtTheTop) {
  struct Case {
    std::string_view source;
    Precedence precedence;
  } cases[] = {
      {"a, b", Precedence::Sequence},     {"a = b", Precedence::Assignment},     {"a ||= b", Precedence::Assignment},
      {"x => x", Precedence::Assignment}, {"a ? b : c", Precedence::Assignment}, {"-a", Precedence::Unary},
      {"typeof a", Precedence::Unary},    {"await a", Precedence::Unary},        {"a++", Precedence::Update},
      {"a()", Precedence::LeftHandSide},  {"new A", Precedence::LeftHandSide},   {"a.b", Precedence::LeftHandSide},
      {"a?.b", Precedence::LeftHandSide}, {"a`b`", Precedence::LeftHandSide},    {"(a + b)", Precedence::Primary},
      {"a", Precedence::Primary},         {"[a, b]", Precedence::Primary},
  };
  for (const Case& c : cases) {
    ParseResult r = parse_expression(c.source, kModule);
    ASSERT_TRUE(r.ok()) << c.source;
    EXPECT_EQ(expression_precedence(*snippet_expression(r)), c.precedence) << c.source;
  }
  // These forms are TypeScript syntax, hence the separate loop with kTs.
  for (auto [source, precedence] :
       {std::pair{"a as T", Precedence::Relational}, std::pair{"a satisfies T", Precedence::Relational},
        std::pair{"<T>a", Precedence::Unary}, std::pair{"a!", Precedence::LeftHandSide}}) {
    ParseResult r = parse_expression(source, kTs);
    ASSERT_TRUE(r.ok()) << source;
    EXPECT_EQ(expression_precedence(*snippet_expression(r)), precedence) << source;
  }
}

}  // namespace
}  // namespace korvo::js
