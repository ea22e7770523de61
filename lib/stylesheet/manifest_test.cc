/*
 * Checks the manifest that css_sources_manifest builds from a small config and a few hand-made
 * atoms. Each test fills a SheetFixture, turns the manifest into one text line per requirement and
 * compares the whole ordered list. A change in the order of recording or expansion therefore fails
 * these tests just as a missing requirement does.
 */
#include "lib/stylesheet/manifest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/stylesheet/sheet_testing.h"

namespace korvo::stylesheet {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::SheetFixture;
using testing::str_atom;

// Joins kind, name and source in manifest order, for example "token colors.red <- via colors.fg".
// ElementsAre then checks order and repeats as well as content.
std::vector<std::string> rows(const CssSourcesManifest& manifest) {
  std::vector<std::string> out;
  for (const CssRequirement& r : manifest.requirements) {
    out.push_back(std::string(r.kind) + " " + r.name + " <- " + r.source);
  }
  return out;
}

TEST(CssSourcesManifest, KeyframesTokensAndTheirClosure) {
  SheetFixture f(R"j({
    "theme": {"tokens": {"colors": {"red": {"value": "#f00"}, "fg": {"value": "{colors.red}"}},
                         "sizes": {"s": {"value": "1px"}}},
              "keyframes": {"fade": {"to": {"color": "{colors.fg}"}}}},
    "utilities": {"color": {"values": "colors"}},
    "globalVars": {"--gap": "{sizes.s}"},
    "staticCss": {"patterns": {"stack": {}}}
  })j");
  f.keyframes.push_back(KeyframesEntry{"kf_x", testing::json_of(R"j({"to": {"width": "{sizes.s}"}})j")});
  f.atoms.push_back(str_atom("animation", "fade 1s"));
  // kf_x gets no keyframe row of its own, unlike fade from the theme. Its width shows up as "token
  // sizes.s <- sources".
  f.atoms.push_back(str_atom("animationName", "kf_x"));
  f.atoms.push_back(str_atom("color", "fg"));
  // Together with the color atom above, this makes the second of the two equal "token colors.fg <-
  // sources" rows.
  f.token_refs.push_back("colors.fg");
  CssSourcesManifest manifest = css_sources_manifest(f.inputs());
  EXPECT_THAT(manifest.diagnostics, IsEmpty());
  // The same token from two sources is listed twice but expanded once; what an
  // inline keyframes needs is listed under the source that uses it.
  EXPECT_THAT(rows(manifest),
              ElementsAre("token sizes.s <- globalVars", "keyframe fade <- sources", "utility color <- sources",
                          "token colors.fg <- sources", "token colors.fg <- sources",
                          "pattern stack <- staticCss.patterns.stack", "token colors.red <- via colors.fg",
                          "token sizes.s <- sources", "utility color <- via keyframes.fade",
                          "token colors.fg <- via keyframes.fade"));
}

TEST(CssSourcesManifest, StaticThemesAndRecipes) {
  SheetFixture f(R"j({
    "theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}},
    "themes": {"dark": {"tokens": {"colors": {"red": {"value": "#a00"}}}}},
    "staticCss": {"themes": ["*"], "patterns": ["x"]}
  })j");
  EncodedRecipes snapshot;
  EncodedRecipeGroup g;
  g.recipe = "button";
  g.class_name = "button";
  g.entries.push_back(encoder::ordered_atom(str_atom("color", "red"), 0));
  snapshot.base.push_back(g);
  f.snapshot = snapshot;
  CssSourcesManifest manifest = css_sources_manifest(f.inputs());
  // The array form of patterns gives no pattern row here, while the object form in the first test
  // does.
  EXPECT_THAT(rows(manifest),
              ElementsAre("recipe button <- staticCss.recipes.button", "token colors.red <- staticCss.themes"));
  // Without the snapshot the recipe row goes away, but the token row stays because it comes from
  // staticCss.themes.
  f.snapshot.reset();
  EXPECT_THAT(rows(css_sources_manifest(f.inputs())), ElementsAre("token colors.red <- staticCss.themes"));
}

}  // namespace
}  // namespace korvo::stylesheet
