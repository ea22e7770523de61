/*
 * Turns JSX elements and compiled runtime calls into ExtractedJsx usages in one pass over a
 * program's flat node list. Two tables are built first, the local names of the React runtime and
 * the factory components, because a use may stand before the declaration it depends on. For each
 * node the visitor resolves the element name to a JsxMatch, lets tag rules override that,
 * evaluates and filters the props, and hands the result to a shared finishing step that may still
 * drop it. Elements and calls differ in how props are gathered but share name resolution and
 * finishing. Usages accumulate in source order, and property sites refer to them by index, so
 * sites must be pushed before their usage.
 */
#include "lib/extractor/style_tree.h"

#include <algorithm>

#include "lib/extractor/arg_shapes.h"
#include "lib/extractor/ast_util.h"
#include "lib/extractor/evaluate.h"
#include "lib/extractor/property_sites.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/value_tree.h"
#include "lib/shared/text.h"

namespace korvo::extractor {
namespace {

// Only `name` is folded to lower case, so `needle` must already be lower case or it cannot match.
// An empty needle matches every name.
bool ascii_lower_contains(std::string_view name, std::string_view needle) {
  if (needle.size() > name.size()) return false;
  for (size_t i = 0; i + needle.size() <= name.size(); ++i) {
    size_t j = 0;
    for (; j < needle.size(); ++j) {
      char c = name[i + j];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
      if (c != needle[j]) break;
    }
    if (j == needle.size()) return true;
  }
  return false;
}

// `createElement` is left out on purpose of this test: visit_call_expression accepts it only on an
// object known to be React.
bool is_runtime_function(std::string_view name) { return name == "jsx" || name == "jsxs" || name == "jsxDEV"; }

// The listed names are compared with the exported name, but the local name is stored, since calls
// use that one: `import { jsx as _jsx }` adds `_jsx`. A namespace import is taken whatever the
// list says, and a default import is ignored.
void add_runtime_imports(JsxRuntimeNames& names, const ImportRecord& record,
                         std::initializer_list<std::string_view> listed) {
  for (const ImportSpecifier& spec : record.specifiers) {
    if (spec.type_only) continue;
    if (spec.kind == ImportSpecifierKind::Named &&
        std::find(listed.begin(), listed.end(), spec.imported) != listed.end())
      names.direct_functions.insert(spec.local);
    else if (spec.kind == ImportSpecifierKind::Namespace) names.namespaces.insert(spec.local);
  }
}

// Two independent tests. `const R = require("react")` is recognised by its initialiser and returns
// at once. Anything else is judged by the variable's name alone, so `const _jsxRuntime =
// require("react/jsx-runtime")` falls through the first test and passes the second, containing
// both "jsx" and "runtime". Destructuring patterns and declarations without an initialiser are
// skipped.
void note_runtime_binding(JsxRuntimeNames& names, const js::VariableDeclarator& declarator) {
  const auto* id = js::dyn_cast<js::Identifier>(declarator.id);
  if (!id || declarator.id->kind != js::NodeKind::BindingIdentifier || !declarator.init) return;
  const js::Node* init = unwrap_expression_and_sequences(declarator.init);
  if (const auto* call = js::dyn_cast<js::CallExpression>(init)) {
    const auto* callee = js::dyn_cast<js::Identifier>(unwrap_expression_and_sequences(call->callee));
    if (callee && callee->name == "require" && !call->arguments.empty()) {
      const auto* arg = js::dyn_cast<js::StringLiteral>(call->arguments[0]);
      if (arg && arg->value == "react") {
        names.required_react.insert(id->name);
        return;
      }
    }
  }
  if (ascii_lower_contains(id->name, "jsx") &&
      (ascii_lower_contains(id->name, "runtime") || ascii_lower_contains(id->name, "exports")))
    names.runtime_objects.insert(id->name);
}

// An `Unknown` or `Partial` takes the span of the expression it came from.
void respan(EvalValue& value, Span span) {
  if (auto* unknown = value.get_if<EvalValue::Unknown>()) unknown->span = span;
  if (auto* partial = value.get_if<EvalValue::Partial>()) partial->span = span;
}

// A namespaced name is joined with a colon, as in `xlink:href`. Any other node gives an empty
// string.
std::string attribute_name(const js::Node* name) {
  if (const auto* id = js::dyn_cast<js::JSXIdentifier>(name)) return std::string(id->name);
  if (const auto* ns = js::dyn_cast<js::JSXNamespacedName>(name)) {
    std::string out(ns->namespace_name ? ns->namespace_name->name : std::string_view());
    out.push_back(':');
    if (ns->name) out.append(ns->name->name);
    return out;
  }
  return {};
}

// Null stands for "nothing to evaluate": the value is not a `{...}` container, or the container is
// empty or holds only a comment.
const js::Node* container_expression(const js::Node* value) {
  const auto* container = js::dyn_cast<js::JSXExpressionContainer>(value);
  if (!container || !container->expression || container->expression->kind == js::NodeKind::JSXEmptyExpression)
    return nullptr;
  return container->expression;
}

// Describes the attribute as written, without evaluating it or asking whether it is a style prop.
// A bare attribute has neither a static value nor an expression. `color="red"` has only the static
// value, while `color={"red"}` has the static value, the expression flag and a shape. An element
// used directly as a value sets the flag but has no shape.
JsxAttributeDetail attribute_detail(const js::Node* attribute) {
  JsxAttributeDetail detail;
  detail.span = span_of(attribute);
  if (const auto* spread = js::dyn_cast<js::JSXSpreadAttribute>(attribute)) {
    detail.is_spread = true;
    detail.has_expression = true;
    if (spread->argument) detail.spread_shape = describe_expr_shape(spread->argument);
    return detail;
  }
  const auto* attr = js::cast<js::JSXAttribute>(attribute);
  detail.name = attribute_name(attr->name);
  const js::Node* value = attr->value;
  if (!value) return detail;
  if (const auto* str = js::dyn_cast<js::StringLiteral>(value)) {
    detail.static_value = std::string(str->value);
    return detail;
  }
  detail.has_expression = true;
  if (const js::Node* expression = container_expression(value)) {
    if (const auto* str = js::dyn_cast<js::StringLiteral>(unwrap_expression(expression)))
      detail.static_value = std::string(str->value);
    detail.value_shape = describe_expr_shape(expression);
  }
  return detail;
}

// Clamping keeps a huge index from wrapping round to a small one that belongs to another usage.
uint32_t saturate_index(size_t index) { return index > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(index); }

}  // namespace

std::string join_dotted_path(std::string_view base, std::span<const std::string_view> path) {
  std::string out(base);
  for (std::string_view name : path) {
    out.push_back('.');
    out.append(name);
  }
  return out;
}

// The outermost node holds the last name, so names are gathered backwards and then reversed:
// `UI.Card.Title` yields Title, Card, and ends as root `UI` with path Card, Title. A missing
// property adds an empty name, which keeps the path as long as the chain.
std::optional<MemberPath> jsx_member_path(const js::JSXMemberExpression& name) {
  MemberPath out;
  const js::Node* node = &name;
  while (const auto* member = js::dyn_cast<js::JSXMemberExpression>(node)) {
    out.path.push_back(member->property ? member->property->name : std::string_view());
    node = member->object;
  }
  const auto* root = js::dyn_cast<js::Identifier>(node);
  if (!root) return std::nullopt;  // rooted at `this`
  out.root = root;
  std::reverse(out.path.begin(), out.path.end());
  return out;
}

// Walks the chain as jsx_member_path does, but for ordinary expressions. A bare identifier gives
// none, so a returned path has at least one name. A computed access such as `UI["Box"]` ends the
// walk on a node that is not an identifier and gives none too.
std::optional<MemberPath> static_member_path(const js::Node* expression) {
  MemberPath out;
  const js::Node* node = expression;
  while (const auto* member = js::dyn_cast<js::StaticMemberExpression>(node)) {
    out.path.push_back(member->property ? member->property->name : std::string_view());
    node = member->object;
  }
  const auto* root = js::dyn_cast<js::Identifier>(node);
  if (!root || out.path.empty() || root->kind != js::NodeKind::IdentifierReference) return std::nullopt;
  out.root = root;
  std::reverse(out.path.begin(), out.path.end());
  return out;
}

// Looks at the last access only, so the object may be any expression: both `UI.Box` and
// `get().Box` give `Box`.
std::optional<std::string_view> static_member_property(const js::Node* expression) {
  const auto* member = js::dyn_cast<js::StaticMemberExpression>(unwrap_expression(expression));
  if (!member || !member->property) return std::nullopt;
  return member->property->name;
}

// Type-only imports and specifiers are passed over because they do not exist at run time. From
// "react", default and namespace imports become objects to call through, and `createElement` is
// the one named import that counts.
JsxRuntimeNames collect_jsx_runtime_names(const js::Program& program, std::span<const ImportRecord> imports) {
  JsxRuntimeNames names;
  for (const ImportRecord& record : imports) {
    if (record.type_only) continue;
    if (record.module == "react") {
      for (const ImportSpecifier& spec : record.specifiers) {
        if (spec.type_only) continue;
        if (spec.kind == ImportSpecifierKind::Default || spec.kind == ImportSpecifierKind::Namespace)
          names.namespaces.insert(spec.local);
        else if (spec.imported == "createElement") names.direct_functions.insert(spec.local);
      }
    } else if (record.module == "react/jsx-runtime") {
      add_runtime_imports(names, record, {"jsx", "jsxs"});
    } else if (record.module == "react/jsx-dev-runtime") {
      add_runtime_imports(names, record, {"jsxDEV"});
    }
  }
  // The node list covers nested scopes as well, so a declarator inside a function adds its name to
  // the same flat sets as a top-level one.
  for (const js::Node* node : program.nodes) {
    if (const auto* declarator = js::dyn_cast<js::VariableDeclarator>(node)) note_runtime_binding(names, *declarator);
  }
  return names;
}

// The state is kept by reference and must outlive the visitor. A null `sites` turns off all site
// collection.
JsxVisitor::JsxVisitor(const ExtractState& state, JsxRuntimeNames runtime_names,
                       FactoryComponentTable factory_components, const JsxStageOptions& options)
    : state_(state),
      runtime_names_(std::move(runtime_names)),
      factory_components_(std::move(factory_components)),
      keep_details_(options.keep_details),
      sites_(options.sites) {}

void JsxVisitor::walk(const js::Program& program) {
  // The program's nodes are in source order, a parent before its children.
  for (const js::Node* node : program.nodes) {
    // Nested elements and calls are nodes of their own in the list, so the visit methods never
    // descend into children. For `<Box><Text/></Box>` the usage of Box is recorded before that of
    // Text.
    if (const auto* element = js::dyn_cast<js::JSXElement>(node)) visit_jsx_element(*element);
    else if (const auto* call = js::dyn_cast<js::CallExpression>(node)) visit_call_expression(*call);
  }
}

// True only on proof: the reference must resolve to a symbol that is not an import, as with
// `function f(Box) { return <Box/>; }`. Without scope data, a semantic id or a resolved symbol the
// answer is false, and the name is taken to be the import.
bool JsxVisitor::is_shadowed_import(const js::Identifier& reference) const {
  if (!state_.scope) return false;
  const uint32_t reference_id = state_.scope->semantic_id_of(reference);
  if (reference_id == js::kNoId) return false;
  const std::optional<uint32_t> symbol = reference_symbol(*state_.scope, reference_id);
  return symbol && !is_import_symbol(*state_.scope, *symbol);
}

// Three sources are tried in order of strength: a matched import, a factory component, then the
// bare name against the configuration.
std::optional<JsxMatch> JsxVisitor::resolve_identifier_element(const js::Identifier& name,
                                                               bool allow_factory_components) const {
  const ExtractorConfig& config = *state_.config;
  if (const MatchedImport* found = state_.matched_by_local.find(name.name)) {
    const MatchedImport& m = *found;
    // A matched import settles the question either way. Returning here, rather than falling
    // through, keeps a shadowed or rejected import from being picked up again by its capitalised
    // name.
    if (m.kind != ImportSpecifierKind::Named || !category_accepts_name(config, m.category, m.name) ||
        is_shadowed_import(name))
      return std::nullopt;
    // `style_element` keeps its default of true, so finish_jsx_usage records the element even when
    // it has no style props.
    return JsxMatch{.name = m.name, .alias = m.alias, .from_binding = true, .category = m.category};
  }
  if (allow_factory_components && state_.scope) {
    if (auto it = factory_components_.find(name.name); it != factory_components_.end()) {
      const FactoryComponent& component = it->second;
      // The table is keyed by name alone, so the symbols must agree as well; otherwise a variable
      // of the same name in another scope would receive this component's styles. On a mismatch the
      // search goes on to the name rules below.
      if (component.symbol != UINT32_MAX && state_.scope->semantic_id_of(name) != js::kNoId &&
          reference_symbol(*state_.scope, name.reference_id()) == std::optional<uint32_t>(component.symbol)) {
        return JsxMatch{.name = component.factory + "." + component.element,
                        .alias = std::string(name.name),
                        .factory_component = &component,
                        .from_binding = true};
      }
    }
  }
  // A name listed in the configuration is a full match. One that passes only the general name test
  // is marked weak with `style_element` false, so its data is filtered again later and the usage
  // is dropped when nothing is left.
  const bool style_element = is_configured_element_name(config.jsx_matchers, name.name);
  if (!style_element && !matches_style_element_name(config.jsx_matchers, name.name, config.jsx_enabled))
    return std::nullopt;
  return JsxMatch{.name = std::string(name.name), .alias = std::string(name.name), .style_element = style_element};
}

// The result uses the exported name rather than the local one, so with `import { styled as s }`
// the tag `<s.div>` becomes `styled.div`.
std::optional<JsxMatch> JsxVisitor::resolve_member_element(const js::Identifier& root,
                                                           std::span<const std::string_view> path) const {
  const ExtractorConfig& config = *state_.config;
  if (const MatchedImport* found = state_.matched_by_local.find(root.name)) {
    const MatchedImport& m = *found;
    if (is_shadowed_import(root)) return std::nullopt;
    switch (m.kind) {
      case ImportSpecifierKind::Named: {
        std::string joined = join_dotted_path(m.name, path);
        // A factory accepts any member, such as `styled.div` or `styled.span`, provided its own
        // name is accepted. For other named imports the whole dotted name has to be configured.
        if (is_jsx_factory(config, m.name)) {
          if (!category_accepts_name(config, m.category, m.name)) return std::nullopt;
        } else if (!is_configured_element_name(config.jsx_matchers, joined)) {
          return std::nullopt;
        }
        return JsxMatch{.name = std::move(joined), .alias = m.alias, .from_binding = true, .category = m.category};
      }
      case ImportSpecifierKind::Namespace: {
        // The first path name is the real export, so it alone is tested and the namespace's own
        // name is left out: with `import * as UI`, `<UI.Card.Title>` tests `Card` and is named
        // `Card.Title`. The emptiness check must come before front().
        if (path.empty() || !category_accepts_name(config, m.category, path.front())) return std::nullopt;
        return JsxMatch{.name = join_dotted_path(path.front(), path.subspan(1)),
                        .alias = m.alias,
                        .from_binding = true,
                        .category = m.category};
      }
      case ImportSpecifierKind::Default: return std::nullopt;
    }
  }
  // Reached only when the root is not a matched import, so the name is built and judged as
  // written.
  std::string joined = join_dotted_path(root.name, path);
  const bool style_element = is_configured_element_name(config.jsx_matchers, joined);
  if (!style_element && !matches_style_element_name(config.jsx_matchers, joined, config.jsx_enabled))
    return std::nullopt;
  return JsxMatch{.name = std::move(joined), .alias = std::string(root.name), .style_element = style_element};
}

// A tag rule has the last word over name resolution. With no rule the match passes through
// unchanged; a rule that does not keep the tag removes even a resolved match; a keeping rule
// creates a match where resolution found none. Rules are looked up by the written text and the
// module the root was imported from, if any.
std::optional<JsxMatch> JsxVisitor::apply_tag_rule(std::optional<JsxMatch> match, std::string_view element_text,
                                                   std::string_view root) const {
  std::optional<std::string_view> module;
  if (auto it = state_.import_sources.find(root); it != state_.import_sources.end()) module = it->second->module;
  const std::optional<TagRuleMatch> rule = find_tag_rule(state_.config->jsx_matchers, element_text, module);
  if (!rule) return match;
  if (!rule->keep) return std::nullopt;
  // The set sits behind two pointers. Both are checked here, so callers may dereference twice
  // whenever `props_filter` is not null.
  const SharedNameSet* props = rule->props && *rule->props ? rule->props : nullptr;
  // Made by the rule alone, this match is weak: it is neither a style element nor from a binding,
  // so a usage without style entries will not be recorded.
  if (!match) match = JsxMatch{.name = std::string(element_text), .alias = std::string(root), .style_element = false};
  match->props_filter = props;
  return match;
}

// `element_text` and `root` hold the names as written, since tag rules are matched against the
// source text and not against resolved export names.
std::optional<JsxMatch> JsxVisitor::resolve_jsx_element(const js::Node* element_name,
                                                        bool allow_factory_components) const {
  std::optional<JsxMatch> match;
  std::string element_text;
  std::string_view root;
  if (element_name && element_name->kind == js::NodeKind::IdentifierReference) {
    const auto& id = *js::cast<js::Identifier>(element_name);
    match = resolve_identifier_element(id, allow_factory_components);
    element_text = std::string(id.name);
    root = id.name;
  } else if (const auto* member = js::dyn_cast<js::JSXMemberExpression>(element_name)) {
    std::optional<MemberPath> path = jsx_member_path(*member);
    // Returns before the tag rules are consulted, so no rule can bring back a name rooted at
    // `this`.
    if (!path) return std::nullopt;
    match = resolve_member_element(*path->root, path->path);
    element_text = join_dotted_path(path->root->name, path->path);
    root = path->root->name;
  } else {
    return std::nullopt;  // intrinsic, namespaced and `this` names are never style elements
  }
  if (!state_.config->jsx_matchers.tag_rules.empty()) return apply_tag_rule(std::move(match), element_text, root);
  return match;
}

// Returns none when a weak match has nothing to show. The order matters: dynamic sites are read
// from the value first, because the conversion below may consume it.
std::optional<ExtractedJsx> JsxVisitor::finish_jsx_usage(const JsxMatch& match, std::optional<EvalValue> value,
                                                         Span span) {
  const ExtractorConfig& config = *state_.config;
  ExtractedJsx usage;
  usage.kind = jsx_kind_of(config, match.name, match.alias);
  if (sites_ && (match.style_element || match.from_binding) && usage.kind != JsxKind::Recipe && value) {
    std::vector<std::string> path;
    collect_dynamic_sites(*value, path, sites_->dynamic_sites);
  }
  std::optional<literal::LiteralValue> data;
  if (value) {
    // With details on, the value is converted by reading it and then stored in the usage;
    // otherwise it is not needed again and the conversion takes it over.
    if (keep_details_) {
      data = to_literal_outcomes(*value);
      usage.value = std::move(value);
    } else {
      data = into_literal_outcomes(std::move(*value));
    }
  }
  // No value, as for an element without style props, becomes an empty object, so a strong match
  // still yields a usage.
  usage.data = data ? std::move(*data) : literal::LiteralValue::object({});
  if (!match.style_element && !match.from_binding) retain_style_entries(config.jsx_matchers, usage.data);
  // Only an empty object is dropped. Data of another kind, such as an unknown value, is kept even
  // for a weak match.
  if (!match.style_element && usage.data.is_object() && usage.data.entries().empty()) return std::nullopt;
  usage.name = match.name;
  usage.alias = match.alias;
  usage.span = span;
  usage.from_binding = match.from_binding;
  usage.category = match.category;
  return usage;
}

void JsxVisitor::push_attribute_sites(const js::JSXOpeningElement& opening, std::string_view element) {
  // The index is the place the usage is about to take: with three usages stored, the origin is 3.
  // This holds only while the caller pushes the usage right after this call.
  const SiteOrigin origin{saturate_index(usages_.size()), span_of(&opening), SiteOwnerKind::JsxUsage};
  for (const js::Node* node : opening.attributes) {
    const auto* attr = js::dyn_cast<js::JSXAttribute>(node);
    const auto* id = attr ? js::dyn_cast<js::JSXIdentifier>(attr->name) : nullptr;
    if (!id) continue;
    if (!is_jsx_style_prop(state_.config->jsx_matchers, element, id->name)) continue;
    const js::Node* value = attr->value;
    const js::Node* expression = nullptr;
    // A string or a bare attribute gives a site at once; any other value must first evaluate in
    // scope, or the attribute is skipped. The expression is kept for the array sites collected
    // below.
    if (value && value->kind != js::NodeKind::StringLiteral) {
      expression = container_expression(value);
      if (!expression || !evaluate_in_scope(expression, state_.scope)) continue;
    }
    PropertySite site;
    site.path = {std::string(id->name)};
    site.key = std::string(id->name);
    site.origin = origin;
    site.span = span_of(attr);
    site.key_span = span_of(id);
    if (value) site.value_span = span_of(value);
    site.form = value ? PropertySiteForm::Plain : PropertySiteForm::Shorthand;
    sites_->property_sites.push_back(std::move(site));
    if (expression) {
      std::vector<std::string> path{std::string(id->name)};
      collect_array_property_sites(expression, state_.scope, origin, path, sites_->property_sites);
    }
  }
}

// Attributes are taken in source order into one object builder, spreads included. Non-style
// attributes are rejected before evaluation, so their expressions are never evaluated.
void JsxVisitor::visit_jsx_element(const js::JSXElement& element) {
  const js::JSXOpeningElement* opening = element.opening_element;
  if (!opening) return;
  std::optional<JsxMatch> match = resolve_jsx_element(opening->name, true);
  if (!match) return;
  const JsxMatchers& block = state_.config->jsx_matchers;

  EvalObjectBuilder props;
  bool spread_seen = false;
  for (const js::Node* node : opening->attributes) {
    if (const auto* spread = js::dyn_cast<js::JSXSpreadAttribute>(node)) {
      spread_seen = true;
      // Entries from earlier spreads have already been filtered, so only those this spread
      // appends, from `before` onwards, need it.
      const size_t before = props.entries().size();
      spread_into_object(props, spread->argument, state_.scope);
      for (size_t i = before; i < props.entries().size(); ++i) {
        for_each_entry_object(props.entries()[i], [&](EvalValue::Object& object) {
          retain_style_props(object.properties, block, match->name);
        });
      }
      continue;
    }
    const auto* attr = js::dyn_cast<js::JSXAttribute>(node);
    const auto* id = attr ? js::dyn_cast<js::JSXIdentifier>(attr->name) : nullptr;
    if (!id || !is_jsx_style_prop(block, match->name, id->name)) continue;
    EvalValue value;
    if (!attr->value) {
      // A bare attribute means true in JSX.
      value = EvalValue::boolean(true);
    } else if (const auto* str = js::dyn_cast<js::StringLiteral>(attr->value)) {
      // An attribute string may run over several source lines, so its whitespace is collapsed
      // before it is used as a style value.
      value = EvalValue::string(collapse_whitespace(str->value).str());
    } else if (const js::Node* expression = container_expression(attr->value)) {
      std::optional<EvalValue> evaluated = evaluate_expression(expression, state_.scope);
      if (!evaluated) {
        // An expression that cannot be evaluated still keeps its prop, so later stages see that
        // something dynamic was set there.
        value = EvalValue::unknown(span_of(expression));
      } else {
        value = std::move(*evaluated);
        respan(value, span_of(expression));
      }
    } else {
      continue;  // an element, a fragment or an empty container
    }
    props.note_key(id->name);
    props.insert(std::string(id->name), std::move(value));
  }
  EvalValue::Object built = props.finish();
  EvalProperties& properties = built.properties;
  std::vector<DynamicEntry>& entries = built.dynamic_entries;
  // Attributes were tested one by one; only what spreads brought in is left to filter.
  if (spread_seen) retain_style_props(properties, block, match->name);

  std::optional<EvalValue> value;
  // The object is built even when the element has no props of its own, so the component's base
  // styles are still recorded. Order is base, default props, then the element's own props; with 2,
  // 1 and 3 of them the list has 6, and repeated keys are not merged here. Base and defaults are
  // copied because the component is shared by every element that uses it.
  if (match->factory_component) {
    EvalValue::Object object;
    const FactoryComponent& component = *match->factory_component;
    object.properties.reserve(component.base.size() + component.default_props.size() + properties.size());
    object.properties.insert(object.properties.end(), component.base.begin(), component.base.end());
    object.properties.insert(object.properties.end(), component.default_props.begin(), component.default_props.end());
    std::move(properties.begin(), properties.end(), std::back_inserter(object.properties));
    object.dynamic_entries = std::move(entries);
    value = EvalValue(std::move(object));
  } else if (!properties.empty() || !entries.empty()) {
    value = EvalValue(EvalValue::Object{std::move(properties), std::move(entries)});
  }
  // Runs after the merge, so a tag rule's list of props also limits what a factory component
  // contributes.
  if (match->props_filter && value && value->kind() == EvalValue::Kind::Object)
    retain_properties_in_set(*value, **match->props_filter);

  std::optional<ExtractedJsx> usage = finish_jsx_usage(*match, std::move(value), span_of(opening));
  if (!usage) return;
  if (keep_details_) {
    usage->attributes.reserve(opening->attributes.size());
    // Every attribute is described here, style prop or not, in source order.
    for (const js::Node* node : opening->attributes) usage->attributes.push_back(attribute_detail(node));
    if (match->factory_component) {
      usage->tag = match->factory_component->element;
    } else if (const auto* member = js::dyn_cast<js::JSXMemberExpression>(opening->name)) {
      if (member->property) usage->tag = std::string(member->property->name);
    }
    if (element.closing_element) usage->closing_span = span_of(element.closing_element);
  }
  // Must come after finish_jsx_usage, so that a dropped element leaves no property sites, and
  // before the push, which would shift the index the sites store.
  if (sites_) push_attribute_sites(*opening, match->name);
  usages_.push_back(std::move(*usage));
}

// Decides first whether the callee is a React runtime function, then treats the first argument as
// the element name and the second as its props. Unlike elements, calls add no property sites, only
// the dynamic sites from finish_jsx_usage.
void JsxVisitor::visit_call_expression(const js::CallExpression& call) {
  // Compiled code often writes `(0, _jsxRuntime.jsx)(Box, {...})`; unwrapping the sequence exposes
  // the member access.
  const js::Node* callee = unwrap_expression_and_sequences(call.callee);
  if (!callee) return;
  bool runtime_call = false;
  if (const auto* member = js::dyn_cast<js::StaticMemberExpression>(callee)) {
    const auto* object = js::dyn_cast<js::Identifier>(member->object);
    if (object && object->kind == js::NodeKind::IdentifierReference && member->property) {
      const std::string_view f = member->property->name;
      const bool imported = runtime_names_.namespaces.contains(object->name) && !is_shadowed_import(*object);
      const bool required = runtime_names_.required_react.contains(object->name);
      // Runtime objects were found by name alone, so they count only when JSX is enabled, and then
      // only for the jsx functions. `createElement` also needs the object to be an import or a
      // require of React.
      if (state_.config->jsx_enabled && runtime_names_.runtime_objects.contains(object->name)) {
        runtime_call = is_runtime_function(f) || (f == "createElement" && (imported || required));
      } else if (imported || required) {
        runtime_call = is_runtime_function(f) || f == "createElement";
      }
    }
  } else if (const auto* id = js::dyn_cast<js::Identifier>(callee)) {
    runtime_call = id->kind == js::NodeKind::IdentifierReference &&
                   runtime_names_.direct_functions.contains(id->name) && !is_shadowed_import(*id);
  }
  if (!runtime_call || call.arguments.size() < 2) return;
  const js::Node* type = call.arguments[0];
  const js::Node* props = call.arguments[1];
  // A spread in either place hides which argument is the type and which the props.
  if (type->kind == js::NodeKind::SpreadElement || props->kind == js::NodeKind::SpreadElement) return;

  const JsxMatchers& block = state_.config->jsx_matchers;
  std::optional<JsxMatch> match;
  // A string type such as "div" matches only when that exact name is configured, and tag rules are
  // not applied to it.
  if (const auto* str = js::dyn_cast<js::StringLiteral>(type)) {
    if (is_configured_element_name(block, str->value))
      match = JsxMatch{.name = std::string(str->value), .alias = std::string(str->value)};
  } else if (const auto* id = js::dyn_cast<js::Identifier>(type); id && id->kind == js::NodeKind::IdentifierReference) {
    // Factory components are not looked up for calls, so no base styles are merged on this path.
    match = resolve_identifier_element(*id, false);
    if (!block.tag_rules.empty()) match = apply_tag_rule(std::move(match), id->name, id->name);
  } else if (std::optional<MemberPath> path = static_member_path(type)) {
    match = resolve_member_element(*path->root, path->path);
    if (!block.tag_rules.empty())
      match = apply_tag_rule(std::move(match), join_dotted_path(path->root->name, path->path), path->root->name);
  }
  if (!match) return;

  // Props with no static value keep their place as Unknown, as an element's
  // attributes do, so that later stages see that something dynamic is there.
  std::optional<EvalValue> value = evaluate_expression(props, state_.scope);
  if (!value) value = EvalValue::unknown(span_of(props));
  respan(*value, span_of(props));
  // Only a plain object can be filtered by key here; an unknown value passes on whole. `children`,
  // `key` and `ref` are removed even if the configuration would accept them as style props.
  if (auto* object = value->get_if<EvalValue::Object>()) {
    std::erase_if(object->properties, [&](const EvalProperty& p) {
      return p.key == "children" || p.key == "key" || p.key == "ref" || !is_jsx_style_prop(block, match->name, p.key);
    });
    // Each dynamic entry holds objects of its own, which the filter above does not reach.
    for (DynamicEntry& entry : object->dynamic_entries) {
      for_each_entry_object(
          entry, [&](EvalValue::Object& inner) { retain_style_props(inner.properties, block, match->name); });
      strip_element_props_in_entry(entry);
    }
  }
  if (match->props_filter) retain_properties_in_set(*value, **match->props_filter);

  // The usage spans the whole call, where an element's usage spans only its opening tag.
  std::optional<ExtractedJsx> usage = finish_jsx_usage(*match, std::move(value), span_of(&call));
  if (!usage) return;
  if (keep_details_) {
    // Spreads are left out, so positions can shift after one: `jsx(Box, p, ...rest, k)` gives the
    // shapes of `Box`, `p` and `k`. The first two are still the type and the props, as spreads
    // there were refused above.
    for (const js::Node* arg : call.arguments) {
      if (arg->kind == js::NodeKind::SpreadElement) continue;
      usage->arguments.push_back(describe_expr_shape(arg));
    }
    if (std::optional<std::string_view> tag = static_member_property(type)) usage->tag = std::string(*tag);
    usage->callee_span = span_of(call.callee);
    usage->form = JsxUsageForm::Call;
  }
  usages_.push_back(std::move(*usage));
}

// Factory components are gathered from the top-level statements only. The name tables hold views
// into `program` and `imports`, so both must stay alive until the walk is done.
std::vector<ExtractedJsx> extract_jsx_usages(const js::Program& program, std::span<const ImportRecord> imports,
                                             const ExtractState& state, const JsxStageOptions& options) {
  JsxRuntimeNames runtime_names = collect_jsx_runtime_names(program, imports);
  FactoryComponentTable factory_components =
      collect_factory_components(std::span<js::Node* const>(program.body.begin(), program.body.end()), state);
  JsxVisitor visitor(state, std::move(runtime_names), std::move(factory_components), options);
  visitor.walk(program);
  return visitor.take_usages();
}

}  // namespace korvo::extractor
