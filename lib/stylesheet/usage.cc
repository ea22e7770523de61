/*
 * Walks the sources of a sheet (global styles, keyframe stops, variables, font faces, position-try
 * rules, atoms, recipes, view transitions) and gathers what they read and declare into one
 * SheetUsage. Most paths first build declarations and hand them to track_declaration; values that
 * give no declarations have their strings searched directly. JSON styles pass through a recursive
 * scan, while atoms and recipes are expanded and grouped into rule records. The token and keyframe
 * pointers in the SheetUsage must be set before the first declaration is tracked, because tracking
 * reads them.
 */
#include "lib/stylesheet/usage.h"

#include "absl/container/flat_hash_set.h"
#include "lib/shared/css_properties.h"
#include "lib/shared/css_value.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/stylesheet/rules.h"
#include "lib/stylesheet/selector.h"

namespace korvo::stylesheet {
namespace {

using encoder::OrderedAtom;

// Finds keyframe names in an animation value, including names reached through variables that stand
// for tokens. usage.keyframes is dereferenced unchecked, so the caller must have tested it.
void track_keyframes(SheetUsage& usage, std::string_view value) {
  const KeyframeDefinitions& keyframes = *usage.keyframes;
  auto is_keyframe = [&](std::string_view word) { return keyframes.find(word) != nullptr; };
  auto found = [&](std::string_view word) { usage.used_keyframes.emplace(word); };
  // Each token is expanded once per value, which ends the search when tokens refer to each other
  // in a circle.
  absl::flat_hash_set<const tokens::DesignToken*> visited;
  // A variable leads into the values of its token under every condition.
  auto on_variable = [&](std::string_view name, std::vector<std::string_view>& work) {
    if (usage.tokens == nullptr) return;
    // The dictionary is searched by the whole reference, so the name --a is looked up as var(--a).
    std::string ref = "var(";
    ref += name;
    ref += ')';
    const tokens::DesignToken* token = usage.tokens->token_by_var_ref(ref);
    if (token == nullptr || !visited.insert(token).second) return;
    auto conditions = usage.tokens->conditions();
    // Conditions are pushed last to first and the base value after them, so a reader taking from
    // the back meets the base value first and then the conditions in order. The k-- > 0 form also
    // copes with an empty list.
    for (size_t k = conditions.size(); k-- > 0;) {
      if (const tokens::DesignToken* variant =
              usage.tokens->token_variant_for_condition(token->path.view(), conditions[k].view())) {
        work.push_back(variant->value.view());
      }
    }
    work.push_back(token->value.view());
  };
  scan_animation_value(value, is_keyframe, found, on_variable);
}

void track_records(const std::vector<RuleRecord>& records, SheetUsage& usage) {
  for (const RuleRecord& r : records) {
    for (const PendingDeclaration& d : r.declarations) track_declaration(usage, d.property, d.value);
  }
}

// The "&" scope is a placeholder: grouping needs a target, but only the declarations of the
// resulting records are read, not their selectors.
void scan_atom_usage(const WriterContext& context, std::span<const OrderedAtom> atoms, bool important,
                     SheetUsage& usage) {
  RuleScope seed = seed_scope("&");
  std::vector<OrderedAtom> expanded = expand_atoms(context, atoms);
  track_records(group_atom_rules(context, std::span<const RuleScope>(&seed, 1), expanded, important), usage);
}

// Fallback for values that yield no declarations. It marks variables and tokens only; keyframes
// and declared properties need a property name.
void track_json_references(const Json& value, SheetUsage& usage) {
  std::vector<std::string_view> strings;
  collect_json_strings(value, strings);
  for (std::string_view s : strings) {
    collect_var_references(s, usage.used_variables);
    track_token_references(s, usage.tokens, usage.used_variables);
  }
}

void track_declarations(const std::vector<PendingDeclaration>& declarations, SheetUsage& usage) {
  for (const PendingDeclaration& d : declarations) track_declaration(usage, d.property, d.value);
}

// depth is shared by reference through the whole recursion, so the guard sees the total nesting.
// Past the limit, or for anything but an object, the call returns and adds nothing.
void scan_style(const WriterContext& context, const Json& style, SheetUsage& usage, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded() || !style.is_object()) return;
  for (const auto& [key, value] : style.items()) {
    if (!value.is_object()) {
      if (!value.is_array()) {
        // Compositions are tried before transforms. A list that is present but empty still settles
        // the entry, since only the absence of a list leads on to plain declarations.
        if (auto scalar = json_scalar_value(value)) {
          // A composition's styles read variables like any other rule of the sheet.
          std::optional<std::vector<OrderedAtom>> atoms = composition_atoms(context, key, *scalar);
          if (!atoms) atoms = transform_atoms(context, key, *scalar);
          if (atoms) {
            scan_atom_usage(context, *atoms, false, usage);
            continue;
          }
        }
      }
      std::optional<std::vector<PendingDeclaration>> declarations = value_declarations(context, key, value);
      if (declarations && !declarations->empty()) {
        track_declarations(*declarations, usage);
      } else {
        track_json_references(value, usage);
      }
      continue;
    }
    // Conditions and selectors are tested before property names, so their objects are read as
    // nested styles and not as values.
    if (context.resolve_condition(key) != nullptr || is_selector_text(key)) {
      scan_style(context, value, usage, depth);
      continue;
    }
    // An object under a property may hold one value per condition. The base and every conditional
    // block count, since any of them can apply.
    std::vector<PendingDeclaration> base;
    ConditionalBlocks blocks;
    if (conditional_value_declarations(context, key, value, base, blocks)) {
      track_declarations(base, usage);
      for (const auto& [condition, declarations] : blocks) track_declarations(declarations, usage);
      continue;
    }
    // A known utility or property whose object gave no declarations is still a value, so only its
    // strings are searched. Other keys fall through and are treated as nested blocks.
    if (utility::find_utility(context.registry, key) || is_css_property(key)) {
      track_json_references(value, usage);
      continue;
    }
    scan_style(context, value, usage, depth);
  }
}

// Condition keys may wrap the selector map to several levels. At the first key that is not a
// condition the value is a style, scanned with a depth count of its own.
void scan_nested(const WriterContext& context, const Json& map, SheetUsage& usage, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded() || !map.is_object()) return;
  for (const auto& [key, value] : map.items()) {
    if (context.resolve_condition(key) != nullptr) {
      scan_nested(context, value, usage, depth);
    } else {
      scan_style_usage(context, value, usage);
    }
  }
}

// Font faces and position-try rules are written from plain JSON objects.
void track_object_declarations(const Json& object, SheetUsage& usage) {
  if (!object.is_object()) return;
  for (const auto& [key, value] : object.items()) {
    // Keys are hyphenated first, so fontDisplay is tracked as font-display. Entries with no value
    // text are skipped.
    if (std::optional<std::string> text = declaration_value_text(key, value)) {
      track_declaration(usage, css_property_name(hyphenate_property(key)), *text);
    }
  }
}

}  // namespace

// The index stores positions, not pointers, so growth of entries_ cannot invalidate it. Inserting
// a, b, a leaves the order a, b with the second stops for a. Names and stops are only referenced,
// so the caller must keep them alive.
void KeyframeDefinitions::insert(std::string_view name, const Json* stops) {
  auto [it, inserted] = index_.try_emplace(name, entries_.size());
  if (inserted) {
    entries_.emplace_back(name, stops);
  } else {
    entries_[it->second].second = stops;
  }
}

const Json* KeyframeDefinitions::find(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : entries_[it->second].second;
}

// The result points into both arguments, which must outlive it. Files come second so that their
// stops replace configured ones of the same name.
std::optional<KeyframeDefinitions> merge_keyframes(const Json& configured, std::span<const KeyframesEntry> files) {
  KeyframeDefinitions out;
  if (configured.is_object()) {
    for (const auto& [name, stops] : configured.items()) out.insert(name, &stops);
  }
  for (const KeyframesEntry& entry : files) out.insert(entry.name, &entry.stops);
  if (out.empty()) return std::nullopt;
  return out;
}

void track_declaration(SheetUsage& usage, std::string_view property, std::string_view value) {
  collect_var_references(value, usage.used_variables);
  track_token_references(value, usage.tokens, usage.used_variables);
  if (property.size() >= 2 && property.starts_with("--")) usage.declared_properties.emplace(property);
  // Only these two properties name keyframes; the same word in another property's value marks
  // nothing. The null test is what track_keyframes depends on.
  if ((property == "animation" || property == "animation-name") && usage.keyframes != nullptr) {
    track_keyframes(usage, value);
  }
}

void scan_style_usage(const WriterContext& context, const Json& style, SheetUsage& usage) {
  uint32_t depth = 0;
  scan_style(context, style, usage, depth);
}

SheetUsage scan_sheet_usage(const WriterContext& context, const UsageSources& sources) {
  SheetUsage usage;
  usage.tokens = context.tokens;
  usage.keyframes = sources.keyframes;
  // References listed explicitly count as used even if no declaration below mentions them.
  for (const std::string& ref : sources.token_refs) track_token_reference(ref, context.tokens, usage.used_variables);

  const config::UserConfig& config = context.config;
  uint32_t depth = 0;
  scan_nested(context, config.global_css, usage, depth);
  if (sources.keyframes != nullptr) {
    for (const auto& [name, stops] : sources.keyframes->entries()) {
      // Stops are keyed by position, such as 50%, and each holds an ordinary style.
      if (!stops->is_object()) continue;
      for (const auto& [stop, style] : stops->items()) scan_style_usage(context, style, usage);
    }
  }
  if (config.global_vars.is_object()) {
    for (const auto& [name, value] : config.global_vars.items()) {
      if (value.is_string()) track_declaration(usage, name, value.get_ref<const std::string&>());
    }
  }
  // Font faces and position-try rules read variables too; pruning must keep them.
  if (config.global_fontface.is_object()) {
    for (const auto& [family, faces] : config.global_fontface.items()) {
      // A family maps to one face or to a list of faces.
      if (faces.is_array()) {
        for (const Json& face : faces) track_object_declarations(face, usage);
      } else {
        track_object_declarations(faces, usage);
      }
    }
  }
  for (const PositionTryEntry& entry : sources.position_try) track_object_declarations(entry.descriptors, usage);

  for (const encoder::Atom* atom : sources.atoms) {
    std::optional<std::string_view> text = atom_value_text(atom->value);
    if (!text) continue;
    // A first-that-works value becomes a chain of declarations, and all of them count. If it
    // cannot be split or built, the atom goes on to the ordinary resolution below.
    if (is_first_that_works(*text)) {
      if (auto args = split_first_that_works_args(*text)) {
        if (auto chains = first_that_works_declarations(context, atom->property, *args, atom->important)) {
          track_declarations(*chains, usage);
          continue;
        }
      }
    }
    utility::UtilityResolution resolution = resolve_atom_utility(context, atom->property, *text, atom->value);
    const literal::LiteralValue* nested = nullptr;
    if (is_composition_key(atom->property)) {
      nested = composition_styles(atom->property, resolution.style);
      if (nested == nullptr) continue;
    } else if (resolution.style.is_object()) {
      // One container among the entries is enough for the whole style to be handled as nested, its
      // flat entries included. It is then encoded into atoms again, carrying the importance of the
      // outer atom.
      for (const literal::LiteralEntry& e : resolution.style.entries()) {
        if (e.value.is_container()) nested = &resolution.style;
      }
    }
    if (nested != nullptr) {
      scan_atom_usage(context, encode_style_atoms(context, *nested), atom->important, usage);
      continue;
    }
    if (!resolution.style.is_object()) continue;
    for (const literal::LiteralEntry& e : resolution.style.entries()) {
      std::optional<std::string_view> raw;
      // For a numeric atom its own number text is passed along with the resolved literal.
      if (atom->value.is_num()) raw = atom->value.text();
      if (std::optional<std::string> css = literal_css_value(e.key, e.value, raw)) {
        track_declaration(usage, css_property_name(hyphenate_property(e.key)), *css);
      }
    }
  }

  if (sources.recipes != nullptr) {
    for (const auto* list : {&sources.recipes->base, &sources.recipes->variants, &sources.recipes->compounds}) {
      for (const EncodedRecipeGroup& g : *list) {
        std::vector<RuleScope> targets = class_rule_targets(context, g.class_name, g.conditions);
        // Without a target there is no rule for the group's declarations, so what they read is not
        // counted.
        if (targets.empty()) continue;
        std::vector<OrderedAtom> atoms = expand_atoms(context, g.entries);
        track_records(group_atom_rules(context, targets, atoms, false), usage);
      }
    }
  }
  for (const ViewTransitionEntry& vt : sources.view_transitions) {
    // Each part is optional; the double dereference goes through the pointer and then the
    // optional.
    for (const std::optional<Json>* part : {&vt.group, &vt.image_pair, &vt.old, &vt.new_}) {
      if (*part) scan_style_usage(context, **part, usage);
    }
  }
  return usage;
}

}  // namespace korvo::stylesheet
