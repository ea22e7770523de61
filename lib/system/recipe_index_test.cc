/*
 * Compiles small JSON configurations into a System and checks the recipe index built from them:
 * class names, order keys, atoms, and the lookups that lead from props or element names back to
 * recipes. The button and card configurations are shared constants, but each test compiles its own
 * System, so no state passes between tests. Two tests fill a RecipeIndex by hand instead, to set
 * the expression set, prefix and hash switches directly.
 */
#include "lib/system/recipe_index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/shared/text.h"
#include "lib/system/test_support.h"

namespace korvo::system {
namespace {

using testing::compiled;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Renders each atom as "order:property" after sorting by order number, so expectations don't
// depend on how the atom set iterates. Atoms color with order 0 and margin with order 1 give
// "0:color", "1:margin".
std::vector<std::string> properties(const RecipeClassEntry& entry) {
  std::vector<std::pair<uint64_t, std::string>> ordered;
  for (const auto& atom : entry.atoms) ordered.emplace_back(atom.order, atom.property);
  std::sort(ordered.begin(), ordered.end());
  std::vector<std::string> out;
  for (auto& [order, property] : ordered) out.push_back(std::to_string(order) + ":" + property);
  return out;
}

// The five compounds each bring their own case: a list selection, two entries sharing one
// className, a value with inner and leading white space, and a list mixing a boolean with numbers.
// "plain" has neither a base nor default variants.
const char* const kButton = R"~({
  "theme": {"recipes": {"button": {
    "base": {"display": "flex"},
    "variants": {"size": {"sm": {"p": 1}, "md": {"p": 2}}, "disabled": {"true": {"opacity": 0.5}, "false": {}}},
    "defaultVariants": {"size": "md", "disabled": false},
    "compoundVariants": [
      {"size": ["sm", "md"], "disabled": true, "css": {"color": "red", "margin": 1}},
      {"size": "sm", "className": "btn-danger", "css": {"color": "blue"}},
      {"size": "md", "className": "btn-danger", "css": {"border": "1px"}},
      {"size": " a b", "css": {"color": "green"}},
      {"size": [true, 1, 1.5], "css": {"color": "black"}}
    ]
  }, "plain": {"variants": {"tone": {"x": {"color": "x"}}}}}}
})~";

TEST(RecipeIndex, RecipeClassesAndOrders) {
  const System system = compiled(kButton);
  const RecipeIndexEntry& button = system.recipe_index.recipes.at("button");
  // Stops the test here if the optional is empty, because the next lines dereference it.
  ASSERT_TRUE(button.base);
  EXPECT_EQ(button.base->class_name, "button");
  EXPECT_EQ(button.base->order, (RecipeOrderKey{0, 0, 0}));
  ASSERT_EQ(button.variants.size(), 2u);
  EXPECT_EQ(button.variants[0].values.at("sm").class_name, "button--size_sm");
  EXPECT_EQ(button.variants[0].values.at("sm").order, (RecipeOrderKey{0, 0, 0}));
  // The middle number follows the order in which the values are configured: sm is listed first and
  // gets 0, md second and gets 1. Sorting by name would have swapped them.
  EXPECT_EQ(button.variants[0].values.at("md").order, (RecipeOrderKey{0, 1, 0}));
  EXPECT_EQ(button.variants[1].values.at("true").class_name, "button--disabled_true");
  EXPECT_EQ(button.variants[1].values.at("false").class_name, "button--disabled_false");
  // A value with an empty style is still indexed under its class name; it just carries no atoms.
  EXPECT_TRUE(button.variants[1].values.at("false").atoms.empty());
  // The default is the JSON boolean false, kept as the text "false" so that it can be compared
  // with the value keys, which are text as well.
  EXPECT_EQ(button.default_texts.at("disabled"), "false");
  EXPECT_EQ(button.default_texts.at("size"), "md");
  EXPECT_THAT(button.variant_names, UnorderedElementsAre("size", "disabled"));
  EXPECT_FALSE(system.recipe_index.recipes.at("plain").base);

  ASSERT_EQ(button.compounds.size(), 5u);
  // The selections appear by variant name, disabled before size, although the configuration names
  // size first. The accepted values of a list are joined with "|".
  EXPECT_EQ(button.compounds[0].entry.class_name, "button--compound__disabled_true__size_sm|md");
  EXPECT_EQ(button.compounds[0].entry.order, (RecipeOrderKey{0, 0, 0}));
  // A configured className takes the place of the generated compound name.
  EXPECT_EQ(button.compounds[1].entry.class_name, "btn-danger");
  // White space is trimmed and joined as in every recipe class name.
  EXPECT_EQ(button.compounds[3].entry.class_name, "button--compound__size_a_b");
  // Booleans and numbers are accepted by their text form, so true, 1 and 1.5 compare as "true",
  // "1" and "1.5".
  EXPECT_THAT(button.compounds[4].selections[0].accepted, ElementsAre("true", "1", "1.5"));
  // Compounds sharing a class name never share order numbers.
  EXPECT_THAT(properties(button.compounds[1].entry), ElementsAre("0:color"));
  // Numbering runs on across compounds with the same class name: color in the first btn-danger
  // compound took 0, so border in the second gets 1.
  EXPECT_THAT(properties(button.compounds[2].entry), ElementsAre("1:border"));
  // This compound has a class name of its own, so its numbering starts at 0 again.
  EXPECT_THAT(properties(button.compounds[0].entry), ElementsAre("0:color", "1:margin"));
}

// A class list splits at white space: no name of a recipe class keeps any.
TEST(RecipeIndex, PropsOfACallAgainstTheRecipesVariantsAndDefaults) {
  const System system = compiled(kButton);
  const RecipeIndex& index = system.recipe_index;
  using testing::lit;
  EXPECT_TRUE(props_name_only_variants(index, "button", lit(R"~({"size": "sm", "disabled": true})~")));
  // Empty props name nothing that could fail the check.
  EXPECT_TRUE(props_name_only_variants(index, "button", lit("{}")));
  EXPECT_FALSE(props_name_only_variants(index, "button", lit(R"~({"size": "sm", "title": "x"})~")));
  // One alternative with a key that is no variant is enough for the answer to be false, even
  // though the other alternative names only size.
  EXPECT_FALSE(props_name_only_variants(index, "button", testing::alternatives({R"~({"size": "sm"})~", R"~({"css": {}})~"})));
  // An unknown recipe gives false even for empty props, unlike the known recipe above.
  EXPECT_FALSE(props_name_only_variants(index, "nothing", lit("{}")));
  // Null may be undefined, which selects the default.
  EXPECT_TRUE(recipe_unset_meets_default(index, "button", lit(R"~({"size": null})~")));
  // tone has no default in "plain", so an unset tone has nothing to fall back on.
  EXPECT_FALSE(recipe_unset_meets_default(index, "plain", lit(R"~({"tone": null})~")));
  EXPECT_FALSE(recipe_unset_meets_default(index, "button", lit(R"~({"size": "sm", "other": null})~")));
}

TEST(RecipeIndex, ClassNamesJoinWhiteSpaceInEveryName) {
  EXPECT_EQ(recipe_class_name(" my  btn\t"), "my_btn");
  // The third argument goes between variant name and value, so "a b" and "x l" become a_b and x_l
  // and are then joined by "_". The ideographic space U+3000 counts as white space too.
  EXPECT_EQ(variant_class_name("r", "a b", "_", "x\u3000l"), "r--a_b_x_l");
  // Nothing but white space is rewritten: the slash, comma, dot and non-ASCII letter come through
  // unchanged.
  EXPECT_EQ(variant_class_name("r", "1", "_", "grün/a,b.c"), "r--1_grün/a,b.c");
  EXPECT_EQ(slot_class_name("card", " la\nbel "), "card__la_bel");
  const System system = compiled(R"({"theme": {
    "recipes": {"r": {"className": "my r", "variants": {"a b": {"x l": {"color": "red"}}},
                      "compoundVariants": [{"a b": "x l", "css": {"color": "blue"}}]}},
    "slotRecipes": {"s": {"className": "s", "slots": ["la bel"], "variants": {"v": {"x l": {"la bel": {"color": "red"}}}}}}}})");
  const RecipeIndexEntry& r = system.recipe_index.recipes.at("r");
  EXPECT_EQ(r.class_name, "my_r");
  // Tables are keyed by the spelling in the configuration, "x l", while the class name holds the
  // joined form. A lookup with "x_l" would miss.
  EXPECT_EQ(r.variants[0].values.at("x l").class_name, "my_r--a_b_x_l");
  EXPECT_EQ(r.compounds[0].entry.class_name, "my_r--compound__a_b_x_l");
  const SlotRecipeIndexEntry& s = system.recipe_index.slot_recipes.at("s");
  EXPECT_EQ(s.variants[0].values.at("x l")[0].entry.class_name, "s__la_bel--v_x_l");
}

TEST(RecipeIndex, SeparatorAndHashing) {
  // tone is not a variant of this recipe, yet the compound's selection of it still becomes part of
  // the class name. The separator stands between name and value; "--" and "__" stay as they are.
  const System dashed = compiled(R"~({"separator": "-", "theme": {"recipes": {"button": {
    "variants": {"size": {"sm": {}}}, "compoundVariants": [{"size": "sm", "tone": "a", "css": {}}]}}}})~");
  const RecipeIndexEntry& entry = dashed.recipe_index.recipes.at("button");
  EXPECT_EQ(entry.variants[0].values.at("sm").class_name, "button--size-sm");
  EXPECT_EQ(entry.compounds[0].entry.class_name, "button--compound__size-sm__tone-a");

  const System hashed = compiled(R"~({"hash": true, "theme": {"recipes": {"button": {
    "compoundVariants": [{"size": ["sm", "md"], "color": "red", "css": {}}, {"css": {}},
                         {"size": "sm", "className": "own", "css": {}}]}}}})~");
  const auto& compounds = hashed.recipe_index.recipes.at("button").compounds;
  // The hashed text lists the selections by variant name as name=value, joined by commas, so color
  // comes before size here too. The prefix "button--" stays readable.
  EXPECT_EQ(compounds[0].entry.class_name, "button--" + to_hash("color=red,size=sm|md"));
  EXPECT_EQ(compounds[1].entry.class_name, "button--" + to_hash(""));
  // The compound's own className is used as written, without hashing, even with the hash option
  // on.
  EXPECT_EQ(compounds[2].entry.class_name, "own");
  EXPECT_EQ(compound_variant_key("button", {}, std::nullopt, "_", false), "button--compound__");
}

// The className "crd" differs from the key "card", which shows which of the two ends up in class
// names. "extra" is styled in the base without being a listed slot, and "subtitle" ends in another
// slot's name.
const char* const kCard = R"~({"theme": {"slotRecipes": {"card": {
  "className": "crd",
  "slots": ["root", "title", "subtitle"],
  "base": {"root": {"p": 1}, "extra": {"m": 1}},
  "variants": {"size": {"sm": {"root": {"p": 2}, "title": {"fontSize": "sm"}}}},
  "compoundVariants": [{"size": "sm", "className": "card-sm", "css": {"root": {"c": 1}, "title": {"c": 2}}}]
}}}})~";

TEST(RecipeIndex, SlotRecipeClasses) {
  const System system = compiled(kCard);
  const SlotRecipeIndexEntry& card = system.recipe_index.slot_recipes.at("card");
  EXPECT_EQ(card.class_name, "crd");
  EXPECT_EQ(card.base.at("root").class_name, "crd__root");
  EXPECT_EQ(card.base.at("root").order, (RecipeOrderKey{0, 0, 0}));
  // A styled slot missing from the slots list stays in the base table, with a marker position in
  // place of a list index.
  EXPECT_EQ(card.base.at("extra").order.slot, kUnknownSlotPosition);
  const auto& sm = card.variants[0].values.at("sm");
  // A value holds one entry for each slot it styles; subtitle has no style under sm and so has no
  // entry.
  ASSERT_EQ(sm.size(), 2u);
  EXPECT_EQ(sm[0].entry.class_name, "crd__root--size_sm");
  EXPECT_EQ(sm[1].entry.class_name, "crd__title--size_sm");
  // The third number is the slot's position in the slots list: title is second, hence 1.
  EXPECT_EQ(sm[1].entry.order, (RecipeOrderKey{0, 0, 1}));
  ASSERT_EQ(card.compounds[0].slots.size(), 2u);
  EXPECT_EQ(card.compounds[0].slots[0].entry.class_name, "card-sm");
  EXPECT_EQ(card.compounds[0].slots[1].entry.class_name, "card-sm");
  // Both slots use the class card-sm, so they share one numbering: c of root took 0 and c of title
  // gets 1.
  EXPECT_THAT(properties(card.compounds[0].slots[1].entry), ElementsAre("1:c"));
}

TEST(RecipeIndex, SlotOfAnElement) {
  const System system = compiled(kCard);
  // Turns a missing result into "none", so hits and misses can be compared as plain strings.
  const auto slot = [&](std::string_view element) {
    auto found = lookup_slot_recipe_element(system.recipe_index, "card", element);
    return found ? std::string(*found) : std::string("none");
  };
  // The registered names of a slot win over a shorter slot that is a suffix.
  EXPECT_EQ(slot("CardSubtitle"), "subtitle");
  EXPECT_EQ(slot("Card.Subtitle"), "subtitle");
  EXPECT_EQ(slot("CardTitle"), "title");
  // The part before the dot doesn't have to be the recipe's name; the ending alone finds the slot.
  EXPECT_EQ(slot("Other.Title"), "title");
  EXPECT_EQ(slot("MySubtitle"), "subtitle");
  EXPECT_EQ(slot("CardRoot"), "root");
  EXPECT_EQ(slot("Card"), "none");
  EXPECT_EQ(lookup_slot_recipe_element(system.recipe_index, "nope", "CardRoot"), std::nullopt);
}

TEST(RecipeIndex, ElementsStandForRecipes) {
  const System system = compiled(R"~({"theme": {"recipes": {
    "button": {"jsx": ["Button", {"kind": "regex", "source": "Button$", "flags": ""}], "variants": {"size": {}}},
    "link": {"jsx": [{"kind": "regex", "source": "^Link", "flags": "i"}], "variants": {"tone": {}}}},
    "slotRecipes": {"card": {"slots": ["root"], "variants": {"elevated": {}}}}}})~");
  const RecipeIndex& index = system.recipe_index;
  // A recipe is listed once for the literal name and once more for the matching expression. The
  // result keeps such duplicates.
  EXPECT_THAT(match_recipe_names(index, "Button"), ElementsAre("button", "button"));
  EXPECT_THAT(match_recipe_names(index, "IconButton"), ElementsAre("button"));
  EXPECT_THAT(match_recipe_names(index, "LINKY"), ElementsAre("link"));
  // "Link" is both the capitalised name and a match of the expression.
  EXPECT_THAT(match_recipe_names(index, "Link"), ElementsAre("link", "link"));
  EXPECT_THAT(match_recipe_names(index, "CardRoot"), ElementsAre("card"));
  EXPECT_TRUE(match_recipe_names(index, "Nothing").empty());
  // These are variant names, gathered as a set: size appears once although the recipe matches
  // twice.
  EXPECT_THAT(match_recipe_class_names(system, "Button"), UnorderedElementsAre("size"));
  EXPECT_THAT(match_recipe_class_names(system, "Card"), UnorderedElementsAre("elevated"));
  EXPECT_TRUE(match_recipe_class_names(system, "Nothing").empty());
  EXPECT_FALSE(compiled(R"~({"theme": {"recipes": {"a": {}}}})~").recipe_index.regex_set);
}

TEST(RecipeIndex, TooManyExpressionsStillMatchOneByOne) {
  // Each expression compiles alone, but together they pass the set's budget.
  RecipeIndex index;
  // The three lists run in parallel: index i of regexes, regex_sources and regex_recipes describes
  // the same expression, so they must grow together.
  index.regexes.push_back(std::make_shared<re2::RE2>("^Button$"));
  index.regexes.push_back(std::make_shared<re2::RE2>("Link"));
  index.regex_sources = {"^Button$", "Link"};
  index.regex_recipes = {"button", "link"};
  index.regex_set = nullptr;
  EXPECT_THAT(match_recipe_names(index, "Button"), ElementsAre("button"));
  EXPECT_THAT(match_recipe_names(index, "NavLink"), ElementsAre("link"));

  std::string alternatives;
  // Builds 300 alternatives, x[a-z]{0,40}y0 to x[a-z]{0,40}y299. Their bounded repeats make each
  // of the twelve expressions below large.
  for (int i = 0; i < 300; ++i) alternatives += (i ? "|" : "") + std::string("x[a-z]{0,40}y") + std::to_string(i);
  re2::RE2::Options quiet;
  quiet.set_log_errors(false);
  std::vector<std::string> sources;
  std::vector<SharedRegex> regexes;
  for (int i = 0; i < 12; ++i) {
    sources.push_back("^" + std::to_string(i) + "(" + alternatives + ")$");
    auto regex = std::make_shared<re2::RE2>(sources.back(), quiet);
    ASSERT_TRUE(regex->ok());
    regexes.push_back(regex);
  }
  // Confirms the premise of the test: building the set fails for these expressions and yields
  // null, which sends the matching below down the path without a set.
  ASSERT_EQ(extractor::build_regex_set(regexes), nullptr);
  RecipeIndex large;
  large.regexes = regexes;
  large.regex_sources = sources;
  large.regex_recipes.assign(sources.size(), "r");
  // Giving the last expression a different recipe shows which one matched: "11xy7" has to reach
  // index 11, past eleven others that don't match.
  large.regex_recipes.back() = "last";
  EXPECT_THAT(match_recipe_names(large, "0xay299"), ElementsAre("r"));
  EXPECT_THAT(match_recipe_names(large, "11xy7"), ElementsAre("last"));
  // The expressions begin with 0 to 11, and after the 1 of "12xy7" comes no x, so none of them
  // fits.
  EXPECT_TRUE(match_recipe_names(large, "12xy7").empty());
}

TEST(RecipeIndex, FinalizesClassNames) {
  RecipeIndex index;
  std::vector<std::string> names = {"button--size_sm"};
  // Rewrites the names in place. A fresh index has neither prefix nor hashing, so they stay as
  // they are.
  finalize_class_names(index, names);
  EXPECT_THAT(names, ElementsAre("button--size_sm"));
  index.class_prefix = "ui";
  index.hash_class_names = true;
  finalize_class_names(index, names);
  // The hash covers the name without the prefix, and the prefix is put in front of the result with
  // a dash.
  EXPECT_THAT(names, ElementsAre("ui-" + to_hash("button--size_sm")));
}

}  // namespace
}  // namespace korvo::system
