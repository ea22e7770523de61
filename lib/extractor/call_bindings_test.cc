/*
 * Parses short sources, runs collect_call_bindings on them and checks the records that come back.
 * Each test builds a Fixture from its source, takes the records from `bindings` and squeezes
 * counts and flags into a short string through `flags`. One test looks at a single recipe in
 * detail, the other runs a table of sources against such strings.
 */
#include "lib/extractor/call_bindings.h"

#include <gtest/gtest.h>

#include "lib/extractor/eval_test_support.h"

namespace korvo::extractor {
namespace {

using testing::Fixture;

// Every `cva(...)` call of the source counts as an extracted call.
std::vector<CallBinding> bindings(Fixture& f) {
  CallSpanSet spans;
  for (const js::Node* n : f.program().nodes) {
    const auto* call = js::dyn_cast<js::CallExpression>(n);
    const auto* callee = call ? js::dyn_cast<js::Identifier>(call->callee) : nullptr;
    // The span is the key, so collect_call_bindings knows an extracted call by its start and end;
    // `other({})` is left out and must give no record.
    if (callee && callee->name == "cva") spans.emplace(call->start, call->end);
  }
  return collect_call_bindings(f.program(), f.tables(), spans);
}

// Direct calls, a slash, raw calls, then the flags that are set: one call of each sort with
// non_call_use reads "1/1 non-call".
std::string flags(const CallBinding& b) {
  return std::to_string(b.calls.size()) + "/" + std::to_string(b.raw_calls.size()) + (b.raw_accessed ? " raw" : "") +
         (b.opaque_use ? " opaque" : "") + (b.non_call_use ? " non-call" : "");
}

TEST(CallBindingsTest, DirectAndRawCallsOfARecipe) {
  Fixture f("const button = cva({}); button({ size: 'sm' }); button.raw({ size: 'lg' });");
  std::vector<CallBinding> b = bindings(f);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].name, "button");
  // Calling `.raw` counts as a non-call use but leaves raw_accessed unset.
  EXPECT_EQ(flags(b[0]), "1/1 non-call");
  EXPECT_EQ(b[0].declaration_kind, BindingDeclarationKind::Const);
  // The record's span covers the initialiser alone, not the whole declaration.
  EXPECT_EQ(f.text({b[0].start, b[0].end}), "cva({})");
  ASSERT_EQ(b[0].calls[0].args.size(), 1u);
  EXPECT_EQ(b[0].calls[0].args[0]->kind, ExprShapeKind::Object);
  EXPECT_TRUE(b[0].calls[0].statement_start);
}

TEST(CallBindingsTest, DeclarationsThatAreSkippedOrKept) {
  struct Case {
    const char* source;
    const char* want;  // "name flags" per record
  };
  const Case cases[] = {
      {"let b = cva({}); b = other;", ""},
      {"var b = cva({});", "b 0/0 var"},
      {"const b = (cva({}) as Recipe);", "b 0/0"},
      {"const b = cva({}); fn(b);", "b 0/0 opaque non-call"},
      {"const b = cva({}); b?.(x);", "b 0/0 opaque non-call"},
      {"const b = cva({}); b<T>(x);", "b 0/0 opaque non-call"},
      {"const b = cva({}); const r = b.raw;", "b 0/0 raw opaque non-call"},
      {"const b = cva({}); (b)(1); b(2);", "b 2/0"},
      {"const b = other({});", ""},
      {"const styles = { a: cva(x), b: cva(y), ...rest };", ""},
      {"const styles = { a: cva(x), a: cva(y) };", ""},
      {"const styles = { a: cva(x), b: cva(y) }; styles.a(p); styles.c; use(styles);",
       "styles 1/0 opaque non-call;styles 0/0 opaque non-call"},
      {"const styles = { a: cva(x), b: cva(y) }; styles.b.raw(p);", "styles 0/0;styles 0/1 non-call"},
      {"function f() { const inner = cva({}); inner(); }", "inner 1/0"},
  };
  for (const Case& c : cases) {
    Fixture f(c.source);
    std::string got;
    for (const CallBinding& b : bindings(f)) {
      // Records are joined in the order returned, so a wrong order fails too; no records leave the
      // string empty.
      if (!got.empty()) got += ";";
      got += b.name + " " + flags(b) + (b.declaration_kind == BindingDeclarationKind::Var ? " var" : "");
    }
    EXPECT_EQ(got, c.want) << c.source;
  }
}

}  // namespace
}  // namespace korvo::extractor
