/*
 * Maps token kinds to their descriptive text, tells whether a slash after a given word starts a
 * regular expression, and turns the spelling of a name into its keyword kind. The pieces meet in
 * Tok: keyword_kind produces a kind from source text, and that kind can then be handed to
 * regex_may_follow or token_description. The functions keep no state between calls and allocate
 * nothing, so they can be called in any order. The token list macro and the Tok values must stay
 * in step, because descriptions are found by position.
 */
#include "lib/js/token.h"

#include <cstring>

namespace korvo::js {
namespace {

// Expands the token list once, keeping the text of each entry and dropping its name. Position is
// the only link to a kind: the third entry describes the Tok whose value is 2. Tok values
// therefore have to run from zero in list order, without gaps, or descriptions shift onto the
// wrong tokens. The helper macro is undefined straight after, so its name can be reused for
// another expansion.
constexpr std::string_view kDescriptions[] = {
#define KORVO_JS_TOK(name, text) text,
    KORVO_JS_TOKENS(KORVO_JS_TOK)
#undef KORVO_JS_TOK
};

}  // namespace

// Uses the numeric value of the kind as an index with no bounds check, so t has to be a kind that
// has an entry in the list. The returned view points at constant data and stays valid for the
// whole run of the program.
std::string_view token_description(Tok t) { return kDescriptions[static_cast<size_t>(t)]; }

// Settles the slash ambiguity of JavaScript after a word: in `return /x/g` the slash opens a
// regular expression, while in `this / 2` it divides. The words listed leave an expression still
// to come, so a division cannot follow them. The answer rests on the kind alone, with no view of
// the surrounding syntax. A new keyword that takes an expression directly after it has to be added
// here, or it gets the division answer.
bool regex_may_follow(Tok word) {
  switch (word) {
    case Tok::Await:
    case Tok::Case:
    // Needed for `export default /x/`, where the exported expression comes directly after the
    // word.
    case Tok::Default:
    case Tok::Delete:
    // After do and else a statement begins, and a statement may itself start with a regular
    // expression, as in `else /x/.test(s)`.
    case Tok::Do:
    case Tok::Else:
    case Tok::Extends:
    case Tok::In:
    case Tok::Instanceof:
    case Tok::New:
    case Tok::Of:
    case Tok::Return:
    case Tok::Throw:
    case Tok::Typeof:
    case Tok::Void:
    case Tok::Yield: return true;
    // Covers plain identifiers and words that are complete values, such as this, super, null and
    // true, after which a slash divides. It also takes in if and while, whose next token is a
    // parenthesis, and any kind that is not a word at all.
    default: return false;
  }
}

// Returns the keyword kind for an exact, case-sensitive match of the whole name, and
// Tok::Identifier for everything else. For example, "typeof" has size 6 and starts with t, so it
// is compared with "typeof" and matches at once; "tuples" takes the same branch, fails against
// "typeof" and "target", and comes back as an identifier. Contextual words such as type, of and
// get receive their own kinds too, so code expecting a name must accept those kinds as well as
// Tok::Identifier.
Tok keyword_kind(std::string_view name) {
  // A switch on length and first letter, then comparisons of constant size, which the compiler inlines.
  switch (name.size()) {
    // In each branch the byte count given to memcmp equals the size already matched, so the
    // comparison stays inside the view and needs no terminating NUL. A new word must go under its
    // own length and first letter with that same count; placed elsewhere it would never match.
    case 2:
      switch (name[0]) {
        case 'a':
          if (std::memcmp(name.data(), "as", 2) == 0) return Tok::As;
          return Tok::Identifier;
        case 'd':
          if (std::memcmp(name.data(), "do", 2) == 0) return Tok::Do;
          return Tok::Identifier;
        // Words sharing a length and first letter are tried in turn. They all differ, so at most
        // one can match and their order does not affect the result.
        case 'i':
          if (std::memcmp(name.data(), "if", 2) == 0) return Tok::If;
          if (std::memcmp(name.data(), "in", 2) == 0) return Tok::In;
          if (std::memcmp(name.data(), "is", 2) == 0) return Tok::Is;
          return Tok::Identifier;
        case 'o':
          if (std::memcmp(name.data(), "of", 2) == 0) return Tok::Of;
          return Tok::Identifier;
        default: return Tok::Identifier;
      }
    case 3:
      switch (name[0]) {
        case 'a':
          if (std::memcmp(name.data(), "any", 3) == 0) return Tok::Any;
          return Tok::Identifier;
        case 'f':
          if (std::memcmp(name.data(), "for", 3) == 0) return Tok::For;
          return Tok::Identifier;
        case 'g':
          if (std::memcmp(name.data(), "get", 3) == 0) return Tok::Get;
          return Tok::Identifier;
        case 'l':
          if (std::memcmp(name.data(), "let", 3) == 0) return Tok::Let;
          return Tok::Identifier;
        case 'n':
          if (std::memcmp(name.data(), "new", 3) == 0) return Tok::New;
          return Tok::Identifier;
        case 'o':
          if (std::memcmp(name.data(), "out", 3) == 0) return Tok::Out;
          return Tok::Identifier;
        case 's':
          if (std::memcmp(name.data(), "set", 3) == 0) return Tok::Set;
          return Tok::Identifier;
        case 't':
          if (std::memcmp(name.data(), "try", 3) == 0) return Tok::Try;
          return Tok::Identifier;
        case 'v':
          if (std::memcmp(name.data(), "var", 3) == 0) return Tok::Var;
          return Tok::Identifier;
        default: return Tok::Identifier;
      }
    case 4:
      switch (name[0]) {
        case 'c':
          if (std::memcmp(name.data(), "case", 4) == 0) return Tok::Case;
          return Tok::Identifier;
        case 'e':
          if (std::memcmp(name.data(), "else", 4) == 0) return Tok::Else;
          if (std::memcmp(name.data(), "enum", 4) == 0) return Tok::Enum;
          return Tok::Identifier;
        case 'f':
          if (std::memcmp(name.data(), "from", 4) == 0) return Tok::From;
          return Tok::Identifier;
        case 'm':
          if (std::memcmp(name.data(), "meta", 4) == 0) return Tok::Meta;
          return Tok::Identifier;
        case 'n':
          if (std::memcmp(name.data(), "null", 4) == 0) return Tok::Null;
          return Tok::Identifier;
        case 't':
          if (std::memcmp(name.data(), "this", 4) == 0) return Tok::This;
          if (std::memcmp(name.data(), "true", 4) == 0) return Tok::True;
          if (std::memcmp(name.data(), "type", 4) == 0) return Tok::Type;
          return Tok::Identifier;
        case 'v':
          if (std::memcmp(name.data(), "void", 4) == 0) return Tok::Void;
          return Tok::Identifier;
        case 'w':
          if (std::memcmp(name.data(), "with", 4) == 0) return Tok::With;
          return Tok::Identifier;
        default: return Tok::Identifier;
      }
    case 5:
      switch (name[0]) {
        case 'a':
          if (std::memcmp(name.data(), "await", 5) == 0) return Tok::Await;
          if (std::memcmp(name.data(), "async", 5) == 0) return Tok::Async;
          return Tok::Identifier;
        case 'b':
          if (std::memcmp(name.data(), "break", 5) == 0) return Tok::Break;
          return Tok::Identifier;
        case 'c':
          if (std::memcmp(name.data(), "catch", 5) == 0) return Tok::Catch;
          if (std::memcmp(name.data(), "class", 5) == 0) return Tok::Class;
          if (std::memcmp(name.data(), "const", 5) == 0) return Tok::Const;
          return Tok::Identifier;
        case 'd':
          if (std::memcmp(name.data(), "defer", 5) == 0) return Tok::Defer;
          return Tok::Identifier;
        case 'f':
          if (std::memcmp(name.data(), "false", 5) == 0) return Tok::False;
          return Tok::Identifier;
        case 'i':
          if (std::memcmp(name.data(), "infer", 5) == 0) return Tok::Infer;
          return Tok::Identifier;
        case 'k':
          if (std::memcmp(name.data(), "keyof", 5) == 0) return Tok::Keyof;
          return Tok::Identifier;
        case 'n':
          if (std::memcmp(name.data(), "never", 5) == 0) return Tok::Never;
          return Tok::Identifier;
        case 's':
          if (std::memcmp(name.data(), "super", 5) == 0) return Tok::Super;
          return Tok::Identifier;
        case 't':
          if (std::memcmp(name.data(), "throw", 5) == 0) return Tok::Throw;
          return Tok::Identifier;
        case 'u':
          if (std::memcmp(name.data(), "using", 5) == 0) return Tok::Using;
          return Tok::Identifier;
        case 'w':
          if (std::memcmp(name.data(), "while", 5) == 0) return Tok::While;
          return Tok::Identifier;
        case 'y':
          if (std::memcmp(name.data(), "yield", 5) == 0) return Tok::Yield;
          return Tok::Identifier;
        default: return Tok::Identifier;
      }
    case 6:
      switch (name[0]) {
        case 'a':
          if (std::memcmp(name.data(), "assert", 6) == 0) return Tok::Assert;
          return Tok::Identifier;
        case 'b':
          // Six type names map to kinds ending in Kw: bigint, number, object, string, symbol and
          // boolean. Others, such as any, never and unknown, have kinds without that ending.
          if (std::memcmp(name.data(), "bigint", 6) == 0) return Tok::BigIntKw;
          return Tok::Identifier;
        case 'd':
          if (std::memcmp(name.data(), "delete", 6) == 0) return Tok::Delete;
          return Tok::Identifier;
        case 'e':
          if (std::memcmp(name.data(), "export", 6) == 0) return Tok::Export;
          return Tok::Identifier;
        case 'g':
          if (std::memcmp(name.data(), "global", 6) == 0) return Tok::Global;
          return Tok::Identifier;
        case 'i':
          if (std::memcmp(name.data(), "import", 6) == 0) return Tok::Import;
          return Tok::Identifier;
        case 'm':
          if (std::memcmp(name.data(), "module", 6) == 0) return Tok::Module;
          return Tok::Identifier;
        case 'n':
          if (std::memcmp(name.data(), "number", 6) == 0) return Tok::NumberKw;
          return Tok::Identifier;
        case 'o':
          if (std::memcmp(name.data(), "object", 6) == 0) return Tok::ObjectKw;
          return Tok::Identifier;
        case 'p':
          if (std::memcmp(name.data(), "public", 6) == 0) return Tok::Public;
          return Tok::Identifier;
        case 'r':
          if (std::memcmp(name.data(), "return", 6) == 0) return Tok::Return;
          return Tok::Identifier;
        // The fullest branch, with five candidates: a name like "struct" fails all five
        // comparisons before it is returned as an identifier.
        case 's':
          if (std::memcmp(name.data(), "switch", 6) == 0) return Tok::Switch;
          if (std::memcmp(name.data(), "static", 6) == 0) return Tok::Static;
          if (std::memcmp(name.data(), "source", 6) == 0) return Tok::Source;
          if (std::memcmp(name.data(), "string", 6) == 0) return Tok::StringKw;
          if (std::memcmp(name.data(), "symbol", 6) == 0) return Tok::SymbolKw;
          return Tok::Identifier;
        case 't':
          if (std::memcmp(name.data(), "typeof", 6) == 0) return Tok::Typeof;
          if (std::memcmp(name.data(), "target", 6) == 0) return Tok::Target;
          return Tok::Identifier;
        case 'u':
          if (std::memcmp(name.data(), "unique", 6) == 0) return Tok::Unique;
          return Tok::Identifier;
        default: return Tok::Identifier;
      }
    case 7:
      switch (name[0]) {
        case 'a':
          // Cannot be confused with "assert", since the two lengths lead to different outer cases
          // and no prefix is ever tested.
          if (std::memcmp(name.data(), "asserts", 7) == 0) return Tok::Asserts;
          return Tok::Identifier;
        case 'b':
          if (std::memcmp(name.data(), "boolean", 7) == 0) return Tok::BooleanKw;
          return Tok::Identifier;
        case 'd':
          if (std::memcmp(name.data(), "default", 7) == 0) return Tok::Default;
          if (std::memcmp(name.data(), "declare", 7) == 0) return Tok::Declare;
          return Tok::Identifier;
        case 'e':
          if (std::memcmp(name.data(), "extends", 7) == 0) return Tok::Extends;
          return Tok::Identifier;
        case 'f':
          if (std::memcmp(name.data(), "finally", 7) == 0) return Tok::Finally;
          return Tok::Identifier;
        case 'p':
          if (std::memcmp(name.data(), "package", 7) == 0) return Tok::Package;
          if (std::memcmp(name.data(), "private", 7) == 0) return Tok::Private;
          return Tok::Identifier;
        case 'r':
          if (std::memcmp(name.data(), "require", 7) == 0) return Tok::Require;
          return Tok::Identifier;
        case 'u':
          if (std::memcmp(name.data(), "unknown", 7) == 0) return Tok::Unknown;
          return Tok::Identifier;
        default: return Tok::Identifier;
      }
    case 8:
      switch (name[0]) {
        case 'a':
          if (std::memcmp(name.data(), "abstract", 8) == 0) return Tok::Abstract;
          if (std::memcmp(name.data(), "accessor", 8) == 0) return Tok::Accessor;
          return Tok::Identifier;
        case 'c':
          if (std::memcmp(name.data(), "continue", 8) == 0) return Tok::Continue;
          return Tok::Identifier;
        case 'd':
          if (std::memcmp(name.data(), "debugger", 8) == 0) return Tok::Debugger;
          return Tok::Identifier;
        case 'f':
          if (std::memcmp(name.data(), "function", 8) == 0) return Tok::Function;
          return Tok::Identifier;
        case 'o':
          if (std::memcmp(name.data(), "override", 8) == 0) return Tok::Override;
          return Tok::Identifier;
        case 'r':
          if (std::memcmp(name.data(), "readonly", 8) == 0) return Tok::Readonly;
          return Tok::Identifier;
        default: return Tok::Identifier;
      }
    case 9:
      switch (name[0]) {
        case 'i':
          // Both words begin with "int", so only the full comparison tells them apart.
          if (std::memcmp(name.data(), "interface", 9) == 0) return Tok::Interface;
          if (std::memcmp(name.data(), "intrinsic", 9) == 0) return Tok::Intrinsic;
          return Tok::Identifier;
        case 'n':
          if (std::memcmp(name.data(), "namespace", 9) == 0) return Tok::Namespace;
          return Tok::Identifier;
        case 'p':
          if (std::memcmp(name.data(), "protected", 9) == 0) return Tok::Protected;
          return Tok::Identifier;
        case 's':
          if (std::memcmp(name.data(), "satisfies", 9) == 0) return Tok::Satisfies;
          return Tok::Identifier;
        case 'u':
          // In JavaScript undefined is an ordinary global name, not a reserved word, yet it gets
          // its own kind here, so expression code has to handle that kind as a value.
          if (std::memcmp(name.data(), "undefined", 9) == 0) return Tok::Undefined;
          return Tok::Identifier;
        default: return Tok::Identifier;
      }
    case 10:
      switch (name[0]) {
        case 'i':
          if (std::memcmp(name.data(), "instanceof", 10) == 0) return Tok::Instanceof;
          if (std::memcmp(name.data(), "implements", 10) == 0) return Tok::Implements;
          return Tok::Identifier;
        default: return Tok::Identifier;
      }
    case 11:
      switch (name[0]) {
        case 'c':
          // The longest word recognised. It is also a legal plain name in JavaScript, so outside a
          // class body this kind still has to be usable as an identifier.
          if (std::memcmp(name.data(), "constructor", 11) == 0) return Tok::Constructor;
          return Tok::Identifier;
        default: return Tok::Identifier;
      }
    // Takes sizes 0, 1 and anything above 11. An empty name ends here, before any read of name[0],
    // which would be out of range for it.
    default: return Tok::Identifier;
  }
}

}  // namespace korvo::js
