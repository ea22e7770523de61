/*
 * Turns style objects and atoms into rules. Style objects are walked level by level, with
 * conditions gathered in a chain that is applied to the selector; atoms are expanded, sorted and
 * grouped by target, or made one class at a time for the utilities layer. Both ways look utilities
 * up through resolve_atom_utility and end in declarations inserted under a RuleScope. The utility
 * path can fill a cache, partly on other threads, and counts the guard's refusals to decide what
 * may be reused. write_group prints a finished group.
 */
#include "lib/stylesheet/rules.h"

#include <algorithm>
#include <charconv>
#include <numeric>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "lib/encoder/encode.h"
#include "lib/shared/css_properties.h"
#include "lib/shared/css_value.h"
#include "lib/shared/limits.h"
#include "lib/shared/parallel.h"
#include "lib/shared/text.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/stylesheet/declarations.h"
#include "lib/stylesheet/rule_cache.h"
#include "lib/stylesheet/selector.h"

namespace korvo::stylesheet {
namespace {

using encoder::Atom;
using encoder::AtomValue;
using encoder::OrderedAtom;
using literal::LiteralValue;

AtomValueKind sort_kind(encoder::AtomValueKind kind) {
  switch (kind) {
    case encoder::AtomValueKind::Str: return AtomValueKind::String;
    case encoder::AtomValueKind::Token: return AtomValueKind::Token;
    case encoder::AtomValueKind::Num: return AtomValueKind::Number;
    case encoder::AtomValueKind::Bool: return AtomValueKind::Boolean;
    case encoder::AtomValueKind::Null: return AtomValueKind::Null;
  }
  return AtomValueKind::Null;
}

// Leaves the order numbers at their defaults, since a plain Atom has none; the overload for
// OrderedAtom fills them in.
template <class A>
SortAtom make_sort_atom(const A& atom) {
  SortAtom s;
  s.property = atom.property;
  s.value_kind = sort_kind(atom.value.kind());
  s.value_text = atom_value_text(atom.value).value_or(std::string_view());
  s.token_path = atom.value.path();
  s.conditions.assign(atom.conditions.begin(), atom.conditions.end());
  s.important = atom.important;
  return s;
}

// Looks one level deep: {"color": "red"} is flat and can become declarations directly, while a
// style with an object or array among its values must be encoded into atoms first.
bool has_nested_value(const LiteralValue& styles) {
  if (!styles.is_object()) return false;
  for (const literal::LiteralEntry& e : styles.entries()) {
    if (e.value.is_container()) return true;
  }
  return false;
}

// Stability matters: properties with the same key stay in the order they were written, so the
// later one still wins.
void sort_declarations(std::vector<PendingDeclaration>& list) {
  if (list.size() < 2) return;
  std::stable_sort(list.begin(), list.end(), [](const PendingDeclaration& a, const PendingDeclaration& b) {
    return declaration_order_key(a.property) < declaration_order_key(b.property);
  });
}

LiteralValue literal_of(const AtomValue& value) {
  switch (value.kind()) {
    case encoder::AtomValueKind::Str: return LiteralValue::string(std::string(value.text()));
    case encoder::AtomValueKind::Token: return LiteralValue::token(value.path(), value.text());
    case encoder::AtomValueKind::Num: {
      // A text that doesn't parse leaves `n` at 0.
      double n = 0;
      std::from_chars(value.text().data(), value.text().data() + value.text().size(), n);
      return LiteralValue::number(n);
    }
    case encoder::AtomValueKind::Bool: return LiteralValue::boolean(value.as_bool());
    case encoder::AtomValueKind::Null: return LiteralValue::null();
  }
  return LiteralValue::null();
}

// `guard` holds the property and value pairs on the current path of expansion, and `depth` its
// length; both are back at their starting state when an outermost expand_atom returns.
struct ExpandState {
  absl::flat_hash_set<UtilityStyleKey> guard;
  uint32_t depth = 0;
};

// Replaces an atom by the atoms its utility stands for, depth first, until none expands further,
// and appends those leaves to `out`. An empty list of children drops the atom, whereas nullopt
// means that it is a leaf itself.
void expand_atom(const WriterContext& context, const OrderedAtom& atom, ExpandState& state,
                 std::vector<OrderedAtom>& out) {
  DepthGuard depth(state.depth);
  if (depth.exceeded()) return;
  UtilityStyleKey key{atom.property, atom.value};
  // A utility that leads back to itself with the same value ends here instead of recursing; the
  // repeated atom yields nothing.
  if (!state.guard.insert(key).second) return;
  std::optional<std::vector<OrderedAtom>> children = composition_atoms(context, atom.property, atom.value);
  if (!children) children = transform_atoms(context, atom.property, atom.value);
  if (children) {
    for (OrderedAtom& child : *children) {
      // The outer conditions come first: an atom under "_dark" whose utility adds "_hover" ends up
      // with "_dark", "_hover".
      encoder::AtomConditions conditions = atom.conditions;
      conditions.insert(conditions.end(), child.conditions.begin(), child.conditions.end());
      child.conditions = std::move(conditions);
      if (atom.important) child.important = true;
      expand_atom(context, child, state, out);
    }
  } else {
    OrderedAtom copy = atom;
    // Children start their numbering anew, so leaves are renumbered by position in `out`, which
    // lets later sorts keep the order of expansion.
    copy.order = out.size();
    copy.secondary_order = 0;
    out.push_back(std::move(copy));
  }
  // Removed on the way out, so that a sibling with the same property and value is still expanded;
  // just ancestors block.
  state.guard.erase(key);
}

std::string target_key(const RuleScope& scope) {
  std::string key = scope.selector;
  for (const std::string& at : scope.at_rules) {
    key += '\x1f';
    key += at;
  }
  // The literal is split because "\x1e1" would be read as one longer hex escape. A plain .a under
  // "@media print" gives the selector, 0x1f, the at-rule, 0x1e and "1".
  key += scope.plain ? "\x1e"
                       "1"
                     : "\x1e"
                       "0";
  return key;
}

void add_records(RuleGroup& group, const std::vector<RuleRecord>& records) {
  for (const RuleRecord& r : records) insert_rule(group, r.target, r.declarations);
}

// The rule targets of one level, built on first use. A level entered through a
// condition keeps its parent's selector, so its targets are the parent's
// expanded by that one condition: a deep run of conditions costs one condition
// per level instead of the whole chain again.
class LevelTargets {
 public:
  // Keeps references to the chain and a view of the selector, and takes the chain's length now,
  // because the vector grows and shrinks while nested levels are visited. The selector and parent
  // must outlive this object.
  LevelTargets(const WriterContext& context, std::string_view selector, const std::vector<const Condition*>& chain,
               const LevelTargets* parent)
      : context_(context), selector_(selector), chain_(chain), length_(chain.size()), parent_(parent) {}

  const std::vector<RuleScope>& get() const {
    if (targets_) return *targets_;
    // The nearest level above that has its targets, or the first that must build them.
    std::vector<const LevelTargets*> pending{this};
    while (pending.back()->parent_ != nullptr && !pending.back()->targets_) pending.push_back(pending.back()->parent_);
    const LevelTargets* top = pending.back();
    if (!top->targets_) {
      // Without a parent the whole chain is applied to the bare selector, up to this level's
      // length.
      top->targets_ = apply_conditions(context_, seed_scope(std::string(top->selector_)),
                                       std::span<const Condition* const>(chain_.data(), top->length_));
    }
    // Walks back down to this level, index 0. With three levels pending, index 2 is the top that
    // has its targets, so index 1 is built from it and then index 0 from index 1.
    for (size_t i = pending.size() - 1; i-- > 0;) {
      const LevelTargets* level = pending[i];
      // The condition that opened a level is the last entry of its part of the chain.
      level->targets_ = expand_reported_scopes(context_, *pending[i + 1]->targets_,
                                               std::span<const Condition* const>(&chain_[level->length_ - 1], 1));
    }
    return *targets_;
  }

 private:
  const WriterContext& context_;
  std::string_view selector_;
  const std::vector<const Condition*>& chain_;  // this level's chain is its first `length_` entries
  size_t length_;
  const LevelTargets* parent_;
  mutable std::optional<std::vector<RuleScope>> targets_;
};

// Sorts the entries of one style object into four kinds: plain declarations, atoms, blocks for
// conditional values, and nested objects. They are inserted in that order, so nested rules come
// after those of the level that holds them.
void expand_style_level(const WriterContext& context, RuleGroup& group, std::string_view selector, const Json& style,
                        std::vector<const Condition*>& chain, uint32_t& depth, const LevelTargets* parent) {
  DepthGuard guard(depth);
  if (guard.exceeded() || !style.is_object()) return;
  std::vector<PendingDeclaration> declarations;
  std::vector<OrderedAtom> atoms;
  ConditionalBlocks blocks;
  struct Nested {
    std::string selector;
    const Condition* condition;
    const Json* value;
  };
  std::vector<Nested> nested;

  for (const auto& [key, value] : style.items()) {
    bool scalar = !value.is_object() && !value.is_array();
    // Composition utilities expand to several properties. Their unconditional atoms join this
    // level's declarations in sorted order, and the conditional ones wait in `atoms` for rules of
    // their own.
    if (scalar && is_composition_key(key)) {
      if (std::optional<AtomValue> v = json_scalar_value(value); v && !v->is_null()) {
        std::vector<OrderedAtom> composed = composition_atoms(context, key, *v).value_or(std::vector<OrderedAtom>{});
        std::vector<SortAtom> views;
        std::vector<const OrderedAtom*> plain;
        for (OrderedAtom& a : composed) {
          if (a.conditions.empty()) {
            plain.push_back(&a);
          }
        }
        views.reserve(plain.size());
        for (const OrderedAtom* a : plain) views.push_back(sort_atom(*a));
        for (const StyleAtomOrder& item : sort_style_atoms(context.conditions, views)) {
          const OrderedAtom& a = *plain[item.index];
          if (auto d = property_declarations(context, a.property, a.value, a.important)) {
            merge_declarations(declarations, *d);
          }
        }
        // Moving the atoms out must wait until here, since `plain` points into `composed`.
        for (OrderedAtom& a : composed) {
          if (!a.conditions.empty()) atoms.push_back(std::move(a));
        }
        continue;
      }
    }
    if (scalar) {
      std::optional<AtomValue> v = json_scalar_value(value);
      if (v) {
        // A utility whose style has nested values can't be a list of declarations on this level,
        // so its atoms take the place of the property.
        if (auto transformed = transform_atoms(context, key, *v)) {
          for (OrderedAtom& a : *transformed) atoms.push_back(std::move(a));
          continue;
        }
      }
    }
    if (!value.is_object()) {
      if (auto d = value_declarations(context, key, value)) merge_declarations(declarations, *d);
      continue;
    }
    // Conditions are tried before selectors, and a condition leaves the selector unchanged for its
    // nested level.
    if (const Condition* condition = context.resolve_condition(key)) {
      nested.push_back(Nested{std::string(selector), condition, &value});
      continue;
    }
    if (!is_selector_text(key)) {
      // Takes objects that give a property one value per condition, such as {"base": "1px", "md":
      // "2px"}.
      if (conditional_value_declarations(context, key, value, declarations, blocks)) continue;
      // A known property with an object that isn't such a set of values is dropped here; otherwise
      // its name would be taken for a nested selector.
      if (utility::find_utility(context.registry, key) || is_css_property(key)) continue;
    }
    if (!context.guard.accept(key, "selector")) continue;
    std::string nested_selector = nest_selector(key, selector);
    // Each level builds on the selector above it, so the length is checked before a deeper level
    // can add to it.
    if (is_too_long_selector(nested_selector)) {
      report_long_selector(context, nested_selector);
      continue;
    }
    nested.push_back(Nested{std::move(nested_selector), nullptr, &value});
  }

  sort_declarations(declarations);
  // Costs nothing until get() is called, so a level that just holds nested objects builds no
  // targets unless a child needs them.
  const LevelTargets targets(context, selector, chain, parent);
  if (!declarations.empty()) {
    for (const RuleScope& t : targets.get()) insert_rule(group, t, declarations);
  }
  if (!atoms.empty()) {
    // Atoms from different producers start their numbering anew; keep them apart.
    for (size_t i = 0; i < atoms.size(); ++i) {
      atoms[i].order = i;
      atoms[i].secondary_order = 0;
    }
    atom_rules(context, group, atoms, targets.get(), false);
  }
  // Each block adds its one condition below the full chain of this level.
  for (auto& [condition, decls] : blocks) {
    const Condition* block = condition;
    for (const RuleScope& t :
         expand_reported_scopes(context, targets.get(), std::span<const Condition* const>(&block, 1))) {
      insert_rule(group, t, decls);
    }
  }
  for (const Nested& n : nested) {
    // The push must precede the call because the child reads the chain's length when it makes its
    // targets, and the pop restores the chain for the next sibling.
    if (n.condition) chain.push_back(n.condition);
    // A nested selector passes no parent: its targets start from a different selector and have to
    // be built from the whole chain.
    expand_style_level(context, group, n.selector, *n.value, chain, depth, n.condition != nullptr ? &targets : nullptr);
    if (n.condition) chain.pop_back();
  }
}

}  // namespace

SortAtom sort_atom(const OrderedAtom& atom) {
  SortAtom s = make_sort_atom(atom);
  s.order = atom.order;
  s.order2 = atom.secondary_order;
  return s;
}

SortAtom sort_atom(const Atom& atom) { return make_sort_atom(atom); }

// A style registered for the property and value replaces the one the registry resolved, and the
// rest of the resolution stays. The lookup uses the longhand name when shorthands are enabled, so
// both spellings find the same entry.
utility::UtilityResolution resolve_atom_utility(const WriterContext& context, std::string_view property,
                                                std::string_view value_text, const AtomValue& value) {
  utility::UtilityResolution resolution = utility::resolve_utility_entry(context.registry, property, value_text);
  if (context.utility_styles != nullptr && !context.utility_styles->empty()) {
    std::string_view resolved =
        context.registry.shorthands_enabled ? utility::resolve_shorthand(context.registry, property) : property;
    auto it = context.utility_styles->find(UtilityStyleKey{std::string(resolved), value});
    if (it != context.utility_styles->end()) {
      resolution.style = it->second;
      return resolution;
    }
  }
  // `false` turns a utility off: an empty object yields no declarations. It comes after the lookup
  // above, so a style registered for `false` still applies.
  if (value.is_bool() && !value.as_bool()) resolution.style = LiteralValue::object({});
  return resolution;
}

std::vector<OrderedAtom> encode_style_atoms(const WriterContext& context, const LiteralValue& styles) {
  encoder::AtomSink sink;
  sink.conditions = encoder::ConditionNames::borrow(context.condition_names);
  // The sink borrows the names rather than copying them, so it must not outlive the context; here
  // it ends with the call.
  encoder::EncodeContext encode;
  encode.breakpoints = context.condition_order;
  encode.registry = &context.registry;
  return encoder::encode_atoms_with(sink, styles, encode);
}

// Separates two kinds of nothing: nullopt means that the property isn't a composition or the value
// has no text, and an empty list that it is a composition without styles. Callers go on to other
// readings just for nullopt.
std::optional<std::vector<OrderedAtom>> composition_atoms(const WriterContext& context, std::string_view property,
                                                          const AtomValue& value) {
  if (!is_composition_key(property)) return std::nullopt;
  std::optional<std::string_view> text = atom_value_text(value);
  if (!text) return std::nullopt;
  utility::UtilityResolution resolution = resolve_atom_utility(context, property, *text, value);
  if (const LiteralValue* styles = composition_styles(property, resolution.style)) {
    return encode_style_atoms(context, *styles);
  }
  return std::vector<OrderedAtom>{};
}

// Answers nullopt for a flat style, which tells the caller to turn it into declarations through
// property_declarations instead.
std::optional<std::vector<OrderedAtom>> transform_atoms(const WriterContext& context, std::string_view property,
                                                        const AtomValue& value) {
  if (is_composition_key(property)) return std::nullopt;
  std::optional<std::string_view> text = atom_value_text(value);
  if (!text) return std::nullopt;
  utility::UtilityResolution resolution = resolve_atom_utility(context, property, *text, value);
  if (!has_nested_value(resolution.style)) return std::nullopt;
  return encode_style_atoms(context, resolution.style);
}

std::vector<OrderedAtom> expand_atoms(const WriterContext& context, std::span<const OrderedAtom> atoms) {
  std::vector<const OrderedAtom*> sorted;
  sorted.reserve(atoms.size());
  // Sorts pointers so that the caller's span stays as it is and no atom is copied before it is
  // expanded.
  for (const OrderedAtom& a : atoms) sorted.push_back(&a);
  std::stable_sort(sorted.begin(), sorted.end(), [](const OrderedAtom* a, const OrderedAtom* b) {
    return std::tie(a->order, a->secondary_order) < std::tie(b->order, b->secondary_order);
  });
  ExpandState state;
  std::vector<OrderedAtom> out;
  out.reserve(atoms.size());
  for (const OrderedAtom* a : sorted) expand_atom(context, *a, state, out);
  return out;
}

// Gives nullopt when the value has no text, the fallback arguments can't be split, or the utility
// resolves to something other than an object.
std::optional<std::vector<PendingDeclaration>> property_declarations(const WriterContext& context,
                                                                     std::string_view property, const AtomValue& value,
                                                                     bool important) {
  std::optional<std::string_view> text = atom_value_text(value);
  if (!text) return std::nullopt;
  if (is_first_that_works(*text)) {
    auto args = split_first_that_works_args(*text);
    if (!args) return std::nullopt;
    return first_that_works_declarations(context, property, *args, important);
  }
  utility::UtilityResolution resolution = resolve_atom_utility(context, property, *text, value);
  if (!resolution.style.is_object()) return std::nullopt;
  std::optional<std::string_view> raw;
  // A number's own text goes along, so it need not be printed again from a double.
  if (value.is_num()) raw = value.text();
  return styles_declarations(context, resolution.style, important, raw);
}

// Gathers atoms with the same target into one rule as long as that can't change the cascade. The
// result keeps the sorted order of the atoms, and a target appears again when another rule stands
// between.
std::vector<RuleRecord> group_atom_rules(const WriterContext& context, std::span<const RuleScope> targets,
                                         std::span<const OrderedAtom> atoms, bool important) {
  std::vector<SortAtom> views;
  views.reserve(atoms.size());
  for (const OrderedAtom& a : atoms) views.push_back(sort_atom(a));
  std::vector<StyleAtomOrder> order = sort_style_atoms(context.conditions, views);

  struct Group {
    RuleRecord record;
    size_t item = 0;
  };
  std::vector<Group> groups;
  absl::flat_hash_map<std::string, size_t> latest;
  // The last group made by an item before the current one: a group may take more
  // declarations only while every group after it came from its own item or this one.
  std::optional<size_t> last_before_current;
  for (size_t j = 0; j < order.size(); ++j) {
    // Set before the item adds groups, so it names the last group of the earlier items and stays
    // fixed while the current item is handled.
    if (!groups.empty()) last_before_current = groups.size() - 1;
    const OrderedAtom& atom = atoms[order[j].index];
    std::optional<std::vector<PendingDeclaration>> declarations =
        property_declarations(context, atom.property, atom.value, atom.important || important);
    if (!declarations || declarations->empty()) continue;
    // Declarations take the numbers of their atom, which ties them to its place in the source
    // after they are merged.
    for (PendingDeclaration& d : *declarations) {
      d.order = atom.order;
      d.sub_order = atom.secondary_order;
    }
    for (const RuleScope& target : targets) {
      for (RuleScope& scope : apply_atom_conditions(context, target, order[j].ordered_conditions)) {
        std::string key = target_key(scope);
        auto it = latest.find(key);
        if (it != latest.end()) {
          size_t i = it->second;
          // If atoms for .a, .a:hover and .a arrive in turn, the third finds group 1 of another
          // item after group 0 and opens group 2. If one atom made both groups 0 and 1 for two
          // targets, the next atom may still join group 0, because group 1 came from the same
          // item.
          bool clear =
              !last_before_current || *last_before_current <= i || groups[*last_before_current].item == groups[i].item;
          if (clear) {
            merge_declarations(groups[i].record.declarations, *declarations);
            continue;
          }
        }
        groups.push_back(Group{RuleRecord{std::move(scope), *declarations}, j});
        // A later atom for this target is matched with the newest group, since joining an older
        // one would move it ahead of the rules between.
        latest.insert_or_assign(std::move(key), groups.size() - 1);
      }
    }
  }
  std::vector<RuleRecord> out;
  out.reserve(groups.size());
  for (Group& g : groups) {
    // Waits until grouping is done, because merges go on adding declarations to a group until the
    // last atom.
    sort_declarations(g.record.declarations);
    out.push_back(std::move(g.record));
  }
  return out;
}

// `important` makes each declaration important, on top of the atoms that are so themselves.
void atom_rules(const WriterContext& context, RuleGroup& group, std::span<const OrderedAtom> atoms,
                std::span<const RuleScope> targets, bool important) {
  std::vector<OrderedAtom> expanded = expand_atoms(context, atoms);
  add_records(group, group_atom_rules(context, targets, expanded, important));
}

std::optional<std::vector<PendingDeclaration>> value_declarations(const WriterContext& context,
                                                                  std::string_view property, const Json& value) {
  std::optional<AtomValue> scalar = json_scalar_value(value);
  if (!scalar) return std::nullopt;
  if (std::optional<std::vector<OrderedAtom>> composed = composition_atoms(context, property, *scalar)) {
    std::vector<SortAtom> views;
    views.reserve(composed->size());
    for (const OrderedAtom& a : *composed) views.push_back(sort_atom(a));
    std::vector<PendingDeclaration> out;
    // Composed atoms are merged in sorted order, so overlapping properties resolve as they would
    // in rules of their own.
    for (const StyleAtomOrder& item : sort_style_atoms(context.conditions, views)) {
      const OrderedAtom& a = (*composed)[item.index];
      if (auto d = property_declarations(context, a.property, a.value, a.important)) merge_declarations(out, *d);
    }
    sort_declarations(out);
    return out;
  }
  if (transform_atoms(context, property, *scalar)) return std::vector<PendingDeclaration>{};
  return property_declarations(context, property, *scalar, false);
}

// All or nothing: results are collected in `base` and `found` and handed over after the last key,
// so a `false` leaves both output arguments untouched and the caller can try the object another
// way.
bool conditional_value_declarations(const WriterContext& context, std::string_view property, const Json& value,
                                    std::vector<PendingDeclaration>& declarations, ConditionalBlocks& blocks) {
  if (!value.is_object()) return false;
  std::vector<PendingDeclaration> base;
  ConditionalBlocks found;
  for (const auto& [key, entry] : value.items()) {
    const Condition* condition = nullptr;
    if (key != "base") {
      condition = context.resolve_condition(key);
      // One unknown key rejects the object: {"base": "red", "foo": "blue"} is no set of
      // conditional values unless "foo" resolves.
      if (condition == nullptr) return false;
    }
    std::optional<std::vector<PendingDeclaration>> d = value_declarations(context, property, entry);
    // An entry without declarations is skipped and doesn't make the whole value fail.
    if (!d || d->empty()) continue;
    if (condition == nullptr) {
      merge_declarations(base, *d);
    } else {
      found.emplace_back(condition, std::move(*d));
    }
  }
  merge_declarations(declarations, base);
  for (auto& block : found) blocks.push_back(std::move(block));
  return true;
}

std::string class_selector(const WriterContext& context, std::string_view fragment,
                           std::span<const std::string> conditions) {
  // Escaping comes last, over the whole class name, because conditions can bring in characters
  // such as "@", ":" and brackets.
  return "." +
         css_escape(utility::conditioned_atom_class(context.registry, context.condition_names, conditions, fragment));
}

// The class name uses the conditions as given, so it matches the one in the markup, while the
// scopes nest them in the order the condition table asks for.
std::vector<RuleScope> class_rule_targets(const WriterContext& context, std::string_view fragment,
                                          std::span<const std::string> conditions) {
  std::vector<std::string_view> given(conditions.begin(), conditions.end());
  std::vector<std::string_view> ordered = condition_nesting_order(context.conditions, given);
  return apply_atom_conditions(context, seed_scope(class_selector(context, fragment, conditions)), ordered);
}

namespace {

std::optional<std::string> atom_class_fragment(const WriterContext& context, const Atom& atom) {
  return utility::atom_class_fragment(context.registry, atom.property, literal_of(atom.value), atom.important);
}

std::string atom_class_selector(const WriterContext& context, const Atom& atom, std::string_view fragment) {
  std::span<const std::string> conditions(atom.conditions.data(), atom.conditions.size());
  return "." + css_escape(utility::conditioned_atom_class(context.registry, context.condition_names, conditions,
                                                          fragment));
}

}  // namespace

// No fragment means no class name for this atom, and so no selector.
std::optional<std::string> atom_class_selector(const WriterContext& context, const Atom& atom) {
  std::optional<std::string> fragment = atom_class_fragment(context, atom);
  if (!fragment) return std::nullopt;
  return atom_class_selector(context, atom, *fragment);
}

namespace {

// An atom's rules under its scopes, made in one call per atom. For the cache
// (`flat`), an atom's only rule skips the group that would be flattened right away.
void add_atom_rules(RuleGroup& group, std::vector<CachedRule>* flat, std::vector<RuleScope> scopes,
                    std::span<const PendingDeclaration> declarations) {
  if (flat != nullptr && scopes.size() == 1) {
    flat->push_back(single_cached_rule(std::move(scopes.front()), declarations));
    return;
  }
  for (const RuleScope& scope : scopes) insert_rule(group, scope, declarations);
}

// Names the atom whose rules are being made for the reports made meanwhile.
class OriginAtom {
 public:
  // Sets a pointer on the shared context, and the destructor clears it to null rather than to an
  // earlier value. Two of these must therefore not overlap on one context.
  OriginAtom(const WriterContext& context, const Atom& atom) : context_(context) { context.origin_atom = &atom; }
  ~OriginAtom() { context_.origin_atom = nullptr; }
  OriginAtom(const OriginAtom&) = delete;
  OriginAtom& operator=(const OriginAtom&) = delete;

 private:
  const WriterContext& context_;
};

// Makes the rules of one utility class. Flat declarations are remembered per atom in the context,
// so the same atom is resolved once; nested styles are expanded anew and go into `group` even when
// `flat` is given.
void atom_utility_rules(const WriterContext& context, const UtilityAtomEntry& entry, RuleGroup& group,
                        std::vector<CachedRule>* flat = nullptr) {
  const Atom& atom = *entry.atom;
  const OriginAtom origin(context, atom);
  auto targets_of = [&](const std::optional<std::string>& fragment) -> std::vector<RuleScope> {
    // Without a class fragment there are no scopes, so nothing is inserted.
    if (!fragment) return {};
    return apply_atom_conditions(context, seed_scope(atom_class_selector(context, atom, *fragment)), entry.rule_order);
  };
  auto targets = [&]() { return targets_of(atom_class_fragment(context, atom)); };
  if (const UtilityDeclarationMemo::Answer* known = context.utility_declarations.find(atom)) {
    // An empty list is a remembered answer too: the atom was resolved before and gives no rule.
    if (known->declarations.empty()) return;
    add_atom_rules(group, flat, targets_of(known->class_fragment), known->declarations);
    return;
  }
  std::optional<std::string_view> text = atom_value_text(atom.value);
  if (!text) return;
  // Read before resolving, so that a higher count afterwards shows that the guard refused a text
  // of this atom.
  const uint64_t refusals = context.guard.refusals();
  utility::UtilityResolution resolution = resolve_atom_utility(context, atom.property, *text, atom.value);
  const LiteralValue* nested = nullptr;
  if (is_composition_key(atom.property)) {
    nested = composition_styles(atom.property, resolution.style);
    // A composition without styles has no rule; its value must not fall through to plain
    // declarations.
    if (nested == nullptr) return;
  } else if (has_nested_value(resolution.style)) {
    nested = &resolution.style;
  }
  if (nested != nullptr) {
    std::vector<OrderedAtom> atoms = encode_style_atoms(context, *nested);
    if (atoms.empty()) return;
    // Built after the check for an empty list, which spares making a selector that no rule would
    // use.
    std::vector<RuleScope> scopes = targets();
    atom_rules(context, group, atoms, scopes, atom.important);
    return;
  }
  std::vector<PendingDeclaration> declarations;
  if (is_first_that_works(*text)) {
    auto args = split_first_that_works_args(*text);
    if (!args) return;
    auto chains = first_that_works_declarations(context, atom.property, *args, atom.important);
    if (!chains) return;
    declarations = std::move(*chains);
  } else if (resolution.style.is_object()) {
    std::optional<std::string_view> raw;
    if (atom.value.is_num()) raw = atom.value.text();
    declarations = styles_declarations(context, resolution.style, atom.important, raw);
  }
  // An answer with a refused text still gives its remaining rules but isn't remembered, so meeting
  // the atom again reports the refusal again.
  if (context.guard.refusals() != refusals) {
    if (!declarations.empty()) add_atom_rules(group, flat, targets(), declarations);
    return;
  }
  // The declarations have been moved into the memo, so from here on they are read through `made`.
  const UtilityDeclarationMemo::Answer& made =
      context.utility_declarations.add(atom, {atom_class_fragment(context, atom), std::move(declarations)});
  if (made.declarations.empty()) return;
  add_atom_rules(group, flat, targets_of(made.class_fragment), made.declarations);
}

}  // namespace

namespace {

// The entry's rules as the cache keeps them.
std::vector<CachedRule> made_cached_rules(const WriterContext& context, const UtilityAtomEntry& entry) {
  RuleGroup group;
  std::vector<CachedRule> flat;
  atom_utility_rules(context, entry, group, &flat);
  // At most one of the two is filled: a single scope goes to `flat`, several scopes or nested
  // styles to `group`. When both are empty the result is an empty list.
  return flat.empty() ? flatten_rule_group(group) : std::move(flat);
}

// The entry's rules in the cache, made again unless the cache may replay them.
std::vector<CachedRule>& cached_rules(const WriterContext& context, const UtilityAtomEntry& entry) {
  // The entry must have a cache slot; utility_rules tests for one before it calls this.
  CachedUtility& cached = *entry.cached;
  if (cached.reusable) return cached.rules;
  const uint64_t refusals = context.guard.refusals();
  // Assigned in full, so rules left from an attempt that wasn't reusable are replaced, not added
  // to.
  cached.rules = made_cached_rules(context, entry);
  // What the guard left out is reported by each sheet that meets it.
  cached.reusable = context.guard.refusals() == refusals;
  return cached.rules;
}

}  // namespace

// Cached and uncached entries may be mixed; both insert into the same group in the order of the
// entries.
RuleGroup utility_rules(const WriterContext& context, std::span<const UtilityAtomEntry> entries) {
  RuleGroup group;
  for (const UtilityAtomEntry& entry : entries) {
    if (entry.cached == nullptr) {
      atom_utility_rules(context, entry, group);
    } else {
      insert_cached_rules(group, cached_rules(context, entry));
    }
  }
  return group;
}

namespace {

// Below this many missing entries threads cost more than they save.
constexpr size_t kParallelRuleEntries = 512;
// With 1000 missing entries this gives (1000 + 63) / 64 = 16 tasks, the last covering entries 960
// to 999.
constexpr size_t kEntriesPerTask = 64;

// Makes the missing rules ahead on other threads, each with a context of its
// own. Only an entry whose making met no refusal is kept: a refusal is
// reported by the sheet in order, so such a build leaves every entry it made
// to be made again on the calling thread.
void make_missing_rules(const WriterContext& context, std::span<const UtilityAtomEntry> entries, size_t threads,
                        std::optional<RuleTextPlace> place) {
  std::vector<const UtilityAtomEntry*> todo;
  for (const UtilityAtomEntry& entry : entries) {
    // Tasks write to the slots of their own entries without a lock, so no two entries may share
    // one.
    if (!entry.cached->reusable) todo.push_back(&entry);
  }
  if (todo.size() < kParallelRuleEntries) return;
  const size_t tasks = (todo.size() + kEntriesPerTask - 1) / kEntriesPerTask;
  threads = std::min(threads, tasks);
  if (threads <= 1) return;
  std::vector<std::optional<WriterContext>> contexts(threads);
  bool refused = false;
  produce_in_parallel<bool>(
      tasks, threads,
      [&](size_t worker, size_t task) {
        // Each worker forks its context at its first task and uses it for the later ones, so
        // refusal counts and remembered declarations aren't shared between threads.
        if (!contexts[worker]) contexts[worker].emplace(context.fork());
        const WriterContext& own = *contexts[worker];
        const uint64_t before = own.guard.refusals();
        const size_t end = std::min(todo.size(), (task + 1) * kEntriesPerTask);
        for (size_t i = task * kEntriesPerTask; i < end; ++i) {
          std::vector<CachedRule>& rules = todo[i]->cached->rules;
          rules = made_cached_rules(own, *todo[i]);
          if (!place) continue;
          // The tree opens one level per at-rule, so a rule under two at-rules is printed two
          // levels below the layer. write_node can then use the text as it is.
          for (CachedRule& rule : rules) rule.print_at(place->depth + rule.at_rules.size(), place->minify);
        }
        return own.guard.refusals() != before;
      },
      [&](size_t, bool task_refused) { refused = refused || task_refused; });
  // No entry has been marked reusable yet, so returning here is enough to have cached_rules make
  // each of them again.
  if (refused) return;
  for (const UtilityAtomEntry* entry : todo) entry->cached->reusable = true;
}

}  // namespace

// Each entry needs a cache slot, and its rules must stay unchanged until the tree is written,
// because the tree keeps pointers to them. Insertion runs on the calling thread in the order of
// the entries, so the number of threads can't alter the sheet.
void utility_rule_tree(const WriterContext& context, std::span<const UtilityAtomEntry> entries, CachedRuleTree& tree,
                       size_t threads, std::optional<RuleTextPlace> place) {
  tree.clear();
  if (threads > 1) make_missing_rules(context, entries, threads, place);
  for (const UtilityAtomEntry& entry : entries) tree.insert(cached_rules(context, entry));
}

// `chain` may already hold conditions. With no parent given, the first level applies them all, and
// the chain is back at its former length on return.
void expand_style_rules(const WriterContext& context, RuleGroup& group, std::string_view selector, const Json& style,
                        std::vector<const Condition*>& chain) {
  uint32_t depth = 0;
  expand_style_level(context, group, selector, style, chain, depth, nullptr);
}

void write_group(SheetWriter& writer, RuleGroup& group) {
  if (group.empty()) return;
  // Sorting has to come before merging, since it decides which rules are neighbours. Both change
  // the caller's group in place.
  sort_rule_group(group);
  merge_rule_group(group);
  write_rule_group(writer, group);
}

}  // namespace korvo::stylesheet
