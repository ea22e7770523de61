/*
 * Drives the file operations on small in-memory projects and checks what they leave in the file
 * table, the affected set, the read failures and the definition stores. Many importers are stored
 * by hand through `upsert_file_entry`, with a chosen dependency hash or pending import, so that a
 * test decides which version the importer saw. A randomized test compares a long-edited project
 * with one built afresh from the final texts.
 */
#include "lib/project/file_operations.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "lib/project/dependency_index.h"
#include "lib/project/file_index.h"
#include "lib/project/test_support.h"

namespace korvo::project::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Contributes the single atom `color:red`, so a test can tell from the atom index alone whether
// the file's styles are in.
const std::string kRed = "import { css } from \"@ds/css\";\ncss({ color: \"red\" });\n";

TEST(FileOperations, ReadFailuresAreWarningsNamingThePath) {
  struct Case {
    ErrorKind kind;
    const char* code;
  };
  for (const Case& c : {Case{ErrorKind::NotFound, "source_not_found"}, Case{ErrorKind::Other, "source_read_failed"}}) {
    Project p = project_of();
    ParseReport report = record_source_read_failure(p, "src/a.ts", Error(c.kind, "No such file"));
    // The same failure again must replace the first, which is why one diagnostic is expected below
    // and not two.
    record_source_read_failure(p, "src/a.ts", Error(c.kind, "No such file"));
    ASSERT_THAT(codes(report.diagnostics), ElementsAre(c.code));
    const Diagnostic& d = report.diagnostics[0];
    EXPECT_EQ(d.message, "failed to read `src/a.ts`: No such file");
    EXPECT_EQ(d.severity, DiagnosticSeverity::Warning);
    EXPECT_EQ(d.file, "src/a.ts");
    EXPECT_FALSE(d.span);
    EXPECT_EQ(report.css_count + report.cva_count + report.sva_count + report.jsx_count, 0u);
    EXPECT_EQ(p.read_failures.at("src/a.ts").size(), 1u);
    // A read failure alone makes the project non-empty, though no entry is stored for the path.
    EXPECT_FALSE(is_project_empty(p));
    EXPECT_FALSE(get_file(p, "src/a.ts"));
  }
}

// A stored file that is gone from disk must not keep its styles in the CSS.
TEST(FileOperations, AStoredFileFoundMissingIsRemoved) {
  Project p = project_of();
  parse_file(p, "/src/a.ts", kRed, {});
  // Holds the hash of the text just parsed, so the importer is up to date until the file goes
  // missing.
  const FileDependency dep{content_hash(kRed), "/src/a.ts"};
  upsert_file_entry(p, "/src/importer.ts", FileEntry{}, {dep}, {});

  record_source_read_failure(p, "/src/a.ts", Error(ErrorKind::NotFound, "gone"));
  EXPECT_FALSE(p.files.contains("/src/a.ts"));
  // The importer's entry is empty, so any count left here could only come from the removed file.
  EXPECT_TRUE(p.atom_counts.empty());
  EXPECT_THAT(affected_files(p), ElementsAre("/src/importer.ts"));
  std::vector<const Diagnostic*> listed = project_diagnostics(p);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]->code, "source_not_found");

  // Any other read error keeps the last good parse.
  parse_file(p, "/src/a.ts", kRed, {});
  record_source_read_failure(p, "/src/a.ts", Error(ErrorKind::Other, "denied"));
  EXPECT_TRUE(p.files.contains("/src/a.ts"));
  EXPECT_THAT(index_texts(p), ElementsAre("color:red"));
}

// A module that appears where an import had failed, first seen in a batch,
// makes its importer stale, as a single parse would.
TEST(FileOperations, ABatchParseOfANewModuleResolvesPendingImports) {
  auto host = std::make_shared<FakeHost>();
  // The host fails this import and names `/src/gen.ts` as the place where the module was looked
  // for.
  host->unresolved[{"/src/a.ts", "./gen"}] = {"/src/gen.ts"};
  Project p = project_with_host(host);
  upsert_file_entry(p, "/src/a.ts", FileEntry{}, {}, std::vector<PendingImport>{{"/src/a.ts", "./gen"}});
  host->unresolved[{"/src/b.ts", "./gen2"}] = {"/src/gen2.ts"};
  upsert_file_entry(p, "/src/b.ts", FileEntry{}, {}, std::vector<PendingImport>{{"/src/b.ts", "./gen2"}});
  // From here on `./gen` resolves while `./gen2` still fails, so of the two new files only the
  // first may make its importer stale.
  host->unresolved.erase({"/src/a.ts", "./gen"});

  ParseBatch batch = begin_parse_batch(p);
  parse_listed_file(p, "/src/gen.ts", "export const x = 1;\n", batch, {});
  parse_listed_file(p, "/src/gen2.ts", "export const y = 1;\n", batch, {});
  EXPECT_FALSE(p.files.at("/src/a.ts").fresh);
  EXPECT_TRUE(p.files.at("/src/b.ts").fresh);
  EXPECT_THAT(affected_files(p), ElementsAre("/src/a.ts"));
  EXPECT_EQ(host->cache_clears, 1);  // once for the whole batch
}

TEST(FileOperations, ABatchParseOfAStoredPathMarksItsImporters) {
  Project p = project_of();
  parse_file(p, "/src/dep.ts", "export const a = 1;\n", {});
  const FileDependency dep{content_hash("export const a = 1;\n"), "/src/dep.ts"};
  upsert_file_entry(p, "/src/a.ts", FileEntry{}, {dep}, {});
  ParseBatch batch = begin_parse_batch(p);
  // The same text gives the hash the importer recorded, so nothing is marked; the changed text
  // further down gives another one.
  parse_listed_file(p, "/src/dep.ts", "export const a = 1;\n", batch, {});
  EXPECT_THAT(affected_files(p), IsEmpty());
  parse_listed_file(p, "/src/dep.ts", "export const a = 2;\n", batch, {});
  EXPECT_THAT(affected_files(p), ElementsAre("/src/a.ts"));
}

// A path first stored by a batch still leaves behind what it had without an
// entry: its read failure, its place in the affected set and what it defined.
TEST(FileOperations, ABatchParseOfANewPathTakesWhatItHadWithoutAnEntry) {
  Project p = project_of();
  record_source_read_failure(p, "/src/new.ts", Error(ErrorKind::Other, "denied"));
  // Put in by hand: storing the new version has to take the path itself out of the affected set.
  p.dependencies.affected.insert("/src/new.ts");
  // A definition under a path without an entry, which the batch must clear although there is no
  // stored file to replace.
  p.keyframes.define("/src/new.ts", 4, KeyframesEntry{"spin", Json("parsed")});
  ParseBatch batch = begin_parse_batch(p);
  parse_listed_file(p, "/src/new.ts", "export const a = 1;\n", batch, {});
  EXPECT_TRUE(p.files.contains("/src/new.ts"));
  EXPECT_TRUE(p.read_failures.empty());
  EXPECT_THAT(affected_files(p), IsEmpty());
  EXPECT_TRUE(p.keyframes.parsed().empty());
  EXPECT_THAT(project_diagnostics(p), IsEmpty());
}

TEST(FileOperations, RefreshingAnUnstoredPathOnlyMarksItsImporters) {
  Project p = project_of();
  // A recorded hash of 1 is not that of `kRed`, so the importer counts as having seen another
  // version.
  const FileDependency dep{1, "/src/dep.ts"};
  upsert_file_entry(p, "/src/a.ts", FileEntry{}, {dep}, {});
  EXPECT_FALSE(refresh_file_source(p, "/src/dep.ts", kRed, {}));
  EXPECT_FALSE(p.files.contains("/src/dep.ts"));
  EXPECT_THAT(affected_files(p), ElementsAre("/src/a.ts"));
}

TEST(FileOperations, DiagnosticsComePathByPathInByteOrder) {
  Project p = project_of();
  // Picked for byte order: `Z` (0x5a) sorts before `a` (0x61), and `.` (0x2e) before `/` (0x2f),
  // so `a.ts.bak` comes ahead of `a/b.ts`.
  for (const char* path : {"a/c.ts", "a.ts.bak", "a/b.ts", "Z.ts", "a.ts"}) {
    FileEntry e;
    e.diagnostics = {Diagnostic::warning("own", path)};
    upsert_file_entry(p, path, std::move(e), {}, {});
  }
  // This file stays stored, but its own warning gives way to the read failure; `only.ts` was never
  // stored and is listed for its failure alone.
  record_source_read_failure(p, "a/b.ts", Error(ErrorKind::Other, "x"));
  record_source_read_failure(p, "only.ts", Error(ErrorKind::NotFound, "x"));
  std::vector<std::string> listed;
  for (const Diagnostic* d : project_diagnostics(p)) listed.push_back(d->code + " " + d->message);
  EXPECT_THAT(listed,
              ElementsAre("own Z.ts", "own a.ts", "own a.ts.bak", "source_read_failed failed to read `a/b.ts`: x",
                          "own a/c.ts", "source_not_found failed to read `only.ts`: x"));
}

// Stores, refreshes, removals and read failures in any order leave the
// manifest and the diagnostics a project that parsed the final texts once has.
TEST(FileOperations, ManifestAndDiagnosticsAfterEditsEqualAFreshProjects) {
  const std::string texts[] = {kRed, "import { css } from \"@ds/css\";\ncss({ _hovr: { color: \"red\" } });\n",
                               "export const plain = 1;\n",
                               "import { css } from \"@ds/css\";\ncss({ _nope: { color: \"blue\" } });\n"};
  // Puts hashes and diagnostics into one list of texts, so a single comparison covers both.
  // Reading `d->file` needs each diagnostic to name its file.
  auto listing = [](const Project& p) {
    std::vector<std::string> out;
    for (const FileHash& f : file_manifest(p)) out.push_back(f.path + " " + std::to_string(f.hash));
    for (const Diagnostic* d : project_diagnostics(p)) out.push_back(*d->file + ": " + d->code);
    return out;
  };
  // The fixed seed lets a failing step come up again on the next run.
  std::mt19937 random(27);
  Project edited = project_of();
  std::map<std::string, std::string> stored;
  std::map<std::string, ErrorKind> failed;
  for (int step = 1; step <= 600; ++step) {
    // Gives 48 possible paths, such as `src/7.ts` and `src/7/x.ts`; over 600 steps each is hit
    // about twelve times, so edits pile up on the same path.
    const std::string path = "src/" + std::to_string(random() % 24) + (random() % 2 ? ".ts" : "/x.ts");
    const std::string& text = texts[random() % std::size(texts)];
    switch (random() % 5) {
      case 0:
      case 1:
        parse_file(edited, path, text, {});
        stored[path] = text;
        failed.erase(path);
        break;
      case 2:
        // For a path that is not stored the refresh changes neither the entry nor a recorded
        // failure, so the model stays as it was.
        if (refresh_file_source(edited, path, text, {})) {
          stored[path] = text;
          failed.erase(path);
        }
        break;
      case 3:
        remove_file(edited, path);
        stored.erase(path);
        failed.erase(path);
        break;
      default: {
        const ErrorKind kind = random() % 2 ? ErrorKind::NotFound : ErrorKind::Other;
        record_source_read_failure(edited, path, Error(kind, "x"));
        // Only a missing file loses its entry. After any other error the path is in both maps, its
        // text stored and its failure listed.
        if (kind == ErrorKind::NotFound) stored.erase(path);
        failed[path] = kind;
      }
    }
    // Compares twelve times in all, at steps 50, 100 and so on up to 600.
    if (step % 50 != 0) continue;
    Project fresh = project_of();
    for (const auto& [p, t] : stored) parse_file(fresh, p, t, {});
    // Recorded after the parses, because parsing a path clears its failure. A path in both maps
    // failed with `Other`, so this removes no file parsed above.
    for (const auto& [p, kind] : failed) record_source_read_failure(fresh, p, Error(kind, "x"));
    ASSERT_EQ(listing(edited), listing(fresh)) << "step " << step;
  }
}

TEST(FileOperations, RestoredRecipesKeepTheirFirstPlace) {
  Project p = project_of();
  StoredRecipes one;
  one.atomic.push_back(atom("color", "red"));
  store_file_recipes(p, "x", one);
  store_file_recipes(p, "y", one);
  // Storing `x` again replaces its value without moving it behind `y`.
  store_file_recipes(p, "x", one);
  EXPECT_THAT(p.recipes.restored_paths(), ElementsAre("x", "y"));
  // Sets a snapshot so that the check below can show that storing an empty value drops it too.
  p.recipes.keep_snapshot({});
  store_file_recipes(p, "x", StoredRecipes{});
  EXPECT_THAT(p.recipes.restored_paths(), ElementsAre("y"));
  EXPECT_EQ(p.recipes.restored("x"), nullptr);
  EXPECT_FALSE(p.recipes.snapshot());

  store_file_keyframes(p, "k", {KeyframesEntry{"spin", Json::object()}});
  // An empty list for a path that was never stored leaves no trace of it.
  store_file_keyframes(p, "never", {});
  EXPECT_THAT(p.keyframes.restored_paths(), ElementsAre("k"));
}

// Removing a parsed file under a restored name takes out only what parsing
// stored; clearing the project empties every part of every store.
TEST(FileOperations, DefinitionStoresKeepParsedAndRestoredApart) {
  Project p = project_of();
  // Two definitions at different places of one path, which shares its name with the restored entry
  // below; removal has to take both and leave the restored one.
  p.keyframes.define("ui", 4, KeyframesEntry{"spin", Json("parsed")});
  p.keyframes.define("ui", 9, KeyframesEntry{"pulse", Json("parsed")});
  store_file_keyframes(p, "ui", {KeyframesEntry{"spin", Json("restored")}});
  p.keyframes.keep_snapshot({});

  EXPECT_TRUE(remove_inline_definitions(p, "ui"));
  EXPECT_TRUE(p.keyframes.parsed().empty());
  EXPECT_TRUE(p.keyframes.parsed().starts("ui").empty());
  ASSERT_NE(p.keyframes.restored("ui"), nullptr);
  EXPECT_EQ(p.keyframes.restored("ui")->at(0).stops, Json("restored"));
  EXPECT_TRUE(p.keyframes.snapshot());  // removal goes through the project, which invalidates

  p.keyframes.define("a.ts", 1, KeyframesEntry{"x", Json::object()});
  // The copy is made while a parsed definition and a snapshot both exist, so the checks show that
  // it carries over neither.
  const DefinitionStore<KeyframesEntry> copy = p.keyframes.restored_copy();
  EXPECT_TRUE(copy.parsed().empty());
  EXPECT_THAT(copy.restored_paths(), ElementsAre("ui"));
  EXPECT_FALSE(copy.snapshot());

  StoredRecipes one;
  one.atomic.push_back(atom("color", "red"));
  // Fills the other stores, with a parsed slot recipe among the restored data, so that clearing
  // has something to empty in each.
  store_file_recipes(p, "ui", one);
  store_file_view_transitions(p, "ui", {ViewTransitionEntry{"fade", Json(1), {}, {}, {}}});
  store_file_position_try(p, "ui", {PositionTryEntry{"--top", Json::object()}});
  p.slot_recipes.define("a.ts", 3, recipes::SlotRecipe{});
  clear_project(p);
  EXPECT_TRUE(is_project_empty(p));
  EXPECT_FALSE(p.keyframes.snapshot());
  EXPECT_THAT(p.recipes.restored_paths(), IsEmpty());
}

}  // namespace
}  // namespace korvo::project::testing
