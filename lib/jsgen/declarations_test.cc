/*
 * Table-driven checks of isolated_declarations, which turns TypeScript text into declaration text
 * plus a list of errors. The first test feeds whole modules through it and compares the output
 * exactly, newlines included, while expecting no errors. The second covers input that cannot be
 * declared from its text alone, matching parts of the messages, and checks that a parse error
 * still leaves earlier declarations in the output.
 */
#include "lib/jsgen/declarations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace korvo::jsgen {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// One row of the table: a module's source and the exact declaration text expected for it.
struct Case {
  const char* typescript;
  const char* declarations;
};

// The rows also fix what is left out: the unexported type Hidden and the unused import of b
// vanish, while the unexported keys is declared because the type of normalize refers to it through
// typeof.
TEST(IsolatedDeclarations, FromAnnotationsAndPlainValues) {
  const Case cases[] = {
      {"export function f<T>(a: T, b = 1, ...c: string[]): T { return a }",
       "export declare function f<T>(a: T, b?: number, ...c: string[]): T;"},
      {"export const a = 'x', b = 2\nexport let c = 'y'",
       "export declare const a: 'x';\nexport declare const b: 2;\nexport declare let c: string;"},
      {"export const list = ['a', 'b'] as const", "export declare const list: readonly ['a', 'b'];"},
      {"export const o = { a: 1, b: 'x', m(v: string): number { return 1 } }",
       "export declare const o: { a: number; b: string; m(v: string): number };"},
      {"const keys = ['htmlSize', 'htmlWidth']\nconst convert = (key: string): string => key\n"
       "export const normalize = /* @__PURE__ */ Object.assign((props: Record<string, any>): Record<string, any> => props, { keys })",
       "declare const keys: string[];\n"
       "export declare const normalize: ((props: Record<string, any>) => Record<string, any>) & { keys: typeof keys };"},
      {"/** Doc. */\nexport interface I { a: string }\ntype Hidden = 1\nexport type T = I | 2",
       "/** Doc. */\nexport interface I { a: string }\nexport type T = I | 2"},
      {"import type { A } from './a'\nimport { b } from './b'\nexport const v: A = b",
       "import type { A } from './a'\nexport declare const v: A;"},
      {"export class K<T> extends Base { private x = 1; static y: string = 'a'; constructor(a: number) { super() } "
       "get z(): number { return 1 } m(a: T): void {} #p = 1 }",
       "export declare class K<T> extends Base {\n  private x;\n  static y: string;\n  constructor(a: number);\n"
       "  get z(): number;\n  m(a: T): void;\n  #private;\n}"},
      {"export function o(a: string): string\nexport function o(a: number): number\nexport function o(a: any): any { return a }",
       "export declare function o(a: string): string;\nexport declare function o(a: number): number;"},
      {"export default function (a: number): number { return a }", "export default function(a: number): number;"},
      {"export * from './x'\nexport { a as b } from './y'", "export * from './x'\nexport { a as b } from './y'"},
  };
  // Rows have no names, so the source is streamed into each failure message; EXPECT lets later
  // rows run after a mismatch.
  for (const Case& c : cases) {
    const Declarations out = isolated_declarations(c.typescript);
    EXPECT_THAT(out.errors, IsEmpty()) << c.typescript;
    EXPECT_EQ(out.text, c.declarations) << c.typescript;
  }
}

TEST(IsolatedDeclarations, WhatCannotBeDeclaredIsAnError) {
  // ElementsAre fixes both number and order: the parameter is reported before the return type.
  EXPECT_THAT(isolated_declarations("export function f(a) { return a }").errors,
              ElementsAre(HasSubstr("a parameter of `f` needs a type annotation"),
                          HasSubstr("`f` needs a return type annotation")));
  // The type of a call result is not visible in the text, so the constant needs an annotation.
  EXPECT_THAT(isolated_declarations("export const v = compute()").errors,
              ElementsAre(HasSubstr("`v` needs a type annotation")));
  // The second line does not parse, yet the declaration of a before it must survive.
  const Declarations broken = isolated_declarations("export const a: number = 1\nexport function (");
  EXPECT_FALSE(broken.errors.empty());
  EXPECT_THAT(broken.text, HasSubstr("export declare const a: number;"));
}

}  // namespace
}  // namespace korvo::jsgen
