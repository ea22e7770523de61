// The export analysis of a module that another file imports from: one pass over
// its top-level statements for the names it exports, re-exports and star
// sources, with the static value of each exported binding that has one.
#include "lib/extractor/cross_file.h"

#include <memory>

#include "lib/extractor/ast_util.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/pure_function_compile.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/value_tree.h"
#include "lib/shared/limits.h"

namespace korvo::extractor {
namespace {

using ImportTable = TextMap<ReexportTarget>;

// The syntax tree hands out string views, while the result tables own their strings; copying keeps
// ModuleExports independent of the program's lifetime.
std::string text_of(std::string_view text) { return std::string(text); }

// Every identifier a binding pattern binds, depth first, in source order.
template <class Fn>
void for_each_binding_identifier(const js::Node* pattern, uint32_t& depth, Fn&& fn) {
  // The guard works on the counter shared by the whole recursion. A pattern nested past the bound
  // is cut off there: its inner names are not reported, and the walk returns normally.
  DepthGuard guard(depth);
  if (!pattern || guard.exceeded()) return;
  switch (pattern->kind) {
    case js::NodeKind::BindingIdentifier: fn(*js::cast<js::Identifier>(pattern)); return;
    case js::NodeKind::ObjectPattern: {
      const auto* object = js::cast<js::ObjectPattern>(pattern);
      for (const js::Node* property : object->properties) {
        if (const auto* binding = js::dyn_cast<js::BindingProperty>(property)) {
          // Only the value is followed, since the key binds nothing. For `{ a, b: [c = 1, ...d] }`
          // the callback gets a, c and d, but not b.
          for_each_binding_identifier(binding->value, depth, fn);
        }
      }
      if (object->rest) for_each_binding_identifier(object->rest->argument, depth, fn);
      return;
    }
    case js::NodeKind::ArrayPattern: {
      const auto* array = js::cast<js::ArrayPattern>(pattern);
      for (const js::Node* element : array->elements) {
        // A hole, as in `[, x]`, binds nothing and may appear as a null entry or as an Elision
        // node, so both are skipped.
        if (element && element->kind != js::NodeKind::Elision) for_each_binding_identifier(element, depth, fn);
      }
      if (array->rest) for_each_binding_identifier(array->rest->argument, depth, fn);
      return;
    }
    case js::NodeKind::AssignmentPattern:
      // The right side is the default value, an expression that introduces no name.
      for_each_binding_identifier(js::cast<js::AssignmentPattern>(pattern)->left, depth, fn);
      return;
    case js::NodeKind::RestElement:
      for_each_binding_identifier(js::cast<js::RestElement>(pattern)->argument, depth, fn);
      return;
    default: return;
  }
}

// Maps each local import name to the module and the name it has there: `import { a as b } from
// "./m"` stores b with "./m" and "a". Namespace imports get no entry, so exporting one later falls
// through to the local lookup. Type-only imports are left out because they carry no runtime value.
ImportTable import_table_of(const js::Program& program) {
  ImportTable table;
  for (const js::Node* statement : program.body) {
    const auto* declaration = js::dyn_cast<js::ImportDeclaration>(statement);
    if (!declaration || declaration->type_only || !declaration->source) continue;
    const std::string_view source = declaration->source->value;
    for (const js::Node* specifier : declaration->specifiers) {
      if (const auto* named = js::dyn_cast<js::ImportSpecifier>(specifier)) {
        if (named->type_only || !named->local) continue;
        const std::optional<std::string_view> imported = module_export_name(named->imported);
        if (!imported) continue;
        table.insert_or_assign(named->local->name, ReexportTarget{text_of(source), text_of(*imported)});
      } else if (const auto* fallback = js::dyn_cast<js::ImportDefaultSpecifier>(specifier)) {
        // A default import is stored under the exported name "default", the same target that
        // `import { default as x }` produces.
        if (fallback->local) table.insert_or_assign(fallback->local->name, ReexportTarget{text_of(source), "default"});
      }
    }
  }
  return table;
}

// The name a non-variable declaration introduces; none for types, interfaces
// and ambient declarations.
std::optional<std::string_view> declared_name(const js::Node* declaration) {
  // The id is tested before use because it can be null. Classes, enums and namespaces yield a name
  // here but get no value in export_named, which goes on to compile functions only.
  switch (declaration->kind) {
    case js::NodeKind::FunctionDeclaration: {
      const auto* function = js::cast<js::Function>(declaration);
      if (function->declare || !function->id) return std::nullopt;
      return function->id->name;
    }
    case js::NodeKind::ClassDeclaration: {
      const auto* klass = js::cast<js::Class>(declaration);
      if (klass->declare || !klass->id) return std::nullopt;
      return klass->id->name;
    }
    case js::NodeKind::TSEnumDeclaration: {
      const auto* enumeration = js::cast<js::TSEnumDeclaration>(declaration);
      if (enumeration->declare || !enumeration->id) return std::nullopt;
      return enumeration->id->name;
    }
    case js::NodeKind::TSModuleDeclaration: {
      const auto* module = js::cast<js::TSModuleDeclaration>(declaration);
      if (module->declare) return std::nullopt;
      return module_export_name(module->id);
    }
    case js::NodeKind::TSImportEqualsDeclaration: {
      const auto* alias = js::cast<js::TSImportEqualsDeclaration>(declaration);
      if (!alias->id) return std::nullopt;
      return alias->id->name;
    }
    default: return std::nullopt;
  }
}

// `cva(...)` or `sva(...)` of the configured css module with a static definition.
std::optional<ExportValue> recipe_call_value(const js::Node* init, ScopeTables* tables,
                                             std::span<const MatchedImport> matched) {
  // Unwrapping both the initializer and the callee keeps wrapper expressions from hiding the call.
  const auto* call = js::dyn_cast<js::CallExpression>(unwrap_expression(init));
  if (!call) return std::nullopt;
  const auto* callee = js::dyn_cast<js::Identifier>(unwrap_expression(call->callee));
  // js::Identifier also covers binding identifiers, so the kind is checked to make sure that this
  // is a use of a name.
  if (!callee || callee->kind != js::NodeKind::IdentifierReference) return std::nullopt;
  const MatchedImport* recipe = nullptr;
  for (const MatchedImport& m : matched) {
    // The alias is compared with the text at the call and the name with the imported function.
    // After `import { cva as recipe }`, a call to `recipe(...)` matches, and the stored RecipeCall
    // carries "cva".
    if (m.category == MatchCategory::Css && m.alias == callee->name && (m.name == "cva" || m.name == "sva")) {
      recipe = &m;
      break;
    }
  }
  // A leading spread gives no single expression to evaluate as the definition. Arguments after the
  // first are not looked at.
  if (!recipe || call->arguments.empty() || call->arguments[0]->kind == js::NodeKind::SpreadElement) {
    return std::nullopt;
  }
  // A definition that cannot be evaluated yields no recipe value, and export_variables then tries
  // its other routes.
  std::optional<literal::LiteralValue> config = evaluate_in_scope(call->arguments[0], tables);
  if (!config) return std::nullopt;
  return ExportValue{ExportValue::RecipeCall{recipe->name, std::move(*config)}};
}

// Serves one program: run fills imports_, walks the statements into out_ and moves out_ away, so
// an object must not be run twice. The scope tables and the matched imports are borrowed and have
// to outlive it. The tables may be null; names, re-exports and star sources are still collected
// then, but values that need a symbol are left out.
class ExportAnalysis {
 public:
  ExportAnalysis(ScopeTables* tables, std::span<const MatchedImport> matched) : tables_(tables), matched_(matched) {}

  ModuleExports run(const js::Program& program) {
    // Has to come before the walk, because `export { x }` may stand above the import that provides
    // x.
    imports_ = import_table_of(program);
    for (const js::Node* statement : program.body) {
      switch (statement->kind) {
        case js::NodeKind::ExportAllDeclaration: export_all(*js::cast<js::ExportAllDeclaration>(statement)); break;
        // Only the name is recorded for a default export; no entry is added to the exports table.
        case js::NodeKind::ExportDefaultDeclaration: out_.exported_names.insert("default"); break;
        case js::NodeKind::ExportNamedDeclaration:
          export_named(*js::cast<js::ExportNamedDeclaration>(statement));
          break;
        default: break;
      }
    }
    // out_ is a member and not a local variable, so without the move the return would copy the
    // tables.
    return std::move(out_);
  }

 private:
  void export_all(const js::ExportAllDeclaration& declaration) {
    if (declaration.type_only || !declaration.source) return;
    // A bare `export * from "./m"` names nothing, so its source is kept for a later lookup.
    // `export * as ns from "./m"` adds just the name ns and no star source.
    if (!declaration.exported) {
      out_.star_sources.push_back(text_of(declaration.source->value));
    } else if (auto alias = module_export_name(declaration.exported)) {
      out_.exported_names.insert(text_of(*alias));
    }
  }

  void export_named(const js::ExportNamedDeclaration& declaration) {
    if (declaration.type_only) return;
    if (const js::Node* inner = declaration.declaration) {
      if (const auto* variables = js::dyn_cast<js::VariableDeclaration>(inner)) {
        if (!variables->declare) export_variables(*variables);
      } else if (auto name = declared_name(inner)) {
        // The name is recorded even when the function below cannot be compiled, so an importer can
        // tell an export without a static value from a name that is not exported.
        out_.exported_names.insert(text_of(*name));
        if (const auto* function = js::dyn_cast<js::Function>(inner)) export_function(*name, *function);
      }
    }
    for (const js::ExportSpecifier* specifier : declaration.specifiers) {
      // Skips single specifiers, so `export { type T, x }` still exports x.
      if (specifier->type_only) continue;
      const std::optional<std::string_view> exported = module_export_name(specifier->exported);
      const std::optional<std::string_view> local = module_export_name(specifier->local);
      if (!exported || !local) continue;
      out_.exported_names.insert(text_of(*exported));
      // The source is tested first, because with `export { a } from "./m"` the name a belongs to
      // the other module and must not be looked up here.
      if (declaration.source) {
        out_.reexports.insert_or_assign(text_of(*exported),
                                        ReexportTarget{text_of(declaration.source->value), text_of(*local)});
      } else if (auto it = imports_.find(*local); it != imports_.end()) {
        // Points straight at the original module. With `import { a as b } from "./m"; export { b
        // as c }`, c maps to "./m" and "a", and the local name b drops out.
        out_.reexports.insert_or_assign(text_of(*exported), it->second);
      } else {
        export_local(*exported, *local);
      }
    }
  }

  void export_variables(const js::VariableDeclaration& variables) {
    // Names are collected in a pass of their own that ignores initializers, so `export let x;` is
    // known as an export although the second loop finds no value for it.
    for (const js::VariableDeclarator* declarator : variables.declarations) {
      for_each_binding_identifier(declarator->id, depth_,
                                  [&](const js::Identifier& id) { out_.exported_names.insert(text_of(id.name)); });
    }
    for (const js::VariableDeclarator* declarator : variables.declarations) {
      if (!declarator->init || !declarator->id) continue;
      switch (declarator->id->kind) {
        case js::NodeKind::ObjectPattern:
        case js::NodeKind::ArrayPattern: export_pattern_bindings(declarator->id); break;
        case js::NodeKind::BindingIdentifier: {
          const std::string_view name = js::cast<js::Identifier>(declarator->id)->name;
          // The order decides the kind of value stored. A recipe call is tried first so that it
          // stays a RecipeCall with its function name, then the binding's value, and last a
          // compiled function. The first route that answers wins; if none does, only the name
          // remains.
          if (auto recipe = recipe_call_value(declarator->init, tables_, matched_)) {
            out_.exports.insert_or_assign(text_of(name), std::move(*recipe));
          } else if (auto value = export_binding_value(name)) {
            out_.exports.insert_or_assign(text_of(name), std::move(*value));
          } else if (auto function = function_value_of(declarator->init)) {
            out_.exports.insert_or_assign(text_of(name), std::move(*function));
          }
          break;
        }
        default: break;
      }
    }
  }

  // Each bound name is looked up through its own symbol, so from `const { a, b } = source` a can
  // get a value while b gets none. The recipe and function routes are not tried for patterns.
  void export_pattern_bindings(const js::Node* pattern) {
    for_each_binding_identifier(pattern, depth_, [&](const js::Identifier& id) {
      if (auto value = export_binding_value(id.name))
        out_.exports.insert_or_assign(text_of(id.name), std::move(*value));
    });
  }

  void export_function(std::string_view name, const js::Function& function) {
    if (auto value = compiled_function_of(function)) out_.exports.insert_or_assign(text_of(name), std::move(*value));
  }

  void export_local(std::string_view exported, std::string_view local) {
    // The lookup uses the local name and the result is stored under the exported one: `export { a
    // as b }` reads a and writes b.
    if (auto value = export_binding_value(local)) {
      out_.exports.insert_or_assign(text_of(exported), std::move(*value));
    } else if (auto function = symbol_function_of(local)) {
      out_.exports.insert_or_assign(text_of(exported), std::move(*function));
    }
  }

  // Returns nothing when there are no tables, so a caller that gets a symbol may dereference
  // tables_ without a further test.
  std::optional<uint32_t> root_symbol(std::string_view name) const {
    return tables_ ? tables_->root_binding(name) : std::nullopt;
  }

  // The value of the top-level binding `name`: its symbolic value when it
  // keeps a call still to be made, else its literal value, paired with the
  // evaluated tree when the two differ or the tree is not fully resolved.
  std::optional<ExportValue> export_binding_value(std::string_view name) {
    const std::optional<uint32_t> symbol = root_symbol(name);
    if (!symbol) return std::nullopt;
    ScopeTables& tables = *tables_;
    // Tried before the literal routes, since a binding that still holds a pending call has to keep
    // its symbolic form for the importer.
    if (std::optional<BindingValue> binding = resolve_symbol_value(tables, *symbol)) {
      return ExportValue{ExportValue::Symbol{std::make_shared<const BindingValue>(std::move(*binding))}};
    }
    std::optional<literal::LiteralValue> v = symbol_literal_value(tables, *symbol);
    // A value that is no object, array or conditional has no inner parts to differ or stay
    // unresolved, so the evaluated tree is not needed.
    if (v && !v->is_object() && !v->is_array() && !v->is_conditional()) return plain(std::move(*v));
    std::optional<EvalValue> e = symbol_eval_value(tables, *symbol);
    if (!e) {
      if (v) return plain(std::move(*v));
      return std::nullopt;
    }
    // Must be read before the next statement, which moves the tree out of e.
    const bool unresolved = has_unresolved_value(*e, false);
    std::optional<literal::LiteralValue> c = into_literal_value(std::move(*e));
    // The tree has no literal form here, so the result rests on v alone. If parts were unresolved,
    // v fills both halves of the pair, and the copy has to be made before v is moved.
    if (!c) {
      if (!v) return std::nullopt;
      if (!unresolved) return plain(std::move(*v));
      literal::LiteralValue evaluated = *v;
      return ExportValue{ExportValue::Pair{std::move(evaluated), std::move(v)}};
    }
    // One plain value is enough only if nothing is unresolved and both routes agree.
    if (v && !unresolved && literal::literal_value_eq(*v, *c)) return plain(std::move(*c));
    // v may be empty at this point. If the tree converts to `{ a: 1 }` and there is no literal
    // value, the pair holds that object and an empty second half.
    return ExportValue{ExportValue::Pair{std::move(*c), std::move(v)}};
  }

  static ExportValue plain(literal::LiteralValue value) { return ExportValue{ExportValue::Value{std::move(value)}}; }
  static ExportValue function_value(PureFunction function) {
    return ExportValue{ExportValue::Function{std::make_shared<const PureFunction>(std::move(function))}};
  }

  std::optional<ExportValue> function_value_of(const js::Node* init) {
    // Compiling a function needs the scope tables, so without them an exported function keeps its
    // name but has no value.
    if (!tables_) return std::nullopt;
    if (std::optional<PureFunction> f = compile_function_value(init, tables_)) return function_value(std::move(*f));
    return std::nullopt;
  }
  std::optional<ExportValue> compiled_function_of(const js::Function& function) {
    if (!tables_) return std::nullopt;
    if (std::optional<PureFunction> f = compile_function(function, tables_)) return function_value(std::move(*f));
    return std::nullopt;
  }
  std::optional<ExportValue> symbol_function_of(std::string_view local) {
    const std::optional<uint32_t> symbol = root_symbol(local);
    if (!symbol) return std::nullopt;
    // The compiled function is already shared, so its pointer goes straight into the export value,
    // unlike in function_value, which has to create one.
    std::shared_ptr<const PureFunction> f = symbol_pure_function(*tables_, *symbol);
    if (!f) return std::nullopt;
    return ExportValue{ExportValue::Function{std::move(f)}};
  }

  ScopeTables* tables_;
  std::span<const MatchedImport> matched_;
  ImportTable imports_;
  ModuleExports out_;
  // Passed by reference into for_each_binding_identifier, whose guard counts the nesting in it; it
  // has to start at zero for the bound to be right.
  uint32_t depth_ = 0;
};

}  // namespace

// Each call uses a fresh ExportAnalysis, so nothing carries over from one module to the next.
ModuleExports analyze_module_exports(const js::Program& program, ScopeTables* tables,
                                     std::span<const MatchedImport> matched) {
  return ExportAnalysis(tables, matched).run(program);
}

}  // namespace korvo::extractor
