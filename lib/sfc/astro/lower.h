// Astro components as script text: the frontmatter in place and the template one
// array literal of its expressions, plus element records and script bodies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/sfc/markup.h"
#include "lib/sfc/mdx.h"

namespace korvo::sfc {

using AstroAttributeRecord = MdxJsxAttribute;
using AstroElementRecord = MdxJsxElement;

struct ScriptChunk {
  uint32_t start = 0;
  uint32_t end = 0;
  bool operator==(const ScriptChunk&) const = default;
};

struct AstroFrontmatterRange {
  uint32_t code_start = 0;
  uint32_t code_end = 0;
  bool operator==(const AstroFrontmatterRange&) const = default;
};

struct AstroLowering {
  // The source's length, or one more when the template array's "]" is appended.
  std::string text;
  std::vector<AstroElementRecord> elements;
  std::vector<ScriptChunk> script_chunks;
  std::vector<SplitterDiagnostic> diagnostics;
  std::optional<AstroFrontmatterRange> frontmatter;
};

AstroLowering lower_astro(std::string_view source);

}  // namespace korvo::sfc
