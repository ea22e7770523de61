// Encoding throughput: 100,000 style objects of realistic size (6 to 10
// properties, shorthands among them, one condition) walked into atoms, as a
// de-duplicating set per object and as numbered lists, and the class names
// of their atoms computed once per distinct atom.
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "absl/container/flat_hash_map.h"
#include "lib/config/config_reader.h"
#include "lib/encoder/encode.h"
#include "lib/shared/json.h"
#include "lib/tokens/from_config.h"
#include "lib/utility/registry.h"
#include "lib/utility/resolution.h"
#include "lib/utility/token_references.h"

namespace {

using korvo::encoder::Atom;
using korvo::encoder::AtomEq;
using korvo::encoder::AtomHash;
using korvo::encoder::AtomSink;
using korvo::encoder::ConditionNames;
using korvo::encoder::EncodeContext;
using korvo::literal::LiteralEntry;
using korvo::literal::LiteralValue;

// Generates a fixed set of style objects and times how they turn into atoms and then into class
// names. One setup, built on first use and read-only afterwards, holds the typed config, the
// utility registry made from it, the condition and breakpoint names, and the styles. The encoding
// benchmarks differ mainly in how long a sink lives, which decides how far repeated atoms are
// merged. Naming needs the atom's value as a literal again, so a small converter links the
// encoder's output to the utility code. The last two benchmarks skip the encoder and expand token
// references in strings.
constexpr size_t kStyles = 100'000;

constexpr std::string_view kConfig = R"({
  "theme": {
    "breakpoints": {"sm": "640px", "md": "768px", "lg": "1024px"},
    "tokens": {
      "colors": {"red": {"500": {"value": "#f00"}}, "gray": {"100": {"value": "#eee"}, "900": {"value": "#111"}}},
      "spacing": {"1": {"value": "4px"}, "2": {"value": "8px"}, "4": {"value": "16px"}}
    }
  },
  "conditions": {"hover": "&:hover", "focus": "&:focus", "dark": ".dark &"},
  "utilities": {
    "backgroundColor": {"shorthand": "bg", "values": "colors"},
    "color": {"values": "colors"},
    "padding": {"shorthand": "p", "values": "spacing"},
    "paddingInline": {"shorthand": "px", "values": "spacing"},
    "margin": {"shorthand": "m", "values": "spacing"},
    "borderRadius": {"shorthand": "rounded"},
    "display": {"values": ["flex", "grid", "block", "none"]}
  }
})";

struct Setup {
  korvo::config::UserConfig config;
  korvo::utility::UtilityRegistry registry;
  // This list and the breakpoints below are written by hand beside kConfig and not derived from
  // it, so a condition or breakpoint added there must be added here too. Named conditions carry an
  // underscore, breakpoints do not.
  korvo::utility::ConditionSet conditions = {"base", "_hover", "_focus", "_dark", "sm", "md", "lg"};
  std::vector<std::string> breakpoints = {"base", "sm", "md", "lg"};
  std::vector<LiteralValue> styles;

  // The order matters: the registry is built from the utilities and tokens of the config, so the
  // config must be read first.
  Setup() {
    config = std::move(*korvo::config::read_user_config(std::move(*korvo::parse_json(kConfig))));
    registry = korvo::utility::build_utility_registry(
        config.utilities, korvo::utility::utility_registry_options(
                              config, korvo::tokens::token_dictionary_from_config(config).dictionary));
    styles = make_styles();
  }

  // The property table mixes shorthands, token paths, raw CSS values, references in braces, a
  // bracketed value and an !important one, so that encoding meets many forms of value.
  static std::vector<LiteralValue> make_styles() {
    struct Property {
      const char* name;
      std::vector<const char*> values;
    };
    const std::vector<Property> properties = {
        {"display", {"flex", "grid", "block", "inline-flex"}},
        {"bg", {"red.500", "gray.100", "white", "#fafafa", "{colors.gray.900}"}},
        {"color", {"gray.900", "red.500", "inherit"}},
        {"p", {"1", "2", "4", "12px"}},
        {"px", {"2", "4", "1.5rem"}},
        {"m", {"0", "auto", "1"}},
        {"rounded", {"4px", "8px", "9999px"}},
        {"fontSize", {"14px", "1rem", "0.875rem", "1.25rem"}},
        {"fontWeight", {"400", "500", "600", "bold"}},
        {"gap", {"4px", "8px", "1rem"}},
        {"alignItems", {"center", "flex-start", "stretch"}},
        {"width", {"100%", "auto", "240px", "[calc(100% - 2rem)]"}},
        {"border", {"1px solid {colors.gray.100}", "none", "2px dashed red !important"}},
        {"lineHeight", {"1.5", "1.25", "normal"}},
    };
    const char* conditions[] = {"_hover", "_focus", "_dark", "md"};
    // The fixed seed, with plain remainders in place of library distributions, makes the same
    // styles on every run, so timings can be compared.
    std::mt19937 rng(42);
    std::vector<LiteralValue> out;
    out.reserve(kStyles);
    for (size_t i = 0; i < kStyles; ++i) {
      // Gives 6 to 10 entries in total. The loop below stops one short to leave room for the
      // condition: a count of 8 means 7 plain properties and 1 condition.
      const size_t count = 6 + rng() % 5;
      std::vector<LiteralEntry> entries;
      std::vector<size_t> picked;
      while (entries.size() + 1 < count) {
        const size_t p = rng() % properties.size();
        // Draws again when a property is already taken, so no key appears twice at the top level.
        // At most 9 of the 14 are needed, so the loop can always finish.
        if (std::find(picked.begin(), picked.end(), p) != picked.end()) continue;
        picked.push_back(p);
        const Property& prop = properties[p];
        const char* v = prop.values[rng() % prop.values.size()];
        // In every third style a line height becomes the number 1.5 instead of a string, so
        // numeric values are encoded too. The string was already drawn, so the random sequence
        // does not depend on this choice.
        LiteralValue value = (i % 3 == 0 && std::string_view(prop.name) == "lineHeight") ? LiteralValue::number(1.5)
                                                                                         : LiteralValue::string(v);
        entries.push_back(LiteralEntry{prop.name, std::move(value)});
      }
      // One condition with one or two properties inside.
      const Property& inner = properties[rng() % properties.size()];
      // May name a property that also stands at the top level; here it sits under a condition, as
      // in an ordinary hover style.
      std::vector<LiteralEntry> nested{{inner.name, LiteralValue::string(inner.values[rng() % inner.values.size()])}};
      entries.push_back(LiteralEntry{conditions[rng() % 4], LiteralValue::object(std::move(nested))});
      out.push_back(LiteralValue::object(std::move(entries)));
    }
    return out;
  }
};

const Setup& setup() {
  static const Setup s;
  return s;
}

// One set-mode sink per style object, as a style call is encoded.
void BM_EncodeStyleObjects(benchmark::State& state) {
  const Setup& s = setup();
  const EncodeContext context{s.breakpoints, &s.registry, false};
  size_t atoms = 0;
  for (auto _ : state) {
    for (const LiteralValue& style : s.styles) {
      // A new sink per style keeps merging within that style. It borrows the condition names,
      // which must outlive it; they live in the static setup.
      AtomSink sink{.conditions = ConditionNames::borrow(s.conditions)};
      korvo::encoder::encode_atoms(sink, style, context);
      atoms += sink.set.size();
      benchmark::DoNotOptimize(sink.set);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(atoms));
  // Divides by styles as well as iterations, because the total covers all passes.
  state.counters["atoms_per_style"] = static_cast<double>(atoms) / (state.iterations() * kStyles);
}
BENCHMARK(BM_EncodeStyleObjects)->Unit(benchmark::kMillisecond);

// One sink for a whole file's worth of styles: repeated atoms cost a lookup.
void BM_EncodeIntoOneFileSink(benchmark::State& state) {
  const Setup& s = setup();
  const EncodeContext context{s.breakpoints, &s.registry, false};
  size_t atoms = 0;
  for (auto _ : state) {
    // Made anew on each pass. If it outlived the pass, later passes would find every atom already
    // present and measure lookups alone.
    AtomSink sink{.conditions = ConditionNames::borrow(s.conditions)};
    for (const LiteralValue& style : s.styles) korvo::encoder::encode_atoms(sink, style, context);
    atoms += sink.set.size();
    benchmark::DoNotOptimize(sink.set);
  }
  // Each pass adds the final size of its set, so dividing by the iterations gives the distinct
  // atoms of one pass.
  state.counters["distinct_atoms"] = static_cast<double>(atoms) / state.iterations();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kStyles));
  state.SetLabel("items are style objects");
}
BENCHMARK(BM_EncodeIntoOneFileSink)->Unit(benchmark::kMillisecond);

// Numbered lists in walk order, as recipe classes are encoded.
void BM_EncodeAtomLists(benchmark::State& state) {
  const Setup& s = setup();
  const EncodeContext context{s.breakpoints, &s.registry, false};
  // One sink serves every style and every pass; the atoms of each style come back as a list of
  // their own.
  AtomSink sink{.conditions = ConditionNames::borrow(s.conditions)};
  size_t atoms = 0;
  for (auto _ : state) {
    for (const LiteralValue& style : s.styles) {
      auto list = korvo::encoder::encode_atoms_with(sink, style, context);
      atoms += list.size();
      benchmark::DoNotOptimize(list);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(atoms));
}
BENCHMARK(BM_EncodeAtomLists)->Unit(benchmark::kMillisecond);

// Turns an atom's value back into the literal form that the naming function takes. Numbers are
// held as text and parsed again, "1.5" to 1.5, and std::stod throws if the text is not a number.
LiteralValue literal_of(const korvo::encoder::AtomValue& v) {
  switch (v.kind()) {
    case korvo::encoder::AtomValueKind::Str: return LiteralValue::string(std::string(v.text()));
    case korvo::encoder::AtomValueKind::Token: return LiteralValue::token(v.path(), v.text());
    case korvo::encoder::AtomValueKind::Num: return LiteralValue::number(std::stod(std::string(v.text())));
    case korvo::encoder::AtomValueKind::Bool: return LiteralValue::boolean(v.as_bool());
    case korvo::encoder::AtomValueKind::Null: return LiteralValue::null();
  }
  // Reached only by a kind outside the cases above. Leaving out a default case lets the compiler
  // warn when a new kind is added.
  return LiteralValue::null();
}

// Encoding plus class names, each distinct atom named once.
void BM_EncodeWithClassNames(benchmark::State& state) {
  const Setup& s = setup();
  const EncodeContext context{s.breakpoints, &s.registry, false};
  size_t atoms = 0;
  for (auto _ : state) {
    // Starts empty on each pass, so the naming work is part of every pass and not only of the
    // first.
    absl::flat_hash_map<Atom, std::string, AtomHash, AtomEq> names;
    for (const LiteralValue& style : s.styles) {
      AtomSink sink{.conditions = ConditionNames::borrow(s.conditions)};
      korvo::encoder::encode_atoms(sink, style, context);
      for (const Atom& a : sink.set) {
        // A single lookup both finds the atom and reserves an empty name for it, and only the
        // first sighting goes on to compute one.
        auto [it, inserted] = names.try_emplace(a);
        if (inserted) {
          // An atom without a declaration keeps the empty string, so it is not tried again when it
          // comes up later.
          it->second = korvo::utility::atom_declaration(s.registry, s.conditions, a.property, a.conditions,
                                                        literal_of(a.value), a.important)
                           .value_or("");
        }
        benchmark::DoNotOptimize(it->second.data());
      }
      atoms += sink.set.size();
    }
    state.counters["distinct_atoms"] = static_cast<double>(names.size());
  }
  state.SetItemsProcessed(static_cast<int64_t>(atoms));
}
BENCHMARK(BM_EncodeWithClassNames)->Unit(benchmark::kMillisecond);

// Class names alone, for atoms seen for the first time.
void BM_AtomClassNames(benchmark::State& state) {
  const Setup& s = setup();
  const EncodeContext context{s.breakpoints, &s.registry, false};
  AtomSink sink{.conditions = ConditionNames::borrow(s.conditions)};
  for (const LiteralValue& style : s.styles) korvo::encoder::encode_atoms(sink, style, context);
  // The pointers lead into the sink's set, which must not change from here on. The literals are
  // made in advance so that the conversion stays out of the timing.
  std::vector<std::pair<const Atom*, LiteralValue>> atoms;
  for (const Atom& a : sink.set) atoms.emplace_back(&a, literal_of(a.value));
  size_t i = 0;
  for (auto _ : state) {
    // Goes round the distinct atoms in turn. No names are stored, so an atom that comes up again
    // is computed in full.
    const auto& [a, value] = atoms[i++ % atoms.size()];
    auto name =
        korvo::utility::atom_declaration(s.registry, s.conditions, a->property, a->conditions, value, a->important);
    benchmark::DoNotOptimize(name);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AtomClassNames);

// Token references in a typical value, and in a hostile one: fallbacks nested
// just within the system's bound, padded to the given length.
void BM_ExpandTokenReferences(benchmark::State& state) {
  const Setup& s = setup();
  // One reference in braces and one token() call with a fallback; both paths exist in kConfig.
  const std::string value = "1px solid {colors.red.500} token(spacing.2, 2px)";
  for (auto _ : state) {
    auto out = korvo::utility::expand_token_references(value, *s.registry.tokens, false);
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ExpandTokenReferences);

void BM_ExpandNestedFallbacks(benchmark::State& state) {
  const Setup& s = setup();
  const size_t depth = 999;
  std::string value;
  // The config defines no token called "a", so each level has to turn to its fallback, down to the
  // padding in the middle.
  for (size_t i = 0; i < depth; ++i) value += "token(a, ";
  value += std::string(static_cast<size_t>(state.range(0)), 'x');
  for (size_t i = 0; i < depth; ++i) value += ")";
  for (auto _ : state) {
    auto out = korvo::utility::expand_token_references(value, *s.registry.tokens, false);
    benchmark::DoNotOptimize(out);
  }
  // Counts the wrapping as well as the padding: 999 levels of 9 opening characters and 1 closing
  // add 9,990 bytes, so the run with no padding still has input.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * value.size()));
}
// The depth stays the same while the padding grows from nothing to 64 KiB and 1 MiB, which shows
// how the cost rises with length alone.
BENCHMARK(BM_ExpandNestedFallbacks)->Arg(0)->Arg(1 << 16)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
