/*
 * Tests the parser from source text to tree, mostly by comparing a compact dump, the first error
 * message or exact source spans with what is written in a table. Most tests hand their result to
 * expect_well_formed(), failed parses included, so the tree's structure is checked along with the
 * expectation. A large group parses the same text twice, once normally and once collecting tokens
 * or with extra white space, and demands equal answers, because the parser has short ways that
 * read bytes directly. Others feed it very deep, very long or broken input to show that it stops,
 * recovers and stays within its limits. The last few tests cover the arena, the keyword lookup and
 * the choice of source type from a path.
 */
#include "lib/js/parser.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "lib/js/children.h"
#include "lib/js/dump.h"
#include "lib/js/parser_impl.h"
#include "lib/js/parser_test_support.h"
#include "lib/js/semantic.h"
#include "lib/js/visitor.h"

namespace korvo::js {
namespace {

using namespace parser_testing;

using ::testing::HasSubstr;

// The dump of every top-level statement, space-separated, or the first error.
std::string tree(std::string_view text, SourceType type = kJs, ParseOptions options = {}) {
  ParseResult r = parse(text, type, options);
  // Runs before the error check on purpose: a parse that failed still has to hand back a
  // consistent tree.
  expect_well_formed(r);
  // Just the first error is shown, so a table entry that expects an error says nothing about later
  // ones.
  if (!r.ok()) return "error: " + r.errors[0].message;
  std::string out;
  for (Node* s : r.program->body) {
    if (!out.empty()) out += ' ';
    out += dump(s);
  }
  return out;
}

// `expected` is either the joined dumps of the statements or `error: ` followed by a message; the
// two cannot be confused, since a dump starts with a parenthesis.
struct Case {
  const char* source;
  const char* expected;
};

void check_table(const std::vector<Case>& cases, SourceType type) {
  // The source is streamed into the failure message, because the whole table shares this one
  // assertion line.
  for (const Case& c : cases) EXPECT_EQ(tree(c.source, type), c.expected) << c.source;
}

TEST(Parser, Expressions) {
  check_table(
      {
          {"a + b * c - d;",
           "(ExpressionStatement (BinaryExpression - (BinaryExpression + (IdentifierReference a) (BinaryExpression * "
           "(IdentifierReference b) (IdentifierReference c))) (IdentifierReference d)))"},
          {"a ** b ** c",
           "(ExpressionStatement (BinaryExpression ** (IdentifierReference a) (BinaryExpression ** (IdentifierReference b) "
           "(IdentifierReference c))))"},
          {"a ?? b", "(ExpressionStatement (LogicalExpression ?? (IdentifierReference a) (IdentifierReference b)))"},
          {"a ||= b; c ?"
           "?= d",
           "(ExpressionStatement (AssignmentExpression ||= (IdentifierReference a) (IdentifierReference b))) "
           "(ExpressionStatement (AssignmentExpression ?"
           "?= (IdentifierReference c) (IdentifierReference d)))"},
          {"x = a ? b : c ? d : e",
           "(ExpressionStatement (AssignmentExpression = (IdentifierReference x) (ConditionalExpression (IdentifierReference a) "
           "(IdentifierReference b) (ConditionalExpression (IdentifierReference c) (IdentifierReference d) "
           "(IdentifierReference e)))))"},
          {"a >>>= b >> c >= d",
           "(ExpressionStatement (AssignmentExpression >>>= (IdentifierReference a) (BinaryExpression >= (BinaryExpression >> "
           "(IdentifierReference b) (IdentifierReference c)) (IdentifierReference d))))"},
          {"a?.b.c()",
           "(ExpressionStatement (ChainExpression (CallExpression (StaticMemberExpression (StaticMemberExpression optional "
           "(IdentifierReference a) (IdentifierName b)) (IdentifierName c)))))"},
          {"a?.[0]?.(1)",
           "(ExpressionStatement (ChainExpression (CallExpression optional (ComputedMemberExpression optional "
           "(IdentifierReference a) (NumericLiteral 0)) (NumericLiteral 1))))"},
          {"(a?.b).c",
           "(ExpressionStatement (StaticMemberExpression (ParenthesizedExpression (ChainExpression (StaticMemberExpression "
           "optional (IdentifierReference a) (IdentifierName b)))) (IdentifierName c)))"},
          {"new new X()(); new X",
           "(ExpressionStatement (NewExpression (NewExpression (IdentifierReference X)))) (ExpressionStatement "
           "(NewExpression (IdentifierReference X)))"},
          {"x = y / 2 / z; x = /re/g.test(y)",
           "(ExpressionStatement (AssignmentExpression = (IdentifierReference x) (BinaryExpression / (BinaryExpression / "
           "(IdentifierReference y) (NumericLiteral 2)) (IdentifierReference z)))) (ExpressionStatement (AssignmentExpression "
           "= (IdentifierReference x) (CallExpression (StaticMemberExpression (RegExpLiteral /re/g) (IdentifierName test)) "
           "(IdentifierReference y))))"},
          {"tag`a${b}c`",
           "(ExpressionStatement (TaggedTemplateExpression (IdentifierReference tag) (TemplateLiteral (TemplateElement \"a\") "
           "(IdentifierReference b) (TemplateElement \"c\"))))"},
          {"[a, , ...b]",
           "(ExpressionStatement (ArrayExpression (IdentifierReference a) (Elision) (SpreadElement (IdentifierReference b))))"},
          {"({ a, b: c, ...d, [e]: f, g() {}, get h() {}, async *i() {} })",
           "(ExpressionStatement (ParenthesizedExpression (ObjectExpression (ObjectProperty shorthand (IdentifierName a) "
           "(IdentifierReference a)) (ObjectProperty (IdentifierName b) (IdentifierReference c)) (SpreadElement "
           "(IdentifierReference d)) (ObjectProperty computed (IdentifierReference e) (IdentifierReference f)) (ObjectProperty "
           "method (IdentifierName g) (FunctionExpression (FormalParameters) (FunctionBody))) (ObjectProperty get "
           "(IdentifierName h) (FunctionExpression (FormalParameters) (FunctionBody))) (ObjectProperty method (IdentifierName "
           "i) (FunctionExpression async generator (FormalParameters) (FunctionBody))))))"},
          {"#x in y", "error: A private name can only be used inside a class body"},
          {"class A { #x; m(o) { return #x in o } }",
           "(ClassDeclaration (BindingIdentifier A) (ClassBody (PropertyDefinition (PrivateIdentifier #x)) (MethodDefinition "
           "method (IdentifierName m) (FunctionExpression (FormalParameters (FormalParameter (BindingIdentifier o))) "
           "(FunctionBody (ReturnStatement (PrivateInExpression (PrivateIdentifier #x) (IdentifierReference o))))))))"},
          {"import.meta.url; import('x', { with: { type: 'json' } })",
           "(ExpressionStatement (StaticMemberExpression (MetaProperty (IdentifierName import) (IdentifierName meta)) "
           "(IdentifierName url))) (ExpressionStatement (ImportExpression (StringLiteral \"x\") (ObjectExpression "
           "(ObjectProperty (IdentifierName with) (ObjectExpression (ObjectProperty (IdentifierName type) (StringLiteral "
           "\"json\")))))))"},
          {"1_000n + 0x1F + .5e-3",
           "(ExpressionStatement (BinaryExpression + (BinaryExpression + (BigIntLiteral 1_000n) (NumericLiteral 0x1F)) "
           "(NumericLiteral .5e-3)))"},
      },
      kModule);
}

TEST(Parser, ArrowFunctionsAndAsync) {
  // The entries turn on text that looks alike up to a late token. `async (x)` is a call unless
  // `=>` follows, and `(a, b)` is a sequence unless it does. Line breaks matter as well: after
  // `async` a break leaves a plain identifier followed by an ordinary function, `yield` before a
  // break has no operand, so `b` becomes a statement of its own, and a break before `=>` is an
  // error.
  check_table(
      {
          {"x => x",
           "(ExpressionStatement (ArrowFunctionExpression expression (FormalParameters (FormalParameter "
           "(BindingIdentifier x))) (IdentifierReference x)))"},
          {"(a, [b], {c} = d, ...e) => {}",
           "(ExpressionStatement (ArrowFunctionExpression (FormalParameters (FormalParameter (BindingIdentifier a)) "
           "(FormalParameter (ArrayPattern (BindingIdentifier b))) (FormalParameter (ObjectPattern (BindingProperty "
           "shorthand (IdentifierName c) (BindingIdentifier c))) (IdentifierReference d)) (FormalParameter rest "
           "(BindingIdentifier e))) (FunctionBody)))"},
          {"async (x) => await x; async(x); async x => x",
           "(ExpressionStatement (ArrowFunctionExpression async expression (FormalParameters (FormalParameter "
           "(BindingIdentifier x))) (AwaitExpression (IdentifierReference x)))) (ExpressionStatement (CallExpression "
           "(IdentifierReference async) (IdentifierReference x))) (ExpressionStatement (ArrowFunctionExpression async "
           "expression (FormalParameters (FormalParameter (BindingIdentifier x))) (IdentifierReference x)))"},
          {"(a, b)",
           "(ExpressionStatement (ParenthesizedExpression (SequenceExpression (IdentifierReference a) "
           "(IdentifierReference b))))"},
          {"({ a: 1 })",
           "(ExpressionStatement (ParenthesizedExpression (ObjectExpression (ObjectProperty (IdentifierName a) "
           "(NumericLiteral 1)))))"},
          {"a ? (b) : c",
           "(ExpressionStatement (ConditionalExpression (IdentifierReference a) (ParenthesizedExpression "
           "(IdentifierReference b)) (IdentifierReference c)))"},
          {"async\nfunction f(){}",
           "(ExpressionStatement (IdentifierReference async)) (FunctionDeclaration (BindingIdentifier f) (FormalParameters) "
           "(FunctionBody))"},
          {"function* g(){ yield; yield* a; yield\nb }",
           "(FunctionDeclaration generator (BindingIdentifier g) (FormalParameters) (FunctionBody (ExpressionStatement "
           "(YieldExpression)) (ExpressionStatement (YieldExpression delegate (IdentifierReference a))) (ExpressionStatement "
           "(YieldExpression)) (ExpressionStatement (IdentifierReference b))))"},
          {"x\n=> 1", "error: A line break is not allowed before `=>`"},
      },
      kJs);
}

TEST(Parser, ParenthesesTellArrowsAndFunctionTypesApart) {
  // Hides the Case of the file scope inside this test. Instead of a whole dump it names one node
  // kind that must occur and one that must not, which pins down the decision made at the bracket
  // and leaves the rest of the tree open.
  struct Case {
    const char* text;
    NodeKind present;
    NodeKind absent;
  };
  // The pairs sit on both sides of each decision. `({ a: b.c })` cannot be a parameter, while the
  // object in `({ a }: Props) => a` must end as a pattern with no ObjectExpression left over from
  // reading it as an expression first. `(a ? (b) : c)` and `(a?: A, b?) => a` both start with a
  // name and a `?`, so the parser has to look further. The texts with `<` keep comparisons and
  // shifts apart from type arguments.
  const Case cases[] = {
      {"x = ({ a: b.c })", NodeKind::ObjectExpression, NodeKind::ArrowFunctionExpression},
      {"x = ({ f() {}, 'k': 1 })", NodeKind::ObjectExpression, NodeKind::ArrowFunctionExpression},
      {"x = ({ ...a, b })", NodeKind::ObjectExpression, NodeKind::ArrowFunctionExpression},
      {"x = ({ a: { b }, c = 1, ...d }) => 0", NodeKind::ObjectPattern, NodeKind::ObjectExpression},
      {"x = ({ 'a': b, 1: c, if: d, [e]: f }) => 0", NodeKind::ObjectPattern, NodeKind::ObjectExpression},
      {"x = ({ a }: Props) => a", NodeKind::ObjectPattern, NodeKind::ObjectExpression},
      {"type A = (B | C)[]", NodeKind::TSParenthesizedType, NodeKind::TSFunctionType},
      {"type A = (keyof B)[]", NodeKind::TSParenthesizedType, NodeKind::TSFunctionType},
      {"type A = (b: B, c?) => C", NodeKind::TSFunctionType, NodeKind::TSParenthesizedType},
      {"type A = (b) => C", NodeKind::TSFunctionType, NodeKind::TSParenthesizedType},
      {"type A = ({ b }: B) => C", NodeKind::TSFunctionType, NodeKind::TSParenthesizedType},
      {"type A = (this: B, ...c: C[]) => D", NodeKind::TSFunctionType, NodeKind::TSParenthesizedType},
      {"x = a << 8", NodeKind::BinaryExpression, NodeKind::TSTypeParameterInstantiation},
      {"for (let i = 0; i < n; i++) {}", NodeKind::BinaryExpression, NodeKind::TSTypeParameterInstantiation},
      {"x = f<A, B>(y)", NodeKind::TSTypeParameterInstantiation, NodeKind::BinaryExpression},
      {"x = (a ? b : c)", NodeKind::ConditionalExpression, NodeKind::ArrowFunctionExpression},
      {"x = (a ? (b) : c)", NodeKind::ConditionalExpression, NodeKind::ArrowFunctionExpression},
      {"x = (a?) => a", NodeKind::ArrowFunctionExpression, NodeKind::ConditionalExpression},
      {"x = (a?: A, b?) => a", NodeKind::ArrowFunctionExpression, NodeKind::ConditionalExpression},
      {"x = (a?, b) => a", NodeKind::ArrowFunctionExpression, NodeKind::ConditionalExpression},
  };
  for (const Case& c : cases) {
    ParseResult r = parse(c.text, kTs);
    // The streamed errors[0] is evaluated only when the assertion fails, so a parse without errors
    // does not index an empty list. The assertion also ends the test here, since looking for nodes
    // in a failed parse would just add noise.
    ASSERT_TRUE(r.ok()) << c.text << ": " << r.errors[0].message;
    EXPECT_NE(find(r, c.present), nullptr) << c.text;
    EXPECT_EQ(find(r, c.absent), nullptr) << c.text;
  }
}

TEST(Parser, StatementsAndAsi) {
  // Line breaks end a statement in some places and not in others. `a\n++b` gives two statements,
  // but `a = b\n(c)` is a call, because the `(` can continue the expression. After `do x; while
  // (y)` a semicolon is supplied even without a break. The destructuring entries check conversion:
  // `{ c }` is first read as an object and must come out as an ObjectPattern, whose names are
  // IdentifierReference nodes and not BindingIdentifier nodes, because nothing is declared.
  check_table(
      {
          {"a\n++b",
           "(ExpressionStatement (IdentifierReference a)) (ExpressionStatement (UpdateExpression prefix ++ "
           "(IdentifierReference b)))"},
          {"a = b\n(c)",
           "(ExpressionStatement (AssignmentExpression = (IdentifierReference a) (CallExpression "
           "(IdentifierReference b) (IdentifierReference c))))"},
          {"return\nx", "error: A `return` statement can only be used within a function"},
          {"let\nx = 1", "(VariableDeclaration let (VariableDeclarator (BindingIdentifier x) (NumericLiteral 1)))"},
          {"var let = 1", "(VariableDeclaration var (VariableDeclarator (BindingIdentifier let) (NumericLiteral 1)))"},
          {"for (const [k, v] of m) {} for (x in y);",
           "(ForOfStatement (VariableDeclaration const (VariableDeclarator (ArrayPattern (BindingIdentifier k) "
           "(BindingIdentifier v)))) (IdentifierReference m) (BlockStatement)) (ForInStatement (IdentifierReference x) "
           "(IdentifierReference y) (EmptyStatement))"},
          {"for (let i = 0, j; i < n; i++) ;",
           "(ForStatement (VariableDeclaration let (VariableDeclarator (BindingIdentifier i) (NumericLiteral 0)) "
           "(VariableDeclarator (BindingIdentifier j))) (BinaryExpression < (IdentifierReference i) (IdentifierReference n)) "
           "(UpdateExpression postfix ++ (IdentifierReference i)) (EmptyStatement))"},
          {"l: for(;;) { break l; continue l }",
           "(LabeledStatement (LabelIdentifier l) (ForStatement (BlockStatement (BreakStatement (LabelIdentifier l)) "
           "(ContinueStatement (LabelIdentifier l)))))"},
          {"switch (x) { case 1: a; default: b }",
           "(SwitchStatement (IdentifierReference x) (SwitchCase (NumericLiteral 1) (ExpressionStatement (IdentifierReference "
           "a))) (SwitchCase (ExpressionStatement (IdentifierReference b))))"},
          {"try {} catch {} finally {}",
           "(TryStatement (BlockStatement) (CatchClause (BlockStatement)) (BlockStatement))"},
          {"do x; while (y) z",
           "(DoWhileStatement (ExpressionStatement (IdentifierReference x)) (IdentifierReference y)) "
           "(ExpressionStatement (IdentifierReference z))"},
          {"using r = open(); ",
           "(VariableDeclaration using (VariableDeclarator (BindingIdentifier r) (CallExpression (IdentifierReference open))))"},
          {"[a, , ...b] = c",
           "(ExpressionStatement (AssignmentExpression = (ArrayPattern (IdentifierReference a) (Elision) (RestElement "
           "(IdentifierReference b))) (IdentifierReference c)))"},
          {"({ a = 1, b: { c } } = d)",
           "(ExpressionStatement (ParenthesizedExpression (AssignmentExpression = (ObjectPattern (BindingProperty shorthand "
           "(IdentifierName a) (AssignmentPattern (IdentifierReference a) (NumericLiteral 1))) (BindingProperty "
           "(IdentifierName b) (ObjectPattern (BindingProperty shorthand (IdentifierName c) (IdentifierReference c))))) "
           "(IdentifierReference d))))"},
          {"[{a = 1}] = 3; for ({b = 2} of c);",
           "(ExpressionStatement (AssignmentExpression = (ArrayPattern (ObjectPattern (BindingProperty shorthand "
           "(IdentifierName a) (AssignmentPattern (IdentifierReference a) (NumericLiteral 1))))) (NumericLiteral 3))) "
           "(ForOfStatement (ObjectPattern (BindingProperty shorthand (IdentifierName b) (AssignmentPattern "
           "(IdentifierReference b) (NumericLiteral 2)))) (IdentifierReference c) (EmptyStatement))"},
      },
      kJs);
}

TEST(Parser, ModuleItems) {
  // Names in specifiers have two roles, which the kinds tell apart: the imported side is an
  // IdentifierName or a StringLiteral, the local side a BindingIdentifier, so `default as f` is
  // legal although `default` is a reserved word. In `export { a }` the local side refers to a
  // variable, while with `from` it is just a name of the other module. `import 'x'` dumps as
  // `bare`, unlike `import {} from 'x'`, though neither lists a specifier.
  check_table(
      {
          {"import 'x'", "(ImportDeclaration bare (StringLiteral \"x\"))"},
          {"import {} from 'x'", "(ImportDeclaration (StringLiteral \"x\"))"},
          {"import d, * as ns from 'x'",
           "(ImportDeclaration (ImportDefaultSpecifier (BindingIdentifier d)) (ImportNamespaceSpecifier (BindingIdentifier "
           "ns)) (StringLiteral \"x\"))"},
          {"import { a as b, 'c-d' as e, default as f } from 'x' with { type: 'json' }",
           "(ImportDeclaration (ImportSpecifier (IdentifierName a) (BindingIdentifier b)) (ImportSpecifier (StringLiteral "
           "\"c-d\") (BindingIdentifier e)) (ImportSpecifier (IdentifierName default) (BindingIdentifier f)) (StringLiteral "
           "\"x\") (ImportAttribute (IdentifierName type) (StringLiteral \"json\")))"},
          {"import source s from 'x'; import defer * as d from 'y'",
           "(ImportDeclaration source (ImportDefaultSpecifier (BindingIdentifier s)) (StringLiteral \"x\")) "
           "(ImportDeclaration defer (ImportNamespaceSpecifier (BindingIdentifier d)) (StringLiteral \"y\"))"},
          {"export const a = 1, { b } = c",
           "(ExportNamedDeclaration (VariableDeclaration const (VariableDeclarator (BindingIdentifier a) (NumericLiteral 1)) "
           "(VariableDeclarator (ObjectPattern (BindingProperty shorthand (IdentifierName b) (BindingIdentifier b))) "
           "(IdentifierReference c))))"},
          {"export { a, b as 'c' }; export { d as default } from 'x'",
           "(ExportNamedDeclaration (ExportSpecifier (IdentifierReference a) (IdentifierName a)) (ExportSpecifier "
           "(IdentifierReference b) (StringLiteral \"c\"))) (ExportNamedDeclaration (ExportSpecifier (IdentifierName d) "
           "(IdentifierName default)) (StringLiteral \"x\"))"},
          {"export * from 'x'; export * as ns from 'y'",
           "(ExportAllDeclaration (StringLiteral \"x\")) (ExportAllDeclaration (IdentifierName ns) (StringLiteral \"y\"))"},
          {"export default function () {}",
           "(ExportDefaultDeclaration (FunctionDeclaration (FormalParameters) (FunctionBody)))"},
          {"export default (1, 2)",
           "(ExportDefaultDeclaration (ParenthesizedExpression (SequenceExpression (NumericLiteral 1) (NumericLiteral 2))))"},
          {"export default class extends B {}",
           "(ExportDefaultDeclaration (ClassDeclaration (IdentifierReference B) (ClassBody)))"},
          {"await x", "(ExpressionStatement (AwaitExpression (IdentifierReference x)))"},
      },
      kModule);
  // The same kind of statement fails for two separate reasons: the source is not a module at all,
  // or it is one but the declaration sits inside a block.
  EXPECT_EQ(tree("import x from 'y'", kScript), "error: An import declaration can only be used in a module");
  EXPECT_EQ(tree("{ export const a = 1 }", kModule),
            "error: An export declaration can only be used at the top level of a module");
}

TEST(Parser, ImportSpecifierListTellsAbsentFromEmpty) {
  // `import 'x'` and `import {} from 'y'` both end up with an empty specifier list, so the list
  // alone cannot tell them apart. has_specifiers carries the difference, and anything that prints
  // or rewrites imports must look at it instead of at the size. The third declaration shows that a
  // lone default import counts as one specifier.
  ParseResult a = parse("import 'x'; import {} from 'y'; import z from 'w'", kModule);
  ASSERT_TRUE(a.ok());
  auto* bare = cast<ImportDeclaration>(a.program->body[0]);
  auto* empty = cast<ImportDeclaration>(a.program->body[1]);
  auto* def = cast<ImportDeclaration>(a.program->body[2]);
  EXPECT_FALSE(bare->has_specifiers);
  EXPECT_TRUE(empty->has_specifiers);
  EXPECT_TRUE(empty->specifiers.empty());
  EXPECT_TRUE(def->has_specifiers);
  EXPECT_EQ(def->specifiers.size(), 1u);
}

TEST(Parser, Classes) {
  // Words such as `static`, `get`, `set` and `async` are modifiers only if a member name follows.
  // In `class A { static; get; set; async; static static() {} }` the first four are field names,
  // and in the last member the first `static` is a modifier and the second a method name. The
  // errors at the end depend on the surrounding class: `super()` is refused in `m` because that is
  // not a constructor and the class extends nothing.
  check_table(
      {
          {"class A extends B { static x = 1; #y; static { this.x } get z() {} static async *m() {} constructor() { super() } }",
           "(ClassDeclaration (BindingIdentifier A) (IdentifierReference B) (ClassBody (PropertyDefinition static "
           "(IdentifierName x) (NumericLiteral 1)) (PropertyDefinition (PrivateIdentifier #y)) (StaticBlock "
           "(ExpressionStatement (StaticMemberExpression (ThisExpression) (IdentifierName x)))) (MethodDefinition get "
           "(IdentifierName z) (FunctionExpression (FormalParameters) (FunctionBody))) (MethodDefinition method static "
           "(IdentifierName m) (FunctionExpression async generator (FormalParameters) (FunctionBody))) (MethodDefinition "
           "constructor (IdentifierName constructor) (FunctionExpression (FormalParameters) (FunctionBody "
           "(ExpressionStatement (CallExpression (Super))))))))"},
          {"class A { static; get; set; async; static static() {} }",
           "(ClassDeclaration (BindingIdentifier A) (ClassBody (PropertyDefinition (IdentifierName static)) "
           "(PropertyDefinition (IdentifierName get)) (PropertyDefinition (IdentifierName set)) (PropertyDefinition "
           "(IdentifierName async)) (MethodDefinition method static (IdentifierName static) (FunctionExpression "
           "(FormalParameters) (FunctionBody)))))"},
          {"@dec class A { @a.b() m() {} accessor x = 1 }",
           "(ClassDeclaration (Decorator (IdentifierReference dec)) (BindingIdentifier A) (ClassBody (MethodDefinition method "
           "(Decorator (CallExpression (StaticMemberExpression (IdentifierReference a) (IdentifierName b)))) (IdentifierName "
           "m) (FunctionExpression (FormalParameters) (FunctionBody))) (AccessorProperty (IdentifierName x) (NumericLiteral "
           "1))))"},
          {"class A { constructor() {} constructor() {} }", "error: A class can only have one constructor"},
          {"class A { m() { super() } }", "error: `super()` is only valid in the constructor of a derived class"},
      },
      kModule);
}

TEST(Parser, TypeScript) {
  // Many entries can be read in two ways, and one later token decides. `f<T>(x)` is a call with
  // type arguments, `c < d >= e` two comparisons. With `a ? (b): c => d : e` the second `:` makes
  // `c` a return type, while in `a ? (b) : c => d` there is no further `:`, so `(b)` is the middle
  // operand. The four imports with `type` and `as` step through one name, a type-only `as`, a
  // renamed `type` and a renamed type-only `as`. `abstract` before a line break is a plain
  // identifier, and the class after it is not abstract.
  check_table(
      {
          {"let x!: number = 1;",
           "(VariableDeclaration let (VariableDeclarator definite (BindingIdentifier x) (TSTypeAnnotation (TSKeywordType "
           "number)) (NumericLiteral 1)))"},
          {"function f<T extends U = V>(this: X, a?: T, ...r: any[]): a is T {}",
           "(FunctionDeclaration (BindingIdentifier f) (TSTypeParameterDeclaration (TSTypeParameter (BindingIdentifier T) "
           "(TSTypeReference (IdentifierReference U)) (TSTypeReference (IdentifierReference V)))) (FormalParameters "
           "(TSThisParameter (TSTypeAnnotation (TSTypeReference (IdentifierReference X)))) (FormalParameter optional "
           "(BindingIdentifier a) (TSTypeAnnotation (TSTypeReference (IdentifierReference T)))) (FormalParameter rest "
           "(BindingIdentifier r) (TSTypeAnnotation (TSArrayType (TSKeywordType any))))) (TSTypeAnnotation (TSTypePredicate "
           "(IdentifierName a) (TSTypeAnnotation (TSTypeReference (IdentifierReference T))))) (FunctionBody))"},
          {"function f(a: string): void; function f(a) {}",
           "(FunctionDeclaration (BindingIdentifier f) (FormalParameters (FormalParameter (BindingIdentifier a) "
           "(TSTypeAnnotation (TSKeywordType string)))) (TSTypeAnnotation (TSKeywordType void))) (FunctionDeclaration "
           "(BindingIdentifier f) (FormalParameters (FormalParameter (BindingIdentifier a))) (FunctionBody))"},
          {"x as const satisfies Y; y!; <T>z; f<T>;",
           "(ExpressionStatement (TSSatisfiesExpression (TSAsExpression (IdentifierReference x) (TSTypeReference "
           "(IdentifierName const))) (TSTypeReference (IdentifierReference Y)))) (ExpressionStatement (TSNonNullExpression "
           "(IdentifierReference y))) (ExpressionStatement (TSTypeAssertion (TSTypeReference (IdentifierReference T)) "
           "(IdentifierReference z))) (ExpressionStatement (TSInstantiationExpression (IdentifierReference f) "
           "(TSTypeParameterInstantiation (TSTypeReference (IdentifierReference T)))))"},
          {"f<T>(x); a < b; c < d >= e",
           "(ExpressionStatement (CallExpression (IdentifierReference f) (TSTypeParameterInstantiation (TSTypeReference "
           "(IdentifierReference T))) (IdentifierReference x))) (ExpressionStatement (BinaryExpression < (IdentifierReference "
           "a) (IdentifierReference b))) (ExpressionStatement (BinaryExpression >= (BinaryExpression < (IdentifierReference "
           "c) (IdentifierReference d)) (IdentifierReference e)))"},
          {"type A<T> = keyof T extends infer U extends string ? U : never;",
           "(TSTypeAliasDeclaration (BindingIdentifier A) (TSTypeParameterDeclaration (TSTypeParameter (BindingIdentifier T))) "
           "(TSConditionalType (TSTypeOperator keyof (TSTypeReference (IdentifierReference T))) (TSInferType (TSTypeParameter "
           "(BindingIdentifier U) (TSKeywordType string))) (TSTypeReference (IdentifierReference U)) (TSKeywordType never)))"},
          {"type M = { readonly [K in keyof T as `x${K}`]-?: T[K] };",
           "(TSTypeAliasDeclaration (BindingIdentifier M) (TSMappedType (TSTypeParameter (BindingIdentifier K) (TSTypeOperator "
           "keyof (TSTypeReference (IdentifierReference T)))) (TSTemplateLiteralType (TemplateElement \"x\") (TSTypeReference "
           "(IdentifierReference K)) (TemplateElement \"\")) (TSIndexedAccessType (TSTypeReference (IdentifierReference T)) "
           "(TSTypeReference (IdentifierReference K)))))"},
          {"type F = (a: string, b?: [x: number, ...rest: any[]]) => void | new () => T;",
           "(TSTypeAliasDeclaration (BindingIdentifier F) (TSFunctionType (FormalParameters (FormalParameter (BindingIdentifier "
           "a) (TSTypeAnnotation (TSKeywordType string))) (FormalParameter optional (BindingIdentifier b) (TSTypeAnnotation "
           "(TSTupleType (TSNamedTupleMember (IdentifierName x) (TSKeywordType number)) (TSRestType (TSNamedTupleMember "
           "(IdentifierName rest) (TSArrayType (TSKeywordType any)))))))) (TSTypeAnnotation (TSUnionType (TSKeywordType void) "
           "(TSConstructorType (FormalParameters) (TSTypeAnnotation (TSTypeReference (IdentifierReference T))))))))"},
          {"interface I<T> extends A.B<T>, C { (x: T): void; new (): I<T>; readonly [k: string]: T; m?<U>(): U; get p(): T }",
           "(TSInterfaceDeclaration (BindingIdentifier I) (TSTypeParameterDeclaration (TSTypeParameter (BindingIdentifier T))) "
           "(TSInterfaceHeritage (TSQualifiedName (IdentifierReference A) (IdentifierName B)) (TSTypeParameterInstantiation "
           "(TSTypeReference (IdentifierReference T)))) (TSInterfaceHeritage (IdentifierReference C)) (TSInterfaceBody "
           "(TSCallSignatureDeclaration (FormalParameters (FormalParameter (BindingIdentifier x) (TSTypeAnnotation "
           "(TSTypeReference (IdentifierReference T))))) (TSTypeAnnotation (TSKeywordType void))) "
           "(TSConstructSignatureDeclaration (FormalParameters) (TSTypeAnnotation (TSTypeReference (IdentifierReference I) "
           "(TSTypeParameterInstantiation (TSTypeReference (IdentifierReference T)))))) (TSIndexSignature "
           "(TSIndexSignatureName (TSTypeAnnotation (TSKeywordType string))) (TSTypeAnnotation (TSTypeReference "
           "(IdentifierReference T)))) (TSMethodSignature (IdentifierName m) (TSTypeParameterDeclaration (TSTypeParameter "
           "(BindingIdentifier U))) (FormalParameters) (TSTypeAnnotation (TSTypeReference (IdentifierReference U)))) "
           "(TSMethodSignature (IdentifierName p) (FormalParameters) (TSTypeAnnotation (TSTypeReference (IdentifierReference "
           "T))))))"},
          {"const enum E { A = 1, 'b', C }",
           "(TSEnumDeclaration const (BindingIdentifier E) (TSEnumMember (IdentifierName A) (NumericLiteral 1)) (TSEnumMember "
           "(StringLiteral \"b\")) (TSEnumMember (IdentifierName C)))"},
          {"namespace A.B { export const x = 1 } declare module 'm' { export = y } declare global { var g: number }",
           "(TSModuleDeclaration namespace (BindingIdentifier A) (TSModuleDeclaration namespace (BindingIdentifier B) "
           "(TSModuleBlock (ExportNamedDeclaration (VariableDeclaration const (VariableDeclarator (BindingIdentifier x) "
           "(NumericLiteral 1))))))) (TSModuleDeclaration module declare (StringLiteral \"m\") (TSModuleBlock "
           "(TSExportAssignment (IdentifierReference y)))) (TSModuleDeclaration global declare (IdentifierName global) "
           "(TSModuleBlock (VariableDeclaration var (VariableDeclarator (BindingIdentifier g) (TSTypeAnnotation "
           "(TSKeywordType number))))))"},
          {"import type { A } from 'a'; import { type B, C as D } from 'b'; export type { E }; import x = require('y');",
           "(ImportDeclaration type (ImportSpecifier (IdentifierName A) (BindingIdentifier A)) (StringLiteral \"a\")) "
           "(ImportDeclaration (ImportSpecifier type (IdentifierName B) (BindingIdentifier B)) (ImportSpecifier "
           "(IdentifierName C) (BindingIdentifier D)) (StringLiteral \"b\")) (ExportNamedDeclaration type (ExportSpecifier "
           "(IdentifierReference E) (IdentifierName E))) (TSImportEqualsDeclaration (BindingIdentifier x) "
           "(TSExternalModuleReference (StringLiteral \"y\")))"},
          {"import { type } from 'a'; import { type as } from 'b'; import { type as as } from 'c'; import { type as as x } from 'd';",
           "(ImportDeclaration (ImportSpecifier (IdentifierName type) (BindingIdentifier type)) (StringLiteral \"a\")) "
           "(ImportDeclaration (ImportSpecifier type (IdentifierName as) (BindingIdentifier as)) (StringLiteral \"b\")) "
           "(ImportDeclaration (ImportSpecifier (IdentifierName type) (BindingIdentifier as)) (StringLiteral \"c\")) "
           "(ImportDeclaration (ImportSpecifier type (IdentifierName as) (BindingIdentifier x)) (StringLiteral \"d\"))"},
          {"abstract class A<T> extends B<T> implements C<T> { private readonly x?: number; constructor(public a: string) "
           "{ super() } abstract m(): void; declare z: string; }",
           "(ClassDeclaration (BindingIdentifier A) (TSTypeParameterDeclaration (TSTypeParameter (BindingIdentifier T))) "
           "(IdentifierReference B) (TSTypeParameterInstantiation (TSTypeReference (IdentifierReference T))) "
           "(TSClassImplements (IdentifierReference C) (TSTypeParameterInstantiation (TSTypeReference (IdentifierReference "
           "T)))) (ClassBody (PropertyDefinition optional (IdentifierName x) (TSTypeAnnotation (TSKeywordType number))) "
           "(MethodDefinition constructor (IdentifierName constructor) (FunctionExpression (FormalParameters (FormalParameter "
           "accessibility (BindingIdentifier a) (TSTypeAnnotation (TSKeywordType string)))) (FunctionBody (ExpressionStatement "
           "(CallExpression (Super)))))) (MethodDefinition method (IdentifierName m) (FunctionExpression (FormalParameters) "
           "(TSTypeAnnotation (TSKeywordType void)))) (PropertyDefinition declare (IdentifierName z) (TSTypeAnnotation "
           "(TSKeywordType string)))))"},
          {"let v: typeof import('x').A<B>; let w: A extends B ? (C extends D ? 1 : 2) : -3;",
           "(VariableDeclaration let (VariableDeclarator (BindingIdentifier v) (TSTypeAnnotation (TSTypeQuery (TSImportType "
           "(TSLiteralType (StringLiteral \"x\")) (IdentifierName A) (TSTypeParameterInstantiation (TSTypeReference "
           "(IdentifierReference B)))))))) (VariableDeclaration let (VariableDeclarator (BindingIdentifier w) (TSTypeAnnotation "
           "(TSConditionalType (TSTypeReference (IdentifierReference A)) (TSTypeReference (IdentifierReference B)) "
           "(TSParenthesizedType (TSConditionalType (TSTypeReference (IdentifierReference C)) (TSTypeReference "
           "(IdentifierReference D)) (TSLiteralType (NumericLiteral 1)) (TSLiteralType (NumericLiteral 2)))) (TSLiteralType "
           "(UnaryExpression - (NumericLiteral 3)))))))"},
          {"a ? (b): c => d : e",
           "(ExpressionStatement (ConditionalExpression (IdentifierReference a) (ArrowFunctionExpression expression "
           "(FormalParameters (FormalParameter (BindingIdentifier b))) (TSTypeAnnotation (TSTypeReference (IdentifierReference "
           "c))) (IdentifierReference d)) (IdentifierReference e)))"},
          {"a ? (b) : c => d",
           "(ExpressionStatement (ConditionalExpression (IdentifierReference a) (ParenthesizedExpression (IdentifierReference "
           "b)) (ArrowFunctionExpression expression (FormalParameters (FormalParameter (BindingIdentifier c))) "
           "(IdentifierReference d))))"},
          {"type = 1; declare = 2; abstract\nclass A {}",
           "(ExpressionStatement (AssignmentExpression = (IdentifierReference type) (NumericLiteral 1))) (ExpressionStatement "
           "(AssignmentExpression = (IdentifierReference declare) (NumericLiteral 2))) (ExpressionStatement "
           "(IdentifierReference abstract)) (ClassDeclaration (BindingIdentifier A) (ClassBody))"},
      },
      kTs);
}

TEST(Parser, Jsx) {
  // Element names fall into two groups: `div` and `my-el` are JSXIdentifier nodes, while `Comp`
  // and the root of `Box.Item` refer to variables. Text and attribute strings are decoded:
  // `&copy;` becomes the two UTF-8 bytes C2 A9, `&#0;` the replacement character EF BF BD, and the
  // unknown `&nope;` stays as it is. A comment in braces leaves a container with an empty
  // expression, and a bare `>` in text is an error that names its replacement.
  check_table(
      {
          {"<div a=\"1\" b={c} {...d} e>x &amp; {y}</div>",
           "(ExpressionStatement (JSXElement (JSXOpeningElement (JSXIdentifier div) (JSXAttribute (JSXIdentifier a) "
           "(StringLiteral \"1\")) (JSXAttribute (JSXIdentifier b) (JSXExpressionContainer (IdentifierReference c))) "
           "(JSXSpreadAttribute (IdentifierReference d)) (JSXAttribute (JSXIdentifier e))) (JSXText \"x & \") "
           "(JSXExpressionContainer (IdentifierReference y)) (JSXClosingElement (JSXIdentifier div))))"},
          {"<Box.Item />; <this.x/>; <svg:rect/>; <my-el/>; <Comp/>",
           "(ExpressionStatement (JSXElement (JSXOpeningElement self-closing (JSXMemberExpression (IdentifierReference Box) "
           "(JSXIdentifier Item))))) (ExpressionStatement (JSXElement (JSXOpeningElement self-closing (JSXMemberExpression "
           "(ThisExpression) (JSXIdentifier x))))) (ExpressionStatement (JSXElement (JSXOpeningElement self-closing "
           "(JSXNamespacedName (JSXIdentifier svg) (JSXIdentifier rect))))) (ExpressionStatement (JSXElement "
           "(JSXOpeningElement self-closing (JSXIdentifier my-el)))) (ExpressionStatement (JSXElement (JSXOpeningElement "
           "self-closing (IdentifierReference Comp))))"},
          {"<>{/* c */}{...xs}<a b=<c/> /></>",
           "(ExpressionStatement (JSXFragment (JSXOpeningFragment) (JSXExpressionContainer (JSXEmptyExpression)) "
           "(JSXSpreadChild (IdentifierReference xs)) (JSXElement (JSXOpeningElement self-closing (JSXIdentifier a) "
           "(JSXAttribute (JSXIdentifier b) (JSXElement (JSXOpeningElement self-closing (JSXIdentifier c)))))) "
           "(JSXClosingFragment)))"},
          {"<a x='&lt;&#65;&#x42;&nope;'>&copy;&#0;</a>",
           "(ExpressionStatement (JSXElement (JSXOpeningElement (JSXIdentifier a) (JSXAttribute (JSXIdentifier x) "
           "(StringLiteral \"<AB&nope;\"))) (JSXText \"\xC2\xA9\xEF\xBF\xBD\") (JSXClosingElement (JSXIdentifier a))))"},
          {"<a></b>", "error: Expected the closing tag `</a>`"},
          {"<a>></a>", "error: Unexpected token `>` in JSX text; write `{'>'}` or `&gt;`"},
      },
      kJs);
  // In TSX a leading `<T` may open an element or a list of type parameters. The comma after `T`
  // settles it for the arrow function.
  EXPECT_EQ(tree("<T,>(x: T) => x", kTsx),
            "(ExpressionStatement (ArrowFunctionExpression expression (TSTypeParameterDeclaration (TSTypeParameter "
            "(BindingIdentifier T))) (FormalParameters (FormalParameter (BindingIdentifier x) (TSTypeAnnotation "
            "(TSTypeReference (IdentifierReference T))))) (IdentifierReference x)))");
  // Without a comma or `extends` the same start is an element, and `(x)` turns into its text.
  EXPECT_EQ(tree("<T>(x)</T>", kTsx),
            "(ExpressionStatement (JSXElement (JSXOpeningElement (IdentifierReference T)) (JSXText \"(x)\") "
            "(JSXClosingElement (IdentifierReference T))))");
  // Type arguments come between the element's name and its first attribute, so the second `<` in a
  // tag is not an error in TypeScript.
  EXPECT_EQ(
      tree("<Foo<Bar> x />", kTsx),
      "(ExpressionStatement (JSXElement (JSXOpeningElement self-closing (IdentifierReference Foo) "
      "(TSTypeParameterInstantiation (TSTypeReference (IdentifierReference Bar))) (JSXAttribute (JSXIdentifier x)))))");
  // Without JSX, `<T>x` is a type assertion.
  EXPECT_THAT(tree("<T>x", kTs), HasSubstr("TSTypeAssertion"));
}

TEST(Parser, SpansAreExact) {
  {
    // Spans are compared as source text, which shows at once what belongs to a node: the
    // annotation includes its colon, the type arguments their angle brackets. The declarator ends
    // before the `;` and the declaration after it.
    ParseResult r = parse("let x: A<B> = 1;", kTs);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(text_of(r, find(r, NodeKind::TSTypeAnnotation)), ": A<B>");
    EXPECT_EQ(text_of(r, find(r, NodeKind::TSTypeParameterInstantiation)), "<B>");
    EXPECT_EQ(text_of(r, find(r, NodeKind::VariableDeclarator)), "x: A<B> = 1");
    EXPECT_EQ(text_of(r, find(r, NodeKind::VariableDeclaration)), "let x: A<B> = 1;");
  }
  {
    // The trailing comma in `<T,>` lies within the declaration's span. The return type is looked
    // up with index 1, because the annotation of the parameter `a` comes first in the tree.
    ParseResult r = parse("function f<T,>(a?: T): void {}", kTs);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(text_of(r, find(r, NodeKind::TSTypeParameterDeclaration)), "<T,>");
    EXPECT_EQ(text_of(r, find(r, NodeKind::FormalParameters)), "(a?: T)");
    EXPECT_EQ(text_of(r, find(r, NodeKind::FormalParameter)), "a?: T");
    EXPECT_EQ(text_of(r, find(r, NodeKind::TSTypeAnnotation, 1)), ": void");
  }
  {
    // Parentheses are nodes with a span of their own, and the `!` stretches the node around them
    // by one character. Template elements cover just their text, without the backquotes, the `${`
    // and the `}`.
    ParseResult r = parse("x = (a as T)! + `p${q}r`", kTs);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(text_of(r, find(r, NodeKind::ParenthesizedExpression)), "(a as T)");
    EXPECT_EQ(text_of(r, find(r, NodeKind::TSNonNullExpression)), "(a as T)!");
    EXPECT_EQ(text_of(r, find(r, NodeKind::TemplateElement, 0)), "p");
    EXPECT_EQ(text_of(r, find(r, NodeKind::TemplateElement, 1)), "r");
  }
  {
    // A method's function starts at its parameter list: the name belongs to the surrounding
    // definition or property, so the FunctionExpression reads `() {}` and the member `m() {}`. The
    // `find` without an index returns the first function, the one in the class.
    ParseResult r = parse("class C { m() {} }; ({ n() {} })", kJs);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(text_of(r, find(r, NodeKind::MethodDefinition)), "m() {}");
    EXPECT_EQ(text_of(r, find(r, NodeKind::FunctionExpression)), "() {}");
    EXPECT_EQ(text_of(r, find(r, NodeKind::ObjectProperty)), "n() {}");
  }
  {
    // The tags of an element include their `>`, and the span of an attribute string includes its
    // quotes although its value does not.
    ParseResult r = parse("<div a='b'>t</div>", kJs);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(text_of(r, find(r, NodeKind::JSXOpeningElement)), "<div a='b'>");
    EXPECT_EQ(text_of(r, find(r, NodeKind::JSXClosingElement)), "</div>");
    EXPECT_EQ(text_of(r, find(r, NodeKind::StringLiteral)), "'b'");
  }
  {
    // A run of string statements at the top forms the directives, so `'x'` belongs to them too and
    // `a` ends the run. The directive's span takes in the semicolon, while its `directive` text
    // leaves out the quotes. Strictness is recorded on the program itself.
    ParseResult r = parse("\"use strict\";\n'x'; a", kScript);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r.program->directives.size(), 2u);
    EXPECT_EQ(text_of(r, r.program->directives[0]), "\"use strict\";");
    EXPECT_EQ(r.program->directives[1]->directive, "x");
    EXPECT_TRUE(r.program->strict);
  }
}

// Texts with more nodes per byte than usual code, so that the node table
// grows while parsing, also inside tries taken back and before errors.
TEST(Parser, DenseTextsKeepTheWholeTable) {
  auto repeat = [](std::string_view piece, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += piece;
    return out;
  };
  auto numbered = [](std::string_view before, std::string_view after, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += std::string(before) + std::to_string(i) + std::string(after);
    return out;
  };
  // `ok` says whether the text should parse. The two failing texts put an error after thousands of
  // nodes: `[,,,` is never closed and a `;` breaks the argument list, so the parser has to drop
  // much of what it made and continue with the statements behind it. The entry with 2000 small
  // arrays ending in `=> 0` has to turn into parameters. The empty text is the lower limit.
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {"[" + repeat(",", 5000) + "];", true},
      {repeat("a;", 3000), true},
      {"(" + repeat("a,", 2000) + "b);", true},
      {"(" + numbered("[a", "],", 2000) + "b) => 0; f(" + repeat("x(),", 500) + ");", true},
      {"x = <a>" + repeat("<b/>", 1500) + "</a>;", true},
      {"[" + repeat(",", 5000) + "; " + repeat("c;", 100), false},
      {"f(" + repeat("a,", 2000) + "; " + repeat("g(b);", 200), false},
      {"", true},
  };
  for (const auto& c : cases) {
    ParseResult r = parse(c.text, kTsx);
    EXPECT_EQ(r.ok(), c.ok) << c.text.substr(0, 40);
    expect_well_formed(r);
    if (c.ok) {
      // Guards the premise of the test: more than one node per four bytes. `a;` repeated 3000
      // times has 6000 bytes and two nodes per statement, far above the 1500 asked for. For the
      // empty text the bound is 0, which the program node alone exceeds.
      EXPECT_GT(r.program->nodes.size(), c.text.size() / 4) << c.text.substr(0, 40);
    }
  }
}

// Calls made inside tries that are taken back, in conversions and in
// recovered errors: the list holds exactly the table's calls, in its order.
TEST(Parser, CallListIsTheTablesCalls) {
  // The texts contain things that look like calls for a while. `async (x)` reads as a call until
  // `=>` arrives, `a < b > (c)` may be tried with type arguments, and `f(;` breaks off in the
  // middle. Whatever was noted on the way must be gone or still right when the list is compared
  // with the node table. Calls nested twenty deep and calls inside templates and JSX cover order.
  const std::vector<std::string> texts = {
      "f(g(h()))(i(), j)(k);",
      "a.b(c).d(e)?.(f)?.g(h);",
      "async (x) => x; async(y); async (z = q()) => z;",
      "f<T>(x); a < b > (c); g<(h(i))>(j); k?.<T>(l);",
      "f(); (a(b), c) => d; (e(f)) => g;",
      "new A(b()); super_(); class C extends D { constructor() { super(e()); } }",
      "a(); const x = f(; g(h(); i());",
      "a(b(c(d(e(f(g(h(i(j(k(l(m(n(o(p(q(r(s(t())))))))))))))))))));",
      "import(a()); tag`${b()}`; <X y={c()}>{d()}</X>;",
  };
  for (const std::string& text : texts) {
    ParseResult r = parse(text, kTsx);
    expect_well_formed(r);
    // Makes sure the text yields calls at all; two empty lists would agree without showing
    // anything.
    EXPECT_FALSE(r.program->calls.empty()) << text;
  }
}

// Bindings made in arrow heads tried and taken back, in shorthand patterns,
// type parameters, enum members and recovered errors: the list holds exactly
// the table's bindings.
TEST(Parser, BindingListIsTheTablesBindings) {
  // Bindings come from many places: parameters, type parameters, a mapped type's `W`, enum
  // members, both kinds of import, catch clauses and loop heads. In `({ h } = i)` the `h` is an
  // assignment target and no binding, although it stands where a parameter could. `(c) + d` starts
  // like an arrow head and is none. The unfinished text with `let k1 = ;` has errors in the middle
  // and at the end.
  const std::vector<std::string> texts = {
      "(a, b) => a; (c) + d; ({ e, f: [g] }) => e; ({ h } = i); async (j) => j; async(k);",
      "function l<T, U extends T>(m: T, ...n: U[]) {} class O<P> { q(r) {} } type S<V> = { [W in V]: W };",
      "enum X { y, 'z', w = y } namespace N { export const v = 1; } declare module 'm' { import { u } from 'n'; }",
      "import t, { s as r, q } from 'p'; import * as o from 'o'; import n = require('n'); export import mm = n.k;",
      "try {} catch ({ a1, b1 }) {} for (const [c1, d1] of e1) {} label: for (var f1 in g1) break label;",
      "const h1 = (i1 = (j1) => j1) => i1; let k1 = ; const { l1 } = ; var m1 = (n1, o1",
      "type T1 = T2 extends infer U1 ? U1 : never; const p1 = <Q1,>(r1: Q1) => r1;",
  };
  for (const std::string& text : texts) {
    ParseResult r = parse(text, kTsx);
    expect_well_formed(r);
    EXPECT_FALSE(r.program->bindings.empty()) << text;
  }
}

// Each link of a chain moves its whole object behind it in the node table;
// objects of every size, with and without a conversion before them.
TEST(Parser, ChainsKeepTheTableInPreOrder) {
  // In pre-order a parent stands before its children, but a chain is met the other way round: for
  // `a.b.c` the parser sees `a`, then `.b`, then `.c`, while the table must list the outer member,
  // the inner member and then `a`. The texts vary how much lies in front of the next link, from
  // one name to calls with arrow functions as arguments.
  const std::vector<std::string> texts = {
      "a.b;", "a.b.c;", "a.b.c.d.e.f.g.h.i.j.k;", "a.b(c).d(e, f).g[h].i`j`.k!.l();",
      "f(x).g;", "f(x, y).g.h();", "f(x => x.y.z)(1)(2)(3).w;", "a?.b.c?.(d).e?.[f].g;",
      "x = a.b.c + d.e.f * g.h(i).j;", "new A(b).c.d(e).f;", "(a, b).c.d;", "a.b ? c.d.e : f.g.h();",
      "[a.b, b.c.d] = e.f.g; a.b.c();", "({ a = 1, b: [c] } = d.e.f).g.h(); i.j.k();",
      "async (x = y.z) => x.y.z; a.b.c();", "<X y={a.b.c.d()}>{e.f.g(h).i}</X>;",
  };
  for (const std::string& text : texts) {
    // The check happens inside a shared helper that does not know the loop's text; the trace adds
    // it to any failure reported there.
    SCOPED_TRACE(text);
    expect_well_formed(parse(text, kTsx));
  }
}

TEST(Parser, BaseOffsetShiftsEverySpan) {
  ParseOptions options;
  // A snippet may sit inside a larger document, and then positions must count from that document's
  // start. With 100 as base, every offset asserted below is 100 plus the place in the text: the
  // program covers 40 bytes and ends at 140, and the comment at byte 23 starts at 123.
  options.base_offset = 100;
  ParseResult r = parse("import { a } from 'x'; // c\nconst b = a;", kTs, options);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.program->start, 100u);
  EXPECT_EQ(r.program->end, 100u + 40u);
  EXPECT_EQ(r.program->body[0]->start, 100u);
  // Getting the right text back shows that the lookup takes the base off again; slicing at the raw
  // offset would run past these 40 bytes.
  EXPECT_EQ(text_of(r, find(r, NodeKind::VariableDeclaration)), "const b = a;");
  ASSERT_EQ(r.program->comments.size(), 1u);
  EXPECT_EQ(r.program->comments[0].start, 123u);
  expect_well_formed(r);
}

TEST(Parser, ExpressionSnippets) {
  // As a statement `{ a: 1, b }` would start a block with a label. Parsed as an expression it must
  // be an object.
  ParseResult r = parse_expression("{ a: 1, b }", kTs);
  ASSERT_TRUE(r.ok());
  ASSERT_NE(snippet_expression(r), nullptr);
  EXPECT_EQ(snippet_expression(r)->kind, NodeKind::ObjectExpression);
  EXPECT_EQ(parse_expression("(a, b)", kJs).errors.size(), 0u);
  // The snippet has to be a single expression: text left over after it is an error, not ignored.
  EXPECT_FALSE(parse_expression("a b", kJs).ok());
  ParseOptions no_parens;
  // With parentheses not preserved, `((a))` loses both levels and the result is the bare
  // reference, so code that relies on ParenthesizedExpression nodes has to keep the default.
  no_parens.preserve_parens = false;
  ParseResult bare = parse_expression("((a))", kJs, no_parens);
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(snippet_expression(bare)->kind, NodeKind::IdentifierReference);
}

TEST(Parser, TopLevelReturnOnlyWhenAllowed) {
  // Three settings for the same statement: a module refuses it, the option lifts that, and a
  // CommonJS source allows it without the option, as such files run inside a function.
  EXPECT_FALSE(parse("return 1", kModule).ok());
  ParseOptions astro;
  astro.allow_return_outside_function = true;
  EXPECT_TRUE(parse("return 1", SourceType::typescript(ModuleKind::Module), astro).ok());
  EXPECT_TRUE(parse("if (x) return", SourceType::javascript(ModuleKind::CommonJS, true)).ok());
}

TEST(Parser, UnambiguousFallsBackToScript) {
  // Module syntax is what tips the balance: `import` and a top-level `await` make the program a
  // module.
  ParseResult module = parse("import x from 'y'; await x", kJs);
  ASSERT_TRUE(module.ok());
  EXPECT_TRUE(module.program->is_module);
  // `with`, a variable called `yield` and the number `010` are all forbidden in modules, whose
  // code is strict. As nothing here is module syntax, the text must still parse, as a script.
  ParseResult script = parse("with (a) { var yield = 010 }", kJs);
  ASSERT_TRUE(script.ok()) << script.errors[0].message;
  EXPECT_FALSE(script.program->is_module);
  // Module syntax keeps the module's errors.
  EXPECT_FALSE(parse("import x from 'y'; with (a) {}", kJs).ok());
}

TEST(Parser, ErrorsSayWhatAndWhere) {
  // The third value is the byte offset at which the first error starts. It points to the cause and
  // not to where the parser stood: in `a = 1 = 2` it is 4, the `1` that cannot be assigned to, and
  // in the `f(1, 2` entry it is 6, the end of the text. Errors found late are placed early as
  // well: `function f(a, a) { 'use strict' }` is reported at 14, the second `a`, although it
  // becomes an error only when the directive in the body is read.
  const std::vector<ErrorCase> cases = {
      {"a b", "Expected `;` but found `b`", 2},
      {"f(1, 2", "Expected `,` or `)` but found end of file", 6},
      {"let x = ;", "Unexpected token `;`", 8},
      {"'abc", "Unterminated string literal", 0},
      {"/* x", "Unterminated comment", 0},
      {"`a${b", "Expected `}` to close the template substitution but found end of file", 5},
      {"x = /a", "Unterminated regular expression", 4},
      {"/a/gg", "Invalid regular expression flags", 3},
      {"0b12", "Invalid number: an identifier cannot start right after a numeric literal", 0},
      {"1__0", "Numeric separators are not allowed here", 2},
      {"a = 1 = 2", "Invalid assignment target", 4},
      {"'use strict'; with (a) {}", "Strict mode code may not include a `with` statement", 14},
      {"'use strict'; 010", "Octal literals and decimals with a leading zero are not allowed in strict mode", 14},
      {"const a;", "A `const` declaration must be initialized", 6},
      {"break;", "A `break` statement can only be used within a loop or a switch", 0},
      {"x: x: 1", "Label `x` is already declared", 3},
      {"function f(a, a) { 'use strict' }", "Duplicate parameter name `a`", 14},
      {"class A { get x(y) {} }", "A getter cannot have parameters", 15},
      {"a ?? b || c", "`??` cannot be mixed with `||` or `&&` without parentheses", 0},
      {"({a = 1})", "A shorthand property with `=` is only valid in a destructuring pattern", 2},
      {"let let = 1", "`let` cannot be the name of a lexical binding", 4},
      {"`\\unicode`", "Invalid escape sequence in a template literal", 0},
      {"a\u00A7b", "Invalid character", 1},
      {"var \xff = 1", "Invalid UTF-8 in source text", 4},
      {"enum = 1", "`enum` is a reserved word and cannot be used as an identifier", 0},
      {"(a, b, a) => 1", "Duplicate parameter name `a`", 7},
      {"class A { x = arguments; }", "`arguments` is not allowed in class field initializers or static blocks", 14},
      {"class A { static { f(arguments); } }",
       "`arguments` is not allowed in class field initializers or static blocks", 21},
  };
  for (const ErrorCase& c : cases) {
    ParseResult r = parse(c.source, kScript);
    ASSERT_FALSE(r.ok()) << c.source;
    EXPECT_EQ(r.errors[0].message, c.message) << c.source;
    EXPECT_EQ(r.errors[0].span().start, c.start) << c.source;
    // A check for a label comes before the end of the span is used, and the bound below keeps
    // errors at the end of the text from pointing past it.
    ASSERT_FALSE(r.errors[0].labels.empty());
    EXPECT_LE(r.errors[0].span().end, std::string_view(c.source).size()) << c.source;
  }
  // A reserved parameter name is reported as a binding and as a parameter.
  const ParseResult strict = parse("'use strict'; (b, eval) => 1", kScript);
  // The second error is the one about the parameter, so both must be there, and in this order.
  ASSERT_EQ(strict.errors.size(), 2u);
  EXPECT_EQ(strict.errors[1].message, "`eval` cannot be a parameter name in strict mode");
  // Names in patterns: every repeat is reported, by name and then by place.
  const std::pair<const char*, std::vector<std::pair<std::string, uint32_t>>> repeats[] = {
      {"({ a, b: [c, a] }, c) => 1", {{"a", 13}, {"c", 19}}},
      {"({ a, b = 1 }, [c, ...d]) => 1", {}},
      {"([a, a, a], { b: a }) => 1", {{"a", 5}, {"a", 8}, {"a", 17}}},
      {"({ b, a }, { c: b, ...a }) => 1", {{"a", 22}, {"b", 16}}},
      {"({ a1, a2, a3, a4, a5, a6, a7, a8, a9 }) => 1", {}},
      {"({ a1, a2, a3, a4, a5, a6, a7, a8, a9, a2 }) => 1", {{"a2", 39}}},
      {"({ a1, a2, a3, a4, a5, a6, a7, a8 }, a1) => 1", {{"a1", 37}}},
  };
  // The whole error list is compared, including its length. In `({ b, a }, { c: b, ...a }) => 1`
  // the second `a` is at 22 and the second `b` at 16, yet `a` is expected first, because names
  // come before places in the order. Three times the same name gives two errors, as the first
  // occurrence is not a repeat. The lists of eight and nine names check that the result does not
  // depend on how many names there are.
  for (const auto& [text, expected] : repeats) {
    const ParseResult r = parse(text, kScript);
    std::vector<std::pair<std::string, uint32_t>> got;
    for (const auto& e : r.errors) got.emplace_back(e.message, e.span().start);
    std::vector<std::pair<std::string, uint32_t>> want;
    for (const auto& [name, start] : expected) want.emplace_back("Duplicate parameter name `" + name + "`", start);
    EXPECT_EQ(got, want) << text;
  }
  // Repeated names are allowed in a plain function outside strict code only.
  EXPECT_TRUE(parse("function f(a, b, a) {}", kScript).ok());
  // The directive stands after the parameters, so this repeat can be judged only once the body has
  // begun.
  EXPECT_FALSE(parse("function f(a, b, a) { 'use strict' }", kScript).ok());
}

TEST(Parser, RecoversAtTheNextStatement) {
  ParseResult r = parse("const a = 1;\nconst b = ;\nconst c = 3;\nfunction f() { x y; return 2 }\nlet d = 4", kModule);
  // There are two mistakes, and each costs its own statement alone. The first is the `;` at 23:
  // the first line takes 13 bytes and `const b = ` ten more. The declaration of `b` is dropped, so
  // the program keeps four statements, and `c` follows `a` directly.
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0].span().start, 23u);
  ASSERT_EQ(r.program->body.size(), 4u);
  EXPECT_EQ(text_of(r, r.program->body[0]), "const a = 1;");
  EXPECT_EQ(text_of(r, r.program->body[1]), "const c = 3;");
  auto* f = dyn_cast<Function>(r.program->body[2]);
  ASSERT_NE(f, nullptr);
  // Inside the function the statement after the error is kept too.
  ASSERT_EQ(f->body->statements.size(), 1u);
  EXPECT_EQ(f->body->statements[0]->kind, NodeKind::ReturnStatement);
  EXPECT_EQ(text_of(r, r.program->body[3]), "let d = 4");
  expect_well_formed(r);
}

TEST(Parser, RecoveryNeverLoops) {
  // Each text leaves the parser at a token that fits nowhere, or at the end of the text with
  // something open. Recovery has to consume a token or stop at the end; if it did neither, the
  // test would hang instead of failing.
  for (const char* text : {"}}}}", ")))", "{ a b c", "(((", "class { ", "<div>", "a => {", "`${`${", "/*", "'"}) {
    ParseResult r = parse(text, kTsx);
    EXPECT_FALSE(r.ok()) << text;
    expect_well_formed(r);
  }
}

TEST(Parser, TooManyErrorsStillGivesAWholeTree) {
  // The error limit can be reached inside the very first statement, before anything is complete.
  std::string first = "'\\x' ";
  for (int i = 0; i < 150; ++i) first += "\\u";
  // The second text puts a hashbang line in front, so that something has been read before the
  // errors begin.
  for (const std::string& text : {first, std::string("#!/bin/node\n") + first}) {
    ParseResult r = parse(text, SourceType::declaration());
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.program->body.empty());
    ASSERT_GE(r.program->nodes.size(), 1u);
    // Even with no statement kept there is a root: the program itself is node 0, which lets code
    // that starts from the table work on a failed parse too.
    EXPECT_EQ(r.program->nodes[0], r.program);
    expect_well_formed(r);
  }
}

std::string repeat(std::string_view s, int n) {
  std::string out;
  // Reserving matters for the tests below, which build strings of several hundred thousand bytes.
  out.reserve(s.size() * n);
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(Parser, DeepNestingIsAnErrorNotACrash) {
  // Far beyond what the stack could carry if each level were a nested call without a bound.
  constexpr int n = 100000;
  // Each text deepens the tree in a different way. Brackets, arrows and `if` nest by recursion.
  // Chains such as `x.a.a` and `x+x+x` can be read in a loop, but their trees are just as deep on
  // the left side, and later walks would descend into them, so they must hit the bound as well.
  // The types at the end do the same for type arguments, parentheses and `[]`.
  const std::vector<std::string> inputs = {
      repeat("(", n) + "x" + repeat(")", n),
      repeat("[", n) + repeat("]", n),
      "x = " + repeat("{a:", n) + "1" + repeat("}", n),
      repeat("<a>", n) + repeat("</a>", n),
      repeat("`${", n) + repeat("}`", n),
      repeat("a=>", n) + "a",
      repeat("!", n) + "x",
      repeat("{", n) + repeat("}", n),
      repeat("if(x)", n) + ";",
      "x" + repeat(".a", n),
      "x" + repeat("(1)", n),
      "x" + repeat("+x", n),
      "x" + repeat("**x", n),
      "let y: " + repeat("A<", n) + "B" + repeat(">", n),
      "let z: " + repeat("(", n) + "B" + repeat(")", n),
      "let w: B" + repeat("[]", n),
      repeat("class A extends (", n),
  };
  for (const std::string& text : inputs) {
    ParseResult r = parse(text, kTsx);
    ASSERT_FALSE(r.ok()) << text.substr(0, 20);
    // The message may be anywhere in the list, since the text that remains after giving up can
    // cause errors of its own.
    bool found = false;
    for (const ParseError& e : r.errors) found |= e.message.find("too deeply nested") != std::string::npos;
    EXPECT_TRUE(found) << text.substr(0, 20) << ": " << r.errors[0].message;
  }
  // Shallow nesting stays fine, and statements before a fatal error are kept.
  EXPECT_TRUE(parse(repeat("(", 200) + "x" + repeat(")", 200), kJs).ok());
  // The limit ends the parse in the third statement; the two complete ones before it must still be
  // in the program.
  ParseResult kept = parse("a;\nb;\n" + repeat("[", n), kJs);
  EXPECT_EQ(kept.program->body.size(), 2u);
}

// A name, string or number right before `,` `)` `]` `}` `;` or `:` is read
// without the whole expression ladder; with a line break or a comment before
// that token it takes the ladder. Both must give the same tree and, at the
// nesting bound, the same error.
TEST(Parser, LoneOperandsReadTheQuickWayAsTheLongWay) {
  // `general` is the same code with a line break or a comment pushed between an operand and the
  // punctuator after it. This changes no meaning, so the dumps must be equal; spans differ and are
  // not part of the comparison.
  const struct {
    const char* quick;
    const char* general;
  } cases[] = {
      {"f(a, 'b', 1);", "f(a\n, 'b'/**/, 1\n);"},
      {"x = [a, 'b', 0x1];", "x = [a\n, 'b'\n, 0x1\n];"},
      {"x = {a: b, c: 'd', e: 2};", "x = {a: b\n, c: 'd'\n, e: 2\n};"},
      {"x = a ? b : 'c';", "x = a ? b\n: 'c'\n;"},
      {"'use strict'; a;", "'use strict'\n; a\n;"},
      {"l: for (;;) { break l; }", "l\n: for (;;) { break l; }"},
  };
  for (const auto& c : cases) EXPECT_EQ(tree(c.quick), tree(c.general)) << c.quick;
  for (const std::string open : {"[", "f(", "{a:"}) {
    const std::string close = open == "[" ? "]" : open == "f(" ? ")" : "}";
    // Builds the opening text, an inner operand and the closing text for a given depth. With `[`
    // and depth 2 the source is `x = [[1]]`.
    auto nested = [&](int depth, const char* inner) {
      return parse("x = " + repeat(open, depth) + inner + repeat(close, depth), kJs);
    };
    // The deepest nesting that still parses, then both ways on either side of it.
    int low = 1, high = 2000;
    // Halves the range while low is a depth that parses and high one that does not, and takes for
    // granted that 1 and 2000 are such depths. A gap of 1999 is closed after 11 steps, leaving
    // high equal to low + 1.
    while (high - low > 1) {
      const int mid = (low + high) / 2;
      (nested(mid, "1").ok() ? low : high) = mid;
    }
    // Covers four depths: two that parse and two that fail, right at the edge. An operand read the
    // short way must count the same levels as one read the long way; a difference of one would
    // show here as one parse succeeding and the other not.
    for (int depth = low - 1; depth <= high + 1; ++depth) {
      const ParseResult quick = nested(depth, "1");
      const ParseResult general = nested(depth, "1\n");
      ASSERT_EQ(quick.ok(), general.ok()) << open << " " << depth;
      if (!quick.ok()) {
        EXPECT_EQ(quick.errors[0].message, general.errors[0].message) << open << " " << depth;
      }
    }
  }
}

// A `name:` member, a plain type and an attribute's value are read from the
// byte that follows them; a line break or a space there sends them the long
// way. Both must give the same tree, or the same error.
TEST(Parser, ShortFormsReadTheQuickWayAsTheLongWay) {
  // The rows pair a form with its colon, type end or attribute value directly adjacent with one
  // where a space, break or comment intervenes. Some rows expect an error in both columns:
  // `__proto__: a, __proto__: b` is a duplicate in an object literal but allowed in a
  // destructuring pattern, and `{b = 1}` inside an object is refused unless the object becomes a
  // pattern. The type of the source is part of the row, as annotations need TypeScript.
  const struct {
    const char* quick;
    const char* general;
    SourceType type;
  } cases[] = {
      {"x = {a: 1, get: b, set: 'c', async: d, static: e, if: f, __proto__: g};",
       "x = {a\n: 1, get\n: b, set\n: 'c', async\n: d, static\n: e, if\n: f, __proto__\n: g};", kJs},
      {"x = {__proto__: a, __proto__: b};", "x = {__proto__\n: a, __proto__\n: b};", kJs},
      {"x = {'__proto__': a, __proto__: b, c: d};", "x = {'__proto__': a, __proto__\n: b, c\n: d};", kJs},
      {"({__proto__: a, __proto__: b} = c);", "({__proto__\n: a, __proto__\n: b} = c);", kJs},
      {"({a: {b = 1}, c: [d = 2]} = e);", "({a\n: {b = 1}, c\n: [d = 2]} = e);", kJs},
      {"x = {a: {b = 1}};", "x = {a\n: {b = 1}};", kJs},
      {"x = {a: {b: [c]}, d: e => e, f: (g) => g};", "x = {a\n: {b\n: [c]}, d\n: e => e, f\n: (g) => g};", kJs},
      {"let a: string, b: T = c, d: Array<number> = [], e: \\u0073tring;",
       "let a: string\n, b: T\n= c, d: Array<number\n> = [], e: \\u0073tring\n;", kTs},
      {"function f(x: number, y?: boolean): void {}", "function f(x: number\n, y?: boolean\n): void\n{}", kTs},
      {"type R = { id: number; tags: string[]; f: T | null; g: [A, B] };",
       "type R = { id: number\n; tags: string[]; f: T | null\n; g: [A\n, B\n] };", kTs},
      {"<a b=\"c\" d={e} f=<g/> />", "<a b= \"c\" d= {e} f= <g/> />", kJs},
      {"<a b={c}/>", "<a b=/**/{c}/>", kJs},
  };
  for (const auto& c : cases) EXPECT_EQ(tree(c.quick, c.type), tree(c.general, c.type)) << c.quick;
  // A name's `=>` is looked for past spaces and tabs; other white space, a
  // comment or a line break ask the lexer.
  const char* arrow =
      "(ExpressionStatement (ArrowFunctionExpression expression (FormalParameters (FormalParameter (BindingIdentifier "
      "x))) (NumericLiteral 1)))";
  // Two accepted forms and two refusals. A comment between `x` and `=>` changes nothing, while a
  // break gives the special message. A vertical tab is white space in JavaScript, and yet this
  // case expects an ordinary missing `;`, because the arrow was not recognised behind it.
  check_table({{"x\t=> 1", arrow},
               {"x /**/ => 1", arrow},
               {"x\n=> 1", "error: A line break is not allowed before `=>`"},
               {"x\v=> 1", "error: Expected `;` but found `=>`"}},
              kJs);
  // The length is passed explicitly: built from a plain char pointer, the view would end at the
  // zero byte after `x`. The zero byte is reported and skipped, and then the `=>` is reported as
  // unexpected, which makes two errors in this order.
  const ParseResult nul = parse(std::string_view("x\0=> 1", 6), kJs);
  ASSERT_EQ(nul.errors.size(), 2u);
  EXPECT_EQ(nul.errors[0].message, "Invalid character");
  EXPECT_EQ(nul.errors[1].message, "Expected `;` but found `=>`");
  // A `-` in an element name comes only with the JSX rescan.
  check_table({{"<a-b.c />", "error: A JSX member name cannot contain `-`"},
               {"<this-x />", "(ExpressionStatement (JSXElement (JSXOpeningElement self-closing (JSXIdentifier this-x))))"},
               {"<A-b></A-b>",
                "(ExpressionStatement (JSXElement (JSXOpeningElement (JSXIdentifier A-b)) (JSXClosingElement "
                "(JSXIdentifier A-b))))"},
               {"<A-b></A-c>", "error: Expected the closing tag `</A-b>`"}},
              kJs);
}

// A parser standing at the first token of `text`, as inside a script or a module.
struct ParserAtStart {
  // The arena and the error list are declared before the parser, because members are constructed
  // in that order and the parser is given references to both.
  Arena arena;
  std::vector<ParseError> errors;
  detail::Parser p;
  ParserAtStart(std::string_view text, SourceType type, bool module)
      : p(text, type, ParseOptions{}, arena, errors, nullptr) {
    // A normal parse would choose these flags itself. Here they are set by hand, so that the
    // lookahead functions can be called directly, without parsing a program first.
    p.ctx_ = module ? detail::kModuleGoal | detail::kStrict | detail::kAwait : 0;
    // Has to come before advance(), which already reads the first token: comments of the form
    // `<!--` exist in plain scripts only, and in `(<!-- x\n)` the setting decides what follows the
    // parenthesis.
    p.lex_.set_html_comments(!module && !type.is_typescript());
    p.advance();
  }
};

// Whether "(" starts arrow parameters and whether a TSX `<` opens an element
// are read from the bytes for the usual shapes; wherever the bytes answer,
// the answer must be the one the tokens give.
TEST(Parser, LookaheadFromTheBytesAgreesWithTheTokens) {
  // The list holds the usual heads and, next to them, texts that differ in a single detail: `(a)
  // => a` and `(a) \n=> a`, `(a: number) => a` and `(a ? b : c)`, a keyword in place of a name, an
  // escape or a non-ASCII letter in it, a comment at various places, and text that simply ends.
  const char* parens[] = {
      "()", "( )", "(\n)", "() => 1", "(<a/>)", "(<!-- x\n)", "(<T>(x))", "(a)", "(a) => a", "(a)=>a",
      "(a) \n=> a", "(a)/**/=> a", "(a) == b", "(a) = b", "(a): T => a", "(a).b", "(a), b", "(a);", "(a))",
      "(a)]", "(a)}", "(a) ? b : c", "(a)?.b", "(a) + b", "(a)(b)", "(a) <!-- c\n=> 1", "(a, b) => 1", "(a,b)",
      "(a = 1) => a", "(a == 1)", "(a => 1)", "(a === b)", "(a: number) => a", "(a ? b : c)", "(a?: T) => a",
      "(a?.b)", "(a ?? b)", "(a. b)", "(a b)", "(a\\u0062) => 1", "(\\u0061) => 1", "(\xC3\xA9) => 1",
      "(a\xC3\xA9) => 1", "(this)", "(this) => 1", "(true)", "(null) => 1", "(typeof a)", "(new a)",
      "(yield) => 1", "(await) => 1", "(let) => 1", "(static) => 1", "(implements) => 1", "(type) => 1",
      "(async) => 1", "(of) => 1", "(public x) => 1", "(readonly)", "(private, x)", "(a /* c */)",
      "(a // c\n) => 1", "(/**/a) => 1", "(1)", "('a')", "(`a`)", "(!a)", "(-a)", "(\n--> x\n)", "({a}) => 1",
      "([a]) => 1", "(...a) => 1", "(@d)", "(#x in y)", "(a", "(", "(a)", "(a) ", "(a\t,\tb)",
  };
  const SourceType types[] = {kScript, kModule, kTs, kTsx};
  int answered = 0;
  for (const char* text : parens) {
    for (const SourceType& type : types) {
      // Strictness and the module goal change which words may be names, `await` and `yield` among
      // them, so each text is asked under both settings for each source type.
      for (const bool module : {false, true}) {
        // Two parsers, each fresh at the first token, so that nothing the first lookahead does can
        // influence the second.
        ParserAtStart quick(text, type, module);
        ParserAtStart tokens(text, type, module);
        detail::Parser::Tri from_bytes;
        // A false return means that the bytes give no answer and the tokens would be asked; there
        // is nothing to compare then.
        if (!quick.p.arrow_lookahead_from_bytes(from_bytes)) continue;
        ++answered;
        EXPECT_EQ(from_bytes, tokens.p.arrow_lookahead_from_tokens()) << text << " ts " << type.is_typescript()
                                                                       << " module " << module;
      }
    }
  }
  // Without this count the test would also pass if the byte version gave up on everything.
  EXPECT_GT(answered, 300);
  // These are the common shapes for which giving up would be a loss of speed rather than a wrong
  // result, so the comparison above would not notice it.
  for (const char* text : {"()", "(a) => a", "(a, b) => 1", "(<a/>)", "(a: T) => a"}) {
    ParserAtStart at(text, kTsx, true);
    detail::Parser::Tri ignored;
    EXPECT_TRUE(at.p.arrow_lookahead_from_bytes(ignored)) << text;
  }

  const char* tags[] = {
      "<a>", "<a b>", "<a b={c}>", "<a\tb>", "<T,>(x) => x", "<T extends U>(x) => x", "<T extends>",
      "<T  extends U>(x) => x", "<const T>(x) => x", "<const>", "<const a>", "<a extends={1}>", "<a e>",
      "<a \\u0065xtends U>(x) => x", "<a\\u0062>", "<\xC3\xA9 b>", "<a\xC3\xA9 b>", "<a /**/ b>",
      "<a  b>", "<a-b c>", "<a.b c>", "<a:b c>", "<T = U>(x) => x", "<T>(x) => x", "<a b/>", "<A\n b>", "<a $b>",
      "<a _b>", "<a 1>", "<a", "<a ", "<T, U>(x) => x", "<section className={x}>", "<li key={k}>",
  };
  int elements = 0;
  for (const char* text : tags) {
    ParserAtStart quick(text, kTsx, true);
    ParserAtStart tokens(text, kTsx, true);
    // The byte test answers in one direction only: true says that this is an element, false leaves
    // the matter open. So nothing but a true answer is checked, and it must not meet a text the
    // tokens regard as a possible arrow function, such as `<T extends U>(x) => x`.
    if (!quick.p.at_plain_jsx_tag()) continue;
    ++elements;
    EXPECT_FALSE(tokens.p.tsx_arrow_candidate_from_tokens()) << text;
  }
  // A lower bound again, so that the function cannot pass by answering false to everything.
  EXPECT_GE(elements, 12);
}

// Everything a parse answers except the tokens: the tree with spans, every
// node's place and parent, and the errors.
std::string parse_answers(std::string_view text, SourceType type, ParseOptions options) {
  const ParseResult r = parse(text, type, options);
  expect_well_formed(r);
  // Packs the whole result into a single string, so that one comparison covers everything and a
  // difference can be read in the failure message.
  std::string out = dump(r.program, true);
  for (const Node* n : r.program->nodes) {
    // Parents are written as node ids, since pointers differ between two parses. The root has no
    // parent and is written with kNoId.
    out += ' ' + std::to_string(n->parent ? n->parent->node_id : kNoId);
  }
  out += " bindings";
  for (const Identifier* b : r.program->bindings) out += ' ' + std::to_string(b->node_id);
  for (const ParseError& e : r.errors) {
    out += " | " + e.message;
    // Labels are included with both ends, so two parses that report the same message at different
    // places do not count as equal.
    for (const ErrorLabel& l : e.labels) out += " " + std::to_string(l.span.start) + "-" + std::to_string(l.span.end);
  }
  return out;
}

// Parses a text quickly and again collecting tokens, which takes the general
// paths: spans, parents, errors and comments must agree.
void expect_quick_parse_matches_tokens(std::string_view text, SourceType type) {
  // The short ways index the source text directly and must take base_offset off each position
  // first. With a base of 0 a forgotten subtraction would go unnoticed; 7 brings it out.
  for (const uint32_t base : {0u, 7u}) {
    ParseOptions quick;
    quick.base_offset = base;
    ParseOptions tokens = quick;
    // Collecting tokens is the switch that turns the short ways off, as a token read from its
    // bytes would be missing from the list. That makes this parse the reference.
    tokens.collect_tokens = true;
    auto answers = [&](const ParseOptions& options) {
      std::string out = parse_answers(text, type, options);
      const ParseResult r = parse(text, type, options);
      // Comments are compared through the position they are attached to, which depends on the
      // token that follows them. A short way that steps over a token without the lexer could get
      // exactly this wrong.
      for (const Comment& c : r.program->comments) out += " c" + std::to_string(c.attached_to);
      return out;
    };
    EXPECT_EQ(answers(quick), answers(tokens))
        << text << " ts " << type.is_typescript() << " jsx " << type.jsx << " base " << base;
  }
}

template <size_t N, size_t M>
void expect_quick_parse_matches_tokens(const char* const (&texts)[N], const SourceType (&types)[M]) {
  // Takes both arrays by reference, so their sizes are deduced and no table has to state its
  // length; each text is then run with each source type through the function above.
  for (const char* text : texts) {
    for (const SourceType& type : types) expect_quick_parse_matches_tokens(text, type);
  }
}

// A name, string or number right before `,` `)` `]` `}` `;` or `:`, and a
// property name right before its `:`, step onto that punctuator from the bytes;
// collecting tokens lexes it. Spans, parents, errors and comments must agree.
TEST(Parser, PunctuatorsAfterOperandsReadAsFromTheTokens) {
  // Besides the plain forms there are near misses: white space, comments and breaks before the
  // punctuator, text that ends where it should stand, and a wrong token in its place, as in `{a: 1
  // b}`. Directives, octal numbers in strict code and `yield` or `arguments` as values are
  // included because these operands need checks that a short way could leave out.
  const char* texts[] = {
      "f(a, 'b', 1);", "f(a , 'b' ,1 );", "x = [a, 'b', 0x1];", "x = [a,,b];", "x = {a: b, c: 'd', e: 2};",
      "x = {a : b, c:'d',e:2};", "x = {a: {b: c}};", "x = a ? b : 'c';", "x = a ? b: c;", "'use strict'; a;",
      "a;b;c", "l: for (;;) { break l; }", "`${a}${'b'}${1}`;", "f(a/**/, b/* c */);", "f(a, // c\n b);",
      "x = {a: b /* c */, d: e};", "x = {a/**/: b};", "x = {a: b\n, c: d};", "f(a\t, b);", "f(a", "f(a;",
      "x = {a:}", "x = {a: 1 b}", "x = {a: 1,", "x = [a", "{a}", "(a)", "(a, b) => a", "x = (a: T) => a;",
      "x = {if: a, 'b': c, 1: d};", "<a b={c}>{d}</a>", "<a>{'b'}</a>", "x = {\u0061: b};",
      "x = {a:'b',c:1.5e3,d:0x1,e:f};", "x = {a: b.c, d: e(), f: 'g' + h, i: j ? k : l};", "x = {a: {b: 'c'}};",
      "'use strict'; x = {a: '\\01'};", "'use strict'; x = {a: 01};", "class A { x = {a: arguments}; }",
      "x = {a: b = 1};", "({a: b = 1, c: d} = e);", "function* g() { x = {a: yield, b: 1}; }",
      "x = {a: await, b: c};", "x = {a: 'b'\n, c: 'd'\n};", "x = {a: 'b' /* c */};", "x = {a: let};",
  };
  const SourceType types[] = {kJs, kTs, kTsx};
  expect_quick_parse_matches_tokens(texts, types);
}

// A name followed by `.` or `(` skips the arrow and operator checks until the
// chain ends; collecting tokens takes the general path. Both must agree, also
// where the chain goes on with an operator, an assignment or `++`.
TEST(Parser, NameChainsReadAsFromTheTokens) {
  // The chain starts like a simple operand, so the risk lies in what comes behind it: `a.b = c`
  // must turn it into a target, `a.b\n++c` must end the statement first, and `f()--` is an error.
  // Entries such as `f({a = 1})` check that an error held back for a possible pattern is still
  // reported when a call lies in between. After the dot stand keywords, escapes, private names,
  // digits and nothing at all.
  const char* texts[] = {
      "a.b;", "a.b.c();", "f(x);", "f (x) ;", "a\n.b;", "a/**/.b;", "a.b(c, d.e(f));", "x = a.b;", "a.b = c;",
      "a.b += 1;", "a.b++;", "a.b\n++c;", "f()--;", "a.b === 0;", "a.b ? c : d;", "a.b() && c;", "a.b ** 2;",
      "x = [a.b, c.d()];", "x = {k: a.b, l: f()};", "x = [a.b = 1] = c;", "({k: a.b} = c);", "[a.b] = c;",
      "f({a = 1});", "x = {a = 1, b: f(c)};", "x = [{a = 1}, f(b)] = c;", "x = {__proto__: 1, __proto__: f()};",
      "c ? f((x) => y) : z;", "c ? a.b : d;", "c ? f(): T => d : e;", "a .5;", "a...b;", "a.;", "f(;", "a.b(",
      "a.b = ;", "a.b = c = d;", "f(a)(b)[c]`d`;", "a?.b.c;", "a.b?.();", "f(a) in b;", "for (f(a) in b);",
      "for (a.b of c);", "x = a.b as T;", "x = f()!;", "x = f<T>(a);", "x = a.b<T>;", "new a.b();",
      "function* g() { f(yield); }", "async function h() { a.b(await c); }", "a.b\n(c);", "eval.x = 1;",
      "'use strict'; f(arguments.length);", "class A { x = f(arguments); }", "<a b={c.d(e)}>{f.g()}</a>;",
      "x = (a.b, c());", "`${a.b}${f()}`;", "c ? f((x): T => y) : z;", "({a = 1, b: f(c) + {d = 2}} = e);",
      "x = {a = 1, b: f(c) + {d = 2}};", "a.if.default();", "x = a.await + a.yield;", "a.let = a.as;", "a.b\\u0063;",
      "a.\\u0069f;", "a.\xC3\xA9;", "a.b\xC3\xA9;", "a.#b;", "class A { #b; m() { this.#b; } }", "a.1;", "a.'b';",
      "a.b", "a.", "super.x;", "class A extends B { m() { super.m(); } }", "new.target;",
      "function f() { new.target.x; }", "import.meta.url;", "a.instanceof.typeof;", "f(", "a..b;", "a.5;", "f\t(x);",
      "a .b;", "x = a.b.c.d(e)(f).g;", "f(a.b, g(c).d);",
  };
  const SourceType types[] = {kJs, kTs, kTsx};
  expect_quick_parse_matches_tokens(texts, types);
}

// An object or array literal skips the arrow checks; collecting tokens takes
// the general path. Patterns, shorthand defaults, duplicate `__proto__` and
// arrows with return types inside must come out the same.
TEST(Parser, LiteralOperandsReadAsFromTheTokens) {
  // `[a]` and `{a}` can turn out to be patterns after they have been read, so the entries continue
  // them with `=`, `+=`, `of` and `in`. The same inner text flips between valid and invalid: `{a:
  // {b = 1}}` is an error as a value and fine as a target. A return type inside a conditional, as
  // in `c ? [(a): T => b] : d`, has a colon that must not be taken for the conditional's own.
  const char* texts[] = {
      "x = {a: 1};", "f({a: 1}, [b]);", "x = [a, [b, {c}]];", "x = {a: 1}.a;", "x = [a, b].map(f);", "x = [a]++;",
      "[a, b] = c;", "({a, b} = c);", "[a, ...b] = c;", "[...a, b] = c;", "[...a,] = c;", "({a, ...b} = c);",
      "x = {a = 1};", "x = [{a = 1}];", "[{a = 1}] = b;", "x = {a: {b = 1}};", "({a: {b = 1}} = c);",
      "({a: [b = 1], c: {d = 2}} = e);", "x = {__proto__: 1, __proto__: 2};", "({__proto__: a, __proto__: b} = c);",
      "f({__proto__: 1, __proto__: 2});", "[{__proto__: a, __proto__: b}] = c;", "x = [{__proto__: a, __proto__: b}];",
      "c ? [a] : {b};", "c ? [(a): T => b] : d;", "c ? {k: (a): T => b} : d;", "x = {a} = {b} = c;",
      "x = [a] + [b];", "x = {a} ? b : c;", "for ([a, b] of c);", "for ({a} in b);", "x = {a: 1} as T;",
      "x = [a]!;", "x = [a][0];", "x = {a}`b`;", "({a} += b);", "[a] ||= b;", "x = [a, {b = 1}, ...c] = d;",
      "f([a,, b], {c: [d, {e}]});", "x = {a: [b, {c: d}]", "x = [a, {b: }];", "x = {a: [b = 1]};",
      "function* g() { x = [yield, {a: yield}]; }", "async function f() { x = {a: await b}; }",
      "<a b={{c: d}} e={[f]}>{{g}}{[h]}</a>;", "({a = 1, b: f({c = 2})} = d);", "[{a = 1}, f([{b = 2}])] = c;",
      "x = {if: 1, class: 2, get: 3, set: 4, async: 5, static: 6, await: 7, yield: 8, let: 9};",
      "x = {get a() {}, set a(v) {}, async b() {}, *c() {}, get, set};", "x = {a, if};", "x = { if };",
      "x = { a: 1, b : 2,c:3 ,d: 4 };", "x = {a\\u0062: 1, \\u0069f: 2};", "x = {\\u0069f};",
      "x = {__proto__: 1, \"__proto__\": 2};", "x = {a:1,};", "x = {a:\n1, b\n: 2,\nc: 3};", "({if: a} = b);",
      "({a: b, if} = c);", "x = {a: 1, ...b, c: 2};", "x = {a\xC3\xA9: 1, \xC3\xA9: 2};", "x = {a: 1,, b: 2};",
      "x = {a: 1 b: 2};", "x = {a: 1, /* c */ b: 2, // d\n e: 3};", "x = {a:: 1};", "x = {, a: 1};",
      "function* g() { x = {yield: yield}; }", "x = {a: 1, 'b': 2, 3: 4, [c]: 5, d};",
      "x = {a: {b: 1}.b, c: {d: 2}};", "x = {a: {b} = c};", "x = {a: {b: 1} + 1};", "x = {a: {}++};",
      "x = {a: {b}\n++c};", "x = {a: {b: 1}`t`};", "x = {a: {b: 1}} = c;", "({a: {b = 1}, c: {d = 2}} = e);",
      "x = {a: {b = 1}, c: {d: 2}};", "x = {__proto__: {}, __proto__: {}};", "c ? {a: {b: (x): T => y}} : z;",
      "x = {a: {b: 1}", "x = {a: {b: {c: {d: 1}}}};", "x = {a: {b: 1} ? c : d};", "x = {a: {b: 1}.c = 2};",
  };
  const SourceType types[] = {kJs, kTs, kTsx};
  expect_quick_parse_matches_tokens(texts, types);
}

// Arrow heads of plain names are read from the bytes; collecting tokens takes
// the general parameter list. Spans, parents, errors and comments must agree.
TEST(Parser, PlainArrowHeadsReadAsFromTheTokens) {
  // Anything that is more than plain names in parentheses followed by `=>` must come out right
  // too: trailing and doubled commas, defaults, annotations, comments and breaks. Several names
  // are legal in some places only, such as `yield` in a generator, `await` in an async function
  // and `eval` in strict code, where the directive may come in the body after the head has been
  // read. `=>=` and `>=` check that the arrow is recognised by more than its first character.
  const char* texts[] = {
      "x = () => 1;", "x = ( ) => 1;", "x = (\n) => 1;", "x = (a) => a;", "x = (a)=>a;", "x = ( a ) => a;",
      "x = (a, b) => a + b;", "x = (a,b,c,d,e,f) => a;", "x = (a,\n b) => a;", "x = (a\t,\tb)\t=> a;",
      "x = (a) \n=> a;", "x = (a, b)\n=> a;", "x = (a) /* c */ => a;", "x = (a /* c */) => a;",
      "x = (a, b) // c\n=> a;", "x = (a,) => a;", "x = (a, b,) => a;", "x = (a, , b) => a;", "x = (a b) => a;",
      "x = (a, a) => a;", "'use strict'; x = (a, a) => a;", "'use strict'; x = (eval, b) => 1;",
      "'use strict'; x = (arguments) => 1;", "x = (eval, arguments) => 1;", "x = (a) => { 'use strict'; };",
      "x = (a, b) => { 'use strict'; return a; };", "function* g() { x = (a, yield) => 1; }",
      "async function f() { x = (a, await) => 1; }", "x = (a, let) => 1;", "x = (a, this) => 1;",
      "x = (a, async) => 1;", "x = (a, of) => 1;", "x = (a, type) => 1;", "x = (a, b) = 1;", "x = (a, b) == 1;",
      "x = (a, b);", "x = (a) ? b : c;", "x = c ? (a) => a : (b) => b;", "x = c ? (a, b) => a : d;",
      "x = c ? (a): T => a : d;", "x = (a, b): T => a;", "x = (a: T, b) => a;", "x = (a\u0062, c) => 1;",
      "x = (\xC3\xA9, c) => 1;", "x = (a1, $b, _c) => 1;", "x = (a, b) =>", "x = (a, b) >= 1;", "x = (a, b) => (c, d) => 1;",
      "f((a, b) => a, (c) => c, () => 0);", "<a b={(e) => f(e)} c={() => 1}>{d.map((r, i) => <i>{r}</i>)}</a>",
      "x = async (a, b) => a;", "x = (a, b", "x = (a, b)", "x = (a) =>= 1;", "x = (a) \t \t=> a;",
      "x = () =>\n1;", "x = (a) =>/* c */a;", "x = (a) => // c\n a;", "x = (a, b) =>",
  };
  const SourceType types[] = {kJs, kTs, kTsx};
  expect_quick_parse_matches_tokens(texts, types);
  // The expected value is the number of names in the head, so 0 is a valid answer for `()`. Heads
  // that need the general way give the special value kNotPlainArrow instead: a break before the
  // arrow, a trailing comma, `let` as a name, a return type, a comment, an assignment and text
  // that ends after `=`. A break inside the parentheses is harmless, as `(a,\nb) => a` shows with
  // 2.
  const std::pair<const char*, uint32_t> heads[] = {
      {"() => 1", 0},   {"(a) => a", 1},  {"( a , b )=>a", 2}, {"(a,\nb) => a", 2},
      {"(a)\n=> a", detail::Parser::kNotPlainArrow}, {"(a,) => a", detail::Parser::kNotPlainArrow},
      {"(let) => 1", detail::Parser::kNotPlainArrow}, {"(a): T => a", detail::Parser::kNotPlainArrow},
      {"(a/**/) => a", detail::Parser::kNotPlainArrow}, {"(a, b) = c", detail::Parser::kNotPlainArrow},
      {"(a) =", detail::Parser::kNotPlainArrow},
  };
  for (const auto& [text, names] : heads) {
    ParserAtStart at(text, kTsx, true);
    EXPECT_EQ(at.p.plain_arrow_names_from_bytes(), names) << text;
  }
}

// A type name or keyword right before `;` `,` `)` `]` or `}` steps onto that
// punctuator from the bytes; collecting tokens lexes it. Both must agree.
TEST(Parser, PunctuatorsAfterPlainTypesReadAsFromTheTokens) {
  // A type name can go on after white space or a line break, with `[]`, `<`, `.`, `|` or
  // `extends`, so the short way is right only if the punctuator follows directly. The entries
  // place each of these behind a name, add comments and breaks, and end some texts early or with a
  // bracket that was never opened.
  const char* texts[] = {
      "let a: T;", "let a: T ;", "let a: number, b: string;", "type A = { a: string; b: B; c: null };",
      "type A = {a:string,b:B}", "f(a: T, b: boolean) {}", "function f(a: T): void {}", "let a: [T, number];",
      "let a: [T,number,];", "let a: T/**/;", "let a: T // c\n;", "let a: T\n;", "let a: Map<K, V>;",
      "let a: A.B;", "let a: T[];", "let a: T = b;", "let a: T | U;", "let a: T extends U ? V : W;",
      "type A = { a: undefined }", "let a: \u0054;", "let a: T", "let a: number", "let a: T}", "let a: any)",
      "let a: string;\nlet b: this;", "x = <T,>(a: T) => a;", "class A { a: T; b: number }",
      "let a: { [k: string]: V };", "let a: () => T;",
  };
  const SourceType types[] = {kTs, kTsx};
  expect_quick_parse_matches_tokens(texts, types);
}

// Members `name: T` and array types `T[]` before a byte that ends the type are
// read the short way; collecting tokens takes the general one. Both must agree.
TEST(Parser, PlainMembersAndArrayTypesReadAsFromTheTokens) {
  // In an object type `get`, `set`, `new` and `readonly` may be member names or begin another kind
  // of member, depending on whether a colon follows. A break can separate two members, so `a: T\n
  // b: U` is valid where `a: T b: U` is not. For arrays the brackets may be repeated, hold a key
  // as in `T[K]`, contain a space or stand after a break, and `readonly`, `keyof` or `typeof` in
  // front change what the brackets apply to.
  const char* texts[] = {
      // Members.
      "type A = { a: T; b: string[]; c?: U; readonly d: V; get: W; set(x): Y; new: Z; [k: string]: Q };",
      "interface I { a: T, b: number[] }", "interface I { a : T }", "let a: { a:T };", "let a: {a/**/: T};",
      "let a: { a: };", "let a: { a:", "let a: { \\u0061: T };", "let a: { if: T; as: U; type: V };",
      "let a: { a: T b: U };", "let a: { a: T\n b: U };", "let a: { a:: T };", "let a: { a: () => T };",
      "let a: { a: { b: { c: T } } };", "let a: { a(): T; b: U };", "let a: { a<T>: U };", "let a: { a\n: T };",
      // Array types.
      "let a: T[];", "let a: T[] ;", "let a: string[], b: number[];", "function f(a: T[], b: boolean[]) {}",
      "let a: T[][];", "let a: T[] [];", "let a: T[]\n[];", "let a: T[K];", "let a: T[ ];", "let a: T [];",
      "let a: T[] | U;", "let a: T[] & U;", "let a: T[] extends U ? V : W;", "type A<T = U[]> = T;",
      "let a: Array<T[]>;", "let a: Array<T[]>>x;", "let a: void[];", "let a: \\u0054[];", "let a: und\\u0065fined[];",
      "let a: T[]", "let a: T[", "let a: T[]/**/;", "let a: T[]=b;", "x = (a: T[]) => a;", "x = (a): T[] => a;",
      "let a: this[];", "let a: T.U[];", "let a: readonly T[];", "let a: keyof T[];", "let a: [T[], U[]];",
      "let a: { b: T[] };", "class A { a: T[] = []; }", "let a: T[]}", "let a: string[])", "let a: T[]\t;",
      "let a: T[] // c\n;", "type A = B extends C[] ? D[] : E[];", "let a: typeof b[];", "let a: any[]>;",
  };
  const SourceType types[] = {kTs, kTsx};
  expect_quick_parse_matches_tokens(texts, types);
}

// Array pattern elements and import specifiers that are plain names right
// before their `,`, `]` or `}` are read the short way; collecting tokens takes
// the general one. Both must agree.
TEST(Parser, PlainPatternNamesAndSpecifiersReadAsFromTheTokens) {
  // Names that look plain can still be refused: `let` in a lexical declaration, `yield` and
  // `await` depending on the place, `eval` and `arguments` in strict code, and a name declared
  // twice. The short way has to make the same checks as the general one and report them at the
  // same offsets. Holes, defaults, nested patterns, rest elements, escapes and unfinished lists
  // cover the points where it must hand over.
  const char* texts[] = {
      "const [a, b] = c;", "const [a,b] = c;", "const [a , b ] = c;", "let [a] = c;", "let [a,] = c;",
      "let [a,,b] = c;", "let [, a] = c;", "let [a = 1, b] = c;", "let [a, ...b] = c;", "let [a, [b, c]] = d;",
      "let [a, {b}] = c;", "let [a/**/, b] = c;", "let [a\n, b] = c;", "let [a, b\n] = c;", "let [\\u0061, b] = c;",
      "let [let, a] = c;", "let [yield, a] = c;", "let [await] = c;", "let [if] = c;", "let [a, a] = c;",
      "'use strict'; let [eval, arguments] = c;", "function f() { 'use strict'; var [eval] = c; }", "var [eval] = c;",
      "for (const [k, v] of m) {}", "let [a, b]", "let [a", "let [a,", "let [a b] = c;", "[a, b] = c;",
      "import { a, b } from 'm';", "import {a,b} from 'm';", "import { a , b } from 'm';", "import { a } from 'm';",
      "import {a} from 'm';", "import { a, } from 'm';", "import { a as b, c } from 'm';", "import { a, b as c } from 'm';",
      "import { type, a } from 'm';", "import { type a, b } from 'm';", "import { 'a' as b, c } from 'm';",
      "import { a/**/, b } from 'm';", "import { a\n, b } from 'm';", "import { \\u0061, b } from 'm';",
      "import { eval, b } from 'm';", "import { arguments } from 'm';", "import { a, a } from 'm';",
      "import { if, a } from 'm';", "import { let } from 'm';", "import { a b } from 'm';", "import { a,",
      "import { a } from", "import d, { a, b } from 'm';", "function f() { import { a } from 'm'; }",
  };
  // kScript and kModule are added here because the validity of these names depends on them:
  // `import` needs a module, and a module is strict without a directive.
  const SourceType types[] = {kScript, kJs, kModule, kTs, kTsx};
  expect_quick_parse_matches_tokens(texts, types);
}

// A closing tag that repeats its opening's name, and an attribute's `=` before
// `{` or a quote, are read from the bytes; collecting tokens reads them through
// the tokens. Both must answer the same.
TEST(Parser, JsxPartsFromTheBytesReadAsFromTheTokens) {
  // Closing tags come with names of one to ten letters, so both the word-wide comparison, which
  // serves names of up to eight bytes, and the plain one are reached. `<abcdefgh></abcdefgx>`
  // differs in the last byte that counts. In `<ab>xxxxx</ac>xxxxx` exactly eight bytes remain from
  // the closing name on, the least the word-wide read accepts.
  const char* texts[] = {
      "<a></a>", "<a>x</a>;", "<div><span>{x}</span>\n</div>", "<A-b></A-b>", "<A></A>", "<Foo.Bar></Foo.Bar>",
      "<a:b></a:b>", "<this></this>", "<this-x></this-x>", "<a></b>", "<ab></a>", "<a></ab>", "<a></a >",
      "<a></ a>", "<a><//**/a>", "<a></a", "<a></", "<a>x</a>y", "<\\u0061></\\u0061>", "<\xC3\xA9></\xC3\xA9>",
      "<a\xC3\xA9></a\xC3\xA9>", "<a1$_-2></a1$_-2>", "<class></class>", "<a b={c}>{/* c */}</a>",
      "x = <a></a>\n--> c\ny", "x = <a></a>--> c", "x = <a></a>/* c */\n+ 1", "f(<a></a>, <B></B>)",
      "<a><a><a></a></a></a>", "<a>\n  <b-c>t</b-c>\n</a>", "<a></a-b>", "<a-b></a>", "<Foo<T>></Foo>",
      "<ab></ac>", "<Ab></Ac>", "<ab>xxxxx</ac>xxxxx", "<ab></ab>", "<abcdefgh></abcdefgh>;", "<abcdefgh></abcdefgx>;",
      "<abcdefghij></abcdefghij>;", "<abcdefghij></abcdefghik>;", "<\\u0061-b></\\u0061-b>", "<a-b></a-c>",
      "<a b={c} d=\"e\" f='g' h = {i} j={k}/>", "<a b=>x</a>", "<a b==c/>", "<a b=-c/>", "<a b={c}d={e}/>",
      "<a data-x={1} aria-label=\"y\" x:y={z}/>", "<a \\u0062={c}/>", "<a b=/**/{c}/>", "<a b=\n{c}/>",
      "<a b=<c/>/>", "<a class={c} for=\"x\" this='y'/>", "<a b='&amp;' c=\"\xC3\xA9\"/>", "<a b={}/>",
      "<a b=\"c/>", "<a b={", "<a b=", "<a\nb={c}\n/>", "<a {...b} c={d}/>",
      // Names after a value or the element's name, read as names only where `=` follows.
      "<a b='c' class={d}/>", "<a b={c} if='d' this={e}/>", "<a b={c}  d={e}/>", "<a b={c}\nd={e}/>",
      "<a b={c}\\u0064={e}/>", "<a b={c} d/>", "<a b={c} d-e={f}/>", "<a b=\"c\" d:e='f'/>", "<a b={c} {...d}/>",
      "<a b={c} abcdefghijklmnopqrstuvwxyz={d}/>", "<a b={c}>x</a>", "<a b='c'>x</a>", "<a b={c} d", "<a b={c} d=",
      "<a b='c' d=<e/>/>", "<A.B c={d}/>", "<a:b c={d}/>", "<a b={c} \xC3\xA9={d}/>", "<a b={c}/**/d={e}/>",
      // Escapes the lexer reports without decoding them.
      "<a\\x></a\\x>", "<a\\></a\\>", "<\\u0020-b></\\u0020-b>", "<ab\\c></ab\\c>", "<abcdefg\\></abcdefg\\>",
      "<abcdefgh\\></abcdefgh\\>", "<\\abc></\\abc>",
  };
  // The explicit script type is there for the entries with `-->`: at the start of a line it opens
  // a comment in a script and not in a module, so the token after a closing tag must be read under
  // the right rule.
  const SourceType types[] = {SourceType::javascript(ModuleKind::Script, true), kJs, kTsx};
  for (const char* shape : texts) {
    // Alone, and with enough text after it for the word-wide comparisons.
    for (const std::string& text : {std::string(shape), std::string(shape) + "\n;x = 0x12345678;"}) {
      // The short text and the lengthened one can take different branches for the same tag: in
      // `<ab></ac>` three bytes remain from the closing name on, which is too few for reading
      // eight at once, while the added line supplies 17 more.
      for (const SourceType& type : types) expect_quick_parse_matches_tokens(text, type);
    }
  }
  // The usual shapes do take the bytes.
  for (const char* text : {"<a>x</a>", "<Box>x</Box>", "<my-el>x</my-el>"}) {
    ParserAtStart at(text, kTsx, true);
    // Places the parser by hand where the function expects it. This step goes over the `<`, the
    // opening tag is then read up to its `>`, and the two child steps move to the text `x` and on
    // to the `<` of the closing tag.
    at.p.advance();
    JSXOpeningElement* open = at.p.parse_jsx_opening_element(0);
    at.p.advance_jsx_child();
    at.p.advance_jsx_child();
    // A nullptr would still give a right tree through the tokens, so the comparisons above cannot
    // tell whether the short way is ever taken; this can.
    EXPECT_NE(at.p.closing_element_from_bytes(open), nullptr) << text;
  }
}

// Each character that starts no token is reported and skipped; long runs of
// them, with or without white space between, must not exhaust the stack.
TEST(Parser, LongRunsOfInvalidCharactersAreSkipped) {
  // If skipping a bad character were done by a nested call, this many in a row would exhaust the
  // stack.
  constexpr int n = 100000;
  const struct {
    std::string unit;
    const char* message;
  } cases[] = {
      {"\x01", "Invalid character"},
      {"\x7f ", "Invalid character"},
      {"\xff", "Invalid UTF-8 in source text"},
      {"\xc2\xa7\n", "Invalid character"},  // U+00A7, not an identifier character
  };
  for (const auto& c : cases) {
    // The bad characters lie between two good statements. The first error is at 2, right after
    // `a;`, and the last statement starts two bytes before the end, so finding it there shows that
    // the whole run was crossed.
    const std::string text = "a;" + repeat(c.unit, n) + "b;";
    ParseResult r = parse(text, kJs);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.errors[0].message, c.message);
    EXPECT_EQ(r.errors[0].span().start, 2u);
    ASSERT_EQ(r.program->body.size(), 2u) << c.message;
    EXPECT_EQ(r.program->body[1]->start, text.size() - 2);
    // The list stays close to the limit although 100000 characters are bad, and still the
    // statement behind them is parsed: being full must not stop the skipping.
    EXPECT_LE(r.errors.size(), kMaxParseErrors + 1) << c.message;
  }
}

// `a < [(p = a < ...` tries type arguments at every "<" and fails at each: a
// failed try is remembered, else each level doubles the work and this never ends.
TEST(Parser, FailedTypeArgumentsAreNotRetried) {
  // With work doubling at each level this would mean about 2 to the power of 60 attempts, so 60 is
  // enough to tell the two behaviours apart. The text is valid, since each `<` is a comparison
  // with an array.
  constexpr int n = 60;
  ParseResult r = parse("x = " + repeat("a < [(p = ", n) + "0" + repeat(")]", n) + ";", kTsx);
  EXPECT_TRUE(r.ok()) << r.errors[0].message;
}

// Trees just under the bound go through semantic analysis and the visitor too.
TEST(Parser, DeepButAcceptedTreesAreWalked) {
  // Forms that add more than one level per repetition, such as `.a(b)` with its member and its
  // call, are repeated half as often to stay under the bound.
  constexpr int n = 400;
  const std::vector<std::string> inputs = {
      repeat("(", n) + "x" + repeat(")", n),
      "x = " + repeat("{a:", n / 2) + "1" + repeat("}", n / 2),
      repeat("<a>", n) + repeat("</a>", n),
      repeat("a=>", n) + "a",
      repeat("{", n) + repeat("}", n),
      "x" + repeat(".a(b)", n / 2),
      "x" + repeat("+x", n / 2),
      "let y: " + repeat("A<", n) + "B" + repeat(">", n),
      "function f(" + repeat("[", n) + repeat("]", n) + ") {}",
  };
  for (const std::string& text : inputs) {
    ParseResult r = parse(text, kTsx);
    ASSERT_TRUE(r.ok()) << text.substr(0, 20) << ": " << r.errors[0].message;
    // No result of the analysis is asserted; what counts is that it gets through a tree of this
    // depth.
    Semantic s = Semantic::analyze(*r.program);
    struct Counter : Visitor {
      // Counts inside the visitor and hides the constant n of the test. The call to the base
      // class's visit_node() is what leads on to the children, so without it the count would stay
      // at one.
      size_t n = 0;
      void visit_node(Node* node) override {
        ++n;
        Visitor::visit_node(node);
      }
    } v;
    v.visit(r.program);
    // The node table lists what the parser made. An equal count means that the visitor reaches as
    // many nodes as the table holds, so a kind whose children it forgot would show up here.
    EXPECT_EQ(v.n, r.program->nodes.size()) << text.substr(0, 20);
  }
}

// Inputs that would make a backtracking parser retry the same text again and
// again; each must end after one pass or a few (the suite's timeout guards it).
TEST(Parser, FailuresAreNotReparsedOverAndOver) {
  // Each repeated piece opens something that is never closed or could be read in two ways, for
  // example `(a, ` as a parameter list or a sequence, or `x ? (y) : ` as a conditional or an arrow
  // with a return type. If each level tried both readings afresh, 40 repetitions would already be
  // too many.
  const std::vector<std::string> inputs = {
      repeat("({set a(b) { '\n", 40),
      repeat("function f() { 'x' +", 40),
      repeat("a < b ", 400),
      "let t: " + repeat("(a: ", 400),
      repeat("(a, ", 400),
      repeat("async (", 400),
      repeat("<T,>(", 400),
      repeat("x ? (y) : ", 400),
  };
  for (const std::string& text : inputs) {
    ParseResult r = parse(text, kTsx);
    // The texts are all incomplete, so success would itself be a fault; the tree that is left is
    // still checked.
    EXPECT_FALSE(r.ok()) << text.substr(0, 20);
    expect_well_formed(r);
  }
}

TEST(Parser, LongFlatListsAreNotNesting) {
  // Long lists, sequences and unions do not deepen the tree.
  EXPECT_TRUE(parse("[" + repeat("1,", 200000) + "]", kJs).ok());
  // Twice as many elements as the nesting test has levels, and accepted: commas add siblings and
  // not depth. The union of 50001 members and the 200000 statements show the same for types and
  // for the program itself.
  EXPECT_TRUE(parse("f(" + repeat("a,", 200000) + "a)", kJs).ok());
  EXPECT_TRUE(parse("type T = " + repeat("'a' | ", 50000) + "'b'", kTs).ok());
  EXPECT_TRUE(parse(repeat("a;\n", 200000), kJs).ok());
}

TEST(Parser, SourceTextQuirks) {
  // A byte-order mark, CR LF line ends and U+2028/U+2029 as JavaScript reads them.
  ParseResult bom = parse("\xEF\xBB\xBFlet a = 1\r\nlet b = 2\xE2\x80\xA8let c = '\xE2\x80\xA9'", kScript);
  // The byte-order mark is skipped, CR LF ends the first declaration and U+2028 the second, which
  // gives three statements without a semicolon. U+2029 would end a line as well, but inside the
  // string it is allowed and kept.
  ASSERT_TRUE(bom.ok()) << bom.errors[0].message;
  EXPECT_EQ(bom.program->body.size(), 3u);
  EXPECT_EQ(cast<StringLiteral>(find(bom, NodeKind::StringLiteral))->value, "\xE2\x80\xA9");
  // A hashbang, also after a byte-order mark.
  ParseResult hb = parse("#!/usr/bin/env node\nx", kScript);
  ASSERT_TRUE(hb.ok());
  ASSERT_NE(hb.program->hashbang, nullptr);
  // The value leaves out the `#!`, the span does not: two characters and the 17 of the path and
  // its argument make 19.
  EXPECT_EQ(hb.program->hashbang->value, "/usr/bin/env node");
  EXPECT_EQ(hb.program->hashbang->end, 19u);
  // Elsewhere than at the start `#!` is no hashbang.
  EXPECT_FALSE(parse("x\n#!/bin", kScript).ok());
  // Invalid UTF-8 inside a string becomes U+FFFD; comments may hold anything.
  ParseResult bad = parse("'a\xff\xc3' // \xfe\n", kScript);
  // Two bad bytes give two replacement characters, one for the byte that cannot occur in UTF-8 and
  // one for a lead byte with nothing behind it. In the string this is no error, unlike a bad byte
  // in place of a name.
  ASSERT_TRUE(bad.ok());
  EXPECT_EQ(cast<StringLiteral>(find(bad, NodeKind::StringLiteral))->value, "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(Parser, LiteralValues) {
  ParseResult r = parse(
      "x = ['\\x41\\u0042\\u{1F600}\\uD83D\\uDE00\\0\\\n', '\\uD800', 0x1F, 1_000.5, 1e400, 0b101, 0o17, 017, 09, "
      ".5, 0xFFFFFFFFFFFFFFFFF, `a\\nb${x}\\u{41}`, /[/]\\//dgimsuy]",
      kScript);
  ASSERT_TRUE(r.ok()) << r.errors[0].message;
  auto* s0 = cast<StringLiteral>(find(r, NodeKind::StringLiteral, 0));
  // The escapes give A, B and the same character twice, once as a code point and once as a
  // surrogate pair that must be joined into four bytes. The backslash before the line break adds
  // nothing. The zero byte is appended as a std::string of length one, because in a literal it
  // would end the text.
  EXPECT_EQ(s0->value, "AB\xF0\x9F\x98\x80\xF0\x9F\x98\x80" + std::string(1, '\0'));
  EXPECT_FALSE(s0->lone_surrogates);
  auto* s1 = cast<StringLiteral>(find(r, NodeKind::StringLiteral, 1));
  // A surrogate without a partner has no valid UTF-8 form. It is kept as the three bytes its value
  // would take, and lone_surrogates tells readers of the value to expect them; the joined pair
  // above does not set the flag.
  EXPECT_EQ(s1->value, "\xED\xA0\x80");
  EXPECT_TRUE(s1->lone_surrogates);
  EXPECT_EQ(s1->raw, "'\\uD800'");
  // In source order: `1e400` overflows to infinity, `0o17` and the old form `017` are both 15,
  // while `09` cannot be octal and is 9. The last number is 17 hex digits F, 2 to the power of 68
  // minus 1, which a double rounds up to the full power.
  const double expected[] = {31, 1000.5, HUGE_VAL, 5, 15, 15, 9, 0.5, 295147905179352825856.0};
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(cast<NumericLiteral>(find(r, NodeKind::NumericLiteral, i))->value, expected[i]) << i;
  }
  // Index 5 is `017`. Its value equals that of `0o17`, so the base is what lets the two be told
  // apart.
  EXPECT_EQ(cast<NumericLiteral>(find(r, NodeKind::NumericLiteral, 5))->base, NumberBase::LegacyOctal);
  auto* t0 = cast<TemplateElement>(find(r, NodeKind::TemplateElement, 0));
  // `cooked` has its escapes decoded and holds a real line feed, `raw` keeps the backslash and the
  // letter as they were written.
  EXPECT_EQ(t0->cooked, "a\nb");
  EXPECT_EQ(t0->raw, "a\\nb");
  EXPECT_EQ(cast<TemplateElement>(find(r, NodeKind::TemplateElement, 1))->cooked, "A");
  auto* re = cast<RegExpLiteral>(find(r, NodeKind::RegExpLiteral));
  // The slash within the brackets does not end the expression, and neither does the escaped one,
  // so the pattern runs on to the third.
  EXPECT_EQ(re->pattern, "[/]\\/");
  EXPECT_EQ(re->flags, "dgimsuy");
  // A tagged template may hold an invalid escape: its cooked text is absent.
  ParseResult tagged = parse("t`\\unicode and \\xg`", kScript);
  ASSERT_TRUE(tagged.ok());
  auto* q = cast<TemplateElement>(find(tagged, NodeKind::TemplateElement));
  // Absent is not the same as empty, hence a flag of its own. The raw text is still complete, and
  // that is what the tag function can use.
  EXPECT_FALSE(q->has_cooked);
  EXPECT_EQ(q->raw, "\\unicode and \\xg");
  // CR LF and CR in a template's raw text read as LF.
  ParseResult crlf = parse("`a\r\nb\rc`", kScript);
  ASSERT_TRUE(crlf.ok());
  // Line ends are normalised in both forms of the text, so the raw one is not a plain slice of the
  // source here: four characters for the two breaks and the letter between them become three.
  EXPECT_EQ(cast<TemplateElement>(find(crlf, NodeKind::TemplateElement))->raw, "a\nb\nc");
  EXPECT_EQ(cast<TemplateElement>(find(crlf, NodeKind::TemplateElement))->cooked, "a\nb\nc");
  // Identifiers written with escapes are decoded.
  ParseResult esc = parse("var \\u0061b\\u{63} = 1", kScript);
  ASSERT_TRUE(esc.ok());
  EXPECT_EQ(cast<Identifier>(find(esc, NodeKind::BindingIdentifier))->name, "abc");
}

TEST(Parser, CommentsAreKeptWithWhatFollowsThem) {
  ParseResult r = parse("/** doc */\nfunction f() {} // tail\n  /* a */ /* b */ x\n<!-- html", kScript);
  ASSERT_TRUE(r.ok()) << r.errors[0].message;
  ASSERT_EQ(r.program->comments.size(), 5u);
  const Array<Comment>& c = r.program->comments;
  EXPECT_EQ(c[0].kind, CommentKind::Block);
  EXPECT_EQ(r.program->text_of(c[0].span()), "/** doc */");
  // attached_to holds the offset of the token that follows the comment, here the start of the
  // function.
  EXPECT_EQ(c[0].attached_to, r.program->body[0]->start);
  EXPECT_TRUE(c[0].starts_line);
  EXPECT_EQ(c[1].kind, CommentKind::Line);
  EXPECT_EQ(r.program->text_of(c[1].span()), "// tail");
  EXPECT_FALSE(c[1].starts_line);
  EXPECT_TRUE(c[2].starts_line);
  EXPECT_FALSE(c[3].starts_line);
  EXPECT_EQ(c[3].attached_to, r.program->body[1]->start);
  EXPECT_EQ(r.program->text_of(c[4].span()), "<!-- html");
  // Nothing follows the last comment, so it is attached to the end of the program.
  EXPECT_EQ(c[4].attached_to, r.program->end);
  // Modules have no HTML-like comments.
  EXPECT_FALSE(parse("x\n--> y", kModule).ok());
}

TEST(Parser, TokensOnlyWhenAsked) {
  EXPECT_TRUE(parse("a + b", kJs).tokens.empty());
  ParseOptions options;
  options.collect_tokens = true;
  ParseResult r = parse("a + /re/; <b>{c}</b>", kJs, options);
  ASSERT_TRUE(r.ok());
  std::vector<Tok> kinds;
  for (const Token& t : r.tokens) kinds.push_back(t.kind);
  // The division sign and the regular expression share a first character; after `+` the lexer must
  // deliver one RegExp token. The closing tag comes as separate `<` and `/` tokens. There is no
  // text token because `{` follows the `>` directly, and no token stands for the end of the file.
  EXPECT_EQ(kinds, (std::vector<Tok>{Tok::Identifier, Tok::Plus, Tok::RegExp, Tok::Semicolon, Tok::Less,
                                     Tok::Identifier, Tok::Greater, Tok::LBrace, Tok::Identifier, Tok::RBrace,
                                     Tok::Less, Tok::Slash, Tok::Identifier, Tok::Greater}));
}

}  // namespace
}  // namespace korvo::js

namespace korvo::js {
namespace {

// Sizes are rounded so that the cursor never needs aligning: whatever came
// before, what the arena hands out is aligned for its type and overlaps nothing.
TEST(Arena, EveryAllocationIsAlignedAndApart) {
  // Asks for more than the usual alignment, and its 40 bytes are padded to 64, as a type's size is
  // a multiple of its alignment.
  struct alignas(32) Wide {
    char bytes[40];
  };
  Arena arena;
  // Start and size of each piece handed out, collected so that overlap can be checked over all of
  // them at the end.
  std::vector<std::pair<const char*, size_t>> taken;
  auto keep = [&](const void* p, size_t size) { taken.emplace_back(static_cast<const char*>(p), size); };
  std::string text(9000, 'x');
  for (size_t round = 0; round < 200; ++round) {
    // Odd lengths, so that a cursor moved by the plain length would be misaligned for the Node
    // that comes next.
    for (size_t length : {size_t{1}, size_t{3}, size_t{7}, size_t{9}, size_t{13}}) {
      const std::string_view copy = arena.copy(std::string_view(text).substr(round % 50, length));
      ASSERT_EQ(copy, std::string_view(text).substr(round % 50, length));
      keep(copy.data(), copy.size());
      Node* n = arena.make<Node>();
      EXPECT_EQ(reinterpret_cast<uintptr_t>(n) % alignof(Node), 0u);
      keep(n, sizeof(Node));
    }
    Wide* w = arena.make<Wide>();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 32, 0u);
    keep(w, sizeof(Wide));
    // Three numbers take 12 bytes, which is not a multiple of 8, so the next allocation tests the
    // rounding again.
    uint32_t* odd = arena.make_array<uint32_t>(3);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(odd) % alignof(uint32_t), 0u);
    keep(odd, 3 * sizeof(uint32_t));
  }
  // Larger than any block, then small ones again.
  const std::string_view big = arena.copy(std::string(5 << 20, 'y'));
  // Five megabytes. The string it was copied from is a temporary and is gone by now, so the arena
  // must hold bytes of its own.
  keep(big.data(), big.size());
  keep(arena.make<Node>(), sizeof(Node));
  std::sort(taken.begin(), taken.end());
  // Sorted by address, it is enough to compare neighbours: if each piece ends at or before the
  // next one starts, no two overlap. Touching is allowed.
  for (size_t i = 1; i < taken.size(); ++i) {
    EXPECT_LE(taken[i - 1].first + taken[i - 1].second, taken[i].first) << i;
  }
}

TEST(Keywords, EveryKeywordIsRecognised) {
  // Walks the enumerators from Await to Using as numbers, so it depends on the keywords lying
  // together between those two; one placed outside the range would not be tested. Each is turned
  // into its text and looked up again, which also checks that the two tables agree.
  for (int t = static_cast<int>(Tok::Await); t <= static_cast<int>(Tok::Using); ++t) {
    const Tok kind = static_cast<Tok>(t);
    EXPECT_EQ(keyword_kind(token_description(kind)), kind) << token_description(kind);
  }
  // Near misses: the empty string, keywords one letter short or long, and one with a capital. A
  // lookup that chose a candidate and skipped the full comparison would accept some of them.
  for (const char* name : {"", "a", "awai", "awaits", "Await", "constructors", "x", "interfac", "usin"}) {
    EXPECT_EQ(keyword_kind(name), Tok::Identifier) << name;
  }
}

TEST(SourceTypeForPath, FollowsTheExtension) {
  struct PathCase {
    const char* path;
    std::optional<SourceType> type;
  };
  // The longer endings have to win: `types.d.mts` is a declaration file and `types.mts` is not,
  // though both end in `.mts`. JavaScript paths allow JSX whatever their ending, TypeScript ones
  // only with `.tsx`. `.ts` alone is a file name without an extension, so like `noext` and the
  // unknown `.vue` it gives no type. Backslashes count as path separators or at least do no harm.
  const std::vector<PathCase> cases = {
      {"a/b.js", SourceType::javascript(ModuleKind::Unambiguous, true)},
      {"b.mjs", SourceType::javascript(ModuleKind::Module, true)},
      {"b.cjs", SourceType::javascript(ModuleKind::CommonJS, true)},
      {"b.jsx", SourceType::javascript(ModuleKind::Unambiguous, true)},
      {"b.ts", SourceType::typescript(ModuleKind::Unambiguous, false)},
      {"b.mts", SourceType::typescript(ModuleKind::Module, false)},
      {"b.cts", SourceType::typescript(ModuleKind::CommonJS, false)},
      {"b.tsx", SourceType::typescript(ModuleKind::Unambiguous, true)},
      {"x/types.d.ts", SourceType::declaration()},
      {"types.d.mts", SourceType::declaration()},
      {"c:\\x\\types.d.cts", SourceType::declaration()},
      {"types.mts", SourceType::typescript(ModuleKind::Module, false)},
      {"b.vue", std::nullopt},
      {".ts", std::nullopt},
      {"noext", std::nullopt},
  };
  for (const PathCase& c : cases) EXPECT_EQ(source_type_for_path(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace korvo::js
