/*
 * Turns a program's import and re-export statements and, on request, its `require` and `import()`
 * calls into ImportRecord values. collect_imports walks the top-level statements and hands each to
 * the helper for its form; a helper that returns nullopt leaves no record. Raw references are
 * gathered afterwards in a second walk over the program's nodes, so they follow the statement
 * records whatever their place in the source. Records copy their text into strings, while
 * import_specifier_view returns views that borrow from the tree.
 */
#include "lib/extractor/imports.h"

#include "lib/extractor/ast_util.h"

namespace korvo::extractor {
namespace {

// A declaration always yields a record, type-only ones included; a null source gives an empty
// module name.
ImportRecord declaration_record(const js::ImportDeclaration& decl) {
  ImportRecord record;
  record.module = std::string(decl.source ? decl.source->value : std::string_view());
  record.span = span_of(&decl);
  record.type_only = decl.type_only;
  // The flag decides, not the length of the list: `import {} from "x"` is Value, `import "x"` is
  // SideEffect.
  record.kind = decl.has_specifiers ? ImportKind::Value : ImportKind::SideEffect;
  record.specifiers.reserve(decl.specifiers.size());
  for (const js::Node* node : decl.specifiers) {
    const std::optional<ImportSpecifierView> view = import_specifier_view(node);
    if (!view) continue;
    record.specifiers.push_back(ImportSpecifier{std::string(view->imported), std::string(view->local), span_of(node),
                                                view->type_only, view->kind});
  }
  return record;
}

std::optional<ImportRecord> star_reexport_record(const js::ExportAllDeclaration& decl) {
  // A type-only star re-export is dropped, whereas declaration_record keeps a type-only import and
  // flags it.
  if (decl.type_only || !decl.source) return std::nullopt;
  ImportRecord record;
  record.module = std::string(decl.source->value);
  record.span = span_of(&decl);
  if (!decl.exported) {
    record.kind = ImportKind::StarReexport;
    return record;
  }
  record.kind = ImportKind::Value;
  record.specifiers.push_back(ImportSpecifier{"*", std::string(module_export_name(decl.exported).value_or("")),
                                              record.span, false, ImportSpecifierKind::Namespace});
  return record;
}

std::optional<ImportRecord> named_reexport_record(const js::ExportNamedDeclaration& decl) {
  // `export { local }` names no module, so it stops here too.
  if (decl.type_only || !decl.source) return std::nullopt;
  ImportRecord record;
  record.module = std::string(decl.source->value);
  record.span = span_of(&decl);
  record.kind = ImportKind::Value;
  for (const js::ExportSpecifier* spec : decl.specifiers) {
    if (spec->type_only) continue;
    ImportSpecifier out;
    out.imported = std::string(module_export_name(spec->local).value_or(""));
    out.local = std::string(module_export_name(spec->exported).value_or(""));
    out.span = span_of(spec);
    // The kind follows the imported side: `default as Button` is Default, while `x as default` is
    // Named.
    out.kind = out.imported == "default" ? ImportSpecifierKind::Default : ImportSpecifierKind::Named;
    record.specifiers.push_back(std::move(out));
  }
  // Nothing is left when each specifier was type-only, as in `export { type A } from "./t"`, or
  // when the list was empty; neither makes a record.
  if (record.specifiers.empty()) return std::nullopt;
  return record;
}

// The text of a string literal, or of a template literal without substitutions.
std::optional<std::string_view> static_module_text(const js::Node* node) {
  if (const auto* str = js::dyn_cast<js::StringLiteral>(node)) return str->value;
  if (const auto* tpl = js::dyn_cast<js::TemplateLiteral>(node)) {
    // Cooked text has its escapes resolved; a template that lacks it has no string value to use as
    // a module name.
    if (tpl->expressions.empty() && tpl->quasis.size() == 1 && tpl->quasis[0]->has_cooked)
      return tpl->quasis[0]->cooked;
  }
  return std::nullopt;
}

void collect_raw_references(const js::Program& program, std::vector<ImportRecord>& out) {
  // The program's nodes are in depth-first source order already.
  for (const js::Node* node : program.nodes) {
    std::optional<std::string_view> module;
    if (const auto* call = js::dyn_cast<js::CallExpression>(node)) {
      const auto* callee = js::dyn_cast<js::Identifier>(call->callee);
      // The callee must be a plain identifier, so `a.require("x")` is passed over. The check for
      // arguments has to come before the first one is read below.
      if (!callee || callee->kind != js::NodeKind::IdentifierReference || callee->name != "require" ||
          call->arguments.empty())
        continue;
      module = static_module_text(call->arguments[0]);
    } else if (const auto* import = js::dyn_cast<js::ImportExpression>(node)) {
      module = static_module_text(import->source);
    }
    // Still empty for other kinds of node and for a computed module name such as `require(name)`.
    if (!module) continue;
    ImportRecord record;
    record.module = std::string(*module);
    record.span = span_of(node);
    record.kind = ImportKind::SideEffect;
    out.push_back(std::move(record));
  }
}

}  // namespace

std::optional<ImportSpecifierView> import_specifier_view(const js::Node* specifier) {
  // A specifier without a local identifier gets an empty name instead of a null dereference.
  auto local_of = [](const js::Identifier* local) { return local ? local->name : std::string_view(); };
  if (const auto* named = js::dyn_cast<js::ImportSpecifier>(specifier)) {
    return ImportSpecifierView{module_export_name(named->imported).value_or(""), local_of(named->local),
                               named->type_only, ImportSpecifierKind::Named};
  }
  if (const auto* def = js::dyn_cast<js::ImportDefaultSpecifier>(specifier)) {
    return ImportSpecifierView{"default", local_of(def->local), false, ImportSpecifierKind::Default};
  }
  if (const auto* ns = js::dyn_cast<js::ImportNamespaceSpecifier>(specifier)) {
    return ImportSpecifierView{"*", local_of(ns->local), false, ImportSpecifierKind::Namespace};
  }
  return std::nullopt;
}

std::vector<ImportRecord> collect_imports(const js::Program& program, ImportScanOptions options) {
  std::vector<ImportRecord> out;
  // Room for every import up front: a record moved on growth moves all its strings.
  size_t imports = 0;
  // Each comparison adds 0 or 1. Re-exports and raw references are not counted, so the vector may
  // still grow when those are asked for.
  for (const js::Node* statement : program.body) imports += js::dyn_cast<js::ImportDeclaration>(statement) != nullptr;
  out.reserve(imports);
  for (const js::Node* statement : program.body) {
    if (const auto* decl = js::dyn_cast<js::ImportDeclaration>(statement)) {
      out.push_back(declaration_record(*decl));
    } else if (!options.include_reexports) {
      continue;
    } else if (const auto* all = js::dyn_cast<js::ExportAllDeclaration>(statement)) {
      if (auto record = star_reexport_record(*all)) out.push_back(std::move(*record));
    } else if (const auto* named = js::dyn_cast<js::ExportNamedDeclaration>(statement)) {
      if (auto record = named_reexport_record(*named)) out.push_back(std::move(*record));
    }
  }
  if (options.include_raw_references) collect_raw_references(program, out);
  return out;
}

}  // namespace korvo::extractor
