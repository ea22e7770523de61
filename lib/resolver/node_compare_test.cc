// Resolves the same specifiers on one tree as Node's own require.resolve does
// and compares the answers, with the resolver set up as Node's CommonJS loader.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/resolver/resolver.h"
#include "lib/resolver/test_tree.h"

namespace korvo::resolver {
namespace {

using testing::TempTree;

// Returns what the shell command writes to standard output, or nullopt when it cannot be started
// or exits with a non-zero status. Output gathered before a failure is thrown away.
std::optional<std::string> run(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return std::nullopt;
  std::string out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  if (pclose(pipe) != 0) return std::nullopt;
  return out;
}

// Lays out small packages, each made to settle one rule of resolution; the cases in the test below
// refer to these paths, so a change here can change what they prove.
void build_tree(const TempTree& t) {
  t.file("app/src/main.js");
  t.file("app/src/a.js");
  t.file("app/src/data.json", "{}");
  t.file("app/src/both.js");
  // Beside both.js, this shows that "./both" tries .js before .json.
  t.file("app/src/both.json", "{}");
  t.file("app/src/dir/index.js");
  // "./dir" finds this file, as extensions are tried before the folder; "./dir/" with its slash
  // must give dir/index.js.
  t.file("app/src/dir.json", "{}");
  t.file("app/src/sub/inner.js");
  t.file("app/src/index.js");
  // The main has neither "./" nor an extension, and still has to reach lib/main.js.
  t.file("app/src/withmain/package.json", R"({"main": "lib/main"})");
  t.file("app/src/withmain/lib/main.js");
  // The main points at nothing, so index.js is the fallback.
  t.file("app/src/badmain/package.json", R"({"main": "./nope.js"})");
  t.file("app/src/badmain/index.js");
  // The main names a folder, whose index.json is then the answer.
  t.file("app/src/maindir/package.json", R"({"main": "lib"})");
  t.file("app/src/maindir/lib/index.json", "{}");
  // "#pat/inner" puts "inner" in place of the star and gives src/sub/inner.js. "#bare" leads on to
  // another package, and "#cond" must take the "require" branch although "import" is listed first.
  t.file("app/package.json", R"({"name": "app", "imports": {
      "#int": "./src/a.js",
      "#pat/*": "./src/sub/*.js",
      "#bare": "dep/sub.js",
      "#cond": {"import": "./src/dir/index.js", "require": "./src/both.js"}
    }})");
  t.file("app/node_modules/dep/package.json", R"({"main": "main.js"})");
  t.file("app/node_modules/dep/main.js");
  t.file("app/node_modules/dep/sub.js");
  t.file("app/node_modules/dep/folder/index.js");
  // A package may be a single file directly in node_modules.
  t.file("app/node_modules/single.js");
  t.file("app/node_modules/@s/p/index.js");
  t.file("app/node_modules/@s/p/x.js");
  // Here "exports" overrides "main", so "ex" is cjs.js and not legacy.js. The null entry has the
  // longer prefix and shuts feature/private/b out of the wider feature pattern; the array has to
  // step over its invalid first item.
  t.file("app/node_modules/ex/package.json", R"({"name": "ex", "main": "./legacy.js", "exports": {
      ".": {"import": "./esm.mjs", "require": "./cjs.js"},
      "./feature/*": "./lib/feature/*.js",
      "./feature/private/*": null,
      "./array": ["nope:bad", "./lib/array.js"],
      "./package.json": "./package.json"
    }})");
  t.file("app/node_modules/ex/legacy.js");
  t.file("app/node_modules/ex/esm.mjs");
  t.file("app/node_modules/ex/cjs.js");
  // Exists on disk but is not exported, so "ex/hidden.js" must fail.
  t.file("app/node_modules/ex/hidden.js");
  t.file("app/node_modules/ex/lib/feature/a.js");
  t.file("app/node_modules/ex/lib/feature/private/b.js");
  t.file("app/node_modules/ex/lib/array.js");
  // A plain string stands for the "." entry alone, so other.js cannot be reached.
  t.file("app/node_modules/sugar/package.json", R"({"exports": "./only.js"})");
  t.file("app/node_modules/sugar/only.js");
  t.file("app/node_modules/sugar/other.js");
  // A second dep higher up: app/src/main.js must get the nearer one in app/node_modules, while
  // top-only is found just by climbing up to here.
  t.file("node_modules/dep/index.js");
  t.file("node_modules/top-only/index.js");
  // Nearer still for sub/inner.js, which must get this dep.
  t.file("app/src/sub/node_modules/dep/index.js");
  // Not inside any node_modules, so its own files reach it by name only through self-reference,
  // which needs "exports". "self-pkg/root.js" fails because that subpath is not listed.
  t.file("self-pkg/package.json", R"({"name": "self-pkg", "exports": {".": "./root.js", "./u": "./util.js"}})");
  t.file("self-pkg/root.js");
  t.file("self-pkg/util.js");
  t.file("self-pkg/inner/x.js");
  t.file("real/linked/index.js");
  t.file("real/linked/node_modules/only-beside-linked/index.js");
  // The link's target is relative to app/node_modules. The answer for "linked" is the real path
  // under real/linked, not the path through the link.
  t.link("app/node_modules/linked", "../../real/linked");
}

TEST(NodeCompare, AnswersAsRequireResolveDoes) {
  // Without Node there is nothing to compare with, so the test is skipped instead of failed.
  if (!run("node --version >/dev/null 2>&1 && echo ok")) GTEST_SKIP() << "node is not on PATH";
  TempTree t;
  build_tree(t);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"app/src/main.js", "./a"},
      {"app/src/main.js", "./a.js"},
      {"app/src/main.js", "./data"},
      {"app/src/main.js", "./both"},
      {"app/src/main.js", "./dir"},
      {"app/src/main.js", "./dir/"},
      {"app/src/main.js", "./withmain"},
      {"app/src/main.js", "./badmain"},
      {"app/src/main.js", "./maindir"},
      {"app/src/main.js", "."},
      {"app/src/sub/inner.js", ".."},
      {"app/src/sub/inner.js", "../a"},
      {"app/src/main.js", "./missing"},
      {"app/src/main.js", "dep"},
      {"app/src/main.js", "dep/sub"},
      {"app/src/main.js", "dep/folder"},
      {"app/src/main.js", "dep/nothing"},
      {"app/src/sub/inner.js", "dep"},
      {"app/src/main.js", "top-only"},
      {"app/src/main.js", "single"},
      {"app/src/main.js", "@s/p"},
      {"app/src/main.js", "@s/p/x"},
      {"app/src/main.js", "ex"},
      {"app/src/main.js", "ex/feature/a"},
      {"app/src/main.js", "ex/feature/private/b"},
      {"app/src/main.js", "ex/hidden.js"},
      {"app/src/main.js", "ex/array"},
      {"app/src/main.js", "ex/package.json"},
      {"app/src/main.js", "sugar"},
      {"app/src/main.js", "sugar/other.js"},
      {"app/src/main.js", "#int"},
      {"app/src/main.js", "#pat/inner"},
      {"app/src/main.js", "#bare"},
      {"app/src/main.js", "#cond"},
      {"app/src/main.js", "#undefined"},
      {"self-pkg/inner/x.js", "self-pkg"},
      {"self-pkg/inner/x.js", "self-pkg/u"},
      {"self-pkg/inner/x.js", "self-pkg/root.js"},
      {"app/src/main.js", "linked"},
      {"real/linked/index.js", "only-beside-linked"},
      {"app/src/main.js", "nowhere"},
  };
  nlohmann::json list = nlohmann::json::array();
  // createRequire needs an absolute file name, hence t.path on the importing file.
  for (const auto& [from, specifier] : cases) list.push_back({t.path(from), specifier});
  t.file("cases.json", list.dump());
  // Prints one answer for each case in the same order, with null where Node throws; the reason for
  // a failure is not compared.
  t.file("compare.js", R"(
const { createRequire } = require('module');
const cases = JSON.parse(require('fs').readFileSync(process.argv[2], 'utf8'));
const out = cases.map(([from, spec]) => {
  try { return createRequire(from).resolve(spec); } catch (e) { return null; }
});
process.stdout.write(JSON.stringify(out));
)");
  std::optional<std::string> output =
      run("node --no-deprecation '" + t.path("compare.js") + "' '" + t.path("cases.json") + "' 2>/dev/null");
  ASSERT_TRUE(output);
  nlohmann::json expected = nlohmann::json::parse(*output);
  // The loop below pairs answers with cases by index, so the lengths must agree first.
  ASSERT_EQ(expected.size(), cases.size());

  ResolveOptions options;  // Node's own: .js, .json, .node; main; index
  // "import" is left out because require never matches it.
  options.condition_names = {"require", "node", "node-addons"};
  Resolver resolver(options);
  int found = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    Result<Resolution> ours = resolver.resolve_file(t.path(cases[i].first), cases[i].second);
    std::string answer = ours ? ours->path : "(error) " + ours.error().message;
    std::string node = expected[i].is_null() ? "(error)" : expected[i].get<std::string>();
    // Where Node fails, the resolver must fail as well; finding a file would be too lenient.
    if (expected[i].is_null()) {
      EXPECT_FALSE(ours) << cases[i].first << " imports " << cases[i].second << ": we found " << answer;
    } else {
      ++found;
      EXPECT_EQ(answer, node) << cases[i].first << " imports " << cases[i].second;
    }
  }
  EXPECT_GT(found, 30);  // the tree exercises successes, not only failures
}

}  // namespace
}  // namespace korvo::resolver
