/*
 * Checks that the listing of an atom set depends on its contents alone, and that number texts
 * become the right kind of JSON value. The order tests fill a set, list it and compare the records
 * as text; the last test calls utility_value_key() directly on single values.
 */
#include "lib/encoder/atom_listing.h"

#include <gtest/gtest.h>

namespace korvo::encoder {
namespace {

Atom atom(std::string property, AtomValue value, AtomConditions conditions = {}, bool important = false) {
  return make_atom(std::move(property), std::move(value), std::move(conditions), important);
}

// Equal atoms collapse in the set before they are listed. Values are dumped as JSON, so a string
// keeps its quotes and can't pass for a number.
std::vector<std::string> listed(std::initializer_list<Atom> atoms) {
  AtomSet set(atoms.begin(), atoms.end());
  std::vector<std::string> out;
  for (const AtomRecord& record : collect_sorted_entries(set)) {
    std::string line = record.prop;
    for (const std::string& condition : record.conditions) line += " " + condition;
    line += " = " + record.value.dump();
    out.push_back(std::move(line));
  }
  return out;
}

// Bytes decide, not letters regardless of case: C (0x43) comes before b (0x62), which comes before
// c (0x63).
TEST(CollectSortedEntries, OrdersByPropertyThenConditionsThenValueText) {
  EXPECT_EQ(listed({atom("color", AtomValue::str("red")), atom("backgroundColor", AtomValue::str("red")),
                    atom("Color", AtomValue::str("red"))}),
            (std::vector<std::string>{"Color = \"red\"", "backgroundColor = \"red\"", "color = \"red\""}));
  EXPECT_EQ(listed({atom("color", AtomValue::str("red"), {"_hover", "md"}),
                    atom("color", AtomValue::str("red"), {"_hover"}), atom("color", AtomValue::str("red"))}),
            (std::vector<std::string>{"color = \"red\"", "color _hover = \"red\"", "color _hover md = \"red\""}));
  EXPECT_EQ(listed({atom("x", AtomValue::null()), atom("x", AtomValue::str("a")), atom("x", AtomValue::num("1")),
                    atom("x", AtomValue::boolean(true))}),
            (std::vector<std::string>{"x = true", "x = 1", "x = \"a\"", "x = null"}));
  // Numbers are ordered by their text, so 10 lands before 9.
  EXPECT_EQ(listed({atom("x", AtomValue::num("9")), atom("x", AtomValue::num("10")), atom("x", AtomValue::num("1"))}),
            (std::vector<std::string>{"x = 1", "x = 10", "x = 9"}));
  EXPECT_TRUE(listed({}).empty());
}

TEST(CollectSortedEntries, ManyAtomsComeOutInTheSameOrderWhateverTheSet) {
  std::vector<Atom> atoms;
  for (int i = 0; i < 200; ++i) atoms.push_back(atom("p" + std::to_string(i % 7), AtomValue::num(std::to_string(i))));
  // Filled from opposite ends, as a hash set's iteration order may depend on how it was filled.
  AtomSet forward(atoms.begin(), atoms.end());
  AtomSet backward(atoms.rbegin(), atoms.rend());
  std::vector<std::string> a;
  std::vector<std::string> b;
  for (const AtomRecord& r : collect_sorted_entries(forward)) a.push_back(r.prop + r.value.dump());
  for (const AtomRecord& r : collect_sorted_entries(backward)) b.push_back(r.prop + r.value.dump());
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.front(), "p00");
  // The multiples of 7 from 0 to 196 make 29 atoms under p0, so this range is that whole group in
  // text order.
  EXPECT_TRUE(std::is_sorted(a.begin(), a.begin() + 29));
}

TEST(UtilityValueKey, NumbersBecomeIntegersFloatsOrText) {
  struct Case {
    AtomValue value;
    Json expected;
  } cases[] = {
      {AtomValue::num("12"), Json(int64_t{12})},
      {AtomValue::num("-3"), Json(int64_t{-3})},
      {AtomValue::num("+5"), Json(int64_t{5})},
      {AtomValue::num("1.5"), Json(1.5)},
      {AtomValue::num("99999999999999999999"), Json(1e20)},  // beyond 64 bits: a float
      {AtomValue::num("1e400"), Json("1e400")},              // not finite: the text
      {AtomValue::num("abc"), Json("abc")},
      {AtomValue::num("+-1"), Json("+-1")},
      {AtomValue::str("12"), Json("12")},
      {AtomValue::token("colors.red", "var(--colors-red)"), Json("var(--colors-red)")},
      {AtomValue::boolean(false), Json(false)},
      {AtomValue::null(), Json(nullptr)},
  };
  for (const Case& c : cases) {
    const Json key = utility_value_key(c.value);
    EXPECT_EQ(key, c.expected) << c.value.text();
    // Compared apart from the value, so that an integer and a float of equal value are told apart
    // whatever == makes of them.
    EXPECT_EQ(key.type(), c.expected.type()) << c.value.text();
  }
}

}  // namespace
}  // namespace korvo::encoder
