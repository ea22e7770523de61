/*
 * Turns a syntax tree into a string of nested parentheses, so that a whole tree can be compared
 * with expected text. Each node gives its kind name, its span if asked for, its own attributes,
 * and then its children in for_each_child order. One output string is passed down the recursion
 * and every helper appends to it. Tests compare the result exactly, so a change to a word, a space
 * or the order of words changes what they must expect.
 */
#include "lib/js/dump.h"

#include "lib/js/children.h"

namespace korvo::js {
namespace {

// Escapes quotes, backslashes and newlines, so the end of the value stays unambiguous and a line
// break in it does not split the dump. Other bytes, such as tabs, pass through unchanged.
void quoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  out += '"';
}

// Appends what the children cannot show: names, literal values, operators and flags. Each item
// brings its own leading space, so a node without attributes adds nothing. Flags are printed only
// when set, in the fixed order of the code below.
void attributes(std::string& out, const Node* n) {
  auto word = [&](std::string_view w) {
    out += ' ';
    out += w;
  };
  switch (n->kind) {
    case NodeKind::IdentifierReference:
    case NodeKind::BindingIdentifier:
    case NodeKind::IdentifierName:
    case NodeKind::LabelIdentifier: word(cast<Identifier>(n)->name); break;
    case NodeKind::PrivateIdentifier:
      // The # is joined to the name here instead of going through word, which would put a space
      // between them.
      out += " #";
      out += cast<PrivateIdentifier>(n)->name;
      break;
    case NodeKind::JSXIdentifier: word(cast<JSXIdentifier>(n)->name); break;
    case NodeKind::StringLiteral:
      out += ' ';
      quoted(out, cast<StringLiteral>(n)->value);
      break;
    // Numbers are printed from their raw text, so `0x10` and `16` stay different in a dump.
    case NodeKind::NumericLiteral: word(cast<NumericLiteral>(n)->raw); break;
    case NodeKind::BigIntLiteral: word(cast<BigIntLiteral>(n)->raw); break;
    case NodeKind::BooleanLiteral: word(cast<BooleanLiteral>(n)->value ? "true" : "false"); break;
    case NodeKind::RegExpLiteral: {
      // Pattern and flags are written without escaping, so a backslash in the pattern appears once
      // here, though it would be doubled in a quoted value.
      auto* r = cast<RegExpLiteral>(n);
      out += " /";
      out += r->pattern;
      out += '/';
      out += r->flags;
      break;
    }
    case NodeKind::TemplateElement: {
      auto* t = cast<TemplateElement>(n);
      out += ' ';
      // This is the raw text, so an escape written in the source shows a doubled backslash: `\n`
      // typed in a template prints as "\\n", while a real line break prints as "\n".
      quoted(out, t->raw);
      if (!t->has_cooked) word("invalid");
      break;
    }
    case NodeKind::JSXText:
      out += ' ';
      quoted(out, cast<JSXText>(n)->value);
      break;
    case NodeKind::Directive:
      out += ' ';
      quoted(out, cast<Directive>(n)->directive);
      break;
    // The operator comes before the operands: `a + b` gives (BinaryExpression +
    // (IdentifierReference a) (IdentifierReference b)).
    case NodeKind::BinaryExpression: word(operator_text(cast<BinaryExpression>(n)->binary_operator)); break;
    case NodeKind::LogicalExpression: word(operator_text(cast<LogicalExpression>(n)->logical_operator)); break;
    case NodeKind::AssignmentExpression: word(operator_text(cast<AssignmentExpression>(n)->assignment_operator)); break;
    case NodeKind::UnaryExpression: word(operator_text(cast<UnaryExpression>(n)->unary_operator)); break;
    case NodeKind::UpdateExpression: {
      auto* u = cast<UpdateExpression>(n);
      // One of the two words is always printed, so `++x` gives "prefix ++" and `x++` gives
      // "postfix ++".
      word(u->prefix ? "prefix" : "postfix");
      word(operator_text(u->update_operator));
      break;
    }
    case NodeKind::VariableDeclarator:
      if (cast<VariableDeclarator>(n)->definite) word("definite");
      break;
    case NodeKind::VariableDeclaration:
      word(variable_kind_text(cast<VariableDeclaration>(n)->declaration_kind));
      if (cast<VariableDeclaration>(n)->declare) word("declare");
      break;
    case NodeKind::FunctionDeclaration:
    case NodeKind::FunctionExpression: {
      // Declarations and expressions share the Function type, so one cast serves both kinds; the
      // kind name already printed tells them apart.
      auto* f = cast<Function>(n);
      if (f->is_async) word("async");
      if (f->generator) word("generator");
      if (f->declare) word("declare");
      break;
    }
    case NodeKind::ArrowFunctionExpression:
      if (cast<ArrowFunctionExpression>(n)->is_async) word("async");
      if (cast<ArrowFunctionExpression>(n)->expression) word("expression");
      break;
    case NodeKind::MethodDefinition: {
      auto* m = cast<MethodDefinition>(n);
      // Indexed by the numeric value of method_kind, so the words must keep the order of that
      // enum: 0 is "method" and 3 is "set". A new enumerator needs a word here as well.
      static constexpr std::string_view kKinds[] = {"method", "constructor", "get", "set"};
      word(kKinds[static_cast<int>(m->method_kind)]);
      if (m->is_static) word("static");
      if (m->computed) word("computed");
      break;
    }
    case NodeKind::PropertyDefinition:
    case NodeKind::AccessorProperty: {
      auto* p = cast<PropertyDefinition>(n);
      if (p->is_static) word("static");
      if (p->computed) word("computed");
      if (p->declare) word("declare");
      if (p->optional) word("optional");
      if (p->definite) word("definite");
      break;
    }
    case NodeKind::ObjectProperty: {
      auto* p = cast<ObjectProperty>(n);
      // Getters and setters are named, and any other property kind prints no word. A plain `{ a: b
      // }` therefore has no attributes at all.
      if (p->property_kind == PropertyKind::Get) word("get");
      if (p->property_kind == PropertyKind::Set) word("set");
      if (p->method) word("method");
      if (p->shorthand) word("shorthand");
      if (p->computed) word("computed");
      break;
    }
    case NodeKind::BindingProperty: {
      auto* p = cast<BindingProperty>(n);
      if (p->shorthand) word("shorthand");
      if (p->computed) word("computed");
      break;
    }
    case NodeKind::StaticMemberExpression:
      if (cast<StaticMemberExpression>(n)->optional) word("optional");
      break;
    case NodeKind::ComputedMemberExpression:
      if (cast<ComputedMemberExpression>(n)->optional) word("optional");
      break;
    case NodeKind::PrivateFieldExpression:
      if (cast<PrivateFieldExpression>(n)->optional) word("optional");
      break;
    case NodeKind::CallExpression:
      if (cast<CallExpression>(n)->optional) word("optional");
      break;
    case NodeKind::ImportDeclaration: {
      auto* d = cast<ImportDeclaration>(n);
      if (d->type_only) word("type");
      if (d->phase == ImportPhase::Source) word("source");
      if (d->phase == ImportPhase::Defer) word("defer");
      // The word depends on the has_specifiers flag and not on a count of specifier children, so
      // an import can have no such children and still not be marked bare.
      if (!d->has_specifiers) word("bare");
      break;
    }
    case NodeKind::ImportSpecifier:
      if (cast<ImportSpecifier>(n)->type_only) word("type");
      break;
    case NodeKind::ExportNamedDeclaration:
      if (cast<ExportNamedDeclaration>(n)->type_only) word("type");
      break;
    case NodeKind::ExportSpecifier:
      if (cast<ExportSpecifier>(n)->type_only) word("type");
      break;
    case NodeKind::ExportAllDeclaration:
      if (cast<ExportAllDeclaration>(n)->type_only) word("type");
      break;
    case NodeKind::FormalParameter: {
      auto* p = cast<FormalParameter>(n);
      if (p->rest) word("rest");
      if (p->optional) word("optional");
      // Only the presence of a modifier is recorded, so `public x` and `private x` give the same
      // word.
      if (p->accessibility != Accessibility::None) word("accessibility");
      if (p->readonly) word("readonly");
      break;
    }
    case NodeKind::TSKeywordType: word(type_keyword_text(cast<TSKeywordType>(n)->keyword)); break;
    case NodeKind::TSTypeOperator: {
      // The index is the enum value, as with the method kinds, so the order of these words has to
      // follow the enum.
      static constexpr std::string_view kOps[] = {"keyof", "unique", "readonly"};
      word(kOps[static_cast<int>(cast<TSTypeOperator>(n)->type_operator)]);
      break;
    }
    case NodeKind::TSEnumDeclaration:
      if (cast<TSEnumDeclaration>(n)->is_const) word("const");
      break;
    case NodeKind::TSModuleDeclaration: {
      static constexpr std::string_view kKinds[] = {"namespace", "module", "global"};
      // The word says which of the three forms was parsed; this table too must stay in step with
      // its enum.
      word(kKinds[static_cast<int>(cast<TSModuleDeclaration>(n)->module_kind)]);
      if (cast<TSModuleDeclaration>(n)->declare) word("declare");
      break;
    }
    case NodeKind::TSPropertySignature:
      if (cast<TSPropertySignature>(n)->optional) word("optional");
      if (cast<TSPropertySignature>(n)->readonly) word("readonly");
      break;
    case NodeKind::TSTypePredicate:
      if (cast<TSTypePredicate>(n)->asserts) word("asserts");
      break;
    case NodeKind::YieldExpression:
      if (cast<YieldExpression>(n)->delegate) word("delegate");
      break;
    case NodeKind::ForOfStatement:
      if (cast<ForOfStatement>(n)->is_await) word("await");
      break;
    case NodeKind::JSXOpeningElement:
      if (cast<JSXOpeningElement>(n)->self_closing) word("self-closing");
      break;
    // Kinds without a case show just their name and children. A flag added to such a node stays
    // invisible in dumps until it gets a case here.
    default: break;
  }
}

void dump_into(std::string& out, const Node* n, bool spans) {
  out += '(';
  out += node_kind_name(n->kind);
  // The span is attached to the kind name without a space: an identifier x at offset 0 gives
  // (IdentifierReference[0,1] x).
  if (spans) {
    out += '[';
    out += std::to_string(n->start);
    out += ',';
    out += std::to_string(n->end);
    out += ']';
  }
  attributes(out, n);
  // Children are not labelled with their role, so their order alone tells, for example, a class
  // name from its superclass. The cast only satisfies the signature of for_each_child; nothing is
  // modified.
  for_each_child(const_cast<Node*>(n), [&](Node* child) {
    out += ' ';
    dump_into(out, child, spans);
  });
  out += ')';
}

}  // namespace

std::string dump(const Node* node, bool spans) {
  std::string out;
  // The one null check, for the root; dump_into reads n->kind at once and needs a real node. A
  // null root gives an empty string, so a failed lookup can be dumped directly.
  if (node) dump_into(out, node, spans);
  return out;
}

}  // namespace korvo::js
