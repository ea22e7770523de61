// The template stage: style props written on the elements of Vue, Svelte,
// Astro and MDX markup become JSX usages. The markup is read from the raw
// source; the values of expressions embedded in it come from the parsed
// script, cached by span, or from a synthetic module when the cache misses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "lib/extractor/extractor_config.h"
#include "lib/extractor/import_match.h"
#include "lib/extractor/records.h"
#include "lib/extractor/sites.h"
#include "lib/extractor/source.h"
#include "lib/extractor/static_ops.h"
#include "lib/extractor/style_tree.h"
#include "lib/js/ast.h"
#include "lib/literal/literal_value.h"

namespace korvo::extractor {

class ScopeTables;
struct CrossFileContext;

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
// The template usages of a component file, in document order; with a
// collector, their sites are appended to it. Plain scripts have none.
std::vector<ExtractedJsx> extract_templates(const TemplateStageInput& input);

// Character references (`&amp;`, `&#x41;`, `&deg;`) replaced; anything that
// is not a complete reference stays as written.
std::string decode_html_references(std::string_view text);

// A tag resolved to a style element: a matched import, a configured element
// name, or (Vue) the PascalCase form of a kebab-case tag.
std::optional<JsxMatch> resolve_template_element(std::string_view tag, std::span<const MatchedImport> matched,
                                                 const ExtractorConfig& config, bool brace_mode);

// ---------------------------------------------------------------- shared by the stage's parts

using SpanKey = std::pair<uint32_t, uint32_t>;
template <class V>
using SpanMap = absl::flat_hash_map<SpanKey, V>;

// One per call of extract_templates.
struct TemplateContext {
  std::optional<std::vector<DynamicSite>> dynamic_sites;    // with a collector only
  std::optional<std::vector<PropertySite>> property_sites;  // with a collector only
  std::string_view script_text;                             // the script that synthetic modules start with
  std::span<const Span> prop_scopes;                        // of the script, for synthetic modules
  std::string_view source;                                  // unmasked
  std::string_view path;
  std::span<const MatchedImport> matched;
  const ExtractorConfig* config = nullptr;
  SpanMap<literal::LiteralValue> value_cache;
  std::optional<SpanMap<std::vector<DynamicSite>>> dynamic_site_cache;
  std::optional<SpanMap<std::vector<PropertySite>>> property_site_cache;
  CrossFileContext* cross_file = nullptr;
  uint64_t usage_base = 0;
  bool keep_details = false;
  ComponentKind kind = ComponentKind::Script;
};

// An element's props in insertion order, keys unique.
using TemplateProps = LiteralObjectBuilder;

enum class AttributeValueKind : uint8_t { None = 0, Text = 1, Expression = 2 };
// A text without its quotes, an expression without its braces; slices of the source.
struct AttributeValue {
  AttributeValueKind kind = AttributeValueKind::None;
  std::string_view text;
};

// Offsets of a view that lies inside `source`, when they fit 32 bits.
std::optional<SpanKey> slice_span(std::string_view source, std::string_view text);

// Records at most one usage for a decided element; `property_mark` is the
// length of the property-site list before its attributes were read.
void finish_template_usage(std::vector<ExtractedJsx>& usages, const ExtractorConfig& config, TemplateContext& context,
                           std::string_view tag, const JsxMatch& match, TemplateProps props, uint32_t start,
                           uint32_t end, size_t property_mark);

// ---------------------------------------------------------------- markup scanner (Vue, Svelte)

struct MarkupScan {
  // Local name -> module text of each non-type-only import; filled only when a tag rule has `from`.
  absl::flat_hash_map<std::string_view, std::string_view> import_sources;
  std::span<const MatchedImport> matched;
  const ExtractorConfig* config = nullptr;
  TemplateContext* context = nullptr;
  bool brace_mode = false;  // Svelte
};

// Every start tag from `from` to `to`, in document order; an unterminated
// tag or comment ends the scan.
void scan_template_markup(std::string_view source, size_t from, size_t to, MarkupScan& scan,
                          std::vector<ExtractedJsx>& usages);
// White space and comments inside a tag.
void skip_tag_space(std::string_view source, size_t& cursor, size_t limit);

// ---------------------------------------------------------------- attributes

void apply_vue_attribute(std::string_view raw_name, AttributeValue value, TemplateContext& context,
                         std::string_view element, TemplateProps& props);
// Svelte, Astro and MDX.
void apply_brace_attribute(std::string_view name, AttributeValue value, TemplateContext& context,
                           std::string_view element, TemplateProps& props);
void apply_template_spread(std::string_view text, TemplateContext& context, std::string_view element,
                           TemplateProps& props);
// From the pre-pass cache, else (outside MDX) from a synthetic module of the
// file's script followed by the expression. Nothing is run.
std::optional<literal::LiteralValue> evaluate_template_expression(std::string_view text, TemplateContext& context);

// ---------------------------------------------------------------- inspection sites

// The pre-pass sites of an object or array literal in the markup, by its key span.
void cache_literal_dynamic_sites(TemplateContext& context, SpanKey key, const js::Node* expression, ScopeTables* scope);
void cache_literal_property_sites(TemplateContext& context, SpanKey key, const js::Node* expression,
                                  ScopeTables* scope);
void record_attribute_property_sites(TemplateContext& context, std::string_view element, std::string_view raw_name,
                                     std::string_view prop, AttributeValue value, bool is_expression);
void record_attribute_dynamic_sites(TemplateContext& context, std::string_view element, std::string_view prop,
                                    AttributeValue value, const std::optional<literal::LiteralValue>& evaluated);
void finish_template_dynamic_sites(TemplateContext& context, const JsxMatch& match, size_t dynamic_mark);
// Keeps the element's sites with `origin` (filtered by the props filter), or
// drops them when there is no origin.
void finish_template_property_sites(TemplateContext& context, size_t property_mark, std::optional<SiteOrigin> origin,
                                    const SharedNameSet* props_filter);
SpanKey widen_to_quotes(std::string_view source, uint32_t start, uint32_t end);
// The sites of the self-contained literals of an attribute value's text.
std::vector<PropertySite> attribute_text_property_sites(std::string_view source, uint32_t start, uint32_t end);

}  // namespace korvo::extractor
