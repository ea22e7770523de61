/*
 * Runs the cross-file host over files that each test writes for itself. The cache tests follow one
 * pattern: ask, change the files, ask again to see the kept answer, then clear the cache or begin
 * a round and ask once more. The fixture gives every test a new tree and a new host, so only the
 * per-thread last answer outlives a test, and the resolver's epoch tells that one apart.
 */
#include "lib/extractor/resolver_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/resolver/test_tree.h"

namespace korvo::extractor {
namespace {

using resolver::testing::TempTree;
using ::testing::Contains;
using ::testing::ElementsAre;

TEST(ImportExtensionCandidates, AliasesAndProbes) {
  EXPECT_THAT(import_extension_candidates("./a.js"), ElementsAre("./a.ts", "./a.tsx", "./a.js", "./a.jsx"));
  EXPECT_THAT(import_extension_candidates("./a.jsx"), ElementsAre("./a.tsx", "./a.jsx"));
  EXPECT_THAT(import_extension_candidates("./a.mjs"), ElementsAre("./a.mts", "./a.mjs"));
  EXPECT_THAT(import_extension_candidates("./a.cjs"), ElementsAre("./a.cts", "./a.cjs"));
  // The whole specifier is the suffix here: cutting three characters leaves an empty stem, so the
  // bare extensions come out.
  EXPECT_THAT(import_extension_candidates(".js"), ElementsAre(".ts", ".tsx", ".js", ".jsx"));
  const std::vector<std::string> probes = import_extension_candidates("./a");
  // The specifier itself, nine extensions and nine index files make 1 + 9 + 9 = 19. Positions 1 to
  // 9 hold the suffixed names and 10 to 18 the index files.
  ASSERT_EQ(probes.size(), 19u);
  EXPECT_EQ(probes[0], "./a");
  EXPECT_EQ(probes[1], "./a.tsx");
  EXPECT_EQ(probes[9], "./a.json");
  EXPECT_EQ(probes[10], "./a/index.tsx");
  EXPECT_EQ(probes[18], "./a/index.json");
}

// The text a shared answer holds, or none.
std::optional<std::string> text_of(const std::shared_ptr<const std::string>& path) {
  if (!path) return std::nullopt;
  return *path;
}

// The test framework builds this anew for every test. The host is made with its default file
// system and options, so it reads the same paths the tree hands out.
class HostTest : public ::testing::Test {
 protected:
  TempTree tree;
  ResolverHost host;
};

TEST_F(HostTest, ResolveSpecifierNeedsAnExistingImporterFile) {
  tree.file("src/a.ts");
  tree.file("src/b.ts");
  EXPECT_EQ(host.resolve_specifier(tree.path("src/a.ts"), "./b"), tree.path("src/b.ts"));
  EXPECT_EQ(host.resolve_specifier(tree.path("src/missing.ts"), "./b"), std::nullopt);
  // A folder is no importer file, so even an absolute specifier that names an existing file gets
  // no answer.
  EXPECT_EQ(host.resolve_specifier(tree.path("src"), tree.path("src/b.ts")), std::nullopt);
  // The fallback of the cross-file code resolves from the folder instead.
  EXPECT_EQ(text_of(host.resolve_import_path(tree.path("src/missing.ts"), "./b")), tree.path("src/b.ts"));
  // There is no folder above the root to resolve from, which must give null instead of a failure.
  EXPECT_EQ(host.resolve_import_path("/", "./b"), nullptr);
}

// The suffix is no part of the file looked up, yet it is put back on the answer, so an answer is
// not always a path that can be opened as it stands.
TEST_F(HostTest, ResolveSpecifierKeepsQueryAndFragment) {
  tree.file("a.ts");
  tree.file("b.css");
  EXPECT_EQ(host.resolve_specifier(tree.path("a.ts"), "./b.css?raw"), tree.path("b.css") + "?raw");
  EXPECT_EQ(host.resolve_specifier(tree.path("a.ts"), "./b.css#top"), tree.path("b.css") + "#top");
}

TEST_F(HostTest, JsImportsNameTypeScriptSourcesFirst) {
  tree.file("a.ts");
  tree.file("util.ts");
  tree.file("both.ts");
  tree.file("both.js");
  tree.file("view.tsx");
  EXPECT_EQ(host.resolve_specifier(tree.path("a.ts"), "./util.js"), tree.path("util.ts"));
  // Both files exist, so the alias order decides: for ".js" the list is .ts, .tsx, .js, .jsx, and
  // .ts comes first.
  EXPECT_EQ(host.resolve_specifier(tree.path("a.ts"), "./both.js"), tree.path("both.ts"));
  EXPECT_EQ(host.resolve_specifier(tree.path("a.ts"), "./view.jsx"), tree.path("view.tsx"));
  // No alias applies without an extension. The plain list tries .tsx first, which is missing, and
  // then .ts, well ahead of .js.
  EXPECT_EQ(host.resolve_specifier(tree.path("a.ts"), "./both"), tree.path("both.ts"));
}

TEST_F(HostTest, TsconfigPathsOfTheImportingFileApply) {
  tree.file("tsconfig.json", R"({
    // comments and trailing commas are fine
    "compilerOptions": { "baseUrl": ".", "paths": { "@/*": ["src/*"], }, },
  })");
  tree.file("src/theme/tokens.ts");
  tree.file("src/app.tsx");
  // The star takes "theme/tokens", which makes "src/theme/tokens" under the base folder, and the
  // extension list then finds the .ts file.
  EXPECT_EQ(host.resolve_specifier(tree.path("src/app.tsx"), "@/theme/tokens"), tree.path("src/theme/tokens.ts"));
  // Without a governing file there is no tsconfig.
  EXPECT_EQ(host.resolve_import_path(tree.path("src/gone.tsx"), "@/theme/tokens"), nullptr);
}

TEST_F(HostTest, PackageExportsMatchOnlyTheDefaultCondition) {
  tree.file("a.ts");
  tree.file("node_modules/plain/package.json", R"({"exports": {".": {"default": "./index.js"}}})");
  tree.file("node_modules/plain/index.js");
  tree.file("node_modules/dual/package.json",
            R"({"exports": {".": {"import": "./index.mjs", "require": "./index.cjs"}}})");
  tree.file("node_modules/dual/index.mjs");
  tree.file("node_modules/dual/index.cjs");
  EXPECT_EQ(host.resolve_specifier(tree.path("a.ts"), "plain"), tree.path("node_modules/plain/index.js"));
  // Both target files exist, but the package offers only "import" and "require". The host sets no
  // condition names, so neither key matches and the import stays unresolved.
  EXPECT_EQ(host.resolve_specifier(tree.path("a.ts"), "dual"), std::nullopt);
}

TEST_F(HostTest, CanonicalizeFallsBackToTheCanonicalFolder) {
  tree.file("real/a.ts");
  tree.link("alias", tree.path("real"));
  EXPECT_EQ(host.host_canonicalize_path(tree.path("alias/a.ts")), tree.path("real/a.ts"));
  // The file does not exist, so only its folder is made canonical and the name is added unchanged.
  // The next case has no folder either and gives none.
  EXPECT_EQ(host.host_canonicalize_path(tree.path("alias/new.ts")), tree.path("real/new.ts"));
  EXPECT_EQ(host.host_canonicalize_path(tree.path("gone/new.ts")), std::nullopt);
  EXPECT_EQ(host.host_canonicalize_path(""), std::nullopt);
}

TEST_F(HostTest, CanonicalizeFollowsLinkedFilesInAListedFolder) {
  tree.file("real/a.ts");
  tree.file("real/b.ts");
  tree.file("other/target.ts");
  tree.link("real/c.ts", tree.path("other/target.ts"));
  tree.link("real/d.ts", tree.path("other/gone.ts"));
  tree.link("alias", tree.path("real"));
  // Each name asked twice: the second time the folder's listing answers.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(host.host_canonicalize_path(tree.path("real/a.ts")), tree.path("real/a.ts"));
    EXPECT_EQ(host.host_canonicalize_path(tree.path("alias/b.ts")), tree.path("real/b.ts"));
    EXPECT_EQ(host.host_canonicalize_path(tree.path("alias/c.ts")), tree.path("other/target.ts"));
    EXPECT_EQ(host.host_canonicalize_path(tree.path("real/c.ts")), tree.path("other/target.ts"));
    // This link leads nowhere, so it cannot be followed. The answer falls back to the real folder
    // plus the link's own name.
    EXPECT_EQ(host.host_canonicalize_path(tree.path("alias/d.ts")), tree.path("real/d.ts"));
    // With a trailing slash or a final dot the path means the folder behind the link, so it is
    // resolved whole instead of as folder plus name.
    EXPECT_EQ(host.host_canonicalize_path(tree.path("alias/")), tree.path("real"));
    EXPECT_EQ(host.host_canonicalize_path(tree.path("alias/.")), tree.path("real"));
  }
  // A file linked after the folder was listed is still followed.
  tree.link("real/e.ts", tree.path("other/target.ts"));
  // The folder's listing may have been kept before this link was made. A name it does not hold
  // must still count as a possible link, or the answer would be real/e.ts.
  EXPECT_EQ(host.host_canonicalize_path(tree.path("alias/e.ts")), tree.path("other/target.ts"));
}

TEST_F(HostTest, ResolveDependenciesListsWhatWasMissing) {
  tree.file("src/a.ts");
  tree.file("src/b.ts");
  // The sense is turned round here: none means the import resolved, while a list means it did not
  // and names the paths that were tried.
  EXPECT_EQ(host.resolve_dependencies(tree.path("src/a.ts"), "./b"), std::nullopt);
  const std::optional<std::vector<std::string>> missing = host.resolve_dependencies(tree.path("src/a.ts"), "./c");
  ASSERT_TRUE(missing.has_value());
  EXPECT_THAT(*missing, Contains(tree.path("src/c.ts")));
  EXPECT_THAT(*missing, Contains(tree.path("src/c")));
  // An importer without a folder gives an empty list, not none: unresolved, with no path to name.
  EXPECT_EQ(host.resolve_dependencies("", "./c"), std::vector<std::string>{});
}

TEST_F(HostTest, ClearingTheResolverLetsNewFilesResolveAndKeepsModules) {
  tree.file("a.ts");
  EXPECT_EQ(host.resolve_specifier(tree.path("a.ts"), "./late"), std::nullopt);
  tree.file("late.ts");
  // Parsed modules live in a cache of their own. Clearing the resolver must leave this entry
  // alone, which the count of 1 at the end confirms.
  host.module_cache().store(tree.path("late.ts"), std::make_shared<const ModuleRecord>());
  host.clear_resolver_cache();
  EXPECT_EQ(host.resolve_specifier(tree.path("a.ts"), "./late"), tree.path("late.ts"));
  EXPECT_EQ(host.host_cache_len(), 1u);
}

TEST_F(HostTest, AnswersKeptPerThreadEndWithTheResolverCache) {
  tree.file("src/a.ts");
  tree.file("src/b.ts");
  tree.file("src/c.ts");
  const uint64_t before = host.resolution_generation();
  // Zero is the epoch of a thread's untouched last answer, so a live generation must never equal
  // it, or that blank answer could pass for a hit.
  ASSERT_NE(before, 0u);
  EXPECT_EQ(host.resolve_specifier(tree.path("src/a.ts"), "./b"), tree.path("src/b.ts"));
  // A sibling importer shares the folder's answer; another host keeps its own.
  EXPECT_EQ(host.resolve_specifier(tree.path("src/c.ts"), "./b"), tree.path("src/b.ts"));
  // A fresh resolution would prefer .tsx to .ts, so getting the old path back proves that a kept
  // answer was used.
  tree.file("src/b.tsx");
  EXPECT_EQ(host.resolve_specifier(tree.path("src/a.ts"), "./b"), tree.path("src/b.ts"));
  ResolverHost other;
  EXPECT_EQ(other.resolve_specifier(tree.path("src/a.ts"), "./b"), tree.path("src/b.tsx"));
  // The other host's lookup has replaced the thread's last answer, so this one has to come from
  // the first host's own memo.
  EXPECT_EQ(host.resolve_specifier(tree.path("src/a.ts"), "./b"), tree.path("src/b.ts"));
  EXPECT_EQ(host.resolution_generation(), before);
  host.clear_resolver_cache();
  EXPECT_NE(host.resolution_generation(), before);
  EXPECT_EQ(host.resolve_specifier(tree.path("src/a.ts"), "./b"), tree.path("src/b.tsx"));
  EXPECT_EQ(text_of(host.resolve_import_path(tree.path("src/c.ts"), "./b")), tree.path("src/b.tsx"));
}

TEST_F(HostTest, AnswersThatFoundNothingAreCheckedAgainOncePerRound) {
  tree.file("src/a.ts");
  const std::string a = tree.path("src/a.ts");
  EXPECT_EQ(host.resolve_specifier(a, "./late"), std::nullopt);
  EXPECT_FALSE(host.import_resolves(a, "./dir"));
  EXPECT_FALSE(host.import_resolves(a, "./never"));
  tree.file("src/late.ts");
  tree.file("src/dir/index.ts");
  // Within a round the kept answer stands.
  EXPECT_EQ(host.resolve_specifier(a, "./late"), std::nullopt);
  const uint64_t generation = host.resolution_generation();
  // This only raises a counter. The file system is asked again when a kept not-found answer is
  // next used.
  host.begin_round();
  EXPECT_EQ(host.resolve_specifier(a, "./late"), tree.path("src/late.ts"));
  // The kept facts went with the stale answer: a folder created since is seen too.
  EXPECT_NE(host.resolution_generation(), generation);
  // This was also a kept miss, but the recheck of "./late" emptied the memo, so it is resolved
  // afresh and finds dir/index.ts.
  EXPECT_TRUE(host.import_resolves(a, "./dir"));
  EXPECT_EQ(text_of(host.resolve_import_path(tree.path("src/gone.ts"), "./late")), tree.path("src/late.ts"));
  // A round in which nothing it looked for appeared keeps every cache.
  const uint64_t kept = host.resolution_generation();
  host.begin_round();
  EXPECT_FALSE(host.import_resolves(a, "./never"));
  EXPECT_EQ(host.resolution_generation(), kept);
}

TEST_F(HostTest, ModuleTextMustBeUtf8) {
  tree.file("ok.ts", "export const a = 1;");
  // The byte 0xff occurs in no valid UTF-8 text. Such a file and a missing one both read as none,
  // so callers cannot tell them apart.
  tree.file("bad.ts", "export const a = \"\xff\";");
  EXPECT_EQ(host.read_module_text(tree.path("ok.ts")), "export const a = 1;");
  EXPECT_EQ(host.read_module_text(tree.path("bad.ts")), std::nullopt);
  EXPECT_EQ(host.read_module_text(tree.path("none.ts")), std::nullopt);
}

}  // namespace
}  // namespace korvo::extractor
