// The syntax tree of JavaScript, TypeScript and JSX: node kinds, node records,
// lists and the program, all allocated in one arena per file.
//
// Every node has its kind, a byte span [start, end) into the text the parser was
// given (shifted by ParseOptions::base_offset), an id unique within the program
// (its index in Program::nodes) and a parent pointer (null for the Program). Children that may be
// absent are null pointers. Texts are views into the source, or into the arena
// when they had to be decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/js/source_type.h"

namespace korvo::js {

inline constexpr uint32_t kNoId = UINT32_MAX;

struct Span {
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t size() const { return end - start; }
  bool operator==(const Span&) const = default;
};

// X(kind, record). Kinds are grouped so that the group tests are range checks.
#define KORVO_JS_NODE_KINDS(X)                                   \
  X(Program, Program)                                            \
  X(Hashbang, Hashbang)                                          \
  X(Directive, Directive)                                        \
  /* statements and declarations */                              \
  X(ExpressionStatement, ExpressionStatement)                    \
  X(BlockStatement, BlockStatement)                              \
  X(EmptyStatement, EmptyStatement)                              \
  X(DebuggerStatement, DebuggerStatement)                        \
  X(WithStatement, WithStatement)                                \
  X(ReturnStatement, ReturnStatement)                            \
  X(LabeledStatement, LabeledStatement)                          \
  X(BreakStatement, BreakStatement)                              \
  X(ContinueStatement, ContinueStatement)                        \
  X(IfStatement, IfStatement)                                    \
  X(SwitchStatement, SwitchStatement)                            \
  X(ThrowStatement, ThrowStatement)                              \
  X(TryStatement, TryStatement)                                  \
  X(WhileStatement, WhileStatement)                              \
  X(DoWhileStatement, DoWhileStatement)                          \
  X(ForStatement, ForStatement)                                  \
  X(ForInStatement, ForInStatement)                              \
  X(ForOfStatement, ForOfStatement)                              \
  X(VariableDeclaration, VariableDeclaration)                    \
  X(FunctionDeclaration, Function)                               \
  X(ClassDeclaration, Class)                                     \
  X(ImportDeclaration, ImportDeclaration)                        \
  X(ExportNamedDeclaration, ExportNamedDeclaration)              \
  X(ExportDefaultDeclaration, ExportDefaultDeclaration)          \
  X(ExportAllDeclaration, ExportAllDeclaration)                  \
  X(TSExportAssignment, TSExportAssignment)                      \
  X(TSNamespaceExportDeclaration, TSNamespaceExportDeclaration)  \
  X(TSImportEqualsDeclaration, TSImportEqualsDeclaration)        \
  X(TSTypeAliasDeclaration, TSTypeAliasDeclaration)              \
  X(TSInterfaceDeclaration, TSInterfaceDeclaration)              \
  X(TSEnumDeclaration, TSEnumDeclaration)                        \
  X(TSModuleDeclaration, TSModuleDeclaration)                    \
  /* expressions */                                              \
  X(IdentifierReference, Identifier)                             \
  X(ThisExpression, ThisExpression)                              \
  X(Super, Super)                                                \
  X(BooleanLiteral, BooleanLiteral)                              \
  X(NullLiteral, NullLiteral)                                    \
  X(NumericLiteral, NumericLiteral)                              \
  X(BigIntLiteral, BigIntLiteral)                                \
  X(StringLiteral, StringLiteral)                                \
  X(RegExpLiteral, RegExpLiteral)                                \
  X(TemplateLiteral, TemplateLiteral)                            \
  X(ArrayExpression, ArrayExpression)                            \
  X(ObjectExpression, ObjectExpression)                          \
  X(FunctionExpression, Function)                                \
  X(ArrowFunctionExpression, ArrowFunctionExpression)            \
  X(ClassExpression, Class)                                      \
  X(TaggedTemplateExpression, TaggedTemplateExpression)          \
  X(StaticMemberExpression, StaticMemberExpression)              \
  X(ComputedMemberExpression, ComputedMemberExpression)          \
  X(PrivateFieldExpression, PrivateFieldExpression)              \
  X(CallExpression, CallExpression)                              \
  X(NewExpression, NewExpression)                                \
  X(ImportExpression, ImportExpression)                          \
  X(MetaProperty, MetaProperty)                                  \
  X(ChainExpression, ChainExpression)                            \
  X(UpdateExpression, UpdateExpression)                          \
  X(UnaryExpression, UnaryExpression)                            \
  X(BinaryExpression, BinaryExpression)                          \
  X(PrivateInExpression, PrivateInExpression)                    \
  X(LogicalExpression, LogicalExpression)                        \
  X(ConditionalExpression, ConditionalExpression)                \
  X(AssignmentExpression, AssignmentExpression)                  \
  X(SequenceExpression, SequenceExpression)                      \
  X(ParenthesizedExpression, ParenthesizedExpression)            \
  X(YieldExpression, YieldExpression)                            \
  X(AwaitExpression, AwaitExpression)                            \
  X(TSAsExpression, TSAsExpression)                              \
  X(TSSatisfiesExpression, TSSatisfiesExpression)                \
  X(TSNonNullExpression, TSNonNullExpression)                    \
  X(TSTypeAssertion, TSTypeAssertion)                            \
  X(TSInstantiationExpression, TSInstantiationExpression)        \
  X(JSXElement, JSXElement)                                      \
  X(JSXFragment, JSXFragment)                                    \
  /* binding patterns and assignment targets */                  \
  X(BindingIdentifier, Identifier)                               \
  X(ObjectPattern, ObjectPattern)                                \
  X(ArrayPattern, ArrayPattern)                                  \
  X(AssignmentPattern, AssignmentPattern)                        \
  X(RestElement, RestElement)                                    \
  /* parts of statements, expressions and patterns */            \
  X(IdentifierName, Identifier)                                  \
  X(LabelIdentifier, Identifier)                                 \
  X(PrivateIdentifier, PrivateIdentifier)                        \
  X(SwitchCase, SwitchCase)                                      \
  X(CatchClause, CatchClause)                                    \
  X(CatchParameter, CatchParameter)                              \
  X(VariableDeclarator, VariableDeclarator)                      \
  X(FormalParameters, FormalParameters)                          \
  X(FormalParameter, FormalParameter)                            \
  X(FunctionBody, FunctionBody)                                  \
  X(TSThisParameter, TSThisParameter)                            \
  X(ClassBody, ClassBody)                                        \
  X(MethodDefinition, MethodDefinition)                          \
  X(PropertyDefinition, PropertyDefinition)                      \
  X(AccessorProperty, PropertyDefinition)                        \
  X(StaticBlock, StaticBlock)                                    \
  X(Decorator, Decorator)                                        \
  X(TSClassImplements, TSHeritage)                               \
  X(TSInterfaceHeritage, TSHeritage)                             \
  X(TSIndexSignature, TSIndexSignature)                          \
  X(TSIndexSignatureName, TSIndexSignatureName)                  \
  X(ImportSpecifier, ImportSpecifier)                            \
  X(ImportDefaultSpecifier, ImportDefaultSpecifier)              \
  X(ImportNamespaceSpecifier, ImportNamespaceSpecifier)          \
  X(ImportAttribute, ImportAttribute)                            \
  X(ExportSpecifier, ExportSpecifier)                            \
  X(TSExternalModuleReference, TSExternalModuleReference)        \
  X(TSInterfaceBody, TSInterfaceBody)                            \
  X(TSEnumMember, TSEnumMember)                                  \
  X(TSModuleBlock, TSModuleBlock)                                \
  X(TemplateElement, TemplateElement)                            \
  X(Elision, Elision)                                            \
  X(ObjectProperty, ObjectProperty)                              \
  X(SpreadElement, SpreadElement)                                \
  X(BindingProperty, BindingProperty)                            \
  X(JSXOpeningElement, JSXOpeningElement)                        \
  X(JSXClosingElement, JSXClosingElement)                        \
  X(JSXOpeningFragment, JSXOpeningFragment)                      \
  X(JSXClosingFragment, JSXClosingFragment)                      \
  X(JSXIdentifier, JSXIdentifier)                                \
  X(JSXNamespacedName, JSXNamespacedName)                        \
  X(JSXMemberExpression, JSXMemberExpression)                    \
  X(JSXAttribute, JSXAttribute)                                  \
  X(JSXSpreadAttribute, JSXSpreadAttribute)                      \
  X(JSXExpressionContainer, JSXExpressionContainer)              \
  X(JSXEmptyExpression, JSXEmptyExpression)                      \
  X(JSXText, JSXText)                                            \
  X(JSXSpreadChild, JSXSpreadChild)                              \
  /* TypeScript types */                                         \
  X(TSTypeAnnotation, TSTypeAnnotation)                          \
  X(TSKeywordType, TSKeywordType)                                \
  X(TSThisType, TSThisType)                                      \
  X(TSTypeReference, TSTypeReference)                            \
  X(TSQualifiedName, TSQualifiedName)                            \
  X(TSLiteralType, TSLiteralType)                                \
  X(TSTemplateLiteralType, TSTemplateLiteralType)                \
  X(TSArrayType, TSArrayType)                                    \
  X(TSTupleType, TSTupleType)                                    \
  X(TSNamedTupleMember, TSNamedTupleMember)                      \
  X(TSOptionalType, TSOptionalType)                              \
  X(TSRestType, TSRestType)                                      \
  X(TSUnionType, TSUnionType)                                    \
  X(TSIntersectionType, TSIntersectionType)                      \
  X(TSConditionalType, TSConditionalType)                        \
  X(TSInferType, TSInferType)                                    \
  X(TSParenthesizedType, TSParenthesizedType)                    \
  X(TSFunctionType, TSFunctionType)                              \
  X(TSConstructorType, TSFunctionType)                           \
  X(TSTypeLiteral, TSTypeLiteral)                                \
  X(TSTypeOperator, TSTypeOperator)                              \
  X(TSIndexedAccessType, TSIndexedAccessType)                    \
  X(TSMappedType, TSMappedType)                                  \
  X(TSTypeQuery, TSTypeQuery)                                    \
  X(TSImportType, TSImportType)                                  \
  X(TSTypePredicate, TSTypePredicate)                            \
  X(TSPropertySignature, TSPropertySignature)                    \
  X(TSMethodSignature, TSMethodSignature)                        \
  X(TSCallSignatureDeclaration, TSCallSignatureDeclaration)      \
  X(TSConstructSignatureDeclaration, TSCallSignatureDeclaration) \
  X(TSTypeParameterDeclaration, TSTypeParameterDeclaration)      \
  X(TSTypeParameter, TSTypeParameter)                            \
  X(TSTypeParameterInstantiation, TSTypeParameterInstantiation)

enum class NodeKind : uint8_t {
#define KORVO_JS_KIND(kind, record) kind,
  KORVO_JS_NODE_KINDS(KORVO_JS_KIND)
#undef KORVO_JS_KIND
};

// The kind's name as written in this header, such as "CallExpression".
std::string_view node_kind_name(NodeKind kind);

// Statements and declarations that stand in statement lists.
inline bool is_statement(NodeKind k) {
  return k >= NodeKind::ExpressionStatement && k <= NodeKind::TSModuleDeclaration;
}
inline bool is_declaration(NodeKind k) {
  return k >= NodeKind::VariableDeclaration && k <= NodeKind::TSModuleDeclaration;
}
inline bool is_expression(NodeKind k) { return k >= NodeKind::IdentifierReference && k <= NodeKind::JSXFragment; }
// Binding patterns; in assignment targets the same records also hold references and member expressions.
inline bool is_pattern(NodeKind k) { return k >= NodeKind::BindingIdentifier && k <= NodeKind::RestElement; }
inline bool is_type(NodeKind k) { return k >= NodeKind::TSKeywordType && k <= NodeKind::TSTypePredicate; }
inline bool is_jsx(NodeKind k) {
  return k == NodeKind::JSXElement || k == NodeKind::JSXFragment ||
         (k >= NodeKind::JSXOpeningElement && k <= NodeKind::JSXSpreadChild);
}
inline bool is_identifier(NodeKind k) {
  return k == NodeKind::IdentifierReference || k == NodeKind::BindingIdentifier || k == NodeKind::IdentifierName ||
         k == NodeKind::LabelIdentifier;
}
inline bool is_function(NodeKind k) {
  return k == NodeKind::FunctionDeclaration || k == NodeKind::FunctionExpression ||
         k == NodeKind::ArrowFunctionExpression;
}
inline bool is_member_expression(NodeKind k) {
  return k == NodeKind::StaticMemberExpression || k == NodeKind::ComputedMemberExpression ||
         k == NodeKind::PrivateFieldExpression;
}

struct Node {
  NodeKind kind{};
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t node_id = kNoId;  // index in Program::nodes
  Node* parent = nullptr;

  Span span() const { return {start, end}; }
  bool is(NodeKind k) const { return kind == k; }
};

// A read-only list of child nodes, stored in the arena.
template <class T>
class List {
 public:
  List() = default;
  List(T* const* items, uint32_t size) : items_(items), size_(size) {}
  uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* operator[](uint32_t i) const { return items_[i]; }
  T* front() const { return items_[0]; }
  T* back() const { return items_[size_ - 1]; }
  T* const* begin() const { return items_; }
  T* const* end() const { return items_ + size_; }

 private:
  T* const* items_ = nullptr;
  uint32_t size_ = 0;
};

// A read-only array of plain values in the arena.
template <class T>
class Array {
 public:
  Array() = default;
  Array(const T* items, uint32_t size) : items_(items), size_(size) {}
  uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](uint32_t i) const { return items_[i]; }
  const T* begin() const { return items_; }
  const T* end() const { return items_ + size_; }

 private:
  const T* items_ = nullptr;
  uint32_t size_ = 0;
};

// Names for node pointers whose kind varies; they document what may stand there.
using Expression = Node;
using Statement = Node;
using Pattern = Node;  // BindingIdentifier, ObjectPattern, ArrayPattern, AssignmentPattern; in assignment targets also
                       // any SimpleAssignmentTarget
using TSType = Node;

struct Identifier;
struct StringLiteral;
struct TemplateLiteral;
struct TemplateElement;
struct FunctionBody;
struct FormalParameters;
struct TSTypeAnnotation;
struct TSTypeParameterDeclaration;
struct TSTypeParameterInstantiation;
struct TSTypeParameter;
struct CallExpression;
struct TSThisParameter;
struct Decorator;
struct ClassBody;
struct BlockStatement;
struct SwitchCase;
struct CatchClause;
struct CatchParameter;
struct VariableDeclarator;
struct FormalParameter;
struct ImportAttribute;
struct ExportSpecifier;
struct TSHeritage;
struct TSInterfaceBody;
struct TSEnumMember;
struct TSIndexSignatureName;
struct PrivateIdentifier;
struct RestElement;
struct ObjectExpression;
struct JSXOpeningElement;
struct JSXClosingElement;
struct JSXOpeningFragment;
struct JSXClosingFragment;
struct JSXIdentifier;
struct Directive;
struct Hashbang;

// ---------------------------------------------------------------- operators

enum class BinaryOperator : uint8_t {
  Equality,
  Inequality,
  StrictEquality,
  StrictInequality,
  LessThan,
  LessEqual,
  GreaterThan,
  GreaterEqual,
  Addition,
  Subtraction,
  Multiplication,
  Division,
  Remainder,
  Exponential,
  ShiftLeft,
  ShiftRight,
  ShiftRightZeroFill,
  BitwiseOr,
  BitwiseXor,
  BitwiseAnd,
  In,
  Instanceof,
};
enum class LogicalOperator : uint8_t { Or, And, Coalesce };
enum class AssignmentOperator : uint8_t {
  Assign,
  Addition,
  Subtraction,
  Multiplication,
  Division,
  Remainder,
  Exponential,
  ShiftLeft,
  ShiftRight,
  ShiftRightZeroFill,
  BitwiseOr,
  BitwiseXor,
  BitwiseAnd,
  LogicalOr,
  LogicalAnd,
  LogicalNullish,
};
enum class UnaryOperator : uint8_t { Minus, Plus, LogicalNot, BitwiseNot, Typeof, Void, Delete };
enum class UpdateOperator : uint8_t { Increment, Decrement };

std::string_view operator_text(BinaryOperator op);
std::string_view operator_text(LogicalOperator op);
std::string_view operator_text(AssignmentOperator op);
std::string_view operator_text(UnaryOperator op);
std::string_view operator_text(UpdateOperator op);

// ---------------------------------------------------------------- program

enum class CommentKind : uint8_t { Line, Block };

struct Comment {
  CommentKind kind = CommentKind::Line;
  uint32_t start = 0;
  uint32_t end = 0;
  // Start of the first token after the comment (the text length at the end):
  // the comments with attached_to == node->start lead that node.
  uint32_t attached_to = 0;
  // Only white space stands between the start of its line and the comment.
  bool starts_line = false;
  Span span() const { return {start, end}; }
};

struct Program : Node {
  SourceType source_type;  // as requested
  bool is_module = false;  // the goal it was parsed with (an unambiguous file resolved)
  bool strict = false;
  std::string_view source_text;  // the text given; span s maps to source_text.substr(s.start - base_offset, ...)
  uint32_t base_offset = 0;
  Hashbang* hashbang = nullptr;
  List<Directive> directives;
  List<Statement> body;
  Array<Comment> comments;
  // Every node of the tree, by node_id, in pre-order: a parent before its
  // children, and children in source order.
  List<Node> nodes;
  // The call expressions of `nodes`, in the same order: most passes over a
  // file look only at its calls.
  List<CallExpression> calls;
  // The BindingIdentifiers of `nodes` and the names of enum members, in no
  // set order: what may declare a name, for passes that ask only that.
  List<Identifier> bindings;
  // Set by semantic analysis, which clears the ids an earlier analysis left
  // (mutable for the same reason as the ids).
  mutable bool analyzed = false;

  std::string_view text_of(Span s) const { return source_text.substr(s.start - base_offset, s.size()); }
  std::string_view text_of(const Node* n) const { return text_of(n->span()); }
};

struct Hashbang : Node {
  std::string_view value;  // the text after "#!" up to the line end
};

// A string-literal statement of a directive prologue; the span includes its ";".
struct Directive : Node {
  StringLiteral* expression = nullptr;
  std::string_view directive;  // raw text between the quotes
};

// ---------------------------------------------------------------- statements

struct ExpressionStatement : Node {
  Expression* expression = nullptr;
};
struct BlockStatement : Node {
  List<Statement> body;
};
struct EmptyStatement : Node {};
struct DebuggerStatement : Node {};
struct WithStatement : Node {
  Expression* object = nullptr;
  Statement* body = nullptr;
};
struct ReturnStatement : Node {
  Expression* argument = nullptr;
};
struct LabeledStatement : Node {
  Identifier* label = nullptr;
  Statement* body = nullptr;
};
struct BreakStatement : Node {
  Identifier* label = nullptr;
};
struct ContinueStatement : Node {
  Identifier* label = nullptr;
};
struct IfStatement : Node {
  Expression* test = nullptr;
  Statement* consequent = nullptr;
  Statement* alternate = nullptr;
};
struct SwitchStatement : Node {
  Expression* discriminant = nullptr;
  List<SwitchCase> cases;
};
struct SwitchCase : Node {
  Expression* test = nullptr;
  List<Statement> consequent;
};  // test null for default
struct ThrowStatement : Node {
  Expression* argument = nullptr;
};
struct TryStatement : Node {
  BlockStatement* block = nullptr;
  CatchClause* handler = nullptr;
  BlockStatement* finalizer = nullptr;
};
struct CatchClause : Node {
  CatchParameter* param = nullptr;
  BlockStatement* body = nullptr;
};
struct CatchParameter : Node {
  Pattern* binding = nullptr;
  TSTypeAnnotation* type_annotation = nullptr;
};
struct WhileStatement : Node {
  Expression* test = nullptr;
  Statement* body = nullptr;
};
struct DoWhileStatement : Node {
  Statement* body = nullptr;
  Expression* test = nullptr;
};
struct ForStatement : Node {
  Node* init = nullptr;  // VariableDeclaration or Expression
  Expression* test = nullptr;
  Expression* update = nullptr;
  Statement* body = nullptr;
};
struct ForInStatement : Node {
  Node* left = nullptr;
  Expression* right = nullptr;
  Statement* body = nullptr;
};
struct ForOfStatement : Node {
  bool is_await = false;
  Node* left = nullptr;  // VariableDeclaration or assignment target
  Expression* right = nullptr;
  Statement* body = nullptr;
};

enum class VariableKind : uint8_t { Var, Let, Const, Using, AwaitUsing };
std::string_view variable_kind_text(VariableKind kind);

struct VariableDeclaration : Node {
  VariableKind declaration_kind = VariableKind::Var;
  bool declare = false;
  List<VariableDeclarator> declarations;
};
struct VariableDeclarator : Node {
  VariableKind declaration_kind = VariableKind::Var;
  Pattern* id = nullptr;
  bool definite = false;  // `let x!: T`
  TSTypeAnnotation* type_annotation = nullptr;
  Expression* init = nullptr;
};

// ---------------------------------------------------------------- functions

// FunctionDeclaration or FunctionExpression (also the value of methods).
struct Function : Node {
  Identifier* id = nullptr;
  bool is_async = false;
  bool generator = false;
  bool declare = false;
  TSTypeParameterDeclaration* type_parameters = nullptr;
  FormalParameters* params = nullptr;
  TSTypeAnnotation* return_type = nullptr;
  FunctionBody* body = nullptr;  // null for overloads and ambient declarations
};

struct ArrowFunctionExpression : Node {
  bool is_async = false;
  bool expression = false;  // the body is an expression
  TSTypeParameterDeclaration* type_parameters = nullptr;
  FormalParameters* params = nullptr;
  TSTypeAnnotation* return_type = nullptr;
  Node* body = nullptr;  // FunctionBody, or an Expression when `expression`
};

// The parameter list; its span runs from "(" to ")" (or is the lone parameter of `x => x`).
struct FormalParameters : Node {
  TSThisParameter* this_param = nullptr;  // TypeScript's `this: T`, written first
  List<FormalParameter> items;
};

enum class Accessibility : uint8_t { None, Public, Private, Protected };

struct FormalParameter : Node {
  List<Decorator> decorators;
  Accessibility accessibility = Accessibility::None;  // parameter properties
  bool readonly = false;
  bool is_override = false;
  bool optional = false;
  bool rest = false;  // `...binding`, always the last item
  Pattern* binding = nullptr;
  TSTypeAnnotation* type_annotation = nullptr;
  Expression* initializer = nullptr;
};

struct TSThisParameter : Node {
  TSTypeAnnotation* type_annotation = nullptr;
};

struct FunctionBody : Node {
  List<Directive> directives;
  List<Statement> statements;
};

// ---------------------------------------------------------------- classes

// ClassDeclaration or ClassExpression.
struct Class : Node {
  List<Decorator> decorators;
  Identifier* id = nullptr;
  TSTypeParameterDeclaration* type_parameters = nullptr;
  Expression* super_class = nullptr;
  TSTypeParameterInstantiation* super_type_arguments = nullptr;
  List<TSHeritage> implements;
  ClassBody* body = nullptr;
  bool abstract = false;
  bool declare = false;
};

struct ClassBody : Node {
  List<Node> body;
};  // MethodDefinition, PropertyDefinition, AccessorProperty, StaticBlock, TSIndexSignature

enum class MethodKind : uint8_t { Method, Constructor, Get, Set };

struct MethodDefinition : Node {
  List<Decorator> decorators;
  Node* key = nullptr;  // IdentifierName, PrivateIdentifier, StringLiteral, NumericLiteral, BigIntLiteral or a computed
                        // Expression
  Function* value = nullptr;  // a FunctionExpression whose span starts at its parameters
  MethodKind method_kind = MethodKind::Method;
  Accessibility accessibility = Accessibility::None;
  bool computed = false;
  bool is_static = false;
  bool optional = false;
  bool is_override = false;
  bool abstract = false;
};

// PropertyDefinition, or AccessorProperty for `accessor x`.
struct PropertyDefinition : Node {
  List<Decorator> decorators;
  Node* key = nullptr;
  TSTypeAnnotation* type_annotation = nullptr;
  Expression* value = nullptr;
  Accessibility accessibility = Accessibility::None;
  bool computed = false;
  bool is_static = false;
  bool declare = false;
  bool readonly = false;
  bool optional = false;
  bool definite = false;
  bool abstract = false;
  bool is_override = false;
};

struct StaticBlock : Node {
  List<Statement> body;
};
struct PrivateIdentifier : Node {
  std::string_view name;
};  // without the "#"
struct Decorator : Node {
  Expression* expression = nullptr;
};

// TSClassImplements (an `implements` entry) or TSInterfaceHeritage (an `extends` entry of an interface).
struct TSHeritage : Node {
  Node* expression = nullptr;  // IdentifierReference, TSQualifiedName (implements) or a member Expression
  TSTypeParameterInstantiation* type_arguments = nullptr;
};

struct TSIndexSignature : Node {
  List<TSIndexSignatureName> parameters;
  TSTypeAnnotation* type_annotation = nullptr;
  bool readonly = false;
  bool is_static = false;
};
struct TSIndexSignatureName : Node {
  std::string_view name;
  TSTypeAnnotation* type_annotation = nullptr;
};

// ---------------------------------------------------------------- modules

enum class ImportPhase : uint8_t { None, Source, Defer };

struct ImportDeclaration : Node {
  List<Node> specifiers;        // ImportDefaultSpecifier, ImportNamespaceSpecifier, ImportSpecifier
  bool has_specifiers = false;  // `import "x"` has none; `import {} from "x"` has an empty list
  StringLiteral* source = nullptr;
  ImportPhase phase = ImportPhase::None;
  bool type_only = false;  // `import type ...`
  bool has_attributes = false;
  List<ImportAttribute> attributes;  // after `with` (or `assert`)
};
struct ImportSpecifier : Node {
  Node* imported = nullptr;     // IdentifierName or StringLiteral
  Identifier* local = nullptr;  // BindingIdentifier
  bool type_only = false;       // `import { type X }`
};
struct ImportDefaultSpecifier : Node {
  Identifier* local = nullptr;
};
struct ImportNamespaceSpecifier : Node {
  Identifier* local = nullptr;
};
struct ImportAttribute : Node {
  Node* key = nullptr;  // IdentifierName or StringLiteral
  StringLiteral* value = nullptr;
};

struct ExportNamedDeclaration : Node {
  Node* declaration = nullptr;
  List<ExportSpecifier> specifiers;
  StringLiteral* source = nullptr;
  bool type_only = false;  // `export type { ... }`
  List<ImportAttribute> attributes;
};
struct ExportSpecifier : Node {
  Node* local = nullptr;     // IdentifierReference without a source; IdentifierName or StringLiteral with one
  Node* exported = nullptr;  // IdentifierName or StringLiteral
  bool type_only = false;
};
// The declaration is a FunctionDeclaration, ClassDeclaration, TSInterfaceDeclaration or an Expression.
struct ExportDefaultDeclaration : Node {
  Node* declaration = nullptr;
};
struct ExportAllDeclaration : Node {
  Node* exported = nullptr;  // `export * as name`: IdentifierName or StringLiteral
  StringLiteral* source = nullptr;
  bool type_only = false;  // `export type * from`
  List<ImportAttribute> attributes;
};
struct TSExportAssignment : Node {
  Expression* expression = nullptr;
};  // `export = x`
struct TSNamespaceExportDeclaration : Node {
  Identifier* id = nullptr;
};  // `export as namespace X`
struct TSImportEqualsDeclaration : Node {
  Identifier* id = nullptr;          // BindingIdentifier
  Node* module_reference = nullptr;  // TSExternalModuleReference, IdentifierReference or TSQualifiedName
  bool type_only = false;
};
struct TSExternalModuleReference : Node {
  StringLiteral* expression = nullptr;
};  // `require("x")`

// ---------------------------------------------------------------- TypeScript declarations

struct TSTypeAliasDeclaration : Node {
  Identifier* id = nullptr;
  TSTypeParameterDeclaration* type_parameters = nullptr;
  TSType* type_annotation = nullptr;
  bool declare = false;
};
struct TSInterfaceDeclaration : Node {
  Identifier* id = nullptr;
  TSTypeParameterDeclaration* type_parameters = nullptr;
  List<TSHeritage> extends;
  TSInterfaceBody* body = nullptr;
  bool declare = false;
};
struct TSInterfaceBody : Node {
  List<Node> body;
};  // signatures
struct TSEnumDeclaration : Node {
  Identifier* id = nullptr;
  List<TSEnumMember> members;
  bool is_const = false;
  bool declare = false;
};
struct TSEnumMember : Node {
  Node* id = nullptr;  // IdentifierName, StringLiteral, or a computed Expression
  bool computed = false;
  Expression* initializer = nullptr;
};

enum class ModuleDeclarationKind : uint8_t { Namespace, Module, Global };

// `namespace A.B {}` nests: the body of A is the TSModuleDeclaration of B.
struct TSModuleDeclaration : Node {
  Node* id = nullptr;    // BindingIdentifier, StringLiteral (`declare module "x"`) or IdentifierName "global"
  Node* body = nullptr;  // TSModuleBlock, TSModuleDeclaration or null (`declare module "x";`)
  ModuleDeclarationKind module_kind = ModuleDeclarationKind::Namespace;
  bool declare = false;
};
struct TSModuleBlock : Node {
  List<Statement> body;
};

// ---------------------------------------------------------------- expressions

// IdentifierReference, BindingIdentifier, IdentifierName or LabelIdentifier.
struct Identifier : Node {
  std::string_view name;  // decoded when written with escapes
  // The semantic analysis stores the reference id of an IdentifierReference and
  // the symbol id of a BindingIdentifier here; it writes it into a tree it is
  // given as const, so the slot is mutable.
  mutable uint32_t semantic_id = kNoId;
  uint32_t reference_id() const { return semantic_id; }
  uint32_t symbol_id() const { return semantic_id; }
};

struct ThisExpression : Node {};
struct Super : Node {};
struct BooleanLiteral : Node {
  bool value = false;
};
struct NullLiteral : Node {};

enum class NumberBase : uint8_t { Decimal, Binary, Octal, Hex, LegacyOctal };

struct NumericLiteral : Node {
  double value = 0;
  std::string_view raw;
  NumberBase base = NumberBase::Decimal;
};
struct BigIntLiteral : Node {
  std::string_view raw;
};  // with the "n"

struct StringLiteral : Node {
  // Decoded. Lone surrogates from escapes are kept as their three-byte (WTF-8)
  // forms and malformed source bytes become U+FFFD.
  std::string_view value;
  std::string_view raw;  // with the quotes
  bool lone_surrogates = false;
};

struct RegExpLiteral : Node {
  std::string_view pattern;
  std::string_view flags;
};

struct TemplateLiteral : Node {
  List<TemplateElement> quasis;  // one more than expressions
  List<Expression> expressions;
};
// The span covers the raw text between "`" or "}" and "${" or "`".
struct TemplateElement : Node {
  std::string_view raw;     // line ends normalised to "\n"
  std::string_view cooked;  // meaningful only when has_cooked
  bool has_cooked = true;   // false after an invalid escape in a tagged template
  bool tail = false;
};

struct ArrayExpression : Node {
  List<Node> elements;
};                         // Expression, SpreadElement or Elision
struct Elision : Node {};  // a hole; its span is empty, at the comma that makes it

enum class PropertyKind : uint8_t { Init, Get, Set };

struct ObjectExpression : Node {
  List<Node> properties;
};  // ObjectProperty or SpreadElement
struct ObjectProperty : Node {
  Node* key = nullptr;  // IdentifierName, StringLiteral, NumericLiteral, BigIntLiteral, PrivateIdentifier or a computed
                        // Expression
  Node* value = nullptr;  // Expression; a FunctionExpression for methods and accessors
  PropertyKind property_kind = PropertyKind::Init;
  bool method = false;
  bool shorthand = false;
  bool computed = false;
};
struct SpreadElement : Node {
  Expression* argument = nullptr;
};

struct TaggedTemplateExpression : Node {
  Expression* tag = nullptr;
  TSTypeParameterInstantiation* type_arguments = nullptr;
  TemplateLiteral* quasi = nullptr;
};
struct StaticMemberExpression : Node {
  Expression* object = nullptr;
  Identifier* property = nullptr;  // IdentifierName
  bool optional = false;           // `?.`
};
struct ComputedMemberExpression : Node {
  Expression* object = nullptr;
  Expression* expression = nullptr;
  bool optional = false;
};
struct PrivateFieldExpression : Node {
  Expression* object = nullptr;
  PrivateIdentifier* field = nullptr;
  bool optional = false;
};
struct CallExpression : Node {
  Expression* callee = nullptr;
  TSTypeParameterInstantiation* type_arguments = nullptr;
  List<Node> arguments;   // Expression or SpreadElement
  bool optional = false;  // `f?.()`
};
struct NewExpression : Node {
  Expression* callee = nullptr;
  TSTypeParameterInstantiation* type_arguments = nullptr;
  List<Node> arguments;
};
struct ImportExpression : Node {
  Expression* source = nullptr;
  Expression* options = nullptr;
  ImportPhase phase = ImportPhase::None;
};
struct MetaProperty : Node {
  Identifier* meta = nullptr;
  Identifier* property = nullptr;
};  // import.meta, new.target
// Wraps a whole chain that holds `?.`: member accesses, calls and `!` inside it.
struct ChainExpression : Node {
  Expression* expression = nullptr;
};
struct UpdateExpression : Node {
  UpdateOperator update_operator = UpdateOperator::Increment;
  bool prefix = false;
  Expression* argument = nullptr;
};
struct UnaryExpression : Node {
  UnaryOperator unary_operator = UnaryOperator::Minus;
  Expression* argument = nullptr;
};
struct BinaryExpression : Node {
  Expression* left = nullptr;
  BinaryOperator binary_operator = BinaryOperator::Equality;
  Expression* right = nullptr;
};
struct PrivateInExpression : Node {
  PrivateIdentifier* left = nullptr;
  Expression* right = nullptr;
};  // `#x in y`
struct LogicalExpression : Node {
  Expression* left = nullptr;
  LogicalOperator logical_operator = LogicalOperator::Or;
  Expression* right = nullptr;
};
struct ConditionalExpression : Node {
  Expression* test = nullptr;
  Expression* consequent = nullptr;
  Expression* alternate = nullptr;
};
struct AssignmentExpression : Node {
  AssignmentOperator assignment_operator = AssignmentOperator::Assign;
  Node* left = nullptr;  // a pattern for destructuring, else a simple target
  Expression* right = nullptr;
};
struct SequenceExpression : Node {
  List<Expression> expressions;
};
struct ParenthesizedExpression : Node {
  Expression* expression = nullptr;
};
struct YieldExpression : Node {
  bool delegate = false;
  Expression* argument = nullptr;
};
struct AwaitExpression : Node {
  Expression* argument = nullptr;
};
struct TSAsExpression : Node {
  Expression* expression = nullptr;
  TSType* type_annotation = nullptr;
};
struct TSSatisfiesExpression : Node {
  Expression* expression = nullptr;
  TSType* type_annotation = nullptr;
};
struct TSNonNullExpression : Node {
  Expression* expression = nullptr;
};
struct TSTypeAssertion : Node {
  TSType* type_annotation = nullptr;
  Expression* expression = nullptr;
};  // `<T>x`
struct TSInstantiationExpression : Node {
  Expression* expression = nullptr;
  TSTypeParameterInstantiation* type_arguments = nullptr;
};

// ---------------------------------------------------------------- patterns

// In code with errors a misplaced rest element stays among the properties or elements.
struct ObjectPattern : Node {
  List<Node> properties;  // BindingProperty
  RestElement* rest = nullptr;
};
struct BindingProperty : Node {
  Node* key = nullptr;  // as ObjectProperty keys
  Pattern* value =
      nullptr;  // for `{ a }` the BindingIdentifier (or IdentifierReference) a; `{ a = 1 }` an AssignmentPattern
  bool shorthand = false;
  bool computed = false;
};
struct ArrayPattern : Node {
  List<Node> elements;  // patterns or Elision
  RestElement* rest = nullptr;
};
struct AssignmentPattern : Node {
  Pattern* left = nullptr;
  Expression* right = nullptr;
};
struct RestElement : Node {
  Pattern* argument = nullptr;
};

// ---------------------------------------------------------------- JSX

struct JSXElement : Node {
  JSXOpeningElement* opening_element = nullptr;
  List<Node> children;  // JSXText, JSXElement, JSXFragment, JSXExpressionContainer, JSXSpreadChild
  JSXClosingElement* closing_element = nullptr;  // null when self-closing
};
struct JSXOpeningElement : Node {
  // IdentifierReference for a component (`<Box>`), JSXIdentifier for an
  // intrinsic name (`<div>`, `<my-el>`), JSXNamespacedName, JSXMemberExpression
  // or ThisExpression.
  Node* name = nullptr;
  TSTypeParameterInstantiation* type_arguments = nullptr;
  List<Node> attributes;  // JSXAttribute or JSXSpreadAttribute
  bool self_closing = false;
};
struct JSXClosingElement : Node {
  Node* name = nullptr;
};
struct JSXFragment : Node {
  JSXOpeningFragment* opening_fragment = nullptr;
  List<Node> children;
  JSXClosingFragment* closing_fragment = nullptr;
};
struct JSXOpeningFragment : Node {};
struct JSXClosingFragment : Node {};
struct JSXIdentifier : Node {
  std::string_view name;
};
struct JSXNamespacedName : Node {
  JSXIdentifier* namespace_name = nullptr;
  JSXIdentifier* name = nullptr;
};
struct JSXMemberExpression : Node {
  Node* object = nullptr;  // IdentifierReference, ThisExpression or JSXMemberExpression
  JSXIdentifier* property = nullptr;
};
struct JSXAttribute : Node {
  Node* name = nullptr;   // JSXIdentifier or JSXNamespacedName
  Node* value = nullptr;  // null, StringLiteral (entities decoded), JSXExpressionContainer, JSXElement or JSXFragment
};
struct JSXSpreadAttribute : Node {
  Expression* argument = nullptr;
};
struct JSXExpressionContainer : Node {
  Node* expression = nullptr;
};  // Expression or JSXEmptyExpression
struct JSXEmptyExpression : Node {};
struct JSXText : Node {
  std::string_view value;  // entities decoded
  std::string_view raw;
};
struct JSXSpreadChild : Node {
  Expression* expression = nullptr;
};

// ---------------------------------------------------------------- TypeScript types

// The span starts at the ":" (or "=>" for the return type of a function type).
struct TSTypeAnnotation : Node {
  TSType* type_annotation = nullptr;
};

enum class TypeKeyword : uint8_t {
  Any,
  Unknown,
  Number,
  BigInt,
  Boolean,
  String,
  Symbol,
  Object,
  Void,
  Undefined,
  Null,
  Never,
  Intrinsic,
};
std::string_view type_keyword_text(TypeKeyword keyword);

struct TSKeywordType : Node {
  TypeKeyword keyword = TypeKeyword::Any;
};
struct TSThisType : Node {};
struct TSTypeReference : Node {
  Node* type_name = nullptr;  // IdentifierReference or TSQualifiedName
  TSTypeParameterInstantiation* type_arguments = nullptr;
};
struct TSQualifiedName : Node {
  Node* left = nullptr;         // IdentifierReference, ThisExpression or TSQualifiedName
  Identifier* right = nullptr;  // IdentifierName
};
// A literal type: StringLiteral, NumericLiteral, BigIntLiteral, BooleanLiteral,
// NullLiteral (as a literal), UnaryExpression (`-1`) or TemplateLiteral without substitutions.
struct TSLiteralType : Node {
  Node* literal = nullptr;
};
struct TSTemplateLiteralType : Node {
  List<TemplateElement> quasis;
  List<TSType> types;
};
struct TSArrayType : Node {
  TSType* element_type = nullptr;
};
struct TSTupleType : Node {
  List<Node> element_types;
};  // types, TSNamedTupleMember, TSOptionalType, TSRestType
struct TSNamedTupleMember : Node {
  Identifier* label = nullptr;  // IdentifierName
  TSType* element_type = nullptr;
  bool optional = false;
};
struct TSOptionalType : Node {
  TSType* type_annotation = nullptr;
};
struct TSRestType : Node {
  TSType* type_annotation = nullptr;
};
// A leading "|" or "&" belongs to the span.
struct TSUnionType : Node {
  List<TSType> types;
};
struct TSIntersectionType : Node {
  List<TSType> types;
};
struct TSConditionalType : Node {
  TSType* check_type = nullptr;
  TSType* extends_type = nullptr;
  TSType* true_type = nullptr;
  TSType* false_type = nullptr;
};
struct TSInferType : Node {
  TSTypeParameter* type_parameter = nullptr;
};
struct TSParenthesizedType : Node {
  TSType* type_annotation = nullptr;
};
// TSFunctionType or TSConstructorType.
struct TSFunctionType : Node {
  TSTypeParameterDeclaration* type_parameters = nullptr;
  FormalParameters* params = nullptr;
  TSTypeAnnotation* return_type = nullptr;
  bool abstract = false;  // `abstract new () => T`
};
struct TSTypeLiteral : Node {
  List<Node> members;
};  // signatures

enum class TypeOperator : uint8_t { Keyof, Unique, Readonly };
struct TSTypeOperator : Node {
  TypeOperator type_operator = TypeOperator::Keyof;
  TSType* type_annotation = nullptr;
};
struct TSIndexedAccessType : Node {
  TSType* object_type = nullptr;
  TSType* index_type = nullptr;
};

enum class MappedModifier : uint8_t { None, True, Plus, Minus };
struct TSMappedType : Node {
  TSTypeParameter* type_parameter = nullptr;  // `K in C`: name K, constraint C
  TSType* name_type = nullptr;                // `as N`
  TSType* type_annotation = nullptr;
  MappedModifier optional = MappedModifier::None;
  MappedModifier readonly = MappedModifier::None;
};
struct TSTypeQuery : Node {
  Node* expr_name = nullptr;  // IdentifierReference, TSQualifiedName or TSImportType
  TSTypeParameterInstantiation* type_arguments = nullptr;
};
struct TSImportType : Node {
  TSType* argument = nullptr;
  ObjectExpression* options = nullptr;
  Node* qualifier = nullptr;  // IdentifierName or TSQualifiedName
  TSTypeParameterInstantiation* type_arguments = nullptr;
};
struct TSTypePredicate : Node {
  Node* parameter_name = nullptr;  // IdentifierName or TSThisType
  bool asserts = false;
  TSTypeAnnotation* type_annotation = nullptr;  // null for `asserts x`
};

struct TSPropertySignature : Node {
  Node* key = nullptr;
  bool computed = false;
  bool optional = false;
  bool readonly = false;
  TSTypeAnnotation* type_annotation = nullptr;
};
struct TSMethodSignature : Node {
  Node* key = nullptr;
  bool computed = false;
  bool optional = false;
  MethodKind method_kind = MethodKind::Method;  // Method, Get or Set
  TSTypeParameterDeclaration* type_parameters = nullptr;
  FormalParameters* params = nullptr;
  TSTypeAnnotation* return_type = nullptr;
};
// TSCallSignatureDeclaration or TSConstructSignatureDeclaration.
struct TSCallSignatureDeclaration : Node {
  TSTypeParameterDeclaration* type_parameters = nullptr;
  FormalParameters* params = nullptr;
  TSTypeAnnotation* return_type = nullptr;
};

// Spans from "<" to ">".
struct TSTypeParameterDeclaration : Node {
  List<TSTypeParameter> params;
};
struct TSTypeParameter : Node {
  Identifier* name = nullptr;  // BindingIdentifier
  TSType* constraint = nullptr;
  TSType* default_type = nullptr;
  bool in = false;
  bool out = false;
  bool is_const = false;
};
struct TSTypeParameterInstantiation : Node {
  List<TSType> params;
};

// ---------------------------------------------------------------- casts

template <NodeKind... Kinds>
struct KindSet {
  static bool has(NodeKind k) { return ((k == Kinds) || ...); }
};

template <class T>
struct KindsOf;
#define KORVO_JS_KINDS_OF(record, ...) \
  template <>                          \
  struct KindsOf<record> : KindSet<__VA_ARGS__> {};
#define KORVO_JS_SINGLE(kind, record)
KORVO_JS_KINDS_OF(Identifier, NodeKind::IdentifierReference, NodeKind::BindingIdentifier, NodeKind::IdentifierName,
                  NodeKind::LabelIdentifier)
KORVO_JS_KINDS_OF(Function, NodeKind::FunctionDeclaration, NodeKind::FunctionExpression)
KORVO_JS_KINDS_OF(Class, NodeKind::ClassDeclaration, NodeKind::ClassExpression)
KORVO_JS_KINDS_OF(PropertyDefinition, NodeKind::PropertyDefinition, NodeKind::AccessorProperty)
KORVO_JS_KINDS_OF(TSHeritage, NodeKind::TSClassImplements, NodeKind::TSInterfaceHeritage)
KORVO_JS_KINDS_OF(TSFunctionType, NodeKind::TSFunctionType, NodeKind::TSConstructorType)
KORVO_JS_KINDS_OF(TSCallSignatureDeclaration, NodeKind::TSCallSignatureDeclaration,
                  NodeKind::TSConstructSignatureDeclaration)
#undef KORVO_JS_SINGLE

#define KORVO_JS_SINGLE_KIND(name) \
  template <>                      \
  struct KindsOf<name> : KindSet<NodeKind::name> {};
KORVO_JS_SINGLE_KIND(Program)
KORVO_JS_SINGLE_KIND(Hashbang) KORVO_JS_SINGLE_KIND(Directive) KORVO_JS_SINGLE_KIND(
    ExpressionStatement) KORVO_JS_SINGLE_KIND(BlockStatement) KORVO_JS_SINGLE_KIND(EmptyStatement)
    KORVO_JS_SINGLE_KIND(DebuggerStatement) KORVO_JS_SINGLE_KIND(WithStatement) KORVO_JS_SINGLE_KIND(
        ReturnStatement) KORVO_JS_SINGLE_KIND(LabeledStatement) KORVO_JS_SINGLE_KIND(BreakStatement)
        KORVO_JS_SINGLE_KIND(ContinueStatement) KORVO_JS_SINGLE_KIND(IfStatement) KORVO_JS_SINGLE_KIND(
            SwitchStatement) KORVO_JS_SINGLE_KIND(SwitchCase) KORVO_JS_SINGLE_KIND(ThrowStatement)
            KORVO_JS_SINGLE_KIND(TryStatement) KORVO_JS_SINGLE_KIND(CatchClause) KORVO_JS_SINGLE_KIND(
                CatchParameter) KORVO_JS_SINGLE_KIND(WhileStatement) KORVO_JS_SINGLE_KIND(DoWhileStatement)
                KORVO_JS_SINGLE_KIND(ForStatement) KORVO_JS_SINGLE_KIND(ForInStatement) KORVO_JS_SINGLE_KIND(
                    ForOfStatement) KORVO_JS_SINGLE_KIND(VariableDeclaration) KORVO_JS_SINGLE_KIND(VariableDeclarator)
                    KORVO_JS_SINGLE_KIND(ArrowFunctionExpression) KORVO_JS_SINGLE_KIND(
                        FormalParameters) KORVO_JS_SINGLE_KIND(FormalParameter) KORVO_JS_SINGLE_KIND(TSThisParameter)
                        KORVO_JS_SINGLE_KIND(FunctionBody) KORVO_JS_SINGLE_KIND(ClassBody) KORVO_JS_SINGLE_KIND(
                            MethodDefinition) KORVO_JS_SINGLE_KIND(StaticBlock) KORVO_JS_SINGLE_KIND(PrivateIdentifier) KORVO_JS_SINGLE_KIND(Decorator) KORVO_JS_SINGLE_KIND(TSIndexSignature) KORVO_JS_SINGLE_KIND(TSIndexSignatureName) KORVO_JS_SINGLE_KIND(ImportDeclaration) KORVO_JS_SINGLE_KIND(ImportSpecifier) KORVO_JS_SINGLE_KIND(ImportDefaultSpecifier) KORVO_JS_SINGLE_KIND(ImportNamespaceSpecifier) KORVO_JS_SINGLE_KIND(ImportAttribute) KORVO_JS_SINGLE_KIND(ExportNamedDeclaration) KORVO_JS_SINGLE_KIND(ExportSpecifier) KORVO_JS_SINGLE_KIND(ExportDefaultDeclaration) KORVO_JS_SINGLE_KIND(ExportAllDeclaration) KORVO_JS_SINGLE_KIND(TSExportAssignment) KORVO_JS_SINGLE_KIND(TSNamespaceExportDeclaration) KORVO_JS_SINGLE_KIND(TSImportEqualsDeclaration) KORVO_JS_SINGLE_KIND(TSExternalModuleReference) KORVO_JS_SINGLE_KIND(TSTypeAliasDeclaration) KORVO_JS_SINGLE_KIND(TSInterfaceDeclaration) KORVO_JS_SINGLE_KIND(TSInterfaceBody) KORVO_JS_SINGLE_KIND(TSEnumDeclaration) KORVO_JS_SINGLE_KIND(TSEnumMember) KORVO_JS_SINGLE_KIND(TSModuleDeclaration) KORVO_JS_SINGLE_KIND(TSModuleBlock) KORVO_JS_SINGLE_KIND(ThisExpression) KORVO_JS_SINGLE_KIND(Super) KORVO_JS_SINGLE_KIND(BooleanLiteral) KORVO_JS_SINGLE_KIND(NullLiteral) KORVO_JS_SINGLE_KIND(NumericLiteral) KORVO_JS_SINGLE_KIND(BigIntLiteral) KORVO_JS_SINGLE_KIND(StringLiteral) KORVO_JS_SINGLE_KIND(RegExpLiteral) KORVO_JS_SINGLE_KIND(TemplateLiteral) KORVO_JS_SINGLE_KIND(TemplateElement) KORVO_JS_SINGLE_KIND(ArrayExpression) KORVO_JS_SINGLE_KIND(Elision) KORVO_JS_SINGLE_KIND(ObjectExpression)
                            KORVO_JS_SINGLE_KIND(ObjectProperty) KORVO_JS_SINGLE_KIND(SpreadElement) KORVO_JS_SINGLE_KIND(TaggedTemplateExpression) KORVO_JS_SINGLE_KIND(StaticMemberExpression) KORVO_JS_SINGLE_KIND(ComputedMemberExpression) KORVO_JS_SINGLE_KIND(
                                PrivateFieldExpression) KORVO_JS_SINGLE_KIND(CallExpression) KORVO_JS_SINGLE_KIND(NewExpression) KORVO_JS_SINGLE_KIND(ImportExpression)
                                KORVO_JS_SINGLE_KIND(MetaProperty) KORVO_JS_SINGLE_KIND(ChainExpression) KORVO_JS_SINGLE_KIND(
                                    UpdateExpression) KORVO_JS_SINGLE_KIND(UnaryExpression) KORVO_JS_SINGLE_KIND(BinaryExpression)
                                    KORVO_JS_SINGLE_KIND(PrivateInExpression) KORVO_JS_SINGLE_KIND(LogicalExpression) KORVO_JS_SINGLE_KIND(ConditionalExpression) KORVO_JS_SINGLE_KIND(
                                        AssignmentExpression) KORVO_JS_SINGLE_KIND(SequenceExpression) KORVO_JS_SINGLE_KIND(ParenthesizedExpression)
                                        KORVO_JS_SINGLE_KIND(YieldExpression) KORVO_JS_SINGLE_KIND(
                                            AwaitExpression) KORVO_JS_SINGLE_KIND(TSAsExpression) KORVO_JS_SINGLE_KIND(TSSatisfiesExpression)
                                            KORVO_JS_SINGLE_KIND(TSNonNullExpression) KORVO_JS_SINGLE_KIND(
                                                TSTypeAssertion) KORVO_JS_SINGLE_KIND(TSInstantiationExpression) KORVO_JS_SINGLE_KIND(ObjectPattern)
                                                KORVO_JS_SINGLE_KIND(BindingProperty) KORVO_JS_SINGLE_KIND(ArrayPattern) KORVO_JS_SINGLE_KIND(AssignmentPattern) KORVO_JS_SINGLE_KIND(
                                                    RestElement) KORVO_JS_SINGLE_KIND(JSXElement) KORVO_JS_SINGLE_KIND(JSXOpeningElement) KORVO_JS_SINGLE_KIND(JSXClosingElement)
                                                    KORVO_JS_SINGLE_KIND(JSXFragment) KORVO_JS_SINGLE_KIND(JSXOpeningFragment) KORVO_JS_SINGLE_KIND(
                                                        JSXClosingFragment) KORVO_JS_SINGLE_KIND(JSXIdentifier) KORVO_JS_SINGLE_KIND(JSXNamespacedName)
                                                        KORVO_JS_SINGLE_KIND(JSXMemberExpression) KORVO_JS_SINGLE_KIND(
                                                            JSXAttribute) KORVO_JS_SINGLE_KIND(JSXSpreadAttribute)
                                                            KORVO_JS_SINGLE_KIND(JSXExpressionContainer) KORVO_JS_SINGLE_KIND(
                                                                JSXEmptyExpression) KORVO_JS_SINGLE_KIND(JSXText) KORVO_JS_SINGLE_KIND(JSXSpreadChild)
                                                                KORVO_JS_SINGLE_KIND(TSTypeAnnotation) KORVO_JS_SINGLE_KIND(TSKeywordType) KORVO_JS_SINGLE_KIND(
                                                                    TSThisType) KORVO_JS_SINGLE_KIND(TSTypeReference)
                                                                    KORVO_JS_SINGLE_KIND(TSQualifiedName) KORVO_JS_SINGLE_KIND(
                                                                        TSLiteralType) KORVO_JS_SINGLE_KIND(TSTemplateLiteralType)
                                                                        KORVO_JS_SINGLE_KIND(TSArrayType) KORVO_JS_SINGLE_KIND(
                                                                            TSTupleType) KORVO_JS_SINGLE_KIND(TSNamedTupleMember)
                                                                            KORVO_JS_SINGLE_KIND(TSOptionalType) KORVO_JS_SINGLE_KIND(
                                                                                TSRestType) KORVO_JS_SINGLE_KIND(TSUnionType)
                                                                                KORVO_JS_SINGLE_KIND(TSIntersectionType) KORVO_JS_SINGLE_KIND(
                                                                                    TSConditionalType) KORVO_JS_SINGLE_KIND(TSInferType)
                                                                                    KORVO_JS_SINGLE_KIND(TSParenthesizedType) KORVO_JS_SINGLE_KIND(
                                                                                        TSTypeLiteral) KORVO_JS_SINGLE_KIND(TSTypeOperator)
                                                                                        KORVO_JS_SINGLE_KIND(TSIndexedAccessType) KORVO_JS_SINGLE_KIND(
                                                                                            TSMappedType) KORVO_JS_SINGLE_KIND(TSTypeQuery)
                                                                                            KORVO_JS_SINGLE_KIND(TSImportType) KORVO_JS_SINGLE_KIND(
                                                                                                TSTypePredicate)
                                                                                                KORVO_JS_SINGLE_KIND(
                                                                                                    TSPropertySignature)
                                                                                                    KORVO_JS_SINGLE_KIND(
                                                                                                        TSMethodSignature)
                                                                                                        KORVO_JS_SINGLE_KIND(
                                                                                                            TSTypeParameterDeclaration)
                                                                                                            KORVO_JS_SINGLE_KIND(
                                                                                                                TSTypeParameter)
                                                                                                                KORVO_JS_SINGLE_KIND(
                                                                                                                    TSTypeParameterInstantiation)
#undef KORVO_JS_SINGLE_KIND
#undef KORVO_JS_KINDS_OF

    // `node` as a T when its kind is one of T's, else null (null stays null).
    template <class T>
    T* dyn_cast(Node* node) {
  return node && KindsOf<T>::has(node->kind) ? static_cast<T*>(node) : nullptr;
}
template <class T>
const T* dyn_cast(const Node* node) {
  return node && KindsOf<T>::has(node->kind) ? static_cast<const T*>(node) : nullptr;
}
// `node` as a T; the caller knows the kind.
template <class T>
T* cast(Node* node) {
  return static_cast<T*>(node);
}
template <class T>
const T* cast(const Node* node) {
  return static_cast<const T*>(node);
}

// The expression inside parentheses and the TypeScript wrappers `as`,
// `satisfies`, `!`, `<T>x` and instantiation expressions, unwrapped in a loop.
const Node* skip_parens_and_type_wrappers(const Node* node);
Node* skip_parens_and_type_wrappers(Node* node);

}  // namespace korvo::js
