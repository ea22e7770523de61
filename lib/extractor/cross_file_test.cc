/*
 * Exercises cross-module lookups and whole extractions over real files in a temporary tree. The
 * fixture owns one host whose caches live as long as the test, while its lookup helper starts with
 * a fresh per-extraction state, so a test decides what is remembered by sharing a state, clearing
 * the resolver cache or rewriting a file. Reads are counted by path, and cached records are
 * compared by pointer, which tells reuse from an equal rebuild. The extraction tests turn results
 * into text and compare a batch with a fresh host, or analysis on demand with analysis up front.
 */
#include "lib/extractor/cross_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "lib/extractor/eval_test_support.h"
#include "lib/extractor/extract.h"
#include "lib/extractor/matchers.h"
#include "lib/extractor/scope.h"
#include "lib/extractor/resolver_host.h"
#include "lib/extractor/test_support.h"
#include "lib/js/parser.h"
#include "lib/resolver/test_tree.h"
#include "lib/shared/content_hash.h"
#include "lib/shared/limits.h"

namespace korvo::extractor {
namespace {

using resolver::testing::TempTree;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The path of the module that answered, or none.
std::optional<std::string> path_of(const CrossFileResolution& answer) {
  // A null path means that nothing resolved. Copying the text out lets tests compare by content,
  // since two answers may hold different pointers to equal paths.
  if (!answer.path) return std::nullopt;
  return *answer.path;
}

// The operating system's files, with every read counted by path.
class CountingFileSystem final : public resolver::FileSystem {
 public:
  resolver::FileKind kind(const std::string& path) const override { return os_->kind(path); }
  Result<std::string> read_file(const std::string& path) const override {
    // Counted before the read is tried, so failed reads count as well. A path that was never asked
    // for reads as 0 through `operator[]`.
    ++reads[path];
    return os_->read_file(path);
  }
  std::optional<std::string> canonicalize(const std::string& path) const override { return os_->canonicalize(path); }

  // Mutable because `read_file` is const in the interface.
  mutable std::map<std::string, int> reads;

 private:
  std::shared_ptr<const resolver::FileSystem> os_ = resolver::os_file_system();
};

// The hash a record should carry for exactly this text, so tests must pass the same bytes they
// wrote to the tree.
uint64_t hash_of(std::string_view text) { return content_hash(text); }

// The plain value of an answer as JSON text; "none" without one.
std::string plain_value(const std::optional<ExportValue>& value) {
  // Only the `Value` alternative counts: a `Pair`, `Function`, `RecipeCall` or `Symbol` prints
  // like an absent value. Tests that expect one of those look into the variant themselves.
  const auto* v = value ? std::get_if<ExportValue::Value>(&value->v) : nullptr;
  return testing::Fixture::json(v ? std::optional<literal::LiteralValue>(v->value) : std::nullopt);
}
std::string plain_value(const CrossFileResolution& answer) { return plain_value(answer.value); }

// Base of the tests that go through a real resolver host. The host and its module caches last for
// the whole test, so two calls of `lookup` behave like two extractions by one running compiler.
class CrossFileTest : public ::testing::Test {
 protected:
  // One top-level extraction: a fresh per-extraction memo each time.
  CrossFileResolution lookup(std::string_view importer, std::string_view specifier, std::string_view name) {
    // A new state drops loaded modules, missing files and failed resolutions of earlier calls, so
    // reuse seen across calls comes from the host's caches.
    CrossFileState state;
    state.host = host.get();
    CrossFileContext context{&state};
    // The request holds string views, so the joined path needs a name that outlives the lookup; a
    // temporary inside the initialiser would leave `importer` dangling.
    const std::string importer_path = tree.path(importer);
    LookupRequest request{importer_path, specifier, name, std::nullopt, &config, nullptr};
    CrossFileResolution answer = host->lookup_export(context, request);
    // Both guard sets must be unwound when a lookup returns, including after a cycle or a failure.
    // An entry left behind would make a later lookup in the same context look like a cycle and end
    // without a value.
    EXPECT_THAT(context.loading, IsEmpty());
    EXPECT_THAT(context.reexport_visits, IsEmpty());
    return answer;
  }
  std::shared_ptr<const ModuleRecord> cached(std::string_view relative) {
    // The cache is keyed by full path, so the relative name is joined to the root first. Null when
    // no record is cached.
    return host->module_cache().find(tree.path(relative));
  }
  // The paths of an answer's dependencies, relative to the tree.
  std::vector<std::string> dependency_paths(const CrossFileResolution& answer) {
    std::vector<std::string> out;
    // Cuts off the root and the slash after it: with root "/tmp/t", "/tmp/t/b.ts" becomes "b.ts".
    // This needs every dependency to lie below the root.
    for (const FileDependency& d : answer.dependencies) out.push_back(d.path.substr(tree.root().size() + 1));
    return out;
  }

  TempTree tree;
  // Declared before `host`, which is built from it; members are initialised in order of
  // declaration. Keeping the pointer here lets tests read the counts while the host uses the same
  // file system.
  std::shared_ptr<CountingFileSystem> fs = std::make_shared<CountingFileSystem>();
  std::shared_ptr<ResolverHost> host = std::make_shared<ResolverHost>(fs);
  // Requests and states keep a pointer to these settings, so they live in the fixture and not in
  // the helpers.
  ExtractorConfig config = testing::design_system_config(false);
};

// A module analysed against the test settings, in a tree of its own.
class ExportValuesTest : public CrossFileTest {
 protected:
  // Writes `m.ts` anew on each call, so one test can try many module texts. The host is the same,
  // but a text with another hash is analysed again and does not get the previous module's values.
  std::optional<ExportValue> value_of(std::string_view module_text, std::string_view name) {
    // The importer has to exist, because a host resolves for an importer that is no file without a
    // tsconfig.
    tree.file("app.ts");
    tree.file("m.ts", module_text);
    CrossFileResolution answer = lookup("app.ts", "./m", name);
    // A member of a local is not moved implicitly on return, so the move is spelled out to avoid a
    // copy.
    return std::move(answer.value);
  }
};

// Analyses the statements alone: without scope tables there is nothing to evaluate initialisers
// with, so names, star sources and re-exports are filled in but `exports` stays empty.
ModuleExports analyze(std::string_view text) {
  js::ParseResult parsed = js::parse(text, js::SourceType::typescript());
  return analyze_module_exports(*parsed.program, nullptr, {});
}

// One module with every form of export, to separate the four results: names, star sources,
// re-exports and values.
TEST(AnalyzeModuleExports, NamesReexportsAndStarSources) {
  const ModuleExports m = analyze(R"(
    import { x as y } from "./m";
    import d from "./m";
    import * as ns from "./ns";
    import type { T } from "./t";
    export const a = 1, { b, c: [e] } = o;
    export let late;
    export function f() {}
    export class K {}
    export enum E { A }
    export type Alias = string;
    export interface I {}
    export declare const ambient: number;
    export { y as z, d, T as U };
    export { q as r } from "./q";
    export type { V } from "./v";
    export * from "./all";
    export * as grouped from "./grouped";
    export type * from "./types";
    export default { color: "red" };
  )");
  // Type-only declarations (`Alias`, `I`, the ambient const, `V`) add no name, while `late` counts
  // without an initialiser. `U` is listed although `T` was imported as a type, but it gets no
  // re-export below. Destructuring adds the bound names: `c: [e]` gives `e`, not `c`.
  EXPECT_THAT(m.exported_names,
              UnorderedElementsAre("a", "b", "e", "late", "f", "K", "E", "z", "d", "U", "r", "grouped", "default"));
  // `export * as grouped` exports one name of its own and so is no star source, and `export type
  // *` passes on no values.
  EXPECT_THAT(m.star_sources, ElementsAre("./all"));
  ASSERT_EQ(m.reexports.size(), 3u);
  // An exported local that is an import is traced back to its source name: `z` is the local `y`,
  // which is `x` of "./m". A lookup then continues there with `x`.
  EXPECT_EQ(m.reexports.at("z"), (ReexportTarget{"./m", "x"}));
  // A default import has no written source name, so the name to look up is "default".
  EXPECT_EQ(m.reexports.at("d"), (ReexportTarget{"./m", "default"}));
  EXPECT_EQ(m.reexports.at("r"), (ReexportTarget{"./q", "q"}));
  // Even `a = 1` has no value here, since no tables were given.
  EXPECT_TRUE(m.exports.empty());
}

TEST(ParentDirectory, FolderOfAPath) {
  EXPECT_EQ(parent_directory("/a/b.ts"), "/a");
  // The root keeps its slash; cutting at the last slash alone would give "", which means a bare
  // file name.
  EXPECT_EQ(parent_directory("/b.ts"), "/");
  EXPECT_EQ(parent_directory("b.ts"), "");
  // None and "" are different answers: a lookup from a path without a folder ends at once, while
  // "" is still a folder.
  EXPECT_EQ(parent_directory("/"), std::nullopt);
  EXPECT_EQ(parent_directory(""), std::nullopt);
}

// Checks the merge rule for names that arrive through several `export *` routes, without any
// files.
TEST(StarExports, InsertKeepsTheFirstRouteAndMarksConflicts) {
  TextMap<StarEntry> entries;
  auto b = std::make_shared<const std::string>("/b.ts");
  // Equal text behind another pointer, as two separate resolutions of one file may give: routes
  // are compared by path text, not by pointer.
  auto b_again = std::make_shared<const std::string>("/b.ts");
  auto c = std::make_shared<const std::string>("/c.ts");
  insert_star_export(entries, "x", b, 0);
  insert_star_export(entries, "x", b_again, 3);
  // The second route agrees with the first, so the first position, 0, stays and not 3.
  EXPECT_EQ(entries.at("x").position, 0u);
  EXPECT_NE(entries.at("x").defining_path, nullptr);
  // Another defining module makes the name ambiguous. The entry stays in the map with a null path,
  // which differs from a name that was never seen.
  insert_star_export(entries, "x", c, 1);
  EXPECT_EQ(entries.at("x").defining_path, nullptr);
  // Ambiguity is final: the null path must not be taken for a free slot, or the result would
  // depend on how many routes follow the conflict.
  insert_star_export(entries, "x", b, 0);
  EXPECT_EQ(entries.at("x").defining_path, nullptr);
}

// The match needs `node_modules` as a complete path component. A plain substring search would also
// accept `my_node_modules` and `node_modules.ts`.
TEST(StarExports, NodeModulesIsAWholeComponent) {
  EXPECT_TRUE(is_in_node_modules("/app/node_modules/pkg/index.js"));
  EXPECT_TRUE(is_in_node_modules("node_modules/pkg"));
  EXPECT_FALSE(is_in_node_modules("/app/my_node_modules/pkg.js"));
  EXPECT_FALSE(is_in_node_modules("/app/node_modules.ts"));
}

TEST(MergeResolution, InnerValueAndModuleFollowTheOuterLists) {
  CrossFileResolution outer;
  outer.path = std::make_shared<const std::string>("/a.ts");
  outer.content_hash = 1;
  outer.dependencies = {FileDependency{7, "/dep-a.ts"}};
  // Gives the outer answer a value so that the check below can tell replacing from keeping.
  outer.value = ExportValue{ExportValue::Value{literal::LiteralValue::number(1)}};
  CrossFileResolution inner;
  inner.path = std::make_shared<const std::string>("/b.ts");
  inner.content_hash = 2;
  // A dependency that could not be read has no hash, and merging must carry it on unchanged.
  inner.dependencies = {FileDependency{std::nullopt, "/gone.ts"}};
  inner.unresolved = {UnresolvedImport{"/b.ts", "./nowhere"}};
  merge_resolution(outer, std::move(inner));
  // The inner answer has no value, and that replaces the outer 1. Keeping the old one would report
  // a value that the re-export does not lead to.
  EXPECT_FALSE(outer.value.has_value());
  EXPECT_EQ(path_of(outer), "/a.ts");
  EXPECT_EQ(outer.content_hash, 1u);
  // The inner module turns from answer into dependency, with its own hash 2, placed after the
  // outer list and before what it depended on itself.
  EXPECT_THAT(outer.dependencies, ElementsAre(FileDependency{7, "/dep-a.ts"}, FileDependency{2, "/b.ts"},
                                              FileDependency{std::nullopt, "/gone.ts"}));
  EXPECT_THAT(outer.unresolved, ElementsAre(UnresolvedImport{"/b.ts", "./nowhere"}));
}

// The answer names the module that was asked, with its hash, while the value comes from the module
// that defines it, which shows up as a dependency. A caller that watches both sees a change in
// either.
TEST_F(CrossFileTest, NamedReexportRecordsTheDefiningModule) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export { x as y } from "./b";)");
  tree.file("b.ts", "export const x = 1;");
  const CrossFileResolution answer = lookup("app.ts", "./a", "y");
  EXPECT_EQ(path_of(answer), tree.path("a.ts"));
  EXPECT_EQ(answer.content_hash, hash_of(R"(export { x as y } from "./b";)"));
  EXPECT_THAT(dependency_paths(answer), ElementsAre("b.ts"));
  EXPECT_EQ(answer.dependencies[0].content_hash, hash_of("export const x = 1;"));
  EXPECT_EQ(plain_value(answer), "1");
}

TEST_F(CrossFileTest, UnresolvedSpecifiersAreRecordedAndRememberedPerExtraction) {
  tree.file("app.ts");
  const CrossFileResolution answer = lookup("app.ts", "./nowhere", "x");
  EXPECT_FALSE(answer.path);
  EXPECT_THAT(answer.unresolved, ElementsAre(UnresolvedImport{tree.path("app.ts"), "./nowhere"}));

  // `lookup` throws its state away, so this part builds one by hand to look inside it and to ask
  // twice with it.
  CrossFileState state;
  state.host = host.get();
  CrossFileContext context{&state};
  const std::string importer = tree.path("app.ts");
  LookupRequest request{importer, "./nowhere", "x", std::nullopt, &config, nullptr};
  host->lookup_export(context, request);
  // Failures are kept by the importer's folder, not by importer, so a sibling file asking for the
  // same specifier shares the answer.
  ASSERT_TRUE(state.failed_resolutions.contains(tree.root()));
  EXPECT_TRUE(state.failed_resolutions.at(tree.root()).contains("./nowhere"));
  tree.file("nowhere.ts");  // created meanwhile: this extraction keeps its answer
  EXPECT_FALSE(host->lookup_export(context, request).path);
  // The file is found once the resolver's answers are emptied and `lookup` brings a state without
  // the failure. Setting `state.host` directly starts no new round, so the cache is cleared by
  // hand.
  host->clear_resolver_cache();
  EXPECT_TRUE(lookup("app.ts", "./nowhere", "x").path);
}

// A state must give one answer for one (importer, specifier) pair throughout, even when the host
// would now answer differently. The test goes through both ways an answer enters a state: asked of
// the host by `resolve_in_state`, and handed over by `note_resolved_file`.
TEST_F(CrossFileTest, AStateKeepsWhatItsImportsResolvedToWhenTheResolverIsCleared) {
  tree.file("src/a.ts");
  tree.file("src/b.ts");
  tree.file("src/c.ts");
  tree.file("src/m.ts");
  const std::string a = tree.path("src/a.ts");
  const std::string b = tree.path("src/b.ts");
  const std::string c = tree.path("src/c.ts");
  CrossFileState state;
  state.host = host.get();
  // c asked first: what it noted later does not replace the state's answer.
  EXPECT_EQ(*resolve_in_state(*host, state, c, "./m"), tree.path("src/m.ts"));
  // Noted answers are kept apart while the host's resolution generation holds, and move into the
  // state's own map when it changes, as the clear below makes it do.
  note_resolved_file(state, a, "./m", host->resolve_specifier_shared(a, "./m"));
  note_resolved_file(state, b, "./m", host->resolve_specifier_shared(b, "./m"));
  EXPECT_EQ(*resolve_in_state(*host, state, a, "./m"), tree.path("src/m.ts"));
  // After the clear, "./m" resolves to the `.tsx` file instead, so an answer taken from the host
  // again can be told from a remembered one by its ending.
  tree.file("src/m.tsx");
  host->clear_resolver_cache();
  // The host now says `m.tsx` for `c`, but the state already answered `m.ts` for that pair, and
  // the earlier answer has to win.
  note_resolved_file(state, c, "./m", host->resolve_specifier_shared(c, "./m"));
  // A copied state starts without its last resolution, whose views point into the original. The
  // copy must therefore find every answer through its own entries.
  const CrossFileState copy = state;
  for (const CrossFileState* s : {static_cast<const CrossFileState*>(&state), &copy}) {
    // Asking can add entries, so each round works on a copy and leaves `state` as the steps after
    // the loop need it.
    CrossFileState asked = *s;
    EXPECT_EQ(*resolve_in_state(*host, asked, b, "./m"), tree.path("src/m.ts"));
    EXPECT_EQ(*resolve_in_state(*host, asked, a, "./m"), tree.path("src/m.ts"));
    EXPECT_EQ(*resolve_in_state(*host, asked, c, "./m"), tree.path("src/m.ts"));
    // A pair the state never saw is asked anew.
    EXPECT_EQ(*resolve_in_state(*host, asked, tree.path("src/d.ts"), "./m"), tree.path("src/m.tsx"));
  }
  // Noted after the clear, an answer holds as it did before.
  tree.file("src/n.ts");
  note_resolved_file(state, a, "./n", host->resolve_specifier_shared(a, "./n"));
  tree.file("src/n.tsx");
  host->clear_resolver_cache();
  // Only `a` was noted for "./n". `b` lies in the same folder but is a pair of its own, so it gets
  // the host's present answer while `a` keeps the earlier one.
  EXPECT_EQ(*resolve_in_state(*host, state, b, "./n"), tree.path("src/n.tsx"));
  EXPECT_EQ(*resolve_in_state(*host, state, a, "./n"), tree.path("src/n.ts"));
}

// "/" has no parent folder, so there is nothing to resolve from. The lookup ends before a failure
// is recorded, which is why even `unresolved` is empty.
TEST_F(CrossFileTest, ImporterWithoutFolderGivesTheEmptyAnswer) {
  CrossFileState state;
  state.host = host.get();
  CrossFileContext context{&state};
  LookupRequest request{"/", "./a", "x", std::nullopt, &config, nullptr};
  const CrossFileResolution answer = host->lookup_export(context, request);
  EXPECT_FALSE(answer.path);
  EXPECT_THAT(answer.unresolved, IsEmpty());
  EXPECT_THAT(answer.dependencies, IsEmpty());
}

TEST_F(CrossFileTest, UnchangedModulesAreReusedAcrossExtractions) {
  tree.file("app.ts");
  tree.file("tokens.ts", "export const size = 4;");
  lookup("app.ts", "./tokens", "size");
  const std::shared_ptr<const ModuleRecord> first = cached("tokens.ts");
  // Checked first, since two null pointers would compare equal below and pass for a reused record.
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(fs->reads[tree.path("tokens.ts")], 1);

  const CrossFileResolution again = lookup("app.ts", "./tokens", "size");
  // The same pointer, not merely an equal record, proves that the module was not analysed again.
  EXPECT_EQ(cached("tokens.ts"), first);            // not parsed again
  EXPECT_EQ(fs->reads[tree.path("tokens.ts")], 2);  // one read to compare the hash
  EXPECT_EQ(again.content_hash, first->content_hash);
  // Only the imported module is cached; the importer serves to resolve from and is not loaded.
  EXPECT_EQ(host->host_cache_len(), 1u);

  // Same path, other text: the hash no longer matches, so the cached record is replaced.
  tree.file("tokens.ts", "export const size = 8;");
  const CrossFileResolution changed = lookup("app.ts", "./tokens", "size");
  EXPECT_NE(cached("tokens.ts"), first);
  EXPECT_EQ(changed.content_hash, hash_of("export const size = 8;"));
}

// The three lookups share one state, unlike calls of `lookup`. The loaded module is then answered
// from the state, without the read that a new extraction spends on comparing the hash.
TEST_F(CrossFileTest, WithinOneExtractionAModuleIsReadOnce) {
  tree.file("app.ts");
  tree.file("tokens.ts", "export const a = 1; export const b = 2;");
  CrossFileState state;
  state.host = host.get();
  CrossFileContext context{&state};
  const std::string importer = tree.path("app.ts");
  for (std::string_view name : {"a", "b", "a"}) {
    LookupRequest request{importer, "./tokens", name, std::nullopt, &config, nullptr};
    EXPECT_EQ(path_of(host->lookup_export(context, request)), tree.path("tokens.ts"));
  }
  EXPECT_EQ(fs->reads[tree.path("tokens.ts")], 1);
}

TEST_F(CrossFileTest, DeletedAndNonUtf8ModulesAnswerWithoutHash) {
  tree.file("app.ts");
  tree.file("tokens.ts", "export const size = 4;");
  lookup("app.ts", "./tokens", "size");
  ASSERT_NE(cached("tokens.ts"), nullptr);
  // The byte 0xFE occurs in no valid UTF-8 text, so the host gives no text for a file that does
  // exist.
  tree.file("tokens.ts", "export const size = \"\xfe\";");
  const CrossFileResolution answer = lookup("app.ts", "./tokens", "size");
  // The specifier still resolves, so the path is known while hash and value are absent. A caller
  // can record the file and notice when it becomes readable.
  EXPECT_EQ(path_of(answer), tree.path("tokens.ts"));
  EXPECT_FALSE(answer.content_hash.has_value());
  EXPECT_FALSE(answer.value.has_value());
  // The record of the earlier, readable text is dropped too; kept, it would describe content that
  // is no longer there.
  EXPECT_EQ(cached("tokens.ts"), nullptr);
  EXPECT_EQ(host->host_cache_len(), 0u);
}

// In ECMAScript `export *` passes on every name but `default`. Asking the barrel for `default`
// therefore stays in the barrel, while `x` is followed into `b.ts`.
TEST_F(CrossFileTest, DefaultIsNeverTakenFromStarExports) {
  tree.file("app.ts");
  tree.file("barrel.ts", R"(export * from "./b";)");
  tree.file("b.ts", "export default 1; export const x = 2;");
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./barrel", "default")), IsEmpty());
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./barrel", "x")), ElementsAre("b.ts"));
}

// Two modules each define `x`, so neither is chosen and the lookup ends in `a.ts` without a
// dependency. The conflict concerns that one name: `only_c` is still found through the same two
// stars.
TEST_F(CrossFileTest, StarRoutesToDifferentModulesAreAmbiguous) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export * from "./b"; export * from "./c";)");
  tree.file("b.ts", "export const x = 1;");
  tree.file("c.ts", "export const x = 2; export const only_c = 3;");
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./a", "x")), IsEmpty());
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./a", "only_c")), ElementsAre("c.ts"));
}

// Routes are compared by the module that defines the name, not by the star source they start from.
// a → b and a → c → b both end in `b.ts`, so they agree.
TEST_F(CrossFileTest, StarRoutesToTheSameModuleAgree) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export * from "./b"; export * from "./c";)");
  tree.file("b.ts", "export const x = 1;");
  tree.file("c.ts", R"(export * from "./b";)");
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./a", "x")), ElementsAre("b.ts"));
}

// Differs from the test above only in how `c.ts` passes `x` on. Through a named re-export `c.ts`
// itself counts as the defining module, so the routes give `b.ts` and `c.ts` and the name is
// ambiguous.
TEST_F(CrossFileTest, ANamedReexportMakesItsModuleTheDefiningOne) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export * from "./b"; export * from "./c";)");
  tree.file("b.ts", "export const x = 1;");
  tree.file("c.ts", R"(export { x } from "./b";)");
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./a", "x")), IsEmpty());
}

// The module's own named re-export is looked at before its star sources, so `b.ts`, although
// written first, neither answers nor makes `x` ambiguous.
TEST_F(CrossFileTest, ANamedReexportWinsOverAStarExport) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export * from "./b"; export { x } from "./c";)");
  tree.file("b.ts", "export const x = 1;");
  tree.file("c.ts", "export const x = 2;");
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./a", "x")), ElementsAre("c.ts"));
}

TEST_F(CrossFileTest, StarIndexesAreCachedByContent) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export * from "./b";)");
  tree.file("b.ts", "export const x = 1;");
  lookup("app.ts", "./a", "x");
  // Indexes are stored under the module that has the star exports, here `a.ts`, not under the
  // modules they point to.
  const std::shared_ptr<const StarExportIndex> index = host->star_index_cache().find(tree.path("a.ts"));
  ASSERT_NE(index, nullptr);
  lookup("app.ts", "./a", "x");
  EXPECT_EQ(host->star_index_cache().find(tree.path("a.ts")), index);
  // The star source is the same, but the index is tied to the hash of the whole text, so any edit
  // of `a.ts` builds a new one.
  tree.file("a.ts", R"(export * from "./b"; export const y = 1;)");
  lookup("app.ts", "./a", "x");
  EXPECT_NE(host->star_index_cache().find(tree.path("a.ts")), index);
}

// Building the index of `a` needs that of `b`, which needs `a` again and is cut there. What is
// built below a cut depends on where the walk began, so no index of the cycle may be stored for
// later lookups.
TEST_F(CrossFileTest, StarCyclesGiveEmptyIndexesThatAreNotCached) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export * from "./b";)");
  tree.file("b.ts", R"(export * from "./a";)");
  const CrossFileResolution answer = lookup("app.ts", "./a", "x");
  EXPECT_EQ(path_of(answer), tree.path("a.ts"));
  EXPECT_FALSE(answer.value.has_value());
  EXPECT_THAT(dependency_paths(answer), IsEmpty());
  EXPECT_EQ(host->star_index_cache().size(), 0u);
}

// `pkg` does export `x`, but a star source that resolves into `node_modules` is left out of the
// index, so the name is not found. The other star source of the same barrel is still indexed.
TEST_F(CrossFileTest, StarSourcesInNodeModulesAreNotIndexed) {
  tree.file("app.ts");
  tree.file("barrel.ts", R"(export * from "pkg"; export * from "./local";)");
  tree.file("local.ts", "export const y = 1;");
  tree.file("node_modules/pkg/index.js", "export const x = 1;");
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./barrel", "x")), IsEmpty());
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./barrel", "y")), ElementsAre("local.ts"));
}

TEST_F(CrossFileTest, NamedReexportCyclesEnd) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export { x } from "./b";)");
  // An import that is exported again counts as a re-export, so this sends `x` back to `a.ts` just
  // as `export { x } from` would.
  tree.file("b.ts", R"(import { x } from "./a"; export { x };)");
  const CrossFileResolution answer = lookup("app.ts", "./a", "x");
  EXPECT_EQ(path_of(answer), tree.path("a.ts"));
  EXPECT_FALSE(answer.value.has_value());
  // `a.ts` is listed as a dependency of its own answer: the step from `b` back to `a` is recorded,
  // and the repeated (path, name) pair ends the walk there.
  EXPECT_THAT(dependency_paths(answer), ElementsAre("b.ts", "a.ts"));
}

// A cached star index can outlive the modules it names: after b changes to
// re-export a, a's old index still sends x to b, and b's index sends it back.
TEST_F(CrossFileTest, AStaleStarIndexCannotSendTwoModulesToEachOther) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export * from "./b";)");
  tree.file("b.ts", "export const x = 1;");
  // Fills the cache with an index for `a.ts` that sends `x` to `b.ts`.
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./a", "x")), ElementsAre("b.ts"));
  ASSERT_NE(host->star_index_cache().find(tree.path("a.ts")), nullptr);
  // The text of `a.ts` does not change, so the stored index still fits its hash and is used again.
  tree.file("b.ts", R"(export * from "./a";)");
  const CrossFileResolution answer = lookup("app.ts", "./a", "x");
  EXPECT_FALSE(answer.value.has_value());
  EXPECT_EQ(path_of(answer), tree.path("a.ts"));
}

TEST_F(CrossFileTest, LongReexportChainsStopAtTheNestingBound) {
  tree.file("app.ts");
  // 50 links more than the nesting bound allows. The last file names a module that is not written,
  // so no `x` is ever defined, and the test is about ending rather than about a value.
  const int length = static_cast<int>(kMaxNestingDepth) + 50;
  for (int i = 0; i < length; ++i) {
    tree.file("m" + std::to_string(i) + ".ts", "export { x } from \"./m" + std::to_string(i + 1) + "\";");
  }
  const CrossFileResolution answer = lookup("app.ts", "./m0", "x");
  EXPECT_EQ(path_of(answer), tree.path("m0.ts"));
  // Every followed link adds one dependency, so the length of the list shows how far the walk
  // went.
  EXPECT_LE(answer.dependencies.size(), kMaxNestingDepth);
}

TEST_F(ExportValuesTest, ConstantsOfEveryShape) {
  EXPECT_EQ(plain_value(value_of("export const a = 1, b = 'x';", "a")), "1");
  EXPECT_EQ(plain_value(value_of("export const a = 1, b = 'x';", "b")), R"("x")");
  // The spread keeps its place: `color` from `base` comes first, then `size`.
  EXPECT_EQ(plain_value(value_of("const base = { color: 'red' }; export const theme = { ...base, size: 2 };", "theme")),
            R"({"color":"red","size":2})");
  // The hole in `[, c]` skips the 2, so `c` is the second element, 3.
  EXPECT_EQ(plain_value(value_of("const o = { a: 1, b: [2, 3] }; export const { a, b: [, c] } = o;", "c")), "3");
  // Both names are exported, yet neither has a value: `later` has no initialiser, and a default
  // export's expression is not evaluated as a binding.
  EXPECT_FALSE(value_of("export let later;", "later").has_value());
  EXPECT_FALSE(value_of("export default { color: 'red' };", "default").has_value());
}

TEST_F(ExportValuesTest, LocalSpecifiersAndFunctions) {
  // The value is stored under the exported name `gap`, not under the local `size`.
  EXPECT_EQ(plain_value(value_of("const size = 4; export { size as gap };", "gap")), "4");
  const std::optional<ExportValue> f = value_of("export function f(a) { return a; }", "f");
  // An assertion and not an expectation, because the next line dereferences the optional.
  ASSERT_TRUE(f.has_value());
  EXPECT_TRUE(std::holds_alternative<ExportValue::Function>(f->v));
  const std::optional<ExportValue> g = value_of("export const g = (a) => a * 2;", "g");
  ASSERT_TRUE(g.has_value());
  EXPECT_TRUE(std::holds_alternative<ExportValue::Function>(g->v));
  // Declaring first and exporting later must give the same kind of value as the two direct forms
  // above.
  const std::optional<ExportValue> h = value_of("const h = (a) => a; export { h };", "h");
  ASSERT_TRUE(h.has_value());
  EXPECT_TRUE(std::holds_alternative<ExportValue::Function>(h->v));
}

// Whether a `cva` call is a recipe is decided by the module it is imported from, not by its name.
// Both texts are alike except for that module.
TEST_F(ExportValuesTest, RecipesOfTheConfiguredCssModule) {
  const std::optional<ExportValue> recipe = value_of(
      "import { cva } from 'doduda-vezovi/css'; export const button = cva({ base: { color: 'red' } });", "button");
  ASSERT_TRUE(recipe.has_value());
  const auto* call = std::get_if<ExportValue::RecipeCall>(&recipe->v);
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->kind, "cva");
  EXPECT_EQ(testing::Fixture::json(call->config), R"({"base":{"color":"red"}})");
  const std::optional<ExportValue> elsewhere =
      value_of("import { cva } from 'other-lib'; export const button = cva({ base: { color: 'red' } });", "button");
  // Says only what must not happen: such a call may have no value or one of another kind, but it
  // may not pass for a recipe.
  EXPECT_TRUE(!elsewhere || !std::holds_alternative<ExportValue::RecipeCall>(elsewhere->v));
}

// `gap` is computed from an import and not re-exported: 4 * 2 = 8. `tokens.ts` still becomes a
// dependency, because its content went into the value and a change there must be noticed.
TEST_F(CrossFileTest, ImportedConstantsAreFollowedIntoFurtherModules) {
  tree.file("app.ts");
  tree.file("tokens.ts", "export const base = 4;");
  tree.file("theme.ts", "import { base } from './tokens'; export const gap = base * 2;");
  const CrossFileResolution answer = lookup("app.ts", "./theme", "gap");
  EXPECT_EQ(plain_value(answer), "8");
  EXPECT_THAT(dependency_paths(answer), ElementsAre("tokens.ts"));
  EXPECT_EQ(answer.dependencies[0].content_hash, hash_of("export const base = 4;"));
}

TEST_F(CrossFileTest, StarExportsReachTheDefiningModulesValue) {
  tree.file("app.ts");
  tree.file("index.ts", "export * from './colors'; export * from './sizes';");
  tree.file("colors.ts", "export const primary = 'blue';");
  tree.file("sizes.ts", "export const gap = 2;");
  EXPECT_EQ(plain_value(lookup("app.ts", "./index", "primary")), R"("blue")");
  EXPECT_EQ(plain_value(lookup("app.ts", "./index", "gap")), "2");
}

TEST_F(CrossFileTest, TsconfigAliasesReachTheModule) {
  // `@theme/tokens` maps to `theme/tokens` below the tsconfig's folder. The alias is used twice,
  // once from `src` and once inside `theme/index.ts`, so it must work for an importer that is
  // itself an imported module.
  tree.file("tsconfig.json", R"({"compilerOptions": {"baseUrl": ".", "paths": {"@theme/*": ["theme/*"]}}})");
  tree.file("src/app.ts");
  tree.file("theme/tokens.ts", "export const gap = 3;");
  tree.file("theme/index.ts", "export { gap as space } from '@theme/tokens';");
  EXPECT_EQ(plain_value(lookup("src/app.ts", "@theme/index", "space")), "3");
}

// The text of `theme.ts` never changes, so its own hash would still allow reuse. The record also
// has to be checked against the hashes of its dependencies, or the lookup would go on giving 8
// instead of 5 * 2 = 10.
TEST_F(CrossFileTest, AChangedDependencyReloadsTheModule) {
  tree.file("app.ts");
  tree.file("tokens.ts", "export const base = 4;");
  tree.file("theme.ts", "import { base } from './tokens'; export const gap = base * 2;");
  EXPECT_EQ(plain_value(lookup("app.ts", "./theme", "gap")), "8");
  const std::shared_ptr<const ModuleRecord> first = cached("theme.ts");
  tree.file("tokens.ts", "export const base = 5;");
  EXPECT_EQ(plain_value(lookup("app.ts", "./theme", "gap")), "10");
  EXPECT_NE(cached("theme.ts"), first);
}

TEST_F(CrossFileTest, AnImportThatStartsToResolveReloadsTheModule) {
  tree.file("app.ts");
  tree.file("theme.ts", "import { base } from './tokens'; export const gap = base * 2;");
  const CrossFileResolution missing = lookup("app.ts", "./theme", "gap");
  EXPECT_FALSE(missing.value.has_value());
  // The failure belongs to the module that wrote the import, `theme.ts`, not to the file the
  // lookup started from.
  EXPECT_THAT(missing.unresolved, ElementsAre(UnresolvedImport{tree.path("theme.ts"), "./tokens"}));
  tree.file("tokens.ts", "export const base = 1;");
  // Lets the resolver look at the disk again; after that, the cached record of `theme.ts` is out
  // of date because an import it lists as failed now resolves, and 1 * 2 = 2 is found.
  host->clear_resolver_cache();
  EXPECT_EQ(plain_value(lookup("app.ts", "./theme", "gap")), "2");
}

// a imports y from b, b imports x from a: the innermost lookup of x meets the
// load of a for x in progress, so neither ends with a value, and both are cached.
TEST_F(CrossFileTest, MutuallyImportingConstantsEndWithoutValues) {
  tree.file("app.ts");
  tree.file("a.ts", "import { y } from './b'; export const x = y;");
  tree.file("b.ts", "import { x } from './a'; export const y = x;");
  const CrossFileResolution answer = lookup("app.ts", "./a", "x");
  EXPECT_FALSE(answer.value.has_value());
  // The state made by `lookup` has no ledger, so even records whose analysis was cut by the cycle
  // go into the host's cache.
  EXPECT_NE(cached("a.ts"), nullptr);
  EXPECT_NE(cached("b.ts"), nullptr);
}

// A second load of a module under another name sees the constants that do
// not depend on the load in progress.
TEST_F(CrossFileTest, AModuleLoadedTwiceSeesItsOwnPlainConstants) {
  tree.file("app.ts");
  tree.file("a.ts", "import { y } from './b'; export const z = 1; export const x = y;");
  tree.file("b.ts", "import { z } from './a'; export const y = z + 1;");
  // Loading `a` for `x` asks `b` for `y`, which asks `a` for `z`. That second load of `a` runs
  // under another name, so the loading guard lets it through; it finds z = 1, which gives y = 2
  // and then x = 2. With one load per module allowed, `z` would be missing.
  EXPECT_EQ(plain_value(lookup("app.ts", "./a", "x")), "2");
}

// Two modules import every export of each other, so each nested analysis
// would start one more load of the same two files.
TEST_F(CrossFileTest, NestedLoadsOfOneModuleAreBounded) {
  tree.file("app.ts");
  // Builds one import list per module with all 40 names of the other; the last name closes the
  // list instead of adding a comma.
  std::string a = "import { ", b = "import { ";
  const int names = 40;
  for (int i = 0; i < names; ++i) {
    a += "b" + std::to_string(i) + (i + 1 < names ? ", " : " } from './b';\n");
    b += "a" + std::to_string(i) + (i + 1 < names ? ", " : " } from './a';\n");
  }
  for (int i = 0; i < names; ++i) {
    // Each constant is the next one of the other module: a0 = b1, b1 = a2, and a39 wraps round to
    // b0. Every step asks for a name not yet being loaded, so the guard on (path, name) pairs
    // alone would not stop the nesting early.
    a += "export const a" + std::to_string(i) + " = b" + std::to_string((i + 1) % names) + ";\n";
    b += "export const b" + std::to_string(i) + " = a" + std::to_string((i + 1) % names) + ";\n";
  }
  tree.file("a.ts", a);
  tree.file("b.ts", b);
  // The answer does not matter here, only how often the two files were read: fewer than 8 * 40 =
  // 320 times together.
  lookup("app.ts", "./a", "a0");
  // Unbounded, the loads nest once per name (80 deep here) and every level
  // reads both files once per name; bounded, a few levels do.
  EXPECT_LT(fs->reads[tree.path("a.ts")] + fs->reads[tree.path("b.ts")], 8 * names);
}

// Whole extractions of a file whose style arguments use other modules' exports.
class ExtractAcrossFilesTest : public CrossFileTest {
 protected:
  FileExtraction extract_app(std::string_view source) {
    tree.file("src/app.tsx", source);
    // The file is also on disk, as resolving its imports needs an existing importer. No shared
    // state is passed, so calls in one test have only the host's caches in common.
    return extract(source, tree.path("src/app.tsx"), config, {.host = host.get()});
  }
  static std::string first_arg(const FileExtraction& out) {
    // A text that cannot equal the expected JSON, so a missing call shows as a failed comparison
    // instead of an access past the end.
    if (out.calls.empty() || out.calls[0].args.empty()) return "no call";
    return testing::Fixture::json(out.calls[0].args[0]);
  }
};

TEST_F(ExtractAcrossFilesTest, ConstantsAndFunctionsOfAnotherModule) {
  tree.file("src/tokens.ts",
            "export const colors = { primary: 'blue' };\nexport const space = (n: number) => n * 4;\n");
  const FileExtraction out = extract_app(
      "import { css } from 'doduda-vezovi/css';\nimport { colors, space } from './tokens';\n"
      "css({ color: colors.primary, margin: space(2) });\n");
  // Both kinds of export arrive: `colors.primary` is read from an imported object, and `space(2)`
  // runs the imported arrow function through the evaluator, 2 * 4 = 8.
  EXPECT_EQ(first_arg(out), R"({"color":"blue","margin":8})");
  // Two names were looked up in the module, but it is listed as one dependency.
  ASSERT_EQ(out.file_dependencies.size(), 1u);
  EXPECT_EQ(out.file_dependencies[0].path, tree.path("src/tokens.ts"));
  EXPECT_EQ(out.file_dependencies[0].content_hash,
            hash_of("export const colors = { primary: 'blue' };\nexport const space = (n: number) => n * 4;\n"));
  EXPECT_THAT(out.unresolved_imports, IsEmpty());
}

TEST_F(ExtractAcrossFilesTest, NamesFromAModuleWithoutValuesAreRecordedOnceWithEachOtherModule) {
  // A module with no ES exports: it has no value for any name and passes none on, so a lookup may
  // answer further names of the import from the first one.
  const std::string plain = "module.exports = require('./impl');\n";
  const std::string tokens = "export const colors = { primary: 'blue' };\n";
  tree.file("src/plain.js", plain);
  tree.file("src/tokens.ts", tokens);
  // One import's names read before and after another module is loaded.
  const FileExtraction out = extract_app(
      "import { css } from 'doduda-vezovi/css';\nimport { a, b, c } from './plain';\n"
      "import { colors } from './tokens';\n"
      "css({ color: colors.primary });\ncss({ color: a, margin: b });\ncss({ padding: c, color: colors.primary });\n");
  // Stops the test here if nothing was extracted, since `back()` on an empty list is undefined.
  ASSERT_FALSE(out.calls.empty());
  EXPECT_THAT(testing::Fixture::json(out.calls.back().args[0]), ::testing::HasSubstr("blue"));
  // Three names of `plain.js` without a value still make it a dependency, once: an edit could give
  // them values.
  ASSERT_EQ(out.file_dependencies.size(), 2u);
  EXPECT_EQ(out.file_dependencies[0].path, tree.path("src/plain.js"));
  EXPECT_EQ(out.file_dependencies[0].content_hash, hash_of(plain));
  EXPECT_EQ(out.file_dependencies[1].path, tree.path("src/tokens.ts"));
  EXPECT_EQ(out.file_dependencies[1].content_hash, hash_of(tokens));
}

TEST_F(ExtractAcrossFilesTest, ThroughBarrelsAndPathAliases) {
  tree.file("tsconfig.json", R"({"compilerOptions": {"baseUrl": ".", "paths": {"@/*": ["src/*"]}}})");
  tree.file("src/theme/colors.ts", "export const brand = 'teal';");
  // The same constant by two ways: `brand` through the star export and `accent` through a renamed
  // one.
  tree.file("src/theme/index.ts", "export * from './colors';\nexport { brand as accent } from './colors';\n");
  const FileExtraction out = extract_app(
      "import { css } from 'doduda-vezovi/css';\nimport { brand, accent } from '@/theme';\n"
      "css({ color: brand, borderColor: accent });\n");
  EXPECT_EQ(first_arg(out), R"({"color":"teal","borderColor":"teal"})");
  std::vector<std::string> paths;
  for (const FileDependency& d : out.file_dependencies) paths.push_back(d.path.substr(tree.root().size() + 1));
  // The barrel and the module behind it are both listed, each once, though two names went through
  // them.
  EXPECT_THAT(paths, ElementsAre("src/theme/colors.ts", "src/theme/index.ts"));
}

TEST_F(ExtractAcrossFilesTest, CyclesAndMissingModulesEndWithoutValues) {
  tree.file("src/a.ts", "import { y } from './b';\nexport const x = y;\n");
  tree.file("src/b.ts", "import { x } from './a';\nexport const y = x;\n");
  const FileExtraction out = extract_app(
      "import { css } from 'doduda-vezovi/css';\nimport { x } from './a';\nimport { z } from './missing';\n"
      "css({ color: x, margin: z, padding: 1 });\n");
  // Properties whose value stays unknown are left out, and the rest of the object is still
  // extracted.
  EXPECT_EQ(first_arg(out), R"({"padding":1})");
  // Only the missing module is reported. The cycle between `a` and `b` gives no value either, but
  // its imports do resolve.
  EXPECT_THAT(out.unresolved_imports, ElementsAre(UnresolvedImport{tree.path("src/app.tsx"), "./missing"}));
}

TEST_F(ExtractAcrossFilesTest, ModulesAreParsedOncePerContent) {
  tree.file("src/tokens.ts", "export const gap = 2;");
  const std::string app = "import { css } from 'doduda-vezovi/css';\nimport { gap } from './tokens';\ncss({ gap });\n";
  extract_app(app);
  const std::shared_ptr<const ModuleRecord> record = cached("src/tokens.ts");
  ASSERT_NE(record, nullptr);
  // Every round reads the module again to compare its hash, but must not build a new record, which
  // the pointer check after the loop proves.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(first_arg(extract_app(app)), R"({"gap":2})");
  EXPECT_EQ(cached("src/tokens.ts"), record);
  tree.file("src/tokens.ts", "export const gap = 3;");
  EXPECT_EQ(first_arg(extract_app(app)), R"({"gap":3})");
  EXPECT_NE(cached("src/tokens.ts"), record);
}

// What an extraction found through other modules, as one text.
std::string cross_file_facts(const FileExtraction& out) {
  // One text holds everything that cross-file lookups can change, in the order reported, so a
  // single comparison also catches a changed order, and a failure prints the difference.
  std::string text;
  for (const MatchedImport& m : out.matched) text += "match " + m.module + " " + m.name + " " + m.alias + "\n";
  for (const ExtractedCall& call : out.calls) {
    for (const auto& arg : call.args) text += "arg " + testing::Fixture::json(arg) + "\n";
  }
  for (const FileDependency& d : out.file_dependencies) {
    text += "dep " + d.path + " " + (d.content_hash ? std::to_string(*d.content_hash) : "none") + "\n";
  }
  for (const UnresolvedImport& u : out.unresolved_imports) text += "unresolved " + u.importer + " " + u.specifier + "\n";
  return text;
}

// Files of one batch share a state, and their imports mostly repeat the last
// file's text: what each finds must be what a fresh extraction finds, in
// every folder and after the module, the folder or the package changes.
TEST_F(ExtractAcrossFilesTest, RepeatedImportsAnswerAsAFreshExtractionDoes) {
  const std::string app =
      "import { useThing, useOther, css as style } from 'ui-kit';\n"
      "useThing(); useOther(); useThing();\nstyle({ color: 'red' });\n";
  // The outer package, found from `src/a`: its path matches no category, so `style` is an ordinary
  // function there.
  tree.file("node_modules/ui-kit/package.json", R"({"main": "index.js"})");
  tree.file("node_modules/ui-kit/index.js", "module.exports = {};\n");
  // From here `ui-kit` resolves into a folder that the style matcher names.
  tree.file("src/b/node_modules/ui-kit/package.json", R"({"main": "doduda-vezovi/css.js"})");
  // The nearer package wins for files in `src/b`, so the same import text makes `style` the style
  // function there. An answer carried from one folder to the other would be wrong.
  tree.file("src/b/node_modules/ui-kit/doduda-vezovi/css.js", "module.exports = {};\n");
  // Two files in a folder, two in the other, then back to the first: this covers repeating the
  // last answer, leaving it and returning to it.
  const std::vector<std::string> files = {"src/a/one.tsx", "src/a/two.tsx", "src/b/one.tsx",
                                          "src/b/two.tsx", "src/a/three.tsx"};
  // One file declares its import after more bindings than the answers' inline words hold.
  std::string late = "useThing(); useOther(); useThing();\nstyle({ color: 'red' });\n";
  for (int i = 0; i < 140; ++i) late += "const v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
  late += "import { useThing, useOther, css as style } from 'ui-kit';\n";
  const std::vector<std::string> texts = {app, app, app, app, late};
  for (size_t i = 0; i < files.size(); ++i) tree.file(files[i], texts[i]);
  // As the project's, which makes the hooks' calls ask for other modules' recipes.
  RecipeRawCallback recipe_raw = [](std::string_view, const literal::LiteralValue&, const literal::LiteralValue&) {
    return std::optional<literal::LiteralValue>();
  };
  // Runs all files through one shared state and compares each with an extraction that has a host
  // and a state of its own. `step` only labels failures.
  auto check_batch = [&](std::string_view step) {
    CrossFileState batch;
    batch.host = host.get();
    for (size_t i = 0; i < files.size(); ++i) {
      const std::string& file = files[i];
      const std::string& text = texts[i];
      const std::string path = tree.path(file);
      const ExtractOptions shared{
          .cross_file = &batch, .host = host.get(), .recipe_raw = &recipe_raw, .keep_matched = true};
      const std::string cached = cross_file_facts(extract(text, path, config, shared));
      // A host with empty caches serves as the reference, since it cannot repeat an earlier
      // answer.
      ResolverHost fresh_host;
      const ExtractOptions fresh{.host = &fresh_host, .recipe_raw = &recipe_raw, .keep_matched = true};
      EXPECT_EQ(cached, cross_file_facts(extract(text, path, config, fresh))) << step << ": " << file;
      // Two empty results would also be equal; asking for a dependency line shows that the import
      // was really followed.
      EXPECT_THAT(cached, ::testing::HasSubstr("dep ")) << step << ": " << file;
    }
  };
  check_batch("first");
  // The module keeps its path but gets another hash, so the records cached during the first batch
  // must not be used again.
  tree.file("node_modules/ui-kit/index.js", "module.exports = { useThing: 1 };\n");
  check_batch("module changed");
  // Now `src/a` gets a nearer package too, so from this step on `style` is the style function in
  // that folder as well.
  tree.file("src/a/node_modules/ui-kit/package.json", R"({"main": "doduda-vezovi/css.js"})");
  tree.file("src/a/node_modules/ui-kit/doduda-vezovi/css.js", "module.exports = {};\n");
  // The resolver may keep what it found in a folder, so it has to be cleared after packages were
  // added or changed.
  host->clear_resolver_cache();
  check_batch("folder changed");
  // The reverse change: the package of `src/b` now points to a file that matches no category.
  tree.file("src/b/node_modules/ui-kit/package.json", R"({"main": "other.js"})");
  tree.file("src/b/node_modules/ui-kit/other.js", "module.exports = {};\n");
  host->clear_resolver_cache();
  check_batch("package changed");
}

// A batch's files mostly begin with the imports of the file before: each step
// repeats or nearly repeats the last one's imports, and changes one thing the
// answers depend on. Every file must find what a fresh extraction finds.
TEST_F(ExtractAcrossFilesTest, FilesThatRepeatTheLastImportsAnswerAsAFreshExtractionDoes) {
  const std::string head = "import { useThing, css as style } from 'ui-kit';\n";
  const std::string body = "useThing();\nstyle({ color: 'red' });\n";
  const std::string app = head + body;
  tree.file("node_modules/ui-kit/package.json", R"({"main": "index.js"})");
  tree.file("node_modules/ui-kit/index.js", "module.exports = {};\n");
  // From src/b, `ui-kit` resolves into a folder that the style matcher names.
  tree.file("src/b/node_modules/ui-kit/package.json", R"({"main": "doduda-vezovi/css.js"})");
  tree.file("src/b/node_modules/ui-kit/doduda-vezovi/css.js", "module.exports = {};\n");
  // The same settings but for the css module, so the same import text in the same folder matches
  // nothing. The batch must not reuse what it matched under the other settings.
  ExtractorConfig elsewhere = config;
  elsewhere.css.modules = {"elsewhere/css"};
  RecipeRawCallback recipe_raw = [](std::string_view, const literal::LiteralValue&, const literal::LiteralValue&) {
    return std::optional<literal::LiteralValue>();
  };
  // One file of the batch. `styled` states the expected outcome outright, so the test does not
  // rest only on two extractions agreeing.
  struct Step {
    std::string_view name;
    std::string file;  // relative to the tree
    std::string text;
    const ExtractorConfig* config;
    bool styled;  // whether `style` is the style function
    bool on_disk = true;
  };
  // The order is part of the test: each step meets what the one before left in the state, so
  // moving or removing one changes what its neighbour checks. Steps that change something are
  // mostly followed by one that goes back, to catch an answer that was overwritten or kept
  // wrongly.
  const std::vector<Step> steps = {
      {"first in src/b", "src/b/one.tsx", app, &config, true},
      {"again in src/b", "src/b/two.tsx", app, &config, true},
      {"an importer that is no file", "src/b/gone.tsx", app, &config, false, false},
      {"a file again", "src/b/three.tsx", app, &config, true},
      {"other settings", "src/b/four.tsx", app, &elsewhere, false},
      {"the first settings", "src/b/five.tsx", app, &config, true},
      {"another folder", "src/a/one.tsx", app, &config, false},
      {"back in src/b", "src/b/six.tsx", app, &config, true},
      {"another language", "src/b/eleven.js", app, &config, true},
      {"one more import", "src/b/seven.tsx", head + "import { css } from 'doduda-vezovi/css';\n" + body, &config, true},
      {"one import fewer", "src/b/eight.tsx", "import { css } from 'doduda-vezovi/css';\n" + body, &config,
       false},
      {"a type-only import besides", "src/b/nine.tsx", "import type { T } from 'ui-kit';\n" + app, &config, true},
      {"the same imports", "src/b/ten.tsx", "import type { T } from 'ui-kit';\n" + app, &config, true},
      {"the folder's package changes", "src/b/twelve.tsx", "import type { T } from 'ui-kit';\n" + app, &config,
       false},
  };
  // One state for all steps, kept even across the package change near the end.
  CrossFileState batch;
  batch.host = host.get();
  for (const Step& step : steps) {
    // The change must come right before its own step, as the steps before it rely on the old
    // package. The step uses a file name the state has not seen, so its import has to be resolved
    // anew.
    if (step.name == "the folder's package changes") {
      tree.file("src/b/node_modules/ui-kit/package.json", R"({"main": "other.js"})");
      tree.file("src/b/node_modules/ui-kit/other.js", "module.exports = {};\n");
      host->clear_resolver_cache();
    }
    // The step with `on_disk` false leaves its file out: an importer that does not exist must not
    // get the answer kept for the folder's existing files.
    if (step.on_disk) tree.file(step.file, step.text);
    const std::string path = tree.path(step.file);
    const ExtractOptions shared{
        .cross_file = &batch, .host = host.get(), .recipe_raw = &recipe_raw, .keep_matched = true};
    const std::string cached = cross_file_facts(extract(step.text, path, *step.config, shared));
    ResolverHost fresh_host;
    const ExtractOptions fresh{.host = &fresh_host, .recipe_raw = &recipe_raw, .keep_matched = true};
    EXPECT_EQ(cached, cross_file_facts(extract(step.text, path, *step.config, fresh))) << step.name;
    EXPECT_EQ(cached.find("match ui-kit css style\n") != std::string::npos, step.styled) << step.name;
  }
}

// The names of an import whose module has no values are answered from its
// first name; another lookup in between must leave each file's dependencies
// as a lookup per name writes them.
TEST_F(ExtractAcrossFilesTest, NamesOfAnImportWithoutValuesKeepTheirRecordsAroundOtherLookups) {
  const std::string plain = "module.exports = require('./impl');\n";
  const std::string tokens = "export const gap = 2;\n";
  tree.file("src/plain.js", plain);
  tree.file("src/tokens.ts", tokens);
  // The expected lines have exactly the form `cross_file_facts` writes, hash included, so they can
  // be searched for in its output.
  const std::string plain_dep = "dep " + tree.path("src/plain.js") + " " + std::to_string(hash_of(plain)) + "\n";
  const std::string tokens_dep = "dep " + tree.path("src/tokens.ts") + " " + std::to_string(hash_of(tokens)) + "\n";
  const std::string head = "import { css } from 'doduda-vezovi/css';\n";
  // A body and the dependency lines that must appear in its facts, next to each other and in this
  // order.
  struct Case {
    std::string_view name;
    std::string body;
    std::string deps;
  };
  // Each case but the first puts something between or beside the names of the import that has no
  // values: another declaration, a module that loads, one that fails to resolve, or other kinds of
  // import names. Loading and failing both change the state's version, after which the kept answer
  // may not simply be repeated.
  const std::vector<Case> cases = {
      {"one import", "import { a, b, c } from './plain';\ncss({ color: a, margin: b, padding: c });\n", plain_dep},
      {"a second import of the module between the names",
       "import { a, b } from './plain';\nimport { d } from './plain';\ncss({ color: a, top: d, margin: b });\n",
       plain_dep},
      {"a local module between the names",
       "import { a, b } from './plain';\nimport { gap } from './tokens';\ncss({ color: a, gap, margin: b });\n",
       plain_dep + tokens_dep},
      {"a missing module between the names",
       "import { a, b } from './plain';\nimport { z } from './missing';\ncss({ color: a, top: z, margin: b });\n",
       plain_dep},
      {"default, namespace and string names",
       "import p, { a, 'b-c' as b } from './plain';\nimport * as ns from './plain';\n"
       "css({ color: a, top: p, left: ns.x, margin: b });\n",
       plain_dep},
      {"a name declared twice",
       "import { a, b } from './plain';\nimport { a } from './tokens';\ncss({ color: a, margin: b });\n", plain_dep},
  };
  for (const Case& c : cases) {
    const std::string text = head + c.body;
    const std::string path = tree.path("src/app.tsx");
    tree.file("src/app.tsx", text);
    ResolverHost fresh_host;
    // The reference is itself checked against the expected lines before anything is compared with
    // it; otherwise a mistake common to both ways would go unseen.
    const std::string fresh = cross_file_facts(extract(text, path, config, {.host = &fresh_host}));
    EXPECT_THAT(fresh, ::testing::HasSubstr(c.deps)) << c.name;
    // Again in one batch, where the second file starts from the first one's answer.
    CrossFileState batch;
    batch.host = host.get();
    // In the first round the state is empty; in the second it already holds the modules and the
    // last answer of the first.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(cross_file_facts(extract(text, path, config, {.cross_file = &batch, .host = host.get()})), fresh)
          << c.name << " " << i;
    }
  }
}

// Everything an extraction reports that the scope tables can change, as one text.
std::string extraction_facts(const FileExtraction& out) {
  // Starts with the cross-file facts and adds calls, JSX, diagnostics, token references, recipe
  // calls and binding uses, with source positions where there are any, so that a callee taken for
  // the wrong declaration shows up.
  std::string text = cross_file_facts(out);
  for (const ExtractedCall& call : out.calls) {
    text += "call " + call.name + " " + call.alias + " " + std::string(match_category_name(call.category)) + " " +
            std::to_string(call.start) + "-" + std::to_string(call.end) + (call.details.raw ? " raw" : "") +
            (call.recipe_name ? " recipe=" + *call.recipe_name : "") + "\n";
  }
  for (const ExtractedJsx& jsx : out.jsx) {
    text += "jsx " + jsx.name + " " + jsx.alias + " " + std::to_string(jsx.span.start) + " " +
            testing::Fixture::json(jsx.data) + "\n";
  }
  for (const Diagnostic& d : out.diagnostics) {
    text += "diagnostic " + d.code + " " + d.message + (d.span ? " at " + std::to_string(d.span->start) : "") + "\n";
  }
  for (const TokenReference& t : out.token_references) text += "token " + t.path + "\n";
  for (const ScopeRecipeCall& r : out.recipe_calls) {
    text += "recipe call " + std::to_string(r.start) + "-" + std::to_string(r.end) + " ";
    // The payload is either an imported recipe call or a raw result; `std::get` in the other
    // branch would throw on any third alternative.
    if (const auto* imported = std::get_if<ImportedRecipeCall>(&r.payload)) {
      text += imported->kind + " " + testing::Fixture::json(imported->config) + " " +
              testing::Fixture::json(imported->selection) + "\n";
    } else {
      text += "raw " + testing::Fixture::json(std::get<RawRecipeResult>(r.payload).value) + "\n";
    }
  }
  for (const ImportReference& r : out.import_references) {
    text += "references " + r.local;
    for (const Span& s : r.spans) text += " " + std::to_string(s.start);
    text += "\n";
  }
  for (const CallBinding& b : out.call_bindings) {
    text += "binding " + b.name + " " + std::to_string(b.calls.size()) + " " + std::to_string(b.raw_calls.size()) +
            (b.opaque_use ? " opaque" : "") + (b.non_call_use ? " value" : "") + "\n";
  }
  return text;
}

// Tables analyse a file only when a question needs it, and answer who a
// callee named after an import is from the import declarations: every
// result must be what tables that analyse up front give.
TEST_F(ExtractAcrossFilesTest, AnalysingOnDemandFindsWhatAnalysingUpFrontFinds) {
  tree.file("src/recipes.ts",
            "import { cva } from 'doduda-vezovi/css';\n"
            "export const button = cva({ base: { color: 'red' }, variants: { size: { sm: { padding: '1' } } } });\n");
  tree.file("src/tokens.ts", "export const tone = 'blue';\nexport const palette = { red: 'crimson' };\n");
  tree.file("src/hooks.js", "export function useThing() {}\n");
  const std::string head =
      "import { css } from 'doduda-vezovi/css';\nimport { button } from './recipes';\n"
      "import { tone, palette } from './tokens';\nimport { useThing } from './hooks';\n";
  // Most bodies declare an imported name again in some form, or use one in an unusual place. In
  // the second, the inner `css` is a parameter of `f`, so only `css({ color: 'blue' })` is a style
  // call. Others declare a type, enum member, catch parameter or block constant of that name,
  // which hide the import in some places or not at all.
  const std::vector<std::string> bodies = {
      "useThing(); button({ size: 'sm' }); css({ color: 'red' });",
      "function f(css) { css({ color: 'red' }) }\ncss({ color: 'blue' });",
      "function g() { const css = (x) => x; css({ margin: 1 }) }\ncss({ margin: 2 });",
      "const h = (button) => button({ size: 'sm' });\nbutton({ size: 'sm' });",
      "type css = { a: 1 };\ncss({ color: 'red' });",
      "interface button { size: string }\nbutton({ size: 'sm' });",
      "namespace useThing { export const x = 1; }\nuseThing();",
      "enum E { useThing = 1, other = useThing }\nuseThing(); css({ top: E.other });",
      "var useThing = 1;\nvar useThing = 2;\nuseThing();",
      "function button() {}\nfunction button(x) { return x }\nbutton({ size: 'sm' });",
      "declare function useThing(): void;\nuseThing();",
      "class K { m(button) { return button({ size: 'sm' }) } }\nbutton({ size: 'sm' });",
      "try { useThing() } catch (useThing) { useThing() }",
      "{ const { button } = { button: null }; button({ size: 'sm' }); }\nbutton({ size: 'sm' });",
      "css({ color: tone, background: palette.red });\ncss({ color: palette.red });",
      "palette(); tone(); css({ color: tone });",
      "button.raw({ size: 'sm' }); button({}); css({ color: tone });",
      "const b = button; b({ size: 'sm' });",
      "export { useThing }; useThing();",
      "function useLater() { return css({ color: late }) }\nconst late = tone;\nuseLater();",
      "useThing(); function deep() { if (1) { for (;;) { const useThing = 2; useThing(); } } }",
  };
  // Each body also below imports the analysis alone lists, and below one import too many to compare.
  std::vector<std::string> texts;
  // Six texts for each body: the plain one and five with further imports around it.
  for (const std::string& body : bodies) {
    texts.push_back(head + body + "\n");
    texts.push_back(head + "declare module 'm' { import { css } from 'other'; }\n" + body + "\n");
    texts.push_back(head + "import hooks = require('./hooks');\n" + body + "\n");
    texts.push_back(head + "import type { tone as T } from './tokens';\nimport { useThing as u } from './hooks';\n" +
                    body + "\n");
    // Default, namespace and renamed imports, each local its own binding.
    texts.push_back(head + "import Thing, * as all from './hooks';\nimport { tone as shade } from './tokens';\n" +
                    body + "\nThing(); all.useThing(); shade();\n");
    std::string many = head;
    // With the four imports of `head` this makes 18 declarations.
    for (int i = 0; i < 14; ++i) many += "import { x" + std::to_string(i) + " } from './tokens';\n";
    texts.push_back(many + body + "\n");
  }
  RecipeRawCallback recipe_raw = [](std::string_view kind, const literal::LiteralValue&,
                                    const literal::LiteralValue& props) {
    // Wraps the properties in an object keyed by the recipe's kind, so that both appear in the
    // facts and a wrong kind cannot go unnoticed.
    return std::optional<literal::LiteralValue>(literal::LiteralValue::object({{std::string(kind), props}}));
  };
  ExtractorConfig jsx_config = testing::design_system_config(true);
  const std::string path = tree.path("src/app.tsx");
  for (const std::string& text : texts) {
    tree.file("src/app.tsx", text);
    for (const ExtractorConfig* settings : {&config, &jsx_config}) {
      for (const bool details : {false, true}) {
        const ExtractOptions options{.recipe_raw = &recipe_raw, .keep_details = details, .keep_matched = true};
        // One extraction in the given mode. The mode is set by a free function and not through the
        // options, so it is set back before returning; otherwise it would carry over into later
        // extractions.
        auto facts = [&](bool up_front) {
          analyze_scope_tables_up_front(up_front);
          // Each run gets its own host, so the second cannot profit from modules the first one
          // cached.
          ResolverHost fresh_host;
          ExtractOptions with_host = options;
          with_host.host = &fresh_host;
          std::string found = extraction_facts(extract(text, path, *settings, with_host));
          analyze_scope_tables_up_front(false);
          return found;
        };
        // C++ does not fix the order in which the two arguments are evaluated. That does no harm
        // here, as each call sets its own mode and shares no host.
        EXPECT_EQ(facts(false), facts(true)) << text << (details ? "with details" : "");
      }
    }
  }
}

// Answers every name of every module with a recipe, so that each callee that
// names an import records a call; remembers what was asked.
class RecipesEverywhereHost final : public testing::LookupOnlyHost {
 public:
  std::string asked;

  CrossFileResolution lookup_export(CrossFileContext&, const LookupRequest& r) override {
    // One line per lookup, in the order asked: the text can be compared between runs, and its line
    // breaks give the number of lookups.
    asked += std::string(r.specifier) + " " + std::string(r.export_name) + "\n";
    CrossFileResolution answer;
    // The path and the hash are fixed and name no real file, so every answer is the same and any
    // difference between two runs comes from the analysis.
    answer.path = std::make_shared<const std::string>("/recipes.ts");
    answer.content_hash = 1;
    answer.value = ExportValue{ExportValue::RecipeCall{"cva", literal::LiteralValue::object({})}};
    return answer;
  }
};

// The same over the TypeScript of real packages, where every call of an
// imported name is a recipe call unless a local declaration hides the import.
TEST(AnalysingOnDemand, FindsWhatAnalysingUpFrontFindsInPackageSources) {
  namespace fs = std::filesystem;
  const fs::path modules = fs::path(KORVO_SOURCE_DIR) / "node_modules";
  const std::vector<fs::path> dirs = {modules / "rxjs" / "src", modules / "effect" / "src",
                                      modules / "@tanstack" / "react-router" / "src"};
  // Checked for all folders before any work, because iterating a missing directory throws. The
  // skip leaves the whole test, not just the loop.
  for (const fs::path& dir : dirs) {
    if (!fs::exists(dir)) GTEST_SKIP() << dir << " is missing; run npm install";
  }
  const ExtractorConfig config = testing::design_system_config(false);
  RecipeRawCallback recipe_raw = [](std::string_view, const literal::LiteralValue&,
                                    const literal::LiteralValue& props) {
    return std::optional<literal::LiteralValue>(props);
  };
  size_t files = 0, recipe_calls = 0, lookups = 0;
  for (const fs::path& dir : dirs) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
      const std::string ext = entry.path().extension().string();
      // Only the last extension is compared, so a `.d.ts` file has the extension ".ts" and is
      // included.
      if (!entry.is_regular_file() || (ext != ".ts" && ext != ".tsx")) continue;
      // Binary mode keeps the bytes as they are on every platform, so source positions are not
      // shifted by converted line ends.
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string path = entry.path().string();
      auto facts = [&](bool up_front) {
        analyze_scope_tables_up_front(up_front);
        RecipesEverywhereHost host;
        const FileExtraction out = extract(text, path, config, {.host = &host, .recipe_raw = &recipe_raw});
        analyze_scope_tables_up_front(false);
        // Both runs pass through here, so the totals are taken from the on-demand run alone;
        // otherwise each would be counted twice.
        if (!up_front) {
          recipe_calls += out.recipe_calls.size();
          lookups += static_cast<size_t>(std::count(host.asked.begin(), host.asked.end(), '\n'));
        }
        // Adds the questions to the results: the two modes must also ask for the same names in the
        // same order.
        return extraction_facts(out) + host.asked;
      };
      ++files;
      EXPECT_EQ(facts(false), facts(true)) << path;
    }
  }
  std::printf("%zu files, %zu lookups, %zu recipe calls\n", files, lookups, recipe_calls);
  // Lower limits that keep the test from passing on nothing, for example if the folders held few
  // sources or no callee were recognised as an import.
  EXPECT_GT(files, 500u);
  EXPECT_GT(lookups, 500u);
  EXPECT_GT(recipe_calls, 100u);
}

TEST_F(ExtractAcrossFilesTest, WithoutAHostNothingIsFollowed) {
  tree.file("src/tokens.ts", "export const gap = 2;");
  const std::string app =
      "import { css } from 'doduda-vezovi/css';\nimport { gap } from './tokens';\ncss({ gap, p: 1 });\n";
  tree.file("src/app.tsx", app);
  // With empty options there is no host to resolve "./tokens", though the file exists. `gap` stays
  // unknown and is left out, while `css` is still matched from the import as written, so `p` is
  // extracted.
  const FileExtraction out = extract(app, tree.path("src/app.tsx"), config, {});
  EXPECT_EQ(first_arg(out), R"({"p":1})");
  EXPECT_EQ(fs->reads[tree.path("src/tokens.ts")], 0);
}

}  // namespace
}  // namespace korvo::extractor
