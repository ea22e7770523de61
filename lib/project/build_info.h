// Build information: what a project learnt from its parsed files, kept as one
// record that tooling can store and hand to a later compiler, which then
// writes the same CSS without parsing those files again. Every text lives
// once in a string table that the other records point into by index.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "lib/shared/json.h"

namespace korvo::project {

inline constexpr uint32_t kBuildInfoSchemaVersion = 8;

// An atom's value; the kind decides which indices count.
struct BuildValue {
  enum class Kind : uint8_t { Str, Token, Num, Bool, Null };
  Kind kind = Kind::Null;
  uint32_t text = 0;   // Str: the text; Token: the token path; Num: the number's text
  uint32_t value = 0;  // Token: the value text
  bool flag = false;   // Bool
  bool operator==(const BuildValue&) const = default;

  static BuildValue str(uint32_t text) { return {Kind::Str, text, 0, false}; }
  static BuildValue token(uint32_t path, uint32_t value) { return {Kind::Token, path, value, false}; }
  static BuildValue num(uint32_t text) { return {Kind::Num, text, 0, false}; }
  static BuildValue boolean(bool b) { return {Kind::Bool, 0, 0, b}; }
  static BuildValue null() { return {}; }
};

struct BuildAtom {
  uint32_t p = 0;
  BuildValue v;
  std::vector<uint32_t> c;  // conditions in nesting order
  bool i = false;           // important
  bool operator==(const BuildAtom&) const = default;
};

// One class of a recipe with the atoms it stands for.
struct BuildRecipeGroup {
  uint32_t r = 0;
  std::optional<uint32_t> slot;
  uint32_t cls = 0;
  std::vector<uint32_t> cond;
  std::vector<BuildAtom> entries;
  bool operator==(const BuildRecipeGroup&) const = default;
};

struct BuildRecipes {
  std::vector<BuildRecipeGroup> base;
  std::vector<BuildRecipeGroup> variants;
  std::vector<BuildRecipeGroup> compounds;
  std::vector<BuildAtom> atomic;
  bool empty() const { return base.empty() && variants.empty() && compounds.empty() && atomic.empty(); }
  bool operator==(const BuildRecipes&) const = default;
};

struct BuildViewTransition {
  uint32_t cls = 0;
  std::optional<Json> group;
  std::optional<Json> image_pair;
  std::optional<Json> old;
  std::optional<Json> new_;
  bool operator==(const BuildViewTransition&) const = default;
};

struct BuildPositionTry {
  uint32_t ident = 0;
  Json descriptors;
  bool operator==(const BuildPositionTry&) const = default;
};

struct BuildKeyframe {
  uint32_t name = 0;
  Json stops;
  bool operator==(const BuildKeyframe&) const = default;
};

// Maps that reach the stored form ordered by the bytes of their keys.
template <class V>
using ByteOrderMap = std::map<std::string, V>;

// What one stored file uses: positions in the top-level lists, the modules it
// imports, and per design-system dependency what it takes from the package.
struct ModuleEntry {
  std::vector<uint32_t> atoms;
  std::vector<uint32_t> recipes;  // positions in base, then variants, then compounds
  std::vector<uint32_t> token_refs;
  std::vector<uint32_t> view_transitions;
  std::vector<uint32_t> position_try;
  std::vector<uint32_t> keyframes;
  std::vector<std::string> imports;
  ByteOrderMap<std::vector<std::string>> dependency_imports;
  bool operator==(const ModuleEntry&) const = default;
};

struct BuildInfo {
  uint32_t schema_version = kBuildInfoSchemaVersion;
  std::string korvo;
  std::string config_fingerprint;
  std::vector<std::string> strings;
  std::vector<BuildAtom> atoms;
  std::vector<uint32_t> token_refs;  // string indices
  BuildRecipes recipes;
  std::vector<BuildViewTransition> view_transitions;
  std::vector<BuildPositionTry> position_try;
  std::vector<BuildKeyframe> keyframes;
  ByteOrderMap<ModuleEntry> modules;
  ByteOrderMap<std::string> exports;
  ByteOrderMap<ByteOrderMap<std::string>> shared_exports;
  std::vector<std::string> star_reexport_dependencies;
  std::vector<std::string> design_system_dependencies;
  bool operator==(const BuildInfo&) const = default;
};

// A design-system package that the modules may import from, as the caller
// names it.
struct BuildInfoDesignSystemDependency {
  std::string name;
  std::vector<std::string> package_roots;
  std::vector<std::string> exclude_modules;
};

}  // namespace korvo::project
