/*
 * Runs the trace writer against real files in a temporary folder and reads the JSON back. The main
 * test drives it through a subscriber with spans on two threads, while the others call the writer
 * directly to cover an empty trace, sends after finishing and paths that cannot be opened. Files
 * are read only after the writer has finished, because until then the closing bracket may be
 * missing.
 */
#include "lib/tracing/chrome.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

namespace korvo::tracing {
namespace {

namespace stdfs = std::filesystem;
using Json = nlohmann::ordered_json;

class ChromeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the XXXXXX in place, so tmpl holds the real folder name afterwards and each
    // test gets its own.
    std::string tmpl = (stdfs::temp_directory_path() / "korvo-chrome-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // The error code overload keeps a failed cleanup from throwing.
    std::error_code ec;
    stdfs::remove_all(dir_, ec);
  }
  std::string read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  stdfs::path dir_;
};

// These have static lifetime because the writer keeps their addresses in its queue. Name and
// target differ in kEncode, so the two cannot be swapped unnoticed.
constinit Callsite kExtract{CallsiteKind::Span, "extract", "extract", Level::Info, "lib/x.cc", 10};
constinit Callsite kEncode{CallsiteKind::Span, "encode_style", "encode", Level::Info, "lib/y.cc", 20};
constinit Callsite kFound{CallsiteKind::Event, "found a call", "extract", Level::Info, "lib/x.cc", 30};

// The "trace" filter lets the Info level spans and events through to the layer.
LayeredSubscriber chrome_stack(std::shared_ptr<ChromeWriter> writer) {
  std::vector<std::unique_ptr<Layer>> layers;
  layers.push_back(std::make_unique<ChromeLayer>(std::move(writer)));
  return LayeredSubscriber(std::move(EnvFilter::parse("trace")).value(), std::move(layers));
}

TEST_F(ChromeTest, WritesATraceThatReadsBackAsChromeEvents) {
  // Neither folder exists yet, so this also checks that missing parents are created.
  std::string path = (dir_ / "nested" / "deeper" / "trace.json").string();
  auto writer = ChromeWriter::create(path);
  ASSERT_TRUE(writer.ok()) << writer.error().message;
  {
    LayeredSubscriber stack = chrome_stack(*writer);
    auto work = [&](const char* file) {
      EnteredSpan outer(Span::open_in(stack, kExtract, {{"path", file}, {"byte_count", 42}, {"ok", true}}));
      // \xFF is never valid UTF-8; the reader below expects it replaced by U+FFFD, which is EF BF
      // BD in bytes.
      EnteredSpan inner(Span::open_in(stack, kEncode, {{"id", "a\xFF"}, {"ratio", 0.5}}));
      stack.event(kFound, {{"count", uint64_t{3}}});
    };
    work("a.ts");
    std::thread other(work, "b.ts");
    // Joined before the finish, as events sent later would be dropped.
    other.join();
    (*writer)->flush();
    (*writer)->finish();
    (*writer)->finish();  // a second finish does nothing
  }
  std::string text = read(path);
  Json events = Json::parse(text);  // throws, failing the test, on malformed JSON
  ASSERT_TRUE(events.is_array());

  std::map<uint64_t, std::vector<std::string>> per_thread;
  std::map<uint64_t, double> last_ts;
  int metadata = 0;
  for (const Json& e : events) {
    for (const char* key : {"ph", "pid", "tid", "name"}) ASSERT_TRUE(e.contains(key)) << e.dump();
    // Metadata events carry no timestamp, so they are counted and skipped before the checks on ts.
    if (e["ph"] == "M") {
      ++metadata;
      EXPECT_EQ(e["name"], "thread_name");
      continue;
    }
    ASSERT_TRUE(e.contains("ts"));
    uint64_t tid = e["tid"];
    double ts = e["ts"];
    // Time must not run backwards within a thread. The map starts each thread at 0, the earliest
    // possible stamp.
    EXPECT_GE(ts, last_ts[tid]);
    last_ts[tid] = ts;
    per_thread[tid].push_back(e["ph"].get<std::string>() + " " + e["name"].get<std::string>());
    if (e["ph"] == "B" && e["name"] == "extract") {
      EXPECT_EQ(e["cat"], "extract");
      EXPECT_EQ(e["args"]["byte_count"], 42);
      EXPECT_EQ(e["args"]["ok"], true);
      EXPECT_EQ(e["args"][".file"], "lib/x.cc");
      EXPECT_EQ(e["args"][".line"], 10);
    }
    if (e["ph"] == "B" && e["name"] == "encode_style") {
      EXPECT_EQ(e["args"]["id"], "a\xEF\xBF\xBD");
      EXPECT_EQ(e["args"]["ratio"], 0.5);
    }
    if (e["ph"] == "i") {
      EXPECT_EQ(e["s"], "t");
      EXPECT_EQ(e["args"]["count"], 3);
    }
  }
  // One naming event per thread, although each thread sends five events.
  EXPECT_EQ(metadata, 2);
  ASSERT_EQ(per_thread.size(), 2u);
  for (const auto& [tid, seq] : per_thread) {
    // inner is destroyed before outer, so encode_style must end before extract does.
    EXPECT_THAT(seq,
                ::testing::ElementsAre("B extract", "B encode_style", "i found a call", "E encode_style", "E extract"));
  }
}

TEST_F(ChromeTest, EmptyTraceIsAnEmptyArray) {
  std::string path = (dir_ / "t.json").string();
  {
    auto writer = ChromeWriter::create(path);
    ASSERT_TRUE(writer.ok());
  }  // dropping the writer finishes it
  // The destructor has joined the writer thread by now, so the brackets are complete and the file
  // is closed.
  EXPECT_EQ(Json::parse(read(path)), Json::array());
}

TEST_F(ChromeTest, EventsAfterFinishAreDropped) {
  std::string path = (dir_ / "t.json").string();
  auto writer = ChromeWriter::create(path);
  ASSERT_TRUE(writer.ok());
  (*writer)->finish();
  (*writer)->send(ChromeWriter::Phase::Begin, kExtract, nullptr);
  (*writer)->flush();
  EXPECT_EQ(Json::parse(read(path)), Json::array());
}

TEST_F(ChromeTest, FileThatCannotBeCreatedIsAnError) {
  std::ofstream(dir_ / "file") << "x";
  // Three ways to fail: a parent that is a regular file, an empty path, and a path that names an
  // existing folder.
  for (std::string path : {(dir_ / "file" / "trace.json").string(), std::string(), dir_.string()}) {
    auto writer = ChromeWriter::create(path);
    ASSERT_FALSE(writer.ok()) << path;
    EXPECT_THAT(writer.error().message, ::testing::HasSubstr("cannot create the trace file"));
  }
}

}  // namespace
}  // namespace korvo::tracing
