// The CSS value of an asset token: a plain text as written, a url() of a
// URL, or an inline SVG document as a compacted, percent-encoded data URI.
#pragma once

#include <string>
#include <string_view>

#include "lib/config/token_tree.h"

namespace korvo::tokens {

std::string svg_to_data_uri(const config::AssetValue& value);

// url("...") around the text. Double quotes, backslashes and line breaks are
// escaped, so no text can end the string (or the declaration) early.
std::string css_url(std::string_view text);

// The document of an svg asset as a "data:image/svg+xml," URI (unwrapped).
std::string svg_data_uri(std::string_view svg);

}  // namespace korvo::tokens
