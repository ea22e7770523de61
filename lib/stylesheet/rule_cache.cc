/*
 * Keeps finished rules per atom between builds and writes a layer from pointers to them. A build
 * starts with begin_build, takes its entries through enter, and closes with end_build, which frees
 * what was not entered; a build counter stamped on each entry tells the two apart. CachedRuleTree
 * arranges the rules by their at-rules and writes them, reusing text printed earlier at the same
 * depth. The tree and the kept order hold pointers and views into the entries, so those must stay
 * in place until the tree is written.
 */
#include "lib/stylesheet/rule_cache.h"

#include <algorithm>
#include <utility>

#include "lib/shared/content_hash.h"
#include "lib/stylesheet/sort.h"

namespace korvo::stylesheet {
namespace {

// Depends on the order of the declarations. Equal hashes don't prove equal lists, so write_node
// still compares the declarations themselves.
uint64_t declarations_hash(const std::vector<Declaration>& declarations) {
  StableHasher h;
  for (const Declaration& d : declarations) {
    h.add_text(d.property);
    h.add_text(d.value);
    h.add(d.important ? 1 : 0);
  }
  return h.finish();
}

// `at_rules` is one shared stack of the preludes above the current group. Each rule copies it, and
// the pop after each child restores it for the next.
void flatten_into(const RuleGroup& group, std::vector<std::string>& at_rules, std::vector<CachedRule>& out) {
  for (const StyleRule& rule : group.rules()) {
    CachedRule& cached = out.emplace_back();
    cached.at_rules = at_rules;
    cached.rule = rule;
    cached.declarations_hash = declarations_hash(rule.declarations);
  }
  for (size_t i = 0; i < group.child_count(); ++i) {
    at_rules.emplace_back(group.child_prelude(i));
    flatten_into(group.child_at(i), at_rules, out);
    at_rules.pop_back();
  }
}

}  // namespace

void UtilityRuleCache::clear() {
  order_.clear();
  entries_.clear();
}

bool UtilityRuleCache::begin_build(const config::UserConfig& config, const TokenDictionaryRef& tokens,
                                   const UtilityStyleMap* utility_styles) {
  if (utility_styles != nullptr && !utility_styles->empty()) {
    // The configuration is forgotten too, so a later build without utility styles can't match it
    // and starts from an empty cache.
    clear();
    config_.reset();
    tokens_.reset();
    return false;
  }
  if (!config_ || tokens_ != tokens || !(*config_ == config)) {
    clear();
    config_ = config;
    tokens_ = tokens;
  }
  // Raising the counter makes each kept entry count as unused without visiting it. The first build
  // is 1, so a new entry's 0 never passes for current.
  ++build_;
  used_ = 0;
  return true;
}

void UtilityRuleCache::end_build() {
  if (used_ == entries_.size()) return;
  // The order goes first because its test reads through pointers into the entries that the next
  // line frees.
  std::erase_if(order_, [&](const Placed& placed) { return placed.second->build != build_; });
  absl::erase_if(entries_, [&](const auto& entry) { return entry.second.build != build_; });
}

UtilityRuleCache::Placed UtilityRuleCache::enter(const encoder::Atom& atom, bool& fresh) {
  auto [it, inserted] = entries_.try_emplace(atom);
  fresh = inserted;
  // Counts an atom once per build however often it is entered; end_build compares that count with
  // the number of entries. The returned pointers survive later insertions because the node map
  // never moves its elements.
  if (it->second.build != build_) {
    it->second.build = build_;
    ++used_;
  }
  return {&it->first, &it->second};
}

std::vector<CachedRule> flatten_rule_group(const RuleGroup& group) {
  std::vector<CachedRule> out;
  std::vector<std::string> at_rules;
  flatten_into(group, at_rules, out);
  return out;
}

CachedRule single_cached_rule(RuleScope scope, std::span<const PendingDeclaration> declarations) {
  CachedRule cached;
  cached.at_rules = std::move(scope.at_rules);
  cached.rule = make_style_rule(std::move(scope.selector), scope.plain, declarations);
  cached.declarations_hash = declarations_hash(cached.rule.declarations);
  return cached;
}

void insert_cached_rules(RuleGroup& root, const std::vector<CachedRule>& rules) {
  for (const CachedRule& cached : rules) {
    RuleGroup* node = &root;
    for (const std::string& at_rule : cached.at_rules) node = &node->child(at_rule);
    node->rules().push_back(cached.rule);
  }
}

// The text includes the indentation of its depth, so a rule that moves deeper or changes its
// minify setting has to be printed again.
void CachedRule::print_at(uint64_t depth, bool minify) {
  if (has_text && text_depth == depth && text_minify == minify) return;
  text = SheetWriter::rule_text_at(depth, minify, rule.selector, rule.declarations, head_size);
  text_depth = depth;
  text_minify = minify;
  has_text = true;
}

void CachedRuleTree::clear() {
  used_ = 0;
  index_.clear();
  // A reset slot has UINT32_MAX as its parent, which matches no node; a stale one would send rules
  // to a node of the last build.
  for (Recent& recent : recent_) recent = Recent{};
}

// `prelude` is kept as a view in both the index and the node, so the string behind it must outlive
// the tree's contents.
uint32_t CachedRuleTree::child(uint32_t parent, std::string_view prelude) {
  auto [it, inserted] = index_.try_emplace(ChildKey{parent, prelude}, 0);
  if (!inserted) return it->second;
  const uint32_t at = static_cast<uint32_t>(used_++);
  // Slots left by an earlier build are reused with their capacity. The reference is taken after
  // this line because growing `nodes_` may move the nodes.
  if (at == nodes_.size()) nodes_.emplace_back();
  Node& node = nodes_[at];
  node.prelude = prelude;
  node.rules.clear();
  node.children.clear();
  nodes_[parent].children.push_back(at);
  it->second = at;
  return at;
}

void CachedRuleTree::insert(std::vector<CachedRule>& rules) {
  if (used_ == 0) {
    if (nodes_.empty()) nodes_.emplace_back();
    nodes_[0].rules.clear();
    nodes_[0].children.clear();
    used_ = 1;
  }
  for (CachedRule& cached : rules) {
    uint32_t at = 0;
    for (size_t depth = 0; depth < cached.at_rules.size(); ++depth) {
      const std::string& at_rule = cached.at_rules[depth];
      // Rules of one at-rule come in runs: the last one looked up at this depth is the likely answer.
      if (depth < std::size(recent_)) {
        Recent& recent = recent_[depth];
        // The parent is compared as well, so a change of an outer at-rule also misses at the inner
        // depths: "@supports" under node 1 is not taken for "@supports" under node 2.
        if (recent.parent != at || recent.prelude != at_rule) recent = Recent{at, child(at, at_rule), at_rule};
        at = recent.child;
      } else {
        at = child(at, at_rule);
      }
    }
    nodes_[at].rules.push_back(&cached);
  }
}

void CachedRuleTree::write(SheetWriter& writer) {
  if (!empty()) write_node(writer, 0);
}

void CachedRuleTree::write_node(SheetWriter& writer, uint32_t at) {
  const bool native = writer.mode() == WriterMode::Native;
  const std::vector<CachedRule*>& rules = nodes_[at].rules;
  for (size_t first = 0; first < rules.size();) {
    CachedRule& cached = *rules[first];
    const StyleRule& head = cached.rule;
    size_t end = first + 1;
    // Plain neighbours with equal declarations share one rule: .a and .b, both "color: red", are
    // written as ".a, .b" with one body. A rule that isn't plain stands alone, because one
    // selector the browser rejects would void the whole list.
    if (head.plain) {
      for (; end < rules.size(); ++end) {
        const CachedRule& next = *rules[end];
        if (next.declarations_hash != cached.declarations_hash || !next.rule.plain ||
            next.rule.declarations != head.declarations) {
          break;
        }
      }
    }
    std::string_view selector = head.selector;
    if (end - first > 1) {
      selectors_.clear();
      for (size_t i = first; i < end; ++i) {
        if (i > first) selectors_ += ", ";
        selectors_ += rules[i]->rule.selector;
      }
      selector = selectors_;
    }
    if (native) {
      cached.print_at(writer.depth(), writer.minify());
      if (end - first == 1) {
        writer.write_raw(cached.text);
      } else {
        // `head_size` is where the text after the selector starts, so the printed body of the
        // first rule serves the joined selector list.
        writer.write_rule_body(selector, std::string_view(cached.text).substr(cached.head_size));
      }
    } else {
      writer.write_rule(selector, head.declarations);
    }
    first = end;
  }
  std::vector<uint32_t>& children = nodes_[at].children;
  if (children.size() > 1) {
    std::vector<std::pair<AtRuleKey, uint32_t>> keyed;
    keyed.reserve(children.size());
    for (const uint32_t child : children) keyed.emplace_back(at_rule_sort_key(nodes_[child].prelude), child);
    // At-rules whose keys compare equal keep the order in which they were first inserted.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return compare_at_rule_keys(a.first, b.first) < 0; });
    for (size_t i = 0; i < keyed.size(); ++i) children[i] = keyed[i].second;
  }
  for (const uint32_t child : children) {
    writer.open_at_rule(nodes_[child].prelude);
    write_node(writer, child);
    writer.close_at_rule();
  }
}

}  // namespace korvo::stylesheet
