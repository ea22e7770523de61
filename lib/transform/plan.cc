/*
 * Plans the edits for one extracted call at a time, appending them to a TransformPlan shared by
 * the calls of a file. plan_call picks a planner by the call's name; the planner reads the literal
 * arguments and the evaluated ones, builds replacement text and pushes a Rewrite over the call's
 * span. A planner that cannot prove the replacement equal returns without an edit, so the call
 * stays as written. Some of these exits also set plan.bailed or record a skipped recipe. For cva
 * and sva, the uses of the variable holding the recipe decide how the generated function is
 * wrapped.
 */
#include "lib/transform/plan.h"

#include <algorithm>

#include "lib/extractor/value_tree.h"
#include "lib/recipes/recipe.h"
#include "lib/shared/hashed_names.h"
#include "lib/shared/json.h"
#include "lib/shared/str_cat.h"
#include "lib/shared/text.h"
#include "lib/system/inline_recipe.h"
#include "lib/system/style_encoding.h"
#include "lib/transform/css_partial.h"
#include "lib/transform/static_class_names.h"
#include "lib/transform/style_lower.h"

namespace korvo::transform {
namespace {

using extractor::ExtractedCall;
using extractor::has_conditional_value;
using extractor::has_unresolved_value;

Span call_span(const ExtractedCall& call) { return Span{call.start, call.end}; }

// Null means either that there are no arguments or that the first has no static value; a caller
// that must tell these apart checks call.args itself. The pointer refers into the call and lives
// no longer than it.
const LiteralValue* first_literal(const ExtractedCall& call) {
  if (call.args.empty() || !call.args[0]) return nullptr;
  return &*call.args[0];
}

// Callers treat null as nothing to check, so a missing evaluation skips the tests for choices and
// unresolved values.
const EvalValue* first_evaluated(const ExtractedCall& call) {
  const auto& values = call.details.arg_values;
  if (values.empty() || !values[0]) return nullptr;
  return &*values[0];
}

void record_hashed_skip(TransformPlan& plan, const ExtractedCall& call) {
  // The first skipped call wins; later ones in the same plan do not overwrite its span.
  if (!plan.hashed_recipe_skipped) plan.hashed_recipe_skipped = call_span(call);
}

// The result is a single quoted literal, which binds tightly enough to stand anywhere the call
// stood, so it never needs parentheses.
Rewrite string_rewrite(std::string_view text, const ExtractedCall& call) {
  Rewrite r;
  r.text = json_quote(text);
  r.start = call.start;
  r.end = call.end;
  return r;
}

// One argument of a `.raw(...)` usage as the inline evaluation reads it.
system::CallArgument call_argument(const std::optional<ExprShape>& shape) {
  system::CallArgument argument;
  // An absent shape still yields an argument, with present left unset, so later arguments keep
  // their positions.
  if (!shape) return argument;
  argument.present = true;
  argument.object_literal = shape->kind == ExprShapeKind::Object;
  for (const ExprShapeProperty& p : shape->properties) {
    system::CallArgumentProperty property;
    property.key = p.key;
    property.has_value = p.value.has_value();
    // Accessors and spreads are passed on as flags rather than dropped, so the evaluation can tell
    // such a property from a plain key and value.
    property.has_extra_expression = p.accessor || p.spread.has_value();
    property.flag = p.spread.has_value();
    if (p.value.has_value()) {
      const ExprShape& value = *p.value;
      if (value.kind == ExprShapeKind::StringLiteral) property.string_value = value.text;
      // A value that is neither a string literal nor such a literal leaves both string_value and
      // raw unset, while has_value still says that something was written there.
      if (value.kind == ExprShapeKind::OtherLiteral && !value.text) property.raw = value.static_text;
    }
    argument.properties.push_back(std::move(property));
  }
  return argument;
}

// Replaces the raw calls on a recipe's variable with their computed styles. False tells the caller
// to keep the definition too; true also covers a call without a binding or without raw calls. The
// edits do not depend on the definition being replaced, so they stand even if the caller later
// gives up on it.
bool rewrite_recipe_raw_usages(TransformPlan& plan, const FileInput& file, const ExtractedCall& call) {
  const extractor::CallBinding* binding = binding_of(file.extraction, call_span(call));
  if (binding == nullptr) return true;
  if (binding->raw_accessed) return false;
  if (binding->raw_calls.empty()) return true;
  const LiteralValue* definition = first_literal(call);
  if (definition == nullptr) return false;
  // Edits are gathered here and reach the plan after the last usage has succeeded. With r.raw({
  // size: 'sm' }) followed by r.raw(dyn), the second fails and the first must stay unedited as
  // well.
  std::vector<Rewrite> rewrites;
  for (const extractor::BindingCall& usage : binding->raw_calls) {
    std::vector<system::CallArgument> arguments;
    for (const auto& shape : usage.args) arguments.push_back(call_argument(shape));
    std::optional<LiteralValue> props = system::static_variant_props(arguments);
    if (!props) return false;
    std::optional<LiteralValue> styles = system::inline_recipe_class_map(file.system, call.name, *definition, *props);
    if (!styles || !styles->is_object()) return false;
    for (const LiteralEntry& e : styles->entries()) {
      if (literal::literal_has_conditional(e.value)) return false;
    }
    Rewrite r;
    r.text = static_object_text(*styles);
    // At the start of a statement an opening brace would be parsed as a block, so the object is
    // written as ({"color":"red"}).
    if (usage.statement_start) r.text = "(" + r.text + ")";
    r.start = usage.start;
    r.end = usage.end;
    rewrites.push_back(std::move(r));
  }
  for (Rewrite& r : rewrites) plan.rewrites.push_back(std::move(r));
  return true;
}

// With variants holding just size, a compound variant selecting tone gives false and the
// definition stays. A compound variant without selections passes, as does a recipe without
// compound variants.
bool compound_keys_are_variants(const recipes::Recipe& recipe) {
  for (const recipes::CompoundVariant& compound : recipe.compound_variants) {
    for (const auto& selection : compound.selections) {
      const bool known = std::any_of(recipe.variants.begin(), recipe.variants.end(),
                                     [&](const recipes::RecipeVariant& v) { return v.first == selection.first; });
      if (!known) return false;
    }
  }
  return true;
}

// An arrow function standing as an operand needs parentheses.
std::string as_operand(std::string text, const ExtractedCall& call) {
  if (call.details.takes_any_expression) return text;
  return "(" + text + ")";
}

// Runs a series of checks, each of which leaves the definition untouched on failure, and pushes
// the definition's edit as the very last step. The order is raw usages, static shape, lowering of
// the base, independence of the pieces, function text and finally the wrapper.
void plan_cva(TransformPlan& plan, const FileInput& file, const ExtractedCall& call) {
  if (file.system.hash_class_names) {
    record_hashed_skip(plan, call);
    return;
  }
  if (!rewrite_recipe_raw_usages(plan, file, call)) return;
  const LiteralValue* definition = first_literal(call);
  if (definition == nullptr || !recipe_texts_are_plain(file.source, call_span(call))) return;
  recipes::Recipe recipe;
  // An empty definition {} falls through both branches and continues with an empty recipe, while {
  // color: 'red' } is refused.
  if (system::looks_like_recipe(*definition)) {
    std::optional<recipes::Recipe> parsed = recipes::parse_recipe_cloned(*definition);
    if (!parsed) return;
    recipe = std::move(*parsed);
  } else if (!definition->is_object() || !definition->entries().empty()) {
    // The runtime reads a definition's base under "base" only.
    return;
  }
  if (!compound_keys_are_variants(recipe)) return;
  // Only the base may hold a choice, which is lowered; the runtime reads the
  // rest as it stands. A value only known at run time leaves it all there.
  const EvalValue* evaluated = first_evaluated(call);
  if (evaluated && has_unresolved_value(*evaluated, false)) return;
  for (const LiteralEntry& e : definition->entries()) {
    // The literal and the evaluated form are both asked, as a choice found in either one is enough
    // to keep the definition.
    const EvalValue* value = evaluated ? extractor::object_property(*evaluated, e.key) : nullptr;
    if (e.key != "base" && (literal::literal_has_conditional(e.value) || (value && has_conditional_value(*value)))) {
      return;
    }
  }

  // base is the JavaScript text for the base classes, and base_keys the properties it touches,
  // needed below to compare it with the other pieces. The two are filled on the same path so that
  // they describe the same styles.
  std::optional<std::string> base;
  std::optional<StyleKeys> base_keys;
  if (recipe.base) {
    const EvalValue* base_value = evaluated ? extractor::object_property(*evaluated, "base") : nullptr;
    std::optional<ClassExpr> lowered;
    if (base_value && has_conditional_value(*base_value)) {
      lowered = lower_style_object(file.system, file.source, *base_value, LowerContext::css_call(), nullptr);
    }
    if (lowered) {
      base = class_expr_to_js(*lowered);
      base_keys = argument_property_keys(file.system, *base_value);
    } else if (!literal::literal_has_conditional(*recipe.base)) {
      std::optional<std::vector<std::string>> names = system::style_to_class_names(file.system, *recipe.base);
      if (names && !names->empty()) base = single_quote(join(*names, " "));
      base_keys = literal_style_keys(file.system, *recipe.base);
    }
    // A base that produced no text is acceptable when it was written as {}. Any other base without
    // text stops here, since going on would silently drop it.
    if (!base && !(recipe.base->is_object() && recipe.base->entries().empty())) return;
  }
  // Joining class names does not resolve conflicts. A red base with a variant setting color to
  // green would yield both classes, so pieces that can apply together and touch one property keep
  // the runtime call.
  if (!recipe_pieces_independent(file.system, recipe, std::move(base_keys))) return;
  std::optional<RecipeFunction> function = emit_recipe_function(file.system, recipe, base);
  if (!function) return;

  Rewrite r;
  // The tests of a lowered base, such as `on`, reappear in the new text, so their source spans are
  // recorded as kept.
  if (evaluated) collect_test_spans(*evaluated, r.kept_ranges);
  switch (binding_kind(file.extraction, call_span(call))) {
    case BindingKind::Memo:
      // Without variants the function's result does not depend on a selection, so a called recipe
      // gets the plain function and no memo helper.
      if (!recipe.variants.empty()) {
        r.text =
            emit_memo_recipe_call(function->text, emit_recipe_variant_map(recipe), !recipe.compound_variants.empty());
        r.needs_memo_recipe = true;
      } else {
        r.text = as_operand(function->text, call);
      }
      break;
    case BindingKind::Bare: r.text = as_operand(function->text, call); break;
    case BindingKind::Attach: {
      // The attached form repeats the configuration from the source, which is impossible without
      // the argument's span.
      if (call.details.arg_spans.empty()) return;
      const Span config = call.details.arg_spans[0];
      r.text = emit_recipe_attach_call(function->text, recipe_config_text(file.source, config, *definition), recipe);
      r.kept_ranges.push_back(config);
      r.needs_attach_recipe = true;
      break;
    }
  }
  // Without the join helper the function could not run.
  if (function->needs_cx && file.helper_cx == HelperCx::False) return;
  r.needs_cx = function->needs_cx;
  r.start = call.start;
  r.end = call.end;
  plan.rewrites.push_back(std::move(r));
}

// Stricter than plan_cva: a choice is refused in the base too, as no part of a slot recipe is
// lowered here.
void plan_sva(TransformPlan& plan, const FileInput& file, const ExtractedCall& call) {
  if (file.system.hash_class_names) {
    record_hashed_skip(plan, call);
    return;
  }
  if (!rewrite_recipe_raw_usages(plan, file, call) || !recipe_texts_are_plain(file.source, call_span(call))) return;
  // The runtime reads every style of the definition as it stands.
  if (const EvalValue* evaluated = first_evaluated(call);
      evaluated && (has_conditional_value(*evaluated) || has_unresolved_value(*evaluated, false))) {
    return;
  }
  const BindingKind kind = binding_kind(file.extraction, call_span(call));
  std::optional<Rewrite> r = emit_slot_recipe_function(file.system, first_literal(call), call.details.arg_spans,
                                                       file.source, call_span(call), kind);
  if (!r || (r->needs_cx && file.helper_cx == HelperCx::False)) return;
  // Memo and attach forms are calls and bind tightly; what remains is a bare arrow function, which
  // may need parentheses.
  if (!r->needs_memo_recipe && !r->needs_attach_recipe) r->text = as_operand(std::move(r->text), call);
  plan.rewrites.push_back(std::move(*r));
}

// An object is replaced by a name hashed from its content, and a string by the name of the
// configured record it refers to. A string that finds no record, or any string given to keyframes,
// leaves the call alone without bailing.
void plan_named_value(TransformPlan& plan, const FileInput& file, const ExtractedCall& call, HashedNameKind kind) {
  if (call.args.empty()) return;
  const LiteralValue* first = first_literal(call);
  // An argument exists but its value could not be read, so the styles behind it are unknown and
  // the file bails.
  if (first == nullptr) {
    plan.bailed = true;
    return;
  }
  std::string name;
  if (first->is_object()) {
    name = hashed_name_for_kind(kind, literal::literal_to_json_value(*first), file.system.class_prefix);
  } else if (first->is_string()) {
    if (kind == HashedNameKind::Keyframes) return;
    if (kind == HashedNameKind::PositionTry) {
      const system::PositionTryRecord* found = system::find_position_try(file.system, first->as_string());
      if (found == nullptr) return;
      name = found->ident;
    } else {
      const system::ViewTransitionRecord* found = system::find_view_transition(file.system, first->as_string());
      if (found == nullptr) return;
      name = found->cls;
    }
  } else {
    return;
  }
  plan.rewrites.push_back(string_rewrite(name, call));
}

// Needs at least two arguments, each a string, token or number. For example ('a', 1, 'b') becomes
// the string "firstThatWorks(a, 1, b)".
void plan_first_that_works(TransformPlan& plan, const ExtractedCall& call) {
  std::vector<std::string> texts;
  bool converted = call.args.size() >= 2;
  for (const auto& arg : call.args) {
    if (!converted) break;
    if (!arg) {
      converted = false;
    } else if (arg->is_string() || arg->is_token()) {
      texts.emplace_back(arg->is_string() ? arg->as_string() : arg->token_value());
    } else if (arg->is_number()) {
      texts.push_back(number_to_string(arg->as_number()));
    } else {
      converted = false;
    }
  }
  if (converted) {
    std::string text = "firstThatWorks(";
    for (size_t i = 0; i < texts.size(); ++i) text += (i ? ", " : "") + texts[i];
    text += ")";
    plan.rewrites.push_back(string_rewrite(text, call));
    return;
  }
  // The loop stops at the first unusable argument, so all are searched again here. An unread
  // argument bails, whereas ('a', true) is fully known and merely stays.
  if (std::any_of(call.args.begin(), call.args.end(), [](const auto& a) { return !a.has_value(); })) plan.bailed = true;
}

// Object values with no choice at their top and no unknown part anywhere.
bool plain_object(const EvalValue& value) {
  const auto* object = value.get_if<EvalValue::Object>();
  return object && object->dynamic_entries.empty() && !has_unresolved_value(value, false);
}

// Tries the forms from most to least complete: a lowered expression for known choices, a fixed
// string for static styles, then a split that leaves the dynamic part in a smaller call. An
// unresolved value goes straight to the split.
void plan_style_call(TransformPlan& plan, const FileInput& file, const ExtractedCall& call) {
  const std::vector<const EvalValue*> values = evaluated_arguments(call);
  const bool unresolved = std::any_of(values.begin(), values.end(),
                                      [](const EvalValue* v) { return v && has_unresolved_value(*v, false); });
  const bool conditional = !unresolved && std::any_of(values.begin(), values.end(), [](const EvalValue* v) {
    return v && has_conditional_value(*v);
  });
  bool partial = unresolved;
  if (!unresolved && conditional) {
    // Arguments are merged in order, so one without a value could override its neighbours and
    // rules out lowering them together.
    const bool any_none = std::any_of(values.begin(), values.end(), [](const EvalValue* v) { return v == nullptr; });
    std::optional<ClassExpr> lowered;
    std::vector<Span> kept;
    if (call.args.size() == 1 && values.size() == 1 && values[0] && plain_object(*values[0])) {
      lowered = lower_style_object(file.system, file.source, *values[0], LowerContext::css_call(), nullptr);
      if (lowered) collect_test_spans(*values[0], kept);
    } else if (!any_none) {
      // Lowering the arguments jointly lets a later one win: { color: a ? 'red' : 'blue' }
      // followed by { color: 'gray' } gives color_gray in both branches.
      if (std::optional<LoweredArguments> all = lower_style_arguments(file.system, file.source, values)) {
        lowered = std::move(all->expr);
        kept = std::move(all->kept_ranges);
      }
    }
    if (lowered) {
      Rewrite r;
      r.text = replacement_text(*lowered, call);
      r.kept_ranges = std::move(kept);
      r.start = call.start;
      r.end = call.end;
      plan.rewrites.push_back(std::move(r));
      return;
    }
    // A choice that could not be lowered must not reach the static path, where one fixed string
    // would ignore the condition.
    partial = true;
  }
  if (!partial) {
    if (std::optional<std::vector<std::string>> names = static_css_class_names(file.system, call.args)) {
      plan.rewrites.push_back(string_rewrite(join(*names, " "), call));
      return;
    }
  }
  // The split form calls the join helper and pairs values with their sources by position, hence
  // both conditions.
  if (file.helper_cx != HelperCx::False && call.details.arg_values.size() == call.details.arg_sources.size()) {
    if (std::optional<Rewrite> r = plan_partial_css_call(file, call)) {
      plan.rewrites.push_back(std::move(*r));
      return;
    }
  }
  // A call left in place with neither flag set, such as one whose static class names could not be
  // built, does not bail.
  if (unresolved || conditional) plan.bailed = true;
}

}  // namespace

// Matches on the exact start and end, so a call merely nested inside a bound one finds nothing.
// The pointer refers into the extraction.
const extractor::CallBinding* binding_of(const extractor::FileExtraction& extraction, Span call) {
  for (const extractor::CallBinding& b : extraction.call_bindings) {
    if (b.start == call.start && b.end == call.end) return &b;
  }
  return nullptr;
}

BindingKind binding_kind(const extractor::FileExtraction& extraction, Span call) {
  const extractor::CallBinding* binding = binding_of(extraction, call);
  // With no variable to follow, nothing is known about the uses, so the form that keeps the
  // metadata is chosen.
  if (binding == nullptr) return BindingKind::Attach;
  // Any use but a call or a raw call (an export, a value passed on) may read
  // the recipe's metadata; so may every module that imports an export.
  const bool exported =
      std::find(extraction.exports.begin(), extraction.exports.end(), binding->name) != extraction.exports.end();
  if (binding->opaque_use || binding->raw_accessed || exported) return BindingKind::Attach;
  // Raw calls do not count as calls: a recipe used just through r.raw(...) is Bare.
  return binding->calls.empty() ? BindingKind::Bare : BindingKind::Memo;
}

// Keeps one slot per argument, null included, so indexes still match the argument positions. The
// pointers borrow from the call.
std::vector<const EvalValue*> evaluated_arguments(const ExtractedCall& call) {
  std::vector<const EvalValue*> out;
  out.reserve(call.details.arg_values.size());
  for (const auto& v : call.details.arg_values) out.push_back(v ? &*v : nullptr);
  return out;
}

// Without parentheses, "btn " + css(...) would become "btn " + on ? x : y, where the sum is taken
// as the condition.
std::string replacement_text(const ClassExpr& e, const ExtractedCall& call) {
  std::string text = class_expr_to_js(e);
  if (needs_parentheses(e) && !call.details.takes_any_expression) return "(" + text + ")";
  return text;
}

void plan_call(TransformPlan& plan, const FileInput& file, const ExtractedCall& call) {
  const std::string_view name = call.name;
  if (name == "cva") {
    plan_cva(plan, file, call);
  } else if (name == "sva") {
    plan_sva(plan, file, call);
  } else if (name == "keyframes") {
    plan_named_value(plan, file, call, HashedNameKind::Keyframes);
  } else if (name == "positionTry") {
    plan_named_value(plan, file, call, HashedNameKind::PositionTry);
  } else if (name == "viewTransition") {
    plan_named_value(plan, file, call, HashedNameKind::ViewTransition);
  } else if (name == "firstThatWorks") {
    plan_first_that_works(plan, call);
  } else {
    plan_style_call(plan, file, call);
  }
}

}  // namespace korvo::transform
