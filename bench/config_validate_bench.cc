// Validating a configuration of 5,000 tokens (plain and semantic, with
// references), writing its typed form back to JSON, and the whole road of
// validation, reading and writing back.
#include <string>

#include <benchmark/benchmark.h>

#include "lib/config/config_reader.h"
#include "lib/config/serialize.h"
#include "lib/config/validate.h"
#include "lib/shared/json.h"

namespace {

using korvo::Json;
using korvo::json_push_member;

// Builds a valid configuration in memory and times validation, writing the typed form back, and
// the full chain of both with reading between them. The three size constants drive the token loops
// and also the references, which are computed from the same numbers so that each one lands on an
// existing token. Each benchmark builds its own tree before its loop. The first two work on input
// they leave unchanged, while the chain alters and consumes its input and so copies it on every
// pass.
constexpr int kPlainGroups = 50;
constexpr int kPerGroup = 60;    // 3,000 plain tokens
constexpr int kSemantic = 2000;  // each referring to a plain token

Json entry(Json value) { return Json::object({{"value", std::move(value)}}); }

Json config_with_5000_tokens() {
  Json colors = Json::object();
  for (int g = 0; g < kPlainGroups; ++g) {
    Json group = Json::object();
    for (int i = 0; i < kPerGroup; ++i) {
      // Numbering runs on across groups so that values stay distinct: group 2, entry 5 gives
      // 100000 + 120 + 5, so "#100125".
      Json e = entry("#" + std::to_string(100000 + g * kPerGroup + i));
      // Six of the 60 tokens in a group carry a description, so entries with and without one are
      // mixed.
      if (i % 10 == 0) e["description"] = "shade " + std::to_string(i);
      json_push_member(group, std::to_string(i * 10), std::move(e));
    }
    json_push_member(colors, "c" + std::to_string(g), std::move(group));
  }
  Json semantic = Json::object();
  for (int i = 0; i < kSemantic; ++i) {
    // The remainder is taken first and then multiplied by 10, to match the keys written above. For
    // i = 75 this gives c25 and 15 * 10, so {colors.c25.150}. The pairs repeat after 300 entries,
    // so the 2,000 semantic tokens point at 300 plain ones.
    const std::string ref =
        "{colors.c" + std::to_string(i % kPlainGroups) + "." + std::to_string(i % kPerGroup * 10) + "}";
    json_push_member(semantic, "s" + std::to_string(i),
                     entry(Json::object({{"base", ref}, {"_dark", Json::object({{"base", "#111"}, {"_hc", ref}})}})));
  }
  Json spacing = Json::object();
  for (int i = 0; i < 40; ++i) json_push_member(spacing, std::to_string(i), entry(i * 4));

  Json recipes = Json::object();
  for (int r = 0; r < 30; ++r) {
    // The "on" variant uses "true" and "false" as keys, while the default and the compound variant
    // select it with JSON booleans.
    recipes["r" + std::to_string(r)] = Json::parse(R"({"base": {"display": "flex"},
      "variants": {"size": {"sm": {"p": "1"}, "lg": {"p": "3"}}, "on": {"true": {}, "false": {}}},
      "defaultVariants": {"size": "sm", "on": false},
      "compoundVariants": [{"size": ["sm", "lg"], "on": true, "css": {"color": "red"}}]})");
  }
  Json utilities = Json::object();
  for (int u = 0; u < 100; ++u) {
    // The inline values mix a number with a string, so both have to be accepted.
    utilities["u" + std::to_string(u)] =
        Json::object({{"property", "margin"}, {"values", Json::object({{"sm", 1}, {"md", "2px"}})}});
  }
  Json conditions = Json::object();
  for (int c = 0; c < 40; ++c) conditions["k" + std::to_string(c)] = "&:is(.k" + std::to_string(c) + ")";
  Json theme = Json::object({{"breakpoints", Json::object({{"sm", "640px"}, {"md", "768px"}, {"lg", "1024px"}})},
                             {"containers", Json::object({{"sm", "384px"}, {"md", "512px"}, {"lg", "768px"}})},
                             {"containerNames", Json::array({"card", "sidebar"})},
                             {"tokens", Json::object({{"colors", std::move(colors)}, {"spacing", std::move(spacing)}})},
                             {"semanticTokens", Json::object({{"colors", std::move(semantic)}})},
                             {"recipes", std::move(recipes)}});
  return Json::object({{"theme", std::move(theme)},
                       {"conditions", std::move(conditions)},
                       {"utilities", std::move(utilities)},
                       {"themes", Json::object({{"dark", Json::object()}})}});
}

void BM_ValidateConfigValue(benchmark::State& state) {
  const Json config = config_with_5000_tokens();
  for (auto _ : state) {
    auto diagnostics = korvo::config::validate_config_value(config);
    // The tree is meant to be valid. A diagnostic here means the benchmark is timing a different
    // path, so it reports the first message as an error.
    if (!diagnostics.empty()) state.SkipWithError(diagnostics[0].message.c_str());
    benchmark::DoNotOptimize(diagnostics);
  }
}
BENCHMARK(BM_ValidateConfigValue)->Unit(benchmark::kMillisecond);

void BM_SerializeUserConfig(benchmark::State& state) {
  // Read once outside the loop, so that only the writing is timed.
  const auto config = korvo::config::read_user_config(config_with_5000_tokens());
  for (auto _ : state) {
    auto written = korvo::config::serialize_user_config(*config);
    benchmark::DoNotOptimize(written);
  }
}
BENCHMARK(BM_SerializeUserConfig)->Unit(benchmark::kMillisecond);

// What building a compiler does with the configuration: validate the value,
// rewrite array conditions, read it, write the typed form back.
void BM_ValidateReadWriteBack(benchmark::State& state) {
  const Json config = config_with_5000_tokens();
  for (auto _ : state) {
    // The rewrite below changes the value in place and the read then consumes it, so each pass
    // starts from its own copy. The copy is part of the measured time.
    Json value = config;
    auto diagnostics = korvo::config::validate_config_value(value);
    korvo::config::migrate_array_conditions(value);
    // The value is moved from here on, so validation and the rewrite must both come before this
    // step.
    auto typed = korvo::config::read_user_config(std::move(value));
    auto written = korvo::config::serialize_user_config(*typed);
    benchmark::DoNotOptimize(diagnostics);
    benchmark::DoNotOptimize(written);
  }
}
BENCHMARK(BM_ValidateReadWriteBack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
