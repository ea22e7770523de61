/*
 * Checks style extraction from the markup of Vue, Svelte, Astro and MDX files, mostly end to end.
 * Typically a test joins markup to a script that imports Box, runs extract on it and compares the
 * usages, flattened to lines of text, with an ordered list. Later tests go lower: one decodes
 * character references directly, one reads the recorded property and dynamic sites, and the last
 * calls the attribute and usage steps by hand. Expected lines rest on the constants in the shared
 * scripts and the names in the shared config, so changing either shifts many results.
 */
#include "lib/extractor/template_styles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/extractor/eval_test_support.h"
#include "lib/extractor/test_support.h"

namespace korvo::extractor {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

ExtractorConfig template_config(bool jsx = true) {
  ExtractorConfig config = testing::design_system_config(jsx);
  // Replaces the base matcher, which lists Box, styled and Stack, with one that has no name list.
  config.jsx = Matcher{{"doduda-vezovi/jsx"}, std::nullopt};
  JsxMatchers block;
  // Only these props can show up in the expected data; class, id, title and onClick in the cases
  // below are there to be filtered out.
  block.style_prop_names = {"color", "p", "bg", "fontSize", "hidden"};
  // Neither name is imported by the shared scripts, so a match on them has to come from this list.
  block.element_names = {"MyBox", "Stack"};
  return set_matchers(std::move(config), std::move(block));
}

// "name alias kind data" of every JSX usage.
std::vector<std::string> usages_of(const FileExtraction& out) {
  std::vector<std::string> lines;
  for (const ExtractedJsx& usage : out.jsx) {
    // The " bound" suffix separates elements tied to an import from those matched by name alone,
    // which otherwise print alike.
    lines.push_back(usage.name + " " + usage.alias + " " + std::string(jsx_kind_name(usage.kind)) + " " +
                    testing::Fixture::json(usage.data) + (usage.from_binding ? " bound" : ""));
  }
  return lines;
}
// Runs with default options, so tests that need details or sites call extract themselves.
std::vector<std::string> usages_of(std::string_view path, std::string_view source,
                                   const ExtractorConfig& config = template_config()) {
  return usages_of(extract(source, path, config, {}));
}

// The two constants give bound attributes something to resolve to: size becomes 2 and fontSize
// becomes "12px". Other identifiers used in the markup, such as f or x, have no declaration here
// and stay unknown.
constexpr std::string_view kVueScript =
    "<script setup lang=\"ts\">\n"
    "import { Box } from 'doduda-vezovi/jsx'\n"
    "const size = 2\n"
    "const fontSize = \"12px\"\n"
    "</script>\n";

std::string vue(std::string_view markup) {
  return std::string(kVueScript) + "<template>\n" + std::string(markup) + "\n</template>\n";
}

TEST(TemplateStyles, AVueElementWithStaticAndBoundProps) {
  const std::string source = vue("  <Box color=\"red\" :p=\"2\"/>");
  const ExtractorConfig config = template_config();
  const FileExtraction out = extract(source, "a.vue", config, {});
  ASSERT_EQ(out.jsx.size(), 1u);
  const ExtractedJsx& usage = out.jsx[0];
  // The static color stays a string, while the bound :p is evaluated as an expression and gives
  // the number 2.
  EXPECT_THAT(usages_of(out), ElementsAre(R"(Box Box component {"color":"red","p":2} bound)"));
  EXPECT_EQ(usage.form, JsxUsageForm::Element);
  EXPECT_FALSE(usage.value.has_value());
  // The span is half-open and runs from the opening bracket through the closing one, without the
  // indentation before the tag.
  EXPECT_EQ(source.substr(usage.span.start, usage.span.end - usage.span.start), "<Box color=\"red\" :p=\"2\"/>");

  // The same source with details kept: the form changes from Element to Template and the usage now
  // carries its value.
  const FileExtraction detailed = extract(source, "a.vue", config, testing::kDebug);
  ASSERT_EQ(detailed.jsx.size(), 1u);
  EXPECT_EQ(detailed.jsx[0].form, JsxUsageForm::Template);
  EXPECT_TRUE(detailed.jsx[0].value.has_value());
}

// Two ways to get nothing: JSX turned off in the config, and markup inside a template literal of a
// .ts file, which is not scanned although Box is imported there.
TEST(TemplateStyles, OnlyWithAJsxFrameworkAndOnlyForComponentFiles) {
  EXPECT_THAT(usages_of("a.vue", vue("<Box color=\"red\"/>"), template_config(false)), IsEmpty());
  EXPECT_THAT(usages_of("a.ts", "import { Box } from 'doduda-vezovi/jsx';\nconst t = `<Box color=\"red\"/>`;\n"),
              IsEmpty());
}

// Pairs one attribute spelling with the data it must give. Bound values are trimmed and evaluated,
// static ones keep their spaces and stay strings, so p=4 gives "4" and not 4. A bare :fontSize
// reads the script constant of that name. An unquoted value runs up to white space or the closing
// bracket, which is why p=4/ gives "4/".
TEST(TemplateStyles, VueAttributeForms) {
  struct Case {
    std::string_view markup;
    std::string usage;
  } cases[] = {
      {"<Box :p=\"size\"/>", R"({"p":2})"},
      {"<Box :p=\" size \"/>", R"({"p":2})"},
      {"<Box v-bind:p=\"size\"/>", R"({"p":2})"},
      {"<Box .p=\"size\"/>", R"({"p":2})"},
      {"<Box :p.prop=\"size\"/>", R"({"p":2})"},
      {"<Box :fontSize/>", R"({"fontSize":"12px"})"},
      {"<Box :font-size/>", R"({})"},
      {"<Box v-bind=\"{ color: 'red', class: 'x', onClick: f }\"/>", R"({"color":"red"})"},
      {"<Box @click=\"f\" #default v-if=\"a\" :[key]=\"v\" class=\"c\" :style=\"s\" id=\"x\"/>", R"({})"},
      {"<Box hidden color=\"  red \"/>", R"({"hidden":true,"color":"  red "})"},
      {"<Box :p=\"Math.random()\"/>", R"({})"},
      {"<Box color=\"red\" p=4 bg='blue'/>", R"({"color":"red","p":"4","bg":"blue"})"},
      {"<Box p=4/>", R"({"p":"4/"})"},
      {"<Box // note\n color=\"red\">", R"({"color":"red"})"},
  };
  for (const Case& c : cases) {
    // Box is imported, so its usage is expected even when no prop survives and the data is {}, as
    // with Math.random().
    EXPECT_THAT(usages_of("a.vue", vue(c.markup)), ElementsAre("Box Box component " + c.usage + " bound")) << c.markup;
  }
}

TEST(TemplateStyles, VueMarkupScanning) {
  // Markup inside a comment must not count as an element.
  EXPECT_THAT(usages_of("a.vue", vue("<!-- <Box color=\"red\"/> -->")), IsEmpty());
  EXPECT_THAT(usages_of("a.vue", vue("<!----><Box color=\"red\"/>")),
              ElementsAre(R"(Box Box component {"color":"red"} bound)"));
  // A comment that is never closed hides what follows it, but the element before it is kept.
  EXPECT_THAT(usages_of("a.vue", vue("<Box p=\"1\"/><!-- <Box color=\"red\"/>")),
              ElementsAre(R"(Box Box component {"p":"1"} bound)"));
  // The < in x<y must not open a tag, or the scanner could swallow the Box that follows.
  EXPECT_THAT(usages_of("a.vue", vue("{{ x<y ? 1 : 2 }}<Box color=\"red\"/>")),
              ElementsAre(R"(Box Box component {"color":"red"} bound)"));
  // The outer element comes first, with empty data of its own; a child's props do not leak into
  // it.
  EXPECT_THAT(usages_of("a.vue", vue("<Box><Box color=\"red\"/></Box>")),
              ElementsAre(R"(Box Box component {} bound)", R"(Box Box component {"color":"red"} bound)"));
  // The second tag has no closing bracket before the template ends, so it gives no usage.
  EXPECT_THAT(usages_of("a.vue", vue("<Box p=\"1\"/><Box color=\"red\"")),
              ElementsAre(R"(Box Box component {"p":"1"} bound)"));
  // The kebab-case tag is matched as MyBox from the element names and keeps my-box as its alias.
  // No import is involved, hence no " bound".
  EXPECT_THAT(usages_of("a.vue", vue("<my-box color=\"red\"/>")),
              ElementsAre(R"(MyBox my-box component {"color":"red"})"));
}

// Foo is neither imported nor listed, so it counts only when it has a style prop: title alone
// gives nothing, color keeps the element and title is still dropped. Stack is listed and needs no
// props; its pattern kind comes from the base config.
TEST(TemplateStyles, ElementsWithoutAnImport) {
  EXPECT_THAT(usages_of("a.vue", vue("<Foo title=\"x\"/>")), IsEmpty());
  EXPECT_THAT(usages_of("a.vue", vue("<Foo color=\"red\" title=\"x\"/>")),
              ElementsAre(R"(Foo Foo component {"color":"red"})"));
  EXPECT_THAT(usages_of("a.vue", vue("<Stack/>")), ElementsAre(R"(Stack Stack pattern {})"));
}

constexpr std::string_view kSvelteScript =
    "<script>\nimport { Box } from 'doduda-vezovi/jsx'\nlet size = 2\n</script>\n";

TEST(TemplateStyles, SvelteMarkup) {
  // Puts an element ahead of the script that imports it, and a style block between the two
  // elements, to show that both stretches of markup are read with the same bindings.
  const std::string before_and_after = "<Box color=\"red\"/>\n" + std::string(kSvelteScript) +
                                       "<style>.a { color: blue }</style>\n<Box p={size} {...{ bg: 'blue' }}/>\n";
  EXPECT_THAT(usages_of("a.svelte", before_and_after), ElementsAre(R"(Box Box component {"color":"red"} bound)",
                                                                   R"(Box Box component {"p":2,"bg":"blue"} bound)"));
  // The > inside the title expression must not end the tag, or color after it would be lost.
  // {hidden} names a style prop but has no known value, so it is dropped. Unlike in Vue, my-box
  // does not match MyBox here.
  const std::string forms = std::string(kSvelteScript) +
                            "<Box on:click={f} class:active={a} title={a > b ? 'x' : 'y'} {hidden} color=\"red\"/>\n"
                            "<my-box color=\"red\"/>\n";
  EXPECT_THAT(usages_of("a.svelte", forms), ElementsAre(R"(Box Box component {"color":"red"} bound)"));
}

TEST(TemplateStyles, AstroAndMdxElements) {
  // Astro leaves the reference in color as written, while the MDX case below decodes it.
  const std::string astro =
      "---\nimport { Box } from 'doduda-vezovi/jsx'\nconst size = 4\n---\n<Box p={size} color=\"a&amp;b\" />\n";
  EXPECT_THAT(usages_of("a.astro", astro), ElementsAre(R"(Box Box component {"p":4,"color":"a&amp;b"} bound)"));

  // Both hex spellings decode to A, and the degree sign becomes the two UTF-8 bytes C2 B0.
  const std::string mdx = "import { Box } from 'doduda-vezovi/jsx'\n\n<Box color=\"&amp;&#x41;&#X41;&deg;\" p={2} />\n";
  EXPECT_THAT(usages_of("a.mdx", mdx), ElementsAre("Box Box component {\"color\":\"&AA\xc2\xb0\",\"p\":2} bound"));
}

TEST(TemplateStyles, NamespaceImportsAndTagRules) {
  // A member tag is named after the member and has the namespace as alias; the bare ns tag is no
  // component and gives nothing.
  const std::string ns =
      "<script setup>\nimport * as ns from 'doduda-vezovi/jsx'\n</script>\n"
      "<template><ns.Box color=\"red\"/><ns color=\"red\"/></template>\n";
  EXPECT_THAT(usages_of("a.vue", ns), ElementsAre(R"(Box ns component {"color":"red"} bound)"));

  ExtractorConfig config = testing::design_system_config(true);
  config.jsx = Matcher{{"doduda-vezovi/jsx"}, std::nullopt};
  JsxMatchers block;
  block.style_prop_names = {"color", "p"};
  // Accepts Card without an import and limits its props to color, so p="2" is left out although it
  // is a style prop.
  block.tag_rules.push_back(MatchTagRule{NameMatcher{std::string("Card")}, std::nullopt, true,
                                         std::make_shared<const NameSet>(NameSet{"color"})});
  // A rule with false wins over the import: Box is imported by the script and still gives no
  // usage.
  block.tag_rules.push_back(MatchTagRule{NameMatcher{std::string("Box")}, std::nullopt, false, nullptr});
  // Even an accepting rule does not turn the lowercase card tag into a usage.
  block.tag_rules.push_back(MatchTagRule{NameMatcher{std::string("card")}, std::nullopt, true, nullptr});
  config = set_matchers(std::move(config), std::move(block));
  EXPECT_THAT(usages_of("a.vue", vue("<Card color=\"red\" p=\"2\"/><Box color=\"red\"/><card p=\"1\"/>"), config),
              ElementsAre(R"(Card Card component {"color":"red"})"));
}

// A reference is replaced only when it is complete and valid, and otherwise stays byte for byte.
// That covers a missing semicolon, an unknown name, empty digits, the surrogate D800, 110000 as
// the first value past the Unicode range, and a number too large for 32 bits. A plus sign before
// the digits is accepted.
TEST(DecodeHtmlReferences, CompleteReferencesOnly) {
  struct Case {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {"a&amp;b", "a&b"},
      {"&#65;&#x41;&#X41;&#+65;", "AAAA"},
      {"&deg;&lang;&rang;&apos;", "\xc2\xb0\xe2\x8c\xa9\xe2\x8c\xaa'"},
      {"&unknown; &amp &amp b &&amp; &; &#; &#x110000; &#xD800;",
       "&unknown; &amp &amp b && &; &#; &#x110000; &#xD800;"},
      {"&#99999999999;", "&#99999999999;"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_html_references(c.in), c.out) << c.in;
}

TEST(TemplateSites, VueAttributesUnderInspection) {
  const ExtractorConfig config = template_config();
  const std::string source =
      vue("<Box color=\"red\" :p=\"unknown\" :bg=\"size\"/>\n<Box :p=\"{ base: 1, md: x }\" hidden onClick=\"f\"/>");
  const FileExtraction out = extract(source, "a.vue", config, testing::kVerbose);
  auto text = [&](Span s) { return source.substr(s.start, s.end - s.start); };
  std::vector<std::string> sites;
  for (const PropertySite& site : out.property_sites) {
    std::string path;
    for (const std::string& k : site.path) path += (path.empty() ? "" : ".") + k;
    // Prints path=whole attribute|key|value|owner, with a dash for a site without a value span.
    sites.push_back(path + "=" + text(site.span) + "|" + text(site.key_span) + "|" +
                    (site.value_span ? text(*site.value_span) : "-") + "|" + std::to_string(site.origin.owner_index));
  }
  // Key spans leave out the colon, and a static value span includes its quotes while a bound one
  // covers just the expression. An object adds a site for the whole prop and one for each static
  // entry. The last field is the usage index, 0 for the first Box and 1 for the second.
  EXPECT_THAT(sites, ElementsAre("color=color=\"red\"|color|\"red\"|0", "bg=:bg=\"size\"|bg|size|0",
                                 "p=:p=\"{ base: 1, md: x }\"|p|{ base: 1, md: x }|1", "p.base=base: 1|base|1|1",
                                 "hidden=hidden|hidden|-|1"));
  std::vector<std::string> dynamic;
  for (const DynamicSite& site : out.dynamic_sites) {
    std::string path;
    for (const std::string& k : site.path) path += (path.empty() ? "" : ".") + k;
    dynamic.push_back(path + "=" + std::string(source.substr(site.start, site.end - site.start)));
  }
  // Values that cannot be resolved land here instead of among the property sites, with the nested
  // one under its full path p.md.
  EXPECT_THAT(dynamic, ElementsAre("p=unknown", "p.md=x"));
}

TEST(TemplateSites, OwnerIndexesContinueAfterTheJsxUsages) {
  const ExtractorConfig config = template_config();
  const std::string source = "<Box color=\"red\"/>";
  TemplateContext context;
  // The site list is optional, so it has to be created before the steps below can fill it and the
  // checks can dereference it.
  context.property_sites.emplace();
  context.source = source;
  context.config = &config;
  // Stands for three usages found earlier, so the first one added to the empty vector is owner 3 +
  // 0 = 3.
  context.usage_base = 3;
  const JsxMatch match{"Box", "Box", nullptr, nullptr, true, true, MatchCategory::Jsx};
  std::vector<ExtractedJsx> usages;
  TemplateProps props;
  // Offset 5 with length 5 is color, and offset 12 with length 3 is red without its quotes; the
  // whole tag is 0 to 18.
  apply_brace_attribute(std::string_view(source).substr(5, 5),
                        {AttributeValueKind::Text, std::string_view(source).substr(12, 3)}, context, "Box", props);
  finish_template_usage(usages, config, context, "Box", match, std::move(props), 0, 18, 0);
  ASSERT_EQ(context.property_sites->size(), 1u);
  EXPECT_EQ((*context.property_sites)[0].origin.owner_index, 3u);
  EXPECT_EQ((*context.property_sites)[0].origin.owner_kind, SiteOwnerKind::JsxUsage);

  // A dropped element takes its sites with it.
  const JsxMatch guess{"Foo", "Foo", nullptr, nullptr, false, false, MatchCategory::Jsx};
  // Foo has no import and no props, so no usage is added. With 0 as the last argument the list is
  // cut back to empty, which removes even the site recorded for Box, while the Box usage stays.
  finish_template_usage(usages, config, context, "Foo", guess, {}, 0, 18, 0);
  EXPECT_THAT(*context.property_sites, IsEmpty());
  EXPECT_EQ(usages.size(), 1u);
}

}  // namespace
}  // namespace korvo::extractor
