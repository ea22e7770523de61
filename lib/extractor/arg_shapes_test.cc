/*
 * Runs the syntactic readings of style arguments on short snippets parsed through Fixture. The
 * tests of shapes, dynamic sites and member chains look at the argument of a probe(...) call,
 * while the two position tests search the parsed nodes for the css call and ask about the place it
 * stands in. sites_text flattens dynamic sites to one string, so a single comparison covers their
 * order, path, kind and source text.
 */
#include "lib/extractor/arg_shapes.h"

#include <gtest/gtest.h>

#include "lib/extractor/eval_test_support.h"

namespace korvo::extractor {
namespace {

using testing::Fixture;

// The kind comes from the expression inside the parentheses and the type wrapper, but the span
// covers the whole argument, so text cut by it keeps the `as any`.
TEST(ArgShapesTest, ShapesSummariseArgumentSyntax) {
  Fixture f("probe((a || b) as any)");
  ExprShape s = describe_expr_shape(f.probe());
  EXPECT_EQ(s.kind, ExprShapeKind::Logical);
  EXPECT_EQ(f.text(s.span), "(a || b) as any");
  EXPECT_TRUE(s.binds_looser_than_add);
  EXPECT_TRUE(s.binds_looser_than_and);
  ASSERT_EQ(s.operands.size(), 2u);
  EXPECT_EQ(s.operands[0].text, "a");
  EXPECT_EQ(s.logical_operator, LogicalShapeOperator::Or);

  struct Case {
    const char* source;
    ExprShapeKind kind;
    bool looser_than_add;
    bool looser_than_and;
    std::optional<std::string> static_text;
  };
  // `a && b` and `a < b` set only the first flag, as neither binds looser than `&&`. -1 is a unary
  // expression, so its kind is Other, yet it still has static text.
  const Case cases[] = {
      {"probe(a && b)", ExprShapeKind::Logical, true, false, std::nullopt},
      {"probe(a + b)", ExprShapeKind::Other, false, false, std::nullopt},
      {"probe(() => x)", ExprShapeKind::Other, true, true, std::nullopt},
      {"probe(a ? b : c)", ExprShapeKind::Conditional, true, true, std::nullopt},
      {"probe(a < b)", ExprShapeKind::Other, true, false, std::nullopt},
      {"probe(-1)", ExprShapeKind::Other, false, false, "-1"},
      {"probe(`a`)", ExprShapeKind::OtherLiteral, false, false, "a"},
      {"probe(`a${b}`)", ExprShapeKind::Template, false, false, std::nullopt},
      {"probe(null)", ExprShapeKind::OtherLiteral, false, false, std::nullopt},
      {"probe(1.5)", ExprShapeKind::OtherLiteral, false, false, "1.5"},
      {"probe(true)", ExprShapeKind::OtherLiteral, false, false, "true"},
      {R"(probe("x"))", ExprShapeKind::StringLiteral, false, false, "x"},
      {"probe(x)", ExprShapeKind::Identifier, false, false, std::nullopt},
      {"probe(10n)", ExprShapeKind::OtherLiteral, false, false, std::nullopt},
      {"probe(/x/g)", ExprShapeKind::OtherLiteral, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    Fixture g(c.source);
    ExprShape shape = describe_expr_shape(g.probe());
    EXPECT_EQ(shape.kind, c.kind) << c.source;
    EXPECT_EQ(shape.binds_looser_than_add, c.looser_than_add) << c.source;
    EXPECT_EQ(shape.binds_looser_than_and, c.looser_than_and) << c.source;
    EXPECT_EQ(shape.static_text, c.static_text) << c.source;
  }
}

TEST(ArgShapesTest, ArraysObjectsAndCalls) {
  Fixture empty("probe([])");
  ExprShape e = describe_expr_shape(empty.probe());
  EXPECT_EQ(e.kind, ExprShapeKind::Array);
  // The insert offset is that of the closing bracket: in `probe([])` the array spans 6 to 8, so
  // the offset is 7 and text placed there lands inside the array.
  EXPECT_EQ(e.insert_offset, empty.probe()->end - 1);
  EXPECT_FALSE(e.has_elements);
  EXPECT_TRUE(e.can_insert);

  Fixture full("probe([1, 2])");
  ExprShape a = describe_expr_shape(full.probe());
  EXPECT_TRUE(a.has_elements);
  EXPECT_EQ(full.source().substr(0, a.insert_offset), "probe([1, 2");

  Fixture object("probe({ ...x, a: 1, [k]: 2, get b() { return 1 }, 1e21: 3, 'q': 4 })");
  ExprShape o = describe_expr_shape(object.probe());
  ASSERT_EQ(o.kind, ExprShapeKind::Object);
  // Members without a key still get an entry in source order, the spread at 0 and `[k]` at 2, so a
  // missing key alone does not tell one from the other.
  ASSERT_EQ(o.properties.size(), 6u);
  EXPECT_FALSE(o.properties[0].key);
  ASSERT_TRUE(o.properties[0].spread);
  EXPECT_EQ(o.properties[0].spread->text, "x");
  EXPECT_EQ(o.properties[1].key, "a");
  EXPECT_EQ(o.properties[1].value->kind, ExprShapeKind::OtherLiteral);
  EXPECT_FALSE(o.properties[2].key);
  EXPECT_EQ(o.properties[3].key, "b");
  EXPECT_TRUE(o.properties[3].accessor);
  EXPECT_EQ(o.properties[4].key, "1000000000000000000000");
  EXPECT_EQ(o.properties[5].key, "q");
  EXPECT_EQ(object.text(o.properties[1].span), "a: 1");

  for (const auto& [source, name] : std::vector<std::pair<const char*, std::optional<std::string>>>{
           {"probe(cx(a))", "cx"}, {"probe(utils.cx(a))", "cx"}, {"probe(fns[0](a))", std::nullopt}}) {
    Fixture c(source);
    ExprShape shape = describe_expr_shape(c.probe());
    EXPECT_EQ(shape.kind, ExprShapeKind::Call) << source;
    EXPECT_EQ(shape.text, name) << source;
  }
}

TEST(ArgShapesTest, StatementStarts) {
  struct Case {
    const char* source;
    bool starts;
  };
  // What counts is the first token of the statement or arrow body. `(css({}));` is false because
  // the parenthesis comes first, so a "{" in place of the call could not open a block.
  const Case cases[] = {
      {"css({});", true},       {"css({}).foo;", true},        {"css({})`x`;", true},
      {"css({}) + 1;", true},   {"css({}) ? 1 : 2;", true},    {"css({}) as any;", true},
      {"x = css({});", false},  {"const a = css({});", false}, {"a, css({});", false},
      {"css({}), a;", true},    {"(css({}));", false},         {"1 + css({});", false},
      {"() => css({});", true}, {"() => css({}).a;", true},    {"() => 1 + css({});", false},
  };
  for (const Case& c : cases) {
    Fixture f(c.source);
    const js::Node* call = nullptr;
    for (const js::Node* n : f.program().nodes) {
      const auto* ce = js::dyn_cast<js::CallExpression>(n);
      if (ce && f.text(span_of(ce->callee)) == "css") call = ce;
    }
    ASSERT_NE(call, nullptr) << c.source;
    EXPECT_EQ(starts_expression_statement(call), c.starts) << c.source;
  }
}

TEST(ArgShapesTest, PlacesThatTakeAnyExpression) {
  struct Case {
    const char* source;
    bool any;
  };
  // The false rows have the call as an operand, a member's object, a callee or a conditional's
  // test. A bare conditional there would regroup: `c ? a : b ? 1 : 2` takes `b ? 1 : 2` as its
  // else branch.
  const Case cases[] = {
      {"css({});", true},          {"f(css({}));", true},        {"const a = css({});", true},
      {"a = css({});", true},      {"({ a: css({}) });", true},  {"[css({})];", true},
      {"() => css({});", true},    {"(css({})) + 1;", true},     {"x ? css({}) : css({});", true},
      {"`${css({})}`;", true},     {"\"a \" + css({});", false}, {"css({}).split(' ');", false},
      {"css({}) ? 1 : 2;", false}, {"!css({});", false},         {"css({}) as string;", false},
      {"css({})();", false},
  };
  for (const Case& c : cases) {
    Fixture f(c.source);
    const js::Node* call = nullptr;
    // In `css({})();` the outer call has the callee text `css({})` and is passed over, so the
    // inner call is tested. With two css calls the later one in the node list wins.
    for (const js::Node* n : f.program().nodes) {
      const auto* ce = js::dyn_cast<js::CallExpression>(n);
      if (ce && f.text(span_of(ce->callee)) == "css") call = ce;
    }
    ASSERT_NE(call, nullptr) << c.source;
    EXPECT_EQ(takes_any_expression(call), c.any) << c.source;
  }
}

// Writes each site as [path kind text], with the kind as its enum number. An empty path leaves a
// space right after the bracket, as in `[ 2 [k]: 1]`.
std::string sites_text(Fixture& f, const std::vector<DynamicSite>& sites) {
  std::string out;
  for (const DynamicSite& s : sites) {
    out += "[";
    for (size_t i = 0; i < s.path.size(); ++i) out += (i ? "." : "") + s.path[i];
    out += " " + std::to_string(static_cast<int>(s.kind)) + " " + f.text({s.start, s.end}) + "]";
  }
  return out;
}

TEST(ArgShapesTest, DynamicSitesOfValueTrees) {
  struct Case {
    const char* source;
    const char* want;
  };
  // `p || "red"` is reported whole, but `c ? u : 1` only by its dynamic branch. A spread's
  // properties are filed under the receiving object, so b gets the path b alone.
  const Case cases[] = {
      {R"(probe({ color: p || "red" }))", R"([color 1 p || "red"])"},
      {"probe({ a: u, b: [1, v] })", "[a 0 u][b.1 0 v]"},
      {"probe({ ...unknown })", ""},
      {"probe({ [k]: 1 })", "[ 2 [k]: 1]"},
      {"probe({ a: 1, ...(c ? { b: u } : {}) })", "[b 0 u]"},
      {"probe({ ...(c && { b: u }) })", "[b 0 u]"},
      {"probe({ a: c ? u : 1 })", "[a 0 u]"},
  };
  for (const Case& c : cases) {
    Fixture f(c.source);
    std::optional<EvalValue> v = evaluate_expression(f.probe(), &f.tables());
    ASSERT_TRUE(v) << c.source;
    std::vector<std::string> path;
    std::vector<DynamicSite> sites;
    collect_dynamic_sites(*v, path, sites);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(sites_text(f, sites), c.want) << c.source;
  }
}

TEST(ArgShapesTest, DynamicSitesOfLiterals) {
  Fixture f("probe({ a: [x, { b: y }], get g() { return 1 }, [k]: 2, ...s, c: 1 })");
  // Starting from a non-empty path lets the test tell restoring the path from clearing it.
  std::vector<std::string> path = {"root"};
  std::vector<DynamicSite> sites;
  collect_literal_dynamic_sites(f.probe(), &f.tables(), path, sites);
  EXPECT_EQ(path, std::vector<std::string>{"root"});
  // Array positions become path parts, as in root.a.0. The getter and the computed key are
  // reported at the object's own path, while `...s` and the constant c give nothing.
  EXPECT_EQ(sites_text(f, sites), "[root.a.0 0 x][root.a.1.b 0 y][root 2 get g() { return 1 }][root 2 [k]: 2]");
}

TEST(ArgShapesTest, MemberChainsAndDottedPaths) {
  Fixture f("probe(a.b.c)");
  std::optional<MemberChain> chain = static_member_chain(f.probe());
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->root->name, "a");
  EXPECT_EQ(chain->names, (std::vector<std::string_view>{"b", "c"}));
  // The temporary fixture dies at the end of the full expression, so only the presence of a chain
  // is read here; a chain holds a node pointer and string views.
  EXPECT_FALSE(static_member_chain(Fixture("probe(a[0].b)").probe()));
  EXPECT_FALSE(static_member_chain(Fixture("probe(f().b)").probe()));
  EXPECT_EQ(join_dotted_path("a", {"b", "c"}), "a.b.c");
  EXPECT_EQ(join_dotted_path("a", {}), "a");
}

}  // namespace
}  // namespace korvo::extractor
