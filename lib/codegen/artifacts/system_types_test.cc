/*
 * Pins the generated type text by searching it for exact fragments, newlines and indentation
 * included, so a change in spacing fails here as much as a change in meaning. The fixture owns a
 * small set of utilities, conditions and breakpoints and lends them to the generator for each
 * call. The tests vary the flags, the style-prop mode or the fixture's lists and compare the text
 * that comes back. The property table is checked apart from the fixture, since it takes no input.
 */
#include "lib/codegen/artifacts/system_types.h"

#include <gtest/gtest.h>

namespace korvo::codegen {
namespace {

using utility::PropertyTypeInfo;
using utility::TypeAlternativeKind;

// Small input with one utility per case: color takes any string, bg maps to another property and
// has a token category, my-thing has no row in the property table, and container collides with a
// fixed member.
struct Fixture {
  utility::UtilityTypeData data;
  std::vector<std::string> conditions = {"_hover", "base", "md"};
  std::vector<std::string> breakpoints = {"base", "md"};
  std::vector<std::string> containers;

  Fixture() {
    add("color", "ColorValue");  // plain
    add("bg", "BgValue", "backgroundColor", "colors");
    add("my-thing", "MyThingValue");
    add("container", "ContainerValue");
    data.value_types["BgValue"] = {"BgValue", {{TypeAlternativeKind::CategoryTokens, "colors"}}};
    data.value_types["ColorValue"] = {"ColorValue", {{TypeAlternativeKind::AnyString, ""}}};
    data.value_types["MyThingValue"] = {"MyThingValue", {{TypeAlternativeKind::AnyString, ""}}};
  }
  // The name is copied into the entry first and moved only as the map key, so both hold the full
  // text.
  void add(std::string name, std::string type_name, std::optional<std::string> property = {},
           std::optional<std::string> token_category = {}) {
    PropertyTypeInfo e;
    e.name = name;
    e.type_name = std::move(type_name);
    e.property = std::move(property);
    e.token_category = std::move(token_category);
    data.property_types.emplace(std::move(name), std::move(e));
  }
  std::string body(ValueTypeFlags flags = {}, config::JsxStyleProps jsx = config::JsxStyleProps::kAll) const {
    // The braces follow the field order of SystemTypesInput, with {} standing for keyframes. The
    // struct holds a pointer and spans into this fixture, so it must not outlive it; the returned
    // string owns its text.
    return system_types_body({&data, conditions, breakpoints, containers, {}, flags, jsx});
  }
};

// A miss is recorded without stopping the test and returns npos, the largest size_t, so a later
// order check may still pass; the recorded failure is what counts then.
size_t position_of(const std::string& text, std::string_view needle) {
  const size_t at = text.find(needle);
  EXPECT_NE(at, std::string::npos) << needle;
  return at;
}

TEST(SystemTypes, MembersOfSystemProperties) {
  const Fixture f;
  const std::string off = f.body();
  // A plain utility with a table row gives way to the row's type.
  EXPECT_NE(off.find("\n  color?: ConditionalValue<PropertyValueMap[\"color\"]>\n"), std::string::npos);
  EXPECT_EQ(off.find("export type ColorValue ="), std::string::npos);  // its alias is unused
  // The row is chosen by the mapped property, so bg refers to backgroundColor while keeping its
  // own alias for the colors tokens.
  EXPECT_NE(off.find("\n  bg?: ConditionalValue<BgValue | PropertyValueMap[\"backgroundColor\"]>\n"),
            std::string::npos);
  // The hyphen forces a quoted key, and with no table row to refer to, the alias is widened by
  // CssAny.
  EXPECT_NE(off.find("\n  \"my-thing\"?: ConditionalValue<MyThingValue | CssAny>\n"), std::string::npos);
  // The fixed container members win over entries of those names.
  EXPECT_NE(off.find("\n  container?: ConditionalValue<CssContainer>\n"), std::string::npos);
  EXPECT_NE(off.find("\n  containerName?: ConditionalValue<ContainerName>\n"), std::string::npos);
  // A known property without a row and without an entry.
  EXPECT_NE(off.find("\n  animationComposition?: ConditionalValue<CssAny>\n"), std::string::npos);
  // Known properties first in table order, then the others in byte order.
  EXPECT_LT(position_of(off, "\n  zoom?:"), position_of(off, "\n  bg?:"));
  EXPECT_LT(position_of(off, "\n  bg?:"), position_of(off, "\n  \"my-thing\"?:"));

  // With the second flag on, color keeps its own alias instead of the row, so the alias has to be
  // declared again.
  const std::string values = f.body({false, true});
  EXPECT_NE(values.find("\n  color?: ConditionalValue<ColorValue>\n"), std::string::npos);
  EXPECT_NE(values.find("export type ColorValue = "), std::string::npos);
}

TEST(SystemTypes, ConditionsBreakpointsAndContainers) {
  Fixture f;
  std::string text = f.body();
  EXPECT_NE(text.find("interface LocalConditions {\n  \"_hover\": string\n  \"base\": string\n  \"md\": string\n}"),
            std::string::npos);
  EXPECT_NE(text.find("interface LocalBreakpoints {\n  \"base\": string\n  \"md\": string\n}"), std::string::npos);
  EXPECT_NE(text.find("export type ContainerName = Registered<\"ContainerName\", AnyString>\n"), std::string::npos);
  EXPECT_NE(text.find("  | Array<T | null | undefined>\n"), std::string::npos);
  EXPECT_NE(text.find("export type WithEscapeHatch<T> = T | `[${string}]`\n"), std::string::npos);

  f.containers = {"sidebar", "main"};
  // Each body call builds its spans afresh, so changing the lists between calls is enough.
  f.conditions.clear();
  text = f.body({true, false});
  // An empty list still leaves the break after the opening brace and the one before the closing
  // brace, hence the blank line.
  EXPECT_NE(text.find("interface LocalConditions {\n\n}"), std::string::npos);
  EXPECT_NE(text.find("Registered<\"ContainerName\", \"sidebar\" | \"main\" | AnyString>"), std::string::npos);
  // The first flag drops undefined from the array form, which the default text above accepts.
  EXPECT_NE(text.find("  | Array<T | null>\n"), std::string::npos);
  EXPECT_NE(text.find("type ImportantMark = \"!\" | \"!important\""), std::string::npos);

  // strictPropertyValues alone already takes the long escape hatch.
  EXPECT_NE(f.body({false, true}).find("type WithImportant<T>"), std::string::npos);
}

TEST(SystemTypes, JsxStylePropsModes) {
  const Fixture f;
  const std::string all = f.body();
  EXPECT_NE(all.find("export type JsxStyleProps = SystemStyleObject & WithCss\n"), std::string::npos);
  EXPECT_NE(all.find("= Assign<WithHTMLProps<T>, P>"), std::string::npos);
  // The minimal and none modes differ in JsxStyleProps but share the Omit merge; Assign belongs to
  // the mode that takes all style props.
  const std::string minimal = f.body({}, config::JsxStyleProps::kMinimal);
  EXPECT_NE(minimal.find("export type JsxStyleProps = WithCss\n"), std::string::npos);
  EXPECT_NE(minimal.find("= Omit<T, keyof P> & P"), std::string::npos);
  const std::string none = f.body({}, config::JsxStyleProps::kNone);
  EXPECT_NE(none.find("export type JsxStyleProps = {}\n"), std::string::npos);
  // Using ends_with also pins this declaration as the last one, with no newline after it.
  EXPECT_TRUE(none.ends_with("= Omit<T, keyof P> & P"));
}

TEST(SystemTypes, PropertyValueMapSharesEqualKeywordLists) {
  const std::string map = property_value_map_type();
  const std::pair<std::string_view, std::string_view> shared[] = {
      {"breakBefore", "breakAfter"},
      {"placeContent", "alignContent"},
      {"placeItems", "alignItems"},
      {"placeSelf", "alignSelf"},
      {"pageBreakBefore", "pageBreakAfter"},
      {"listStyleType", "listStyleImage"},
      {"cornerTopShape", "cornerBlockEndShape"},
  };
  // For the first pair the needle is a breakBefore member whose type is
  // PropertyValueMap["breakAfter"]: the row points at the one that spells the list out.
  for (const auto& [row, first] : shared) {
    EXPECT_NE(map.find("\n  " + std::string(row) + ": PropertyValueMap[\"" + std::string(first) + "\"]\n"),
              std::string::npos)
        << row;
  }
  size_t references = 0;
  for (size_t at = map.find(": PropertyValueMap["); at != std::string::npos;
       at = map.find(": PropertyValueMap[", at + 1)) {
    ++references;
  }
  // Seven of these are the pairs above, so a table change that adds or removes an equal list
  // elsewhere shows up here.
  EXPECT_EQ(references, 22u);
  EXPECT_NE(map.find("\n  position: CssGlobals | \"-webkit-sticky\" | \"absolute\" | \"fixed\" | \"relative\" | "
                     "\"static\" | \"sticky\"\n"),
            std::string::npos);
  // The (string & {}) member accepts any string while editors still suggest the keywords, which a
  // plain string would absorb.
  EXPECT_NE(map.find("\n  textOverflow: CssGlobals | \"clip\" | \"ellipsis\" | (string & {})\n"), std::string::npos);
  EXPECT_NE(map.find("\n  borderStyle: CssLineStyleOpen\n"), std::string::npos);
  EXPECT_NE(map.find("\n  borderTopStyle: CssLineStyle\n"), std::string::npos);
  EXPECT_NE(map.find("\n  zIndex: CssZIndex\n  zoom: CssNumeric\n}"), std::string::npos);
  // One line break precedes each member and one the closing brace, so 287 breaks stand for 286
  // table rows.
  EXPECT_EQ(std::count(map.begin(), map.end(), '\n'), 287);
}

TEST(SystemTypes, FixedValueTypesInOrder) {
  const std::string text = Fixture().body();
  const std::string_view order[] = {"export type CssGlobals = ",
                                    "export type CssNamedColor = \"aliceblue\" | ",
                                    "export type CssSystemColor = \"AccentColor\"",
                                    "export type CssAny = ",
                                    "export type PropertyValueMap = {",
                                    "interface LocalSystemProperties {",
                                    "export interface GlobalFontface {",
                                    "interface WithCss {"};
  // The comparison is strict, so even the first needle must lie past offset 0.
  size_t last = 0;
  for (std::string_view needle : order) {
    const size_t at = position_of(text, needle);
    EXPECT_GT(at, last) << needle;
    last = at;
  }
  EXPECT_NE(text.find("\"yellowgreen\"\n"), std::string::npos);
  EXPECT_NE(text.find("| \"gray\" | \"green\" | \"greenyellow\" | \"grey\" |"), std::string::npos);
}

}  // namespace
}  // namespace korvo::codegen
