// The result of extracting one source file and the records it is made of.
// Every record owns its texts: a result outlives the parse that made it.
// Offsets are u32 byte offsets into the source text as the caller gave it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/extractor/eval_value.h"
#include "lib/extractor/expr_shape.h"
#include "lib/extractor/import_match.h"
#include "lib/extractor/imports.h"
#include "lib/extractor/matchers.h"
#include "lib/extractor/scope_records.h"
#include "lib/extractor/sites.h"
#include "lib/literal/literal_value.h"
#include "lib/sfc/layout.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"

namespace korvo::extractor {

// Kept only for a detailed call visitor; otherwise every list is empty.
struct CallDetails {
  std::vector<Span> arg_spans;
  std::vector<std::optional<EvalValue>> arg_values;
  std::vector<bool> empty_object_args;
  std::vector<std::optional<ExprShape>> arg_sources;  // none for a spread argument
  Span callee_span;
  bool callee_is_member = false;
  bool starts_statement = false;
  bool takes_any_expression = false;  // see takes_any_expression()
  bool raw = false;                   // `x.raw(...)`
};

// One recorded style call.
struct ExtractedCall {
  std::string name;   // the imported name, the namespace member, or the factory member path
  std::string alias;  // the local name of the matched import
  // One per argument; none for a spread or an argument without static value.
  std::vector<std::optional<literal::LiteralValue>> args;
  CallDetails details;
  std::optional<std::string> recipe_name;  // Jsx category only
  uint32_t start = 0;
  uint32_t end = 0;
  bool factory_member = false;
  MatchCategory category = MatchCategory::Css;
};

enum class ExtractedArgKind : uint8_t { Value = 0, Missing = 1 };
// "value" or "missing".
std::string_view extracted_arg_kind_name(ExtractedArgKind kind);

// The JavaScript form of one `ExtractedCall::args` entry.
struct ExtractedArg {
  ExtractedArgKind kind = ExtractedArgKind::Missing;
  std::optional<Json> value;  // "value" only
};
ExtractedArg to_extracted_arg(const std::optional<literal::LiteralValue>& arg);

struct ReExport {
  std::string source;    // the module specifier
  std::string local;     // the name in that module, or "*" for `export * as`
  std::string exported;  // the name this module exports it under
  bool operator==(const ReExport&) const = default;
};

struct ImportReference {
  std::string local;
  std::vector<Span> spans;  // the binding's references, in analysis order
};

enum class JsxUsageForm : uint8_t { Element = 0, Call = 1, Template = 2 };

struct JsxAttributeDetail {
  std::optional<std::string> name;  // "ns:name" for a namespaced name; none for a spread
  std::optional<std::string> static_value;
  std::optional<ExprShape> value_shape;
  std::optional<ExprShape> spread_shape;
  Span span;
  bool is_spread = false;
  bool has_expression = false;
};

// One JSX style usage: an element, a compiled runtime call or a template element.
struct ExtractedJsx {
  std::string name;                            // the style name: Box, styled.div, ...
  std::string alias;                           // as written in the file
  std::vector<JsxAttributeDetail> attributes;  // details only
  std::vector<ExprShape> arguments;            // compiled calls, details only
  std::optional<std::string> tag;              // details only
  std::optional<Span> callee_span;             // compiled calls, details only
  JsxUsageForm form = JsxUsageForm::Element;
  literal::LiteralValue data = literal::LiteralValue::object({});  // the static props
  std::optional<EvalValue> value;                                  // details only
  Span span;                                                       // the opening element, or the call
  std::optional<Span> closing_span;                                // details only
  bool from_binding = false;
  JsxKind kind = JsxKind::Component;
  MatchCategory category = MatchCategory::Jsx;
};

// Everything the extraction of one file finds.
struct FileExtraction {
  std::vector<ImportRecord> imports;  // with `keep_details`
  std::vector<MatchedImport> matched;
  std::vector<ExtractedCall> calls;
  std::vector<ExtractedJsx> jsx;
  Diagnostics diagnostics;
  std::vector<TokenReference> token_references;
  std::vector<PropertySite> property_sites;  // inspection
  std::vector<DynamicSite> dynamic_sites;    // inspection
  std::vector<std::string> exports;
  std::vector<ReExport> reexports;
  std::vector<std::string> star_reexports;
  std::vector<FileDependency> file_dependencies;
  std::vector<UnresolvedImport> unresolved_imports;
  std::vector<ScopeRecipeCall> recipe_calls;
  std::vector<ImportReference> import_references;  // with `keep_details`
  std::vector<CallBinding> call_bindings;          // with `keep_details`
  uint32_t import_insert_offset = 0;               // with `keep_details`
  bool needs_frontmatter = false;                  // with `keep_details`: an Astro file without frontmatter
  std::optional<sfc::ComponentLayout> layout;      // with `keep_details`: a component file's own script text
  bool details_complete = false;

  FileExtraction() = default;
  FileExtraction(FileExtraction&&) = default;
  FileExtraction& operator=(FileExtraction&&) = default;
  FileExtraction(const FileExtraction&) = default;
  FileExtraction& operator=(const FileExtraction&) = default;
  // Leaves the room of the call list and of its argument lists to the next
  // file on this thread (see reserve_call_list).
  ~FileExtraction();
};

// Files are extracted and freed one after another on a thread, each with a
// few calls of an argument or two: their lists take the room a freed
// extraction left on the thread instead of a trip through the allocator each.
// Each takes an empty list and leaves it empty with room for at least `count`.
void reserve_call_list(std::vector<ExtractedCall>& calls, size_t count);
void reserve_call_args(std::vector<std::optional<literal::LiteralValue>>& args, size_t count);

}  // namespace korvo::extractor
