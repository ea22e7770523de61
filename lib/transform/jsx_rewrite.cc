/*
 * Turns one element or compiled element call into replacement text in which a class stands where
 * the style props were. rewrite_jsx_element first asks may_rewrite_element, then takes one of four
 * routes, by form (element or call) and by kind (recipe or general). Each route reads the
 * attributes, gives up on what it cannot reproduce, builds the class and prints the result; an
 * empty vector at any step leaves the usage as written. The recipe routes keep the component and
 * the recipe's own props, while the general ones print a resolved tag in its place. The facts from
 * jsx_file_facts must be gathered beforehand, because the gate reads them.
 */
#include "lib/transform/jsx_rewrite.h"

#include "lib/extractor/value_tree.h"
#include "lib/shared/str_cat.h"
#include "lib/transform/class_expr.h"
#include "lib/transform/helper.h"
#include "lib/transform/jsx_parse.h"
#include "lib/transform/jsx_spread.h"

namespace korvo::transform {
namespace {

using extractor::ExtractedJsx;
using extractor::JsxKind;
using extractor::JsxUsageForm;

// A span that starts here has no position in the source, so tag_name_span gives up on it before
// adding one to the start.
constexpr uint32_t kNoStart = 0xFFFFFFFFu;

// The element's own tag as written: the bytes after "<" up to white space,
// "/" or ">".
std::optional<Span> tag_name_span(std::string_view source, const ExtractedJsx& usage) {
  // The second test keeps the scan inside the source; the byte at the start is taken to be "<" and
  // skipped unread.
  if (usage.span.start == kNoStart || usage.span.start >= source.size()) return std::nullopt;
  const uint32_t from = usage.span.start + 1;
  uint32_t to = from;
  // For `<styled.div color="red">` at offset 0 the scan runs from 1 to the space at 11 and gives
  // {1, 11}, so a dotted name stays in one piece.
  while (to < source.size()) {
    const char c = source[to];
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>') break;
    ++to;
  }
  // A fragment (`<>`) has no name, and an empty span would pass for a tag.
  if (to == from) return std::nullopt;
  return Span{from, to};
}

// An element without a closing tag must be printed with "/>", or it would be left open.
bool self_closing(const ExtractedJsx& usage) { return !usage.closing_span.has_value(); }

// The usage with other props and the literal value of them.
ExtractedJsx with_props(const ExtractedJsx& usage, EvalValue props, JsxKind kind) {
  // The copy keeps the spans, form and name of the usage, so that the class can be built from a
  // reduced set of props while positions still refer to the same source.
  ExtractedJsx copy = usage;
  copy.kind = kind;
  // The literal form is read before `props` is moved from below. Props that have no literal form
  // leave an empty object here, while `value` still holds them in full.
  copy.data = extractor::to_literal_value(props).value_or(LiteralValue::object({}));
  copy.value = std::move(props);
  return copy;
}

// The props' static entries, without the named ones.
EvalValue static_entries(const EvalValue::Object& props, const absl::flat_hash_set<std::string_view>* without) {
  // Built up from an empty object: the dynamic entries of `props` are not carried over, and the
  // remaining properties keep their order.
  EvalValue::Object out;
  for (const extractor::EvalProperty& p : props.properties) {
    if (without == nullptr || !without->contains(p.key)) out.properties.push_back(p);
  }
  return EvalValue(std::move(out));
}

// The new text covers the whole span of the usage. `kept` lists the source spans whose content
// lives on in that text, so a caller that drops or adds a piece of text has to keep the list in
// step.
Rewrite rewrite_over(const ExtractedJsx& usage, std::string text, std::vector<Span> kept, bool needs_cx) {
  Rewrite r;
  r.text = std::move(text);
  r.kept_ranges = std::move(kept);
  r.start = usage.span.start;
  r.end = usage.span.end;
  r.needs_cx = needs_cx;
  return r;
}

// The factory (and the pattern components built on it) splits the props by
// its own prop test before styling: every prop, those of spread object
// literals too, must land on the same side of the split in the rewrite.
class PropSplit {
 public:
  // The table entry is looked up for pattern usages alone; for other kinds the pointer stays null
  // and name_alike relies on the runtime's general test.
  explicit PropSplit(const JsxScope& scope)
      : scope_(scope),
        pattern_(scope.usage.kind == JsxKind::Pattern
                     ? system::pattern_table_lookup(scope.system.pattern_table, scope.usage.name)
                     : nullptr) {}

  // False as soon as one prop would be style on one side and a plain attribute on the other. The
  // general routes call this before anything else and then leave the usage to the runtime.
  bool alike(const std::vector<JsxAttr>& attrs) const {
    for (const JsxAttr& a : attrs) {
      if (a.spread && !spread_alike(*a.spread->shape)) return false;
      if (a.is_spread || a.name == nullptr) continue;
      if (!name_alike(*a.name, jsx_attr_is_style_prop(a, scope_))) return false;
    }
    return true;
  }

 private:
  bool name_alike(std::string_view name, bool rewrite_style) const {
    // These names are no part of the style split: the tag, the reserved props and the class are
    // dealt with on their own, so a difference in the prop test does not matter for them.
    if (name == "as" || is_reserved_prop(name) || scope_.is_class_attribute(name)) return true;
    if (runtime_renames_prop(name)) return false;
    // A pattern's own property counts as style for the runtime even if the general test says no.
    // If the pattern owns `gap` and the rewrite also reads it as style, both sides are true and
    // agree; if the rewrite kept it as an attribute, the result would be false.
    const bool own = pattern_ && pattern_->property_kinds && pattern_->property_kinds->contains(name);
    return (own || runtime_reads_as_style(scope_.system, name)) == rewrite_style;
  }

  // The object literals a spread argument may give (`{...}`, `t ? {...} : {...}`, `t && {...}`).
  bool spread_alike(const ExprShape& argument) const {
    // Branches are followed recursively, since either one may supply the props. Shapes that hold
    // no literal to check pass here; match_conditional_spreads, which the general routes call
    // next, decides whether such a spread can be handled.
    switch (argument.kind) {
      case ExprShapeKind::Object:
        for (const ExprShapeProperty& p : argument.properties) {
          if (p.key && !p.accessor && !name_alike(*p.key, prop_is_style_prop(*p.key, scope_, nullptr))) return false;
        }
        return true;
      case ExprShapeKind::Conditional:
        return argument.operands.size() != 3 || (spread_alike(argument.operands[1]) && spread_alike(argument.operands[2]));
      case ExprShapeKind::Logical: return argument.operands.size() != 2 || spread_alike(argument.operands[1]);
      default: return true;
    }
  }

  const JsxScope& scope_;
  const system::PatternTableEntry* pattern_;
};

// Keeps the recipe component and moves just its extra style props into the class. With `size` a
// recipe prop and `color` a style prop, `<Button size="sm" color="red">` becomes `<Button
// size="sm"`, the class attribute and `>`.
std::vector<Rewrite> recipe_element(const JsxScope& scope, HelperCx helper_cx) {
  const ExtractedJsx& usage = scope.usage;
  std::vector<JsxAttr> attrs = jsx_attrs_from_extracted(usage, scope.source);
  // A spread could bring or override recipe props and styles that this route does not look into.
  for (const JsxAttr& a : attrs) {
    if (a.is_spread) return {};
  }
  const absl::flat_hash_set<std::string_view> recipe_props = system::match_recipe_class_names(scope.system, usage.name);
  // A recipe prop that shares its name with a style prop belongs to the recipe: it is printed back
  // and, through static_entries below, left out of the class.
  auto is_style = [&](const JsxAttr& a) {
    return jsx_attr_is_style_prop(a, scope) && !(a.name && recipe_props.contains(*a.name));
  };
  if (std::none_of(attrs.begin(), attrs.end(), is_style)) return {};
  const auto* props = usage.value ? usage.value->get_if<EvalValue::Object>() : nullptr;
  if (props == nullptr) return {};
  EvalValue object = static_entries(*props, &recipe_props);
  // A value that could not be worked out would be missing from the class although its attribute is
  // gone from the text.
  if (extractor::has_unresolved_value(object, false)) return {};
  // As a plain component with the reduced props, the copy gives a class made of the extra styles
  // alone.
  const ExtractedJsx copy = with_props(usage, object, JsxKind::Component);
  const std::optional<Span> tag = tag_name_span(scope.source, usage);
  if (!tag) return {};
  // `inner` refers to `copy`, which therefore has to outlive it. The existing classes are still
  // looked up with the outer scope, whose usage is the one that was written.
  const JsxScope inner{scope.system, scope.source, copy, scope.invoker};
  const std::optional<ExistingClass> existing = find_existing_classes(attrs, scope);
  if (!existing) return {};
  std::optional<ClassAttr> class_attr = build_class_attribute(inner, copy, *existing, helper_cx);
  if (!class_attr) return {};
  std::vector<Span> kept;
  collect_test_spans(object, kept);
  kept.push_back(*tag);
  std::string text = cat("<", scope.source.substr(tag->start, tag->end - tag->start));
  // Attributes are printed back in source order, with the new class attribute after them.
  for (const JsxAttr& a : attrs) {
    if (is_style(a)) continue;
    // The class attribute's value reappears inside the new one.
    kept.push_back(a.span);
    if (a.name && scope.is_class_attribute(*a.name)) continue;
    text.append(" ").append(a.text);
  }
  text += " " + class_attr->attribute;
  text += self_closing(usage) ? " />" : ">";
  return {rewrite_over(usage, std::move(text), std::move(kept), class_attr->needs_cx)};
}

// Replaces the component by the element it renders. The checks run before any text is made, so a
// refusal cannot leave an opening tag changed without its closing tag.
std::vector<Rewrite> general_element(const JsxScope& scope, HelperCx helper_cx) {
  const ExtractedJsx& usage = scope.usage;
  std::vector<JsxAttr> attrs = jsx_attrs_from_extracted(usage, scope.source);
  if (!PropSplit(scope).alike(attrs)) return {};
  SpreadMatch spread = match_conditional_spreads(scope, attrs, false);
  if (spread.refused || has_unusable_as(attrs) || attrs_block_rewrite(scope, attrs)) return {};
  // A spread rewrite starts with no existing classes. Nothing is lost by that, as
  // match_conditional_spreads refuses a rewrite beside an attribute that names the class.
  const std::optional<ExistingClass> existing = spread.rewrite ? ExistingClass{} : find_existing_classes(attrs, scope);
  if (!existing) return {};
  std::optional<ClassAttr> class_attr = build_class_attribute(scope, usage, *existing, helper_cx);
  if (!class_attr) return {};
  const TagName tag = resolve_tag_name(scope, attrs);
  if (tag.kind == TagName::Kind::Unresolved) return {};
  std::optional<KeptAttrs> kept =
      split_kept_attrs(scope, attrs, *class_attr, spread.rewrite ? &*spread.rewrite : nullptr);
  if (!kept) return {};
  std::vector<Rewrite> out;
  out.push_back(rewrite_over(
      usage,
      print_opening_tag(tag.text, kept->texts, self_closing(usage), class_attr->attribute, kept->spread_took_class),
      std::move(kept->ranges), class_attr->needs_cx));
  // The tag may differ from the one written, so the closing tag needs a rewrite of its own.
  // recipe_element has no such step because its tag stays.
  if (std::optional<Rewrite> closing = closing_tag_rewrite(usage, tag.text)) out.push_back(std::move(*closing));
  return out;
}

// The views point into the source text, which must outlive them; the arguments run parallel to
// `usage.arguments`.
struct CallParts {
  std::string_view callee;
  std::vector<std::string_view> arguments;
  std::vector<JsxAttr> props;
};

std::optional<CallParts> call_parts(const JsxScope& scope) {
  const ExtractedJsx& usage = scope.usage;
  if (!usage.callee_span) return std::nullopt;
  std::optional<std::string_view> callee = span_text(scope.source, *usage.callee_span);
  // The call must have the component first and an object literal second. A call such as `jsx(Box,
  // props)` has no properties to read and is left alone.
  if (!callee || usage.arguments.size() < 2 || usage.arguments[1].kind != ExprShapeKind::Object) return std::nullopt;
  std::optional<std::vector<JsxAttr>> props = prop_attrs_from_properties(usage.arguments[1].properties, scope.source);
  if (!props) return std::nullopt;
  std::vector<std::string_view> arguments = argument_texts(usage.arguments, scope.source);
  // Later code uses one index for both the texts and the shapes, so a missing text would shift the
  // arguments after it.
  if (arguments.size() != usage.arguments.size()) return std::nullopt;
  return CallParts{*callee, std::move(arguments), std::move(*props)};
}

// `jsx` with the arguments `'div'` and `{ id: 'a' }` gives `jsx('div', { id: 'a' })`.
std::string call_text(std::string_view callee, const std::vector<std::string>& arguments) {
  std::string out(callee);
  out += '(';
  for (size_t i = 0; i < arguments.size(); ++i) out += (i ? ", " : "") + arguments[i];
  return out + ')';
}

// The call counterpart of recipe_element: argument 0, the component, stays as written, and only
// the props object is printed anew.
std::vector<Rewrite> recipe_call(const JsxScope& scope, CallParts parts, HelperCx helper_cx) {
  const ExtractedJsx& usage = scope.usage;
  // Must come before the style test below, which dereferences the name of each prop.
  for (const JsxAttr& p : parts.props) {
    if (p.is_spread || p.name == nullptr) return {};
  }
  const absl::flat_hash_set<std::string_view> recipe_props = system::match_recipe_class_names(scope.system, usage.name);
  if (std::none_of(parts.props.begin(), parts.props.end(),
                   [&](const JsxAttr& p) { return prop_is_style_prop(*p.name, scope, &recipe_props); })) {
    return {};
  }
  const auto* props = usage.value ? usage.value->get_if<EvalValue::Object>() : nullptr;
  if (props == nullptr) return {};
  EvalValue object = static_entries(*props, &recipe_props);
  if (extractor::has_unresolved_value(object, false)) return {};
  const ExtractedJsx copy = with_props(usage, object, JsxKind::Component);
  const JsxScope inner{scope.system, scope.source, copy, scope.invoker};
  const std::optional<ExistingClass> existing = find_existing_classes(parts.props, scope);
  if (!existing) return {};
  std::optional<ClassAttr> class_attr = build_class_attribute(inner, copy, *existing, helper_cx);
  if (!class_attr) return {};
  std::vector<std::string> items = kept_prop_texts(parts.props, scope, &recipe_props);
  // The class goes in as the last property. With `size: 'sm'` kept, the object reads `{ size:
  // 'sm', className: ... }` where the class attribute is `className`.
  items.push_back(scope.class_attribute() + ": " + class_attr->value);
  std::vector<std::string> arguments(parts.arguments.begin(), parts.arguments.end());
  std::string object_text = "{ ";
  for (size_t i = 0; i < items.size(); ++i) object_text += (i ? ", " : "") + items[i];
  arguments[1] = object_text + " }";
  std::vector<Span> kept;
  collect_test_spans(object, kept);
  kept.push_back(*usage.callee_span);
  kept.push_back(usage.arguments[0].span);
  // The props object is rebuilt, so the ranges of its remaining properties are listed in place of
  // the span of the whole argument.
  kept_prop_ranges(parts.props, scope, &recipe_props, kept);
  for (size_t i = 2; i < usage.arguments.size(); ++i) kept.push_back(usage.arguments[i].span);
  return {rewrite_over(usage, call_text(parts.callee, arguments), std::move(kept), class_attr->needs_cx)};
}

// Follows the same checks as general_element, but a call has no closing tag, and the resolved tag
// becomes argument 0.
std::vector<Rewrite> general_call(const JsxScope& scope, CallParts parts, HelperCx helper_cx) {
  const ExtractedJsx& usage = scope.usage;
  if (!PropSplit(scope).alike(parts.props)) return {};
  SpreadMatch spread = match_conditional_spreads(scope, parts.props, true);
  if (spread.refused || has_unusable_as(parts.props) || attrs_block_rewrite(scope, parts.props)) return {};
  const TagName tag = resolve_tag_name(scope, parts.props);
  if (tag.kind == TagName::Kind::Unresolved) return {};
  const std::optional<ExistingClass> existing =
      spread.rewrite ? ExistingClass{} : find_existing_classes(parts.props, scope);
  if (!existing) return {};
  std::optional<ClassAttr> class_attr = build_class_attribute(scope, usage, *existing, helper_cx);
  if (!class_attr) return {};
  std::optional<KeptAttrs> kept =
      split_kept_attrs(scope, parts.props, *class_attr, spread.rewrite ? &*spread.rewrite : nullptr);
  if (!kept) return {};
  std::vector<std::string> arguments(parts.arguments.begin(), parts.arguments.end());
  arguments[0] = tag_argument_text(tag);
  arguments[1] = print_props_object(kept->texts, scope.class_attribute(), class_attr->value, kept->spread_took_class);
  std::vector<Span> ranges = std::move(kept->ranges);
  ranges.push_back(*usage.callee_span);
  // Arguments from index 2 on, such as children, are printed unchanged and stay open to rewrites
  // of their own. Argument 0 is not listed, as the tag text takes its place.
  for (size_t i = 2; i < usage.arguments.size(); ++i) ranges.push_back(usage.arguments[i].span);
  return {rewrite_over(usage, call_text(parts.callee, arguments), std::move(ranges), class_attr->needs_cx)};
}

}  // namespace

JsxFileFacts jsx_file_facts(const system::System& system, const extractor::FileExtraction& extraction) {
  JsxFileFacts out;
  for (const extractor::ExtractedCall& call : extraction.calls) {
    // Default props are read from the third argument, the options object. Shorter calls have none,
    // and member calls like `styled.div(...)` are passed over.
    if (call.category != extractor::MatchCategory::Jsx || call.factory_member || call.args.size() != 3) continue;
    const LiteralValue* options = call.args[2] ? &*call.args[2] : nullptr;
    const LiteralValue* defaults = options && options->is_object() ? options->find("defaultProps") : nullptr;
    if (defaults == nullptr || !defaults->is_object()) continue;
    for (const LiteralEntry& e : defaults->entries()) {
      // One name that the runtime would pass on is enough, whatever its value: `{ defaultProps: {
      // id: 'a' } }` sets the flag if `id` is not read as style. The flag holds for the file as a
      // whole, not for one component.
      if (!runtime_reads_as_style(system, e.key)) out.default_props_reach_elements = true;
    }
  }
  return out;
}

bool may_rewrite_element(std::string_view source, const ExtractedJsx& usage, const JsxFileFacts& facts) {
  // Only what an import from the generated jsx module, or a factory
  // component the extraction read whole, names: any other component may do
  // anything with its props. Template usages (Vue, Svelte, Astro markup)
  // are no JSX syntax.
  if (usage.form == JsxUsageForm::Template) return false;
  if (!usage.from_binding || usage.category != extractor::MatchCategory::Jsx) return false;
  switch (usage.kind) {
    case JsxKind::Factory: {
      // Default props are not visible at the usage, so a rewritten element would lose them. Once
      // the flag is set, an element tag without a dot, like `<Card>`, is left alone, while
      // `<styled.div>` still passes.
      if (!facts.default_props_reach_elements || usage.form != JsxUsageForm::Element) return true;
      // A factory member (`styled.div`) has no default props.
      const std::optional<Span> tag = tag_name_span(source, usage);
      return tag && source.substr(tag->start, tag->end - tag->start).find('.') != std::string_view::npos;
    }
    case JsxKind::Pattern:
    case JsxKind::Recipe: return true;
    case JsxKind::Component: return false;
  }
  return false;
}

std::vector<Rewrite> rewrite_jsx_element(const system::System& system, std::string_view source,
                                         const ExtractedJsx& usage, const JsxFileFacts& facts, HelperCx helper_cx,
                                         system::PatternTransformHost* invoker) {
  if (!may_rewrite_element(source, usage, facts)) return {};
  // The scope holds references to the arguments and is meant to live no longer than this call.
  const JsxScope scope{system, source, usage, invoker};
  if (usage.form == JsxUsageForm::Element) {
    if (usage.kind == JsxKind::Recipe) return recipe_element(scope, helper_cx);
    return general_element(scope, helper_cx);
  }
  // Templates were turned away by the gate, so what is left here is handled as a call.
  std::optional<CallParts> parts = call_parts(scope);
  if (!parts) return {};
  if (usage.kind == JsxKind::Recipe) return recipe_call(scope, std::move(*parts), helper_cx);
  return general_call(scope, std::move(*parts), helper_cx);
}

}  // namespace korvo::transform
