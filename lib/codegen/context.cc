/*
 * Settles questions about the overlay and user config that several artifacts must answer alike, so
 * the fallbacks live in one place. Nothing is stored: each function reads its argument and returns
 * a new value, and helpers_source and class_prefix_json build on helpers_virtualized and
 * class_prefix.
 */
#include "lib/codegen/context.h"

#include "lib/shared/json.h"

namespace korvo::codegen {

bool css_virtualized(const CodegenContext& context) {
  return context.overlay != nullptr && context.overlay->virtualize_css && !context.overlay->css.empty();
}

// The flag alone is not enough: with virtualize_helpers on and helpers empty this is false, so
// helpers_source keeps the "../helpers" path.
bool helpers_virtualized(const CodegenContext& context) {
  return context.overlay != nullptr && context.overlay->virtualize_helpers && !context.overlay->helpers.empty();
}

std::string helpers_source(const CodegenContext& context) {
  return helpers_virtualized(context) ? context.overlay->helpers : std::string("../helpers");
}

bool known_jsx_framework(const config::UserConfig& config) {
  return config.jsx_framework && config.jsx_framework->kind != config::JsxFrameworkKind::kCustom;
}

std::string factory_name(const config::UserConfig& config) {
  return config.jsx_factory.empty() ? std::string("styled") : config.jsx_factory;
}

// A plain text prefix serves class names and custom properties alike, while PrefixOptions holds a
// value for each, so this can differ from css_var_prefix.
std::optional<std::string> class_prefix(const config::UserConfig& config) {
  if (const auto* text = std::get_if<std::string>(&config.prefix)) return *text;
  if (const auto* options = std::get_if<config::PrefixOptions>(&config.prefix)) return options->class_name;
  return std::nullopt;
}

std::string class_prefix_json(const config::UserConfig& config) {
  const std::optional<std::string> prefix = class_prefix(config);
  return prefix ? Json(*prefix).dump() : std::string("null");
}

std::string class_separator(const config::UserConfig& config) {
  return config.separator.empty() ? std::string("_") : config.separator;
}

// A plain bool switches class and custom-property hashing together; HashOptions switches them
// separately.
bool class_hashing(const config::UserConfig& config) {
  if (const bool* flag = std::get_if<bool>(&config.hash)) return *flag;
  if (const auto* options = std::get_if<config::HashOptions>(&config.hash)) return options->class_name;
  return false;
}

std::optional<std::string> css_var_prefix(const config::UserConfig& config) {
  if (const auto* text = std::get_if<std::string>(&config.prefix)) return *text;
  if (const auto* options = std::get_if<config::PrefixOptions>(&config.prefix)) return options->css_var;
  return std::nullopt;
}

bool css_var_hashing(const config::UserConfig& config) {
  if (const bool* flag = std::get_if<bool>(&config.hash)) return *flag;
  if (const auto* options = std::get_if<config::HashOptions>(&config.hash)) return options->css_var;
  return false;
}

}  // namespace korvo::codegen
