// Style lowering: a style value known at build time except for some
// conditions becomes a class expression, every branch encoded as a whole
// object by the same encoder as a static call. The building blocks shared by
// the per-part, combination and argument-list strategies live here too.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "lib/encoder/atom.h"
#include "lib/system/pattern_table.h"
#include "lib/system/system.h"
#include "lib/transform/class_expr.h"
#include "lib/transform/records.h"

namespace korvo::transform {

// What the style value belongs to: it decides how a static object becomes
// class names.
struct LowerContext {
  enum class Kind : uint8_t { CssCall, CssArguments, JsxElement, RecipeCall, SlotRecipeCall };
  Kind kind = Kind::CssCall;
  const extractor::ExtractedJsx* element = nullptr;  // JsxElement
  std::string_view recipe;                           // RecipeCall, SlotRecipeCall
  std::string_view slot;                             // SlotRecipeCall

  static LowerContext css_call() { return {}; }
  static LowerContext css_arguments() { return {Kind::CssArguments}; }
  static LowerContext jsx(const extractor::ExtractedJsx& element) { return {Kind::JsxElement, &element}; }
  static LowerContext recipe_call(std::string_view name) { return {Kind::RecipeCall, nullptr, name}; }
  static LowerContext slot_recipe_call(std::string_view name, std::string_view slot) {
    return {Kind::SlotRecipeCall, nullptr, name, slot};
  }
};

inline constexpr size_t kMaxDynamicParts = 64;
inline constexpr uint64_t kMaxCombinations = 16;
inline constexpr size_t kMaxIndependentArguments = 64;

// The main entry: none when the value cannot be lowered.
std::optional<ClassExpr> lower_style_object(const system::System& system, std::string_view source,
                                            const EvalValue& value, const LowerContext& context,
                                            system::PatternTransformHost* invoker);

// Several css arguments, merged left to right; its kept ranges with it.
struct LoweredArguments {
  ClassExpr expr;
  std::vector<Span> kept_ranges;
};
std::optional<LoweredArguments> lower_style_arguments(const system::System& system, std::string_view source,
                                                      const std::vector<const EvalValue*>& arguments);

// The CSS declarations (property and conditions) a style touches.
struct PropertyKey {
  std::string property;
  encoder::AtomConditions conditions;
  bool operator==(const PropertyKey&) const = default;
  template <class H>
  friend H AbslHashValue(H h, const PropertyKey& key) {
    h = H::combine(std::move(h), key.property);
    for (const std::string& c : key.conditions) h = H::combine(std::move(h), c);
    return H::combine(std::move(h), key.conditions.size());
  }
};

// What a style touches when styles merge left to right: its declarations,
// and the key paths (shorthands resolved) of its values and of the objects
// that hold them. A later style replaces an earlier one's value where its own
// value sits at the same path, or where one of them holds an object at a path
// at which the other holds a value; two such styles are not independent.
struct StyleKeys {
  absl::flat_hash_set<PropertyKey> declarations;
  absl::flat_hash_set<std::string> values;
  absl::flat_hash_set<std::string> objects;
};
std::optional<StyleKeys> argument_property_keys(const system::System& system, const EvalValue& value);
std::optional<StyleKeys> literal_style_keys(const system::System& system, const LiteralValue& style);
// Adds `from` to `into` unless they touch a declaration or a path in common
// (then `into` stays as it was).
bool insert_disjoint_keys(StyleKeys& into, const StyleKeys& from);

namespace lowering {

inline uint64_t saturating_add(uint64_t a, uint64_t b) {
  return a > std::numeric_limits<uint64_t>::max() - b ? std::numeric_limits<uint64_t>::max() : a + b;
}
inline uint64_t saturating_mul(uint64_t a, uint64_t b) {
  if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) return std::numeric_limits<uint64_t>::max();
  return a * b;
}

struct Segment {
  std::string key;
  size_t index = 0;
  bool is_index = false;
  bool operator==(const Segment&) const = default;
};
using KeyPath = std::vector<Segment>;

struct DynamicPart {
  enum class Kind : uint8_t { ConditionalValue, GuardedValue, ConditionalSpread };
  Kind kind = Kind::ConditionalValue;
  KeyPath path;  // the base path of a spread
  Span test;
  const EvalValue* consequent = nullptr;  // the guarded value
  const EvalValue* alternate = nullptr;   // an empty object for a guarded spread
  const std::vector<std::string>* shadowed = nullptr;
};

// The top-level keys whose parts cannot be lowered one by one: the props a
// recipe or pattern reads as a whole (the variant and its compounds, a
// default), and the `css` prop an element merges over its other props.
// `held` are those where a guard's false value differs from leaving the key
// out (the runtime keeps false over a default or over an earlier value).
struct JoinedKeys {
  absl::flat_hash_set<std::string> joined;
  absl::flat_hash_set<std::string> held;
  // An element's props beside its `css` prop, shorthands resolved; all of
  // them when a spread may bring any.
  absl::flat_hash_set<std::string> beside_css;
  bool css_meets_all = false;
};

struct LowerEnv {
  const system::System& system;
  std::string_view source;
  LowerContext context;
  LiteralValue static_object;
  LiteralValue full_static_object;
  system::PatternTransformHost* invoker;
  // Nesting of conditionals and branches being lowered.
  uint32_t* depth;
  const JoinedKeys* joined = nullptr;
};

JoinedKeys joined_keys(const LowerEnv& env, const EvalValue::Object& object);
// Whether a guard at `path` may not stand for its key left out.
bool guard_is_held(const LowerEnv& env, const KeyPath& path);

const EvalValue& empty_object_value();

bool collect_dynamic_parts(const EvalValue::Object& object, KeyPath& path, std::vector<DynamicPart>& parts,
                           uint32_t& depth);
bool collect_array_dynamic_parts(const std::vector<EvalValue>& items, KeyPath& path, std::vector<DynamicPart>& parts,
                                 uint32_t& depth);
std::vector<KeyPath> dynamic_part_paths(const DynamicPart& part);
bool dynamic_paths_overlap(const std::vector<std::vector<KeyPath>>& paths);
std::vector<std::string> value_keys(const EvalValue& value);
std::vector<std::string> spread_key_set(const DynamicPart& part);
LiteralValue static_style_literal(const EvalValue::Object& object);
void set_literal_path(LiteralValue& object, const KeyPath& path, LiteralValue value);
void remove_literal_path(LiteralValue& object, const KeyPath& path);
std::optional<LiteralValue> spread_branch_object(const LiteralValue& full, const LiteralValue& target,
                                                 const KeyPath& base, const std::vector<std::string>& keys,
                                                 const std::vector<std::string>& shadowed, const EvalValue& branch);
std::optional<LiteralValue> merge_spread_branch(const LiteralValue& full, const LiteralValue& target,
                                                const KeyPath& base, const std::vector<std::string>& keys,
                                                std::vector<LiteralEntry> entries);
std::optional<std::string> test_text(const LowerEnv& env, const DynamicPart& part);
std::optional<std::string> lower_literal_for_context(const LowerEnv& env, const LiteralValue& literal);
std::optional<std::string> lower_static_object(const LowerEnv& env, const LiteralValue& object);
// A branch as a plain value: none when it does not convert or still holds a
// choice of its own (which one literal cannot stand for).
std::optional<LiteralValue> branch_literal(const EvalValue& branch);
void sort_by_test(std::vector<DynamicPart>& parts);

// The combination strategy.
std::optional<ClassExpr> lower_combinations(std::vector<DynamicPart> parts, LiteralValue current, const LowerEnv& env);

}  // namespace lowering
}  // namespace korvo::transform
