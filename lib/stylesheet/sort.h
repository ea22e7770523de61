// Every key and comparator that decides the order of rules and declarations in the
// stylesheet. All comparators are strict weak orderings and end in a total tie-break,
// so the sheet never depends on input order or hashing.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/stylesheet/conditions.h"
#include "lib/stylesheet/selector_rank.h"

namespace korvo::stylesheet {

enum class BoundClass : uint8_t { Max = 0, Min = 1, Unbounded = 2 };
enum class AtRuleKind : uint8_t { Supports = 0, Media = 1, Container = 2, Print = 3, Other = 4 };

// The kind of an at-rule and the px bound of its width or height query. The text is
// a view into the at-rule text the key was made from.
struct AtRuleKey {
  std::string_view text;
  double bound = 0;  // min bound; negated max bound; +infinity when unbounded
  BoundClass bound_class = BoundClass::Unbounded;
  AtRuleKind kind = AtRuleKind::Other;
};

AtRuleKey at_rule_sort_key(std::string_view text);
// The px value of the number after the first occurrence of `pattern` in `lower`.
std::optional<double> query_bound(std::string_view lower, std::string_view pattern);

// Bounds compare by value; a NaN bound ranks after every number, so that the order
// stays a strict weak ordering.
std::weak_ordering compare_bounds(double a, double b);
std::weak_ordering compare_at_rule_keys(const AtRuleKey& a, const AtRuleKey& b);
// The order of two at-rule preludes, by their keys.
bool at_rule_text_less(std::string_view a, std::string_view b);

struct SelectorKey {
  std::string_view text;
  SelectorRank rank;
};

// Pseudo-elements last, then pseudo-class weight, then the text.
std::weak_ordering compare_selector_keys(const SelectorKey& a, const SelectorKey& b);
std::weak_ordering compare_selector_key_lists(std::span<const SelectorKey> a, std::span<const SelectorKey> b);
std::weak_ordering compare_at_rule_key_lists(std::span<const AtRuleKey> a, std::span<const AtRuleKey> b);

struct ConditionSortKey {
  std::vector<AtRuleKey> at_rule_keys;
  std::vector<SelectorKey> selector_keys;
};

enum class ConditionGroup : uint8_t { Bare = 0, SelectorOnly = 1, AtRule = 2 };
ConditionGroup condition_group(const ConditionSortKey& key);

// Appending the keys of one selector or at-rule text, of a configured condition, and
// of one condition name of an atom. The keys borrow the texts of `conditions` and of
// the names, so both must outlive them.
void push_condition_key(std::string_view text, ConditionSortKey& keys);
void push_block_condition_keys(const ConditionQuery& query, ConditionSortKey& keys);
void push_condition_name_keys(const ConditionTable& conditions, std::string_view name, ConditionSortKey& keys);

// The keys of a whole condition chain, each list sorted.
ConditionSortKey condition_sort_key(const ConditionTable& conditions, std::span<const std::string_view> names);

// The order in which the conditions of one chain nest in a rule: same-element
// selectors first (kept apart by descendant conditions such as ".dark &"), then
// pseudo-element selectors, then conditions without a selector.
std::vector<std::string_view> condition_nesting_order(const ConditionTable& conditions,
                                                      std::span<const std::string_view> names);

// An order for two chains that differ in nothing but their selector texts, else none.
std::optional<std::strong_ordering> compare_rule_order(const ConditionTable& conditions,
                                                       std::span<const std::string_view> a,
                                                       std::span<const std::string_view> b);

enum class Axis : uint8_t { Inline = 0, Block = 1, Neither = 2 };

// Shorthands before longhands: 0 for "all", 1 for custom properties, then the tiers
// 1000, 2000, 4000 of the known shorthands and longhands, 3000 for any other name.
uint16_t property_priority(std::string_view camel_case_name);
// The axis of a camelCase name: inline ("Inline", "...X"), block ("Block", "...Y").
Axis property_axis(std::string_view camel_case_name);

// The order of camelCase property names in property listings: priority, axis, name.
bool property_listing_less(std::string_view a, std::string_view b);

struct DeclarationOrderKey {
  uint16_t priority = 3000;
  Axis axis = Axis::Neither;
  auto operator<=>(const DeclarationOrderKey&) const = default;
};
// The key of a hyphenated (or camelCase) property inside one rule.
DeclarationOrderKey declaration_order_key(std::string_view property);

// What the atom sorts read of one atom; texts are views into the atom.
enum class AtomValueKind : uint8_t { Boolean, Number, String, Token, Null };
struct SortAtom {
  std::string_view property;  // as written in the style (camelCase)
  AtomValueKind value_kind = AtomValueKind::Null;
  std::string_view value_text;               // "true"/"false", number text, string, token value
  std::string_view token_path;               // token values only
  std::vector<std::string_view> conditions;  // as the atom holds them
  bool important = false;
  uint64_t order = 0;
  uint64_t order2 = 0;
};

// Booleans, then numbers, then strings and tokens, then null; then the text.
std::weak_ordering compare_atom_values(const SortAtom& a, const SortAtom& b);

// One atom of the utilities layer with its keys, computed once per sort.
struct UtilitySortRecord {
  const SortAtom* atom = nullptr;
  size_t index = 0;  // position in the caller's list
  std::vector<std::string_view> ordered_conditions;
  ConditionSortKey key;
  ConditionGroup group = ConditionGroup::Bare;
  uint16_t priority = 0;
  Axis axis = Axis::Neither;
};

UtilitySortRecord utility_sort_record(const ConditionTable& conditions, const SortAtom& atom, size_t index);
bool utility_order_less(const UtilitySortRecord& a, const UtilitySortRecord& b);
// The atoms of the utilities layer in output order.
std::vector<UtilitySortRecord> sort_utility_atoms(const ConditionTable& conditions, std::span<const SortAtom> atoms);

// One atom of a style object in output order, with its conditions in nesting order.
struct StyleAtomOrder {
  size_t index = 0;
  std::vector<std::string_view> ordered_conditions;
};
std::vector<StyleAtomOrder> sort_style_atoms(const ConditionTable& conditions, std::span<const SortAtom> atoms);

// A reference of the sources manifest: what one CSS source needs.
enum class SourceRefKind : uint8_t { Token = 0, Keyframe = 1, Composition = 2, Utility = 3 };
struct SourceRef {
  SourceRefKind kind = SourceRefKind::Token;
  std::string text;
  bool operator==(const SourceRef&) const = default;
};
// Kind, then text.
bool source_ref_less(const SourceRef& a, const SourceRef& b);

}  // namespace korvo::stylesheet
