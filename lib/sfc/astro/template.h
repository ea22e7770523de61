// The Astro template as a tree whose every node knows its byte offsets, so that
// the lowering can keep frontmatter and expressions where they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "lib/sfc/markup.h"

namespace korvo::sfc::astro {

// Nodes live in one flat arena per template and refer to each other by index, so
// freeing even a very deep tree never recurses.
using NodeId = uint32_t;

enum class NodeKind : uint8_t { Element, Script, Fragment, Expression, Spread, Skip };

struct MarkupPiece {
  NodeId node = 0;
  size_t end = 0;
};

struct TemplateExpression {
  std::vector<MarkupPiece> pieces;
  size_t start = 0;
  size_t end = 0;
  size_t close = 0;
};

enum class AttributeValueKind : uint8_t { Markup, None, Literal, Expression, Spread, Empty };

struct TemplateAttribute {
  bool named = true;
  size_t name_start = 0;
  size_t name_end = 0;
  AttributeValueKind kind = AttributeValueKind::None;
  NodeId markup = 0;       // Markup
  size_t value_start = 0;  // Literal, quotes included when quoted
  size_t value_end = 0;
  bool quoted = false;
  TemplateExpression expression;  // Expression, Spread
};

struct TemplateNode {
  NodeKind kind = NodeKind::Skip;
  size_t start = 0;
  size_t end = 0;
  size_t open_end = 0;
  size_t name_start = 0;
  size_t name_end = 0;
  size_t body_start = 0;
  size_t body_end = 0;
  std::vector<TemplateAttribute> attributes;
  std::vector<NodeId> children;
  TemplateExpression expression;
};

struct Frontmatter {
  size_t code_start = 0;
  size_t code_end = 0;
  size_t template_start = 0;
};

struct AstroTemplate {
  std::optional<Frontmatter> frontmatter;
  std::vector<NodeId> nodes;
  std::vector<TemplateNode> arena;
  std::vector<SplitterDiagnostic> diagnostics;
  bool depth_exceeded = false;

  const TemplateNode& node(NodeId id) const { return arena[id]; }
};

inline constexpr uint32_t kAstroNestingLimit = 128;
inline constexpr uint32_t kAstroDeepNestingLimit = 4096;

AstroTemplate parse_astro_template(std::string_view text, uint32_t nesting_limit);

}  // namespace korvo::sfc::astro
