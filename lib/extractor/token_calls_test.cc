/*
 * Runs small JavaScript sources through the evaluator and compares what the argument of
 * `probe(...)` becomes. A Fixture is built from a source and the imports it may call, given a
 * dictionary or prefix where the case needs one, and then printed with `tree()`. That evaluation
 * also fills the scope tables, so token references and diagnostics are read after it. Names such
 * as `u` are declared nowhere in the sources and stand for values known only at run time.
 */
#include "lib/extractor/token_calls.h"

#include <gtest/gtest.h>

#include "lib/extractor/eval_test_support.h"
#include "lib/shared/hashed_names.h"
#include "lib/tokens/token.h"

namespace korvo::extractor {
namespace {

using testing::Fixture;
using testing::import_of;

// The category comes from the first path segment, so "colors.red" is filed under "colors". The
// path must have at least one segment, and `push_token` must append a token, because both results
// are indexed at 0 unchecked.
tokens::DesignToken make_token(std::string_view dotted, std::string_view value, bool deprecated = false) {
  const std::vector<std::string_view> segments = tokens::split_token_path(dotted);
  std::vector<tokens::DesignToken> out;
  tokens::TokenBuildContext context;
  tokens::TokenMeta meta;
  meta.deprecated = deprecated;
  tokens::push_token(out, context, tokens::join_token_segments(segments), value,
                     tokens::parse_token_category(segments[0]), std::nullopt, &meta);
  return out[0];
}

// Holds one token per situation the cases need: a plain colour, a deprecated one, a spacing step
// with its negative twin, and an opacity.
std::shared_ptr<const tokens::DesignTokenDictionary> dictionary() {
  std::vector<tokens::DesignToken> list;
  list.push_back(make_token("colors.red", "#f00"));
  list.push_back(make_token("colors.old", "#111", true));
  list.push_back(make_token("spacing.4", "1rem"));
  tokens::DesignToken negative = make_token("spacing.-4", "calc(var(--spacing-4) * -1)");
  // The negative token has no variable of its own and names its positive twin in `originalPath`.
  // The `token.var("spacing.-4")` case relies on this when it expects `var(--spacing-4)`.
  negative.var_ref = tokens::SharedText();
  negative.extensions.push_back({"isNegative", "true"});
  negative.extensions.push_back({"originalPath", "spacing.4"});
  list.push_back(std::move(negative));
  list.push_back(make_token("opacity.50", "0.5"));
  return std::make_shared<const tokens::DesignTokenDictionary>(
      tokens::assemble_token_dictionary(std::move(list), std::nullopt));
}

// The last import binds the whole module to `ns`, which lets a case reach the same function as
// `ns.firstThatWorks`.
std::vector<MatchedImport> engine_imports() {
  return {import_of(MatchCategory::Tokens, "token"), import_of(MatchCategory::Css, "firstThatWorks"),
          import_of(MatchCategory::Css, "keyframes"), import_of(MatchCategory::Css, "positionTry"),
          import_of(MatchCategory::Css, "*", "ns", ImportSpecifierKind::Namespace)};
}

// Prints references in the order the tables return them, with "-" for a missing value. An unknown
// path asked for through `token.var` gives "[nope - var form]", and no references give an empty
// string.
std::string references(ScopeTables& tables) {
  std::string out;
  for (const TokenReference& r : tables.take_token_references()) {
    out +=
        "[" + r.path + " " + (r.value ? *r.value : "-") + (r.is_var ? " var" : "") + (r.var_form ? " form" : "") + "]";
  }
  return out;
}

struct TokenCase {
  const char* source;
  const char* value;
  const char* refs;
};

TEST(TokenCallsTest, TokenCallsResolveThroughTheDictionary) {
  // "none" is the printed form of a call without a static value. An unknown path is still recorded
  // as a reference, with its fallback as the value if it has one, whereas a path that is not a
  // static string records nothing. "var" can appear without "form": a plain `token()` whose
  // fallback is `var(--x)` yields a variable without having asked for one.
  const TokenCase cases[] = {
      {R"(probe(token("colors.red")))", R"(token(colors.red=#f00))", "[colors.red #f00]"},
      {R"(probe(token("colors.red/50")))",
       "token(colors.red/50=color-mix(in oklab, var(--colors-red) 50%, transparent))",
       "[colors.red color-mix(in oklab, var(--colors-red) 50%, transparent) var]"},
      {R"(probe(token("spacing.4/50")))", "none", "[spacing.4/50 -]"},
      {R"(probe(token("nope", "red")))", R"("red")", "[nope red]"},
      {R"js(probe(token("nope", "var(--x)")))js", R"js("var(--x)")js", "[nope var(--x) var]"},
      {R"(probe(token("nope")))", "none", "[nope -]"},
      {R"(probe(token.var("spacing.-4")))", "token(spacing.-4=var(--spacing-4))",
       "[spacing.-4 var(--spacing-4) var form]"},
      {R"(probe(token.var("nope")))", "none", "[nope - var form]"},
      {"probe(token(1))", "none", ""},
      {"probe(token(u))", "none", ""},
      {R"(const p = "colors.red"; probe(token(p)))", R"(token(colors.red=#f00))", "[colors.red #f00]"},
  };
  for (const TokenCase& c : cases) {
    Fixture f(c.source, engine_imports());
    f.with_tokens(dictionary());
    EXPECT_EQ(f.tree(), c.value) << c.source;
    EXPECT_EQ(references(f.tables()), c.refs) << c.source;
  }
}

TEST(TokenCallsTest, WithoutADictionaryOrWhenShadowedTokenCallsAreNotRecognised) {
  // With no dictionary, not even a reference is recorded, unlike an unknown path looked up in a
  // dictionary.
  Fixture plain(R"(probe(token("colors.red")))", engine_imports());
  EXPECT_EQ(plain.tree(), "none");
  EXPECT_EQ(references(plain.tables()), "");

  // The local arrow function hides the import and returns its argument, so the path itself comes
  // out as an ordinary string.
  Fixture shadowed(R"(const token = (x) => x; probe(token("colors.red")))", engine_imports());
  shadowed.with_tokens(dictionary());
  EXPECT_EQ(shadowed.tree(), R"("colors.red")");
  EXPECT_EQ(references(shadowed.tables()), "");
}

TEST(TokenCallsTest, DeprecatedTokensAreReportedOncePerCall) {
  // The array has three elements but the source has two calls, since `a` is used twice; two
  // diagnostics are expected, not three.
  Fixture f(R"(const a = token("colors.old"); const b = token("colors.old"); probe([a, b, a]))", engine_imports());
  f.with_tokens(dictionary());
  EXPECT_EQ(f.tree(), "[token(colors.old=#111), token(colors.old=#111), token(colors.old=#111)]");
  // The same call position evaluated again adds nothing.
  evaluate_in_scope(f.declarator("a")->init, &f.tables());
  const Diagnostics& d = f.tables().diagnostics();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].code, "deprecated_token_used");
  EXPECT_EQ(d[0].severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(d[0].message, "token \"colors.old\" is deprecated");
  // Code and message are the same for both calls, so only the spans show that each call got its
  // own diagnostic.
  EXPECT_NE(d[0].span, d[1].span);
}

TEST(TokenCallsTest, TokenQueriesOfTheStyleCallHandler) {
  Fixture f(R"(probe(token.var("spacing.4", "0")))", engine_imports());
  f.with_tokens(dictionary());
  // `probe()` gives the expression inside `probe(...)`, here the `token.var` call itself, which is
  // what the query functions take.
  const auto* call = js::dyn_cast<js::CallExpression>(f.probe());
  ASSERT_NE(call, nullptr);
  std::optional<TokenCall> parsed = parse_token_call(f.tables(), *call);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->path, "spacing.4");
  EXPECT_TRUE(parsed->var_form);
  EXPECT_EQ(parsed->fallback, "0");
  // The path is in the dictionary, so its variable wins over the fallback "0".
  EXPECT_EQ(token_call_value(f.tables(), *call), "var(--spacing-4)");
  EXPECT_TRUE(token_call_is_var(f.tables(), *call));
}

TEST(TokenCallsTest, FirstThatWorksNeedsTwoSingleValues) {
  struct Case {
    const char* source;
    const char* value;
    const char* code;  // the diagnostic raised, or ""
  };
  // A lone value or a null member is an error. An unknown member or an unknown spread gives no
  // value but raises nothing, because the run-time value may still be valid.
  const Case cases[] = {
      {R"(probe(firstThatWorks("a")))", "none", "first_that_works_arity_invalid"},
      {R"(probe(firstThatWorks("a", 1)))", R"js("firstThatWorks(a, 1)")js", ""},
      {R"(probe(ns.firstThatWorks("a", "b")))", R"js("firstThatWorks(a, b)")js", ""},
      {R"(probe(firstThatWorks("a", null)))", "none", "first_that_works_member_invalid"},
      {R"(probe(firstThatWorks("a", u)))", "none", ""},
      {R"(probe(firstThatWorks("a", ...u)))", "none", ""},
  };
  for (const Case& c : cases) {
    Fixture f(c.source, engine_imports());
    EXPECT_EQ(f.tree(), c.value) << c.source;
    const Diagnostics& d = f.tables().diagnostics();
    // An empty `code` fails this test on its first character and means that no diagnostic may be
    // raised.
    if (*c.code) {
      ASSERT_EQ(d.size(), 1u) << c.source;
      EXPECT_EQ(d[0].code, c.code);
      EXPECT_EQ(d[0].severity, DiagnosticSeverity::Error);
      EXPECT_EQ(f.text(*d[0].span), f.text(span_of(f.probe())));
    } else {
      EXPECT_TRUE(d.empty()) << c.source;
    }
  }
  Fixture arity(R"(probe(firstThatWorks("a")))", engine_imports());
  arity.tree();
  EXPECT_EQ(arity.tables().diagnostics()[0].message,
            "`firstThatWorks()` needs at least 2 values; one value has nothing to fall back to.");
}

// The expected names are computed from the same stops written as JSON, so the object literal must
// hash exactly like that JSON, with the prefix as a further input.
TEST(TokenCallsTest, KeyframesAndPositionTryGetGeneratedNames) {
  const Json stops = Json::parse(R"({"from":{"opacity":0}})");
  Fixture kf("probe(keyframes({ from: { opacity: 0 } }))", engine_imports());
  EXPECT_EQ(kf.tree(), "\"" + hashed_name_for_kind(HashedNameKind::Keyframes, stops, "") + "\"");
  Fixture prefixed("probe(keyframes({ from: { opacity: 0 } }))", engine_imports());
  prefixed.with_prefix("p");
  const std::string name = prefixed.tree();
  EXPECT_EQ(name, "\"" + hashed_name_for_kind(HashedNameKind::Keyframes, stops, "p") + "\"");
  // Six characters cover the opening quote of the printed string and `p-kf_`.
  EXPECT_EQ(name.substr(0, 6), "\"p-kf_");
  // A plain string is accepted by `positionTry`, which builds a name from it, but gives
  // `keyframes` no static value.
  EXPECT_EQ(Fixture(R"(probe(positionTry("x")))", engine_imports()).tree(), R"("--pt_x")");
  EXPECT_EQ(Fixture(R"(probe(keyframes("x")))", engine_imports()).tree(), "none");
}

}  // namespace
}  // namespace korvo::extractor
