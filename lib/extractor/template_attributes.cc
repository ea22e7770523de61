// Which attributes of a template element are style props and what static
// value each has: Vue's bound and static attributes, the brace syntax of
// Svelte, Astro and MDX, object spreads, and expressions given only as text.
#include <string>

#include "lib/extractor/evaluate.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/template_styles.h"
#include "lib/js/parser.h"
#include "lib/shared/text.h"

namespace korvo::extractor {
namespace {

// These names are left out even when a configuration lists them as style props. The check runs for
// attributes and for the keys of a spread object alike.
bool is_reserved(std::string_view name) {
  return name == "id" || name == "className" || name == "class" || name == "style";
}

// Vue's same-name shorthand `:font-size` reads the binding `fontSize`.
std::string camel_case(std::string_view name) {
  std::string out = pascal_case(name);
  // The empty check comes first because out[0] is read next. For example font-size becomes
  // FontSize and then fontSize.
  if (!out.empty() && out[0] >= 'A' && out[0] <= 'Z') out[0] = static_cast<char>(out[0] - 'A' + 'a');
  return out;
}

// The one gate through which attributes and spread entries reach props, so a prop that is not a
// style prop of this element is dropped here whatever its value.
void insert_prop(TemplateContext& context, std::string_view element, std::string_view prop, literal::LiteralValue value,
                 TemplateProps& props) {
  if (!is_jsx_style_prop(context.config->jsx_matchers, element, prop)) return;
  props.insert(std::string(prop), std::move(value));
}

}  // namespace

// Sorts the name first and the value second. A plain color="red" stores the string, :color="c"
// stores what c evaluates to, a bare margin stores true, and a bound value that cannot be
// evaluated stores nothing.
void apply_vue_attribute(std::string_view raw_name, AttributeValue value, TemplateContext& context,
                         std::string_view element, TemplateProps& props) {
  // Without an argument v-bind takes an object, so its entries are applied like a spread.
  if (raw_name == "v-bind") {
    if (value.kind != AttributeValueKind::None) apply_template_spread(value.text, context, element, props);
    return;
  }
  bool bound = false;
  std::string_view prop = raw_name;
  // The prefix is removed before the cut at the first dot below; otherwise .color would be cut
  // down to an empty name.
  if (!raw_name.empty() && (raw_name[0] == ':' || raw_name[0] == '.')) {
    bound = true;
    prop = raw_name.substr(1);
  } else if (raw_name.size() > 6 && raw_name.starts_with("v-bind:")) {
    bound = true;
    prop = raw_name.substr(7);
  } else if (raw_name.starts_with("v-") || raw_name.starts_with("#") || raw_name.starts_with("@")) {
    return;
  }
  // Drops modifiers, so :color.camel is read as color. Without a dot, find gives npos and the
  // whole name stays.
  prop = prop.substr(0, prop.find('.'));
  // A name such as [key] is computed at run time, so there is no prop to file the value under.
  if (prop.starts_with("[") || is_reserved(prop)) return;

  literal::LiteralValue result;
  if (bound) {
    std::optional<literal::LiteralValue> evaluated;
    if (value.kind != AttributeValueKind::None) {
      evaluated = evaluate_template_expression(value.text, context);
    } else {
      const std::string name = camel_case(prop);
      evaluated = evaluate_template_expression(name, context);
    }
    // Comes before the early return because a value that failed to evaluate is exactly the one
    // that needs a dynamic site.
    record_attribute_dynamic_sites(context, element, prop, value, evaluated);
    if (!evaluated) return;
    result = std::move(*evaluated);
  } else if (value.kind != AttributeValueKind::None) {
    result = literal::LiteralValue::string(std::string(value.text));
  } else {
    result = literal::LiteralValue::boolean(true);
  }
  // Reached only with a static value, so property sites are never recorded for an attribute that
  // gave none.
  record_attribute_property_sites(context, element, raw_name, prop, value, bound);
  insert_prop(context, element, prop, std::move(result), props);
}

void apply_brace_attribute(std::string_view name, AttributeValue value, TemplateContext& context,
                           std::string_view element, TemplateProps& props) {
  // A colon marks directives such as on:click, which are not props.
  if (name.find(':') != std::string_view::npos || is_reserved(name)) return;
  literal::LiteralValue result;
  switch (value.kind) {
    case AttributeValueKind::Text: result = literal::LiteralValue::string(std::string(value.text)); break;
    case AttributeValueKind::Expression: {
      std::optional<literal::LiteralValue> evaluated = evaluate_template_expression(value.text, context);
      record_attribute_dynamic_sites(context, element, name, value, evaluated);
      if (!evaluated) return;
      result = std::move(*evaluated);
      break;
    }
    case AttributeValueKind::None: result = literal::LiteralValue::boolean(true); break;
  }
  // Name and prop are the same here since brace syntax has no binding prefix; the last argument
  // tells the site code whether the value is an expression or text.
  record_attribute_property_sites(context, element, name, name, value, value.kind == AttributeValueKind::Expression);
  insert_prop(context, element, name, std::move(result), props);
}

// Anything that does not evaluate to an object adds nothing. Entries are taken out by move and
// pass the same reserved and style-prop checks as single attributes.
void apply_template_spread(std::string_view text, TemplateContext& context, std::string_view element,
                           TemplateProps& props) {
  std::optional<literal::LiteralValue> value = evaluate_template_expression(text, context);
  if (!value || !value->is_object()) return;
  for (literal::LiteralEntry& entry : std::move(*value).take_entries()) {
    if (is_reserved(entry.key)) continue;
    insert_prop(context, element, entry.key, std::move(entry.value), props);
  }
}

// Looks the expression up by its place in the source first, and only on a miss builds and
// evaluates a small module. The result is empty when the value is not static.
std::optional<literal::LiteralValue> evaluate_template_expression(std::string_view text, TemplateContext& context) {
  // The key is a span, so equal text in two places has two entries. A hit is returned as it
  // stands, without another parse.
  if (!context.value_cache.empty()) {
    if (std::optional<SpanKey> key = slice_span(context.source, text)) {
      if (auto it = context.value_cache.find(*key); it != context.value_cache.end()) return it->second;
    }
  }
  // For MDX the cache is the sole source of values, so a miss ends here.
  if (context.kind == ComponentKind::Mdx) return std::nullopt;

  // The file's script, then the expression as a declaration of its own; it is
  // parsed and evaluated like any module, never run.
  std::string module;
  // The text added around script and expression is 17 characters, so 24 covers it and the appends
  // need no second allocation.
  module.reserve(context.script_text.size() + text.size() + 24);
  // The newline ends a line comment at the end of the script, the semicolon ends an open
  // statement, and the parentheses keep a comma expression such as a, b in one initialiser.
  module.append(context.script_text).append("\n;const __p = (").append(text).append(");");
  js::ParseResult parsed = js::parse(module, js::SourceType::typescript(js::ModuleKind::Unambiguous, true));
  const ExtractorConfig& config = *context.config;
  std::optional<std::string_view> prefix;
  if (config.name_prefix) prefix = *config.name_prefix;
  ScopeTablesPtr tables = build_scope_tables(ScopeTablesInput{.program = parsed.program,
                                                              .importer_path = context.path,
                                                              .matched = context.matched,
                                                              .name_prefix = prefix,
                                                              .config = &config,
                                                              .tokens = config.token_dictionary.get(),
                                                              .cross_file = context.cross_file,
                                                              .prop_scopes = context.prop_scopes});
  const js::List<js::Node>& body = parsed.program->body;
  // Goes backwards because the appended declaration is the last statement. The test i-- > 0 lets
  // the unsigned index reach 0 without wrapping.
  for (uint32_t i = body.size(); i-- > 0;) {
    const auto* variables = js::dyn_cast<js::VariableDeclaration>(body[i]);
    if (!variables) continue;
    for (const js::VariableDeclarator* declarator : variables->declarations) {
      const auto* id = js::dyn_cast<js::Identifier>(declarator->id);
      if (!id || id->kind != js::NodeKind::BindingIdentifier || id->name != "__p") continue;
      if (declarator->init) {
        if (std::optional<literal::LiteralValue> value = evaluate_in_scope(declarator->init, tables.get())) {
          return value;
        }
      }
      break;
    }
  }
  return std::nullopt;
}

}  // namespace korvo::extractor
