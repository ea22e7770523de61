// Any glob text, and any path, must compile and match without a crash; the
// scan's glob-text operations must accept any text too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/fs/path.h"
#include "lib/glob/glob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t cut = input.find('\n');
  std::string_view pattern = input.substr(0, cut);
  std::string_view path = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  if (auto glob = korvo::glob::Glob::compile(pattern); glob.ok()) {
    glob->matches(korvo::fs::to_slash_string(path));
  }
  korvo::fs::normalize_glob(pattern);
  korvo::fs::normalize_path(pattern);
  korvo::fs::normalize_platform_path(pattern);
  korvo::fs::relative_path(pattern, path);
  return 0;
}
