/*
 * Runs small styles through the atom walk, the style normalisation and the leaf memo, and compares
 * what comes out as text or as handles. JSON text becomes a literal value, a fixture walks it with
 * its known conditions and breakpoints, and the resulting atoms are printed as short strings that
 * keep walk order. The lookup tests go in two rounds: a walk into a plain set first builds the
 * atoms to be held, then walks that refer to that set must give the same handles with a memo as
 * without one. Those handles are addresses of set elements, so the set must stay alive and
 * unchanged while they are compared. The last tests fill the memo table directly, up to its cap.
 */
#include "lib/encoder/encode.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/literal/literal_value.h"
#include "lib/shared/json.h"
#include "lib/utility/test_support.h"

namespace korvo::encoder {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// A text that does not parse fails the test but still returns a default value, so the caller runs
// on and the bad JSON shows in the message.
LiteralValue style(std::string_view json) {
  auto parsed = parse_json(json);
  EXPECT_TRUE(parsed.ok()) << json;
  return parsed.ok() ? literal::literal_from_json_value(*parsed) : LiteralValue();
}

// "conditions:property=value" with "!" for important and the value kind
// marked for numbers (#) and tokens (@path).
std::string describe(const Atom& a) {
  // Conditions come first, outermost first, so red on color under "_hover" then "md", marked
  // important, prints as "_hover:md:color=red!".
  std::string out;
  for (const auto& c : a.conditions) out += c + ":";
  out += a.property + "=";
  // The string "true" and the boolean true print alike, as do "null" and null; telling these apart
  // is left to the tests that compare handles.
  switch (a.value.kind()) {
    case AtomValueKind::Str: out += a.value.text(); break;
    case AtomValueKind::Num: out += "#" + std::string(a.value.text()); break;
    case AtomValueKind::Token: out += "@" + std::string(a.value.path()) + "|" + std::string(a.value.text()); break;
    case AtomValueKind::Bool: out += a.value.as_bool() ? "true" : "false"; break;
    case AtomValueKind::Null: out += "null"; break;
  }
  if (a.important) out += "!";
  return out;
}

// Position in a responsive array picks the name: 0 is "base", 1 "sm", 2 "md", and a fourth element
// has none. Contexts hold only a span of this vector, so it lives at namespace scope to outlast
// them.
const std::vector<std::string> kBreakpoints = {"base", "sm", "md"};

// The sinks made in list() borrow `conditions`, so a sink handed out through `sink_out` must not
// be used after its fixture is gone.
struct Fixture {
  ConditionSet conditions = {"_hover", "_dark", "base", "sm", "md"};
  // With no registry, keys are read as written; tests of shorthands set one on this context.
  EncodeContext context{kBreakpoints, nullptr, false};

  // The walk runs on a new sink, so whatever `sink_out` held before is replaced, not added to.
  std::vector<std::string> list(const LiteralValue& value, AtomSink* sink_out = nullptr) {
    AtomSink sink{.conditions = ConditionNames::borrow(conditions)};
    std::vector<OrderedAtom> atoms = encode_atoms_with(sink, value, context);
    std::vector<std::string> out;
    for (size_t i = 0; i < atoms.size(); ++i) {
      // Numbering must have no gaps, even where equal atoms repeat, so the order is simply the
      // index.
      EXPECT_EQ(atoms[i].order, i);
      // The trailing 0 fills a field that describe() does not read.
      Atom a{atoms[i].property, atoms[i].value, atoms[i].conditions, atoms[i].important, 0};
      out.push_back(describe(a));
    }
    // Moved out only after the walk, so the caller can read the nested flag and report. The list
    // is absent by then, and a further walk on that sink goes to its set.
    if (sink_out != nullptr) *sink_out = std::move(sink);
    return out;
  }
  std::vector<std::string> list(std::string_view json) { return list(style(json)); }
};

// A condition may stand outside or inside the property and gives the same atom: "_hover" around
// color and "_hover" within color both print "_hover:color=red". Keys with "@" or "&" count as
// conditions without being in the known set, while an unknown "_foo" drops what it holds.
TEST(EncodeAtoms, WalksStylesIntoAtoms) {
  Fixture f;
  struct Case {
    const char* style;
    std::vector<std::string> atoms;
  };
  const Case cases[] = {
      {R"({"color": "red"})", {"color=red"}},
      {R"({"_hover": {"color": "red"}})", {"_hover:color=red"}},
      {R"({"color": {"_hover": "red"}})", {"_hover:color=red"}},
      {R"j({"@media (min-width: 1px)": {"color": "red"}})j", {"@media (min-width: 1px):color=red"}},
      {R"({"&:hover": {"color": "red"}})", {"&:hover:color=red"}},
      {R"({"a&b": {"color": "red"}})", {"a&b:color=red"}},
      {R"({"color": ["red", null, "blue", "green"]})", {"color=red", "md:color=blue"}},
      {R"({"color": {"base": "red", "md": "blue"}})", {"color=red", "md:color=blue"}},
      {R"({"_dark": {"base": {"color": "red"}, "_hover": {"md": {"color": "x"}}}})",
       {"_dark:color=red", "_dark:_hover:md:color=x"}},
      {R"({"_hover": {"color": ["red", "blue"], "bg": {"_dark": "x"}, "p": "1px", "_foo": "y"}, "m": "0"})",
       {"_hover:color=red", "_hover:sm:color=blue", "_hover:_dark:bg=x", "_hover:p=1px", "m=#0"}},
      {R"({"color": {"_hover": {"_dark": "red", "md": {"sm": "x"}}, "md": "blue"}})",
       {"_hover:_dark:color=red", "_hover:md:sm:color=x", "md:color=blue"}},
      {R"({"margin": "01", "padding": "1.50", "top": " 10  !important", "width": "10px"})",
       {"margin=01", "padding=#1.5", "top=#10!", "width=10px"}},
      {R"({"opacity": 0.5, "flag": true, "none": null})", {"opacity=#0.5", "flag=true", "none=null"}},
      {R"({"color": "red", "base": {"color": "red"}})", {"color=red", "color=red"}},
      {R"({"bg": "https://x.dev/a.png"})", {}},
      {R"({"bg": " https://x"})", {"bg=https://x"}},
      {R"({"_hover": "red"})", {}},
      {R"({"_foo": "red"})", {}},
      {R"("red")", {}},
      {R"({"color": {}})", {}},
      {R"({})", {}},
  };
  // The vectors are compared in order, so a change in walk order fails here even when the same
  // atoms come out.
  for (const Case& c : cases) EXPECT_EQ(f.list(c.style), c.atoms) << c.style;
}

// The marker and the two spaces before it leave the text "var(--colors-red)" and set the important
// flag, while the path "colors.red" is untouched.
TEST(EncodeAtoms, TokenValuesKeepTheirPathAndLoseTheirMarker) {
  Fixture f;
  const LiteralValue value =
      LiteralValue::object({LiteralEntry{"color", LiteralValue::token("colors.red", "var(--colors-red)  !important")}});
  EXPECT_THAT(f.list(value), ElementsAre("color=@colors.red|var(--colors-red)!"));
}

// Both outcomes are possible at run time, so both become atoms, in branch order and with no
// condition added for the choice.
TEST(EncodeAtoms, ConditionalsWalkEveryBranch) {
  Fixture f;
  const LiteralValue value = LiteralValue::object(
      {LiteralEntry{"color", LiteralValue::conditional({LiteralValue::string("red"), LiteralValue::string("blue")})}});
  EXPECT_THAT(f.list(value), ElementsAre("color=red", "color=blue"));
}

// The atom takes the outermost property: "foo" holding "color" gives foo=red. "bar" holding "x"
// below "_hover" is nested as well, but the report stays with the first path.
TEST(EncodeAtoms, APropertyInsideAPropertyIsReportedOnce) {
  Fixture f;
  AtomSink sink;
  EXPECT_THAT(f.list(style(R"({"foo": {"color": "red"}, "bar": {"_hover": {"x": 1}}})"), &sink),
              ElementsAre("foo=red", "_hover:bar=#1"));
  EXPECT_TRUE(sink.nested);
  ASSERT_TRUE(sink.nested_report);
  EXPECT_EQ(*sink.nested_report, (NestedKeyReport{"foo", "color", "foo.color"}));

  // A second call on the same sink keeps the first report.
  encode_atoms(sink, style(R"({"a": {"b": "c"}})"), f.context);
  // The walk of "a" holding "b" is nested too, so an overwritten report would show "a" here.
  EXPECT_EQ(sink.nested_report->key, "foo");
}

// "_hover" and "md" are conditions, so `key` and `inner` skip them and name "has" and "color",
// while `path` lists the four keys as they were passed.
TEST(EncodeAtoms, ConditionsCountInTheNestedPath) {
  Fixture f;
  AtomSink sink;
  f.list(style(R"({"_hover": {"has": {"md": {"color": "red"}}}})"), &sink);
  ASSERT_TRUE(sink.nested_report);
  EXPECT_EQ(*sink.nested_report, (NestedKeyReport{"has", "color", "_hover.has.md.color"}));
}

// The walk's stacks hold a few levels in place and move to the heap past
// them: names, order and the way back up must survive the move.
TEST(EncodeAtoms, ConditionsDeeperThanAFewLevelsKeepEveryName) {
  Fixture f;
  // Depths sit around 4, 8 and 16, with 40 well past them. "_dark" outside and "_hover" around the
  // deepest leaf add two more conditions, so depth 3 already reaches five.
  for (const size_t depth : {3u, 4u, 5u, 8u, 9u, 17u, 40u}) {
    std::string json = R"({"_dark": )";
    std::string prefix = "_dark:";
    std::string path = "_dark";
    for (size_t i = 0; i < depth; ++i) {
      const std::string name = "@c" + std::to_string(i);
      json += R"({")" + name + R"(": )";
      prefix += name + ":";
      path += "." + name;
    }
    json += R"({"color": "red", "x": {"_hover": {"y": "z"}}, "p": "1px"})";
    // One closing brace per level, with a "top" leaf just before it, so a leaf is read right after
    // the walk leaves each level. A name not popped, or popped twice, would show in that leaf's
    // conditions.
    for (size_t i = 0; i < depth; ++i) json += R"(, "top": "0"})";
    json += R"(, "m": "0"})";
    AtomSink sink;
    std::vector<std::string> expected = {prefix + "color=red", prefix + "_hover:x=z", prefix + "p=1px"};
    // Counts from depth - 1 down to 0 without wrapping the unsigned index. For depth 3 the "top"
    // leaves are expected under "_dark:@c0:@c1:", then "_dark:@c0:", then "_dark:".
    for (size_t i = depth; i-- > 0;) {
      std::string outer = "_dark:";
      for (size_t j = 0; j < i; ++j) outer += "@c" + std::to_string(j) + ":";
      expected.push_back(outer + "top=#0");
    }
    expected.push_back("m=#0");
    EXPECT_EQ(f.list(style(json), &sink), expected) << depth;
    ASSERT_TRUE(sink.nested_report) << depth;
    // The only nested property sits at the deepest level, so its path has to hold the names of all
    // levels, in order.
    EXPECT_EQ(*sink.nested_report, (NestedKeyReport{"x", "y", path + ".x._hover.y"})) << depth;
  }
}

// An unknown "_foo" counts as a key when deciding whether a leaf is nested, so `nested` is set
// with color below it. There is no report, since the styles are dropped. With a bare value below
// "_foo" there is just one key, and the flag stays unset.
TEST(EncodeAtoms, UnknownUnderscoreKeysDropTheirStyles) {
  Fixture f;
  AtomSink sink;
  EXPECT_THAT(f.list(style(R"({"_foo": {"color": "red"}})"), &sink), IsEmpty());
  EXPECT_TRUE(sink.nested);
  EXPECT_FALSE(sink.nested_report);

  AtomSink plain;
  EXPECT_THAT(f.list(style(R"({"_foo": "red"})"), &plain), IsEmpty());
  EXPECT_FALSE(plain.nested);
}

// Two walks share one sink and its set grows across them. Of the four leaves the second plain
// color=red is a repeat; the important one under "_hover" is an atom of its own, which leaves
// three.
TEST(EncodeAtoms, SetModeCollapsesEqualAtoms) {
  Fixture f;
  AtomSink sink{.conditions = ConditionNames::borrow(f.conditions)};
  encode_atoms(sink, style(R"({"color": "red", "_hover": {"color": "red"}})"), f.context);
  encode_atoms(sink, style(R"({"color": "red", "_hover": {"color": "red !important"}})"), f.context);
  std::vector<std::string> atoms;
  for (const Atom& a : collect_atoms_from_set(take_encoded_atoms(std::move(sink)))) {
    atoms.push_back(describe(a));
    // The hash stored by the walk must be the one make_atom computes from the same parts, or equal
    // atoms made in the two ways would not match by hash.
    EXPECT_EQ(a.hash, make_atom(a.property, a.value, a.conditions, a.important).hash);
  }
  EXPECT_THAT(atoms, UnorderedElementsAre("color=red", "_hover:color=red", "_hover:color=red!"));
}

// Three settings over one style: a registry with shorthands enabled resolves "bg", a registry with
// them disabled leaves it, and the context's own flag resolves it even then.
TEST(EncodeAtoms, ShorthandsResolveThroughTheRegistry) {
  const utility::UtilityRegistry on =
      utility::testing::registry_from_json(R"({"utilities": {"backgroundColor": {"shorthand": "bg"}}})");
  const utility::UtilityRegistry off = utility::testing::registry_from_json(
      R"({"shorthands": false, "utilities": {"backgroundColor": {"shorthand": "bg"}}})");
  Fixture f;
  const LiteralValue value = style(R"({"bg": "red", "_hover": {"bg": "blue"}})");
  f.context.registry = &on;
  EXPECT_THAT(f.list(value), ElementsAre("backgroundColor=red", "_hover:backgroundColor=blue"));
  f.context.registry = &off;
  EXPECT_THAT(f.list(value), ElementsAre("bg=red", "_hover:bg=blue"));
  // The registry stays the disabled one, so this flag alone accounts for the change in names.
  f.context.resolve_shorthands = true;
  EXPECT_THAT(f.list(value), ElementsAre("backgroundColor=red", "_hover:backgroundColor=blue"));
}

TEST(EncodeAtoms, OwnedConditionSetsWorkLikeBorrowedOnes) {
  AtomSink sink{.conditions = ConditionNames(ConditionSet{"_hover"})};
  // Copying takes the names by value, so the copy owns its set whether the source owned or
  // borrowed.
  AtomSink copy = sink;
  const EncodeContext context{kBreakpoints, nullptr, false};
  const std::vector<OrderedAtom> atoms = encode_atoms_with(copy, style(R"({"_hover": {"color": "red"}})"), context);
  // Stops the test here if the count is wrong, because the next line reads the first atom.
  ASSERT_EQ(atoms.size(), 1u);
  EXPECT_THAT(atoms[0].conditions, ElementsAre("_hover"));
  // The list exists only during the call; were it left in place, a later walk would append to it
  // instead of filling the set.
  EXPECT_FALSE(copy.list);
}

// Holds the atoms it is given; the memo, when given, is the walks' own.
class HeldAtoms final : public AtomLookup {
 public:
  HeldAtoms(const AtomSet& atoms, HeldAtomMemo* memo) : atoms_(atoms), memo_(memo) {}
  // A call here means the memo had no answer for the leaf, which is what the tests below count.
  void* find(const AtomKey& key) const override {
    ++finds;
    const auto it = atoms_.find(key);
    // Set elements are const and a handle is a plain void pointer, hence the cast. The tests only
    // compare the address and never write through it.
    return it == atoms_.end() ? nullptr : const_cast<Atom*>(&*it);
  }
  HeldAtomMemo* memo() const override { return memo_; }
  mutable int finds = 0;

 private:
  const AtomSet& atoms_;
  HeldAtomMemo* memo_;
};

// The handles a walk through `lookup` finds, where every leaf must be found.
std::vector<void*> found_through(HeldAtoms& lookup, Fixture& f, const LiteralValue& value,
                                 const EncodeContext& context) {
  // No list is set, so atoms go to `found` when the lookup holds them and to `set` otherwise.
  AtomSink sink{.conditions = ConditionNames::borrow(f.conditions), .lookup = &lookup};
  encode_atoms(sink, value, context);
  // An atom in the set would mean the lookup missed a leaf, and the handles returned would be one
  // short.
  EXPECT_THAT(sink.set, IsEmpty());
  return sink.found;
}

TEST(EncodeAtoms, ALeafMetAgainFindsTheHandleOfItsOwnAtom) {
  Fixture f;
  // Leaves whose parts would run together in a key without sizes, conditions
  // opened and closed around leaves, one atom written several ways, kinds a
  // text may look like, and leaves too long to remember.
  std::vector<LiteralValue> values = {
      style(R"({"ab": "c"})"),
      style(R"({"a": "bc"})"),
      style(R"({"_hover": {"md": {"color": "red"}}, "md": {"_hover": {"color": "red"}}})"),
      style(R"({"color": "red", "base": {"color": "red"}, "_hover": {"color": "red"}})"),
      style(R"({"_hover": {"_focus": {"color": "red"}, "color": "red"}, "color": "red", "_focus": {"color": "red"}})"),
      style(
          R"x({"@media (min-width: 1234567890px) and (max-width: 2345678901px)": {"color": "red"}, "color": "red"})x"),
      style(R"({"color": "  red ", "margin": "red !important", "padding": "red!important"})"),
      style(R"({"zIndex": 1, "order": "1", "flex": "01", "opacity": 0.5, "gap": "0.50"})"),
      style(R"({"opacity": 1, "order": true})"),
      style(R"({"opacity": 0.25})"),
      style(R"({"display": true, "float": "true", "clear": null, "top": "null"})"),
      style(R"({"width": [null, "1px", "2px"], "height": {"sm": "1px"}})"),
      LiteralValue::object({LiteralEntry{"color", LiteralValue::token("colors.red", "#f00")}}),
      LiteralValue::object({LiteralEntry{"color", LiteralValue::token("colors.re", "d#f00")}}),
      LiteralValue::object({LiteralEntry{"color", LiteralValue::string("#f00")}}),
      LiteralValue::object({LiteralEntry{"content", LiteralValue::string(std::string(300, 'x'))}}),
  };
  AtomSink all{.conditions = ConditionNames::borrow(f.conditions)};
  // One sink gathers the leaves of all the values, so the lookups below can find any of them.
  for (const LiteralValue& v : values) encode_atoms(all, v, f.context);
  const AtomSet held = take_encoded_atoms(std::move(all));

  auto found = [&](HeldAtoms& lookup, const LiteralValue& value) { return found_through(lookup, f, value, f.context); };
  // Without a memo the lookup is asked for every leaf, which gives both the expected handles and
  // the count to compare with.
  HeldAtoms plain(held, nullptr);
  HeldAtomMemo memo;
  HeldAtoms remembering(held, &memo);
  int first_pass = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (const LiteralValue& v : values) EXPECT_EQ(found(remembering, v), found(plain, v)) << pass;
    if (pass == 0) first_pass = remembering.finds;
  }
  // `plain` ran in both passes, so half its count is the number of leaves in one pass. A smaller
  // first count shows the memo answering repeats before the second pass begins.
  EXPECT_LT(first_pass, plain.finds / 2);  // "red" under "base" is the plain one again
  // The second pass asked the lookup only for the two leaves too long to
  // keep: a long text, and a leaf under a long condition.
  EXPECT_EQ(remembering.finds, first_pass + 2);

  // An atom the lookup does not hold is built, and nothing is remembered of it.
  const size_t kept = memo.size();
  // The held set has no blue, so the lookup returns null both times and the atom is built into
  // this sink's own set, where the second walk finds it a repeat.
  AtomSink sink{.conditions = ConditionNames::borrow(f.conditions), .lookup = &remembering};
  encode_atoms(sink, style(R"({"color": "blue"})"), f.context);
  encode_atoms(sink, style(R"({"color": "blue"})"), f.context);
  EXPECT_EQ(sink.set.size(), 1u);
  EXPECT_THAT(sink.found, IsEmpty());
  EXPECT_EQ(memo.size(), kept);

  // A copy names no handle; a move leaves none behind.
  EXPECT_EQ(HeldAtomMemo(memo).size(), 0u);
  // The moved memo takes over the slots, and the move constructor clears the source, so its size
  // reads 0 afterwards instead of counting slots it no longer has.
  HeldAtomMemo moved(std::move(memo));
  EXPECT_EQ(moved.size(), kept);
  EXPECT_EQ(memo.size(), 0u);
}

// Where no property is open a leaf is remembered by its key as written, so
// the memo must keep apart walks that resolve shorthands and walks that do
// not: here "md" is a breakpoint in one and a margin in the other.
TEST(EncodeAtoms, ALeafRememberedByItsKeyAsWrittenKeepsItsWalksResolution) {
  Fixture f;
  utility::UtilityRegistry registry = utility::testing::registry_from_json(
      R"({"utilities": {"backgroundColor": {"shorthand": "bg"}, "margin": {"shorthand": "md"}}})");
  // With the registry's own flag off, the two contexts below differ only in whether they force
  // resolution, while sharing the same registry and conditions.
  registry.shorthands_enabled = false;
  const EncodeContext as_written{kBreakpoints, &registry, false};
  const EncodeContext resolving{kBreakpoints, &registry, true};
  const std::vector<LiteralValue> values = {
      style(R"({"bg": "red", "md": "1", "_hover": {"bg": "red", "md": "2"}})"),
      style(R"({"backgroundColor": "red", "margin": "1", "md": {"bg": "red"}})"),
  };
  AtomSink all{.conditions = ConditionNames::borrow(f.conditions)};
  for (const LiteralValue& v : values) {
    // Both readings are put into the held set, so a walk of either kind finds every leaf and any
    // difference must come from the memo.
    encode_atoms(all, v, as_written);
    encode_atoms(all, v, resolving);
  }
  const AtomSet held = take_encoded_atoms(std::move(all));

  auto found = [&](HeldAtoms& lookup, const LiteralValue& value, const EncodeContext& context) {
    return found_through(lookup, f, value, context);
  };
  HeldAtoms plain(held, nullptr);
  // The two readings must really differ for this style; if they gave the same handles, a memo that
  // mixed them up would pass the checks below.
  EXPECT_NE(found(plain, values[0], as_written), found(plain, values[0], resolving));
  HeldAtomMemo memo;
  HeldAtoms remembering(held, &memo);
  int first_pass = 0;
  for (int pass = 0; pass < 2; ++pass) {
    // Going back to the first reading after the other one shows whether the resolving walk left an
    // entry that the plain walk would wrongly accept.
    for (const EncodeContext* context : {&as_written, &resolving, &as_written}) {
      for (const LiteralValue& v : values) {
        EXPECT_EQ(found(remembering, v, *context), found(plain, v, *context)) << pass << v.depth();
      }
    }
    if (pass == 0) first_pass = remembering.finds;
  }
  // These leaves are all short enough to keep, so the second pass asks the lookup nothing.
  EXPECT_EQ(remembering.finds, first_pass);
}

// Keys are told apart by every byte up to the room the memo keeps them in,
// whatever their length: a known condition and an unknown "_" key (whose
// styles are dropped) that differ only in their last byte, or only in size.
TEST(EncodeAtoms, AKeyMetAgainReadsAsTheKeyItIs) {
  Fixture f;
  // The names are 2, 8, 9, 15, 16 and 17 bytes long: around the 8-byte word and the 16 bytes of
  // kKeyClassRoom, with the last one too long for the key class table.
  for (const char* name : {"_a", "_abcdefg", "_abcdefgh", "_abcdefghijklmn", "_abcdefghijklmno", "_abcdefghijklmnop"}) {
    f.conditions.insert(name);
  }
  utility::UtilityRegistry registry = utility::testing::registry_from_json(
      R"({"utilities": {"backgroundColor": {"shorthand": "bg"}, "paddingInline": {"shorthand": "abcdefghijklmnop"}}})");
  f.context.registry = &registry;
  const std::vector<LiteralValue> values = {
      style(R"({"_a": {"color": "red"}, "_b": {"color": "red"}, "_": {"color": "red"}, "_ab": {"color": "red"}})"),
      style(R"({"_abcdefg": {"bg": "red"}, "_abcdefgi": {"bg": "red"}, "_abcdefgh": {"bg": "red"}})"),
      style(R"({"_abcdefghijklmn": {"bg": {"_a": "1"}}, "_abcdefghijklmm": {"bg": "1"}})"),
      style(R"({"_abcdefghijklmno": {"color": "red"}, "_abcdefghijklmnn": {"color": "red"}})"),
      style(R"({"_abcdefghijklmnop": {"color": "red"}, "_abcdefghijklmnoq": {"color": "red"}})"),
      style(R"({"color": {"_abcdefghijklmno": "red", "_abcdefghijklmnn": "blue", "md": {"_a": "x"}}})"),
      style(R"({"abcdefghijklmnop": {"_a": "1px"}, "abcdefghijklmnoq": {"_a": "1px"}, "bg": {"md": "red"}})"),
  };
  AtomSink all{.conditions = ConditionNames::borrow(f.conditions)};
  std::vector<std::vector<std::string>> listed;
  for (const LiteralValue& v : values) {
    encode_atoms(all, v, f.context);
    listed.push_back(f.list(v));
  }
  // "_b" has the size of the known "_a" and differs in its last byte; "_" and "_ab" differ from it
  // in size. None of the three may borrow its reading.
  EXPECT_THAT(listed[0], ElementsAre("_a:color=red"));
  EXPECT_THAT(listed[1], ElementsAre("_abcdefg:backgroundColor=red", "_abcdefgh:backgroundColor=red"));
  EXPECT_THAT(listed[3], ElementsAre("_abcdefghijklmno:color=red"));
  // The two 16-byte keys differ only in their last byte: the one ending in "p" is a shorthand and
  // resolves to paddingInline, the one ending in "q" is a property under its own name.
  EXPECT_THAT(listed[6], ElementsAre("_a:paddingInline=1px", "_a:abcdefghijklmnoq=1px", "md:backgroundColor=red"));
  const AtomSet held = take_encoded_atoms(std::move(all));

  auto found = [&](HeldAtoms& lookup, const LiteralValue& value) { return found_through(lookup, f, value, f.context); };
  HeldAtoms plain(held, nullptr);
  HeldAtomMemo memo;
  HeldAtoms remembering(held, &memo);
  // The first pass fills the memo and the second reads from it. The clear after that also drops
  // the key classes, so the third pass starts from nothing and must still agree.
  for (int pass = 0; pass < 3; ++pass) {
    for (size_t i = 0; i < values.size(); ++i) {
      EXPECT_EQ(found(remembering, values[i]), found(plain, values[i])) << pass << " " << i;
    }
    if (pass == 1) memo.clear();
  }
}

// Wraps "red" in `depth` condition objects and one property object, so the result has depth + 1
// levels: 2 gives color holding "&:hover" holding "&:hover" holding "red".
LiteralValue nested_objects(size_t depth) {
  LiteralValue v = LiteralValue::string("red");
  for (size_t i = 0; i < depth; ++i) v = LiteralValue::object({LiteralEntry{"&:hover", std::move(v)}});
  return LiteralValue::object({LiteralEntry{"color", std::move(v)}});
}

TEST(EncodeAtoms, ValuesDeeperThanTheBoundAreNotStatic) {
  Fixture f;
  // kMaxNestingDepth - 1 conditions plus the property object make exactly kMaxNestingDepth
  // objects, which still yield their atom.
  EXPECT_EQ(f.list(nested_objects(kMaxNestingDepth - 1)).size(), 1u);
  EXPECT_THAT(f.list(nested_objects(kMaxNestingDepth + 5)), IsEmpty());
}

TEST(ExpandStyleShorthands, ResolvesKeysAndTurnsArraysIntoObjects) {
  const utility::UtilityRegistry registry = utility::testing::registry_from_json(
      R"({"utilities": {"backgroundColor": {"shorthand": "bg"}, "margin": {"shorthand": "m"}}})");
  const EncodeContext context{kBreakpoints, &registry, false};
  struct Case {
    const char* in;
    const char* out;
  };
  // In [1, null, 3, 4] the null at "sm" gets no key and the 4 has no breakpoint, leaving base 1
  // and md 3. "bg" and "backgroundColor" meet in one entry that keeps the first place and the last
  // value, "blue". The bare string "bg" is a value, not a key, so it is not resolved.
  const Case cases[] = {
      {R"({"bg": "red", "m": [1, null, 3, 4]})", R"({"backgroundColor":"red","margin":{"base":1,"md":3}})"},
      {R"({"bg": "red", "color": "x", "backgroundColor": "blue"})", R"({"backgroundColor":"blue","color":"x"})"},
      {R"({"_hover": {"bg": ["a", "b"]}})", R"({"_hover":{"backgroundColor":{"base":"a","sm":"b"}}})"},
      {R"([1, 2])", R"({"base":1,"sm":2})"},
      {R"("bg")", R"("bg")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(literal::literal_to_json_value(expand_style_shorthands(context, style(c.in))).dump(), c.out) << c.in;
  }
  // With no breakpoints an array has no names to be keyed by, so it stays an array, the inner one
  // too.
  const EncodeContext no_breakpoints{{}, nullptr, false};
  EXPECT_EQ(
      literal::literal_to_json_value(expand_style_shorthands(no_breakpoints, style(R"({"bg": [1, [2]]})"))).dump(),
      R"({"bg":[1,[2]]})");
}

TEST(ExpandStyleShorthands, TheForceFlagOverridesADisabledRegistry) {
  const utility::UtilityRegistry registry = utility::testing::registry_from_json(
      R"({"shorthands": false, "utilities": {"backgroundColor": {"shorthand": "bg"}}})");
  EncodeContext context{kBreakpoints, &registry, false};
  EXPECT_EQ(literal::literal_to_json_value(expand_style_shorthands(context, style(R"({"bg": 1})"))).dump(),
            R"({"bg":1})");
  // Only the flag changes between the two checks; the registry still has shorthands disabled.
  context.resolve_shorthands = true;
  EXPECT_EQ(literal::literal_to_json_value(expand_style_shorthands(context, style(R"({"bg": 1})"))).dump(),
            R"({"backgroundColor":1})");
}

// 103 entries go in and 101 come out: "bg" and "backgroundColor" become one, and so do the two
// "k5". The second pair shows that a key repeated as written is merged like an alias.
TEST(ExpandStyleShorthands, WideObjectsKeepFirstPlaceAndLastValue) {
  const utility::UtilityRegistry registry =
      utility::testing::registry_from_json(R"({"utilities": {"backgroundColor": {"shorthand": "bg"}}})");
  const EncodeContext context{kBreakpoints, &registry, false};
  std::vector<LiteralEntry> entries;
  entries.push_back(LiteralEntry{"bg", LiteralValue::number(0)});
  for (int i = 0; i < 100; ++i) entries.push_back(LiteralEntry{"k" + std::to_string(i), LiteralValue::number(i)});
  entries.push_back(LiteralEntry{"backgroundColor", LiteralValue::number(1)});
  entries.push_back(LiteralEntry{"k5", LiteralValue::number(-5)});
  const LiteralValue out = expand_style_shorthands(context, LiteralValue::object(std::move(entries)));
  // Ends the test on a wrong count, since index 6 is read below. "k5" is there because index 0 is
  // the resolved "bg" and "k0" follows at 1.
  ASSERT_EQ(out.entries().size(), 101u);
  EXPECT_EQ(out.entries()[0].key, "backgroundColor");
  EXPECT_EQ(out.entries()[0].value.as_number(), 1);
  EXPECT_EQ(out.entries()[6].key, "k5");
  EXPECT_EQ(out.entries()[6].value.as_number(), -5);
}

TEST(ExpandStyleShorthands, KeysThatResolveAlikeLandAsTheRuntimeLandsThem) {
  const utility::UtilityRegistry registry =
      utility::testing::registry_from_json(R"({"utilities": {"margin": {"shorthand": "m"}}})");
  EncodeContext context{kBreakpoints, &registry, false};
  // A choice between the value and null, standing for a property that may be left undefined.
  const auto maybe = [](LiteralValue v) { return LiteralValue::conditional({std::move(v), LiteralValue::null()}); };
  struct Case {
    const char* what;
    LiteralValue later;  // under "m", after "margin": 1
    const char* last;    // the runtime's merge
    const char* every;   // every value kept
  };
  // "margin" holds 1 when "m" arrives. In the last column but one a null leaves 1 in place, and a
  // choice of 2 or null becomes 2 or 1, because the null alternative keeps the held value. When
  // every value is kept, the held 1 comes first and the null stays as an alternative, giving 1, 2
  // and null.
  const Case cases[] = {
      {"a value", LiteralValue::number(2), R"({"margin":2})", R"({"margin":{"kind":"conditional","branches":[1,2]}})"},
      {"undefined", LiteralValue::null(), R"({"margin":1})", R"({"margin":{"kind":"conditional","branches":[1,null]}})"},
      {"a choice with undefined", maybe(LiteralValue::number(2)),
       R"({"margin":{"kind":"conditional","branches":[2,1]}})",
       R"({"margin":{"kind":"conditional","branches":[1,2,null]}})"},
  };
  for (const Case& c : cases) {
    const LiteralValue in = LiteralValue::object({{"margin", LiteralValue::number(1)}, {"m", c.later}});
    // Both modes run on the same input, so the flag alone explains the different results.
    context.keep_aliased_values = false;
    EXPECT_EQ(literal::literal_to_json_value(expand_style_shorthands(context, in)).dump(), c.last) << c.what;
    context.keep_aliased_values = true;
    EXPECT_EQ(literal::literal_to_json_value(expand_style_shorthands(context, in)).dump(), c.every) << c.what;
  }
}

TEST(ExpandStyleShorthands, ValuesDeeperThanTheBoundComeBackUnchanged) {
  const utility::UtilityRegistry registry =
      utility::testing::registry_from_json(R"({"utilities": {"backgroundColor": {"shorthand": "bg"}}})");
  const EncodeContext context{kBreakpoints, &registry, false};
  LiteralValue deep = nested_objects(kMaxNestingDepth + 1);
  // Puts a resolvable key outside the deep part; the result must still say "bg", which shows that
  // nothing is rewritten even at the top level.
  deep = LiteralValue::object({LiteralEntry{"bg", std::move(deep)}});
  const LiteralValue out = expand_style_shorthands(context, deep);
  EXPECT_TRUE(literal::literal_value_eq(out, deep));
}

// Past its first sizes and up to its cap: every key kept is found with its
// own handle, a key longer than a slot is refused, the cap holds, and a clear
// at the cap leaves a table that works again.
TEST(HeldAtomMemoTable, GrowsToItsCapAndStartsAgainAfterAClear) {
  HeldAtomMemo memo;
  std::vector<std::string> keys;
  // Sized once and never grown, so the addresses used as handles stay valid; the integers
  // themselves are not read.
  std::vector<int> handles(20000);
  for (size_t i = 0; i < handles.size(); ++i) {
    // Lengths run from 1 to 48, one past kKeyRoom, so 416 of the 20000 keys are refused for size.
    // The other 19584 are still more than the cap of 16384.
    const size_t length = 1 + i % 48;
    std::string key = std::to_string(i);
    // The number comes first and is never cut, which keeps the keys distinct: 5 becomes "5kkkkk",
    // and 96, whose target length is 1, stays "96".
    key.resize(std::max(length, key.size()), 'k');
    keys.push_back(key);
    memo.add(key, &handles[i]);
  }
  size_t kept = 0;
  for (size_t i = 0; i < keys.size(); ++i) {
    void* found = memo.find(keys[i]);
    if (keys[i].size() > HeldAtomMemo::kKeyRoom) {
      EXPECT_EQ(found, nullptr) << keys[i];
    } else if (found != nullptr) {
      EXPECT_EQ(found, &handles[i]) << keys[i];
      ++kept;
    }
  }
  EXPECT_EQ(kept, HeldAtomMemo::kMaxEntries);
  EXPECT_EQ(memo.size(), HeldAtomMemo::kMaxEntries);
  int late = 0;
  // At the cap a new key is turned away instead of replacing an old one, and it is accepted once
  // the table has been cleared.
  memo.add("late", &late);
  EXPECT_EQ(memo.find("late"), nullptr);
  memo.clear();
  EXPECT_EQ(memo.find(keys[0]), nullptr);
  memo.add("late", &late);
  EXPECT_EQ(memo.find("late"), &late);
  EXPECT_EQ(memo.size(), 1u);
}

// The memo trusts this compare after a hash match: every byte of every size
// must count, the overlapping last word included.
TEST(HeldAtomMemoTable, KeysCompareEqualOnlyWhenEveryByteIs) {
  // Sizes 0 to 40 reach each way of comparing: byte by byte below 4, two overlapping halves up to
  // 7, two words from 8 to 16, and the loop with an overlapping last word beyond. Size 0 must
  // compare equal.
  for (size_t n = 0; n <= 40; ++n) {
    std::string a(n, 'a');
    for (size_t i = 0; i < n; ++i) a[i] = static_cast<char>('a' + i % 26);
    // A separate buffer with the same bytes, so the match comes from the contents and not from a
    // shared address.
    const std::string b = a;
    EXPECT_TRUE(WrittenLeafHash::same_bytes(a.data(), b.data(), n)) << n;
    for (size_t i = 0; i < n; ++i) {
      std::string c = a;
      // Flips a single bit, turning "a" into "A", so one differing bit at any position has to be
      // enough to tell the keys apart.
      c[i] = static_cast<char>(c[i] ^ 0x20);
      EXPECT_FALSE(WrittenLeafHash::same_bytes(a.data(), c.data(), n)) << n << " at " << i;
    }
  }
}

}  // namespace
}  // namespace korvo::encoder
