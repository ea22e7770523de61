/*
 * Checks how style values become atoms, class names and merged styles. Many tests compile a small
 * JSON configuration, parse literals with lit, encode them into an AtomSink and compare the sorted
 * atom texts. The others call the merging, naming, prop-policy and message functions directly. The
 * configuration shapes the outcome, since shorthands, conditions and breakpoints are resolved
 * through it. Where a function returns an optional, an absent result is told apart from an empty
 * one.
 */
#include "lib/system/style_encoding.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/shared/text.h"
#include "lib/system/atom_order.h"
#include "lib/system/test_support.h"

namespace korvo::system {
namespace {

using testing::alternatives;
using testing::compiled;
using ::testing::ElementsAre;
using testing::lit;

// The atoms of a set-mode sink in atom order, as texts.
std::vector<std::string> describe(AtomSink&& sink) {
  // Taking the atoms uses up the sink, so a test needs a new one for each result. The sort makes
  // the texts independent of the order in which the set yields its atoms.
  std::vector<encoder::Atom> atoms = encoder::collect_atoms_from_set(encoder::take_encoded_atoms(std::move(sink)));
  std::sort(atoms.begin(), atoms.end(), atom_total_less);
  return testing::atom_texts(atoms);
}

std::vector<std::string> props_atoms(const System& system, const literal::LiteralValue& props) {
  AtomSink sink = system_sink(system);
  encode_props(system, sink, props, false);
  return describe(std::move(sink));
}

// bg and background name one property, as do m and margin, so a merge has to resolve keys before
// it compares them. The breakpoints give responsive arrays the positions base, sm and md: in
// ["red", null, "blue"] the null leaves sm out and blue lands at md.
const char* const kShorthands = R"~({
  "conditions": {"hover": "&:hover"},
  "theme": {"breakpoints": {"sm": "640px", "md": "768px"}},
  "utilities": {"background": {"shorthand": "bg"}, "margin": {"shorthand": "m"}}
})~";

// A css value is merged over the other props, and keys that end in Css, such as buttonCss or a
// bare Css, are read as css values too. A css value that is a string or a boolean adds nothing and
// leaves the other props alone. In {"m": 1, "margin": 2} both keys resolve to margin and the later
// one wins.
TEST(StyleEncoding, PropsAndCssMerge) {
  const System system = compiled(kShorthands);
  struct Case {
    std::string_view props;
    std::vector<std::string> atoms;
  };
  const Case cases[] = {
      {R"~({"color": "red", "css": {"color": "blue"}})~", {"color=blue"}},
      {R"~({"bg": "red", "css": {"background": "blue"}})~", {"background=blue"}},
      {R"~({"css": [{"color": "red"}, null, false, [{"margin": 1}]]})~", {"color=red", "margin=1"}},
      {R"~({"css": "x", "color": "red"})~", {"color=red"}},
      {R"~({"css": true, "bg": "red"})~", {"background=red"}},
      {R"~({"buttonCss": {"color": "red"}})~", {"color=red"}},
      {R"~({"buttonCss": [null, {"color": "red"}], "Css": {"margin": 2}, "xCss": true})~", {"color=red", "margin=2"}},
      {R"~({"css": {"_hover": {"color": "blue"}}, "_hover": {"margin": 1}})~",
       {"_hover,color=blue", "_hover,margin=1"}},
      {R"~({"color": ["red", null, "blue"]})~", {"color=red", "md,color=blue"}},
      {R"~({"m": 1, "margin": 2})~", {"margin=2"}},
      // Null replaces nothing, at any depth; an object it empties still does.
      {R"~({"color": "red", "m": 1, "css": {"color": null, "margin": 2}})~", {"color=red", "margin=2"}},
      {R"~({"_hover": {"color": "red"}, "css": {"_hover": {"color": null}, "margin": 1}})~",
       {"margin=1", "_hover,color=red"}},
      {R"~({"color": "red", "css": [{"margin": 1}, {"color": null, "margin": 2}]})~", {"color=red", "margin=2"}},
      {R"~({})~", {}},
      {R"~("red")~", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(props_atoms(system, lit(c.props)), c.atoms) << c.props;
}

TEST(StyleEncoding, ConditionalPropsEncodeEachAlternative) {
  const System system = compiled(kShorthands);
  EXPECT_THAT(props_atoms(system, alternatives({R"~({"color": "red"})~", R"~({"css": {"margin": 1}})~"})),
              ElementsAre("color=red", "margin=1"));
}

TEST(StyleEncoding, StyleListsSkipNullAndFalse) {
  const System system = compiled(kShorthands);
  AtomSink sink = system_sink(system);
  std::vector<literal::LiteralValue> items;
  items.push_back(lit(R"~({"color": "red"})~"));
  items.push_back(literal::LiteralValue::null());
  items.push_back(literal::LiteralValue::boolean(false));
  // The null branch of this choice adds nothing and must not spoil the other branch, so margin=1
  // is still expected.
  items.push_back(alternatives({R"~({"margin": 1})~", "null"}));
  encode_style_list(system, sink, literal::LiteralValue::array(std::move(items)));
  EXPECT_THAT(describe(std::move(sink)), ElementsAre("color=red", "margin=1"));
}

TEST(StyleEncoding, MergeStyles) {
  const System system = compiled(kShorthands);
  // Turns the optional into text, so that "absent" and the empty object "{}" stay distinct in the
  // expectations. A style on its own is absent, and so is a list that holds a non-object such as
  // "x".
  auto merge = [&](std::vector<std::string_view> texts) {
    std::vector<literal::LiteralValue> styles;
    for (auto t : texts) styles.push_back(lit(t));
    std::optional<literal::LiteralValue> merged = merge_styles(system, styles);
    return merged ? literal::literal_to_json_value(*merged).dump() : std::string("absent");
  };
  EXPECT_EQ(merge({R"~({"bg": "red"})~"}), "absent");
  // Next to an empty style the other one keeps its key bg as written. In the cases below, where bg
  // meets another style with entries, it comes out as background.
  EXPECT_EQ(merge({"{}", R"~({"bg": "red"})~"}), R"~({"bg":"red"})~");
  EXPECT_EQ(merge({"{}", "{}"}), "{}");
  EXPECT_EQ(merge({R"~("x")~", "{}"}), "absent");
  // The later background takes the place of bg, ahead of p, while the two p objects are joined key
  // by key: {"a": 1} and {"b": 2} give {"a": 1, "b": 2}.
  EXPECT_EQ(merge({R"~({"bg": "red", "p": {"a": 1}})~", R"~({"background": "blue", "p": {"b": 2}})~"}),
            R"~({"background":"blue","p":{"a":1,"b":2}})~");
  EXPECT_EQ(merge({R"~({"bg": "red", "p": {"a": 1}})~", R"~({"bg": null, "p": {"a": null, "b": 2}, "m": 1})~"}),
            R"~({"background":"red","p":{"a":1,"b":2},"margin":1})~");
  // The object replaces the string although its only entry is null, so what remains is an empty p
  // and not the old "x".
  EXPECT_EQ(merge({R"~({"p": "x"})~", R"~({"p": {"a": null}})~"}), R"~({"p":{}})~");
}

TEST(StyleEncoding, MergeStyleEntry) {
  auto object = [](std::string_view text) { return std::move(lit(text)).take_entries(); };
  auto dump = [](std::vector<literal::LiteralEntry> entries) {
    return literal::literal_to_json_value(literal::LiteralValue::object(std::move(entries))).dump();
  };
  // The entries are changed in place, so each step starts from the result of the one before it.
  auto held = object(R"~({"a": {"y": 2}, "b": 3})~");
  merge_style_entry(held, "a", lit(R"~({"x": 1})~"));
  EXPECT_EQ(dump(held), R"~({"a":{"y":2,"x":1},"b":3})~");
  // A number can't be joined with an object, so 4 replaces the whole value of a, which keeps its
  // place before b.
  merge_style_entry(held, "a", lit("4"));
  EXPECT_EQ(dump(held), R"~({"a":4,"b":3})~");
  merge_style_entry(held, "c", lit("5"));
  EXPECT_EQ(dump(held), R"~({"a":4,"b":3,"c":5})~");
}

TEST(StyleEncoding, UndefinedOverridesNothingInAMerge) {
  // The runtime drops null and undefined values before it merges: a later
  // one keeps what is held, in every alternative of a choice.
  const System system = compiled(kShorthands);
  using literal::LiteralValue;
  const auto maybe = [](LiteralValue v) { return LiteralValue::conditional({std::move(v), LiteralValue::null()}); };
  struct Case {
    const char* what;
    LiteralValue later;
    const char* merged;
  };
  // The null branch of a choice stands for the value already held. With margin 1 held, a choice of
  // 2 or null becomes [2, 1], and 4 or (2 or null) becomes the flat [4, 2, 1]. For _hover, the
  // object branch is merged into the held object, which gives blue with p kept, and the null
  // branch leaves red with p.
  const Case cases[] = {
      {"null", LiteralValue::object({{"m", LiteralValue::null()}}), R"~({"margin":1,"_hover":{"color":"red","p":1}})~"},
      {"a choice with null", LiteralValue::object({{"m", maybe(LiteralValue::number(2))}}),
       R"~({"margin":{"kind":"conditional","branches":[2,1]},"_hover":{"color":"red","p":1}})~"},
      {"a nested choice",
       LiteralValue::object(
           {{"m", LiteralValue::conditional({LiteralValue::number(4), maybe(LiteralValue::number(2))})}}),
       R"~({"margin":{"kind":"conditional","branches":[4,2,1]},"_hover":{"color":"red","p":1}})~"},
      {"an object or nothing", LiteralValue::object({{"_hover", maybe(lit(R"~({"color": "blue"})~"))}}),
       R"~({"margin":1,"_hover":{"kind":"conditional","branches":[{"color":"blue","p":1},{"color":"red","p":1}]}})~"},
  };
  for (const Case& c : cases) {
    const LiteralValue first = lit(R"~({"margin": 1, "_hover": {"color": "red", "p": 1}})~");
    std::optional<LiteralValue> merged = merge_styles(system, std::vector<LiteralValue>{first, c.later});
    ASSERT_TRUE(merged) << c.what;
    EXPECT_EQ(literal::literal_to_json_value(*merged).dump(), c.merged) << c.what;
  }
  // Two keys that resolve alike land the same way inside one style.
  const LiteralValue both = LiteralValue::object(
      {{"css", LiteralValue::object({{"margin", LiteralValue::number(1)}, {"m", maybe(LiteralValue::number(2))}})}});
  // Margin 1 followed by m as 2 or null must equal a margin that is a choice of 2 or 1, so the two
  // atom lists are compared with each other.
  const LiteralValue either = LiteralValue::object(
      {{"css", LiteralValue::object(
                   {{"margin", LiteralValue::conditional({LiteralValue::number(2), LiteralValue::number(1)})}})}});
  EXPECT_EQ(props_atoms(system, both), props_atoms(system, either));
}

// With 5,000 keys on each side, a merge that scans the held keys for each new one needs millions
// of comparisons and shows up as a slow test. The assertions themselves check only the result.
TEST(StyleEncoding, LargeMergesStayLinear) {
  const System system = compiled(kShorthands);
  std::vector<literal::LiteralEntry> first, second;
  for (int i = 0; i < 5000; ++i) {
    first.push_back({"--v" + std::to_string(i), literal::LiteralValue::number(i)});
    // These keys are the even numbers from 0 to 9998: those below 5000 meet the 2,500 even keys of
    // first, and the rest are new.
    second.push_back({"--v" + std::to_string(i * 2), literal::LiteralValue::string("x")});
  }
  std::vector<literal::LiteralValue> css;
  css.push_back(literal::LiteralValue::object(std::move(first)));
  css.push_back(literal::LiteralValue::object(std::move(second)));
  std::vector<literal::LiteralEntry> props;
  props.push_back({"css", literal::LiteralValue::array(std::move(css))});
  const std::vector<std::string> atoms = props_atoms(system, literal::LiteralValue::object(std::move(props)));
  // 5,000 keys of the first object, half of them replaced by the second, plus 2,500 new ones.
  EXPECT_EQ(atoms.size(), 7500u);
  EXPECT_EQ(std::count_if(atoms.begin(), atoms.end(), [](const std::string& a) { return a.ends_with("=x"); }), 5000);
}

TEST(StyleEncoding, ClassNames) {
  const System system = compiled(R"~({"conditions": {"hover": "&:hover"}})~");
  // foo is not a configured condition, so the object under it can't be named, and the whole style
  // gives nullopt.
  EXPECT_EQ(style_to_class_names(system, lit(R"~({"foo": {"color": "red"}})~")), std::nullopt);
  EXPECT_EQ(style_to_class_names(system, lit("{}")), std::nullopt);
  EXPECT_EQ(style_to_class_names(system, lit(R"~({"color": "red", "_hover": {"color": "blue"}})~")),
            (std::vector<std::string>{"color_red", "hover:color_blue"}));
  const System hashed = compiled(R"~({"hash": true, "prefix": "ui"})~");
  const auto names = style_to_class_names(hashed, lit(R"~({"color": "red"})~"));
  ASSERT_TRUE(names);
  // The hash is taken over the plain name color_red; the prefix and its dash go in front of it
  // unhashed.
  EXPECT_THAT(*names, ElementsAre("ui-" + to_hash("color_red")));
}

// The runtime names the classes of `{ ...rest, ...base }`: base's keys
// replace the others in their place, whole, and new ones go last.
TEST(StyleEncoding, ATopLevelBaseIsSpreadOverTheOtherKeys) {
  const System system = compiled(R"~({"conditions": {"hover": "&:hover"}})~");
  // Unlike a merge, the spread replaces values whole: in the third case the _hover of base drops
  // color red and only hover:padding_1 is left. A null base has no effect. A base below _hover is
  // not spread and adds no condition to the name, hence hover:color_red.
  const std::pair<std::string_view, std::vector<std::string>> cases[] = {
      {R"~({"color": "red", "base": {"color": "blue"}})~", {"color_blue"}},
      {R"~({"base": {"color": "blue", "margin": "1"}, "color": "red"})~", {"color_blue", "margin_1"}},
      {R"~({"_hover": {"color": "red"}, "base": {"_hover": {"padding": "1"}}})~", {"hover:padding_1"}},
      {R"~({"base": null, "color": "red"})~", {"color_red"}},
      {R"~({"_hover": {"base": {"color": "red"}}})~", {"hover:color_red"}},
  };
  for (const auto& [style, names] : cases) EXPECT_EQ(style_to_class_names(system, lit(style)), names) << style;
  EXPECT_EQ(spread_base_key(lit(R"~({"base": "red"})~")), std::nullopt);
  EXPECT_EQ(style_to_class_names(system, lit(R"~({"base": ["red"]})~")), std::nullopt);
  // A css prop merges first: its base is left to the runtime.
  EXPECT_EQ(style_to_class_names(system, lit(R"~({"color": "red", "css": {"base": {"color": "blue"}}})~")),
            std::nullopt);
  EXPECT_EQ(style_to_class_names(system, lit(R"~({"base": {"color": "blue"}, "css": {"margin": "1"}})~")),
            std::nullopt);
}

TEST(StyleEncoding, PatternCallsAndPatternProps) {
  const System system = compiled(R"~({"patterns": {"stack": {"properties": {"gap": {}},
    "defaultValues": {"display": "flex"}}}, "theme": {"recipes": {"b": {"variants": {"size": {"sm": {}}}}}}})~");
  // The default display is joined with the gap of the call. Without an argument the defaults are
  // encoded alone, whereas an argument that isn't an object, such as 3, gives nullopt.
  EXPECT_EQ(encode_pattern_call(system, "stack", lit(R"~({"gap": "2"})~"), nullptr),
            (std::vector<std::string>{"display_flex", "gap_2"}));
  EXPECT_EQ(encode_pattern_call(system, "stack", std::nullopt, nullptr), (std::vector<std::string>{"display_flex"}));
  EXPECT_EQ(encode_pattern_call(system, "stack", lit("3"), nullptr), std::nullopt);

  // size is a variant of the recipe passed in and onClick is an event handler, so neither yields
  // an atom; color and the contents of xCss and css do.
  AtomSink sink = system_sink(system);
  const recipes::Recipe& recipe = system.recipe_list[0].recipe;
  encode_pattern_props(system, sink, lit(R"~({"size": "sm", "color": "red", "onClick": 1, "xCss": {"margin": 1},
    "css": {"padding": 2}})~"),
                       recipe.variants);
  EXPECT_THAT(describe(std::move(sink)), ElementsAre("color=red", "margin=1", "padding=2"));
}

TEST(StyleEncoding, RecipeStylesInOrder) {
  const System system = compiled(R"~({"theme": {"recipes": {"b": {"base": {"color": "red"},
    "variants": {"size": {"sm": {"margin": 1}}}, "compoundVariants": [{"size": "sm", "css": {"padding": 2}}]}},
    "slotRecipes": {"c": {"slots": ["root"], "base": {"root": {"color": "red"}, "other": {"margin": 9}},
      "variants": {"v": {"x": {"root": {"padding": 1}}}}}}}})~");
  // A sink with a list keeps the atoms in the order they are emitted, which describe would hide by
  // sorting. That order is under test here: base, then variants, then compound variants.
  AtomSink sink{};
  sink.list.emplace();
  encode_recipe_styles(system, sink, system.recipe_list[0].recipe);
  std::vector<std::string> order;
  for (const encoder::Atom& atom : *sink.list) order.push_back(atom.property);
  EXPECT_THAT(order, ElementsAre("color", "margin", "padding"));
  AtomSink slots = system_sink(system);
  // The key other is not among the slots, so its margin 9 yields no atom.
  encode_slot_recipe_styles(system, slots, system.slot_recipe_list[0].recipe);
  EXPECT_THAT(describe(std::move(slots)), ElementsAre("color=red", "padding=1"));
}

TEST(StyleEncoding, StyleProps) {
  const System system = compiled(R"~({"utilities": {"mx": {"property": "marginInline"}}})~");
  // The default policy goes by the system: a custom property, a CSS property and the configured
  // utility mx count as style props, while an event handler does not.
  const StylePropPolicy general;
  EXPECT_TRUE(is_style_prop(general, system, "--brand"));
  EXPECT_TRUE(is_style_prop(general, system, "color"));
  EXPECT_TRUE(is_style_prop(general, system, "mx"));
  EXPECT_FALSE(is_style_prop(general, system, "onClick"));
  // An entry in names decides for its prop in either direction, so color is refused and onClick
  // accepted. mx has no entry and falls back to the default rule.
  StylePropPolicy mapped;
  mapped.names.emplace("color", false);
  mapped.names.emplace("onClick", true);
  EXPECT_FALSE(is_style_prop(mapped, system, "color"));
  EXPECT_TRUE(is_style_prop(mapped, system, "onClick"));
  EXPECT_TRUE(is_style_prop(mapped, system, "mx"));
  EXPECT_TRUE(is_style_prop(StylePropPolicy{true, {}}, system, "onClick"));
}

TEST(StyleEncoding, NestedKeyMessages) {
  const System system = compiled(R"~({"conditions": {"hover": "&:hover"}})~");
  const std::string tail =
      " is not a condition or selector, so it is emitted as a CSS property and the styles under it never apply. ";
  // The arguments are the key, the key nested in it and the path of both. hover is a configured
  // condition, so the advice is its underscore form.
  EXPECT_EQ(check_condition_or_selector(system, {"hover", "color", "hover.color"}),
            "`hover` in `hover.color`" + tail + "Use `_hover` instead.");
  // has is a functional pseudo-class, so a nested key that is a selector goes between its
  // parentheses. A plain property such as color can't, and an ellipsis stands there instead.
  EXPECT_EQ(check_condition_or_selector(system, {"has", ".child", "has..child.color"}),
            "`has` in `has..child.color`" + tail + "Use `'&:has(.child)'` instead.");
  EXPECT_EQ(check_condition_or_selector(system, {"has", "color", "has.color"}),
            "`has` in `has.color`" + tail + "Use `'&:has(\u2026)'` instead.");
  EXPECT_EQ(check_condition_or_selector(system, {"foo", "color", "foo.color"}),
            "`foo` in `foo.color`" + tail + "Use a condition or a selector like `'& foo'` instead.");
}

// The code of the diagnostic decides: only transform_callback_failed is reworded, and another code
// must come back equal. When there is no value, the message names just the kind and the name.
TEST(StyleEncoding, RewordsOnlyFailedCallbacks) {
  const Diagnostic failed = Diagnostic::error("transform_callback_failed", "M");
  EXPECT_EQ(reword_transform_callback_failed(failed, "utility", "color", "red").message,
            "M (utility `color` with value `red`)");
  EXPECT_EQ(reword_transform_callback_failed(failed, "pattern", "stack", std::nullopt).message, "M (pattern `stack`)");
  const Diagnostic other = Diagnostic::error("other", "M");
  EXPECT_EQ(reword_transform_callback_failed(other, "utility", "color", "red"), other);
}

TEST(StyleEncoding, AtomValues) {
  using encoder::AtomValue;
  EXPECT_EQ(atom_value_text(AtomValue::token("colors.red", "var(--red)")), "var(--red)");
  EXPECT_EQ(atom_value_text(AtomValue::boolean(true)), "true");
  EXPECT_EQ(atom_value_text(AtomValue::null()), "null");
  EXPECT_EQ(atom_value_text(AtomValue::num("1.5")), "1.5");
  const System system = compiled(R"~({"utilities": {"gap": {"values": {"sm": "4px"}}}})~");
  // A string is looked up among the values of the utility, so sm becomes 4px. The number 2 and the
  // boolean come back unchanged, and so does sm when there is no registry.
  EXPECT_EQ(resolve_atom_value(system.utilities(), "gap", AtomValue::str("sm")), AtomValue::str("4px"));
  EXPECT_EQ(resolve_atom_value(system.utilities(), "gap", AtomValue::num("2")), AtomValue::num("2"));
  EXPECT_EQ(resolve_atom_value(nullptr, "gap", AtomValue::str("sm")), AtomValue::str("sm"));
  EXPECT_EQ(resolve_atom_value(system.utilities(), "gap", AtomValue::boolean(true)), AtomValue::boolean(true));
}

// A value nested 1,200 levels deep must yield no atoms and must not exhaust the stack, whether it
// is the props itself or sits under css.
TEST(StyleEncoding, DeepValuesAreNotStatic) {
  const System system = compiled("{}");
  literal::LiteralValue deep = lit(R"~({"color": "red"})~");
  // Each pass wraps the current value in a choice with a single branch, so the color object ends
  // up below 1,200 choices.
  for (int i = 0; i < 1200; ++i) {
    std::vector<literal::LiteralValue> branches;
    branches.push_back(std::move(deep));
    deep = literal::LiteralValue::conditional(std::move(branches));
  }
  EXPECT_TRUE(props_atoms(system, deep).empty());
  std::vector<literal::LiteralEntry> entries;
  entries.push_back({"css", deep});
  EXPECT_TRUE(props_atoms(system, literal::LiteralValue::object(std::move(entries))).empty());
  std::vector<literal::LiteralEntry> merged;
  literal::LiteralValue nested = lit("1");
  for (int i = 0; i < 1200; ++i) {
    std::vector<literal::LiteralEntry> e;
    e.push_back({"a", std::move(nested)});
    nested = literal::LiteralValue::object(std::move(e));
  }
  // The first call stores the nested object under a; the second finds it there and has to merge
  // two equally deep values. It must return and leave a single entry.
  merge_style_entry(merged, "a", nested);
  merge_style_entry(merged, "a", nested);
  EXPECT_EQ(merged.size(), 1u);
}

}  // namespace
}  // namespace korvo::system
