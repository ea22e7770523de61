// A configuration and a style value, both any JSON text (split at the first
// NUL byte): compiling the design system must give a System or its error,
// and every operation on the System must give a result for any style,
// never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/config/config_reader.h"
#include "lib/shared/json.h"
#include "lib/system/inline_recipe.h"
#include "lib/system/recipe_usage.h"
#include "lib/system/static_css.h"
#include "lib/system/style_encoding.h"
#include "lib/system/system.h"
#include "lib/system/usage_index.h"

namespace {

using korvo::literal::LiteralValue;
namespace system = korvo::system;

// Uses the one style in each role an operation offers: plain style, recipe definition and recipe
// props. Most results are discarded, since finishing the call is what is being tested.
void exercise(const system::System& sys, const korvo::config::UserConfig& config, const LiteralValue& style) {
  system::AtomSink sink = system::system_sink(sys);
  system::encode_props(sys, sink, style, true);
  if (sink.nested_report) (void)system::check_condition_or_selector(sys, *sink.nested_report);
  (void)system::style_to_class_names(sys, style);
  (void)system::inline_recipe_call(sys, "cva", style, LiteralValue::object({}));
  (void)system::inline_recipe_call(sys, "sva", style, LiteralValue::object({}));
  (void)system::inline_recipe_class_map(sys, "cva", style, style);

  system::EncodedRecipes usage;
  usage.smart_compound = sys.optimize.smart_compound_variants;
  for (const system::SystemRecipe& recipe : sys.recipe_list) {
    const std::string_view name = *recipe.source;
    // The name after the last dot: "recipes.button" gives "button". Without a dot rfind returns
    // npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string_view short_name = name.substr(name.rfind('.') + 1);
    system::encode_recipe_call(sys, usage, short_name, style);
    (void)system::inline_recipe_by_name(sys, short_name, style, true);
  }
  for (const system::SystemSlotRecipe& recipe : sys.slot_recipe_list) {
    const std::string_view name = *recipe.source;
    const std::string_view short_name = name.substr(name.rfind('.') + 1);
    system::encode_recipe_call(sys, usage, short_name, style);
    (void)system::inline_slot_recipe_by_name(sys, short_name, style, true);
  }
  system::static_css_recipes(sys, usage, config);
  system::RecipeUsageIndex index;
  // The same usage is merged and later subtracted, so both directions run; the snapshot is taken
  // in between, while the index still holds it.
  system::merge_recipe_usage(index, usage);
  (void)system::encoded_recipe_snapshot_json(system::encoded_recipe_snapshot(index.merged));
  system::subtract_recipe_usage(index, usage);

  korvo::Diagnostics diagnostics;
  (void)system::static_css_patterns(sys, config, nullptr, diagnostics);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // JSON text cannot contain a raw NUL, so the separator cannot cut a valid configuration short.
  // With no NUL, split is npos and the whole input is the configuration.
  const size_t split = input.find('\0');
  auto parsed = korvo::parse_json(input.substr(0, split));
  if (!parsed.ok()) return 0;
  auto config = korvo::config::read_user_config(std::move(parsed).value());
  if (!config.ok()) return 0;
  auto compiled = system::compile_config(system::CompileConfigInput{*config, std::nullopt, nullptr});
  if (!compiled.ok()) {
    // A rejected configuration is a fine outcome, but its error must have text to show.
    if (compiled.error().display().empty()) __builtin_trap();
    return 0;
  }
  // The empty object stays in use when the style is absent or does not parse, so a good
  // configuration is still exercised.
  LiteralValue style = LiteralValue::object({});
  if (split != std::string_view::npos) {
    auto value = korvo::parse_json(input.substr(split + 1));
    if (value.ok()) style = korvo::literal::literal_from_json_value(*value);
  }
  exercise(*compiled, *config, style);
  return 0;
}
