// Registered utility transforms run over recipe usage, and one usage merged
// into another with what was new to it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "lib/encoder/atom.h"
#include "lib/shared/diagnostic.h"
#include "lib/system/pattern_table.h"
#include "lib/system/recipe_usage.h"
#include "lib/utility/registry.h"

namespace korvo::system {

// Runs a utility's JavaScript transform for one atom; the compiler
// implements it over its registered callbacks.
class UtilityTransformCallback {
 public:
  virtual ~UtilityTransformCallback() = default;
  // Nothing: no transform for the property; a style: the atom's replacement;
  // a diagnostic: the transform failed.
  virtual TransformOutcome transform(std::string_view property, const encoder::AtomValue& resolved,
                                     const encoder::AtomValue& value) = 0;
};

struct UtilityTransformSettings {
  const utility::UtilityRegistry* registry = nullptr;
  const utility::ConditionSet& conditions;
  std::span<const std::string> breakpoints;
  UtilityTransformCallback& callback;
  Diagnostics& diagnostics;
};

// Replaces every atom of the usage by what the transform makes of it.
void transform_usage_atoms(EncodedRecipes& usage, const UtilityTransformSettings& settings);
void transform_keyed_atom_sets(KeyedGroups& groups, const UtilityTransformSettings& settings);
OrderedAtomSet transform_atom_set(OrderedAtomSet atoms, const UtilityTransformSettings& settings);

// Adds the groups and atoms of `source` to `target`; returns a usage holding
// exactly what was new to it (groups without new atoms left out).
EncodedRecipes merge_usage_delta(EncodedRecipes& target, const EncodedRecipes& source);
void merge_keyed_atom_sets(KeyedGroups& target, KeyedGroups& delta, const KeyedGroups& source);

}  // namespace korvo::system
