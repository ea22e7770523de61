// The combination strategy of style lowering: every combination of branches
// is lowered as one whole object, nested into a decision tree of conditions
// in the order of the parts.
#include <algorithm>

#include "lib/extractor/value_tree.h"
#include "lib/shared/limits.h"
#include "lib/transform/style_lower.h"

namespace korvo::transform::lowering {
namespace {

using extractor::to_literal_value;
using Kind = LowerContext::Kind;

// Both substitute functions and lower_combinations call one another: a part is decided, its branch
// is written into the object, and the remaining parts follow until none is left.
std::optional<ClassExpr> substitute_value_and_lower(const KeyPath& path, const EvalValue& branch,
                                                    const std::vector<DynamicPart>& rest, const LiteralValue& current,
                                                    const LowerEnv& env);
std::optional<ClassExpr> substitute_spread_and_lower(const KeyPath& base, const std::vector<std::string>& keys,
                                                     const EvalValue& branch, const std::vector<std::string>& shadowed,
                                                     const std::vector<DynamicPart>& rest, const LiteralValue& current,
                                                     const LowerEnv& env);

// Joins two finished subtrees under the source text of their test. If one side failed, or the test
// has no valid span, the whole condition fails, so no partly lowered tree gets out.
std::optional<ClassExpr> cond_of(std::string_view source, Span test, std::optional<ClassExpr> yes,
                                 std::optional<ClassExpr> no) {
  std::optional<std::string_view> text = span_text(source, test);
  if (!text || !yes || !no) return std::nullopt;
  return make_cond(std::string(*text), std::move(*yes), std::move(*no));
}

// The parts found inside a branch come before the outer remaining ones, so their tests are nested
// directly below the test that led to that branch.
std::vector<DynamicPart> followed_by(std::vector<DynamicPart> parts, const std::vector<DynamicPart>& rest) {
  parts.insert(parts.end(), rest.begin(), rest.end());
  return parts;
}

// `depth` is the length of the spread's own path, so the element looked at is the key right below
// it: for a spread at "0" and the path "0", "color" that is "color". Index steps never match a
// key.
bool paths_touch_shadowed_keys(const std::vector<std::vector<KeyPath>>& paths, size_t depth,
                               const std::vector<std::string>& shadowed) {
  for (const std::vector<KeyPath>& part_paths : paths) {
    for (const KeyPath& path : part_paths) {
      if (path.size() > depth && !path[depth].is_index &&
          std::find(shadowed.begin(), shadowed.end(), path[depth].key) != shadowed.end()) {
        return true;
      }
    }
  }
  return false;
}

// The new parts of a branch sorted and checked; none when two overlap.
std::optional<std::vector<std::vector<KeyPath>>> checked_paths(std::vector<DynamicPart>& parts) {
  // Sorts the caller's vector in place; the returned paths are in that same order, one list per
  // part.
  sort_by_test(parts);
  std::vector<std::vector<KeyPath>> paths;
  for (const DynamicPart& part : parts) paths.push_back(dynamic_part_paths(part));
  if (dynamic_paths_overlap(paths)) return std::nullopt;
  return paths;
}

std::optional<ClassExpr> lower_rest_with(const KeyPath& path, LiteralValue literal,
                                         const std::vector<DynamicPart>& rest, const LiteralValue& current,
                                         const LowerEnv& env) {
  // The other branch of the same test still needs `current` as it is, so the literal goes into a
  // copy.
  LiteralValue copy = current;
  set_literal_path(copy, path, std::move(literal));
  return lower_combinations(rest, std::move(copy), env);
}

// Puts one branch of a value at `path` and lowers what remains. A nested choice becomes a further
// condition at the same path; in the css argument context an object or array may bring dynamic
// parts of its own, which join the queue; anything else must be a literal.
std::optional<ClassExpr> substitute_value_and_lower(const KeyPath& path, const EvalValue& branch,
                                                    const std::vector<DynamicPart>& rest, const LiteralValue& current,
                                                    const LowerEnv& env) {
  DepthGuard guard(*env.depth);
  if (guard.exceeded()) return std::nullopt;
  if (const auto* c = branch.get_if<EvalValue::Conditional>()) {
    // Both branches receive the full `rest`, which is why the tree grows with the product of the
    // choices.
    return cond_of(env.source, c->test_span, substitute_value_and_lower(path, *c->consequent, rest, current, env),
                   substitute_value_and_lower(path, *c->alternate, rest, current, env));
  }
  if (env.context.kind == Kind::CssArguments) {
    std::vector<DynamicPart> parts;
    std::optional<LiteralValue> static_literal;
    KeyPath at = path;
    uint32_t depth = *env.depth;
    if (const auto* object = branch.get_if<EvalValue::Object>()) {
      if (!collect_dynamic_parts(*object, at, parts, depth)) return std::nullopt;
      static_literal = static_style_literal(*object);
    } else if (const auto* array = branch.get_if<EvalValue::Array>()) {
      if (!collect_array_dynamic_parts(array->elements, at, parts, depth)) return std::nullopt;
      // static_style_literal takes an object, so the array is wrapped under "0" and taken out
      // again.
      EvalValue::Object holder;
      holder.properties.push_back({"0", branch});
      LiteralValue wrapped = static_style_literal(holder);
      static_literal = *wrapped.find("0");
    } else if (const auto* g = branch.get_if<EvalValue::Guarded>()) {
      // A guard is handled here only when it stands for a whole argument, whose path has one step.
      // Its false side is lowered with null in the argument's place, so the numbering of the
      // arguments stays intact.
      if (path.size() > 1) return std::nullopt;
      static const EvalValue null_value = EvalValue::null();
      return cond_of(env.source, g->test_span, substitute_value_and_lower(path, *g->value, rest, current, env),
                     substitute_value_and_lower(path, null_value, rest, current, env));
    }
    // Parts come only from the object and array cases above, and both set `static_literal`, so it
    // has a value here. With no parts the branch is fully static and goes on to branch_literal
    // below.
    if (!parts.empty()) {
      if (!checked_paths(parts)) return std::nullopt;
      LiteralValue copy = current;
      // The literal is copied into `current` first and moved into the full static object after;
      // the other order would copy from an emptied value.
      set_literal_path(copy, path, *static_literal);
      LowerEnv next = env;
      set_literal_path(next.full_static_object, path, std::move(*static_literal));
      return lower_combinations(followed_by(std::move(parts), rest), std::move(copy), next);
    }
  }
  if (const auto* g = branch.get_if<EvalValue::Guarded>(); g && env.context.kind != Kind::CssArguments) {
    // A false guard leaves the key out, which `current` already does.
    if (guard_is_held(env, path)) return std::nullopt;
    // Only the true side writes the value; the false side lowers the remaining parts on the
    // unchanged object.
    return cond_of(env.source, g->test_span, substitute_value_and_lower(path, *g->value, rest, current, env),
                   lower_combinations(rest, current, env));
  }
  std::optional<LiteralValue> literal = branch_literal(branch);
  if (!literal) return std::nullopt;
  return lower_rest_with(path, std::move(*literal), rest, current, env);
}

// Merges one branch of a spread into the object at `base`. Nested guards, choices and dynamic
// objects are opened only for css arguments; in other contexts the branch goes straight to
// spread_branch_object, and its failure ends the attempt.
std::optional<ClassExpr> substitute_spread_and_lower(const KeyPath& base, const std::vector<std::string>& keys,
                                                     const EvalValue& branch, const std::vector<std::string>& shadowed,
                                                     const std::vector<DynamicPart>& rest, const LiteralValue& current,
                                                     const LowerEnv& env) {
  DepthGuard guard(*env.depth);
  if (guard.exceeded()) return std::nullopt;
  if (env.context.kind == Kind::CssArguments) {
    if (const auto* g = branch.get_if<EvalValue::Guarded>()) {
      // A false guard spreads an empty object instead of skipping the merge, so both sides go
      // through the same handling of `keys` and `shadowed`.
      return cond_of(env.source, g->test_span,
                     substitute_spread_and_lower(base, keys, *g->value, shadowed, rest, current, env),
                     substitute_spread_and_lower(base, keys, empty_object_value(), shadowed, rest, current, env));
    }
    if (const auto* c = branch.get_if<EvalValue::Conditional>()) {
      return cond_of(env.source, c->test_span,
                     substitute_spread_and_lower(base, keys, *c->consequent, shadowed, rest, current, env),
                     substitute_spread_and_lower(base, keys, *c->alternate, shadowed, rest, current, env));
    }
    if (const auto* object = branch.get_if<EvalValue::Object>()) {
      std::vector<DynamicPart> parts;
      KeyPath at = base;
      uint32_t depth = *env.depth;
      if (!collect_dynamic_parts(*object, at, parts, depth)) return std::nullopt;
      if (!parts.empty()) {
        std::optional<std::vector<std::vector<KeyPath>>> paths = checked_paths(parts);
        // A shadowed key can simply be dropped from the static entries below, but a dynamic part
        // under it would write the key back later, so that case is given up.
        if (!paths || paths_touch_shadowed_keys(*paths, base.size(), shadowed)) return std::nullopt;
        std::vector<LiteralEntry> entries;
        const LiteralValue literal = static_style_literal(*object);
        for (const LiteralEntry& e : literal.entries()) {
          if (std::find(shadowed.begin(), shadowed.end(), e.key) == shadowed.end()) entries.push_back(e);
        }
        std::optional<LiteralValue> merged =
            merge_spread_branch(env.full_static_object, current, base, keys, std::move(entries));
        if (!merged) return std::nullopt;
        // From here the two objects differ: the full static object keeps the merged result whole,
        // while the working one loses the paths of the dynamic parts, which are filled in again as
        // those parts are decided.
        LowerEnv next = env;
        next.full_static_object = *merged;
        LiteralValue without = std::move(*merged);
        for (const std::vector<KeyPath>& part_paths : *paths) {
          // Without the removal, a guard that turns out false would leave behind a value that its
          // part was meant to supply.
          for (const KeyPath& p : part_paths) remove_literal_path(without, p);
        }
        return lower_combinations(followed_by(std::move(parts), rest), std::move(without), next);
      }
    }
  }
  std::optional<LiteralValue> object =
      spread_branch_object(env.full_static_object, current, base, keys, shadowed, branch);
  if (!object) return std::nullopt;
  return lower_combinations(rest, std::move(*object), env);
}

}  // namespace

// Decides the first part, then calls itself with the rest, and lowers the finished object once no
// part is left. Two conditional parts with tests s and t give s ? (t ? A : B) : (t ? C : D), where
// A to D are the classes of four complete objects. One failing combination fails the whole
// expression.
std::optional<ClassExpr> lower_combinations(std::vector<DynamicPart> parts, LiteralValue current, const LowerEnv& env) {
  DepthGuard guard(*env.depth);
  if (guard.exceeded()) return std::nullopt;
  // The end of a path through the tree: `current` now holds the chosen branches and no open
  // choice.
  if (parts.empty()) {
    std::optional<std::string> classes = lower_static_object(env, current);
    if (!classes) return std::nullopt;
    return ClassExpr::text(std::move(*classes));
  }
  const DynamicPart first = parts.front();
  const std::vector<DynamicPart> rest(parts.begin() + 1, parts.end());
  switch (first.kind) {
    case DynamicPart::Kind::ConditionalValue:
      return cond_of(env.source, first.test,
                     substitute_value_and_lower(first.path, *first.consequent, rest, current, env),
                     substitute_value_and_lower(first.path, *first.alternate, rest, current, env));
    case DynamicPart::Kind::ConditionalSpread: {
      // Taken from the part and not from one branch, so both sides of the test work with the same
      // set of keys.
      const std::vector<std::string> keys = spread_key_set(first);
      return cond_of(
          env.source, first.test,
          substitute_spread_and_lower(first.path, keys, *first.consequent, *first.shadowed, rest, current, env),
          substitute_spread_and_lower(first.path, keys, *first.alternate, *first.shadowed, rest, current, env));
    }
    case DynamicPart::Kind::GuardedValue:
      // Among css arguments a guarded value is accepted only as a whole argument; one nested below
      // a key has a path of two or more steps and is refused.
      if (env.context.kind == Kind::CssArguments && first.path.size() >= 2) return std::nullopt;
      return cond_of(env.source, first.test,
                     substitute_value_and_lower(first.path, *first.consequent, rest, current, env),
                     lower_combinations(rest, current, env));
  }
  return std::nullopt;
}

}  // namespace korvo::transform::lowering
