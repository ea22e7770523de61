// The one writer of the configuration's JSON form: `UserConfig` back to the
// insertion-ordered JSON value that the reader takes, member by member, so
// that reading the written form gives the same configuration again.
//
// Member writers add one key to the object under construction (a key already
// there keeps its place and takes the new value). Writers that walk nested
// configuration (conditions, token trees, semantic values, variant
// selections) fail only past the system's nesting bound, with "recursion
// limit exceeded"; a configuration that was read from JSON never gets there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/shared/json.h"
#include "lib/shared/result.h"

namespace korvo::config {

// The whole configuration: 33 members in declaration order (without
// `designSystem` when unset and `jsxMatchTag` when empty), then the keys the
// reader did not recognise, in their order.
Result<Json> serialize_user_config(const UserConfig& config);

// ---- Field writers by value shape. Absent optional values are written as
// null under their key; sorted maps come out in ascending byte order.

void serialize_str_field_json(Json& object, std::string_view key, const std::string& value);
void serialize_optional_str_json(Json& object, std::string_view key, const std::optional<std::string>& value);
void serialize_bool_field_json(Json& object, std::string_view key, bool value);
void serialize_optional_bool_json(Json& object, std::string_view key, const std::optional<bool>& value);
void serialize_string_list_json(Json& object, std::string_view key, const std::vector<std::string>& value);
void serialize_value_field_json(Json& object, std::string_view key, const Json& value);
void serialize_optional_value_json(Json& object, std::string_view key, const std::optional<Json>& value);
void serialize_string_map_field_json(Json& object, std::string_view key, const SortedMap<std::string>& value);
void serialize_json_map_field_json(Json& object, std::string_view key, const SortedMap<Json>& value);
Json serialize_json_map_json(const SortedMap<Json>& value);
// The extra members of a record, after its declared ones, in stored order.
void serialize_entry_list_json(Json& object, const JsonMap& extra);

// ---- Writers shared with the other JSON outputs of the system.

// `deprecated`: null, true or false, or the message.
void serialize_deprecated_field(Json& object, const std::optional<Deprecated>& value);
// A name as a string; a regular expression as {kind, source, flags}.
Json serialize_jsx_specifier(const JsxSpecifier& value);
// `jsx`: the specifiers in order.
void serialize_jsx_field(Json& object, const std::vector<JsxSpecifier>& value);
// "all", "minimal" or "none".
Json serialize_jsx_style_props(JsxStyleProps value);
// `jsxStyleProps`: the mode, or null.
void serialize_jsx_style_props(Json& object, const std::optional<JsxStyleProps>& value);
// `importMap`: null, or {css, recipe, pattern, jsx, tokens}.
void serialize_import_map_field(Json& object, const std::optional<ImportMap>& value);
// `kind`: the given text.
void serialize_kind_tag(Json& object, std::string_view kind);
// `transform`: null, or {kind, id}.
void serialize_callback_ref_json(Json& object, const std::optional<CallbackRef>& value);

// ---- Top-level records.

void serialize_jsx_framework_json(Json& object, const std::optional<JsxFramework>& value);
void serialize_jsx_match_json(Json& object, const std::vector<JsxMatchTagRule>& rules);
Result<void> serialize_theme_json(Json& object, const Theme& theme);
Result<void> serialize_conditions_json(Json& object, const SortedMap<ConditionQuery>& conditions);
Result<Json> serialize_condition_map_json(const SortedMap<ConditionQuery>& conditions);
void serialize_prefix_json(Json& object, const PrefixConfig& value);
void serialize_hash_json(Json& object, const HashConfig& value);
void serialize_cascade_layers_json(Json& object, const CascadeLayers& value);
void serialize_preflight_json(Json& object, const PreflightConfig& value);
void serialize_optimize_json(Json& object, const OptimizeConfig& value);
void serialize_out_extension_json(Json& object, OutExtension value);
void serialize_validation_json(Json& object, ValidationMode value);
void serialize_color_palette_json(Json& object, const ColorPaletteOptions& value);

// ---- Utilities, patterns and recipes.

void serialize_utilities_json(Json& object, const SortedMap<UtilityConfig>& utilities);
void serialize_patterns_json(Json& object, const SortedMap<PatternConfig>& patterns);
// Writes `key` (`recipes` or `slotRecipes`).
Result<void> serialize_recipes_json(Json& object, std::string_view key, const SortedMap<RecipeConfig>& recipes);
Result<void> serialize_compound_variants_json(Json& object, const std::vector<CompoundVariantConfig>& variants);
// A number as a floating-point JSON number (null when not finite).
Result<Json> serialize_variant_selection_json(const VariantSelection& value);

// ---- Token trees: every category always written, then the custom ones;
// every entry with all five members; numbers as floating-point JSON numbers.

Result<void> serialize_tokens_json(Json& object, const Tokens& tokens);
Result<void> serialize_semantic_tokens_json(Json& object, const SemanticTokens& tokens);
// `themes`: {tokens, semanticTokens} per theme, by name.
Result<void> serialize_themes_json(Json& object, const SortedMap<ThemeVariant>& themes);

}  // namespace korvo::config
