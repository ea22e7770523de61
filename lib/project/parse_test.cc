/*
 * Drives the parse pipeline through small in-memory projects and checks what it leaves behind. The
 * first group parses, refreshes and removes source texts, then compares the returned report with
 * the stored entries and with the project's combined indexes. Recording hooks count or answer the
 * transform calls, so a reused entry shows as a count that did not move. The second group skips
 * extraction: it hands hand-made calls and elements to the encoder through one fixture and reads
 * back its counts, atoms, diagnostics and stored definitions. A randomized run ties the operations
 * together by checking the index invariants after each step.
 */
#include "lib/project/parse.h"

#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/project/file_index.h"
#include "lib/project/file_operations.h"
#include "lib/project/snapshots.h"
#include "lib/project/style_diagnostics.h"
#include "lib/project/test_support.h"

namespace korvo::project::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

// The text holds object members without the outer braces, as do the other bodies given to
// `project_of` here, which lets a test append a member after a comma. `hover` is the one condition
// defined, so the `_hovr` used below is reported as unknown while `_hover` encodes.
constexpr std::string_view kConfig = R"(
  "conditions": {"hover": "&:hover"},
  "utilities": {"color": {"values": "colors", "transform": {"kind": "js-callback", "id": "c"}}},
  "theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}},
  "patterns": {"stack": {"properties": {"gap": {"type": "property", "value": "gap"}}}})";

std::string css_file(std::string_view style) {
  return "import { css } from \"@ds/css\";\nexport const a = css(" + std::string(style) + ");\n";
}

// Pins the exact hash values, so a change of the hash function shows here. The empty text still
// gets an entry, and the manifest comes back ordered by path, not by the order of parsing.
TEST(ParsePipeline, ContentHashesOfTheGivenText) {
  Project p = project_of(kConfig);
  parse_file(p, "empty.ts", "", {});
  parse_file(p, "abc.ts", "abc", {});
  EXPECT_THAT(file_manifest(p),
              ElementsAre(FileHash{"abc.ts", 0x46984880e1507cc2ULL}, FileHash{"empty.ts", 0xc15c636231f9c328ULL}));
}

TEST(ParsePipeline, AnUnchangedFileIsReusedWithoutAnyWork) {
  Project p = project_of(kConfig);
  // Its call count is the evidence of work: a reused file must not reach the source transform at
  // all.
  RecordingSource source;
  TransformHooks hooks{&source};
  const std::string text = css_file(R"({ color: "red", _hovr: { color: "blue" } })");
  ParseReport first = parse_file(p, "a.ts", text, hooks);
  EXPECT_EQ(first.css_count, 1u);
  EXPECT_THAT(codes(first.diagnostics), ElementsAre("unknown_condition"));
  EXPECT_EQ(first.diagnostics[0].file, "a.ts");
  // Builds the snapshots first, so that the checks after the second parse can see whether they
  // survived it. A reuse that dropped them would force them to be built again for an unchanged
  // file.
  design_system_snapshots(p, config::UserConfig{}, std::nullopt);

  ParseReport second = parse_file(p, "a.ts", text, hooks);
  EXPECT_EQ(second.diagnostics, first.diagnostics);
  EXPECT_EQ(second.css_count, 1u);
  EXPECT_EQ(source.calls, 1);
  EXPECT_TRUE(p.atom_snapshot.present());
  EXPECT_TRUE(p.recipes.snapshot());

  // Registering a transform outdates the stored entry although its text and hash are the same. The
  // next parse therefore runs the source transform a second time and drops the recipe snapshot.
  register_transform(p);
  parse_file(p, "a.ts", text, hooks);
  EXPECT_EQ(source.calls, 2);
  EXPECT_FALSE(p.recipes.snapshot());
}

TEST(ParsePipeline, AChangedFileReplacesItsStyles) {
  Project p = project_of(kConfig);
  parse_file(p, "a.ts", css_file(R"({ color: "red", margin: "1px" })"), {});
  parse_file(p, "b.ts", css_file(R"({ margin: "1px" })"), {});
  parse_file(p, "a.ts", css_file(R"({ color: "blue" })"), {});
  // The atoms of the old text must leave the index with it: `color:red` is gone, while
  // `margin:1px` stays because b.ts still holds it. Its count falls from 2 to 1, one for each file
  // holding it.
  EXPECT_THAT(index_texts(p), ElementsAre("color:blue", "margin:1px"));
  EXPECT_EQ(p.atom_counts.at(atom("margin", "1px")), 1u);
}

TEST(ParsePipeline, AFailingSourceTransformKeepsTheLastGoodParse) {
  Project p = project_of(kConfig);
  parse_file(p, "a.ts", css_file(R"({ color: "red" })"), {});
  RecordingSource source;
  // The failure comes before any extraction, so nothing of the blue text may reach the store.
  source.answer = [](std::string_view, std::string_view) { return SourceTransform::Outcome{callback_failure()}; };
  ParseReport failed = parse_file(p, "a.ts", css_file(R"({ color: "blue" })"), TransformHooks{&source});
  ASSERT_THAT(codes(failed.diagnostics), ElementsAre("transform_callback_failed"));
  EXPECT_EQ(failed.diagnostics[0].file, "a.ts");
  EXPECT_EQ(failed.css_count, 0u);
  // The failure is visible through the file's diagnostics while the index goes on serving the red
  // style of the parse before it. A passing failure thus reports an error without removing styles.
  EXPECT_THAT(codes(*get_file(p, "a.ts")->diagnostics), ElementsAre("transform_callback_failed"));
  EXPECT_THAT(index_texts(p), ElementsAre("color:red"));

  // A parse that succeeds clears the recorded failure and replaces the styles kept through it.
  parse_file(p, "a.ts", css_file(R"({ color: "green" })"), {});
  EXPECT_FALSE(p.read_failures.contains("a.ts"));
  EXPECT_THAT(index_texts(p), ElementsAre("color:green"));
}

TEST(ParsePipeline, AReplacedSourceIsWhatPositionsReferTo) {
  Project p = project_of(kConfig);
  const std::string original = "// placeholder\n";
  const std::string replacement = "\n\n" + css_file(R"({ _hovr: {} })");
  RecordingSource source;
  source.answer = [&](std::string_view, std::string_view) { return SourceTransform::Outcome{replacement}; };
  ParseReport report = parse_file(p, "a.ts", original, TransformHooks{&source});
  ASSERT_THAT(codes(report.diagnostics), ElementsAre("unknown_condition"));
  EXPECT_EQ(report.diagnostics[0].location->start.line, 4u);
  const FileEntry& entry = p.files.at("a.ts");
  EXPECT_EQ(*entry.source, replacement);
  // The entry keeps the replacement as its source but the hash of the text that was handed in. The
  // same original is then recognised at the next parse, and the transform is not called again; a
  // hash of the replacement would never match it.
  EXPECT_EQ(entry.content_hash, content_hash(original));
  parse_file(p, "a.ts", original, TransformHooks{&source});
  EXPECT_EQ(source.calls, 1);
}

TEST(ParsePipeline, AFailingPatternTransformIsTriedAgainAtTheNextParse) {
  Project p = project_of(kConfig);
  RecordingPattern pattern;
  pattern.answer = [](std::string_view, const LiteralValue&) { return system::TransformOutcome{callback_failure()}; };
  TransformHooks hooks;
  hooks.pattern = &pattern;
  const std::string text = "import { stack } from \"@ds/patterns\";\nstack({ gap: \"2px\" });\n";
  ParseReport report = parse_file(p, "a.ts", text, hooks);
  ASSERT_THAT(codes(report.diagnostics), ElementsAre("transform_callback_failed"));
  // The hook's own message is kept and the pattern's name is added, since the message alone does
  // not say which transform failed.
  EXPECT_EQ(report.diagnostics[0].message, "boom (pattern `stack`)");
  // An entry that is not fresh is refused for reuse even when hash and generation match. That is
  // why the second parse of the same text calls the pattern again, which gives a transform that
  // failed once the chance to succeed.
  EXPECT_FALSE(p.files.at("a.ts").fresh);
  parse_file(p, "a.ts", text, hooks);
  EXPECT_EQ(pattern.calls.size(), 2u);
}

TEST(ParsePipeline, UtilityTransformsDecideEachAtom) {
  Project p = project_of(kConfig);
  RecordingUtility utility;
  // One answer for each outcome: a failure drops the atom and reports it, an empty object drops it
  // silently, an object with styles keeps the atom and stores those styles under property and
  // value, and an empty outcome leaves the atom to the normal rules.
  utility.answer = [](std::string_view property, const AtomValue& value) -> system::TransformOutcome {
    if (value.text() == "red") return callback_failure();
    if (value.text() == "gone") return LiteralValue::object({});
    if (value.text() == "brand") return lit(R"({"color": "#123"})");
    return {};
  };
  TransformHooks hooks;
  hooks.utility = &utility;
  ParseReport report =
      parse_file(p, "a.ts", css_file(R"({ color: "red", margin: "gone", padding: "1px", fill: "brand" })"), hooks);
  ASSERT_THAT(codes(report.diagnostics), ElementsAre("transform_callback_failed"));
  EXPECT_EQ(report.diagnostics[0].message, "boom (utility `color` with value `red`)");
  EXPECT_THAT(index_texts(p), ElementsAre("fill:brand", "padding:1px"));
  EXPECT_TRUE(p.utility_styles.contains(UtilityStyleKey{"fill", AtomValue::str("brand")}));
  // One failed value is enough to make the whole entry not fresh, although the other atoms of the
  // file were encoded and indexed.
  EXPECT_FALSE(p.files.at("a.ts").fresh);
  // The calls come ordered by property, not as written in the source, where `fill` stands last.
  EXPECT_THAT(utility.calls, ElementsAre("color=red", "fill=brand", "margin=gone", "padding=1px"));
}

TEST(ParsePipeline, DynamicArgumentsAreReportedOnlyWithoutAJsxFramework) {
  const std::string text = "import { css } from \"@ds/css\";\ncss(props.style);\ncss();\n";
  Project plain = project_of(kConfig);
  ParseReport report = parse_file(plain, "a.ts", text, {});
  ASSERT_THAT(codes(report.diagnostics), ElementsAre("korvo_call_unextractable"));
  EXPECT_EQ(report.diagnostics[0].message,
            "Css call `css` received a dynamic argument, so no static CSS was generated for this call");
  EXPECT_EQ(report.diagnostics[0].location->start.line, 2u);
  EXPECT_EQ(report.css_count, 0u);

  // With a JSX framework configured, the same text gives no diagnostics.
  Project react = project_of(R"("jsxFramework": "react")");
  EXPECT_THAT(parse_file(react, "a.ts", text, {}).diagnostics, IsEmpty());
}

TEST(ParsePipeline, JsxElementsEncodeTheirStyleProps) {
  Project p = project_of(R"("jsxFramework": "react")");
  ParseReport report = parse_file(
      p, "a.tsx", "import { Box } from \"@ds/jsx\";\nexport const A = () => <Box color=\"red\" marginTop=\"2px\" />;\n",
      {});
  EXPECT_EQ(report.jsx_count, 1u);
  EXPECT_THAT(index_texts(p), ElementsAre("color:red", "marginTop:2px"));
}

// A refresh merges a newer text into the entry; a normal parse of that text
// afterwards must rebuild the entry exactly instead of trusting it.
TEST(ParsePipeline, ARefreshMergesAndTheNextNormalParseRebuilds) {
  Project p = project_of(kConfig);
  const std::string red = css_file(R"({ color: "red" })");
  const std::string blue = css_file(R"({ color: "blue", _hovr: {} })");
  parse_file(p, "a.ts", red, {});
  EXPECT_TRUE(refresh_file_source(p, "a.ts", blue, {}));
  // The merge adds the blue atom and leaves the red one, so the index holds both, though the
  // entry's source and diagnostics are already those of the new text.
  EXPECT_THAT(index_texts(p), ElementsAre("color:blue", "color:red"));
  EXPECT_THAT(codes(p.files.at("a.ts").diagnostics), ElementsAre("unknown_condition"));
  EXPECT_EQ(*p.files.at("a.ts").source, blue);

  // Hash and generation match the merged entry here, so its merged mark is what prevents reuse.
  // Without that check `color:red` would stay in the index for a text that no longer has it.
  ParseReport rebuilt = parse_file(p, "a.ts", blue, {});
  EXPECT_THAT(codes(rebuilt.diagnostics), ElementsAre("unknown_condition"));
  EXPECT_THAT(index_texts(p), ElementsAre("color:blue"));
  EXPECT_FALSE(p.files.at("a.ts").merged_in_place);
  // Now the entry is exact again, and reused.
  RecordingSource source;
  parse_file(p, "a.ts", blue, TransformHooks{&source});
  EXPECT_EQ(source.calls, 0);
}

TEST(ParsePipeline, ARefreshUnderAnOlderGenerationReplacesTheEntry) {
  Project p = project_of(kConfig);
  parse_file(p, "a.ts", css_file(R"({ color: "red" })"), {});
  // Moves the project to a newer generation. The stored atoms were made under the old one, so the
  // refresh must not merge into them: `color:red` goes, and the entry is exact rather than merged.
  register_transform(p);
  refresh_file_source(p, "a.ts", css_file(R"({ color: "blue" })"), {});
  EXPECT_THAT(index_texts(p), ElementsAre("color:blue"));
  EXPECT_FALSE(p.files.at("a.ts").merged_in_place);
}

TEST(ParsePipeline, DefinitionsOfARemovedCallStayAfterARefreshOnly) {
  Project p = project_of(kConfig);
  // An empty `cva({})` still counts as a definition, so this text gives two and the next one gives
  // one.
  const std::string two = "import { cva } from \"@ds/css\";\ncva({ base: { color: \"red\" } });\ncva({});\n";
  const std::string one = "import { cva } from \"@ds/css\";\ncva({ base: { color: \"red\" } });\n";
  ParseReport report = parse_file(p, "a.ts", two, {});
  EXPECT_EQ(report.cva_count, 2u);
  EXPECT_EQ(p.recipes.parsed().size(), 2u);
  refresh_file_source(p, "a.ts", one, {});
  EXPECT_EQ(p.recipes.parsed().size(), 2u);
  // Definitions are keyed by file and call start. The refresh keeps the start of the call that was
  // removed, and the normal parse that follows takes it out.
  EXPECT_EQ(p.recipes.parsed().starts("a.ts").size(), 2u);
  parse_file(p, "a.ts", one, {});
  EXPECT_EQ(p.recipes.parsed().size(), 1u);
}

// A new file's atoms that the index already holds are not built again but
// referred to: each still once per file, and counted like any other.
TEST(ParsePipeline, AtomsTheIndexHoldsAreReferredToOnceEach) {
  Project p = project_of(kConfig);
  parse_file(p, "a.ts", css_file(R"({ color: "red", margin: "1px" })"), {});
  // `margin:1px` stands in two plain calls and once under `_hover`. The plain atom counts once for
  // this file, which with a.ts makes 2, and the conditioned one is an atom of its own.
  parse_file(p, "b.ts",
             "import { css } from \"@ds/css\";\ncss({ margin: \"1px\", padding: \"2px\" });\n"
             "css({ margin: \"1px\", padding: \"2px\" });\ncss({ _hover: { margin: \"1px\" } });\n",
             {});
  EXPECT_EQ(p.atom_counts.at(atom("margin", "1px")), 2u);
  EXPECT_EQ(p.atom_counts.at(atom("padding", "2px")), 1u);
  const FileEntry& b = p.files.at("b.ts");
  EXPECT_THAT(atom_texts(b.atoms.copy()), ElementsAre("_hover/margin:1px", "margin:1px", "padding:2px"));
  EXPECT_EQ(b.atoms.size(), 3u);
  // Compares addresses, not values: the entry must point at the key inside the index, so a
  // separate copy with equal contents fails here.
  for (const Atom& held : b.atoms) EXPECT_EQ(&held, &p.atom_counts.find(held)->first);

  // Held atoms found again after others in between.
  parse_file(p, "c.ts",
             "import { css } from \"@ds/css\";\ncss({ color: \"red\" });\ncss({ color: \"red\", margin: \"1px\" });\n"
             "css({ padding: \"2px\", margin: \"1px\" });\n",
             {});
  EXPECT_THAT(atom_texts(p.files.at("c.ts").atoms.copy()), ElementsAre("color:red", "margin:1px", "padding:2px"));
  // Red is held by a.ts and c.ts, the margin by all three files, and the padding by b.ts and c.ts,
  // however often one file repeats them.
  EXPECT_EQ(p.atom_counts.at(atom("color", "red")), 2u);
  EXPECT_EQ(p.atom_counts.at(atom("margin", "1px")), 3u);
  EXPECT_EQ(p.atom_counts.at(atom("padding", "2px")), 2u);
  remove_file(p, "c.ts");

  // a.ts was the file that brought `margin:1px` into the index. The atom must outlive it, because
  // b.ts refers to the same key; only `color:red`, which no file holds any more, leaves.
  remove_file(p, "a.ts");
  EXPECT_THAT(index_texts(p), ElementsAre("_hover/margin:1px", "margin:1px", "padding:2px"));
  EXPECT_EQ(p.atom_counts.at(atom("margin", "1px")), 1u);
  remove_file(p, "b.ts");
  EXPECT_THAT(index_texts(p), IsEmpty());
  EXPECT_THAT(invariant_violations(p), IsEmpty());
}

// A leaf remembered with its index node must not reach that node once the
// last file holding it is gone.
TEST(ParsePipeline, ALeafWhoseAtomLeftTheIndexIsEncodedAgain) {
  Project p = project_of(kConfig);
  parse_file(p, "a.ts", css_file(R"({ color: "red" })"), {});
  parse_file(p, "b.ts", css_file(R"({ color: "red" })"), {});
  // The second file found its atom already in the index, which left a remembered leaf. Without
  // this check the test could pass with nothing remembered.
  EXPECT_GT(p.held_atom_memo.size(), 0u);
  remove_file(p, "a.ts");
  remove_file(p, "b.ts");
  // Removing the last holder must also drop the remembered leaf, since it would otherwise point to
  // an index node that is gone.
  EXPECT_EQ(p.held_atom_memo.size(), 0u);
  // Puts a different atom into the index first, so that d.ts meets one atom that is held and one
  // that has to be built anew within a single style.
  parse_file(p, "c.ts", css_file(R"({ margin: "1px" })"), {});
  parse_file(p, "d.ts", css_file(R"({ color: "red", margin: "1px" })"), {});
  EXPECT_THAT(index_texts(p), ElementsAre("color:red", "margin:1px"));
  EXPECT_EQ(p.atom_counts.at(atom("color", "red")), 1u);
  for (const Atom& held : p.files.at("d.ts").atoms) EXPECT_EQ(&held, &p.atom_counts.find(held)->first);
  EXPECT_THAT(invariant_violations(p), IsEmpty());
}

// Random edits, refreshes, removals and failed reads of a few files: after
// each, the combined indexes equal what the stored files hold.
TEST(ParsePipeline, OnlyAFileThatUsesARecipeHoldsARecipeRecord) {
  Project p = project_of(R"(
    "theme": {"recipes": {"button": {"base": {"display": "flex"}, "variants": {"size": {"sm": {"padding": "1px"}}}}}})");
  const std::string uses = "import { button } from \"@ds/recipes\";\nbutton({ size: \"sm\" });\n";
  parse_file(p, "plain.ts", css_file(R"({ color: "red" })"), {});
  parse_file(p, "uses.ts", uses, {});
  EXPECT_FALSE(p.files.at("plain.ts").recipe_usage.held());
  ASSERT_TRUE(p.files.at("uses.ts").recipe_usage.held());
  // Refers to the record inside the entry, which is let go when uses.ts is parsed again below, so
  // it is not read past that parse.
  const system::EncodedRecipes& held = p.files.at("uses.ts").recipe_usage.get();
  EXPECT_FALSE(held.base.empty());
  EXPECT_FALSE(held.variants.empty());
  // A copy holds a record of its own, which outlives the original's.
  Project copy = p;
  // The copied project must not share the record: the later parse of uses.ts removes it from one
  // project, and the copy still reads its variant.
  EXPECT_NE(&copy.files.at("uses.ts").recipe_usage.get(), &held);
  parse_file(p, "uses.ts", css_file(R"({ color: "red" })"), {});
  EXPECT_FALSE(p.files.at("uses.ts").recipe_usage.held());
  EXPECT_EQ(copy.files.at("uses.ts").recipe_usage.get().variants.size(), 1u);
  // A refresh merges a recipe use into an entry that held none.
  EXPECT_TRUE(refresh_file_source(p, "plain.ts", uses, {}));
  EXPECT_FALSE(p.files.at("plain.ts").recipe_usage.get().base.empty());
  EXPECT_THAT(invariant_violations(p), IsEmpty());
}

// Applies a random operation to one of a few files and checks after each that the combined indexes
// equal what the stored files hold.
TEST(ParsePipeline, IndexesStayExactThroughAnySequenceOfOperations) {
  constexpr std::string_view body = R"(
    "jsxFramework": "react",
    "utilities": {"color": {"values": "colors", "transform": {"kind": "js-callback", "id": "c"}}},
    "theme": {"tokens": {"colors": {"red": {"value": "#f00"}, "blue": {"value": "#00f"}}},
              "recipes": {"button": {"base": {"display": "flex"}, "variants": {"size": {"sm": {"padding": "1px"}}}}}})";
  Project p = project_of(body);
  // The fixed seed lets a failing round be repeated with the same build.
  std::mt19937 random(11);
  auto pick = [&](std::initializer_list<const char*> options) {
    // The list must not be empty, as its size is the divisor.
    return std::string(*(options.begin() + random() % options.size()));
  };
  auto source = [&] {
    std::string s =
        "import { css, cva, keyframes } from \"@ds/css\";\nimport { button } from \"@ds/recipes\";\n"
        "import { token } from \"@ds/tokens\";\nimport { Box } from \"@ds/jsx\";\n";
    // The number is drawn once, in the initializer, and gives zero to three css calls. Drawing it
    // in the condition would change the limit at each step.
    for (int i = 0, n = static_cast<int>(random() % 4); i < n; ++i) {
      s += "css({ " + pick({"color", "margin", "padding"}) + ": \"" + pick({"red", "blue", "1px", "2px"}) + "\" });\n";
    }
    if (random() % 2) s += "cva({ base: { color: \"" + pick({"red", "blue"}) + "\" } });\n";
    if (random() % 2) s += "keyframes({ from: { opacity: " + pick({"0", "1"}) + " } });\n";
    if (random() % 2) s += "button({ size: \"sm\" });\n";
    if (random() % 2) s += "const t = token.var(\"colors." + pick({"red", "blue"}) + "\");\n";
    if (random() % 2) s += "export const A = () => <Box color=\"" + pick({"red", "blue"}) + "\" />;\n";
    return s;
  };
  RecordingUtility utility;
  utility.answer = [](std::string_view, const AtomValue& value) -> system::TransformOutcome {
    // Blue gets styles from the hook and other values do not, so utility styles come and go as
    // files are rewritten.
    if (value.text() == "blue") return lit(R"({"color": "navy"})");
    return {};
  };
  // These record that each kind of contribution appeared at some point; without them the
  // invariants could hold simply because the indexes stayed empty.
  bool saw_refs = false, saw_styles = false, saw_definitions = false, saw_recipes = false;
  for (int round = 0; round < 300; ++round) {
    // With four paths, operations soon meet entries left by earlier rounds, which exercises
    // replacing, merging and removing.
    const std::string path = "f" + std::to_string(random() % 4) + ".tsx";
    TransformHooks hooks;
    // About a third of the rounds use the hook, so files parsed with and without it lie side by
    // side in the indexes.
    if (random() % 3 == 0) hooks.utility = &utility;
    switch (random() % 6) {
      case 0:
      case 1: parse_file(p, path, source(), hooks); break;
      case 2: refresh_file_source(p, path, source(), hooks); break;
      case 3: remove_file(p, path); break;
      case 4: record_source_read_failure(p, path, Error(ErrorKind::NotFound, "gone")); break;
      case 5: {
        // The batch is local to this case, so its life ends before the invariants are checked.
        ParseBatch batch = begin_parse_batch(p);
        parse_listed_file(p, path, source(), batch, hooks);
        break;
      }
    }
    // Checked in each round and fatal, so the round printed is the first one that broke an index,
    // not a later consequence.
    ASSERT_THAT(invariant_violations(p), IsEmpty()) << "round " << round;
    saw_refs = saw_refs || !p.token_ref_counts.empty();
    saw_styles = saw_styles || !p.utility_styles.empty();
    saw_definitions = saw_definitions || (!p.keyframes.parsed().empty() && !p.recipes.parsed().empty());
    saw_recipes = saw_recipes || !p.recipe_usage.merged.base.empty();
  }
  // The sequence reached every kind of contribution.
  EXPECT_TRUE(saw_refs);
  EXPECT_TRUE(saw_styles);
  EXPECT_TRUE(saw_definitions);
  EXPECT_TRUE(saw_recipes);
}

// ---------------------------------------------------------------- encoding of hand-made calls

struct Encoding {
  // The encoding state reports into this object's own `diagnostics`, and file `f.ts` is the path
  // under which definitions are stored.
  explicit Encoding(std::string_view body = kConfig)
      : project(project_of(body)), state(*project.system, "f.ts", diagnostics) {}

  // Runs the steps in the order the encoder needs: the style check counts the leaves, and that
  // count is passed on to the encoding. What the check itself reports is dropped with `checked`,
  // so `diagnostics` holds what the encoding reported. The definitions are then moved into the
  // project, leaving the state's own empty.
  void run(std::vector<ExtractedCall> calls, std::vector<ExtractedJsx> usages = {}, TransformHooks hooks = {}) {
    Diagnostics checked;
    const size_t leaves = collect_style_diagnostics(*project.system, calls, usages, lines, checked);
    encode_file_usage(*project.system, state, calls, usages, lines, hooks, leaves);
    store_definitions(project, state.path, std::exchange(state.definitions, {}));
  }
  std::vector<std::string> atoms() const { return atom_texts(state.sink.set); }

  // Members are initialized in the order declared, and the order matters: `state` is built from
  // `project` and `diagnostics`, and `lines` from `text`, so each must come after what it uses.
  Project project;
  Diagnostics diagnostics;
  EncodingState state;
  std::string text = "0123456789\n0123456789";
  extractor::LineIndex lines{text};
};

TEST(UsageEncoding, CssCallsCountOnlyWhenAnArgumentEncodes) {
  Encoding e;
  // The call without arguments is neither counted nor reported. The one with a dynamic argument is
  // reported but not counted. The third is counted once for its two usable arguments, reports the
  // dynamic one between them, and skips the null in the list.
  e.run({css_call({}), css_call({"?"}), css_call({R"({"color": "red"})", "?", R"([{"margin": "1px"}, null])"})});
  EXPECT_EQ(e.state.css_count, 1u);
  EXPECT_THAT(e.atoms(), ElementsAre("color:red", "margin:1px"));
  EXPECT_THAT(codes(e.diagnostics), ElementsAre("korvo_call_unextractable", "korvo_call_unextractable"));
}

TEST(UsageEncoding, RecipeCallsNeverReportDynamicArguments) {
  Encoding e(R"("theme": {"recipes": {"button": {"base": {"color": "red"}}}})");
  e.run({call(MatchCategory::Recipe, "button", {"?"})});
  EXPECT_THAT(e.diagnostics, IsEmpty());
  // The call still uses the recipe although its variants cannot be known, so the base is recorded.
  EXPECT_EQ(e.state.usage.base.size(), 1u);
}

TEST(UsageEncoding, InlineDefinitionsAreStoredUnderTheCallStart) {
  Encoding e;
  // Each kind comes with a case at its limit. A number is no recipe, empty keyframes, a plain
  // string and an unrelated key give no definition, but slots without styles do. The kept ones are
  // found under their start offsets, such as 13 for the keyframes. The position text needs the
  // longer raw-string delimiter because it contains a parenthesis followed by a quote.
  e.run({call(MatchCategory::Css, "cva", {"3"}, 1, 2),
         call(MatchCategory::Css, "sva", {R"({"slots": ["a"], "base": {"a": {"color": "red"}}})"}, 5, 6),
         call(MatchCategory::Css, "sva", {R"({"slots": ["b"]})"}, 9, 10),
         call(MatchCategory::Css, "keyframes", {"{}"}, 11, 12),
         call(MatchCategory::Css, "keyframes", {R"({"from": {"opacity": 0}})"}, 13, 14),
         call(MatchCategory::Css, "positionTry", {"\"nowhere\""}, 15, 16),
         call(MatchCategory::Css, "positionTry", {R"~({"top": "anchor(bottom)"})~"}, 17, 18),
         call(MatchCategory::Css, "viewTransition", {R"({"old": {"opacity": 0}})"}, 19, 20),
         call(MatchCategory::Css, "viewTransition", {R"({"unrelated": 1})"}, 21, 22)});
  EXPECT_EQ(e.state.cva_count, 0u);
  EXPECT_EQ(e.state.sva_count, 2u);
  EXPECT_TRUE(e.project.recipes.parsed().empty());
  EXPECT_THAT(e.project.slot_recipes.starts("f.ts"), ElementsAre(5u, 9u));
  ASSERT_EQ(e.project.keyframes.parsed().size(), 1u);
  EXPECT_EQ(e.project.keyframes.parsed().by_source().begin()->first, (SourceKey{"f.ts", 13}));
  EXPECT_EQ(e.project.position_try.parsed().size(), 1u);
  EXPECT_EQ(e.project.view_transitions.parsed().size(), 1u);
  EXPECT_THAT(e.atoms(), ElementsAre("color:red"));
}

TEST(UsageEncoding, AStyleFactoryWithARecipeDefinitionKeepsVariantPropsOut) {
  Encoding e;
  ExtractedCall factory =
      call(MatchCategory::Jsx, "styled",
           {"\"button\"", R"({"base": {"color": "red"}, "variants": {"size": {"sm": {"padding": "1px"}}}})",
            R"({"defaultProps": {"size": "sm", "margin": "2px"}})"},
           3, 9);
  e.run({std::move(factory)});
  // The call counts as JSX and not as a cva, yet its definition is stored like one, under the
  // call's start.
  EXPECT_EQ(e.state.jsx_count, 1u);
  EXPECT_EQ(e.state.cva_count, 0u);
  EXPECT_TRUE(e.project.recipes.parsed().by_source().contains(SourceKey{"f.ts", 3}));
  // `size` among the default props chooses a variant of this definition, so it must not become a
  // `size:sm` atom. `margin` is no variant and is encoded as a style, next to the base and variant
  // styles.
  EXPECT_THAT(e.atoms(), ElementsAre("color:red", "margin:2px", "padding:1px"));
}

TEST(UsageEncoding, AStyleFactoryMemberTakesItsStyleFirst) {
  Encoding e;
  ExtractedCall member = call(MatchCategory::Jsx, "styled.div", {R"({"color": "red"})"});
  // Marks the element as named by the member, so the first argument is the style; in the plain
  // form the first argument is the element.
  member.factory_member = true;
  e.run({std::move(member), call(MatchCategory::Jsx, "styled", {"\"div\""})});
  EXPECT_EQ(e.state.jsx_count, 1u);  // no style and no default props: not counted
  EXPECT_THAT(e.atoms(), ElementsAre("color:red"));
}

TEST(UsageEncoding, AnElementOfTwoRecipesEncodesItsOtherPropsOnce) {
  Encoding e(R"("theme": {"recipes": {
      "a": {"jsx": ["Thing"], "variants": {"size": {"sm": {"padding": "1px"}}}},
      "b": {"jsx": ["Thing"], "variants": {"tone": {"loud": {"color": "red"}}}}}})");
  // Each recipe takes its own variant, `size` for one and `tone` for the other, which gives two
  // variant records. Neither recipe may encode the other's variant prop as a style, and the margin
  // belongs to neither.
  e.run({}, {jsx("Thing", R"({"size": "sm", "tone": "loud", "margin": "3px"})")});
  EXPECT_EQ(e.state.jsx_count, 1u);
  EXPECT_THAT(e.atoms(), ElementsAre("margin:3px"));
  EXPECT_EQ(e.state.usage.variants.size(), 2u);
}

TEST(UsageEncoding, RecipeAndPatternCallsOfAChoiceEncodeEveryOutcome) {
  Encoding e(R"("patterns": {"stack": {"defaultValues": {"gap": "2px", "display": "flex"}}},
      "theme": {"recipes": {"button": {"variants": {"size": {"sm": {"padding": "1px"}, "lg": {"padding": "4px"}}},
                                       "defaultVariants": {"size": "sm"}}}})");
  // f(a ? { gap: "1px" } : {}), f(a && { size: "lg" }), and a prop that may be undefined.
  auto choice_call = [](MatchCategory category, std::string name, LiteralValue props) {
    ExtractedCall c = call(category, std::move(name), {});
    // The choice is added as a built value, since the JSON texts used for the other arguments have
    // no form for one.
    c.args.emplace_back(std::move(props));
    return c;
  };
  const auto either = [](const char* a, LiteralValue b) { return LiteralValue::conditional({lit(a), std::move(b)}); };
  e.run({choice_call(MatchCategory::Pattern, "stack", either(R"({"gap": "1px"})", lit("{}"))),
         choice_call(MatchCategory::Pattern, "stack",
                     LiteralValue::object({{"display", either(R"("grid")", LiteralValue::null())}})),
         choice_call(MatchCategory::Recipe, "button", either(R"({"size": "lg"})", LiteralValue::boolean(false)))});
  // An outcome that leaves a property out falls back to its default: the first call gives gap 1px
  // or 2px, and the second gives display grid or flex.
  EXPECT_THAT(e.atoms(), ElementsAre("display:flex", "display:grid", "gap:1px", "gap:2px"));
  // Size `lg` comes from the object, and the default `sm` from the outcome where the argument is
  // false.
  EXPECT_EQ(e.state.usage.variants.size(), 2u);
}

TEST(UsageEncoding, ARecipeElementsStylePropsResolveShorthandsAsTheConfigurationSays) {
  constexpr std::string_view kRecipe = R"(
      "utilities": {"paddingInline": {"shorthand": ["px", "paddingX"], "className": "px"}},
      "theme": {"recipes": {"button": {"jsx": ["Button"], "base": {"color": "red"}}}})";
  Encoding on(kRecipe);
  // `paddingX` is an alias of `paddingInline` in this configuration, so the atom carries the full
  // name. With shorthands off, the same prop keeps the name it was written with.
  on.run({}, {jsx("Button", R"({"css": {"paddingX": "4px"}})")});
  EXPECT_THAT(on.atoms(), ElementsAre("paddingInline:4px"));
  Encoding off(std::string(kRecipe) + R"(, "shorthands": false)");
  off.run({}, {jsx("Button", R"({"css": {"paddingX": "4px"}})")});
  EXPECT_THAT(off.atoms(), ElementsAre("paddingX:4px"));
}

TEST(UsageEncoding, APatternElementWithoutStylePropsKeepsItsOwnStyleBesideAGivenCssProp) {
  constexpr std::string_view kPattern = R"("patterns": {"stack": {"jsx": ["Stack"], "defaultValues": {"display": "flex"}}})";
  // The runtime's pattern element sets its style as the css prop, over the given one.
  Encoding none(std::string(kPattern) + R"(, "jsxFramework": "react", "jsxStyleProps": "none")");
  none.run({}, {jsx("Stack", R"({"css": {"display": "grid"}})")});
  // Both displays must have their CSS: the given one is seen in the source, but the pattern's own
  // is what the element ends up with.
  EXPECT_THAT(none.atoms(), ElementsAre("display:flex", "display:grid"));
  // Elsewhere it merges the two.
  Encoding all(std::string(kPattern) + R"(, "jsxFramework": "react")");
  all.run({}, {jsx("Stack", R"({"css": {"display": "grid"}})")});
  // After the merge the given grid replaces the default flex, so no atom is made for flex.
  EXPECT_THAT(all.atoms(), ElementsAre("display:grid"));
}

TEST(UsageEncoding, NestedPropertiesAreReportedAtTheirOwnCall) {
  Encoding e;
  // Valid calls stand before and after the faulty one, so a report tied to the wrong call would
  // show a different span.
  e.run({css_call({R"({"color": "red"})"}, 0, 2), css_call({R"({"color": {"fontSize": "1px"}})"}, 11, 15),
         css_call({R"({"margin": "1px"})"}, 16, 18)});
  ASSERT_THAT(codes(e.diagnostics), ElementsAre("nested_property"));
  EXPECT_EQ(e.diagnostics[0].span, (Span{11, 15}));
}

TEST(UsageEncoding, PatternRawCallsGoThroughTheHook) {
  const SharedSystem system = system_of(kConfig);
  RecordingPattern pattern;
  // The failing hook must come back as a diagnostic naming the pattern, not as a value the
  // extractor would go on with.
  pattern.answer = [](std::string_view, const LiteralValue&) { return system::TransformOutcome{callback_failure()}; };
  extractor::PatternRawResult failed = pattern_raw_transform(*system, &pattern, "stack", lit("{}"));
  ASSERT_TRUE(std::holds_alternative<Diagnostic>(failed));
  EXPECT_THAT(std::get<Diagnostic>(failed).message, EndsWith("(pattern `stack`)"));
  // Without a hook the props pass through the pattern's configuration, where `gap` maps to itself,
  // and so come back equal.
  extractor::PatternRawResult plain = pattern_raw_transform(*system, nullptr, "stack", lit(R"({"gap": 1})"));
  ASSERT_TRUE(std::holds_alternative<LiteralValue>(plain));
  EXPECT_TRUE(literal::literal_value_eq(std::get<LiteralValue>(plain), lit(R"({"gap": 1})")));
}

}  // namespace
}  // namespace korvo::project::testing
