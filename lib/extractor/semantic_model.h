// The bindings of one parsed program as static evaluation reads them: every
// declared name with its kind and declaration, every identifier reference
// with the binding it resolves to and whether it reads or writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "lib/js/ast.h"

namespace korvo::extractor {

enum SymbolFlag : uint32_t {
  kSymbolImport = 1u << 0,
  kSymbolConstVariable = 1u << 1,
  kSymbolFunctionScoped = 1u << 2,  // var and parameters
  kSymbolBlockScoped = 1u << 3,     // let and const
  kSymbolFunction = 1u << 4,
  kSymbolClass = 1u << 5,
  kSymbolParameter = 1u << 6,
  kSymbolCatch = 1u << 7,
  kSymbolEnum = 1u << 8,
  kSymbolTypeOnly = 1u << 9,
};

struct SymbolRecord {
  uint32_t flags = 0;
  // The variable declarator, formal parameter, import specifier, function,
  // class, enum or catch parameter that introduces the name.
  const js::Node* declaration = nullptr;
  const js::Identifier* binding = nullptr;
  std::string_view name;
  std::vector<uint32_t> references;  // reference ids, in source order
};

struct ReferenceRecord {
  const js::Identifier* node = nullptr;
  uint32_t symbol = js::kNoId;  // kNoId for a global or an undeclared name
  bool read = false;
  bool write = false;
};

class SemanticModel {
 public:
  // Scopes, hoisting and resolution as JavaScript does them; a partial tree
  // and duplicate declarations are fine. Type positions make no references.
  // Stores each reference id and symbol id in its identifier node, as the
  // tree's `semantic_id` says.
  static SemanticModel analyze(const js::Program& program);

  std::span<const SymbolRecord> symbols() const { return symbols_; }
  std::span<const ReferenceRecord> references() const { return references_; }
  const SymbolRecord* symbol(uint32_t id) const { return id < symbols_.size() ? &symbols_[id] : nullptr; }
  const ReferenceRecord* reference(uint32_t id) const {
    return id < references_.size() ? &references_[id] : nullptr;
  }
  // The reference an identifier reference makes, and the symbol a binding
  // identifier declares; none for nodes outside the analysis.
  std::optional<uint32_t> reference_of(const js::Node* identifier) const;
  std::optional<uint32_t> symbol_declared_by(const js::Node* binding_identifier) const;
  // The symbol an identifier reference resolves to.
  std::optional<uint32_t> resolved_symbol(const js::Node* identifier) const;
  std::optional<uint32_t> root_binding(std::string_view name) const;
  // Not a const variable and written somewhere.
  bool is_reassigned(uint32_t symbol) const;

 private:
  std::vector<SymbolRecord> symbols_;
  std::vector<ReferenceRecord> references_;
  absl::flat_hash_map<std::string_view, uint32_t> root_;
};

}  // namespace korvo::extractor
