// The source transform: one source file rewritten with its static style
// calls, style props and token references replaced by their output, plus
// the source map, the runtime helpers the new code needs and diagnostics.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/extractor/cross_file_host.h"
#include "lib/shared/diagnostic.h"
#include "lib/system/pattern_table.h"
#include "lib/system/system.h"
#include "lib/transform/records.h"

namespace korvo::transform {

struct TransformOptions {
  bool serve = false;  // carried for callers; no step reads it
  bool targets_css = false;
  bool targets_patterns = false;
  bool targets_recipes = false;
  bool targets_tokens = false;
  bool targets_jsx = false;
  HelperCx helper_cx = HelperCx::Unset;
};

// The registered source hooks as one call: keep the text (monostate), a new
// text, or the failure.
using SourceHookOutcome = std::variant<std::monostate, std::string, Diagnostic>;
using SourceHook = std::function<SourceHookOutcome(std::string_view path, std::string_view text)>;

struct TransformCallbacks {
  SourceHook source_hook;  // may be empty
  system::PatternTransformHost* patterns = nullptr;
  // Other modules are read through it; without one nothing is resolved.
  extractor::CrossFileHost* host = nullptr;
};

struct TransformResult {
  std::string code;
  Diagnostics diagnostics;
  std::vector<std::string> dependencies;
  std::optional<std::string> map;  // absent whenever `code` is the text transformed
  bool changed = false;
  bool bailed = false;  // something stays for the runtime, or the file was not transformed
  bool needs_cx = false;
  bool needs_attach_recipe = false;
  bool needs_memo_recipe = false;
};

// Never fails: problems become diagnostics or `bailed`.
TransformResult transform_source(const system::System& system, std::string_view path, std::string_view text,
                                 const TransformOptions& options, const TransformCallbacks& callbacks);

// Applies the edits to the text in one pass into `out` (code, map, changed);
// edits the editor cannot place leave the text unchanged with a warning and
// `bailed` set.
void apply_edits(std::string_view path, std::string_view text, std::vector<Edit> edits, TransformResult& out);

// The last path component's extension when it is not the whole name.
std::string_view path_extension(std::string_view path);
// Whether that extension is `extension`, ignoring ASCII case.
bool has_extension(std::string_view path, std::string_view extension);

}  // namespace korvo::transform
