// The steps that fill a System from a configuration, in their fixed order.
#include <algorithm>
#include <utility>

#include "lib/config/model_queries.h"
#include "lib/config/range_conditions.h"
#include "lib/system/condition_diagnostics.h"
#include "lib/system/extraction_settings.h"
#include "lib/system/pattern_source.h"
#include "lib/system/recipe_literal.h"
#include "lib/system/system.h"
#include "lib/tokens/from_config.h"
#include "lib/tracing/tracing.h"

namespace korvo::system {
namespace {

using literal::LiteralValue;

std::vector<std::string> collect_variant_names(const config::RecipeConfig& recipe) {
  std::vector<std::string> names;
  names.reserve(recipe.variants.size());
  for (const auto& [name, values] : recipe.variants) names.push_back(name);
  return names;
}

// Prepares the configured recipes of one kind in map order. The slot_recipe flag has to agree with
// Definition and parse, because it selects both the literal form and the way JSX names are
// collected. The first jsx matcher that fails to compile ends the whole list with its error; for a
// recipe named button the location passed along is theme.recipes.button.jsx.
template <class Definition, class Parse>
SystemOr<std::vector<PreparedRecipeOf<Definition>>> prepare_recipes(const config::SortedMap<config::RecipeConfig>& map,
                                                                    bool slot_recipe, std::string_view location,
                                                                    Parse parse) {
  std::vector<PreparedRecipeOf<Definition>> out;
  out.reserve(map.size());
  uint32_t position = 0;
  for (const auto& [name, recipe] : map) {
    PreparedRecipeOf<Definition> prepared;
    prepared.name = name;
    // An object always parses, so every configured recipe is kept.
    std::optional<Definition> parsed = parse(recipe_config_to_literal(recipe, slot_recipe));
    if (parsed) prepared.recipe = std::move(*parsed);
    // An explicit class name wins over the recipe's key, which serves only when none is
    // configured.
    prepared.class_name = recipe.class_name ? *recipe.class_name : name;
    prepared.jsx_names = slot_recipe ? collect_slot_recipe_jsx_names(name, recipe.jsx, recipe.slots)
                                     : collect_jsx_names(name, recipe.jsx);
    auto regexes = compile_regex_matchers(recipe.jsx, std::string(location) + "." + name + ".jsx");
    if (!regexes) return std::move(regexes).error();
    prepared.jsx_regexes = std::move(regexes).value();
    prepared.variant_names = collect_variant_names(recipe);
    prepared.position = position;
    // The counter stops once it equals kUnknownSlotPosition, so further recipes share that value
    // and the position never wraps round to zero.
    if (position != kUnknownSlotPosition) ++position;
    out.push_back(std::move(prepared));
  }
  return out;
}

// Appends the names not seen before and keeps first-come order. The list and the set belong
// together: passing the same pair to each call is what removes duplicates across several sources.
void push_unique(std::vector<std::string>& list, TextSet& seen, std::span<const std::string> names) {
  for (const std::string& name : names) {
    if (seen.insert(name).second) list.push_back(name);
  }
}

// A plain string is the class prefix itself, while the object form contributes only its
// class_name. With neither form present the result is empty, which the caller turns into an empty
// string.
std::optional<std::string> class_prefix_of(const config::PrefixConfig& prefix) {
  if (const auto* text = std::get_if<std::string>(&prefix)) return *text;
  if (const auto* options = std::get_if<config::PrefixOptions>(&prefix)) return options->class_name;
  return std::nullopt;
}

// A bare flag decides directly; the object form is read for its class_name member alone. An unset
// configuration means no hashing.
bool hashes_class_names(const config::HashConfig& hash) {
  if (const auto* flag = std::get_if<bool>(&hash)) return *flag;
  if (const auto* options = std::get_if<config::HashOptions>(&hash)) return options->class_name;
  return false;
}

// Each entry gets its own collection, so a diagnostic can name the exact style: an entry heading
// under textStyles is reported at theme.textStyles.heading. A group that is not an object is
// skipped.
void check_json_group(const Json& group, std::string_view name, const ConditionSet& known, Diagnostics& out) {
  if (!group.is_object()) return;
  for (auto it = group.begin(); it != group.end(); ++it) {
    UnknownConditions unknown;
    scan_json_style_conditions(it.value(), known, unknown);
    push_unknown_condition_diagnostics(out, known, "theme." + std::string(name) + "." + it.key(), std::move(unknown));
  }
}

// Looks for condition names missing from the known set in global CSS, the three theme style groups
// and both kinds of recipe. Findings are only appended to the diagnostics, so an unknown condition
// does not stop the build. The recipe lists must already carry their source texts, since these are
// dereferenced as the reported location.
void check_config_conditions(const config::UserConfig& config, const ConditionSet& known,
                             std::span<const SystemRecipe> recipes, std::span<const SystemSlotRecipe> slot_recipes,
                             Diagnostics& out) {
  if (config.global_css.is_object()) {
    for (auto it = config.global_css.begin(); it != config.global_css.end(); ++it) {
      UnknownConditions unknown;
      // The top-level key can be a condition as well as a selector, so it is checked along with
      // the styles below it.
      collect_unknown_condition(it.key(), known, unknown);
      scan_json_style_conditions(it.value(), known, unknown);
      push_unknown_condition_diagnostics(out, known, "globalCss[\"" + it.key() + "\"]", std::move(unknown));
    }
  }
  check_json_group(config.theme.text_styles, "textStyles", known, out);
  check_json_group(config.theme.layer_styles, "layerStyles", known, out);
  check_json_group(config.theme.animation_styles, "animationStyles", known, out);
  for (const SystemRecipe& entry : recipes) {
    const recipes::Recipe& recipe = entry.recipe;
    // One collection serves the base, the variants and the compound variants, so everything found
    // in a recipe is reported together under its single source.
    UnknownConditions unknown;
    if (recipe.base) scan_style_conditions(*recipe.base, known, unknown);
    for (const auto& [variant, values] : recipe.variants) {
      for (const auto& [value, style] : values) scan_style_conditions(style, known, unknown);
    }
    for (const auto& compound : recipe.compound_variants) scan_style_conditions(compound.css, known, unknown);
    push_unknown_condition_diagnostics(out, known, *entry.source, std::move(unknown));
  }
  for (const SystemSlotRecipe& entry : slot_recipes) {
    const recipes::SlotRecipe& recipe = entry.recipe;
    UnknownConditions unknown;
    // Slot styles are a list of name and style pairs, so each lookup walks the list and scans the
    // entries of the wanted slot. The loop below is driven by recipe.slots, which means styles
    // under a name that is not a declared slot are not scanned.
    auto scan_slot = [&](std::span<const recipes::SlotStyle> styles, const std::string& slot) {
      for (const auto& [name, style] : styles) {
        if (name == slot) scan_style_conditions(style, known, unknown);
      }
    };
    for (const std::string& slot : recipe.slots) {
      scan_slot(recipe.base, slot);
      for (const auto& [variant, values] : recipe.variants) {
        for (const auto& [value, styles] : values) scan_slot(styles, slot);
      }
      for (const auto& compound : recipe.compound_variants) scan_slot(compound.css, slot);
    }
    push_unknown_condition_diagnostics(out, known, *entry.source, std::move(unknown));
  }
}

// Builds the lists stored in the System from the prepared entries, which are read as const and
// stay usable. The source is the location plus the name, such as theme.recipes.button, held in a
// shared constant string so that copies of an entry can share it.
template <class Definition>
std::vector<SystemRecipeOf<Definition>> recipe_list(std::span<const PreparedRecipeOf<Definition>> prepared,
                                                    std::string_view location) {
  std::vector<SystemRecipeOf<Definition>> out;
  out.reserve(prepared.size());
  for (const auto& recipe : prepared) {
    out.push_back({std::make_shared<const std::string>(std::string(location) + "." + recipe.name), recipe.recipe,
                   recipe.position});
  }
  return out;
}

}  // namespace

// Builds the System in one pass, where later steps read what earlier ones produced. A failing step
// returns its error at once and the partly built state is dropped, while warnings gather in
// diagnostics and move into the System at the end. A null tokens pointer asks for a dictionary
// built from the configuration; a given one is used as it is.
SystemOr<System> system_from_config(const config::UserConfig& config,
                                    std::shared_ptr<const tokens::DesignTokenDictionary> tokens, SharedText fingerprint,
                                    Diagnostics diagnostics) {
  std::vector<PatternDefinition> patterns;
  std::vector<PreparedRecipe> prepared_recipes;
  std::vector<PreparedSlotRecipe> prepared_slot_recipes;
  std::vector<std::string> jsx_names;
  std::vector<std::string> breakpoint_names;
  utility::ConditionSet condition_names;
  // An empty factory name means styled. The resolved name is used both in the JSX name list and in
  // the extraction settings, so the two agree.
  const std::string jsx_factory = config.jsx_factory.empty() ? std::string("styled") : config.jsx_factory;
  {
    KORVO_SPAN(span, tracing::Level::Trace, "config", "config_entries");
    patterns.reserve(config.patterns.size());
    for (const auto& [name, pattern] : config.patterns) {
      auto definition = next_pattern_definition(name, pattern);
      if (!definition) return std::move(definition).error();
      // This only adds to the diagnostics; the pattern is kept and takes its place in the list
      // either way.
      if (pattern.codegen_source) push_pattern_source_diagnostic(diagnostics, name, *pattern.codegen_source);
      patterns.push_back(std::move(definition).value());
    }
    auto recipes = prepare_recipes<recipes::Recipe>(config.theme.recipes, false, "theme.recipes",
                                                    [](LiteralValue v) { return recipes::parse_recipe(std::move(v)); });
    if (!recipes) return std::move(recipes).error();
    prepared_recipes = std::move(recipes).value();
    auto slot_recipes =
        prepare_recipes<recipes::SlotRecipe>(config.theme.slot_recipes, true, "theme.slotRecipes",
                                             [](LiteralValue v) { return recipes::parse_slot_recipe(std::move(v)); });
    if (!slot_recipes) return std::move(slot_recipes).error();
    prepared_slot_recipes = std::move(slot_recipes).value();

    // Earlier sources fix the position of a shared name: the factory and Box, then patterns,
    // recipes and slot recipes. If a pattern lists Box and Stack, only Stack is appended.
    TextSet seen;
    const std::string head[] = {jsx_factory, "Box"};
    push_unique(jsx_names, seen, head);
    for (const PatternDefinition& pattern : patterns) push_unique(jsx_names, seen, pattern.jsx_element_names);
    for (const PreparedRecipe& recipe : prepared_recipes) push_unique(jsx_names, seen, recipe.jsx_names);
    for (const PreparedSlotRecipe& recipe : prepared_slot_recipes) push_unique(jsx_names, seen, recipe.jsx_names);

    breakpoint_names = config::sorted_condition_names(config.theme);
    condition_names = config::condition_name_set(config);
  }

  if (!tokens) {
    tokens::TokenBuildOutcome outcome = tokens::token_dictionary_from_config(config);
    // A dictionary that cannot be built ends the whole build, with only the message carried over
    // into the SystemError.
    if (outcome.error) return SystemError::invalid_token_config(outcome.error->message);
    tokens = std::move(outcome.dictionary);
    // The dictionary's own warnings would otherwise be lost with the outcome.
    diagnostics.insert(diagnostics.end(), std::make_move_iterator(outcome.diagnostics.begin()),
                       std::make_move_iterator(outcome.diagnostics.end()));
  }

  const std::string class_prefix = class_prefix_of(config.prefix).value_or(std::string());
  const bool hash_class_names = hashes_class_names(config.hash);
  utility::UtilityRegistry registry;
  {
    KORVO_SPAN(span, tracing::Level::Trace, "config", "config_utility");
    // The registry options take the dictionary, so this has to follow the token step, when tokens
    // has been filled in.
    registry = utility::build_utility_registry(config.utilities, utility::utility_registry_options(config, tokens));
    // The theme's composition utilities go into the same registry. They must be in place before
    // the extraction settings read it and before the test for an empty registry below.
    utility::register_composition_utilities(registry, config.theme);
  }

  System system;
  // The local set is spent after this move, so the steps below read system.condition_set instead.
  system.condition_set = std::move(condition_names);

  auto tag_rules = compile_jsx_match_tag_rules(config.jsx_match_tag);
  if (!tag_rules) return std::move(tag_rules).error();

  // Has to run while registry still holds its content, because the next step moves it into the
  // System. Designated initializers must keep the order in which the struct declares its members.
  system.extractor = build_extraction_settings(ExtractionSettingsInput{
      .config = config,
      .patterns = patterns,
      .recipes = prepared_recipes,
      .slot_recipes = prepared_slot_recipes,
      .jsx_names = jsx_names,
      .tag_rules = std::move(tag_rules).value(),
      .registry = registry,
      .conditions = system.condition_set,
      .tokens = tokens,
      .class_prefix = class_prefix,
      .jsx_factory = jsx_factory,
  });

  // One shorthand or one utility is enough to fill utility_registry. A registry with neither is
  // still kept, in empty_registry, rather than dropped.
  if (!registry.utilities.empty() || !registry.shorthands.empty()) {
    system.utility_registry = std::move(registry);
  } else {
    system.empty_registry = std::move(registry);
  }
  {
    KORVO_SPAN(span, tracing::Level::Trace, "config", "config_patterns");
    system.pattern_table = build_pattern_table(patterns);
  }
  {
    KORVO_SPAN(span, tracing::Level::Trace, "config", "config_recipes");
    // The separator comes from a registry owned by the System, so the move above must be done by
    // now.
    const std::string& separator = system.class_name_registry()->separator;
    // The breakpoint names are still needed here, which is why they move into the System only near
    // the end.
    const RecipeIndexContext context{system.condition_set, breakpoint_names, separator, system.utilities(),
                                     hash_class_names};
    system.recipe_index = build_recipe_index(prepared_recipes, prepared_slot_recipes, context, class_prefix);
  }
  system.recipe_list = recipe_list<recipes::Recipe>(prepared_recipes, "theme.recipes");
  system.slot_recipe_list = recipe_list<recipes::SlotRecipe>(prepared_slot_recipes, "theme.slotRecipes");

  // Needs the finished recipe lists for their sources, and must come before diagnostics is moved
  // away.
  check_config_conditions(config, system.condition_set, system.recipe_list, system.slot_recipe_list, diagnostics);

  system.class_prefix = class_prefix;
  if (config.theme.keyframes.is_object()) {
    for (auto it = config.theme.keyframes.begin(); it != config.theme.keyframes.end(); ++it) {
      // Only the names of the keyframes are stored here, not their steps.
      system.keyframe_names.insert(it.key());
    }
  }
  for (const auto& [name, value] : config.theme.view_transitions) {
    ViewTransitionRecord record = view_transition_name(name, value, class_prefix);
    // A transition for which none of the four parts was produced leaves no record.
    if (record.group || record.image_pair || record.old || record.new_) {
      system.view_transitions.emplace(name, std::move(record));
    }
  }
  for (const auto& [name, value] : config.theme.position_try) {
    // An entry that is not an object, or is an empty one such as {}, gets neither a generated name
    // nor a record.
    if (!value.is_object() || value.empty()) continue;
    system.position_try.emplace(name, PositionTryRecord{position_try_named(name, class_prefix), value});
  }
  system.breakpoint_names = std::move(breakpoint_names);
  system.fingerprint = std::move(fingerprint);
  // Moved only now, after the pattern, token and condition steps have added their findings.
  system.diagnostics = std::move(diagnostics);
  system.optimize = config.optimize;
  system.hash_class_names = hash_class_names;
  return system;
}

}  // namespace korvo::system
