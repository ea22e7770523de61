/*
 * Holds the static tables behind artifact ids and change keys and the lookups over them. The two
 * name tables are indexed by enumerator value and serve both directions: printing indexes them,
 * parsing searches them. build_rows states the dependencies in generation order, and
 * build_row_index inverts that order so that an id finds its row without a search. Everything is
 * computed from constants and never changes afterwards, so the functions share no mutable state.
 */
#include "lib/codegen/graph.h"

namespace korvo::codegen {
namespace {

// The position is the value of the ArtifactId, so both lists must change together. A missing name
// would still compile and leave an empty view at the end, which parse_artifact_id would then match
// for empty text.
constexpr std::array<std::string_view, kArtifactCount> kArtifactNames = {
    "conditions",
    "css",
    "css-index",
    "cva",
    "cx",
    "helpers",
    "jsx-create-recipe-context",
    "jsx-create-slot-recipe-context",
    "jsx-factory",
    "jsx-helper",
    "jsx-index",
    "jsx-is-valid-prop",
    "jsx-patterns",
    "patterns",
    "recipes",
    "specs",
    "sva",
    "themes",
    "tokens",
    "types",
    "view-transition",
    "position-try",
    "keyframes",
    "first-that-works",
};

// Indexed by ChangeKey value, reading each line from left to right; the position is also the bit
// number in a ChangeKeySet.
constexpr std::array<std::string_view, kChangeKeyCount> kChangeKeyNames = {
    "outExtension", "forceImportExtension",
    "conditions",   "designSystem",
    "hash",         "jsxFactory",
    "jsxFramework", "jsxStyleProps",
    "patterns",     "prefix",
    "recipes",      "separator",
    "themes",       "tokens",
    "utilities",
};

// The key "tokens" stands for the theme as a whole (tokens, semantic tokens,
// breakpoints, containers, keyframes, styles, view transitions, position-try):
// every artifact whose files read one of those depends on it.
constexpr ChangeKeySet kCodeKeys = ChangeKeySet::mask(0x0003);  // outExtension, forceImportExtension

constexpr std::array<ArtifactDependency, kArtifactCount> build_rows() {
  using enum ArtifactId;
  using K = ChangeKey;
  // Adds the two code keys to a row, because a change of extension touches every printed module.
  // For kHelpers, hash is bit 4 and prefix bit 9, so the low word is 0x0010 + 0x0200 + 0x0003 =
  // 0x0213. The specs row bypasses this, as its file is JSON whatever the extension.
  const auto with = [](std::initializer_list<ChangeKey> keys) { return kCodeKeys | ChangeKeySet::of(keys); };
  return {{
      {with({K::kHash, K::kPrefix}), kHelpers},
      // It lists every condition name, theme, breakpoint and container ones included.
      {with({K::kConditions, K::kJsxFramework, K::kJsxStyleProps, K::kThemes, K::kTokens, K::kUtilities}),
       kJsxIsValidProp},
      {with({K::kJsxFactory, K::kJsxFramework, K::kJsxStyleProps}), kJsxFactory},
      {with({K::kJsxFramework}), kJsxHelper},
      {with({K::kJsxFactory, K::kJsxFramework, K::kJsxStyleProps, K::kPatterns}), kJsxPatterns},
      {with({K::kJsxFactory, K::kJsxFramework, K::kJsxStyleProps, K::kRecipes}), kJsxCreateRecipeContext},
      {with({K::kJsxFactory, K::kJsxFramework, K::kJsxStyleProps, K::kRecipes}), kJsxCreateSlotRecipeContext},
      {with({K::kJsxFactory, K::kJsxFramework, K::kJsxStyleProps, K::kPatterns}), kJsxIndex},
      {with({K::kPatterns, K::kTokens, K::kUtilities}), kPatterns},
      {with({K::kConditions, K::kHash, K::kPrefix, K::kRecipes, K::kSeparator}), kRecipes},
      {with({K::kConditions, K::kHash, K::kPrefix, K::kThemes, K::kTokens}), kThemes},
      {with({K::kConditions, K::kDesignSystem, K::kJsxFactory, K::kJsxFramework, K::kJsxStyleProps, K::kPatterns,
             K::kRecipes, K::kThemes, K::kTokens, K::kUtilities}),
       kTypes},
      {with({K::kConditions, K::kHash, K::kPrefix, K::kSeparator, K::kUtilities}), kCss},
      {kCodeKeys, kCva},
      {kCodeKeys, kSva},
      // The name unions come from the theme's view transitions and position-try rules.
      {with({K::kPrefix, K::kTokens}), kViewTransition},
      {with({K::kPrefix, K::kTokens}), kPositionTry},
      {with({K::kPrefix}), kKeyframes},
      {kCodeKeys, kFirstThatWorks},
      {kCodeKeys, kCx},
      // Its variable names follow the custom-property prefix and hashing.
      {with({K::kHash, K::kPrefix, K::kTokens}), kTokens},
      // The file describes conditions, themes, recipes and patterns besides the
      // tokens, whose variable names follow the custom-property prefix and hashing.
      {ChangeKeySet::of({K::kConditions, K::kHash, K::kPatterns, K::kPrefix, K::kRecipes, K::kThemes, K::kTokens}),
       kSpecs},
      {kCodeKeys, kCssIndex},
      // It lists the theme conditions too.
      {with({K::kConditions, K::kThemes, K::kTokens}), kConditions},
  }};
}

// Inverts the row order: kHelpers has value 5 and stands in row 0, so index[5] is 0, while
// kConditions has value 0 and stands in row 23. Each id needs exactly one row; an id without one
// would keep the initial 0 and silently get the row of kHelpers.
constexpr std::array<uint8_t, kArtifactCount> build_row_index() {
  std::array<uint8_t, kArtifactCount> index{};
  const auto rows = build_rows();
  for (size_t row = 0; row < rows.size(); ++row) index[static_cast<size_t>(rows[row].id)] = static_cast<uint8_t>(row);
  return index;
}

constexpr std::array<uint8_t, kArtifactCount> kRowOfId = build_row_index();

}  // namespace

// Built by the same function as kRowOfId, so the row numbers there fit this table. The initializer
// is a constant expression, so the table is ready before any dynamic initialization reads it.
const std::array<ArtifactDependency, kArtifactCount> kArtifactDependencies = build_rows();

std::string codegen_error_message(const CodegenError& error) {
  if (const auto* artifact = std::get_if<UnknownArtifact>(&error)) {
    return "unknown codegen artifact `" + artifact->id + "`";
  }
  if (const auto* key = std::get_if<UnknownDependency>(&error)) {
    return "unknown config dependency `" + key->key + "`";
  }
  // The two other alternatives are ruled out by now. A new alternative in CodegenError needs its
  // own branch above, or std::get would throw here.
  return std::get<GenerationFailed>(error).message;
}

std::optional<ArtifactId> parse_artifact_id(std::string_view text) {
  for (size_t i = 0; i < kArtifactNames.size(); ++i) {
    if (kArtifactNames[i] == text) return static_cast<ArtifactId>(i);
  }
  return std::nullopt;
}

// There is no range check, so the id must be a real enumerator, as parse_artifact_id returns.
std::string_view artifact_id_name(ArtifactId id) { return kArtifactNames[static_cast<size_t>(id)]; }

const ArtifactDependency& artifact_dependencies_of(ArtifactId id) {
  // Two steps, from id to row and from row to entry: kCss has value 1, kRowOfId[1] is 12, and row
  // 12 holds its keys. The reference is to static storage and stays valid.
  return kArtifactDependencies[kRowOfId[static_cast<size_t>(id)]];
}

std::optional<ChangeKey> parse_change_key(std::string_view text) {
  for (size_t i = 0; i < kChangeKeyNames.size(); ++i) {
    if (kChangeKeyNames[i] == text) return static_cast<ChangeKey>(i);
  }
  return std::nullopt;
}

// An empty list gives an empty set, and a repeated key sets the same bit again. On failure the
// keys gathered so far are dropped.
std::variant<ChangeKeySet, CodegenError> parse_change_keys(const std::vector<std::string>& texts) {
  ChangeKeySet set;
  for (const std::string& text : texts) {
    const std::optional<ChangeKey> key = parse_change_key(text);
    if (!key) return CodegenError{UnknownDependency{text}};
    set.insert(*key);
  }
  return set;
}

std::vector<ChangeKey> change_keys_from_flags(const ChangeKeySet& set) {
  std::vector<ChangeKey> keys;
  // Bits from 15 up are ignored, so each cast yields a real key. A low word of 0x0012 has bits 1
  // and 4 set and gives kForceImportExtension, then kHash.
  for (size_t bit = 0; bit < kChangeKeyCount; ++bit) {
    if ((set.low >> bit) & 1) keys.push_back(static_cast<ChangeKey>(bit));
  }
  return keys;
}

std::string_view change_key_name(ChangeKey key) { return kChangeKeyNames[static_cast<size_t>(key)]; }

std::vector<std::string> change_key_names(const ChangeKeySet& set) {
  std::vector<std::string> names;
  for (ChangeKey key : change_keys_from_flags(set)) names.emplace_back(change_key_name(key));
  return names;
}

}  // namespace korvo::codegen
