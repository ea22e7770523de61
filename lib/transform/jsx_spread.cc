/*
 * Decides whether the spreads of an element can be folded into its class, and prints the one
 * spread that may remain. match_conditional_spreads walks the spread attributes and the evaluated
 * dynamic entries side by side, pairing the written shape of each spread with its evaluated value.
 * Props found in the evaluated value are covered by the class, and the others are kept as text. At
 * most one spread with kept props is allowed, and print_spread_rewrite then writes the class into
 * both of its branches, so the element needs no separate class attribute.
 */
#include "lib/transform/jsx_spread.h"

#include "lib/extractor/value_tree.h"
#include "lib/shared/text.h"
#include "lib/transform/helper.h"

namespace korvo::transform {
namespace {

using extractor::DynamicEntry;

struct KeptProps {
  std::vector<std::string> texts;
  bool has_kept = false;
};

// Sorts the props of one branch into those the class covers and those to print back. For `{ color:
// 'red', id: 'a' }` with `color` evaluated, the result is the single text `id: 'a'`. None means
// that the branch cannot be split without losing something.
std::optional<KeptProps> branch_kept_props(const JsxScope& scope, const std::vector<ExprShapeProperty>& properties,
                                           const EvalValue& branch) {
  const auto* object = branch.get_if<EvalValue::Object>();
  if (object == nullptr) return std::nullopt;
  std::optional<std::vector<JsxAttr>> props = prop_attrs_from_properties(properties, scope.source);
  if (!props) return std::nullopt;
  KeptProps out;
  for (const JsxAttr& p : *props) {
    if (p.is_spread || p.name == nullptr) return std::nullopt;
    const std::string& key = *p.name;
    const bool evaluated = std::any_of(object->properties.begin(), object->properties.end(),
                                       [&](const extractor::EvalProperty& e) { return e.key == key; });
    // An evaluated prop is left out of the text because its style is already in the class.
    if (evaluated) continue;
    // A tag or class that depends on the condition cannot be printed back as an ordinary prop.
    if (key == "as" || scope.is_class_attribute(key)) return std::nullopt;
    // A style prop that was not evaluated is missing from the class, and as kept text it would
    // reach the plain element as an attribute.
    if (!is_reserved_prop(key) &&
        extractor::is_jsx_style_prop(scope.system.extractor.jsx_matchers, scope.usage.name, key)) {
      return std::nullopt;
    }
    out.texts.emplace_back(p.text);
  }
  out.has_kept = !out.texts.empty();
  return out;
}

bool object_literal(const ExprShape& shape) { return shape.kind == ExprShapeKind::Object; }

struct EntryRewrite {
  SpreadRewrite rewrite;
  bool has_kept = false;
};

// The written shape and the evaluated entry must agree: a conditional spread needs `t ? {...} :
// {...}`, a guarded one `t && {...}`. Anything else gives none, and the caller then tries to drop
// the spread as pure style.
std::optional<EntryRewrite> spread_rewrite_for_entry(const JsxScope& scope, const ExprShape& argument,
                                                     const DynamicEntry& entry) {
  EntryRewrite out;
  if (const auto* c = entry.get_if<DynamicEntry::ConditionalSpread>()) {
    if (argument.kind != ExprShapeKind::Conditional || argument.operands.size() != 3) return std::nullopt;
    std::optional<std::string_view> test = span_text(scope.source, argument.operands[0].span);
    if (!test || !object_literal(argument.operands[1]) || !object_literal(argument.operands[2])) return std::nullopt;
    std::optional<KeptProps> yes = branch_kept_props(scope, argument.operands[1].properties, c->consequent);
    std::optional<KeptProps> no = branch_kept_props(scope, argument.operands[2].properties, c->alternate);
    if (!yes || !no) return std::nullopt;
    out.rewrite.condition = std::string(*test);
    out.rewrite.consequent = std::move(yes->texts);
    out.rewrite.alternate = std::move(no->texts);
    out.has_kept = yes->has_kept || no->has_kept;
    return out;
  }
  if (const auto* g = entry.get_if<DynamicEntry::GuardedSpread>()) {
    if (argument.kind != ExprShapeKind::Logical || argument.logical_operator != extractor::LogicalShapeOperator::And ||
        argument.operands.size() != 2) {
      return std::nullopt;
    }
    std::optional<std::string_view> test = span_text(scope.source, argument.operands[0].span);
    if (!test || !object_literal(argument.operands[1])) return std::nullopt;
    std::optional<KeptProps> kept = branch_kept_props(scope, argument.operands[1].properties, g->value);
    if (!kept) return std::nullopt;
    out.rewrite.logical = true;
    out.rewrite.condition = std::string(*test);
    out.rewrite.consequent = std::move(kept->texts);
    out.has_kept = kept->has_kept;
    return out;
  }
  return std::nullopt;
}

// True for an object literal that can vanish from the output because the class stands for all of
// it. An empty literal passes too, since it brings nothing.
bool all_props_are_style_props(const JsxScope& scope, const ExprShape& argument) {
  if (argument.kind != ExprShapeKind::Object) return false;
  std::optional<std::vector<JsxAttr>> props = prop_attrs_from_properties(argument.properties, scope.source);
  if (!props) return false;
  for (const JsxAttr& p : *props) {
    if (p.is_spread || p.name == nullptr) return false;
    const std::string& key = *p.name;
    if (key == "as" || scope.is_class_attribute(key) || is_reserved_prop(key)) return false;
    if (!extractor::is_jsx_style_prop(scope.system.extractor.jsx_matchers, scope.usage.name, key)) return false;
  }
  return true;
}

// Such an entry is not paired with a spread. The position then stays on it, and the check for
// leftover entries refuses the element.
bool opaque(const DynamicEntry& entry) {
  return entry.kind() == DynamicEntry::Kind::OpaqueEntry || entry.kind() == DynamicEntry::Kind::FallbackSpread;
}

// The spread's own test may be the only condition: a branch value with a further condition or an
// unresolved part is not static.
bool spread_entry_is_static(const DynamicEntry& entry) {
  auto plain = [](const EvalValue& v) {
    return !extractor::has_conditional_value(v) && !extractor::has_unresolved_value(v, false);
  };
  if (const auto* g = entry.get_if<DynamicEntry::GuardedSpread>()) return plain(g->value);
  if (const auto* c = entry.get_if<DynamicEntry::ConditionalSpread>())
    return plain(c->consequent) && plain(c->alternate);
  return false;
}

// The class comes after the kept props: `id: 'a'` with the class `"c"` gives `{ id: 'a',
// className: "c" }`.
std::string branch_object_text(const std::vector<std::string>& kept, std::string_view class_name,
                               std::string_view classes) {
  std::string out = "{ ";
  for (const std::string& text : kept) out += text + ", ";
  out += std::string(class_name) + ": " + std::string(trim(classes)) + " }";
  return out;
}

}  // namespace

SpreadMatch match_conditional_spreads(const JsxScope& scope, const std::vector<JsxAttr>& attrs, bool inside_object) {
  SpreadMatch out;
  const bool any_spread =
      std::any_of(attrs.begin(), attrs.end(), [](const JsxAttr& a) { return a.spread.has_value(); });
  // Without a spread the result is neither refused nor a rewrite, and the caller goes on with the
  // ordinary class attribute.
  if (!any_spread) return out;
  const extractor::ExtractedJsx& usage = scope.usage;
  const auto* props = usage.value ? usage.value->get_if<EvalValue::Object>() : nullptr;
  if (props == nullptr) {
    out.refused = true;
    return out;
  }
  const std::vector<DynamicEntry>& entries = props->dynamic_entries;
  // `next` moves on only when a pair is found, so spreads and entries have to come in the same
  // order.
  size_t next = 0;
  size_t successes = 0;
  for (const JsxAttr& attr : attrs) {
    if (!attr.spread) continue;
    const ExprShape& argument = *attr.spread->shape;
    std::optional<EntryRewrite> paired;
    if (next < entries.size() && !opaque(entries[next]))
      paired = spread_rewrite_for_entry(scope, argument, entries[next]);
    if (paired) {
      ++next;
      ++successes;
      // A pair with nothing to keep needs no rewrite, as the class covers it in full. A second
      // pair with kept props is refused, because the class can be written into one spread only.
      if (paired->has_kept) {
        if (out.rewrite) {
          out.refused = true;
          return out;
        }
        out.rewrite = std::move(paired->rewrite);
      }
      continue;
    }
    if (all_props_are_style_props(scope, argument)) continue;
    // Any other spread brings props the extraction kept only in part (a
    // constant's non-style props are not recorded), so it cannot be dropped.
    out.refused = true;
    return out;
  }
  // An entry that no spread accounts for would put styles in the class whose origin is unknown
  // here.
  if (next < entries.size()) {
    out.refused = true;
    return out;
  }
  if (!out.rewrite) return out;
  bool first_static_dynamic = false;
  for (const extractor::EvalProperty& p : props->properties) {
    if (extractor::has_conditional_value(p.value) || extractor::has_unresolved_value(p.value, false)) {
      first_static_dynamic = true;
      break;
    }
  }
  const bool class_named = std::any_of(attrs.begin(), attrs.end(), [&](const JsxAttr& a) {
    return !a.is_spread && a.name && scope.is_class_attribute(*a.name);
  });
  // The class moves into the two branches of a single condition. A second paired spread, a
  // conditional static prop or a nested condition would make it depend on more than that, and a
  // class attribute beside the spread would compete with the class inside it.
  if (successes != 1 || first_static_dynamic || entries.empty() || !spread_entry_is_static(entries[0]) || class_named) {
    out.refused = true;
    out.rewrite.reset();
    return out;
  }
  out.rewrite->inside_object = inside_object;
  return out;
}

std::optional<std::string> print_spread_rewrite(const SpreadRewrite& spread, std::string_view class_name,
                                                const ClassAttr& class_attr) {
  std::string yes = class_attr.value;
  std::string no = class_attr.value;
  if (class_attr.branches) {
    // The class and the spread must split on the same test; otherwise the classes of one condition
    // would land in the branches of another. Without branches, both sides carry the whole class.
    if (trim(spread.condition) != trim(class_attr.branches->condition)) return std::nullopt;
    yes = class_attr.branches->consequent;
    no = class_attr.branches->alternate;
  }
  std::string body = spread.condition + " ? " + branch_object_text(spread.consequent, class_name, yes) + " : ";
  // A guard becomes a full conditional, because the class must be there when the test fails too:
  // `ok && { id: 'a' }` turns into `ok ? { id: 'a', className: ... } : { className: ... }`.
  if (spread.logical) {
    body += "{ " + std::string(class_name) + ": " + std::string(trim(no)) + " }";
  } else {
    body += branch_object_text(spread.alternate, class_name, no);
  }
  // Inside an object literal the spread stands bare, while among JSX attributes it needs braces
  // around it.
  if (spread.inside_object) return "...(" + body + ")";
  return "{...(" + body + ")}";
}

}  // namespace korvo::transform
