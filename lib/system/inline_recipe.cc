/*
 * Works out ahead of time what a recipe call or a style element yields, as class names or as a
 * merged style, and gives up with an empty optional or NotStatic when the input does not settle
 * the answer. Literal definitions are parsed into a recipe, their selected styles merged, and the
 * result turned into classes. Recipes called by name take their classes from the system's index
 * through variant picks instead. Style elements use either route according to their kind, and
 * recipe elements also turn their leftover props into style classes. The system is only read.
 */
#include "lib/system/inline_recipe.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/system/style_encoding.h"
#include "lib/system/unset_props.h"
#include "lib/system/variant_picks.h"
#include "lib/tokens/token.h"

namespace korvo::system {
namespace {

using literal::LiteralEntry;
using literal::LiteralValue;
using recipes::VariantValue;

// The static value of one prop: a text, a number, a flag, or null.
using StaticPropValue = std::variant<std::string, double, bool, std::monostate>;
using StaticProps = std::vector<std::pair<std::string, StaticPropValue>>;

// Flattens the props into name and value pairs in their given order. A token value is reduced to
// its text. One member of another kind, such as a nested object, refuses the whole set, because
// the variant it selects cannot be told.
std::optional<StaticProps> collect_static_props(const LiteralValue& props) {
  if (!props.is_object()) return std::nullopt;
  StaticProps out;
  out.reserve(props.entries().size());
  for (const LiteralEntry& entry : props.entries()) {
    const LiteralValue& value = entry.value;
    switch (value.kind()) {
      case LiteralValue::Kind::String: out.emplace_back(entry.key, std::string(value.as_string())); break;
      case LiteralValue::Kind::TokenValue: out.emplace_back(entry.key, std::string(value.token_value())); break;
      case LiteralValue::Kind::Number: out.emplace_back(entry.key, value.as_number()); break;
      case LiteralValue::Kind::Bool: out.emplace_back(entry.key, value.as_bool()); break;
      case LiteralValue::Kind::Null: out.emplace_back(entry.key, std::monostate{}); break;
      default: return std::nullopt;
    }
  }
  return out;
}

// What a call selects for one variant: nothing, an explicit null, or a value.
struct Selection {
  // Null is kept apart from Absent because an explicit null stops the search before the defaults.
  // `value` means something only for Value.
  enum class Kind : uint8_t { Absent, Null, Value } kind = Kind::Absent;
  VariantValue value;
};

// A prop beats the recipe's default, and the first prop of that name decides. With a default of
// size "md", no size prop gives Value "md", while size null gives Null.
Selection selected_variant_value(const StaticProps& props, const recipes::Recipe& recipe, std::string_view variant) {
  for (const auto& [name, value] : props) {
    if (name != variant) continue;
    if (std::holds_alternative<std::monostate>(value)) return {Selection::Kind::Null, {}};
    if (const auto* text = std::get_if<std::string>(&value)) return {Selection::Kind::Value, *text};
    if (const auto* number = std::get_if<double>(&value)) return {Selection::Kind::Value, *number};
    // Text, number and null are handled above, so only the flag is left and this get cannot throw.
    return {Selection::Kind::Value, std::get<bool>(value)};
  }
  for (const auto& [name, value] : recipe.default_variants) {
    if (name == variant) return {Selection::Kind::Value, value};
  }
  return {};
}

// Finds the style by the selection's text, since the values of a variant are keyed by text; an
// explicit null looks for a value named "null". The result points into `variant` and is null when
// nothing is selected or the value is unknown.
const LiteralValue* selected_variant_style(const StaticProps& props, const recipes::Recipe& recipe,
                                           const recipes::RecipeVariant& variant) {
  const Selection selection = selected_variant_value(props, recipe, variant.first);
  if (selection.kind == Selection::Kind::Absent) return nullptr;
  const std::string text =
      selection.kind == Selection::Kind::Null ? std::string("null") : recipes::variant_value_to_string(selection.value);
  for (const auto& [name, style] : variant.second) {
    if (name == text) return &style;
  }
  return nullptr;
}

// Unlike the lookup by text above, the type has to agree too: the text "1" does not match the
// number 1.
bool same_typed_value(const VariantValue& selected, const VariantValue& accepted) {
  if (selected.index() != accepted.index()) return false;
  if (const auto* number = std::get_if<double>(&selected)) return *number == std::get<double>(accepted);
  return selected == accepted;
}

// Each listed variant has to match, and one accepted value is enough for it. Defaults count as
// selections: with a default of size "sm" and no props, a compound accepting "sm" or "md" matches.
// An explicit null, a missing selection or an empty list of accepted values fails, while a
// compound without selections matches.
bool compound_variant_matches(const StaticProps& props, const recipes::Recipe& recipe,
                              const recipes::VariantSelections& selections) {
  for (const auto& [variant, accepted] : selections) {
    const Selection selection = selected_variant_value(props, recipe, variant);
    if (selection.kind != Selection::Kind::Value || accepted.empty()) return false;
    const bool any = std::any_of(accepted.begin(), accepted.end(),
                                 [&](const VariantValue& a) { return same_typed_value(selection.value, a); });
    if (!any) return false;
  }
  return true;
}

bool is_empty_object(const LiteralValue& value) { return value.is_object() && value.entries().empty(); }

// Builds the list to merge in a fixed order: the base, the selected variant styles, then one style
// holding the matching compounds. The order is part of the result, so keep it when adding a
// source.
std::optional<LiteralValue> recipe_raw_style(const System& system, const recipes::Recipe& recipe,
                                             const StaticProps& props) {
  std::vector<LiteralValue> styles;
  styles.push_back(recipe.base ? *recipe.base : LiteralValue::object({}));
  // Variants with a default come first, in the recipe's order, then the other props in call order.
  // Defaults size and tone with props weight and size give size, tone, weight. The views point
  // into `recipe` and `props`.
  std::vector<std::string_view> names;
  for (const auto& [name, value] : recipe.default_variants) names.push_back(name);
  const size_t defaults = names.size();
  for (const auto& [name, value] : props) {
    // Only the leading default names are searched, so a prop that overrides a default does not add
    // its variant a second time.
    if (std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(defaults), name) ==
        names.begin() + static_cast<std::ptrdiff_t>(defaults)) {
      names.push_back(name);
    }
  }
  for (std::string_view name : names) {
    const auto variant = std::find_if(recipe.variants.begin(), recipe.variants.end(),
                                      [&](const recipes::RecipeVariant& v) { return v.first == name; });
    // A prop that names no variant is passed over and does not make the call fail.
    if (variant == recipe.variants.end()) continue;
    if (const LiteralValue* style = selected_variant_style(props, recipe, *variant)) styles.push_back(*style);
  }
  std::vector<LiteralEntry> compound_style;
  // The merger fills `compound_style`, so the vector may be moved out only after the last add.
  StyleMerger merger(compound_style);
  for (const recipes::CompoundVariant& compound : recipe.compound_variants) {
    // A compound whose css is not an object adds nothing, even when its selections match.
    if (!compound.css.is_object() || !compound_variant_matches(props, recipe, compound.selections)) continue;
    for (const LiteralEntry& entry : compound.css.entries()) merger.add(entry.key, entry.value);
  }
  // Added even when no compound matched, then as an empty object.
  styles.push_back(LiteralValue::object(std::move(compound_style)));
  return merge_styles(system, styles);
}

// Whether a null prop, which may be undefined and then select the default,
// stands where the recipe has a default.
bool null_over_default(const StaticProps& props, const recipes::Recipe& recipe) {
  // A null for a variant without a default does not count here: it selects the same with or
  // without the prop being undefined.
  for (const auto& [name, value] : props) {
    if (!std::holds_alternative<std::monostate>(value)) continue;
    for (const auto& [variant, fallback] : recipe.default_variants) {
      if (variant == name) return true;
    }
  }
  return false;
}

// The classes of the style the runtime merges for the props.
std::optional<std::string> raw_style_classes(const System& system, const recipes::Recipe& recipe,
                                             const StaticProps& props) {
  // Has to come first: recipe_raw_style would take the null as given and pass over the default
  // without a sign of doubt.
  if (null_over_default(props, recipe)) return std::nullopt;
  std::optional<LiteralValue> style = recipe_raw_style(system, recipe, props);
  if (!style) return std::nullopt;
  // An empty string is a definite answer, no classes, unlike the empty optional that says the
  // result is not known.
  if (is_empty_object(*style)) return std::string();
  std::optional<std::vector<std::string>> names = style_to_class_names(system, *style);
  if (!names) return std::nullopt;
  std::string out;
  for (const std::string& name : *names) {
    if (!out.empty()) out.push_back(' ');
    out += name;
  }
  return out;
}

// A definition with none of the recipe keys is taken whole as the base style: {color: "red"}
// becomes a recipe with that base and no variants.
std::optional<recipes::Recipe> cva_recipe(const LiteralValue& definition) {
  if (looks_like_recipe(definition)) return recipes::parse_recipe_cloned(definition);
  recipes::Recipe recipe;
  recipe.base = definition;
  return recipe;
}

// Props of the by-name paths: the given object, or an empty one.
std::optional<LiteralValue> by_name_props(const std::optional<LiteralValue>& props, bool has_props) {
  // With `has_props` false the props are ignored even if a value is there; with it true and no
  // value, the call counts as having none.
  LiteralValue p = has_props && props ? *props : LiteralValue::object({});
  if (!p.is_object()) return std::nullopt;
  for (const LiteralEntry& entry : p.entries()) {
    if (literal::literal_entry_has_conditional(entry)) return std::nullopt;
  }
  return p;
}

// Calls `visit(table, value text)` for every pick of every variant, in
// order; false (not static) as soon as a pick carries conditions.
template <class Table, class Visit>
bool for_each_static_pick(std::span<const Table> tables, const VariantPicks& picks, Visit&& visit) {
  // The order is that of the tables, not of the picks. Visits made before a false are not undone,
  // so a caller must drop what it has gathered, as both callers here do.
  for (const Table& table : tables) {
    const auto found = picks.find(table.name);
    if (found == picks.end()) continue;
    for (const VariantPick& pick : found->second) {
      if (!pick.conditions.empty()) return false;
      visit(table, pick.value);
    }
  }
  return true;
}

// Calls `visit(compound)` for every compound variant the picks satisfy
// unconditionally; false when one applies only under conditions.
template <class Compound, class Visit>
bool for_each_static_compound(std::span<const Compound> compounds, const VariantPicks& picks, Visit&& visit) {
  for (const Compound& compound : compounds) {
    const std::optional<AtomConditions> conditions = match_compound_picks(compound.selections, picks);
    // Three outcomes: no value means the compound does not match, an empty set of conditions means
    // it always applies, and a filled one means it applies only at times, which one fixed class
    // list cannot express.
    if (!conditions) continue;
    if (!conditions->empty()) return false;
    visit(compound);
  }
  return true;
}

// Checks the whole text before converting it, so the accepted forms do not depend on the
// converter. "-1.5e3", ".5" and "5." get through, while "0x10", "1_000", "1e" and a lone sign do
// not.
std::optional<double> read_decimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Only a plain decimal literal: an optional sign, digits, a fraction, an exponent.
  size_t i = 0;
  if (text[i] == '+' || text[i] == '-') ++i;
  // Shared by the integer and the fraction part, so either may be missing but not both: "." is
  // refused.
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, digits = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, digits = true;
  }
  if (!digits) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    // An exponent mark needs at least one digit after it and its sign.
    if (i == start) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return tokens::parse_number_text(text);
}

// Returns nothing, and not an empty object, when each entry is a variant, so that callers can tell
// that no style is left.
std::optional<LiteralValue> strip_object(const LiteralValue& props,
                                         const absl::flat_hash_set<std::string_view>& variants) {
  std::vector<LiteralEntry> kept;
  for (const LiteralEntry& entry : props.entries()) {
    if (!variants.contains(entry.key)) kept.push_back(entry);
  }
  if (kept.empty()) return std::nullopt;
  return LiteralValue::object(std::move(kept));
}

// Strips each branch of a conditional in turn and drops those with nothing left. For the variant
// size, a conditional of {size: "sm"} and {size: "sm", color: "red"} keeps a single branch,
// {color: "red"}, still wrapped as a conditional.
std::optional<LiteralValue> strip_value(const LiteralValue& props,
                                        const absl::flat_hash_set<std::string_view>& variants, uint32_t& depth) {
  // The counter is passed by reference so that one count runs through the recursion, which ends at
  // the limit instead of following nested conditionals without bound.
  DepthGuard guard(depth);
  if (guard.exceeded()) return std::nullopt;
  if (props.is_object()) return strip_object(props, variants);
  if (!props.is_conditional()) return std::nullopt;
  std::vector<LiteralValue> branches;
  for (const LiteralValue& branch : props.branches()) {
    if (std::optional<LiteralValue> stripped = strip_value(branch, variants, depth)) {
      branches.push_back(std::move(*stripped));
    }
  }
  if (branches.empty()) return std::nullopt;
  return LiteralValue::conditional(std::move(branches));
}

}  // namespace

// One of the four keys is enough and its value is not looked at, so a plain style is told apart
// from a recipe by its keys alone.
bool looks_like_recipe(const LiteralValue& value) {
  if (!value.is_object()) return false;
  return std::any_of(value.entries().begin(), value.entries().end(), [](const LiteralEntry& e) {
    return e.key == "base" || e.key == "variants" || e.key == "defaultVariants" || e.key == "compoundVariants";
  });
}

// Cuts a slot recipe down to what concerns one slot, so that the code for plain recipes can
// resolve it. Variant values and compounds without a style for the slot are left out; a variant
// itself stays, even with no values.
recipes::Recipe project_slot_recipe(const recipes::SlotRecipe& recipe, std::string_view slot) {
  // The pointer leads into `recipe`, so each hit is copied into the result. The first style listed
  // for the slot wins.
  auto style_for = [&](std::span<const recipes::SlotStyle> styles) -> const LiteralValue* {
    for (const auto& [name, style] : styles) {
      if (name == slot) return &style;
    }
    return nullptr;
  };
  recipes::Recipe out;
  if (const LiteralValue* base = style_for(recipe.base)) out.base = *base;
  out.variants.reserve(recipe.variants.size());
  for (const auto& [variant, values] : recipe.variants) {
    recipes::RecipeVariant projected{variant, {}};
    for (const auto& [value, styles] : values) {
      if (const LiteralValue* style = style_for(styles)) projected.second.emplace_back(value, *style);
    }
    out.variants.push_back(std::move(projected));
  }
  for (const recipes::SlotCompoundVariant& compound : recipe.compound_variants) {
    const LiteralValue* css = style_for(compound.css);
    if (css == nullptr) continue;
    out.compound_variants.push_back({compound.selections, compound.class_name, *css});
  }
  // Kept whole, because a compound with a style for this slot may depend on a variant that has
  // none for it.
  out.default_variants = recipe.default_variants;
  return out;
}

// Resolves a call on a literal definition. For "sva" the answer is a class text for each slot, for
// other callees a single class text. Doubt in one place makes the whole call NotStatic, so a
// partial result is not returned.
InlineRecipeResult inline_recipe_call(const System& system, std::string_view callee, const LiteralValue& definition,
                                      const LiteralValue& props) {
  // The runtime's recipe reads every style as it stands and merges the
  // selected ones into one style, whose classes it returns.
  if (literal::literal_has_conditional(definition)) return NotStatic{};
  const std::optional<StaticProps> static_props = collect_static_props(props);
  if (!static_props) return NotStatic{};
  if (callee != "sva") {
    // It reads a base under "base" only.
    if (!looks_like_recipe(definition) && !is_empty_object(definition)) return NotStatic{};
    std::optional<recipes::Recipe> recipe = cva_recipe(definition);
    if (!recipe) return NotStatic{};
    std::optional<std::string> classes = raw_style_classes(system, *recipe, *static_props);
    if (!classes) return NotStatic{};
    return InlineClasses{std::move(*classes)};
  }
  // It reads the slots from the definition alone.
  const bool has_slots = definition.is_object() && std::any_of(definition.entries().begin(), definition.entries().end(),
                                                               [](const LiteralEntry& e) { return e.key == "slots"; });
  std::optional<recipes::SlotRecipe> recipe =
      has_slots ? recipes::parse_slot_recipe_cloned(definition) : std::nullopt;
  if (!recipe) return NotStatic{};
  InlineSlotClasses out;
  out.slots.reserve(recipe->slots.size());
  // Each slot is resolved as a recipe of its own against the same props, and the output keeps the
  // order of the slots.
  for (const std::string& slot : recipe->slots) {
    std::optional<std::string> classes = raw_style_classes(system, project_slot_recipe(*recipe, slot), *static_props);
    if (!classes) return NotStatic{};
    // The slot's own class goes after the style classes, with a space only if there are some.
    // Without a class name, a slot with no styles gets an empty text.
    if (recipe->class_name) {
      if (!classes->empty()) classes->push_back(' ');
      *classes += slot_class_name(recipe_class_name(*recipe->class_name), slot);
    }
    out.slots.emplace_back(slot, std::move(*classes));
  }
  return out;
}

// Stops at the merged style and does not go on to classes; for "sva" it returns an object with one
// style under each slot name. It is less strict than inline_recipe_call: a plain style counts as
// the base, conditionals in the definition are not refused up front, and a null over a default is
// taken as a null.
std::optional<LiteralValue> inline_recipe_class_map(const System& system, std::string_view callee,
                                                    const LiteralValue& definition, const LiteralValue& props) {
  const std::optional<StaticProps> static_props = collect_static_props(props);
  if (!static_props) return std::nullopt;
  if (callee != "sva") {
    std::optional<recipes::Recipe> recipe = cva_recipe(definition);
    if (!recipe) return std::nullopt;
    return recipe_raw_style(system, *recipe, *static_props);
  }
  std::optional<recipes::SlotRecipe> recipe = recipes::parse_slot_recipe_cloned(definition);
  if (!recipe) return std::nullopt;
  std::vector<LiteralEntry> slots;
  slots.reserve(recipe->slots.size());
  for (const std::string& slot : recipe->slots) {
    std::optional<LiteralValue> style = recipe_raw_style(system, project_slot_recipe(*recipe, slot), *static_props);
    if (!style) return std::nullopt;
    slots.push_back({slot, std::move(*style)});
  }
  return LiteralValue::object(std::move(slots));
}

// Answers from the prepared index, without merging styles. The list is the recipe's class, then
// variant classes in table order, then the matching compounds.
std::optional<std::vector<std::string>> inline_recipe_by_name(const System& system, std::string_view name,
                                                              const std::optional<LiteralValue>& props,
                                                              bool has_props) {
  const std::optional<LiteralValue> p = by_name_props(props, has_props);
  if (!p) return std::nullopt;
  const RecipeIndex& index = system.recipe_index;
  const auto it = index.recipes.find(name);
  if (it == index.recipes.end()) return std::nullopt;
  const RecipeIndexEntry& entry = it->second;
  // Such a prop could turn out to be undefined, and then the default would be selected, so the
  // classes are not fixed.
  if (has_unset_prop_with_default(*p, [&](std::string_view key) { return entry.default_texts.contains(key); })) {
    return std::nullopt;
  }
  std::vector<std::string> classes{entry.class_name};
  const VariantPicks picks =
      collect_variant_picks(entry.default_texts, *p, system.condition_set, system.breakpoint_names);
  const bool variants_static = for_each_static_pick<VariantClassTable>(
      entry.variants, picks, [&](const VariantClassTable& table, const std::string& value) {
        // A picked value the recipe does not have adds no class and does not stop the call.
        if (auto found = table.values.find(value); found != table.values.end()) {
          classes.push_back(found->second.class_name);
        }
      });
  if (!variants_static) return std::nullopt;
  const bool compounds_static = for_each_static_compound<CompoundIndexEntry>(
      entry.compounds, picks,
      [&](const CompoundIndexEntry& compound) { classes.push_back(compound.entry.class_name); });
  if (!compounds_static) return std::nullopt;
  // Works on the list in place and needs it complete, so it comes after the last class is added.
  finalize_class_names(index, classes);
  return classes;
}

// The picks and compounds are worked out once and then applied to each slot, so the slots agree on
// what was selected. The result keeps the order of the slots in the index.
std::optional<std::vector<std::pair<std::string, std::vector<std::string>>>> inline_slot_recipe_by_name(
    const System& system, std::string_view name, const std::optional<LiteralValue>& props, bool has_props) {
  const std::optional<LiteralValue> p = by_name_props(props, has_props);
  if (!p) return std::nullopt;
  const RecipeIndex& index = system.recipe_index;
  const auto it = index.slot_recipes.find(name);
  if (it == index.slot_recipes.end()) return std::nullopt;
  const SlotRecipeIndexEntry& entry = it->second;
  if (has_unset_prop_with_default(*p, [&](std::string_view key) { return entry.default_texts.contains(key); })) {
    return std::nullopt;
  }
  const VariantPicks picks =
      collect_variant_picks(entry.default_texts, *p, system.condition_set, system.breakpoint_names);
  // Views into the index and into `picks`, which therefore has to stay alive until the loop over
  // the slots has ended.
  std::vector<std::pair<std::string_view, std::string_view>> pairs;
  const bool variants_static = for_each_static_pick<SlotVariantClassTable>(
      entry.variants, picks, [&](const SlotVariantClassTable& table, const std::string& value) {
        // Unknown values are filtered out here because the loop below builds class names from the
        // pairs without looking them up.
        if (table.values.contains(value)) pairs.emplace_back(table.name, value);
      });
  if (!variants_static) return std::nullopt;
  std::vector<const std::vector<SlotClassEntry>*> compounds;
  const bool compounds_static = for_each_static_compound<SlotCompoundIndexEntry>(
      entry.compounds, picks, [&](const SlotCompoundIndexEntry& compound) { compounds.push_back(&compound.slots); });
  if (!compounds_static) return std::nullopt;
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  out.reserve(entry.slots.size());
  for (const std::string& slot : entry.slots) {
    const std::string slot_class = slot_class_name(entry.class_name, slot);
    std::vector<std::string> list{slot_class};
    // Each pair gives a class to each slot: two slots and one pick make two lists, both with a
    // slot class and a variant class. Compound classes below go only to the slots they name.
    for (const auto& [variant, value] : pairs) {
      list.push_back(variant_class_name(slot_class, variant, entry.separator, value));
    }
    for (const std::vector<SlotClassEntry>* parts : compounds) {
      for (const SlotClassEntry& part : *parts) {
        if (part.slot == slot) list.push_back(part.entry.class_name);
      }
    }
    finalize_class_names(index, list);
    out.emplace_back(slot, std::move(list));
  }
  return out;
}

// Resolves an element by its kind. Factory and component elements treat their data as a style, and
// patterns first turn it into one; recipe elements leave the switch and are handled below it. An
// element without data gets no answer.
std::optional<std::vector<std::string>> inline_jsx_style_element(const System& system,
                                                                 const extractor::ExtractedJsx& element,
                                                                 PatternTransformHost* host) {
  const LiteralValue& data = element.data;
  if (!data.is_object() || data.entries().empty()) return std::nullopt;
  switch (element.kind) {
    case extractor::JsxKind::Factory:
    case extractor::JsxKind::Component: return style_to_class_names(system, data);
    case extractor::JsxKind::Pattern: {
      // A prop that may be undefined may take the pattern's default instead.
      if (pattern_unset_meets_default(system.pattern_table, element.name, data)) return std::nullopt;
      PatternCallResult result = apply_pattern(system.pattern_table, element.name, data, host);
      const auto* styled = std::get_if<PatternStyle>(&result);
      // The call may give another kind of result, or a pattern style with no style in it; both end
      // the attempt.
      if (styled == nullptr || !styled->style) return std::nullopt;
      return style_to_class_names(system, *styled->style);
    }
    case extractor::JsxKind::Recipe: break;
  }
  // One element name may match several recipes; their classes are joined in the order of the
  // names.
  const RecipeNames names = match_recipe_names(system.recipe_index, element.name);
  if (names.empty()) return std::nullopt;
  std::vector<std::string> classes;
  for (std::string_view name : names) {
    if (recipe_unset_meets_default(system.recipe_index, name, data)) return std::nullopt;
    if (auto found = inline_recipe_by_name(system, name, data, true)) {
      classes.insert(classes.end(), std::make_move_iterator(found->begin()), std::make_move_iterator(found->end()));
    }
  }
  // Props that are not variants are still styles. Their classes follow those of the recipes, and
  // none are added when the variants used up the data.
  if (std::optional<LiteralValue> rest = strip_variant_props(system.recipe_index, names, data)) {
    if (auto found = style_to_class_names(system, *rest)) {
      classes.insert(classes.end(), std::make_move_iterator(found->begin()), std::make_move_iterator(found->end()));
    }
  }
  // An empty list is reported as no answer, unlike the empty class text of raw_style_classes.
  if (classes.empty()) return std::nullopt;
  return classes;
}

// One set of names is built for all the given recipes, so the props are stripped in a single pass.
// The depth starts at zero on each call.
std::optional<LiteralValue> strip_variant_props(const RecipeIndex& index, std::span<const std::string_view> recipes,
                                                const LiteralValue& props) {
  const absl::flat_hash_set<std::string_view> variants = recipe_index_entries(index, recipes);
  uint32_t depth = 0;
  return strip_value(props, variants, depth);
}

// Turns the parsed arguments of a call into a literal object. No argument counts as {}, more than
// one is refused, and so is a single one that is not an object literal.
std::optional<LiteralValue> static_variant_props(std::span<const CallArgument> arguments) {
  if (arguments.empty()) return LiteralValue::object({});
  if (arguments.size() > 1) return std::nullopt;
  const CallArgument& argument = arguments.front();
  if (!argument.present || !argument.object_literal) return std::nullopt;
  std::vector<LiteralEntry> entries;
  entries.reserve(argument.properties.size());
  for (const CallArgumentProperty& property : argument.properties) {
    // One property that cannot be read in full refuses the whole argument, since leaving it out
    // would change which variants are selected.
    if (!property.key || !property.has_value || property.has_extra_expression || property.flag) return std::nullopt;
    LiteralValue value;
    if (property.string_value) {
      value = LiteralValue::string(*property.string_value);
    } else if (property.raw) {
      if (*property.raw == "false") {
        value = LiteralValue::boolean(false);
      } else if (*property.raw == "true") {
        value = LiteralValue::boolean(true);
      } else if (std::optional<double> number = read_decimal(*property.raw)) {
        value = LiteralValue::number(*number);
      } else {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
    literal::literal_object_insert(entries, *property.key, std::move(value));
  }
  return LiteralValue::object(std::move(entries));
}

}  // namespace korvo::system
