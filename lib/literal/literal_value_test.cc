/*
 * Checks the literal value type and the functions that work on it: building, copying, moving,
 * comparing, merging, expanding and converting to and from text, numbers and JSON. Short builder
 * helpers make the input trees, and the Lit matcher compares results through literal_value_eq, so
 * a fault in that comparison would weaken most checks here. NaN never equals itself, which is why
 * NaN results are checked with std::isnan instead. Depth and the conditional flag are checked
 * apart from the contents, because equality alone would not show a stale summary. The block tests
 * depend on order: entries are taken from a block and filled, objects are laid over them, and the
 * root adopts the block last.
 */
#include "lib/literal/literal_value.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/shared/limits.h"

namespace korvo::literal {

// Readable failures: the value's JSON form, with token paths and conditionals
// marked so that they are told from strings and objects.
void PrintTo(const LiteralValue& v, std::ostream* os) {
  // A token's JSON form is just its value text, so without this branch a token and a string of the
  // same text would print alike in a failed comparison. GoogleTest finds the overload by
  // argument-dependent lookup, which does not search unnamed namespaces, so it has to stay outside
  // the one below.
  if (v.is_token()) {
    *os << "token(" << v.token_path() << ", " << v.token_value() << ")";
    return;
  }
  *os << literal_to_json_value(v).dump();
}

namespace {

using ::testing::ElementsAre;

LiteralValue S(std::string s) { return LiteralValue::string(std::move(s)); }
LiteralValue N(double x) { return LiteralValue::number(x); }
LiteralValue B(bool b) { return LiteralValue::boolean(b); }
LiteralValue Nul() { return LiteralValue::null(); }
LiteralValue Tok(std::string_view path, std::string_view value) { return LiteralValue::token(path, value); }
LiteralValue Arr(std::vector<LiteralValue> items) { return LiteralValue::array(std::move(items)); }
LiteralValue Cond(std::vector<LiteralValue> b) { return LiteralValue::conditional(std::move(b)); }
LiteralValue Obj(std::vector<LiteralEntry> entries) { return LiteralValue::object(std::move(entries)); }

// The empty description lets GoogleMock build one from the matcher's name and the printed expected
// value. A value that holds NaN anywhere fails to match even itself.
MATCHER_P(Lit, expected, "") { return literal_value_eq(arg, expected); }

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(LiteralValue, CompactAndKindsInTagOrder) {
  // The size and the numeric order of the kinds are pinned, so an added member or a reordered tag
  // fails here.
  EXPECT_EQ(sizeof(LiteralValue), 40u);
  EXPECT_EQ(static_cast<int>(S("").kind()), 0);
  EXPECT_EQ(static_cast<int>(Tok("a", "b").kind()), 1);
  EXPECT_EQ(static_cast<int>(N(1).kind()), 2);
  EXPECT_EQ(static_cast<int>(B(true).kind()), 3);
  EXPECT_EQ(static_cast<int>(Nul().kind()), 4);
  EXPECT_EQ(static_cast<int>(Obj({}).kind()), 5);
  EXPECT_EQ(static_cast<int>(Arr({}).kind()), 6);
  EXPECT_EQ(static_cast<int>(Cond({}).kind()), 7);

  const LiteralValue t = Tok("colors.red", "var(--colors-red)");
  EXPECT_EQ(t.token_path(), "colors.red");
  EXPECT_EQ(t.token_value(), "var(--colors-red)");
  // string_text() covers both textual kinds: a string gives its text and a token gives its value,
  // not its path.
  EXPECT_EQ(t.string_text(), "var(--colors-red)");
  EXPECT_EQ(Tok("", "").token_value(), "");
  // Accessors of another kind answer empty instead of crashing.
  EXPECT_EQ(N(1).as_string(), "");
  EXPECT_TRUE(S("x").entries().empty());
  EXPECT_EQ(S("x").as_number(), 0);
  EXPECT_EQ(S("x").string_text(), "x");
  // Here a missing text is told apart from an empty one, whereas as_string() answers "" for a
  // number.
  EXPECT_EQ(N(1).string_text(), std::nullopt);
}

TEST(LiteralValue, CopiesAreDeepAndMovesLeaveNull) {
  LiteralValue original = Obj({{"a", Arr({S("a long text that does not fit inline"), N(2)})}, {"t", Tok("p", "v")}});
  LiteralValue copy = literal_value_clone(original);
  EXPECT_THAT(copy, Lit(original));
  LiteralValue moved = std::move(original);
  EXPECT_TRUE(original.is_null());  // NOLINT: moved-from state is part of the contract
  // The comparison is against the copy because the source is null by now; it also shows that the
  // copy did not share storage with what was moved.
  EXPECT_THAT(moved, Lit(copy));

  // Assigning a value its own element.
  LiteralValue nested = Arr({Arr({N(1)})});
  // The source lives inside the target's own storage. An assignment that freed the old array
  // before taking the element's contents would read a destroyed value.
  nested = nested.items()[0];
  EXPECT_THAT(nested, Lit(Arr({N(1)})));
}

TEST(LiteralValue, MoveAssignmentOntoEveryKindOfTarget) {
  const std::string long_text = "a long text that does not fit inline";
  // Eight values serve as both source and target, which gives 64 pairs. Each pair has to release
  // what the target owned and take over what the source owned, including pairs of the same kind.
  const LiteralValue sources[] = {S(long_text), S("short"), Tok("colors.red", "#f00"), N(3), B(true), Nul(),
                                  Obj({{"k", S(long_text)}}), Arr({N(1), S("x")})};
  for (const LiteralValue& source : sources) {
    for (const LiteralValue& target : sources) {
      // Both sides are fresh clones, since the move changes them and the same sources are needed
      // for the next pair.
      LiteralValue into = literal_value_clone(target);
      LiteralValue from = literal_value_clone(source);
      into = std::move(from);
      EXPECT_THAT(into, Lit(source));
      EXPECT_TRUE(from.is_null());  // NOLINT: moved-from state is part of the contract
    }
  }
}

TEST(LiteralValue, EmplacingReplacesEveryKindOfTarget) {
  const std::string long_text = "a long text that does not fit inline";
  // The object target matters for the summaries: it starts with depth 2 and a conditional inside,
  // so leftovers from it would show in the depth and flag checks below.
  const LiteralValue targets[] = {S(long_text), Tok("colors.red", "#f00"), N(3), Nul(),
                                  Obj({{"k", Cond({S("a"), S("b")})}}), Arr({Arr({N(1)})})};
  for (const LiteralValue& target : targets) {
    LiteralValue text = literal_value_clone(target);
    text.emplace_string(long_text);
    EXPECT_THAT(text, Lit(S(long_text)));
    EXPECT_EQ(text.depth(), 0u);
    EXPECT_FALSE(text.has_conditional());

    LiteralValue object = literal_value_clone(target);
    std::vector<LiteralEntry> entries;
    entries.push_back({"a", Obj({{"b", Cond({N(1), N(2)})}})});
    entries.push_back({"c", S("short")});
    object.emplace_object(std::move(entries));
    EXPECT_THAT(object, Lit(Obj({{"a", Obj({{"b", Cond({N(1), N(2)})}})}, {"c", S("short")}})));
    // Counted from the inside: the numbers have depth 0, the conditional 1, the object under "a" 2
    // and the outer object 3.
    EXPECT_EQ(object.depth(), 3u);
    EXPECT_TRUE(object.has_conditional());

    LiteralValue plain = literal_value_clone(target);
    std::vector<LiteralEntry> plain_entries;
    plain_entries.push_back({"a", Obj({{"b", N(1)}})});
    plain_entries.push_back({"c", S(long_text)});
    // The second argument is the greatest depth among the entry values, here 1 for {"b": 1}, and
    // the object ends up one deeper, at 2. The entries hold no conditional, matching the flag
    // checked below.
    plain.emplace_plain_object(std::move(plain_entries), 1);
    EXPECT_THAT(plain, Lit(Obj({{"a", Obj({{"b", N(1)}})}, {"c", S(long_text)}})));
    EXPECT_EQ(plain.depth(), 2u);
    EXPECT_FALSE(plain.has_conditional());
  }
}

// Short texts live in the value and longer ones on the heap: every way a
// text is built, copied or moved must keep its bytes, at every length on
// both sides of the boundary and with bytes that a C string would stop at.
TEST(LiteralValue, TextsOfEveryLengthKeepTheirBytes) {
  for (size_t n = 0; n <= 40; ++n) {
    std::string text;
    // Puts a NUL at positions 3, 10, 17 and so on, with letters elsewhere. For n = 5 the text is
    // a, b, c, NUL, e, which code that relied on a terminator would cut to three bytes.
    for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>(i % 7 == 3 ? '\0' : 'a' + i % 26));
    SCOPED_TRACE(n);

    LiteralValue built = S(text);
    EXPECT_EQ(built.as_string(), text);
    EXPECT_EQ(built.string_text(), text);

    LiteralValue emplaced;
    emplaced.emplace_string(text);
    EXPECT_EQ(emplaced.as_string(), text);
    // One target starts with a heap text and the next with an inline one. As n crosses the
    // boundary, replacement is tried from either form of storage to either form.
    LiteralValue over_long = S("a long text that does not fit inline");
    over_long.emplace_string(text);
    EXPECT_EQ(over_long.as_string(), text);
    LiteralValue over_short = S("short");
    over_short.emplace_string(text);
    EXPECT_EQ(over_short.as_string(), text);

    // Has to be taken before the move below empties the source; it then serves as the reference
    // value for the rest of the round.
    const LiteralValue copy = built;
    EXPECT_EQ(copy.as_string(), text);
    EXPECT_TRUE(literal_value_eq(copy, built));
    LiteralValue moved = std::move(built);
    EXPECT_EQ(moved.as_string(), text);
    EXPECT_TRUE(built.is_null());  // NOLINT: moved-from state is part of the contract
    LiteralValue assigned = S("x");
    assigned = std::move(moved);
    EXPECT_EQ(assigned.as_string(), text);
    assigned = copy;
    EXPECT_EQ(assigned.as_string(), text);

    // Moved again and again as a list grows; then read through a container.
    std::vector<LiteralValue> items;
    for (size_t i = 0; i < 9; ++i) items.push_back(copy);
    for (const LiteralValue& item : items) EXPECT_EQ(item.as_string(), text);
    const LiteralValue array = Arr(std::move(items));
    EXPECT_EQ(array.items()[8].as_string(), text);
    // The text is read back as a std::string rather than from dumped JSON, so embedded NULs are
    // compared byte by byte and not in escaped form.
    EXPECT_EQ(literal_to_json_value(array)[0].get<std::string>(), text);
    EXPECT_FALSE(literal_value_eq(copy, S(text + "!")));
    // Changes just the last byte while keeping the length, so equality cannot pass on length or on
    // a shared prefix. The generated text never contains '~', and an empty text has no last byte
    // to change.
    if (n > 0) {
      EXPECT_FALSE(literal_value_eq(copy, S(text.substr(0, n - 1) + '~')));
    }
  }
}

// {a: {b: <long text>, c: 1}, d: "x"} with both objects in one block.
LiteralValue block_tree(size_t capacity) {
  // Both takes below use two entries, so the capacity must be at least 4; anything above that
  // stays as unused room.
  LiteralEntryBlock block(capacity);
  std::span<LiteralEntry> outer = block.take(2);
  std::span<LiteralEntry> inner = block.take(2);
  inner[0].key = "b";
  inner[0].value.emplace_string("a long text that does not fit inline");
  inner[1].key = "c";
  inner[1].value = N(1);
  outer[0].key = "a";
  // The entries stay in the block and the object refers to them there, so the block must live as
  // long as the object does. The 0 is the greatest depth among the inner values, which are a text
  // and a number.
  outer[0].value.emplace_block_object(inner, 0);
  outer[1].key = "d";
  outer[1].value.emplace_string("x");
  LiteralValue root;
  // The value under "a" is an object of depth 1, so 1 is passed and the root comes out with depth
  // 2.
  root.emplace_block_object(outer, 1);
  // Comes last, once both spans are filled and in use. From here on the root owns the storage that
  // its entries and the nested object read.
  root.adopt_block(std::move(block));
  return root;
}

TEST(LiteralValue, BlockObjectsActLikeOwnedOnes) {
  const LiteralValue owned = Obj({{"a", Obj({{"b", S("a long text that does not fit inline")}, {"c", N(1)}})}, {"d", S("x")}});
  // Readers see the same value.
  LiteralValue tree = block_tree(4);
  EXPECT_THAT(tree, Lit(owned));
  EXPECT_EQ(tree.depth(), owned.depth());
  EXPECT_FALSE(tree.has_conditional());
  ASSERT_NE(tree.find("a"), nullptr);
  EXPECT_THAT(*tree.find("a")->find("b"), Lit(S("a long text that does not fit inline")));
  EXPECT_EQ(literal_to_json_value(tree), literal_to_json_value(owned));
  EXPECT_THAT(*get_property(tree, "a"), Lit(owned.entries()[0].value));

  // Copies own their entries and outlive the tree; moves take the block along.
  LiteralValue copy = literal_value_clone(tree);
  LiteralValue moved = std::move(tree);
  EXPECT_TRUE(tree.is_null());  // NOLINT: moved-from state is part of the contract
  // Drops the last owner of the block. A copy that still pointed into it would be reading freed
  // storage in the next check.
  moved = LiteralValue();
  EXPECT_THAT(copy, Lit(owned));

  // Taking the entries, or changing them, leaves nothing reading the block.
  std::vector<LiteralEntry> entries = block_tree(4).take_entries();
  EXPECT_THAT(Obj(std::move(entries)), Lit(owned));
  LiteralValue changed = block_tree(4);
  // "d" exists and is replaced where it stands, while "e" is new and goes to the end; the
  // comparison below is sensitive to that order.
  literal_object_insert(changed, "d", N(2));
  literal_object_insert(changed, "e", Cond({N(1), N(2)}));
  EXPECT_THAT(changed, Lit(Obj({owned.entries()[0], {"d", N(2)}, {"e", Cond({N(1), N(2)})}})));
  EXPECT_TRUE(changed.has_conditional());

  // The owner's entries are moved out of its block, through arrays too: every
  // text, key and nested object reads the same afterwards.
  {
    LiteralEntryBlock block(3);
    std::span<LiteralEntry> outer = block.take(2);
    std::span<LiteralEntry> inner = block.take(1);
    inner[0].key = "a key that does not fit inline either";
    inner[0].value.emplace_string("a long text that does not fit inline");
    // The elements start as default values and are filled in place, so the first one can become a
    // block object inside an ordinary array.
    std::vector<LiteralValue> items(2);
    items[0].emplace_block_object(inner, 0);
    items[1] = Tok("colors.red", "a token value that does not fit inline");
    outer[0].key = "list";
    outer[0].value = Arr(std::move(items));
    outer[1].key = "d";
    outer[1].value.emplace_string("x");
    LiteralValue root;
    // The deepest entry is "list": the object inside it has depth 1 and the array around that has
    // depth 2, so 2 is passed.
    root.emplace_block_object(outer, 2);
    root.adopt_block(std::move(block));
    const LiteralValue expected =
        Obj({{"list", Arr({Obj({{"a key that does not fit inline either", S("a long text that does not fit inline")}}),
                           Tok("colors.red", "a token value that does not fit inline")})},
             {"d", S("x")}});
    EXPECT_THAT(root, Lit(expected));
    // Nested block objects must be carried over along with the top-level entries. Here one sits
    // inside an owned array, where a pass over directly nested objects alone would miss it.
    EXPECT_THAT(Obj(std::move(root).take_entries()), Lit(expected));
  }

  // Torn down where it is built: what owns storage inside the block (a long
  // key, a long text, a token, an array of its own) is freed with it.
  {
    LiteralEntryBlock block(4);
    std::span<LiteralEntry> outer = block.take(3);
    std::span<LiteralEntry> inner = block.take(1);
    inner[0].key = "a key that does not fit inline either";
    inner[0].value = Tok("colors.red", "a token value that does not fit inline");
    outer[0].key = "inner";
    outer[0].value.emplace_block_object(inner, 0);
    outer[1].key = "list";
    outer[1].value = Arr({S("a long text that does not fit inline"), N(1)});
    outer[2].key = "text";
    outer[2].value.emplace_string("a long text that does not fit inline");
    LiteralValue root;
    // Both the nested object and the array have depth 1, so 1 is the greatest depth among the
    // three entries.
    root.emplace_block_object(outer, 1);
    root.adopt_block(std::move(block));
    EXPECT_THAT(root, Lit(Obj({{"inner", Obj({{"a key that does not fit inline either",
                                               Tok("colors.red", "a token value that does not fit inline")}})},
                               {"list", Arr({S("a long text that does not fit inline"), N(1)})},
                               {"text", S("a long text that does not fit inline")}})));
  }

  // Room left over, blocks of every kept size and beyond, and a block no
  // value took over are all freed.
  for (size_t capacity : {size_t{4}, size_t{9}, size_t{63}, size_t{64}, size_t{65}, size_t{500}}) {
    // Each round builds and destroys a whole tree, so remains of an earlier tree in storage that
    // is used again would show as a wrong value. Capacity 4 leaves no spare room; the others leave
    // entries that were never taken.
    for (int round = 0; round < 20; ++round) EXPECT_THAT(block_tree(capacity), Lit(owned));
  }
  LiteralEntryBlock unused(16);
  // No value adopts this block, so its own destructor has to free the heap text in the middle
  // entry. Nothing is asserted, and a leak would show only under a leak checker.
  unused.take(3)[1].value.emplace_string("a long text that does not fit inline");
}

TEST(LiteralValueEq, StructuralWithIeeeNumbers) {
  EXPECT_TRUE(literal_value_eq(N(0), N(-0.0)));
  EXPECT_FALSE(literal_value_eq(N(kNaN), N(kNaN)));
  // A token with an empty path is still not a string, even when both have the same text; kind is
  // part of equality, and so is the path.
  EXPECT_FALSE(literal_value_eq(S("x"), Tok("", "x")));
  EXPECT_FALSE(literal_value_eq(Tok("a", "x"), Tok("b", "x")));
  EXPECT_TRUE(literal_value_eq(Tok("a", "x"), Tok("a", "x")));
  EXPECT_TRUE(literal_value_eq(Nul(), Nul()));
  EXPECT_FALSE(literal_value_eq(Arr({N(1)}), Cond({N(1)})));
  // Entry order counts, so the same keys and values in another order make a different object.
  EXPECT_FALSE(literal_value_eq(Obj({{"a", N(1)}, {"b", N(2)}}), Obj({{"b", N(2)}, {"a", N(1)}})));
  EXPECT_TRUE(literal_value_eq(Obj({{"a", Arr({N(1)})}}), Obj({{"a", Arr({N(1)})}})));
  EXPECT_FALSE(literal_value_eq(Obj({{"a", Arr({N(1)})}}), Obj({{"a", Arr({N(2)})}})));
  // One array is a prefix of the other, so the lengths must be compared as well as the shared
  // elements.
  EXPECT_FALSE(literal_value_eq(Arr({N(1)}), Arr({N(1), N(1)})));
}

TEST(MergeAlternatives, JoinsTwoBranches) {
  // An absent branch is nullopt: two of them give nothing, and a single present branch is returned
  // unwrapped.
  EXPECT_EQ(merge_alternatives(std::nullopt, std::nullopt), std::nullopt);
  EXPECT_THAT(*merge_alternatives(std::nullopt, B(true)), Lit(B(true)));
  EXPECT_THAT(*merge_alternatives(N(1), std::nullopt), Lit(N(1)));
  // Equal branches collapse to the value itself instead of a conditional holding it twice.
  EXPECT_THAT(*merge_alternatives(N(1), N(1)), Lit(N(1)));
  // NaN never equals itself, so both branches stay.
  const auto nans = merge_alternatives(N(kNaN), N(kNaN));
  ASSERT_TRUE(nans && nans->is_conditional());
  ASSERT_EQ(nans->branches().size(), 2u);
  EXPECT_TRUE(std::isnan(nans->branches()[0].as_number()));
  EXPECT_TRUE(std::isnan(nans->branches()[1].as_number()));
  const auto nested = merge_alternatives(Cond({N(1), N(2)}), N(3));
  ASSERT_TRUE(nested);
  // A branch that is already conditional stays nested, giving two branches rather than three.
  // literal_object_insert_alternative, by contrast, joins them into one flat list.
  ASSERT_EQ(nested->branches().size(), 2u);
  EXPECT_THAT(nested->branches()[0], Lit(Cond({N(1), N(2)})));
  EXPECT_THAT(nested->branches()[1], Lit(N(3)));
}

// A chain of ?: that nests past the bound is not static rather than a value
// that every later walk would have to survive.
TEST(MergeAlternatives, DeepChainsStopAtTheNestingBound) {
  std::optional<LiteralValue> chain = N(0);
  uint32_t steps = 0;
  // Each step wraps the chain once more, as the new number never equals what it is merged with.
  // The cap of 5000 ends the loop if the bound is never applied.
  while (chain && steps < 5000) {
    chain = merge_alternatives(N(++steps), std::move(chain));
  }
  EXPECT_FALSE(chain.has_value());
  // After k steps the chain has depth k, so depth kMaxNestingDepth is still accepted and the first
  // step beyond it gives nullopt.
  EXPECT_EQ(steps, kMaxNestingDepth + 1);
}

TEST(GetProperty, ObjectsAndCanonicalArrayIndices) {
  const LiteralValue arr = Arr({S("a"), S("b"), S("c")});
  // A leading plus and leading zeros are accepted, while a minus, white space, a fraction or an
  // exponent is refused. "007" means index 7, which is past the end of three elements. 2^64 must
  // be refused and not wrapped, since wrapping to 64 bits would give index 0 and find "a".
  const struct {
    const char* key;
    std::optional<const char*> out;
  } cases[] = {
      {"2", "c"},
      {"+1", "b"},
      {"01", "b"},
      {"007", std::nullopt},
      {"0", "a"},
      {"3", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"1.0", std::nullopt},
      {" 1", std::nullopt},
      {"1e0", std::nullopt},
      {"length", std::nullopt},
      {"18446744073709551616", std::nullopt},  // 2^64
      {"18446744073709551615", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = get_property(arr, c.key);
    if (c.out) {
      ASSERT_TRUE(got) << c.key;
      EXPECT_THAT(*got, Lit(S(*c.out))) << c.key;
    } else {
      EXPECT_FALSE(got) << c.key;
    }
  }
  // With eight elements "007" does find something, which shows that it failed above because of the
  // array's length and not its spelling.
  std::vector<LiteralValue> eight(8, N(0));
  eight[7] = N(7);
  EXPECT_THAT(*get_property(Arr(eight), "007"), Lit(N(7)));

  const LiteralValue obj = Obj({{"a", N(1)}, {"b", Arr({N(2)})}});
  EXPECT_THAT(*get_property(obj, "b"), Lit(Arr({N(2)})));
  EXPECT_FALSE(get_property(obj, "c"));
  EXPECT_FALSE(get_property(S("abc"), "0"));
  EXPECT_FALSE(get_property(S("abc"), "length"));
  // The lookup does not reach into branches, even though the only branch has the property.
  EXPECT_FALSE(get_property(Cond({obj}), "a"));
}

TEST(FlattenAlternatives, LeavesDepthFirstWithoutCopies) {
  // The empty conditional contributes no leaf and the doubly wrapped 4 contributes one, so the
  // leaves read 1, 2, 3, 4 in order.
  const LiteralValue v = Cond({Cond({N(1), N(2)}), N(3), Cond({}), Cond({Cond({N(4)})})});
  const auto leaves = flatten_alternatives(v);
  ASSERT_EQ(leaves.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(leaves[i]->as_number(), static_cast<double>(i + 1));
  // The leaves are pointers into the value itself, so it must outlive them and stay unmodified
  // while they are in use.
  EXPECT_EQ(leaves[2], &v.branches()[1]);
  const LiteralValue one = S("x");
  EXPECT_THAT(flatten_alternatives(one), ElementsAre(&one));
  EXPECT_TRUE(flatten_alternatives(Cond({})).empty());

  const LiteralValue mixed = Cond({Nul(), S(""), N(0), S("a"), Cond({Nul(), N(2)}), Obj({})});
  std::vector<std::string> kept;
  // With true, just the null leaves are dropped; "" and 0 stay although they are falsy.
  for (auto* leaf : literal_filter_alternatives(mixed, true)) {
    kept.push_back(literal_to_json_value(*leaf).dump());
  }
  EXPECT_THAT(kept, ElementsAre("\"\"", "0", "\"a\"", "2", "{}"));
  kept.clear();
  // With false, falsy leaves go as well, leaving "a", 2 and the empty object, which is truthy.
  for (auto* leaf : literal_filter_alternatives(mixed, false)) {
    kept.push_back(literal_to_json_value(*leaf).dump());
  }
  EXPECT_THAT(kept, ElementsAre("\"a\"", "2", "{}"));
}

TEST(HasConditional, SummarisedAtConstruction) {
  // The flag tells that a conditional is present, not that there is a choice, so one without
  // branches sets it too.
  EXPECT_TRUE(literal_has_conditional(Cond({})));
  EXPECT_TRUE(literal_has_conditional(Arr({N(1), Obj({{"a", Cond({N(1)})}})})));
  EXPECT_FALSE(literal_has_conditional(Arr({N(1), Obj({{"a", Arr({})}})})));
  EXPECT_FALSE(literal_has_conditional(S("x")));
  EXPECT_TRUE(literal_entry_has_conditional(LiteralEntry{"a", Cond({})}));

  // Replacing the only conditional entry clears the summary.
  LiteralValue obj = Obj({{"a", Cond({N(1), N(2)})}, {"b", N(1)}});
  literal_object_insert(obj, "a", N(3));
  EXPECT_FALSE(literal_has_conditional(obj));
  // The existing 1 and the new 4 become a conditional of depth 1 under "b", which is why the
  // object's depth is 2 below.
  literal_object_insert_alternative(obj, "b", N(4));
  EXPECT_TRUE(literal_has_conditional(obj));
  EXPECT_EQ(obj.depth(), 2u);
}

TEST(Truthiness, JavaScriptToBooleanAndTheAggregate) {
  using T = Tristate;
  // A conditional gets a definite answer when its branches agree and Undecided when they differ or
  // there are none. Null beside 0 is therefore False for truthiness but Undecided for nullish. A
  // nested empty conditional is undecided in itself: beside 1 it makes the whole Undecided,
  // although flattening would leave just the 1. Tokens are judged by their value, not their path.
  const struct {
    LiteralValue v;
    Tristate truthy;
    Tristate nullish;
  } cases[] = {
      {S(""), T::False, T::False},
      {S("0"), T::True, T::False},
      {Tok("a", ""), T::False, T::False},
      {Tok("", "x"), T::True, T::False},
      {N(0), T::False, T::False},
      {N(-0.0), T::False, T::False},
      {N(kNaN), T::False, T::False},
      {N(-1), T::True, T::False},
      {B(false), T::False, T::False},
      {B(true), T::True, T::False},
      {Nul(), T::False, T::True},
      {Obj({}), T::True, T::False},
      {Arr({}), T::True, T::False},
      {Cond({S("a"), N(1)}), T::True, T::False},
      {Cond({S(""), N(1)}), T::Undecided, T::False},
      {Cond({}), T::Undecided, T::Undecided},
      {Cond({Cond({B(true), B(false)}), B(true)}), T::Undecided, T::False},
      {Cond({Cond({B(true), B(true)}), S("x")}), T::True, T::False},
      {Cond({Nul(), Nul()}), T::False, T::True},
      {Cond({Nul(), N(0)}), T::False, T::Undecided},
      {Cond({N(1), Cond({})}), T::Undecided, T::Undecided},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(truthiness(c.v), c.truthy) << ::testing::PrintToString(c.v);
    EXPECT_EQ(is_nullish(c.v), c.nullish) << ::testing::PrintToString(c.v);
  }
}

TEST(ToJsString, StaticToString) {
  EXPECT_EQ(to_js_string(N(1)), "1");
  EXPECT_EQ(to_js_string(N(0.000001)), "1e-6");
  EXPECT_EQ(to_js_string(N(kInf)), "inf");
  EXPECT_EQ(to_js_string(Nul()), "null");
  EXPECT_EQ(to_js_string(B(false)), "false");
  EXPECT_EQ(to_js_string(Tok("p", "v")), "v");
  // Arrays, objects and conditionals have no static string here, not even a conditional with a
  // single branch.
  EXPECT_EQ(to_js_string(Arr({})), std::nullopt);
  EXPECT_EQ(to_js_string(Obj({})), std::nullopt);
  EXPECT_EQ(to_js_string(Cond({S("a")})), std::nullopt);
  // The scalar variant is narrower: it refuses booleans and null, which to_js_string writes as
  // "false" and "null".
  EXPECT_EQ(literal_scalar_to_string(B(true)), std::nullopt);
  EXPECT_EQ(literal_scalar_to_string(Nul()), std::nullopt);
  EXPECT_EQ(literal_scalar_to_string(N(-1.5)), "-1.5");
  EXPECT_EQ(literal_scalar_to_string(S("x")), "x");
}

TEST(ToNumber, StaticToNumber) {
  // White space is trimmed first, and an empty rest counts as 0. Text too large for a double gives
  // an infinity and text too small gives zero, neither being an error. The exponent is applied
  // together with the digits: thirty digits with e-29 come to about 1.23, though the digits alone
  // exceed a 64-bit integer. Hexadecimal, units and digit separators give nullopt.
  const struct {
    LiteralValue v;
    std::optional<double> out;
  } cases[] = {
      {S(" 12 "), 12},
      {S(""), 0},
      {S(" \t\n "), 0},
      {S("1e3"), 1000},
      {S("1E+3"), 1000},
      {S("2.5e-1"), 0.25},
      {S(".5"), 0.5},
      {S("1."), 1},
      {S("-.5"), -0.5},
      {S("+7"), 7},
      {S("0.1"), 0.1},
      {S("Infinity"), kInf},
      {S("inf"), kInf},
      {S("+INF"), kInf},
      {S("-infinity"), -kInf},
      {S("1e400"), kInf},
      {S("-1e400"), -kInf},
      {S("1e-400"), 0},
      {S("0.0000000000000000000000000000001e-300"), 0},
      {S("123456789012345678901234567890e-29"), 1.2345678901234568},
      {S("\xC2\x85"
         "5"),
       5},  // U+0085 is trimmed
      {Tok("p", " 3 "), 3},
      {S("0x10"), std::nullopt},
      {S("12px"), std::nullopt},
      {S("1,5"), std::nullopt},
      {S("1_000"), std::nullopt},
      {S("."), std::nullopt},
      {S("+"), std::nullopt},
      {S("-"), std::nullopt},
      {S("1e"), std::nullopt},
      {S("e5"), std::nullopt},
      {S("nan(1)"), std::nullopt},
      {S("\xEF\xBB\xBF"
         "1"),
       std::nullopt},  // U+FEFF is not white space here
      {Nul(), 0},
      {B(true), 1},
      {B(false), 0},
      {N(-2.5), -2.5},
      {Arr({}), std::nullopt},
      {Obj({}), std::nullopt},
      {Cond({N(1)}), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_number(c.v), c.out) << ::testing::PrintToString(c.v);
  }
  // Kept out of the table because EXPECT_EQ on NaN fails even when the result is right.
  for (const char* nan : {"nan", "NaN", "-NaN", " NAN "}) {
    const auto x = to_number(S(nan));
    ASSERT_TRUE(x) << nan;
    EXPECT_TRUE(std::isnan(*x)) << nan;
  }
  // A tiny negative number underflows to -0.0, which compares equal to 0, so only the sign bit
  // shows that the sign was kept.
  EXPECT_TRUE(std::signbit(*to_number(S("-1e-400"))));
}

TEST(ExpandCombinations, SplitsAtTheFirstConditional) {
  // Just the first conditional in entry order is split, so "b" keeps its own in both results.
  // Calling again on each result reaches all four combinations.
  const LiteralValue obj = Obj({{"x", N(0)}, {"a", Cond({N(1), N(2)})}, {"b", Cond({N(3), N(4)})}});
  const auto two = expand_combinations(obj);
  ASSERT_TRUE(two);
  ASSERT_EQ(two->size(), 2u);
  EXPECT_THAT((*two)[0], Lit(Obj({{"x", N(0)}, {"a", N(1)}, {"b", Cond({N(3), N(4)})}})));
  EXPECT_THAT((*two)[1], Lit(Obj({{"x", N(0)}, {"a", N(2)}, {"b", Cond({N(3), N(4)})}})));
  EXPECT_TRUE((*two)[0].has_conditional());
  const auto next = expand_combinations((*two)[0]);
  ASSERT_TRUE(next);
  EXPECT_FALSE((*next)[0].has_conditional());
  EXPECT_EQ((*next)[0].depth(), 1u);

  // The search goes down through arrays and objects, and each result is the whole outer value with
  // one branch put in place.
  const auto nested = expand_combinations(Arr({N(0), Obj({{"k", Arr({Cond({S("p"), S("q")})})}})}));
  ASSERT_TRUE(nested);
  ASSERT_EQ(nested->size(), 2u);
  EXPECT_THAT((*nested)[1], Lit(Arr({N(0), Obj({{"k", Arr({S("q")})}})})));

  const auto empty = expand_combinations(Arr({N(0), Cond({})}));
  ASSERT_TRUE(empty);
  // A conditional without branches gives an empty list, meaning no possible value, while nullopt
  // below means there was nothing to split.
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(expand_combinations(S("x")));
  EXPECT_FALSE(expand_combinations(Obj({{"a", Arr({N(1)})}})));

  // Nested conditionals are flattened in one step, so this yields three results and not a
  // conditional followed by 3.
  const auto leaves = expand_combinations(Cond({Cond({N(1), N(2)}), N(3)}));
  ASSERT_TRUE(leaves);
  EXPECT_THAT(*leaves, ElementsAre(Lit(N(1)), Lit(N(2)), Lit(N(3))));
}

TEST(ObjectInsert, ReplaceInPlaceOrAppend) {
  std::vector<LiteralEntry> entries;
  literal_object_insert(entries, "a", N(1));
  literal_object_insert(entries, "b", N(2));
  literal_object_insert(entries, "a", N(3));
  // Equality respects order, so this also proves that the replaced "a" kept its first place.
  EXPECT_THAT(Obj(entries), Lit(Obj({{"a", N(3)}, {"b", N(2)}})));

  std::vector<LiteralEntry> alt = {{"a", N(1)}};
  // Unlike merge_alternatives, equal values are not collapsed: both 1s remain as branches.
  literal_object_insert_alternative(alt, "a", N(1));
  EXPECT_THAT(Obj(alt), Lit(Obj({{"a", Cond({N(1), N(1)})}})));

  std::vector<LiteralEntry> flat = {{"a", Cond({N(1)})}};
  // Branches on both sides are joined into one flat conditional, while the unknown key "z" is
  // added with its plain value and no wrapper.
  literal_object_insert_alternative(flat, "a", Cond({N(2), N(3)}));
  literal_object_insert_alternative(flat, "z", N(9));
  EXPECT_THAT(Obj(flat), Lit(Obj({{"a", Cond({N(1), N(2), N(3)})}, {"z", N(9)}})));

  LiteralValue not_object = Arr({});
  // On anything but an object the insertion leaves the value as it was.
  literal_object_insert(not_object, "a", N(1));
  EXPECT_THAT(not_object, Lit(Arr({})));
}

TEST(LiteralJson, ToJsonIsExact) {
  // Whole numbers up to 2^53 in magnitude are written as integers and -0.0 becomes 0, while NaN
  // and infinities become null. For a repeated key the last value wins but the first position
  // stays: a, b, a gives "a" first with the later value. A token keeps just its value text, so its
  // path cannot be recovered from JSON.
  const struct {
    LiteralValue v;
    const char* json;
  } cases[] = {
      {N(9007199254740992.0), "9007199254740992"},
      {N(-9007199254740992.0), "-9007199254740992"},
      {N(1.5), "1.5"},
      {N(-0.0), "0"},
      {N(3), "3"},
      {N(kNaN), "null"},
      {N(kInf), "null"},
      {N(-kInf), "null"},
      {Tok("colors.red", "red"), "\"red\""},
      {S("a\"b"), "\"a\\\"b\""},
      {Cond({N(1), B(true)}), R"({"kind":"conditional","branches":[1,true]})"},
      {Obj({{"b", Nul()}, {"a", Arr({Cond({})})}}), R"({"b":null,"a":[{"kind":"conditional","branches":[]}]})"},
      {Obj({{"a", N(1)}, {"b", N(2)}, {"a", Obj({{"c", N(3)}})}}), R"({"a":{"c":3},"b":2})"},
      {Obj({{"a", Arr({N(1)})}, {"a", N(2)}}), R"({"a":2})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(literal_to_json_value(c.v).dump(), c.json) << c.json;
  }
  // 2^53 is the last value stored as a JSON integer; the next double above it, 2^53 + 2, is stored
  // as a float.
  EXPECT_TRUE(literal_to_json_value(N(9007199254740992.0)).is_number_integer());
  EXPECT_TRUE(literal_to_json_value(N(9007199254740994.0)).is_number_float());
  EXPECT_TRUE(literal_to_json_value(N(1.5)).is_number_float());

  // Large objects with a repeated key go through the key index.
  std::vector<LiteralEntry> many;
  for (int i = 0; i < 20; ++i) {
    std::string key = "k";
    key += std::to_string(i);
    many.push_back({std::move(key), N(i)});
  }
  // "k5" is already the sixth key, so the object still has 20 members and the new value must
  // appear at position 5.
  many.push_back({"k5", Arr({S("again")})});
  const Json big = literal_to_json_value(Obj(many));
  EXPECT_EQ(big.size(), 20u);
  EXPECT_EQ(big["k5"].dump(), R"(["again"])");
  EXPECT_EQ(std::next(big.items().begin(), 5).key(), "k5");
}

TEST(LiteralJson, FromJsonKeepsOrderAndConvertsEveryValue) {
  auto parsed = parse_json(
      R"({"z": 1, "a": [true, null, 1.0, -3, 18446744073709551615, "s"],
          "kind": "conditional", "branches": []})");
  ASSERT_TRUE(parsed.ok());
  const LiteralValue v = literal_from_json_value(*parsed);
  ASSERT_TRUE(v.is_object());
  ASSERT_EQ(v.entries().size(), 4u);
  EXPECT_EQ(v.entries()[0].key, "z");
  EXPECT_EQ(v.entries()[1].key, "a");
  // 1.0 and 1 read back as the same number, and 2^64 - 1 rounds to the nearest double, as does the
  // literal it is compared with.
  EXPECT_THAT(v.entries()[1].value, Lit(Arr({B(true), Nul(), N(1), N(-3), N(18446744073709551615.0), S("s")})));
  EXPECT_FALSE(v.has_conditional());  // the JSON form of a Conditional reads back as an Object
  EXPECT_EQ(v.depth(), 2u);
  // 2^53 + 1 has no exact double and lies halfway between two of them, so it rounds to the even
  // neighbour, 2^53.
  EXPECT_THAT(literal_from_json_ref(Json(9007199254740993ULL)), Lit(N(9007199254740992.0)));

  // Round trip through JSON text is exact for what JSON can hold.
  const LiteralValue round = Obj({{"n", N(0.1)}, {"big", N(1e300)}, {"i", N(-42)}});
  auto text = parse_json(literal_to_json_value(round).dump());
  ASSERT_TRUE(text.ok());
  EXPECT_THAT(literal_from_json_value(*text), Lit(round));
}

// Nothing here may overflow the native stack, however deep a value is built.
TEST(LiteralValue, DeepValuesAreSafeForEveryOperation) {
  constexpr int kDepth = 200'000;
  // Built by moves only: an initializer list would copy the whole value.
  LiteralValue deep = N(1);
  for (int i = 0; i < kDepth; ++i) {
    std::vector<LiteralValue> one;
    one.push_back(std::move(deep));
    deep = Arr(std::move(one));
    // Every third level gets an object around the array, 66,667 in all, so both container kinds
    // occur at depth and the total depth is 266,667.
    if (i % 3 == 0) {
      std::vector<LiteralEntry> entry;
      entry.push_back(LiteralEntry{"k", std::move(deep)});
      deep = Obj(std::move(entry));
    }
  }
  EXPECT_GT(deep.depth(), static_cast<uint32_t>(kDepth));
  // The destructors of these values count too: at the end of the scope the deep trees are torn
  // down, which must not recurse per level either.
  LiteralValue copy = deep;
  EXPECT_TRUE(literal_value_eq(copy, deep));
  EXPECT_FALSE(literal_has_conditional(deep));
  EXPECT_EQ(truthiness(deep), Tristate::True);
  EXPECT_FALSE(expand_combinations(deep));
  Json json = literal_to_json_value(deep);
  EXPECT_TRUE(json.is_object() || json.is_array());
  LiteralValue back = literal_from_json_value(json);
  EXPECT_EQ(back.depth(), deep.depth());
  EXPECT_TRUE(literal_value_eq(back, deep));

  LiteralValue chain = N(0);
  for (int i = 0; i < kDepth; ++i) {
    std::vector<LiteralValue> two;
    two.push_back(N(i));
    two.push_back(std::move(chain));
    // The factory itself sets no nesting limit; merge_alternatives is what enforces the bound.
    // Values deeper than that bound can therefore exist, and the walks below must cope with them.
    chain = Cond(std::move(two));
  }
  // Each level adds one number and the innermost 0 adds one more, hence kDepth + 1 leaves.
  EXPECT_EQ(flatten_alternatives(chain).size(), static_cast<size_t>(kDepth + 1));
  // The leaves include 0 as well as nonzero numbers, so truthiness is split, while none is null
  // and the nullish answer stays definite.
  EXPECT_EQ(truthiness(chain), Tristate::Undecided);
  EXPECT_EQ(is_nullish(chain), Tristate::False);
  LiteralValue wrapped = Obj({{"a", chain}});
  const auto split = expand_combinations(wrapped);
  ASSERT_TRUE(split);
  // The whole chain counts as one conditional, so a single call gives one small object per leaf.
  EXPECT_EQ(split->size(), static_cast<size_t>(kDepth + 1));
}

}  // namespace
}  // namespace korvo::literal
