// Small readings of the syntax tree that several extraction stages share.
#pragma once

#include <optional>
#include <string_view>

#include "lib/js/ast.h"
#include "lib/shared/diagnostic.h"

namespace korvo::extractor {

// The text of a module-export name: an identifier's name or a string's value.
inline std::optional<std::string_view> module_export_name(const js::Node* node) {
  if (const auto* id = js::dyn_cast<js::Identifier>(node)) return id->name;
  if (const auto* str = js::dyn_cast<js::StringLiteral>(node)) return str->value;
  return std::nullopt;
}

inline bool is_type_wrapper(js::NodeKind kind) {
  using K = js::NodeKind;
  return kind == K::TSAsExpression || kind == K::TSSatisfiesExpression || kind == K::TSNonNullExpression ||
         kind == K::TSTypeAssertion || kind == K::TSInstantiationExpression;
}

// The expression inside parentheses and the TypeScript wrappers `as`,
// `satisfies`, `!`, `<T>x` and instantiation expressions.
inline const js::Node* unwrap_expression(const js::Node* node) {
  using K = js::NodeKind;
  while (node) {
    switch (node->kind) {
      case K::ParenthesizedExpression: node = js::cast<js::ParenthesizedExpression>(node)->expression; break;
      case K::TSAsExpression: node = js::cast<js::TSAsExpression>(node)->expression; break;
      case K::TSSatisfiesExpression: node = js::cast<js::TSSatisfiesExpression>(node)->expression; break;
      case K::TSNonNullExpression: node = js::cast<js::TSNonNullExpression>(node)->expression; break;
      case K::TSTypeAssertion: node = js::cast<js::TSTypeAssertion>(node)->expression; break;
      case K::TSInstantiationExpression: node = js::cast<js::TSInstantiationExpression>(node)->expression; break;
      default: return node;
    }
  }
  return node;
}

// As unwrap_expression, and a sequence expression stands for its last expression.
// An empty sequence gives null.
inline const js::Node* unwrap_expression_and_sequences(const js::Node* node) {
  while (true) {
    node = unwrap_expression(node);
    const auto* seq = js::dyn_cast<js::SequenceExpression>(node);
    if (!seq) return node;
    if (seq->expressions.empty()) return nullptr;
    node = seq->expressions.back();
  }
}

inline Span span_of(const js::Node* node) { return Span{node->start, node->end}; }

}  // namespace korvo::extractor
