// Reading a large configuration (about 5,000 tokens, plain and semantic, with
// themes, recipes, utilities and conditions) into UserConfig.
#include <string>

#include <benchmark/benchmark.h>

#include "lib/config/config_reader.h"
#include "lib/shared/json.h"

namespace {

using korvo::Json;

// Builds a configuration tree in memory and times three stages over it: reading it into the typed
// form, parsing its text and reading that, and parsing alone. The difference between the last two
// is roughly the share of reading. The tree is made by one function that all three call during
// setup, outside the timed loops. This counter is the state they share: the token helper raises
// it, the builder resets it, and the first benchmark reports it, 4,830 for the tree as written.
int g_token_count = 0;

// Wraps a value in the token shape and counts it. Tokens have to be made through here, or the
// reported count and rate would fall short of what the tree holds.
Json token(Json value) {
  ++g_token_count;
  return Json::object({{"value", std::move(value)}});
}

Json large_config() {
  // Each benchmark builds the tree again, and the library may call a benchmark more than once, so
  // without the reset a second build would report 9,660.
  g_token_count = 0;
  Json tokens = Json::object();
  Json colors = Json::object();
  for (int hue = 0; hue < 40; ++hue) {
    Json shades = Json::object();
    for (int shade = 1; shade <= 12; ++shade) {
      // Twelve shades per hue with keys 50 to 600. Hue 1, shade 2 becomes hue1.100 with the value
      // "#100979", the token that the semantic colours below refer to.
      korvo::json_push_member(shades, std::to_string(shade * 50),
                              token("#" + std::to_string(100000 + hue * 977 + shade)));
    }
    korvo::json_push_member(colors, "hue" + std::to_string(hue), std::move(shades));
  }
  tokens["colors"] = std::move(colors);
  Json spacing = Json::object();
  // Odd entries are JSON numbers and even ones strings, so both value types get read: 3 gives the
  // number 12, 4 gives "4px".
  for (int i = 0; i < 400; ++i)
    korvo::json_push_member(spacing, std::to_string(i), token(i % 2 ? Json(i * 4) : Json(std::to_string(i) + "px")));
  tokens["spacing"] = std::move(spacing);
  Json sizes = Json::object();
  for (int i = 0; i < 600; ++i) {
    Json entry = token(std::to_string(i) + "rem");
    // The description sits beside the value, so these tokens have a second member to read.
    entry["description"] = "size " + std::to_string(i);
    korvo::json_push_member(sizes, "s" + std::to_string(i), std::move(entry));
  }
  tokens["sizes"] = std::move(sizes);
  Json shadows = Json::object();
  for (int i = 0; i < 150; ++i) {
    // Each value lists two shadows in different shapes, the first as a positional array and the
    // second as an object with named fields.
    korvo::json_push_member(
        shadows, "sh" + std::to_string(i),
        token(Json::array(
            {Json::array({0, i, i * 2, 0, "rgb(0 0 0 / 0.1)"}),
             Json::object(
                 {{"offsetX", 0}, {"offsetY", 1}, {"blur", 2}, {"spread", 0}, {"color", "black"}, {"inset", true}})})));
  }
  tokens["shadows"] = std::move(shadows);
  Json fonts = Json::object();
  for (int i = 0; i < 50; ++i)
    korvo::json_push_member(fonts, "f" + std::to_string(i), token(Json::array({"Inter", "system-ui", "sans-serif"})));
  tokens["fonts"] = std::move(fonts);
  Json easings = Json::object();
  for (int i = 0; i < 50; ++i)
    korvo::json_push_member(easings, "e" + std::to_string(i), token(Json::array({0.4, 0, 0.2, 1})));
  tokens["easings"] = std::move(easings);
  Json borders = Json::object();
  for (int i = 0; i < 100; ++i) {
    korvo::json_push_member(borders, "b" + std::to_string(i),
                            token(Json::object({{"color", "#ccc"}, {"width", i}, {"style", "solid"}})));
  }
  tokens["borders"] = std::move(borders);
  Json custom = Json::object();
  for (int i = 0; i < 200; ++i)
    korvo::json_push_member(custom, "t" + std::to_string(i), token(std::to_string(i) + "ms"));
  tokens["transitions"] = std::move(custom);

  Json semantic = Json::object();
  Json scolors = Json::object();
  for (int i = 0; i < 1600; ++i) {
    // The conditions nest two deep, with _highContrast inside _dark, so reading a value has to
    // descend more than one level.
    korvo::json_push_member(
        scolors, "c" + std::to_string(i),
        token(Json::object(
            {{"base", "{colors.hue1.100}"}, {"_dark", Json::object({{"base", "#111"}, {"_highContrast", "#000"}})}})));
  }
  semantic["colors"] = std::move(scolors);
  Json sspacing = Json::object();
  for (int i = 0; i < 400; ++i)
    korvo::json_push_member(sspacing, "p" + std::to_string(i), token(Json::object({{"base", i}, {"_md", "2rem"}})));
  semantic["spacing"] = std::move(sspacing);

  Json themes = Json::object();
  // The two themes add 400 colours each, and these count as tokens too.
  for (int t = 0; t < 2; ++t) {
    Json tc = Json::object();
    for (int i = 0; i < 400; ++i)
      korvo::json_push_member(tc, "x" + std::to_string(i), token("#" + std::to_string(200000 + i)));
    themes["theme" + std::to_string(t)] = Json::object({{"tokens", Json::object({{"colors", std::move(tc)}})}});
  }

  Json recipes = Json::object();
  for (int r = 0; r < 40; ++r) {
    // Includes variants with empty styles and a compound variant that matches on a list of sizes,
    // so these less regular shapes are read as well.
    recipes["recipe" + std::to_string(r)] = Json::parse(R"({
      "className": "r", "base": {"display": "flex"},
      "variants": {"size": {"sm": {"p": "1"}, "md": {"p": "2"}, "lg": {"p": "3"}}, "tone": {"a": {}, "b": {}}},
      "defaultVariants": {"size": "md", "tone": "a"},
      "compoundVariants": [{"size": ["sm", "md"], "tone": "b", "css": {"color": "red"}}]})");
  }
  Json utilities = Json::object();
  for (int u = 0; u < 200; ++u) {
    // All 200 utilities share one property and one value category; the class name and the
    // shorthand tell them apart.
    utilities["u" + std::to_string(u)] = Json::object({{"className", "u" + std::to_string(u)},
                                                       {"property", "margin"},
                                                       {"values", "spacing"},
                                                       {"shorthand", Json::array({"m" + std::to_string(u)})}});
  }
  Json conditions = Json::object();
  // Gives selectors such as "&:is([data-c7])" for the condition c7.
  for (int c = 0; c < 60; ++c) conditions["c" + std::to_string(c)] = "&:is([data-c" + std::to_string(c) + "])";

  // The large subtrees are moved in, so the local variables must not be used after this point.
  Json theme = Json::object(
      {{"breakpoints", Json::object({{"sm", "640px"}, {"md", "768px"}, {"lg", "1024px"}, {"xl", "1280px"}})},
       {"containers", Json::object({{"sm", "384px"}, {"md", "512px"}})},
       {"containerNames", Json::array({"card", "sidebar"})},
       {"tokens", std::move(tokens)},
       {"semanticTokens", std::move(semantic)},
       {"recipes", std::move(recipes)}});
  return Json::object({{"theme", std::move(theme)},
                       {"themes", std::move(themes)},
                       {"utilities", std::move(utilities)},
                       {"conditions", std::move(conditions)},
                       {"include", Json::array({"src/**/*.tsx"})}});
}

void BM_ReadUserConfig(benchmark::State& state) {
  const Json config = large_config();
  for (auto _ : state) {
    // Reading consumes the value it is given, so each pass needs a fresh copy. The clock stops
    // while the copy is made, because copying a tree this size would otherwise count as reading.
    state.PauseTiming();
    Json copy = config;
    state.ResumeTiming();
    auto result = korvo::config::read_user_config(std::move(copy));
    if (!result.ok()) state.SkipWithError(result.error().message.c_str());
    benchmark::DoNotOptimize(result);
  }
  state.counters["tokens"] = g_token_count;
  // This flag multiplies the count by the iterations before dividing by the time, so the per-pass
  // token count is the right value to give.
  state.counters["tokens/s"] = benchmark::Counter(g_token_count, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadUserConfig)->Unit(benchmark::kMillisecond);

void BM_ParseAndReadUserConfig(benchmark::State& state) {
  // The text is written once, before the loop, so only parsing and reading are timed.
  const std::string text = large_config().dump();
  for (auto _ : state) {
    auto parsed = korvo::parse_json(text);
    // The parsed tree is moved on to the reader, which avoids a copy that would blur the
    // comparison with parsing alone.
    auto result = korvo::config::read_user_config(std::move(parsed).value());
    benchmark::DoNotOptimize(result);
  }
  state.counters["bytes"] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseAndReadUserConfig)->Unit(benchmark::kMillisecond);

void BM_ParseJsonOnly(benchmark::State& state) {
  const std::string text = large_config().dump();
  for (auto _ : state) {
    auto parsed = korvo::parse_json(text);
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseJsonOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
