// Any JSON text as a theme (or as a whole configuration): the token
// dictionary must build, fail with its error, or give none; and every lookup
// on a built dictionary must answer, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/config/config_reader.h"
#include "lib/shared/json.h"
#include "lib/tokens/from_config.h"
#include "lib/tokens/token_names.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parsed = korvo::parse_json(std::string_view(reinterpret_cast<const char*>(data), size), 128);
  if (!parsed.ok()) return 0;
  korvo::Json json = std::move(parsed).value();
  // A bare token tree stands for both the tokens and the semantic tokens of
  // a theme with a dark variant.
  if (!json.is_object() || !json.contains("theme")) {
    korvo::Json theme = korvo::Json::object({{"tokens", json}, {"semanticTokens", json}});
    korvo::Json themes = korvo::Json::object({{"dark", korvo::Json::object({{"semanticTokens", json}})}});
    json = korvo::Json::object({{"theme", std::move(theme)}, {"themes", std::move(themes)}});
  }
  auto config = korvo::config::read_user_config(std::move(json));
  if (!config.ok()) return 0;
  const korvo::tokens::TokenBuildOutcome outcome = korvo::tokens::token_dictionary_from_config(*config);
  if (outcome.error && (outcome.error->message.empty() || outcome.dictionary)) __builtin_trap();
  if (!outcome.dictionary) return 0;
  const korvo::tokens::DesignTokenDictionary& d = *outcome.dictionary;
  for (const korvo::tokens::DesignToken& t : d.tokens()) {
    const std::string_view path = t.path.view();
    if (d.token_at_path(path) == nullptr) __builtin_trap();
    (void)d.token_var_or_value(path, std::nullopt);
    (void)d.token_var_following_negative(path, std::nullopt);
    (void)d.resolve_color_opacity_modifier(std::string(path) + "/50");
    (void)d.semantic_tokens_with_same_value(path);
    (void)d.parse_token_path_with_alpha(t.category, std::string(path) + " / x");
    if (t.condition) (void)d.token_variant_for_condition(path, t.condition->view());
  }
  (void)korvo::tokens::token_names_by_category(d);
  return 0;
}
