// The side results that the scope tables collect while a file is evaluated and
// hand to the extraction result: dependencies, failed imports, bindings of
// style calls, cross-file recipe calls and token references.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lib/extractor/expr_shape.h"
#include "lib/literal/literal_value.h"

namespace korvo::extractor {

// A file that a cross-file lookup depended on; no hash when it could not be read.
struct FileDependency {
  std::optional<uint64_t> content_hash;
  std::string path;
  bool operator==(const FileDependency&) const = default;
};

struct UnresolvedImport {
  std::string importer;
  std::string specifier;
  bool operator==(const UnresolvedImport&) const = default;
};

struct BindingCall {
  std::vector<std::optional<ExprShape>> args;  // none for a spread argument
  uint32_t start = 0;
  uint32_t end = 0;
  bool statement_start = false;
};

enum class BindingDeclarationKind : uint8_t { Const = 0, Let = 1, Var = 2 };

// How a variable that holds an extracted style call is used in the file.
struct CallBinding {
  std::string name;
  std::vector<BindingCall> calls;      // `name(...)`, by call start
  std::vector<BindingCall> raw_calls;  // `name.raw(...)`, by call start
  uint32_t start = 0;                  // the span of the style call the variable holds
  uint32_t end = 0;
  bool raw_accessed = false;
  bool opaque_use = false;
  bool non_call_use = false;
  BindingDeclarationKind declaration_kind = BindingDeclarationKind::Const;
};

// A call of a recipe that another file defines.
struct ImportedRecipeCall {
  std::string kind;  // "cva" or "sva"
  literal::LiteralValue config;
  literal::LiteralValue selection;
};

// The result of `recipe.raw(...)` on a recipe that another file defines.
struct RawRecipeResult {
  literal::LiteralValue value;
};

struct ScopeRecipeCall {
  std::variant<ImportedRecipeCall, RawRecipeResult> payload;
  uint32_t start = 0;
  uint32_t end = 0;
  bool statement_start = false;
};

// One `token()` or `token.var()` call.
struct TokenReference {
  std::string path;
  std::optional<std::string> value;  // none when nothing resolved
  uint32_t start = 0;
  uint32_t end = 0;
  bool is_var = false;    // the value is a CSS variable reference
  bool var_form = false;  // a `token.var()` call
  bool operator==(const TokenReference&) const = default;
};

}  // namespace korvo::extractor
