// Builders and test doubles for the project store's tests: design systems
// from configuration JSON, extracted calls written by hand, atoms, a
// cross-file host answering from tables, and recording transform callbacks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/config/config_test_support.h"
#include "lib/encoder/atom.h"
#include "lib/extractor/cross_file_host.h"
#include "lib/extractor/records.h"
#include "lib/project/parse.h"
#include "lib/project/project.h"
#include "lib/project/usage_encoding.h"
#include "lib/system/atom_order.h"
#include "lib/system/test_support.h"
#include "lib/system/usage_index.h"

namespace korvo::project::testing {

using encoder::AtomValue;
using extractor::ExtractedCall;
using extractor::ExtractedJsx;
using extractor::MatchCategory;
using literal::LiteralValue;
using system::testing::json;
using system::testing::lit;

// Style calls come from "@ds/css", recipes from "@ds/recipes", patterns from
// "@ds/patterns", JSX from "@ds/jsx".
inline constexpr std::string_view kImportMap =
    R"("importMap": {"css": ["@ds/css"], "recipe": ["@ds/recipes"], "pattern": ["@ds/patterns"],
                     "jsx": ["@ds/jsx"], "tokens": ["@ds/tokens"]})";

// Turns a list of members into a whole JSON object with the import map in front: `"theme": {}`
// becomes an object with importMap and theme. The body must therefore come without its own braces
// and without an importMap of its own.
inline std::string with_import_map(std::string_view body) {
  std::string out = "{";
  out += kImportMap;
  // A blank body must not add the comma, since JSON allows none before the closing brace.
  if (body.find_first_not_of(" \n\t") != std::string_view::npos) {
    out += ", ";
    out += body;
  }
  out += "}";
  return out;
}

// A project over the configuration whose members (without braces) are `body`.
inline SharedSystem system_of(std::string_view body) {
  // Compiles anew on each call, so two projects made from the same body do not share a System.
  return std::make_shared<system::System>(system::testing::compiled(with_import_map(body)));
}
inline Project project_of(std::string_view body = "") { return Project(system_of(body)); }

// A project over a configuration body (without braces) with the import map
// above, beside the configuration read from the same text.
struct ConfiguredProject {
  // The text is read twice, once into the plain configuration and once into the compiled system,
  // so both members describe the same settings without depending on each other.
  explicit ConfiguredProject(std::string_view body)
      : config(config::testing_support::config_from_json(with_import_map(body))), project(project_of(body)) {}
  void parse(std::string_view path, std::string_view source) { parse_file(project, path, source, {}); }

  config::UserConfig config;
  Project project;
};

// Takes text values only, and keeps the conditions in the order given.
inline Atom atom(std::string property, std::string value, std::vector<std::string> conditions = {},
                 bool important = false) {
  return encoder::make_atom(std::move(property), AtomValue::str(std::move(value)),
                            encoder::AtomConditions(conditions.begin(), conditions.end()), important);
}

inline AtomSet atoms(std::initializer_list<Atom> list) { return AtomSet(list.begin(), list.end()); }

// "color:red" for every atom, sorted; conditions before the property as "_hover/color:red".
template <class Atoms>
std::vector<std::string> atom_texts(const Atoms& set) {
  // An important atom gets a closing mark, so `color: red` under `_hover` reads
  // `_hover/color:red!`.
  std::vector<std::string> out;
  for (const Atom& a : set) {
    std::string text;
    for (const std::string& c : a.conditions) text += c + "/";
    text += a.property + ":" + system::atom_value_text(a.value);
    if (a.important) text += "!";
    out.push_back(std::move(text));
  }
  // Sorted so that expectations do not depend on the iteration order of the container.
  std::sort(out.begin(), out.end());
  return out;
}
// Looks at which atoms are held, not at how often: one used by three files is listed once.
inline std::vector<std::string> index_texts(const Project& project) {
  AtomSet set;
  for (const auto& [a, count] : project.atom_counts) set.insert(a);
  return atom_texts(set);
}

// A call with arguments written as JSON texts; "?" stands for a missing argument.
inline ExtractedCall call(MatchCategory category, std::string name, std::vector<std::string_view> args,
                          uint32_t start = 0, uint32_t end = 10) {
  ExtractedCall c;
  c.category = category;
  c.name = std::move(name);
  // Copied from the member, because the parameter has been moved from by now. Name and alias are
  // the same in these records; a test about aliases sets the field afterwards.
  c.alias = c.name;
  for (std::string_view a : args) {
    if (a == "?") {
      // The argument keeps its place in the list but has no value, as for one that could not be
      // read statically.
      c.args.emplace_back(std::nullopt);
    } else {
      c.args.emplace_back(lit(a));
    }
  }
  c.start = start;
  c.end = end;
  return c;
}
inline ExtractedCall css_call(std::vector<std::string_view> args, uint32_t start = 0, uint32_t end = 10) {
  return call(MatchCategory::Css, "css", std::move(args), start, end);
}

// Expects props as the JSON text of one object, which becomes the data of the usage.
inline ExtractedJsx jsx(std::string name, std::string_view props, uint32_t start = 0, uint32_t end = 10,
                        extractor::JsxKind kind = extractor::JsxKind::Component) {
  ExtractedJsx j;
  j.name = std::move(name);
  j.alias = j.name;
  j.data = lit(props);
  j.span = Span{start, end};
  j.kind = kind;
  return j;
}

// Keeps the order of the list, so that tests can check the order of reporting too.
inline std::vector<std::string> codes(const Diagnostics& list) {
  std::vector<std::string> out;
  for (const Diagnostic& d : list) out.push_back(d.code);
  return out;
}

// Answers from tables and records every question.
class FakeHost : public extractor::CrossFileHost {
 public:
  // Canonical form of a path; absent paths canonicalise to nothing.
  std::map<std::string, std::string> canonical;
  // (importer, specifier) -> watched paths while unresolved; absent: resolves.
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> unresolved;
  // (importer, specifier) -> the file it names; absent: names none.
  std::map<std::pair<std::string, std::string>, std::string> specifiers;
  // Importer and specifier of each resolve_dependencies call, in order and with repeats, so a test
  // can tell a second question from a reused answer.
  std::vector<std::pair<std::string, std::string>> resolve_calls;
  // When set, the paths whose last component is a link; else any may be one.
  std::optional<std::set<std::string>> links;
  // Each path passed for canonicalisation, including those without an answer.
  std::vector<std::string> canonicalized;
  int cache_clears = 0;

  // Gives an empty resolution whatever is asked, so no export is found through this host.
  extractor::CrossFileResolution lookup_export(extractor::CrossFileContext&, const extractor::LookupRequest&) override {
    return {};
  }
  // Reads its own table and leaves resolve_calls alone, which holds the questions about
  // dependencies only.
  std::optional<std::string> resolve_specifier(std::string_view importer, std::string_view specifier) override {
    auto it = specifiers.find({std::string(importer), std::string(specifier)});
    if (it == specifiers.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::string> host_canonicalize_path(std::string_view path) override {
    // Recorded before the lookup, so that a question without an answer is seen as well.
    canonicalized.emplace_back(path);
    auto it = canonical.find(std::string(path));
    if (it == canonical.end()) return std::nullopt;
    return it->second;
  }
  std::optional<std::vector<std::string>> resolve_dependencies(std::string_view importer,
                                                               std::string_view specifier) override {
    resolve_calls.emplace_back(importer, specifier);
    auto it = unresolved.find({std::string(importer), std::string(specifier)});
    // Nothing returned means the specifier resolves. A table entry with an empty list is
    // different: still unresolved, but with no paths to watch.
    if (it == unresolved.end()) return std::nullopt;
    return it->second;
  }
  // An unset links says yes to every path, while an empty set says no to every path.
  bool name_may_be_link(std::string_view path) override { return !links || links->contains(std::string(path)); }
  void clear_resolver_cache() override { ++cache_clears; }
  size_t host_cache_len() override { return 0; }
};

// A project whose System holds `host`.
inline Project project_with_host(std::shared_ptr<FakeHost> host, std::string_view body = "") {
  // The host is shared, so a test that keeps its own pointer can fill the tables and read the
  // records after the project is built.
  Result<Project> installed = set_host_callbacks(Project(system_of(body)), std::move(host));
  // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
  // in a function that returns one.
  EXPECT_TRUE(installed.ok());
  return std::move(installed).value();
}

// Counts its calls and leaves the outcome to answer, which a test replaces. Unless replaced, it
// returns a default Outcome.
class RecordingSource : public SourceTransform {
 public:
  std::function<Outcome(std::string_view, std::string_view)> answer = [](std::string_view, std::string_view) {
    return Outcome{};
  };
  int calls = 0;
  Outcome transform(std::string_view path, std::string_view source) override {
    // Counted before answer runs, so a replacement can read the number of its own call, starting
    // at 1.
    ++calls;
    return answer(path, source);
  }
};

class RecordingPattern : public PatternTransform {
 public:
  std::function<system::TransformOutcome(std::string_view, const LiteralValue&)> answer =
      [](std::string_view, const LiteralValue&) { return system::TransformOutcome{}; };
  // Names of the patterns asked for, in order; the props go to answer but are not kept.
  std::vector<std::string> calls;
  system::TransformOutcome transform(std::string_view pattern, const LiteralValue& props) override {
    calls.emplace_back(pattern);
    return answer(pattern, props);
  }
};

class RecordingUtility : public UtilityTransform {
 public:
  std::function<system::TransformOutcome(std::string_view, const AtomValue&)> answer =
      [](std::string_view, const AtomValue&) { return system::TransformOutcome{}; };
  // "property=value" of every call, in order.
  std::vector<std::string> calls;
  // The middle argument is neither recorded nor handed to answer, so a test sees just the property
  // and the last value.
  system::TransformOutcome transform(std::string_view property, const AtomValue&, const AtomValue& value) override {
    calls.push_back(std::string(property) + "=" + system::atom_value_text(value));
    return answer(property, value);
  }
};

// A ready-made failure for the answers of the recording transforms, so that tests can expect one
// known code.
inline Diagnostic callback_failure(std::string message = "boom") {
  return Diagnostic::warning("transform_callback_failed", std::move(message));
}

// What is wrong with the project's combined indexes, recomputed from the
// stored files; empty when they agree.
inline std::vector<std::string> invariant_violations(Project& p) {
  std::vector<std::string> out;
  AtomCounts atoms;
  UtilityStyleCounts styles;
  TextCounts refs;
  system::RecipeUsageIndex usage;
  std::set<std::string> build_info;
  // Adds up what each stored file contributes. An atom found in two files must have a count of 2,
  // and the same holds for styles and token references.
  for (const auto& [path, entry] : p.files) {
    for (const Atom& a : entry.atoms) ++atoms[a];
    for (const auto& [key, style] : entry.utility_styles) ++styles[key];
    for (const std::string& r : entry.token_refs) ++refs[r];
    system::merge_recipe_usage(usage, entry.recipe_usage.get());
    if (is_build_info_path(path)) build_info.insert(path);
  }
  // The recomputed maps hold no zero counts, so an entry left at 0 after its last file is gone
  // shows up as a difference too.
  if (atoms != p.atom_counts) out.push_back("atom counts");
  if (styles != p.utility_style_counts) out.push_back("utility style counts");
  // Compares sizes only; the keys themselves are checked through the counts above.
  if (p.utility_styles.size() != p.utility_style_counts.size()) out.push_back("utility styles");
  if (refs != p.token_ref_counts) out.push_back("token reference counts");
  // Both sides are turned into snapshots first, and the four parts of these are compared.
  const system::EncodedRecipeSnapshot expected = system::encoded_recipe_snapshot(usage.merged);
  const system::EncodedRecipeSnapshot held = system::encoded_recipe_snapshot(p.recipe_usage.merged);
  if (expected.base != held.base || expected.variants != held.variants || expected.compounds != held.compounds ||
      expected.atomic != held.atomic) {
    out.push_back("recipe usage");
  }
  // Copied into a set so that only the members count, not the order in which they are held.
  if (std::set<std::string>(p.build_info_files.begin(), p.build_info_files.end()) != build_info) {
    out.push_back("build info files");
  }
  // Definitions are held by path and start, with a second list of starts for each path, and the
  // two must match one to one. For a file with definitions at 0 and 40 the list must hold exactly
  // these two, in any order.
  auto check_definitions = [&](const auto& index, const char* name) {
    const auto& definitions = index.by_source();
    size_t listed = 0;
    for (const auto& [path, list] : index.starts_by_path()) {
      std::set<uint32_t> unique(list.begin(), list.end());
      if (unique.size() != list.size()) out.push_back(std::string(name) + " starts repeat");
      for (uint32_t start : list) {
        if (!definitions.contains(SourceKey{path, start})) out.push_back(std::string(name) + " start without key");
      }
      listed += list.size();
    }
    // No start repeats and each has its key, so equal totals prove that no definition is missing
    // from the lists. Without the two checks above, a repeated start could make up for a missing
    // one.
    if (listed != definitions.size()) out.push_back(std::string(name) + " key without start");
  };
  check_definitions(p.recipes.parsed(), "recipes");
  check_definitions(p.slot_recipes, "slot recipes");
  check_definitions(p.keyframes.parsed(), "keyframes");
  check_definitions(p.position_try.parsed(), "position try");
  check_definitions(p.view_transitions.parsed(), "view transitions");
  std::vector<Atom> sorted = iter_atom_index(p);
  // The snapshot must have the right order as well as the right atoms, so it is compared with a
  // list sorted by the same total order.
  std::sort(sorted.begin(), sorted.end(), system::atom_total_less);
  std::span<const Atom> built = p.atom_snapshot.build(p.atom_counts);
  // The form with four iterators compares the lengths too, so a snapshot that is too short or too
  // long is a mismatch.
  if (!std::equal(built.begin(), built.end(), sorted.begin(), sorted.end())) out.push_back("atom snapshot");
  // Follows each file's edges to the reverse index, which lists importers by number under the path
  // they depend on. The number must in turn lead back to the importer's path. The check goes one
  // way: a reverse entry that no file has an edge for is not reported.
  for (const auto& [importer, entry] : p.files) {
    for (const FileDependency& dependency : entry.edges.dependencies) {
      auto it = p.dependencies.importers_by_dependency.find(dependency.path);
      const uint32_t number = entry.edges.importer;
      // The order of the tests matters: the iterator is used only after the check against end, and
      // the number is used as an index only once it is known to be listed.
      if (it == p.dependencies.importers_by_dependency.end() || !it->second.contains(number) ||
          p.dependencies.importer_paths[number] != importer) {
        out.push_back("dependency edge");
      }
    }
  }
  return out;
}

}  // namespace korvo::project::testing
