// Names and literals written into generated code: identifier tests, the
// reserved words, and double-quoted string literals that are valid both in
// TypeScript types and in JavaScript.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace korvo::codegen {

// Non-empty; first character an ASCII letter, "_" or "$"; the others ASCII
// letters, digits, "_" or "$". Reserved words are not looked at.
bool is_js_identifier(std::string_view name);

// A word that cannot name a binding in a strict-mode module ("delete",
// "class", "await", "let", "static", "yield", "implements", ...).
bool is_reserved_word(std::string_view name);

// is_js_identifier and not a reserved word: safe as a generated binding name.
bool is_binding_name(std::string_view name);

// A configured name made fit to stand as a binding: every character but
// ASCII letters, digits, "$" and "_" becomes "_", a leading digit gets a "_"
// before it, and a reserved word gets one after it ("my-box" gives my_box,
// "delete" gives delete_).
std::string safe_identifier(std::string_view name);

// A double-quoted literal: the quote, the backslash, tab, CR, LF and NUL
// escaped with a backslash (NUL as \u{0} before a digit, where \0 would read
// as an octal escape), other control characters as \u{hex}.
std::string string_literal(std::string_view text);
void append_string_literal(std::string& out, std::string_view text);

// The texts quoted and joined with " | "; the empty text for none.
std::string quoted_name_union(std::span<const std::string> texts);
std::string quoted_name_union(std::span<const std::string_view> texts);

// The quoted union, or `fallback` when there are no texts.
std::string string_literal_union(std::span<const std::string> texts, std::string_view fallback);

// A member key: bare when it is an identifier, quoted otherwise.
std::string member_key(std::string_view name);

// Replaces every occurrence of `from` in `text` by `to`.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

}  // namespace korvo::codegen
