// Lexical path arithmetic on '/'-separated text, as Node's path.resolve does it:
// no file-system access, so ".." is folded before symlinks are looked at.
// Folding itself is korvo::fs::normalize_path.
#pragma once

#include <string>
#include <string_view>

namespace korvo::resolver {

bool is_absolute_path(std::string_view path);

// `base` joined with `tail` and normalised; an absolute `tail` replaces `base`.
std::string join_path(std::string_view base, std::string_view tail);

// The folder holding `path` ("/a/b" -> "/a", "/a" -> "/"); empty for "/" and
// for a relative path of one segment. `path` must be normalised.
std::string_view parent_path(std::string_view path);

// The last segment of a normalised path ("" for "/").
std::string_view file_name(std::string_view path);

// `path` made absolute against the process's current folder, normalised.
std::string absolute_path(std::string_view path);

}  // namespace korvo::resolver
