#include "lib/js/token.h"


namespace korvo::js {
namespace {

constexpr std::string_view kDescriptions[] = {
#define KORVO_JS_TOK(name, text) text,
    KORVO_JS_TOKENS(KORVO_JS_TOK)
#undef KORVO_JS_TOK
};

}  // namespace

std::string_view token_description(Tok t) { return kDescriptions[static_cast<size_t>(t)]; }

Tok keyword_kind(std::string_view name) {
  // A switch on length and first letter, then whole-word comparisons of constant size.
  switch (name.size()) {
    case 2:
      switch (name[0]) {
        case 'a':
          if (name == "as") return Tok::As;
          return Tok::Identifier;
        case 'd':
          if (name == "do") return Tok::Do;
          return Tok::Identifier;
        case 'i':
          if (name == "if") return Tok::If;
          if (name == "in") return Tok::In;
          if (name == "is") return Tok::Is;
          return Tok::Identifier;
        case 'o':
          if (name == "of") return Tok::Of;
          return Tok::Identifier;
        default:
          return Tok::Identifier;
      }
    case 3:
      switch (name[0]) {
        case 'a':
          if (name == "any") return Tok::Any;
          return Tok::Identifier;
        case 'f':
          if (name == "for") return Tok::For;
          return Tok::Identifier;
        case 'g':
          if (name == "get") return Tok::Get;
          return Tok::Identifier;
        case 'l':
          if (name == "let") return Tok::Let;
          return Tok::Identifier;
        case 'n':
          if (name == "new") return Tok::New;
          return Tok::Identifier;
        case 'o':
          if (name == "out") return Tok::Out;
          return Tok::Identifier;
        case 's':
          if (name == "set") return Tok::Set;
          return Tok::Identifier;
        case 't':
          if (name == "try") return Tok::Try;
          return Tok::Identifier;
        case 'v':
          if (name == "var") return Tok::Var;
          return Tok::Identifier;
        default:
          return Tok::Identifier;
      }
    case 4:
      switch (name[0]) {
        case 'c':
          if (name == "case") return Tok::Case;
          return Tok::Identifier;
        case 'e':
          if (name == "else") return Tok::Else;
          if (name == "enum") return Tok::Enum;
          return Tok::Identifier;
        case 'f':
          if (name == "from") return Tok::From;
          return Tok::Identifier;
        case 'm':
          if (name == "meta") return Tok::Meta;
          return Tok::Identifier;
        case 'n':
          if (name == "null") return Tok::Null;
          return Tok::Identifier;
        case 't':
          if (name == "this") return Tok::This;
          if (name == "true") return Tok::True;
          if (name == "type") return Tok::Type;
          return Tok::Identifier;
        case 'v':
          if (name == "void") return Tok::Void;
          return Tok::Identifier;
        case 'w':
          if (name == "with") return Tok::With;
          return Tok::Identifier;
        default:
          return Tok::Identifier;
      }
    case 5:
      switch (name[0]) {
        case 'a':
          if (name == "await") return Tok::Await;
          if (name == "async") return Tok::Async;
          return Tok::Identifier;
        case 'b':
          if (name == "break") return Tok::Break;
          return Tok::Identifier;
        case 'c':
          if (name == "catch") return Tok::Catch;
          if (name == "class") return Tok::Class;
          if (name == "const") return Tok::Const;
          return Tok::Identifier;
        case 'd':
          if (name == "defer") return Tok::Defer;
          return Tok::Identifier;
        case 'f':
          if (name == "false") return Tok::False;
          return Tok::Identifier;
        case 'i':
          if (name == "infer") return Tok::Infer;
          return Tok::Identifier;
        case 'k':
          if (name == "keyof") return Tok::Keyof;
          return Tok::Identifier;
        case 'n':
          if (name == "never") return Tok::Never;
          return Tok::Identifier;
        case 's':
          if (name == "super") return Tok::Super;
          return Tok::Identifier;
        case 't':
          if (name == "throw") return Tok::Throw;
          return Tok::Identifier;
        case 'u':
          if (name == "using") return Tok::Using;
          return Tok::Identifier;
        case 'w':
          if (name == "while") return Tok::While;
          return Tok::Identifier;
        case 'y':
          if (name == "yield") return Tok::Yield;
          return Tok::Identifier;
        default:
          return Tok::Identifier;
      }
    case 6:
      switch (name[0]) {
        case 'a':
          if (name == "assert") return Tok::Assert;
          return Tok::Identifier;
        case 'b':
          if (name == "bigint") return Tok::BigIntKw;
          return Tok::Identifier;
        case 'd':
          if (name == "delete") return Tok::Delete;
          return Tok::Identifier;
        case 'e':
          if (name == "export") return Tok::Export;
          return Tok::Identifier;
        case 'g':
          if (name == "global") return Tok::Global;
          return Tok::Identifier;
        case 'i':
          if (name == "import") return Tok::Import;
          return Tok::Identifier;
        case 'm':
          if (name == "module") return Tok::Module;
          return Tok::Identifier;
        case 'n':
          if (name == "number") return Tok::NumberKw;
          return Tok::Identifier;
        case 'o':
          if (name == "object") return Tok::ObjectKw;
          return Tok::Identifier;
        case 'p':
          if (name == "public") return Tok::Public;
          return Tok::Identifier;
        case 'r':
          if (name == "return") return Tok::Return;
          return Tok::Identifier;
        case 's':
          if (name == "switch") return Tok::Switch;
          if (name == "static") return Tok::Static;
          if (name == "source") return Tok::Source;
          if (name == "string") return Tok::StringKw;
          if (name == "symbol") return Tok::SymbolKw;
          return Tok::Identifier;
        case 't':
          if (name == "typeof") return Tok::Typeof;
          if (name == "target") return Tok::Target;
          return Tok::Identifier;
        case 'u':
          if (name == "unique") return Tok::Unique;
          return Tok::Identifier;
        default:
          return Tok::Identifier;
      }
    case 7:
      switch (name[0]) {
        case 'a':
          if (name == "asserts") return Tok::Asserts;
          return Tok::Identifier;
        case 'b':
          if (name == "boolean") return Tok::BooleanKw;
          return Tok::Identifier;
        case 'd':
          if (name == "default") return Tok::Default;
          if (name == "declare") return Tok::Declare;
          return Tok::Identifier;
        case 'e':
          if (name == "extends") return Tok::Extends;
          return Tok::Identifier;
        case 'f':
          if (name == "finally") return Tok::Finally;
          return Tok::Identifier;
        case 'p':
          if (name == "package") return Tok::Package;
          if (name == "private") return Tok::Private;
          return Tok::Identifier;
        case 'r':
          if (name == "require") return Tok::Require;
          return Tok::Identifier;
        case 'u':
          if (name == "unknown") return Tok::Unknown;
          return Tok::Identifier;
        default:
          return Tok::Identifier;
      }
    case 8:
      switch (name[0]) {
        case 'a':
          if (name == "abstract") return Tok::Abstract;
          if (name == "accessor") return Tok::Accessor;
          return Tok::Identifier;
        case 'c':
          if (name == "continue") return Tok::Continue;
          return Tok::Identifier;
        case 'd':
          if (name == "debugger") return Tok::Debugger;
          return Tok::Identifier;
        case 'f':
          if (name == "function") return Tok::Function;
          return Tok::Identifier;
        case 'o':
          if (name == "override") return Tok::Override;
          return Tok::Identifier;
        case 'r':
          if (name == "readonly") return Tok::Readonly;
          return Tok::Identifier;
        default:
          return Tok::Identifier;
      }
    case 9:
      switch (name[0]) {
        case 'i':
          if (name == "interface") return Tok::Interface;
          if (name == "intrinsic") return Tok::Intrinsic;
          return Tok::Identifier;
        case 'n':
          if (name == "namespace") return Tok::Namespace;
          return Tok::Identifier;
        case 'p':
          if (name == "protected") return Tok::Protected;
          return Tok::Identifier;
        case 's':
          if (name == "satisfies") return Tok::Satisfies;
          return Tok::Identifier;
        case 'u':
          if (name == "undefined") return Tok::Undefined;
          return Tok::Identifier;
        default:
          return Tok::Identifier;
      }
    case 10:
      switch (name[0]) {
        case 'i':
          if (name == "instanceof") return Tok::Instanceof;
          if (name == "implements") return Tok::Implements;
          return Tok::Identifier;
        default:
          return Tok::Identifier;
      }
    case 11:
      switch (name[0]) {
        case 'c':
          if (name == "constructor") return Tok::Constructor;
          return Tok::Identifier;
        default:
          return Tok::Identifier;
      }
    default:
      return Tok::Identifier;
  }
}

}  // namespace korvo::js
