/*
 * Feeds short TSX sources to extract and checks which elements come back as style usages, and with
 * what name, alias, category, kind and static data. Many tests put kImports in front of a snippet,
 * call usages_of and compare the text that describe builds, so a lost usage, a changed prop and a
 * wrong order all show up as a string difference. Tests that look at spans, attributes or
 * evaluated values call extract themselves with kDebug, kVerbose or empty options. Written JSX and
 * compiled runtime calls enter through the same function and land in the same jsx list, in source
 * order.
 */
#include "lib/extractor/style_tree.h"

#include <gtest/gtest.h>

#include "lib/extractor/test_support.h"

namespace korvo::extractor {
namespace {

using namespace testing;

// Needs design_system_config(true) to leave config.jsx set, since the names set is reached through
// it without a check. Button has to be entered in all four places: its name, its kind, its element
// name and its own props. The tables below rely on variant being accepted on Button while onClick
// is not.
ExtractorConfig jsx_config() {
  ExtractorConfig config = design_system_config(true);
  config.jsx_matchers.style_prop_names = {"color", "margin"};
  // A recipe's JSX name with its variant as an own prop.
  config.jsx->names->insert("Button");
  config.jsx_kinds["Button"] = JsxKind::Recipe;
  config.jsx_matchers.element_names.insert("Button");
  config.jsx_matchers.element_props["Button"] = {"variant"};
  return config;
}

// name/alias/category/kind/from_binding and the data as JSON, one line per usage.
std::string describe(const std::vector<ExtractedJsx>& usages) {
  // Every usage ends in a newline, so an expected empty string means no usage at all, while a line
  // ending in {} means a usage that was found but has no static style prop.
  std::string out;
  for (const ExtractedJsx& u : usages) {
    out += u.name + "/" + u.alias + "/" + std::string(match_category_name(u.category)) + "/" +
           std::string(jsx_kind_name(u.kind)) + (u.from_binding ? "/bound " : "/local ") +
           literal::literal_to_json_value(u.data).dump() + "\n";
  }
  return out;
}

// The default argument is evaluated on each call, so a call without a config gets a newly built
// one. The .tsx name matters because the sources mix type syntax with JSX.
std::string usages_of(std::string_view source, const ExtractorConfig& config = jsx_config()) {
  return describe(extract(source, "a.tsx", config, kDebug).jsx);
}

// Box and Stack are plain names, s is a renamed factory, and p and P are namespaces that differ
// only in case, so a snippet can test each way of reaching an import. The text ends in a newline,
// which lets a snippet simply be appended.
constexpr std::string_view kImports =
    "import { Box, styled, Stack } from 'doduda-vezovi/jsx';\n"
    "import { styled as s } from 'doduda-vezovi/jsx';\n"
    "import * as p from 'doduda-vezovi/jsx';\n"
    "import * as P from 'doduda-vezovi/jsx';\n"
    "import { Button } from 'doduda-vezovi/jsx';\n"
    "import X from 'doduda-vezovi/jsx';\n";

// An imported component counts even without style props, as <Box hidden/> shows with {}, whereas
// an unknown capitalised one needs at least one: <Foo color='red'/> counts and <Foo title='x'/>
// does not. Of two equal props the last wins, and runs of spaces in a value collapse to one. The
// name is the resolved one and the alias is what the source wrote first, so <s.div/> gives
// styled.div/s.
TEST(JsxUsage, ElementsAndTheirStyleProps) {
  struct Case {
    const char* jsx;
    const char* expected;
  } cases[] = {
      {"<Box color='red  blue' onClick={f}/>", "Box/Box/jsx/component/bound {\"color\":\"red blue\"}\n"},
      {"<Box color='red' color='blue'/>", "Box/Box/jsx/component/bound {\"color\":\"blue\"}\n"},
      {"<Box hidden/>", "Box/Box/jsx/component/bound {}\n"},
      {"<Box margin/>", "Box/Box/jsx/component/bound {\"margin\":true}\n"},
      {"<Stack margin='2'/>", "Stack/Stack/jsx/pattern/bound {\"margin\":\"2\"}\n"},
      {"<Button variant='primary' onClick={f}/>", "Button/Button/jsx/recipe/bound {\"variant\":\"primary\"}\n"},
      {"<P color='red'/>", ""},
      {"<Foo color='red'/>", "Foo/Foo/jsx/component/local {\"color\":\"red\"}\n"},
      {"<Foo title='x'/>", ""},
      {"<div color='red'/>", ""},
      {"<svg:rect color='red'/>", ""},
      {"<Box><Box color='red'/></Box>",
       "Box/Box/jsx/component/bound {}\nBox/Box/jsx/component/bound {\"color\":\"red\"}\n"},
      {"<styled.div color='red'/>", "styled.div/styled/jsx/factory/bound {\"color\":\"red\"}\n"},
      {"<s.div/>", "styled.div/s/jsx/factory/bound {}\n"},
      {"<p.Box margin='1'/>", "Box/p/jsx/component/bound {\"margin\":\"1\"}\n"},
      {"<p.styled.div/>", "styled.div/p/jsx/factory/bound {}\n"},
      {"<Box.Item color='red'/>", ""},
      {"<Card.Header color='red'/>", "Card.Header/Card/jsx/component/local {\"color\":\"red\"}\n"},
      {"<card.header color='red'/>", ""},
      {"<this.Box color='red'/>", ""},
      {"<Box color={<i/>}/>", "Box/Box/jsx/component/bound {}\n"},
  };
  // The snippet is streamed into the failure message because the rows share one expectation;
  // EXPECT lets the remaining rows run after a mismatch.
  for (const Case& c : cases) EXPECT_EQ(usages_of(std::string(kImports) + c.jsx), c.expected) << c.jsx;
}

// Covers both ways a default import can reach the extractor: as a match handed in by the caller,
// and as an import statement in the source.
TEST(JsxUsage, AGivenDefaultImportIsNeverAStyleElement) {
  const std::vector<MatchedImport> matched = {
      {"doduda-vezovi/jsx", "default", "X", ImportSpecifierKind::Default, MatchCategory::Jsx}};
  // These sources contain no import, so X is known only through the handed match. Neither X nor a
  // member of it may yield a usage, although both carry a style prop and a capital letter.
  for (const char* source : {"<X color='red'/>", "<X.Y color='red'/>"})
    EXPECT_TRUE(extract(source, "a.tsx", jsx_config(), {.handed = HandedImports{matched, HandedImports::Stage::Jsx}})
                    .jsx.empty())
        << source;
  // Imported from the file itself, a default import is no match, so X is a local component.
  EXPECT_EQ(usages_of(std::string(kImports) + "<X color='red'/>"), "X/X/jsx/component/local {\"color\":\"red\"}\n");
}

// An object value on a local component could be ordinary data, so it is kept only when its keys
// are known conditions. Plain values such as color='red' are kept either way.
TEST(JsxUsage, LocalComponentsKeepOnlyConditionShapedObjects) {
  ExtractorConfig config = jsx_config();
  // Without this, size would be dropped for not being a style prop and the test would say nothing
  // about conditions.
  config.jsx_matchers.style_prop_names.insert("size");
  EXPECT_EQ(usages_of("<Foo size={{ small: 1 }} color='red'/>", config),
            "Foo/Foo/jsx/component/local {\"color\":\"red\"}\n");
  // Now small is a known condition, so { small: 1 } stays and appears before color, in the order
  // of the source.
  config.jsx_matchers.known_conditions = {"base", "small"};
  EXPECT_EQ(usages_of("<Foo size={{ small: 1 }} color='red'/>", config),
            "Foo/Foo/jsx/component/local {\"size\":{\"small\":1},\"color\":\"red\"}\n");
}

// A parameter with the name of an import hides it inside the function, so names must be resolved
// by scope and not by comparing text with the import list. The last case applies the same rule to
// the callee: a shadowed _jsx is not the runtime function.
TEST(JsxUsage, LocalBindingsShadowImports) {
  EXPECT_EQ(usages_of(std::string(kImports) + "function f(Box) { return <Box color='red'/>; }"), "");
  EXPECT_EQ(usages_of(std::string(kImports) + "function f(styled) { return <styled.div color='red'/>; }"), "");
  // A shadowed import is no import: the element still counts by its capital letter.
  EXPECT_EQ(usages_of("import { jsx as _jsx } from 'react/jsx-runtime';\n" + std::string(kImports) +
                      "function f(_jsx) { return _jsx(Box, { color: 'red' }); }"),
            "");
}

// Compares the two results of one element: data holds just what is static, while value also keeps
// a place for what is not. Here c resolves to 'blue', m is declared nowhere and props is a spread
// of unknown content.
TEST(JsxUsage, EvaluatedPropsSpreadsAndUnknowns) {
  const std::string source = std::string(kImports) +
                             "const c = 'blue';\n"
                             "<Box color={c} margin={m} {...props} />";
  const FileExtraction out = extract(source, "a.tsx", jsx_config(), kDebug);
  ASSERT_EQ(out.jsx.size(), 1u);
  EXPECT_EQ(literal::literal_to_json_value(out.jsx[0].data).dump(), R"({"color":"blue"})");
  ASSERT_TRUE(out.jsx[0].value.has_value());
  const auto* object = out.jsx[0].value->get_if<EvalValue::Object>();
  ASSERT_NE(object, nullptr);
  // The two properties are color and margin; the spread is not a property and is counted among the
  // dynamic entries below.
  ASSERT_EQ(object->properties.size(), 2u);
  const auto* unknown = object->properties[1].value.get_if<EvalValue::Unknown>();
  ASSERT_NE(unknown, nullptr);
  // Offsets count from the start of the whole source, imports included, and point at the
  // expression alone, without its braces.
  EXPECT_EQ(source.substr(unknown->span.start, unknown->span.end - unknown->span.start), "m");
  ASSERT_EQ(object->dynamic_entries.size(), 1u);
  EXPECT_EQ(object->dynamic_entries[0].kind(), DynamicEntry::Kind::OpaqueEntry);
}

// With kDebug every attribute is listed in source order, including onClick, the spread and x,
// which are not style props. A string in braces such as {'lit'} still has a static value, and a
// spread has a shape but no name.
TEST(JsxUsage, DetailsOfAttributes) {
  const FileExtraction out =
      extract(std::string(kImports) + "<styled.button color=\"a\" onClick={f} {...rest} x={'lit'}></styled.button>",
              "a.tsx", jsx_config(), kDebug);
  ASSERT_EQ(out.jsx.size(), 1u);
  const ExtractedJsx& usage = out.jsx[0];
  ASSERT_EQ(usage.attributes.size(), 4u);
  EXPECT_EQ(usage.attributes[0].name, "color");
  EXPECT_EQ(usage.attributes[0].static_value, "a");
  EXPECT_FALSE(usage.attributes[0].has_expression);
  EXPECT_TRUE(usage.attributes[1].has_expression);
  EXPECT_TRUE(usage.attributes[1].value_shape.has_value());
  EXPECT_TRUE(usage.attributes[2].is_spread);
  EXPECT_FALSE(usage.attributes[2].name.has_value());
  EXPECT_TRUE(usage.attributes[2].spread_shape.has_value());
  EXPECT_EQ(usage.attributes[3].static_value, "lit");
  EXPECT_EQ(usage.tag, "button");
  EXPECT_TRUE(usage.closing_span.has_value());
  EXPECT_TRUE(usage.value.has_value());

  // With default options the usage is still found, but neither its attributes nor its evaluated
  // value are kept.
  const FileExtraction plain = extract(std::string(kImports) + "<Box color='a'/>", "a.tsx", jsx_config(), {});
  ASSERT_EQ(plain.jsx.size(), 1u);
  EXPECT_TRUE(plain.jsx[0].attributes.empty());
  EXPECT_FALSE(plain.jsx[0].value.has_value());
}

// Three sites are expected from four attributes on two elements: color and margin of the first Box
// and color of the second. onClick is no style prop and gets none.
TEST(JsxUsage, InspectionSitesOfAttributes) {
  const std::string source = std::string(kImports) + "<Box color='red' margin onClick={f}/>;\n<Box color='x'/>";
  const FileExtraction out = extract(source, "a.tsx", jsx_config(), kVerbose);
  ASSERT_EQ(out.jsx.size(), 2u);
  ASSERT_EQ(out.property_sites.size(), 3u);
  const PropertySite& color = out.property_sites[0];
  EXPECT_EQ(color.path, std::vector<std::string>{"color"});
  EXPECT_EQ(color.origin.owner_kind, SiteOwnerKind::JsxUsage);
  // The index refers to a place in out.jsx, so sites and usages must stay in step when either list
  // is filtered.
  EXPECT_EQ(color.origin.owner_index, 0u);
  EXPECT_EQ(color.origin.owner_span, out.jsx[0].span);
  // The site's span covers the whole attribute with its quotes, the key span just the name.
  EXPECT_EQ(source.substr(color.span.start, color.span.end - color.span.start), "color='red'");
  EXPECT_EQ(source.substr(color.key_span.start, color.key_span.end - color.key_span.start), "color");
  ASSERT_TRUE(color.value_span.has_value());
  EXPECT_EQ(color.form, PropertySiteForm::Plain);
  const PropertySite& margin = out.property_sites[1];
  EXPECT_EQ(margin.key, "margin");
  // An attribute without a value has the form Shorthand and no value span.
  EXPECT_FALSE(margin.value_span.has_value());
  EXPECT_EQ(margin.form, PropertySiteForm::Shorthand);
  EXPECT_EQ(out.property_sites[2].origin.owner_index, 1u);
  // Inspection keeps no details.
  EXPECT_TRUE(out.jsx[0].attributes.empty());
}

// Explicit rules override the built-in choice in both directions: they can admit an element that
// would be passed over and drop one that is imported.
TEST(JsxUsage, TagRules) {
  ExtractorConfig config = jsx_config();
  // Admits a lowercase member tag, which earlier yields nothing, and limits its props to color, so
  // margin='2' is lost.
  config.jsx_matchers.tag_rules.push_back(
      {NameMatcher(std::string("card.header")), std::nullopt, true, std::make_shared<const NameSet>(NameSet{"color"})});
  // The false makes this an ignoring rule, which wins even though Box is an imported component.
  config.jsx_matchers.tag_rules.push_back({NameMatcher(std::string("Box")), std::nullopt, false, nullptr});
  // A keeping rule does not turn a plain lowercase tag into a usage, so div still yields nothing.
  config.jsx_matchers.tag_rules.push_back({NameMatcher(std::string("div")), std::nullopt, true, nullptr});
  EXPECT_EQ(usages_of("<card.header color='red' margin='2'/>", config),
            "card.header/card/jsx/component/local {\"color\":\"red\"}\n");
  EXPECT_EQ(usages_of(std::string(kImports) + "<Box color='red'/>", config), "");
  EXPECT_EQ(usages_of("<div color='red'/>", config), "");
}

// The rule has no name matcher, just a module, so it depends on following button back to its
// import. The same element without that import matches no rule and, being lowercase, is not
// counted.
TEST(JsxUsage, TagRulesByModule) {
  ExtractorConfig config = jsx_config();
  config.jsx_matchers.tag_rules.push_back({std::nullopt, NameMatcher(std::string("@acme/ui")), true, nullptr});
  const std::string imports = "import { button } from '@acme/ui';\n";
  EXPECT_EQ(usages_of(imports + "<button.Root margin='1'/>", config),
            "button.Root/button/jsx/component/local {\"margin\":\"1\"}\n");
  EXPECT_EQ(usages_of("<button.Root margin='1'/>", config), "");
}

// Pins which callees count as a JSX runtime call. The function has to belong to the module:
// createElement counts from react but not from react/jsx-runtime. A default import works for react
// alone, a type import never binds a callable, and a second argument that is missing or a spread
// gives no usage.
TEST(CompiledJsx, RuntimeCallsOfEveryForm) {
  struct Case {
    const char* source;
    size_t usages;
  } cases[] = {
      {"import { jsx as _jsx } from 'react/jsx-runtime'; _jsx(Box, { color: 'red', children: 'x' })", 1},
      {"import * as R from 'react/jsx-runtime'; R.jsxs(Box, {})", 1},
      {"import R from 'react/jsx-runtime'; R.jsx(Box, {})", 0},
      {"import React from 'react'; React.createElement(Box, {})", 1},
      {"import { createElement as h } from 'react'; h(Box, {})", 1},
      {"const React = require('react'); React.createElement(Box, {})", 1},
      {"var import_jsx_runtime = require('react/jsx-runtime'); (0, import_jsx_runtime.jsx)(Box, {})", 1},
      {"var import_jsx_runtime = require('react/jsx-runtime'); import_jsx_runtime.createElement(Box, {})", 0},
      {"import { jsx as _jsx } from 'react/jsx-runtime'; _jsx(Box)", 0},
      {"import { jsx as _jsx } from 'react/jsx-runtime'; _jsx(Box, ...rest)", 0},
      {"import { jsx as _jsx } from 'react/jsx-runtime'; _jsx('div', { color: 'red' })", 0},
      {"import { jsx as _jsx } from 'react/jsx-runtime'; _jsx(styled.div, {})", 1},
      {"import { jsx as _jsx } from 'react/jsx-runtime'; jsx(Box, {})", 0},
      {"import type { jsx } from 'react/jsx-runtime'; jsx(Box, {})", 0},
  };
  for (const Case& c : cases) {
    const FileExtraction out = extract(std::string(kImports) + c.source, "a.tsx", jsx_config(), kDebug);
    EXPECT_EQ(out.jsx.size(), c.usages) << c.source;
    // Rows that expect no usage skip this loop, so the count above is their whole check.
    for (const ExtractedJsx& u : out.jsx) {
      EXPECT_EQ(u.form, JsxUsageForm::Call) << c.source;
      EXPECT_TRUE(u.callee_span.has_value());
    }
  }
}

// Compiled calls carry children, key and ref in the props object, where written JSX has them
// elsewhere or as attributes; none of them, nor onClick, may reach the data.
TEST(CompiledJsx, PropsLoseChildrenKeyRefAndNonStyleProps) {
  const std::string runtime = "import { jsx as _jsx } from 'react/jsx-runtime';\n";
  EXPECT_EQ(usages_of(runtime + std::string(kImports) +
                      "_jsx(Box, { color: 'red', children: 'x', key: 'k', ref: r, onClick: f })"),
            "Box/Box/jsx/component/bound {\"color\":\"red\"}\n");
  // Props given as a bare name still make a usage, with empty data and an unknown value whose span
  // covers that name.
  const std::string source = runtime + std::string(kImports) + "_jsx(Box, props)";
  const FileExtraction out = extract(source, "a.tsx", jsx_config(), kDebug);
  ASSERT_EQ(out.jsx.size(), 1u);
  EXPECT_TRUE(out.jsx[0].data.entries().empty());
  // A global has no value at all; it still holds its place.
  ASSERT_TRUE(out.jsx[0].value.has_value());
  const auto* unknown = out.jsx[0].value->get_if<EvalValue::Unknown>();
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(source.substr(unknown->span.start, unknown->span.end - unknown->span.start), "props");
}

TEST(CompiledJsx, AConfiguredStringElementAndTheTagOfAFactoryMember) {
  ExtractorConfig config = jsx_config();
  // Replaces the whole set, so div is the one configured name. That makes the string 'div' count
  // here, while the table above shows it ignored without this setting; x.y matches nothing.
  config.jsx_matchers.element_names = {"div"};
  FileExtraction out =
      extract("import { jsx } from 'react/jsx-runtime'; jsx('div', {}); jsx(x.y, {});", "a.tsx", config, kDebug);
  ASSERT_EQ(out.jsx.size(), 1u);
  EXPECT_EQ(out.jsx[0].name, "div");
  EXPECT_FALSE(out.jsx[0].from_binding);

  out = extract(std::string(kImports) + "import { jsx } from 'react/jsx-runtime'; jsx(styled.section, {}, c)", "a.tsx",
                jsx_config(), kDebug);
  ASSERT_EQ(out.jsx.size(), 1u);
  EXPECT_EQ(out.jsx[0].tag, "section");
  // The count takes in the element, the props and the trailing c.
  EXPECT_EQ(out.jsx[0].arguments.size(), 3u);
  EXPECT_EQ(out.jsx[0].kind, JsxKind::Factory);
}

// An empty member list returns the root alone, with no trailing dot.
TEST(MemberPaths, JsxAndStaticMemberChains) {
  EXPECT_EQ(join_dotted_path("a", std::vector<std::string_view>{"b", "c"}), "a.b.c");
  EXPECT_EQ(join_dotted_path("a", {}), "a");
}

}  // namespace
}  // namespace korvo::extractor
