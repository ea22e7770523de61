// The records that the project store hands to stylesheet generation (atoms, encoded
// recipe usage, definitions found in source files, utility transform styles) and the
// options and results of the stylesheet entry points.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/hash/hash.h"
#include "lib/config/user_config.h"
#include "lib/encoder/atom.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/hashed_names.h"
#include "lib/stylesheet/layers.h"
#include "lib/system/usage_index.h"
#include "lib/tokens/dictionary.h"

namespace korvo::stylesheet {

// The recipe classes that source files (or static CSS) use, in the design
// system's sorted snapshot form.
using EncodedRecipeGroup = system::SnapshotRecipeGroup;
using EncodedRecipes = system::EncodedRecipeSnapshot;

inline bool recipes_empty(const EncodedRecipes& r) {
  return r.base.empty() && r.variants.empty() && r.compounds.empty() && r.atomic.empty();
}

// A registered utility transform's style for one (property, value): consulted before
// the registry resolves the value itself. The property is shorthand-resolved.
struct UtilityStyleKey {
  std::string property;
  encoder::AtomValue value;
  bool operator==(const UtilityStyleKey&) const = default;
  template <class H>
  friend H AbslHashValue(H h, const UtilityStyleKey& k) {
    return H::combine(std::move(h), k.property, static_cast<uint8_t>(k.value.kind()), k.value.text(), k.value.path(),
                      k.value.as_bool());
  }
};
using UtilityStyleMap = absl::flat_hash_map<UtilityStyleKey, literal::LiteralValue>;

using TokenDictionaryRef = std::shared_ptr<const tokens::DesignTokenDictionary>;

using AtomFileLookup = std::function<std::optional<std::string>(const encoder::Atom&)>;

class UtilityRuleCache;

// Everything one sheet is written from; borrowed for the duration of the call.
struct StylesheetInputs {
  const config::UserConfig* config = nullptr;
  std::span<const encoder::Atom> atoms;  // all files, in the project's order
  const EncodedRecipes* recipes = nullptr;
  std::span<const encoder::Atom> static_pattern_atoms;
  std::span<const std::string> token_refs;
  const UtilityStyleMap* utility_styles = nullptr;
  std::span<const ViewTransitionEntry> view_transitions;
  std::span<const PositionTryEntry> position_try;
  std::span<const KeyframesEntry> keyframes;  // written inline in source files
  TokenDictionaryRef token_dictionary;        // built here when absent
  const EncodedRecipes* static_recipe_snapshot = nullptr;
  // Kept by the caller from one build of the same sheet to the next.
  UtilityRuleCache* rule_cache = nullptr;
  size_t threads = 1;  // for the utility rules the cache lacks
  // The file that uses an atom, for the reports about it; may be empty.
  AtomFileLookup atom_file;
};

struct StylesheetOptions {
  std::optional<std::vector<CascadeLayer>> layers;
  bool minify = false;
  bool static_css = false;
  // No source map is produced, so the result never claims one.
  bool source_map = false;
  bool emit_layer_declaration = true;
  bool polyfill = false;
};

struct CssOutput {
  std::string css;
  LayerRanges layer_ranges;
  Diagnostics diagnostics;
  std::optional<std::string> source_map;  // stays absent until maps are produced
};

}  // namespace korvo::stylesheet
