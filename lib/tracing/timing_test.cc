/*
 * Checks the span timings at three levels: the formatting and report functions on summaries built
 * by hand, the store through its recording and snapshot functions, and the layer on a stack whose
 * spans are entered and left. Hand-made summaries keep the report tests free of clocks; the one
 * test that measures real time compares with a lower bound and with other measured values rather
 * than fixed figures.
 */
#include "lib/tracing/timing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include <nlohmann/json.hpp>

namespace korvo::tracing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(FormatDuration, PicksTheUnitBeforeRounding) {
  struct Row {
    Nanos ns;
    const char* text;
  };
  // 999'999 ns is 999.999 us, which rounds to 1000.00 without moving up to ms. The largest value
  // becomes 2^128 as a double, so the printed digits are those of the double nearest to the
  // quotient, not the exact decimal ones.
  for (const Row& r : std::vector<Row>{{0, "0ns"},
                                       {999, "999ns"},
                                       {1000, "1.00us"},
                                       {1005, "1.00us"},  // 1.005 is just below as a double
                                       {1015, "1.01us"},  // and 1.015 just below too
                                       {999'999, "1000.00us"},
                                       {1'000'000, "1.00ms"},
                                       {999'999'999, "1000.00ms"},
                                       {1'000'000'000, "1.00s"},
                                       {Nanos{3600} * 1'000'000'000, "3600.00s"},
                                       {~Nanos{0}, "340282366920938484656701964288.00s"}}) {
    EXPECT_EQ(format_duration(r.ns), r.text);
  }
}

std::vector<SpanTimingSummary> sample_summaries(size_t names) {
  std::vector<SpanTimingSummary> out;
  for (size_t k = 0; k < names; ++k) {
    // Totals fall by 1000 ns a step, so the list is already in snapshot order; 3 names give counts
    // 1, 2, 3 and totals 3000, 2000, 1000.
    out.push_back(SpanTimingSummary{"span_" + std::to_string(k), k + 1, Nanos{1000} * (names - k), {}});
  }
  return out;
}

TEST(TimingsSummary, EmptyStore) {
  EXPECT_EQ(format_timings_summary({}), "trace summary\ntotal spans: 0\ntotal span time: 0ns\n\nno spans recorded\n");
}

TEST(TimingsSummary, TableWithHeaderRuleAndRows) {
  std::vector<SpanTimingSummary> s = {{"extract", 3, 2'500'000, {}}, {"emit_css", 1, 999, {}}};
  std::string want =
      "trace summary\n"
      "total spans: 4\n"
      "total span time: 2.50ms\n"
      "\n"
      "span                                 count         total\n"
      "--------------------------------------------------------\n"
      "extract                                  3        2.50ms\n"
      "emit_css                                 1         999ns\n";
  EXPECT_EQ(format_timings_summary(s), want);
}

TEST(TimingsSummary, LongNamesAreCutAndRowsStopAtTwenty) {
  std::vector<SpanTimingSummary> s = sample_summaries(21);
  s[0].name = std::string(33, 'a');
  s[1].name = std::string(32, 'b');
  s[2].name = "é" + std::string(32, 'c');  // 33 characters, 34 bytes
  std::string text = format_timings_summary(s);
  // 29 letters and three dots make the 32 of the name column; the count then stands right-aligned
  // in 10, nine spaces and a digit.
  EXPECT_THAT(text, HasSubstr("\n" + std::string(29, 'a') + "...         1"));
  EXPECT_THAT(text, HasSubstr("\n" + std::string(32, 'b') + "         2"));
  // Cut by characters, not bytes: é and 28 c's are 29 characters in 30 bytes.
  EXPECT_THAT(text, HasSubstr("\né" + std::string(28, 'c') + "...         3"));
  EXPECT_THAT(text, HasSubstr("span_19"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("span_20")));
  EXPECT_THAT(text, ::testing::EndsWith("... 1 more spans omitted\n"));
}

TEST(TimingsJson, EmptyStore) {
  EXPECT_EQ(timings_report_json({}), "{\n  \"totalSpans\": 0,\n  \"totalTimeMs\": 0.0,\n  \"spans\": []\n}");
}

TEST(TimingsJson, ListsEverySpanWithItsSlowest) {
  std::vector<SpanTimingSummary> s = sample_summaries(25);
  // 0xFF occurs in no valid UTF-8 text, so this label tests that the report still comes out.
  s[0].slowest = {{Nanos{1'500'000}, "a.ts"}, {Nanos{1}, "b\xFF.ts"}};
  auto json = nlohmann::ordered_json::parse(timings_report_json(s));
  // 1 + 2 + ... + 25 = 325: every name counts, also those past the twenty rows of the text table.
  EXPECT_EQ(json["totalSpans"], 325);
  ASSERT_EQ(json["spans"].size(), 25u);
  EXPECT_EQ(json["spans"][0]["name"], "span_0");
  EXPECT_EQ(json["spans"][0]["count"], 1);
  EXPECT_DOUBLE_EQ(json["spans"][0]["totalMs"].get<double>(), 0.025);
  EXPECT_EQ(json["spans"][0]["slowest"][0]["label"], "a.ts");
  EXPECT_DOUBLE_EQ(json["spans"][0]["slowest"][0]["ms"].get<double>(), 1.5);
  // Compared exactly: 1 / 1e6 yields the same double as the literal 1e-6, and it must survive
  // writing and parsing.
  EXPECT_EQ(json["spans"][0]["slowest"][1]["ms"].get<double>(), 1e-6);
  EXPECT_EQ(json["spans"][0]["slowest"][1]["label"], "b\xEF\xBF\xBD.ts");  // a malformed byte is replaced
  EXPECT_EQ(json["spans"][1]["slowest"], nlohmann::ordered_json::array());
  // Members in their fixed order.
  EXPECT_EQ(json.begin().key(), "totalSpans");
  // Parsed as ordered_json, which keeps the order of the text; the plain json type would sort the
  // keys and hide a change.
  EXPECT_EQ(json["spans"][0].begin().key(), "name");
}

TEST(TimingStore, CountsTotalsAndSortsByTotal) {
  TimingStore store;
  record_span_timing(store, "a", 10, std::nullopt);
  record_span_timing(store, "b", 30, "x");
  record_span_timing(store, "a", 25, std::nullopt);
  auto snap = snapshot_timings(store);
  ASSERT_EQ(snap.size(), 2u);
  // 10 + 25 = 35 beats b's 30, though b has the longest single occurrence: the order goes by
  // total.
  EXPECT_EQ(snap[0].name, "a");
  EXPECT_EQ(snap[0].count, 2u);
  EXPECT_EQ(snap[0].total, Nanos{35});
  EXPECT_TRUE(snap[0].slowest.empty());
  EXPECT_EQ(snap[1].slowest, (std::vector<std::pair<Nanos, std::string>>{{30, "x"}}));
}

TEST(TimingStore, TotalsSaturate) {
  TimingStore store;
  record_span_timing(store, "a", ~Nanos{0} - 5, std::nullopt);
  // Plain addition would wrap round to 4.
  record_span_timing(store, "a", 10, std::nullopt);
  EXPECT_EQ(snapshot_timings(store)[0].total, ~Nanos{0});
}

// The reports of the kept samples equal those of keeping every sample: the
// five longest, longest first, the earlier of equal durations first.
TEST(TimingStore, KeepsOnlyTheFiveSlowestYetReportsAsIfAllWereKept) {
  std::mt19937 rng(7);
  TimingStore store;
  std::vector<std::pair<Nanos, std::string>> all;
  for (int i = 0; i < 5000; ++i) {
    // 5000 draws over 40 values give about 125 of each, so the five places hinge on the tie rule.
    Nanos ns = rng() % 40;  // many ties
    std::string label = "file" + std::to_string(i);
    all.emplace_back(ns, label);
    record_span_timing(store, "parse", ns, label);
  }
  // Stable, so equal durations stay in recording order, which is the tie rule the store must
  // match.
  std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  all.resize(5);
  auto snap = snapshot_timings(store);
  ASSERT_EQ(snap.size(), 1u);
  EXPECT_EQ(snap[0].count, 5000u);
  EXPECT_EQ(snap[0].slowest, all);
}

TEST(TimingStore, TiesKeepTheEarlierSample) {
  TimingStore store;
  // l0 to l4 fill the five places, and l5 to l7, not being longer, are turned away; the 6 then
  // displaces l4, the latest of the shortest.
  for (int i = 0; i < 8; ++i) record_span_timing(store, "s", 5, "l" + std::to_string(i));
  record_span_timing(store, "s", 6, "late");
  auto snap = snapshot_timings(store);
  EXPECT_EQ(snap[0].slowest,
            (std::vector<std::pair<Nanos, std::string>>{{6, "late"}, {5, "l0"}, {5, "l1"}, {5, "l2"}, {5, "l3"}}));
}

TEST(LabelVisitor, PathBeforeIdStringsBeforeDebugRenderings) {
  struct Row {
    std::vector<std::pair<std::string, FieldValue>> fields;
    std::optional<std::string> label;
  };
  auto str = [](const char* s) { return FieldValue(std::string_view(s)); };
  auto dbg = [](const char* s) { return FieldValue::debug(s); };
  // Strings replace whatever is held, so the last one wins; debug renderings fill only an empty
  // place, so the first wins. One pair of quotes is removed and an escaped quote inside stays as
  // written. Numbers and booleans go the rendering way.
  std::vector<Row> rows = {
      {{}, std::nullopt},
      {{{"file", str("x")}}, std::nullopt},
      {{{"id", str("recipe")}, {"path", str("a.ts")}}, "a.ts"},
      {{{"id", str("recipe")}}, "recipe"},
      {{{"path", str("")}}, ""},
      {{{"path", dbg("\"q.ts\"")}}, "q.ts"},
      {{{"path", dbg("\"")}}, "\""},
      {{{"path", dbg("\"a\\\"b\"")}}, "a\\\"b"},
      {{{"path", dbg("\"d\"")}, {"path", str("s")}}, "s"},
      {{{"path", str("s")}, {"path", dbg("\"d\"")}}, "s"},
      {{{"path", str("one")}, {"path", str("two")}}, "two"},
      {{{"path", dbg("one")}, {"path", dbg("two")}}, "one"},
      {{{"path", FieldValue(42)}}, "42"},
      {{{"id", FieldValue(true)}}, "true"},
  };
  for (const Row& r : rows) {
    std::vector<Field> fields;
    for (const auto& [name, value] : r.fields) fields.push_back(Field{name, value});
    LabelVisitor v;
    for (const Field& f : fields) v.visit({f});
    EXPECT_EQ(v.label(), r.label) << (r.label ? *r.label : "(none)");
  }
}

// Outer and inner pass the info filter of timing_stack; quiet, at debug, does not.
constinit Callsite kOuter{CallsiteKind::Span, "outer", "css", Level::Info, "t.cc", 1};
constinit Callsite kInner{CallsiteKind::Span, "inner", "css", Level::Info, "t.cc", 2};
constinit Callsite kQuiet{CallsiteKind::Span, "quiet", "css", Level::Debug, "t.cc", 3};

LayeredSubscriber timing_stack(std::shared_ptr<TimingStore> store) {
  std::vector<std::unique_ptr<Layer>> layers;
  layers.push_back(std::make_unique<SpanTimingLayer>(std::move(store)));
  return LayeredSubscriber(std::move(EnvFilter::parse("info")).value(), std::move(layers));
}

TEST(SpanTimingLayer, MeasuresEnteredTimeOfSpansThatPassTheFilter) {
  auto store = std::make_shared<TimingStore>();
  LayeredSubscriber stack = timing_stack(store);
  {
    Span never = Span::open_in(stack, kInner, {{"path", "never.ts"}});  // created, never entered
    Span quiet = Span::open_in(stack, kQuiet, {});                      // filtered out
    quiet.enter();
    quiet.exit();
    Span outer = Span::open_in(stack, kOuter, {{"path", "o.ts"}, {"id", "x"}});
    outer.enter();
    {
      // 7 is no string, so the label comes from its rendering, "7".
      EnteredSpan inner(Span::open_in(stack, kInner, {{"id", 7}}));
      // sleep_for waits at least this long, which gives the lower bound checked below.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    outer.exit();
    outer.exit();  // a second exit without an entry adds nothing
    // The same span entered again counts as a second occurrence with the same label.
    outer.enter();
    outer.exit();
  }
  auto snap = snapshot_timings(*store);
  ASSERT_EQ(snap.size(), 2u);
  EXPECT_EQ(snap[0].name, "outer");
  EXPECT_EQ(snap[0].count, 2u);
  EXPECT_EQ(snap[1].name, "inner");
  EXPECT_EQ(snap[1].count, 1u);
  // Inner is entered and left within outer's first stay, and the steady clock does not run
  // backwards.
  EXPECT_GE(snap[0].total, snap[1].total);  // the parent includes the child
  EXPECT_GE(snap[1].total, Nanos{2'000'000});
  ASSERT_EQ(snap[0].slowest.size(), 2u);
  EXPECT_EQ(snap[0].slowest[0].second, "o.ts");
  EXPECT_EQ(snap[1].slowest, (std::vector<std::pair<Nanos, std::string>>{{snap[1].total, "7"}}));
}

}  // namespace
}  // namespace korvo::tracing
