#include "lib/glob/glob.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace korvo::glob {
namespace {

struct Case {
  const char* pattern;
  const char* path;
  bool matches;
};

class GlobMatch : public ::testing::TestWithParam<Case> {};

TEST_P(GlobMatch, AgreesWithTheTable) {
  const Case& c = GetParam();
  auto g = Glob::compile(c.pattern);
  ASSERT_TRUE(g.ok()) << g.error().message;
  EXPECT_EQ(g->matches(c.path), c.matches)
      << "pattern " << c.pattern << " path " << c.path << " regex " << glob_to_regex(c.pattern);
  // A set turns paths away by the text each pattern must end with before it
  // runs its automaton: alone or beside another pattern, it answers the same.
  for (const std::vector<std::string>& patterns :
       {std::vector<std::string>{c.pattern}, std::vector<std::string>{"**/*.zz", c.pattern}}) {
    auto set = GlobSet::compile(patterns);
    ASSERT_TRUE(set.ok()) << set.error().message;
    EXPECT_EQ(set->matches_any(c.path), c.matches) << "set of " << patterns.size() << " with " << c.pattern;
    // matching() takes another route than matches_any(): it needs the indices, so it does not use
    // the shortcut that accepts a path by its ends.
    EXPECT_EQ(set->matching(c.path).empty(), !c.matches) << c.pattern;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Syntax, GlobMatch,
    ::testing::Values(
        // "*" and "?" stay within one segment, and match dot files.
        Case{"*.ts", "a.ts", true}, Case{"*.ts", ".hidden.ts", true}, Case{"*.ts", "a/b.ts", false},
        Case{"*", "", true}, Case{"a?c", "abc", true}, Case{"a?c", "a/c", false}, Case{"a?c", "aéc", true},
        Case{"a?c", "ac", false},
        // "**" as a segment crosses any number of segments, zero included.
        Case{"**/*.ts", "a.ts", true}, Case{"**/*.ts", "x/y/a.ts", true}, Case{"**/*.ts", "x/y/a.tsx", false},
        Case{"a/**/b", "a/b", true}, Case{"a/**/b", "a/x/y/b", true}, Case{"a/**/b", "ab", false},
        Case{"a/**", "a/x/y", true}, Case{"a/**", "a", true}, Case{"a/**", "ab", false},
        Case{"**", "any/thing/at/all", true}, Case{"**/node_modules/**", "node_modules", true},
        Case{"**/node_modules/**", "x/node_modules/y/z.js", true}, Case{"**/*.d.ts", "src/types.d.ts", true},
        Case{"**/*.d.ts", "src/types.ts", false},
        // "**" inside a segment is a plain "*".
        Case{"a**b", "axxb", true}, Case{"a**b", "ax/xb", false}, Case{"**.ts", "a/b.ts", false},
        // Bracket classes: ranges, negation, literal "]" and "-", never "/".
        Case{"[abc].ts", "b.ts", true}, Case{"[abc].ts", "d.ts", false}, Case{"[a-c]x", "bx", true},
        Case{"[a-c]x", "dx", false}, Case{"[!a-c]x", "dx", true}, Case{"[!a-c]x", "bx", false}, Case{"[^a]", "b", true},
        Case{"[!a]", "/", false}, Case{"a[!b]c", "a/c", false}, Case{"[]]", "]", true}, Case{"[!]]", "a", true},
        Case{"[!]]", "]", false}, Case{"[a-]", "-", true}, Case{"[.-0]", "/", false}, Case{"[.-0]", "0", true},
        Case{"[/]", "/", false}, Case{"[z-a]", "m", false}, Case{"[é-ë]", "ê", true}, Case{"[\\]]", "]", true},
        // Alternation, nested, with "/" and globstars inside.
        Case{"*.{ts,tsx}", "a.tsx", true}, Case{"*.{ts,tsx}", "a.js", false}, Case{"{a,b{c,d}}", "bd", true},
        Case{"{a,b{c,d}}", "b", false}, Case{"src/{a/b,c}/*.ts", "src/a/b/x.ts", true},
        Case{"src/{a/b,c}/*.ts", "src/c/x.ts", true}, Case{"{**/x,y}", "p/q/x", true}, Case{"{a,}b", "b", true},
        Case{"x{a/**,b}", "xa/q", true},
        // Escapes and the characters that stand for themselves.
        Case{"\\*.ts", "*.ts", true}, Case{"\\*.ts", "a.ts", false}, Case{"a\\{b,c\\}", "a{b,c}", true},
        Case{"[abc", "[abc", true}, Case{"{a,b", "{a,b", true}, Case{"a}", "a}", true}, Case{"a,b", "a,b", true},
        Case{"x\\", "x\\", true}, Case{"(a|b)+.$^", "(a|b)+.$^", true}, Case{"{a{b,c}", "{ab", true},
        // A trailing "/" names the folder with or without the slash.
        Case{"out/", "out", true}, Case{"out/", "out/", true}, Case{"out/", "out/x", false},
        // Matching is by characters and case-sensitive.
        Case{"*.TS", "a.ts", false}, Case{"ü*", "über", true},
        // Literal endings, the text a set checks first.
        Case{"src/**/*.tsx", "src/a/b.tsx", true}, Case{"src/**/*.tsx", "src/a/b.ts", false},
        Case{"**/*.d.ts", "a.d.tsx", false}, Case{"a\\*b", "a*b", true}, Case{"*.{ts,tsx}x", "a.tsxx", true},
        Case{"x.ü", "x.ü", true}, Case{"*ü", "aü", true}, Case{"{a,b", "{a,b", true}, Case{"out/", "out", true},
        // Literal beginnings: whole segments only, since "a/**" matches "a".
        Case{"out/**", "out", true}, Case{"out/**", "out/a/b", true}, Case{"out/**", "outer/a", false},
        Case{"out/**", "src/out/a", false}, Case{"a/b/**/c", "a/b/c", true}, Case{"a/bc*/d", "a/bcx/d", true},
        Case{"a/bc*/d", "a/b/d", false}, Case{"é/**", "é/x", true}, Case{"a/{b,c}/d", "a/c/d", true},
        Case{"a/b*.ts", "a/c/d.ts", false}, Case{"a/**/*.ts", "a/c/d.ts", true}));

TEST(Glob, DeepBraceNestingCompilesAndMatches) {
  std::string pattern(3000, '{');
  pattern += 'a';
  pattern += std::string(3000, '}');
  auto g = Glob::compile(pattern);
  // Either a clear error or a working matcher; never a crash.
  if (g.ok()) {
    // Braces past the nesting bound stay literal and the others only group, so however many are
    // kept, a match must contain "a".
    EXPECT_FALSE(g->matches("b"));
  }
}

TEST(GlobSet, MatchesEveryPatternInOnePass) {
  auto set = GlobSet::compile(std::vector<std::string>{"**/*.ts", "src/**", "*.md", "[x"});
  ASSERT_TRUE(set.ok());
  EXPECT_EQ(set->size(), 4u);
  // Indices follow the order in which the patterns were given. The engine's set does not promise
  // an order for its hits, so matching() sorts them.
  EXPECT_THAT(set->matching("src/a.ts"), ::testing::ElementsAre(0, 1));
  EXPECT_THAT(set->matching("README.md"), ::testing::ElementsAre(2));
  EXPECT_THAT(set->matching("[x"), ::testing::ElementsAre(3));
  EXPECT_TRUE(set->matching("lib/a.js").empty());
  EXPECT_TRUE(set->matches_any("lib/a.ts"));
  EXPECT_FALSE(set->matches_any("lib/a.js"));
}

// The set joins base and pattern with one slash: "/p/src" needs the text "/p/src/", which neither
// "/p/src" nor "/p/srcx/a" begins with. The base "/" already ends in a slash and gets no second
// one.
TEST(GlobSet, BasedPatternsMatchOnlyStrictlyBelowTheirBase) {
  auto set = GlobSet::compile(std::vector<BasedGlob>{{"/p/src", "**"}, {"/", "*.ts"}, {"", "x/*.md"}});
  ASSERT_TRUE(set.ok());
  EXPECT_THAT(set->matching("/p/src/a/b.js"), ::testing::ElementsAre(0));
  EXPECT_TRUE(set->matching("/p/src").empty());
  EXPECT_TRUE(set->matching("/p/srcx/a").empty());
  EXPECT_THAT(set->matching("/a.ts"), ::testing::ElementsAre(1));
  EXPECT_THAT(set->matching("x/y.md"), ::testing::ElementsAre(2));
  // The base is literal: glob characters in it match only themselves.
  auto literal = GlobSet::compile(std::vector<BasedGlob>{{"/p/[a]*", "*.ts"}});
  ASSERT_TRUE(literal.ok());
  EXPECT_TRUE(literal->matches_any("/p/[a]*/x.ts"));
  EXPECT_FALSE(literal->matches_any("/p/ab/x.ts"));
}

// "**/*.ext" is answered from the base and the ending alone; it must agree
// with the automaton on every text, odd bytes and line breaks included.
TEST(GlobSet, EndingPatternsAgreeWithTheAutomaton) {
  // The three names with stray bytes are not valid UTF-8: the engine rejects them, so the shortcut
  // must check the text as well as the ends. "/p.ts", "/p/ts" and "/px/a.ts" narrowly miss the
  // base or the ending.
  const std::vector<std::string> paths{"/p/a.ts", "/p/x/y/a.ts", "/p/.ts", "/p/ts", "/p.ts", "/p/", "/px/a.ts",
                                       "/p/a.d.ts", "/p/a.tsx", "/p/a\nb/c.ts", "/p/\xff.ts", "/p/\xed\xa0\x80.ts",
                                       "/p/\xc3.ts", "/p/é/ü.ts", "a.ts", "/p//a.ts", "/p/a.js", "src/b.js"};
  for (const std::string base : {"", "/p", "/p/", "/"}) {
    for (const std::vector<std::string>& patterns : {std::vector<std::string>{"**/*.ts"},
                                                     std::vector<std::string>{"**/*.ts", "**/*.d.ts"},
                                                     std::vector<std::string>{"**/*.ts", "src/*.js"}}) {
      std::vector<BasedGlob> based;
      for (const std::string& p : patterns) based.push_back(BasedGlob{base, p});
      auto set = GlobSet::compile(based);
      ASSERT_TRUE(set.ok()) << set.error().message;
      const std::string below = base.empty() || base.back() == '/' ? base : base + "/";
      for (const std::string& path : paths) {
        bool expected = false;
        for (const std::string& p : patterns) {
          auto one = Glob::compile(p);
          ASSERT_TRUE(one.ok());
          if (path.starts_with(below) && one->matches(std::string_view(path).substr(below.size()))) expected = true;
        }
        EXPECT_EQ(set->matches_any(path), expected) << "base " << base << " path " << path << " patterns "
                                                    << patterns.size() << " " << patterns.back();
        EXPECT_EQ(set->matching(path).empty(), !expected) << base << " " << path;
      }
    }
  }
}

// A default set has no engine, so both queries must return on the empty pattern list before they
// use it. Compiling an empty list gives the same state.
TEST(GlobSet, EmptySetMatchesNothing) {
  GlobSet empty;
  EXPECT_FALSE(empty.matches_any("a"));
  auto compiled = GlobSet::compile(std::vector<std::string>{});
  ASSERT_TRUE(compiled.ok());
  EXPECT_TRUE(compiled->empty());
  EXPECT_TRUE(compiled->matching("").empty());
}

TEST(GlobSet, ManyPatternsStillAnswerForEachPath) {
  std::vector<std::string> patterns;
  // These patterns start with "**" and end in "}", so they have no literal ends and the set drops
  // its early rejection: every path goes to the automaton.
  for (int i = 0; i < 300; ++i) patterns.push_back("**/dir" + std::to_string(i) + "/**/*.{ts,tsx}");
  auto set = GlobSet::compile(patterns);
  ASSERT_TRUE(set.ok()) << set.error().message;
  // A folder name must fill its segment, so "dir2" and "dir29" do not match inside "dir299".
  EXPECT_THAT(set->matching("a/dir299/b/c.tsx"), ::testing::ElementsAre(299));
  EXPECT_TRUE(set->matches_any("dir7/x.ts"));
  EXPECT_FALSE(set->matches_any("dir7/x.js"));
}

}  // namespace
}  // namespace korvo::glob
