// What the parser's tests share: source types, lookups in a parsed tree and
// the check that a tree is well formed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "lib/js/children.h"
#include "lib/js/parser.h"

namespace korvo::js::parser_testing {

inline const SourceType kJs = SourceType::javascript(ModuleKind::Unambiguous, true);
inline const SourceType kScript = SourceType::javascript(ModuleKind::Script, false);
inline const SourceType kModule = SourceType::javascript(ModuleKind::Module, false);
inline const SourceType kTs = SourceType::typescript(ModuleKind::Unambiguous, false);
inline const SourceType kTsx = SourceType::typescript(ModuleKind::Unambiguous, true);

// The first node of `kind` in pre-order.
inline Node* find(const ParseResult& r, NodeKind kind, int nth = 0) {
  for (Node* n : r.program->nodes) {
    if (n->kind == kind && nth-- == 0) return n;
  }
  return nullptr;
}

inline std::string text_of(const ParseResult& r, const Node* n) {
  return n ? std::string(r.program->text_of(n)) : "<none>";
}

struct ErrorCase {
  const char* source;
  const char* message;
  uint32_t start;
};

inline void expect_well_formed(const ParseResult& r);

// `c.source` fails with `c.message` first, at `c.start`, and the tree it
// recovers is well formed.
inline void expect_first_error(const ErrorCase& c, SourceType type) {
  ParseResult r = parse(c.source, type);
  ASSERT_FALSE(r.ok()) << c.source;
  EXPECT_EQ(r.errors[0].message, c.message) << c.source;
  EXPECT_EQ(r.errors[0].span().start, c.start) << c.source;
  expect_well_formed(r);
}

inline void preorder(Node* n, std::vector<Node*>& out) {
  out.push_back(n);
  for_each_child(n, [&](Node* c) { preorder(c, out); });
}

// Every child lies inside its parent, parents and ids are consistent, and the
// node table is the tree in pre-order.
inline void expect_well_formed(const ParseResult& r) {
  const Program* p = r.program;
  std::vector<Node*> walk;
  preorder(r.program, walk);
  ASSERT_EQ(walk.size(), p->nodes.size());
  for (size_t i = 0; i < walk.size(); ++i) ASSERT_EQ(walk[i], p->nodes[static_cast<uint32_t>(i)]) << i;
  for (uint32_t i = 0; i < p->nodes.size(); ++i) {
    Node* n = p->nodes[i];
    ASSERT_EQ(n->node_id, i);
    for_each_child(n, [&](Node* c) {
      EXPECT_EQ(c->parent, n);
      EXPECT_LE(n->start, c->start) << node_kind_name(c->kind) << " in " << node_kind_name(n->kind);
      EXPECT_LE(c->end, n->end) << node_kind_name(c->kind) << " in " << node_kind_name(n->kind);
    });
  }
  std::vector<const Node*> calls;
  for (const Node* n : p->nodes) {
    if (n->kind == NodeKind::CallExpression) calls.push_back(n);
  }
  EXPECT_TRUE(std::equal(calls.begin(), calls.end(), p->calls.begin(), p->calls.end()));
  std::vector<uint32_t> bindings;
  for (const Node* n : p->nodes) {
    if (n->kind == NodeKind::BindingIdentifier ||
        (n->kind == NodeKind::IdentifierName && n->parent && n->parent->kind == NodeKind::TSEnumMember &&
         cast<TSEnumMember>(n->parent)->id == n)) {
      bindings.push_back(n->node_id);
    }
  }
  std::vector<uint32_t> listed;
  for (const Identifier* id : p->bindings) listed.push_back(id->node_id);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(bindings, listed);
}

}  // namespace korvo::js::parser_testing
