// Chooses the splitter of a component file by its path's extension and lowers it
// to masked script text with the splitter's diagnostics.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/sfc/markup.h"

namespace korvo::sfc {

enum class ComponentKind : uint8_t { Vue = 0, Svelte = 1, Astro = 2, Mdx = 3, Script = 4 };

std::string_view component_kind_name(ComponentKind kind);

// The last segment of a path, after its last `/` or `\`.
std::string_view file_name_of(std::string_view path);

// What follows the last `.` of that segment; empty when it has no dot or its
// only dot starts it.
std::string_view file_extension_of(std::string_view path);

// "vue", "svelte", "astro" and "mdx", compared ASCII case-insensitively; any
// other extension, or none, is plain script.
ComponentKind component_kind(std::string_view path);

struct LoweredComponent {
  ComponentKind kind = ComponentKind::Script;
  std::string text;  // the source itself for plain script
  std::vector<SplitterDiagnostic> diagnostics;
};

LoweredComponent lower_component(ComponentKind kind, std::string_view source);

// The mask rules the kind's text keeps (Astro may append "]", MDX may put a
// statement separator over a line break).
MaskCheck mask_rules(ComponentKind kind);

}  // namespace korvo::sfc
