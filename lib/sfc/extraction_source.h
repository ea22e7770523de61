// Where an MDX "import" or "export" statement ends: tokens up to a blank line
// that falls between complete statements.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace korvo::sfc {

size_t scan_esm_statement(std::string_view text, size_t start);

// The end of a JSX element that starts with the `<` at `open` (after its last
// `>`), or none when it does not close.
std::optional<size_t> skip_jsx_unit(std::string_view text, size_t open);

}  // namespace korvo::sfc
