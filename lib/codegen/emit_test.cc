/*
 * Builds small code modules by hand, prints them with the functions of emit.h and compares the
 * result with literal text, so a changed space or line break in the printer fails a test here. The
 * larger tests go through push_module_files and look at paths, order and contents of the files it
 * appends. The others call one printing function directly with a single import, expression,
 * statement or type. The cases share no state: each test builds its own modules, and sample_module
 * returns a fresh copy per call.
 */
#include "lib/codegen/emit.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvo::codegen {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the order in which the files were appended, so ElementsAre also checks that the JavaScript
// file comes before its declaration file.
std::vector<std::string> paths_of(const ArtifactFiles& files) {
  std::vector<std::string> out;
  for (const GeneratedFile& file : files.files) out.push_back(file.path);
  return out;
}

// Prints under the fixed stem css/x with a fixed key mask, which the file name test compares
// against. Problems stay in the returned value, and most callers look at the files only.
ArtifactFiles files_of(const CodeModule& module, OutExtension extension, bool force = false) {
  ArtifactFiles out;
  push_module_files(out, "css/x", module, extension, force, ChangeKeySet::mask(0x3));
  return out;
}

// An empty type or value leaves that field of the item unset instead of storing an empty raw text,
// so a test can ask for a constant without an annotation.
CodeItem constant(ItemVisibility visibility, std::string name, std::string type, std::string value) {
  ConstItem item;
  item.name = std::move(name);
  if (!type.empty()) item.type = CodeType::raw(std::move(type));
  if (!value.empty()) item.value = CodeExpr::raw(std::move(value));
  item.exported = true;
  return {visibility, std::move(item)};
}

// A module of every kind of piece, as each output sees it.
CodeModule sample_module() {
  // Holds one value import, one type import with a name nothing uses, and items of different
  // visibilities, so that the three outputs must differ. The casts written as "as string" and "as
  // number" are there to be erased from the JavaScript.
  CodeModule module;
  module.imports.push_back(named_import_2("memo", "toHash", "../helpers"));
  module.imports.push_back(type_import_2("Used", "Unused", "../types/system"));
  module.items.push_back(CodeItem::raw(ItemVisibility::kTypes, "export type Local = Used"));
  module.items.push_back(constant(ItemVisibility::kBoth, "hashed", "string", "toHash('a' as string)"));
  // The body is given without braces or indentation, which the printer adds. The third value of
  // the second parameter makes it optional, hence "y?: number" in TypeScript and plain "y" in
  // JavaScript.
  FunctionItem f = function_item("twice", {{"x", "number"}, {"y", "number", true}}, "number", "return x * 2 as number");
  f.type_params = {"T extends string"};
  module.items.push_back({ItemVisibility::kBoth, std::move(f)});
  module.items.push_back(CodeItem::reexport_all("./a"));
  module.items.push_back(CodeItem::reexport(ItemVisibility::kTypes, ReExportKind::kTypeNamed, {"A", "B as C"}, "./b"));
  return module;
}

TEST(ModulePrinter, EachOutputTakesItsItemsAndImports) {
  const CodeModule module = sample_module();
  // TypeScript output prunes nothing: Unused and memo stay in their import lines although no item
  // names them.
  EXPECT_EQ(print_module(module, OutputKind::kTs, false, OutExtension::kTs),
            "import { memo, toHash } from '../helpers';\n"
            "import type { Used, Unused } from '../types/system';\n\n"
            "export type Local = Used\n\n"
            "export const hashed: string = toHash('a' as string)\n\n"
            "export function twice<T extends string>(x: number, y?: number): number {\n  return x * 2 as number\n}\n\n"
            "export * from './a';\n"
            "export type { A, B as C } from './b';");
  // The JavaScript text loses the whole type import, the items visible to types only, the type
  // parameters and the casts. The value import keeps memo although nothing calls it, so runtime
  // imports are not pruned by use.
  EXPECT_EQ(print_module(module, OutputKind::kJs, false, OutExtension::kJs),
            "import { memo, toHash } from '../helpers';\n\n"
            "export const hashed = toHash('a')\n\n"
            "export function twice(x, y) {\n  return x * 2\n}\n\n"
            "export * from './a';");
  // Declarations keep only the type imports that a declaration names.
  EXPECT_EQ(print_module(module, OutputKind::kDts, false, OutExtension::kJs),
            "import type { Used } from '../types/system';\n\n"
            "export type Local = Used\n\n"
            "export declare const hashed: string;\n\n"
            "export declare function twice<T extends string>(x: number, y?: number): number;\n\n"
            "export * from './a';\n"
            "export { A, B as C } from './b';");
}

// Forcing import extensions changes a file name in one case only: the declarations of an mjs
// module go from d.ts to d.mts. The module's own file keeps its name either way.
TEST(ModulePrinter, FileNamesFollowTheOutputExtension) {
  const CodeModule module = sample_module();
  EXPECT_THAT(paths_of(files_of(module, OutExtension::kTs)), ElementsAre("css/x.ts"));
  EXPECT_THAT(paths_of(files_of(module, OutExtension::kTs, true)), ElementsAre("css/x.ts"));
  EXPECT_THAT(paths_of(files_of(module, OutExtension::kJs)), ElementsAre("css/x.js", "css/x.d.ts"));
  EXPECT_THAT(paths_of(files_of(module, OutExtension::kJs, true)), ElementsAre("css/x.js", "css/x.d.ts"));
  EXPECT_THAT(paths_of(files_of(module, OutExtension::kMjs)), ElementsAre("css/x.mjs", "css/x.d.ts"));
  EXPECT_THAT(paths_of(files_of(module, OutExtension::kMjs, true)), ElementsAre("css/x.mjs", "css/x.d.mts"));
  // Looping over a member of the returned temporary is sound, because binding the range to that
  // member keeps the whole ArtifactFiles alive until the loop ends.
  for (const GeneratedFile& file : files_of(module, OutExtension::kJs).files) {
    EXPECT_EQ(file.dependencies, ChangeKeySet::mask(0x3));
  }
}

// The forced extension is that of the output, so the same source './a' becomes './a.mjs' for mjs
// and would become './a.ts' for ts. Declarations use the runtime extension too, .mjs and not
// .d.mts.
TEST(ModulePrinter, ForcedExtensionsReachRelativeSourcesOnly) {
  const CodeModule module = sample_module();
  const ArtifactFiles mjs = files_of(module, OutExtension::kMjs, true);
  EXPECT_THAT(mjs.files[0].code, ::testing::StartsWith("import { memo, toHash } from '../helpers.mjs';"));
  EXPECT_THAT(mjs.files[0].code, ::testing::HasSubstr("export * from './a.mjs';"));
  EXPECT_THAT(mjs.files[1].code, ::testing::StartsWith("import type { Used } from '../types/system.mjs';"));
  EXPECT_THAT(mjs.files[1].code, ::testing::HasSubstr("export { A, B as C } from './b.mjs';"));
  const ArtifactFiles ts = files_of(module, OutExtension::kTs, true);
  EXPECT_THAT(ts.files[0].code, ::testing::HasSubstr("from '../types/system.ts';"));
  // A package name has no leading dot and is left as it is, even when extensions are forced.
  EXPECT_EQ(print_module_reference("pkg/css", false, OutputKind::kJs, true, OutExtension::kJs), "pkg/css");
  // A type-only reference in JavaScript output gets no extension, while the declaration file above
  // does put one on its type import.
  EXPECT_EQ(print_module_reference("./a", true, OutputKind::kJs, true, OutExtension::kJs), "./a");
  // The extension is appended without looking for one that is already there, so module sources
  // have to be written bare.
  EXPECT_EQ(print_module_reference("./a.js", false, OutputKind::kJs, true, OutExtension::kJs), "./a.js.js");
}

TEST(ModulePrinter, EmptyOutputsMakeNoFileExceptTypeScript) {
  CodeModule empty;
  EXPECT_THAT(paths_of(files_of(empty, OutExtension::kJs)), IsEmpty());
  ASSERT_THAT(paths_of(files_of(empty, OutExtension::kTs)), ElementsAre("css/x.ts"));
  EXPECT_EQ(files_of(empty, OutExtension::kTs).files[0].code, "");

  // The header brings its own line break, which remains even when no item follows it.
  CodeModule header_only;
  header_only.ts_header = "// @ts-nocheck";
  EXPECT_EQ(files_of(header_only, OutExtension::kTs).files[0].code, "// @ts-nocheck\n");

  // A type import adds nothing to the JavaScript text, so that text is empty and only the
  // declaration file is made.
  CodeModule types_only;
  types_only.imports.push_back(type_import_1("A", "./a"));
  types_only.items.push_back(CodeItem::raw(ItemVisibility::kTypes, "export type B = A"));
  EXPECT_THAT(paths_of(files_of(types_only, OutExtension::kJs)), ElementsAre("css/x.d.ts"));

  // The mirror case: the declarations skip the runtime item and the value import, which leaves
  // them empty.
  CodeModule runtime_only;
  runtime_only.imports.push_back(named_import_1("a", "./a"));
  runtime_only.items.push_back(CodeItem::raw(ItemVisibility::kRuntime, "export const b = a"));
  EXPECT_THAT(paths_of(files_of(runtime_only, OutExtension::kJs)), ElementsAre("css/x.js"));

  // A directive alone is no module.
  CodeModule directive_only;
  // The directive does not count as content. Were it printed first and the emptiness tested
  // afterwards, a module of types alone would get a JavaScript file holding nothing but "use
  // client".
  directive_only.directive = "use client";
  directive_only.items.push_back(CodeItem::raw(ItemVisibility::kTypes, "export type B = 1"));
  const ArtifactFiles files = files_of(directive_only, OutExtension::kJs);
  EXPECT_THAT(paths_of(files), ElementsAre("css/x.d.ts"));
  EXPECT_EQ(files.files[0].code, "export type B = 1");
}

// The header comes first, then the directive, then an empty line and the items. JavaScript leaves
// out the header, and declarations leave out both, so their text starts with the first item.
TEST(ModulePrinter, DirectiveAndHeaderStandAboveTheText) {
  CodeModule module;
  module.directive = "use client";
  module.ts_header = "// @ts-nocheck";
  module.items.push_back(CodeItem::raw(ItemVisibility::kBoth, "export const a = 1"));
  EXPECT_EQ(files_of(module, OutExtension::kTs).files[0].code, "// @ts-nocheck\n\"use client\";\n\nexport const a = 1");
  const ArtifactFiles js = files_of(module, OutExtension::kJs);
  EXPECT_EQ(js.files[0].code, "\"use client\";\n\nexport const a = 1");
  EXPECT_EQ(js.files[1].code, "export const a = 1");
}

TEST(ModulePrinter, TypeAliasesAndInterfaces) {
  // A union puts each member on its own line behind a bar. The later lines of a member that spans
  // several lines move four spaces to the right, so "  b: 1" ends up with six spaces before it.
  TypeAliasItem u{
      "U", std::nullopt, {}, TypeUnion{{CodeType::string_literal("a"), CodeType::raw("{\n  b: 1\n}")}}, true};
  TypeAliasItem x{"X",
                  std::nullopt,
                  {"T"},
                  TypeIntersection{{CodeType::reference("A", {CodeType::raw("T")}), CodeType::raw("B")}},
                  false};
  TypeAliasItem other{"O", std::nullopt, {}, TypeArray{CodeType{TypeBoolean{}}}, false};
  InterfaceItem i;
  i.name = "I";
  i.extends = {CodeType::reference("Base")};
  // The empty second text of the JsDoc still prints a bare @deprecated tag; only an unset value
  // omits the tag. The flag after the key makes the member optional.
  i.members.push_back(CodeMember{JsDoc{"The key.", "", "1"}, KeyQuoted{"my-key"}, true, CodeType{TypeNull{}}});
  i.members.push_back(CodeMember{std::nullopt, KeyMapped{"K", CodeType::raw("Keys")}, false, CodeType{TypeUnknown{}}});
  CodeModule module;
  module.items = {{ItemVisibility::kBoth, u},
                  {ItemVisibility::kBoth, x},
                  {ItemVisibility::kBoth, other},
                  {ItemVisibility::kTypes, i},
                  {ItemVisibility::kTypes, InterfaceItem{"Empty", std::nullopt, {}, {}, {}, false}}};
  EXPECT_EQ(print_module(module, OutputKind::kTs, false, OutExtension::kTs),
            "export type U =\n  | \"a\"\n  | {\n      b: 1\n    }\n\n"
            "type X<T> = A<T> & B\n\n"
            "type O = Array<boolean>;\n\n"
            "interface I extends Base {\n"
            "  /**\n   * The key.\n   * @deprecated\n   * @default 1\n   */\n"
            "  \"my-key\"?: null\n"
            "  [K in Keys]: unknown\n}\n\n"
            "interface Empty {}");
}

TEST(ModulePrinter, ExpressionsAndStatements) {
  std::vector<ObjectProp> props;
  // The quote and the line break inside the string must come out as escapes, otherwise the printed
  // literal would end early or run over two lines.
  props.push_back(ObjectProp{PropKeyValue{"a", CodeExpr::string("x\"y\n")}});
  props.push_back(ObjectProp{PropShorthand{"b"}});
  props.push_back(ObjectProp{PropSpread{"rest"}});
  props.push_back(ObjectProp{PropMethod{"m", {CodeParam{"v", CodeType::raw("string"), false}}, {}}});
  EXPECT_EQ(print_expr(ExprObject{props}), "{ a: \"x\\\"y\\n\", b, ...rest, m(v: string) {} }");
  EXPECT_EQ(print_expr(ExprObject{}), "{}");
  EXPECT_EQ(print_expr(
                CodeExpr::call(CodeExpr::member(CodeExpr::raw("a"), "b"), {CodeExpr::null(), CodeExpr::boolean(true)})),
            "a.b(null, true)");
  EXPECT_EQ(print_expr(ExprArrow{{CodeParam{"x", {}, true}}, CodeExpr::undefined()}), "(x) => undefined");
  EXPECT_EQ(print_expr(ExprJsx{"div",
                               {JsxAttr{JsxFlag{"hidden"}}, JsxAttr{JsxExprAttr{"id", CodeExpr::string("a")}},
                                JsxAttr{JsxSpreadAttr{"props"}}},
                               {},
                               true}),
            "<div hidden id={\"a\"} {...props} />");
  // Children are printed as they stand, without added braces, so an expression child has to bring
  // its own.
  EXPECT_EQ(print_expr(ExprJsx{JsxMemberTag{"Ctx", "Provider"}, {}, {CodeExpr::raw("{children}")}, false}),
            "<Ctx.Provider>{children}</Ctx.Provider>");
  // The raw statement spans three lines and each is indented by two more spaces, which keeps its
  // inner line nested: "  g()" becomes "    g()".
  CodeBlock block{{CodeStmt{StmtConst{"a", CodeExpr::raw("1")}},
                   CodeStmt{StmtDestructure{{"b", "c"}, CodeExpr::raw("d")}}, CodeStmt{StmtExpr{CodeExpr::raw("f()")}},
                   CodeStmt{StmtRaw{"if (a) {\n  g()\n}"}}, CodeStmt{StmtReturn{CodeExpr::raw("a")}}}};
  EXPECT_EQ(print_block_body(block),
            "{\n  const a = 1\n  const [b, c] = d\n  f()\n  if (a) {\n    g()\n  }\n  return a\n}");
  EXPECT_EQ(print_jsdoc(JsDoc{}), "/**\n */");
  // The comment end inside the description is broken up with a backslash, since it would close the
  // block and spill the rest into the code. Its line break becomes a space, so the description
  // stays on one line.
  EXPECT_EQ(print_jsdoc(JsDoc{"ends */ here\nand goes on", "old", std::nullopt}),
            "/**\n * ends *\\/ here and goes on\n * @deprecated old\n */");
}

// The final line break is dropped along with the carriage return, and the empty line in the middle
// gets no trailing spaces.
TEST(ModulePrinter, IndentBlockDropsCarriageReturnsAndKeepsEmptyLines) {
  EXPECT_EQ(indent_block("a\r\n\nb\n"), "  a\n\n  b");
  EXPECT_EQ(indent_block(""), "");
}

TEST(ImportPruning, WholeWordsOnly) {
  // In the texts A touches x or an underscore, and C touches a dollar sign or an underscore. Those
  // are identifier characters, so neither counts as used. B matches between parentheses and $D
  // before a space. The second import loses its only name and disappears as a whole.
  const std::vector<CodeImport> imports = {type_import_4("A", "B", "C", "$D", "./t"), type_import_1("E", "./e")};
  const std::vector<CodeImport> pruned = prune_unused_imports(imports, {"xA Bx A_ (B)", "$D ", "C$ _C"});
  ASSERT_EQ(pruned.size(), 1u);
  ASSERT_EQ(pruned[0].names.size(), 2u);
  EXPECT_EQ(import_local_name(pruned[0].names[0]), "B");
  EXPECT_EQ(import_local_name(pruned[0].names[1]), "$D");
}

TEST(ImportPrinting, ClausesAndEscapedSources) {
  CodeImport mixed{{ImportAliased{"a", "b"}, ImportNamespace{"ns"}}, "./m", false};
  EXPECT_EQ(print_import(mixed, OutputKind::kTs, false, OutExtension::kTs), "import { a as b, * as ns } from './m';");
  CodeImport ns{{ImportNamespace{"all"}}, "m", true};
  EXPECT_EQ(print_import(ns, OutputKind::kTs, false, OutExtension::kTs), "import type * as all from 'm';");
  // The word "type" is not valid in JavaScript, so it is dropped here and the import still prints.
  // Leaving type imports out of a JavaScript module is therefore decided by print_module and not
  // by print_import.
  EXPECT_EQ(print_import(ns, OutputKind::kJs, false, OutExtension::kTs), "import * as all from 'm';");
  EXPECT_EQ(print_import(CodeImport{{}, "m", false}, OutputKind::kTs, false, OutExtension::kTs),
            "import {  } from 'm';");
  // A caller's path with quotes, backslashes or line breaks stays one literal.
  CodeImport hostile{{ImportNamed{"a"}}, "x';\nalert(1);//\\", false};
  EXPECT_EQ(print_import(hostile, OutputKind::kJs, false, OutExtension::kJs),
            "import { a } from 'x\\';\\nalert(1);//\\\\';");
}

TEST(ModulePrinter, TextThatDoesNotParseIsReported) {
  CodeModule module;
  module.items.push_back(CodeItem::raw(ItemVisibility::kBoth, "export const a: = 1"));
  module.items.push_back(CodeItem::ts_source(ItemVisibility::kBoth, "export function f(: number {"));
  ArtifactFiles out;
  push_module_files(out, "helpers", module, OutExtension::kJs, false, {});
  // Asserted rather than expected, because the lines below index into the list and must not run
  // when it is shorter. The printing functions take no stem, so push_module_files is what puts
  // "helpers: " before each message.
  ASSERT_EQ(out.problems.size(), 3u);
  EXPECT_THAT(out.problems[0], ::testing::StartsWith("helpers: its TypeScript does not parse"));
  EXPECT_THAT(out.problems[2], ::testing::StartsWith("helpers: its declarations cannot be written"));
}

// A ts_source item has its declarations derived from its code: the body goes, and so does the
// constant keys, which is not exported. A raw item, by contrast, appears in the declarations as it
// was written.
TEST(ModulePrinter, TsSourceDeclarationsComeFromTheEmitter) {
  CodeModule module;
  module.items.push_back(CodeItem::ts_source(
      ItemVisibility::kBoth,
      "const keys = ['a', 'b']\nexport function pick(key: string): boolean {\n  return keys.includes(key)\n}"));
  EXPECT_EQ(print_module(module, OutputKind::kDts, false, OutExtension::kJs),
            "export declare function pick(key: string): boolean;");
  EXPECT_EQ(print_module(module, OutputKind::kJs, false, OutExtension::kJs),
            "const keys = ['a', 'b']\nexport function pick(key) {\n  return keys.includes(key)\n}");
}

}  // namespace
}  // namespace korvo::codegen
