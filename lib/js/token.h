// Token kinds of the lexer, with the keyword classification the parser needs.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvo::js {

// Reserved words come first, then contextual keywords (which are identifiers
// unless the grammar gives them a meaning), so both groups are range tests.
#define KORVO_JS_TOKENS(X)                                                                                          \
  X(EndOfFile, "end of file")                                                                                       \
  X(Identifier, "identifier")                                                                                       \
  X(PrivateName, "private name")                                                                                    \
  X(String, "string")                                                                                               \
  X(Number, "number")                                                                                               \
  X(BigInt, "BigInt")                                                                                               \
  X(RegExp, "regular expression")                                                                                   \
  X(NoSubstitutionTemplate, "template")                                                                             \
  X(TemplateHead, "template")                                                                                       \
  X(TemplateMiddle, "template")                                                                                     \
  X(TemplateTail, "template")                                                                                       \
  X(JsxText, "JSX text")                                                                                            \
  X(LBrace, "`{`")                                                                                                  \
  X(RBrace, "`}`")                                                                                                  \
  X(LParen, "`(`")                                                                                                  \
  X(RParen, "`)`")                                                                                                  \
  X(LBracket, "`[`")                                                                                                \
  X(RBracket, "`]`")                                                                                                \
  X(Dot, "`.`")                                                                                                     \
  X(Ellipsis, "`...`")                                                                                              \
  X(Semicolon, "`;`")                                                                                               \
  X(Comma, "`,`")                                                                                                   \
  X(Less, "`<`")                                                                                                    \
  X(Greater, "`>`")                                                                                                 \
  X(LessEq, "`<=`")                                                                                                 \
  X(GreaterEq, "`>=`")                                                                                              \
  X(Eq2, "`==`")                                                                                                    \
  X(NotEq, "`!=`")                                                                                                  \
  X(Eq3, "`===`")                                                                                                   \
  X(NotEq2, "`!==`")                                                                                                \
  X(Plus, "`+`")                                                                                                    \
  X(Minus, "`-`")                                                                                                   \
  X(Star, "`*`")                                                                                                    \
  X(Slash, "`/`")                                                                                                   \
  X(Percent, "`%`")                                                                                                 \
  X(Star2, "`**`")                                                                                                  \
  X(Plus2, "`++`")                                                                                                  \
  X(Minus2, "`--`")                                                                                                 \
  X(Shl, "`<<`")                                                                                                    \
  X(Shr, "`>>`")                                                                                                    \
  X(UShr, "`>>>`")                                                                                                  \
  X(Amp, "`&`")                                                                                                     \
  X(Pipe, "`|`")                                                                                                    \
  X(Caret, "`^`")                                                                                                   \
  X(Bang, "`!`")                                                                                                    \
  X(Tilde, "`~`")                                                                                                   \
  X(Amp2, "`&&`")                                                                                                   \
  X(Pipe2, "`||`")                                                                                                  \
  X(Question, "`?`")                                                                                                \
  X(Question2, "`??`")                                                                                              \
  X(QuestionDot, "`?.`")                                                                                            \
  X(Colon, "`:`")                                                                                                   \
  X(Eq, "`=`")                                                                                                      \
  X(PlusEq, "`+=`")                                                                                                 \
  X(MinusEq, "`-=`")                                                                                                \
  X(StarEq, "`*=`")                                                                                                 \
  X(SlashEq, "`/=`")                                                                                                \
  X(PercentEq, "`%=`")                                                                                              \
  X(Star2Eq, "`**=`")                                                                                               \
  X(ShlEq, "`<<=`")                                                                                                 \
  X(ShrEq, "`>>=`")                                                                                                 \
  X(UShrEq, "`>>>=`")                                                                                               \
  X(AmpEq, "`&=`")                                                                                                  \
  X(PipeEq, "`|=`")                                                                                                 \
  X(CaretEq, "`^=`")                                                                                                \
  X(Amp2Eq, "`&&=`")                                                                                                \
  X(Pipe2Eq, "`||=`")                                                                                               \
  X(Question2Eq, "`?\?=`")                                                                                          \
  X(Arrow, "`=>`")                                                                                                  \
  X(At, "`@`")                                                                                                      \
  /* reserved words */                                                                                              \
  X(Await, "await")                                                                                                 \
  X(Break, "break") X(Case, "case") X(Catch, "catch") X(Class, "class") X(Const, "const") X(Continue, "continue")   \
      X(Debugger, "debugger") X(Default, "default") X(Delete, "delete") X(Do, "do") X(Else, "else") X(Enum, "enum") \
          X(Export, "export") X(Extends, "extends") X(False, "false") X(Finally, "finally") X(For, "for")           \
              X(Function, "function") X(If, "if") X(Import, "import") X(In, "in") X(Instanceof, "instanceof")       \
                  X(New, "new") X(Null, "null") X(Return, "return") X(Super, "super") X(Switch, "switch")           \
                      X(This, "this") X(Throw, "throw") X(True, "true") X(Try, "try") X(Typeof, "typeof")           \
                          X(Var, "var") X(Void, "void") X(While, "while") X(With, "with")                           \
                              X(Yield, "yield") /* reserved only in strict code */                                  \
      X(Let, "let") X(Static, "static") X(Implements, "implements") X(Interface, "interface") X(Package, "package") \
          X(Private, "private") X(Protected, "protected") X(Public, "public") /* contextual */                      \
      X(Abstract, "abstract") X(Accessor, "accessor") X(Any, "any") X(As, "as") X(Assert, "assert")                 \
          X(Asserts, "asserts") X(Async, "async") X(BigIntKw, "bigint") X(BooleanKw, "boolean")                     \
              X(Constructor, "constructor") X(Declare, "declare") X(Defer, "defer") X(From, "from") X(Get, "get")   \
                  X(Global, "global") X(Infer, "infer") X(Intrinsic, "intrinsic") X(Is, "is") X(Keyof, "keyof")     \
                      X(Meta, "meta") X(Module, "module") X(Namespace, "namespace") X(Never, "never")               \
                          X(NumberKw, "number") X(ObjectKw, "object") X(Of, "of") X(Out, "out")                     \
                              X(Override, "override") X(Readonly, "readonly") X(Require, "require")                 \
                                  X(Satisfies, "satisfies") X(Set, "set") X(Source, "source") X(StringKw, "string") \
                                      X(SymbolKw, "symbol") X(Target, "target") X(Type, "type")                     \
                                          X(Undefined, "undefined") X(Unique, "unique") X(Unknown, "unknown")       \
                                              X(Using, "using")

// The order of the table is the order of the values, and the tests below depend on it: literals
// and template parts first, then punctuators from LBrace to At, then words from Await on. A kind
// put in the wrong group is misclassified without a compile error, so a new operator belongs
// between LBrace and At, and a new contextual keyword after Abstract. EndOfFile has the value 0,
// and the table has to stay within the 256 values of a uint8_t.
enum class Tok : uint8_t {
// Keeps the first column and drops the second, so that a row such as Dot turns into one enumerator
// and a comma. StringKw, NumberKw and BigIntKw need their suffix, since String, Number and BigInt
// already name the literal kinds and two enumerators cannot share a name.
#define KORVO_JS_TOK(name, text) name,
  // The comments inside the table turn into white space before the macro expands, and an
  // enumerator list may end in a comma, so the last row needs no special case. The helper macro is
  // undefined right after, which leaves its name free for another expansion of the table.
  KORVO_JS_TOKENS(KORVO_JS_TOK)
#undef KORVO_JS_TOK
};

// Takes a kind and not a Token, so the answer cannot quote the identifier or string at hand. Nor
// can the table's texts be mapped back to a kind: the four template kinds share one text.
// Punctuators carry backquotes in the table and keywords do not.
std::string_view token_description(Tok t);

// Open at the top: whatever is added after Await counts as a keyword, whichever of the three word
// groups it joins. True for contextual keywords as well, so a variable named `type` or `from`
// passes this test although the grammar treats it as a plain name.
inline bool is_keyword(Tok t) { return t >= Tok::Await; }
// Looks at the kind alone and knows nothing of the surrounding code. Both ends of the range are
// words that JavaScript accepts as names in some places: `await` in a script outside async
// functions, `yield` in sloppy code outside generators. A caller that allows those has to test for
// them before it rejects a name. `let` and `static` are not in this range.
inline bool is_reserved_word(Tok t) { return t >= Tok::Await && t <= Tok::Yield; }
// A group of its own between the other two: for Let through Public, is_reserved_word() and
// is_contextual_keyword() are both false while is_keyword() is true. The caller has to know
// whether the code is strict, since sloppy code may use these words as names.
inline bool is_strict_reserved_word(Tok t) { return t >= Tok::Let && t <= Tok::Public; }
// Runs to the end of the enumeration, so Abstract has to stay the first contextual keyword. These
// words arrive with their own kind even where they are used as names, so code that accepts a
// binding name and compares with Tok::Identifier alone would refuse a variable called `of` or
// `async`.
inline bool is_contextual_keyword(Tok t) { return t >= Tok::Abstract; }
// Anything that may stand where an IdentifierName is expected (property names).
inline bool is_identifier_name(Tok t) { return t == Tok::Identifier || t >= Tok::Await; }

// The keyword spelled by `name`, or Identifier.
Tok keyword_kind(std::string_view name);

// Whether a regular expression, rather than a division, may start right after
// a word, for scanners that read script text without parsing it: true after
// the keywords that an operand follows (`return`, `typeof`, `case`, `in`,
// `of`, ...); false after names, among them the other contextual keywords
// (`from / 2` divides), after the words that end an operand (`this`, `true`)
// and after the keywords that a name, a bracket or a block follows.
bool regex_may_follow(Tok word);
// A word that is no keyword becomes Identifier, which gives false: in `total / 2` the slash
// divides, while in `return /a/` it opens a pattern. The answer rests on the word alone. After a
// dot even `return` is a property name, as in `a.return / 2`, so the caller has to deal with
// member names before asking.
inline bool regex_may_follow_word(std::string_view word) { return regex_may_follow(keyword_kind(word)); }

// The kinds whose Token::raw means something: anywhere else it is stale or empty.
inline bool carries_raw(Tok t) {
  // For `/a+/gi` the value is `a+` and raw is `gi`. The range covers the four template kinds,
  // which therefore have to stay next to each other in the table. String is left out, so the
  // spelling of a string literal, quotes and escapes included, has to be taken from the source
  // text and not from raw.
  return t == Tok::RegExp || (t >= Tok::NoSubstitutionTemplate && t <= Tok::TemplateTail) || t == Tok::JsxText;
}
// Punctuators and operators, whose Token::value is stale or empty.
inline bool is_punctuator(Tok t) { return t >= Tok::LBrace && t <= Tok::At; }

// Holds views and owns no characters, so copying a Token is cheap but the text behind value and
// raw has to outlive each copy. Look at kind before reading either view: a view may still hold
// what an earlier token left there, and nothing in the field itself shows that.
struct Token {
  // A Token that nothing has filled in reads as the end of the input, so a loop that runs until
  // EndOfFile ends on it at once.
  Tok kind = Tok::EndOfFile;
  // No kind stands for a line break, so this flag is what is left of one. The grammar needs it for
  // automatic semicolons and for the places where a break is forbidden: `return` followed by a new
  // line returns nothing, and `++` on a new line belongs to the operand after it.
  bool newline_before = false;
  bool escaped = false;          // an identifier or keyword written with \u escapes
  // Recorded instead of being settled on the spot, because strictness can be found out late: in a
  // function that starts with the string `"\07"` followed by `"use strict"`, the directive makes
  // the string before it an error.
  bool legacy_octal = false;     // legacy octal number or escape, forbidden in strict code
  // Not an error in itself. A tagged template may contain a malformed escape, and its tag function
  // then receives undefined as the cooked text, while an untagged template may not. Test this
  // before using value as the cooked text.
  bool invalid_escape = false;   // a template part whose cooked value does not exist
  bool lone_surrogates = false;  // a string whose value holds lone surrogates
  // Positions take 32 bits, which bounds the size of a source that can be addressed.
  uint32_t start = 0;
  uint32_t end = 0;
  // Identifier name, string value, template cooked text, regex pattern, JSX
  // text value; nothing for a punctuator (is_punctuator()).
  std::string_view value;
  // Template raw text, regex flags, JSX text as written; only for the kinds
  // carries_raw() names.
  std::string_view raw;
  // A double, like the language's own numbers, so integers beyond 2 to the 53rd are rounded:
  // 9007199254740993 becomes 9007199254740992. The exact value of a large BigInt therefore cannot
  // be held here.
  double number = 0;
};

}  // namespace korvo::js
