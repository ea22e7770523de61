// The per-file context of every static question about a source file: which
// declaration an identifier names, whether it is ever written, what it is
// imported as and what value it holds, with per-symbol caches and the sinks
// into which evaluation drops diagnostics, token references, cross-file
// dependencies and recipe calls.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/container/inlined_vector.h"
#include "absl/container/node_hash_map.h"
#include "lib/extractor/binding_value.h"
#include "lib/extractor/cross_file_host.h"
#include "lib/extractor/eval_value.h"
#include "lib/extractor/extractor_config.h"
#include "lib/extractor/import_match.h"
#include "lib/extractor/pure_function.h"
#include "lib/extractor/raw_callbacks.h"
#include "lib/extractor/scope_records.h"
#include "lib/extractor/source.h"
#include "lib/extractor/stage_state.h"
#include "lib/extractor/value_budget.h"
#include "lib/js/ast.h"
#include "lib/js/semantic.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/text_map.h"

namespace korvo::tokens {
class DesignTokenDictionary;
}

namespace korvo::extractor {

// The tables keep views of these texts and of `matched`, which must outlive them.
struct ScopeTablesInput {
  const js::Program* program = nullptr;
  std::optional<std::string_view> importer_path;  // none disables cross-file resolution
  std::span<const MatchedImport> matched;
  std::optional<std::string_view> name_prefix;
  const ExtractorConfig* config = nullptr;
  const tokens::DesignTokenDictionary* tokens = nullptr;
  CrossFileContext* cross_file = nullptr;
  const LineIndex* line_index = nullptr;
  PatternRawCallback* pattern_raw = nullptr;
  RecipeRawCallback* recipe_raw = nullptr;
  // Component scripts whose exported `let` and `var` bindings are props
  // (a Svelte instance script); the spans outlive the tables.
  std::span<const Span> prop_scopes;
};

// One per parsed program; lives no longer than the program. Its caches and
// sinks change while the file is evaluated, but only around one lookup or one
// insertion at a time: every resolver copies what it reads out before it
// resolves anything else, because resolvers re-enter each other here.
class ScopeTables {
 public:
  explicit ScopeTables(const ScopeTablesInput& input);
  ScopeTables(const ScopeTables&) = delete;
  ScopeTables& operator=(const ScopeTables&) = delete;

  const js::Program& program() const { return *program_; }
  // The analysis runs on the first question that needs it: many files ask
  // extraction nothing that their import declarations do not answer.
  const js::Semantic& semantic() const {
    if (!analyzed_) [[unlikely]]
      analyze();
    return semantic_;
  }
  bool analyzed() const { return analyzed_; }
  // The id the analysis gave an identifier of the program, once it has run.
  uint32_t semantic_id_of(const js::Identifier& id) const {
    semantic();
    return id.semantic_id;
  }
  const ExtractorConfig* config() const { return config_; }
  const tokens::DesignTokenDictionary* token_dictionary() const { return tokens_; }
  CrossFileContext* cross_file() const { return cross_file_; }
  const LineIndex* line_index() const { return line_index_; }
  std::optional<std::string_view> importer_path() const { return importer_path_; }
  std::optional<std::string_view> name_prefix() const { return name_prefix_; }
  PatternRawCallback* pattern_raw() const { return pattern_raw_; }
  RecipeRawCallback* recipe_raw() const { return recipe_raw_; }

  // The matched import under a local name (the later of two equal names).
  const MatchedImport* import_by_local(std::string_view local) const;
  // Whether some matched import is of this category.
  bool imports_category(MatchCategory category) const;
  // The symbol an identifier reference resolves to; none for a global.
  std::optional<uint32_t> symbol_of(const js::Node* identifier) const;
  // The symbol a binding identifier declares.
  std::optional<uint32_t> declared_symbol(const js::Node* binding_identifier) const;
  const js::Symbol* symbol(uint32_t id) const;
  // The value binding `name` has in the module's root scope.
  std::optional<uint32_t> root_binding(std::string_view name) const;
  bool is_import(uint32_t symbol) const;
  // var, let, const and parameters.
  bool is_variable(uint32_t symbol) const;
  // Not a const variable, and written somewhere (a redeclaration counts), or
  // a prop, which the parent sets.
  bool is_reassigned(uint32_t symbol) const;
  // An exported `let` or `var` of a prop scope.
  bool is_prop(uint32_t symbol) const;

  // One nesting count for every walker that runs over this file's trees and
  // values, however they re-enter each other.
  uint32_t& depth() { return depth_; }
  // One budget for every value the file's evaluation copies or joins.
  ValueBudget& value_budget() { return value_budget_; }
  // Reports, once per file, that the budget ran out at `at`.
  void report_value_budget(Span at);
  // Reports, once per file, that the value of the binding at `at` was cut at the nesting bound.
  void report_nesting_cut(Span at);

  // The sinks.
  void push_diagnostic(Diagnostic diagnostic) { diagnostics_.push_back(std::move(diagnostic)); }
  const Diagnostics& diagnostics() const { return diagnostics_; }
  void push_token_reference(TokenReference reference) { token_references_.push_back(std::move(reference)); }
  void record_file_dependency(std::string_view path, std::optional<uint64_t> hash);
  void record_file_dependency(std::string&& path, std::optional<uint64_t> hash);
  void record_unresolved_import(std::string importer, std::string specifier);
  bool has_recipe_call(uint32_t start, uint32_t end) const;
  void push_recipe_call(ScopeRecipeCall call);

  Diagnostics take_diagnostics() { return std::exchange(diagnostics_, {}); }
  std::vector<TokenReference> take_token_references() { return std::exchange(token_references_, {}); }
  std::vector<ScopeRecipeCall> take_recipe_calls();
  std::vector<FileDependency> take_file_dependencies();
  std::vector<UnresolvedImport> take_unresolved_imports();

  // Per-symbol cache entries: in progress (stored before a resolution
  // starts, so that a cycle reads it back as "no value"), unknown, or a value.
  template <class T>
  struct CacheState {
    enum class Status : uint8_t { InProgress, Unknown, Value };
    Status status = Status::InProgress;
    std::optional<T> value;
    uint64_t units = 0;  // what a copy of the value costs of the value budget
  };
  absl::flat_hash_map<uint32_t, CacheState<literal::LiteralValue>> literal_cache;
  absl::flat_hash_map<uint32_t, CacheState<EvalValue>> eval_cache;
  absl::flat_hash_map<uint32_t, CacheState<std::shared_ptr<const PureFunction>>> function_cache;
  absl::flat_hash_map<uint32_t, std::optional<BindingValue>> binding_value_cache;
  // What other modules answered for each import, by the node id of its
  // declaration: one lookup per import however often the file reads it, and
  // the same entry whether the import was named by its symbol or by its
  // declaration. Nodes stay put while callers read them and further lookups
  // add entries.
  absl::node_hash_map<uint32_t, ExportValue> import_answers;
  // Most imports a file reads have no value another module could give: per
  // declaration node, a bit set when its lookup found none. Imports come
  // first in a file, so their bits mostly fit in the inline words.
  absl::InlinedVector<uint64_t, 2> imports_without_answer = {0, 0};
  absl::flat_hash_set<uint32_t> binding_in_progress;
  // The module whose path and hash the latest dependency record wrote, as of
  // that record: the file's next binding from it writes nothing new.
  struct LastImportRecord {
    std::shared_ptr<const std::string> path;
    std::optional<uint64_t> hash;
    uint64_t records = 0;
  };
  LastImportRecord last_import_record;
  // The import whose module answered last alike for every name, with the
  // extraction's state as it stood then.
  struct AlikeImport {
    const js::Node* source = nullptr;
    uint64_t state_version = 0;
    uint32_t depth = 0;
    std::shared_ptr<const std::string> path;
    std::optional<uint64_t> hash;
  };
  AlikeImport alike_import;
  // Dependency records written so far.
  uint64_t dependency_records() const { return dependency_records_; }

 private:
  // Sets the hash of a path recorded already; false when it is new.
  bool update_recorded_dependency(std::string_view path, std::optional<uint64_t> hash);
  void add_dependency(std::string&& path, std::optional<uint64_t> hash);

  [[gnu::noinline]] void analyze() const;

  const js::Program* program_;
  mutable js::Semantic semantic_;
  mutable bool analyzed_ = false;
  std::optional<std::string_view> importer_path_;
  std::optional<std::string_view> name_prefix_;
  MatchedByLocal imports_by_local_;
  const ExtractorConfig* config_;
  const tokens::DesignTokenDictionary* tokens_;
  CrossFileContext* cross_file_;
  const LineIndex* line_index_;
  PatternRawCallback* pattern_raw_;
  RecipeRawCallback* recipe_raw_;
  std::span<const Span> prop_scopes_;
  // The names of `export { ... }` without a source, found on first need.
  mutable std::optional<absl::flat_hash_set<std::string_view>> exported_locals_;
  uint32_t depth_ = 0;
  ValueBudget value_budget_;
  bool value_budget_reported_ = false;
  bool nesting_cut_reported_ = false;

  Diagnostics diagnostics_;
  std::vector<TokenReference> token_references_;
  std::vector<ScopeRecipeCall> recipe_calls_;
  absl::flat_hash_set<std::pair<uint32_t, uint32_t>> recipe_call_spans_;
  // Most files read one other module: its record needs no map. Any other
  // path goes into the map, never the first one.
  std::optional<FileDependency> first_dependency_;
  TextMap<std::optional<uint64_t>> file_dependencies_;
  uint64_t dependency_records_ = 0;
  absl::flat_hash_set<std::pair<std::string, std::string>> unresolved_imports_;
};

// Calls f with the nesting count of the tables, or with a fresh one when a
// walk runs without tables.
template <class F>
auto with_nesting_count(ScopeTables* tables, F&& f) {
  if (tables) return f(tables->depth());
  uint32_t depth = 0;
  return f(depth);
}

struct ScopeTablesDeleter {
  void operator()(ScopeTables* tables) const;
};
using ScopeTablesPtr = std::unique_ptr<ScopeTables, ScopeTablesDeleter>;

// Starts every cache and sink empty; the semantic analysis of the program runs
// when a question first needs it.
ScopeTablesPtr build_scope_tables(const ScopeTablesInput& input);
// Tests compare the answers of tables that analyse on demand with those of
// tables that analyse when they are built; this thread's tables do the latter
// while it is set.
void analyze_scope_tables_up_front(bool up_front);

// An error diagnostic at (start, end), placed by line and column when the
// tables hold a line index.
void push_scope_diagnostic(ScopeTables& tables, uint32_t start, uint32_t end, std::string code, std::string message);

// Charges `units` to the file's value budget; false, with the file's one
// report at `at`, when they are more than what is left. Without tables
// nothing is charged: no constant can be read.
bool charge_value(ScopeTables* tables, uint64_t units, Span at);

Diagnostics take_scope_diagnostics(ScopeTables& tables);
std::vector<TokenReference> take_token_references(ScopeTables& tables);
std::vector<ScopeRecipeCall> take_recipe_calls(ScopeTables& tables);
// Sorted by path; the tables stay usable and fill again.
std::vector<FileDependency> take_file_dependencies(ScopeTables& tables);
// Sorted by importer, then specifier.
std::vector<UnresolvedImport> take_unresolved_imports(ScopeTables& tables);

// The spans of every reference to the module-scope binding `name`; none when
// the name is not bound there.
std::optional<std::vector<Span>> module_binding_reference_spans(const ScopeTables& tables, std::string_view name);
// The symbol a reference id resolves to, and whether a symbol is an import binding.
std::optional<uint32_t> reference_symbol(const ScopeTables& tables, uint32_t reference_id);
bool is_import_symbol(const ScopeTables& tables, uint32_t symbol_id);

// ---------------------------------------------------------------- symbol values

// Copies of cached answers; each resolves a symbol at most once per file.
std::optional<literal::LiteralValue> symbol_literal_value(ScopeTables& tables, uint32_t symbol);
std::optional<EvalValue> symbol_eval_value(ScopeTables& tables, uint32_t symbol);
std::shared_ptr<const PureFunction> symbol_pure_function(ScopeTables& tables, uint32_t symbol);
// The same answers borrowed from the caches: valid until the next resolution,
// so that a member read of a large constant copies only what it reaches.
const literal::LiteralValue* resolved_symbol_literal(ScopeTables& tables, uint32_t symbol);
const EvalValue* resolved_symbol_eval(ScopeTables& tables, uint32_t symbol);
// Kept only when the value holds a pattern's raw call, answered where it is used.
std::optional<BindingValue> resolve_symbol_value(ScopeTables& tables, uint32_t symbol);
// Asks the cross-file host for a named import's value, once per import, and
// records what the answer depended on; null without a value.
const ExportValue* resolve_imported_binding(ScopeTables& tables, uint32_t symbol);
// The same for the import that `declaration` (the symbol's declaration, an
// import specifier for a named import) declares.
const ExportValue* resolve_import_declaration(ScopeTables& tables, const js::Node* declaration);

std::optional<EvalValue> declarator_eval_value(ScopeTables& tables, const js::VariableDeclarator& declarator,
                                               uint32_t symbol);

// `css.raw(...)`, `recipe.raw(...)` or `pattern.raw(...)` on a matched import:
// the function name and its category.
std::optional<std::pair<std::string, MatchCategory>> raw_style_function(ScopeTables& tables,
                                                                        const js::CallExpression& call);
std::optional<literal::LiteralValue> apply_pattern_raw(ScopeTables& tables, std::string_view pattern,
                                                       const literal::LiteralValue& argument);

struct ImportedRecipe {
  std::string kind;  // "cva" or "sva"
  literal::LiteralValue config;
};
// A recipe that another file defines, named by this identifier.
std::optional<ImportedRecipe> imported_recipe_alias(ScopeTables& tables, const js::Identifier& reference);
// The same for an import symbol whose name no matched import has.
std::optional<ImportedRecipe> imported_recipe_of(ScopeTables& tables, uint32_t import_symbol);
// The same for an import named by its declaration.
std::optional<ImportedRecipe> imported_recipe_declared_by(ScopeTables& tables, const js::Node* declaration);
// `recipe.raw(...)` of such a recipe, through the recipe-raw callback.
std::optional<literal::LiteralValue> imported_recipe_raw(ScopeTables& tables, const js::CallExpression& call);
std::optional<literal::LiteralValue> call_recipe_raw(RecipeRawCallback* callback, std::string_view kind,
                                                     const literal::LiteralValue& config, literal::LiteralValue props);
// The first registration for a call's span wins.
void record_recipe_call(ScopeTables& tables, const js::CallExpression& call,
                        std::variant<ImportedRecipeCall, RawRecipeResult> payload);

}  // namespace korvo::extractor
