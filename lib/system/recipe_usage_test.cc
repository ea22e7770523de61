/*
 * Encodes recipe calls against small compiled configurations and compares the resulting groups as
 * short strings. The first tests look at a single usage: picks, defaults, compounds and slots. The
 * later ones merge usages into a RecipeUsageIndex and subtract them again, checking that shared
 * groups last as long as a holder remains, and then pin down the order and JSON form of snapshots.
 * The Usage helper ties a System to the usage its calls fill.
 */
#include "lib/system/recipe_usage.h"

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/system/test_support.h"
#include "lib/system/usage_index.h"

namespace korvo::system {
namespace {

using testing::alternatives;
using testing::compiled;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using testing::lit;

// In button, size has a default and tone has none, so both cases can be tested with one recipe. In
// card, icon is styled only by the compound, and size has no default.
const char* const kRecipes = R"~({
  "theme": {
    "breakpoints": {"sm": "640px", "md": "768px"},
    "recipes": {"button": {
      "base": {"display": "flex"},
      "variants": {"size": {"sm": {"p": 1}, "lg": {"p": 4}}, "tone": {"red": {"color": "red"}}},
      "defaultVariants": {"size": "lg"},
      "compoundVariants": [{"size": "sm", "tone": "red", "css": {"margin": 1}}]
    }},
    "slotRecipes": {"card": {
      "slots": ["root", "label", "icon"],
      "base": {"root": {"p": 1}, "label": {"m": 1}},
      "variants": {"size": {"sm": {"root": {"p": 2}}}},
      "compoundVariants": [{"size": "sm", "css": {"icon": {"c": 1}}}]
    }}
  }
})~";

// "recipe/slot/conditions/className:atoms" for every group, sorted.
std::vector<std::string> groups(const std::vector<SnapshotRecipeGroup>& list) {
  std::vector<std::string> out;
  for (const SnapshotRecipeGroup& g : list) {
    // A group without a slot shows "-", and one without conditions leaves its part empty.
    // "button/-/md/button--size_lg:1" is the lg class of button under md with one atom.
    std::string text = g.recipe + "/" + g.slot.value_or("-") + "/";
    for (size_t i = 0; i < g.conditions.size(); ++i) text += (i ? "," : "") + g.conditions[i];
    text += "/" + g.class_name + ":" + std::to_string(g.entries.size());
    out.push_back(text);
  }
  return out;
}

// Keeps a reference to the System, which must therefore outlive it. call returns the object itself
// so that calls can be chained, and they all add to the same usage.
struct Usage {
  const System& system;
  EncodedRecipes usage;
  explicit Usage(const System& s, bool smart = false) : system(s) { usage.smart_compound = smart; }
  Usage& call(std::string_view recipe, const literal::LiteralValue& props) {
    encode_recipe_call(system, usage, recipe, props);
    return *this;
  }
  EncodedRecipeSnapshot snapshot() const { return encoded_recipe_snapshot(usage); }
};

TEST(RecipeUsage, VariantPicksBecomeGroups) {
  const System system = compiled(kRecipes);
  struct Case {
    std::string_view props;
    std::vector<std::string> variants;
  };
  // In the array form the entries stand for base, sm and md in turn, and null skips its place, so
  // "lg" lands under md. The unknown size "xl" still displaces the default, which leaves no
  // variant group at all.
  const Case cases[] = {
      {R"~({"size": "sm"})~", {"button/-//button--size_sm:1"}},
      {"{}", {"button/-//button--size_lg:1"}},
      // Null stands for undefined too, which keeps the default: the call may
      // give the default's class.
      {R"~({"size": null})~", {"button/-//button--size_lg:1"}},
      {R"~({"size": {"base": "sm", "md": "lg"}})~", {"button/-//button--size_sm:1", "button/-/md/button--size_lg:1"}},
      {R"~({"size": ["sm", null, "lg"]})~", {"button/-//button--size_sm:1", "button/-/md/button--size_lg:1"}},
      {R"~({"size": "xl", "other": "x"})~", {}},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty usage, since groups of an earlier case would otherwise
    // remain.
    Usage usage(system);
    usage.call("button", lit(c.props));
    const EncodedRecipeSnapshot snapshot = usage.snapshot();
    // The base group appears whatever the props say, even when no variant matches.
    EXPECT_THAT(groups(snapshot.base), ElementsAre("button/-//button:1")) << c.props;
    EXPECT_EQ(groups(snapshot.variants), c.variants) << c.props;
  }
}

// {key: value or undefined}
literal::LiteralValue maybe_unset(const char* key, const char* value) {
  using literal::LiteralValue;
  // Null stands for undefined here, so the prop has two alternatives: the given value or nothing.
  return LiteralValue::object(
      {{key, LiteralValue::conditional({LiteralValue::string(value), LiteralValue::null()})}});
}

TEST(RecipeUsage, PropsThatMayBeUnsetAlsoGiveTheirDefault) {
  const System system = compiled(kRecipes);
  struct Case {
    literal::LiteralValue props;
    std::vector<std::string> variants;
  };
  // In the tone case, size isn't named and its default lg applies as usual, while the unset
  // alternative of tone adds no class.
  const Case cases[] = {
      // `size: on ? "sm" : undefined`
      {maybe_unset("size", "sm"), {"button/-//button--size_sm:1", "button/-//button--size_lg:1"}},
      {alternatives({R"~({"size": "sm"})~", R"~({"size": null})~"}),
       {"button/-//button--size_sm:1", "button/-//button--size_lg:1"}},
      // A conditional value under a condition key is no unset prop.
      {lit(R"~({"size": {"md": "sm"}})~"), {"button/-/md/button--size_sm:1"}},
      // A variant without a default has nothing to add.
      {maybe_unset("tone", "red"), {"button/-//button--size_lg:1", "button/-//button--tone_red:1"}},
  };
  for (const Case& c : cases) {
    Usage usage(system);
    usage.call("button", c.props);
    std::vector<std::string> got = groups(usage.snapshot().variants);
    // Both sides are sorted because this test is about which groups exist, not about their order.
    std::sort(got.begin(), got.end());
    std::vector<std::string> want = c.variants;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << literal::literal_to_json_value(c.props).dump();
  }
  // A slot recipe's defaults come back the same way.
  const System slots = compiled(R"~({"theme": {"slotRecipes": {"card": {
    "slots": ["root"], "variants": {"size": {"sm": {"root": {"p": 1}}, "lg": {"root": {"p": 2}}}},
    "defaultVariants": {"size": "lg"}}}}})~");
  Usage usage(slots);
  usage.call("card", maybe_unset("size", "sm"));
  EXPECT_THAT(groups(usage.snapshot().variants),
              UnorderedElementsAre("card/root//card__root--size_sm:1", "card/root//card__root--size_lg:1"));
}

TEST(RecipeUsage, AlternativesAndRepeatedUsesShareGroups) {
  const System system = compiled(kRecipes);
  Usage usage(system);
  // Two alternatives and one repeated call encode button three times, yet leave just two variant
  // groups, since equal keys share a group.
  usage.call("button", alternatives({R"~({"size": "sm"})~", R"~({"size": "lg"})~"}));
  usage.call("button", lit(R"~({"size": "sm"})~"));
  EXPECT_THAT(groups(usage.snapshot().variants),
              ElementsAre("button/-//button--size_sm:1", "button/-//button--size_lg:1"));
  usage.call("nope", lit("{}"));
  // The unknown recipe added nothing: the one base group is that of button.
  EXPECT_EQ(usage.snapshot().base.size(), 1u);
}

TEST(RecipeUsage, CompoundsWithoutAndWithSmartMatching) {
  const System system = compiled(kRecipes);
  Usage plain(system);
  plain.call("button", lit(R"~({"size": "lg"})~"));
  // Smart matching is off, so the compound is recorded although the call picks lg and no tone,
  // which doesn't satisfy it.
  EXPECT_THAT(groups(plain.snapshot().compounds), ElementsAre("button/-//button--compound__size_sm__tone_red:1"));
  EXPECT_TRUE(plain.usage.recorded_compounds.contains("button"));

  Usage smart(system, true);
  smart.call("button", lit(R"~({"size": "lg"})~"));
  EXPECT_TRUE(smart.snapshot().compounds.empty());
  smart.call("button", lit(R"~({"size": "sm", "tone": {"md": "red"}})~"));
  // size "sm" holds everywhere but tone "red" only under md, so the compound applies under md.
  EXPECT_THAT(groups(smart.snapshot().compounds), ElementsAre("button/-/md/button--compound__size_sm__tone_red:1"));
}

TEST(RecipeUsage, SlotRecipes) {
  const System system = compiled(kRecipes);
  Usage usage(system);
  // The second call picks nothing, as card has no default size, and its base groups exist already.
  usage.call("card", lit(R"~({"size": "sm"})~")).call("card", lit("{}"));
  const EncodedRecipeSnapshot snapshot = usage.snapshot();
  // The groups follow the slots list, root before label, and not the alphabet. icon has no base
  // style and so no group here.
  EXPECT_THAT(groups(snapshot.base), ElementsAre("card/root//card__root:1", "card/label//card__label:1"));
  EXPECT_THAT(groups(snapshot.variants), ElementsAre("card/root//card__root--size_sm:1"));
  // The compound styles icon alone, so the group names that slot, and the slot is part of the
  // class name as well.
  EXPECT_THAT(groups(snapshot.compounds), ElementsAre("card/icon//card__icon--compound__size_sm:1"));
}

TEST(RecipeUsage, ANameThatIsBothIsTheRecipe) {
  const System system = compiled(R"~({"theme": {"recipes": {"x": {"base": {"color": "red"}}},
    "slotRecipes": {"x": {"slots": ["root"], "base": {"root": {"color": "blue"}}}}}})~");
  Usage usage(system);
  usage.call("x", lit("{}"));
  // The "-" in place of a slot shows that the plain recipe was used. The slot recipe would have
  // given a group for root.
  EXPECT_THAT(groups(usage.snapshot().base), ElementsAre("x/-//x:1"));
}

TEST(RecipeUsageIndex, CountsKeepSharedAtomsUntilTheLastHolderLeaves) {
  const System system = compiled(kRecipes);
  Usage a(system), b(system);
  // Both usages hold the sm group, but only the second holds tone_red, so removing the second must
  // take away one group and leave the other.
  a.call("button", lit(R"~({"size": "sm"})~"));
  b.call("button", lit(R"~({"size": "sm", "tone": "red"})~"));
  RecipeUsageIndex index;
  merge_recipe_usage(index, a.usage);
  merge_recipe_usage(index, b.usage);
  EXPECT_EQ(groups(encoded_recipe_snapshot(index.merged).variants),
            (std::vector<std::string>{"button/-//button--size_sm:1", "button/-//button--tone_red:1"}));
  subtract_recipe_usage(index, b.usage);
  // sm stays because the first usage still holds it; tone_red had no other holder.
  EXPECT_EQ(groups(encoded_recipe_snapshot(index.merged).variants),
            (std::vector<std::string>{"button/-//button--size_sm:1"}));
  subtract_recipe_usage(index, a.usage);
  const EncodedRecipeSnapshot empty = encoded_recipe_snapshot(index.merged);
  EXPECT_TRUE(empty.base.empty() && empty.variants.empty() && empty.compounds.empty() && empty.atomic.empty());
  // The counts have to go along with the groups, or entries for recipes no longer in use would
  // pile up.
  EXPECT_TRUE(index.counted.base.empty() && index.counted.variants.empty());
}

TEST(RecipeUsageIndex, GroupsWithoutAtomsStayWhileAFileHoldsThem) {
  // A base of {} gives a group without atoms.
  const System system = compiled(R"~({"theme": {"recipes": {"e": {"base": {}}}}})~");
  Usage a(system), b(system);
  a.call("e", lit("{}"));
  b.call("e", lit("{}"));
  RecipeUsageIndex index;
  merge_recipe_usage(index, a.usage);
  merge_recipe_usage(index, b.usage);
  subtract_recipe_usage(index, a.usage);
  // Counting atoms alone couldn't keep this group, as it has none. It must stay until the second
  // holder is subtracted as well.
  EXPECT_THAT(groups(encoded_recipe_snapshot(index.merged).base), ElementsAre("e/-//e:0"));
  subtract_recipe_usage(index, b.usage);
  EXPECT_TRUE(encoded_recipe_snapshot(index.merged).base.empty());
}

TEST(RecipeUsageIndex, SubtractingUnknownUsageChangesNothing) {
  const System system = compiled(kRecipes);
  Usage a(system), other(system);
  a.call("button", lit("{}"));
  other.call("card", lit("{}"));
  // Encoding recipe calls doesn't fill the atomic set, so the atom is put in by hand.
  other.usage.atomic.insert(encoder::make_atom("color", encoder::AtomValue::str("red"), {}, false));
  RecipeUsageIndex index;
  merge_recipe_usage(index, a.usage);
  // This usage was never merged, so neither its groups nor its atom have a count to take away.
  subtract_recipe_usage(index, other.usage);
  EXPECT_EQ(groups(encoded_recipe_snapshot(index.merged).base), (std::vector<std::string>{"button/-//button:1"}));
  merge_recipe_usage(index, other.usage);
  // Merging the same usage afterwards works as if for the first time, so the earlier subtraction
  // left no negative count behind.
  EXPECT_EQ(encoded_recipe_snapshot(index.merged).atomic.size(), 1u);
  clear_recipe_usage(index);
  // After clearing, the JSON still lists base, variants and atomic as empty arrays, but has no
  // compounds key.
  EXPECT_EQ(encoded_recipe_snapshot_json(encoded_recipe_snapshot(index.merged)).dump(),
            R"~({"base":[],"variants":[],"atomic":[]})~");
}

TEST(RecipeUsageIndex, SnapshotOrders) {
  auto group = [](std::string recipe, std::vector<std::string> conditions, RecipeOrderKey order, std::string cls) {
    SnapshotRecipeGroup g;
    g.recipe = std::move(recipe);
    g.conditions = std::move(conditions);
    g.order = order;
    g.class_name = std::move(cls);
    return g;
  };
  // The entries are made to disagree between sort keys: the "md" group has the lowest order key
  // but must come after the groups without conditions, and class "a" sorts first by name but has
  // the higher order key.
  std::vector<SnapshotRecipeGroup> list = {
      group("ab", {}, {0, 0, 0}, "x"), group("a", {"md"}, {0, 0, 0}, "x"), group("a", {}, {1, 0, 0}, "a"),
      group("a", {}, {0, 1, 0}, "z"),  group("a", {}, {0, 1, 0}, "y"),
  };
  std::sort(list.begin(), list.end(), snapshot_group_less);
  std::vector<std::string> order;
  for (const auto& g : list) order.push_back(g.recipe + (g.conditions.empty() ? "" : ":md") + "/" + g.class_name);
  // Recipe name decides first, then conditions, then the order key and last the class name. y and
  // z share the key {0, 1, 0}, so their names settle it.
  EXPECT_THAT(order, ElementsAre("a/y", "a/z", "a/a", "a:md/x", "ab/x"));
}

TEST(RecipeUsageIndex, SnapshotJson) {
  // The base mixes the kinds of value a snapshot has to write: text, a boolean, null, a number
  // under a condition, and a text with an important mark.
  const System system = compiled(R"~({"conditions": {"hover": "&:hover"}, "theme": {"recipes": {"b": {
    "base": {"color": "red", "_hover": {"opacity": 0.5}, "zIndex": "1 !important", "flag": true, "x": null},
    "compoundVariants": [{"css": {"margin": 1}}]}}}})~");
  Usage usage(system);
  usage.call("b", lit("{}"));
  usage.usage.atomic.insert(
      encoder::make_atom("color", encoder::AtomValue::token("colors.red", "var(--red)"), {}, false));
  const Json json = encoded_recipe_snapshot_json(usage.snapshot());
  // Entries without conditions come first, here by property name, and opacity under _hover comes
  // last. The important mark is split from the value and written only where set. Numbers turn into
  // text, while true and null keep their JSON type, and the token is written as its variable
  // reference.
  EXPECT_EQ(json.dump(), R"~({"base":[{"recipe":"b","slot":null,"className":"b","entries":[)~"
                         R"~({"prop":"color","value":"red","conditions":[]},)~"
                         R"~({"prop":"flag","value":true,"conditions":[]},)~"
                         R"~({"prop":"x","value":null,"conditions":[]},)~"
                         R"~({"prop":"zIndex","value":"1","conditions":[],"important":true},)~"
                         R"~({"prop":"opacity","value":"0.5","conditions":["_hover"]}]}],)~"
                         R"~("variants":[],"compounds":[{"recipe":"b","slot":null,"className":"b--compound__",)~"
                         R"~("entries":[{"prop":"margin","value":"1","conditions":[]}]}],)~"
                         R"~("atomic":[{"prop":"color","value":"var(--red)","conditions":[]}]})~");
}

TEST(RecipeUsageIndex, DuplicateSnapshotGroupsKeepTheLast) {
  auto group = [](std::string cls, uint64_t order, RecipeOrderKey key) {
    SnapshotRecipeGroup g;
    g.recipe = "r";
    g.class_name = std::move(cls);
    g.order = key;
    encoder::OrderedAtom atom;
    atom.property = "color";
    atom.value = encoder::AtomValue::str("red");
    atom.order = order;
    g.entries.push_back(atom);
    return g;
  };
  // The two groups named "a" differ in their order key and in the order of their atom, so the
  // result shows which one was kept.
  std::vector<SnapshotRecipeGroup> list = {group("a", 0, {0, 0, 0}), group("b", 0, {0, 0, 0}),
                                           group("a", 5, {1, 0, 0})};
  // Works on the list in place: duplicates are removed from it, leaving two of the three groups.
  build_atom_snapshot(list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].class_name, "b");
  EXPECT_EQ(list[1].class_name, "a");
  // The key {1, 0, 0} belongs to the second "a", so the later duplicate replaced the earlier. It
  // stands after b, whose key is {0, 0, 0}.
  EXPECT_EQ(list[1].order, (RecipeOrderKey{1, 0, 0}));
}

}  // namespace
}  // namespace korvo::system
