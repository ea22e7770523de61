/*
 * Checks the recorded property sites by turning them into one compact string per source. The
 * argument of a `probe(...)` call is walked, and the expected strings show path, form, key text
 * and value text together.
 */
#include "lib/extractor/property_sites.h"

#include <gtest/gtest.h>

#include "lib/extractor/eval_test_support.h"

namespace korvo::extractor {
namespace {

using testing::Fixture;

// Writes each site as path, form number, key and value. The path must be empty again after the
// walk.
std::string sites(std::string source) {
  Fixture f(std::move(source));
  std::vector<std::string> path;
  std::vector<PropertySite> out;
  SiteOrigin origin{3, {0, 1}, SiteOwnerKind::JsxUsage};
  collect_array_property_sites(f.probe(), &f.tables(), origin, path, out);
  EXPECT_TRUE(path.empty());
  std::string text;
  for (const PropertySite& s : out) {
    EXPECT_EQ(s.origin.owner_index, 3u);
    text += "[";
    for (size_t i = 0; i < s.path.size(); ++i) text += (i ? "." : "") + s.path[i];
    text += " " + std::to_string(static_cast<int>(s.form)) + " " + f.text(s.key_span) + "=" +
            (s.value_span ? f.text(*s.value_span) : "-") + "]";
  }
  return text;
}

TEST(PropertySitesTest, KnownPropertiesInPreOrder) {
  // The spread and the unknown key `[k]` add nothing, and b comes before b.c.
  EXPECT_EQ(sites("probe({ a: 1, b: { c: 2 }, ...rest, [k]: 3 })"), "[a 0 a=1][b 0 b={ c: 2 }][b.c 0 c=2]");
  EXPECT_EQ(sites("probe({ a: [x, , 2] })"), "[a 0 a=[x, , 2]][a.2 0 2=2]");
  // Form 2 is the shorthand property; the computed key below gives 1.
  EXPECT_EQ(sites("const a = 1; probe({ a })"), "[a 2 a=a]");
  EXPECT_EQ(sites(R"(probe({ ["a"]: 1 }))"), R"([a 1 "a"=1])");
  EXPECT_EQ(sites("probe({ a: u, b: { c: 1 } })"), "[b 0 b={ c: 1 }][b.c 0 c=1]");
  // An unknown inner value leaves the outer property without a site too.
  EXPECT_EQ(sites("probe({ a: { b: u } })"), "");
  EXPECT_EQ(sites("probe(u)"), "");
  EXPECT_EQ(sites("probe([{ a: 1 }])"), "[0 0 { a: 1 }={ a: 1 }][0.a 0 a=1]");
}

}  // namespace
}  // namespace korvo::extractor
