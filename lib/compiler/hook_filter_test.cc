/*
 * Takes filters from JSON text to a verdict, so the parser and the matcher are tested together.
 * One table pairs a filter with a path, a text and the expected answer; the other pairs a refused
 * filter with its exact error message. Two helpers turn the JSON into a filter or into its error
 * text.
 */
#include "lib/compiler/hook_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvo::compiler {
namespace {

// A refused filter fails the test and then yields the empty filter. That one admits everything, so
// later expectations still run but say little.
HookFilter filter_of(const char* json) {
  Result<Json> value = parse_json(json);
  EXPECT_TRUE(value.ok()) << json;
  Result<HookFilter> filter = parse_hook_filter(*value);
  EXPECT_TRUE(filter.ok()) << json << ": " << (filter.ok() ? "" : filter.error().message);
  return filter.ok() ? std::move(filter).value() : HookFilter{};
}

// "(accepted)" takes the place of an error, so a filter that should have been refused shows up as
// a plain text mismatch.
std::string error_of(const char* json) {
  Result<Json> value = parse_json(json);
  EXPECT_TRUE(value.ok()) << json;
  Result<HookFilter> filter = parse_hook_filter(*value);
  return filter.ok() ? "(accepted)" : filter.error().message;
}

struct MatchCase {
  const char* filter;
  const char* id;
  const char* code;
  bool matches;
};

TEST(HookFilter, DecidesPerPathAndText) {
  const MatchCase cases[] = {
      // No constraint admits everything.
      {"null", "/a/b.tsx", "x", true},
      {"{}", "/a/b.tsx", "x", true},
      {R"({"other": 1})", "/a/b.tsx", "x", true},
      // Globs match the whole path; a leading "./" is dropped from the glob only.
      {R"({"id": "**/*.tsx"})", "/a/b.tsx", "", true},
      {R"({"id": "**/*.tsx"})", "/a/b.ts", "", false},
      {R"({"id": "./src/*.ts"})", "src/a.ts", "", true},
      {R"({"id": "src/*.ts"})", "src/a.ts", "", true},
      {R"({"id": "."})", ".", "", true},
      {R"({"id": "."})", "a", "", false},
      // An id object with only exclude, and a path both included and excluded.
      {R"({"id": {"exclude": "**/skip/**"}})", "/p/skip/a.ts", "", false},
      {R"({"id": {"exclude": "**/skip/**"}})", "/p/keep/a.ts", "", true},
      {R"({"id": {"include": "**/*.ts", "exclude": "**/b.ts"}})", "/p/b.ts", "", false},
      // Expressions are searched anywhere, flags i applies, g/u/y/d do nothing.
      {R"({"id": {"kind": "regex", "source": "tsx"}})", "/app/page.tsx", "", true},
      {R"({"id": {"kind": "regex", "source": "tsx"}})", "/tsx/a.js", "", true},
      {R"({"id": {"kind": "regex", "source": "TSX", "flags": "i"}})", "/a.tsx", "", true},
      {R"({"id": {"kind": "regex", "source": "TSX", "flags": "guyd"}})", "/a.tsx", "", false},
      {R"({"id": []})", "/anything", "", true},
      // Code patterns are substrings; the empty text admits every code.
      {R"({"code": {"include": "css("}})", "/a.ts", "const a = css({})", true},
      {R"({"code": {"include": "css("}})", "/a.ts", "const a = 1", false},
      {R"({"code": {"include": ""}})", "/a.ts", "anything", true},
      {R"({"code": {}})", "/a.ts", "anything", true},
      {R"({"code": {"include": "css", "exclude": "skip"}})", "/a.ts", "css skip", false},
      {R"({"code": {"include": ["nope", {"kind": "regex", "source": "^const"}]}})", "/a.ts", "const x", true},
  };
  for (const MatchCase& c : cases) {
    // The filter is parsed anew for each row, so no row depends on another.
    EXPECT_EQ(hook_filter_matches(filter_of(c.filter), c.id, c.code), c.matches)
        << c.filter << " on " << c.id << " / " << c.code;
  }
}

TEST(HookFilter, ReadingFailsWithItsTexts) {
  // `{"id": null}` fails although a null filter is accepted, because the member is present.
  // `{"id": {}}` has neither include nor exclude, so it is read as a pattern and lacks its kind.
  // The flag `I` shows that flags are case-sensitive, and `/(a/` ends in a bare slash because no
  // flags were given.
  const std::pair<const char*, const char*> cases[] = {
      {R"("src/**")", "hook filter must be an object"},
      {"[1]", "hook filter must be an object"},
      {R"({"code": "x"})", "hook filter `code` must be an object"},
      {R"({"id": 3})", "hook filter pattern must be a string or regex object"},
      {R"({"id": [["a"]]})", "hook filter pattern must be a string or regex object"},
      {R"({"id": null})", "hook filter pattern must be a string or regex object"},
      {R"({"id": {}})", "hook filter pattern object must have kind: \"regex\""},
      {R"({"id": {"kind": "glob", "source": "a"}})", "hook filter pattern object must have kind: \"regex\""},
      {R"({"id": {"kind": "regex"}})", "hook filter regex is missing `source`"},
      {R"({"id": {"kind": "regex", "source": 1}})", "hook filter regex is missing `source`"},
      {R"({"id": {"kind": "regex", "source": "a", "flags": "x"}})", "invalid hook filter regex /a/x"},
      {R"({"id": {"kind": "regex", "source": "a", "flags": "I"}})", "invalid hook filter regex /a/I"},
      {R"({"id": {"kind": "regex", "source": "(a"}})", "invalid hook filter regex /(a/"},
      // The first failure wins: include is read before exclude.
      {R"({"id": {"include": 1, "exclude": {}}})", "hook filter pattern must be a string or regex object"},
  };
  // Each filter goes through the whole parser, so the expected text is that of the first check to
  // fail, not of every fault in the filter.
  for (const auto& [filter, error] : cases) EXPECT_EQ(error_of(filter), error) << filter;
}

TEST(HookFilter, NonStringFlagsCountAsNone) {
  // The number 5 is dropped and the expression stays case-sensitive: `A` is found in `/A.ts` but
  // not in `/a.ts`.
  const HookFilter filter = filter_of(R"({"id": {"kind": "regex", "source": "A", "flags": 5}})");
  EXPECT_TRUE(hook_filter_matches(filter, "/A.ts", ""));
  EXPECT_FALSE(hook_filter_matches(filter, "/a.ts", ""));
}

}  // namespace
}  // namespace korvo::compiler
