/*
 * Checks the order in which a Visitor reaches nodes and that stop() ends the traversal. A
 * recording subclass logs calls, JSX elements and variable declarations before it walks into them,
 * so parents come ahead of their children in the log, and the tests compare that log with the
 * source.
 */
#include "lib/js/visitor.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "lib/js/parser.h"

namespace korvo::js {
namespace {

using ::testing::ElementsAre;

class Recorder : public Visitor {
 public:
  explicit Recorder(const Program& p) : program_(p) {}
  std::vector<std::string> events;
  // Counted down by each call. From -1 it moves away from zero, so there is no stop unless a test
  // sets it.
  int stop_after_calls = -1;

 protected:
  void visit_expression(Expression* node) override {
    ++expressions;
    Visitor::visit_expression(node);
  }
  void visit_call_expression(CallExpression* node) override {
    events.push_back("call " + std::string(program_.text_of(node->callee)));
    // Stops before the walk below, so the call is logged but its children are not visited. With 2,
    // `f()` leaves 1, `g()` leaves 0, and `h()` is not logged.
    if (--stop_after_calls == 0) stop();
    walk(node);
  }
  void visit_jsx_element(JSXElement* node) override {
    events.push_back("jsx " + std::string(program_.text_of(node->opening_element->name)));
    walk(node);
  }
  void visit_variable_declaration(VariableDeclaration* node) override {
    events.push_back("declaration " + std::string(variable_kind_text(node->declaration_kind)));
    walk(node);
  }
  void visit_variable_declarator(VariableDeclarator* node) override {
    events.push_back("declarator " + std::string(program_.text_of(node->id)));
    walk(node);
  }

 public:
  int expressions = 0;

 private:
  // Has to outlive the recorder, since the hooks read source text through it.
  const Program& program_;
};

TEST(Visitor, VisitsEverythingInSourceOrder) {
  ParseResult r = parse(
      "const a = f(1), b = <Box x={g()}><p/></Box>;\n"
      "a?.b.c(d(), ...e);\n"
      "class C { m() { let z = h`t`; } }",
      SourceType::typescript(ModuleKind::Module, true));
  ASSERT_TRUE(r.ok());
  Recorder v(*r.program);
  v.visit(r.program);
  // The tagged template adds no call event, and the call in an optional chain is logged under its
  // whole callee text.
  EXPECT_THAT(v.events, ElementsAre("declaration const", "declarator a", "call f", "declarator b", "jsx Box", "call g",
                                    "jsx p", "call a?.b.c", "call d", "declaration let", "declarator z"));
  EXPECT_GT(v.expressions, 15);
}

TEST(Visitor, StopsEarly) {
  ParseResult r = parse("f(); g(); h();", SourceType::javascript());
  ASSERT_TRUE(r.ok());
  Recorder v(*r.program);
  v.stop_after_calls = 2;
  v.visit(r.program);
  EXPECT_THAT(v.events, ElementsAre("call f", "call g"));
  EXPECT_TRUE(v.stopped());
}

}  // namespace
}  // namespace korvo::js
