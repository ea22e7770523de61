/*
 * Checks name resolution by parsing short JavaScript and TypeScript programs, analysing the trees
 * and comparing what comes out with offsets, flags and numbers worked out from the source text.
 * Each test goes through analyze(), which keeps the parse result and the Semantic together,
 * because the analysis points into the tree and writes ids into its identifiers. The helpers turn
 * symbol and reference ids into text offsets or short strings, so that a failure reads like
 * source. Ids follow the order of the walk, and several tests rely on it. Others rely on the order
 * of the questions, since some answers are built for the whole program when one of them is first
 * asked for.
 */
#include "lib/js/semantic.h"

#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "lib/js/parser.h"

namespace korvo::js {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Move-only, because Semantic is. The parse result stands before the analysis, so it is destroyed
// after it, and the Semantic never outlives the tree that its nodes and bindings point to. The
// text is only a view: a test that builds its source in a std::string must keep that string alive.
struct Analyzed {
  ParseResult parsed;
  Semantic semantic;
  std::string_view text;

  // The symbol declared with this name whose binding is the nth occurrence of the name.
  uint32_t symbol(std::string_view name, int nth = 0) const {
    // Scans in symbol id order, which is not quite text order, since hoisted functions are
    // numbered ahead of their scope's other declarations.
    for (uint32_t i = 0; i < semantic.symbol_count(); ++i) {
      // The && makes nth drop only on a matching name. For symbol("x", 1) the first x fails the
      // test and lowers nth to 0, and the second x is returned. With fewer matches than asked for,
      // the scan falls through to kNoId, which tests use to show that a name has no further
      // symbol.
      if (semantic.symbol(i).name == name && nth-- == 0) return i;
    }
    return kNoId;
  }
  // Offsets of the references of a symbol.
  std::vector<uint32_t> ref_starts(uint32_t sym) const {
    std::vector<uint32_t> out;
    // references_of() gives ids in source order, so the offsets come out ascending and can be
    // compared with a plain list of pos() results.
    for (uint32_t r : semantic.references_of(sym)) out.push_back(semantic.reference(r).node->start);
    return out;
  }
  // One word for each reference in source order, joined by spaces: `x = 1; x += 2; x;` gives "w rw
  // r".
  std::string flags_of_refs(uint32_t sym) const {
    std::string out;
    for (uint32_t r : semantic.references_of(sym)) {
      const Reference& ref = semantic.reference(r);
      if (!out.empty()) out += ' ';
      // The combined case has to be asked first, or a compound assignment would show as a plain
      // read. Type uses carry neither of the other two flags, so they reach the later branch, and
      // "?" would reveal a reference with no flag at all.
      out += ref.is_read() && ref.is_write() ? "rw"
             : ref.is_read()                 ? "r"
             : ref.is_write()                ? "w"
             : ref.is_type()                 ? "t"
                                             : "?";
    }
    return out;
  }
  std::vector<std::string> globals() const {
    std::vector<std::string> out;
    for (const UnresolvedName& u : semantic.unresolved()) out.emplace_back(u.name);
    return out;
  }
};

// TypeScript module with JSX unless a test says otherwise. Tests that need script rules, such as a
// repeated `var` or function at top level, pass their own source type.
Analyzed analyze(std::string_view text, SourceType type = SourceType::typescript(ModuleKind::Module, true)) {
  Analyzed a{parse(text, type), Semantic{}, text};
  // Assigned in a second step because the analysis needs the tree that the line above has just
  // stored.
  a.semantic = Semantic::analyze(*a.parsed.program);
  return a;
}

// Offset of the occurrence of the needle after nth earlier ones. Each search restarts one
// character further on, so overlapping matches count too. Needles carry some following text to
// pick one use: "b;" skips the b in `let b = 2`.
uint32_t pos(std::string_view text, std::string_view needle, int nth = 0) {
  size_t at = text.find(needle);
  while (nth-- > 0 && at != std::string_view::npos) at = text.find(needle, at + 1);
  // A needle that is not found turns npos into the largest uint32_t, which is no offset in these
  // short texts, so a mistyped needle makes the comparison fail instead of matching by chance.
  return static_cast<uint32_t>(at);
}

TEST(Semantic, ResolvesThroughScopesWithHoisting) {
  const std::string_view text =
      "f(a, b);\n"
      "function f() { return a + c; }\n"
      "var a = 1;\n"
      "{ let b = 2; b; var c = 3; }\n"
      "b;\n";
  // A plain script: the top-level `function` and `var` are bindings of the root scope, and there
  // are no type meanings to consider.
  Analyzed a = analyze(text, SourceType::javascript(ModuleKind::Script, false));
  ASSERT_TRUE(a.parsed.ok());
  const uint32_t f = a.symbol("f");
  const uint32_t va = a.symbol("a");
  const uint32_t lb = a.symbol("b");
  const uint32_t vc = a.symbol("c");
  ASSERT_NE(f, kNoId);
  // The call at offset 0 comes before the declaration of f and still binds to it.
  EXPECT_EQ(a.ref_starts(f), std::vector<uint32_t>{0});
  // Both uses of a, in the call on the first line and inside f, come before `var a` in the text.
  EXPECT_EQ(a.ref_starts(va), (std::vector<uint32_t>{pos(text, "a"), pos(text, "a +")}));
  // The block's let is not visible outside the block; its var is.
  EXPECT_EQ(a.ref_starts(lb), std::vector<uint32_t>{pos(text, "b;")});
  EXPECT_EQ(a.ref_starts(vc), std::vector<uint32_t>{pos(text, "c;")});
  // The `var` is written inside the block but belongs to the scope that hoisting carries it to,
  // here the program's.
  EXPECT_EQ(a.semantic.symbol(vc).scope, a.semantic.root_scope());
  EXPECT_THAT(a.globals(), ElementsAre("b"));
  // The b passed to f on the first line and the b on the last line. Both lie outside the block
  // that declares one, so they form one global with two references.
  EXPECT_EQ(a.semantic.unresolved()[0].references.size(), 2u);
}

TEST(Semantic, UnresolvedNamesAreGroupedInOrderOfFirstUse) {
  const std::string_view text = "b; { a; function g() { b(c, a) } } let d = a + c; e;";
  Analyzed a = analyze(text);
  ASSERT_TRUE(a.parsed.ok());
  // The order is that of first use in the text, whatever the depth: c is first met inside g, after
  // a and before e, although its second use is at the top level.
  EXPECT_THAT(a.globals(), ElementsAre("b", "a", "c", "e"));
  // Offsets of the i-th global's references, read through the ids that its span lists.
  auto starts = [&](size_t i) {
    std::vector<uint32_t> out;
    for (uint32_t r : a.semantic.unresolved()[i].references) out.push_back(a.semantic.reference(r).node->start);
    return out;
  };
  EXPECT_EQ(starts(0), (std::vector<uint32_t>{pos(text, "b"), pos(text, "b(")}));
  EXPECT_EQ(starts(1), (std::vector<uint32_t>{pos(text, "a;"), pos(text, "a)"), pos(text, "a +")}));
  EXPECT_EQ(starts(2), (std::vector<uint32_t>{pos(text, "c,"), pos(text, "c;")}));
  EXPECT_EQ(starts(3), std::vector<uint32_t>{pos(text, "e;")});
  // The lists stay valid when the analysis moves.
  Semantic moved = std::move(a.semantic);
  // The spans in unresolved() point into a vector owned by the Semantic. Moving that vector hands
  // over its memory, so they still lead to the same ids. The tree stays with `a`, which must live
  // on for the node pointers.
  ASSERT_EQ(moved.unresolved().size(), 4u);
  EXPECT_EQ(moved.reference(moved.unresolved()[3].references[0]).node->start, pos(text, "e;"));
}

// Names are compared and hashed by words: names of every length up to three
// words that differ in one byte only must stay apart.
TEST(Semantic, NamesDifferingInOneByteStayApart) {
  std::string text;
  std::vector<std::string> names;
  // Each length gives the all-a name plus one variant per position, so length 3 gives aaa, baa,
  // aba and aab. Over lengths 1 to 24 that is 24 + 300 = 324 different names.
  for (size_t length = 1; length <= 24; ++length) {
    const std::string base(length, 'a');
    names.push_back(base);
    for (size_t at = 0; at < length; ++at) {
      std::string other = base;
      other[at] = 'b';
      names.push_back(other);
    }
  }
  // All declarations come before all uses, and each name is declared once, so symbol i is
  // names[i]. The loop below depends on that numbering.
  for (const std::string& n : names) text += "let " + n + " = 0;\n";
  for (const std::string& n : names) text += n + ";\n";
  Analyzed a = analyze(text);
  ASSERT_TRUE(a.parsed.ok());
  EXPECT_TRUE(a.semantic.errors().empty());
  EXPECT_THAT(a.globals(), IsEmpty());
  ASSERT_EQ(a.semantic.symbol_count(), names.size());
  for (uint32_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(a.semantic.find_binding(a.semantic.root_scope(), names[i]), i) << names[i];
    // Exactly one use each: two names taken for one would give one symbol two references and leave
    // the other with none.
    EXPECT_EQ(a.semantic.references_of(i).size(), 1u) << names[i];
  }
  // One character longer than the longest declared name and equal to it up to there, so a
  // comparison that ignored the length would find it.
  EXPECT_EQ(a.semantic.find_binding(a.semantic.root_scope(), std::string(25, 'a')), kNoId);
}

TEST(Semantic, AnalysingATreeAgainGivesTheSameAnswers) {
  // Hoisted functions and redeclarations depend on what the walk has written so far.
  const std::string_view text = "f(); function f() {} var v = 1; var v = 2; { function g() {} } g(); x;";
  // The first analysis leaves its ids in the tree's identifiers, so the second one below starts
  // from slots that are already filled.
  Analyzed a = analyze(text);
  ASSERT_TRUE(a.parsed.ok());
  // One line per symbol with the offsets of its references, then the globals. Offsets are used
  // because they do not depend on which of the two analyses is asked.
  auto summary = [&](const Semantic& s) {
    std::vector<std::string> out;
    for (uint32_t i = 0; i < s.symbol_count(); ++i) {
      std::string line(s.symbol(i).name);
      for (uint32_t r : s.references_of(i)) line += " " + std::to_string(s.reference(r).node->start);
      out.push_back(line);
    }
    for (const UnresolvedName& u : s.unresolved()) out.push_back("global " + std::string(u.name));
    return out;
  };
  // Taken before the second run, which writes to the id slots of the same tree.
  const std::vector<std::string> first = summary(a.semantic);
  Semantic again = Semantic::analyze(*a.parsed.program);
  EXPECT_EQ(summary(again), first);
  EXPECT_EQ(again.reference_count(), a.semantic.reference_count());
}

TEST(Semantic, SymbolFlagsAndDeclarations) {
  const std::string_view text =
      "import d, { n as m, type T } from 'x';\n"
      "import * as ns from 'y';\n"
      "import type { U } from 'z';\n"
      "const c = 1; let l; var v;\n"
      "function f(p, { q } = {}) { try {} catch (e) {} }\n"
      "class K {}\n"
      "enum E { A }\n"
      "interface I {}\n"
      "type Al = 1;\n"
      "namespace N {}\n";
  Analyzed a = analyze(text);
  ASSERT_TRUE(a.parsed.ok());
  // Both lambdas expect the name to have a symbol: a missing one would index the symbol table with
  // kNoId.
  auto flags = [&](std::string_view name) { return a.semantic.symbol(a.symbol(name)).flags; };
  auto decl = [&](std::string_view name) { return a.semantic.symbol(a.symbol(name)).declaration->kind; };
  EXPECT_TRUE(flags("d") & kSymbolImport);
  EXPECT_EQ(decl("d"), NodeKind::ImportDefaultSpecifier);
  EXPECT_EQ(decl("m"), NodeKind::ImportSpecifier);
  // In `n as m` only m is bound here; n names something in the other module and makes no symbol.
  EXPECT_EQ(a.symbol("n"), kNoId);
  EXPECT_TRUE(flags("T") & kSymbolTypeOnly);
  EXPECT_TRUE(flags("U") & kSymbolTypeOnly);
  EXPECT_FALSE(flags("m") & kSymbolTypeOnly);
  EXPECT_EQ(decl("ns"), NodeKind::ImportNamespaceSpecifier);
  // Compared for equality, so a stray flag fails as well. The & checks elsewhere in this test
  // leave room for further flags on the symbol.
  EXPECT_EQ(flags("c"), kSymbolBlockScopedVariable | kSymbolConstVariable);
  EXPECT_EQ(decl("c"), NodeKind::VariableDeclarator);
  EXPECT_EQ(flags("l"), kSymbolBlockScopedVariable);
  EXPECT_EQ(flags("v"), kSymbolFunctionScopedVariable);
  EXPECT_EQ(flags("f"), kSymbolFunction);
  EXPECT_EQ(decl("f"), NodeKind::FunctionDeclaration);
  EXPECT_EQ(flags("p"), kSymbolFunctionScopedVariable | kSymbolParameter);
  EXPECT_EQ(decl("p"), NodeKind::FormalParameter);
  // The name q sits inside a destructuring pattern, yet its declaration is the whole parameter,
  // not the pattern or its property.
  EXPECT_EQ(decl("q"), NodeKind::FormalParameter);
  EXPECT_TRUE(flags("e") & kSymbolCatchVariable);
  EXPECT_EQ(decl("e"), NodeKind::CatchParameter);
  EXPECT_TRUE(flags("K") & kSymbolClass);
  EXPECT_EQ(decl("E"), NodeKind::TSEnumDeclaration);
  EXPECT_EQ(decl("A"), NodeKind::TSEnumMember);
  EXPECT_EQ(flags("I"), kSymbolInterface);
  EXPECT_EQ(flags("Al"), kSymbolTypeAlias);
  EXPECT_EQ(flags("N"), kSymbolNamespace);
  // Spans and names are the binding identifiers'.
  const Symbol& c = a.semantic.symbol(a.symbol("c"));
  EXPECT_EQ(c.span.start, pos(text, "c = 1"));
  // The id slot of a binding identifier holds its symbol's id, which links the tree back to the
  // symbol table.
  EXPECT_EQ(c.binding->symbol_id(), a.symbol("c"));
  // The root scope's bindings, in declaration order, and lookup by name.
  std::vector<std::string_view> root;
  for (uint32_t s : a.semantic.bindings(a.semantic.root_scope())) root.push_back(a.semantic.symbol(s).name);
  // f leads although the imports stand above it, because hoisted functions are bound before the
  // other statements are walked. Parameters, the catch variable and the enum member A are absent,
  // since they belong to inner scopes.
  EXPECT_THAT(root, ElementsAre("f", "d", "m", "T", "ns", "U", "c", "l", "v", "K", "E", "I", "Al", "N"));
  EXPECT_EQ(a.semantic.find_binding(a.semantic.root_scope(), "ns"), a.symbol("ns"));
  EXPECT_EQ(a.semantic.find_binding(a.semantic.root_scope(), "p"), kNoId);
}

TEST(Semantic, ReadsWritesAndTypeUses) {
  const std::string_view text =
      "let x = 0, y, z, o = {};\n"
      "x = 1; x += 2; x++; --x; x ||= 3; [y, ...z] = o; ({ a: y, b: o.p } = o);\n"
      "for (x in o); for ([y] of o);\n"
      "const t: typeof x = x as typeof y;\n";
  Analyzed a = analyze(text);
  ASSERT_TRUE(a.parsed.ok());
  // In order: `=`, `+=`, `++`, `--` and `||=`, the `for` target, `typeof x` in the annotation, and
  // the operand of `as`. The initialiser in `let x = 0` belongs to the declaration and records no
  // reference.
  EXPECT_EQ(a.flags_of_refs(a.symbol("x")), "w rw rw rw rw w t r");
  // Three writes through patterns: the array pattern, the object pattern's `a: y`, and the `for`
  // head. The `typeof y` stands in a type, so it reads nothing at run time.
  EXPECT_EQ(a.flags_of_refs(a.symbol("y")), "w w w t");
  EXPECT_EQ(a.flags_of_refs(a.symbol("z")), "w");
  // `o.p` as a target reads o.
  EXPECT_EQ(a.flags_of_refs(a.symbol("o")), "r r r r r");
  EXPECT_TRUE(a.semantic.is_written(a.symbol("x")));
  // Assigning to `o.p` changes the object, not the variable, and `o = {}` in the declaration is an
  // initialiser, so neither marks o as written.
  EXPECT_FALSE(a.semantic.is_written(a.symbol("o")));
}

TEST(Semantic, TypesAndValuesHaveSeparateMeanings) {
  const std::string_view text =
      "interface Props { a: T }\n"
      "const Props = { x: 1 };\n"
      "type T = string;\n"
      "function f<T>(v: T): T { return v }\n"
      "let p: Props = Props;\n"
      "type C<X> = X extends Array<infer U> ? U : never;\n";
  Analyzed a = analyze(text);
  ASSERT_TRUE(a.parsed.ok());
  const uint32_t props = a.symbol("Props");
  EXPECT_EQ(a.symbol("Props", 1), kNoId);  // one merged symbol
  // The merged symbol carries the flags of both declarations, so a caller that wants only values
  // has to test the flags and not just whether the name exists.
  EXPECT_EQ(a.semantic.symbol(props).flags, kSymbolInterface | kSymbolBlockScopedVariable | kSymbolConstVariable);
  // The value declaration is the one evaluation needs.
  EXPECT_EQ(a.semantic.symbol(props).declaration->kind, NodeKind::VariableDeclarator);
  // In `let p: Props = Props` the annotation is a type use and the initialiser a read, both of the
  // one merged symbol.
  EXPECT_EQ(a.flags_of_refs(props), "t r");
  // The alias T is used in the interface; the function's own T shadows it.
  EXPECT_EQ(a.ref_starts(a.symbol("T")), std::vector<uint32_t>{pos(text, "T }")});
  EXPECT_EQ(a.ref_starts(a.symbol("T", 1)), (std::vector<uint32_t>{pos(text, "T): T"), pos(text, "T {")}));
  // `infer U` declares U, so only the U after the question mark counts as a use.
  EXPECT_EQ(a.ref_starts(a.symbol("U")), std::vector<uint32_t>{pos(text, "U : never")});
  // `string` and `never` are keywords of the type syntax and make no references, while Array is an
  // ordinary name that nothing here declares.
  EXPECT_THAT(a.globals(), ElementsAre("Array"));
}

TEST(Semantic, ShadowingAndFunctionNames) {
  const std::string_view text =
      "import { css } from 'lib';\n"
      "css(1);\n"
      "function g(css) { return css(2); }\n"
      "const h = function css() { css; };\n"
      "class C { m() { return C; } }\n"
      "const D = class E { n() { return E; } };\n";
  Analyzed a = analyze(text);
  ASSERT_TRUE(a.parsed.ok());
  // Three symbols share the name: the import, the parameter of g, and the name of the function
  // expression, which is visible only inside that function. Each has just the use in its own
  // reach.
  EXPECT_EQ(a.ref_starts(a.symbol("css", 0)), std::vector<uint32_t>{pos(text, "css(1)")});
  EXPECT_EQ(a.ref_starts(a.symbol("css", 1)), std::vector<uint32_t>{pos(text, "css(2)")});
  EXPECT_EQ(a.ref_starts(a.symbol("css", 2)), std::vector<uint32_t>{pos(text, "css; }")});
  EXPECT_EQ(a.ref_starts(a.symbol("C")), std::vector<uint32_t>{pos(text, "C; }")});
  EXPECT_EQ(a.ref_starts(a.symbol("E")), std::vector<uint32_t>{pos(text, "E; }")});
  // The name of a class expression is bound in the class's own scope, so E is usable in its
  // methods but not beside D.
  EXPECT_EQ(a.semantic.scope(a.semantic.symbol(a.symbol("E")).scope).flags, kScopeClass);
}

TEST(Semantic, JsxNamesAreReferences) {
  const std::string_view text = "import { Box, ui } from 'x'; <Box a={b}><ui.Item/><div/></Box>";
  Analyzed a = analyze(text);
  ASSERT_TRUE(a.parsed.ok());
  // One reference per element; the closing tag repeats the name.
  EXPECT_EQ(a.ref_starts(a.symbol("Box")), std::vector<uint32_t>{pos(text, "Box a")});
  // The object of a member tag is a reference even in lower case, whereas the plain lower-case tag
  // `div` names an element and does not show up among the globals below.
  EXPECT_EQ(a.ref_starts(a.symbol("ui")), std::vector<uint32_t>{pos(text, "ui.Item")});
  EXPECT_THAT(a.globals(), ElementsAre("b"));
}

// Every reference in order, as "name:flags", "*" when it resolves.
std::string all_references(const Analyzed& a) {
  // A resolved read of v prints as "v:r*" and a global type use of Q as "Q:t". Joined in id order,
  // the string also pins the order in which references are recorded.
  std::string out;
  for (uint32_t i = 0; i < a.semantic.reference_count(); ++i) {
    const Reference& r = a.semantic.reference(i);
    if (!out.empty()) out += ' ';
    out += r.node->name;
    out += ':';
    if (r.is_read()) out += 'r';
    if (r.is_write()) out += 'w';
    if (r.is_type()) out += 't';
    if (r.symbol != kNoId) out += '*';
  }
  return out;
}

// Expressions and types are walked through the node table; the fields that
// name nothing (keys, member names, closing tags, attribute names) stay out.
TEST(Semantic, ReferencesInExpressionsAndTypesComeInSourceOrder) {
  struct Case {
    std::string_view text;
    std::string_view references;
  };
  // Two TypeScript flavours are needed because `<T>y` is a type assertion only where JSX is off;
  // with JSX on, the same characters open an element.
  const SourceType tsx = SourceType::typescript(ModuleKind::Module, true);
  const SourceType ts = SourceType::typescript(ModuleKind::Module, false);
  const struct {
    Case c;
    SourceType type;
  } cases[] = {
      {{"({a: b, [c]: d, e, m() { return f; }, get g() { return h; }, ...i});", "b:r c:r d:r e:r f:r h:r i:r"}, tsx},
      {{"o.p.q(r)?.s[t].u;", "o:r r:r t:r"}, tsx},
      {{"<A x={y} {...z} n:s='1'>{w}<B.C k='v'/></A>;", "A:r y:r z:r w:r B:r"}, tsx},
      {{"type T = 1; let v = 1; f<T>(x as T, <T>y, z satisfies T, g<typeof v>(v));",
        "f:r T:t* x:r T:t* T:t* y:r z:r T:t* g:r v:t* v:r*"},
       ts},
      {{"h(() => <i>{(j: J) => j}</i>, `${k}${l.m}`);", "h:r J:t j:r* k:r l:r"}, tsx},
      {{"let q: { a: Q; [K]: R; b(c: S): U } = p;", "Q:t K:r R:t S:t U:t p:r"}, tsx},
      // Subtrees stepped over whole (a closing tag, a meta property), with names right after them.
      {{"<p><B.C k={a}>{b}</B.C>{c}</p>; d;", "B:r a:r b:r c:r d:r"}, tsx},
      {{"function f() { g(new.target, h, import.meta.url, i); }", "g:r h:r i:r"}, tsx},
      {{"function f(a: number, b: B = c): void { let e: string = g; return a as unknown; }", "B:t c:r g:r a:r*"},
       tsx},
      // Properties, members, attributes and tags taken in one step, each followed by a name.
      {{"({a: 1, b: c, d: 'x', e: f.g, h: -i, [j]: 2, k, l: m.n.o});", "c:r f:r i:r j:r k:r m:r"}, tsx},
      {{"a.b + c.d.e(f.g) + h?.i + j.k.l;", "a:r c:r f:r h:r j:r"}, tsx},
      {{"<div a='1' b={c} d e={'2'} f=<g/>>{h}<C x='1'>{i}</C>{j}<C.D y={k}></C.D>{l}<n:s></n:s>{m}</div>;",
        "c:r h:r C:r i:r j:r C:r k:r l:r m:r"},
       tsx},
  };
  for (const auto& [c, type] : cases) {
    Analyzed a = analyze(c.text, type);
    ASSERT_TRUE(a.parsed.ok()) << c.text;
    // The whole string is compared, so a key, member or attribute name wrongly taken for a
    // reference fails just as a lost reference does.
    EXPECT_EQ(all_references(a), c.references) << c.text;
  }
}

// The whole analysis in a line: scopes as "kind<parent", symbols as
// "name@scope", references as "name@scope>symbol" (or ">-" for a global).
std::string whole_analysis(const Analyzed& a) {
  const Semantic& s = a.semantic;
  std::string out;
  for (uint32_t i = 0; i < s.scope_count(); ++i) {
    out += i ? " " : "";
    out += node_kind_name(s.scope(i).node->kind);
    // Only the root has no parent, so it prints as a bare kind, while "ArrowFunctionExpression<0"
    // is an arrow directly inside the program.
    if (s.scope(i).parent != kNoId) out += "<" + std::to_string(s.scope(i).parent);
  }
  out += " |";
  for (uint32_t i = 0; i < s.symbol_count(); ++i) {
    out += " " + std::string(s.symbol(i).name) + "@" + std::to_string(s.symbol(i).scope);
  }
  out += " |";
  for (uint32_t i = 0; i < s.reference_count(); ++i) {
    const Reference& r = s.reference(i);
    // For example "a@1>0w" is a use of a in scope 1 that resolves to symbol 0 and writes it. The
    // scope is where the use occurs, not where the symbol is declared.
    out += " " + std::string(r.node->name) + "@" + std::to_string(r.scope) + ">" +
           (r.symbol == kNoId ? std::string("-") : std::to_string(r.symbol));
    if (r.is_write()) out += "w";
  }
  return out;
}

// Arrows with plain parameters and the declarations of a body are taken by
// the table walk as it meets them; every other arrow by the recursive one.
// Both give each scope, symbol and reference the same number.
TEST(Semantic, ArrowsAndDeclarationsMetByTheTableWalkKeepTheirNumbers) {
  // In the first case scope 1 is the arrow and the symbols are f = 0, a = 1, b = 2. The a in the
  // body prints as "a@1>1", and the a after the arrow as "a@0>-", since the parameter ends with
  // the arrow. In the third case `var a = h` repeats the parameter: it adds no symbol and records
  // "a@1>0w", ahead of the h that it is assigned.
  const struct {
    std::string_view text;
    std::string_view analysis;
  } cases[] = {
      {"const f = (a, b) => a + b + c; a;",
       "Program ArrowFunctionExpression<0 | f@0 a@1 b@1 | a@1>1 b@1>2 c@1>- a@0>-"},
      {"xs.map((x) => ys.map((y) => x + y)); x; y;",
       "Program ArrowFunctionExpression<0 ArrowFunctionExpression<1 | x@1 y@2 | xs@0>- ys@1>- x@2>0 y@2>1 x@0>- y@0>-"},
      {"run((a) => { g(); const h = 1; function g() { return h; } var a = h, w = a; }, h, a, w);",
       "Program ArrowFunctionExpression<0 FunctionDeclaration<1 | a@1 g@1 h@1 w@1 | run@0>- g@1>1 h@2>2 a@1>0w h@1>2 a@1>0 h@0>- a@0>- w@0>-"},
      {"k((a = b) => a, ({ c }) => c, (d: T) => d, <U,>(e: U) => e, (f): R => f, (...g) => g, () => this, i => i);",
       "Program ArrowFunctionExpression<0 ArrowFunctionExpression<0 ArrowFunctionExpression<0 ArrowFunctionExpression<0 ArrowFunctionExpression<0 ArrowFunctionExpression<0 ArrowFunctionExpression<0 ArrowFunctionExpression<0 | a@1 c@2 d@3 U@4 e@4 f@5 g@6 i@8 | k@0>- b@1>- a@1>0 c@2>1 T@3>- d@3>2 U@4>3 e@4>4 R@5>- f@5>5 g@6>6 i@8>7"},
      {"function f() { var a = 1, b; let [c, d = a] = g(), m; const e: T = c, k = (z) => z + e; var a = 2; }",
       "Program FunctionDeclaration<0 ArrowFunctionExpression<1 | f@0 a@1 b@1 c@1 d@1 m@1 e@1 k@1 z@2 | a@1>1 g@1>- T@1>- c@1>3 z@2>8 e@2>6 a@1>1w"},
      {"let x; (x) => x; x; function f() { return () => () => q; } q;",
       "Program ArrowFunctionExpression<0 FunctionDeclaration<0 ArrowFunctionExpression<2 ArrowFunctionExpression<3 | f@0 x@0 x@1 | x@1>2 x@0>1 q@4>- q@0>-"},
      {"switch (v) { case 1: let s = v; s; break; default: var t = (u) => s + u; } t;",
       "Program SwitchStatement<0 ArrowFunctionExpression<1 | s@1 t@0 u@2 | v@0>- v@1>- s@1>0 s@2>0 u@2>2 t@0>1"},
      {"const el = <a onClick={(e) => e.x} r={() => ({ k: v })}>{(o) => o.p}</a>;",
       "Program ArrowFunctionExpression<0 ArrowFunctionExpression<0 ArrowFunctionExpression<0 | el@0 e@1 o@3 | e@1>1 v@2>- o@3>2"},
      {"function f(p) { if (p) { const q = p; return (w) => q + w; } for (const r of p) r; }",
       "Program FunctionDeclaration<0 BlockStatement<1 ArrowFunctionExpression<2 ForOfStatement<1 | f@0 p@1 q@2 w@3 r@4 | p@1>1 p@2>1 q@3>2 w@3>3 p@4>1 r@4>4"},
  };
  for (const auto& c : cases) {
    Analyzed a = analyze(c.text);
    ASSERT_TRUE(a.parsed.ok()) << c.text;
    // The numbers are part of what is checked. In the switch case the discriminant is recorded in
    // scope 0 and the case bodies in scope 1, while `var t`, written in a case, is bound in scope
    // 0.
    EXPECT_EQ(whole_analysis(a), c.analysis) << c.text;
  }
}

TEST(Semantic, ExportsReferenceLocalBindings) {
  const std::string_view text =
      "const a = 1; interface I {} export { a, I as J }; export type { I }; export default a;";
  Analyzed a = analyze(text);
  ASSERT_TRUE(a.parsed.ok());
  EXPECT_EQ(a.flags_of_refs(a.symbol("a")), "r r");
  EXPECT_EQ(a.flags_of_refs(a.symbol("I")), "r t");
  EXPECT_THAT(a.globals(), IsEmpty());
}

TEST(Semantic, RedeclarationsAreAcceptedAndWrite) {
  const std::string_view text = "var x = 1; var x = 2; let y; let y; function f() {} function f() {} x; y;";
  Analyzed a = analyze(text, SourceType::javascript(ModuleKind::Script, false));
  ASSERT_TRUE(a.parsed.ok());
  EXPECT_EQ(a.symbol("x", 1), kNoId);
  // The first declaration stays the symbol's; the second assigns it.
  EXPECT_EQ(a.semantic.symbol(a.symbol("x")).span.start, pos(text, "x = 1"));
  // The first `var x = 1` declares and initialises, so it records nothing. The second finds the
  // symbol already there and becomes a write, before the read at the end.
  EXPECT_EQ(a.flags_of_refs(a.symbol("x")), "w r");
  // The second function replaces the value of the first, so it counts as a write even without an
  // assignment.
  EXPECT_TRUE(a.semantic.is_written(a.symbol("f")));
  // Only the repeated `let` is an error; repeating a `var` or a function in a script is legal. The
  // parse itself was ok, so this is an error that the analysis reports.
  ASSERT_EQ(a.semantic.errors().size(), 1u);
  EXPECT_EQ(a.semantic.errors()[0].message, "Identifier `y` has already been declared");
  // Overloads are one function whose declaration is the implementation.
  Analyzed o = analyze("function g(a: string): void; function g(a) {} g(1)");
  ASSERT_TRUE(o.parsed.ok());
  // An overload signature has no body and gives the name no value, so the implementation after it
  // is the first real definition and not a redefinition.
  EXPECT_FALSE(o.semantic.is_written(o.symbol("g")));
  EXPECT_NE(cast<Function>(o.semantic.symbol(o.symbol("g")).declaration)->body, nullptr);
}

TEST(Semantic, ScopesOfNodesAndParents) {
  const std::string_view text = "function f(a) { for (let i of a) { const j = i; } }";
  Analyzed a = analyze(text, SourceType::javascript(ModuleKind::Module, false));
  ASSERT_TRUE(a.parsed.ok());
  const Symbol& j = a.semantic.symbol(a.symbol("j"));
  const Symbol& i = a.semantic.symbol(a.symbol("i"));
  const Symbol& p = a.semantic.symbol(a.symbol("a"));
  EXPECT_EQ(a.semantic.scope(j.scope).flags, kScopeBlock);
  // The loop variable has a scope of its own between the function and the block. The block could
  // therefore declare another i without a clash.
  EXPECT_EQ(a.semantic.scope(j.scope).parent, i.scope);
  EXPECT_EQ(a.semantic.scope(i.scope).node->kind, NodeKind::ForOfStatement);
  EXPECT_EQ(a.semantic.scope(p.scope).flags, kScopeFunction);
  EXPECT_EQ(a.semantic.enclosing_scope(j.binding), j.scope);
  // Looks outwards from the block through the loop's scope to the function's, where the parameter
  // is bound. find_binding() on the same scope would look no further than the block.
  EXPECT_EQ(a.semantic.lookup(j.scope, "a"), a.symbol("a"));
  EXPECT_EQ(a.semantic.lookup(j.scope, "nope"), kNoId);
  // The parent chain leads to the program.
  const Node* n = j.binding;
  // Walks the parent pointers until the null above Program. The chain includes nodes that make no
  // scope, such as the declarator and FunctionBody.
  std::vector<NodeKind> chain;
  for (; n; n = n->parent) chain.push_back(n->kind);
  EXPECT_THAT(chain, ElementsAre(NodeKind::BindingIdentifier, NodeKind::VariableDeclarator,
                                 NodeKind::VariableDeclaration, NodeKind::BlockStatement, NodeKind::ForOfStatement,
                                 NodeKind::FunctionBody, NodeKind::FunctionDeclaration, NodeKind::Program));
}

TEST(Semantic, WorksOnRecoveredTrees) {
  Analyzed a = analyze("const a = 1;\nconst b = ;\nconst c = a;\nfunction f( { return c }");
  EXPECT_FALSE(a.parsed.ok());
  // The use in `const c = a` still resolves although there are syntax errors on both sides of it.
  EXPECT_EQ(a.ref_starts(a.symbol("a")).size(), 1u);
  // The declaration without its initialiser leaves no symbol behind, so callers on a broken tree
  // must expect kNoId for a name that is there in the text.
  EXPECT_EQ(a.symbol("b"), kNoId);
}

TEST(Semantic, EnumMembersAndNamespaces) {
  const std::string_view text = "enum E { A = 1, B = A } namespace N.M { export const v = 1; v } N;";
  Analyzed a = analyze(text);
  ASSERT_TRUE(a.parsed.ok());
  // Inside the enum a member is in scope by its bare name, so `B = A` refers to the first member
  // and not to a global.
  EXPECT_EQ(a.ref_starts(a.symbol("A")), std::vector<uint32_t>{pos(text, "A }")});
  EXPECT_EQ(a.ref_starts(a.symbol("v")), std::vector<uint32_t>{pos(text, "v }")});
  EXPECT_EQ(a.ref_starts(a.symbol("N")), std::vector<uint32_t>{pos(text, "N;")});
  // `namespace N.M` nests: N is bound at the top level and makes a scope, and M is bound in that
  // scope. The N before the dot is a declaration, so only the last `N;` counts as a use.
  EXPECT_EQ(a.semantic.symbol(a.symbol("M")).scope,
            a.semantic.scope_of_node(a.semantic.symbol(a.symbol("N")).declaration));
}

// Resolution takes the innermost declaration around a use, whether a name has
// a few declarations or very many (a different path looks those up).
TEST(Semantic, ManyDeclarationsOfOneNameResolveToTheInnermost) {
  // Both sizes run the same checks, so the two ways of finding a binding have to agree.
  for (int functions : {3, 40}) {
    std::string text = "let x = 0; type T = 1;\n";
    // Nested and side by side: f0 holds f1 holds f2 ...; each uses its own x, and a type T
    // only the outer declaration gives. A block after each inner function uses the outer x.
    // `var x` in each body is the parameter again, not a new symbol.
    for (int i = 0; i < functions; ++i) text += "function f" + std::to_string(i) + "(x: T) { var x; x;\n";
    for (int i = 0; i < functions; ++i) text += "} x;\n";
    text += "x;\n";
    Analyzed a = analyze(text);
    ASSERT_TRUE(a.parsed.ok()) << functions;
    const uint32_t outer = a.symbol("x", 0);
    for (int i = 0; i < functions; ++i) {
      // The parameter of f<i> is used once in its body, and once after each function inside it closes.
      const uint32_t param = a.symbol("x", i + 1);
      // "; x;" occurs only where `var x;` is followed by the use, once per function and in order,
      // and 2 skips the semicolon and the space. The `var x` itself has no initialiser and is not
      // in the list.
      std::vector<uint32_t> expected{pos(text, "; x;", i) + 2};
      // Functions close innermost first, so f<k> closes at occurrence functions - 1 - k of "} x;".
      // The use in f<i> follows the end of f<i+1>, hence functions - 2 - i: with 3 functions, f0
      // takes occurrence 1 and f1 occurrence 0. The innermost function has no such use.
      if (i + 1 < functions) expected.push_back(pos(text, "} x;", functions - 2 - i) + 2);
      EXPECT_EQ(a.ref_starts(param), expected) << functions << " f" << i;
    }
    // The outer x is used after f0 closes and once more on the last line, whose "x;" and newline
    // are the final three characters.
    EXPECT_EQ(a.ref_starts(outer),
              (std::vector<uint32_t>{pos(text, "} x;", functions - 1) + 2, static_cast<uint32_t>(text.size() - 3)}));
    EXPECT_EQ(a.ref_starts(a.symbol("T")).size(), static_cast<size_t>(functions));
    EXPECT_THAT(a.globals(), IsEmpty());
    EXPECT_EQ(a.semantic.symbol_count(), static_cast<uint32_t>(functions + 2 + functions));  // x, T, f<i>, x of f<i>
    EXPECT_TRUE(a.semantic.errors().empty());
    for (int i = 0; i < functions; ++i) {
      const uint32_t param = a.symbol("x", i + 1);
      const uint32_t scope = a.semantic.symbol(param).scope;
      EXPECT_EQ(a.semantic.find_binding(scope, "x"), param) << functions << " f" << i;
      EXPECT_EQ(a.semantic.lookup(scope, "x"), param) << functions << " f" << i;
      // Every scope on the way out is searched, but T has no value meaning, so a lookup of values
      // passes it by.
      EXPECT_EQ(a.semantic.lookup(scope, "T"), kNoId);  // a type only
    }
    EXPECT_EQ(a.semantic.find_binding(a.semantic.root_scope(), "x"), outer);
  }
}

// A node's scope, a scope's bindings and the globals are built on the first
// question: threads asking at once, and an analysis moved before or after it, agree.
TEST(Semantic, AnswersBuiltOnFirstUseAgreeAcrossThreadsAndMoves) {
  const std::string_view text =
      "import { a } from 'm'; let b = c; function f(d) { { let e = d + g; } return (h) => h + a + c; }\n"
      "class K { m() { return i; } } for (const j of b) { j; }";
  // Touches each kind of answer that is built late: bindings per scope, globals, node scopes,
  // resolved references and references per symbol. Equal strings mean that all of them agree.
  auto summary = [](const Semantic& s) {
    std::string out;
    for (uint32_t i = 0; i < s.scope_count(); ++i) {
      out += '[';
      for (uint32_t sym : s.bindings(i)) out += std::string(s.symbol(sym).name) + ' ';
      out += ']';
    }
    for (const UnresolvedName& u : s.unresolved()) out += std::string(u.name) + std::to_string(u.references.size());
    for (const Node* n : s.program().nodes) out += std::to_string(s.scope_of_node(n)) + ',';
    for (uint32_t i = 0; i < s.reference_count(); ++i) out += std::to_string(s.reference(i).symbol) + ';';
    for (uint32_t i = 0; i < s.symbol_count(); ++i) out += std::to_string(s.references_of(i).size()) + '.';
    return out;
  };
  Analyzed asked = analyze(text);
  const std::string expected = summary(asked.semantic);
  // The hoisted function first.
  EXPECT_NE(expected.find("[f a b K ]"), std::string::npos) << expected;
  // c is used twice, in the initialiser of b and in the arrow; g and i once each.
  EXPECT_NE(expected.find("c2g1i1"), std::string::npos) << expected;

  // A fresh analysis that has not been asked anything yet, so the four threads can meet at the
  // first build.
  Analyzed shared = analyze(text);
  std::vector<std::string> seen(4);
  std::vector<std::thread> threads;
  // Each thread writes only its own string, and the vector has its full size beforehand, so no
  // element moves while the threads run. They are joined before anything is read.
  for (std::string& out : seen) threads.emplace_back([&] { out = summary(shared.semantic); });
  for (std::thread& t : threads) t.join();
  for (const std::string& out : seen) EXPECT_EQ(out, expected);

  Analyzed before = analyze(text);
  // Moved before any question, so the new owner has to build the answers itself. Further down,
  // `asked` is moved after building, and the finished lists have to come along.
  Semantic moved_before = std::move(before.semantic);
  EXPECT_EQ(summary(moved_before), expected);
  Semantic moved_after = std::move(asked.semantic);
  EXPECT_EQ(summary(moved_after), expected);
}

// Most callers ask a few references' symbols and whether symbols are written,
// answered without resolving every reference: the answers must be those of
// the full resolution, whatever is asked first.
TEST(Semantic, ReferencesAnsweredAloneAgreeWithTheFullResolution) {
  std::string many;
  // Together with the last line this declares v in 21 scopes, each function with its own symbol,
  // write and read. It takes the lookup of a name with many declarations.
  for (int i = 0; i < 20; ++i) many += "function f" + std::to_string(i) + "() { let v = 1; v = 2; v; }\n";
  many += "let v = 0; v++; v;";
  const std::vector<std::string> sources = {
      // A type and a value of one name; `typeof` in a type means the value; `export {}` means both.
      "type T = 1; function g() { const T = 2; let x: T = T; let y: typeof T; } interface U {} export { U };",
      "type V = 1; const V = 2; let x: V = V; export { V };",
      "let a = 1; a = 2; a += 1; let b, c; [b, c] = [c, b]; let d; ({ d } = {} as any); let e = 0; e++;\n"
      "let g; for (g of []) {} const h = 1; h; z = 1; z; w++;",
      "var r = 1; var r = 2; function f() {} function f() {} f(); r;",
      "function o(a: string): void; function o(a) {} o(1);",
      many,
  };
  for (const std::string& text : sources) {
    SCOPED_TRACE(text);
    Analyzed a = analyze(text);
    const Semantic& s = a.semantic;
    std::vector<uint32_t> alone;
    // These questions come first on purpose: reference() builds the full resolution, and once it
    // has run, the answers given alone would no longer be tested from a fresh state.
    for (uint32_t i = 0; i < s.reference_count(); ++i) alone.push_back(s.reference_symbol(i));
    std::vector<uint32_t> by_node;
    for (const Node* n : s.program().nodes) {
      if (n->kind == NodeKind::IdentifierReference) by_node.push_back(s.symbol_of(cast<Identifier>(n)));
    }
    std::vector<bool> written;
    for (uint32_t i = 0; i < s.symbol_count(); ++i) written.push_back(s.is_written(i));

    std::vector<uint32_t> full;
    // From here on everything is resolved, and the answers collected above are held against it.
    for (uint32_t i = 0; i < s.reference_count(); ++i) full.push_back(s.reference(i).symbol);
    EXPECT_EQ(alone, full);
    std::vector<uint32_t> full_by_node;
    for (const Node* n : s.program().nodes) {
      // For an identifier in use, semantic_id is the id of its reference, so this is the long way
      // round to what symbol_of() returned.
      if (n->kind == NodeKind::IdentifierReference) full_by_node.push_back(s.reference(cast<Identifier>(n)->semantic_id).symbol);
    }
    EXPECT_EQ(by_node, full_by_node);
    for (uint32_t i = 0; i < s.symbol_count(); ++i) {
      bool any_write = false;
      for (uint32_t r : s.references_of(i)) any_write |= s.reference(r).is_write();
      // is_written() has to mean the same as a search through the symbol's references, redeclaring
      // writes included.
      EXPECT_EQ(written[i], any_write) << s.symbol(i).name;
    }
  }
  // Spot checks of what the table compares.
  Analyzed t = analyze(sources[0]);
  const uint32_t type_t = t.symbol("T");
  const uint32_t value_t = t.symbol("T", 1);
  ASSERT_EQ(t.semantic.reference_count(), 4u);
  // The const T in g is nearer but is only a value, so the annotation passes over it to the alias
  // outside. The initialiser and `typeof T` ask for a value and stop at the const.
  EXPECT_EQ(t.semantic.reference_symbol(0), type_t);   // `x: T`
  EXPECT_EQ(t.semantic.reference_symbol(1), value_t);  // `= T`
  EXPECT_EQ(t.semantic.reference_symbol(2), value_t);  // `typeof T`
  EXPECT_EQ(t.semantic.reference_symbol(3), t.symbol("U"));
  Analyzed w = analyze(sources[2]);
  // Each name is written in another way: plain assignment, both halves of a swap through an array
  // pattern, an object pattern in parentheses, `++`, and the target of a `for ... of`.
  for (std::string_view name : {"a", "b", "c", "d", "e", "g"}) {
    ASSERT_NE(w.symbol(name), kNoId) << name;
    EXPECT_TRUE(w.semantic.is_written(w.symbol(name))) << name;
  }
  EXPECT_FALSE(w.semantic.is_written(w.symbol("h")));
  // kNoId is accepted and counts as not written, so the result of a lookup that may have failed
  // can be passed on unchecked.
  EXPECT_FALSE(w.semantic.is_written(kNoId));
}

// A name declared once answers alone; an import, class, enum or namespace of the
// root scope is then what every reference of the name resolves to.
TEST(Semantic, SoleSymbolsAnswerEveryReferenceOfTheirName) {
  std::string many;
  for (int i = 0; i < 20; ++i) many += "function f" + std::to_string(i) + "() { let css = 1; css; }\n";
  const std::vector<std::string> sources = {
      "import { css, cx as cva } from 'x'; import type { T } from 'y'; import * as ns from 'z';\n"
      "function C() { const style = css({}); return () => css(cva(ns.a), style) as T; }\n"
      "let x: T = css(); type U = typeof css; export { css, T }; <css.Box a={css()} />;",
      // Shadowed in one function, redeclared in one scope, a type beside a value.
      "import { css } from 'x'; css(); function f(css) { css(); } var v = 1; var v = 2; v;\n"
      "interface I {} const I = 1; I; class K {} let k: K = new K(); enum E { A } E.A; namespace N {} N;",
      "import { css } from 'x';\n" + many + "css();",
      "css(); undeclared(); function g() { return css; }",
  };
  for (const std::string& text : sources) {
    SCOPED_TRACE(text);
    Analyzed a = analyze(text);
    const Semantic& s = a.semantic;
    for (const Node* n : s.program().nodes) {
      if (n->kind != NodeKind::IdentifierReference && n->kind != NodeKind::BindingIdentifier) continue;
      const std::string_view name = cast<Identifier>(n)->name;
      uint32_t only = kNoId;
      int count = 0;
      for (uint32_t i = 0; i < s.symbol_count(); ++i) {
        // The count goes up on every match, but only the first match is kept. The kept id is used
        // just when the count ends at 1, so it is then the sole symbol.
        if (s.symbol(i).name == name && count++ == 0) only = i;
      }
      const uint32_t sole = s.sole_symbol(name);
      EXPECT_EQ(sole, count == 1 ? only : kNoId) << name;
      // The shortcut is promised only for root-scope symbols that are both a type and a value. A
      // symbol in an inner scope is invisible elsewhere, and one with a single meaning is skipped
      // by uses that ask for the other, so being the only one of its name is not enough for those.
      if (sole == kNoId || n->kind != NodeKind::IdentifierReference || s.symbol(sole).scope != s.root_scope() ||
          !(s.symbol(sole).flags & (kSymbolImport | kSymbolClass | kSymbolEnum | kSymbolNamespace))) {
        continue;
      }
      EXPECT_EQ(s.symbol_of(cast<Identifier>(n)), sole) << name << " at " << n->start;
    }
  }
  Analyzed first = analyze(sources[0]);
  EXPECT_EQ(first.semantic.sole_symbol("css"), first.symbol("css"));
  EXPECT_EQ(first.semantic.sole_symbol("cva"), first.symbol("cva"));
  EXPECT_EQ(first.semantic.sole_symbol("cx"), kNoId);
  Analyzed shadowed = analyze(sources[1]);
  // The import and the parameter of f are two symbols, so there is no sole one. The two `var v` of
  // the same source share one symbol, and v therefore has an answer.
  EXPECT_EQ(shadowed.semantic.sole_symbol("css"), kNoId);
  EXPECT_EQ(shadowed.semantic.sole_symbol("v"), shadowed.symbol("v"));
  EXPECT_EQ(analyze(sources[2]).semantic.sole_symbol("css"), kNoId);
  EXPECT_EQ(analyze(sources[3]).semantic.sole_symbol("undeclared"), kNoId);
}

// Analyses on one thread reuse each other's buffers: nothing of one may show in the next.
TEST(Semantic, AnalysesInARowKeepNothingOfTheOneBefore) {
  std::string big;
  // Every line reads n0 in a block of its own: 400 symbols, 400 globals and 400 references to n0,
  // far more than the small program needs.
  for (int i = 0; i < 400; ++i) big += "const n" + std::to_string(i) + " = g" + std::to_string(i) + "; { n0; }\n";
  const std::string_view small = "let a = b, c = d, e = f; a; e;";
  auto check_small = [&](const Analyzed& s) {
    EXPECT_EQ(s.semantic.symbol_count(), 3u);
    EXPECT_EQ(s.semantic.scope_count(), 1u);
    EXPECT_EQ(s.semantic.reference_count(), 5u);
    EXPECT_EQ(s.ref_starts(s.symbol("a")), std::vector<uint32_t>{pos(small, "a;")});
    EXPECT_EQ(s.ref_starts(s.symbol("e")), std::vector<uint32_t>{pos(small, "e;")});
    EXPECT_THAT(s.globals(), ElementsAre("b", "d", "f"));
    // The declarators are numbered a = 0, c = 1, e = 2.
    EXPECT_EQ(s.semantic.lookup(0, "c"), 1u);
    // No name of the big file is known here.
    for (int i = 0; i < 400; ++i) {
      // Asks for both the names that the big program declared and the ones it only used; either
      // kind could linger in a name table that was not emptied.
      EXPECT_EQ(s.semantic.find_binding(0, "n" + std::to_string(i)), kNoId) << i;
      EXPECT_EQ(s.semantic.lookup(0, "g" + std::to_string(i)), kNoId) << i;
    }
  };
  {
    // The inner braces end this analysis before the next one starts, so that its buffers are free
    // to be taken over.
    Analyzed first = analyze(big);
    ASSERT_EQ(first.semantic.symbol_count(), 400u);
    EXPECT_EQ(first.semantic.unresolved().size(), 400u);
  }
  Analyzed second = analyze(small);
  check_small(second);
  // Another analysis while the last one still lives.
  Analyzed third = analyze(big);
  EXPECT_EQ(third.ref_starts(third.symbol("n0")).size(), 400u);
  EXPECT_EQ(third.semantic.lookup(0, "n399"), 399u);
  // Checked again after the third analysis: one that is still alive must keep its own buffers
  // while another is made.
  check_small(second);
}

// A file with more scopes, symbols and references than the one before left
// room for: declarations, reads and redeclaring writes on both sides of the
// point where the room runs out.
TEST(Semantic, ScopesSymbolsAndReferencesPastTheRoomOfTheFileBeforeKeepTheirNumbers) {
  { Analyzed before = analyze("let a = 1; a;"); }
  std::string text;
  // Line i declares u<i> in its own block. The `var v` pair repeats on every line, so after the
  // first declaration only redeclaring writes are added.
  for (int i = 0; i < 300; ++i) text += "var v = 1; var v = w; { let u" + std::to_string(i) + " = v; }\n";
  const Analyzed a = analyze(text);
  const Semantic& s = a.semantic;
  ASSERT_EQ(s.symbol_count(), 301u);
  ASSERT_EQ(s.scope_count(), 301u);
  for (uint32_t i = 0; i < s.symbol_count(); ++i) {
    EXPECT_EQ(s.symbol(i).binding->semantic_id, i) << i;
    EXPECT_EQ(s.symbol(i).name, i == 0 ? "v" : "u" + std::to_string(i - 1)) << i;
    // Each block holds its own `u`, and only it.
    EXPECT_EQ(s.symbol(i).scope, i) << i;
    if (i > 0) {
      EXPECT_EQ(s.scope(i).parent, 0u) << i;
      EXPECT_EQ(s.lookup(i, "u" + std::to_string(i - 1)), i) << i;
      // The name belongs to a neighbouring block: in scope 1 it asks for u1, which lives in scope
      // 2, and in scope 300 the remainder wraps round to u0.
      EXPECT_EQ(s.lookup(i, "u" + std::to_string(i % 300)), kNoId) << i;
    }
  }
  // The 300 lines give 300 reads of w, 300 reads of v, 300 writes by `var v = w` and 299 by `var v
  // = 1`, as the very first one declares v.
  ASSERT_EQ(s.reference_count(), 1199u);
  const uint32_t v = s.find_binding(0, "v");
  ASSERT_EQ(v, 0u);
  EXPECT_TRUE(s.is_written(v));
  EXPECT_FALSE(s.is_written(1));
  uint32_t writes = 0;
  for (uint32_t i = 0; i < s.reference_count(); ++i) {
    const Reference& r = s.reference(i);
    EXPECT_EQ(s.reference_symbol(i), r.symbol) << i;
    // A redeclaring write is recorded on the binding identifier, whose id slot holds the symbol's
    // id. Only the other references can be checked for carrying their own reference id.
    if (r.node->kind == NodeKind::BindingIdentifier) {
      ++writes;
      EXPECT_TRUE(r.is_write()) << i;
      EXPECT_EQ(r.symbol, v) << i;
    } else {
      EXPECT_EQ(r.node->semantic_id, i) << i;
      EXPECT_EQ(r.symbol, r.node->name == "v" ? v : kNoId) << i;
    }
  }
  // Every `var v = ...` after the first writes v; the first one declares it.
  EXPECT_EQ(writes, 599u);
  EXPECT_THAT(a.globals(), ElementsAre("w"));
}

}  // namespace
}  // namespace korvo::js
