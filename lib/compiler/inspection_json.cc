#include "lib/compiler/inspection_json.h"

#include <array>
#include <string_view>
#include <utility>

#include "lib/shared/json_record.h"
#include "lib/tokens/category.h"

namespace korvo::compiler {
namespace {

Json span_json(const Span& span) {
  Json out = Json::object();
  json_push_member(out, "start", span.start);
  json_push_member(out, "end", span.end);
  return out;
}

Json position_json(const SourceLocation& at) {
  Json out = Json::object();
  json_push_member(out, "line", at.line);
  json_push_member(out, "column", at.column);
  return out;
}

Json range_json(const SourceRange& range) {
  Json out = Json::object();
  json_push_member(out, "start", position_json(range.start));
  json_push_member(out, "end", position_json(range.end));
  return out;
}

Json string_list(const std::vector<std::string>& texts) {
  Json out = Json::array();
  for (const std::string& text : texts) out.push_back(text);
  return out;
}

Json label_json(const DiagnosticLabel& label) {
  Json out = Json::object();
  json_push_member(out, "message", label.message ? Json(*label.message) : Json(nullptr));
  json_push_member(out, "span", label.span ? span_json(*label.span) : Json(nullptr));
  json_push_member(out, "location", label.location ? range_json(*label.location) : Json(nullptr));
  return out;
}

Json diagnostic_json(const Diagnostic& d) {
  Json out = Json::object();
  json_push_member(out, "code", d.code);
  json_push_member(out, "message", d.message);
  json_push_member(out, "severity", std::string(severity_text(d.severity)));
  if (d.file) json_push_member(out, "file", *d.file);
  if (d.category) json_push_member(out, "category", *d.category);
  if (d.span) json_push_member(out, "span", span_json(*d.span));
  if (d.location) json_push_member(out, "location", range_json(*d.location));
  if (d.labels) {
    Json labels = Json::array();
    for (const DiagnosticLabel& label : *d.labels) labels.push_back(label_json(label));
    json_push_member(out, "labels", std::move(labels));
  }
  if (d.help) json_push_member(out, "help", string_list(*d.help));
  return out;
}

Json token_info_json(const tokens::TokenMatch& token) {
  Json out = Json::object();
  json_push_member(out, "path", token.path);
  json_push_member(out, "category", std::string(tokens::token_category_name(token.category)));
  json_push_member(out, "categoryPath", token.category_path);
  if (token.modifier) json_push_member(out, "modifier", *token.modifier);
  json_push_member(out, "semantic", token.semantic);
  json_push_member(out, "semanticCategory", token.semantic_category);
  return out;
}

constexpr std::array<std::string_view, 8> kUsageKinds = {"token",    "property",    "recipe",          "pattern",
                                                         "keyframe", "composition", "view-transition", "position-try"};
constexpr std::array<std::string_view, 6> kSyntaxes = {"css-call",    "jsx-prop",     "jsx-style-prop",
                                                       "recipe-call", "pattern-call", "template-style"};
constexpr std::array<std::string_view, 6> kEntryKinds = {"utility",        "condition",   "selector",
                                                         "recipe-variant", "pattern-prop", "unknown"};
constexpr std::array<std::string_view, 4> kOrigins = {"local", "cross-file", "generated", "unknown"};
constexpr std::array<std::string_view, 4> kComponentKinds = {"jsx-component", "jsx-pattern", "jsx-recipe",
                                                             "jsx-slot-recipe"};
constexpr std::array<std::string_view, 4> kDynamicKinds = {"value", "fallback", "property", "argument"};

template <size_t N, class E>
std::string name_of(const std::array<std::string_view, N>& names, E value) {
  return std::string(names[static_cast<size_t>(value)]);
}

Json usage_json(const Usage& usage) {
  Json out = Json::object();
  json_push_member(out, "kind", name_of(kUsageKinds, usage.kind));
  json_push_member(out, "name", usage.name);
  json_push_member(out, "range", range_json(usage.range));
  return out;
}

Json call_json(const InspectedCall& call) {
  Json data = Json::array();
  for (const InspectedArg& arg : call.data) {
    Json entry = Json::object();
    json_push_member(entry, "kind", arg.value ? "value" : "missing");
    if (arg.value) json_push_member(entry, "value", *arg.value);
    data.push_back(std::move(entry));
  }
  Json out = Json::object();
  json_push_member(out, "category", std::string(extractor::match_category_name(call.category)));
  json_push_member(out, "name", call.name);
  json_push_member(out, "alias", call.alias);
  json_push_member(out, "data", std::move(data));
  json_push_member(out, "span", span_json(call.span));
  json_push_member(out, "range", range_json(call.range));
  return out;
}

Json jsx_json(const InspectedJsx& jsx) {
  Json out = Json::object();
  json_push_member(out, "category", std::string(extractor::match_category_name(jsx.category)));
  json_push_member(out, "kind", std::string(extractor::jsx_kind_name(jsx.kind)));
  json_push_member(out, "name", jsx.name);
  json_push_member(out, "alias", jsx.alias);
  json_push_member(out, "data", jsx.data);
  json_push_member(out, "span", span_json(jsx.span));
  json_push_member(out, "range", range_json(jsx.range));
  return out;
}

Json token_ref_json(const TokenRef& ref) {
  Json out = Json::object();
  json_push_member(out, "path", ref.path);
  json_push_member(out, "span", span_json(ref.span));
  json_push_member(out, "range", range_json(ref.range));
  json_push_member(out, "needsCssVar", ref.needs_css_var);
  json_push_member(out, "isVar", ref.is_var);
  json_push_member(out, "resolved", ref.resolved);
  if (ref.category) json_push_member(out, "category", *ref.category);
  if (ref.token) json_push_member(out, "token", token_info_json(*ref.token));
  return out;
}

Json component_entry_json(const ComponentEntry& entry) {
  Json out = Json::object();
  json_push_member(out, "kind", name_of(kComponentKinds, entry.kind));
  json_push_member(out, "name", entry.name);
  json_push_member(out, "span", span_json(entry.span));
  json_push_member(out, "range", range_json(entry.range));
  if (entry.recipe) json_push_member(out, "recipe", *entry.recipe);
  if (entry.slot) json_push_member(out, "slot", *entry.slot);
  if (entry.pattern) json_push_member(out, "pattern", *entry.pattern);
  return out;
}

Json value_span_json(const ValueSpan& value) {
  Json out = Json::object();
  json_push_member(out, "value", value.value);
  json_push_member(out, "span", span_json(value.span));
  if (value.token) json_push_member(out, "token", token_info_json(*value.token));
  return out;
}

Json style_entry_json(const StyleEntry& entry) {
  Json owner = Json::object();
  json_push_member(owner, "kind", entry.owner_kind == OwnerKind::Jsx ? "jsx" : "call");
  json_push_member(owner, "index", entry.owner_index);
  Json out = Json::object();
  json_push_member(out, "kind", name_of(kEntryKinds, entry.kind));
  json_push_member(out, "syntax", name_of(kSyntaxes, entry.syntax));
  json_push_member(out, "origin", name_of(kOrigins, entry.origin));
  json_push_member(out, "owner", std::move(owner));
  json_push_member(out, "span", span_json(entry.span));
  json_push_member(out, "range", range_json(entry.range));
  if (entry.key_span) json_push_member(out, "keySpan", span_json(*entry.key_span));
  if (entry.value_span) json_push_member(out, "valueSpan", span_json(*entry.value_span));
  json_push_member(out, "path", string_list(entry.path));
  json_push_member(out, "name", entry.name);
  if (entry.canonical_name) json_push_member(out, "canonicalName", *entry.canonical_name);
  if (entry.shorthand_of) json_push_member(out, "shorthandOf", *entry.shorthand_of);
  json_push_member(out, "sourceValue", entry.source_value);
  json_push_member(out, "resolvedValue", entry.resolved_value);
  json_push_member(out, "fixable", entry.fixable ? "safe" : "report-only");
  if (!entry.value_spans.empty()) {
    Json spans = Json::array();
    for (const ValueSpan& value : entry.value_spans) spans.push_back(value_span_json(value));
    json_push_member(out, "valueSpans", std::move(spans));
  }
  return out;
}

Json dynamic_value_json(const DynamicValue& value) {
  Json out = Json::object();
  json_push_member(out, "kind", name_of(kDynamicKinds, value.kind));
  json_push_member(out, "path", string_list(value.path));
  json_push_member(out, "span", span_json(value.span));
  json_push_member(out, "range", range_json(value.range));
  return out;
}

template <class T, class Write>
Json array_of(const std::vector<T>& items, Write write) {
  Json out = Json::array();
  for (const T& item : items) out.push_back(write(item));
  return out;
}

// ---- reading the usage sources

constexpr json_record::RecordShape<2> kUsageSource = {
    "struct UsageSource", "struct UsageSource with 2 elements", {{{"path", true}, {"source", true}}}};

Result<UsageSource> read_usage_source(Json&& value) {
  UsageSource out;
  Result<json_record::FieldsMet<2>> read =
      json_record::read_record(std::move(value), kUsageSource, [&out](size_t index, Json&& field) -> Result<void> {
        Result<std::string> text = json_record::read_string(std::move(field));
        if (!text) return std::move(text).error();
        (index == 0 ? out.path : out.source) = std::move(text).value();
        return {};
      });
  if (!read) return std::move(read).error();
  return out;
}

}  // namespace

Json diagnostics_json(const Diagnostics& diagnostics) { return array_of(diagnostics, diagnostic_json); }

Json inspection_report_json(const InspectionReport& report) {
  Json out = Json::object();
  json_push_member(out, "usages", array_of(report.usages, usage_json));
  json_push_member(out, "diagnostics", diagnostics_json(report.diagnostics));
  json_push_member(out, "calls", array_of(report.calls, call_json));
  json_push_member(out, "jsx", array_of(report.jsx, jsx_json));
  json_push_member(out, "tokenRefs", array_of(report.token_refs, token_ref_json));
  json_push_member(out, "componentEntries", array_of(report.component_entries, component_entry_json));
  json_push_member(out, "styleEntries", array_of(report.style_entries, style_entry_json));
  json_push_member(out, "dynamicValues", array_of(report.dynamic_values, dynamic_value_json));
  return out;
}

Json usage_requirements_json(const UsageRequirements& requirements) {
  const auto requirement_json = [](const UsageRequirement& r) {
    Json out = Json::object();
    json_push_member(out, "kind", r.kind);
    json_push_member(out, "name", r.name);
    json_push_member(out, "reasons", string_list(r.reasons));
    return out;
  };
  Json out = Json::object();
  json_push_member(out, "requirements", array_of(requirements.requirements, requirement_json));
  json_push_member(out, "diagnostics", diagnostics_json(requirements.diagnostics));
  return out;
}

Result<std::vector<UsageSource>> read_usage_sources(Json value) {
  return json_record::read_list(std::move(value), read_usage_source);
}

}  // namespace korvo::compiler
