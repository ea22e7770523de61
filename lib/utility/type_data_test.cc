/*
 * Checks the type data built from small JSON configurations, from the values a utility declares to
 * the final type names. Most tests run the whole of utility_type_data and read its maps with at(),
 * so a missing entry throws and fails the test. The tie test builds its tokens and entry by hand
 * and calls the single-utility function directly. The helper alternatives turns a value type into
 * short strings, which lets the tests compare content and order together.
 */
#include "lib/utility/type_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/utility/test_support.h"

namespace korvo::utility {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::registry_from_json;

// The alternatives as "kind:text" items.
std::vector<std::string> alternatives(const ValueType& type) {
  // Both tables are indexed by enum value and must follow the order of the enumerators; a new kind
  // or primitive needs an entry here.
  static constexpr const char* kKinds[] = {"tokens", "property", "literal", "primitive", "cssvars", "any"};
  static constexpr const char* kPrimitives[] = {"string", "number", "boolean"};
  std::vector<std::string> out;
  for (const TypeAlternative& a : type.alternatives) {
    std::string s = kKinds[static_cast<int>(a.kind)];
    // A primitive carries its meaning in its own field and has an empty text, so it needs a branch
    // of its own. Kinds without text, such as cssvars, print as the bare kind.
    if (a.kind == TypeAlternativeKind::Primitive) {
      s += std::string(":") + kPrimitives[static_cast<int>(a.primitive)];
    } else if (!a.text.empty()) {
      s += ":" + a.text;
    }
    out.push_back(s);
  }
  return out;
}

// This is one member of a JSON object without the outer braces; the tests add those and the
// utilities. The two categories have the same keys and values, so only the category name tells
// them apart.
constexpr std::string_view kSpacing = R"("theme": {"tokens": {
  "spacing": {"1": {"value": "4px"}, "2": {"value": "8px"}},
  "sizes": {"1": {"value": "4px"}, "2": {"value": "8px"}}
}})";

// count has no property and so lists no property alternative, while opacity does. In tint the type
// color is not a known primitive, so the word type itself becomes an accepted value. plain
// declares nothing and therefore admits strings and numbers.
TEST(UtilityTypeData, PrimitiveDeclarationsAndPropertyValues) {
  const UtilityTypeData data = utility_type_data(registry_from_json(R"({"utilities": {
    "count": {"values": {"type": "number"}},
    "opacity": {"property": "opacity", "values": {"type": "number"}},
    "tint": {"values": {"type": "color"}},
    "plain": {}
  }})"));
  const PropertyTypeInfo& count = data.property_types.at("count");
  EXPECT_EQ(count.value_kind, ValueKind::Number);
  EXPECT_THAT(count.values, IsEmpty());
  EXPECT_EQ(count.type_name, "CountValue");
  EXPECT_THAT(alternatives(data.value_types.at("CountValue")), ElementsAre("primitive:number", "cssvars", "any"));
  EXPECT_THAT(alternatives(data.value_types.at("OpacityValue")),
              ElementsAre("property:opacity", "primitive:number", "cssvars", "any"));
  const PropertyTypeInfo& tint = data.property_types.at("tint");
  EXPECT_EQ(tint.value_kind, ValueKind::List);
  EXPECT_THAT(tint.values, ElementsAre("type"));
  EXPECT_THAT(alternatives(data.value_types.at("TintValue")), ElementsAre("literal:type", "cssvars", "any"));
  EXPECT_THAT(alternatives(data.value_types.at("PlainValue")),
              ElementsAre("primitive:string", "primitive:number", "cssvars", "any"));
}

TEST(UtilityTypeData, TokenCategories) {
  const UtilityTypeData data = utility_type_data(registry_from_json(std::string("{") + std::string(kSpacing) +
                                                                    R"(, "utilities": {
    "gap": {"values": "spacing"},
    "color": {"values": "colors"},
    "brand": {"values": "brandTokens"}
  }})"));
  const PropertyTypeInfo& gap = data.property_types.at("gap");
  EXPECT_EQ(gap.token_category, "spacing");
  EXPECT_EQ(gap.type_name, "SpacingValue");
  EXPECT_THAT(alternatives(data.value_types.at("SpacingValue")), ElementsAre("tokens:spacing", "cssvars", "any"));
  // A known category without tokens names none.
  EXPECT_EQ(data.property_types.at("color").token_category, std::nullopt);
  // The type is named after the category the utility asks for, yet with no colour tokens and no
  // values it is left with the open primitives.
  EXPECT_THAT(alternatives(data.value_types.at("ColorsValue")),
              ElementsAre("primitive:string", "primitive:number", "cssvars", "any"));
  // A custom category is always named.
  EXPECT_EQ(data.property_types.at("brand").token_category, "brandTokens");
}

TEST(UtilityTypeData, StaticMapsThatRepeatACategoryReferToIt) {
  const std::string theme = std::string("{") + std::string(R"("theme": {"tokens": {
    "spacing": {"1": {"value": "4px"}, "2": {"value": "8px"}, "3": {"value": "12px"}}
  }})");
  // The spacing tokens and their negatives, with their CSS texts.
  const std::string spacing_values =
      R"j("1": "var(--spacing-1)", "2": "var(--spacing-2)", "3": "var(--spacing-3)",
         "-1": "calc(var(--spacing-1) * -1)", "-2": "calc(var(--spacing-2) * -1)",
         "-3": "calc(var(--spacing-3) * -1)")j";
  // The raw strings need the j delimiter because the CSS texts contain a parenthesis followed by a
  // quote, which would end a plain raw string early.
  const UtilityTypeData data = utility_type_data(registry_from_json(theme + R"j(, "utilities": {
    "inset": {"values": {)j" + spacing_values + R"j(, "auto": "auto"}},
    "top": {"values": {)j" + spacing_values + R"j(, "fit": "fit"}},
    "left": {"values": {"1": "var(--spacing-1)"}}
  }})j"));
  const PropertyTypeInfo& inset = data.property_types.at("inset");
  EXPECT_EQ(inset.token_category, "spacing");
  // All six spacing names, negatives included, are covered by the category, so auto alone is left.
  // Spacing accepts auto, which is why the utility can share SpacingValue.
  EXPECT_THAT(inset.values, ElementsAre("auto"));
  EXPECT_EQ(inset.type_name, "SpacingValue");
  EXPECT_THAT(alternatives(data.value_types.at("SpacingValue")),
              ElementsAre("tokens:spacing", "literal:auto", "cssvars", "any"));

  const PropertyTypeInfo& top = data.property_types.at("top");
  EXPECT_EQ(top.token_category, "spacing");
  // fit is not a value that spacing accepts, so top gets a type of its own. It still refers to the
  // category for the covered names.
  EXPECT_THAT(top.values, ElementsAre("fit"));
  EXPECT_EQ(top.type_name, "TopValue");

  // Not every token repeated: no category.
  const PropertyTypeInfo& left = data.property_types.at("left");
  // Just one of the spacing names is present, so the category is not covered and the value stays a
  // literal.
  EXPECT_EQ(left.token_category, std::nullopt);
  EXPECT_THAT(left.values, ElementsAre("1"));
}

TEST(UtilityTypeData, TiedCategoriesNameNone) {
  // Two categories whose tokens have the same names and CSS texts.
  std::vector<tokens::DesignToken> list;
  for (const char* path : {"sizes.a", "radii.a"}) {
    tokens::DesignToken t;
    // Both category names are five characters long, which is what this cut relies on; a path with
    // another category length needs a different one.
    t.category = tokens::parse_token_category(std::string_view(path).substr(0, 5));
    t.path = path;
    t.value = "1px";
    // The same CSS text for both tokens lets the single value of the entry cover both categories,
    // each with a count of 1. That is the tie under test.
    t.var_ref = "var(--x)";
    list.push_back(std::move(t));
  }
  const tokens::DesignTokenDictionary d = tokens::assemble_token_dictionary(std::move(list), tokens::ColorPalettes{});
  UtilityEntry entry;
  entry.property = "both";
  entry.values.insert_or_assign("a", literal::LiteralValue::string("var(--x)"));
  const PropertyTypeInfo info = utility_property_type("both", entry, &d);
  EXPECT_EQ(info.token_category, std::nullopt);
  EXPECT_THAT(info.values, ElementsAre("a"));
  // With no category chosen, the name comes from the property of the entry.
  EXPECT_EQ(info.type_name, "BothValue");

  CoveredTokenCategory a{tokens::TokenCategoryId::kSizes, 2}, b{tokens::TokenCategoryId::kRadii, 2},
      c{tokens::TokenCategoryId::kColors, 3};
  // Three tokens beat two even though the names would not decide it that way in every case; the
  // next line has equal counts and falls back to the names.
  EXPECT_TRUE(token_category_priority_cmp(c, a) < 0);
  EXPECT_TRUE(token_category_priority_cmp(b, a) < 0);  // radii before sizes
  EXPECT_TRUE(token_category_priority_cmp(a, a) == 0);
}

// a is handled before b and has no mapped property, so the shared SpacingValue has no property
// alternative. The paddingBottom of b survives only in its own record, and the order in the JSON
// plays no part.
TEST(UtilityTypeData, TheFirstUtilityInNameOrderDefinesASharedType) {
  const UtilityTypeData data = utility_type_data(registry_from_json(std::string("{") + std::string(kSpacing) +
                                                                    R"(, "utilities": {
    "b": {"values": "spacing", "property": "paddingBottom"},
    "a": {"values": "spacing"}
  }})"));
  EXPECT_THAT(alternatives(data.value_types.at("SpacingValue")), ElementsAre("tokens:spacing", "cssvars", "any"));
  EXPECT_EQ(data.property_types.at("b").type_name, "SpacingValue");
  EXPECT_EQ(data.property_types.at("b").mapped_property, "paddingBottom");
}

// By the pattern of count and CountValue this would be TokenValue; the expected name shows that
// this one is not handed out to a utility.
TEST(UtilityTypeData, ClashingTypeNamesAreRenamed) {
  const UtilityTypeData data = utility_type_data(registry_from_json(R"({"utilities": {"token": {}}})"));
  EXPECT_EQ(data.property_types.at("token").type_name, "TokenUtilityValue");
}

TEST(UtilityTypeData, KeysAlikeAfterCaseConversionTakeTypesOfTheirOwn) {
  // The later key in byte order takes its name from its own key, whatever
  // order the utilities come in; one key keeps one type.
  const UtilityTypeData data = utility_type_data(registry_from_json(R"({"utilities": {
    "a": {"property": "myUtil", "values": ["yours"]},
    "b": {"property": "my-util", "values": ["mine"]},
    "c": {"property": "my-util", "values": ["also"]},
    "x1": {"values": ["one"]},
    "x-1": {"values": ["other"]}
  }})"));
  // b and c have the same property and so the same key and type. The literal is mine and not also,
  // because b comes first and defines the type.
  EXPECT_EQ(data.property_types.at("b").type_name, "MyUtilValue");
  EXPECT_EQ(data.property_types.at("c").type_name, "MyUtilValue");
  const std::string& renamed = data.property_types.at("a").type_name;
  // Only the difference is checked here; the exact form of a second name is fixed by X1Value2
  // below.
  EXPECT_NE(renamed, "MyUtilValue");
  EXPECT_THAT(alternatives(data.value_types.at("MyUtilValue")),
              ElementsAre("property:my-util", "literal:mine", "cssvars", "any"));
  EXPECT_THAT(alternatives(data.value_types.at(renamed)),
              ElementsAre("property:myUtil", "literal:yours", "cssvars", "any"));
  // '-' sorts before '1', so x-1 claims the plain name and x1 gets the numbered one, although x1
  // is listed first.
  EXPECT_EQ(data.property_types.at("x-1").type_name, "X1Value");
  EXPECT_EQ(data.property_types.at("x1").type_name, "X1Value2");
  EXPECT_THAT(alternatives(data.value_types.at("X1Value2")), ElementsAre("literal:one", "cssvars", "any"));
}

TEST(UtilityTypeData, ShorthandsClassNamesAndDeprecations) {
  const char* utilities = R"("utilities": {
    "backgroundColor": {"shorthand": "bg", "deprecated": true},
    "padding": {"shorthand": ["p"], "className": "pd", "property": "padding"},
    "marginTop": {}
  })";
  const UtilityTypeData on = utility_type_data(registry_from_json(std::string("{") + utilities + "}"));
  // The shorthand serves as the class name when there is no className. An explicit className wins
  // over it, as for padding, and with neither the utility name is hyphenated.
  EXPECT_EQ(on.class_names.at("backgroundColor"), "bg");
  EXPECT_EQ(on.class_names.at("padding"), "pd");
  EXPECT_EQ(on.class_names.at("marginTop"), "margin-top");
  EXPECT_THAT(on.shorthands, ElementsAre(std::pair<const std::string, std::string>("bg", "backgroundColor"),
                                         std::pair<const std::string, std::string>("p", "padding")));
  const PropertyTypeInfo& bg = on.property_types.at("bg");
  EXPECT_EQ(bg.name, "bg");
  // The shorthand has a record under its own name but shares the value type of its utility.
  EXPECT_EQ(bg.type_name, "BackgroundColorValue");
  EXPECT_EQ(on.property_types.at("p").type_name, "PaddingValue");
  // The configuration marks one utility as deprecated, and its shorthand counts as well, which
  // makes two.
  ASSERT_EQ(on.deprecated.size(), 2u);
  EXPECT_EQ(on.deprecated.at("bg"), config::Deprecated(true));
  EXPECT_TRUE(on.deprecated.contains("backgroundColor"));

  const UtilityTypeData off =
      utility_type_data(registry_from_json(std::string("{") + utilities + R"(, "shorthands": false})"));
  // Turning shorthands off empties the map and removes their property types, but the deprecated
  // names still include bg.
  EXPECT_THAT(off.shorthands, IsEmpty());
  EXPECT_FALSE(off.property_types.contains("bg"));
  EXPECT_TRUE(off.deprecated.contains("bg"));
}

// The utility here comes from the theme's text styles, not from a utilities section. Its values
// are the style names in byte order, although the JSON lists b first.
TEST(UtilityTypeData, CompositionShorthandlessGeneratedUtilities) {
  const UtilityTypeData data = utility_type_data(
      registry_from_json(R"({"theme": {"textStyles": {"b": {"value": {"x": 1}}, "a": {"value": {}}}}})"));
  const PropertyTypeInfo& text = data.property_types.at("textStyle");
  EXPECT_THAT(text.values, ElementsAre("a", "b"));
  EXPECT_EQ(text.property, std::nullopt);
  EXPECT_EQ(text.type_name, "TextStyleValue");
  // Hyphenation would give text-style, so this name must come from the class name of the entry
  // itself.
  EXPECT_EQ(data.class_names.at("textStyle"), "textStyle");
  EXPECT_THAT(alternatives(data.value_types.at("TextStyleValue")),
              ElementsAre("literal:a", "literal:b", "cssvars", "any"));
}

}  // namespace
}  // namespace korvo::utility
