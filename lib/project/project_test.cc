/*
 * Checks the project store from outside: what construction takes from the configuration, how the
 * manifest and the atom index follow stores and removals, what clearing and transform registration
 * leave in place, and whether the incremental atom snapshot equals a plain sort. Tests start from
 * project_of or project_with_host, put entries in through upsert_file_entry, often by way of the
 * local store helper, and then read the project's fields directly. Several run one project through
 * a chain of changes, so their later expectations depend on the earlier steps.
 */
#include "lib/project/project.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "lib/project/dependency_index.h"
#include "lib/project/file_index.h"
#include "lib/project/parse.h"
#include "lib/project/test_support.h"
#include "lib/system/atom_order.h"

namespace korvo::project::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Everything but the atoms keeps its default, content hash 0 included, so a test built on this
// sees the effect of atoms alone.
FileEntry entry_with(AtomSet set) {
  FileEntry e;
  e.atoms = std::move(set);
  return e;
}

void store(Project& p, std::string path, AtomSet set) {
  upsert_file_entry(p, std::move(path), entry_with(std::move(set)), {}, {});
}

TEST(ProjectStore, NewProjectOverAPlainConfiguration) {
  Project p = project_of();
  EXPECT_THAT(p.system_diagnostics, IsEmpty());
  EXPECT_TRUE(p.config_recipes.empty());
  EXPECT_EQ(p.transform_generation, 0u);
  EXPECT_TRUE(is_project_empty(p));
  EXPECT_THAT(file_manifest(p), IsEmpty());
}

// Three recipes with two faults: button nests fontSize under color and menu nests padding under
// margin, while card is plain and must add no warning. The constructor walks recipes before slot
// recipes, which fixes the order of the two warnings.
TEST(ProjectStore, ConfigurationRecipesAreCopiedAndTheirNestedPropertiesReported) {
  Project p = project_of(R"("theme": {"recipes": {
      "button": {"base": {"color": {"fontSize": "12px"}}},
      "card": {"base": {"color": "red"}}},
    "slotRecipes": {"menu": {"slots": ["item"], "base": {"item": {"margin": {"padding": "1px"}}}}}})");
  ASSERT_EQ(p.config_recipes.size(), 2u);
  // The key's source is the recipe's path in the configuration, the same text that opens its
  // warning.
  EXPECT_EQ(p.config_recipes.begin()->first.first, "theme.recipes.button");
  ASSERT_EQ(p.config_slot_recipes.size(), 1u);
  ASSERT_THAT(codes(p.system_diagnostics), ElementsAre("nested_property", "nested_property"));
  EXPECT_THAT(p.system_diagnostics[0].message, ::testing::StartsWith("theme.recipes.button: "));
  EXPECT_THAT(p.system_diagnostics[1].message, ::testing::StartsWith("theme.slotRecipes.menu: "));
  // A configuration recipe comes from no source file, so its warning has neither a file nor a span
  // to point at.
  EXPECT_FALSE(p.system_diagnostics[0].file);
  EXPECT_FALSE(p.system_diagnostics[0].span);
}

TEST(ProjectStore, ManifestIsSortedByPathBytesAndCarriesTheContentHash) {
  Project p = project_of();
  for (const char* path : {"a/b.ts", "a/b", "a/a", "B"}) {
    FileEntry e;
    // The hash is made from the path itself, so a hash listed beside the wrong path would show
    // below.
    e.content_hash = content_hash(path);
    upsert_file_entry(p, path, std::move(e), {}, {});
  }
  std::vector<std::string> paths;
  for (const FileHash& f : file_manifest(p)) {
    paths.push_back(f.path);
    EXPECT_EQ(f.hash, content_hash(f.path));
  }
  // Byte order puts the capital B (0x42) before a (0x61), and a/b before a/b.ts because a prefix
  // sorts first.
  EXPECT_THAT(paths, ElementsAre("B", "a/a", "a/b", "a/b.ts"));
}

TEST(ProjectStore, SharedManifestFollowsEveryChangeOfTheStoredFiles) {
  Project p = project_of();
  auto put = [&](std::string path, uint64_t hash) {
    FileEntry e;
    e.content_hash = hash;
    upsert_file_entry(p, std::move(path), std::move(e), {}, {});
  };
  // Compares the manifest with a list sorted anew from p.files, then returns its paths so that two
  // steps can be compared with each other.
  auto expect_current = [&](const char* step) {
    const FileManifest shared = sorted_file_manifest(p);
    std::vector<FileHash> listed(shared.begin(), shared.end());
    std::vector<FileHash> expected;
    for (const auto& [path, entry] : p.files) expected.push_back(FileHash{path, entry.content_hash});
    std::sort(expected.begin(), expected.end(), [](const FileHash& a, const FileHash& b) { return a.path < b.path; });
    EXPECT_EQ(listed, expected) << step;
    return shared.paths();
  };
  expect_current("empty");
  put("b.ts", 1);
  put("a.ts", 2);
  const FileManifest::Paths first = expect_current("two files");
  put("a.ts", 3);
  // Storing a.ts again changes a hash but not the set of paths, so the path list must equal the
  // earlier one.
  EXPECT_EQ(expect_current("a new hash"), first);
  // The same count of paths, but another set.
  remove_file_entry(p, "b.ts");
  put("c.ts", 4);
  expect_current("one file replaced");
  remove_file_entry(p, "a.ts");
  expect_current("one file removed");
  clear_project(p);
  expect_current("cleared");
}

// A big project keeps each atom once: stored files refer to the index's copy,
// which lives while any file holds it, through replacement and removal.
TEST(ProjectStore, StoredFilesShareTheIndexCopyOfEachAtom) {
  Project p = project_of();
  store(p, "a.ts", atoms({atom("color", "red"), atom("margin", "1px")}));
  store(p, "b.ts", atoms({atom("color", "red")}));
  // Yields an address: the check below is that a file's atom is the index's own object, not merely
  // an equal one.
  const auto index_copy = [&](const Atom& a) { return &p.atom_counts.find(a)->first; };
  for (const char* path : {"a.ts", "b.ts"}) {
    for (const Atom& a : p.files.at(path).atoms) EXPECT_EQ(&a, index_copy(a)) << path;
  }
  store(p, "a.ts", atoms({atom("padding", "2px")}));  // replaced: red stays for b
  EXPECT_TRUE(remove_file(p, "b.ts"));
  // With a.ts replaced and b.ts removed, no file held red and it had left the index. This store
  // brings it back with count 1 and raises padding from 1 to 2.
  store(p, "c.ts", atoms({atom("color", "red"), atom("padding", "2px")}));
  EXPECT_THAT(atom_texts(p.files.at("a.ts").atoms), ElementsAre("padding:2px"));
  EXPECT_THAT(atom_texts(p.files.at("c.ts").atoms), ElementsAre("color:red", "padding:2px"));
  EXPECT_THAT(index_texts(p), ElementsAre("color:red", "padding:2px"));
  EXPECT_EQ(p.atom_counts.at(atom("padding", "2px")), 2u);
  // A copy of the project refers to nothing of the original's.
  {
    // At this point a.ts holds padding and c.ts holds red and padding, in both projects. The
    // changes that follow alternate between the two, so a pointer shared by mistake would show as
    // a wrong text or count.
    Project copy = p;
    EXPECT_TRUE(remove_file(p, "c.ts"));  // drops red from the original's index
    EXPECT_THAT(atom_texts(copy.files.at("c.ts").atoms), ElementsAre("color:red", "padding:2px"));
    store(copy, "a.ts", atoms({atom("margin", "3px")}));
    EXPECT_TRUE(remove_file(copy, "c.ts"));
    // In the copy, replacing a.ts took padding from 2 to 1 and removing c.ts took it to 0, along
    // with red; the new margin is what remains.
    EXPECT_THAT(index_texts(copy), ElementsAre("margin:3px"));
    EXPECT_THAT(index_texts(p), ElementsAre("padding:2px"));
    // An atom the original holds is counted in the copy's own index.
    store(copy, "d.ts", atoms({atom("padding", "2px")}));
    EXPECT_THAT(index_texts(copy), ElementsAre("margin:3px", "padding:2px"));
    // The copy's d.ts must not raise this count: in the original, a.ts is the one holder of
    // padding left.
    EXPECT_EQ(p.atom_counts.at(atom("padding", "2px")), 1u);
    store(p, "c.ts", atoms({atom("color", "red"), atom("padding", "2px")}));
  }
  // What leaves the store owns nothing that could name a dropped atom.
  std::optional<FileEntry> taken = take_file_entry(p, "c.ts");
  // The entry comes back with its atoms emptied, since red, which c.ts alone held, leaves the
  // index with it.
  ASSERT_TRUE(taken);
  EXPECT_TRUE(taken->atoms.empty());
  EXPECT_THAT(index_texts(p), ElementsAre("padding:2px"));
}

TEST(ProjectStore, GetFileShowsAReadFailureInsteadOfTheEntryDiagnostics) {
  Project p = project_of();
  // A read failure alone does not make a stored file, so get_file finds nothing for this path.
  p.read_failures["never.ts"] = {Diagnostic::warning("source_not_found", "x")};
  EXPECT_FALSE(get_file(p, "never.ts"));

  FileEntry e;
  e.diagnostics = {Diagnostic::warning("own", "y")};
  upsert_file_entry(p, "a.ts", std::move(e), {}, {});
  ASSERT_TRUE(get_file(p, "a.ts"));
  EXPECT_THAT(codes(*get_file(p, "a.ts")->diagnostics), ElementsAre("own"));
  // Added after the store, the failure hides the entry's own list and leaves the entry as it is.
  p.read_failures["a.ts"] = {Diagnostic::warning("source_read_failed", "z")};
  EXPECT_THAT(codes(*get_file(p, "a.ts")->diagnostics), ElementsAre("source_read_failed"));
}

TEST(ProjectStore, ClearKeepsTheSystemSideAndTheGeneration) {
  Project p = project_of(R"("theme": {"recipes": {"button": {"base": {"color": "red"}}}})");
  register_transform(p);
  store(p, "a.ts", atoms({atom("color", "red")}));
  // Put in by hand because is_project_empty does not count the affected set, which is why it gets
  // its own check after the clear.
  p.dependencies.affected.insert("x.ts");
  p.read_failures["b.ts"] = {};
  clear_project(p);
  EXPECT_TRUE(is_project_empty(p));
  EXPECT_THAT(file_manifest(p), IsEmpty());
  EXPECT_TRUE(p.dependencies.affected.empty());
  EXPECT_TRUE(p.atom_counts.empty());
  EXPECT_EQ(p.config_recipes.size(), 1u);
  // Still 1 from the single registration above: clearing does not set the generation back.
  EXPECT_EQ(p.transform_generation, 1u);
}

TEST(ProjectStore, ClearAsksTheHostToForgetItsResolutions) {
  auto host = std::make_shared<FakeHost>();
  Project p = project_with_host(host);
  clear_project(p);
  EXPECT_EQ(host->cache_clears, 1);
}

TEST(ProjectStore, RegisteringTransformsRaisesTheGenerationAndKeepsFileSnapshots) {
  Project p = project_of();
  // The three slots are filled first so that a reset can be seen. The recipe snapshot comes from
  // files and must survive; the two static results must go.
  p.recipes.keep_snapshot({});
  p.static_recipe_snapshot.emplace();
  p.static_utility_styles.emplace();
  for (int i = 0; i < 3; ++i) register_transform(p);
  EXPECT_EQ(p.transform_generation, 3u);
  EXPECT_TRUE(p.recipes.snapshot());
  EXPECT_FALSE(p.static_recipe_snapshot);
  EXPECT_FALSE(p.static_utility_styles);
}

TEST(ProjectStore, TheProjectOwnsItsHostAndLeavesTheSharedSystemAlone) {
  Project p = project_of();
  const SharedSystem reader = p.system;  // another holder of the System
  auto host = std::make_shared<FakeHost>();
  p = set_host_callbacks(std::move(p), host);
  EXPECT_EQ(project_host(p), host.get());
  // Compares pointers: installing a host must keep the same System object, not make another.
  EXPECT_EQ(p.system, reader);
  std::optional<extractor::CrossFileState> state = cross_file_state_for(p);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->host, host.get());
  // A replaced host is released; without one nothing is looked up across files.
  p = set_host_callbacks(std::move(p), nullptr);
  // The variable `state` is still alive here, so a count of 1 shows that it refers to the host
  // without owning it, besides showing that the project let go.
  EXPECT_EQ(host.use_count(), 1);
  EXPECT_EQ(project_host(p), nullptr);
  EXPECT_FALSE(cross_file_state_for(p));
}

// The count of red runs 2, 1, 0, and an atom that reaches 0 leaves the index. Taking b.ts a second
// time finds no entry and returns nothing.
TEST(FileIndex, SharedAtomsAreCountedPerFile) {
  Project p = project_of();
  store(p, "a.ts", atoms({atom("color", "red"), atom("margin", "1px")}));
  store(p, "b.ts", atoms({atom("color", "red")}));
  EXPECT_EQ(p.atom_counts.at(atom("color", "red")), 2u);
  ASSERT_TRUE(take_file_entry(p, "a.ts"));
  EXPECT_THAT(index_texts(p), ElementsAre("color:red"));
  EXPECT_EQ(p.atom_counts.at(atom("color", "red")), 1u);
  ASSERT_TRUE(take_file_entry(p, "b.ts"));
  EXPECT_TRUE(p.atom_counts.empty());
  EXPECT_FALSE(take_file_entry(p, "b.ts"));
}

TEST(FileIndex, StoringOverAStoredPathCountsTheOldVersionOut) {
  Project p = project_of();
  store(p, "a.ts", atoms({atom("color", "red"), atom("margin", "1px")}));
  store(p, "a.ts", atoms({atom("color", "blue"), atom("margin", "1px")}));
  EXPECT_THAT(index_texts(p), ElementsAre("color:blue", "margin:1px"));
  // Both versions of a.ts hold margin, so a count of 2 here would mean the old version was not
  // taken out.
  EXPECT_EQ(p.atom_counts.at(atom("margin", "1px")), 1u);
  take_file_entry(p, "a.ts");
  EXPECT_TRUE(p.atom_counts.empty());
}

// Both files give the same key a different style, and the later store wins. Taking b.ts out lowers
// the count to 1 but does not bring back the style of a.ts: the value stays until the count
// reaches 0.
TEST(FileIndex, TheFileStoredLastDecidesAUtilityStyle) {
  Project p = project_of();
  const UtilityStyleKey key{"color", AtomValue::str("brand")};
  for (const char* path : {"a.ts", "b.ts"}) {
    FileEntry e;
    e.utility_styles.emplace(key, lit(std::string(R"({"color": ")") + path + "\"}"));
    upsert_file_entry(p, path, std::move(e), {}, {});
  }
  EXPECT_EQ(p.utility_style_counts.at(key), 2u);
  EXPECT_TRUE(literal::literal_value_eq(p.utility_styles.at(key), lit(R"({"color": "b.ts"})")));
  take_file_entry(p, "b.ts");
  EXPECT_EQ(p.utility_style_counts.at(key), 1u);
  EXPECT_TRUE(literal::literal_value_eq(p.utility_styles.at(key), lit(R"({"color": "b.ts"})")));
  take_file_entry(p, "a.ts");
  EXPECT_TRUE(p.utility_styles.empty());
  EXPECT_TRUE(p.utility_style_counts.empty());
}

TEST(FileIndex, RemovalResults) {
  Project p = project_of();
  EXPECT_FALSE(remove_file(p, "never.ts"));

  p.read_failures["failed.ts"] = {Diagnostic::warning("source_not_found", "x")};
  // A recorded failure is enough for a true result, even with no stored entry.
  EXPECT_TRUE(remove_file(p, "failed.ts"));
  EXPECT_FALSE(p.read_failures.contains("failed.ts"));

  store(p, "plain.ts", atoms({atom("color", "red")}));
  EXPECT_FALSE(remove_file_entry(p, "plain.ts"));  // nothing defined, though the entry went
  EXPECT_FALSE(p.files.contains("plain.ts"));

  // Three definitions in one file, told apart by their start. One call must remove them all, from
  // the lookup by path as well, and a second call then has nothing to report.
  for (uint32_t start : {10u, 40u, 90u}) {
    p.recipes.define("r.ts", start, recipes::Recipe{});
  }
  EXPECT_EQ(p.recipes.parsed().size(), 3u);
  EXPECT_TRUE(remove_inline_definitions(p, "r.ts"));
  EXPECT_TRUE(p.recipes.parsed().empty());
  EXPECT_TRUE(p.recipes.parsed().starts("r.ts").empty());
  EXPECT_FALSE(remove_inline_definitions(p, "r.ts"));
}

TEST(FileIndex, RemovingANeverStoredPathStillMarksItsImporters) {
  Project p = project_of();
  const FileDependency dep{content_hash("x"), "dep.ts"};
  store(p, "importer.ts", {});
  // Recorded after the store, because the edges live inside the stored entry.
  record_dependencies(p, "importer.ts", p.files.at("importer.ts").edges, {dep}, {});
  // False, as dep.ts was not stored, yet its importer must still turn stale and join the affected
  // set.
  EXPECT_FALSE(remove_file(p, "dep.ts"));
  EXPECT_FALSE(p.files.at("importer.ts").fresh);
  EXPECT_TRUE(p.dependencies.affected.contains("importer.ts"));
}

TEST(FileIndex, AnAlreadyResolvablePendingImportLeavesTheEntryStale) {
  auto host = std::make_shared<FakeHost>();  // resolves everything
  Project p = project_with_host(host);
  const PendingImport pending{"/src/a.ts", "./b"};
  // The import is handed in as unresolved, but this host can resolve it by the time the entry is
  // stored. The entry was made without that module, so it must not count as fresh.
  upsert_file_entry(p, "/src/a.ts", FileEntry{}, {}, std::span(&pending, 1));
  EXPECT_FALSE(p.files.at("/src/a.ts").fresh);
  EXPECT_TRUE(p.dependencies.affected.contains("/src/a.ts"));
}

// The prefix has to stand at the very start: the bare prefix qualifies, while src/buildinfo:x has
// it further in and buildinf is too short.
TEST(FileIndex, BuildInfoPseudoFilesAreListedApart) {
  Project p = project_of();
  store(p, "buildinfo:", {});
  store(p, "buildinfo:ui", {});
  store(p, "src/buildinfo:x", {});
  store(p, "buildinf", {});
  EXPECT_THAT(p.build_info_files, ElementsAre("buildinfo:", "buildinfo:ui"));
  take_file_entry(p, "buildinfo:ui");
  EXPECT_THAT(p.build_info_files, ElementsAre("buildinfo:"));
}

// The incremental list must always equal a fresh sort of the index.
TEST(AtomSnapshot, KeepsInStepWithTheIndexThroughChanges) {
  Project p = project_of();
  // A fixed seed, so that a failing round comes up again when the same build is rerun.
  std::mt19937 random(7);
  auto expect_sorted_index = [&] {
    // The reference result: the index's atoms in whatever order it gives them, sorted from
    // scratch.
    std::vector<Atom> expected = iter_atom_index(p);
    std::sort(expected.begin(), expected.end(), system::atom_total_less);
    std::span<const Atom> built = p.atom_snapshot.build(p.atom_counts);
    ASSERT_EQ(built.size(), expected.size());
    EXPECT_TRUE(std::equal(built.begin(), built.end(), expected.begin()));
  };
  expect_sorted_index();
  for (int round = 0; round < 200; ++round) {
    const std::string path = "f" + std::to_string(random() % 12) + ".ts";
    // About a third of the rounds remove a file; a path not stored at that moment makes the round
    // a no-op, which must do no harm to the list either.
    if (random() % 3 == 0) {
      take_file_entry(p, path);
    } else {
      AtomSet set;
      for (int i = 0; i < 5; ++i) {
        // There are 4 x 30 x 2 x 2 = 480 possible atoms, few enough for files to share some, so
        // counts rise and fall without the atom itself coming or going. Equal draws within one set
        // merge, leaving fewer than five.
        set.insert(atom("p" + std::to_string(random() % 4), std::to_string(random() % 30),
                        random() % 2 ? std::vector<std::string>{"_hover"} : std::vector<std::string>{},
                        random() % 5 == 0));
      }
      store(p, path, std::move(set));
      EXPECT_FALSE(p.atom_snapshot.present());
    }
    // The first 40 rounds build after a single change, the later ones at multiples of 7, so that
    // several changes pile up between two builds.
    if (round < 40 || round % 7 == 0) expect_sorted_index();
  }
  // The last check inside the loop falls in round 196, so this one covers rounds 197 to 199.
  expect_sorted_index();
}

TEST(AtomSnapshot, AtomsDifferingOnlyInImportanceSitSideBySide) {
  Project p = project_of();
  // The fourth argument marks importance. The important red is given first on purpose: the order
  // must come from the sort, where value decides before importance and the plain atom precedes the
  // important one.
  store(p, "a.ts", atoms({atom("color", "red", {}, true), atom("color", "blue"), atom("color", "red")}));
  std::span<const Atom> built = p.atom_snapshot.build(p.atom_counts);
  ASSERT_EQ(built.size(), 3u);
  EXPECT_EQ(built[0].value.text(), "blue");
  EXPECT_FALSE(built[1].important);
  EXPECT_TRUE(built[2].important);
}

}  // namespace
}  // namespace korvo::project::testing
