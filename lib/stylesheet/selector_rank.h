// The rank of a selector: specificity of its most specific selector, whether it has
// a pseudo-element, and a weight that orders pseudo-classes (":hover" before ":focus").
#pragma once

#include <cstdint>
#include <string_view>

namespace korvo::stylesheet {

struct SelectorRank {
  uint16_t weight = 0;  // largest pseudo-class weight sum over the selectors of the list
  uint16_t ids = 0;     // specificity of the most specific selector of the list
  uint16_t classes = 0;
  uint16_t types = 0;
  bool has_pseudo_element = false;  // any selector of the list

  bool operator==(const SelectorRank&) const = default;
};

// Selectors come from condition keys in source files, so arguments nested deeper
// than the system-wide nesting bound count as rank zero instead of recursing on.
SelectorRank selector_rank(std::string_view text);

// The weight of one pseudo-class name (ASCII case-insensitive); 40 when unknown.
uint16_t pseudo_class_weight(std::string_view name);

}  // namespace korvo::stylesheet
