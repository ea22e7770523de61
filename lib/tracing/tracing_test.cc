/*
 * Checks directive parsing and matching, field rendering, and the order of calls a subscriber
 * receives over a span's life. A recording subscriber turns each call into a text line, and tests
 * compare the whole log. Most span tests pass that subscriber directly and leave the process-wide
 * default alone; the one that installs a default does so in a child process.
 */
#include "lib/tracing/tracing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvo::tracing {
namespace {

using ::testing::ElementsAre;

TEST(EnvFilter, ParsesDirectivesAndRejectsInvalidOnes) {
  struct Row {
    const char* text;
    bool ok;
  };
  // Empty pieces, and even empty text, are accepted. The failures cover an empty target, an
  // unknown or empty level, characters not allowed in a target, and a bad piece after a good one.
  for (const Row& r : std::vector<Row>{{"info", true},
                                       {"trace", true},
                                       {"off", true},
                                       {"INFO", true},
                                       {"extract", true},
                                       {"extract=debug", true},
                                       {"korvocss_extractor::scan=warn,css=error", true},
                                       {",info,,", true},
                                       {" info , css=trace ", true},
                                       {"", true},
                                       {"=info", false},
                                       {"css=loud", false},
                                       {"css=", false},
                                       {"a b", false},
                                       {"css[span]=info", false},
                                       {"info,=x", false}}) {
    EXPECT_EQ(EnvFilter::parse(r.text).ok(), r.ok) << r.text;
  }
}

TEST(EnvFilter, MostSpecificTargetDecides) {
  // Sorted by target length this becomes css_inner, extract, css, then the bare "warn". So
  // "css_inner" meets its own "off" before the shorter "css" prefix could enable it, and "config"
  // falls through to "warn".
  auto filter = EnvFilter::parse("warn,css=debug,css_inner=off,extract");
  ASSERT_TRUE(filter.ok());
  EXPECT_TRUE(filter->enabled("config", Level::Warn));
  EXPECT_FALSE(filter->enabled("config", Level::Info));
  EXPECT_TRUE(filter->enabled("css", Level::Debug));
  EXPECT_FALSE(filter->enabled("css", Level::Trace));
  EXPECT_FALSE(filter->enabled("css_inner", Level::Error));
  EXPECT_TRUE(filter->enabled("extract", Level::Trace));
}

TEST(EnvFilter, LevelsAndOff) {
  auto info = EnvFilter::parse("info");
  EXPECT_TRUE(info->enabled("any", Level::Error));
  EXPECT_TRUE(info->enabled("any", Level::Info));
  EXPECT_FALSE(info->enabled("any", Level::Debug));
  auto trace = EnvFilter::parse("trace");
  EXPECT_TRUE(trace->enabled("any", Level::Trace));
  auto off = EnvFilter::parse("off");
  EXPECT_FALSE(off->enabled("any", Level::Error));
  // Only target directives: other targets are off.
  auto only = EnvFilter::parse("css=info");
  EXPECT_FALSE(only->enabled("config", Level::Error));
  // Of two directives for one target the later wins.
  auto twice = EnvFilter::parse("css=info,css=off");
  EXPECT_FALSE(twice->enabled("css", Level::Error));
}

TEST(EnvFilter, AnInvalidDirectiveMakesTheWholeFilterInfo) {
  // The first piece parses, but the second fails the whole text, so the fallback holds a single
  // directive with an empty target.
  EnvFilter f = EnvFilter::parse_or_info("trace,css=nonsense");
  ASSERT_EQ(f.directives().size(), 1u);
  EXPECT_EQ(f.directives()[0].target, "");
  EXPECT_TRUE(f.enabled("css", Level::Info));
  EXPECT_FALSE(f.enabled("css", Level::Debug));  // the valid "trace" was dropped too
}

TEST(FieldValue, DebugRendering) {
  EXPECT_EQ(FieldValue("a\"b").render_debug(), "\"a\\\"b\"");
  EXPECT_EQ(FieldValue(-3).render_debug(), "-3");
  // The largest 64-bit unsigned value shows that unsigned fields keep their own kind; through a
  // signed one it would print as -1.
  EXPECT_EQ(FieldValue(uint64_t{18446744073709551615u}).render_debug(), "18446744073709551615");
  EXPECT_EQ(FieldValue(true).render_debug(), "true");
  EXPECT_EQ(FieldValue(0.5).render_debug(), "0.5");
  EXPECT_EQ(FieldValue::debug("Some(1)").render_debug(), "Some(1)");
}

// Records what a subscriber is told, in order.
class Recorder : public Subscriber {
 public:
  explicit Recorder(std::string allowed_target) : allowed_(std::move(allowed_target)) {}
  // Matches the whole target and ignores the level, unlike EnvFilter, which matches prefixes.
  bool enabled(const Callsite& site) const override { return site.target() == allowed_; }
  void new_span(SpanRecord& span, Fields fields) override {
    span.id = ++ids_;
    std::string line = "new " + std::string(span.site->name());
    // Field texts are only borrowed for this call, so they are rendered into the line right away.
    for (const Field& f : fields) line += " " + std::string(f.name) + "=" + f.value.render_debug();
    log.push_back(line);
  }
  void enter(SpanRecord& span) override { log.push_back("enter " + std::to_string(span.id)); }
  void exit(SpanRecord& span) override { log.push_back("exit " + std::to_string(span.id)); }
  void close(SpanRecord& span) override { log.push_back("close " + std::to_string(span.id)); }
  void event(const Callsite& site, Fields) override { log.push_back("event " + std::string(site.name())); }
  std::vector<std::string> log;

 private:
  std::string allowed_;
  uint64_t ids_ = 0;
};

// These sites go only to open_in, which asks the given subscriber and never reads the cached
// interest, so they do not join the registry.
constinit Callsite kParse{CallsiteKind::Span, "parse", "extract", Level::Info, "f.cc", 1};
constinit Callsite kOther{CallsiteKind::Span, "other", "css", Level::Info, "f.cc", 2};

TEST(Span, LifecycleOnAGivenSubscriber) {
  Recorder r("extract");
  {
    Span span = Span::open_in(r, kParse, {{"path", "a.ts"}, {"byte_count", 12}});
    ASSERT_TRUE(span.active());
    span.enter();
    span.exit();
    span.enter();
    span.exit();
    // The move hands over the record, so only the new object closes it: the log ends with a single
    // "close 1" although two spans are destroyed.
    Span moved = std::move(span);
    EXPECT_FALSE(span.active());  // NOLINT: checking the moved-from state on purpose
  }
  EXPECT_THAT(
      r.log, ElementsAre("new parse path=\"a.ts\" byte_count=12", "enter 1", "exit 1", "enter 1", "exit 1", "close 1"));
}

TEST(Span, UnwantedSpansReachNothing) {
  Recorder r("extract");
  {
    Span span = Span::open_in(r, kOther, {{"path", "a.ts"}});
    EXPECT_FALSE(span.active());
    span.enter();
    span.exit();
    // Wrapping an inactive span leaves a null record, so neither the constructor nor the
    // destructor calls a subscriber.
    EnteredSpan entered{Span()};
    EXPECT_FALSE(entered.active());
  }
  EXPECT_TRUE(r.log.empty());
}

TEST(Span, EnteredSpanEntersAndExitsItsScope) {
  Recorder r("extract");
  {
    // The temporary gives up its record to the entered span, so its own destruction adds no early
    // "close 1" to the log.
    EnteredSpan s(Span::open_in(r, kParse, {}));
    EXPECT_TRUE(s.active());
  }
  EXPECT_THAT(r.log, ElementsAre("new parse", "enter 1", "exit 1", "close 1"));
}

// The process-wide default can be set once; run in a child so that other tests
// keep a process without one.
TEST(GlobalDefault, CallSitesFollowTheDefaultOnceItIsSet) {
  auto body = [] {
    auto recorder = std::make_shared<Recorder>("extract");
    auto run = [](int n) {
      // The macros declare static sites inside this lambda, so every pass and both calls of run
      // share the same three sites and their cached answers.
      for (int i = 0; i < n; ++i) {
        KORVO_SPAN(span, Level::Info, "extract", "scan", {"id", i});
        KORVO_SPAN(skipped, Level::Info, "css", "write");
        KORVO_EVENT(Level::Info, "extract", "found");
      }
    };
    run(1);  // no default yet: call sites answer no, and are remembered
    // Each failure has its own exit code, so the child's status tells which step went wrong.
    if (!recorder->log.empty()) std::exit(1);
    if (!set_global_default(recorder)) std::exit(2);
    // A second default must be refused; were it accepted, the "css" recorder would take over and
    // the expected log would stay empty.
    if (set_global_default(std::make_shared<Recorder>("css"))) std::exit(3);
    // The sites cached a "no" in the first run, so lines appear here only if setting the default
    // refreshed those answers.
    run(2);
    // Ids come from the recorder and start at 1, while the field holds the loop index from 0. The
    // event falls between enter and exit because the span ends with the loop body, and the "css"
    // span leaves no line.
    std::vector<std::string> want = {"new scan id=0", "enter 1", "event found", "exit 1", "close 1",
                                     "new scan id=1", "enter 2", "event found", "exit 2", "close 2"};
    std::exit(recorder->log == want ? 0 : 4);
  };
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvo::tracing
