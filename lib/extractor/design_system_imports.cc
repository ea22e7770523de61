/*
 * Matches import records against package root names and gathers the names and sub-paths that are
 * used. Both public selectors run through one private pass, which differs only in whether star
 * re-exports are flagged apart or make the selection absent. That pass cleans the roots, drops
 * excluded modules, then collects into an ordered set, so the result is sorted and free of
 * repeats. An absent selection and an empty one are different answers: the first means everything,
 * the second means nothing.
 */
#include "lib/extractor/design_system_imports.h"

#include <algorithm>

#include "absl/container/btree_set.h"
#include "absl/container/flat_hash_set.h"

namespace korvo::extractor {

bool DesignSystemSelection::operator<(const DesignSystemSelection& other) const {
  if (name != other.name) return name < other.name;
  if (subpath.has_value() != other.subpath.has_value()) return !subpath.has_value();
  // Two absent sub-paths compare as neither less, so with equal names the ordered set in select
  // treats them as one entry.
  return subpath.has_value() && *subpath < *other.subpath;
}

std::vector<std::string> unique_package_roots(std::span<const std::string> texts) {
  std::vector<std::string> out;
  // The views point into texts and not into out, whose strings may move as the vector grows.
  absl::flat_hash_set<std::string_view> seen;
  for (const std::string& text : texts) {
    if (!text.empty() && seen.insert(text).second) out.push_back(text);
  }
  return out;
}

namespace {

bool is_root_module(std::string_view module, std::span<const std::string> roots) {
  for (const std::string& root : roots) {
    if (module == root) return true;
    // The slash test keeps a longer package name from matching: root "acme-ds" accepts
    // "acme-ds/recipes" but not "acme-dsx".
    if (module.size() > root.size() && module.substr(0, root.size()) == root && module[root.size()] == '/') return true;
  }
  return false;
}

std::optional<std::string> subpath_of(std::string_view module, std::span<const std::string> roots) {
  // The first root that fits decides: with roots "a" then "a/b", module "a/b/c" gives "b/c". A
  // module that ends right after the slash gives no sub-path.
  for (const std::string& root : roots) {
    if (module.size() > root.size() + 1 && module.substr(0, root.size()) == root && module[root.size()] == '/')
      return std::string(module.substr(root.size() + 1));
  }
  return std::nullopt;
}

struct Selection {
  std::optional<std::vector<DesignSystemSelection>> selections;
  bool star_reexport = false;
};

Selection select(std::span<const ImportRecord> records, std::span<const std::string> package_roots,
                 std::span<const std::string> exclude_modules, bool report_star_reexports) {
  Selection out;
  const std::vector<std::string> roots = unique_package_roots(package_roots);
  if (roots.empty()) {
    // Without roots nothing can match, so the list is present and empty; leaving it absent would
    // mean everything is used.
    out.selections.emplace();
    return out;
  }
  const absl::flat_hash_set<std::string_view> excluded(exclude_modules.begin(), exclude_modules.end());
  auto is_ds = [&](std::string_view module) { return !excluded.contains(module) && is_root_module(module, roots); };

  // Scanned before the main loop, which can return early and would then leave the flag unset.
  if (report_star_reexports) {
    out.star_reexport = std::any_of(records.begin(), records.end(), [&](const ImportRecord& r) {
      return r.kind == ImportKind::StarReexport && is_ds(r.module);
    });
  }
  absl::btree_set<DesignSystemSelection> set;
  for (const ImportRecord& record : records) {
    if (record.type_only || !is_ds(record.module)) continue;
    if (record.kind == ImportKind::StarReexport && report_star_reexports) continue;
    if (record.kind != ImportKind::Value) return out;  // names no bindings: everything is used
    const std::optional<std::string> subpath = subpath_of(record.module, roots);
    for (const ImportSpecifier& spec : record.specifiers) {
      if (spec.type_only) continue;
      // A binding for the whole module hides which names are read from it, so the selection stays
      // absent.
      if (spec.kind == ImportSpecifierKind::Namespace || spec.imported == "*") return out;
      set.insert(DesignSystemSelection{spec.imported, subpath});
    }
  }
  out.selections.emplace(set.begin(), set.end());
  return out;
}

}  // namespace

bool is_design_system_module(std::string_view module, std::span<const std::string> roots,
                             std::span<const std::string> excluded) {
  if (std::find(excluded.begin(), excluded.end(), module) != excluded.end()) return false;
  return is_root_module(module, roots);
}

std::optional<std::vector<DesignSystemSelection>> select_design_system_imports(
    std::span<const ImportRecord> records, std::span<const std::string> package_roots,
    std::span<const std::string> exclude_modules) {
  return select(records, package_roots, exclude_modules, false).selections;
}

DesignSystemModuleMatch match_design_system_modules(std::span<const ImportRecord> records,
                                                    std::span<const std::string> package_roots,
                                                    std::span<const std::string> exclude_modules) {
  Selection s = select(records, package_roots, exclude_modules, true);
  return DesignSystemModuleMatch{std::move(s.selections), s.star_reexport};
}

std::vector<std::string> sorted_unique_strings(std::span<const std::string_view> texts) {
  std::vector<std::string_view> sorted(texts.begin(), texts.end());
  std::sort(sorted.begin(), sorted.end());
  // std::unique drops only adjacent repeats, hence the sort first; strings are copied once, for
  // the survivors.
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  return std::vector<std::string>(sorted.begin(), sorted.end());
}

}  // namespace korvo::extractor
