/*
 * Turns prepared recipes into entries with finished class names and encoded atoms, then answers
 * queries against that index. For each recipe, build_recipe_index registers the JSX names and
 * expressions, then builds the entry, where base, variant values and compounds share the same
 * naming and encoding helpers. The regex set comes last, because it covers the expressions of
 * recipes and slot recipes together. The queries only read the index, and several return views or
 * pointers into it, so it must outlive their results and stay unchanged meanwhile. Hashing and
 * prefixing of whole class names is a separate step, done by the finalize functions.
 */
#include "lib/system/recipe_index.h"

#include <algorithm>
#include <utility>

#include "lib/encoder/encode.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/system/unset_props.h"

namespace korvo::system {
namespace {

using literal::LiteralValue;

// The sink borrows the conditions, so the context must stay alive during the call. The result is a
// hash set: an atom equal to one already in it is dropped, and iteration order means nothing, so
// the sequence survives only in the order number each atom carries.
OrderedAtomSet encode_class_atoms(const LiteralValue& style, const RecipeIndexContext& context) {
  encoder::AtomSink sink;
  sink.conditions = encoder::ConditionNames::borrow(context.conditions);
  const encoder::EncodeContext encode{context.breakpoints, context.registry, true};
  std::vector<encoder::OrderedAtom> atoms = encoder::encode_atoms_with(sink, style, encode);
  OrderedAtomSet set;
  set.reserve(atoms.size());
  for (encoder::OrderedAtom& atom : atoms) set.insert(std::move(atom));
  return set;
}

RecipeClassEntry class_entry(std::string class_name, const LiteralValue& style, RecipeOrderKey order,
                             const RecipeIndexContext& context) {
  return RecipeClassEntry{std::move(class_name), encode_class_atoms(style, context), order};
}

// Clamps instead of wrapping: a count of 4294967295 or more becomes 4294967295, so a huge position
// sorts last and not back among the first ones.
uint32_t saturate(size_t n) { return n >= kUnknownSlotPosition ? kUnknownSlotPosition : static_cast<uint32_t>(n); }

// With slots root and label, label gives 1. A slot the recipe does not list gives the largest
// value, so its classes order after those of the listed slots.
uint32_t slot_position(std::span<const std::string> slots, std::string_view slot) {
  const auto it = std::find(slots.begin(), slots.end(), slot);
  return it == slots.end() ? kUnknownSlotPosition : saturate(static_cast<size_t>(it - slots.begin()));
}

// Compounds that share a class name get consecutive order numbers, so their
// atoms never interleave in the output.
void renumber_class_atoms(RecipeClassEntry& entry, TextMap<uint64_t>& counters) {
  // A class name seen for the first time gets a counter of 0, and its atoms keep their numbers. If
  // that first entry holds 3 atoms, the counter becomes 3, and an atom numbered 0 in the next
  // entry of the same name becomes 3.
  uint64_t& counter = counters[entry.class_name];
  if (counter != 0) {
    OrderedAtomSet renumbered;
    renumbered.reserve(entry.atoms.size());
    // Set elements are const, so each one is taken out as a node before its number changes. The
    // iterator must move on before extract, which invalidates the position it removes.
    for (auto it = entry.atoms.begin(); it != entry.atoms.end();) {
      auto node = entry.atoms.extract(it++);
      node.value().order += counter;
      renumbered.insert(std::move(node.value()));
    }
    entry.atoms = std::move(renumbered);
  }
  counter += entry.atoms.size();
}

// Sources, owners and compiled expressions are pushed together, so one position means the same
// expression in all three lists; match_recipe_names depends on that. Each regex must be non-null,
// since its pattern is read here. A JSX name shared by several recipes collects all of them.
void register_recipe_jsx(RecipeIndex& index, const std::string& recipe, std::span<const std::string> jsx_names,
                         std::span<const SharedRegex> regexes) {
  for (const std::string& name : jsx_names) index.jsx_names[name].push_back(recipe);
  for (const SharedRegex& regex : regexes) {
    index.regex_sources.push_back(regex->pattern());
    index.regex_recipes.push_back(recipe);
    index.regexes.push_back(regex);
  }
}

RecipeIndexEntry recipe_entry(const PreparedRecipe& prepared, const RecipeIndexContext& context) {
  const recipes::Recipe& recipe = prepared.recipe;
  RecipeIndexEntry entry;
  entry.name = prepared.name;
  entry.class_name = recipe_class_name(prepared.class_name);
  // A reference into the local entry, so the class name must not be changed or moved from while
  // the names below are being built.
  const std::string& class_name = entry.class_name;
  entry.variant_names = TextSet(prepared.variant_names.begin(), prepared.variant_names.end());
  entry.default_texts = default_variant_texts(recipe.default_variants);
  if (recipe.base) entry.base = class_entry(class_name, *recipe.base, {0, 0, 0}, context);
  entry.variants.reserve(recipe.variants.size());
  for (size_t i = 0; i < recipe.variants.size(); ++i) {
    const auto& [variant, values] = recipe.variants[i];
    VariantClassTable table{variant, {}};
    for (size_t j = 0; j < values.size(); ++j) {
      const auto& [value, style] = values[j];
      std::string name = variant_class_name(class_name, variant, context.separator, value);
      // The order key uses the positions of the variant and the value in the configuration,
      // because the map does not keep them. If a value occurs twice, the later entry replaces the
      // earlier one.
      table.values.insert_or_assign(value, class_entry(std::move(name), style, {saturate(i), saturate(j), 0}, context));
    }
    entry.variants.push_back(std::move(table));
  }
  // One set of counters serves all compounds of this recipe; creating it inside the loop would
  // restart the numbers for compounds that share a class name.
  TextMap<uint64_t> counters;
  entry.compounds.reserve(recipe.compound_variants.size());
  for (size_t k = 0; k < recipe.compound_variants.size(); ++k) {
    const recipes::CompoundVariant& compound = recipe.compound_variants[k];
    // The selections become text first because the class name is derived from those same texts; a
    // match on the selections and the name thus rest on one spelling.
    CompoundIndexEntry out{compound_selection_texts(compound.selections), {}};
    const auto pairs = sorted_compound_pairs(out.selections);
    std::string name = compound_variant_key(class_name, pairs, compound.class_name, context.separator, context.hash);
    out.entry = class_entry(std::move(name), compound.css, {saturate(k), 0, 0}, context);
    renumber_class_atoms(out.entry, counters);
    entry.compounds.push_back(std::move(out));
  }
  return entry;
}

SlotRecipeIndexEntry slot_recipe_entry(const PreparedSlotRecipe& prepared, const RecipeIndexContext& context) {
  const recipes::SlotRecipe& recipe = prepared.recipe;
  SlotRecipeIndexEntry entry;
  entry.name = prepared.name;
  entry.class_name = recipe_class_name(prepared.class_name);
  entry.separator = context.separator;
  entry.variant_names = TextSet(prepared.variant_names.begin(), prepared.variant_names.end());
  // The slots must be in place before the first slot_position call below, or every slot would
  // count as unknown.
  entry.slots = recipe.slots;
  entry.default_texts = default_variant_texts(recipe.default_variants);
  for (const auto& [slot, style] : recipe.base) {
    entry.base.insert_or_assign(slot, class_entry(slot_class_name(entry.class_name, slot), style,
                                                  {0, 0, slot_position(entry.slots, slot)}, context));
  }
  entry.variants.reserve(recipe.variants.size());
  for (size_t i = 0; i < recipe.variants.size(); ++i) {
    const auto& [variant, values] = recipe.variants[i];
    SlotVariantClassTable table{variant, {}};
    for (size_t j = 0; j < values.size(); ++j) {
      const auto& [value, styles] = values[j];
      std::vector<SlotClassEntry> slots;
      slots.reserve(styles.size());
      // Only slots that the value styles get an entry, in the order the styles list them; the
      // order key still uses the position in the recipe's own slot list.
      for (const auto& [slot, style] : styles) {
        std::string name =
            variant_class_name(slot_class_name(entry.class_name, slot), variant, context.separator, value);
        const RecipeOrderKey order{saturate(i), saturate(j), slot_position(entry.slots, slot)};
        slots.push_back({slot, class_entry(std::move(name), style, order, context)});
      }
      table.values.insert_or_assign(value, std::move(slots));
    }
    entry.variants.push_back(std::move(table));
  }
  // The counters span the slots as well as the compounds. A compound with its own class name gives
  // that same name to each slot it styles, so if root has 2 atoms, the numbers of label are raised
  // by 2.
  TextMap<uint64_t> counters;
  entry.compounds.reserve(recipe.compound_variants.size());
  for (size_t k = 0; k < recipe.compound_variants.size(); ++k) {
    const recipes::SlotCompoundVariant& compound = recipe.compound_variants[k];
    SlotCompoundIndexEntry out{compound_selection_texts(compound.selections), {}};
    const auto pairs = sorted_compound_pairs(out.selections);
    for (const auto& [slot, style] : compound.css) {
      std::string name = compound_variant_key(slot_class_name(entry.class_name, slot), pairs, compound.class_name,
                                              context.separator, context.hash);
      const RecipeOrderKey order{saturate(k), 0, slot_position(entry.slots, slot)};
      out.slots.push_back({slot, class_entry(std::move(name), style, order, context)});
      renumber_class_atoms(out.slots.back().entry, counters);
    }
    entry.compounds.push_back(std::move(out));
  }
  return entry;
}

// Changes only the bytes A to Z and leaves others, including UTF-8 sequences, as they are, so the
// length stays the same and no locale is involved.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string recipe_class_name(std::string_view class_name) { return underscore_whitespace(class_name); }

// The base and the separator go in unchanged. For example, base card__header, variant size,
// separator _ and value sm give card__header--size_sm.
std::string variant_class_name(std::string_view base, std::string_view variant, std::string_view separator,
                               std::string_view value) {
  std::string out(base);
  out += "--";
  out += underscore_whitespace(variant);
  out += separator;
  out += underscore_whitespace(value);
  return out;
}

std::string slot_class_name(std::string_view base, std::string_view slot) {
  std::string out(base);
  out += "__";
  out += underscore_whitespace(slot);
  return out;
}

// Defaults are kept as text, in the same form compound_selection_texts uses for accepted values. A
// variant listed twice keeps its later value.
TextMap<std::string> default_variant_texts(const recipes::DefaultVariants& defaults) {
  TextMap<std::string> out;
  out.reserve(defaults.size());
  for (const auto& [variant, value] : defaults) out.insert_or_assign(variant, recipes::variant_value_to_string(value));
  return out;
}

std::vector<CompoundSelection> compound_selection_texts(const recipes::VariantSelections& selections) {
  std::vector<CompoundSelection> out;
  out.reserve(selections.size());
  for (const auto& [variant, values] : selections) {
    CompoundSelection selection{variant, {}};
    selection.accepted.reserve(values.size());
    for (const recipes::VariantValue& value : values)
      selection.accepted.push_back(recipes::variant_value_to_string(value));
    out.push_back(std::move(selection));
  }
  return out;
}

// Makes the pairs independent of the order in which variants were written: tone red and size sm or
// md give (size, sm|md), (tone, red). Accepted values keep their written order, and a selection
// without any gives an empty text.
std::vector<std::pair<std::string, std::string>> sorted_compound_pairs(std::span<const CompoundSelection> texts) {
  std::vector<std::pair<std::string, std::string>> pairs;
  pairs.reserve(texts.size());
  for (const CompoundSelection& selection : texts) {
    std::string joined;
    for (size_t i = 0; i < selection.accepted.size(); ++i) {
      if (i > 0) joined += '|';
      joined += selection.accepted[i];
    }
    pairs.emplace_back(selection.variant, std::move(joined));
  }
  std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return pairs;
}

std::string compound_variant_key(std::string_view class_name,
                                 std::span<const std::pair<std::string, std::string>> pairs,
                                 const std::optional<std::string>& own_class_name, std::string_view separator,
                                 bool hash) {
  // A compound's own class name is used exactly as written, without the recipe's class name, hash
  // or separator.
  if (own_class_name) return *own_class_name;
  std::vector<std::pair<std::string_view, std::string_view>> sorted(pairs.begin(), pairs.end());
  // Sorted here too, so a caller may pass pairs in any order and still get the same key. The
  // copies are views into the given pairs, which stay alive for the whole call.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string key;
  // For size sm and tone red, the hashed text is size=sm,tone=red, with white space left as it is.
  // Without hashing, class name button and separator _ give button--compound__size_sm__tone_red.
  if (hash) {
    std::string text;
    for (size_t i = 0; i < sorted.size(); ++i) {
      if (i > 0) text += ',';
      text += sorted[i].first;
      text += '=';
      text += sorted[i].second;
    }
    key = to_hash(text);
  } else {
    key = "compound__";
    for (size_t i = 0; i < sorted.size(); ++i) {
      if (i > 0) key += "__";
      key += underscore_whitespace(sorted[i].first);
      key += separator;
      key += underscore_whitespace(sorted[i].second);
    }
  }
  std::string out(class_name);
  out += "--";
  out += key;
  return out;
}

RecipeIndex build_recipe_index(std::span<const PreparedRecipe> recipes,
                               std::span<const PreparedSlotRecipe> slot_recipes, const RecipeIndexContext& context,
                               std::string_view class_prefix) {
  RecipeIndex index;
  index.class_prefix = class_prefix;
  index.hash_class_names = context.hash;
  index.recipes.reserve(recipes.size());
  for (const PreparedRecipe& prepared : recipes) {
    register_recipe_jsx(index, prepared.name, prepared.jsx_names, prepared.jsx_regexes);
    index.recipes.insert_or_assign(prepared.name, recipe_entry(prepared, context));
  }
  index.slot_recipes.reserve(slot_recipes.size());
  for (const PreparedSlotRecipe& prepared : slot_recipes) {
    register_recipe_jsx(index, prepared.name, prepared.jsx_names, prepared.jsx_regexes);
    index.slot_recipes.insert_or_assign(prepared.name, slot_recipe_entry(prepared, context));
  }
  // Must follow both loops: a hit of the set is used as a position in the expression lists, so the
  // set has to be built from the complete list in its final order.
  index.regex_set = extractor::build_regex_set(index.regexes);
  return index;
}

// The returned names are views into the index. Exact names come first, and nothing removes
// repeats, so a recipe that matches both by name and by expression is listed twice.
RecipeNames match_recipe_names(const RecipeIndex& index, std::string_view element) {
  RecipeNames out;
  if (!index.jsx_names.empty()) {
    if (auto it = index.jsx_names.find(element); it != index.jsx_names.end()) {
      for (const std::string& name : it->second) out.push_back(name);
    }
  }
  if (index.regexes.empty()) return out;
  if (index.regex_set) {
    std::vector<int> hits;
    re2::RE2::Set::ErrorInfo error{};
    const bool matched = index.regex_set->Match(element, &hits, &error);
    // Match returns false both for no match and for a search that failed, so the error kind tells
    // them apart. A plain miss ends here with the exact names; only a failure goes on to the
    // slower loop.
    if (matched || error.kind == re2::RE2::Set::kNoError) {
      // RE2 promises no order for the hits, so sorting restores the order in which the expressions
      // were registered.
      std::sort(hits.begin(), hits.end());
      for (int hit : hits) {
        if (hit >= 0 && static_cast<size_t>(hit) < index.regex_recipes.size()) out.push_back(index.regex_recipes[hit]);
      }
      return out;
    }
  }
  // No set (too large to compile) or a search it gave up on: one by one, so
  // that no element silently stops matching.
  for (size_t i = 0; i < index.regexes.size(); ++i) {
    if (index.regexes[i] && re2::RE2::PartialMatch(element, *index.regexes[i])) out.push_back(index.regex_recipes[i]);
  }
  return out;
}

// The result holds views into the index, and a variant name that several recipes share appears
// once.
absl::flat_hash_set<std::string_view> recipe_index_entries(const RecipeIndex& index,
                                                           std::span<const std::string_view> names) {
  absl::flat_hash_set<std::string_view> out;
  for (std::string_view name : names) {
    const TextSet* variants = nullptr;
    if (auto it = index.recipes.find(name); it != index.recipes.end()) {
      variants = &it->second.variant_names;
    } else if (auto slot = index.slot_recipes.find(name); slot != index.slot_recipes.end()) {
      variants = &slot->second.variant_names;
    }
    if (variants == nullptr) continue;
    for (const std::string& variant : *variants) out.insert(variant);
  }
  return out;
}

namespace {

// Looks at the top-level keys of an object only: in {size: {md: sm}}, size must be a variant but
// md is not checked. A value that is neither an object nor a choice names no key and passes. A
// choice passes when all its branches do, and one nested too deeply counts as a failure, which
// also bounds the recursion.
bool keys_within(const literal::LiteralValue& props, const TextSet& variants, uint32_t depth) {
  if (props.is_object()) {
    return std::all_of(props.entries().begin(), props.entries().end(),
                       [&](const literal::LiteralEntry& e) { return variants.contains(e.key); });
  }
  if (!props.is_conditional()) return true;
  if (depth >= kMaxNestingDepth) return false;
  return std::all_of(props.branches().begin(), props.branches().end(),
                     [&](const literal::LiteralValue& branch) { return keys_within(branch, variants, depth + 1); });
}

}  // namespace

// A null result means an unknown name, while a known recipe without defaults gives an empty map. A
// recipe hides a slot recipe of the same name.
const TextMap<std::string>* recipe_default_texts(const RecipeIndex& index, std::string_view recipe) {
  if (auto it = index.recipes.find(recipe); it != index.recipes.end()) return &it->second.default_texts;
  if (auto it = index.slot_recipes.find(recipe); it != index.slot_recipes.end()) return &it->second.default_texts;
  return nullptr;
}

bool recipe_unset_meets_default(const RecipeIndex& index, std::string_view recipe, const literal::LiteralValue& props) {
  const TextMap<std::string>* defaults = recipe_default_texts(index, recipe);
  // An unknown recipe, or one without defaults, has nothing an undefined prop could fall back to,
  // so the props need no walk.
  if (defaults == nullptr || defaults->empty()) return false;
  return has_unset_prop_with_default(props, [&](std::string_view key) { return defaults->contains(key); });
}

bool props_name_only_variants(const RecipeIndex& index, std::string_view recipe, const literal::LiteralValue& props) {
  const TextSet* variants = nullptr;
  if (auto it = index.recipes.find(recipe); it != index.recipes.end()) {
    variants = &it->second.variant_names;
  } else if (auto slot = index.slot_recipes.find(recipe); slot != index.slot_recipes.end()) {
    variants = &slot->second.variant_names;
  }
  // An unknown recipe gives false, even for empty props.
  return variants != nullptr && keys_within(props, *variants, 0);
}

std::optional<std::string_view> lookup_slot_recipe_element(const RecipeIndex& index, std::string_view recipe,
                                                           std::string_view element) {
  const auto it = index.slot_recipes.find(recipe);
  if (it == index.slot_recipes.end()) return std::nullopt;
  const std::vector<std::string>& slots = it->second.slots;
  // The JSX names registered for each slot name it exactly.
  const std::string capital = capitalize(recipe).str();
  // This pass covers all slots before any looser comparison starts, so an exact JSX name wins
  // whatever the slot order. The returned view points into the index.
  for (const std::string& slot : slots) {
    const std::string part = capitalize(slot).str();
    if (element == capital + "." + part || element == capital + part) return slot;
  }
  // Foo.Header gives the segment header; a name without a dot is its own segment.
  const size_t dot = element.rfind('.');
  const std::string segment = ascii_lower(dot == std::string_view::npos ? element : element.substr(dot + 1));
  std::string joined;
  joined.reserve(element.size());
  // Dropping the dots lets a slot name span segments: Card.Header.Title becomes cardheadertitle,
  // which ends with the slot headerTitle in lower case.
  for (char c : element) {
    if (c != '.') joined.push_back(c);
  }
  joined = ascii_lower(joined);
  const std::string* longest = nullptr;
  size_t longest_size = 0;
  for (const std::string& slot : slots) {
    const std::string lower = ascii_lower(slot);
    // An equal segment returns at once and so beats any suffix remembered from an earlier slot.
    // Among suffixes the longest wins: for slots header and subheader, MySubheader gives
    // subheader. Slots of equal length keep the earlier one.
    if (lower == segment) return slot;
    if (joined.ends_with(lower) && (longest == nullptr || lower.size() > longest_size)) {
      longest = &slot;
      longest_size = lower.size();
    }
  }
  if (longest != nullptr) return *longest;
  return std::nullopt;
}

// The prefix is added after hashing, so it stays readable: app and button--size_sm give
// app-button--size_sm without hashing. Apply it once per name, since a second call would hash or
// prefix the result again.
std::string finalize_class_name(const RecipeIndex& index, std::string_view name) {
  std::string out = index.hash_class_names ? to_hash(name) : std::string(name);
  if (!index.class_prefix.empty()) out = index.class_prefix + "-" + out;
  return out;
}

void finalize_class_names(const RecipeIndex& index, std::vector<std::string>& names) {
  // With neither hashing nor a prefix the names are already final, so the copies are skipped.
  if (!index.hash_class_names && index.class_prefix.empty()) return;
  for (std::string& name : names) name = finalize_class_name(index, name);
}

}  // namespace korvo::system
