/*
 * Checks type erasure by exact text: a table pairs TypeScript inputs with the JavaScript expected
 * from them, and one loop runs every pair through erase_types. Where the result should stand as a
 * module, it is also parsed again as JavaScript, so an expected text that is itself not JavaScript
 * is caught too. The remaining tests cover assignment targets, the unchanged text and reason given
 * back for input that does not parse, and the byte ranges the two range helpers append. The cases
 * share no state.
 */
#include "lib/jsgen/ts_erase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/js/parser.h"

namespace korvo::jsgen {
namespace {

// A case without a third value is erased as module statements. Name a wrapper for text that is
// legal just as an expression or inside a function, such as a body with a return.
struct Case {
  const char* typescript;
  const char* javascript;
  EraseWrapper wrapper = EraseWrapper::kNone;
};

// Asks for plain JavaScript rather than TypeScript, so a type annotation left behind makes the
// parse fail.
bool parses_as_javascript(const std::string& text) {
  return js::parse(text, js::SourceType::javascript(js::ModuleKind::Module, false)).ok();
}

TEST(TsErase, DeletesTypeSyntaxAndKeepsEverythingElse) {
  // Blanks in the expected texts count: cutting a class member leaves the blanks on both sides of
  // it, hence the two spaces in "class D {  n() {} }".
  const std::vector<Case> cases = {
      {"const a: number = 1", "const a = 1"},
      {"let b!: string", "let b"},
      {"function f(x?: number): void {}", "function f(x) {}"},
      {"function g(a: string = 'x', ...rest: number[]): string { return a }",
       "function g(a = 'x', ...rest) { return a }"},
      {"type T = string\nexport const c = 1", "export const c = 1"},
      {"/** doc */\ntype T = string\nexport const c = 1", "export const c = 1"},
      {"interface I { a: string }\n\n\nconst d = 2 // kept", "const d = 2 // kept"},
      {"import { type A, b } from 'm'", "import { b } from 'm'"},
      {"import { b, type A } from 'm'", "import { b } from 'm'"},
      {"import { type A } from 'm'\nimport 'n'", "import 'n'"},
      {"import type { A } from 'm'\nconst x = 1", "const x = 1"},
      {"export { type A, b }", "export { b }"},
      {"export type { A }\nexport { b }", "export { b }"},
      {"export type * from './t'\nexport * from './v'", "export * from './v'"},
      {"x as unknown as T", "x"},
      {"(y as any).z", "y.z"},
      {"(y).z", "(y).z"},
      {"value!", "value"},
      {"f<string>(x)", "f(x)"},
      {"new Map<string, number>()", "new Map()"},
      {"const h = <T,>(v: T): T => v", "const h = (v) => v"},
      {"const s = { a: 1 } satisfies Record<string, number>", "const s = { a: 1 }"},
      {"const t = <string>u", "const t = u"},
      {"declare const g: number\nconst k = g", "const k = g"},
      {"function o(a: string): void\nfunction o(a: any) {}", "function o(a) {}"},
      {"try { a() } catch (e: unknown) { b(e) }", "try { a() } catch (e) { b(e) }"},
      {"function w(this: Window, a: number) { return a }", "function w(a) { return a }"},
      {"class C<T> extends B<T> implements I<T>, J { private readonly x?: number = 1; declare y: string; m(): void {} }",
       "class C extends B { x = 1;  m() {} }"},
      {"abstract class D { abstract m(): void; n() {} }", "class D {  n() {} }"},
      {"function inner() { type L = number; const v: L = 1; return v }", "function inner() {  const v = 1; return v }"},
      {"enum E { A = 1 }", "enum E { A = 1 }"},
      {"{ a: 1 } as const", "{ a: 1 }", EraseWrapper::kExpression},
      {"{\n  const v: number = 1\n  return v as number\n}", "{\n  const v = 1\n  return v\n}",
       EraseWrapper::kFunctionBody},
      {"`é${x as string}` // ünï", "`é${x}` // ünï"},
  };
  for (const Case& c : cases) {
    const ErasedText erased = erase_types(c.typescript, c.wrapper);
    // The input is streamed into the message because every case shares these lines, and a failure
    // would otherwise not tell which one broke.
    EXPECT_TRUE(erased.ok()) << c.typescript << ": " << erased.error;
    EXPECT_EQ(erased.text, c.javascript) << c.typescript;
    // Wrapped cases are left out since their text is no module: a return outside a function does
    // not parse. The enum case is left out because an enum is kept, and it is not JavaScript.
    if (c.wrapper == EraseWrapper::kNone && std::string_view(c.javascript).find("enum") == std::string_view::npos) {
      EXPECT_TRUE(parses_as_javascript(erased.text)) << erased.text;
    }
  }
}

TEST(TsErase, AssignmentTargetsLoseTheirWrappersToo) {
  // The left side of an assignment is a target, not an ordinary expression, so "y!" here is a
  // different case from "value!" in the table.
  EXPECT_EQ(erase_ts_snippet("y! = 1", EraseWrapper::kNone), "y = 1");
  EXPECT_EQ(erase_ts_snippet("(z as any) = 1", EraseWrapper::kNone), "z = 1");
}

TEST(TsErase, TextThatDoesNotParseComesBackUnchangedWithTheReason) {
  // One text lacks the type after its colon, one holds JSX, and one ends in the middle of a
  // parameter list.
  for (const char* text : {"const a: = 1", "const j = <div />", "function ("}) {
    const ErasedText erased = erase_types(text, EraseWrapper::kNone);
    EXPECT_FALSE(erased.ok()) << text;
    EXPECT_EQ(erased.text, text);
    EXPECT_EQ(erase_ts_snippet(text, EraseWrapper::kNone), text);
  }
}

TEST(TsErase, ListItemsTakeTheirComma) {
  const std::string_view text = "{ a, b ,  c }";
  std::vector<ByteRange> ranges;
  erase_list_item(text, 2, 3, ranges);    // a: the comma after and the blank after it
  erase_list_item(text, 10, 11, ranges);  // c: the comma before it
  erase_list_item(text, 0, 1, ranges);    // at the start of the text
  ASSERT_EQ(ranges.size(), 3u);
  // Offsets in the text: a is at 2, its comma at 3, a blank at 4 and b at 5, so the range ends
  // where b starts.
  EXPECT_EQ(ranges[0], ByteRange(2, 5));
  // The comma before c is at 7 and c ends at 11; the two blanks between them go as well.
  EXPECT_EQ(ranges[1], ByteRange(7, 11));
  // No comma follows and nothing stands before offset 0, so the range is the element alone.
  EXPECT_EQ(ranges[2], ByteRange(0, 1));
}

TEST(TsErase, TokenSearchStaysOnCharacterBoundaries) {
  // The é takes two bytes, 1 and 2, which puts "?" at 3 and b at 4.
  const std::string_view text = "aé?b";
  std::vector<ByteRange> ranges;
  erase_token_at(text, 0, 5, '?', ranges);
  erase_token_at(text, 2, 5, '?', ranges);  // 2 is inside é
  erase_token_at(text, 4, 2, '?', ranges);  // start after end
  erase_token_at(text, 0, 2, '!', ranges);  // absent
  // Four calls leave one range: a bad start, a reversed range and an absent character append
  // nothing.
  ASSERT_EQ(ranges.size(), 1u);
  EXPECT_EQ(ranges[0], ByteRange(3, 4));
}

}  // namespace
}  // namespace korvo::jsgen
