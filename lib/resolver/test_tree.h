// For tests and benchmarks: a throwaway folder tree on disk, removed when it
// goes, and the resolver settings of a TypeScript-aware host.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "lib/resolver/resolver.h"

namespace korvo::resolver::testing {

// Sources before build output, as a host that reads TypeScript wants them.
inline ResolveOptions typescript_options() {
  ResolveOptions options;
  options.extensions = {".tsx", ".ts", ".mts", ".cts", ".jsx", ".mjs", ".cjs", ".js", ".json"};
  options.extension_alias = {{".js", {".ts", ".tsx", ".js", ".jsx"}},
                             {".jsx", {".tsx", ".jsx"}},
                             {".mjs", {".mts", ".mjs"}},
                             {".cjs", {".cts", ".cjs"}}};
  options.tsconfig = TsconfigDiscovery::Auto;
  return options;
}

class TempTree {
 public:
  TempTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvo-resolver-XXXXXX").string();
    root_ = std::filesystem::canonical(mkdtemp(pattern.data())).string();
  }
  ~TempTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(std::string_view relative) const {
    return relative.empty() ? root_ : root_ + "/" + std::string(relative);
  }

  // Writes `text` to `relative`, creating its folders.
  void file(std::string_view relative, std::string_view text = "") const {
    std::filesystem::path p = path(relative);
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  void dir(std::string_view relative) const { std::filesystem::create_directories(path(relative)); }
  // A symlink at `relative` pointing to `target` (written as given).
  void link(std::string_view relative, std::string_view target) const {
    std::filesystem::path p = path(relative);
    std::filesystem::create_directories(p.parent_path());
    std::filesystem::create_symlink(std::string(target), p);
  }
  void remove(std::string_view relative) const { std::filesystem::remove_all(path(relative)); }

 private:
  std::string root_;
};

}  // namespace korvo::resolver::testing
