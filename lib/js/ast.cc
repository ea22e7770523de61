/*
 * Turns syntax tree enums into text, picks a source type from a file's extension, and peels
 * wrappers off expressions. The text functions look up static tables by enum value without a range
 * check, so each table must keep the order of its enum.
 */
#include "lib/js/ast.h"

#include "lib/js/source_type.h"

namespace korvo::js {

std::string_view node_kind_name(NodeKind kind) {
  // Built from the macro's list of kinds, so a kind added there gets its name here without another
  // edit.
  static constexpr std::string_view kNames[] = {
#define KORVO_JS_KIND(kind, record) #kind,
      KORVO_JS_NODE_KINDS(KORVO_JS_KIND)
#undef KORVO_JS_KIND
  };
  return kNames[static_cast<size_t>(kind)];
}

std::string_view operator_text(BinaryOperator op) {
  static constexpr std::string_view kText[] = {
      "==", "!=", "===", "!==", "<",  "<=",  ">", ">=", "+", "-",  "*",
      "/",  "%",  "**",  "<<",  ">>", ">>>", "|", "^",  "&", "in", "instanceof"};
  return kText[static_cast<size_t>(op)];
}

std::string_view operator_text(LogicalOperator op) {
  static constexpr std::string_view kText[] = {"||", "&&", "??"};
  return kText[static_cast<size_t>(op)];
}

std::string_view operator_text(AssignmentOperator op) {
  static constexpr std::string_view kText[] = {
      "=", "+=", "-=", "*=", "/=", "%=", "**=", "<<=", ">>=", ">>>=", "|=", "^=", "&=", "||=", "&&=", "?\?="};
  return kText[static_cast<size_t>(op)];
}

std::string_view operator_text(UnaryOperator op) {
  static constexpr std::string_view kText[] = {"-", "+", "!", "~", "typeof", "void", "delete"};
  return kText[static_cast<size_t>(op)];
}

std::string_view operator_text(UpdateOperator op) { return op == UpdateOperator::Increment ? "++" : "--"; }

std::string_view variable_kind_text(VariableKind kind) {
  static constexpr std::string_view kText[] = {"var", "let", "const", "using", "await using"};
  return kText[static_cast<size_t>(kind)];
}

std::string_view type_keyword_text(TypeKeyword keyword) {
  static constexpr std::string_view kText[] = {"any",    "unknown", "number",   "bigint", "boolean",
                                               "string", "symbol",  "object",   "void",   "undefined",
                                               "null",   "never",   "intrinsic"};
  return kText[static_cast<size_t>(keyword)];
}

std::optional<SourceType> source_type_for_path(std::string_view path) {
  // Both separators count, so a dot in a folder name such as "v1.2/readme" is not taken for an
  // extension.
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  // A name whose only dot comes first, such as ".ts", has no extension. A trailing dot leaves an
  // empty one, which matches nothing below.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  const std::string_view ext = name.substr(dot + 1);
  const std::string_view stem = name.substr(0, dot);
  // "x.d.ts" splits into the stem "x.d" and the extension "ts", so it is a declaration; a bare
  // ".d.ts" has nothing before its ".d" and is not. Only ts, mts and cts consult this, so
  // "x.d.tsx" is read as plain tsx.
  const bool declaration = stem.size() > 2 && stem.substr(stem.size() - 2) == ".d";
  // Extensions are compared exactly, so "A.JS" falls through to nullopt.
  if (ext == "js" || ext == "jsx") return SourceType::javascript(ModuleKind::Unambiguous, true);
  if (ext == "mjs") return SourceType::javascript(ModuleKind::Module, true);
  if (ext == "cjs") return SourceType::javascript(ModuleKind::CommonJS, true);
  if (ext == "ts" || ext == "mts" || ext == "cts") {
    if (declaration) return SourceType::declaration();
    return SourceType::typescript(ext == "ts"    ? ModuleKind::Unambiguous
                                  : ext == "mts" ? ModuleKind::Module
                                                 : ModuleKind::CommonJS,
                                  false);
  }
  if (ext == "tsx") return SourceType::typescript(ModuleKind::Unambiguous, true);
  return std::nullopt;
}

// Peels one layer per turn until something else is reached: `(x as T)!` goes from the non-null
// assertion to the parentheses, to the `as` and then to x. A null node, given or met inside a
// wrapper, comes back as null.
Node* skip_parens_and_type_wrappers(Node* node) {
  for (;;) {
    if (!node) return node;
    switch (node->kind) {
      case NodeKind::ParenthesizedExpression: node = cast<ParenthesizedExpression>(node)->expression; continue;
      case NodeKind::TSAsExpression: node = cast<TSAsExpression>(node)->expression; continue;
      case NodeKind::TSSatisfiesExpression: node = cast<TSSatisfiesExpression>(node)->expression; continue;
      case NodeKind::TSNonNullExpression: node = cast<TSNonNullExpression>(node)->expression; continue;
      case NodeKind::TSTypeAssertion: node = cast<TSTypeAssertion>(node)->expression; continue;
      case NodeKind::TSInstantiationExpression: node = cast<TSInstantiationExpression>(node)->expression; continue;
      default: return node;
    }
  }
}

const Node* skip_parens_and_type_wrappers(const Node* node) {
  // Casting const away is sound here because the other overload only reads the nodes, and the
  // result becomes const again on return.
  return skip_parens_and_type_wrappers(const_cast<Node*>(node));
}

}  // namespace korvo::js
