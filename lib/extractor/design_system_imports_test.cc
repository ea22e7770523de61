/*
 * Checks the selection rules on small hand-built import records against the single root "acme-ds".
 * The cases cover which imports count, which uses make the selection absent, how exclusions and
 * odd root lists behave, and how star re-exports are flagged. Expected lists are written in sorted
 * order because the selectors return them that way.
 */
#include "lib/extractor/design_system_imports.h"

#include <gtest/gtest.h>

#include "lib/extractor/test_support.h"

namespace korvo::extractor {
namespace {

using namespace testing;
using Selections = std::vector<DesignSystemSelection>;

// Leaves the specifiers at their default, for the kinds of import that name no bindings.
ImportRecord raw_record(std::string module, ImportKind kind) {
  ImportRecord r;
  r.module = std::move(module);
  r.kind = kind;
  return r;
}

const std::vector<std::string> kRoots = {"acme-ds"};

// Of six records two entries survive: "acme-dsx" is another package, "Props" and "Other" are
// type-only, and the repeated "button" collapses into one.
TEST(DesignSystemSelection, NamedImportsAreSelectedSortedAndOnce) {
  const std::vector<ImportRecord> records = {
      value_import("acme-ds", {named("css")}),         value_import("acme-ds/recipes", {named("button")}),
      value_import("acme-dsx", {named("nope")}),       value_import("acme-ds", {named("Props", "", true)}),
      value_import("acme-ds", {named("Other")}, true), value_import("acme-ds/recipes", {named("button")}),
  };
  const auto selection = select_design_system_imports(records, kRoots, {});
  ASSERT_TRUE(selection.has_value());
  EXPECT_EQ(*selection, (Selections{{"button", "recipes"}, {"css", std::nullopt}}));
}

TEST(DesignSystemSelection, UsesThatNameNoBindingSelectEverything) {
  const ImportRecord cases[] = {
      raw_record("acme-ds/styles.css", ImportKind::SideEffect),
      raw_record("acme-ds", ImportKind::SideEffect),  // a require() or import()
      value_import("acme-ds", {namespace_import("ds")}),
      raw_record("acme-ds", ImportKind::StarReexport),
  };
  // One record per call, so that no case can pass on account of another.
  for (const ImportRecord& record : cases) {
    EXPECT_FALSE(select_design_system_imports(std::span(&record, 1), kRoots, {}).has_value()) << record.module;
  }
}

// Excluding "acme-ds/internal" leaves "acme-ds/internal/y" selected, with the full sub-path
// "internal/y".
TEST(DesignSystemSelection, ExclusionIsExact) {
  const std::vector<std::string> excluded = {"acme-ds/internal"};
  const std::vector<ImportRecord> records = {value_import("acme-ds/internal", {named("x")}),
                                             value_import("acme-ds/internal/y", {named("y")})};
  EXPECT_EQ(select_design_system_imports(records, kRoots, excluded), (Selections{{"y", "internal/y"}}));
  EXPECT_FALSE(is_design_system_module("acme-ds/internal", kRoots, excluded));
  EXPECT_TRUE(is_design_system_module("acme-ds", kRoots, excluded));
  EXPECT_FALSE(is_design_system_module("acme-dsx", kRoots, excluded));
}

TEST(DesignSystemSelection, RootsRepeatedOrEmptyCountOnce) {
  const std::vector<std::string> roots = {"", "acme-ds", "acme-ds"};
  EXPECT_EQ(unique_package_roots(roots), std::vector<std::string>{"acme-ds"});
  const ImportRecord record = value_import("acme-ds/a", {named("x")});
  EXPECT_EQ(select_design_system_imports(std::span(&record, 1), roots, {}), (Selections{{"x", "a"}}));
  // A list holding just an empty root is the same as no roots: an empty selection, not an absent
  // one.
  EXPECT_EQ(select_design_system_imports(std::span(&record, 1), std::vector<std::string>{""}, {}), Selections{});
}

TEST(DesignSystemModules, StarReexportsAreReportedApart) {
  const std::vector<ImportRecord> records = {raw_record("acme-ds", ImportKind::StarReexport),
                                             value_import("acme-ds", {named("css")})};
  // The star re-export sets the flag and is then skipped, so "css" is still listed;
  // select_design_system_imports would answer absent for these records.
  const DesignSystemModuleMatch match = match_design_system_modules(records, kRoots, {});
  EXPECT_TRUE(match.star_reexport);
  EXPECT_EQ(match.selections, (Selections{{"css", std::nullopt}}));
  EXPECT_FALSE(match_design_system_modules(records, {}, {}).star_reexport);
}

TEST(SortedUniqueStrings, ByteOrderWithoutRepeats) {
  // Upper case sorts before lower case by byte value, and the empty text is kept, unlike in
  // unique_package_roots.
  const std::vector<std::string_view> texts = {"b", "a", "B", "a", ""};
  EXPECT_EQ(sorted_unique_strings(texts), (std::vector<std::string>{"", "B", "a", "b"}));
}

}  // namespace
}  // namespace korvo::extractor
