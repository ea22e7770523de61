// The read-only context of the section writers: configuration, utility registry,
// token dictionary, the condition tables built from the configuration, the
// resolution of condition keys into selectors and at-rules, and the check that keeps
// texts from outside (values, selectors, names) from breaking the sheet open.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/container/node_hash_map.h"
#include "lib/config/user_config.h"
#include "lib/encoder/atom.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/text_map.h"
#include "lib/stylesheet/conditions.h"
#include "lib/stylesheet/selector_parts.h"
#include "lib/stylesheet/sheet_input.h"
#include "lib/stylesheet/style_rules.h"
#include "lib/tokens/dictionary.h"
#include "lib/utility/registry.h"

namespace korvo::stylesheet {

// What the stylesheet knows of the configured conditions.
ConditionTable condition_table(const config::UserConfig& config);

// A text from a source file or the configuration that would close (or open) a rule
// or a layer is left out with a warning; each text is reported once per sheet.
class TextGuard {
 public:
  bool accept(std::string_view text, std::string_view what);
  // A name written as an identifier, escaped where it must be: only a name that
  // no identifier can hold (empty, or malformed UTF-8) or that CSS reserves ("--")
  // is left out.
  bool accept_name(std::string_view name, std::string_view what);
  // A text that must already be one CSS identifier, such as a token variable.
  bool accept_identifier(std::string_view text, std::string_view what);
  // A text left out for a reason of its own, reported once.
  void report(std::string message, std::optional<std::string> file = std::nullopt);
  Diagnostics take() { return std::move(diagnostics_); }
  const Diagnostics& diagnostics() const { return diagnostics_; }
  // Every text left out so far, reported or not (a repeat is reported once),
  // and an answer remembered from such a refusal: what made one may not be
  // reused in a later sheet, which must report it again.
  uint64_t refusals() const { return refusals_; }
  void count_refusal() { ++refusals_; }

 private:
  void refuse(std::string_view text, std::string_view what, std::string_view why);

  Diagnostics diagnostics_;
  absl::flat_hash_set<std::string> reported_;
  uint64_t refusals_ = 0;
};

inline constexpr std::string_view kUnsafeCssText = "unsafe_css_text";

// What a utility atom's property, value and important flag make, whatever its
// conditions: atoms that differ only in those are most of a sheet.
// Only answers made without a refusal of the guard are kept, so a hit has no
// effect that the work it saves would have had.
class UtilityDeclarationMemo {
 public:
  struct Answer {
    // The atom's class name apart from its conditions; none when the value has no text.
    std::optional<std::string> class_fragment;
    std::vector<PendingDeclaration> declarations;
  };
  const Answer* find(const encoder::Atom& atom) const;
  const Answer& add(const encoder::Atom& atom, Answer answer);

 private:
  struct Key {
    std::string property;
    encoder::AtomValue value;
    bool important = false;
  };
  struct View {
    std::string_view property;
    const encoder::AtomValue& value;
    bool important;
  };
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(const Key& k) const { return hash(k.property, k.value, k.important); }
    size_t operator()(const View& v) const { return hash(v.property, v.value, v.important); }
    static size_t hash(std::string_view property, const encoder::AtomValue& value, bool important);
  };
  struct KeyEq {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
      return a.important == b.important && a.property == b.property && a.value == b.value;
    }
  };
  absl::flat_hash_map<Key, Answer, KeyHash, KeyEq> answers_;
};

struct WriterContext {
  WriterContext(const config::UserConfig& c, const utility::UtilityRegistry& r, const UtilityStyleMap* styles,
                const tokens::DesignTokenDictionary* t)
      : config(c), registry(r), utility_styles(styles), tokens(t) {}

  const config::UserConfig& config;
  const utility::UtilityRegistry& registry;
  const UtilityStyleMap* utility_styles = nullptr;  // may be empty or absent
  const tokens::DesignTokenDictionary* tokens = nullptr;
  ConditionTable conditions;
  std::vector<std::string> condition_order;  // "base", then breakpoints by size
  utility::ConditionSet condition_names;
  mutable TextGuard guard;
  // Kept for the context's lifetime; a fork starts with none.
  mutable UtilityDeclarationMemo utility_declarations;
  // The atom whose rules are being made, and where to find the file that uses it.
  mutable const encoder::Atom* origin_atom = nullptr;
  const AtomFileLookup* atom_file = nullptr;

  // The alternatives a condition key stands for, token references in them
  // expanded; none when the key is no condition (or would break the sheet).
  // Answers are cached per key for the context's lifetime.
  const Condition* resolve_condition(std::string_view key) const;

  // The same tables with a guard and caches of its own, for another thread.
  WriterContext fork() const;

 private:
  struct ResolvedCondition {
    std::optional<Condition> paths;
    bool refused = false;  // the guard left a part out
  };
  // Node-based: callers hold the answers of several keys at once, and a new key
  // must not move the earlier ones.
  mutable absl::node_hash_map<std::string, ResolvedCondition, TextHash, TextEq> condition_cache_;
};

WriterContext build_writer_context(const config::UserConfig& config, const utility::UtilityRegistry& registry,
                                   const UtilityStyleMap* utility_styles, const tokens::DesignTokenDictionary* tokens);

// The paths of one condition key without token expansion: a derived breakpoint or
// container query, a configured condition (block form included, "@breakpoint"
// references expanded), a theme condition, or a raw at-rule or "&" selector.
std::optional<Condition> condition_paths(const ConditionTable& conditions, std::string_view key);
Condition block_condition_paths(const ConditionQuery& block);
void expand_breakpoint_references(const ConditionTable& conditions, Condition& paths);

// Leaves out the scopes whose selector grows too long (see expand_shared_rule_scopes)
// and reports each, with the file of the origin atom when there is one.
std::vector<RuleScope> expand_reported_scopes(const WriterContext& context, std::vector<RuleScope> bases,
                                              std::span<const Condition* const> levels);
void report_long_selector(const WriterContext& context, std::string_view selector);

// Reports a condition key of an atom that resolves to nothing although it reads as a
// nested selector, since its rules are left out.
void report_unresolved_condition(const WriterContext& context, std::string_view key);

// The rule scopes of `seed` under the atom's conditions, resolved in order; empty
// when one of them is no condition (reported when it reads as a selector).
std::vector<RuleScope> apply_atom_conditions(const WriterContext& context, const RuleScope& seed,
                                             std::span<const std::string_view> conditions);
// The same for conditions already resolved.
std::vector<RuleScope> apply_conditions(const WriterContext& context, const RuleScope& seed,
                                        std::span<const Condition* const> conditions);

RuleScope seed_scope(std::string selector);

}  // namespace korvo::stylesheet
