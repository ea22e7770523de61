// The operations of the scope, evaluation, style-call and template units that
// the driver and the JSX stage call. When a unit lands, its own header takes
// over its block here (this header then includes it) and its placeholder file
// goes; until then the placeholders answer as if nothing were known statically.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "lib/extractor/extract.h"
#include "lib/extractor/factory_component.h"
#include "lib/extractor/value_tree.h"
#include "lib/js/ast.h"

namespace korvo::extractor {

// ---------------------------------------------------------------- scope tables

struct ScopeTablesDeleter {
  void operator()(ScopeTables* tables) const;
};
using ScopeTablesPtr = std::unique_ptr<ScopeTables, ScopeTablesDeleter>;

struct ScopeTablesInput {
  const js::Program* program = nullptr;
  std::optional<std::string_view> importer_path;
  std::span<const MatchedImport> matched;
  std::optional<std::string_view> name_prefix;
  const ExtractorConfig* config = nullptr;
  const tokens::DesignTokenDictionary* tokens = nullptr;
  CrossFileContext* cross_file = nullptr;
  const LineIndex* line_index = nullptr;
  PatternRawCallback* pattern_raw = nullptr;
  RecipeRawCallback* recipe_raw = nullptr;
};
ScopeTablesPtr build_scope_tables(const ScopeTablesInput& input);

Diagnostics take_scope_diagnostics(ScopeTables& tables);
std::vector<TokenReference> take_token_references(ScopeTables& tables);
std::vector<ScopeRecipeCall> take_recipe_calls(ScopeTables& tables);
std::vector<FileDependency> take_file_dependencies(ScopeTables& tables);
std::vector<UnresolvedImport> take_unresolved_imports(ScopeTables& tables);

using CallSpanSet = absl::flat_hash_set<std::pair<uint32_t, uint32_t>>;
std::vector<CallBinding> collect_call_bindings(const js::Program& program, ScopeTables& tables,
                                               const CallSpanSet& call_spans);

// The spans of every reference to the module-scope binding `name`; none when
// the name is not bound there.
std::optional<std::vector<Span>> module_binding_reference_spans(const ScopeTables& tables, std::string_view name);
// The symbol a reference resolves to, and whether a symbol is an import binding.
std::optional<uint32_t> reference_symbol(const ScopeTables& tables, uint32_t reference_id);
bool is_import_symbol(const ScopeTables& tables, uint32_t symbol_id);

// ---------------------------------------------------------------- evaluation

std::optional<EvalValue> evaluate_expression(const js::Node* expression, ScopeTables* scope);
// Applies one `...argument` of an object literal (or a JSX spread attribute).
void spread_into_object(EvalProperties& properties, std::vector<DynamicEntry>& entries, const js::Node* argument,
                        ScopeTables* scope);
std::optional<literal::LiteralValue> evaluate_in_scope(const js::Node* expression, ScopeTables* scope);

ExprShape describe_expr_shape(const js::Node* expression);
void collect_dynamic_sites(const EvalValue& value, std::vector<std::string>& path, std::vector<DynamicSite>& out);
void collect_array_property_sites(const js::Node* expression, ScopeTables* scope, const SiteOrigin& origin,
                                  std::vector<std::string>& path, std::vector<PropertySite>& out);

// ---------------------------------------------------------------- style calls and templates

struct CallStageOutput {
  std::vector<ExtractedCall> calls;
  Diagnostics diagnostics;
  std::vector<TokenReference> token_sites;
};
// Walks the statements in order; `token_sites` off switches the token-site collection off.
void extract_style_calls(std::span<js::Node* const> statements, const ExtractState& state,
                         const LineIndex* line_index, SiteCollector* sites, bool detailed, bool token_sites,
                         CallStageOutput& out);

FactoryComponentTable collect_factory_components(std::span<js::Node* const> statements, const ExtractState& state);

struct TemplateStageInput {
  std::string_view source;
  const ComponentSource* component = nullptr;
  std::string_view path;
  std::span<const MatchedImport> matched;
  const ExtractorConfig* config = nullptr;
  const js::Program* program = nullptr;
  ScopeTables* scope = nullptr;
  bool keep_details = false;
  SiteCollector* sites = nullptr;
  size_t jsx_count = 0;  // usages recorded before the templates
};
std::vector<ExtractedJsx> extract_templates(const TemplateStageInput& input);

}  // namespace korvo::extractor
