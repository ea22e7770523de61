/*
 * Lists what a stylesheet depends on: tokens, keyframes, compositions and utilities, plus recipe
 * and pattern rows, each paired with a label for the place that needs it. A RequirementCollector
 * resolves styles, atoms and declarations and gathers the typed requirements it finds.
 * ManifestBuilder turns those into rows and queues the ones that may need others; close() then
 * expands the queue until nothing new turns up. css_sources_manifest drives this over the
 * configuration and the inputs, and has to finish recording before close(), and close() before
 * take().
 */
#include "lib/stylesheet/manifest.h"

#include <algorithm>

#include "lib/config/model_queries.h"
#include "lib/shared/css_properties.h"
#include "lib/shared/css_value.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/stylesheet/declarations.h"
#include "lib/stylesheet/outputs.h"
#include "lib/stylesheet/recipe_merge.h"
#include "lib/stylesheet/rules.h"
#include "lib/stylesheet/sections.h"
#include "lib/stylesheet/selector.h"
#include "lib/stylesheet/sheet.h"
#include "lib/stylesheet/static_css.h"
#include "lib/tokens/token.h"

namespace korvo::stylesheet {
namespace {

using encoder::OrderedAtom;
using SourcePair = std::pair<std::string_view, std::string_view>;

bool is_animation(std::string_view property) { return property == "animation" || property == "animation-name"; }

// Utilities are noted from the atoms as passed in, before expansion. Of the grouped rules only the
// declarations are read; the scope "&" is there because grouping takes a list of scopes.
void collect_atom_requirements(RequirementCollector& collector, std::span<const OrderedAtom> atoms, bool important) {
  const WriterContext& context = collector.context();
  for (const OrderedAtom& a : atoms) collector.record_utility(a.property);
  std::vector<OrderedAtom> expanded = expand_atoms(context, atoms);
  RuleScope seed = seed_scope("&");
  for (const RuleRecord& record :
       group_atom_rules(context, std::span<const RuleScope>(&seed, 1), expanded, important)) {
    for (const PendingDeclaration& d : record.declarations) {
      std::vector<SourcePair> pairs;
      // order serves as an index into expanded. The source value is attached only if sub_order
      // also agrees with that atom; otherwise the declaration is recorded without pairs and only
      // its own value is searched.
      if (d.order < expanded.size() && expanded[d.order].secondary_order == d.sub_order) {
        const OrderedAtom& source = expanded[d.order];
        if (auto text = atom_value_text(source.value)) pairs.emplace_back(source.property, *text);
      }
      collector.record_atom_declaration(d.property, d.value, pairs);
    }
  }
}

// Handles each key by the first reading that fits: composition, plain value, condition or
// selector, conditional value, known property, and last a nested style. The order matters because
// a branch that fits ends the work on that key. depth is shared by reference through the
// recursion, and exceeding the limit ends that branch silently.
void style_requirements(RequirementCollector& collector, const Json& style, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded() || !style.is_object()) return;
  const WriterContext& context = collector.context();
  for (const auto& [key, value] : style.items()) {
    collector.record_utility(key);
    std::vector<std::string_view> leaves;
    collect_json_strings(value, leaves);
    if (is_composition_key(key)) {
      // The leaves are composition names, not CSS text, so they are not scanned for tokens here;
      // close() expands them later.
      for (std::string_view leaf : leaves) collector.record_composition(key, leaf);
      continue;
    }
    std::vector<SourcePair> pairs;
    for (std::string_view leaf : leaves) pairs.emplace_back(key, leaf);
    if (!value.is_object()) {
      // Scalars try the atom path first; arrays, and scalars that give no atoms, fall back to
      // value_declarations. If that yields nothing either, the raw strings are scanned so that
      // token references in them still count.
      if (!value.is_array()) {
        if (auto scalar = json_scalar_value(value)) {
          if (auto atoms = transform_atoms(context, key, *scalar)) {
            collect_atom_requirements(collector, *atoms, false);
            continue;
          }
        }
      }
      std::optional<std::vector<PendingDeclaration>> declarations = value_declarations(context, key, value);
      if (declarations && !declarations->empty()) {
        for (const PendingDeclaration& d : *declarations) collector.record_atom_declaration(d.property, d.value, pairs);
      } else {
        for (std::string_view leaf : leaves) collector.record_value(leaf);
      }
      continue;
    }
    if (context.resolve_condition(key) != nullptr || is_selector_text(key)) {
      style_requirements(collector, value, depth);
      continue;
    }
    std::vector<PendingDeclaration> base;
    ConditionalBlocks blocks;
    if (conditional_value_declarations(context, key, value, base, blocks)) {
      // pairs holds the leaves of the whole object, not just those behind this declaration. The
      // surplus has little effect, because a noted path is pushed only if the declaration uses
      // that token's variable.
      for (const PendingDeclaration& d : base) collector.record_atom_declaration(d.property, d.value, pairs);
      for (const auto& [condition, declarations] : blocks) {
        for (const PendingDeclaration& d : declarations) collector.record_atom_declaration(d.property, d.value, pairs);
      }
      continue;
    }
    if (utility::find_utility(context.registry, key) || is_css_property(key)) {
      for (std::string_view leaf : leaves) collector.record_value(leaf);
      continue;
    }
    style_requirements(collector, value, depth);
  }
}

// Conditions can wrap further maps, so they recurse. For other keys the value is taken as a style,
// which starts a depth count of its own.
void global_css_requirements(RequirementCollector& collector, const Json& map, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded() || !map.is_object()) return;
  for (const auto& [key, value] : map.items()) {
    if (collector.context().resolve_condition(key) != nullptr) {
      global_css_requirements(collector, value, depth);
    } else {
      record_style_requirements(collector, value);
    }
  }
}

std::string_view kind_label(RequirementKind kind) {
  switch (kind) {
    case RequirementKind::Token: return "token";
    case RequirementKind::Keyframe: return "keyframe";
    case RequirementKind::Composition: return "composition";
    case RequirementKind::Utility: return "utility";
  }
  return "token";
}

// source is set only for keyframes that the theme does not define. They get no row of their own,
// so what they need is listed under the label that led to them.
struct Pending {
  RequirementKind kind;
  std::string name;
  std::optional<std::string> source;
};

// Holds a reference to the context and a plain pointer to the keyframes, so both must outlive it.
// Rows are not deduplicated: a token needed by two sources, or by two atoms of one source, appears
// twice.
class ManifestBuilder {
 public:
  ManifestBuilder(const WriterContext& context, const KeyframeDefinitions* keyframes)
      : context_(context), keyframes_(keyframes) {}

  RequirementCollector collector() const { return RequirementCollector(context_, keyframes_); }

  void record(std::string_view source, std::vector<TypedRequirement> list) {
    const Json& configured = context_.config.theme.keyframes;
    for (TypedRequirement& r : list) {
      switch (r.kind) {
        case RequirementKind::Keyframe:
          // A theme keyframe gets a row here, and its own needs later appear under "via
          // keyframes." and its name. Others are still queued, so that the tokens in their stops
          // are not lost.
          if (configured.is_object() && configured.contains(r.name)) {
            append(r.name, source, "keyframe");
            work_.push_back(Pending{r.kind, std::move(r.name), std::nullopt});
          } else {
            work_.push_back(Pending{r.kind, std::move(r.name), std::string(source)});
          }
          break;
        case RequirementKind::Utility: append(r.name, source, "utility"); break;
        default:
          append(r.name, source, kind_label(r.kind));
          // append() copies the name, so it has to run before the name is moved into the queue.
          work_.push_back(Pending{r.kind, std::move(r.name), std::nullopt});
      }
    }
  }

  void append(std::string_view name, std::string_view source, std::string_view kind) {
    requirements_.push_back(CssRequirement{std::string(name), std::string(source), kind});
  }

  // Groups are labelled per recipe: source "recipes" and recipe "button" give "recipes.button".
  // with_rows also lists the recipe itself, once for each group rather than once overall. Atomic
  // entries have no group and keep the plain source.
  void record_recipes(std::string_view source, const EncodedRecipes& recipes, bool with_rows) {
    for (const auto* list : {&recipes.base, &recipes.variants, &recipes.compounds}) {
      for (const EncodedRecipeGroup& g : *list) {
        std::string label = std::string(source) + "." + g.recipe;
        if (with_rows) append(g.recipe, label, "recipe");
        RequirementCollector c = collector();
        for (const OrderedAtom& a : g.entries) {
          c.record_utility(a.property);
          // The declarations below yield only tokens and keyframes, so compositions have to be
          // taken from the entries.
          if (is_composition_key(a.property)) {
            if (auto text = atom_value_text(a.value)) c.record_composition(a.property, *text);
          }
        }
        std::vector<RuleScope> targets = class_rule_targets(context_, g.class_name, g.conditions);
        std::vector<OrderedAtom> expanded = expand_atoms(context_, g.entries);
        for (const RuleRecord& r : group_atom_rules(context_, targets, expanded, false)) {
          for (const PendingDeclaration& d : r.declarations) c.record_declaration(d.property, d.value);
        }
        record(label, c.take());
      }
    }
    for (const encoder::Atom& a : recipes.atomic) {
      RequirementCollector c = collector();
      record_atom_requirements(c, a);
      record(source, c.take());
    }
  }

  // Works the queue last in, first out, while record() adds to it. A pair of kind and name is
  // expanded only once, which ends cycles such as two tokens that refer to each other. A second
  // source of the same token still has its own row, but the token's dependencies are not repeated.
  void close() {
    while (!work_.empty()) {
      Pending p = std::move(work_.back());
      work_.pop_back();
      if (!processed_.emplace(static_cast<uint8_t>(p.kind), p.name).second) continue;
      std::string source =
          p.source ? *p.source : "via " + (p.kind == RequirementKind::Keyframe ? "keyframes." + p.name : p.name);
      record(source, expand(p));
    }
  }

  std::vector<CssRequirement> take() { return std::move(requirements_); }

 private:
  // Goes one step only; deeper levels follow when close() takes up the results. A token, keyframe
  // or composition that cannot be found gives an empty list.
  std::vector<TypedRequirement> expand(const Pending& p) {
    RequirementCollector c = collector();
    switch (p.kind) {
      case RequirementKind::Token: {
        const tokens::DesignTokenDictionary* dictionary = context_.tokens;
        const tokens::DesignToken* token = dictionary ? dictionary->token_at_path(p.name) : nullptr;
        if (token == nullptr) break;
        std::vector<const tokens::DesignToken*> variants{token};
        for (const tokens::ConditionalVariant& v : dictionary->conditional_variants(p.name)) {
          variants.push_back(&dictionary->tokens()[v.index]);
        }
        bool animations = token->category.is(tokens::TokenCategoryId::kAnimations);
        for (const tokens::DesignToken* t : variants) {
          std::string_view raw = t->raw_value ? t->raw_value->view() : t->value.view();
          // Must precede the calls below, which match the paths noted from the raw value against
          // the variables in the final one and then forget them.
          c.collect_value_token_paths(raw);
          if (animations) {
            // Passing the value as an "animation" declaration makes record_declaration look for
            // keyframe names in it.
            c.record_declaration("animation", t->value.view());
          } else {
            c.record_value(t->value.view());
          }
        }
        std::vector<TypedRequirement> out = c.take();
        // A token that turns up in its own values would otherwise get a row saying it is needed
        // via itself.
        std::erase_if(out,
                      [&](const TypedRequirement& r) { return r.kind == RequirementKind::Token && r.name == p.name; });
        return out;
      }
      case RequirementKind::Keyframe: {
        const Json* stops = keyframes_ ? keyframes_->find(p.name) : nullptr;
        if (stops == nullptr || !stops->is_object()) break;
        for (const auto& [stop, style] : stops->items()) record_style_requirements(c, style);
        break;
      }
      case RequirementKind::Composition: {
        // Undoes the name built by record_composition. For utility "x" and value "a.b" the name is
        // "xs.a.b": the first dot is at 2, the "s" at 1, so the key is "x" and the value "a.b". A
        // dot at 0 is ruled out before dot - 1 is used.
        size_t dot = p.name.find('.');
        if (dot == std::string::npos || dot == 0 || p.name[dot - 1] != 's') break;
        std::string key = p.name.substr(0, dot - 1);
        if (!is_composition_key(key)) break;
        encoder::AtomValue value = encoder::AtomValue::str(p.name.substr(dot + 1));
        if (auto atoms = composition_atoms(context_, key, value)) collect_atom_requirements(c, *atoms, false);
        break;
      }
      case RequirementKind::Utility: break;
    }
    return c.take();
  }

  const WriterContext& context_;
  const KeyframeDefinitions* keyframes_;
  std::vector<CssRequirement> requirements_;
  std::vector<Pending> work_;
  absl::flat_hash_set<std::pair<uint8_t, std::string>> processed_;
};

}  // namespace

// The kind is part of the key, so a token and a keyframe of the same name both stay. The list
// keeps the order of first sight.
void RequirementCollector::push(RequirementKind kind, std::string_view name) {
  if (seen_.emplace(static_cast<uint8_t>(kind), std::string(name)).second) {
    requirements_.push_back(TypedRequirement{kind, std::string(name)});
  }
}

// Remembers which token paths stand behind a CSS variable. Several paths can share one, so each
// variable keeps a list without duplicates; unknown paths and tokens without a variable are
// ignored.
void RequirementCollector::note_token_variable(std::string_view path) {
  if (context_.tokens == nullptr || path.empty()) return;
  const tokens::DesignToken* token = context_.tokens->token_at_path(path);
  if (token == nullptr) return;
  std::optional<std::string_view> variable = token_variable(*token);
  if (!variable) return;
  std::vector<std::string>& paths = variable_sources_[*variable];
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.emplace_back(path);
}

void RequirementCollector::collect_value_token_paths(std::string_view value) {
  for_each_token_path(value, [&](std::string_view path) { note_token_variable(path); });
}

// Paths noted for the current value win over the dictionary, whose lookup by var() reference gives
// at most one path.
std::vector<std::string> RequirementCollector::variable_token_names(std::string_view variable) const {
  if (auto it = variable_sources_.find(variable); it != variable_sources_.end()) return it->second;
  if (context_.tokens != nullptr) {
    std::string ref = "var(" + std::string(variable) + ")";
    if (const tokens::DesignToken* token = context_.tokens->token_by_var_ref(ref)) return {token->path.str()};
  }
  return {};
}

// Adds the paths written in the value to those a caller has already noted, gathers the variables
// the value uses and maps them back to token paths. The names are sorted before the push, so their
// order does not depend on how the set iterates.
void RequirementCollector::record_value(std::string_view value) {
  collect_value_token_paths(value);
  TextSet variables;
  collect_var_references(value, variables);
  track_token_references(value, context_.tokens, variables);
  std::vector<std::string> names;
  for (const std::string& v : variables) {
    for (std::string& n : variable_token_names(v)) names.push_back(std::move(n));
  }
  std::stable_sort(names.begin(), names.end());
  for (const std::string& n : names) push(RequirementKind::Token, n);
  // A path left here could wrongly name a token for a later value that uses the same variable.
  variable_sources_.clear();
}

// A word counts as a keyframe only when a definition of that name exists, which keeps out timing
// and easing keywords that no definition is named after.
void RequirementCollector::record_declaration(std::string_view property, std::string_view value) {
  record_value(value);
  if (!is_animation(property) || keyframes_ == nullptr) return;
  auto is_keyframe = [&](std::string_view word) { return keyframes_->find(word) != nullptr; };
  auto found = [&](std::string_view word) { push(RequirementKind::Keyframe, word); };
  // Fallbacks of var() are scanned; the variables themselves are not followed.
  scan_animation_value(value, is_keyframe, found, [](std::string_view, std::vector<std::string_view>&) {});
}

void RequirementCollector::record_atom_declaration(std::string_view property, std::string_view value,
                                                   std::span<const SourcePair> pairs) {
  // Resolving the source value notes its token paths, and record_declaration uses them up. The
  // order matters: noted later, they would be missing here and carry over to the next value.
  for (const auto& [utility_property, raw] : pairs) {
    auto resolved = utility::resolve_utility_value(context_.registry, utility_property,
                                                   literal::LiteralValue::string(std::string(raw)));
    if (!resolved) continue;
    for (const std::string& path : resolved->tokens) note_token_variable(path);
  }
  record_declaration(property, value);
}

void RequirementCollector::record_composition(std::string_view utility, std::string_view value) {
  // binary_search relies on utility_value_names returning the names in ascending order. A value
  // that is not among them is ignored.
  std::vector<std::string> names = utility::utility_value_names(context_.registry, utility);
  if (std::binary_search(names.begin(), names.end(), value)) {
    push(RequirementKind::Composition, std::string(utility) + "s." + std::string(value));
  }
}

// Looks the name up first, through its shorthand if those are enabled. Failing that, it compares
// the property with the hyphenated form of each configured key and pushes the key in its
// configured spelling. A property that matches neither is ignored.
void RequirementCollector::record_utility(std::string_view property) {
  const utility::UtilityRegistry& registry = context_.registry;
  std::string_view resolved = registry.shorthands_enabled ? utility::resolve_shorthand(registry, property) : property;
  if (utility::find_utility(registry, resolved)) return push(RequirementKind::Utility, resolved);
  for (const auto& [key, config] : context_.config.utilities) {
    if (hyphenate_property(key) == property) return push(RequirementKind::Utility, key);
  }
}

void record_atom_requirements(RequirementCollector& collector, const encoder::Atom& atom) {
  const WriterContext& context = collector.context();
  collector.record_utility(atom.property);
  std::optional<std::string_view> text = atom_value_text(atom.value);
  if (!text) return;
  SourcePair pair{atom.property, *text};
  // One such value can give several declarations, all traced back to the same source text. If it
  // cannot be split or gives no chains, it is handled like ordinary text.
  if (is_first_that_works(*text)) {
    if (auto args = split_first_that_works_args(*text)) {
      if (auto chains = first_that_works_declarations(context, atom.property, *args, atom.important)) {
        for (const PendingDeclaration& d : *chains) {
          collector.record_atom_declaration(d.property, d.value, std::span<const SourcePair>(&pair, 1));
        }
        return;
      }
    }
  }
  if (is_composition_key(atom.property)) return collector.record_composition(atom.property, *text);
  utility::UtilityResolution resolution = resolve_atom_utility(context, atom.property, *text, atom.value);
  if (!resolution.style.is_object()) return;
  bool nested = false;
  // A container cannot be written as one declaration, so a single one sends the whole style
  // through atom encoding and grouping. A flat style is turned into declarations directly.
  for (const literal::LiteralEntry& e : resolution.style.entries()) {
    nested = nested || e.value.is_container();
  }
  if (nested)
    return collect_atom_requirements(collector, encode_style_atoms(context, resolution.style), atom.important);
  for (const literal::LiteralEntry& e : resolution.style.entries()) {
    std::optional<std::string_view> raw;
    if (atom.value.is_num()) raw = atom.value.text();
    if (std::optional<std::string> css = literal_css_value(e.key, e.value, raw)) {
      collector.record_atom_declaration(hyphenate_property(e.key), *css, std::span<const SourcePair>(&pair, 1));
    }
  }
}

void record_style_requirements(RequirementCollector& collector, const Json& style) {
  uint32_t depth = 0;
  style_requirements(collector, style, depth);
}

void record_global_css_requirements(RequirementCollector& collector, const Json& global_css) {
  uint32_t depth = 0;
  global_css_requirements(collector, global_css, depth);
}

// inputs.config must not be null, while both recipe pointers may be. The context and the builder
// keep pointers to locals declared before them, so those locals have to stay alive until the rows
// are taken.
CssSourcesManifest css_sources_manifest(const StylesheetInputs& inputs) {
  const config::UserConfig& config = *inputs.config;
  CssSourcesManifest out;
  TokenDictionaryRef tokens = sheet_token_dictionary(config, inputs.token_dictionary, out.diagnostics);
  utility::UtilityRegistry registry = utility_registry_for_sheet(config, tokens);
  std::vector<encoder::Atom> static_atoms = expand_static_css(config, registry, tokens.get(), out.diagnostics);
  std::optional<KeyframeDefinitions> keyframes = merge_keyframes(config.theme.keyframes, inputs.keyframes);
  WriterContext context = build_writer_context(config, registry, inputs.utility_styles, tokens.get());
  ManifestBuilder builder(context, keyframes ? &*keyframes : nullptr);

  {
    RequirementCollector c = builder.collector();
    record_global_css_requirements(c, config.global_css);
    builder.record("globalCss", c.take());
  }
  if (config.global_vars.is_object()) {
    RequirementCollector c = builder.collector();
    for (const auto& [name, value] : config.global_vars.items()) {
      if (value.is_string()) c.record_declaration(name, value.get_ref<const std::string&>());
    }
    builder.record("globalVars", c.take());
  }
  auto record_atoms = [&](std::string_view source, std::span<const encoder::Atom> atoms) {
    for (const encoder::Atom& a : atoms) {
      RequirementCollector c = builder.collector();
      record_atom_requirements(c, a);
      builder.record(source, c.take());
    }
  };
  record_atoms("sources", inputs.atoms);
  record_atoms("staticCss.css", static_atoms);
  record_atoms("staticCss.patterns", inputs.static_pattern_atoms);
  if (inputs.recipes != nullptr) builder.record_recipes("recipes", *inputs.recipes, false);
  if (inputs.static_recipe_snapshot != nullptr) {
    builder.record_recipes("staticCss.recipes", *inputs.static_recipe_snapshot, true);
  }
  {
    RequirementCollector c = builder.collector();
    for (const std::string& ref : inputs.token_refs) c.record_value(ref);
    builder.record("sources", c.take());
  }
  for (const ViewTransitionEntry& vt : inputs.view_transitions) {
    for (const std::optional<Json>* part : {&vt.group, &vt.image_pair, &vt.old, &vt.new_}) {
      if (!*part) continue;
      RequirementCollector c = builder.collector();
      record_style_requirements(c, **part);
      builder.record("viewTransitions", c.take());
    }
  }
  if (config.static_css.is_object()) {
    if (auto patterns = config.static_css.find("patterns");
        patterns != config.static_css.end() && patterns->is_object()) {
      // Patterns are listed by name only; their atoms were recorded above under
      // "staticCss.patterns".
      for (const auto& [name, value] : patterns->items()) builder.append(name, "staticCss.patterns." + name, "pattern");
    }
  }
  if (tokens != nullptr) {
    if (std::optional<ThemeSelection> selection = static_css_theme_conditions(config)) {
      // Works in two passes. The first gathers the CSS variables that a selected theme declares
      // anew; the second lists the tokens whose own reference is one of those variables, with or
      // without a condition.
      TextSet theme_variables;
      for (const tokens::DesignToken& token : tokens->tokens()) {
        if (!token_declaration_name(token) || !token.condition) continue;
        if (tokens::token_flag(token, tokens::kExtIsNegative) || tokens::token_flag(token, tokens::kExtIsVirtual)) {
          continue;
        }
        std::string_view condition = token.condition->view();
        std::string_view first = condition.substr(0, condition.find(':'));
        if (!(first.size() >= 6 && first.starts_with("_theme"))) continue;
        if (tokens::is_theme_condition(condition) && !theme_condition_selected(&*selection, condition)) continue;
        theme_variables.emplace(*token_declaration_name(token));
      }
      std::vector<std::string> names;
      for (const tokens::DesignToken& token : tokens->tokens()) {
        std::optional<std::string_view> own = var_reference_name(token.var_ref.view());
        if (own && theme_variables.contains(*own)) names.push_back(token.path.str());
      }
      std::sort(names.begin(), names.end());
      // A token and its conditional variants can share a path, and unique only removes neighbours,
      // so the sort has to come first.
      names.erase(std::unique(names.begin(), names.end()), names.end());
      std::vector<TypedRequirement> list;
      for (std::string& n : names) list.push_back(TypedRequirement{RequirementKind::Token, std::move(n)});
      builder.record("staticCss.themes", std::move(list));
    }
  }
  builder.close();
  out.requirements = builder.take();
  // Taken last, since the expansion in close() still works with this context.
  for (Diagnostic& d : context.guard.take()) out.diagnostics.push_back(std::move(d));
  return out;
}

}  // namespace korvo::stylesheet
