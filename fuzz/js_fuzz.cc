// Parses arbitrary bytes as every kind of source, checks the tree's shape and
// runs semantic analysis and the visitor over it: no input may crash, hang or
// overflow the stack, every node must lie inside its parent with consistent
// parent links and ids, and the visitor must reach every node. Built with
// KORVO_FUZZ_IN_PLACE, the parser reads the text where it lies, in a buffer
// of exactly its size and the NUL after it, so a read past the end is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "lib/js/children.h"
#include "lib/js/parser.h"
#include "lib/js/semantic.h"
#include "lib/js/visitor.h"

namespace {

using namespace korvo::js;

void preorder(Node* n, std::vector<Node*>& out) {
  out.push_back(n);
  for_each_child(n, [&](Node* c) { preorder(c, out); });
}

void check_tree(const ParseResult& r, uint32_t base, size_t size) {
  const Program* program = r.program;
  if (!program) std::abort();
  std::vector<Node*> walk;
  preorder(r.program, walk);
  if (walk.size() != program->nodes.size()) std::abort();
  for (size_t i = 0; i < walk.size(); ++i) {
    if (walk[i] != program->nodes[static_cast<uint32_t>(i)]) std::abort();
  }
  if (program->start != base || program->end != base + size) std::abort();
  for (uint32_t i = 0; i < program->nodes.size(); ++i) {
    Node* n = program->nodes[i];
    if (n->node_id != i) std::abort();
    if (n->start > n->end) std::abort();
    for_each_child(n, [&](Node* child) {
      if (child->parent != n) std::abort();
      if (child->start < n->start || child->end > n->end) std::abort();
    });
  }
  for (const Comment& c : program->comments) {
    if (c.start < base || c.end > base + size || c.start > c.end) std::abort();
  }
  for (const ParseError& e : r.errors) {
    if (e.span().start > e.span().end || e.span().end > base + size) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t selector = data[0];
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
#ifdef KORVO_FUZZ_IN_PLACE
  const std::unique_ptr<char[]> buffer(new char[text.size() + 1]);
  std::memcpy(buffer.get(), text.data(), text.size());
  buffer[text.size()] = '\0';
  text = std::string_view(buffer.get(), text.size());
#endif
  static const SourceType kTypes[] = {
      SourceType::javascript(ModuleKind::Unambiguous, true),
      SourceType::javascript(ModuleKind::Script, false),
      SourceType::typescript(ModuleKind::Unambiguous, false),
      SourceType::typescript(ModuleKind::Module, true),
      SourceType::declaration(),
      SourceType::javascript(ModuleKind::CommonJS, true),
      SourceType::typescript(ModuleKind::CommonJS, false),
      SourceType::javascript(ModuleKind::Module, false),
  };
  const SourceType type = kTypes[selector % 8];
  ParseOptions options;
  options.base_offset = (selector & 0x08) ? 1000 : 0;
  options.preserve_parens = !(selector & 0x10);
  options.allow_return_outside_function = selector & 0x20;
#ifdef KORVO_FUZZ_IN_PLACE
  options.nul_after_text = true;
#endif
  ParseResult r = (selector & 0x40) ? parse_expression(text, type, options) : parse(text, type, options);
  check_tree(r, options.base_offset, text.size());
  Semantic semantic = Semantic::analyze(*r.program);
  for (uint32_t i = 0; i < semantic.reference_count(); ++i) {
    const Reference& ref = semantic.reference(i);
    if (ref.symbol != kNoId && ref.symbol >= semantic.symbol_count()) std::abort();
  }
  struct Counter : Visitor {
    uint32_t nodes = 0;
    void visit_node(Node* node) override {
      ++nodes;
      Visitor::visit_node(node);
    }
  } counter;
  counter.visit(r.program);
  if (counter.nodes != r.program->nodes.size()) std::abort();
  return 0;
}
