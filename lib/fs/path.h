// Lexical operations on paths and on the globs that name source files: none of
// them touches the file system.
//
// A native path is the platform's own path text (POSIX here: "/" separates
// components, a leading "/" is the root, names are bytes). A slash text is the
// form that globs are matched against: valid UTF-8 with "/" as the separator.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvo::fs {

// The path as UTF-8 (a malformed sequence becomes U+FFFD) with every backslash
// turned into "/".
std::string to_slash_string(std::string_view native);
// The same, taking `native`: given back without a copy when it is a slash text already.
std::string into_slash_string(std::string native);
// Whether to_slash_string leaves `native` as it is: plain ASCII without "\".
bool is_slash_string(std::string_view native);
// Appends to_slash_string(native) to out.
void append_slash_string(std::string& out, std::string_view native);

// Resolves "." and ".." in a slash text without looking at the disk; ".." above
// the root is dropped, above a relative start it is kept. Empty gives ".".
std::string normalize_path(std::string_view slash);

// The native path rebuilt from its components: "." dropped, ".." removing the
// name before it, dropped after the root and kept at the start of a relative
// path. The result may be empty (for "." alone).
std::string normalize_platform_path(std::string_view native);

// `path` as seen from `base`, both taken component by component: a ".." for each
// component of `base` past their common start, then the rest of `path`.
std::string relative_path(std::string_view path, std::string_view base);

// Joins the segments with "/", skipping empty ones; an absolute segment
// replaces what came before. No normalisation.
std::string join_path(const std::vector<std::string>& segments);

// Orders paths component by component, each component by its bytes, so "a/b"
// sorts before "a.b". Meant for normalised paths.
bool path_less(std::string_view a, std::string_view b);

// True when `path` is `ancestor` or lies below it, component by component.
bool path_starts_with(std::string_view path, std::string_view ancestor);

// Globs as written in a configuration.
//
// The directory part of a glob before its first "*", "?", "[" or "{" (one
// leading "./" dropped): "./src/**/*.ts" gives "src", "**/*.ts" gives "".
std::string_view glob_static_base(std::string_view glob);
// What follows the static base, without its leading "/": "src/*.ts" gives "*.ts".
std::string_view glob_pattern_rest(std::string_view glob);
// The glob with its static base normalised: "./src/../lib/*.ts" gives
// "lib/*.ts"; a drive-letter glob has its backslashes turned into "/".
std::string normalize_glob(std::string_view glob);

}  // namespace korvo::fs
