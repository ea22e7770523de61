// The in-memory code model of one generated module: imports, a flat list of
// top-level items, and just enough expression, type and statement structure
// to print a TypeScript file, a JavaScript file and a declaration file from
// the same records. Larger hand-written code travels as raw text.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace korvo::codegen {

// An owned, deep-copied value that may be absent; it lets the records below
// hold themselves.
template <class T>
class Box {
 public:
  Box() = default;
  Box(T value) : ptr_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit, like a value
  Box(const Box& other) : ptr_(other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    if (this != &other) ptr_ = other.ptr_ ? std::make_unique<T>(*other.ptr_) : nullptr;
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;

  explicit operator bool() const { return ptr_ != nullptr; }
  const T& operator*() const { return *ptr_; }
  T& operator*() { return *ptr_; }
  const T* operator->() const { return ptr_.get(); }
  T* operator->() { return ptr_.get(); }
  const T* get() const { return ptr_.get(); }

 private:
  std::unique_ptr<T> ptr_;
};

// One of the kinds of `Variant` itself: asking whether the variant could be
// built from `T` would ask it again of Box, whose value converts implicitly.
template <class T, class Variant>
inline constexpr bool kIsKindOf = false;
template <class T, class... Kinds>
inline constexpr bool kIsKindOf<T, std::variant<Kinds...>> = (std::is_same_v<std::remove_cvref_t<T>, Kinds> || ...);
template <class T, class Variant>
concept is_kind_of = kIsKindOf<T, Variant>;

struct CodeExpr;
struct CodeType;
struct CodeStmt;

struct JsDoc {
  std::optional<std::string> description{};  // one line
  std::optional<std::string> deprecated{};   // present when deprecated; a non-empty text is the reason
  std::optional<std::string> default_value{};
};

// A bare name, or a whole binding or rest text ("...args") written by the builder.
struct CodeParam {
  std::string name;
  Box<CodeType> type;  // absent: untyped
  bool optional = false;
};

struct CodeBlock {
  std::vector<CodeStmt> statements;
};

// ---------------------------------------------------------------- expressions

struct ObjectProp;
struct JsxAttr;

struct ExprRaw {
  std::string text;
};  // printed as given
struct ExprString {
  std::string text;
};  // a double-quoted literal
struct ExprBool {
  bool value = false;
};
struct ExprNull {};
struct ExprUndefined {};
struct ExprObject {
  std::vector<ObjectProp> props;
};
struct ExprArray {
  std::vector<CodeExpr> elements;
};
struct ExprCall {
  Box<CodeExpr> callee;
  std::vector<CodeExpr> args;
};
struct ExprMember {
  Box<CodeExpr> object;
  std::string property;
};
struct ExprArrow {
  std::vector<CodeParam> params;
  Box<CodeExpr> body;
};  // expression body only
struct ExprFunction {
  std::optional<std::string> name;
  std::vector<CodeParam> params;
  CodeBlock body;
};
struct JsxMemberTag {
  std::string object;
  std::string property;
};
struct ExprJsx {
  std::variant<std::string, JsxMemberTag> tag;
  std::vector<JsxAttr> attrs;
  std::vector<CodeExpr> children;
  bool self_closing = false;
};

struct CodeExpr {
  using Node = std::variant<ExprRaw, ExprString, ExprBool, ExprNull, ExprUndefined, ExprObject, ExprArray, ExprCall,
                            ExprMember, ExprArrow, ExprFunction, ExprJsx>;
  Node node;

  // Defined below CodeMember: building the variant needs every kind complete.
  inline CodeExpr();
  template <class T>
  requires is_kind_of<T, Node>
  CodeExpr(T&& kind);  // NOLINT: implicit from any kind

  static inline CodeExpr raw(std::string text);
  static inline CodeExpr string(std::string text);
  static inline CodeExpr boolean(bool value);
  static inline CodeExpr null();
  static inline CodeExpr undefined();
  static inline CodeExpr call(CodeExpr callee, std::vector<CodeExpr> args);
  static inline CodeExpr member(CodeExpr object, std::string property);
};

struct PropKeyValue {
  std::string key;
  CodeExpr value;
};  // key printed as given
struct PropShorthand {
  std::string name;
};
struct PropSpread {
  std::string text;
};
struct PropMethod {
  std::string name;
  std::vector<CodeParam> params;
  CodeBlock body;
};
struct ObjectProp {
  std::variant<PropKeyValue, PropShorthand, PropSpread, PropMethod> prop;
};

struct JsxFlag {
  std::string name;
};
struct JsxExprAttr {
  std::string name;
  CodeExpr value;
};
struct JsxSpreadAttr {
  std::string text;
};
struct JsxAttr {
  std::variant<JsxFlag, JsxExprAttr, JsxSpreadAttr> attr;
};

// ---------------------------------------------------------------- statements

struct StmtConst {
  std::string name;
  CodeExpr value;
};
struct StmtDestructure {
  std::vector<std::string> names;
  CodeExpr value;
};
struct StmtReturn {
  CodeExpr value;
};
struct StmtExpr {
  CodeExpr value;
};
struct StmtRaw {
  std::string text;
};
struct CodeStmt {
  std::variant<StmtConst, StmtDestructure, StmtReturn, StmtExpr, StmtRaw> stmt;
};

// ---------------------------------------------------------------- types

struct CodeMember;

struct TypeRaw {
  std::string text;
};
struct TypeReference {
  std::string name;
  std::vector<CodeType> args;
};
struct TypeStringLiteral {
  std::string text;
};
struct TypeBoolean {};
struct TypeNull {};
struct TypeUnknown {};
struct TypeVoid {};
struct TypeArray {
  Box<CodeType> element;
};
struct TypeUnion {
  std::vector<CodeType> members;
};
struct TypeIntersection {
  std::vector<CodeType> members;
};
struct TypeObject {
  std::vector<CodeMember> members;
};
struct TypeMapped {
  std::string key;
  Box<CodeType> constraint;
  bool optional = false;
  Box<CodeType> value;
};
struct TypeKeyof {
  Box<CodeType> target;
};
struct TypeFunction {
  std::vector<CodeParam> params;
  Box<CodeType> return_type;
};

struct CodeType {
  using Node = std::variant<TypeRaw, TypeReference, TypeStringLiteral, TypeBoolean, TypeNull, TypeUnknown, TypeVoid,
                            TypeArray, TypeUnion, TypeIntersection, TypeObject, TypeMapped, TypeKeyof, TypeFunction>;
  Node node;

  inline CodeType();
  template <class T>
  requires is_kind_of<T, Node>
  CodeType(T&& kind);  // NOLINT: implicit from any kind

  static inline CodeType raw(std::string text);
  static inline CodeType reference(std::string name);
  static inline CodeType reference(std::string name, std::vector<CodeType> args);
  static inline CodeType string_literal(std::string text);
};

struct KeyPlain {
  std::string text;
};  // printed as given
struct KeyQuoted {
  std::string text;
};  // printed as a double-quoted literal
struct KeyMapped {
  std::string name;
  CodeType constraint;
};
using MemberKey = std::variant<KeyPlain, KeyQuoted, KeyMapped>;

struct CodeMember {
  std::optional<JsDoc> jsdoc;
  MemberKey key;
  bool optional = false;
  CodeType type;
};

inline CodeExpr::CodeExpr() : node(ExprUndefined{}) {}
template <class T>
requires is_kind_of<T, CodeExpr::Node>
CodeExpr::CodeExpr(T&& kind) : node(std::forward<T>(kind)) {}
inline CodeExpr CodeExpr::raw(std::string text) { return ExprRaw{std::move(text)}; }
inline CodeExpr CodeExpr::string(std::string text) { return ExprString{std::move(text)}; }
inline CodeExpr CodeExpr::boolean(bool value) { return ExprBool{value}; }
inline CodeExpr CodeExpr::null() { return ExprNull{}; }
inline CodeExpr CodeExpr::undefined() { return ExprUndefined{}; }
inline CodeExpr CodeExpr::call(CodeExpr callee, std::vector<CodeExpr> args) {
  return ExprCall{std::move(callee), std::move(args)};
}
inline CodeExpr CodeExpr::member(CodeExpr object, std::string property) {
  return ExprMember{std::move(object), std::move(property)};
}

inline CodeType::CodeType() : node(TypeUnknown{}) {}
template <class T>
requires is_kind_of<T, CodeType::Node>
CodeType::CodeType(T&& kind) : node(std::forward<T>(kind)) {}
inline CodeType CodeType::raw(std::string text) { return TypeRaw{std::move(text)}; }
inline CodeType CodeType::reference(std::string name) { return TypeReference{std::move(name), {}}; }
inline CodeType CodeType::reference(std::string name, std::vector<CodeType> args) {
  return TypeReference{std::move(name), std::move(args)};
}
inline CodeType CodeType::string_literal(std::string text) { return TypeStringLiteral{std::move(text)}; }

// ---------------------------------------------------------------- items

// Runtime: TypeScript and JavaScript; types: TypeScript and declarations;
// both: all three. The TypeScript text always receives every item.
enum class ItemVisibility : uint8_t { kRuntime, kTypes, kBoth };

struct ConstItem {
  std::string name;
  std::optional<JsDoc> jsdoc;
  Box<CodeType> type;
  Box<CodeExpr> value;
  bool exported = false;
};
struct FunctionItem {
  std::string name;
  std::optional<JsDoc> jsdoc;
  std::vector<std::string> type_params;  // each a whole type-parameter text
  std::vector<CodeParam> params;
  Box<CodeType> return_type;
  std::optional<CodeBlock> body;
  bool exported = false;
};
struct InterfaceItem {
  std::string name;
  std::optional<JsDoc> jsdoc;
  std::vector<std::string> type_params;
  std::vector<CodeType> extends;
  std::vector<CodeMember> members;
  bool exported = false;
};
struct TypeAliasItem {
  std::string name;
  std::optional<JsDoc> jsdoc;
  std::vector<std::string> type_params;
  CodeType type;
  bool exported = false;
};
// Printed as it stands in every output that receives it: no type syntax inside.
struct AssignmentItem {
  CodeExpr target;
  CodeExpr value;
};
enum class ReExportKind : uint8_t { kAll, kNamed, kTypeAll, kTypeNamed };
struct ReExportItem {
  ReExportKind kind = ReExportKind::kAll;
  std::vector<std::string> names;  // each printed as given ("a as b" included)
  std::string source;
};
// Valid as it stands in TypeScript and in declaration files; its JavaScript is
// its type erasure.
struct RawItem {
  std::string text;
};
// TypeScript implementation code: its JavaScript is its erasure, its
// declarations come from the isolated-declarations emitter.
struct TsSourceItem {
  std::string text;
};

struct CodeItem {
  using Kind = std::variant<ConstItem, FunctionItem, InterfaceItem, TypeAliasItem, AssignmentItem, ReExportItem,
                            RawItem, TsSourceItem>;
  ItemVisibility visibility = ItemVisibility::kBoth;
  Kind kind;

  static CodeItem raw(ItemVisibility visibility, std::string text) { return {visibility, RawItem{std::move(text)}}; }
  static CodeItem ts_source(ItemVisibility visibility, std::string text) {
    return {visibility, TsSourceItem{std::move(text)}};
  }
  static CodeItem reexport_all(std::string source) {
    return {ItemVisibility::kBoth, ReExportItem{ReExportKind::kAll, {}, std::move(source)}};
  }
  static CodeItem reexport(ItemVisibility visibility, ReExportKind kind, std::vector<std::string> names,
                           std::string source) {
    return {visibility, ReExportItem{kind, std::move(names), std::move(source)}};
  }
};

// ---------------------------------------------------------------- imports

struct ImportNamed {
  std::string name;
};
struct ImportAliased {
  std::string imported;
  std::string local;
};
struct ImportNamespace {
  std::string local;
};
using CodeImportName = std::variant<ImportNamed, ImportAliased, ImportNamespace>;

// The name the import binds in the module.
std::string_view import_local_name(const CodeImportName& name);

struct CodeImport {
  std::vector<CodeImportName> names;
  std::string source;  // relative sources begin with "."
  bool type_only = false;
};

struct CodeModule {
  std::vector<CodeImport> imports;
  std::vector<CodeItem> items;
  std::optional<std::string> directive;  // such as "use client"; never in declarations
  std::optional<std::string> ts_header;  // a line above everything, TypeScript output only
};

// ---------------------------------------------------------------- import builders

// Named entries in the order given; the type_ ones are type-only.
CodeImport type_import_list(const std::vector<std::string>& names, std::string source);
CodeImport named_import_list(const std::vector<std::string>& names, std::string source);

CodeImport type_import_1(std::string a, std::string source);
CodeImport type_import_2(std::string a, std::string b, std::string source);
CodeImport type_import_3(std::string a, std::string b, std::string c, std::string source);
CodeImport type_import_4(std::string a, std::string b, std::string c, std::string d, std::string source);
// Always from "./system".
CodeImport type_import_5(std::string a, std::string b, std::string c, std::string d, std::string e);
CodeImport named_import_1(std::string a, std::string source);
CodeImport named_import_2(std::string a, std::string b, std::string source);
CodeImport named_import_3(std::string a, std::string b, std::string c, std::string source);
CodeImport named_import_5(std::string a, std::string b, std::string c, std::string d, std::string e,
                          std::string source);
// Always from "./helper".
CodeImport named_import_6(std::string a, std::string b, std::string c, std::string d, std::string e, std::string f);
CodeImport named_import_7(std::string a, std::string b, std::string c, std::string d, std::string e, std::string f,
                          std::string g, std::string source);

// ---------------------------------------------------------------- item builders

// An exported function of one raw body statement, each parameter a name and a type text.
struct ParamSpec {
  std::string name;
  std::string type;
  bool optional = false;
};
FunctionItem function_item(std::string name, const std::vector<ParamSpec>& params,
                           std::optional<std::string> return_type, std::string body, bool exported = true);
CodeItem exported_function_item(std::string name, const std::vector<ParamSpec>& params, std::string return_type,
                                std::string body);
// The same, in the runtime outputs only.
CodeItem raw_function_item(std::string name, const std::vector<ParamSpec>& params, std::string return_type,
                           std::string body);

// An exported constant of a raw type and a raw value.
CodeItem exported_const_item(std::string name, std::string type, std::string value,
                             ItemVisibility visibility = ItemVisibility::kBoth);

// A module whose only item re-exports everything from `source`.
CodeModule reexport_all_module(std::string source);

}  // namespace korvo::codegen
