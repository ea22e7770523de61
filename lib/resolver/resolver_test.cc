/*
 * Checks module resolution against real files: a test builds a small tree in a temporary folder,
 * asks a resolver about it, and compares the answer as text relative to that tree. Cache behaviour
 * is checked through a file system that counts the calls reaching it, so expected counts depend on
 * the exact order of the questions above them. Since facts are cached, a test that changes the
 * tree after asking sees the old answer until it clears the cache or makes a new resolver. Later
 * tests use several resolvers or threads at once, to show that cached listings are neither mixed
 * up nor read twice.
 */
#include "lib/resolver/resolver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "lib/fs/scan.h"
#include "lib/resolver/test_tree.h"

namespace korvo::resolver {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using testing::TempTree;
using testing::typescript_options;

// Counts what the resolver asks of the file system.
class CountingFileSystem : public FileSystem {
 public:
  // The overrides count first and then delegate, so a question answered with Missing, an error or
  // nothing is counted like any other.
  FileKind kind(const std::string& path) const override {
    ++kinds;
    return os_file_system()->kind(path);
  }
  Result<std::string> read_file(const std::string& path) const override {
    ++reads;
    // Keeps the order of reads, which the cache test compares exactly. Unlike the counters this is
    // a plain vector, so read it only in tests that resolve from one thread.
    read_paths.push_back(path);
    return os_file_system()->read_file(path);
  }
  std::optional<std::string> canonicalize(const std::string& path) const override {
    ++canonicalizations;
    return os_file_system()->canonicalize(path);
  }
  bool may_be_symlink(const std::string& path) const override {
    ++link_checks;
    return os_file_system()->may_be_symlink(path);
  }
  std::optional<FolderEntries> list_folder(const std::string& path) const override {
    ++listings;
    return os_file_system()->list_folder(path);
  }
  // Mutable because the overridden methods are const. The counters are atomic because the threaded
  // listing test asks from eight threads at once.
  mutable std::atomic<int> kinds{0}, reads{0}, canonicalizations{0}, link_checks{0}, listings{0};
  mutable std::vector<std::string> read_paths;
};

// GoogleTest builds a new fixture for each test, so each one starts with its own tree and a
// resolver whose caches are empty. The helpers turn results into short strings, which keeps
// expectations independent of where the temporary folder lies.
class ResolverTest : public ::testing::Test {
 protected:
  // The resolved path relative to the tree, or "error: ..." with the message.
  std::string resolve(const Resolver& resolver, std::string_view from, std::string_view specifier,
                      ResolveContext* context = nullptr) {
    // `from` is relative to the tree and made absolute here, while the specifier is passed on
    // untouched.
    Result<Resolution> r = resolver.resolve(tree.path(from), specifier, context);
    // Success and failure share one string type, so one EXPECT_EQ can check either and a surprise
    // error shows its message in the test output.
    if (!r) return "error: " + r.error().message;
    return relative(r->full_path());
  }
  std::string resolve(std::string_view from, std::string_view specifier) { return resolve(resolver, from, specifier); }
  std::string relative(const std::string& path) const {
    // The slash is part of the prefix so that a sibling folder with a longer name is not cut. With
    // root "/t/x", "/t/x/src/a.ts" loses five characters and gives "src/a.ts", while "/t/xy/a.ts"
    // comes back whole. Results are real paths by default, so this matches only while the root is
    // spelled as a real path too.
    return path.starts_with(tree.root() + "/") ? path.substr(tree.root().size() + 1) : path;
  }

  TempTree tree;
  Resolver resolver{typescript_options()};
};

// Two files compete for "./a", where .ts must beat .js, and two for "./noext", where the name as
// written must beat the one with an extension added.
TEST_F(ResolverTest, RelativeSpecifiersTryTheWrittenNameThenEachExtensionInOrder) {
  tree.file("src/a.ts");
  tree.file("src/a.js");
  tree.file("src/b.mjs");
  tree.file("src/data.json");
  tree.file("src/noext");
  tree.file("src/noext.ts");
  tree.file("lib/up.tsx");
  EXPECT_EQ(resolve("src", "./a"), "src/a.ts");
  EXPECT_EQ(resolve("src", "./b"), "src/b.mjs");
  EXPECT_EQ(resolve("src", "./data"), "src/data.json");
  EXPECT_EQ(resolve("src", "./noext"), "src/noext");
  EXPECT_EQ(resolve("src", "../lib/up"), "lib/up.tsx");
  // An absolute specifier ignores the importing folder but still has extensions tried on it.
  EXPECT_EQ(resolve("src", tree.path("lib/up")), "lib/up.tsx");
  // There is no src/src folder, so the dots must be folded in the text before the file system is
  // asked; walking the path step by step would fail at the first component.
  EXPECT_EQ(resolve("src", "./src/../a.ts"), "src/a.ts");
}

TEST_F(ResolverTest, ExtensionAliasesPreferTypeScriptSourcesAndReplaceNormalProbing) {
  tree.file("src/only-ts.ts");
  tree.file("src/both.ts");
  tree.file("src/both.js");
  // Found only because the alias list for .js also holds .js itself: an aliased ending is tried
  // with nothing but its listed replacements.
  tree.file("src/plain.js");
  tree.file("src/view.tsx");
  tree.file("src/esm.mts");
  tree.file("src/cjs.cts");
  // Appending .ts to "./odd.js" would reach this file, so the error expected below shows that
  // ordinary extension probing is off for aliased names.
  tree.file("src/odd.js.ts");
  struct Case {
    std::string specifier;
    std::string expected;
  } cases[] = {
      {"./only-ts.js", "src/only-ts.ts"},
      {"./both.js", "src/both.ts"},
      {"./plain.js", "src/plain.js"},
      {"./view.jsx", "src/view.tsx"},
      {"./view.js", "src/view.tsx"},
      {"./esm.mjs", "src/esm.mts"},
      {"./cjs.cjs", "src/cjs.cts"},
      // An aliased name is tried only with the alias extensions.
      {"./odd.js", "error: cannot find module \"./odd.js\" from \"" + tree.path("src") + "\""},
  };
  // The specifier is streamed into the failure message because all cases share this one line.
  for (const Case& c : cases) EXPECT_EQ(resolve("src", c.specifier), c.expected) << c.specifier;
}

TEST_F(ResolverTest, FoldersResolveThroughMainFieldsThenIndex) {
  tree.file("src/comp/index.tsx");
  // Sits beside the folder of the same name: "./comp" must take the file, and the trailing slash
  // in "./comp/" must rule the file out and go to the folder's index.
  tree.file("src/comp.ts");
  // The main field names a .js file that does not exist, and the alias to .ts has to apply to it
  // as it does to an import.
  tree.file("src/pkg/package.json", R"({"main": "./lib/entry.js"})");
  tree.file("src/pkg/lib/entry.ts");
  // Here main names a folder, so the lookup goes on to the index file inside it.
  tree.file("src/main-dir/package.json", R"({"main": "lib"})");
  tree.file("src/main-dir/lib/index.js");
  // A main that leads nowhere is not an error; the folder's index is used instead. A package.json
  // that cannot be parsed, as in bad-json below, is one.
  tree.file("src/broken-main/package.json", R"({"main": "./missing.js"})");
  tree.file("src/broken-main/index.ts");
  tree.file("src/bad-json/package.json", "{ not json");
  tree.file("src/index.ts");
  EXPECT_EQ(resolve("src", "./comp"), "src/comp.ts");
  EXPECT_EQ(resolve("src", "./comp/"), "src/comp/index.tsx");
  EXPECT_EQ(resolve("src", "./pkg"), "src/pkg/lib/entry.ts");
  EXPECT_EQ(resolve("src", "./main-dir"), "src/main-dir/lib/index.js");
  EXPECT_EQ(resolve("src", "./broken-main"), "src/broken-main/index.ts");
  // Both ".." from src/comp and "." from src name the folder src itself, and so end at its index
  // file.
  EXPECT_EQ(resolve("src/comp", ".."), "src/index.ts");
  EXPECT_EQ(resolve("src", "."), "src/index.ts");
  EXPECT_THAT(resolve("src", "./bad-json"),
              HasSubstr("invalid package.json \"" + tree.path("src/bad-json/package.json") + "\""));
}

// The importing folder is three levels below the root and the two node_modules folders lie at
// different heights, so "shared" shows that the nearer one wins and "outer" that the search climbs
// on when the nearer one lacks the package.
TEST_F(ResolverTest, BareSpecifiersSearchNodeModulesUpTheTreeNearestFirst) {
  tree.file("node_modules/shared/index.js");
  tree.file("node_modules/outer/package.json", R"({"main": "main.js"})");
  tree.file("node_modules/outer/main.js");
  tree.file("node_modules/outer/sub/file.js");
  // A bare name may also be a plain file in node_modules, found by adding an extension.
  tree.file("node_modules/single.js");
  // A scoped name takes two segments: in "@scope/pkg/util" the package is "@scope/pkg" and the
  // rest, "util", is the path inside it.
  tree.file("node_modules/@scope/pkg/index.ts");
  tree.file("node_modules/@scope/pkg/util.ts");
  tree.file("app/node_modules/shared/index.js");
  tree.file("app/src/deep/x.ts");
  EXPECT_EQ(resolve("app/src/deep", "shared"), "app/node_modules/shared/index.js");
  EXPECT_EQ(resolve("app/src/deep", "outer"), "node_modules/outer/main.js");
  EXPECT_EQ(resolve("app/src/deep", "outer/sub/file"), "node_modules/outer/sub/file.js");
  EXPECT_EQ(resolve("app/src/deep", "outer/sub/file.js"), "node_modules/outer/sub/file.js");
  EXPECT_EQ(resolve("app/src/deep", "single"), "node_modules/single.js");
  EXPECT_EQ(resolve("app/src/deep", "@scope/pkg"), "node_modules/@scope/pkg/index.ts");
  EXPECT_EQ(resolve("app/src/deep", "@scope/pkg/util"), "node_modules/@scope/pkg/util.ts");
  // From inside a package, its own node_modules/node_modules is never searched.
  tree.file("node_modules/outer/node_modules/node_modules/shared/index.js");
  EXPECT_EQ(resolve("node_modules/outer/node_modules", "shared"), "node_modules/shared/index.js");
  EXPECT_EQ(resolve("app", "nothing-here"),
            "error: cannot find module \"nothing-here\" from \"" + tree.path("app") + "\"");
}

TEST_F(ResolverTest, PackageExportsDecideAndStopTheSearch) {
  ResolveOptions options = typescript_options();
  // The conditions pick from the "." entry in the order the package wrote it: "types" and
  // "require" are not in this list and are passed over, and "import" matches, giving
  // dist/index.mjs.
  options.condition_names = {"import", "node"};
  Resolver esm(options);
  tree.file("node_modules/lib/package.json", R"({
    "name": "lib",
    "main": "./legacy.js",
    "exports": {
      ".": {"types": "./index.d.ts", "require": "./dist/index.cjs", "import": "./dist/index.mjs"},
      "./tokens": "./src/tokens.js",
      "./features/*": "./dist/features/*.js",
      "./features/internal/*": null,
      "./package.json": "./package.json"
    }})");
  // Exists so that falling back to `main` would succeed. The last expectation needs an error
  // instead, since a package with `exports` offers nothing outside them.
  tree.file("node_modules/lib/legacy.js");
  tree.file("node_modules/lib/dist/index.cjs");
  tree.file("node_modules/lib/dist/index.mjs");
  // The exports target is written as tokens.js, so this file is found only if extension aliases
  // apply to targets as well.
  tree.file("node_modules/lib/src/tokens.ts");
  tree.file("node_modules/lib/dist/features/a.js");
  // Present on disk, yet it must stay out of reach. "./features/internal/b" matches both patterns,
  // and the longer prefix "./features/internal/" wins over "./features/", so its null target
  // decides.
  tree.file("node_modules/lib/dist/features/internal/b.js");
  tree.file("node_modules/lib/dist/hidden.js");
  // Creates a nearer node_modules folder without the package, which the search must pass over and
  // keep climbing.
  tree.file("app/node_modules/.keep");
  tree.file("outer/node_modules/lib/dist/hidden.js");
  EXPECT_EQ(resolve(esm, "app", "lib"), "node_modules/lib/dist/index.mjs");
  EXPECT_EQ(resolve(esm, "app", "lib/tokens"), "node_modules/lib/src/tokens.ts");
  EXPECT_EQ(resolve(esm, "app", "lib/features/a"), "node_modules/lib/dist/features/a.js");
  EXPECT_EQ(resolve(esm, "app", "lib/package.json"), "node_modules/lib/package.json");
  const std::string manifest = tree.path("node_modules/lib/package.json");
  EXPECT_EQ(resolve(esm, "app", "lib/features/internal/b"),
            "error: package subpath \"./features/internal/b\" is not exported by \"" + manifest + "\"");
  EXPECT_EQ(resolve(esm, "app", "lib/dist/hidden.js"),
            "error: package subpath \"./dist/hidden.js\" is not exported by \"" + manifest + "\"");
  // The "*" stands for "none", giving ./dist/features/none.js. The entry matched, so this is a
  // missing target and not an unexported subpath, and the message names the target as the package
  // wrote it.
  EXPECT_EQ(resolve(esm, "app", "lib/features/none"),
            "error: cannot find \"" + tree.path("node_modules/lib/dist/features/none.js") +
                "\", the target of \"./features/none\" in \"" + manifest + "\"");
  // With no condition but "default" nothing matches the root entry.
  EXPECT_EQ(resolve("app", "lib"), "error: package subpath \".\" is not exported by \"" + manifest + "\"");
}

// The tree has no node_modules folder, so only the name in the package.json above the importing
// folder can lead to these files. The same `exports` rules hold as from outside: a subpath that is
// not listed is refused.
TEST_F(ResolverTest, PackagesReferToThemselvesByNameThroughExports) {
  tree.file("pkg/package.json",
            R"({"name": "@me/pkg", "exports": {".": "./src/index.ts", "./util": "./src/util.ts"}})");
  tree.file("pkg/src/index.ts");
  tree.file("pkg/src/util.ts");
  tree.file("pkg/src/deep/x.ts");
  EXPECT_EQ(resolve("pkg/src/deep", "@me/pkg"), "pkg/src/index.ts");
  EXPECT_EQ(resolve("pkg/src/deep", "@me/pkg/util"), "pkg/src/util.ts");
  EXPECT_THAT(resolve("pkg/src/deep", "@me/pkg/other"), HasSubstr("is not exported"));
}

TEST_F(ResolverTest, HashSpecifiersUseTheImportsOfTheGoverningPackage) {
  // The targets cover three routes: a fixed file, a pattern whose target is written .js but exists
  // as .ts, and a bare specifier that is looked up in node_modules like an ordinary import.
  tree.file("app/package.json", R"({"imports": {
    "#theme": "./src/theme/index.ts",
    "#utils/*": "./src/utils/*.js",
    "#dep": "dep/sub"
  }})");
  tree.file("app/src/theme/index.ts");
  tree.file("app/src/utils/color.ts");
  tree.file("app/node_modules/dep/sub.js");
  tree.file("app/src/pages/page.ts");
  EXPECT_EQ(resolve("app/src/pages", "#theme"), "app/src/theme/index.ts");
  EXPECT_EQ(resolve("app/src/pages", "#utils/color"), "app/src/utils/color.ts");
  EXPECT_EQ(resolve("app/src/pages", "#dep"), "app/node_modules/dep/sub.js");
  // A "#" name that the governing package.json does not define is an error; it is not looked for
  // in node_modules.
  EXPECT_EQ(resolve("app/src/pages", "#nope"),
            "error: package import \"#nope\" is not defined by \"" + tree.path("app/package.json") + "\"");
  tree.file("loose/x.ts");
  // No package.json in the tree governs this folder, so only the part of the message that names no
  // manifest is checked.
  EXPECT_THAT(resolve("loose", "#theme"), HasSubstr("package import \"#theme\" is not defined"));
}

TEST_F(ResolverTest, TsconfigIsDiscoveredPerImportingFolder) {
  // The text holds a comment, trailing commas and an `extends` without its .json ending, and all
  // three have to be accepted.
  tree.file("web/tsconfig.json", R"({
    // the web app
    "extends": "./tsconfig.base",
    "compilerOptions": {"paths": {"@/*": ["./src/*"], "tokens": ["./design/tokens.ts"]},},
  })");
  tree.file("web/tsconfig.base.json", R"({"compilerOptions": {"baseUrl": "."}})");
  tree.file("web/src/button.tsx");
  tree.file("web/design/tokens.ts");
  tree.file("web/shared/helpers.ts");
  tree.file("web/src/pages/home.tsx");
  tree.file("docs/tsconfig.json", R"({"compilerOptions": {"paths": {"@/*": ["./content/*"]}}})");
  tree.file("docs/content/button.tsx");
  tree.file("docs/pages/a.mdx");
  EXPECT_EQ(resolve("web/src/pages", "@/button"), "web/src/button.tsx");
  EXPECT_EQ(resolve("web/src/pages", "tokens"), "web/design/tokens.ts");
  EXPECT_EQ(resolve("web/src/pages", "shared/helpers"), "web/shared/helpers.ts");  // through baseUrl
  EXPECT_EQ(resolve("docs/pages", "@/button"), "docs/content/button.tsx");
  // Without the tsconfig the same specifiers are ordinary packages.
  Result<Resolution> plain = resolver.resolve_with_tsconfig(tree.path("web/src/pages"), "@/button", nullptr);
  // Nothing named "@/button" is installed, so with the mapping gone the lookup has to fail.
  EXPECT_FALSE(plain);
  Result<std::shared_ptr<const Tsconfig>> found = resolver.find_tsconfig(tree.path("web/src/pages"));
  // Two checks, because a success can hold a null pointer, meaning that there is no tsconfig.
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->path, tree.path("web/tsconfig.json"));
  // The file itself comes first and then what it extends, in the order of the chain.
  EXPECT_THAT((*found)->files, ElementsAre(tree.path("web/tsconfig.json"), tree.path("web/tsconfig.base.json")));
  Result<std::shared_ptr<const Tsconfig>> none = resolver.find_tsconfig(tree.path(""));
  // Finding no tsconfig counts as success. The pointer is left unchecked because the search also
  // climbs through folders above the tree, which the test does not control.
  ASSERT_TRUE(none);
}

TEST_F(ResolverTest, TsconfigExtendsPackagesAndFallsBackToNodeModules) {
  tree.file("node_modules/@org/tsconfig/tsconfig.json", R"({"compilerOptions": {"paths": {"~/*": ["./*"]}}})");
  tree.file("node_modules/@org/tsconfig/shared.ts");
  // Extends a package by its bare name, which leads to the tsconfig.json in that package's folder.
  // Together with lib below this makes a chain of three files.
  tree.file("node_modules/@org/strict/strict.json", R"({"extends": "@org/tsconfig", "compilerOptions": {}})");
  tree.file("node_modules/react/index.js");
  tree.file("app/tsconfig.json", R"({"extends": "@org/strict/strict.json",
    "compilerOptions": {"paths": {"react": ["./shims/react"], "~/*": ["./src/*"]}}})");
  tree.file("app/src/only-in-app.ts");
  tree.file("lib/tsconfig.json", R"({"extends": "@org/strict/strict"})");
  tree.file("lib/a.ts");
  // Inherited `paths` stay relative to the package that wrote them.
  EXPECT_EQ(resolve("lib", "~/shared"), "node_modules/@org/tsconfig/shared.ts");
  EXPECT_EQ(resolve("app", "~/only-in-app"), "app/src/only-in-app.ts");
  // A mapping whose targets are all missing lets the ordinary lookup go on.
  EXPECT_EQ(resolve("app", "react"), "node_modules/react/index.js");
}

// A relative specifier cannot be changed by `paths` or `baseUrl`, so it resolves in spite of the
// bad file. A bare one could be, so it fails with the tsconfig's error even though the package is
// installed.
TEST_F(ResolverTest, BrokenTsconfigFailsOnlyTheSpecifiersItCouldChange) {
  tree.file("app/tsconfig.json", "{\"compilerOptions\": {\"paths\": }}");
  tree.file("app/a.ts");
  tree.file("app/node_modules/dep/index.js");
  EXPECT_EQ(resolve("app", "./a"), "app/a.ts");
  EXPECT_THAT(resolve("app", "dep"), HasSubstr("invalid tsconfig \"" + tree.path("app/tsconfig.json") + "\""));

  // The two files extend each other. The chain runs tsconfig.json, b.json, tsconfig.json, and must
  // end in an error that names b.json instead of going round for ever.
  tree.file("cycle/tsconfig.json", R"({"extends": "./b.json"})");
  tree.file("cycle/b.json", R"({"extends": "./tsconfig.json"})");
  tree.file("cycle/node_modules/dep/index.js");
  std::string cycle = resolve("cycle", "dep");
  EXPECT_THAT(cycle, HasSubstr("extends itself"));
  EXPECT_THAT(cycle, HasSubstr(tree.path("cycle/b.json")));

  tree.file("lost/tsconfig.json", R"({"extends": "./nowhere"})");
  // "dep" is not installed here either, and the error must be about the tsconfig, which is read
  // first.
  EXPECT_EQ(resolve("lost", "dep"),
            "error: cannot find \"./nowhere\", which \"" + tree.path("lost/tsconfig.json") + "\" extends");
}

TEST_F(ResolverTest, SymlinkedPackagesResolveToRealPathsAndTheirOwnDependencies) {
  // A pnpm-style layout: the package's dependencies sit beside its real folder.
  tree.file("node_modules/.pnpm/ui@1/node_modules/ui/package.json", R"({"main": "index.js"})");
  tree.file("node_modules/.pnpm/ui@1/node_modules/ui/index.js");
  tree.file("node_modules/.pnpm/ui@1/node_modules/colors/index.js");
  // A relative link target counts from the folder that holds the link: two steps up from
  // app/node_modules is the root of the tree.
  tree.link("app/node_modules/ui", "../../node_modules/.pnpm/ui@1/node_modules/ui");
  tree.file("packages/local/index.ts");
  tree.link("app/node_modules/local", tree.path("packages/local"));
  tree.file("app/src/main.ts");
  EXPECT_EQ(resolve("app/src", "ui"), "node_modules/.pnpm/ui@1/node_modules/ui/index.js");
  EXPECT_EQ(resolve("app/src", "local"), "packages/local/index.ts");
  // Importing from the symlinked folder searches from its real place, as Node does.
  EXPECT_EQ(resolve("app/node_modules/ui", "colors"), "node_modules/.pnpm/ui@1/node_modules/colors/index.js");
  Result<Resolution> via_link = resolver.resolve_file(tree.path("app/node_modules/ui/index.js"), "colors");
  ASSERT_TRUE(via_link) << via_link.error().message;

  ResolveOptions keep = typescript_options();
  // With links kept, the result is the path through the link and not the real one under packages.
  keep.symlinks = false;
  Resolver keep_links(keep);
  EXPECT_EQ(resolve(keep_links, "app/src", "local"), "app/node_modules/local/index.ts");

  // The links point at each other, so following them never reaches a file. That has to read as not
  // found, like any missing path.
  tree.link("loop/a", "b");
  tree.link("loop/b", "a");
  EXPECT_THAT(resolve("loop", "./a"), HasSubstr("cannot find module"));
}

TEST_F(ResolverTest, QueryAndFragmentAreKept) {
  tree.file("src/a.ts");
  // Gives "#a" a meaning as an import: a leading "#" starts such a name, while a later one starts
  // the fragment.
  tree.file("src/package.json", R"({"imports": {"#a": "./a.js"}})");
  struct Case {
    const char* specifier;
    const char* path;
    const char* query;
    const char* fragment;
  } cases[] = {
      {"./a?raw", "src/a.ts", "?raw", ""},
      {"./a.js#top", "src/a.ts", "", "#top"},
      {"./a?x=1#y?z", "src/a.ts", "?x=1", "#y?z"},
      {"#a?inline", "src/a.ts", "?inline", ""},
  };
  // "./a?x=1#y?z" shows where the cuts fall: the query runs from the first "?" to the "#", and
  // everything after that is fragment, including the second "?".
  for (const Case& c : cases) {
    Result<Resolution> r = resolver.resolve(tree.path("src"), c.specifier);
    ASSERT_TRUE(r) << c.specifier << ": " << r.error().message;
    EXPECT_EQ(relative(r->path), c.path) << c.specifier;
    EXPECT_EQ(r->query, c.query) << c.specifier;
    EXPECT_EQ(r->fragment, c.fragment) << c.specifier;
    EXPECT_EQ(r->full_path(), r->path + c.query + c.fragment);
  }
  // With the query taken off, nothing is left to look up.
  EXPECT_THAT(resolve("src", "?raw"), HasSubstr("names no file"));
}

TEST_F(ResolverTest, BadSpecifiersAreErrorsThatSayWhy) {
  tree.dir("src");
  EXPECT_THAT(resolve("src", ""), HasSubstr("empty module specifier"));
  EXPECT_EQ(resolve("src", "node:fs"), "error: \"node:fs\" is a Node.js built-in module, not a file");
  // The length is given because a view made from the bare literal would end at the NUL and see
  // only "./a". The five characters are ".", "/", "a", NUL and "b".
  EXPECT_THAT(resolve("src", std::string_view("./a\0b", 5)), HasSubstr("NUL"));
}

TEST_F(ResolverTest, ProbingRecordsMissingPathsWhoseCreationChangesTheAnswer) {
  tree.file("app/src/a.ts");
  tree.file("app/package.json", "{}");
  // An answer already cached is walked again in probing mode, to list its paths.
  EXPECT_THAT(resolve("app/src", "./b"), HasSubstr("cannot find"));
  ResolveContext missing_file;
  EXPECT_THAT(resolve(resolver, "app/src", "./b", &missing_file), HasSubstr("cannot find"));
  const std::string b = tree.path("app/src/b");
  // An exact, ordered list: the written name, then the nine extensions. No index file or
  // package.json below "b" appears, because "b" itself is missing, and no tsconfig, because the
  // specifier is relative.
  EXPECT_THAT(missing_file.missing_dependencies(),
              ElementsAre(b, b + ".tsx", b + ".ts", b + ".mts", b + ".cts", b + ".jsx", b + ".mjs", b + ".cjs",
                          b + ".js", b + ".json"));

  ResolveContext missing_package;
  EXPECT_THAT(resolve(resolver, "app/src", "dep", &missing_package), HasSubstr("cannot find"));
  // Only a superset can be asked for, since the search goes on into folders above the tree and
  // records those too.
  EXPECT_THAT(missing_package.missing_dependencies(),
              IsSupersetOf({tree.path("app/src/node_modules"), tree.path("app/node_modules"), tree.path("node_modules"),
                            tree.path("app/src/tsconfig.json")}));
  // The manifest says nothing about "dep" but was still read on the way, so a change to it could
  // change the answer.
  EXPECT_THAT(missing_package.file_dependencies(), Contains(tree.path("app/package.json")));

  // Creating what was missing makes the same resolution succeed once the caches are cleared.
  tree.file("app/node_modules/dep/index.js");
  tree.file("app/src/b.mts");
  resolver.clear_cache();
  EXPECT_EQ(resolve("app/src", "dep"), "app/node_modules/dep/index.js");
  EXPECT_EQ(resolve("app/src", "./b"), "app/src/b.mts");

  ResolveContext found;
  // The line above the context has already cached this answer; the dependencies must be listed all
  // the same.
  EXPECT_EQ(resolve(resolver, "app/src", "dep", &found), "app/node_modules/dep/index.js");
  EXPECT_THAT(found.file_dependencies(), Contains(tree.path("app/node_modules/dep/index.js")));
}

TEST_F(ResolverTest, CachesServeRepeatedResolutionsUntilCleared) {
  auto fs = std::make_shared<CountingFileSystem>();
  Resolver cached(typescript_options(), fs);
  tree.file("tsconfig.json", R"({"compilerOptions": {"paths": {"@/*": ["./src/*"]}}})");
  tree.file("node_modules/lib/package.json", R"({"exports": {".": "./index.js"}})");
  tree.file("node_modules/lib/index.js");
  tree.file("src/tokens.ts");
  // Twenty importing folders make twenty different questions of each kind, so the low read count
  // below comes from shared facts about files and not only from repeated answers.
  for (int i = 0; i < 20; ++i) tree.file("src/f" + std::to_string(i) + "/x.ts");
  for (int i = 0; i < 20; ++i) {
    std::string dir = "src/f" + std::to_string(i);
    EXPECT_EQ(resolve(cached, dir, "lib"), "node_modules/lib/index.js");
    EXPECT_EQ(resolve(cached, dir, "@/tokens"), "src/tokens.ts");
    EXPECT_EQ(resolve(cached, dir, "../tokens"), "src/tokens.ts");
  }
  // Each file that resolution needs is read once; nothing else is read.
  EXPECT_EQ(fs->reads, 2);
  // The tsconfig comes first because its `paths` are consulted before node_modules is searched.
  EXPECT_THAT(fs->read_paths, ElementsAre(tree.path("tsconfig.json"), tree.path("node_modules/lib/package.json")));
  int kinds = fs->kinds;
  EXPECT_EQ(resolve(cached, "src/f3", "lib"), "node_modules/lib/index.js");
  // A question asked before is answered without a single further stat call.
  EXPECT_EQ(fs->kinds, kinds);

  // A fact stays cached, even when stale, until the cache is cleared.
  EXPECT_THAT(resolve(cached, "src", "./late"), HasSubstr("cannot find"));
  tree.file("src/late.ts");
  EXPECT_THAT(resolve(cached, "src", "./late"), HasSubstr("cannot find"));
  cached.clear_cache();
  EXPECT_EQ(resolve(cached, "src", "./late"), "src/late.ts");
  EXPECT_EQ(resolve(cached, "src", "lib"), "node_modules/lib/index.js");
  // Two reads before the clear and two after it: the bare "lib" needs both files again.
  EXPECT_EQ(fs->reads, 4);
}

TEST_F(ResolverTest, AFolderAskedAboutThreeTimesIsListedOnceAndAnswersForItsEntries) {
  auto fs = std::make_shared<CountingFileSystem>();
  Resolver cached(typescript_options(), fs);
  tree.file("src/a.ts");
  tree.file("src/b.ts");
  tree.file("src/c.ts");
  tree.dir("src/dir");
  tree.link("src/link.ts", tree.path("src/a.ts"));
  tree.link("src/dangling.ts", tree.path("src/gone.ts"));
  EXPECT_EQ(cached.kind(tree.path("src/a.ts")), FileKind::File);
  EXPECT_EQ(cached.kind(tree.path("src/b.ts")), FileKind::File);
  // So far both answers came from stat calls. The next question about this folder is the third and
  // triggers the listing.
  EXPECT_EQ(fs->listings, 0);  // two questions, as each folder above a project gets, are not worth a listing
  EXPECT_EQ(cached.kind(tree.path("src/c.ts")), FileKind::File);
  EXPECT_EQ(cached.kind(tree.path("src/dir")), FileKind::Directory);
  EXPECT_EQ(fs->listings, 1);
  // The calls for a and b. The third question and the one about the folder entry were answered
  // from the listing.
  EXPECT_EQ(fs->kinds, 2);
  // Links are followed, so the listing does not answer for them.
  EXPECT_EQ(cached.kind(tree.path("src/link.ts")), FileKind::File);
  EXPECT_EQ(cached.kind(tree.path("src/dangling.ts")), FileKind::Missing);
  EXPECT_EQ(fs->kinds, 4);
  EXPECT_FALSE(cached.may_be_link(tree.path("src/b.ts")));
  EXPECT_FALSE(cached.may_be_link(tree.path("src/dir")));
  EXPECT_TRUE(cached.may_be_link(tree.path("src/link.ts")));
  EXPECT_TRUE(cached.may_be_link(tree.path("src/dangling.ts")));
  // Four questions cost two checks, so the listing settled the other two by itself.
  EXPECT_EQ(fs->link_checks, 2);
  // A name the listing lacks is looked at itself: files created since are found.
  tree.file("src/late.ts");
  EXPECT_EQ(cached.kind(tree.path("src/late.ts")), FileKind::File);
  EXPECT_FALSE(cached.may_be_link(tree.path("src/late.ts")));
  EXPECT_EQ(cached.kind(tree.path("src/none.ts")), FileKind::Missing);
  EXPECT_EQ(fs->listings, 1);
  // Relative paths are never answered from the caches.
  EXPECT_EQ(cached.kind("src/a.ts"), FileKind::Missing);
  cached.clear_cache();
  cached.kind(tree.path("src/a.ts"));
  cached.kind(tree.path("src/b.ts"));
  cached.kind(tree.path("src/c.ts"));
  // Clearing also forgets how often a folder was asked about, so it takes three new questions to
  // list it again.
  EXPECT_EQ(fs->listings, 2);
}

TEST_F(ResolverTest, APathAskedAboutAgainAnswersAsItsListingAndItsOwnFactsDo) {
  auto fs = std::make_shared<CountingFileSystem>();
  Resolver cached(typescript_options(), fs);
  for (const char* name : {"src/a.ts", "src/b.ts", "src/c.ts", "other/a.ts"}) tree.file(name);
  tree.dir("src/dir");
  tree.link("src/link.ts", tree.path("src/a.ts"));
  for (const char* name : {"src/a.ts", "src/b.ts", "src/c.ts"}) cached.kind(tree.path(name));  // lists src
  tree.file("src/late.ts");
  tree.file("src/dir/a.ts");
  // Removed so that other/a.ts is missing while src has an a.ts: an answer taken from the wrong
  // folder's listing would show as File.
  tree.remove("other/a.ts");
  struct Case {
    const char* path;
    bool may_be_link;
    FileKind kind;
    int stats;  // stat calls the first kind question adds
  };
  const Case cases[] = {
      {"src/a.ts", false, FileKind::File, 0},       {"src/dir", false, FileKind::Directory, 0},
      {"src/link.ts", true, FileKind::File, 1},     {"src/late.ts", false, FileKind::File, 1},
      {"src/none.ts", false, FileKind::Missing, 1}, {"src/a.ts", false, FileKind::File, 0},
      // Below the listed folder, or naming it, the listing's names say nothing.
      {"src/dir/a.ts", false, FileKind::File, 1},   {"src/.", false, FileKind::Directory, 1},
      {"src//a.ts", false, FileKind::File, 1},
  };
  // Both questions are asked before and after a fact is stored, and must agree. The count is
  // compared with its value at the start of each case, so a second kind question that reached the
  // file system would show up as one call too many.
  for (const Case& c : cases) {
    const std::string path = tree.path(c.path);
    const int stats = fs->kinds;
    EXPECT_EQ(cached.may_be_link(path), c.may_be_link) << c.path;
    EXPECT_EQ(cached.kind(path), c.kind) << c.path;
    EXPECT_EQ(cached.kind(path), c.kind) << c.path;
    EXPECT_EQ(cached.may_be_link(path), c.may_be_link) << c.path;
    EXPECT_EQ(fs->kinds - stats, c.stats) << c.path;
  }
  // The same name in another folder is that folder's.
  EXPECT_EQ(cached.kind(tree.path("other/a.ts")), FileKind::Missing);
  // src once; src/dir and "src/" as folders of their own, on their third question.
  EXPECT_EQ(fs->listings, 3);
}

TEST_F(ResolverTest, AFactStatedBeforeItsFolderWasListedStillAnswersOverTheListing) {
  auto fs = std::make_shared<CountingFileSystem>();
  Resolver cached(typescript_options(), fs);
  tree.file("src/b.ts");
  const std::string a = tree.path("src/a.ts");
  const std::string b = tree.path("src/b.ts");
  EXPECT_EQ(cached.kind(a), FileKind::Missing);  // stat'ed: the folder is asked about once
  EXPECT_EQ(cached.kind(tree.path("src/x.ts")), FileKind::Missing);
  tree.file("src/a.ts");
  tree.remove("src/b.ts");
  tree.file("src/c.ts");
  // Third question, so the folder is listed; b is not in the listing and is then stat'ed itself,
  // which makes the third stat call.
  EXPECT_EQ(cached.kind(b), FileKind::Missing);  // lists the folder, which now holds a and c only
  EXPECT_EQ(fs->listings, 1);
  // The listing holds a, but the fact came first; c was never stat'ed.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(cached.kind(a), FileKind::Missing);
    EXPECT_EQ(cached.kind(tree.path("src/c.ts")), FileKind::File);
    EXPECT_EQ(cached.kind(b), FileKind::Missing);
  }
  EXPECT_EQ(fs->kinds, 3);  // a, x, and b once the listing lacked it
}

TEST_F(ResolverTest, AFolderTheScanReadIsListedFromItsReadUnlessItChangedSince) {
  for (int i = 0; i < 70; ++i) tree.file("src/f" + std::to_string(i) + ".ts");
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // its timestamps settle
  // ASSERT_TRUE needs a function that returns void, and on failure it leaves only this lambda, not
  // the test.
  const auto scan = [&] { ASSERT_TRUE(fs::scan_files(fs::ScanOptions{tree.root(), {"src/*.ts"}, {}}).ok()); };
  // Three questions are what it takes to have src listed: f0 and f1 are stat'ed and f2 brings the
  // listing. The parameter hides the fixture's resolver.
  const auto list = [&](const Resolver& resolver) {
    for (int i = 0; i < 3; ++i) resolver.kind(tree.path("src/f" + std::to_string(i) + ".ts"));
  };
  scan();
  // The folder now differs from what the scan read. Reusing that read would still report f5 as a
  // file, so a fresh listing is needed.
  tree.remove("src/f5.ts");
  tree.file("src/late.ts");
  Resolver changed(typescript_options());
  list(changed);
  EXPECT_EQ(changed.kind(tree.path("src/f5.ts")), FileKind::Missing);
  EXPECT_FALSE(changed.may_be_link(tree.path("src/late.ts")));
  EXPECT_EQ(changed.kind(tree.path("src/late.ts")), FileKind::File);

  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  scan();
  auto counting = std::make_shared<CountingFileSystem>();
  Resolver unchanged(typescript_options(), counting);
  list(unchanged);
  EXPECT_EQ(unchanged.kind(tree.path("src/f5.ts")), FileKind::Missing);
  EXPECT_EQ(unchanged.kind(tree.path("src/f6.ts")), FileKind::File);
  EXPECT_EQ(unchanged.kind(tree.path("src/late.ts")), FileKind::File);
  EXPECT_FALSE(unchanged.may_be_link(tree.path("src/f69.ts")));
  // The scan's names answer: only the two questions before the listing and the missing name were stat'ed.
  EXPECT_EQ(counting->listings, 1);
  EXPECT_EQ(counting->kinds, 3);
  EXPECT_EQ(counting->link_checks, 0);
}

TEST_F(ResolverTest, AListingAnswersOnlyForItsOwnResolverUntilItsCacheIsCleared) {
  Resolver first(typescript_options());
  tree.file("src/a.ts");
  tree.file("src/b.ts");
  tree.file("src/c.ts");
  const std::string a = tree.path("src/a.ts");
  const std::string b = tree.path("src/b.ts");
  const std::string c = tree.path("src/c.ts");
  EXPECT_EQ(first.kind(a), FileKind::File);
  EXPECT_EQ(first.kind(b), FileKind::File);
  EXPECT_EQ(first.kind(c), FileKind::File);  // lists the folder
  tree.remove("src/c.ts");
  // The answer came from the listing, not from a stat call, and has to stay just as fixed when the
  // file goes away.
  EXPECT_EQ(first.kind(c), FileKind::File);  // stale, as every cached fact
  EXPECT_EQ(first.kind(a), FileKind::File);
  // Another resolver, and the first one once cleared, look at the folder afresh.
  Resolver second(typescript_options());
  // Asked right after the first resolver on the same thread, whose listing still holds c. An
  // answer taken from there would be File.
  EXPECT_EQ(second.kind(c), FileKind::Missing);
  EXPECT_EQ(second.kind(a), FileKind::File);
  EXPECT_EQ(second.kind(b), FileKind::File);
  EXPECT_EQ(second.kind(c), FileKind::Missing);
  // Going back to the first resolver must bring back its own view, although the second one has
  // listed the same folder since.
  EXPECT_EQ(first.kind(c), FileKind::File);
  first.clear_cache();
  EXPECT_EQ(first.kind(c), FileKind::Missing);
  EXPECT_EQ(first.kind(a), FileKind::File);
  EXPECT_EQ(first.kind(b), FileKind::File);
  EXPECT_EQ(first.kind(c), FileKind::Missing);
  // Different epochs are what keep an answer remembered for one resolver from being used for the
  // other.
  EXPECT_NE(first.cache_epoch(), second.cache_epoch());
}

TEST_F(ResolverTest, ThreadsAskingAboutOneFolderAtOnceListItOnce) {
  // A listing slow enough that the other threads ask while it runs.
  class SlowListing : public CountingFileSystem {
   public:
    std::optional<FolderEntries> list_folder(const std::string& path) const override {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      return CountingFileSystem::list_folder(path);
    }
  };
  auto fs = std::make_shared<SlowListing>();
  Resolver cached(typescript_options(), fs);
  for (int i = 0; i < 8; ++i) tree.file("src/f" + std::to_string(i) + ".ts");
  // Workers only count mismatches, and the expectations run once, after they have been joined.
  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 8; ++t) {
    // `t` is captured by value, since the loop changes it while the thread is already running.
    workers.emplace_back([&, t] {
      for (int i = 0; i < 8; ++i) {
        // Each worker starts at another file and goes round all eight; worker 3 asks 3, 4, 5, 6,
        // 7, 0, 1, 2. The first questions therefore meet in one folder under different names.
        if (cached.kind(tree.path("src/f" + std::to_string((t + i) % 8) + ".ts")) != FileKind::File) ++wrong;
        if (cached.kind(tree.path("src/none" + std::to_string(t) + ".ts")) != FileKind::Missing) ++wrong;
      }
    });
  }
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(fs->listings, 1);
}

// The failed lookup is asked twice as well: that a path has no real path is a fact to be cached
// too, so four questions make two calls.
TEST_F(ResolverTest, CanonicalPathsOfFoldersAreCached) {
  auto fs = std::make_shared<CountingFileSystem>();
  Resolver cached(typescript_options(), fs);
  tree.dir("real");
  tree.link("alias", tree.path("real"));
  EXPECT_EQ(cached.canonical(tree.path("alias")), tree.path("real"));
  EXPECT_EQ(cached.canonical(tree.path("alias")), tree.path("real"));
  EXPECT_EQ(cached.canonical(tree.path("gone")), std::nullopt);
  EXPECT_EQ(cached.canonical(tree.path("gone")), std::nullopt);
  EXPECT_EQ(fs->canonicalizations, 2);
}

TEST_F(ResolverTest, ConcurrentResolutionsAndClearsAgree) {
  tree.file("tsconfig.json", R"({"compilerOptions": {"paths": {"@/*": ["./src/*"]}}})");
  tree.file("node_modules/lib/package.json", R"({"exports": {"./*": "./dist/*.js"}})");
  for (int i = 0; i < 16; ++i) {
    tree.file("node_modules/lib/dist/m" + std::to_string(i) + ".js");
    tree.file("src/s" + std::to_string(i) + ".ts");
  }
  std::atomic<int> wrong{0};
  std::atomic<bool> stop{false};
  // Clears without pause while the workers resolve. The files do not change meanwhile, so a clear
  // may cost repeated work but must never alter an answer.
  std::thread clearer([&] {
    while (!stop) {
      resolver.clear_cache();
      std::this_thread::yield();
    }
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < 6; ++t) {
    workers.emplace_back([&, t] {
      for (int k = 0; k < 300; ++k) {
        int i = (t + k) % 16;
        Result<Resolution> a = resolver.resolve(tree.path("src"), "lib/m" + std::to_string(i));
        Result<Resolution> b = resolver.resolve(tree.path("src"), "@/s" + std::to_string(i));
        // The result is tested before its path is read, because a failed one holds no resolution.
        if (!a || a->path != tree.path("node_modules/lib/dist/m" + std::to_string(i) + ".js")) ++wrong;
        if (!b || b->path != tree.path("src/s" + std::to_string(i) + ".ts")) ++wrong;
      }
    });
  }
  for (std::thread& w : workers) w.join();
  // Set only after the workers are joined, so that clears go on for their whole run, and before
  // the clearer is joined, which would otherwise never return.
  stop = true;
  clearer.join();
  EXPECT_EQ(wrong, 0);
}

TEST(NodePath, SplitsOnColonsAndMakesFoldersAbsolute) {
  // The text splits into "/a/b", an empty entry and "/c/"; the empty one is dropped and the
  // trailing slash of the last removed.
  std::vector<std::string> folders = split_node_path("/a/b::/c/");
  EXPECT_THAT(folders, ElementsAre("/a/b", "/c"));
  EXPECT_TRUE(split_node_path("").empty());
}

TEST_F(ResolverTest, AbsoluteModuleFoldersComeAfterEveryNodeModulesFolder) {
  tree.file("global/extra/index.js");
  tree.file("global/shared/index.js");
  tree.file("node_modules/shared/index.js");
  tree.dir("app");
  ResolveOptions options = typescript_options();
  // The absolute folder holds packages directly, so "extra" is sought at global/extra with no
  // node_modules in between. "shared" exists in both places and must come from node_modules.
  options.modules = {"node_modules", tree.path("global")};
  Resolver with_global(options);
  EXPECT_EQ(resolve(with_global, "app", "extra"), "global/extra/index.js");
  EXPECT_EQ(resolve(with_global, "app", "shared"), "node_modules/shared/index.js");
}

}  // namespace
}  // namespace korvo::resolver
