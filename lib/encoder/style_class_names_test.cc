// Whole style objects through the atom walk and the class-name and CSS-value
// resolution, as the design system's style encoding chains them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "lib/encoder/encode.h"
#include "lib/shared/json.h"
#include "lib/shared/text.h"
#include "lib/utility/resolution.h"
#include "lib/utility/test_support.h"

namespace korvo::encoder {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;

// `margin`, `border` and `width` have no utility entry here, so the cases below can set values
// that resolve to a variable beside values that pass through. The text has to begin with `{`,
// because Pipeline splices extra members in right after it.
constexpr std::string_view kConfig = R"j({
  "theme": {
    "breakpoints": {"md": "768px", "sm": "640px"},
    "tokens": {
      "colors": {"red": {"value": "#f00"}, "gray": {"900": {"value": "#111"}}},
      "spacing": {"1": {"value": "4px"}, "3": {"value": "12px"}}
    }
  },
  "conditions": {"hover": "&:hover", "dark": ".dark &"},
  "utilities": {
    "backgroundColor": {"shorthand": "bg", "values": "colors"},
    "color": {"values": "colors"},
    "padding": {"shorthand": "p", "values": "spacing"}
  }
})j";

struct Pipeline {
  config::UserConfig config;
  utility::UtilityRegistry registry;
  // The same list goes to the atom walk and to the class names. `_foo` is not in it, and the last
  // case below expects no atom from under that name.
  ConditionSet conditions = {"base", "_hover", "_dark", "sm", "md"};
  // An array in a style is matched to this list by index: `["1", null, "3"]` sets "1" at `base`,
  // nothing at `sm` and "3" at `md`, hence `p_1` and `md:p_3`.
  std::vector<std::string> breakpoints = {"base", "sm", "md"};

  explicit Pipeline(std::string_view extra = "") {
    std::string text(kConfig);
    // Position 1 is just past the opening brace. `extra` is a run of members without braces or a
    // closing comma, so `"prefix": "k"` makes the text start `{"prefix": "k",` and `"theme"`
    // follows as the next member.
    if (!extra.empty()) text.insert(1, std::string(extra) + ",");
    config = utility::testing::config_from_json(text);
    registry = utility::testing::registry_of(config);
  }

  // Turns an atom's value back into the literal that the resolution functions take. A token keeps
  // both its path and its CSS text; a number exists in the atom as text only and is parsed again,
  // so "1.5" becomes 1.5.
  static LiteralValue literal_of(const AtomValue& v) {
    switch (v.kind()) {
      case AtomValueKind::Str: return LiteralValue::string(std::string(v.text()));
      case AtomValueKind::Token: return LiteralValue::token(v.path(), v.text());
      case AtomValueKind::Num: return LiteralValue::number(std::stod(std::string(v.text())));
      case AtomValueKind::Bool: return LiteralValue::boolean(v.as_bool());
      case AtomValueKind::Null: return LiteralValue::null();
    }
    return LiteralValue::null();
  }

  // "class => css" per atom, in atom order.
  std::vector<std::string> run(const LiteralValue& style) {
    AtomSink sink{.conditions = ConditionNames::borrow(conditions)};
    encode_atoms(sink, style, EncodeContext{breakpoints, &registry, false});
    // The sink is moved from here and must not be used afterwards. Sorting comes next because the
    // expected lists are compared element by element, so the order has to come from `sort_atoms`.
    std::vector<Atom> atoms = collect_atoms_from_set(take_encoded_atoms(std::move(sink)));
    sort_atoms(atoms);
    std::vector<std::string> out;
    for (const Atom& a : atoms) {
      const LiteralValue value = literal_of(a.value);
      const std::optional<std::string> name =
          utility::atom_declaration(registry, conditions, a.property, a.conditions, value, a.important);
      const std::string css =
          utility::resolve_utility_css_value(registry, a.property, utility::literal_value_text(value).value_or("null"));
      // A `-` keeps the line of an atom that got no class name, so a missing name shows up as a
      // mismatch instead of a shorter list.
      out.push_back(name.value_or("-") + " => " + css);
    }
    return out;
  }
  // The parse result is dereferenced at once, so the JSON has to be valid.
  std::vector<std::string> run(std::string_view json) {
    return run(literal::literal_from_json_value(*parse_json(json)));
  }
};

TEST(StyleClassNames, StyleObjectsGiveTheirAtomsClassNamesAndValues) {
  Pipeline p;
  struct Case {
    const char* style;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // Nested conditions, outermost first.
      {R"({"color": "red", "_hover": {"color": "gray.900", "_dark": {"color": "#000"}}})",
       {"color_red => var(--colors-red)", "hover:color_gray.900 => var(--colors-gray-900)",
        "hover:dark:color_#000 => #000"}},
      // Conditions inside the property read the same.
      {R"({"color": {"base": "red", "_hover": "#fff"}})",
       {"color_red => var(--colors-red)", "hover:color_#fff => #fff"}},
      // Arrays per breakpoint; a null keeps its place.
      {R"({"p": ["1", null, "3"]})", {"p_1 => var(--spacing-1)", "md:p_3 => var(--spacing-3)"}},
      // Important markers; numbers re-printed.
      {R"({"color": "red !important", "margin": "1.50!"})", {"color_red! => var(--colors-red)", "margin_1.5! => 1.5"}},
      // Shorthands resolve to their utility and keep their stem.
      {R"({"bg": "red", "backgroundColor": "red"})", {"bg_red => var(--colors-red)"}},
      // Opacity modifiers on colour tokens, and on plain colours.
      {R"({"bg": "red/50", "color": "#00f/25"})",
       {"bg_red/50 => color-mix(in oklab, var(--colors-red) 50%, transparent)",
        "color_#00f/25 => color-mix(in oklab, #00f 25%, transparent)"}},
      // References inside values, and arbitrary values.
      {R"j({"border": "1px solid {colors.red}", "width": "[calc(100% - 2px)]"})j",
       {"border_1px_solid_{colors.red} => 1px solid var(--colors-red)",
        "width_[calc(100%_-_2px)] => calc(100% - 2px)"}},
      // Selectors and at-rules as conditions.
      {R"j({"@media (min-width: 10px)": {"&:hover": {"color": "red"}}})j",
       {"[@media_(min-width:_10px)]:[&:hover]:color_red => var(--colors-red)"}},
      // Web addresses, nested properties under unknown conditions and bare values give nothing.
      {R"({"backgroundImage": "https://x.dev/a.png", "_foo": {"color": "red"}})", {}},
  };
  // The style is streamed into the failure message because the cases share one assertion.
  for (const Case& c : cases) EXPECT_EQ(p.run(c.style), c.expected) << c.style;
}

TEST(StyleClassNames, TokenValuesNameTheirClassByTheirCssText) {
  Pipeline p;
  // Built by hand, as the JSON cases hold plain strings only. The `!important` inside the token's
  // text becomes the `!` of the class name and is gone from the value, and the class uses that
  // text, not the path `colors.red`.
  const LiteralValue style =
      LiteralValue::object({LiteralEntry{"color", LiteralValue::token("colors.red", "var(--colors-red) !important")}});
  EXPECT_THAT(p.run(style), ::testing::ElementsAre("color_var(--colors-red)! => var(--colors-red)"));
}

TEST(StyleClassNames, HashedAndPrefixedClassNames) {
  // Class names alone are hashed; the prefix applies to variables too.
  Pipeline hashed(R"("hash": {"className": true}, "prefix": "k")");
  // The conditions and the `!` are part of what is hashed: `hover:p_1!` goes in as one string. The
  // prefix is put in front of the hash and is not hashed itself.
  EXPECT_EQ(hashed.run(R"({"bg": "red", "_hover": {"p": "1 !important"}})"),
            (std::vector<std::string>{"k-" + to_hash("bg_red") + " => var(--k-colors-red)",
                                      "k-" + to_hash("hover:p_1!") + " => var(--k-spacing-1)"}));
  Pipeline prefixed(R"("prefix": {"className": "k", "cssVar": "v"}, "separator": "-")");
  // The separator replaces `_` between property and value, while conditions are still joined by
  // `:`. The prefix stands after the conditions, so the class is `md:k-bg-red`, and the variable
  // takes its own prefix `v`.
  EXPECT_EQ(prefixed.run(R"({"md": {"bg": "red"}})"), (std::vector<std::string>{"md:k-bg-red => var(--v-colors-red)"}));
}

}  // namespace
}  // namespace korvo::encoder
