/*
 * Takes source snippets through lowering and conversion and compares the printed value tree with
 * an expected text. A `Fixture` supplies the syntax tree, the scope tables and the `probe(USE)`
 * position at which values are converted. The tests cover plain initialisers, raw pattern calls
 * with and without a callback, and destructuring, where the steps from `binding_path_of_symbol`
 * are applied to a lowered initialiser. The conversion tests compare text, so they rest on how
 * `show` prints alternatives, partial values and unknowns.
 */
#include "lib/extractor/binding_value.h"

#include <gtest/gtest.h>

#include "lib/extractor/eval_test_support.h"
#include "lib/extractor/property_sites.h"

namespace korvo::extractor {
namespace {

using testing::Fixture;
using testing::import_of;

// The binding `name` lowered and converted where `probe(USE)` uses it.
std::string used(Fixture& f, std::string_view name) {
  const js::VariableDeclarator* d = f.declarator(name);
  // A missing declarator comes back as text, so the caller's comparison fails with a readable
  // message instead of a null dereference.
  if (!d) return "no declarator";
  BindingValue lowered = lower_binding_value(d->init, f.tables());
  // The span passed is that of the probe, not of the declaration, so unknown parts made during
  // conversion appear as `<USE>` in the expected texts.
  return f.show(binding_value_to_eval(lowered, f.tables(), span_of(f.probe())));
}

struct Case {
  const char* source;
  const char* want;
};

TEST(BindingValueTest, InitialisersConvertWhereTheyAreUsed) {
  const Case cases[] = {
      {"const b = { x: 2, y: 3 }; const a = { x: 1, ...b }; probe(USE)", "{x: 2, y: 3}"},
      {"const a = { x: 1, ...b }; probe(USE)", "partial<USE>({x: 1})"},
      {"const a = { ...(c ? { x: 1 } : { x: 2 }) }; probe(USE)", "partial<USE>({x: alt(1 | 2)})"},
      {"const a = { x: 1, ...(c ? { x: 1 } : { x: 2 }) }; probe(USE)", "partial<USE>({x: alt(1 | alt(1 | 2))})"},
      {"const a = { ...3, y: 1 }; probe(USE)", "{y: 1}"},
      {"const a = { [k]: 1, y: 2 }; probe(USE)", "partial<USE>({y: 2})"},
      {"const a = { get g() { return 1 } }; probe(USE)", "{g: unknown<USE>}"},
      {"const b = [2]; const a = [1, ...b]; probe(USE)", "[1, 2]"},
      {"const a = [1, ...b]; probe(USE)", "unknown<USE>"},
      {"const a = [1, , 3]; probe(USE)", "[1, null, 3]"},
      {R"(const a = c ? "x" : "y"; probe(USE))", R"(alt("x" | "y"))"},
      {R"(const a = true ? "x" : u; probe(USE))", R"("x")"},
      {R"(const a = b || "x"; probe(USE))", R"(partial<USE>("x"))"},
      {R"(const b = c ? "" : "y"; const a = b || "x"; probe(USE))", R"(alt("y" | "x"))"},
      {R"(const b = c ? null : "y"; const a = b ?? "x"; probe(USE))", R"(alt("y" | "x"))"},
      {R"(const a = 0 || "x"; probe(USE))", R"("x")"},
      {R"(const a = b && "x"; probe(USE))", R"(partial<USE>("x"))"},
      {R"(const a = 0 && "x"; probe(USE))", "0"},
      {"const fn = (n) => n * 2; const a = fn(1); probe(USE)", "2"},
      {"const fn = (n) => n * 2; const a = fn(u); probe(USE)", "unknown<USE>"},
      {"const a = f?.(); probe(USE)", "unknown<USE>"},
      {"const o = { a: 1 }; const a = o.a; probe(USE)", "1"},
      {R"(const o = { a: 1 }; const a = o["a"]; probe(USE))", "1"},
      {"const a = o.a; probe(USE)", "unknown<USE>"},
      {R"(const a = `x${1}`; probe(USE))", R"("x1")"},
  };
  for (const Case& c : cases) {
    Fixture f(c.source);
    // The source is streamed into the message because all cases share this one line.
    EXPECT_EQ(used(f, "a"), c.want) << c.source;
  }
}

TEST(BindingValueTest, PatternRawCallsWaitForTheCallback) {
  const std::vector<MatchedImport> matched = {import_of(MatchCategory::Pattern, "stack")};
  Fixture plain("const a = stack.raw({ gap: 2 }); probe(USE)", matched);
  // With no callback installed the conversion can say nothing about the call, yet the symbol's
  // value below still holds it as a `PatternCall` with the pattern's name, ready to be converted
  // later.
  EXPECT_EQ(used(plain, "a"), "unknown<USE>");
  std::optional<BindingValue> kept = resolve_symbol_value(plain.tables(), *plain.symbol("a"));
  // Must be an ASSERT, since the next lines dereference the optional.
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->kind, BindingValue::Kind::PatternCall);
  EXPECT_EQ(kept->name, "stack");

  Fixture called("const a = stack.raw({ gap: 2 }); probe(USE)", matched);
  called.with_pattern_raw([](std::string_view, const literal::LiteralValue& arg) -> PatternRawResult {
    // Echoing the argument under `arg` lets one expected text prove both that the callback's
    // result is used and that `{gap: 2}` reached it evaluated.
    return literal::LiteralValue::object({{"display", literal::LiteralValue::string("flex")}, {"arg", arg}});
  });
  EXPECT_EQ(used(called, "a"), R"({display: "flex", arg: {gap: 2}})");

  // `u` is not declared in the source, so the argument is not static. The callback must then not
  // run at all, and the result falls back to unknown.
  Fixture dynamic("const a = stack.raw({ gap: u }); probe(USE)", matched);
  dynamic.with_pattern_raw([](std::string_view, const literal::LiteralValue&) -> PatternRawResult {
    ADD_FAILURE() << "a dynamic argument reached the callback";
    return literal::LiteralValue::null();
  });
  EXPECT_EQ(used(dynamic, "a"), "unknown<USE>");

  Fixture none("const s = { color: \"red\" }; probe(USE)", matched);
  // A fully static object without a raw call gives no value here, although `s` has an initialiser.
  EXPECT_FALSE(resolve_symbol_value(none.tables(), *none.symbol("s")));
}

// The first declarator in node order that binds a pattern; plain ones such as `obj = {}` are
// passed over. Null when the source has no pattern.
const js::VariableDeclarator* first_pattern(Fixture& f) {
  for (const js::Node* n : f.program().nodes) {
    if (const auto* d = js::dyn_cast<js::VariableDeclarator>(n); d && d->id->kind != js::NodeKind::BindingIdentifier) {
      return d;
    }
  }
  return nullptr;
}

TEST(BindingValueTest, DestructuringPathsFollowKeysRestsAndDefaults) {
  struct PathCase {
    const char* source;
    const char* name;
    const char* want;
  };
  // In the first case `obj` lacks `x`, so the default `{}` steps in; that lacks `y`, so the result
  // is 5. The second finds `y: 1` and uses neither default. With `[first, ...rest]` one element
  // precedes the rest, so `[1, 2, 3]` leaves `[2, 3]`. The hole in `[, { b }]` still counts, so
  // `b` is read from index 1.
  const PathCase cases[] = {
      {"const obj = {}; const { x: { y = 5 } = {} } = obj; probe(USE)", "y", "5"},
      {"const obj = { x: { y: 1 } }; const { x: { y = 5 } = {} } = obj; probe(USE)", "y", "1"},
      {"const list = [1, 2, 3]; const [first, ...rest] = list; probe(USE)", "rest", "[2, 3]"},
      {"const [first, ...rest] = list; probe(USE)", "rest", "unknown<USE>"},
      {"const o = { a: 1, b: 2 }; const { a, ...others } = o; probe(USE)", "others", "{b: 2}"},
      {"const o = { a: [0, { b: 7 }] }; const { a: [, { b }] } = o; probe(USE)", "b", "7"},
      {"const o = {}; const { a } = o; probe(USE)", "a", "unknown<USE>"},
  };
  for (const PathCase& c : cases) {
    Fixture f(c.source);
    const js::VariableDeclarator* d = first_pattern(f);
    ASSERT_NE(d, nullptr) << c.source;
    std::optional<std::vector<BindingPathStep>> path = binding_path_of_symbol(d->id, *f.symbol(c.name), f.tables());
    ASSERT_TRUE(path) << c.source;
    // The `Path` value is assembled by hand: the lowered initialiser is the base in `items[0]`,
    // and the steps are followed from it during conversion.
    BindingValue v;
    v.kind = BindingValue::Kind::Path;
    v.items.push_back(lower_binding_value(d->init, f.tables()));
    v.steps = std::move(*path);
    EXPECT_EQ(f.show(binding_value_to_eval(v, f.tables(), span_of(f.probe()))), c.want) << c.source;
  }
}

TEST(BindingValueTest, PathStepsOfNestedPatterns) {
  Fixture f("const { x: { y = 5 } = {} } = obj;");
  const js::VariableDeclarator* d = first_pattern(f);
  std::optional<std::vector<BindingPathStep>> path = binding_path_of_symbol(d->id, *f.symbol("y"), f.tables());
  ASSERT_TRUE(path);
  // Steps run from the outer pattern to the inner one, each default directly after the key it
  // covers: `x`, `{}`, `y`, 5. The size is asserted first because the lines below index up to 3.
  ASSERT_EQ(path->size(), 4u);
  using K = BindingPathStep::Kind;
  EXPECT_EQ((*path)[0].kind, K::Key);
  EXPECT_EQ((*path)[0].key, "x");
  EXPECT_EQ((*path)[1].kind, K::Default);
  EXPECT_EQ((*path)[2].kind, K::Key);
  EXPECT_EQ((*path)[2].key, "y");
  EXPECT_EQ((*path)[3].kind, K::Default);
  ASSERT_TRUE((*path)[3].default_value);
  EXPECT_EQ((*path)[3].default_value->literal.as_number(), 5);

  // Three patterns share this source, so `first_pattern` reaches just the object rest; the other
  // two declarators are picked out by the loops below.
  Fixture rest("const { a, ...r } = init; const [p, ...q] = init; const { [dyn]: v, w } = init;");
  std::optional<std::vector<BindingPathStep>> object_rest =
      binding_path_of_symbol(first_pattern(rest)->id, *rest.symbol("r"), rest.tables());
  ASSERT_TRUE(object_rest);
  EXPECT_EQ((*object_rest)[0].kind, K::ObjectRest);
  EXPECT_EQ((*object_rest)[0].keys, std::vector<std::string>{"a"});
  const js::VariableDeclarator* array = rest.declarator("p");
  // Replaces the starting value with the declarator whose id is an array pattern.
  for (const js::Node* n : rest.program().nodes) {
    if (const auto* d2 = js::dyn_cast<js::VariableDeclarator>(n); d2 && d2->id->kind == js::NodeKind::ArrayPattern) {
      array = d2;
    }
  }
  std::optional<std::vector<BindingPathStep>> array_rest =
      binding_path_of_symbol(array->id, *rest.symbol("q"), rest.tables());
  ASSERT_TRUE(array_rest);
  EXPECT_EQ((*array_rest)[0].kind, K::ArrayRest);
  EXPECT_EQ((*array_rest)[0].count, 1u);
  const js::VariableDeclarator* computed = nullptr;
  // There is no break, so the last declarator wins, the one with the computed key.
  for (const js::Node* n : rest.program().nodes) {
    if (const auto* d2 = js::dyn_cast<js::VariableDeclarator>(n)) computed = d2;
  }
  // `w` has a plain key itself, but the computed `[dyn]` beside it in the same pattern is enough
  // for no path to be given.
  EXPECT_FALSE(binding_path_of_symbol(computed->id, *rest.symbol("w"), rest.tables()));
}

}  // namespace
}  // namespace korvo::extractor
