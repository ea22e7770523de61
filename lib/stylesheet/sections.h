// The section writers of the sheet: the preflight reset, the global base layer, the
// token variable rules of the tokens layer and of theme files, the recipe layers,
// keyframes and view transitions.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/shared/json.h"
#include "lib/stylesheet/context.h"
#include "lib/stylesheet/rules.h"
#include "lib/stylesheet/sheet_input.h"
#include "lib/stylesheet/usage.h"
#include "lib/stylesheet/writer.h"

namespace korvo::stylesheet {

inline constexpr std::string_view kDefaultVarRoot = ":where(:root, :host)";

// The 33 reset rules, optionally scoped under a selector (as ancestor, or on the
// element itself at element level).
void write_preflight(SheetWriter& writer, std::optional<std::string_view> scope, bool element_level);

// The body of the base layer: the marker rule, globalCss, globalVars with their
// @property registrations, globalFontface and the position-try rules.
void write_global_base(const WriterContext& context, const SheetUsage* usage,
                       std::span<const PositionTryEntry> position_try, SheetWriter& writer);

// The entries of a JSON object as declarations; a firstThatWorks value gives one
// declaration per argument, the first argument last.
void write_object_declarations(const WriterContext& context, SheetWriter& writer, const Json& object);

// The root selector of the token variables: cssVarRoot, else ":where(:root, :host)".
std::string_view variable_root(const WriterContext& context);

// Token variables grouped by their condition text, in order of first appearance.
struct VariableDeclaration {
  std::string_view name;
  std::string_view value;
};
struct TokenConditionGroup {
  std::string_view condition;
  std::vector<VariableDeclaration> declarations;
};
struct TokenVariableGroup {
  std::optional<std::string> selector;  // a theme selector; else the root
  std::vector<const Condition*> conditions;
  std::vector<VariableDeclaration> declarations;
};
struct TokenVariableSet {
  std::vector<VariableDeclaration> base;
  std::vector<TokenVariableGroup> groups;
};

// The conditions of a ":"-separated condition text, "base" and theme segments
// skipped; none when a segment is empty or no condition.
std::optional<std::vector<const Condition*>> resolve_condition_path(const WriterContext& context,
                                                                    std::string_view path);
// One block per group that resolves: theme conditions become the theme's selector.
std::vector<TokenVariableGroup> token_condition_blocks(const WriterContext& context,
                                                       std::span<const TokenConditionGroup> groups);
void write_token_variable_rules(SheetWriter& writer, const TokenVariableSet& set, std::string_view root);

// A token variable's name: the text between "var(" and ")" of its reference.
std::optional<std::string_view> token_declaration_name(const tokens::DesignToken& token);

void write_recipe_rules(const WriterContext& context, SheetWriter& writer, std::string_view layer_name,
                        std::span<const EncodedRecipeGroup* const> base,
                        std::span<const EncodedRecipeGroup* const> variants,
                        std::span<const EncodedRecipeGroup* const> compounds);

void write_keyframes(const WriterContext& context, SheetWriter& writer, const KeyframeDefinitions& definitions,
                     const TextSet* filter);

// The utilities layer's body: view transitions, then the utilities without a layer,
// then one nested layer block per utility layer in order of first appearance.
struct UtilitiesTail {
  std::vector<std::pair<std::string, RuleGroup>> layer_groups;
  bool has_view_transitions = false;
  std::span<const ViewTransitionEntry> view_transitions;
  RuleGroup main_group;
  // In place of `main_group` when a rule cache made the layer.
  CachedRuleTree* main_tree = nullptr;
};
void write_view_transitions(const WriterContext& context, UtilitiesTail& tail, SheetWriter& writer);

}  // namespace korvo::stylesheet
