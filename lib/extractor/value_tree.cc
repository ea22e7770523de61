/*
 * Converts between evaluated values and plain literals, edits the properties of evaluated objects,
 * and answers questions about what in a value is still undecided. Conversion to a literal recurses
 * between `to_literal_at` and `convert_object`, which share one Conversion for the options and the
 * depth failure. The `has_...` functions share one walk, `ask`, and differ in the Question they
 * pass. Entry points that start a depth-counted walk set up a StackAnchor first and count from 0.
 * Nearly every part may be missing or not static, and each container settles for itself what that
 * does to the whole.
 */
#include "lib/extractor/value_tree.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "absl/container/flat_hash_set.h"

#include "lib/extractor/nesting.h"
#include "lib/extractor/static_ops.h"
#include "lib/shared/limits.h"

namespace korvo::extractor {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;

// Consumes the literal and moves its children on. A part past the nesting bound becomes unknown
// while the rest of the value is kept, unlike the opposite conversion, which then gives up the
// whole value.
EvalValue from_literal_at(LiteralValue value, uint32_t depth) {
  if (past_nesting_bound(depth)) return EvalValue::unknown({});
  switch (value.kind()) {
    case LiteralValue::Kind::String: return EvalValue::string(std::string(value.as_string()));
    case LiteralValue::Kind::TokenValue:
      return EvalValue::TokenValue{std::string(value.token_path()), std::string(value.token_value())};
    case LiteralValue::Kind::Number: return EvalValue::number(value.as_number());
    case LiteralValue::Kind::Bool: return EvalValue::boolean(value.as_bool());
    case LiteralValue::Kind::Null: return EvalValue::null();
    case LiteralValue::Kind::Object: {
      EvalValue::Object object;
      std::vector<LiteralEntry> entries = std::move(value).take_entries();
      object.properties.reserve(entries.size());
      for (LiteralEntry& entry : entries) {
        object.properties.push_back({std::move(entry.key), from_literal_at(std::move(entry.value), depth + 1)});
      }
      return object;
    }
    case LiteralValue::Kind::Array:
    case LiteralValue::Kind::Conditional: {
      // The kind is read before `take_items` empties the value. A literal conditional comes back
      // as Alternatives, since a literal holds the outcomes but not the test that chose between
      // them.
      const bool array = value.is_array();
      std::vector<LiteralValue> items = std::move(value).take_items();
      std::vector<EvalValue> out;
      out.reserve(items.size());
      for (LiteralValue& item : items) out.push_back(from_literal_at(std::move(item), depth + 1));
      if (array) return EvalValue::Array{std::move(out)};
      return EvalValue::Alternatives{std::move(out)};
    }
  }
  return EvalValue::null();
}

// One conversion for both the borrowing and the consuming form: `Src` is a
// const or non-const EvalValue, and texts are moved only from the latter.
// Set when a part lies past the nesting bound: then the whole value is not
// static, rather than static with that part left out.
struct Conversion {
  // Once set, every further `to_literal_at` call returns at once, and `convert_checked` discards
  // whatever was built.
  bool too_deep = false;
  // A choice's unset side (a guard's false side, a key one spread branch
  // leaves out) reads as null, the value that stands for undefined; a
  // guard's as false too.
  bool unset_as_null = false;
};

template <class Src>
std::optional<LiteralValue> to_literal_at(Src& value, uint32_t depth, Conversion& c);

// Adds to `out` the keys both objects hold; a set stands in for the linear
// lookup once the second object is large.
void note_keys_in_both(const LiteralValue& a, const LiteralValue& b, absl::flat_hash_set<std::string>& out) {
  const auto second = b.entries();
  if (second.size() < 16) {
    for (const LiteralEntry& x : a.entries()) {
      for (const LiteralEntry& y : second) {
        if (x.key == y.key) {
          out.insert(x.key);
          break;
        }
      }
    }
    return;
  }
  // The set views the keys of `b`, so `b` must stay unchanged until this function returns.
  absl::flat_hash_set<std::string_view> keys;
  keys.reserve(second.size());
  for (const LiteralEntry& y : second) keys.insert(y.key);
  for (const LiteralEntry& x : a.entries()) {
    if (keys.contains(x.key)) out.insert(x.key);
  }
}

// Collects the object's own properties first, then joins what its spreads may add. `{}` converts
// to an empty object, but an object whose members all fail to convert gives nullopt, so that it is
// not mistaken for an empty one.
template <class Src>
std::optional<LiteralValue> convert_object(Src& object_value, uint32_t depth, Conversion& c) {
  auto& object = *object_value.template get_if<EvalValue::Object>();
  constexpr bool kMove = !std::is_const_v<Src>;
  LiteralObjectBuilder result;
  bool any = false;
  for (auto& property : object.properties) {
    std::optional<LiteralValue> converted = to_literal_at(property.value, depth + 1, c);
    // A property without a static value is left out and the others stay: `{a: 1, b: unknown}`
    // becomes `{a: 1}`.
    if (!converted) continue;
    any = true;
    // Keys are moved only out of a consumed value; the borrowing form must leave its source
    // intact.
    if constexpr (kMove) {
      result.insert(std::move(property.key), std::move(*converted));
    } else {
      result.insert(property.key, std::move(*converted));
    }
  }
  // Without spreads there is nothing to join or to place, and the properties are already in order.
  if (object.dynamic_entries.empty()) {
    if (!object.properties.empty() && !any) return std::nullopt;
    return LiteralValue::object(std::move(result).take());
  }
  // A choice spread's keys join as alternatives of what the object holds
  // otherwise: each branch is one outcome, and a guard's false branch sets
  // nothing.
  LiteralObjectBuilder alternatives;
  // Keys some choice spread sets in both of its branches; any other key of
  // a choice spread may stay unset, which reads as undefined.
  absl::flat_hash_set<std::string> always_set;
  // As outcomes, per key the spread brought first, where that spread stands
  // among the properties: the keys written after it are its overridden keys.
  std::vector<size_t> places;
  size_t place = 0;
  // A branch that converts to something other than an object counts as converted but brings no
  // keys.
  auto join = [&](std::optional<LiteralValue>& converted) {
    if (!converted) return;
    any = true;
    if (!converted->is_object()) return;
    for (LiteralEntry& entry : std::move(*converted).take_entries()) {
      alternatives.insert_alternative(std::move(entry.key), std::move(entry.value));
      // `places` grows only when the entry added a new key, which keeps `places[i]` matched to the
      // i-th key of `alternatives`. A key met again keeps the place of its first spread.
      if (c.unset_as_null && places.size() < alternatives.entries().size()) places.push_back(place);
    }
  };
  // Finds the first property written after the spread. For `{a, ...(c ? {x} : {}), b}` the
  // overridden key is `b`, at index 1, so `x` belongs before index 1. SIZE_MAX means that no such
  // key is in the result, and the spread's keys go last.
  auto place_of = [&](const std::vector<std::string>& overridden) {
    size_t at = SIZE_MAX;
    for (const std::string& key : overridden) at = std::min(at, result.index_of(key).value_or(SIZE_MAX));
    return at;
  };
  for (auto& entry : object.dynamic_entries) {
    if (auto* spread = entry.template get_if<DynamicEntry::ConditionalSpread>()) {
      if (c.unset_as_null) place = place_of(spread->overridden_keys);
      std::optional<LiteralValue> a = to_literal_at(spread->consequent, depth + 1, c);
      std::optional<LiteralValue> b = to_literal_at(spread->alternate, depth + 1, c);
      // This has to come before the joins, which move the entries out of both branches.
      if (a && b && a->is_object() && b->is_object()) note_keys_in_both(*a, *b, always_set);
      join(a);
      join(b);
    } else if (auto* guarded = entry.template get_if<DynamicEntry::GuardedSpread>()) {
      if (c.unset_as_null) place = place_of(guarded->overridden_keys);
      std::optional<LiteralValue> v = to_literal_at(guarded->value, depth + 1, c);
      join(v);
    } else if (auto* fallback = entry.template get_if<DynamicEntry::FallbackSpread>()) {
      // Keys of a fallback spread go straight into the result, not among the alternatives, so they
      // get neither a null outcome nor a recorded place.
      std::optional<LiteralValue> v = to_literal_at(fallback->value, depth + 1, c);
      if (!v) continue;
      any = true;
      if (!v->is_object()) continue;
      for (LiteralEntry& e : std::move(*v).take_entries()) result.insert(std::move(e.key), std::move(e.value));
    }
  }
  // Without unset outcomes a key only a spread sets is listed with its known values alone: `{...(c
  // ? {x: 1} : {})}` becomes `{x: 1}`.
  if (!c.unset_as_null) {
    for (LiteralEntry& entry : std::move(alternatives).take()) {
      result.insert_alternative(std::move(entry.key), std::move(entry.value));
    }
  } else if (!alternatives.empty()) {
    // A key only the spreads set goes where its first spread stands, so that
    // of two keys naming one property the later one is the later one still.
    std::vector<LiteralEntry> spread_keys = std::move(alternatives).take();
    std::vector<std::pair<size_t, LiteralEntry>> placed;
    for (size_t i = 0; i < spread_keys.size(); ++i) {
      LiteralEntry& entry = spread_keys[i];
      // A key the object also sets itself already has an outcome for when the spread leaves it
      // out, so it needs no null and no new place.
      if (result.contains(entry.key)) {
        result.insert_alternative(std::move(entry.key), std::move(entry.value));
        continue;
      }
      // A key that some outcome leaves out gets null as a further alternative, so `{...(c ? {x: 1}
      // : {})}` gives `x` the outcomes 1 and null. The one-entry vector lets the shared insert
      // function do the merging.
      if (!always_set.contains(entry.key)) {
        std::vector<LiteralEntry> one;
        one.push_back(std::move(entry));
        literal::literal_object_insert_alternative(one, one[0].key, LiteralValue::null());
        entry = std::move(one[0]);
      }
      placed.emplace_back(places[i], std::move(entry));
    }
    if (!placed.empty()) {
      // The sort must be stable: keys with the same place stay in the order in which the spreads
      // brought them.
      std::stable_sort(placed.begin(), placed.end(),
                       [](const auto& x, const auto& y) { return x.first < y.first; });
      std::vector<LiteralEntry> own = std::move(result).take();
      std::vector<LiteralEntry> ordered;
      ordered.reserve(own.size() + placed.size());
      size_t next = 0;
      for (size_t j = 0; j < own.size(); ++j) {
        // Places are indexes into `own`, and a spread key goes before the property at its place.
        // With `own` = [a, b] and `x` placed at 1, the loop writes a, then x, then b.
        for (; next < placed.size() && placed[next].first <= j; ++next) ordered.push_back(std::move(placed[next].second));
        ordered.push_back(std::move(own[j]));
      }
      // Keys placed at SIZE_MAX are never reached in the loop above and are appended here.
      for (; next < placed.size(); ++next) ordered.push_back(std::move(placed[next].second));
      return LiteralValue::object(std::move(ordered));
    }
  }
  // An object made only of opaque entries, for example, ends here with nothing converted and is
  // not static.
  const bool has_members = !object.properties.empty() || !object.dynamic_entries.empty();
  if (has_members && !any) return std::nullopt;
  return LiteralValue::object(std::move(result).take());
}

// Returns nullopt for a value that is not static. What follows depends on the parent: an object
// drops the property, an array puts null in the slot, and a choice goes on with its remaining
// outcomes.
template <class Src>
std::optional<LiteralValue> to_literal_at(Src& value, uint32_t depth, Conversion& c) {
  if (c.too_deep) return std::nullopt;
  if (past_nesting_bound(depth)) {
    c.too_deep = true;
    return std::nullopt;
  }
  constexpr bool kMove = !std::is_const_v<Src>;
  switch (value.kind()) {
    case EvalValue::Kind::String: {
      auto& text = value.template get_if<EvalValue::String>()->text;
      if constexpr (kMove) return LiteralValue::string(std::move(text));
      return LiteralValue::string(text);
    }
    case EvalValue::Kind::Number: return LiteralValue::number(value.template get_if<EvalValue::Number>()->value);
    case EvalValue::Kind::Bool: return LiteralValue::boolean(value.template get_if<EvalValue::Bool>()->value);
    case EvalValue::Kind::Null: return LiteralValue::null();
    case EvalValue::Kind::TokenValue: {
      const auto& token = *value.template get_if<EvalValue::TokenValue>();
      return LiteralValue::token(token.path, token.value);
    }
    case EvalValue::Kind::Object: return convert_object(value, depth, c);
    case EvalValue::Kind::Array: {
      auto& elements = value.template get_if<EvalValue::Array>()->elements;
      std::vector<LiteralValue> items;
      items.reserve(elements.size());
      for (auto& element : elements) {
        std::optional<LiteralValue> converted = to_literal_at(element, depth + 1, c);
        // An element that is not static keeps its slot, so later elements keep their index: `[1,
        // unknown, 3]` becomes `[1, null, 3]`.
        items.push_back(converted ? std::move(*converted) : LiteralValue::null());
      }
      return LiteralValue::array(std::move(items));
    }
    case EvalValue::Kind::Conditional: {
      auto& conditional = *value.template get_if<EvalValue::Conditional>();
      std::optional<LiteralValue> a;
      std::optional<LiteralValue> b;
      // The sides are converted independently, so one without a static value does not keep the
      // other from being used.
      if (conditional.consequent) a = to_literal_at(*conditional.consequent, depth + 1, c);
      if (conditional.alternate) b = to_literal_at(*conditional.alternate, depth + 1, c);
      return literal::merge_alternatives(std::move(a), std::move(b));
    }
    case EvalValue::Kind::Guarded: {
      // The false side of a guard is the test's own falsy value: as outcomes,
      // false (a boolean test) and undefined (a prop left out), for which a
      // default applies.
      auto& guarded = *value.template get_if<EvalValue::Guarded>();
      if (!guarded.value) return std::nullopt;
      std::optional<LiteralValue> v = to_literal_at(*guarded.value, depth + 1, c);
      // Without unset outcomes a guard reads as its value alone: `on && "red"` gives "red". As
      // outcomes it gives "red", false and null.
      if (!v || !c.unset_as_null) return v;
      std::vector<LiteralValue> outcomes;
      outcomes.reserve(3);
      outcomes.push_back(std::move(*v));
      for (LiteralValue falsy : {LiteralValue::boolean(false), LiteralValue::null()}) {
        // Comparing with the first outcome is enough, because false and null differ from each
        // other. A guarded null therefore ends as null and false, without a second null.
        if (!literal::literal_value_eq(outcomes[0], falsy)) outcomes.push_back(std::move(falsy));
      }
      LiteralValue list = LiteralValue::conditional(std::move(outcomes));
      // The list adds a level around its items, so its finished depth is checked again. A failure
      // here makes only this part not static, because `too_deep` stays unset.
      if (list.depth() > kMaxNestingDepth) return std::nullopt;
      return list;
    }
    // The known value is used as it is; that it was only partly known does not survive in the
    // literal.
    case EvalValue::Kind::Partial: {
      auto& partial = *value.template get_if<EvalValue::Partial>();
      if (!partial.value) return std::nullopt;
      return to_literal_at(*partial.value, depth + 1, c);
    }
    case EvalValue::Kind::Alternatives: {
      auto& values = value.template get_if<EvalValue::Alternatives>()->values;
      std::vector<LiteralValue> items;
      items.reserve(values.size());
      for (auto& item : values) {
        // Options without a static value drop out, and the choice is made of the ones that remain.
        if (std::optional<LiteralValue> converted = to_literal_at(item, depth + 1, c)) {
          items.push_back(std::move(*converted));
        }
      }
      if (items.empty()) return std::nullopt;
      bool all_equal = true;
      for (size_t i = 1; i < items.size() && all_equal; ++i) all_equal = literal::literal_value_eq(items[0], items[i]);
      // A single remaining option, or several equal ones, is no choice and is returned bare: "a"
      // and "a" give "a".
      if (all_equal) return std::move(items[0]);
      LiteralValue list = LiteralValue::conditional(std::move(items));
      if (list.depth() > kMaxNestingDepth) return std::nullopt;
      return list;
    }
    case EvalValue::Kind::Unknown: return std::nullopt;
  }
  return std::nullopt;
}

// Unresolved looks for unknown or partial values and for opaque or fallback entries. Conditional
// looks for conditional or guarded values and spreads, and RuntimeChoice adds Alternatives to
// these. Guarded looks for guarded values but not for guarded spreads themselves. ChoiceInSpread
// looks for a RuntimeChoice inside the value of a choice spread, and OpenEntry for an opaque or
// fallback entry.
enum class Question : uint8_t { Unresolved, Conditional, RuntimeChoice, Guarded, ChoiceInSpread, OpenEntry };

bool ask(const EvalValue& value, Question q, bool alternatives_resolved, uint32_t depth);

// An empty box answers no to every question, Unresolved included.
bool ask_box(const Box<EvalValue>& value, Question q, bool flag, uint32_t depth) {
  return value && ask(*value, q, flag, depth);
}

bool ask_entry(const DynamicEntry& entry, Question q, bool flag, uint32_t depth) {
  using Kind = DynamicEntry::Kind;
  const Kind kind = entry.kind();
  switch (q) {
    case Question::Unresolved:
      if (kind == Kind::OpaqueEntry || kind == Kind::FallbackSpread) return true;
      break;
    case Question::Conditional:
    // The kind of the entry decides here and for OpenEntry; the values inside the spread are not
    // looked at.
    case Question::RuntimeChoice: return kind == Kind::ConditionalSpread || kind == Kind::GuardedSpread;
    case Question::OpenEntry: return kind == Kind::OpaqueEntry || kind == Kind::FallbackSpread;
    case Question::Guarded: break;
    case Question::ChoiceInSpread:
      // The question changes to RuntimeChoice on the way in, so the spread itself does not count.
      // `{...(c ? {x: 1} : {})}` answers no, while `{...(c ? {x: d ? 1 : 2} : {})}` answers yes.
      if (const auto* spread = entry.get_if<DynamicEntry::ConditionalSpread>()) {
        return ask(spread->consequent, Question::RuntimeChoice, flag, depth + 1) ||
               ask(spread->alternate, Question::RuntimeChoice, flag, depth + 1);
      }
      if (const auto* guarded = entry.get_if<DynamicEntry::GuardedSpread>()) {
        return ask(guarded->value, Question::RuntimeChoice, flag, depth + 1);
      }
      return false;
  }
  // Unresolved and Guarded look into the spread values.
  if (const auto* spread = entry.get_if<DynamicEntry::ConditionalSpread>()) {
    return ask(spread->consequent, q, flag, depth + 1) || ask(spread->alternate, q, flag, depth + 1);
  }
  if (const auto* guarded = entry.get_if<DynamicEntry::GuardedSpread>()) {
    return ask(guarded->value, q, flag, depth + 1);
  }
  return false;
}

// Stops at the first part that answers yes. `flag` is `alternatives_resolved` and matters only to
// Unresolved.
bool ask(const EvalValue& value, Question q, bool flag, uint32_t depth) {
  // Too deep to look at: say that something is undecided, the cautious answer.
  if (past_nesting_bound(depth)) return true;
  switch (value.kind()) {
    case EvalValue::Kind::String:
    case EvalValue::Kind::Number:
    case EvalValue::Kind::Bool:
    case EvalValue::Kind::Null:
    case EvalValue::Kind::TokenValue: return false;
    case EvalValue::Kind::Object: {
      const auto& object = *value.get_if<EvalValue::Object>();
      for (const DynamicEntry& entry : object.dynamic_entries) {
        if (ask_entry(entry, q, flag, depth)) return true;
      }
      for (const EvalProperty& property : object.properties) {
        if (ask(property.value, q, flag, depth + 1)) return true;
      }
      return false;
    }
    case EvalValue::Kind::Array:
      for (const EvalValue& element : value.get_if<EvalValue::Array>()->elements) {
        if (ask(element, q, flag, depth + 1)) return true;
      }
      return false;
    case EvalValue::Kind::Conditional: {
      // For these two questions the value is itself the answer; the others look into both sides.
      if (q == Question::Conditional || q == Question::RuntimeChoice) return true;
      const auto& conditional = *value.get_if<EvalValue::Conditional>();
      return ask_box(conditional.consequent, q, flag, depth + 1) || ask_box(conditional.alternate, q, flag, depth + 1);
    }
    case EvalValue::Kind::Guarded:
      if (q == Question::Conditional || q == Question::RuntimeChoice || q == Question::Guarded) return true;
      return ask_box(value.get_if<EvalValue::Guarded>()->value, q, flag, depth + 1);
    case EvalValue::Kind::Alternatives:
      if (q == Question::RuntimeChoice) return true;
      // With the flag set, a list of alternatives counts as settled and its items are not looked
      // into, even if one is unknown.
      if (q == Question::Unresolved && flag) return false;
      for (const EvalValue& item : value.get_if<EvalValue::Alternatives>()->values) {
        if (ask(item, q, flag, depth + 1)) return true;
      }
      return false;
    case EvalValue::Kind::Unknown:
    // A partial value is unresolved whatever it holds. For the other questions its inner value is
    // not searched, so a conditional inside a partial goes unreported.
    case EvalValue::Kind::Partial: return q == Question::Unresolved;
  }
  return false;
}

// Stricter than conversion to a literal: any dynamic entry, and any conditional, guarded,
// alternative, partial or unknown value, makes the answer no. Too deep also answers no, the
// cautious side for this question.
bool fully_static_at(const EvalValue& value, uint32_t depth) {
  if (past_nesting_bound(depth)) return false;
  switch (value.kind()) {
    case EvalValue::Kind::String:
    case EvalValue::Kind::Number:
    case EvalValue::Kind::Bool:
    case EvalValue::Kind::Null:
    case EvalValue::Kind::TokenValue: return true;
    case EvalValue::Kind::Object: {
      const auto& object = *value.get_if<EvalValue::Object>();
      if (!object.dynamic_entries.empty()) return false;
      for (const EvalProperty& property : object.properties) {
        if (!fully_static_at(property.value, depth + 1)) return false;
      }
      return true;
    }
    case EvalValue::Kind::Array:
      for (const EvalValue& element : value.get_if<EvalValue::Array>()->elements) {
        if (!fully_static_at(element, depth + 1)) return false;
      }
      return true;
    default: return false;
  }
}

// The root is at depth 0 and each child, including a spread's value, is one deeper. `[[1]]` is
// deeper than 1, because its number lies at 2, but not deeper than 2. Descent ends at the first
// value past `limit`, so the limit also bounds the recursion.
bool deeper_than(const EvalValue& value, uint32_t limit, uint32_t depth) {
  if (depth > limit) return true;
  switch (value.kind()) {
    case EvalValue::Kind::Object: {
      const auto& object = *value.get_if<EvalValue::Object>();
      for (const EvalProperty& property : object.properties) {
        if (deeper_than(property.value, limit, depth + 1)) return true;
      }
      for (const DynamicEntry& entry : object.dynamic_entries) {
        if (const auto* spread = entry.get_if<DynamicEntry::ConditionalSpread>()) {
          if (deeper_than(spread->consequent, limit, depth + 1) || deeper_than(spread->alternate, limit, depth + 1)) {
            return true;
          }
        } else if (const auto* guarded = entry.get_if<DynamicEntry::GuardedSpread>()) {
          if (deeper_than(guarded->value, limit, depth + 1)) return true;
        } else if (const auto* fallback = entry.get_if<DynamicEntry::FallbackSpread>()) {
          if (deeper_than(fallback->value, limit, depth + 1)) return true;
        }
      }
      return false;
    }
    case EvalValue::Kind::Array:
      for (const EvalValue& element : value.get_if<EvalValue::Array>()->elements) {
        if (deeper_than(element, limit, depth + 1)) return true;
      }
      return false;
    case EvalValue::Kind::Alternatives:
      for (const EvalValue& item : value.get_if<EvalValue::Alternatives>()->values) {
        if (deeper_than(item, limit, depth + 1)) return true;
      }
      return false;
    case EvalValue::Kind::Conditional: {
      const auto& conditional = *value.get_if<EvalValue::Conditional>();
      return (conditional.consequent && deeper_than(*conditional.consequent, limit, depth + 1)) ||
             (conditional.alternate && deeper_than(*conditional.alternate, limit, depth + 1));
    }
    case EvalValue::Kind::Guarded: {
      const auto& guarded = *value.get_if<EvalValue::Guarded>();
      return guarded.value && deeper_than(*guarded.value, limit, depth + 1);
    }
    case EvalValue::Kind::Partial: {
      const auto& partial = *value.get_if<EvalValue::Partial>();
      return partial.value && deeper_than(*partial.value, limit, depth + 1);
    }
    default: return false;
  }
}

void strip_entry_at(DynamicEntry& entry, uint32_t depth) {
  if (past_nesting_bound(depth)) return;
  for_each_entry_object(entry, [&](EvalValue::Object& object) {
    drop_reserved_element_props(object.properties);
    // Spreads inside a spread object add keys to the same outer object, so they are stripped too.
    // Property values are objects of their own and are left alone.
    for (DynamicEntry& inner : object.dynamic_entries) strip_entry_at(inner, depth + 1);
  });
}

// `Src` decides between copying and moving: a const value is borrowed, a non-const one is
// consumed.
template <class Src>
std::optional<LiteralValue> convert_checked(Src& value, bool unset_as_null) {
  StackAnchor anchor;
  Conversion c;
  c.unset_as_null = unset_as_null;
  std::optional<LiteralValue> result = to_literal_at(value, 0, c);
  // Containers absorb a failed part, an array by writing null for instance, so a result can exist
  // although something was too deep. The flag overrules it.
  if (c.too_deep) return std::nullopt;
  return result;
}

}  // namespace

EvalValue from_literal_value(literal::LiteralValue value) {
  StackAnchor anchor;
  return from_literal_at(std::move(value), 0);
}

std::optional<literal::LiteralValue> to_literal_value(const EvalValue& value) { return convert_checked(value, false); }

// Keys and texts are moved out as the walk meets them, so `value` must not be read afterwards,
// even when the result is nullopt.
std::optional<literal::LiteralValue> into_literal_value(EvalValue&& value) { return convert_checked(value, false); }

// Differs from `to_literal_value` in keeping the unset side of guards and spreads as null, for
// callers that must know a key may be missing.
std::optional<literal::LiteralValue> to_literal_outcomes(const EvalValue& value) { return convert_checked(value, true); }

std::optional<literal::LiteralValue> into_literal_outcomes(EvalValue&& value) { return convert_checked(value, true); }

void replace_property_value(EvalValue& slot, EvalValue value) {
  // The span is copied out first, because assigning to `slot` destroys the value it is read from.
  std::optional<Span> old_span;
  if (const auto* unknown = slot.get_if<EvalValue::Unknown>()) {
    old_span = unknown->span;
  } else if (const auto* old = slot.get_if<EvalValue::Partial>()) {
    old_span = old->span;
  }
  if (old_span) {
    // The new value stays wrapped with the old span, so a slot that was unknown or partial still
    // counts as unresolved after being overwritten. A previous partial's own value is dropped.
    slot = EvalValue::Partial{*old_span, Box<EvalValue>(std::move(value))};
  } else {
    slot = std::move(value);
  }
}

// An existing key keeps its position and takes the new value, as in JavaScript: setting `a` to 3
// in `{a: 1, b: 2}` gives `{a: 3, b: 2}`.
void insert_property(EvalProperties& properties, std::string key, EvalValue value) {
  for (EvalProperty& property : properties) {
    if (property.key == key) {
      replace_property_value(property.value, std::move(value));
      return;
    }
  }
  properties.push_back({std::move(key), std::move(value)});
}

// Meant for a key written after the given entries, as `convert_object` takes the recorded keys to
// stand behind the spread when it places the spread's own. Each key is noted once per spread;
// opaque and fallback entries keep no such list.
void record_overriding_key(std::vector<DynamicEntry>& entries, std::string_view key) {
  auto note = [&](std::vector<std::string>& keys) {
    for (const std::string& k : keys) {
      if (k == key) return;
    }
    keys.emplace_back(key);
  };
  for (DynamicEntry& entry : entries) {
    if (auto* spread = entry.get_if<DynamicEntry::ConditionalSpread>()) {
      note(spread->overridden_keys);
    } else if (auto* guarded = entry.get_if<DynamicEntry::GuardedSpread>()) {
      note(guarded->overridden_keys);
    }
  }
}

// Accepts decimal digits after an optional single "+", so "+5" gives 5 and "007" gives 7. The
// empty string, a bare "+" and "-1" give nullopt.
std::optional<uint64_t> parse_array_index(std::string_view key) {
  if (!key.empty() && key.front() == '+') key.remove_prefix(1);
  if (key.empty()) return std::nullopt;
  uint64_t index = 0;
  for (char c : key) {
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Checked before multiplying, since unsigned arithmetic would wrap silently. At
    // 1844674407370955161 a further digit 5 still fits and gives UINT64_MAX, while 6 is refused.
    if (index > (UINT64_MAX - digit) / 10) return std::nullopt;
    index = index * 10 + digit;
  }
  return index;
}

// Returns a copy, or nullopt when the key is not found. Keys that only a spread brings are not
// looked up, and a conditional or guarded value has no properties here.
std::optional<EvalValue> property_of(const EvalValue& value, std::string_view key) {
  if (const EvalValue* found = object_property(value, key)) return *found;
  if (const auto* array = value.get_if<EvalValue::Array>()) {
    std::optional<uint64_t> index = parse_array_index(key);
    // An index at or past the end is treated as a missing property, so the access below stays in
    // range.
    if (!index || *index >= array->elements.size()) return std::nullopt;
    return array->elements[*index];
  }
  if (const auto* partial = value.get_if<EvalValue::Partial>()) {
    if (!partial->value) return std::nullopt;
    std::optional<EvalValue> inner = property_of(*partial->value, key);
    if (!inner) return std::nullopt;
    // A property read from a partial value is itself partial and carries the same span, so the
    // uncertainty is not lost by reading it.
    return EvalValue::Partial{partial->span, Box<EvalValue>(std::move(*inner))};
  }
  return std::nullopt;
}

// The pointer refers into `value` and is valid only while its properties are unchanged. Null means
// that `value` is no object or has no own property of that name.
const EvalValue* object_property(const EvalValue& value, std::string_view key) {
  const auto* object = value.get_if<EvalValue::Object>();
  if (!object) return nullptr;
  for (const EvalProperty& property : object->properties) {
    if (property.key == key) return &property.value;
  }
  return nullptr;
}

// The filter covers the objects inside spreads as well, or a dropped name could return through
// one. The entries themselves stay, and a value that is no object is left unchanged.
void retain_properties_in_set(EvalValue& value, const NameSet& names) {
  auto* object = value.get_if<EvalValue::Object>();
  if (!object) return;
  retain_props_in_set(object->properties, names);
  for (DynamicEntry& entry : object->dynamic_entries) {
    for_each_entry_object(entry, [&](EvalValue::Object& inner) { retain_props_in_set(inner.properties, names); });
  }
}

void strip_element_props_in_entry(DynamicEntry& entry) {
  StackAnchor anchor;
  strip_entry_at(entry, 0);
}

bool is_fully_static(const EvalValue& value) {
  StackAnchor anchor;
  return fully_static_at(value, 0);
}

// Pass true for `alternatives_resolved` when a list of possible values is as good as a known one
// to the caller.
bool has_unresolved_value(const EvalValue& value, bool alternatives_resolved) {
  StackAnchor anchor;
  return ask(value, Question::Unresolved, alternatives_resolved, 0);
}
// Alternatives do not count by themselves here, though their items are searched;
// `has_runtime_choice` counts them as well.
bool has_conditional_value(const EvalValue& value) {
  StackAnchor anchor;
  return ask(value, Question::Conditional, false, 0);
}
bool has_runtime_choice(const EvalValue& value) {
  StackAnchor anchor;
  return ask(value, Question::RuntimeChoice, false, 0);
}
bool has_guarded_value(const EvalValue& value) {
  StackAnchor anchor;
  return ask(value, Question::Guarded, false, 0);
}
bool has_choice_in_spread(const EvalValue& value) {
  StackAnchor anchor;
  return ask(value, Question::ChoiceInSpread, false, 0);
}
// True when some object in the value has an opaque or fallback entry, but one nested inside a
// conditional or guarded spread is not reported.
bool has_open_entry(const EvalValue& value) {
  StackAnchor anchor;
  return ask(value, Question::OpenEntry, false, 0);
}

bool eval_value_deeper_than(const EvalValue& value, uint32_t limit) {
  StackAnchor anchor;
  return deeper_than(value, limit, 0);
}

}  // namespace korvo::extractor
