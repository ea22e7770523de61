// Extracts arbitrary text: the first byte picks the kind of file, the rest is
// its source. Every entry point must answer without crashing. Built with
// KORVO_FUZZ_IN_PLACE, the source lies in a buffer of exactly its size and
// the NUL after it, read in place as a project's file text is, so a read past
// the end is caught.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "lib/extractor/extract.h"

namespace {

const korvo::extractor::ExtractorConfig& config() {
  using namespace korvo::extractor;
  static const ExtractorConfig c = [] {
    ExtractorConfig out;
    out.css = Matcher{{"doduda-vezovi/css"}, NameSet{"css", "cva", "sva"}};
    out.recipe = Matcher{{"doduda-vezovi/recipes"}, std::nullopt};
    out.pattern = Matcher{{"doduda-vezovi/patterns"}, std::nullopt};
    out.tokens = Matcher{{"doduda-vezovi/tokens"}, NameSet{"token"}};
    out.jsx = Matcher{{"doduda-vezovi/jsx"}, NameSet{"Box", "styled"}};
    out.jsx_factories = std::vector<std::string>{"styled"};
    out.jsx_enabled = true;
    out.jsx_matchers.tag_rules.push_back({NameMatcher(std::string("card.header")), std::nullopt, true, nullptr});
    return out;
  }();
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kPaths[] = {"a.tsx", "a.ts", "a.js", "a.vue", "a.svelte", "a.astro", "a.mdx", "a.d.ts"};
  const char* path = kPaths[data[0] % 8];
#ifdef KORVO_FUZZ_IN_PLACE
  const std::unique_ptr<char[]> buffer(new char[size]);
  std::memcpy(buffer.get(), data + 1, size - 1);
  buffer[size - 1] = '\0';
  const std::string_view source(buffer.get(), size - 1);
  constexpr bool kInPlace = true;
#else
  const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
  constexpr bool kInPlace = false;
#endif
  (void)korvo::extractor::extract(source, path, config(),
                                  {.keep_details = true, .keep_matched = true, .nul_after_source = kInPlace});
  (void)korvo::extractor::extract(source, path, config(), {.inspect = true, .nul_after_source = kInPlace});
  (void)korvo::extractor::parse_and_scan_imports(source, path,
                                                 {.include_reexports = true, .include_raw_references = true});
  return 0;
}
