// Operations on the value tree of static evaluation: conversions to and from
// the plain static value, object building with override bookkeeping, member
// lookup, key filtering and the predicates that tell what is still undecided.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/extractor/eval_value.h"
#include "lib/extractor/matchers.h"
#include "lib/literal/literal_value.h"

namespace korvo::extractor {

// A conditional list becomes Alternatives; everything else keeps its kind.
EvalValue from_literal_value(literal::LiteralValue value);

// Unknown parts drop out; Guarded and Partial give their candidate; a
// Conditional joins its branches; absent when nothing static is left.
std::optional<literal::LiteralValue> to_literal_value(const EvalValue& value);
// The same result, moving texts out instead of copying them.
std::optional<literal::LiteralValue> into_literal_value(EvalValue&& value);
// Every outcome the value can have at run time, for what the stylesheet must
// cover: as to_literal_value, but where a choice may leave a value unset (a
// key only one branch of a spread sets, a guard's false side) null, which
// stands for undefined, is one more alternative; a guard's false side is
// also the boolean false. A key only spreads set stands where its first
// spread stands.
std::optional<literal::LiteralValue> to_literal_outcomes(const EvalValue& value);
std::optional<literal::LiteralValue> into_literal_outcomes(EvalValue&& value);

// Replaces an existing key's value in place (over an Unknown or Partial the
// new value becomes a Partial candidate at the old span), else appends.
void insert_property(EvalProperties& properties, std::string key, EvalValue value);
// The in-place replacement of insert_property on one property's value.
void replace_property_value(EvalValue& slot, EvalValue value);
// Notes on every conditional and guarded spread so far that `key` overrides it.
void record_overriding_key(std::vector<DynamicEntry>& entries, std::string_view key);

// A copy of an object's keyed property or an array element (canonical decimal
// index, one optional "+"); a Partial answers with a Partial candidate.
std::optional<EvalValue> property_of(const EvalValue& value, std::string_view key);
// An object's keyed property, borrowed; dynamic entries are not consulted.
const EvalValue* object_property(const EvalValue& value, std::string_view key);

// Keeps only the named properties, in the object and in the objects its
// dynamic entries hold.
void retain_properties_in_set(EvalValue& value, const NameSet& names);
// Removes "key", "ref" and "children" from every object the entry holds.
void strip_element_props_in_entry(DynamicEntry& entry);

// Plain values only: no choice, no unknown part, no dynamic entry.
bool is_fully_static(const EvalValue& value);
bool has_unresolved_value(const EvalValue& value, bool alternatives_resolved);
bool has_conditional_value(const EvalValue& value);
bool has_runtime_choice(const EvalValue& value);
bool has_guarded_value(const EvalValue& value);
bool has_choice_in_spread(const EvalValue& value);
bool has_open_entry(const EvalValue& value);

// Whether the tree nests deeper than `limit` levels; stops looking there.
bool eval_value_deeper_than(const EvalValue& value, uint32_t limit);

// Whether `key` spells an array index: one optional "+" and decimal digits,
// within 64 bits. Leading zeros count.
std::optional<uint64_t> parse_array_index(std::string_view key);

}  // namespace korvo::extractor
