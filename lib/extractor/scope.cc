/*
 * Works out what the bindings of one source file are worth before the program runs: as a literal,
 * as a tree with uncertain parts, as a compiled pure function, or as a value built on raw pattern
 * calls. A question about a symbol goes through a cache to a compute function, which picks by
 * declaration and may ask about further symbols; imports go on to the cross-file host. Nesting
 * guards bound the recursion, and a budget bounds the copying of literals and trees. Meanwhile the
 * tables gather dependencies, unresolved imports, recipe calls and diagnostics, which the take
 * functions hand over and empty.
 */
#include "lib/extractor/scope.h"

#include <algorithm>
#include <new>
#include <utility>

#include "lib/extractor/arg_shapes.h"
#include "lib/extractor/cross_file.h"
#include "lib/extractor/cross_file_state.h"
#include "lib/extractor/destructure.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/nesting.h"
#include "lib/extractor/property_sites.h"
#include "lib/extractor/pure_function_compile.h"
#include "lib/extractor/value_tree.h"
#include "lib/shared/limits.h"
#include "lib/shared/thread_keep.h"

namespace korvo::extractor {
namespace {

using js::NodeKind;
using literal::LiteralValue;
using literal::Tristate;

// Prefers the binding node and falls back on the symbol's own span when it has none.
Span binding_span(const js::Symbol& s) { return s.binding ? span_of(s.binding) : Span{s.span.start, s.span.end}; }

// True only for a plain name, as in `const a = 1`. For `const { a } = x` it is false, and callers
// have to walk the pattern instead.
bool binds_symbol(const js::Node* pattern, uint32_t symbol) {
  const auto* id = js::dyn_cast<js::Identifier>(pattern);
  return id && id->kind == NodeKind::BindingIdentifier && id->semantic_id == symbol;
}

// Cached values deeper than the nesting bound would make every later copy
// and walk of them deep too; such a symbol counts as unknown.
bool too_deep(const EvalValue& v) { return eval_value_deeper_than(v, kMaxNestingDepth); }

// What a copy of a cached value costs of the file's value budget.
uint64_t units_of(const LiteralValue& value) { return literal_units(value); }
// Trees and literals are copied out of their caches, so both carry a cost, counted once when the
// value is stored.
uint64_t units_of(const EvalValue& value) { return eval_units(value); }
uint64_t units_of(const std::shared_ptr<const PureFunction>&) { return 0; }  // shared, never copied

// Declared ahead because the template below names it before its definition.
Span symbol_span(const ScopeTables& tables, uint32_t symbol);

// A binding's value, computed; when a walk inside was cut at the nesting
// bound (a chain of constants each built from the one before runs as deep as
// the chain is long), the file is told where the value lost its deeper parts.
template <class Compute>
auto compute_reporting_cuts(ScopeTables& tables, uint32_t symbol, Compute&& compute) {
  // The counter is compared, not reset, so nested resolutions can each watch it. Inner ones finish
  // first and only the first report of a file is kept, so a cut inside a chain is pinned on the
  // innermost binding it happened in.
  const uint64_t cuts_before = nesting_cuts;
  auto value = compute();
  if (nesting_cuts != cuts_before) tables.report_nesting_cut(symbol_span(tables, symbol));
  return value;
}

// Resolves a symbol once: the in-progress entry stored before the
// resolution is what a cycle reads back as "no value". The entry is borrowed
// from the cache, so it holds only until the next resolution; the map is
// looked up afresh after computing, which may have rehashed it. Null without
// a value.
template <class T, class Compute>
const ScopeTables::CacheState<T>* resolve_cached_state(ScopeTables& tables,
                                                       absl::flat_hash_map<uint32_t, ScopeTables::CacheState<T>>& cache,
                                                       uint32_t symbol, Compute&& compute) {
  using Status = typename ScopeTables::CacheState<T>::Status;
  // A chain of declarations nests like an expression does.
  NestingGuard guard(tables.depth());
  // Tested ahead of the cache, so past the bound even a stored value is withheld. Nothing is
  // stored either, so the same symbol can still be resolved later from a shallower place.
  if (guard.exceeded()) return nullptr;
  if (auto it = cache.find(symbol); it != cache.end()) {
    return it->second.status == Status::Value ? &it->second : nullptr;
  }
  // With `const a = b` and `const b = a`, asking for a asks for b, which asks for a again, finds
  // this entry without a value and gives up. Both end as Unknown, and the recursion stops.
  cache[symbol] = {};
  std::optional<T> value = compute_reporting_cuts(tables, symbol, compute);
  auto& slot = cache[symbol];
  slot.status = value ? Status::Value : Status::Unknown;
  // Counted while the value is still here, since the next statement moves it into the slot.
  slot.units = value ? units_of(*value) : 0;
  slot.value = std::move(value);
  return slot.value ? &slot : nullptr;
}

// For callers that have no use for the unit count, such as the function lookup, whose results are
// shared and cost nothing.
template <class T, class Compute>
const T* resolve_cached(ScopeTables& tables, absl::flat_hash_map<uint32_t, ScopeTables::CacheState<T>>& cache,
                        uint32_t symbol, Compute&& compute) {
  const ScopeTables::CacheState<T>* state = resolve_cached_state(tables, cache, symbol, compute);
  return state ? &*state->value : nullptr;
}

// The span a report about a symbol's value points at: its binding.
Span symbol_span(const ScopeTables& tables, uint32_t symbol) {
  // An id that names no symbol gives an empty span, so reporting never fails for want of a place.
  const js::Symbol* record = tables.symbol(symbol);
  return record ? binding_span(*record) : Span{};
}

// A literal has to be known in full. An imported symbol value is therefore turned into a tree
// first and accepted only when every part of it is static; answers such as functions and recipe
// calls are no literals and give none.
std::optional<LiteralValue> literal_of_import(ScopeTables& tables, uint32_t symbol, const js::Symbol& record) {
  const ExportValue* answer = resolve_imported_binding(tables, symbol);
  if (!answer) return std::nullopt;
  if (auto* v = std::get_if<ExportValue::Value>(&answer->v)) return v->value;
  // A pair carries two readings of one export. The literal takes `binding`, while the tree in
  // eval_of_import takes `evaluated` and marks it as partial.
  if (auto* pair = std::get_if<ExportValue::Pair>(&answer->v)) return pair->binding;
  if (auto* sym = std::get_if<ExportValue::Symbol>(&answer->v)) {
    if (!sym->value) return std::nullopt;
    EvalValue tree = binding_value_to_eval(*sym->value, tables, binding_span(record));
    if (!is_fully_static(tree)) return std::nullopt;
    return to_literal_value(tree);
  }
  return std::nullopt;
}

// Picks the way by declaration: import, enum, typed parameter, plain variable, then destructured
// variable. Anything else, such as a function or class, has no literal value.
std::optional<LiteralValue> compute_literal(ScopeTables& tables, uint32_t symbol) {
  const js::Symbol* record = tables.symbol(symbol);
  if (!record || !record->declaration) return std::nullopt;
  if (tables.is_import(symbol)) return literal_of_import(tables, symbol, *record);
  // A name that is written again may hold something else by the time it is read, so its
  // initializer proves nothing.
  if (tables.is_reassigned(symbol)) return std::nullopt;
  const js::Node* decl = record->declaration;
  if (const auto* e = js::dyn_cast<js::TSEnumDeclaration>(decl)) return enum_members_object(*e);
  if (const auto* p = js::dyn_cast<js::FormalParameter>(decl)) return typed_parameter_object(*p, symbol, &tables);
  const auto* d = js::dyn_cast<js::VariableDeclarator>(decl);
  // A declaration such as `let x;` has nothing to evaluate and stays unknown.
  if (!d || !d->init || !tables.is_variable(symbol)) return std::nullopt;
  if (binds_symbol(d->id, symbol)) return evaluate_in_scope(d->init, &tables);
  if (d->id && (d->id->kind == NodeKind::ObjectPattern || d->id->kind == NodeKind::ArrayPattern)) {
    // The tree is asked first because it can show a part that is unresolved or chosen at run time,
    // where a literal would pass one outcome off as certain. Having no tree at all is no refusal:
    // the literal way below is still tried.
    if (std::optional<EvalValue> tree = declarator_eval_value(tables, *d, symbol)) {
      if (has_unresolved_value(*tree, false) || has_runtime_choice(*tree)) return std::nullopt;
    }
    // The initializer is evaluated whole, and the part this symbol binds is then picked out by
    // following the pattern.
    std::optional<LiteralValue> init = evaluate_in_scope(d->init, &tables);
    if (!init) return std::nullopt;
    return destructure_literal(d->id, *init, symbol, &tables);
  }
  return std::nullopt;
}

// The tree version of an import. Where an answer needs a span, it gets that of the local binding,
// so a report points into the file that imports and not into the one that exports.
std::optional<EvalValue> eval_of_import(ScopeTables& tables, uint32_t symbol, const js::Symbol& record) {
  const ExportValue* answer = resolve_imported_binding(tables, symbol);
  if (!answer) return std::nullopt;
  if (auto* v = std::get_if<ExportValue::Value>(&answer->v)) return from_literal_value(v->value);
  if (auto* pair = std::get_if<ExportValue::Pair>(&answer->v)) {
    return EvalValue::Partial{binding_span(record), Box<EvalValue>(from_literal_value(pair->evaluated))};
  }
  if (auto* sym = std::get_if<ExportValue::Symbol>(&answer->v)) {
    if (!sym->value) return std::nullopt;
    return binding_value_to_eval(*sym->value, tables, binding_span(record));
  }
  return std::nullopt;
}

// Follows the same order as compute_literal but keeps uncertain results: what may be replaced at
// run time comes back as a Partial instead of being dropped.
std::optional<EvalValue> compute_eval(ScopeTables& tables, uint32_t symbol) {
  const js::Symbol* record = tables.symbol(symbol);
  if (!record || !record->declaration) return std::nullopt;
  if (tables.is_import(symbol)) return eval_of_import(tables, symbol, *record);
  if (tables.is_reassigned(symbol)) return std::nullopt;
  const js::Node* decl = record->declaration;
  if (const auto* e = js::dyn_cast<js::TSEnumDeclaration>(decl)) return from_literal_value(enum_members_object(*e));
  if (const auto* p = js::dyn_cast<js::FormalParameter>(decl)) {
    // When the parameter's type alone fixes the value, it holds whatever the caller passes, so it
    // is not marked as partial.
    if (std::optional<LiteralValue> typed = typed_parameter_object(*p, symbol, &tables)) {
      return from_literal_value(std::move(*typed));
    }
    // The argument may be passed, so the default is only a candidate.
    const js::Node* fallback =
        binds_symbol(p->binding, symbol) ? p->initializer : pattern_default_for(p->binding, symbol, &tables);
    // Without a default nothing is known about what callers pass.
    if (!fallback) return std::nullopt;
    std::optional<EvalValue> v = evaluate_spanned(fallback, &tables);
    if (!v) return std::nullopt;
    // For `function f(size = 4)` this is a Partial around 4: the value may be 4, but an argument
    // can replace it.
    return EvalValue::Partial{span_of(fallback), Box<EvalValue>(std::move(*v))};
  }
  const auto* d = js::dyn_cast<js::VariableDeclarator>(decl);
  // A missing initializer is not tested here, since declarator_eval_value does that itself.
  if (!d || !tables.is_variable(symbol)) return std::nullopt;
  return declarator_eval_value(tables, *d, symbol);
}

// Null stands for everything that is not a function simple enough to compile. An imported function
// is the exporting module's own object, shared and not compiled again.
std::shared_ptr<const PureFunction> compute_function(ScopeTables& tables, uint32_t symbol) {
  const js::Symbol* record = tables.symbol(symbol);
  if (!record || !record->declaration) return nullptr;
  if (tables.is_import(symbol)) {
    const ExportValue* answer = resolve_imported_binding(tables, symbol);
    if (!answer) return nullptr;
    if (auto* f = std::get_if<ExportValue::Function>(&answer->v)) return f->function;
    return nullptr;
  }
  if (tables.is_reassigned(symbol)) return nullptr;
  std::optional<PureFunction> compiled;
  // The kind is tested because js::Function covers more than declarations. A function held in a
  // variable is taken from the variable's initializer in the next branch.
  if (const auto* f = js::dyn_cast<js::Function>(record->declaration); f && f->kind == NodeKind::FunctionDeclaration) {
    compiled = compile_function(*f, &tables);
  } else if (const auto* d = js::dyn_cast<js::VariableDeclarator>(record->declaration);
             d && d->init && binds_symbol(d->id, symbol)) {
    compiled = compile_function_value(d->init, &tables);
  }
  if (!compiled) return nullptr;
  return std::make_shared<const PureFunction>(std::move(*compiled));
}

// Keeps the initializer in lowered form instead of evaluating it, so that raw pattern calls inside
// it survive. Only imports and variables with an initializer qualify.
std::optional<BindingValue> compute_binding_value(ScopeTables& tables, uint32_t symbol) {
  const js::Symbol* record = tables.symbol(symbol);
  if (!record || !record->declaration) return std::nullopt;
  if (tables.is_reassigned(symbol)) return std::nullopt;
  if (tables.is_import(symbol)) {
    const ExportValue* answer = resolve_imported_binding(tables, symbol);
    if (!answer) return std::nullopt;
    if (auto* v = std::get_if<ExportValue::Value>(&answer->v)) return BindingValue::of_literal(v->value);
    if (auto* pair = std::get_if<ExportValue::Pair>(&answer->v)) {
      return BindingValue::partial(BindingValue::of_literal(pair->evaluated));
    }
    if (auto* sym = std::get_if<ExportValue::Symbol>(&answer->v)) {
      if (sym->value) return *sym->value;
    }
    return std::nullopt;
  }
  const auto* d = js::dyn_cast<js::VariableDeclarator>(record->declaration);
  if (!d || !d->init) return std::nullopt;
  BindingValue lowered = lower_binding_value(d->init, tables);
  std::optional<std::vector<BindingPathStep>> path = binding_path_of_symbol(d->id, symbol, tables);
  if (!path) return std::nullopt;
  // An empty path means the symbol names the whole initializer. Otherwise, as in `const { a } =
  // init`, the result is a Path value that holds the lowered initializer as its one item and the
  // steps leading to a.
  if (path->empty()) return lowered;
  BindingValue value;
  value.kind = BindingValue::Kind::Path;
  value.items.push_back(std::move(lowered));
  value.steps = std::move(*path);
  return value;
}

// The span is always set, but line and column are added only when the tables were given a line
// index.
Diagnostic scope_diagnostic(const ScopeTables& tables, DiagnosticSeverity severity, uint32_t start, uint32_t end,
                            std::string code, std::string message) {
  Diagnostic d;
  d.code = std::move(code);
  d.message = std::move(message);
  d.severity = severity;
  d.span = Span{start, end};
  if (tables.line_index()) d.location = source_range_at(*tables.line_index(), *d.span);
  return d;
}

}  // namespace

// ---------------------------------------------------------------- tables

namespace {
// Kept per thread, so a thread that turns it on changes nothing for tables built on the others.
thread_local bool analysis_up_front = false;
}  // namespace

// Read once, in the constructor: tables that exist already are not affected.
void analyze_scope_tables_up_front(bool up_front) { analysis_up_front = up_front; }

ScopeTables::ScopeTables(const ScopeTablesInput& input)
    : program_(input.program),
      importer_path_(input.importer_path),
      name_prefix_(input.name_prefix),
      config_(input.config),
      tokens_(input.tokens),
      cross_file_(input.cross_file),
      line_index_(input.line_index),
      pattern_raw_(input.pattern_raw),
      recipe_raw_(input.recipe_raw),
      prop_scopes_(input.prop_scopes) {
  // The map stores pointers into the caller's list, so the matched imports must outlive these
  // tables. When two share an alias, the later one wins.
  for (const MatchedImport& m : input.matched) imports_by_local_.insert_or_assign(m.alias, &m);
  if (analysis_up_front) analyze();
}

// Const although it writes, because the analysis is a kept fact that can be made when it is first
// needed. No lock is taken, so two threads must not use the same tables at once.
void ScopeTables::analyze() const {
  semantic_ = js::Semantic::analyze(*program_);
  analyzed_ = true;
}

const MatchedImport* ScopeTables::import_by_local(std::string_view local) const {
  return imports_by_local_.find(local);
}

bool ScopeTables::imports_category(MatchCategory category) const {
  return imports_by_local_.any([&](const MatchedImport& m) { return m.category == category; });
}

// Accepts only places where a name is used; a declaring identifier gives none, and so does a name
// with no declaration in the program, such as a global.
std::optional<uint32_t> ScopeTables::symbol_of(const js::Node* identifier) const {
  const auto* id = js::dyn_cast<js::Identifier>(identifier);
  if (!id || id->kind != NodeKind::IdentifierReference) return std::nullopt;
  const uint32_t symbol = semantic().symbol_of(id);
  if (symbol == js::kNoId) return std::nullopt;
  return symbol;
}

// The counterpart for declaring identifiers. The two are kept apart so that a caller cannot mix up
// a use with a declaration.
std::optional<uint32_t> ScopeTables::declared_symbol(const js::Node* binding_identifier) const {
  const auto* id = js::dyn_cast<js::Identifier>(binding_identifier);
  if (!id || id->kind != NodeKind::BindingIdentifier) return std::nullopt;
  const uint32_t symbol = semantic().symbol_of(id);
  if (symbol == js::kNoId) return std::nullopt;
  return symbol;
}

// Ids past the end give null, which is why the tests below can take any id and answer false for an
// unknown one.
const js::Symbol* ScopeTables::symbol(uint32_t id) const {
  return id < semantic().symbol_count() ? &semantic().symbol(id) : nullptr;
}

std::optional<uint32_t> ScopeTables::root_binding(std::string_view name) const {
  const uint32_t symbol = semantic().lookup(semantic().root_scope(), name);
  if (symbol == js::kNoId) return std::nullopt;
  return symbol;
}

bool ScopeTables::is_import(uint32_t symbol) const {
  const js::Symbol* s = this->symbol(symbol);
  return s && (s->flags & js::kSymbolImport) != 0;
}

bool ScopeTables::is_variable(uint32_t symbol) const {
  const js::Symbol* s = this->symbol(symbol);
  return s && (s->flags & (js::kSymbolFunctionScopedVariable | js::kSymbolBlockScopedVariable)) != 0;
}

// A const can never be written. Otherwise a write anywhere in the file counts, and so does being a
// prop, whose initial value can be replaced from outside without any write in this file.
bool ScopeTables::is_reassigned(uint32_t symbol) const {
  const js::Symbol* s = this->symbol(symbol);
  if (!s || (s->flags & js::kSymbolConstVariable) != 0) return false;
  return semantic().is_written(symbol) || is_prop(symbol);
}

// A prop is a non-const variable whose declaration starts inside a prop scope and which is
// exported, either directly or through an export list.
bool ScopeTables::is_prop(uint32_t symbol) const {
  if (prop_scopes_.empty()) return false;
  const js::Symbol* s = this->symbol(symbol);
  if (!s || (s->flags & js::kSymbolConstVariable) != 0) return false;
  const auto* declarator = js::dyn_cast<js::VariableDeclarator>(s->declaration);
  // The symbol points at its declarator, as `x = 1` in `export let x = 1`. The whole `let`
  // statement is one level up, and the export one more.
  const js::Node* declaration = declarator ? declarator->parent : nullptr;
  // By its start: a declaration that ends the script may run on to a ";"
  // that the lowering wrote into the markup after it.
  if (!declaration || !std::any_of(prop_scopes_.begin(), prop_scopes_.end(), [&](const Span& p) {
        // The end is excluded, so a declaration that starts exactly where a scope ends is outside
        // it.
        return p.start <= declaration->start && declaration->start < p.end;
      })) {
    return false;
  }
  if (declaration->parent && declaration->parent->kind == NodeKind::ExportNamedDeclaration) return true;
  // The set below holds names, not symbols. Without this test, an inner variable that shares its
  // name with an exported one would be taken for a prop.
  if (s->scope != semantic().root_scope()) return false;
  // `let x; export { x }` names the prop too.
  if (!exported_locals_) {
    // Built when first needed and then kept, so a file with many variables walks its statements
    // once.
    auto& names = exported_locals_.emplace();
    for (const js::Node* statement : program_->body) {
      const auto* e = js::dyn_cast<js::ExportNamedDeclaration>(statement);
      // Left out are type exports, which carry no value, exports with a source, whose names belong
      // to another module, and exported declarations, which were recognised above by their parent.
      if (!e || e->type_only || e->source || e->declaration) continue;
      for (const js::ExportSpecifier* spec : e->specifiers) {
        const auto* local = js::dyn_cast<js::Identifier>(spec->local);
        // For `export { x as y }` the name kept is x, because the symbol is compared by its local
        // name.
        if (local && !spec->type_only) names.insert(local->name);
      }
    }
  }
  return exported_locals_->contains(s->name);
}

// Returns whether the path was known, in which case the newest hash replaces the old one, even
// with none. The counter goes up for every attempt, repeated or not, so that a caller can tell
// whether anything was recorded since it last looked.
bool ScopeTables::update_recorded_dependency(std::string_view path, std::optional<uint64_t> hash) {
  ++dependency_records_;
  // Mostly a path already recorded by another binding of the same import.
  if (first_dependency_ && first_dependency_->path == path) {
    first_dependency_->content_hash = hash;
    return true;
  }
  if (file_dependencies_.empty()) return false;
  if (auto it = file_dependencies_.find(path); it != file_dependencies_.end()) {
    it->second = hash;
    return true;
  }
  return false;
}

void ScopeTables::add_dependency(std::string&& path, std::optional<uint64_t> hash) {
  // The map is empty while the first record is: both are taken together.
  if (!first_dependency_) {
    // The first path has a slot of its own, and the map is used from the second path on, so a file
    // with one dependency never fills the map.
    first_dependency_ = FileDependency{hash, std::move(path)};
  } else {
    // The caller has already found this path to be absent, so the insertion cannot meet an older
    // entry.
    file_dependencies_.emplace(std::move(path), hash);
  }
}

// The string is built only once the path proves to be new; a repeat costs no allocation. The
// overload below moves the caller's string instead.
void ScopeTables::record_file_dependency(std::string_view path, std::optional<uint64_t> hash) {
  if (!update_recorded_dependency(path, hash)) add_dependency(std::string(path), hash);
}

void ScopeTables::record_file_dependency(std::string&& path, std::optional<uint64_t> hash) {
  if (!update_recorded_dependency(path, hash)) add_dependency(std::move(path), hash);
}

void ScopeTables::record_unresolved_import(std::string importer, std::string specifier) {
  unresolved_imports_.emplace(std::move(importer), std::move(specifier));
}

bool ScopeTables::has_recipe_call(uint32_t start, uint32_t end) const {
  return recipe_call_spans_.contains(std::make_pair(start, end));
}

// The span identifies a call. One expression can be evaluated several times, and the first
// recording stands, so a second payload for the same span is dropped.
void ScopeTables::push_recipe_call(ScopeRecipeCall call) {
  if (!recipe_call_spans_.emplace(call.start, call.end).second) return;
  recipe_calls_.push_back(std::move(call));
}

std::vector<ScopeRecipeCall> ScopeTables::take_recipe_calls() {
  // The spans are emptied together with the calls. Left behind, they would block a later recording
  // at the same place.
  recipe_call_spans_.clear();
  return std::exchange(recipe_calls_, {});
}

std::vector<FileDependency> ScopeTables::take_file_dependencies() {
  ++dependency_records_;  // what was recorded is gone from here
  std::vector<FileDependency> out;
  out.reserve(file_dependencies_.size() + 1);
  // The slot has to be empty again afterwards: a filled slot is what sends new paths to the map.
  if (first_dependency_) out.push_back(std::move(*std::exchange(first_dependency_, std::nullopt)));
  // The map is emptied as it goes, so its paths move out instead of being copied.
  for (auto it = file_dependencies_.begin(); it != file_dependencies_.end();) {
    // The iterator steps on before its element is taken out, because extraction makes an iterator
    // to that element invalid.
    auto node = file_dependencies_.extract(it++);
    out.push_back({node.mapped(), std::move(node.key())});
  }
  // The order of the map is arbitrary. Sorting by path gives the same output for the same set of
  // files.
  std::sort(out.begin(), out.end(), [](const FileDependency& a, const FileDependency& b) { return a.path < b.path; });
  return out;
}

std::vector<UnresolvedImport> ScopeTables::take_unresolved_imports() {
  std::vector<UnresolvedImport> out;
  out.reserve(unresolved_imports_.size());
  for (const auto& [importer, specifier] : unresolved_imports_) out.push_back({importer, specifier});
  unresolved_imports_.clear();
  // Ordered by importer and then by specifier, so the list does not depend on the order in which
  // imports were met.
  std::sort(out.begin(), out.end(), [](const UnresolvedImport& a, const UnresolvedImport& b) {
    if (a.importer != b.importer) return a.importer < b.importer;
    return a.specifier < b.specifier;
  });
  return out;
}

namespace {

// Files come one after another on a thread: the room of the last file's
// tables serves the next, without the general allocator each time.
struct SpareTablesRoom {
  // Raw memory with no living object in it, or null. At most one block is kept, which must have
  // the size of ScopeTables because it is released with that size.
  void* room = nullptr;
  ~SpareTablesRoom() { ::operator delete(room, sizeof(ScopeTables)); }
};

// Both callers test the result for null and then fall back on the general allocator.
SpareTablesRoom* spare_tables_room() { return thread_keep<SpareTablesRoom>(); }

// Plain operator new promises only the default alignment. A type that needs more would have to use
// the aligned form in each place that allocates or frees the room.
static_assert(alignof(ScopeTables) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

}  // namespace

void ScopeTablesDeleter::operator()(ScopeTables* tables) const {
  // The object is ended first, and only its memory is kept or released.
  tables->~ScopeTables();
  SpareTablesRoom* spare = spare_tables_room();
  // If two tables are alive at once, the first to go leaves its block here, and the second finds
  // the place taken and is freed.
  if (spare && spare->room == nullptr) {
    spare->room = tables;
  } else {
    ::operator delete(tables, sizeof(ScopeTables));
  }
}

// Gives null without a program, so callers have to test the result. The pointer's deleter is the
// one above, since the block may not go through an ordinary delete expression.
ScopeTablesPtr build_scope_tables(const ScopeTablesInput& input) {
  if (!input.program) return nullptr;
  SpareTablesRoom* spare = spare_tables_room();
  // Taken out of the keep at once, so that another build on this thread, while these tables live,
  // cannot receive the same block.
  void* room = spare ? std::exchange(spare->room, nullptr) : nullptr;
  if (room == nullptr) room = ::operator new(sizeof(ScopeTables));
  try {
    return ScopeTablesPtr(new (room) ScopeTables(input));
  } catch (...) {
    ::operator delete(room, sizeof(ScopeTables));
    // A constructor that throws leaves no object for the deleter, so the block is released here
    // before the error goes on.
    throw;
  }
}

// Reports an error, while the budget and nesting reports below are warnings: those leave the file
// usable, with some values treated as dynamic.
void push_scope_diagnostic(ScopeTables& tables, uint32_t start, uint32_t end, std::string code, std::string message) {
  tables.push_diagnostic(
      scope_diagnostic(tables, DiagnosticSeverity::Error, start, end, std::move(code), std::move(message)));
}

void ScopeTables::report_value_budget(Span at) {
  // Each later refusal would say the same thing, so a file gets this warning once. A call made
  // while the budget still has room does nothing and leaves the report available.
  if (value_budget_reported_ || !value_budget_.exhausted()) return;
  value_budget_reported_ = true;
  push_diagnostic(scope_diagnostic(
      *this, DiagnosticSeverity::Warning, at.start, at.end, "static_value_too_large",
      "Static evaluation stopped here: the values this file builds from its constants passed " +
          std::to_string(ValueBudget::kUnits) +
          " entries and text bytes (a constant built from another one used twice doubles), so what needs "
          "more is treated as dynamic"));
}

void ScopeTables::report_nesting_cut(Span at) {
  // The first cut is reported and later ones are silent. Unlike the budget report, this one tests
  // no state: the caller has already seen the cut.
  if (nesting_cut_reported_) return;
  nesting_cut_reported_ = true;
  push_diagnostic(scope_diagnostic(
      *this, DiagnosticSeverity::Warning, at.start, at.end, "static_value_too_deep",
      "Static evaluation stopped here: the values this file builds from its constants nest more than " +
          std::to_string(kMaxNestingDepth) +
          " levels deep (a constant built from another one is a level deeper), so what lies deeper is treated "
          "as dynamic"));
}

// Without tables there is no budget and every charge passes. On false the caller must not make the
// copy and treats the value as dynamic.
bool charge_value(ScopeTables* tables, uint64_t units, Span at) {
  if (!tables) return true;
  if (tables->value_budget().charge(units)) return true;
  tables->report_value_budget(at);
  return false;
}

Diagnostics take_scope_diagnostics(ScopeTables& tables) { return tables.take_diagnostics(); }
std::vector<TokenReference> take_token_references(ScopeTables& tables) { return tables.take_token_references(); }
std::vector<ScopeRecipeCall> take_recipe_calls(ScopeTables& tables) { return tables.take_recipe_calls(); }
std::vector<FileDependency> take_file_dependencies(ScopeTables& tables) { return tables.take_file_dependencies(); }
std::vector<UnresolvedImport> take_unresolved_imports(ScopeTables& tables) { return tables.take_unresolved_imports(); }

// None means that no such binding exists at module level, while an empty list means that it exists
// and is never referenced.
std::optional<std::vector<Span>> module_binding_reference_spans(const ScopeTables& tables, std::string_view name) {
  const js::Semantic& semantic = tables.semantic();
  const uint32_t symbol = semantic.find_binding(semantic.root_scope(), name);
  if (symbol == js::kNoId) return std::nullopt;
  std::vector<Span> spans;
  for (uint32_t ref : semantic.references_of(symbol)) spans.push_back(span_of(semantic.reference(ref).node));
  return spans;
}

// Turns the id that stands for no symbol into none, so callers need not know the marker.
std::optional<uint32_t> reference_symbol(const ScopeTables& tables, uint32_t reference_id) {
  const uint32_t symbol = tables.semantic().reference_symbol(reference_id);
  if (symbol == js::kNoId) return std::nullopt;
  return symbol;
}

bool is_import_symbol(const ScopeTables& tables, uint32_t symbol_id) { return tables.is_import(symbol_id); }

// ---------------------------------------------------------------- resolvers

namespace {

// The module an import lookup answered from; a repeat of the latest record writes nothing new.
void record_import_dependency(ScopeTables& tables, const std::shared_ptr<const std::string>& path,
                              std::optional<uint64_t> hash) {
  ScopeTables::LastImportRecord& last = tables.last_import_record;
  // The path is compared by pointer, which is enough: an equal text in another string merely gets
  // recorded again. The count shows that nothing else was recorded in between, which could have
  // replaced this path's hash or taken the list away.
  if (path == last.path && hash == last.hash && last.records == tables.dependency_records()) return;
  tables.record_file_dependency(*path, hash);
  // The count is read after the recording, which raised it itself. An earlier reading would never
  // match, and each repeat would be written again.
  last = {path, hash, tables.dependency_records()};
}

// Another name of the import that answered alike, that answer and the latest
// record still standing: its lookup would find no value and record nothing
// new. Told without the lookup's walk and checks.
bool answered_alike_unchanged(const ScopeTables& tables, const js::Node* declaration) {
  const ScopeTables::AlikeImport& alike = tables.alike_import;
  // No import has answered alike yet, so there is nothing to build on.
  if (!alike.source) return false;
  // Only a named specifier qualifies. Its parent must be the very import declaration that
  // answered, recognised by its source node, so a second import of the same module takes the full
  // lookup.
  const auto* spec = js::dyn_cast<js::ImportSpecifier>(declaration);
  if (!spec || !spec->parent || spec->parent->kind != NodeKind::ImportDeclaration ||
      js::cast<js::ImportDeclaration>(spec->parent)->source != alike.source ||
      (!js::dyn_cast<js::Identifier>(spec->imported) && !js::dyn_cast<js::StringLiteral>(spec->imported))) {
    return false;
  }
  // The short answer holds only while the state version, the depth and the latest record are all
  // unchanged. Otherwise the lookup could find something else, or would have a dependency to
  // write.
  const ScopeTables::LastImportRecord& last = tables.last_import_record;
  const CrossFileContext* context = tables.cross_file();
  return context && context->state && context->state->host && tables.importer_path() &&
         alike.state_version == context->state->version && alike.depth == context->depth &&
         last.path == alike.path && last.hash == alike.hash && last.records == tables.dependency_records();
}

std::optional<ExportValue> look_up_imported_binding(ScopeTables& tables, const js::Node* symbol_declaration) {
  CrossFileContext* context = tables.cross_file();
  // Without a cross-file state, a host and the path of the importing file, an import cannot be
  // followed and stays unknown.
  if (!context || !context->state || !context->state->host || !tables.importer_path()) return std::nullopt;
  std::optional<std::string_view> imported;
  const js::ImportDeclaration* declaration = nullptr;
  // Climbs from the specifier to its import declaration, picking up the exported name on the way:
  // for `import { a as b }` that is a, not b.
  for (const js::Node* n = symbol_declaration; n; n = n->parent) {
    if (const auto* spec = js::dyn_cast<js::ImportSpecifier>(n)) {
      if (const auto* id = js::dyn_cast<js::Identifier>(spec->imported)) {
        imported = id->name;
      } else if (const auto* str = js::dyn_cast<js::StringLiteral>(spec->imported)) {
        imported = str->value;
      }
    } else if (n->kind == NodeKind::ImportDefaultSpecifier || n->kind == NodeKind::ImportNamespaceSpecifier ||
               n->kind == NodeKind::Program) {
      // Default and namespace imports are not followed here, and reaching the program means that
      // the declaration was no import at all.
      return std::nullopt;
    } else if (n->kind == NodeKind::ImportDeclaration) {
      declaration = js::cast<js::ImportDeclaration>(n);
      break;
    }
  }
  if (!declaration || !imported || !declaration->source) return std::nullopt;
  CrossFileState& state = *context->state;
  ScopeTables::AlikeImport& alike = tables.alike_import;
  // Another name of an import whose module answered alike for every name,
  // nothing having changed since: the same answer, recorded again.
  if (alike.source == declaration->source && alike.state_version == state.version && alike.depth == context->depth) {
    // The value is missing, but the file still depends on that module, so the dependency is
    // recorded even on this short way.
    record_import_dependency(tables, alike.path, alike.hash);
    return std::nullopt;
  }
  // The first name of an import the last file's lookups answered alike: the
  // host's answer, read from the state without building it.
  if (state.host->looks_up_in_state() && context->depth < kMaxNestingDepth) {
    const CrossFileState::AlikeModule* module =
        repeated_alike_module(*context, *tables.importer_path(), declaration->source->value);
    // A module record with dependencies or unresolved imports of its own needs the full lookup,
    // because those have to be passed on to this file.
    if (module && module->record->dependencies.empty() && module->record->unresolved.empty()) {
      // The host is not called on this way, so the use of the module is noted here.
      note_used(*context, *module->path, module->record);
      alike = {declaration->source, state.version, context->depth, module->path, module->record->content_hash};
      record_import_dependency(tables, alike.path, alike.hash);
      return std::nullopt;
    }
  }
  LookupRequest request;
  request.importer = *tables.importer_path();
  request.specifier = declaration->source->value;
  request.export_name = *imported;
  if (tables.name_prefix()) request.name_prefix = *tables.name_prefix();
  request.config = tables.config();
  request.tokens = tables.token_dictionary();
  CrossFileResolution answer = state.host->lookup_export(*context, request);
  // An answer can stand for the module's other names only if it holds nothing but a path and a
  // hash, the only parts that are kept. The version is read after the lookup, which may have
  // changed it.
  if (answer.alike && answer.path && !answer.value && answer.dependencies.empty() && answer.unresolved.empty()) {
    alike = {declaration->source, state.version, context->depth, answer.path, answer.content_hash};
  }
  // Recorded whether or not a value came back: a change in that module could make the export
  // resolvable later.
  if (answer.path) record_import_dependency(tables, answer.path, answer.content_hash);
  for (FileDependency& dep : answer.dependencies) tables.record_file_dependency(std::move(dep.path), dep.content_hash);
  for (UnresolvedImport& u : answer.unresolved) {
    tables.record_unresolved_import(std::move(u.importer), std::move(u.specifier));
  }
  return std::move(answer.value);
}

}  // namespace

// Goes from the symbol to its declaration, under which answers are kept. An unknown symbol has no
// answer.
const ExportValue* resolve_imported_binding(ScopeTables& tables, uint32_t symbol) {
  const js::Symbol* record = tables.symbol(symbol);
  return record ? resolve_import_declaration(tables, record->declaration) : nullptr;
}

// Keyed by the declaration: the symbols that share one (names of one
// destructuring that also redeclare type imports) have no import
// specifier, so the lookup of each finds nothing and records nothing.
const ExportValue* resolve_import_declaration(ScopeTables& tables, const js::Node* declaration) {
  if (!declaration) return nullptr;
  const uint32_t key = declaration->node_id;
  absl::InlinedVector<uint64_t, 2>& without = tables.imports_without_answer;
  // One bit per syntax node marks a declaration known to have no answer. Node 130 is bit 2 of word
  // 2, since 130 = 2 * 64 + 2. Failures thus cost no map entry.
  const size_t word = key / 64;
  const uint64_t bit = uint64_t{1} << (key % 64);
  if (word < without.size() && (without[word] & bit) != 0) return nullptr;
  if (!tables.import_answers.empty()) {
    if (auto it = tables.import_answers.find(key); it != tables.import_answers.end()) return &it->second;
  }
  const auto without_answer = [&]() -> const ExportValue* {
    // The words grow only as far as the highest node marked, and the new ones start at zero,
    // meaning not asked yet.
    if (word >= without.size()) without.resize(word + 1, 0);
    without[word] |= bit;
    return nullptr;
  };
  // Told before an answer's room is made, which a lookup would fill.
  if (answered_alike_unchanged(tables, declaration)) return without_answer();
  std::optional<ExportValue> answer = look_up_imported_binding(tables, declaration);
  if (!answer) return without_answer();
  return &tables.import_answers.emplace(key, std::move(*answer)).first->second;
}

namespace {

// A literal deeper than the bound is dropped inside the computation, so the cache remembers the
// symbol as Unknown with no cost. A depth equal to the bound is still accepted.
const ScopeTables::CacheState<LiteralValue>* literal_state(ScopeTables& tables, uint32_t symbol) {
  return resolve_cached_state(tables, tables.literal_cache, symbol, [&] {
    std::optional<LiteralValue> value = compute_literal(tables, symbol);
    if (value && value->depth() > kMaxNestingDepth) value.reset();
    return value;
  });
}

// The same for trees. The two caches are separate, so a symbol can have a tree without having a
// literal.
const ScopeTables::CacheState<EvalValue>* eval_state(ScopeTables& tables, uint32_t symbol) {
  return resolve_cached_state(tables, tables.eval_cache, symbol, [&] {
    std::optional<EvalValue> value = compute_eval(tables, symbol);
    if (value && too_deep(*value)) value.reset();
    return value;
  });
}

}  // namespace

// Lends the cached value without charging the budget, because nothing is copied. The pointer holds
// only until another symbol is resolved, which can move the cache's entries.
const LiteralValue* resolved_symbol_literal(ScopeTables& tables, uint32_t symbol) {
  const auto* state = literal_state(tables, symbol);
  return state ? &*state->value : nullptr;
}

const EvalValue* resolved_symbol_eval(ScopeTables& tables, uint32_t symbol) {
  const auto* state = eval_state(tables, symbol);
  return state ? &*state->value : nullptr;
}

// Hands out a copy and pays for it first. The charge matters for constants such as `const b = [a,
// a]`: each such step doubles the content, and 30 of them would make 2^30, over a billion, copies
// of the first.
std::optional<LiteralValue> symbol_literal_value(ScopeTables& tables, uint32_t symbol) {
  const auto* state = literal_state(tables, symbol);
  if (!state || !charge_value(&tables, state->units, symbol_span(tables, symbol))) return std::nullopt;
  return *state->value;
}

std::optional<EvalValue> symbol_eval_value(ScopeTables& tables, uint32_t symbol) {
  const auto* state = eval_state(tables, symbol);
  // A refused charge gives none, as an unknown symbol does. The value stays in the cache, and the
  // warning points at this symbol's binding.
  if (!state || !charge_value(&tables, state->units, symbol_span(tables, symbol))) return std::nullopt;
  return *state->value;
}

std::shared_ptr<const PureFunction> symbol_pure_function(ScopeTables& tables, uint32_t symbol) {
  const std::shared_ptr<const PureFunction>* f = resolve_cached(
      tables, tables.function_cache, symbol, [&]() -> std::optional<std::shared_ptr<const PureFunction>> {
        std::shared_ptr<const PureFunction> function = compute_function(tables, symbol);
        // Turned into none so that the cache stores Unknown. A null pointer wrapped as a value
        // would otherwise count as a found function.
        if (!function) return std::nullopt;
        return function;
      });
  return f ? *f : nullptr;
}

// Does by hand what resolve_cached_state does for the other kinds, with a set for the symbols in
// progress and a cache that also remembers failures.
std::optional<BindingValue> resolve_symbol_value(ScopeTables& tables, uint32_t symbol) {
  NestingGuard guard(tables.depth());
  if (guard.exceeded()) return std::nullopt;
  if (auto it = tables.binding_value_cache.find(symbol); it != tables.binding_value_cache.end()) return it->second;
  // A symbol that is already in the set is being resolved further up, so this is a cycle. It gives
  // none, and nothing is stored until the outer call finishes.
  if (!tables.binding_in_progress.insert(symbol).second) return std::nullopt;
  std::optional<BindingValue> value =
      compute_reporting_cuts(tables, symbol, [&] { return compute_binding_value(tables, symbol); });
  // Only values that contain a raw pattern call are of use here. Others are dropped, which also
  // keeps them from being copied on every later hit.
  if (value && !contains_pattern_raw_call(*value)) value.reset();
  tables.binding_in_progress.erase(symbol);
  tables.binding_value_cache.insert_or_assign(symbol, value);
  return value;
}

// Tries up to three ways for a destructured name: the tree of the initializer, then its literal,
// then the pattern's own default. A plain name has only the first.
std::optional<EvalValue> declarator_eval_value(ScopeTables& tables, const js::VariableDeclarator& declarator,
                                               uint32_t symbol) {
  if (!declarator.init) return std::nullopt;
  const Span init_span = span_of(declarator.init);
  if (binds_symbol(declarator.id, symbol)) {
    std::optional<EvalValue> v = evaluate_expression(declarator.init, &tables);
    // Given the span of the initializer, so that the value points at this declaration.
    if (v) *v = respan_value(std::move(*v), init_span);
    return v;
  }
  if (!declarator.id ||
      (declarator.id->kind != NodeKind::ObjectPattern && declarator.id->kind != NodeKind::ArrayPattern)) {
    return std::nullopt;
  }
  if (std::optional<EvalValue> whole = evaluate_expression(declarator.init, &tables)) {
    if (std::optional<EvalValue> part =
            destructure_eval_value(declarator.id, respan_value(std::move(*whole), init_span), symbol, &tables)) {
      return part;
    }
  }
  // Reached also when the tree exists but the pattern finds no part in it, so a failed first try
  // does not end the search.
  if (std::optional<LiteralValue> literal = evaluate_in_scope(declarator.init, &tables)) {
    if (std::optional<LiteralValue> part = destructure_literal(declarator.id, *literal, symbol, &tables)) {
      return from_literal_value(std::move(*part));
    }
  }
  // In `const { a = 1 } = props` with props unknown, the first two ways fail and the default
  // remains. It comes back as a Partial around 1, because props may hold another a.
  if (const js::Node* fallback = pattern_default_for(declarator.id, symbol, &tables)) {
    if (std::optional<EvalValue> v = evaluate_spanned(fallback, &tables)) {
      return EvalValue::Partial{span_of(fallback), Box<EvalValue>(std::move(*v))};
    }
  }
  return std::nullopt;
}

// Recognises `css.raw(...)` on a named import and `ns.stack.raw(...)` on a namespace import. It
// returns the style function's name, not the local one, together with its category.
std::optional<std::pair<std::string, MatchCategory>> raw_style_function(ScopeTables& tables,
                                                                        const js::CallExpression& call) {
  if (!tables.config() || !call.callee || call.callee->kind != NodeKind::StaticMemberExpression) return std::nullopt;
  std::optional<MemberChain> chain = static_member_chain(call.callee);
  if (!chain) return std::nullopt;
  const MatchedImport* m = tables.import_by_local(chain->root->name);
  if (!m) return std::nullopt;
  // A local variable or parameter with the same name hides the import, so a symbol that is no
  // import ends the match. A name without any symbol is let through.
  if (std::optional<uint32_t> s = tables.symbol_of(chain->root); s && !tables.is_import(*s)) return std::nullopt;
  const bool style_category = m->category == MatchCategory::Css || m->category == MatchCategory::Recipe ||
                              m->category == MatchCategory::Pattern;
  if (!style_category) return std::nullopt;
  switch (m->kind) {
    case ImportSpecifierKind::Named:
      // Exactly one member may follow: `css.raw` matches, while `css.raw.x` and `css.x.raw` do
      // not.
      if (chain->names.size() == 1 && chain->names[0] == "raw") return std::make_pair(m->name, m->category);
      return std::nullopt;
    case ImportSpecifierKind::Namespace:
      // A namespace needs one step more, and the name in the middle has to be one the
      // configuration accepts for this category.
      if (chain->names.size() == 2 && chain->names[1] == "raw" &&
          category_accepts_name(*tables.config(), m->category, chain->names[0])) {
        return std::make_pair(std::string(chain->names[0]), m->category);
      }
      return std::nullopt;
    case ImportSpecifierKind::Default: return std::nullopt;
  }
  return std::nullopt;
}

// None covers two cases: no callback was supplied, or the callback answered with a diagnostic,
// which is then added to this file's own.
std::optional<LiteralValue> apply_pattern_raw(ScopeTables& tables, std::string_view pattern,
                                              const LiteralValue& argument) {
  PatternRawCallback* callback = tables.pattern_raw();
  if (!callback || !*callback) return std::nullopt;
  PatternRawResult result = (*callback)(pattern, argument);
  if (auto* diagnostic = std::get_if<Diagnostic>(&result)) {
    tables.push_diagnostic(std::move(*diagnostic));
    return std::nullopt;
  }
  return std::move(std::get<LiteralValue>(result));
}

std::optional<ImportedRecipe> imported_recipe_alias(ScopeTables& tables, const js::Identifier& reference) {
  std::optional<uint32_t> symbol = tables.symbol_of(&reference);
  // A local declaration hides any import of that name, so it is no imported recipe.
  if (symbol && !tables.is_import(*symbol)) return std::nullopt;
  // Names from the matched imports are handled on their own path, and only ordinary imports from
  // other files are looked up as recipes.
  if (tables.import_by_local(reference.name)) return std::nullopt;
  if (!symbol) return std::nullopt;
  return imported_recipe_of(tables, *symbol);
}

std::optional<ImportedRecipe> imported_recipe_of(ScopeTables& tables, uint32_t import_symbol) {
  const js::Symbol* record = tables.symbol(import_symbol);
  return record ? imported_recipe_declared_by(tables, record->declaration) : std::nullopt;
}

// Shares the per-declaration answers with the value lookups, so asking for a recipe after asking
// for a value does not call the host again.
std::optional<ImportedRecipe> imported_recipe_declared_by(ScopeTables& tables, const js::Node* declaration) {
  const ExportValue* answer = resolve_import_declaration(tables, declaration);
  if (!answer) return std::nullopt;
  auto* recipe = std::get_if<ExportValue::RecipeCall>(&answer->v);
  if (!recipe) return std::nullopt;
  return ImportedRecipe{recipe->kind, recipe->config};
}

// Evaluates `name.raw(...)` for a recipe defined in another file. None without a warning means
// that this is no such call; none with a warning means that it is one, but its result could not be
// computed.
std::optional<LiteralValue> imported_recipe_raw(ScopeTables& tables, const js::CallExpression& call) {
  if (!tables.recipe_raw() || !*tables.recipe_raw()) return std::nullopt;
  // Most calls are no `x.raw(...)`: they are told apart before a chain is built.
  const auto* member = js::dyn_cast<js::StaticMemberExpression>(call.callee);
  if (!member || !member->property || member->property->name != "raw") return std::nullopt;
  std::optional<MemberChain> chain = static_member_chain(call.callee);
  if (!chain || chain->names.size() != 1 || chain->names[0] != "raw") return std::nullopt;
  std::optional<ImportedRecipe> recipe = imported_recipe_alias(tables, *chain->root);
  if (!recipe) return std::nullopt;
  std::optional<LiteralValue> props;
  // A call without arguments is the recipe with no variants chosen, which is an empty object. A
  // spread or a second argument leaves the props unset and leads to the warning.
  if (call.arguments.empty()) {
    props = LiteralValue::object({});
  } else if (call.arguments.size() == 1 && call.arguments[0]->kind != NodeKind::SpreadElement) {
    props = evaluate_in_scope(call.arguments[0], &tables);
  }
  if (props) {
    if (std::optional<LiteralValue> value =
            call_recipe_raw(tables.recipe_raw(), recipe->kind, recipe->config, std::move(*props))) {
      // The result is recorded under the call's span as well as returned, so a later evaluation of
      // the same call adds no second entry.
      record_recipe_call(tables, call, RawRecipeResult{*value});
      return value;
    }
  }
  // Reached both when the props are not static and when the callback gives no value, so either
  // case is reported.
  const std::string name(chain->root->name);
  tables.push_diagnostic(scope_diagnostic(
      tables, DiagnosticSeverity::Warning, call.start, call.end, "imported_recipe_raw_dynamic",
      "`" + name + ".raw(...)` needs statically known variants because `" + name +
          "` is defined in another file. It will return a class string, not a style object. Pass literal variant "
          "values, or move the composition into the file that defines `" +
          name + "`."));
  return std::nullopt;
}

std::optional<LiteralValue> call_recipe_raw(RecipeRawCallback* callback, std::string_view kind,
                                            const LiteralValue& config, LiteralValue props) {
  if (!callback || !*callback) return std::nullopt;
  return (*callback)(kind, config, props);
}

void record_recipe_call(ScopeTables& tables, const js::CallExpression& call,
                        std::variant<ImportedRecipeCall, RawRecipeResult> payload) {
  // Tested before the entry is built, which spares the work for a call seen again. The push makes
  // the same test, so the rule holds for its other callers too.
  if (tables.has_recipe_call(call.start, call.end)) return;
  tables.push_recipe_call({std::move(payload), call.start, call.end, starts_expression_statement(&call)});
}

}  // namespace korvo::extractor
