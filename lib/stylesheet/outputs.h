// The entry points of stylesheet generation: the whole sheet (`emit_css`), the
// keyframes-only CSS, each theme's token CSS and the split file set, with the front
// they share (layer-name check, token dictionary, utility registry, static CSS).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "lib/config/user_config.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/text_map.h"
#include "lib/shared/unique_names.h"
#include "lib/stylesheet/sheet_input.h"
#include "lib/utility/registry.h"

namespace korvo::stylesheet {

CssOutput emit_css(const StylesheetInputs& inputs, const StylesheetOptions& options);
CssOutput emit_keyframe_css(const StylesheetInputs& inputs, const StylesheetOptions& options);

// One `layer_name_collision` warning per name that several layers share.
void validate_layer_names(const config::CascadeLayers& layers, Diagnostics& diagnostics);
// The given dictionary, else one built from the configuration (none when that fails,
// with a `token_dictionary_build_failed` error).
TokenDictionaryRef sheet_token_dictionary(const config::UserConfig& config, TokenDictionaryRef given,
                                          Diagnostics& diagnostics);
utility::UtilityRegistry utility_registry_for_sheet(const config::UserConfig& config, TokenDictionaryRef tokens);
// Whether the configuration asks for static CSS at all.
bool uses_static_css(const config::UserConfig& config);

struct ThemeCss {
  std::string name;
  std::string css;  // empty when the theme changes no variable
};
// Per configured theme (by name): its token variables under its theme selector.
std::vector<ThemeCss> write_theme_css(const config::UserConfig& config, const tokens::DesignTokenDictionary* tokens,
                                      bool minify);

struct CssFile {
  std::string path;  // relative, "/" separated
  std::string css;
};
struct SplitCssOutput {
  std::vector<CssFile> files;
  Diagnostics diagnostics;
};
// The sheet as "styles.css" with the layer, recipe and theme files it imports.
SplitCssOutput split_css(const StylesheetInputs& inputs, const StylesheetOptions& options);

}  // namespace korvo::stylesheet
