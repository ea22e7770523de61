/*
 * Pins the fingerprint from three sides: the hash and its formatting on raw bytes, the canonical
 * text for parsed JSON, and whole configurations compared with each other. The literal hashes and
 * quoted keys are fixed expectations, so a failure there means that stored fingerprints would no
 * longer match. The three helpers below turn JSON text into the form each group compares.
 */
#include "lib/system/fingerprint.h"

#include <gtest/gtest.h>

#include <string>

#include "lib/config/config_test_support.h"

namespace korvo::system {
namespace {

config::UserConfig read(std::string_view text) { return config::testing_support::config_from_json(text); }

std::string fingerprint(std::string_view text) { return *config_fingerprint(read(text)); }

// Dereferences the parse result unchecked, so the text must be valid JSON.
std::string canonical(std::string_view text) {
  std::string out;
  write_canonical_json(out, *parse_json(text));
  return out;
}

// Covers the empty input as well as 2, 3 and 36 bytes; the empty text has a hash of its own, not a
// special case.
TEST(Fingerprint, HashesTheCanonicalBytes) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"abc", "cfg1-46984880e1507cc2"},
      {"{}", "cfg1-1546214771c65ee7"},
      {"", "cfg1-c15c636231f9c328"},
      {"abcdefghijklmnopqrstuvwxyz0123456789", "cfg1-1f7c4255a0dfdf70"},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(fingerprint_of_bytes(bytes), expected) << bytes;
}

TEST(Fingerprint, AlwaysWritesSixteenDigits) {
  // Every length class of the hash, each formatted to exactly 21 characters.
  for (std::string_view bytes : {"a", "ab", "abcd", "abcdefgh", "abcdefghijklmnopq", "x"}) {
    const std::string f = fingerprint_of_bytes(bytes);
    EXPECT_EQ(f.size(), 21u) << f;
    EXPECT_EQ(f.substr(0, 5), "cfg1-");
    // The search starts at offset 5, past the prefix, so only the 16 digits are held to the
    // hexadecimal alphabet.
    EXPECT_EQ(f.find_first_not_of("0123456789abcdef", 5), std::string::npos) << f;
  }
}

TEST(Fingerprint, CanonicalTextSortsKeysAtEveryDepth) {
  // Byte order puts "a" before its extension "ab", and "ab" before "b". The inner array keeps 3
  // before 1, since only object members are sorted.
  EXPECT_EQ(canonical(R"({"b": 1, "a": {"d": [3, 1], "c": null}, "ab": true})"),
            R"({"a":{"c":null,"d":[3,1]},"ab":true,"b":1})");
  EXPECT_EQ(canonical("{}"), "{}");
  EXPECT_EQ(canonical("[]"), "[]");
  EXPECT_EQ(canonical(R"("x\"y")"), R"("x\"y")");
  // A float keeps its fraction, so 400.0 and the integer 400 are different canonical texts.
  EXPECT_EQ(canonical("400.0"), "400.0");
  EXPECT_EQ(canonical(R"({"n": 400, "f": 1.5})"), R"({"f":1.5,"n":400})");
}

TEST(Fingerprint, QuotesKeysLikeItAlwaysHas) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {R"({"a\\b": 1})", R"({"a\\b":1})"},        {R"({"a\"b": 1})", R"({"a\"b":1})"},
      {R"({"\t\r\n": 1})", R"({"\t\r\n":1})"},    {R"({"\u0000": 1})", R"({"\0":1})"},
      {R"({"\u0001": 1})", R"({"\u{1}":1})"},     {R"({"\u00ad": 1})", R"({"\u{ad}":1})"},
      {R"({"e\u0301": 1})", R"({"e\u{301}":1})"}, {R"({"'é ü": 1})", R"({"'é ü":1})"},
      {R"({"\u200b": 1})", R"({"\u{200b}":1})"},
  };
  for (const auto& [json, expected] : cases) EXPECT_EQ(canonical(json), expected) << json;
}

TEST(Fingerprint, StringValuesAreQuotedAsJsonWritesThem) {
  // The explicit length 5 keeps the NUL and the x after it, where a plain literal would end at the
  // NUL. Both the plain-byte path and the library path are reached: "~ } {" takes the first,
  // "\x7f" the second.
  const std::string texts[] = {"", "plain text", "a\"b", "a\\b", "tab\there", std::string("nul\0x", 5),
                               "\x7f", "\x01", "caf\xc3\xa9", "~ } {"};
  for (const std::string& text : texts) {
    const Json value(text);
    EXPECT_EQ(canonical(value.dump()), value.dump(-1, ' ', false, Json::error_handler_t::replace)) << text;
  }
}

TEST(Fingerprint, DeepValuesAreWrittenWithoutRecursion) {
  // With 900 nested arrays and no white space, the canonical text must equal the input.
  std::string deep(900, '[');
  deep += std::string(900, ']');
  EXPECT_EQ(canonical(deep), deep);
}

TEST(Fingerprint, ExcludedKeysDoNotCount) {
  const std::string base = fingerprint(R"({"theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}}})");
  // Together these rows use all thirteen excluded keys.
  const std::string_view same[] = {
      R"({"outdir": "other", "theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}}})",
      R"({"validation": "error", "theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}}})",
      R"({"importMap": {"css": ["x"]}, "theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}}})",
      R"({"cwd": "/x", "include": ["a"], "exclude": ["b"], "jsxFramework": "vue", "jsxFactory": "p",
          "jsxStyleProps": "none", "outExtension": "ts", "forceImportExtension": true,
          "strictTokens": true, "strictPropertyValues": true,
          "theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}}})",
  };
  for (std::string_view text : same) EXPECT_EQ(fingerprint(text), base) << text;

  // The first row changes a token value; the others add a top-level key outside the excluded list,
  // among them jsxMatchTag despite its likeness to the excluded jsx keys.
  const std::string_view different[] = {
      R"({"theme": {"tokens": {"colors": {"red": {"value": "#e00"}}}}})",
      R"({"jsxMatchTag": [{"tag": "X"}], "theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}}})",
      R"({"utilities": {"m": {"property": "margin"}}, "theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}}})",
      R"({"patterns": {"stack": {}}, "theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}}})",
      R"({"minify": true, "theme": {"tokens": {"colors": {"red": {"value": "#f00"}}}}})",
  };
  for (std::string_view text : different) EXPECT_NE(fingerprint(text), base) << text;
}

TEST(Fingerprint, MemberOrderDoesNotCountButArrayOrderDoes) {
  // Members are swapped both at the top level and inside "a", so the sort has to work at both
  // depths.
  EXPECT_EQ(fingerprint(R"({"globalCss": {"a": {"x": 1, "y": 2}}, "conditions": {"dark": ".dark &"}})"),
            fingerprint(R"({"conditions": {"dark": ".dark &"}, "globalCss": {"a": {"y": 2, "x": 1}}})"));
  EXPECT_NE(fingerprint(R"({"globalCss": {"a": {"x": [1, 2]}}})"),
            fingerprint(R"({"globalCss": {"a": {"x": [2, 1]}}})"));
}

}  // namespace
}  // namespace korvo::system
