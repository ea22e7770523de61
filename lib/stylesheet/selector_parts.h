// The selector tokenizer (commas, combinators, ids, pseudo parts, simple parts) and
// the selector joins used when nested rules are flattened into rule scopes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::stylesheet {

enum class SelectorPartKind : uint8_t { Comma, Combinator, Id, Pseudo, Simple };

// One part of a selector; texts are views into the selector that was scanned.
struct SelectorPart {
  SelectorPartKind kind = SelectorPartKind::Simple;
  size_t start = 0;
  size_t end = 0;
  // Pseudo parts only: "::" or a legacy single-colon pseudo-element, the name after
  // the colons, and the text between the parentheses that follow it.
  bool is_element = false;
  std::string_view name;
  std::optional<std::string_view> argument;
};

// The bracket matches of a whole selector found in one pass, so that walkers which
// tokenize nested arguments again (ranks, ID counts) never rescan them: without it
// every nesting level would scan to its closing bracket once more.
class BracketIndex {
 public:
  explicit BracketIndex(std::string_view root);
  // For the "(" or "[" at `pos` of `view` (a view into the root): the position of its
  // closing bracket within `view` or none; no answer when the root scan did not read
  // that bracket at the top level, and the caller has to scan itself.
  std::optional<std::optional<size_t>> lookup(std::string_view view, size_t pos) const;

 private:
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;
  static constexpr uint32_t kUnmatched = 0xFFFFFFFE;
  std::string_view root_;
  std::vector<uint32_t> match_;
};

// Tokenizer state over one selector text; allocates nothing.
struct SelectorParts {
  explicit SelectorParts(std::string_view t, const BracketIndex* b = nullptr) : text(t), brackets(b) {}
  std::string_view text;
  size_t pos = 0;
  bool after_separator = true;
  const BracketIndex* brackets = nullptr;  // optional, for views into an indexed selector
};

std::optional<SelectorPart> next_selector_part(SelectorParts& parts);
// Reads the Id, Pseudo or Simple part at the current position, which must hold
// neither white space nor a combinator, and moves past it.
SelectorPart scan_simple_selector(SelectorParts& parts);

// The context that a selector with a detached "&" (".dark &") puts around its
// parent: the first such selector of the sequence with its "&" references removed.
std::optional<std::string> ancestor_context_selector(std::span<const std::string_view> selectors);

// Every way of combining `scope` with each item: scope as ancestor, then (for a
// class, id, pseudo or attribute scope) on the same element, then as descendant.
std::vector<std::string> scoped_selector_variants(std::string_view scope, std::span<const std::string_view> items);

// The items with every whole occurrence of `reference` removed; an item equal to it,
// or empty after the removal, is left out.
std::vector<std::string> strip_reference_selector(std::span<const std::string_view> items, std::string_view reference);

// A resolved condition: its alternatives, each a list of parts applied in order (an
// at-rule, a selector with "&" for the current selector, or an ancestor selector).
using ConditionAlternative = std::vector<std::string>;
using Condition = std::vector<ConditionAlternative>;

// Where one flattened rule goes.
struct RuleScope {
  std::string selector;
  std::vector<std::string> at_rules;  // outermost first
  bool plain = true;                  // every selector it carried was plain

  bool operator==(const RuleScope&) const = default;
};

// The scopes of `base` under each nesting level in turn: the cartesian product of the
// levels' alternatives, earlier levels varying slowest. A scope whose selector grows
// past kMaxSelectorLength is left out, the start of that selector put in `too_long`.
std::vector<RuleScope> expand_rule_scopes(const RuleScope& base, std::span<const Condition> levels,
                                          std::vector<std::string>* too_long = nullptr);
// The same for levels held elsewhere (resolved conditions are shared, not copied),
// starting from several scopes: expanding the scopes of a shorter chain by the
// rest of it gives the scopes of the whole chain.
std::vector<RuleScope> expand_shared_rule_scopes(std::vector<RuleScope> bases, std::span<const Condition* const> levels,
                                                 std::vector<std::string>* too_long = nullptr);

}  // namespace korvo::stylesheet
