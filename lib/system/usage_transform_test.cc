/*
 * Checks how transform_usage_atoms rewrites encoded usage and how merge_usage_delta separates out
 * what is new. The transform tests share a fixture that encodes one recipe call and adds one loose
 * atom; each sets canned outcomes on the fake callback, calls run() and compares the text forms of
 * a snapshot. Outcomes must be set before run(), which rewrites the usage in place. The merge test
 * builds its own system and merges the same source twice.
 */
#include "lib/system/usage_transform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/system/style_encoding.h"
#include "lib/system/test_support.h"
#include "lib/system/usage_index.h"

namespace korvo::system {
namespace {

using encoder::AtomValue;
using testing::compiled;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::lit;

// Answers per property; records what it was given.
class FakeCallback : public UtilityTransformCallback {
 public:
  // Keyed by property alone, so atoms of one property get the same answer whatever their value or
  // conditions.
  TextMap<TransformOutcome> outcomes;
  std::vector<std::string> seen;
  TransformOutcome transform(std::string_view property, const AtomValue& resolved, const AtomValue& value) override {
    seen.push_back(std::string(property) + "=" + atom_value_text(resolved) + "/" + atom_value_text(value));
    auto it = outcomes.find(property);
    // An unlisted property gets a default outcome, which stands for "no transform".
    return it == outcomes.end() ? TransformOutcome{} : it->second;
  }
};

// Entries with their order numbers: "...=value@order.secondary".
std::vector<std::string> entries(const std::vector<encoder::OrderedAtom>& atoms) {
  std::vector<std::string> out;
  for (const auto& atom : atoms) {
    out.push_back(
        testing::atom_text(atom, "@" + std::to_string(atom.order) + "." + std::to_string(atom.secondary_order)));
  }
  return out;
}

std::vector<std::string> atomic(const std::vector<encoder::Atom>& atoms) { return testing::atom_texts(atoms); }

// A recipe base of three atoms plus a loose important atom. `truncate` occurs in both places, so
// one outcome set for it shows up twice in the results.
struct Fixture {
  System system = compiled(R"~({"conditions": {"hover": "&:hover", "dark": ".dark &"},
    "utilities": {"truncate": {"values": {"yes": "1"}}},
    "theme": {"recipes": {"b": {"base": {"_hover": {"truncate": "yes"}, "color": "red", "margin": 1}}}}})~");
  EncodedRecipes usage;
  FakeCallback callback;
  Diagnostics diagnostics;

  Fixture() {
    encode_recipe_call(system, usage, "b", lit("{}"));
    usage.atomic.insert(encoder::make_atom("truncate", AtomValue::str("yes"), {"_dark"}, true));
  }
  // The settings hold references to the fixture's members; the temporary lives until the call
  // returns.
  void run() {
    transform_usage_atoms(usage, UtilityTransformSettings{system.utilities(), system.condition_set,
                                                          system.breakpoint_names, callback, diagnostics});
  }
  EncodedRecipeSnapshot snapshot() const { return encoded_recipe_snapshot(usage); }
};

TEST(UtilityTransforms, NoTransformKeepsEverything) {
  Fixture f;
  f.run();
  const auto snapshot = f.snapshot();
  // The order numbers follow the recipe's key order (truncate 0, color 1, margin 2), while the
  // snapshot lists the atom under a condition last.
  EXPECT_THAT(entries(snapshot.base[0].entries),
              ElementsAre("color=red@1.0", "margin=1@2.0", "_hover,truncate=yes@0.0"));
  EXPECT_THAT(atomic(snapshot.atomic), ElementsAre("_dark,truncate=yes!"));
  // The utility maps `yes` to 1: the resolved value stands before the slash, the written one after
  // it.
  EXPECT_THAT(f.callback.seen, ::testing::Contains("truncate=1/yes"));
  EXPECT_THAT(f.diagnostics, IsEmpty());
}

TEST(UtilityTransforms, PlainDeclarationsReplaceTheAtomInPlace) {
  Fixture f;
  f.callback.outcomes["truncate"] = lit(R"~({"overflow": "hidden !important", "textOverflow": "ellipsis"})~");
  // An empty style and a bare string both leave nothing behind, so margin and color are gone from
  // the expected entries.
  f.callback.outcomes["margin"] = lit("{}");
  f.callback.outcomes["color"] = lit(R"~("blue")~");
  f.run();
  const auto snapshot = f.snapshot();
  // Both replacements keep the atom's order 0 and are told apart by the secondary number.
  EXPECT_THAT(entries(snapshot.base[0].entries),
              ElementsAre("_hover,overflow=hidden@0.0!", "_hover,textOverflow=ellipsis@0.1"));
  // Through the encoder: its own marker, never the transformed atom's.
  EXPECT_THAT(atomic(snapshot.atomic), ElementsAre("_dark,overflow=hidden!", "_dark,textOverflow=ellipsis"));
}

TEST(UtilityTransforms, NestedStylesAreEncodedUnderTheAtomsConditions) {
  Fixture f;
  f.callback.outcomes["truncate"] = lit(R"~({"_dark": {"overflow": "hidden"}, "display": "block"})~");
  f.run();
  const auto snapshot = f.snapshot();
  // Secondary numbers follow the returned style's key order: `_dark` comes first and gives 0,
  // `display` gives 1, although the snapshot lists `display` earlier.
  EXPECT_THAT(
      entries(snapshot.base[0].entries),
      ElementsAre("color=red@1.0", "margin=1@2.0", "_hover,display=block@0.1", "_hover,_dark,overflow=hidden@0.0"));
  // The nested condition is added even when the atom already carries it, hence `_dark` twice.
  EXPECT_THAT(atomic(snapshot.atomic), ElementsAre("_dark,display=block", "_dark,_dark,overflow=hidden"));
}

TEST(UtilityTransforms, FailuresCostOnlyTheirAtom) {
  Fixture f;
  f.callback.outcomes["truncate"] = Diagnostic::error("transform_callback_failed", "Missing utility transform");
  f.callback.outcomes["color"] = Diagnostic::error("other", "boom");
  f.run();
  const auto snapshot = f.snapshot();
  EXPECT_THAT(entries(snapshot.base[0].entries), ElementsAre("margin=1@2.0"));
  EXPECT_TRUE(snapshot.atomic.empty());
  std::vector<std::string> messages;
  for (const auto& d : f.diagnostics) messages.push_back(d.message);
  // Two truncate atoms fail, one in the recipe and one loose, so that message comes twice. The
  // order of the messages is not compared.
  EXPECT_THAT(messages, ::testing::UnorderedElementsAre(
                            "Missing utility transform (utility `truncate` with value `yes`)",
                            "Missing utility transform (utility `truncate` with value `yes`)", "boom"));
}

TEST(MergeUsageDelta, ReturnsOnlyWhatWasNew) {
  const System system = compiled(R"~({"theme": {"recipes": {"b": {"base": {"color": "red"},
    "variants": {"s": {"a": {"margin": 1}, "e": {}}}}}}})~");
  EncodedRecipes source;
  encode_recipe_call(system, source, "b", lit(R"~({"s": "a"})~"));
  // Adds a second variant group, whose style is empty; the base is shared with the first call.
  encode_recipe_call(system, source, "b", lit(R"~({"s": "e"})~"));
  source.atomic.insert(encoder::make_atom("color", AtomValue::str("red"), {}, false));
  EncodedRecipes target;
  EncodedRecipes delta = merge_usage_delta(target, source);
  EXPECT_EQ(target.base.size(), 1u);
  EXPECT_EQ(target.variants.size(), 2u);
  EXPECT_EQ(delta.base.size(), 1u);
  // The group without atoms reaches the target but not the delta.
  EXPECT_EQ(delta.variants.size(), 1u);
  EXPECT_EQ(delta.atomic.size(), 1u);
  // The first merge also stored the empty group, so nothing is left to report.
  EncodedRecipes again = merge_usage_delta(target, source);
  EXPECT_TRUE(again.base.empty() && again.variants.empty() && again.compounds.empty() && again.atomic.empty());
}

}  // namespace
}  // namespace korvo::system
