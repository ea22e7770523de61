// Building the token dictionary of a large theme: 5,000 plain tokens (colour
// palettes, spacing with its negatives, sizes, borders and colour mixes that
// reference other tokens), 1,000 semantic tokens with a base and a dark value
// that reference plain tokens, breakpoints and a theme variant. Reports the
// time per build and, as counters, the bytes the finished dictionary keeps
// and the peak bytes allocated while building it. Lookups are measured too.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <benchmark/benchmark.h>

#include "lib/config/config_reader.h"
#include "lib/shared/json.h"
#include "lib/tokens/from_config.h"

// Live and peak heap bytes of the process, for the memory counters.
namespace {
// Counting is switched on for one build only, so that the timed builds pay
// nothing for it.
std::atomic<bool> g_counting{false};
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void note_alloc(void* p) {
  if (p == nullptr || !g_counting.load(std::memory_order_relaxed)) return;
  const long long now =
      g_live.fetch_add(static_cast<long long>(malloc_usable_size(p))) + static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}
void note_free(void* p) {
  if (p != nullptr && g_counting.load(std::memory_order_relaxed))
    g_live.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
}
}  // namespace

void* operator new(size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  note_alloc(p);
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
  note_free(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

namespace {

using korvo::Json;
using korvo::json_push_member;

Json entry(Json value) { return Json::object({{"value", std::move(value)}}); }

Json large_config() {
  int plain = 0;
  Json tokens = Json::object();
  Json colors = Json::object();
  for (int hue = 0; hue < 100; ++hue) {  // 2,000 colours in 100 palettes
    Json shades = Json::object();
    for (int shade = 1; shade <= 20; ++shade, ++plain) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%06x", (hue * 2654435 + shade * 40503) & 0xffffff);
      json_push_member(shades, std::to_string(shade * 50), entry(hex));
    }
    json_push_member(colors, "hue" + std::to_string(hue), std::move(shades));
  }
  tokens["colors"] = std::move(colors);
  Json spacing = Json::object();
  for (int i = 0; i < 500; ++i, ++plain) {
    json_push_member(spacing, std::to_string(i), entry(i % 2 ? Json(i * 4) : Json(std::to_string(i * 4) + "px")));
  }
  tokens["spacing"] = std::move(spacing);
  Json sizes = Json::object();
  for (int i = 0; i < 1000; ++i, ++plain)
    json_push_member(sizes, "s" + std::to_string(i), entry(std::to_string(i) + "px"));
  tokens["sizes"] = std::move(sizes);
  Json font_sizes = Json::object();
  for (int i = 0; i < 200; ++i, ++plain)
    json_push_member(font_sizes, "f" + std::to_string(i), entry(std::to_string(i) + "rem"));
  tokens["fontSizes"] = std::move(font_sizes);
  Json radii = Json::object();
  for (int i = 0; i < 300; ++i, ++plain)
    json_push_member(radii, "r" + std::to_string(i), entry("{sizes.s" + std::to_string(i) + "}"));
  tokens["radii"] = std::move(radii);
  Json shadows = Json::object();
  for (int i = 0; i < 300; ++i, ++plain) {
    json_push_member(shadows, "sh" + std::to_string(i),
                     entry("0 1px 2px {colors.hue" + std::to_string(i % 100) + ".500/50}"));
  }
  tokens["shadows"] = std::move(shadows);
  Json borders = Json::object();
  for (int i = 0; i < 400; ++i, ++plain) {
    json_push_member(
        borders, "b" + std::to_string(i),
        entry(Json::object(
            {{"width", i % 4}, {"style", "solid"}, {"color", "{colors.hue" + std::to_string(i % 100) + ".100}"}})));
  }
  tokens["borders"] = std::move(borders);
  Json opacity = Json::object();
  for (int i = 0; i < 100; ++i, ++plain) json_push_member(opacity, std::to_string(i), entry(i / 100.0));
  tokens["opacity"] = std::move(opacity);
  Json z_index = Json::object();
  for (int i = 0; i < 200; ++i, ++plain) json_push_member(z_index, "z" + std::to_string(i), entry(i));
  tokens["zIndex"] = std::move(z_index);
  if (plain != 5000) std::abort();

  Json semantic_colors = Json::object();
  for (int i = 0; i < 1000; ++i) {  // 1,000 semantic tokens, each an alias per condition
    const std::string hue = std::to_string(i % 100);
    json_push_member(
        semantic_colors, "fg" + std::to_string(i),
        entry(Json::object({{"base", "{colors.hue" + hue + ".900}"}, {"_dark", "{colors.hue" + hue + ".100}"}})));
  }
  Json dark_colors = Json::object();
  for (int i = 0; i < 100; ++i)
    json_push_member(dark_colors, "bg" + std::to_string(i), entry("{colors.hue" + std::to_string(i) + ".950}"));

  Json theme = Json::object();
  theme["breakpoints"] = Json::object({{"sm", "640px"}, {"md", "768px"}, {"lg", "1024px"}, {"xl", "1280px"}});
  theme["tokens"] = std::move(tokens);
  theme["semanticTokens"] = Json::object({{"colors", std::move(semantic_colors)}});
  Json config = Json::object();
  config["theme"] = std::move(theme);
  config["themes"] =
      Json::object({{"dark", Json::object({{"tokens", Json::object({{"colors", std::move(dark_colors)}})}})}});
  return config;
}

const korvo::config::UserConfig& user_config() {
  static const korvo::config::UserConfig config = [] {
    auto read = korvo::config::read_user_config(large_config());
    if (!read.ok()) std::abort();
    return std::move(*read);
  }();
  return config;
}

void BM_BuildTokenDictionary(benchmark::State& state) {
  const korvo::config::UserConfig& config = user_config();
  // One counted build: the bytes still held by its dictionary, and the peak
  // above the starting point while it was built. A block freed during the
  // count that was allocated before it makes the figures slightly low, so
  // the count starts from a quiet heap.
  g_live.store(0);
  g_peak.store(0);
  g_counting.store(true);
  korvo::tokens::TokenBuildOutcome counted = korvo::tokens::token_dictionary_from_config(config);
  const long long kept = g_live.load(), peak = g_peak.load();
  g_counting.store(false);
  if (!counted.dictionary) std::abort();
  const size_t tokens = counted.dictionary->tokens().size();
  for (auto _ : state) {
    korvo::tokens::TokenBuildOutcome outcome = korvo::tokens::token_dictionary_from_config(config);
    benchmark::DoNotOptimize(outcome);
  }
  state.counters["tokens"] = static_cast<double>(tokens);
  state.counters["dictionary_KiB"] = static_cast<double>(kept) / 1024.0;
  state.counters["build_peak_KiB"] = static_cast<double>(peak) / 1024.0;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(tokens));
}
BENCHMARK(BM_BuildTokenDictionary)->Unit(benchmark::kMillisecond);

// The lookups extraction and encoding make per style value.
void BM_DictionaryLookups(benchmark::State& state) {
  const auto outcome = korvo::tokens::token_dictionary_from_config(user_config());
  const korvo::tokens::DesignTokenDictionary& d = *outcome.dictionary;
  std::vector<std::string> paths, keys;
  for (int i = 0; i < 1000; ++i) {
    paths.push_back("colors.hue" + std::to_string(i % 100) + "." + std::to_string((i % 20 + 1) * 50));
    keys.push_back("s" + std::to_string(i));
  }
  size_t i = 0;
  for (auto _ : state) {
    const std::string& path = paths[i % paths.size()];
    benchmark::DoNotOptimize(d.token_var_or_value(path, std::nullopt));
    benchmark::DoNotOptimize(d.token_by_category_key(korvo::tokens::TokenCategoryId::kSizes, keys[i % keys.size()]));
    benchmark::DoNotOptimize(d.resolve_color_opacity_modifier(path + "/50"));
    ++i;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 3);
}
BENCHMARK(BM_DictionaryLookups);

}  // namespace

BENCHMARK_MAIN();
