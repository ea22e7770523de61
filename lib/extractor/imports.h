// The import declarations of one parsed module as flat records: which module
// each names, which bindings it introduces, whether it is type-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/shared/diagnostic.h"

namespace korvo::js {
struct Node;
struct Program;
}

namespace korvo::extractor {

enum class ImportKind : uint8_t {
  SideEffect = 0,    // `import "x"`, `require("x")`, `import("x")`
  Value = 1,         // a declaration with a specifier list (an empty one too), a named re-export, `export * as`
  StarReexport = 2,  // `export * from "x"`; JavaScript sees it as "sideEffect"
};

enum class ImportSpecifierKind : uint8_t { Named = 0, Default = 1, Namespace = 2 };

// "sideEffect" or "value" (a star re-export shows as "sideEffect").
std::string_view import_kind_name(ImportKind kind);
// "named", "default" or "namespace".
std::string_view import_specifier_kind_name(ImportSpecifierKind kind);

struct ImportSpecifier {
  std::string imported;  // the written name, "default" or "*"
  std::string local;
  Span span;
  bool type_only = false;
  ImportSpecifierKind kind = ImportSpecifierKind::Named;
  bool operator==(const ImportSpecifier&) const = default;
};

// What one specifier of an import declaration binds, viewing the tree's text.
struct ImportSpecifierView {
  std::string_view imported;  // the written name, "default" or "*"
  std::string_view local;
  bool type_only = false;
  ImportSpecifierKind kind = ImportSpecifierKind::Named;
};
// None for a node that is no import specifier.
std::optional<ImportSpecifierView> import_specifier_view(const js::Node* specifier);

struct ImportRecord {
  std::string module;  // the specifier exactly as written
  std::vector<ImportSpecifier> specifiers;
  Span span;
  bool type_only = false;
  ImportKind kind = ImportKind::SideEffect;
  bool operator==(const ImportRecord&) const = default;
};

struct ImportScanOptions {
  bool include_reexports = false;       // named and star re-exports count as imports
  bool include_raw_references = false;  // so do `require("x")` and `import("x")`
};

// The records of the top-level statements in order; then the raw references
// of the whole program in walk order.
std::vector<ImportRecord> collect_imports(const js::Program& program, ImportScanOptions options = {});

}  // namespace korvo::extractor
