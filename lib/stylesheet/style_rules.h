// The rule tree of the stylesheet: style rules placed under nested at-rule groups,
// the merging of declarations inside one rule, and the sort, merge and print of a tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "lib/stylesheet/selector_parts.h"
#include "lib/stylesheet/writer.h"

namespace korvo::stylesheet {

struct StyleRule {
  std::string selector;
  std::vector<Declaration> declarations;
  bool plain = true;  // may share a selector list with an equal neighbour
  bool operator==(const StyleRule&) const = default;
};

struct RuleGroupChild;

// One block of the tree: its rules in insertion order, then its at-rule children in
// order of first insertion (found by hash, so the output never depends on hashing).
class RuleGroup {
 public:
  RuleGroup();
  ~RuleGroup();
  RuleGroup(RuleGroup&&) noexcept;
  RuleGroup& operator=(RuleGroup&&) noexcept;

  std::vector<StyleRule>& rules() { return rules_; }
  const std::vector<StyleRule>& rules() const { return rules_; }

  // The child under exactly this prelude, appended when there is none.
  RuleGroup& child(std::string_view prelude);
  const RuleGroup* find_child(std::string_view prelude) const;
  size_t child_count() const { return children_.size(); }
  std::string_view child_prelude(size_t i) const;
  RuleGroup& child_at(size_t i);
  const RuleGroup& child_at(size_t i) const;
  bool empty() const { return rules_.empty() && children_.empty(); }

  // Children in at-rule order (kind, then query bound, then text), recursively.
  friend void sort_rule_group(RuleGroup& group);

 private:
  void rebuild_index();

  std::vector<StyleRule> rules_;
  std::vector<std::unique_ptr<RuleGroupChild>> children_;
  absl::flat_hash_map<std::string_view, uint32_t> index_;
};

struct RuleGroupChild {
  std::string prelude;
  RuleGroup group;
};

// A declaration while its rule is built: (order, sub_order) ranks declarations of one
// property, the later pair winning at equal importance.
struct PendingDeclaration {
  std::string property;
  std::string value;
  uint64_t order = 0;
  uint64_t sub_order = 0;
  bool important = false;
};

// A rule of `selector` holding the declarations.
StyleRule make_style_rule(std::string selector, bool plain, std::span<const PendingDeclaration> declarations);

// Appends one rule under the scope's at-rules; returns the scope's plain flag.
bool insert_rule(RuleGroup& root, const RuleScope& scope, std::span<const PendingDeclaration> declarations);

// Merges a batch run by run (consecutive declarations of one property form a run):
// a run replaces the property's declarations in place when it wins, else is dropped.
void merge_declarations(std::vector<PendingDeclaration>& list, std::span<const PendingDeclaration> batch);
void merge_declaration_run(std::vector<PendingDeclaration>& list, std::span<const PendingDeclaration> run);

// The CSS text of a number value: "px" appended unless the text is "0", the property
// is custom or its hyphenated name is unitless (z-index, line-height, opacity...).
std::string css_number_value(std::string_view property, std::string_view number_text);

// Adjacent plain rules with equal declarations become one rule with a selector list.
void merge_rule_group(RuleGroup& group);
void sort_rule_group(RuleGroup& group);
void write_rule_group(SheetWriter& writer, const RuleGroup& group);

}  // namespace korvo::stylesheet
