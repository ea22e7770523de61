#include "lib/extractor/style_calls.h"

#include <algorithm>
#include <memory>

#include "absl/container/flat_hash_set.h"
#include "absl/container/inlined_vector.h"
#include "lib/extractor/arg_shapes.h"
#include "lib/extractor/ast_util.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/property_sites.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/token_calls.h"
#include "lib/extractor/value_tree.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"

namespace korvo::extractor {
namespace {

using js::NodeKind;

uint32_t saturate(size_t n) { return n > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n); }

std::string_view category_display_name(MatchCategory category) {
  switch (category) {
    case MatchCategory::Css: return "Css";
    case MatchCategory::Recipe: return "Recipe";
    case MatchCategory::Pattern: return "Pattern";
    case MatchCategory::Jsx: return "Jsx";
    case MatchCategory::Tokens: return "Tokens";
  }
  return "Css";
}

// Css, Recipe and Pattern have `.raw` forms.
bool has_raw_form(MatchCategory category) { return category < MatchCategory::Jsx; }

const MatchedImport* matched_by_local(const ExtractState& state, std::string_view name) {
  return state.matched_by_local.find(name);
}

// A local binding of the same name hides the import; a global does not.
bool is_shadowed(const ExtractState& state, const js::Identifier& reference) {
  if (!state.scope) return false;
  const std::optional<uint32_t> symbol = state.scope->symbol_of(&reference);
  return symbol && !state.scope->is_import(*symbol);
}

// The root of `root.p1.p2` made of static members only. Most member callees
// are no style function: their root is looked up before any path is built.
const js::Identifier* member_root_of(const js::StaticMemberExpression& callee) {
  const js::Node* node = &callee;
  while (const auto* member = js::dyn_cast<js::StaticMemberExpression>(node)) {
    if (!member->property) return nullptr;
    node = member->object;
  }
  const auto* root = js::dyn_cast<js::Identifier>(node);
  return root && root->kind == NodeKind::IdentifierReference ? root : nullptr;
}

// The member names of such a callee, in source order.
absl::InlinedVector<std::string_view, 3> member_names_of(const js::StaticMemberExpression& callee) {
  absl::InlinedVector<std::string_view, 3> names;
  for (const auto* member = &callee; member; member = js::dyn_cast<js::StaticMemberExpression>(member->object)) {
    names.push_back(member->property->name);
  }
  std::reverse(names.begin(), names.end());
  return names;
}

bool in_factory_names(const ExtractorConfig& config, std::string_view name) {
  if (!config.jsx_factories) return false;
  const auto& names = *config.jsx_factories;
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Follows `const r = b` declarations from a local identifier to what they are
// initialised with; the identifier itself when it is no local alias.
const js::Node* follow_local_aliases(const js::Node* node, ScopeTables* scope) {
  absl::flat_hash_set<uint32_t> visited;
  for (;;) {
    node = unwrap_expression(node);
    const auto* id = js::dyn_cast<js::Identifier>(node);
    if (!id || !scope) return node;
    const std::optional<uint32_t> symbol = scope->symbol_of(id);
    if (!symbol || scope->is_import(*symbol)) return node;
    if (!visited.insert(*symbol).second || scope->is_reassigned(*symbol)) return nullptr;
    const auto* record = scope->symbol(*symbol);
    const auto* declarator = record ? js::dyn_cast<js::VariableDeclarator>(record->declaration) : nullptr;
    if (!declarator || !declarator->init) return nullptr;
    const auto* binding = js::dyn_cast<js::Identifier>(declarator->id);
    if (!binding || binding->kind != NodeKind::BindingIdentifier || binding->name != id->name) return nullptr;
    node = declarator->init;
  }
}

std::optional<std::string> jsx_recipe_name(const js::CallExpression& call, bool factory_member,
                                           const ExtractState& state) {
  const size_t index = factory_member ? 0 : 1;
  if (index >= call.arguments.size() || call.arguments[index]->kind == NodeKind::SpreadElement) return std::nullopt;
  const js::Node* target = follow_local_aliases(call.arguments[index], state.scope);
  if (!target) return std::nullopt;
  if (const auto* id = js::dyn_cast<js::Identifier>(target); id && id->kind == NodeKind::IdentifierReference) {
    const MatchedImport* m = matched_by_local(state, id->name);
    if (m && m->kind == ImportSpecifierKind::Named && m->category == MatchCategory::Recipe) return m->name;
    return std::nullopt;
  }
  const auto* member = js::dyn_cast<js::StaticMemberExpression>(target);
  if (!member || !member->property) return std::nullopt;
  const auto* root = js::dyn_cast<js::Identifier>(follow_local_aliases(member->object, state.scope));
  if (!root || root->kind != NodeKind::IdentifierReference) return std::nullopt;
  const MatchedImport* m = matched_by_local(state, root->name);
  if (!m || m->kind != ImportSpecifierKind::Namespace || m->category != MatchCategory::Recipe) return std::nullopt;
  const std::string_view name = member->property->name;
  const std::optional<NameSet>& names = state.config->recipe.names;
  if (names && !names->contains(name)) return std::nullopt;
  return std::string(name);
}

bool is_empty_object_literal(const js::Node* argument) {
  const auto* object = js::dyn_cast<js::ObjectExpression>(unwrap_expression(argument));
  return object && object->properties.empty();
}

std::optional<CalleeMatch> classify_named_call(const js::CallExpression& call, const MatchedImport& m,
                                               const ExtractState& state);

constexpr size_t kFirstCallsReserved = 8;
// Past this many import bindings, comparing a callee with each costs more
// than resolving it.
constexpr size_t kComparedImportNames = 16;

// Past this many nodes the analysis may leave a deep callee unresolved: only
// a smaller tree's callees are sure to be references it records.
constexpr uint32_t kListedTreeNodes = 8 * kMaxNestingDepth;

enum class Once : uint8_t { Unknown, Yes, No };
struct ImportName {
  std::string_view name;
  uint32_t symbol;  // kNoId when listed from the import declarations
  const js::Node* declaration;  // the symbol's declaration: for a listed import, its specifier
  Once once = Once::Unknown;  // whether no other declaration has the name
  const MatchedImport* matched = nullptr;  // the matched import of that local name
  uint32_t declarations = 0;  // identifiers that may declare the name, counted while listing
};

const js::Identifier* import_local(const js::Node* specifier) {
  if (const auto* s = js::dyn_cast<js::ImportSpecifier>(specifier)) return s->local;
  if (const auto* s = js::dyn_cast<js::ImportDefaultSpecifier>(specifier)) return s->local;
  if (const auto* s = js::dyn_cast<js::ImportNamespaceSpecifier>(specifier)) return s->local;
  return nullptr;
}

// Every call of the tree, an outer call before the calls in its callee and arguments.
class CallCollector {
 public:
  CallCollector(const ExtractState& state, const CallStageOptions& options, CallStageOutput& out)
      : state_(state),
        out_(out),
        line_index_(options.line_index),
        // No call is a token call in a file that imports no token function.
        token_sites_(options.token_sites && state.scope && state.scope->imports_category(MatchCategory::Tokens)),
        sites_(options.sites),
        detailed_(options.detailed) {}

  // The parser lists the calls in pre-order, the order of a walk, without
  // walking the tree again.
  void visit(const js::Program& program) {
    for (const js::CallExpression* call : program.calls) visit_style_call(*call);
  }

 private:
  void visit_style_call(const js::CallExpression& call) {
    ScopeTables* scope = state_.scope;
    if (token_sites_ && scope) record_token_site(call, *scope);
    if (const auto* id = js::dyn_cast<js::Identifier>(call.callee); id && id->kind == NodeKind::IdentifierReference) {
      visit_named_call(call, *id);
      return;
    }
    if (scope && is_unmatched_member_call(call, *scope)) return;
    if (scope) register_cross_file_recipe(call, *scope);
    if (std::optional<CalleeMatch> match = classify_style_call(call, state_)) collect_call(call, std::move(*match));
  }

  // `rows.map(...)`: a member callee calls a style function, another file's
  // recipe or its `.raw` form only from the root of its chain of names, and
  // only when that root is named after an import.
  bool is_unmatched_member_call(const js::CallExpression& call, const ScopeTables& scope) {
    const auto* member = js::dyn_cast<js::StaticMemberExpression>(call.callee);
    if (!member || !list_import_names(scope) || !matched_all_listed_) return false;
    const js::Identifier* root = member_root_of(*member);
    return root == nullptr || find_import_name(root->name) == nullptr;
  }

  // Most calls name their callee: it is looked up once, for both the style
  // functions and the recipes of other files.
  void visit_named_call(const js::CallExpression& call, const js::Identifier& callee) {
    ScopeTables* scope = state_.scope;
    const MatchedImport* m = nullptr;
    std::optional<uint32_t> symbol;
    const js::Node* import_declaration = nullptr;  // of the import the callee names, when known without its symbol
    if (!scope) {
      m = matched_by_local(state_, callee.name);
    } else {
      ImportName* import = nullptr;
      if (list_import_names(*scope)) {
        import = find_import_name(callee.name);
        if (import != nullptr) {
          m = import->matched;
        } else {
          // A callee no import is named after is a local binding or a global:
          // it calls a style function only by a matched import's name.
          if (matched_all_listed_) return;
          m = matched_by_local(state_, callee.name);
          if (m == nullptr) return;
        }
      } else {
        m = matched_by_local(state_, callee.name);
      }
      if (import != nullptr && import->once == Once::Unknown && import->symbol == js::kNoId) {
        // Only the analysis tells whether the name's other declarations hide the import here.
        list_import_names_from_analysis(*scope);
        import = list_import_names(*scope) ? find_import_name(callee.name) : nullptr;
      }
      if (import != nullptr && declared_once(*import, *scope) &&
          (!scope->analyzed() || callee.semantic_id != js::kNoId)) {
        import_declaration = import->declaration;
      } else {
        symbol = scope->symbol_of(&callee);
        // A local binding's name calls neither.
        if (symbol && !scope->is_import(*symbol)) return;
      }
    }
    if (!m) {
      // Only a binding imported from no style module can be another file's
      // recipe (the scope tables hold the same matched imports).
      if (import_declaration) {
        register_imported_recipe(call, *scope, [&] { return imported_recipe_declared_by(*scope, import_declaration); });
      } else if (symbol) {
        register_imported_recipe(call, *scope, [&] { return imported_recipe_of(*scope, *symbol); });
      }
      return;
    }
    if (std::optional<CalleeMatch> match = classify_named_call(call, *m, state_)) {
      collect_call(call, std::move(*match));
    }
  }

  void record_token_site(const js::CallExpression& call, ScopeTables& scope) {
    std::optional<TokenCall> token = parse_token_call(scope, call);
    if (!token) return;
    TokenReference site{token->path, std::nullopt, call.start, call.end, false, token->var_form};
    if (const tokens::DesignTokenDictionary* dictionary = scope.token_dictionary()) {
      std::optional<std::string_view> fallback;
      if (token->fallback) fallback = *token->fallback;
      if (std::optional<TokenResolution> resolved = resolve_token_call(
              *dictionary, token->path, token->var_form ? TokenCallMode::Var : TokenCallMode::Token, fallback)) {
        site.value = std::move(resolved->value);
        site.is_var = resolved->is_var;
      }
    }
    out_.token_sites.push_back(std::move(site));
  }

  // Calls of recipes that other project files define, for the project to encode.
  void register_cross_file_recipe(const js::CallExpression& call, ScopeTables& scope) {
    imported_recipe_raw(scope, call);
    const auto* id = js::dyn_cast<js::Identifier>(unwrap_expression(call.callee));
    if (id && id->kind == NodeKind::IdentifierReference) {
      register_imported_recipe(call, scope, [&] { return imported_recipe_alias(scope, *id); });
    }
  }

  template <class FindRecipe>
  void register_imported_recipe(const js::CallExpression& call, ScopeTables& scope, FindRecipe&& find_recipe) {
    if (!scope.recipe_raw() || !*scope.recipe_raw()) return;
    std::optional<ImportedRecipe> recipe = find_recipe();
    if (!recipe) return;
    std::optional<literal::LiteralValue> selection;
    if (call.arguments.empty()) {
      selection = literal::LiteralValue::object({});
    } else if (call.arguments.size() == 1 && call.arguments[0]->kind != NodeKind::SpreadElement) {
      selection = evaluate_in_scope(call.arguments[0], &scope);
    }
    if (!selection) return;
    record_recipe_call(scope, call,
                       ImportedRecipeCall{std::move(recipe->kind), std::move(recipe->config), std::move(*selection)});
  }

  void collect_call(const js::CallExpression& call, CalleeMatch&& match) {
    ScopeTables* scope = state_.scope;
    const size_t count = call.arguments.size();
    // Arguments written as plain literals need no value tree, unless its
    // details or dynamic sites are asked for. Such a call is built where it
    // is kept, and taken back when it records nothing.
    // The room taken for literal arguments serves evaluated ones just as well.
    decltype(ExtractedCall::args) room;
    if (!sites_ && !detailed_) {
      // A file with one style call usually has several: room for them at
      // once saves moving each call as the list grows.
      if (out_.calls.capacity() == 0) reserve_call_list(out_.calls, kFirstCallsReserved);
      ExtractedCall& kept = out_.calls.emplace_back();
      reserve_call_args(kept.args, count);
      if (all_literal_only(call, kept.args)) {
        if (!records(match, kept.args)) {
          out_.calls.pop_back();
          report_unextractable(call, match);
          return;
        }
        fill_call(call, std::move(match), kept);
        return;
      }
      room = std::move(kept.args);
      room.clear();
      out_.calls.pop_back();
    }
    ExtractedCall record;
    record.args = std::move(room);
    reserve_call_args(record.args, count);
    std::vector<std::optional<EvalValue>> values;
    values.reserve(count);
    for (const js::Node* argument : call.arguments) {
      if (argument->kind == NodeKind::SpreadElement) {
        values.emplace_back();
      } else {
        values.push_back(evaluate_spanned(argument, scope));
      }
    }

    if (sites_) push_dynamic_sites(call, match.category, values);

    if (detailed_) {
      for (const std::optional<EvalValue>& value : values) {
        record.args.push_back(value ? to_literal_outcomes(*value) : std::nullopt);
      }
    } else {
      for (std::optional<EvalValue>& value : values) {
        record.args.push_back(value ? into_literal_outcomes(std::move(*value)) : std::nullopt);
      }
      values.clear();
      values.shrink_to_fit();
    }

    if (!records(match, record.args)) {
      report_unextractable(call, match);
      return;
    }

    if (detailed_) fill_details(call, match, std::move(values), record.details);
    if (sites_) push_property_sites(call);
    if (out_.calls.capacity() == 0) reserve_call_list(out_.calls, kFirstCallsReserved);
    fill_call(call, std::move(match), out_.calls.emplace_back(std::move(record)));
  }

  static bool all_literal_only(const js::CallExpression& call,
                               std::vector<std::optional<literal::LiteralValue>>& args) {
    for (const js::Node* argument : call.arguments) {
      if (!literal_only_value_into(argument, *args.emplace_back(std::in_place))) return false;
    }
    return true;
  }

  static void fill_call(const js::CallExpression& call, CalleeMatch&& match, ExtractedCall& record) {
    if (match.factory_member) {
      record.name = std::move(match.factory_name);
    } else {
      fill_empty_string(record.name, match.name);
    }
    fill_empty_string(record.alias, match.alias);
    record.recipe_name = std::move(match.recipe_name);
    record.start = call.start;
    record.end = call.end;
    record.factory_member = match.factory_member;
    record.category = match.category;
  }

  static bool records(const CalleeMatch& match, const std::vector<std::optional<literal::LiteralValue>>& args) {
    auto any = [&](auto&& pred) { return std::any_of(args.begin(), args.end(), pred); };
    switch (match.category) {
      case MatchCategory::Recipe:
      case MatchCategory::Pattern: return true;
      case MatchCategory::Jsx:
        return match.recipe_name.has_value() ||
               any([](const std::optional<literal::LiteralValue>& a) { return a && a->is_object(); });
      case MatchCategory::Css:
      case MatchCategory::Tokens:
        return any([](const std::optional<literal::LiteralValue>& a) { return a.has_value(); });
    }
    return false;
  }

  void report_unextractable(const js::CallExpression& call, const CalleeMatch& match) {
    if (match.category == MatchCategory::Jsx || call.arguments.empty() || state_.config->jsx_enabled) return;
    out_.diagnostics.push_back(
        unextractable_call_warning(match.category, match.recorded_name(), Span{call.start, call.end}, line_index_));
  }

  void push_dynamic_sites(const js::CallExpression& call, MatchCategory category,
                          const std::vector<std::optional<EvalValue>>& values) {
    if (category == MatchCategory::Recipe || category == MatchCategory::Tokens) return;
    const bool report_missing = category != MatchCategory::Jsx;
    std::vector<std::string> path;
    for (size_t i = 0; i < values.size(); ++i) {
      if (values[i]) {
        collect_dynamic_sites(*values[i], path, sites_->dynamic_sites);
      } else if (report_missing) {
        const js::Node* argument = call.arguments[static_cast<uint32_t>(i)];
        sites_->dynamic_sites.push_back(DynamicSite{{}, argument->start, argument->end, DynamicSiteKind::NoValue});
      }
    }
  }

  void push_property_sites(const js::CallExpression& call) {
    const SiteOrigin origin{saturate(out_.calls.size()), Span{call.start, call.end}, SiteOwnerKind::StyleCall};
    std::vector<std::string> path;
    for (const js::Node* argument : call.arguments) {
      if (const auto* object = js::dyn_cast<js::ObjectExpression>(argument)) {
        collect_object_property_sites(*object, state_.scope, origin, path, sites_->property_sites);
      }
    }
  }

  void fill_details(const js::CallExpression& call, const CalleeMatch& match,
                    std::vector<std::optional<EvalValue>> values, CallDetails& details) {
    details.arg_spans.reserve(call.arguments.size());
    details.empty_object_args.reserve(call.arguments.size());
    details.arg_sources.reserve(call.arguments.size());
    for (const js::Node* argument : call.arguments) {
      details.arg_spans.push_back(span_of(argument));
      const bool spread = argument->kind == NodeKind::SpreadElement;
      details.empty_object_args.push_back(!spread && is_empty_object_literal(argument));
      if (spread) {
        details.arg_sources.emplace_back();
      } else {
        details.arg_sources.push_back(describe_expr_shape(argument));
      }
    }
    details.arg_values = std::move(values);
    details.callee_span = span_of(call.callee);
    details.callee_is_member = call.callee->kind == NodeKind::StaticMemberExpression;
    details.starts_statement = !state_.scope || starts_expression_statement(&call);
    details.takes_any_expression = takes_any_expression(&call);
    details.raw = match.raw;
  }

  // The file's import bindings, listed on its first callee that asks: a few
  // names to compare, where resolving each callee hashes its name and walks
  // its scopes. False when there are too many to compare.
  bool list_import_names(const ScopeTables& scope) {
    if (!import_names_listed_) list_import_names_once(scope);
    return !import_names_too_many_;
  }

  [[gnu::noinline]] void list_import_names_once(const ScopeTables& scope) {
    import_names_listed_ = true;
    if (scope.analyzed() || !list_declared_imports(scope.program())) list_import_names_from_analysis(scope);
  }

  // The import symbols of the analysis, which it runs if it has not yet.
  void list_import_names_from_analysis(const ScopeTables& scope) {
    import_names_.clear();
    import_name_bits_ = 0;
    import_names_too_many_ = false;
    const js::Semantic& semantic = scope.semantic();
    for (uint32_t id = 0, count = semantic.symbol_count(); id < count; ++id) {
      const js::Symbol& symbol = semantic.symbol(id);
      if ((symbol.flags & js::kSymbolImport) == 0) continue;
      if (import_names_.size() == kComparedImportNames) {
        import_names_.clear();
        import_names_too_many_ = true;
        break;
      }
      import_names_.push_back({symbol.name, id, symbol.declaration});
    }
    if (!import_names_too_many_) finish_listing();
  }

  void finish_listing() {
    for (ImportName& named : import_names_) {
      named.matched = matched_by_local(state_, named.name);
      import_name_bits_ |= name_bit(named.name);
    }
    matched_all_listed_ = !state_.matched_by_local.any(
        [&](const MatchedImport& matched) { return find_import_name(matched.alias) == nullptr; });
  }

  // The same names without the analysis, when the file's import symbols are
  // exactly the distinct local names of its top-level import declarations:
  // no import nested in a namespace or block, no `import x = ...`, no name
  // imported twice. The parser's list of what may declare a name counts the
  // declarations of each (its own import's among them); a name with one is
  // declared by its import alone. False, with nothing listed, otherwise.
  bool list_declared_imports(const js::Program& program) {
    if (program.nodes.size() > kListedTreeNodes) return false;
    uint32_t locals = 0;
    for (const js::Node* statement : program.body) {
      const auto* declaration = js::dyn_cast<js::ImportDeclaration>(statement);
      if (!declaration) continue;
      for (const js::Node* specifier : declaration->specifiers) {
        const js::Identifier* local = import_local(specifier);
        if (!local) continue;
        ++locals;
        if (local->name.empty()) continue;  // declares nothing
        if (import_names_.size() == kComparedImportNames || find_import_name(local->name) != nullptr) {
          return unlist();
        }
        // Its own import declares it once; the list below must meet that binding.
        import_names_.push_back({local->name, js::kNoId, specifier, Once::Unknown, nullptr, 1});
        import_name_bits_ |= name_bit(local->name);
      }
    }
    const js::Node* root = &program;
    uint32_t import_bindings = 0;
    for (const js::Identifier* binding : program.bindings) {
      const js::Node* parent = binding->parent;
      if (parent && (parent->kind == NodeKind::ImportSpecifier || parent->kind == NodeKind::ImportDefaultSpecifier ||
                     parent->kind == NodeKind::ImportNamespaceSpecifier)) {
        if (!parent->parent || parent->parent->kind != NodeKind::ImportDeclaration || parent->parent->parent != root ||
            import_local(parent) != binding) {
          return unlist();
        }
        ++import_bindings;
        continue;
      }
      if (parent && parent->kind == NodeKind::TSImportEqualsDeclaration) return unlist();
      if (ImportName* named = find_import_name(binding->name)) ++named->declarations;
    }
    // An import binding the list has not met is one it cannot place; with
    // every one met, each import's own binding is the one counted above.
    if (import_bindings != locals) return unlist();
    for (ImportName& named : import_names_) {
      if (named.declarations == 1) named.once = Once::Yes;
    }
    finish_listing();
    return true;
  }

  bool unlist() {
    import_names_.clear();
    import_name_bits_ = 0;
    return false;
  }

  // Most callees are named after no import: one bit per name's length and
  // first byte tells most of them apart before any name is compared.
  static uint64_t name_bit(std::string_view name) {
    const size_t first = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
    return uint64_t{1} << ((first + name.size() * 8) % 64);
  }

  ImportName* find_import_name(std::string_view name) {
    if ((import_name_bits_ & name_bit(name)) == 0) return nullptr;
    for (ImportName& named : import_names_) {
      // Names of one length often differ in their first byte: compared before the call.
      if (named.name.size() == name.size() && (name.empty() || named.name[0] == name[0]) && named.name == name) {
        return &named;
      }
    }
    return nullptr;
  }

  // Every reference of a name that only a module-scope import declares
  // resolves to that import.
  static bool declared_once(ImportName& import, const ScopeTables& scope) {
    if (import.once == Once::Unknown) {
      const js::Semantic& semantic = scope.semantic();
      const bool once = semantic.symbol(import.symbol).scope == semantic.root_scope() &&
                        semantic.sole_symbol(import.name) == import.symbol;
      import.once = once ? Once::Yes : Once::No;
    }
    return import.once == Once::Yes;
  }

  const ExtractState& state_;
  CallStageOutput& out_;
  const LineIndex* line_index_;
  bool token_sites_;
  SiteCollector* sites_;
  bool detailed_;
  absl::InlinedVector<ImportName, kComparedImportNames> import_names_;
  uint64_t import_name_bits_ = 0;  // name_bit of every listed name
  bool import_names_listed_ = false;
  bool import_names_too_many_ = false;
  // Every matched import's local name is a listed name: a callee named after
  // none is no style call.
  bool matched_all_listed_ = false;
};

bool usable(const MatchedImport& m, const ExtractorConfig& config) {
  return m.category != MatchCategory::Jsx || config.jsx_enabled;
}

// A call of the unshadowed name of matched import `m`.
std::optional<CalleeMatch> classify_named_call(const js::CallExpression& call, const MatchedImport& m,
                                               const ExtractState& state) {
  if (!usable(m, *state.config) || m.kind == ImportSpecifierKind::Namespace) return std::nullopt;
  CalleeMatch match;
  match.name = m.name;
  match.alias = m.alias;
  match.category = m.category;
  if (match.category == MatchCategory::Jsx) match.recipe_name = jsx_recipe_name(call, false, state);
  return match;
}

// A call of a member of the unshadowed matched import `m`.
std::optional<CalleeMatch> classify_member_call(const js::CallExpression& call,
                                                const js::StaticMemberExpression& callee, const MatchedImport& m,
                                                const ExtractState& state) {
  const ExtractorConfig& config = *state.config;
  if (!usable(m, config)) return std::nullopt;
  const absl::InlinedVector<std::string_view, 3> names = member_names_of(callee);
  CalleeMatch match;
  match.alias = m.alias;
  match.category = m.category;
  if (m.kind == ImportSpecifierKind::Named) {
    if (m.category == MatchCategory::Jsx && in_factory_names(config, m.name)) {
      match.factory_name = m.name;
      for (std::string_view name : names) match.factory_name.append(".").append(name);
      match.factory_member = true;
    } else if (names.size() == 1 && names[0] == "raw" && has_raw_form(m.category)) {
      match.name = m.name;
      match.raw = true;
    } else {
      return std::nullopt;
    }
  } else if (m.kind == ImportSpecifierKind::Namespace) {
    if (names.size() == 2 && names[1] == "raw" && has_raw_form(m.category)) {
      match.raw = true;
    } else if (names.size() != 1) {
      return std::nullopt;
    }
    if (!category_accepts_name(config, m.category, names[0])) return std::nullopt;
    match.name = names[0];
  } else {
    return std::nullopt;
  }
  if (match.category == MatchCategory::Jsx) match.recipe_name = jsx_recipe_name(call, match.factory_member, state);
  return match;
}

}  // namespace

Diagnostic unextractable_call_warning(MatchCategory category, std::string_view name, Span span,
                                      const LineIndex* lines) {
  std::string message;
  message.append(category_display_name(category)).append(" call `").append(name);
  message.append("` received a dynamic argument, so no static CSS was generated for this call");
  Diagnostic diagnostic = Diagnostic::warning("korvo_call_unextractable", std::move(message));
  diagnostic.span = span;
  if (lines) diagnostic.location = source_range_at(*lines, span);
  return diagnostic;
}

std::optional<CalleeMatch> classify_style_call(const js::CallExpression& call, const ExtractState& state) {
  const js::Node* callee = call.callee;
  if (const auto* id = js::dyn_cast<js::Identifier>(callee); id && id->kind == NodeKind::IdentifierReference) {
    const MatchedImport* m = matched_by_local(state, id->name);
    if (!m || is_shadowed(state, *id)) return std::nullopt;
    return classify_named_call(call, *m, state);
  }
  const auto* member = js::dyn_cast<js::StaticMemberExpression>(callee);
  const js::Identifier* root = member ? member_root_of(*member) : nullptr;
  if (!root) return std::nullopt;
  const MatchedImport* m = matched_by_local(state, root->name);
  if (!m || is_shadowed(state, *root)) return std::nullopt;
  return classify_member_call(call, *member, *m, state);
}

void extract_style_calls(const js::Program& program, const ExtractState& state, const CallStageOptions& options,
                         CallStageOutput& out) {
  CallCollector collector(state, options, out);
  collector.visit(program);
}

}  // namespace korvo::extractor
