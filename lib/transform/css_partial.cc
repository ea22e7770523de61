/*
 * Splits a css call whose object arguments are partly known into class names made now and a
 * smaller call for the rest. Each argument's evaluated value is walked side by side with its
 * source shape and cut into leaf entries. Static leaves are lowered to classes, while dynamic ones
 * are printed back from their source text under their original keys, and both become arguments of
 * the join helper. When a step fails, the whole plan is given up and no rewrite is returned.
 */
#include "lib/transform/css_partial.h"

#include <algorithm>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"

#include "lib/extractor/value_tree.h"
#include "lib/shared/json.h"
#include "lib/shared/limits.h"
#include "lib/shared/str_cat.h"
#include "lib/transform/static_class_names.h"
#include "lib/transform/style_lower.h"

namespace korvo::transform {
namespace {

using extractor::ExtractedCall;

struct LeafEntry {
  // Being set is what marks a leaf as dynamic. A dynamic property at the top of its argument has a
  // path that is set but empty, so test for presence, not for length.
  std::optional<std::vector<std::string>> path;  // dynamic leaves only
  size_t argument = 0;
  Span property;
  EvalValue style;
};

// Looks at the value itself and not deeper: an object without dynamic entries counts as unbranched
// even if a property inside it is conditional. Such a leaf can stay static and still lower to an
// expression, which is why the planner tracks all_text.
bool has_branching_value(const EvalValue& value) {
  switch (value.kind()) {
    case EvalValue::Kind::Conditional:
    case EvalValue::Kind::Guarded:
    case EvalValue::Kind::Alternatives: return true;
    case EvalValue::Kind::Object: return !value.get_if<EvalValue::Object>()->dynamic_entries.empty();
    default: return false;
  }
}

// Builds from the inside out: path [_hover], key color and value red give { _hover: { color: red }
// }. A leaf can so be lowered apart from its siblings and keep its nesting.
EvalValue nested_style(const std::vector<std::string>& path, const std::string& key, const EvalValue& value) {
  EvalValue::Object leaf;
  leaf.properties.push_back({key, value});
  EvalValue style(std::move(leaf));
  for (auto it = path.rbegin(); it != path.rend(); ++it) {
    EvalValue::Object outer;
    outer.properties.push_back({*it, std::move(style)});
    style = EvalValue(std::move(outer));
  }
  return style;
}

// Appends the leaves of one argument in source order. path is shared by the whole recursion and
// must be restored on return, hence the pop before ok is checked. On false, entries may be partly
// filled and must not be used.
bool split_partial_object(size_t argument, const EvalValue::Object& object,
                          const std::vector<ExprShapeProperty>& properties, std::vector<std::string>& path,
                          std::vector<LeafEntry>& entries, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded() || !object.dynamic_entries.empty()) return false;
  absl::flat_hash_set<std::string_view> keys;
  keys.reserve(properties.size());
  for (const ExprShapeProperty& p : properties) {
    if (!p.key || !p.value.has_value() || p.accessor || p.spread.has_value()) return false;
    // Source properties are paired with evaluated ones by key, so a key written twice would give
    // two properties the same value; such an object is refused.
    if (!keys.insert(*p.key).second) return false;
  }
  // The last evaluated property of a key is the one that holds.
  absl::flat_hash_map<std::string_view, const EvalValue*> evaluated;
  evaluated.reserve(object.properties.size());
  for (const extractor::EvalProperty& e : object.properties) evaluated[e.key] = &e.value;
  for (const ExprShapeProperty& p : properties) {
    const auto found = evaluated.find(*p.key);
    if (found == evaluated.end()) return false;
    const EvalValue& value = *found->second;
    const bool unresolved = extractor::has_unresolved_value(value, false);
    // Only an object literal with something unresolved inside is opened up. A fully known object
    // stays one static leaf, and an unresolved one written in another form becomes one dynamic
    // leaf.
    if (value.kind() == EvalValue::Kind::Object && p.value->kind == ExprShapeKind::Object && unresolved) {
      path.push_back(*p.key);
      const bool ok =
          split_partial_object(argument, *value.get_if<EvalValue::Object>(), p.value->properties, path, entries, depth);
      path.pop_back();
      if (!ok) return false;
      continue;
    }
    LeafEntry entry;
    if (unresolved || has_branching_value(value)) entry.path = path;
    entry.argument = argument;
    entry.property = p.span;
    entry.style = nested_style(path, *p.key, value);
    entries.push_back(std::move(entry));
  }
  return true;
}

struct PartialNode {
  std::string key;   // a branch's key; empty for a leaf
  std::string text;  // a leaf's source text
  std::vector<PartialNode> children;
  bool leaf = false;
};

// Reuses the branch already made for a key, so the leaves color: x and margin: y, both under
// _hover, print as _hover: { color: x, margin: y }.
void partial_tree_insert(std::vector<PartialNode>& nodes, const std::vector<std::string>& path, std::string text) {
  std::vector<PartialNode>* at = &nodes;
  for (const std::string& key : path) {
    auto it = std::find_if(at->begin(), at->end(), [&](const PartialNode& n) { return !n.leaf && n.key == key; });
    if (it == at->end()) {
      at->push_back(PartialNode{key, {}, {}, false});
      it = at->end() - 1;
    }
    at = &it->children;
  }
  at->push_back(PartialNode{{}, std::move(text), {}, true});
}

std::string print_partial_tree(const std::vector<PartialNode>& nodes) {
  std::string out;
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (i > 0) out += ", ";
    if (nodes[i].leaf) {
      out += nodes[i].text;
    } else {
      out += js_property_key(nodes[i].key) + ": { " + print_partial_tree(nodes[i].children) + " }";
    }
  }
  return out;
}

// The callee called with the dynamic entries only, one object per run of
// entries from the same argument.
std::optional<std::string> emit_partial_css_call(std::string_view source, std::string_view callee,
                                                 const std::vector<const LeafEntry*>& entries) {
  std::vector<std::string> objects;
  std::vector<PartialNode> tree;
  std::optional<size_t> argument;
  // For css({ color: "red", margin: x }, { padding: y }) the static color is skipped, margin
  // starts an object, and padding, from the next argument, closes it and starts another: css({
  // margin: x }, { padding: y }).
  for (const LeafEntry* entry : entries) {
    if (!entry->path) continue;
    if (argument && *argument != entry->argument) {
      objects.push_back("{ " + print_partial_tree(tree) + " }");
      tree.clear();
    }
    argument = entry->argument;
    std::optional<std::string_view> text = span_text(source, entry->property);
    if (!text) return std::nullopt;
    partial_tree_insert(tree, *entry->path, std::string(*text));
  }
  if (argument) objects.push_back("{ " + print_partial_tree(tree) + " }");
  std::string out(callee);
  out += '(';
  for (size_t i = 0; i < objects.size(); ++i) out += (i ? ", " : "") + objects[i];
  out += ')';
  return out;
}

}  // namespace

std::optional<Rewrite> plan_partial_css_call(const FileInput& file, const ExtractedCall& call) {
  const auto& values = call.details.arg_values;
  const auto& shapes = call.details.arg_sources;
  // The rewrite is a call of the join helper, so there is none when the helper is turned off.
  // Values and shapes are matched by index and must be equal in number.
  if (file.helper_cx == HelperCx::False || values.size() != shapes.size()) return std::nullopt;
  std::vector<LeafEntry> entries;
  std::vector<std::string> path;
  uint32_t depth = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    if (!values[i] || !shapes[i] || shapes[i]->kind != ExprShapeKind::Object) return std::nullopt;
    const auto* object = values[i]->get_if<EvalValue::Object>();
    if (object == nullptr || !split_partial_object(i, *object, shapes[i]->properties, path, entries, depth)) {
      return std::nullopt;
    }
  }
  const bool any_dynamic =
      std::any_of(entries.begin(), entries.end(), [](const LeafEntry& e) { return e.path.has_value(); });
  const bool any_static = std::any_of(entries.begin(), entries.end(), [](const LeafEntry& e) { return !e.path; });
  // With leaves of one sort only there is nothing to split.
  if (!any_dynamic || !any_static) return std::nullopt;
  std::optional<std::string_view> callee = span_text(file.source, call.details.callee_span);
  if (!callee) return std::nullopt;

  Rewrite r;
  r.kept_ranges.push_back(call.details.callee_span);
  StyleKeys keys;
  std::vector<std::optional<ClassExpr>> lowered(entries.size());
  bool all_text = true;
  for (size_t i = 0; i < entries.size(); ++i) {
    std::optional<StyleKeys> own = argument_property_keys(file.system, entries[i].style);
    // Dynamic leaves are checked as well. Within one call a later value can replace an earlier one
    // for the same key; classes made separately have no such merge, so an overlap keeps the call
    // whole.
    if (!own || !insert_disjoint_keys(keys, *own)) return std::nullopt;
    if (entries[i].path) {
      r.kept_ranges.push_back(entries[i].property);
      continue;
    }
    std::optional<LoweredArguments> one = lower_style_arguments(file.system, file.source, {&entries[i].style});
    if (!one) return std::nullopt;
    r.kept_ranges.insert(r.kept_ranges.end(), one->kept_ranges.begin(), one->kept_ranges.end());
    all_text = all_text && one->expr.as_text() != nullptr;
    lowered[i] = std::move(one->expr);
  }

  std::vector<const LeafEntry*> all;
  for (const LeafEntry& e : entries) all.push_back(&e);
  // When the static leaves are all plain text, their classes share one string and the dynamic
  // leaves one call, wherever they stood in the source. Otherwise the parts below keep source
  // order.
  if (all_text) {
    std::vector<LiteralValue> statics;
    for (const LeafEntry& e : entries) {
      if (e.path) continue;
      std::optional<LiteralValue> literal = extractor::to_literal_value(e.style);
      if (!literal) return std::nullopt;
      statics.push_back(std::move(*literal));
    }
    std::optional<std::vector<std::string>> names =
        static_css_class_names(file.system, std::span<const LiteralValue>(statics));
    if (!names) return std::nullopt;
    std::optional<std::string> reduced = emit_partial_css_call(file.source, *callee, all);
    if (!reduced) return std::nullopt;
    r.text = std::string(kJoinHelper) + "(" + json_quote(join(*names, " ")) + ", " + *reduced + ")";
  } else {
    std::vector<std::string> parts;
    std::vector<const LeafEntry*> run;
    // Turns the pending dynamic leaves into one call. It runs before each static part, to keep the
    // order, and once after the loop, without which trailing dynamic leaves would be lost.
    auto close_run = [&]() -> bool {
      if (run.empty()) return true;
      std::optional<std::string> reduced = emit_partial_css_call(file.source, *callee, run);
      if (!reduced) return false;
      parts.push_back(std::move(*reduced));
      run.clear();
      return true;
    };
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].path) {
        run.push_back(&entries[i]);
        continue;
      }
      if (!close_run()) return std::nullopt;
      parts.push_back(class_expr_to_js(*lowered[i]));
    }
    if (!close_run()) return std::nullopt;
    r.text = std::string(kJoinHelper) + "(";
    for (size_t i = 0; i < parts.size(); ++i) r.text += (i ? ", " : "") + parts[i];
    r.text += ")";
  }
  r.start = call.start;
  r.end = call.end;
  r.needs_cx = true;
  return r;
}

}  // namespace korvo::transform
