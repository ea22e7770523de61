// Extracts arbitrary text: the first byte picks the kind of file, the rest is
// its source. Every entry point must answer without crashing.
#include <cstddef>
#include <cstdint>
#include <string>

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
  const std::string source(reinterpret_cast<const char*>(data + 1), size - 1);
  (void)korvo::extractor::extract(source, path, config(), {.keep_details = true, .keep_matched = true});
  (void)korvo::extractor::extract(source, path, config(), {.inspect = true});
  (void)korvo::extractor::parse_and_scan_imports(source, path,
                                                 {.include_reexports = true, .include_raw_references = true});
  return 0;
}
