// Configured names as bindings, and quoted name unions.
#include "lib/codegen/artifacts/names.h"

#include "lib/shared/text.h"

namespace korvo::codegen {

std::string safe_identifier(std::string_view name) {
  std::string out = to_js_identifier(name);
  // Tested after the conversion, since only the converted text can be a reserved word; the
  // underscore then makes it a legal binding.
  if (jsgen::is_reserved_word(out)) out.push_back('_');
  return out;
}

namespace {
template <class T>
std::string join_quoted(std::span<const T> texts) {
  std::string out;
  for (const auto& t : texts) {
    // An empty `out` means the first text. This holds even when a text is empty, because its
    // quotes are still written.
    if (!out.empty()) out += " | ";
    jsgen::append_quoted_js_string(out, t);
  }
  return out;
}
}  // namespace

std::string quoted_name_union(std::span<const std::string> texts) { return join_quoted(texts); }
std::string quoted_name_union(std::span<const std::string_view> texts) { return join_quoted(texts); }

std::string string_literal_union(std::span<const std::string> texts, std::string_view fallback) {
  // Without the fallback an empty list would leave a hole in the type, as in ConditionalValue<>.
  return texts.empty() ? std::string(fallback) : join_quoted(texts);
}

std::string member_key(std::string_view name) {
  // Quoting keeps names such as "my-prop" valid as object keys.
  return jsgen::is_plain_identifier(name) ? std::string(name) : jsgen::quote_js_string(name);
}

}  // namespace korvo::codegen
