// Any JSON text read as a configuration: the reader must return a record or
// one of its error texts, never crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/config/config_reader.h"
#include "lib/shared/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parsed = korvo::parse_json(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!parsed.ok()) return 0;
  auto config = korvo::config::read_user_config(std::move(parsed).value());
  if (!config.ok() && config.error().message.empty()) __builtin_trap();
  return 0;
}
