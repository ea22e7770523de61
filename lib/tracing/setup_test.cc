/*
 * Checks how tracing is switched on, reported and shut down. Most tests drive a TracingState
 * through hooks that use the fixture's own members, so the real environment, process default and
 * stderr stay out of it. A test fills env_ or passes options, lets the state build a stack, runs
 * spans directly on the stack the default hook captured, then checks the report, the trace file or
 * the captured text. Order matters within a test, because an install outcome is kept and a report
 * can be taken once. The last test uses the real process state in a child.
 */
#include "lib/tracing/setup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

namespace korvo::tracing {
namespace {

namespace stdfs = std::filesystem;
using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

TEST(TraceSettings, ParsedFromTheThreeTexts) {
  using O = std::optional<std::string>;
  struct Row {
    O filter, output, file;
    std::optional<TraceSettings> want;
  };
  // The filter is kept as given, spaces included, while the output name must match exactly: a
  // capital or a leading space makes it unknown and tracing stays off. A file given with fmt is
  // dropped, and chrome-json without one gets the default path.
  std::vector<Row> rows = {
      {std::nullopt, "fmt", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},
      {" \t\u3000", std::nullopt, std::nullopt, std::nullopt},  // Unicode white space only
      {"info", std::nullopt, "ignored.json", TraceSettings{TraceOutput::Fmt, std::nullopt, "info"}},
      {" info ", "stderr", std::nullopt, TraceSettings{TraceOutput::Fmt, std::nullopt, " info "}},
      {"info", "chrome-json", std::nullopt, TraceSettings{TraceOutput::ChromeJson, ".korvo/trace.json", "info"}},
      {"info", "profile", "", TraceSettings{TraceOutput::Profile, "", "info"}},
      {"info", "profile", "t.json", TraceSettings{TraceOutput::Profile, "t.json", "info"}},
      {"info", "Chrome-JSON", std::nullopt, std::nullopt},
      {"info", " fmt", std::nullopt, std::nullopt},
      {"info", "", std::nullopt, std::nullopt},
      {"info", "json", std::nullopt, std::nullopt},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(parse_trace_settings(r.filter, r.output, r.file), r.want)
        << (r.filter ? *r.filter : "-") << " / " << (r.output ? *r.output : "-");
  }
}

// The three sites share the text after the name, which directives such as extract=debug match
// against, and differ in level, so the sites that count show where a filter cuts.
constinit Callsite kInfo{CallsiteKind::Span, "extract", "extract", Level::Info, "s.cc", 1};
constinit Callsite kDebug{CallsiteKind::Span, "lex", "extract", Level::Debug, "s.cc", 2};
constinit Callsite kTrace{CallsiteKind::Span, "token", "extract", Level::Trace, "s.cc", 3};

// A TracingState whose environment, default and stderr are stand-ins.
class SetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (stdfs::temp_directory_path() / "korvo-setup-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer it is given, so dir_ can be taken from tmpl only
    // after this call.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // The current folder belongs to the whole process, so it is put back for later tests, and
    // before the folder it may point at is removed.
    if (!old_cwd_.empty()) stdfs::current_path(old_cwd_);
    std::error_code ec;
    stdfs::remove_all(dir_, ec);
  }
  TracingState& state() {
    // Built at first use and kept until a test resets state_; the next call then makes one that
    // remembers nothing. The hooks look at the fixture's members when called, so later changes to
    // env_ reach later reads.
    if (!state_) {
      state_ =
          std::make_unique<TracingState>(TracingState::Hooks{[this](const char* name) -> std::optional<std::string> {
                                                               auto it = env_.find(name);
                                                               if (it == env_.end()) return std::nullopt;
                                                               return it->second;
                                                             },
                                                             [this](std::shared_ptr<Subscriber> s) {
                                                               // Counted before the refusal, so installs_ holds
                                                               // attempts, and zero means the state never came as
                                                               // far as setting a default.
                                                               ++installs_;
                                                               if (taken_) return false;
                                                               installed_ = std::move(s);
                                                               return true;
                                                             },
                                                             [this](std::string_view text) { stderr_ += text; }});
    }
    return *state_;
  }
  // Runs one entered span of the given call site on the installed stack.
  void span(const Callsite& site, const char* path) {
    ASSERT_NE(installed_, nullptr);
    EnteredSpan s(Span::open_in(*installed_, site, {{"path", path}}));
  }
  void chdir_to_temp() {
    old_cwd_ = stdfs::current_path();
    stdfs::current_path(dir_);
  }
  std::string read(const stdfs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  stdfs::path dir_, old_cwd_;
  std::map<std::string, std::string> env_;
  std::unique_ptr<TracingState> state_;
  std::shared_ptr<Subscriber> installed_;
  bool taken_ = false;  // another default holds the process already
  int installs_ = 0;
  std::string stderr_;
};

TEST_F(SetupTest, BlankOrMissingFilterLeavesTracingOffAndUndecided) {
  for (const char* value : {"", "   "}) {
    env_["KORVO_TRACE"] = value;
    // The environment is remembered once per state, so each value needs a new one; otherwise the
    // second round would test the first value again.
    state_.reset();
    state().ensure_tracing_from_env();
    EXPECT_EQ(installs_, 0);
    EXPECT_FALSE(state().start_tracing(std::nullopt));
  }
  env_.clear();
  state_.reset();
  state().ensure_tracing_from_env();
  EXPECT_FALSE(state().start_tracing(std::nullopt));
  // Still undecided: options can install.
  EXPECT_TRUE(state().start_tracing(TraceOptions{}));
  EXPECT_EQ(installs_, 1);
}

TEST_F(SetupTest, FilterOffInstallsAndReportsNoSpans) {
  // "off" is not blank, so a stack and its store are installed though no span passes. That gives
  // the first shutdown an empty summary to print; the second finds the store taken.
  env_["KORVO_TRACE"] = "off";
  state().ensure_tracing_from_env();
  EXPECT_EQ(installs_, 1);
  span(kInfo, "a.ts");
  EXPECT_TRUE(state().shutdown_tracing());
  EXPECT_THAT(stderr_, HasSubstr("no spans recorded"));
  EXPECT_FALSE(state().shutdown_tracing());
}

TEST_F(SetupTest, FmtMeasuresSpansThatPassTheFilter) {
  env_["KORVO_TRACE"] = "extract=debug";
  env_["KORVO_TRACE_FILE"] = (dir_ / "never.json").string();  // ignored by fmt
  state().ensure_tracing_from_env();
  span(kInfo, "a.ts");
  span(kDebug, "b.ts");
  span(kTrace, "c.ts");
  auto json = state().take_timings_json();
  ASSERT_TRUE(json.has_value());
  Json report = Json::parse(*json);
  EXPECT_EQ(report["totalSpans"], 2);
  EXPECT_FALSE(stdfs::exists(dir_ / "never.json"));
  EXPECT_FALSE(state().take_timings_json().has_value());
  EXPECT_FALSE(state().shutdown_tracing());  // the store is gone with the first report
}

TEST_F(SetupTest, InvalidDirectiveMakesTheFilterInfo) {
  // "verbose" is no level, and one bad piece discards the whole text: had the valid "trace" been
  // kept, the debug and trace sites would be enabled below.
  env_["KORVO_TRACE"] = ",trace,,extract=verbose,";
  state().ensure_tracing_from_env();
  ASSERT_NE(installed_, nullptr);
  EXPECT_TRUE(installed_->enabled(kInfo));
  EXPECT_FALSE(installed_->enabled(kDebug));
  EXPECT_FALSE(installed_->enabled(kTrace));
  EXPECT_TRUE(stderr_.empty());  // nothing is reported
}

TEST_F(SetupTest, EmptyPiecesAreSkipped) {
  env_["KORVO_TRACE"] = ",extract=trace,,";
  state().ensure_tracing_from_env();
  ASSERT_NE(installed_, nullptr);
  EXPECT_TRUE(installed_->enabled(kTrace));
}

TEST_F(SetupTest, StartTracingWithEmptyOptionsTracesEverything) {
  EXPECT_TRUE(state().start_tracing(TraceOptions{}));
  EXPECT_TRUE(installed_->enabled(kTrace));
  span(kTrace, "x");
  EXPECT_TRUE(state().shutdown_tracing());
  EXPECT_THAT(stderr_, HasSubstr("total spans: 1\n"));
  EXPECT_THAT(stderr_, HasSubstr("token"));
}

TEST_F(SetupTest, BlankFilterOptionLeavesTheEnvironmentItsChance) {
  EXPECT_FALSE(state().start_tracing(TraceOptions{"  ", std::nullopt, std::nullopt}));
  EXPECT_FALSE(state().start_tracing(TraceOptions{"info", "bogus", std::nullopt}));
  env_["KORVO_TRACE"] = "info";
  state().ensure_tracing_from_env();
  EXPECT_EQ(installs_, 1);
}

TEST_F(SetupTest, FirstInstallDecidesForTheProcess) {
  EXPECT_TRUE(state().start_tracing(TraceOptions{"info", std::nullopt, std::nullopt}));
  std::string file = (dir_ / "later.json").string();
  // True is the remembered outcome of the first install, not a sign that these settings were
  // taken: no trace file appears and the default hook is not called again.
  EXPECT_TRUE(state().start_tracing(TraceOptions{"trace", "chrome-json", file}));
  EXPECT_FALSE(stdfs::exists(file));
  env_["KORVO_TRACE"] = "trace";
  state().ensure_tracing_from_env();
  EXPECT_EQ(installs_, 1);
}

TEST_F(SetupTest, EnvironmentIsReadOnceByEntryPointsButAfreshByStartTracing) {
  state().ensure_tracing_from_env();  // unset: off, remembered
  env_["KORVO_TRACE"] = "info";
  // The first call fixed the answer for entry points, so the new variable is not seen here.
  // start_tracing does see it, and can install because nothing was decided yet.
  state().ensure_tracing_from_env();
  EXPECT_EQ(installs_, 0);
  EXPECT_TRUE(state().start_tracing(std::nullopt));
  EXPECT_EQ(installs_, 1);
}

TEST_F(SetupTest, FlushWithTracingOffDoesNothing) {
  state().flush_tracing();
  EXPECT_FALSE(state().shutdown_tracing());
  EXPECT_FALSE(state().take_timings_json().has_value());
}

TEST_F(SetupTest, ChromeJsonWritesTheDefaultFileUnderTheCurrentFolder) {
  // The default trace file is a relative path, so the test must stand in its own folder before the
  // install creates the file.
  chdir_to_temp();
  env_["KORVO_TRACE"] = "info";
  env_["KORVO_TRACE_OUTPUT"] = "chrome-json";
  state().ensure_tracing_from_env();
  ASSERT_TRUE(stdfs::exists(dir_ / ".korvo" / "trace.json"));
  span(kInfo, "a.ts");
  state().flush_tracing();
  EXPECT_FALSE(state().take_timings_json().has_value());  // no timing store with chrome-json
  EXPECT_TRUE(state().shutdown_tracing());
  EXPECT_FALSE(state().shutdown_tracing());
  EXPECT_TRUE(stderr_.empty());
  Json events = Json::parse(read(dir_ / ".korvo" / "trace.json"));
  std::vector<std::string> phases;
  for (const Json& e : events) {
    // Metadata events are not spans. The end event carries no path, so its entry is "E " with the
    // space left over.
    if (e["ph"] == "M") continue;
    std::string path = e.contains("args") ? e["args"].value("path", "") : "";
    phases.push_back(e["ph"].get<std::string>() + " " + path);
  }
  EXPECT_THAT(phases, ::testing::ElementsAre("B a.ts", "E "));
}

TEST_F(SetupTest, ProfilePrintsTheSummaryThenFinishesTheFile) {
  std::string file = (dir_ / "p.json").string();
  EXPECT_TRUE(state().start_tracing(TraceOptions{"info", "profile", file}));
  span(kInfo, "a.ts");
  // With profile, one shutdown does one step: the first takes the timing store and prints the
  // summary, the second finishes the file, the third finds nothing. The span between the first two
  // is therefore still written.
  EXPECT_TRUE(state().shutdown_tracing());
  EXPECT_THAT(stderr_, HasSubstr("extract"));
  span(kInfo, "b.ts");  // the file is still open
  state().flush_tracing();
  // Flushing pushes events out but does not complete the JSON, so the parse throws until the file
  // is finished.
  EXPECT_ANY_THROW(Json::parse(read(file)));  // not complete yet
  EXPECT_TRUE(state().shutdown_tracing());
  EXPECT_FALSE(state().shutdown_tracing());
  Json events = Json::parse(read(file));
  int begins = 0;
  for (const Json& e : events) begins += e["ph"] == "B";
  EXPECT_EQ(begins, 2);
}

TEST_F(SetupTest, TraceFileThatCannotBeCreatedFailsTheInstall) {
  std::ofstream(dir_ / "blocker") << "x";
  std::string file = (dir_ / "blocker" / "trace.json").string();
  EXPECT_FALSE(state().start_tracing(TraceOptions{"info", "chrome-json", file}));
  EXPECT_EQ(installs_, 0);                                                                // no stack without its file
  EXPECT_FALSE(state().start_tracing(TraceOptions{"info", std::nullopt, std::nullopt}));  // decided
  EXPECT_FALSE(state().shutdown_tracing());
  EXPECT_FALSE(state().start_tracing(TraceOptions{"info", "profile", ""}));
}

TEST_F(SetupTest, ADefaultSetElsewhereFailsTheInstallAndClosesTheFile) {
  taken_ = true;
  std::string file = (dir_ / "t.json").string();
  EXPECT_FALSE(state().start_tracing(TraceOptions{"info", "profile", file}));
  // The file was created before the default was refused, and it is still completed, to an empty
  // array. Neither the store nor the writer was handed over, so the calls below find nothing.
  EXPECT_EQ(Json::parse(read(file)), Json::array());
  EXPECT_FALSE(state().shutdown_tracing());
  EXPECT_FALSE(state().take_timings_json().has_value());
}

TEST_F(SetupTest, ShutdownAfterTakingTheTimingsFindsNothing) {
  EXPECT_TRUE(state().start_tracing(TraceOptions{}));
  // Taking the report empties the slot that shutdown also reads, so no summary is printed for the
  // same spans.
  EXPECT_TRUE(state().take_timings_json().has_value());
  EXPECT_FALSE(state().shutdown_tracing());
  EXPECT_TRUE(stderr_.empty());
}

// The process's own state with the real environment and default; run in a
// child because the process-wide default can be set only once.
TEST(ProcessTracing, MacrosReachTheInstalledStack) {
  // Each failing check exits with its own code, so a broken run tells which one stopped it.
  auto body = [] {
    ::unsetenv("KORVO_TRACE");
    ensure_tracing_from_env();
    flush_tracing();
    if (take_timings_json().has_value()) std::exit(1);
    if (!start_tracing(TraceOptions{"extract=info", std::nullopt, std::nullopt})) std::exit(2);
    for (int i = 0; i < 3; ++i) {
      KORVO_SPAN(s, Level::Info, "extract", "extract_file", {"path", "f" + std::to_string(i)});
      KORVO_SPAN(q, Level::Debug, "extract", "lex");
    }
    auto json = take_timings_json();
    if (!json) std::exit(3);
    Json report = Json::parse(*json);
    // Each turn opens an info and a debug span, and extract=info passes just the first, hence 3 of
    // 6.
    if (report["totalSpans"] != 3 || report["spans"][0]["name"] != "extract_file") std::exit(4);
    std::exit(shutdown_tracing() ? 5 : 0);
  };
  EXPECT_EXIT(body(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvo::tracing
