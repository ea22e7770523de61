// Any JSON text as a configuration: validation leaves the value unchanged and
// never crashes; a configuration that reads is written back to a form that
// reads as the same configuration, and writing that again changes nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/config/config_reader.h"
#include "lib/config/serialize.h"
#include "lib/config/validate.h"
#include "lib/shared/json.h"

namespace {
void check(bool ok) {
  if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto parsed = korvo::parse_json(std::string_view(reinterpret_cast<const char*>(data), size), 64);
  if (!parsed.ok()) return 0;
  korvo::Json value = std::move(parsed).value();
  const korvo::Json before = value;
  auto diagnostics = korvo::config::validate_config_value(value);
  check(value == before);
  for (const auto& d : diagnostics) check(d.code.rfind("config_", 0) == 0 && !d.message.empty());
  korvo::config::migrate_array_conditions(value);

  auto config = korvo::config::read_user_config(std::move(value));
  if (!config.ok()) return 0;
  auto written = korvo::config::serialize_user_config(*config);
  check(written.ok());
  auto again = korvo::config::read_user_config(*written);
  check(again.ok() && *again == *config);
  auto rewritten = korvo::config::serialize_user_config(*again);
  check(rewritten.ok() && *rewritten == *written);
  (void)korvo::config::validate_user_config(*config);
  return 0;
}
