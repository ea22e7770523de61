/*
 * Turns style literals into atoms in a caller's AtomSink, and turns the collected atoms into
 * sorted class names. Props, lists, recipes and pattern props are filtered, merged or split first,
 * then passed to encode_style, which appends to the sink, so one sink gathers the atoms of many
 * calls. Merging goes through StyleMerger, where a later value replaces an earlier one, so the
 * order in which styles are added decides which wins. For class names, style_to_class_names
 * rewrites a top-level `base`, style_atoms encodes into a fresh sink and sorts, and
 * atom_class_name names one atom at a time. Recursive helpers share a depth counter, so deep input
 * ends the descent early.
 */
#include "lib/system/style_encoding.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "absl/container/inlined_vector.h"
#include "lib/extractor/matchers.h"
#include "lib/shared/css_properties.h"
#include "lib/shared/limits.h"
#include "lib/shared/text.h"
#include "lib/system/atom_order.h"
#include "lib/tokens/token.h"
#include "lib/tracing/tracing.h"
#include "lib/utility/resolution.h"

namespace korvo::system {
namespace {

using encoder::AtomValue;
using encoder::AtomValueKind;

// Case matters: "hoverCss" matches while plain "css" does not, so the two kinds of prop stay apart
// in encode_props_at.
bool ends_in_css(std::string_view key) { return key.size() >= 3 && key.substr(key.size() - 3) == "Css"; }

bool is_false_or_null(const LiteralValue& value) { return value.is_null() || (value.is_bool() && !value.as_bool()); }

// Callers dereference `context.registry` on the strength of a true result, so the null test has to
// stay part of it.
bool resolves_keys(const encoder::EncodeContext& context) {
  return context.registry != nullptr && (context.resolve_shorthands || context.registry->shorthands_enabled);
}

// Whether expanding shorthands and responsive arrays could change what the
// walk makes of the value: only an array, or two keys of one object that
// resolve to the same name. Everything else the walk resolves by itself, so
// the common style is encoded without a copy.
bool needs_expansion(const LiteralValue& value, const encoder::EncodeContext& context, bool resolve) {
  switch (value.kind()) {
    case LiteralValue::Kind::Array: return true;
    case LiteralValue::Kind::Conditional:
      for (const LiteralValue& branch : value.branches()) {
        if (needs_expansion(branch, context, resolve)) return true;
      }
      return false;
    case LiteralValue::Kind::Object: {
      const auto entries = value.entries();
      constexpr size_t kPairwiseLimit = 24;
      // This test also guards the fixed array below, which has room for 24 keys. Answering true
      // for a larger object without looking costs at most an unneeded expansion, whereas a wrong
      // false would skip one that matters.
      if (entries.size() > kPairwiseLimit) return true;
      std::string_view keys[kPairwiseLimit];
      for (size_t i = 0; i < entries.size(); ++i) {
        keys[i] =
            resolve ? utility::resolve_shorthand(*context.registry, entries[i].key) : std::string_view(entries[i].key);
        // Each key is compared with those before it, after resolution. If the registry maps `p` to
        // `padding`, then {p: 1, padding: 2} collides here although the written keys differ.
        for (size_t j = 0; j < i; ++j) {
          if (keys[j] == keys[i]) return true;
        }
        if (needs_expansion(entries[i].value, context, resolve)) return true;
      }
      return false;
    }
    default: return false;
  }
}

// Whether merging the styles (each already an object) could only append
// entries: no style needs expansion and no resolved top-level key occurs twice.
bool merges_by_concatenation(const LiteralValue& props, std::span<const LiteralValue> css,
                             const encoder::EncodeContext& context) {
  // Every style passed in must be an object, which encode_props_at checks beforehand. `keys` is
  // shared by all calls of `add`, so a key in the props that comes back in a css value counts as a
  // repeat, just like one repeated between two css values.
  const bool resolve = resolves_keys(context);
  absl::InlinedVector<std::string_view, 24> keys;
  auto add = [&](const LiteralValue& style) {
    if (needs_expansion(style, context, resolve)) return false;
    for (const LiteralEntry& entry : style.entries()) {
      const std::string_view key =
          resolve ? utility::resolve_shorthand(*context.registry, entry.key) : std::string_view(entry.key);
      // The search below is linear, so the cap of 64 keys bounds its cost. Returning false is a
      // valid answer for any input, because the general merge handles every case.
      if (keys.size() >= 64) return false;  // large: merge the general way
      if (std::find(keys.begin(), keys.end(), key) != keys.end()) return false;
      keys.push_back(key);
    }
    return true;
  };
  if (!add(props)) return false;
  for (const LiteralValue& style : css) {
    if (!add(style)) return false;
  }
  return true;
}

// Recurses through nested arrays with one shared counter and keeps source order, which later
// decides which css value wins. Values nested past the bound are left out. A conditional, or a
// `true`, is appended whole, and that makes encode_props_at take its path for styles that cannot
// be merged.
void collect_css(const LiteralValue& value, std::vector<LiteralValue>& css, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded() || is_false_or_null(value)) return;
  if (value.is_array()) {
    for (const LiteralValue& item : value.items()) collect_css(item, css, depth);
    return;
  }
  css.push_back(value);
}

void encode_list(const System& system, AtomSink& sink, const LiteralValue& value, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  if (value.is_array() || value.is_conditional()) {
    for (const LiteralValue& item : value.is_array() ? value.items() : value.branches()) {
      // The null and false test is applied to items, not to the value the function is called with,
      // so a bare null at the top goes on to encode_style.
      if (!is_false_or_null(item)) encode_list(system, sink, item, depth);
    }
    return;
  }
  encode_style(system, sink, value, false);
}

// A `*Css` prop: a style of its own.
void encode_css_prop(const System& system, AtomSink& sink, const LiteralValue& value, bool flag) {
  // A bare boolean of either value is skipped here, while inside an array just null is. Arrays are
  // opened one level deep, and an array within the array is handed to encode_style as it is.
  if (value.is_bool() || value.is_null()) return;
  if (value.is_array()) {
    for (const LiteralValue& item : value.items()) {
      if (!item.is_null()) encode_style(system, sink, item, flag);
    }
    return;
  }
  encode_style(system, sink, value, flag);
}

void encode_props_at(const System& system, AtomSink& sink, const LiteralValue& props, bool flag, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  if (props.is_conditional()) {
    // Each alternative is encoded as if it were the whole props, into the same sink, so the atoms
    // of all branches are collected.
    for (const LiteralValue& branch : props.branches()) encode_props_at(system, sink, branch, flag, depth);
    return;
  }
  if (!props.is_object()) {
    encode_style(system, sink, props, flag);
    return;
  }
  // This context serves the expansion and merge decisions below; encode_style builds its own.
  // encode_context does not know the sink, so the sink's keep_aliased_values has to be copied over
  // for expansion to follow the same setting.
  encoder::EncodeContext context = encode_context(system, flag);
  context.keep_aliased_values = sink.keep_aliased_values;
  const auto entries = props.entries();
  const bool plain = std::none_of(entries.begin(), entries.end(),
                                  [](const LiteralEntry& e) { return extractor::is_css_like_prop(e.key); });
  if (plain) {
    // The props are the whole style: merging them into a new object would
    // only copy them.
    if (entries.empty()) return;
    if (!needs_expansion(props, context, resolves_keys(context))) {
      encode_style(system, sink, props, flag);
    } else {
      encode_style(system, sink, encoder::expand_style_shorthands(context, props), flag);
    }
    return;
  }

  std::vector<LiteralValue> css;
  std::vector<LiteralEntry> rest;
  rest.reserve(entries.size());
  uint32_t css_depth = 0;
  // Source order matters twice in this loop. `css` values are collected in the order they are
  // written, and each `*Css` prop is encoded at once, so its atoms reach the sink before those of
  // the merged style.
  for (const LiteralEntry& entry : entries) {
    if (entry.key == "css") {
      collect_css(entry.value, css, css_depth);
    } else if (ends_in_css(entry.key)) {
      encode_css_prop(system, sink, entry.value, flag);
    } else {
      rest.push_back(entry);
    }
  }
  // This also holds when `css` is empty, as with props that have just `*Css` entries beside plain
  // ones. The branch returns on every path, so `rest`, which is moved from on the next line, is
  // still intact for the fallback after it.
  if (std::all_of(css.begin(), css.end(), [](const LiteralValue& v) { return v.is_object(); })) {
    LiteralValue props_style = LiteralValue::object(std::move(rest));
    if (merges_by_concatenation(props_style, css, context)) {
      // Merging would only put the entries side by side: walking the styles
      // one after the other gives the same atoms in the same order.
      if (!props_style.entries().empty()) encode_style(system, sink, props_style, flag);
      for (const LiteralValue& style : css) encode_style(system, sink, style, flag);
      return;
    }
    // General merge: the props go in first and the css values after them, so css wins. Props
    // {color: red} with css [{color: blue}, {margin: 1}] give {color: blue, margin: 1}, with color
    // still in its first position.
    std::vector<LiteralEntry> merged;
    uint32_t merge_depth = 0;
    StyleMerger merger(merged, merge_depth);
    auto merge_in = [&](const LiteralValue& style) {
      // `kept` may own the object that without_null_leaves returns a reference to, so it has to
      // live until the expansion has read it.
      std::optional<LiteralValue> kept;
      LiteralValue expanded = encoder::expand_style_shorthands(context, without_null_leaves(style, kept));
      // A style that does not expand to an object is left out and the others still merge;
      // merge_styles gives up altogether in the same case.
      if (!expanded.is_object()) return;
      for (LiteralEntry& entry : std::move(expanded).take_entries()) merger.add(entry.key, std::move(entry.value));
    };
    merge_in(props_style);
    for (const LiteralValue& style : css) merge_in(style);
    if (!merged.empty()) encode_style(system, sink, LiteralValue::object(std::move(merged)), flag);
    return;
  }
  // Reached when some css value is not an object, for example a conditional, and so cannot be
  // merged key by key. Each css value is then encoded separately, followed by the remaining props
  // as one style.
  for (const LiteralValue& style : css) encode_style(system, sink, style, flag);
  if (!rest.empty()) encode_style(system, sink, LiteralValue::object(std::move(rest)), flag);
}

// Rebuilds a literal from an atom's value, since the utility functions take literals. A token
// keeps both its path and its text. A number is held as text in the atom and parsed back here;
// text that does not parse gives none, and atom_class_name then names nothing for that atom.
std::optional<LiteralValue> atom_literal(const AtomValue& value) {
  switch (value.kind()) {
    case AtomValueKind::Str: return LiteralValue::string(std::string(value.text()));
    case AtomValueKind::Token: return LiteralValue::token(value.path(), value.text());
    case AtomValueKind::Num: {
      const std::optional<double> number = tokens::parse_number_text(value.text());
      if (!number) return std::nullopt;
      return LiteralValue::number(*number);
    }
    case AtomValueKind::Bool: return LiteralValue::boolean(value.as_bool());
    case AtomValueKind::Null: return LiteralValue::null();
  }
  return std::nullopt;
}

bool is_variant_name(std::string_view key, std::span<const recipes::RecipeVariant> variants) {
  return std::any_of(variants.begin(), variants.end(), [&](const recipes::RecipeVariant& v) { return v.first == key; });
}

// Copies the accepted entries into a new object, because encode_props takes a whole object and
// cannot skip entries. When none is accepted, nothing is encoded.
void encode_pattern_object(const System& system, AtomSink& sink, const LiteralValue& props,
                           std::span<const recipes::RecipeVariant> variants) {
  std::vector<LiteralEntry> kept;
  for (const LiteralEntry& entry : props.entries()) {
    if (next_pattern_prop_entry(system, entry, variants)) kept.push_back(entry);
  }
  if (!kept.empty()) encode_props(system, sink, LiteralValue::object(std::move(kept)), false);
}

}  // namespace

// The registry in the context may be null, as utilities() can return null; resolves_keys tests for
// that.
encoder::EncodeContext encode_context(const System& system, bool resolve_shorthands) {
  return encoder::EncodeContext{system.breakpoint_names, system.utilities(), resolve_shorthands};
}

AtomSink system_sink(const System& system) {
  AtomSink sink;
  sink.conditions = encoder::ConditionNames::borrow(system.condition_set);
  return sink;
}

void encode_style(const System& system, AtomSink& sink, const LiteralValue& style, bool resolve_shorthands) {
  KORVO_SPAN(span, tracing::Level::Trace, "encode", "encode_style");
  // Built in place: a call for four words costs more than building them.
  encoder::encode_atoms(sink, style,
                        encoder::EncodeContext{system.breakpoint_names, system.utilities(), resolve_shorthands});
}

void encode_style_list(const System& system, AtomSink& sink, const LiteralValue& value) {
  uint32_t depth = 0;
  encode_list(system, sink, value, depth);
}

void encode_props(const System& system, AtomSink& sink, const LiteralValue& props, bool resolve_shorthands) {
  KORVO_SPAN(span, tracing::Level::Trace, "encode", "encode_props");
  uint32_t depth = 0;
  encode_props_at(system, sink, props, resolve_shorthands, depth);
}

void collect_css_values(const LiteralValue& value, std::vector<LiteralValue>& css) {
  uint32_t depth = 0;
  collect_css(value, css, depth);
}

// `held` below refers into object_, so object_ must not grow while it is in use. The nested
// mergers respect this by working on a separate vector, `inner`. They also share depth_, so the
// depth counted is that of the whole merge and not of one level.
void StyleMerger::add(std::string_view key, LiteralValue value) {
  DepthGuard guard(*depth_);
  const std::optional<size_t> at = find(key);
  if (!at) {
    object_.push_back({std::string(key), std::move(value)});
    // find() ran before the append, so an existing index already covers all earlier entries, and
    // adding the last position keeps it complete. Since positions are stored, entries must not be
    // removed or reordered by others while the merger is in use.
    if (indexed_) index_.emplace(object_.back().key, object_.size() - 1);
    return;
  }
  LiteralValue& held = object_[*at].value;
  // The runtime drops null and undefined values before it merges.
  if (!guard.exceeded() && encoder::land_unset_value(held, value, [&](const LiteralValue& base, const LiteralValue& b) {
        if (!base.is_object() || !b.is_object()) return b;
        std::vector<LiteralEntry> inner(base.entries().begin(), base.entries().end());
        StyleMerger nested(inner, *depth_);
        for (const LiteralEntry& entry : b.entries()) nested.add(entry.key, entry.value);
        return LiteralValue::object(std::move(inner));
      })) {
    return;
  }
  // Past the depth bound this test fails too, and the new value replaces the held one instead of
  // merging into it.
  if (!guard.exceeded() && held.is_object() && value.is_object()) {
    // The entries are moved out to avoid copying the held object, which leaves `held` without its
    // content until it is assigned again below.
    std::vector<LiteralEntry> inner = std::move(held).take_entries();
    StyleMerger nested(inner, *depth_);
    for (LiteralEntry& entry : std::move(value).take_entries()) nested.add(entry.key, std::move(entry.value));
    held = LiteralValue::object(std::move(inner));
    return;
  }
  held = std::move(value);
}

std::optional<size_t> StyleMerger::find(std::string_view key) {
  // The index is built on the first lookup that sees more than 16 entries, so small objects never
  // pay for it. It is filled from object_ and not from past calls of add(), because a merger may
  // start on a vector that already has entries, as the nested ones do.
  if (!indexed_ && object_.size() > kLinearLimit) {
    for (size_t i = 0; i < object_.size(); ++i) index_.emplace(object_[i].key, i);
    indexed_ = true;
  }
  if (indexed_) {
    const auto it = index_.find(key);
    if (it == index_.end()) return std::nullopt;
    return it->second;
  }
  for (size_t i = 0; i < object_.size(); ++i) {
    if (object_[i].key == key) return i;
  }
  return std::nullopt;
}

namespace {

// Looks through nested objects but not into arrays or conditionals, so a null inside those does
// not count. It lets the usual style without nulls be used without a copy.
bool holds_null_leaf(const LiteralValue& value, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded() || !value.is_object()) return false;
  return std::any_of(value.entries().begin(), value.entries().end(),
                     [&](const LiteralEntry& e) { return e.value.is_null() || holds_null_leaf(e.value, depth); });
}

// Walks just as holds_null_leaf does: {a: null, b: {c: null}} becomes {b: {}}. Anything that is
// not an object, or lies past the depth bound, is copied unchanged.
LiteralValue drop_null_leaves(const LiteralValue& value, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded() || !value.is_object()) return value;
  std::vector<LiteralEntry> kept;
  kept.reserve(value.entries().size());
  for (const LiteralEntry& e : value.entries()) {
    if (!e.value.is_null()) kept.push_back({e.key, drop_null_leaves(e.value, depth)});
  }
  return LiteralValue::object(std::move(kept));
}

}  // namespace

// The result refers either to `style` or to the content of `storage`, so both must outlive its
// use.
const LiteralValue& without_null_leaves(const LiteralValue& style, std::optional<LiteralValue>& storage) {
  uint32_t depth = 0;
  if (!holds_null_leaf(style, depth)) return style;
  depth = 0;
  return storage.emplace(drop_null_leaves(style, depth));
}

void merge_style_entry(std::vector<LiteralEntry>& object, std::string_view key, LiteralValue value) {
  StyleMerger(object).add(key, std::move(value));
}

std::optional<LiteralValue> merge_styles(const System& system, std::span<const LiteralValue> styles) {
  if (styles.size() < 2) return std::nullopt;
  // Conditionals and other values whose keys cannot be known as one set make the whole merge fail,
  // rather than being skipped.
  if (!std::all_of(styles.begin(), styles.end(), [](const LiteralValue& s) { return s.is_object(); })) {
    return std::nullopt;
  }
  // Empty objects add nothing, so they are set aside before choosing a path. If all are empty the
  // answer is an empty object, which callers can tell apart from none. If one is left, it is
  // returned as written, without expansion.
  std::vector<const LiteralValue*> filled;
  for (const LiteralValue& style : styles) {
    if (!style.entries().empty()) filled.push_back(&style);
  }
  if (filled.empty()) return LiteralValue::object({});
  if (filled.size() == 1) return *filled.front();
  const encoder::EncodeContext context = encode_context(system, false);
  std::vector<LiteralEntry> merged;
  uint32_t depth = 0;
  StyleMerger merger(merged, depth);
  // Later styles are added last and so win: {color: red} and {color: blue, margin: 1} give {color:
  // blue, margin: 1}.
  for (const LiteralValue* style : filled) {
    std::optional<LiteralValue> kept;
    LiteralValue expanded = encoder::expand_style_shorthands(context, without_null_leaves(*style, kept));
    if (!expanded.is_object()) return std::nullopt;
    for (LiteralEntry& entry : std::move(expanded).take_entries()) merger.add(entry.key, std::move(entry.value));
  }
  return LiteralValue::object(std::move(merged));
}

// Every value of every variant is encoded, not a selected one, because no selection is passed in.
// All of it accumulates in the one sink.
void encode_recipe_styles(const System& system, AtomSink& sink, const recipes::Recipe& recipe) {
  if (recipe.base) encode_props(system, sink, *recipe.base, false);
  for (const auto& [variant, values] : recipe.variants) {
    for (const auto& [value, style] : values) encode_props(system, sink, style, false);
  }
  for (const recipes::CompoundVariant& compound : recipe.compound_variants) {
    encode_props(system, sink, compound.css, false);
  }
}

// The slot is the outer loop, so the base, variant and compound styles of one slot are all encoded
// before the next slot begins. A style whose name is not listed in `recipe.slots` is not encoded.
void encode_slot_recipe_styles(const System& system, AtomSink& sink, const recipes::SlotRecipe& recipe) {
  auto encode_slot = [&](std::span<const recipes::SlotStyle> styles, const std::string& slot) {
    for (const auto& [name, style] : styles) {
      if (name == slot) encode_props(system, sink, style, false);
    }
  };
  for (const std::string& slot : recipe.slots) {
    encode_slot(recipe.base, slot);
    for (const auto& [variant, values] : recipe.variants) {
      for (const auto& [value, styles] : values) encode_slot(styles, slot);
    }
    for (const recipes::SlotCompoundVariant& compound : recipe.compound_variants) encode_slot(compound.css, slot);
  }
}

bool next_pattern_prop_entry(const System& system, const LiteralEntry& entry,
                             std::span<const recipes::RecipeVariant> variants) {
  const std::string_view key = entry.key;
  // This test has to come first. A variant named `color` would otherwise pass as a CSS property
  // below, and its selected value would be encoded as a style.
  if (is_variant_name(key, variants)) return false;
  if (extractor::is_css_like_prop(key)) return true;
  if (system.extractor.jsx_matchers.style_prop_names.contains(key)) return true;
  if (system.extractor.jsx_matchers.breakpoint_conditions.contains(key)) return true;
  if (is_css_property(key)) return true;
  const utility::UtilityRegistry* utilities = system.utilities();
  // The key is resolved before the lookup, so a shorthand of a utility counts as a style too;
  // is_style_prop looks the name up as given.
  return utilities != nullptr && utility::find_utility(*utilities, utility::resolve_shorthand(*utilities, key));
}

void encode_pattern_props(const System& system, AtomSink& sink, const LiteralValue& props,
                          std::span<const recipes::RecipeVariant> variants) {
  // Props nested too deeply are ignored as a whole, before any entry is looked at.
  if (props.depth() > kMaxNestingDepth) return;
  if (props.is_object()) {
    encode_pattern_object(system, sink, props, variants);
  } else if (props.is_conditional()) {
    for (const LiteralValue& branch : props.branches()) {
      // Alternatives are opened one level: a branch that is itself a conditional, or not an
      // object, contributes nothing.
      if (branch.is_object()) encode_pattern_object(system, sink, branch, variants);
    }
  }
}

std::optional<std::vector<std::string>> encode_pattern_call(const System& system, std::string_view name,
                                                            const std::optional<LiteralValue>& args,
                                                            PatternTransformHost* host) {
  // `props` may refer to this object until the end of the function, so it needs a name and cannot
  // be a temporary. A call without arguments is treated like one with empty props.
  const LiteralValue empty = LiteralValue::object({});
  const LiteralValue& props = args ? *args : empty;
  if (!props.is_object()) return std::nullopt;
  // A prop that may be undefined may take the pattern's default instead.
  if (pattern_unset_meets_default(system.pattern_table, name, props)) return std::nullopt;
  PatternCallResult result = apply_pattern(system.pattern_table, name, props, host);
  // A result of another kind, or a style result that holds no style, means the call cannot be
  // named statically.
  auto* styled = std::get_if<PatternStyle>(&result);
  if (styled == nullptr || !styled->style) return std::nullopt;
  return style_to_class_names(system, *styled->style);
}

bool style_atoms(const System& system, const LiteralValue& style, StyleAtoms& out) {
  AtomSink sink = system_sink(system);
  encode_props(system, sink, style, false);
  // These checks come before `out` is written, so on false it keeps what it held.
  if (sink.nested || sink.set.empty()) return false;
  out.set = encoder::take_encoded_atoms(std::move(sink));
  // The old pointers referred to the previous content of `out.set`, which has just been replaced,
  // so they have to go before new ones are stored.
  out.ordered.clear();
  out.ordered.reserve(out.set.size());
  // The pointers lead into `out.set`, so they hold as long as that set is not changed or
  // destroyed. A copy of the StyleAtoms would still point into the set of the original.
  for (const encoder::Atom& atom : out.set) out.ordered.push_back(&atom);
  std::sort(out.ordered.begin(), out.ordered.end(),
            [](const encoder::Atom* a, const encoder::Atom* b) { return atom_total_less(*a, *b); });
  return true;
}

bool has_base_key(const LiteralValue& style) { return style.is_object() && style.find("base") != nullptr; }

// {color: red, base: {color: blue, margin: 1}} becomes color blue with margin 1. A style without
// `base`, or one that is not an object, comes back as a copy, so none is left to mean a `base`
// that cannot be spread.
std::optional<LiteralValue> spread_base_key(const LiteralValue& style) {
  const LiteralValue* base = style.is_object() ? style.find("base") : nullptr;
  if (base == nullptr) return style;
  if (!base->is_object() && !base->is_null()) return std::nullopt;
  std::vector<LiteralEntry> entries;
  entries.reserve(style.entries().size() + (base->is_object() ? base->entries().size() : 0));
  // The other keys go in first and the entries of `base` after them, which is what lets `base`
  // win.
  for (const LiteralEntry& e : style.entries()) {
    if (e.key != "base") entries.push_back(e);
  }
  if (base->is_object()) {
    for (const LiteralEntry& e : base->entries()) literal::literal_object_insert(entries, e.key, e.value);
  }
  return LiteralValue::object(std::move(entries));
}

namespace {

// A `base` inside a `css` prop's style, which the runtime spreads only once
// the prop is merged over the others.
bool css_holds_base(const LiteralValue& style) {
  // An array is searched one level deep, and a conditional `css` value is not looked into.
  const LiteralValue* css = style.is_object() ? style.find("css") : nullptr;
  if (css == nullptr) return false;
  if (css->is_array()) return std::any_of(css->items().begin(), css->items().end(), has_base_key);
  return has_base_key(*css);
}

}  // namespace

std::optional<std::vector<std::string>> style_to_class_names(const System& system, const LiteralValue& style) {
  // `read` may point into `spread`, so it is declared out here to live until the atoms have been
  // encoded.
  std::optional<LiteralValue> spread;
  const LiteralValue* read = &style;
  if (has_base_key(style)) {
    if (style.find("css") != nullptr) return std::nullopt;
    spread = spread_base_key(style);
    if (!spread) return std::nullopt;
    read = &*spread;
  } else if (css_holds_base(style)) {
    return std::nullopt;
  }
  StyleAtoms atoms;
  if (!style_atoms(system, *read, atoms)) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(atoms.ordered.size());
  for (const encoder::Atom* atom : atoms.ordered) {
    // An atom without a class name is left out instead of failing the call, so there can be fewer
    // names than atoms. Without a class name registry the result is an empty list, not none.
    if (std::optional<std::string> name = atom_class_name(system, *atom)) names.push_back(std::move(*name));
  }
  return names;
}

std::optional<std::string> atom_class_name(const System& system, const encoder::Atom& atom) {
  // Naming goes through class_name_registry(), whereas encoding uses utilities().
  const utility::UtilityRegistry* registry = system.class_name_registry();
  if (registry == nullptr) return std::nullopt;
  std::optional<LiteralValue> value = atom_literal(atom.value);
  if (!value) return std::nullopt;
  return utility::atom_declaration(*registry, system.condition_set, atom.property,
                                   std::span<const std::string>(atom.conditions.data(), atom.conditions.size()), *value,
                                   atom.important);
}

std::optional<utility::ResolvedUtilityValue> resolve_style_value(const utility::UtilityRegistry& registry,
                                                                 std::string_view property, const LiteralValue& value) {
  if (value.is_string()) {
    std::optional<encoder::NormalizedAtomValue> leaf = encoder::normalize_atom_value(value);
    // Only text that normalizes to a number takes this route, with its important flag passed
    // separately: "1.0 !important" resolves as the number 1 with important set. Other text falls
    // through to the last line with the original value untouched.
    if (leaf && leaf->value.kind() == encoder::AtomValueKind::Num) {
      if (std::optional<LiteralValue> number = atom_literal(leaf->value)) {
        return utility::resolve_utility_value(registry, property, *number, leaf->important);
      }
    }
  }
  return utility::resolve_utility_value(registry, property, value);
}

std::string atom_value_text(const AtomValue& value) {
  switch (value.kind()) {
    case AtomValueKind::Bool: return value.as_bool() ? "true" : "false";
    case AtomValueKind::Null: return "null";
    default: return std::string(value.text());
  }
}

AtomValue resolve_atom_value(const utility::UtilityRegistry* registry, std::string_view property,
                             const AtomValue& value) {
  if (registry == nullptr || value.is_bool() || value.is_null()) return value;
  std::string resolved = utility::resolve_utility_css_value(*registry, property, value.text());
  // Returning `value` itself keeps its kind, so a token whose text the utility leaves alone stays
  // a token with its path. Text that did change comes back as a plain string.
  if (resolved == value.text()) return value;
  return AtomValue::str(std::move(resolved));
}

// With kind "utility", name "size" and value "4", the message "failed" becomes "failed (utility
// `size` with value `4`)". An empty value is still written, as a pair of backticks; a missing one
// drops the phrase.
Diagnostic reword_transform_callback_failed(Diagnostic diagnostic, std::string_view kind, std::string_view name,
                                            std::optional<std::string_view> value) {
  if (diagnostic.code != kTransformCallbackFailed) return diagnostic;
  std::string message = std::move(diagnostic.message);
  message += " (";
  message += kind;
  message += " `";
  message += name;
  message += '`';
  if (value) {
    message += " with value `";
    message += *value;
    message += '`';
  }
  message += ')';
  diagnostic.message = std::move(message);
  return diagnostic;
}

bool is_style_prop(const StylePropPolicy& policy, const System& system, std::string_view name) {
  if (policy.all) return true;
  if (!policy.names.empty()) {
    // An entry in the map is final in both directions: {color: false} rejects `color` although it
    // is a CSS property. Names it lacks go on to the general test.
    if (auto it = policy.names.find(name); it != policy.names.end()) return it->second;
  }
  if (name.starts_with("--") || is_css_property(name)) return true;
  const utility::UtilityRegistry* utilities = system.utilities();
  return utilities != nullptr && utility::find_utility(*utilities, name);
}

// Three suggestions are tried from the most specific to the least. For the key `hover`, if the
// condition set has `_hover`, that name is suggested. An unknown key `foo` ends in the general
// advice with `'& foo'` as the sample selector.
std::string check_condition_or_selector(const System& system, const encoder::NestedKeyReport& report) {
  const std::string candidate = "_" + report.key;
  std::string suggestion;
  if (system.condition_set.contains(candidate)) {
    suggestion = "`" + candidate + "`";
  } else if (report.key == "has" || report.key == "not" || report.key == "is" || report.key == "where") {
    const size_t dot = report.path.rfind('.');
    const std::string_view last =
        dot == std::string::npos ? std::string_view(report.path) : std::string_view(report.path).substr(dot + 1);
    const std::string arg = last == report.inner ? std::string("\u2026") : report.inner;
    suggestion = "`'&:" + report.key + "(" + arg + ")'`";
  } else {
    suggestion = "a condition or a selector like `'& " + report.key + "'`";
  }
  return "`" + report.key + "` in `" + report.path +
         "` is not a condition or selector, so it is emitted as a CSS property and the styles under it never apply. "
         "Use " +
         suggestion + " instead.";
}

}  // namespace korvo::system
