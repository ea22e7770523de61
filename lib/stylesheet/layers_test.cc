/*
 * Checks the layer helpers against exact output strings, so a change in spacing, separators or
 * order shows up as a failed comparison. Small wrappers turn spans, byte ranges and tree walks
 * into strings and vectors that the matchers can compare. The cases lean on the edges: empty and
 * repeated selections, ranges outside the text or inside a character, statements without an end,
 * and names that merely share a prefix.
 */
#include "lib/stylesheet/layers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/stylesheet/css_validity_testing.h"

namespace korvo::stylesheet {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using L = CascadeLayer;

// Taking the vector by value keeps the selection alive for the whole call, as the span only points
// at it, and lets the tests pass brace lists.
std::string statement(std::vector<CascadeLayer> selection) {
  return layer_order_statement(kDefaultLayerNames, std::span<const CascadeLayer>(selection));
}

TEST(LayerOrderStatement, CanonicalOrderWithAlignedContinuationLines) {
  std::string all = layer_order_statement(kDefaultLayerNames, std::nullopt);
  EXPECT_EQ(all, "@layer reset, base, tokens,\n       recipes,\n       utilities;");
  EXPECT_VALID_CSS(all);
  EXPECT_EQ(statement({L::Utilities}), "@layer utilities;");
  EXPECT_EQ(statement({L::Utilities, L::Reset, L::Reset}), "@layer reset, utilities;");
  EXPECT_EQ(statement({L::Base, L::Tokens, L::Recipes, L::Utilities}),
            "@layer base, tokens, recipes,\n       utilities;");
  // An empty selection differs from std::nullopt, which picks all five layers.
  EXPECT_EQ(statement({}), "");
  LayerNames custom = {"r", "b", "t", "rc", "u"};
  std::vector<CascadeLayer> only = {L::Recipes};
  EXPECT_EQ(layer_order_statement(custom, std::span<const CascadeLayer>(only)), "@layer rc;");
}

TEST(SelectLayerSections, CopiesValidRangesInSelectionOrder) {
  // The sheet has eight bytes: "AAA" at 0 to 2, "bb" at 3 and 4, a two-byte character at 5 and 6,
  // and "C" at 7. The literal is split because C is a hex digit and would otherwise join the \xA9
  // escape.
  std::string css =
      "AAAbb\xC3\xA9"
      "C";
  LayerRanges ranges;
  ranges[0] = ByteRange{0, 3};
  ranges[1] = ByteRange{3, 7};
  ranges[2] = ByteRange{7, 8};
  ranges[3] = ByteRange{4, 3};  // start past end
  ranges[4] = ByteRange{6, 8};  // starts inside a character
  std::vector<CascadeLayer> selection = {L::Tokens, L::Reset, L::Recipes, L::Utilities, L::Reset};
  // Tokens gives "C", Reset gives "AAA" twice, and the two bad ranges add nothing.
  EXPECT_EQ(select_layer_sections(css, ranges, selection), "CAAAAAA");
  // An end past the eight bytes drops Reset altogether instead of clamping it.
  ranges[0] = ByteRange{0, 99};
  EXPECT_EQ(select_layer_sections(css, ranges, selection), "C");
}

std::vector<std::string> found(std::string_view css, std::vector<std::string_view> required) {
  std::vector<std::string> out;
  for (const ByteRange& r : find_layer_order_statements(css, required)) {
    out.emplace_back(css.substr(r.start, r.end - r.start));
  }
  return out;
}

TEST(FindLayerOrderStatements, StatementsOnlyOutsideStringsAndComments) {
  std::string_view css =
      "@layer a, b;\n"
      "@layer c { .x { color: red } }\n"
      "@media print { @layer d; }\n"
      "/* @layer e; */ .y { content: '@layer f;' }\n"
      "@layers g; @layer; @layer\th;";
  // "@layer c" opens a block, and "@layers g" and "@layer;" lack whitespace after the keyword.
  // "@layer d" counts although it sits inside a media block.
  EXPECT_THAT(found(css, {}), ElementsAre("@layer a, b;", "@layer d;", "@layer\th;"));
  // Without a closing ";" nothing is reported.
  EXPECT_THAT(found("@layer a", {}), IsEmpty());
  EXPECT_THAT(found("x @layer", {}), IsEmpty());
  // An "@layer" inside the names of an open statement belongs to that statement.
  EXPECT_THAT(found("@layer a, @layer b; @layer c;", {}), ElementsAre("@layer a, @layer b;", "@layer c;"));
}

TEST(FindLayerOrderStatements, RequiredNamesMatchExactlyOrAsSubLayers) {
  std::vector<std::string_view> five(kDefaultLayerNames.begin(), kDefaultLayerNames.end());
  struct Case {
    std::string_view css;
    bool found;
  } cases[] = {
      {"@layer reset, base, tokens, recipes, utilities;", true},
      {"@layer reset,base,tokens,recipes,utilities;", true},
      {"@layer\treset, base, tokens,\n       recipes,\n       utilities;", true},
      {"@layer reset, base, tokens, recipes.slots, utilities;", true},
      {"@layer reset, base, tokens, recipe, utilities;", false},
      {"@layer reset, base, tokens, recipesx, utilities;", false},
      {"@layer reset, base, tokens, utilities;", false},
      {"@layer utilities, recipes, tokens, base, reset;", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(found(c.css, five).size(), c.found ? 1u : 0u) << c.css;
  }
}

TEST(RemoveLayerOrderStatements, CutsStatementsAndKeepsEverythingElse) {
  std::vector<std::string_view> required = {"a"};
  // "@layer b;" stays because it lacks the required "a", and the newlines around the cut
  // statements stay too.
  EXPECT_EQ(remove_layer_order_statements("@layer a, b;\n.x{}\n@layer b;\n@layer a;", required), "\n.x{}\n@layer b;\n");
  EXPECT_EQ(remove_layer_order_statements(".x { color: red }", required), ".x { color: red }");
  EXPECT_EQ(remove_layer_order_statements("", {}), "");
}

TEST(RecipeSublayerStatements, PrettyAndMinified) {
  auto [recipes, slots] = recipe_sublayer_statements(kDefaultLayerNames, false);
  EXPECT_EQ(recipes, "@layer recipes { @layer base, slots, variants, compound_variants; }");
  EXPECT_EQ(slots, "@layer recipes.slots { @layer base, variants, compound_variants; }");
  EXPECT_VALID_CSS(recipes + "\n" + slots);
  auto [min_recipes, min_slots] = recipe_sublayer_statements(kDefaultLayerNames, true);
  EXPECT_EQ(min_recipes, "@layer recipes{@layer base, slots, variants, compound_variants;}");
  EXPECT_EQ(min_slots, "@layer recipes.slots{@layer base, variants, compound_variants;}");
  EXPECT_VALID_CSS(min_recipes + min_slots);
  // "y.b" lacks the prefix "x." and so does "x" itself; "x.b.c" loses only the prefix.
  std::vector<std::string> children = {"x.a", "y.b", "x.b.c", "x"};
  EXPECT_EQ(nested_layer_statement("x", children, false), "@layer x { @layer a, b.c; }");
}

std::vector<std::string> listed(const LayerTree& tree) {
  std::vector<std::string> out;
  std::vector<std::string_view> stack;
  list_layer_paths(tree, LayerTree::kRoot, stack, out);
  // Pushes and pops must balance, or a leftover segment would reach the caller's next walk.
  EXPECT_THAT(stack, IsEmpty());
  return out;
}

TEST(LayerTree, ListsSubLayersBeforeTheirParentsInInsertionOrder) {
  LayerTree tree;
  for (std::string_view name : {"reset", "base", "recipes.base", "recipes.slots", "recipes"}) {
    std::vector<std::string_view> names = {name};
    tree.insert_layer_path(names, true);
  }
  EXPECT_THAT(listed(tree), ElementsAre("reset", "base", "recipes.base", "recipes.slots", "recipes"));

  // The two names form one path, recipes.slots.x, whose last node now exists but is not listed
  // until it is declared.
  std::vector<std::string_view> split = {"recipes", "slots.x"};
  tree.insert_layer_path(split, false);
  std::vector<std::string_view> undeclared = {"reset"};
  tree.insert_layer_path(undeclared, false);  // a declared node stays declared
  std::vector<std::string_view> empty = {"", "."};
  tree.insert_layer_path(empty, true);  // no segments: nothing changes
  EXPECT_THAT(listed(tree), ElementsAre("reset", "base", "recipes.base", "recipes.slots", "recipes"));
  std::vector<std::string_view> nested = {"recipes", "slots.x"};
  tree.insert_layer_path(nested, true);
  // The new path comes ahead of its parent recipes.slots, although that parent was declared first.
  EXPECT_THAT(listed(tree),
              ElementsAre("reset", "base", "recipes.base", "recipes.slots.x", "recipes.slots", "recipes"));
}

// A recursive walk would need 200000 nested calls here. The last dot adds only an empty segment,
// so the joined path is one byte shorter than the input: 399999.
TEST(LayerTree, DeepPathsNeedNoRecursion) {
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += "a.";
  LayerTree tree;
  std::vector<std::string_view> names = {deep};
  tree.insert_layer_path(names, true);
  std::vector<std::string> out = listed(tree);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].size(), deep.size() - 1);
}

}  // namespace
}  // namespace korvo::stylesheet
