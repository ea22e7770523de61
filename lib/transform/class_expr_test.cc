/*
 * Checks the class expression functions mostly through their printed JavaScript, so the expected
 * strings also fix spacing and parentheses. The trees are built with the short helpers at the top.
 * The last test covers span_text, which takes byte offsets.
 */
#include "lib/transform/class_expr.h"

#include <gtest/gtest.h>

namespace korvo::transform {
namespace {

ClassExpr text(std::string classes) { return ClassExpr::text(std::move(classes)); }
ClassExpr cond(std::string test, ClassExpr yes, ClassExpr no) {
  return make_cond(std::move(test), std::move(yes), std::move(no));
}
ClassExpr concat(std::vector<ClassExpr> parts) { return ClassExpr::concat(std::move(parts)); }
// ClassExpr cannot be copied, which rules out a braced vector, as its initializer list would copy
// the elements. The fold moves the arguments in, in the order given.
template <class... E>
std::vector<ClassExpr> list(E... e) {
  std::vector<ClassExpr> out;
  (out.push_back(std::move(e)), ...);
  return out;
}

TEST(ClassExpr, PrintsAsJavaScript) {
  struct Case {
    ClassExpr expr;
    std::string_view js;
  };
  Case cases[] = {
      {text("a \"b\"\\\n\t"), R"("a \"b\"\\\n\t")"},
      {concat(list(text("a b"), cond("c", text("x"), text("y")))), R"("a b" + " " + (c ? "x" : "y"))"},
      // A part that may be empty brings its own leading space.
      {concat(list(text("a"), cond("c", text("x"), text("")))), R"("a" + (c ? " x" : ""))"},
      {cond("t1", cond("t2", text("x"), text("y")), cond("t3", text("z"), text("w"))),
       R"(t1 ? (t2 ? "x" : "y") : t3 ? "z" : "w")"},
      // Tests are copied as written, comments and line breaks included.
      {cond("a /* b */\n&& c", text("x"), text("")), "a /* b */\n&& c ? \"x\" : \"\""},
  };
  for (const Case& c : cases) EXPECT_EQ(class_expr_to_js(c.expr), c.js);
}

TEST(ClassExpr, OperandsThatNeedParentheses) {
  EXPECT_FALSE(needs_parentheses(text("a")));
  EXPECT_TRUE(needs_parentheses(cond("c", text("a"), text("b"))));
  EXPECT_TRUE(needs_parentheses(concat(list(text("a"), cond("c", text("a"), text("b"))))));
}

TEST(ClassExpr, HoistsTheClassesEveryLeafShares) {
  // After "s  x" the shared list is [s, x]; "s y" cuts it to [s], and stripping leaves "x" and
  // "y".
  EXPECT_EQ(class_expr_to_js(hoist_common_classes(list(cond("c", text("s  x"), text("s y"))))),
            R"("s" + " " + (c ? "x" : "y"))");
  // Nothing shared: the parts come back unchanged, white space included.
  EXPECT_EQ(class_expr_to_js(hoist_common_classes(list(cond("c", text("a  b"), text("c"))))), R"(c ? "a  b" : "c")");
  // An empty leaf stops at once.
  EXPECT_EQ(class_expr_to_js(hoist_common_classes(list(text(""), cond("c", text("a"), text("a"))))),
            R"("" + " " + (c ? "a" : "a"))");
  // Every leaf of every part counts; the hoisted text comes first.
  EXPECT_EQ(class_expr_to_js(simplify_class_expr(hoist_common_classes(
                list(cond("a", text("p c1"), text("p c2")), cond("b", text("p m1"), text("p m2")))))),
            R"("p" + " " + (a ? "c1" : "c2") + " " + (b ? "m1" : "m2"))");
}

TEST(ClassExpr, SimplifyDropsEmptyTexts) {
  // Dropping both texts leaves no part, and the result is an empty text, so a valid literal is
  // still printed.
  EXPECT_EQ(class_expr_to_js(simplify_class_expr(concat(list(text(""), text(""))))), R"("")");
  EXPECT_EQ(class_expr_to_js(simplify_class_expr(concat(list(text(""), cond("c", text(""), text("b")))))),
            R"(c ? "" : "b")");
}

// In bytes, "a" is at 0, "é" at 1 and 2, the space at 3 and "b" at 4, so the text ends at 5: an
// empty span there is accepted, one that reaches 6 is not.
TEST(SpanText, RefusesReversedSpansAndCutCharacters) {
  const std::string_view source = "aé b";
  EXPECT_EQ(span_text(source, 3, 2), std::nullopt);
  EXPECT_EQ(span_text(source, 2, 3), std::nullopt);  // inside "é"
  EXPECT_EQ(span_text(source, 1, 3), "é");
  EXPECT_EQ(span_text(source, 5, 5), "");
  EXPECT_EQ(span_text(source, 5, 6), std::nullopt);
}

}  // namespace
}  // namespace korvo::transform
