/*
 * These tests turn short JSON texts into build information with the real reader, put it into a
 * small project with apply_build_info and look at what the project then holds. Each checks two
 * places: the file entry under "buildinfo:" and the name, and the restored lists under the plain
 * name. The filtered cases pass module names through `only`. The refusal cases record the
 * manifest, the index texts and the snapshots first and compare them after the call, so a change
 * made before a failed check shows.
 */
#include "lib/project/build_info_apply.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/project/build_info_reader.h"
#include "lib/project/file_index.h"
#include "lib/project/parse.h"
#include "lib/project/snapshots.h"
#include "lib/project/test_support.h"

namespace korvo::project::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Build information from the members of its JSON object.
BuildInfo info_of(std::string_view members) {
  // The header already ends in a comma, so `members` has to hold at least one member and no comma
  // at its end. The version is fixed at 8 here, which is why the refusal test builds its own
  // header.
  Result<Json> json =
      parse_json(R"({"schemaVersion": 8, "korvo": "k", "configFingerprint": "f", )" + std::string(members) + "}");
  // Only the EXPECT_ form fits here: the ASSERT_ macros leave with a plain return, which a
  // function that gives back a value can't have.
  EXPECT_TRUE(json.ok()) << members;
  Result<BuildInfo> info = read_build_info_json(std::move(json).value());
  EXPECT_TRUE(info.ok()) << info.error().message;
  return std::move(info).value();
}

// Two modules over a small table: a uses atom 0, recipe row 0 and keyframes
// 0; b uses atom 1, token reference 0 and view transition 0.
constexpr std::string_view kTwoModules = R"(
  "strings": ["color", "red", "blue", "btn", "btn--x", "spin", "colors.red", "fade", "margin"],
  "atoms": [[0, 1], [0, 2]],
  "tokenRefs": [6],
  "recipes": {"base": [{"r": 3, "cls": 4, "entries": [[0, 1]]}], "atomic": [[8, 1], [8, 1]]},
  "viewTransitions": [{"cls": 7, "old": {"opacity": 0}}],
  "keyframes": [{"name": 5, "stops": {"to": {"opacity": 1}}}],
  "modules": {"a.ts": {"atoms": [0], "recipes": [0], "keyframes": [0]},
              "b.ts": {"atoms": [1], "tokenRefs": [0], "viewTransitions": [0]}})";

// The result is a view of the vector it is given. A braced list at the call lives until the end of
// that full expression, so use this directly as an argument and never keep the result in a
// variable.
std::optional<std::span<const std::string>> only(const std::vector<std::string>& names) { return names; }

TEST(BuildInfoApply, EverythingIsRestoredWithoutAFilter) {
  Project p = project_of();
  ASSERT_TRUE(apply_build_info(p, "ui", info_of(kTwoModules), std::nullopt));
  const FileEntry& entry = p.files.at("buildinfo:ui");
  // The table holds red at index 0 and blue at index 1, yet blue is expected first, so these texts
  // don't follow the order of the stored rows.
  EXPECT_THAT(atom_texts(entry.atoms), ElementsAre("color:blue", "color:red"));
  EXPECT_THAT(entry.token_refs, ElementsAre("colors.red"));
  // The source is dereferenced: a restored entry has to hold an empty text, not a null pointer.
  EXPECT_TRUE(entry.source->empty());
  EXPECT_EQ(entry.content_hash, 0u);
  EXPECT_TRUE(entry.fresh);
  const StoredRecipes* recipes = p.recipes.restored("ui");
  ASSERT_NE(recipes, nullptr);
  ASSERT_EQ(recipes->base.size(), 1u);
  EXPECT_EQ(recipes->base[0].class_name, "btn--x");
  EXPECT_FALSE(recipes->base[0].slot);
  EXPECT_EQ(recipes->atomic.size(), 2u);  // equal atomic atoms stay two
  EXPECT_EQ(p.view_transitions.restored("ui")->at(0).old, Json::parse(R"({"opacity": 0})"));
  EXPECT_EQ(p.keyframes.restored("ui")->at(0).name, "spin");
  // The table has no position-try rules, and a list with nothing in it comes back as null, not as
  // an empty list.
  EXPECT_EQ(p.position_try.restored("ui"), nullptr);
  EXPECT_THAT(invariant_violations(p), IsEmpty());
}

TEST(BuildInfoApply, AFilterKeepsWhatTheListedModulesUse) {
  Project p = project_of();
  // b.ts lists atom 1, which is [0, 2] and so color:blue, and token reference 0, which is string
  // 6, colors.red. "nowhere.ts" is no module of the table and is passed over without a refusal.
  ASSERT_TRUE(apply_build_info(p, "ui", info_of(kTwoModules), only({"b.ts", "nowhere.ts"})));
  EXPECT_THAT(atom_texts(p.files.at("buildinfo:ui").atoms), ElementsAre("color:blue"));
  EXPECT_THAT(p.files.at("buildinfo:ui").token_refs, ElementsAre("colors.red"));
  // The only base row belongs to a.ts, so base is empty, but the restored recipes still exist
  // because the two atomic atoms are kept.
  EXPECT_TRUE(p.recipes.restored("ui")->base.empty());
  EXPECT_EQ(p.recipes.restored("ui")->atomic.size(), 2u);  // never filtered
  EXPECT_NE(p.view_transitions.restored("ui"), nullptr);
  EXPECT_EQ(p.keyframes.restored("ui"), nullptr);

  // Nothing selected: what the name held before is removed.
  ASSERT_TRUE(apply_build_info(p, "ui", info_of(kTwoModules), only({})));
  // An empty filter is not the same as no filter: nullopt restores everything, an empty list
  // selects no module. The file entry itself stays, without atoms, while the lists that end up
  // empty lose their path altogether.
  EXPECT_TRUE(p.files.at("buildinfo:ui").atoms.empty());
  EXPECT_EQ(p.view_transitions.restored("ui"), nullptr);
  EXPECT_THAT(p.view_transitions.restored_paths(), IsEmpty());
  EXPECT_EQ(p.recipes.restored("ui")->atomic.size(), 2u);
}

TEST(BuildInfoApply, ValuesDecodeToTheirAtomValues) {
  Project p = project_of();
  // Row two reads as string 3 with the number text in string 4 under the condition in string 5:
  // zIndex, 1.50, _hover. The number stays a text, so its last zero has to survive.
  ASSERT_TRUE(apply_build_info(p, "", info_of(R"~(
    "strings": ["color", "colors.red", "var(--colors-red)", "zIndex", "1.50", "_hover"],
    "atoms": [{"p": 0, "v": {"t": 1, "v": 2}}, {"p": 3, "v": {"n": 4}, "c": [5], "i": true},
              {"p": 0, "v": true}, {"p": 0, "v": null}, {"p": 0, "v": {"t": 1, "v": 2}}],
    "modules": {})~"),
                               std::nullopt));
  // The empty name stores under "buildinfo:" and the empty path.
  const AtomSet set = p.files.at("buildinfo:").atoms.copy();
  EXPECT_EQ(set.size(), 4u);  // two equal atoms are one
  EXPECT_TRUE(
      set.contains(encoder::make_atom("color", AtomValue::token("colors.red", "var(--colors-red)"), {}, false)));
  EXPECT_TRUE(set.contains(encoder::make_atom("zIndex", AtomValue::num("1.50"), {"_hover"}, true)));
  EXPECT_TRUE(set.contains(encoder::make_atom("color", AtomValue::boolean(true), {}, false)));
  EXPECT_TRUE(set.contains(encoder::make_atom("color", AtomValue::null(), {}, false)));
}

// Every refusal happens before the project is touched: its files, restored
// lists and built snapshots stay as they were.
TEST(BuildInfoApply, RefusalsLeaveTheProjectAsItWas) {
  // Three strings make 2 the highest good index, so a 3 in the rows below is the first one out of
  // range.
  const std::string table = R"("strings": ["color", "red", "x"], )";
  // Each pair is the members and the filter to apply them with. Rows written as arrays give their
  // fields by position: [0, 7, 1, [], []] is r 0, slot 7, cls 1, and the slot is what fails. The
  // atomic case uses a filter that selects nothing, which shows that atomic atoms are checked even
  // then.
  const std::pair<std::string, std::optional<std::vector<std::string>>> refused[] = {
      {R"("schemaVersion": 7, )" + table + R"("atoms": [], "modules": {})", std::nullopt},
      {R"("schemaVersion": 9, )" + table + R"("atoms": [], "modules": {})", std::nullopt},
      {table + R"("atoms": [[3, 1]], "modules": {})", std::nullopt},
      {table + R"("atoms": [[0, 3]], "modules": {})", std::nullopt},
      {table + R"("atoms": [[0, {"t": 1, "v": 9}]], "modules": {})", std::nullopt},
      {table + R"("atoms": [[0, 1, [3]]], "modules": {})", std::nullopt},
      {table + R"("atoms": [], "tokenRefs": [3], "modules": {})", std::nullopt},
      {table + R"("atoms": [], "recipes": {"atomic": [[3, 1]]}, "modules": {})", std::vector<std::string>{}},
      {table + R"("atoms": [], "recipes": {"base": [[0, 7, 1, [], []]]}, "modules": {})", std::nullopt},
      {table + R"("atoms": [], "recipes": {"base": [[0, null, 1, [], [[0, 4]]]]}, "modules": {})", std::nullopt},
      {table + R"("atoms": [], "keyframes": [[3, {}]], "modules": {})", std::nullopt},
      {table + R"("atoms": [], "positionTry": [[3, {}]], "modules": {})", std::nullopt},
      {table + R"("atoms": [], "viewTransitions": [[3]], "modules": {})", std::nullopt},
      // A listed module that points one past a list.
      {table + R"("atoms": [[0, 1]], "modules": {"a": {"atoms": [1]}})", std::vector<std::string>{"a"}},
      {table + R"("atoms": [], "modules": {"a": {"recipes": [0]}})", std::vector<std::string>{"a"}},
      {table + R"("atoms": [], "modules": {"a": {"keyframes": [0]}})", std::vector<std::string>{"a"}},
  };
  for (const auto& [members, filter] : refused) {
    Project p = project_of();
    parse_file(p, "a.ts", "import { css } from \"@ds/css\";\ncss({ color: \"red\" });\n", {});
    // An earlier restore under the same name gives the refused call something to overwrite, so a
    // partial replacement would change the index texts.
    ASSERT_TRUE(apply_build_info(p, "ui", info_of(table + R"("atoms": [[0, 2]], "modules": {})"), std::nullopt));
    const config::UserConfig config = system::testing::config_from_json(with_import_map(""));
    // The snapshots are built before the refused call; without this the two checks at the end of
    // the loop would have nothing to find.
    design_system_snapshots(p, config, std::nullopt);
    const std::vector<FileHash> manifest = file_manifest(p);
    const std::vector<std::string> before = index_texts(p);

    // Members that bring their own version must not get a second one, so version 8 is added only
    // where the text doesn't start with it.
    Result<Json> json =
        parse_json(R"({"korvo": "k", "configFingerprint": "f", )" +
                   (members.starts_with("\"schema") ? "" : std::string(R"("schemaVersion": 8, )")) + members + "}");
    ASSERT_TRUE(json.ok()) << members;
    Result<BuildInfo> info = read_build_info_json(std::move(json).value());
    // Reading has to succeed for every case, versions 7 and 9 and the bad indexes included. That
    // way the refusal below can only come from apply_build_info.
    ASSERT_TRUE(info.ok()) << members << info.error().message;
    std::optional<std::span<const std::string>> span;
    if (filter) span = *filter;
    EXPECT_FALSE(apply_build_info(p, "ui", *info, span)) << members;
    EXPECT_EQ(file_manifest(p), manifest) << members;
    EXPECT_EQ(index_texts(p), before) << members;
    EXPECT_TRUE(p.atom_snapshot.present()) << members;
    EXPECT_TRUE(p.recipes.snapshot()) << members;
  }
}

TEST(BuildInfoApply, AnIndexOutsideTheSelectionIsNeverLookedAt) {
  Project p = project_of();
  const BuildInfo info = info_of(R"("strings": ["color", "red"], "atoms": [[0, 1], [5, 1]],
                                    "modules": {"a": {"atoms": [0]}, "b": {"atoms": [1]}})");
  // Atom 1 names string 5 in a table of two. Without a filter that row is used and the whole call
  // is refused; with module a alone only atom 0 is decoded, so the same information is accepted.
  EXPECT_FALSE(apply_build_info(p, "ui", info, std::nullopt));
  EXPECT_TRUE(apply_build_info(p, "ui", info, only({"a"})));
  EXPECT_THAT(atom_texts(p.files.at("buildinfo:ui").atoms), ElementsAre("color:red"));
}

TEST(BuildInfoApply, AgainUnderOneNameReplacesAndBesideAParsedFileLeavesIt) {
  Project p = project_of();
  parse_file(p, "a.ts", "import { css } from \"@ds/css\";\ncss({ margin: \"1px\" });\n", {});
  const BuildInfo info = info_of(kTwoModules);
  ASSERT_TRUE(apply_build_info(p, "a.ts", info, std::nullopt));
  // The second call selects a.ts, which uses atom 0 alone. The blue atom of the first call has to
  // disappear, so the entry is replaced and not merged.
  ASSERT_TRUE(apply_build_info(p, "a.ts", info, only({"a.ts"})));
  std::vector<std::string> paths;
  for (const FileHash& f : file_manifest(p)) paths.push_back(f.path);
  // The name equals the path of a parsed file on purpose: the prefix keeps the two entries apart
  // in the files.
  EXPECT_THAT(paths, ElementsAre("a.ts", "buildinfo:a.ts"));
  EXPECT_THAT(atom_texts(p.files.at("a.ts").atoms), ElementsAre("margin:1px"));
  EXPECT_THAT(atom_texts(p.files.at("buildinfo:a.ts").atoms), ElementsAre("color:red"));
  EXPECT_THAT(p.recipes.restored_paths(), ElementsAre("a.ts"));
  EXPECT_THAT(p.keyframes.restored_paths(), ElementsAre("a.ts"));
  EXPECT_THAT(invariant_violations(p), IsEmpty());
}

// Stored rows carry no order numbers: a row of a class this configuration
// knows takes the class's own order, one of an unknown class orders as 0.
TEST(BuildInfoApply, RestoredRowsTakeTheOrderOfTheirClass) {
  Project p = project_of(R"("theme": {"recipes": {"button": {"className": "btn", "base": {"color": "red"},
      "variants": {"size": {"sm": {"padding": "1px"}, "lg": {"padding": "9px"}}}}}})");
  ASSERT_TRUE(apply_build_info(p, "ui", info_of(R"(
    "strings": ["button", "btn--size_lg", "other--x", "padding", "9px"],
    "atoms": [], "recipes": {"variants": [[0, null, 1, [], [[3, 4]]], [0, null, 2, [], []]]}, "modules": {})"),
                               std::nullopt));
  const StoredRecipes& rows = *p.recipes.restored("ui");
  // The first row has the class btn--size_lg, and lg is the second value of size in the
  // configuration.
  EXPECT_EQ(rows.variants[0].order, (system::RecipeOrderKey{0, 1, 0}));
  // This row names the recipe button too, but its class other--x is unknown. The order therefore
  // follows from the class, not from the recipe name.
  EXPECT_EQ(rows.variants[1].order, system::RecipeOrderKey{});
  EXPECT_EQ(rows.variants[0].entries[0].order, 0u);
}

}  // namespace
}  // namespace korvo::project::testing
