// Where an MDX "import" or "export" statement ends: tokens up to a blank line
// that falls between complete statements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvo::sfc {

// Bytes that failed JSX-element attempts may still scan. A failed attempt can
// read to the end of the text, so a file full of unclosed "<" would otherwise
// cost time quadratic in its length; once spent, "<" is read as an operator.
struct JsxUnitBudget {
  size_t remaining = SIZE_MAX;
};

size_t scan_esm_statement(std::string_view text, size_t start);
size_t scan_esm_statement(std::string_view text, size_t start, JsxUnitBudget& budget);

// The end of a JSX element that starts with the `<` at `open` (after its last
// `>`), or none when it does not close; `scanned` receives the bytes read.
std::optional<size_t> skip_jsx_unit(std::string_view text, size_t open, size_t* scanned = nullptr);

}  // namespace korvo::sfc
