// Throughput of the text functions on the hottest paths: number printing,
// class-name hashing, CSS escaping, property lookups, JSON reading and the
// static value's copies and JSON form.
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "lib/literal/literal_value.h"
#include "lib/shared/css_properties.h"
#include "lib/shared/json.h"
#include "lib/shared/text.h"

namespace {

// The fixed seed gives both number benchmarks the same list on every run. The four kinds
// alternate, so neighbouring calls take different inputs, and the 1,024 entries match the `& 1023`
// masks of the callers.
std::vector<double> style_numbers() {
  std::mt19937_64 rng(7);
  std::vector<double> out;
  for (int i = 0; i < 1024; ++i) {
    switch (i % 4) {
      case 0: out.push_back(static_cast<double>(rng() % 2000)); break;            // 16, 400
      // Dividing by 8 gives fractions that a double holds exactly, with at most three decimals: 12
      // / 8 is 1.5. The uniform draws below mostly need many more digits.
      case 1: out.push_back(static_cast<double>(rng() % 1000) / 8); break;        // 1.5, 0.25
      case 2: out.push_back(std::uniform_real_distribution<>(0, 1)(rng)); break;  // 0.3000...4
      default: out.push_back(std::uniform_real_distribution<>(-1e30, 1e30)(rng)); break;
    }
  }
  return out;
}

void BM_PushNumber(benchmark::State& state) {
  const auto numbers = style_numbers();
  // One string serves the whole loop. Clearing it normally keeps its buffer, so this measures
  // formatting with few allocations, while BM_NumberToString makes a new string for each number.
  std::string out;
  size_t i = 0;
  for (auto _ : state) {
    out.clear();
    // The mask wraps the index without a division and works only because the list length is a
    // power of two: index 1024 comes back to 0.
    korvo::push_number(out, numbers[i++ & 1023]);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PushNumber);

void BM_NumberToString(benchmark::State& state) {
  const auto numbers = style_numbers();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(korvo::number_to_string(numbers[i++ & 1023]));
}
BENCHMARK(BM_NumberToString);

// The texts differ in length and in what they need from the escaper: plain names, parentheses, a
// percent sign and non-ASCII letters. The list is built once and handed out by reference.
const std::vector<std::string>& class_texts() {
  static const std::vector<std::string> texts = {
      "color:red",
      "backgroundColor:var(--colors-blue-500)",
      "p_4",
      "_hover:bg_red",
      "md:grid-template-columns:repeat(3,_minmax(0,_1fr))",
      "fontFamily:Noto Sans 日本語",
      "w_calc(100%_-_2rem)",
  };
  return texts;
}

// Runs `f` over the class texts in turn, counting their bytes.
template <class F>
void over_class_texts(benchmark::State& state, F f) {
  const auto& texts = class_texts();
  size_t i = 0, bytes = 0;
  for (auto _ : state) {
    const std::string& t = texts[i++ % texts.size()];
    // Bytes are added as the texts are used, because the lengths differ and the iteration count
    // need not be a multiple of the seven texts. `color:red` adds 9 and `p_4` adds 3.
    bytes += t.size();
    benchmark::DoNotOptimize(f(t));
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_ToHash(benchmark::State& state) {
  over_class_texts(state, [](const std::string& t) { return korvo::to_hash(t); });
}
BENCHMARK(BM_ToHash);

void BM_CssEscape(benchmark::State& state) {
  over_class_texts(state, [](const std::string& t) { return korvo::css_escape(t); });
}
BENCHMARK(BM_CssEscape);

void BM_IsCssProperty(benchmark::State& state) {
  // Eight keys, to match the `& 7` below. They mix plain properties with a condition, a vendor
  // prefix, an event handler, a selector and a custom property, so different shapes of key are
  // looked up in turn.
  const std::string_view keys[] = {"color",      "backgroundColor", "_hover",  "zIndex",
                                   "WebkitMask", "onClick",         "&:hover", "--x"};
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(korvo::is_css_property(keys[i++ & 7]));
}
BENCHMARK(BM_IsCssProperty);

// One object of n members: the reader must stay linear in n.
void BM_ParseJsonWideObject(benchmark::State& state) {
  // Builds members of the form `"token0":{"value":"0px"}`. The comma goes before each member but
  // the first, so the text stays valid JSON for any count.
  std::string text = "{";
  for (int64_t i = 0; i < state.range(0); ++i) {
    if (i) text += ',';
    text += "\"token" + std::to_string(i) + "\":{\"value\":\"" + std::to_string(i) + "px\"}";
  }
  text += '}';
  for (auto _ : state) benchmark::DoNotOptimize(korvo::parse_json(text));
  state.SetBytesProcessed(static_cast<int64_t>(text.size() * state.iterations()));
}
// The second size has 100 times the members of the first. With a linear reader the bytes per
// second stay about level, while a quadratic one falls far behind at 100,000.
BENCHMARK(BM_ParseJsonWideObject)->Arg(1000)->Arg(100000);

// Builds 20 properties with three leaves each, 60 leaves in two levels of objects, mixing strings,
// tokens and numbers. `prop3`, for instance, has 12 under `md`.
korvo::literal::LiteralValue style_object() {
  using korvo::literal::LiteralValue;
  std::vector<korvo::literal::LiteralEntry> entries;
  for (int i = 0; i < 20; ++i) {
    std::vector<korvo::literal::LiteralEntry> inner;
    inner.push_back({"base", LiteralValue::string("red")});
    inner.push_back({"_hover", LiteralValue::token("colors.blue.500", "var(--colors-blue-500)")});
    inner.push_back({"md", LiteralValue::number(i * 4)});
    entries.push_back({"prop" + std::to_string(i), LiteralValue::object(std::move(inner))});
  }
  return LiteralValue::object(std::move(entries));
}

void BM_LiteralCopy(benchmark::State& state) {
  // The value is built once outside the loop. Each iteration makes a whole clone and destroys it
  // again, so freeing is part of the time.
  const auto value = style_object();
  for (auto _ : state) benchmark::DoNotOptimize(korvo::literal::literal_value_clone(value));
}
BENCHMARK(BM_LiteralCopy);

void BM_LiteralToJson(benchmark::State& state) {
  const auto value = style_object();
  for (auto _ : state) benchmark::DoNotOptimize(korvo::literal::literal_to_json_value(value));
}
BENCHMARK(BM_LiteralToJson);

}  // namespace

BENCHMARK_MAIN();
