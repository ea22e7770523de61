/*
 * Turns an inspection report, or a set of usage requirements, into JSON text, and reads usage
 * sources from a JSON value. Each small writer appends one complete JSON value to the JsonText it
 * is handed, so it can stand after a key or inside an array. The two public functions start the
 * text, nest these writers in a fixed key order and take the finished string at the end.
 * Enumerators become text through arrays indexed by their number. Reading runs through the shared
 * record reader, with a callback that fills one path and source pair per element.
 */
#include "lib/compiler/inspection_json.h"

#include <array>
#include <string_view>
#include <utility>

#include "lib/shared/json_record.h"
#include "lib/shared/json_text.h"
#include "lib/tokens/category.h"

namespace korvo::compiler {
namespace {

// Offsets count from the start of the source and the end is exclusive: `color: 'red'` found at
// offset 200 gives start 200 and end 212.
void span(JsonText& out, const Span& span) { out.range(span.start, span.end); }

void position(JsonText& out, const SourceLocation& at) {
  out.begin_object().key("line").number(at.line).key("column").number(at.column).end_object();
}

// key() hands back the writer, so the key is already written when position() appends the value.
// The parameter hides the function of the same name inside this body.
void range(JsonText& out, const SourceRange& range) {
  out.begin_object();
  position(out.key("start"), range.start);
  position(out.key("end"), range.end);
  out.end_object();
}

void string_list(JsonText& out, const std::vector<std::string>& texts) {
  out.begin_array();
  for (const std::string& text : texts) out.string(text);
  out.end_array();
}

// An empty label gives three nulls. Unlike the optional keys of a diagnostic, no key is left out
// here, so a reader can look up all three without testing for them.
void label(JsonText& out, const DiagnosticLabel& label) {
  out.begin_object();
  out.key("message");
  if (label.message) {
    out.string(*label.message);
  } else {
    out.null();
  }
  out.key("span");
  if (label.span) {
    span(out, *label.span);
  } else {
    out.null();
  }
  out.key("location");
  if (label.location) {
    range(out, *label.location);
  } else {
    out.null();
  }
  out.end_object();
}

// The first three keys are unconditional; each later one appears only when its optional is set, so
// a plain warning is an object of three keys.
void diagnostic(JsonText& out, const Diagnostic& d) {
  out.begin_object();
  out.key("code").string(d.code);
  out.key("message").string(d.message);
  out.key("severity").string(severity_text(d.severity));
  if (d.file) out.key("file").string(*d.file);
  if (d.category) out.key("category").string(*d.category);
  if (d.span) span(out.key("span"), *d.span);
  if (d.location) range(out.key("location"), *d.location);
  // Tests whether the list is set, not whether it has items: a list that is set but empty still
  // writes `"labels": []`, while an unset one writes no key.
  if (d.labels) {
    out.key("labels").begin_array();
    for (const DiagnosticLabel& l : *d.labels) label(out, l);
    out.end_array();
  }
  if (d.help) string_list(out.key("help"), *d.help);
  out.end_object();
}

void diagnostics(JsonText& out, const Diagnostics& list) {
  out.begin_array();
  for (const Diagnostic& d : list) diagnostic(out, d);
  out.end_array();
}

// Shared by token references and value spans, so both show a token in the same form. Only the
// modifier can be absent.
void token_info(JsonText& out, const tokens::TokenMatch& token) {
  out.begin_object();
  out.key("path").string(token.path);
  out.key("category").string(tokens::token_category_name(token.category));
  out.key("categoryPath").string(token.category_path);
  if (token.modifier) out.key("modifier").string(*token.modifier);
  out.key("semantic").boolean(token.semantic);
  out.key("semanticCategory").boolean(token.semantic_category);
  out.end_object();
}

// In this table and those below, a text's position must equal the number of its enumerator:
// ViewTransition is 6, so "view-transition" stands at index 6. A new enumerator needs its text at
// the matching place and a larger array size.
constexpr std::array<std::string_view, 8> kUsageKinds = {"token",    "property",    "recipe",          "pattern",
                                                         "keyframe", "composition", "view-transition", "position-try"};
// The last text has no entries to name in a report from inspect_source, but it keeps the table as
// long as the enum.
constexpr std::array<std::string_view, 6> kSyntaxes = {"css-call",    "jsx-prop",     "jsx-style-prop",
                                                       "recipe-call", "pattern-call", "template-style"};
constexpr std::array<std::string_view, 6> kEntryKinds = {"utility",        "condition",    "selector",
                                                         "recipe-variant", "pattern-prop", "unknown"};
constexpr std::array<std::string_view, 4> kOrigins = {"local", "cross-file", "generated", "unknown"};
constexpr std::array<std::string_view, 4> kComponentKinds = {"jsx-component", "jsx-pattern", "jsx-recipe",
                                                             "jsx-slot-recipe"};
constexpr std::array<std::string_view, 4> kDynamicKinds = {"value", "fallback", "property", "argument"};

// The index isn't checked, so the enumerator's number must be below N. The array size is deduced,
// which lets one function serve tables of four, six and eight texts.
template <size_t N, class E>
std::string_view name_of(const std::array<std::string_view, N>& names, E value) {
  return names[static_cast<size_t>(value)];
}

void usage(JsonText& out, const Usage& u) {
  out.begin_object();
  out.key("kind").string(name_of(kUsageKinds, u.kind));
  out.key("name").string(u.name);
  range(out.key("range"), u.range);
  out.end_object();
}

void call(JsonText& out, const InspectedCall& c) {
  out.begin_object();
  out.key("category").string(extractor::match_category_name(c.category));
  out.key("name").string(c.name);
  out.key("alias").string(c.alias);
  out.key("data").begin_array();
  // A missing argument keeps its place in the array, so later arguments keep their index. An
  // argument whose value is JSON null still counts as "value", because the test asks whether the
  // optional is set.
  for (const InspectedArg& arg : c.data) {
    out.begin_object().key("kind").string(arg.value ? "value" : "missing");
    if (arg.value) out.key("value").json(*arg.value);
    out.end_object();
  }
  out.end_array();
  span(out.key("span"), c.span);
  range(out.key("range"), c.range);
  out.end_object();
}

void jsx(JsonText& out, const InspectedJsx& j) {
  out.begin_object();
  out.key("category").string(extractor::match_category_name(j.category));
  out.key("kind").string(extractor::jsx_kind_name(j.kind));
  out.key("name").string(j.name);
  out.key("alias").string(j.alias);
  out.key("data").json(j.data);
  span(out.key("span"), j.span);
  range(out.key("range"), j.range);
  out.end_object();
}

// Category and token are independent: a reference to an unknown `nope.x` can carry the category
// "nope" and no token.
void token_ref(JsonText& out, const TokenRef& ref) {
  out.begin_object();
  out.key("path").string(ref.path);
  span(out.key("span"), ref.span);
  range(out.key("range"), ref.range);
  out.key("needsCssVar").boolean(ref.needs_css_var);
  out.key("isVar").boolean(ref.is_var);
  out.key("resolved").boolean(ref.resolved);
  if (ref.category) out.key("category").string(*ref.category);
  if (ref.token) token_info(out.key("token"), *ref.token);
  out.end_object();
}

void component_entry(JsonText& out, const ComponentEntry& entry) {
  out.begin_object();
  out.key("kind").string(name_of(kComponentKinds, entry.kind));
  out.key("name").string(entry.name);
  span(out.key("span"), entry.span);
  range(out.key("range"), entry.range);
  if (entry.recipe) out.key("recipe").string(*entry.recipe);
  if (entry.slot) out.key("slot").string(*entry.slot);
  if (entry.pattern) out.key("pattern").string(*entry.pattern);
  out.end_object();
}

void style_entry(JsonText& out, const StyleEntry& entry) {
  out.begin_object();
  out.key("kind").string(name_of(kEntryKinds, entry.kind));
  out.key("syntax").string(name_of(kSyntaxes, entry.syntax));
  out.key("origin").string(name_of(kOrigins, entry.origin));
  // The index counts within the list that the kind names: {"jsx", 1} is the second item of the
  // report's `jsx` array, not of `calls`.
  out.key("owner").begin_object();
  out.key("kind").string(entry.owner_kind == OwnerKind::Jsx ? "jsx" : "call");
  out.key("index").number(entry.owner_index);
  out.end_object();
  span(out.key("span"), entry.span);
  range(out.key("range"), entry.range);
  // An entry without its own place in the source, such as a pair that was spread in, has no key
  // span; its `span` is still written.
  if (entry.key_span) span(out.key("keySpan"), *entry.key_span);
  if (entry.value_span) span(out.key("valueSpan"), *entry.value_span);
  string_list(out.key("path"), entry.path);
  out.key("name").string(entry.name);
  if (entry.canonical_name) out.key("canonicalName").string(*entry.canonical_name);
  if (entry.shorthand_of) out.key("shorthandOf").string(*entry.shorthand_of);
  out.key("sourceValue").json(entry.source_value);
  out.key("resolvedValue").json(entry.resolved_value);
  out.key("fixable").string(entry.fixable ? "safe" : "report-only");
  // Left out when empty instead of written as [], unlike the path above, which is written even
  // with no segments.
  if (!entry.value_spans.empty()) {
    out.key("valueSpans").begin_array();
    for (const ValueSpan& value : entry.value_spans) {
      out.begin_object();
      out.key("value").string(value.value);
      span(out.key("span"), value.span);
      if (value.token) token_info(out.key("token"), *value.token);
      out.end_object();
    }
    out.end_array();
  }
  out.end_object();
}

void dynamic_value(JsonText& out, const DynamicValue& value) {
  out.begin_object();
  out.key("kind").string(name_of(kDynamicKinds, value.kind));
  string_list(out.key("path"), value.path);
  span(out.key("span"), value.span);
  range(out.key("range"), value.range);
  out.end_object();
}

// An empty vector gives []. The writers are passed by plain name, so none of them may be
// overloaded: the compiler could no longer deduce Write.
template <class T, class Write>
void array_of(JsonText& out, const std::vector<T>& items, Write write) {
  out.begin_array();
  for (const T& item : items) write(out, item);
  out.end_array();
}

// ---- reading the usage sources

constexpr json_record::RecordShape<2> kUsageSource = {
    "struct UsageSource", "struct UsageSource with 2 elements", {{{"path", true}, {"source", true}}}};

// The callback's index follows the field order in kUsageSource: 0 fills the path, 1 the source.
// Swapping the names there without changing this test would swap the two texts.
Result<UsageSource> read_usage_source(Json&& value) {
  UsageSource out;
  Result<json_record::FieldsMet<2>> read =
      json_record::read_record(std::move(value), kUsageSource, [&out](size_t index, Json&& field) -> Result<void> {
        Result<std::string> text = json_record::read_string(std::move(field));
        // Returning the error from the callback hands it to the record reader; the check after the
        // call passes on what comes back.
        if (!text) return std::move(text).error();
        (index == 0 ? out.path : out.source) = std::move(text).value();
        return {};
      });
  if (!read) return std::move(read).error();
  return out;
}

}  // namespace

// Writes all eight keys even when their lists are empty, so a report on a text with no styles is
// eight empty arrays.
std::string inspection_report_json(const InspectionReport& report) {
  JsonText out;
  out.begin_object();
  array_of(out.key("usages"), report.usages, usage);
  diagnostics(out.key("diagnostics"), report.diagnostics);
  array_of(out.key("calls"), report.calls, call);
  array_of(out.key("jsx"), report.jsx, jsx);
  array_of(out.key("tokenRefs"), report.token_refs, token_ref);
  array_of(out.key("componentEntries"), report.component_entries, component_entry);
  array_of(out.key("styleEntries"), report.style_entries, style_entry);
  array_of(out.key("dynamicValues"), report.dynamic_values, dynamic_value);
  out.end_object();
  // take() is called on an rvalue and gives up the text, so the writer must not be used
  // afterwards.
  return std::move(out).take();
}

// Kind is already text in a requirement and needs no name table. Diagnostics go through the same
// writer as in the report, so both answers show them alike.
std::string usage_requirements_json(const UsageRequirements& requirements) {
  JsonText out;
  out.begin_object();
  array_of(out.key("requirements"), requirements.requirements, [](JsonText& o, const UsageRequirement& r) {
    o.begin_object();
    o.key("kind").string(r.kind);
    o.key("name").string(r.name);
    string_list(o.key("reasons"), r.reasons);
    o.end_object();
  });
  diagnostics(out.key("diagnostics"), requirements.diagnostics);
  out.end_object();
  return std::move(out).take();
}

// Takes the value by copy or move and moves it onward, so a caller that still needs its JSON must
// pass a copy.
Result<std::vector<UsageSource>> read_usage_sources(Json value) {
  return json_record::read_list(std::move(value), read_usage_source);
}

}  // namespace korvo::compiler
