/*
 * Checks how names resolve to patterns, how defaults merge under props and how a transform host
 * takes part. The tests compile the same small JSON configuration and query the resulting pattern
 * table. Results are compared as dumped JSON, so a failure shows readable text. A fake host
 * returns a preset outcome and records what it was given, so a test can check both sides of the
 * call.
 */
#include "lib/system/pattern_table.h"

#include <gtest/gtest.h>

#include "lib/system/test_support.h"

namespace korvo::system {
namespace {

using testing::compiled;
using testing::lit;

std::string dump(const literal::LiteralValue& value) { return literal::literal_to_json_value(value).dump(); }

// Set outcome before a call: transform returns a copy of it and overwrites seen_name and
// seen_props, which therefore describe only the latest call.
class FakeHost : public PatternTransformHost {
 public:
  TransformOutcome outcome;
  std::string seen_name;
  std::string seen_props;
  TransformOutcome transform(std::string_view pattern, const literal::LiteralValue& props) override {
    seen_name = pattern;
    seen_props = dump(props);
    return outcome;
  }
};

// stack and grid carry the same expression, so only their order decides which one a matching name
// stands for. The defaults of flex are a string, which has no keys to merge.
const char* const kPatterns = R"~({"patterns": {
  "stack": {"jsx": ["VStack", {"kind": "regex", "source": "Stack$", "flags": ""}],
            "defaultValues": {"direction": "column"}},
  "grid": {"jsx": [{"kind": "regex", "source": "Stack$", "flags": ""}], "transform": {"kind": "js-callback", "id": "g"}},
  "flex": {"defaultValues": "not an object"}
}})~";

TEST(PatternTable, LooksUpNamesThenExpressionsInNameOrder) {
  const System system = compiled(kPatterns);
  const PatternTable& table = system.pattern_table;
  const auto name_of = [&](std::string_view n) {
    const PatternTableEntry* e = pattern_table_lookup(table, n);
    return e ? e->name : std::string("none");
  };
  EXPECT_EQ(name_of("stack"), "stack");
  // Stack and VStack also match the shared expression, where grid would come first; getting stack
  // shows that exact names are tried before expressions.
  EXPECT_EQ(name_of("Stack"), "stack");
  EXPECT_EQ(name_of("VStack"), "stack");
  EXPECT_EQ(name_of("Grid"), "grid");
  // grid comes before stack in name order, and both expressions match.
  EXPECT_EQ(name_of("ShelfStack"), "grid");
  EXPECT_EQ(name_of("Other"), "none");
}

TEST(PatternTable, DefaultsGoUnderTheProps) {
  const System system = compiled(kPatterns);
  auto [name, props] = pattern_defaults(system.pattern_table, "VStack", lit(R"~({"gap": 2})~"));
  EXPECT_EQ(name, "stack");
  EXPECT_EQ(dump(props), R"~({"direction":"column","gap":2})~");
  auto [same, replaced] = pattern_defaults(system.pattern_table, "stack", lit(R"~({"direction": "row"})~"));
  EXPECT_EQ(dump(replaced), R"~({"direction":"row"})~");
  auto [unknown, untouched] = pattern_defaults(system.pattern_table, "nope", lit(R"~({"a": 1})~"));
  EXPECT_EQ(unknown, "nope");
  EXPECT_EQ(dump(untouched), R"~({"a":1})~");
  // flex is still found by name, but its string defaults leave the props as they were.
  auto [flex, kept] = pattern_defaults(system.pattern_table, "flex", lit(R"~({"a": 1})~"));
  EXPECT_EQ(flex, "flex");
  EXPECT_EQ(dump(kept), R"~({"a":1})~");
}

TEST(PatternTable, PropsThatMayBeUndefinedAlsoReadAsTheirDefault) {
  const System system = compiled(kPatterns);
  using literal::LiteralValue;
  const auto maybe = [](LiteralValue v) { return LiteralValue::conditional({std::move(v), LiteralValue::null()}); };
  struct Case {
    const char* what;
    LiteralValue props;
    const char* want;  // "none": the props stay as they are
  };
  // In the nested choice, row, null and grid flatten into one list: the null goes and the default
  // is added at the end, giving row, grid, column. A null gap changes nothing because stack has no
  // default for gap, and a null under md is not the value of the prop itself.
  const Case cases[] = {
      {"undefined", LiteralValue::object({{"direction", LiteralValue::null()}}), R"~({"direction":"column"})~"},
      {"a choice with undefined", LiteralValue::object({{"direction", maybe(LiteralValue::string("row"))}}),
       R"~({"direction":{"kind":"conditional","branches":["row","column"]}})~"},
      {"a nested choice",
       LiteralValue::object({{"direction", LiteralValue::conditional({maybe(LiteralValue::string("row")),
                                                                      LiteralValue::string("grid")})}}),
       R"~({"direction":{"kind":"conditional","branches":["row","grid","column"]}})~"},
      {"a set prop", lit(R"~({"direction": "row", "gap": null})~"), "none"},
      {"a value under a condition", lit(R"~({"direction": {"md": null}})~"), "none"},
  };
  for (const Case& c : cases) {
    std::optional<LiteralValue> got = pattern_props_for_unset(system.pattern_table, "VStack", c.props);
    EXPECT_EQ(got ? dump(*got) : std::string("none"), c.want) << c.what;
  }
  // Neither grid nor flex has a default for the prop, so a null has nothing else to read as.
  EXPECT_FALSE(pattern_props_for_unset(system.pattern_table, "grid", lit(R"~({"a": null})~")));
  EXPECT_FALSE(pattern_props_for_unset(system.pattern_table, "flex", lit(R"~({"a": null})~")));
}

TEST(PatternTable, ApplyRunsTheHostFirst) {
  const System system = compiled(kPatterns);
  FakeHost host;
  host.outcome = lit(R"~({"display": "grid"})~");
  auto styled = apply_pattern(system.pattern_table, "VStack", lit("{}"), &host);
  ASSERT_TRUE(std::holds_alternative<PatternStyle>(styled));
  EXPECT_TRUE(std::get<PatternStyle>(styled).transformed);
  EXPECT_EQ(dump(*std::get<PatternStyle>(styled).style), R"~({"display":"grid"})~");
  // The host sees the pattern's own name instead of VStack, and the default already merged
  // although the call passed an empty object.
  EXPECT_EQ(host.seen_name, "stack");
  EXPECT_EQ(host.seen_props, R"~({"direction":"column"})~");

  host.outcome = Diagnostic::error("transform_callback_failed", "boom");
  auto failed = apply_pattern(system.pattern_table, "stack", lit("{}"), &host);
  ASSERT_TRUE(std::holds_alternative<Diagnostic>(failed));
  EXPECT_EQ(std::get<Diagnostic>(failed).message, "boom");

  // No result from the host: a pattern with a transform gives no style.
  host.outcome = std::monostate{};
  auto grid = apply_pattern(system.pattern_table, "grid", lit("{}"), &host);
  EXPECT_TRUE(std::get<PatternStyle>(grid).transformed);
  EXPECT_FALSE(std::get<PatternStyle>(grid).style);
  // stack declares no transform, so a null host is enough and the merged props themselves become
  // the style.
  auto plain = apply_pattern(system.pattern_table, "stack", lit(R"~({"gap": 1})~"), nullptr);
  EXPECT_FALSE(std::get<PatternStyle>(plain).transformed);
  EXPECT_EQ(dump(*std::get<PatternStyle>(plain).style), R"~({"direction":"column","gap":1})~");
}

}  // namespace
}  // namespace korvo::system
