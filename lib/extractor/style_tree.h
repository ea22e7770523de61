// The JSX stage: style props of JSX elements and of compiled JSX runtime calls
// (`jsx(Box, {...})`, `React.createElement(Box, {...})`) become ExtractedJsx
// usages, once each element's name is resolved to a style element.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "lib/extractor/factory_component.h"
#include "lib/extractor/imports.h"
#include "lib/extractor/records.h"
#include "lib/extractor/sites.h"
#include "lib/extractor/stage_state.h"
#include "lib/js/ast.h"

namespace korvo::extractor {

// A file's local names for the React JSX runtime.
struct JsxRuntimeNames {
  absl::flat_hash_set<std::string_view> direct_functions;  // createElement, jsx, jsxs, jsxDEV imports
  absl::flat_hash_set<std::string_view> namespaces;        // default and namespace imports of the runtimes
  absl::flat_hash_set<std::string_view> required_react;    // `const R = require("react")`
  absl::flat_hash_set<std::string_view> runtime_objects;   // `_jsxRuntime`, `import_jsx_runtime`, ...
};
// Names are views into the program and into `imports`, which must outlive the result.
JsxRuntimeNames collect_jsx_runtime_names(const js::Program& program, std::span<const ImportRecord> imports);

// An element name resolved to a style element; lives while one element is examined.
struct JsxMatch {
  std::string name;   // the style name
  std::string alias;  // as written
  const FactoryComponent* factory_component = nullptr;
  const SharedNameSet* props_filter = nullptr;  // the applied tag rule's props, when it lists some
  bool style_element = true;                    // false for a capitalised name alone, or a match made by a tag rule
  bool from_binding = false;                    // through a matched import or a factory component
  MatchCategory category = MatchCategory::Jsx;
};

struct JsxStageOptions {
  bool keep_details = false;       // what rewriting needs of each usage
  SiteCollector* sites = nullptr;  // inspection only
};

class JsxVisitor {
 public:
  JsxVisitor(const ExtractState& state, JsxRuntimeNames runtime_names, FactoryComponentTable factory_components,
             const JsxStageOptions& options);

  // Every element and runtime call of the program, in source order.
  void walk(const js::Program& program);
  std::vector<ExtractedJsx> take_usages() { return std::move(usages_); }

  std::optional<JsxMatch> resolve_jsx_element(const js::Node* element_name, bool allow_factory_components) const;
  std::optional<JsxMatch> resolve_identifier_element(const js::Identifier& name, bool allow_factory_components) const;
  std::optional<JsxMatch> resolve_member_element(const js::Identifier& root,
                                                 std::span<const std::string_view> path) const;
  std::optional<JsxMatch> apply_tag_rule(std::optional<JsxMatch> match, std::string_view element_text,
                                         std::string_view root) const;
  bool is_shadowed_import(const js::Identifier& reference) const;

 private:
  void visit_jsx_element(const js::JSXElement& element);
  void visit_call_expression(const js::CallExpression& call);
  // The steps common to elements and runtime calls; none when nothing is recorded.
  std::optional<ExtractedJsx> finish_jsx_usage(const JsxMatch& match, std::optional<EvalValue> value, Span span);
  void push_attribute_sites(const js::JSXOpeningElement& opening, std::string_view element);

  const ExtractState& state_;
  JsxRuntimeNames runtime_names_;
  FactoryComponentTable factory_components_;
  bool keep_details_;
  SiteCollector* sites_;
  std::vector<ExtractedJsx> usages_;
};

// The whole JSX stage of one program: runtime names, factory components, the walk.
std::vector<ExtractedJsx> extract_jsx_usages(const js::Program& program, std::span<const ImportRecord> imports,
                                             const ExtractState& state, const JsxStageOptions& options);

// `root.p1.p2` of a JSX member name; none when it is rooted at `this`.
struct MemberPath {
  const js::Identifier* root = nullptr;
  std::vector<std::string_view> path;
};
std::optional<MemberPath> jsx_member_path(const js::JSXMemberExpression& name);
// A chain of static member accesses rooted at an identifier; none for any other shape.
std::optional<MemberPath> static_member_path(const js::Node* expression);
// The property name of a static member access under parentheses and type wrappers.
std::optional<std::string_view> static_member_property(const js::Node* expression);
// `base` followed by "." and each name.
std::string join_dotted_path(std::string_view base, std::span<const std::string_view> path);

}  // namespace korvo::extractor
