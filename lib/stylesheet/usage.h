// What a sheet uses before it is written: the token variables that its values read,
// the keyframes that its animations name and the custom properties it declares,
// found by building the same declarations that the rules will hold.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/encoder/atom.h"
#include "lib/shared/json.h"
#include "lib/shared/text_map.h"
#include "lib/stylesheet/context.h"
#include "lib/stylesheet/declarations.h"
#include "lib/stylesheet/sheet_input.h"

namespace korvo::stylesheet {

// Keyframe definitions by name, in order: the configuration's first, then those of
// the source files (a name already present keeps its place and takes the new stops).
class KeyframeDefinitions {
 public:
  void insert(std::string_view name, const Json* stops);
  bool empty() const { return entries_.empty(); }
  const Json* find(std::string_view name) const;
  const std::vector<std::pair<std::string_view, const Json*>>& entries() const { return entries_; }

 private:
  std::vector<std::pair<std::string_view, const Json*>> entries_;
  TextMap<size_t> index_;
};

// None when neither the configuration nor the files define keyframes.
std::optional<KeyframeDefinitions> merge_keyframes(const Json& configured, std::span<const KeyframesEntry> files);

struct SheetUsage {
  TextSet used_variables;
  TextSet used_keyframes;
  TextSet declared_properties;
  const tokens::DesignTokenDictionary* tokens = nullptr;
  const KeyframeDefinitions* keyframes = nullptr;  // keyframes are tracked only with these
};

// Marks what one declaration reads and declares; `property` as the sheet writes it
// (escaped), the form in which var() references name it.
void track_declaration(SheetUsage& usage, std::string_view property, std::string_view value);

struct UsageSources {
  std::span<const std::string> token_refs;
  std::span<const encoder::Atom* const> atoms;
  const EncodedRecipes* recipes = nullptr;
  std::span<const ViewTransitionEntry> view_transitions;
  std::span<const PositionTryEntry> position_try;
  const KeyframeDefinitions* keyframes = nullptr;
};

SheetUsage scan_sheet_usage(const WriterContext& context, const UsageSources& sources);
void scan_style_usage(const WriterContext& context, const Json& style, SheetUsage& usage);

}  // namespace korvo::stylesheet
