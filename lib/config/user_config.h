// The typed user configuration (`UserConfig` and its nested records) that the
// configuration reader builds from the configuration's JSON form. A
// default-constructed record holds exactly the defaults of an absent key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/config/condition_names.h"
#include "lib/config/ordered_map.h"
#include "lib/config/token_tree.h"

namespace korvo::config {

// The folder of the generated code when the configuration names none.
inline constexpr std::string_view kDefaultOutdir = "doduda-vezovi";

// Stands in the configuration for a JavaScript function. Only kind
// "js-callback" is acted on; the reader takes any kind.
struct CallbackRef {
  std::string kind;
  std::optional<std::string> id;
  bool operator==(const CallbackRef&) const = default;
};

struct ImportMap {
  std::vector<std::string> css;
  std::vector<std::string> recipe;
  std::vector<std::string> pattern;
  std::vector<std::string> jsx;
  std::vector<std::string> tokens;
  bool operator==(const ImportMap&) const = default;
};

struct JsxMatchTagRule {
  std::optional<JsxSpecifier> tag;
  std::optional<JsxSpecifier> from;
  std::optional<std::vector<std::string>> props;
  bool ignore = false;
  bool operator==(const JsxMatchTagRule&) const = default;
};

enum class JsxFrameworkKind : uint8_t { kReact, kSolid, kPreact, kVue, kCustom };

// `name` is the text as configured ("react" for kReact; any other text, the
// empty one included, is a custom framework).
struct JsxFramework {
  JsxFrameworkKind kind = JsxFrameworkKind::kCustom;
  std::string name;
  bool operator==(const JsxFramework&) const = default;
};

// The small enumerations read by name; the name tables are in declaration
// order and give the configuration's texts.
enum class OutExtension : uint8_t { kJs, kMjs, kTs };
inline constexpr std::array<std::string_view, 3> kOutExtensionNames = {"js", "mjs", "ts"};

enum class ValidationMode : uint8_t { kNone, kWarn, kError };
inline constexpr std::array<std::string_view, 3> kValidationModeNames = {"none", "warn", "error"};

enum class JsxStyleProps : uint8_t { kAll, kMinimal, kNone };
inline constexpr std::array<std::string_view, 3> kJsxStylePropsNames = {"all", "minimal", "none"};

enum class PreflightLevel : uint8_t { kParent, kElement };
inline constexpr std::array<std::string_view, 2> kPreflightLevelNames = {"parent", "element"};

inline std::string_view out_extension_name(OutExtension v) { return kOutExtensionNames[static_cast<size_t>(v)]; }
inline std::string_view validation_mode_name(ValidationMode v) { return kValidationModeNames[static_cast<size_t>(v)]; }
inline std::string_view jsx_style_props_name(JsxStyleProps v) { return kJsxStylePropsNames[static_cast<size_t>(v)]; }
inline std::string_view preflight_level_name(PreflightLevel v) { return kPreflightLevelNames[static_cast<size_t>(v)]; }

struct PrefixOptions {
  std::optional<std::string> class_name;
  std::optional<std::string> css_var;
  bool operator==(const PrefixOptions&) const = default;
};
// No prefix, one prefix for class names and custom properties, or one each.
using PrefixConfig = std::variant<std::monostate, std::string, PrefixOptions>;

struct HashOptions {
  bool css_var = false;
  bool class_name = false;
  bool operator==(const HashOptions&) const = default;
};
// Nothing hashed, one flag for both, or one flag each.
using HashConfig = std::variant<std::monostate, bool, HashOptions>;

struct PreflightOptions {
  std::optional<std::string> scope;
  std::optional<PreflightLevel> level;
  bool operator==(const PreflightOptions&) const = default;
};
using PreflightConfig = std::variant<bool, PreflightOptions>;

struct OptimizeConfig {
  bool remove_unused_tokens = false;
  bool remove_unused_keyframes = false;
  bool smart_compound_variants = false;
  bool treeshake_design_system = false;
  bool property_fallback = false;
  bool operator==(const OptimizeConfig&) const = default;
};

// The CSS names of the five cascade layers, in canonical order.
struct CascadeLayers {
  std::string reset = "reset";
  std::string base = "base";
  std::string tokens = "tokens";
  std::string recipes = "recipes";
  std::string utilities = "utilities";
  bool operator==(const CascadeLayers&) const = default;
};

// Every layer named after itself.
inline CascadeLayers default_cascade_layers() { return CascadeLayers{}; }
// The layers' own names, in the order reset, base, tokens, recipes, utilities.
inline constexpr std::array<std::string_view, 5> kDefaultLayerNames = {"reset", "base", "tokens", "recipes",
                                                                       "utilities"};

using StringOrStringArray = std::variant<std::string, std::vector<std::string>>;

struct UtilityConfig {
  std::optional<std::string> class_name;
  std::optional<std::string> layer;
  bool deprecated = false;
  std::optional<StringOrStringArray> shorthand;
  std::optional<UtilityValues> values;
  std::optional<CallbackRef> transform;
  std::optional<std::string> property;
  JsonMap extra;
  bool operator==(const UtilityConfig&) const = default;
};

struct PatternPropertyConfig {
  std::optional<std::string> type;
  std::optional<Json> value;
  std::optional<std::string> property;
  std::optional<std::string> description;
  JsonMap extra;
  bool operator==(const PatternPropertyConfig&) const = default;
};

struct PatternConfig {
  std::optional<std::string> jsx_name;
  std::vector<JsxSpecifier> jsx;
  SortedMap<PatternPropertyConfig> properties;
  std::optional<Json> default_values;
  std::optional<CallbackRef> transform;
  std::optional<std::string> codegen_source;
  bool strict = false;
  std::vector<std::string> blocklist;
  std::optional<Deprecated> deprecated;
  JsonMap extra;
  bool operator==(const PatternConfig&) const = default;
};

// The selected value of one variant: a text, a number, a flag or a list.
struct VariantSelection {
  std::variant<std::string, double, bool, std::vector<VariantSelection>> value;
  bool operator==(const VariantSelection&) const = default;
};

struct CompoundVariantConfig {
  Json css;
  std::optional<std::string> class_name;
  // Every other key of the entry: variant name -> selection.
  SortedMap<VariantSelection> selections;
  bool operator==(const CompoundVariantConfig&) const = default;
};

// A recipe or a slot recipe; style objects are kept as JSON.
struct RecipeConfig {
  std::optional<std::string> class_name;
  std::vector<JsxSpecifier> jsx;
  std::vector<std::string> slots;
  std::optional<Json> base;
  // Variant name -> value name -> style, both in the configuration's order.
  OrderedMap<JsonMap> variants;
  SortedMap<VariantSelection> default_variants;
  std::vector<CompoundVariantConfig> compound_variants;
  std::optional<Deprecated> deprecated;
  Json static_css;
  JsonMap extra;
  bool operator==(const RecipeConfig&) const = default;
};

struct ColorPaletteOptions {
  // Unset and false differ: unset (like true) leaves palettes on.
  std::optional<bool> enabled;
  std::vector<std::string> include;
  std::vector<std::string> exclude;
  bool operator==(const ColorPaletteOptions&) const = default;
};

struct Theme {
  SortedMap<std::string> breakpoints;
  SortedMap<std::string> containers;
  std::vector<std::string> container_names;
  // Derived while reading, never read from JSON: condition name -> "@media ..."
  // for every breakpoint range, and "@{container}/{range}" -> "@container ...".
  BreakpointConditions breakpoint_conditions;
  SortedMap<std::string> container_query_conditions;
  Json keyframes;
  Tokens tokens;
  SemanticTokens semantic_tokens;
  Json text_styles;
  Json layer_styles;
  Json animation_styles;
  SortedMap<Json> view_transitions;
  SortedMap<Json> position_try;
  SortedMap<RecipeConfig> recipes;
  SortedMap<RecipeConfig> slot_recipes;
  ColorPaletteOptions color_palette;
  bool operator==(const Theme&) const = default;
};

struct ThemeVariant {
  Tokens tokens;
  SemanticTokens semantic_tokens;
  bool operator==(const ThemeVariant&) const = default;
};

struct UserConfig {
  std::string cwd;
  std::string outdir{kDefaultOutdir};
  std::vector<std::string> include;
  std::vector<std::string> exclude;
  std::optional<ImportMap> import_map;
  std::optional<std::string> design_system;
  std::optional<JsxFramework> jsx_framework;
  std::string jsx_factory = "styled";
  std::optional<JsxStyleProps> jsx_style_props;
  std::vector<JsxMatchTagRule> jsx_match_tag;
  Theme theme;
  SortedMap<ConditionQuery> conditions;
  SortedMap<UtilityConfig> utilities;
  SortedMap<std::string> utility_global_vars;
  SortedMap<PatternConfig> patterns;
  PrefixConfig prefix;
  HashConfig hash;
  bool shorthands = true;
  std::string separator = "_";
  Json static_css;
  Json global_css;
  Json global_vars;
  std::string css_var_root = ":where(:root, :host)";
  Json global_fontface;
  SortedMap<ThemeVariant> themes;
  CascadeLayers layers;
  PreflightConfig preflight = false;
  OptimizeConfig optimize;
  OutExtension out_extension = OutExtension::kJs;
  bool force_import_extension = false;
  bool strict_tokens = false;
  bool strict_property_values = false;
  ValidationMode validation = ValidationMode::kWarn;
  // Every top-level key that names no field, in the object's order, unchanged.
  JsonMap extra;
  bool operator==(const UserConfig&) const = default;
};

}  // namespace korvo::config
