// Runs every CSS scan of the stylesheet generator over arbitrary text: none may
// crash, read out of bounds, loop forever or break its own invariants.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "lib/shared/text.h"
#include "lib/shared/utf8.h"
#include "lib/stylesheet/css_syntax.h"
#include "lib/stylesheet/layers.h"
#include "lib/stylesheet/polyfill.h"
#include "lib/stylesheet/selector.h"
#include "lib/stylesheet/selector_parts.h"
#include "lib/stylesheet/selector_rank.h"
#include "lib/stylesheet/sort.h"
#include "lib/stylesheet/style_rules.h"
#include "lib/stylesheet/writer.h"

using namespace korvo::stylesheet;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The first 0x01 byte splits the input for the functions that take two texts: x, 0x01, y gives a
  // = x and b = y. Without that byte a is the whole text and b is empty. Scans of one text still
  // get all of it, separator included.
  size_t cut = text.find('\x01');
  std::string_view a = text.substr(0, cut);
  std::string_view b = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);

  // An offset past the end fails as well, since substr throws there.
  for (size_t p : find_top_level(text, "var(")) check(text.substr(p, 4) == "var(");
  for (size_t i = 0; i < text.size(); ++i) {
    // Asked at every byte, not just at a backslash: the length must be at least 1, so a scan that
    // steps by it always advances, and must not pass the end.
    check(css_escape_length(text, i) >= 1 && i + css_escape_length(text, i) <= text.size());
    if (text[i] == '(' || text[i] == '[') {
      // An unclosed bracket may give no match; a match that is given must lie after the opening
      // one and inside the text.
      if (auto m = find_matching_bracket(text, i)) check(*m > i && *m < text.size());
    }
  }
  selector_is_plain(text);
  // Long selectors take the indexed bracket path; leading blanks change no rank.
  check(selector_rank(text) == selector_rank(std::string(300, ' ') + std::string(text)));
  at_rule_sort_key(text);
  selector_id_count(text);
  check(polyfill_specificity_suffix(text, 0).size() >= text.size());
  is_selector_text(text);
  css_string(text);

  // The guard and the writer's escapes agree: a text the guard lets through leaves
  // the writer with no "</style" anywhere, and the quick test misses nothing.
  std::string scratch;
  // The result is a view that may point into scratch, so scratch has to stay untouched while
  // escaped is read.
  const std::string_view escaped = escape_for_sheet(text, scratch);
  // This holds one way only: the quick test may say yes for a text that needs no change, but a
  // changed text it said no to is an error.
  check(escaped == text || may_need_sheet_escapes(text));
  if (css_text_fault(text) == CssTextFault::None) {
    // Seven is the length of </style; adding it to i rather than subtracting it from the size
    // keeps short texts from wrapping around.
    for (size_t i = 0; i + 7 <= escaped.size(); ++i) check(!starts_with_ascii_ci(escaped, i, "</style"));
  }
  // Nothing is promised for an empty text, a bare -- or invalid UTF-8, so these are left out.
  if (!text.empty() && text != "--" && korvo::is_valid_utf8(text)) {
    check(is_css_identifier_text(korvo::css_property_name(text)));
  }

  SelectorParts parts(text);
  size_t last = 0;
  while (auto part = next_selector_part(parts)) {
    // Parts must be non-empty, in order and without overlap; gaps between them are allowed. This
    // also proves that the loop ends, as each part moves forward.
    check(part->start >= last && part->end > part->start && part->end <= text.size());
    last = part->end;
  }
  // Walks the same text with and without the bracket index; both must give the same parts and run
  // out at the same step.
  BracketIndex index(text);
  SelectorParts indexed(text, &index);
  SelectorParts plain(text);
  while (true) {
    auto x = next_selector_part(indexed);
    auto y = next_selector_part(plain);
    check(x.has_value() == y.has_value());
    // The check above made both sides agree, so testing x alone also covers y.
    if (!x) break;
    check(x->start == y->start && x->end == y->end && x->argument == y->argument);
  }

  std::vector<std::string_view> items = split_selector_list(text);
  nest_selector(a, b);
  split_pseudo_element_suffix(text);
  scope_selector_list(a, b, true);
  scope_selector_list(a, b, false);
  ancestor_context_selector(items);
  strip_reference_selector(items, b);
  // Only lists of up to seven selectors are expanded, which bounds the work of one input.
  if (items.size() < 8) scoped_selector_variants(a, items);

  std::vector<std::string_view> required = {"reset", "base"};
  size_t previous_end = 0;
  for (const ByteRange& r : find_layer_order_statements(text, required)) {
    // Ranges may touch, as one can start where the last ended, but can't overlap, run backwards or
    // be empty.
    check(r.start >= previous_end && r.end > r.start && r.end <= text.size());
    previous_end = r.end;
  }
  remove_layer_order_statements(text, {});

  // Two nested levels, the first with two alternatives and the second with one, all made of raw
  // input text.
  std::vector<Condition> levels = {{{std::string(a)}, {std::string(b)}}, {{std::string(b)}}};
  RuleGroup root;
  for (const RuleScope& scope : expand_rule_scopes(RuleScope{"&", {}, true}, levels)) {
    std::vector<PendingDeclaration> d = {{"color", std::string(a), 0, 0, false}};
    insert_rule(root, scope, d);
  }
  // Sorting comes before merging, and both before writing; the two writers then get the same
  // finished tree.
  sort_rule_group(root);
  merge_rule_group(root);
  // The parity of the input size picks the writer's flag, so both settings are covered across
  // inputs.
  SheetWriter w = SheetWriter::native(size % 2 == 0);
  write_rule_group(w, root);
  check(std::move(w).finish().ok());
  SheetWriter r = SheetWriter::record(false);
  write_rule_group(r, root);
  check(std::move(r).into_ops().ok());

  ConditionTable table;
  table.set_condition("x", ConditionQuery::of_text(std::string(b)));
  // The table knows only x; the list mixes its underscored form with two arbitrary names, which
  // the ordering must accept even when they are unknown, empty or equal.
  std::vector<std::string_view> names = {a, "_x", b};
  condition_nesting_order(table, names);
  compare_rule_order(table, names, items);
  return 0;
}
