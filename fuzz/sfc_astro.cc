// libFuzzer target: the Astro lowering never crashes and keeps the mask rules.
#include "fuzz/sfc_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz_component_lowering(korvo::sfc::ComponentKind::Astro, data, size);
}
