// One token record of the dictionary, how its names are formed from its place
// in the theme (dotted path, CSS custom property, var() reference), and the
// small per-token and per-text operations the build, assembly and queries share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/tokens/category.h"
#include "lib/tokens/shared_text.h"

namespace korvo::tokens {

// The extension keys the system writes and reads.
inline constexpr std::string_view kExtIsDefault = "isDefault";
inline constexpr std::string_view kExtIsNegative = "isNegative";
inline constexpr std::string_view kExtProp = "prop";
inline constexpr std::string_view kExtOriginalPath = "originalPath";
inline constexpr std::string_view kExtIsVirtual = "isVirtual";
inline constexpr std::string_view kExtColorPalette = "colorPalette";

struct TokenExtension {
  std::string key;
  SharedText value;
};

struct DesignToken {
  TokenCategory category = TokenCategoryId::kColors;
  SharedText path;
  SharedText value;
  // Empty for negative tokens, which have no variable of their own.
  SharedText var_ref;
  std::optional<SharedText> condition;
  // The value as written, set only when the build rewrote it (references) or
  // derived it (negative tokens).
  std::optional<SharedText> raw_value;
  std::optional<SharedText> description;
  std::optional<SharedText> deprecated_message;
  // In the order first set; empty when the token has no extensions at all.
  std::vector<TokenExtension> extensions;
  bool deprecated = false;
};

struct TokenBuildContext {
  std::optional<std::string> css_var_prefix;  // an empty text counts as absent
  size_t token_count = 0;
  bool hash_css_vars = false;

  std::optional<std::string_view> prefix() const {
    if (!css_var_prefix || css_var_prefix->empty()) return std::nullopt;
    return *css_var_prefix;
  }
};

struct JoinedTokenName {
  std::string path;  // segments joined with "."
  std::string name;  // segments joined with "-"
  bool had_default = false;
};

struct TokenMeta {
  std::optional<SharedText> description;
  std::optional<SharedText> deprecated_message;
  bool deprecated = false;
  bool is_default = false;
};

// Drops every "DEFAULT" segment; nothing inside a segment changes.
JoinedTokenName join_token_segments(std::span<const std::string_view> segments);

// "--" + optional prefix + "-" + the escaped dash name, or its to_hash letters
// when hashed (the prefix is then neither escaped nor hashed).
std::string token_css_var_name(std::string_view name, std::optional<std::string_view> prefix, bool hashed);
// "var(" + token_css_var_name(name, context's prefix and hashing) + ")".
std::string token_var_ref(std::string_view name, const TokenBuildContext& context);
// Upper-case ASCII letters become "-" + lower case; other ASCII punctuation,
// controls, DEL and U+0080 get a backslash; the rest is copied.
void escape_css_var_name(std::string_view text, std::string& out);

// Appends one record and counts it in the context. No duplicate check.
void push_token(std::vector<DesignToken>& tokens, TokenBuildContext& context, const JoinedTokenName& name,
                std::string_view value, const TokenCategory& category, std::optional<std::string_view> condition,
                const TokenMeta* meta);

// A token's path and variable made once, for the records of one semantic
// token, which all share them.
struct PreparedTokenName {
  SharedText path;
  SharedText var_ref;
};
PreparedTokenName prepare_token_name(const JoinedTokenName& name, const TokenBuildContext& context);
void push_prepared_token(std::vector<DesignToken>& tokens, TokenBuildContext& context, const PreparedTokenName& name,
                         SharedText value, const TokenCategory& category, std::optional<SharedText> condition,
                         const TokenMeta* meta);

// "colors.colorPalette" + "." + each segment after `palette_index`.
std::string color_palette_path(std::span<const std::string_view> segments, size_t palette_index);
std::string join_with_dots(std::span<const std::string_view> segments);
// The path cut at every ".", empty pieces kept; views into `path`.
std::vector<std::string_view> split_token_path(std::string_view path);
std::string percent_text(std::string_view text);

// ---- Extensions and value texts.

std::optional<std::string_view> token_extension(const DesignToken& token, std::string_view key);
// Whether the extension holds exactly "true".
bool token_flag(const DesignToken& token, std::string_view key);
void set_token_extension(DesignToken& token, std::string_view key, SharedText value);

// The form in which equal values compare equal: colours trimmed, ASCII
// lower-cased, short hex doubled; other categories trimmed, px/em to rem.
std::string normalize_token_value(const TokenCategory& category, std::string_view text);
// "color-mix(in oklab, " + colour + " " + percent + ", transparent)".
std::string color_mix_with_opacity(std::string_view colour, std::string_view percent);
// "_theme" + an upper-case letter, before the first ":".
bool is_theme_condition(std::string_view condition);

// A token's text in CSS: the value of a negative token, else its var().
std::string_view token_css_text(const DesignToken& token);

// The whole text is a decimal number ("+1.5e3", ".5", "5."), or inf,
// infinity or nan in any letter case. No white space.
std::optional<double> parse_number_text(std::string_view text);

}  // namespace korvo::tokens
