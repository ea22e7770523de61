// Colour palettes: families of colour tokens whose keys begin alike (red.500,
// red.600), the virtual colors.colorPalette.* tokens that stand for one palette
// at a time, and the map from each palette's virtual variables to its shades.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <map>
#include "absl/container/flat_hash_set.h"
#include "lib/config/user_config.h"
#include "lib/tokens/token.h"

namespace korvo::tokens {

// Palette name -> (virtual CSS variable name -> the source token's var()).
// Sorted, so that whatever writes them out does so in one order.
using ColorPaletteVars = std::map<std::string, std::string, std::less<>>;
using ColorPalettes = std::map<std::string, ColorPaletteVars, std::less<>>;

// Appends the virtual palette tokens, sets "colorPalette" on their sources and
// gives the palettes; none when no palette was made.
std::optional<ColorPalettes> build_color_palettes(std::vector<DesignToken>& tokens,
                                                  const config::ColorPaletteOptions& options,
                                                  const TokenBuildContext& context);

// Removes every name that is, or lies under (at a "."), a name the patterns match.
void filter_token_paths(absl::flat_hash_set<std::string_view>& names, const std::vector<std::string>& patterns);

// Whole-text wildcard match, byte by byte: "?" one byte, "*" any run.
bool matches_palette_pattern(std::string_view text, std::string_view pattern);

}  // namespace korvo::tokens
