/*
 * Ranks operators and whole expressions on the Precedence scale. Two switches map binary and
 * logical operators to their levels, and expression_precedence picks a level from the kind of the
 * top node, passing binary and logical nodes on to those switches. Operands are not visited, so `a
 * + b * c` gives Additive, the level of the `+` on top.
 */
#include "lib/js/precedence.h"

namespace korvo::js {

Precedence binary_precedence(BinaryOperator op) {
  using B = BinaryOperator;
  switch (op) {
    case B::BitwiseOr: return Precedence::BitwiseOr;
    case B::BitwiseXor: return Precedence::BitwiseXor;
    case B::BitwiseAnd: return Precedence::BitwiseAnd;
    case B::Equality:
    case B::Inequality:
    case B::StrictEquality:
    case B::StrictInequality: return Precedence::Equality;
    case B::LessThan:
    case B::LessEqual:
    case B::GreaterThan:
    case B::GreaterEqual:
    case B::In:
    case B::Instanceof: return Precedence::Relational;
    case B::ShiftLeft:
    case B::ShiftRight:
    case B::ShiftRightZeroFill: return Precedence::Shift;
    case B::Addition:
    case B::Subtraction: return Precedence::Additive;
    case B::Multiplication:
    case B::Division:
    case B::Remainder: return Precedence::Multiplicative;
    case B::Exponential: return Precedence::Exponential;
  }
  // Reached only by a value that matches no case; without this return, such a value would run off
  // the end of the function.
  return Precedence::Relational;
}

Precedence logical_precedence(LogicalOperator op) {
  switch (op) {
    case LogicalOperator::Coalesce: return Precedence::Coalesce;
    case LogicalOperator::Or: return Precedence::LogicalOr;
    case LogicalOperator::And: return Precedence::LogicalAnd;
  }
  return Precedence::LogicalOr;
}

Precedence expression_precedence(const Node& expression) {
  switch (expression.kind) {
    case NodeKind::SequenceExpression: return Precedence::Sequence;
    case NodeKind::AssignmentExpression:
    case NodeKind::YieldExpression:
    case NodeKind::ArrowFunctionExpression:
    case NodeKind::ConditionalExpression: return Precedence::Assignment;
    case NodeKind::LogicalExpression: return logical_precedence(cast<LogicalExpression>(&expression)->logical_operator);
    case NodeKind::BinaryExpression: return binary_precedence(cast<BinaryExpression>(&expression)->binary_operator);
    // A kind of its own, apart from BinaryExpression, so it needs this entry to rank level with
    // `in`.
    case NodeKind::PrivateInExpression:
    case NodeKind::TSAsExpression:
    case NodeKind::TSSatisfiesExpression: return Precedence::Relational;
    case NodeKind::UnaryExpression:
    case NodeKind::AwaitExpression:
    case NodeKind::TSTypeAssertion: return Precedence::Unary;
    case NodeKind::UpdateExpression: return Precedence::Update;
    case NodeKind::CallExpression:
    case NodeKind::NewExpression:
    case NodeKind::StaticMemberExpression:
    case NodeKind::ComputedMemberExpression:
    case NodeKind::PrivateFieldExpression:
    case NodeKind::TaggedTemplateExpression:
    case NodeKind::ChainExpression:
    case NodeKind::ImportExpression:
    case NodeKind::TSNonNullExpression:
    case NodeKind::TSInstantiationExpression: return Precedence::LeftHandSide;
    // Kinds not listed above bind as tightly as a plain name, so a new operator-like kind needs
    // its own case.
    default: return Precedence::Primary;
  }
}

}  // namespace korvo::js
