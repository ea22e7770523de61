/*
 * Feeds package.json text to the parser, then asks the exports and imports lookups what a subpath
 * or "#" specifier maps to. The text is passed in under the path "/p/package.json" and no file is
 * created, so results are compared purely as strings below "/p". The helpers package and
 * exports_of chain parsing and lookup, and exports_of flattens success and failure into one string
 * so that a single table can hold both. Tests that expect the parse itself to fail call
 * parse_package_json directly.
 */
#include "lib/resolver/package_json.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvo::resolver {
namespace {

using ::testing::HasSubstr;

// The order counts: main_values has one slot for each of these fields, in this order.
const std::vector<std::string> kMain = {"main", "module"};

// A failed parse is recorded as a test failure but does not stop the test, which goes on with an
// empty PackageJson.
PackageJson package(std::string_view text) {
  Result<PackageJson> parsed = parse_package_json("/p/package.json", text, PackageFields{kMain});
  // The streamed message is evaluated only when the expectation fails, so error() is not called on
  // a good result.
  EXPECT_TRUE(parsed) << parsed.error().message;
  return parsed ? std::move(*parsed) : PackageJson{};
}

// The path a subpath maps to, or "error: ..." with the message.
std::string exports_of(std::string_view text, std::string_view subpath, std::vector<std::string> conditions = {}) {
  PackageJson p = package(text);
  // With the default empty conditions, a condition map can match only through its "default" key.
  Result<PackageTarget> target = resolve_package_exports(p, subpath, conditions);
  return target ? target->value : "error: " + target.error().message;
}

// The number 7 under "module" is not a string, so its slot becomes "" instead of being dropped,
// and load_as_directory in the resolver skips such empty entries.
TEST(PackageJson, ReadsNameMainFieldsAndTreatsNullExportsAsAbsent) {
  PackageJson p = package(R"({"name": "x", "main": "./lib/a.js", "module": 7, "exports": null})");
  EXPECT_EQ(p.name, "x");
  EXPECT_EQ(p.directory, "/p");
  EXPECT_EQ(p.main_values, (std::vector<std::string>{"./lib/a.js", ""}));
  // The resolver takes the exports route whenever this is set, so a null that counted as present
  // would keep the main fields from being tried.
  EXPECT_FALSE(p.exports);
}

TEST(PackageJson, SyntaxErrorsAndNonObjectsNameTheFile) {
  Result<PackageJson> bad = parse_package_json("/p/package.json", "{\"a\": }", PackageFields{kMain});
  // ASSERT stops the test here if parsing succeeds, because the lines below read the error.
  ASSERT_FALSE(bad);
  EXPECT_THAT(bad.error().message, HasSubstr("invalid package.json \"/p/package.json\""));
  EXPECT_THAT(bad.error().message, HasSubstr("line 1"));
  // This text is valid JSON, but its top level is an array and not an object.
  EXPECT_FALSE(parse_package_json("/p/package.json", "[1]", PackageFields{kMain}));
}

TEST(PackageExports, Table) {
  struct Case {
    // Raw JSON for the value of "exports" alone; the loop below wraps it in a whole package.json.
    const char* exports;
    const char* subpath;
    std::vector<std::string> conditions;
    const char* expected;
  } cases[] = {
      // Sugar forms stand for ".".
      {R"("./a.js")", ".", {}, "/p/a.js"},
      {R"(["./a.js"])", ".", {}, "/p/a.js"},
      {R"({"import": "./i.js", "default": "./d.js"})", ".", {}, "/p/d.js"},
      {R"("./a.js")", "./a.js", {}, "error: package subpath \"./a.js\" is not exported by \"/p/package.json\""},
      // Conditions match in the map's order, not the caller's.
      {R"({".": {"require": "./r.js", "import": "./i.js"}})", ".", {"import", "require"}, "/p/r.js"},
      {R"({".": {"node": {"import": "./ni.js", "default": "./nd.js"}, "default": "./d.js"}})",
       ".",
       {"node"},
       "/p/nd.js"},
      {R"({".": {"browser": "./b.js"}})",
       ".",
       {"node"},
       "error: package subpath \".\" is not exported by \"/p/package.json\""},
      // A nested map with no matching condition falls through to the next key.
      {R"({".": {"node": {"import": "./ni.js"}, "default": "./d.js"}})", ".", {"node"}, "/p/d.js"},
      // Exact keys beat patterns; longer pattern prefixes beat shorter ones.
      {R"({"./a/b": "./exact.js", "./a/*": "./pat/*.js"})", "./a/b", {}, "/p/exact.js"},
      {R"({"./*": "./all/*.js", "./a/*": "./a/*.js"})", "./a/x/y", {}, "/p/a/x/y.js"},
      {R"({"./*.js": "./src/*.ts"})", "./dir/f.js", {}, "/p/src/dir/f.ts"},
      {R"({"./x/*/y/*": "./bad/*"})",
       "./x/1/y/2",
       {},
       "error: package subpath \"./x/1/y/2\" is not exported by \"/p/package.json\""},
      {R"({"./f/*": "./lib/*/*.js"})", "./f/z", {}, "/p/lib/z/z.js"},
      // Null excludes a subpath that a pattern would give.
      {R"({"./*": "./*.js", "./private/*": null})",
       "./private/k",
       {},
       "error: package subpath \"./private/k\" is not exported by \"/p/package.json\""},
      // Arrays take the first valid target, skipping invalid ones.
      {R"({".": ["not-relative", "./ok.js"]})", ".", {}, "/p/ok.js"},
      {R"({".": ["../escape.js"]})",
       ".",
       {},
       "error: invalid package target \"../escape.js\" for \".\" in \"/p/package.json\""},
      {R"({".": []})", ".", {}, "error: package subpath \".\" is not exported by \"/p/package.json\""},
      // Targets and pattern matches may not leave the package or enter node_modules.
      {R"({"./a": "./x/../../b.js"})",
       "./a",
       {},
       "error: invalid package target \"./x/../../b.js\" for \"./a\" in \"/p/package.json\""},
      {R"({"./a": "./node_modules/b.js"})",
       "./a",
       {},
       "error: invalid package target \"./node_modules/b.js\" for \"./a\" in \"/p/package.json\""},
      {R"({"./a": "./%2E%2e/b.js"})",
       "./a",
       {},
       "error: invalid package target \"./%2E%2e/b.js\" for \"./a\" in \"/p/package.json\""},
      {R"({"./*": "./lib/*"})",
       "./../../etc/passwd",
       {},
       "error: the subpath \"../../etc/passwd\" matched by a pattern in \"/p/package.json\" may not contain \".\", \"..\" or \"node_modules\" segments"},
      {R"({"./a": 5})", "./a", {}, "error: invalid package target \"5\" for \"./a\" in \"/p/package.json\""},
      // A map may not mix subpaths with conditions, nor use numbers as conditions.
      {R"({".": "./a.js", "import": "./b.js"})",
       ".",
       {},
       "error: invalid package.json \"/p/package.json\": \"exports\" mixes subpaths (\".\", \"./x\") with conditions"},
      {R"({".": {"0": "./a.js"}})",
       ".",
       {},
       "error: invalid package.json \"/p/package.json\": a condition may not be a number (\"0\")"},
  };
  for (const Case& c : cases) {
    std::string text = std::string(R"({"name": "p", "exports": )") + c.exports + "}";
    // The rows share this one expectation, so the streamed exports and subpath tell which row
    // failed.
    EXPECT_EQ(exports_of(text, c.subpath, c.conditions), c.expected) << c.exports << " " << c.subpath;
  }
}

// The depths 900 and 1100 lie on either side of the limit of 1000, so the exact level at which
// parsing starts to fail is not pinned down.
TEST(PackageExports, DeepConditionNestingResolvesUpToTheSharedBound) {
  auto nested = [](int levels) {
    std::string target = "\"./a.js\"";
    // Wraps from the inside out: two levels give {"default": {"default": "./a.js"}}.
    for (int i = 0; i < levels; ++i) target = "{\"default\": " + target + "}";
    return std::string(R"({"exports": )") + target + "}";
  };
  EXPECT_EQ(exports_of(nested(900), "."), "/p/a.js");
  // Calls the parser directly, since package() would report the expected error as a test failure.
  Result<PackageJson> deep = parse_package_json("/p/package.json", nested(1100), PackageFields{kMain});
  ASSERT_FALSE(deep);
  EXPECT_THAT(deep.error().message, HasSubstr("nested deeper than 1000 levels"));
}

TEST(PackageImports, PathsPatternsAndBareTargets) {
  PackageJson p = package(R"({"imports": {
    "#dep": {"node": "dep-node", "default": "./polyfill.js"},
    "#internal/*": "./src/internal/*.js",
    "#up": "../outside.js",
    "#none": null
  }})");
  std::vector<std::string> node = {"node"};
  Result<PackageTarget> bare = resolve_package_imports(p, "#dep", node);
  ASSERT_TRUE(bare);
  // A bare target keeps its text as written, and the resolver then looks it up as a package from
  // this package's directory; a path target comes back joined to that directory.
  EXPECT_EQ(bare->kind, PackageTarget::Kind::Bare);
  EXPECT_EQ(bare->value, "dep-node");
  // Without the "node" condition the same key falls through to "default".
  Result<PackageTarget> polyfill = resolve_package_imports(p, "#dep", {});
  ASSERT_TRUE(polyfill);
  EXPECT_EQ(polyfill->kind, PackageTarget::Kind::Path);
  EXPECT_EQ(polyfill->value, "/p/polyfill.js");
  // The star takes "a/b", slash included.
  Result<PackageTarget> pattern = resolve_package_imports(p, "#internal/a/b", {});
  ASSERT_TRUE(pattern);
  EXPECT_EQ(pattern->value, "/p/src/internal/a/b.js");
  // A target that starts with "../" is neither inside the package nor a bare name, so it is
  // refused.
  EXPECT_THAT(resolve_package_imports(p, "#up", {}).error().message, HasSubstr("invalid package target"));
  // A null target gives the same message as a key that is not there at all.
  EXPECT_EQ(resolve_package_imports(p, "#none", {}).error().message,
            "package import \"#none\" is not defined by \"/p/package.json\"");
  EXPECT_EQ(resolve_package_imports(p, "#missing", {}).error().message,
            "package import \"#missing\" is not defined by \"/p/package.json\"");
  // Here a slash directly follows the "#", which is reported as a malformed specifier and not as
  // an undefined import.
  EXPECT_THAT(resolve_package_imports(p, "#/x", {}).error().message, HasSubstr("a name must follow"));
}

}  // namespace
}  // namespace korvo::resolver
