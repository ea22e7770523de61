// Character classes of JavaScript source text beyond ASCII.
#pragma once

namespace korvo::js {

bool is_id_start(char32_t c);
bool is_id_continue(char32_t c);
// White space other than line terminators (ECMAScript WhiteSpace, U+FEFF included).
bool is_js_whitespace(char32_t c);
inline bool is_line_terminator(char32_t c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

}  // namespace korvo::js
