// The rules each atom of the utilities layer made in an earlier build of the
// same sheet, kept by the owner of a project so that an unchanged atom costs a
// copy of its rules instead of resolving its utility, selector and conditions
// again on every build.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
};

class UtilityRuleCache {
 public:
  // Starts a build; everything kept is dropped unless the build reads the same
  // configuration and dictionary as the last one. False when this build must
  // not use the cache at all: registered utility transforms give styles of
  // their own, which the cache does not follow.
  bool begin_build(const config::UserConfig& config, const TokenDictionaryRef& tokens,
                   const UtilityStyleMap* utility_styles);
  // Drops the atoms the build did not use.
  void end_build();

  // The atom's rules from an earlier build, marked as used; null when unknown.
  const std::vector<CachedRule>* find(const encoder::Atom& atom);
  const std::vector<CachedRule>& store(const encoder::Atom& atom, std::vector<CachedRule> rules);

  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::vector<CachedRule> rules;
    uint64_t build = 0;
  };
  struct AtomHash {
    size_t operator()(const encoder::Atom& atom) const { return static_cast<size_t>(atom.hash); }
  };
  std::optional<config::UserConfig> config_;
  TokenDictionaryRef tokens_;
  absl::node_hash_map<encoder::Atom, Entry, AtomHash> entries_;
  uint64_t build_ = 0;
  size_t used_ = 0;
};

// The rules of a group in an order that, inserted again, rebuilds the group.
std::vector<CachedRule> flatten_rule_group(const RuleGroup& group);
void insert_cached_rules(RuleGroup& root, const std::vector<CachedRule>& rules);

}  // namespace korvo::stylesheet
