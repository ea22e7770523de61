// Scopes, symbols and references of a parsed program, with JavaScript's
// hoisting and TypeScript's separate type and value meanings.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "lib/js/ast.h"

namespace korvo::js {

enum SymbolFlags : uint32_t {
  kSymbolFunctionScopedVariable = 1u << 0,  // var, parameters
  kSymbolBlockScopedVariable = 1u << 1,     // let, const, using, class
  kSymbolConstVariable = 1u << 2,           // const, using
  kSymbolFunction = 1u << 3,
  kSymbolClass = 1u << 4,
  kSymbolParameter = 1u << 5,
  kSymbolCatchVariable = 1u << 6,
  kSymbolImport = 1u << 7,    // import bindings and `import x = ...`
  kSymbolTypeOnly = 1u << 8,  // `import type`, `import { type X }`
  kSymbolTypeAlias = 1u << 9,
  kSymbolInterface = 1u << 10,
  kSymbolEnum = 1u << 11,
  kSymbolConstEnum = 1u << 12,
  kSymbolEnumMember = 1u << 13,
  kSymbolNamespace = 1u << 14,
  kSymbolTypeParameter = 1u << 15,
  kSymbolAmbient = 1u << 16,  // `declare` or a declaration file
};

enum ReferenceFlags : uint8_t {
  kReferenceRead = 1u << 0,
  kReferenceWrite = 1u << 1,
  // Used only in types (`x: T`, `typeof v` in a type): neither read nor write.
  kReferenceType = 1u << 2,
};

enum ScopeFlags : uint32_t {
  kScopeTop = 1u << 0,
  kScopeFunction = 1u << 1,
  kScopeArrow = 1u << 2,
  kScopeClass = 1u << 3,
  kScopeBlock = 1u << 4,
  kScopeCatch = 1u << 5,
  kScopeStaticBlock = 1u << 6,
  kScopeTsModule = 1u << 7,
  kScopeTsEnum = 1u << 8,
  kScopeType = 1u << 9,  // type parameters, mapped and conditional types, signatures
};

struct Symbol {
  std::string_view name;
  Span span;  // the binding identifier
  uint32_t flags = 0;
  uint32_t scope = kNoId;
  // VariableDeclarator, FunctionDeclaration or FunctionExpression, ClassDeclaration
  // or ClassExpression, ImportSpecifier, ImportDefaultSpecifier,
  // ImportNamespaceSpecifier, TSImportEqualsDeclaration, FormalParameter,
  // CatchParameter, TSEnumDeclaration, TSEnumMember, TSInterfaceDeclaration,
  // TSTypeAliasDeclaration, TSModuleDeclaration or TSTypeParameter. When a name
  // has both a type and a value declaration (interface X and const X), the
  // value declaration.
  Node* declaration = nullptr;
  Identifier* binding = nullptr;  // the BindingIdentifier (an IdentifierName for enum members)
};

struct Reference {
  // An IdentifierReference, also the name of a JSX element (`<Box>`). A
  // redeclaring `var x = 1` or function writes its symbol through its BindingIdentifier.
  Identifier* node = nullptr;
  uint32_t symbol = kNoId;  // kNoId for a global
  uint32_t scope = kNoId;   // the scope it occurs in
  uint8_t flags = 0;
  bool is_read() const { return flags & kReferenceRead; }
  bool is_write() const { return flags & kReferenceWrite; }
  bool is_type() const { return flags & kReferenceType; }
};

struct Scope {
  uint32_t parent = kNoId;
  const Node* node = nullptr;  // the node that makes it (Program for the root)
  uint32_t flags = 0;
};

struct SemanticError {
  std::string message;
  Span span;
};

// A global: a name with references that no declaration binds.
struct UnresolvedName {
  std::string_view name;
  std::span<const uint32_t> references;  // in source order; valid while the Semantic lives
};

class Semantic {
 public:
  // Analyses the program and writes reference and symbol ids into the mutable
  // id slots of its identifiers; nothing else of the tree changes. Works on
  // recovered trees with duplicate or invalid declarations.
  static Semantic analyze(const Program& program);

  // An empty analysis, to be assigned one. Moves keep the lists that results
  // point into; copies are not offered.
  Semantic() = default;
  ~Semantic();
  Semantic(Semantic&&) = default;
  Semantic& operator=(Semantic&&) = default;
  Semantic(const Semantic&) = delete;
  Semantic& operator=(const Semantic&) = delete;

  const Program& program() const { return *program_; }

  uint32_t symbol_count() const { return static_cast<uint32_t>(symbols_.size()); }
  const Symbol& symbol(uint32_t id) const { return symbols_[id]; }
  // The references of a symbol, reads, writes and type uses, in source order.
  std::span<const uint32_t> references_of(uint32_t symbol) const;
  // Whether any reference writes the symbol.
  bool is_written(uint32_t symbol) const;

  uint32_t reference_count() const { return static_cast<uint32_t>(references_.size()); }
  const Reference& reference(uint32_t id) const {
    build_rare_answers();
    return resolved_[id];
  }
  // reference(id).symbol, answered alone: most callers ask it of a few references only.
  uint32_t reference_symbol(uint32_t id) const;

  uint32_t scope_count() const { return static_cast<uint32_t>(scopes_.size()); }
  const Scope& scope(uint32_t id) const { return scopes_[id]; }
  uint32_t root_scope() const { return 0; }
  // The symbols declared in a scope, in declaration order.
  std::span<const uint32_t> bindings(uint32_t scope) const;
  // The symbol `name` declares in exactly this scope, or kNoId.
  uint32_t find_binding(uint32_t scope, std::string_view name) const;
  // The value symbol `name` means in `scope`, looking outwards, or kNoId.
  uint32_t lookup(uint32_t scope, std::string_view name) const;
  // The scope the node makes, or kNoId.
  uint32_t scope_of_node(const Node* node) const;
  // The innermost scope the node lies in (for a scope-making node, its own scope).
  uint32_t enclosing_scope(const Node* node) const;

  // The symbol an identifier resolves to: a reference's symbol, a binding's own.
  uint32_t symbol_of(const Identifier* id) const;
  // The symbol named `name` when the program declares exactly one, else kNoId.
  // One in the root scope that has both meanings (an import, a class, an enum,
  // a namespace) is what every recorded reference of that name resolves to,
  // so a caller asking about many such references can skip symbol_of().
  uint32_t sole_symbol(std::string_view name) const;

  // Names used but never declared, in order of first use.
  const std::vector<UnresolvedName>& unresolved() const;
  const std::vector<SemanticError>& errors() const { return errors_; }

 private:
  friend class SemanticBuilder;
  // Names are interned, once per identifier, so that the rest of the
  // analysis compares integers. Open addressing over a power-of-two table
  // kept at most half full.
  class NameTable {
   public:
    // Empties the table, with room for `names` before it grows.
    void reset(size_t names);
    // The atom of `name`, a new one (the next number) if it has none yet.
    uint32_t intern(std::string_view name);
    uint32_t find(std::string_view name) const;  // kNoId if none
    uint32_t size() const { return size_; }

   private:
    // Plain, so that a reset fills the table with one memset.
    struct Slot {
      const char* data;
      uint32_t length;
      uint32_t atom;  // kNoId: free
    };
    void grow();
    std::vector<Slot> slots_;
    uint32_t size_ = 0;
  };
  uint32_t atom_of(std::string_view name) const { return atoms_.find(name); }
  // The symbol a reference recorded by the walk means.
  uint32_t resolve(const Reference& r) const;
  uint32_t innermost_binding(uint32_t scope, uint32_t name, uint32_t meaning) const;
  uint32_t binding_by_scopes(uint32_t scope, uint32_t name, uint32_t meaning) const;
  // This thread's buffers of a finished analysis, kept for the next one;
  // null once the thread is ending.
  static Semantic* thread_spare();
  // Takes the buffers of `from` and empties them, keeping their memory.
  void take_buffers(Semantic* from);
  static uint64_t binding_key(uint32_t scope, uint32_t atom) { return (uint64_t{scope} << 32) | atom; }
  // The symbol name `atom` has in exactly `scope`, or kNoId.
  uint32_t binding_in(uint32_t scope, uint32_t atom) const;
  // Records `symbol`, the latest symbols_ entry, as the binding of `atom` in its scope.
  inline void add_binding(uint32_t atom, uint32_t symbol);
  // Out of the way of add_binding: only names declared in very many scopes get keys.
  void key_bindings(uint32_t atom, uint32_t symbol);

  // Each name's symbols, newest first, found by walking back from its latest.
  struct NameSymbols {
    uint32_t latest = kNoId;
    uint32_t count = 0;
  };

  const Program* program_ = nullptr;
  std::vector<Symbol> symbols_;
  // As the walk left them: a symbol only where it was known then, resolution
  // details in the flags. Never changed once the analysis is done.
  std::vector<Reference> references_;
  std::vector<Scope> scopes_;
  std::vector<uint32_t> scope_end_;  // by scope: the first id after its descendants
  std::vector<uint64_t> written_;    // by symbol, a bit each
  // Only names that something declares: a reference to any other is a global.
  NameTable atoms_;
  std::vector<NameSymbols> names_;  // by name atom
  std::vector<uint32_t> earlier_;   // by symbol: the one before it of the same name
  // Bindings of the names declared in many scopes, keyed by (scope, name atom).
  absl::flat_hash_map<uint64_t, uint32_t> bindings_;

  // The answers most callers never ask for (every reference resolved, each
  // symbol's references, a node's scope, a scope's bindings, the globals),
  // built on the first question.
  void build_rare_answers() const {
    if (!rare_built_.value.load(std::memory_order_acquire)) build_rare_answers_now();
  }
  void build_rare_answers_now() const;
  struct BuiltFlag {
    std::atomic<bool> value{false};
    BuiltFlag() = default;
    BuiltFlag(BuiltFlag&& o) noexcept : value(o.value.load(std::memory_order_relaxed)) {}
    BuiltFlag& operator=(BuiltFlag&& o) noexcept {
      value.store(o.value.load(std::memory_order_relaxed), std::memory_order_relaxed);
      return *this;
    }
  };
  mutable BuiltFlag rare_built_;
  mutable std::vector<Reference> resolved_;
  // Each symbol's references: offsets by symbol, then the reference ids.
  mutable std::vector<uint32_t> index_;
  mutable std::vector<uint32_t> node_scope_;  // by node id
  // Each scope's symbols (offsets by scope, then symbol ids), then the references of unresolved names.
  mutable std::vector<uint32_t> rare_index_;
  mutable std::vector<UnresolvedName> unresolved_;
  std::vector<SemanticError> errors_;
};

}  // namespace korvo::js
