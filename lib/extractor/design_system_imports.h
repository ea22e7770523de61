// Which parts of a published design-system package a set of files uses, read
// from their import records; "absent" means everything must be assumed used.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/extractor/imports.h"

namespace korvo::extractor {

struct DesignSystemSelection {
  std::string name;                    // the imported name
  std::optional<std::string> subpath;  // the module text after the root and "/"
  bool operator==(const DesignSystemSelection&) const = default;
  // By name, then sub-path (absent first), bytes compared.
  bool operator<(const DesignSystemSelection& other) const;
};

// The non-empty texts in first-seen order, each once.
std::vector<std::string> unique_package_roots(std::span<const std::string> texts);
bool is_design_system_module(std::string_view module, std::span<const std::string> roots,
                             std::span<const std::string> excluded);
// Absent when a file uses a package in a way that names no bindings.
std::optional<std::vector<DesignSystemSelection>> select_design_system_imports(
    std::span<const ImportRecord> records, std::span<const std::string> package_roots,
    std::span<const std::string> exclude_modules);

struct DesignSystemModuleMatch {
  std::optional<std::vector<DesignSystemSelection>> selections;
  bool star_reexport = false;  // some `export * from` names a design-system module
};
DesignSystemModuleMatch match_design_system_modules(std::span<const ImportRecord> records,
                                                    std::span<const std::string> package_roots,
                                                    std::span<const std::string> exclude_modules);

// Sorted by bytes, repeats dropped.
std::vector<std::string> sorted_unique_strings(std::span<const std::string_view> texts);

}  // namespace korvo::extractor
