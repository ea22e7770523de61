// Rules from atoms and style objects: utility resolution with the transform styles
// laid over it, compositions and nested utility styles expanded into atoms, atoms
// grouped into rules without breaking the cascade, the class selectors of atoms and
// recipe classes, the utilities layer's rule group and the expansion of style
// objects (global CSS, keyframe stops, view transitions) into rules.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/encoder/atom.h"
#include "lib/literal/literal_value.h"
#include "lib/shared/json.h"
#include "lib/stylesheet/context.h"
#include "lib/stylesheet/sort.h"
#include "lib/stylesheet/style_rules.h"
#include "lib/utility/resolution.h"

namespace korvo::stylesheet {

struct RuleRecord {
  RuleScope target;
  std::vector<PendingDeclaration> declarations;
};

// The atom as the ordering keys read it; views into the atom.
SortAtom sort_atom(const encoder::OrderedAtom& atom);
SortAtom sort_atom(const encoder::Atom& atom);

utility::UtilityResolution resolve_atom_utility(const WriterContext& context, std::string_view property,
                                                std::string_view value_text, const encoder::AtomValue& value);

std::vector<encoder::OrderedAtom> encode_style_atoms(const WriterContext& context, const literal::LiteralValue& styles);
// None unless the property is a composition key; empty when it resolves to nothing.
std::optional<std::vector<encoder::OrderedAtom>> composition_atoms(const WriterContext& context,
                                                                   std::string_view property,
                                                                   const encoder::AtomValue& value);
// None unless the utility resolves to a declaration list holding a nested value.
std::optional<std::vector<encoder::OrderedAtom>> transform_atoms(const WriterContext& context,
                                                                 std::string_view property,
                                                                 const encoder::AtomValue& value);
// Composition and transform atoms replaced by what they stand for, numbered anew.
std::vector<encoder::OrderedAtom> expand_atoms(const WriterContext& context,
                                               std::span<const encoder::OrderedAtom> atoms);

std::optional<std::vector<PendingDeclaration>> property_declarations(const WriterContext& context,
                                                                     std::string_view property,
                                                                     const encoder::AtomValue& value, bool important);

// Rules of `atoms` under every target. A declaration joins an earlier rule of its
// target only when no rule of another atom stands between them.
std::vector<RuleRecord> group_atom_rules(const WriterContext& context, std::span<const RuleScope> targets,
                                         std::span<const encoder::OrderedAtom> atoms, bool important);
void atom_rules(const WriterContext& context, RuleGroup& group, std::span<const encoder::OrderedAtom> atoms,
                std::span<const RuleScope> targets, bool important);

std::optional<std::vector<PendingDeclaration>> value_declarations(const WriterContext& context,
                                                                  std::string_view property, const Json& value);
using ConditionalBlocks = std::vector<std::pair<const Condition*, std::vector<PendingDeclaration>>>;
// A property value keyed by "base" and conditions; false (nothing changed) when a
// key is neither.
bool conditional_value_declarations(const WriterContext& context, std::string_view property, const Json& value,
                                    std::vector<PendingDeclaration>& declarations, ConditionalBlocks& blocks);

// ".name" of a recipe class: its conditions in front as an atom's, prefix and
// hash as configured.
std::string class_selector(const WriterContext& context, std::string_view fragment,
                           std::span<const std::string> conditions);
std::vector<RuleScope> class_rule_targets(const WriterContext& context, std::string_view fragment,
                                          std::span<const std::string> conditions);
// The selector of an atom's class, named as the source transform names it.
std::optional<std::string> atom_class_selector(const WriterContext& context, const encoder::Atom& atom);

struct CachedUtility;
class CachedRuleTree;
struct UtilityAtomEntry {
  const encoder::Atom* atom = nullptr;
  std::span<const std::string_view> rule_order;  // the conditions in nesting order
  // What an earlier build kept of the atom: its rules cost a copy when they
  // may be reused, and are kept for the next build otherwise.
  CachedUtility* cached = nullptr;
};
RuleGroup utility_rules(const WriterContext& context, std::span<const UtilityAtomEntry> entries);
// The same rules as pointers into the cache, in place of the tree's last
// ones; every entry has its cache entry. Rules the cache lacks are made on up
// to `threads` threads, with the same result as on one.
// Where a native writer will print the tree: rules made on other threads are
// printed there ahead, and printed again if the writer stands elsewhere.
struct RuleTextPlace {
  uint64_t depth = 0;  // of the tree's root
  bool minify = false;
};
void utility_rule_tree(const WriterContext& context, std::span<const UtilityAtomEntry> entries, CachedRuleTree& tree,
                       size_t threads, std::optional<RuleTextPlace> place);

// Appends the rules of a style object placed at `selector` under `chain` (left as
// it was given).
void expand_style_rules(const WriterContext& context, RuleGroup& group, std::string_view selector, const Json& style,
                        std::vector<const Condition*>& chain);

// Sort, merge and write a group that has anything in it.
void write_group(SheetWriter& writer, RuleGroup& group);

}  // namespace korvo::stylesheet
