#include "lib/stylesheet/rule_cache.h"

#include <utility>

namespace korvo::stylesheet {
namespace {

void flatten_into(const RuleGroup& group, std::vector<std::string>& at_rules, std::vector<CachedRule>& out) {
  for (const StyleRule& rule : group.rules()) out.push_back(CachedRule{at_rules, rule});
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
  ++build_;
  used_ = 0;
  return true;
}

void UtilityRuleCache::end_build() {
  if (used_ == entries_.size()) return;
  std::erase_if(order_, [&](const Placed& placed) { return placed.second->build != build_; });
  absl::erase_if(entries_, [&](const auto& entry) { return entry.second.build != build_; });
}

UtilityRuleCache::Placed UtilityRuleCache::enter(const encoder::Atom& atom, bool& fresh) {
  auto [it, inserted] = entries_.try_emplace(atom);
  fresh = inserted;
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

void insert_cached_rules(RuleGroup& root, const std::vector<CachedRule>& rules) {
  for (const CachedRule& cached : rules) {
    RuleGroup* node = &root;
    for (const std::string& at_rule : cached.at_rules) node = &node->child(at_rule);
    node->rules().push_back(cached.rule);
  }
}

}  // namespace korvo::stylesheet
