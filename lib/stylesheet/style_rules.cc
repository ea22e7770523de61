/*
 * Builds the tree of at-rule groups that holds a stylesheet's rules and writes it out. Rules are
 * inserted under the path of their at-rules, after which the tree can be sorted by at-rule order
 * and neighbouring rules with equal declarations joined. Sorting and merging both change the tree
 * in place and visit every nested group. Declarations that compete for one property are settled
 * beforehand, while they still carry their order numbers.
 */
#include "lib/stylesheet/style_rules.h"

#include <algorithm>
#include <tuple>

#include "lib/shared/text.h"
#include "lib/stylesheet/sort.h"

namespace korvo::stylesheet {
namespace {

// Sorted bytewise for binary search.
constexpr std::string_view kUnitlessProperties[] = {
    "-ms-grid-column",
    "-ms-grid-column-span",
    "-ms-grid-row",
    "-ms-grid-row-span",
    "-webkit-line-clamp",
    "animation-iteration-count",
    "aspect-ratio",
    "border-image-outset",
    "border-image-slice",
    "border-image-width",
    "box-flex",
    "box-flex-group",
    "box-ordinal-group",
    "column-count",
    "columns",
    "fill-opacity",
    "flex",
    "flex-grow",
    "flex-negative",
    "flex-order",
    "flex-positive",
    "flex-shrink",
    "flood-opacity",
    "font-weight",
    "grid-column",
    "grid-column-end",
    "grid-column-span",
    "grid-column-start",
    "grid-row",
    "grid-row-end",
    "grid-row-span",
    "grid-row-start",
    "line-clamp",
    "line-height",
    "opacity",
    "order",
    "orphans",
    "scale",
    "stop-opacity",
    "stroke-dasharray",
    "stroke-dashoffset",
    "stroke-miterlimit",
    "stroke-opacity",
    "stroke-width",
    "tab-size",
    "widows",
    "z-index",
    "zoom",
};

}  // namespace

// Adds "px" unless the property takes plain numbers: "12" for `width` becomes "12px", while "3"
// for `z-index` stays "3". Zero is recognised by its text, so only "0" itself is left bare, and
// custom properties are passed through because their use is not known here.
std::string css_number_value(std::string_view property, std::string_view number_text) {
  std::string out(number_text);
  if (number_text == "0" || property.starts_with("--")) return out;
  std::string hyphenated = hyphenate_property(property);
  if (std::binary_search(std::begin(kUnitlessProperties), std::end(kUnitlessProperties),
                         std::string_view(hyphenated))) {
    return out;
  }
  out += "px";
  return out;
}

// A group owns its children through unique_ptr, and each child in turn contains a group. The
// special members are defaulted here, where both types are complete, as destroying the pointers
// requires.
RuleGroup::RuleGroup() = default;
RuleGroup::~RuleGroup() = default;
RuleGroup::RuleGroup(RuleGroup&&) noexcept = default;
RuleGroup& RuleGroup::operator=(RuleGroup&&) noexcept = default;

// Finds the child or appends a new one, so each prelude occurs once per group. Children live on
// the heap, which keeps a returned reference valid when later calls make `children_` grow.
RuleGroup& RuleGroup::child(std::string_view prelude) {
  auto it = index_.find(prelude);
  if (it != index_.end()) return children_[it->second]->group;
  children_.push_back(std::make_unique<RuleGroupChild>());
  RuleGroupChild& c = *children_.back();
  c.prelude = std::string(prelude);
  // The index entry is made from the child's own copy of the prelude and so does not depend on the
  // caller's text.
  index_.emplace(c.prelude, static_cast<uint32_t>(children_.size() - 1));
  return c.group;
}

const RuleGroup* RuleGroup::find_child(std::string_view prelude) const {
  auto it = index_.find(prelude);
  return it == index_.end() ? nullptr : &children_[it->second]->group;
}

std::string_view RuleGroup::child_prelude(size_t i) const { return children_[i]->prelude; }
RuleGroup& RuleGroup::child_at(size_t i) { return children_[i]->group; }
const RuleGroup& RuleGroup::child_at(size_t i) const { return children_[i]->group; }

// `index_` stores positions in `children_`, so it must be rebuilt after any reordering; otherwise
// child() and find_child() would return the wrong group.
void RuleGroup::rebuild_index() {
  index_.clear();
  for (size_t i = 0; i < children_.size(); ++i) {
    index_.emplace(children_[i]->prelude, static_cast<uint32_t>(i));
  }
}

// The order numbers of the pending declarations are not carried over, so any merging that relies
// on them has to happen first.
StyleRule make_style_rule(std::string selector, bool plain, std::span<const PendingDeclaration> declarations) {
  StyleRule rule;
  rule.selector = std::move(selector);
  rule.plain = plain;
  rule.declarations.reserve(declarations.size());
  for (const PendingDeclaration& d : declarations) {
    rule.declarations.push_back(Declaration{d.property, d.value, d.important});
  }
  return rule;
}

// Walks from the outermost at-rule inwards and creates the groups that are missing. The rule is
// appended even if its selector is already there, and the result only passes on whether the scope
// is plain.
bool insert_rule(RuleGroup& root, const RuleScope& scope, std::span<const PendingDeclaration> declarations) {
  RuleGroup* node = &root;
  for (const std::string& at_rule : scope.at_rules) node = &node->child(at_rule);
  node->rules().push_back(make_style_rule(scope.selector, scope.plain, declarations));
  return scope.plain;
}

// Expects a run in which all declarations share one property, and replaces or keeps that property
// as a whole, so fallback values stay together. Importance is compared first: an important held
// declaration beats a later normal one. Otherwise the order pair decides, and a tie goes to the
// run: (3, 0) replaces a held (3, 0).
void merge_declaration_run(std::vector<PendingDeclaration>& list, std::span<const PendingDeclaration> run) {
  if (run.empty()) return;
  const std::string& property = run.front().property;
  auto first =
      std::find_if(list.begin(), list.end(), [&](const PendingDeclaration& d) { return d.property == property; });
  if (first == list.end()) {
    list.insert(list.end(), run.begin(), run.end());
    return;
  }
  const PendingDeclaration& held = *first;
  bool wins = std::any_of(run.begin(), run.end(), [&](const PendingDeclaration& d) {
    if (d.important != held.important) return d.important;
    return std::tie(d.order, d.sub_order) >= std::tie(held.order, held.sub_order);
  });
  if (!wins) return;
  size_t at = static_cast<size_t>(first - list.begin());
  // The copy is taken before `list` changes, so the run may even view `list` itself. `at` survives
  // the erase because nothing in front of the first match is removed.
  std::vector<PendingDeclaration> copy(run.begin(), run.end());
  std::erase_if(list, [&](const PendingDeclaration& d) { return d.property == copy.front().property; });
  list.insert(list.begin() + static_cast<ptrdiff_t>(at), std::make_move_iterator(copy.begin()),
              std::make_move_iterator(copy.end()));
}

// Only adjacent declarations form a run. In the batch color, margin, color the second color is a
// run of its own and competes with the first, which is already in the list.
void merge_declarations(std::vector<PendingDeclaration>& list, std::span<const PendingDeclaration> batch) {
  size_t start = 0;
  while (start < batch.size()) {
    size_t end = start + 1;
    while (end < batch.size() && batch[end].property == batch[start].property) ++end;
    merge_declaration_run(list, batch.subspan(start, end - start));
    start = end;
  }
}

void sort_rule_group(RuleGroup& group) {
  if (group.children_.size() > 1) {
    std::vector<std::pair<AtRuleKey, std::unique_ptr<RuleGroupChild>>> keyed;
    keyed.reserve(group.children_.size());
    for (auto& child : group.children_) {
      AtRuleKey key = at_rule_sort_key(child->prelude);
      keyed.emplace_back(key, std::move(child));
    }
    // The sort is stable, so groups whose keys tie keep the order in which they were inserted.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return compare_at_rule_keys(a.first, b.first) < 0; });
    for (size_t i = 0; i < keyed.size(); ++i) group.children_[i] = std::move(keyed[i].second);
    group.rebuild_index();
  }
  for (auto& child : group.children_) sort_rule_group(child->group);
}

void merge_rule_group(RuleGroup& group) {
  std::vector<StyleRule>& rules = group.rules();
  if (rules.size() > 1) {
    std::vector<StyleRule> merged;
    merged.reserve(rules.size());
    for (StyleRule& rule : rules) {
      if (!merged.empty()) {
        StyleRule& last = merged.back();
        // Only neighbours are joined: `.a` and `.b` with equal declarations become `.a, .b`, but
        // not when another rule stands between them, since moving a rule across it could change
        // which one wins. A rule that is not plain is never joined.
        if (last.plain && rule.plain && last.declarations == rule.declarations) {
          last.selector += ", ";
          last.selector += rule.selector;
          continue;
        }
      }
      merged.push_back(std::move(rule));
    }
    rules = std::move(merged);
  }
  for (size_t i = 0; i < group.child_count(); ++i) merge_rule_group(group.child_at(i));
}

// A group's own rules come before its nested at-rules, so at equal specificity and importance the
// nested ones take effect over them.
void write_rule_group(SheetWriter& writer, const RuleGroup& group) {
  for (const StyleRule& rule : group.rules()) writer.write_rule(rule.selector, rule.declarations);
  for (size_t i = 0; i < group.child_count(); ++i) {
    writer.open_at_rule(group.child_prelude(i));
    write_rule_group(writer, group.child_at(i));
    writer.close_at_rule();
  }
}

}  // namespace korvo::stylesheet
