// A package.json as resolution sees it, and the `exports` / `imports` maps that
// turn a package subpath or a "#" specifier into a target under the package.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/shared/result.h"

namespace korvo::resolver {

// Which fields of package.json resolution reads; an empty field name is off.
struct PackageFields {
  std::span<const std::string> main_fields;
  std::string_view exports_field = "exports";
  std::string_view imports_field = "imports";
};

struct PackageJson {
  std::string path;       // of the package.json file
  std::string directory;  // the package root
  std::optional<std::string> name;
  // The text of each configured main field, in the order configured; empty
  // where the field is absent or not a non-empty string.
  std::vector<std::string> main_values;
  // Absent when the field is missing or null, as Node treats both.
  std::optional<nlohmann::ordered_json> exports;
  std::optional<nlohmann::ordered_json> imports;
};

// Reads package.json text found at `path`. A syntax error or a top level that
// is not an object is an error naming the file.
Result<PackageJson> parse_package_json(std::string path, std::string_view text, const PackageFields& fields);

// Where an `exports` or `imports` entry points.
struct PackageTarget {
  enum class Kind : uint8_t {
    Path,  // a normalised absolute path inside the package
    Bare,  // a package specifier to resolve from the package root (imports only)
  };
  Kind kind = Kind::Path;
  std::string value;
};

// `subpath` is "." for the package itself, else "./" followed by the rest of
// the specifier. Conditions are matched in the order the map lists them;
// "default" always matches.
Result<PackageTarget> resolve_package_exports(const PackageJson& package, std::string_view subpath,
                                              std::span<const std::string> conditions);

// `specifier` starts with "#".
Result<PackageTarget> resolve_package_imports(const PackageJson& package, std::string_view specifier,
                                              std::span<const std::string> conditions);

}  // namespace korvo::resolver
