/*
 * Runs each atom of a recipe usage through the utility transform callback and rebuilds the sets
 * from the results; it also merges usages while reporting what was new. An atom is kept, dropped,
 * or replaced by the atoms of the style the callback returned, which take over the source atom's
 * conditions. Ordered atoms also pass on their order number, with the position inside the style as
 * secondary order, so replacements sort where the source stood. Replacement atoms go straight to
 * the output set and are not transformed again.
 */
#include "lib/system/usage_transform.h"

#include <utility>
#include <vector>

#include "lib/encoder/encode.h"
#include "lib/shared/css_value.h"
#include "lib/shared/text.h"
#include "lib/system/style_encoding.h"

namespace korvo::system {
namespace {

using encoder::Atom;
using encoder::AtomValue;
using encoder::OrderedAtom;
using literal::LiteralEntry;
using literal::LiteralValue;

// The outcome of one atom's transform: kept as it is, or replaced by a
// style (none when the atom is removed).
struct AtomOutcome {
  // A default-constructed outcome means removal, which is what the bare `return {}` statements in
  // run_transform rely on.
  bool keep = false;
  std::optional<LiteralValue> style;
};

// The callback receives both the value resolved through the registry and the value as written;
// failure messages quote the written one.
AtomOutcome run_transform(const UtilityTransformSettings& settings, std::string_view property, const AtomValue& value) {
  const AtomValue resolved = resolve_atom_value(settings.registry, property, value);
  TransformOutcome outcome = settings.callback.transform(property, resolved, value);
  // A failure costs only this atom: the diagnostic is recorded, the atom is dropped, and the
  // caller's loop goes on with the next.
  if (auto* failure = std::get_if<Diagnostic>(&outcome)) {
    settings.diagnostics.push_back(
        reword_transform_callback_failed(std::move(*failure), "utility", property, atom_value_text(value)));
    return {};
  }
  auto* style = std::get_if<LiteralValue>(&outcome);
  // A result that is neither a diagnostic nor a style leaves the atom unchanged. An empty style
  // object is different: it removes the atom.
  if (style == nullptr) return {true, std::nullopt};
  if (style->is_object() && style->entries().empty()) return {};
  return {false, std::move(*style)};
}

// Objects, arrays and conditionals can expand to several atoms or add conditions, so they need the
// encoder; any other value maps to exactly one atom.
bool is_plain_declaration(const LiteralValue& value) {
  return !value.is_object() && !value.is_array() && !value.is_conditional();
}

// A text with a trailing "!important" as the atom value and the flag.
std::pair<std::string, bool> split_marker(std::string_view text) {
  const bool important = split_important(text).has_value();
  return {std::string(important ? strip_important(text) : text), important};
}

OrderedAtom plain_atom(const OrderedAtom& source, const LiteralEntry& entry, size_t position) {
  OrderedAtom out;
  out.property = entry.key;
  out.conditions = source.conditions;
  out.order = source.order;
  // With a source of order 5, a style of two declarations yields (5, 0) and (5, 1), which keeps
  // the order in which the style lists them.
  out.secondary_order = position;
  bool important = false;
  const LiteralValue& value = entry.value;
  switch (value.kind()) {
    case LiteralValue::Kind::String: {
      auto [text, flag] = split_marker(value.as_string());
      out.value = AtomValue::str(std::move(text));
      important = flag;
      break;
    }
    case LiteralValue::Kind::TokenValue: {
      auto [text, flag] = split_marker(value.token_value());
      // Only the token's value loses its marker; the path is carried over unchanged.
      out.value = AtomValue::token(std::string(value.token_path()), std::move(text));
      important = flag;
      break;
    }
    case LiteralValue::Kind::Number: out.value = AtomValue::num(number_to_string(value.as_number())); break;
    case LiteralValue::Kind::Bool: out.value = AtomValue::boolean(value.as_bool()); break;
    default: out.value = AtomValue::null(); break;
  }
  // Importance comes from either side, so a replacement of an important atom stays important even
  // if the style does not say so.
  out.important = important || source.important;
  return out;
}

encoder::EncodeContext transform_context(const UtilityTransformSettings& settings) {
  return encoder::EncodeContext{settings.breakpoints, settings.registry, true};
}

encoder::AtomSink transform_sink(const UtilityTransformSettings& settings) {
  encoder::AtomSink sink;
  sink.conditions = encoder::ConditionNames::borrow(settings.conditions);
  return sink;
}

void replace_ordered(const OrderedAtom& source, const LiteralValue& style, const UtilityTransformSettings& settings,
                     OrderedAtomSet& out) {
  if (style.is_object()) {
    const auto entries = style.entries();
    // All or nothing: one nested value sends the whole style through the encoder, so that the
    // secondary order counts positions in a single list.
    const bool plain = std::all_of(entries.begin(), entries.end(),
                                   [](const LiteralEntry& e) { return is_plain_declaration(e.value); });
    if (plain) {
      for (size_t i = 0; i < entries.size(); ++i) out.insert(plain_atom(source, entries[i], i));
      return;
    }
  }
  encoder::AtomSink sink = transform_sink(settings);
  std::vector<OrderedAtom> encoded = encoder::encode_atoms_with(sink, style, transform_context(settings));
  for (size_t i = 0; i < encoded.size(); ++i) {
    OrderedAtom& atom = encoded[i];
    OrderedAtom replaced;
    replaced.property = std::move(atom.property);
    replaced.value = std::move(atom.value);
    replaced.conditions = source.conditions;
    // The source's conditions come first and the style's own follow: a source under `md` whose
    // style nests `_hover` gives `md`, `_hover`.
    replaced.conditions.insert(replaced.conditions.end(), std::make_move_iterator(atom.conditions.begin()),
                               std::make_move_iterator(atom.conditions.end()));
    replaced.important = atom.important || source.important;
    // The encoder's own numbering is replaced, since it covers this style alone and would not
    // place the atoms among those of the other sources.
    replaced.order = source.order;
    replaced.secondary_order = i;
    out.insert(std::move(replaced));
  }
}

// Every atom through the transform: kept, dropped, or replaced by what
// `replace(atom, style, out)` makes of the style.
template <class Set, class Replace>
Set transform_each(Set atoms, const UtilityTransformSettings& settings, Replace&& replace) {
  Set out;
  out.reserve(atoms.size());
  for (auto it = atoms.begin(); it != atoms.end();) {
    // Elements of a set are const, so extracting the node is what allows the atom to be moved out
    // instead of copied. The iterator advances before the extraction invalidates its old position.
    auto atom = std::move(atoms.extract(it++).value());
    AtomOutcome outcome = run_transform(settings, atom.property, atom.value);
    if (outcome.keep) {
      out.insert(std::move(atom));
    } else if (outcome.style) {
      replace(atom, *outcome.style, out);
    }
  }
  return out;
}

// A plain atom's replacement always goes through the encoder.
void replace_plain(const Atom& atom, const LiteralValue& style, const UtilityTransformSettings& settings,
                   encoder::AtomSet& out) {
  // A new sink for each source atom, so that its set holds this style's atoms only and the prefix
  // below is not applied to those of another source.
  encoder::AtomSink sink = transform_sink(settings);
  encoder::encode_atoms(sink, style, transform_context(settings));
  const std::span<const std::string> prefix(atom.conditions.data(), atom.conditions.size());
  for (const Atom& encoded : sink.set) out.insert(encoder::atom_from_parts(encoded, prefix));
}

template <class Map>
void merge_groups(Map& target, Map& delta, const Map& source) {
  // Adds the source's atoms to `target` and records in `delta` just those that were missing. With
  // {a, b} in the target and {b, c} in the source, the target becomes {a, b, c} and the delta {c}.
  for (const auto& [key, group] : source) {
    auto it = target.find(key);
    if (it == target.end()) {
      EncodedRecipeGroup empty{group.recipe, group.slot, group.conditions, group.class_name, {}, group.order};
      it = target.emplace(key, std::move(empty)).first;
    }
    OrderedAtomSet added;
    for (const OrderedAtom& atom : group.entries) {
      if (it->second.entries.insert(atom).second) added.insert(atom);
    }
    // A group that brings no new atom gets no delta entry, even when the target has just gained
    // the group itself.
    if (added.empty()) continue;
    EncodedRecipeGroup fresh{group.recipe,     group.slot,       group.conditions,
                             group.class_name, std::move(added), group.order};
    // Replaces a group already stored under this key, so a delta reused across merges holds only
    // the latest additions for that key.
    delta.insert_or_assign(key, std::move(fresh));
  }
}

}  // namespace

OrderedAtomSet transform_atom_set(OrderedAtomSet atoms, const UtilityTransformSettings& settings) {
  return transform_each(std::move(atoms), settings,
                        [&](const OrderedAtom& atom, const LiteralValue& style, OrderedAtomSet& out) {
                          replace_ordered(atom, style, settings, out);
                        });
}

void transform_keyed_atom_sets(KeyedGroups& groups, const UtilityTransformSettings& settings) {
  // Only the entries are rebuilt. The key and the other fields stay, and a group whose atoms were
  // all removed remains in the map with an empty set.
  for (auto& [key, group] : groups) group.entries = transform_atom_set(std::move(group.entries), settings);
}

void transform_usage_atoms(EncodedRecipes& usage, const UtilityTransformSettings& settings) {
  for (auto& [key, group] : usage.base) group.entries = transform_atom_set(std::move(group.entries), settings);
  transform_keyed_atom_sets(usage.variants, settings);
  transform_keyed_atom_sets(usage.compounds, settings);
  usage.atomic = transform_each(std::move(usage.atomic), settings,
                                [&](const Atom& atom, const LiteralValue& style, encoder::AtomSet& out) {
                                  replace_plain(atom, style, settings, out);
                                });
}

void merge_keyed_atom_sets(KeyedGroups& target, KeyedGroups& delta, const KeyedGroups& source) {
  merge_groups(target, delta, source);
}

// Changes `target` in place and returns the additions as a usage of their own; merging the same
// source a second time returns no groups and no atoms.
EncodedRecipes merge_usage_delta(EncodedRecipes& target, const EncodedRecipes& source) {
  EncodedRecipes delta;
  merge_groups(target.base, delta.base, source.base);
  merge_keyed_atom_sets(target.variants, delta.variants, source.variants);
  merge_keyed_atom_sets(target.compounds, delta.compounds, source.compounds);
  for (const Atom& atom : source.atomic) {
    if (target.atomic.insert(atom).second) delta.atomic.insert(atom);
  }
  return delta;
}

}  // namespace korvo::system
