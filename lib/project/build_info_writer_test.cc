/*
 * Checks written build information as JSON text, from small projects made either by parsing short
 * sources or by storing file entries and definitions directly. Tests go through written(), which
 * serializes and converts to JSON, unless they need write options or a failing result. Whole
 * fragments are compared, so the expected texts fix key order, row order and string numbers
 * together, and a change in numbering shows up in several tests. Snapshots, fresh flags and the
 * host's clear count are read to show that writing leaves the project as it was.
 */
#include "lib/project/build_info_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/project/build_info_json.h"
#include "lib/project/file_index.h"
#include "lib/project/parse.h"
#include "lib/project/snapshots.h"
#include "lib/project/test_support.h"

namespace korvo::project::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr std::string_view kCss = "import { css } from \"@ds/css\";\n";

Json written(const Project& p, std::span<const BuildInfoDesignSystemDependency> deps = {}) {
  Result<BuildInfo> info = serialize_build_info(p, "k", deps);
  EXPECT_TRUE(info.ok()) << info.error().message;
  return build_info_to_json(*info);
}

// The parts after the string table, with every index replaced by its text,
// so that a test reads what the format says and not its numbering.
std::string strings_of(const Json& info) { return info["strings"].dump(); }

// Stores an entry without parsing, so a test can give a path exact atoms, even a path that names
// no source file.
void store_atoms(Project& p, std::string path, AtomSet set) {
  FileEntry e;
  e.atoms = std::move(set);
  upsert_file_entry(p, std::move(path), std::move(e), {}, {});
}

TEST(BuildInfoWriter, AnEmptyProjectWritesTheSixKeysAlone) {
  Project p = project_of();
  // Read from the project's own system, so the expected text does not depend on how the
  // configuration is hashed.
  const std::string fingerprint = *p.system->fingerprint;
  EXPECT_EQ(written(p).dump(), R"({"schemaVersion":8,"korvo":"k","configFingerprint":")" + fingerprint +
                                   R"(","strings":[],"atoms":[],"modules":{}})");
  // The caller's dependencies are listed as given, repeats kept, even with nothing stored.
  const BuildInfoDesignSystemDependency deps[] = {{"ds", {"ds-kit"}, {}}, {"ds", {"ds-kit"}, {}}};
  EXPECT_EQ(written(p, deps)["designSystemDependencies"].dump(), R"(["ds","ds"])");
}

// The colon decides what counts as restored: "buildinfo:ui" and the bare "buildinfo:" are left
// out, while "buildinfo.ts" is an ordinary module. A leaked entry would show as "margin" in the
// string table.
TEST(BuildInfoWriter, AtomsAreSharedByModulesAndRestoredEntriesLeftOut) {
  Project p = project_of();
  // Parsed before a.ts on purpose: the modules must come out in path order, not in the order they
  // were stored.
  parse_file(p, "b.ts", std::string(kCss) + "css({ color: \"red\" });\n", {});
  parse_file(p, "a.ts", std::string(kCss) + "css({ color: \"red\" });\n", {});
  parse_file(p, "empty.ts", "export {};\n", {});
  store_atoms(p, "buildinfo:ui", atoms({atom("margin", "1px")}));
  store_atoms(p, "buildinfo:", atoms({atom("margin", "2px")}));
  store_atoms(p, "buildinfo.ts", atoms({atom("gap", "0")}));
  const Json info = written(p);
  EXPECT_EQ(strings_of(info), R"(["color","red","gap","0"])");
  // Indices point into the string table: the first atom is string 0 "color" with string 1 "red",
  // the second "gap" with "0". Both parsed modules share atom 0.
  EXPECT_EQ(info["atoms"].dump(), R"([{"p":0,"v":1},{"p":2,"v":3}])");
  EXPECT_EQ(info["modules"].dump(), R"({"a.ts":{"atoms":[0]},"b.ts":{"atoms":[0]},"buildinfo.ts":{"atoms":[1]},)"
                                    R"("empty.ts":{}})");
}

TEST(BuildInfoWriter, EveryValueKindConditionAndFlagTakesItsForm) {
  Project p = project_of();
  // The atoms are given in another order than the one expected below. The number is the text
  // "1.50", which must reach the string table without losing its final zero.
  store_atoms(p, "a.ts",
              atoms({encoder::make_atom("color", AtomValue::token("colors.red", "var(--colors-red)"), {}, false),
                     encoder::make_atom("zIndex", AtomValue::num("1.50"), {"_hover", "md"}, false),
                     encoder::make_atom("display", AtomValue::boolean(true), {}, false),
                     encoder::make_atom("display", AtomValue::null(), {}, false),
                     encoder::make_atom("margin", AtomValue::str("0"), {}, true)}));
  const Json info = written(p);
  // Atom order: conditions first, then property, then the value's rank (booleans, numbers, texts, null).
  EXPECT_EQ(info["atoms"].dump(),
            R"([{"p":0,"v":{"t":1,"v":2}},{"p":3,"v":true},{"p":3,"v":null},{"p":4,"v":5,"i":true},)"
            R"({"p":6,"v":{"n":7},"c":[8,9]}])");
  // Strings take their numbers as the sorted atoms are written: the token atom uses 0 to 2 for
  // property, path and variable, and the conditions of the last atom come at 8 and 9. "display" is
  // numbered once though two atoms use it.
  EXPECT_EQ(strings_of(info),
            R"~(["color","colors.red","var(--colors-red)","display","margin","0","zIndex","1.50","_hover","md"])~");
}

TEST(BuildInfoWriter, RecipeRowsAreNumberedBaseThenVariantsThenCompounds) {
  Project p = project_of(R"("theme": {"recipes": {"button": {"className": "btn", "base": {"color": "red"},
      "variants": {"size": {"sm": {"padding": "1px"}, "lg": {"padding": "9px", "margin": "2px"}}}}}})");
  // Uses "lg" before any file uses "sm", so numbering rows by first use would give another order
  // than the one expected.
  parse_file(p, "a.ts", "import { button } from \"@ds/recipes\";\nbutton({ size: \"lg\" });\n", {});
  parse_file(p, "b.ts", "import { button } from \"@ds/recipes\";\nbutton({ size: \"sm\" });\n", {});
  const Json info = written(p);
  const Json& recipes = info["recipes"];
  ASSERT_EQ(recipes["base"].size(), 1u);
  ASSERT_EQ(recipes["variants"].size(), 2u);
  // Groups without rows and rows without a slot leave the key out instead of writing it empty.
  EXPECT_FALSE(recipes.contains("compounds"));
  EXPECT_FALSE(recipes["base"][0].contains("slot"));
  auto text = [&](const Json& index) { return info["strings"][index.get<size_t>()].get<std::string>(); };
  // Variants in the order of their values in the configuration.
  EXPECT_EQ(text(recipes["variants"][0]["cls"]), "btn--size_sm");
  EXPECT_EQ(text(recipes["variants"][1]["cls"]), "btn--size_lg");
  // The entries follow their order numbers: padding was written before margin.
  EXPECT_EQ(text(recipes["variants"][1]["entries"][0]["p"]), "padding");
  // Module references count through the groups as one list: the base row is 0, "sm" is 1 and "lg"
  // is 2, so this file lists 0 and 2.
  EXPECT_EQ(info["modules"]["a.ts"]["recipes"].dump(), "[0,2]");
  EXPECT_EQ(info["modules"]["b.ts"]["recipes"].dump(), "[0,1]");
}

TEST(BuildInfoWriter, ANamedDefinitionIsWrittenOnceFromTheFirstPath) {
  Project p = project_of();
  // "fade" is defined from b.ts first, but the row must carry the group "a", because the lowest
  // path wins and not the first call.
  p.view_transitions.define("b.ts", 1, ViewTransitionEntry{"fade", Json("b"), {}, {}, {}});
  p.view_transitions.define("a.ts", 7, ViewTransitionEntry{"fade", Json("a"), {}, {}, Json(1)});
  p.view_transitions.define("a.ts", 2, ViewTransitionEntry{"slide", {}, {}, {}, {}});
  p.keyframes.define("a.ts", 3, KeyframesEntry{"spin", Json::object()});
  // define() fills only the definition stores, so both paths also get a file entry for their
  // definitions to be listed under.
  store_atoms(p, "a.ts", {});
  store_atoms(p, "b.ts", {});
  const Json info = written(p);
  // "fade" is row 0 although "slide" starts earlier in a.ts, so rows do not follow call starts.
  EXPECT_EQ(info["viewTransitions"].dump(), R"([{"cls":0,"group":"a","new":1},{"cls":1}])");
  EXPECT_EQ(info["keyframes"].dump(), R"([{"name":2,"stops":{}}])");
  // b.ts refers to row 0 too, whose content came from a.ts: a module lists the names it defines,
  // whichever path supplied the row.
  EXPECT_EQ(info["modules"].dump(),
            R"({"a.ts":{"viewTransitions":[0,1],"keyframes":[0]},"b.ts":{"viewTransitions":[0]}})");
}

TEST(BuildInfoWriter, ImportsResolveToStoredModules) {
  auto host = std::make_shared<FakeHost>();
  // The package leads to an absolute path, and the canonical entry below ties that path back to
  // the stored "src/c.ts". Without both, the import could not be matched to a module.
  host->specifiers[{"src/b.ts", "pkg"}] = "/abs/src/c.ts";
  host->canonical["src/c.ts"] = "/abs/src/c.ts";
  Project p = project_with_host(host);
  for (const char* path : {"src/a.ts", "src/a.tsx", "src/c.ts", "src/d.ts"})
    parse_file(p, path, "export const x = 1;\n", {});
  parse_file(p, "src/b.ts",
             "import { x } from './a';\nimport './d.js';\nimport type { T } from './c';\nimport './b';\n"
             "import y from 'pkg';\nimport z from 'missing';\n",
             {});
  const Json info = written(p);
  // ".tsx" is tried before ".ts"; a ".js" ending names the ".ts" file; the
  // file itself and type-only imports are not listed; a package resolves only
  // through the host.
  EXPECT_EQ(info["modules"]["src/b.ts"]["imports"].dump(), R"(["src/a.tsx","src/c.ts","src/d.ts"])");
  EXPECT_EQ(host->cache_clears, 0);
}

TEST(BuildInfoWriter, DesignSystemImportsPerDependency) {
  Project p = project_of();
  parse_file(p, "named.ts", "import { Button } from 'ds-kit/button';\n", {});
  parse_file(p, "side.ts", "import 'ds-kit/styles.css';\n", {});
  parse_file(p, "whole.ts", "import * as ds from 'ds-kit';\n", {});
  parse_file(p, "skipped.ts", "import { X } from 'ds-kit/internal';\nimport type { T } from 'ds-kit';\n", {});
  parse_file(p, "star.ts", "export * from 'ds-kit';\n", {});
  parse_file(p, "reexport.ts", "export { Button } from 'ds-kit';\n", {});
  // The third member lists specifiers to leave out: "ds-kit/internal" is skipped although it lies
  // under the package.
  const BuildInfoDesignSystemDependency deps[] = {{"ds", {"ds-kit"}, {"ds-kit/internal"}}};
  const Json info = written(p, deps);
  const Json& modules = info["modules"];
  // A named import from a subpath records the imported name and also the subpath's last part,
  // "button".
  EXPECT_EQ(modules["named.ts"]["dependencyImports"].dump(), R"({"ds":["Button","button"]})");
  // A side-effect import names nothing, so it counts as using the whole package, as the namespace
  // import does.
  EXPECT_EQ(modules["side.ts"]["dependencyImports"].dump(), R"({"ds":["*"]})");
  EXPECT_EQ(modules["whole.ts"]["dependencyImports"].dump(), R"({"ds":["*"]})");
  EXPECT_FALSE(modules["skipped.ts"].contains("dependencyImports"));
  // A star re-export is recorded once for the dependency at the top level and not as a use by the
  // module.
  EXPECT_FALSE(modules["star.ts"].contains("dependencyImports"));
  EXPECT_EQ(info["starReexportDependencies"].dump(), R"(["ds"])");
  // A name re-exported from the package counts as defined by the re-exporting module.
  EXPECT_EQ(modules["reexport.ts"]["dependencyImports"].dump(), R"({"ds":["Button"]})");
  EXPECT_EQ(info["exports"]["Button"], "reexport.ts");
  // With no dependency given, the re-exported Button leads to no known definition, and no other
  // module here exports a name, so the key is left out.
  EXPECT_FALSE(written(p).contains("exports"));
}

TEST(BuildInfoWriter, ExportsFollowReexportsToTheirDefinition) {
  Project p = project_of();
  parse_file(p, "a.ts", "export { x } from './b';\nexport * from './d';\n", {});
  parse_file(p, "b.ts", "export const x = 1;\n", {});
  parse_file(p, "c.ts", "export const x = 2;\n", {});
  parse_file(p, "d.ts", "export default 1;\nexport const w = 1;\n", {});
  parse_file(p, "e.ts", "export { default as v } from './d';\n", {});
  // Star re-exports that point at each other end.
  parse_file(p, "f.ts", "export * from './g';\nexport const f = 1;\n", {});
  parse_file(p, "g.ts", "export * from './f';\nexport const g = 1;\n", {});
  const Json info = written(p);
  // "v" is followed through "default as v" to d.ts. "x" has definitions in b.ts and c.ts, and the
  // one reached from the last path, c.ts, is kept.
  EXPECT_EQ(info["exports"].dump(), R"({"default":"d.ts","f":"f.ts","g":"g.ts","v":"d.ts","w":"d.ts","x":"c.ts"})");
  // Only names with more than one definition are listed, each exporting module with the definition
  // it reaches. "w" is exported by a.ts and d.ts, but both lead to d.ts, so it is absent.
  EXPECT_EQ(info["sharedExports"].dump(), R"({"x":{"a.ts":"b.ts","b.ts":"b.ts","c.ts":"c.ts"}})");
}

// Atoms that the atom order leaves equal (here they differ only in the
// important flag) still come out in one order, however the stored sets
// happen to hold them.
TEST(BuildInfoWriter, TheSameAtomsAlwaysWriteTheSameText) {
  // The room changes only how much the set reserves, not its content, so any difference in the
  // text would come from the order in which the set is walked.
  auto build = [](size_t room) {
    AtomSet set;
    set.reserve(room);
    for (int i = 0; i < 40; ++i) {
      const std::string v = std::to_string(i) + "px";
      set.insert(atom("margin", v));
      set.insert(atom("margin", v, {}, true));
    }
    Project p = project_of();
    store_atoms(p, "a.ts", std::move(set));
    return written(p).dump();
  };
  const std::string small = build(0);
  EXPECT_EQ(small, build(5000));
  // Strings 0 and 1 are "margin" and "0px"; the plain atom must come before the important one.
  EXPECT_THAT(small, HasSubstr(R"({"p":0,"v":1},{"p":0,"v":1,"i":true})"));
}

TEST(BuildInfoWriter, ScanningOnSeveralThreadsWritesTheSame) {
  Project p = project_of();
  // The imports form a ring, f63 importing f0, so each file has both a project import and a
  // package import to resolve.
  for (int i = 0; i < 64; ++i) {
    const std::string next = "./f" + std::to_string((i + 1) % 64);
    parse_file(
        p, "f" + std::to_string(i) + ".ts",
        "import { x } from '" + next + "';\nimport 'ds-kit/a" + std::to_string(i % 3) + "';\nexport const y = 1;\n",
        {});
  }
  const BuildInfoDesignSystemDependency deps[] = {{"ds", {"ds-kit"}, {}}};
  const std::string one = build_info_to_json(*serialize_build_info(p, "k", deps, {.threads = 1})).dump();
  EXPECT_EQ(build_info_to_json(*serialize_build_info(p, "k", deps, {.threads = 4})).dump(), one);
  // Equal texts alone would also pass if both runs lost their imports, so one module is checked in
  // full.
  EXPECT_THAT(one, HasSubstr(R"("f0.ts":{"imports":["f1.ts"],"dependencyImports":{"ds":["*"]}})"));
}

TEST(BuildInfoWriter, WritingChangesNothingInTheProject) {
  auto host = std::make_shared<FakeHost>();
  Project p = project_with_host(host);
  parse_file(p, "a.ts", std::string(kCss) + "import { b } from './b';\ncss({ color: \"red\" });\n", {});
  parse_file(p, "b.ts", "export const b = 1;\n", {});
  const config::UserConfig config = system::testing::config_from_json(with_import_map(""));
  // Builds the snapshots first, so that one dropped by writing would be missed below.
  design_system_snapshots(p, config, std::nullopt);
  const std::vector<FileHash> manifest = file_manifest(p);
  // Counted after the setup, since parsing and storing may clear the caches themselves.
  const int clears = host->cache_clears;

  written(p);
  EXPECT_EQ(host->cache_clears, clears);
  EXPECT_TRUE(p.atom_snapshot.present());
  EXPECT_TRUE(p.recipes.snapshot());
  EXPECT_TRUE(p.keyframes.snapshot());
  EXPECT_EQ(file_manifest(p), manifest);
  EXPECT_TRUE(p.files.at("a.ts").fresh);
  EXPECT_TRUE(p.dependencies.affected.empty());
}

TEST(BuildInfoWriter, ATableThatOutgrowsItsIndexSpaceIsAnError) {
  Project p = project_of();
  store_atoms(p, "a.ts", atoms({atom("color", "red"), atom("color", "blue")}));
  // Three texts, two atoms.
  EXPECT_TRUE(serialize_build_info(p, "k", {}, {.index_space = 3}).ok());
  // Two atoms fit in a space of 2 but three strings do not, so the error must name the strings.
  const Result<BuildInfo> strings = serialize_build_info(p, "k", {}, {.index_space = 2});
  ASSERT_FALSE(strings.ok());
  EXPECT_EQ(strings.error().message, "build information can number at most 2 strings, and this project has more");
  // Here both tables are too large, and the atoms are the one reported.
  EXPECT_THAT(serialize_build_info(p, "k", {}, {.index_space = 1}).error().message, HasSubstr("at most 1 atoms"));
}

}  // namespace
}  // namespace korvo::project::testing
