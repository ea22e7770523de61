// The design system's front door to atoms: the static value of a style call,
// of a JSX element's props, of a recipe or of a pattern call brought into
// the shape the atom walk expects and encoded with the System's breakpoints
// and utilities; encoded styles turned into class names; the style-prop test
// and the wording of the diagnostics about styles.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/encoder/atom.h"
#include "lib/encoder/encode.h"
#include "lib/literal/literal_value.h"
#include "lib/recipes/recipe.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/text_map.h"
#include "lib/system/system.h"
#include "lib/utility/registry.h"
#include "lib/utility/resolution.h"

namespace korvo::system {

using encoder::AtomSink;
using literal::LiteralEntry;
using literal::LiteralValue;

// The walk's input made from the System: its breakpoints and utilities.
encoder::EncodeContext encode_context(const System& system, bool resolve_shorthands);

// A set-mode sink that knows the System's conditions without copying them;
// it must not outlive the System.
AtomSink system_sink(const System& system);

void encode_style(const System& system, AtomSink& sink, const LiteralValue& style, bool resolve_shorthands);
// Arrays and alternatives item by item (null and false skipped), anything
// else as one style.
void encode_style_list(const System& system, AtomSink& sink, const LiteralValue& value);
// The style props of one call or JSX element: `css` values and the props
// merged into one style (the css values win), `*Css` props each a style of
// their own; alternatives one by one.
void encode_props(const System& system, AtomSink& sink, const LiteralValue& props, bool resolve_shorthands);

// Null and false dropped, arrays flattened, anything else appended.
void collect_css_values(const LiteralValue& value, std::vector<LiteralValue>& css);

// Several style objects merged into one, as the runtime merges them: null
// values dropped first, so they replace nothing; none when fewer than two
// are given or one is not an object.
std::optional<LiteralValue> merge_styles(const System& system, std::span<const LiteralValue> styles);

// The style with its null values dropped at every depth (an object they
// leave empty stays, and still replaces a value when merged): the style
// itself when it holds none, else a copy made in `storage`.
const LiteralValue& without_null_leaves(const LiteralValue& style, std::optional<LiteralValue>& storage);

// Objects under the same key merge, recursively; anything else replaces the
// held value in its place; new keys go last.
void merge_style_entry(std::vector<LiteralEntry>& object, std::string_view key, LiteralValue value);

// merge_style_entry for many entries into one object: past a few keys it
// finds them through an index, so that a merge stays linear. Objects nested
// past the system's bound are replaced rather than merged.
class StyleMerger {
 public:
  explicit StyleMerger(std::vector<LiteralEntry>& object) : object_(object), depth_(&own_depth_) {}
  StyleMerger(std::vector<LiteralEntry>& object, uint32_t& depth) : object_(object), depth_(&depth) {}
  StyleMerger(const StyleMerger&) = delete;
  StyleMerger& operator=(const StyleMerger&) = delete;
  void add(std::string_view key, LiteralValue value);

 private:
  static constexpr size_t kLinearLimit = 16;
  std::optional<size_t> find(std::string_view key);

  std::vector<LiteralEntry>& object_;
  uint32_t own_depth_ = 0;
  uint32_t* depth_;
  TextMap<size_t> index_;
  bool indexed_ = false;
};

void encode_recipe_styles(const System& system, AtomSink& sink, const recipes::Recipe& recipe);
void encode_slot_recipe_styles(const System& system, AtomSink& sink, const recipes::SlotRecipe& recipe);

// The entries of `props` that are styles, without those named like one of
// `variants` (the selections of a recipe that came with them).
void encode_pattern_props(const System& system, AtomSink& sink, const LiteralValue& props,
                          std::span<const recipes::RecipeVariant> variants);
bool next_pattern_prop_entry(const System& system, const LiteralEntry& entry,
                             std::span<const recipes::RecipeVariant> variants);

// The class names of a pattern call; none when it is not static.
std::optional<std::vector<std::string>> encode_pattern_call(const System& system, std::string_view name,
                                                            const std::optional<LiteralValue>& args,
                                                            PatternTransformHost* host);

// Whether the top of a style holds `base`: the runtime's class naming reads
// such a style as `{ ...rest, ...base }`, where the encoder keeps both.
bool has_base_key(const LiteralValue& style);
// The style as the runtime names its classes: an object under a top-level
// `base` spread over the other keys (a null one dropped); none when `base`
// holds anything else.
std::optional<LiteralValue> spread_base_key(const LiteralValue& style);

// The class names of a style in atom order, read as the runtime reads it
// (spread_base_key); none when a property holds a property, nothing
// encodes, or a `base` meets a `css` key, which the runtime merges first.
std::optional<std::vector<std::string>> style_to_class_names(const System& system, const LiteralValue& style);
// The distinct atoms of a style, and the same atoms in atom order, as
// style_to_class_names names them.
struct StyleAtoms {
  encoder::AtomSet set;
  std::vector<const encoder::Atom*> ordered;  // into `set`
};
// False when the style is unusable for class names (a property holds a
// property) or encodes to nothing.
bool style_atoms(const System& system, const LiteralValue& style, StyleAtoms& out);
std::optional<std::string> atom_class_name(const System& system, const encoder::Atom& atom);

// resolveUtilityValue: a text that a style's leaf reads as a number (".5",
// "1.0 !important") is that number, so that the class named is the one the
// stylesheet writes.
std::optional<utility::ResolvedUtilityValue> resolve_style_value(const utility::UtilityRegistry& registry,
                                                                 std::string_view property, const LiteralValue& value);

// The value as text: a token's CSS text, "true"/"false", "null".
std::string atom_value_text(const encoder::AtomValue& value);
// The value as the utility writes it in CSS (unchanged without a registry,
// and when the utility leaves it as it is).
encoder::AtomValue resolve_atom_value(const utility::UtilityRegistry* registry, std::string_view property,
                                      const encoder::AtomValue& value);

inline constexpr std::string_view kTransformCallbackFailed = "transform_callback_failed";

// Adds "({kind} `{name}` with value `{value}`)" (or without the value) to
// the message of a failed transform callback; other diagnostics unchanged.
Diagnostic reword_transform_callback_failed(Diagnostic diagnostic, std::string_view kind, std::string_view name,
                                            std::optional<std::string_view> value);

// How JSX prop names are judged: every name a style prop, or the names the
// map holds as it says and the general test for the rest (an empty map: the
// general test for all).
struct StylePropPolicy {
  bool all = false;
  TextMap<bool> names;
};

// The general test: a custom property, a known CSS property, or a utility.
bool is_style_prop(const StylePropPolicy& policy, const System& system, std::string_view name);

// The warning text for a property that holds a property: it suggests the
// condition or selector that was probably meant.
std::string check_condition_or_selector(const System& system, const encoder::NestedKeyReport& report);

}  // namespace korvo::system
