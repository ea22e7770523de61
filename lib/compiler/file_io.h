// The compiler's own file reads and writes: a source file read whole as UTF-8
// with the kind of its failure, output written only when its bytes change,
// and the output-path rules that keep every generated file inside the folder
// the caller named.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lib/shared/result.h"

namespace korvo::compiler {

inline constexpr std::string_view kInvalidUtf8 = "stream did not contain valid UTF-8";

// The whole regular file, byte for byte (a byte-order mark stays); it must be
// valid UTF-8. A failure's message is the system's description or the
// decoder's, and its kind NotFound for a missing file or folder on its path.
Result<std::string> read_source_file(const std::string& path);
// What `read_source_file` gives for each path, in order, with the kernel's
// work shared across them; `no_links` as fs::read_files fills it.
std::vector<Result<std::string>> read_source_files(std::span<const std::string> paths,
                                                   std::vector<uint8_t>* no_links = nullptr);

// Creates the missing folders of `path`, then writes `contents` unless the
// file already holds exactly these bytes, in which case it is not touched.
// Success means the file now holds `contents`. A path holding a NUL is
// refused before anything is created.
Result<void> write_if_changed(const std::string& path, std::string_view contents);

// Whether a generated file's relative path stays inside its folder: not empty,
// not absolute, no control byte, no drive prefix, and no empty, "." or ".."
// component between "/" or "\" separators.
bool is_contained_relative_path(std::string_view path);

// "{label} output path must be a contained relative path: {path}".
std::string output_path_error(std::string_view label, std::string_view path);

// Writes `contents` at `relative` below `root` with write_if_changed, unless
// the path would leave the folder (the error names `label` and the path);
// returns the full path.
Result<std::string> write_below(std::string_view root, std::string_view label, std::string_view relative,
                                std::string_view contents);

// An absolute target as given; else the target below the `cwd` option when
// one is given (the empty text included), else below the configuration's
// `cwd`. Not normalised.
std::string resolve_output_path(const std::optional<std::string>& cwd_option, std::string_view config_cwd,
                                std::string_view target);

}  // namespace korvo::compiler
