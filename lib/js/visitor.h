// A traversal of the whole syntax tree in source order, with hooks to override.
//
// visit() sends a node to visit_node(), which sends statements, expressions
// and types to their group hook and every node on to its kind's hook; each
// hook's default walks the children. An override that wants the children
// visited too calls walk(node) (or the base hook).
#pragma once

#include <cstdint>

#include "lib/js/ast.h"

namespace korvo::js {

class Visitor {
 public:
  virtual ~Visitor() = default;

  void visit(Node* node);
  // Visits each child of `node` in source order.
  void walk(Node* node);
  // No hook runs after this.
  void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }

 protected:
  // Every node.
  virtual void visit_node(Node* node);
  // Statements and declarations in statement lists; expressions; TypeScript types.
  virtual void visit_statement(Statement* node) { visit_kind(node); }
  virtual void visit_expression(Expression* node) { visit_kind(node); }
  virtual void visit_type(TSType* node) { visit_kind(node); }

  // Kind hooks. A call or member access inside an optional chain comes here too.
  virtual void visit_call_expression(CallExpression* node) { walk(node); }
  virtual void visit_new_expression(NewExpression* node) { walk(node); }
  virtual void visit_identifier_reference(Identifier* node) { walk(node); }
  virtual void visit_function(Function* node) { walk(node); }  // declarations, expressions, methods
  virtual void visit_arrow_function(ArrowFunctionExpression* node) { walk(node); }
  virtual void visit_class(Class* node) { walk(node); }
  virtual void visit_variable_declaration(VariableDeclaration* node) { walk(node); }
  virtual void visit_variable_declarator(VariableDeclarator* node) { walk(node); }
  virtual void visit_jsx_element(JSXElement* node) { walk(node); }
  virtual void visit_jsx_fragment(JSXFragment* node) { walk(node); }
  virtual void visit_jsx_opening_element(JSXOpeningElement* node) { walk(node); }
  virtual void visit_import_declaration(ImportDeclaration* node) { walk(node); }
  virtual void visit_export_named_declaration(ExportNamedDeclaration* node) { walk(node); }
  // Any other kind.
  virtual void visit_other(Node* node) { walk(node); }

  // Sends a node to its kind's hook.
  void visit_kind(Node* node);

 private:
  uint32_t depth_ = 0;
  bool stopped_ = false;
};

}  // namespace korvo::js
