/*
 * Checks how tsconfig text is parsed, overlaid on another config and turned into candidate paths
 * for an import. Each test passes its JSON inline under an absolute path, and that path's folder
 * is what relative settings are expected to resolve against. Control runs from parse_tsconfig to
 * finalize(), with overlay_tsconfig(base, child) in between for inherited settings. A merged
 * config is finalized again before its candidates are read.
 */
#include "lib/resolver/tsconfig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvo::resolver {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Uses EXPECT_TRUE because the fatal ASSERT macros need a void function. On a parse error the test
// is marked failed and continues with an empty Tsconfig.
Tsconfig load(std::string path, std::string_view text) {
  Result<ParsedTsconfig> parsed = parse_tsconfig(std::move(path), text);
  EXPECT_TRUE(parsed) << parsed.error().message;
  Tsconfig config = parsed ? parsed->config : Tsconfig{};
  config.finalize();
  return config;
}

TEST(Tsconfig, ReadsBaseUrlPathsAndExtendsWithCommentsAndTrailingCommas) {
  Result<ParsedTsconfig> parsed = parse_tsconfig("/app/tsconfig.json", R"({
    // shared settings
    "extends": ["./base.json", "@org/tsconfig",],
    "compilerOptions": {
      "baseUrl": "./src",
      "paths": {"@/*": ["./*", "./gen/*",], "two/*/stars/*": ["x"], "bad": "not-a-list"},
    },
  })");
  ASSERT_TRUE(parsed) << parsed.error().message;
  EXPECT_THAT(parsed->extends, ElementsAre("./base.json", "@org/tsconfig"));
  ASSERT_TRUE(parsed->config.paths);
  ASSERT_EQ(parsed->config.paths->size(), 1u);
  EXPECT_EQ((*parsed->config.paths)[0].pattern, "@/*");
  Tsconfig config = parsed->config;
  config.finalize();
  // "./src" is joined to the folder of /app/tsconfig.json, and the paths base follows baseUrl
  // because one is set.
  EXPECT_EQ(config.base_url, "/app/src");
  EXPECT_EQ(config.paths_base, "/app/src");
}

TEST(Tsconfig, SyntaxErrorsNameTheFile) {
  Result<ParsedTsconfig> parsed = parse_tsconfig("/app/tsconfig.json", "{\"compilerOptions\": {\n}}}");
  ASSERT_FALSE(parsed);
  EXPECT_THAT(parsed.error().message, HasSubstr("invalid tsconfig \"/app/tsconfig.json\": "));
  EXPECT_THAT(parsed.error().message, HasSubstr("line 2"));
}

TEST(Tsconfig, ExactKeyBeatsPatternsAndTheLongestPrefixWins) {
  Tsconfig config = load("/app/tsconfig.json", R"({"compilerOptions": {"paths": {
    "*": ["./vendor/*"],
    "@ui/*": ["./ui/*", "./ui-fallback/*"],
    "@ui/button/*": ["./button/*"],
    "@ui/exact": ["./exact.ts"],
    "*.css": ["./styles/*.css"]
  }}})");
  EXPECT_THAT(config.path_candidates("@ui/card"), ElementsAre("/app/ui/card", "/app/ui-fallback/card"));
  EXPECT_THAT(config.path_candidates("@ui/button/x"), ElementsAre("/app/button/x"));
  EXPECT_THAT(config.path_candidates("@ui/exact"), ElementsAre("/app/exact.ts"));
  EXPECT_THAT(config.path_candidates("lodash"), ElementsAre("/app/vendor/lodash"));
  // "*" and "*.css" both have an empty prefix: the first listed wins, as in TypeScript.
  EXPECT_THAT(config.path_candidates("a.css"), ElementsAre("/app/vendor/a.css"));
}

TEST(Tsconfig, NoPathsGivesNoCandidates) {
  Tsconfig config = load("/app/tsconfig.json", R"({"compilerOptions": {"baseUrl": "."}})");
  EXPECT_TRUE(config.path_candidates("x").empty());
  EXPECT_EQ(config.base_url, "/app");
}

TEST(Tsconfig, InheritedSettingsStayRelativeToTheFileThatWroteThem) {
  Tsconfig base = load("/repo/configs/base.json", R"({"compilerOptions": {"paths": {"~/*": ["./shared/*"]}}})");
  Tsconfig child = load("/repo/app/tsconfig.json", R"({"compilerOptions": {}})");
  Tsconfig merged = overlay_tsconfig(base, child);
  merged.finalize();
  EXPECT_EQ(merged.path, "/repo/app/tsconfig.json");
  EXPECT_THAT(merged.files, ElementsAre("/repo/app/tsconfig.json", "/repo/configs/base.json"));
  // The child has no paths of its own, so it inherits the entry, still anchored at /repo/configs
  // where it was written.
  EXPECT_THAT(merged.path_candidates("~/x"), ElementsAre("/repo/configs/shared/x"));

  // A baseUrl anywhere in the chain becomes the base of every `paths` entry.
  Tsconfig with_base_url = load("/repo/app/tsconfig.json", R"({"compilerOptions": {"baseUrl": "./src"}})");
  Tsconfig merged2 = overlay_tsconfig(base, with_base_url);
  merged2.finalize();
  EXPECT_THAT(merged2.path_candidates("~/x"), ElementsAre("/repo/app/src/shared/x"));

  // The child's own `paths` replace the inherited ones whole.
  Tsconfig own = load("/repo/app/tsconfig.json", R"({"compilerOptions": {"paths": {"#/*": ["./lib/*"]}}})");
  Tsconfig merged3 = overlay_tsconfig(base, own);
  merged3.finalize();
  EXPECT_TRUE(merged3.path_candidates("~/x").empty());
  EXPECT_THAT(merged3.path_candidates("#/y"), ElementsAre("/repo/app/lib/y"));
}

TEST(Tsconfig, ConfigDirNamesTheFolderOfTheTsconfigBeingLoaded) {
  // load() finalizes the base on its own first, yet the merged result must use /repo/app, so
  // "${configDir}" may not be bound to /repo/configs before the overlay.
  Tsconfig base =
      load("/repo/configs/base.json",
           R"({"compilerOptions": {"baseUrl": "${configDir}/src", "paths": {"@/*": ["${configDir}/gen/*"]}}})");
  Tsconfig child = load("/repo/app/tsconfig.json", "{}");
  Tsconfig merged = overlay_tsconfig(base, child);
  merged.finalize();
  EXPECT_EQ(merged.base_url, "/repo/app/src");
  EXPECT_THAT(merged.path_candidates("@/a"), ElementsAre("/repo/app/gen/a"));
}

}  // namespace
}  // namespace korvo::resolver
