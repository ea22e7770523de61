/*
 * Pins down how raw style values become atoms and how atoms are hashed, compared, sorted,
 * renumbered and looked up. Values are normalized first, then make_atom() joins them with a
 * property, conditions and the important flag and stores a hash over all of these. Equality, the
 * sort key and the hash each look at a different choice of fields, and the tests mark where they
 * part: two atoms can tie in the sort and still be unequal. Most expectations are written as short
 * texts, which describe() renders for normalized values.
 */
#include "lib/encoder/atom.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

namespace korvo::encoder {
namespace {

using literal::LiteralValue;
using ::testing::ElementsAre;

// The expected hashes are fixed numbers, so a change to the hash function, or to the order or
// framing of what it reads, fails here even if it stays consistent with itself.
TEST(AtomHash, MakeAtomHashesPropertyValueConditionsAndImportant) {
  EXPECT_EQ(make_atom("color", AtomValue::str("red"), {}, false).hash, 0x4d78db7200a89f59ULL);
  EXPECT_EQ(make_atom("color", AtomValue::token("colors.red", "var(--colors-red)"), {"_hover", "md"}, true).hash,
            0x6a60c5edecd4bf06ULL);
  EXPECT_EQ(make_atom("opacity", AtomValue::num("0.5"), {}, false).hash, 0xa0fec74bcc903f1cULL);
  // The view form is the same function.
  const std::string_view conditions[] = {"_hover", "md"};
  EXPECT_EQ(atom_hash("color", AtomValueKind::Token, "var(--colors-red)", "colors.red", false, conditions, true),
            0x6a60c5edecd4bf06ULL);
}

TEST(AtomEquality, ComparesEveryFieldButTheHash) {
  const Atom a = make_atom("color", AtomValue::str("1"), {"_hover"}, false);
  Atom b = a;
  // A wrong stored hash leaves the atoms equal, so tests that care about the hash must compare it
  // on its own.
  b.hash = 7;
  EXPECT_EQ(a, b);
  EXPECT_NE(a, make_atom("color", AtomValue::num("1"), {"_hover"}, false));
  EXPECT_NE(a, make_atom("color", AtomValue::str("1"), {"_hover"}, true));
  EXPECT_NE(a, make_atom("color", AtomValue::str("1"), {}, false));
  EXPECT_NE(a, make_atom("color", AtomValue::str("1"), {"_hover", "md"}, false));
  EXPECT_NE(AtomValue::token("a", "x"), AtomValue::token("b", "x"));
  // Path and text share one buffer: where it splits is part of the value.
  EXPECT_NE(AtomValue::token("ab", "c"), AtomValue::token("a", "bc"));
  EXPECT_EQ(AtomValue::token("ab", "c").path(), "ab");
  EXPECT_EQ(AtomValue::token("ab", "c").text(), "c");
  // A token with an empty path holds the same characters as the plain string; the kind alone keeps
  // them apart.
  EXPECT_NE(AtomValue::token("", "x"), AtomValue::str("x"));
  EXPECT_EQ(AtomValue::str("x").path(), "");
  EXPECT_NE(AtomValue::boolean(true), AtomValue::boolean(false));
  EXPECT_EQ(AtomValue::null(), AtomValue());
}

// Gives a compact form such as Token(path, text) or Num(10)!, where the final mark stands for the
// important flag and "none" for a value that makes no atom.
std::string describe(const std::optional<NormalizedAtomValue>& v) {
  if (!v) return "none";
  // Indexed by the kind's numeric value, so the names must stay in the order of the enum.
  static constexpr const char* kKinds[] = {"Str", "Token", "Num", "Bool", "Null"};
  std::string out = kKinds[static_cast<int>(v->value.kind())];
  out += "(";
  if (v->value.is_token()) out += std::string(v->value.path()) + ", ";
  // The flag is printed before the text, so Bool(false) also shows that a boolean carries no text
  // of its own.
  if (v->value.is_bool()) out += v->value.as_bool() ? "true" : "false";
  out += std::string(v->value.text()) + ")";
  if (v->important) out += "!";
  return out;
}

TEST(NormalizeAtomValue, Strings) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"red", "Str(red)"},
      {"01", "Str(01)"},
      {"007", "Str(007)"},
      {"0", "Num(0)"},
      {"6", "Num(6)"},
      {"123456789012345", "Num(123456789012345)"},
      // Longer runs of digits are read as a number and written back in its form.
      {"1234567890123456789", "Num(1.2345678901234568e18)"},
      {"0.5", "Num(0.5)"},
      {"1.50", "Num(1.5)"},
      {"+5", "Num(5)"},
      {"1e3", "Num(1000)"},
      {"5.", "Num(5)"},
      {".5", "Num(0.5)"},
      {"-0", "Num(0)"},
      {"inf", "Str(inf)"},
      {"NaN", "Str(NaN)"},
      {"10px", "Str(10px)"},
      {"1 2", "Str(1 2)"},
      {" 10  !important", "Num(10)!"},
      {"red!", "Str(red)!"},
      {"red ! important", "Str(red ! important)"},
      {"  1px \t\n solid   red  ", "Str(1px solid red)"},
      {"'a  b'  x", "Str('a  b' x)"},
      {"https://x.dev/a.png", "none"},
      {"http://x", "none"},
      {" https://x", "Str(https://x)"},
      {"url(https://x)", "Str(url(https://x))"},
      {"firstThatWorks(a, b) !important", "Str(firstThatWorks(a, b))!"},
      {"firstThatWorks(a, b)", "Str(firstThatWorks(a, b))"},
      // Texts that need collapsing keep their marker and fallback lists.
      {"  FIRSTTHATWORKS(a,  b)  !IMPORTANT", "Str(FIRSTTHATWORKS(a, b))!"},
      {"red  !important", "Str(red)!"},
      {"\tred!", "Str(red)!"},
      {"a!b", "Str(a!b)"},
      {"12 !important", "Num(12)!"},
      {"", "Str()"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(describe(normalize_atom_value(LiteralValue::string(c.in))), c.out) << '"' << c.in << '"';
  }
}

// The important mark is taken off a token's text too, and its path is kept. Negative zero becomes
// 0, so both zeros share one atom. Objects and conditionals have no single value and give none.
TEST(NormalizeAtomValue, OtherKinds) {
  EXPECT_EQ(describe(normalize_atom_value(LiteralValue::token("colors.red", "var(--colors-red)  !important"))),
            "Token(colors.red, var(--colors-red))!");
  // Token texts are not re-read as numbers.
  EXPECT_EQ(describe(normalize_atom_value(LiteralValue::token("spacing.1", "1.50"))), "Token(spacing.1, 1.50)");
  EXPECT_EQ(describe(normalize_atom_value(LiteralValue::number(1.5))), "Num(1.5)");
  EXPECT_EQ(describe(normalize_atom_value(LiteralValue::number(-0.0))), "Num(0)");
  EXPECT_EQ(describe(normalize_atom_value(LiteralValue::number(1e21))), "Num(1e21)");
  // Numbers without a CSS form are not static: no atom, so no class name "inf".
  for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(describe(normalize_atom_value(LiteralValue::number(x))), "none") << x;
  }
  EXPECT_EQ(describe(normalize_atom_value(LiteralValue::boolean(false))), "Bool(false)");
  EXPECT_EQ(describe(normalize_atom_value(LiteralValue::null())), "Null()");
  EXPECT_EQ(describe(normalize_atom_value(LiteralValue::object({}))), "none");
  EXPECT_EQ(describe(normalize_atom_value(LiteralValue::conditional({LiteralValue::string("a")}))), "none");
}

// Items are joined by commas without blanks, a token by its value and not its path, and nested
// containers as fixed placeholders whatever they hold. An important mark inside an item stays
// plain text and doesn't set the flag.
TEST(NormalizeAtomValue, ArraysPrintTheirItems) {
  const LiteralValue array = LiteralValue::array({
      LiteralValue::string("a b"),
      LiteralValue::token("t", "v"),
      LiteralValue::number(2.5),
      LiteralValue::boolean(true),
      LiteralValue::null(),
      LiteralValue::object({}),
      LiteralValue::array({}),
      LiteralValue::conditional({}),
  });
  EXPECT_EQ(describe(normalize_atom_value(array)), "Str([a b,v,2.5,true,null,{\u2026},[\u2026],?(\u2026)])");
  EXPECT_EQ(describe(normalize_atom_value(LiteralValue::array({LiteralValue::string("1 !important")}))),
            "Str([1 !important])");
  EXPECT_EQ(describe(normalize_atom_value(LiteralValue::array({}))), "Str([])");
}

Atom atom(std::string property, AtomValue value, AtomConditions conditions = {}, bool important = false) {
  return make_atom(std::move(property), std::move(value), std::move(conditions), important);
}

// Conditions weigh most: atoms without any come first, and _hover comes before _hover:md. Then
// follow property and kind, with booleans, numbers, texts and null in that order. Strings and
// tokens share a rank, and numbers compare as text, so 10 precedes 2.
TEST(AtomKeyCmp, ConditionsThenPropertyThenValueRankAndText) {
  std::vector<Atom> atoms = {
      atom("color", AtomValue::null()),
      atom("color", AtomValue::str("red"), {"md"}),
      atom("color", AtomValue::str("blue"), {"_hover", "md"}),
      atom("color", AtomValue::str("blue"), {"_hover"}),
      atom("color", AtomValue::token("colors.a", "blue")),
      atom("color", AtomValue::num("2")),
      atom("color", AtomValue::boolean(true)),
      atom("color", AtomValue::boolean(false)),
      atom("background", AtomValue::str("z")),
      atom("color", AtomValue::str("a")),
      atom("color", AtomValue::num("10")),
  };
  sort_atoms(atoms);
  std::vector<std::string> order;
  for (const Atom& a : atoms) {
    std::string s;
    for (const auto& c : a.conditions) s += c + ":";
    s += a.property + "=" + (a.value.is_bool() ? (a.value.as_bool() ? "true" : "false") : std::string(a.value.text()));
    order.push_back(s);
  }
  EXPECT_THAT(order, ElementsAre("background=z", "color=false", "color=true", "color=10", "color=2", "color=a",
                                 "color=blue", "color=", "_hover:color=blue", "_hover:md:color=blue", "md:color=red"));
}

// These atoms are unequal under == but tie in the sort key, so only a stable sort keeps them in
// the order they were given: important, token, plain.
TEST(AtomKeyCmp, ImportantAndStrVersusTokenCompareEqualAndKeepTheirOrder) {
  EXPECT_TRUE(atom_key_cmp(atom("c", AtomValue::str("x"), {}, true), atom("c", AtomValue::str("x"))) == 0);
  EXPECT_TRUE(atom_key_cmp(atom("c", AtomValue::str("x")), atom("c", AtomValue::token("p", "x"))) == 0);
  std::vector<Atom> atoms = {atom("c", AtomValue::str("x"), {}, true), atom("c", AtomValue::token("p", "x")),
                             atom("c", AtomValue::str("x"))};
  sort_atoms(atoms);
  EXPECT_TRUE(atoms[0].important);
  EXPECT_TRUE(atoms[1].value.is_token());
  EXPECT_TRUE(atoms[2].value.is_str() && !atoms[2].important);
}

TEST(AtomFromParts, PrefixesConditionsAndRehashes) {
  const Atom a = atom("color", AtomValue::str("red"), {"md"});
  const std::string prefix[] = {"_hover"};
  const Atom b = atom_from_parts(a, prefix);
  EXPECT_THAT(b.conditions, ElementsAre("_hover", "md"));
  // Checked apart from the conditions, since a hash carried over from the source atom would not
  // cover the added prefix.
  EXPECT_EQ(b.hash, atom("color", AtomValue::str("red"), {"_hover", "md"}).hash);
  const Atom c = atom_from_parts(a, {});
  EXPECT_EQ(c, a);
  EXPECT_EQ(c.hash, a.hash);
}

// The batch is sorted by order, then secondary order: y (2, 0), z (5, 0), x (5, 1). The largest
// order in the target is 7, held by its first element and not its last, so the new atoms get 8, 9
// and 10, and their secondary order returns to 0.
TEST(AppendOrderedAtoms, SortsTheBatchAndNumbersAfterTheLargestOrder) {
  std::vector<OrderedAtom> target = {ordered_atom(atom("a", AtomValue::str("1")), 7),
                                     ordered_atom(atom("b", AtomValue::str("1")), 3)};
  std::vector<OrderedAtom> batch = {ordered_atom(atom("x", AtomValue::str("1")), 5, 1),
                                    ordered_atom(atom("y", AtomValue::str("1")), 2, 0),
                                    ordered_atom(atom("z", AtomValue::str("1")), 5, 0)};
  append_ordered_atoms(target, std::move(batch));
  ASSERT_EQ(target.size(), 5u);
  EXPECT_EQ(target[2].property, "y");
  EXPECT_EQ(target[3].property, "z");
  EXPECT_EQ(target[4].property, "x");
  for (size_t i = 2; i < 5; ++i) {
    EXPECT_EQ(target[i].order, 8 + (i - 2));
    EXPECT_EQ(target[i].secondary_order, 0u);
  }
  // With nothing to follow, numbering starts at 0 and the batch's own 9 is dropped.
  std::vector<OrderedAtom> empty;
  append_ordered_atoms(empty, {ordered_atom(atom("q", AtomValue::str("1")), 9)});
  EXPECT_EQ(empty[0].order, 0u);
}

// The important flag is part of an atom's identity, so three inserts leave two atoms. A lookup by
// AtomKey needs no owned Atom, but the caller has to fill in the hash.
TEST(AtomSet, CollapsesEqualAtomsAndFindsThemByView) {
  AtomSet set;
  set.insert(atom("color", AtomValue::str("red"), {"_hover"}));
  set.insert(atom("color", AtomValue::str("red"), {"_hover"}));
  set.insert(atom("color", AtomValue::str("red"), {"_hover"}, true));
  EXPECT_EQ(set.size(), 2u);
  const std::string_view conditions[] = {"_hover"};
  AtomKey key{"color", AtomValueKind::Str, "red", "", false, conditions, false, 0};
  key.hash = atom_hash(key.property, key.kind, key.text, key.path, key.flag, key.conditions, key.important);
  EXPECT_TRUE(set.contains(key));
  key.text = "blue";
  // The key doesn't follow its fields: after a change of text the hash must be computed again
  // before the next lookup.
  key.hash = atom_hash(key.property, key.kind, key.text, key.path, key.flag, key.conditions, key.important);
  EXPECT_FALSE(set.contains(key));
}

// The pairs of order and secondary order are (0, 0) twice, (1, 0) and (1, 2), so only the repeated
// one collapses and three remain.
TEST(OrderedAtomSet, EqualityIncludesTheOrderNumbers) {
  absl::flat_hash_set<OrderedAtom> set;
  set.insert(ordered_atom(atom("color", AtomValue::str("red")), 0));
  set.insert(ordered_atom(atom("color", AtomValue::str("red")), 0));
  set.insert(ordered_atom(atom("color", AtomValue::str("red")), 1));
  set.insert(ordered_atom(atom("color", AtomValue::str("red")), 1, 2));
  EXPECT_EQ(set.size(), 3u);
  absl::flat_hash_set<Atom> plain;  // the default hasher takes the stored hash
  plain.insert(atom("color", AtomValue::str("red")));
  EXPECT_TRUE(plain.contains(atom("color", AtomValue::str("red"))));
}

}  // namespace
}  // namespace korvo::encoder
