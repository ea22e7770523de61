// The CSS sources manifest: which tokens, keyframes, compositions, utilities, recipes
// and patterns the sheet needs and which source needs each, closed over what the
// required entries need in turn; and the requirement collectors behind it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_set.h"
#include "lib/encoder/atom.h"
#include "lib/shared/diagnostic.h"
#include "lib/shared/json.h"
#include "lib/shared/text_map.h"
#include "lib/stylesheet/context.h"
#include "lib/stylesheet/sheet_input.h"
#include "lib/stylesheet/usage.h"

namespace korvo::stylesheet {

enum class RequirementKind : uint8_t { Token = 0, Keyframe = 1, Composition = 2, Utility = 3 };

struct TypedRequirement {
  RequirementKind kind = RequirementKind::Token;
  std::string name;
  bool operator==(const TypedRequirement&) const = default;
};

// The requirements of one source, each (kind, name) once, in recording order.
class RequirementCollector {
 public:
  RequirementCollector(const WriterContext& context, const KeyframeDefinitions* keyframes)
      : context_(context), keyframes_(keyframes) {}

  void push(RequirementKind kind, std::string_view name);
  void record_value(std::string_view value);
  void record_declaration(std::string_view property, std::string_view value);
  // `pairs`: the (utility property, raw value) the declaration came from.
  void record_atom_declaration(std::string_view property, std::string_view value,
                               std::span<const std::pair<std::string_view, std::string_view>> pairs);
  void record_composition(std::string_view utility, std::string_view value);
  void record_utility(std::string_view property);
  void note_token_variable(std::string_view path);
  void collect_value_token_paths(std::string_view value);

  std::vector<TypedRequirement> take() { return std::move(requirements_); }
  const WriterContext& context() const { return context_; }
  const KeyframeDefinitions* keyframes() const { return keyframes_; }

 private:
  std::vector<std::string> variable_token_names(std::string_view variable) const;

  const WriterContext& context_;
  const KeyframeDefinitions* keyframes_;
  std::vector<TypedRequirement> requirements_;
  absl::flat_hash_set<std::pair<uint8_t, std::string>> seen_;
  TextMap<std::vector<std::string>> variable_sources_;
};

void record_atom_requirements(RequirementCollector& collector, const encoder::Atom& atom);
void record_style_requirements(RequirementCollector& collector, const Json& style);
void record_global_css_requirements(RequirementCollector& collector, const Json& global_css);

struct CssRequirement {
  std::string name;
  std::string source;
  std::string_view kind;  // "token", "keyframe", "composition", "utility", "recipe", "pattern"
  bool operator==(const CssRequirement&) const = default;
};

struct CssSourcesManifest {
  std::vector<CssRequirement> requirements;
  Diagnostics diagnostics;
};

CssSourcesManifest css_sources_manifest(const StylesheetInputs& inputs);

}  // namespace korvo::stylesheet
