// The rules and the place in the utilities layer of each atom of an earlier
// build of the same sheet, kept by the owner of a project so that an unchanged
// atom costs a copy of its rules instead of resolving its utility, selector and
// conditions again, and only new atoms are sorted into the layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/node_hash_map.h"
#include "lib/config/user_config.h"
#include "lib/encoder/atom.h"
#include "lib/stylesheet/sheet_input.h"
#include "lib/stylesheet/style_rules.h"

namespace korvo::stylesheet {

// One rule as an atom inserted it: the at-rules it sits under, outermost first.
struct CachedRule {
  std::vector<std::string> at_rules;
  StyleRule rule;
  // Of the declarations, so that unequal neighbours are told apart without reading them.
  uint64_t declarations_hash = 0;
  // The rule as printed (SheetWriter::rule_text_at) at `text_depth` with
  // `text_minify`, made the first time a build writes it there.
  std::string text;
  size_t head_size = 0;
  uint64_t text_depth = 0;
  bool text_minify = false;
  bool has_text = false;

  // Prints the rule at `depth` with `minify` unless `text` holds it so already.
  void print_at(uint64_t depth, bool minify);
};

// One build's utilities layer as pointers into the cache's rules, in the shape
// a RuleGroup would take: the build copies and frees no rule, and writes it as
// write_group would, its at-rule children sorted and equal plain neighbours
// merged into one selector list.
class CachedRuleTree {
 public:
  // Forgets the last build's rules, keeping the room they took.
  void clear();
  void insert(std::vector<CachedRule>& rules);
  bool empty() const { return used_ == 0 || (nodes_[0].rules.empty() && nodes_[0].children.empty()); }
  void write(SheetWriter& writer);

 private:
  struct Node {
    std::string_view prelude;
    std::vector<CachedRule*> rules;
    std::vector<uint32_t> children;  // in order of first insertion until written
  };
  struct ChildKey {
    uint32_t parent = 0;
    std::string_view prelude;
    bool operator==(const ChildKey&) const = default;
    template <typename H>
    friend H AbslHashValue(H h, const ChildKey& key) {
      return H::combine(std::move(h), key.parent, key.prelude);
    }
  };
  uint32_t child(uint32_t parent, std::string_view prelude);
  void write_node(SheetWriter& writer, uint32_t at);

  struct Recent {
    uint32_t parent = UINT32_MAX;
    uint32_t child = 0;
    std::string_view prelude;
  };

  std::vector<Node> nodes_;
  size_t used_ = 0;
  Recent recent_[4];
  absl::flat_hash_map<ChildKey, uint32_t> index_;
  std::string selectors_;
};

struct CachedUtility {
  std::vector<CachedRule> rules;
  // False while `rules` may not be replayed: the guard left a text out, which
  // every sheet must report again.
  bool reusable = false;
  // The utility's own layer, once looked up.
  std::optional<std::optional<std::string>> layer;
  uint64_t build = 0;
};

class UtilityRuleCache {
 public:
  using Placed = std::pair<const encoder::Atom*, CachedUtility*>;

  UtilityRuleCache() = default;
  // A copy starts empty: the kept order points into its source's entries.
  UtilityRuleCache(const UtilityRuleCache&) {}
  UtilityRuleCache& operator=(const UtilityRuleCache& other) {
    if (this != &other) *this = UtilityRuleCache();
    return *this;
  }
  UtilityRuleCache(UtilityRuleCache&&) noexcept = default;
  UtilityRuleCache& operator=(UtilityRuleCache&&) noexcept = default;

  // Starts a build; everything kept is dropped unless the build reads the same
  // configuration and dictionary as the last one. False when this build must
  // not use the cache at all: registered utility transforms give styles of
  // their own, which the cache does not follow.
  bool begin_build(const config::UserConfig& config, const TokenDictionaryRef& tokens,
                   const UtilityStyleMap* utility_styles);
  // Drops the atoms the build did not use.
  void end_build();

  // The atom's entry for this build (its key a stable copy of the atom); `fresh`
  // when the cache did not know it.
  Placed enter(const encoder::Atom& atom, bool& fresh);
  bool used_now(const CachedUtility& entry) const { return entry.build == build_; }

  // The utilities layer's order of the last build; this build's replaces it.
  const std::vector<Placed>& order() const { return order_; }
  void set_order(std::vector<Placed> order) { order_ = std::move(order); }

  // The tree this build's utilities layer is written from.
  CachedRuleTree& tree() { return tree_; }

 private:
  struct AtomHash {
    size_t operator()(const encoder::Atom& atom) const { return static_cast<size_t>(atom.hash); }
  };
  void clear();

  std::optional<config::UserConfig> config_;
  TokenDictionaryRef tokens_;
  absl::node_hash_map<encoder::Atom, CachedUtility, AtomHash> entries_;
  std::vector<Placed> order_;
  CachedRuleTree tree_;
  uint64_t build_ = 0;
  size_t used_ = 0;
};

// The rules of a group in an order that, inserted again, rebuilds the group.
std::vector<CachedRule> flatten_rule_group(const RuleGroup& group);
void insert_cached_rules(RuleGroup& root, const std::vector<CachedRule>& rules);
// What flatten_rule_group gives for a group holding only this rule.
CachedRule single_cached_rule(RuleScope scope, std::span<const PendingDeclaration> declarations);

}  // namespace korvo::stylesheet
