/*
 * Turns an evaluated style value that may hold conditions into a class expression: plain class
 * text, or conditionals whose tests are copied from the source text. Control enters at
 * lower_style_object, which collects the undecided places as DynamicPart records, strips the keys
 * they touch from a static copy of the style, and picks a strategy from the calling context. Each
 * arm of a condition is then lowered as a complete style, the static object plus that arm's value.
 * LowerEnv carries the shared state, including one depth counter for the recursive steps, and its
 * static objects and joined keys must be filled in before a strategy is chosen. A step that cannot
 * give an exact answer returns an empty optional, which callers pass up so the whole style is
 * refused.
 */
#include "lib/transform/style_lower.h"

#include <algorithm>
#include <limits>

#include "absl/container/flat_hash_map.h"

#include "lib/extractor/value_tree.h"
#include "lib/shared/limits.h"
#include "lib/shared/str_cat.h"
#include "lib/system/inline_recipe.h"
#include "lib/transform/static_class_names.h"
#include "lib/utility/registry.h"

namespace korvo::transform {
namespace lowering {
namespace {

using extractor::DynamicEntry;
using extractor::has_unresolved_value;
using extractor::to_literal_value;
using Kind = LowerContext::Kind;

bool free_of_unknowns(const EvalValue& value) { return !has_unresolved_value(value, true); }

KeyPath with_key(const KeyPath& path, std::string key) {
  KeyPath out = path;
  out.push_back(Segment{std::move(key)});
  return out;
}

// Equal paths count as prefixes of each other, and an empty path is a prefix of every path. The
// size test has to come first, because this form of std::equal reads a.size() segments from b
// without checking b's end.
bool is_prefix(const KeyPath& a, const KeyPath& b) {
  return a.size() <= b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool contains(const std::vector<std::string>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Declared ahead because objects and arrays convert each other recursively, sharing one depth
// counter.
LiteralValue array_literal(const std::vector<EvalValue>& items, uint32_t& depth);

// Builds the part of an object that holds whatever the conditions turn out to be. Undecided
// properties are left out, not guessed, and past the depth limit the result is an empty object,
// not an error.
LiteralValue object_literal(const EvalValue::Object& object, uint32_t& depth) {
  DepthGuard guard(depth);
  std::vector<LiteralEntry> entries;
  if (guard.exceeded()) return LiteralValue::object(std::move(entries));
  for (const extractor::EvalProperty& p : object.properties) {
    switch (p.value.kind()) {
      case EvalValue::Kind::Conditional:
      case EvalValue::Kind::Guarded:
      case EvalValue::Kind::Unknown:
      case EvalValue::Kind::Partial: break;
      case EvalValue::Kind::Object:
        entries.push_back({p.key, object_literal(*p.value.get_if<EvalValue::Object>(), depth)});
        break;
      case EvalValue::Kind::Array:
        entries.push_back({p.key, array_literal(p.value.get_if<EvalValue::Array>()->elements, depth)});
        break;
      default:
        // A value with no literal form is dropped together with its key.
        if (std::optional<LiteralValue> v = to_literal_value(p.value)) entries.push_back({p.key, std::move(*v)});
        break;
    }
  }
  return LiteralValue::object(std::move(entries));
}

// Unlike an object, an array keeps a null where an item is undecided, so later items stay at their
// index. A list of a, a condition and b becomes a, null, b, and a path with index 2 still reaches
// b.
LiteralValue array_literal(const std::vector<EvalValue>& items, uint32_t& depth) {
  DepthGuard guard(depth);
  std::vector<LiteralValue> out;
  if (guard.exceeded()) return LiteralValue::array(std::move(out));
  out.reserve(items.size());
  for (const EvalValue& item : items) {
    switch (item.kind()) {
      case EvalValue::Kind::Conditional:
      case EvalValue::Kind::Guarded:
      case EvalValue::Kind::Unknown:
      case EvalValue::Kind::Partial: out.push_back(LiteralValue::null()); break;
      case EvalValue::Kind::Object: out.push_back(object_literal(*item.get_if<EvalValue::Object>(), depth)); break;
      case EvalValue::Kind::Array:
        out.push_back(array_literal(item.get_if<EvalValue::Array>()->elements, depth));
        break;
      default: out.push_back(to_literal_value(item).value_or(LiteralValue::null())); break;
    }
  }
  return LiteralValue::array(std::move(out));
}

// Walks the path without copying and returns a pointer into value, so the result is good only
// while value stays unchanged. An empty path gives value itself; a missing key, an index past the
// end or a segment of the wrong kind gives null.
const LiteralValue* find_literal_path(const LiteralValue& value, const KeyPath& path) {
  const LiteralValue* at = &value;
  for (const Segment& segment : path) {
    if (segment.is_index) {
      if (!at->is_array() || segment.index >= at->items().size()) return nullptr;
      at = &at->items()[segment.index];
    } else {
      if (!at->is_object()) return nullptr;
      at = at->find(segment.key);
      if (at == nullptr) return nullptr;
    }
  }
  return at;
}

// Sets the value at path[i..] inside `container`; a segment that does not
// fit the container's kind sets nothing.
void set_in(LiteralValue& container, const KeyPath& path, size_t i, LiteralValue value) {
  // The caller must pass i below path.size(); set_literal_path ensures this by turning away empty
  // paths.
  const Segment& segment = path[i];
  const bool last = i + 1 == path.size();
  // The next level starts as a copy of what is held there if its kind fits the next segment, and
  // otherwise as a new empty container. With path a, b and a number held at a, the child starts as
  // an empty object that then receives b.
  auto child_for = [&](const LiteralValue* held) {
    const Segment& next = path[i + 1];
    if (held && held->is_array() && next.is_index) return *held;
    if (held && held->is_object() && !next.is_index) return *held;
    return next.is_index ? LiteralValue::array({}) : LiteralValue::object({});
  };
  if (container.is_object() && !segment.is_index) {
    if (last) {
      literal::literal_object_insert(container, segment.key, std::move(value));
      return;
    }
    LiteralValue child = child_for(container.find(segment.key));
    set_in(child, path, i + 1, std::move(value));
    literal::literal_object_insert(container, segment.key, std::move(child));
  } else if (container.is_array() && segment.is_index) {
    // Taking the items empties the container, so it has to be rebuilt from them at the end of this
    // branch.
    std::vector<LiteralValue> items = std::move(container).take_items();
    // Grows the list until the index exists: writing index 3 into a list of one item resizes it to
    // four, with default values in between.
    if (items.size() <= segment.index) items.resize(segment.index + 1);
    if (last) {
      items[segment.index] = std::move(value);
    } else {
      LiteralValue child = child_for(&items[segment.index]);
      set_in(child, path, i + 1, std::move(value));
      items[segment.index] = std::move(child);
    }
    container = LiteralValue::array(std::move(items));
  }
}

// Deletes what the path names, but an array item becomes null instead of being erased, since
// erasing it would shift the indexes that other paths rely on. A path that leads nowhere changes
// nothing.
void remove_in(LiteralValue& container, const KeyPath& path, size_t i) {
  const Segment& segment = path[i];
  const bool last = i + 1 == path.size();
  if (container.is_object() && !segment.is_index) {
    // This check must come before take_entries: returning later would leave the container emptied.
    // It also means the search below finds an entry, so the iterator can be used without a test.
    if (container.find(segment.key) == nullptr) return;
    std::vector<LiteralEntry> entries = std::move(container).take_entries();
    auto it = std::find_if(entries.begin(), entries.end(), [&](const LiteralEntry& e) { return e.key == segment.key; });
    if (last) {
      entries.erase(it);
    } else {
      remove_in(it->value, path, i + 1);
    }
    container = LiteralValue::object(std::move(entries));
  } else if (container.is_array() && segment.is_index) {
    if (segment.index >= container.items().size()) return;
    std::vector<LiteralValue> items = std::move(container).take_items();
    if (last) {
      items[segment.index] = LiteralValue::null();
    } else {
      remove_in(items[segment.index], path, i + 1);
    }
    container = LiteralValue::array(std::move(items));
  }
}

std::vector<std::string> literal_keys(const LiteralValue& value) {
  std::vector<std::string> keys;
  for (const LiteralEntry& e : value.entries()) keys.push_back(e.key);
  return keys;
}

// A guard in a branch is a choice too: its value, or the key left out.
uint64_t conditional_leaves(const EvalValue& value, uint32_t& depth) {
  // Counts the outcomes a value can take. With a condition whose first arm is plain and whose
  // second is a guarded plain value, the count is 1 + (1 + 1) = 3. Past the depth limit a value
  // counts as one.
  DepthGuard guard(depth);
  if (guard.exceeded()) return 1;
  if (const auto* g = value.get_if<EvalValue::Guarded>()) {
    return saturating_add(conditional_leaves(*g->value, depth), 1);
  }
  const auto* c = value.get_if<EvalValue::Conditional>();
  if (c == nullptr) return 1;
  return saturating_add(conditional_leaves(*c->consequent, depth), conditional_leaves(*c->alternate, depth));
}

// The top-level property a path falls under, or nothing when the path is empty or starts with an
// array index.
std::optional<std::string> first_key(const KeyPath& path) {
  if (path.empty() || path[0].is_index) return std::nullopt;
  return path[0].key;
}

// PerPart lowers each part alone over the static object, Combination hands the parts together to
// lower_combinations, and Refuse gives up on the style.
enum class Strategy : uint8_t { PerPart, Combination, Refuse };

}  // namespace

// Finds the top-level keys whose values this context reads together with others. A part touching a
// key in joined rules out lowering parts one by one; a key in held also means that a false guard
// there differs from leaving the key out.
JoinedKeys joined_keys(const LowerEnv& env, const EvalValue::Object& object) {
  const system::System& system = env.system;
  JoinedKeys keys;
  switch (env.context.kind) {
    case Kind::RecipeCall:
    case Kind::SlotRecipeCall: {
      const std::string_view names[] = {env.context.recipe};
      for (std::string_view k : system::recipe_index_entries(system.recipe_index, names)) keys.joined.emplace(k);
      break;
    }
    case Kind::JsxElement: {
      const extractor::ExtractedJsx& element = *env.context.element;
      if (element.kind == extractor::JsxKind::Pattern) {
        const system::PatternTableEntry* entry = system::pattern_table_lookup(system.pattern_table, element.name);
        if (entry && entry->defaults && entry->defaults->is_object()) {
          for (const LiteralEntry& e : entry->defaults->entries()) keys.joined.insert(e.key);
        }
      } else if (element.kind == extractor::JsxKind::Recipe) {
        for (std::string_view k : system::match_recipe_class_names(system, element.name)) keys.joined.emplace(k);
      }
      // A `base` prop is a top-level `base` of the merged style.
      keys.joined.insert("base");
      // The copy is taken before css is added, so css forces combinations without counting as
      // held. guard_is_held has its own rule for keys under css.
      keys.held = keys.joined;
      keys.joined.insert("css");
      // The props a key under `css` replaces when the element merges them.
      const utility::UtilityRegistry* utilities = system.utilities();
      // The beside_css set below is filled from plain properties alone. When the object has
      // spreads, whose keys are not in that set, every key under css is treated as meeting one
      // beside it.
      keys.css_meets_all = !object.dynamic_entries.empty();
      for (const extractor::EvalProperty& p : object.properties) {
        // Names are stored after shorthand resolution, and guard_is_held resolves its key the same
        // way, so a shorthand and its full property compare as equal.
        if (p.key != "css") keys.beside_css.emplace(utilities ? utility::resolve_shorthand(*utilities, p.key) : p.key);
      }
      return keys;
    }
    case Kind::CssCall:
      // The runtime spreads a top-level `base` over the other keys: what it
      // sets is read with them, and a false value in it replaces theirs.
      keys.joined.insert("base");
      break;
    // Other contexts get empty sets. For CssArguments that does no harm, since
    // choose_lowering_strategy decides that case before it looks at the sets.
    default: return keys;
  }
  keys.held = keys.joined;
  return keys;
}

// True when a false guard at this path would do more than drop its key, so that the two outcomes
// cannot be lowered as with and without. Before env.joined is set the answer is false.
bool guard_is_held(const LowerEnv& env, const KeyPath& path) {
  if (env.joined == nullptr) return false;
  const std::optional<std::string> key = first_key(path);
  if (!key) return false;
  if (env.context.kind == Kind::JsxElement && *key == "css") {
    // A false `css` prop is no style at all; a false value inside it
    // replaces the prop of that name beside it.
    if (path.size() < 2) return false;
    const JoinedKeys& joined = *env.joined;
    if (joined.css_meets_all) return true;
    // An index right under css names no property to compare, so the presence of any prop beside
    // css is enough to hold the guard.
    if (path[1].is_index) return !joined.beside_css.empty();
    const utility::UtilityRegistry* utilities = env.system.utilities();
    const std::string property(utilities ? utility::resolve_shorthand(*utilities, path[1].key) : path[1].key);
    return joined.beside_css.contains(property);
  }
  return env.joined->held.contains(*key);
}

namespace {

Strategy choose_lowering_strategy(const std::vector<DynamicPart>& parts, const std::vector<std::vector<KeyPath>>& paths,
                                  const LowerEnv& env) {
  // Multiplies the outcomes of the parts: a conditional value with three leaves beside one spread
  // gives 3 x 2 = 6. The saturating arithmetic matters because a wrapped product could fall back
  // under the limit and let a huge expansion through.
  uint64_t count = 1;
  uint32_t depth = 0;
  for (const DynamicPart& part : parts) {
    const uint64_t ways =
        part.kind == DynamicPart::Kind::ConditionalValue
            ? saturating_add(conditional_leaves(*part.consequent, depth), conditional_leaves(*part.alternate, depth))
            : 2;
    count = saturating_mul(count, ways);
  }
  const Strategy combined = count <= kMaxCombinations ? Strategy::Combination : Strategy::Refuse;
  // Call arguments are resolved together in one call, so their parts are not lowered separately;
  // the choice is between combining and refusing.
  if (env.context.kind == Kind::CssArguments) return combined;
  // With no joined keys the parts do not affect one another, and the combination limit does not
  // apply.
  if (env.joined == nullptr || env.joined->joined.empty()) return Strategy::PerPart;
  for (const std::vector<KeyPath>& part_paths : paths) {
    for (const KeyPath& path : part_paths) {
      const std::optional<std::string> key = first_key(path);
      if (!key || !env.joined->joined.contains(*key)) continue;
      // One path on a joined key settles the strategy for the whole style. From there a held guard
      // refuses it, even if that guard sits under a different key from the one that matched.
      for (const DynamicPart& part : parts) {
        if (part.kind != DynamicPart::Kind::GuardedValue) continue;
        if (guard_is_held(env, part.path)) return Strategy::Refuse;
      }
      return combined;
    }
  }
  return Strategy::PerPart;
}

// Lowers a value as it stands, without merging env.static_object. It serves values that are the
// whole style, not one property of it.
std::optional<std::string> lower_static_value(const LowerEnv& env, const EvalValue& value) {
  std::optional<LiteralValue> literal = to_literal_value(value);
  if (!literal) return std::nullopt;
  return lower_literal_for_context(env, *literal);
}

// The value at `path` as the runtime meets it: a choice nested in a branch
// stays a choice, a guard gives its value or (false) the key left out.
std::optional<ClassExpr> lower_conditional_value(const LowerEnv& env, const KeyPath& path, const EvalValue& branch) {
  // The counter belongs to lower_style_object and is shared through env, so nesting met here
  // counts against the same limit as the collection step.
  DepthGuard guard(*env.depth);
  if (guard.exceeded()) return std::nullopt;
  if (const auto* c = branch.get_if<EvalValue::Conditional>()) {
    std::optional<std::string_view> test = span_text(env.source, c->test_span);
    if (!test) return std::nullopt;
    std::optional<ClassExpr> yes = lower_conditional_value(env, path, *c->consequent);
    if (!yes) return std::nullopt;
    std::optional<ClassExpr> no = lower_conditional_value(env, path, *c->alternate);
    if (!no) return std::nullopt;
    return make_cond(std::string(*test), std::move(*yes), std::move(*no));
  }
  if (const auto* g = branch.get_if<EvalValue::Guarded>()) {
    // A held guard has no outcome equal to its key being absent, so the static object could not
    // stand in for the false arm.
    if (guard_is_held(env, path)) return std::nullopt;
    std::optional<std::string_view> test = span_text(env.source, g->test_span);
    if (!test) return std::nullopt;
    std::optional<ClassExpr> yes = lower_conditional_value(env, path, *g->value);
    if (!yes) return std::nullopt;
    // The paths of the parts were already taken out of static_object, so lowering it unchanged
    // gives the classes with this key left out.
    std::optional<std::string> without = lower_static_object(env, env.static_object);
    if (!without) return std::nullopt;
    return make_cond(std::string(*test), std::move(*yes), ClassExpr::text(std::move(*without)));
  }
  std::optional<LiteralValue> literal = branch_literal(branch);
  if (!literal) return std::nullopt;
  // The value is placed into a copy of the static object and the whole is lowered, so both arms of
  // a condition carry the static classes too.
  LiteralValue object = env.static_object;
  set_literal_path(object, path, std::move(*literal));
  std::optional<std::string> classes = lower_static_object(env, object);
  if (!classes) return std::nullopt;
  return ClassExpr::text(std::move(*classes));
}

// Gives one conditional for one part, with both arms lowered over the same static object. If
// either arm fails the part fails, because a conditional with one known arm would be wrong for the
// other outcome.
std::optional<ClassExpr> lower_part(const LowerEnv& env, const DynamicPart& part) {
  std::optional<std::string> test = test_text(env, part);
  if (!test) return std::nullopt;
  switch (part.kind) {
    case DynamicPart::Kind::ConditionalValue: {
      std::optional<ClassExpr> yes = lower_conditional_value(env, part.path, *part.consequent);
      if (!yes) return std::nullopt;
      std::optional<ClassExpr> no = lower_conditional_value(env, part.path, *part.alternate);
      if (!no) return std::nullopt;
      return make_cond(std::move(*test), std::move(*yes), std::move(*no));
    }
    // No held check is needed for the outer guard: PerPart is chosen only when no part's path
    // starts at a joined key, and guard_is_held can be true only for such paths.
    case DynamicPart::Kind::GuardedValue: {
      std::optional<ClassExpr> with = lower_conditional_value(env, part.path, *part.consequent);
      std::optional<std::string> without = lower_static_object(env, env.static_object);
      if (!with || !without) return std::nullopt;
      return make_cond(std::move(*test), std::move(*with), ClassExpr::text(std::move(*without)));
    }
    case DynamicPart::Kind::ConditionalSpread: {
      // The keys come from both arms, so an arm that does not set a key still has its earlier
      // static value put back by merge_spread_branch.
      const std::vector<std::string> keys = spread_key_set(part);
      auto branch = [&](const EvalValue& value) -> std::optional<std::string> {
        std::optional<LiteralValue> object =
            spread_branch_object(env.full_static_object, env.static_object, part.path, keys, *part.shadowed, value);
        if (!object) return std::nullopt;
        return lower_static_object(env, *object);
      };
      std::optional<std::string> yes = branch(*part.consequent);
      std::optional<std::string> no = branch(*part.alternate);
      if (!yes || !no) return std::nullopt;
      return make_cond(std::move(*test), ClassExpr::text(std::move(*yes)), ClassExpr::text(std::move(*no)));
    }
  }
  return std::nullopt;
}

// Recipe calls go through hoist_common_classes even when there is a single part.
bool hoists(Kind kind) { return kind == Kind::RecipeCall || kind == Kind::SlotRecipeCall; }

}  // namespace

// Stands for the false side of a guarded spread. It is a static because parts keep its address, so
// it must outlive them.
const EvalValue& empty_object_value() {
  static const EvalValue empty{EvalValue::Object{}};
  return empty;
}

// A conditional or guarded value at `at` becomes a part; one with an unknown
// branch refuses the object.
bool push_choice_part(const EvalValue& value, KeyPath at, std::vector<DynamicPart>& parts) {
  // Parts store pointers into the evaluated value instead of copies, so that value must stay alive
  // and unmoved until lowering ends. A value that is neither a condition nor a guard adds nothing
  // and still counts as success.
  if (const auto* c = value.get_if<EvalValue::Conditional>()) {
    if (!free_of_unknowns(*c->consequent) || !free_of_unknowns(*c->alternate)) return false;
    parts.push_back(
        {DynamicPart::Kind::ConditionalValue, std::move(at), c->test_span, &*c->consequent, &*c->alternate, nullptr});
  } else if (const auto* g = value.get_if<EvalValue::Guarded>()) {
    if (!free_of_unknowns(*g->value)) return false;
    parts.push_back({DynamicPart::Kind::GuardedValue, std::move(at), g->test_span, &*g->value, nullptr, nullptr});
  }
  return true;
}

// One property value or array item, under `segment` below `path`.
bool collect_value_parts(const EvalValue& value, const Segment& segment, KeyPath& path, std::vector<DynamicPart>& parts,
                         uint32_t& depth) {
  switch (value.kind()) {
    case EvalValue::Kind::Object:
    case EvalValue::Kind::Array: {
      // The path is one shared buffer. The pop below has to run on failure as well as success,
      // which is why the result is kept in ok instead of returned at once.
      path.push_back(segment);
      const bool ok = value.kind() == EvalValue::Kind::Object
                          ? collect_dynamic_parts(*value.get_if<EvalValue::Object>(), path, parts, depth)
                          : collect_array_dynamic_parts(value.get_if<EvalValue::Array>()->elements, path, parts, depth);
      path.pop_back();
      return ok;
    }
    case EvalValue::Kind::Conditional:
    case EvalValue::Kind::Guarded: {
      KeyPath at = path;
      at.push_back(segment);
      return push_choice_part(value, std::move(at), parts);
    }
    case EvalValue::Kind::Unknown:
    // One value that cannot be read refuses the entire object, since its classes could not be
    // predicted.
    case EvalValue::Kind::Partial: return false;
    default: return true;
  }
}

bool collect_dynamic_parts(const EvalValue::Object& object, KeyPath& path, std::vector<DynamicPart>& parts,
                           uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return false;
  // Spreads are gathered before properties, whatever their order in the source; sort_by_test later
  // puts the parts in order. A spread's part carries the path of the object it is spread into,
  // which is empty at the top level.
  for (const DynamicEntry& entry : object.dynamic_entries) {
    if (const auto* c = entry.get_if<DynamicEntry::ConditionalSpread>()) {
      if (!free_of_unknowns(c->consequent) || !free_of_unknowns(c->alternate)) return false;
      parts.push_back({DynamicPart::Kind::ConditionalSpread, path, c->test_span, &c->consequent, &c->alternate,
                       &c->overridden_keys});
    } else if (const auto* g = entry.get_if<DynamicEntry::GuardedSpread>()) {
      if (!free_of_unknowns(g->value)) return false;
      // A guarded spread is recorded as a conditional spread whose other arm is empty, so later
      // steps need no separate case for it.
      parts.push_back({DynamicPart::Kind::ConditionalSpread, path, g->test_span, &g->value, &empty_object_value(),
                       &g->overridden_keys});
    } else {
      // A dynamic entry of another form may set keys that cannot be listed, so the object is
      // refused.
      return false;
    }
  }
  for (const extractor::EvalProperty& p : object.properties) {
    if (!collect_value_parts(p.value, Segment{p.key}, path, parts, depth)) return false;
  }
  return true;
}

bool collect_array_dynamic_parts(const std::vector<EvalValue>& items, KeyPath& path, std::vector<DynamicPart>& parts,
                                 uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return false;
  for (size_t i = 0; i < items.size(); ++i) {
    // Items are addressed by position, which works because array_literal keeps a slot for each
    // undecided item.
    if (!collect_value_parts(items[i], Segment{{}, i, true}, path, parts, depth)) return false;
  }
  return true;
}

// Lists the top-level keys a branch can set. For an object it reads the properties directly, so
// keys with undecided values are included; a value that is not an object gives an empty list.
std::vector<std::string> value_keys(const EvalValue& value) {
  if (const auto* object = value.get_if<EvalValue::Object>()) {
    std::vector<std::string> keys;
    for (const extractor::EvalProperty& p : object->properties) keys.push_back(p.key);
    return keys;
  }
  std::optional<LiteralValue> literal = to_literal_value(value);
  if (!literal || !literal->is_object()) return {};
  return literal_keys(*literal);
}

// The union of both arms' keys in first-seen order, without duplicates and without the shadowed
// ones, which the spread does not get to set. Arms with a, b and b, c where c is shadowed give a,
// b.
std::vector<std::string> spread_key_set(const DynamicPart& part) {
  std::vector<std::string> keys;
  for (const EvalValue* branch : {part.consequent, part.alternate}) {
    for (std::string& key : value_keys(*branch)) {
      if (!contains(keys, key) && !contains(*part.shadowed, key)) keys.push_back(std::move(key));
    }
  }
  return keys;
}

// The places a part can write. A conditional or guarded value writes at its own path; a spread
// writes one path per key, and none when its keys are all shadowed, in which case it overlaps
// nothing.
std::vector<KeyPath> dynamic_part_paths(const DynamicPart& part) {
  if (part.kind != DynamicPart::Kind::ConditionalSpread) return {part.path};
  std::vector<KeyPath> paths;
  for (std::string& key : spread_key_set(part)) paths.push_back(with_key(part.path, std::move(key)));
  return paths;
}

// Tells whether two different parts could write to the same place. Paths a and a.b overlap,
// because replacing a also replaces b; a.b and a.c do not. Paths of the same part are not compared
// with each other.
bool dynamic_paths_overlap(const std::vector<std::vector<KeyPath>>& paths) {
  for (size_t i = 0; i < paths.size(); ++i) {
    for (size_t j = i + 1; j < paths.size(); ++j) {
      for (const KeyPath& a : paths[i]) {
        for (const KeyPath& b : paths[j]) {
          if (is_prefix(a, b) || is_prefix(b, a)) return true;
        }
      }
    }
  }
  return false;
}

LiteralValue static_style_literal(const EvalValue::Object& object) {
  uint32_t depth = 0;
  return object_literal(object, depth);
}

// The root must be an object and the path must start with a key; otherwise the call does nothing.
void set_literal_path(LiteralValue& object, const KeyPath& path, LiteralValue value) {
  if (path.empty() || path[0].is_index || !object.is_object()) return;
  set_in(object, path, 0, std::move(value));
}

// An empty path would name the object itself, and remove_in reads path[i] without a check.
void remove_literal_path(LiteralValue& object, const KeyPath& path) {
  if (path.empty()) return;
  remove_in(object, path, 0);
}

// Builds the style for one arm of a spread. With a static color of red and a spread that sets
// color to blue in one arm only, target has no color; the arm with blue lays it over red, and the
// other arm gets red back from full.
std::optional<LiteralValue> merge_spread_branch(const LiteralValue& full, const LiteralValue& target,
                                                const KeyPath& base, const std::vector<std::string>& keys,
                                                std::vector<LiteralEntry> entries) {
  std::vector<LiteralEntry> prior;
  if (const LiteralValue* at = base.empty() ? &full : find_literal_path(full, base); at && at->is_object()) {
    for (const LiteralEntry& e : at->entries()) {
      if (contains(keys, e.key)) prior.push_back(e);
    }
  }
  // The arm's own entries go on top of the earlier static values, so this loop must run after
  // prior is filled.
  for (LiteralEntry& e : entries) literal::literal_object_insert(prior, std::move(e.key), std::move(e.value));

  std::vector<LiteralEntry> merged;
  // Nothing at base is acceptable: the merged object then consists of the spread's keys, and
  // set_literal_path creates the containers on the way. Something there that is not an object
  // cannot take a spread, so it is refused.
  const LiteralValue* held = base.empty() ? &target : find_literal_path(target, base);
  if (held != nullptr) {
    if (!held->is_object()) return std::nullopt;
    for (const LiteralEntry& e : held->entries()) {
      if (!contains(keys, e.key)) merged.push_back(e);
    }
  }
  for (LiteralEntry& e : prior) literal::literal_object_insert(merged, std::move(e.key), std::move(e.value));
  if (base.empty()) return LiteralValue::object(std::move(merged));
  // Works on a copy because the other arm has to start from the same target.
  LiteralValue copy = target;
  set_literal_path(copy, base, LiteralValue::object(std::move(merged)));
  return copy;
}

std::optional<LiteralValue> spread_branch_object(const LiteralValue& full, const LiteralValue& target,
                                                 const KeyPath& base, const std::vector<std::string>& keys,
                                                 const std::vector<std::string>& shadowed, const EvalValue& branch) {
  // A branch that still contains a choice is refused, since turning it into a literal would settle
  // that choice silently.
  if (!extractor::is_fully_static(branch)) return std::nullopt;
  std::optional<LiteralValue> literal = to_literal_value(branch);
  if (literal && !literal->is_object()) return std::nullopt;
  std::vector<LiteralEntry> entries;
  // A branch with no literal form adds no entries, so the spread's keys fall back to their static
  // values. A literal that is not an object was refused above.
  if (literal) {
    for (const LiteralEntry& e : literal->entries()) {
      if (!contains(shadowed, e.key)) entries.push_back(e);
    }
  }
  return merge_spread_branch(full, target, base, keys, std::move(entries));
}

std::optional<std::string> test_text(const LowerEnv& env, const DynamicPart& part) {
  std::optional<std::string_view> text = span_text(env.source, part.test);
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::optional<LiteralValue> branch_literal(const EvalValue& branch) {
  // A guard or a choice inside would read as its candidate, as if it held.
  if (!extractor::is_fully_static(branch)) return std::nullopt;
  return to_literal_value(branch);
}

// Maps one fully decided style to its class names, joined by spaces, using the evaluation that
// matches the call. An empty optional means no exact answer, which differs from an empty string, a
// valid result with no classes.
std::optional<std::string> lower_literal_for_context(const LowerEnv& env, const LiteralValue& literal) {
  const system::System& system = env.system;
  switch (env.context.kind) {
    case Kind::CssCall: {
      std::optional<std::vector<std::string>> names = static_css_class_names(system, std::span(&literal, 1));
      if (!names) return std::nullopt;
      return join(*names, " ");
    }
    case Kind::CssArguments: {
      if (!literal.is_object()) return std::nullopt;
      // Here the object's keys are argument positions. They are sorted as numbers because entry
      // order need not match and text order would put 10 before 2; a key that is not an index
      // refuses the call.
      std::vector<std::pair<uint64_t, const LiteralValue*>> ordered;
      for (const LiteralEntry& e : literal.entries()) {
        std::optional<uint64_t> index = extractor::parse_array_index(e.key);
        if (!index) return std::nullopt;
        if (e.value.has_conditional()) return std::nullopt;
        ordered.emplace_back(*index, &e.value);
      }
      std::stable_sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      std::vector<LiteralValue> values;
      values.reserve(ordered.size());
      // The values are copied so that they lie side by side, as the span passed below requires;
      // the ordered list holds just pointers into literal.
      for (const auto& [index, value] : ordered) values.push_back(*value);
      std::optional<std::vector<std::string>> names =
          static_css_class_names(system, std::span<const LiteralValue>(values));
      if (!names) return std::nullopt;
      return join(*names, " ");
    }
    case Kind::JsxElement: {
      // The evaluation reads the element's name, kind and props only.
      const extractor::ExtractedJsx& element = *env.context.element;
      extractor::ExtractedJsx copy;
      copy.name = element.name;
      copy.alias = element.alias;
      copy.kind = element.kind;
      copy.category = element.category;
      copy.tag = element.tag;
      copy.data = literal;
      std::optional<std::vector<std::string>> names = system::inline_jsx_style_element(system, copy, env.invoker);
      if (!names) return std::nullopt;
      return join(*names, " ");
    }
    case Kind::RecipeCall: {
      std::optional<std::vector<std::string>> names =
          system::inline_recipe_by_name(system, env.context.recipe, literal, true);
      if (!names) return std::nullopt;
      return join(*names, " ");
    }
    case Kind::SlotRecipeCall: {
      auto slots = system::inline_slot_recipe_by_name(system, env.context.recipe, literal, true);
      if (!slots) return std::nullopt;
      // A slot recipe yields names for several slots, and just the one named by the context is
      // wanted. If it is absent the result is a refusal, not an empty string.
      for (const auto& [slot, names] : *slots) {
        if (slot == env.context.slot) return join(names, " ");
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Adds one fallback to lower_literal_for_context: for css calls and for factory or component
// elements, a style that encodes nothing becomes an empty string, so a condition can have an arm
// without classes. Elsewhere the failure stands.
std::optional<std::string> lower_static_object(const LowerEnv& env, const LiteralValue& object) {
  std::optional<std::string> classes = lower_literal_for_context(env, object);
  if (classes) return classes;
  const Kind kind = env.context.kind;
  const bool empty_allowed = kind == Kind::CssCall ||
                             (kind == Kind::JsxElement && (env.context.element->kind == extractor::JsxKind::Factory ||
                                                           env.context.element->kind == extractor::JsxKind::Component));
  // A branch that styles nothing names no class; one the encoder refuses (a
  // condition the system does not know) is named by the runtime all the same.
  if (empty_allowed && style_encodes_nothing(env.system, object)) return std::string();
  return std::nullopt;
}

void sort_by_test(std::vector<DynamicPart>& parts) {
  // Orders parts by where their test starts in the source. The sort is stable, so parts with the
  // same start keep the order in which they were collected.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const DynamicPart& a, const DynamicPart& b) { return a.test.start < b.test.start; });
}

// Whether one object holds two keys that name one property (a shorthand and
// its property, or one of a spread's and one of the object's own): the
// runtime keeps the value written last, and the lowering does not keep
// where each stands.
bool keys_resolve_alike(const system::System& system, const EvalValue& value, uint32_t& depth) {
  DepthGuard guard(depth);
  // Past the depth limit the answer is true, which makes lower_style_object refuse instead of
  // lowering something it has not fully checked.
  if (guard.exceeded()) return true;
  switch (value.kind()) {
    case EvalValue::Kind::Object: {
      const auto& object = *value.get_if<EvalValue::Object>();
      const utility::UtilityRegistry* utilities = system.utilities();
      // The map holds views of the property names, not copies, and is local to one object, so
      // equal names at different levels do not clash.
      absl::flat_hash_map<std::string_view, std::string_view> seen;
      seen.reserve(object.properties.size());
      auto alike = [&](std::string_view key) {
        const std::string_view property = utilities ? utility::resolve_shorthand(*utilities, key) : key;
        const auto [at, added] = seen.try_emplace(property, key);
        // Only different spellings of one property count. If p resolves to padding, an object with
        // p and padding gives true, while color in both the object and a spread gives false, since
        // merge_spread_branch handles repeats of the same key.
        return !added && at->second != key;
      };
      // Branch keys go into the same map as the object's own, so a spread is compared with the
      // properties around it and with other spreads. The recursive call then checks the branch's
      // nested objects with maps of their own.
      auto branch_alike = [&](const EvalValue& branch) {
        if (const auto* inner = branch.get_if<EvalValue::Object>()) {
          for (const extractor::EvalProperty& p : inner->properties) {
            if (alike(p.key)) return true;
          }
        }
        return keys_resolve_alike(system, branch, depth);
      };
      for (const extractor::EvalProperty& p : object.properties) {
        if (alike(p.key) || keys_resolve_alike(system, p.value, depth)) return true;
      }
      for (const extractor::DynamicEntry& entry : object.dynamic_entries) {
        if (const auto* c = entry.get_if<extractor::DynamicEntry::ConditionalSpread>()) {
          if (branch_alike(c->consequent) || branch_alike(c->alternate)) return true;
        } else if (const auto* g = entry.get_if<extractor::DynamicEntry::GuardedSpread>()) {
          if (branch_alike(g->value)) return true;
        }
      }
      return false;
    }
    case EvalValue::Kind::Array:
      for (const EvalValue& item : value.get_if<EvalValue::Array>()->elements) {
        if (keys_resolve_alike(system, item, depth)) return true;
      }
      return false;
    case EvalValue::Kind::Conditional: {
      const auto& c = *value.get_if<EvalValue::Conditional>();
      // The arms are checked separately, because just one of them applies at a time.
      return keys_resolve_alike(system, *c.consequent, depth) || keys_resolve_alike(system, *c.alternate, depth);
    }
    case EvalValue::Kind::Guarded:
      return keys_resolve_alike(system, *value.get_if<EvalValue::Guarded>()->value, depth);
    default: return false;
  }
}

}  // namespace lowering

using namespace lowering;  // NOLINT: the building blocks above

std::optional<ClassExpr> lower_style_object(const system::System& system, std::string_view source,
                                            const EvalValue& value, const LowerContext& context,
                                            system::PatternTransformHost* invoker) {
  const EvalValue::Kind kind = value.kind();
  if (kind == EvalValue::Kind::Unknown || kind == EvalValue::Kind::Partial) return std::nullopt;
  if (extractor::has_unresolved_value(value, false)) return std::nullopt;
  uint32_t depth = 0;
  // Must run before the parts are collected, because the literals built later no longer show which
  // of two spellings was written last.
  if (keys_resolve_alike(system, value, depth)) return std::nullopt;
  depth = 0;
  // env points at the local depth counter, and later at the local joined keys, so it must not
  // outlive this call.
  LowerEnv env{system, source, context, LiteralValue::object({}), LiteralValue::object({}), invoker, &depth};

  if (const auto* object = value.get_if<EvalValue::Object>()) {
    std::vector<DynamicPart> parts;
    KeyPath path;
    if (!collect_dynamic_parts(*object, path, parts, depth)) return std::nullopt;
    if (parts.size() > kMaxDynamicParts) return std::nullopt;
    // Without conditions the style is lowered in one go, with none of the static object handling
    // below.
    if (parts.empty()) {
      std::optional<LiteralValue> literal = extractor::to_literal_value(value);
      if (!literal) return std::nullopt;
      std::optional<std::string> classes = lower_literal_for_context(env, *literal);
      if (!classes) return std::nullopt;
      return ClassExpr::text(std::move(*classes));
    }
    sort_by_test(parts);
    std::vector<std::vector<KeyPath>> paths;
    paths.reserve(parts.size());
    for (const DynamicPart& part : parts) paths.push_back(dynamic_part_paths(part));
    // Parts that share a place cannot be lowered independently, since setting one would overwrite
    // the other.
    if (dynamic_paths_overlap(paths)) return std::nullopt;
    // Two copies are kept: the full one remembers static values at keys that a spread may replace,
    // and static_object loses them. Undecided property values were already left out by
    // object_literal, so the removal matters mainly for spreads.
    env.full_static_object = static_style_literal(*object);
    env.static_object = env.full_static_object;
    for (const std::vector<KeyPath>& part_paths : paths) {
      for (const KeyPath& p : part_paths) remove_literal_path(env.static_object, p);
    }
    const JoinedKeys joined = joined_keys(env, *object);
    // Must be set before the strategy is chosen; with no joined keys known,
    // choose_lowering_strategy would pick PerPart outside CssArguments.
    env.joined = &joined;

    std::vector<ClassExpr> exprs;
    // Saved now because the Combination case moves parts away, and the count is needed after the
    // switch.
    const size_t part_count = parts.size();
    switch (choose_lowering_strategy(parts, paths, env)) {
      case Strategy::Refuse: return std::nullopt;
      case Strategy::Combination: {
        LiteralValue current = env.static_object;
        std::optional<ClassExpr> combined = lower_combinations(std::move(parts), std::move(current), env);
        if (!combined) return std::nullopt;
        exprs.push_back(std::move(*combined));
        break;
      }
      case Strategy::PerPart:
        for (const DynamicPart& part : parts) {
          std::optional<ClassExpr> e = lower_part(env, part);
          if (!e) return std::nullopt;
          exprs.push_back(std::move(*e));
        }
        break;
    }
    // Lowering parts one by one repeats the static classes in each expression, so several parts go
    // through hoisting. On the other path there is exactly one part, so exprs[0] exists.
    if (part_count > 1 || hoists(context.kind)) return simplify_class_expr(hoist_common_classes(std::move(exprs)));
    return simplify_class_expr(std::move(exprs[0]));
  }

  // The whole style is one choice between two objects, so there is no static object to merge and
  // each arm is lowered alone. Both arms must be fully static; a nested choice is refused here.
  if (const auto* c = value.get_if<EvalValue::Conditional>();
      c && c->consequent->kind() == EvalValue::Kind::Object && c->alternate->kind() == EvalValue::Kind::Object) {
    if (!extractor::is_fully_static(*c->consequent) || !extractor::is_fully_static(*c->alternate)) {
      return std::nullopt;
    }
    std::optional<std::string_view> test = span_text(source, c->test_span);
    if (!test) return std::nullopt;
    // lower_static_value has no fallback to an empty string, so an arm whose evaluation fails
    // refuses the style even if that arm styles nothing.
    std::optional<std::string> yes = lower_static_value(env, *c->consequent);
    std::optional<std::string> no = lower_static_value(env, *c->alternate);
    if (!yes || !no) return std::nullopt;
    ClassExpr cond = make_cond(std::string(*test), ClassExpr::text(std::move(*yes)), ClassExpr::text(std::move(*no)));
    if (!hoists(context.kind)) return cond;
    std::vector<ClassExpr> one;
    one.push_back(std::move(cond));
    return hoist_common_classes(std::move(one));
  }

  std::optional<std::string> classes = lower_static_value(env, value);
  if (!classes) return std::nullopt;
  return ClassExpr::text(std::move(*classes));
}

}  // namespace korvo::transform
