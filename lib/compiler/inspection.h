// What the design system sees in one source text, for editor tooling: the
// calls and JSX elements found, every style key and value with its spans and
// classification, the token references with the tokens they name, what the
// text uses, and the values left dynamic. Computed from the text alone; the
// project's file store is not touched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/extractor/cross_file_host.h"
#include "lib/extractor/matchers.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"
#include "lib/system/system.h"
#include "lib/tokens/dictionary.h"

namespace korvo::compiler {

enum class UsageKind : uint8_t {
  Token = 0,
  Property = 1,
  Recipe = 2,
  Pattern = 3,
  Keyframe = 4,
  Composition = 5,
  ViewTransition = 6,
  PositionTry = 7,
};

struct Usage {
  UsageKind kind = UsageKind::Token;
  std::string name;
  SourceRange range;
};

enum class StyleSyntax : uint8_t {
  CssCall = 0,
  JsxProp = 1,
  JsxStyleProp = 2,
  RecipeCall = 3,
  PatternCall = 4,
  TemplateStyle = 5,  // never produced here
};

enum class StyleEntryKind : uint8_t {
  Utility = 0,
  Condition = 1,
  Selector = 2,
  RecipeVariant = 3,
  PatternProp = 4,
  Unknown = 5,
};

enum class EntryOrigin : uint8_t { Local = 0, CrossFile = 1, Generated = 2, Unknown = 3 };

enum class OwnerKind : uint8_t { Call = 0, Jsx = 1 };

struct ValueSpan {
  std::string value;
  std::optional<tokens::TokenMatch> token;
  Span span;
};

struct StyleEntry {
  std::vector<std::string> path;
  std::string name;
  std::vector<ValueSpan> value_spans;
  // Both set, to the same text, when the key is a shorthand of another property.
  std::optional<std::string> canonical_name;
  std::optional<std::string> shorthand_of;
  Json source_value;
  Json resolved_value;
  uint32_t owner_index = 0;
  OwnerKind owner_kind = OwnerKind::Call;
  Span span;
  SourceRange range;
  std::optional<Span> key_span;
  std::optional<Span> value_span;
  bool fixable = false;  // "safe" when set, else "report-only"
  EntryOrigin origin = EntryOrigin::Generated;
  StyleEntryKind kind = StyleEntryKind::Unknown;
  StyleSyntax syntax = StyleSyntax::CssCall;
};

struct TokenRef {
  std::string path;
  std::optional<std::string> category;  // the text before the first "."
  std::optional<tokens::TokenMatch> token;
  Span span;
  SourceRange range;
  bool needs_css_var = false;
  bool is_var = false;
  bool resolved = false;
};

enum class ComponentEntryKind : uint8_t { Component = 0, Pattern = 1, Recipe = 2, SlotRecipe = 3 };

struct ComponentEntry {
  ComponentEntryKind kind = ComponentEntryKind::Component;
  std::string name;
  Span span;
  SourceRange range;
  std::optional<std::string> recipe;
  std::optional<std::string> slot;
  std::optional<std::string> pattern;
};

struct InspectedArg {
  std::optional<Json> value;  // none: "missing"
};

struct InspectedCall {
  std::string name;
  std::string alias;
  std::vector<InspectedArg> data;
  Span span;
  SourceRange range;
  extractor::MatchCategory category = extractor::MatchCategory::Css;
};

struct InspectedJsx {
  std::string name;
  std::string alias;
  Json data;
  Span span;
  SourceRange range;
  extractor::MatchCategory category = extractor::MatchCategory::Jsx;
  extractor::JsxKind kind = extractor::JsxKind::Component;
};

enum class DynamicValueKind : uint8_t { Value = 0, Fallback = 1, Property = 2, Argument = 3 };

struct DynamicValue {
  DynamicValueKind kind = DynamicValueKind::Value;
  std::vector<std::string> path;
  Span span;
  SourceRange range;
};

struct InspectionReport {
  std::vector<Usage> usages;
  Diagnostics diagnostics;
  std::vector<InspectedCall> calls;
  std::vector<InspectedJsx> jsx;
  std::vector<TokenRef> token_refs;
  std::vector<ComponentEntry> component_entries;
  std::vector<StyleEntry> style_entries;
  std::vector<DynamicValue> dynamic_values;
};

// Never fails: what the text gets wrong becomes a diagnostic or a missing
// value. Imported values are followed through `host` when there is one.
InspectionReport inspect_source(const system::System& system, extractor::CrossFileHost* host,
                                const config::UserConfig& config, std::string_view path, std::string_view source);

}  // namespace korvo::compiler
