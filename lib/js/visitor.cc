/*
 * Walks a syntax tree depth first and passes each node it reaches to overridable hooks. Control
 * runs in a circle: visit() guards and counts the depth, visit_node() picks a group hook,
 * visit_kind() picks the hook for the kind, and that hook's default calls walk(), which comes back
 * to visit() for the children.
 */
#include "lib/js/visitor.h"

#include "lib/js/children.h"
#include "lib/shared/limits.h"

namespace korvo::js {

void Visitor::visit(Node* node) {
  if (!node || stopped_) return;
  // The parser bounds the tree's depth well below this; it only guards trees built by hand.
  if (depth_ >= 8 * kMaxNestingDepth) return;
  // Both early returns come before the increment, so the count stays balanced. Hooks that call
  // walk() nest inside this pair, which makes depth_ the number of open visits.
  ++depth_;
  visit_node(node);
  --depth_;
}

void Visitor::walk(Node* node) {
  for_each_child(node, [&](Node* child) {
    // for_each_child() may go on offering siblings after a hook called stop(), and this turns them
    // away.
    if (!stopped_) visit(child);
  });
}

// The group hooks reach visit_kind() through their defaults, so an override that does not call its
// base also keeps the kind hook from running.
void Visitor::visit_node(Node* node) {
  const NodeKind k = node->kind;
  if (is_statement(k)) {
    visit_statement(node);
  } else if (is_expression(k)) {
    visit_expression(node);
  } else if (is_type(k)) {
    visit_type(node);
  } else {
    visit_kind(node);
  }
}

void Visitor::visit_kind(Node* node) {
  switch (node->kind) {
    case NodeKind::CallExpression: return visit_call_expression(cast<CallExpression>(node));
    case NodeKind::NewExpression: return visit_new_expression(cast<NewExpression>(node));
    case NodeKind::IdentifierReference: return visit_identifier_reference(cast<Identifier>(node));
    case NodeKind::FunctionDeclaration:
    case NodeKind::FunctionExpression: return visit_function(cast<Function>(node));
    case NodeKind::ArrowFunctionExpression: return visit_arrow_function(cast<ArrowFunctionExpression>(node));
    case NodeKind::ClassDeclaration:
    case NodeKind::ClassExpression: return visit_class(cast<Class>(node));
    case NodeKind::VariableDeclaration: return visit_variable_declaration(cast<VariableDeclaration>(node));
    case NodeKind::VariableDeclarator: return visit_variable_declarator(cast<VariableDeclarator>(node));
    case NodeKind::JSXElement: return visit_jsx_element(cast<JSXElement>(node));
    case NodeKind::JSXFragment: return visit_jsx_fragment(cast<JSXFragment>(node));
    case NodeKind::JSXOpeningElement: return visit_jsx_opening_element(cast<JSXOpeningElement>(node));
    case NodeKind::ImportDeclaration: return visit_import_declaration(cast<ImportDeclaration>(node));
    case NodeKind::ExportNamedDeclaration: return visit_export_named_declaration(cast<ExportNamedDeclaration>(node));
    // Kinds without a hook still have their children walked by default, so a call nested inside
    // one is found.
    default: return visit_other(node);
  }
}

}  // namespace korvo::js
