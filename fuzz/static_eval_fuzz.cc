// Runs every static evaluator over the expressions of arbitrary source text,
// with style imports matched and the raw-call callbacks present: each must
// answer without crashing, hanging or overflowing the stack.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/extractor/arg_shapes.h"
#include "lib/extractor/binding_value.h"
#include "lib/extractor/call_bindings.h"
#include "lib/extractor/destructure.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/property_sites.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/value_tree.h"
#include "lib/js/parser.h"

namespace {

using namespace korvo::extractor;

// Every import comes from the one module m; name is the exported name and alias the local one, as
// with * bound to ns below.
MatchedImport matched(MatchCategory category, std::string name, std::string alias,
                      ImportSpecifierKind kind = ImportSpecifierKind::Named) {
  return MatchedImport{"m", std::move(name), std::move(alias), kind, category};
}

// The list is fixed and handed over ready-made, so it doesn't depend on which import statements
// the fuzz text happens to contain.
const std::vector<MatchedImport>& imports() {
  static const std::vector<MatchedImport> m = {
      matched(MatchCategory::Css, "css", "css"),
      matched(MatchCategory::Css, "firstThatWorks", "firstThatWorks"),
      matched(MatchCategory::Css, "keyframes", "keyframes"),
      matched(MatchCategory::Css, "positionTry", "positionTry"),
      matched(MatchCategory::Css, "*", "ns", ImportSpecifierKind::Namespace),
      matched(MatchCategory::Pattern, "stack", "stack"),
      matched(MatchCategory::Recipe, "button", "button"),
      matched(MatchCategory::Tokens, "token", "token"),
  };
  return m;
}

// Evaluation of a node re-evaluates the nodes below it; a bound on how many
// nodes are tried keeps one input linear enough to fuzz quickly.
constexpr size_t kMaxProbes = 400;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The shift binds tighter than the comparison: 65536 bytes still run, 65537 are skipped.
  if (size > 1 << 16) return 0;
  const std::string source(reinterpret_cast<const char*>(data), size);
  // Parse errors are not looked at, so the evaluators also run over the tree of a text with syntax
  // errors.
  korvo::js::ParseResult parsed =
      korvo::js::parse(source, korvo::js::SourceType::typescript(korvo::js::ModuleKind::Module, true));
  ExtractorConfig config;
  // Both callbacks hand back an argument unchanged, the recipe one its props, so raw calls yield a
  // value built from the input instead of stopping the evaluation.
  PatternRawCallback pattern_raw = [](std::string_view, const korvo::literal::LiteralValue& arg) -> PatternRawResult {
    return arg;
  };
  RecipeRawCallback recipe_raw =
      [](std::string_view, const korvo::literal::LiteralValue&,
         const korvo::literal::LiteralValue& props) -> std::optional<korvo::literal::LiteralValue> { return props; };
  // The input holds the addresses of config and the two callbacks, so these locals must be
  // declared before the tables and outlive their use.
  ScopeTablesInput input;
  input.program = parsed.program;
  input.matched = imports();
  input.config = &config;
  input.name_prefix = "p";
  input.pattern_raw = &pattern_raw;
  input.recipe_raw = &recipe_raw;
  ScopeTablesPtr tables = build_scope_tables(input);

  CallSpanSet calls;
  size_t probes = 0;
  // The node list is flat, so a nested expression is also evaluated as a root of its own, not just
  // as part of its parent.
  for (const korvo::js::Node* node : parsed.program->nodes) {
    // Comes before the probe limit below, so calls holds the span of every call in the tree by the
    // time collect_call_bindings gets it.
    if (const auto* call = korvo::js::dyn_cast<korvo::js::CallExpression>(node)) calls.emplace(call->start, call->end);
    // A declarator without an initializer, as in let x;, has no value to lower and is passed over.
    if (const auto* d = korvo::js::dyn_cast<korvo::js::VariableDeclarator>(node); d && d->init) {
      BindingValue lowered = lower_binding_value(d->init, *tables);
      (void)binding_value_to_eval(lowered, *tables, {d->start, d->end});
      // An id may have no symbol of its own, and the two lookups below need one.
      if (std::optional<uint32_t> symbol = tables->declared_symbol(d->id)) {
        (void)binding_path_of_symbol(d->id, *symbol, *tables);
        (void)resolve_symbol_value(*tables, *symbol);
      }
    }
    // Only expressions count, because the increment is not reached for other nodes: the 400th
    // expression is evaluated and the 401st is not. It continues rather than breaks so that later
    // calls and declarators are still handled.
    if (!korvo::js::is_expression(node->kind) || ++probes > kMaxProbes) continue;
    (void)evaluate_in_scope(node, tables.get());
    (void)evaluate_in_scope(node, nullptr);
    // No value is a normal answer for an expression that can't be evaluated; the checks on values
    // run only when there is one.
    if (std::optional<EvalValue> v = evaluate_expression(node, tables.get())) {
      (void)to_literal_value(*v);
      (void)has_unresolved_value(*v, false);
      (void)has_choice_in_spread(*v);
      std::vector<std::string> path;
      std::vector<DynamicSite> sites;
      collect_dynamic_sites(*v, path, sites);
    }
    (void)describe_expr_shape(node);
    std::vector<std::string> path;
    std::vector<DynamicSite> dynamic;
    // Works from the syntax node, so it also runs for expressions that gave no value above. The
    // same path vector then goes on to the next collector.
    collect_literal_dynamic_sites(node, tables.get(), path, dynamic);
    std::vector<PropertySite> sites;
    collect_array_property_sites(node, tables.get(), SiteOrigin{}, path, sites);
  }
  (void)collect_call_bindings(*parsed.program, *tables, calls);
  (void)take_file_dependencies(*tables);
  return 0;
}
