/*
 * Checks recipe calls, configured recipes and JSX elements that are evaluated from literals alone.
 * Most cases compile a small system from JSON, turn definition and props into literal values, and
 * compare the outcome as text through small flattening helpers, where a refusal appears as a
 * marker string. That lets one comparison cover both "these classes" and "cannot be told". Many
 * expectations pin the line between a pick that selects nothing, which is still an answer, and one
 * whose run-time value is unknown, which has to give up the whole call.
 */
#include "lib/system/inline_recipe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/shared/text.h"
#include "lib/system/test_support.h"

namespace korvo::system {
namespace {

using testing::alternatives;
using testing::compiled;
using ::testing::ElementsAre;
using testing::lit;

// Flattens the three outcomes into one string. Each slot ends in ";", so a slot without classes
// still shows, as in "root=;label=;".
std::string classes(const InlineRecipeResult& result) {
  if (const auto* c = std::get_if<InlineClasses>(&result)) return c->classes;
  // NotStatic has to be ruled out before the std::get below, which throws when the variant holds
  // another alternative.
  if (std::holds_alternative<NotStatic>(result)) return "<not static>";
  std::string out;
  for (const auto& [slot, text] : std::get<InlineSlotClasses>(result).slots) out += slot + "=" + text + ";";
  return out;
}

// The marker cannot be mistaken for a value, since JSON text would quote a string; an empty object
// dumps as "{}" and so stays distinct from an absent result.
std::string dump(const std::optional<literal::LiteralValue>& value) {
  return value ? literal::literal_to_json_value(*value).dump() : std::string("<absent>");
}

// The variant value "1" and the compound selection "1" are both texts, which lets a case pass the
// number 1 and the text "1" and see where the two comparisons differ.
const char* const kCva = R"~({"base": {"color": "red"},
  "variants": {"size": {"sm": {"padding": "1"}, "lg": {"padding": "4"}, "1": {"margin": "1"}}},
  "defaultVariants": {"size": "sm"},
  "compoundVariants": [{"size": "lg", "className": "btn-danger", "css": {"fontWeight": "bold"}},
                       {"size": "1", "css": {"zIndex": 1}}]})~";

TEST(InlineRecipe, CvaCalls) {
  const System system = compiled(R"~({"theme": {"breakpoints": {"md": "768px"}}})~");
  const literal::LiteralValue definition = lit(kCva);
  struct Case {
    std::string_view props;
    std::string_view classes;
  };
  // With no props the default "sm" gives padding_1. An unknown value such as "xl" does not fall
  // back to that default: it selects nothing and leaves the base alone. The number 1 finds the
  // variant named "1" and yields margin_1, but misses the compound, so z-index_1 appears for the
  // text "1" only.
  const Case cases[] = {
      {"{}", "color_red padding_1"},
      // A compound's style merges; its className plays no part.
      {R"~({"size": "lg"})~", "color_red font-weight_bold padding_4"},
      // Null stands for undefined too, which would select the default.
      {R"~({"size": null})~", "<not static>"},
      {R"~({"size": "xl"})~", "color_red"},
      // Variant values compare as texts, compound selections typed.
      {R"~({"size": 1})~", "color_red margin_1"},
      {R"~({"size": "1"})~", "color_red margin_1 z-index_1"},
      {R"~({"size": {"base": "lg"}})~", "<not static>"},
      {R"~({"size": ["sm"]})~", "<not static>"},
      {R"~("sm")~", "<not static>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(classes(inline_recipe_call(system, "cva", definition, lit(c.props))), c.classes) << c.props;
  }
  // The runtime reads a base under "base" only.
  EXPECT_EQ(classes(inline_recipe_call(system, "cva", lit(R"~({"color": "red"})~"), lit("{}"))), "<not static>");
  // An empty definition is a static call with no classes, which is a different answer from "not
  // static".
  EXPECT_EQ(classes(inline_recipe_call(system, "cva", lit("{}"), lit("{}"))), "");
  // This config defines no condition "foo", and the nested style under it makes the whole call not
  // static instead of being dropped.
  EXPECT_EQ(classes(inline_recipe_call(system, "cva", lit(R"~({"base": {"foo": {"color": "red"}}})~"), lit("{}"))),
            "<not static>");
}

TEST(InlineRecipe, LaterClassesOfOnePropertyWin) {
  // Separator, prefix and hash belong to the config, so each run compiles its own system. Props
  // are empty, and the compound entries used here name no variant, so all of them apply in list
  // order.
  const auto run = [](std::string_view config, std::string_view definition) {
    return classes(inline_recipe_call(compiled(config), "cva", lit(definition), lit("{}")));
  };
  const char* const plain = R"~({"conditions": {"hover": "&:hover"}})~";
  // Padding goes from "4 !important" to 2: the later entry wins even over an important value. The
  // hover color survives the blue one because it sits under another condition.
  EXPECT_EQ(run(plain, R"~({"base": {"color": "red", "_hover": {"color": "red"}},
    "compoundVariants": [{"css": {"color": "blue"}}, {"css": {"padding": "4 !important"}}, {"css": {"padding": 2}}]})~"),
            "color_blue padding_2 hover:color_red");
  // A bracketed selector acts as a condition key. The same selector in base and compound merges
  // into one class, and the class name keeps the selector with its brackets.
  EXPECT_EQ(run(plain, R"~({"base": {"[&:hover]": {"color": "red"}}, "compoundVariants": [
    {"css": {"[&:hover]": {"color": "blue"}}}]})~"),
            "[[&:hover]]:color_blue");
  // With "-" as separator, different properties no longer collide (with
  // or without utilities).
  EXPECT_EQ(
      run(R"~({"separator": "-", "utilities": {"m": {"property": "margin"}}})~",
          R"~({"base": {"borderColor": "red", "borderWidth": "2px"}, "compoundVariants": [{"css": {"borderWidth": "3px"}}]})~"),
      "border-color-red border-width-3px");
  EXPECT_EQ(run(R"~({"separator": "-"})~", R"~({"base": {"borderColor": "red", "borderWidth": "2px"},
    "compoundVariants": [{"css": {"borderWidth": "3px"}}]})~"),
            "border-color-red border-width-3px");
  // Nor do they under a prefix that holds the separator.
  EXPECT_EQ(run(R"~({"prefix": "ui"})~", R"~({"base": {"color": "red", "margin": 1}})~"), "ui-color_red ui-margin_1");
  EXPECT_EQ(run(R"~({"prefix": "ui", "separator": "-"})~", R"~({"base": {"color": "red", "margin": 1}})~"),
            "ui-color-red ui-margin-1");
  // The styles merge before they are named, hashed or not.
  EXPECT_EQ(
      run(R"~({"hash": true})~", R"~({"base": {"color": "red"}, "compoundVariants": [{"css": {"color": "blue"}}]})~"),
      to_hash("color_blue"));
}

TEST(InlineRecipe, SvaCalls) {
  const System system = compiled("{}");
  // A className gives every slot a class such as card__root even when the slot has no style.
  EXPECT_EQ(classes(inline_recipe_call(system, "sva", lit(R"~({"className": "card", "slots": ["root", "label"]})~"),
                                       lit("{}"))),
            "root=card__root;label=card__label;");
  // Without a className there is nothing to name, yet both slots are still listed, with empty
  // text.
  EXPECT_EQ(classes(inline_recipe_call(system, "sva", lit(R"~({"slots": ["root", "label"]})~"), lit("{}"))),
            "root=;label=;");
  // Slot variants nest as variant, value, slot. The default "sm" reaches only label, so root keeps
  // just its base color.
  EXPECT_EQ(classes(inline_recipe_call(system, "sva", lit(R"~({"slots": ["root", "label"], "base": {"root": {"color": "red"}},
    "variants": {"size": {"sm": {"label": {"margin": 1}}}}, "defaultVariants": {"size": "sm"}})~"),
                                       lit("{}"))),
            "root=color_red;label=margin_1;");
  // The runtime reads the slots from "slots" alone.
  EXPECT_EQ(classes(inline_recipe_call(system, "sva", lit(R"~({"base": {"root": {"color": "red"}}})~"), lit("{}"))),
            "<not static>");
  EXPECT_EQ(classes(inline_recipe_call(system, "sva", lit("3"), lit("{}"))), "<not static>");
}

TEST(InlineRecipe, ClassMaps) {
  const System system = compiled("{}");
  EXPECT_EQ(dump(inline_recipe_class_map(system, "cva", lit(R"~({"base": {"color": "red"}})~"), lit("{}"))),
            R"~({"color":"red"})~");
  // A base that is no object gives no map at all, not an empty one.
  EXPECT_EQ(dump(inline_recipe_class_map(system, "cva", lit(R"~({"base": "x"})~"), lit("{}"))), "<absent>");
  // "lg" replaces the default "sm", so padding is "4", and the compound adds fontWeight last. The
  // map keeps merge order, while the class text of the same call in CvaCalls puts font-weight
  // before padding.
  EXPECT_EQ(dump(inline_recipe_class_map(system, "cva", lit(kCva), lit(R"~({"size": "lg"})~"))),
            R"~({"color":"red","padding":"4","fontWeight":"bold"})~");
  // The class call refuses a definition without "slots", but the map takes its slots from the
  // base. The empty icon slot stays in the result as {}.
  EXPECT_EQ(dump(inline_recipe_class_map(system, "sva", lit(R"~({"base": {"root": {"color": "red"}, "icon": {}}})~"),
                                         lit("{}"))),
            R"~({"root":{"color":"red"},"icon":{}})~");
  // An empty object as the pick names no value, so the map is absent too.
  EXPECT_EQ(dump(inline_recipe_class_map(system, "cva", lit(kCva), lit(R"~({"size": {}})~"))), "<absent>");
}

// The text must start with its opening brace: two tests skip that one character with "+ 1" and put
// their own top-level keys in front of the rest. "bare" has neither base nor defaults, as a
// contrast to "button".
const char* const kConfigured = R"~({
  "conditions": {"hover": "&:hover"},
  "theme": {"breakpoints": {"md": "768px"},
    "recipes": {
      "button": {"base": {"color": "red"},
        "variants": {"size": {"sm": {"padding": 1}, "lg": {"padding": 4}}, "tone": {"x": {"margin": 1}}},
        "defaultVariants": {"size": "sm"},
        "compoundVariants": [{"size": "lg", "css": {"fontWeight": "bold"}}]},
      "bare": {"variants": {"tone": {"x": {"margin": 1}}}}
    },
    "slotRecipes": {"card": {"slots": ["root", "icon"], "base": {"root": {"color": "red"}},
      "variants": {"size": {"sm": {"root": {"padding": 1}}}},
      "compoundVariants": [{"size": "sm", "css": {"icon": {"margin": 1}}}]}}
  }
})~";

TEST(InlineRecipe, ConfiguredRecipesByName) {
  const System system = compiled(kConfigured);
  // A call without an argument is passed as no props together with has_props false; every other
  // call sets has_props to true.
  const auto by_name = [&](std::string_view name, std::optional<std::string_view> props) {
    auto result =
        inline_recipe_by_name(system, name, props ? std::optional(lit(*props)) : std::nullopt, props.has_value());
    if (!result) return std::string("<absent>");
    std::string out;
    for (const auto& c : *result) out += (out.empty() ? "" : " ") + c;
    return out;
  };
  EXPECT_EQ(by_name("button", std::nullopt), "button button--size_sm");
  // "lg" displaces the default "sm", so no size_sm class remains, and it meets the compound, whose
  // class spells out the selection as compound__size_lg.
  EXPECT_EQ(by_name("button", R"~({"size": "lg"})~"), "button button--size_lg button--compound__size_lg");
  // Here a pick under "base" counts as the plain value, though an inline cva call refuses it.
  // Under the breakpoint "md" the pick is conditional and the call is given up. Under the unknown
  // "foo" nothing is selected, not even the default, which leaves "button" alone.
  EXPECT_EQ(by_name("button", R"~({"size": {"base": "lg"}})~"), "button button--size_lg button--compound__size_lg");
  EXPECT_EQ(by_name("button", R"~({"size": {"md": "lg"}})~"), "<absent>");
  EXPECT_EQ(by_name("button", R"~({"size": {"foo": "lg"}})~"), "button");
  EXPECT_EQ(by_name("button", R"~("x")~"), "<absent>");
  EXPECT_EQ(by_name("nope", "{}"), "<absent>");
  // The recipe's own class is named without a base style too, as at run time.
  EXPECT_EQ(by_name("bare", "{}"), "bare");
  EXPECT_EQ(by_name("bare", R"~({"tone": "x"})~"), "bare bare--tone_x");
  // Undefined selects the default where null selects none: not known.
  EXPECT_EQ(by_name("button", R"~({"size": null})~"), "<absent>");
  // "tone" has no default in "bare", so null and undefined both select nothing and the answer is
  // known.
  EXPECT_EQ(by_name("bare", R"~({"tone": null})~"), "bare");
  // A size that may be either of two values is built by hand, because the JSON helper has no
  // notation for alternatives. Which class applies is unknown, so the call is refused.
  std::vector<literal::LiteralEntry> entries;
  entries.push_back({"size", alternatives({R"~("sm")~", R"~("lg")~"})});
  EXPECT_FALSE(inline_recipe_by_name(system, "button", literal::LiteralValue::object(std::move(entries)), true));

  // The hash covers the class name alone, and the prefix is put in front of the hash unhashed.
  const System prefixed = compiled(std::string(R"~({"prefix": "ui", "hash": true, )~") + (kConfigured + 1));
  EXPECT_THAT(*inline_recipe_by_name(prefixed, "button", std::nullopt, false),
              ElementsAre("ui-" + to_hash("button"), "ui-" + to_hash("button--size_sm")));
}

TEST(InlineRecipe, ConfiguredSlotRecipesByName) {
  const System system = compiled(kConfigured);
  auto result = inline_slot_recipe_by_name(system, "card", std::nullopt, false);
  ASSERT_TRUE(result);
  // Checked before the slots are indexed below.
  ASSERT_EQ(result->size(), 2u);
  EXPECT_EQ((*result)[0].first, "root");
  EXPECT_THAT((*result)[0].second, ElementsAre("card__root"));
  auto picked = inline_slot_recipe_by_name(system, "card", lit(R"~({"size": "sm"})~"), true);
  // The root slot gets no compound class, since the compound's css names only icon.
  EXPECT_THAT((*picked)[0].second, ElementsAre("card__root", "card__root--size_sm"));
  // Every slot gets the class of every picked value.
  EXPECT_THAT((*picked)[1].second, ElementsAre("card__icon", "card__icon--size_sm", "card__icon--compound__size_sm"));
  // "button" is a plain recipe, so looking it up as a slot recipe finds nothing. A pick under a
  // breakpoint is refused here just as it is for plain recipes.
  EXPECT_FALSE(inline_slot_recipe_by_name(system, "button", std::nullopt, false));
  EXPECT_FALSE(inline_slot_recipe_by_name(system, "card", lit(R"~({"size": {"md": "sm"}})~"), true));
}

TEST(InlineRecipe, JsxElements) {
  // The patterns go in at the top level of the config, ahead of the keys that follow the skipped
  // brace.
  const System system =
      compiled(std::string(R"~({"patterns": {"stack": {"defaultValues": {"display": "flex"}}},)~") + (kConfigured + 1));
  const auto element = [](std::string name, extractor::JsxKind kind, std::string_view props) {
    extractor::ExtractedJsx jsx;
    jsx.name = std::move(name);
    jsx.kind = kind;
    jsx.data = lit(props);
    return jsx;
  };
  EXPECT_EQ(
      inline_jsx_style_element(system, element("Box", extractor::JsxKind::Component, R"~({"color": "red"})~"), nullptr),
      (std::vector<std::string>{"color_red"}));
  // No props means no style, reported as none and not as an empty list.
  EXPECT_EQ(inline_jsx_style_element(system, element("Box", extractor::JsxKind::Factory, "{}"), nullptr), std::nullopt);
  // The element name "Stack" leads to the pattern "stack", whose default display joins the given
  // gap.
  EXPECT_EQ(inline_jsx_style_element(system, element("Stack", extractor::JsxKind::Pattern, R"~({"gap": 2})~"), nullptr),
            (std::vector<std::string>{"display_flex", "gap_2"}));
  // Undefined would take the default "flex" where null would not, so a null on a prop with a
  // default cannot be settled.
  EXPECT_EQ(inline_jsx_style_element(system, element("Stack", extractor::JsxKind::Pattern, R"~({"display": null})~"),
                                     nullptr),
            std::nullopt);
  EXPECT_EQ(encode_pattern_call(system, "stack", lit(R"~({"display": null})~"), nullptr), std::nullopt);
  // "gap" has no default, so its null simply adds no class and the call stays static.
  EXPECT_EQ(encode_pattern_call(system, "stack", lit(R"~({"gap": null})~"), nullptr),
            (std::vector<std::string>{"display_flex"}));
  // The props are split: size is a variant of the button recipe and yields recipe classes, while
  // margin is not and becomes a class of its own, placed after them.
  EXPECT_EQ(inline_jsx_style_element(
                system, element("Button", extractor::JsxKind::Recipe, R"~({"size": "lg", "margin": 2})~"), nullptr),
            (std::vector<std::string>{"button", "button--size_lg", "button--compound__size_lg", "margin_2"}));
  // Without a matching recipe the element is refused, whatever props it carries.
  EXPECT_EQ(inline_jsx_style_element(system, element("Nothing", extractor::JsxKind::Recipe, R"~({"a": 1})~"), nullptr),
            std::nullopt);
}

TEST(InlineRecipe, StripVariantProps) {
  const System system = compiled(kConfigured);
  const std::vector<std::string_view> names = {"button"};
  EXPECT_EQ(dump(strip_variant_props(system.recipe_index, names, lit(R"~({"size": "sm", "color": "red"})~"))),
            R"~({"color":"red"})~");
  // When every prop was a variant the result is none, not an empty object.
  EXPECT_EQ(dump(strip_variant_props(system.recipe_index, names, lit(R"~({"size": "sm"})~"))), "<absent>");
  EXPECT_EQ(dump(strip_variant_props(system.recipe_index, names, lit("3"))), "<absent>");
  // Each alternative is stripped on its own. The first loses its only prop and is dropped; the
  // second keeps p.
  auto stripped = strip_variant_props(system.recipe_index, names,
                                      alternatives({R"~({"size": "sm"})~", R"~({"tone": "x", "p": 1})~"}));
  // The value stays conditional even with a single branch left.
  ASSERT_TRUE(stripped && stripped->is_conditional());
  ASSERT_EQ(stripped->branches().size(), 1u);
  EXPECT_EQ(dump(stripped->branches()[0]), R"~({"p":1})~");
}

TEST(InlineRecipe, StaticVariantProps) {
  // A literal fills either the text or the raw source, and that is how the text "2" would differ
  // from the number 2.
  auto property = [](std::string key, std::optional<std::string> text, std::optional<std::string> raw) {
    CallArgumentProperty p;
    p.key = std::move(key);
    p.has_value = true;
    p.string_value = std::move(text);
    p.raw = std::move(raw);
    return p;
  };
  // A call without arguments has known, empty props.
  EXPECT_EQ(dump(static_variant_props({})), "{}");
  // The repeated "size" takes the later value "lg" but keeps its first position. The raw text
  // -1.5e2 is read as a number and comes out as -150.
  CallArgument argument{true,
                        true,
                        {property("size", "sm", std::nullopt), property("pill", std::nullopt, "true"),
                         property("level", std::nullopt, "2"), property("size", "lg", std::nullopt),
                         property("off", std::nullopt, "false"), property("f", std::nullopt, "-1.5e2")}};
  const std::vector<CallArgument> one = {argument};
  EXPECT_EQ(dump(static_variant_props(one)), R"~({"size":"lg","pill":true,"level":2,"off":false,"f":-150})~");
  const std::vector<CallArgument> two = {argument, argument};
  EXPECT_EQ(dump(static_variant_props(two)), "<absent>");
  // A hexadecimal number is refused, although decimal and exponent forms are read.
  const std::vector<CallArgument> hex = {CallArgument{true, true, {property("level", std::nullopt, "0x10")}}};
  EXPECT_EQ(dump(static_variant_props(hex)), "<absent>");
  CallArgumentProperty spread = property("x", "a", std::nullopt);
  // The flag alone is enough to refuse the call, even though this property has a key and a text.
  spread.flag = true;
  const std::vector<CallArgument> flagged = {CallArgument{true, true, {spread}}};
  EXPECT_EQ(dump(static_variant_props(flagged)), "<absent>");
  const std::vector<CallArgument> not_object = {CallArgument{true, false, {}}};
  EXPECT_EQ(dump(static_variant_props(not_object)), "<absent>");
}

TEST(InlineRecipe, LooksLikeRecipe) {
  // One of the keys suffices, even with an empty value or beside an ordinary style property. A
  // list that holds the word "base" has no such key.
  EXPECT_TRUE(looks_like_recipe(lit(R"~({"variants": {}})~")));
  EXPECT_TRUE(looks_like_recipe(lit(R"~({"color": "red", "compoundVariants": []})~")));
  EXPECT_FALSE(looks_like_recipe(lit(R"~({"color": "red"})~")));
  EXPECT_FALSE(looks_like_recipe(lit(R"~(["base"])~")));
}

}  // namespace
}  // namespace korvo::system
