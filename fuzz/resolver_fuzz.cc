// Feeds arbitrary bytes to the package.json and tsconfig readers and to the
// exports / imports / paths matching, which all read files a user controls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/resolver/package_json.h"
#include "lib/resolver/tsconfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace korvo::resolver;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line is the subpath to look up, the rest the file text.
  size_t newline = input.find('\n');
  std::string_view subpath = newline == std::string_view::npos ? "." : input.substr(0, newline);
  std::string_view text = newline == std::string_view::npos ? input : input.substr(newline + 1);

  static const std::vector<std::string> main_fields = {"main", "module"};
  static const std::vector<std::string> conditions = {"import", "node"};
  korvo::Result<PackageJson> package = parse_package_json("/p/package.json", text, PackageFields{main_fields});
  if (package) {
    std::string key = subpath.starts_with("./") || subpath == "." ? std::string(subpath) : "./" + std::string(subpath);
    (void)resolve_package_exports(*package, key, conditions);
    (void)resolve_package_imports(*package, "#" + std::string(subpath), conditions);
  }
  korvo::Result<ParsedTsconfig> tsconfig = parse_tsconfig("/p/tsconfig.json", text);
  if (tsconfig) {
    tsconfig->config.finalize();
    (void)tsconfig->config.path_candidates(subpath);
  }
  return 0;
}
