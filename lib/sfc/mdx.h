// MDX documents: ESM statements kept at their offsets, every expression made an
// element of one array literal over the blanked Markdown, JSX tags listed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/sfc/markup.h"

namespace korvo::sfc {

enum class MdxAttributeKind : uint8_t { Boolean = 0, Quoted = 1, Expression = 2, Spread = 3, Empty = 4 };

// One attribute of a listed element; MDX and Astro share the form (Empty is Astro's).
struct MdxJsxAttribute {
  bool named = true;
  uint32_t name_start = 0;
  uint32_t name_end = 0;
  MdxAttributeKind kind = MdxAttributeKind::Boolean;
  uint32_t value_start = 0;
  uint32_t value_end = 0;
  bool operator==(const MdxJsxAttribute&) const = default;
};

struct MdxJsxElement {
  std::vector<MdxJsxAttribute> attributes;
  uint32_t name_start = 0;
  uint32_t name_end = 0;
  uint32_t tag_start = 0;
  uint32_t tag_end = 0;
  bool operator==(const MdxJsxElement&) const = default;
};

struct MdxLowering {
  std::string text;
  std::vector<MdxJsxElement> elements;
  std::vector<SplitterDiagnostic> diagnostics;
};

MdxLowering lower_mdx(std::string_view source);

}  // namespace korvo::sfc
