// Shared body of the component-splitting fuzz targets: lower the input and stop
// on any break of the mask rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lib/sfc/component.h"

inline int fuzz_component_lowering(korvo::sfc::ComponentKind kind, const uint8_t* data, size_t size) {
  std::string_view source(reinterpret_cast<const char*>(data), size);
  korvo::sfc::LoweredComponent result = korvo::sfc::lower_component(kind, source);
  if (korvo::sfc::find_mask_violation(source, result.text, korvo::sfc::mask_rules(kind))) std::abort();
  for (const auto& d : result.diagnostics)
    if (d.span && (d.span->start > d.span->end || d.span->end > size)) std::abort();
  return 0;
}
