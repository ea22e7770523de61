/*
 * Turns a whole user config, parsed as JSON, into a UserConfig. A record is described by a table
 * of keys, a field function that stores the value for a key's position in that table, and a
 * RecordDef that joins the two for read_record. read_user_config checks the depth, then starts at
 * kUserConfigDef; its field function calls the readers of nested records, which work the same way
 * down to single strings and booleans. Keys a table does not name are kept as extra data, read in
 * a second step or dropped, depending on the reader. Values are often moved out on the way, so
 * each is meant to be read once.
 */
#include "lib/config/config_reader.h"

#include <array>
#include <utility>

#include "lib/config/range_conditions.h"
#include "lib/config/read_rules.h"
#include "lib/config/token_reader.h"

namespace korvo::config {
namespace {

// Every reader below runs under read_user_config, which has checked the
// nesting depth of the whole value once, so none re-checks it.

Result<Json> json_value(Json& value) { return read_json_value(std::move(value)); }
// Hands the value over by move, as json_value does, so a field function must not read `v` again
// afterwards.
Result<std::optional<Json>> optional_json_value(Json& value) { return read_optional_json_value(std::move(value)); }

Result<std::vector<JsxSpecifier>> read_jsx_specifier_list(const Json& value) {
  return read_list(value, read_jsx_specifier);
}

// ---- Import map and JSX match rules.

constexpr FieldInfo kImportMapFields[] = {{"css"}, {"recipe", false, "recipes"}, {"pattern"}, {"jsx"}, {"tokens"}};
// `index` is the key's position in kImportMapFields, so 1 stands for "recipe". The default case
// serves the last key; a key appended to the table without a new case here would overwrite
// `tokens`.
Result<void> read_import_map_field(ImportMap& m, size_t index, Json& v) {
  switch (index) {
    case 0: return assign(m.css, read_string_list(v));
    case 1: return assign(m.recipe, read_string_list(v));
    case 2: return assign(m.pattern, read_string_list(v));
    case 3: return assign(m.jsx, read_string_list(v));
    default: return assign(m.tokens, read_string_list(v));
  }
}
constexpr RecordDef<ImportMap, Json> kImportMapDef{"ImportMap", kImportMapFields, read_import_map_field,
                                                   SequenceForm::kArray};

Result<std::optional<ImportMap>> read_import_map(Json& value) {
  return read_optional(value, [](Json& v) { return read_record_as(v, kImportMapDef); });
}

constexpr FieldInfo kJsxMatchTagRuleFields[] = {{"tag"}, {"from"}, {"props"}, {"ignore"}};
// The two specifiers and the prop list are optional, so a rule can tell "not given" from a given
// value; `ignore` is a plain bool and cannot.
Result<void> read_jsx_match_tag_rule_field(JsxMatchTagRule& r, size_t index, Json& v) {
  switch (index) {
    case 0: return assign(r.tag, read_optional(v, read_jsx_specifier));
    case 1: return assign(r.from, read_optional(v, read_jsx_specifier));
    case 2: return assign(r.props, read_optional(v, read_string_list));
    default: return assign(r.ignore, read_bool(v));
  }
}
constexpr RecordDef<JsxMatchTagRule, Json> kJsxMatchTagRuleDef{"JsxMatchTagRule", kJsxMatchTagRuleFields,
                                                               read_jsx_match_tag_rule_field, SequenceForm::kArray};

Result<std::vector<JsxMatchTagRule>> read_jsx_match_tag_rules(Json& value) {
  return read_list(value, [](Json& v) { return read_record_as(v, kJsxMatchTagRuleDef); });
}

// ---- Prefix, hash, preflight, optimize and cascade layers.

constexpr FieldInfo kPrefixOptionsFields[] = {{"className"}, {"cssVar"}};
// Index 0 is className here but cssVar in read_hash_options_field, because the two tables list the
// same keys in opposite order. Copying one function over the other would swap the settings.
Result<void> read_prefix_options_field(PrefixOptions& o, size_t index, const Json& v) {
  if (index == 0) return assign(o.class_name, read_optional_string(v));
  return assign(o.css_var, read_optional_string(v));
}
// The definition is over const Json because read_prefix_config gets a const value; the field
// function has to take const Json& to match. The hash and preflight options follow the same
// pattern.
constexpr RecordDef<PrefixOptions, const Json> kPrefixOptionsDef{"PrefixOptions", kPrefixOptionsFields,
                                                                 read_prefix_options_field, SequenceForm::kBuffered};

// The type of the value picks the form. Null gives the default, a string such as "pd" is taken
// whole, and anything else is tried as an options object such as {"className": "pd"}, with
// "PrefixConfig" passed along as the type's name.
Result<PrefixConfig> read_prefix_config(const Json& value) {
  if (value.is_null()) return PrefixConfig();
  if (value.is_string()) return PrefixConfig(value.get_ref<const std::string&>());
  return record_alternative<PrefixConfig>(value, kPrefixOptionsDef, "PrefixConfig");
}

constexpr FieldInfo kHashOptionsFields[] = {{"cssVar"}, {"className"}};
Result<void> read_hash_options_field(HashOptions& o, size_t index, const Json& v) {
  if (index == 0) return assign(o.css_var, read_bool(v));
  return assign(o.class_name, read_bool(v));
}
constexpr RecordDef<HashOptions, const Json> kHashOptionsDef{"HashOptions", kHashOptionsFields, read_hash_options_field,
                                                             SequenceForm::kBuffered};

// Same shape as read_prefix_config with a boolean as the short form: `true` is held as one bool,
// while {"cssVar": true} is read into HashOptions, where each setting has its own flag.
Result<HashConfig> read_hash_config(const Json& value) {
  if (value.is_null()) return HashConfig();
  if (value.is_boolean()) return HashConfig(value.get<bool>());
  return record_alternative<HashConfig>(value, kHashOptionsDef, "HashConfig");
}

Result<PreflightLevel> read_preflight_level(const Json& value) {
  return read_named<PreflightLevel>(value, kPreflightLevelNames);
}

constexpr FieldInfo kPreflightOptionsFields[] = {{"scope"}, {"level"}};
Result<void> read_preflight_options_field(PreflightOptions& o, size_t index, const Json& v) {
  if (index == 0) return assign(o.scope, read_optional_string(v));
  return assign(o.level, read_optional(v, read_preflight_level));
}
constexpr RecordDef<PreflightOptions, const Json> kPreflightOptionsDef{
    "PreflightOptions", kPreflightOptionsFields, read_preflight_options_field, SequenceForm::kBuffered};

// Here only a boolean has a short form. Null has no case of its own, unlike in read_prefix_config
// and read_hash_config, and goes to record_alternative with the rest.
Result<PreflightConfig> read_preflight_config(const Json& value) {
  if (value.is_boolean()) return PreflightConfig(value.get<bool>());
  return record_alternative<PreflightConfig>(value, kPreflightOptionsDef, "PreflightConfig");
}

constexpr FieldInfo kOptimizeFields[] = {{"removeUnusedTokens"},
                                         {"removeUnusedKeyframes"},
                                         {"smartCompoundVariants"},
                                         {"treeshakeDesignSystem"},
                                         {"propertyFallback"}};
Result<void> read_optimize_field(OptimizeConfig& o, size_t index, Json& v) {
  // The pointers must stand in the order of kOptimizeFields: index 2 is "smartCompoundVariants"
  // and so sets smart_compound_variants. Nothing checks the order, and since all five are bools a
  // swap would compile. A sixth key needs a sixth pointer, or the lookup would run past the array.
  bool* fields[] = {&o.remove_unused_tokens, &o.remove_unused_keyframes, &o.smart_compound_variants,
                    &o.treeshake_design_system, &o.property_fallback};
  return assign(*fields[index], read_bool(v));
}
constexpr RecordDef<OptimizeConfig, Json> kOptimizeDef{"OptimizeConfig", kOptimizeFields, read_optimize_field};

// Only an object is read; any other value switches nothing on.
Result<OptimizeConfig> read_optimize_config(Json& value) {
  // This counts as success, so `"optimize": true` raises no error and yields the default options.
  if (!value.is_object()) return OptimizeConfig{};
  return read_record_as(value, kOptimizeDef);
}

constexpr FieldInfo kCascadeLayersFields[] = {{"reset"}, {"base"}, {"tokens"}, {"recipes"}, {"utilities"}};
Result<void> read_cascade_layers_field(CascadeLayers& l, size_t index, Json& v) {
  // Paired by position with kCascadeLayersFields, as in read_optimize_field; all five are strings,
  // so the compiler would not notice a wrong order.
  std::string* fields[] = {&l.reset, &l.base, &l.tokens, &l.recipes, &l.utilities};
  return assign(*fields[index], read_string(v));
}
constexpr RecordDef<CascadeLayers, Json> kCascadeLayersDef{"CascadeLayers", kCascadeLayersFields,
                                                           read_cascade_layers_field, SequenceForm::kArray};

// ---- Utilities and callback references.

Result<StringOrStringArray> read_string_or_string_array(const Json& value) {
  // The string form is tested first, so "px" stays a single string and does not become a list of
  // one; ["px", "py"] takes the list branch.
  if (value.is_string()) return StringOrStringArray(value.get_ref<const std::string&>());
  auto list = read_string_list(value);
  // The error from the list reader is dropped on purpose of form: a value that is neither a string
  // nor a string list is reported under the name of the whole type.
  if (list.ok()) return StringOrStringArray(std::move(list).value());
  return untagged("StringOrStringArray");
}

constexpr FieldInfo kCallbackRefFields[] = {{"kind", true}, {"id"}};
Result<void> read_callback_ref_field(CallbackRef& r, size_t index, Json& v) {
  if (index == 0) return assign(r.kind, read_string(v));
  return assign(r.id, read_optional_string(v));
}
constexpr RecordDef<CallbackRef, Json> kCallbackRefDef{"CallbackRef", kCallbackRefFields, read_callback_ref_field,
                                                       SequenceForm::kArray};

Result<std::optional<CallbackRef>> read_callback_ref(Json& value) {
  return read_optional(value, [](Json& v) { return read_record_as(v, kCallbackRefDef); });
}

// Reads a record that keeps its unknown keys, in the object's order.
template <class R>
Result<R> read_record_with_extra(Json& value, const RecordDef<R, Json>& def) {
  // `R out{}` starts every field at its default, so a key absent from the object leaves that
  // default in place.
  R out{};
  // Passing this list to read_record is what keeps the entries whose keys `def` does not name. The
  // second read in read_theme passes no list, and there such entries are dropped.
  Entries aside;
  KORVO_CONFIG_TRY(read_record(value, def, out, &aside));
  // The entries are moved into `extra`, so `aside` must not be used after this. R needs a member
  // of that name, which limits this helper to records that have one.
  out.extra = to_extra_map(std::move(aside));
  return out;
}

constexpr FieldInfo kUtilityFields[] = {{"className"}, {"layer"},     {"deprecated"}, {"shorthand"},
                                        {"values"},    {"transform"}, {"property"}};
Result<void> read_utility_field(UtilityConfig& u, size_t index, Json& v) {
  switch (index) {
    case 0: return assign(u.class_name, read_optional_string(v));
    case 1: return assign(u.layer, read_optional_string(v));
    case 2: return assign(u.deprecated, read_bool(v));
    case 3: return assign(u.shorthand, read_optional(v, read_string_or_string_array));
    // read_utility_values takes its argument by move, while read_optional calls its reader with a
    // reference; the lambda bridges the two.
    case 4: return assign(u.values, read_optional(v, [](Json& x) { return read_utility_values(std::move(x)); }));
    case 5: return assign(u.transform, read_callback_ref(v));
    default: return assign(u.property, read_optional_string(v));
  }
}
constexpr RecordDef<UtilityConfig, Json> kUtilityDef{"UtilityConfig", kUtilityFields, read_utility_field};

Result<UtilityConfig> read_utility_config(Json& value) { return read_record_with_extra(value, kUtilityDef); }

// ---- Patterns.

constexpr FieldInfo kPatternPropertyFields[] = {{"type"}, {"value"}, {"property"}, {"description"}};
Result<void> read_pattern_property_field(PatternPropertyConfig& p, size_t index, Json& v) {
  switch (index) {
    case 0: return assign(p.type, read_optional_string(v));
    case 1: return assign(p.value, optional_json_value(v));
    case 2: return assign(p.property, read_optional_string(v));
    default: return assign(p.description, read_optional_string(v));
  }
}
constexpr RecordDef<PatternPropertyConfig, Json> kPatternPropertyDef{"PatternPropertyConfig", kPatternPropertyFields,
                                                                     read_pattern_property_field};

Result<PatternPropertyConfig> read_pattern_property_config(Json& value) {
  return read_record_with_extra(value, kPatternPropertyDef);
}

constexpr FieldInfo kPatternFields[] = {{"jsxName"},       {"jsx"},    {"properties"}, {"defaultValues"}, {"transform"},
                                        {"codegenSource"}, {"strict"}, {"blocklist"},  {"deprecated"}};
// `deprecated` goes through read_deprecated_value here and in recipes, whereas a utility's is read
// as a plain bool, so the three cases are not interchangeable.
Result<void> read_pattern_field(PatternConfig& p, size_t index, Json& v) {
  switch (index) {
    case 0: return assign(p.jsx_name, read_optional_string(v));
    case 1: return assign(p.jsx, read_jsx_specifier_list(v));
    case 2: return assign(p.properties, read_sorted_map(v, read_pattern_property_config));
    case 3: return assign(p.default_values, optional_json_value(v));
    case 4: return assign(p.transform, read_callback_ref(v));
    case 5: return assign(p.codegen_source, read_optional_string(v));
    case 6: return assign(p.strict, read_bool(v));
    case 7: return assign(p.blocklist, read_string_list(v));
    default: return assign(p.deprecated, read_deprecated_value(v));
  }
}
constexpr RecordDef<PatternConfig, Json> kPatternDef{"PatternConfig", kPatternFields, read_pattern_field};

Result<PatternConfig> read_pattern_config(Json& value) { return read_record_with_extra(value, kPatternDef); }

// ---- Recipes.

Result<VariantSelection> read_variant_selection(const Json& value) {
  if (value.is_string()) return VariantSelection{value.get_ref<const std::string&>()};
  // Every JSON number becomes a double, so 2 and 2.0 give the same selection.
  if (value.is_number()) return VariantSelection{value.get<double>()};
  if (value.is_boolean()) return VariantSelection{value.get<bool>()};
  if (value.is_array()) {
    std::vector<VariantSelection> list;
    list.reserve(value.size());
    // Elements go through this same function, so lists may nest; the depth check in
    // read_user_config bounds the recursion. ["sm", 2, true] gives a list of a string, a double
    // and a bool.
    for (const Json& e : value) {
      auto selection = read_variant_selection(e);
      // One bad element fails the whole list: ["sm", null] is an error, since null and objects
      // match no branch. The element's error is replaced by one that names only the type.
      if (!selection.ok()) return untagged("VariantSelection");
      list.push_back(std::move(selection).value());
    }
    return VariantSelection{std::move(list)};
  }
  return untagged("VariantSelection");
}

constexpr FieldInfo kCompoundVariantFields[] = {{"css", true}, {"className"}};
Result<void> read_compound_variant_field(CompoundVariantConfig& c, size_t index, Json& v) {
  if (index == 0) return assign(c.css, json_value(v));
  return assign(c.class_name, read_optional_string(v));
}
constexpr RecordDef<CompoundVariantConfig, Json> kCompoundVariantDef{"CompoundVariantConfig", kCompoundVariantFields,
                                                                     read_compound_variant_field};

// Every key besides `css` and `className` selects a variant; the selections
// are read only once `css` is known to be there.
Result<CompoundVariantConfig> read_compound_variant(Json& value) {
  CompoundVariantConfig out;
  Entries selections;
  KORVO_CONFIG_TRY(read_record(value, kCompoundVariantDef, out, &selections));
  // From {"css": {...}, "className": "x", "size": "sm"} only "size" reaches this loop, and is
  // stored as the selection size = "sm". A mistyped "classname" would arrive here too and count as
  // a variant.
  for (auto& [name, v] : selections) {
    auto selection = read_variant_selection(v);
    if (!selection.ok()) return std::move(selection).error();
    // If a name comes up twice, the later selection replaces the earlier one.
    out.selections.insert_or_assign(std::move(name), std::move(selection).value());
  }
  return out;
}

// Reads the inner level of `variants`. For {"size": {"sm": {...}}} the outer map in
// read_recipe_field calls this for "size", and this keeps the styles of "sm" as JSON. Both levels
// use read_ordered_map, while `defaultVariants` uses a sorted map.
Result<JsonMap> read_variant_values(Json& value) { return read_ordered_map(value, json_value); }

constexpr FieldInfo kRecipeFields[] = {
    {"className"},        {"jsx"},        {"slots"},    {"base"}, {"variants"}, {"defaultVariants"},
    {"compoundVariants"}, {"deprecated"}, {"staticCss"}};
// `base` is optional JSON and `staticCss` plain JSON, so only the former has a separate state for
// no value.
Result<void> read_recipe_field(RecipeConfig& r, size_t index, Json& v) {
  switch (index) {
    case 0: return assign(r.class_name, read_optional_string(v));
    case 1: return assign(r.jsx, read_jsx_specifier_list(v));
    case 2: return assign(r.slots, read_string_list(v));
    case 3: return assign(r.base, optional_json_value(v));
    case 4: return assign(r.variants, read_ordered_map(v, read_variant_values));
    case 5: return assign(r.default_variants, read_sorted_map(v, read_variant_selection));
    case 6: return assign(r.compound_variants, read_list(v, read_compound_variant));
    case 7: return assign(r.deprecated, read_deprecated_value(v));
    default: return assign(r.static_css, json_value(v));
  }
}
constexpr RecordDef<RecipeConfig, Json> kRecipeDef{"RecipeConfig", kRecipeFields, read_recipe_field};

Result<RecipeConfig> read_recipe_config(Json& value) { return read_record_with_extra(value, kRecipeDef); }

// Serves both `recipes` and `slotRecipes` of a theme: the two share one record type, and `slots`
// is a field that either may carry.
Result<SortedMap<RecipeConfig>> read_recipe_config_map(Json& value) {
  return read_sorted_map(value, read_recipe_config);
}

// ---- Token categories.

constexpr std::array<FieldInfo, 23> category_fields() {
  std::array<FieldInfo, 23> out{};
  // Position i must name the category that for_each_category visits as number i, because
  // read_category_field finds the field by counting. The array is filled at compile time.
  for (size_t i = 0; i < out.size(); ++i) out[i].key = kTokenCategoryKeys[i];
  return out;
}
constexpr std::array<FieldInfo, 23> kCategoryFields = category_fields();

template <class V>
Result<void> read_category(TokenMap<V>& category, const Json& value) {
  // V comes from the category passed in, so each one is parsed with its own value type. The
  // unchecked reader is used because the depth of the whole config has been checked already.
  return assign(category, detail::read_token_map_unchecked<V>(value));
}

template <template <class> class W>
Result<void> read_category_field(TokenCategories<W>& record, size_t index, Json& value) {
  // The categories have different types, so no array of pointers can hold them as in
  // read_optimize_field; the fields are visited in turn instead. With index 2 the first two visits
  // only raise `i`, the third reads the value, and later visits do nothing.
  Result<void> result;
  size_t i = 0;
  for_each_category(record, [&](std::string_view, auto& category) {
    if (i++ == index) result = read_category(category, value);
  });
  return result;
}

// Both definitions share one key table and differ in the wrapper around each value, PlainValue or
// SemanticValue. A new category therefore shows up in both at once.
constexpr RecordDef<Tokens, Json> kTokensDef{"Tokens", kCategoryFields, read_category_field<PlainValue>};
constexpr RecordDef<SemanticTokens, Json> kSemanticTokensDef{"SemanticTokens", kCategoryFields,
                                                             read_category_field<SemanticValue>};

// Keys that name no category are further categories of strings or numbers,
// read after the named ones.
template <template <class> class W>
Result<TokenCategories<W>> read_token_categories(Json& value, const RecordDef<TokenCategories<W>, Json>& def) {
  TokenCategories<W> out;
  Entries further;
  // Named categories are stored during this call, and the entries left over go to `further`. An
  // error in a named category is thus met before any custom one is read.
  KORVO_CONFIG_TRY(read_record(value, def, out, &further));
  out.custom_categories.reserve(further.size());
  for (auto& [name, v] : further) {
    // A custom name has no value type of its own, so its tokens are all read as StringOrNumber,
    // inside the same wrapper W as the named categories.
    auto category = detail::read_token_map_unchecked<W<StringOrNumber>>(v);
    // `out` is local, so an error here discards the categories read so far and the caller gets no
    // partial result.
    if (!category.ok()) return std::move(category).error();
    out.custom_categories.insert_or_assign(std::move(name), std::move(category).value());
  }
  return out;
}

Result<Tokens> read_tokens_field(Json& value) { return read_token_categories(value, kTokensDef); }
Result<SemanticTokens> read_semantic_tokens_field(Json& value) {
  return read_token_categories(value, kSemanticTokensDef);
}

// ---- Theme and theme variants.

Result<SortedMap<Json>> read_json_value_map(Json& value) { return read_sorted_map(value, json_value); }

constexpr FieldInfo kColorPaletteFields[] = {{"enabled"}, {"include"}, {"exclude"}};
Result<void> read_color_palette_field(ColorPaletteOptions& c, size_t index, Json& v) {
  switch (index) {
    case 0: return assign(c.enabled, read_optional_bool(v));
    case 1: return assign(c.include, read_string_list(v));
    default: return assign(c.exclude, read_string_list(v));
  }
}
constexpr RecordDef<ColorPaletteOptions, Json> kColorPaletteDef{"ColorPaletteOptions", kColorPaletteFields,
                                                                read_color_palette_field, SequenceForm::kArray};

constexpr FieldInfo kThemeFields[] = {{"keyframes"},   {"tokens"},          {"semanticTokens"},  {"textStyles"},
                                      {"layerStyles"}, {"animationStyles"}, {"viewTransitions"}, {"positionTry"},
                                      {"recipes"},     {"slotRecipes"},     {"colorPalette"}};
// "breakpoints", "containers" and "containerNames" have no case here. They are missing from
// kThemeFields, so they land in the set-aside list that read_theme turns into a second object.
Result<void> read_theme_field(Theme& t, size_t index, Json& v) {
  switch (index) {
    case 0: return assign(t.keyframes, json_value(v));
    case 1: return assign(t.tokens, read_tokens_field(v));
    case 2: return assign(t.semantic_tokens, read_semantic_tokens_field(v));
    case 3: return assign(t.text_styles, json_value(v));
    case 4: return assign(t.layer_styles, json_value(v));
    case 5: return assign(t.animation_styles, json_value(v));
    case 6: return assign(t.view_transitions, read_json_value_map(v));
    case 7: return assign(t.position_try, read_json_value_map(v));
    case 8: return assign(t.recipes, read_recipe_config_map(v));
    case 9: return assign(t.slot_recipes, read_recipe_config_map(v));
    default: return assign(t.color_palette, read_record_as(v, kColorPaletteDef));
  }
}
constexpr RecordDef<Theme, Json> kThemeDef{"Theme", kThemeFields, read_theme_field};

// The breakpoint group stands beside the named keys but is read after them.
constexpr FieldInfo kThemeGroupFields[] = {{"breakpoints"}, {"containers"}, {"containerNames"}};
// Fills the same Theme as read_theme_field but counts within its own table: index 0 is
// `breakpoints` here and `keyframes` there.
Result<void> read_theme_group_field(Theme& t, size_t index, Json& v) {
  switch (index) {
    case 0: return assign(t.breakpoints, read_sorted_map(v, read_string));
    case 1: return assign(t.containers, read_sorted_map(v, read_string));
    default: return assign(t.container_names, read_string_list(v));
  }
}
constexpr RecordDef<Theme, Json> kThemeGroupDef{"Theme", kThemeGroupFields, read_theme_group_field};

Result<Theme> read_theme(Json& value) {
  Theme theme;
  Entries aside;
  KORVO_CONFIG_TRY(read_record(value, kThemeDef, theme, &aside));
  // The set-aside entries, in the order met, read as the group; keys that name
  // none of its fields are dropped unread.
  Json group = Json::object();
  // Keys and values are moved out, so `aside` is spent after this loop.
  for (auto& [key, v] : aside) json_push_member(group, std::move(key), std::move(v));
  KORVO_CONFIG_TRY(read_record(group, kThemeGroupDef, theme));

  // Derived from `breakpoints`, so it has to come after the second read; before it the map would
  // be empty and the conditions too. With sm and md in size order, the names sm, smDown, smOnly,
  // smToMd, md, mdDown and mdOnly are answered: 3*2 + 2*1/2 = 7.
  theme.breakpoint_conditions = BreakpointConditions(theme.breakpoints);
  // The empty name stands for containers queried without a name. This call and those in the loop
  // add to the same map, and need `containers` and `container_names` read first.
  container_conditions(theme.container_query_conditions, "", theme.containers);
  for (const auto& name : theme.container_names) {
    // An empty name would repeat the call above. For the names "" and "sidebar" the function runs
    // twice in total: once for no name and once for "sidebar".
    if (!name.empty()) container_conditions(theme.container_query_conditions, name, theme.containers);
  }
  return theme;
}

constexpr FieldInfo kThemeVariantFields[] = {{"tokens"}, {"semanticTokens"}};
// A variant can override tokens and semantic tokens only, through the same readers as the theme,
// so custom categories work in it as well.
Result<void> read_theme_variant_field(ThemeVariant& t, size_t index, Json& v) {
  if (index == 0) return assign(t.tokens, read_tokens_field(v));
  return assign(t.semantic_tokens, read_semantic_tokens_field(v));
}
constexpr RecordDef<ThemeVariant, Json> kThemeVariantDef{"ThemeVariant", kThemeVariantFields, read_theme_variant_field,
                                                         SequenceForm::kArray};

Result<ThemeVariant> read_theme_variant(Json& value) { return read_record_as(value, kThemeVariantDef); }

// ---- The top level.

Result<JsxFramework> read_jsx_framework(const Json& value) {
  auto name = read_string(value);
  if (!name.ok()) return std::move(name).error();
  static constexpr std::pair<std::string_view, JsxFrameworkKind> kKnown[] = {{"react", JsxFrameworkKind::kReact},
                                                                             {"solid", JsxFrameworkKind::kSolid},
                                                                             {"preact", JsxFrameworkKind::kPreact},
                                                                             {"vue", JsxFrameworkKind::kVue}};
  // Any string is accepted: the kind starts as custom and the text is kept whatever it is. "vue"
  // gives kVue, while "Vue" or "qwik" stays kCustom, since the comparison is exact.
  JsxFramework out{JsxFrameworkKind::kCustom, std::move(name).value()};
  // The known names differ from each other, so at most one matches and the loop needs no early
  // exit.
  for (const auto& [text, kind] : kKnown) {
    if (out.name == text) out.kind = kind;
  }
  return out;
}

// Positions run left to right, then down: "theme" opens the sixth row and so has index 5*2 = 10,
// which is its case in read_user_config_field. Inserting a key in the middle shifts every later
// case.
constexpr FieldInfo kUserConfigFields[] = {{"cwd"},           {"outdir"},
                                           {"include"},       {"exclude"},
                                           {"importMap"},     {"designSystem"},
                                           {"jsxFramework"},  {"jsxFactory"},
                                           {"jsxStyleProps"}, {"jsxMatchTag"},
                                           {"theme"},         {"conditions"},
                                           {"utilities"},     {"utilityGlobalVars"},
                                           {"patterns"},      {"prefix"},
                                           {"hash"},          {"shorthands"},
                                           {"separator"},     {"staticCss"},
                                           {"globalCss"},     {"globalVars"},
                                           {"cssVarRoot"},    {"globalFontface"},
                                           {"themes"},        {"layers"},
                                           {"preflight"},     {"optimize"},
                                           {"outExtension"},  {"forceImportExtension"},
                                           {"strictTokens"},  {"strictPropertyValues"},
                                           {"validation"}};
// Stops the build when a key is added or removed without updating this count, a reminder to visit
// the switch as well. Two keys that trade places go unnoticed.
static_assert(std::size(kUserConfigFields) == 33);

Result<void> read_user_config_field(UserConfig& c, size_t index, Json& v) {
  switch (index) {
    case 0: return assign(c.cwd, read_string(v));
    case 1: return assign(c.outdir, read_string(v));
    case 2: return assign(c.include, read_string_list(v));
    case 3: return assign(c.exclude, read_string_list(v));
    case 4: return assign(c.import_map, read_import_map(v));
    case 5: return assign(c.design_system, read_optional_string(v));
    case 6: return assign(c.jsx_framework, read_optional(v, read_jsx_framework));
    case 7: return assign(c.jsx_factory, read_string(v));
    case 8:
      return assign(c.jsx_style_props,
                    read_optional(v, [](const Json& x) { return read_named<JsxStyleProps>(x, kJsxStylePropsNames); }));
    case 9: return assign(c.jsx_match_tag, read_jsx_match_tag_rules(v));
    case 10: return assign(c.theme, read_theme(v));
    // The unchecked form again, as the depth was checked at the top.
    case 11: return assign(c.conditions, detail::read_condition_query_unchecked(v));
    case 12: return assign(c.utilities, read_sorted_map(v, read_utility_config));
    case 13: return assign(c.utility_global_vars, read_sorted_map(v, read_string));
    case 14: return assign(c.patterns, read_sorted_map(v, read_pattern_config));
    case 15: return assign(c.prefix, read_prefix_config(v));
    case 16: return assign(c.hash, read_hash_config(v));
    case 17: return assign(c.shorthands, read_bool(v));
    case 18: return assign(c.separator, read_string(v));
    // `staticCss`, `globalCss`, `globalVars` and `globalFontface` are held as JSON, so their inner
    // shape is not turned into typed records here.
    case 19: return assign(c.static_css, json_value(v));
    case 20: return assign(c.global_css, json_value(v));
    case 21: return assign(c.global_vars, json_value(v));
    case 22: return assign(c.css_var_root, read_string(v));
    case 23: return assign(c.global_fontface, json_value(v));
    case 24: return assign(c.themes, read_sorted_map(v, read_theme_variant));
    case 25: return assign(c.layers, read_record_as(v, kCascadeLayersDef));
    case 26: return assign(c.preflight, read_preflight_config(v));
    case 27: return assign(c.optimize, read_optimize_config(v));
    case 28: return assign(c.out_extension, read_named<OutExtension>(v, kOutExtensionNames));
    case 29: return assign(c.force_import_extension, read_bool(v));
    case 30: return assign(c.strict_tokens, read_bool(v));
    case 31: return assign(c.strict_property_values, read_bool(v));
    // Index 32, "validation", is the last key and falls to the default case; a key added after it
    // needs its own case, or it would be read as a validation mode.
    default: return assign(c.validation, read_named<ValidationMode>(v, kValidationModeNames));
  }
}
constexpr RecordDef<UserConfig, Json> kUserConfigDef{"UserConfig", kUserConfigFields, read_user_config_field};

}  // namespace

// Takes the config by value because the readers move strings and subtrees out of it. A caller that
// still needs its JSON must pass a copy.
Result<UserConfig> read_user_config(Json config) {
  // Must run first: the readers below recurse into nested values and rely on this one check to
  // bound how deep they go.
  KORVO_CONFIG_TRY(check_depth(config));
  // Top-level keys that kUserConfigFields does not name are no error; they end up in the config's
  // `extra`.
  return read_record_with_extra(config, kUserConfigDef);
}

}  // namespace korvo::config
