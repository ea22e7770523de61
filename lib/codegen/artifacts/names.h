// Names and literals written into generated code: configured names made
// safe as bindings, and unions and keys of quoted texts.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "lib/jsgen/quote.h"

namespace korvo::codegen {

// A configured name made fit to stand as a binding: every character but
// ASCII letters, digits, "$" and "_" becomes "_", a leading digit gets a "_"
// before it, and a reserved word gets one after it ("my-box" gives my_box,
// "delete" gives delete_).
std::string safe_identifier(std::string_view name);

// The texts quoted and joined with " | "; the empty text for none.
std::string quoted_name_union(std::span<const std::string> texts);
std::string quoted_name_union(std::span<const std::string_view> texts);

// The quoted union, or `fallback` when there are no texts.
std::string string_literal_union(std::span<const std::string> texts, std::string_view fallback);

// A member key: bare when it is a plain identifier, quoted otherwise.
std::string member_key(std::string_view name);

}  // namespace korvo::codegen
