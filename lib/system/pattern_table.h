// Which configured pattern a name stands for (its name, a JSX element name,
// or a name its JSX expressions match), and pattern calls resolved into
// styles: defaults merged under the props, then an optional transform.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "lib/literal/literal_value.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/text_map.h"
#include "lib/system/extraction_settings.h"

namespace korvo::system {

struct PatternTableEntry {
  std::string name;
  std::shared_ptr<const TextMap<bool>> property_kinds;
  std::shared_ptr<const literal::LiteralValue> defaults;  // null: no defaults
  bool has_transform = false;
};

struct PatternTable {
  // Tried in order after the exact names.
  std::vector<std::pair<SharedRegex, std::shared_ptr<const PatternTableEntry>>> regex_entries;
  TextMap<std::shared_ptr<const PatternTableEntry>> exact_names;
};

// What a JavaScript transform callback gave back: nothing (no transform
// applies), a style, or the diagnostic of its failure.
using TransformOutcome = std::variant<std::monostate, literal::LiteralValue, Diagnostic>;

// Lets JavaScript pattern transforms turn a pattern call into a style; the
// compiler implements it over its registered callbacks.
class PatternTransformHost {
 public:
  virtual ~PatternTransformHost() = default;
  virtual TransformOutcome transform(std::string_view pattern, const literal::LiteralValue& props) = 0;
};

struct PatternStyle {
  std::optional<literal::LiteralValue> style;
  bool transformed = false;
};
// The style of a pattern call, or the diagnostic of a failed transform.
using PatternCallResult = std::variant<PatternStyle, Diagnostic>;

// Later names replace earlier ones; expressions keep the definitions' order.
PatternTable build_pattern_table(std::span<const PatternDefinition> definitions);

const PatternTableEntry* pattern_table_lookup(const PatternTable& table, std::string_view name);

// (the pattern's own name, the props over its defaults); a name that is no
// pattern comes back with the props unchanged.
std::pair<std::string, literal::LiteralValue> pattern_defaults(const PatternTable& table, std::string_view name,
                                                               const literal::LiteralValue& props);

// The props with each prop that may be undefined at run time (null, or a
// choice with a null alternative) also reading as the pattern's default for
// it, as the runtime then merges it; nothing when no prop changes.
std::optional<literal::LiteralValue> pattern_props_for_unset(const PatternTable& table, std::string_view name,
                                                             const literal::LiteralValue& props);
// Whether a prop that may be undefined has a default of the pattern: null
// stands for undefined too, so the call's style is not known statically.
bool pattern_unset_meets_default(const PatternTable& table, std::string_view name, const literal::LiteralValue& props);

PatternCallResult apply_pattern(const PatternTable& table, std::string_view name, const literal::LiteralValue& props,
                                PatternTransformHost* host);

}  // namespace korvo::system
