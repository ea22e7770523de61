/*
 * Finds the class names of a css call by encoding its literal arguments into atoms and naming
 * those, without building CSS. Both public overloads pass an accessor to one template, which
 * collects the objects that hold style, merges them if there are several, spreads a base key,
 * encodes the result and names the sorted atoms. Callers must tell three results apart: no value
 * means the call cannot be resolved here, an empty list means it has no style, and otherwise the
 * names are complete.
 */
#include "lib/transform/static_class_names.h"

#include <algorithm>

#include "lib/shared/limits.h"
#include "lib/shared/str_cat.h"
#include "lib/system/atom_order.h"
#include "lib/system/style_encoding.h"

namespace korvo::transform {
namespace {

// Null, or containers of nothing but null leaves.
bool holds_only_nulls(const LiteralValue& value, uint32_t& depth) {
  // Past the depth limit the answer is false, so a value too deep to check counts as holding
  // style, not as empty.
  DepthGuard guard(depth);
  if (guard.exceeded()) return false;
  switch (value.kind()) {
    case LiteralValue::Kind::Null: return true;
    case LiteralValue::Kind::Object:
      // An object without entries passes too, since all_of is true for an empty range.
      return std::all_of(value.entries().begin(), value.entries().end(),
                         [&](const LiteralEntry& e) { return holds_only_nulls(e.value, depth); });
    case LiteralValue::Kind::Array:
      return std::all_of(value.items().begin(), value.items().end(),
                         [&](const LiteralValue& v) { return holds_only_nulls(v, depth); });
    case LiteralValue::Kind::Conditional:
      return std::all_of(value.branches().begin(), value.branches().end(),
                         [&](const LiteralValue& v) { return holds_only_nulls(v, depth); });
    default: return false;
  }
}

// An argument that gives no style: a scalar, an object of null leaves, or a
// list whose objects are such objects.
bool value_is_empty_style(const LiteralValue& value, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return false;
  if (value.is_object()) return holds_only_nulls(value, depth);
  if (value.is_array() || value.is_conditional()) {
    const auto items = value.is_array() ? value.items() : value.branches();
    return std::all_of(items.begin(), items.end(),
                       [&](const LiteralValue& v) { return value_is_empty_style(v, depth); });
  }
  // What is left is a scalar: at the argument level it has no property to belong to.
  return true;
}

// Collects pointers into `value` in source order, which is the order of the later merge; the
// arguments must outlive `out`.
void flatten_style_objects(const LiteralValue& value, std::vector<const LiteralValue*>& out, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  if (value.is_array() || value.is_conditional()) {
    for (const LiteralValue& item : value.is_array() ? value.items() : value.branches()) {
      flatten_style_objects(item, out, depth);
    }
  } else if (value.is_object() && !value_is_empty_style(value, depth)) {
    out.push_back(&value);
  }
}

template <class Get>
std::optional<std::vector<std::string>> class_names_of(const system::System& system, size_t count, Get get) {
  uint32_t depth = 0;
  bool all_empty = true;
  for (size_t i = 0; i < count; ++i) {
    const LiteralValue* arg = get(i);
    // Alternatives are values not known until run time, not a union.
    if (arg == nullptr || literal::literal_has_conditional(*arg)) return std::nullopt;
    all_empty = all_empty && value_is_empty_style(*arg, depth);
  }
  // Tested before collecting, so that "no style at all" gives an empty list while the failures
  // below give none.
  if (all_empty) return std::vector<std::string>{};
  std::vector<const LiteralValue*> objects;
  for (size_t i = 0; i < count; ++i) flatten_style_objects(*get(i), objects, depth);
  if (objects.empty()) return std::nullopt;
  // `style` points at an argument, at `merged` or at `spread`; both optionals are declared outside
  // their blocks to keep that pointer valid until encoding.
  const LiteralValue* style = objects[0];
  std::optional<LiteralValue> merged;
  if (objects.size() > 1) {
    std::vector<LiteralValue> copies;
    copies.reserve(objects.size());
    for (const LiteralValue* object : objects) copies.push_back(*object);
    merged = system::merge_styles(system, copies);
    if (!merged) return std::nullopt;
    if (value_is_empty_style(*merged, depth)) return std::vector<std::string>{};
    style = &*merged;
  }
  std::optional<LiteralValue> spread;
  if (system::has_base_key(*style)) {
    spread = system::spread_base_key(*style);
    if (!spread) return std::nullopt;
    style = &*spread;
  }

  encoder::AtomSink sink = system::system_sink(system);
  system::encode_props(system, sink, *style, false);
  // The flags must be read before the sink is moved from on the next step.
  if (sink.nested_report || sink.nested) return std::nullopt;
  const encoder::AtomSet atoms = encoder::take_encoded_atoms(std::move(sink));
  std::vector<const encoder::Atom*> ordered;
  ordered.reserve(atoms.size());
  for (const encoder::Atom& atom : atoms) ordered.push_back(&atom);
  // Sorting by the total order makes the names independent of how the set iterates.
  std::sort(ordered.begin(), ordered.end(),
            [](const encoder::Atom* a, const encoder::Atom* b) { return system::atom_total_less(*a, *b); });
  std::vector<std::string> names;
  names.reserve(ordered.size());
  for (const encoder::Atom* atom : ordered) {
    if (std::optional<std::string> name = system::atom_class_name(system, *atom)) names.push_back(std::move(*name));
  }
  // Atoms without any name are a failure; an empty list here would claim that the arguments held
  // no style.
  if (names.empty()) return std::nullopt;
  return names;
}

}  // namespace

// The set alone is not enough: a style can leave it empty and still raise one of the nested flags.
bool style_encodes_nothing(const system::System& system, const LiteralValue& props) {
  encoder::AtomSink sink = system::system_sink(system);
  system::encode_props(system, sink, props, false);
  return sink.set.empty() && !sink.nested && !sink.nested_report;
}

// An absent argument becomes a null pointer, which class_names_of answers with no value.
std::optional<std::vector<std::string>> static_css_class_names(const system::System& system,
                                                               std::span<const std::optional<LiteralValue>> arguments) {
  return class_names_of(system, arguments.size(), [&](size_t i) { return arguments[i] ? &*arguments[i] : nullptr; });
}

std::optional<std::vector<std::string>> static_css_class_names(const system::System& system,
                                                               std::span<const LiteralValue> arguments) {
  return class_names_of(system, arguments.size(), [&](size_t i) { return &arguments[i]; });
}

}  // namespace korvo::transform
