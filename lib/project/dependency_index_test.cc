/*
 * Drives the dependency index mostly through whole-project calls: storing entries records edges,
 * marking a path walks those edges back to its importers, and draining the affected set shows who
 * was reached. A stored file's fresh flag and the affected set should change together, so several
 * tests look at both. Failed imports take a second route: the host names the paths to watch, and a
 * mark with re-resolving on asks it again about imports watched at or above the marked path. Other
 * tests check that replacing, removing or copying entries leaves no edge, name or watch behind,
 * and that importer numbers are reused with the right text.
 */
#include "lib/project/dependency_index.h"

#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/project/file_index.h"
#include "lib/project/file_operations.h"
#include "lib/project/test_support.h"

namespace korvo::project::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Goes through the full upsert, so the edges end up inside the stored entry as they do after a
// parse. Storing a path a second time replaces its earlier edges and takes it out of the affected
// set. The entry itself is empty, which leaves the edges as the part that matters.
void stored_importer(Project& p, const std::string& path, std::vector<FileDependency> deps,
                     std::vector<PendingImport> pending = {}) {
  upsert_file_entry(p, path, FileEntry{}, deps, pending);
}

// Reading drains the set, so each call returns what was marked since the previous call. Calling it
// twice for one mark would give an empty second answer.
std::vector<std::string> affected(Project& p) { return affected_files(p); }

TEST(DependencyIndex, ChangeRemovalAndCreationAgainstTheRecordedHash) {
  struct Case {
    const char* name;
    // The hash the importer saw, or nullopt when it looked and found no file there.
    std::optional<uint64_t> recorded;
    bool exists;
    uint64_t hash;
    bool marks;
  };
  const uint64_t h = content_hash("export const a = 1");
  // An importer is marked when the path's present state differs from the recorded one, with a
  // missing file counting as a state of its own. A recorded h against a present h + 1 marks; a
  // recorded nullopt against a removed path is still "nothing there" and does not.
  const Case cases[] = {
      {"same text", h, true, h, false},
      {"changed text", h, true, h + 1, true},
      {"removed after a read", h, false, 0, true},
      {"created where nothing was read", std::nullopt, true, h, true},
      {"removed where nothing was read", std::nullopt, false, 0, false},
  };
  for (const Case& c : cases) {
    // A new project for each case keeps an earlier mark from clearing the flag that the next case
    // reads.
    Project p = project_of();
    stored_importer(p, "/src/a.ts", {FileDependency{c.recorded, "/src/dep.ts"}});
    mark_affected(p, "/src/dep.ts", c.exists, c.hash, false);
    EXPECT_EQ(p.files.at("/src/a.ts").fresh, !c.marks) << c.name;
    EXPECT_EQ(affected(p).size(), c.marks ? 1u : 0u) << c.name;
  }
}

TEST(DependencyIndex, AFileNeverMarksItselfAndUnknownPathsMarkNothing) {
  Project p = project_of();
  // The self-edge records hash 1 and the mark below says 2, so the hashes alone would mark the
  // file; it stays fresh because importer and dependency are the same path.
  stored_importer(p, "/src/a.ts", {FileDependency{1, "/src/a.ts"}, FileDependency{1, "/src/b.ts"}});
  mark_affected(p, "/src/a.ts", true, 2, false);
  mark_affected(p, "/src/other.ts", true, 2, false);
  EXPECT_TRUE(p.files.at("/src/a.ts").fresh);
  EXPECT_THAT(affected(p), IsEmpty());
}

TEST(DependencyIndex, CanonicalFormsReachTheRecordedKey) {
  auto host = std::make_shared<FakeHost>();
  host->canonical["./dep.ts"] = "/src/dep.ts";
  Project p = project_with_host(host);
  stored_importer(p, "/src/a.ts", {FileDependency{1, "/src/dep.ts"}});
  EXPECT_TRUE(is_tracked_path(p, "./dep.ts"));
  EXPECT_FALSE(is_tracked_path(p, "./other.ts"));
  mark_affected(p, "./dep.ts", true, 2, false);
  EXPECT_THAT(affected(p), ElementsAre("/src/a.ts"));
}

TEST(DependencyIndex, RecordingAgainReplacesEveryEdge) {
  Project p = project_of();
  stored_importer(p, "/src/a.ts", {FileDependency{1, "/src/old.ts"}});
  mark_affected(p, "/src/other.ts", true, 1, false);
  stored_importer(p, "/src/a.ts", {FileDependency{1, "/src/new.ts"}});
  EXPECT_FALSE(p.dependencies.importers_by_dependency.contains("/src/old.ts"));
  mark_affected(p, "/src/old.ts", true, 2, false);
  EXPECT_THAT(affected(p), IsEmpty());

  // Put in by hand, so that the check below shows recording itself takes the importer out of the
  // set, even when it records no edges.
  p.dependencies.affected.insert("/src/a.ts");
  EXPECT_FALSE(record_dependencies(p, "/src/a.ts", p.files.at("/src/a.ts").edges, {}, {}));
  EXPECT_TRUE(p.files.at("/src/a.ts").edges.dependencies.empty());
  EXPECT_FALSE(p.dependencies.affected.contains("/src/a.ts"));
  EXPECT_TRUE(p.dependencies.importers_by_dependency.empty());
}

// The edges live with the importer's stored entry: replacing, removing and
// storing it again, or copying the project, must move them along exactly.
TEST(DependencyIndex, AnImporterReplacedRemovedAndStoredAgainIsMarkedExactly) {
  Project p = project_of();
  const FileDependency dep{1, "/src/dep.ts"};
  stored_importer(p, "/src/a.ts", {dep});
  stored_importer(p, "/src/b.ts", {dep, FileDependency{1, "/src/other.ts"}});
  stored_importer(p, "/src/c.ts", {FileDependency{1, "/src/other.ts"}});

  // Replaced as a parse does: the old version out, then the new one in.
  remove_file_entry(p, "/src/a.ts");
  stored_importer(p, "/src/a.ts", {FileDependency{1, "/src/other.ts"}});
  mark_affected(p, "/src/dep.ts", true, 2, false);
  EXPECT_THAT(affected(p), ElementsAre("/src/b.ts"));

  // This was the last importer of dep.ts, so the dependency key and its bare file name must both
  // leave the index with it.
  EXPECT_TRUE(remove_file(p, "/src/b.ts"));
  EXPECT_FALSE(is_dependency_key(p.dependencies, "/src/dep.ts"));
  EXPECT_FALSE(p.dependencies.key_names.contains("dep.ts"));
  mark_affected(p, "/src/dep.ts", true, 3, false);
  EXPECT_THAT(affected(p), IsEmpty());
  mark_affected(p, "/src/other.ts", true, 2, false);
  EXPECT_THAT(affected(p), ElementsAre("/src/a.ts", "/src/c.ts"));

  stored_importer(p, "/src/b.ts", {dep});
  stored_importer(p, "/src/a.ts", {dep});  // over the stored version
  Project copy = p;
  mark_affected(p, "/src/dep.ts", false, 0, false);
  EXPECT_THAT(affected(p), ElementsAre("/src/a.ts", "/src/b.ts"));
  // c.ts was marked before and has not been stored since, so it still records hash 1. A file
  // already stale must enter the affected set again once that set has been drained.
  mark_affected(p, "/src/other.ts", true, 3, false);
  EXPECT_THAT(affected(p), ElementsAre("/src/c.ts"));
  EXPECT_THAT(invariant_violations(p), IsEmpty());

  // The copy's edges are its own.
  take_file_entry(copy, "/src/a.ts");
  mark_affected(copy, "/src/dep.ts", true, 2, false);
  EXPECT_THAT(affected(copy), ElementsAre("/src/b.ts"));
  mark_affected(p, "/src/dep.ts", true, 2, false);
  EXPECT_THAT(affected(p), ElementsAre("/src/a.ts", "/src/b.ts"));
  EXPECT_THAT(invariant_violations(copy), IsEmpty());
}

TEST(ImporterPaths, NumbersGivenBackAreTakenAgainWithTheirNewPath) {
  ImporterPaths paths;
  const uint32_t a = paths.take("/src/a.ts");
  const uint32_t b = paths.take("/src/bb.ts");
  EXPECT_NE(a, b);
  paths.give_back(a);
  EXPECT_EQ(paths.take("/src/a.ts"), a);  // the same importer, its text kept
  paths.give_back(a);
  EXPECT_EQ(paths.take("/s/c.ts"), a);  // shorter: written over
  EXPECT_EQ(paths[a], "/s/c.ts");
  paths.give_back(a);
  EXPECT_EQ(paths.take("/src/a-much-longer-name.ts"), a);  // longer: written anew
  EXPECT_EQ(paths[a], "/src/a-much-longer-name.ts");
  // This number was held throughout, so its text must survive both the overwriting and the longer
  // rewrite of the other one.
  EXPECT_EQ(paths[b], "/src/bb.ts");
}

// Importers come and go with paths of every length, enough to leave most of
// the packed text behind more than once: every mark names exactly the
// importers stored with the dependency, by their own paths.
TEST(DependencyIndex, ImportersComingAndGoingKeepTheirOwnPaths) {
  Project p = project_of();
  const FileDependency dep{1, "/src/dep.ts"};
  std::set<std::string> model;
  // The number after the run of x's keeps paths of different files apart, while the run's length
  // shifts by 11 each round. File 3 gets 111 x's in round 0 and 122 in round 1.
  auto path_of = [](int i, int round) {
    return "/src/" + std::string(static_cast<size_t>((i * 37 + round * 11) % 400), 'x') + std::to_string(i) + ".ts";
  };
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 300; ++i) {
      const std::string path = path_of(i, round);
      // Each file is stored in one round, removed in the next and left alone in the third. File 3
      // is stored in round 0, removed in round 1 and stored under a longer path in round 3, so 100
      // importers remain after each round.
      if ((i + round) % 3 == 0) {
        if (round > 0) {
          const std::string old = path_of(i, round - 1);
          if (remove_file(p, old)) model.erase(old);
        }
        stored_importer(p, path, {dep});
        model.insert(path);
      } else if ((i + round) % 3 == 1 && round > 0) {
        const std::string old = path_of(i, round - 1);
        if (remove_file(p, old)) model.erase(old);
      }
    }
    // The importers all record hash 1, and 2 + round never equals it, so the mark must reach the
    // whole model.
    mark_affected(p, "/src/dep.ts", true, 2 + static_cast<uint64_t>(round), false);
    const std::vector<std::string> marked = affected(p);
    EXPECT_EQ(std::set<std::string>(marked.begin(), marked.end()), model) << "round " << round;
    EXPECT_THAT(invariant_violations(p), IsEmpty()) << "round " << round;
    // Stored again with the hash they now saw, so the next round marks afresh.
    for (const std::string& path : model) stored_importer(p, path, {dep});
  }
  Project copy = p;
  EXPECT_TRUE(remove_file(p, *model.begin()));
  mark_affected(copy, "/src/dep.ts", true, 100, false);
  EXPECT_EQ(affected(copy).size(), model.size());
}

TEST(DependencyIndex, ImportersInOneFolderShareAPendingEntry) {
  auto host = std::make_shared<FakeHost>();
  // An answer is set up for a.ts alone. b.ts shares the key made of folder "/src" and specifier
  // "./gen", so storing it must not ask the host again.
  host->unresolved[{"/src/a.ts", "./gen"}] = {"/src/gen.ts", "/src/gen"};
  Project p = project_with_host(host);
  stored_importer(p, "/src/a.ts", {}, {PendingImport{"/src/a.ts", "./gen"}});
  stored_importer(p, "/src/b.ts", {}, {PendingImport{"/src/b.ts", "./gen"}});
  EXPECT_EQ(host->resolve_calls.size(), 1u);
  ASSERT_EQ(p.dependencies.pending.size(), 1u);
  EXPECT_EQ(p.dependencies.pending.begin()->second.importers.size(), 2u);

  take_file_entry(p, "/src/a.ts");
  EXPECT_EQ(p.dependencies.pending.size(), 1u);
  take_file_entry(p, "/src/b.ts");
  EXPECT_TRUE(p.dependencies.pending.empty());
  EXPECT_TRUE(p.dependencies.pending_by_watched_path.empty());
}

TEST(DependencyIndex, AFileCreatedBelowAWatchedFolderResolvesThePendingImport) {
  auto host = std::make_shared<FakeHost>();
  host->unresolved[{"/src/a.ts", "./gen/x"}] = {"/src/gen"};
  Project p = project_with_host(host);
  stored_importer(p, "/src/a.ts", {}, {PendingImport{"/src/a.ts", "./gen/x"}});
  EXPECT_TRUE(is_tracked_path(p, "/src/gen/x.ts"));
  EXPECT_FALSE(is_tracked_path(p, "/elsewhere/x.ts"));

  host->unresolved.clear();  // the file now exists
  mark_affected(p, "/src/gen/x.ts", true, 5, true);
  // The caches must be cleared before asking again, or a remembered failure could hide the new
  // file.
  EXPECT_EQ(host->cache_clears, 1);
  EXPECT_FALSE(p.files.at("/src/a.ts").fresh);
  EXPECT_THAT(affected(p), ElementsAre("/src/a.ts"));
  EXPECT_EQ(p.dependencies.pending.size(), 1u);  // until the importer is recorded again
}

TEST(DependencyIndex, AStillFailingCandidateMovesItsWatches) {
  auto host = std::make_shared<FakeHost>();
  host->unresolved[{"/src/a.ts", "pkg"}] = {"/src/node_modules/pkg"};
  Project p = project_with_host(host);
  stored_importer(p, "/src/a.ts", {}, {PendingImport{"/src/a.ts", "pkg"}});
  // The import still fails but now depends on another folder. The old watch has to go and the new
  // one be added, or a later creation under "/node_modules/pkg" would go unnoticed.
  host->unresolved[{"/src/a.ts", "pkg"}] = {"/node_modules/pkg"};
  mark_affected(p, "/src/node_modules/pkg/index.js", true, 1, true);
  EXPECT_THAT(affected(p), IsEmpty());
  EXPECT_FALSE(p.dependencies.pending_by_watched_path.contains("/src/node_modules/pkg"));
  EXPECT_TRUE(p.dependencies.pending_by_watched_path.contains("/node_modules/pkg"));
}

TEST(DependencyIndex, TheCanonicalFolderFindsCandidatesAPathSpellsOtherwise) {
  auto host = std::make_shared<FakeHost>();
  host->unresolved[{"/real/a.ts", "./b"}] = {"/real/b.ts"};
  // Only the folder has a canonical form here, so the pending import must be found by joining
  // "/real" with the file name.
  host->canonical["/link"] = "/real";
  Project p = project_with_host(host);
  stored_importer(p, "/real/a.ts", {}, {PendingImport{"/real/a.ts", "./b"}});
  EXPECT_TRUE(is_tracked_path(p, "/link/b.ts"));
}

// A path is canonicalised only when its canonical form could be a dependency:
// its name is some dependency's, or it may be a link to one.
TEST(DependencyIndex, OnlyALinkOrADependencysNameIsCanonicalised) {
  auto host = std::make_shared<FakeHost>();
  host->links = std::set<std::string>{"/src/alias.ts"};
  host->canonical["/src/alias.ts"] = "/real/dep.ts";
  host->canonical["/link/dep.ts"] = "/real/dep.ts";
  Project p = project_with_host(host);
  stored_importer(p, "/src/a.ts", {FileDependency{1, "/real/dep.ts"}});

  mark_affected(p, "/src/other.ts", true, 2, false);
  EXPECT_THAT(host->canonicalized, IsEmpty());
  EXPECT_TRUE(p.files.at("/src/a.ts").fresh);
  // A name just read as no link is not asked about, nor canonicalised.
  mark_affected_in_batch(p, "/src/alias.ts", true, 2, false, nullptr, true);
  EXPECT_THAT(host->canonicalized, IsEmpty());
  EXPECT_TRUE(p.files.at("/src/a.ts").fresh);

  mark_affected(p, "/src/alias.ts", true, 2, false);
  mark_affected(p, "/link/dep.ts", true, 2, false);
  EXPECT_THAT(host->canonicalized, ElementsAre("/src/alias.ts", "/link/dep.ts"));
  EXPECT_THAT(affected(p), ElementsAre("/src/a.ts"));

  // Once no importer reads it, the name is no dependency's any more.
  stored_importer(p, "/src/a.ts", {});
  host->canonicalized.clear();
  mark_affected(p, "/link/dep.ts", true, 3, false);
  EXPECT_FALSE(is_tracked_path(p, "/link/dep.ts"));
  EXPECT_THAT(host->canonicalized, IsEmpty());
  EXPECT_TRUE(p.dependencies.key_names.empty());
}

TEST(DependencyIndex, WithoutAHostNothingIsResolvedAgain) {
  Project p = project_of();
  // The pending import is kept without a host, but no watched paths can be learned, so no created
  // file leads back to it.
  stored_importer(p, "/src/a.ts", {}, {PendingImport{"/src/a.ts", "./b"}});
  ASSERT_EQ(p.dependencies.pending.size(), 1u);
  EXPECT_TRUE(p.dependencies.pending_by_watched_path.empty());
  mark_affected(p, "/src/b.ts", true, 1, true);
  EXPECT_FALSE(is_tracked_path(p, "/src/b.ts"));
  EXPECT_THAT(affected(p), IsEmpty());
}

TEST(DependencyIndex, PendingKeysUseTheModuleFolder) {
  EXPECT_EQ(pending_key_of(PendingImport{"C:\\src\\a.ts", "./b"}), (PendingKey{"C:/src", "./b"}));
  EXPECT_EQ(pending_key_of(PendingImport{"/a.ts", "x"}), (PendingKey{"/", "x"}));
  // A path with no folder stands in whole as the key's folder part.
  EXPECT_EQ(pending_key_of(PendingImport{"a.ts", "x"}), (PendingKey{"a.ts", "x"}));
}

TEST(DependencyIndex, AffectedFilesAreSortedAndDrained) {
  Project p = project_of();
  // The order is by bytes: upper case "B" comes before lower case "a", and a path comes before a
  // longer one that it begins.
  p.dependencies.affected = {"b.ts", "a.ts", "a.ts.bak", "B.ts"};
  EXPECT_THAT(affected(p), ElementsAre("B.ts", "a.ts", "a.ts.bak", "b.ts"));
  EXPECT_THAT(affected(p), IsEmpty());
}

}  // namespace
}  // namespace korvo::project::testing
