// The walks of the source inspection over the static values of one file's
// calls and JSX elements: what a style object uses, one entry per key with
// its spans and classification, and the token references written inside its
// strings, led into recipe configurations and call arguments.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/container/inlined_vector.h"
#include "lib/compiler/inspection.h"
#include "lib/extractor/sites.h"
#include "lib/extractor/source.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/json.h"
#include "lib/shared/text_map.h"
#include "lib/stylesheet/context.h"
#include "lib/stylesheet/usage.h"
#include "lib/system/system.h"

namespace korvo::compiler::inspection {

using literal::LiteralEntry;
using literal::LiteralValue;

// What every walk of one file reads.
struct InspectionContext {
  const system::System& system;
  const utility::UtilityRegistry* registry = nullptr;  // the configured utilities
  const tokens::DesignTokenDictionary* tokens = nullptr;
  const stylesheet::WriterContext* writer = nullptr;
  const stylesheet::KeyframeDefinitions* keyframes = nullptr;
};

// A key that nests conditions: a condition name, "@...", or one holding "&".
bool is_condition_key(const system::System& system, std::string_view key);
// "css", "Css", or a longer key ending in "Css".
bool is_css_prop(std::string_view key);

// The walk's path: up to eight segments without allocating; index segments
// are kept as decimal texts that live as long as the stack.
class PathStack {
 public:
  void push(std::string_view key) { segments_.push_back(key); }
  void push_index(size_t index);
  void pop() { segments_.pop_back(); }
  size_t size() const { return segments_.size(); }
  std::span<const std::string_view> view() const { return segments_; }
  std::vector<std::string> texts() const { return {segments_.begin(), segments_.end()}; }

 private:
  absl::InlinedVector<std::string_view, 8> segments_;
  std::deque<std::string> indexes_;  // "0", "1", ... by index
};

// The key/value pairs of the file as the extraction placed them, by owner
// and path; a later pair with the same key replaces an earlier one.
class SpanMap {
 public:
  explicit SpanMap(std::span<const extractor::PropertySite> sites);
  const extractor::PropertySite* find(uint32_t owner_index, OwnerKind owner_kind,
                                      std::span<const std::string_view> path) const;

 private:
  std::span<const extractor::PropertySite> sites_;
  absl::flat_hash_map<uint64_t, absl::InlinedVector<uint32_t, 1>> by_hash_;
};

struct Owner {
  uint32_t index = 0;
  OwnerKind kind = OwnerKind::Call;
  Span span;
  SourceRange range;
};

// How a property key counts as a style property for token references: 0
// call arguments and 1 recipe styles (every key), 2 JSX props (custom and
// known CSS properties and utilities, less the excluded names), 3 pattern
// props (the pattern's own style props, the rest as in 2).
struct TokenRefPolicy {
  uint8_t mode = 0;
  const TextMap<bool>* pattern_props = nullptr;
  const absl::flat_hash_set<std::string_view>* excluded = nullptr;
};

// The walks of one file; each appends to the report in walk order.
class Walker {
 public:
  Walker(const InspectionContext& context, const extractor::LineIndex& lines, std::string_view source,
         const SpanMap& spans, InspectionReport& out)
      : context_(context), lines_(lines), source_(source), spans_(spans), out_(out) {}

  void set_owner(const Owner& owner) { owner_ = owner; }
  PathStack& path() { return path_; }

  // What a style object uses: properties, and the tokens, keyframes and
  // compositions their values expand to.
  void style_object_usages(std::span<const LiteralEntry> entries);
  void jsx_props_usages(std::span<const LiteralEntry> props);
  void add_usage(UsageKind kind, std::string_view name, const SourceRange& range);

  // One entry per key, keys nested under conditions after their condition.
  void style_object_entries(std::span<const LiteralEntry> entries, StyleSyntax syntax,
                            const TextMap<bool>* pattern_props = nullptr);
  // Usages and entries of a cva/sva configuration, and of a call argument.
  void recipe_config_style_entries(std::span<const LiteralEntry> config, bool slots);
  void value_style_entries(const LiteralValue& value);
  // Usages and entries of one style object.
  void style_object(std::span<const LiteralEntry> entries, StyleSyntax syntax,
                    const TextMap<bool>* pattern_props = nullptr);

  void style_object_token_refs(const TokenRefPolicy& policy, std::span<const LiteralEntry> entries);
  void recipe_config_token_refs(std::span<const LiteralEntry> config, bool slots);
  void value_token_refs(const LiteralValue& value);

  // Set once a value nested past the system's bound was cut short.
  bool too_deep() const { return too_deep_; }

 private:
  struct CategoryInfo {
    std::optional<tokens::TokenCategory> category;
    std::string_view key;
  };

  void property_usages(std::string_view key, const LiteralValue& value);
  void property_leaf_usages(std::string_view key, std::string_view name, const LiteralValue& leaf);
  void collect_value_spans(const LiteralValue& value, const std::optional<CategoryInfo>& info,
                           std::vector<ValueSpan>& out);
  StyleEntry entry_at(std::string_view key, const LiteralValue& value, StyleSyntax syntax);
  // Calls `visit` with every style object of a cva/sva configuration, the
  // path at its place: base, each variant option, each compound's css, and
  // under them each slot's style for a slot recipe.
  template <class Visit>
  void walk_recipe_config(std::span<const LiteralEntry> config, bool slots, Visit visit);
  template <class Visit>
  void walk_recipe_styles(const LiteralValue& value, bool slots, Visit& visit);
  bool is_style_prop(const TokenRefPolicy& policy, std::string_view key) const;
  void nested_value_token_refs(const TokenRefPolicy& policy, const LiteralValue& value);
  void property_value_token_refs(const LiteralValue& value);
  void token_refs_in_string(std::string_view text);
  const extractor::PropertySite* span_record() const;
  // Counts a level; false (and the cut noted) past the bound.
  bool enter();
  void leave() { --depth_; }

  const InspectionContext& context_;
  const extractor::LineIndex& lines_;
  std::string_view source_;
  const SpanMap& spans_;
  InspectionReport& out_;
  Owner owner_;
  PathStack path_;
  uint32_t depth_ = 0;
  bool too_deep_ = false;
};

// One reference: its range, the category before the first ".", and the
// token when the dictionary holds the path.
TokenRef build_token_ref(std::string_view path, Span span, bool needs_css_var, bool is_var,
                         const extractor::LineIndex& lines, const tokens::DesignTokenDictionary* dictionary);

// The condition lists of the leaves of a style value (a value that is no
// object is one leaf), each after `stack`, with the leaf's important flag;
// under "base" the list is unchanged, other keys that are no conditions are
// skipped. Stops at the system's nesting bound.
struct LeafConditions {
  std::vector<std::string> conditions;
  bool important = false;
};
std::vector<LeafConditions> collect_leaf_conditions(const Json& value, std::vector<std::string> stack,
                                                    const system::System& system);

}  // namespace korvo::compiler::inspection
