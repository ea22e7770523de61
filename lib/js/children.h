// The children of every node kind in source order; the one place that knows the
// shape of each record, used by the visitor, the parser's last pass and the tests.
#pragma once

#include "lib/js/ast.h"

namespace korvo::js {

// for_each_child for a node of the given kind; inlined, so that a kind known
// where it is called leaves only that kind's fields.
template <class F>
[[gnu::always_inline]] inline void for_each_child_as(NodeKind kind, Node* node, F&& f) {
  // A null field means that the source left the part out, and it is skipped, so f is not handed
  // null from here. The pointer reaches f as a copy: f can change the child it points to, but
  // cannot replace the parent's field through its argument. What f returns is ignored, so a caller
  // cannot stop the walk early that way.
  auto one = [&](Node* child) {
    if (child) f(child);
  };
  // Null entries are skipped like null fields, and an empty list makes no call. The list object is
  // taken by value, so if f assigns a new list to the parent's field, this loop still runs over
  // the one it started with.
  auto list = [&](auto items) {
    for (Node* child : items) f(child);
  };
  // The caller must pass a kind that fits the node, because the cast in each case follows `kind`
  // and nothing here compares it with node->kind. There is no default: a kind without a case would
  // make no calls, and a compiler's switch warning can point it out. Only direct children are
  // reached; to go deeper, f has to call the walker again on the child it receives.
  switch (kind) {
    case NodeKind::Program: {
      auto* n = cast<Program>(node);
      // Single fields and lists are joined here by call order alone. For a script with a `#!`
      // line, a "use strict" and two statements, f is called four times, in that order.
      one(n->hashbang);
      list(n->directives);
      list(n->body);
      break;
    }
    // Leaf kinds get an explicit empty case, which tells a node without children apart from a kind
    // that was forgotten.
    case NodeKind::Hashbang: break;
    case NodeKind::Directive: one(cast<Directive>(node)->expression); break;
    case NodeKind::ExpressionStatement: one(cast<ExpressionStatement>(node)->expression); break;
    case NodeKind::BlockStatement: list(cast<BlockStatement>(node)->body); break;
    case NodeKind::EmptyStatement:
    case NodeKind::DebuggerStatement: break;
    case NodeKind::WithStatement: {
      auto* n = cast<WithStatement>(node);
      one(n->object);
      one(n->body);
      break;
    }
    // A bare `return;` has no argument and makes no call.
    case NodeKind::ReturnStatement: one(cast<ReturnStatement>(node)->argument); break;
    case NodeKind::LabeledStatement: {
      auto* n = cast<LabeledStatement>(node);
      one(n->label);
      one(n->body);
      break;
    }
    // The label is null for a plain `break;`, so f is called only for the form `break outer;`.
    case NodeKind::BreakStatement: one(cast<BreakStatement>(node)->label); break;
    case NodeKind::ContinueStatement: one(cast<ContinueStatement>(node)->label); break;
    case NodeKind::IfStatement: {
      auto* n = cast<IfStatement>(node);
      one(n->test);
      one(n->consequent);
      // In `if (a) x(); else if (b) y();` the second `if` is itself the alternate. It arrives as
      // one child, and its own test and branch are reached when f walks into it.
      one(n->alternate);
      break;
    }
    case NodeKind::SwitchStatement: {
      auto* n = cast<SwitchStatement>(node);
      one(n->discriminant);
      list(n->cases);
      break;
    }
    case NodeKind::SwitchCase: {
      auto* n = cast<SwitchCase>(node);
      // A `default:` clause has no test, so its first call, if there is one, is already for a
      // statement.
      one(n->test);
      list(n->consequent);
      break;
    }
    case NodeKind::ThrowStatement: one(cast<ThrowStatement>(node)->argument); break;
    case NodeKind::TryStatement: {
      auto* n = cast<TryStatement>(node);
      one(n->block);
      // f is not told which field a child came from. `try {} finally {}` gives two calls, and so
      // does `try {} catch {}`; a caller that must tell them apart has to look at the child's kind
      // or at the parent's fields.
      one(n->handler);
      one(n->finalizer);
      break;
    }
    case NodeKind::CatchClause: {
      auto* n = cast<CatchClause>(node);
      // `catch { }` without a binding leaves the parameter null, and the body is then the sole
      // child.
      one(n->param);
      one(n->body);
      break;
    }
    case NodeKind::CatchParameter: {
      auto* n = cast<CatchParameter>(node);
      one(n->binding);
      one(n->type_annotation);
      break;
    }
    case NodeKind::WhileStatement: {
      auto* n = cast<WhileStatement>(node);
      one(n->test);
      one(n->body);
      break;
    }
    case NodeKind::DoWhileStatement: {
      auto* n = cast<DoWhileStatement>(node);
      // The body comes first, the reverse of the `while` case above, because `do x(); while (t);`
      // writes it first.
      one(n->body);
      one(n->test);
      break;
    }
    case NodeKind::ForStatement: {
      auto* n = cast<ForStatement>(node);
      // Each of the three header parts can be absent. `for (;;) x();` makes one call, for the
      // body, so the number of calls does not say which part a child is.
      one(n->init);
      one(n->test);
      one(n->update);
      one(n->body);
      break;
    }
    case NodeKind::ForInStatement: {
      auto* n = cast<ForInStatement>(node);
      // This is the order of the text, not of execution: in `for (const k in o)` the object is
      // evaluated before k is bound, yet the left side is visited first. An analysis that needs
      // evaluation order must not take it from this sequence.
      one(n->left);
      one(n->right);
      one(n->body);
      break;
    }
    case NodeKind::ForOfStatement: {
      auto* n = cast<ForOfStatement>(node);
      one(n->left);
      one(n->right);
      one(n->body);
      break;
    }
    case NodeKind::VariableDeclaration: list(cast<VariableDeclaration>(node)->declarations); break;
    case NodeKind::VariableDeclarator: {
      auto* n = cast<VariableDeclarator>(node);
      // For `let x: T = v` the calls are x, the annotation, then v. The name is therefore seen
      // before the initializer that runs ahead of its binding.
      one(n->id);
      one(n->type_annotation);
      one(n->init);
      break;
    }
    case NodeKind::FunctionDeclaration:
    case NodeKind::FunctionExpression: {
      // Declarations and expressions share the Function record, so a field added to it needs one
      // line here to be visited for both kinds.
      auto* n = cast<Function>(node);
      // Null for an anonymous function, as in `(function () {})`, where the parameters then come
      // first.
      one(n->id);
      one(n->type_parameters);
      one(n->params);
      one(n->return_type);
      one(n->body);
      break;
    }
    case NodeKind::ArrowFunctionExpression: {
      // Arrows have a record of their own and no name to visit. For `<T>(a: T): T => a` the calls
      // are the type parameters, the parameters, the return type and the body.
      auto* n = cast<ArrowFunctionExpression>(node);
      one(n->type_parameters);
      one(n->params);
      one(n->return_type);
      one(n->body);
      break;
    }
    case NodeKind::FormalParameters:
      // TypeScript's `this` parameter is kept apart from the items, and the language allows it
      // only in first place, so visiting it first keeps source order. In `function f(this: T, a)`
      // the item list starts at a.
      one(cast<FormalParameters>(node)->this_param);
      list(cast<FormalParameters>(node)->items);
      break;
    case NodeKind::FormalParameter: {
      auto* n = cast<FormalParameter>(node);
      // The four parts follow the text of `@d a: T = 1`: decorator, binding, annotation,
      // initializer.
      list(n->decorators);
      one(n->binding);
      one(n->type_annotation);
      one(n->initializer);
      break;
    }
    case NodeKind::TSThisParameter: one(cast<TSThisParameter>(node)->type_annotation); break;
    case NodeKind::FunctionBody: {
      // Directives such as "use strict" are held in a list of their own. The language accepts them
      // only ahead of the first statement, so walking that list first restores the order of the
      // text.
      auto* n = cast<FunctionBody>(node);
      list(n->directives);
      list(n->statements);
      break;
    }
    case NodeKind::ClassDeclaration:
    case NodeKind::ClassExpression: {
      // Both class kinds share one record. `@d class A<T> extends B<U> implements I {}` is visited
      // as d, A, the parameters holding T, B, the arguments holding U, I, and the body. The
      // arguments of the superclass are a field of the class, so they are visited here and not on
      // the way into B.
      auto* n = cast<Class>(node);
      list(n->decorators);
      one(n->id);
      one(n->type_parameters);
      one(n->super_class);
      one(n->super_type_arguments);
      list(n->implements);
      one(n->body);
      break;
    }
    case NodeKind::ClassBody: list(cast<ClassBody>(node)->body); break;
    case NodeKind::MethodDefinition: {
      auto* n = cast<MethodDefinition>(node);
      list(n->decorators);
      one(n->key);
      one(n->value);
      break;
    }
    case NodeKind::PropertyDefinition:
    case NodeKind::AccessorProperty: {
      // A plain field and an `accessor` field are read through the same record. A field without an
      // initializer, such as `x: T;`, ends with the annotation.
      auto* n = cast<PropertyDefinition>(node);
      list(n->decorators);
      one(n->key);
      one(n->type_annotation);
      one(n->value);
      break;
    }
    case NodeKind::StaticBlock: list(cast<StaticBlock>(node)->body); break;
    case NodeKind::PrivateIdentifier: break;
    case NodeKind::Decorator: one(cast<Decorator>(node)->expression); break;
    case NodeKind::TSClassImplements:
    case NodeKind::TSInterfaceHeritage: {
      // An entry of an `implements` list and one of an interface's `extends` list have the same
      // shape, a name with optional type arguments, and share a record.
      auto* n = cast<TSHeritage>(node);
      one(n->expression);
      one(n->type_arguments);
      break;
    }
    case NodeKind::TSIndexSignature: {
      auto* n = cast<TSIndexSignature>(node);
      list(n->parameters);
      one(n->type_annotation);
      break;
    }
    case NodeKind::TSIndexSignatureName: one(cast<TSIndexSignatureName>(node)->type_annotation); break;
    case NodeKind::ImportDeclaration: {
      auto* n = cast<ImportDeclaration>(node);
      // For `import a, { b } from "m"` the two specifiers come before the source. A bare `import
      // "m"` has none, and the source is the first child.
      list(n->specifiers);
      one(n->source);
      list(n->attributes);
      break;
    }
    case NodeKind::ImportSpecifier: {
      // The test compares node pointers, not names. `import { a as b }` has two nodes and gives
      // the calls a, b; two separate nodes with equal text would both be visited too.
      auto* n = cast<ImportSpecifier>(node);
      // `import { a }` has one node for both names; it is the local binding.
      if (n->imported != n->local) one(n->imported);
      one(n->local);
      break;
    }
    case NodeKind::ImportDefaultSpecifier: one(cast<ImportDefaultSpecifier>(node)->local); break;
    case NodeKind::ImportNamespaceSpecifier: one(cast<ImportNamespaceSpecifier>(node)->local); break;
    case NodeKind::ImportAttribute: {
      auto* n = cast<ImportAttribute>(node);
      one(n->key);
      one(n->value);
      break;
    }
    case NodeKind::ExportNamedDeclaration: {
      auto* n = cast<ExportNamedDeclaration>(node);
      // The forms of the statement share this case through absent parts: `export const x = 1`
      // gives the declaration, while `export { a } from "m"` gives the specifier and then the
      // source.
      one(n->declaration);
      list(n->specifiers);
      one(n->source);
      list(n->attributes);
      break;
    }
    case NodeKind::ExportSpecifier: {
      auto* n = cast<ExportSpecifier>(node);
      one(n->local);
      // One node may stand for both names, as in an import specifier, and must not be visited
      // twice, or a caller that counts or rewrites nodes would handle it twice. The order is the
      // other way round here: `export { a as b }` writes the local name first.
      if (n->exported != n->local) one(n->exported);
      break;
    }
    case NodeKind::ExportDefaultDeclaration: one(cast<ExportDefaultDeclaration>(node)->declaration); break;
    case NodeKind::ExportAllDeclaration: {
      auto* n = cast<ExportAllDeclaration>(node);
      // Set for `export * as ns from "m"`; for a plain `export * from "m"` it is null and the
      // source comes first.
      one(n->exported);
      one(n->source);
      list(n->attributes);
      break;
    }
    case NodeKind::TSExportAssignment: one(cast<TSExportAssignment>(node)->expression); break;
    case NodeKind::TSNamespaceExportDeclaration: one(cast<TSNamespaceExportDeclaration>(node)->id); break;
    case NodeKind::TSImportEqualsDeclaration: {
      auto* n = cast<TSImportEqualsDeclaration>(node);
      one(n->id);
      one(n->module_reference);
      break;
    }
    case NodeKind::TSExternalModuleReference: one(cast<TSExternalModuleReference>(node)->expression); break;
    case NodeKind::TSTypeAliasDeclaration: {
      auto* n = cast<TSTypeAliasDeclaration>(node);
      one(n->id);
      one(n->type_parameters);
      one(n->type_annotation);
      break;
    }
    case NodeKind::TSInterfaceDeclaration: {
      auto* n = cast<TSInterfaceDeclaration>(node);
      one(n->id);
      one(n->type_parameters);
      list(n->extends);
      one(n->body);
      break;
    }
    case NodeKind::TSInterfaceBody: list(cast<TSInterfaceBody>(node)->body); break;
    case NodeKind::TSEnumDeclaration: {
      auto* n = cast<TSEnumDeclaration>(node);
      one(n->id);
      list(n->members);
      break;
    }
    case NodeKind::TSEnumMember: {
      auto* n = cast<TSEnumMember>(node);
      one(n->id);
      // Null for a member without an explicit value, such as `A` in `enum E { A, B = 2 }`.
      one(n->initializer);
      break;
    }
    case NodeKind::TSModuleDeclaration: {
      auto* n = cast<TSModuleDeclaration>(node);
      one(n->id);
      one(n->body);
      break;
    }
    case NodeKind::TSModuleBlock: list(cast<TSModuleBlock>(node)->body); break;
    case NodeKind::IdentifierReference:
    case NodeKind::BindingIdentifier:
    case NodeKind::IdentifierName:
    case NodeKind::LabelIdentifier:
    case NodeKind::ThisExpression:
    case NodeKind::Super:
    case NodeKind::BooleanLiteral:
    case NodeKind::NullLiteral:
    case NodeKind::NumericLiteral:
    case NodeKind::BigIntLiteral:
    case NodeKind::StringLiteral:
    case NodeKind::RegExpLiteral:
    case NodeKind::TemplateElement:
    case NodeKind::Elision: break;
    case NodeKind::TemplateLiteral: {
      auto* n = cast<TemplateLiteral>(node);
      // The text pieces and the expressions are two lists that have to be interleaved. For
      // `a${x}b${y}c` there are three pieces and two expressions, and the calls run a, x, b, y, c.
      // These calls go straight to f without the null check of the helpers above, so the entries
      // of both lists must be present.
      for (uint32_t i = 0; i < n->quasis.size(); ++i) {
        f(n->quasis[i]);
        // The last piece has no expression after it: with three pieces and two expressions, i
        // reaches 2 and this test stops a read past the end. The loop counts pieces, so an
        // expression beyond the last piece would not be visited.
        if (i < n->expressions.size()) f(n->expressions[i]);
      }
      break;
    }
    case NodeKind::ArrayExpression: list(cast<ArrayExpression>(node)->elements); break;
    case NodeKind::ObjectExpression: list(cast<ObjectExpression>(node)->properties); break;
    case NodeKind::ObjectProperty: {
      auto* n = cast<ObjectProperty>(node);
      // A shorthand property's key and value share their text; both are visited.
      one(n->key);
      one(n->value);
      break;
    }
    case NodeKind::SpreadElement: one(cast<SpreadElement>(node)->argument); break;
    case NodeKind::TaggedTemplateExpression: {
      auto* n = cast<TaggedTemplateExpression>(node);
      one(n->tag);
      one(n->type_arguments);
      one(n->quasi);
      break;
    }
    case NodeKind::StaticMemberExpression: {
      // Member chains nest to the left. One step into `a.b.c` yields `a.b` and then c; a is
      // reached by walking into the object.
      auto* n = cast<StaticMemberExpression>(node);
      one(n->object);
      one(n->property);
      break;
    }
    case NodeKind::ComputedMemberExpression: {
      auto* n = cast<ComputedMemberExpression>(node);
      one(n->object);
      one(n->expression);
      break;
    }
    case NodeKind::PrivateFieldExpression: {
      auto* n = cast<PrivateFieldExpression>(node);
      one(n->object);
      one(n->field);
      break;
    }
    case NodeKind::CallExpression: {
      auto* n = cast<CallExpression>(node);
      // In `f<T>(x, y)` the type arguments stand between the callee and the arguments, which gives
      // four calls: f, the type arguments, x, y.
      one(n->callee);
      one(n->type_arguments);
      list(n->arguments);
      break;
    }
    case NodeKind::NewExpression: {
      auto* n = cast<NewExpression>(node);
      one(n->callee);
      one(n->type_arguments);
      list(n->arguments);
      break;
    }
    case NodeKind::ImportExpression: {
      auto* n = cast<ImportExpression>(node);
      one(n->source);
      one(n->options);
      break;
    }
    case NodeKind::MetaProperty: {
      auto* n = cast<MetaProperty>(node);
      one(n->meta);
      one(n->property);
      break;
    }
    case NodeKind::ChainExpression: one(cast<ChainExpression>(node)->expression); break;
    case NodeKind::UpdateExpression: one(cast<UpdateExpression>(node)->argument); break;
    case NodeKind::UnaryExpression: one(cast<UnaryExpression>(node)->argument); break;
    case NodeKind::BinaryExpression: {
      // The operator is not a child. `a + b + c` is held as (a + b) and c, so a caller that
      // recurses goes one level deeper for each operator in a long chain.
      auto* n = cast<BinaryExpression>(node);
      one(n->left);
      one(n->right);
      break;
    }
    case NodeKind::PrivateInExpression: {
      auto* n = cast<PrivateInExpression>(node);
      one(n->left);
      one(n->right);
      break;
    }
    case NodeKind::LogicalExpression: {
      auto* n = cast<LogicalExpression>(node);
      one(n->left);
      one(n->right);
      break;
    }
    case NodeKind::ConditionalExpression: {
      auto* n = cast<ConditionalExpression>(node);
      one(n->test);
      one(n->consequent);
      one(n->alternate);
      break;
    }
    case NodeKind::AssignmentExpression: {
      auto* n = cast<AssignmentExpression>(node);
      one(n->left);
      one(n->right);
      break;
    }
    // Unlike nested binary operators, `a, b, c` is one flat list here and gives three calls from
    // one node.
    case NodeKind::SequenceExpression: list(cast<SequenceExpression>(node)->expressions); break;
    case NodeKind::ParenthesizedExpression: one(cast<ParenthesizedExpression>(node)->expression); break;
    case NodeKind::YieldExpression: one(cast<YieldExpression>(node)->argument); break;
    case NodeKind::AwaitExpression: one(cast<AwaitExpression>(node)->argument); break;
    case NodeKind::TSAsExpression: {
      auto* n = cast<TSAsExpression>(node);
      one(n->expression);
      one(n->type_annotation);
      break;
    }
    case NodeKind::TSSatisfiesExpression: {
      auto* n = cast<TSSatisfiesExpression>(node);
      one(n->expression);
      one(n->type_annotation);
      break;
    }
    case NodeKind::TSNonNullExpression: one(cast<TSNonNullExpression>(node)->expression); break;
    case NodeKind::TSTypeAssertion: {
      // The type is written first in `<T>x`, so the order is the reverse of `x as T` above,
      // although the same two fields are read.
      auto* n = cast<TSTypeAssertion>(node);
      one(n->type_annotation);
      one(n->expression);
      break;
    }
    case NodeKind::TSInstantiationExpression: {
      auto* n = cast<TSInstantiationExpression>(node);
      one(n->expression);
      one(n->type_arguments);
      break;
    }
    case NodeKind::ObjectPattern: {
      auto* n = cast<ObjectPattern>(node);
      list(n->properties);
      // The rest element is a field outside the property list. The grammar puts it last, as in `{
      // a, ...r }`, so visiting it after the list keeps source order; ArrayPattern below works the
      // same way.
      one(n->rest);
      break;
    }
    case NodeKind::BindingProperty: {
      auto* n = cast<BindingProperty>(node);
      one(n->key);
      one(n->value);
      break;
    }
    case NodeKind::ArrayPattern: {
      auto* n = cast<ArrayPattern>(node);
      list(n->elements);
      one(n->rest);
      break;
    }
    case NodeKind::AssignmentPattern: {
      auto* n = cast<AssignmentPattern>(node);
      one(n->left);
      one(n->right);
      break;
    }
    case NodeKind::RestElement: one(cast<RestElement>(node)->argument); break;
    case NodeKind::JSXElement: {
      auto* n = cast<JSXElement>(node);
      // A self-closing `<a />` has no closing element, so the calls end with the opening one. With
      // a closing tag, the tag name is met twice, once inside each of the two tag nodes.
      one(n->opening_element);
      list(n->children);
      one(n->closing_element);
      break;
    }
    case NodeKind::JSXOpeningElement: {
      auto* n = cast<JSXOpeningElement>(node);
      one(n->name);
      one(n->type_arguments);
      list(n->attributes);
      break;
    }
    case NodeKind::JSXClosingElement: one(cast<JSXClosingElement>(node)->name); break;
    case NodeKind::JSXFragment: {
      auto* n = cast<JSXFragment>(node);
      one(n->opening_fragment);
      list(n->children);
      one(n->closing_fragment);
      break;
    }
    case NodeKind::JSXOpeningFragment:
    case NodeKind::JSXClosingFragment:
    case NodeKind::JSXIdentifier:
    case NodeKind::JSXEmptyExpression:
    case NodeKind::JSXText: break;
    case NodeKind::JSXNamespacedName: {
      auto* n = cast<JSXNamespacedName>(node);
      one(n->namespace_name);
      one(n->name);
      break;
    }
    case NodeKind::JSXMemberExpression: {
      auto* n = cast<JSXMemberExpression>(node);
      one(n->object);
      one(n->property);
      break;
    }
    case NodeKind::JSXAttribute: {
      auto* n = cast<JSXAttribute>(node);
      one(n->name);
      // Null for an attribute given by name alone, such as `disabled` in `<input disabled />`.
      one(n->value);
      break;
    }
    case NodeKind::JSXSpreadAttribute: one(cast<JSXSpreadAttribute>(node)->argument); break;
    case NodeKind::JSXExpressionContainer: one(cast<JSXExpressionContainer>(node)->expression); break;
    case NodeKind::JSXSpreadChild: one(cast<JSXSpreadChild>(node)->expression); break;
    // The annotation is a node of its own around the type, so one step into it gives the type and
    // not yet the type's own parts.
    case NodeKind::TSTypeAnnotation: one(cast<TSTypeAnnotation>(node)->type_annotation); break;
    case NodeKind::TSKeywordType:
    case NodeKind::TSThisType: break;
    case NodeKind::TSTypeReference: {
      auto* n = cast<TSTypeReference>(node);
      one(n->type_name);
      one(n->type_arguments);
      break;
    }
    case NodeKind::TSQualifiedName: {
      auto* n = cast<TSQualifiedName>(node);
      one(n->left);
      one(n->right);
      break;
    }
    case NodeKind::TSLiteralType: one(cast<TSLiteralType>(node)->literal); break;
    case NodeKind::TSTemplateLiteralType: {
      auto* n = cast<TSTemplateLiteralType>(node);
      // The pieces pair up as in TemplateLiteral, with types in the gaps: `a${T}b` gives a, T, b.
      // Here too f is called without a null check.
      for (uint32_t i = 0; i < n->quasis.size(); ++i) {
        f(n->quasis[i]);
        if (i < n->types.size()) f(n->types[i]);
      }
      break;
    }
    case NodeKind::TSArrayType: one(cast<TSArrayType>(node)->element_type); break;
    case NodeKind::TSTupleType: list(cast<TSTupleType>(node)->element_types); break;
    case NodeKind::TSNamedTupleMember: {
      auto* n = cast<TSNamedTupleMember>(node);
      one(n->label);
      one(n->element_type);
      break;
    }
    case NodeKind::TSOptionalType: one(cast<TSOptionalType>(node)->type_annotation); break;
    case NodeKind::TSRestType: one(cast<TSRestType>(node)->type_annotation); break;
    case NodeKind::TSUnionType: list(cast<TSUnionType>(node)->types); break;
    case NodeKind::TSIntersectionType: list(cast<TSIntersectionType>(node)->types); break;
    case NodeKind::TSConditionalType: {
      auto* n = cast<TSConditionalType>(node);
      // The four parts of `A extends B ? C : D` are visited as A, B, C, D.
      one(n->check_type);
      one(n->extends_type);
      one(n->true_type);
      one(n->false_type);
      break;
    }
    case NodeKind::TSInferType: one(cast<TSInferType>(node)->type_parameter); break;
    case NodeKind::TSParenthesizedType: one(cast<TSParenthesizedType>(node)->type_annotation); break;
    case NodeKind::TSFunctionType:
    case NodeKind::TSConstructorType: {
      // Function and constructor types, `(a: A) => R` and `new (a: A) => R`, are read through the
      // same record.
      auto* n = cast<TSFunctionType>(node);
      one(n->type_parameters);
      one(n->params);
      one(n->return_type);
      break;
    }
    case NodeKind::TSTypeLiteral: list(cast<TSTypeLiteral>(node)->members); break;
    case NodeKind::TSTypeOperator: one(cast<TSTypeOperator>(node)->type_annotation); break;
    case NodeKind::TSIndexedAccessType: {
      auto* n = cast<TSIndexedAccessType>(node);
      one(n->object_type);
      one(n->index_type);
      break;
    }
    case NodeKind::TSMappedType: {
      auto* n = cast<TSMappedType>(node);
      // For `{ [K in T as N]: V }` the order is the type parameter, N, then V. N is null without
      // an `as` clause.
      one(n->type_parameter);
      one(n->name_type);
      one(n->type_annotation);
      break;
    }
    case NodeKind::TSTypeQuery: {
      auto* n = cast<TSTypeQuery>(node);
      one(n->expr_name);
      one(n->type_arguments);
      break;
    }
    case NodeKind::TSImportType: {
      auto* n = cast<TSImportType>(node);
      one(n->argument);
      one(n->options);
      one(n->qualifier);
      one(n->type_arguments);
      break;
    }
    case NodeKind::TSTypePredicate: {
      auto* n = cast<TSTypePredicate>(node);
      one(n->parameter_name);
      // Null for `asserts x`, which names a parameter without giving a type; `x is T` has both
      // children.
      one(n->type_annotation);
      break;
    }
    case NodeKind::TSPropertySignature: {
      auto* n = cast<TSPropertySignature>(node);
      one(n->key);
      one(n->type_annotation);
      break;
    }
    case NodeKind::TSMethodSignature: {
      auto* n = cast<TSMethodSignature>(node);
      one(n->key);
      one(n->type_parameters);
      one(n->params);
      one(n->return_type);
      break;
    }
    case NodeKind::TSCallSignatureDeclaration:
    case NodeKind::TSConstructSignatureDeclaration: {
      // Call and construct signatures share a record and, unlike the method signature above, have
      // no key to visit.
      auto* n = cast<TSCallSignatureDeclaration>(node);
      one(n->type_parameters);
      one(n->params);
      one(n->return_type);
      break;
    }
    case NodeKind::TSTypeParameterDeclaration: list(cast<TSTypeParameterDeclaration>(node)->params); break;
    case NodeKind::TSTypeParameter: {
      auto* n = cast<TSTypeParameter>(node);
      // For `T extends C = D` the calls are T, C, D; a plain `T` gives the name alone.
      one(n->name);
      one(n->constraint);
      one(n->default_type);
      break;
    }
    case NodeKind::TSTypeParameterInstantiation: list(cast<TSTypeParameterInstantiation>(node)->params); break;
  }
}

// Calls f(Node*) for each present child of `node`, in source order.
template <class F>
void for_each_child(Node* node, F&& f) {
  // The node must not be null, since its kind is read first. That kind is copied into the call, so
  // a change that f makes to node->kind does not alter which case is running. f is passed on as an
  // lvalue, so one callable serves all the children and keeps its state between calls.
  for_each_child_as(node->kind, node, f);
}

}  // namespace korvo::js
