// The sheet writer: the layer declaration and the five layers (reset, base, tokens,
// recipes, utilities) written in order into one writer, with the byte range of each
// layer, the diagnostics of the whole sheet and the output-pruning options.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/encoder/atom.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/text_map.h"
#include "lib/stylesheet/sheet_input.h"
#include "lib/stylesheet/writer.h"
#include "lib/utility/registry.h"

namespace korvo::stylesheet {

inline constexpr uint32_t kSheetMinify = 1u << 0;
inline constexpr uint32_t kSheetLayerDeclaration = 1u << 8;
inline constexpr uint32_t kSheetPolyfill = 1u << 16;

struct SheetInput {
  std::span<const encoder::Atom* const> atoms;  // file atoms, then static-CSS atoms
  const config::UserConfig* config = nullptr;
  const utility::UtilityRegistry* registry = nullptr;
  std::span<const std::string> token_references;
  const tokens::DesignTokenDictionary* tokens = nullptr;
  const EncodedRecipes* recipes = nullptr;
  const UtilityStyleMap* utility_styles = nullptr;
  std::span<const ViewTransitionEntry> view_transitions;
  std::span<const PositionTryEntry> position_try;
  std::span<const KeyframesEntry> file_keyframes;
  // `tokens` as shared; the rule cache keeps the dictionary it was filled with.
  TokenDictionaryRef token_dictionary;
  UtilityRuleCache* rule_cache = nullptr;
  size_t threads = 1;
  const AtomFileLookup* atom_file = nullptr;
};

SheetOutput write_sheet(const SheetInput& input, uint32_t flags);

// The configured layer names, indexed by CascadeLayer.
LayerNames configured_layer_names(const config::CascadeLayers& layers);

// Atoms without repeats, first occurrence kept, order otherwise unchanged.
std::vector<const encoder::Atom*> collect_unique_atoms(std::span<const encoder::Atom* const> atoms);

// Which themes static CSS asks for: none when `staticCss.themes` is no array; all
// of them for "*"; else the theme condition names of the named themes.
struct ThemeSelection {
  bool all = false;
  TextSet conditions;
};
std::optional<ThemeSelection> static_css_theme_conditions(const config::UserConfig& config);
bool theme_condition_selected(const ThemeSelection* selection, std::string_view condition);

// A plain globalVars value that shadows a utility's @property registration of a
// variable that the sheet reads.
Diagnostics global_var_utility_conflicts(const config::UserConfig& config, const TextSet* read);

}  // namespace korvo::stylesheet
