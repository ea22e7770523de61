// JavaScript string literals written by generated code: a text between
// quotes that reads back as the same text in every JavaScript engine and in
// every literal kind (string, template, JSON where the quote is double).
#pragma once

#include <string>
#include <string_view>

namespace korvo::jsgen {

// The text between `quote` characters (" or '). The quote and the backslash
// take a backslash; tab, carriage return, line feed and NUL are \t, \r, \n
// and \0 (\x00 before a digit); other control characters, the line and
// paragraph separators, invisible format characters and malformed bytes are
// \u{hex}; every other character stands as it is.
std::string quote_js_string(std::string_view text, char quote = '"');
void append_quoted_js_string(std::string& out, std::string_view text, char quote = '"');

// Whether the text is an ASCII identifier that is not a reserved word, so
// that it may stand bare as a property key or a binding name.
bool is_plain_identifier(std::string_view text);
// Reserved words of strict-mode module code, and the literals.
bool is_reserved_word(std::string_view text);

}  // namespace korvo::jsgen
