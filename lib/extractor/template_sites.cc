// Inspection sites of template elements: where the static style attributes
// sit in the markup and where an attribute's value is not static, collected
// while an element is read and kept or dropped once it is decided.
#include <algorithm>

#include "lib/extractor/arg_shapes.h"
#include "lib/extractor/ast_util.h"
#include "lib/extractor/property_sites.h"
#include "lib/extractor/template_styles.h"
#include "lib/js/parser.h"

namespace korvo::extractor {
namespace {

// The origin of sites whose element is not decided yet.
constexpr SiteOrigin kPlaceholderOrigin{0, Span{0, 0}, SiteOwnerKind::JsxUsage};

// Parentheses and similar wrappers are removed first. Only objects and arrays have parts of their
// own, so other expressions are not worth a cache entry.
bool is_literal_container(const js::Node* expression) {
  const js::Node* inner = unwrap_expression(expression);
  return inner && (inner->kind == js::NodeKind::ObjectExpression || inner->kind == js::NodeKind::ArrayExpression);
}

// A null filter accepts all paths, and a pointer to a null set accepts none. Only the first key is
// tested: margin.small passes a filter that holds margin.
bool first_key_in(const std::vector<std::string>& path, const SharedNameSet* filter) {
  if (!filter) return true;
  return !path.empty() && *filter && (*filter)->contains(path.front());
}

std::vector<std::string> prefixed(std::string_view prop, const std::vector<std::string>& path) {
  std::vector<std::string> out;
  out.reserve(path.size() + 1);
  out.emplace_back(prop);
  out.insert(out.end(), path.begin(), path.end());
  return out;
}

bool is_char_boundary(std::string_view text, uint32_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

}  // namespace

// Stores the list even when it is empty. That entry tells record_attribute_dynamic_sites that the
// literal has been examined and holds nothing dynamic.
void cache_literal_dynamic_sites(TemplateContext& context, SpanKey key, const js::Node* expression,
                                 ScopeTables* scope) {
  if (!context.dynamic_site_cache || !is_literal_container(expression)) return;
  std::vector<DynamicSite> sites;
  std::vector<std::string> path;
  collect_literal_dynamic_sites(expression, scope, path, sites);
  context.dynamic_site_cache->insert_or_assign(key, std::move(sites));
}

void cache_literal_property_sites(TemplateContext& context, SpanKey key, const js::Node* expression,
                                  ScopeTables* scope) {
  if (!context.property_site_cache || !is_literal_container(expression)) return;
  std::vector<PropertySite> sites;
  std::vector<std::string> path;
  // The owner is not known yet; the placeholder is replaced in finish_template_property_sites.
  collect_array_property_sites(expression, scope, kPlaceholderOrigin, path, sites);
  context.property_site_cache->insert_or_assign(key, std::move(sites));
}

// Both neighbours must be the same quote. In a="red" the text is 3 to 6, the quotes are at 2 and
// 6, and the result is 2 to 7. Otherwise the span comes back unchanged.
SpanKey widen_to_quotes(std::string_view source, uint32_t start, uint32_t end) {
  if (start > 0 && end < source.size() && source[start - 1] == source[end] &&
      (source[end] == '"' || source[end] == '\'')) {
    return {start - 1, end + 1};
  }
  return {start, end};
}

std::vector<PropertySite> attribute_text_property_sites(std::string_view source, uint32_t start, uint32_t end) {
  // A start of 0 is refused because the base offset below is start - 1 and would wrap around.
  if (start > end || end > source.size() || start == 0 || !is_char_boundary(source, start) ||
      !is_char_boundary(source, end)) {
    return {};
  }
  const std::string_view text = source.substr(start, end - start);
  // Other text cannot be a literal with nested keys, so it is not parsed at all.
  const size_t first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string_view::npos || (text[first] != '{' && text[first] != '[')) return {};
  std::string wrapped;
  wrapped.reserve(text.size() + 2);
  // Without the parentheses a leading { would open a block statement and not an object.
  wrapped.append("(").append(text).append(")");
  // Offsets come out in the source: the "(" stands just before the text.
  js::ParseOptions options;
  // For text at offset 10 the parenthesis gets 9 and the first character of the text 10.
  options.base_offset = start - 1;
  js::ParseResult parsed = js::parse(wrapped, js::SourceType::typescript(js::ModuleKind::Unambiguous, false), options);
  const js::List<js::Node>& body = parsed.program->body;
  if (body.empty()) return {};
  const auto* statement = js::dyn_cast<js::ExpressionStatement>(body[0]);
  if (!statement) return {};
  std::vector<PropertySite> sites;
  std::vector<std::string> path;
  // No scope is passed, so names from the script are not resolved on this path.
  collect_array_property_sites(statement->expression, nullptr, kPlaceholderOrigin, path, sites);
  return sites;
}

// Adds one site for the attribute itself and, for an expression, one for each key nested in its
// literal. Prop and value must be slices of the source; if either has no span there, nothing is
// recorded.
void record_attribute_property_sites(TemplateContext& context, std::string_view element, std::string_view raw_name,
                                     std::string_view prop, AttributeValue value, bool is_expression) {
  if (!context.property_sites || !is_jsx_style_prop(context.config->jsx_matchers, element, prop)) return;
  const std::string_view source = context.source;
  const std::optional<SpanKey> prop_span = slice_span(source, prop);
  if (!prop_span) return;

  std::optional<SpanKey> value_span;
  PropertySiteForm form = PropertySiteForm::Shorthand;
  if (value.kind != AttributeValueKind::None) {
    value_span = slice_span(source, value.text);
    if (!value_span) return;
    // Only static text is widened. For an expression the bare span has to stay, as it is the cache
    // key and the range to parse further down.
    if (!is_expression) value_span = widen_to_quotes(source, value_span->first, value_span->second);
    form = PropertySiteForm::Plain;
  }

  const std::optional<SpanKey> raw_span = slice_span(source, raw_name);
  PropertySite site;
  // Starts at the written name, so for :color="c" the site includes the colon while the key span
  // covers color alone.
  site.span.start = raw_span ? raw_span->first : prop_span->first;
  if (value_span) {
    uint32_t end = value_span->second;
    // Takes in the closing quote or brace of an expression, which its value span leaves out.
    if (end < source.size() && (source[end] == '"' || source[end] == '\'' || source[end] == '}')) ++end;
    site.span.end = end;
    site.value_span = Span{value_span->first, value_span->second};
  } else {
    site.span.end = prop_span->second;
  }
  site.path = {std::string(prop)};
  site.key = std::string(prop);
  site.origin = kPlaceholderOrigin;
  site.key_span = Span{prop_span->first, prop_span->second};
  site.form = form;
  context.property_sites->push_back(std::move(site));

  if (!is_expression || !value_span) return;
  std::vector<PropertySite> nested;
  const std::vector<PropertySite>* inner = nullptr;
  if (context.property_site_cache) {
    // An entry found here is used even if its list is empty; the text is parsed only when there is
    // no entry.
    if (auto it = context.property_site_cache->find(*value_span); it != context.property_site_cache->end()) {
      inner = &it->second;
    }
  }
  if (!inner) {
    nested = attribute_text_property_sites(source, value_span->first, value_span->second);
    inner = &nested;
  }
  for (const PropertySite& s : *inner) {
    // Copied because the cached list may be read again. A nested path of small under margin
    // becomes margin, small.
    PropertySite copy = s;
    copy.path = prefixed(prop, s.path);
    context.property_sites->push_back(std::move(copy));
  }
}

// Called before the caller knows whether the element will be kept, so
// finish_template_dynamic_sites has to run afterwards with the mark taken before the attributes.
void record_attribute_dynamic_sites(TemplateContext& context, std::string_view element, std::string_view prop,
                                    AttributeValue value, const std::optional<literal::LiteralValue>& evaluated) {
  if (!context.dynamic_sites || value.kind == AttributeValueKind::None ||
      !is_jsx_style_prop(context.config->jsx_matchers, element, prop)) {
    return;
  }
  const std::optional<SpanKey> span = slice_span(context.source, value.text);
  if (!span) return;
  // Cached sites are more exact, as they point at the dynamic parts inside the literal. They are
  // reported whether or not the value evaluated, and the return keeps the whole value from being
  // added as well.
  if (context.dynamic_site_cache) {
    if (auto it = context.dynamic_site_cache->find(*span); it != context.dynamic_site_cache->end()) {
      for (const DynamicSite& site : it->second) {
        context.dynamic_sites->push_back(DynamicSite{prefixed(prop, site.path), site.start, site.end, site.kind});
      }
      return;
    }
  }
  // Without a cache entry the whole value is the site, and only when it could not be evaluated.
  if (!evaluated) {
    context.dynamic_sites->push_back(
        DynamicSite{{std::string(prop)}, span->first, span->second, DynamicSiteKind::NotStatic});
  }
}

void finish_template_dynamic_sites(TemplateContext& context, const JsxMatch& match, size_t dynamic_mark) {
  if (!context.dynamic_sites) return;
  std::vector<DynamicSite>& sites = *context.dynamic_sites;
  // Recipe elements keep no dynamic sites, and neither does an element that is neither a style
  // element nor reached through a binding.
  const bool keep = jsx_kind_of(*context.config, match.name, match.alias) != JsxKind::Recipe &&
                    (match.style_element || match.from_binding);
  // Entries before the mark belong to earlier elements and must stay untouched. The minimum keeps
  // the iterator in range if the list is shorter than the mark.
  const auto first = sites.begin() + static_cast<std::ptrdiff_t>(std::min(dynamic_mark, sites.size()));
  if (!keep) {
    sites.erase(first, sites.end());
    return;
  }
  sites.erase(std::remove_if(first, sites.end(),
                             [&](const DynamicSite& s) { return !first_key_in(s.path, match.props_filter); }),
              sites.end());
}

// An empty origin means the element produced no usage, so the sites gathered since the mark are
// removed. Otherwise those that pass the filter stay and get their real owner.
void finish_template_property_sites(TemplateContext& context, size_t property_mark, std::optional<SiteOrigin> origin,
                                    const SharedNameSet* props_filter) {
  if (!context.property_sites) return;
  std::vector<PropertySite>& sites = *context.property_sites;
  const auto first = sites.begin() + static_cast<std::ptrdiff_t>(std::min(property_mark, sites.size()));
  if (!origin) {
    sites.erase(first, sites.end());
    return;
  }
  // Filtering comes before the origins are set, so the loop below touches only the sites that
  // remain, nested ones included.
  const auto kept =
      std::remove_if(first, sites.end(), [&](const PropertySite& s) { return !first_key_in(s.path, props_filter); });
  sites.erase(kept, sites.end());
  for (auto it = sites.begin() + static_cast<std::ptrdiff_t>(std::min(property_mark, sites.size())); it != sites.end();
       ++it) {
    it->origin = *origin;
  }
}

}  // namespace korvo::extractor
