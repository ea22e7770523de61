/*
 * Builds the symbols, scopes and references of one parsed program and answers questions about
 * them. The Analyzer works in two passes: the first declares names and notes the scope of each
 * value node, the second looks up identifier references from the inside out. They cannot be
 * merged, since a use may come before its declaration. Both passes store an index in the
 * identifier's `semantic_id`, a symbol index for a declaring identifier and a reference index for
 * a use, and the lookups of SemanticModel start from that number. The records point into the tree,
 * which must outlive the model.
 */
#include "lib/extractor/semantic_model.h"

#include <utility>

#include "lib/js/children.h"

namespace korvo::extractor {
namespace {

using js::Node;
using js::NodeKind;

// Marks an absent parent scope, a node without a scope and a reference without a symbol.
constexpr uint32_t kNone = js::kNoId;
// A `var` declared twice, or a function declared twice: which declaration
// holds depends on the run, so the name counts as written.
constexpr uint32_t kSymbolRedeclared = 1u << 31;

// Scopes refer to each other by index, because the vector that holds them may move its elements as
// it grows. The keys of `bindings` are views of names in the tree.
struct Scope {
  uint32_t parent = kNone;
  uint32_t function_scope = kNone;  // the nearest function or module scope
  absl::flat_hash_map<std::string_view, uint32_t> bindings;
};

// Subtrees of these kinds are skipped whole, so a name used as a type gets no reference and cannot
// count as a use of a variable. Enums and namespaces are absent from the list because they also
// introduce values.
bool is_type_position(NodeKind k) {
  return js::is_type(k) || k == NodeKind::TSTypeAnnotation || k == NodeKind::TSTypeParameterDeclaration ||
         k == NodeKind::TSTypeParameterInstantiation || k == NodeKind::TSInterfaceDeclaration ||
         k == NodeKind::TSTypeAliasDeclaration || k == NodeKind::TSClassImplements ||
         k == NodeKind::TSInterfaceHeritage || k == NodeKind::TSIndexSignature ||
         k == NodeKind::TSPropertySignature || k == NodeKind::TSMethodSignature ||
         k == NodeKind::TSCallSignatureDeclaration || k == NodeKind::TSConstructSignatureDeclaration ||
         k == NodeKind::TSNamespaceExportDeclaration;
}

// Tells whether assigning to `parent` also assigns to `child`. For a property this holds for the
// value and not the key, and for a default only for the left side: in `[a = b] = c`, `a` is
// written while `b` is read.
bool is_pattern_step(const Node* parent, const Node* child) {
  switch (parent->kind) {
    case NodeKind::ObjectPattern:
    case NodeKind::ArrayPattern:
    case NodeKind::RestElement:
    case NodeKind::ParenthesizedExpression:
    case NodeKind::TSAsExpression:
    case NodeKind::TSSatisfiesExpression:
    case NodeKind::TSNonNullExpression:
    case NodeKind::TSTypeAssertion:
      return true;
    case NodeKind::BindingProperty:
      return js::cast<js::BindingProperty>(parent)->value == child;
    case NodeKind::AssignmentPattern:
      return js::cast<js::AssignmentPattern>(parent)->left == child;
    default:
      return false;
  }
}

class Analyzer {
 public:
  explicit Analyzer(const js::Program& program) : program_(program) {}

  void run(std::vector<SymbolRecord>& symbols, std::vector<ReferenceRecord>& references,
           absl::flat_hash_map<std::string_view, uint32_t>& root) {
    const uint32_t count = program_.nodes.size();
    // Nodes that the first pass skips keep kNone, which is how resolve_pass recognizes type
    // positions.
    scope_of_.assign(count, kNone);
    symbols_ = &symbols;
    declare_pass();
    resolve_pass(references);
    // The module scope is moved out last, since resolve_pass still searches it.
    root = std::move(scopes_[0].bindings);
  }

 private:
  // A function-like scope, and the module scope, is its own `var` target; another scope takes over
  // its parent's. A block inside a block inside a function thus points straight at the function,
  // without a search later.
  uint32_t new_scope(uint32_t parent, bool function_like) {
    Scope s;
    s.parent = parent;
    const auto id = static_cast<uint32_t>(scopes_.size());
    s.function_scope = function_like || parent == kNone ? id : scopes_[parent].function_scope;
    scopes_.push_back(std::move(s));
    return id;
  }

  // Declares one name in one scope. A missing name, as with an anonymous function, is ignored. The
  // first declaration of a name supplies the record; a later one shares its index and only marks
  // it as redeclared.
  void bind(uint32_t scope, const js::Identifier* id, uint32_t flags, const Node* declaration) {
    if (!id || id->name.empty()) return;
    // The candidate index is the current number of symbols. A record is appended only if the name
    // was new, so the index in the map and the position in the vector stay equal.
    auto [it, inserted] = scopes_[scope].bindings.try_emplace(id->name, static_cast<uint32_t>(symbols_->size()));
    // The tree is the parser's, kept alive by the caller; its identifiers
    // carry a slot for exactly this id.
    const_cast<js::Identifier*>(id)->semantic_id = it->second;
    if (!inserted) {
      // The same name declared again in one scope is one binding.
      (*symbols_)[it->second].flags |= kSymbolRedeclared;
      return;
    }
    SymbolRecord record;
    record.flags = flags;
    record.declaration = declaration;
    record.binding = id;
    record.name = id->name;
    symbols_->push_back(std::move(record));
  }

  // Every binding identifier of a declaration pattern.
  void bind_pattern(uint32_t scope, const Node* pattern, uint32_t flags, const Node* declaration) {
    // Entries are pushed in reverse and the rest element first, so they are popped in source
    // order: `{ a, b, ...r }` declares a, then b, then r.
    std::vector<const Node*> stack;
    if (pattern) stack.push_back(pattern);
    while (!stack.empty()) {
      const Node* p = stack.back();
      stack.pop_back();
      switch (p->kind) {
        case NodeKind::BindingIdentifier:
          bind(scope, js::cast<js::Identifier>(p), flags, declaration);
          break;
        case NodeKind::ObjectPattern: {
          const auto* o = js::cast<js::ObjectPattern>(p);
          if (o->rest) stack.push_back(o->rest);
          for (uint32_t i = o->properties.size(); i-- > 0;) {
            if (const auto* bp = js::dyn_cast<js::BindingProperty>(o->properties[i]); bp && bp->value) {
              stack.push_back(bp->value);
            }
          }
          break;
        }
        case NodeKind::ArrayPattern: {
          const auto* a = js::cast<js::ArrayPattern>(p);
          if (a->rest) stack.push_back(a->rest);
          for (uint32_t i = a->elements.size(); i-- > 0;) {
            // Holes, as in `[x, , z]`, declare nothing.
            if (a->elements[i] && a->elements[i]->kind != NodeKind::Elision) stack.push_back(a->elements[i]);
          }
          break;
        }
        case NodeKind::AssignmentPattern:
          // Only the target is followed. The default value is an ordinary expression, which the
          // main walk reaches by itself.
          if (const Node* left = js::cast<js::AssignmentPattern>(p)->left) stack.push_back(left);
          break;
        case NodeKind::RestElement:
          if (const Node* arg = js::cast<js::RestElement>(p)->argument) stack.push_back(arg);
          break;
        default:
          break;
      }
    }
  }

  // Declares what `node` introduces and gives the scope its children live in.
  uint32_t enter(const Node* node, uint32_t scope) {
    switch (node->kind) {
      case NodeKind::VariableDeclarator: {
        const auto* d = js::cast<js::VariableDeclarator>(node);
        uint32_t flags = 0;
        uint32_t target = scope;
        switch (d->declaration_kind) {
          case js::VariableKind::Var:
            flags = kSymbolFunctionScoped;
            // A `var` belongs to the nearest function or module, so `{ var x }` is visible outside
            // the block.
            target = scopes_[scope].function_scope;
            break;
          case js::VariableKind::Let:
            flags = kSymbolBlockScoped;
            break;
          default:
            // A declaration kind other than `var` and `let` is treated as constant.
            flags = kSymbolBlockScoped | kSymbolConstVariable;
            break;
        }
        bind_pattern(target, d->id, flags, d);
        return scope;
      }
      case NodeKind::FunctionDeclaration: {
        const auto* f = js::cast<js::Function>(node);
        // The name goes to the surrounding scope, and parameters and body to the new one.
        bind(scope, f->id, kSymbolFunction, f);
        return new_scope(scope, true);
      }
      case NodeKind::FunctionExpression: {
        const auto* f = js::cast<js::Function>(node);
        const uint32_t inner = new_scope(scope, true);
        // The name of a function expression is visible inside it alone, so it is bound in the
        // inner scope: in `const f = function g() {}`, `g` does not exist outside.
        bind(inner, f->id, kSymbolFunction, f);
        return inner;
      }
      case NodeKind::ArrowFunctionExpression:
      case NodeKind::StaticBlock:
      case NodeKind::TSModuleBlock:
        // These bodies keep their own `var` declarations, hence function-like.
        return new_scope(scope, true);
      case NodeKind::FormalParameter: {
        const auto* p = js::cast<js::FormalParameter>(node);
        // The walk is already inside the function's scope here, because the function node opened
        // it before its parameters are visited.
        bind_pattern(scope, p->binding, kSymbolParameter | kSymbolFunctionScoped, p);
        return scope;
      }
      case NodeKind::ClassDeclaration: {
        const auto* c = js::cast<js::Class>(node);
        bind(scope, c->id, kSymbolClass | kSymbolBlockScoped, c);
        return new_scope(scope, false);
      }
      case NodeKind::ClassExpression: {
        const auto* c = js::cast<js::Class>(node);
        // As with function expressions, the name of a class expression is known inside the class
        // alone.
        const uint32_t inner = new_scope(scope, false);
        bind(inner, c->id, kSymbolClass | kSymbolBlockScoped, c);
        return inner;
      }
      case NodeKind::TSEnumDeclaration: {
        const auto* e = js::cast<js::TSEnumDeclaration>(node);
        bind(scope, e->id, kSymbolEnum | kSymbolBlockScoped, e);
        return scope;
      }
      case NodeKind::TSModuleDeclaration: {
        const auto* m = js::cast<js::TSModuleDeclaration>(node);
        // A module can also be named by a string, which binds no variable.
        if (m->id && m->id->kind == NodeKind::BindingIdentifier) {
          bind(scope, js::cast<js::Identifier>(m->id), kSymbolBlockScoped, m);
        }
        return scope;
      }
      case NodeKind::TSImportEqualsDeclaration: {
        const auto* d = js::cast<js::TSImportEqualsDeclaration>(node);
        bind(scope, d->id, kSymbolBlockScoped | (d->type_only ? kSymbolTypeOnly : 0), d);
        return scope;
      }
      case NodeKind::ImportDeclaration: {
        const auto* d = js::cast<js::ImportDeclaration>(node);
        for (const Node* s : d->specifiers) {
          const js::Identifier* local = nullptr;
          // An import is type-only when the whole declaration says so or when the single specifier
          // does.
          bool type_only = d->type_only;
          if (const auto* named = js::dyn_cast<js::ImportSpecifier>(s)) {
            local = named->local;
            type_only = type_only || named->type_only;
          } else if (const auto* def = js::dyn_cast<js::ImportDefaultSpecifier>(s)) {
            local = def->local;
          } else if (const auto* ns = js::dyn_cast<js::ImportNamespaceSpecifier>(s)) {
            local = ns->local;
          }
          // The declaration stored for an import is its specifier, not the whole statement, so one
          // record leads to one imported name.
          bind(scope, local, kSymbolImport | (type_only ? kSymbolTypeOnly : 0), s);
        }
        return scope;
      }
      case NodeKind::CatchClause:
        return new_scope(scope, false);
      case NodeKind::CatchParameter: {
        const auto* p = js::cast<js::CatchParameter>(node);
        bind_pattern(scope, p->binding, kSymbolCatch | kSymbolBlockScoped, p);
        return scope;
      }
      case NodeKind::BlockStatement:
      case NodeKind::ForStatement:
      case NodeKind::ForInStatement:
      case NodeKind::ForOfStatement:
      case NodeKind::SwitchStatement:
        // A loop gets a scope for the variables in its head, separate from the block of its body,
        // which opens another one.
        return new_scope(scope, false);
      default:
        return scope;
    }
  }

  // One walk in source order with an explicit stack, so that no nesting of
  // the tree can exhaust the native stack.
  void declare_pass() {
    // Creates scope 0, the module scope. It has to exist before the walk, which starts there, and
    // it is function-like so that top-level `var` declarations have a target.
    new_scope(kNone, true);
    std::vector<std::pair<Node*, uint32_t>> stack;
    std::vector<Node*> children;
    stack.emplace_back(const_cast<js::Program*>(&program_), 0);
    while (!stack.empty()) {
      auto [node, scope] = stack.back();
      stack.pop_back();
      if (is_type_position(node->kind)) continue;
      // A node is recorded under the scope around it, while its children get the one that `enter`
      // returns.
      if (node->id < scope_of_.size()) scope_of_[node->id] = scope;
      const uint32_t inner = enter(node, scope);
      children.clear();
      js::for_each_child(node, [&](Node* child) { children.push_back(child); });
      // Pushing the children in reverse makes the first child come off the stack first, so symbols
      // are numbered in source order.
      for (size_t i = children.size(); i-- > 0;) stack.emplace_back(children[i], inner);
    }
  }

  // Returns whether an identifier is read and whether it is written. `a = 2` and `[a] = [2]` only
  // write, `a += 2` and `a++` do both, and a use on the right side only reads.
  std::pair<bool, bool> access_of(const Node* node) const {
    const Node* cur = node;
    const Node* parent = node->parent;
    bool through_pattern = false;
    // Climbs from the identifier through patterns and wrappers to the construct that decides. For
    // `({ a } = x)` that goes from the property to the object pattern and ends at the assignment,
    // whose left side is then `cur`.
    while (parent && is_pattern_step(parent, cur)) {
      // Parentheses and wrapping expressions leave the target a simple one, so `(a) += 1` still
      // reads `a`.
      if (parent->kind != NodeKind::ParenthesizedExpression && !js::is_expression(parent->kind)) {
        through_pattern = true;
      }
      cur = parent;
      parent = parent->parent;
    }
    if (!parent) return {true, false};
    if (const auto* a = js::dyn_cast<js::AssignmentExpression>(parent); a && a->left == cur) {
      const bool compound = a->assignment_operator != js::AssignmentOperator::Assign;
      return {compound && !through_pattern, true};
    }
    if (parent->kind == NodeKind::UpdateExpression) return {true, true};
    // The head of a loop over an existing variable assigns it in each round, so `for (a of [2])`
    // is a write.
    if (const auto* f = js::dyn_cast<js::ForInStatement>(parent); f && f->left == cur) return {false, true};
    if (const auto* f = js::dyn_cast<js::ForOfStatement>(parent); f && f->left == cur) return {false, true};
    if (through_pattern) return {true, false};  // a default inside a declaration pattern
    return {true, false};
  }

  void resolve_pass(std::vector<ReferenceRecord>& references) {
    for (const Node* node : program_.nodes) {
      if (node->kind != NodeKind::IdentifierReference || node->id >= scope_of_.size()) continue;
      uint32_t scope = scope_of_[node->id];
      if (scope == kNone) continue;  // a type position
      const auto* id = js::cast<js::Identifier>(node);
      uint32_t symbol = kNone;
      // The innermost scope is searched first, so in `const a = 1; { let a = 3; probe(a) }` the
      // use finds the inner `a`. A name declared nowhere leaves the loop with kNone and still gets
      // a reference record.
      for (; scope != kNone; scope = scopes_[scope].parent) {
        auto it = scopes_[scope].bindings.find(id->name);
        if (it != scopes_[scope].bindings.end()) {
          symbol = it->second;
          break;
        }
      }
      auto [read, write] = access_of(node);
      const auto ref = static_cast<uint32_t>(references.size());
      references.push_back({id, symbol, read, write});
      const_cast<js::Identifier*>(id)->semantic_id = ref;
      // The link is kept in both directions: a reference knows its symbol, and the symbol lists
      // its references, which is_reassigned goes through.
      if (symbol != kNone) (*symbols_)[symbol].references.push_back(ref);
    }
  }

  const js::Program& program_;
  std::vector<Scope> scopes_;
  std::vector<uint32_t> scope_of_;
  std::vector<SymbolRecord>* symbols_ = nullptr;
};

}  // namespace

SemanticModel SemanticModel::analyze(const js::Program& program) {
  SemanticModel model;
  Analyzer(program).run(model.symbols_, model.references_, model.root_);
  return model;
}

// The stored number counts only if the record at that index points back at this very node. That
// rejects an identifier of another tree, whose number may happen to be in range.
std::optional<uint32_t> SemanticModel::reference_of(const js::Node* identifier) const {
  if (!identifier || identifier->kind != NodeKind::IdentifierReference) return std::nullopt;
  const uint32_t ref = js::cast<js::Identifier>(identifier)->semantic_id;
  if (ref >= references_.size() || references_[ref].node != identifier) return std::nullopt;
  return ref;
}

// There is no check against the record's own identifier as in reference_of, because a name
// declared twice has two identifiers with one index and the record holds just the first.
std::optional<uint32_t> SemanticModel::symbol_declared_by(const js::Node* binding_identifier) const {
  if (!binding_identifier || binding_identifier->kind != NodeKind::BindingIdentifier) return std::nullopt;
  const uint32_t sym = js::cast<js::Identifier>(binding_identifier)->semantic_id;
  if (sym >= symbols_.size()) return std::nullopt;
  return sym;
}

// Gives nothing both for a node that is no known reference and for a reference to an undeclared
// name, such as a global.
std::optional<uint32_t> SemanticModel::resolved_symbol(const js::Node* identifier) const {
  std::optional<uint32_t> ref = reference_of(identifier);
  if (!ref || references_[*ref].symbol == kNone) return std::nullopt;
  return references_[*ref].symbol;
}

// Searches the module scope alone; names declared inside functions or blocks are not found here.
std::optional<uint32_t> SemanticModel::root_binding(std::string_view name) const {
  auto it = root_.find(name);
  if (it == root_.end()) return std::nullopt;
  return it->second;
}

// A redeclared name counts as written before the constant flag is looked at. A constant is then
// settled without a scan, and other names need one writing reference. The initializer is no write,
// since the name in `let a = 1` is a declaration and not a reference. An unknown symbol gives
// false.
bool SemanticModel::is_reassigned(uint32_t symbol) const {
  const SymbolRecord* s = this->symbol(symbol);
  if (!s) return false;
  if (s->flags & kSymbolRedeclared) return true;
  if (s->flags & kSymbolConstVariable) return false;
  for (uint32_t ref : s->references) {
    if (references_[ref].write) return true;
  }
  return false;
}

}  // namespace korvo::extractor
