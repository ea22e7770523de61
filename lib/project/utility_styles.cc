/*
 * Runs the utility transform over style values outside a single file's encoding: those in the
 * configuration, and the atoms of build-info files. build_static_utility_styles stores the
 * configured styles on the project together with the inputs they came from, so that an unchanged
 * input can skip the work. merge_utility_styles then adds styles for build-info atoms that have
 * none and lays everything over a copy of project.utility_styles, so the static step has to come
 * first for its styles to be in the merge. Both rely on qualifying_utility to decide which
 * properties have a transform and under which name a style is filed.
 */
#include "lib/project/utility_styles.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/system/style_encoding.h"
#include "lib/utility/registry.h"

namespace korvo::project {
namespace {

using encoder::AtomValue;

// Objects match by key whatever their member order, arrays by position: `{"a":1,"b":2}` equals
// `{"b":2,"a":1}`, but `[1,2]` does not equal `[2,1]`.
bool json_equal_at(const Json& a, const Json& b, uint32_t& depth) {
  DepthGuard guard(depth);
  // Past the depth limit the library's own comparison decides. For build_static_utility_styles a
  // false answer costs just a rebuild.
  if (guard.exceeded()) return a == b;
  if (a.is_object() && b.is_object()) {
    // With equal sizes, finding each key of `a` in `b` proves that the key sets are the same, so
    // `b` need not be walked as well.
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it) {
      auto other = b.find(it.key());
      if (other == b.end() || !json_equal_at(it.value(), *other, depth)) return false;
    }
    return true;
  }
  if (a.is_array() && b.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!json_equal_at(a[i], b[i], depth)) return false;
    }
    return true;
  }
  // Scalars and values of different kinds end here.
  return a == b;
}

// Order counts: the same atoms in another order are a different list and lead to a rebuild.
bool same_atoms(std::span<const Atom> a, std::span<const Atom> b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

// Compares the fields one after another, so that keys taken from a hash set reach the transform in
// a fixed order. The flag comes last and separates keys that agree in all the rest, such as those
// for true and false.
bool utility_style_key_less(const UtilityStyleKey& a, const UtilityStyleKey& b) {
  if (a.property != b.property) return a.property < b.property;
  if (a.value.kind() != b.value.kind()) return a.value.kind() < b.value.kind();
  if (a.value.text() != b.value.text()) return a.value.text() < b.value.text();
  if (a.value.path() != b.value.path()) return a.value.path() < b.value.path();
  return a.value.as_bool() < b.value.as_bool();
}

// An outcome that is neither a failure nor a style records nothing. An empty style is stored like
// any other here, unlike in transform_file_atoms, and a later style for the same key replaces the
// earlier one.
void record_outcome(std::string_view property, const AtomValue& value, system::TransformOutcome outcome,
                    UtilityStyleMap& styles, Diagnostics& diagnostics) {
  if (auto* failure = std::get_if<Diagnostic>(&outcome)) {
    diagnostics.push_back(system::reword_transform_callback_failed(std::move(*failure), "utility", property,
                                                                   system::atom_value_text(value)));
  } else if (auto* style = std::get_if<literal::LiteralValue>(&outcome)) {
    styles.insert_or_assign(UtilityStyleKey{std::string(property), value}, std::move(*style));
  }
}

void transform_static_css_rules(const system::System& system, const Json& static_css, UtilityTransform& transform,
                                UtilityStyleMap& styles, Diagnostics& diagnostics) {
  const utility::UtilityRegistry* registry = system.utilities();
  // The registry is dereferenced below when `*` is expanded, so a missing one must end the work
  // here.
  if (registry == nullptr || !static_css.is_object()) return;
  auto css = static_css.find("css");
  if (css == static_css.end() || !css->is_array() || css->empty()) return;
  for (const Json& rule : *css) {
    if (!rule.is_object()) continue;
    auto properties = rule.find("properties");
    // A rule may wrap its properties or be the property map itself: `{"properties": {"color":
    // ["red"]}}` and `{"color": ["red"]}` are read alike.
    const Json& props = properties != rule.end() ? *properties : rule;
    if (!props.is_object()) continue;
    for (auto it = props.begin(); it != props.end(); ++it) {
      const std::string& key = it.key();
      // In the unwrapped form these keys sit beside the properties and are settings of the rule,
      // not utilities.
      if (key == "recipes" || key == "patterns" || key == "properties" || key == "conditions" || key == "responsive") {
        continue;
      }
      // Asked before the values are visited, so that `*` is not expanded for a property without a
      // transform.
      if (!qualifying_utility(system, key)) continue;
      auto visit = [&](const Json& value) {
        // `*` stands for each value name the utility has: with `sm` and `md` it makes two
        // transform calls. It works alone or as an item of an array, but only as the whole string.
        if (value.is_string() && value.get_ref<const std::string&>() == "*") {
          for (const std::string& name : utility::utility_value_names(*registry, key)) {
            transform_utility_json_value(system, key, Json(name), transform, styles, diagnostics);
          }
        } else {
          transform_utility_json_value(system, key, value, transform, styles, diagnostics);
        }
      };
      if (it.value().is_array()) {
        for (const Json& value : it.value()) visit(value);
      } else {
        visit(it.value());
      }
    }
  }
}

void transform_style_entry_at(const system::System& system, std::string_view name, const Json& value,
                              UtilityTransform& transform, UtilityStyleMap& styles, Diagnostics& diagnostics,
                              uint32_t& depth) {
  DepthGuard guard(depth);
  // A null carries no value, so gaps in an array are passed over.
  if (guard.exceeded() || value.is_null()) return;
  if (value.is_array()) {
    for (const Json& item : value) transform_style_entry_at(system, name, item, transform, styles, diagnostics, depth);
  } else if (value.is_object()) {
    // Decides what the keys of an object mean. Under a utility they are conditions and the name is
    // kept: `{"color": {"base": "red", "_hover": "blue"}}` gives color red and color blue. Under
    // any other name they are names themselves: `{"_hover": {"color": "red"}}` gives color red.
    const bool utility_conditions = qualifying_utility(system, name).has_value();
    for (auto it = value.begin(); it != value.end(); ++it) {
      transform_style_entry_at(system, utility_conditions ? name : std::string_view(it.key()), it.value(), transform,
                               styles, diagnostics, depth);
    }
  } else {
    transform_utility_json_value(system, name, value, transform, styles, diagnostics);
  }
}

void transform_style_tree_at(const system::System& system, const Json& tree, UtilityTransform& transform,
                             UtilityStyleMap& styles, Diagnostics& diagnostics, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded() || !tree.is_object()) return;
  for (auto it = tree.begin(); it != tree.end(); ++it) {
    // Groups may nest freely until a `value` that holds an object, whose entries are the styles:
    // in `{"heading": {"lg": {"value": {"color": "red"}}}}` just color is visited. A `value`
    // holding anything else takes the other branch, where the call returns at once, as it does for
    // a plain text beside it.
    if (it.key() == "value" && it.value().is_object()) {
      for (auto entry = it.value().begin(); entry != it.value().end(); ++entry) {
        transform_style_entry_at(system, entry.key(), entry.value(), transform, styles, diagnostics, depth);
      }
    } else {
      transform_style_tree_at(system, it.value(), transform, styles, diagnostics, depth);
    }
  }
}

}  // namespace

bool json_equal_unordered(const Json& a, const Json& b) {
  uint32_t depth = 0;
  return json_equal_at(a, b, depth);
}

// Nothing means the property has no transform. The registry is searched under the name resolved
// twice, while the name returned is resolved once; they are the same when the second step changes
// nothing. With shorthands off the result is a view of the caller's own string and must not
// outlive it.
std::optional<std::string_view> qualifying_utility(const system::System& system, std::string_view property) {
  const utility::UtilityRegistry* registry = system.utilities();
  if (registry == nullptr) return std::nullopt;
  std::string_view p1 = property;
  std::string_view p2 = property;
  if (registry->shorthands_enabled) {
    p1 = utility::resolve_shorthand(*registry, property);
    p2 = utility::resolve_shorthand(*registry, p1);
  }
  auto it = registry->utilities.find(p2);
  if (it == registry->utilities.end() || !it->second.transform) return std::nullopt;
  return p1;
}

void transform_utility_value(const system::System& system, std::string_view property, AtomValue value,
                             UtilityTransform& transform, UtilityStyleMap& styles, Diagnostics& diagnostics) {
  std::optional<std::string_view> p1 = qualifying_utility(system, property);
  if (!p1) return;
  // An own copy, which stays valid during the transform whatever the view pointed into.
  const std::string name(*p1);
  const AtomValue resolved = system::resolve_atom_value(system.utilities(), name, value);
  // Filed under the resolved name but the unresolved value, the same key that merge_utility_styles
  // builds from an atom.
  record_outcome(name, value, transform.transform(name, resolved, value), styles, diagnostics);
}

void transform_utility_json_value(const system::System& system, std::string_view property, const Json& value,
                                  UtilityTransform& transform, UtilityStyleMap& styles, Diagnostics& diagnostics) {
  AtomValue v;
  if (value.is_string()) {
    v = AtomValue::str(value.get<std::string>());
  } else if (value.is_number()) {
    // Numbers are keyed by their text after conversion to double, so 4 and 4.0 give the same key.
    v = AtomValue::num(number_to_string(value.get<double>()));
  } else if (value.is_boolean()) {
    v = AtomValue::boolean(value.get<bool>());
  } else {
    // Null, arrays and objects are no single value. Callers that accept lists take them apart
    // first.
    return;
  }
  transform_utility_value(system, property, std::move(v), transform, styles, diagnostics);
}

void transform_style_entry(const system::System& system, std::string_view name, const Json& value,
                           UtilityTransform& transform, UtilityStyleMap& styles, Diagnostics& diagnostics) {
  uint32_t depth = 0;
  transform_style_entry_at(system, name, value, transform, styles, diagnostics, depth);
}

void transform_style_tree(const system::System& system, const Json& tree, UtilityTransform& transform,
                          UtilityStyleMap& styles, Diagnostics& diagnostics) {
  uint32_t depth = 0;
  transform_style_tree_at(system, tree, transform, styles, diagnostics, depth);
}

void build_static_utility_styles(Project& project, const config::UserConfig& config,
                                 const std::optional<UtilityTransformInput>& input) {
  UtilityTransform* transform = input ? input->transform : nullptr;
  const std::span<const Atom> pattern_atoms = input ? input->pattern_atoms : std::span<const Atom>();
  // The stored result is kept when the presence of a transform, the static css and the pattern
  // atoms all match. One that has diagnostics is never reused, so a failed transform is tried
  // again on the next call.
  if (const auto& slot = project.static_utility_styles;
      slot && slot->with_transform == (transform != nullptr) && slot->diagnostics.empty() &&
      json_equal_unordered(slot->static_css, config.static_css) && same_atoms(slot->pattern_atoms, pattern_atoms)) {
    return;
  }
  // This handle keeps the System that the reference below points to, even if project.system is
  // replaced meanwhile.
  const SharedSystem system_ref = project.system;
  const system::System& system = *system_ref;
  // Filled locally and moved into the project at the end, so the earlier result stays whole until
  // the new one is complete.
  StaticUtilityStyles built;
  if (transform != nullptr) {
    if (config.global_css.is_object()) {
      for (auto it = config.global_css.begin(); it != config.global_css.end(); ++it) {
        transform_style_entry(system, it.key(), it.value(), *transform, built.styles, built.diagnostics);
      }
    }
    for (const Json* tree : {&config.theme.text_styles, &config.theme.layer_styles, &config.theme.animation_styles}) {
      transform_style_tree(system, *tree, *transform, built.styles, built.diagnostics);
    }
    transform_static_css_rules(system, config.static_css, *transform, built.styles, built.diagnostics);
    for (const Atom& atom : pattern_atoms) {
      transform_utility_value(system, atom.property, atom.value, *transform, built.styles, built.diagnostics);
    }
  }
  // The inputs are recorded even without a transform, when the styles stay empty; the next call
  // compares against them and can return early.
  built.pattern_atoms.assign(pattern_atoms.begin(), pattern_atoms.end());
  built.static_css = config.static_css;
  built.with_transform = transform != nullptr;
  project.static_utility_styles = std::move(built);
}

Diagnostics merge_utility_styles(Project& project, const std::optional<UtilityTransformInput>& input) {
  Diagnostics diagnostics;
  UtilityStyleMap restored;
  UtilityTransform* transform = input ? input->transform : nullptr;
  const SharedSystem system_ref = project.system;
  const system::System& system = *system_ref;
  if (transform != nullptr && system.utilities() != nullptr) {
    // Keys are copied out first: the transform runs JavaScript, and nothing
    // may point into the store while it does.
    absl::flat_hash_set<UtilityStyleKey> pending;
    // The set makes each key run once: two files with the same property and value lead to one
    // transform call, as do a shorthand and its full name, because the key holds the resolved
    // name.
    for (const std::string& path : project.build_info_files) {
      auto file = project.files.find(path);
      // A listed path may have no stored file, and then it has no atoms to add.
      if (file == project.files.end()) continue;
      for (const Atom& atom : file->second.atoms) {
        std::optional<std::string_view> p1 = qualifying_utility(system, atom.property);
        if (!p1) continue;
        UtilityStyleKey key{std::string(*p1), atom.value};
        // A key that already has a style is not run again.
        if (!project.utility_styles.empty() && project.utility_styles.contains(key)) continue;
        pending.insert(std::move(key));
      }
    }
    std::vector<UtilityStyleKey> keys(pending.begin(), pending.end());
    std::sort(keys.begin(), keys.end(), utility_style_key_less);
    for (const UtilityStyleKey& key : keys) {
      // The key holds the value as written, so it is resolved anew for the transform.
      const AtomValue resolved = system::resolve_atom_value(system.utilities(), key.property, key.value);
      record_outcome(key.property, key.value, transform->transform(key.property, resolved, key.value), restored,
                     diagnostics);
    }
  }
  const UtilityStyleMap* configured = project.static_utility_styles ? &project.static_utility_styles->styles : nullptr;
  if ((configured != nullptr && !configured->empty()) || !restored.empty()) {
    UtilityStyleMap merged = project.utility_styles;
    if (configured != nullptr) {
      // try_emplace leaves a present key alone, which sets the precedence: project.utility_styles
      // first, then the configured styles, then the restored ones. For a key found in all three
      // the project's own style stays.
      for (const auto& [key, style] : *configured) merged.try_emplace(key, style);
    }
    for (auto& [key, style] : restored) merged.try_emplace(key, std::move(style));
    project.merged_utility_styles = std::move(merged);
  } else {
    // With nothing to add, a merged map left by an earlier call must go, or its old styles would
    // live on.
    project.merged_utility_styles.reset();
  }
  // Failures do not stop the merge: the styles that succeeded are in place, and the caller
  // receives the diagnostics of the rest.
  return diagnostics;
}

}  // namespace korvo::project
