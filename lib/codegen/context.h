// What the artifact dispatcher and the generators read: the borrowed view of
// one codegen input, the caller's overlay of outside module paths, and the
// generation rules that several artifacts share.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/config/user_config.h"
#include "lib/system/type_data.h"
#include "lib/tokens/dictionary.h"

namespace korvo::codegen {

using system::TypeData;

// Module paths that generated modules re-export or import in place of
// generated folders, and the recipes and patterns whose modules live there.
struct CodegenOverlay {
  std::string jsx;
  std::string recipes;
  std::string patterns;
  std::string css;
  std::string helpers;
  std::vector<std::string> owned_recipes;
  std::vector<std::string> owned_patterns;
  bool virtualize_helpers = false;
  bool virtualize_css = false;
};

// Borrowed for one call: every field refers to the codegen input's.
struct CodegenContext {
  const tokens::DesignTokenDictionary* tokens = nullptr;  // none when the system holds no dictionary
  const config::UserConfig& config;
  const TypeData& type_data;
  // Pattern name -> its codegenSource, for the patterns that have one.
  const std::map<std::string, std::string, std::less<>>& pattern_sources;
  const CodegenOverlay* overlay = nullptr;
};

// ---- Rules shared by the artifacts.

// An overlay virtualizes css: its virtualizeCss is on and its css path is set.
bool css_virtualized(const CodegenContext& context);
bool helpers_virtualized(const CodegenContext& context);
// The overlay's helpers path when helpers are virtualized, else "../helpers".
std::string helpers_source(const CodegenContext& context);
// react, preact, vue or solid; a custom name counts as none.
bool known_jsx_framework(const config::UserConfig& config);
// The configured jsxFactory, or "styled" when it is empty.
std::string factory_name(const config::UserConfig& config);
// The class-name prefix: the prefix text, or its className; none otherwise.
std::optional<std::string> class_prefix(const config::UserConfig& config);
// That prefix as a JSON string, or the text null.
std::string class_prefix_json(const config::UserConfig& config);
// The configured separator, or "_" when it is empty.
std::string class_separator(const config::UserConfig& config);
bool class_hashing(const config::UserConfig& config);
// The custom-property prefix and hashing flag (the prefix text or its cssVar).
std::optional<std::string> css_var_prefix(const config::UserConfig& config);
bool css_var_hashing(const config::UserConfig& config);

}  // namespace korvo::codegen
