/*
 * Pins down the table that ties each generated artifact to the config keys it depends on, along
 * with the parsing and printing of artifact ids and change keys. The shared path is
 * affected_names: key names become a ChangeKeySet, and the table rows whose own set meets it give
 * their names in row order. The expected lists are therefore ordered, and moving a row changes
 * them even when no dependency does. Two orders are in play, the numeric values of the ids and the
 * row order of the table, and each has its own test.
 */
#include "lib/codegen/graph.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvo::codegen {
namespace {

using ::testing::ElementsAre;

// Expects known key names: std::get throws on a parse error, so a misspelt key fails the calling
// test instead of looking like a key that reaches nothing.
std::vector<std::string> affected_names(std::vector<std::string> keys) {
  const auto parsed = parse_change_keys(keys);
  const ChangeKeySet set = std::get<ChangeKeySet>(parsed);
  std::vector<std::string> out;
  for (const ArtifactDependency& row : kArtifactDependencies) {
    // Specs is left out even when its set meets the keys. Its row does hold the tokens key, yet
    // the list expected for "tokens" below has no "specs".
    if (row.id != ArtifactId::kSpecs && row.dependencies.meets(set)) out.emplace_back(artifact_id_name(row.id));
  }
  return out;
}

TEST(ArtifactIds, NamesRoundTripExactlyAndValuesFollowTheTable) {
  // Listed by numeric id value, from "conditions" at 0 to "first-that-works" at 23. The names are
  // alphabetical up to "types"; the last four follow out of that order, so an id put in the middle
  // shifts the values after it.
  const std::vector<std::string> names = {"conditions",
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
                                          "first-that-works"};
  // Equal sizes make the loop below cover each id value once.
  ASSERT_EQ(names.size(), kArtifactCount);
  for (size_t i = 0; i < names.size(); ++i) {
    const auto id = parse_artifact_id(names[i]);
    // This must stop the test on failure, because the next lines dereference the optional.
    ASSERT_TRUE(id) << names[i];
    EXPECT_EQ(static_cast<size_t>(*id), i);
    EXPECT_EQ(artifact_id_name(*id), names[i]);
    // The lookup has to go by id, not by position: "helpers" has value 5 but stands in the first
    // row of the table.
    EXPECT_EQ(artifact_dependencies_of(*id).id, *id);
  }
  // Matching is exact, so a different case, a blank on either side, an empty text and a mere
  // prefix of "specs" are all refused.
  for (const char* unknown : {"Css", " css", "css ", "", "spec"}) EXPECT_FALSE(parse_artifact_id(unknown)) << unknown;
}

TEST(ArtifactIds, TableRowsGiveTheGenerationOrder) {
  std::vector<std::string> order;
  for (const ArtifactDependency& row : kArtifactDependencies) order.emplace_back(artifact_id_name(row.id));
  EXPECT_THAT(order, ElementsAre("helpers", "jsx-is-valid-prop", "jsx-factory", "jsx-helper", "jsx-patterns",
                                 "jsx-create-recipe-context", "jsx-create-slot-recipe-context", "jsx-index", "patterns",
                                 "recipes", "themes", "types", "css", "cva", "sva", "view-transition", "position-try",
                                 "keyframes", "first-that-works", "cx", "tokens", "specs", "css-index", "conditions"));
}

TEST(ChangeKeys, ParseStopsAtTheFirstUnknownName) {
  // No names at all is a valid input that gives the empty set, not an error.
  EXPECT_EQ(std::get<ChangeKeySet>(parse_change_keys({})), ChangeKeySet{});
  // A repeated name sets the same bit twice, so duplicates vanish.
  EXPECT_EQ(std::get<ChangeKeySet>(parse_change_keys({"tokens", "tokens"})), ChangeKeySet::of({ChangeKey::kTokens}));
  // Both "colours" and "Tokens" are unknown, and the error names the earlier one.
  const auto failed = parse_change_keys({"tokens", "colours", "Tokens"});
  ASSERT_TRUE(std::holds_alternative<CodegenError>(failed));
  EXPECT_EQ(codegen_error_message(std::get<CodegenError>(failed)), "unknown config dependency `colours`");
  EXPECT_EQ(codegen_error_message(CodegenError{UnknownArtifact{"Css"}}), "unknown codegen artifact `Css`");
}

TEST(ChangeKeys, SetsPrintLowestBitFirstAndIgnoreTheHighWord) {
  // 0x3003 has bits 0, 1, 12 and 13 set, which print in that order as the four names below.
  EXPECT_THAT(change_key_names(ChangeKeySet::mask(0x3003)),
              ElementsAre("outExtension", "forceImportExtension", "themes", "tokens"));
  // Bits in the second word have no printed name, and neither has bit 20 of the first; both are
  // passed over without an error.
  EXPECT_TRUE(change_key_names(ChangeKeySet{0, 0xff}).empty());
  EXPECT_TRUE(change_key_names(ChangeKeySet::mask(uint64_t{1} << 20)).empty());
  // The second word still counts when sets are compared: 2 and 6 share the bit of value 2.
  EXPECT_TRUE(ChangeKeySet({0, 2}).meets(ChangeKeySet{0, 6}));
}

// Which artifacts a key reaches; the rows that read the theme, prefix and
// hashing list them too.
TEST(ChangeKeys, AffectedArtifactsPerKey) {
  EXPECT_THAT(affected_names({"designSystem"}), ElementsAre("types"));
  // The one row missing from the count is specs, which affected_names skips.
  EXPECT_EQ(affected_names({"outExtension"}).size(), kArtifactCount - 1);
  EXPECT_EQ(affected_names({"forceImportExtension"}), affected_names({"outExtension"}));
  EXPECT_THAT(affected_names({"tokens"}), ElementsAre("jsx-is-valid-prop", "patterns", "themes", "types",
                                                      "view-transition", "position-try", "tokens", "conditions"));
  EXPECT_THAT(affected_names({"themes"}), ElementsAre("jsx-is-valid-prop", "themes", "types", "conditions"));
  EXPECT_THAT(affected_names({"hash"}), ElementsAre("helpers", "recipes", "themes", "css", "tokens"));
  EXPECT_THAT(affected_names({"separator"}), ElementsAre("recipes", "css"));
  EXPECT_THAT(affected_names({"prefix"}), ElementsAre("helpers", "recipes", "themes", "css", "view-transition",
                                                      "position-try", "keyframes", "tokens"));
  EXPECT_THAT(affected_names({"conditions"}),
              ElementsAre("jsx-is-valid-prop", "recipes", "themes", "types", "css", "conditions"));
}

TEST(ChangeKeys, SpecsIsOnlyEverAskedForByIdAndNeedsNoCodeKeys) {
  // The specs row reads tokens but neither of the two extension keys, which is why the loop below
  // has to pass it over.
  const ChangeKeySet specs = artifact_dependencies_of(ArtifactId::kSpecs).dependencies;
  EXPECT_TRUE(specs.contains(ChangeKey::kTokens));
  EXPECT_FALSE(specs.contains(ChangeKey::kOutExtension));
  EXPECT_FALSE(specs.contains(ChangeKey::kForceImportExtension));
  for (const ArtifactDependency& row : kArtifactDependencies) {
    if (row.id == ArtifactId::kSpecs) continue;
    // This is what makes "outExtension" reach all rows but specs in the test above.
    EXPECT_TRUE(row.dependencies.contains(ChangeKey::kOutExtension)) << artifact_id_name(row.id);
  }
}

}  // namespace
}  // namespace korvo::codegen
