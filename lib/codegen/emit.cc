/*
 * Turns a CodeModule into TypeScript, JavaScript or declaration text and queues the results as
 * generated files. push_module_files and print_module_outputs both go through outputs_of, which
 * makes either one TypeScript text or a JavaScript and declaration pair; print_module_for prints
 * the items first and then sets the imports above them. The expression, type and block printers
 * are recursive functions that take no output kind and write TypeScript, so Printer erases types
 * afterwards from const values, function bodies and raw text bound for JavaScript. A text that
 * fails to parse does not stop the printing: a line is added to the caller's problems list.
 */
#include "lib/codegen/emit.h"

#include <utility>

#include "lib/jsgen/declarations.h"
#include "lib/jsgen/quote.h"
#include "lib/jsgen/ts_erase.h"
#include "lib/shared/text.h"

namespace korvo::codegen {
namespace {

// Merges several lambdas into one callable, so std::visit picks the branch by the variant's held
// type. Unless a generic lambda is among them, an alternative with no matching branch fails to
// compile, which shows where a newly added node type needs a printer.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Deduces F from the constructor arguments, because the lambdas' own types cannot be written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// String literals, quoted keys and directives use double quotes, while module references are
// written in single quotes.
std::string dq(std::string_view text) { return jsgen::quote_js_string(text, '"'); }

// The settings of one print run, so the item printers need no long parameter lists. It borrows
// stem and problems, so both must outlive it; outputs_of and print_module build one as a temporary
// for a single call.
struct Printer {
  OutputKind kind;
  bool force;
  OutExtension extension;
  std::string_view stem;
  // May be null: messages are then dropped, but the text is still produced.
  std::vector<std::string>* problems;

  // Builds one line such as "css/css: its declarations cannot be written: <why>". The stem part is
  // left out when the caller gave none, as print_module and print_module_outputs do.
  void problem(std::string_view what, const std::string& why) const {
    if (problems == nullptr) return;
    std::string line;
    if (!stem.empty()) line.append(stem).append(": ");
    line.append(what).append(": ").append(why);
    problems->push_back(std::move(line));
  }

  // The wrapper tells erase_types what sort of fragment it gets: whole statements, a lone
  // expression or a function body. On failure the problem is recorded and whatever text came back
  // is still used, so callers cannot tell a failure from the result alone.
  std::string erase(const std::string& text, jsgen::EraseWrapper wrapper) const {
    jsgen::ErasedText erased = jsgen::erase_types(text, wrapper);
    if (!erased.ok()) problem("its TypeScript does not parse, so it has no JavaScript", erased.error);
    // A member of a local is not moved implicitly on return, so without the move the text would be
    // copied.
    return std::move(erased.text);
  }

  std::string reference(std::string_view source, bool type_only) const {
    return jsgen::quote_js_string(print_module_reference(source, type_only, kind, force, extension), '\'');
  }

  std::string exported(bool flag) const { return flag ? "export " : ""; }

  std::string type_params(const std::vector<std::string>& params) const {
    if (params.empty()) return {};
    std::string out = "<";
    for (size_t i = 0; i < params.size(); ++i) {
      if (i > 0) out += ", ";
      out += params[i];
    }
    return out + ">";
  }

  // Prints the item without its documentation, which with_doc puts on top. Every branch must
  // return std::string, since std::visit needs one common result type.
  std::string item(const CodeItem& item) const {
    std::string text =
        std::visit(Overloaded{
                       [&](const ConstItem& c) { return const_item(c); },
                       [&](const FunctionItem& f) { return function_item_text(f); },
                       [&](const InterfaceItem& i) { return interface_item(i); },
                       [&](const TypeAliasItem& t) { return type_alias_item(t); },
                       [&](const AssignmentItem& a) { return print_expr(a.target) + " = " + print_expr(a.value); },
                       [&](const ReExportItem& r) { return reexport_item(r); },
                       [&](const RawItem& r) {
                         // Raw text is taken to be TypeScript: it goes unchanged into the
                         // TypeScript and declaration outputs, and only JavaScript needs its types
                         // erased.
                         return kind == OutputKind::kJs ? erase(r.text, jsgen::EraseWrapper::kNone) : r.text;
                       },
                       [&](const TsSourceItem& s) { return ts_source_item(s); },
                   },
                   item.kind);
    return text;
  }

  // Returns a reference into the item, or to a static empty value for kinds without documentation.
  // The explicit return types matter: a lambda without one would return a copy, and the reference
  // handed back would dangle.
  static const std::optional<JsDoc>& doc_of(const CodeItem& item) {
    static const std::optional<JsDoc> kNone;
    return std::visit(Overloaded{
                          [](const ConstItem& c) -> const std::optional<JsDoc>& { return c.jsdoc; },
                          [](const FunctionItem& f) -> const std::optional<JsDoc>& { return f.jsdoc; },
                          [](const InterfaceItem& i) -> const std::optional<JsDoc>& { return i.jsdoc; },
                          [](const TypeAliasItem& t) -> const std::optional<JsDoc>& { return t.jsdoc; },
                          [](const auto&) -> const std::optional<JsDoc>& { return kNone; },
                      },
                      item.kind);
  }

  std::string with_doc(const CodeItem& item) const {
    // The parameter hides the method of the same name, so this-> is needed to call it.
    std::string text = this->item(item);
    const std::optional<JsDoc>& doc = doc_of(item);
    if (!doc) return text;
    return print_jsdoc(*doc) + "\n" + text;
  }

  // An exported const a of type string with value "x" gives export const a: string = "x" in
  // TypeScript, the same without ": string" in JavaScript, and export declare const a: string; in
  // declarations.
  std::string const_item(const ConstItem& c) const {
    std::string out = exported(c.exported);
    const std::string type_part = c.type ? ": " + print_ts_type(*c.type) : std::string();
    if (kind == OutputKind::kDts) {
      // In declarations the value is never printed; its presence only decides whether the word
      // declare appears.
      if (c.value) out += "declare ";
      return out + "const " + c.name + type_part + ";";
    }
    out += "const " + c.name;
    if (kind == OutputKind::kTs) out += type_part;
    if (c.value) {
      std::string value = print_expr(*c.value);
      // print_expr writes parameter types in arrows and functions, so the value can hold
      // TypeScript even though the const's own type was left off above.
      if (kind == OutputKind::kJs) value = erase(value, jsgen::EraseWrapper::kExpression);
      out += " = " + value;
    }
    return out;
  }

  std::string function_item_text(const FunctionItem& f) const {
    const std::string params = print_params(f.params, kind);
    const std::string ret = f.return_type ? ": " + print_ts_type(*f.return_type) : std::string();
    if (kind == OutputKind::kDts) {
      return exported(f.exported) + "declare function " + f.name + type_params(f.type_params) + "(" + params + ")" +
             ret + ";";
    }
    // A function without a body prints as an empty block, not as a bare signature.
    std::string body = f.body ? print_block_body(*f.body) : "{}";
    if (kind == OutputKind::kJs) {
      // Only the body needs erasing: print_params already left out the parameter types for
      // JavaScript, and the type parameters and return type are not added in this branch.
      body = erase(body, jsgen::EraseWrapper::kFunctionBody);
      return exported(f.exported) + "function " + f.name + "(" + params + ") " + body;
    }
    return exported(f.exported) + "function " + f.name + type_params(f.type_params) + "(" + params + ")" + ret + " " +
           body;
  }

  // Members are parted by line breaks alone, since print_type_member adds no semicolon or comma.
  // An interface without members stays on one line as {}.
  std::string interface_item(const InterfaceItem& i) const {
    std::string out = exported(i.exported) + "interface " + i.name + type_params(i.type_params);
    if (!i.extends.empty()) {
      out += " extends ";
      for (size_t k = 0; k < i.extends.size(); ++k) {
        if (k > 0) out += ", ";
        out += print_ts_type(i.extends[k]);
      }
    }
    if (i.members.empty()) return out + " {}";
    out += " {\n";
    for (size_t k = 0; k < i.members.size(); ++k) {
      if (k > 0) out += "\n";
      out += print_type_member(i.members[k]);
    }
    return out + "\n}";
  }

  // A top-level union is laid out with one member per line, unlike a nested union, which
  // print_ts_type keeps on one line with " | " between members.
  std::string type_alias_item(const TypeAliasItem& t) const {
    std::string out = exported(t.exported) + "type " + t.name + type_params(t.type_params) + " =";
    if (const auto* u = std::get_if<TypeUnion>(&t.type.node)) {
      for (const CodeType& member : u->members) {
        const std::string printed = print_ts_type(member);
        out += "\n  | ";
        size_t line_start = 0;
        bool first = true;
        // Re-indents a member that spans lines so that it sits under its bar. An object type
        // printed as "{", "  a: string", "}" comes out as "  | {", "      a: string", "    }". The
        // <= lets an empty text pass through once, and the break ends the loop after the last
        // line.
        while (line_start <= printed.size()) {
          size_t line_end = printed.find('\n', line_start);
          if (line_end == std::string::npos) line_end = printed.size();
          const std::string_view line(printed.data() + line_start, line_end - line_start);
          if (!first) out += "\n    ";
          out += line;
          first = false;
          if (line_end == printed.size()) break;
          line_start = line_end + 1;
        }
      }
      return out;
    }
    if (const auto* x = std::get_if<TypeIntersection>(&t.type.node)) {
      out += " ";
      for (size_t k = 0; k < x->members.size(); ++k) {
        if (k > 0) out += " & ";
        out += print_ts_type(x->members[k]);
      }
      return out;
    }
    return out + " " + print_ts_type(t.type) + ";";
  }

  // The word type is written only in TypeScript output; JavaScript and declarations get a plain
  // export. The typed flag still reaches reference(), where it keeps the JavaScript form free of
  // an added extension.
  std::string reexport_item(const ReExportItem& r) const {
    const bool typed = r.kind == ReExportKind::kTypeAll || r.kind == ReExportKind::kTypeNamed;
    const std::string keyword = typed && kind == OutputKind::kTs ? "export type " : "export ";
    const std::string from = " from " + reference(r.source, typed) + ";";
    if (r.kind == ReExportKind::kAll || r.kind == ReExportKind::kTypeAll) return keyword + "*" + from;
    std::string names;
    for (size_t k = 0; k < r.names.size(); ++k) {
      if (k > 0) names += ", ";
      names += r.names[k];
    }
    return keyword + "{ " + names + " }" + from;
  }

  std::string ts_source_item(const TsSourceItem& s) const {
    if (kind == OutputKind::kTs) return s.text;
    if (kind == OutputKind::kJs) return erase(s.text, jsgen::EraseWrapper::kNone);
    jsgen::Declarations declarations = jsgen::isolated_declarations(s.text);
    // One item can add several lines here. The declaration text is used even when errors came
    // back.
    for (const std::string& error : declarations.errors) problem("its declarations cannot be written", error);
    // Trailing blanks go so that print_module_for alone decides the spacing. An item that declares
    // nothing may end up empty, and print_module_for then skips it.
    return std::string(trim_end(declarations.text));
  }
};

// One printed import or item, kept with its kind because the spacing depends on which kinds stand
// next to each other.
struct Piece {
  std::string text;
  uint8_t kind = 0;  // 0 import, 1 re-export, 2 any other item
};

// Type-only items stay out of JavaScript and runtime-only items stay out of declarations.
// TypeScript takes both, as it is the only file written for the module.
bool receives(OutputKind kind, ItemVisibility visibility) {
  switch (kind) {
    case OutputKind::kTs: return true;
    case OutputKind::kJs: return visibility != ItemVisibility::kTypes;
    case OutputKind::kDts: return visibility != ItemVisibility::kRuntime;
  }
  return true;
}

// Items are printed before imports, though they come after them in the text, because pruning the
// imports of a declaration file needs the finished item texts.
std::string print_module_for(const CodeModule& module, const Printer& printer) {
  const OutputKind kind = printer.kind;
  std::vector<Piece> items;
  for (const CodeItem& item : module.items) {
    if (!receives(kind, item.visibility)) continue;
    const uint8_t piece_kind = std::holds_alternative<ReExportItem>(item.kind) ? 1 : 2;
    items.push_back(Piece{printer.with_doc(item), piece_kind});
  }
  const std::vector<CodeImport>* imports = &module.imports;
  // Declared outside the branch below because imports may point at it until the loop over the
  // imports ends.
  std::vector<CodeImport> pruned;
  if (kind == OutputKind::kDts) {
    bool any = false;
    std::vector<std::string> texts;
    texts.reserve(items.size());
    for (const Piece& piece : items) {
      any = any || !piece.text.empty();
      texts.push_back(piece.text);
    }
    // With no declarations left, the result is empty even if the module has imports, so
    // push_module_files writes no declaration file instead of one that holds only imports.
    if (!any) return {};
    pruned = prune_unused_imports(module.imports, texts);
    imports = &pruned;
  }
  std::vector<Piece> pieces;
  for (const CodeImport& import : *imports) {
    // TypeScript keeps every import, JavaScript only the value imports, and declarations only the
    // type-only ones that survived pruning.
    const bool wanted = kind == OutputKind::kTs || (kind == OutputKind::kJs ? !import.type_only : import.type_only);
    if (wanted) pieces.push_back(Piece{print_import(import, kind, printer.force, printer.extension), 0});
  }
  for (Piece& piece : items) pieces.push_back(std::move(piece));
  std::string out;
  bool first = true;
  uint8_t previous = 0;
  for (const Piece& piece : pieces) {
    if (kind == OutputKind::kDts && piece.text.empty()) continue;
    // Neighbouring imports, or neighbouring re-exports, sit on adjacent lines; everything else is
    // parted by a blank line. Two imports, a re-export and two consts are thus joined by one line
    // break, then by a blank line three times.
    if (!first) out += (piece.kind == previous && piece.kind != 2) ? "\n" : "\n\n";
    out += piece.text;
    previous = piece.kind;
    first = false;
  }
  return std::string(trim(out));
}

// Tests ASCII characters only, so a byte of a non-ASCII letter counts as a word boundary in
// contains_whole_word.
bool is_identifier_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
}

// Empty text stays empty, so a module without runtime code does not turn into a JavaScript file
// that holds nothing but the directive.
std::string with_directive(const CodeModule& module, std::string text) {
  if (!module.directive || text.empty()) return text;
  return dq(*module.directive) + ";\n\n" + text;
}

}  // namespace

std::string_view out_extension_text(OutExtension extension) { return config::out_extension_name(extension); }

// Matches the .mjs file only when import extensions are forced: css.mjs then goes with css.d.mts,
// and otherwise with css.d.ts.
std::string_view declaration_extension(OutExtension extension, bool force_import_extension) {
  return extension == OutExtension::kMjs && force_import_extension ? "d.mts" : "d.ts";
}

// Gives the module text alone, without the directive or ts_header that outputs_of adds. The
// problems pointer may be null.
std::string print_module(const CodeModule& module, OutputKind kind, bool force_import_extension, OutExtension extension,
                         std::vector<std::string>* problems) {
  return print_module_for(module, Printer{kind, force_import_extension, extension, {}, problems});
}

namespace {

// Fills either ts alone or both js and dts, and callers tell the two cases apart by whether ts is
// set. In the second case the module is printed twice into the same problems list, so one item can
// be reported for each output.
ModuleOutputs outputs_of(const CodeModule& module, OutExtension extension, bool force, std::string_view stem,
                         std::vector<std::string>* problems) {
  ModuleOutputs out;
  if (extension == OutExtension::kTs) {
    std::string text =
        with_directive(module, print_module_for(module, Printer{OutputKind::kTs, force, extension, stem, problems}));
    // Added after the directive, so the header ends up above it.
    if (module.ts_header) text = *module.ts_header + "\n" + text;
    out.ts = std::move(text);
    return out;
  }
  out.js = with_directive(module, print_module_for(module, Printer{OutputKind::kJs, force, extension, stem, problems}));
  // No directive here: it is put only into the TypeScript and JavaScript texts.
  out.dts = print_module_for(module, Printer{OutputKind::kDts, force, extension, stem, problems});
  return out;
}

}  // namespace

ModuleOutputs print_module_outputs(const CodeModule& module, OutExtension extension, bool force_import_extension,
                                   std::vector<std::string>* problems) {
  return outputs_of(module, extension, force_import_extension, {}, problems);
}

// Appends to out and leaves what it already holds. Each file gets its own copy of dependencies,
// and the JavaScript file comes before its declarations.
void push_module_files(ArtifactFiles& out, std::string_view stem, const CodeModule& module, OutExtension extension,
                       bool force_import_extension, ChangeKeySet dependencies) {
  ModuleOutputs outputs = outputs_of(module, extension, force_import_extension, stem, &out.problems);
  const std::string base(stem);
  // The TypeScript file is written even when its text is empty, unlike the JavaScript and
  // declaration files below.
  if (outputs.ts) {
    out.files.push_back(GeneratedFile{dependencies, base + ".ts", std::move(*outputs.ts)});
    return;
  }
  if (outputs.js && !outputs.js->empty()) {
    out.files.push_back(
        GeneratedFile{dependencies, base + "." + std::string(out_extension_text(extension)), std::move(*outputs.js)});
  }
  if (outputs.dts && !outputs.dts->empty()) {
    out.files.push_back(
        GeneratedFile{dependencies, base + "." + std::string(declaration_extension(extension, force_import_extension)),
                      std::move(*outputs.dts)});
  }
}

std::string print_module_reference(std::string_view source, bool type_only, OutputKind kind,
                                   bool force_import_extension, OutExtension extension) {
  // Only relative paths get an extension, so a package name such as "react" is returned as it is.
  // When forced, "../css" becomes "../css.ts" in TypeScript, and "../css.js" or "../css.mjs" in
  // JavaScript and declarations.
  if (!force_import_extension || source.empty() || source.front() != '.') return std::string(source);
  const std::string_view js_extension = extension == OutExtension::kMjs ? "mjs" : "js";
  switch (kind) {
    case OutputKind::kTs: return std::string(source) + ".ts";
    case OutputKind::kJs:
      if (type_only) return std::string(source);
      return std::string(source) + "." + std::string(js_extension);
    // Declarations name the JavaScript file, not the .d.ts; TypeScript finds the declarations that
    // lie beside it.
    case OutputKind::kDts: return std::string(source) + "." + std::string(js_extension);
  }
  return std::string(source);
}

std::string print_import(const CodeImport& import, OutputKind kind, bool force_import_extension,
                         OutExtension extension) {
  std::string out = import.type_only && kind != OutputKind::kJs ? "import type " : "import ";
  // A namespace import that stands alone must go without braces, as in import * as a from './b';
  // other lists are put inside them.
  if (import.names.size() == 1 && std::holds_alternative<ImportNamespace>(import.names.front())) {
    out += "* as " + std::get<ImportNamespace>(import.names.front()).local;
  } else {
    out += "{ ";
    for (size_t i = 0; i < import.names.size(); ++i) {
      if (i > 0) out += ", ";
      std::visit(Overloaded{
                     [&](const ImportNamed& n) { out += n.name; },
                     [&](const ImportAliased& a) { out += a.imported + " as " + a.local; },
                     [&](const ImportNamespace& n) { out += "* as " + n.local; },
                 },
                 import.names[i]);
    }
    out += " }";
  }
  out += " from ";
  out += jsgen::quote_js_string(
      print_module_reference(import.source, import.type_only, kind, force_import_extension, extension), '\'');
  out += ";";
  return out;
}

// Types are printed only outside JavaScript. The optional mark goes with them, because "?" after a
// parameter name is TypeScript syntax; an optional parameter without a type prints as its bare
// name.
std::string print_params(const std::vector<CodeParam>& params, OutputKind kind) {
  std::string out;
  for (size_t i = 0; i < params.size(); ++i) {
    if (i > 0) out += ", ";
    const CodeParam& param = params[i];
    out += param.name;
    if (kind != OutputKind::kJs && param.type) {
      if (param.optional) out += "?";
      out += ": " + print_ts_type(*param.type);
    }
  }
  return out;
}

namespace {

std::string prop_text(const ObjectProp& prop) {
  return std::visit(Overloaded{
                        [](const PropKeyValue& kv) { return kv.key + ": " + print_expr(kv.value); },
                        [](const PropShorthand& s) { return s.name; },
                        [](const PropSpread& s) { return "..." + s.text; },
                        [](const PropMethod& m) {
                          // Expression printers do not know the output kind, so parameter types
                          // are always written here and left for a later erase.
                          return m.name + "(" + print_params(m.params, OutputKind::kTs) + ") " +
                                 print_block_body(m.body);
                        },
                    },
                    prop.prop);
}

std::string jsx_attr_text(const JsxAttr& attr) {
  return std::visit(Overloaded{
                        [](const JsxFlag& f) { return f.name; },
                        [](const JsxExprAttr& e) { return e.name + "={" + print_expr(e.value) + "}"; },
                        [](const JsxSpreadAttr& s) { return "{..." + s.text + "}"; },
                    },
                    attr.attr);
}

// Puts the separator between elements only, so an empty list gives an empty string and callers add
// their own brackets.
template <class T, class F>
std::string join(const std::vector<T>& items, std::string_view separator, F&& each) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += each(items[i]);
  }
  return out;
}

}  // namespace

// Recurses through the tree. Text in raw nodes, names and spreads is copied as it stands, while
// ExprString is quoted. Branches that yield a fixed word wrap it in std::string because std::visit
// needs the same result type from all of them.
std::string print_expr(const CodeExpr& expr) {
  return std::visit(
      Overloaded{
          [](const ExprRaw& r) { return r.text; },
          [](const ExprString& s) { return dq(s.text); },
          [](const ExprBool& b) { return std::string(b.value ? "true" : "false"); },
          [](const ExprNull&) { return std::string("null"); },
          [](const ExprUndefined&) { return std::string("undefined"); },
          [](const ExprObject& o) {
            if (o.props.empty()) return std::string("{}");
            return "{ " + join(o.props, ", ", prop_text) + " }";
          },
          [](const ExprArray& a) { return "[" + join(a.elements, ", ", print_expr) + "]"; },
          [](const ExprCall& c) {
            // Child nodes are held by pointer and may be null. A missing callee or member object
            // prints as nothing, and a missing arrow body as undefined.
            return (c.callee ? print_expr(*c.callee) : std::string()) + "(" + join(c.args, ", ", print_expr) + ")";
          },
          [](const ExprMember& m) { return (m.object ? print_expr(*m.object) : std::string()) + "." + m.property; },
          [](const ExprArrow& a) {
            return "(" + print_params(a.params, OutputKind::kTs) + ") => " +
                   (a.body ? print_expr(*a.body) : "undefined");
          },
          [](const ExprFunction& f) {
            return "function" + (f.name ? " " + *f.name : std::string()) + "(" +
                   print_params(f.params, OutputKind::kTs) + ") " + print_block_body(f.body);
          },
          [](const ExprJsx& j) {
            const std::string tag =
                std::holds_alternative<std::string>(j.tag)
                    ? std::get<std::string>(j.tag)
                    : std::get<JsxMemberTag>(j.tag).object + "." + std::get<JsxMemberTag>(j.tag).property;
            std::string attrs = join(j.attrs, " ", jsx_attr_text);
            // The space belongs to the attributes, so a tag without them prints as <a> or <a />,
            // with no stray gap before the bracket.
            if (!attrs.empty()) attrs = " " + attrs;
            if (j.self_closing) return "<" + tag + attrs + " />";
            return "<" + tag + attrs + ">" + join(j.children, "", print_expr) + "</" + tag + ">";
          },
      },
      expr.node);
}

std::string print_ts_type(const CodeType& type) {
  return std::visit(
      Overloaded{
          [](const TypeRaw& r) { return r.text; },
          [](const TypeReference& r) {
            if (r.args.empty()) return r.name;
            return r.name + "<" + join(r.args, ", ", print_ts_type) + ">";
          },
          [](const TypeStringLiteral& s) { return dq(s.text); },
          [](const TypeBoolean&) { return std::string("boolean"); },
          [](const TypeNull&) { return std::string("null"); },
          [](const TypeUnknown&) { return std::string("unknown"); },
          [](const TypeVoid&) { return std::string("void"); },
          [](const TypeArray& a) { return "Array<" + (a.element ? print_ts_type(*a.element) : "unknown") + ">"; },
          [](const TypeUnion& u) { return join(u.members, " | ", print_ts_type); },
          [](const TypeIntersection& x) { return join(x.members, " & ", print_ts_type); },
          [](const TypeObject& o) {
            if (o.members.empty()) return std::string("{}");
            // Each member already starts with two spaces from print_type_member. A nested object
            // type is not shifted further, so its lines begin at the same depth as the outer
            // one's.
            return "{\n" + join(o.members, "\n", print_type_member) + "\n}";
          },
          [](const TypeMapped& m) {
            return "[" + m.key + " in " + (m.constraint ? print_ts_type(*m.constraint) : "string") + "]" +
                   (m.optional ? "?" : "") + ": " + (m.value ? print_ts_type(*m.value) : "unknown");
          },
          [](const TypeKeyof& k) { return "keyof " + (k.target ? print_ts_type(*k.target) : "unknown"); },
          [](const TypeFunction& f) {
            return "(" + print_params(f.params, OutputKind::kTs) + ") => " +
                   (f.return_type ? print_ts_type(*f.return_type) : "void");
          },
      },
      type.node);
}

// Statements are written one per line with no semicolon added. Each is indented as a whole, so a
// statement that spans lines, such as a nested function, moves two spaces deeper with every
// enclosing block.
std::string print_block_body(const CodeBlock& block) {
  if (block.statements.empty()) return "{}";
  std::string out = "{\n";
  for (size_t i = 0; i < block.statements.size(); ++i) {
    if (i > 0) out += "\n";
    const std::string text =
        std::visit(Overloaded{
                       [](const StmtConst& c) { return "const " + c.name + " = " + print_expr(c.value); },
                       [](const StmtDestructure& d) {
                         return "const [" + join(d.names, ", ", [](const std::string& n) { return n; }) +
                                "] = " + print_expr(d.value);
                       },
                       [](const StmtReturn& r) { return "return " + print_expr(r.value); },
                       [](const StmtExpr& e) { return print_expr(e.value); },
                       [](const StmtRaw& r) { return r.text; },
                   },
                   block.statements[i].stmt);
    out += indent_block(text);
  }
  return out + "\n}";
}

namespace {

// A documentation text on one line that cannot end its comment.
std::string doc_line(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A line break would start a comment line without its leading star, so it becomes a space;
    // "\r\n" becomes two.
    if (c == '\n' || c == '\r') {
      out.push_back(' ');
    } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
      out += "*\\";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string print_jsdoc(const JsDoc& doc) {
  std::string out = "/**";
  if (doc.description) out += "\n * " + doc_line(*doc.description);
  if (doc.deprecated) {
    // A deprecation without a reason still prints the tag, but with no trailing space after it.
    out += doc.deprecated->empty() ? "\n * @deprecated" : "\n * @deprecated " + doc_line(*doc.deprecated);
  }
  if (doc.default_value) out += "\n * @default " + doc_line(*doc.default_value);
  return out + "\n */";
}

// Yields the member already indented by two spaces, and callers join the results with line breaks.
// An optional key a of type string prints as "  a?: string".
std::string print_type_member(const CodeMember& member) {
  std::string key =
      std::visit(Overloaded{
                     [](const KeyPlain& k) { return k.text; },
                     [](const KeyQuoted& k) { return dq(k.text); },
                     [](const KeyMapped& k) { return "[" + k.name + " in " + print_ts_type(k.constraint) + "]"; },
                 },
                 member.key);
  std::string line = "  " + key + (member.optional ? "?" : "") + ": " + print_ts_type(member.type);
  if (!member.jsdoc) return line;
  // print_jsdoc starts at column zero, so it is shifted to line up with the member below it.
  return indent_block(print_jsdoc(*member.jsdoc)) + "\n" + line;
}

// Shifts each line by two spaces and leaves empty lines bare: "a\n\nb" becomes "  a\n\n  b". A
// final line break is dropped, because the loop stops once start reaches the end of the text.
std::string indent_block(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  size_t start = 0;
  bool first = true;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Removes the "\r" of a "\r\n" ending. The last line is left alone, since no line break
    // follows it there.
    if (!last && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!first) out.push_back('\n');
    if (!line.empty()) out.append("  ").append(line);
    first = false;
    start = end + 1;
  }
  return out;
}

// Tests whether word occurs with no identifier character on either side: css is found in "css.raw"
// but not in "cssVar" or "$css". After a rejected hit the search resumes one character later, so a
// later whole match is still found.
bool contains_whole_word(std::string_view text, std::string_view word) {
  if (word.empty()) return false;
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const bool before = at == 0 || !is_identifier_char(text[at - 1]);
    const size_t after_at = at + word.size();
    const bool after = after_at >= text.size() || !is_identifier_char(text[after_at]);
    if (before && after) return true;
  }
  return false;
}

// Keeps the names that occur in at least one text, in their original order, and drops an import
// left with none. It is a plain text search that also sees documentation comments, so a name
// mentioned only there is kept.
std::vector<CodeImport> prune_unused_imports(const std::vector<CodeImport>& imports,
                                             const std::vector<std::string>& texts) {
  std::vector<CodeImport> out;
  for (const CodeImport& import : imports) {
    CodeImport kept{{}, import.source, import.type_only};
    for (const CodeImportName& name : import.names) {
      // The search uses the name the module itself sees, since that is the one the printed items
      // refer to.
      const std::string_view local = import_local_name(name);
      for (const std::string& text : texts) {
        if (contains_whole_word(text, local)) {
          kept.names.push_back(name);
          break;
        }
      }
    }
    if (!kept.names.empty()) out.push_back(std::move(kept));
  }
  return out;
}

}  // namespace korvo::codegen
