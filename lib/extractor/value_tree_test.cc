/*
 * Builds small value trees by hand and checks how the value tree operations convert, edit, query
 * and filter them. Short builder functions make the trees and the expected literals, and
 * expect_literal runs the copying and the consuming conversion on the same input, so the two
 * cannot drift apart unnoticed. The outcome conversions are checked from a table of cases, each
 * labelled with the source expression it models. The remaining tests call one group of operations
 * each and inspect the resulting nodes directly. Tests share no state, so they can run in any
 * order.
 */
#include "lib/extractor/value_tree.h"

#include <gtest/gtest.h>

#include "lib/shared/limits.h"

namespace korvo::extractor {
namespace {

using literal::LiteralValue;

EvalValue str(const char* s) { return EvalValue::string(s); }
EvalValue num(double n) { return EvalValue::number(n); }
// With `entries` left out the object has no dynamic entries, so `obj({})` is a truly empty object,
// which converts differently from one whose parts are all unknown.
EvalValue obj(std::vector<EvalProperty> props, std::vector<DynamicEntry> entries = {}) {
  return EvalValue::Object{std::move(props), std::move(entries)};
}
EvalValue cond(EvalValue a, EvalValue b, Span s = {1, 2}) {
  return EvalValue::Conditional{s, Box<EvalValue>(std::move(a)), Box<EvalValue>(std::move(b))};
}
EvalValue guarded(EvalValue v, Span s = {1, 2}) { return EvalValue::Guarded{s, Box<EvalValue>(std::move(v))}; }
EvalValue partial(EvalValue v, Span s = {3, 4}) { return EvalValue::Partial{s, Box<EvalValue>(std::move(v))}; }
EvalValue alts(std::vector<EvalValue> v) { return EvalValue::Alternatives{std::move(v)}; }
LiteralValue lstr(const char* s) { return LiteralValue::string(s); }
LiteralValue lobj(std::vector<literal::LiteralEntry> e) { return LiteralValue::object(std::move(e)); }
LiteralValue lcond(std::vector<LiteralValue> b) { return LiteralValue::conditional(std::move(b)); }

// A failed ASSERT here returns from this helper only; the calling test goes on with its next line.
void expect_literal(const EvalValue& v, const std::optional<LiteralValue>& want) {
  std::optional<LiteralValue> got = to_literal_value(v);
  // Presence is compared first because the comparison below dereferences `got`, which may be
  // absent.
  ASSERT_EQ(got.has_value(), want.has_value());
  if (want) {
    EXPECT_TRUE(literal::literal_value_eq(*got, *want))
        << literal::literal_to_json_value(*got).dump() << " vs " << literal::literal_to_json_value(*want).dump();
  }
  // The consuming form gives the same answer.
  std::optional<LiteralValue> moved = into_literal_value(EvalValue(v));
  ASSERT_EQ(moved.has_value(), want.has_value());
  if (want) {
    EXPECT_TRUE(literal::literal_value_eq(*moved, *want));
  }
}

TEST(ValueTreeTest, ConvertsChoicesAndUnknownPartsToLiterals) {
  // The unknown branch drops out and the single branch left stands alone, not as a list of one.
  expect_literal(cond(str("x"), EvalValue::unknown({})), lstr("x"));
  // Equal branches collapse to one value, since the choice between them makes no difference.
  expect_literal(cond(str("x"), str("x")), lstr("x"));
  expect_literal(cond(str("x"), str("y")), lcond({lstr("x"), lstr("y")}));
  // Both reductions at once: the unknown is dropped, the two equal texts merge, and a bare "x"
  // remains.
  expect_literal(alts({str("x"), EvalValue::unknown({}), str("x")}), lstr("x"));
  expect_literal(alts({str("x"), str("y")}), lcond({lstr("x"), lstr("y")}));
  // With every alternative unknown there is no candidate at all, so the answer is absent, not null
  // or an empty list.
  expect_literal(alts({EvalValue::unknown({})}), std::nullopt);
  expect_literal(partial(str("red")), lstr("red"));
  expect_literal(guarded(num(1)), LiteralValue::number(1));
  // An unknown array element becomes null instead of vanishing, because dropping it would shift
  // the 1 from index 1 to index 0.
  expect_literal(EvalValue::Array{{EvalValue::unknown({}), num(1)}},
                 LiteralValue::array({LiteralValue::null(), LiteralValue::number(1)}));
  expect_literal(EvalValue::TokenValue{"colors.red", "var(--red)"}, LiteralValue::token("colors.red", "var(--red)"));
}

TEST(ValueTreeTest, ObjectsMergeSpreadsAndDropWhatIsUnknown) {
  // {a: x, ...(c ? {a: y} : {b: 1})}: the spread's keys become alternatives.
  DynamicEntry spread = DynamicEntry::ConditionalSpread{{"z"}, obj({{"a", str("y")}}), obj({{"b", num(1)}}), {}};
  // Key a starts as "x" and gains "y" from the first branch, giving both. Key b is set by the
  // second branch alone, yet this reading gives a bare 1 with no mark that it may be unset. The
  // overridden key "z" matches neither, so it has no effect here.
  expect_literal(obj({{"a", str("x")}}, {spread}),
                 lobj({{"a", lcond({lstr("x"), lstr("y")})}, {"b", LiteralValue::number(1)}}));
  // A guarded spread's keys are alternatives too: its false side sets none,
  // before or after the static key.
  expect_literal(obj({{"a", num(1)}}, {DynamicEntry::GuardedSpread{{}, obj({{"a", num(2)}}), {}}}),
                 lobj({{"a", lcond({LiteralValue::number(1), LiteralValue::number(2)})}}));
  // Listing a as overridden says the static a is written after the spread. The expected list is
  // the same as without it: the static 1, then the spread's 2.
  expect_literal(obj({{"a", num(1)}}, {DynamicEntry::GuardedSpread{{"a"}, obj({{"a", num(2)}}), {}}}),
                 lobj({{"a", lcond({LiteralValue::number(1), LiteralValue::number(2)})}}));
  // A fallback spread inserts its keys plainly.
  expect_literal(obj({{"a", num(1)}}, {DynamicEntry::FallbackSpread{obj({{"a", num(2)}})}}),
                 lobj({{"a", LiteralValue::number(2)}}));
  // An object holding nothing but an opaque entry has no static content, so it is absent. The next
  // line shows the contrast: an object that is really empty converts to an empty object.
  expect_literal(obj({}, {DynamicEntry::OpaqueEntry{{5, 9}, false}}), std::nullopt);
  expect_literal(obj({}), lobj({}));
  // A sole unknown property makes the whole object absent, while one known sibling is enough to
  // keep the object and lose just the unknown key.
  expect_literal(obj({{"a", EvalValue::unknown({})}}), std::nullopt);
  expect_literal(obj({{"a", EvalValue::unknown({})}, {"b", num(2)}}), lobj({{"b", LiteralValue::number(2)}}));
  // A spread whose value is no object still counts as converted.
  expect_literal(obj({}, {DynamicEntry::FallbackSpread{num(3)}}), lobj({}));
}

TEST(ValueTreeTest, OutcomesReadWhatAChoiceLeavesUnsetAsNull) {
  const LiteralValue null = LiteralValue::null();
  const LiteralValue no = LiteralValue::boolean(false);
  const LiteralValue one = LiteralValue::number(1);
  const LiteralValue two = LiteralValue::number(2);
  // `what` is the modelled source expression, printed when a case fails.
  struct Case {
    const char* what;
    EvalValue value;
    std::optional<LiteralValue> outcomes;
  };
  // The expected lists show when duplicates merge. For `k && false` the value equals the guard's
  // own false, so false appears once, followed by null. Two spreads that both can set a to 1 keep
  // both entries, giving 1, 2, 1. A conditional under a guard stays nested as the first
  // alternative instead of being flattened.
  const Case cases[] = {
      {"k && 1", guarded(num(1)), lcond({one, no, null})},
      {"k && (k ? 1 : 2)", guarded(cond(num(1), num(2))), lcond({lcond({one, two}), no, null})},
      {"{ a: k && 1 }", obj({{"a", guarded(num(1))}}), lobj({{"a", lcond({one, no, null})}})},
      {"k && false", guarded(EvalValue::boolean(false)), lcond({no, null})},
      {"{ ...(k && { a: 1 }) }", obj({}, {DynamicEntry::GuardedSpread{{}, obj({{"a", num(1)}}), {}}}),
       lobj({{"a", lcond({one, null})}})},
      {"{ ...(k ? { a: 1 } : {}) }", obj({}, {DynamicEntry::ConditionalSpread{{}, obj({{"a", num(1)}}), obj({}), {}}}),
       lobj({{"a", lcond({one, null})}})},
      {"{ ...(k ? { a: 1 } : { a: 2 }) }",
       obj({}, {DynamicEntry::ConditionalSpread{{}, obj({{"a", num(1)}}), obj({{"a", num(2)}}), {}}}),
       lobj({{"a", lcond({one, two})}})},
      // Set in both branches of one spread, or outside every spread: never unset.
      {"{ ...(k ? { a: 1 } : { a: 2 }), ...(j && { a: 1 }) }",
       obj({}, {DynamicEntry::ConditionalSpread{{}, obj({{"a", num(1)}}), obj({{"a", num(2)}}), {}},
                DynamicEntry::GuardedSpread{{}, obj({{"a", num(1)}}), {}}}),
       lobj({{"a", lcond({one, two, one})}})},
      {"{ a: 2, ...(k && { a: 1 }) }", obj({{"a", num(2)}}, {DynamicEntry::GuardedSpread{{}, obj({{"a", num(1)}}), {}}}),
       lobj({{"a", lcond({two, one})}})},
      {"k && unknown", guarded(EvalValue::unknown({})), std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<LiteralValue> got = to_literal_outcomes(c.value);
    // The cases are const, so the consuming form gets its own copy to move from.
    std::optional<LiteralValue> moved = into_literal_outcomes(EvalValue(c.value));
    ASSERT_EQ(got.has_value(), c.outcomes.has_value()) << c.what;
    ASSERT_EQ(moved.has_value(), c.outcomes.has_value()) << c.what;
    // Both results are known to be absent at this point, so there is nothing to dereference or
    // compare.
    if (!c.outcomes) continue;
    EXPECT_TRUE(literal::literal_value_eq(*got, *c.outcomes))
        << c.what << ": " << literal::literal_to_json_value(*got).dump();
    EXPECT_TRUE(literal::literal_value_eq(*moved, *c.outcomes)) << c.what;
  }
  // A key only a spread sets goes where the spread stands: before the keys
  // written after it, which are its overridden keys.
  const EvalValue before = obj({{"m", num(1)}, {"p", num(2)}},
                               {DynamicEntry::GuardedSpread{{"p"}, obj({{"px", num(4)}}), {}},
                                DynamicEntry::GuardedSpread{{}, obj({{"q", num(5)}}), {}}});
  // The first spread lists p as overridden, so its px lands just before p. The second overrides
  // nothing, so q goes to the end: m, px, p, q.
  std::optional<LiteralValue> ordered = to_literal_outcomes(before);
  ASSERT_TRUE(ordered);
  std::vector<std::string> keys;
  for (const literal::LiteralEntry& e : ordered->entries()) keys.push_back(e.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"m", "px", "p", "q"}));
  // The plain reading keeps only what the code can set.
  expect_literal(obj({}, {DynamicEntry::GuardedSpread{{}, obj({{"a", num(1)}}), {}}}), lobj({{"a", one}}));
}

TEST(ValueTreeTest, InsertPropertyKeepsPositionAndMarksReplacedUnknowns) {
  EvalProperties props;
  insert_property(props, "a", EvalValue::unknown({7, 9}));
  insert_property(props, "b", num(2));
  // This hits the unknown stored under a: the key stays at index 0, and the value becomes a
  // Partial that holds 1 and keeps the unknown's span of 7 to 9.
  insert_property(props, "a", num(1));
  ASSERT_EQ(props.size(), 2u);
  EXPECT_EQ(props[0].key, "a");
  const auto* p = props[0].value.get_if<EvalValue::Partial>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->span, (Span{7, 9}));
  EXPECT_EQ(p->value->get_if<EvalValue::Number>()->value, 1);
  // The old value of b was known, so the new number replaces it outright with no Partial around
  // it.
  insert_property(props, "b", num(3));
  EXPECT_EQ(props[1].value.get_if<EvalValue::Number>()->value, 3);
}

TEST(ValueTreeTest, OverridingKeysAreRecordedOnceOnChoiceSpreadsOnly) {
  std::vector<DynamicEntry> entries;
  entries.push_back(DynamicEntry::ConditionalSpread{{}, obj({}), obj({}), {}});
  // The opaque entry sits between the two choice spreads to show that it is passed over and the
  // walk still reaches the one behind it.
  entries.push_back(DynamicEntry::OpaqueEntry{{}, false});
  entries.push_back(DynamicEntry::GuardedSpread{{}, obj({}), {}});
  record_overriding_key(entries, "margin");
  // Recording margin a second time must leave a single note; the lists keep the order of first
  // recording.
  record_overriding_key(entries, "margin");
  record_overriding_key(entries, "color");
  EXPECT_EQ(entries[0].get_if<DynamicEntry::ConditionalSpread>()->overridden_keys,
            (std::vector<std::string>{"margin", "color"}));
  EXPECT_EQ(entries[2].get_if<DynamicEntry::GuardedSpread>()->overridden_keys,
            (std::vector<std::string>{"margin", "color"}));
}

TEST(ValueTreeTest, PropertyOfReadsObjectsArraysAndPartials) {
  EvalValue array = EvalValue::Array{{num(10), num(11)}};
  // All three spellings parse to index 1, which holds 11.
  for (const char* key : {"+1", "01", "1"}) {
    std::optional<EvalValue> v = property_of(array, key);
    ASSERT_TRUE(v) << key;
    EXPECT_EQ(v->get_if<EvalValue::Number>()->value, 11);
  }
  // In turn: a minus sign, a non-digit, no digits, a plus with no digits, an index past the two
  // elements, and a number too large for 64 bits.
  for (const char* key : {"-1", "1.5", "", "+", "2", "99999999999999999999999"}) {
    EXPECT_FALSE(property_of(array, key)) << key;
  }
  // The property comes back wrapped in a Partial with the outer span, so the doubt about the whole
  // object is not lost by reading one key from it.
  std::optional<EvalValue> p = property_of(partial(obj({{"color", str("red")}}), {3, 4}), "color");
  ASSERT_TRUE(p);
  const auto* pp = p->get_if<EvalValue::Partial>();
  ASSERT_NE(pp, nullptr);
  EXPECT_EQ(pp->span, (Span{3, 4}));
  EXPECT_EQ(pp->value->get_if<EvalValue::String>()->text, "red");
  EXPECT_FALSE(property_of(str("abc"), "0"));
  EXPECT_FALSE(property_of(EvalValue::TokenValue{"a", "b"}, "length"));
  // The pointer is borrowed from a temporary object, so it is compared with null within the same
  // statement and not kept.
  EXPECT_NE(object_property(obj({{"k", num(1)}}), "k"), nullptr);
  EXPECT_EQ(object_property(obj({{"k", num(1)}}), "x"), nullptr);
}

TEST(ValueTreeTest, PredicatesTellWhatIsUndecided) {
  // Alternatives count as a runtime choice but not as a conditional value; the third check turns
  // true only because a guard sits inside them.
  EXPECT_TRUE(has_runtime_choice(alts({str("a"), str("b")})));
  EXPECT_FALSE(has_conditional_value(alts({str("a"), str("b")})));
  EXPECT_TRUE(has_conditional_value(alts({str("a"), guarded(str("b"))})));
  EXPECT_FALSE(has_guarded_value(cond(str("a"), str("b"))));
  EXPECT_TRUE(has_guarded_value(cond(str("a"), guarded(str("b")))));
  EXPECT_FALSE(has_open_entry(obj({}, {DynamicEntry::ConditionalSpread{{}, obj({}), obj({}), {}}})));
  // The opaque entry is two objects down, so the search has to descend through property values.
  EXPECT_TRUE(has_open_entry(obj({{"a", obj({{"b", obj({}, {DynamicEntry::OpaqueEntry{{}, true}})}})}})));
  EXPECT_TRUE(has_unresolved_value(partial(str("red")), false));
  // A Partial stays unresolved whichever flag is passed. The flag matters for Alternatives: with
  // true, even an unknown inside them is not reported.
  EXPECT_TRUE(has_unresolved_value(partial(str("red")), true));
  EXPECT_FALSE(has_unresolved_value(alts({EvalValue::unknown({})}), true));
  EXPECT_TRUE(has_unresolved_value(alts({EvalValue::unknown({})}), false));
  // The guard itself is not the choice looked for: alternatives inside the spread count, even a
  // single one, while a plain number does not.
  EXPECT_TRUE(has_choice_in_spread(obj({}, {DynamicEntry::GuardedSpread{{}, alts({num(1)}), {}}})));
  EXPECT_FALSE(has_choice_in_spread(obj({}, {DynamicEntry::GuardedSpread{{}, num(1), {}}})));
  EXPECT_TRUE(is_fully_static(obj({{"a", EvalValue::Array{{num(1), EvalValue::null()}}}})));
  // Any dynamic entry rules out a fully static object, even a spread of an empty one.
  EXPECT_FALSE(is_fully_static(obj({}, {DynamicEntry::FallbackSpread{obj({})}})));
  EXPECT_FALSE(is_fully_static(alts({num(1)})));
}

TEST(ValueTreeTest, FiltersKeepNamedKeysAndDropElementProps) {
  EvalValue v = obj({{"color", str("red")}, {"size", str("sm")}},
                    {DynamicEntry::GuardedSpread{{}, obj({{"color", str("blue")}, {"margin", num(1)}}), {}}});
  // The filter must reach both levels: size goes from the object itself and margin from the object
  // inside its guarded spread.
  retain_properties_in_set(v, NameSet{"color"});
  const auto& o = *v.get_if<EvalValue::Object>();
  ASSERT_EQ(o.properties.size(), 1u);
  EXPECT_EQ(o.properties[0].key, "color");
  const auto& inner = *o.dynamic_entries[0].get_if<DynamicEntry::GuardedSpread>()->value.get_if<EvalValue::Object>();
  ASSERT_EQ(inner.properties.size(), 1u);
  EXPECT_EQ(inner.properties[0].key, "color");

  DynamicEntry entry = DynamicEntry::GuardedSpread{
      {},
      obj({{"key", num(1)}, {"a", num(2)}},
          {DynamicEntry::FallbackSpread{obj({{"ref", num(1)}, {"children", num(2)}, {"b", num(3)}})}}),
      {}};
  // The names to remove are split over two levels, key in the outer object and ref and children in
  // a spread nested in it, so stripping only the top would leave two behind.
  strip_element_props_in_entry(entry);
  const auto& outer = *entry.get_if<DynamicEntry::GuardedSpread>()->value.get_if<EvalValue::Object>();
  ASSERT_EQ(outer.properties.size(), 1u);
  EXPECT_EQ(outer.properties[0].key, "a");
  const auto& nested =
      *outer.dynamic_entries[0].get_if<DynamicEntry::FallbackSpread>()->value.get_if<EvalValue::Object>();
  ASSERT_EQ(nested.properties.size(), 1u);
  EXPECT_EQ(nested.properties[0].key, "b");
}

TEST(ValueTreeTest, LiteralsRoundTripAndConditionalListsBecomeAlternatives) {
  LiteralValue lit = lobj({{"a", lcond({lstr("x"), LiteralValue::number(2)})}, {"b", LiteralValue::array({})}});
  // `lit` is passed as a copy because it is needed again below as the expected result of the way
  // back.
  EvalValue v = from_literal_value(lit);
  const auto* a = v.get_if<EvalValue::Object>()->properties[0].value.get_if<EvalValue::Alternatives>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->values.size(), 2u);
  expect_literal(v, lit);
}

TEST(ValueTreeTest, TreesPastTheNestingBoundAreNotStatic) {
  EvalValue v = num(1);
  // Each round moves the tree into a new one-element array, ending five levels past the bound, so
  // the checks do not depend on the exact edge.
  for (uint32_t i = 0; i < kMaxNestingDepth + 5; ++i) v = EvalValue::Array{{std::move(v)}};
  EXPECT_FALSE(to_literal_value(v));
  EXPECT_FALSE(is_fully_static(v));
  // Past the bound the predicates give the cautious answer: not static, and unresolved, although
  // the innermost value is a plain number.
  EXPECT_TRUE(has_unresolved_value(v, true));
  EXPECT_TRUE(eval_value_deeper_than(v, kMaxNestingDepth));
  // A lone leaf does not exceed a limit of zero, so depth counts the nesting below the root.
  EXPECT_FALSE(eval_value_deeper_than(num(1), 0));
}

}  // namespace
}  // namespace korvo::extractor
