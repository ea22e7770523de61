/*
 * Prints a recorded sheet without `@layer`, letting added specificity stand in for the place of
 * each rule's layer in the cascade. finish_sheet takes the writer's ops, analyze_polyfill_ops
 * collects the layer paths in use and the largest ID count of a selector, build_layer_order turns
 * these into ranks and a multiplier, and print_polyfilled_ops writes the rules with their
 * suffixes. The analysis must see all the ops before printing starts, because the multiplier
 * depends on the largest count in the sheet. Without the polyfill, finish_sheet takes the text
 * straight from the writer.
 */
#include "lib/stylesheet/polyfill.h"

#include <algorithm>
#include <optional>

#include "lib/shared/limits.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/stylesheet/selector_parts.h"

namespace korvo::stylesheet {
namespace {

// Counts and ranks clamp at the maximum instead of wrapping, since a wrapped value would give a
// high layer a tiny suffix.
uint32_t sat_add(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }
uint32_t sat_mul(uint32_t a, uint32_t b) {
  uint64_t p = static_cast<uint64_t>(a) * b;
  return p > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(p);
}

// The selector after the word "of" of an nth-child argument, or none.
std::optional<std::string_view> nth_of(std::string_view argument, const BracketIndex& brackets) {
  // For `2n of #a, .b` this returns ` #a, .b`, a selector list that id_count can take as it is.
  SelectorParts parts(argument, &brackets);
  while (auto part = next_selector_part(parts)) {
    if (part->kind == SelectorPartKind::Simple &&
        equals_ascii_ci(argument.substr(part->start, part->end - part->start), "of")) {
      return argument.substr(part->end);
    }
  }
  return std::nullopt;
}

// Adds up the IDs within one selector and takes the largest sum over a comma-separated list: `#a
// .b, #c #d` gives 2. Arguments are counted by recursion, so `:is(#a, #b #c) #d` gives 2 + 1 = 3.
// Nesting beyond the depth limit counts as zero.
uint32_t id_count(std::string_view text, const BracketIndex& brackets, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return 0;
  uint32_t count = 0, best = 0;
  SelectorParts parts(text, &brackets);
  while (auto part = next_selector_part(parts)) {
    switch (part->kind) {
      case SelectorPartKind::Comma:
        best = std::max(best, count);
        count = 0;
        break;
      case SelectorPartKind::Id: count = sat_add(count, 1); break;
      case SelectorPartKind::Pseudo: {
        if (!part->argument) break;
        std::string_view name = part->name;
        if (part->is_element) {
          if (equals_ascii_ci(name, "slotted")) count = sat_add(count, id_count(*part->argument, brackets, depth));
          break;
        }
        // These pseudo-classes take the specificity of their most specific argument, so the
        // argument's own maximum is added. `:where` is absent because it has no specificity.
        if (equals_ascii_ci(name, "is") || equals_ascii_ci(name, "has") || equals_ascii_ci(name, "not") ||
            equals_ascii_ci(name, "host") || equals_ascii_ci(name, "matches") || equals_ascii_ci(name, "-moz-any") ||
            equals_ascii_ci(name, "host-context")) {
          count = sat_add(count, id_count(*part->argument, brackets, depth));
        } else if (equals_ascii_ci(name, "nth-child") || equals_ascii_ci(name, "nth-last-child")) {
          if (auto of = nth_of(*part->argument, brackets)) count = sat_add(count, id_count(*of, brackets, depth));
        }
        break;
      }
      default: break;
    }
  }
  return std::max(best, count);
}

// Records the current layer path for each layered rule or declaration, and the largest ID count
// over all rules, layered or not. The stack is shared with the recursion, so a rule inside a media
// query still belongs to the layer around that query.
void analyze(std::span<const SheetOp> ops, std::vector<std::string>& stack, PolyfillAnalysis& out, uint32_t& depth) {
  DepthGuard guard(depth);
  if (guard.exceeded()) return;
  for (const SheetOp& op : ops) {
    if (const auto* start = std::get_if<LayerStartOp>(&op.op)) {
      stack.push_back(start->name);
    } else if (std::holds_alternative<LayerEndOp>(op.op)) {
      if (!stack.empty()) stack.pop_back();
    } else if (const auto* rule = std::get_if<RuleOp>(&op.op)) {
      if (!stack.empty()) out.layer_paths.push_back(stack);
      out.largest_ids = std::max(out.largest_ids, selector_id_count(rule->selector));
    } else if (std::holds_alternative<DeclarationOp>(op.op)) {
      if (!stack.empty()) out.layer_paths.push_back(stack);
    } else if (const auto* at = std::get_if<AtRuleOp>(&op.op)) {
      analyze(at->children, stack, out, depth);
    }
  }
}

// Writes the ops as text while tracking the open layers and the byte range of the outermost ones.
// It is filled by position in print_polyfilled_ops, so the order of the fields matters.
struct Printer {
  const LayerOrderTable& table;
  const LayerNames& names;
  bool minify;
  std::string out;
  std::vector<std::string> stack;
  // Name and start offset of the outermost layer now open. It is unset outside layers, and inner
  // layers do not replace it.
  std::optional<std::pair<std::string, size_t>> pending;
  LayerRanges ranges;
  uint32_t nesting = 0;

  void indent(uint64_t depth) {
    if (minify) return;
    for (uint64_t i = 0; i < depth; ++i) out += "  ";
  }
  void open() { out += minify ? "{" : " {\n"; }
  void declaration(const Declaration& d, uint64_t depth) {
    if (!minify && depth > 0) indent(depth);
    out += d.property;
    out += minify ? ":" : ": ";
    out += d.value;
    if (d.important) out += " !important";
    out += minify ? ";" : ";\n";
  }
  void rule(std::string_view selector, std::span<const Declaration> declarations, uint64_t depth) {
    indent(depth);
    out += selector;
    open();
    for (const Declaration& d : declarations) declaration(d, depth + 1);
    indent(depth);
    out += '}';
    if (!minify) out += '\n';
  }
  void suffixed_rule(std::string_view selector, std::span<const Declaration> declarations, uint32_t n, uint64_t depth) {
    if (n == 0) return rule(selector, declarations, depth);
    rule(polyfill_specificity_suffix(selector, n), declarations, depth);
  }

  void print(std::span<const SheetOp> ops, uint64_t depth, bool suffix) {
    DepthGuard guard(nesting);
    if (guard.exceeded()) return;
    for (const SheetOp& op : ops) {
      if (const auto* start = std::get_if<LayerStartOp>(&op.op)) {
        // Has to be tested before the push, while an empty stack still means that this layer is an
        // outermost one.
        if (stack.empty()) pending = std::make_pair(start->name, out.size());
        stack.push_back(start->name);
      } else if (std::holds_alternative<LayerEndOp>(op.op)) {
        if (!stack.empty()) stack.pop_back();
        if (stack.empty() && pending) {
          // Only a name among the configured layers gets a range, and the first match wins when
          // several share it. A later block of the same layer overwrites the earlier range.
          for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == pending->first) {
              ranges[i] = ByteRange{pending->second, out.size()};
              break;
            }
          }
          pending.reset();
        }
      } else if (const auto* r = std::get_if<RuleOp>(&op.op)) {
        if (!suffix) {
          rule(r->selector, r->declarations, depth);
          continue;
        }
        std::optional<uint32_t> rank = layer_rank(table, stack);
        // With multiplier 3, a rule of rank 2 gets 6 extra IDs. A rule of rank 1 may hold up to 2
        // IDs of its own and reaches 3 + 2 = 5, so the later layer still wins. The cap bounds the
        // length of the suffix, which takes three bytes per ID.
        uint32_t normal_n = rank ? std::min(sat_mul(*rank, table.multiplier), kMaxPolyfillSuffix) : 0;
        bool any_important = std::any_of(r->declarations.begin(), r->declarations.end(),
                                         [](const Declaration& d) { return d.important; });
        if (!any_important) {
          suffixed_rule(r->selector, r->declarations, normal_n, depth);
          continue;
        }
        // Important declarations need a different suffix from normal ones, so a rule that mixes
        // them is written as two rules with the same selector.
        std::vector<Declaration> normal, important;
        for (const Declaration& d : r->declarations) (d.important ? important : normal).push_back(d);
        if (!normal.empty()) suffixed_rule(r->selector, normal, normal_n, depth);
        // Among important declarations the cascade reverses the layers and the earliest wins. With
        // last = 9, rank 0 gives 10 steps and rank 9 gives 1. layer_rank can return last + 1, and
        // the comparison keeps the unsigned subtraction from wrapping in that case.
        uint32_t steps = rank && *rank <= table.last ? table.last - *rank + 1 : 1;
        uint32_t important_n = rank ? std::min(sat_mul(table.multiplier, steps), kMaxPolyfillSuffix) : 0;
        suffixed_rule(r->selector, important, important_n, depth);
      } else if (const auto* d = std::get_if<DeclarationOp>(&op.op)) {
        declaration(d->declaration, depth);
      } else if (const auto* at = std::get_if<AtRuleOp>(&op.op)) {
        indent(depth);
        out += at->prelude;
        open();
        // Keyframe steps such as `to` or `50%` are not selectors and cannot take a `:not()`, so
        // suffixes are turned off for everything inside.
        print(at->children, depth + 1, suffix && !at->prelude.starts_with("@keyframes"));
        indent(depth);
        out += '}';
        if (!minify) out += '\n';
      } else if (const auto* text = std::get_if<TextOp>(&op.op)) {
        out += text->text;
      }
    }
  }
};

}  // namespace

uint32_t selector_id_count(std::string_view selectors) {
  BracketIndex brackets(selectors);
  uint32_t depth = 0;
  return id_count(selectors, brackets, depth);
}

PolyfillAnalysis analyze_polyfill_ops(std::span<const SheetOp> ops) {
  PolyfillAnalysis out;
  std::vector<std::string> stack;
  uint32_t depth = 0;
  analyze(ops, stack, out, depth);
  return out;
}

LayerOrderTable build_layer_order(const PolyfillAnalysis& analysis, const LayerNames& names, Diagnostics& diagnostics) {
  LayerTree tree;
  auto insert = [&](std::initializer_list<std::string_view> path, bool declared) {
    std::vector<std::string_view> segments(path);
    tree.insert_layer_path(segments, declared);
  };
  std::string_view recipes = layer_name(names, CascadeLayer::Recipes);
  // The standard layers are entered before the paths found in the sheet, and whether or not any
  // rule uses them.
  insert({layer_name(names, CascadeLayer::Reset)}, true);
  insert({layer_name(names, CascadeLayer::Base)}, true);
  insert({layer_name(names, CascadeLayer::Tokens)}, true);
  insert({recipes}, false);
  for (std::string_view part : {"base", "slots", "variants", "compound_variants"})
    insert({recipes, part}, part != "slots");
  for (std::string_view part : {"base", "variants", "compound_variants"}) insert({recipes, "slots", part}, true);
  insert({layer_name(names, CascadeLayer::Utilities)}, true);
  for (const std::vector<std::string>& path : analysis.layer_paths) {
    std::vector<std::string_view> segments(path.begin(), path.end());
    tree.insert_layer_path(segments, true);
  }
  std::vector<std::string_view> stack;
  std::vector<std::string> listed;
  list_layer_paths(tree, LayerTree::kRoot, stack, listed);

  LayerOrderTable table;
  for (std::string& path : listed) {
    auto position = static_cast<uint32_t>(std::min<size_t>(table.positions.size(), UINT32_MAX));
    // Positions are handed out densely from 0. A path listed twice keeps its first position and
    // uses up no further rank.
    if (table.positions.try_emplace(std::move(path), position).second) table.last = position;
  }
  uint32_t ids = analysis.largest_ids;
  if (ids > kMaxPolyfillIds) {
    diagnostics.push_back(
        Diagnostic::warning(std::string(kPolyfillIdsCapped),
                            "A selector of the sheet holds " + std::to_string(ids) +
                                " ID selectors; the layer polyfill counts at most " + std::to_string(kMaxPolyfillIds) +
                                ", so a rule of a later layer may not override it. Use fewer IDs in selectors."));
    ids = kMaxPolyfillIds;
  }
  // One more than the largest ID count, so that a single step in rank outweighs all the IDs a
  // counted selector can hold. A sheet without IDs gets 1.
  table.multiplier = sat_add(ids, 1);
  return table;
}

// Looks up the dotted path. An unlisted path ranks one above its nearest listed ancestor: if
// `recipes.base` is at 3, `recipes.base.x` gets 4. With no listed ancestor it gets the last rank,
// and an empty path has no rank at all.
std::optional<uint32_t> layer_rank(const LayerOrderTable& table, std::span<const std::string> path) {
  if (path.empty()) return std::nullopt;
  std::string key;
  for (const std::string& name : path) {
    if (!key.empty()) key += '.';
    key += name;
  }
  if (auto it = table.positions.find(key); it != table.positions.end()) return it->second;
  for (size_t dot = key.rfind('.'); dot != std::string::npos && dot > 0; dot = key.rfind('.', dot - 1)) {
    if (auto it = table.positions.find(std::string_view(key).substr(0, dot)); it != table.positions.end()) {
      return sat_add(it->second, 1);
    }
  }
  return table.last;
}

// Inserts `:not(#\#...)` with n IDs into each selector of the list. `:not()` takes its argument's
// specificity, and the argument matches only an element whose ID is a lone `#`, so ordinary
// elements still match. Callers pass n above zero, because an empty `:not()` is invalid.
std::string polyfill_specificity_suffix(std::string_view selectors, uint32_t n) {
  std::string suffix = ":not(";
  suffix.reserve(5 + 3 * static_cast<size_t>(n) + 1);
  for (uint32_t i = 0; i < n; ++i) suffix += "#\\#";
  suffix += ')';

  // Insertion offsets, at most one per selector, in ascending order because the parts are read
  // from left to right. The copy loop at the end relies on that order.
  std::vector<size_t> points;
  BracketIndex brackets(selectors);
  SelectorParts parts(selectors, &brackets);
  std::optional<size_t> point, last_end;
  bool decided = false;
  // Ends one selector of the list. If no combinator or pseudo-element fixed the place, the suffix
  // goes after the last part. A selector without parts gets none.
  auto close = [&] {
    if (!decided && last_end) point = *last_end;
    if (point) points.push_back(*point);
    point.reset();
    last_end.reset();
    decided = false;
  };
  while (auto part = next_selector_part(parts)) {
    if (part->kind == SelectorPartKind::Comma) {
      close();
      continue;
    }
    if (!decided) {
      // The suffix closes the first compound: `.a .b` becomes `.a:not(...) .b`. Specificity is
      // summed over the whole selector, so the position does not change the weight.
      if (part->kind == SelectorPartKind::Combinator && last_end) {
        point = part->start;
        // Nothing may move the point after this, so later combinators and pseudo-elements are
        // passed over.
        decided = true;
      } else if (part->kind == SelectorPartKind::Pseudo && part->is_element) {
        // The suffix must come before a pseudo-element, as in `.a:not(...)::before`, because
        // `:not()` is not valid after one.
        point = part->start;
        decided = true;
      } else if (part->kind == SelectorPartKind::Combinator) {
        point = part->start;  // a selector that begins with a combinator
        decided = true;
      }
    }
    last_end = part->end;
  }
  // The last selector has no comma after it, so it is closed here.
  close();

  std::string out;
  out.reserve(selectors.size() + points.size() * suffix.size());
  size_t copied = 0;
  for (size_t at : points) {
    out += selectors.substr(copied, at - copied);
    out += suffix;
    copied = at;
  }
  out += selectors.substr(copied);
  return out;
}

PolyfillPrint print_polyfilled_ops(std::span<const SheetOp> ops, const LayerOrderTable& table, const LayerNames& names,
                                   bool minify) {
  Printer printer{table, names, minify, {}, {}, {}, {}, 0};
  printer.print(ops, 0, true);
  return PolyfillPrint{printer.ranges, std::move(printer.out)};
}

// Consumes the writer on both paths. The given ranges describe the writer's own text, so the
// polyfill path ignores them and returns those measured while printing. If the writer fails, the
// CSS and ranges stay empty and an error is added. `layer_order` is set only when the polyfill has
// printed.
SheetOutput finish_sheet(SheetWriter&& writer, bool polyfill, const LayerNames& names, bool minify, LayerRanges ranges,
                         Diagnostics diagnostics) {
  SheetOutput out;
  if (!polyfill) {
    Result<std::string> text = std::move(writer).finish();
    if (!text) {
      diagnostics.push_back(Diagnostic::error("stylesheet_internal_error", text.error().message));
      ranges = {};
    } else {
      out.css = std::move(*text);
    }
    out.ranges = ranges;
    out.diagnostics = std::move(diagnostics);
    return out;
  }
  Result<std::vector<SheetOp>> ops = std::move(writer).into_ops();
  if (!ops) {
    diagnostics.push_back(Diagnostic::error("stylesheet_internal_error", ops.error().message));
    out.diagnostics = std::move(diagnostics);
    return out;
  }
  // Must run before the diagnostics are moved into the output, since it may add the warning about
  // capped IDs.
  LayerOrderTable table = build_layer_order(analyze_polyfill_ops(*ops), names, diagnostics);
  PolyfillPrint printed = print_polyfilled_ops(*ops, table, names, minify);
  out.css = std::move(printed.css);
  out.ranges = printed.ranges;
  out.diagnostics = std::move(diagnostics);
  out.layer_order = std::move(table);
  return out;
}

}  // namespace korvo::stylesheet
