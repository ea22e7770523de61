/*
 * Resolves element or pattern names to shared entries and turns a pattern call's props into a
 * style. Lookup feeds every other step: defaults are laid under the props, a host may transform
 * the merged result, and otherwise the merged props serve as the style unless the pattern has a
 * transform of its own.
 */
#include "lib/system/pattern_table.h"

#include "lib/system/unset_props.h"

namespace korvo::system {

using literal::LiteralEntry;
using literal::LiteralValue;

PatternTable build_pattern_table(std::span<const PatternDefinition> definitions) {
  PatternTable table;
  for (const PatternDefinition& definition : definitions) {
    auto entry = std::make_shared<PatternTableEntry>();
    entry->name = definition.name;
    // Kinds and defaults are copied, so the table does not depend on the definitions after it is
    // built.
    entry->property_kinds = std::make_shared<const TextMap<bool>>(definition.property_kinds);
    if (definition.defaults) entry->defaults = std::make_shared<const LiteralValue>(*definition.defaults);
    entry->has_transform = definition.has_transform;
    std::shared_ptr<const PatternTableEntry> shared = std::move(entry);
    // For exact names a later definition replaces an earlier one. Regexes are appended instead,
    // and the lookup takes the first that matches.
    table.exact_names.insert_or_assign(definition.name, shared);
    for (const std::string& name : definition.jsx_element_names) table.exact_names.insert_or_assign(name, shared);
    for (const SharedRegex& regex : definition.jsx_element_regexes) table.regex_entries.emplace_back(regex, shared);
  }
  return table;
}

// Exact names win over regexes. A regex may match any part of the name unless it is anchored. The
// table owns the returned entry.
const PatternTableEntry* pattern_table_lookup(const PatternTable& table, std::string_view name) {
  if (auto it = table.exact_names.find(name); it != table.exact_names.end()) return it->second.get();
  for (const auto& [regex, entry] : table.regex_entries) {
    if (regex && re2::RE2::PartialMatch(name, *regex)) return entry.get();
  }
  return nullptr;
}

std::pair<std::string, LiteralValue> pattern_defaults(const PatternTable& table, std::string_view name,
                                                      const LiteralValue& props) {
  const PatternTableEntry* entry = pattern_table_lookup(table, name);
  if (entry == nullptr) return {std::string(name), props};
  if (!entry->defaults) return {entry->name, props};
  // Defaults merge only into a plain object; conditional props pass through without them.
  if (!entry->defaults->is_object() || !props.is_object()) return {entry->name, props};
  // Defaults {display: "flex"} with props {gap: 2} give both keys, defaults first.
  std::vector<LiteralEntry> merged(entry->defaults->entries().begin(), entry->defaults->entries().end());
  for (const LiteralEntry& prop : props.entries()) literal::literal_object_insert(merged, prop.key, prop.value);
  return {entry->name, LiteralValue::object(std::move(merged))};
}

std::optional<LiteralValue> pattern_props_for_unset(const PatternTable& table, std::string_view name,
                                                    const LiteralValue& props) {
  const PatternTableEntry* entry = pattern_table_lookup(table, name);
  if (entry == nullptr || !entry->defaults || !entry->defaults->is_object()) return std::nullopt;
  const LiteralValue& defaults = *entry->defaults;
  return with_defaults_for_unset(props, [&](std::string_view key) { return defaults.find(key); });
}

bool pattern_unset_meets_default(const PatternTable& table, std::string_view name, const LiteralValue& props) {
  const PatternTableEntry* entry = pattern_table_lookup(table, name);
  if (entry == nullptr || !entry->defaults || !entry->defaults->is_object()) return false;
  const LiteralValue& defaults = *entry->defaults;
  return has_unset_prop_with_default(props, [&](std::string_view key) { return defaults.find(key) != nullptr; });
}

PatternCallResult apply_pattern(const PatternTable& table, std::string_view name, const LiteralValue& props,
                                PatternTransformHost* host) {
  auto [pattern, merged] = pattern_defaults(table, name, props);
  // An outcome that is neither a failure nor a style falls through to the handling without a host.
  if (host != nullptr) {
    TransformOutcome outcome = host->transform(pattern, merged);
    if (auto* failure = std::get_if<Diagnostic>(&outcome)) return std::move(*failure);
    if (auto* style = std::get_if<LiteralValue>(&outcome)) return PatternStyle{std::move(*style), true};
  }
  const PatternTableEntry* entry = pattern_table_lookup(table, name);
  // The style is left empty because the merged props are only the input of the transform, not its
  // result.
  if (entry != nullptr && entry->has_transform) return PatternStyle{std::nullopt, true};
  return PatternStyle{std::move(merged), false};
}

}  // namespace korvo::system
