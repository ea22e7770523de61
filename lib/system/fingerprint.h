// The configuration fingerprint: a short text that changes exactly when a
// setting that shapes the compiled design system changes, stable across runs
// and machines, stored in build information and compared by the compiler.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "lib/config/user_config.h"
#include "lib/shared/json.h"

namespace korvo::system {

// Reference-counted and immutable: cheap to hand to every holder.
using SharedText = std::shared_ptr<const std::string>;

// Top-level keys that never change what the design system compiles to.
inline constexpr std::string_view kFingerprintExcludedKeys[] = {"cwd",
                                                                "outdir",
                                                                "include",
                                                                "exclude",
                                                                "importMap",
                                                                "jsxFramework",
                                                                "jsxFactory",
                                                                "jsxStyleProps",
                                                                "outExtension",
                                                                "forceImportExtension",
                                                                "validation",
                                                                "strictTokens",
                                                                "strictPropertyValues"};

// "cfg1-" and 16 lower-case hexadecimal digits.
SharedText config_fingerprint(const config::UserConfig& config);

// The fingerprint of the canonical text itself (the hash and formatting steps).
std::string fingerprint_of_bytes(std::string_view bytes);

// Appends the value without white space, object keys in ascending byte
// order, keys quoted as the fingerprint has always quoted them. Walks with
// its own stack, so any depth is safe.
void write_canonical_json(std::string& out, const Json& value);

}  // namespace korvo::system
