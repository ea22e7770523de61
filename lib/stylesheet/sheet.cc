/*
 * Turns one SheetInput into a finished stylesheet. write_sheet() sets up a WriterContext and a
 * SheetWriter, removes duplicate atoms, scans for used names when something needs them, and then
 * writes reset, base, tokens, recipes and utilities in that order. The layers share the writer and
 * a LayerRanges that notes where each block lies. Values refused along the way collect in
 * context.guard, which is emptied only after the last layer. With a rule cache, the utilities
 * layer merges new atoms into the order of the previous build instead of sorting all of them.
 */
#include "lib/stylesheet/sheet.h"

#include <algorithm>
#include <deque>
#include <limits>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "lib/config/model_queries.h"
#include "lib/shared/css_value.h"
#include "lib/shared/text.h"
#include "lib/stylesheet/context.h"
#include "lib/stylesheet/declarations.h"
#include "lib/stylesheet/polyfill.h"
#include "lib/stylesheet/rule_cache.h"
#include "lib/stylesheet/rules.h"
#include "lib/stylesheet/sections.h"
#include "lib/stylesheet/sort.h"
#include "lib/stylesheet/usage.h"
#include "lib/tokens/token.h"

namespace korvo::stylesheet {
namespace {

using encoder::Atom;

// Gives the largest size_t when the product would overflow. The test divides instead of
// multiplying so that it cannot overflow itself, and the zero check keeps that division valid.
size_t sat_mul(size_t a, size_t b) {
  if (a != 0 && b > std::numeric_limits<size_t>::max() / a) return std::numeric_limits<size_t>::max();
  return a * b;
}
size_t sat_add(size_t a, size_t b) { return a > std::numeric_limits<size_t>::max() - b ? a : a + b; }

// Uses the hash stored in the atom, so equal atoms must carry equal hashes. Together with
// AtomRefEq it makes a set of pointers compare the atoms behind them, not their addresses.
struct AtomRefHash {
  size_t operator()(const Atom* a) const { return static_cast<size_t>(a->hash); }
};
struct AtomRefEq {
  bool operator()(const Atom* a, const Atom* b) const { return *a == *b; }
};

// Token variables split by where they are declared: without a condition in base, and otherwise in
// one group per condition.
struct TokenPairs {
  std::vector<VariableDeclaration> base;
  std::vector<TokenConditionGroup> groups;
};

TokenPairs collect_token_pairs(const WriterContext& context, const tokens::DesignTokenDictionary& dictionary,
                               const ThemeSelection* selection) {
  TokenPairs out;
  TextMap<size_t> group_index;
  for (const tokens::DesignToken& token : dictionary.tokens()) {
    std::optional<std::string_view> name = token_declaration_name(token);
    if (!name) continue;
    if (tokens::token_flag(token, tokens::kExtIsNegative) || tokens::token_flag(token, tokens::kExtIsVirtual)) continue;
    // A refused value or name drops only this token. The refusal is reported at the end of the
    // build, when write_sheet() empties the guard. The name is not looked at once the value has
    // been refused.
    if (!context.guard.accept(token.value.view(), "token value") ||
        !context.guard.accept_identifier(*name, "token variable")) {
      continue;
    }
    VariableDeclaration pair{*name, token.value.view()};
    if (!token.condition) {
      out.base.push_back(pair);
      continue;
    }
    std::string_view condition = token.condition->view();
    // Theme tokens are written only when the static CSS settings select their theme. The null test
    // has to be here because theme_condition_selected() answers true for a null selection, which
    // would let all themes in.
    if (tokens::is_theme_condition(condition) &&
        (selection == nullptr || !theme_condition_selected(selection, condition))) {
      continue;
    }
    // Maps a condition to its position in out.groups, so groups keep the order in which their
    // conditions first appear. A position stays valid when the vector grows, which a pointer would
    // not.
    auto [it, inserted] = group_index.try_emplace(condition, out.groups.size());
    if (inserted) out.groups.push_back(TokenConditionGroup{condition, {}});
    out.groups[it->second].declarations.push_back(pair);
  }
  return out;
}

// The closure of `seed` over the variables that the values of used variables read.
TextSet used_token_variables(const TokenPairs& pairs, TextSet seed) {
  // One name can have several values, a base value and one for each condition. All of them are
  // followed, since any of them may apply in the browser.
  TextMap<std::vector<std::string_view>> values;
  auto index = [&](const std::vector<VariableDeclaration>& list) {
    for (const VariableDeclaration& d : list) values[d.name].push_back(d.value);
  };
  index(pairs.base);
  for (const TokenConditionGroup& g : pairs.groups) index(g.declarations);
  std::vector<std::string> work(seed.begin(), seed.end());
  while (!work.empty()) {
    std::string variable = std::move(work.back());
    work.pop_back();
    auto it = values.find(variable);
    // A name that no token declares has no values to follow. It stays in the result, where it
    // matches no declaration.
    if (it == values.end()) continue;
    for (std::string_view value : it->second) {
      TextSet read;
      collect_var_references(value, read);
      for (const std::string& name : read) {
        // Only names that are new to the set are queued, so variables that read each other in a
        // circle still end. With the seed "--a", where "--a" reads "--b" and "--b" reads "--a",
        // the result is both names and "--b" is queued once.
        if (seed.insert(name).second) work.push_back(name);
      }
    }
  }
  return seed;
}

// Marks every variable of a theme group as used, whether or not something reads it. Only the part
// of the condition before the first colon is tested. The names that the added values read are not
// followed here, so the caller has to compute the closure again.
void add_theme_token_references(const TokenPairs& pairs, TextSet& set) {
  for (const TokenConditionGroup& g : pairs.groups) {
    std::string_view first = g.condition.substr(0, g.condition.find(':'));
    if (first.size() <= 5 || !first.starts_with("_theme")) continue;
    for (const VariableDeclaration& d : g.declarations) set.emplace(d.name);
  }
}

void filter_pairs(std::vector<VariableDeclaration>& list, const TextSet& used) {
  std::erase_if(list, [&](const VariableDeclaration& d) { return !used.contains(d.name); });
}

std::string fmt_message(std::string_view text, std::initializer_list<std::string_view> args) {
  std::string out;
  auto arg = args.begin();
  for (size_t i = 0; i < text.size(); ++i) {
    // Placeholders are filled from left to right in a single pass, so a "{}" inside an inserted
    // argument is left alone. Once the arguments run out, any further "{}" is copied as it is.
    if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '}' && arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

void first_that_works_diagnostics(const WriterContext& context, std::span<const Atom* const> atoms,
                                  const EncodedRecipes* recipes, Diagnostics& out) {
  // The same property and value on many atoms gives one report.
  absl::flat_hash_set<std::pair<std::string, std::string>> seen;
  Diagnostics found;
  auto check = [&](std::string_view property, const encoder::AtomValue& value, bool important) {
    std::optional<std::string_view> text = atom_value_text(value);
    if (!text || !is_first_that_works(*text)) return;
    if (!seen.emplace(std::string(property), std::string(*text)).second) return;
    std::string p(property), v(*text);
    // Browsers accept nearly any text as the value of a custom property, so a later declaration
    // wins even if its value is useless where it is read. That is why falling back by order does
    // not work here, and the checks below are skipped.
    if (property.starts_with("--")) {
      found.push_back(Diagnostic::warning(
          "first_that_works_custom_property",
          fmt_message("`{}` is a custom property, so `{}` cannot fall back reliably. Put the fallback where the "
                      "variable is read instead, with `var({}, \xE2\x80\xA6)`.",
                      {p, v, p})));
      return;
    }
    auto args = split_first_that_works_args(*text);
    if (!args) {
      switch (first_that_works_fault(*text)) {
        case FirstThatWorksFault::Unbalanced:
          found.push_back(Diagnostic::error(
              "first_that_works_unbalanced",
              fmt_message("`{}: {}` has unbalanced brackets or quotes, so no CSS was emitted.", {p, v})));
          break;
        case FirstThatWorksFault::Arity:
          found.push_back(Diagnostic::error(
              "first_that_works_arity_invalid",
              fmt_message("`{}: {}` needs at least {} values; one value has nothing to fall back to. No CSS was "
                          "emitted.",
                          {p, v, "2"})));
          break;
        case FirstThatWorksFault::Nested:
          found.push_back(Diagnostic::error(
              "first_that_works_nested",
              fmt_message("`{}: {}` nests one fallback inside another. A run is already ordered, so list every "
                          "value in one `firstThatWorks(\xE2\x80\xA6)`. No CSS was emitted.",
                          {p, v})));
          break;
      }
      return;
    }
    // Compares each value with the first: a run passes when all of its values are marked or none
    // is, and "a !important, b" is mixed.
    if (!important) {
      bool first = split_important(args->front()).has_value();
      bool mixed = std::any_of(args->begin(), args->end(),
                               [&](std::string_view a) { return split_important(a).has_value() != first; });
      if (mixed) {
        found.push_back(Diagnostic::error(
            "first_that_works_importance_mixed",
            fmt_message("`{}: {}` marks only some values `!important`, so the important one always wins and the "
                        "rest never apply. Mark the whole run instead, with `firstThatWorks(\xE2\x80\xA6) "
                        "!important`. No CSS was emitted.",
                        {p, v})));
        return;
      }
    }
    // Only whether there is a result matters here; the declarations themselves are not used.
    if (!first_that_works_declarations(context, property, *args, important)) {
      found.push_back(Diagnostic::warning(
          "first_that_works_transform_unsupported",
          fmt_message("`{}` lowers each value of `{}` to a different set of declarations, so Korvo cannot order "
                      "them into one fallback. No CSS was emitted.",
                      {p, v})));
    }
  };
  for (const Atom* a : atoms) check(a->property, a->value, a->important);
  // The atomic entries of the recipes are not visited here, because write_sheet() has already
  // merged them into the atoms.
  if (recipes != nullptr) {
    for (const auto* list : {&recipes->base, &recipes->variants, &recipes->compounds}) {
      for (const EncodedRecipeGroup& g : *list) {
        for (const encoder::OrderedAtom& a : g.entries) check(a.property, a.value, a.important);
      }
    }
  }
  // Sorting by code and then by message makes the order of the reports independent of the order of
  // the atoms.
  std::stable_sort(found.begin(), found.end(), [](const Diagnostic& a, const Diagnostic& b) {
    if (a.code != b.code) return a.code < b.code;
    return a.message < b.message;
  });
  for (Diagnostic& d : found) out.push_back(std::move(d));
}

// Atomic recipe entries do not count, since they are written with the utilities. Groups without
// entries do not count either, so recipes that are all empty give no recipe layer.
bool has_recipe_output(const EncodedRecipes* recipes) {
  if (recipes == nullptr) return false;
  for (const auto* list : {&recipes->base, &recipes->variants, &recipes->compounds}) {
    for (const EncodedRecipeGroup& g : *list) {
      if (!g.entries.empty()) return true;
    }
  }
  return false;
}

// Stores the byte range of the block under the layer's enum value, which is also its index in
// LayerRanges. A layer that is never written keeps the default range.
template <class Body>
void layer_block(SheetWriter& writer, LayerRanges& ranges, CascadeLayer layer, std::string_view name, Body&& body) {
  ranges[static_cast<size_t>(layer)] = write_layer_block(writer, name, body);
}

void write_tokens_layer(const WriterContext& context, const SheetUsage* usage,
                        const std::optional<KeyframeDefinitions>& keyframes, SheetWriter& writer, LayerRanges& ranges,
                        std::string_view name) {
  const config::UserConfig& config = context.config;
  std::optional<ThemeSelection> selection = static_css_theme_conditions(config);
  TokenVariableSet set;
  bool token_css = false;
  if (context.tokens != nullptr) {
    TokenPairs pairs = collect_token_pairs(context, *context.tokens, selection ? &*selection : nullptr);
    if (config.optimize.remove_unused_tokens) {
      // The used variables are the starting set, and tokens that are read only by other used
      // tokens are added to it.
      TextSet used = used_token_variables(pairs, usage ? usage->used_variables : TextSet{});
      if (selection) {
        add_theme_token_references(pairs, used);
        // The theme variables were added after the first pass, so the names their values read may
        // still be missing. Without this second pass a theme could refer to a variable that the
        // filter below removes.
        used = used_token_variables(pairs, std::move(used));
      }
      filter_pairs(pairs.base, used);
      for (TokenConditionGroup& g : pairs.groups) filter_pairs(g.declarations, used);
      // Filtering can leave a condition with no declarations, which would otherwise go on to
      // become an empty block.
      std::erase_if(pairs.groups, [](const TokenConditionGroup& g) { return g.declarations.empty(); });
    }
    set.base = std::move(pairs.base);
    set.groups = token_condition_blocks(context, pairs.groups);
    token_css = !set.base.empty() || !set.groups.empty();
  }
  const TextSet* filter = nullptr;
  bool write_keyframes_block = keyframes.has_value();
  // With pruning on, the keyframes are written only if at least one defined name is used, and the
  // filter then limits the output to the used names. Without usage data nothing counts as used.
  if (keyframes && config.optimize.remove_unused_keyframes) {
    bool any = false;
    if (usage != nullptr) {
      for (const auto& [kf, stops] : keyframes->entries()) any = any || usage->used_keyframes.contains(kf);
    }
    write_keyframes_block = any;
    filter = usage ? &usage->used_keyframes : nullptr;
  }
  // Leaves before the layer block is opened, so a sheet without tokens and keyframes gets no empty
  // block.
  if (!token_css && !write_keyframes_block) return;
  layer_block(writer, ranges, CascadeLayer::Tokens, name, [&] {
    if (token_css) write_token_variable_rules(writer, set, variable_root(context));
    if (write_keyframes_block) write_keyframes(context, writer, *keyframes, filter);
  });
}

// One atom of the utilities layer in output order.
struct SortedUtility {
  // rule_order holds the conditions in nesting order, from which the rules are built. It stays
  // empty for an atom whose cached rules are reused. The two cache fields are null when the build
  // has no cache.
  const Atom* atom = nullptr;
  std::vector<std::string_view> rule_order;
  CachedUtility* cached = nullptr;
  const Atom* cached_atom = nullptr;  // the cache's own copy, which outlives this build's atoms
};

std::vector<SortedUtility> sort_utilities(const WriterContext& context, std::span<const Atom* const> atoms) {
  std::vector<SortAtom> views;
  views.reserve(atoms.size());
  for (const Atom* a : atoms) views.push_back(sort_atom(*a));
  std::vector<SortedUtility> out;
  out.reserve(atoms.size());
  // r.index is the position in views, which was filled in the order of atoms, so it leads back to
  // the atom.
  for (UtilitySortRecord& r : sort_utility_atoms(context.conditions, views)) {
    out.push_back(SortedUtility{atoms[r.index], std::move(r.ordered_conditions), nullptr});
  }
  return out;
}

// The same order from the last build's: the atoms it knew keep their order
// (the configuration is the same, so is the order) and only the new ones are
// sorted and merged in. The order is total over distinct atoms, so the result
// equals a full sort.
std::vector<SortedUtility> sort_utilities(const WriterContext& context, std::span<const Atom* const> atoms,
                                          UtilityRuleCache& cache) {
  std::vector<const Atom*> fresh;
  std::vector<UtilityRuleCache::Placed> fresh_placed;
  for (const Atom* a : atoms) {
    bool is_new = false;
    // Every atom of this build must be entered before the loop over cache.order() below, because
    // used_now() is asked there which of the earlier atoms are still wanted.
    UtilityRuleCache::Placed placed = cache.enter(*a, is_new);
    if (is_new) {
      fresh.push_back(a);
      fresh_placed.push_back(placed);
    }
  }
  std::vector<UtilityRuleCache::Placed> kept;
  kept.reserve(cache.order().size());
  // The last build's order holds no new atoms yet, and skipping the unused ones leaves the rest in
  // sorted order, which the binary search below needs.
  for (const UtilityRuleCache::Placed& placed : cache.order()) {
    if (cache.used_now(*placed.second)) kept.push_back(placed);
  }
  // Only the kept atoms a search or a remake meets get a record.
  std::deque<SortAtom> kept_views;
  // Records are keyed by position in kept and made on demand. The views they are made from sit in
  // a deque because adding to its end leaves earlier elements in place, while a vector could move
  // them.
  absl::flat_hash_map<size_t, UtilitySortRecord> kept_records;
  auto kept_record = [&](size_t i) -> UtilitySortRecord& {
    auto [it, inserted] = kept_records.try_emplace(i);
    if (inserted) {
      kept_views.push_back(sort_atom(*kept[i].first));
      it->second = utility_sort_record(context.conditions, kept_views.back(), i);
    }
    // This reference holds only until the next call, since an insertion may make the hash map move
    // its values. Both users finish with it at once: one compares, the other copies the conditions
    // out.
    return it->second;
  };
  std::vector<SortedUtility> out;
  out.reserve(kept.size() + fresh.size());
  size_t next = 0;
  auto take_kept = [&](size_t end) {
    for (; next < end; ++next) {
      SortedUtility item{kept[next].first, {}, kept[next].second, kept[next].first};
      // Rules that are not kept are made again, which needs the nesting order.
      if (!item.cached->reusable) item.rule_order = kept_record(next).ordered_conditions;
      out.push_back(std::move(item));
    }
  };
  std::vector<SortAtom> views;
  views.reserve(fresh.size());
  for (const Atom* a : fresh) views.push_back(sort_atom(*a));
  for (UtilitySortRecord& r : sort_utility_atoms(context.conditions, views)) {
    // Starts at next because the new atoms are sorted too, so a later one cannot belong before an
    // earlier one. With kept A, C, E and new B, D, the search for B ends at 1, which writes A and
    // then B. The search for D starts at 1 and ends at 2, which writes C and then D. The call
    // after the loop writes E.
    size_t low = next;
    size_t high = kept.size();
    while (low < high) {
      const size_t mid = low + (high - low) / 2;
      if (utility_order_less(kept_record(mid), r)) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    take_kept(low);
    out.push_back(SortedUtility{fresh[r.index], std::move(r.ordered_conditions), fresh_placed[r.index].second,
                                fresh_placed[r.index].first});
  }
  take_kept(kept.size());

  std::vector<UtilityRuleCache::Placed> order;
  order.reserve(out.size());
  // Stores the cache's own copies of the atoms. The atoms passed in belong to this build and may
  // be gone by the next one.
  for (const SortedUtility& item : out) order.emplace_back(item.cached_atom, item.cached);
  cache.set_order(std::move(order));
  return out;
}

// The utility's own layer of an atom, when it has one that may be written.
std::optional<std::string_view> utility_layer(const WriterContext& context, const Atom& atom, CachedUtility* cached) {
  const utility::UtilityRegistry& registry = context.registry;
  auto lookup = [&]() -> const std::optional<std::string>* {
    std::string_view property = atom.property;
    if (registry.shorthands_enabled) property = utility::resolve_shorthand(registry, property);
    auto it = registry.utilities.find(property);
    return it == registry.utilities.end() ? nullptr : &it->second.layer;
  };
  std::optional<std::string_view> layer;
  if (cached != nullptr) {
    // The outer optional says whether the lookup has been done, the inner one whether there is a
    // layer. Storing an empty inner value remembers a miss, so atoms without a layer are looked up
    // only once too.
    if (!cached->layer) {
      const std::optional<std::string>* found = lookup();
      cached->layer = found != nullptr ? *found : std::nullopt;
    }
    if (*cached->layer) layer = **cached->layer;
  } else if (const std::optional<std::string>* found = lookup(); found != nullptr && *found) {
    layer = **found;
  }
  // The name is checked on each call and the verdict is not cached, so a refused name is reported
  // again when the atom comes from the cache. The atom is not lost: without a layer it joins the
  // main rules.
  if (layer && !context.guard.accept(*layer, "layer name")) return std::nullopt;
  return layer;
}

void write_utilities_layer(const WriterContext& context, std::span<const Atom* const> atoms,
                           std::span<const ViewTransitionEntry> view_transitions, SheetWriter& writer,
                           LayerRanges& ranges, std::string_view name, UtilityRuleCache* cache, size_t threads) {
  // An entry with none of its four parts has nothing to write, so it must not cause a layer block
  // on its own.
  bool has_view_transitions = std::any_of(view_transitions.begin(), view_transitions.end(), [](const auto& vt) {
    return vt.group || vt.image_pair || vt.old || vt.new_;
  });
  if (atoms.empty() && !has_view_transitions) return;
  std::vector<SortedUtility> sorted =
      cache != nullptr ? sort_utilities(context, atoms, *cache) : sort_utilities(context, atoms);

  std::vector<UtilityAtomEntry> main;
  std::vector<std::pair<std::string_view, std::vector<UtilityAtomEntry>>> layered;
  TextMap<size_t> layer_index;
  main.reserve(sorted.size());
  for (const SortedUtility& s : sorted) {
    UtilityAtomEntry entry{s.atom, s.rule_order, s.cached};
    if (std::optional<std::string_view> layer = utility_layer(context, *s.atom, s.cached)) {
      // Layers are kept in the order in which their first atom appears in the sorted list, and
      // atoms within a layer keep their sorted order.
      auto [slot, inserted] = layer_index.try_emplace(*layer, layered.size());
      if (inserted) layered.emplace_back(*layer, std::vector<UtilityAtomEntry>{});
      layered[slot->second].second.push_back(entry);
    } else {
      main.push_back(entry);
    }
  }
  UtilitiesTail tail;
  tail.has_view_transitions = has_view_transitions;
  tail.view_transitions = view_transitions;
  if (cache != nullptr) {
    // The tree is written inside the layer's block.
    std::optional<RuleTextPlace> place;
    // Rule text can be prepared ahead only for a writer in native mode, where the depth and the
    // minify setting that it will be written with are already known.
    if (writer.mode() == WriterMode::Native) place = RuleTextPlace{writer.depth() + 1, writer.minify()};
    utility_rule_tree(context, main, cache->tree(), threads, place);
    tail.main_tree = &cache->tree();
  } else {
    tail.main_group = utility_rules(context, main);
  }
  // Rules for separate layers are built afresh in each build; only the main rules live in the
  // cache's tree.
  for (auto& [layer, entries] : layered) {
    RuleGroup group = utility_rules(context, entries);
    if (!group.empty()) tail.layer_groups.emplace_back(std::string(layer), std::move(group));
  }
  const bool main_empty = tail.main_tree != nullptr ? tail.main_tree->empty() : tail.main_group.empty();
  // Atoms may turn out to give no rules at all, so emptiness is tested again once the rules exist
  // and before the block is opened.
  if (main_empty && tail.layer_groups.empty() && !has_view_transitions) return;
  layer_block(writer, ranges, CascadeLayer::Utilities, name, [&] { write_view_transitions(context, tail, writer); });
}

}  // namespace

LayerNames configured_layer_names(const config::CascadeLayers& layers) { return config::effective_layer_names(layers); }

// Keeps the first of several equal atoms and the order of the input. The result borrows the
// pointers, so the atoms must outlive it.
std::vector<const Atom*> collect_unique_atoms(std::span<const Atom* const> atoms) {
  std::vector<const Atom*> out;
  out.reserve(atoms.size());
  absl::flat_hash_set<const Atom*, AtomRefHash, AtomRefEq> seen;
  seen.reserve(atoms.size());
  for (const Atom* a : atoms) {
    if (seen.insert(a).second) out.push_back(a);
  }
  return out;
}

// No result means that no list of themes is configured, which differs from a list that selects
// nothing. A "*" anywhere in the list wins over names, so it is searched for first. A name that is
// not among the configured themes is ignored, and "dark" becomes the condition "_themeDark".
std::optional<ThemeSelection> static_css_theme_conditions(const config::UserConfig& config) {
  const Json& static_css = config.static_css;
  if (!static_css.is_object()) return std::nullopt;
  auto themes = static_css.find("themes");
  if (themes == static_css.end() || !themes->is_array()) return std::nullopt;
  ThemeSelection selection;
  for (const Json& item : *themes) {
    if (item.is_string() && item == "*") selection.all = true;
  }
  if (selection.all) return selection;
  for (const Json& item : *themes) {
    if (!item.is_string()) continue;
    const std::string& name = item.get_ref<const std::string&>();
    if (config.themes.contains(name)) selection.conditions.insert("_theme" + capitalize(name).str());
  }
  return selection;
}

bool theme_condition_selected(const ThemeSelection* selection, std::string_view condition) {
  if (selection == nullptr || selection->all) return true;
  // Only the first part of a combined condition names the theme: "_themeDark:_hover" is looked up
  // as "_themeDark". Without a colon the whole text is used.
  std::string_view first = condition.substr(0, condition.find(':'));
  if (first.size() <= 5 || !first.starts_with("_theme")) return false;
  return selection->conditions.contains(first);
}

// A conflict needs three things: a plain string value, a utility that registers the same variable,
// and CSS that reads it. Without a set of read variables none can be shown, so the result is
// empty.
Diagnostics global_var_utility_conflicts(const config::UserConfig& config, const TextSet* read) {
  Diagnostics out;
  if (!config.global_vars.is_object() || read == nullptr) return out;
  for (const auto& [name, value] : config.global_vars.items()) {
    if (!value.is_string()) continue;
    auto it = config.utility_global_vars.find(name);
    if (it == config.utility_global_vars.end() || !read->contains(name)) continue;
    const std::string& utility = it->second;
    out.push_back(Diagnostic::warning(
        "global_var_utility_conflict",
        fmt_message("globalVars `{}` shadows the `@property` registration from the `{}` utility, and your CSS "
                    "reads that variable. The registration is lost, so `{}` starts inheriting and `{}` may "
                    "misbehave. Pass an `@property` object instead of a plain value.",
                    {name, utility, name, utility})));
  }
  return out;
}

SheetOutput write_sheet(const SheetInput& input, uint32_t flags) {
  const config::UserConfig& config = *input.config;
  const bool minify = (flags & kSheetMinify) != 0;
  const bool polyfill = (flags & 0x00FF0000u) != 0;
  const bool declaration = (flags & kSheetLayerDeclaration) != 0;
  const LayerNames names = configured_layer_names(config.layers);
  WriterContext context = build_writer_context(config, *input.registry, input.utility_styles, input.tokens);
  if (input.atom_file != nullptr && *input.atom_file) context.atom_file = input.atom_file;

  size_t atomic_count = input.recipes ? input.recipes->atomic.size() : 0;
  size_t entry_count = 0;
  if (input.recipes != nullptr) {
    for (const auto* list : {&input.recipes->base, &input.recipes->variants, &input.recipes->compounds}) {
      for (const EncodedRecipeGroup& g : *list) entry_count = sat_add(entry_count, g.entries.size());
    }
  }
  // Initial size for the native writer: 96 bytes for each atom, 64 for each recipe entry and 64
  // more, so 10 atoms without recipes ask for 10 * 96 + 64 = 1024. Duplicates are still counted at
  // this point.
  size_t reserve =
      sat_add(sat_add(sat_mul(sat_add(input.atoms.size(), atomic_count), 96), sat_mul(entry_count, 64)), 64);
  SheetWriter writer = polyfill ? SheetWriter::record(minify) : SheetWriter::native(minify, reserve);
  LayerRanges ranges;
  bool recipe_output = has_recipe_output(input.recipes);

  // In CSS the first mention of a layer name fixes its place in the cascade, so these statements
  // have to come before any layer block.
  if (!polyfill) {
    auto [recipes_statement, slots_statement] = recipe_sublayer_statements(names, minify);
    const char* newline = minify ? "" : "\n";
    if (declaration) {
      std::string statement = "@layer ";
      for (size_t i = 0; i < names.size(); ++i) {
        if (i > 0) statement += ", ";
        statement += names[i];
      }
      statement += ';';
      statement += newline;
      writer.write_raw(statement);
    }
    // The order of the recipe sublayers matters as soon as recipes are written, so these two
    // statements appear even when the general declaration was not asked for.
    if (declaration || recipe_output) {
      writer.write_raw(recipes_statement + newline);
      writer.write_raw(slots_statement + newline);
    }
  }

  // Reset.
  bool preflight = false;
  std::optional<std::string_view> scope;
  bool element_level = false;
  // The setting is either a plain switch or a set of options, and giving options turns the reset
  // on.
  if (const bool* on = std::get_if<bool>(&config.preflight)) {
    preflight = *on;
  } else if (const auto* options = std::get_if<config::PreflightOptions>(&config.preflight)) {
    preflight = true;
    if (options->scope) {
      scope = *options->scope;
      // A scope that would break the sheet must not silently reset the whole page.
      if (!context.guard.accept(*scope, "preflight scope")) preflight = false;
    }
    element_level = options->level == config::PreflightLevel::kElement;
  }
  if (preflight) {
    layer_block(writer, ranges, CascadeLayer::Reset, layer_name(names, CascadeLayer::Reset),
                [&] { write_preflight(writer, scope, element_level); });
  }

  // The sheet's own atoms come first, so when a recipe holds an equal atom the sheet's copy is the
  // one that is kept.
  std::vector<const Atom*> refs(input.atoms.begin(), input.atoms.end());
  if (input.recipes != nullptr) {
    refs.reserve(refs.size() + atomic_count);
    for (const Atom& a : input.recipes->atomic) refs.push_back(&a);
  }
  std::vector<const Atom*> atoms = collect_unique_atoms(refs);
  std::optional<KeyframeDefinitions> keyframes = merge_keyframes(config.theme.keyframes, input.file_keyframes);

  std::optional<SheetUsage> usage;
  bool object_vars = false;
  if (config.global_vars.is_object()) {
    for (const auto& [name, value] : config.global_vars.items()) object_vars = object_vars || value.is_object();
  }
  // The scan is skipped unless something will read its result: pruning, object values among the
  // global variables, or utilities that register variables. In the last case it also supplies the
  // set that the conflict check below needs.
  if (config.optimize.remove_unused_tokens || config.optimize.remove_unused_keyframes || object_vars ||
      !config.utility_global_vars.empty()) {
    // The sources refer to atoms and keyframes, so both must be complete before the scan.
    UsageSources sources{input.token_references, atoms,
                         input.recipes,          input.view_transitions,
                         input.position_try,     keyframes ? &*keyframes : nullptr};
    usage = scan_sheet_usage(context, sources);
  }

  Diagnostics diagnostics;
  if (config.global_vars.is_object()) {
    for (Diagnostic& d : global_var_utility_conflicts(config, usage ? &usage->used_variables : nullptr)) {
      diagnostics.push_back(std::move(d));
    }
  }
  first_that_works_diagnostics(context, atoms, input.recipes, diagnostics);

  const SheetUsage* used = usage ? &*usage : nullptr;
  layer_block(writer, ranges, CascadeLayer::Base, layer_name(names, CascadeLayer::Base),
              [&] { write_global_base(context, used, input.position_try, writer); });
  write_tokens_layer(context, used, keyframes, writer, ranges, layer_name(names, CascadeLayer::Tokens));
  if (recipe_output) {
    std::vector<const EncodedRecipeGroup*> lists[3];
    const std::vector<EncodedRecipeGroup>* sources[3] = {&input.recipes->base, &input.recipes->variants,
                                                         &input.recipes->compounds};
    for (size_t i = 0; i < 3; ++i) {
      for (const EncodedRecipeGroup& g : *sources[i]) lists[i].push_back(&g);
    }
    // Recipes are not written through layer_block(), so their range is taken from the size of the
    // output before and after. A recording writer gets an empty range instead.
    size_t start = writer.size();
    write_recipe_rules(context, writer, layer_name(names, CascadeLayer::Recipes), lists[0], lists[1], lists[2]);
    ranges[static_cast<size_t>(CascadeLayer::Recipes)] =
        writer.mode() == WriterMode::Record ? ByteRange{} : ByteRange{start, writer.size()};
  }
  UtilityRuleCache* cache = input.rule_cache;
  // When the cache declines this build, it is dropped for the rest of the function, so the
  // utilities are sorted in full and end_build() is not called without a begun build.
  if (cache != nullptr && !cache->begin_build(config, input.token_dictionary, input.utility_styles)) cache = nullptr;
  write_utilities_layer(context, atoms, input.view_transitions, writer, ranges,
                        layer_name(names, CascadeLayer::Utilities), cache, input.threads);
  if (cache != nullptr) cache->end_build();

  // Comes after the last layer because refusals are added while layers are written; taken earlier,
  // those of the utilities would be missing.
  for (Diagnostic& d : context.guard.take()) diagnostics.push_back(std::move(d));
  return finish_sheet(std::move(writer), polyfill, names, minify, ranges, std::move(diagnostics));
}

}  // namespace korvo::stylesheet
