// The design system's two costs: compiling a large configuration (5,000
// tokens, 50 recipes, 20 patterns, 200 utilities) into the System once, and
// encoding style props through it on every build: 100,000 style objects of
// 6 to 10 properties with one condition, as atoms and as class names.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "lib/config/config_reader.h"
#include "lib/config/validate.h"
#include "lib/shared/json.h"
#include "lib/system/recipe_usage.h"
#include "lib/system/style_encoding.h"
#include "lib/system/system.h"

namespace {

using korvo::Json;
using korvo::literal::LiteralEntry;
using korvo::literal::LiteralValue;
namespace system = korvo::system;

// ---- A large configuration.

Json large_config() {
  Json config = Json::object();
  Json colors = Json::object();
  // 40 hues of 11 shades, then the spacing, sizes and font scales: 5,000 tokens.
  size_t tokens = 0;
  // Shades are the JSON keys as well as an ingredient of the hex value. 40 hues times these 11
  // shades make 440 colour tokens.
  const int shades[] = {50, 100, 200, 300, 400, 500, 600, 700, 800, 900, 950};
  for (int hue = 0; hue < 40; ++hue) {
    Json scale = Json::object();
    for (int shade : shades) {
      char value[16];
      // Every channel stays below 256, so two hex digits suffice and the text is always 7
      // characters plus the terminator. The largest hue gives 39 * 6 = 234, and the other two wrap
      // by the modulo: hue 1, shade 500 gives 06, f4, f4, so "#06f4f4".
      std::snprintf(value, sizeof value, "#%02x%02x%02x", hue * 6, shade % 256, (hue * shade) % 256);
      scale[std::to_string(shade)] = Json{{"value", value}};
      ++tokens;
    }
    colors["hue" + std::to_string(hue)] = scale;
  }
  Json theme_tokens = Json{{"colors", colors}};
  const char* categories[] = {"spacing", "sizes", "radii", "fontSizes", "lineHeights", "letterSpacings"};
  // 5000 - 440 leaves 4560 tokens, which is 760 for each of the six categories.
  const size_t per_category = (5000 - tokens) / std::size(categories);
  for (size_t c = 0; c < std::size(categories); ++c) {
    Json category = Json::object();
    // The last category takes whatever is left instead of the rounded share, so the total stays
    // 5,000 even if the hues, shades or categories change and the division leaves a remainder.
    const size_t count = c + 1 == std::size(categories) ? 5000 - tokens : per_category;
    for (size_t i = 0; i < count; ++i) {
      category["s" + std::to_string(i)] = Json{{"value", std::to_string(i * 2) + "px"}};
      ++tokens;
    }
    theme_tokens[categories[c]] = category;
  }
  // The benchmark reports 5,000 tokens as a fixed number, so a generator that drifts from it must
  // not run.
  if (tokens != 5000) std::abort();

  Json recipes = Json::object();
  for (int r = 0; r < 50; ++r) {
    Json variants = Json::object();
    for (int v = 0; v < 4; ++v) {
      Json values = Json::object();
      for (int x = 0; x < 4; ++x) {
        // References have to name tokens generated above. x stays within s0 to s3, and the modulo
        // keeps the hue below 40: recipe 39 with x = 3 gives 42 % 40, so hue2.
        values["v" + std::to_string(x)] = Json{{"padding", "{spacing.s" + std::to_string(x) + "}"},
                                               {"color", "{colors.hue" + std::to_string((r + x) % 40) + ".500}"},
                                               {"_hover", Json{{"opacity", 0.5 + x / 10.0}}}};
      }
      variants["variant" + std::to_string(v)] = values;
    }
    // Each recipe carries every feature at once: a JSX name as plain text and one as a regex, a
    // base with a breakpoint block, 4 variants of 4 values, defaults, and a compound entry that
    // lists two values for variant1.
    recipes["recipe" + std::to_string(r)] = Json{
        {"className", "r" + std::to_string(r)},
        {"jsx",
         Json::array({"Recipe" + std::to_string(r),
                      Json{{"kind", "regex"}, {"source", "^Recipe" + std::to_string(r) + "[A-Z]"}, {"flags", ""}}})},
        {"base", Json{{"display", "flex"}, {"borderRadius", "{radii.s2}"}, {"md", Json{{"gap", "4px"}}}}},
        {"variants", variants},
        {"defaultVariants", Json{{"variant0", "v0"}, {"variant1", "v1"}}},
        {"compoundVariants",
         Json::array({Json{
             {"variant0", "v1"}, {"variant1", Json::array({"v2", "v3"})}, {"css", Json{{"fontWeight", "bold"}}}}})}};
  }
  Json patterns = Json::object();
  for (int p = 0; p < 20; ++p) {
    patterns["pattern" + std::to_string(p)] =
        Json{{"jsx", Json::array({"Pattern" + std::to_string(p) + "Alt"})},
             {"properties", Json{{"gap", Json{{"type", "token"}, {"value", "spacing"}}},
                                 {"align", Json{{"type", "enum"}, {"value", Json::array({"start", "end"})}}}}},
             {"defaultValues", Json{{"display", "flex"}}},
             {"blocklist", Json::array({"display"})}};
  }
  Json utilities = Json::object();
  for (int u = 0; u < 200; ++u) {
    Json values = Json::object();
    for (int x = 0; x < 8; ++x) values["k" + std::to_string(x)] = std::to_string(x * 4) + "px";
    // Every fourth utility, 50 of the 200, names the spacing category as its values; the other 150
    // carry their own map of eight, k0 "0px" to k7 "28px". Odd utilities set marginTop and even
    // ones paddingTop, so many utilities share one CSS property while class names and shorthands
    // stay unique.
    utilities["utility" + std::to_string(u)] = Json{{"className", "u" + std::to_string(u)},
                                                    {"property", u % 2 ? "marginTop" : "paddingTop"},
                                                    {"shorthand", Json::array({"ut" + std::to_string(u)})},
                                                    {"values", u % 4 == 0 ? Json("spacing") : values}};
  }
  config["conditions"] = Json{{"hover", "&:hover"}, {"focus", "&:focus"}, {"dark", ".dark &"}};
  config["theme"] = Json{{"breakpoints", Json{{"sm", "640px"}, {"md", "768px"}, {"lg", "1024px"}}},
                         {"tokens", theme_tokens},
                         {"recipes", recipes}};
  config["patterns"] = patterns;
  config["utilities"] = utilities;
  return config;
}

// The JSON is generated and read on the first call only; later calls from either compile benchmark
// return the same object.
const korvo::config::UserConfig& config() {
  static const korvo::config::UserConfig c = *korvo::config::read_user_config(large_config());
  return c;
}

// The whole of compile_config, validation included.
void BM_CompileLargeConfig(benchmark::State& state) {
  for (auto _ : state) {
    // No findings and no token dictionary are handed in, unlike compile_system in the Node
    // binding, which passes both.
    auto compiled = system::compile_config(system::CompileConfigInput{config(), std::nullopt, nullptr});
    if (!compiled.ok()) state.SkipWithError(compiled.error().display().c_str());
    benchmark::DoNotOptimize(compiled);
  }
  // Both counters are written by hand and must follow the loops in large_config; nothing here
  // reads them from the compiled System.
  state.counters["recipes"] = 50;
  state.counters["tokens"] = 5000;
}
BENCHMARK(BM_CompileLargeConfig)->Unit(benchmark::kMillisecond);

// Without validation: the findings handed in, as the compiler does after
// validating the JSON form itself.
void BM_CompileLargeConfigValidated(benchmark::State& state) {
  // Computed before the loop, so the time spent validating is not part of the measurement.
  const korvo::Diagnostics findings = korvo::config::validate_user_config(config());
  for (auto _ : state) {
    auto compiled = system::compile_config(system::CompileConfigInput{config(), findings, nullptr});
    benchmark::DoNotOptimize(compiled);
  }
}
BENCHMARK(BM_CompileLargeConfigValidated)->Unit(benchmark::kMillisecond);

// ---- Encoding through the System.

constexpr size_t kStyles = 100'000;

// Small on purpose of lookup, not size: the pool in make_styles uses its shorthands (bg, p, px, m,
// rounded), its token names and its conditions, and BM_EncodeRecipeCalls uses the button recipe.
// Renaming anything here means changing those too.
constexpr std::string_view kEncodeConfig = R"({
  "conditions": {"hover": "&:hover", "focus": "&:focus", "dark": ".dark &"},
  "theme": {
    "breakpoints": {"sm": "640px", "md": "768px", "lg": "1024px"},
    "tokens": {
      "colors": {"red": {"500": {"value": "#f00"}}, "gray": {"100": {"value": "#eee"}, "900": {"value": "#111"}}},
      "spacing": {"1": {"value": "4px"}, "2": {"value": "8px"}, "4": {"value": "16px"}}
    },
    "recipes": {"button": {"base": {"display": "inline-flex"},
      "variants": {"size": {"sm": {"p": "1"}, "md": {"p": "2"}, "lg": {"p": "4"}},
                   "tone": {"red": {"bg": "red.500"}, "gray": {"bg": "gray.100"}}},
      "defaultVariants": {"size": "md"},
      "compoundVariants": [{"size": "lg", "tone": "red", "css": {"fontWeight": "bold"}}]}}
  },
  "utilities": {
    "backgroundColor": {"shorthand": "bg", "values": "colors"},
    "color": {"values": "colors"},
    "padding": {"shorthand": "p", "values": "spacing"},
    "paddingInline": {"shorthand": "px", "values": "spacing"},
    "margin": {"shorthand": "m", "values": "spacing"},
    "borderRadius": {"shorthand": "rounded"}
  }
})";

// The compiled System and the style objects that the encoding benchmarks share. Both are built in
// the constructor and are only read afterwards, through the const reference from encode_setup.
struct EncodeSetup {
  system::System compiled;
  std::vector<LiteralValue> styles;

  EncodeSetup() {
    // This local hides the function config() above: the encoding benchmarks run on the small
    // kEncodeConfig, not on the 5,000-token configuration.
    auto config = korvo::config::read_user_config(*korvo::parse_json(kEncodeConfig));
    compiled =
        std::move(*system::compile_config(system::CompileConfigInput{std::move(*config), std::nullopt, nullptr}));
    styles = make_styles();
  }

  // Style props as JSX elements and css() calls give them: mostly plain
  // properties, every fifth with a css prop merged over them.
  static std::vector<LiteralValue> make_styles() {
    // Values mix token names ("red.500", "4"), plain CSS ("#fafafa", "12px"), a token reference
    // inside a longer value and an !important. The pool must keep at least 10 properties, because
    // one style uses up to 9 plain ones and a further one under its condition.
    const std::vector<std::pair<const char*, std::vector<const char*>>> pool = {
        {"display", {"flex", "grid", "block"}},
        {"bg", {"red.500", "gray.100", "#fafafa"}},
        {"color", {"gray.900", "red.500", "inherit"}},
        {"p", {"1", "2", "4", "12px"}},
        {"px", {"2", "4", "1.5rem"}},
        {"m", {"0", "auto", "1"}},
        {"rounded", {"4px", "8px"}},
        {"fontSize", {"14px", "1rem", "1.25rem"}},
        {"fontWeight", {"400", "600", "bold"}},
        {"gap", {"4px", "8px"}},
        {"alignItems", {"center", "stretch"}},
        {"width", {"100%", "auto", "240px"}},
        {"border", {"1px solid {colors.gray.100}", "none !important"}},
        {"lineHeight", {"1.5", "normal"}},
    };
    // Three names are entries of "conditions" with an underscore in front; md is a breakpoint and
    // is written bare.
    const char* conditions[] = {"_hover", "_focus", "_dark", "md"};
    // A fixed seed repeats the same styles on every run, so timings can be compared. The
    // generator's sequence is fixed by the C++ standard but std::shuffle's use of it is not, so
    // another standard library may produce other styles.
    std::mt19937 rng(7);
    std::vector<size_t> order(pool.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Each call advances the shared generator, so adding or reordering calls changes all the
    // styles that follow.
    auto value_of = [&](size_t p) { return LiteralValue::string(pool[p].second[rng() % pool[p].second.size()]); };
    std::vector<LiteralValue> out;
    out.reserve(kStyles);
    for (size_t i = 0; i < kStyles; ++i) {
      // 5 to 9 distinct properties, then the condition holding one more.
      std::shuffle(order.begin(), order.end(), rng);
      const size_t plain = 5 + rng() % 5;
      std::vector<LiteralEntry> entries;
      entries.reserve(plain + 1);
      // Taking a prefix of a shuffled permutation gives distinct properties without checking for
      // repeats.
      for (size_t k = 0; k < plain; ++k) entries.push_back({pool[order[k]].first, value_of(order[k])});
      std::vector<LiteralEntry> nested;
      // The next index of the same permutation, so the conditional property never repeats a plain
      // one. With plain = 9 the loop used order[0] to order[8] and this takes order[9].
      nested.push_back({pool[order[plain]].first, value_of(order[plain])});
      std::vector<LiteralEntry> condition;
      condition.push_back({conditions[i % 4], LiteralValue::object(std::move(nested))});
      // Style 0 becomes {..., css: {_hover: {...}}} and style 1 {..., _focus: {...}}. As 4 and 5
      // share no factor, each condition also occurs inside css: styles 0, 5, 10 and 15 take
      // _hover, _focus, _dark and md in turn.
      if (i % 5 == 0) {
        entries.push_back({"css", LiteralValue::object(std::move(condition))});
      } else {
        entries.insert(entries.end(), std::make_move_iterator(condition.begin()),
                       std::make_move_iterator(condition.end()));
      }
      out.push_back(LiteralValue::object(std::move(entries)));
    }
    return out;
  }
};

const EncodeSetup& encode_setup() {
  // Built once, on the first call. The benchmarks call this before their timed loops, which keeps
  // the compile and the 100,000 styles out of the measurement.
  static const EncodeSetup s;
  return s;
}

// encode_props into one set per style object, as a style call is encoded.
void BM_EncodeStyleProps(benchmark::State& state) {
  const EncodeSetup& s = encode_setup();
  size_t atoms = 0;
  for (auto _ : state) {
    for (const LiteralValue& style : s.styles) {
      // A new sink for each style, so an atom that two styles share is built and counted twice.
      system::AtomSink sink = system::system_sink(s.compiled);
      system::encode_props(s.compiled, sink, style, false);
      atoms += sink.set.size();
      benchmark::DoNotOptimize(sink.set);
    }
  }
  // atoms already sums over all iterations and must not be multiplied by their number.
  state.SetItemsProcessed(static_cast<int64_t>(atoms));
  state.SetLabel("items are atoms");
}
BENCHMARK(BM_EncodeStyleProps)->Unit(benchmark::kMillisecond);

// One sink for a whole file's worth of styles: repeated atoms cost a lookup.
void BM_EncodeStylePropsIntoOneSink(benchmark::State& state) {
  const EncodeSetup& s = encode_setup();
  size_t atoms = 0;
  for (auto _ : state) {
    // The sink lives for one pass over all styles, so its set ends up with the distinct atoms of
    // the whole pass.
    system::AtomSink sink = system::system_sink(s.compiled);
    for (const LiteralValue& style : s.styles) system::encode_props(s.compiled, sink, style, false);
    atoms += sink.set.size();
    benchmark::DoNotOptimize(sink.set);
  }
  // The sum over all iterations divided by their number gives the distinct atoms of one pass.
  state.counters["distinct_atoms"] = static_cast<double>(atoms) / state.iterations();
  // Items are styles here but atoms in BM_EncodeStyleProps, so compare the two by time and not by
  // items per second.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kStyles));
  state.SetLabel("items are style objects");
}
BENCHMARK(BM_EncodeStylePropsIntoOneSink)->Unit(benchmark::kMillisecond);

// The full road of a static call in the source transform: encoding, atom
// order and one class name per atom.
void BM_StyleToClassNames(benchmark::State& state) {
  const EncodeSetup& s = encode_setup();
  size_t names = 0;
  for (auto _ : state) {
    for (const LiteralValue& style : s.styles) {
      auto classes = system::style_to_class_names(s.compiled, style);
      // A style may yield no class list at all; it then counts as zero names.
      names += classes ? classes->size() : 0;
      benchmark::DoNotOptimize(classes);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(names));
  state.SetLabel("items are class names");
}
BENCHMARK(BM_StyleToClassNames)->Unit(benchmark::kMillisecond);

// Recipe calls of a file: lookups and set unions only.
void BM_EncodeRecipeCalls(benchmark::State& state) {
  const EncodeSetup& s = encode_setup();
  std::vector<LiteralValue> calls;
  const char* sizes[] = {"sm", "md", "lg"};
  const char* tones[] = {"red", "gray"};
  for (size_t i = 0; i < 1000; ++i) {
    std::vector<LiteralEntry> props;
    // Periods 3 and 2 go through all six combinations every six calls. Call 2 is lg with red, the
    // pair the compound variant of kEncodeConfig names, and so is every sixth call after it.
    props.push_back({"size", LiteralValue::string(sizes[i % 3])});
    props.push_back({"tone", LiteralValue::string(tones[i % 2])});
    calls.push_back(LiteralValue::object(std::move(props)));
  }
  for (auto _ : state) {
    // Fresh for each iteration; otherwise later iterations would only meet recipe usage that is
    // already recorded.
    system::EncodedRecipes usage;
    usage.smart_compound = true;
    for (const LiteralValue& props : calls) system::encode_recipe_call(s.compiled, usage, "button", props);
    benchmark::DoNotOptimize(usage);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * calls.size()));
  state.SetLabel("items are recipe calls");
}
BENCHMARK(BM_EncodeRecipeCalls)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
