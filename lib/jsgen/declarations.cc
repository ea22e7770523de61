/*
 * Turns the source of one TypeScript module into declaration text, working from the syntax alone
 * and without resolving types. The source is parsed, and an Emitter makes an entry for each
 * top-level statement that declares something, copying written types and reading missing ones off
 * initializers where it can. Where it cannot, it records an error and writes `unknown`, so the
 * caller gets text and errors together. Exports are kept from the start. A loop then keeps
 * whatever the kept entries mention, until nothing changes, and the result is joined in source
 * order.
 */
#include "lib/jsgen/declarations.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "lib/js/ast.h"
#include "lib/js/parser.h"
#include "lib/jsgen/quote.h"
#include "lib/shared/limits.h"

namespace korvo::jsgen {
namespace {

using namespace js;  // NOLINT: a walk over declaration kinds

bool is_identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Finds `word` as a whole identifier. Looking for `Foo` in `FooBar Foo`, the match at 0 fails
// because `B` follows, and the one at 7 succeeds. The search is textual, so a name inside a doc
// comment or a string counts as well, which can keep a declaration more but not one less.
bool mentions(std::string_view text, std::string_view word) {
  // A function without a name is entered under the empty string, and find() would succeed at every
  // position for that.
  if (word.empty()) return false;
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const bool before = at == 0 || !is_identifier_char(text[at - 1]);
    const size_t after = at + word.size();
    if (before && (after >= text.size() || !is_identifier_char(text[after]))) return true;
  }
  return false;
}

// One top-level declaration as it will be written.
struct Entry {
  // Also what the search for mentioned names reads, so a type that is left out of the text does
  // not keep its declaration alive.
  std::string text;
  // Matters while `kept` is false: it is how other entries pull this one in. Entries that start
  // out kept may leave it empty.
  std::vector<std::string> names;  // the bindings it declares
  bool kept = false;               // exported, or needed whatever refers to it
};

// Builds the entries for one program and collects errors on the way. A helper that fails returns
// an empty string or no value, and the caller closest to the declaration reports it, since that is
// where the name for the message is known.
class Emitter {
 public:
  explicit Emitter(const Program& program) : program_(program) {}

  std::vector<std::string> errors;

  std::vector<Entry> entries(List<Statement> body) {
    std::vector<Entry> out;
    for (const Node* statement : body) {
      Entry entry = statement_entry(statement);
      // Empty text means there is nothing to declare, as for an expression statement or the body
      // behind a set of overloads.
      if (entry.text.empty()) continue;
      // The comment goes in front after statement_entry() has finished, because that method puts
      // `export` before the first line of the text, which has to be the declaration and not its
      // comment. The lookup uses the outer statement, so that for an exported declaration the
      // position is that of `export`.
      entry.text = leading_doc(statement) + entry.text;
      out.push_back(std::move(entry));
    }
    return out;
  }

 private:
  std::string_view text(const Node* node) const { return program_.text_of(node); }

  void error(const Node* at, std::string what) {
    // Node positions include the program's base offset, so it is taken off again: a node at 130 in
    // a program based at 100 is reported at 30.
    errors.push_back(what + " (at offset " + std::to_string(at != nullptr ? at->start - program_.base_offset : 0) +
                     ")");
  }

  std::string leading_doc(const Node* statement) const {
    for (const Comment& comment : program_.comments) {
      if (comment.attached_to != statement->start || comment.kind != CommentKind::Block) continue;
      const std::string_view body = program_.text_of(comment.span());
      if (body.starts_with("/**")) return std::string(body) + "\n";
    }
    return {};
  }

  // Returns the type as written. An empty result means that there is no annotation, and callers
  // take it as the cue to infer a type or to report an error.
  std::string type_of(const TSTypeAnnotation* annotation) const {
    return annotation != nullptr && annotation->type_annotation != nullptr
               ? std::string(text(annotation->type_annotation))
               : std::string();
  }

  std::string type_params(const TSTypeParameterDeclaration* params) const {
    return params != nullptr ? std::string(text(params)) : std::string();
  }

  static std::optional<std::string> name_of(const Node* node) {
    if (const auto* id = dyn_cast<Identifier>(node)) return std::string(id->name);
    return std::nullopt;
  }

  // Patterns without a default are legal in a declaration and are copied, so `{a, b}` stays. One
  // with `=` in it, such as `{a = 1}`, is replaced by a made-up name with its position: `param0`
  // for the first parameter.
  std::string binding_text(const Node* binding, size_t index) const {
    if (const auto* id = dyn_cast<Identifier>(binding)) return std::string(id->name);
    const std::string_view written = binding != nullptr ? text(binding) : std::string_view();
    // A pattern may stand in a declaration, but not with its default values.
    if (written.find('=') == std::string_view::npos && !written.empty()) return std::string(written);
    return "param" + std::to_string(index);
  }

  // Writes the list without its parentheses. `(a: string, b = 5)` becomes `a: string, b?: number`:
  // the default value gives way to a question mark and its widened type.
  std::string parameters(const FormalParameters* params, std::string_view owner) {
    std::string out;
    if (params == nullptr) return out;
    // Not counted in `index`, so made-up names number the ordinary parameters. The text it leaves
    // in `out` makes the loop write the comma before the next one.
    if (params->this_param != nullptr) out += text(params->this_param);
    size_t index = 0;
    for (const FormalParameter* param : params->items) {
      if (!out.empty()) out += ", ";
      std::string type = type_of(param->type_annotation);
      // Widened, because a caller may pass any number where the default happens to be 5.
      if (type.empty() && param->initializer != nullptr) type = infer(param->initializer, false, true, 0).value_or("");
      if (type.empty()) {
        error(param, "a parameter of `" + std::string(owner) + "` needs a type annotation");
        // A rest parameter has to have an array type, so its placeholder differs.
        type = param->rest ? "unknown[]" : "unknown";
      }
      if (param->rest) out += "...";
      out += binding_text(param->binding, index++);
      if (!param->rest && (param->optional || param->initializer != nullptr)) out += "?";
      out += ": " + type;
    }
    return out;
  }

  // The body is not examined, so a missing annotation is an error even where the result looks
  // obvious. `at` sets the reported position and `owner` the name in the message.
  std::string return_type(const TSTypeAnnotation* annotation, const Node* at, std::string_view owner) {
    std::string type = type_of(annotation);
    if (type.empty()) {
      error(at, "`" + std::string(owner) + "` needs a return type annotation");
      return "unknown";
    }
    return type;
  }

  // Parameters first, so that their errors come in source order.
  std::string signature(const Function* f, std::string_view owner) {
    // Stays a statement of its own because C++ does not fix the order in which the operands of +
    // are evaluated. With the call inside the expression below, the error for the return type
    // could be recorded first.
    const std::string params = parameters(f->params, owner);
    return type_params(f->type_parameters) + "(" + params + "): " + return_type(f->return_type, f, owner);
  }

  std::string function_type(const Node* node, std::string_view owner) {
    if (const auto* f = dyn_cast<Function>(node)) {
      const std::string params = parameters(f->params, owner);
      return type_params(f->type_parameters) + "(" + params + ") => " + return_type(f->return_type, f, owner);
    }
    const auto* a = cast<ArrowFunctionExpression>(node);
    const std::string params = parameters(a->params, owner);
    return type_params(a->type_parameters) + "(" + params + ") => " + return_type(a->return_type, a, owner);
  }

  // Literal keys keep their quotes and spelling, so `"a-b"` remains a valid member name. Other
  // kinds of key give no value, and the object type as a whole then fails.
  std::optional<std::string> property_key(const Node* key) const {
    if (key == nullptr) return std::nullopt;
    if (const auto* id = dyn_cast<Identifier>(key)) return std::string(id->name);
    if (key->is(NodeKind::StringLiteral) || key->is(NodeKind::NumericLiteral)) return std::string(text(key));
    return std::nullopt;
  }

  // The declared type of an initializer, or none when it cannot be read off
  // the text. `as_const` is inside `as const`; `widen` drops literal types.
  std::optional<std::string> infer(const Node* node, bool as_const, bool widen, uint32_t depth) {
    // A missing initializer, as in `let x;`, ends here and leads to the error about a missing
    // annotation. The depth test bounds the recursion through nested literals, parentheses and
    // arguments.
    if (node == nullptr || depth > kMaxNestingDepth) return std::nullopt;
    switch (node->kind) {
      // With `widen` off the literal's own text is the type: `"on"` for a constant, `string` for a
      // variable that can be assigned again.
      case NodeKind::StringLiteral: return widen ? "string" : std::string(text(node));
      case NodeKind::NumericLiteral: return widen ? "number" : std::string(text(node));
      case NodeKind::BigIntLiteral: return widen ? "bigint" : std::string(text(node));
      case NodeKind::BooleanLiteral: return widen ? "boolean" : (cast<BooleanLiteral>(node)->value ? "true" : "false");
      case NodeKind::NullLiteral: return "null";
      case NodeKind::TemplateLiteral: {
        const auto* t = cast<TemplateLiteral>(node);
        // A template with substitutions has no literal type that could be read off the text, so it
        // yields `string` when widening and nothing otherwise.
        if (!t->expressions.empty() || t->quasis.empty())
          return widen ? std::optional<std::string>("string") : std::nullopt;
        // Uses the cooked text and quotes it anew, which turns a template without substitutions
        // into an ordinary string literal type.
        return widen ? std::string("string") : quote_js_string(t->quasis.front()->cooked);
      }
      case NodeKind::UnaryExpression: {
        const auto* u = cast<UnaryExpression>(node);
        // A negative number is a unary expression around a literal and not a literal itself, so
        // `-1` needs this case to keep its literal type. A minus before anything else falls
        // through to no value.
        if (u->unary_operator == UnaryOperator::Minus && u->argument != nullptr &&
            u->argument->is(NodeKind::NumericLiteral)) {
          return widen ? "number" : "-" + std::string(text(u->argument));
        }
        // The result type of these three operators does not depend on the operand, so the operand
        // is not inferred.
        if (u->unary_operator == UnaryOperator::LogicalNot) return "boolean";
        if (u->unary_operator == UnaryOperator::Typeof) return "string";
        if (u->unary_operator == UnaryOperator::Void) return "undefined";
        return std::nullopt;
      }
      case NodeKind::IdentifierReference: {
        const std::string_view name = cast<Identifier>(node)->name;
        if (name == "undefined") return "undefined";
        // Refers to the other binding instead of copying its type. The name then stands in the
        // text, where the search for mentions finds it and keeps that binding's declaration too.
        return "typeof " + std::string(name);
      }
      case NodeKind::ParenthesizedExpression:
        return infer(cast<ParenthesizedExpression>(node)->expression, as_const, widen, depth + 1);
      case NodeKind::TSSatisfiesExpression:
        return infer(cast<TSSatisfiesExpression>(node)->expression, as_const, widen, depth + 1);
      case NodeKind::TSAsExpression: {
        const auto* as = cast<TSAsExpression>(node);
        const auto* ref = dyn_cast<TSTypeReference>(as->type_annotation);
        // `as const` arrives as a reference to a type named `const`. From here down literals stay
        // exact and containers become readonly: `["a", 1] as const` gives `readonly ["a", 1]`.
        if (ref != nullptr && ref->type_name != nullptr && text(ref->type_name) == "const") {
          return infer(as->expression, true, false, depth + 1);
        }
        // Any other assertion is taken at its word, and the expression before `as` is not looked
        // at.
        return as->type_annotation != nullptr ? std::optional<std::string>(std::string(text(as->type_annotation)))
                                              : std::nullopt;
      }
      case NodeKind::TSTypeAssertion: {
        const auto* assertion = cast<TSTypeAssertion>(node);
        return assertion->type_annotation != nullptr
                   ? std::optional<std::string>(std::string(text(assertion->type_annotation)))
                   : std::nullopt;
      }
      case NodeKind::ArrayExpression: return array_type(cast<ArrayExpression>(node), as_const, depth);
      case NodeKind::ObjectExpression: return object_type(cast<ObjectExpression>(node), as_const, depth);
      case NodeKind::ArrowFunctionExpression:
      case NodeKind::FunctionExpression: return function_type(node, "function");
      case NodeKind::NewExpression: {
        const auto* n = cast<NewExpression>(node);
        // The callee has to be a plain or dotted name, since it is reused as a type name: `new
        // Map<string, number>()` gives `Map<string, number>`. The result of some other expression
        // has no name to write.
        if (n->callee == nullptr ||
            !(n->callee->is(NodeKind::IdentifierReference) || n->callee->is(NodeKind::StaticMemberExpression))) {
          return std::nullopt;
        }
        std::string out(text(n->callee));
        if (n->type_arguments != nullptr) out += text(n->type_arguments);
        return out;
      }
      case NodeKind::CallExpression: {
        // Object.assign(target, ...sources): the intersection of their types.
        const auto* call = cast<CallExpression>(node);
        // Recognized by its exact spelling in the source. Another way to reach the same function
        // is treated like any other call, whose result type cannot be read off the text.
        if (call->callee == nullptr || text(call->callee) != "Object.assign" || call->arguments.empty()) {
          return std::nullopt;
        }
        std::string out;
        for (const Node* argument : call->arguments) {
          std::optional<std::string> part = infer(argument, as_const, widen, depth + 1);
          // One argument without a readable type fails the whole call, since an intersection with
          // a part left out would be a wrong type and not merely a vague one.
          if (!part) return std::nullopt;
          if (!out.empty()) out += " & ";
          out += needs_parens(*part) ? "(" + *part + ")" : *part;
        }
        return out;
      }
      default: return std::nullopt;
    }
  }

  // Function and union types bind more loosely than `&` and `[]`: without parentheses, `() =>
  // void` followed by `[]` would be a function that returns an array. The test looks at the whole
  // text, so `{ a: string | number }` is wrapped as well, which does not change its meaning.
  static bool needs_parens(std::string_view type) {
    return type.find("=>") != std::string_view::npos || type.find(" | ") != std::string_view::npos;
  }

  std::optional<std::string> array_type(const ArrayExpression* array, bool as_const, uint32_t depth) {
    std::vector<std::string> types;
    for (const Node* element : array->elements) {
      // The elements that a spread adds, or the value of a hole, cannot be read off the literal.
      if (element->is(NodeKind::SpreadElement) || element->is(NodeKind::Elision)) return std::nullopt;
      std::optional<std::string> type = infer(element, as_const, !as_const, depth + 1);
      if (!type) return std::nullopt;
      // A tuple needs one type per position and keeps repeats, while a plain array needs a set.
      // `[1, 2, "a"]` gives `(number | string)[]`, and with `as const` it gives `readonly [1, 2,
      // "a"]`.
      if (as_const || std::find(types.begin(), types.end(), *type) == types.end()) types.push_back(std::move(*type));
    }
    if (as_const) {
      std::string out = "readonly [";
      for (size_t i = 0; i < types.size(); ++i) out += (i > 0 ? ", " : "") + types[i];
      return out + "]";
    }
    // No element says anything about the type here, but this counts as a result and not as a
    // failure, so no error follows.
    if (types.empty()) return "unknown[]";
    std::string element;
    for (size_t i = 0; i < types.size(); ++i) element += (i > 0 ? " | " : "") + types[i];
    return types.size() == 1 && !needs_parens(element) ? element + "[]" : "(" + element + ")[]";
  }

  std::optional<std::string> object_type(const ObjectExpression* object, bool as_const, uint32_t depth) {
    std::vector<std::string> members;
    for (const Node* prop : object->properties) {
      const auto* p = dyn_cast<ObjectProperty>(prop);
      // A spread or a computed key makes the set of members unknowable from the text, so the whole
      // object gives no type rather than a partial one.
      if (p == nullptr || p->computed) return std::nullopt;
      const std::optional<std::string> key = property_key(p->key);
      if (!key) return std::nullopt;
      const std::string readonly = as_const ? "readonly " : "";
      if (p->shorthand) {
        // Shorthand `{ a }` reads the binding `a`, so the member refers to it with `typeof`, which
        // also puts its name where mentions() can find it.
        members.push_back(readonly + *key + ": typeof " + *key);
      } else if (p->method || p->property_kind != PropertyKind::Init) {
        const auto* f = dyn_cast<Function>(p->value);
        if (f == nullptr) return std::nullopt;
        if (p->property_kind == PropertyKind::Get) {
          members.push_back("readonly " + *key + ": " + return_type(f->return_type, f, *key));
        } else if (p->property_kind == PropertyKind::Set) {
          members.push_back(*key + ": " +
                            std::string(f->params && !f->params->items.empty()
                                            ? type_of(f->params->items[0]->type_annotation)
                                            : "unknown"));
        } else {
          members.push_back(*key + signature(f, *key));
        }
      } else {
        // Widened even for a `const` object, because its properties can still be assigned: `const
        // o = { a: 1 }` gives `{ a: number }`. Under `as const` the literal type 1 stays.
        std::optional<std::string> type = infer(p->value, as_const, !as_const, depth + 1);
        if (!type) return std::nullopt;
        members.push_back(readonly + *key + ": " + *type);
      }
    }
    if (members.empty()) return "{}";
    std::string out = "{ ";
    for (size_t i = 0; i < members.size(); ++i) out += (i > 0 ? "; " : "") + members[i];
    return out + " }";
  }

  // Gives each declarator a line of its own that starts with `declare `, so `let a = 1, b = "x"`
  // becomes two lines. The export case in statement_entry() looks for that prefix to find the
  // lines it has to mark, so the two have to change together.
  std::string variable_declaration(const VariableDeclaration* declaration, std::vector<std::string>& names) {
    std::string out;
    const bool is_const = declaration->declaration_kind == VariableKind::Const;
    for (const VariableDeclarator* declarator : declaration->declarations) {
      const std::optional<std::string> name = name_of(declarator->id);
      if (!name) {
        error(declarator, "a destructuring declaration needs to be written as single bindings");
        // Goes on with the next declarator, so one pattern does not lose the single bindings
        // beside it. If nothing else is declared, the text stays empty and the entry is dropped.
        continue;
      }
      std::string type = type_of(declarator->type_annotation);
      if (type.empty()) type = infer(declarator->init, false, !is_const, 0).value_or("");
      // A constant keeps its literal type: `const n = 5` gives `5`, while `let n = 5` gives
      // `number`.
      if (type.empty()) {
        error(declarator, "`" + *name + "` needs a type annotation: its type cannot be read off its value");
        type = "unknown";
      }
      if (!out.empty()) out += "\n";
      out += "declare " + std::string(is_const ? "const" : variable_kind_text(declaration->declaration_kind)) + " " +
             *name + ": " + type + ";";
      names.push_back(*name);
    }
    return out;
  }

  std::string class_declaration(const Class* cls, std::string_view keyword_prefix) {
    const std::string name = cls->id != nullptr ? std::string(cls->id->name) : std::string();
    std::string out = std::string(keyword_prefix) + (cls->abstract ? "abstract class" : "class");
    if (!name.empty()) out += " " + name;
    out += type_params(cls->type_parameters);
    if (cls->super_class != nullptr) {
      out += " extends " + std::string(text(cls->super_class));
      if (cls->super_type_arguments != nullptr) out += text(cls->super_type_arguments);
    }
    for (size_t i = 0; i < cls->implements.size(); ++i) {
      out += (i == 0 ? " implements " : ", ") + std::string(text(cls->implements[i]));
    }
    out += " {";
    // Lives outside the loop because methods and fields share it: the class gets one `#private;`
    // however many private names it has.
    bool private_written = false;
    if (cls->body != nullptr) {
      for (const Node* member : cls->body->body) {
        std::string line = class_member(member, name, private_written);
        // Members with nothing to declare, among them private names after the first, come back
        // empty and leave no blank line. The indent also keeps member lines from being taken for
        // the start of a declaration when `export` is added.
        if (!line.empty()) out += "\n  " + line;
      }
    }
    return out + "\n}";
  }

  // `public` is left out, as it is the default. TypeScript wants an accessibility word before
  // `static`, so the order of these lines matters, and the caller adds `readonly` last.
  static std::string modifiers(Accessibility accessibility, bool is_static, bool abstract) {
    std::string out;
    if (accessibility == Accessibility::Private) out += "private ";
    if (accessibility == Accessibility::Protected) out += "protected ";
    if (is_static) out += "static ";
    if (abstract) out += "abstract ";
    return out;
  }

  std::string class_member(const Node* member, std::string_view class_name, bool& private_written) {
    if (member->is(NodeKind::TSIndexSignature)) return std::string(text(member));
    if (const auto* m = dyn_cast<MethodDefinition>(member)) {
      if (m->key != nullptr && m->key->is(NodeKind::PrivateIdentifier)) {
        if (private_written) return {};
        private_written = true;
        // Hides the names but keeps their effect on typing: a class with a private name is not
        // interchangeable with another class of the same shape.
        return "#private;";
      }
      const std::string key = m->computed ? "[" + std::string(text(m->key)) + "]" : std::string(text(m->key));
      const std::string prefix = modifiers(m->accessibility, m->is_static, m->abstract);
      if (m->method_kind == MethodKind::Constructor) {
        return "constructor(" + parameters(m->value->params, "constructor") + ");";
      }
      // Comes before the signature is built. A private method is declared by name alone, so its
      // types stay out of the output and missing annotations are not reported.
      if (m->accessibility == Accessibility::Private) return prefix + key + ";";
      const std::string owner = std::string(class_name) + "." + key;
      if (m->method_kind == MethodKind::Get)
        return prefix + "get " + key + "(): " + return_type(m->value->return_type, m, owner) + ";";
      if (m->method_kind == MethodKind::Set)
        return prefix + "set " + key + "(" + parameters(m->value->params, owner) + ");";
      return prefix + key + (m->optional ? "?" : "") + signature(m->value, owner) + ";";
    }
    if (const auto* p = dyn_cast<PropertyDefinition>(member)) {
      if (p->key != nullptr && p->key->is(NodeKind::PrivateIdentifier)) {
        if (private_written) return {};
        private_written = true;
        return "#private;";
      }
      const std::string key = p->computed ? "[" + std::string(text(p->key)) + "]" : std::string(text(p->key));
      std::string prefix = modifiers(p->accessibility, p->is_static, p->abstract);
      if (p->readonly) prefix += "readonly ";
      // Has to precede the inference below, so that a private field without an annotation causes
      // no error.
      if (p->accessibility == Accessibility::Private) return prefix + key + ";";
      std::string type = type_of(p->type_annotation);
      // A readonly field cannot be assigned later and keeps its literal: `readonly kind = "a"`
      // gives `"a"`, and without `readonly` it gives `string`.
      if (type.empty()) type = infer(p->value, false, !p->readonly, 0).value_or("");
      if (type.empty()) {
        error(member, "`" + std::string(class_name) + "." + key + "` needs a type annotation");
        type = "unknown";
      }
      return prefix + key + (p->optional ? "?" : "") + ": " + type + ";";
    }
    // Other members, such as static blocks, have no place in a declaration.
    return {};
  }

  Entry declaration_entry(const Node* node) {
    Entry entry;
    switch (node->kind) {
      case NodeKind::VariableDeclaration:
        entry.text = variable_declaration(cast<VariableDeclaration>(node), entry.names);
        break;
      case NodeKind::FunctionDeclaration: {
        const auto* f = cast<Function>(node);
        const std::string name = f->id != nullptr ? std::string(f->id->name) : std::string();
        entry.text = "declare function " + name + signature(f, name) + ";";
        entry.names.push_back(name);
        break;
      }
      case NodeKind::ClassDeclaration: {
        const auto* cls = cast<Class>(node);
        entry.text = class_declaration(cls, "declare ");
        if (cls->id != nullptr) entry.names.emplace_back(cls->id->name);
        break;
      }
      case NodeKind::TSTypeAliasDeclaration:
      case NodeKind::TSInterfaceDeclaration: {
        // Aliases and interfaces consist of types alone, so their source text already is the
        // declaration.
        entry.text = text(node);
        const Node* id = node->is(NodeKind::TSTypeAliasDeclaration) ? cast<TSTypeAliasDeclaration>(node)->id
                                                                    : cast<TSInterfaceDeclaration>(node)->id;
        if (const auto name = name_of(id)) entry.names.push_back(*name);
        break;
      }
      case NodeKind::TSEnumDeclaration: {
        const auto* e = cast<TSEnumDeclaration>(node);
        // Writes `declare` in front unless the source has it already, since repeating the word is
        // not valid.
        entry.text = (e->declare ? "" : "declare ") + std::string(text(node));
        if (e->id != nullptr) entry.names.emplace_back(e->id->name);
        break;
      }
      case NodeKind::TSModuleDeclaration: {
        const auto* m = cast<TSModuleDeclaration>(node);
        entry.text = (m->declare ? "" : "declare ") + std::string(text(node));
        if (const auto name = name_of(m->id)) entry.names.push_back(*name);
        break;
      }
      default: break;
    }
    return entry;
  }

  // Overloads: the signatures stand for the function, the body's own header does not.
  bool is_implementation_of_overloads(const Node* statement) const {
    // True for a function with a body when another top-level function of the same name has none.
    // With two signatures of `f` followed by its body, the signatures are written and the third
    // statement is dropped.
    const auto* f = dyn_cast<Function>(statement);
    if (f == nullptr || f->body == nullptr || f->id == nullptr) return false;
    for (const Node* other : program_.body) {
      const Node* decl = other;
      // Looks through `export`, because exported overloads sit one level deeper in the tree.
      if (const auto* e = dyn_cast<ExportNamedDeclaration>(other)) decl = e->declaration;
      const auto* g = dyn_cast<Function>(decl);
      if (g != nullptr && g != f && g->body == nullptr && g->id != nullptr && g->id->name == f->id->name) return true;
    }
    return false;
  }

  // Decides what a top-level statement contributes and whether it is kept from the start. Exports
  // are, while local declarations and imports that bind names wait until a kept entry mentions
  // them.
  Entry statement_entry(const Node* statement) {
    switch (statement->kind) {
      case NodeKind::ImportDeclaration: {
        const auto* d = cast<ImportDeclaration>(statement);
        // An import without specifiers binds nothing that could be mentioned later, so it is kept
        // at once. Any other is copied whole and stays if one of its names is used.
        Entry entry{std::string(text(statement)), {}, !d->has_specifiers};
        for (const Node* spec : d->specifiers) {
          const Identifier* local = nullptr;
          // The local name counts, as that is what the module's own text uses: for `import { A as
          // B }` it is B.
          if (const auto* s = dyn_cast<ImportSpecifier>(spec)) local = s->local;
          if (const auto* s = dyn_cast<ImportDefaultSpecifier>(spec)) local = s->local;
          if (const auto* s = dyn_cast<ImportNamespaceSpecifier>(spec)) local = s->local;
          if (local != nullptr) entry.names.emplace_back(local->name);
        }
        return entry;
      }
      case NodeKind::ExportNamedDeclaration: {
        const auto* d = cast<ExportNamedDeclaration>(statement);
        // `export { a }` has the local name in its text, and so the later search keeps the
        // declaration of `a`.
        if (d->declaration == nullptr) return Entry{std::string(text(statement)), {}, true};
        // Asked before declaration_entry() runs, so that the implementation's header, whose types
        // callers do not see, records no errors.
        if (is_implementation_of_overloads(d->declaration)) return {};
        Entry entry = declaration_entry(d->declaration);
        if (entry.text.empty()) return entry;
        std::string exported;
        size_t start = 0;
        while (start <= entry.text.size()) {
          size_t end = entry.text.find('\n', start);
          if (end == std::string::npos) end = entry.text.size();
          // Points into entry.text, which therefore has to stay unchanged until the loop is done.
          // The new text grows in a separate string and is moved in afterwards.
          const std::string_view line(entry.text.data() + start, end - start);
          // Every declaration line of a multi-declarator statement is exported.
          const bool head = line.starts_with("declare ") || start == 0;
          if (!exported.empty()) exported += "\n";
          exported += (head ? "export " : "") + std::string(line);
          if (end == entry.text.size()) break;
          start = end + 1;
        }
        entry.text = std::move(exported);
        entry.kept = true;
        return entry;
      }
      case NodeKind::ExportDefaultDeclaration: {
        const Node* declaration = cast<ExportDefaultDeclaration>(statement)->declaration;
        if (declaration == nullptr) return {};
        if (const auto* f = dyn_cast<Function>(declaration);
            f != nullptr && declaration->is(NodeKind::FunctionDeclaration)) {
          const std::string name = f->id != nullptr ? std::string(f->id->name) : std::string();
          return Entry{
              "export default function" + (name.empty() ? "" : " " + name) + signature(f, name) + ";", {}, true};
        }
        if (const auto* cls = dyn_cast<Class>(declaration);
            cls != nullptr && declaration->is(NodeKind::ClassDeclaration)) {
          return Entry{class_declaration(cls, "export default "), {}, true};
        }
        if (declaration->is(NodeKind::TSInterfaceDeclaration)) {
          return Entry{"export default " + std::string(text(declaration)), {}, true};
        }
        // The text names the binding, which is enough for the later search to keep its
        // declaration.
        if (declaration->is(NodeKind::IdentifierReference)) return Entry{std::string(text(statement)), {}, true};
        // Not widened, because the value ends up in a constant: `export default 5` declares
        // `_default` with type `5` and then exports it.
        std::optional<std::string> type = infer(declaration, false, false, 0);
        if (!type) {
          error(declaration, "the default export needs a type: its type cannot be read off its value");
          type = "unknown";
        }
        return Entry{"declare const _default: " + *type + ";\nexport default _default;", {}, true};
      }
      case NodeKind::ExportAllDeclaration:
      case NodeKind::TSExportAssignment:
      case NodeKind::TSNamespaceExportDeclaration: return Entry{std::string(text(statement)), {}, true};
      case NodeKind::TSImportEqualsDeclaration: {
        const auto* d = cast<TSImportEqualsDeclaration>(statement);
        // Waits to be mentioned like other imports. Once kept, its own text is searched too, so
        // for `import A = B.C` a local B is kept in turn.
        Entry entry{std::string(text(statement)), {}, false};
        if (d->id != nullptr) entry.names.emplace_back(d->id->name);
        return entry;
      }
      default:
        if (is_implementation_of_overloads(statement)) return {};
        return declaration_entry(statement);
    }
  }

  const Program& program_;
};

}  // namespace

Declarations isolated_declarations(std::string_view typescript) {
  Declarations out;
  // Has to stay alive to the end of the emitting, because the emitter holds a reference to the
  // program inside it.
  const ParseResult parsed = parse(typescript, SourceType::typescript(ModuleKind::Module, false));
  for (const ParseError& e : parsed.errors) {
    // Syntax errors do not end the run. They come first in the list, followed by those of the
    // emitter.
    out.errors.push_back(e.message + " (at offset " + std::to_string(e.span().start) + ")");
  }
  Emitter emitter(*parsed.program);
  std::vector<Entry> entries = emitter.entries(parsed.program->body);
  for (std::string& e : emitter.errors) out.errors.push_back(std::move(e));

  // What the kept declarations refer to is kept too, until nothing more is.
  for (bool changed = true; changed;) {
    // Each further pass needs at least one newly kept entry, so the loop ends. Take `type B`, then
    // `type A = B[]`, then an exported function returning A: the first pass meets B too early and
    // keeps only A, the second keeps B through A, and the third changes nothing.
    changed = false;
    for (Entry& candidate : entries) {
      if (candidate.kept) continue;
      for (const Entry& kept : entries) {
        // The candidate is not kept yet, so a type that refers to itself is not kept on its own
        // account.
        if (!kept.kept) continue;
        bool used = false;
        for (const std::string& name : candidate.names) used = used || mentions(kept.text, name);
        if (used) {
          candidate.kept = true;
          changed = true;
          break;
        }
      }
    }
  }
  for (const Entry& entry : entries) {
    if (!entry.kept) continue;
    // A separator goes between entries and not after the last one.
    if (!out.text.empty()) out.text += "\n";
    out.text += entry.text;
  }
  return out;
}

}  // namespace korvo::jsgen
