// The vocabulary of code artifacts: the 24 artifact ids, the 15 configuration
// keys that artifacts depend on, the set type of those keys, and the static
// table that gives every artifact's keys in generation order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvo::codegen {

enum class ArtifactId : uint8_t {
  kConditions,
  kCss,
  kCssIndex,
  kCva,
  kCx,
  kHelpers,
  kJsxCreateRecipeContext,
  kJsxCreateSlotRecipeContext,
  kJsxFactory,
  kJsxHelper,
  kJsxIndex,
  kJsxIsValidProp,
  kJsxPatterns,
  kPatterns,
  kRecipes,
  kSpecs,
  kSva,
  kThemes,
  kTokens,
  kTypes,
  kViewTransition,
  kPositionTry,
  kKeyframes,
  kFirstThatWorks,
};
inline constexpr size_t kArtifactCount = 24;

enum class ChangeKey : uint8_t {
  kOutExtension,
  kForceImportExtension,
  kConditions,
  kDesignSystem,
  kHash,
  kJsxFactory,
  kJsxFramework,
  kJsxStyleProps,
  kPatterns,
  kPrefix,
  kRecipes,
  kSeparator,
  kThemes,
  kTokens,
  kUtilities,
};
inline constexpr size_t kChangeKeyCount = 15;

// Bit i of the low word is the key of value i; the high word is never set by
// anything here, but every test of two sets looks at both words.
struct ChangeKeySet {
  uint64_t low = 0;
  uint64_t high = 0;

  static constexpr ChangeKeySet of(std::initializer_list<ChangeKey> keys) {
    ChangeKeySet set;
    for (ChangeKey key : keys) set.low |= uint64_t{1} << static_cast<unsigned>(key);
    return set;
  }
  static constexpr ChangeKeySet mask(uint64_t low_word) { return ChangeKeySet{low_word, 0}; }
  constexpr bool contains(ChangeKey key) const { return (low >> static_cast<unsigned>(key)) & 1; }
  constexpr void insert(ChangeKey key) { low |= uint64_t{1} << static_cast<unsigned>(key); }
  constexpr bool meets(const ChangeKeySet& other) const { return (low & other.low) != 0 || (high & other.high) != 0; }
  constexpr bool empty() const { return low == 0 && high == 0; }
  constexpr ChangeKeySet operator|(const ChangeKeySet& other) const { return {low | other.low, high | other.high}; }
  constexpr bool operator==(const ChangeKeySet&) const = default;
};

struct ArtifactDependency {
  ChangeKeySet dependencies;
  ArtifactId id;
};

// One row per artifact; the row order is the generation order.
extern const std::array<ArtifactDependency, kArtifactCount> kArtifactDependencies;

// The two failures of the artifact services, each carrying the caller's text.
struct UnknownArtifact {
  std::string id;
};
struct UnknownDependency {
  std::string key;
};
// Generation itself failed: a generated module does not parse (the message names
// the artifact and what went wrong).
struct GenerationFailed {
  std::string message;
};
using CodegenError = std::variant<UnknownArtifact, UnknownDependency, GenerationFailed>;

// "unknown codegen artifact `{}`", "unknown config dependency `{}`", or the
// generation failure's own message.
std::string codegen_error_message(const CodegenError& error);

// Exact byte comparison: no trimming, no case folding.
std::optional<ArtifactId> parse_artifact_id(std::string_view text);
std::string_view artifact_id_name(ArtifactId id);
const ArtifactDependency& artifact_dependencies_of(ArtifactId id);

// The first text that names no key fails the whole parse.
std::variant<ChangeKeySet, CodegenError> parse_change_keys(const std::vector<std::string>& texts);
std::optional<ChangeKey> parse_change_key(std::string_view text);
// The keys of bits 0 to 14 of the low word, lowest first.
std::vector<ChangeKey> change_keys_from_flags(const ChangeKeySet& set);
std::string_view change_key_name(ChangeKey key);
// change_keys_from_flags, each by its name.
std::vector<std::string> change_key_names(const ChangeKeySet& set);

}  // namespace korvo::codegen
