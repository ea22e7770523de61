#include "lib/extractor/cross_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "lib/shared/content_hash.h"
#include "lib/extractor/resolver_host.h"
#include "lib/extractor/test_support.h"
#include "lib/js/parser.h"
#include "lib/resolver/test_tree.h"
#include "lib/shared/limits.h"

namespace korvo::extractor {
namespace {

using resolver::testing::TempTree;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// The operating system's files, with every read counted by path.
class CountingFileSystem final : public resolver::FileSystem {
 public:
  resolver::FileKind kind(const std::string& path) const override { return os_->kind(path); }
  std::optional<std::string> read_file(const std::string& path) const override {
    ++reads[path];
    return os_->read_file(path);
  }
  std::optional<std::string> canonicalize(const std::string& path) const override { return os_->canonicalize(path); }

  mutable std::map<std::string, int> reads;

 private:
  std::shared_ptr<const resolver::FileSystem> os_ = resolver::os_file_system();
};

uint64_t hash_of(std::string_view text) { return content_hash(text); }

class CrossFileTest : public ::testing::Test {
 protected:
  // One top-level extraction: a fresh per-extraction memo each time.
  CrossFileResolution lookup(std::string_view importer, std::string_view specifier, std::string_view name) {
    CrossFileState state;
    state.host = host;
    CrossFileContext context{&state};
    const std::string importer_path = tree.path(importer);
    LookupRequest request{importer_path, specifier, name, std::nullopt, &config, nullptr};
    CrossFileResolution answer = host->lookup_export(context, request);
    EXPECT_THAT(context.loading, IsEmpty());
    EXPECT_THAT(context.reexport_visits, IsEmpty());
    return answer;
  }
  std::shared_ptr<const ModuleRecord> cached(std::string_view relative) {
    return host->module_cache().find(tree.path(relative));
  }
  // The paths of an answer's dependencies, relative to the tree.
  std::vector<std::string> dependency_paths(const CrossFileResolution& answer) {
    std::vector<std::string> out;
    for (const FileDependency& d : answer.dependencies) out.push_back(d.path.substr(tree.root().size() + 1));
    return out;
  }

  TempTree tree;
  std::shared_ptr<CountingFileSystem> fs = std::make_shared<CountingFileSystem>();
  std::shared_ptr<ResolverHost> host = std::make_shared<ResolverHost>(fs);
  ExtractorConfig config = testing::styled_system_config(false);
};

ModuleExports analyze(std::string_view text) {
  js::ParseResult parsed = js::parse(text, js::SourceType::typescript());
  return analyze_module_exports(*parsed.program, nullptr, {});
}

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
  EXPECT_THAT(m.exported_names, UnorderedElementsAre("a", "b", "e", "late", "f", "K", "E", "z", "d", "U", "r",
                                                     "grouped", "default"));
  EXPECT_THAT(m.star_sources, ElementsAre("./all"));
  ASSERT_EQ(m.reexports.size(), 3u);
  EXPECT_EQ(m.reexports.at("z"), (ReexportTarget{"./m", "x"}));
  EXPECT_EQ(m.reexports.at("d"), (ReexportTarget{"./m", "default"}));
  EXPECT_EQ(m.reexports.at("r"), (ReexportTarget{"./q", "q"}));
  EXPECT_TRUE(m.exports.empty());
}

TEST(ParentDirectory, FolderOfAPath) {
  EXPECT_EQ(parent_directory("/a/b.ts"), "/a");
  EXPECT_EQ(parent_directory("/b.ts"), "/");
  EXPECT_EQ(parent_directory("b.ts"), "");
  EXPECT_EQ(parent_directory("/"), std::nullopt);
  EXPECT_EQ(parent_directory(""), std::nullopt);
}

TEST(StarExports, InsertKeepsTheFirstRouteAndMarksConflicts) {
  TextMap<StarEntry> entries;
  auto b = std::make_shared<const std::string>("/b.ts");
  auto b_again = std::make_shared<const std::string>("/b.ts");
  auto c = std::make_shared<const std::string>("/c.ts");
  insert_star_export(entries, "x", b, 0);
  insert_star_export(entries, "x", b_again, 3);
  EXPECT_EQ(entries.at("x").position, 0u);
  EXPECT_NE(entries.at("x").defining_path, nullptr);
  insert_star_export(entries, "x", c, 1);
  EXPECT_EQ(entries.at("x").defining_path, nullptr);
  insert_star_export(entries, "x", b, 0);
  EXPECT_EQ(entries.at("x").defining_path, nullptr);
}

TEST(StarExports, NodeModulesIsAWholeComponent) {
  EXPECT_TRUE(is_in_node_modules("/app/node_modules/pkg/index.js"));
  EXPECT_TRUE(is_in_node_modules("node_modules/pkg"));
  EXPECT_FALSE(is_in_node_modules("/app/my_node_modules/pkg.js"));
  EXPECT_FALSE(is_in_node_modules("/app/node_modules.ts"));
}

TEST(MergeResolution, InnerValueAndModuleFollowTheOuterLists) {
  CrossFileResolution outer;
  outer.path = "/a.ts";
  outer.content_hash = 1;
  outer.dependencies = {FileDependency{7, "/dep-a.ts"}};
  outer.value = ExportValue{ExportValue::Value{literal::LiteralValue::number(1)}};
  CrossFileResolution inner;
  inner.path = "/b.ts";
  inner.content_hash = 2;
  inner.dependencies = {FileDependency{std::nullopt, "/gone.ts"}};
  inner.unresolved = {UnresolvedImport{"/b.ts", "./nowhere"}};
  merge_resolution(outer, std::move(inner));
  EXPECT_FALSE(outer.value.has_value());
  EXPECT_EQ(outer.path, "/a.ts");
  EXPECT_EQ(outer.content_hash, 1u);
  EXPECT_THAT(outer.dependencies, ElementsAre(FileDependency{7, "/dep-a.ts"}, FileDependency{2, "/b.ts"},
                                              FileDependency{std::nullopt, "/gone.ts"}));
  EXPECT_THAT(outer.unresolved, ElementsAre(UnresolvedImport{"/b.ts", "./nowhere"}));
}

TEST_F(CrossFileTest, NamedReexportRecordsTheDefiningModule) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export { x as y } from "./b";)");
  tree.file("b.ts", "export const x = 1;");
  const CrossFileResolution answer = lookup("app.ts", "./a", "y");
  EXPECT_EQ(answer.path, tree.path("a.ts"));
  EXPECT_EQ(answer.content_hash, hash_of(R"(export { x as y } from "./b";)"));
  EXPECT_THAT(dependency_paths(answer), ElementsAre("b.ts"));
  EXPECT_EQ(answer.dependencies[0].content_hash, hash_of("export const x = 1;"));
}

TEST_F(CrossFileTest, UnresolvedSpecifiersAreRecordedAndRememberedPerExtraction) {
  tree.file("app.ts");
  const CrossFileResolution answer = lookup("app.ts", "./nowhere", "x");
  EXPECT_FALSE(answer.path.has_value());
  EXPECT_THAT(answer.unresolved, ElementsAre(UnresolvedImport{tree.path("app.ts"), "./nowhere"}));

  CrossFileState state;
  state.host = host;
  CrossFileContext context{&state};
  const std::string importer = tree.path("app.ts");
  LookupRequest request{importer, "./nowhere", "x", std::nullopt, &config, nullptr};
  host->lookup_export(context, request);
  ASSERT_TRUE(state.failed_resolutions.contains(tree.root()));
  EXPECT_TRUE(state.failed_resolutions.at(tree.root()).contains("./nowhere"));
  tree.file("nowhere.ts");  // created meanwhile: this extraction keeps its answer
  EXPECT_FALSE(host->lookup_export(context, request).path.has_value());
  host->clear_resolver_cache();
  EXPECT_TRUE(lookup("app.ts", "./nowhere", "x").path.has_value());
}

TEST_F(CrossFileTest, ImporterWithoutFolderGivesTheEmptyAnswer) {
  CrossFileState state;
  state.host = host;
  CrossFileContext context{&state};
  LookupRequest request{"/", "./a", "x", std::nullopt, &config, nullptr};
  const CrossFileResolution answer = host->lookup_export(context, request);
  EXPECT_FALSE(answer.path.has_value());
  EXPECT_THAT(answer.unresolved, IsEmpty());
  EXPECT_THAT(answer.dependencies, IsEmpty());
}

TEST_F(CrossFileTest, UnchangedModulesAreReusedAcrossExtractions) {
  tree.file("app.ts");
  tree.file("tokens.ts", "export const size = 4;");
  lookup("app.ts", "./tokens", "size");
  const std::shared_ptr<const ModuleRecord> first = cached("tokens.ts");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(fs->reads[tree.path("tokens.ts")], 1);

  const CrossFileResolution again = lookup("app.ts", "./tokens", "size");
  EXPECT_EQ(cached("tokens.ts"), first);  // not parsed again
  EXPECT_EQ(fs->reads[tree.path("tokens.ts")], 2);  // one read to compare the hash
  EXPECT_EQ(again.content_hash, first->content_hash);
  EXPECT_EQ(host->host_cache_len(), 1u);

  tree.file("tokens.ts", "export const size = 8;");
  const CrossFileResolution changed = lookup("app.ts", "./tokens", "size");
  EXPECT_NE(cached("tokens.ts"), first);
  EXPECT_EQ(changed.content_hash, hash_of("export const size = 8;"));
}

TEST_F(CrossFileTest, WithinOneExtractionAModuleIsReadOnce) {
  tree.file("app.ts");
  tree.file("tokens.ts", "export const a = 1; export const b = 2;");
  CrossFileState state;
  state.host = host;
  CrossFileContext context{&state};
  const std::string importer = tree.path("app.ts");
  for (std::string_view name : {"a", "b", "a"}) {
    LookupRequest request{importer, "./tokens", name, std::nullopt, &config, nullptr};
    EXPECT_EQ(host->lookup_export(context, request).path, tree.path("tokens.ts"));
  }
  EXPECT_EQ(fs->reads[tree.path("tokens.ts")], 1);
}

TEST_F(CrossFileTest, DeletedAndNonUtf8ModulesAnswerWithoutHash) {
  tree.file("app.ts");
  tree.file("tokens.ts", "export const size = 4;");
  lookup("app.ts", "./tokens", "size");
  ASSERT_NE(cached("tokens.ts"), nullptr);
  tree.file("tokens.ts", "export const size = \"\xfe\";");
  const CrossFileResolution answer = lookup("app.ts", "./tokens", "size");
  EXPECT_EQ(answer.path, tree.path("tokens.ts"));
  EXPECT_FALSE(answer.content_hash.has_value());
  EXPECT_FALSE(answer.value.has_value());
  EXPECT_EQ(cached("tokens.ts"), nullptr);
  EXPECT_EQ(host->host_cache_len(), 0u);
}

TEST_F(CrossFileTest, DefaultIsNeverTakenFromStarExports) {
  tree.file("app.ts");
  tree.file("barrel.ts", R"(export * from "./b";)");
  tree.file("b.ts", "export default 1; export const x = 2;");
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./barrel", "default")), IsEmpty());
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./barrel", "x")), ElementsAre("b.ts"));
}

TEST_F(CrossFileTest, StarRoutesToDifferentModulesAreAmbiguous) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export * from "./b"; export * from "./c";)");
  tree.file("b.ts", "export const x = 1;");
  tree.file("c.ts", "export const x = 2; export const only_c = 3;");
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./a", "x")), IsEmpty());
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./a", "only_c")), ElementsAre("c.ts"));
}

TEST_F(CrossFileTest, StarRoutesToTheSameModuleAgree) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export * from "./b"; export * from "./c";)");
  tree.file("b.ts", "export const x = 1;");
  tree.file("c.ts", R"(export * from "./b";)");
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./a", "x")), ElementsAre("b.ts"));
}

TEST_F(CrossFileTest, ANamedReexportMakesItsModuleTheDefiningOne) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export * from "./b"; export * from "./c";)");
  tree.file("b.ts", "export const x = 1;");
  tree.file("c.ts", R"(export { x } from "./b";)");
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./a", "x")), IsEmpty());
}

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
  const std::shared_ptr<const StarExportIndex> index = host->star_index_cache().find(tree.path("a.ts"));
  ASSERT_NE(index, nullptr);
  lookup("app.ts", "./a", "x");
  EXPECT_EQ(host->star_index_cache().find(tree.path("a.ts")), index);
  tree.file("a.ts", R"(export * from "./b"; export const y = 1;)");
  lookup("app.ts", "./a", "x");
  EXPECT_NE(host->star_index_cache().find(tree.path("a.ts")), index);
}

TEST_F(CrossFileTest, StarCyclesGiveEmptyIndexesThatAreNotCached) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export * from "./b";)");
  tree.file("b.ts", R"(export * from "./a";)");
  const CrossFileResolution answer = lookup("app.ts", "./a", "x");
  EXPECT_EQ(answer.path, tree.path("a.ts"));
  EXPECT_FALSE(answer.value.has_value());
  EXPECT_THAT(dependency_paths(answer), IsEmpty());
  EXPECT_EQ(host->star_index_cache().size(), 0u);
}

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
  tree.file("b.ts", R"(import { x } from "./a"; export { x };)");
  const CrossFileResolution answer = lookup("app.ts", "./a", "x");
  EXPECT_EQ(answer.path, tree.path("a.ts"));
  EXPECT_FALSE(answer.value.has_value());
  EXPECT_THAT(dependency_paths(answer), ElementsAre("b.ts", "a.ts"));
}

// A cached star index can outlive the modules it names: after b changes to
// re-export a, a's old index still sends x to b, and b's index sends it back.
TEST_F(CrossFileTest, AStaleStarIndexCannotSendTwoModulesToEachOther) {
  tree.file("app.ts");
  tree.file("a.ts", R"(export * from "./b";)");
  tree.file("b.ts", "export const x = 1;");
  EXPECT_THAT(dependency_paths(lookup("app.ts", "./a", "x")), ElementsAre("b.ts"));
  ASSERT_NE(host->star_index_cache().find(tree.path("a.ts")), nullptr);
  tree.file("b.ts", R"(export * from "./a";)");
  const CrossFileResolution answer = lookup("app.ts", "./a", "x");
  EXPECT_FALSE(answer.value.has_value());
  EXPECT_EQ(answer.path, tree.path("a.ts"));
}

TEST_F(CrossFileTest, LongReexportChainsStopAtTheNestingBound) {
  tree.file("app.ts");
  const int length = static_cast<int>(kMaxNestingDepth) + 50;
  for (int i = 0; i < length; ++i) {
    tree.file("m" + std::to_string(i) + ".ts", "export { x } from \"./m" + std::to_string(i + 1) + "\";");
  }
  const CrossFileResolution answer = lookup("app.ts", "./m0", "x");
  EXPECT_EQ(answer.path, tree.path("m0.ts"));
  EXPECT_LE(answer.dependencies.size(), kMaxNestingDepth);
}

}  // namespace
}  // namespace korvo::extractor
