/*
 * Implements the builders that turn plain strings into import, function, constant and re-export
 * records. The import builders with a fixed number of names pass pointers to their own parameters
 * to import_of, while the list builders go through import_list. The item builders wrap type, value
 * and body texts as raw nodes and choose which outputs receive the item. Nothing here parses or
 * checks the texts; they are stored as given.
 */
#include "lib/codegen/code_model.h"

namespace korvo::codegen {

// The view points into the given record, so it is valid only while that record lives unchanged. An
// import of "a" under the local name "b" yields "b".
std::string_view import_local_name(const CodeImportName& name) {
  if (const auto* named = std::get_if<ImportNamed>(&name)) return named->name;
  if (const auto* aliased = std::get_if<ImportAliased>(&name)) return aliased->local;
  // The namespace form is the one kind left at this point. A new kind added to the variant would
  // make this get throw until it has its own branch.
  return std::get<ImportNamespace>(name).local;
}

namespace {

// Takes pointers because the elements of an initializer_list are const and could not be moved out.
// The strings pointed to are left in a moved-from state, so callers pass their own by-value
// parameters.
CodeImport import_of(std::initializer_list<std::string*> names, std::string source, bool type_only) {
  CodeImport out;
  out.names.reserve(names.size());
  for (std::string* name : names) out.names.emplace_back(ImportNamed{std::move(*name)});
  out.source = std::move(source);
  out.type_only = type_only;
  return out;
}

// Copies the names, since the vector stays with the caller. Order and duplicates are kept, and an
// empty vector gives an import without names.
CodeImport import_list(const std::vector<std::string>& names, std::string source, bool type_only) {
  CodeImport out;
  out.names.reserve(names.size());
  for (const std::string& name : names) out.names.emplace_back(ImportNamed{name});
  out.source = std::move(source);
  out.type_only = type_only;
  return out;
}

}  // namespace

CodeImport type_import_list(const std::vector<std::string>& names, std::string source) {
  return import_list(names, std::move(source), true);
}
CodeImport named_import_list(const std::vector<std::string>& names, std::string source) {
  return import_list(names, std::move(source), false);
}

CodeImport type_import_1(std::string a, std::string source) { return import_of({&a}, std::move(source), true); }
CodeImport type_import_2(std::string a, std::string b, std::string source) {
  return import_of({&a, &b}, std::move(source), true);
}
CodeImport type_import_3(std::string a, std::string b, std::string c, std::string source) {
  return import_of({&a, &b, &c}, std::move(source), true);
}
CodeImport type_import_4(std::string a, std::string b, std::string c, std::string d, std::string source) {
  return import_of({&a, &b, &c, &d}, std::move(source), true);
}
// Here e is a fifth imported name, not the source: a path passed last would be recorded as a name.
CodeImport type_import_5(std::string a, std::string b, std::string c, std::string d, std::string e) {
  return import_of({&a, &b, &c, &d, &e}, "./system", true);
}
CodeImport named_import_1(std::string a, std::string source) { return import_of({&a}, std::move(source), false); }
CodeImport named_import_2(std::string a, std::string b, std::string source) {
  return import_of({&a, &b}, std::move(source), false);
}
CodeImport named_import_3(std::string a, std::string b, std::string c, std::string source) {
  return import_of({&a, &b, &c}, std::move(source), false);
}
CodeImport named_import_5(std::string a, std::string b, std::string c, std::string d, std::string e,
                          std::string source) {
  return import_of({&a, &b, &c, &d, &e}, std::move(source), false);
}
// As with type_import_5, the last argument is a name and the source is fixed.
CodeImport named_import_6(std::string a, std::string b, std::string c, std::string d, std::string e, std::string f) {
  return import_of({&a, &b, &c, &d, &e, &f}, "./helper", false);
}
CodeImport named_import_7(std::string a, std::string b, std::string c, std::string d, std::string e, std::string f,
                          std::string g, std::string source) {
  return import_of({&a, &b, &c, &d, &e, &f, &g}, std::move(source), false);
}

FunctionItem function_item(std::string name, const std::vector<ParamSpec>& params,
                           std::optional<std::string> return_type, std::string body, bool exported) {
  FunctionItem item;
  item.name = std::move(name);
  for (const ParamSpec& param : params) {
    // The type is present even when its text is empty; an untyped parameter needs an empty Box,
    // which this builder does not produce.
    item.params.push_back(CodeParam{param.name, CodeType::raw(param.type), param.optional});
  }
  // Without a return type the Box stays empty, which is different from a raw type with empty text.
  if (return_type) item.return_type = CodeType::raw(std::move(*return_type));
  // The body is one raw statement however many lines it has.
  item.body = CodeBlock{{CodeStmt{StmtRaw{std::move(body)}}}};
  item.exported = exported;
  return item;
}

CodeItem exported_function_item(std::string name, const std::vector<ParamSpec>& params, std::string return_type,
                                std::string body) {
  return {ItemVisibility::kBoth, function_item(std::move(name), params, std::move(return_type), std::move(body))};
}

// The item is still marked as exported, but runtime visibility keeps it out of the declaration
// output.
CodeItem raw_function_item(std::string name, const std::vector<ParamSpec>& params, std::string return_type,
                           std::string body) {
  return {ItemVisibility::kRuntime, function_item(std::move(name), params, std::move(return_type), std::move(body))};
}

// The value is raw expression text, so a string constant must bring its own quotes: "a" with them
// is a literal, a without them is an identifier.
CodeItem exported_const_item(std::string name, std::string type, std::string value, ItemVisibility visibility) {
  ConstItem item;
  item.name = std::move(name);
  item.type = CodeType::raw(std::move(type));
  item.value = CodeExpr::raw(std::move(value));
  item.exported = true;
  return {visibility, std::move(item)};
}

// The re-export has visibility kBoth, so it reaches the TypeScript, JavaScript and declaration
// outputs.
CodeModule reexport_all_module(std::string source) {
  CodeModule module;
  module.items.push_back(CodeItem::reexport_all(std::move(source)));
  return module;
}

}  // namespace korvo::codegen
