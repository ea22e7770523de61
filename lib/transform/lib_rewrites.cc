/*
 * Turns what the extraction found into Rewrites, spans of source with the text that takes their
 * place, and appends them to the plan; the source text itself is not edited here. plan_driver_call
 * routes one extracted call to the raw, recipe, pattern or factory planner, while inline items and
 * token references each have their own entry point. A planner that cannot settle a value returns
 * without adding anything, which leaves the call as written. The token planner reads the spans
 * already in plan.rewrites, so it has to run after the planners whose spans it must respect.
 */
#include "lib/transform/lib_rewrites.h"

#include <algorithm>

#include "absl/container/flat_hash_set.h"
#include "lib/extractor/value_tree.h"
#include "lib/shared/json.h"
#include "lib/shared/limits.h"
#include "lib/shared/str_cat.h"
#include "lib/system/inline_recipe.h"
#include "lib/system/style_encoding.h"
#include "lib/transform/static_class_names.h"
#include "lib/transform/style_lower.h"

namespace korvo::transform {
namespace {

using extractor::DynamicEntry;
using extractor::ExtractedCall;
using extractor::MatchCategory;

Rewrite over(uint32_t start, uint32_t end, std::string text) {
  Rewrite r;
  r.text = std::move(text);
  r.start = start;
  r.end = end;
  return r;
}

// At the start of a statement a `{` opens a block, so an object text placed there needs
// parentheses to stay an expression: `{"a":1}` becomes `({"a":1})`.
std::string parenthesized(std::string text, bool parenthesize) { return parenthesize ? "(" + text + ")" : text; }

// A static object with no choice inside, as compact JSON over the span.
void serialize_static_object(TransformPlan& plan, uint32_t start, uint32_t end, bool parenthesize,
                             const LiteralValue& value) {
  // Returns silently for any other value, so a caller does not learn whether a rewrite was
  // planned.
  if (!value.is_object() || literal::literal_has_conditional(value)) return;
  plan.rewrites.push_back(over(start, end, parenthesized(static_object_text(value), parenthesize)));
}

// Searches every nested value for an object with dynamic entries, taking both branches of a
// choice. The depth counter is shared by the whole recursion and starts at 0 in the caller;
// nesting past the guard's limit counts as dynamic, so an unfinished search leaves the call alone
// instead of passing it.
bool has_dynamic_entry(const EvalValue& value, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return true;
  switch (value.kind()) {
    case EvalValue::Kind::Object: {
      const auto& object = *value.get_if<EvalValue::Object>();
      if (!object.dynamic_entries.empty()) return true;
      return std::any_of(object.properties.begin(), object.properties.end(),
                         [&](const extractor::EvalProperty& p) { return has_dynamic_entry(p.value, depth); });
    }
    case EvalValue::Kind::Array: {
      const auto& items = value.get_if<EvalValue::Array>()->elements;
      return std::any_of(items.begin(), items.end(), [&](const EvalValue& v) { return has_dynamic_entry(v, depth); });
    }
    case EvalValue::Kind::Conditional: {
      const auto& c = *value.get_if<EvalValue::Conditional>();
      return has_dynamic_entry(*c.consequent, depth) || has_dynamic_entry(*c.alternate, depth);
    }
    case EvalValue::Kind::Guarded: return has_dynamic_entry(*value.get_if<EvalValue::Guarded>()->value, depth);
    case EvalValue::Kind::Alternatives: {
      const auto& items = value.get_if<EvalValue::Alternatives>()->values;
      return std::any_of(items.begin(), items.end(), [&](const EvalValue& v) { return has_dynamic_entry(v, depth); });
    }
    // The other kinds end the search; unknown values are the business of has_unresolved_value,
    // which the caller asks separately.
    default: return false;
  }
}

// False for a call without arguments, so a caller that needs at least one must test args.empty()
// as well.
bool any_missing(const ExtractedCall& call) {
  return std::any_of(call.args.begin(), call.args.end(), [](const auto& a) { return !a.has_value(); });
}

// Pattern arguments must be fully known: no unknown part, no dynamic entry.
// A choice in a pattern's arguments would give the classes of every branch
// at once: such a call stays for the runtime.
bool pattern_arguments_static(const ExtractedCall& call) {
  if (any_missing(call)) return false;
  for (const auto& v : call.details.arg_values) {
    // An argument without an evaluated value is judged by its literal alone, in the last check of
    // this function.
    if (!v) continue;
    uint32_t depth = 0;
    if (extractor::has_unresolved_value(*v, false) || extractor::has_conditional_value(*v) ||
        has_dynamic_entry(*v, depth)) {
      return false;
    }
  }
  return std::none_of(call.args.begin(), call.args.end(),
                      [](const auto& a) { return a && literal::literal_has_conditional(*a); });
}

// Looks at the written shape and not at the values, so an object literal with unknown parts
// qualifies too. The size tests also guarantee the `arg_spans[0]` that unwrap_argument reads.
bool object_literal_argument(const ExtractedCall& call) {
  const auto& shapes = call.details.arg_sources;
  return call.args.size() == 1 && shapes.size() == 1 && shapes[0] && shapes[0]->kind == ExprShapeKind::Object &&
         call.details.arg_spans.size() == 1;
}

// The call replaced by its own object-literal argument.
void unwrap_argument(TransformPlan& plan, const ExtractedCall& call) {
  const Span argument = call.details.arg_spans[0];
  const bool parens = call.details.starts_statement;
  // Two rewrites, one on each side of the argument, leave the argument's own text in place:
  // `css.raw({ color: x })` loses `css.raw(` and `)` and keeps `{ color: x }`, unknown `x`
  // included. One rewrite over the whole call would need the value of `x`.
  plan.rewrites.push_back(over(call.start, argument.start, parens ? "(" : ""));
  plan.rewrites.push_back(over(argument.end, call.end, parens ? ")" : ""));
}

// Raw calls stand for style objects, not class names, so each branch ends in an object text or in
// the call's own argument.
void plan_raw_call(TransformPlan& plan, const FileInput& file, const ExtractedCall& call, const Categories& on,
                   system::PatternTransformHost* invoker) {
  const bool parens = call.details.starts_statement;
  switch (call.category) {
    case MatchCategory::Pattern: {
      if (!on.patterns || !pattern_arguments_static(call)) return;
      LiteralValue props = LiteralValue::object({});
      if (!call.args.empty()) {
        // Safe to dereference because pattern_arguments_static has already refused calls with a
        // missing argument.
        if (!call.args[0]->is_object()) return;
        props = *call.args[0];
      }
      if (system::pattern_unset_meets_default(file.system.pattern_table, call.name, props)) return;
      system::PatternCallResult result = system::apply_pattern(file.system.pattern_table, call.name, props, invoker);
      const auto* style = std::get_if<system::PatternStyle>(&result);
      // Any other result of apply_pattern, or a style without a value, keeps the call for the
      // runtime.
      if (style == nullptr || !style->style) return;
      serialize_static_object(plan, call.start, call.end, parens, *style->style);
      return;
    }
    case MatchCategory::Recipe:
      if (on.recipes && object_literal_argument(call)) unwrap_argument(plan, call);
      return;
    case MatchCategory::Css: {
      if (!on.css || call.name != "css") return;
      // Tried before the values are looked at, because unwrapping works even when they are
      // unknown. The paths below build new text and need every argument as a literal.
      if (object_literal_argument(call)) {
        unwrap_argument(plan, call);
        return;
      }
      if (call.args.empty() || any_missing(call)) return;
      if (call.args.size() == 1) {
        serialize_static_object(plan, call.start, call.end, parens, *call.args[0]);
        return;
      }
      std::vector<LiteralValue> styles;
      for (const auto& a : call.args) styles.push_back(*a);
      // Several arguments become one object. A failed merge plans nothing, and
      // serialize_static_object still refuses a merged object that contains a choice.
      if (std::optional<LiteralValue> merged = system::merge_styles(file.system, styles)) {
        serialize_static_object(plan, call.start, call.end, parens, *merged);
      }
      return;
    }
    default: return;
  }
}

std::string class_map_text(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::string> items;
  for (const auto& [key, classes] : entries) items.push_back(js_property_key(key) + ": " + json_quote(classes));
  return js_object_from_entries(items);
}

// Takes one of two ways: an argument with a choice is lowered to an expression that keeps the
// condition, and a fully known one becomes fixed class names. Slot recipes give an object with one
// entry per slot, other recipes a single class expression.
void plan_recipe_call(TransformPlan& plan, const FileInput& file, const ExtractedCall& call) {
  // Has to come first, since the lines below dereference `call.args[0]` without testing it.
  if (any_missing(call)) return;
  if (!call.args.empty() && !system::props_name_only_variants(file.system.recipe_index, call.name, *call.args[0])) return;
  const bool written_empty = !call.details.empty_object_args.empty() && call.details.empty_object_args[0];
  // An empty object counts only when it was written as one: `button({})` goes on and gets its
  // default classes, but an argument that merely evaluated to an empty object leaves the call as
  // it is.
  if (!call.args.empty() && !written_empty && call.args[0]->is_object() && call.args[0]->entries().empty()) return;
  const system::System& system = file.system;
  const auto slot = system.recipe_index.slot_recipes.find(call.name);
  const bool is_slot_recipe = slot != system.recipe_index.slot_recipes.end();
  const EvalValue* first =
      call.details.arg_values.empty() || !call.details.arg_values[0] ? nullptr : &*call.details.arg_values[0];
  const bool parens = call.details.starts_statement;
  if (first && extractor::has_conditional_value(*first)) {
    Rewrite r;
    if (is_slot_recipe) {
      std::vector<std::string> entries;
      // Each slot is lowered on its own from the same argument. One slot that fails drops the
      // whole call, and nothing has reached the plan by then.
      for (const std::string& name : slot->second.slots) {
        std::optional<ClassExpr> lowered =
            lower_style_object(system, file.source, *first, LowerContext::slot_recipe_call(call.name, name), nullptr);
        if (!lowered) return;
        entries.push_back(js_property_key(name) + ": " + class_expr_to_js(*lowered));
      }
      r.text = parenthesized(js_object_from_entries(entries), parens);
    } else {
      std::optional<ClassExpr> lowered =
          lower_style_object(system, file.source, *first, LowerContext::recipe_call(call.name), nullptr);
      if (!lowered) return;
      r.text = replacement_text(*lowered, call);
    }
    // The new text repeats the source of the conditions, such as `on` in `on ? 'sm' : 'md'`, so
    // those spans are recorded as kept.
    collect_test_spans(*first, r.kept_ranges);
    r.start = call.start;
    r.end = call.end;
    plan.rewrites.push_back(std::move(r));
    return;
  }
  // Asked after the branch above, so it concerns arguments with unknown parts and no choice.
  if (first && extractor::has_unresolved_value(*first, false)) return;
  const std::optional<LiteralValue> props =
      call.args.empty() ? std::nullopt : std::optional<LiteralValue>(*call.args[0]);
  if (is_slot_recipe) {
    // The last argument tells a call without arguments from one that passed some.
    auto slots = system::inline_slot_recipe_by_name(system, call.name, props, !call.args.empty());
    if (!slots) return;
    std::vector<std::pair<std::string, std::string>> entries;
    for (auto& [name, names] : *slots) entries.emplace_back(name, join(names, " "));
    plan.rewrites.push_back(over(call.start, call.end, parenthesized(class_map_text(entries), parens)));
    return;
  }
  std::optional<std::vector<std::string>> names =
      system::inline_recipe_by_name(system, call.name, props, !call.args.empty());
  if (!names) return;
  plan.rewrites.push_back(over(call.start, call.end, json_quote(join(*names, " "))));
}

void plan_pattern_call(TransformPlan& plan, const FileInput& file, const ExtractedCall& call,
                       system::PatternTransformHost* invoker) {
  if (!pattern_arguments_static(call)) return;
  const bool written_empty = !call.details.empty_object_args.empty() && call.details.empty_object_args[0];
  // Unlike plan_recipe_call, this accepts an empty object from any source; only an argument that
  // is not an object, and was not written as an empty one, stops it.
  if (!call.args.empty() && !written_empty && !call.args[0]->is_object()) return;
  const std::optional<LiteralValue> props =
      call.args.empty() ? std::nullopt : std::optional<LiteralValue>(*call.args[0]);
  std::optional<std::vector<std::string>> names = system::encode_pattern_call(file.system, call.name, props, invoker);
  if (!names) return;
  plan.rewrites.push_back(over(call.start, call.end, json_quote(join(*names, " "))));
}

// Keeps the call and only puts a pure annotation before its callee, which lets a bundler drop the
// call when its result is unused.
void plan_factory_call(TransformPlan& plan, const FileInput& file, const ExtractedCall& call) {
  if (call.recipe_name) return;
  const bool member = call.details.callee_is_member;
  bool has_style = false;
  // The member form, `styled.div({...})`, has the style first. The function form, `styled('div',
  // {...})`, has the element name first, which must be a known string, and the style second.
  if (member) {
    has_style = !call.args.empty() && call.args[0].has_value();
  } else {
    has_style = call.args.size() >= 2 && call.args[0] && call.args[0]->is_string() && call.args[1].has_value();
  }
  if (!has_style) return;
  const Span annotation = call.details.callee_span;
  std::optional<std::string_view> text = span_text(file.source, annotation);
  if (!text) return;
  Rewrite r = over(annotation.start, annotation.end, std::string(kPureAnnotation) + std::string(*text));
  // The callee is repeated word for word after the annotation, so its span still counts as kept
  // source.
  r.kept_ranges.push_back(annotation);
  plan.rewrites.push_back(std::move(r));
}

}  // namespace

void plan_inline_items(TransformPlan& plan, const FileInput& file) {
  for (const extractor::ScopeRecipeCall& item : file.extraction.recipe_calls) {
    // Handled before the hashing test below: a raw item gives a style object and holds no class
    // names that hashing could change.
    if (const auto* raw = std::get_if<extractor::RawRecipeResult>(&item.payload)) {
      serialize_static_object(plan, item.start, item.end, item.statement_start, raw->value);
      continue;
    }
    if (file.system.hash_class_names || !recipe_texts_are_plain(file.source, Span{item.start, item.end})) continue;
    const auto& invocation = std::get<extractor::ImportedRecipeCall>(item.payload);
    system::InlineRecipeResult result =
        system::inline_recipe_call(file.system, invocation.kind, invocation.config, invocation.selection);
    std::string text;
    if (const auto* classes = std::get_if<system::InlineClasses>(&result)) {
      text = json_quote(classes->classes);
    } else if (const auto* slots = std::get_if<system::InlineSlotClasses>(&result)) {
      text = class_map_text(slots->slots);
    } else {
      continue;
    }
    // Equal texts share one hoisted entry: texts A, B, A give `__ps0`, `__ps1`, `__ps0`. The index
    // must be computed before the push_back, which may invalidate the iterator.
    auto it = std::find(plan.hoisted.begin(), plan.hoisted.end(), text);
    const size_t index = static_cast<size_t>(it - plan.hoisted.begin());
    if (it == plan.hoisted.end()) plan.hoisted.push_back(std::move(text));
    plan.rewrites.push_back(over(item.start, item.end, "__ps" + std::to_string(index)));
    plan.rewrites.back().reads_hoisted = true;
  }
}

// A raw call goes to plan_raw_call whatever its category, and the category switches are tested
// there. A css call that is not raw falls through to the default and gets no rewrite from this
// function.
void plan_driver_call(TransformPlan& plan, const FileInput& file, const ExtractedCall& call,
                      const Categories& categories, system::PatternTransformHost* invoker) {
  if (call.details.raw) {
    plan_raw_call(plan, file, call, categories, invoker);
    return;
  }
  switch (call.category) {
    case MatchCategory::Recipe:
      if (categories.recipes) plan_recipe_call(plan, file, call);
      break;
    case MatchCategory::Pattern:
      if (categories.patterns) plan_pattern_call(plan, file, call, invoker);
      break;
    case MatchCategory::Jsx:
      if (categories.jsx) plan_factory_call(plan, file, call);
      break;
    default: break;
  }
}

void plan_token_references(TransformPlan& plan, const FileInput& file) {
  // Built before the loop appends anything, so it reflects the other planners' rewrites and not
  // the token ones. Repeats among the references are caught by `starts` instead.
  const SpanCover cover(plan.rewrites);
  absl::flat_hash_set<uint32_t> starts;
  for (const extractor::TokenReference& ref : file.extraction.token_references) {
    if (!ref.value) continue;
    if (cover.covers(ref.start, ref.end)) continue;
    // Of several references with the same start only the first is used, even if their ends differ.
    if (!starts.insert(ref.start).second) continue;
    plan.rewrites.push_back(over(ref.start, ref.end, json_quote(*ref.value)));
  }
}

}  // namespace korvo::transform
