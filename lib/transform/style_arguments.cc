// Lowering a css call's argument list: one by one when no two arguments touch
// the same declaration or replace one another's values, else all together as
// one object of numbered arguments under the combination strategy.
#include <algorithm>
#include <limits>

#include "lib/extractor/value_tree.h"
#include "lib/encoder/encode.h"
#include "lib/shared/limits.h"
#include "lib/system/style_encoding.h"
#include "lib/transform/style_lower.h"

namespace korvo::transform {
namespace {

using extractor::Box;
using extractor::DynamicEntry;
using lowering::saturating_add;
using lowering::saturating_mul;

// Stands in for leaf values when only the keys of an argument matter, so that a value unknown
// until run time can still go through the encoder.
constexpr std::string_view kMergeKey = "__korvo_merge_key__";

// Counts the whole objects that the combination strategy would have to lower: independent parts
// multiply, the branches of one choice add. For {a: t ? 1 : 2, b: g && 3} that is (1 + 1) * (1 +
// 1) = 4. Too much depth, or a part that cannot be enumerated, gives the largest number, which the
// caller's limit then refuses.
uint64_t count_combinations(const EvalValue& value, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return std::numeric_limits<uint64_t>::max();
  switch (value.kind()) {
    case EvalValue::Kind::Object: {
      const auto& object = *value.get_if<EvalValue::Object>();
      uint64_t count = 1;
      for (const extractor::EvalProperty& p : object.properties)
        count = saturating_mul(count, count_combinations(p.value, depth));
      for (const DynamicEntry& entry : object.dynamic_entries) {
        if (const auto* g = entry.get_if<DynamicEntry::GuardedSpread>()) {
          // The added 1 is the case where the guard is false and nothing is spread.
          count = saturating_mul(count, saturating_add(count_combinations(g->value, depth), 1));
        } else if (const auto* c = entry.get_if<DynamicEntry::ConditionalSpread>()) {
          count = saturating_mul(
              count, saturating_add(count_combinations(c->consequent, depth), count_combinations(c->alternate, depth)));
        } else {
          // Later factors are at least 1, so with saturating products the count stays at the
          // maximum.
          count = std::numeric_limits<uint64_t>::max();
        }
      }
      return count;
    }
    case EvalValue::Kind::Array: {
      uint64_t count = 1;
      for (const EvalValue& item : value.get_if<EvalValue::Array>()->elements) {
        count = saturating_mul(count, count_combinations(item, depth));
      }
      return count;
    }
    case EvalValue::Kind::Conditional: {
      const auto& c = *value.get_if<EvalValue::Conditional>();
      return saturating_add(count_combinations(*c.consequent, depth), count_combinations(*c.alternate, depth));
    }
    case EvalValue::Kind::Guarded:
      return saturating_add(count_combinations(*value.get_if<EvalValue::Guarded>()->value, depth), 1);
    case EvalValue::Kind::Alternatives: return std::numeric_limits<uint64_t>::max();
    default: return 1;
  }
}

// Copies the shape of a value, with its keys, tests and branches, and puts the merge key at the
// leaves: {color: t ? "red" : x} becomes a choice between two merge keys under color. There is no
// result when the shape itself is not known, as with alternatives or a spread that is neither
// conditional nor guarded.
std::optional<EvalValue> replace_leaves_with_merge_key(const EvalValue& value, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return std::nullopt;
  switch (value.kind()) {
    case EvalValue::Kind::Object: {
      const auto& object = *value.get_if<EvalValue::Object>();
      EvalValue::Object out;
      for (const extractor::EvalProperty& p : object.properties) {
        std::optional<EvalValue> v = replace_leaves_with_merge_key(p.value, depth);
        if (!v) return std::nullopt;
        out.properties.push_back({p.key, std::move(*v)});
      }
      for (const DynamicEntry& entry : object.dynamic_entries) {
        if (const auto* c = entry.get_if<DynamicEntry::ConditionalSpread>()) {
          std::optional<EvalValue> yes = replace_leaves_with_merge_key(c->consequent, depth);
          std::optional<EvalValue> no = replace_leaves_with_merge_key(c->alternate, depth);
          if (!yes || !no) return std::nullopt;
          out.dynamic_entries.push_back(
              DynamicEntry::ConditionalSpread{c->overridden_keys, std::move(*yes), std::move(*no), c->test_span});
        } else if (const auto* g = entry.get_if<DynamicEntry::GuardedSpread>()) {
          std::optional<EvalValue> v = replace_leaves_with_merge_key(g->value, depth);
          if (!v) return std::nullopt;
          out.dynamic_entries.push_back(DynamicEntry::GuardedSpread{g->overridden_keys, std::move(*v), g->test_span});
        } else {
          // The keys such an entry may set cannot be listed here, so no claim about disjoint keys
          // could be made.
          return std::nullopt;
        }
      }
      return EvalValue(std::move(out));
    }
    case EvalValue::Kind::Array: {
      EvalValue::Array out;
      for (const EvalValue& item : value.get_if<EvalValue::Array>()->elements) {
        std::optional<EvalValue> v = replace_leaves_with_merge_key(item, depth);
        if (!v) return std::nullopt;
        out.elements.push_back(std::move(*v));
      }
      return EvalValue(std::move(out));
    }
    case EvalValue::Kind::Conditional: {
      const auto& c = *value.get_if<EvalValue::Conditional>();
      std::optional<EvalValue> yes = replace_leaves_with_merge_key(*c.consequent, depth);
      std::optional<EvalValue> no = replace_leaves_with_merge_key(*c.alternate, depth);
      if (!yes || !no) return std::nullopt;
      return EvalValue(
          EvalValue::Conditional{c.test_span, Box<EvalValue>(std::move(*yes)), Box<EvalValue>(std::move(*no))});
    }
    case EvalValue::Kind::Guarded: {
      const auto& g = *value.get_if<EvalValue::Guarded>();
      std::optional<EvalValue> v = replace_leaves_with_merge_key(*g.value, depth);
      if (!v) return std::nullopt;
      return EvalValue(EvalValue::Guarded{g.test_span, Box<EvalValue>(std::move(*v))});
    }
    case EvalValue::Kind::Alternatives: return std::nullopt;
    // Null and numbers are replaced as well; afterwards no leaf tells what value it had.
    default: return EvalValue::string(std::string(kMergeKey));
  }
}

// Records which declarations a style sets, as pairs of property and conditions. It walks down to a
// leaf with the keys on `stack`, encodes an object holding just that one path, and takes the pairs
// from the atoms. Both branches of a choice are recorded, so the keys hold whichever one is taken.
// `stack` is left as it was found, also on failure.
bool collect_property_keys(const system::System& system, const LiteralValue& literal, std::vector<std::string>& stack,
                           StyleKeys& keys, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return false;
  if (literal.is_object()) {
    for (const LiteralEntry& e : literal.entries()) {
      stack.push_back(e.key);
      const bool ok = collect_property_keys(system, e.value, stack, keys, depth);
      stack.pop_back();
      if (!ok) return false;
    }
    return true;
  }
  // An array is a list of styles only at the top; below a key it is that property's value and is
  // encoded whole.
  if ((literal.is_array() && stack.empty()) || literal.is_conditional()) {
    for (const LiteralValue& item : literal.is_array() ? literal.items() : literal.branches()) {
      if (!collect_property_keys(system, item, stack, keys, depth)) return false;
    }
    return true;
  }
  // Wraps the leaf from the inside out: with _hover and color on the stack, v becomes {color: v}
  // and then {_hover: {color: v}}.
  LiteralValue style = literal;
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) style = LiteralValue::object({{*it, std::move(style)}});
  encoder::AtomSink sink = system::system_sink(system);
  system::encode_props(system, sink, style, false);
  if (sink.nested_report || sink.nested) return false;
  encoder::AtomSet atoms = encoder::take_encoded_atoms(std::move(sink));
  // A leaf without an atom leaves its declaration unknown, so the whole style is given up instead
  // of being reported with a key missing.
  if (atoms.empty()) return false;
  for (const encoder::Atom& atom : atoms) keys.declarations.insert(PropertyKey{atom.property, atom.conditions});
  return true;
}

// The paths of an expanded style: every key path, joined, that leads to an
// object, and every one that leads to a value. A choice between values adds
// the paths of each.
bool collect_merge_paths(const LiteralValue& value, std::string& path, StyleKeys& keys, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return false;
  if (value.is_object()) {
    // Objects are kept apart from values because two styles may share an object path but not
    // replace it: {a: {b: 1}} gives the object path a and the value path a, b.
    if (!path.empty()) keys.objects.insert(path);
    if (const LiteralValue* base = path.empty() ? value.find("base") : nullptr; base && base->is_object()) {
      // Spread over the other keys once merged: each of its keys replaces
      // whatever a style holds there.
      for (const LiteralEntry& e : base->entries()) keys.values.insert(std::string(1, '\x1f') + e.key);
    }
    for (const LiteralEntry& e : value.entries()) {
      const size_t size = path.size();
      // The separator goes before each key, so the keys "a", "b" and the single key "ab" give
      // different paths.
      path.push_back('\x1f');
      path += e.key;
      const bool ok = collect_merge_paths(e.value, path, keys, depth);
      path.resize(size);
      if (!ok) return false;
    }
    return true;
  }
  if (value.is_conditional() || (value.is_array() && path.empty())) {
    for (const LiteralValue& item : value.is_array() ? value.items() : value.branches()) {
      if (!collect_merge_paths(item, path, keys, depth)) return false;
    }
    return true;
  }
  // A scalar at the top has no path and adds nothing.
  if (!path.empty()) keys.values.insert(path);
  return true;
}

// Declared ahead because the two functions call each other: a list is split into single arguments,
// and each of those goes back through lower_arguments_at, which may split it once more by
// property.
std::optional<LoweredArguments> lower_independent_arguments(const system::System& system, std::string_view source,
                                                            const std::vector<const EvalValue*>& arguments,
                                                            uint32_t& depth);

// Tries the independent way first, as its cost grows with the sum of the arguments' choices and
// not with their product. The recursion ends because an object with fewer than two properties is
// not split again and falls through to the combination strategy.
std::optional<LoweredArguments> lower_arguments_at(const system::System& system, std::string_view source,
                                                   const std::vector<const EvalValue*>& arguments, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return std::nullopt;
  // Has to run before the independent way, which reads the first argument of a one-element list
  // without a check.
  for (const EvalValue* argument : arguments) {
    if (argument == nullptr) return std::nullopt;
  }
  if (std::optional<LoweredArguments> independent = lower_independent_arguments(system, source, arguments, depth)) {
    return independent;
  }
  // The index becomes the key, so css(a, b) is lowered as {"0": a, "1": b} and the order of the
  // arguments is kept.
  EvalValue::Object object;
  for (size_t i = 0; i < arguments.size(); ++i) object.properties.push_back({std::to_string(i), *arguments[i]});
  const EvalValue all(std::move(object));
  uint32_t count_depth = 0;
  // Checked before lowering, because every combination would be lowered as a whole object of its
  // own.
  if (count_combinations(all, count_depth) > kMaxCombinations) return std::nullopt;
  std::optional<ClassExpr> expr = lower_style_object(system, source, all, LowerContext::css_arguments(), nullptr);
  if (!expr) return std::nullopt;
  LoweredArguments out{std::move(*expr), {}};
  // The text of the tests is carried over from the source, so the names in it must still count as
  // used.
  collect_test_spans(all, out.kept_ranges);
  return out;
}

// Lowers arguments separately and joins their classes, which is right only while no argument
// affects what another one sets. No result means "not independent" or "a piece failed"; the caller
// then tries the list as a whole.
std::optional<LoweredArguments> lower_independent_arguments(const system::System& system, std::string_view source,
                                                            const std::vector<const EvalValue*>& arguments,
                                                            uint32_t& depth) {
  // A lone object can be split by property, {color: a, margin: b} into {color: a} and {margin: b}.
  // Dynamic entries prevent this, since a spread may set the same keys as the properties beside
  // it.
  if (arguments.size() == 1) {
    const auto* object = arguments[0]->get_if<EvalValue::Object>();
    if (object == nullptr || !object->dynamic_entries.empty() || object->properties.size() < 2) return std::nullopt;
    std::vector<EvalValue> pieces;
    pieces.reserve(object->properties.size());
    for (const extractor::EvalProperty& p : object->properties) {
      EvalValue::Object one;
      one.properties.push_back(p);
      pieces.emplace_back(std::move(one));
    }
    std::vector<const EvalValue*> split;
    // Pointers are taken once `pieces` is complete, and it outlives the nested call that reads
    // them.
    for (const EvalValue& piece : pieces) split.push_back(&piece);
    return lower_independent_arguments(system, source, split, depth);
  }
  if (arguments.size() > kMaxIndependentArguments) return std::nullopt;
  StyleKeys seen;
  std::vector<ClassExpr> parts;
  std::vector<Span> kept;
  for (const EvalValue* argument : arguments) {
    if (argument == nullptr) return std::nullopt;
    std::optional<StyleKeys> keys = argument_property_keys(system, *argument);
    // `seen` gathers the keys of the arguments so far, so each one is compared with everything
    // before it and not just with its neighbour.
    if (!keys || !insert_disjoint_keys(seen, *keys)) return std::nullopt;
    std::optional<LoweredArguments> lowered = lower_arguments_at(system, source, {argument}, depth);
    if (!lowered) return std::nullopt;
    parts.push_back(std::move(lowered->expr));
    kept.insert(kept.end(), lowered->kept_ranges.begin(), lowered->kept_ranges.end());
  }
  return LoweredArguments{simplify_class_expr(ClassExpr::concat(std::move(parts))), std::move(kept)};
}

}  // namespace

std::optional<LoweredArguments> lower_style_arguments(const system::System& system, std::string_view source,
                                                      const std::vector<const EvalValue*>& arguments) {
  uint32_t depth = 0;
  return lower_arguments_at(system, source, arguments, depth);
}

// Gathers two views of one style: the declarations its atoms set, and the key paths after
// shorthands are expanded. The first finds clashes in the resulting CSS, the second finds values
// that would replace one another in a merge. If either walk fails there are no keys at all.
std::optional<StyleKeys> literal_style_keys(const system::System& system, const LiteralValue& style) {
  StyleKeys keys;
  std::vector<std::string> stack;
  uint32_t depth = 0;
  if (!collect_property_keys(system, style, stack, keys, depth)) return std::nullopt;
  const LiteralValue expanded = encoder::expand_style_shorthands(system::encode_context(system, false), style);
  std::string path;
  depth = 0;
  if (!collect_merge_paths(expanded, path, keys, depth)) return std::nullopt;
  return keys;
}

// The keys cover both branches of every choice, so two arguments found disjoint stay so whatever
// their tests give at run time.
std::optional<StyleKeys> argument_property_keys(const system::System& system, const EvalValue& value) {
  uint32_t depth = 0;
  std::optional<EvalValue> placeholders = replace_leaves_with_merge_key(value, depth);
  if (!placeholders) return std::nullopt;
  std::optional<LiteralValue> literal = extractor::to_literal_value(*placeholders);
  if (!literal) return std::nullopt;
  return literal_style_keys(system, *literal);
}

namespace {

template <class Set>
bool meets(const Set& a, const Set& b) {
  // Walks the smaller set and looks up in the larger one.
  const Set& small = a.size() <= b.size() ? a : b;
  const Set& large = &small == &a ? b : a;
  return std::any_of(small.begin(), small.end(), [&](const auto& key) { return large.contains(key); });
}

}  // namespace

// Adds the keys only if nothing clashes; on false `into` is unchanged. A value against an object
// at one path is a clash, because one would replace the other. Two objects at one path are not:
// {_hover: {color: a}} and {_hover: {margin: b}} share the _hover object but set different values
// in it.
bool insert_disjoint_keys(StyleKeys& into, const StyleKeys& from) {
  if (meets(into.declarations, from.declarations) || meets(into.values, from.values) ||
      meets(into.values, from.objects) || meets(into.objects, from.values)) {
    return false;
  }
  into.declarations.insert(from.declarations.begin(), from.declarations.end());
  into.values.insert(from.values.begin(), from.values.end());
  into.objects.insert(from.objects.begin(), from.objects.end());
  return true;
}

}  // namespace korvo::transform
