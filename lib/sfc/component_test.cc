/*
 * Tests the choice of component kind from a path and the lowering that follows from it. Small
 * tables and a literal script cover the basic rules, and a longer test walks installed component
 * packages, lowers their component files and checks each result against the mask rules of its
 * kind.
 */
#include "lib/sfc/component.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvo::sfc {
namespace {

TEST(ComponentKind, ComesFromTheFileNameExtension) {
  struct Case {
    std::string_view path;
    ComponentKind kind;
  } cases[] = {
      {"src/App.vue", ComponentKind::Vue},
      {"a/B.SVELTE", ComponentKind::Svelte},
      {"page.Astro", ComponentKind::Astro},
      {"docs/intro.mdx", ComponentKind::Mdx},
      {"x.vue/index.ts", ComponentKind::Script},
      {".vue", ComponentKind::Script},
      {"..", ComponentKind::Script},
      {"vue", ComponentKind::Script},
      {"C:\\src\\a.vue", ComponentKind::Vue},
      {"a.tsx", ComponentKind::Script},
      {"src/.mdx", ComponentKind::Script},
      {"src\\.astro", ComponentKind::Script},
      {"src/..", ComponentKind::Script},
      {"a.vue/", ComponentKind::Script},
      {"a..Vue", ComponentKind::Vue},
      {"a.b.ASTRO", ComponentKind::Astro},
      {"x/y.sVeLtE", ComponentKind::Svelte},
      {"a.vu", ComponentKind::Script},
      {"a.vuex", ComponentKind::Script},
      {"a.v\x15" "e", ComponentKind::Script},
      {"a.astr0", ComponentKind::Script},
      {"a.md", ComponentKind::Script},
  };
  // The odd paths cover names whose only dot comes first, dots in a directory name, and near
  // misses of an extension. Byte 0x15 with bit 0x20 set is 0x35, not `u`, so it must not match.
  // Its literal is split in two because the hex escape would otherwise swallow the `e`.
  for (const Case& c : cases) EXPECT_EQ(component_kind(c.path), c.kind) << c.path;
}

TEST(LowerComponent, PlainScriptIsTheSourceItself) {
  LoweredComponent r = lower_component(ComponentKind::Script, "const a = 1");
  EXPECT_EQ(r.text, "const a = 1");
  EXPECT_TRUE(r.diagnostics.empty());
}

// Every .svelte and .vue file shipped by two real component libraries lowers
// without a diagnostic and keeps the mask rules.
TEST(LowerComponent, RealComponentLibrariesKeepTheMaskRules) {
  namespace fs = std::filesystem;
  const auto started = std::chrono::steady_clock::now();
  size_t files = 0, bytes = 0;
  for (const char* package : {"bits-ui", "primevue"}) {
    fs::path root = fs::path(KORVO_SOURCE_DIR) / "node_modules" / package;
    // Skipping returns from the whole test, so one missing package also bypasses the file count
    // below.
    if (!fs::exists(root)) GTEST_SKIP() << root << " is not installed";
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      const std::string path = entry.path().string();
      const ComponentKind kind = component_kind(path);
      if (kind == ComponentKind::Script) continue;
      // Binary mode keeps line endings as stored, so a reported offset is a byte offset in the
      // file.
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream buffer;
      buffer << in.rdbuf();
      const std::string source = buffer.str();
      LoweredComponent r = lower_component(kind, source);
      EXPECT_TRUE(r.diagnostics.empty()) << path << ": " << r.diagnostics[0].message;
      auto bad = find_mask_violation(source, r.text, mask_rules(kind));
      // The offset is dereferenced only when the expectation fails, which is when one exists.
      EXPECT_FALSE(bad) << path << " at offset " << *bad;
      ++files;
      bytes += source.size();
    }
  }
  // Guards against passing on package directories that exist but hold few or no component files.
  EXPECT_GT(files, 500u);
  // The time covers walking, reading and checking the files as well as lowering them.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
  RecordProperty("files", static_cast<int>(files));
  std::cout << files << " files, " << bytes << " bytes lowered in " << ms << " ms\n";
}

}  // namespace
}  // namespace korvo::sfc
