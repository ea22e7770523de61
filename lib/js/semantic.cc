#include "lib/js/semantic.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "lib/js/children.h"
#include "lib/js/pool.h"
#include "lib/shared/limits.h"
#include "lib/shared/thread_keep.h"

namespace korvo::js {
namespace {

constexpr uint32_t kValueMeaning = kSymbolFunctionScopedVariable | kSymbolBlockScopedVariable | kSymbolFunction |
                                   kSymbolClass | kSymbolImport | kSymbolEnum | kSymbolNamespace | kSymbolParameter |
                                   kSymbolCatchVariable | kSymbolEnumMember;
constexpr uint32_t kTypeMeaning = kSymbolClass | kSymbolEnum | kSymbolInterface | kSymbolTypeAlias |
                                  kSymbolTypeParameter | kSymbolImport | kSymbolNamespace;
// Declarations of these kinds may share a name in one scope: `var` twice,
// functions in sloppy code, interfaces, namespaces, and a type beside a value.
constexpr uint32_t kMergeable = kSymbolFunctionScopedVariable | kSymbolFunction | kSymbolInterface | kSymbolNamespace |
                                kSymbolEnum | kSymbolParameter;

// Kinds with nothing below them that semantic analysis needs: the walk skips them.
struct InertKinds {
  bool inert[256] = {};
  bool type_like[256] = {};
  // Kinds whose analysis is only that of their children (none has its own case in visit_special).
  bool plain[256] = {};
  constexpr InertKinds() {
    for (NodeKind k : {NodeKind::ExpressionStatement,
                       NodeKind::ReturnStatement,
                       NodeKind::IfStatement,
                       NodeKind::WhileStatement,
                       NodeKind::DoWhileStatement,
                       NodeKind::ThrowStatement,
                       NodeKind::TryStatement,
                       NodeKind::SwitchCase,
                       NodeKind::ExportDefaultDeclaration,
                       NodeKind::CallExpression,
                       NodeKind::NewExpression,
                       NodeKind::ComputedMemberExpression,
                       NodeKind::PrivateFieldExpression,
                       NodeKind::ChainExpression,
                       NodeKind::BinaryExpression,
                       NodeKind::LogicalExpression,
                       NodeKind::ConditionalExpression,
                       NodeKind::UnaryExpression,
                       NodeKind::AwaitExpression,
                       NodeKind::YieldExpression,
                       NodeKind::SequenceExpression,
                       NodeKind::ParenthesizedExpression,
                       NodeKind::SpreadElement,
                       NodeKind::ArrayExpression,
                       NodeKind::ObjectExpression,
                       NodeKind::TemplateLiteral,
                       NodeKind::TaggedTemplateExpression,
                       NodeKind::ImportExpression,
                       NodeKind::TSNonNullExpression,
                       NodeKind::TSInstantiationExpression,
                       NodeKind::JSXElement,
                       NodeKind::JSXOpeningElement,
                       NodeKind::JSXFragment,
                       NodeKind::JSXExpressionContainer,
                       NodeKind::JSXSpreadAttribute,
                       NodeKind::JSXSpreadChild,
                       NodeKind::PrivateInExpression}) {
      plain[static_cast<size_t>(k)] = true;
    }
    for (NodeKind k : {NodeKind::BindingIdentifier,
                       NodeKind::IdentifierName,
                       NodeKind::LabelIdentifier,
                       NodeKind::PrivateIdentifier,
                       NodeKind::JSXIdentifier,
                       NodeKind::ThisExpression,
                       NodeKind::Super,
                       NodeKind::BooleanLiteral,
                       NodeKind::NullLiteral,
                       NodeKind::NumericLiteral,
                       NodeKind::BigIntLiteral,
                       NodeKind::StringLiteral,
                       NodeKind::RegExpLiteral,
                       NodeKind::TemplateElement,
                       NodeKind::Elision,
                       NodeKind::JSXText,
                       NodeKind::JSXEmptyExpression,
                       NodeKind::JSXOpeningFragment,
                       NodeKind::JSXClosingFragment,
                       NodeKind::JSXClosingElement,
                       NodeKind::TSKeywordType,
                       NodeKind::TSThisType,
                       NodeKind::Hashbang,
                       NodeKind::Directive,
                       NodeKind::EmptyStatement,
                       NodeKind::DebuggerStatement,
                       NodeKind::BreakStatement,
                       NodeKind::ContinueStatement,
                       NodeKind::MetaProperty,
                       NodeKind::JSXNamespacedName}) {
      inert[static_cast<size_t>(k)] = true;
    }
    for (int k = static_cast<int>(NodeKind::TSKeywordType); k <= static_cast<int>(NodeKind::TSTypePredicate); ++k) {
      type_like[k] = true;
    }
    type_like[static_cast<size_t>(NodeKind::TSTypeAnnotation)] = true;
    type_like[static_cast<size_t>(NodeKind::TSTypeParameterInstantiation)] = true;
    type_like[static_cast<size_t>(NodeKind::TSTypeParameterDeclaration)] = true;
    for (size_t k = 0; k < 256; ++k) {
      Action a = kSpecial;
      if (inert[k]) {
        a = kSkip;
      } else if (k == static_cast<size_t>(NodeKind::IdentifierReference)) {
        a = kRead;
      } else if (plain[k]) {
        a = kChildren;
      }
      action[k] = a;
      child_action[k] = a == kSpecial && type_like[k] ? kTypeChild : a;
    }
    // The most frequent kinds with a case of their own, taken without the call into visit_special.
    child_action[static_cast<size_t>(NodeKind::ObjectProperty)] = kProperty;
    child_action[static_cast<size_t>(NodeKind::StaticMemberExpression)] = kMember;

    for (NodeKind k : {NodeKind::BindingIdentifier,  NodeKind::IdentifierName,     NodeKind::LabelIdentifier,
                       NodeKind::PrivateIdentifier,  NodeKind::JSXIdentifier,      NodeKind::ThisExpression,
                       NodeKind::Super,              NodeKind::BooleanLiteral,     NodeKind::NullLiteral,
                       NodeKind::NumericLiteral,     NodeKind::BigIntLiteral,      NodeKind::StringLiteral,
                       NodeKind::RegExpLiteral,      NodeKind::TemplateElement,    NodeKind::Elision,
                       NodeKind::JSXText,            NodeKind::JSXEmptyExpression, NodeKind::JSXOpeningFragment,
                       NodeKind::JSXClosingFragment, NodeKind::TSKeywordType,      NodeKind::TSThisType,
                       NodeKind::Hashbang,           NodeKind::EmptyStatement,     NodeKind::DebuggerStatement}) {
      leaf[static_cast<size_t>(k)] = true;
    }
    // Types whose analysis is only that of their children, as types.
    for (NodeKind k : {NodeKind::TSTypeAnnotation, NodeKind::TSTypeParameterInstantiation,
                       NodeKind::TSTypeParameterDeclaration, NodeKind::TSTypeReference, NodeKind::TSLiteralType,
                       NodeKind::TSTemplateLiteralType, NodeKind::TSArrayType, NodeKind::TSTupleType,
                       NodeKind::TSNamedTupleMember, NodeKind::TSOptionalType, NodeKind::TSRestType,
                       NodeKind::TSUnionType, NodeKind::TSIntersectionType, NodeKind::TSParenthesizedType,
                       NodeKind::TSTypeLiteral, NodeKind::TSTypeOperator, NodeKind::TSIndexedAccessType}) {
      type_plain[static_cast<size_t>(k)] = true;
    }
    for (size_t k = 0; k < 256; ++k) {
      ScanAction a = kScanOther;
      if (k == static_cast<size_t>(NodeKind::IdentifierReference)) {
        a = kScanRead;
      } else if (leaf[k] && inert[k]) {
        a = kScanLeaf;
      } else if (inert[k]) {
        a = kScanSkip;
      } else if (plain[k]) {
        a = kScanInto;
      } else if (type_like[k]) {
        a = kScanType;
      }
      scan[k] = a;
    }
    scan[static_cast<size_t>(NodeKind::ObjectProperty)] = kScanProperty;
    scan[static_cast<size_t>(NodeKind::StaticMemberExpression)] = kScanMember;
    scan[static_cast<size_t>(NodeKind::JSXAttribute)] = kScanAttribute;
    scan[static_cast<size_t>(NodeKind::TSPropertySignature)] = kScanSignature;
    scan[static_cast<size_t>(NodeKind::ArrowFunctionExpression)] = kScanArrow;
    scan[static_cast<size_t>(NodeKind::VariableDeclaration)] = kScanDeclaration;
    scan[static_cast<size_t>(NodeKind::JSXOpeningElement)] = kScanOpening;
    scan[static_cast<size_t>(NodeKind::JSXClosingElement)] = kScanClosing;
    scan[static_cast<size_t>(NodeKind::VariableDeclarator)] = kScanDeclarator;
    // Kinds whose case in visit_special visits children with visit(), so that a type among them stays as it is.
    for (NodeKind k : {NodeKind::ObjectProperty, NodeKind::StaticMemberExpression, NodeKind::JSXAttribute,
                       NodeKind::TSPropertySignature}) {
      visits_children_as_is[static_cast<size_t>(k)] = true;
    }
  }
  enum Action : uint8_t { kSkip, kRead, kChildren, kSpecial, kTypeChild, kProperty, kMember };
  // What visit() does with a node, and what the walk of a node's children does with each child.
  uint8_t action[256] = {};
  uint8_t child_action[256] = {};

  // What the walk of the node table does with a node below one whose analysis is only its children's:
  // go on into its children (the nodes that follow it), read it, step over it or its subtree, or test
  // the fields of a kind that leaves one child out before going in.
  enum ScanAction : uint8_t {
    kScanInto,
    kScanLeaf,
    kScanRead,
    kScanSkip,
    kScanType,
    kScanProperty,
    kScanMember,
    kScanAttribute,
    kScanSignature,
    kScanArrow,
    kScanDeclaration,
    kScanDeclarator,
    kScanOpening,
    kScanClosing,
    kScanOther,
  };
  uint8_t scan[256] = {};
  bool leaf[256] = {};  // no children at all (each of them inert)
  bool type_plain[256] = {};
  bool visits_children_as_is[256] = {};
};
constexpr InertKinds kInert;

inline bool inert(const Node* n) { return kInert.inert[static_cast<size_t>(n->kind)]; }

// Resolution details kept in the flags of the walk's references (the full answers drop them).
constexpr uint8_t kTypeMeaningBit = 1u << 7;
constexpr uint8_t kAnyMeaningBit = 1u << 6;
// The symbol is known: a redeclaring write, or a write resolved as the walk ends.
constexpr uint8_t kResolvedBit = 1u << 5;

// Past this many declarations of one name, its bindings are also keyed by
// scope, and a reference looks its scopes up one by one instead of walking the list.
constexpr uint32_t kNameChainLimit = 16;

uint64_t load8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

uint32_t load4(const char* p) {
  uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}

// The bytes of a short name (at most 8) as one word, without reading outside it.
// Names of one length are equal exactly when their words are.
uint64_t short_word(const char* p, size_t n) {
  if (n >= 4) return load4(p) | (uint64_t{load4(p + n - 4)} << 32);
  if (n == 0) return 0;
  return static_cast<unsigned char>(p[0]) | (uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) |
         (uint64_t{static_cast<unsigned char>(p[n - 1])} << 16);
}

[[gnu::always_inline]] inline uint64_t name_hash(std::string_view s) {
  // Eight bytes at a time, multiplied and folded; the last word may overlap the one before.
  const char* p = s.data();
  const size_t n = s.size();
  uint64_t h = 0x9E3779B97F4A7C15ull ^ n;
  uint64_t last;
  if (n <= 8) {
    last = short_word(p, n);
  } else {
    for (size_t i = 0; i + 8 < n; i += 8) {
      h = (h ^ load8(p + i)) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    last = load8(p + n - 8);
  }
  h = (h ^ last) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

// Names of the same length `n`, compared a word at a time.
inline bool same_name(const char* a, const char* b, size_t n) {
  if (n <= 8) return short_word(a, n) == short_word(b, n);
  for (size_t i = 0; i + 8 < n; i += 8) {
    if (load8(a + i) != load8(b + i)) return false;
  }
  return load8(a + n - 8) == load8(b + n - 8);
}

}  // namespace

void Semantic::NameTable::reset(size_t names) {
  size_t cap = 16;
  while (cap < 2 * names) cap *= 2;
  if (slots_.size() != cap) slots_.resize(cap);
  // All bits set: every slot's atom is kNoId, free.
  std::memset(static_cast<void*>(slots_.data()), 0xFF, cap * sizeof(Slot));
  size_ = 0;
}

[[gnu::noinline]] void Semantic::NameTable::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<size_t>(16, old.size() * 2), Slot{nullptr, 0, kNoId});
  const size_t mask = slots_.size() - 1;
  for (const Slot& e : old) {
    if (e.atom == kNoId) continue;
    size_t i = name_hash({e.data, e.length}) & mask;
    while (slots_[i].atom != kNoId) i = (i + 1) & mask;
    slots_[i] = e;
  }
}

// Inlined into the walk: it runs once for every name the walk meets.
[[gnu::always_inline]] inline uint32_t Semantic::NameTable::intern(std::string_view name) {
  if (2 * (size_ + 1) > slots_.size()) [[unlikely]]
    grow();
  const size_t mask = slots_.size() - 1;
  const uint32_t n = static_cast<uint32_t>(name.size());
  for (size_t i = name_hash(name) & mask;; i = (i + 1) & mask) {
    Slot& e = slots_[i];
    if (e.atom == kNoId) {
      e = {name.data(), n, size_};
      return size_++;
    }
    if (e.length == n && same_name(e.data, name.data(), n)) return e.atom;
  }
}

uint32_t Semantic::NameTable::find(std::string_view name) const {
  if (slots_.empty()) return kNoId;
  const size_t mask = slots_.size() - 1;
  const uint32_t n = static_cast<uint32_t>(name.size());
  for (size_t i = name_hash(name) & mask;; i = (i + 1) & mask) {
    const Slot& e = slots_[i];
    if (e.atom == kNoId) return kNoId;
    if (e.length == n && same_name(e.data, name.data(), n)) return e.atom;
  }
}

class SemanticBuilder {
 public:
  explicit SemanticBuilder(Semantic& s) : s_(s) {}

  void run(const Program& program) {
    s_.program_ = &program;
    // The walk reads the ids it writes (a hoisted function is declared once): start clean.
    if (program.analyzed) {
      for (Node* n : program.nodes) {
        if (auto* id = dyn_cast<Identifier>(n)) id->semantic_id = kNoId;
      }
    }
    program.analyzed = true;
    const uint32_t nodes = program.nodes.size();
    s_.take_buffers(Semantic::thread_spare());
    sym_next_ = s_.symbols_.data();
    sym_limit_ = sym_next_ + s_.symbols_.size();
    // The previous file's references stay as room to write over (see add_reference()).
    ref_next_ = s_.references_.data();
    ref_limit_ = ref_next_ + s_.references_.size();
    scope_room_ = static_cast<uint32_t>(std::min(s_.scopes_.size(), s_.scope_end_.size()));
    s_.atoms_.reset(nodes / 16 + 8);
    const uint32_t root = enter_scope(&program, kScopeTop);
    for (Node* child : program.body) hoist_function(child);
    // The program's children, in the order for_each_child gives them.
    auto visit_child = [&](Node* c) {
      if (c && !inert(c)) visit(c);
    };
    visit_child(program.hashbang);
    for (Node* c : program.directives) visit_child(c);
    for (Node* c : program.body) visit_child(c);
    leave_scope(root);
    finish();
  }

 private:
  // ------------------------------------------------------------ scopes

  uint32_t enter_scope(const Node* node, uint32_t flags) {
    const uint32_t id = scope_count_;
    if (id == scope_room_) [[unlikely]]
      grow_scopes();
    s_.scopes_[id] = {current_, node, flags};
    s_.scope_end_[id] = kNoId;
    ++scope_count_;
    current_ = id;
    return id;
  }

  // Scopes are numbered as they open, so a scope's descendants are the ids up
  // to its end; references resolve once every scope has closed (see Semantic::resolve()).
  void leave_scope(uint32_t id) {
    s_.scope_end_[id] = scope_count_;
    current_ = s_.scopes_[id].parent;
  }

  // The scope a `var` lands in: the nearest function, static block, namespace or the program.
  uint32_t var_scope() const {
    for (uint32_t s = current_; s != kNoId; s = s_.scopes_[s].parent) {
      if (s_.scopes_[s].flags & (kScopeTop | kScopeFunction | kScopeArrow | kScopeStaticBlock | kScopeTsModule)) {
        return s;
      }
    }
    return 0;
  }

  // ------------------------------------------------------------ symbols

  uint32_t declare(Identifier* id, uint32_t flags, Node* declaration, uint32_t scope) {
    if (!id || id->name.empty()) return kNoId;
    const uint32_t names = s_.atoms_.size();
    const uint32_t name = atom(id->name);
    // A name met for the first time has no binding anywhere yet.
    const uint32_t existing = name == names ? kNoId : s_.binding_in(scope, name);
    if (existing != kNoId) [[unlikely]]
      return redeclare(id, flags, declaration, existing);
    const uint32_t sym = sym_count_;
    if (sym_next_ == sym_limit_) [[unlikely]]
      grow_symbols();
    *sym_next_++ = {id->name, id->span(), flags, scope, declaration, id};
    ++sym_count_;
    s_.add_binding(name, sym);
    id->semantic_id = sym;
    return sym;
  }

  // Out of line: most declarations are of a name new to their scope.
  [[gnu::noinline]] uint32_t redeclare(Identifier* id, uint32_t flags, Node* declaration, uint32_t existing) {
    Symbol& sym = s_.symbols_[existing];
    id->semantic_id = existing;
    if (sym.binding == id) return existing;  // declared by the hoisting pass already
    const bool old_value = sym.flags & kValueMeaning;
    const bool new_value = flags & kValueMeaning;
    const bool both_mergeable = (sym.flags & kMergeable) && (flags & kMergeable) &&
                                !(sym.flags & (kSymbolBlockScopedVariable | kSymbolImport)) &&
                                !(flags & (kSymbolBlockScopedVariable | kSymbolImport));
    const bool type_beside_value = old_value != new_value;
    // TypeScript merges namespaces with functions, classes and enums, and interfaces with classes.
    const bool merges = ((sym.flags | flags) & (kSymbolAmbient | kSymbolNamespace | kSymbolInterface)) != 0;
    if (!both_mergeable && !type_beside_value && !merges) {
      s_.errors_.push_back({"Identifier `" + std::string(id->name) + "` has already been declared", id->span()});
    }
    if (!old_value && new_value) {
      // A value declaration beside a type one: the value is what evaluation needs.
      sym.declaration = declaration;
      sym.binding = id;
      sym.span = id->span();
    }
    sym.flags |= flags;
    return existing;
  }

  // A later `var x = 1` or function declaration of an existing symbol writes it.
  void redeclaration_write(Identifier* id) {
    if (ref_next_ == ref_limit_) grow_references();
    writes_.push_back(ref_count_++);
    *ref_next_++ = {id, id->semantic_id, current_, kReferenceWrite | kResolvedBit};
  }

  uint32_t atom(std::string_view name) { return s_.atoms_.intern(name); }

  // Walks a destructuring pattern: computed keys and defaults are expressions,
  // every other part (a name, a member target, a wrapper) goes to `leaf`.
  template <class F>
  void walk_pattern(Node* pattern, F&& leaf) {
    if (!pattern) return;
    switch (pattern->kind) {
      case NodeKind::ObjectPattern: {
        auto* o = cast<ObjectPattern>(pattern);
        for (Node* p : o->properties) {
          auto* bp = dyn_cast<BindingProperty>(p);
          if (!bp) {
            walk_pattern(p, leaf);  // a misplaced rest element
            continue;
          }
          if (bp->computed) visit(bp->key);
          walk_pattern(bp->value, leaf);
        }
        if (o->rest) walk_pattern(o->rest->argument, leaf);
        return;
      }
      case NodeKind::ArrayPattern: {
        auto* a = cast<ArrayPattern>(pattern);
        for (Node* el : a->elements) {
          if (el->kind != NodeKind::Elision) walk_pattern(el, leaf);
        }
        if (a->rest) walk_pattern(a->rest->argument, leaf);
        return;
      }
      case NodeKind::AssignmentPattern: {
        auto* ap = cast<AssignmentPattern>(pattern);
        walk_pattern(ap->left, leaf);
        visit(ap->right);
        return;
      }
      case NodeKind::RestElement: walk_pattern(cast<RestElement>(pattern)->argument, leaf); return;
      default: leaf(pattern); return;
    }
  }

  void declare_pattern(Node* pattern, uint32_t flags, Node* declaration, uint32_t scope, bool writes) {
    auto leaf = [&](Node* n) {
      if (n->kind != NodeKind::BindingIdentifier) {
        visit(n);
        return;
      }
      auto* id = cast<Identifier>(n);
      const uint32_t before = sym_count_;
      const uint32_t sym = declare(id, flags, declaration, scope);
      if (writes && sym != kNoId && sym_count_ == before && s_.symbols_[sym].binding != id) {
        redeclaration_write(id);
      }
    };
    // Most parameters and declarators are a plain name.
    if (pattern && pattern->kind == NodeKind::BindingIdentifier) {
      leaf(pattern);
      return;
    }
    walk_pattern(pattern, leaf);
  }

  // ------------------------------------------------------------ references

  void reference(Identifier* id, uint8_t flags, bool any_meaning = false) {
    uint8_t stored = flags;
    if (in_type_) {
      stored = kReferenceType;
      if (!in_type_query_) stored |= kTypeMeaningBit;
    }
    if (any_meaning) stored = static_cast<uint8_t>((stored & ~kTypeMeaningBit) | kAnyMeaningBit);
    if (stored & kReferenceWrite) writes_.push_back(ref_count_);
    add_reference(id, stored);
  }

  // reference(id, kReferenceRead), inlined into the table walk, where most references are met.
  [[gnu::always_inline]] void read(Identifier* id) { add_reference(id, read_flags_); }

  // Whether the walk is in a type, and in a `typeof` query there; the flags of a plain read follow them.
  void set_context(bool in_type, bool in_type_query) {
    in_type_ = in_type;
    in_type_query_ = in_type_query;
    read_flags_ = !in_type        ? uint8_t{kReferenceRead}
                  : in_type_query ? uint8_t{kReferenceType}
                                  : static_cast<uint8_t>(kReferenceType | kTypeMeaningBit);
  }

  // Resolved only when asked (see Semantic::resolve()).
  // Written in place over room kept from earlier files: a read costs a few stores, not a push_back.
  [[gnu::always_inline]] void add_reference(Identifier* id, uint8_t stored) {
    if (ref_next_ == ref_limit_) [[unlikely]]
      grow_references();
    *ref_next_++ = {id, kNoId, current_, stored};
    id->semantic_id = ref_count_++;
  }

  // Room for the scope numbered scope_count_ and more.
  [[gnu::noinline]] void grow_scopes() {
    scope_room_ = static_cast<uint32_t>(std::max<size_t>(2 * size_t{scope_room_}, s_.program_->nodes.size() / 16 + 4));
    s_.scopes_.resize(scope_room_);
    s_.scope_end_.resize(scope_room_);
  }

  // Room for the symbol numbered sym_count_ and more.
  [[gnu::noinline]] void grow_symbols() {
    std::vector<Symbol>& symbols = s_.symbols_;
    symbols.resize(std::max<size_t>(2 * symbols.size(), s_.program_->nodes.size() / 8 + 16));
    sym_next_ = symbols.data() + sym_count_;
    sym_limit_ = symbols.data() + symbols.size();
  }

  // Room for the reference numbered ref_count_ and more.
  [[gnu::noinline]] void grow_references() {
    std::vector<Reference>& refs = s_.references_;
    refs.resize(std::max<size_t>(2 * refs.size(), s_.program_->nodes.size() / 4 + 16));
    ref_next_ = refs.data() + ref_count_;
    ref_limit_ = refs.data() + refs.size();
  }

  // An assignment target: identifiers in it are written, everything else read.
  void visit_target(Node* target, uint8_t flags) {
    walk_pattern(target, [&](Node* n) { visit_target_leaf(n, flags); });
  }

  void visit_target_leaf(Node* target, uint8_t flags) {
    switch (target->kind) {
      case NodeKind::IdentifierReference: reference(cast<Identifier>(target), flags); return;
      case NodeKind::ParenthesizedExpression:
        visit_target(cast<ParenthesizedExpression>(target)->expression, flags);
        return;
      case NodeKind::TSAsExpression: {
        auto* e = cast<TSAsExpression>(target);
        visit_target(e->expression, flags);
        visit_type(e->type_annotation);
        return;
      }
      case NodeKind::TSSatisfiesExpression: {
        auto* e = cast<TSSatisfiesExpression>(target);
        visit_target(e->expression, flags);
        visit_type(e->type_annotation);
        return;
      }
      case NodeKind::TSNonNullExpression: visit_target(cast<TSNonNullExpression>(target)->expression, flags); return;
      case NodeKind::TSTypeAssertion: {
        auto* e = cast<TSTypeAssertion>(target);
        visit_type(e->type_annotation);
        visit_target(e->expression, flags);
        return;
      }
      default: visit(target); return;
    }
  }

  void visit_type(Node* type) {
    if (!type) return;
    // `: boolean` and the like name nothing.
    if (type->kind == NodeKind::TSTypeAnnotation) {
      const Node* t = cast<TSTypeAnnotation>(type)->type_annotation;
      if (!t || (kInert.leaf[static_cast<size_t>(t->kind)] && inert(t))) return;
    }
    const bool was = in_type_;
    set_context(true, in_type_query_);
    visit(type);
    set_context(was, in_type_query_);
  }

  // ------------------------------------------------------------ the walk

  // Function declarations are visible in their whole scope; declaring them
  // before the walk gives their hoisted uses the right symbol.
  void hoist_function(Node* stmt) {
    Node* n = stmt;
    if (n->kind == NodeKind::ExportNamedDeclaration) n = cast<ExportNamedDeclaration>(n)->declaration;
    if (n && n->kind == NodeKind::ExportDefaultDeclaration) n = cast<ExportDefaultDeclaration>(n)->declaration;
    if (!n || n->kind != NodeKind::FunctionDeclaration) return;
    auto* fn = cast<Function>(n);
    if (!fn->id || fn->id->semantic_id != kNoId) return;
    declare_function_name(fn);
  }

  void declare_function_name(Function* fn) {
    uint32_t flags = kSymbolFunction;
    if (fn->declare || !fn->body) flags |= kSymbolAmbient;
    const uint32_t before = sym_count_;
    const uint32_t sym = declare(fn->id, flags, fn, current_);
    // A second body for the same name replaces the first at run time.
    if (sym != kNoId && sym_count_ == before && fn->body && s_.symbols_[sym].binding != fn->id) {
      Symbol& s = s_.symbols_[sym];
      if (s.flags & kSymbolFunction) {
        if (auto* prev = dyn_cast<Function>(s.declaration); prev && !prev->body) {
          // Overload signatures before the implementation: the implementation declares it.
          s.declaration = fn;
          s.binding = fn->id;
          s.span = fn->id->span();
          return;
        }
      }
      redeclaration_write(fn->id);
    }
  }

  void visit_function(Function* fn) {
    const uint32_t scope = enter_scope(fn, kScopeFunction);
    if (fn->kind == NodeKind::FunctionExpression && fn->id) declare(fn->id, kSymbolFunction, fn, scope);
    // Most type slots are empty: they are tested here rather than in a call.
    if (fn->type_parameters) visit_type(fn->type_parameters);
    visit_params(fn->params, scope);
    if (fn->return_type) visit_type(fn->return_type);
    if (fn->body) visit_body(fn->body);
    leave_scope(scope);
  }

  void visit_params(FormalParameters* params, uint32_t scope) {
    if (!params) return;
    if (params->this_param) visit_type(params->this_param->type_annotation);
    for (FormalParameter* p : params->items) {
      for (Decorator* d : p->decorators) visit(d);
      declare_pattern(p->binding, kSymbolFunctionScopedVariable | kSymbolParameter | (in_type_ ? kSymbolAmbient : 0u),
                      p, scope, false);
      if (p->type_annotation) visit_type(p->type_annotation);
      if (p->initializer) visit(p->initializer);
    }
  }

  // The statements are the body's children after its inert directives: one table walk takes them all.
  void visit_body(FunctionBody* body) {
    for (Node* s : body->statements) hoist_function(s);
    if (scan(body)) return;
    for (Node* s : body->statements) visit(s);
  }

  void visit_statements(List<Statement> statements) {
    for (Node* s : statements) hoist_function(s);
    for (Node* s : statements) visit(s);
  }

  void visit_class(Class* cls) {
    for (Decorator* d : cls->decorators) visit(d);
    if (cls->kind == NodeKind::ClassDeclaration && cls->id) {
      declare(cls->id, kSymbolClass | kSymbolBlockScopedVariable | (cls->declare ? kSymbolAmbient : 0u), cls, current_);
    }
    const uint32_t scope = enter_scope(cls, kScopeClass);
    if (cls->kind == NodeKind::ClassExpression && cls->id) declare(cls->id, kSymbolClass, cls, scope);
    visit_type(cls->type_parameters);
    visit(cls->super_class);
    visit_type(cls->super_type_arguments);
    for (TSHeritage* h : cls->implements) visit_type(h);
    visit(cls->body);
    leave_scope(scope);
  }

  // The symbol flags of the names a declaration declares, and the scope they go to.
  uint32_t declaration_flags(const VariableDeclaration* decl, uint32_t& scope) const {
    uint32_t flags = 0;
    scope = current_;
    switch (decl->declaration_kind) {
      case VariableKind::Var:
        flags = kSymbolFunctionScopedVariable;
        scope = var_scope();
        break;
      case VariableKind::Let: flags = kSymbolBlockScopedVariable; break;
      default: flags = kSymbolBlockScopedVariable | kSymbolConstVariable; break;
    }
    if (decl->declare || s_.program_->source_type.is_declaration()) flags |= kSymbolAmbient;
    return flags;
  }

  // A declarator's names and type; its initializer is the caller's.
  void declare_declarator(const VariableDeclaration* decl, VariableDeclarator* d, uint32_t flags, uint32_t scope) {
    declare_pattern(d->id, flags, d, scope, decl->declaration_kind == VariableKind::Var && d->init);
    visit_type(d->type_annotation);
  }

  void visit_variable_declaration(VariableDeclaration* decl) {
    uint32_t scope;
    const uint32_t flags = declaration_flags(decl, scope);
    for (VariableDeclarator* d : decl->declarations) {
      declare_declarator(decl, d, flags, scope);
      visit(d->init);
    }
  }

  void visit_module_declaration(TSModuleDeclaration* m) {
    if (m->id && m->id->kind == NodeKind::BindingIdentifier) {
      declare(cast<Identifier>(m->id), kSymbolNamespace | (m->declare ? kSymbolAmbient : 0u), m, current_);
    }
    const uint32_t scope = enter_scope(m, kScopeTsModule);
    if (m->body) {
      if (m->body->kind == NodeKind::TSModuleBlock) {
        visit_statements(cast<TSModuleBlock>(m->body)->body);
      } else {
        visit(m->body);
      }
    }
    leave_scope(scope);
  }

  // A scope around the type parameters of a declaration that has some.
  template <class F>
  void with_type_scope(Node* node, bool needed, F&& f) {
    if (!needed) {
      f();
      return;
    }
    const uint32_t scope = enter_scope(node, kScopeType);
    f();
    leave_scope(scope);
  }

  void visit(Node* n) {
    if (!n) return;
    switch (kInert.action[static_cast<size_t>(n->kind)]) {
      case InertKinds::kSkip: return;
      case InertKinds::kRead: reference(cast<Identifier>(n), kReferenceRead); return;
      case InertKinds::kChildren: visit_children(n); return;
      default: visit_special(n); return;
    }
  }

  // Kept apart from visit() so that the common kinds take a short path.
  void visit_children(Node* n) {
    DepthGuard guard(depth_);
    if (depth_ > 8 * kMaxNestingDepth) return;
    if (scan(n)) return;
    for_each_child(n, [&](Node* c) { visit_child(c); });
  }

  // The first node after the subtree of node `i` of the table, looked for
  // from `from`, a node inside the subtree or just after it.
  uint32_t subtree_end(uint32_t i, uint32_t from) const { return end_in(s_.program_->nodes, i, from); }
  // The same in a copy of the table the caller holds, which stays in registers across the calls it makes.
  static uint32_t end_in(const List<Node> nodes, uint32_t i, uint32_t from) {
    uint32_t j = from;
    while (j < nodes.size() && nodes[j]->parent->node_id >= i) ++j;
    return j;
  }

  // For node `i` of the table, whose analysis leaves out its first child
  // `skipped`: steps `i` on into the node's children, past the child too when
  // it has no children of its own; false when the child may hold names.
  static bool step_over_first(const Node* skipped, uint32_t& i) {
    if (skipped && kInert.leaf[static_cast<size_t>(skipped->kind)]) {
      i += 2;
      return true;
    }
    if (skipped && !inert(skipped)) return false;
    ++i;
    return true;
  }

  // Visits the descendants of `root`, whose own analysis is only that of its
  // children, in the order of the node table (the tree in pre-order), as the
  // recursive walk would: only kinds with a case of their own are handed to
  // it, with their subtrees. False when the walk has to do it instead: when
  // the subtree is deep enough for the nesting bound to matter, which the
  // table walk does not count.
  bool scan(Node* root) {
    // A copy, so that the walk keeps the table in a register across the stores it makes.
    const List<Node> nodes = s_.program_->nodes;
    const uint32_t first = root->node_id;
    const uint32_t count = nodes.size();
    if (first >= count || nodes[first] != root) return false;
    // A subtree of no more nodes than the bound leaves: no nesting inside it can reach the bound.
    constexpr uint32_t kBound = 8 * kMaxNestingDepth;
    const uint32_t room = depth_ < kBound ? kBound - depth_ : 0;
    if (count - first > room && subtree_end(first, first + 1) - first > room) return false;
    // Arrows the walk went into, innermost last: each one's scope closes at the first node past its subtree.
    struct OpenArrow {
      uint32_t outer_bound;
      uint32_t scope;
    };
    constexpr uint32_t kOpenRoom = 32;
    OpenArrow open[kOpenRoom];
    uint32_t opened = 0;
    uint32_t bound = first;  // the innermost subtree the walk is in: its nodes have a parent at or after it
    uint32_t i = first + 1;
    for (; i < count;) {
      Node* c = nodes[i];
      if (c->parent->node_id < bound) [[unlikely]] {
        if (opened == 0) break;
        const OpenArrow& o = open[--opened];
        leave_scope(o.scope);
        bound = o.outer_bound;
        continue;
      }
      const uint8_t action = kInert.scan[static_cast<size_t>(c->kind)];
      if (action <= InertKinds::kScanLeaf) {
        ++i;
        continue;
      }
      // scan_end_ is cleared only before a call: it marks where the last table walk below this node
      // stopped, the end of a subtree inside this one.
      switch (action) {
        case InertKinds::kScanRead: read(cast<Identifier>(c)); ++i; continue;
        case InertKinds::kScanSkip: i = end_in(nodes, i, i + 1); continue;
        case InertKinds::kScanType:
          if (in_type_) {
            if (kInert.type_plain[static_cast<size_t>(c->kind)]) {
              ++i;
              continue;
            }
            scan_end_ = 0;
            visit_special(c);
          } else if (kInert.visits_children_as_is[static_cast<size_t>(c->parent->kind)]) {
            scan_end_ = 0;
            visit(c);
          } else {
            scan_end_ = 0;
            visit_type(c);
          }
          break;
        case InertKinds::kScanProperty: {
          auto* p = cast<ObjectProperty>(c);
          if (p->computed) {
            ++i;
            continue;
          }
          // Most style properties are a name and a literal: three nodes, none of them named.
          if (p->key && kInert.leaf[static_cast<size_t>(p->key->kind)]) {
            i += p->value && kInert.leaf[static_cast<size_t>(p->value->kind)] ? 3 : 2;
            continue;
          }
          if (step_over_first(p->key, i)) continue;
          scan_end_ = 0;
          visit(p->value);
          break;
        }
        case InertKinds::kScanMember: {
          auto* m = cast<StaticMemberExpression>(c);
          if (!m->property || inert(m->property)) {
            // `name.property`: the name is read and the member left at once.
            Node* object = m->object;
            if (object && object->kind == NodeKind::IdentifierReference && m->property &&
                kInert.leaf[static_cast<size_t>(m->property->kind)]) {
              read(cast<Identifier>(object));
              i += 3;
              continue;
            }
            ++i;
            continue;
          }
          scan_end_ = 0;
          visit(m->object);
          break;
        }
        case InertKinds::kScanAttribute: {
          auto* a = cast<JSXAttribute>(c);
          if (a->name && kInert.leaf[static_cast<size_t>(a->name->kind)]) {
            i += a->value && kInert.leaf[static_cast<size_t>(a->value->kind)] ? 3 : 2;
            continue;
          }
          if (step_over_first(a->name, i)) continue;
          scan_end_ = 0;
          visit(a->value);
          break;
        }
        case InertKinds::kScanSignature: {
          auto* p = cast<TSPropertySignature>(c);
          if (!p->computed && step_over_first(p->key, i)) continue;
          scan_end_ = 0;
          visit_special(c);
          break;
        }
        case InertKinds::kScanOpening: {
          // An intrinsic tag's name is no reference: the walk goes on with the attributes.
          Node* name = cast<JSXOpeningElement>(c)->name;
          i += name && kInert.leaf[static_cast<size_t>(name->kind)] && i + 1 < count && nodes[i + 1] == name ? 2 : 1;
          continue;
        }
        case InertKinds::kScanClosing: {
          // Its name repeats the opening one's; a plain name has no children to step over.
          Node* name = cast<JSXClosingElement>(c)->name;
          if (name && (name->kind == NodeKind::JSXIdentifier || name->kind == NodeKind::IdentifierReference) &&
              i + 1 < count && nodes[i + 1] == name) {
            i += 2;
          } else {
            i = end_in(nodes, i, i + 1);
          }
          continue;
        }
        case InertKinds::kScanArrow: {
          if (opened < kOpenRoom) {
            const uint32_t body = enter_plain_arrow(nodes, cast<ArrowFunctionExpression>(c));
            if (body != kNoId) {
              open[opened++] = {bound, current_};
              bound = i;
              i = body;
              continue;
            }
          }
          scan_end_ = 0;
          visit_special(c);
          break;
        }
        case InertKinds::kScanDeclaration:
          // Its declarators follow: each one's names are declared as the walk meets it.
          ++i;
          continue;
        case InertKinds::kScanDeclarator: {
          auto* d = cast<VariableDeclarator>(c);
          if (d->parent->kind != NodeKind::VariableDeclaration) {
            scan_end_ = 0;
            visit_special(c);
            break;
          }
          const auto* decl = cast<VariableDeclaration>(d->parent);
          uint32_t scope;
          const uint32_t flags = declaration_flags(decl, scope);
          declare_declarator(decl, d, flags, scope);
          // The initializer is a child like any other: the walk goes on from it.
          if (Node* init = d->init) {
            const uint32_t at = init->node_id;
            if (at > i && at < count && nodes[at] == init && init->parent == d &&
                kInert.scan[static_cast<size_t>(init->kind)] != InertKinds::kScanType) {
              i = at;
              continue;
            }
            scan_end_ = 0;
            visit(init);
          } else {
            scan_end_ = 0;
          }
          break;
        }
        default:
          scan_end_ = 0;
          visit_special(c);
          break;
      }
      i = end_in(nodes, i, std::max(i + 1, scan_end_));
    }
    while (opened) leave_scope(open[--opened].scope);
    scan_end_ = i;
    return true;
  }

  // For an arrow whose parameters are plain names (no types, defaults, patterns or
  // decorators) and which has no type parameters or return type: opens its
  // scope and declares its parameters as visit_special() would, and gives the
  // node from which the table walk goes on with its body. kNoId, with nothing
  // done, for any other arrow.
  uint32_t enter_plain_arrow(const List<Node> nodes, ArrowFunctionExpression* a) {
    if (a->type_parameters || a->return_type || !a->body) return kNoId;
    Node* body = a->body;
    const uint32_t at = body->node_id;
    if (at <= a->node_id || at >= nodes.size() || nodes[at] != body || body->parent != a) return kNoId;
    const bool block = body->kind == NodeKind::FunctionBody;
    // A body the walk would take as a type is left to visit_special().
    if (!block && kInert.scan[static_cast<size_t>(body->kind)] == InertKinds::kScanType) return kNoId;
    if (FormalParameters* params = a->params) {
      if (params->this_param) return kNoId;
      for (FormalParameter* p : params->items) {
        if (!p->decorators.empty() || p->type_annotation || p->initializer || !p->binding ||
            p->binding->kind != NodeKind::BindingIdentifier) {
          return kNoId;
        }
      }
    }
    const uint32_t scope = enter_scope(a, kScopeArrow);
    if (FormalParameters* params = a->params) {
      const uint32_t flags = kSymbolFunctionScopedVariable | kSymbolParameter | (in_type_ ? kSymbolAmbient : 0u);
      for (FormalParameter* p : params->items) declare(cast<Identifier>(p->binding), flags, p, scope);
    }
    if (!block) return at;
    for (Node* s : cast<FunctionBody>(body)->statements) hoist_function(s);
    // Into the body's statements; its directives are inert, as visit_body() leaves them.
    return at + 1;
  }

  // A child in an expression: types among them are visited as types. Each
  // case does what visit() and visit_special() would, depth count included.
  [[gnu::always_inline]] void visit_child(Node* c) {
    switch (kInert.child_action[static_cast<size_t>(c->kind)]) {
      case InertKinds::kSkip: return;
      case InertKinds::kRead: reference(cast<Identifier>(c), kReferenceRead); return;
      case InertKinds::kChildren: visit_children(c); return;
      case InertKinds::kTypeChild: visit_type(c); return;
      case InertKinds::kProperty: {
        DepthGuard guard(depth_);
        if (depth_ > 8 * kMaxNestingDepth) return;
        visit_property(cast<ObjectProperty>(c));
        return;
      }
      case InertKinds::kMember: {
        DepthGuard guard(depth_);
        if (depth_ > 8 * kMaxNestingDepth) return;
        visit(cast<StaticMemberExpression>(c)->object);
        return;
      }
      default: visit_special(c); return;
    }
  }

  // A key is a name unless computed.
  template <class Property>
  [[gnu::always_inline]] void visit_property(Property* p) {
    if (p->computed) visit(p->key);
    visit(p->value);
  }

  [[gnu::noinline]] void visit_special(Node* n) {
    DepthGuard guard(depth_);
    // The parser bounds nesting well below this; the bound only keeps a damaged tree from recursing forever.
    if (depth_ > 8 * kMaxNestingDepth) return;
    switch (n->kind) {
      case NodeKind::IdentifierReference: reference(cast<Identifier>(n), kReferenceRead); return;
      case NodeKind::BindingIdentifier:
      case NodeKind::IdentifierName:
      case NodeKind::LabelIdentifier:
      case NodeKind::PrivateIdentifier:
      case NodeKind::JSXIdentifier: return;
      case NodeKind::BlockStatement: {
        const uint32_t scope = enter_scope(n, kScopeBlock);
        visit_statements(cast<BlockStatement>(n)->body);
        leave_scope(scope);
        return;
      }
      case NodeKind::StaticBlock: {
        const uint32_t scope = enter_scope(n, kScopeStaticBlock);
        visit_statements(cast<StaticBlock>(n)->body);
        leave_scope(scope);
        return;
      }
      case NodeKind::SwitchStatement: {
        auto* s = cast<SwitchStatement>(n);
        visit(s->discriminant);
        const uint32_t scope = enter_scope(n, kScopeBlock);
        for (SwitchCase* c : s->cases) {
          for (Node* st : c->consequent) hoist_function(st);
        }
        for (SwitchCase* c : s->cases) visit(c);
        leave_scope(scope);
        return;
      }
      case NodeKind::ForStatement:
      case NodeKind::ForInStatement:
      case NodeKind::ForOfStatement: {
        Node* head = n->kind == NodeKind::ForStatement     ? cast<ForStatement>(n)->init
                     : n->kind == NodeKind::ForInStatement ? cast<ForInStatement>(n)->left
                                                           : cast<ForOfStatement>(n)->left;
        const bool lexical = head && head->kind == NodeKind::VariableDeclaration &&
                             cast<VariableDeclaration>(head)->declaration_kind != VariableKind::Var;
        const uint32_t scope = lexical ? enter_scope(n, kScopeBlock) : kNoId;
        if (n->kind == NodeKind::ForStatement) {
          auto* f = cast<ForStatement>(n);
          visit(f->init);
          visit(f->test);
          visit(f->update);
          visit(f->body);
        } else {
          Node* right =
              n->kind == NodeKind::ForInStatement ? cast<ForInStatement>(n)->right : cast<ForOfStatement>(n)->right;
          Node* body =
              n->kind == NodeKind::ForInStatement ? cast<ForInStatement>(n)->body : cast<ForOfStatement>(n)->body;
          if (head && head->kind != NodeKind::VariableDeclaration) {
            visit_target(head, kReferenceWrite);
          } else {
            visit(head);
          }
          visit(right);
          visit(body);
        }
        if (lexical) leave_scope(scope);
        return;
      }
      case NodeKind::CatchClause: {
        auto* c = cast<CatchClause>(n);
        const uint32_t scope = enter_scope(n, kScopeCatch);
        if (c->param) {
          declare_pattern(c->param->binding, kSymbolCatchVariable | kSymbolBlockScopedVariable, c->param, scope, false);
          visit_type(c->param->type_annotation);
        }
        visit(c->body);
        leave_scope(scope);
        return;
      }
      case NodeKind::VariableDeclaration: visit_variable_declaration(cast<VariableDeclaration>(n)); return;
      case NodeKind::FunctionDeclaration: {
        auto* fn = cast<Function>(n);
        if (fn->id && fn->id->semantic_id == kNoId) declare_function_name(fn);
        visit_function(fn);
        return;
      }
      case NodeKind::FunctionExpression: visit_function(cast<Function>(n)); return;
      case NodeKind::ArrowFunctionExpression: {
        auto* a = cast<ArrowFunctionExpression>(n);
        const uint32_t scope = enter_scope(n, kScopeArrow);
        if (a->type_parameters) visit_type(a->type_parameters);
        visit_params(a->params, scope);
        if (a->return_type) visit_type(a->return_type);
        if (a->body && a->body->kind == NodeKind::FunctionBody) {
          visit_body(cast<FunctionBody>(a->body));
        } else {
          visit(a->body);
        }
        leave_scope(scope);
        return;
      }
      case NodeKind::ClassDeclaration:
      case NodeKind::ClassExpression: visit_class(cast<Class>(n)); return;
      case NodeKind::MethodDefinition: {
        auto* m = cast<MethodDefinition>(n);
        for (Decorator* d : m->decorators) visit(d);
        if (m->computed) visit(m->key);
        visit(m->value);
        return;
      }
      case NodeKind::PropertyDefinition:
      case NodeKind::AccessorProperty: {
        auto* p = cast<PropertyDefinition>(n);
        for (Decorator* d : p->decorators) visit(d);
        if (p->computed) visit(p->key);
        visit_type(p->type_annotation);
        visit(p->value);
        return;
      }
      case NodeKind::ObjectProperty: visit_property(cast<ObjectProperty>(n)); return;
      case NodeKind::BindingProperty: visit_property(cast<BindingProperty>(n)); return;
      case NodeKind::StaticMemberExpression: visit(cast<StaticMemberExpression>(n)->object); return;
      case NodeKind::MetaProperty: return;
      case NodeKind::AssignmentExpression: {
        auto* a = cast<AssignmentExpression>(n);
        visit_target(a->left, a->assignment_operator == AssignmentOperator::Assign
                                  ? uint8_t{kReferenceWrite}
                                  : static_cast<uint8_t>(kReferenceRead | kReferenceWrite));
        visit(a->right);
        return;
      }
      case NodeKind::UpdateExpression:
        visit_target(cast<UpdateExpression>(n)->argument, kReferenceRead | kReferenceWrite);
        return;
      case NodeKind::LabeledStatement: visit(cast<LabeledStatement>(n)->body); return;
      case NodeKind::BreakStatement:
      case NodeKind::ContinueStatement: return;
      case NodeKind::ImportDeclaration: {
        auto* d = cast<ImportDeclaration>(n);
        for (Node* spec : d->specifiers) {
          Identifier* local = nullptr;
          uint32_t flags = kSymbolImport | (d->type_only ? kSymbolTypeOnly : 0u);
          if (auto* s = dyn_cast<ImportSpecifier>(spec)) {
            local = s->local;
            if (s->type_only) flags |= kSymbolTypeOnly;
          } else if (auto* s = dyn_cast<ImportDefaultSpecifier>(spec)) {
            local = s->local;
          } else if (auto* s = dyn_cast<ImportNamespaceSpecifier>(spec)) {
            local = s->local;
          }
          declare(local, flags, spec, current_);
        }
        return;
      }
      case NodeKind::TSImportEqualsDeclaration: {
        auto* d = cast<TSImportEqualsDeclaration>(n);
        declare(d->id, kSymbolImport | (d->type_only ? kSymbolTypeOnly : 0u), d, current_);
        if (d->module_reference && d->module_reference->kind != NodeKind::TSExternalModuleReference) {
          visit(d->module_reference);
        }
        return;
      }
      case NodeKind::ExportNamedDeclaration: {
        auto* d = cast<ExportNamedDeclaration>(n);
        visit(d->declaration);
        if (!d->source) {
          for (ExportSpecifier* spec : d->specifiers) {
            if (spec->local->kind != NodeKind::IdentifierReference) continue;
            // `export { X }` exports a value, a type or both, whatever X declares.
            const bool type_only = d->type_only || spec->type_only;
            reference(cast<Identifier>(spec->local), type_only ? kReferenceType : kReferenceRead, true);
          }
        }
        return;
      }
      case NodeKind::ExportSpecifier:
      case NodeKind::ExportAllDeclaration:
      case NodeKind::TSNamespaceExportDeclaration: return;
      case NodeKind::TSTypeAliasDeclaration: {
        auto* d = cast<TSTypeAliasDeclaration>(n);
        declare(d->id, kSymbolTypeAlias, d, current_);
        with_type_scope(d, d->type_parameters != nullptr, [&] {
          visit_type(d->type_parameters);
          visit_type(d->type_annotation);
        });
        return;
      }
      case NodeKind::TSInterfaceDeclaration: {
        auto* d = cast<TSInterfaceDeclaration>(n);
        declare(d->id, kSymbolInterface, d, current_);
        with_type_scope(d, d->type_parameters != nullptr, [&] {
          visit_type(d->type_parameters);
          for (TSHeritage* h : d->extends) visit_type(h);
          visit_type(d->body);
        });
        return;
      }
      case NodeKind::TSEnumDeclaration: {
        auto* d = cast<TSEnumDeclaration>(n);
        declare(d->id, kSymbolEnum | (d->is_const ? kSymbolConstEnum : 0u) | (d->declare ? kSymbolAmbient : 0u), d,
                current_);
        const uint32_t scope = enter_scope(d, kScopeTsEnum);
        for (TSEnumMember* m : d->members) {
          if (m->id && m->id->kind == NodeKind::IdentifierName)
            declare(cast<Identifier>(m->id), kSymbolEnumMember, m, scope);
        }
        for (TSEnumMember* m : d->members) {
          if (m->computed) visit(m->id);
          visit(m->initializer);
        }
        leave_scope(scope);
        return;
      }
      case NodeKind::TSModuleDeclaration: visit_module_declaration(cast<TSModuleDeclaration>(n)); return;
      case NodeKind::TSTypeParameter: {
        auto* p = cast<TSTypeParameter>(n);
        declare(p->name, kSymbolTypeParameter, p, current_);
        visit_type(p->constraint);
        visit_type(p->default_type);
        return;
      }
      case NodeKind::TSMappedType: {
        auto* m = cast<TSMappedType>(n);
        const uint32_t scope = enter_scope(m, kScopeType);
        visit(m->type_parameter);
        visit(m->name_type);
        visit(m->type_annotation);
        leave_scope(scope);
        return;
      }
      case NodeKind::TSConditionalType: {
        auto* c = cast<TSConditionalType>(n);
        visit(c->check_type);
        // `infer` declarations of the extends type are visible in the true branch.
        const uint32_t scope = enter_scope(c, kScopeType);
        visit(c->extends_type);
        visit(c->true_type);
        leave_scope(scope);
        visit(c->false_type);
        return;
      }
      case NodeKind::TSFunctionType:
      case NodeKind::TSConstructorType: {
        auto* f = cast<TSFunctionType>(n);
        visit_signature(f, f->type_parameters, f->params, f->return_type);
        return;
      }
      case NodeKind::TSMethodSignature: {
        auto* m = cast<TSMethodSignature>(n);
        if (m->computed) visit_value(m->key);
        visit_signature(m, m->type_parameters, m->params, m->return_type);
        return;
      }
      case NodeKind::TSCallSignatureDeclaration:
      case NodeKind::TSConstructSignatureDeclaration: {
        auto* c = cast<TSCallSignatureDeclaration>(n);
        visit_signature(c, c->type_parameters, c->params, c->return_type);
        return;
      }
      case NodeKind::TSPropertySignature: {
        auto* p = cast<TSPropertySignature>(n);
        if (p->computed) visit_value(p->key);
        visit(p->type_annotation);
        return;
      }
      case NodeKind::TSInferType: {
        auto* inf = cast<TSInferType>(n);
        // Declared in the nearest conditional type's scope.
        uint32_t scope = current_;
        for (uint32_t s = current_; s != kNoId; s = s_.scopes_[s].parent) {
          if (s_.scopes_[s].node->kind == NodeKind::TSConditionalType) {
            scope = s;
            break;
          }
        }
        if (inf->type_parameter) {
          declare(inf->type_parameter->name, kSymbolTypeParameter, inf->type_parameter, scope);
          visit(inf->type_parameter->constraint);
        }
        return;
      }
      case NodeKind::TSTypeQuery: {
        auto* q = cast<TSTypeQuery>(n);
        const bool was = in_type_query_;
        set_context(in_type_, true);
        visit(q->expr_name);
        set_context(in_type_, was);
        visit(q->type_arguments);
        return;
      }
      case NodeKind::TSQualifiedName: visit(cast<TSQualifiedName>(n)->left); return;
      case NodeKind::TSImportType: {
        auto* t = cast<TSImportType>(n);
        visit(t->argument);
        visit(t->type_arguments);
        return;
      }
      case NodeKind::TSTypePredicate: visit(cast<TSTypePredicate>(n)->type_annotation); return;
      case NodeKind::TSEnumMember:
      case NodeKind::TSIndexSignatureName:
        visit(n->kind == NodeKind::TSIndexSignatureName ? cast<TSIndexSignatureName>(n)->type_annotation : nullptr);
        return;
      case NodeKind::TSTypeAnnotation:
      case NodeKind::TSTypeParameterInstantiation:
      case NodeKind::TSTypeParameterDeclaration:
      case NodeKind::TSInterfaceBody:
      case NodeKind::TSClassImplements:
      case NodeKind::TSInterfaceHeritage: visit_type_children(n); return;
      case NodeKind::TSAsExpression: {
        auto* e = cast<TSAsExpression>(n);
        visit(e->expression);
        visit_type(e->type_annotation);
        return;
      }
      case NodeKind::TSSatisfiesExpression: {
        auto* e = cast<TSSatisfiesExpression>(n);
        visit(e->expression);
        visit_type(e->type_annotation);
        return;
      }
      case NodeKind::TSTypeAssertion: {
        auto* e = cast<TSTypeAssertion>(n);
        visit_type(e->type_annotation);
        visit(e->expression);
        return;
      }
      case NodeKind::JSXClosingElement:
        // The opening element's name is the reference; the closing one repeats it.
        return;
      case NodeKind::JSXAttribute: visit(cast<JSXAttribute>(n)->value); return;
      case NodeKind::JSXMemberExpression: visit(cast<JSXMemberExpression>(n)->object); return;
      case NodeKind::JSXNamespacedName: return;
      default:
        if (is_type(n->kind)) {
          visit_type_children(n);
          return;
        }
        for_each_child(n, [&](Node* c) { visit_child(c); });
        return;
    }
  }

  // A function type or signature: its type parameters and parameters are its own.
  void visit_signature(Node* n, Node* type_parameters, FormalParameters* params, Node* return_type) {
    const uint32_t scope = enter_scope(n, kScopeType);
    visit(type_parameters);
    visit_params(params, scope);
    visit(return_type);
    leave_scope(scope);
  }

  // A computed key inside a type is an expression.
  void visit_value(Node* n) {
    const bool was = in_type_;
    set_context(false, in_type_query_);
    visit(n);
    set_context(was, in_type_query_);
  }

  void visit_type_children(Node* n) {
    const bool was = in_type_;
    set_context(true, in_type_query_);
    if (!scan(n)) {
      for_each_child(n, [&](Node* c) {
        if (!inert(c)) visit(c);
      });
    }
    set_context(was, in_type_query_);
  }

  // ------------------------------------------------------------ results

  // Every other reference is resolved when asked: the writes, which every
  // question of whether a symbol is written needs, are resolved now.
  void finish() {
    s_.references_.resize(ref_count_);
    s_.symbols_.resize(sym_count_);
    s_.scopes_.resize(scope_count_);
    s_.scope_end_.resize(scope_count_);
    s_.written_.assign((s_.symbols_.size() + 63) / 64, 0);
    for (uint32_t i : writes_) {
      Reference& r = s_.references_[i];
      if (!(r.flags & kResolvedBit)) {
        r.symbol = s_.resolve(r);
        r.flags |= kResolvedBit;
      }
      if (r.symbol != kNoId) s_.written_[r.symbol / 64] |= uint64_t{1} << (r.symbol % 64);
    }
  }

  Semantic& s_;
  uint32_t current_ = kNoId;
  uint32_t depth_ = 0;
  bool in_type_ = false;
  bool in_type_query_ = false;
  uint8_t read_flags_ = kReferenceRead;  // set with the two above
  uint32_t scan_end_ = 0;  // where the last finished table walk stopped
  // The references: the next one's place in s_.references_, the end of the room there, and the count.
  Reference* ref_next_ = nullptr;
  Reference* ref_limit_ = nullptr;
  uint32_t ref_count_ = 0;
  // The same for the symbols.
  Symbol* sym_next_ = nullptr;
  Symbol* sym_limit_ = nullptr;
  uint32_t sym_count_ = 0;
  // The scopes, numbered in s_.scopes_ and s_.scope_end_ alike: the count and the room in both.
  uint32_t scope_count_ = 0;
  uint32_t scope_room_ = 0;
  PooledVector<uint32_t> writes_pool_;
  std::vector<uint32_t>& writes_ = *writes_pool_;  // the references that write
};

Semantic Semantic::analyze(const Program& program) {
  Semantic s;
  SemanticBuilder(s).run(program);
  return s;
}

// Null once the thread is ending: a Semantic that outlives the spare (one
// held by a static, destroyed at exit) finds none rather than a destroyed one.
Semantic* Semantic::thread_spare() { return thread_keep<Semantic>(); }

// Files come one after another on a thread: the buffers of the last analysis
// serve the next, without fresh memory for each.
void Semantic::take_buffers(Semantic* from) {
  if (!from || from == this) return;
  auto take = [](auto& to, auto& buffer) {
    to = std::move(buffer);
    to.clear();
  };
  // Not emptied: the next analysis writes over them instead of growing the lists again.
  symbols_ = std::move(from->symbols_);
  scopes_ = std::move(from->scopes_);
  scope_end_ = std::move(from->scope_end_);
  references_ = std::move(from->references_);
  take(written_, from->written_);
  take(names_, from->names_);
  take(earlier_, from->earlier_);
  take(bindings_, from->bindings_);
  take(resolved_, from->resolved_);
  take(index_, from->index_);
  take(node_scope_, from->node_scope_);
  take(rare_index_, from->rare_index_);
  take(unresolved_, from->unresolved_);
  atoms_ = std::move(from->atoms_);
}

Semantic::~Semantic() {
  Semantic* spare = thread_spare();
  // Kept when the spare is free and the buffers are not of a huge file.
  if (!spare || spare == this || scopes_.capacity() == 0 || spare->scopes_.capacity() != 0 ||
      !keep_spare(0, node_scope_.capacity() * sizeof(uint32_t) + symbols_.capacity() * sizeof(Symbol) +
                         (references_.capacity() + resolved_.capacity()) * sizeof(Reference))) {
    return;
  }
  spare->take_buffers(this);
}

// A reference means the binding of its name, of a fitting meaning, in the
// innermost scope around it. A scope gains bindings only while it is open,
// so resolving once the walk is done is resolving as each scope closes.
uint32_t Semantic::resolve(const Reference& r) const {
  if (r.flags & kResolvedBit) return r.symbol;
  const uint32_t name = atoms_.find(r.node->name);
  if (name >= names_.size()) return kNoId;
  const uint32_t meaning = (r.flags & kAnyMeaningBit)    ? (kTypeMeaning | kValueMeaning)
                           : (r.flags & kTypeMeaningBit) ? kTypeMeaning
                                                         : kValueMeaning;
  return innermost_binding(r.scope, name, meaning);
}

uint32_t Semantic::innermost_binding(uint32_t scope, uint32_t name, uint32_t meaning) const {
  // The symbols of one name sit in distinct scopes; among those around the
  // reference, the innermost was opened last and has the highest id.
  const NameSymbols& symbols = names_[name];
  // A name declared in very many scopes: walk outwards instead, bounded by the nesting.
  if (symbols.count > kNameChainLimit) return binding_by_scopes(scope, name, meaning);
  uint32_t best = kNoId;
  for (uint32_t sym = symbols.latest; sym != kNoId; sym = earlier_[sym]) {
    const Symbol& y = symbols_[sym];
    if (y.scope <= scope && scope < scope_end_[y.scope] && (y.flags & meaning) &&
        (best == kNoId || y.scope > symbols_[best].scope)) {
      best = sym;
    }
  }
  return best;
}

uint32_t Semantic::binding_by_scopes(uint32_t scope, uint32_t name, uint32_t meaning) const {
  for (uint32_t s = scope; s != kNoId; s = scopes_[s].parent) {
    const uint32_t sym = binding_in(s, name);
    if (sym != kNoId && (symbols_[sym].flags & meaning)) return sym;
  }
  return kNoId;
}

uint32_t Semantic::reference_symbol(uint32_t id) const {
  return id < references_.size() ? resolve(references_[id]) : kNoId;
}

std::span<const uint32_t> Semantic::references_of(uint32_t symbol) const {
  if (symbol >= symbols_.size()) return {};
  build_rare_answers();
  const uint32_t* refs = index_.data() + symbols_.size() + 1;
  return {refs + index_[symbol], index_[symbol + 1] - index_[symbol]};
}

bool Semantic::is_written(uint32_t symbol) const {
  return symbol < symbols_.size() && ((written_[symbol / 64] >> (symbol % 64)) & 1) != 0;
}

std::span<const uint32_t> Semantic::bindings(uint32_t scope) const {
  if (scope >= scopes_.size()) return {};
  build_rare_answers();
  const uint32_t* offsets = rare_index_.data();
  const uint32_t* symbols = offsets + scopes_.size() + 1;
  return {symbols + offsets[scope], offsets[scope + 1] - offsets[scope]};
}

uint32_t Semantic::binding_in(uint32_t scope, uint32_t atom) const {
  if (atom >= names_.size()) return kNoId;
  const NameSymbols& n = names_[atom];
  if (n.count > kNameChainLimit) {
    const auto it = bindings_.find(binding_key(scope, atom));
    return it == bindings_.end() ? kNoId : it->second;
  }
  for (uint32_t sym = n.latest; sym != kNoId; sym = earlier_[sym]) {
    if (symbols_[sym].scope == scope) return sym;
  }
  return kNoId;
}

inline void Semantic::add_binding(uint32_t atom, uint32_t symbol) {
  // Room for names yet to come: an entry of no symbols answers as no entry does.
  if (atom >= names_.size()) [[unlikely]]
    names_.resize(std::max<size_t>(size_t{atom} + 1, 2 * names_.size() + 16));
  NameSymbols& n = names_[atom];
  earlier_.push_back(n.latest);
  n.latest = symbol;
  if (++n.count > kNameChainLimit) [[unlikely]]
    key_bindings(atom, symbol);
}

[[gnu::noinline]] void Semantic::key_bindings(uint32_t atom, uint32_t symbol) {
  // Past the limit a name's bindings are looked up by key: all of them once, then each new one.
  const NameSymbols& n = names_[atom];
  if (n.count == kNameChainLimit + 1) {
    for (uint32_t sym = symbol; sym != kNoId; sym = earlier_[sym]) {
      bindings_.emplace(binding_key(symbols_[sym].scope, atom), sym);
    }
  } else {
    bindings_.emplace(binding_key(symbols_[symbol].scope, atom), symbol);
  }
}

uint32_t Semantic::find_binding(uint32_t scope, std::string_view name) const {
  const uint32_t a = atom_of(name);
  return a == kNoId ? kNoId : binding_in(scope, a);
}

uint32_t Semantic::sole_symbol(std::string_view name) const {
  const uint32_t a = atom_of(name);
  return a < names_.size() && names_[a].count == 1 ? names_[a].latest : kNoId;
}

uint32_t Semantic::lookup(uint32_t scope, std::string_view name) const {
  const uint32_t a = atom_of(name);
  if (a == kNoId) return kNoId;
  for (uint32_t s = scope; s != kNoId && s < scopes_.size(); s = scopes_[s].parent) {
    const uint32_t sym = binding_in(s, a);
    if (sym != kNoId && (symbols_[sym].flags & kValueMeaning)) return sym;
  }
  return kNoId;
}

uint32_t Semantic::scope_of_node(const Node* node) const {
  build_rare_answers();
  return node && node->node_id < node_scope_.size() ? node_scope_[node->node_id] : kNoId;
}

const std::vector<UnresolvedName>& Semantic::unresolved() const {
  build_rare_answers();
  return unresolved_;
}

// Built on first use, under a lock so that threads may share a finished
// analysis: extraction asks none of these unless it keeps details (transforms).
[[gnu::noinline]] void Semantic::build_rare_answers_now() const {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  if (rare_built_.value.load(std::memory_order_relaxed)) return;
  const uint32_t nsym = static_cast<uint32_t>(symbols_.size());
  const uint32_t nscopes = static_cast<uint32_t>(scopes_.size());
  const uint32_t nrefs = static_cast<uint32_t>(references_.size());

  // Every reference resolved, then each symbol's references in reference order.
  resolved_.resize(nrefs);
  index_.assign(size_t{nsym} + 1, 0);
  uint32_t resolved = 0;
  for (uint32_t i = 0; i < nrefs; ++i) {
    const Reference& r = references_[i];
    const uint32_t sym = resolve(r);
    resolved_[i] = {r.node, sym, r.scope,
                    static_cast<uint8_t>(r.flags & ~(kTypeMeaningBit | kAnyMeaningBit | kResolvedBit))};
    if (sym != kNoId) {
      ++index_[sym + 1];
      ++resolved;
    }
  }
  index_.resize(size_t{nsym} + 1 + resolved, 0);
  for (uint32_t i = 0; i < nsym; ++i) index_[i + 1] += index_[i];
  {
    std::vector<uint32_t> fill(index_.begin(), index_.begin() + nsym);
    uint32_t* const refs = index_.data() + nsym + 1;
    for (uint32_t i = 0; i < nrefs; ++i) {
      const uint32_t sym = resolved_[i].symbol;
      if (sym != kNoId) refs[fill[sym]++] = i;
    }
  }

  // The scope each scope-making node makes; a later scope of the same node wins, as the walk left it.
  node_scope_.assign(program_ ? program_->nodes.size() : 0, kNoId);
  for (uint32_t i = 0; i < nscopes; ++i) {
    const uint32_t id = scopes_[i].node->node_id;
    if (id < node_scope_.size()) node_scope_[id] = i;
  }

  // Each scope's symbols, in declaration order; then the references of the globals.
  std::vector<uint32_t>& index = rare_index_;
  index.assign(size_t{nscopes} + 1 + nsym, 0);
  uint32_t* scope_offsets = index.data();
  for (const Symbol& sym : symbols_) ++scope_offsets[sym.scope + 1];
  for (uint32_t i = 0; i < nscopes; ++i) scope_offsets[i + 1] += scope_offsets[i];
  std::vector<uint32_t> fill(scope_offsets, scope_offsets + nscopes);
  for (uint32_t i = 0; i < nsym; ++i) index[nscopes + 1 + fill[symbols_[i].scope]++] = i;

  // Globals, grouped by name in order of first use; their names have no atom of the analysis.
  std::vector<uint32_t> globals;
  std::vector<uint32_t> atoms;
  NameTable global_names;
  global_names.reset(16);
  for (uint32_t i = 0; i < nrefs; ++i) {
    if (resolved_[i].symbol != kNoId) continue;
    globals.push_back(i);
    atoms.push_back(global_names.intern(resolved_[i].node->name));
  }
  std::vector<uint32_t> by_atom(global_names.size(), kNoId);
  fill.clear();
  for (uint32_t atom : atoms) {
    uint32_t& slot = by_atom[atom];
    if (slot == kNoId) {
      slot = static_cast<uint32_t>(fill.size());
      fill.push_back(0);
    }
    ++fill[slot];
  }
  const uint32_t unresolved_at = nscopes + 1 + nsym;
  index.resize(size_t{unresolved_at} + globals.size(), 0);
  uint32_t at = unresolved_at;
  unresolved_.clear();
  unresolved_.reserve(fill.size());
  for (uint32_t& count : fill) {
    const uint32_t n = count;
    count = at;  // from here on, where the group's next reference goes
    at += n;
  }
  for (size_t i = 0; i < globals.size(); ++i) index[fill[by_atom[atoms[i]]]++] = globals[i];
  at = unresolved_at;
  for (uint32_t end : fill) {
    std::sort(index.begin() + at, index.begin() + end);
    unresolved_.push_back({resolved_[index[at]].node->name, {index.data() + at, end - at}});
    at = end;
  }
  std::sort(unresolved_.begin(), unresolved_.end(),
            [](const UnresolvedName& a, const UnresolvedName& b) { return a.references[0] < b.references[0]; });
  rare_built_.value.store(true, std::memory_order_release);
}

uint32_t Semantic::enclosing_scope(const Node* node) const {
  for (const Node* n = node; n; n = n->parent) {
    const uint32_t s = scope_of_node(n);
    if (s != kNoId) return s;
  }
  return root_scope();
}

uint32_t Semantic::symbol_of(const Identifier* id) const {
  if (!id || id->semantic_id == kNoId) return kNoId;
  if (id->kind == NodeKind::IdentifierReference) return reference_symbol(id->semantic_id);
  return id->semantic_id < symbols_.size() ? id->semantic_id : kNoId;
}

}  // namespace korvo::js
