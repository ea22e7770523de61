// Throughput of the stylesheet foundations: the CSS scans, selector ranks, the
// utility atom sort and the writer, at the sizes of a large project's sheet.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "lib/config/config_reader.h"
#include "lib/shared/json.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/stylesheet/layers.h"
#include "lib/stylesheet/outputs.h"
#include "lib/stylesheet/selector.h"
#include "lib/stylesheet/selector_rank.h"
#include "lib/stylesheet/sort.h"
#include "lib/stylesheet/style_rules.h"
#include "lib/stylesheet/writer.h"

namespace korvo::stylesheet {
namespace {

// About 1 MB of CSS in the shape the writer produces.
std::string big_css() {
  // The rules carry decoys for a scanner: each has `@layer x;` inside a quoted string and an
  // opening brace inside a comment. Taking either for real syntax would add layer statements or
  // upset the nesting depth.
  std::string css = "@layer reset, base, tokens, recipes, utilities;\n@layer utilities {\n";
  // The loop runs on size, not on a rule count: it stops at the first rule that brings the text to
  // 1,048,576 bytes or more, so the result is slightly larger than that.
  for (int i = 0; css.size() < (1 << 20); ++i) {
    css += "  .p_" + std::to_string(i) + " { padding: var(--spacing-" + std::to_string(i % 40) +
           ", 1px); content: 'a; @layer x;'; /* note { */ }\n";
  }
  css += "}\n";
  return css;
}

void BM_FindTopLevel(benchmark::State& state) {
  std::string css = big_css();
  // In this sheet `var(` occurs only inside rules within the layer block, never outside the
  // braces. A search for a match outside them therefore has to read to the end.
  for (auto _ : state) benchmark::DoNotOptimize(find_top_level(css, "var("));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * css.size()));
}
BENCHMARK(BM_FindTopLevel);

void BM_FindLayerOrderStatements(benchmark::State& state) {
  std::string css = big_css();
  // The views point at the characters of the default names and do not copy them. The vector is
  // made before the loop, so only the scan is timed.
  std::vector<std::string_view> names(kDefaultLayerNames.begin(), kDefaultLayerNames.end());
  for (auto _ : state) benchmark::DoNotOptimize(find_layer_order_statements(css, names));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * css.size()));
}
BENCHMARK(BM_FindLayerOrderStatements);

void BM_SelectorRank(benchmark::State& state) {
  // The list covers the forms that CSS weighs differently: `:where()` adds nothing to specificity,
  // while `:is()` and `:not()` count as their heaviest argument, so `:not(.x, #y)` weighs as much
  // as an id. The `of .a` part brings a selector into an `:nth-child` argument.
  const std::vector<std::string> selectors = {
      "&:hover",
      ".dark &",
      "&::before",
      "&:is(:hover, :focus-visible)",
      "&:nth-child(2n+1 of .a)",
      "[data-theme=\"dark\"] &:not(.x, #y)",
      "&:where(.group:hover *)",
      "& > :first-child",
  };
  for (auto _ : state) {
    for (const std::string& s : selectors) benchmark::DoNotOptimize(selector_rank(s));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * selectors.size()));
}
BENCHMARK(BM_SelectorRank);

// Nesting down to the bound costs one pass over the selector, not one per level.
void BM_SelectorRankDeep(benchmark::State& state) {
  // A depth of 2 gives `:is(.a, :is(.a, #x))`. The only id sits at the very bottom, so the rank
  // depends on the innermost level. The text is 9n + 2 bytes long, 902 at depth 100 and 45,002 at
  // 5,000, and a linear pass keeps the byte rate about level.
  std::string s;
  for (int i = 0; i < state.range(0); ++i) s += ":is(.a, ";
  s += "#x";
  for (int i = 0; i < state.range(0); ++i) s += ")";
  for (auto _ : state) benchmark::DoNotOptimize(selector_rank(s));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_SelectorRankDeep)->Arg(100)->Arg(1000)->Arg(5000);

void BM_NestSelector(benchmark::State& state) {
  for (auto _ : state) {
    // Both arguments are selector lists. `& + &` needs the replacement twice, and the comma in
    // `[data-x=',']` is quoted text: splitting at every comma would find four selectors in the
    // second list where there are three.
    benchmark::DoNotOptimize(nest_selector("&:hover, .dark &, & + &", ".a .b, .c, [data-x=','] d"));
  }
}
BENCHMARK(BM_NestSelector);

// Keeps the value strings together with the atoms that take their `value_text` from them, so the
// strings last as long as the atoms do.
struct AtomSet {
  std::vector<std::string> texts;
  std::vector<SortAtom> atoms;
};

// The properties and conditions of the large atom sets below.
constexpr const char* kProperties[] = {
    "color",          "backgroundColor", "margin",         "marginLeft",  "padding",      "paddingInline",
    "width",          "height",          "display",        "gap",         "borderRadius", "fontSize",
    "lineHeight",     "zIndex",          "opacity",        "flex",        "gridColumn",   "top",
    "left",           "insetBlock",      "overflowX",      "overflowY",   "transition",   "boxShadow",
    "fontWeight",     "letterSpacing",   "textAlign",      "cursor",      "position",     "inset",
    "maxWidth",       "minHeight",       "borderColor",    "borderWidth", "outline",      "alignItems",
    "justifyContent", "flexDirection",   "textDecoration", "animation"};
// Ten entries, which the `% 10` indexes below rely on. The names with an underscore are registered
// without it in `conditions()`. The `&:is(...)` and `@media print` entries are registered nowhere
// and are written out as raw conditions.
constexpr const char* kConditions[] = {
    "_hover", "_focus", "md", "lg", "_dark", "_before", "&:is(:hover, :focus)", "@media print", "sm", "_active"};

// 20,000 utility atoms over 40 properties, a few values each, under the usual conditions.
AtomSet utility_atoms() {
  AtomSet set;
  set.texts.reserve(20000);
  // The texts are completed before the first atom is made, so the vector cannot grow and move them
  // while atoms refer to them. Indexes modulo 40 and 500 repeat together every 1,000 atoms, so a
  // property meets 25 different texts.
  for (int i = 0; i < 20000; ++i) set.texts.push_back("v" + std::to_string(i % 500));
  for (int i = 0; i < 20000; ++i) {
    SortAtom a;
    a.property = kProperties[i % 40];
    a.value_kind = i % 7 == 0 ? AtomValueKind::Number : AtomValueKind::String;
    a.value_text = set.texts[i];
    // This test and the next never both hold, since i % 9 == 2 implies i % 3 == 2. An atom has
    // therefore at most one condition, and about four in nine have one. Atom 11 takes the second
    // branch and gets entry 1, `_focus`.
    if (i % 3 == 1) a.conditions.push_back(kConditions[i % 10]);
    if (i % 9 == 2) a.conditions.push_back(kConditions[(i / 10) % 10]);
    // Records the input position, so atoms that are equal in the other fields can still be told
    // apart.
    a.order = static_cast<uint64_t>(i);
    set.atoms.push_back(std::move(a));
  }
  return set;
}

// Registers selector conditions as queries and the three breakpoints as ready media queries. The
// widths of 40, 48 and 64rem are the ones that `large_project` puts in its theme.
ConditionTable conditions() {
  ConditionTable t;
  t.set_condition("hover", ConditionQuery::of_text("&:hover"));
  t.set_condition("focus", ConditionQuery::of_text("&:focus"));
  t.set_condition("active", ConditionQuery::of_text("&:active"));
  t.set_condition("dark", ConditionQuery::of_text(".dark &"));
  t.set_condition("before", ConditionQuery::of_text("&::before"));
  t.set_condition_value("sm", "@media screen and (min-width: 40rem)");
  t.set_condition_value("md", "@media screen and (min-width: 48rem)");
  t.set_condition_value("lg", "@media screen and (min-width: 64rem)");
  return t;
}

void BM_SortUtilityAtoms(benchmark::State& state) {
  AtomSet set = utility_atoms();
  ConditionTable table = conditions();
  for (auto _ : state) benchmark::DoNotOptimize(sort_utility_atoms(table, set.atoms));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.atoms.size()));
}
BENCHMARK(BM_SortUtilityAtoms)->Unit(benchmark::kMillisecond);

// 20,000 rules under a handful of media queries, sorted, merged and written.
RuleGroup rule_tree() {
  RuleGroup root;
  // The 48rem query stands before the 40rem one and is also the first one inserted, so the
  // at-rules do not arrive in ascending width and the sort has something to reorder.
  static const char* kAtRules[] = {"@media screen and (min-width: 48rem)", "@media screen and (min-width: 40rem)",
                                   "@media print"};
  for (int i = 0; i < 20000; ++i) {
    // For i = 5 the selector is `.u_5\:hover:hover`. The escaped colon belongs to the class name,
    // and only the second one starts the pseudo-class.
    RuleScope scope{".u_" + std::to_string(i) + "\\:hover:hover", {}, true};
    // One rule in four gets a media query, picked by i % 3: rule 4 gets the 40rem query and rule 8
    // the print one. The others have no at-rule.
    if (i % 4 == 0) scope.at_rules.push_back(kAtRules[i % 3]);
    std::vector<PendingDeclaration> d = {
        {"padding", std::to_string(i % 17) + "px", 0, 0, false},
        {"color", "var(--colors-red-" + std::to_string(i % 9) + ")", 0, 0, i % 11 == 0}};
    insert_rule(root, scope, d);
  }
  return root;
}

void BM_WriteRuleGroup(benchmark::State& state) {
  // Mode 0 writes readable CSS, mode 1 minified CSS, and mode 2 records operations and produces no
  // text.
  bool minify = state.range(0) == 1;
  bool record = state.range(0) == 2;
  // The tree is built, sorted and merged once before the loop, so only the writing is timed.
  // BM_BuildSortMergeRuleTree measures these preparing steps.
  RuleGroup root = rule_tree();
  sort_rule_group(root);
  merge_rule_group(root);
  size_t bytes = 0;
  for (auto _ : state) {
    // Both `into_ops` and `finish` are called on a moved writer and use it up, so each iteration
    // has to start with a new one.
    SheetWriter w = record ? SheetWriter::record(false) : SheetWriter::native(minify, 20000 * 96 + 64);
    write_layer_block(w, "utilities", [&] { write_rule_group(w, root); });
    if (record) {
      benchmark::DoNotOptimize(std::move(w).into_ops());
    } else {
      auto css = std::move(w).finish();
      bytes = css->size();
      benchmark::DoNotOptimize(css);
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 20000));
  // In mode 2 nothing assigns `bytes`, so the counter shows 0 there. In the other modes it is the
  // size of the last sheet written.
  state.counters["css_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteRuleGroup)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"mode"})->Unit(benchmark::kMillisecond);

void BM_BuildSortMergeRuleTree(benchmark::State& state) {
  for (auto _ : state) {
    // Sorting and merging change the tree in place, so a tree from an earlier round would already
    // be in order. Building it anew is therefore part of the measured time.
    RuleGroup root = rule_tree();
    sort_rule_group(root);
    merge_rule_group(root);
    benchmark::DoNotOptimize(root);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 20000));
}
BENCHMARK(BM_BuildSortMergeRuleTree)->Unit(benchmark::kMillisecond);

// The whole sheet of a large project: 2,000 tokens, 20,000 atoms of 40 utilities
// under the usual conditions, and 50 recipes with base, variant and compound classes.
struct Project {
  config::UserConfig config;
  std::vector<encoder::Atom> atoms;
  EncodedRecipes recipes;
  TokenDictionaryRef tokens;
};

// Builds the inputs in the order they depend on each other: JSON text, the config read from it,
// the token dictionary made from that config, then atoms and recipes that use its names.
Project large_project() {
  std::string json = R"j({"conditions": {"hover": "&:hover", "focus": "&:focus",
    "active": "&:active", "dark": ".dark &", "before": "&::before"},
    "theme": {"breakpoints": {"sm": "40rem", "md": "48rem", "lg": "64rem"}, "tokens": {"colors": {)j";
  for (int i = 0; i < 1000; ++i) {
    if (i > 0) json += ",";
    // Adding 100,000 keeps the number at six digits, so each token is a valid and different hex
    // colour: token 7 is `#100007`.
    json += "\"c" + std::to_string(i) + "\": {\"value\": \"#" + std::to_string(100000 + i) + "\"}";
  }
  json += R"j(}, "spacing": {)j";
  for (int i = 0; i < 1000; ++i) {
    if (i > 0) json += ",";
    json += "\"s" + std::to_string(i) + "\": {\"value\": \"" + std::to_string(i) + "px\"}";
  }
  json += R"j(}}}, "utilities": {"color": {"values": "colors"}, "backgroundColor": {"values": "colors"},
    "padding": {"values": "spacing", "shorthand": "p"}, "margin": {"values": "spacing", "shorthand": "m"},
    "gap": {"values": "spacing"}}})j";
  Project p;
  auto read = config::read_user_config(*parse_json(json));
  p.config = std::move(*read);
  Diagnostics diagnostics;
  p.tokens = sheet_token_dictionary(p.config, nullptr, diagnostics);
  p.atoms.reserve(20000);
  for (int i = 0; i < 20000; ++i) {
    std::string property = kProperties[i % 40];
    // Every atom distinct: token values for the token utilities, plain values elsewhere.
    std::string value = property == "color" || property == "backgroundColor" ? "c" + std::to_string(i / 40)
                        : property == "padding" || property == "margin" || property == "gap"
                            ? "s" + std::to_string(i / 40)
                            : std::to_string(i) + "px";
    encoder::AtomConditions conditions;
    if (i % 3 == 1) conditions.push_back(kConditions[i % 10]);
    if (i % 9 == 2) conditions.push_back(kConditions[(i / 10) % 10]);
    encoder::AtomValue v =
        i % 7 == 0 ? encoder::AtomValue::num(std::to_string(i)) : encoder::AtomValue::str(std::move(value));
    p.atoms.push_back(encoder::make_atom(std::move(property), std::move(v), std::move(conditions), false));
  }
  for (int r = 0; r < 50; ++r) {
    std::string name = "recipe" + std::to_string(r);
    // Makes one class of the current recipe with `n` entries. The property index starts at `r`, so
    // recipes differ in what they set, and wraps after 40. The third entry and each third one
    // after it are under `_hover`: for n = 8 those are k = 2 and 5. `k` also serves as the order
    // of the entry.
    auto group = [&](std::string cls, int n) {
      EncodedRecipeGroup g;
      g.recipe = name;
      g.class_name = std::move(cls);
      for (int k = 0; k < n; ++k) {
        encoder::AtomConditions conditions;
        if (k % 3 == 2) conditions.push_back("_hover");
        g.entries.push_back(encoder::ordered_atom(
            encoder::make_atom(kProperties[(r + k) % 40], encoder::AtomValue::str("v" + std::to_string(k)),
                               std::move(conditions), false),
            static_cast<uint64_t>(k)));
      }
      return g;
    };
    // A recipe gets one base class of 8 entries, four variant classes of 4 and one compound class
    // of 3. That is 27 entries, or 1,350 over the 50 recipes.
    p.recipes.base.push_back(group(name, 8));
    for (int v = 0; v < 4; ++v) p.recipes.variants.push_back(group(name + "--size_" + std::to_string(v), 4));
    p.recipes.compounds.push_back(group(name + "--cv", 3));
  }
  return p;
}

void BM_EmitCss(benchmark::State& state) {
  Project p = large_project();
  StylesheetInputs inputs;
  // `inputs` keeps the addresses of the config and the recipes, so `p` has to stay in place until
  // the last `emit_css` call.
  inputs.config = &p.config;
  inputs.atoms = p.atoms;
  inputs.recipes = &p.recipes;
  inputs.token_dictionary = p.tokens;
  StylesheetOptions options;
  // Mode 0 leaves both options off, mode 1 turns on minifying and mode 2 the polyfill, so the two
  // are never measured together.
  options.minify = state.range(0) == 1;
  options.polyfill = state.range(0) == 2;
  size_t bytes = 0;
  for (auto _ : state) {
    CssOutput out = emit_css(inputs, options);
    bytes = out.css.size();
    benchmark::DoNotOptimize(out);
  }
  // Only the utility atoms count as items, although the recipes and tokens are in the inputs too.
  // The rate is therefore the cost of the whole sheet spread over 20,000 atoms.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * p.atoms.size()));
  state.counters["css_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EmitCss)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"mode"})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo::stylesheet

BENCHMARK_MAIN();
