/*
 * Checks the two transform bridges and the source hook chain against an invoker made of plain C++
 * functions, so no JavaScript runs. Each test registers functions under callback ids, sends
 * requests through a bridge or through call_source_transform, and then compares the outcome with
 * the invoker's call log and the cache size. The log is what proves caching: a repeated request
 * that adds no entry was answered without a call. The order of requests within a test matters,
 * since the cache and the log carry over from one step to the next.
 */
#include "lib/compiler/transform_bridges.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace korvo::compiler {
namespace {

using literal::LiteralValue;

// The parse result is dereferenced unchecked, so the text must be valid JSON.
LiteralValue lit(const char* json) { return literal::literal_from_json_value(*parse_json(json)); }
std::string json_of(const LiteralValue& v) { return literal::literal_to_json_value(v).dump(); }

// Stands in for the JavaScript side: answers from functions, records calls.
class FakeInvoker : public TransformInvoker {
 public:
  // Being in this map is what makes an id registered: has_pattern_callback looks here, so an id
  // left out plays a callback that is missing.
  std::map<std::string, std::function<CallResult<Json>(const Json&)>> patterns;
  std::map<std::string, std::function<CallResult<Json>(const encoder::AtomValue&, const encoder::AtomValue&)>>
      utilities;
  // Runs in parallel with sources: index i gives the filter here and the function there. The count
  // comes from hooks alone, so sources may be longer but must not be shorter.
  std::vector<SourceHook> hooks;
  std::vector<std::function<CallResult<std::optional<std::string>>(std::string_view, std::string_view)>> sources;
  // One entry per call, the id followed by its input, written before the function runs so that
  // failing calls are counted too.
  std::vector<std::string> calls;

  bool has_pattern_callback(std::string_view id) const override { return patterns.contains(std::string(id)); }
  bool has_utility_callback(std::string_view id) const override { return utilities.contains(std::string(id)); }
  CallResult<Json> call_pattern(std::string_view id, const Json& props) override {
    calls.push_back(std::string(id) + " " + props.dump());
    // Throws for an unknown id, which is not reached as long as the bridge asks
    // has_pattern_callback first.
    return patterns.at(std::string(id))(props);
  }
  CallResult<Json> call_utility(std::string_view id, const encoder::AtomValue& value,
                                const encoder::AtomValue& raw) override {
    calls.push_back(std::string(id) + " " + std::string(value.text()) + " " + std::string(raw.text()));
    return utilities.at(std::string(id))(value, raw);
  }
  size_t source_transform_count() const override { return hooks.size(); }
  const SourceHook& source_transform(size_t index) const override { return hooks[index]; }
  CallResult<std::optional<std::string>> call_source(size_t index, std::string_view path,
                                                     std::string_view code) override {
    calls.push_back(hooks[index].id + " " + std::string(code));
    return sources[index](path, code);
  }
};

CallFailure threw(std::string reason) { return CallFailure{CallFailure::Stage::Call, std::move(reason)}; }

// EXPECT_NE does not stop the test, so an empty Diagnostic is returned for any other outcome; the
// caller's comparisons then fail without a null pointer being read.
Diagnostic failure_of(const system::TransformOutcome& outcome) {
  const Diagnostic* d = std::get_if<Diagnostic>(&outcome);
  EXPECT_NE(d, nullptr);
  return d ? *d : Diagnostic{};
}

// The bridge keeps references to the three members above it, so a copied fixture would still point
// into the original. Two names share the id cb, to show that the cache tells patterns apart by
// name, and lonely has an id that no test registers.
struct PatternFixture {
  CallbackIds ids{{"stack", "cb"}, {"Stack", "cb"}, {"lonely", "nobody"}};
  PatternCache cache{11};
  FakeInvoker invoker;
  PatternTransformBridge bridge{ids, cache, invoker};
};

// A null result must be remembered as an answer. If the cache took it for a miss, the second
// identical request would raise the call count to 2.
TEST(PatternBridge, NullIsNoResultAndIsAnsweredFromTheCache) {
  PatternFixture f;
  f.invoker.patterns["cb"] = [](const Json&) { return Json(nullptr); };
  EXPECT_TRUE(std::holds_alternative<std::monostate>(f.bridge.transform("stack", lit(R"({"gap": 2})"))));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(f.bridge.transform("stack", lit(R"({"gap": 2})"))));
  EXPECT_EQ(f.invoker.calls.size(), 1u);
  // The capitalised name is another key, so it calls again.
  f.bridge.transform("Stack", lit(R"({"gap": 2})"));
  EXPECT_EQ(f.invoker.calls.size(), 2u);
  // A pattern without a transform is left to its static result.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(f.bridge.transform("flex", lit("{}"))));
  EXPECT_EQ(f.invoker.calls.size(), 2u);
}

// With a as x or y and b as p or q there are four pairs, but three calls are expected: x with p, y
// with p, and x with q. Their results 1, 2, 1 merge into the two branches 1 and 2.
TEST(PatternBridge, ConditionalPropsCallOncePerCombinationAndMergeDistinctResults) {
  PatternFixture f;
  // Results: a=x gives 1, a=y gives 2, b=q gives 1 again.
  f.invoker.patterns["cb"] = [](const Json& props) { return Json{{"n", props["a"] == "y" ? 2 : 1}}; };
  const LiteralValue props =
      LiteralValue::object({{"a", LiteralValue::conditional({LiteralValue::string("x"), LiteralValue::string("y")})},
                            {"b", LiteralValue::conditional({LiteralValue::string("p"), LiteralValue::string("q")})}});
  system::TransformOutcome out = f.bridge.transform("stack", props);
  ASSERT_TRUE(std::holds_alternative<LiteralValue>(out));
  EXPECT_EQ(json_of(std::get<LiteralValue>(out)), R"({"kind":"conditional","branches":[{"n":1},{"n":2}]})");
  EXPECT_THAT(f.invoker.calls,
              ::testing::ElementsAre(R"(cb {"a":"x","b":"p"})", R"(cb {"a":"y","b":"p"})", R"(cb {"a":"x","b":"q"})"));
  // The whole props are cached too.
  f.bridge.transform("stack", props);
  EXPECT_EQ(f.invoker.calls.size(), 3u);

  // All results equal: one value.
  PatternFixture g;
  // Each combination gives the same object here, so the outcome is that object itself and not a
  // conditional with one branch.
  g.invoker.patterns["cb"] = [](const Json&) { return Json{{"same", true}}; };
  out = g.bridge.transform("stack", props);
  ASSERT_TRUE(std::holds_alternative<LiteralValue>(out));
  EXPECT_EQ(json_of(std::get<LiteralValue>(out)), R"({"same":true})");
}

TEST(PatternBridge, FailuresBecomeDiagnosticsAndAreNotCached) {
  PatternFixture f;
  int calls = 0;
  f.invoker.patterns["cb"] = [&calls](const Json&) -> CallResult<Json> {
    // The call for a=x succeeds and the call for a=y fails, which puts the failure in the middle
    // of an expansion.
    if (++calls == 2) return threw("Error: boom");
    return Json::object();
  };
  const LiteralValue props =
      LiteralValue::object({{"a", LiteralValue::conditional({LiteralValue::string("x"), LiteralValue::string("y")})}});
  const Diagnostic d = failure_of(f.bridge.transform("stack", props));
  EXPECT_EQ(d.code, "transform_callback_failed");
  EXPECT_EQ(d.severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(d.message, "Pattern transform callback `cb` for `stack` threw: Error: boom");
  EXPECT_FALSE(d.file.has_value());
  // Only the first combination was stored; the whole props were not.
  EXPECT_EQ(f.cache.size(), 1u);

  // The next request uses a new prop, z, so no stored entry can answer it and the replaced
  // function is reached.
  f.invoker.patterns["cb"] = [](const Json&) -> CallResult<Json> {
    return CallFailure{CallFailure::Stage::Borrow, "InvalidArg, no value"};
  };
  EXPECT_EQ(failure_of(f.bridge.transform("stack", lit(R"({"z": 1})"))).message,
            "Failed to borrow pattern transform callback `cb` for `stack`: InvalidArg, no value");
  EXPECT_EQ(failure_of(f.bridge.transform("lonely", lit("{}"))).message,
            "Missing pattern transform callback `nobody` for `lonely`");
}

TEST(PatternBridge, PropsWithTooManyCombinationsAreReportedWithoutACall) {
  PatternFixture f;
  f.invoker.patterns["cb"] = [](const Json&) { return Json::object(); };
  // Eleven props of eleven alternatives each, one nested in the next.
  std::vector<literal::LiteralEntry> props;
  for (int i = 0; i < 11; ++i) {
    LiteralValue nested = LiteralValue::string("leaf");
    for (int depth = 0; depth < 11; ++depth) {
      // Each pass makes the value so far a part of the first branch of a new two-way conditional,
      // so the alternatives come from depth and not from one long list of branches.
      nested = LiteralValue::conditional({LiteralValue::object({{"x", std::move(nested)}}), LiteralValue::string("z")});
    }
    props.push_back({"p" + std::to_string(i), std::move(nested)});
  }
  const Diagnostic d = failure_of(f.bridge.transform("stack", LiteralValue::object(std::move(props))));
  EXPECT_EQ(d.code, "pattern_transform_combinations");
  EXPECT_EQ(d.severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(d.message,
            "The props of pattern `stack` hold more than 1024 combinations of conditional values; its transform "
            "callback `cb` is not called for them");
  // An empty log shows that the bound is applied before the first call, not after some of the
  // combinations have run.
  EXPECT_TRUE(f.invoker.calls.empty());
}

TEST(PatternBridge, OversizedPropsAreNeverCached) {
  PatternFixture f;
  f.invoker.patterns["cb"] = [](const Json&) { return Json::object(); };
  // A string of 16382 characters is long enough that no cache key is made for these props, so both
  // requests call the function and neither stores a result.
  const LiteralValue big = LiteralValue::object({{"k", LiteralValue::string(std::string(16382, 'x'))}});
  f.bridge.transform("stack", big);
  f.bridge.transform("stack", big);
  EXPECT_EQ(f.invoker.calls.size(), 2u);
  EXPECT_EQ(f.cache.size(), 0u);
}

TEST(UtilityBridge, AnyResultButAnObjectIsAnEmptyStyleAndIsCached) {
  CallbackIds ids{{"tint", "cb"}, {"lost", "gone"}};
  UtilityCache cache(5);
  FakeInvoker invoker;
  UtilityTransformBridge bridge(ids, cache, invoker);
  // The resolved value selects the behaviour: obj gives an object, bad fails, and anything else
  // gives an array, which is not a style.
  invoker.utilities["cb"] = [](const encoder::AtomValue& value, const encoder::AtomValue&) -> CallResult<Json> {
    if (value.text() == "obj") return Json{{"color", "red"}};
    if (value.text() == "bad") return threw("TypeError: nope");
    return Json::array({1});
  };
  system::TransformOutcome out = bridge.transform("tint", encoder::AtomValue::str("obj"), encoder::AtomValue::str("o"));
  EXPECT_EQ(json_of(std::get<LiteralValue>(out)), R"({"color":"red"})");
  out = bridge.transform("tint", encoder::AtomValue::str("arr"), encoder::AtomValue::str("a"));
  EXPECT_EQ(json_of(std::get<LiteralValue>(out)), "{}");
  bridge.transform("tint", encoder::AtomValue::str("arr"), encoder::AtomValue::str("a"));
  // Three requests but two calls: the second one for arr finds the empty style that the first one
  // stored.
  EXPECT_EQ(invoker.calls.size(), 2u);
  EXPECT_EQ(invoker.calls[0], "cb obj o");

  EXPECT_EQ(failure_of(bridge.transform("tint", encoder::AtomValue::str("bad"), encoder::AtomValue::str("b"))).message,
            "Utility transform callback `cb` for `tint` threw: TypeError: nope");
  EXPECT_EQ(failure_of(bridge.transform("lost", encoder::AtomValue::str("x"), encoder::AtomValue::str("x"))).message,
            "Missing utility transform callback `gone` for `lost`");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      bridge.transform("color", encoder::AtomValue::str("x"), encoder::AtomValue::str("x"))));
  // The entries are those for obj and arr. The failed call, the id without a function and the
  // utility without an id stored nothing.
  EXPECT_EQ(cache.size(), 2u);
}

TEST(SourceHook, TransformsRunInOrderBehindTheirFilters) {
  FakeInvoker invoker;
  const auto hook = [](const char* id, const char* filter) {
    return SourceHook{id, *parse_hook_filter(*parse_json(filter))};
  };
  // The null filter lets a run on any file, b needs AA in the text, and c takes only css files.
  // For /src/a.ts the text x becomes xAA through a, which lets b run; b leaves it alone, and c is
  // skipped, so its text must not appear.
  invoker.hooks = {hook("a", "null"), hook("b", R"({"code": {"include": "AA"}})"), hook("c", R"({"id": "*.css"})")};
  invoker.sources = {
      [](std::string_view, std::string_view code) -> CallResult<std::optional<std::string>> {
        return std::optional<std::string>(std::string(code) + "AA");
      },
      [](std::string_view, std::string_view code) -> CallResult<std::optional<std::string>> {
        return std::optional<std::string>();  // undefined or null: keep the text
      },
      [](std::string_view, std::string_view) -> CallResult<std::optional<std::string>> {
        return std::optional<std::string>("never");
      },
  };
  SourceHookOutcome out = call_source_transform(invoker, "/src/a.ts", "x");
  ASSERT_TRUE(std::holds_alternative<std::string>(out));
  EXPECT_EQ(std::get<std::string>(out), "xAA");
  // The second filter saw the first transform's text.
  EXPECT_THAT(invoker.calls, ::testing::ElementsAre("a x", "b xAA"));

  invoker.calls.clear();
  invoker.sources[1] = [](std::string_view, std::string_view) -> CallResult<std::optional<std::string>> {
    return threw("Error: bad");
  };
  // The first hook has already replaced the text when b fails, yet the outcome is the diagnostic
  // alone, and it names the path where the bridges name a pattern or utility.
  out = call_source_transform(invoker, "/src/a.ts", "x");
  ASSERT_TRUE(std::holds_alternative<Diagnostic>(out));
  EXPECT_EQ(std::get<Diagnostic>(out).message, "parser:before callback `b` for `/src/a.ts` threw: Error: bad");

  // Only one hook is left and its filter does not match, so the outcome is nothing at all rather
  // than the unchanged text x.
  invoker.hooks.resize(1);
  invoker.hooks[0] = hook("a", R"({"id": "*.css"})");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(call_source_transform(invoker, "/src/a.ts", "x")));
}

}  // namespace
}  // namespace korvo::compiler
