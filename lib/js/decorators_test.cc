// Decorators before and after `export`: which forms are classes, and that
// the class keeps every decorator with what it references.
#include <string>
#include <string_view>
#include <vector>

#include "gtest/gtest.h"
#include "lib/js/ast.h"
#include "lib/js/dump.h"
#include "lib/js/parser.h"
#include "lib/js/parser_test_support.h"
#include "lib/js/semantic.h"

namespace korvo::js {
namespace {

using namespace parser_testing;

TEST(Parser, DecoratorsBeforeExportBelongToAClass) {
  const std::vector<ErrorCase> cases = {
      {"@e export function a() {}", "Decorators must precede a class declaration", 0},
      {"@e export const x = 1;", "Decorators must precede a class declaration", 0},
      {"@e @f export { a };", "Decorators must precede a class declaration", 0},
      {"@e export default function () {}", "Decorators must precede a class declaration", 0},
      {"@e export interface I {}", "Decorators must precede a class declaration", 0},
      {"@e export @f class A {}", "Decorators cannot appear both before and after `export`", 0},
      {"@e export default @f class {}", "Decorators cannot appear both before and after `export`", 0},
  };
  // The dropped decorators and everything below them stay out of the node table.
  for (const ErrorCase& c : cases) expect_first_error(c, kTs);
  for (const char* ok : {"@e export class A {}", "@e export default class {}", "@e export abstract class A {}",
                         "@e export default abstract class {}"}) {
    ParseResult r = parse(ok, kTs);
    EXPECT_TRUE(r.ok()) << ok;
    EXPECT_NE(find(r, NodeKind::Decorator), nullptr) << ok;
    expect_well_formed(r);
  }
}

// Decorators belong to the class in every export form, written before
// `export` or after it: the tree holds them in pre-order inside the class's
// span, so the analysis resolves every name in the class and its decorators.
TEST(Parser, DecoratedExportedClassesKeepTheirDecorators) {
  const struct {
    const char* source;  // follows "const c = 1;\n"
    SourceType type;
    const char* dump;  // of that statement
    size_t refs;       // references to `c`
  } cases[] = {
      {"@d export default class { x = f(c) }", kModule,
       "(ExportDefaultDeclaration (ClassDeclaration (Decorator (IdentifierReference d)) (ClassBody (PropertyDefinition "
       "(IdentifierName x) (CallExpression (IdentifierReference f) (IdentifierReference c))))))",
       1},
      {"@d(c) @e.f(g({ k: c })) export default class A extends B { static { c } }", kModule,
       "(ExportDefaultDeclaration (ClassDeclaration (Decorator (CallExpression (IdentifierReference d) "
       "(IdentifierReference c))) (Decorator (CallExpression (StaticMemberExpression (IdentifierReference e) "
       "(IdentifierName f)) (CallExpression (IdentifierReference g) (ObjectExpression (ObjectProperty (IdentifierName "
       "k) (IdentifierReference c)))))) (BindingIdentifier A) (IdentifierReference B) (ClassBody (StaticBlock "
       "(ExpressionStatement (IdentifierReference c))))))",
       3},
      {"@d export default abstract class<T> implements I { x: T = c }", kTs, nullptr, 1},
      {"@d(c) export abstract class A { m() { return c } }", kTs, nullptr, 2},
      {"@d(c) export class A { x = c }", kModule, nullptr, 2},
      {"export default @d(c) class { x = c }", kModule, nullptr, 2},
      {"export @d(c) class A { x = c }", kModule, nullptr, 2},
      {"export default (@d(c) class { x = c })", kModule, nullptr, 2},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("const c = 1;\n") + c.source;
    ParseResult r = parse(text, c.type);
    ASSERT_TRUE(r.ok()) << c.source << ": " << r.errors[0].message;
    expect_well_formed(r);
    ASSERT_EQ(r.program->body.size(), 2u) << c.source;
    if (c.dump) {
      EXPECT_EQ(dump(r.program->body[1]), c.dump) << c.source;
    }
    const Node* cls = find(r, NodeKind::ClassDeclaration);
    if (!cls) cls = find(r, NodeKind::ClassExpression);
    ASSERT_NE(cls, nullptr) << c.source;
    EXPECT_EQ(cast<Class>(cls)->decorators.size(), std::string_view(c.source).starts_with("@d(c) @e") ? 2u : 1u);
    const size_t from = text.find('@'), to = text.rfind('}') + 1;
    EXPECT_EQ(text_of(r, cls), text.substr(from, to - from)) << c.source;
    const Semantic sem = Semantic::analyze(*r.program);
    const uint32_t sym = sem.find_binding(sem.root_scope(), "c");
    ASSERT_NE(sym, kNoId) << c.source;
    EXPECT_EQ(sem.references_of(sym).size(), c.refs) << c.source;
  }
}

// Decorators on both sides of `export` are an error; the class keeps them all
// so that the recovered tree loses no expression.
TEST(Parser, DecoratorsOnBothSidesOfExportAreReportedAndKept) {
  for (const char* source : {"@d(c) export @e(c) class A {}", "@d(c) export default @e(c) class {}",
                             "@d(c) export default @e(c) abstract class {}"}) {
    const std::string text = std::string("const c = 1;\n") + source;
    ParseResult r = parse(text, kTs);
    ASSERT_EQ(r.errors.size(), 1u) << source;
    EXPECT_EQ(r.errors[0].message, "Decorators cannot appear both before and after `export`") << source;
    EXPECT_EQ(r.errors[0].span().start, text.find('@')) << source;
    expect_well_formed(r);
    const Node* cls = find(r, NodeKind::ClassDeclaration);
    ASSERT_NE(cls, nullptr) << source;
    EXPECT_EQ(cast<Class>(cls)->decorators.size(), 2u) << source;
    const Semantic sem = Semantic::analyze(*r.program);
    EXPECT_EQ(sem.references_of(sem.find_binding(sem.root_scope(), "c")).size(), 2u) << source;
  }
  const ErrorCase errors[] = {
      // Only a class takes decorators; `abstract` is TypeScript's.
      {"export default @d function () {}", "Decorators must precede a class declaration", 18},
      {"export default @d abstract class {}", "Decorators must precede a class declaration", 18},
      {"export @d function f() {}", "Decorators must precede a class declaration", 10},
      // Decorators do not let an export into a block.
      {"function f() { @d export class A {} }", "An export declaration can only be used at the top level of a module",
       18},
      {"{ @d export default class {} }", "An export declaration can only be used at the top level of a module", 5},
  };
  for (const ErrorCase& c : errors) expect_first_error(c, kModule);
}

}  // namespace
}  // namespace korvo::js
